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
#include "ResultsPageController.h"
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
