// horn_profile_queries.cpp — how section kinds sample a profile: radius, length, extent, samples.
#include "class/horn_profile/horn_profile.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Answers what a horn section needs to know of a profile: radii at given positions, length,
// smallest and largest radius, and a sample count. Each query first fetches the record through one
// shared check, which clears status and reports an unknown number, then branches on the kind.
// Closed-form kinds are answered from the stored shape; the spline kind goes to its own routines,
// except for the count.
HORN_PROFILE_RECORD* checked_record(int number, std::string_view routine, int& status)
{
    status = 0;
    HORN_PROFILE_RECORD* rec = horn_profile_record(number);
    if (!rec) {
        fail_object(status, number, routine, "Illegal class name", true);
    }
    return rec;
}

}  // namespace

void HORN_PROFILE_CALC(int number, Strided<const double> z, Strided<double> radii, int count, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_CALC";
    HORN_PROFILE_RECORD* rec = checked_record(number, routine, status);
    // An object without a kind, or a count below 1, leaves radii untouched with status still 0.
    if (!rec || rec->levels() < 2 || count < 1)
        return;
    if (rec->shape.kind != kSplineProfile)
        return analytic_profile_radii(rec->shape, z, radii, count);
    SPLINE_PROFILE_CALC(*rec, z, radii, count, status);
    // Adds the failure of this query to what the spline routine did; status keeps the value that
    // routine gave it.
    if (status != 0)
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Not able to calculate radius of horn profile.");
}

double HORN_PROFILE_LENGTH(int number, int& status)
{
    HORN_PROFILE_RECORD* rec = checked_record(number, "HORN_PROFILE_LENGTH", status);
    if (!rec || rec->levels() < 2)
        return 0.0;
    if (rec->shape.kind != kSplineProfile)
        return rec->shape.length;
    // Starts at zero so that a defined value is returned even if the spline routine fails before
    // writing it.
    double length = 0.0;
    SPLINE_PROFILE_LENGTH(*rec, length, status);
    if (status != 0)
        OM_OBJECT_MESSAGE(number, "HORN_PROFILE_LENGTH", "FATAL", "Not able to calculate length of horn profile.");
    return length;
}

void HORN_PROFILE_MINMAX(int number, double& minimum, double& maximum, int& status)
{
    HORN_PROFILE_RECORD* rec = checked_record(number, "HORN_PROFILE_MINMAX", status);
    if (!rec || rec->levels() < 2)
        return;
    if (rec->shape.kind != kSplineProfile) {  // every analytic shape runs monotonically
        // The ends may come in either order: input 0.05 and output 0.02 give minimum 0.02 and
        // maximum 0.05.
        minimum = std::min(rec->shape.input_radius, rec->shape.output_radius);
        maximum = std::max(rec->shape.input_radius, rec->shape.output_radius);
        return;
    }
    SPLINE_PROFILE_MINMAX(*rec, minimum, maximum, status);
    if (status != 0)
        OM_OBJECT_MESSAGE(number, "HORN_PROFILE_MINMAX", "FATAL", "Not able to calculate min and max of profile.");
}

int HORN_PROFILE_N_SAMP(int number, int& status)
{
    HORN_PROFILE_RECORD* rec = checked_record(number, "HORN_PROFILE_N_SAMP", status);
    if (!rec || rec->levels() < 2)
        return 0;
    // Counts the points as entered, not the pieces of the built spline, so it is 0 before data
    // exist.
    if (rec->shape.kind == kSplineProfile)
        return static_cast<int>(rec->spline->z.size());
    return analytic_sample_count(rec->shape.kind);
}

}  // namespace zoral
