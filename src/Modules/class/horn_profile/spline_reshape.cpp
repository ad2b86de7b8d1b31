// spline_reshape.cpp — SPLINE_PROFILE_MESSAGE and its reshape_spline_profile handler: new equally
// spaced data points whose spline follows another profile in the least-squares sense.
#include <cmath>

#include "base/platform/memory_bound.h"
#include "class/horn_profile/horn_profile.h"
#include "class/horn_profile/profile_text.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/units.h"

namespace zoral {

namespace {
constexpr const char* kTooFewPoints = "The number of points must be at least 4.";
}  // namespace

void SPLINE_PROFILE_MESSAGE(int number, int& status)
{
    status = 0;
    SPLINE_PROFILE_N_SAMP(number, status);
    if (status != 0)
        fail_object(status, number, "SPLINE_PROFILE_MESSAGE", "Not able to reshape spline profile.");
}

void SPLINE_PROFILE_N_SAMP(int number, int& status)
{
    constexpr std::string_view routine = "SPLINE_PROFILE_N_SAMP";
    static ATTRIBUTE_TREE args;
    static bool built = false;
    auto failed = [&](const std::string& text, bool internal) { fail_object(status, number, routine, text, internal); };
    status = 0;
    if (!built) {
        OBJECT_STRUCTURE("reshape_spline_profile", att::tree_message, args, status);
        if (status != 0)
            return failed("Error in idl file", true);
        built = true;
    }
    HORN_PROFILE_RECORD* rec = horn_profile_record(number);
    if (!rec || !rec->spline)
        return failed("Illegal class name", true);
    om_open_task("reshape_spline_profile");
    std::string name;
    OM_GET_NAME(number, name, status);
    if (status != 0)
        return failed("Illegal class name", true);
    OBJECT_INPUT(trimmed(name), args, status);
    if (status != 0)
        return failed("Object data does not exist", true);
    OUT_OBJECT_MESSAGE(name, "spline_profile", "Reshape spline message received");

    double value = 0.0;
    std::string text;
    if (!ATT_INDEX(args, "number_of_points"))
        return failed("The number of points must be given.", false);
    GET_GEN_ATT(args, "number_of_points", value, text, status);
    if (status != 0)
        return failed("Illegal number of points.", false);
    // The fit samples the followed profile ten times per point and solves for all points at once: a
    // bound keeps that to what a run finishes. A count beyond it is refused as given.
    constexpr double kMaxReshapePoints = 1.0e6;
    if (value < -kMaxReshapePoints)
        return failed(kTooFewPoints, false);
    if (!std::isfinite(value) || value > kMaxReshapePoints)
        return failed("The number_of_points " + count_text(value) + " is more than the largest number of points, " +
                          count_text(kMaxReshapePoints),
                      false);
    const int n = static_cast<int>(std::round(value));  // halves away from zero
    KAV_LSI_WRITE_OUT(reshape_points_line(n));
    // A spline profile holds at least four data points: fewer would be written into the object and
    // refused by its next set, so the object could not be read back.
    if (n < kMinSplinePoints)
        return failed(kTooFewPoints, false);

    if (!ATT_INDEX(args, "fit_to_profile"))
        return failed("The profile to fit to must be given.", false);
    std::string target_name;
    GET_GEN_ATT(args, "fit_to_profile", value, target_name, status);
    int target = 0;
    if (status == 0)
        OM_FIND(trimmed(target_name), target, status);
    if (status != 0 || target <= 0)
        return failed("Profile to fit to not found: " + std::string(trimmed(target_name)), false);
    KAV_LSI_WRITE_OUT(reshape_target_line(std::string(trimmed(target_name))));

    spline_profile_reshape(number, n, target, status);
}

void spline_profile_reshape(int number, int n, int target, int& status)
{
    constexpr std::string_view routine = "SPLINE_PROFILE_N_SAMP";
    auto failed = [&](const std::string& text, bool internal) { fail_object(status, number, routine, text, internal); };
    status = 0;
    if (n < kMinSplinePoints)
        return failed(kTooFewPoints, false);
    std::string name;
    OM_GET_NAME(number, name, status);
    if (status != 0)
        return failed("Illegal class name", true);
    double value = 0.0;
    const double length = HORN_PROFILE_LENGTH(target, status);
    if (status != 0)
        return;
    std::vector<double> x, y;
    int info = 0;
    try {
        info = reshape_to_profile(
            n, length,
            [&](const double* z, double* r, int m) {
                int st = 0;
                HORN_PROFILE_CALC(target, Strided<const double>(z), Strided<double>(r), m, st);
                return st == 0;
            },
            x, y);
    } catch (const std::bad_alloc&) {
        return failed("Insufficient memory", false);
    }
    if (info == 1 && y.empty()) {
        status = 1;  // the profile's own report stands
        return;
    }
    if (info != 0)
        return failed("Error returned from MKL", true);

    ATTRIBUTE_TREE* data = nullptr;
    OM_GET_OBJECT_DATA(number, data, status);
    if (status != 0 || !data)
        return failed("Can't get object data", true);
    double fz = 1.0, frho = 1.0;
    for (const auto& [attribute, factor] : {std::pair<const char*, double*>{"z_unit", &fz}, {"rho_unit", &frho}}) {
        std::string unit;
        GET_GEN_ATT(*data, attribute, value, unit, status);
        int flag = 0;
        const double f = status == 0 ? UNIT_FACTOR("length", trimmed(unit), flag) : 0.0;
        if (status == 0 && flag == 0 && f > 0.0)
            *factor = f;
        status = 0;
    }
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The data-mode codec takes a table's size as its cell count: two per row.
        ATT_SET_FROM_TEXT(trimmed(name), *data, "data_points", std::vector<double>{x[k] / fz, y[k] / frho},
                          std::vector<std::string>{" ", " "}, i == 0, i == n - 1, 2 * n, status);
        if (status != 0)
            return failed("Can't get object data", true);
    }
}

}  // namespace zoral
