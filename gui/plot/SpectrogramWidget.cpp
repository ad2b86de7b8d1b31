// SpectrogramWidget.cpp — set-up, colour range and XML of the spectrogram window.
#include "SpectrogramWidget.h"

#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>

#include "FixedScaleEngine.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "PlotXml.h"
#include "UnitPlotPicker.h"
#include "UnitScaleDraw.h"

namespace zoral::plot {

using namespace plotxml;

namespace {
const QMap<double, QColor>& defaultStops()
{
    static const QMap<double, QColor> stops = {{0.0, QColor(Qt::darkCyan)},
                                               {0.25, QColor(Qt::cyan)},
                                               {0.5, QColor(Qt::green)},
                                               {0.75, QColor(Qt::yellow)},
                                               {1.0, QColor(Qt::red)}};
    return stops;
}

void setAxisText(QwtPlot& plot, int axis, const QString& name)
{
    auto* draw = dynamic_cast<UnitScaleDraw*>(plot.axisWidget(axis)->scaleDraw());
    QwtText t = plot.axisTitle(axis);
    t.setText(draw ? draw->titleWithUnit(name) : name);
    plot.setAxisTitle(axis, t);
}
}  // namespace

SpectrogramWidget::SpectrogramWidget(PlotHandler* handler) : PlotWidget(handler) { setUp(); }

SpectrogramWidget::SpectrogramWidget(PlotHandler* handler, const QDomElement& element) : PlotWidget(handler)
{
    setUp();
    fromXml(element);
}

SpectrogramWidget::~SpectrogramWidget() = default;

void SpectrogramWidget::setUp()
{
    setPlotType("Spectrogram");
    setAutoReplot(false);
    setTitleText(tr("Spectrogram"), false);
    setWindowTitle(title().text());
    setCanvasBackground(QBrush(Qt::white));
    auto* grid = new QwtPlotGrid;
    grid->enableXMin(true);
    grid->enableYMin(true);
    grid->setMajorPen(QPen(QColor(Qt::lightGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    grid->setMinorPen(QPen(QColor(Qt::gray), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    grid->attach(this);
    const QPair<int, const char*> units[] = {{QwtPlot::yLeft, "°"}, {QwtPlot::xBottom, "°"}, {QwtPlot::yRight, "dB"}};
    for (const auto& u : units) {
        setAxisScaleDraw(u.first, new UnitScaleDraw(QString::fromUtf8(u.second)));
        setAxisText(*this, u.first, tr("Undefined"));
        setAxisScaleEngine(u.first, new FixedScaleEngine);
    }
    enableAxis(QwtPlot::yRight, true);
    m_stops = defaultStops();
    setAutoReplot(false);
    if (picker())
        picker()->UpdateAxisProperties();
    disableCurveActions();
}

PlotSpectrogram* SpectrogramWidget::spectrogram() const
{
    for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotSpectrogram))
        if (auto* s = dynamic_cast<PlotSpectrogram*>(item))
            return s;
    return nullptr;
}

QwtLinearColorMap* SpectrogramWidget::colorMap() const
{
    if (m_stops.isEmpty())
        return new QwtLinearColorMap;  // the library's own default
    auto* map = new QwtLinearColorMap(m_stops.first(), m_stops.last(), QwtColorMap::RGB);
    const double low = m_stops.firstKey(), high = m_stops.lastKey();
    for (auto it = m_stops.cbegin(); it != m_stops.cend(); ++it)
        if (it.key() != low && it.key() != high)
            map->addColorStop(it.key(), it.value());
    return map;
}

void SpectrogramWidget::setColorMap(const QMap<double, QColor>& stops)
{
    m_stops = stops;
    if (!spectrogram())
        return;
    replot();
    const QwtScaleDiv& div = axisScaleDiv(QwtPlot::yRight);
    setColorRange(QwtInterval(div.lowerBound(), div.upperBound()));
}

void SpectrogramWidget::setColorRange(const QwtInterval& range)
{
    PlotSpectrogram* item = spectrogram();
    if (!item)
        return;
    // Qwt 6 draws the colour bar through the axis' own scale map, so an inverted right axis turns
    // the bar by itself; the item and the bar keep the plain map over the ordered interval (a
    // reversed interval would colour nothing), and a value keeps its colour either way.
    replot();
    const QwtInterval ordered = range.normalized();
    QwtScaleWidget* bar = axisWidget(QwtPlot::yRight);
    bar->setColorBarEnabled(true);
    bar->setColorMap(ordered, colorMap());
    setAxisScale(QwtPlot::yRight, range.minValue(), range.maxValue());
    if (!axisEnabled(QwtPlot::yRight))
        enableAxis(QwtPlot::yRight, true);
    item->setColorMap(colorMap());
    item->setValueRange(ordered);
    replot();
}

void SpectrogramWidget::setAxesFromItem(const PlotSpectrogram& item)
{
    const QPair<int, QString> units[] = {
        {QwtPlot::yLeft, item.yUnit()}, {QwtPlot::xBottom, item.xUnit()}, {QwtPlot::yRight, item.zUnit()}};
    for (const auto& u : units)
        if (auto* draw = dynamic_cast<UnitScaleDraw*>(axisWidget(u.first)->scaleDraw()))
            draw->setUnit(u.second);
    setAxisText(*this, QwtPlot::xBottom, item.xName());
    setAxisText(*this, QwtPlot::yLeft, item.yName());
    setAxisText(*this, QwtPlot::yRight, item.zName());
    const QString degree = QString::fromUtf8("°");
    if (auto* e = dynamic_cast<FixedScaleEngine*>(axisScaleEngine(QwtPlot::xBottom)))
        e->setUseFixedStep(item.xUnit() == degree);
    if (auto* e = dynamic_cast<FixedScaleEngine*>(axisScaleEngine(QwtPlot::yLeft)))
        e->setUseFixedStep(item.yUnit() == degree);
    setTitleText(item.title().text(), false);
    showTitleInWindow();
}

QDomElement SpectrogramWidget::toXml()
{
    QDomElement root = PlotWidget::toXml();
    QDomDocument doc = root.ownerDocument();
    if (PlotSpectrogram* item = spectrogram())
        root.appendChild(doc.importNode(item->toXml(false), true));
    else
        for (const QDomElement& kept : unreadElements("SpectrogramData"))
            root.appendChild(doc.importNode(kept, true));
    QDomElement map = doc.createElement("ColorMap");
    for (auto it = m_stops.cbegin(); it != m_stops.cend(); ++it) {
        QDomElement stop = doc.createElement("ColorStop");
        stop.setAttribute("value", realText(it.key()));
        writeColorAttributes(stop, it.value());
        map.appendChild(stop);
    }
    root.appendChild(map);
    return root;
}

bool SpectrogramWidget::fromXml(const QDomElement& element)
{
    const bool result = PlotWidget::fromXml(element);
    QList<QDomElement> items;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == "SpectrogramData")
            items.append(e);
        else if (e.tagName() == "ColorMap")
            readColorMap(e);
    }
    if (!items.isEmpty() && handler() && !handler()->restoreSpectrograms(items, this)) {
        QList<int> all;
        for (int i = 0; i < items.size(); ++i)
            all.append(i);
        keepUnread(items, all);
    }
    return result;
}

void SpectrogramWidget::readColorMap(const QDomElement& element)
{
    QMap<double, QColor> stops;
    for (QDomElement e = element.firstChildElement("ColorStop"); !e.isNull(); e = e.nextSiblingElement("ColorStop"))
        stops[realAttribute(e, "value", "0")] = readColorAttributes(e);
    setColorMap(stops);
}

}  // namespace zoral::plot
