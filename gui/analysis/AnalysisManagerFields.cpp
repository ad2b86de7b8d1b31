// AnalysisManagerFields.cpp — results computed after a run from its stored objects: the aperture
// field as a planar cut near the aperture, the far field on a u-v grid, and the cuts again with a
// new sampling (the recalculation dialog).
#include "AnalysisManager.h"

#include "AnalysisCommands.h"
#include "CalculateCuts.h"
#include "ChannelCom.h"
#include "EDIQuadSelector.h"
#include "PlotSetupLists.h"
#include "ProgressReport.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QAction>

namespace zoral::analysis {

// Works on the row that was clicked, not on the selection. A row outside any sub-analysis passes
// an empty second name to the dialog, and a row outside any run, or a missing proxy, ends the
// action before a dialog is made.
void AnalysisManager::recalculatePlots()
{
    const QDomElement e = elementOf(m_clicked);
    const QString run = enclosingRun(e).attribute("name");
    const QDomElement sub = enclosingSubAnalysis(e);
    if (!m_proxy || run.isEmpty())
        return;
    auto* dialog = new CalculateCuts(this, {run, sub.isNull() ? QString() : sub.attribute("name")}, m_proxy);
    dialog->exec();
    // exec() returns only once the dialog is closed. Deletion is then left to the event loop, so
    // the object is still whole while exec() and any events queued for it finish.
    dialog->deleteLater();
}

// Computes the cuts of the plotted file's run again, then loads the same file into the selector so
// that it shows the new data. With reopen false the selector is left as it was.
void AnalysisManager::recalculateAndAnalysePlots(bool reopen)
{
    if (!m_proxy || !m_fieldCutSelector)
        return;
    // File and names are copied before the dialog runs, because the selector is loaded with them
    // again afterwards and it is shared with other plot actions.
    const QString file = m_fieldCutSelector->fileName();
    const QStringList names = m_fieldCutSelector->titlePrefixes();
    // A file plotted from outside the runs has no run whose cuts could be computed again.
    if (names.value(0).isEmpty())
        return;
    auto* dialog = new CalculateCuts(this, names, m_proxy);
    dialog->exec();
    dialog->deleteLater();
    if (!file.isEmpty() && reopen) {
        m_fieldCutSelector->setFile(file, names);
        m_fieldCutSelector->show();
    }
}

void AnalysisManager::calculateApertureFields(const QString& run, const QString& sub, const QString& file)
{
    calculateField(run, sub, file, false);
}

void AnalysisManager::calculateUVGrid(const QString& run, const QString& sub, const QString& file)
{
    calculateField(run, sub, file, true);
}

// Loads the run's stored objects under a temporary prefix, adds a field object to the matching
// analysis, evaluates get_field so that the result is written to the file, and deletes the
// prefixed objects again. The flag grid chooses a u-v grid; without it a planar cut is made.
void AnalysisManager::calculateField(const QString& run, const QString& sub, const QString& file, bool grid)
{
    if (!m_proxy)
        return;
    QDir runDir;
    // The names come from the project file: the run must be a folder inside the data folder and the
    // file one inside the run folder, or nothing is computed.
    if (!folderInside(m_projectDir, run, &runDir))
        return;
    const QString target = fileInRun(runDir, run, file);
    // A file that exists counts as the result, so plotting the same row again costs no
    // computation. To have the field computed anew the file must be removed first.
    if (target.isEmpty() || QFileInfo::exists(target))
        return;
    // The prefix keeps the loaded copies apart from the project's own objects and lets the cleanup
    // at the end find them. A sub-analysis "horn" becomes "CalculateGrid1234__horn" here, which is
    // the name searched for below.
    const std::string prefix = grid ? "CalculateGrid1234__" : "CalculateAperture1234__";
    const QString geometry = childPath(run, "Geometry");
    if (!fileInside(runDir, geometry)) {
        zoral::showUserMessage(zoral::MessageKind::Warning, "ZORAL",
                               QString("The stored objects of run \"%1\" are not in its folder: nothing was "
                                       "computed.")
                                   .arg(run));
        return;
    }
    try {
        m_proxy->readFilesWithPrefix(geometry.toStdString(), prefix);
    } catch (const TError& e) {
        zoral::showUserMessage(zoral::MessageKind::Warning, "ZORAL", e.message);
        return;
    }
    std::shared_ptr<ChannelCom> channel = m_proxy->channel();
    try {
        m_proxy->refreshObjects();
        const std::string analysisName = prefix + sub.toStdString();
        zoral::ClassBasePtr analysis;
        // The list is narrowed by type and prefix, but the full name must match too, since a run
        // can store several analyses. Without a match no field is computed and control goes
        // straight to the cleanup.
        for (const std::string& name : m_proxy->objectsOfTypeWithPrefix("corrugated_horn_mode_matching", prefix))
            if (name == analysisName)
                analysis = m_proxy->findObject(name, 1);
        if (analysis) {
            const QString source = QString::fromStdString(analysis->name());
            const QString fieldName = source + (grid ? "_grid" : "_planar_cut");
            // The file in the sub-analysis's folder when there is one, written relative to the run
            // folder, which is the program's working folder while it evaluates.
            const QString fileName = QFileInfo(target).fileName();
            // For a target file "f.edi" and a sub-analysis "horn" with its own folder this gives
            // "horn/f.edi". If that folder is absent, or sub is more than a single folder name, it
            // is just "f.edi".
            const QString stored = runDir.exists(sub) && isSingleFolderName(sub) ? sub + "/" + fileName : fileName;
            // The path is checked before the first command is sent, because it is later placed
            // between quotes inside the command text.
            zoral::requireCommandPath(stored.toStdString());
            const QString frequency = referencedName(*analysis, "frequency");
            QString settings;
            if (grid) {
                // The components are theta and phi unless the horn is excited by its fundamental
                // mode. In that case they follow the mode: linear for linear_x and linear_y,
                // circular for every other value.
                QString polarisation = "theta_phi";
                if (analysis->valueText(zoral::parseAttributePath("excitation")) == "fundamental_mode") {
                    const QString p = analysis->valueText(zoral::parseAttributePath("fundamental_mode:polarisation"));
                    polarisation = p == "linear_x" || p == "linear_y" ? "linear" : "circular";
                }
                // 101 points from -0.7 to 0.7 are 100 steps of 0.014, so the odd number puts the
                // middle sample exactly on the axis, at u = v = 0.
                settings = QString(
                               "grid_type : uv, x_range : struct( start : -0.7, end : 0.7, np : 101 ), "
                               "y_range : struct( start : -0.7, end : 0.7, np : 101 ), polarisation : %1")
                               .arg(polarisation);
            } else {
                // The samples lie at multiples of r/200, from the first to the 199th, leaving out
                // both the axis and the rim. For r = 0.1 m they run from 0.0005 m to 0.0995 m in
                // steps of 0.0005 m, on the two cuts phi = 0 and phi = 90.
                const double r = m_apertureRadius ? m_apertureRadius() : 0.0;
                settings = QString(
                               "near_dist : 0 m, phi_range : struct( start : 0, end : 90, np : 2 ), "
                               "rho_range : struct( start : %1, end : %2, np : 199, rho_unit : m ), "
                               "polarisation : linear")
                               .arg(commandNumber(r / 200), commandNumber(r / 200 * 199));
            }
            // The object must be created before the next command can set its attributes and before
            // get_field can be attached to it, as both refer to it by name.
            sendAnalysisCommand(
                *channel,
                QString("command object %1 create %2").arg(fieldName, grid ? "spherical_grid" : "planar_cut"));
            // The frequency is passed as a reference to the analysis's own frequency object. When
            // the analysis names none, the whole attribute is left out of the command, not sent
            // empty.
            sendAnalysisCommand(
                *channel, QString("command object %1 set ( %2%3, file_format : EDI, file_name : \"%4\" )")
                              .arg(fieldName, frequency.isEmpty() ? QString() : "frequency : ref(" + frequency + "), ",
                                   settings, stored));
            // Functions are deleted before get_field is created and once more after the run, so
            // that this evaluation takes no others along and leaves none behind.
            m_proxy->deleteFunctions();
            channel->createFunction(fieldName.toStdString(), "get_field", "source: ref(" + source.toStdString() + ")");
            // The file name in the command is relative to the run folder, so the folder has to be
            // switched before the run starts. The block at the end switches it back to the
            // project's data folder.
            m_proxy->customizeDirectory(runDir.absolutePath().toStdString());
            ProgressReport progress;
            progress.execute(false, channel);
            m_proxy->deleteFunctions();
        }
    } catch (const TError& e) {
        zoral::showUserMessage(zoral::MessageKind::Warning, "ZORAL", e.message);
    }
    // The cleanup has its own try block so that it also runs after the computation has thrown.
    // Otherwise the temporary objects would stay among the project's objects and later relative
    // paths would still refer to the run folder.
    try {
        m_proxy->deleteObjectsWithPrefix(prefix);
        m_proxy->customizeDirectory(m_projectDir.absolutePath().toStdString());
    } catch (const TError& e) {
        zoral::showUserMessage(zoral::MessageKind::Warning, "ZORAL", e.message);
    }
}

void AnalysisManager::performPlotApertureFields()
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        const QString sub = inheritedAttribute(e, "name");
        // The path starts with the run's name because it is relative to the project data folder.
        // fileInRun() checks it in that form and the selector is given the same string.
        const QString file = run + "/" + inheritedAttribute(e, "path");
        // The field is computed from the run's stored objects the first time it is asked for.
        calculateApertureFields(run, sub, file);
        if (!m_generalSelector)
            return;
        m_generalSelector->setParameters(apertureFieldPlotSetup());
        m_generalSelector->setFile(file, {run, sub});
        m_generalSelector->setPlotCombination(findAction("toggleGenericAmplitude")->isChecked(),
                                              findAction("toggleGenericPhase")->isChecked());
        m_generalSelector->show();
    }
}

// Makes sure that every selected row has its field file before plotting, since
// plotSelectedCombinations() only reads files. Unlike performPlotApertureFields() it draws
// directly, without opening the selector.
void AnalysisManager::performPlotApertureFieldsSelected()
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        calculateApertureFields(run, inheritedAttribute(e, "name"), run + "/" + inheritedAttribute(e, "path"));
    }
    plotSelectedCombinations(apertureFieldPlotSetup(), {"ProjectionComponents:Cartesian", "Phi", "Distance:Rho"},
                             findAction("toggleGenericAmplitude")->isChecked(),
                             findAction("toggleGenericPhase")->isChecked(), nullptr);
}

}  // namespace zoral::analysis
