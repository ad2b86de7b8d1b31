// ResultsPageController.h — the Results page of the main window: the results tree over the project
// set-up document beside the plot area, the plot handler behind the plot windows, the windows
// written into the set-up document and opened again with the project, the SWE export of a run and
// the Window menu the plot area fills.
#pragma once
#include <QDir>
#include <QDomDocument>
#include <QObject>
#include <QStringList>

#include <memory>

namespace zoral::plot {
class PlotHandler;
}  // namespace zoral::plot
class QActionGroup;
class QSplitter;
class QWidget;

namespace zoral::analysis {
class AnalysisManager;
class AnalysisTab;
class AnalysisViewer;
}  // namespace zoral::analysis

namespace zoral::app {

class HornProject;
class LoadProgress;
class ZoralGUI;

class ResultsPageController : public QObject {
    Q_OBJECT
public:
    // Builds the results tree and the plot area in the splitter of resultsPage. setupTab, the
    // analysis set-up page's form, is handed the project together with the tree's document; help
    // is the help key filter the 3D result windows get.
    ResultsPageController(ZoralGUI& shell, QWidget* resultsPage, analysis::AnalysisTab* setupTab, QObject* help);

    analysis::AnalysisManager* resultsTree() const { return m_results; }
    LoadProgress* loadProgress() const { return m_loadProgress; }
    // The results tree's plot-from-file entries and the plot area's window actions, which the
    // tab states enable.
    QActionGroup* resultsFileGroup() const { return m_resultsFileGroup; }
    QActionGroup* windowGroup() const { return m_windowGroup; }

    // The project the pages show; attachAnalysisPages() hands it on.
    void setProject(const std::shared_ptr<HornProject>& project);
    // Hands the current project and its set-up document to the analysis pages.
    void attachAnalysisPages();
    // The open result windows written into the set-up document, and opened again from it under
    // the load progress window.
    void writeAnalysisWindows();
    void reopenAnalysisWindows();
    // Closes the plot windows that show a result file of one of the runs, and their 3D result
    // windows (the runs' folders are gone).
    void closeWindowsOfRuns(const QStringList& runs);

public slots:
    // The SWE export dialog for a run and mode (empty: the last analysis); its errors are shown here.
    void exportSwe(QStringList runPath);
    // The plot area's window actions become the Window menu and the group the tab states switch.
    void onAlterAnalysisWindow(QActionGroup* group);
    // Export SWE is offered once the project has an analysis.
    void onAnalysisCountChanged();

private:
    // The window area beside the results tree and the plot handler behind its plots.
    void createPlotArea(QSplitter* splitter);
    void attachPlotArea(const QDir& dataFolder);
    // The results tree's two plot-from-file entries in the Analysis menu and the results-file group.
    void addResultFileActions();

    ZoralGUI& m_shell;
    QDomDocument& m_setup;  // the shell's project set-up document; the results tree keeps it too
    std::shared_ptr<HornProject> m_project;
    analysis::AnalysisTab* m_analysisTab;
    analysis::AnalysisManager* m_results = nullptr;
    analysis::AnalysisViewer* m_plotViewer = nullptr;
    plot::PlotHandler* m_plotHandler = nullptr;
    LoadProgress* m_loadProgress = nullptr;  // a top-level window of its own, gone with the main window
    QActionGroup *m_resultsFileGroup = nullptr, *m_windowGroup = nullptr;
};

}  // namespace zoral::app
