// PlotCurveParametric.h — a curve whose samples come from one variable of an EDI result file: the
// variable's class, a selection per domain (keyed by the domain variable's class) and the way
// complex values become reals.
#pragma once
#include <QDomDocument>
#include <QMap>
#include <complex>
#include <vector>

#include "PlotCurve.h"

namespace zoral::plot {

struct ParameterRange {
    int begin = 0;   // first sample along the axis, from 0
    int length = 0;  // 0: the one sample begin; > 0: that many; < 0: to the end of the axis
    bool operator==(const ParameterRange& o) const { return begin == o.begin && length == o.length; }
};
using ParameterMap = QMap<QString, ParameterRange>;

// "Parameter" children (class, begin, length) in key order, and one read back into a map.
void appendParameterElements(QDomDocument& doc, QDomElement& parent, const ParameterMap& parameters);
void readParameterElement(const QDomElement& e, ParameterMap& parameters);

class PlotCurveParametric : public PlotCurve {
public:
    // How complex ordinates become reals.
    enum Format { AmplitudeDb = 0, PhaseDegrees = 1, Amplitude = 2, PhaseRadians = 3, NoConversion = 4 };

    PlotCurveParametric() = default;

    QDomElement toXml(bool full, const QDir* base) const override;
    bool fromXml(const QDomNode& node, const QDir* base) override;
    QString composeTitle(const QStringList& parts) const override;

    QString variableClass() const { return m_variableClass; }
    void setVariableClass(const QString& name);  // only while the curve has no class yet
    void clearParameters();

    QMap<QString, ParameterRange>& parameters() { return m_parameters; }
    const QMap<QString, ParameterRange>& parameters() const { return m_parameters; }
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }

    // The samples: abscissa and real ordinates, or complex ordinates converted by the format.
    void setCurveData(const std::vector<double>& x, const std::vector<double>& y);
    void setCurveData(const std::vector<double>& x, const std::vector<std::complex<double>>& y);

    static double convert(std::complex<double> z, int format, int index);
    // Vertical sticks with 5 x 5 ellipse symbols (a spectrum of modes rather than a line).
    static void applyStickStyle(QwtPlotCurve& curve);

private:
    QString m_variableClass;
    QMap<QString, ParameterRange> m_parameters;
    int m_format = NoConversion;
};

int countParameterElements(const QDomNode& node);

}  // namespace zoral::plot
