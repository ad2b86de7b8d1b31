// SummaryPlot.cpp — the optimisation summary plot.
#include "SummaryPlot.h"

#include "FixedScaleEngine.h"
#include "PlotHandler.h"

#include <qwt_legend.h>
#include <qwt_plot_curve.h>

namespace zoral::analysis {

namespace {

QString valuesText(const std::vector<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'g', 17);
    return parts.join(' ');
}

std::vector<double> valuesFrom(const QString& text)
{
    std::vector<double> values;
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts))
        values.push_back(part.toDouble());
    return values;
}

}  // namespace

SummaryPlot::SummaryPlot(QWidget* parent) : QwtPlot(parent)
{
    setCanvasBackground(Qt::white);
    m_scale = new FixedScaleEngine(1, 1, 0);  // whole iterations until the run grows long
    setAxisScaleEngine(QwtPlot::xBottom, m_scale);
    setAxisTitle(QwtPlot::xBottom, tr("Iteration"));
    m_legend = new QwtLegend;
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(m_legend, QwtPlot::RightLegend);
    connect(m_legend, &QwtLegend::checked, this, [this](const QVariant& info, bool on, int) {
        if (QwtPlotItem* item = infoToItem(info))
            emit legendChecked(item, on);
    });
    setAutoReplot(false);
}

SummaryPlot::~SummaryPlot()
{
    m_records.clear();  // each record deletes its curve, which leaves the plot
}

CompositeCurve* SummaryPlot::addCurve(const QString& title)
{
    auto record = std::make_unique<CompositeCurve>();
    record->curve = new QwtPlotCurve(title);
    record->curve->setPen(PlotHandler::nextCurveColor(), 2);
    record->curve->attach(this);
    if (auto* label = m_legend->legendWidget(itemToInfo(record->curve)))
        label->setProperty("checked", true);
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

QList<CompositeCurve*> SummaryPlot::setCurves(const QStringList& names)
{
    m_records.clear();
    PlotHandler::restartCurveColors();
    QList<CompositeCurve*> list;
    for (const QString& name : names)
        list << addCurve(name);
    replot();
    return list;
}

QList<CompositeCurve*> SummaryPlot::curveRecords() const
{
    QList<CompositeCurve*> list;
    for (const auto& r : m_records)
        list << r.get();
    return list;
}

void SummaryPlot::showCurve(QwtPlotItem* item, bool on)
{
    item->setVisible(on);
    replot();
}

QDomElement SummaryPlot::toXml(QDomDocument& document, const QString& defaultType, const QString& title) const
{
    QDomElement e = document.createElement("SummaryPlot");
    e.setAttribute("type", defaultType);
    QDomElement t = document.createElement("Title");
    t.setAttribute("text", title);
    e.appendChild(t);
    QDomElement curves = document.createElement("Curves");
    for (const auto& r : m_records) {
        QDomElement c = document.createElement("CompositeCurve");
        QDomElement legend = document.createElement("Legend");
        legend.setAttribute("text", r->curve ? r->curve->title().text() : QString());
        c.appendChild(legend);
        QDomElement xs = document.createElement("XValues");
        xs.appendChild(document.createTextNode(valuesText(r->x)));
        QDomElement ys = document.createElement("YValues");
        ys.appendChild(document.createTextNode(valuesText(r->y)));
        c.appendChild(xs);
        c.appendChild(ys);
        curves.appendChild(c);
    }
    e.appendChild(curves);
    return e;
}

void SummaryPlot::readXml(const QDomElement& element)
{
    setTitle(element.firstChildElement("Title").attribute("text"));
    setWindowTitle(title().text());
    m_records.clear();
    PlotHandler::restartCurveColors();
    const QDomElement curves = element.firstChildElement("Curves");
    for (QDomElement c = curves.firstChildElement("CompositeCurve"); !c.isNull();
         c = c.nextSiblingElement("CompositeCurve")) {
        CompositeCurve* record = addCurve(c.firstChildElement("Legend").attribute("text"));
        record->setValues(valuesFrom(c.firstChildElement("XValues").text()),
                          valuesFrom(c.firstChildElement("YValues").text()));
    }
    // A stored run may be long: its iteration axis chooses its own steps.
    if (!m_records.empty() && m_records.front()->x.size() > 16)
        m_scale->setUseFixedStep(false);
    replot();
}

}  // namespace zoral::analysis
