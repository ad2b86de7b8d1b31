// optim_template.h — optimisation templates: level-over-theta curves that pattern goals compare a
// computed pattern with. pattern_template holds (theta, level) points, theta given in degrees and
// strictly increasing, and is evaluated by linear interpolation in theta.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

struct PATTERN_TEMPLATE_DATA {
    bool valid = false;
    int evaluated_at = -1;             // internal clock of the last range evaluation
    std::vector<double> theta, level;  // theta in radians
    double theta_min = 0.0, theta_max = 0.0, level_min = 0.0, level_max = 0.0;
};

struct OPTIM_TEMPLATE_RECORD {
    std::unique_ptr<PATTERN_TEMPLATE_DATA> pattern;  // set for a pattern_template
    bool complete = false;
    int number = 0;
    std::vector<std::string> class_path;  // from optimisation_template down
    ATTRIBUTE_TREE tree;
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// the pattern data copied, not shared.
std::unique_ptr<OPTIM_TEMPLATE_RECORD> kept_record(const OPTIM_TEMPLATE_RECORD& live);
void put_back_record(OPTIM_TEMPLATE_RECORD& live, OPTIM_TEMPLATE_RECORD& kept);

void OPTIM_TEMPLATE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                            int& status);
// level(theta) for n angles in radians; status 1 after a report (angle outside the template).
void OPTIM_TEMPLATE_CALC(int number, const double* theta, double* level, int n, int& status);
void OPTIM_TEMPLATE_MINMAX(int number, double& theta_min, double& theta_max, double& level_min, double& level_max,
                           int& status);
int OPTIM_TEMPLATE_N_SAMP(int number, int& status);
// True when object `number` is a template of a kind (pattern_template) that has angles and values.
bool OPTIM_TEMPLATE_HAS_KIND(int number);

// The interpolation itself: 0, or 1 (below) / 2 (above) for an angle outside [theta(1), theta(n)].
int pattern_template_level(const PATTERN_TEMPLATE_DATA& data, double theta, double& level);

}  // namespace zoral
