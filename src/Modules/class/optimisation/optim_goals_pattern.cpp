// optim_goals_pattern.cpp — the radiation-pattern goals: the nine goal tables read, echoed and
// checked; the initialisation (source checks, polarisation cuts, the samples of every row, goal
// instances and their residual slots, per-frequency weights), rebuilt when the object, its
// coordinate system, a template or the source's frequency count changed; the measures of each
// table for the shared residual walk; the report of the slots.
#include "class/optimisation/optim_goals_pattern.h"

#include <algorithm>
#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/optimisation/goal_limits.h"
#include "class/optimisation/goal_pattern_measures.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/source/field_block.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

constexpr std::string_view kSet = "OPTIM_GOALS_RADIATION_PATTERN_SET";
constexpr std::string_view kInit = "OPTIM_GOALS_RADIATION_PATTERN_INIT";
constexpr std::string_view kResiduals = "OPTIM_GOALS_RADIATION_PATTERN_GET_ALL_RESIDUALS";
constexpr const char* kSetError = "Error in OPTIM_GOALS_RADIATION_PATTERN_SET";
constexpr double kDegree = 0.017453292519943295;
// The angular sampling step, 0.5° in radians: the grid of pattern_template_angles and the upper
// bound on the spacing in pattern_range_angles. A larger step gives fewer samples and, for
// templates, fewer residuals.
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kEighthPi = 0.39269908169872414;

// The values index rec.tables and kTables, and offset by 2 they index rec.given, so all of these
// must keep one order. The initialisation also relies on on_axis, efficiency and directivity
// coming first: it tests t <= directivity to find the tables whose rows need a single direction.
enum Table : int {
    on_axis = 0,
    efficiency = 1,
    directivity = 2,
    cross_polar = 3,
    co_template = 4,
    cx_template = 5,
    xpd = 6,
    phase_centre = 7,
    ripple = 8
};

// One entry per Table value, in that order. The number after the attribute name is the count of
// items in a row, and check_row and echo_row address those items by position: a ripple row has 5,
// being frequency, theta, goal, weight and action at positions 0 to 4. Changing a layout here
// means changing both functions as well.
constexpr GoalTableText kTables[9] = {
    {"goals_on_axis_directivity", 4, " Number of directivtiy goals defined: ", " Definition of goals :",
     "    No. freq-index    goal     weight  action", "                      [dB]", 7, "On-axis directivity", "dB "},
    {"goals_aperture_efficiency", 4, " Number of efficiency goals defined: ", " Definition of goals :",
     "    No. freq-index    goal     weight  action", "                       [%]", 14, "Efficiency", "%  "},
    {"goals_directivity", 7, " Number of directivtiy goals defined: ", " Definition of goals :",
     "    No. freq-index    theta        phi    comp      goal     weight  action",
     "                       [deg]      [deg]             [dB]", 6, "Beam Pattern Directivity, CO", "dB "},
    {"goals_cross_polar", 6, " Number of goals defined to the maximum cross-polar-level: ",
     " Definition of goals to the maximum cx-polar level:",
     "    No.   freq_index  theta_min  theta_max     goal     weight   action",
     "                        [deg]      [deg]       [dB]", 8, "Beam Pattern, cx-level", "dB "},
    {"co_polar_template", 4, " Number of co-polar templates defined: ", " Definition of templates :",
     "    No.   freq_index   weight  action   template-name", " ", 5, "Beam Pattern, co-template", "dB "},
    {"cx_polar_template", 4, " Number of cx-polar templates defined: ", " Definition of templates :",
     "    No.  freq-index   weight     template-name", " ", 5, "Beam Pattern, cx-template", "dB "},
    {"goals_xpd", 6,
     " Number of goals defined to the minimum xpd-level: ", " Definition of goals to the minimum xpd-level:",
     "    No.   freq_index  theta_min  theta_max     goal     weight  action",
     "                        [deg]      [deg]       [dB]", 9, "Beam Pattern, XPD", "dB "},
    {"goals_phase_centre", 5,
     " Number of goals defined to the phase centre location: ", " Definition of goals to the phase centre location:",
     "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [dB]", 10,
     "Beam Pattern, phase centre", "m  "},
    {"goals_ripple", 5, " Number of goals defined to the maximum gain ripple: ",
     " Definition of goals to the maximum gain ripple:", "    No.   freq_index    theta       goal     weight  action",
     "                        [deg]       [dB]", 5, "Beam Pattern, gain ripple", "dB "},
};

std::string num(double v) { return fmt::g_field(v, 10, 4); }
std::string text_of(const std::string& t, std::size_t w)
{
    // Pads with blanks or cuts to exactly w characters so that the echo columns stay aligned: "co"
    // with w = 4 becomes "co" and two blanks, and a longer word loses its tail.
    return (std::string(trimmed(t)) + std::string(w, ' ')).substr(0, w);
}

// The echo line of one row, in its table's layout.
std::string echo_row(int t, int j, const std::vector<double>& v, const std::vector<std::string>& x)
{
    std::string line = "  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(v[0]), 8);
    switch (t) {
    case on_axis:
    case efficiency:
        return line + "     " + " " + num(v[1]) + " " + num(v[2]) + text_of(x[3], 8);
    case directivity:
        return line + "     " + num(v[1]) + " " + num(v[2]) + " " + text_of(x[3], 4) + "  " + " " + num(v[4]) + " " +
               num(v[5]) + text_of(x[6], 8);
    case cross_polar:
    case xpd:
        return line + "    " + " " + num(v[1]) + " " + num(v[2]) + " " + num(v[3]) + " " + num(v[4]) +
               (t == xpd ? " " : "") + text_of(x[5], 8);
    case co_template:
    case cx_template:
        return line + "    " + " " + num(v[2]) + " " + text_of(x[3], 8) + " " + std::string(trimmed(x[1]));
    default:  // phase centre, ripple
        return line + "    " + " " + num(v[1]) + " " + num(v[2]) + " " + num(v[3]) + " " + text_of(x[4], 8);
    }
}

// The row's own items between the frequency index and the weight; an empty text when they pass.
std::string check_row(int t, const std::vector<double>& v, const std::vector<std::string>& x, PATTERN_GOAL_ROW& row,
                      int& weight_at)
{
    const std::string attribute = kTables[t].attribute;
    // Each case stores the table's own items in the row and sets weight_at to the position of the
    // weight, from which the caller reads weight and action. For a directivity row (frequency,
    // theta, phi, component, goal, weight, action) that is 5. Angles arrive in degrees and are
    // stored in radians.
    switch (t) {
    case on_axis:
        row.goal = v[1];
        weight_at = 2;
        return {};
    case efficiency:
        row.goal = v[1];
        weight_at = 2;
        // A percentage: a goal below 50 % is most likely a factor given instead.
        if (row.goal < 0.0) {
            OM_MESSAGE_LINE("in the attribute " + attribute);
            return "An illegal, negative goal value has been specified for the efficiency";
        }
        if (row.goal > goal_limits::kEfficiency.maximum) {
            OM_MESSAGE_LINE("in the attribute " + attribute);
            return "An illegal goal value above 100% has been specified for the efficiency";
        }
        // Tested after the negative case, since −5 is also below the minimum and would otherwise
        // get this text. The returned sentence stops at "for" and is completed by the message line
        // that starts with "the efficiency", so the two must be reworded together.
        if (row.goal < goal_limits::kEfficiency.minimum) {
            OM_MESSAGE_LINE("the efficiency in the attribute " + attribute);
            OM_MESSAGE_LINE("The goal value should be given as a percentage factor.");
            return "A too small goal value, i.e. less than 50%, has been specified for";
        }
        return {};
    case directivity: {
        row.theta = v[1] * kDegree;
        row.phi = v[2] * kDegree;
        const std::string component(trimmed(x[3]));
        // The length is tested before the two letters are compared, so "cox" is refused rather
        // than taken as "co". The comparison ignores case.
        if (component.size() > 2)
            return "Illegal polarisation component specified.";
        const std::string two = to_lower(component.substr(0, 2));
        if (two != "co" && two != "cx")
            return "The polarisation component must be 'co' or 'cx'.";
        // Stored relative to the beam, not as a field component: the polarisation of the source is
        // not looked at while reading. The measure later maps 1 to rec.co and 2 to rec.cx.
        row.component = two == "co" ? 1 : 2;
        row.goal = v[4];
        weight_at = 5;
        return {};
    }
    case cross_polar:
    case xpd:
        if (v[1] < goal_limits::kRangeStart.minimum)
            return "Theta-min must be larger than or equal to zero.";
        if (!goal_limits::kRangeStart.admits(v[1]))
            return "Theta-min must be less than 180 degrees.";
        if (std::string refusal = goal_theta_max_refusal(v[2]); !refusal.empty())
            return refusal;
        // Written as a negated "greater than" so that equal limits are refused too: 10 and 10
        // would leave a zero span, with every sample of pattern_range_angles at the same angle.
        if (!(v[2] > v[1]))
            return "Theta-max must be larger than theta-min.";
        row.theta_min = v[1] * kDegree;
        row.theta_max = v[2] * kDegree;
        row.goal = v[3];
        weight_at = 4;
        return {};
    case co_template:
    case cx_template: {
        int st = 0;
        // Looks the template up without creating it, so a name that does not exist is refused
        // here. The row keeps just the object; its curve is sampled by the initialisation, which
        // lets later edits of the template take effect without reading this table again.
        OM_GET_NO_CREATE(trimmed(x[1]), row.template_object, st);
        if (st != 0)
            return kSetError;
        weight_at = 2;
        return {};
    }
    case phase_centre:
    case ripple: {
        // Both tables store their angle in theta_max, but use it differently: for a phase centre
        // it is the edge of the sampled cone, for a ripple the one angle at which the ring of
        // samples lies.
        const char* name = t == ripple ? "Theta" : "Theta-max";
        if (!(v[1] > goal_limits::kConeEdge.minimum))
            return std::string(name) + " must be larger than zero.";
        if (!goal_limits::kConeEdge.admits(v[1]))
            return std::string(name) + " must be less than or equal to 180 degrees.";
        row.theta_max = v[1] * kDegree;
        row.goal = v[2];
        weight_at = 3;
        return {};
    }
    default:
        return kSetError;
    }
}

// Replaces the rows of table t. The old rows are cleared first, so reading twice does not double
// them. Each row passes check_row and then the shared weight and action check, and is appended
// after both accept it; a refusal text goes back to goal_read_table and the row is not stored.
bool read_table(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int t, int& status)
{
    const GoalTableText& k = kTables[t];
    const std::string attribute = k.attribute;
    PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
    table.rows.clear();
    auto store = [&](int, const std::vector<double>& v, const std::vector<std::string>& x) -> std::string {
        PATTERN_GOAL_ROW row;
        row.frequency = static_cast<int>(std::lround(v[0]));  // checked by the initialisation
        int weight_at = 0;
        if (std::string refusal = check_row(t, v, x, row, weight_at); !refusal.empty())
            return refusal;
        if (std::string refusal =
                goal_row_weight_action(v, x, static_cast<std::size_t>(weight_at), attribute, row.weight, row.action);
            !refusal.empty())
            return refusal;
        table.rows.push_back(std::move(row));
        return {};
    };
    return goal_read_table(
        goals.tree, goals.number, kSet, kSetError, attribute, k.items, k.head(),
        [&](int j, const std::vector<double>& v, const std::vector<std::string>& x) { return echo_row(t, j, v, x); },
        store, status);
}

// The values of one instance of a row of table t: one per template point, one per co-polar cut of
// a phase-centre row, one otherwise. Each holds a residual, two for a target.
int instance_values(const PATTERN_GOAL_RECORD& rec, int t, const PATTERN_GOAL_ROW& row)
{
    // For a template row the sample count comes from row.directions, so the answer is valid only
    // once the initialisation has filled them. A linear beam with 20 template angles has 3 × 20 =
    // 60 co-polar values, but 20 cross-polar ones because there is a single cx cut. A phase-centre
    // row has 3 values on a linear beam and 1 on a circular one.
    return t == co_template || t == cx_template ? row.samples() : t == phase_centre ? rec.co_cuts : 1;
}

// The latest change of the object, its coordinate system and its templates; false when a stamp
// cannot be read.
bool latest_change(const PATTERN_GOAL_RECORD& rec, int number, int& latest)
{
    // Templates are separate objects with their own change times. Without them in the comparison,
    // editing a template would leave the old samples in row.template_values.
    std::vector<int> templates;
    for (int t : {co_template, cx_template})
        for (const PATTERN_GOAL_ROW& row : rec.tables[static_cast<std::size_t>(t)].rows)
            templates.push_back(row.template_object);
    return goal_latest_change(number, rec.coor_sys, templates, latest);
}

// Rebuilds everything derived from the attributes, or returns at once when nothing has changed.
// The source's frequency count is fetched before the freshness test because it is part of that
// test. init_time is set as the very last step, so a rebuild that stops half way never gets a new
// time stamp.
bool initialise(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        // The reset is needed because frequency_count takes its new value before the tables are
        // sampled. If a later row failed and the count stayed, an init_time that is still recent
        // enough would make the half-built tables pass as fresh on the next call.
        rec.frequency_count = -1;  // the next freshness test cannot pass
        goal_report(number, kInit, text, status, internal);
        return false;
    };
    int latest = 0;
    if (!latest_change(rec, number, latest))
        return failed("Object times not available", true);
    GoalSourceInfo source;
    if (const std::string refusal = goal_source_info(rec.source, source); !refusal.empty())
        return failed(refusal);
    const int n = source.frequency_count;
    // Both conditions matter: a source going from 5 to 7 frequencies changes the number of
    // instances of rows with index −1, even when the goal object, its coordinate system and its
    // templates are untouched.
    if (n == rec.frequency_count && rec.init_time >= latest)
        return true;
    bool internal = false;
    if (const std::string refusal = goal_source_checks(rec.source, source, internal); !refusal.empty())
        return failed(refusal, internal);
    GoalModeInfo mode;
    if (const std::string refusal = goal_mode_info(rec.source, mode, false); !refusal.empty())
        return failed(refusal);
    if (const std::string refusal = pencil_beam_checks(mode.m, mode.ratio, mode.polarisation, rec.co); !refusal.empty())
        return failed(refusal);
    const int polarisation = mode.polarisation;
    int st = 0;
    rec.polarisation = polarisation;
    // The two field components are numbered 1 and 2, so the cross-polar one is 3 − co: co = 2
    // gives cx = 1. This has to follow the pencil-beam check, which is handed rec.co.
    rec.cx = 3 - rec.co;
    // A linear beam: co-polar cuts at 0°, 45° and 90°, the cross-polar cut at 45° where its lobes
    // peak; a circular beam: one cut at 0° for both.
    const bool linear = polarisation <= 2;
    rec.co_cuts = linear ? 3 : 1;
    rec.co_first_phi = 0.0;
    rec.co_step = linear ? kQuarterPi : 0.0;
    rec.cx_cuts = 1;
    rec.cx_first_phi = linear ? kQuarterPi : 0.0;
    rec.frequency_object = source.frequency_object;
    rec.frequency_count = n;
    rec.frequency_used.assign(static_cast<std::size_t>(n), false);
    Vec3 o{}, x{}, y{}, z{};
    // Only the axes are used below. A far-field direction does not depend on the origin of the
    // coordinate system.
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    // Appends the unit vector sinθ cosφ x + sinθ sinφ y + cosθ z in global axes. θ = 0 gives z for
    // any φ; θ = 90° with φ = 0 gives x. Three numbers are added per call, so a sample's position
    // in the list is its call order.
    auto direction = [&](double theta, double phi, std::vector<double>& out) {
        const double s = std::sin(theta), c = std::cos(theta);
        for (int i = 0; i < 3; ++i)
            out.push_back(s * std::cos(phi) * x[i] + s * std::sin(phi) * y[i] + c * z[i]);
    };
    rec.residual_count = 0;
    for (int t = 0; t < 9; ++t) {
        PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
        std::vector<int> row_frequency, per_instance;
        for (PATTERN_GOAL_ROW& row : table.rows) {
            // The sampling below appends, so without these clears a second initialisation would
            // add its samples to those of the first.
            row.directions.clear();
            row.template_values.clear();
            row.theta_samples.clear();
            // Co-polar templates and phase centres use the co-polar cuts; cx templates,
            // cross-polar and XPD rows use the single cx cut, for which a step of 0 is enough.
            const bool co_cut = t == co_template || t == phase_centre;
            const int cuts = co_cut ? rec.co_cuts : rec.cx_cuts;
            const double first_phi = co_cut ? rec.co_first_phi : rec.cx_first_phi, step = co_cut ? rec.co_step : 0.0;
            if (t <= directivity) {
                direction(row.theta, row.phi, row.directions);
            } else if (t == ripple) {
                // 17 directions 22.5° apart: k = 16 lies at 360° and repeats the first one, so the
                // ring is closed and the interval between the last and the first azimuth is
                // covered.
                for (int k = 0; k <= 16; ++k)
                    direction(row.theta_max, rec.co_first_phi + k * kEighthPi, row.directions);
            } else {
                if (t == cross_polar || t == xpd) {
                    row.theta_samples = pattern_range_angles(row.theta_min, row.theta_max);
                } else if (t == phase_centre) {
                    row.theta_samples = goal_theta_samples(row.theta_max);
                } else if (const std::string refusal =
                               goal_template_samples(row.template_object, pattern_template_angles, cuts,
                                                     row.theta_samples, row.template_values, internal);
                           !refusal.empty()) {
                    return failed(refusal, internal);
                }
                // Samples run cut by cut, with all angles of one cut together. The phase-centre
                // measure depends on this when it splits the points again: with 10 angles per cut,
                // sample 12 (counted from 0) is angle 2 of cut 1, at 45° on a linear beam.
                for (int c = 0; c < cuts; ++c)
                    for (double theta : row.theta_samples)
                        direction(theta, first_phi + c * step, row.directions);
            }
            if (row.action < 1 || row.action > 3)
                return failed(" ", true);
            // Must stay after the directions are filled, because the count for template rows is
            // read from them.
            const int values = instance_values(rec, t, row);
            // −1 stands for all frequencies and passes. Otherwise the index is 1-based: with n =
            // 5, both 0 and 6 are refused. The check sits here and not in the reading because n
            // belongs to the source and can change afterwards.
            if (row.frequency != -1 && (row.frequency < 1 || row.frequency > n))
                return failed("An index specified in the goal object exceeds the number of frequencies.");
            row_frequency.push_back(row.frequency);
            // Residuals per instance: a target on a phase-centre row of a linear beam takes 2 × 3
            // = 6, a maximise or minimise goal takes 3.
            per_instance.push_back(goal_action_slots(row.action) * values);
        }
        goal_lay_out_instances(table.instances, row_frequency, n, per_instance);
        // Marks the frequencies at which at least one goal has an instance, for
        // pattern_goal_freq_sub_set. Instance frequencies are 1-based, hence the −1.
        for (int f : table.instances.instance_frequency)
            rec.frequency_used[static_cast<std::size_t>(f) - 1] = true;
        rec.residual_count += table.instances.residual_count;
    }
    const std::string refusal = goal_expand_frequency_weights(rec.frequency_weight_rows, n, rec.frequency_weights);
    if (!refusal.empty())
        return failed(refusal);
    rec.init_time = OM_GET_CLOCK();
    return true;
}

// The operations that need the derived data call this first, since residual_count, the instances
// and the directions may be out of date until it returns true.
bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, std::string_view routine, int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.residual_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

// Power of one complex field component, without the square root that std::abs would take: 3 + 4i
// gives 25.
double squared(std::complex<double> e) { return e.real() * e.real() + e.imag() * e.imag(); }

// A level relative to a reference, floored at −1000 dB.
double floored(double level) { return level > -1000.0 ? level : -1000.0; }

}  // namespace

// Takes one sample more than the whole half degrees in the range, but at least 4, and spaces them
// by span / n starting at theta_min. A span of 10.2° gives 20 + 1 = 21 samples 0.486° apart; a
// span of 0.6° gives 4 samples 0.15° apart, the last 0.45° above theta_min. The step thus stays
// below half a degree.
std::vector<double> pattern_range_angles(double theta_min, double theta_max)
{
    const double span = theta_max - theta_min;
    const int n = std::max(static_cast<int>(span / kHalfDegree) + 1, 4);
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        t[static_cast<std::size_t>(i)] = theta_min + i * span / n;
    return t;
}

// Returns both ends of the range with the half-degree grid angles between them. From 0.2° to 2.3°,
// a = 0 and b = 4, giving 0.2, 0.5, 1.0, 1.5, 2.0 and 2.3. From 1.1° to 1.3° no grid angle lies
// between, and the two ends are returned alone.
std::vector<double> pattern_template_angles(double theta_min, double theta_max)
{
    constexpr double eps = 0.001;
    const int a = static_cast<int>(theta_min / kHalfDegree), b = static_cast<int>(theta_max / kHalfDegree);
    int g1 = a + 1, g2 = b, n = b - a;
    if (n >= 1) {
        const double start = a * kHalfDegree - theta_min;
        bool skip = false;
        if (start > 0.0 && start <= eps) {
            g1 = a + 2;
            --n;
            // If the start has already used up the last grid angle, the test at the end must not
            // remove another one: count would drop to 1 and the range would come back empty.
            skip = n < 1;
        }
        const double end = theta_max - b * kHalfDegree;
        // A grid angle within eps (0.001 rad, about 0.06°) below theta_max is dropped so that two
        // samples do not nearly coincide. From 0.2° to 2.03° the grid angle 2.0° goes, leaving
        // 0.2, 0.5, 1.0, 1.5 and 2.03.
        if (!skip && end >= 0.0 && end <= eps) {
            g2 = b - 1;
            --n;
        }
    }
    const int count = n + 2;
    // The loop below must yield exactly count − 2 grid angles, so that the result has count
    // entries. A range whose theta_max lies in a lower half-degree step than theta_min has count
    // below 2 and returns an empty list.
    if (g2 != g1 + count - 3 || count < 2)
        return {};
    std::vector<double> t;
    t.push_back(theta_min);
    for (int g = g1; g <= g2; ++g)
        t.push_back(g * kHalfDegree);
    t.push_back(theta_max);
    return t;
}

// Reads the attributes in a fixed order and stops at the first failure, marking the goals object
// incomplete and leaving later attributes unread. The flags in rec.given follow the same order: 0
// source, 1 coordinate system, 2 to 10 the goal tables, 11 frequency weights, 12 super weight.
// Frequency indices and the beam itself are not checked until the initialisation.
void pattern_goal_set(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    ATTRIBUTE_TREE& tree = goals.tree;
    const int number = goals.number;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    if (!goal_read_given(tree, "source", rec.given[0],
                         [&] { return goal_read_source(tree, number, kSet, kSetError, rec.source, status); }) ||
        !goal_read_given(tree, "coor_sys", rec.given[1],
                         [&] { return goal_read_coor_sys(tree, number, kSet, kSetError, rec.coor_sys, status); }))
        return failed();
    for (int t = 0; t < 9; ++t)
        if (!goal_read_given(tree, kTables[t].attribute, rec.given[static_cast<std::size_t>(t) + 2],
                             [&] { return read_table(goals, rec, t, status); }))
            return failed();
    if (!goal_read_given(tree, "frequency_weights", rec.given[11],
                         [&] {
                             return goal_read_frequency_weights(tree, number, kSet, kSetError, true,
                                                                rec.frequency_weight_rows, status);
                         }) ||
        !goal_read_given(tree, "super_weight", rec.given[12], [&] {
            return goal_read_super_weight(tree, number, kSet, kSetError, rec.super_weight, status);
        }))
        return failed();
    std::size_t total = 0;
    for (const PatternTable& table : rec.tables)
        total += table.rows.size();
    goal_set_complete(goals, kSet, std::all_of(rec.given.begin(), rec.given.end(), [](bool given) { return given; }),
                      total);
}

int pattern_goal_n_residuals(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, "OPTIM_GOALS_RADIATION_PATTERN_N_RESIDUALS", status) ? rec.residual_count : 0;
}

void pattern_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_RADIATION_PATTERN_FREQ_SUB_SET";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    int st = 0;
    // Passes on the flags gathered by the initialisation: if the rows name just frequency 3, entry
    // 2 alone is true.
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.frequency_count, rec.frequency_used, st);
    if (st != 0)
        goal_report(goals.number, routine, "Not able to set frequency information.", status);
}

// Prepares a walk over the frequencies and goal instances and leaves the looping to
// goal_pattern_residuals. The callbacks set here supply the wavelength, the on-axis reference and
// the measure of each table, and capture local variables by reference, so the walk must finish
// before this function returns.
void pattern_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                                    std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(number, kResiduals, text, status, internal);
    };
    if (!bring_up_to_date(goals, rec, kResiduals, status))
        return;
    // The caller has to ask for all residuals of this goal at once, though they may sit anywhere
    // in its vectors: with a residual_count of 12 and first = 5, last must be 16 and both vectors
    // need at least 16 entries. The element pointers formed at the end rely on this.
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return failed("Illegal number of residuals as input to routine");
    double aperture_radius = 0.0;
    // The horn data are fetched just when an efficiency goal needs the aperture radius, so the
    // other tables do not fail when a horn summary cannot be had.
    if (!rec.tables[efficiency].rows.empty()) {
        int st = 0;
        HORN_SUMMARY summary{};
        double outer = 0.0;
        SOURCE_HORN_SUMMARY(rec.source, summary, outer, st);
        if (st != 0)
            return failed("Error in retrieving data for the horn.");
        aperture_radius = summary[2];
    }
    FIELD_BLOCK& block = goal_field_block();
    // Component numbers are 1-based as in rec.co and rec.cx, while the stored field vector starts
    // at 0.
    auto component = [&](int point, int c) { return block.e_at(point)[c - 1]; };
    // Shared between the callbacks: walk.frequency sets lambda, walk.field sets d0, and the
    // measure reads both. They therefore have to run in that order at each frequency.
    double lambda = 0.0, d0 = 0.0;  // of the frequency walked
    GoalPatternWalk walk;
    walk.number = number;
    walk.routine = kResiduals;
    walk.source = rec.source;
    walk.frequency_object = rec.frequency_object;
    walk.frequency_count = rec.frequency_count;
    walk.coor_sys = rec.coor_sys;
    walk.pattern = "beam";
    walk.axis_point = true;  // the on-axis level every relative level is taken against
    // Tables are added in Table order, so the t handed to the measure selects the matching entry
    // of rec.tables.
    for (const PatternTable& table : rec.tables)
        walk.tables.push_back(goal_pattern_table(table.instances, table.rows));
    walk.frequency_weights = &rec.frequency_weights;
    walk.super_weight = rec.super_weight;
    walk.residual_count = rec.residual_count;
    walk.frequency = [&](int f) {
        int st = 0;
        lambda = WAVELEN_VAL(rec.frequency_object, f, st);
        if (st != 0)
            failed("Not able to get wavelength.", true);
        return st == 0;
    };
    walk.field = [&] {
        // For the circular polarisations 3 and 4, the field is converted first, because rec.co and
        // rec.cx then refer to circular components. The on-axis level below must be taken after
        // the conversion to be comparable with the measures. Point 0 of the block is the axis
        // point.
        if (rec.polarisation >= 3)
            FIELD_POLARISATION(block, pol_circular, 0, 0.0);
        const double p0 = squared(component(0, rec.co));
        // A vanishing axis field gives a warning and the walk continues.
        if (p0 < 1e-100)
            OM_OBJECT_MESSAGE(number, kResiduals, "WARNING", "The on-axis directivity is zero.");
        d0 = goal_db_power(p0);
    };
    walk.measure = [&](int t, int r, int s, double k0, GoalResidualSink& sink) {
        const PATTERN_GOAL_ROW& row = rec.tables[static_cast<std::size_t>(t)].rows[static_cast<std::size_t>(r)];
        const int n = row.samples();
        const int c = row.component == 1 ? rec.co : rec.cx;
        switch (t) {
        case on_axis:
            sink.put(row.goal, goal_db_power(squared(component(s, c))), 1.0);
            break;
        case efficiency: {
            // A uniformly lit circular aperture of radius a has directivity (ka)², so the
            // efficiency is the on-axis co-polar power over that, in percent: ka = 10 and a power
            // of 70 give 70 %. A vanishing aperture yields 0 instead of a division by zero.
            const double ka = k0 * aperture_radius, aperture = ka * ka;
            sink.put(row.goal, aperture >= 1e-100 ? 100.0 * squared(component(s, rec.co)) / aperture : 0.0, 1.0);
            break;
        }
        case directivity: {
            // A level relative to the on-axis co-polar level: a power of 10 with d0 = 20 dB gives
            // 10 − 20 = −10 dB. The on-axis table, in contrast, reports its level without
            // subtracting d0.
            const double power = squared(component(s, c));
            sink.put(row.goal, power < 1e-100 ? -1000.0 : floored(10.0 * std::log10(power) - d0), 1.0);
            break;
        }
        case cross_polar: {
            std::vector<double> amplitude(static_cast<std::size_t>(n));
            // Amplitudes are kept at or above 1e-50 so that no zero enters the lobe search. The
            // peak it returns is an amplitude, hence the factor 20: 0.1 with d0 = 20 dB gives −40
            // dB.
            for (int i = 0; i < n; ++i)
                amplitude[static_cast<std::size_t>(i)] = std::max(std::abs(component(s + i, rec.cx)), 1e-50);
            double position = 1.0;
            const double peak = LOBE_MAX_SEARCH(amplitude, position);
            sink.put(row.goal, peak < 1e-50 ? -1000.0 : floored(20.0 * std::log10(peak) - d0), 1.0);
            break;
        }
        case co_template:
        case cx_template:
            // One residual per sample, in the order the initialisation laid out the directions, so
            // that template_values[i] belongs to field point s + i.
            for (int i = 0; i < n; ++i) {
                const double power = squared(component(s + i, t == co_template ? rec.co : rec.cx));
                sink.put(row.template_values[static_cast<std::size_t>(i)],
                         power < 1e-100 ? -1000.0 : floored(10.0 * std::log10(power) - d0), 1.0);
            }
            break;
        case xpd: {
            std::vector<std::complex<double>> co(static_cast<std::size_t>(n)), cx(co.size());
            for (int i = 0; i < n; ++i) {
                co[static_cast<std::size_t>(i)] = component(s + i, rec.co);
                cx[static_cast<std::size_t>(i)] = component(s + i, rec.cx);
            }
            // Works on the complex fields of both components at the same points. The result is an
            // amplitude ratio, so 10 becomes 20 dB, and d0 does not enter because co and cx are
            // already compared with each other.
            const double ratio = PATTERN_MIN_XPD(co.data(), cx.data(), n);
            sink.put(row.goal, ratio < 1e-50 ? -1000.0 : 20.0 * std::log10(ratio), 1.0);
            break;
        }
        case phase_centre: {
            // Each co-polar cut its own residuals, in wavelengths.
            const int per_cut = static_cast<int>(row.theta_samples.size());
            std::vector<std::complex<double>> e(row.theta_samples.size());
            // n / per_cut recovers the number of cuts: 30 samples with 10 angles are 3 cuts and 3
            // calls to the sink, matching instance_values. The last argument is lambda here, while
            // the decibel and percent measures pass 1.0.
            for (int cut = 0; cut < n / per_cut; ++cut) {
                for (int i = 0; i < per_cut; ++i)
                    e[static_cast<std::size_t>(i)] = component(s + cut * per_cut + i, rec.co);
                sink.put(row.goal, PHASE_CENTRE_CUT(e.data(), row.theta_samples, k0, -3.0), lambda);
            }
            break;
        }
        default: {  // ripple
            std::vector<double> amplitude(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                amplitude[static_cast<std::size_t>(i)] = std::max(std::abs(component(s + i, rec.co)), 1e-50);
            sink.put(row.goal, PATTERN_MAX_RIPPLE(amplitude), 1.0);
            break;
        }
        }
    };
    // first is 1-based, so first = 5 starts writing at index 4.
    goal_pattern_residuals(walk, &residuals[static_cast<std::size_t>(first) - 1],
                           &achieved[static_cast<std::size_t>(first) - 1], status);
}

// Describes the residual slots in the same order and number as pattern_goal_get_all_residuals
// fills them, without computing any field. It needs the same full range, with info reaching at
// least to last.
void pattern_goal_info(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                       std::vector<GoalInfo>& info, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_RADIATION_PATTERN_INFO";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, routine, "Illegal number of residuals as input to routine", status);
    std::vector<GoalPatternTable> tables;
    for (const PatternTable& table : rec.tables)
        tables.push_back(goal_pattern_table(table.instances, table.rows));
    goal_pattern_info(
        tables, kTables, rec.frequency_weights, rec.super_weight, first,
        [&](int t, int r) {
            const PATTERN_GOAL_ROW& row = rec.tables[static_cast<std::size_t>(t)].rows[static_cast<std::size_t>(r)];
            // The number of values comes from the same function that sized the instances in the
            // initialisation. If the two differed, the texts would drift away from the residuals
            // they describe.
            GoalSlotText slot{kTables[t].label, instance_values(rec, t, row), t == co_template || t == cx_template};
            if (t == on_axis && row.component == 2)
                slot.label = "On-axis cx-level";
            else if (t == directivity && row.component == 2)
                slot.label = "Beam Pattern Directivity, CX";
            return slot;
        },
        info);
}

}  // namespace zoral
