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
#include "ZoralGUI.h"

#include <QDialog>
#include <QSplitter>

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
    // A project that goes takes its result windows along: the next project's runs have the same
    // names, and a window left open would show the old horn's results under them. The results
    // tree's own non-modal choosers name the old runs too.
    connect(this, &ZoralGUI::closeAllAnalysisWindows, m_plotViewer, [this] {
        m_plotViewer->closeAllSubWindows();
        for (QDialog* chooser : m_results->findChildren<QDialog*>())
            if (chooser->isVisible() && !chooser->isModal())
                chooser->close();
    });
    connect(this, &ZoralGUI::closeAllEDIFiles, m_plotHandler, &PlotHandler::releaseAllEdiFiles);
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

}  // namespace zoral::app
