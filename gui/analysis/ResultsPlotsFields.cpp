// ResultsPlotsFields.cpp — results computed after a run from its stored objects (the aperture field
// as a planar cut near the aperture, the far field on a u-v grid, the cuts again with a new
// sampling), the spectrograms of a run's pattern cuts and u-v grids, and the 3D result windows.
#include "ResultsPlots.h"

#include "AnalysisCommands.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "ChannelCom.h"
#include "CurrentPlotDialog.h"
#include "EDIDualRange.h"
#include "EDIQuadSelector.h"
#include "LogCategories.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "ProgressReport.h"
#include "ResultRecords.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QComboBox>
#include <QDebug>
#include <QMdiSubWindow>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// The dialog on one result file, amplitude chosen; it says itself when the file does not fit.
void showSpectrogramSelector(EDIDualRange& selector, const QList<PlotSelectionParameter>& setup, const QString& file,
                             const QStringList& names)
{
    selector.setParameters(setup);
    selector.setFile(file, names);
    if (auto* types = selector.findChild<QComboBox*>("comboBox_PlotType"))
        types->setCurrentIndex(0);
    selector.show();
}

}  // namespace

void ResultsPlots::recalculatePlots()
{
    const SetupRow row = ProjectSetup::row(m_tree->m_clicked);
    if (!m_tree->m_proxy || row.run.isEmpty())
        return;
    auto* dialog = new CalculateCuts(m_tree, {row.run, row.sub}, m_tree->m_proxy);
    dialog->exec();
    redrawRecalculated(*dialog);
    dialog->deleteLater();
}

void ResultsPlots::redrawRecalculated(const CalculateCuts& dialog)
{
    if (!dialog.rewrittenFile().isEmpty() && m_tree->m_plotHandler)
        m_tree->m_plotHandler->reloadFile(dialog.rewrittenFile());
}

void ResultsPlots::recalculateAndAnalysePlots(bool reopen)
{
    if (!m_tree->m_proxy || !m_fieldCutSelector)
        return;
    const QString file = m_fieldCutSelector->fileName();
    const QStringList names = m_fieldCutSelector->titlePrefixes();
    // A file plotted from outside the runs has no run whose cuts could be computed again.
    if (names.value(0).isEmpty())
        return;
    auto* dialog = new CalculateCuts(m_tree, names, m_tree->m_proxy);
    dialog->exec();
    redrawRecalculated(*dialog);
    dialog->deleteLater();
    if (!file.isEmpty() && reopen) {
        m_fieldCutSelector->setFile(file, names);
        m_fieldCutSelector->show();
    }
}

bool ResultsPlots::calculateApertureFields(const QString& run, const QString& sub, const QString& file)
{
    return calculateField(run, sub, file, false);
}

bool ResultsPlots::calculateUVGrid(const QString& run, const QString& sub, const QString& file)
{
    return calculateField(run, sub, file, true);
}

bool ResultsPlots::calculateField(const QString& run, const QString& sub, const QString& file, bool grid)
{
    const std::shared_ptr<zoral::link::ZoralProxy>& proxy = m_tree->m_proxy;
    const QDir projectDir = m_tree->setup()->projectDirectory();
    QDir runDir;
    // The names come from the project file: the run must be a folder inside the data folder and the
    // file one inside the run folder, or nothing is computed.
    if (!folderInside(projectDir, run, &runDir))
        return false;
    const QString target = fileInRun(runDir, run, file);
    if (target.isEmpty())
        return false;
    if (QFileInfo::exists(target))
        return true;
    if (!proxy)
        return false;
    bool computed = false;
    const QString geometry = m_tree->setup()->childPath(run, "Geometry");
    std::string prefix = grid ? "CalculateGrid1234__" : "CalculateAperture1234__";
    if (!fileInside(runDir, geometry)) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL",
                                       QString("The stored objects of run \"%1\" are not in its folder: nothing was "
                                               "computed.")
                                           .arg(run));
        return false;
    }
    try {
        prefix = proxy->prefixFitting(QString::fromStdString(prefix), geometry.toStdString()).toStdString();
        proxy->readFilesWithPrefix(geometry.toStdString(), prefix);
    } catch (const TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
        return false;
    }
    std::shared_ptr<ChannelCom> channel = proxy->channel();
    try {
        proxy->refreshObjects();
        const std::string analysisName = zoral::link::ZoralProxy::prefixedName(prefix, sub.toStdString());
        zoral::link::ClassBasePtr analysis;
        for (const std::string& name : proxy->objectsOfTypeWithPrefix("corrugated_horn_mode_matching", prefix))
            if (name == analysisName)
                analysis = proxy->findObject(name, 1);
        if (analysis) {
            const QString source = QString::fromStdString(analysis->name());
            // The field object goes with the prefix: its name begins with it and is the analysis's
            // with the field's ending where that fits, else the prefixed read's shortened form of
            // that name, so that a long analysis name still gets its field.
            const QString ending = grid ? "_grid" : "_planar_cut";
            QString fieldName = zoral::link::ZoralProxy::prefixedName(QString::fromStdString(prefix), sub + ending);
            for (int n = 1; proxy->objectExists(fieldName.toStdString()); ++n)
                fieldName = zoral::link::ZoralProxy::prefixedName(QString::fromStdString(prefix),
                                                                  sub + ending + QString::number(n));
            // The file in the sub-analysis's folder when there is one, written relative to the run
            // folder, which is the program's working folder while it evaluates.
            const QString fileName = QFileInfo(target).fileName();
            const QString stored =
                runDir.exists(sub) && isSingleFolderName(sub) ? analysisFile(sub, fileName) : fileName;
            zoral::link::requireCommandPath(stored.toStdString());
            const QString frequency = referencedName(*analysis, "frequency");
            QString settings;
            if (grid) {
                QString polarisation = "theta_phi";
                if (analysis->valueText(zoral::link::parseAttributePath("excitation")) == "fundamental_mode") {
                    const QString p =
                        analysis->valueText(zoral::link::parseAttributePath("fundamental_mode:polarisation"));
                    polarisation = p == "linear_x" || p == "linear_y" ? "linear" : "circular";
                }
                settings = QString(
                               "grid_type : uv, x_range : struct( start : -0.7, end : 0.7, np : 101 ), "
                               "y_range : struct( start : -0.7, end : 0.7, np : 101 ), polarisation : %1")
                               .arg(polarisation);
            } else {
                const double r = m_tree->m_apertureRadius ? m_tree->m_apertureRadius() : 0.0;
                settings = QString(
                               "near_dist : 0 m, phi_range : struct( start : 0, end : 90, np : 2 ), "
                               "rho_range : struct( start : %1, end : %2, np : 199, rho_unit : m ), "
                               "polarisation : linear")
                               .arg(commandNumber(r / 200), commandNumber(r / 200 * 199));
            }
            sendAnalysisCommand(
                *channel,
                QString("command object %1 create %2").arg(fieldName, grid ? "spherical_grid" : "planar_cut"));
            sendAnalysisCommand(
                *channel, QString("command object %1 set ( %2%3, file_format : EDI, file_name : \"%4\" )")
                              .arg(fieldName, frequency.isEmpty() ? QString() : "frequency : ref(" + frequency + "), ",
                                   settings, stored));
            proxy->deleteFunctions();
            channel->createFunction(fieldName.toStdString(), "get_field", "source: ref(" + source.toStdString() + ")");
            proxy->customizeDirectory(runDir.absolutePath().toStdString());
            ProgressReport progress;
            computed = progress.execute(false, channel) && !progress.failed();
            proxy->deleteFunctions();
        }
    } catch (const TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
    }
    try {
        proxy->deleteObjectsWithPrefix(prefix);
        proxy->customizeDirectory(projectDir.absolutePath().toStdString());
    } catch (const TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
    }
    return computed && QFileInfo::exists(target);
}

void ResultsPlots::plotApertureFields(bool amplitude, bool phase)
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        const QString sub = row.inheritedName;
        const QString file = run + "/" + row.inheritedPath;
        // The field is computed from the run's stored objects the first time it is asked for; a
        // computation that failed has said why, and there is nothing to plot.
        if (!calculateApertureFields(run, sub, file))
            continue;
        if (!m_generalSelector)
            return;
        m_generalSelector->setParameters(apertureFieldPlotSetup());
        m_generalSelector->setFile(file, {run, sub});
        m_generalSelector->setPlotCombination(amplitude, phase);
        m_generalSelector->show();
    }
}

void ResultsPlots::plotApertureFieldsSelected(bool amplitude, bool phase)
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        // A computation that failed has said why: the selection is not plotted without it.
        if (!calculateApertureFields(run, row.inheritedName, run + "/" + row.inheritedPath))
            return;
    }
    plotSelectedCombinations(apertureFieldPlotSetup(), {"ProjectionComponents:Cartesian", "Phi", "Distance:Rho"},
                             amplitude, phase, nullptr);
}

EDIDualRange* ResultsPlots::makeSpectrogramSelector()
{
    if (!m_spectrogramSelector && m_tree->m_plotHandler)
        m_spectrogramSelector = new EDIDualRange(m_tree->m_plotHandler, fieldSpectrogramSetup(), m_tree);
    return m_spectrogramSelector;
}

void ResultsPlots::radiationPatternSpectrogram()
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        EDIDualRange* selector = makeSpectrogramSelector();
        if (!selector)
            return;
        const SetupRow row = ProjectSetup::row(index);
        // The run, not the row's parent: cuts under a sub-analysis are still in the run's folder.
        const QString run = row.runOr("Analysis");
        showSpectrogramSelector(*selector, fieldSpectrogramSetup(), run + "/" + row.path, {run, row.sub});
    }
}

void ResultsPlots::uvGridSpectrogram()
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        EDIDualRange* selector = makeSpectrogramSelector();
        if (!selector)
            return;
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        const QString file = run + "/" + row.path;
        // The grid is computed from the run's stored objects the first time it is asked for; a
        // computation that failed has said why, and there is nothing to plot.
        if (!calculateUVGrid(run, row.sub, file))
            continue;
        showSpectrogramSelector(*selector, uvGridSpectrogramSetup(), file, {run, row.sub});
    }
}

void ResultsPlots::uvGridSpectrogramSelected(bool phase)
{
    const QMap<QString, FrequencySelection> files = selectedFrequencyFiles();
    EDIDualRange* selector = makeSpectrogramSelector();
    if (!selector)
        return;
    selector->setParameters(uvGridSpectrogramSetup());
    if (files.isEmpty())
        return;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString& file = it.key();
        const QStringList& names = it->names;
        if (!calculateUVGrid(names.value(0), names.value(1), file))
            continue;
        const QString components = selector->componentsClass(file);
        const int count = selector->itemCount(file, components);
        for (int frequency : it->indices)
            for (int component = 0; component < count; ++component) {
                const std::shared_ptr<PlotSpectrogram> item =
                    selector->createSpectrogram({{"Frequency", frequency}, {components, component}}, names, phase);
                if (!item)
                    continue;
                plotSpectrogram(*m_tree->m_plotHandler, *item);
            }
    }
}

void ResultsPlots::open3DPlots(const QString& key)
{
    struct Kind {
        const char* key;
        int kind;
        const char* titleStart;
        const char* several;  // the debug line when not exactly one row is selected
    };
    static const Kind kinds[] = {
        {"performPlotSurfaceCurrents", SurfaceCurrents, "Surface Currents - ",
         "Creating multiple surface current plots!!!"},
        {"performPlotFieldInsideHorn", FieldInsideHorn, "Field Inside Horn - ",
         "Creating multiple field inside horn plots!!!"},
        {"performPlotRadiationPatterns3D", RadiationPattern3D, "Radiation Pattern - ",
         "Creating multiple radiation pattern 3D plots!!!"},
    };
    const Kind* chosen = nullptr;
    for (const Kind& k : kinds)
        if (key == k.key)
            chosen = &k;
    if (!chosen)
        return;
    if (chosen->kind == RadiationPattern3D)
        qCDebug(logAnalysis, "Creating 3D radiation plot");
    // One window for each selected frequency row.
    const QModelIndexList selected = m_tree->selectedRows();
    if (selected.size() != 1)
        qCDebug(logAnalysis, "%s", chosen->several);
    for (const QModelIndex& index : selected) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        const QStringList names = {run, row.sub};
        auto* dialog = new CurrentPlotDialog(m_tree);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (chosen->kind == RadiationPattern3D)
            dialog->loadPlot(chosen->kind, names, row.i + 1, m_tree, row.parentMaxRadius.toDouble(), m_tree->m_proxy);
        else
            dialog->loadPlot(chosen->kind, names, row.i + 1, m_tree, m_tree->m_proxy);
        const QString title = chosen->titleStart + run + " : " + row.f;
        dialog->setTitle(title);
        if (AnalysisViewer* viewer = m_tree->m_viewer)
            viewer->add3DWindow(dialog, title);  // a plot that could not be made leaves no window
        else
            dialog->show();
    }
}

}  // namespace zoral::analysis
