// optim_goals.h — the optimisation_goals class as the optimisation manager sees it: residual
// counts, sources, frequency subsets, residuals and their descriptions, routed by goal kind; and
// the horn-parameter goal (kind 4), goals on the horn's length, aperture radius and corrugation
// ratios as the horn summary of the goal's source gives them. The other kinds: optim_goal_kinds.h.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// One goal of a horn-parameter goals object.
struct HornParamGoalSpec {
    bool active = false;
    double goal = 0.0;    // metres for the two lengths, no unit for the ratios
    double weight = 1.0;  // not negative
    int action = 2;       // 1 maximise, 2 minimise, 3 target
};

struct HORN_PARAM_GOAL_RECORD {
    bool source_given = false;
    bool given[4] = {true, true, true, true};
    bool super_weight_given = true;
    int residual_time = -2;
    int source = 0;
    double super_weight = 1.0;
    HornParamGoalSpec goals[4];  // total_length, aperture_radius, width_to_depth_ratio, depth_to_diameter_ratio
    int active_count = 0;
    int residual_count = 0;
};

struct REFL_COEF_GOAL_RECORD;
struct GOALS_2_SOURCES_RECORD;
struct GOALS_2_BEAMS_RECORD;
struct PATTERN_GOAL_RECORD;
struct TRACKING_PATTERN_GOALS_RECORD;

struct OPTIM_GOALS_RECORD {
    HORN_PARAM_GOAL_RECORD* horn_parameters = nullptr;          // owned; set for kind 4 only
    REFL_COEF_GOAL_RECORD* refl_coef = nullptr;                 // owned; set for kind 2 only
    GOALS_2_SOURCES_RECORD* goals_2_sources = nullptr;          // owned; set for kind 15 only
    GOALS_2_BEAMS_RECORD* goals_2_beams = nullptr;              // owned; set for kind 5 only
    PATTERN_GOAL_RECORD* radiation_pattern = nullptr;           // owned; set for kind 1 only
    TRACKING_PATTERN_GOALS_RECORD* tracking_pattern = nullptr;  // owned; set for kind 3 only
    bool complete = false;
    int number = 0;
    std::vector<std::string> class_path;  // from optimisation_goals down to the object's class
    std::vector<int> kind_codes;          // one per level below optimisation_goals
    ATTRIBUTE_TREE tree;
    OPTIM_GOALS_RECORD() = default;
    OPTIM_GOALS_RECORD(const OPTIM_GOALS_RECORD&) = delete;
    OPTIM_GOALS_RECORD& operator=(const OPTIM_GOALS_RECORD&) = delete;
    ~OPTIM_GOALS_RECORD();
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// the kind's goals copied, not shared.
std::unique_ptr<OPTIM_GOALS_RECORD> kept_record(const OPTIM_GOALS_RECORD& live);
void put_back_record(OPTIM_GOALS_RECORD& live, OPTIM_GOALS_RECORD& kept);

// The information of one residual position.
struct GoalInfo {
    int type = 0;       // goal type 1..16
    std::string label;  // 132 characters
    double goal = 0.0;
    std::string unit;     // 3 characters
    double weight = 0.0;  // signed
};

void OPTIM_GOALS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                         int& status);
OPTIM_GOALS_RECORD* optim_goals_record(int number);

// The manager's view. Positions first..last are 1-based into vectors of m.
int OPTIM_GOALS_N_RESIDUALS(int number, int& status);
int OPTIM_GOALS_N_SOURCES(int number, int& status);
void OPTIM_GOALS_SOURCE_NO(int number, std::vector<int>& sources, int& status);  // appends
void OPTIM_GOALS_FREQ_SUB_SET(int number, int& status);
void OPTIM_GOALS_INFO(int number, int first, int last, std::vector<GoalInfo>& info, int& status);
void OPTIM_GOALS_GET_ALL_RESIDUALS(int number, int first, int last, std::vector<double>& residuals,
                                   std::vector<double>& achieved, int& status);

// The horn-parameter residuals of one record from a horn's figures (metres, ratios): what
// GET_ALL_RESIDUALS computes after fetching the summary. Returns 0, or 1 with `error` set.
int horn_parameter_residuals(const HORN_PARAM_GOAL_RECORD& rec, const double figures[4], double* residuals,
                             double* achieved, std::string& error);

}  // namespace zoral
