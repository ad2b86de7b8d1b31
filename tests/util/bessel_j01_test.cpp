// bessel_j01_test.cpp — J0 and J1 of many arguments against independent references (power
// series in long double and in 128-bit floating point, the Hankel asymptotic series in long
// double, the recurrence J0 + J2 = 2 J1/x), on both sides of the approximations' switch-over, at
// the zeros, for odd inputs, and the same bits on every path and in every place of the array.
#include "util/bessel_j01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using zoral::bessel_j01;
using zoral::bessel_j01_baseline;
using zoral::kBesselJ01Switch;
using zoral::kBesselJ0SeriesLimit;

constexpr long double pi_l = 3.141592653589793238462643383279502884L;
// The absolute error promised (|J| <= 1). A scan of 4e6 points over 0..40 found 2.8e-16 for J0
// (near x = 3.8) and 3.2e-16 for J1 (near x = 2), where the rational functions round most.
constexpr long double kTolerance = 3.5e-16L;

#if defined(__SIZEOF_FLOAT128__)
using Wide = __float128;  // 113-bit mantissa: the series stays exact enough up to x = 40
constexpr double kWideSeriesLimit = 40.0;
#else
using Wide = long double;
constexpr double kWideSeriesLimit = 8.0;
#endif

// J_order(x) = (x/2)^order sum_k (-x^2/4)^k / (k! (k + order)!) in the type T. Its terms grow to
// about e^x / (2 pi x) before they fall, so long double serves up to x = 8 (terms up to 114).
template <typename T>
long double series(int order, double x)
{
    const T h = T(x) / T(2), minus_h2 = -h * h;
    T term = 1;
    for (int i = 1; i <= order; ++i)
        term = term * h / T(i);
    T sum = term;
    for (int k = 1; k < 400; ++k) {
        term = term * minus_h2 / (T(k) * T(k + order));
        sum += term;
        const T magnitude = term < 0 ? -term : term;
        if (magnitude < T(1e-40L))
            break;
    }
    return static_cast<long double>(sum);
}

// J_order(x) = sqrt(2/(pi x)) (P cos chi - Q sin chi), chi = x - (order/2 + 1/4) pi, with P and Q
// summed up to their smallest term (Abramowitz and Stegun 9.2.5, 9.2.9, 9.2.10). For x >= 20 the
// smallest term is below e^{-2x} ~ 4e-18.
long double asymptotic(int order, double x)
{
    const long double mu = 4.0L * order * order, eight_x = 8.0L * x;
    long double p = 0, q = 0, term = 1, previous = HUGE_VALL;
    for (int k = 0; k < 200; ++k) {
        if (k > 0)
            term *= (mu - (2.0L * k - 1) * (2.0L * k - 1)) / (k * eight_x);
        if (std::fabs(term) > previous)
            break;
        previous = std::fabs(term);
        const long double sign = (k / 2) % 2 == 0 ? 1.0L : -1.0L;
        (k % 2 == 0 ? p : q) += sign * term;
    }
    // cos and sin of chi from those of the exact argument, the shift by a multiple of pi/4 apart.
    const long double shift = (order / 2.0L + 0.25L) * pi_l;
    const long double xl = x;
    const long double cos_chi = std::cos(xl) * std::cos(shift) + std::sin(xl) * std::sin(shift);
    const long double sin_chi = std::sin(xl) * std::cos(shift) - std::cos(xl) * std::sin(shift);
    return std::sqrt(2.0L / (pi_l * xl)) * (p * cos_chi - q * sin_chi);
}

// The most accurate independent value at hand for x >= 0.
long double reference(int order, double x)
{
    if (x <= 8.0)
        return series<long double>(order, x);
    if (x <= kWideSeriesLimit && x < 20.0)
        return series<Wide>(order, x);
    return asymptotic(order, x);
}

struct Values {
    std::vector<double> j0, j1;
};

Values evaluate(const std::vector<double>& x)
{
    Values v{std::vector<double>(x.size()), std::vector<double>(x.size())};
    bessel_j01(x.data(), v.j0.data(), v.j1.data(), static_cast<int>(x.size()));
    return v;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Arguments spread over the far field's range (x = k rho sin theta up to a few hundred) and
// beyond, denser where the functions are largest.
std::vector<double> spread_arguments()
{
    std::vector<double> x;
    std::mt19937_64 random(20261219);
    std::uniform_real_distribution<double> small(0.0, 8.0), middle(8.0, 40.0), large(20.0, 1000.0), huge(1000.0, 1e5);
    for (int i = 0; i < 3000; ++i) {
        x.push_back(small(random));
        x.push_back(middle(random));
        x.push_back(large(random));
    }
    for (int i = 0; i < 300; ++i)
        x.push_back(huge(random));
    return x;
}

TEST(BesselJ01, WithinAFewE16OfIndependentValuesOverTheWholeRange)
{
    const std::vector<double> x = spread_arguments();
    const Values v = evaluate(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_LE(std::fabs(v.j0[i] - reference(0, x[i])), kTolerance) << "J0 " << x[i];
        EXPECT_LE(std::fabs(v.j1[i] - reference(1, x[i])), kTolerance) << "J1 " << x[i];
    }
    // The references agree with each other where they overlap, so neither is taken on trust.
    for (double xo : {20.5, 27.25, 33.0, 39.75}) {
        for (int order = 0; order <= 2; ++order) {
            if (xo <= kWideSeriesLimit) {
                EXPECT_LE(std::fabs(series<Wide>(order, xo) - asymptotic(order, xo)), 2e-17L) << order << " " << xo;
            }
        }
    }
}

// Both sides of the switch-over from the rational functions of x^2 to the asymptotic form, and of
// J0's from its power series to its rational function, with the doubles either side.
TEST(BesselJ01, BothSidesOfEachSwitchOver)
{
    std::vector<double> x = {0.0, 5e-324, 1e-300, 1e-10, 1e-6, 0.1, 1.0, 2.0, 4.0, 4.99, 5.01, 5.5, 6.0, 8.0, 10.0};
    for (double edge : {kBesselJ01Switch, kBesselJ0SeriesLimit}) {
        double below = edge, above = edge;
        x.push_back(edge);
        for (int i = 0; i < 3; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, HUGE_VAL);
            x.push_back(below);
            x.push_back(above);
        }
    }
    const Values v = evaluate(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_LE(std::fabs(v.j0[i] - reference(0, x[i])), kTolerance) << "J0 " << x[i];
        EXPECT_LE(std::fabs(v.j1[i] - reference(1, x[i])), kTolerance) << "J1 " << x[i];
    }
    // Either side of the switch-over the values must join without a step larger than the error.
    for (double edge : {kBesselJ01Switch, kBesselJ0SeriesLimit}) {
        double j0_below, j1_below, j0_above, j1_above;
        const double below = std::nextafter(edge, 0.0), above = std::nextafter(edge, HUGE_VAL);
        bessel_j01(&below, &j0_below, &j1_below, 1);
        bessel_j01(&above, &j0_above, &j1_above, 1);
        EXPECT_LE(std::fabs(j0_above - j0_below), 2 * kTolerance) << edge;
        EXPECT_LE(std::fabs(j1_above - j1_below), 2 * kTolerance) << edge;
    }
    // Exact at the origin, J1 ~ x/2 below the first doubles' rounding.
    const std::vector<double> origin = {0.0, 1e-300, 5e-324};
    const Values o = evaluate(origin);
    EXPECT_EQ(o.j0[0], 1.0);
    EXPECT_EQ(o.j1[0], 0.0);
    EXPECT_EQ(o.j0[1], 1.0);
    EXPECT_DOUBLE_EQ(o.j1[1], 0.5e-300);
}

// Near a zero the absolute error is the whole value: the doubles nearest the first zeros of J0
// and J1, and zeros far out, where the phase must be reduced with care.
TEST(BesselJ01, AtTheZeros)
{
    struct Zero {
        double x;
        int order;
    };
    const Zero zeros[] = {{2.404825557695773, 0},  {5.520078110286311, 0},  {8.653727912911013, 0},
                          {30.634606468431976, 0}, {313.37426607752786, 0}, {3.831705970207512, 1},
                          {7.015586669815619, 1},  {10.173468135062722, 1}, {32.189679910974405, 1},
                          {314.94347283776716, 1}};
    for (const Zero& z : zeros) {
        double j0, j1;
        bessel_j01(&z.x, &j0, &j1, 1);
        const double value = z.order == 0 ? j0 : j1;
        const long double truth = reference(z.order, z.x);
        EXPECT_LT(std::fabs(truth), 1e-15L) << "not a zero: " << z.x;
        EXPECT_LE(std::fabs(value - truth), 1.2e-16L) << "J" << z.order << " at " << z.x;
    }
}

// J0(x) + J2(x) = 2 J1(x)/x ties the two computed functions to a third, independent one.
TEST(BesselJ01, RecurrenceWithJ2)
{
    std::vector<double> x;
    for (double v = 0.5; v < 400.0; v *= 1.01)
        x.push_back(v);
    const Values v = evaluate(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double lhs = v.j0[i] + reference(2, x[i]);
        const long double rhs = 2.0L * v.j1[i] / x[i];
        EXPECT_LE(std::fabs(lhs - rhs), kTolerance * (1.0L + 2.0L / x[i])) << x[i];
    }
}

TEST(BesselJ01, NegativeAndNonFiniteArguments)
{
    constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each odd argument alone among ordinary ones, in every lane of a block of four and in the
    // tail; the ordinary ones must keep their values.
    const std::vector<double> plain = {0.3, 7.0, 2.5, 60.0, 0.7, 12.0, 4.0};
    const Values expected = evaluate(plain);
    for (double odd : {nan, -nan, inf, -inf})
        for (std::size_t at = 0; at < plain.size(); ++at) {
            std::vector<double> x = plain;
            x[at] = odd;
            const Values v = evaluate(x);
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (i != at) {
                    EXPECT_TRUE(same_bits(v.j0[i], expected.j0[i]) && same_bits(v.j1[i], expected.j1[i]))
                        << x[i] << " beside " << odd;
                } else if (std::isnan(odd)) {
                    EXPECT_TRUE(std::isnan(v.j0[i]) && std::isnan(v.j1[i])) << "lane " << at;
                } else {
                    EXPECT_EQ(v.j0[i], 0.0) << odd << " in lane " << at;
                    EXPECT_EQ(v.j1[i], 0.0) << odd << " in lane " << at;
                }
            }
        }
    // J0 even, J1 odd, to the bit, on both sides of the switch-over and for -0.
    std::vector<double> x = {0.0, 1e-7, 0.4, 3.0, 5.0, 5.25, 17.0, 123.456, 4e5, 2e6};
    std::vector<double> minus;
    for (double v : x)
        minus.push_back(-v);
    const Values p = evaluate(x), m = evaluate(minus);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(same_bits(m.j0[i], p.j0[i])) << x[i];
        EXPECT_TRUE(same_bits(m.j1[i], -p.j1[i])) << x[i];
    }
    EXPECT_TRUE(std::signbit(m.j1[0]));  // J1(-0) = -0
    // Arguments the sine and cosine hand to the C library stay accurate.
    for (std::size_t i = 8; i < x.size(); ++i) {
        EXPECT_LE(std::fabs(p.j0[i] - asymptotic(0, x[i])), kTolerance) << x[i];
        EXPECT_LE(std::fabs(p.j1[i] - asymptotic(1, x[i])), kTolerance) << x[i];
    }
}

// The far field's sums must come out the same whatever processor or thread computes them, and a
// value must not change with its place in the array (block of four, tail, chunk boundary).
TEST(BesselJ01, SameBitsOnEveryPathAndInEveryPlace)
{
    std::vector<double> x = spread_arguments();
    x.resize(1001);  // not a multiple of four nor of a chunk
    const int n = static_cast<int>(x.size());
    const Values v = evaluate(x);
    std::vector<double> b0(x.size()), b1(x.size());
    bessel_j01_baseline(x.data(), b0.data(), b1.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(same_bits(v.j0[i], b0[i]) && same_bits(v.j1[i], b1[i])) << "paths differ at " << x[i];
        double j0, j1;
        bessel_j01(&x[i], &j0, &j1, 1);
        EXPECT_TRUE(same_bits(v.j0[i], j0) && same_bits(v.j1[i], j1)) << "place matters at " << x[i];
    }
    // n <= 0 writes nothing.
    double untouched = 7.0;
    bessel_j01(x.data(), &untouched, &untouched, 0);
    bessel_j01(x.data(), &untouched, &untouched, -3);
    EXPECT_EQ(untouched, 7.0);
}

}  // namespace
