// profile_shapes_test.cpp — the eight closed-form profiles against tabulated radii and their
// identities (end radii, limit cases, slope continuity).
#include <gtest/gtest.h>

#include <cmath>

#include "class/horn_profile/profile_shapes.h"

namespace {

using namespace zoral;

// Defaults match the inputs of the kShapes table, so a case taken from that table needs the kind
// alone. Weight, exponent and length ratio keep the defaults of ProfileShape; a test that needs
// other values sets them on the returned copy.
ProfileShape shape(int kind, double ai = 0.01, double ao = 0.05, double L = 0.2)
{
    ProfileShape s;
    s.kind = kind;
    s.input_radius = ai;
    s.output_radius = ao;
    s.length = L;
    return s;
}

// One row per profile kind. The name serves the failure trace, while the kind selects the formula.
// The end radii are left out because they are the same 0.01 and 0.05 m for each row.
struct ShapeCase {
    const char* kind_name;
    int kind;
    double r05, r10, r15;  // radius at z = 0.05, 0.10, 0.15 m for 0.01 -> 0.05 m over 0.2 m
};
// Values of each closed form for a_i = 0.01, a_o = 0.05, L = 0.2 with default parameters.
constexpr ShapeCase kShapes[] = {
    {"linear", kLinearProfile, 0.02, 0.03, 0.04},
    {"exponential", kExponentialProfile, 0.014953487812212, 0.022360679774998, 0.033437015248821},
    {"sinusoidal", kSinusoidalProfile, 0.015857864376269, 0.03, 0.044142135623731},
    {"hyperbolic", kHyperbolicProfile, 0.015811388300842, 0.026457513110646, 0.038078865529320},
    {"tangential", kTangentialProfile, 0.011582645195863, 0.016862915010152, 0.027858507686868},
    {"polynomial", kPolynomialProfile, 0.01625, 0.03, 0.04375},
    {"asymmetric sine-squared (ratio 1)", kAsymmetricSineSquaredProfile, 0.015857864376269, 0.03, 0.044142135623731},
    {"simple polynomial", kSimplePolynomialProfile, 0.0125, 0.02, 0.0325},
};

TEST(AnalyticProfiles, SampleToTheirClosedForms)
{
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.kind_name);
        const ProfileShape s = shape(c.kind);
        // The five positions cut the length into quarters, u = z/L = 0, 1/4, 1/2, 3/4, 1. For
        // example, the exponential at u = 1/2 is the geometric mean sqrt(0.01 * 0.05) = 0.02236 m,
        // and the tangential is 0.01 + 0.04 tan^2(pi/8) = 0.01686 m.
        const double z[] = {0.0, 0.05, 0.1, 0.15, 0.2};
        double r[5] = {};
        analytic_profile_radii(s, Strided<const double>(z), Strided<double>(r), 5);
        EXPECT_NEAR(r[0], 0.01, 1e-15);
        // The tolerance is relative here because the table holds rounded decimals; the end radii
        // are exact inputs and get an absolute bound near rounding level.
        EXPECT_NEAR(r[1], c.r05, 1e-12 * c.r05);
        EXPECT_NEAR(r[2], c.r10, 1e-12 * c.r10);
        EXPECT_NEAR(r[3], c.r15, 1e-12 * c.r15);
        EXPECT_NEAR(r[4], 0.05, 1e-15);
    }
}

TEST(AnalyticProfiles, StridedPositionsAndEmptyCount)
{
    // z and radius in alternate slots of one array, as a mesh routine passes them.
    double zr[6] = {0.05, -1.0, 0.1, -1.0, 0.15, -1.0};
    // The radius view starts one slot after the position view, and both step by two, so the radius
    // for zr[2i] must land in zr[2i + 1]. The -1 fillers would survive if the stride were ignored
    // on output.
    analytic_profile_radii(shape(kLinearProfile), Strided<const double>(zr, 2), Strided<double>(zr + 1, 2), 3);
    EXPECT_DOUBLE_EQ(zr[1], 0.02);
    EXPECT_DOUBLE_EQ(zr[3], 0.03);
    EXPECT_DOUBLE_EQ(zr[5], 0.04);
    double untouched = -7.0;
    const double z0 = 0.1;
    // With a count of zero nothing may be written, although both views point at valid storage; the
    // odd value -7 shows a stray write.
    analytic_profile_radii(shape(kLinearProfile), Strided<const double>(&z0), Strided<double>(&untouched), 0);
    EXPECT_EQ(untouched, -7.0);
}

TEST(AnalyticProfiles, LimitCasesReduceToSimplerShapes)
{
    for (double z : {0.03, 0.11, 0.19}) {
        const double line = analytic_profile_radius(shape(kLinearProfile), z);
        ProfileShape sin0 = shape(kSinusoidalProfile), tan0 = shape(kTangentialProfile);
        // Weight zero leaves just the linear part of these two shapes, so each must fall back to
        // the cone.
        sin0.weight = 0.0;
        tan0.weight = 0.0;
        EXPECT_NEAR(analytic_profile_radius(sin0, z), line, 1e-15);
        EXPECT_NEAR(analytic_profile_radius(tan0, z), line, 1e-15);
        ProfileShape p1 = shape(kSimplePolynomialProfile);
        p1.exponent = 1.0;
        // With exponent 1 the power term is itself linear, so the blend must not matter. A weight
        // inside the interval exercises both terms, which 0 or 1 would not do.
        p1.weight = 0.37;
        EXPECT_NEAR(analytic_profile_radius(p1, z), line, 1e-15);
        // Hyperbolic: rho^2 is linear in z^2.
        const double h = analytic_profile_radius(shape(kHyperbolicProfile), z);
        // Comparing squares avoids a square root in the expected value. At z = 0.11 the right side
        // is 1e-4 + 24e-4 * 0.3025 = 8.26e-4 m^2.
        EXPECT_NEAR(h * h, 1e-4 + (25e-4 - 1e-4) * z * z / 0.04, 1e-17);
        // Polynomial with exponent 2: a_i + da (3u^2 - 2u^3).
        const double u = z / 0.2;
        EXPECT_NEAR(analytic_profile_radius(shape(kPolynomialProfile), z), 0.01 + 0.04 * (3 * u * u - 2 * u * u * u),
                    1e-15);
    }
}

TEST(AnalyticProfiles, AsymmetricArcsMeetWithCommonValueAndSlope)
{
    ProfileShape s = shape(kAsymmetricSineSquaredProfile);
    s.length_ratio = 0.3;
    // The first arc takes L/(1 + ratio) = 0.1538 m and the second 0.3 times that, 0.0462 m. The
    // rise of 0.04 m is split in the same proportion, which is what makes the slopes agree: both
    // arcs reach (0.04/0.2) * pi/2 = 0.314 at the joint.
    const double l2 = 0.2 / 1.3;
    // This position is the joint cut to twelve decimals, so it lies just before l2 and tests the
    // end of the first arc; 0.18 below lies in the second.
    EXPECT_NEAR(analytic_profile_radius(s, 0.153846153846), 0.0407692307692, 1e-12);
    EXPECT_NEAR(analytic_profile_radius(s, l2), 0.01 + 0.04 / 1.3, 1e-15);
    EXPECT_NEAR(analytic_profile_radius(s, 0.18), 0.0479428857981, 1e-12);
    EXPECT_NEAR(analytic_profile_radius(s, 0.2), 0.05, 1e-15);
    const double h = 1e-6;
    // Each one-sided difference stays within its own arc, so a kink at the joint would show as two
    // different slopes instead of being averaged away.
    const double left = (analytic_profile_radius(s, l2) - analytic_profile_radius(s, l2 - h)) / h;
    const double right = (analytic_profile_radius(s, l2 + h) - analytic_profile_radius(s, l2)) / h;
    EXPECT_NEAR(left, right, 1e-4 * std::fabs(left));
}

TEST(AnalyticProfiles, KindCodesAndSampleCounts)
{
    EXPECT_EQ(profile_kind_code("linear_profile"), kLinearProfile);
    // Trailing blanks do not count in the lookup, while a name that is no profile kind gives an
    // empty result instead of a default code.
    EXPECT_EQ(profile_kind_code("asymmetric_sine_squared_profile   "), kAsymmetricSineSquaredProfile);
    EXPECT_EQ(profile_kind_code("spline_profile"), kSplineProfile);
    EXPECT_FALSE(profile_kind_code("horn_profile").has_value());
    // Two samples are enough for a straight line; the curved exponential is sampled at 100 points.
    EXPECT_EQ(analytic_sample_count(kLinearProfile), 2);
    EXPECT_EQ(analytic_sample_count(kExponentialProfile), 100);
}

TEST(AnalyticProfiles, ParameterChecksAndTheirTexts)
{
    // The leading blank belongs to the message and is compared too. A valid parameter gives an
    // empty optional, not an empty text.
    EXPECT_EQ(sinusoidal_exponent_error(0.0), " The exponent in a sinusoidal profile must be larger than zero");
    EXPECT_FALSE(sinusoidal_exponent_error(0.5).has_value());
    // The two weight checks accept the same closed interval but word their refusals differently,
    // so both are called with the same values.
    for (double w : {0.0, 1.0, 0.5}) {  // both ends included
        EXPECT_FALSE(sinusoidal_weight_error(w).has_value()) << w;
        EXPECT_FALSE(blend_weight_error(w).has_value()) << w;
    }
    EXPECT_EQ(sinusoidal_weight_error(1.5), " The weight must be in the interval from zero to one");
    EXPECT_EQ(blend_weight_error(1.5), " The weight must be between zero and one");
    EXPECT_EQ(blend_weight_error(-0.01), " The weight must be between zero and one");
}

}  // namespace
