// optim_goal_pattern_walk.cpp — the walks the radiation-pattern and tracking-pattern goals share:
// the layout of goal instances, the row checks and set bookkeeping, the residuals of every used
// frequency from one far-field request, and the report of the residual slots.
#include "class/optimisation/optim_goal_pattern_walk.h"

#include <algorithm>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/optimisation/goal_limits.h"
#include "class/optimisation/optim_template.h"
#include "class/source/field_block.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Instance numbers run row by row, and `residual_end` holds one entry more than there are
// instances. With nf = 3, rows {−1, 2} and per_instance {2, 1}, the instances are row 0 at
// frequencies 1, 2, 3 and row 1 at frequency 2; `residual_end` becomes 0, 2, 4, 6, 7,
// `by_frequency[1]` holds instances 1 and 3, and the residual count is 7.
void goal_lay_out_instances(GoalInstances& table, const std::vector<int>& row_frequency, int nf,
                            const std::vector<int>& per_instance)
{
    // Everything is rebuilt from empty, so that a repeated initialisation does not add to the
    // instances of the one before.
    table.instance_row.clear();
    table.instance_frequency.clear();
    table.residual_end.assign(1, 0);
    table.by_frequency.assign(static_cast<std::size_t>(std::max(nf, 0)), {});
    for (std::size_t r = 0; r < row_frequency.size(); ++r) {
        const int f0 = row_frequency[r];
        // A −1 row with nf = 0 gives the empty range 1..0 and so no instance. Any other value
        // indexes `by_frequency` directly, which is why it must lie in 1..nf.
        const int from = f0 == -1 ? 1 : f0, to = f0 == -1 ? nf : f0;
        for (int f = from; f <= to; ++f) {
            // The instance's number is the size of `instance_row` before the push below, so this
            // line has to come first.
            table.by_frequency[static_cast<std::size_t>(f) - 1].push_back(static_cast<int>(table.instance_row.size()));
            table.instance_row.push_back(static_cast<int>(r));
            table.instance_frequency.push_back(f);
            table.residual_end.push_back(table.residual_end.back() + per_instance[r]);
        }
    }
    table.residual_count = table.residual_end.back();
}

std::string goal_row_weight_action(const std::vector<double>& v, const std::vector<std::string>& x,
                                   std::size_t weight_at, const std::string& attribute, double& weight, int& action)
{
    weight = v[weight_at];
    action = goal_action_code(x[weight_at + 1]);
    // Written as a negated comparison so that a NaN weight is refused too. `weight` and `action`
    // are already set when a refusal is returned.
    if (!(weight >= goal_limits::kWeight.minimum))
        return "An illegal, negative weigth has been specified in the attribute " + attribute;
    if (action == 0)
        return "Wrong valued specified for the optimisation action.";
    return {};
}

bool goal_read_given(ATTRIBUTE_TREE& tree, const char* attribute, bool& given, const std::function<bool()>& read)
{
    // An attribute that is not in the set leaves `given` as it was, so a default of true or the
    // result of an earlier set stands.
    if (!ATT_INDEX(tree, attribute))
        return true;
    given = false;  // a failed read leaves the attribute missing
    if (!read())
        return false;
    given = true;
    return true;
}

void goal_set_complete(OPTIM_GOALS_RECORD& goals, std::string_view routine, bool all_given, std::size_t rows)
{
    // `complete` can only be lowered here: an object already marked incomplete stays so, without
    // the warning about missing rows.
    if (!goals.complete)
        return;
    if (rows == 0)
        OM_OBJECT_MESSAGE(goals.number, routine, "WARNING",
                          " No goals have been specified in the optimisation-goal object.");
    goals.complete = all_given && rows > 0;
}

std::string goal_template_samples(int template_object, const std::function<std::vector<double>(double, double)>& angles,
                                  int cuts, std::vector<double>& theta, std::vector<double>& values, bool& internal)
{
    internal = false;
    values.clear();
    int st = 0;
    double first = 0.0, last = 0.0, low = 0.0, high = 0.0;
    // An object that is no template says so under its own name before the goal's report.
    OPTIM_TEMPLATE_MINMAX(template_object, first, last, low, high, st);
    if (st != 0 || !OPTIM_TEMPLATE_HAS_KIND(template_object))  // no kind: no angles to sample
        return "Not able to retrieve values from template.";
    theta = angles(first, last);
    internal = true;  // what follows cannot fail on a template that gave its range
    if (theta.empty())
        return "Error in calculation of N_THETA_SAMP.";
    std::vector<double> levels(theta.size());
    OPTIM_TEMPLATE_CALC(template_object, theta.data(), levels.data(), static_cast<int>(levels.size()), st);
    if (st != 0)
        return "Not able to calculate template values.";
    internal = false;
    // The levels are stored cut after cut: those of cut c start at c·theta.size(), so levels (a,
    // b) over 3 cuts become a b a b a b. A row's directions have to follow the same order for its
    // template values to match its field points.
    for (int c = 0; c < cuts; ++c)
        values.insert(values.end(), levels.begin(), levels.end());
    return {};
}

void goal_pattern_residuals(const GoalPatternWalk& walk, double* r, double* a, int& status)
{
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(walk.number, walk.routine, text, status, internal);
    };
    // Calls report into a local status, so that the caller's `status` is changed only through
    // `failed`.
    int st = 0;
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(walk.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    FIELD_BLOCK& block = goal_field_block();
    const std::size_t tables = walk.tables.size();
    // Each table's own offsets start at 0, so tables of 7 and 4 residuals get bases 0 and 7.
    std::vector<int> base(tables, 0);  // the first residual (0-based in the slice) of each table
    for (std::size_t t = 1; t < tables; ++t)
        base[t] = base[t - 1] + walk.tables[t - 1].instances->residual_count;
    const int lead = walk.axis_point ? 1 : 0;  // field points before those of the instances
    for (int f = 1; f <= walk.frequency_count; ++f) {
        const double k0 = WAVENUM_VAL(walk.frequency_object, f, st);
        if (st != 0)
            return failed("Not able to get wavenumber.", true);
        // The hook is optional and runs even for a frequency that turns out to have no field
        // points. On false it has already reported, so the walk leaves without a second report.
        if (walk.frequency && !walk.frequency(f))
            return;
        auto row_of = [&](const GoalPatternTable& table, int p) -> const GoalPatternRow& {
            return *table.rows[static_cast<std::size_t>(table.instances->instance_row[static_cast<std::size_t>(p)])];
        };
        int points = lead;
        for (const GoalPatternTable& table : walk.tables)
            for (int p : table.instances->by_frequency[static_cast<std::size_t>(f) - 1])
                points += row_of(table, p).samples();
        // A frequency with nothing to measure costs no field calculation, even when the on-axis
        // point is asked for.
        if (points == lead)
            continue;
        if (!goal_field_block_points(points, k0))
            return failed("Not able to allocate storage for the field-calculation.");
        // The on-axis direction is the z axis of the goal's frame in global axes, like the rows'
        // directions.
        if (walk.axis_point)
            std::copy(z.begin(), z.end(), block.point(0));
        // Directions go in table by table and instance by instance. The measuring loop below finds
        // its points by walking the same order, so the two must change together.
        int at = lead;
        for (const GoalPatternTable& table : walk.tables)
            for (int p : table.instances->by_frequency[static_cast<std::size_t>(f) - 1]) {
                const GoalPatternRow& row = row_of(table, p);
                std::copy(row.directions.begin(), row.directions.end(), block.point(at));
                at += row.samples();
            }
        if (at != points)
            return failed("Illegal number of residuals", true);
        if (const std::string refusal =
                goal_field_in_frame(walk.source, walk.frequency_object, f, walk.pattern, o, x, y, z);
            !refusal.empty())
            return failed(refusal);
        if (walk.field)
            walk.field();
        int point = lead;  // the first field point of the next instance
        for (std::size_t t = 0; t < tables; ++t) {
            const GoalPatternTable& table = walk.tables[t];
            for (int p : table.instances->by_frequency[static_cast<std::size_t>(f) - 1]) {
                const int row = table.instances->instance_row[static_cast<std::size_t>(p)];
                const GoalPatternRow& goal = *table.rows[static_cast<std::size_t>(row)];
                // `q` is the position in the whole residual vector: base 7 and an instance offset
                // of 2 give slot 9. Frequencies are the outer loop while instances are numbered by
                // row, so the slots are not filled in ascending order.
                GoalResidualSink sink{
                    goal.action, goal.weight * (*walk.frequency_weights)[static_cast<std::size_t>(f) - 1], r, a,
                    static_cast<std::size_t>(base[t]) +
                        static_cast<std::size_t>(table.instances->residual_end[static_cast<std::size_t>(p)])};
                walk.measure(static_cast<int>(t), row, point, k0, sink);
                // Advances by the row's own sample count, however many residuals the measure
                // wrote.
                point += goal.samples();
            }
        }
    }
    // Applied once, after the last frequency, and to the residuals only; the achieved values stay
    // unweighted. A return on failure above leaves the residuals without this factor.
    goal_super_weight(walk.super_weight, r, walk.residual_count);
}

void goal_pattern_info(const std::vector<GoalPatternTable>& tables, const GoalTableText* texts,
                       const std::vector<double>& frequency_weights, double super_weight, int first,
                       const std::function<GoalSlotText(int table, int row)>& describe, std::vector<GoalInfo>& info)
{
    // `first` is 1-based and says where in `info` the report starts; the walk still covers every
    // instance from the first, so `info` must already have room for all their slots.
    std::size_t q = static_cast<std::size_t>(first) - 1;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const GoalInstances& instances = *tables[t].instances;
        const GoalTableText& k = texts[t];
        for (std::size_t p = 0; p < instances.instance_row.size(); ++p) {
            const int r = instances.instance_row[p];
            const GoalPatternRow& row = *tables[t].rows[static_cast<std::size_t>(r)];
            // The same product that scales the residuals: row weight, frequency weight,
            // super-weight.
            const double w = goal_super_weighted(
                row.weight * frequency_weights[static_cast<std::size_t>(instances.instance_frequency[p]) - 1],
                super_weight);
            const GoalSlotText slot = describe(static_cast<int>(t), r);
            // The slots written here have to add up to the instance's residual count: 3 values
            // take 3 slots, or 6 for a target.
            for (int i = 0; i < slot.values; ++i) {
                const double goal = slot.from_template ? row.template_values[static_cast<std::size_t>(i)] : row.goal;
                GoalInfo entry{k.kind, fixed_text(slot.label, 132), goal, k.unit, row.action == 2 ? -w : w};
                info[q++] = entry;
                // A target's second slot mirrors the negated residual of `goal_put_residual`:
                // weight 0.5 is listed as 0.5, then −0.5.
                if (row.action == 3) {
                    entry.weight = -entry.weight;
                    info[q++] = entry;
                }
            }
        }
    }
}

}  // namespace zoral
