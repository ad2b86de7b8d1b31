// WholeEntrySpinBoxes.cpp — what the spin boxes hold of a typed text, and the refusal of the rest.
#include "WholeEntrySpinBoxes.h"

#include "FieldGuard.h"
#include "ValueLimits.h"

#include <QLineEdit>

#include <cmath>

using namespace zoral::values;

namespace zoral::widgets {

namespace {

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
    bool whole = false;
    // Base 10 with no group separators: "1,5" is no whole number, and 2147483648 none an int holds.
    const int v = numberPart(box, text).toInt(&whole, 10);
    if (!whole || v < box.minimum() || v > box.maximum())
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
    // The box keeps its decimals only: a number that needs more would be rounded to another.
    // Past 2^53 a double has no fraction left to round.
    const double scale = std::pow(10.0, box.decimals());
    if (std::abs(v * scale) < 9007199254740992.0 && std::round(v * scale) / scale != v)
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
}

QValidator::State WholeEntrySpinBox::validate(QString& text, int&) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return QValidator::Acceptable;
    // Never Invalid: every character typed stays, and what the box cannot hold is refused whole.
    return heldNumber(*this, text) ? QValidator::Acceptable : QValidator::Intermediate;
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
    const kavro::Real limits(box.value(), box.minimum(), box.maximum());
    if (QString refusal = entryRefusal(typed, limits, field); !refusal.isEmpty())
        return refusal;
    // A number within the limits that the box's decimals would round to another.
    const int d = box.decimals();
    const QString decimals = d == 0   ? QString(" with no decimals")
                             : d == 1 ? QString(" with at most one decimal")
                                      : QString(" with at most %1 decimals").arg(d);
    return entryRefusal(EntryFault::TooManyDecimals, typed, field, limitsText(limits) + decimals);
}

}  // namespace zoral::widgets
