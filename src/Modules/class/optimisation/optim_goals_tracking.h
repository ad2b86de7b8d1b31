// optim_goals_tracking.h — the tracking-pattern goals (optimisation_goals_tracking_pattern): goals
// on the pattern a horn radiates when a tracking mode (TM01, TE01, TE21) excites it, in four
// tables: the level of the tracking lobe and the pattern against a template, both relative to the
// on-axis level of a reference beam from a second source, the direction of the lobe maximum and
// the phase centre.
//
// The phase centre of a row is the mean, over the row's co-polar cuts (one for an m = 0 mode,
// three 22.5 degrees apart for m = 2), of the phase-centre fit of each cut out to its -3 dB taper,
// the fit the radiation-pattern and beam phase-centre goals use; a cut on which the lobe vanishes
// (60 dB weaker than on the strongest cut, as on the third cut of TE21) has no phase to
// fit and is left out of the mean. Its residual is the weighted difference over the wavenumber.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "class/optimisation/optim_goal_pattern_walk.h"
#include "class/optimisation/optim_goals.h"

namespace zoral {

// One row of lobe_level, lobe_direction, goals_phase_centre (theta_max, goal in dB, degrees or
// metres as entered) or lobe_template (template_object); its directions run cut after cut, its
// template values in dB.
using TrackingGoalRow = GoalPatternRow;

// One goal table with its instances (a row at one frequency).
struct TrackingGoalGroup {
    std::vector<TrackingGoalRow> goals;
    GoalInstances instances;
};

enum TrackingGroup : int { lobe_level = 0, lobe_template = 1, lobe_direction = 2, tracking_phase_centre = 3 };

struct TRACKING_PATTERN_GOALS_RECORD {
    // source, coor_sys, the four tables, frequency_weights, super_weight, ref_beam_source
    std::array<bool, 9> defined{false, true, true, true, true, true, true, true, true};
    int init_time = -2;
    int check_time = -2;
    bool built = false;  // the last rebuild completed
    int source = 0;
    int ref_beam_source = 0;
    int ref_freq_index = 1;
    double super_weight = 1.0;
    std::array<TrackingGoalGroup, 4> groups;
    std::vector<std::pair<int, double>> frequency_weights;
    // Derived by the initialisation.
    std::vector<double> freq_weight_table;  // one per source frequency
    int co_component = 1, cx_component = 2;
    std::array<int, 2> n_phi{1, 1};
    std::array<double, 2> phi_start{0.0, 0.0}, phi_step{0.0, 0.0};
    int residual_count = 0;
    int frequency = 0;
    int n_freq = 0;
    int n_ref_freq = 0;
    int coor_sys = 0;
    std::vector<bool> freq_sub_set, ref_freq_sub_set;
    bool needs_reference() const { return !groups[lobe_level].goals.empty() || !groups[lobe_template].goals.empty(); }
};

void tracking_goal_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status);
int tracking_goal_n_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status);
void tracking_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                                     std::vector<double>& residuals, std::vector<double>& achieved, int& status);
void tracking_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status);
void tracking_goal_info(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                        std::vector<GoalInfo>& info, int& status);
// The sources the goal reads: the source, then the reference-beam source when one is given.
std::vector<int> tracking_goal_sources(const TRACKING_PATTERN_GOALS_RECORD& rec);

// The polar angles (rad) of a template row from the template's first and last angle: both ends
// and the half-degree grid angles between them, a grid angle within 0.001 rad of an end dropped.
std::vector<double> tracking_template_angles(double theta_first, double theta_last);

}  // namespace zoral
