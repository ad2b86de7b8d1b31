// horn_profile.h — horn profile objects: the record, the class module's routines and the queries
// the section kinds sample profiles with (all lengths in metres, z from the profile's input end).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "class/horn_profile/profile_shapes.h"
#include "class/horn_profile/spline_fit.h"
#include "framework/attributes/attribute_tree.h"
#include "util/strided.h"

namespace zoral {

// The spline kind's data and its built spline, rebuilt when the object changed since the stamp.
struct SPLINE_PROFILE_RECORD {
    bool data_given = false;
    int stamp = -1;                           // the object manager's clock at the last rebuild
    std::vector<double> z, rho;               // data points as entered, in the object's own units
    double z_factor = 1.0, rho_factor = 1.0;  // metres per unit of z_unit and rho_unit
    SplineProfileType type = SplineProfileType::horn_profile;
    BuiltSpline built;  // empty until a rebuild had data
};

struct HORN_PROFILE_RECORD {
    bool input_radius_given = false, output_radius_given = false, length_given = false;
    ProfileShape shape;                             // kind code, end radii, length and the kind's parameters
    std::unique_ptr<SPLINE_PROFILE_RECORD> spline;  // spline_profile only
    bool complete = false;
    int number = 0;                       // object number
    std::vector<std::string> class_path;  // horn_profile first, the object's class last
    ATTRIBUTE_TREE tree;
    int levels() const { return static_cast<int>(class_path.size()); }
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// the spline kind's data copied, not shared.
std::unique_ptr<HORN_PROFILE_RECORD> kept_record(const HORN_PROFILE_RECORD& live);
void put_back_record(HORN_PROFILE_RECORD& live, HORN_PROFILE_RECORD& kept);

void HORN_PROFILE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status);
void HORN_PROFILE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void HORN_PROFILE_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void HORN_PROFILE_SET(int number, std::string_view name, std::string_view class_name, int& status);

// Queries: status 0, or 1 after a report made on behalf of the profile object.
void HORN_PROFILE_CALC(int number, Strided<const double> z, Strided<double> radii, int count, int& status);
double HORN_PROFILE_LENGTH(int number, int& status);
void HORN_PROFILE_MINMAX(int number, double& minimum, double& maximum, int& status);
int HORN_PROFILE_N_SAMP(int number, int& status);  // reads no attribute, never rebuilds a spline

// The spline kind (record of a spline_profile object).
// The fewest data points a spline profile takes (the set refuses fewer, so does the reshape).
inline constexpr int kMinSplinePoints = 4;
void SPLINE_PROFILE_SET(HORN_PROFILE_RECORD& rec, int& status);
void SPLINE_PROFILE_INIT(HORN_PROFILE_RECORD& rec, int& status);
void SPLINE_PROFILE_CALC(HORN_PROFILE_RECORD& rec, Strided<const double> z, Strided<double> radii, int count,
                         int& status);
void SPLINE_PROFILE_LENGTH(HORN_PROFILE_RECORD& rec, double& length, int& status);
void SPLINE_PROFILE_MINMAX(HORN_PROFILE_RECORD& rec, double& minimum, double& maximum, int& status);
// The spline kind's word beyond the shared ones, "reshape_spline_profile" (SPLINE_PROFILE_N_SAMP), as
// the family's router hands it on; that router refuses any other word under SPLINE_PROFILE_MESSAGE.
void SPLINE_PROFILE_MESSAGE(int number, int& status);
void SPLINE_PROFILE_N_SAMP(int number, int& status);
// The reshape once its arguments are read: n equally spaced points (n >= kMinSplinePoints) fitted to the profile
// object target, written into the spline object's data_points in its own units.
void spline_profile_reshape(int number, int n, int target, int& status);

// The record of a horn_profile object, or nullptr.
HORN_PROFILE_RECORD* horn_profile_record(int number);

}  // namespace zoral
