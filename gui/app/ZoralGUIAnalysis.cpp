// ZoralGUIAnalysis.cpp — the main window's analysis pages: the set-up page over the project's
// analyses, the results tree over the project set-up document, the analysis action that saves
// the project, runs the launcher and saves again, and a new analysis program in place of one that
// ended unasked.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "HelpClient.h"
#include "HornProject.h"
#include "ProjectFile.h"
#include "ResultPlotServices.h"
#include "SmallDialogs.h"
#include "TError.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ZoralConnector.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QFileInfo>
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
        m_proxy->customizeDirectory(m_results->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        showWarning("ZORAL", e.message);
    }
    m_results->refreshAndExpand();
}

void ZoralGUI::analysisProgramEnded()
{
    // Only the loss of the program in use counts: an earlier one's late report, the end at quit or
    // a start under way change nothing.
    if (m_restarting || !m_proxy || !m_connector || !m_proxy->channel() || m_proxy->channel()->isConnected())
        return;
    m_restarting = true;
    m_endedChannel = m_proxy->channel();
    QString outFile, logFile;
    try {
        m_connector->connectToAnalysis(this, outFile, logFile);
    } catch (const TError& e) {
        m_restarting = false;
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("A new analysis program could not be started: %1\nPlease restart ZORAL.").arg(e.message));
        return;
    }
    const std::shared_ptr<ChannelCom> channel = m_connector->channel();
    m_mainWindow->outFile = outFile;
    m_mainWindow->logFile = logFile;
    m_proxy->replaceChannel(channel);
    if (m_debugConsole) {
        connect(channel.get(), &ChannelCom::writing, m_debugConsole, &DebugConsole::onDataWritten);
        connect(channel.get(), &ChannelCom::receiving, m_debugConsole, &DebugConsole::onDataReceived);
    }
    connect(channel.get(), &ChannelCom::transmitWarning, this, &ZoralGUI::showWarning);
    connect(channel.get(), &ChannelCom::connectionClosed, this, &ZoralGUI::analysisProgramEnded, Qt::QueuedConnection);
    try {
        sendProjectObjects();
        setStatusText(tr("A new analysis program was started"));
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("The project could not be given to the new analysis program: %1").arg(e.message));
    }
    m_restarting = false;
}

void ZoralGUI::sendProjectObjects()
{
    // First what opening the project gives (also the objects the GUI never mirrors), then the GUI's
    // own objects as they are now, so that no edit since the last save is lost.
    const QString file = m_project ? m_project->fileName() : QString();
    const bool saved = !file.isEmpty() && file != kUntitled;
    const QString objectFile = saved ? dataFolderOf(file) + "/" + kObjectFileName : QString();
    if (saved && QFileInfo::exists(objectFile))
        m_proxy->readAllFiles(objectFile.toLocal8Bit().toStdString());
    const std::vector<ClassBasePtr> objects = m_proxy->liveObjects();
    m_proxy->refreshObjects();
    const std::map<std::string, std::string>& listed = m_proxy->listedObjects();
    for (const ClassBasePtr& object : objects)
        if (!listed.count(object->name()))
            m_proxy->createObject(object->name(), object->type());
    m_proxy->writeObjects(objects);
    if (saved)
        m_proxy->customizeDirectory(dataFolderOf(file).toLocal8Bit().toStdString());
}

}  // namespace zoral::app
