// UnitScaleDraw.cpp — tick labels and axis titles in the axis unit.
#include "UnitScaleDraw.h"

#include "RealFlyweight.h"

namespace zoral::plot {

using namespace zoral::values;

UnitScaleDraw::UnitScaleDraw(const QString& unit) { setUnit(unit); }

void UnitScaleDraw::setUnit(const QString& unit)
{
    if (unit.isEmpty()) {
        m_hasUnit = false;
        return;
    }
    m_unit = unit;
    try {
        m_baseUnit = unitFlyweight()->unitBaseType(unit);
        m_hasUnit = true;
        invalidateCache();
    } catch (const kavro::BadUnitError&) {
        // An unknown unit is no error: the axis shows plain numbers and no suffix.
        m_baseUnit.clear();
        m_hasUnit = false;
    }
    m_applicable = unit.compare("N/A", Qt::CaseInsensitive) != 0;
    if (m_hasUnit && !m_baseUnit.isEmpty()) {
        m_value = kavro::Unit(m_baseUnit, 0.0);
    }
}

QString UnitScaleDraw::unitSuffix() const { return m_hasUnit && m_applicable ? " [" + m_unit + "]" : QString(); }

QString UnitScaleDraw::stripUnit(const QString& title) const
{
    const QString suffix = unitSuffix();
    if (suffix.isEmpty() || !title.endsWith(suffix))
        return title;
    return title.left(title.size() - suffix.size());
}

void UnitScaleDraw::setTickUnit(bool on)
{
    m_tickUnit = on;
    invalidateCache();
}

QString UnitScaleDraw::valueText(double baseValue, bool withUnit) const
{
    kavro::Unit v = m_value;
    v.setUnlimited();
    v.setValue(baseValue);
    v.setUnit(m_unit);
    return v.toStringWithDigits(0, withUnit);
}

QwtText UnitScaleDraw::label(double value) const
{
    if (m_hasUnit && !m_baseUnit.isEmpty())
        return QwtText(valueText(value, m_tickUnit));
    return QwtScaleDraw::label(value);
}

}  // namespace zoral::plot
