// PlotCommands.h — copying, cutting, deleting and pasting curves of a plot window as undo commands
// on the project's undo stack. A command keeps its window by a guarded pointer and does nothing
// once the window is closed; curves it holds detached are released with it.
#pragma once
#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QUndoCommand>

namespace zoral::plot {

class PlotCurve;
class PlotWidget;

// Pushes a plot command on the window's project undo stack (the push applies it); a window
// without a project applies it at once.
void pushPlotCommand(PlotWidget* window, QUndoCommand* command);

// Shared by the four commands: the window, and whether it is still shown in the viewer.
class PlotCommand : public QUndoCommand {
public:
    PlotCommand(PlotWidget* window, const QString& text);

protected:
    bool windowOpen() const;
    void refresh();  // axes re-derived from the curves, then a replot
    QPointer<PlotWidget> m_window;
};

class CommandCurveCopy : public PlotCommand {
public:
    CommandCurveCopy(PlotWidget* window, const QList<PlotCurve*>& curves);
    void redo() override;
    void undo() override {}  // the clipboard is not restored

private:
    QList<PlotCurve*> m_curves;
};

// Cut (with clipboard) and delete: the curves are detached, kept, and attached again on undo
// with the checked states their legend entries had.
class CommandCurveRemove : public PlotCommand {
public:
    CommandCurveRemove(PlotWidget* window, const QList<PlotCurve*>& curves, bool toClipboard);
    ~CommandCurveRemove() override;
    void redo() override;
    void undo() override;

private:
    QList<PlotCurve*> m_curves;
    QList<bool> m_legendStates;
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
    const QList<PlotCurve*>& addedCurves() const { return m_added; }

private:
    QList<QDomElement> m_elements;
    QList<PlotCurve*> m_added;
    bool m_holding = false;
};

}  // namespace zoral::plot
