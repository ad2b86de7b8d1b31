// optim_goals_beam.h — the goals on the far-field beam of a source (below goals_2_beams): the
// directivity, on-axis directivity, efficiency, maximum cross-polar level, minimum XPD, phase
// centre, tracking-lobe direction and tracking-lobe maximum goals.
// One record and one frame for all of them; each kind adds its goal table, its sample directions
// and its measure.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_goals_pc_var.h"

namespace zoral {

// Beam goal kind codes.
enum BeamGoalKind : int {
    beam_directivity = 6,
    beam_dir_on_axis = 7,
    beam_cx_max = 8,
    beam_xpd_min = 9,
    beam_phase_centre = 10,
    beam_tracking_lobe_max = 12,
    beam_tracking_lobe_dir = 13,
    beam_efficiency = 14,
};

// One goal_spec row.
struct BEAM_GOAL_ROW {
    int frequency = 0;               // −1: every frequency of the source
    int action = 0;                  // 1 maximise, 2 minimise, 3 target
    double goal = 0.0;               // dB, dBi or percent
    double weight = 0.0;             // not negative
    double theta = 0.0;              // rad: the direction of a directivity row
    double phi = 0.0;                // rad
    int component = 1;               // 1 co, 2 cx
    double theta_max = 0.0;          // rad: the cone of an XPD or cross-polar row
    std::vector<double> directions;  // 3 per sample, unit vectors in global axes (initialisation)
    int samples() const { return static_cast<int>(directions.size() / 3); }
};

struct BEAM_GOAL_RECORD {
    int kind = 0;
    bool source_given = false;
    bool coor_sys_given = true;
    bool goal_spec_given = true;
    bool frequency_weights_given = true;
    bool super_weight_given = true;
    int init_time = -2;
    int residual_time = -2;
    int source = 0;
    int coor_sys = 0;  // 0: the global system
    // The reference beam of the tracking-lobe maximum: its source and the frequency it is taken at.
    bool ref_beam_given = true;
    int ref_source = 0;
    int ref_frequency = 1;
    int ref_frequency_count = 0;
    std::vector<bool> ref_frequency_used;
    double super_weight = 1.0;
    std::vector<BEAM_GOAL_ROW> rows;
    std::vector<std::pair<int, double>> frequency_weight_rows;
    // Derived by the initialisation.
    int polarisation = 3;  // 1 linear_x, 2 linear_y, 3 rhc, 4 lhc
    int co = 1, cx = 2;    // field components of the co- and cross-polar fields
    int frequency_object = 0;
    int frequency_count = 0;
    std::vector<int> instance_row;               // goal row (0-based) of each instance
    std::vector<int> instance_frequency;         // frequency (1-based) of each instance
    std::vector<int> residual_end;               // residuals of instances 1..p; entry 0 is 0
    std::vector<std::vector<int>> by_frequency;  // instances (0-based) of each frequency, in order
    std::vector<double> frequency_weights;       // expanded, one per frequency
    std::vector<bool> frequency_used;
    int residual_count = 0;
};

// The goals_2_beams container: the one beam goal below it, if any, in its kind's slot.
struct GOALS_2_BEAMS_RECORD {
    std::array<std::unique_ptr<BEAM_GOAL_RECORD>, 9> slots;
    std::unique_ptr<PHASE_CENTRE_VAR_RECORD> phase_centre_var;  // the seventh slot's kind
    BEAM_GOAL_RECORD* goal() const
    {
        for (const auto& s : slots)
            if (s)
                return s.get();
        return nullptr;
    }
};

// The sources a beam goal reads, in the order the run analyses them.
std::vector<int> beam_goal_sources(const BEAM_GOAL_RECORD& rec);

// The kind code of a beam goal class name, 0 for none; its container slot (0-based).
int beam_goal_kind_of(std::string_view class_name);
int beam_goal_slot(int kind);

// Operations of a beam goal; `goals` is the goals object.
void beam_goal_set(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status);
int beam_goal_n_residuals(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status);
void beam_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int first, int last,
                                 std::vector<double>& residuals, std::vector<double>& achieved, int& status);
void beam_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status);
void beam_goal_info(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int first, int last, std::vector<GoalInfo>& info,
                    int& status);

// The text naming the first pair of goal rows (1-based) that no value can meet at one frequency,
// or an empty text: maximise g reads "at least g", minimise "at most g", target "exactly g".
std::string beam_goal_conflict(const BEAM_GOAL_RECORD& rec);

}  // namespace zoral
