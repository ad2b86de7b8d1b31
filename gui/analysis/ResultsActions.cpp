// ResultsActions.cpp — the table of the results tree's entries, the menus built from it, and what
// each entry does (the result windows through ResultsPlots).
#include "ResultsActions.h"

#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CommentViewer.h"
#include "ResultsPlots.h"
#include "UserMessage.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

namespace zoral::analysis {

namespace {

using A = ResultsActions;
// Start state of the amplitude half of a pair: checkable and on. Beside it kPhase starts off, so a
// fresh pair already meets the rule of keepOneChecked that one of the two is on. The single toggle
// togglePlotOnSameWidget starts on in the same way.
constexpr unsigned kAmplitude = A::Checkable | A::Checked;
constexpr unsigned kPhase = A::Checkable;
// Actions with this flag start disabled and wait for enablePlotEntries. Rows that share a key must
// agree on it, because the constructor reads the flag from the key's first row and
// enablePlotEntries reads it from the row the action was last given.
constexpr unsigned kSpecify = A::NeedsPlotHandler;

// The amplitude/phase pairs of the menus: a pair is two rows of the table.
#define ZORAL_PAIR(kind, parent, name, flags)                                                             \
    {kind,                                                                                                \
     parent,                                                                                              \
     "toggle" name "Amplitude",                                                                           \
     "Plot amplitude",                                                                                    \
     &A::keepOneChecked,                                                                                  \
     kAmplitude | (flags),                                                                                \
     nullptr,                                                                                             \
     "toggle" name "Phase",                                                                               \
     nullptr},                                                                                            \
    {                                                                                                     \
        kind, parent, "toggle" name "Phase", "Plot phase", &A::keepOneChecked, kPhase | (flags), nullptr, \
            "toggle" name "Amplitude", nullptr                                                            \
    }
#define ZORAL_SEPARATOR(kind, parent)                                         \
    {                                                                         \
        kind, parent, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr \
    }

// One row per entry of a menu, in menu order. The first row of a key makes its action (text, flags
// and icon); later rows of the key only place it (and give it their text and plot set-up).
const A::Entry kEntries[] = {
    // Entries in no menu: the menu bar's and those whose kind is chosen when the menu is built.
    {nullptr, nullptr, "actionPerformPlotGenericSelected", "Plot selected %%", &A::plotPreset, 0, nullptr, nullptr,
     nullptr},
    {nullptr, nullptr, "actionPerformPlotGenericSpecified", "Specify %% range...", &A::specify, kSpecify, nullptr,
     "Generic", nullptr},
    {nullptr, nullptr, "performPlotApertureModalSpectra", "Specify aperture modal spectra...", &A::specifyModalSpectra,
     kSpecify, modeSpectrumPlotSetup, "RadiationPattern", nullptr},
    {nullptr, nullptr, "performPlotRadiationPatternSpectrogram", "Specify field spectrogram...",
     &A::plotRadiationPatternSpectrogram, 0, nullptr, nullptr, nullptr},
    {nullptr, nullptr, "togglePlotOnSameWidget", "Plot on the same plot", &A::keepOneChecked, kAmplitude, nullptr,
     nullptr, nullptr},
    {nullptr, nullptr, "plotReturnLossFromFile", "Plot &Return Loss From File...", &A::plotReturnLossFromFile, 0,
     nullptr, nullptr, nullptr},

    // Result rows.
    {"frequency", "Cuts", "performPlotRadiationPatternSelected", "Plot all selected patterns", &A::plotCombinations, 0,
     fieldCutPlotSetup, "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("frequency", "Cuts"),
    ZORAL_PAIR("frequency", "Cuts", "RadiationPattern", 0),
    {"frequency", "Surface_Currents", "performPlotSurfaceCurrents", "Plot surface currents", &A::plot3D, 0, nullptr,
     nullptr, nullptr},
    {"frequency", "Field_Inside_Horn", "performPlotFieldInsideHorn", "Plot field inside horn", &A::plot3D, 0, nullptr,
     nullptr, nullptr},
    {"frequency", "Radiation_Pattern_3D", "performPlotRadiationPatterns3D", "Plot radiation patterns", &A::plot3D, 0,
     nullptr, nullptr, nullptr},
    {"Cuts", nullptr, "performPlotRadiationPatternSpecified", "Specify plot patterns...", &A::specify,
     kSpecify | A::FieldCut, fieldCutPlotSetup, "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("Cuts", nullptr),
    ZORAL_PAIR("Cuts", nullptr, "RadiationPattern", 0),
    ZORAL_SEPARATOR("Cuts", nullptr),
    {"Cuts", nullptr, "recalculatePlots", "Recalculate cuts...", &A::recalculatePlots, 0, nullptr, nullptr,
     ":/icons/Resources/analysis-redo-calculation.png"},
    ZORAL_SEPARATOR("Cuts", nullptr),
    {"Cuts", nullptr, "plotRadiationPatternFromFile", "Plot &Pattern Cut From File...",
     &A::plotRadiationPatternFromFile, 0, nullptr, nullptr, nullptr},
    {"Geometry", nullptr, "performPlotGeometry", "Plot horn geometry", &A::plotGeometry, 0, nullptr, "Horn geometry",
     nullptr},

#define ZORAL_GENERIC(kind, setup, selected, specified)                                                         \
    {kind, nullptr, "actionPerformPlotGenericSelected", selected, &A::plotPreset, 0, setup, nullptr, nullptr},  \
    {                                                                                                           \
        kind, nullptr, "actionPerformPlotGenericSpecified", specified, &A::specify, kSpecify, setup, "Generic", \
            nullptr                                                                                             \
    }
    ZORAL_GENERIC("Return_Loss", returnLossPlotSetup, "Plot selected return loss", "Specify return loss range..."),
    ZORAL_GENERIC("Efficiency", apertureEfficiencyPlotSetup, "Plot selected aperture efficiency",
                  "Specify aperture efficiency range..."),
    ZORAL_GENERIC("On_Axis_Directivity", onAxisDirectivityPlotSetup, "Plot selected on axis directivity",
                  "Specify on axis directivity range..."),
    ZORAL_GENERIC("Max_CXP_Level", maximumCxPolarLevelPlotSetup, "Plot selected maximum cx-polar level",
                  "Specify cx-polar level range..."),
    ZORAL_GENERIC("Max_CXP_Direction", maximumCxPolarDirectionPlotSetup,
                  "Plot selected direction of maximum cx-polar level", "Specify direction of cx-polar level range..."),
    ZORAL_GENERIC("TL_Level_Maximum", trackingLobeLevelPlotSetup, "Plot selected level of tracking lobe maximum",
                  "Specify level of tracking lobe maximum range..."),
    ZORAL_GENERIC("TL_Direction_Maximum", trackingLobeDirectionPlotSetup,
                  "Plot selected direction of tracking lobe maximum",
                  "Specify direction of tracking lobe maximum range..."),
    ZORAL_GENERIC("Ohmic_Loss", ohmicLossPlotSetup, "Plot selected ohmic loss", "Specify ohmic loss range..."),
    ZORAL_GENERIC("Transmission_Coefficient_Throat_Aperture", transmissionCoefficientS11EHPlotSetup,
                  "Plot selected transmission coefficient at throat",
                  "Specify transmission coefficient at throat range..."),
#undef ZORAL_GENERIC

    {"ReflectionCoefficients", nullptr, "performPlotReflectionCoefficientSelected",
     "Plot selected reflection coefficients", &A::plotPreset, 0, reflectionCoefficientPlotSetup,
     "ReflectionCoefficient", nullptr},
    ZORAL_SEPARATOR("ReflectionCoefficients", nullptr),
    ZORAL_PAIR("ReflectionCoefficients", nullptr, "ReflectionCoefficient", 0),
    ZORAL_SEPARATOR("ReflectionCoefficients", nullptr),
    {"ReflectionCoefficients", nullptr, "performPlotReflectionCoefficientSpecified", "Specify range and type...",
     &A::specify, kSpecify, reflectionCoefficientPlotSetup, "ReflectionCoefficient", nullptr},
    ZORAL_SEPARATOR("ReflectionCoefficients", nullptr),
    {"ReflectionCoefficients", nullptr, "plotReturnLossFromFile", "Plot &Return Loss From File...",
     &A::plotReturnLossFromFile, 0, nullptr, nullptr, nullptr},
    {"Peak_Directivity", nullptr, "performPlotPeakDirectivitySelected", "Plot peak directivity", &A::plotPreset, 0,
     peakDirectivityPlotSetup, nullptr, nullptr},
    {"Peak_Directivity", nullptr, "performPlotPeakDirectivitySpecified", "Specify peak directivity range...",
     &A::specify, kSpecify, peakDirectivityPlotSetup, nullptr, nullptr},
    {"Peak_Direction", nullptr, "performPlotPeakDirectionSelected", "Plot peak direction", &A::plotPreset, 0,
     peakDirectionPlotSetup, nullptr, nullptr},
    {"Peak_Direction", nullptr, "performPlotPeakDirectionSpecified", "Specify peak direction range...", &A::specify,
     kSpecify, peakDirectionPlotSetup, nullptr, nullptr},
    {"Beam_Widths", nullptr, "performPlotBeamWidthsSpecified", "Specify half beam widths...", &A::specify, kSpecify,
     halfBeamWidthPlotSetup, nullptr, nullptr},
    {"Phase_Centers", nullptr, "performPlotPhaseCentersSpecified", "Specify phase centers...", &A::specify, kSpecify,
     phaseCenterPlotSetup, nullptr, nullptr},
    {"S11_EH", nullptr, "performPlotTE11toTM11RflctCoeff", "Plot TE11 to TM11 reflection coefficient", &A::plotPreset,
     0, reflectionCoefficientS11EHPlotSetup, "RadiationPattern", nullptr},
    {"S11_EH", nullptr, "performPlotTE11toTM11RflctCoeffSpecified", "Specify TE11 to TM11 reflection coefficient...",
     &A::specify, kSpecify, reflectionCoefficientS11EHPlotSetup, "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("S11_EH", nullptr),
    ZORAL_PAIR("S11_EH", nullptr, "RadiationPattern", 0),
    {"Reflection_Coefficient_Throat", nullptr, "performPlotRflctCoeffAtThroat",
     "Specify reflection coefficient at throat...", &A::specify, kSpecify, reflectionCoefficientModulesPlotSetup,
     "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("Reflection_Coefficient_Throat", nullptr),
    ZORAL_PAIR("Reflection_Coefficient_Throat", nullptr, "RadiationPattern", 0),
    {"frequency", "Reflection_Coefficient_Throat", "performPlotRflctCoeffAtThroatSelected",
     "Plot selected reflection coefficients at throat", &A::plotCombinations, 0, reflectionCoefficientModulesPlotSetup,
     "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("frequency", "Reflection_Coefficient_Throat"),
    ZORAL_PAIR("frequency", "Reflection_Coefficient_Throat", "RadiationPattern", 0),
    {"Transmission_Coefficients", nullptr, "performPlotTransmissionCoefficientSlot",
     "Specify transmission coefficient...", &A::specify, kSpecify, transmissionCoefficientModulesPlotSetup,
     "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("Transmission_Coefficients", nullptr),
    ZORAL_PAIR("Transmission_Coefficients", nullptr, "RadiationPattern", 0),
    {"frequency", "Transmission_Coefficients", "performPlotTransmissionCoefficientSelectedSlot",
     "Plot selected transmission coefficients", &A::plotCombinations, A::GenericPreset,
     transmissionCoefficientModulesPlotSetup, "RadiationPattern", nullptr},
    ZORAL_SEPARATOR("frequency", "Transmission_Coefficients"),
    ZORAL_PAIR("frequency", "Transmission_Coefficients", "RadiationPattern", 0),
    ZORAL_SEPARATOR("frequency", "Aperture_Modal_Spectra"),
    {"frequency", "Aperture_Modal_Spectra", "performPlotApertureModalSpectraSelected",
     "Plot selected aperture modal spectra", &A::plotApertureModalSpectra, 0, nullptr, nullptr, nullptr},
    {"Aperture_Fields", nullptr, "performPlotApertureFields", "Specify aperture field...", &A::plotApertureFields, 0,
     nullptr, nullptr, nullptr},
    ZORAL_SEPARATOR("Aperture_Fields", nullptr),
    ZORAL_PAIR("Aperture_Fields", nullptr, "Generic", A::Exclusive),
    ZORAL_SEPARATOR("frequency", "Aperture_Fields"),
    {"frequency", "Aperture_Fields", "performPlotApertureFieldsSelected", "Plot selected aperture fields",
     &A::plotApertureFieldsSelected, 0, nullptr, nullptr, nullptr},
    {"frequency", "Aperture_Fields", "performPlotApertureFields", "Specify aperture field...", &A::plotApertureFields,
     0, nullptr, nullptr, nullptr},
    ZORAL_SEPARATOR("frequency", "Aperture_Fields"),
    ZORAL_PAIR("frequency", "Aperture_Fields", "Generic", A::Exclusive),
    {"Grid", nullptr, "performPlotUVGridSpectrogram", "Plot pattern in uv-Grid...", &A::plotUVGridSpectrogram, 0,
     nullptr, nullptr, nullptr},
    {"frequency", "Grid", "performPlotUVGridSpectrogramSelected", "Plot selected pattern in uv-Grid",
     &A::plotUVGridSpectrogramSelected, 0, nullptr, nullptr, nullptr},
    ZORAL_SEPARATOR("frequency", "Grid"),
    ZORAL_PAIR("frequency", "Grid", "Generic", A::Exclusive),
    // Result kinds whose menu is empty.
    {"Aperture_Modal_Spectra", nullptr, nullptr, nullptr, nullptr, A::NoEntry, nullptr, nullptr, nullptr},
    {"Radiation_Pattern_3D", nullptr, nullptr, nullptr, nullptr, A::NoEntry, nullptr, nullptr, nullptr},
    {"frequency", nullptr, nullptr, nullptr, nullptr, A::NoEntry, nullptr, nullptr, nullptr},

    // Run rows.
    {"Analysis", nullptr, "revertToDesign", "Revert to this design...", &A::revertToDesign, A::SingleRun, nullptr,
     "Geometry", nullptr},
    ZORAL_SEPARATOR("Analysis", nullptr),
    {"Analysis", nullptr, "performEditAnalysisComment", "Edit comments...", &A::editComment, A::Default, nullptr,
     nullptr, ":/icons/Resources/comments-edit.png"},
    {"Analysis", nullptr, "performViewAllComments", "View all comments...", &A::viewAllComments, 0, nullptr, nullptr,
     ":/icons/Resources/comments-notes.png"},
    ZORAL_SEPARATOR("Analysis", nullptr),
    {"Analysis", nullptr, "deleteAnalysis", "Delete...", &A::deleteAnalysis, 0, nullptr, nullptr, nullptr},
    {"SubAnalysis", nullptr, "exportSweSlot", "Export SWE...", &A::exportSwe, 0, nullptr, nullptr,
     ":/icons/Resources/analysis-progress.png"},
    {"SubAnalysis", nullptr, "expandBelowSelected", "Expand below", &A::expandBelowSelected, A::DefaultWhenCollapsed,
     nullptr, nullptr, ":/icons/Resources/ExpandBelow.png"},
    {"SubAnalysis", nullptr, "collapseBelowSelected", "Collapse below", &A::collapseBelowSelected,
     A::DefaultWhenExpanded, nullptr, nullptr, ":/icons/Resources/CollapseBelow.png"},
    {"Optimisation", nullptr, "revertToDesignBeforeOptim", "Revert to design before optimisation", &A::revertToDesign,
     A::SingleRun, nullptr, "GeometryOrig", nullptr},
    {"Optimisation", nullptr, "revertToDesignAfterOptim", "Revert to optimised design", &A::revertToDesign,
     A::SingleRun, nullptr, "GeometryOptim", nullptr},
    ZORAL_SEPARATOR("Optimisation", nullptr),
    {"Optimisation", nullptr, "showSummaryAndComparison", "Show summary and comparison of geometries",
     &A::showSummaryAndComparison, A::Default, nullptr, nullptr, nullptr},
    {"Optimisation", nullptr, "showOptimisationSummary", "Show summary of optimisation results",
     &A::showOptimisationSummary, 0, nullptr, nullptr, nullptr},
    {"Optimisation", nullptr, "showOptimisationIterationPlots", "Show optimisation iteration plots",
     &A::showOptimisationIterationPlots, 0, nullptr, nullptr, nullptr},
    {"Optimisation", nullptr, "performPlotGeometryComparison", "Plot comparison of geometries",
     &A::plotGeometryComparison, 0, nullptr, nullptr, nullptr},
    ZORAL_SEPARATOR("Optimisation", nullptr),
    {"Optimisation", nullptr, "performEditAnalysisComment", "Edit comments...", &A::editComment, 0, nullptr, nullptr,
     nullptr},
    {"Optimisation", nullptr, "performViewAllComments", "View all comments...", &A::viewAllComments, 0, nullptr,
     nullptr, nullptr},
    ZORAL_SEPARATOR("Optimisation", nullptr),
    {"Optimisation", nullptr, "deleteAnalysis", "Delete...", &A::deleteAnalysis, 0, nullptr, nullptr, nullptr},
    {"OptimSummary", "Optimisation", "showOptimisationSummary", "Show summary of optimisation results",
     &A::showOptimisationSummary, 0, nullptr, nullptr, nullptr},
    {"OptimIteration", "Optimisation", "showOptimisationIterationPlots", "Show optimisation iteration plots",
     &A::showOptimisationIterationPlots, 0, nullptr, nullptr, nullptr},
    {"GeometryOrig", "Optimisation", "performPlotOriginalGeometry", "Plot original horn geometry", &A::plotGeometry, 0,
     nullptr, "Original horn geometry", nullptr},
    {"GeometryOrig", "Optimisation", "revertToDesignBeforeOptim", "Revert to design before optimisation",
     &A::revertToDesign, A::SingleRun, nullptr, "GeometryOrig", nullptr},
    {"GeometryOptim", "Optimisation", "performPlotOptimisedGeometry", "Plot optimised horn geometry", &A::plotGeometry,
     0, nullptr, "Optimised horn geometry", nullptr},
    {"GeometryOptim", "Optimisation", "revertToDesignAfterOptim", "Revert to optimised design", &A::revertToDesign,
     A::SingleRun, nullptr, "GeometryOptim", nullptr},
    {"Tolerance", nullptr, "showToleranceAnalysisSummary", "Show tolerance analysis results",
     &A::showToleranceAnalysisSummary, A::Default, nullptr, nullptr, nullptr},
    {"Tolerance", nullptr, "deleteAnalysis", "Delete...", &A::deleteAnalysis, 0, nullptr, nullptr, nullptr},
};
#undef ZORAL_PAIR
#undef ZORAL_SEPARATOR

// Taken from the table itself, so a new row needs no number changed by hand. Positions in the
// table are what the actions carry in their data. Position 0 is also the fallback of triggered,
// and the row there has neither set-up nor argument.
constexpr int kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

}  // namespace

// Makes one action per distinct key and leaves the menus to build. Separators and empty kinds have
// no key and make nothing. Later rows of a key are skipped here, so they must name the same member
// as the first one, and an icon given only there is never used. For example,
// performEditAnalysisComment takes its icon from the "Analysis" row and keeps it in the
// "Optimisation" menu, whose row has none. The actions are children of the tree, not of this
// object.
ResultsActions::ResultsActions(AnalysisManager* tree) : QObject(tree), m_tree(tree)
{
    for (int i = 0; i < kEntryCount; ++i) {
        const Entry& e = kEntries[i];
        if (!e.key || m_actions.contains(e.key))
            continue;
        auto* action = new QAction(tr(e.text), tree);
        if (e.icon)
            action->setIcon(QIcon(e.icon));
        action->setCheckable(e.flags & Checkable);
        action->setChecked(e.flags & Checked);
        // The data selection dialogs behind "Specify ..." need the plot handler.
        action->setEnabled(!(e.flags & NeedsPlotHandler));
        // Gives an action a valid row before a menu has been built, which the menu bar's entries
        // depend on. build replaces the number later.
        action->setData(i);
        // Connected to triggered and not to toggled: setChecked does not emit triggered, so
        // keepOneChecked can switch the partner without starting the partner's slot in turn.
        connect(action, &QAction::triggered, this, e.member);
        m_actions.insert(e.key, action);
    }
}

ResultsActions::~ResultsActions() = default;

// To be called once the plot handler exists; until then the "Specify ..." entries stay grey.
// Actions without the flag are left alone, so the enabled state that build gives to the SingleRun
// entries is not disturbed.
void ResultsActions::enablePlotEntries()
{
    for (QAction* action : std::as_const(m_actions))
        if (kEntries[action->data().toInt()].flags & NeedsPlotHandler)
            action->setEnabled(true);
}

// Adds the rows that fit kind and parent in table order and points the shared actions at them.
// Text and row number are rewritten on each build, so an action stands for the menu built last.
// After a menu for "Return_Loss", actionPerformPlotGenericSelected plots with returnLossPlotSetup;
// after one for "Efficiency" the same action uses apertureEfficiencyPlotSetup. Two menus that
// share an action can therefore not be kept side by side.
bool ResultsActions::build(QMenu& menu, const QString& kind, const QString& parent, bool single, bool expanded)
{
    bool found = false;
    QAction* defaultAction = nullptr;
    QAction* first = nullptr;
    for (int i = 0; i < kEntryCount; ++i) {
        const Entry& e = kEntries[i];
        // A row without a parent fits under every parent. A "frequency" row below "Cuts" therefore
        // meets its own entries and also the general "frequency" row, which adds nothing. Rows
        // without a kind never fit.
        if (!e.kind || kind != e.kind || (e.parent && parent != e.parent))
            continue;
        // Set before NoEntry is looked at, so a known kind with an empty menu returns true and a
        // kind the table does not have returns false.
        found = true;
        if (e.flags & NoEntry)
            continue;
        if (!e.key) {
            menu.addSeparator();
            continue;
        }
        QAction* action = m_actions.value(e.key);
        action->setText(tr(e.text));
        // triggered reads this number at the click, and through it the slot finds the set-up, the
        // flags and the argument of the right row.
        action->setData(i);
        // Set in both directions, so an entry greyed out for several runs comes back when the next
        // menu is for one. Rows without SingleRun keep their state, which for the "Specify ..."
        // entries is the work of enablePlotEntries.
        if (e.flags & SingleRun)
            action->setEnabled(single);
        menu.addAction(action);
        if (!first)
            first = action;
        // expanded chooses between two marked rows of "SubAnalysis": "Expand below" for a
        // collapsed row, "Collapse below" for an expanded one. If more than one row qualified, the
        // last would win.
        if ((e.flags & Default) || ((e.flags & DefaultWhenCollapsed) && !expanded) ||
            ((e.flags & DefaultWhenExpanded) && expanded))
            defaultAction = action;
    }
    // A marked row goes before the first entry: in the "Analysis" menu "Edit comments..." is the
    // default although the revert entry stands above it. Without entries first is null and the
    // menu has no default.
    menu.setDefaultAction(defaultAction ? defaultAction : first);
    return found;
}

// Finds the table row behind a click through sender(), so it gives the clicked entry only while a
// slot started by one of the actions is running. Without such a sender it returns row 0, which has
// no set-up. What arg means depends on the member: the partner's key for keepOneChecked, the
// middle part of the toggle keys for the plot slots, a child element's name for revertToDesign and
// a title for plotGeometry.
const ResultsActions::Entry& ResultsActions::triggered() const
{
    const auto* action = qobject_cast<const QAction*>(sender());
    return kEntries[action ? action->data().toInt() : 0];
}

// A key without an action counts as unchecked, so a table argument that matches no pair reads as
// both toggles off and raises no error.
bool ResultsActions::checked(const QString& key) const
{
    const QAction* a = m_actions.value(key);
    return a && a->isChecked();
}

// Builds the toggle keys from arg: "ReflectionCoefficient" leads to
// toggleReflectionCoefficientAmplitude and toggleReflectionCoefficientPhase, the names that
// ZORAL_PAIR makes. Rows with the same arg share one pair, so a choice made in the "Cuts" menu
// also holds for "S11_EH", as both use "RadiationPattern".
std::pair<bool, bool> ResultsActions::amplitudePhase(const Entry& entry) const
{
    // A row without an argument has no toggles and reports both as off. specify needs a different
    // answer for amplitude and tests arg itself.
    if (!entry.arg)
        return {false, false};
    const QString pair = QString("toggle") + entry.arg;
    return {checked(pair + "Amplitude"), checked(pair + "Phase")};
}

// Restores the rule of a pair after a click. Qt has already switched the clicked action when this
// runs, so self shows its new state. With amplitude on and phase off, a click on amplitude leaves
// both off, and the last test then turns phase on. In a pair that is not exclusive both may be on
// together.
void ResultsActions::keepOneChecked()
{
    const Entry& e = triggered();
    QAction* self = m_actions.value(e.key);
    QAction* partner = e.arg ? m_actions.value(e.arg) : nullptr;
    // togglePlotOnSameWidget ends here: it has no argument, hence no partner, and may be switched
    // off by itself.
    if (!self || !partner)
        return;
    // In an exclusive pair the partner becomes the opposite of the clicked toggle: phase on puts
    // amplitude off, and phase off puts amplitude on again. The test after this one can then no
    // longer hold.
    if (e.flags & Exclusive)
        partner->setChecked(!self->isChecked());
    if (!self->isChecked() && !partner->isChecked())
        partner->setChecked(true);
}

void ResultsActions::expandBelowSelected()
{
    for (const QModelIndex& i : m_tree->selectedRows())
        m_tree->expandRecursively(i);
}

// Folds the selected rows themselves without a walk through their descendants, whereas
// expandBelowSelected opens the whole subtree.
void ResultsActions::collapseBelowSelected()
{
    for (const QModelIndex& i : m_tree->selectedRows())
        m_tree->collapse(i);
}

// arg names the child of the run that holds the wanted design: "Geometry" for an analysis,
// "GeometryOrig" or "GeometryOptim" for the state before or after an optimisation. childPath makes
// the path that the signal carries. The run is m_contextRun, not the selection, and while that is
// empty nothing is emitted.
void ResultsActions::revertToDesign()
{
    const Entry& e = triggered();
    if (!m_tree->m_contextRun.isEmpty() && e.arg)
        emit m_tree->revertToDesign(m_tree->setup()->childPath(m_tree->m_contextRun, e.arg));
}

// Works on the clicked row alone, however many rows are selected. The signal carries the names of
// the run and the sub-analysis around that row, each empty when the row lies in none.
void ResultsActions::exportSwe()
{
    const SetupRow row = ProjectSetup::row(m_tree->m_clicked);
    emit m_tree->exportSwe({row.run, row.sub});
}

// Deletes the runs behind the selected rows after a single question for all of them. The order
// matters: collect the names, find the windows that show the results, ask, close windows, and only
// then delete. Nothing is changed before the answer, so a "No" leaves project and windows as they
// were.
void ResultsActions::deleteAnalysis()
{
    const QModelIndexList selected = m_tree->selectedRows();
    if (selected.isEmpty())
        return;
    // The runs, taken before the first deletion changes the model under the indexes.
    QStringList runs;
    // A row inside a run stands for the whole run, and a run counts once: two frequency rows of
    // one run and the row of a second run give two names.
    for (const QModelIndex& index : selected) {
        const SetupRow row = ProjectSetup::row(index);
        if (row.hasRun && !runs.contains(row.run))
            runs << row.run;
    }
    QList<QPair<QMdiSubWindow*, QStringList>> affected;
    // The 3D windows of the runs ask the analysis program for the runs' stored results: they close
    // with the runs whatever the answer about the plots, and the question names them.
    QList<QMdiSubWindow*> views;
    // Without a viewer no window is known. Both lists stay empty, and the shorter question is
    // asked.
    if (m_tree->m_viewer) {
        affected = ProjectSetup::windowsUsingRunFiles(m_tree->m_viewer->plotWindowFiles(), runs);
        views = m_tree->m_viewer->resultWindowsOfRuns(runs);
    }
    QString closing;
    if (!views.isEmpty()) {
        closing = tr("These windows show results of the selected analyses and close with them:\n");
        for (QMdiSubWindow* view : views)
            closing += view->windowTitle() + "\n";
    }
    QMessageBox::StandardButton answer;
    // "Ignore" is offered only when plots use the files, because it differs from "Yes" just in
    // leaving those plots open. The 3D windows are named in either question, as neither answer
    // spares them.
    if (affected.isEmpty()) {
        QString text =
            tr("Are you sure?\n\nThis will delete all files and directories created for the "
               "selected analyses from disk!");
        if (!closing.isEmpty())
            text += "\n\n" + closing;
        answer = m_tree->m_ask("ZORAL", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    } else {
        QString text = tr("The following plots use data from files that will be deleted:\n\n");
        for (const auto& [window, files] : affected) {
            text += window->windowTitle() + ", uses:\n";
            for (const QString& file : files)
                text += file + "\n";
            text += "\n";
        }
        if (!closing.isEmpty())
            text += closing + "\n";
        text +=
            tr("Choose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the data files and "
               "plots.\nChoose 'Ignore' if you only wish to delete the data files.\n");
        answer =
            m_tree->m_ask("ZORAL", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore, QMessageBox::No);
    }
    // Tests for the two consenting answers and not for "No", so that another result of the
    // question cancels as well.
    if (answer != QMessageBox::Yes && answer != QMessageBox::Ignore)
        return;
    // After "Ignore" the plots stay on screen while their data files go.
    if (answer == QMessageBox::Yes)
        for (const auto& window : affected)
            window.first->close();
    // Closed before the deletion saves the project, so that none of them is saved with it.
    for (QMdiSubWindow* view : views)
        view->close();
    // Each element is looked up by name right before its deletion, since deleting the run before
    // it has changed the document. findElement throws TError for a name that is no longer there.
    for (const QString& run : runs)
        m_tree->setup()->deleteAnalysisFiles(m_tree->setup()->findElement(run));
}

// Passes an empty run name, where editComment names one run per selected row. Both do nothing
// while there is no comment viewer.
void ResultsActions::viewAllComments()
{
    if (m_tree->m_commentViewer)
        m_tree->m_commentViewer->showForRun(m_tree, QString());
}

// Calls the viewer once for each selected row, so after several rows the last call decides what it
// was asked for last. A row without a name is passed as "Analysis".
void ResultsActions::editComment()
{
    if (!m_tree->m_commentViewer)
        return;
    for (const QModelIndex& i : m_tree->selectedRows())
        m_tree->m_commentViewer->showForRun(m_tree, ProjectSetup::row(i).nameOr("Analysis"));
}

void ResultsActions::showOptimisationSummary() { m_tree->plots()->showOptimisationSummary(); }

// Joins two entries that the "Optimisation" menu also offers singly, the summary before the
// comparison.
void ResultsActions::showSummaryAndComparison()
{
    m_tree->plots()->showOptimisationSummary();
    m_tree->plots()->compareGeometries();
}

void ResultsActions::showOptimisationIterationPlots() { m_tree->plots()->showIterationPlots(); }

void ResultsActions::showToleranceAnalysisSummary() { m_tree->plots()->showToleranceSummary(); }

// Serves three keys. performPlotGeometry belongs to an analysis; the other two, for the original
// and the optimised geometry, belong to an optimisation, so a key other than the first selects
// "Optimisation". The window title comes from arg and is translated here.
void ResultsActions::plotGeometry()
{
    const Entry& e = triggered();
    m_tree->plots()->showGeometries(QString(e.key) == "performPlotGeometry" ? "Analysis" : "Optimisation",
                                    tr(e.arg ? e.arg : "Horn geometry"));
}

void ResultsActions::plotGeometryComparison() { m_tree->plots()->compareGeometries(); }

// Plots with the row's own set-up list, which is how one slot serves many kinds of result. The map
// of preset rows is empty, so this call pins no list group to a row. Most of its table rows have
// no argument and send both flags as false; "ReflectionCoefficients" and "S11_EH" follow their
// toggles.
void ResultsActions::plotPreset()
{
    const Entry& e = triggered();
    const auto [amplitude, phase] = amplitudePhase(e);
    m_tree->plots()->plotSelected(e.setup ? e.setup() : PlotSetupList(), {QMap<QString, int>()}, amplitude, phase,
                                  nullptr);
}

// Differs from plotPreset in that no map of preset rows is passed, but a list of names. That list
// is empty except for rows flagged GenericPreset, which is the case for
// "Transmission_Coefficients" frequencies and sends "Generic".
void ResultsActions::plotCombinations()
{
    const Entry& e = triggered();
    const auto [amplitude, phase] = amplitudePhase(e);
    m_tree->plots()->plotSelectedCombinations(e.setup ? e.setup() : PlotSetupList(),
                                              e.flags & GenericPreset ? QStringList{"Generic"} : QStringList(),
                                              amplitude, phase, nullptr);
}

// Passes the row's set-up on for a choice by the user. performPlotPeakDirectivitySpecified has no
// argument and goes out with amplitude true and phase false. "Specify range and type..." of
// "ReflectionCoefficients" has one and takes both values from its toggles. FieldCut is passed on
// as a flag and is set only for the patterns of "Cuts".
void ResultsActions::specify()
{
    const Entry& e = triggered();
    // Without a pair, amplitude.
    const bool amplitude = e.arg ? amplitudePhase(e).first : true;
    m_tree->plots()->specifyPlot(e.setup ? e.setup() : PlotSetupList(), e.flags & FieldCut, amplitude,
                                 amplitudePhase(e).second);
}

void ResultsActions::specifyModalSpectra()
{
    // An entry of no menu, kept for trials of the spectra's selection: it says so before it opens.
    zoral::values::showUserMessage(zoral::values::MessageKind::Information, "Caution!",
                                   "Only for test purposes - remove or disable before release!");
    // A direct call keeps sender() as it is, so specify still finds the clicked action's row, with
    // modeSpectrumPlotSetup and the "RadiationPattern" toggles.
    specify();
}

void ResultsActions::recalculatePlots() { m_tree->plots()->recalculatePlots(); }

void ResultsActions::plotApertureModalSpectra() { m_tree->plots()->plotApertureModalSpectra(); }

// Reads the toggles by their full keys because the table rows of this entry have no argument for
// amplitudePhase. All rows of the "Generic" pair are exclusive, so one of the two values is true
// and the other false.
void ResultsActions::plotApertureFields()
{
    m_tree->plots()->plotApertureFields(checked("toggleGenericAmplitude"), checked("toggleGenericPhase"));
}

// Uses the same pair as plotApertureFields, so a switch made in the menu of "Aperture_Fields" also
// holds for its frequency rows.
void ResultsActions::plotApertureFieldsSelected()
{
    m_tree->plots()->plotApertureFieldsSelected(checked("toggleGenericAmplitude"), checked("toggleGenericPhase"));
}

void ResultsActions::plotRadiationPatternSpectrogram() { m_tree->plots()->radiationPatternSpectrogram(); }

void ResultsActions::plotUVGridSpectrogram() { m_tree->plots()->uvGridSpectrogram(); }

// Phase alone says enough: the pair is exclusive, and phase off means amplitude on. The pair is
// shared with the aperture fields, so a choice made there applies here too.
void ResultsActions::plotUVGridSpectrogramSelected()
{
    m_tree->plots()->uvGridSpectrogramSelected(checked("toggleGenericPhase"));
}

// The key itself is the argument that tells surface currents, the field inside the horn and the 3D
// patterns apart. A key renamed in the table therefore changes what open3DPlots receives.
void ResultsActions::plot3D()
{
    const QString key = triggered().key;
    m_tree->plots()->open3DPlots(key);
}

// The key stands in the table twice, once without a kind and once for "ReflectionCoefficients".
// Nothing of the row is read here, so it does not matter which of them the action last showed.
void ResultsActions::plotReturnLossFromFile() { m_tree->plots()->returnLossFromFile(); }

void ResultsActions::plotRadiationPatternFromFile() { m_tree->plots()->patternFromFile(); }

}  // namespace zoral::analysis
