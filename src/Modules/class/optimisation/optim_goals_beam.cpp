// optim_goals_beam.cpp — the beam goals: their goal tables read, echoed and checked; the lazy
// initialisation (source checks, polarisation plan, sample directions, goal instances and their
// residual slots, conflicts, frequency weights); the far field of each used frequency in one
// request on the goals' shared field block; each kind's measure; the report of the slots.
#include "class/optimisation/optim_goals_beam.h"

#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/optimisation/goal_limits.h"
#include "class/optimisation/goal_pattern_measures.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Angles in the goal table are given in degrees and multiplied by this factor as each row is
// stored, so the row fields and everything computed from them are in radians: 90 becomes about
// 1.5708.
constexpr double kDegree = 0.017453292519943295;  // rad
constexpr double kQuarterPi = 0.7853981633974483;

// What the kinds differ in: names, the goal table and its echo, the report texts.
struct BeamKindText {
    // The key of the table. It is compared with rec.kind by text_of and is what beam_goal_kind_of
    // returns, so it has to be unique among the rows.
    int kind;
    // Not the same as the row's position in kKinds: the last two rows stand at positions 6 and 7
    // but have slots 7 and 8.
    int slot;  // in the goals_2_beams container
    const char* class_name;
    // Routine names that go into reports, so that a message names the operation of the goal's own
    // class although the code is shared by the kinds.
    const char *set, *init, *n_residuals, *residuals, *freq_sub_set, *info;
    // Selects the row layout in both echo and store. Four columns are frequency, goal, weight,
    // action; five put theta_max after the frequency; seven put theta, phi and polarisation
    // component there.
    int columns;  // of a goal_spec row
    const char* count_line;
    const char* definition_line;
    const char* header;
    const char* unit_line;
    // Chosen by the row's component when residuals are described. Kinds without a component column
    // carry the same text in both labels, so the choice has no effect for them.
    const char* label_co;
    const char* label_cx;
    const char* unit;
};

// A new kind needs a row here, a case in the switch of beam_goal_get_all_residuals and, if it
// samples a cone, a place in is_cone_kind. Without the case, residual requests end in the "Illegal
// data" report.
constexpr BeamKindText kKinds[] = {
    {beam_directivity, 0, "goals_beam_directivity", "GOALS_BEAM_DIRECTIVITY_SET", "GOALS_BEAM_DIRECTIVITY_INIT",
     "GOALS_BEAM_DIRECTIVITY_N_RESIDUALS", "GOALS_BEAM_DIRECTIVITY_GET_ALL_RESIDUALS",
     "GOALS_BEAM_DIRECTIVITY_FREQ_SUB_SET", "GOALS_BEAM_DIRECTIVITY_INFO", 7, " Number of directivtiy goals defined: ",
     " Definition of goals :", "    No. freq-index    theta        phi    comp      goal     weight  action",
     "                       [deg]      [deg]             [dB]", "Beam Pattern Directivity, CO",
     "Beam Pattern Directivity, CX", "dB "},
    {beam_dir_on_axis, 1, "goals_beam_dir_on_axis", "GOALS_BEAM_DIR_ON_AXIS_SET", "GOALS_BEAM_DIR_ON_AXIS_INIT",
     "GOALS_BEAM_DIR_ON_AXIS_N_RESIDUALS", "GOALS_BEAM_DIR_ON_AXIS_GET_ALL_RESIDUALS",
     "GOALS_BEAM_DIR_ON_AXIS_FREQ_SUB_SET", "GOALS_BEAM_DIR_ON_AXIS_INFO", 4, " Number of directivtiy goals defined: ",
     " Definition of goals :", "    No. freq-index    goal     weight  action", "                      [dB]",
     "On-axis directivity", "On-axis directivity", "dB "},
    {beam_efficiency, 2, "goals_beam_efficiency", "GOALS_BEAM_EFFICIENCY_SET", "GOALS_BEAM_EFFICIENCY_INIT",
     "GOALS_BEAM_EFFICIENCY_N_RESIDUALS", "GOALS_BEAM_EFFICIENCY_GET_ALL_RESIDUALS",
     "GOALS_BEAM_EFFICIENCY_FREQ_SUB_SET", "GOALS_BEAM_EFFICIENCY_INFO", 4,
     " Number of efficiency goals defined: ", " Definition of goals :", "    No. freq-index    goal     weight  action",
     "                        [%]", "Efficiency", "Efficiency", "%  "},
    {beam_cx_max, 3, "goals_beam_cx_max", "GOALS_BEAM_CX_MAX_SET", "GOALS_BEAM_CX_MAX_INIT",
     "GOALS_BEAM_CX_MAX_N_RESIDUALS", "GOALS_BEAM_CX_MAX_GET_ALL_RESIDUALS", "GOALS_BEAM_CX_MAX_FREQ_SUB_SET",
     "GOALS_BEAM_CX_MAX_INFO", 5, " Number of goals defined to the maximum cross-polar-level: ",
     " Definition of goals to the maximum cx-polar level:",
     "    No.   freq_index  theta_max     goal     weight   action", "                        [deg]       [dB]",
     "Beam Pattern, cx-level", "Beam Pattern, cx-level", "dB "},
    {beam_xpd_min, 4, "goals_beam_xpd_min", "GOALS_BEAM_XPD_MIN_SET", "GOALS_BEAM_XPD_MIN_INIT",
     "GOALS_BEAM_XPD_MIN_N_RESIDUALS", "GOALS_BEAM_XPD_MIN_GET_ALL_RESIDUALS", "GOALS_BEAM_XPD_MIN_FREQ_SUB_SET",
     "GOALS_BEAM_XPD_MIN_INFO", 5, " Number of goals defined to the minimum xpd-level: ",
     " Definition of goals to the minimum xpd-level:", "    No.   freq_index  theta_max     goal     weight  action",
     "                        [deg]       [dB]", "Beam Pattern, XPD", "Beam Pattern, XPD", "dB "},
    {beam_phase_centre, 5, "goals_beam_phase_centre", "GOALS_BEAM_PHASE_CENTRE_SET", "GOALS_BEAM_PHASE_CENTRE_INIT",
     "GOALS_BEAM_PHASE_CENTRE_N_RESIDUALS", "GOALS_BEAM_PHASE_CENTRE_GET_ALL_RESIDUALS",
     "GOALS_BEAM_PHASE_CENTRE_FREQ_SUB_SET", "GOALS_BEAM_PHASE_CENTRE_INFO", 5,
     " Number of goals defined to the phase centre location: ", " Definition of goals to the phase centre location:",
     "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [dB]",
     "Beam Pattern, phase centre", "Beam Pattern, phase centre", "m  "},
    {beam_tracking_lobe_dir, 7, "goals_beam_tracking_lobe_dir", "GOALS_BEAM_TRACKING_LOBE_DIR_SET",
     "GOALS_BEAM_TRACKING_LOBE_DIR_INIT", "GOALS_BEAM_TRACKING_LOBE_DIR_N_RESIDUALS",
     "GOALS_BEAM_TRACKING_LOBE_DIR_GET_ALL_RESIDUALS", "GOALS_BEAM_TRACKING_LOBE_DIR_FREQ_SUB_SET",
     "GOALS_BEAM_TRACKING_LOBE_DIR_INFO", 5, " Number of goals defined to the direction of the lobe maximum: ",
     " Definition of goals to the direction of the lobe maximum:",
     "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [deg]",
     "Tracking Pattern, lobe direction", "Tracking Pattern, lobe direction", "deg"},
    {beam_tracking_lobe_max, 8, "goals_beam_tracking_lobe_max", "GOALS_BEAM_TRACKING_LOBE_MAX_SET",
     "GOALS_BEAM_TRACKING_LOBE_MAX_INIT", "GOALS_BEAM_TRACKING_LOBE_MAX_N_RESIDUALS",
     "GOALS_BEAM_TRACKING_LOBE_MAX_GET_ALL_RESIDUALS", "GOALS_BEAM_TRACKING_LOBE_MAX_FREQ_SUB_SET",
     "GOALS_BEAM_TRACKING_LOBE_MAX_INFO", 5, " Number of goals defined to the maximum cross-polar-level: ",
     " Definition of goals to the maximum cx-polar level:",
     "    No.   freq_index  theta_max     goal     weight   action", "                        [deg]       [dB]",
     "Tracking Pattern, lobe level", "Tracking Pattern, lobe level", "dB "},
};

// Linear search on the kind code. The reference points into the constant table, so callers may
// keep it for as long as they like.
const BeamKindText& text_of(int kind)
{
    for (const BeamKindText& k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];  // create admits only the kinds above
}

// Tracking kinds are set apart because they judge the theta and phi components, allow only m = 0
// or m = 2 modes, and read neither rec.cx nor rec.polarisation.
bool is_tracking_kind(int kind) { return kind == beam_tracking_lobe_dir || kind == beam_tracking_lobe_max; }

// The kinds that sample cuts from the axis out to theta_max. They are exactly the five-column
// kinds of kKinds, and the two must stay in agreement: a five-column kind left out here would get
// no sample directions.
bool is_cone_kind(int kind)
{
    return kind == beam_cx_max || kind == beam_xpd_min || kind == beam_phase_centre || is_tracking_kind(kind);
}

// Pads or cuts the word to exactly 8 characters to keep the echo columns aligned: a three-letter
// word gets five trailing blanks.
std::string action_text(const std::string& word) { return (std::string(trimmed(word)) + "        ").substr(0, 8); }

// The goal_spec table: echo, then every row checked and stored. False after a report.
bool read_goal_spec(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    const std::string attribute = "goal_spec", error = std::string("Error in ") + k.set;
    // Both callbacks index v and t by the column of the table: numbers are taken from v and words
    // from t, so in a seven-column row v[4] is the goal and t[6] the action.
    auto echo = [&](int j, const std::vector<double>& v, const std::vector<std::string>& t) {
        std::string line = "  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(v[0]), 8);
        if (k.columns == 7)
            line += " " + fmt::g_field(v[1], 10, 4) + " " + fmt::g_field(v[2], 10, 4) + " " +
                    (std::string(trimmed(t[3])) + "    ").substr(0, 4) + " " + fmt::g_field(v[4], 10, 4) + " " +
                    fmt::g_field(v[5], 10, 4) + " " + action_text(t[6]);
        else if (k.columns == 5)
            line += "    " + std::string(" ") + fmt::g_field(v[1], 10, 4) + " " + fmt::g_field(v[2], 10, 4) + " " +
                    fmt::g_field(v[3], 10, 4) + " " + action_text(t[4]);
        else
            line += "    " + std::string(" ") + fmt::g_field(v[1], 10, 4) + " " + fmt::g_field(v[2], 10, 4) + " " +
                    action_text(t[3]);
        return line;
    };
    // The table replaces the earlier one as a whole. Rows are appended one at a time by store, so
    // without this clearing a second set would add to the old goals.
    rec.rows.clear();
    auto store = [&](int, const std::vector<double>& v, const std::vector<std::string>& t) -> std::string {
        BEAM_GOAL_ROW row;
        row.frequency = static_cast<int>(std::lround(v[0]));  // checked by the initialisation
        std::string refusal;
        // Column of the goal value; weight and action are the two columns after it. It stays 1 for
        // four columns, becomes 2 for five and 4 for seven.
        std::size_t goal_at = 1;
        if (k.columns == 5) {
            const double theta_max = v[1];
            // The limit is tested on the value as the user gave it, in degrees, before the
            // conversion to radians.
            refusal = goal_theta_max_refusal(theta_max);
            row.theta_max = theta_max * kDegree;
            goal_at = 2;
        } else if (k.columns == 7) {
            row.theta = v[1] * kDegree;
            row.phi = v[2] * kDegree;
            const std::string component(trimmed(t[3]));
            const std::string two = to_lower(component.substr(0, 2));
            // The length is tested on the whole word because only its first two letters are
            // compared below; without it "cox" would pass as "co". Upper and lower case are both
            // accepted, and a single letter falls through to the last refusal.
            if (component.size() > 2)
                refusal = "Illegal polarisation component specified.";
            else if (two == "co" || two == "cx")
                row.component = two == "co" ? 1 : 2;
            else
                refusal = "The polarisation component must be 'co' or 'cx'.";
            goal_at = 4;
        }
        row.goal = v[goal_at];
        row.weight = v[goal_at + 1];
        row.action = goal_action_code(t[goal_at + 2]);
        // Both limits are inclusive: 50.0 and 100.0 are accepted, while 0.75 is refused as a
        // factor given in place of 75. The other kinds have no limits on the goal value here.
        if (refusal.empty() && rec.kind == beam_efficiency) {
            // The efficiency is a percentage; a goal below 50 % is most likely a factor given instead.
            if (row.goal < 0.0) {
                OM_MESSAGE_LINE("in the attribute " + attribute);
                refusal = "An illegal, negative goal value has been specified for the efficiency";
            } else if (row.goal > 100.0) {
                OM_MESSAGE_LINE("in the attribute " + attribute);
                refusal = "An illegal goal value above 100% has been specified for the efficiency";
            } else if (row.goal < 50.0) {
                OM_MESSAGE_LINE("the efficiency in the attribute " + attribute);
                OM_MESSAGE_LINE("The goal value should be given as a percentage factor.");
                refusal = "A too small goal value, i.e. less than 50%, has been specified for";
            }
        }
        // Written as a negated comparison so that a weight that is not a number is refused too.
        // The refusal.empty() tests make the first error found in a row the one that is reported.
        if (refusal.empty() && !(row.weight >= goal_limits::kWeight.minimum))
            refusal = "An illegal, negative weigth has been specified in the attribute " + attribute;
        // goal_action_code gives 0 for a word it does not accept; the codes used afterwards are 1,
        // 2 and 3.
        if (refusal.empty() && row.action == 0)
            refusal = "Wrong valued specified for the optimisation action.";
        // Only a row that passed every test is kept, so later code need not check component,
        // weight or action again. The frequency index is the exception, since its upper limit
        // depends on the source.
        if (refusal.empty())
            rec.rows.push_back(std::move(row));
        return refusal;
    };
    return goal_read_table(goals.tree, goals.number, k.set, error, attribute, k.columns,
                           {k.count_line, k.definition_line, k.header, k.unit_line}, echo, store, status);
}

// Rebuilds what is derived from the attributes, the source and the coordinate system, or returns
// true at once if nothing has changed. The clock is stored as the last step, and each failure
// resets frequency_count, so a half-built state is not taken for a finished one.
bool initialise(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        rec.frequency_count = -1;  // the next freshness test cannot pass
        goal_report(number, k.init, text, status, internal);
        return false;
    };
    int t = 0;
    // The coordinate system is included because the sample directions are stored in global
    // coordinates: if its axes change, the directions in the rows are out of date.
    if (!goal_latest_change(number, rec.coor_sys, {}, t))
        return failed("Object times not available", true);
    GoalSourceInfo source;
    if (const std::string refusal = goal_source_info(rec.source, source); !refusal.empty())
        return failed(refusal);
    const int n = source.frequency_count, frequency = source.frequency_object;
    // Both conditions are needed: the time catches changed objects, the count catches a source
    // that now has another number of frequencies. The count is also -1 after a failure, which
    // forces a full run.
    if (n == rec.frequency_count && t <= rec.init_time)
        return true;
    bool internal = false;
    if (const std::string refusal = goal_source_checks(rec.source, source, internal); !refusal.empty())
        return failed(refusal, internal);
    int st = 0;
    Vec3 o{}, x{}, y{}, z{};
    GoalModeInfo mode;
    if (const std::string refusal = goal_mode_info(rec.source, mode, false); !refusal.empty())
        return failed(refusal);
    const int m = mode.m, type = mode.type, polarisation = mode.polarisation;
    const std::complex<double> ratio = mode.ratio;
    const double rotation = mode.rotation;
    int cuts = 1;
    double first_phi = 0.0, phi_step = kQuarterPi;
    // The kind decides which excitation modes are acceptable, which field component is the judged
    // one, and where the cuts lie. cuts, first_phi and phi_step are used below for the cone kinds
    // only.
    if (is_tracking_kind(rec.kind)) {
        // The tracking lobe: E_theta of a TM mode, E_phi of a TE mode; one cut of an m = 0 pattern,
        // three cuts 22.5° apart of an m = 2 pattern, starting at the mode's rotation (radians).
        if (ratio != std::complex<double>{})
            return failed("A non-zero polarisation ratio has been specified for the excitation mode.");
        if (type != 1 && type != 2)
            return failed("Illegal mode type of the excitation mode.", true);
        // The mode type serves directly as the component number: 1 selects E_theta for a TM mode
        // and 2 selects E_phi for a TE mode, matching the theta-phi polarisation requested before
        // the fields are read.
        rec.co = type;
        if (m != 0 && m != 2) {
            OM_MESSAGE_LINE("a tracking pattern. Change the analysis specification used by the goal.");
            return failed("The excitation mode defined in the analysis specification does not produce");
        }
        cuts = m == 0 ? 1 : 3;
        first_phi = rotation;
        phi_step = 0.39269908169872414;
    } else {
        if (const std::string refusal = pencil_beam_checks(m, ratio, polarisation, rec.co); !refusal.empty())
            return failed(refusal);
        rec.polarisation = polarisation;
        // Swaps the two component numbers: co 1 gives cx 2, and co 2 gives cx 1.
        rec.cx = 3 - rec.co;
        // A linear beam's cross-polar lobes peak in the 45° plane: the XPD and cross-polar goals look
        // there. The phase centre is taken from the co-polar field in the 0°, 45° and 90° planes. A
        // circular beam is judged in the 0° plane only.
        const bool linear = polarisation <= 2;
        cuts = rec.kind == beam_phase_centre && linear ? 3 : 1;
        first_phi = rec.kind == beam_phase_centre || !linear ? 0.0 : kQuarterPi;
    }
    rec.frequency_object = frequency;
    // Stored before the remaining checks are done. That is acceptable only because failed() sets
    // it back to -1, so every later exit with an error has to go through failed().
    rec.frequency_count = n;
    rec.frequency_used.assign(static_cast<std::size_t>(n), false);
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system");
    // Appends the unit vector of (theta, phi) in the goal's frame, expressed in global
    // coordinates. Theta 0 gives the z axis for any phi; theta 90° gives x at phi 0 and y at phi
    // 90°.
    auto direction = [&](double theta, double phi, std::vector<double>& out) {
        const double s = std::sin(theta), c = std::cos(theta);
        for (int i = 0; i < 3; ++i)
            out.push_back(c * z[i] + s * std::sin(phi) * y[i] + s * std::cos(phi) * x[i]);
    };
    int instances = 0, residuals = 0;
    for (BEAM_GOAL_ROW& row : rec.rows) {
        // The rows outlive an initialisation, so directions from the previous run have to go
        // first; otherwise each run would lengthen the list.
        row.directions.clear();
        // Samples are stored cut after cut with theta running fastest, the order in which the
        // residual code reads them back as s + c * per_cut + i. On-axis directivity and efficiency
        // get no directions, because they use the boresight point alone.
        if (is_cone_kind(rec.kind))
            for (int c = 0; c < cuts; ++c)
                for (double theta : goal_theta_samples(row.theta_max))
                    direction(theta, first_phi + c * phi_step, row.directions);
        else if (rec.kind == beam_directivity)
            direction(row.theta, row.phi, row.directions);
        const int per = goal_action_slots(row.action);
        // An index of -1 applies the row to every frequency of the source and makes n instances of
        // it. With n = 3 and an action that takes two slots, the row adds 3 instances and 6
        // residuals. Zero, other negative values and anything above n are refused.
        if (row.frequency == -1) {
            instances += n;
            residuals += n * per;
        } else if (row.frequency >= 1 && row.frequency <= n) {
            ++instances;
            residuals += per;
        } else {
            return failed("An index specified in the goal object exceeds the number of frequencies.");
        }
    }
    rec.instance_row.clear();
    rec.instance_frequency.clear();
    // Starts with 0 so that entry p is the first slot of instance p and entry p + 1 the end of its
    // slots. Instances with 1, 2 and 1 slots give 0, 1, 3, 4.
    rec.residual_end.assign(1, 0);
    // Instances are numbered row by row and, within a row, by rising frequency. That order fixes
    // the residual positions, and the residual and info routines both rely on it.
    for (std::size_t r = 0; r < rec.rows.size(); ++r) {
        const BEAM_GOAL_ROW& row = rec.rows[r];
        const int from = row.frequency == -1 ? 1 : row.frequency, to = row.frequency == -1 ? n : row.frequency;
        for (int f = from; f <= to; ++f) {
            rec.instance_row.push_back(static_cast<int>(r));
            rec.instance_frequency.push_back(f);
            rec.residual_end.push_back(rec.residual_end.back() + goal_action_slots(row.action));
            rec.frequency_used[static_cast<std::size_t>(f) - 1] = true;
        }
    }
    // The inverse of instance_frequency: for each frequency the instances that need it, in rising
    // order. It lets the residual routine ask for one field per frequency, and the conflict test
    // compare only goals that share one.
    rec.by_frequency.assign(static_cast<std::size_t>(n), {});
    for (int p = 0; p < instances; ++p)
        rec.by_frequency[static_cast<std::size_t>(rec.instance_frequency[static_cast<std::size_t>(p)]) - 1].push_back(
            p);
    rec.residual_count = residuals;
    // Has to follow the filling of by_frequency and instance_row, which the test reads.
    if (const std::string conflict = beam_goal_conflict(rec); !conflict.empty())
        return failed(conflict);
    // Gives one weight for each of the n frequencies, which instance_weight then looks up by
    // frequency index. It has to be repeated when n changes, hence its place here and not in the
    // set routine.
    const std::string refusal = goal_expand_frequency_weights(rec.frequency_weight_rows, n, rec.frequency_weights);
    if (!refusal.empty())
        return failed(refusal);
    if (rec.kind == beam_tracking_lobe_max && !rec.rows.empty()) {
        const std::string ref =
            goal_reference_beam_checks(rec.ref_source, rec.ref_frequency, rec.coor_sys, rec.ref_frequency_used);
        if (!ref.empty())
            return failed(ref);
        rec.ref_frequency_count = static_cast<int>(rec.ref_frequency_used.size());
    }
    // Set only after every step has succeeded. A later change of the goal or its coordinate system
    // gets a newer time and fails the freshness test above.
    rec.init_time = OM_GET_CLOCK();
    return true;
}

// The count, frequency subset, residual and info routines pass through here before they read the
// instance tables, which are filled by initialise alone. When this returns false they stop and
// leave the tables unread.
bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, std::string_view routine, int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.residual_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

// The weight of instance p: its row's weight times the weight of its frequency.
double instance_weight(const BEAM_GOAL_RECORD& rec, int p)
{
    // Instances are counted from 0 but frequencies from 1, hence the subtraction on the weight
    // index only. A row weight of 2 and a frequency weight of 0.5 give 1.
    const BEAM_GOAL_ROW& row = rec.rows[static_cast<std::size_t>(rec.instance_row[static_cast<std::size_t>(p)])];
    return row.weight *
           rec.frequency_weights[static_cast<std::size_t>(rec.instance_frequency[static_cast<std::size_t>(p)]) - 1];
}

// The power of a field component, without the square root that a modulus would cost. Its decibel
// value is therefore 10 log10, while amplitudes take 20 log10.
double squared(std::complex<double> e) { return e.real() * e.real() + e.imag() * e.imag(); }

}  // namespace

// Compares the whole name, case included, and returns 0 if no row of the table carries it.
int beam_goal_kind_of(std::string_view class_name)
{
    for (const BeamKindText& k : kKinds)
        if (class_name == k.class_name)
            return k.kind;
    return 0;
}

int beam_goal_slot(int kind) { return text_of(kind).slot; }

// Looks for two goals at the same frequency that no single value can meet. Returns the text for
// the first such pair, with rows counted from 1 as in the echo, or an empty string.
std::string beam_goal_conflict(const BEAM_GOAL_RECORD& rec)
{
    // Each instance is compared with the earlier ones, nearest first. If row 3 clashes with both 1
    // and 2, the message names 2 and 3. The countdown tests l before lowering it, so the unsigned
    // index does not run below 0 inside the loop.
    for (const std::vector<int>& list : rec.by_frequency)
        for (std::size_t k = 1; k < list.size(); ++k)
            for (std::size_t l = k; l-- > 0;) {
                const int r1 = rec.instance_row[static_cast<std::size_t>(list[l])];
                const int r2 = rec.instance_row[static_cast<std::size_t>(list[k])];
                const BEAM_GOAL_ROW &q1 = rec.rows[static_cast<std::size_t>(r1)],
                                    &q2 = rec.rows[static_cast<std::size_t>(r2)];
                const int a1 = q1.action, a2 = q2.action;
                const double g1 = q1.goal, g2 = q2.goal;
                bool conflict = false;
                // Goals are limits: maximise wants at least the goal, minimise at most. Minimise
                // to -30 with maximise to -20 conflicts because -30 < -20; with the two values
                // exchanged, everything from -30 to -20 satisfies both. Two goals of the same
                // direction never conflict, and two targets do unless they are equal.
                if (a2 == 1)
                    conflict = (a1 == 2 || a1 == 3) && g1 < g2;
                else if (a2 == 2)
                    conflict = (a1 == 1 || a1 == 3) && g2 < g1;
                else if (a2 == 3)
                    conflict = (a1 == 2 && g1 < g2) || (a1 == 1 && g2 < g1) || (a1 == 3 && g1 != g2);
                if (conflict)
                    return "Conflict between goal specifications " + std::to_string(r1 + 1) + " and " +
                           std::to_string(r2 + 1) + ".";
            }
    return {};
}

// Reads only the attributes present in the tree; the others keep their earlier values. Each
// given-flag is lowered before its attribute is read and raised after success, so a failed read
// leaves it down. The first failure clears complete and ends the routine, with the attributes
// after it unread.
void beam_goal_set(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    const std::string error = std::string("Error in ") + k.set;
    ATTRIBUTE_TREE& tree = goals.tree;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    if (ATT_INDEX(tree, "source")) {
        rec.source_given = false;
        if (!goal_read_source(tree, goals.number, k.set, error, rec.source, status))
            return failed();
        rec.source_given = true;
    }
    // Only this kind has a reference beam. For the others ref_beam_given is not touched here, so
    // the completeness test at the end depends on the value it already had.
    if (rec.kind == beam_tracking_lobe_max && ATT_INDEX(tree, "ref_beam_source")) {
        rec.ref_beam_given = false;
        if (!goal_read_ref_beam_source(tree, goals.number, k.set, error, rec.ref_source, rec.ref_frequency, status))
            return failed();
        rec.ref_beam_given = true;
    }
    if (ATT_INDEX(tree, "coor_sys")) {
        rec.coor_sys_given = false;
        if (!goal_read_coor_sys(tree, goals.number, k.set, error, rec.coor_sys, status))
            return failed();
        rec.coor_sys_given = true;
    }
    if (ATT_INDEX(tree, "goal_spec")) {
        rec.goal_spec_given = false;
        if (!read_goal_spec(goals, rec, status))
            return failed();
        rec.goal_spec_given = true;
    }
    if (ATT_INDEX(tree, "frequency_weights")) {
        rec.frequency_weights_given = false;
        if (!goal_read_frequency_weights(tree, goals.number, k.set, error, true, rec.frequency_weight_rows, status,
                                         GoalEchoNumbers::general, true))
            return failed();
        rec.frequency_weights_given = true;
    }
    if (ATT_INDEX(tree, "super_weight")) {
        rec.super_weight_given = false;
        if (!goal_read_super_weight(tree, goals.number, k.set, error, rec.super_weight, status))
            return failed();
        rec.super_weight_given = true;
    }
    // complete is also an input: when it is already false on entry, the attributes above are still
    // stored, but neither the warning nor the final test is reached.
    if (!goals.complete)
        return;
    // An empty goal table is not an error: status stays as it is, but the object is left
    // incomplete by the last condition below.
    if (rec.rows.empty())
        OM_OBJECT_MESSAGE(goals.number, k.set, "WARNING",
                          " No goals have been specified in the optimisation-goal object.");
    goals.complete = rec.source_given && rec.ref_beam_given && rec.coor_sys_given && rec.goal_spec_given &&
                     rec.frequency_weights_given && rec.super_weight_given && !rec.rows.empty();
}

// Returns 0 when the initialisation fails, so a caller has to look at status to tell that from a
// count.
int beam_goal_n_residuals(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, text_of(rec.kind).n_residuals, status) ? rec.residual_count : 0;
}

void beam_goal_freq_sub_set(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    if (!bring_up_to_date(goals, rec, k.freq_sub_set, status))
        return;
    int st = 0;
    // Passes one flag per frequency, set for those that at least one goal uses. The reference
    // source has its own flags and count, since its frequencies are independent of the goal's
    // source.
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.frequency_count, rec.frequency_used, st);
    if (st == 0 && rec.kind == beam_tracking_lobe_max && !rec.rows.empty())
        SOURCE_UPDATE_FREQ_SUB_SET(rec.ref_source, rec.ref_frequency_count, rec.ref_frequency_used, st);
    if (st != 0)
        goal_report(goals.number, k.freq_sub_set, "Not able to set frequency information.", status);
}

std::vector<int> beam_goal_sources(const BEAM_GOAL_RECORD& rec)
{
    // Needs no initialisation, because both numbers come straight from the attributes.
    if (rec.kind == beam_tracking_lobe_max)
        return {rec.source, rec.ref_source};
    return {rec.source};
}

void beam_goal_get_all_residuals(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int first, int last,
                                 std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(number, k.residuals, text, status, internal);
    };
    if (!bring_up_to_date(goals, rec, k.residuals, status))
        return;
    // Positions are 1-based and inclusive, and the range has to match the goal's count exactly.
    // With 4 residuals and first = 5, last must be 8 and both vectors must hold at least 8
    // elements.
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return failed("Illegal number of residuals as input to routine");
    double aperture_radius = 0.0;
    int st = 0;
    // The efficiency needs the horn's aperture radius, so its source must be one that can supply a
    // horn summary. The radius does not depend on frequency and is fetched once.
    if (rec.kind == beam_efficiency) {
        HORN_SUMMARY summary{};
        double outer = 0.0;
        SOURCE_HORN_SUMMARY(rec.source, summary, outer, st);
        if (st != 0)
            return failed("Error in retrieving data for the horn.");
        aperture_radius = summary[2];
    }
    // The level of the reference beam, found once and subtracted from the lobe level of each
    // instance, so that this kind's result is relative to another beam and not to its own axis.
    double reference_db = 0.0;
    if (rec.kind == beam_tracking_lobe_max && !rec.rows.empty() &&
        !goal_reference_level(number, k.residuals, rec.ref_source, rec.ref_frequency, rec.coor_sys, reference_db,
                              status))
        return;
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(rec.coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    // The block is reused at each frequency, so the measures of one frequency have to be complete
    // before the next request overwrites its points and fields.
    FIELD_BLOCK& block = goal_field_block();
    // From here on slots count from 0 relative to the goal's own range, which is how residual_end
    // numbers them.
    double* r = &residuals[static_cast<std::size_t>(first) - 1];
    double* a = &achieved[static_cast<std::size_t>(first) - 1];
    for (int f = 1; f <= rec.frequency_count; ++f) {
        const std::vector<int>& list = rec.by_frequency[static_cast<std::size_t>(f) - 1];
        // A frequency without goals costs no field calculation.
        if (list.empty())
            continue;
        const double k0 = WAVENUM_VAL(rec.frequency_object, f, st);
        if (st != 0)
            return failed("Not able to get wavenumber.", true);
        // One for the boresight plus the samples of each instance. Two instances with 5 and 7
        // samples need 13 points: 0 for the axis, 1 to 5 and 6 to 12 for the samples.
        int points = 1;
        for (int p : list)
            points += rec.rows[static_cast<std::size_t>(rec.instance_row[static_cast<std::size_t>(p)])].samples();
        if (!goal_field_block_points(points, k0))
            return failed("Not able to allocate storage for the field-calculation.");
        // Point 1 is the boresight; then the samples of each instance of f in order.
        std::copy(z.begin(), z.end(), block.point(0));
        int at = 1;
        for (int p : list) {
            const BEAM_GOAL_ROW& row =
                rec.rows[static_cast<std::size_t>(rec.instance_row[static_cast<std::size_t>(p)])];
            // Copies all directions of the row in one go, which relies on the block keeping its
            // points one after another with three doubles each.
            std::copy(row.directions.begin(), row.directions.end(), block.point(at));
            at += row.samples();
        }
        // Each kind names the pattern it judges.
        const std::string pattern = rec.kind == beam_phase_centre ? "horn"
                                    : is_tracking_kind(rec.kind)  ? "tracking"
                                                                  : "beam";
        if (const std::string refusal = goal_field_in_frame(rec.source, rec.frequency_object, f, pattern, o, x, y, z);
            !refusal.empty())
            return failed(refusal);
        // Tracking has to be tested first, because initialise does not set rec.polarisation for
        // those kinds. Polarisations 1 and 2 are linear and take the components as they come in
        // the goal's frame.
        if (is_tracking_kind(rec.kind))
            FIELD_POLARISATION(block, pol_theta_phi, 0, 0.0);
        else if (rec.polarisation >= 3)
            FIELD_POLARISATION(block, pol_circular, 0, 0.0);
        // Component numbers are 1 and 2, as in rec.co, rec.cx and the mode type, while the stored
        // field is indexed from 0.
        auto component = [&](int point, int c) { return block.e_at(point)[c - 1]; };
        // Co-polar power on the boresight: the 0 dB reference of the relative kinds and the whole
        // measure of the on-axis kinds.
        const double p0 = squared(component(0, rec.co));
        double reference = 0.0;
        // Directivity and cross-polar level are given relative to the axis: 30 dB on the axis and
        // 10 dB in the sample direction give -20. For XPD and phase centre the reference does not
        // enter the result; only the warning concerns them.
        if (rec.kind == beam_directivity || rec.kind == beam_cx_max || rec.kind == beam_xpd_min ||
            rec.kind == beam_phase_centre) {
            if (p0 < 1e-100)
                OM_OBJECT_MESSAGE(number, k.residuals, "WARNING", "The on-axis directivity is zero.");
            reference = goal_db_power(p0);
        }
        int s = 1;  // the first sample point of the next instance
        for (int p : list) {
            const BEAM_GOAL_ROW& row =
                rec.rows[static_cast<std::size_t>(rec.instance_row[static_cast<std::size_t>(p)])];
            const int n = row.samples();
            double v = 0.0;
            switch (rec.kind) {
            case beam_xpd_min: {
                std::vector<std::complex<double>> co(static_cast<std::size_t>(n)), cx(co.size());
                for (int i = 0; i < n; ++i) {
                    co[static_cast<std::size_t>(i)] = component(s + i, rec.co);
                    cx[static_cast<std::size_t>(i)] = component(s + i, rec.cx);
                }
                const double ratio = XPD_MIN_SEARCH(co.data(), cx.data(), n);
                // The search works on amplitudes, hence 20 log10: a ratio of 100 is 40 dB. Ratios
                // too small for a useful logarithm become -1000, the floor shared by the decibel
                // measures here.
                v = ratio >= 1e-50 ? 20.0 * std::log10(ratio) : -1000.0;
                break;
            }
            case beam_cx_max: {
                std::vector<double> amplitude(static_cast<std::size_t>(n));
                // The lower bound keeps a vanishing field from reaching a logarithm as zero; 1e-50
                // in amplitude corresponds to -1000 dB.
                for (int i = 0; i < n; ++i)
                    amplitude[static_cast<std::size_t>(i)] = std::max(std::abs(component(s + i, rec.cx)), 1e-50);
                const double peak = sampled_maximum(amplitude);
                v = peak < 1e-50 ? -1000.0 : std::max(20.0 * std::log10(peak) - reference, -1000.0);
                break;
            }
            case beam_directivity: {
                // A directivity row has a single direction, so s is its only sample. The component
                // refers to co and cx of the beam, not to field components 1 and 2 directly.
                const double power = squared(component(s, row.component == 1 ? rec.co : rec.cx));
                v = power < 1e-100 ? -1000.0 : std::max(10.0 * std::log10(power) - reference, -1000.0);
                break;
            }
            case beam_phase_centre: {
                // The mean of the phase centres of the co-polar cuts, each fitted out to its -3 dB edge.
                const std::vector<double> theta = goal_theta_samples(row.theta_max);
                // The number of cuts is not stored in the row. It is recovered by sampling the
                // same theta_max again and dividing, so this call must give the same samples as
                // the one in initialise.
                const int per_cut = static_cast<int>(theta.size()), cuts_of_row = n / per_cut;
                std::vector<std::complex<double>> e(theta.size());
                double sum = 0.0;
                for (int c = 0; c < cuts_of_row; ++c) {
                    for (int i = 0; i < per_cut; ++i)
                        e[static_cast<std::size_t>(i)] = component(s + c * per_cut + i, rec.co);
                    sum += PHASE_CENTRE_CUT(e.data(), theta, k0, -3.0);
                }
                v = sum / cuts_of_row;
                break;
            }
            case beam_tracking_lobe_dir: {
                // The lobe of each cut; the strongest cut's position, half a degree per sample step.
                const int per_cut = static_cast<int>(goal_theta_samples(row.theta_max).size());
                std::vector<double> modulus(static_cast<std::size_t>(per_cut));
                // Moduli are not negative, so starting at -1 lets the first cut be taken even if
                // its field is zero. With equal levels the earlier cut is kept.
                double best = -1.0, position = 1.0;
                for (int c = 0; c < n / per_cut; ++c) {
                    for (int i = 0; i < per_cut; ++i)
                        modulus[static_cast<std::size_t>(i)] = std::abs(component(s + c * per_cut + i, rec.co));
                    double x_cut = 1.0;
                    const double level = LOBE_MAX_SEARCH(modulus, x_cut);
                    if (level > best) {
                        best = level;
                        position = x_cut;
                    }
                }
                // Positions count from 1 at theta 0 and may fall between samples: position 21 is
                // 10°, position 21.5 is 10.25°. The factor has to follow the sample step of
                // goal_theta_samples.
                v = 0.5 * (position - 1.0);
                break;
            }
            case beam_tracking_lobe_max: {
                // The largest modulus along the row's samples, its cuts one after another.
                std::vector<double> modulus(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i)
                    modulus[static_cast<std::size_t>(i)] = std::abs(component(s + i, rec.co));
                double position = 1.0;
                const double peak = LOBE_MAX_SEARCH(modulus, position);
                v = peak < 1e-50 ? -1000.0 : 20.0 * std::log10(peak) - reference_db;
                // The negated comparison also turns a result that is not a number into the floor
                // value, which a plain maximum would not do reliably.
                if (!(v > -1000.0))
                    v = -1000.0;
                break;
            }
            case beam_dir_on_axis:
                v = goal_db_power(p0);
                break;
            case beam_efficiency: {
                const double ka = k0 * aperture_radius, aperture = ka * ka;
                // The on-axis directivity as a percentage of (k0 a)², that of a uniformly lit
                // circular aperture of radius a. With k0 a = 10 the ideal is 100, so p0 = 70 gives
                // 70 %. A zero radius gives 0 and avoids the division.
                v = aperture >= 1e-100 ? 100.0 * p0 / aperture : 0.0;
                break;
            }
            default:
                return failed("Illegal data as input to routine.", true);
            }
            // Has to advance by the same amount as at did when the points were filled, or the
            // following instances would read their neighbour's samples.
            s += n;
            // Instances are visited frequency by frequency but their slots are numbered row by
            // row, so the position is looked up and not counted along.
            std::size_t q = static_cast<std::size_t>(rec.residual_end[static_cast<std::size_t>(p)]);
            // The phase centre's residual is a length over the wavenumber.
            goal_put_residual(row.action, row.goal, v, instance_weight(rec, p),
                              rec.kind == beam_phase_centre ? k0 : 1.0, r, a, q);
        }
    }
    // Applied once, after all slots are filled, and to the residuals only; the achieved values
    // stay in their own units.
    goal_super_weight(rec.super_weight, r, rec.residual_count);
}

void beam_goal_info(OPTIM_GOALS_RECORD& goals, BEAM_GOAL_RECORD& rec, int first, int last, std::vector<GoalInfo>& info,
                    int& status)
{
    const BeamKindText& k = text_of(rec.kind);
    if (!bring_up_to_date(goals, rec, k.info, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, k.info, "Illegal number of residuals as input to routine", status);
    for (std::size_t p = 0; p < rec.instance_row.size(); ++p) {
        const BEAM_GOAL_ROW& row = rec.rows[static_cast<std::size_t>(rec.instance_row[p])];
        // Row, frequency and super weight are combined here as they are for the residuals, so the
        // report shows the effective weight.
        const double w = goal_super_weighted(instance_weight(rec, static_cast<int>(p)), rec.super_weight);
        // The sign carries the action: with an effective weight of 2, maximise reports 2 and
        // minimise -2. A target takes two entries, 2 and then -2, alike in everything but the
        // sign.
        GoalInfo i{rec.kind, fixed_text(row.component == 2 ? k.label_cx : k.label_co, 132), row.goal, k.unit,
                   row.action == 2 ? -w : w};
        // The same residual_end offsets as in the residual routine, so that entry q of info
        // describes residual q.
        const std::size_t q = static_cast<std::size_t>(first) - 1 + static_cast<std::size_t>(rec.residual_end[p]);
        info[q] = i;
        if (row.action == 3) {
            i.weight = -i.weight;
            info[q + 1] = i;
        }
    }
}

}  // namespace zoral
