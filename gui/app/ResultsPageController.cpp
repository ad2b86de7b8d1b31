// ResultsPageController.cpp — the Results page: the results tree over the project set-up document,
// the plot area beside it in which result plots and horn drawings open, the plot handler that reads
// their data, and the windows kept with the project. Built as C++17 because the plot windows'
// headers build only so.
#include "ResultsPageController.h"

#include "AnalysisManager.h"
#include "AnalysisTab.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "ExportSwe.h"
#include "Horn.h"
#include "HornProject.h"
#include "PlotDataExporter.h"
#include "PlotHandler.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "ResultPlotServices.h"
#include "SmallDialogs.h"
#include "TError.h"
#include "UserDialogs.h"
#include "ViewStateXml.h"
#include "ZoralGUI.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QUndoStack>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::plot;
using namespace zoral::geometry;

namespace zoral::app {

ResultsPageController::ResultsPageController(ZoralGUI& shell, QWidget* resultsPage, analysis::AnalysisTab* setupTab,
                                             QObject* help)
    : QObject(&shell), m_shell(shell), m_setup(shell.setupDocument()), m_analysisTab(setupTab)
{
    MainWindowForm& form = m_shell.form();
    auto* splitter = resultsPage->findChild<QSplitter*>();
    splitter->setOrientation(Qt::Horizontal);
    m_results = new analysis::AnalysisManager(splitter);
    m_results->setObjectName("analysisManager");
    connect(m_results, &analysis::AnalysisManager::analysisCountChanged, this,
            &ResultsPageController::onAnalysisCountChanged);
    connect(m_results, &analysis::AnalysisManager::exportSwe, this, &ResultsPageController::exportSwe);
    connect(m_results, &analysis::AnalysisManager::revertToDesign, &m_shell, &ZoralGUI::revertToDesign);
    // A run deleted from the tree is gone from its folder: the project file must stop naming it.
    connect(m_results, &analysis::AnalysisManager::saveProject, &m_shell, &ZoralGUI::saveProject);
    m_results->setFileChooser([](const QString& caption, const QString& start, const QString& filter) {
        return chooseFile(FileDialogKind::Open, caption, start, filter);
    });
    form.connectAction(ActionId::Export_SWE, this, [this] { exportSwe({}); });
    createPlotArea(splitter);
    installResultPlotServices(help);

    m_resultsFileGroup = new QActionGroup(this);
    m_resultsFileGroup->setExclusive(false);
    addResultFileActions();
    m_windowGroup = new QActionGroup(this);
    m_windowGroup->setExclusive(false);
}

void ResultsPageController::setProject(const std::shared_ptr<HornProject>& project) { m_project = project; }

void ResultsPageController::addResultFileActions()
{
    MainWindowForm& form = m_shell.form();
    form.menuAnalysis->addSeparator();
    for (const char* slot : {"plotReturnLossFromFile", "plotRadiationPatternFromFile"}) {
        QAction* action = m_results->findAction(slot);
        form.menuAnalysis->addAction(action);
        m_resultsFileGroup->addAction(action);
    }
}

void ResultsPageController::attachAnalysisPages()
{
    if (!m_results)
        return;
    // The tree shows the project's set-up, which works on the set-up document itself (a shared DOM),
    // so saving writes what it shows.
    analysis::ProjectSetup* setup = m_project ? m_project->setup() : m_results->setup();
    m_results->setSetup(setup);
    setup->setDocument(m_setup);
    const QString file = m_project ? m_project->fileName() : QString();
    const QDir dataFolder(file.isEmpty() || file == kUntitled ? QString() : dataFolderOf(file));
    setup->setProjectDirectory(dataFolder);
    attachPlotArea(dataFolder);
    if (m_project) {
        m_analysisTab->setProject(m_project);
        connect(m_project.get(), &HornProject::changed, m_analysisTab, &analysis::AnalysisTab::projectChanged,
                Qt::UniqueConnection);
    }
}

void ResultsPageController::createPlotArea(QSplitter* splitter)
{
    TMainWindow* mainWindow = m_shell.mainWindow();
    m_plotViewer = new analysis::AnalysisViewer(splitter);
    m_plotViewer->setObjectName("plotArea");
    // Owned by the main window and made after its pages: it goes after the plot windows that use it
    // and before its status dialog, which has the same parent.
    m_plotHandler = new PlotHandler(mainWindow, mainWindow, m_plotViewer, kApplicationName);
    m_results->setPlotHandler(m_plotHandler);
    m_results->setAnalysisViewer(m_plotViewer);
    // The plot windows' "View and export" entries open the data export dialog.
    PlotDataExporter::installForPlotWindows();
    connect(m_plotViewer, &PlotViewer::alterWindowContents, this, &ResultsPageController::onAlterAnalysisWindow);
    // The windows belong to the project: a project that goes takes them and their files along (the
    // next project's runs have the same names, and a window left open would show the old horn's
    // results under them; the results tree's own non-modal choosers name the old runs too), and a
    // window the user opens or closes is a change to save.
    connect(&m_shell, &ZoralGUI::closeAllAnalysisWindows, m_plotViewer, [this] {
        m_plotViewer->performCloseAll();
        for (QDialog* chooser : m_results->findChildren<QDialog*>())
            if (chooser->isVisible() && !chooser->isModal())
                chooser->close();
    });
    connect(&m_shell, &ZoralGUI::closeAllEDIFiles, m_plotHandler, &PlotHandler::releaseAllEdiFiles);
    connect(m_plotViewer, &PlotViewer::savedWindowsChanged, this, [this] {
        if (m_project)
            m_project->undoStack()->resetClean();
    });
    m_loadProgress = new LoadProgress;
    m_loadProgress->hide();
    connect(mainWindow, &QObject::destroyed, [progress = QPointer<LoadProgress>(m_loadProgress)] { delete progress; });
    // The aperture radius of the horn on the screen sizes the aperture-field calculations.
    m_results->setApertureRadius([this]() {
        const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr;
        return horn && horn->moduleCount() > 0 ? horn->outputPoint().y().value() : 0.0;
    });
}

void ResultsPageController::attachPlotArea(const QDir& dataFolder)
{
    if (!m_plotHandler)
        return;
    QUndoStack* stack = m_project ? m_project->undoStack() : nullptr;
    m_results->setProxy(m_shell.proxy());
    m_results->setUndoStack(stack);
    m_plotHandler->setUndoStack(stack);
    m_plotHandler->setDataFolder(dataFolder);
}

void ResultsPageController::writeAnalysisWindows()
{
    if (m_plotViewer) {
        m_plotViewer->saveWindows(m_setup);
        return;
    }
    QDomElement root = m_setup.documentElement();
    QDomElement windows = root.firstChildElement("AnalysisWindows");
    if (windows.isNull())
        windows = m_setup.createElement("AnalysisWindows");
    root.appendChild(windows);  // always the last child
}

void ResultsPageController::reopenAnalysisWindows()
{
    if (!m_plotViewer || !m_plotHandler)
        return;
    QProgressBar* bar = m_loadProgress->progressBarLoad;
    const QList<analysis::ViewState> saved = analysis::savedWindows(m_setup, analysis::AnalysisViewer::listName());
    m_plotViewer->reopenWindows(saved, *m_plotHandler, m_results, m_shell.proxy(), [this, bar](int done, int total) {
        if (done == 0) {
            bar->setRange(0, total);
            bar->setValue(0);
            m_loadProgress->show();
        } else {
            bar->setValue(done);
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_loadProgress->hide();
}

void ResultsPageController::closeWindowsOfRuns(const QStringList& runs)
{
    if (!m_plotViewer || runs.isEmpty())
        return;
    for (const auto& window : analysis::ProjectSetup::windowsUsingRunFiles(m_plotViewer->plotWindowFiles(), runs))
        window.first->close();
    for (QMdiSubWindow* sub : m_plotViewer->resultWindowsOfRuns(runs))
        sub->close();
}

void ResultsPageController::onAlterAnalysisWindow(QActionGroup* group)
{
    if (!group)
        return;
    MainWindowForm& form = m_shell.form();
    form.menuWindow->clear();
    form.menuWindow->addActions(group->actions());
    m_windowGroup = group;
    m_shell.hornChanged();
}

void ResultsPageController::onAnalysisCountChanged()
{
    m_shell.form().action(ActionId::Export_SWE)->setEnabled(m_project && m_project->analysisCount() > 0);
}

void ResultsPageController::exportSwe(QStringList runPath)
{
    const std::shared_ptr<ZoralProxy> proxy = m_shell.proxy();
    if (!m_project || !proxy || !m_results)
        return;
    TMainWindow* mainWindow = m_shell.mainWindow();
    const auto warn = [mainWindow](const QString& text) {
        ask(mainWindow, {QMessageBox::Warning, "ZORAL", text, QMessageBox::Ok, QMessageBox::Ok});
    };
    try {
        ExportSwe dialog(m_results, runPath, mainWindow, m_project, proxy);
        dialog.exec();
        if (!dialog.errorText().isEmpty())
            warn(dialog.errorText());
    } catch (const TError& e) {
        warn(e.message);
    }
}

}  // namespace zoral::app
