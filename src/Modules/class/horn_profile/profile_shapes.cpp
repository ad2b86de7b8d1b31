// profile_shapes.cpp — the eight closed-form profiles.
#include "class/horn_profile/profile_shapes.h"

#include <cmath>
#include <numbers>

#include "util/constants.h"

namespace zoral {

// Turns a class name into a kind code and computes wall radii for the closed-form kinds, together
// with the checks on their parameters. The evaluator takes a filled shape and strided views
// indexed from 1, and picks one formula for the whole batch; the single-point form wraps it. The
// checks return a text instead of reporting, so the calling set routine decides how to fail.
std::optional<int> profile_kind_code(std::string_view class_name)
{
    while (!class_name.empty() && class_name.back() == ' ')
        class_name.remove_suffix(1);
    static constexpr std::string_view names[] = {"linear_profile",
                                                 "exponential_profile",
                                                 "sinusoidal_profile",
                                                 "hyperbolic_profile",
                                                 "tangential_profile",
                                                 "polynomial_profile",
                                                 "asymmetric_sine_squared_profile",
                                                 "simple_polynomial_profile",
                                                 "spline_profile"};
    // The position in the list plus one is the code, so the list must keep the order of
    // ProfileKind: spline_profile at index 8 gives 9.
    for (int k = 0; k < 9; ++k)
        if (class_name == names[k])
            return k + 1;
    return std::nullopt;
}

// Two points define a straight line exactly; the curved shapes get 100.
int analytic_sample_count(int kind) { return kind == kLinearProfile ? 2 : 100; }

void analytic_profile_radii(const ProfileShape& s, Strided<const double> z, Strided<double> radii, int count)
{
    if (count < 1)
        return;
    // The formulas below divide by L, so the length must be nonzero.
    const double ai = s.input_radius, ao = s.output_radius, L = s.length, da = ao - ai;
    switch (s.kind) {
    case kLinearProfile:
        for (int i = 1; i <= count; ++i)
            radii(i) = ai + da * z(i) / L;
        break;
    case kExponentialProfile: {
        // Needs both radii positive. From 0.01 to 0.04 the rate is ln(4)/L, which gives 0.02 at
        // half length.
        const double rate = std::log(ao / ai) / L;
        for (int i = 1; i <= count; ++i)
            radii(i) = ai * std::exp(z(i) * rate);
        break;
    }
    case kSinusoidalProfile:  // the sine power blended with the straight line by the weight
        // At z = L the sine is 1 and the two weights add up to 1, so the output radius is met for
        // any weight.
        for (int i = 1; i <= count; ++i)
            radii(i) = ai + da * (s.weight * std::pow(std::sin(pi * z(i) / (2.0 * L)), s.exponent) +
                                  (1.0 - s.weight) * z(i) / L);
        break;
    case kHyperbolicProfile: {  // rho^2 is linear in z^2
        // With radii 0.03 and 0.05, c times L squared is 0.0016, and at z = L the root of 0.0009 +
        // 0.0016 is 0.05.
        const double c = (ao * ao - ai * ai) / (L * L);
        for (int i = 1; i <= count; ++i)
            radii(i) = std::sqrt(ai * ai + c * z(i) * z(i));
        break;
    }
    case kTangentialProfile:
        // The quarter-pi scale makes the tangent exactly the 0 to 1 range over the length, so the
        // ends match as in the sinusoidal case.
        for (int i = 1; i <= count; ++i)
            radii(i) = ai + da * (s.weight * std::pow(std::tan(pi * z(i) / (4.0 * L)), s.exponent) +
                                  (1.0 - s.weight) * z(i) / L);
        break;
    case kPolynomialProfile: {  // a_i + da [(1+p) u^p - p u^(p+1)]: zero slope at z = L
        const double p = s.exponent;
        // Collects the factors that do not depend on z. For p = 2 at half length the bracket is
        // 3/4 - 2/8 = 0.5, half of the radius step.
        const double factor = (1.0 + p) * da / std::pow(L, p);
        for (int i = 1; i <= count; ++i)
            radii(i) = ai + factor * std::pow(z(i), p) * (1.0 - p * z(i) / ((1.0 + p) * L));
        break;
    }
    case kAsymmetricSineSquaredProfile: {
        // Two sine-squared arcs meeting with common value and slope at z = L2 = L/(1+t).
        const double t = s.length_ratio;
        // The ratio is l1 to l2. With t = 3 and L = 0.4, l1 is 0.3, l2 is 0.1 and k is half of da;
        // the arcs meet at a quarter of da and end at the full step.
        const double l1 = t * L / (1.0 + t), l2 = L - l1, k = 2.0 * da / (1.0 + t);
        for (int i = 1; i <= count; ++i) {
            const double zi = z(i);
            // The joint belongs to the first arc. For t = 0, l1 is zero and l2 equals L, so
            // positions up to L never reach the division by l1.
            if (zi <= l2) {
                const double sn = std::sin(pi * zi / (4.0 * l2));
                radii(i) = ai + k * sn * sn;
            } else {
                const double sn = std::sin(pi / 4.0 + pi * (zi - l2) / (4.0 * l1));
                radii(i) = ai + k * (t * sn * sn + (1.0 - t) / 2.0);
            }
        }
        break;
    }
    case kSimplePolynomialProfile:
        for (int i = 1; i <= count; ++i) {
            const double u = z(i) / L;
            radii(i) = ai + da * (s.weight * std::pow(u, s.exponent) + (1.0 - s.weight) * u);
        }
        break;
    // A spline or unknown code writes nothing, so the single-point form returns its initial 0.
    default:
        break;
    }
}

double analytic_profile_radius(const ProfileShape& shape, double z)
{
    double r = 0.0;
    analytic_profile_radii(shape, Strided<const double>(&z), Strided<double>(&r), 1);
    return r;
}

std::optional<std::string> exponent_error(std::string_view shape, double exponent)
{
    // The negated test also refuses NaN.
    if (!(exponent > 0.0))
        return " The exponent in a " + std::string(shape) + " profile must be larger than zero";
    return std::nullopt;
}

std::optional<std::string> sinusoidal_exponent_error(double exponent) { return exponent_error("sinusoidal", exponent); }

std::optional<std::string> length_ratio_error(double ratio)
{
    if (!(ratio >= 0.0))
        return " The length ratio must not be negative";
    return std::nullopt;
}

std::optional<std::string> sinusoidal_weight_error(double weight)
{
    if (weight >= 0.0 && weight <= 1.0)
        return std::nullopt;
    return " The weight must be in the interval from zero to one";
}

std::optional<std::string> blend_weight_error(double weight)
{
    if (weight >= 0.0 && weight <= 1.0)
        return std::nullopt;
    return " The weight must be between zero and one";
}

}  // namespace zoral
