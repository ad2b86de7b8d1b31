// optim_variables.h — the optimisation_variables class: explicit variables (real attributes of
// other objects), independent variables and dependent parameters computed from expressions; the
// optimisation vector they make, its reading and writing, and the checks made before a run.
//
// The optimisation vector holds one element per explicit variable, in table order, then one per
// independent variable, in table order. Values are exchanged in the unit in which the target
// attribute is held.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// A parsed attribute path. kind: 1 name, 2 name(member), 3 name(i) / name(:), 4 name(i,member),
// 5 name(i,j); 0 illegal. Indices -1 when absent, 0 for ":".
struct OptimPath {
    std::string name, member;
    int first = -1, second = -1;
    int member_position = -1;  // 1-based position of member in its structure, filled by the checks
    int kind = 0;
};

// One row of any of the three tables; each kind of row uses its own fields.
struct OptimVarSpec {
    std::string variable;    // Var.ID (explicit, independent)
    std::string target;      // target object name (explicit, dependent)
    int target_number = -1;  // -1 when no object had that name at the set
    std::string path_text;   // (explicit, dependent)
    OptimPath path;
    double lower = 0.0, upper = 0.0;  // (explicit, independent); independent 0/0: no bounds
    double initial = 0.0;             // (independent)
    std::string transform;            // (dependent), the whole expression
    std::vector<bool> usage;          // (dependent) the variables the transform names; set by the checks
};

struct OPTIM_VARIABLES_RECORD {
    std::vector<OptimVarSpec> explicit_rows, independent_rows, dependent_rows;
    // A table is present once a set has stored at least one row in it (its count may later be 0).
    bool explicit_present = false, independent_present = false, dependent_present = false;
    bool explicit_state = false, independent_state = false, dependent_state = false;
    bool complete = false;
    int number = 0;
    ATTRIBUTE_TREE tree;
    // The names of its explicit, then its independent variables, each once, separated by one
    // blank: name k stands for element k of the vector its transforms are evaluated over. Each
    // object keeps its own, so a second variables object never renames the first one's vector.
    std::string name_list;
    int explicit_count() const { return static_cast<int>(explicit_rows.size()); }
    int independent_count() const { return static_cast<int>(independent_rows.size()); }
    int dependent_count() const { return static_cast<int>(dependent_rows.size()); }
};

// Bounds at or beyond these magnitudes mean "no bound".
constexpr double kNoLowerBound = -1e99, kNoUpperBound = 1e99;

// The class module. status 0 on success; failures are reported under the routine's name.
void OPTIM_VARIABLES_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                             int& status);
void OPTIM_VARIABLES_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void OPTIM_VARIABLES_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void OPTIM_VARIABLES_SET(int number, std::string_view name, std::string_view class_name, int& status);
OptimPath OPTIM_VARIABLES_PARSE_PATH(std::string_view text);

OPTIM_VARIABLES_RECORD* optim_variables_record(int number);  // nullptr when not such an object

// Writes x into the targets (read = false) or reads it from them (read = true). single: the
// finite-difference form, which writes only explicit variable v and puts v - 1 back (1 <= v <= n).
// Every changed target receives "set". status 1 after a report.
void OPTIM_VARIABLES_SET_PARAMS(int number, int n, std::vector<double>& x, bool read, int& status,
                                std::optional<int> single = std::nullopt);
// The value of a transform over the object's variable-name list and x; status 1 when it does not
// evaluate, with the evaluator's reason in `reason` when one is asked for.
double OPTIM_VARIABLES_EVAL_TRANSFORM(const OPTIM_VARIABLES_RECORD& rec, std::string_view transform,
                                      const std::vector<double>& x, int& status, std::string* reason = nullptr);

// Values and names (vectors replaced with n elements).
void OPTIM_VARIABLES_GET_NAMES(int number, int& n, std::vector<std::string>& names, int& status);
void OPTIM_VARIABLES_GET_BOUNDS(int number, int& n, std::vector<double>& x, std::vector<double>& lower,
                                std::vector<double>& upper, int& status);
void OPTIM_VARIABLES_UPDATE_SELF(int number, int n, const std::vector<double>& x, int& status);
// The class-definition default of the first node named "min"; status 1 when there is none.
void OPTIM_VARIABLES_DEFAULT_MIN(double& value, double& magnitude, int& status);
void OPTIM_VARIABLES_LIST(const OPTIM_VARIABLES_RECORD& rec);  // standard output

// The checks before a run, against the objects the objective is computed from.
void OPTIM_VARIABLES_CHECK_PARAMS(int number, const std::vector<int>& objects, int& status);
void OPTIM_VARIABLES_UNIQUE_IDS(int number, int& status);
void OPTIM_VARIABLES_CHECK_TARGETS(int number, int& status);
bool OPTIM_VARIABLES_RESOLVE_PATH(int target, OptimPath& path, std::string& message);
void OPTIM_VARIABLES_CHECK_TRANSFORMS(int number, int& status);
void OPTIM_VARIABLES_UNIQUE_PATHS(int number, int& status);
void OPTIM_VARIABLES_CHECK_INFLUENCE(int number, const std::vector<int>& objects, int& status);

// A message text as the class modules build it: cut to 80 characters.
std::string message80(std::string_view text);

}  // namespace zoral
