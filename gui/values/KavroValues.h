// KavroValues.h — the attribute value types of the GUI: bounded reals and integers, reals with a
// display unit (held in the base unit of their series), choices and 2-D points.
#pragma once
#include "RealFlyweight.h"
#include "framework/attributes/real_digits.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <memory>

namespace zoral::values {

namespace kavro {

constexpr double kRealMax = std::numeric_limits<double>::max();  // 1.7976931348623157e308
constexpr int kIntegerMin = -2147483647;                         // not INT_MIN: one of the integer's own limits
constexpr int kIntegerMax = 2147483647;

// Nearest whole number with exact halves going down: 2.5 -> 2, -2.5 -> -3.
double roundToNearest(double x);

// Which ends of a real's limits are themselves outside what a value may be ("positive": above 0).
enum class OpenEnds { None, Minimum, Maximum, Both };

class Real {
public:
    Real() : Real(0.0) {}
    Real(double value);  // NOLINT: a plain number is an unlimited real
    Real(double value, double minimum, double maximum);
    virtual ~Real() = default;
    Real(const Real&) = default;
    Real& operator=(const Real& source);
    Real& operator=(double value)
    {
        assign(value);
        return *this;
    }

    double value() const { return m_value; }
    void setValue(double value) { m_value = clamp(value); }
    void assign(double value) { setValue(value); }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setLimits(double minimum, double maximum);
    void setLimits(double minimum, double maximum, OpenEnds open)
    {
        setLimits(minimum, maximum);
        m_minimumExcluded = open == OpenEnds::Minimum || open == OpenEnds::Both;
        m_maximumExcluded = open == OpenEnds::Maximum || open == OpenEnds::Both;
    }
    // Clears the limits and their exclusions.
    void setUnlimited() { setLimits(-kRealMax, kRealMax, OpenEnds::None); }
    // A limit may itself be outside what a value may be ("positive": above 0, not 0). Clamping
    // still stops at the limit; what a person types is refused there (admits).
    bool minimumExcluded() const { return m_minimumExcluded; }
    bool maximumExcluded() const { return m_maximumExcluded; }
    void setMinimumExcluded(bool excluded) { m_minimumExcluded = excluded; }
    void setMaximumExcluded(bool excluded) { m_maximumExcluded = excluded; }
    // Whether v (in the base unit) lies within the limits and their exclusions; NaN never does.
    bool admits(double v) const
    {
        if (!(v >= m_minimum && v <= m_maximum))
            return false;
        return !(m_minimumExcluded && v == m_minimum) && !(m_maximumExcluded && v == m_maximum);
    }
    bool limitsLocked() const { return m_locked; }
    void setLimitsLocked(bool locked) { m_locked = locked; }
    bool hasDefault() const { return m_hasDefault; }
    double defaultValue() const { return m_default; }
    void setDefault(double value)
    {
        m_default = value;
        m_hasDefault = true;
    }
    Real& operator*=(double factor)
    {
        setValue(m_value * factor);
        return *this;
    }
    // The negated value held within this value's own limits (a copy of every field): negating 2
    // limited to [0, 10] gives 0 limited to [0, 10].
    Real operator-() const
    {
        Real r = *this;
        r.setValue(-m_value);
        return r;
    }
    // format 0 automatic, or 'G' / 'E'; system locale.
    QString toString(char format = 0) const { return m_formatter->formatValue(m_value, format, false); }
    // The text a number field and a cell show of the value: toString's, with more digits where
    // they give back the value exactly and the analysis program keeps them (keptDigits: 10 of a
    // real attribute, 11 of a table cell; RealFlyweight::formatKept).
    QString toKeptString(char format = 0, int keptDigits = zoral::kRealDigits) const;

protected:
    // Maximum first, then minimum: a NaN becomes the maximum, crossed limits give the minimum.
    double clamp(double x) const
    {
        if (!(x < m_maximum))
            x = m_maximum;
        if (x < m_minimum)
            x = m_minimum;
        return x;
    }
    explicit Real(std::shared_ptr<RealFlyweight> formatter) : m_formatter(std::move(formatter)) {}
    double m_value = 0;
    double m_minimum = -kRealMax, m_maximum = kRealMax;
    std::shared_ptr<RealFlyweight> m_formatter = realFlyweight();
    double m_default = 0;
    bool m_hasDefault = false;
    bool m_locked = false;
    bool m_minimumExcluded = false, m_maximumExcluded = false;
};

// Arithmetic that makes a new real: the result is a plain value, without the operands' limits
// (a bound belongs to the attribute that holds a value, not to a sum or scaled copy of it). A unit
// value keeps its own operators below, which keep its unit.
Real operator+(const Real& a, const Real& b);
Real operator-(const Real& a, const Real& b);
Real operator*(const Real& a, double f);
Real operator/(const Real& a, const Real& b);

class Unit : public Real {
public:
    Unit();                                         // 0 "m"
    Unit(const QString& unit, double valueInUnit);  // throws BadUnitError for an unknown unit
    Unit(double valueInUnit, const QString& unit) : Unit(unit, valueInUnit) {}
    Unit(const Unit&) = default;
    Unit& operator=(const Unit& source);
    static Unit fromMetres(double metres);  // shown in "mm"

    double valueInUnit() const { return m_formatter->convertValueToUnit(m_value, m_unit); }
    void setValueInUnit(double v) { setValue(m_formatter->convertValueFromUnit(v, m_unit)); }
    double minimumInUnit() const { return m_formatter->convertValueToUnit(m_minimum, m_unit); }
    double maximumInUnit() const { return m_formatter->convertValueToUnit(m_maximum, m_unit); }
    QString unit() const { return m_unit; }
    void setUnit(const QString& unit) { m_unit = unit; }
    QStringList unitList() const { return m_unitList; }
    QStringList availableUnits() const { return m_formatter->findSeries(m_unit).unitNames(0); }

    QString toString() const { return toStringWithDigits(0, true); }
    QString toStringWithDigits(char format, bool withUnit) const;
    // As Real::toKeptString, in the display unit: the text gives back the value in the base unit.
    QString toKeptString(char format, bool withUnit, int keptDigits = zoral::kRealDigits) const;
    QString toExchangeString() const;  // "." whatever the locale: for command texts

    Unit& operator+=(const Unit& other)
    {
        setValue(m_value + other.m_value);
        return *this;
    }
    Unit& operator-=(const Unit& other)
    {
        setValue(m_value - other.m_value);
        return *this;
    }
    Unit operator-() const;  // keeps limits and unit

private:
    QString m_unit = "m";
    QStringList m_unitList;
};

Unit operator+(const Unit& a, const Unit& b);
Unit operator-(const Unit& a, const Unit& b);
Unit operator*(const Unit& a, double f);
Unit operator*(double f, const Unit& a);
Unit operator/(const Unit& a, double d);
Unit operator/(const Unit& a, int d);
Unit abs(const Unit& a);
Unit max(const Unit& a, const Unit& b);

class Integer {
public:
    Integer() = default;
    Integer(int value, int minimum, int maximum) : m_minimum(minimum), m_maximum(maximum) { setValue(value); }
    Integer(const Integer&) = default;
    Integer& operator=(const Integer& source);

    int value() const { return m_value; }
    void setValue(int value)
    {
        if (!(value < m_maximum))
            value = m_maximum;
        if (value < m_minimum)
            value = m_minimum;
        m_value = value;
    }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setLimits(int minimum, int maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        setValue(m_value);
    }
    // Takes the limits without re-clamping: the value may stay outside them until it is next set.
    void setLimitsUnclamped(int minimum, int maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    bool limitsLocked() const { return m_locked; }
    void setLimitsLocked(bool locked) { m_locked = locked; }
    void setDefault(int value)
    {
        m_default = value;
        m_hasDefault = true;
    }
    QString toString() const { return QString("%1").arg(m_value); }
    bool admits(double v) const { return v >= m_minimum && v <= m_maximum; }

private:
    int m_value = 0;
    int m_minimum = kIntegerMin, m_maximum = kIntegerMax;
    int m_default = 0;
    bool m_hasDefault = false;
    bool m_locked = false;
};

class Item {
public:
    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item& source);

    void setItems(const QStringList& items);
    void append(const QString& text);
    void setCurrent(const QString& text) { setCurrent(text.toLatin1()); }
    void setCurrent(const QByteArray& text);
    QByteArray currentText() const { return m_current >= 0 ? m_choices.at(m_current) : QByteArray(); }
    QString currentQString() const { return QString::fromLatin1(currentText()); }
    QStringList choices() const;
    void setDefault(const QString& text)
    {
        m_default = text;
        m_hasDefault = true;
    }

private:
    QList<QByteArray> m_choices;
    int m_current = -1;
    QString m_default;
    bool m_hasDefault = false;
};

class UnnnnPoint {
public:
    UnnnnPoint();
    UnnnnPoint(const Unit& x, const Unit& y);
    UnnnnPoint(const Unit& x, double yBase);
    UnnnnPoint(double xBase, const Unit& y);
    UnnnnPoint(const QString& unit, double xBase, double yBase);

    Unit x() const { return m_x; }
    Unit y() const { return m_y; }
    QPointF toPointF() const { return {m_x.value(), m_y.value()}; }
    void setUnit(const QString& unit)
    {
        m_x.setUnit(unit);
        m_y.setUnit(unit);
    }
    UnnnnPoint& operator+=(const UnnnnPoint& o)
    {
        m_x += o.m_x;
        m_y += o.m_y;
        return *this;
    }
    UnnnnPoint& operator-=(const UnnnnPoint& o)
    {
        m_x -= o.m_x;
        m_y -= o.m_y;
        return *this;
    }
    UnnnnPoint operator+(const UnnnnPoint& o) const
    {
        UnnnnPoint r = *this;
        return r += o;
    }
    UnnnnPoint operator-(const UnnnnPoint& o) const
    {
        UnnnnPoint r = *this;
        return r -= o;
    }
    UnnnnPoint operator-() const;
    QString toString() const { return "<" + m_x.toString() + " : " + m_y.toString() + ">"; }

private:
    Unit m_x, m_y;
};

// Registered containers: they only have to travel inside QVariants with these copy rules.
struct File {
    QString text;
    QStringList texts;
    QString second;
    bool first_flag = false, second_flag = false;
};
struct Sequence {
    QList<QVariant> elements;
    QVariant prototype;
    bool first_flag = false, second_flag = true;
    Sequence() = default;
    Sequence(const Sequence& o) { *this = o; }
    Sequence& operator=(const Sequence& o)
    {
        elements.clear();
        prototype = o.prototype;
        first_flag = o.first_flag;
        second_flag = o.second_flag;
        for (const QVariant& e : o.elements)
            elements.append(e);
        return *this;
    }
};
struct Structure {
    QList<QPair<QString, QVariant>> members;
};
struct Table {
    QList<QList<QVariant>> rows;
};
struct Reference {
    QString first, second, third;
    bool third_set = false, second_flag = false;
    Reference() = default;
    Reference(const Reference& o) { *this = o; }
    Reference& operator=(const Reference& o)
    {
        first = o.first;
        second = o.second;
        second_flag = o.second_flag;
        if (o.third_set)
            setThird(o.third);
        return *this;
    }
    void setThird(const QString& t)
    {
        third = t;
        third_set = true;
    }
};
struct TString {
    QString first, second;
    int number = 0;
};

// Registers the ten meta types in their fixed order (once per process).
void registerMetaTypes();
extern int unitTypeId, realTypeId, integerTypeId, itemTypeId;

}  // namespace kavro

}  // namespace zoral::values

// Every layer above names these types kavro::, wherever it sits in zoral.
namespace zoral {
namespace kavro = values::kavro;
}  // namespace zoral

Q_DECLARE_METATYPE(zoral::values::kavro::Unit)
Q_DECLARE_METATYPE(zoral::values::kavro::Real)
Q_DECLARE_METATYPE(zoral::values::kavro::Integer)
Q_DECLARE_METATYPE(zoral::values::kavro::Item)
Q_DECLARE_METATYPE(zoral::values::kavro::File)
Q_DECLARE_METATYPE(zoral::values::kavro::Sequence)
Q_DECLARE_METATYPE(zoral::values::kavro::Structure)
Q_DECLARE_METATYPE(zoral::values::kavro::Table)
Q_DECLARE_METATYPE(zoral::values::kavro::Reference)
Q_DECLARE_METATYPE(zoral::values::kavro::TString)
