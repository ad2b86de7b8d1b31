// spline_fit_test.cpp — the spline profile: data checks, exact reproduction of cubics, extrema, and
// the least-squares refit to another profile.
#include <gtest/gtest.h>

#include <cmath>

#include "class/horn_profile/profile_shapes.h"
#include "class/horn_profile/spline_fit.h"

namespace {

using namespace zoral;

// All four coefficients are nonzero, so an error in any power of z changes the value.
double cubic(double z) { return 0.01 + 0.2 * z - 3.0 * z * z + 40.0 * z * z * z; }

TEST(SplineProfile, ReproducesACubicExactly)
{
    // Uneven breaks: not-a-knot ends make the spline the interpolating cubic itself.
    const std::vector<double> z{0.0, 0.013, 0.05, 0.061, 0.1};
    std::vector<double> r;
    for (double zi : z)
        r.push_back(cubic(zi));
    const BuiltSpline s = build_spline(z, r);
    // The range runs past the data by up to 0.01 m at each end, so it also tests that the first
    // and last pieces continue the same cubic outside the breaks.
    for (double t = -0.01; t <= 0.11; t += 0.0037)
        EXPECT_NEAR(spline_value(s, t), cubic(t), 1e-14) << t;
}

TEST(SplineProfile, FourPointsGiveTheirInterpolatingCubic)
{
    // (0,10), (50,12), (100,15), (150,20) mm: the cubic through them is 10 + 0.03 z + 0.0002 z^2
    // (its cubic term vanishes), so at 75 mm 13.125 mm.
    const BuiltSpline s = build_spline({0.0, 0.05, 0.10, 0.15}, {0.010, 0.012, 0.015, 0.020});
    EXPECT_NEAR(spline_value(s, 0.0), 0.010, 1e-16);
    // Count in steps of 50 mm, so that 75 mm is u = 1.5. The forward differences of 10, 12, 15, 20
    // are 2, 1 and 1, which gives 10 + 2 * 1.5 + 0.375 - 0.0625 = 13.3125 mm.
    EXPECT_NEAR(spline_value(s, 0.075), 0.0133125, 1e-15);
    EXPECT_NEAR(spline_value(s, 0.15), 0.020, 1e-16);
    EXPECT_NEAR(s.min_radius, 0.010, 1e-16);
    EXPECT_NEAR(s.max_radius, 0.020, 1e-16);
    // Breaks count from the first data point.
    const BuiltSpline shifted = build_spline({0.03, 0.08, 0.13, 0.18}, {0.010, 0.012, 0.015, 0.020});
    // The argument of spline_value is the distance from the first data point, not the absolute z:
    // 0.075 here means z = 0.105 m, and the result equals that of the unshifted spline.
    EXPECT_NEAR(spline_value(shifted, 0.075), 0.0133125, 1e-15);
}

TEST(SplineProfile, ExtremaIncludeInteriorTurningPoints)
{
    // Symmetric data (0,10), (10,16), (20,16), (30,10) mm lie on rho = 10 + 0.8 z - 0.0267 z^2... the
    // parabola through them peaks at z = 15 mm with 16.75 mm.
    const BuiltSpline s = build_spline({0.0, 0.01, 0.02, 0.03}, {0.010, 0.016, 0.016, 0.010});
    // The largest data radius is 16 mm, so taking the extrema from the nodes alone would miss the
    // peak. With u = z/10 mm the curve is 10 + 6u - 3u(u - 1), which is 16.75 at u = 1.5.
    EXPECT_NEAR(s.max_radius, 0.01675, 1e-15);
    EXPECT_NEAR(s.min_radius, 0.010, 1e-16);
    EXPECT_NEAR(spline_value(s, 0.015), 0.01675, 1e-15);
}

TEST(SplineProfile, DataPointChecks)
{
    using T = SplineProfileType;
    // The index counts data points from one, and 0 marks a case that must pass. The first
    // offending point is reported: in the distortion case both 1.2 and 1.3 exceed 1, and point 3
    // is named.
    const struct {
        const char* what;
        T type;
        std::vector<double> z, rho;
        int index;
        const char* reason;
    } cases[] = {
        {"equal z",
         T::horn_profile,
         {0, 10, 10, 30},
         {1, 1, 1, 1},
         3,
         "The z-value must be larger than the previous z-value."},
        {"negative radius", T::horn_profile, {0, 10, 20, 30}, {1, -1, 1, 1}, 2, "The profile radius is negative."},
        {"zero radius passes", T::horn_profile, {0, 10, 20, 30}, {1, 0, 1, 1}, 0, ""},
        {"distortion z above 1",
         T::distortion_profile,
         {0, 0.5, 1.2, 1.3},
         {0, 0, 0, 0},
         3,
         "The z-value must be in the interval from 0 to 1."},
        {"distortion accepts negative rho", T::distortion_profile, {0, 0.3, 0.6, 1}, {-1, -2, 0, 1}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DataPointError> e = check_data_points(c.type, c.z, c.rho);
        if (c.index == 0) {
            EXPECT_FALSE(e.has_value());
        } else {
            ASSERT_TRUE(e.has_value());
            EXPECT_EQ(e->index, c.index);
            EXPECT_EQ(e->reason, c.reason);
        }
    }
}

// Adapts a closed-form shape to the callback the fit expects. The shape is captured by value, so
// the sampler stays valid after the argument is gone; the returned true tells the fit that the
// radii were delivered.
ProfileSampler sampler_of(const ProfileShape& s)
{
    return [s](const double* z, double* r, int m) {
        analytic_profile_radii(s, Strided<const double>(z), Strided<double>(r), m);
        return true;
    };
}

TEST(SplineReshape, FollowsALineExactly)
{
    ProfileShape line;
    line.kind = kLinearProfile;
    line.input_radius = 0.01;
    line.output_radius = 0.05;
    line.length = 0.2;
    std::vector<double> x, y;
    // Five points over 0.2 m are spaced 0.2/4 = 0.05 m apart. A line lies within what a spline can
    // represent, so the fit has no residual and must return the line's own radii.
    ASSERT_EQ(reshape_to_profile(5, 0.2, sampler_of(line), x, y), 0);
    const double want_x[] = {0.0, 0.05, 0.1, 0.15, 0.2}, want_y[] = {0.01, 0.02, 0.03, 0.04, 0.05};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(x[static_cast<std::size_t>(i)], want_x[i], 1e-15);
        EXPECT_NEAR(y[static_cast<std::size_t>(i)], want_y[i], 1e-12);
    }
}

TEST(SplineReshape, KeepsEndRadiiExactlyAndFitsLeastSquares)
{
    ProfileShape s;
    s.kind = kExponentialProfile;
    s.input_radius = 0.01;
    s.output_radius = 0.05;
    s.length = 0.2;
    // The counts 2 and 3 check just the size and the end radii; the test of the optimum below
    // starts at four points.
    for (int n : {2, 3, 6, 12}) {
        SCOPED_TRACE(n);
        std::vector<double> x, y;
        ASSERT_EQ(reshape_to_profile(n, 0.2, sampler_of(s), x, y), 0);
        ASSERT_EQ(y.size(), static_cast<std::size_t>(n));
        // Exact equality is intended: the end radii are taken from the profile itself and are not
        // unknowns of the fit, so no rounding from a solve may reach them.
        EXPECT_EQ(y.front(), analytic_profile_radius(s, 0.0));
        EXPECT_EQ(y.back(), analytic_profile_radius(s, 0.2));
        if (n < 4)
            continue;
        // The least-squares optimum: nudging any interior node raises the sum of squared errors.
        auto sse = [&](const std::vector<double>& nodes) {
            // Rebuilds the spline on the same breaks and sums squared errors at 10n evenly spaced
            // positions, both ends included; for n = 6 that is 60 samples 0.2/59 m apart. A
            // least-squares optimum belongs to its sample set, so this grid has to follow if the
            // sampling of the fit changes.
            const BuiltSpline sp = build_spline(x, nodes);
            double sum = 0.0;
            for (int j = 0; j < 10 * n; ++j) {
                const double z = j * 0.2 / (10 * n - 1);
                const double d = spline_value(sp, z) - analytic_profile_radius(s, z);
                sum += d * d;
            }
            return sum;
        };
        const double best = sse(y);
        // The end nodes are skipped because they are fixed: moving them could lower the sum
        // without contradicting the fit. Both signs are tried, since away from an optimum one
        // direction would reduce the error.
        for (std::size_t i = 1; i + 1 < y.size(); ++i) {
            for (double step : {-1e-5, 1e-5}) {
                std::vector<double> moved = y;
                moved[i] += step;
                EXPECT_GT(sse(moved), best) << "node " << i;
            }
        }
        if (n == 12) {  // a fine spline follows the exponential closely
            // 120 is the sample count 10 * 12, so this bounds the root-mean-square error at 0.01
            // mm.
            EXPECT_LT(std::sqrt(best / 120), 1e-5);
        }
    }
}

TEST(SplineReshape, ASamplerFailureStopsTheFit)
{
    std::vector<double> x, y;
    // A sampler that returns false must surface as status 1 from the fit, whose success status is
    // 0.
    EXPECT_EQ(reshape_to_profile(
                  5, 0.2, [](const double*, double*, int) { return false; }, x, y),
              1);
}

}  // namespace
