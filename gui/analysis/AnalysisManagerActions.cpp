// AnalysisManagerActions.cpp — the results tree's actions and context menu: what the selection is,
// which entries its menu offers, clicks and double clicks, expanding, the amplitude/phase choices
// and the descriptions of the selection that the plot actions use.
#include "AnalysisManager.h"

#include "CommentViewer.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "ResultSelection.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"

#include <QAction>
#include <QCursor>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace zoral::analysis {

namespace {

// The result kinds whose menu the result table or the generic table gives.
const QStringList kResultKinds = {"frequency",
                                  "Cuts",
                                  "Geometry",
                                  "Return_Loss",
                                  "Efficiency",
                                  "On_Axis_Directivity",
                                  "Max_CXP_Level",
                                  "Max_CXP_Direction",
                                  "TL_Level_Maximum",
                                  "TL_Direction_Maximum",
                                  "ReflectionCoefficients",
                                  "Peak_Directivity",
                                  "Peak_Direction",
                                  "Beam_Widths",
                                  "Phase_Centers",
                                  "Ohmic_Loss",
                                  "S11_EH",
                                  "Reflection_Coefficient_Throat",
                                  "Transmission_Coefficient_Throat_Aperture",
                                  "Transmission_Coefficients",
                                  "Aperture_Modal_Spectra",
                                  "Aperture_Fields",
                                  "Grid",
                                  "Radiation_Pattern_3D"};

// One result kind served by the two shared generic actions. The setup function is called when the
// menu is built, not when this table is, so each menu starts from a newly made setup list.
struct GenericKind {
    const char* kind;
    PlotSetupList (*setup)();
    const char* selectedText;
    const char* specifyText;
};
// A kind added here must also stand in kResultKinds, because buildContextMenu searches this table
// only after finding the kind in that list. The texts are stored untranslated and pass through
// tr() when the menu is built.
const GenericKind kGenericKinds[] = {
    {"Return_Loss", returnLossPlotSetup, "Plot selected return loss", "Specify return loss range..."},
    {"Efficiency", apertureEfficiencyPlotSetup, "Plot selected aperture efficiency",
     "Specify aperture efficiency range..."},
    {"On_Axis_Directivity", onAxisDirectivityPlotSetup, "Plot selected on axis directivity",
     "Specify on axis directivity range..."},
    {"Max_CXP_Level", maximumCxPolarLevelPlotSetup, "Plot selected maximum cx-polar level",
     "Specify cx-polar level range..."},
    {"Max_CXP_Direction", maximumCxPolarDirectionPlotSetup, "Plot selected direction of maximum cx-polar level",
     "Specify direction of cx-polar level range..."},
    {"TL_Level_Maximum", trackingLobeLevelPlotSetup, "Plot selected level of tracking lobe maximum",
     "Specify level of tracking lobe maximum range..."},
    {"TL_Direction_Maximum", trackingLobeDirectionPlotSetup, "Plot selected direction of tracking lobe maximum",
     "Specify direction of tracking lobe maximum range..."},
    {"Ohmic_Loss", ohmicLossPlotSetup, "Plot selected ohmic loss", "Specify ohmic loss range..."},
    {"Transmission_Coefficient_Throat_Aperture", transmissionCoefficientS11EHPlotSetup,
     "Plot selected transmission coefficient at throat", "Specify transmission coefficient at throat range..."},
};

}  // namespace

// Creates an action owned by this view and files it under its key. The slot arrives as a SLOT()
// string, so a misspelt name is noticed only at run time, when the connection fails, and not by
// the compiler.
QAction* AnalysisManager::makeAction(const QString& text, const QString& key, const char* member, bool checkable,
                                     bool checked, const QString& icon)
{
    auto* action = new QAction(text, this);
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    // The checked state counts only for a checkable action, so for the plain entries the last flag
    // has no visible effect.
    action->setCheckable(checkable);
    action->setChecked(checked);
    if (member)
        connect(action, SIGNAL(triggered()), this, member);
    else
        // Entries whose window is not part of this program yet are shown but disabled (the data
        // selection entries are enabled once the plot handler is there).
        action->setEnabled(false);
    // The key is the only way the menu tables and the toggle slots find the action. A second
    // action under the same key would take the first one's place in the map, so keys must stay
    // unique even where the visible texts repeat, as with the several "Plot amplitude" entries.
    m_actions.insert(key, action);
    return action;
}

QAction* AnalysisManager::findAction(const QString& slot) const { return m_actions.value(slot); }

// Makes the actions once; the menus only pick from them afterwards, so this must run before the
// first context menu is built. Enabled and checked states therefore live on from one menu to the
// next.
void AnalysisManager::createActions()
{
    m_commentViewer = new CommentViewer(this);
    makeAction("Expand below", "expandBelowSelected", SLOT(expandBelowSelected()), false, false,
               ":/icons/Resources/ExpandBelow.png");
    makeAction("Collapse below", "collapseBelowSelected", SLOT(collapseBelowSelected()), false, false,
               ":/icons/Resources/CollapseBelow.png");
    makeAction("Recalculate cuts...", "recalculatePlots", SLOT(recalculatePlots()), false, false,
               ":/icons/Resources/analysis-redo-calculation.png");
    makeAction("Export SWE...", "exportSweSlot", SLOT(exportSweSlot()), false, false,
               ":/icons/Resources/analysis-progress.png");
    makeAction(tr("Revert to this design..."), "revertToDesign", SLOT(revertToDesign()));
    makeAction(tr("Delete..."), "deleteAnalysis", SLOT(deleteAnalysis()));
    makeAction(tr("Revert to design before optimisation"), "revertToDesignBeforeOptim",
               SLOT(revertToDesignBeforeOptim()));
    makeAction(tr("Revert to optimised design"), "revertToDesignAfterOptim", SLOT(revertToDesignAfterOptim()));
    makeAction(tr("Show summary and comparison of geometries"), "showSummaryAndComparison",
               SLOT(showSummaryAndComparison()));
    makeAction(tr("Show summary of optimisation results"), "showOptimisationSummary", SLOT(showOptimisationSummary()));
    makeAction(tr("Show optimisation iteration plots"), "showOptimisationIterationPlots",
               SLOT(showOptimisationIterationPlots()));
    makeAction("View all comments...", "performViewAllComments", SLOT(performViewAllComments()), false, false,
               ":/icons/Resources/comments-notes.png");
    makeAction("Edit comments...", "performEditAnalysisComment", SLOT(performEditAnalysisComment()), false, false,
               ":/icons/Resources/comments-edit.png");
    makeAction(tr("Show tolerance analysis results"), "showToleranceAnalysisSummary",
               SLOT(showToleranceAnalysisSummary()));
    makeAction(tr("Plot horn geometry"), "performPlotGeometry", SLOT(performPlotGeometry()));
    // The %% in this text and the next is a placeholder: buildContextMenu replaces both texts with
    // those of the clicked kind before the entries are shown.
    makeAction(tr("Plot selected %%"), "actionPerformPlotGenericSelected", SLOT(actionPerformPlotGenericSelected()));
    makeAction(tr("Specify %% range..."), "actionPerformPlotGenericSpecified", nullptr);
    makeAction(tr("Plot original horn geometry"), "performPlotOriginalGeometry", SLOT(performPlotOriginalGeometry()));
    makeAction(tr("Plot optimised horn geometry"), "performPlotOptimisedGeometry",
               SLOT(performPlotOptimisedGeometry()));
    makeAction(tr("Plot comparison of geometries"), "performPlotGeometryComparison",
               SLOT(performPlotGeometryComparison()));
    makeAction(tr("Plot selected reflection coefficients"), "performPlotReflectionCoefficientSelected",
               SLOT(performPlotReflectionCoefficientSelected()));
    // Amplitude starts ticked and phase unticked, so the pair begins with one choice made. The
    // toggle slots keep it that way by never leaving both unticked.
    makeAction(tr("Plot amplitude"), "toggleReflectionCoefficientAmplitude",
               SLOT(toggleReflectionCoefficientAmplitude()), true, true);
    makeAction(tr("Plot phase"), "toggleReflectionCoefficientPhase", SLOT(toggleReflectionCoefficientPhase()), true,
               false);
    makeAction(tr("Specify range and type..."), "performPlotReflectionCoefficientSpecified", nullptr);
    makeAction(tr("Specify plot patterns..."), "performPlotRadiationPatternSpecified", nullptr);
    makeAction(tr("Plot all selected patterns"), "performPlotRadiationPatternSelected",
               SLOT(performPlotRadiationPatternSelected()));
    makeAction(tr("Plot amplitude"), "toggleRadiationPatternAmplitude", SLOT(toggleRadiationPatternAmplitude()), true,
               true);
    makeAction(tr("Plot phase"), "toggleRadiationPatternPhase", SLOT(toggleRadiationPatternPhase()), true, false);
    makeAction(tr("Specify field spectrogram..."), "performPlotRadiationPatternSpectrogram",
               SLOT(performPlotRadiationPatternSpectrogram()));
    makeAction(tr("Plot peak directivity"), "performPlotPeakDirectivitySelected",
               SLOT(performPlotPeakDirectivitySelected()));
    makeAction(tr("Specify peak directivity range..."), "performPlotPeakDirectivitySpecified", nullptr);
    makeAction(tr("Plot peak direction"), "performPlotPeakDirectionSelected", SLOT(performPlotPeakDirectionSelected()));
    makeAction(tr("Specify peak direction range..."), "performPlotPeakDirectionSpecified", nullptr);
    makeAction(tr("Specify half beam widths..."), "performPlotBeamWidthsSpecified", nullptr);
    makeAction(tr("Specify phase centers..."), "performPlotPhaseCentersSpecified", nullptr);
    makeAction(tr("Plot TE11 to TM11 reflection coefficient"), "performPlotTE11toTM11RflctCoeff",
               SLOT(performPlotTE11toTM11RflctCoeff()));
    makeAction(tr("Specify TE11 to TM11 reflection coefficient..."), "performPlotTE11toTM11RflctCoeffSpecified",
               nullptr);
    makeAction(tr("Specify reflection coefficient at throat..."), "performPlotRflctCoeffAtThroat", nullptr);
    makeAction(tr("Plot selected reflection coefficients at throat"), "performPlotRflctCoeffAtThroatSelected",
               SLOT(performPlotRflctCoeffAtThroatSelected()));
    makeAction(tr("Specify transmission coefficient..."), "performPlotTransmissionCoefficientSlot", nullptr);
    makeAction(tr("Plot selected transmission coefficients"), "performPlotTransmissionCoefficientSelectedSlot",
               SLOT(performPlotTransmissionCoefficientSelectedSlot()));
    makeAction(tr("Specify aperture modal spectra..."), "performPlotApertureModalSpectra", nullptr);
    makeAction(tr("Plot selected aperture modal spectra"), "performPlotApertureModalSpectraSelected",
               SLOT(performPlotApertureModalSpectraSelected()));
    makeAction(tr("Specify aperture field..."), "performPlotApertureFields", SLOT(performPlotApertureFields()));
    makeAction(tr("Plot selected aperture fields"), "performPlotApertureFieldsSelected",
               SLOT(performPlotApertureFieldsSelected()));
    makeAction(tr("Plot pattern in uv-Grid..."), "performPlotUVGridSpectrogram", SLOT(performPlotUVGridSpectrogram()));
    makeAction(tr("Plot selected pattern in uv-Grid"), "performPlotUVGridSpectrogramSelected",
               SLOT(performPlotUVGridSpectrogramSelected()));
    // This pair also starts with exactly one ticked, but its slots are stricter than the others:
    // amplitude and phase exclude each other.
    makeAction(tr("Plot amplitude"), "toggleGenericAmplitude", SLOT(toggleGenericAmplitude()), true, true);
    makeAction(tr("Plot phase"), "toggleGenericPhase", SLOT(toggleGenericPhase()), true, false);
    makeAction(tr("Plot on the same plot"), "togglePlotOnSameWidget", SLOT(togglePlotOnSameWidget()), true, true);
    makeAction(tr("Plot surface currents"), "performPlotSurfaceCurrents", nullptr);
    makeAction(tr("Plot field inside horn"), "performPlotFieldInsideHorn", nullptr);
    makeAction(tr("Plot radiation patterns"), "performPlotRadiationPatterns3D", nullptr);
    makeAction(tr("Plot &Return Loss From File..."), "plotReturnLossFromFile", SLOT(plotReturnLossFromFile()));
    makeAction(tr("Plot &Pattern Cut From File..."), "plotRadiationPatternFromFile",
               SLOT(plotRadiationPatternFromFile()));
    // Has to come last, as it looks up the three 3D entries made just above, enables them and
    // connects them.
    connect3DPlotActions();
}

// A node that is not an element gives a null element. Reading an attribute from that returns the
// default passed in, which is why callers can ask for attributes without checking first.
QDomElement AnalysisManager::elementOf(const QModelIndex& index) const
{
    return DomModel::nodeFromIndex(index).toElement();
}

// Records what the selection is for buildContextMenu: m_uniform tells whether all rows share both
// their own and their parent's node name. Two "frequency" rows under "Cuts" are uniform; one under
// "Cuts" and one under "Grid" are not, since they need different menus. An empty selection counts
// as not uniform.
void AnalysisManager::analyseSelection(const QModelIndexList& selected)
{
    m_uniform = false;
    m_kind.clear();
    m_parentKind.clear();
    if (selected.isEmpty())
        return;
    const QDomNode first = DomModel::nodeFromIndex(selected.first());
    const QString name = first.nodeName(), parentName = first.parentNode().nodeName();
    m_uniform = true;
    // Starts at 1 because the first row is the one compared with, so a single row is uniform
    // without any comparison. The loop ends at the first row that differs.
    for (int i = 1; i < selected.size() && m_uniform; ++i) {
        const QDomNode n = DomModel::nodeFromIndex(selected[i]);
        if (n.nodeName() != name || n.parentNode().nodeName() != parentName)
            m_uniform = false;
    }
    // The names of the first row are stored even when the others differ, so m_kind means something
    // for the whole selection only while m_uniform is true.
    m_kind = name;
    m_parentKind = parentName;
    // A run is remembered only for a single row. Several rows may belong to different runs, so the
    // name is cleared for them.
    if (selected.size() == 1) {
        const QDomElement run = enclosingRun(elementOf(currentIndex()));
        if (!run.isNull())
            m_contextRun = run.attribute("name");
    } else {
        m_contextRun.clear();
    }
}

// A null entry stands for a separator, which lets the menus be written as plain lists. The menu
// does not take ownership of the actions; they remain children of this view.
void AnalysisManager::addEntries(const QList<QAction*>& entries)
{
    for (QAction* a : entries) {
        if (!a) {
            m_menu.addSeparator();
            continue;
        }
        m_menu.addAction(a);
    }
}

// Fills m_menu from m_uniform, m_kind and m_parentKind, so analyseSelection must have run first.
// Result kinds are tried first, then the rows that stand for whole runs and their parts. Both the
// right click and the double click come through here, which keeps the default entry in the menu
// and the double click the same.
void AnalysisManager::buildContextMenu()
{
    if (!m_uniform)
        return;
    // Clearing deletes only the actions the menu itself owns, such as its separators. The shared
    // actions have this view as parent and survive, so they can be added again.
    m_menu.clear();
    m_menu.setDefaultAction(nullptr);
    // An unknown key gives null, which addEntries would show as a separator, so a misspelt key
    // here makes an entry vanish without an error.
    auto a = [this](const char* slot) { return m_actions.value(slot); };
    QAction* const sep = nullptr;
    // This pair is not used for radiation patterns alone: the S11_EH, throat reflection and
    // transmission menus offer it too, so ticking phase in one of them changes the choice in the
    // others.
    const QList<QAction*> patternPair = {a("toggleRadiationPatternAmplitude"), a("toggleRadiationPatternPhase")};
    const QList<QAction*> genericPair = {a("toggleGenericAmplitude"), a("toggleGenericPhase")};
    const QList<QAction*> reflectionPair = {a("toggleReflectionCoefficientAmplitude"),
                                            a("toggleReflectionCoefficientPhase")};
    QList<QAction*> entries;
    QAction* defaultAction = nullptr;
    const QString& k = m_kind;
    const QString& p = m_parentKind;
    // A kind in this list never reaches the run rows further down, even if its menu turns out
    // empty. m_uniform stays true in this branch.
    if (kResultKinds.contains(k)) {
        const GenericKind* generic = nullptr;
        for (const GenericKind& g : kGenericKinds)
            if (k == g.kind)
                generic = &g;
        // "frequency" rows occur below many result kinds, so the parent's name decides which plot
        // they offer. The first matching branch wins.
        if (k == "frequency" && p == "Cuts")
            entries = QList<QAction*>{a("performPlotRadiationPatternSelected"), sep} + patternPair;
        else if (k == "frequency" && p == "Surface_Currents")
            entries = {a("performPlotSurfaceCurrents")};
        else if (k == "frequency" && p == "Field_Inside_Horn")
            entries = {a("performPlotFieldInsideHorn")};
        else if (k == "frequency" && p == "Radiation_Pattern_3D")
            entries = {a("performPlotRadiationPatterns3D")};
        else if (k == "Cuts")
            entries = QList<QAction*>{a("performPlotRadiationPatternSpecified"), sep} + patternPair +
                      QList<QAction*>{sep, a("recalculatePlots"), sep, a("plotRadiationPatternFromFile")};
        else if (k == "Geometry")
            entries = {a("performPlotGeometry")};
        else if (generic) {
            // Setup and texts are kept in members because the two generic actions serve every kind
            // in the table and cannot tell by themselves which one was clicked. They describe the
            // menu built last: for "Efficiency" the entry reads "Plot selected aperture
            // efficiency" until another generic kind's menu is built.
            m_genericSetup = generic->setup();
            m_genericSelectedText = tr(generic->selectedText);
            m_genericSpecifyText = tr(generic->specifyText);
            QAction* selected = a("actionPerformPlotGenericSelected");
            QAction* specify = a("actionPerformPlotGenericSpecified");
            selected->setText(m_genericSelectedText);
            specify->setText(m_genericSpecifyText);
            // An empty text would drop its entry from the menu. Every row of the present table has
            // both texts, so both entries appear.
            if (!m_genericSelectedText.isEmpty())
                entries << selected;
            if (!m_genericSpecifyText.isEmpty())
                entries << specify;
            // The plot of the selection is preferred as default; the range entry takes over only
            // when the first has no text.
            defaultAction = m_genericSelectedText.isEmpty() ? specify : selected;
        } else if (k == "ReflectionCoefficients")
            entries =
                QList<QAction*>{a("performPlotReflectionCoefficientSelected"), sep} + reflectionPair +
                QList<QAction*>{sep, a("performPlotReflectionCoefficientSpecified"), sep, a("plotReturnLossFromFile")};
        else if (k == "Peak_Directivity")
            entries = {a("performPlotPeakDirectivitySelected"), a("performPlotPeakDirectivitySpecified")};
        else if (k == "Peak_Direction")
            entries = {a("performPlotPeakDirectionSelected"), a("performPlotPeakDirectionSpecified")};
        else if (k == "Beam_Widths")
            entries = {a("performPlotBeamWidthsSpecified")};
        else if (k == "Phase_Centers")
            entries = {a("performPlotPhaseCentersSpecified")};
        else if (k == "S11_EH")
            entries = QList<QAction*>{a("performPlotTE11toTM11RflctCoeff"),
                                      a("performPlotTE11toTM11RflctCoeffSpecified"), sep} +
                      patternPair;
        else if (k == "Reflection_Coefficient_Throat")
            entries = QList<QAction*>{a("performPlotRflctCoeffAtThroat"), sep} + patternPair;
        else if (k == "frequency" && p == "Reflection_Coefficient_Throat")
            entries = QList<QAction*>{a("performPlotRflctCoeffAtThroatSelected"), sep} + patternPair;
        else if (k == "Transmission_Coefficients")
            entries = QList<QAction*>{a("performPlotTransmissionCoefficientSlot"), sep} + patternPair;
        else if (k == "frequency" && p == "Transmission_Coefficients")
            entries = QList<QAction*>{a("performPlotTransmissionCoefficientSelectedSlot"), sep} + patternPair;
        else if (k == "frequency" && p == "Aperture_Modal_Spectra")
            entries = {sep, a("performPlotApertureModalSpectraSelected")};
        else if (k == "Aperture_Fields")
            entries = QList<QAction*>{a("performPlotApertureFields"), sep} + genericPair;
        else if (k == "frequency" && p == "Aperture_Fields")
            entries =
                QList<QAction*>{sep, a("performPlotApertureFieldsSelected"), a("performPlotApertureFields"), sep} +
                genericPair;
        else if (k == "Grid")
            entries = {a("performPlotUVGridSpectrogram")};
        else if (k == "frequency" && p == "Grid")
            entries = QList<QAction*>{a("performPlotUVGridSpectrogramSelected"), sep} + genericPair;
        // "Aperture_Modal_Spectra", "Radiation_Pattern_3D" and "frequency" elsewhere: an empty menu.
        addEntries(entries);
        // Without a default chosen above, the first entry that is not a separator is taken. For a
        // "frequency" row under "Aperture_Fields" the list begins with a separator, so the default
        // is "performPlotApertureFieldsSelected". An empty list leaves no default.
        if (!defaultAction)
            for (QAction* e : entries)
                if (e) {
                    defaultAction = e;
                    break;
                }
        m_menu.setDefaultAction(defaultAction);
        return;
    }

    // From here on m_uniform is cleared and set again only when a row of the table matches. A kind
    // the table does not know thus ends with an empty menu and m_uniform false, and catchClick
    // then shows no popup.
    m_uniform = false;
    const bool single = selectedIndexes().size() == 1;
    // One kind of run row with its menu. A null among the entries is a separator, and a null
    // defaultSlot means the default depends on whether the row is expanded.
    struct RunRow {
        const char* kind;
        const char* parent;  // nullptr: any
        QList<const char*> entries;
        const char* defaultSlot;
    };
    // The strings are keys of m_actions and must match those given in createActions, because the
    // loop below uses the actions it finds without testing for null.
    const RunRow rows[] = {
        {"Analysis",
         nullptr,
         {"revertToDesign", nullptr, "performEditAnalysisComment", "performViewAllComments", nullptr, "deleteAnalysis"},
         "performEditAnalysisComment"},
        {"SubAnalysis", nullptr, {"exportSweSlot", "expandBelowSelected", "collapseBelowSelected"}, nullptr},
        {"Optimisation",
         nullptr,
         {"revertToDesignBeforeOptim", "revertToDesignAfterOptim", nullptr, "showSummaryAndComparison",
          "showOptimisationSummary", "showOptimisationIterationPlots", "performPlotGeometryComparison", nullptr,
          "performEditAnalysisComment", "performViewAllComments", nullptr, "deleteAnalysis"},
         "showSummaryAndComparison"},
        {"OptimSummary", "Optimisation", {"showOptimisationSummary"}, "showOptimisationSummary"},
        {"OptimIteration", "Optimisation", {"showOptimisationIterationPlots"}, "showOptimisationIterationPlots"},
        {"GeometryOrig",
         "Optimisation",
         {"performPlotOriginalGeometry", "revertToDesignBeforeOptim"},
         "performPlotOriginalGeometry"},
        {"GeometryOptim",
         "Optimisation",
         {"performPlotOptimisedGeometry", "revertToDesignAfterOptim"},
         "performPlotOptimisedGeometry"},
        {"Tolerance", nullptr, {"showToleranceAnalysisSummary", "deleteAnalysis"}, "showToleranceAnalysisSummary"},
    };
    for (const RunRow& row : rows) {
        // Where a parent is given, it must match as well: a "GeometryOrig" row under anything but
        // "Optimisation" finds no entry here and gets no menu.
        if (k != row.kind || (row.parent && p != row.parent))
            continue;
        m_uniform = true;
        for (const char* slot : row.entries) {
            if (!slot) {
                m_menu.addSeparator();
                continue;
            }
            // The action is shared by all menus, so its enabled state has to be set both ways on
            // each build. Otherwise a menu for two runs would leave reverting disabled for the
            // next single run.
            QAction* action = a(slot);
            // Reverting takes one design: offered only for a single selected run.
            if (QString(slot).startsWith("revertToDesign"))
                action->setEnabled(single);
            m_menu.addAction(action);
        }
        const char* def = row.defaultSlot;
        if (!def) {  // a sub-analysis: collapse an expanded one, else expand it
            // With several sub-analyses selected, the first one's state decides the default for
            // all of them.
            const QModelIndexList sel = selectedIndexes();
            def = !sel.isEmpty() && isExpanded(sel.first()) ? "collapseBelowSelected" : "expandBelowSelected";
        }
        m_menu.setDefaultAction(a(def));
        return;
    }
}

// The flag is set before the base class handler runs, so a catchClick reached from inside it
// already knows which button was released. A left release clears the flag, and catchClick then
// does no more than record the index.
void AnalysisManager::mouseReleaseEvent(QMouseEvent* event)
{
    m_rightClick = event->button() == Qt::RightButton;
    QTreeView::mouseReleaseEvent(event);
    // A right click selects nothing new and emits no clicked(): the menu is asked for here.
    if (m_rightClick) {
        // A right click on the empty area below the rows gives an invalid index and opens no menu.
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            catchClick(index);
    }
}

// Only the left button counts as a double click that starts the default action.
void AnalysisManager::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_doubleClick = event->button() == Qt::LeftButton;
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->pos());
    // catchClick clears m_doubleClick when it is done. If the base class handler has already led
    // to it, the flag is false here and the default action does not run a second time.
    if (m_doubleClick && index.isValid())
        catchClick(index);
    m_doubleClick = false;
}

// The common end of all clicks: a right click shows the menu, a double click runs its default
// entry, and a plain click only stores the index. If both flags were set, the right click would
// win.
void AnalysisManager::catchClick(const QModelIndex& index)
{
    m_clicked = index;
    const QModelIndexList selected = selectedIndexes();
    if (m_rightClick) {
        analyseSelection(selected);
        buildContextMenu();
        // Tested after the menu is built, since buildContextMenu can still turn it false for a
        // kind without a menu. popup() returns at once, so the flags below are cleared while the
        // menu is still open.
        if (m_uniform)
            m_menu.popup(QCursor::pos());
    } else if (m_doubleClick) {
        analyseSelection(selected);
        performDefaultAction();
    }
    // Both flags are cleared so that the next plain click is not taken for a right or double
    // click.
    m_rightClick = m_doubleClick = false;
}

// Builds the same menu a right click would show, but triggers its default entry instead of opening
// it. Needs analyseSelection to have run for the current selection.
void AnalysisManager::performDefaultAction()
{
    if (!m_uniform)
        return;
    try {
        // An unknown kind leaves the menu empty, and the check below then ends quietly.
        buildContextMenu();
        const QList<QAction*> entries = m_menu.actions();
        if (entries.isEmpty())
            return;
        // The size counts separators too, so a list of one separator and one action has size 2 and
        // goes by the default action. The other branch is for menus such as that of "Geometry",
        // with a single action.
        if (entries.size() > 1) {
            if (QAction* d = m_menu.defaultAction())
                d->trigger();
        } else {
            entries.first()->trigger();
        }
    } catch (const TError& e) {
        zoral::showUserMessage(zoral::MessageKind::Information, tr("An error occurred."), e.message);
    }
}

// Passes an empty run name, in contrast to performEditAnalysisComment, which names the run of each
// selected row.
void AnalysisManager::performViewAllComments()
{
    if (m_commentViewer)
        m_commentViewer->showForRun(this, QString());
}

void AnalysisManager::performEditAnalysisComment()
{
    if (!m_commentViewer)
        return;
    // The one viewer is asked once per selected row, in turn. A row without a name is treated as
    // the run "Analysis".
    for (const QModelIndex& i : selectedIndexes())
        m_commentViewer->showForRun(this, elementOf(i).attribute("name", "Analysis"));
}

// Expands the row itself and then everything below it, depth first. A row without children ends
// the recursion, because its row count is 0.
void AnalysisManager::expandRecursively(const QModelIndex& index)
{
    if (!model())
        return;
    expand(index);
    for (int r = 0; r < model()->rowCount(index); ++r)
        expandRecursively(model()->index(r, 0, index));
}

void AnalysisManager::expandBelowSelected()
{
    for (const QModelIndex& i : selectedIndexes())
        expandRecursively(i);
}

// Closes only the selected rows themselves. The tree view remembers which rows below were open, so
// they appear open again when the row is expanded, unlike expandBelowSelected, which works on
// every level.
void AnalysisManager::collapseBelowSelected()
{
    for (const QModelIndex& i : selectedIndexes())
        collapse(i);
}

// Runs after Qt has already flipped the tick. If that left both unticked, the partner is ticked:
// with amplitude on and phase off, unticking amplitude turns phase on. Both may be on together.
// setChecked() does not emit triggered(), so the partner's slot does not run in answer.
void AnalysisManager::toggleReflectionCoefficientAmplitude()
{
    QAction* amplitude = findAction("toggleReflectionCoefficientAmplitude");
    QAction* phase = findAction("toggleReflectionCoefficientPhase");
    if (!amplitude->isChecked() && !phase->isChecked())
        phase->setChecked(true);
}

// The mirror case: unticking phase while amplitude is off turns amplitude on, so something is
// always left to plot.
void AnalysisManager::toggleReflectionCoefficientPhase()
{
    QAction* amplitude = findAction("toggleReflectionCoefficientAmplitude");
    QAction* phase = findAction("toggleReflectionCoefficientPhase");
    if (!amplitude->isChecked() && !phase->isChecked())
        amplitude->setChecked(true);
}

// The same rule as for the reflection coefficients, kept on a separate pair of actions, so a
// choice made for one does not change the other.
void AnalysisManager::toggleRadiationPatternAmplitude()
{
    QAction* amplitude = findAction("toggleRadiationPatternAmplitude");
    QAction* phase = findAction("toggleRadiationPatternPhase");
    if (!amplitude->isChecked() && !phase->isChecked())
        phase->setChecked(true);
}

// Falls back to amplitude when phase was the last one ticked.
void AnalysisManager::toggleRadiationPatternPhase()
{
    QAction* amplitude = findAction("toggleRadiationPatternAmplitude");
    QAction* phase = findAction("toggleRadiationPatternPhase");
    if (!amplitude->isChecked() && !phase->isChecked())
        amplitude->setChecked(true);
}

// Here the two exclude each other: phase always becomes the opposite of amplitude. Ticking
// amplitude unticks phase, and unticking it ticks phase, so exactly one is on afterwards.
void AnalysisManager::toggleGenericAmplitude()
{
    QAction* amplitude = findAction("toggleGenericAmplitude");
    QAction* phase = findAction("toggleGenericPhase");
    phase->setChecked(!amplitude->isChecked());
    if (!amplitude->isChecked() && !phase->isChecked())
        phase->setChecked(true);
}

// The mirror case: amplitude is set to the opposite of what phase has just become.
void AnalysisManager::toggleGenericPhase()
{
    QAction* amplitude = findAction("toggleGenericAmplitude");
    QAction* phase = findAction("toggleGenericPhase");
    amplitude->setChecked(!phase->isChecked());
    if (!amplitude->isChecked() && !phase->isChecked())
        amplitude->setChecked(true);
}

void AnalysisManager::togglePlotOnSameWidget()
{
    QAction* same = findAction("togglePlotOnSameWidget");
    same->setChecked(same->isChecked());
}

// Walks from the element up through its parents and returns the nearest value that is not empty.
// An attribute that is present but empty is passed over like a missing one. With no value anywhere
// the result is an empty string.
QString AnalysisManager::inheritedAttribute(const QDomElement& element, const QString& name)
{
    for (QDomNode n = element; !n.isNull() && !n.isDocument(); n = n.parentNode()) {
        const QString value = n.toElement().attribute(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The counterpart of inheritedAttribute: the outermost element with the attribute wins, not the
// nearest. For a row in sub-analysis "B" of run "A", asking for "name" gives "A". An attribute
// that is present but empty counts as found here.
QString AnalysisManager::outermostAttribute(const QDomElement& element, const QString& name)
{
    QList<QDomElement> chain;
    for (QDomNode n = element; !n.isNull() && n.isElement(); n = n.parentNode()) {
        if (n.parentNode().isDocument())  // the document's root element "Project" is not asked
            break;
        // Prepending puts the outermost element first, so the search below runs from the top of
        // the tree down to the element itself.
        chain.prepend(n.toElement());
    }
    for (const QDomElement& e : chain)
        if (e.hasAttribute(name))
            return e.attribute(name);
    return {};
}

// Returns the run name and the file path below the run's folder for each selected row, in
// selection order and with duplicates kept. The run name is read from the direct parent, so this
// suits rows lying immediately below a run: run "A" and path "x.txt" give "A/x.txt".
QList<QPair<QString, QString>> AnalysisManager::selectedResultFiles() const
{
    QList<QPair<QString, QString>> files;
    for (const QModelIndex& i : selectedIndexes()) {
        const QDomElement e = elementOf(i);
        const QString run = e.parentNode().toElement().attribute("name", "Analysis");
        files.append({run, run + "/" + e.attribute("path")});
    }
    return files;
}

// Groups the selected frequencies by result file, so that each file appears once with all the
// indices wanted from it. Rows with i="0" and i="3" of the same file give one entry with the
// indices 0 and 3, in the order of the selection and still counted from 0.
QMap<QString, FrequencySelection> AnalysisManager::selectedFrequencyFiles() const
{
    QMap<QString, FrequencySelection> files;
    for (const QModelIndex& i : selectedIndexes()) {
        const QDomElement e = elementOf(i);
        const QString run = inheritedAttribute(enclosingRun(e), "name");
        // The path may stand on the row or on any element above it, so a frequency row without its
        // own path uses that of the nearest parent that has one.
        const QString key = run + "/" + inheritedAttribute(e, "path");
        const int index = e.attribute("i", "0").toInt();
        auto it = files.find(key);
        if (it == files.end()) {
            FrequencySelection s;
            // A row outside any sub-analysis gets an empty second name, so names always holds two
            // strings.
            const QDomElement sub = enclosingSubAnalysis(e);
            s.names = QStringList{run, sub.isNull() ? QString() : inheritedAttribute(sub, "name")};
            // The file's time is read once, when its first row is met. Without a plot handler the
            // path cannot be resolved and the field stays as it was constructed.
            if (m_plotHandler)
                s.modified = QFileInfo(m_plotHandler->resolvePath(key)).lastModified();
            s.indices << index;
            files.insert(key, s);
        } else {
            // The iterator points into the map, so this extends the stored entry directly.
            it->indices << index;
        }
    }
    return files;
}

// A multi map is needed because both peak results of one parent lead to the same file: selecting
// "Peak_Directivity" and "Peak_Direction" together gives two values under one key. The path comes
// from the parent element, not from the selected row.
QMultiMap<QString, QPair<QString, QString>> AnalysisManager::selectedPeakFiles() const
{
    QMultiMap<QString, QPair<QString, QString>> files;
    for (const QModelIndex& i : selectedIndexes()) {
        const QDomElement e = elementOf(i);
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        // A row of another kind is still inserted, with an empty kind string.
        const QString kind = e.tagName() == "Peak_Directivity" ? "PeakDirectivity"
                             : e.tagName() == "Peak_Direction" ? "PeakDirection"
                                                               : QString();
        files.insert(run + "/" + e.parentNode().toElement().attribute("path"), {kind, run});
    }
    return files;
}

// Picks the windows that show at least one of the given runs' .edi result files. Each window's
// string list holds the files it uses, and a window appears at most once in the result, in the
// order given.
QList<QPair<QMdiSubWindow*, QStringList>> AnalysisManager::windowsUsingRunFiles(
    const QList<QPair<QMdiSubWindow*, QStringList>>& windows, const QList<QDomElement>& runs)
{
    // Only names from the known result files count, so another .edi file inside a run's folder
    // does not make its window affected.
    QStringList ediFiles;
    for (const QString& known : knownResultFileNames())
        if (known.contains(".edi", Qt::CaseInsensitive))
            ediFiles << known;
    // A run's result files lie in its folder and anywhere below it (its sub-analyses' folders).
    QList<QPair<QMdiSubWindow*, QStringList>> affected;
    for (const auto& window : windows) {
        // Collected over all files and runs before the window is added, so several matches still
        // add it once.
        bool uses = false;
        // A file matches when its path begins with the run's name and a slash and its bare file
        // name is known, both regardless of case. The slash matters: for run "Run1" it accepts
        // files at any depth below "Run1/" but not those of "Run10/".
        for (const QString& file : window.second)
            for (const QDomElement& run : runs)
                uses = uses || (file.startsWith(run.attribute("name") + "/", Qt::CaseInsensitive) &&
                                ediFiles.contains(QFileInfo(file).fileName(), Qt::CaseInsensitive));
        if (uses)
            affected << window;
    }
    return affected;
}

}  // namespace zoral::analysis
