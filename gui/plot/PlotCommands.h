// PlotCommands.h — copying, cutting, deleting and pasting curves of a plot window as undo commands
// on the project's undo stack. A command keeps its window by a guarded pointer and does nothing
// once the window is closed; it names its curves by CurveRef, so that a curve deleted since (its
// result file calculated again without its values) is passed over, and a step whose curves are all
// gone leaves the history before Undo or Redo offers it (or, reached all the same, does nothing and
// leaves then). Curves it holds detached are its own: released with it, or read again or deleted
// by a reload of their file (PlotHandler::reloadFile).
#pragma once
#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QUndoCommand>

#include <array>

#include "PlotCurve.h"

namespace zoral::plot {

class PlotWidget;

// Pushes a plot command on the window's project undo stack (the push applies it); a window
// without a project applies it at once.
void pushPlotCommand(PlotWidget* window, QUndoCommand* command);

// What the axes of a window show: whether each is on, its division (its range, ticks and
// direction: an inverted return-loss axis stays inverted) and the grid's axes. A step that takes
// a window's last curve off an axis puts these back when it is undone.
struct AxesState {
    std::array<bool, QwtPlot::axisCnt> enabled{};
    std::array<QwtScaleDiv, QwtPlot::axisCnt> divisions;
    int gridX = QwtPlot::xBottom, gridY = QwtPlot::yLeft;
    bool valid = false;
};
AxesState axesOf(const PlotWidget& window);

// Shared by the plot commands: the window, and whether it is still shown in the viewer.
class PlotCommand : public QUndoCommand {
public:
    PlotCommand(PlotWidget* window, const QString& text);

    PlotWidget* window() const { return m_window; }
    // The curves this step holds out of its window until an undo or redo puts them back (curves
    // cut or deleted, curves pasted and undone); none for most steps.
    virtual QList<PlotCurve*> keptCurves() const { return {}; }
    // True when the step named curves and none of them is left: it can do nothing any more, and is
    // taken off the history before Undo or Redo would offer it (PlotHandler).
    virtual bool curvesGone() const { return false; }

protected:
    bool windowOpen() const;
    // Axes re-derived from the curves (restore given: each axis that is on again shows what it
    // showed then), then a replot.
    void refresh(const AxesState* restore = nullptr);
    // The curves of refs that still exist, in order.
    static QList<PlotCurve*> living(const QList<CurveRef>& refs);
    static bool allGone(const QList<CurveRef>& refs) { return !refs.isEmpty() && living(refs).isEmpty(); }
    // A step reached with its curves gone does nothing and leaves the history (true then); undoing
    // tells whether the stack is undoing it or redoing it.
    bool droppedAsGone(bool undoing);
    QPointer<PlotWidget> m_window;
};

class CommandCurveCopy : public PlotCommand {
public:
    CommandCurveCopy(PlotWidget* window, const QList<PlotCurve*>& curves);
    void redo() override;
    void undo() override {}  // the clipboard is not restored

private:
    QList<CurveRef> m_curves;
};

// Cut (with clipboard) and delete: the curves are detached, kept, and attached again on undo
// with the checked states their legend entries had and the axes as they were.
class CommandCurveRemove : public PlotCommand {
public:
    CommandCurveRemove(PlotWidget* window, const QList<PlotCurve*>& curves, bool toClipboard);
    ~CommandCurveRemove() override;
    void redo() override;
    void undo() override;
    QList<PlotCurve*> keptCurves() const override;
    bool curvesGone() const override { return allGone(m_curves); }

private:
    QList<CurveRef> m_curves;
    QList<bool> m_legendStates;  // one per curve of m_curves
    AxesState m_axesBefore;
    bool m_toClipboard;
    bool m_holding = false;  // the curves are detached and owned by this command
};

class CommandCurveCut : public CommandCurveRemove {
public:
    CommandCurveCut(PlotWidget* window, const QList<PlotCurve*>& curves) : CommandCurveRemove(window, curves, true) {}
};

class CommandCurveDelete : public CommandCurveRemove {
public:
    CommandCurveDelete(PlotWidget* window, const QList<PlotCurve*>& curves) : CommandCurveRemove(window, curves, false)
    {
    }
};

class CommandCurvePaste : public PlotCommand {
public:
    CommandCurvePaste(PlotWidget* window, const QList<QDomElement>& elements);
    ~CommandCurvePaste() override;
    void redo() override;
    void undo() override;
    QList<PlotCurve*> keptCurves() const override;
    bool curvesGone() const override { return m_read && allGone(m_added); }
    // The curves the first redo added that still exist.
    QList<PlotCurve*> addedCurves() const { return living(m_added); }

private:
    QList<QDomElement> m_elements;
    QList<CurveRef> m_added;
    AxesState m_axesBefore, m_axesAfter;
    bool m_read = false;     // the elements were read (once: a later redo attaches what they gave)
    bool m_holding = false;  // the added curves are detached and owned by this command
};

}  // namespace zoral::plot
