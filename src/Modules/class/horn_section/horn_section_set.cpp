// horn_section_set.cpp — HORN_SECTION_SET and the set routines of the circular-symmetric kinds:
// attributes given since the last set -> echo lines -> checked record.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/platform/memory_bound.h"
#include "base/strings/vstr.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {

namespace {

// One set routine of one kind: the attribute tree, the object number and the reporting name.
struct SetContext {
    // The members are references, so a context owns nothing. What a getter writes through c.status
    // is the same variable that failed() reads, and the tree and the status must outlive the
    // context.
    ATTRIBUTE_TREE& tree;
    int number;
    // Left empty at first by the routines that dispatch on a kind and filled in once the kind is
    // known, so that failures are reported under that kind's own routine name.
    std::string_view routine;
    int& status;
    bool failed() const { return status != 0; }
    void fail(const std::string& text, bool internal = false) { fail_object(status, number, routine, text, internal); }
    // A getter failed: it has reported; this report marks the inconsistency.
    void getter_failed() { fail("Internal file write error", true); }
};

// Trims before cutting and does not pad: with n = 4, "meter" gives "mete" and "mm" stays "mm".
std::string first_chars(std::string_view text, std::size_t n)
{
    std::string s(trimmed(text));
    if (s.size() > n)
        s.resize(n);
    return s;
}

// A count that sizes the horn's mesh, checked before it is stored: whole (truncated or rounded
// before the call) and at least `least` (else too_few); then the memory of the modules it makes
// (modules_per_count each, none for a count that makes no modules of its own) against the memory
// available, and the count against what the mesh can number. Never held at another number.
bool checked_count(SetContext& c, std::string_view name, double whole, int least, std::string_view too_few,
                   double modules_per_count)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused here as well; whole < least would let it through.
    if (!(whole >= least)) {
        c.fail(std::string(too_few));
        return false;
    }
    if (modules_per_count > 0) {
        // The product stays in double, so a huge count cannot overflow an int before it has been
        // judged.
        const double modules = whole * modules_per_count;
        if (const std::optional<std::string> refusal = memory_refusal(
                modules * kMeshBytesPerModule, "The horn section",
                count_text(modules) + " modules (" + std::string(name) + " " + count_text(whole) + ")")) {
            c.fail(*refusal);
            return false;
        }
    }
    // The limit applies to the modules, so the count's own limit shrinks with the factor: at 4
    // modules per count it is kMaxCount / 4 rounded down, at 0 or 1 it is kMaxCount itself. The
    // callers convert the count to int after this returns true, never before.
    const double largest = static_cast<double>(kMaxCount);
    const double most = modules_per_count > 1 ? std::floor(largest / modules_per_count) : largest;
    if (whole > most) {
        c.fail("The " + std::string(name) + " " + count_text(whole) + " is more than the largest count, " +
               count_text(most));
        return false;
    }
    return true;
}

// A length read with its unit and echoed in two lines; check gives the failure text or nothing.
bool read_length(SetContext& c, std::string_view name, std::string_view label, bool& given, double& store,
                 bool (*accept)(double), const char* refusal)
{
    // An unchanged attribute counts as success and leaves both the flag and the stored value from
    // an earlier set. That lets callers chain the reads with && and still test completeness over
    // old and new values together.
    if (!ATT_CHANGED(c.tree, name))
        return true;
    // Cleared before the read, so a getter failure or a refused value leaves the attribute marked
    // as not given. The store keeps its former number in that case, so the flag has to be
    // consulted and not the value.
    given = false;
    const UnitValue v = read_unit_value(c.tree, name, c.status);
    if (c.failed()) {
        c.getter_failed();
        return false;
    }
    // The echo comes before the check, so a refused length still appears in the output, right
    // ahead of its error. read_checked_e works in the opposite order.
    echo_with_unit(label, v.entered, v.unit, 8, v.si, " meter");
    if (!accept(v.si)) {
        c.fail(refusal);
        return false;
    }
    store = v.si;
    given = true;
    return true;
}

// The acceptance tests handed to read_length and read_checked_e, applied to the SI value. NaN
// fails both comparisons and is therefore refused.
bool positive(double v) { return v > 0; }
bool non_negative(double v) { return v >= 0; }

// given may be null, for kinds whose record has no flag for the dielectric constant. For them an
// unchanged or refused value leaves the former eps in place, and the constant takes no part in
// completeness.
bool read_dielectric(SetContext& c, bool* given, double& store)
{
    if (!ATT_CHANGED(c.tree, "dielectric_constant"))
        return true;
    if (given)
        *given = false;
    double v = 0.0;
    std::string text;
    GET_GEN_ATT(c.tree, "dielectric_constant", v, text, c.status);
    if (c.failed()) {
        c.getter_failed();
        return false;
    }
    echo_value(" Dielectric constant : ", v);
    // One is accepted; the negated form also refuses NaN.
    if (!(v >= 1)) {
        c.fail("The dielectric constant must be larger than or equal to one");
        return false;
    }
    store = v;
    if (given)
        *given = true;
    return true;
}

// Reads the bare number with neither a change test nor a flag: callers test ATT_CHANGED first and
// clear their own flag. The text half of the getter's result is dropped.
bool read_number(SetContext& c, std::string_view name, double& value)
{
    std::string text;
    GET_GEN_ATT(c.tree, name, value, text, c.status);
    if (c.failed()) {
        c.getter_failed();
        return false;
    }
    return true;
}

// A count attribute, when it changed: truncated towards zero, at least `least`, its modules within
// memory (checked_count), echoed after its label. given says whether it now holds a value. false
// after a failure (reported).
bool read_count(SetContext& c, std::string_view name, int least, const char* too_few, std::string_view label,
                int& store, bool& given, double modules_per_count)
{
    if (!ATT_CHANGED(c.tree, name))
        return true;
    given = false;
    double v = 0.0;
    if (!read_number(c, name, v))
        return false;
    // Truncation comes before the limit test, so 2.9 counts as 2, and 0.9 becomes 0 and is refused
    // where at least 1 is required. With a least of 0, -0.5 becomes zero and is accepted.
    const double whole = std::trunc(v);
    if (!checked_count(c, name, whole, least, too_few, modules_per_count))
        return false;
    // Converted only after checked_count has bounded the value, because converting an out-of-range
    // double to int is undefined.
    const int n = static_cast<int>(whole);
    store = n;
    KAV_LSI_WRITE_OUT(std::string(label) + fmt::i_field(n, 5));
    given = true;
    return true;
}

// A reference to another object, resolved (a name not yet defined becomes a ghost).
bool read_reference(SetContext& c, std::string_view name, std::string_view label, int& number)
{
    // The getter delivers a number and a text together; only the text, the name of the target
    // object, matters for a reference.
    double ignored = 0.0;
    std::string target;
    GET_GEN_ATT(c.tree, name, ignored, target, c.status);
    if (c.failed()) {
        c.getter_failed();
        return false;
    }
    // number is the caller's record field, so the record refers to the target by object number and
    // not by name. Whether the target is of a suitable class is not tested here.
    OM_GET_NO_CREATE(trimmed(target), number, c.status);
    if (c.failed()) {
        c.fail("Not able to find object " + std::string(trimmed(target)), true);
        return false;
    }
    KAV_LSI_WRITE_OUT(std::string(label) + padded(trimmed(target), 132));
    return true;
}

// A depth or frequency read in SI, checked, then echoed as entered (E14.6) with 4 unit characters.
bool read_checked_e(SetContext& c, std::string_view name, std::string_view label, bool& given, double& store,
                    bool (*accept)(double), const char* refusal)
{
    if (!ATT_CHANGED(c.tree, name))
        return true;
    // As in read_length, the flag drops first and rises again only at the end, so a failure on the
    // way leaves the record incomplete.
    given = false;
    const UnitValue v = read_unit_value(c.tree, name, c.status);
    if (c.failed()) {
        c.getter_failed();
        return false;
    }
    // Checked before the echo, so a refused value produces the error without an echo line.
    if (!accept(v.si)) {
        c.fail(refusal);
        return false;
    }
    store = v.si;
    // The echo shows the number in the user's unit while the store holds SI: a depth entered as 5
    // mm is echoed as 5 mm and kept as 0.005.
    KAV_LSI_WRITE_OUT(std::string(label) + fmt::e_field(v.entered, 14, 6) + " " + first_chars(v.unit, 4));
    given = true;
    return true;
}

// The reads form an && chain: the first failure stops it, so one error is reported and later
// attributes, the dielectric constant included, are not read. complete is only ever narrowed here,
// so it must come in true for the section to end up complete.
void waveguide_set(SetContext& c, CIRCULAR_WAVEGUIDE_SECTION_RECORD& r, bool& complete)
{
    if (read_length(c, "radius", " Waveguide radius    : ", r.radius_given, r.radius, positive,
                    "The waveguide radius must be positive.") &&
        read_length(c, "length", " Waveguide length    : ", r.length_given, r.length, positive,
                    "The waveguide length must be positive."))
        read_dielectric(c, &r.eps_given, r.eps);
    complete = complete && r.radius_given && r.length_given && r.eps_given;
}

// Both radii must be greater than zero, but either length may be zero, so a step without a
// straight piece on one or both sides is accepted. A failure stops the chain as in waveguide_set.
void step_set(SetContext& c, SECTION_STEP_RECORD& r, bool& complete)
{
    if (read_length(c, "input_radius", " Input radius        : ", r.input_given, r.input_radius, positive,
                    "The input radius must be positive.") &&
        read_length(c, "output_radius", " Output radius       : ", r.output_given, r.output_radius, positive,
                    "The output radius must be positive.") &&
        read_length(c, "l1", " Input_length (L1)   : ", r.l1_given, r.l1, non_negative,
                    "The length must be non-negative.") &&
        read_length(c, "l2", " Output_length (L2)  : ", r.l2_given, r.l2, non_negative,
                    "The length must be non-negative."))
        read_dielectric(c, &r.eps_given, r.eps);
    complete = complete && r.input_given && r.output_given && r.l1_given && r.l2_given && r.eps_given;
}

void axial_set(SetContext& c, SIMPLE_AXIAL_COR_RECORD& r, bool& complete)
{
    // ok carries the result of the chain forward: after a failed length neither the slot count nor
    // the dielectric constant is read. Slot depth and ridge thickness may be zero, the other three
    // lengths may not.
    bool ok = read_length(c, "input_radius", " Input radius        : ", r.input_given, r.input_radius, positive,
                          "The input radius must be positive.") &&
              read_length(c, "slot_width", " Slot width          : ", r.width_given, r.slot_width, positive,
                          "The slot width must be positive.") &&
              read_length(c, "slot_depth", " Slot depth          : ", r.depth_given, r.slot_depth, non_negative,
                          "The slot depth must not be negative.") &&
              read_length(c, "ridge_thickness", " Ridge thickness     : ", r.ridge_given, r.ridge_thickness,
                          non_negative, "The ridge thickness must not be negative.") &&
              read_length(c, "axial_distance", " Axial distance      : ", r.distance_given, r.axial_distance, positive,
                          "The axial distance must be positive.");
    if (ok && ATT_CHANGED(c.tree, "number_of_axial_slots")) {
        r.slots_given = false;
        double v = 0.0;
        ok = read_number(c, "number_of_axial_slots", v);
        if (ok) {
            // Unlike read_count, which truncates, this rounds: 2.5 becomes 3, 0.5 becomes 1 and is
            // accepted, 0.4 becomes 0 and is refused below.
            const double whole = std::round(v);  // halves away from zero
            KAV_LSI_WRITE_OUT(" ");
            // The echo precedes the limit check, so the value may still be anything. It is
            // converted to int only below one million in magnitude; larger values, infinities and
            // NaN (for which the comparison is false) go through count_text instead.
            KAV_LSI_WRITE_OUT(" Number of corrugations: " +
                              (std::abs(whole) < 1e6 ? fmt::i_field(static_cast<int>(whole), 6) : count_text(whole)));
            // One module per slot, so the number of slots is itself the number of modules weighed
            // against memory and kMaxCount.
            if (checked_count(c, "number_of_axial_slots", whole, 1, "The number of axial slots must be positive.",
                              1.0)) {
                r.slots = static_cast<int>(whole);
                r.slots_given = true;
            } else {
                ok = false;
            }
        }
    }
    if (ok)
        read_dielectric(c, &r.eps_given, r.eps);
    complete = complete && r.input_given && r.width_given && r.depth_given && r.ridge_given && r.distance_given &&
               r.slots_given && r.eps_given;
}

// The unit and the rows are handled independently: a set that changes only the unit keeps the
// rows, and the other way round. The early returns leave complete as it came in; the non-zero
// status is what makes HORN_SECTION_SET mark the record incomplete.
void corrugation_list_set(SetContext& c, CORRUGATION_LIST_RECORD& r, bool& complete)
{
    if (ATT_CHANGED(c.tree, "length_unit")) {
        double ignored = 0.0;
        std::string unit;
        GET_GEN_ATT(c.tree, "length_unit", ignored, unit, c.status);
        if (c.failed())
            return c.getter_failed();
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The length unit of the corrugation list is: " + padded(trimmed(unit), 132));
        int flag = 0;
        const double factor = UNIT_FACTOR("length", trimmed(unit), flag);
        if (flag != 0)
            return c.fail(" Invalid table unit");
        // Stored only once the unit is known to be valid, so a refused unit leaves the former
        // factor. The rows are kept as entered and are not multiplied here, so a reader of the
        // record has to apply the factor.
        r.unit_factor = factor;
    }
    if (ATT_CHANGED(c.tree, "corrugations")) {
        r.given = false;
        int n = 0;
        GET_SEQ_SEQ_NEL(c.tree, "corrugations", n, c.status);
        if (c.failed())
            return c.getter_failed();
        if (n < 1)
            return c.fail("At least one basic element must be defined in a corrugation list");
        // The old rows are replaced before the new ones are read. If a later row fails, the list
        // is partly filled, and r.given, cleared above, is what tells that it must not be used.
        r.rows.assign(static_cast<std::size_t>(n), CorrugationRow{});
        // The getter numbers the rows from 1 while the vector starts at 0, hence the i - 1 when
        // storing.
        for (int i = 1; i <= n; ++i) {
            std::vector<double> values;
            std::vector<std::string> texts;
            int count = 0;
            GET_SEQ_SEQ_ATT(c.tree, "corrugations", i, values, texts, count, c.status);
            if (c.failed())
                return c.getter_failed();
            // The reported count and the actual vector size are both tested, because the copy
            // below reads exactly nine values.
            if (count != 9 || values.size() < 9)
                return c.fail("Illegal input in attribute 'corrugations'.", true);
            std::copy_n(values.begin(), 9, r.rows[static_cast<std::size_t>(i - 1)].begin());
        }
        // The list is judged as a whole once the last row is in. The reason is written as a line
        // of its own first, then the failure names the row.
        if (const std::optional<CorrugationRowError> e = corrugation_list_error(r.rows)) {
            OM_MESSAGE_LINE(e->reason);
            return c.fail("Error in corrugation number " + std::to_string(e->row) + ": ");
        }
        r.given = true;
    }
    complete = complete && r.given;
}

// The profile is the one attribute that decides completeness here. The dielectric constant is
// passed without a flag, so the record keeps the eps it has when none is given.
void smooth_set(SetContext& c, SMOOTH_WALLED_RECORD& r, bool& complete)
{
    bool ok = true;
    if (ATT_CHANGED(c.tree, "profile")) {
        r.profile_given = false;
        ok = read_reference(c, "profile", " Horn profile : ", r.profile);
        r.profile_given = ok;
    }
    if (ok)
        read_dielectric(c, nullptr, r.eps);
    complete = complete && r.profile_given;
}

// Both depths may be zero. The four attributes, the depth distortion profile among them, must have
// been given, in this set or an earlier one, for the section to be complete.
void single_depth_set(SetContext& c, SINGLE_DEPTH_CORRUGATED_RECORD& r, bool& complete)
{
    bool ok = read_checked_e(c, "start_depth", " Start depth :", r.start_given, r.start_depth, non_negative,
                             " Start depth must be positive") &&
              read_checked_e(c, "end_depth", " End depth :", r.end_given, r.end_depth, non_negative,
                             " End depth must be positive");
    // Each slot makes two modules: 1000 slots are weighed against memory as 2000 modules, and the
    // largest count is half of kMaxCount, rounded down.
    ok = ok && read_count(c, "number_of_slots", 1, " Number of slots must be at least one",
                          " Number of slots :", r.slots, r.slots_given, 2.0);
    if (ok && ATT_CHANGED(c.tree, "depth_distortion_profile")) {
        r.distortion_given = false;
        // The flag takes the result of the read directly, so a reference that cannot be resolved
        // leaves it false. The failure itself is already in c.status.
        r.distortion_given =
            read_reference(c, "depth_distortion_profile", " Depth distortion profile : ", r.distortion_profile);
    }
    complete = complete && r.start_given && r.end_given && r.slots_given && r.distortion_given;
}

// The two start depths must be greater than zero, while the two end depths may be zero.
void dual_depth_set(SetContext& c, DUAL_DEPTH_CORRUGATED_RECORD& r, bool& complete)
{
    bool ok = read_checked_e(c, "deep_start_depth", " Deep start depth :", r.deep_start_given, r.deep_start, positive,
                             " Start depth must be positive") &&
              read_checked_e(c, "deep_end_depth", " Deep end depth :", r.deep_end_given, r.deep_end, non_negative,
                             " End depth must be positive") &&
              read_checked_e(c, "shallow_start_depth", " Shallow start depth :", r.shallow_start_given, r.shallow_start,
                             positive, " Start depth must be positive") &&
              read_checked_e(c, "shallow_end_depth", " Shallow end depth :", r.shallow_end_given, r.shallow_end,
                             non_negative, " End depth must be positive");
    if (ok && ATT_CHANGED(c.tree, "slot_sequence")) {
        double ignored = 0.0;
        std::string text;
        GET_GEN_ATT(c.tree, "slot_sequence", ignored, text, c.status);
        if (c.failed()) {
            c.getter_failed();
            ok = false;
        } else {
            // Compared exactly, so capitals are refused here, unlike the mode converter type,
            // which is lowered first.
            const std::string_view order = trimmed(text);
            if (order == "deep_shallow") {
                // The code tells which slot comes first: 2 for deep, 1 for shallow.
                r.order = 2;
            } else if (order == "shallow_deep") {
                r.order = 1;
            } else {
                c.fail("Illegal slot sequence " + std::string(order), true);
                ok = false;
            }
            if (ok)
                KAV_LSI_WRITE_OUT(" Slot sequence : " + std::string(order));
        }
    }
    // The count is of pairs, and each pair makes four modules, twice the figure for a single slot.
    // 100 pairs are weighed as 400 modules.
    ok = ok && read_count(c, "number_of_slot_pairs", 1, " Number of slot pairs must be at least one",
                          " Number of slot pairs :", r.pairs, r.pairs_given, 4.0);
    complete = complete && r.deep_start_given && r.deep_end_given && r.shallow_start_given && r.shallow_end_given &&
               r.pairs_given;
}

// Has no flag: an unchanged or refused ratio leaves the former value in store, and the ratios do
// not enter completeness. Both bounds are inclusive, so a value equal to low or to 1 is accepted.
bool read_ratio(SetContext& c, std::string_view name, std::string_view label, double& store, double low,
                const char* below, const char* above)
{
    if (!ATT_CHANGED(c.tree, name))
        return true;
    double v = 0.0;
    if (!read_number(c, name, v))
        return false;
    if (v < low) {
        c.fail(below);
        return false;
    }
    if (v > 1) {
        c.fail(above);
        return false;
    }
    store = v;
    KAV_LSI_WRITE_OUT(std::string(label) + fmt::e_field(v, 14, 6));
    return true;
}

// Each attribute is checked by itself first; rules that tie two attributes together come at the
// end, because the two may have been given in different sets.
void mode_converter_set(SetContext& c, SINGLE_DEPTH_MODE_CONVERTER_RECORD& r, bool& complete)
{
    ModeConverter& mc = r.converter;
    bool ok = read_checked_e(c, "design_frequency", " Design frequency :", r.design_given, mc.design_frequency,
                             positive, " Design frequency must be positive") &&
              read_checked_e(c, "output_frequency", " Output frequency :", r.output_given, mc.output_frequency,
                             positive, " Output frequency must be positive");
    ok = ok && read_count(c, "number_of_slots", 1, " Number of slots must be at least one",
                          " Number of slots :", mc.slots, r.slots_given, 2.0);
    // Zero is allowed, and the factor 0.0 skips the memory test: these slots are part of the total
    // number of slots, whose modules were weighed just before.
    ok = ok && read_count(c, "number_of_slots_mode_converter", 0,
                          " A negative number of slots in the mode converter has been specified.",
                          " Number of slots in mode converter:", mc.converter_slots, r.converter_slots_given, 0.0);
    if (ok && ATT_CHANGED(c.tree, "mode_converter_type")) {
        double ignored = 0.0;
        std::string text;
        GET_GEN_ATT(c.tree, "mode_converter_type", ignored, text, c.status);
        if (c.failed()) {
            c.getter_failed();
            ok = false;
        } else {
            // Lowered so that the type is accepted in any mixture of cases; the echo below shows
            // the lowered word. The lambda takes unsigned char because std::tolower is undefined
            // for negative char values.
            std::string type(trimmed(text));
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (type == "variable_depth_slots") {
                mc.type = ModeConverterType::variable_depth_slots;
            } else if (type == "ring_loaded_slots") {
                mc.type = ModeConverterType::ring_loaded_slots;
            } else if (type == "variable_width_to_pitch_slot") {
                mc.type = ModeConverterType::variable_width_to_pitch_slot;
            } else {
                c.fail("Illegal type of mode converter specified.", true);
                ok = false;
            }
            if (ok)
                KAV_LSI_WRITE_OUT(type);
        }
    }
    if (ok && ATT_CHANGED(c.tree, "percentage_factor")) {
        double v = 0.0;
        ok = read_number(c, "percentage_factor", v);
        if (ok) {
            // The tests run from low to high, so a negative number gets its own message and not
            // the one about 40 percent. 40 and 50 themselves are accepted.
            const char* refusal = v < 0    ? " Percentage factor must be positive"
                                  : v < 40 ? " The percentage factor must be greater than 40 percent."
                                  : v > 50 ? " The percentage factor must be less than 50 percent."
                                           : nullptr;
            if (refusal) {
                c.fail(refusal);
                ok = false;
            } else {
                // Stored as a fraction but echoed as a percentage: 45 is kept as 0.45.
                mc.percentage = v / 100.0;
                KAV_LSI_WRITE_OUT(" Percentage factor :" + fmt::e_field(v, 14, 6));
            }
        }
    }
    ok = ok &&
         read_ratio(c, "min_ratio", " Minimum ratio :", mc.min_ratio, 0.125,
                    " The minimum ratio must be larger than 0.125.", " The minimum ratio must be smaller than 1.") &&
         read_ratio(c, "max_ratio", " Maximum ratio :", mc.max_ratio, 0.5,
                    " The maximum ratio must be larger than 0.5.", " The maximum ratio must be smaller than 1.");
    const bool all = r.slots_given && r.converter_slots_given && r.design_given && r.output_given;
    // Tested only when the reads succeeded and the counts and frequencies are given; otherwise a
    // value compared here could be one that was never entered. The test runs on each such set,
    // even when just one of the pair changed.
    if (ok && complete && all) {
        // 25 converter slots out of 20 are refused, 20 out of 20 are accepted. Likewise a
        // min_ratio of 0.8 and a max_ratio of 0.6 each pass read_ratio but are refused together.
        if (mc.slots < mc.converter_slots)
            c.fail(" The number of slots in the mode converter exceeds the total number of slots.");
        else if (mc.max_ratio < mc.min_ratio)
            c.fail(" Mode converter: There max_ratio must not be smaller than the min_ratio.");
    }
    complete = complete && all;
}

// Reads the attributes common to the corrugated kinds first, then hands over to the routine of the
// kind held in r.kind. A failure in the common part returns before the kind's own attributes are
// read.
void corrugated_set(SetContext& c, HORN_SECTION_RECORD& rec, CORRUGATED_CIRC_SYM_SECTION_RECORD& r, bool& complete)
{
    if (ATT_CHANGED(c.tree, "width_to_pitch_ratio")) {
        r.ratio_given = false;
        double v = 0.0;
        if (!read_number(c, "width_to_pitch_ratio", v))
            return;
        if (!(v >= 0 && v <= 1))
            return c.fail(" Width_to_pitch_ratio must be between zero and one.");
        r.width_to_pitch = v;
        // A second getter fetches the number and unit as entered, for the echo alone. The ratio
        // that was checked and stored is the one from read_number.
        double entered = 0.0;
        std::string unit;
        GET_GEN_UN(c.tree, "width_to_pitch_ratio", entered, unit, c.status);
        if (c.failed())
            return c.getter_failed();
        KAV_LSI_WRITE_OUT(" Width-to-pitch ratio :" + fmt::e_field(entered, 14, 6) + " " + first_chars(unit, 4));
        // Raised only after the echo values were read too, so a failure in the second getter also
        // leaves the ratio marked as not given.
        r.ratio_given = true;
    }
    if (ATT_CHANGED(c.tree, "profile")) {
        r.profile_given = false;
        if (!read_reference(c, "profile", " Horn profile : ", r.profile))
            return;
        r.profile_given = true;
    }
    if (!read_dielectric(c, nullptr, r.eps))
        return;
    // The kind works on its own status, so its failure is reported under its own routine name and
    // then once more under this one, giving a trail from the inner routine to the outer.
    int st = 0;
    SetContext kind{c.tree, c.number, "", st};
    // std::get_if yields null unless the variant holds that type, so at most one branch runs.
    if (auto* single = std::get_if<SINGLE_DEPTH_CORRUGATED_RECORD>(&r.kind)) {
        kind.routine = "SINGLE_DEPTH_CORRUGATED_SECTION_SET";
        single_depth_set(kind, *single, complete);
    } else if (auto* dual = std::get_if<DUAL_DEPTH_CORRUGATED_RECORD>(&r.kind)) {
        kind.routine = "DUAL_DEPTH_CORRUGATED_SECTION_SET";
        dual_depth_set(kind, *dual, complete);
    } else if (auto* mc = std::get_if<SINGLE_DEPTH_MODE_CONVERTER_RECORD>(&r.kind)) {
        kind.routine = "SINGLE_DEPTH_MODE_CONVERTER_SET";
        mode_converter_set(kind, *mc, complete);
    } else {
        return c.fail("Illegal class name", true);
    }
    (void)rec;
    if (st != 0)
        return c.fail("Not able to update object with new data.");
    complete = complete && r.ratio_given && r.profile_given;
}

}  // namespace

// Expects a valid instance whose circular part exists, since both are dereferenced directly, and
// rec.complete already set by the caller, since it is only narrowed here. HORN_SECTION_SET
// provides for this by refusing instance 0 and setting the flag to true before the call.
void CIRCULAR_SYM_SECTION_SET(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    CIRCULAR_SYM_SECTION_RECORD& cs = *rec.circular;
    SetContext c{rec.tree, rec.number, "CIRCULAR_SYM_SECTION_SET", status};
    if (ATT_CHANGED(rec.tree, "conductivity")) {
        // Same order as in the length readers: flag down, read, echo, check, store, flag up. A
        // refused conductivity is therefore echoed but not stored.
        cs.conductivity_given = false;
        const UnitValue v = read_unit_value(rec.tree, "conductivity", status);
        if (c.failed())
            return c.getter_failed();
        echo_with_unit(" Conductivity        : ", v.entered, v.unit, 8, v.si, " S/meter");
        if (!(v.si > 0))
            return c.fail("The conductivity must be positive");
        cs.conductivity = v.si;
        cs.conductivity_given = true;
    }
    // With fewer levels there is no specific kind to set, and the conductivity alone decides
    // completeness.
    if (rec.levels >= 3) {
        int st = 0;
        SetContext kind{rec.tree, rec.number, "", st};
        bool complete = rec.complete;
        std::visit(
            [&](auto& k) {
                using K = std::decay_t<decltype(k)>;
                // The lambda is instantiated once per alternative of the variant, and if constexpr
                // discards the branches for other types. Without it, calls such as waveguide_set
                // would have to compile for the wrong record type.
                if constexpr (std::is_same_v<K, CIRCULAR_WAVEGUIDE_SECTION_RECORD>) {
                    kind.routine = "CIRCULAR_WAVEGUIDE_SECTION_SET";
                    waveguide_set(kind, k, complete);
                } else if constexpr (std::is_same_v<K, SECTION_STEP_RECORD>) {
                    kind.routine = "SECTION_STEP_SET";
                    step_set(kind, k, complete);
                } else if constexpr (std::is_same_v<K, SIMPLE_AXIAL_COR_RECORD>) {
                    kind.routine = "SIMPLE_AXIAL_COR_SECTION_SET";
                    axial_set(kind, k, complete);
                } else if constexpr (std::is_same_v<K, CORRUGATION_LIST_RECORD>) {
                    kind.routine = "CORRUGATION_LIST_SET";
                    corrugation_list_set(kind, k, complete);
                } else if constexpr (std::is_same_v<K, SMOOTH_WALLED_RECORD>) {
                    kind.routine = "SMOOTH_WALLED_SECTION_SET";
                    smooth_set(kind, k, complete);
                } else if constexpr (std::is_same_v<K, CORRUGATED_CIRC_SYM_SECTION_RECORD>) {
                    kind.routine = "CORRUGATED_CIRC_SYM_SECTION_SET";
                    corrugated_set(kind, rec, k, complete);
                } else {
                    // Reached for an alternative that has no set routine above; a kind added to
                    // the variant ends here at run time until it gets its own branch.
                    kind.fail("Illegal class name", true);
                }
            },
            cs.kind);
        // Written back even when the kind failed, and it may still be true then; the non-zero
        // status returned below makes HORN_SECTION_SET clear it.
        rec.complete = complete;
        if (st != 0)
            return c.fail("Not able to update object with new data.");
    }
    rec.complete = rec.complete && cs.conductivity_given;
}

// Reads the input into the object's tree, lets the set routine of the kind move the changed
// attributes into the record, then tells the object manager whether the object is complete. An
// unknown number or name returns early, without touching the completeness.
void HORN_SECTION_SET(int number, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_SET";
    status = 0;
    const int instance = horn_section_instance(number);
    std::string name;
    // The name is fetched because OBJECT_INPUT takes the object by name, not by number.
    if (instance != 0)
        OM_GET_NAME(number, name, status);
    if (instance == 0 || status != 0)
        return fail_object(status, number, routine, "Illegal class name");
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    OBJECT_INPUT(trimmed(name), rec.tree, status);
    if (status != 0) {
        rec.complete = false;
        fail_object(status, number, routine, "Illegal class name");
    } else {
        OM_OUT_MESSAGE(number, "New values in object");
        // Starts out true because the circular set routines only narrow it: one missing attribute
        // makes it false and nothing after that raises it again. With no kind codes it stays true.
        rec.complete = true;
        if (!rec.kind_codes.empty()) {
            // The kind reports into its own status; a failure there is then reported again under
            // this routine, which is what sets the caller's status.
            int st = 0;
            if (rec.kind_codes[0] == 1)
                CIRCULAR_SYM_SECTION_SET(instance, st);
            else if (rec.kind_codes[0] == 2)
                COMBINED_HORN_SECTION_SET(instance, st);
            else if (rec.kind_codes[0] == 3)
                PIECEWISE_LINEAR_EXTERIOR_SET(instance, st);
            else if (rec.kind_codes[0] == 4)
                CIRCULAR_SYM_REFLECTOR_SET(instance, st);
            else
                fail_object(st, number, routine, "Illegal class name");
            if (st != 0) {
                rec.complete = false;
                fail_object(status, number, routine, "Not able to update object with new data.");
            }
        }
    }
    // Runs after a failure as well, so the object manager learns that the object is incomplete.
    // The separate status keeps this call from overwriting a failure already held in status.
    int st = 0;
    OM_SET_COMPLETE(number, rec.complete, st);
}

}  // namespace zoral
