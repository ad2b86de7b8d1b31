// optim_goals_pattern.cpp — the radiation-pattern goals: the nine goal tables read, echoed and
// checked; the initialisation (source checks, polarisation cuts, the samples of every row, goal
// instances and their residual slots, per-frequency weights), rebuilt when the object, its
// coordinate system, a template or the source's frequency count changed; the residuals of every
// used frequency from one far-field request; the report of the slots.
#include "class/optimisation/optim_goals_pattern.h"

#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/optimisation/goal_pattern_measures.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/optimisation/optim_template.h"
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
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kEighthPi = 0.39269908169872414;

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

struct TableText {
    const char* attribute;
    int items;
    const char* count_line;
    const char* title;
    const char* header;
    const char* unit_line;
    int kind;  // goal type of its slots
    const char* label;
    const char* unit;
};

constexpr TableText kTables[9] = {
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
        if (row.goal > 100.0) {
            OM_MESSAGE_LINE("in the attribute " + attribute);
            return "An illegal goal value above 100% has been specified for the efficiency";
        }
        if (row.goal < 50.0) {
            OM_MESSAGE_LINE("the efficiency in the attribute " + attribute);
            OM_MESSAGE_LINE("The goal value should be given as a percentage factor.");
            return "A too small goal value, i.e. less than 50%, has been specified for";
        }
        return {};
    case directivity: {
        row.theta = v[1] * kDegree;
        row.phi = v[2] * kDegree;
        const std::string component(trimmed(x[3]));
        if (component.size() > 2)
            return "Illegal polarisation component specified.";
        const std::string two = to_lower(component.substr(0, 2));
        if (two != "co" && two != "cx")
            return "The polarisation component must be 'co' or 'cx'.";
        row.component = two == "co" ? 1 : 2;
        row.goal = v[4];
        weight_at = 5;
        return {};
    }
    case cross_polar:
    case xpd:
        if (v[1] < 0.0)
            return "Theta-min must be larger than or equal to zero.";
        if (v[1] >= 180.0)
            return "Theta-min must be less than 180 degrees.";
        if (std::string refusal = goal_theta_max_refusal(v[2]); !refusal.empty())
            return refusal;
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
        OM_GET_NO_CREATE(trimmed(x[1]), row.template_object, st);
        if (st != 0)
            return kSetError;
        weight_at = 2;
        return {};
    }
    case phase_centre:
    case ripple: {
        const char* name = t == ripple ? "Theta" : "Theta-max";
        if (!(v[1] > 0.0))
            return std::string(name) + " must be larger than zero.";
        if (v[1] > 180.0)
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

bool read_table(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int t, int& status)
{
    const TableText& k = kTables[t];
    const std::string attribute = k.attribute;
    PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
    table.rows.clear();
    auto store = [&](int, const std::vector<double>& v, const std::vector<std::string>& x) -> std::string {
        PATTERN_GOAL_ROW row;
        row.frequency = static_cast<int>(std::lround(v[0]));  // checked by the initialisation
        int weight_at = 0;
        if (std::string refusal = check_row(t, v, x, row, weight_at); !refusal.empty())
            return refusal;
        row.weight = v[static_cast<std::size_t>(weight_at)];
        row.action = goal_action_code(x[static_cast<std::size_t>(weight_at) + 1]);
        if (!(row.weight >= 0.0))
            return "An illegal, negative weigth has been specified in the attribute " + attribute;
        if (row.action == 0)
            return "Wrong valued specified for the optimisation action.";
        table.rows.push_back(std::move(row));
        return {};
    };
    return goal_read_table(
        goals.tree, goals.number, kSet, kSetError, attribute, k.items, {k.count_line, k.title, k.header, k.unit_line},
        [&](int j, const std::vector<double>& v, const std::vector<std::string>& x) { return echo_row(t, j, v, x); },
        store, status);
}

// The latest change of the object, its coordinate system and its templates; false when a stamp
// cannot be read.
bool latest_change(const PATTERN_GOAL_RECORD& rec, int number, int& latest)
{
    std::vector<int> templates;
    for (int t : {co_template, cx_template})
        for (const PATTERN_GOAL_ROW& row : rec.tables[static_cast<std::size_t>(t)].rows)
            templates.push_back(row.template_object);
    return goal_latest_change(number, rec.coor_sys, templates, latest);
}

bool initialise(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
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
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    auto direction = [&](double theta, double phi, std::vector<double>& out) {
        const double s = std::sin(theta), c = std::cos(theta);
        for (int i = 0; i < 3; ++i)
            out.push_back(s * std::cos(phi) * x[i] + s * std::sin(phi) * y[i] + c * z[i]);
    };
    rec.residual_count = 0;
    for (int t = 0; t < 9; ++t) {
        PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
        table.instance_row.clear();
        table.instance_frequency.clear();
        table.slot_end.assign(1, 0);
        table.by_frequency.assign(static_cast<std::size_t>(n), {});
        table.slots = 0;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            PATTERN_GOAL_ROW& row = table.rows[r];
            row.directions.clear();
            row.template_values.clear();
            row.theta_samples.clear();
            const bool co_cut = t == co_template || t == phase_centre;
            const int cuts = co_cut ? rec.co_cuts : rec.cx_cuts;
            const double first_phi = co_cut ? rec.co_first_phi : rec.cx_first_phi, step = co_cut ? rec.co_step : 0.0;
            if (t <= directivity) {
                direction(row.theta, row.phi, row.directions);
            } else if (t == ripple) {
                for (int k = 0; k <= 16; ++k)
                    direction(row.theta_max, rec.co_first_phi + k * kEighthPi, row.directions);
            } else {
                if (t == cross_polar || t == xpd) {
                    row.theta_samples = pattern_range_angles(row.theta_min, row.theta_max);
                } else if (t == phase_centre) {
                    row.theta_samples = goal_theta_samples(row.theta_max);
                } else {
                    double lo = 0.0, hi = 0.0, vmin = 0.0, vmax = 0.0;
                    if (!OPTIM_TEMPLATE_HAS_KIND(row.template_object))  // no kind: no angles to sample
                        return failed("Not able to retrieve values from template.");
                    OPTIM_TEMPLATE_MINMAX(row.template_object, lo, hi, vmin, vmax, st);
                    if (st != 0)
                        return failed("Not able to retrieve values from template.");
                    row.theta_samples = pattern_template_angles(lo, hi);
                    if (row.theta_samples.empty())
                        return failed("Error in calculation of N_THETA_SAMP.", true);
                    std::vector<double> values(row.theta_samples.size());
                    OPTIM_TEMPLATE_CALC(row.template_object, row.theta_samples.data(), values.data(),
                                        static_cast<int>(values.size()), st);
                    if (st != 0)
                        return failed("Not able to calculate template values.", true);
                    for (int c = 0; c < cuts; ++c)
                        row.template_values.insert(row.template_values.end(), values.begin(), values.end());
                }
                for (int c = 0; c < cuts; ++c)
                    for (double theta : row.theta_samples)
                        direction(theta, first_phi + c * step, row.directions);
            }
            if (row.action < 1 || row.action > 3)
                return failed(" ", true);
            const int per_unit = t == co_template || t == cx_template ? row.samples()
                                 : t == phase_centre                  ? rec.co_cuts
                                                                      : 1;
            const int per_instance = goal_action_slots(row.action) * per_unit;
            if (row.frequency != -1 && (row.frequency < 1 || row.frequency > n))
                return failed("An index specified in the goal object exceeds the number of frequencies.");
            const int from = row.frequency == -1 ? 1 : row.frequency, to = row.frequency == -1 ? n : row.frequency;
            for (int f = from; f <= to; ++f) {
                table.by_frequency[static_cast<std::size_t>(f) - 1].push_back(
                    static_cast<int>(table.instance_row.size()));
                table.instance_row.push_back(static_cast<int>(r));
                table.instance_frequency.push_back(f);
                table.slot_end.push_back(table.slot_end.back() + per_instance);
                rec.frequency_used[static_cast<std::size_t>(f) - 1] = true;
            }
        }
        table.slots = table.slot_end.back();
        rec.residual_count += table.slots;
    }
    const std::string refusal = goal_expand_frequency_weights(rec.frequency_weight_rows, n, rec.frequency_weights);
    if (!refusal.empty())
        return failed(refusal);
    rec.init_time = OM_GET_CLOCK();
    return true;
}

bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, std::string_view routine, int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.residual_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

double squared(std::complex<double> e) { return e.real() * e.real() + e.imag() * e.imag(); }

// A level relative to a reference, floored at −1000 dB.
double floored(double level) { return level > -1000.0 ? level : -1000.0; }

}  // namespace

std::vector<double> pattern_range_angles(double theta_min, double theta_max)
{
    const double span = theta_max - theta_min;
    const int n = std::max(static_cast<int>(span / kHalfDegree) + 1, 4);
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        t[static_cast<std::size_t>(i)] = theta_min + i * span / n;
    return t;
}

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
            skip = n < 1;
        }
        const double end = theta_max - b * kHalfDegree;
        if (!skip && end >= 0.0 && end <= eps) {
            g2 = b - 1;
            --n;
        }
    }
    const int count = n + 2;
    if (g2 != g1 + count - 3 || count < 2)
        return {};
    std::vector<double> t;
    t.push_back(theta_min);
    for (int g = g1; g <= g2; ++g)
        t.push_back(g * kHalfDegree);
    t.push_back(theta_max);
    return t;
}

void pattern_goal_set(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int& status)
{
    ATTRIBUTE_TREE& tree = goals.tree;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    if (ATT_INDEX(tree, "source")) {
        rec.given[0] = false;
        if (!goal_read_source(tree, goals.number, kSet, kSetError, rec.source, status))
            return failed();
        rec.given[0] = true;
    }
    if (ATT_INDEX(tree, "coor_sys")) {
        rec.given[1] = false;
        if (!goal_read_coor_sys(tree, goals.number, kSet, kSetError, rec.coor_sys, status))
            return failed();
        rec.given[1] = true;
    }
    for (int t = 0; t < 9; ++t)
        if (ATT_INDEX(tree, kTables[t].attribute)) {
            rec.given[static_cast<std::size_t>(t) + 2] = false;
            if (!read_table(goals, rec, t, status))
                return failed();
            rec.given[static_cast<std::size_t>(t) + 2] = true;
        }
    if (ATT_INDEX(tree, "frequency_weights")) {
        rec.given[11] = false;
        if (!goal_read_frequency_weights(tree, goals.number, kSet, kSetError, false, rec.frequency_weight_rows, status))
            return failed();
        rec.given[11] = true;
    }
    if (ATT_INDEX(tree, "super_weight")) {
        rec.given[12] = false;
        if (!goal_read_super_weight(tree, goals.number, kSet, kSetError, rec.super_weight, status))
            return failed();
        rec.given[12] = true;
    }
    if (!goals.complete)
        return;
    std::size_t total = 0;
    for (const PatternTable& table : rec.tables)
        total += table.rows.size();
    if (total == 0)
        OM_OBJECT_MESSAGE(goals.number, kSet, "WARNING",
                          " No goals have been specified in the optimisation-goal object.");
    bool all = true;
    for (bool g : rec.given)
        all = all && g;
    goals.complete = all && total > 0;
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
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.frequency_count, rec.frequency_used, st);
    if (st != 0)
        goal_report(goals.number, routine, "Not able to set frequency information.", status);
}

void pattern_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                                    std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(number, kResiduals, text, status, internal);
    };
    if (!bring_up_to_date(goals, rec, kResiduals, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return failed("Illegal number of residuals as input to routine");
    int st = 0;
    double aperture_radius = 0.0;
    if (!rec.tables[efficiency].rows.empty()) {
        HORN_SUMMARY summary{};
        double outer = 0.0;
        SOURCE_HORN_SUMMARY(rec.source, summary, outer, st);
        if (st != 0)
            return failed("Error in retrieving data for the horn.");
        aperture_radius = summary[2];
    }
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    FIELD_BLOCK& block = goal_field_block();
    double* r = &residuals[static_cast<std::size_t>(first) - 1];
    double* a = &achieved[static_cast<std::size_t>(first) - 1];
    std::vector<int> base(9, 0);  // the first slot (0-based in the slice) of each table
    for (int t = 1; t < 9; ++t)
        base[static_cast<std::size_t>(t)] =
            base[static_cast<std::size_t>(t) - 1] + rec.tables[static_cast<std::size_t>(t) - 1].slots;
    for (int f = 1; f <= rec.frequency_count; ++f) {
        const double k0 = WAVENUM_VAL(rec.frequency_object, f, st);
        if (st != 0)
            return failed("Not able to get wavenumber.", true);
        const double lambda = WAVELEN_VAL(rec.frequency_object, f, st);
        if (st != 0)
            return failed("Not able to get wavelength.", true);
        int points = 1;
        for (const PatternTable& table : rec.tables)
            for (int p : table.by_frequency[static_cast<std::size_t>(f) - 1])
                points +=
                    table.rows[static_cast<std::size_t>(table.instance_row[static_cast<std::size_t>(p)])].samples();
        if (points == 1)
            continue;
        if (!goal_field_block_points(points, k0))
            return failed("Not able to allocate storage for the field-calculation.");
        std::copy(z.begin(), z.end(), block.point(0));
        int at = 1;
        for (const PatternTable& table : rec.tables)
            for (int p : table.by_frequency[static_cast<std::size_t>(f) - 1]) {
                const PATTERN_GOAL_ROW& row =
                    table.rows[static_cast<std::size_t>(table.instance_row[static_cast<std::size_t>(p)])];
                std::copy(row.directions.begin(), row.directions.end(), block.point(at));
                at += row.samples();
            }
        if (const std::string refusal = goal_field_in_frame(rec.source, rec.frequency_object, f, "beam", o, x, y, z);
            !refusal.empty())
            return failed(refusal);
        if (rec.polarisation >= 3)
            FIELD_POLARISATION(block, pol_circular, 0, 0.0);
        auto component = [&](int point, int c) { return block.e_at(point)[c - 1]; };
        const double p0 = squared(component(0, rec.co));
        if (p0 < 1e-100)
            OM_OBJECT_MESSAGE(number, kResiduals, "WARNING", "The on-axis directivity is zero.");
        const double d0 = goal_db_power(p0);
        int s = 1;
        for (int t = 0; t < 9; ++t) {
            const PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
            for (int p : table.by_frequency[static_cast<std::size_t>(f) - 1]) {
                const PATTERN_GOAL_ROW& row =
                    table.rows[static_cast<std::size_t>(table.instance_row[static_cast<std::size_t>(p)])];
                const int n = row.samples();
                const double w = row.weight * rec.frequency_weights[static_cast<std::size_t>(f) - 1];
                std::size_t q = static_cast<std::size_t>(base[static_cast<std::size_t>(t)]) +
                                static_cast<std::size_t>(table.slot_end[static_cast<std::size_t>(p)]);
                // One group of slots: the residual, and its negative beside it for a target.
                auto put = [&](double goal, double v, double scale) {
                    goal_put_residual(row.action, goal, v, w, scale, r, a, q);
                };
                const int c = row.component == 1 ? rec.co : rec.cx;
                switch (t) {
                case on_axis:
                    put(row.goal, goal_db_power(squared(component(s, c))), 1.0);
                    break;
                case efficiency: {
                    const double ka = k0 * aperture_radius, aperture = ka * ka;
                    put(row.goal, aperture >= 1e-100 ? 100.0 * squared(component(s, rec.co)) / aperture : 0.0, 1.0);
                    break;
                }
                case directivity: {
                    const double power = squared(component(s, c));
                    put(row.goal, power < 1e-100 ? -1000.0 : floored(10.0 * std::log10(power) - d0), 1.0);
                    break;
                }
                case cross_polar: {
                    std::vector<double> amplitude(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i)
                        amplitude[static_cast<std::size_t>(i)] = std::max(std::abs(component(s + i, rec.cx)), 1e-50);
                    double position = 1.0;
                    const double peak = LOBE_MAX_SEARCH(amplitude, position);
                    put(row.goal, peak < 1e-50 ? -1000.0 : floored(20.0 * std::log10(peak) - d0), 1.0);
                    break;
                }
                case co_template:
                case cx_template:
                    for (int i = 0; i < n; ++i) {
                        const double power = squared(component(s + i, t == co_template ? rec.co : rec.cx));
                        put(row.template_values[static_cast<std::size_t>(i)],
                            power < 1e-100 ? -1000.0 : floored(10.0 * std::log10(power) - d0), 1.0);
                    }
                    break;
                case xpd: {
                    std::vector<std::complex<double>> co(static_cast<std::size_t>(n)), cx(co.size());
                    for (int i = 0; i < n; ++i) {
                        co[static_cast<std::size_t>(i)] = component(s + i, rec.co);
                        cx[static_cast<std::size_t>(i)] = component(s + i, rec.cx);
                    }
                    const double ratio = PATTERN_MIN_XPD(co.data(), cx.data(), n);
                    put(row.goal, ratio < 1e-50 ? -1000.0 : 20.0 * std::log10(ratio), 1.0);
                    break;
                }
                case phase_centre: {
                    // Each co-polar cut its own slot group, the residual in wavelengths.
                    const int per_cut = static_cast<int>(row.theta_samples.size());
                    std::vector<std::complex<double>> e(row.theta_samples.size());
                    for (int cut = 0; cut < n / per_cut; ++cut) {
                        for (int i = 0; i < per_cut; ++i)
                            e[static_cast<std::size_t>(i)] = component(s + cut * per_cut + i, rec.co);
                        put(row.goal, PHASE_CENTRE_CUT(e.data(), row.theta_samples, k0, -3.0), lambda);
                    }
                    break;
                }
                default: {  // ripple
                    std::vector<double> amplitude(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i)
                        amplitude[static_cast<std::size_t>(i)] = std::max(std::abs(component(s + i, rec.co)), 1e-50);
                    put(row.goal, PATTERN_MAX_RIPPLE(amplitude), 1.0);
                    break;
                }
                }
                s += n;
            }
        }
    }
    if (rec.super_weight != 1.0)
        for (int i = 0; i < rec.residual_count; ++i)
            r[i] *= rec.super_weight;
}

void pattern_goal_info(OPTIM_GOALS_RECORD& goals, PATTERN_GOAL_RECORD& rec, int first, int last,
                       std::vector<GoalInfo>& info, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_RADIATION_PATTERN_INFO";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, routine, "Illegal number of residuals as input to routine", status);
    std::size_t q = static_cast<std::size_t>(first) - 1;
    for (int t = 0; t < 9; ++t) {
        const PatternTable& table = rec.tables[static_cast<std::size_t>(t)];
        const TableText& k = kTables[t];
        for (std::size_t p = 0; p < table.instance_row.size(); ++p) {
            const PATTERN_GOAL_ROW& row = table.rows[static_cast<std::size_t>(table.instance_row[p])];
            const double w = row.weight *
                             rec.frequency_weights[static_cast<std::size_t>(table.instance_frequency[p]) - 1] *
                             (rec.super_weight != 1.0 ? rec.super_weight : 1.0);
            std::string label = k.label;
            if (t == on_axis && row.component == 2)
                label = "On-axis cx-level";
            else if (t == directivity && row.component == 2)
                label = "Beam Pattern Directivity, CX";
            const int groups = t == co_template || t == cx_template ? row.samples()
                               : t == phase_centre                  ? rec.co_cuts
                                                                    : 1;
            for (int g = 0; g < groups; ++g) {
                const double goal =
                    t == co_template || t == cx_template ? row.template_values[static_cast<std::size_t>(g)] : row.goal;
                GoalInfo i{k.kind, fixed_text(label, 132), goal, k.unit, row.action == 2 ? -w : w};
                info[q++] = i;
                if (row.action == 3) {
                    i.weight = -i.weight;
                    info[q++] = i;
                }
            }
        }
    }
}

}  // namespace zoral
