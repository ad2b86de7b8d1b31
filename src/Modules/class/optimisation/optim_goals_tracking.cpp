// optim_goals_tracking.cpp — the tracking-pattern goals: the four goal tables read, echoed and
// checked; the initialisation (source and tracking-mode checks, the cuts of the mode, the field
// points of every row, the goal instances, per-frequency weights, the reference beam's checks),
// rebuilt when the object, its coordinate system, a template or the source's frequency count
// changed; the measures of each table for the shared residual walk; the report of the slots.
#include "class/optimisation/optim_goals_tracking.h"

#include <algorithm>
#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/optimisation/goal_pattern_measures.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/source/field_block.h"
#include "class/source/source.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Reads the four tables of tracking goals into the record, turns each row into field directions
// and per-frequency instances, and measures the field at those points against the goals.
// tracking_goal_set fills the record from the attributes. The entry points that need derived data
// first go through bring_up_to_date, whose callback, initialise, rebuilds that data or returns
// early when it is still current. The record carries all state between calls, and its four groups
// are walked in the same order when residuals are laid out, measured and reported, so slot numbers
// agree. Residual ranges are 1-based and inclusive, and must span exactly residual_count slots.
constexpr std::string_view kSet = "OPTIM_GOALS_TRACKING_PATTERN_SET";
constexpr std::string_view kInit = "OPTIM_GOALS_TRACKING_PATTERN_INIT";
constexpr std::string_view kResiduals = "OPTIM_GOALS_TRACKING_PATTERN_GET_ALL_RESIDUALS";
constexpr const char* kSetError = "Error in OPTIM_GOALS_TRACKING_PATTERN_SET";
constexpr double kDegree = 0.017453292519943295;
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kCloseToEnd = 0.001;              // rad
// This is 22.5 degrees, so the three cuts of an m = 2 mode lie at 0, 22.5 and 45 degrees from the
// mode's rotation.
constexpr double kEighthPi = 0.39269908169872414;  // the cut step of an m = 2 mode

// Indexed by the TrackingGroup values, so the entries must stay in the order of that enum. The
// attribute name is used to read a table and the label to report its slots. The item count must
// match the columns that echo_row and read_group pick out of a row.
constexpr GoalTableText kGroups[4] = {
    {"lobe_level", 5, " Number of goals defined to the maximum cross-polar-level: ",
     " Definition of goals to the maximum cx-polar level:",
     "    No.   freq_index  theta_max     goal     weight   action", "                        [deg]       [dB]", 12,
     "Tracking Pattern, lobe level", "dB "},
    {"lobe_template", 4, " Number of lobe-templates defined: ", " Definition of lobe-templates :",
     "    No.   freq_index   weight  action   template-name", " ", 3, "Tracking Pattern, lobe template", "dB "},
    {"lobe_direction", 5, " Number of goals defined to the direction of the lobe maximum: ",
     " Definition of goals to the direction of the lobe maximum:",
     "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [dB]", 13,
     "Tracking Pattern, lobe direction", "deg"},
    {"goals_phase_centre", 5,
     " Number of goals defined to the phase centre location: ", " Definition of goals to the phase centre location:",
     "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [dB]", 10,
     "Tracking Pattern, phase centre", "m  "},
};

std::string real(double v) { return " " + fmt::f_field(v, 10, 4); }
// Padding before the cut makes the result exactly eight characters: "min" gains five blanks, and a
// longer text loses its tail. The substr therefore starts inside the string even for an empty
// text.
std::string text8(const std::string& t) { return (t + std::string(8, ' ')).substr(0, 8); }

// The echo line of one row, in its table's layout; the action as entered.
std::string echo_row(int g, int j, const std::vector<double>& v, const std::vector<std::string>& x)
{
    // The frequency index arrives as a double with the other numbers, so it is rounded before it
    // is printed as an integer.
    const std::string line = "  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(v[0]), 8) + "    ";
    // A template row holds frequency, template name, weight and action at items 0 to 3. The other
    // tables hold frequency, theta_max, goal, weight and action at items 0 to 4. Numbers are taken
    // from v and texts from x under the same item index.
    if (g == lobe_template)
        return line + real(v[2]) + " " + text8(std::string(trimmed(x[3]))) + " " + std::string(trimmed(x[1]));
    return line + real(v[1]) + real(v[2]) + real(v[3]) + (g == lobe_level ? "" : " ") +
           text8(std::string(trimmed(x[4])));
}

// The old rows are dropped first, so reading again replaces the table. The shared reader gets two
// callbacks: one formats the echo line, the other converts and stores the row. An empty text from
// store accepts the row; any other text is the reason for refusing it.
bool read_group(OPTIM_GOALS_RECORD& goals, TrackingGoalGroup& group, int g, int& status)
{
    const GoalTableText& k = kGroups[g];
    const std::string attribute = k.attribute;
    group.goals.clear();
    auto store = [&](int, const std::vector<double>& v, const std::vector<std::string>& x) -> std::string {
        TrackingGoalRow row;
        row.frequency = static_cast<int>(std::lround(v[0]));  // checked by the initialisation
        std::size_t weight_at = 3;
        if (g == lobe_template) {
            int st = 0;
            // The name is only looked up here. The template's own data are sampled by the
            // initialisation, so a later change to the template can be picked up there.
            OM_GET_NO_CREATE(trimmed(x[1]), row.template_object, st);
            if (st != 0)
                return kSetError;
            weight_at = 2;
        } else {
            if (std::string refusal = goal_theta_max_refusal(v[1]); !refusal.empty())
                return refusal;
            // Only the angle changes unit: a theta_max of 20 degrees is kept as 0.349 rad, while
            // the goal stays in the table's entered unit, as the measures compare in that unit.
            row.theta_max = v[1] * kDegree;
            row.goal = v[2];
        }
        // weight_at tells the shared check where the weight sits, item 2 for a template row and
        // item 3 otherwise, because the template table has one column fewer.
        if (std::string refusal = goal_row_weight_action(v, x, weight_at, attribute, row.weight, row.action);
            !refusal.empty())
            return refusal;
        // The row is stored only after its last check, so a refused row never enters the group.
        // Rows accepted before it remain there.
        group.goals.push_back(std::move(row));
        return {};
    };
    return goal_read_table(
        goals.tree, goals.number, kSet, kSetError, attribute, k.items, k.head(),
        [&](int j, const std::vector<double>& v, const std::vector<std::string>& x) { return echo_row(g, j, v, x); },
        store, status);
}

// The values of one instance of a row of group g: one per template point, one otherwise. Each
// holds a residual, two for a target.
int instance_values(int g, const TrackingGoalRow& row) { return g == lobe_template ? row.samples() : 1; }

// Returns true when the derived data are current or have been rebuilt, and false after reporting a
// failure. A failure can leave some derived fields already overwritten, so callers must not use
// them after a false return; the cleared built flag forces a full rebuild next time.
bool initialise(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        rec.built = false;  // the next call rebuilds
        goal_report(number, kInit, text, status, internal);
        return false;
    };
    // The template objects join the change check, so editing a template triggers a rebuild even if
    // the goal object itself is untouched.
    std::vector<int> templates;
    for (const TrackingGoalRow& row : rec.groups[lobe_template].goals)
        templates.push_back(row.template_object);
    int latest = 0;
    if (!goal_latest_change(number, rec.coor_sys, templates, latest))
        return failed("Object times not available", true);
    GoalSourceInfo source;
    if (const std::string refusal = goal_source_info(rec.source, source); !refusal.empty())
        return failed(refusal);
    // The source is not among the objects whose change times are compared, so its frequency count
    // is compared separately. If a record built for 5 frequencies now meets 7, its weights, subset
    // and instances no longer fit and it is rebuilt.
    const int nf = source.frequency_count;
    if (rec.built && nf == rec.n_freq && latest <= rec.init_time)
        return true;
    bool internal = false;
    if (const std::string refusal = goal_source_checks(rec.source, source, internal); !refusal.empty())
        return failed(refusal, internal);
    GoalModeInfo mode;
    if (const std::string refusal = goal_mode_info(rec.source, mode, true); !refusal.empty())
        return failed(refusal);
    const int m = mode.m, type = mode.type;
    const double rotation = mode.rotation;
    int st = 0;
    // The tracking lobe is E_theta of a TM mode and E_phi of a TE mode; no other mode type has one.
    if (type != 1 && type != 2)
        return failed("Illegal mode type of the excitation mode.", true);
    rec.co_component = type == 1 ? 1 : 2;
    // The components are numbered 1 and 2, so subtracting from 3 gives the other one. The
    // zero-based co and cx below index the two-element cut arrays.
    rec.cx_component = 3 - rec.co_component;
    const std::size_t co = static_cast<std::size_t>(rec.co_component) - 1,
                      cx = static_cast<std::size_t>(rec.cx_component) - 1;
    // One cut is enough for m = 0, whose pattern is the same at every phi. For m = 2 the lobe
    // strength varies with phi, so the co-polar component gets three cuts.
    if (m == 0) {
        rec.n_phi = {1, 1};
        rec.phi_step = {0.0, 0.0};
    } else if (m == 2) {
        rec.n_phi[co] = 3;
        rec.n_phi[cx] = 1;
        rec.phi_step = {kEighthPi, kEighthPi};
    } else {
        OM_MESSAGE_LINE("a tracking pattern. Change the analysis specification used by the goal.");
        return failed("The excitation mode defined in the analysis specification does not produce");
    }
    // The cuts start at the mode's rotation, which the source gives in radians.
    rec.phi_start = {rotation, rotation};
    rec.frequency = source.frequency_object;
    rec.n_freq = nf;
    // Cleared on each rebuild, so frequencies used only by earlier rows do not stay marked.
    rec.freq_sub_set.assign(static_cast<std::size_t>(nf), false);
    Vec3 o{}, x{}, y{}, z{};
    // Only the three axes are used below, since a direction does not depend on the origin.
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    const int cuts = rec.n_phi[co];
    // Writes three global coordinates per point, with theta running fastest and the cuts following
    // one another. With 3 cuts of 41 angles, the row gets 123 points and 369 numbers, and cut c
    // starts at point 41c. The measures rely on this order.
    auto fill_directions = [&](const std::vector<double>& theta, TrackingGoalRow& row) {
        row.directions.clear();
        row.directions.reserve(3 * theta.size() * static_cast<std::size_t>(cuts));
        for (int j = 0; j < cuts; ++j) {
            const double phi = rec.phi_start[co] + j * rec.phi_step[co];
            const double cp = std::cos(phi), sp = std::sin(phi);
            for (double t : theta) {
                const double s = std::sin(t), c = std::cos(t);
                for (int i = 0; i < 3; ++i)
                    row.directions.push_back(s * cp * x[i] + s * sp * y[i] + c * z[i]);
            }
        }
    };
    // Restarted here because the groups add their counts below; otherwise a second rebuild would
    // add to the old total.
    rec.residual_count = 0;
    for (int g = 0; g < 4; ++g) {
        TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
        std::vector<int> row_frequency, per_instance;
        for (TrackingGoalRow& row : group.goals) {
            if (g == lobe_template) {
                std::vector<double> theta;
                // The angles and template values come from one call, so they stay in step. The
                // number of cuts is passed along because the template measure reads one template
                // value for each point of the row, across all cuts.
                if (const std::string refusal = goal_template_samples(row.template_object, tracking_template_angles,
                                                                      cuts, theta, row.template_values, internal);
                    !refusal.empty())
                    return failed(refusal, internal);
                fill_directions(theta, row);
            } else {
                // The phase-centre measure calls goal_theta_samples again with the same theta_max
                // to recover the angles of a cut, so both places must use the same sampling.
                fill_directions(goal_theta_samples(row.theta_max), row);
            }
            if (row.action < 1 || row.action > 3)
                return failed(" ", true);
            // This test waits until now because the number of frequencies comes from the source.
            // Besides -1, an index from 1 to nf is accepted: with nf = 5, both 0 and 6 are
            // refused.
            if (row.frequency != -1 && (row.frequency < 1 || row.frequency > nf))
                return failed("An index specified in the goal object exceeds the number of frequencies.");
            row_frequency.push_back(row.frequency);
            // Slots per instance are the residuals per value times the values. A template row with
            // 3 cuts of 21 angles has 63 values, so it takes 63 slots per instance, or 126 when
            // its action needs two residuals per value.
            per_instance.push_back(goal_action_slots(row.action) * instance_values(g, row));
        }
        goal_lay_out_instances(group.instances, row_frequency, nf, per_instance);
        // Marks the frequencies used by at least one instance of any table. The instance
        // frequencies count from 1, hence the shift.
        for (int f : group.instances.instance_frequency)
            rec.freq_sub_set[static_cast<std::size_t>(f) - 1] = true;
        rec.residual_count += group.instances.residual_count;
    }
    // Turns the list of index and weight pairs into a table with one weight per source frequency.
    if (const std::string refusal = goal_expand_frequency_weights(rec.frequency_weights, nf, rec.freq_weight_table);
        !refusal.empty())
        return failed(refusal);
    // Only level and template rows are measured relative to the reference beam, so without them
    // the reference source is neither checked nor required.
    if (rec.needs_reference()) {
        const std::string refusal =
            goal_reference_beam_checks(rec.ref_beam_source, rec.ref_freq_index, rec.coor_sys, rec.ref_freq_sub_set);
        if (!refusal.empty())
            return failed(refusal);
        rec.n_ref_freq = static_cast<int>(rec.ref_freq_sub_set.size());
    }
    // Set last, after every check has passed, so an early return cannot leave a half-built record
    // marked as current. The clock time is what later change times are compared with.
    rec.built = true;
    rec.init_time = OM_GET_CLOCK();
    return true;
}

// The common gate of the entry points: on false they return at once, with status set. The routine
// name is passed so that messages name the entry point that was called.
bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, std::string_view routine,
                      int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.check_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

// Gives the squared modulus without a square root; 10 log10 of it equals 20 log10 of the modulus.
double squared(std::complex<double> e) { return e.real() * e.real() + e.imag() * e.imag(); }

}  // namespace

// For non-negative angles, p and q are the first grid index above theta_first and the last one not
// above theta_last. From 0 to 1.02 degrees they are 1 and 2. Grid angle 2, at 1 degree, lies only
// 0.00035 rad from the end and is dropped, which leaves 0, 0.5 and 1.02 degrees.
std::vector<double> tracking_template_angles(double theta_first, double theta_last)
{
    int p = static_cast<int>(theta_first / kHalfDegree) + 1, q = static_cast<int>(theta_last / kHalfDegree);
    // When both ends lie within the same half-degree step there is no grid angle to drop.
    if (q >= p) {
        const double start = p * kHalfDegree - theta_first;
        if (start >= 0.0 && start <= kCloseToEnd)
            ++p;
    }
    // Tested again because dropping the first grid angle may have emptied the range. From 0.48 to
    // 0.52 degrees p moves from 1 to 2 while q stays 1, and only the two ends remain.
    if (q >= p) {
        const double end = theta_last - q * kHalfDegree;
        if (end >= 0.0 && end <= kCloseToEnd)
            --q;
    }
    // Both ends are added whatever the grid gives, so the result has at least two angles.
    std::vector<double> t{theta_first};
    for (int i = p; i <= q; ++i)
        t.push_back(i * kHalfDegree);
    t.push_back(theta_last);
    return t;
}

// Reads the attributes one after another and stops at the first one that fails, marking the object
// incomplete. Nothing is derived here; that waits for the first call that needs it.
void tracking_goal_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    ATTRIBUTE_TREE& tree = goals.tree;
    const int number = goals.number;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    // The defined-flags in the record's order: source, coor_sys, the four tables, frequency
    // weights, super-weight, reference beam; the attributes are read in the order of the class.
    auto handle = [&](std::size_t flag, const char* attribute, const std::function<bool()>& read) {
        // Ties each attribute to its own defined-flag. The source's flag starts false and the
        // others start true, so the object cannot count as complete until the source's flag has
        // been set.
        return goal_read_given(tree, attribute, rec.defined[flag], read);
    };
    if (!handle(0, "source", [&] { return goal_read_source(tree, number, kSet, kSetError, rec.source, status); }) ||
        !handle(8, "ref_beam_source",
                [&] {
                    return goal_read_ref_beam_source(tree, number, kSet, kSetError, rec.ref_beam_source,
                                                     rec.ref_freq_index, status);
                }) ||
        !handle(1, "coor_sys", [&] { return goal_read_coor_sys(tree, number, kSet, kSetError, rec.coor_sys, status); }))
        return failed();
    // The tables use flags 2 to 5, directly after source and coor_sys, so table g belongs to flag
    // g + 2.
    for (int g = 0; g < 4; ++g)
        if (!handle(static_cast<std::size_t>(g) + 2, kGroups[g].attribute,
                    [&] { return read_group(goals, rec.groups[static_cast<std::size_t>(g)], g, status); }))
            return failed();
    if (!handle(6, "frequency_weights",
                [&] {
                    return goal_read_frequency_weights(tree, number, kSet, kSetError, true, rec.frequency_weights,
                                                       status, GoalEchoNumbers::fixed);
                }) ||
        !handle(7, "super_weight", [&] {
            return goal_read_super_weight(tree, number, kSet, kSetError, rec.super_weight, status,
                                          GoalEchoNumbers::fixed);
        }))
        return failed();
    // The rows of all four tables are counted together, so the completion step judges the object
    // as a whole and not table by table.
    std::size_t total = 0;
    for (const TrackingGoalGroup& group : rec.groups)
        total += group.goals.size();
    goal_set_complete(goals, kSet,
                      std::all_of(rec.defined.begin(), rec.defined.end(), [](bool defined) { return defined; }), total);
}

// A zero can mean a failed update as well as no residuals, so the caller has to look at status to
// tell them apart.
int tracking_goal_n_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, "OPTIM_GOALS_TRACKING_PATTERN_N_RESIDUALS", status) ? rec.residual_count : 0;
}

// An object number below 1, such as the default 0, counts as no reference beam. Only attributes
// are read here, so the call works before the initialisation has run.
std::vector<int> tracking_goal_sources(const TRACKING_PATTERN_GOALS_RECORD& rec)
{
    // Without level or template rows no reference beam is read, and none need be given.
    if (rec.ref_beam_source >= 1)
        return {rec.source, rec.ref_beam_source};
    return {rec.source};
}

// Passes each source the frequencies its goals use. The subsets are products of the
// initialisation, so the record is brought up to date first.
void tracking_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_TRACKING_PATTERN_FREQ_SUB_SET";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    int st = 0;
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.n_freq, rec.freq_sub_set, st);
    // The reference source is updated only after the first update succeeded, so a failure of the
    // first is not overwritten in st.
    if (st == 0 && rec.needs_reference())
        SOURCE_UPDATE_FREQ_SUB_SET(rec.ref_beam_source, rec.n_ref_freq, rec.ref_freq_sub_set, st);
    if (st != 0)
        goal_report(goals.number, routine, "Not able to set frequency information.", status);
}

// Writes the residuals and achieved values into slots first to last of the caller's vectors. This
// function supplies the measure of one row at one frequency; the shared walk handles the
// instances, weights and slot order.
void tracking_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                                     std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const int number = goals.number;
    if (!bring_up_to_date(goals, rec, kResiduals, status))
        return;
    // The vectors are written through pointers further down, so the range is checked against both
    // sizes here. With 10 residuals and first = 5, last must be 14 and both vectors need at least
    // 14 entries.
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return goal_report(number, kResiduals, "Illegal number of residuals as input to routine", status);
    // The on-axis reference level in dB is subtracted from level and template results. It stays 0
    // when neither table has rows, as the other two measures do not use it.
    double reference = 0.0;
    if (rec.needs_reference() && !goal_reference_level(number, kResiduals, rec.ref_beam_source, rec.ref_freq_index,
                                                       rec.coor_sys, reference, status))
        return;
    FIELD_BLOCK& block = goal_field_block();
    const int co = rec.co_component;
    // Reads the tracking component at a point of the shared field block. This holds only once
    // walk.field has resolved the field into theta and phi components.
    auto component = [&](int point) { return block.e_at(point)[co - 1]; };
    GoalPatternWalk walk;
    walk.number = number;
    walk.routine = kResiduals;
    walk.source = rec.source;
    walk.frequency_object = rec.frequency;
    walk.frequency_count = rec.n_freq;
    walk.coor_sys = rec.coor_sys;
    walk.pattern = "tracking";
    // The tables are added in group order, so the table number that the walk passes to measure is
    // also the index into rec.groups.
    for (const TrackingGoalGroup& group : rec.groups)
        walk.tables.push_back(goal_pattern_table(group.instances, group.goals));
    walk.frequency_weights = &rec.freq_weight_table;
    walk.super_weight = rec.super_weight;
    walk.residual_count = rec.residual_count;
    walk.field = [&] { FIELD_POLARISATION(block, pol_theta_phi, 0, 0.0); };
    // g and r select the table and the row, p is the row's first point in the field block, and k0
    // is the wavenumber. The points of the row run on from p in the order of its directions. Each
    // put takes a goal, the achieved value and a scale, and a row must make as many puts as
    // instance_values counted.
    walk.measure = [&](int g, int r, int p, double k0, GoalResidualSink& sink) {
        const TrackingGoalRow& row = rec.groups[static_cast<std::size_t>(g)].goals[static_cast<std::size_t>(r)];
        const int n = row.samples();
        std::vector<double> modulus;
        if (g == lobe_level || g == lobe_direction) {
            // The cuts of an m = 2 row are searched as one sequence.
            modulus.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                modulus[static_cast<std::size_t>(i)] = std::abs(component(p + i));
        }
        switch (g) {
        case lobe_level: {
            // The search returns the peak modulus. A peak below 1e-50 gives -1000 dB, which keeps
            // zero out of the logarithm, and higher peaks are held at that floor too. A modulus of
            // 0.001 with a reference of 20 dB gives -60 - 20 = -80 dB.
            double position = 1.0;
            const double peak = LOBE_MAX_SEARCH(modulus, position);
            sink.put(row.goal, peak < 1e-50 ? -1000.0 : std::max(20.0 * std::log10(peak) - reference, -1000.0), 1.0);
            break;
        }
        case lobe_template:
            for (int i = 0; i < n; ++i) {
                // Works on power, so the threshold 1e-100 is the square of the 1e-50 used for the
                // lobe level and both tables reach the floor at the same field strength.
                const double power = squared(component(p + i));
                sink.put(row.template_values[static_cast<std::size_t>(i)],
                         power < 1e-100 ? -1000.0 : std::max(10.0 * std::log10(power) - reference, -1000.0), 1.0);
            }
            break;
        case lobe_direction: {
            // Here the position is wanted and the returned peak is ignored. Positions count from 1
            // and may fall between samples: 21.4 on the first cut gives 0.5 * 20.4 = 10.2 degrees.
            double position = 1.0;
            LOBE_MAX_SEARCH(modulus, position);
            // Sample 1 lies on the axis: half a degree per step from there, as the beam goals count.
            sink.put(row.goal, 0.5 * (position - 1.0), 1.0);
            break;
        }
        default: {  // phase centre: the mean over the row's cuts, the residual over the wavenumber
            const std::vector<double> theta = goal_theta_samples(row.theta_max);
            // Recovers the cut layout from the row's size: 123 points with 41 angles per cut make
            // 3 cuts.
            const int per_cut = static_cast<int>(theta.size()), cuts = n / per_cut;
            // The peaks of all cuts are found before any fit, because a cut can only be judged
            // weak against the strongest one.
            std::vector<double> peak(static_cast<std::size_t>(cuts), 0.0);
            for (int c = 0; c < cuts; ++c)
                for (int i = 0; i < per_cut; ++i)
                    peak[static_cast<std::size_t>(c)] =
                        std::max(peak[static_cast<std::size_t>(c)], std::abs(component(p + c * per_cut + i)));
            // A TE21 lobe vanishes on the cut 45 degrees from its maximum: a cut whose lobe is
            // a thousand times (60 dB) weaker than the strongest has no phase to fit and is left out.
            const double strongest = *std::max_element(peak.begin(), peak.end());
            std::vector<std::complex<double>> e(theta.size());
            double sum = 0.0;
            int fitted = 0;
            for (int c = 0; c < cuts; ++c) {
                // With a field of zero on every cut the comparison 0 > 0 fails, so each cut is
                // skipped and no phase is fitted to nothing.
                if (!(peak[static_cast<std::size_t>(c)] > 1e-3 * strongest))
                    continue;
                for (int i = 0; i < per_cut; ++i)
                    e[static_cast<std::size_t>(i)] = component(p + c * per_cut + i);
                // Each fit is limited to the part of the cut above the -3 dB taper. If two cuts
                // give 0.010 m and 0.012 m and the third is left out, the mean is 0.011 m, because
                // the sum is divided by the fitted cuts only.
                sum += PHASE_CENTRE_CUT(e.data(), theta, k0, -3.0);
                ++fitted;
            }
            // Zero stands in when no cut could be fitted, which also avoids dividing by zero.
            sink.put(row.goal, fitted > 0 ? sum / fitted : 0.0, k0);
            break;
        }
        }
    };
    // The walk gets pointers to slot first, so within it the numbering starts at the caller's
    // range.
    goal_pattern_residuals(walk, &residuals[static_cast<std::size_t>(first) - 1],
                           &achieved[static_cast<std::size_t>(first) - 1], status);
}

// Describes the same slots that tracking_goal_get_all_residuals fills, built from the same
// instances and rows, so entry i of info belongs to residual i.
void tracking_goal_info(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                        std::vector<GoalInfo>& info, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_TRACKING_PATTERN_INFO";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, routine, "Illegal number of residuals as input to routine", status);
    std::vector<GoalPatternTable> tables;
    for (const TrackingGoalGroup& group : rec.groups)
        tables.push_back(goal_pattern_table(group.instances, group.goals));
    goal_pattern_info(
        tables, kGroups, rec.freq_weight_table, rec.super_weight, first,
        [&](int g, int r) {
            // The number of values per instance comes from the same function that sized the slots,
            // which keeps the report in line with the residuals. The last item is true only for
            // template rows, the one table with several values per instance.
            const TrackingGoalRow& row = rec.groups[static_cast<std::size_t>(g)].goals[static_cast<std::size_t>(r)];
            return GoalSlotText{kGroups[g].label, instance_values(g, row), g == lobe_template};
        },
        info);
}

}  // namespace zoral
