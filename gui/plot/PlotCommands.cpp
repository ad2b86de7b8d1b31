// PlotCommands.cpp — the curve clipboard commands.
#include "PlotCommands.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <QUndoStack>

#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"

namespace zoral::plot {

namespace {
QwtLegendLabel* legendLabel(PlotWidget& window, PlotCurve* curve)
{
    return qobject_cast<QwtLegendLabel*>(window.legendWidget()->legendWidget(window.itemToInfo(curve)));
}
}  // namespace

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

void PlotCommand::refresh()
{
    m_window->updateAxes();
    m_window->replot();
}

CommandCurveCopy::CommandCurveCopy(PlotWidget* window, const QList<PlotCurve*>& curves)
    : PlotCommand(window, "copy curve(s)"), m_curves(curves)
{
}

void CommandCurveCopy::redo()
{
    if (windowOpen())
        m_window->handler()->copyCurves(m_curves);
}

CommandCurveRemove::CommandCurveRemove(PlotWidget* window, const QList<PlotCurve*>& curves, bool toClipboard)
    : PlotCommand(window, toClipboard ? "cut curve(s)" : "delete curve(s)"),
      m_curves(curves),
      m_toClipboard(toClipboard)
{
}

CommandCurveRemove::~CommandCurveRemove()
{
    if (m_holding)
        qDeleteAll(m_curves);
}

void CommandCurveRemove::redo()
{
    if (!windowOpen())
        return;
    m_legendStates.clear();
    for (PlotCurve* c : m_curves) {
        const QwtLegendLabel* label = legendLabel(*m_window, c);
        m_legendStates.append(label && label->isChecked());
        c->detach();
    }
    m_holding = true;
    if (m_toClipboard)
        m_window->handler()->copyCurves(m_curves);
    refresh();
}

void CommandCurveRemove::undo()
{
    if (!windowOpen())
        return;
    for (int i = 0; i < m_curves.size(); ++i) {
        m_curves[i]->attach(m_window);
        if (QwtLegendLabel* label = legendLabel(*m_window, m_curves[i]))
            label->setChecked(m_legendStates.value(i));
    }
    m_holding = false;
    refresh();
}

CommandCurvePaste::CommandCurvePaste(PlotWidget* window, const QList<QDomElement>& elements)
    : PlotCommand(window, "paste curve(s)"), m_elements(elements)
{
}

CommandCurvePaste::~CommandCurvePaste()
{
    if (m_holding)
        qDeleteAll(m_added);
}

void CommandCurvePaste::redo()
{
    if (!windowOpen())
        return;
    if (m_added.isEmpty()) {  // nothing added yet: read the elements (again)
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
                m_added.append(c);
    } else {
        for (PlotCurve* c : m_added)
            c->attach(m_window);
    }
    m_holding = false;
    refresh();
}

void CommandCurvePaste::undo()
{
    if (!windowOpen())
        return;
    for (PlotCurve* c : m_added)
        c->detach();
    m_holding = true;
    refresh();
}

}  // namespace zoral::plot
