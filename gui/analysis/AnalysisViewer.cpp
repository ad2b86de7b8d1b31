// AnalysisViewer.cpp — horn drawings in the Results tab's window area, and the project's saved
// windows opened again.
#include "AnalysisViewer.h"

#include "AnalysisManager.h"
#include "CurrentPlotDialog.h"
#include "PlotHandler.h"
#include "ViewStateXml.h"

#include <QFileInfo>
#include <QMdiSubWindow>

using namespace zoral::link;
using namespace zoral::plot;

namespace zoral::analysis {

// The files are taken one by one in list order, and one that fails does not keep the later ones
// from being shown.
void AnalysisViewer::showSvgFiles(const QList<QPair<QString, QString>>& files, const QString& title)
{
    for (const auto& [file, name] : files) {
        auto* window = new SvgWindow(this);
        // Sized before the drawing is fitted into it.
        window->resize(640, 480);
        // A drawing that cannot be shown leaves no empty window behind (the user has been told).
        if (!window->viewer->addFile(file, true, Qt::black, 1.0)) {
            delete window;
            continue;
        }
        // Title "Horn" and name "Side" give "Horn - Side".
        window->setWindowTitle(title + " - " + name);
        addPlotWindow(window, SvgViewer);
    }
}

void AnalysisViewer::compareSvgFiles(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return;
    auto* window = new SvgWindow(this);
    window->resize(640, 480);
    window->setWindowTitle("Comparison of: " + QFileInfo(first).fileName() + " (red) " + " and " +
                           QFileInfo(second).fileName() + " (black)");
    // On failure the window is deleted before addPlotWindow has heard of it, so nothing has to be
    // taken back from the window list.
    if (!window->compareFiles({{first, Qt::red, 1.0}, {second, Qt::black, 0.5}})) {
        delete window;
        return;
    }
    addPlotWindow(window, SvgViewer);
}

// The dialog is handed over: after false it has been deleted and the caller must not touch it;
// after true the sub-window holds it.
bool AnalysisViewer::add3DWindow(CurrentPlotDialog* dialog, const QString& title)
{
    if (dialog->plotRefused()) {
        delete dialog;
        return false;
    }
    place3DWindow(dialog, title);
    return true;
}

QList<QMdiSubWindow*> AnalysisViewer::resultWindowsOfRuns(const QStringList& runs) const
{
    QList<QMdiSubWindow*> windows;
    // The cast passes over plot and drawing windows. The pointers answered still belong to the
    // area, and a run matches by its exact name, case included.
    for (QMdiSubWindow* sub : subWindowList())
        if (auto* view = qobject_cast<CurrentPlotDialog*>(sub->widget()); view && runs.contains(view->run()))
            windows << sub;
    return windows;
}

void AnalysisViewer::place3DWindow(CurrentPlotDialog* dialog, const QString& title)
{
    QMdiSubWindow* sub = addSubWindow(dialog);
    sub->setWindowTitle(title);
    addWindowToList(dialog, title);
    // A widget added to a parent that is already visible stays hidden until it is shown, hence the
    // explicit call once the title and the list entry are in place.
    dialog->show();
}

void AnalysisViewer::reopenWindows(const QList<ViewState>& windows, PlotHandler& handler, AnalysisManager* tree,
                                   std::shared_ptr<zoral::link::ZoralProxy> proxy,
                                   const std::function<void(int, int)>& progress)
{
    const int total = windows.size();
    // Held by name to the end of the function, so it covers the whole loop; an unnamed temporary
    // would end on this line.
    Quiet quiet(*this);
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        const ViewState& window = windows[i];
        if (window.kind == "PlotWidget") {
            // The plot windows read their own elements in the plot library.
            handler.loadPlot(elementOf(window));
        } else if (window.kind == "Plot3d") {
            auto* dialog = new CurrentPlotDialog(tree);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // loadSaved comes first because the title is then read from the dialog itself. A
            // dialog it turns down has not joined the area yet and can simply be deleted.
            if (dialog->loadSaved(window, tree, proxy))
                place3DWindow(dialog, dialog->windowTitle());
            else
                delete dialog;
        }
        // Told for passed-over children as well, so the count reaches the total: three windows,
        // one of unknown kind, give (0, 3), (1, 3), (2, 3) and (3, 3).
        if (progress)
            progress(i + 1, total);
    }
}

}  // namespace zoral::analysis
