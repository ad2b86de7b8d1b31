// ZoralGUIAnalysis.cpp — the main window's analysis pages: the set-up page over the project's
// analyses, the results tree over the project set-up document, and the analysis action that saves
// the project, runs the launcher and saves again.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AppInfo.h"
#include "HelpClient.h"
#include "HornProject.h"
#include "ProjectFile.h"
#include "ResultPlotServices.h"
#include "TError.h"
#include "UserDialogs.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace zoral::app {

void ZoralGUI::createAnalysisPages(QWidget* setupPage, QWidget* resultsPage)
{
    // In a scroll area: the page's form must not set the main window's smallest size.
    auto* scroll = new QScrollArea(setupPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_analysisTab = new analysis::AnalysisTab;
    scroll->setWidget(m_analysisTab);
    setupPage->layout()->addWidget(scroll);
    auto* splitter = resultsPage->findChild<QSplitter*>();
    splitter->setOrientation(Qt::Horizontal);
    m_results = new analysis::AnalysisManager(splitter);
    m_results->setObjectName("analysisManager");
    connect(m_results, &analysis::AnalysisManager::analysisCountChanged, this, &ZoralGUI::onAnalysisCountChanged);
    connect(m_results, &analysis::AnalysisManager::exportSwe, this, &ZoralGUI::exportSwe);
    m_results->setFileChooser([](const QString& caption, const QString& start, const QString& filter) {
        return chooseFile(FileDialogKind::Open, caption, start, filter);
    });
    connect(m_form.action("actionExport_SWE"), &QAction::triggered, this, [this] { exportSwe({}); });
    connect(m_form.action("actionAnalyse_horn"), &QAction::triggered, this, &ZoralGUI::onAnalyseHorn);
    connect(m_form.action("actionAnalyse_Tolerances"), &QAction::triggered, this, &ZoralGUI::doToleranceCalculations);
    createPlotArea(splitter);
    installResultPlotServices(m_help);
}

void ZoralGUI::addResultFileActions()
{
    m_form.menuAnalysis->addSeparator();
    for (const char* slot : {"plotReturnLossFromFile", "plotRadiationPatternFromFile"}) {
        QAction* action = m_results->findAction(slot);
        m_form.menuAnalysis->addAction(action);
        m_resultsFileGroup->addAction(action);
    }
}

void ZoralGUI::attachAnalysisPages()
{
    if (!m_results)
        return;
    // The tree works on the set-up document itself (a shared DOM), so saving writes what it shows.
    m_results->setDocument(m_setup);
    const QString file = m_project ? m_project->fileName() : QString();
    const QDir dataFolder(file.isEmpty() || file == kUntitled ? QString() : dataFolderOf(file));
    m_results->setProjectDirectory(dataFolder);
    attachPlotArea(dataFolder);
    if (m_project) {
        m_analysisTab->setProject(m_project);
        connect(m_project.get(), &HornProject::changed, m_analysisTab, &analysis::AnalysisTab::projectChanged,
                Qt::UniqueConnection);
    }
}

void ZoralGUI::onAnalyseHorn()
{
    if (!m_project || !m_proxy || !m_results)
        return;
    // A run lives in the project's data folder: the project must have been saved first.
    if (!saveProject())
        return;
    attachAnalysisPages();
    {
        analysis::AnalysisStart launcher(m_results, m_mainWindow, m_project);
        launcher.setNameQuestion([](QWidget* parent, const QString& title, const QString& text) {
            return ask(parent, {QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::No,
                                QMessageBox::Ok}) == QMessageBox::Ok;
        });
        launcher.exec();
    }
    saveProject();
    try {
        m_proxy->customizeDirectory(m_results->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        showWarning("ZORAL", e.message);
    }
    m_results->refreshAndExpand();
}

}  // namespace zoral::app
