// RealFlyweight.cpp — unit catalogue, conversions and the display/exchange number formats.
#include "RealFlyweight.h"
#include "LogCategories.h"

#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace zoral::values {

// Returns what a number in from must be multiplied by to read in to: from mm to m it is 0.001 / 1
// = 0.001. The unit from is looked up in this series and to in the series in, which must not be
// null.
double UnitSeries::calculateConversionFactor(const QString& from, const QString& to, const UnitSeries* in) const
{
    if (!contains(from) || !in->contains(to)) {
        qCWarning(logValues,
                  "UnitSeries::calculateConversionFactor(QString from, QString to, const UnitSeries *in) const");
        throw kavro::BadUnitError{};
    }
    // Two series objects may differ as long as their kinds agree; lengths and frequencies, kinds 1
    // and 4, never convert into each other.
    if (in->m_kind != m_kind) {
        qCWarning(logValues,
                  "UnitSeries::calculateConversionFactor(QString from, QString to, const UnitSeries *in) const  2");
        throw kavro::BadUnitError{};
    }
    // Only the size of a factor counts for scaling. Its sign decides listing: unitNames leaves out
    // entries that are not above 0, yet they still convert.
    return std::fabs(m_units.value(from).factor / in->m_units.value(to).factor);
}

// Ordering 0 sorts by rising factor, 1 puts preferred units first and sorts by factor within each
// group, and any other number leaves the map's order.
QStringList UnitSeries::unitNames(int ordering) const
{
    QList<QPair<QString, Entry>> listed;
    for (auto it = m_units.constBegin(); it != m_units.constEnd(); ++it)
        if (it.value().factor > 0)
            listed.append({it.key(), it.value()});
    if (ordering == 0 || ordering == 1) {
        // stable: equal factors keep the map's text order
        std::stable_sort(listed.begin(), listed.end(), [ordering](const auto& a, const auto& b) {
            if (ordering == 1 && a.second.preferred != b.second.preferred)
                return a.second.preferred;
            return a.second.factor < b.second.factor;
        });
    }
    QStringList names;
    for (const auto& u : listed)
        names << u.first;
    return names;
}

RealFlyweight::RealFlyweight()
{
    // Each factor is the size of the unit in the base unit named in the constructor, whose own
    // factor is 1, so 0.001 makes 5 mm equal 0.005 m.
    UnitSeries length(1, "m");
    length.add("um", 1e-6, false);
    length.add("mm", 0.001, true);
    length.add("cm", 0.01, true);
    length.add("dm", 0.1, false);
    length.add("m", 1, true);
    length.add("km", 1000, true);
    length.add("in", 0.0254, true, false);
    length.add("ft", 0.3048, false, false);
    length.add("yd", 0.9144, false, false);
    UnitSeries frequency(4, "Hz");
    frequency.add("Hz", 1, false);
    frequency.add("kHz", 1e3, false);
    frequency.add("MHz", 1e6, true);
    frequency.add("GHz", 1e9, true);
    frequency.add("THz", 1e12, false);
    UnitSeries conductivity(7, "S/m");
    conductivity.add("S/m", 1, true);
    UnitSeries voltage(12, "V");
    voltage.add("mV", 0.001, true);
    voltage.add("V", 1, true);
    voltage.add("kV", 1000, true);
    UnitSeries decibel(9, "dB");
    decibel.add("dB", 1, true);
    UnitSeries dbi(10, "dBi");
    dbi.add("dBi", 1, true);
    UnitSeries angle(8, "deg");
    angle.add("deg", 1, true);
    angle.add(QString(QChar(0xB0)), 1, true);
    // The base is the degree, so the factor of a radian is 180 divided by pi.
    angle.add("rad", 57.29577951308232, false);
    UnitSeries ratio(11, "per1");
    ratio.add("per1", 1, false);
    ratio.add("%", 0.01, true);
    ratio.add(QString(QChar(0x2030)), 0.001, false);  // per mille, keyed by its Unicode sign
    UnitSeries none(0, "N/A");
    none.add("N/A", 1, true);
    none.add("", 1, true);
    // findSeries returns the first series that holds a name, so a unit name must occur in one
    // series only; a repeated one would be reached only in the earlier series.
    m_series = {length, frequency, conductivity, voltage, decibel, dbi, angle, ratio, none};
}

// The reference points into m_series and lives as long as this object keeps that list unchanged.
// An unknown unit throws, so callers need no null check.
const UnitSeries& RealFlyweight::findSeries(const QString& unit) const
{
    for (const UnitSeries& s : m_series)
        if (s.contains(unit))
            return s;
    qCWarning(logValues, "RealFlyweight::findSeries(QString unit) const");
    throw kavro::BadUnitError{};
}

// Value times the factor between the two units, with the diagnostics that name the failing side.
double RealFlyweight::convert(double value, const QString& unit, bool toUnit) const
{
    try {
        const UnitSeries* series = nullptr;
        // The inner handler logs which unit was not found and the outer one which operation
        // failed; both rethrow, so the caller still receives BadUnitError.
        try {
            series = &findSeries(unit);
        } catch (const kavro::BadUnitError&) {
            qCWarning(logValues).noquote()
                << QString(toUnit ? "Cannot find to (%1) unit..." : "Cannot find from (%1) unit...").arg(unit);
            throw;
        }
        // series->convert yields a factor, not a converted value. For mm, 0.005 is multiplied by 1
        // / 0.001 to give 5, and back, 5 is multiplied by 0.001.
        return value * (toUnit ? series->convert(series->baseUnit(), unit) : series->convert(unit, series->baseUnit()));
    } catch (const kavro::BadUnitError&) {
        qCWarning(logValues, toUnit ? "RealFlyweight::convertValue(double from, QString to_unit) const"
                                    : "RealFlyweight::convertValue(double from, QString from_unit) const");
        throw;
    }
}

QString RealFlyweight::formatValue(double value, char format, bool cLocale) const
{
    if (format == 0)
        format = m_engineering ? 'E' : 'G';
    return formatWithPrecision(value, format, cLocale ? QLocale::c() : QLocale::system(), m_digits);
}

QString RealFlyweight::formatKept(double value, char format, bool cLocale, const std::function<bool(double)>& givesBack,
                                  int keptDigits) const
{
    const QLocale locale = cLocale ? QLocale::c() : QLocale::system();
    if (format == 0)
        format = m_engineering ? 'E' : 'G';
    const QString shown = formatWithPrecision(value, format, locale, m_digits);
    if (!std::isfinite(value))
        return shown;
    // 'E' counts the digits after the point: one more is significant.
    const int before = format == 'E' ? 1 : 0;
    // When m_digits is already above the limit, the loop does not run and the usual text is
    // returned.
    for (int precision = m_digits; precision + before <= keptDigits; ++precision) {
        const QString text = precision == m_digits ? shown : formatWithPrecision(value, format, locale, precision);
        bool ok = false;
        // The text must be read in the locale that wrote it, or a decimal comma would not parse
        // and no candidate could pass.
        const double read = locale.toDouble(text, &ok);
        if (ok && givesBack(read))
            return text;
    }
    return shown;
}

QString RealFlyweight::formatWithPrecision(double value, char format, const QLocale& locale, int precision) const
{
    QString text = locale.toString(value, format, precision);
    const QString d = locale.decimalPoint();
    const int iE = text.lastIndexOf('e', -1, Qt::CaseInsensitive);
    const int iD = text.indexOf(d);
    if (iD >= 0) {
        // keep at least one digit after the point: 1.50000E+10 -> 1.5E+10, 100.000 -> 100.0
        const int endOfFraction = iE >= 0 ? iE : text.size();
        // The fraction includes the decimal point, so a size of 2 means the point and one digit:
        // ".50000" shrinks to ".5" and ".000" stops at ".0".
        QString fraction = text.mid(iD, endOfFraction - iD);
        while (fraction.endsWith('0') && fraction.size() != 2)
            fraction.chop(1);
        text.replace(iD, endOfFraction - iD, fraction);
    } else {
        // A text without a point gets one, before the exponent if there is one: 15 becomes 15.0
        // and 1E+10 becomes 1.0E+10.
        const QString point = QString("%1%2").arg(d).arg('0');
        if (iE == -1)
            text.append(point);
        else
            text.insert(iE, point);
    }
    // The digits set here are the engineering mantissa's own; more are the digits of the text.
    if (m_engineering)
        text = engineering(text, locale, precision == m_digits ? m_digits : format == 'E' ? precision + 1 : precision);
    return text;
}

// Moves the exponent to a multiple of 3: 1.2345E-05 -> 0.012345E-03, 1.23456E+04 -> 12.346E+03.
QString RealFlyweight::engineering(const QString& text, const QLocale& locale, int digits) const
{
    const int iE = text.lastIndexOf('e', -1, Qt::CaseInsensitive);
    if (iE < 0)
        return text;
    bool ok = false;
    const int exponent = text.mid(iE + 1).toInt(&ok, 10);
    // An exponent of 0 is already a multiple of 3, and one that does not parse leaves the text as
    // it was.
    if (!ok || exponent == 0)
        return text;
    // For -5 the remainder is -2, so 1.2345 shrinks to 0.012345 and the exponent rises to -3; for
    // 4 it is 1, so the mantissa grows tenfold and the exponent falls to 3.
    const int r = exponent % 3;  // C++ keeps the sign of the exponent, as wanted
    const QStringList parts = text.split(QRegularExpression("[eE]"), Qt::SkipEmptyParts);
    const double mantissa = locale.toDouble(parts.value(0)) * std::pow(10.0, r);
    QString m = locale.toString(mantissa, 'g', digits);
    const QString d = locale.decimalPoint();
    // The 'g' format drops trailing zeros and the point with them, so 1.5E+04 arrives here as 15
    // and leaves as 15.0E+03.
    if (!m.contains(d))
        m += d + "0";
    const int e = exponent - r;
    // The sign is written separately, so the absolute exponent can be padded to two digits.
    return QString("%1E%2%3").arg(m, e >= 0 ? "+" : "-").arg(std::abs(e), 2, 10, QChar('0'));
}

// Built on the first call, so a Real created during another file's static initialisation finds it
// ready. Reals share this one instance by default.
const std::shared_ptr<RealFlyweight>& realFlyweight()
{
    static const std::shared_ptr<RealFlyweight> instance = std::make_shared<RealFlyweight>();
    return instance;
}

// A separate instance from realFlyweight, so the digits and engineering mode held by one do not
// affect the texts of the other.
const std::shared_ptr<RealFlyweight>& unitFlyweight()
{
    static const std::shared_ptr<RealFlyweight> instance = std::make_shared<RealFlyweight>();
    return instance;
}

}  // namespace zoral::values
