// ValueLimits.cpp — the texts of limits and refused entries, and their deferred telling.
#include "ValueLimits.h"

#include "NumberText.h"
#include "UserMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zoral::values {

namespace {

constexpr double kNoLimitBeyond = 1e300;

// The two bounds as texts (empty for none), joined into what the field takes.
QString takesText(const QString& lower, bool lowerExcluded, const QString& upper, bool upperExcluded,
                  const QString& kind)
{
    if (lower.isEmpty() && upper.isEmpty())
        return "any " + kind.mid(2);  // "a number" -> "any number"
    if (!lower.isEmpty() && !upper.isEmpty() && !lowerExcluded && !upperExcluded)
        return QString("%1 from %2 to %3").arg(kind, lower, upper);
    QStringList parts;
    if (!lower.isEmpty())
        parts << (lowerExcluded ? "above " : "not below ") + lower;
    if (!upper.isEmpty())
        parts << (upperExcluded ? "below " : "not above ") + upper;
    return kind + " " + parts.join(" and ");
}

template <class V, class F>
QString realLimits(const V& value, F shown)
{
    const bool hasLower = value.minimum() > -kNoLimitBeyond, hasUpper = value.maximum() < kNoLimitBeyond;
    return takesText(hasLower ? shown(value.minimum()) : QString(), value.minimumExcluded(),
                     hasUpper ? shown(value.maximum()) : QString(), value.maximumExcluded(), "a number");
}

}  // namespace

// A limit is told with as many more digits than the display's own as give it back, so that what a
// refusal says the field takes is what it holds: a box from -9999.99 to 9999.99 is not told as
// taking -10,000.0 to 10,000.0.
QString limitsText(const kavro::Unit& value)
{
    return realLimits(value, [&value](double limit) {
        kavro::Unit u = value;
        u.setUnlimited();
        u.setValue(limit);
        return u.toKeptString(0, true);
    });
}

QString limitsText(const kavro::Real& value)
{
    return realLimits(value, [](double limit) { return kavro::Real(limit).toKeptString(); });
}

QString limitsText(const kavro::Integer& value)
{
    const bool hasLower = value.minimum() > kavro::kIntegerMin, hasUpper = value.maximum() < kavro::kIntegerMax;
    return takesText(hasLower ? QString::number(value.minimum()) : QString(), false,
                     hasUpper ? QString::number(value.maximum()) : QString(), false, "a whole number");
}

QString entryRefusal(EntryFault fault, const QString& typed, const QString& field, const QString& takes, int keptDigits)
{
    const QString who = field.isEmpty() ? QString("This field") : field;
    // Nothing typed is told as nothing, whichever check found no number in it.
    if (fault == EntryFault::NotANumber && typed.trimmed().isEmpty())
        fault = EntryFault::Empty;
    switch (fault) {
    case EntryFault::Empty:
        return QString("An empty entry is not a number: %1 takes %2.").arg(who, takes);
    case EntryFault::NotANumber:
        return QString("\"%1\" is not a number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::NotWhole:
        return QString("\"%1\" is not a whole number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::TooLarge:
        return QString("%1 is too large a number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::TooSmall:
        return QString("%1 is too small a number to be held: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::TooManyDecimals:
        return QString("%1 has more decimals than the field keeps: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::TooManyDigits:
        return QString("%1 needs more digits than the field keeps: %2 keeps %3 and takes %4.")
            .arg(typed, who, keptDigitsText(keptDigits), takes);
    case EntryFault::OutsideLimits:
        return QString("%1 is outside the limits: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::WithUnit:
        return QString(
                   "\"%1\" is not a number: type the number alone and choose its unit in the box beside the "
                   "field. %2 takes %3.")
            .arg(typed, who, takes);
    }
    return {};
}

const QLocale& entryLocale()
{
    static const QLocale locale = QLocale::system();
    return locale;
}

bool keepsDigits(double x, int keptDigits)
{
    if (!std::isfinite(x) || x == 0)
        return true;
    // Rounded to the kept digits and read back, as the object writer writes it and the parser reads it.
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", keptDigits - 1, x);
    return std::strtod(text, nullptr) == x;
}

QString keptDigitsText(int keptDigits) { return QString("%1 significant digits").arg(keptDigits); }

std::optional<int> typedWholeNumber(const QString& text)
{
    bool whole = false;
    const int v = text.trimmed().toInt(&whole, 10);
    if (whole)
        return v;
    bool number = false;
    const double d = entryLocale().toDouble(text.trimmed(), &number);
    // A whole number written otherwise ("1e3", "1000.0"), within the 32 bits an integer field holds.
    if (!number || !std::isfinite(d) || d != std::trunc(d) || d < kavro::kIntegerMin || d > kavro::kIntegerMax)
        return std::nullopt;
    return static_cast<int>(d);
}

QString toldNumber(double x)
{
    QString text = kavro::shortestNumberText(x + 0.0);  // -0 is told as 0
    return text.replace('.', entryLocale().decimalPoint());
}

namespace {

// What is wrong with typed text that should be a number (ok: the locale read one); nothing when
// it is one.
std::optional<EntryFault> numberFault(const QString& text, bool ok)
{
    if (text.trimmed().isEmpty())
        return EntryFault::Empty;
    if (ok)
        return std::nullopt;
    // Written as a number, yet none a double holds (1e400): too large rather than no number.
    const QString point = QRegularExpression::escape(entryLocale().decimalPoint());
    const QRegularExpression written("^\\s*[+-]?(\\d+(" + point + "\\d*)?|" + point + "\\d+)[eE]([+-]?)\\d+\\s*$");
    const QRegularExpressionMatch m = written.match(text);
    if (!m.hasMatch())
        return EntryFault::NotANumber;
    // Past the smallest double (1e-400) rather than past the largest.
    return m.captured(3) == "-" ? EntryFault::TooSmall : EntryFault::TooLarge;
}

// A number nearer 0 than the smallest normal double: held with fewer digits than were typed,
// and one step further it is 0.
bool heldWithLostDigits(double v) { return v != 0 && std::fpclassify(v) == FP_SUBNORMAL; }

// Whether the text is a number of the locale followed by a unit's name ("25 in", "100 MHz",
// "5.8e7 S/m"): the unit fields choose the unit in their box, not in the text.
bool numberWithUnit(const QString& text)
{
    static const QRegularExpression unitAfter(R"(^\s*(.*?\d\.?)\s*([^\d\s.,+-][^\d\s]*)\s*$)");
    const QRegularExpressionMatch m = unitAfter.match(text);
    if (!m.hasMatch() || m.captured(2).contains(QRegularExpression("^[eE]$")))
        return false;
    bool ok = false;
    entryLocale().toDouble(m.captured(1).trimmed(), &ok);
    return ok;
}

}  // namespace

QString entryRefusal(const QString& text, const kavro::Unit& value, const QString& field, int keptDigits,
                     const QString& takes)
{
    bool ok = false;
    const double v = entryLocale().toDouble(text, &ok);
    std::optional<EntryFault> fault = numberFault(text, ok);
    if (fault == EntryFault::NotANumber && numberWithUnit(text))
        fault = EntryFault::WithUnit;
    if (!fault) {
        // The number in the base unit: a number the unit's factor takes past the largest double
        // is too large, whatever the limits say.
        kavro::Unit one = value;
        one.setUnlimited();
        one.setValueInUnit(1.0);
        const double base = v * one.value();
        if (!std::isfinite(base))
            fault = EntryFault::TooLarge;
        else if (heldWithLostDigits(v) || heldWithLostDigits(base))
            fault = EntryFault::TooSmall;
        else if (!value.admits(base))
            fault = EntryFault::OutsideLimits;
        else if (!keepsDigits(v, keptDigits))  // the number is kept as it is typed, in the unit chosen
            fault = EntryFault::TooManyDigits;
    }
    if (!fault)
        return {};
    const QString typed = *fault == EntryFault::NotANumber || *fault == EntryFault::WithUnit || value.unit().isEmpty()
                              ? text.trimmed()
                              : text.trimmed() + " " + value.unit();
    return entryRefusal(*fault, typed, field, takes.isEmpty() ? limitsText(value) : takes, keptDigits);
}

QString entryRefusal(const QString& text, const kavro::Real& value, const QString& field, int keptDigits,
                     const QString& takes)
{
    bool ok = false;
    const double v = entryLocale().toDouble(text, &ok);
    std::optional<EntryFault> fault = numberFault(text, ok);
    if (!fault && heldWithLostDigits(v))
        fault = EntryFault::TooSmall;
    else if (!fault && !value.admits(v))
        fault = std::isfinite(v) ? EntryFault::OutsideLimits : EntryFault::TooLarge;
    else if (!fault && !keepsDigits(v, keptDigits))
        fault = EntryFault::TooManyDigits;
    return fault ? entryRefusal(*fault, text.trimmed(), field, takes.isEmpty() ? limitsText(value) : takes, keptDigits)
                 : QString();
}

QString entryRefusal(const QString& text, const kavro::Integer& value, const QString& field)
{
    std::optional<EntryFault> fault;
    if (const std::optional<int> v = typedWholeNumber(text)) {
        if (!value.admits(*v))
            fault = EntryFault::OutsideLimits;
    } else {
        bool number = false;
        const double d = entryLocale().toDouble(text, &number);
        // A whole number beyond 32 bits is outside the limits; a fraction is no whole number.
        fault = numberFault(text, number);
        if (!fault)
            fault = d == std::trunc(d) ? EntryFault::OutsideLimits : EntryFault::NotWhole;
    }
    return fault ? entryRefusal(*fault, text.trimmed(), field, limitsText(value)) : QString();
}

void tellLater(const QString& text)
{
    const auto tell = [text] { showUserMessage(MessageKind::Warning, "ZORAL", text); };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    else
        tell();
}

}  // namespace zoral::values
