// SummaryPlot.cpp — the optimisation summary plot and its XML.
#include "SummaryPlot.h"

#include "FixedScaleEngine.h"
#include "PlotHandler.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_engine.h>
#include <QCloseEvent>
#include <QRegularExpression>

namespace zoral::analysis {

namespace {

// Qt's default number form (6 significant digits), one blank between values.
QString valuesText(const std::vector<double>& values)
{
    QString text;
    for (double v : values)
        text += QString::number(v) + " ";
    return text.trimmed();
}

// A value that does not convert, an empty part among them, reads as 0.
std::vector<double> valuesFrom(const QDomElement& list)
{
    std::vector<double> values;
    const QString text = list.firstChildElement("Double").attribute("values", "0");
    for (const QString& part : text.split(QRegularExpression("\\s+"), Qt::KeepEmptyParts))
        values.push_back(part.toDouble());
    return values;
}

}  // namespace

SummaryPlot::SummaryPlot(QWidget* parent) : QwtPlot(parent)
{
    setAutoReplot(false);
    setCanvasBackground(QColor(250, 250, 250, 255));
    m_legend = new QwtLegend;
    m_legend->setFrameStyle(QFrame::StyledPanel);
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(m_legend, QwtPlot::RightLegend);
    connect(m_legend, &QwtLegend::checked, this, [this](const QVariant& info, bool on, int) {
        if (QwtPlotItem* item = infoToItem(info))
            emit legendChecked(item, on);
    });
    auto* grid = new QwtPlotGrid;
    grid->enableXMin(true);
    grid->enableYMin(true);
    grid->setMajorPen(QPen(Qt::gray, 0, Qt::DashLine));
    grid->setMinorPen(QPen(Qt::lightGray, 0, Qt::DotLine));
    grid->attach(this);
    setAxisScaleEngine(QwtPlot::yLeft, new QwtLinearScaleEngine);
    m_scale = new FixedScaleEngine(1, 1, 0);  // whole iterations until the run grows long
    setAxisScaleEngine(QwtPlot::xBottom, m_scale);
    setAxisTitle(QwtPlot::xBottom, tr("Iteration"));
    setAutoReplot(true);
}

SummaryPlot::~SummaryPlot()
{
    m_records.clear();  // each record deletes its curve, which leaves the plot
}

CompositeCurve* SummaryPlot::addCurve(const QString& name)
{
    auto record = std::make_unique<CompositeCurve>();
    record->curve = new QwtPlotCurve(name);
    record->curve->setPen(PlotHandler::nextCurveColor(), 2);
    record->curve->attach(this);
    if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(record->curve))))
        label->setChecked(true);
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
    if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(item))))
        label->setChecked(on);
    replot();
}

void SummaryPlot::closeEvent(QCloseEvent* event)
{
    emit removeFromWindowList(this);
    QwtPlot::closeEvent(event);
}

QDomElement SummaryPlot::toXml(QDomDocument* document, const QString& defaultType, const QString& title) const
{
    if (!document)
        return {};
    QDomElement e = document->createElement("SummaryPlot");
    e.setAttribute("type", m_type.isEmpty() ? defaultType : m_type);
    QDomElement t = document->createElement("Title");
    t.setAttribute("text", title);
    e.appendChild(t);
    QDomElement curves = document->createElement("Curves");
    auto valueList = [document](const char* tag, const std::vector<double>& values) {
        QDomElement list = document->createElement(tag);
        QDomElement d = document->createElement("Double");
        d.setAttribute("values", valuesText(values));
        list.appendChild(d);
        return list;
    };
    for (const auto& r : m_records) {
        QDomElement c = document->createElement("CompositeCurve");
        QDomElement legend = document->createElement("Legend");
        legend.setAttribute("text", r->curve ? r->curve->title().text() : QString());
        c.appendChild(legend);
        c.appendChild(valueList("XValues", r->x));
        c.appendChild(valueList("YValues", r->y));
        curves.appendChild(c);
    }
    e.appendChild(curves);
    return e;
}

bool SummaryPlot::fromXml(const QDomElement& element)
{
    m_type = element.attribute("type", m_type);
    // A stored run is looked at, not steered: its legend only names the curves.
    m_legend->setDefaultItemMode(QwtLegendData::ReadOnly);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == "Title") {
            setTitle(child.attribute("text", title().text()));
            setWindowTitle(title().text());
        } else if (child.tagName() == "Curves") {
            PlotHandler::restartCurveColors();
            for (QDomElement c = child.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (c.tagName().compare("CompositeCurve", Qt::CaseInsensitive) != 0)
                    continue;
                CompositeCurve* record = addCurve("Undefined");
                std::vector<double> xs, ys;
                bool haveX = false, haveY = false;
                for (QDomElement part = c.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
                    if (part.tagName() == "Legend") {
                        record->curve->setTitle(part.attribute("text", record->curve->title().text()));
                    } else if (part.tagName() == "XValues") {
                        xs = valuesFrom(part);
                        haveX = true;
                    } else if (part.tagName() == "YValues") {
                        ys = valuesFrom(part);
                        haveY = true;
                    }
                }
                if (!haveX || !haveY)
                    continue;
                // A long run: the iteration axis chooses its own steps.
                if (xs.size() > 16)
                    m_scale->setUseFixedStep(false);
                record->setValues(std::move(xs), std::move(ys));
            }
        }
    }
    replot();
    return true;
}

}  // namespace zoral::analysis
