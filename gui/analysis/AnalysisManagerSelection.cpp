// AnalysisManagerSelection.cpp — the results tree's "Specify ..." entries: the plot data selection
// dialog opened on the result file of the clicked item, shaped by the set-up list of its kind.
#include "AnalysisManager.h"

#include "EDIQuadSelector.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"

#include <QAction>

namespace zoral::analysis {

namespace {
// One row per menu entry: createSelectionDialogs() connects the named action to specifyPlot(), and
// the rest of the row supplies that call's arguments when the action is triggered. A new entry
// therefore needs just another row, provided findAction() knows its name.
struct SpecifyEntry {
    const char* action;
    PlotSetupList (*setup)();  // null: the generic kind of the clicked item
    // True picks m_fieldCutSelector, which was built with the field-cut set-up and keeps it; false
    // picks the general dialog, which is given the row's set-up each time.
    bool fieldCut;
    const char* amplitudeToggle;  // the toggles that choose amplitude and phase, when the kind has them
    const char* phaseToggle;
};
// The connected lambdas hold references to these rows, so the table has to live as long as the
// actions; at namespace scope it does. The action and toggle names are plain strings that the
// compiler cannot check against the real actions.
const SpecifyEntry kSpecifyEntries[] = {
    {"actionPerformPlotGenericSpecified", nullptr, false, "toggleGenericAmplitude", "toggleGenericPhase"},
    {"performPlotReflectionCoefficientSpecified", reflectionCoefficientPlotSetup, false,
     "toggleReflectionCoefficientAmplitude", "toggleReflectionCoefficientPhase"},
    {"performPlotRadiationPatternSpecified", fieldCutPlotSetup, true, "toggleRadiationPatternAmplitude",
     "toggleRadiationPatternPhase"},
    {"performPlotPeakDirectivitySpecified", peakDirectivityPlotSetup, false, nullptr, nullptr},
    {"performPlotPeakDirectionSpecified", peakDirectionPlotSetup, false, nullptr, nullptr},
    {"performPlotBeamWidthsSpecified", halfBeamWidthPlotSetup, false, nullptr, nullptr},
    {"performPlotPhaseCentersSpecified", phaseCenterPlotSetup, false, nullptr, nullptr},
    {"performPlotTE11toTM11RflctCoeffSpecified", reflectionCoefficientS11EHPlotSetup, false,
     "toggleRadiationPatternAmplitude", "toggleRadiationPatternPhase"},
    {"performPlotRflctCoeffAtThroat", reflectionCoefficientModulesPlotSetup, false, "toggleRadiationPatternAmplitude",
     "toggleRadiationPatternPhase"},
    {"performPlotTransmissionCoefficientSlot", transmissionCoefficientModulesPlotSetup, false,
     "toggleRadiationPatternAmplitude", "toggleRadiationPatternPhase"},
    {"performPlotApertureModalSpectra", modeSpectrumPlotSetup, false, "toggleGenericAmplitude", "toggleGenericPhase"},
};
}  // namespace

// Replaces both dialogs with new ones over the current plot handler. The menu actions find the
// dialogs through the members at trigger time, so they need no new connection when the dialogs are
// replaced.
void AnalysisManager::createSelectionDialogs()
{
    // Read before the pointers are cleared. The actions outlive the dialogs, and connecting them
    // again on a rebuild would make one click run specifyPlot() twice.
    const bool first = m_generalSelector == nullptr;
    delete m_fieldCutSelector;
    delete m_generalSelector;
    // Cleared before the handler test, so that without a handler specifyPlot() finds null and
    // returns instead of using a deleted dialog.
    m_fieldCutSelector = m_generalSelector = nullptr;
    if (!m_plotHandler)
        return;
    m_fieldCutSelector = new EDIQuadSelector(m_plotHandler, fieldCutPlotSetup(), this);
    m_fieldCutSelector->setSpecialButton(tr("Recalculate Cuts"),
                                         QIcon(":/icons/Resources/analysis-redo-calculation.png"), true);
    // This connection ends with the dialog that sends the signal, so each new dialog needs its
    // own, unlike the actions below.
    connect(m_fieldCutSelector, &EDIQuadSelector::specialButtonPressed, this,
            &AnalysisManager::recalculateAndAnalysePlots);
    m_generalSelector = new EDIQuadSelector(m_plotHandler, ohmicLossPlotSetup(), this);
    if (!first)
        return;
    for (const SpecifyEntry& entry : kSpecifyEntries) {
        QAction* action = findAction(entry.action);
        if (!action)
            continue;
        action->setEnabled(true);
        // The set-up function, m_genericSetup and the toggles are read when the action fires, so
        // the dialog follows the state at the click and not the state at connection.
        connect(action, &QAction::triggered, this, [this, &entry] {
            const auto checked = [this](const char* toggle) {
                const QAction* a = toggle ? findAction(toggle) : nullptr;
                return a && a->isChecked();
            };
            // Kinds without toggles get amplitude true here and phase false below, since checked()
            // answers false for a null name. Peak directivity, for example, opens with (true,
            // false).
            const bool amplitude = entry.amplitudeToggle ? checked(entry.amplitudeToggle) : true;
            specifyPlot(entry.setup ? entry.setup() : m_genericSetup, entry.fieldCut, amplitude,
                        checked(entry.phaseToggle));
        });
    }
}

void AnalysisManager::specifyPlot(const QList<PlotSelectionParameter>& setup, bool fieldCut, bool amplitude, bool phase)
{
    EDIQuadSelector* dialog = fieldCut ? m_fieldCutSelector : m_generalSelector;
    const QModelIndexList selected = selectedIndexes();
    // The clicked item wins over the selection; the first selected index stands in when no click
    // is held.
    const QModelIndex index = m_clicked.isValid() ? m_clicked : (selected.isEmpty() ? QModelIndex() : selected.first());
    // A set-up has to hold exactly five parameters. The size is tested for field cuts too,
    // although their set-up is not passed on to the dialog.
    if (!dialog || !index.isValid() || setup.size() != 5)
        return;
    const QDomElement e = elementOf(index);
    const QString run = enclosingRun(e).attribute("name", "Analysis");
    const QDomElement subElement = enclosingSubAnalysis(e);
    const QString sub = subElement.isNull() ? QString() : subElement.attribute("name");
    // The path is resolved in the run's folder and then made relative to the project folder, the
    // form in which setFile() receives it.
    const QString file = m_projectDir.relativeFilePath(projectSubDir(run).filePath(inheritedAttribute(e, "path")));
    if (!fieldCut)
        dialog->setParameters(setup);
    // A false answer ends the call before show(), so the dialog is not opened for that file.
    if (!dialog->setFile(file, {run, sub}))
        return;
    dialog->setPlotCombination(amplitude, phase);
    dialog->show();
}

}  // namespace zoral::analysis
