// AnalysisViewer.h — the window area of the Results tab: a plot window area that also shows horn
// drawings (one drawing, or two drawn over each other in their own colours), saves its windows as
// "AnalysisWindows" and reopens them from a project's set-up document.
#pragma once
#include "PlotViewer.h"
#include "SvgWindow.h"
#include "ViewState.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

namespace zoral::plot {
class PlotHandler;
}  // namespace zoral::plot

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisManager;
class CurrentPlotDialog;

class AnalysisViewer : public plot::PlotViewer {
    Q_OBJECT
public:
    explicit AnalysisViewer(QWidget* parent = nullptr) : plot::PlotViewer(parent) {}
    ~AnalysisViewer() override = default;

    // One window per (file, name): the title, " - " and the name behind the window's number.
    void showSvgFiles(const QList<QPair<QString, QString>>& files, const QString& title);
    // The first drawing red, the second black over it; nothing unless both are given.
    void compareSvgFiles(const QString& first, const QString& second);

    // A new 3D result window joins the area under its own title, which is also its Window-menu
    // entry. One whose plot could not be made is not kept (the user has been told why): it is
    // deleted, so that no empty window is shown or saved with the project, and false is answered.
    bool add3DWindow(CurrentPlotDialog* dialog, const QString& title);
    // The 3D result windows of the runs: they ask the analysis program for their run's stored
    // results, so they cannot outlive the run.
    QList<QMdiSubWindow*> resultWindowsOfRuns(const QStringList& runs) const;

    // Reopens the saved windows (the children of the project's "AnalysisWindows" list, see
    // savedWindows) in their order: each "PlotWidget" through the plot handler, each "Plot3d"
    // that names its run as a 3D result window asking the analysis program again (one whose plot
    // cannot be made now stays, empty, and keeps its saved state); other children are passed over. progress(done,
    // total) is told before the first child (done 0) and after each one. Windows opened here are not announced as a
    // change of the project.
    void reopenWindows(const QList<ViewState>& windows, plot::PlotHandler& handler, AnalysisManager* tree,
                       std::shared_ptr<zoral::link::ZoralProxy> proxy, const std::function<void(int, int)>& progress);
    // The name of the project's list of these windows.
    static QString listName() { return "AnalysisWindows"; }

protected:
    QString windowListName() const override { return listName(); }

private:
    void place3DWindow(CurrentPlotDialog* dialog, const QString& title);
};

}  // namespace zoral::analysis
