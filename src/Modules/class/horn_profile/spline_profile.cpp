// spline_profile.cpp — the spline kind: data points read and checked, the spline rebuilt only when
// the object changed since the last build, and its values, length and extent.
#include "class/horn_profile/horn_profile.h"
#include "class/horn_profile/profile_text.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/units.h"

namespace zoral {
namespace {

constexpr std::string_view kSet = "SPLINE_PROFILE_SET";

void set_failure(HORN_PROFILE_RECORD& rec, const std::string& text, int& status, bool internal = false)
{
    rec.complete = false;
    fail_object(status, rec.number, kSet, text, internal);
}

bool read_unit(HORN_PROFILE_RECORD& rec, std::string_view attribute, bool z, double& factor, int& status)
{
    double v = 0.0;
    std::string name;
    GET_GEN_ATT(rec.tree, attribute, v, name, status);
    if (status != 0) {
        set_failure(rec, "Illegal class name", status, true);
        return false;
    }
    KAV_LSI_WRITE_OUT(unit_echo_line(z, name));
    int flag = 0;
    const double f = UNIT_FACTOR("length", trimmed(name), flag);
    if (flag != 0 || !(f > 0.0)) {
        set_failure(rec, z ? " Invalid z-unit." : " Invalid rho-unit.", status);
        return false;
    }
    factor = f;
    return true;
}

// Brings the spline up to date; on failure reported under the calling query's name as well.
bool current_spline(HORN_PROFILE_RECORD& rec, std::string_view routine, int& status)
{
    SPLINE_PROFILE_INIT(rec, status);
    if (status == 0 && rec.spline->built.count() >= 2)
        return true;
    // Also when an earlier rebuild had no data: never evaluate a spline that was not built.
    fail_object(status, rec.number, routine, "Not able to initialize spline profile.");
    return false;
}

}  // namespace

void SPLINE_PROFILE_SET(HORN_PROFILE_RECORD& rec, int& status)
{
    status = 0;
    SPLINE_PROFILE_RECORD& sp = *rec.spline;
    if (ATT_INDEX(rec.tree, "z_unit") && !read_unit(rec, "z_unit", true, sp.z_factor, status))
        return;
    if (ATT_INDEX(rec.tree, "rho_unit") && !read_unit(rec, "rho_unit", false, sp.rho_factor, status))
        return;
    if (ATT_INDEX(rec.tree, "data_points")) {
        sp.data_given = false;
        int n = 0;
        GET_SEQ_SEQ_NEL(rec.tree, "data_points", n, status);
        if (status != 0)
            return set_failure(rec, "Illegal class name", status, true);
        if (n < kMinSplinePoints)
            return set_failure(rec, "At least four data points must be defined.", status);
        std::vector<double> z(static_cast<std::size_t>(n)), rho(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            std::vector<double> values;
            std::vector<std::string> texts;
            int count = 0;
            GET_SEQ_SEQ_ATT(rec.tree, "data_points", i, values, texts, count, status);
            if (status != 0 || count != 2 || values.size() < 2)
                return set_failure(rec, "Illegal input in attribute 'data_points'.", status);
            z[static_cast<std::size_t>(i) - 1] = values[0];
            rho[static_cast<std::size_t>(i) - 1] = values[1];
        }
        sp.z = std::move(z);
        sp.rho = std::move(rho);
        rec.input_radius_given = rec.output_radius_given = rec.length_given = true;
        sp.data_given = true;
    }
    if (ATT_INDEX(rec.tree, "profile_type")) {
        double v = 0.0;
        std::string type;
        GET_GEN_ATT(rec.tree, "profile_type", v, type, status);
        if (status != 0)
            return set_failure(rec, "Illegal class name", status, true);
        const std::string t = to_lower(trimmed(type));
        if (t == "horn_profile")
            sp.type = SplineProfileType::horn_profile;
        else if (t == "distortion_profile")
            sp.type = SplineProfileType::distortion_profile;
        else
            return set_failure(rec, "Invalid profile type: " + t, status);
        KAV_LSI_WRITE_OUT(profile_type_echo_line(t));
    }
    if (rec.complete)
        rec.complete = sp.data_given;
    if (!sp.data_given)
        return;
    if (const std::optional<DataPointError> e = check_data_points(sp.type, sp.z, sp.rho)) {
        OM_MESSAGE_LINE(e->reason);
        return set_failure(rec, "Error in data point number " + std::to_string(e->index) + ": ", status);
    }
    SPLINE_PROFILE_INIT(rec, status);
    if (status != 0)
        return set_failure(rec, "Not able to initialize spline object.", status);
}

void SPLINE_PROFILE_INIT(HORN_PROFILE_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "SPLINE_PROFILE_INIT";
    status = 0;
    SPLINE_PROFILE_RECORD& sp = *rec.spline;
    int own = 0, referenced = 0;
    OM_GET_TIMES(rec.number, own, referenced, status);
    if (status != 0) {
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    }
    if (sp.stamp >= std::max(own, referenced))
        return;                 // current
    sp.stamp = OM_GET_CLOCK();  // taken first: a failed rebuild is not retried until the object changes
    const std::size_t n = sp.z.size();
    if (n < 1) {
        return fail_object(status, rec.number, routine, "No data points spefied as input to the spline profile.");
    }
    rec.shape.input_radius = sp.rho.front() * sp.rho_factor;
    rec.shape.output_radius = sp.rho.back() * sp.rho_factor;
    rec.shape.length = (sp.z.back() - sp.z.front()) * sp.z_factor;
    std::vector<double> z_m(n), rho_m(n);
    for (std::size_t i = 0; i < n; ++i) {
        z_m[i] = sp.z[i] * sp.z_factor;
        rho_m[i] = sp.rho[i] * sp.rho_factor;
    }
    sp.built = build_spline(z_m, rho_m);
    if (sp.type == SplineProfileType::horn_profile && sp.built.min_radius <= 0.0) {
        return fail_object(status, rec.number, routine, "The spline profile has zero or negative radius.");
    }
}

void SPLINE_PROFILE_CALC(HORN_PROFILE_RECORD& rec, Strided<const double> z, Strided<double> radii, int count,
                         int& status)
{
    if (!current_spline(rec, "SPLINE_PROFILE_CALC", status))
        return;
    for (int i = 1; i <= count; ++i)
        radii(i) = spline_value(rec.spline->built, z(i));
}

void SPLINE_PROFILE_LENGTH(HORN_PROFILE_RECORD& rec, double& length, int& status)
{
    if (current_spline(rec, "SPLINE_PROFILE_LENGTH", status))
        length = rec.shape.length;
}

void SPLINE_PROFILE_MINMAX(HORN_PROFILE_RECORD& rec, double& minimum, double& maximum, int& status)
{
    if (!current_spline(rec, "SPLINE_PROFILE_MINMAX", status))
        return;
    minimum = rec.spline->built.min_radius;
    maximum = rec.spline->built.max_radius;
}

}  // namespace zoral
