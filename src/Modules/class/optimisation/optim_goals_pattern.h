// optim_goals_pattern.h — the radiation-pattern goals (optimisation_goals_radiation_pattern): nine
// goal tables on the far field of one source in one object (on-axis directivity, aperture
// efficiency, directivity in a direction, peak cross-polar level, co- and cross-polar templates,
// minimum XPD, phase centre, gain ripple), their samples, residual slots and report.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "class/optimisation/optim_goal_pattern_walk.h"
#include "class/optimisation/optim_goals.h"

namespace zoral {

// One row of any of the nine tables; each table uses the fields its columns give (goal in dBi,
// percent, dB or metres; theta_max a range goal's end, a cone's edge or a ripple row's cone).
struct PATTERN_GOAL_ROW : GoalPatternRow {
    double theta = 0.0;      // rad: a point goal's direction
    double phi = 0.0;        // rad
    int component = 1;       // 1 co, 2 cx
    double theta_min = 0.0;  // rad: a range goal's start
    // Derived by the initialisation.
    std::vector<double> theta_samples;  // the polar angles of one cut (cut and phase-centre rows)
};

// One goal table: its rows and the goal instances the initialisation lays out.
struct PatternTable {
    std::vector<PATTERN_GOAL_ROW> rows;
    GoalInstances instances;
};

struct PATTERN_GOAL_RECORD {
    std::array<bool, 13> given{false, true, true, true, true, true, true, true, true, true, true, true, true};
    int init_time = -2;
    int residual_time = -2;
    int source = 0;
    int coor_sys = 0;
    double super_weight = 1.0;
    std::array<PatternTable, 9> tables;
    std::vector<std::pair<int, double>> frequency_weight_rows;
    std::vector<double> frequency_weights;
    int polarisation = 3, co = 1, cx = 2, co_cuts = 3;
    double co_first_phi = 0.0, co_step = 0.0, cx_first_phi = 0.0;
    int cx_cuts = 1;
    int frequency_object = 0, frequency_count = 0;
    std::vector<bool> frequency_used;
    int residual_count = 0;
};

void pattern_goal_set(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status);
int pattern_goal_n_residuals(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status);
void pattern_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                                    std::vector<double>& residuals, std::vector<double>& achieved, int& status);
void pattern_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status);
void pattern_goal_info(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                       std::vector<GoalInfo>& info, int& status);

// The polar angles of a template row from the template's first and last angle (rad), or an empty
// vector when the grid count does not come out consistent.
std::vector<double> pattern_template_angles(double theta_min, double theta_max);
// The polar angles of a range row: at least 4 equal steps from theta_min, theta_max excluded.
std::vector<double> pattern_range_angles(double theta_min, double theta_max);

}  // namespace zoral
