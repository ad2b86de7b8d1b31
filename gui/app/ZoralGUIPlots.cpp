// ZoralGUIPlots.cpp — the plot area of the Results page: the window area beside the results tree
// in which result plots and horn drawings open, and the plot handler that reads their data. Kept
// apart because the plot windows' headers build only as C++17.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "Horn.h"
#include "HornProject.h"
#include "PlotDataExporter.h"
#include "PlotHandler.h"
#include "SmallDialogs.h"
#include "ZoralGUI.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QUndoStack>

namespace zoral::app {

void ZoralGUI::createPlotArea(QSplitter* splitter)
{
    m_plotViewer = new analysis::AnalysisViewer(splitter);
    m_plotViewer->setObjectName("plotArea");
    // Owned by the main window and made after its pages: it goes after the plot windows that use it
    // and before its status dialog, which has the same parent.
    m_plotHandler = new PlotHandler(m_mainWindow, m_mainWindow, m_plotViewer, kApplicationName);
    m_results->setPlotHandler(m_plotHandler);
    m_results->setAnalysisViewer(m_plotViewer);
    // The plot windows' "View and export" entries open the data export dialog.
    PlotDataExporter::installForPlotWindows();
    connect(m_plotViewer, &PlotViewer::alterWindowContents, this, &ZoralGUI::onAlterAnalysisWindow);
    // The windows belong to the project: a project that goes takes them and their files along (the
    // next project's runs have the same names, and a window left open would show the old horn's
    // results under them; the results tree's own non-modal choosers name the old runs too), and a
    // window the user opens or closes is a change to save.
    connect(this, &ZoralGUI::closeAllAnalysisWindows, m_plotViewer, [this] {
        m_plotViewer->performCloseAll();
        for (QDialog* chooser : m_results->findChildren<QDialog*>())
            if (chooser->isVisible() && !chooser->isModal())
                chooser->close();
    });
    connect(this, &ZoralGUI::closeAllEDIFiles, m_plotHandler, &PlotHandler::releaseAllEdiFiles);
    connect(m_plotViewer, &PlotViewer::savedWindowsChanged, this, [this] {
        if (m_project)
            m_project->undoStack()->resetClean();
    });
    m_loadProgress = new LoadProgress;
    m_loadProgress->hide();
    connect(m_mainWindow, &QObject::destroyed,
            [progress = QPointer<LoadProgress>(m_loadProgress)] { delete progress; });
    // The aperture radius of the horn on the screen sizes the aperture-field calculations.
    m_results->setApertureRadius([this]() {
        const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr;
        return horn && horn->moduleCount() > 0 ? horn->outputPoint().y().value() : 0.0;
    });
}

void ZoralGUI::attachPlotArea(const QDir& dataFolder)
{
    if (!m_plotHandler)
        return;
    QUndoStack* stack = m_project ? m_project->undoStack() : nullptr;
    m_results->setProxy(m_proxy);
    m_results->setUndoStack(stack);
    m_plotHandler->setUndoStack(stack);
    m_plotHandler->setDataFolder(dataFolder);
}

void ZoralGUI::writeAnalysisWindows()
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

void ZoralGUI::reopenAnalysisWindows()
{
    if (!m_plotViewer || !m_plotHandler)
        return;
    QProgressBar* bar = m_loadProgress->progressBarLoad;
    m_plotViewer->reopenWindows(m_setup, *m_plotHandler, m_results, m_proxy, [this, bar](int done, int total) {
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

}  // namespace zoral::app
