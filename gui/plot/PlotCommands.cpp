// PlotCommands.cpp — the curve clipboard commands.
#include "PlotCommands.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_grid.h>
#include <QUndoStack>

#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "UndoSteps.h"

namespace zoral::plot {

namespace {
QwtLegendLabel* legendLabel(PlotWidget& window, PlotCurve* curve)
{
    return qobject_cast<QwtLegendLabel*>(window.legendWidget()->legendWidget(window.itemToInfo(curve)));
}

QList<CurveRef> refsOf(const QList<PlotCurve*>& curves)
{
    QList<CurveRef> refs;
    for (PlotCurve* c : curves)
        refs.append(CurveRef(c));
    return refs;
}

// The curves of a step that are its own while they are out of their window: those still there
// and attached to no plot (a window's curves are the window's).
QList<PlotCurve*> detached(const QList<PlotCurve*>& curves)
{
    QList<PlotCurve*> out;
    for (PlotCurve* c : curves)
        if (!c->plot())
            out.append(c);
    return out;
}
}  // namespace

AxesState axesOf(const PlotWidget& window)
{
    AxesState state;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        state.enabled[axis] = window.axisEnabled(axis);
        state.divisions[axis] = window.axisScaleDiv(axis);
    }
    if (const QwtPlotGrid* grid = window.grid()) {
        state.gridX = grid->xAxis();
        state.gridY = grid->yAxis();
    }
    state.valid = true;
    return state;
}

void pushPlotCommand(PlotWidget* window, QUndoCommand* command)
{
    PlotHandler* handler = window ? window->handler() : nullptr;
    if (handler && handler->undoStack()) {
        handler->undoStack()->push(command);
        return;
    }
    command->redo();
    delete command;
}

PlotCommand::PlotCommand(PlotWidget* window, const QString& text) : m_window(window) { setText(text); }

bool PlotCommand::windowOpen() const
{
    return m_window && m_window->handler() && m_window->handler()->isPlotWindowOpen(m_window);
}

void PlotCommand::refresh(const AxesState* restore)
{
    m_window->updateAxes();
    if (restore && restore->valid) {
        // The axes the step turned on again show what they showed before it, as the user left
        // them (an inverted axis, a fixed range), not a fit of their own.
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
            if (restore->enabled[axis] && m_window->axisEnabled(axis))
                m_window->setAxisScaleDiv(axis, restore->divisions[axis]);
        if (QwtPlotGrid* grid = m_window->grid()) {
            if (m_window->axisEnabled(restore->gridX))
                grid->setXAxis(restore->gridX);
            if (m_window->axisEnabled(restore->gridY))
                grid->setYAxis(restore->gridY);
        }
    }
    m_window->replot();
}

QList<PlotCurve*> PlotCommand::living(const QList<CurveRef>& refs)
{
    QList<PlotCurve*> curves;
    for (const CurveRef& r : refs)
        if (PlotCurve* c = r.get())
            curves.append(c);
    return curves;
}

bool PlotCommand::droppedAsGone(bool undoing)
{
    if (!curvesGone())
        return false;
    // The stack deletes an obsolete step as it returns from it, without telling the Edit menu and
    // forgetting its saved state where the step lay below it.
    setObsolete(true);
    if (m_window && m_window->handler())
        widgets::stepLeavesAsItRuns(m_window->handler()->undoStack(), undoing);
    return true;
}

CommandCurveCopy::CommandCurveCopy(PlotWidget* window, const QList<PlotCurve*>& curves)
    : PlotCommand(window, "copy curve(s)"), m_curves(refsOf(curves))
{
}

void CommandCurveCopy::redo()
{
    if (windowOpen())
        m_window->handler()->copyCurves(living(m_curves));
}

CommandCurveRemove::CommandCurveRemove(PlotWidget* window, const QList<PlotCurve*>& curves, bool toClipboard)
    : PlotCommand(window, toClipboard ? "cut curve(s)" : "delete curve(s)"),
      m_curves(refsOf(curves)),
      m_toClipboard(toClipboard)
{
}

CommandCurveRemove::~CommandCurveRemove()
{
    if (m_holding)
        qDeleteAll(detached(living(m_curves)));
}

QList<PlotCurve*> CommandCurveRemove::keptCurves() const
{
    return m_holding ? detached(living(m_curves)) : QList<PlotCurve*>();
}

void CommandCurveRemove::redo()
{
    if (!windowOpen())
        return;
    if (droppedAsGone(false))
        return;
    m_axesBefore = axesOf(*m_window);
    // The selection holds only curves the window shows.
    m_window->clearSelection();
    m_legendStates.clear();
    for (const CurveRef& r : qAsConst(m_curves)) {
        PlotCurve* c = r.get();
        const QwtLegendLabel* label = c ? legendLabel(*m_window, c) : nullptr;
        m_legendStates.append(label && label->isChecked());
        if (c)
            c->detach();
    }
    m_holding = true;
    if (m_toClipboard)
        m_window->handler()->copyCurves(living(m_curves));
    refresh();
}

void CommandCurveRemove::undo()
{
    if (!windowOpen())
        return;
    m_holding = false;
    if (droppedAsGone(true))
        return;
    for (int i = 0; i < m_curves.size(); ++i) {
        PlotCurve* c = m_curves[i].get();
        if (!c)
            continue;  // taken out since, its values gone from its file
        c->attach(m_window);
        if (QwtLegendLabel* label = legendLabel(*m_window, c))
            label->setChecked(m_legendStates.value(i));
    }
    refresh(&m_axesBefore);
}

CommandCurvePaste::CommandCurvePaste(PlotWidget* window, const QList<QDomElement>& elements)
    : PlotCommand(window, "paste curve(s)"), m_elements(elements)
{
}

CommandCurvePaste::~CommandCurvePaste()
{
    if (m_holding)
        qDeleteAll(detached(living(m_added)));
}

QList<PlotCurve*> CommandCurvePaste::keptCurves() const
{
    return m_holding ? detached(living(m_added)) : QList<PlotCurve*>();
}

void CommandCurvePaste::redo()
{
    if (!windowOpen())
        return;
    m_holding = false;
    if (droppedAsGone(false))
        return;
    m_axesBefore = axesOf(*m_window);
    if (!m_read) {  // the elements are read once: a later redo attaches what they gave
        m_read = true;
        QDomDocument doc("CurveList");
        QDomElement root = doc.createElement("CurveList");
        doc.appendChild(root);
        for (const QDomElement& e : m_elements)
            root.appendChild(doc.importNode(e, true));
        const QList<PlotCurve*> before = m_window->curves();
        // Pasted curves that cannot be read are told, not kept: the paste adds only what it shows.
        m_window->readCurves(root, false);
        for (PlotCurve* c : m_window->curves())
            if (!before.contains(c))
                m_added.append(CurveRef(c));
        refresh();
    } else {
        for (PlotCurve* c : living(m_added))
            c->attach(m_window);
        refresh(&m_axesAfter);
    }
    m_axesAfter = axesOf(*m_window);
}

void CommandCurvePaste::undo()
{
    if (!windowOpen())
        return;
    if (droppedAsGone(true))
        return;
    m_window->clearSelection();
    for (PlotCurve* c : living(m_added))
        c->detach();
    m_holding = true;
    refresh(&m_axesBefore);
}

}  // namespace zoral::plot
