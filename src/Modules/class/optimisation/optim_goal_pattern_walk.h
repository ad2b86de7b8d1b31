// optim_goal_pattern_walk.h — what the two pattern goal kinds (radiation pattern, tracking pattern)
// share: the texts of a goal table, the fields of a goal row the walks read, the goal instances of
// a table with their residual positions, the set's bookkeeping, the residual walk over the far
// field of every used frequency and the report of the residual slots. Each kind keeps its own
// tables, sampling and measures and hands them in.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "class/optimisation/optim_goal_kinds.h"

namespace zoral {

// One goal table of a pattern kind: its attribute, the number of items of a row, the head of its
// echo, and how the report labels its residuals.
struct GoalTableText {
    const char* attribute;
    int items;
    const char* count_line;
    const char* title;
    const char* header;
    const char* unit_line;
    int kind;  // goal type of its residuals
    const char* label;
    const char* unit;
    GoalTableHead head() const { return {count_line, title, header, unit_line}; }
};

// The fields of a goal row that the walks read; each kind's row adds its own.
struct GoalPatternRow {
    int frequency = 0;       // −1: every frequency of the source
    int action = 0;          // 1 maximise, 2 minimise, 3 target
    double goal = 0.0;       // as entered: dBi, dB, percent, degrees or metres
    double weight = 0.0;     // not negative
    double theta_max = 0.0;  // rad
    int template_object = 0;
    // Derived by the initialisation.
    std::vector<double> directions;       // 3 per field point, unit vectors in global axes
    std::vector<double> template_values;  // one per field point (template rows)
    int samples() const { return static_cast<int>(directions.size() / 3); }
};

// The goal instances of one goal table: an instance is one row at one frequency, numbered row by
// row (a row for every frequency gives one instance per frequency, in ascending order).
struct GoalInstances {
    std::vector<int> instance_row;               // row (0-based) of each instance
    std::vector<int> instance_frequency;         // frequency (1-based) of each instance
    std::vector<int> residual_end;               // residuals of the instances before each one; entry 0 is 0
    std::vector<std::vector<int>> by_frequency;  // instances (0-based) of each frequency, in order
    int residual_count = 0;
};
// The instances of the rows of a table for a source of nf frequencies: row r at frequency
// row_frequency[r] (−1: every one; otherwise 1..nf, already checked), each of its instances
// holding per_instance[r] residuals.
void goal_lay_out_instances(GoalInstances& table, const std::vector<int>& row_frequency, int nf,
                            const std::vector<int>& per_instance);

// The weight (item weight_at of a row) and the action (the item after it), checked. Returns an
// empty text, or the refusal.
std::string goal_row_weight_action(const std::vector<double>& v, const std::vector<std::string>& x,
                                   std::size_t weight_at, const std::string& attribute, double& weight, int& action);

// An attribute of a set read by `read` when the set gives it: `given` is false while it is read
// and true after. False when `read` failed (it has reported).
bool goal_read_given(ATTRIBUTE_TREE& tree, const char* attribute, bool& given, const std::function<bool()>& read);
// The end of a set that read every attribute: a warning under `routine` when no goal row is
// given; the object is complete when every attribute is given and some row is.
void goal_set_complete(OPTIM_GOALS_RECORD& goals, std::string_view routine, bool all_given, std::size_t rows);

// The polar angles (rad) of a template row and the template's levels there, the levels repeated
// for each of `cuts` cuts: `angles` turns the template's first and last angle into the row's
// angles (an empty vector when they do not come out consistent). Returns an empty text, or the
// refusal (`internal` set where no input can cause it).
std::string goal_template_samples(int template_object, const std::function<std::vector<double>(double, double)>& angles,
                                  int cuts, std::vector<double>& theta, std::vector<double>& values, bool& internal);

// One goal table as the walks read it: its instances and its rows.
struct GoalPatternTable {
    const GoalInstances* instances = nullptr;
    std::vector<const GoalPatternRow*> rows;
};
// The view of a kind's table; the rows stay where they are.
template <class Row>
GoalPatternTable goal_pattern_table(const GoalInstances& instances, const std::vector<Row>& rows)
{
    GoalPatternTable table{&instances, {}};
    table.rows.reserve(rows.size());
    for (const Row& row : rows)
        table.rows.push_back(&row);
    return table;
}

// Where the measure of one instance writes: goal_put_residual with the instance's action and
// weight (the row's times its frequency's), from the instance's first residual on.
struct GoalResidualSink {
    int action = 0;
    double weight = 0.0;
    double* r = nullptr;
    double* a = nullptr;
    std::size_t q = 0;
    void put(double goal, double value, double scale)
    {
        goal_put_residual(action, goal, value, weight, scale, r, a, q);
    }
};

// What the residual walk asks of a pattern kind.
struct GoalPatternWalk {
    int number = 0;            // the goals object, on whose behalf the walk reports
    std::string_view routine;  // the kind's residual routine, whose name the reports carry
    int source = 0, frequency_object = 0, frequency_count = 0, coor_sys = 0;
    std::string pattern;                   // as goal_field_in_frame names it
    bool axis_point = false;               // the on-axis direction leads the field points of every frequency
    std::vector<GoalPatternTable> tables;  // in the order of their residuals
    const std::vector<double>* frequency_weights = nullptr;  // one per frequency
    double super_weight = 1.0;
    int residual_count = 0;
    // Frequency f before its field points are counted; false after a report.
    std::function<bool(int f)> frequency;
    // The far field of a frequency in the block (the block's points as laid out) before any row is
    // measured.
    std::function<void()> field;
    // The residuals of one instance of row `row` of table `table`, its field points from `point`
    // on (0-based in the block), at wavenumber k0.
    std::function<void(int table, int row, int point, double k0, GoalResidualSink& sink)> measure;
};
// The residuals r[0..residual_count-1] and achieved values a[...] of a pattern kind: for every
// frequency with some instance, the far field of the source in the goal's frame at every field
// point of its instances (table after table, instance after instance), each instance measured in
// turn; then the super-weight. Reports under the walk's routine, on failure with status 1 and the
// residuals written so far kept.
void goal_pattern_residuals(const GoalPatternWalk& walk, double* r, double* a, int& status);

// How the report labels the residuals of one instance: the label, the number of values, and
// whether each value's goal is the row's template value (otherwise the row's goal).
struct GoalSlotText {
    std::string label;
    int values = 1;
    bool from_template = false;
};
// The report of the residual slots of a pattern kind into info[first-1 ...]: table after table,
// instance after instance, each value's entry (the negative weight for minimise) and the
// negative beside it for a target. `texts` gives each table's goal type and unit, `describe` the
// label and values of an instance of row `row` (0-based) of a table.
void goal_pattern_info(const std::vector<GoalPatternTable>& tables, const GoalTableText* texts,
                       const std::vector<double>& frequency_weights, double super_weight, int first,
                       const std::function<GoalSlotText(int table, int row)>& describe, std::vector<GoalInfo>& info);

}  // namespace zoral
