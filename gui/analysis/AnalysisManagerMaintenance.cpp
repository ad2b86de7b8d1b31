// AnalysisManagerMaintenance.cpp — the results tree's actions on whole runs: reverting the project
// to a run's design, handing a run to the SWE export, and deleting runs with their files after
// asking (and naming the plot windows that show data of those files); and result files the user
// picks plotted outside the tree.
#include "AnalysisManager.h"

#include "AnalysisViewer.h"
#include "EDIQuadSelector.h"
#include "OptimisationSummary.h"
#include "PlotSetupLists.h"
#include "RunFolders.h"
#include "SummaryPlot.h"
#include "UserMessage.h"

#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include <QMdiSubWindow>

namespace zoral::analysis {

// Either name may be empty: a row directly under a run has no sub-analysis, and the attribute of a
// null element is an empty string.
void AnalysisManager::exportSweSlot()
{
    const QDomElement e = elementOf(m_clicked);
    emit exportSwe({enclosingRun(e).attribute("name"), enclosingSubAnalysis(e).attribute("name")});
}

// The slot takes no argument and emits the signal of the same name that takes a path. The path is
// the run's "Geometry" entry; the two slots below differ only in the entry they name. Without a
// context run nothing is emitted.
void AnalysisManager::revertToDesign()
{
    if (!m_contextRun.isEmpty())
        emit revertToDesign(childPath(m_contextRun, "Geometry"));
}

void AnalysisManager::revertToDesignBeforeOptim()
{
    if (!m_contextRun.isEmpty())
        emit revertToDesign(childPath(m_contextRun, "GeometryOrig"));
}

void AnalysisManager::revertToDesignAfterOptim()
{
    if (!m_contextRun.isEmpty())
        emit revertToDesign(childPath(m_contextRun, "GeometryOptim"));
}

// Reduces the selection to whole runs, asks once for all of them, closes the plots if told to and
// then deletes. Selecting a single result row therefore deletes its entire run.
void AnalysisManager::deleteAnalysis()
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return;
    // The runs, taken before the first deletion changes the model under the indexes.
    QList<QDomElement> runs;
    // Several rows can belong to one run. If a run and two of its results are selected, contains()
    // lets the run in once, so its files are not deleted a second time.
    for (const QModelIndex& index : selected) {
        const QDomElement run = enclosingRun(elementOf(index));
        if (!run.isNull() && !runs.contains(run))
            runs << run;
    }
    // Without a viewer there are no plot windows to ask about, the list stays empty and the
    // shorter question is used.
    QList<QPair<QMdiSubWindow*, QStringList>> affected;
    if (m_viewer)
        affected = windowsUsingRunFiles(m_viewer->plotWindowFiles(), runs);
    QMessageBox::StandardButton answer;
    if (affected.isEmpty()) {
        answer = m_ask("ZORAL",
                       tr("Are you sure?\n\nThis will delete all files and directories created for the selected "
                          "analyses from disk!"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    } else {
        QString text = tr("The following plots use data from files that will be deleted:\n\n");
        for (const auto& [window, files] : affected) {
            text += window->windowTitle() + ", uses:\n";
            for (const QString& file : files)
                text += file + "\n";
            text += "\n";
        }
        text +=
            tr("Choose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the data files and "
               "plots.\nChoose 'Ignore' if you only wish to delete the data files.\n");
        // Ignore is offered only here, where there are plots to keep. No is the default button in
        // both questions, so pressing Enter deletes nothing.
        answer = m_ask("ZORAL", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore, QMessageBox::No);
    }
    // Plots are closed before the files go, so that none of these windows is left open on data
    // that has vanished. Ignore skips this step and keeps them. After the shorter question the
    // list is empty and the loop does nothing.
    if (answer == QMessageBox::Yes)
        for (const auto& window : affected)
            window.first->close();
    // Every answer other than Yes and Ignore means cancel, including whatever is returned when the
    // box is dismissed.
    if (answer != QMessageBox::Yes && answer != QMessageBox::Ignore)
        return;
    for (const QDomElement& run : runs)
        deleteAnalysisFiles(run);
}

void AnalysisManager::openSummary(const QString& title, const QString& file)
{
    if (!m_viewer)
        return;
    auto* window = new OptimisationSummary(m_viewer);
    window->setTitle(title);
    window->setFileName(file);
    m_viewer->addPlotWindow(window, PlotViewer::TextViewer);
}

// Returns an absolute path, or an empty string for a row without a path, which the callers skip. A
// run row with the path "Run1" gives "Run1/optim_summary.osm" in the data folder when that is the
// default name; a result row "a.osm" below it gives "Run1/a.osm".
QString AnalysisManager::runFile(const QModelIndex& index, const QString& defaultName) const
{
    const QString path = elementOf(index).attribute("path");
    const QString parentPath = elementOf(index.parent()).attribute("path");
    if (path.isEmpty())
        return {};
    // A result row names its file inside its run's folder; the run row names the folder.
    return !parentPath.isEmpty() ? projectSubDir(parentPath).absoluteFilePath(path)
                                 : projectSubDir(path).absoluteFilePath(defaultName);
}

void AnalysisManager::showOptimisationSummary()
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QString file = runFile(index, "optim_summary.osm");
        if (!file.isEmpty())
            openSummary(tr("Optimisation summary"), file);
    }
}

void AnalysisManager::showOptimisationIterationPlots()
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QString path = runFile(index, "optim_iteration.opd");
        if (path.isEmpty())
            continue;
        QFile file(path);
        // A missing file is reported with the path that was expected, and the loop goes on to the
        // next row.
        if (!file.exists()) {
            zoral::showUserMessage(zoral::MessageKind::Information, "ZORAL",
                                   tr("The iteration data file could not be found.\n\nExpected: ") + path);
            continue;
        }
        QDomDocument document;
        // The conditions are tested from left to right, so the file is read only after it has been
        // opened. A file that cannot be opened or is not well-formed XML is passed over without a
        // message.
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(file.readAll()) || !m_viewer)
            continue;
        // Only direct children of the root element are looked at. Each SummaryPlot element gets a
        // window of its own, so one file can open several.
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() != "SummaryPlot")
                continue;
            auto* plot = new SummaryPlot(m_viewer);
            plot->fromXml(e);
            m_viewer->addPlotWindow(plot, PlotViewer::PlotWindow);
        }
    }
}

void AnalysisManager::showSummaryAndComparison()
{
    showOptimisationSummary();
    performPlotGeometryComparison();
}

// The attribute is read from the selected row itself and not inherited, so rows without tolerance
// statistics are skipped. Its value is a file name inside the folder named by the row, or
// "Tolerance" if the row has no name.
void AnalysisManager::showToleranceAnalysisSummary()
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString statistics = e.attribute("tolerance_statistics");
        if (statistics.isEmpty())
            continue;
        openSummary(tr("Tolerance analysis results"),
                    projectSubDir(e.attribute("name", "Tolerance")).absoluteFilePath(statistics));
    }
}

}  // namespace zoral::analysis

namespace zoral::analysis {

// Returns the chosen file relative to the project data folder, or an empty string if the project
// is unsaved, the dialog is cancelled or the file does not exist. Callers treat an empty result as
// nothing to do.
QString AnalysisManager::chooseResultFile(const QString& caption, const QString& messageTitle)
{
    // Until the project is saved its data folder is the working folder, and a name relative to it
    // would not survive the saving.
    if (m_projectDir.absolutePath() == QDir::currentPath()) {
        zoral::showUserMessage(zoral::MessageKind::Information, messageTitle,
                               tr("Please create and save a new project\nprior to opening the data file."));
        return {};
    }
    QSettings settings;
    const QString start = settings.value("MainWindow/CurrentPath", QDir::homePath()).toString();
    const QString filter = tr("EDI file (*.edi)");
    // A chooser set in m_chooseFile takes the place of the Qt dialog and gets the same caption,
    // start folder and filter.
    const QString chosen = m_chooseFile ? m_chooseFile(caption, start, filter)
                                        : QFileDialog::getOpenFileName(nullptr, caption, start, filter);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return {};
    const QFileInfo file(chosen);
    // Stored only after a valid choice, so a cancelled dialog leaves the remembered folder
    // unchanged.
    settings.setValue("MainWindow/CurrentPath", file.absolutePath());
    // A file outside the data folder gets a path that climbs out of it: with the data folder
    // /p/data, the file /p/x/a.edi becomes "../x/a.edi".
    return m_projectDir.relativeFilePath(file.absoluteFilePath());
}

void AnalysisManager::plotReturnLossFromFile()
{
    if (!m_generalSelector)
        return;
    m_generalSelector->setParameters(returnLossPlotSetup());
    const QString file = chooseResultFile(tr("Open return loss file"), m_generalSelector->windowTitle());
    if (file.isEmpty())
        return;
    // This selector is shared, and performPlotApertureFields() gives it another setup. Setting the
    // return loss parameters directly before setFile() makes sure the file is read with them.
    m_generalSelector->setParameters(returnLossPlotSetup());
    // A file of no run: no run name in front of its plot titles (an empty list would keep the
    // names of the tree's last plot).
    m_generalSelector->setFile(file, {QString()});
    m_generalSelector->show();
}

void AnalysisManager::plotRadiationPatternFromFile()
{
    if (!m_fieldCutSelector)
        return;
    const QString file = chooseResultFile(tr("Open pattern cut file"), m_fieldCutSelector->windowTitle());
    if (file.isEmpty())
        return;
    // The empty first name also tells recalculateAndAnalysePlots() that the file belongs to no
    // run, so it does not offer to compute the cuts again.
    m_fieldCutSelector->setFile(file, {QString()});
    m_fieldCutSelector->show();
}

}  // namespace zoral::analysis
