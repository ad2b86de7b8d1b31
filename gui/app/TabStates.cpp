// TabStates.cpp — the table of (stage + tab) codes.
#include "TabStates.h"

#include <QStringList>

namespace zoral::app {
namespace {

const QStringList kGeometrySet = {"action_Create_Horn",
                                  "actionAxial_Corrugations",
                                  "actionDual_depth_section",
                                  "actionMode_converter",
                                  "actionSingle_depth_section",
                                  "actionSmooth_section",
                                  "actionStep_Section",
                                  "actionWave_Guide",
                                  "actionPan",
                                  "actionZoom_all",
                                  "actionZoom_in",
                                  "actionZoom_out",
                                  "actionZoom_region",
                                  "actionZoom_selection"};
const QStringList kExteriorSet = {"actionAdd_exterior", "actionCreate_Exterior"};
const QStringList kSubreflectorSet = {"actionAdd_Subreflector", "actionCreate_Subreflector",
                                      "actionImport_Subreflector"};
const QStringList kAnalysis = {"actionAnalyse_horn", "actionAnalyse_Tolerances"};
const QString kOptimise = "actionOptimise";
const QStringList kGroups = {"resultsFileGroup", "windowGroup"};

void add(QSet<QString>& to, const QStringList& names)
{
    for (const QString& n : names)
        to.insert(n);
}

// Exterior and subreflector: what can be added or removed depends on what the horn has.
void exteriorRule(const TabStateInput& in, QSet<QString>& actions)
{
    add(actions, kExteriorSet);
    if (in.hasExterior) {
        actions.remove("actionAdd_exterior");
        if (in.hasSubreflector) {
            actions.insert("actionRemove_Subreflector");
        } else {
            add(actions, kSubreflectorSet);
            actions.insert("actionRemove_exterior");
        }
    } else if (in.hasSubreflector) {
        actions.insert("actionRemove_Subreflector");
    }
}

void enableTabs(TabState& s, std::initializer_list<int> tabs)
{
    for (int t : tabs)
        s.tabs[static_cast<std::size_t>(t)] = true;
}

}  // namespace

const QSet<QString>& managedActions()
{
    static const QSet<QString> all = [] {
        QSet<QString> s;
        add(s, kGeometrySet);
        add(s, kExteriorSet);
        add(s, kSubreflectorSet);
        add(s, kAnalysis);
        add(s, kGroups);
        add(s, {"actionRemove_exterior", "actionRemove_Subreflector", kOptimise});
        return s;
    }();
    return all;
}

TabState computeTabState(const TabStateInput& input)
{
    TabState s;
    s.currentTab = input.tab;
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
        add(s.actions, kGroups);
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
        enableTabs(s, {0});
        return s;  // nothing may interrupt the placing, not even optimisation
    default: {
        // A tab the stage does not allow: back to the Geometry tab, where every stage has a row.
        TabStateInput again = input;
        again.tab = kTabGeometry;
        return computeTabState(again);
    }
    }
    if (optimise)
        s.actions.insert(kOptimise);
    return s;
}

}  // namespace zoral::app
