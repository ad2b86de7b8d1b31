// ValueLimits.cpp — the texts of limits and refused entries, and their deferred telling.
#include "ValueLimits.h"

#include "UserMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>

#include <cmath>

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

QString limitsText(const kavro::Unit& value)
{
    return realLimits(value, [&value](double limit) {
        kavro::Unit u = value;
        u.setUnlimited();
        u.setValue(limit);
        return u.toString();
    });
}

QString limitsText(const kavro::Real& value)
{
    return realLimits(value, [](double limit) { return kavro::Real(limit).toString(); });
}

QString limitsText(const kavro::Integer& value)
{
    const bool hasLower = value.minimum() > kavro::kIntegerMin, hasUpper = value.maximum() < kavro::kIntegerMax;
    return takesText(hasLower ? QString::number(value.minimum()) : QString(), false,
                     hasUpper ? QString::number(value.maximum()) : QString(), false, "a whole number");
}

QString entryRefusal(EntryFault fault, const QString& typed, const QString& field, const QString& takes)
{
    const QString who = field.isEmpty() ? QString("This field") : field;
    switch (fault) {
    case EntryFault::Empty:
        return QString("An empty entry is not a number: %1 takes %2.").arg(who, takes);
    case EntryFault::NotANumber:
        return QString("\"%1\" is not a number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::NotWhole:
        return QString("\"%1\" is not a whole number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::TooLarge:
        return QString("%1 is too large a number: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::OutsideLimits:
        return QString("%1 is outside the limits: %2 takes %3.").arg(typed, who, takes);
    case EntryFault::Refused:
        return QString("%1 is not taken for %2: %3").arg(typed, who, takes);
    }
    return {};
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
