// optim_goals_pc_var.h — the phase-centre-variation goal (below goals_2_beams): goals on the spread
// of the phase centre of one or more sources over their cuts and all their frequencies.
#pragma once
#include <vector>

#include "class/optimisation/optim_goals.h"

namespace zoral {

// One goal row: the taper (dB, negative) down to which the phase centre is fitted.
struct TaperGoalRow {
    int action = 0;       // 1 maximise, 2 minimise, 3 target
    double goal = 0.0;    // metres: the allowed spread
    double weight = 0.0;  // not negative
    double taper = 0.0;   // dB
};

// One source's sampling: its co-polar cuts in its own frame, 721 directions each.
struct SourceSampling {
    int source = 0;
    int frequency_object = 0;
    int frequency_count = 0;
    int polarisation = 3;
    int co = 1;
    int cuts = 3;
    std::vector<double> directions;  // 3 per point, unit vectors in global axes, cut after cut
};

struct PHASE_CENTRE_VAR_RECORD {
    bool source_given = false;
    bool coor_sys_given = true;
    bool goal_spec_given = true;
    bool super_weight_given = true;
    int residual_time = -2;
    std::vector<int> sources{0};
    int coor_sys = 0;
    double super_weight = 1.0;
    std::vector<TaperGoalRow> rows;
    std::vector<double> theta;  // rad: 0 to π every quarter degree
    std::vector<SourceSampling> samplings;
    int residual_count = 0;
};

void pc_var_set(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status);
int pc_var_n_residuals(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status);
void pc_var_get_all_residuals(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int first, int last,
                              std::vector<double>& residuals, std::vector<double>& achieved, int& status);
void pc_var_freq_sub_set(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status);
void pc_var_info(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int first, int last,
                 std::vector<GoalInfo>& info, int& status);

}  // namespace zoral
