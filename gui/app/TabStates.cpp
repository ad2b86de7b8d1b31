// TabStates.cpp — the table of (stage + tab) codes.
#include "TabStates.h"

#include <initializer_list>

namespace zoral::app {
namespace {

using A = ActionId;
using Actions = std::initializer_list<ActionId>;

// These lists feed both computeTabState and managedActions, so an action added to one of them is
// enabled and managed together.
constexpr Actions kGeometrySet = {A::Create_Horn,
                                  A::Axial_Corrugations,
                                  A::Dual_depth_section,
                                  A::Mode_converter,
                                  A::Single_depth_section,
                                  A::Smooth_section,
                                  A::Step_Section,
                                  A::Wave_Guide,
                                  A::Pan,
                                  A::Zoom_all,
                                  A::Zoom_in,
                                  A::Zoom_out,
                                  A::Zoom_region,
                                  A::Zoom_selection};
constexpr Actions kExteriorSet = {A::Add_exterior, A::Create_Exterior};
constexpr Actions kSubreflectorSet = {A::Add_Subreflector, A::Create_Subreflector, A::Import_Subreflector};
constexpr Actions kAnalysis = {A::Analyse_horn, A::Analyse_Tolerances};

void add(QSet<ActionId>& to, Actions ids)
{
    for (ActionId id : ids)
        to.insert(id);
}

// Exterior and subreflector: what can be added or removed depends on what the horn has.
void exteriorRule(const TabStateInput& in, QSet<ActionId>& actions)
{
    // Starts from both exterior actions, then corrects. With an exterior alone the result is
    // Create_Exterior, Remove_exterior and the three subreflector actions; with both parts it is
    // Create_Exterior and Remove_Subreflector, so the subreflector has to go before the exterior
    // can.
    add(actions, kExteriorSet);
    if (in.hasExterior) {
        actions.remove(A::Add_exterior);
        if (in.hasSubreflector) {
            actions.insert(A::Remove_Subreflector);
        } else {
            add(actions, kSubreflectorSet);
            actions.insert(A::Remove_exterior);
        }
    } else if (in.hasSubreflector) {
        actions.insert(A::Remove_Subreflector);
    }
}

// Only switches tabs on, so several calls for one state add up.
void enableTabs(TabState& s, std::initializer_list<int> tabs)
{
    for (int t : tabs)
        s.tabs[static_cast<std::size_t>(t)] = true;
}

}  // namespace

// Built once, on first use. It has to hold every action computeTabState can enable; the three
// named singly are in none of the lists.
const QSet<ActionId>& managedActions()
{
    static const QSet<ActionId> all = [] {
        QSet<ActionId> s;
        add(s, kGeometrySet);
        add(s, kExteriorSet);
        add(s, kSubreflectorSet);
        add(s, kAnalysis);
        add(s, {A::Remove_exterior, A::Remove_Subreflector, A::Optimise});
        return s;
    }();
    return all;
}

// Stage and tab are added into one code, the stage giving the hundreds: stage 300 on tab 2 is case
// 302.
TabState computeTabState(const TabStateInput& input)
{
    TabState s;
    s.currentTab = input.tab;
    // 5 is no real tab but a row of its own for placing on the Geometry tab. currentTab was set
    // before and keeps the real tab; placing has no effect on other tabs.
    const int t = input.tab == kTabGeometry && input.placing ? 5 : input.tab;
    const int stage = input.stage;
    const bool optimise = stage >= kStageOptimise;
    switch (stage + t) {
    case 100:
        enableTabs(s, {0, 4});
        add(s.actions, kGeometrySet);
        break;
    case 200:
    case 300:
    case 400:
        enableTabs(s, {0, 1, 4});
        // The three stages share one body; the later ones also get the analysis tabs and actions.
        if (stage >= kStageAnalysis) {
            enableTabs(s, {2, 3});
            add(s.actions, kAnalysis);
        }
        add(s.actions, kGeometrySet);
        exteriorRule(input, s.actions);
        break;
    case 201:
        enableTabs(s, {0, 1, 4});
        break;
    case 301:
    case 302:
    case 303:
    case 401:
    case 402:
    case 403:
        enableTabs(s, {0, 1, 2, 3, 4});
        add(s.actions, kAnalysis);
        break;
    case 104:
    case 204:
    case 304:
    case 404:
        enableTabs(s, {0, 4});
        // Only the codes ending in 4 set these two groups.
        s.resultsFileGroup = s.windowGroup = true;
        if (stage >= kStageHorn)
            enableTabs(s, {1});
        if (stage >= kStageAnalysis) {
            enableTabs(s, {2, 3});
            add(s.actions, kAnalysis);
        }
        break;
    case 105:
    case 205:
    case 305:
    case 405:
        // Leaves just tab 0 and an empty action set; the early return skips the Optimise step
        // below.
        enableTabs(s, {0});
        return s;  // nothing may interrupt the placing, not even optimisation
    default: {
        // A tab the stage does not allow: back to the Geometry tab, where every stage has a row.
        TabStateInput again = input;
        again.tab = kTabGeometry;
        // Code 102, for example, has no row and is retried as 100, or as 105 while placing. The
        // result's currentTab is then Geometry, which differs from the tab asked for. Stages 100
        // to 400 have both rows, so one retry is enough.
        return computeTabState(again);
    }
    }
    // Added after the switch so that it applies to every row that breaks, whatever its tab.
    if (optimise)
        s.actions.insert(A::Optimise);
    return s;
}

}  // namespace zoral::app
