// PlotSpectrogram.h — a spectrogram item: one two-dimensional slice of an EDI result variable shown
// as a colour raster. It remembers where its values come from (file, variable class, a selection
// per domain, the two axis domains, the complex-value format) and writes itself as a
// "SpectrogramData" element.
#pragma once
#include <qwt_plot_spectrogram.h>
#include <QDateTime>
#include <QDomElement>
#include <QMap>
#include <QPair>
#include <QStringList>

#include "EdiResultFile.h"
#include "PlotCurveParametric.h"
#include "SpectrogramData.h"

namespace zoral::plot {

class PlotSpectrogram : public QwtPlotSpectrogram {
public:
    explicit PlotSpectrogram(const QString& title = QString());

    virtual QDomElement toXml(bool withDetails) const;
    virtual bool fromXml(const QDomElement& element);
    virtual QString composeTitle(const QStringList& parts) const;
    virtual QString type() const { return m_type; }
    virtual void setType(const QString& type) { m_type = type; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QDateTime time() const { return m_time; }
    void setTime(const QDateTime& time) { m_time = time; }
    QString className() const { return m_className; }
    void setClassName(const QString& name) { m_className = name; }
    // Per domain class: begin (from 0) and length (0: begin alone, > 0: that many, < 0: all).
    ParameterMap parameters() const { return m_parameters; }
    void setParameters(const ParameterMap& p) { m_parameters = p; }
    QString xUnit() const { return m_xUnit; }
    QString yUnit() const { return m_yUnit; }
    QString zUnit() const { return m_zUnit; }
    QString xName() const { return m_xName; }
    QString yName() const { return m_yName; }
    QString zName() const { return m_zName; }
    void setUnits(const QString& x, const QString& y, const QString& z);
    void setNames(const QString& x, const QString& y, const QString& z);
    void setTitleBase(const QString& base) { m_titleBase = base; }
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    QPair<QString, QString> axes() const { return m_axes; }
    void setAxes(const QString& xClass, const QString& yClass);
    void setDomainClasses(const QStringList& classes);
    int xPosition() const { return m_xPosition; }
    int yPosition() const { return m_yPosition; }

    // Axis values (only the first and last are used: the grid is taken as evenly spaced).
    void setXData(const EDIData& data);
    void setYData(const EDIData& data);
    // The values of the read box (counts per dimension, the first running fastest).
    void setZData(const EDIData& data, const QVector<int>& counts);
    void setValueRange(const QwtInterval& range);
    const SpectrogramData& raster() const { return m_raster; }

private:
    void setAxisData(const EDIData& data, bool isX);
    void recomputePositions();
    void handOver();  // a copy of the raster to the plotting library

    QString m_type = "NotSpecified";
    SpectrogramData m_raster;
    ParameterMap m_parameters;
    QString m_className = "DefaultClass";
    QStringList m_domainClasses;
    QPair<QString, QString> m_axes;
    int m_xPosition = 0, m_yPosition = 0;
    QString m_xUnit = "noUnit", m_yUnit = "noUnit", m_zUnit = "noUnit";
    QString m_xName, m_yName, m_zName;
    QString m_titleBase = "Spectrogram";
    int m_format = 4;
    QString m_fileName = "DefaultFileName.EDI";
    QDateTime m_time = QDateTime::currentDateTime();
};

}  // namespace zoral::plot
