// KavroValues.cpp — clamping and the assignment rules of the value types.
#include "KavroValues.h"

#include <cmath>

namespace zoral::values {

namespace kavro {

// These stay 0, which is no registered type's id, until registerMetaTypes fills them in, so
// comparing a QVariant's type with them is meaningful only after that call.
int unitTypeId = 0, realTypeId = 0, integerTypeId = 0, itemTypeId = 0;

// Subtracting the half first sends ties down: 2.5 becomes ceil(2.0) = 2, while 2.6 becomes
// ceil(2.1) = 3. An input such as 0.3 gives negative zero, which still compares equal to 0.
double roundToNearest(double x) { return std::ceil(x - 0.5); }

Real::Real(double value) { setValue(value); }

Real::Real(double value, double minimum, double maximum)
{
    // The value goes last so that it is clamped against both final limits; the clamps inside the
    // two limit setters only move the initial 0, which is then overwritten.
    setMinimum(minimum);
    setMaximum(maximum);
    setValue(value);
}

// A held value moves at once with its limit, and the move is lasting: raising the minimum to 5
// turns 3 into 5, and lowering it again does not bring 3 back.
void Real::setMinimum(double minimum)
{
    m_minimum = minimum;
    m_value = clamp(m_value);
}

void Real::setMaximum(double maximum)
{
    m_maximum = maximum;
    m_value = clamp(m_value);
}

// The exclusion flags keep their state here; only the overload with OpenEnds sets them. The lock
// is not consulted either, since it guards assignment from another value and not the setters.
void Real::setLimits(double minimum, double maximum)
{
    setMinimum(minimum);
    setMaximum(maximum);
}

// The value is clamped to the target's OLD limits first, so a narrow target keeps the clamped
// value even when it then takes the source's wider limits.
Real& Real::operator=(const Real& source)
{
    if (this == &source)
        return *this;
    // With a target limited to [0, 10] and a source of 50 in [0, 100], 10 is stored here and stays
    // 10 after the limits widen to [0, 100].
    m_value = clamp(source.m_value);
    // A locked target takes the value alone. The lock flag itself is not assigned, though the
    // defaulted copy constructor does copy it.
    if (m_locked)
        return *this;
    setMinimum(source.m_minimum);
    setMaximum(source.m_maximum);
    m_minimumExcluded = source.m_minimumExcluded;
    m_maximumExcluded = source.m_maximumExcluded;
    // A source without a default leaves the target's own default in place.
    if (source.m_hasDefault) {
        m_default = source.m_default;
        m_hasDefault = true;
    }
    return *this;
}

QString Real::toKeptString(char format, int keptDigits) const
{
    const double value = m_value;
    return m_formatter->formatKept(
        m_value, format, false, [value](double shown) { return shown == value; }, keptDigits);
}

Real operator+(const Real& a, const Real& b) { return Real(a.value() + b.value()); }
Real operator-(const Real& a, const Real& b) { return Real(a.value() - b.value()); }
Real operator*(const Real& a, double f) { return Real(a.value() * f); }
// The result passes through the clamp of an unlimited real, so it is always finite: 1 / 0 is held
// as kRealMax, and 0 / 0, a NaN, as kRealMax too.
Real operator/(const Real& a, const Real& b) { return Real(a.value() / b.value()); }

Unit::Unit() : Real(unitFlyweight()), m_unitList(m_formatter->findSeries("m").unitNames(0)) {}

Unit::Unit(const QString& unit, double valueInUnit) : Real(unitFlyweight())
{
    // The lookup comes first, so an unknown unit throws before a value is converted. The unit must
    // be set before the value, because setValueInUnit converts by m_unit: 5 with "mm" is held as
    // 0.005.
    m_unitList = m_formatter->findSeries(unit).unitNames(0);
    setUnit(unit);
    setValueInUnit(valueInUnit);
}

Unit Unit::fromMetres(double metres)
{
    Unit u;
    u.setUnit("mm");
    u.m_unitList = u.m_formatter->findSeries("mm").unitNames(0);
    // setValue takes the base unit of the length series, which is "m", so the metres need no
    // conversion; "mm" affects only how the value is shown.
    u.setValue(metres);
    return u;
}

// A locked attribute keeps its limits and clamps what it is given; the display unit always follows.
Unit& Unit::operator=(const Unit& source)
{
    if (this == &source)
        return *this;
    // Unlike Real's assignment, the limits are taken before the value, so an unlocked target
    // limited to [0, 10] receives 50 from a source in [0, 100] unchanged. m_unitList is not
    // assigned.
    if (!m_locked) {
        Real::setMinimum(source.m_minimum);
        Real::setMaximum(source.m_maximum);
        m_minimumExcluded = source.m_minimumExcluded;
        m_maximumExcluded = source.m_maximumExcluded;
        if (source.m_hasDefault) {
            m_default = source.m_default;
            m_hasDefault = true;
        }
    }
    m_unit = source.m_unit;
    setValue(source.m_value);
    return *this;
}

QString Unit::toStringWithDigits(char format, bool withUnit) const
{
    const QString number = m_formatter->formatValue(valueInUnit(), format, false);
    return withUnit ? number + " " + m_unit : number;
}

// A text gives back the value when the number it reads as, taken in the unit, is the value in the
// base unit: 16.123456 GHz scaled to GHz may read 16.123456000000001, which no short text gives.
QString Unit::toKeptString(char format, bool withUnit, int keptDigits) const
{
    const QString number = m_formatter->formatKept(
        valueInUnit(), format, false,
        [this](double shown) { return m_formatter->convertValueFromUnit(shown, m_unit) == m_value; }, keptDigits);
    return withUnit ? number + " " + m_unit : number;
}

// A command takes the number as the field keeps it, not rounded to the digits shown elsewhere.
QString Unit::toExchangeString() const
{
    return m_formatter->formatKept(
               valueInUnit(), 0, true,
               [this](double shown) { return m_formatter->convertValueFromUnit(shown, m_unit) == m_value; },
               kRealDigits) +
           " " + m_unit;
}

Unit Unit::operator-() const
{
    Unit r = *this;
    r.setValue(-m_value);
    return r;
}

namespace {
// The limits have to go before the value is set, or 0.008 + 0.005 would be cut to 0.010 under a
// limit of 0.010. The copy keeps the unit, default and lock flag of a.
Unit unlimitedCopy(const Unit& a, double value)
{
    Unit r = a;
    r.setUnlimited();
    r.setValue(value);
    return r;
}
}  // namespace

// The sum is formed in base units and shown in the left operand's unit: 1 m + 5 mm is 1.005 m. The
// series of the operands are not compared.
Unit operator+(const Unit& a, const Unit& b) { return unlimitedCopy(a, a.value() + b.value()); }
Unit operator-(const Unit& a, const Unit& b) { return unlimitedCopy(a, a.value() - b.value()); }
Unit operator*(const Unit& a, double f) { return unlimitedCopy(a, a.value() * f); }
Unit operator*(double f, const Unit& a) { return unlimitedCopy(a, a.value() * f); }
Unit operator/(const Unit& a, double d) { return unlimitedCopy(a, a.value() / d); }
Unit operator/(const Unit& a, int d) { return unlimitedCopy(a, a.value() / d); }

Unit abs(const Unit& a)
{
    Unit r = a;
    // The limits of a still apply, unlike in the arithmetic above: -3 limited to [-10, 2] gives 2,
    // not 3.
    r.setValue(std::fabs(a.value()));
    return r;
}

Unit max(const Unit& a, const Unit& b) { return a.value() >= b.value() ? a : b; }

// The value is clamped to the old limits; unlocked targets then copy the limits WITHOUT re-clamping.
Integer& Integer::operator=(const Integer& source)
{
    if (this == &source)
        return *this;
    setValue(source.m_value);
    if (m_locked)
        return *this;
    // Calling setLimits here would clamp again. A target in [0, 10] given 50 from [20, 100] holds
    // 10 below its new minimum until the next setValue.
    m_minimum = source.m_minimum;
    m_maximum = source.m_maximum;
    if (source.m_hasDefault) {
        m_default = source.m_default;
        m_hasDefault = true;
    }
    return *this;
}

Item& Item::operator=(const Item& source)
{
    if (this == &source)
        return *this;
    m_choices = source.m_choices;
    // The selection is carried over by text, and indexOf finds the first match, so with a repeated
    // choice the index may differ from the source's while the text is the same.
    m_current = source.m_current >= 0 ? m_choices.indexOf(source.currentText()) : -1;
    if (source.m_hasDefault)
        setDefault(source.m_default);
    return *this;
}

void Item::setItems(const QStringList& items)
{
    m_choices.clear();
    for (const QString& s : items)
        m_choices.append(s.toLatin1());
    // A new list always selects its first entry, whatever was selected before; an empty list
    // selects nothing.
    m_current = m_choices.isEmpty() ? -1 : 0;
}

void Item::append(const QString& text)
{
    const QByteArray current = currentText();
    const bool had = m_current >= 0;
    m_choices.append(text.toLatin1());
    // Appending never selects: the first text added to an empty item leaves m_current at -1,
    // unlike setItems.
    m_current = had ? m_choices.indexOf(current) : -1;
}

// A text that is not among the choices clears the selection, and currentText is then empty.
void Item::setCurrent(const QByteArray& text) { m_current = m_choices.indexOf(text); }

QStringList Item::choices() const
{
    QStringList out;
    for (const QByteArray& c : m_choices)
        out << QString::fromLatin1(c);
    return out;
}

UnnnnPoint::UnnnnPoint() : m_x("mm", 0), m_y("mm", 0) {}
UnnnnPoint::UnnnnPoint(const Unit& x, const Unit& y)
{
    // Assignment rather than copying brings over limits, default and unit but not the lock, so the
    // point's coordinates start unlocked.
    m_x = x;
    m_y = y;
}
// Delegating with x twice gives y the unit and limits of x; yBase, in the base unit, is then
// clamped to those limits.
UnnnnPoint::UnnnnPoint(const Unit& x, double yBase) : UnnnnPoint(x, x) { m_y.setValue(yBase); }
UnnnnPoint::UnnnnPoint(double xBase, const Unit& y) : UnnnnPoint(y, y) { m_x.setValue(xBase); }
UnnnnPoint::UnnnnPoint(const QString& unit, double xBase, double yBase) : m_x(unit, 0), m_y(unit, 0)
{
    // The unit governs display only: "mm" with 0.005 and 0.01 makes a point shown as 5 mm and 10
    // mm.
    m_x.setValue(xBase);
    m_y.setValue(yBase);
}

UnnnnPoint UnnnnPoint::operator-() const
{
    UnnnnPoint r = *this;
    r.m_x = -m_x;
    r.m_y = -m_y;
    return r;
}

namespace {
template <class T>
int registerSpellings(const char* name)
{
    // All three names are aliases of one type T, so the id returned for the last serves for each.
    // The name passed in must be bare, as the prefixes are added here.
    const QByteArray type(name);
    qRegisterMetaType<T>(("zoral::kavro::" + type).constData());
    qRegisterMetaType<T>(("values::kavro::" + type).constData());
    return qRegisterMetaType<T>(("kavro::" + type).constData());
}
}  // namespace

void registerMetaTypes()
{
    // Signals and slots name these types as their headers spell them: each spelling is registered.
    static const bool done = [] {
        // The initialiser of a local static runs once, even when several threads make the first
        // call together, so repeated calls cost nothing and leave the ids unchanged.
        unitTypeId = registerSpellings<Unit>("Unit");
        realTypeId = registerSpellings<Real>("Real");
        integerTypeId = registerSpellings<Integer>("Integer");
        itemTypeId = registerSpellings<Item>("Item");
        registerSpellings<File>("File");
        registerSpellings<Sequence>("Sequence");
        registerSpellings<Structure>("Structure");
        registerSpellings<Table>("Table");
        registerSpellings<Reference>("Reference");
        registerSpellings<TString>("TString");
        return true;
    }();
    (void)done;
}

}  // namespace kavro

}  // namespace zoral::values
