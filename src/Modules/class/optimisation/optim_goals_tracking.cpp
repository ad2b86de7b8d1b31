// optim_goals_tracking.cpp — the tracking-pattern goals: the four goal tables read, echoed and
// checked; the initialisation (source and tracking-mode checks, the cuts of the mode, the field
// points of every row, the slot tables, per-frequency weights, the reference beam's checks),
// rebuilt when the object, its coordinate system, a template or the source's frequency count
// changed; the residuals of every used frequency from one far-field request; the report of the
// slots.
#include "class/optimisation/optim_goals_tracking.h"

#include <algorithm>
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

constexpr std::string_view kSet = "OPTIM_GOALS_TRACKING_PATTERN_SET";
constexpr std::string_view kInit = "OPTIM_GOALS_TRACKING_PATTERN_INIT";
constexpr std::string_view kResiduals = "OPTIM_GOALS_TRACKING_PATTERN_GET_ALL_RESIDUALS";
constexpr const char* kSetError = "Error in OPTIM_GOALS_TRACKING_PATTERN_SET";
constexpr double kDegree = 0.017453292519943295;
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kCloseToEnd = 0.001;              // rad
constexpr double kEighthPi = 0.39269908169872414;  // the cut step of an m = 2 mode

struct GroupText {
    const char* attribute;
    int items;
    const char* count_line;
    const char* title;
    const char* header;
    const char* unit_line;
    int kind;  // goal type of its residuals
    const char* label;
    const char* unit;
};

constexpr GroupText kGroups[4] = {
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
std::string text8(const std::string& t) { return (t + std::string(8, ' ')).substr(0, 8); }

// The echo line of one row, in its table's layout; the action as entered.
std::string echo_row(int g, int j, const std::vector<double>& v, const std::vector<std::string>& x)
{
    const std::string line = "  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(v[0]), 8) + "    ";
    if (g == lobe_template)
        return line + real(v[2]) + " " + text8(std::string(trimmed(x[3]))) + " " + std::string(trimmed(x[1]));
    return line + real(v[1]) + real(v[2]) + real(v[3]) + (g == lobe_level ? "" : " ") +
           text8(std::string(trimmed(x[4])));
}

bool read_group(OPTIM_GOALS_RECORD& goals, TrackingGoalGroup& group, int g, int& status)
{
    const GroupText& k = kGroups[g];
    const std::string attribute = k.attribute;
    group.goals.clear();
    auto store = [&](int, const std::vector<double>& v, const std::vector<std::string>& x) -> std::string {
        TrackingGoalRow row;
        row.frequency = static_cast<int>(std::lround(v[0]));  // checked by the initialisation
        std::size_t weight_at = 3;
        if (g == lobe_template) {
            int st = 0;
            OM_GET_NO_CREATE(trimmed(x[1]), row.template_object, st);
            if (st != 0)
                return kSetError;
            weight_at = 2;
        } else {
            if (std::string refusal = goal_theta_max_refusal(v[1]); !refusal.empty())
                return refusal;
            row.theta_max = v[1] * kDegree;
            row.goal = v[2];
        }
        row.weight = v[weight_at];
        row.action = goal_action_code(x[weight_at + 1]);
        if (!(row.weight >= 0.0))
            return "An illegal, negative weigth has been specified in the attribute " + attribute;
        if (row.action == 0)
            return "Wrong valued specified for the optimisation action.";
        group.goals.push_back(std::move(row));
        return {};
    };
    return goal_read_table(
        goals.tree, goals.number, kSet, kSetError, attribute, k.items, {k.count_line, k.title, k.header, k.unit_line},
        [&](int j, const std::vector<double>& v, const std::vector<std::string>& x) { return echo_row(g, j, v, x); },
        store, status);
}

// The residuals of one slot of a row of group g.
int slot_residuals(int g, const TrackingGoalRow& row)
{
    return goal_action_slots(row.action) * (g == lobe_template ? row.samples() : 1);
}

bool initialise(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        rec.built = false;  // the next call rebuilds
        goal_report(number, kInit, text, status, internal);
        return false;
    };
    std::vector<int> templates;
    for (const TrackingGoalRow& row : rec.groups[lobe_template].goals)
        templates.push_back(row.template_object);
    int latest = 0;
    if (!goal_latest_change(number, rec.coor_sys, templates, latest))
        return failed("Object times not available", true);
    GoalSourceInfo source;
    if (const std::string refusal = goal_source_info(rec.source, source); !refusal.empty())
        return failed(refusal);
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
    rec.cx_component = 3 - rec.co_component;
    const std::size_t co = static_cast<std::size_t>(rec.co_component) - 1,
                      cx = static_cast<std::size_t>(rec.cx_component) - 1;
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
    rec.freq_sub_set.assign(static_cast<std::size_t>(nf), false);
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    const int cuts = rec.n_phi[co];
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
    rec.n_slots_total = 0;
    rec.n_residuals = 0;
    for (int g = 0; g < 4; ++g) {
        TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
        std::vector<int> per_slot;
        for (TrackingGoalRow& row : group.goals) {
            if (g == lobe_template) {
                double first = 0.0, last = 0.0, low = 0.0, high = 0.0;
                // A template without a kind has no angles to sample.
                if (!OPTIM_TEMPLATE_HAS_KIND(row.template_object))
                    return failed("Not able to retrieve values from template.");
                OPTIM_TEMPLATE_MINMAX(row.template_object, first, last, low, high, st);
                if (st != 0)
                    return failed("Not able to retrieve values from template.");
                const std::vector<double> theta = tracking_template_angles(first, last);
                std::vector<double> levels(theta.size());
                OPTIM_TEMPLATE_CALC(row.template_object, theta.data(), levels.data(), static_cast<int>(theta.size()),
                                    st);
                if (st != 0)
                    return failed("Not able to calculate template values.", true);
                row.template_values.clear();
                for (int j = 0; j < cuts; ++j)
                    row.template_values.insert(row.template_values.end(), levels.begin(), levels.end());
                fill_directions(theta, row);
            } else {
                fill_directions(goal_theta_samples(row.theta_max), row);
            }
            if (row.action < 1 || row.action > 3)
                return failed(" ", true);
            if (row.frequency != -1 && (row.frequency < 1 || row.frequency > nf))
                return failed("An index specified in the goal object exceeds the number of frequencies.");
            per_slot.push_back(slot_residuals(g, row));
        }
        if (group.goals.empty()) {
            group.n_slots = group.n_residuals = 0;
            continue;
        }
        tracking_group_slots(group, nf, per_slot);
        for (int f : group.slot_frequency)
            rec.freq_sub_set[static_cast<std::size_t>(f) - 1] = true;
        rec.n_slots_total += group.n_slots;
        rec.n_residuals += group.n_residuals;
    }
    if (const std::string refusal = goal_expand_frequency_weights(rec.frequency_weights, nf, rec.freq_weight_table);
        !refusal.empty())
        return failed(refusal);
    if (rec.needs_reference()) {
        const std::string refusal =
            goal_reference_beam_checks(rec.ref_beam_source, rec.ref_freq_index, rec.coor_sys, rec.ref_freq_sub_set);
        if (!refusal.empty())
            return failed(refusal);
        rec.n_ref_freq = static_cast<int>(rec.ref_freq_sub_set.size());
    }
    rec.built = true;
    rec.init_time = OM_GET_CLOCK();
    return true;
}

bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, std::string_view routine,
                      int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.check_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

// The first residual (0-based in the object's slice) of each group.
std::array<int, 4> group_bases(const TRACKING_PATTERN_GOALS_RECORD& rec)
{
    std::array<int, 4> base{0, 0, 0, 0};
    for (std::size_t g = 1; g < 4; ++g)
        base[g] = base[g - 1] + rec.groups[g - 1].n_residuals;
    return base;
}

double squared(std::complex<double> e) { return e.real() * e.real() + e.imag() * e.imag(); }

}  // namespace

std::vector<double> tracking_template_angles(double theta_first, double theta_last)
{
    int p = static_cast<int>(theta_first / kHalfDegree) + 1, q = static_cast<int>(theta_last / kHalfDegree);
    if (q >= p) {
        const double start = p * kHalfDegree - theta_first;
        if (start >= 0.0 && start <= kCloseToEnd)
            ++p;
    }
    if (q >= p) {
        const double end = theta_last - q * kHalfDegree;
        if (end >= 0.0 && end <= kCloseToEnd)
            --q;
    }
    std::vector<double> t{theta_first};
    for (int i = p; i <= q; ++i)
        t.push_back(i * kHalfDegree);
    t.push_back(theta_last);
    return t;
}

void tracking_group_slots(TrackingGoalGroup& group, int nf, const std::vector<int>& per_slot)
{
    group.slot_goal.clear();
    group.slot_frequency.clear();
    group.slot_residual_end.assign(1, 0);
    for (std::size_t r = 0; r < group.goals.size(); ++r) {
        const int f0 = group.goals[r].frequency;
        const int from = f0 == -1 ? 1 : f0, to = f0 == -1 ? nf : f0;
        for (int f = from; f <= to; ++f) {
            group.slot_goal.push_back(static_cast<int>(r));
            group.slot_frequency.push_back(f);
            group.slot_residual_end.push_back(group.slot_residual_end.back() + per_slot[r]);
        }
    }
    group.n_slots = static_cast<int>(group.slot_goal.size());
    group.n_residuals = group.slot_residual_end.back();
    group.freq_slots.clear();
    group.freq_slot_end.assign(1, 0);
    for (int f = 1; f <= nf; ++f) {
        for (int s = 0; s < group.n_slots; ++s)
            if (group.slot_frequency[static_cast<std::size_t>(s)] == f)
                group.freq_slots.push_back(s);
        group.freq_slot_end.push_back(static_cast<int>(group.freq_slots.size()));
    }
}

void tracking_goal_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    ATTRIBUTE_TREE& tree = goals.tree;
    const int number = goals.number;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    // The defined-flags in the record's order: source, coor_sys, the four tables, frequency
    // weights, super-weight, reference beam; the attributes are read in the order of the class.
    auto handle = [&](std::size_t flag, const char* attribute, const std::function<bool()>& read) {
        if (!ATT_INDEX(tree, attribute))
            return true;
        rec.defined[flag] = false;
        if (!read())
            return false;
        rec.defined[flag] = true;
        return true;
    };
    if (!handle(0, "source", [&] { return goal_read_source(tree, number, kSet, kSetError, rec.source, status); }) ||
        !handle(8, "ref_beam_source",
                [&] {
                    return goal_read_ref_beam_source(tree, number, kSet, kSetError, rec.ref_beam_source,
                                                     rec.ref_freq_index, status);
                }) ||
        !handle(1, "coor_sys", [&] { return goal_read_coor_sys(tree, number, kSet, kSetError, rec.coor_sys, status); }))
        return failed();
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
    if (!goals.complete)
        return;
    rec.n_slots_total = 0;
    for (const TrackingGoalGroup& group : rec.groups)
        rec.n_slots_total += static_cast<int>(group.goals.size());
    if (rec.n_slots_total == 0)
        OM_OBJECT_MESSAGE(number, kSet, "WARNING", " No goals have been specified in the optimisation-goal object.");
    bool all = true;
    for (bool d : rec.defined)
        all = all && d;
    goals.complete = all && rec.n_slots_total >= 1;
}

int tracking_goal_n_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, "OPTIM_GOALS_TRACKING_PATTERN_N_RESIDUALS", status) ? rec.n_residuals : 0;
}

std::vector<int> tracking_goal_sources(const TRACKING_PATTERN_GOALS_RECORD& rec)
{
    // Without level or template rows no reference beam is read, and none need be given.
    if (rec.ref_beam_source >= 1)
        return {rec.source, rec.ref_beam_source};
    return {rec.source};
}

void tracking_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_TRACKING_PATTERN_FREQ_SUB_SET";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    int st = 0;
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.n_freq, rec.freq_sub_set, st);
    if (st == 0 && rec.needs_reference())
        SOURCE_UPDATE_FREQ_SUB_SET(rec.ref_beam_source, rec.n_ref_freq, rec.ref_freq_sub_set, st);
    if (st != 0)
        goal_report(goals.number, routine, "Not able to set frequency information.", status);
}

void tracking_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                                     std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(number, kResiduals, text, status, internal);
    };
    if (!bring_up_to_date(goals, rec, kResiduals, status))
        return;
    if (last - first + 1 != rec.n_residuals || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return failed("Illegal number of residuals as input to routine");
    double reference = 0.0;
    if (rec.needs_reference() && !goal_reference_level(number, kResiduals, rec.ref_beam_source, rec.ref_freq_index,
                                                       rec.coor_sys, reference, status))
        return;
    int st = 0;
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    FIELD_BLOCK& block = goal_field_block();
    double* r = &residuals[static_cast<std::size_t>(first) - 1];
    double* a = &achieved[static_cast<std::size_t>(first) - 1];
    const std::array<int, 4> base = group_bases(rec);
    const int co = rec.co_component;
    for (int f = 1; f <= rec.n_freq; ++f) {
        const double k0 = WAVENUM_VAL(rec.frequency, f, st);
        if (st != 0)
            return failed("Not able to get wavenumber.", true);
        // The slots of f, group by group: (group, slot).
        std::vector<std::pair<int, int>> slots;
        int points = 0;
        for (int g = 0; g < 4; ++g) {
            const TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
            if (group.n_slots == 0)
                continue;
            for (int i = group.freq_slot_end[static_cast<std::size_t>(f) - 1];
                 i < group.freq_slot_end[static_cast<std::size_t>(f)]; ++i) {
                const int s = group.freq_slots[static_cast<std::size_t>(i)];
                slots.emplace_back(g, s);
                points += group.goals[static_cast<std::size_t>(group.slot_goal[static_cast<std::size_t>(s)])].samples();
            }
        }
        if (points == 0)
            continue;
        if (!goal_field_block_points(points, k0))
            return failed("Not able to allocate storage for the field-calculation.");
        int at = 0;
        for (const auto& [g, s] : slots) {
            const TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
            const TrackingGoalRow& row =
                group.goals[static_cast<std::size_t>(group.slot_goal[static_cast<std::size_t>(s)])];
            std::copy(row.directions.begin(), row.directions.end(), block.point(at));
            at += row.samples();
        }
        if (at != points)
            return failed("Illegal number of residuals", true);
        if (const std::string refusal = goal_field_in_frame(rec.source, rec.frequency, f, "tracking", o, x, y, z);
            !refusal.empty())
            return failed(refusal);
        FIELD_POLARISATION(block, pol_theta_phi, 0, 0.0);
        auto component = [&](int point) { return block.e_at(point)[co - 1]; };
        int p = 0;  // the first field point of the next slot
        for (const auto& [g, s] : slots) {
            const TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
            const TrackingGoalRow& row =
                group.goals[static_cast<std::size_t>(group.slot_goal[static_cast<std::size_t>(s)])];
            const int n = row.samples();
            const double w = row.weight * rec.freq_weight_table[static_cast<std::size_t>(f) - 1];
            std::size_t q = static_cast<std::size_t>(base[static_cast<std::size_t>(g)]) +
                            static_cast<std::size_t>(group.slot_residual_end[static_cast<std::size_t>(s)]);
            // One residual, and its negative beside it for a target.
            auto put = [&](double goal, double v, double scale) {
                goal_put_residual(row.action, goal, v, w, scale, r, a, q);
            };
            std::vector<double> modulus;
            if (g == lobe_level || g == lobe_direction) {
                // The cuts of an m = 2 row are searched as one sequence.
                modulus.resize(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i)
                    modulus[static_cast<std::size_t>(i)] = std::abs(component(p + i));
            }
            switch (g) {
            case lobe_level: {
                double position = 1.0;
                const double peak = LOBE_MAX_SEARCH(modulus, position);
                put(row.goal, peak < 1e-50 ? -1000.0 : std::max(20.0 * std::log10(peak) - reference, -1000.0), 1.0);
                break;
            }
            case lobe_template:
                for (int i = 0; i < n; ++i) {
                    const double power = squared(component(p + i));
                    put(row.template_values[static_cast<std::size_t>(i)],
                        power < 1e-100 ? -1000.0 : std::max(10.0 * std::log10(power) - reference, -1000.0), 1.0);
                }
                break;
            case lobe_direction: {
                double position = 1.0;
                LOBE_MAX_SEARCH(modulus, position);
                // Sample 1 lies on the axis: half a degree per step from there, as the beam goals count.
                put(row.goal, 0.5 * (position - 1.0), 1.0);
                break;
            }
            default: {  // phase centre: the mean over the row's cuts, the residual over the wavenumber
                const std::vector<double> theta = goal_theta_samples(row.theta_max);
                const int per_cut = static_cast<int>(theta.size()), cuts = n / per_cut;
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
                    if (!(peak[static_cast<std::size_t>(c)] > 1e-3 * strongest))
                        continue;
                    for (int i = 0; i < per_cut; ++i)
                        e[static_cast<std::size_t>(i)] = component(p + c * per_cut + i);
                    sum += PHASE_CENTRE_CUT(e.data(), theta, k0, -3.0);
                    ++fitted;
                }
                put(row.goal, fitted > 0 ? sum / fitted : 0.0, k0);
                break;
            }
            }
            p += n;
        }
    }
    if (rec.super_weight != 1.0)
        for (int i = 0; i < rec.n_residuals; ++i)
            r[i] *= rec.super_weight;
}

void tracking_goal_info(OPTIM_GOALS_RECORD& goals, TRACKING_PATTERN_GOALS_RECORD& rec, int first, int last,
                        std::vector<GoalInfo>& info, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_TRACKING_PATTERN_INFO";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    if (last - first + 1 != rec.n_residuals || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, routine, "Illegal number of residuals as input to routine", status);
    const std::array<int, 4> base = group_bases(rec);
    for (int g = 0; g < 4; ++g) {
        const TrackingGoalGroup& group = rec.groups[static_cast<std::size_t>(g)];
        const GroupText& k = kGroups[g];
        for (int s = 0; s < group.n_slots; ++s) {
            const TrackingGoalRow& row =
                group.goals[static_cast<std::size_t>(group.slot_goal[static_cast<std::size_t>(s)])];
            const int f = group.slot_frequency[static_cast<std::size_t>(s)];
            double w = row.weight * rec.freq_weight_table[static_cast<std::size_t>(f) - 1];
            if (rec.super_weight != 1.0)
                w *= rec.super_weight;
            std::size_t q = static_cast<std::size_t>(first) - 1 +
                            static_cast<std::size_t>(base[static_cast<std::size_t>(g)]) +
                            static_cast<std::size_t>(group.slot_residual_end[static_cast<std::size_t>(s)]);
            const int values = g == lobe_template ? row.samples() : 1;
            for (int i = 0; i < values; ++i) {
                const double goal = g == lobe_template ? row.template_values[static_cast<std::size_t>(i)] : row.goal;
                GoalInfo entry{k.kind, fixed_text(k.label, 132), goal, k.unit, row.action == 2 ? -w : w};
                info[q++] = entry;
                if (row.action == 3) {
                    entry.weight = -entry.weight;
                    info[q++] = entry;
                }
            }
        }
    }
}

}  // namespace zoral
