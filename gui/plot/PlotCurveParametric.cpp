// PlotCurveParametric.cpp — selection, conversion and XML of curves read from EDI variables.
#include "PlotCurveParametric.h"

#include <qwt_symbol.h>

#include <cmath>

#include "PlotXml.h"

namespace zoral::plot {

using namespace plotxml;

// Adds to the plain curve the variable it is read from, a range per domain and the format that
// turns complex values into reals. The variable class is set once and later calls are ignored
// until clearParameters empties it, which decides who wins when an element is read. Conversion
// happens as complex samples are set, so a later setFormat leaves the samples already there
// unchanged until they are set again.
void PlotCurveParametric::setVariableClass(const QString& name)
{
    if (m_variableClass.isEmpty())
        m_variableClass = name;
}

void PlotCurveParametric::clearParameters()
{
    m_variableClass.clear();
    m_parameters.clear();
}

QDomElement PlotCurveParametric::toXml(bool full, const QDir* base) const
{
    QDomElement root = PlotCurve::toXml(full, base);
    // The base class built root in this same document, so the children made here can be appended
    // without an import.
    QDomDocument& doc = curveScratchDocument();
    appendParameterElements(doc, root, m_parameters);
    QDomElement f = doc.createElement("Format");
    f.setAttribute("to", QString::number(m_format));
    root.appendChild(f);
    if (full) {
        QDomElement s = doc.createElement("FullSerializationParameters");
        s.setAttribute("variableClass", m_variableClass);
        s.setAttribute("defaultTitle", defaultTitle());
        root.appendChild(s);
    }
    return root;
}

void appendParameterElements(QDomDocument& doc, QDomElement& parent, const ParameterMap& parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        QDomElement p = doc.createElement("Parameter");
        p.setAttribute("class", it.key());
        p.setAttribute("begin", QString::number(it->begin));
        p.setAttribute("length", QString::number(it->length));
        parent.appendChild(p);
    }
}

void readParameterElement(const QDomElement& e, ParameterMap& parameters)
{
    // An entry of the same class is overwritten; an element without a class goes under the key
    // "empty".
    parameters[e.attribute("class", "empty")] = {intAttribute(e, "begin", "0"), intAttribute(e, "length", "0")};
}

int countParameterElements(const QDomNode& node)
{
    int n = 0;
    for (QDomElement e = node.firstChildElement("Parameter"); !e.isNull(); e = e.nextSiblingElement("Parameter"))
        ++n;
    return n;
}

bool PlotCurveParametric::fromXml(const QDomNode& node, const QDir* base)
{
    const bool result = PlotCurve::fromXml(node, base);
    // As many elements as entries means a full replacement, even under other classes. With a
    // different number the map is kept and the elements are merged in: one element read into two
    // entries changes or adds its own class and leaves the rest.
    if (countParameterElements(node) == m_parameters.size())
        m_parameters.clear();
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == "Parameter") {
            readParameterElement(e, m_parameters);
        } else if (e.tagName() == "Format") {
            m_format = intAttribute(e, "to", "4");
        } else if (e.tagName() == "FullSerializationParameters") {
            setVariableClass(e.attribute("variableClass", m_variableClass));
            setDefaultTitle(e.attribute("defaultTitle", defaultTitle()));
        }
    }
    // This comes after the loop so that a variable class stored in FullSerializationParameters
    // takes precedence over the one derived from the type.
    const QString translated = normalizedType(node.toElement().attribute("type", type()));
    if (m_variableClass.isEmpty())
        setVariableClass(translated);
    // A curve that already has a type keeps it, whatever the element says.
    if (type().compare("NotSpecified", Qt::CaseInsensitive) == 0)
        setType(translated);
    return result;
}

QString PlotCurveParametric::composeTitle(const QStringList& parts) const
{
    // In either phase format "Default A" becomes "Default A [Phase]"; NoConversion adds nothing.
    QString suffix;
    if (m_format == AmplitudeDb || m_format == Amplitude)
        suffix = QString(" [%1]").arg("Amplitude");
    else if (m_format == PhaseDegrees || m_format == PhaseRadians)
        suffix = QString(" [%1]").arg("Phase");
    return PlotCurve::composeTitle(parts) + suffix;
}

double PlotCurveParametric::convert(std::complex<double> z, int format, int index)
{
    constexpr double kFloor = 3.162277660168379e-13;  // -250 dB: log10 of zero stays finite
    switch (format) {
    case AmplitudeDb:
        // A magnitude of 0.1 gives -20, and zero gives -250.
        return 20.0 * std::log10(std::max(std::abs(z), kFloor));
    case PhaseDegrees:
        return std::arg(z) * 57.29577951308232;
    case Amplitude:
        return std::abs(z);
    case PhaseRadians:
        return std::arg(z);
    default:
        // NoConversion and numbers outside the enum ignore z and give the sample's position, so
        // the third sample becomes 2.
        return index;
    }
}

void PlotCurveParametric::setCurveData(const std::vector<double>& x, const std::vector<double>& y)
{
    // The shorter vector decides: 5 abscissas and 3 ordinates give 3 points. setSamples copies the
    // values, so the vectors may go afterwards.
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    setSamples(x.data(), y.data(), n);
}

void PlotCurveParametric::setCurveData(const std::vector<double>& x, const std::vector<std::complex<double>>& y)
{
    if (x.empty() || y.empty())
        return;  // a failed read leaves the samples as they were
    std::vector<double> real(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        real[i] = convert(y[i], m_format, static_cast<int>(i));
    setCurveData(x, real);
}

void PlotCurveParametric::applyStickStyle(QwtPlotCurve& curve)
{
    curve.setStyle(QwtPlotCurve::Sticks);
    curve.setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(), QPen(), QSize(5, 5)));
}

}  // namespace zoral::plot
