// WholeEntrySpinBoxes.cpp — what the spin boxes hold of a typed text, and the refusal of the rest.
#include "WholeEntrySpinBoxes.h"

#include "FieldGuard.h"
#include "ValueLimits.h"

#include <QLineEdit>

#include <cmath>

using namespace zoral::values;

namespace zoral::widgets {

namespace {

// Whether the box would round v to another number at the decimals it shows. Past 2^53 a double
// has no fraction left to round.
bool roundedByDecimals(const QDoubleSpinBox& box, double v)
{
    const double scale = std::pow(10.0, box.decimals());
    return std::abs(v * scale) < 9007199254740992.0 && std::round(v * scale) / scale != v;
}

// Whether the box's text of v, fixed with its decimals, needs more significant digits than a
// number field keeps: 1e300 with two decimals is 303 digits, all but the first few not the number's.
bool shownWithMoreDigitsThanKept(const QDoubleSpinBox& box, double v)
{
    return std::abs(v) >= std::pow(10.0, kRealDigits - box.decimals());
}

// The text without the box's prefix and suffix (as cleanText, for any text).
template <class Box>
QString numberPart(const Box& box, const QString& text)
{
    QString t = text;
    if (!box.prefix().isEmpty() && t.startsWith(box.prefix()))
        t.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && t.endsWith(box.suffix()))
        t.chop(box.suffix().size());
    return t.trimmed();
}

// What the box's line shows now: a box that has lost its line (being destroyed) shows nothing.
template <class Box>
QString shownText(const Box& box)
{
    const auto* line = box.template findChild<QLineEdit*>();
    return line ? line->text() : box.text();
}

}  // namespace

std::optional<int> heldNumber(const QSpinBox& box, const QString& text)
{
    // No group separators: "1,5" is no whole number, and 2147483648 none an int holds; "1e3" is 1000.
    const std::optional<int> v = typedWholeNumber(numberPart(box, text));
    if (!v || *v < box.minimum() || *v > box.maximum())
        return std::nullopt;
    return v;
}

std::optional<double> heldNumber(const QDoubleSpinBox& box, const QString& text)
{
    const QString number = numberPart(box, text);
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = entryLocale().toDouble(number, &ok) + 0.0;  // -0 is 0
    if (!ok || !std::isfinite(v) || v < box.minimum() || v > box.maximum())
        return std::nullopt;
    if (const auto* whole = qobject_cast<const WholeEntryDoubleSpinBox*>(&box);
        whole && whole->minimumExcluded() && v <= box.minimum())
        return std::nullopt;
    // The box keeps its decimals only: a number that needs more would be rounded to another; and
    // it keeps the digits of a number field only, a number it would show with more is not as typed.
    if (roundedByDecimals(box, v) || shownWithMoreDigitsThanKept(box, v))
        return std::nullopt;
    if (v != 0 && std::fpclassify(v) == FP_SUBNORMAL)
        return std::nullopt;
    return v;
}

// Every box is guarded from the start, so that no box can take an entry without telling why not.
WholeEntrySpinBox::WholeEntrySpinBox(QWidget* parent) : QSpinBox(parent) { new FieldGuard(this, QString()); }

WholeEntryDoubleSpinBox::WholeEntryDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    new FieldGuard(this, QString());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

QValidator::State WholeEntrySpinBox::validate(QString& text, int&) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return QValidator::Acceptable;
    // Never Invalid: every character typed stays, and what the box cannot hold is refused whole.
    // A whole number written otherwise ("1e3") is taken when the entry ends, not on the way: the
    // start of "1e300" is no entry of a box that follows the keys.
    bool digits = false;
    numberPart(*this, text).toInt(&digits, 10);
    return digits && heldNumber(*this, text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void WholeEntrySpinBox::fixup(QString& text) const
{
    if (const std::optional<int> v = heldNumber(*this, text))
        text = prefix() + textFromValue(*v) + suffix();
}

int WholeEntrySpinBox::valueFromText(const QString& text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return minimum();
    return heldNumber(*this, text).value_or(value());
}

QValidator::State WholeEntryDoubleSpinBox::validate(QString& text, int&) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return QValidator::Acceptable;
    return heldNumber(*this, text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void WholeEntryDoubleSpinBox::stepBy(int steps)
{
    if (m_minimumExcluded && value() + steps * singleStep() <= minimum())
        return;  // a step onto the excluded end, or past it, is no step
    QDoubleSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled WholeEntryDoubleSpinBox::stepEnabled() const
{
    StepEnabled enabled = QDoubleSpinBox::stepEnabled();
    if (m_minimumExcluded && value() - singleStep() <= minimum())
        enabled &= ~StepDownEnabled;
    return enabled;
}

void WholeEntryDoubleSpinBox::setHeldValue(double value)
{
    setValue(value);
    m_held = value;
    m_heldText = text();
    m_typed = false;
}

double WholeEntryDoubleSpinBox::heldValue() const
{
    return m_held && !m_typed && text() == m_heldText ? *m_held : this->value();
}

double WholeEntryDoubleSpinBox::valueFromText(const QString& text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return minimum();
    return heldNumber(*this, text).value_or(value());
}

QString spinEntryRefusal(const QSpinBox& box, const QString& field)
{
    const QString text = shownText(box);
    if (heldNumber(box, text) || (!box.specialValueText().isEmpty() && text == box.specialValueText()))
        return {};
    const QString typed = numberPart(box, text);
    const kavro::Integer limits(box.value(), box.minimum(), box.maximum());
    const QString refusal = entryRefusal(typed, limits, field);
    // A text the integer check takes yet the box does not (a box of another base): outside.
    return refusal.isEmpty() ? entryRefusal(EntryFault::OutsideLimits, typed, field, limitsText(limits)) : refusal;
}

QString spinEntryRefusal(const QDoubleSpinBox& box, const QString& field)
{
    const QString text = shownText(box);
    if (heldNumber(box, text) || (!box.specialValueText().isEmpty() && text == box.specialValueText()))
        return {};
    const QString typed = numberPart(box, text);
    kavro::Real limits(box.value(), box.minimum(), box.maximum());
    if (const auto* whole = qobject_cast<const WholeEntryDoubleSpinBox*>(&box); whole && whole->minimumExcluded())
        limits.setMinimumExcluded(true);
    const int d = box.decimals();
    const QString decimals = d == 0   ? QString(" with no decimals")
                             : d == 1 ? QString(" with at most one decimal")
                                      : QString(" with at most %1 decimals").arg(d);
    bool ok = false;
    const double v = entryLocale().toDouble(typed, &ok);
    // A number within the limits that the box's decimals would round to another: told as decimals,
    // whatever its digits.
    const bool within = ok && std::isfinite(v) && limits.admits(v);
    if (within && roundedByDecimals(box, v) && std::fpclassify(v) != FP_SUBNORMAL)
        return entryRefusal(EntryFault::TooManyDecimals, typed, field, limitsText(limits) + decimals);
    if (QString refusal = entryRefusal(typed, limits, field); !refusal.isEmpty())
        return refusal;
    return entryRefusal(
        within && shownWithMoreDigitsThanKept(box, v) ? EntryFault::TooManyDigits : EntryFault::TooManyDecimals, typed,
        field, limitsText(limits) + decimals);
}

}  // namespace zoral::widgets
