// Tests of splines, interval search and table interpolation against polynomials they must
// reproduce exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "util/interpolation.h"
#include "util/splines.h"

namespace zoral {
namespace {

// Checks spline coefficients, interval search and table interpolation against functions they must
// reproduce, with tolerances that leave room for rounding only. For splines, spline_of puts
// function values and end data into an array of four coefficients per point, SPLINE_COEFFICIENTS
// completes it in place, and PP_VALUE evaluates the result or one of its derivatives. The table
// interpolators are tried on polynomials they carry exactly, and against each other where two of
// them must agree. Positions in an equal-step table count from 0, whereas the interval search
// numbers its intervals from 1.
double cubic(double x) { return 1.0 - 2.0 * x + 0.5 * x * x + 0.3 * x * x * x; }
// The slope and the curvature must remain the exact derivatives of cubic, because they serve both
// as end data for the splines and as expected values.
double cubic_slope(double x) { return -2.0 + x + 0.9 * x * x; }
double cubic_curvature(double x) { return 1.0 + 1.8 * x; }

// The codes begin and end choose the condition at each end: 0 is not-a-knot and needs no data, 1
// takes a slope and 2 a second derivative from begin_data or end_data.
std::vector<double> spline_of(const std::vector<double>& tau, double (*f)(double), int begin, int end,
                              double begin_data = 0, double end_data = 0)
{
    const int n = static_cast<int>(tau.size());
    std::vector<double> coef(4 * tau.size(), 0.0);
    for (int i = 0; i < n; ++i)
        coef[4 * static_cast<std::size_t>(i)] = f(tau[static_cast<std::size_t>(i)]);
    // End data travels in the second slot of the first and last points, where the slope is
    // returned afterwards. With 5 points the last one is index 4 * 4 + 1 = 17.
    coef[1] = begin_data;
    coef[4 * static_cast<std::size_t>(n - 1) + 1] = end_data;
    SPLINE_COEFFICIENTS(tau, coef.data(), n, begin, end);
    return coef;
}

TEST(Spline, NotAKnotReproducesACubic)
{
    const std::vector<double> irregular{-1.0, -0.3, 0.4, 0.5, 1.7, 2.0, 3.1, 4.0};
    // Four points are the fewest that fix a cubic; shorter tables fall back to a parabola or a
    // chord and have their own test.
    for (std::size_t n = 4; n <= irregular.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<double> tau(irregular.begin(), irregular.begin() + static_cast<long>(n));
        const std::vector<double> coef = spline_of(tau, cubic, 0, 0);
        // There is one polynomial piece per interval, hence one fewer than the points.
        const int l = static_cast<int>(n) - 1;
        // The points run from -1 to at most 4, so both ends of this range lie outside and use the
        // extended end pieces.
        for (double x = -2.0; x <= 5.0; x += 0.173) {  // extrapolation included
            // Each derivative is allowed ten times the error of the one before, since differences
            // over spacings as small as 0.1 amplify rounding.
            EXPECT_NEAR(PP_VALUE(tau, coef.data(), l, 4, x, 0), cubic(x), 1e-10);
            EXPECT_NEAR(PP_VALUE(tau, coef.data(), l, 4, x, 1), cubic_slope(x), 1e-9);
            EXPECT_NEAR(PP_VALUE(tau, coef.data(), l, 4, x, 2), cubic_curvature(x), 1e-8);
        }
        // A piece of order 4 has degree 3, so its fourth derivative is exactly 0.
        EXPECT_EQ(PP_VALUE(tau, coef.data(), l, 4, 0.1, 4), 0.0);
    }
}

TEST(Spline, GivenEndSlopesOrCurvaturesAreExactForACubic)
{
    const std::vector<double> tau{0.0, 0.7, 1.1, 2.5, 3.0};
    // The slopes must be taken at 0.0 and 3.0, the first and last entries of tau, or the cubic
    // would not be reproduced.
    const std::vector<double> slope = spline_of(tau, cubic, 1, 1, cubic_slope(0.0), cubic_slope(3.0));
    const std::vector<double> curv = spline_of(tau, cubic, 2, 2, cubic_curvature(0.0), cubic_curvature(3.0));
    // Slope at the start and not-a-knot at the end: the two codes are independent, and the end
    // needs no data.
    const std::vector<double> mixed = spline_of(tau, cubic, 1, 0, cubic_slope(0.0));
    for (double x = 0.0; x <= 3.0; x += 0.1) {
        EXPECT_NEAR(PP_VALUE(tau, slope.data(), 4, 4, x, 0), cubic(x), 1e-10);
        EXPECT_NEAR(PP_VALUE(tau, curv.data(), 4, 4, x, 0), cubic(x), 1e-10);
        EXPECT_NEAR(PP_VALUE(tau, mixed.data(), 4, 4, x, 0), cubic(x), 1e-10);
    }
    EXPECT_NEAR(slope[4 * 4 + 1], cubic_slope(3.0), 1e-10);  // the slope at the last point
}

TEST(Spline, TwoPointsGiveTheChordThreeTheParabola)
{
    const std::vector<double> two{1.0, 3.0};
    // The function parameter is a plain function pointer, so only a lambda without captures can be
    // passed. The chord from (1, 3) to (3, 7) has slope 4 / 2 = 2.
    const std::vector<double> chord = spline_of(
        two, [](double x) { return 2.0 * x + 1.0; }, 0, 0);
    EXPECT_DOUBLE_EQ(chord[1], 2.0);
    EXPECT_DOUBLE_EQ(chord[5], 2.0);
    EXPECT_DOUBLE_EQ(chord[2], 0.0);
    EXPECT_DOUBLE_EQ(chord[3], 0.0);

    const std::vector<double> three{0.0, 1.0, 3.0};
    auto parabola = [](double x) { return 2.0 - x + 0.75 * x * x; };
    const std::vector<double> coef = spline_of(three, parabola, 0, 0);
    // Slots 3 and 7 are the cubic terms of the two pieces; both vanish when one parabola runs
    // through all three points.
    EXPECT_NEAR(coef[3], 0.0, 1e-12);
    EXPECT_NEAR(coef[7], 0.0, 1e-12);
    for (double x = -1.0; x <= 4.0; x += 0.25)
        EXPECT_NEAR(PP_VALUE(three, coef.data(), 2, 4, x, 0), parabola(x), 1e-12);
}

TEST(IntervalSearch, AgreesWithALinearScanFromAnyStart)
{
    const std::vector<double> xt{0.0, 1.0, 1.5, 2.0, 4.0, 4.5, 7.0, 8.0, 9.0, 12.0};
    const int lxt = static_cast<int>(xt.size());
    // The points jump up and down the table, so a search that starts from its previous answer has
    // to move both ways.
    const double points[] = {5.0, -1.0, 12.0, 1.0, 0.0, 11.9, 4.0, 13.0, 1.2, 8.5, 2.0, 0.5};
    for (double x : points) {
        SCOPED_TRACE(x);
        // Intervals are closed on the left and open on the right: 4.0 belongs to interval 5, [4.0,
        // 4.5). The last point, 12.0, already counts as beyond the table and gives left 10 with
        // flag 1.
        int expected_left = 1, expected_flag = 0;
        if (x < xt[0]) {
            expected_flag = -1;
        } else if (x >= xt.back()) {
            expected_left = lxt;
            expected_flag = 1;
        } else {
            while (!(xt[static_cast<std::size_t>(expected_left - 1)] <= x &&
                     x < xt[static_cast<std::size_t>(expected_left)]))
                ++expected_left;
        }
        // Neither 0 nor 7 is a possible answer, so an output left unwritten fails the comparison.
        int left = 0, flag = 7;
        INTERVAL_SEARCH(xt, lxt, x, left, flag);
        EXPECT_EQ(left, expected_left);
        EXPECT_EQ(flag, expected_flag);
    }
}

TEST(EquiCubic, SamplesAtWholePositionsAndExactQuadratics)
{
    const std::vector<double> samples{0.3, -1.2, 4.0, 2.2, 7.5, -3.0, 0.0};
    const int n = static_cast<int>(samples.size());
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(INTERPOLATE_EQUI_CUBIC(samples, n, j), samples[static_cast<std::size_t>(j)], 1e-14);

    // Any quadratic is reproduced everywhere, extrapolation included; n = 3 is one parabola.
    auto q = [](double t) { return 1.5 - 0.25 * t + 0.125 * t * t; };
    for (int m : {3, 4, 9}) {
        std::vector<double> y(static_cast<std::size_t>(m));
        for (int j = 0; j < m; ++j)
            y[static_cast<std::size_t>(j)] = q(j);
        // The last sample is at m - 1, so the range extends 1.5 past both ends. Steps of 0.125 are
        // exact in binary and gather no rounding error.
        for (double t = -1.5; t <= m + 0.5; t += 0.125)
            EXPECT_NEAR(INTERPOLATE_EQUI_CUBIC(y, m, t), q(t), 1e-12) << "n=" << m << " t=" << t;
    }

    // The samples become complex numbers with zero imaginary part, so the complex routine must
    // return the real result and nothing imaginary.
    std::vector<std::complex<double>> z(samples.begin(), samples.end());
    for (double t = -0.5; t < n; t += 0.3) {
        const std::complex<double> v = INTERPOLATE_EQUI_CUBIC_COMPLEX(z, n, t);
        EXPECT_DOUBLE_EQ(v.real(), INTERPOLATE_EQUI_CUBIC(samples, n, t));
        EXPECT_EQ(v.imag(), 0.0);
    }
}

TEST(ShortTables, SampleOrStraightLine)
{
    const std::vector<double> one{4.0}, two{1.0, 3.0}, x2{0.0, 2.0};
    // A single sample is returned whatever the position.
    EXPECT_EQ(INTERPOLATE_EQUI_CUBIC(one, 1, 0.7), 4.0);
    EXPECT_EQ(INTERPOLATE_EQUI_CUBIC(two, 2, 0.5), 2.0);
    // Straight line between (0, 1) and (2, 3): 1 + 1.5 / 2 * 2 = 2.5.
    EXPECT_EQ(INTERPOLATE_IRREG_CUBIC(1.5, two, x2, 2), 2.5);
    EXPECT_EQ(INTERPOLATE_IRREG_CUBIC(2.2, two, x2, 2), 0.0);  // beyond the margin
    int left = 0, flag = 0;
    // A table of length 0 is reported like a point below the first entry.
    INTERVAL_SEARCH(one, 0, 1.0, left, flag);
    EXPECT_EQ(flag, -1);
    // With one point there is no interval to fit, so the coefficients stay as given.
    std::vector<double> coef{5, 0, 0, 0};
    SPLINE_COEFFICIENTS(one, coef.data(), 1, 0, 0);
    EXPECT_EQ(coef, (std::vector<double>{5, 0, 0, 0}));
}

TEST(IrregCubic, QuadraticsMarginAndAgreementWithEqualSteps)
{
    const std::vector<double> x{0.0, 0.4, 1.5, 1.7, 3.0, 4.2};
    auto q = [](double v) { return 3.0 + 2.0 * v - 0.5 * v * v; };
    std::vector<double> y;
    for (double v : x)
        y.push_back(q(v));
    const int n = static_cast<int>(x.size());
    // The extra 1e-12 keeps the final step near 4.3 from being lost to the rounding of the
    // repeated additions.
    for (double v = -0.1; v <= 4.3 + 1e-12; v += 0.05)
        EXPECT_NEAR(INTERPOLATE_IRREG_CUBIC(v, y, x, n), q(v), 1e-11) << v;
    // The accepted range reaches 0.1 past each end here. The value q(4.3) is 2.355, which cannot
    // be mistaken for the 0 returned outside the range.
    EXPECT_NEAR(INTERPOLATE_IRREG_CUBIC(4.3, y, x, n), q(4.3), 1e-11);  // exactly on the margin
    EXPECT_EQ(INTERPOLATE_IRREG_CUBIC(-0.1001, y, x, n), 0.0);
    EXPECT_EQ(INTERPOLATE_IRREG_CUBIC(4.3001, y, x, n), 0.0);

    // These samples follow no simple polynomial, so agreement means that both routines blend
    // neighbouring samples in the same way. Abscissa 3.0 is position (3.0 - 2.0) / 0.5 = 2, sample
    // 4.0.
    const std::vector<double> samples{0.3, -1.2, 4.0, 2.2, 7.5, -3.0};
    const std::vector<double> equal{2.0, 2.5, 3.0, 3.5, 4.0, 4.5};
    for (double v = 2.0; v <= 4.5; v += 0.07)
        EXPECT_NEAR(INTERPOLATE_IRREG_CUBIC(v, samples, equal, 6), INTERPOLATE_EQUI_CUBIC(samples, 6, (v - 2.0) / 0.5),
                    1e-12)
            << v;
    EXPECT_DOUBLE_EQ(INTERPOLATE_IRREG_CUBIC(3.0, samples, equal, 6), 4.0);
}

TEST(Equi2D, LinearTableGivesExactDerivativesInsideAndOutside)
{
    const int nx = 5, ny = 4;
    const double x0 = -1.0, y0 = 2.0, dx = 0.5, dy = 0.25;
    std::vector<double> t(nx * ny);
    // The x index varies fastest: grid point (i, j), counted from 1, is element (i - 1) + (j - 1)
    // * nx.
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            t[static_cast<std::size_t>((i - 1) + (j - 1) * nx)] =
                0.5 + 2.0 * (x0 + (i - 1) * dx) - 3.0 * (y0 + (j - 1) * dy);
    // The table covers x from -1 to 1 and y from 2 to 2.75, so -1.4, 1.3, 1.9 and 3.0 test
    // extrapolation.
    for (double x : {-1.4, -1.0, -0.8, 0.1, 0.4, 1.0, 1.3})
        for (double y : {1.9, 2.0, 2.3, 2.45, 2.75, 3.0}) {
            // The results are the value, the x and y slopes, then the xx, xy and yy derivatives.
            // The 9s reveal entries that were not written.
            double r[6] = {9, 9, 9, 9, 9, 9};
            INTERPOLATE_EQUI_2D(x, y, t.data(), 2, x0, y0, dx, dy, nx, ny, r);
            EXPECT_NEAR(r[0], 0.5 + 2.0 * x - 3.0 * y, 1e-12);
            EXPECT_NEAR(r[1], 2.0, 1e-12);
            EXPECT_NEAR(r[2], -3.0, 1e-12);
            EXPECT_NEAR(r[3], 0.0, 1e-10);
            EXPECT_NEAR(r[4], 0.0, 1e-10);
            EXPECT_NEAR(r[5], 0.0, 1e-10);
        }
    double r[6] = {9, 9, 9, 9, 9, 9};
    INTERPOLATE_EQUI_2D(0.0, 2.5, t.data(), 0, x0, y0, dx, dy, nx, ny, r);
    EXPECT_NEAR(r[0], 0.5 - 7.5, 1e-12);
    EXPECT_EQ(r[1], 9.0);  // order 0 writes the value only
    // The array is not reset after the order 0 call, so entries that neither call writes still
    // hold 9.
    INTERPOLATE_EQUI_2D(0.0, 2.5, t.data(), 1, x0, y0, dx, dy, nx, ny, r);
    EXPECT_EQ(r[4], 9.0);  // order 1 leaves the mixed and y-y entries
    EXPECT_EQ(r[5], 9.0);
}

TEST(Equi2D, GridPointsAndCentralSecondDifference)
{
    const int nx = 6, ny = 6;
    std::vector<double> t(nx * ny);
    for (int k = 0; k < nx * ny; ++k)
        t[static_cast<std::size_t>(k)] = std::sin(0.7 * k) + 0.1 * k;  // no polynomial structure
    auto T = [&](int i, int j) { return t[static_cast<std::size_t>((i - 1) + (j - 1) * nx)]; };
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            double r[6];
            INTERPOLATE_EQUI_2D(i - 1.0, j - 1.0, t.data(), 2, 0.0, 0.0, 1.0, 1.0, nx, ny, r);
            EXPECT_NEAR(r[0], T(i, j), 1e-12);
        }
    // Grid point (3, 4) lies in a four-sample cell along both axes.
    double r[6];
    // A step other than 1 shows whether the second derivatives are divided by h * h, here 0.25.
    const double h = 0.5;
    INTERPOLATE_EQUI_2D(2 * h, 3 * h, t.data(), 2, 0.0, 0.0, h, h, nx, ny, r);
    EXPECT_NEAR(r[3], (T(2, 4) - 2 * T(3, 4) + T(4, 4)) / (h * h), 1e-10);
    EXPECT_NEAR(r[5], (T(3, 3) - 2 * T(3, 4) + T(3, 5)) / (h * h), 1e-10);

    // The component varies fastest, then x, then y. The factors c + 1 tell the three components
    // apart, and the negative imaginary part tells it from the real one.
    std::vector<std::complex<double>> f(3 * nx * ny);
    for (int k = 0; k < nx * ny; ++k)
        for (int c = 0; c < 3; ++c)
            f[static_cast<std::size_t>(3 * k + c)] =
                std::complex<double>(t[static_cast<std::size_t>(k)] * (c + 1), -t[static_cast<std::size_t>(k)]);
    std::complex<double> field[3];
    INTERPOLATE_EQUI_2D_FIELD(1.3, 2.6, f.data(), 0.0, 0.0, 1.0, 1.0, nx, ny, field);
    double value[6];
    // Interpolation is linear in the samples, so each field component must be the scalar result
    // times its own factor.
    INTERPOLATE_EQUI_2D(1.3, 2.6, t.data(), 0, 0.0, 0.0, 1.0, 1.0, nx, ny, value);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(field[c].real(), value[0] * (c + 1), 1e-12);
        EXPECT_NEAR(field[c].imag(), -value[0], 1e-12);
    }
}

}  // namespace
}  // namespace zoral
