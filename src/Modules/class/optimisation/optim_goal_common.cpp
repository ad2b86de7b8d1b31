// optim_goal_common.cpp — the attribute readers, echo lines and weight rules that every goal kind
// shares: source, action words, frequency weights, super-weight, and the dB floor.
#include <algorithm>
#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/optimisation/goal_limits.h"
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

// The refusals of the readers in this file go through here. The only work done is putting status
// first, as fail_object takes it, and handing the internal flag on unchanged.
void goal_report(int number, std::string_view routine, const std::string& text, int& status, bool internal)
{
    fail_object(status, number, routine, text, internal);
}

// Case and surrounding blanks do not matter: " Maximise " gives 1. The match is otherwise exact,
// so "maximize" gives 0, as does an empty word. Callers must treat 0 as an unknown action.
int goal_action_code(std::string_view word)
{
    const std::string w = to_lower(trim(std::string(word)));
    if (w == "maximise")
        return 1;
    if (w == "minimise")
        return 2;
    if (w == "target")
        return 3;
    return 0;
}

// The argument is already a squared magnitude, hence the factor 10 and not 20. The floor joins the
// curve without a step, since 10·log10(1e-100) is exactly -1000. A NaN fails the comparison and
// comes out as NaN, not as the floor.
double goal_db_power(double squared)
{
    // A vanishing field has no finite level; −1000 dB is the floor every goal reports then.
    return squared < 1e-100 ? -1000.0 : 10.0 * std::log10(squared);
}

namespace {

// A reference attribute echoed as `echo` and the name, then resolved (a ghost object when unknown).
bool read_reference(ATTRIBUTE_TREE& tree, const char* attribute, const char* echo, int number, std::string_view routine,
                    std::string_view error_text, int& object, int& status)
{
    double value = 0.0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(tree, attribute, value, text, st);
    if (st == 0) {
        // The name is echoed before it is looked up, so the log shows what was asked for even when
        // the lookup fails.
        KAV_LSI_WRITE_OUT(echo + std::string(trimmed(text)));
        OM_GET_NO_CREATE(trimmed(text), object, st);
    }
    // st comes either from the attribute read or, if that succeeded, from the name lookup. A
    // missing attribute and an unresolved name therefore end in the same refusal.
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    return true;
}

}  // namespace

bool goal_read_source(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                      int& source, int& status)
{
    return read_reference(tree, "source", " Source : ", number, routine, error_text, source, status);
}

bool goal_read_coor_sys(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                        int& coor_sys, int& status)
{
    return read_reference(tree, "coor_sys", " Coor_sys : ", number, routine, error_text, coor_sys, status);
}

// The attribute is a pair: a source name, then a frequency index. The two outputs are written only
// after every check has passed, so a refusal leaves the caller's values as they were.
bool goal_read_ref_beam_source(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                               int& ref_source, int& ref_frequency, int& status)
{
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0, st = 0;
    GET_SEQ_ATT(tree, "ref_beam_source", values, texts, n, st);
    if (st != 0 || n != 2) {
        goal_report(number, routine, std::string(error_text), status);
        return false;
    }
    const std::string name(trimmed(texts[0]));
    // The index arrives as a double and is rounded to the nearest integer: 2.4 becomes 2, and 0.4
    // becomes 0, which the positive test below refuses.
    const long index = std::lround(values[1]);
    KAV_LSI_WRITE_OUT(" Source for reference beam: " + name);
    KAV_LSI_WRITE_OUT(" Frequency index for reference beam: " + std::to_string(index));
    int source = 0;
    OM_GET_NO_CREATE(name, source, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    // Only the lower bound can be tested here, because the number of frequencies is not yet known.
    // goal_reference_beam_checks tests the upper bound and relies on this one when it indexes with
    // ref_frequency - 1.
    if (index < 1) {
        goal_report(number, routine, "The frequency index must be positive in the attribute ref_beam_source.", status);
        return false;
    }
    ref_source = source;
    ref_frequency = static_cast<int>(index);
    return true;
}

// Returns the refusal text, or an empty string when the angle is accepted, so that the caller
// chooses how to report it.
std::string goal_theta_max_refusal(double theta_max_degrees)
{
    using goal_limits::kConeEdge;
    // Written as a negated "greater than" so that a NaN is refused here as well; "theta <=
    // minimum" would let it through.
    if (!(theta_max_degrees > kConeEdge.minimum))
        return "Theta-max must be larger than zero.";
    if (!kConeEdge.admits(theta_max_degrees))
        return "Theta-max must be less than or equal to 180 degrees.";
    return {};
}

// Reads a table in two passes: the first echoes every row, the second reads the rows again and
// hands them to store. The log thus holds the whole table before store can refuse a row. An empty
// table prints its headings and succeeds.
bool goal_read_table(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                     const std::string& attribute, int items, const GoalTableHead& head, const GoalTableRow& echo,
                     const GoalTableRow& store, int& status)
{
    int n = 0, st = 0;
    GET_SEQ_SEQ_NEL(tree, attribute, n, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(head.count_line + fmt::i_field(n, 4));
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(head.title);
    KAV_LSI_WRITE_OUT(head.header);
    KAV_LSI_WRITE_OUT(head.unit_line);
    std::vector<double> v;
    std::vector<std::string> x;
    // Rows are numbered from 1, both for the getters and for the echo and store callbacks. A row
    // whose length differs from items ends the reading at once.
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_UN(tree, attribute, j, v, x, count, st);
        if (st != 0 || count != items) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        KAV_LSI_WRITE_OUT(echo(j, v, x));
    }
    KAV_LSI_WRITE_OUT(" ");
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_ATT(tree, attribute, j, v, x, count, st);
        if (st != 0 || count != items) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        // store returns an empty string to accept a row. Rows accepted before a refused one stay
        // stored, so the caller must discard its data when false comes back. A store that returns
        // error_text itself has its refusal reported as internal; its other texts are reported as
        // ordinary ones.
        if (const std::string refusal = store(j, v, x); !refusal.empty()) {
            goal_report(number, routine, refusal, status, refusal == error_text);
            return false;
        }
    }
    return true;
}

std::string goal_echo_number(double value, int width, int decimals, GoalEchoNumbers numbers)
{
    return numbers == GoalEchoNumbers::fixed ? fmt::f_field(value, width, decimals)
                                             : fmt::g_field(value, width, decimals);
}

bool goal_read_super_weight(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                            double& super_weight, int& status, GoalEchoNumbers numbers)
{
    double value = 0.0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(tree, "super_weight", value, text, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Super-weight : " + goal_echo_number(value, 14, 6, numbers));
    // Zero is accepted. The negated comparison refuses a NaN along with the negative values, and
    // super_weight keeps its old value on refusal.
    if (!(value >= 0.0)) {
        goal_report(number, routine, "The super-weight must be non-negative.", status);
        return false;
    }
    super_weight = value;
    return true;
}

// Works in the same two passes as goal_read_table, with the index rules applied in the second. The
// rows keep the order and the sparse form of the input; goal_expand_frequency_weights turns them
// into one weight per frequency.
bool goal_read_frequency_weights(ATTRIBUTE_TREE& tree, int number, std::string_view routine,
                                 std::string_view error_text, bool beam_layout,
                                 std::vector<std::pair<int, double>>& rows, int& status, GoalEchoNumbers numbers,
                                 bool cut_refusal)
{
    const std::string attribute = "frequency_weights";
    int n = 0, st = 0;
    GET_SEQ_SEQ_NEL(tree, attribute, n, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of frequency-weights defined: " + fmt::i_field(n, 4));
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Definition of frequency-weights :");
    KAV_LSI_WRITE_OUT("    No.     freq-index     weight");
    std::vector<double> values;
    std::vector<std::string> texts;
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_UN(tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 2) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        // beam_layout only moves the weight column four places to the right; the values are the
        // same in both layouts.
        KAV_LSI_WRITE_OUT("  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(values[0]), 8) +
                          (beam_layout ? "    " : "") + " " + goal_echo_number(values[1], 10, 4, numbers));
    }
    KAV_LSI_WRITE_OUT(" ");
    // Cleared only once the echo pass has succeeded. A failure before this point leaves the
    // caller's rows untouched, while a later one leaves the rows accepted so far.
    rows.clear();
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_ATT(tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 2) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        const int index = static_cast<int>(std::lround(values[0]));  // halves away from zero
        std::string refusal;
        // Index -1 stands for all frequencies and must be the only row. With rows (-1, 2.0) and
        // (3, 1.0), n is 2 and the first row is already refused; with (3, 1.0) first, that row is
        // accepted and the second is refused. Positive indices are compared with the rows kept so
        // far to find duplicates. The upper limit is not tested here, since the frequency count is
        // not known.
        if (index == 0)
            refusal = "A non-zero frequency-index must be specified in the attribute ";
        else if (index < -1)
            refusal = "An illegal, negative frequency-index has been specified in the attribute ";
        else if (index == -1 && n > 1)
            refusal = "The frequency-index -1 must not be combined with other specifications in the attribute ";
        else
            for (const auto& r : rows)
                if (r.first == index)
                    refusal = "The same frequency-index is specified more than once in the attribute ";
        if (!refusal.empty()) {
            refusal += attribute;
            // The refusals can be longer than the 80-character field: the one for -1 has 87
            // characters before the attribute name is added.
            goal_report(number, routine, cut_refusal ? trim_right(fixed_text(refusal, 80)) : refusal, status);
            return false;
        }
        rows.emplace_back(index, values[1]);  // a negative weight is kept as given
    }
    return true;
}

// The order matters: SOURCE_INFO supplies the frequency object that FREQ_N then counts. An empty
// string means success; after a refusal, info may be only partly filled and must not be used.
std::string goal_source_info(int source, GoalSourceInfo& info)
{
    int st = 0;
    SOURCE_INFO(source, info.frequency_object, info.beams, info.rays, info.coor_sys, st);
    if (st != 0)
        return "Not able to get info about the source.";
    info.frequency_count = FREQ_N(info.frequency_object, st);
    if (st != 0)
        return "Not able to get the number of frequencies.";
    return {};
}

std::string goal_mode_info(int source, GoalModeInfo& mode, bool no_ratio)
{
    int st = 0;
    SOURCE_MODE_INFO(source, 1, mode.m, mode.count, mode.type, mode.polarisation, mode.ratio, mode.rotation,
                     mode.amplitude, st);
    if (st != 0)
        return "Not able to get info about the modes contained in the source.";
    // An exact comparison with zero, without a tolerance: a ratio of 1e-12 is refused too. mode
    // has already been filled at this point, whatever the outcome.
    if (no_ratio && mode.ratio != std::complex<double>{})
        return "A non-zero polarisation ratio has been specified for the excitation mode.";
    return {};
}

// Accepts only azimuthal index m = 1 with a zero ratio and a polarisation code from 1 to 4. co is
// set on success only.
std::string pencil_beam_checks(int m, std::complex<double> ratio, int polarisation, int& co)
{
    if (m != 1) {
        // The sentence is split in two: the returned text is its beginning and this line its end.
        // Change them together.
        OM_MESSAGE_LINE("a pencil beam. Change the analysis specification used by the goal.");
        return "The excitation mode defined in the source does not produce a pattern with";
    }
    if (ratio != std::complex<double>{})
        return "A non-zero polarisation ratio has been specified for the excitation mode.";
    if (polarisation < 1 || polarisation > 4)
        return "Illegal polarisation of source.";
    // Codes 1 and 3 select component 1, codes 2 and 4 component 2. The range test above is needed
    // first, as any other code would silently become 2.
    co = polarisation == 1 || polarisation == 3 ? 1 : 2;
    return {};
}

// Expects info as filled by goal_source_info and returns the first rule broken. internal is reset
// on entry and raised for a bad frequency object or coordinate system, so the caller can pass it
// on to goal_report.
std::string goal_source_checks(int source, const GoalSourceInfo& info, bool& internal)
{
    internal = false;
    int modes = 0, st = 0;
    SOURCE_N_MODES(source, modes, st);
    if (st != 0)
        return "Not able to get info about the modes contained in the source.";
    if (info.frequency_object < 1) {
        internal = true;
        return "Illegal frequency in the source used by this optimisation-goal class.";
    }
    if (info.beams != 1)
        return "Only one beam allowed in the source used by this optimisation-goal class.";
    if (info.rays > 0)
        return "Illegal 'ray_output' set in the source used by this optimisation-goal class.";
    if (modes != 1)
        return "Only a single mode allowed in the source used by this optimisation-goal class.";
    Vec3 o{}, x{}, y{}, z{};
    // Only the status matters here; the origin and axes are dropped. The call proves that the
    // coordinate system can be resolved.
    COOR_GLOBAL(info.coor_sys, o, x, y, z, st);
    if (st != 0) {
        internal = true;
        return "Invalid coordinate system";
    }
    return {};
}

bool goal_bring_up_to_date(int number, int& residual_time, const std::function<bool(int&)>& initialise,
                           std::string_view routine, int& status)
{
    status = 0;
    // Initialisation runs only when the clock has moved past the stored time. With residual_time 5
    // and a clock of 8 it runs; with both at 8 it is skipped.
    if (OM_GET_CLOCK() > residual_time) {
        int st = 0;
        if (!initialise(st)) {
            goal_report(number, routine, "Not able to initialize object.", status);
            return false;
        }
        // The clock is read again rather than reusing the earlier reading, so ticks made during
        // initialisation do not trigger another one on the next call. After a failure this line is
        // not reached and the next call tries again.
        residual_time = OM_GET_CLOCK();
    }
    return true;
}

// Requires ref_frequency to be at least 1, which goal_read_ref_beam_source ensures. used becomes
// one flag per frequency of the reference source, with only the reference frequency set.
std::string goal_reference_beam_checks(int ref_source, int ref_frequency, int coor_sys, std::vector<bool>& used)
{
    if (ref_source < 1)
        return "A ref-beam-source must be specified in the tracking-pattern-goal object.";
    GoalSourceInfo ref;
    int st = 0;
    SOURCE_INFO(ref_source, ref.frequency_object, ref.beams, ref.rays, ref.coor_sys, st);
    if (st != 0)
        return "Not able to get info about the ref beam source.";
    if (ref.coor_sys != coor_sys)
        return "The coordinate system of the ref. beam source must be the same as for the source.";
    const int count = FREQ_N(ref.frequency_object, st);
    if (st != 0)
        return "Not able to get the number of frequencies.";
    // The flag of the reference frequency is written below: an index beyond the source's
    // frequencies would write outside them.
    if (ref_frequency > count)
        return "The frequency index of the reference beam exceeds the number of frequencies of its source.";
    // With 5 frequencies and reference index 3, the flags become false, false, true, false, false.
    // They are already written when the mode check below runs, so a refusal there does not undo
    // them.
    used.assign(static_cast<std::size_t>(count), false);
    used[static_cast<std::size_t>(ref_frequency) - 1] = true;
    GoalModeInfo mode;
    return goal_mode_info(ref_source, mode, true);
}

// Computes the field of the reference source at a single point on the z axis of coor_sys and
// returns the co-polar power there in dB. level is set to 0 first and stays so on every refusal.
bool goal_reference_level(int number, std::string_view routine, int ref_source, int ref_frequency, int coor_sys,
                          double& level, int& status)
{
    // Returns false so that each check can report and leave in one statement.
    auto failed = [&](const std::string& text, bool internal = false) {
        goal_report(number, routine, text, status, internal);
        return false;
    };
    level = 0.0;
    if (ref_source < 1)
        return failed("A ref-beam-source must be specified in the tracking-pattern-goal object.");
    GoalSourceInfo ref;
    int st = 0;
    SOURCE_INFO(ref_source, ref.frequency_object, ref.beams, ref.rays, ref.coor_sys, st);
    if (st != 0)
        return failed("Not able to get info about the ref beam source.");
    if (ref.coor_sys != coor_sys)
        return failed("The coordinate system of the ref. beam source must be the same as for the source.");
    GoalModeInfo mode;
    if (const std::string refusal = goal_mode_info(ref_source, mode, true); !refusal.empty())
        return failed(refusal);
    const int type = mode.type, polarisation = mode.polarisation;
    // Only TM and TE modes have a co-polar component on the axis to read.
    if (type != 1 && type != 2)
        return failed("Illegal mode type of the excitation mode.", true);
    // The co-polar component on the axis: along x for an x-polarised TE beam, along y for a TM one.
    const bool first_code = polarisation == 1 || polarisation == 3;
    // The result is the 1-based component. TE with code 1 or 3 gives 1 and with 2 or 4 gives 2; TM
    // swaps them, giving 2 for codes 1 and 3 and 1 for codes 2 and 4.
    const int c = (type == 2) == first_code ? 1 : 2;
    FIELD_BLOCK& block = goal_field_block();
    const double k0 = WAVENUM_VAL(ref.frequency_object, ref_frequency, st);
    if (st != 0)
        return failed("Not able to get wavenumber.", true);
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(coor_sys, o, x, y, z, st);
    if (st != 0)
        return failed("Invalid coordinate system", true);
    // Must come before the point is written: it makes room for the point, sets the wavenumber and
    // zeroes the field of the shared block.
    if (!goal_field_block_points(1, k0))
        return failed("Not able to allocate storage for the field-calculation.");
    // The z axis, in global components, is the only point, which is what makes this an on-axis
    // level.
    std::copy(z.begin(), z.end(), block.point(0));
    FIELD(ref_source, ref.frequency_object, ref_frequency, 1, {1.0, 0.0}, block, st);
    if (st != 0)
        return failed("Not able to calculate field.");
    FIELD_CHANGE_COOR_SYS(block, o, x, y, z, 2, 1);
    FIELD_ROTATE_TO_DIRECTION(block);
    // Codes 3 and 4 need the components converted to circular ones before c picks one; codes 1 and
    // 2 are read as they are. A code outside 1 to 4 is caught only here, after the field has been
    // computed.
    if (polarisation == 3 || polarisation == 4)
        FIELD_POLARISATION(block, pol_circular, 0, 0.0);
    else if (polarisation != 1 && polarisation != 2)
        return failed("Illegal polarisation of source.");
    const std::complex<double> e = block.e_at(0)[c - 1];
    const double p = e.real() * e.real() + e.imag() * e.imag();
    // A zero field is a warning and not a failure: the goal carries on with the same -1000 dB
    // floor as goal_db_power. Above it, a power of 0.01 gives -20 dB.
    if (p < 1e-100) {
        OM_OBJECT_MESSAGE(number, routine, "WARNING", "The on-axis directivity of the reference beam is zero.");
        level = -1000.0;
    } else {
        level = 10.0 * std::log10(p);
    }
    return true;
}

// Finds the newest time among the goal, its coordinate system and its templates. With a goal time
// of 4, coordinate system times 6 and 3, and template times 2 and 9, latest is 9. It is meaningful
// only when true is returned, since a failure can leave it half raised.
bool goal_latest_change(int number, int coor_sys, const std::vector<int>& templates, int& latest)
{
    int own = 0, referenced = 0, st = 0;
    OM_GET_TIMES(number, own, referenced, st);
    if (st != 0)
        return false;
    // For the goal itself only its own time counts, not its referenced one. It must be copied now,
    // because raise reuses both variables.
    latest = own;
    auto raise = [&](int object) {
        OM_GET_TIMES(object, own, referenced, st);
        latest = std::max({latest, own, referenced});
        return st == 0;
    };
    // 0 means that there is no coordinate system to consider.
    if (coor_sys != 0 && !raise(coor_sys))
        return false;
    for (int t : templates)
        if (!raise(t))
            return false;
    return true;
}

// One block serves all callers and is created on the first call. Each field calculation overwrites
// the previous one, so results must be read before another goal uses the block, and a kept
// reference sees the new contents.
FIELD_BLOCK& goal_field_block()
{
    static FIELD_BLOCK block;
    return block;
}

// Prepares the shared block for a calculation with the given number of points and wavenumber. The
// storage only grows: after 100 points, a request for 1 keeps the capacity and sets n_points to 1.
// The caller still has to fill in the points.
bool goal_field_block_points(int points, double k)
{
    FIELD_BLOCK& block = goal_field_block();
    if (block.capacity < points) {
        try {
            block.allocate(points);
        } catch (const std::bad_alloc&) {
            // Puts the block back to its empty state, so that a half-finished allocation is not
            // taken for usable storage by the next call.
            block = FIELD_BLOCK{};
            return false;
        }
    }
    block.near_far = 2;
    block.e_h = 1;
    block.n_directions = 0;
    block.n_points = points;
    block.wavenumber = k;
    // Three complex components for each point. Only the part in use is cleared; entries beyond it
    // may still hold values from a larger calculation.
    std::fill_n(block.e.begin(), 3 * static_cast<std::size_t>(points), std::complex<double>{});
    return true;
}

// An empty string means either that no subreflector is included or that the query failed, so the
// caller must look at status before the text, as goal_field_in_frame does.
std::string goal_subreflector_refusal(int source, const std::string& pattern, int& status)
{
    status = 0;
    const bool sub = COR_HORN_MODE_MATCHING_SUB_INCLUDED(source, status) != 0;
    if (status != 0 || !sub)
        return {};
    // The horn's own pattern is what the goal judges; with the subreflector only the secondary one
    // is computed.
    OM_MESSAGE_LINE("However, you have chosen to include the subreflector in the analysis,");
    OM_MESSAGE_LINE("and consequently the program does not calculate the " + pattern + " pattern, but");
    OM_MESSAGE_LINE("only the secondary pattern. ");
    OM_MESSAGE_LINE("The subreflector may be taken into account in the return-loss goal but");
    OM_MESSAGE_LINE("not in the " + pattern + "-pattern goal. This is accomplished using two separate");
    OM_MESSAGE_LINE("analyses including and excluding the subreflector, respectively.");
    // "horn" has its own wording to avoid "the horn pattern radiated by the horn"; other pattern
    // names are inserted into the sentence.
    return pattern == "horn" ? "A goal has been defined for the pattern radiated by the horn."
                             : "A goal has been defined for the " + pattern + " pattern radiated by the horn.";
}

// Leaves the field in the shared block, expressed in the frame given by o, x, y and z.
// goal_field_block_points must have been called and the points filled in beforehand. The block is
// overwritten even when the subreflector check then refuses.
std::string goal_field_in_frame(int source, int frequency_object, int f, const std::string& pattern, const Vec3& o,
                                const Vec3& x, const Vec3& y, const Vec3& z)
{
    FIELD_BLOCK& block = goal_field_block();
    int st = 0;
    FIELD(source, frequency_object, f, 1, {1.0, 0.0}, block, st);
    if (st != 0)
        return "Not able to calculate field.";
    const std::string sub = goal_subreflector_refusal(source, pattern, st);
    if (st != 0)
        return "Not able to check if subreflector is included.";
    if (!sub.empty())
        return sub;
    // The same sequence as in goal_reference_level, so the components compared with the reference
    // level are formed in the same way.
    FIELD_CHANGE_COOR_SYS(block, o, x, y, z, 2, 1);
    FIELD_ROTATE_TO_DIRECTION(block);
    return {};
}

// Frequencies without a row keep weight 1. With n = 4, rows (2, 0.5) and (4, 3.0) give 1, 0.5, 1,
// 3, and a single row (-1, 2.0) gives 2 for all four. After a refusal the weights may be partly
// set.
std::string goal_expand_frequency_weights(const std::vector<std::pair<int, double>>& rows, int n,
                                          std::vector<double>& weights)
{
    // A zero or negative n gives an empty list instead of a huge unsigned size; a positive index
    // is then refused as out of range.
    weights.assign(static_cast<std::size_t>(n > 0 ? n : 0), 1.0);
    std::vector<bool> weighted(weights.size(), false);
    for (const auto& [index, weight] : rows) {
        if (index == -1) {
            std::fill(weights.begin(), weights.end(), weight);
            // Marking every frequency as weighted makes any later row for a single frequency count
            // as a duplicate.
            std::fill(weighted.begin(), weighted.end(), true);
        } else if (index >= 1 && index <= n) {
            if (weighted[static_cast<std::size_t>(index) - 1])
                return "An index in the frequency-weight attribute is specified more than once.";
            weights[static_cast<std::size_t>(index) - 1] = weight;
            weighted[static_cast<std::size_t>(index) - 1] = true;
        } else {
            return "An index specified in the frequency-weight attribute exceeds the number of frequencies.";
        }
    }
    return {};
}

}  // namespace zoral
