// RealFlyweight.h — the unit catalogue (nine unit series with their base units) and the number
// formatter shared by every real and every unit value.
#pragma once
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace zoral::values {

namespace kavro {
// A unit text that no series knows, or two units of different kinds; the diagnostics went to qWarning.
struct BadUnitError {};
}  // namespace kavro

// One kind of quantity. A unit stored with a negative factor converts with |factor| but is not listed.
class UnitSeries {
public:
    struct Entry {
        double factor;   // size of one such unit in base units; negative = not listed
        bool preferred;  // only the ordering of unit lists uses it
    };
    UnitSeries(int kind, QString baseUnit) : m_kind(kind), m_base(std::move(baseUnit)) {}
    void add(const QString& unit, double factor, bool listed, bool preferred = true)
    {
        m_units.insert(unit, Entry{listed ? factor : -factor, preferred});
    }

    int kind() const { return m_kind; }
    bool contains(const QString& unit) const { return m_units.contains(unit); }
    QString baseUnit() const { return m_base; }
    // Number of `to` units (looked up in `in`) in one `from` unit of this series.
    double calculateConversionFactor(const QString& from, const QString& to, const UnitSeries* in) const;
    double convert(const QString& from, const QString& to) const { return calculateConversionFactor(from, to, this); }
    // Listed units: ordering 0 ascending size, 1 preferred first (each group ascending), else text order.
    QStringList unitNames(int ordering) const;

private:
    int m_kind;
    QString m_base;
    QMap<QString, Entry> m_units;
};

class RealFlyweight {
public:
    RealFlyweight();
    const UnitSeries& findSeries(const QString& unit) const;  // throws kavro::BadUnitError
    QString unitBaseType(const QString& unit) const { return findSeries(unit).baseUnit(); }
    double convertValueToUnit(double baseValue, const QString& toUnit) const
    {
        return convert(baseValue, toUnit, true);
    }
    double convertValueFromUnit(double value, const QString& fromUnit) const { return convert(value, fromUnit, false); }

    int significantDigits() const { return m_digits; }
    void setSignificantDigits(int digits) { m_digits = digits; }
    bool engineeringNotation() const { return m_engineering; }
    void setEngineeringNotation(bool on) { m_engineering = on; }

    // format 'G' or 'E'; 0 = automatic ('E' with engineering notation, else 'G').
    // cLocale: the exchange form with "." whatever the system locale is.
    QString formatValue(double value, char format, bool cLocale) const;
    // The form a number field shows and a command sends: formatValue's, unless that text does not
    // give back the value (givesBack of the number it reads as is false) while one of at most the
    // kept significant digits (those the analysis program keeps of the value: kRealDigits, or
    // kTableRealDigits in a table) does: then the one of the fewest digits that does, so that a
    // number typed with no more digits than are kept is shown, and read again, as it was typed. A
    // value that needs more (one the program computed) is shown as formatValue shows it.
    QString formatKept(double value, char format, bool cLocale, const std::function<bool(double)>& givesBack,
                       int keptDigits) const;

private:
    double convert(double value, const QString& unit, bool toUnit) const;
    // The text at QLocale's precision (significant digits for 'G', digits after the point for
    // 'E'), the fraction trimmed to at least one digit and the exponent moved by the engineering
    // step when that is on.
    QString formatWithPrecision(double value, char format, const QLocale& locale, int precision) const;
    QString engineering(const QString& text, const QLocale& locale, int digits) const;
    QVector<UnitSeries> m_series;
    int m_digits = 5;
    bool m_engineering = false;
};

// The two process-wide instances: one serves every kavro::Real, the other every kavro::Unit.
const std::shared_ptr<RealFlyweight>& realFlyweight();
const std::shared_ptr<RealFlyweight>& unitFlyweight();

}  // namespace zoral::values

namespace zoral {
namespace kavro = values::kavro;
}  // namespace zoral
