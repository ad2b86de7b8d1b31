// PlotSpectrogram.cpp — the spectrogram item: axis records, raster and XML.
#include "PlotSpectrogram.h"

#include <cmath>

#include "PlotCurveParametric.h"
#include "PlotXml.h"

namespace zoral::plot {

using namespace plotxml;

namespace {
// Holds a two-dimensional data set with its axis records, names and units, hands it to Qwt as a
// raster and keeps its description as XML. setZData sizes the value grid from the axis records and
// picks values by the axis positions, so setXData, setYData, setAxes and setDomainClasses have to
// come before it. handOver then passes a fresh copy to Qwt. fromXml restores the description but
// loads no values. toXml builds its element in one scratch document that all items share.
QDomDocument& scratch()
{
    static QDomDocument doc("base");
    return doc;
}

// The extent of one axis: a one-value axis gets a tenth of its value (or 0.1) on either side.
QwtInterval extent(const SpectrogramAxis& a)
{
    if (a.minimum != a.maximum)
        return QwtInterval(a.minimum, a.maximum);
    // Taking the absolute value keeps the interval in ascending order: -20 gives -22 to -18, 5
    // gives 4.5 to 5.5 and 0 gives -0.1 to 0.1.
    const double e = a.minimum == 0 ? 0.1 : 0.1 * std::fabs(a.minimum);
    return QwtInterval(a.minimum - e, a.minimum + e);
}
}  // namespace

// Hands over at once, so the item has a data object before any values are set.
PlotSpectrogram::PlotSpectrogram(const QString& title) : QwtPlotSpectrogram(title) { handOver(); }

void PlotSpectrogram::setUnits(const QString& x, const QString& y, const QString& z)
{
    m_xUnit = x;
    m_yUnit = y;
    m_zUnit = z;
}

void PlotSpectrogram::setNames(const QString& x, const QString& y, const QString& z)
{
    m_xName = x;
    m_yName = y;
    m_zName = z;
}

void PlotSpectrogram::setAxes(const QString& xClass, const QString& yClass)
{
    m_axes = {xClass, yClass};
    recomputePositions();
}

void PlotSpectrogram::setDomainClasses(const QStringList& classes)
{
    m_domainClasses = classes;
    recomputePositions();
}

// Finds which dimension of the data serves as x and which as y. Both setters call it and it waits
// until the classes and the x axis are known, so they may come in either order. With classes A, B,
// C and axes c and a, x becomes 2 and y becomes 0. An axis whose class is not found keeps its
// former position.
void PlotSpectrogram::recomputePositions()
{
    if (m_domainClasses.isEmpty() || m_axes.first.isEmpty())
        return;
    for (int i = 0; i < m_domainClasses.size(); ++i) {
        if (m_domainClasses[i].compare(m_axes.first, Qt::CaseInsensitive) == 0)
            m_xPosition = i;
        else if (m_domainClasses[i].compare(m_axes.second, Qt::CaseInsensitive) == 0)
            m_yPosition = i;
    }
}

void PlotSpectrogram::setAxisData(const EDIData& data, bool isX)
{
    SpectrogramAxis a = isX ? m_raster.x : m_raster.y;
    if ((data.elementType == edifile::kDouble || data.elementType == edifile::kFloat ||
         data.elementType == edifile::kInt) &&
        !data.reals.empty()) {
        // Only the two ends are looked at, so the values are expected in order. A descending axis
        // is swapped: 5, 3, 1 gives the range 1 to 5 with three values.
        double min = data.reals.front(), max = data.reals.back();
        if (max < min)
            std::swap(min, max);
        a.set(min, max, static_cast<int>(data.reals.size()));
    }
    (isX ? m_raster.x : m_raster.y) = a;
}

void PlotSpectrogram::setXData(const EDIData& data) { setAxisData(data, true); }
void PlotSpectrogram::setYData(const EDIData& data) { setAxisData(data, false); }

// Cuts an x-y plane out of the flat value array, whose first dimension varies fastest. Dimensions
// that are neither x nor y stay at their last index. For counts 3, 4, 2 the strides are 1, 3, 12;
// with x and y on the first two, the cell x = 2, y = 1 reads element 2 + 3 + 12 = 17.
void PlotSpectrogram::setZData(const EDIData& z, const QVector<int>& counts)
{
    const int nx = m_raster.x.lastIndex, ny = m_raster.y.lastIndex;
    double low = 1e300, high = -1e300;
    QVector<QVector<double>> rows;
    QVector<int> index(counts.size());
    QVector<std::size_t> stride(counts.size(), 1);
    for (int d = 0; d < counts.size(); ++d) {
        // The lower bounds here and in the stride keep a dimension of length zero from giving a
        // negative index or a zero stride.
        index[d] = std::max(counts[d] - 1, 0);
        if (d > 0)
            stride[d] = stride[d - 1] * std::size_t(std::max(counts[d - 1], 1));
    }
    const bool complexValues = z.elementType == edifile::kComplex || z.elementType == edifile::kDcomplex;
    // The positions come from the class list and the counts from the caller, so they are checked
    // against each other before they index anything.
    const bool positionsValid = m_xPosition < counts.size() && m_yPosition < counts.size();
    for (int i = 0; i <= nx; ++i) {
        QVector<double> row;
        for (int j = 0; j <= ny; ++j) {
            double v = 0;
            if (positionsValid && i < counts[m_xPosition] && j < counts[m_yPosition]) {
                index[m_xPosition] = i;
                index[m_yPosition] = j;
                std::size_t at = 0;
                for (int d = 0; d < counts.size(); ++d)
                    at += std::size_t(index[d]) * stride[d];
                // Formats 0 to 3 convert the complex number to a real one; any other format gives
                // 0.
                if (complexValues && at < z.complexes.size())
                    v = m_format >= 0 && m_format <= 3 ? PlotCurveParametric::convert(z.complexes[at], m_format, 0)
                                                       : 0.0;
                else if (!complexValues && (z.elementType == edifile::kDouble || z.elementType == edifile::kFloat) &&
                         at < z.reals.size())
                    v = z.reals[at];
            }
            // Cells without a value count as 0 and take part in the range.
            low = std::min(low, v);
            high = std::max(high, v);
            row.append(v);
        }
        rows.append(row);
    }
    m_raster.valueRange = QwtInterval(low, high);
    m_raster.setValues(rows);
    handOver();
}

void PlotSpectrogram::setValueRange(const QwtInterval& range)
{
    m_raster.valueRange = range;
    handOver();
}

// Qwt takes ownership of the data object and deletes the one before it, so each call builds a new
// copy and m_raster stays the original. setXData and setYData do not call this: a new axis reaches
// Qwt with the next setZData or setValueRange.
void PlotSpectrogram::handOver()
{
    auto* copy = new SpectrogramData;
    copy->x = m_raster.x;
    copy->y = m_raster.y;
    copy->valueRange = m_raster.valueRange;
    copy->setValues(m_raster.values());
    copy->setInterval(Qt::XAxis, extent(m_raster.x));
    copy->setInterval(Qt::YAxis, extent(m_raster.y));
    copy->setInterval(Qt::ZAxis, m_raster.range().normalized());
    setData(copy);
}

// Adds the parts from last to first: base "T" with parts "a", "b" gives "T b @ a", and an empty
// base gives "b @ a" without a leading blank.
QString PlotSpectrogram::composeTitle(const QStringList& parts) const
{
    QString t = m_titleBase;
    bool first = true;
    for (int i = parts.size() - 1; i >= 0; --i) {
        if (!first)
            t += " @";
        if (!(first && m_titleBase.isEmpty()))
            t += " ";
        t += parts[i];
        first = false;
    }
    return t;
}

QDomElement PlotSpectrogram::toXml(bool withDetails) const
{
    QDomDocument& doc = scratch();
    QDomElement root = freshScratchRoot(doc, "SpectrogramData");
    QDomElement file = doc.createElement("EDIFile");
    file.setAttribute("name", m_fileName);
    file.setAttribute("time", m_time.toString(kTimeFormat));
    root.appendChild(file);
    appendParameterElements(doc, root, m_parameters);
    QDomElement variable = doc.createElement("Variable");
    variable.setAttribute("className", m_className);
    root.appendChild(variable);
    QDomElement axes = doc.createElement("Axes");
    axes.setAttribute("xAxis", m_axes.first);
    axes.setAttribute("yAxis", m_axes.second);
    // Without details, the units, names and title are left out and only the axis classes are
    // written.
    if (withDetails) {
        axes.setAttribute("xUnit", m_xUnit);
        axes.setAttribute("yUnit", m_yUnit);
        axes.setAttribute("zUnit", m_zUnit);
        axes.setAttribute("xName", m_xName);
        axes.setAttribute("yName", m_yName);
        axes.setAttribute("zName", m_zName);
        axes.setAttribute("title", title().text());
    }
    root.appendChild(axes);
    QDomElement format = doc.createElement("Format");
    format.setAttribute("to", QString::number(m_format));
    root.appendChild(format);
    return root;
}

// An attribute that is absent mostly leaves the present value alone. An EDIFile without a usable
// name makes the result false, but the rest is still read.
bool PlotSpectrogram::fromXml(const QDomElement& element)
{
    bool result = true;
    for (QDomElement e = element.firstChildElement("EDIFile"); !e.isNull(); e = e.nextSiblingElement("EDIFile")) {
        const QString name = e.attribute("name", m_fileName);
        // A missing time becomes the current time, not the stored one.
        const QString time = e.attribute("time", QDateTime::currentDateTime().toString(kTimeFormat));
        if (name.isEmpty()) {
            result = false;
            continue;
        }
        m_fileName = name;
        m_time = QDateTime::fromString(time, kTimeFormat);
    }
    ParameterMap parameters = m_parameters;
    // As many elements as known parameters count as a full new set, so the old ones go. Otherwise
    // the elements are read on top of the existing map.
    if (countParameterElements(element) == parameters.size())
        parameters.clear();
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == "Parameter") {
            readParameterElement(e, parameters);
        } else if (tag == "Variable") {
            m_className = e.attribute("className", m_className);
        } else if (tag == "Axes") {
            const QString xClass = e.attribute("xAxis", m_axes.first), yClass = e.attribute("yAxis", m_axes.second);
            m_xUnit = e.attribute("xUnit", m_xUnit);
            m_yUnit = e.attribute("yUnit", m_yUnit);
            m_zUnit = e.attribute("zUnit", m_zUnit);
            m_xName = e.attribute("xName", m_xName);
            m_yName = e.attribute("yName", m_yName);
            m_zName = e.attribute("zName", m_zName);
            setTitle(e.attribute("title", title().text()));
            // Called with both classes together, so the positions are worked out again from the
            // new pair.
            setAxes(xClass, yClass);
        } else if (tag == "Format") {
            m_format = intAttribute(e, "to", "4");
        }
    }
    setParameters(parameters);
    return result;
}

}  // namespace zoral::plot
