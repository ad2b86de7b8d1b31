// profile_shapes.h — the closed-form horn profiles: wall radius as a function of the axial position
// z from the input end, running from the input radius a_i at z = 0 to the output radius a_o at
// z = L (metres throughout). No object table: a shape is its kind, end radii, length and parameters.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "util/strided.h"

namespace zoral {

// Kind codes of the horn_profile class levels, in the order the class names are matched.
enum ProfileKind : int {
    kLinearProfile = 1,
    kExponentialProfile = 2,
    kSinusoidalProfile = 3,
    kHyperbolicProfile = 4,
    kTangentialProfile = 5,
    kPolynomialProfile = 6,
    kAsymmetricSineSquaredProfile = 7,
    kSimplePolynomialProfile = 8,
    kSplineProfile = 9,
};
// The kind code of a level-2 class name, or nothing for a class that is no profile kind.
std::optional<int> profile_kind_code(std::string_view class_name);
// Points a caller samples to draw or export an analytic profile (spline: its data-point count).
int analytic_sample_count(int kind);

struct ProfileShape {
    int kind = kLinearProfile;
    double input_radius = 0.0, output_radius = 0.0, length = 0.0;  // metres
    double exponent = 2.0;      // sinusoidal, tangential, polynomial, simple polynomial
    double weight = 1.0;        // sinusoidal, tangential, simple polynomial
    double length_ratio = 1.0;  // asymmetric sine-squared
};

// radii(i) := rho(z(i)) for i = 1..count; positions outside 0..L use the same formula. count < 1
// writes nothing. kind must be one of the eight analytic kinds.
void analytic_profile_radii(const ProfileShape& shape, Strided<const double> z, Strided<double> radii, int count);
double analytic_profile_radius(const ProfileShape& shape, double z);

// The parameter checks of the set routines; the text of the failure, or nothing when accepted.
// The power shapes (sinusoidal, tangential, polynomial, simple polynomial; shape is the name in the
// text) start at the input radius only for a positive exponent: at 0 the power term is 1 at the
// input, below 0 it has no value there.
std::optional<std::string> exponent_error(std::string_view shape, double exponent);
std::optional<std::string> sinusoidal_exponent_error(double exponent);
std::optional<std::string> sinusoidal_weight_error(double weight);
std::optional<std::string> blend_weight_error(double weight);  // tangential, simple polynomial
// The two sine-squared arcs reach the output radius only for a length ratio of 0 or more.
std::optional<std::string> length_ratio_error(double ratio);

}  // namespace zoral
