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

using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// Qt's default number form (6 significant digits), one blank between values.
QString valuesText(const std::vector<double>& values)
{
    // The blank after the last value is trimmed off: {1, 0.25} gives "1 0.25", and an empty list
    // gives an empty text.
    QString text;
    for (double v : values)
        text += QString::number(v) + " ";
    return text.trimmed();
}

// A value that does not convert, an empty part among them, reads as 0.
std::vector<double> valuesFrom(const ViewState& list)
{
    std::vector<double> values;
    const ViewState* numbers = list.child("Double");
    // A list without a Double child is read as the text "0" and yields one value 0 rather than
    // none; the split below returns at least one part for any text.
    const QString text = numbers ? numbers->value("values", "0") : QString("0");
    for (const QString& part : text.split(QRegularExpression("\\s+"), Qt::KeepEmptyParts))
        values.push_back(part.toDouble());
    return values;
}

}  // namespace

SummaryPlot::SummaryPlot(QWidget* parent) : QwtPlot(parent)
{
    // Held off while the plot is put together and switched on again at the end, so that the
    // half-built plot is not redrawn on the way.
    setAutoReplot(false);
    setCanvasBackground(QColor(250, 250, 250, 255));
    m_legend = new QwtLegend;
    m_legend->setFrameStyle(QFrame::StyledPanel);
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(m_legend, QwtPlot::RightLegend);
    // The click is only passed on as a signal; the curve's visibility changes when showCurve is
    // called.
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
    // The plot takes over the engine; m_scale stays a plain pointer to it for fromState and
    // iterationScale.
    setAxisScaleEngine(QwtPlot::xBottom, m_scale);
    setAxisTitle(QwtPlot::xBottom, tr("Iteration"));
    setAutoReplot(true);
}

SummaryPlot::~SummaryPlot()
{
    // Done while the base class still exists: QwtPlot by default deletes the items still attached
    // to it, and these curves belong to their records.
    m_records.clear();  // each record deletes its curve, which leaves the plot
}

CompositeCurve* SummaryPlot::addCurve(const QString& name)
{
    auto record = std::make_unique<CompositeCurve>();
    record->curve = new QwtPlotCurve(name);
    record->curve->setPen(PlotHandler::nextCurveColor(), 2);
    record->curve->attach(this);
    // The legend entry exists only once the curve is attached; it starts checked because the curve
    // starts visible.
    if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(record->curve))))
        label->setChecked(true);
    // The record lives on the heap, so the pointer handed out survives growth of the list, until
    // setCurves clears it.
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

QList<CompositeCurve*> SummaryPlot::setCurves(const QStringList& names)
{
    // Record pointers handed out earlier are invalid from here on.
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
    // setChecked sends no checked signal, so calling this from a legendChecked handler does not
    // start a loop.
    if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(item))))
        label->setChecked(on);
    replot();
}

void SummaryPlot::closeEvent(QCloseEvent* event)
{
    emit removeFromWindowList(this);
    QwtPlot::closeEvent(event);
}

ViewState SummaryPlot::toState(const QString& defaultType, const QString& title) const
{
    ViewState e{"SummaryPlot", {}, {}};
    e.set("type", m_type.isEmpty() ? defaultType : m_type);
    e.add("Title").set("text", title);
    ViewState& curves = e.add("Curves");
    auto valueList = [](ViewState& c, const char* tag, const std::vector<double>& values) {
        c.add(tag).add("Double").set("values", valuesText(values));
    };
    for (const auto& r : m_records) {
        // The nesting must match what fromState and valuesFrom look for: Legend, XValues and
        // YValues under the curve, the numbers in a Double child of each list.
        ViewState& c = curves.add("CompositeCurve");
        c.add("Legend").set("text", r->curve ? r->curve->title().text() : QString());
        valueList(c, "XValues", r->x);
        valueList(c, "YValues", r->y);
    }
    return e;
}

bool SummaryPlot::fromState(const ViewState& state)
{
    m_type = state.value("type", m_type);
    // A stored run is looked at, not steered: its legend only names the curves.
    m_legend->setDefaultItemMode(QwtLegendData::ReadOnly);
    for (const ViewState& child : state.children) {
        if (child.kind == "Title") {
            setTitle(child.value("text", title().text()));
            setWindowTitle(title().text());
        } else if (child.kind == "Curves") {
            // Curves already in the plot stay; those read are added after them, with the colours
            // starting over.
            PlotHandler::restartCurveColors();
            for (const ViewState& c : child.children) {
                if (c.kind.compare("CompositeCurve", Qt::CaseInsensitive) != 0)
                    continue;
                // Made before its parts are read, so a curve lacking either list still stands in
                // the legend, only without points from the state.
                CompositeCurve* record = addCurve("Undefined");
                std::vector<double> xs, ys;
                bool haveX = false, haveY = false;
                for (const ViewState& part : c.children) {
                    if (part.kind == "Legend") {
                        record->curve->setTitle(part.value("text", record->curve->title().text()));
                    } else if (part.kind == "XValues") {
                        xs = valuesFrom(part);
                        haveX = true;
                    } else if (part.kind == "YValues") {
                        ys = valuesFrom(part);
                        haveY = true;
                    }
                }
                if (!haveX || !haveY)
                    continue;
                // A long run: the iteration axis chooses its own steps.
                if (xs.size() > 16)
                    m_scale->setUseFixedStep(false);
                // The lists are moved away here, so the length test has to come first. 17 points
                // free the axis, 16 do not, and one long curve frees it for the whole plot.
                record->setValues(std::move(xs), std::move(ys));
            }
        }
    }
    replot();
    return true;
}

}  // namespace zoral::analysis
