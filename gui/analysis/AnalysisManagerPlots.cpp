// AnalysisManagerPlots.cpp — the results tree's plot actions: the selected results of a run drawn
// as curve windows through the plot handler, and the horn drawings of runs.
#include "AnalysisManager.h"

#include "AnalysisViewer.h"
#include "EDIDualRange.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "ResultSelection.h"

#include <QAction>

namespace zoral::analysis {

namespace {

struct ItemFile {
    QString file;  // relative to the project data folder
    QStringList names;
};

}  // namespace

// Gives the manager its plot handler and rebuilds what depends on it. m_selection is created here,
// so the plot actions test m_plotHandler before they use it.
void AnalysisManager::setPlotHandler(PlotHandler* handler)
{
    m_plotHandler = handler;
    m_selection = std::make_unique<ResultSelection>(handler);
    // The spectrogram selector reads through the handler it was made with.
    delete m_spectrogramSelector;
    // Cleared before the dialogs are created, so that createSelectionDialogs() does not meet a
    // pointer to the deleted selector.
    m_spectrogramSelector = nullptr;
    createSelectionDialogs();
}

// Makes one plotCurves() call for each selected row, with the curves of all presets together. A
// preset maps list names to the item chosen in each. Compare plotSelectedCombinations(), which
// gathers all rows into a single call.
void AnalysisManager::plotSelected(const QList<PlotSelectionParameter>& setup, const QList<QMap<QString, int>>& presets,
                                   bool amplitude, bool phase, PlotWidget* window)
{
    if (!m_plotHandler)
        return;
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        const QDomElement subElement = enclosingSubAnalysis(e);
        const QString sub = subElement.isNull() ? QString() : subElement.attribute("name");
        const QString file = m_projectDir.relativeFilePath(projectSubDir(run).filePath(inheritedAttribute(e, "path")));
        const QStringList names{run, sub};
        // The setup has to be in place before the file is set, because setFile() tests the file
        // against it and fails when the expected classes are missing.
        m_selection->setParameters(setup);
        if (!m_selection->setFile(file, names))
            continue;  // not the classes this plot expects
        // Title and axes are handed to every configure() call of this row by reference, so all its
        // presets end up in one common plot setup. They are declared inside the loop so that
        // nothing carries over to the next row.
        QPair<QString, QString> typeTitle{"NotSpecified", ""};
        QMap<int, AxisSetup> axes;
        QList<QDomElement> curves;
        for (const QMap<QString, int>& preset : presets)
            for (const auto& curve : m_selection->configure(preset, names, amplitude, phase, axes, typeTitle))
                curves << curve->toXml(true, nullptr);
        // For run "R1" and sub-analysis "horn" the prefix is "R1 - horn - ", and without a
        // sub-analysis "R1 - ". The test below keeps it from being added twice when the title
        // already has it.
        const QString prefix = run + " - " + (sub.isEmpty() ? QString() : sub + " - ");
        if (!typeTitle.second.contains(prefix))
            typeTitle.second.prepend(prefix);
        PlotSetup plot{typeTitle.first, typeTitle.second, axes};
        m_plotHandler->plotCurves(&plot, curves, window, true);
    }
}

// Returns every way to pick one index from each list, with the last list changing fastest: {2, 3}
// gives {0,0}, {0,1}, {0,2}, {1,0}, {1,1}, {1,2}. The result is empty if there are no counts or if
// one of them is 0.
QList<QList<int>> AnalysisManager::indexCombinations(const QList<int>& counts)
{
    QList<QList<int>> result;
    if (counts.isEmpty())
        return result;
    // The recursion must stop at one count and not at none. An empty list returns no combinations,
    // and joining each index to no tails would leave the whole product empty.
    if (counts.size() == 1) {
        for (int i = 0; i < counts.first(); ++i)
            result.append(QList<int>{i});
        return result;
    }
    const QList<QList<int>> rest = indexCombinations(counts.mid(1));
    for (int j = 0; j < counts.first(); ++j)
        for (const QList<int>& tail : rest)
            result.append(QList<int>{j} + tail);
    return result;
}

// Draws the curves of all selected files and frequencies in one plot. For each frequency it goes
// through every combination of the items in the lists named by presetNames; an empty presetNames
// means they are taken from the file.
void AnalysisManager::plotSelectedCombinations(const QList<PlotSelectionParameter>& setup, QStringList presetNames,
                                               bool amplitude, bool phase, PlotWidget* window)
{
    if (!m_plotHandler)
        return;
    // Grouping by file lets each file be set once for all its selected frequencies. The map is
    // ordered by file name, so the title prefix below comes from the first file in that order, not
    // the first row selected.
    const QMap<QString, FrequencySelection> files = selectedFrequencyFiles();
    m_selection->setParameters(setup);
    if (files.isEmpty())
        return;
    QString prefix;
    for (const QString& name : files.first().names)
        if (!name.isEmpty())
            prefix += name + " - ";
    QList<QDomElement> curves;
    QMap<int, AxisSetup> axes;
    QPair<QString, QString> typeTitle{"NotSpecified", ""};
    for (auto it = files.begin(); it != files.end(); ++it) {
        const bool ok = m_selection->setFile(it.key(), it->names);
        if (presetNames.isEmpty()) {
            // The file's list groups except the frequency; the range and the result are the last two.
            presetNames = m_selection->parameterNames();
            presetNames.removeAll("Frequency");
            // With the names A, B, C and D left after the frequency is removed, A and B remain.
            // With only one name left the length would be -1, for which mid() returns the whole
            // list, so it is held at 0. A list filled here is kept for the files that follow.
            presetNames = presetNames.mid(0, std::max<int>(0, presetNames.size() - 2));
        }
        if (!ok)
            continue;
        QList<int> counts;
        // Counted anew for each file, since files may hold different numbers of items in the same
        // list.
        for (const QString& name : presetNames)
            counts << m_selection->itemCount(name);
        const QList<QList<int>> combinations = indexCombinations(counts);
        // The map is reused for all frequencies of the file. Each combination overwrites the entry
        // of every preset name, so no choice from an earlier pass remains.
        QMap<QString, int> selection{{"Frequency", 0}};
        for (int frequency : it->indices) {
            selection["Frequency"] = frequency;
            QList<std::shared_ptr<PlotCurveParametric>> made;
            // There are no combinations when no lists are named or one of them has no items. The
            // frequency alone then makes the selection, and configure() is called once.
            if (combinations.isEmpty()) {
                made = m_selection->configure(selection, it->names, amplitude, phase, axes, typeTitle);
            } else {
                for (const QList<int>& c : combinations) {
                    // Counts were gathered in the order of presetNames, so the index at position j
                    // belongs to the name at position j.
                    for (int j = 0; j < c.size(); ++j)
                        selection[presetNames[j]] = c[j];
                    made += m_selection->configure(selection, it->names, amplitude, phase, axes, typeTitle);
                }
            }
            for (const auto& curve : made)
                curves << curve->toXml(true, nullptr);
        }
    }
    if (!prefix.isEmpty() && !typeTitle.second.contains(prefix))
        typeTitle.second.prepend(prefix);
    PlotSetup plot{typeTitle.first, typeTitle.second, axes};
    m_plotHandler->plotCurves(&plot, curves, window, true);
}

// Passes a list holding one empty preset. That gives one configure() call with no item chosen,
// whereas an empty list would give no call and so no curves.
void AnalysisManager::plotPreset(const QList<PlotSelectionParameter>& setup, bool amplitude, bool phase)
{
    plotSelected(setup, {QMap<QString, int>()}, amplitude, phase, nullptr);
}

void AnalysisManager::actionPerformPlotGenericSelected() { plotPreset(m_genericSetup, false, false); }

void AnalysisManager::performPlotReflectionCoefficientSelected()
{
    plotPreset(reflectionCoefficientPlotSetup(), findAction("toggleReflectionCoefficientAmplitude")->isChecked(),
               findAction("toggleReflectionCoefficientPhase")->isChecked());
}

void AnalysisManager::performPlotPeakDirectivitySelected() { plotPreset(peakDirectivityPlotSetup(), false, false); }

void AnalysisManager::performPlotPeakDirectionSelected() { plotPreset(peakDirectionPlotSetup(), false, false); }

void AnalysisManager::performPlotTE11toTM11RflctCoeff()
{
    plotPreset(reflectionCoefficientS11EHPlotSetup(), findAction("toggleRadiationPatternAmplitude")->isChecked(),
               findAction("toggleRadiationPatternPhase")->isChecked());
}

void AnalysisManager::performPlotRadiationPatternSelected()
{
    // The empty list makes plotSelectedCombinations() take the lists to combine from the file
    // itself.
    plotSelectedCombinations(fieldCutPlotSetup(), {}, findAction("toggleRadiationPatternAmplitude")->isChecked(),
                             findAction("toggleRadiationPatternPhase")->isChecked(), nullptr);
}

void AnalysisManager::performPlotRflctCoeffAtThroatSelected()
{
    plotSelectedCombinations(reflectionCoefficientModulesPlotSetup(), {},
                             findAction("toggleRadiationPatternAmplitude")->isChecked(),
                             findAction("toggleRadiationPatternPhase")->isChecked(), nullptr);
}

void AnalysisManager::performPlotTransmissionCoefficientSelectedSlot()
{
    // Naming "Generic" limits the combinations to that one list, so the file's other lists are not
    // gone through.
    plotSelectedCombinations(transmissionCoefficientModulesPlotSetup(), {"Generic"},
                             findAction("toggleRadiationPatternAmplitude")->isChecked(),
                             findAction("toggleRadiationPatternPhase")->isChecked(), nullptr);
}

// Gathers the drawings of all selected rows and hands them to the viewer in one call, each paired
// with its run's name. The run is the row's parent in the tree; defaultRun stands in when the
// parent has no name.
void AnalysisManager::showGeometries(const QString& defaultRun, const QString& title)
{
    if (!m_viewer)
        return;
    QList<QPair<QString, QString>> files;
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = elementOf(index.parent()).attribute("name", defaultRun);
        files.append({projectSubDir(run).absolutePath() + "/" + e.attribute("svg"), run});
    }
    m_viewer->showSvgFiles(files, title);
}

void AnalysisManager::performPlotGeometry() { showGeometries("Analysis", tr("Horn geometry")); }

void AnalysisManager::performPlotOriginalGeometry() { showGeometries("Optimisation", tr("Original horn geometry")); }

void AnalysisManager::performPlotOptimisedGeometry() { showGeometries("Optimisation", tr("Optimised horn geometry")); }

// Expects run rows: the optimised and the original geometry must both be direct children of the
// row's element. Rows lacking either of them, or the drawing's file name, are skipped, so one
// selection can mix runs of different kinds.
void AnalysisManager::performPlotGeometryComparison()
{
    if (!m_viewer)
        return;
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QDomElement optimised = e.firstChildElement("GeometryOptim");
        const QDomElement original = e.firstChildElement("GeometryOrig");
        if (optimised.isNull() || original.isNull())
            continue;
        const QDir folder(projectSubDir(e.attribute("name", "Optimisation")).absolutePath());
        const QString optimisedSvg = optimised.attribute("svg"), originalSvg = original.attribute("svg");
        if (optimisedSvg.isEmpty() || originalSvg.isEmpty())
            continue;
        m_viewer->compareSvgFiles(folder.absoluteFilePath(optimisedSvg), folder.absoluteFilePath(originalSvg));
    }
}

}  // namespace zoral::analysis

namespace zoral::analysis {

// Works in two passes over the same file. The first reads how many TE and TM modes propagate at
// the row's frequency; the second takes the mode spectrum at that frequency and splits it at this
// number into two colours. A row is skipped if either pass lacks the TE or the TM curve.
void AnalysisManager::performPlotApertureModalSpectraSelected()
{
    if (!m_plotHandler)
        return;
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = outermostAttribute(e, "name");
        const QDomElement subElement = enclosingSubAnalysis(e);
        const QString sub = subElement.isNull() ? QString() : subElement.attribute("name");
        const QStringList names{run, sub};
        const QString file = m_projectDir.relativeFilePath(projectSubDir(run).filePath(inheritedAttribute(e, "path")));
        QPair<QString, QString> typeTitleTE{"NotSpecified", ""}, typeTitleTM{"NotSpecified", ""};
        QMap<int, AxisSetup> axes;
        // One curve of each mode type (the "Generic" rows "TE" and "TM") for the given selection.
        using Curve = std::shared_ptr<PlotCurveParametric>;
        // The selection comes by value, so the "Generic" entry set here does not reach the caller.
        // Names are compared without regard to case and other rows are ignored; te or tm stays
        // null if its type is absent, which the callers test.
        const auto curvesByType = [&](QMap<QString, int> selection, Curve& te, Curve& tm) {
            const QStringList types = m_selection->itemNames("Generic");
            for (int c = 0; c < types.size(); ++c) {
                const bool isTE = types[c].compare("TE", Qt::CaseInsensitive) == 0;
                if (!isTE && types[c].compare("TM", Qt::CaseInsensitive) != 0)
                    continue;
                selection["Generic"] = c;
                const QList<Curve> made =
                    m_selection->configure(selection, names, true, false, axes, isTE ? typeTitleTE : typeTitleTM);
                (isTE ? te : tm) = made.isEmpty() ? nullptr : made.first();
            }
        };
        // The numbers of propagating TE and TM modes over frequency, read at the row's frequency.
        m_selection->setParameters(propagatingModesPlotSetup());
        if (!m_selection->setFile(file, names))
            continue;
        Curve countTE, countTM;
        curvesByType({}, countTE, countTM);
        if (!countTE || !countTM)
            continue;
        // Loads the samples that dataSize() and sample() read below. Both curves must be loaded
        // before the index can be checked against them.
        m_plotHandler->loadCurveData({countTE.get(), countTM.get()});
        // The index of the row's frequency, 0 if the attribute is missing or not a number. It must
        // lie within both curves, or the row is skipped.
        const int i = e.attribute("i", "0").toInt();
        if (i < 0 || static_cast<std::size_t>(i) >= countTE->dataSize() ||
            static_cast<std::size_t>(i) >= countTM->dataSize())
            continue;
        // The curve holds the count as a floating-point value; the cast cuts off any fraction, so
        // 3.0 becomes 3 modes.
        const int propagatingTE = static_cast<int>(countTE->sample(i).y());
        const int propagatingTM = static_cast<int>(countTM->sample(i).y());

        // The selection object is now switched to the spectrum, so the counts had to be read
        // first. The file has to be set again because it is tested against the new setup.
        m_selection->setParameters(modeSpectrumPlotSetup());
        if (!m_selection->setFile(file, names))
            continue;
        Curve spectrumTE, spectrumTM;
        // The same index that picked the sample in the count curves picks the frequency here, so
        // the split matches the spectrum shown.
        curvesByType({{"Frequency", i}}, spectrumTE, spectrumTM);
        if (!spectrumTE || !spectrumTM)
            continue;
        const QString prefix = run + " - " + (sub.isEmpty() ? QString() : sub + " - ");
        // The spectrum's first modes (the propagating ones) in green, the rest in red, one window
        // per mode type.
        const auto plotSpectrum = [&](PlotCurveParametric& propagating, int count, QPair<QString, QString>& typeTitle) {
            // The style is applied before the copy is made through XML, so both parts are drawn as
            // sticks and differ only in colour and range of modes.
            PlotCurveParametric::applyStickStyle(propagating);
            PlotCurveParametric rest;
            rest.fromXml(propagating.toXml(true, nullptr), nullptr);
            propagating.setCurveColor(Qt::green);
            rest.setCurveColor(Qt::red);
            // The range is a start and a length. For 10 modes starting at 0 with 3 propagating,
            // the green curve gets {0, 3} and the red one {3, 7}.
            const ParameterRange modes = propagating.parameters().value("HornModes");
            propagating.parameters()["HornModes"] = {modes.begin, count};
            rest.parameters()["HornModes"] = {count, modes.length - count};
            if (!typeTitle.second.contains(prefix))
                typeTitle.second.prepend(prefix);
            QList<QDomElement> curves;
            // A part of length zero is left out. With no propagating modes only the red curve is
            // drawn, and with all modes propagating only the green one.
            if (count != 0)
                curves << propagating.toXml(true, nullptr);
            if (modes.length - count != 0)
                curves << rest.toXml(true, nullptr);
            PlotSetup plot{typeTitle.first, typeTitle.second, axes};
            m_plotHandler->plotCurves(&plot, curves, nullptr, false);
        };
        plotSpectrum(*spectrumTE, propagatingTE, typeTitleTE);
        plotSpectrum(*spectrumTM, propagatingTM, typeTitleTM);
    }
}

}  // namespace zoral::analysis
