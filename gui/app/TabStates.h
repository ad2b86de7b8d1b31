// TabStates.h — which side tabs and which actions the project's state allows: a pure function of
// the project stage, the current tab and the 2D view's placing mode.
#pragma once
#include "ActionTable.h"

#include <QSet>

#include <array>

namespace zoral::app {

// Project stages (HornProject::stage): no consistent horn, a horn, with an analysis, ready to optimise.
enum Stage { kStageNoHorn = 100, kStageHorn = 200, kStageAnalysis = 300, kStageOptimise = 400 };
// Side tabs, in the order the main window adds them.
enum Tab { kTabGeometry = 0, kTabAnalysis, kTabVariables, kTabGoals, kTabResults, kTabCount };

struct TabStateInput {
    int stage = kStageNoHorn;
    int tab = kTabGeometry;
    bool placing = false;  // an exterior or subreflector is being placed with the mouse (modes 9, 10)
    bool hasExterior = false, hasSubreflector = false;
};

struct TabState {
    int currentTab = kTabGeometry;  // may differ from the input: a tab the stage forbids returns to 0
    std::array<bool, kTabCount> tabs{};
    QSet<ActionId> actions;  // the enabled ones among managedActions()
    // The results page's two action groups: its result-file entries and the Window menu's windows.
    bool resultsFileGroup = false, windowGroup = false;
};

// Every action whose enabled state the table decides; the two groups are always decided.
const QSet<ActionId>& managedActions();
TabState computeTabState(const TabStateInput& input);

}  // namespace zoral::app
