// UnitScaleDraw.h — an axis scale draw that labels ticks in the axis unit (the data are in the
// base unit of its series) and adds " [unit]" to the axis title.
#pragma once
#include <qwt_scale_draw.h>
#include <QString>

#include "KavroValues.h"

namespace zoral::plot {

class UnitScaleDraw : public QwtScaleDraw {
public:
    explicit UnitScaleDraw(const QString& unit);

    void setUnit(const QString& unit);
    QString unit() const { return m_unit; }
    bool hasUnit() const { return m_hasUnit; }
    bool isApplicable() const { return m_applicable; }
    QString baseUnit() const { return m_baseUnit; }

    QString unitSuffix() const;
    QString titleWithUnit(const QString& title) const { return title + unitSuffix(); }
    QString stripUnit(const QString& title) const;

    bool tickUnit() const { return m_tickUnit; }
    void setTickUnit(bool on);
    bool appendUnit() const { return m_appendUnit; }
    void setAppendUnit(bool on) { m_appendUnit = on; }

    QwtText label(double value) const override;
    // The coordinate in the axis unit with the unit, or empty when the unit is not resolved.
    QString valueText(double baseValue, bool withUnit) const;

private:
    zoral::kavro::Unit m_value;
    QString m_unit;
    QString m_baseUnit;
    bool m_hasUnit = false;
    bool m_applicable = false;
    bool m_tickUnit = false;
    bool m_appendUnit = true;
};

}  // namespace zoral::plot
