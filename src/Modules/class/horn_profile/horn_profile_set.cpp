// horn_profile_set.cpp — HORN_PROFILE_SET (end radii and length) and the analytic kinds' own
// parameters.
#include "class/horn_profile/horn_profile.h"
#include "class/horn_profile/profile_text.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// One parameter given in this set, as a plain double; false when it cannot be fetched (reported).
bool read_parameter(HORN_PROFILE_RECORD& rec, std::string_view attribute, std::string_view routine, double& value,
                    int& status)
{
    // GET_GEN_ATT also fills a text, which is not used for these numeric parameters.
    std::string text;
    GET_GEN_ATT(rec.tree, attribute, value, text, status);
    if (status == 0)
        return true;
    // Whatever code the getter returned is folded to 1, and the record is marked incomplete before
    // the report.
    status = 1;
    rec.complete = false;
    lsi().internal_error_pending = true;
    OM_OBJECT_MESSAGE(rec.number, routine, "FATAL", "Illegal class name");
    return false;
}

// Used for values that were read but refused. The caller returns at once, and the status reaches
// HORN_PROFILE_SET, which adds its own message.
void kind_failure(HORN_PROFILE_RECORD& rec, std::string_view routine, const std::string& text, int& status)
{
    rec.complete = false;
    fail_object(status, rec.number, routine, text);
}

// exponent (of the shape named by shape, checked positive) and/or weight, in that order; a
// failing exponent stops the set before the weight is read.
void set_exponent_weight(HORN_PROFILE_RECORD& rec, std::string_view routine, bool has_exponent, std::string_view shape,
                         bool has_weight, bool sinusoidal, int& status)
{
    status = 0;
    double v = 0.0;
    // An attribute missing from the tree is skipped, so the stored exponent or its default of 2
    // stays in force.
    if (has_exponent && ATT_INDEX(rec.tree, "exponent")) {
        if (!read_parameter(rec, "exponent", routine, v, status))
            return;
        // The check comes before the store, so a refused value never replaces the exponent in use.
        if (const auto e = exponent_error(shape, v))
            return kind_failure(rec, routine, *e, status);
        rec.shape.exponent = v;
        KAV_LSI_WRITE_OUT(parameter_echo_line(" Exponent :", v));
    }
    if (has_weight && ATT_INDEX(rec.tree, "weight")) {
        if (!read_parameter(rec, "weight", routine, v, status))
            return;
        // The two checks accept the same interval and differ in the text they return. With
        // exponent 3 and weight 1.5 in one set, the exponent is already stored as 3 when the
        // weight is refused.
        if (const auto e = sinusoidal ? sinusoidal_weight_error(v) : blend_weight_error(v))
            return kind_failure(rec, routine, *e, status);
        rec.shape.weight = v;
        KAV_LSI_WRITE_OUT(parameter_echo_line(" Weight :", v));
    }
}

// Reads the parameters that belong to the object's kind after the shared lengths are stored. A
// nonzero status on return makes HORN_PROFILE_SET fail as a whole.
void kind_set(HORN_PROFILE_RECORD& rec, int& status)
{
    status = 0;
    switch (rec.shape.kind) {
    // These three shapes are fixed by the end radii and the length alone, so there is nothing more
    // to read.
    case kLinearProfile:
    case kExponentialProfile:
    case kHyperbolicProfile:
        return;
    case kSinusoidalProfile:
        return set_exponent_weight(rec, "SINUSOIDAL_PROFILE_SET", true, "sinusoidal", true, true, status);
    case kTangentialProfile:
        return set_exponent_weight(rec, "TANGENTIAL_PROFILE_SET", true, "tangential", true, false, status);
    case kSimplePolynomialProfile:
        return set_exponent_weight(rec, "SIMPLE_POLYNOMIAL_PROFILE_SET", true, "simple polynomial", true, false,
                                   status);
    case kPolynomialProfile:
        // This shape has no weight; the flag that chooses between the weight checks has no effect
        // here.
        return set_exponent_weight(rec, "POLYNOMIAL_PROFILE_SET", true, "polynomial", false, false, status);
    case kAsymmetricSineSquaredProfile:
        if (ATT_INDEX(rec.tree, "length_ratio")) {
            double v = 0.0;
            if (!read_parameter(rec, "length_ratio", "ASYMMETRIC_SINE_SQUARED_PROFILE_SET", v, status))
                return;
            if (const auto e = length_ratio_error(v))
                return kind_failure(rec, "ASYMMETRIC_SINE_SQUARED_PROFILE_SET", *e, status);
            rec.shape.length_ratio = v;
            KAV_LSI_WRITE_OUT(parameter_echo_line(" Length_ratio :", v));
        }
        return;
    case kSplineProfile:
        return SPLINE_PROFILE_SET(rec, status);
    // Reached by a kind code outside the enumeration, which input cannot select, hence the
    // internal flag.
    default:
        fail_object(status, rec.number, "HORN_PROFILE_SET", "Illegal class name", true);
    }
}

}  // namespace

// Takes new input into the tree, then stores the lengths, then the kind's parameters, and last
// decides whether the object is complete. The first failure ends the set, so later attributes are
// neither echoed nor stored.
void HORN_PROFILE_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_SET";
    status = 0;
    HORN_PROFILE_RECORD* rec = horn_profile_record(number);
    // After any failure the object stays incomplete; values stored before the failure stay.
    auto failed = [&](const std::string& text, bool internal) {
        set_failed(status, number, routine, text, internal);
        // The first use of this lambda is for a missing record, so the pointer has to be tested.
        if (rec)
            rec->complete = false;
    };
    if (!rec)
        return failed("Illegal class name", true);
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return failed("Illegal class name", true);
    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");
    // Set to true as a starting value; later steps can clear it, and the test at the end can
    // narrow it but not restore it.
    rec->complete = true;

    // Pointers to members let one loop serve all three lengths. The order of the rows fixes the
    // order of the echo lines and which bad value is reported first.
    const struct {
        const char* attribute;
        ProfileLength which;
        bool HORN_PROFILE_RECORD::*given;
        double ProfileShape::*value;
    } lengths[] = {
        {"input_radius", ProfileLength::input_radius, &HORN_PROFILE_RECORD::input_radius_given,
         &ProfileShape::input_radius},
        {"output_radius", ProfileLength::output_radius, &HORN_PROFILE_RECORD::output_radius_given,
         &ProfileShape::output_radius},
        {"length", ProfileLength::length, &HORN_PROFILE_RECORD::length_given, &ProfileShape::length},
    };
    for (const auto& l : lengths) {
        if (!ATT_INDEX(rec->tree, l.attribute))
            continue;
        // Cleared before the value is read, so a refused length counts as not given although the
        // shape still holds the former number.
        rec->*l.given = false;
        KAV_LSI_WRITE_OUT(" ");
        double written = 0.0, metres = 0.0;
        std::string unit, unused;
        // Fetches the number as the user wrote it with its unit, for the echo; the second getter
        // below delivers metres. An entry of 25 mm is echoed as 25 and then stored as 0.025.
        GET_GEN_UN(rec->tree, l.attribute, written, unit, status);
        if (status != 0)
            return failed("Illegal class name", true);
        KAV_LSI_WRITE_OUT(length_echo_line(l.which, written, std::string(trimmed(unit))));
        GET_GEN_ATT(rec->tree, l.attribute, metres, unused, status);
        if (status != 0)
            return failed("Illegal class name", true);
        KAV_LSI_WRITE_OUT(si_echo_line(metres));
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values.
        if (!(metres > 0.0))
            return failed(not_positive_text(l.which), false);
        rec->shape.*l.value = metres;
        rec->*l.given = true;
    }
    if (rec->levels() >= 2) {
        kind_set(*rec, status);
        if (status != 0)
            return failed("Not able to update object with new data.", false);
    }
    // The given flags persist between sets, so both radii may come in one command and the length
    // in a later one, which then completes the object.
    if (rec->complete)
        rec->complete = rec->input_radius_given && rec->output_radius_given && rec->length_given;
    status = 0;
    OM_SET_COMPLETE(number, rec->complete, status);
}

}  // namespace zoral
