// optim_goals_pc_var.cpp — the phase-centre-variation goal (goals_beam_phase_centre_var): how far
// the phase centre of one or more sources moves over their cuts and all their frequencies, fitted
// on the whole co-polar cut (0 to 180 degrees every quarter degree) down to each goal row's taper;
// the spread between the largest and the smallest position against the goal, in wavelengths of
// the shortest wavelength analysed.
#include "class/optimisation/optim_goals_pc_var.h"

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

// Turns the movement of a phase centre into optimisation residuals. Attribute reading fills the
// record with sources, a common coordinate system and taper rows; before residuals, counts,
// frequency flags or descriptions are delivered, the sampling of the sources is rebuilt from that
// record. The residual routine then computes the far field per source and frequency, fits one
// position per row and cut, and keeps the lowest and highest position per row. Rows, not sources
// or frequencies, determine how many residual slots there are, and the residual and description
// routines must walk these slots in the same order.
constexpr std::string_view kSet = "GOALS_BEAM_PHASE_CENTRE_VAR_SET";
constexpr std::string_view kInit = "GOALS_BEAM_PHASE_CENTRE_VAR_INIT";
constexpr std::string_view kResiduals = "GOALS_BEAM_PHASE_CENTRE_VAR_GET_ALL_RESIDUALS";
constexpr const char* kSetError = "Error in GOALS_BEAM_PHASE_CENTRE_VAR_SET";
constexpr int kSamples = 721;  // 0 to 180 degrees every quarter degree
constexpr double kQuarterPi = 0.7853981633974483;

// Replaces the source list with object numbers looked up by name. The names are echoed before the
// lookup, so the log shows the whole list even when one of them cannot be found.
bool read_sources(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    int n = 0, st = 0;
    std::vector<double> values;
    std::vector<std::string> names;
    GET_SEQ_UN(goals.tree, "source", values, names, n, st);
    if (st != 0 || n < 0 || static_cast<int>(names.size()) < n) {
        goal_report(goals.number, kSet, kSetError, status, true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of sources referenced by the goal class: " + fmt::i_field(n, 4));
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Name of referenced sources :");
    KAV_LSI_WRITE_OUT("    No.   name");
    for (int j = 0; j < n; ++j)
        KAV_LSI_WRITE_OUT("  " + fmt::i_field(j + 1, 4) + "    " +
                          std::string(trimmed(names[static_cast<std::size_t>(j)])));
    // The list is sized and zeroed first because the lookup writes into its elements. A failure
    // midway leaves zeros behind, which is why the caller keeps source_given false in that case.
    rec.sources.assign(static_cast<std::size_t>(n), 0);
    for (int j = 0; j < n; ++j) {
        OM_GET_NO_CREATE(trimmed(names[static_cast<std::size_t>(j)]), rec.sources[static_cast<std::size_t>(j)], st);
        if (st != 0) {
            goal_report(goals.number, kSet, kSetError, status, true);
            return false;
        }
    }
    return true;
}

// Reads the table twice: the first pass echoes it as entered, the second checks and stores the
// values. A refused row therefore still appears in the log together with the rows after it. An
// empty table passes here and is dealt with in pc_var_set.
bool read_goal_spec(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    int n = 0, st = 0;
    GET_SEQ_SEQ_NEL(goals.tree, "goal_spec", n, st);
    if (st != 0) {
        goal_report(goals.number, kSet, kSetError, status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of goals defined to the phase centre location: " + fmt::i_field(n, 4));
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Definition of goals to the phase centre location:");
    KAV_LSI_WRITE_OUT("    No.     taper       goal     weight  action");
    KAV_LSI_WRITE_OUT("             [dB]");
    std::vector<double> v;
    std::vector<std::string> x;
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_UN(goals.tree, "goal_spec", j, v, x, count, st);
        if (st != 0 || count != 4) {
            goal_report(goals.number, kSet, kSetError, status);
            return false;
        }
        // The action text is padded with blanks and cut to 8 characters to keep the column width
        // fixed.
        KAV_LSI_WRITE_OUT("  " + fmt::i_field(j, 4) + "    " + " " + fmt::g_field(v[0], 10, 4) + " " +
                          fmt::g_field(v[1], 10, 4) + " " + fmt::g_field(v[2], 10, 4) + " " +
                          (std::string(trimmed(x[3])) + "        ").substr(0, 8));
    }
    KAV_LSI_WRITE_OUT(" ");
    // The old rows go before the new ones are checked, so a refusal leaves just the rows ahead of
    // the bad one; goal_spec_given then stays false.
    rec.rows.clear();
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_ATT(goals.tree, "goal_spec", j, v, x, count, st);
        if (st != 0 || count != 4) {
            goal_report(goals.number, kSet, kSetError, status);
            return false;
        }
        // The table's columns are taper, goal, weight, action, but the struct's order is action,
        // goal, weight, taper. An entry of -10, 0.002, 1 and an action becomes {action, 0.002, 1,
        // -10}.
        TaperGoalRow row{goal_action_code(x[3]), v[1], v[2], v[0]};
        std::string refusal;
        // The comparisons are written negated so that a NaN is refused too: NaN < 0.0 is false,
        // hence its negation is true. A taper of exactly 0 is refused as well. The first failing
        // test supplies the message.
        if (!(row.taper < 0.0))
            refusal = "The taper must be negative.";
        else if (!(row.weight >= goal_limits::kWeight.minimum))
            refusal = "An illegal, negative weigth has been specified in the attribute goal_spec";
        else if (row.action == 0)
            refusal = "Wrong valued specified for the optimisation action.";
        if (!refusal.empty()) {
            goal_report(goals.number, kSet, refusal, status);
            return false;
        }
        rec.rows.push_back(row);
    }
    return true;
}

// Rebuilt at every call: the sampling of every source and the residual count.
bool initialise(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(goals.number, kInit, text, status, internal);
        return false;
    };
    // The end angles are set as constants instead of being multiplied out, so the last sample is
    // the double nearest π without rounding from 720 steps. The step is π/720, which puts sample
    // 360 at 90 degrees.
    rec.theta.assign(kSamples, 0.0);
    for (int i = 1; i < kSamples - 1; ++i)
        rec.theta[static_cast<std::size_t>(i)] = i * 0.004363323129985824;
    rec.theta.back() = 3.141592653589793;
    int count = 0;
    for (const TaperGoalRow& row : rec.rows) {
        // Row reading has already refused action 0, so a bad code here is reported as an internal
        // error.
        if (row.action < 1 || row.action > 3)
            return failed(" ", true);
        // The spread over all sources, cuts and frequencies is condensed to one value per row, so
        // the count depends on the actions alone: one maximise row and one target row take 1 + 2 =
        // 3 slots.
        count += goal_action_slots(row.action);
    }
    // Old samplings are dropped first, so that none survives from a previous, possibly longer,
    // source list.
    rec.samplings.assign(rec.sources.size(), {});
    for (std::size_t j = 0; j < rec.sources.size(); ++j) {
        SourceSampling& s = rec.samplings[j];
        s.source = rec.sources[j];
        GoalSourceInfo info;
        if (const std::string refusal = goal_source_info(s.source, info); !refusal.empty())
            return failed(refusal);
        bool internal = false;
        if (const std::string refusal = goal_source_checks(s.source, info, internal); !refusal.empty())
            return failed(refusal, internal);
        // These are the source's own axes. The cuts follow the orientation of the source, whereas
        // the field is later requested in the frame of rec.coor_sys.
        Vec3 o{}, x{}, y{}, z{};
        int st = 0;
        COOR_GLOBAL(info.coor_sys, o, x, y, z, st);
        GoalModeInfo mode;
        if (const std::string refusal = goal_mode_info(s.source, mode, false); !refusal.empty())
            return failed(refusal);
        // s.co is handed over here and later selects the field component of the cut; it counts
        // from 1.
        if (const std::string refusal = pencil_beam_checks(mode.m, mode.ratio, mode.polarisation, s.co);
            !refusal.empty())
            return failed(refusal);
        s.polarisation = mode.polarisation;
        s.frequency_object = info.frequency_object;
        s.frequency_count = info.frequency_count;
        // The co-polar cuts: 0, 45 and 90 degrees of a linear beam, 0 degrees of a circular one, in
        // the source's own frame.
        s.cuts = s.polarisation <= 2 ? 3 : 1;
        // Directions are stored flat, x, y, z per point and cut after cut, so sample i of cut c is
        // point c * 721 + i. Three cuts make 2163 points and 6489 numbers. The residual routine
        // relies on this layout when it picks a cut out of the field block.
        s.directions.clear();
        for (int c = 0; c < s.cuts; ++c) {
            // The azimuth goes in steps of 45 degrees: c = 2 gives 90 degrees, where the polar
            // angle runs from the z axis through the y axis to -z.
            const double phi = c * kQuarterPi;
            for (double t : rec.theta)
                for (int i = 0; i < 3; ++i)
                    s.directions.push_back(std::sin(t) * std::cos(phi) * x[static_cast<std::size_t>(i)] +
                                           std::sin(t) * std::sin(phi) * y[static_cast<std::size_t>(i)] +
                                           std::cos(t) * z[static_cast<std::size_t>(i)]);
        }
    }
    // The axes found here are discarded. The call is made so that an invalid coordinate system is
    // refused during initialisation, before a field is computed.
    Vec3 o{}, x{}, y{}, z{};
    int st = 0;
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    // The count is published last, after every check has passed.
    rec.residual_count = count;
    return true;
}

// Common entry of the four routines that use the sampling. They must come through here before they
// read residual_count or samplings, since pc_var_set changes the sources and rows without touching
// those.
bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, std::string_view routine, int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.residual_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

}  // namespace

// Reads the attributes found in the tree and leaves the record's values for the others. Each flag
// is lowered before its attribute is read and raised after success, so a failed new value cannot
// pass on the strength of an earlier good one.
void pc_var_set(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    ATTRIBUTE_TREE& tree = goals.tree;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    if (ATT_INDEX(tree, "source")) {
        rec.source_given = false;
        if (!read_sources(goals, rec, status))
            return failed();
        rec.source_given = true;
    }
    if (ATT_INDEX(tree, "coor_sys")) {
        rec.coor_sys_given = false;
        if (!goal_read_coor_sys(tree, goals.number, kSet, kSetError, rec.coor_sys, status))
            return failed();
        rec.coor_sys_given = true;
    }
    if (ATT_INDEX(tree, "goal_spec")) {
        rec.goal_spec_given = false;
        if (!read_goal_spec(goals, rec, status))
            return failed();
        rec.goal_spec_given = true;
    }
    if (ATT_INDEX(tree, "super_weight")) {
        rec.super_weight_given = false;
        if (!goal_read_super_weight(tree, goals.number, kSet, kSetError, rec.super_weight, status))
            return failed();
        rec.super_weight_given = true;
    }
    // An object already marked incomplete on entry stays so; the evaluation below can confirm
    // completeness but not restore it.
    if (!goals.complete)
        return;
    if (rec.rows.empty())
        OM_OBJECT_MESSAGE(goals.number, kSet, "WARNING",
                          " No goals have been specified in the optimisation-goal object.");
    // The source flag starts false in a new record, so a source has to be given. The goal_spec
    // flag starts true although there are no rows yet, hence the separate test on rows.
    goals.complete =
        rec.source_given && rec.coor_sys_given && rec.goal_spec_given && rec.super_weight_given && !rec.rows.empty();
}

// Returns 0 when the update fails, so a caller has to look at status to tell failure from an empty
// result.
int pc_var_n_residuals(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, "GOALS_BEAM_PHASE_CENTRE_VAR_N_RESIDUALS", status) ? rec.residual_count : 0;
}

void pc_var_freq_sub_set(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "GOALS_BEAM_PHASE_CENTRE_VAR_FREQ_SUB_SET";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    // All frequencies of each source are flagged as needed, because the spread is taken over all
    // of them and no row can select a subset.
    for (const SourceSampling& s : rec.samplings) {
        int st = 0;
        SOURCE_UPDATE_FREQ_SUB_SET(s.source, s.frequency_count,
                                   std::vector<bool>(static_cast<std::size_t>(s.frequency_count), true), st);
        if (st != 0)
            return goal_report(goals.number, routine, "Not able to set frequency information.", status);
    }
}

void pc_var_get_all_residuals(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int first, int last,
                              std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(goals.number, kResiduals, text, status, internal);
    };
    if (!bring_up_to_date(goals, rec, kResiduals, status))
        return;
    // first and last count from 1 and must span exactly the slots counted by the initialisation.
    // With 3 residuals and first = 5, last must be 7, and indices 4 to 6 are written.
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return failed("Illegal number of residuals as input to routine", true);
    if (rec.rows.empty())
        return failed("Illegal number of goals as input to routine.", true);
    // One pair of extremes per goal row, gathered across all sources, frequencies and cuts. The
    // seen flag lets the first position set both. Starting from 0 instead would count the origin
    // as a position: 0.010 m and 0.012 m would then give a spread of 0.012 m rather than 0.002 m.
    std::vector<double> low(rec.rows.size(), 0.0), high(rec.rows.size(), 0.0);
    std::vector<bool> seen(rec.rows.size(), false);
    Vec3 o{}, x{}, y{}, z{};
    int st = 0;
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    // One block is reused for all sources and frequencies, so the cuts have to be evaluated before
    // the next pass overwrites it.
    FIELD_BLOCK& block = goal_field_block();
    // Starts at the largest double so that the first wavelength replaces it. The final value is
    // known after the last source, which is why residuals are formed after the loops and all rows
    // share one scale.
    double lambda_min = 1.7976931348623157e308;
    for (const SourceSampling& s : rec.samplings) {
        const int points = static_cast<int>(s.directions.size() / 3);
        for (int f = 1; f <= s.frequency_count; ++f) {
            const double k0 = WAVENUM_VAL(s.frequency_object, f, st);
            if (st != 0)
                return failed("Not able to get wavenumber.", true);
            lambda_min = std::min(lambda_min, WAVELEN_MIN_VAL(s.frequency_object, st));
            if (st != 0)
                return failed("Not able to get minimum wavelength.", true);
            // The block must be set up for this number of points before the directions are copied,
            // otherwise the copy could run past the end of its storage.
            if (!goal_field_block_points(points, k0))
                return failed("Not able to allocate storage for the field-calculation.");
            std::copy(s.directions.begin(), s.directions.end(), block.points.begin());
            // The same origin and axes are passed for every source, so positions from different
            // sources can be compared with each other.
            if (const std::string refusal = goal_field_in_frame(s.source, s.frequency_object, f, "horn", o, x, y, z);
                !refusal.empty())
                return failed(refusal);
            // A circular beam needs its field converted to circular components before the co-polar
            // one is read below.
            if (s.polarisation >= 3)
                FIELD_POLARISATION(block, pol_circular, 0, 0.0);
            std::vector<std::complex<double>> e(kSamples);
            // Each row refits the same field with its own taper, so additional rows cost no
            // further field calculation. Two linear sources with 3 frequencies each give 2 * 3 * 3
            // = 18 positions per row.
            for (std::size_t u = 0; u < rec.rows.size(); ++u)
                for (int c = 0; c < s.cuts; ++c) {
                    for (int i = 0; i < kSamples; ++i)
                        e[static_cast<std::size_t>(i)] = block.e_at(c * kSamples + i)[s.co - 1];
                    const double p = PHASE_CENTRE_CUT(e.data(), rec.theta, k0, rec.rows[u].taper);
                    low[u] = seen[u] ? std::min(low[u], p) : p;
                    high[u] = seen[u] ? std::max(high[u], p) : p;
                    seen[u] = true;
                }
        }
    }
    std::size_t q = static_cast<std::size_t>(first) - 1;
    for (std::size_t u = 0; u < rec.rows.size(); ++u) {
        const TaperGoalRow& row = rec.rows[u];
        // The spread in metres; its residual in wavelengths of the shortest wavelength analysed.
        const double spread = high[u] - low[u];
        achieved[q] = spread;
        residuals[q] = goal_residual(row.action, row.goal, spread, row.weight) / lambda_min;
        // A target takes two slots of opposite sign, so a deviation to either side shows up as a
        // positive residual in one of them. Both report the same spread.
        if (row.action == 3) {
            achieved[q + 1] = spread;
            residuals[q + 1] = -residuals[q];
        }
        q += static_cast<std::size_t>(goal_action_slots(row.action));
    }
    // The super weight is applied once, to the slots of this goal object alone; entries outside
    // first to last belong to others and stay untouched.
    goal_super_weight(rec.super_weight, residuals.data() + (first - 1), last - first + 1);
}

void pc_var_info(OPTIM_GOALS_RECORD& goals, PHASE_CENTRE_VAR_RECORD& rec, int first, int last,
                 std::vector<GoalInfo>& info, int& status)
{
    constexpr std::string_view routine = "GOALS_BEAM_PHASE_CENTRE_VAR_INFO";
    if (!bring_up_to_date(goals, rec, routine, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, routine, "Illegal number of residuals as input to routine", status);
    // Walks the rows in the order used for the residuals, so that entry q describes residual q. A
    // change to the slot layout has to be made in both places.
    std::size_t q = static_cast<std::size_t>(first) - 1;
    for (const TaperGoalRow& row : rec.rows) {
        // The sign carries the direction of the goal: minimise is listed with a negative weight,
        // and a target with a positive entry followed by a negative one.
        const double w = goal_super_weighted(row.weight, rec.super_weight);
        GoalInfo i{11, fixed_text("Phase centre variation", 132), row.goal, "m  ", row.action == 2 ? -w : w};
        info[q++] = i;
        if (row.action == 3) {
            i.weight = -i.weight;
            info[q++] = i;
        }
    }
}

}  // namespace zoral
