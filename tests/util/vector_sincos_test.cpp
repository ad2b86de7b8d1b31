// vector_sincos_test.cpp — the fused vector sine and cosine against long-double references, its
// hand-over of arguments it cannot reduce, and the same bits on every path and in every lane.
#include "util/vector_sincos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using zoral::kVectorSincosLimit;
using zoral::vector_sincos;
using zoral::vector_sincos_baseline;

constexpr long double pi_l = 3.141592653589793238462643383279502884L;

// Arguments where a reduction or a quadrant choice goes wrong first: zero and tiny values, the
// multiples of pi/4 (the ends of the polynomials' interval and the quadrant boundaries) with the
// doubles either side, large multiples up to the reduction's limit, and random points.
std::vector<double> awkward_arguments()
{
    std::vector<double> x = {0.0,
                             -0.0,
                             5e-324,
                             -1e-300,
                             1e-8,
                             -3e-5,
                             0.5,
                             1.0,
                             1e3,
                             -1e3,
                             1e5,
                             -1e5,
                             123456.789,
                             kVectorSincosLimit,
                             -kVectorSincosLimit};
    const auto add_with_neighbours = [&x](double v) {
        x.push_back(v);
        x.push_back(std::nextafter(v, HUGE_VAL));
        x.push_back(std::nextafter(v, -HUGE_VAL));
    };
    for (int k = -24; k <= 24; ++k)
        add_with_neighbours(static_cast<double>(k * pi_l / 4));
    for (long long k : {1000LL, 127323LL, 127324LL, 636619LL, 1273239LL})  // k pi/4 near 1e3, 1e5, 5e5, 1e6
        for (int sign : {1, -1})
            add_with_neighbours(static_cast<double>(sign * k * pi_l / 4));
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> near(-8.0, 8.0), far(-1e5, 1e5),
        farthest(-kVectorSincosLimit, kVectorSincosLimit);
    for (int i = 0; i < 4000; ++i) {
        x.push_back(near(random));
        x.push_back(far(random));
        x.push_back(farthest(random));
    }
    return x;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(VectorSincos, WithinAFewE16OfTheTrueValues)
{
    const std::vector<double> x = awkward_arguments();
    const int n = static_cast<int>(x.size());
    std::vector<double> s(x.size()), c(x.size());
    vector_sincos(x.data(), s.data(), c.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double xl = x[i];
        // Absolute error: the kernel's e^{-jR} is summed with weights of its magnitude.
        EXPECT_LE(std::fabs(static_cast<long double>(s[i]) - std::sin(xl)), 2e-16L) << "sin " << x[i];
        EXPECT_LE(std::fabs(static_cast<long double>(c[i]) - std::cos(xl)), 2e-16L) << "cos " << x[i];
        // Exact where the C library is exact too.
        if (x[i] == 0.0) {
            EXPECT_TRUE(s[i] == 0.0 && c[i] == 1.0);
        }
        if (std::fabs(x[i]) < 1e-8) {
            EXPECT_EQ(s[i], x[i]) << x[i];
        }
    }
}

TEST(VectorSincos, ArgumentsBeyondTheReductionGoToTheCLibrary)
{
    constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[] = {std::nextafter(kVectorSincosLimit, inf), -1.5e6, 1e22, -1e300,
                          std::numeric_limits<double>::max(),      inf,    -inf, nan};
    // Each odd argument alone among ordinary ones, in every lane of a block of four and in the
    // tail; the ordinary ones must keep their values.
    for (double v : odd)
        for (std::size_t at = 0; at < 7; ++at) {
            std::vector<double> x = {0.3, -2.5, 7.0, 1e5, -0.7, 12.0, 2.0};
            x[at] = v;
            std::vector<double> s(x.size()), c(x.size());
            vector_sincos(x.data(), s.data(), c.data(), static_cast<int>(x.size()));
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (i != at) {
                    EXPECT_NEAR(s[i], std::sin(x[i]), 3e-16) << "sin " << x[i] << " beside " << v;
                    EXPECT_NEAR(c[i], std::cos(x[i]), 3e-16) << "cos " << x[i] << " beside " << v;
                } else if (std::isfinite(v)) {
                    EXPECT_TRUE(same_bits(s[i], std::sin(v))) << "sin " << v << " in lane " << at;
                    EXPECT_TRUE(same_bits(c[i], std::cos(v))) << "cos " << v << " in lane " << at;
                } else {
                    EXPECT_TRUE(std::isnan(s[i]) && std::isnan(c[i])) << v << " in lane " << at;
                }
            }
        }
}

// The fill's sums must come out the same whatever processor or thread computes them, and a value
// must not change with its place in the array (full block of four, or the tail).
TEST(VectorSincos, SameBitsOnEveryPathAndInEveryPlace)
{
    const std::vector<double> x = awkward_arguments();
    const int n = static_cast<int>(x.size());
    std::vector<double> s(x.size()), c(x.size()), s0(x.size()), c0(x.size());
    vector_sincos(x.data(), s.data(), c.data(), n);
    vector_sincos_baseline(x.data(), s0.data(), c0.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(same_bits(s[i], s0[i]) && same_bits(c[i], c0[i])) << "paths differ at " << x[i];
        // The same argument alone: a tail of one, on both paths.
        double s1 = 0, c1 = 0, s2 = 0, c2 = 0;
        vector_sincos(&x[i], &s1, &c1, 1);
        vector_sincos_baseline(&x[i], &s2, &c2, 1);
        ASSERT_TRUE(same_bits(s1, s[i]) && same_bits(c1, c[i]) && same_bits(s2, s[i]) && same_bits(c2, c[i]))
            << "a lone argument differs at " << x[i];
    }
    // Nothing is written past n, nor for n <= 0.
    std::vector<double> s3(6, 42.0), c3(6, 42.0);
    vector_sincos(x.data(), s3.data(), c3.data(), 5);
    vector_sincos(x.data(), s3.data() + 5, c3.data() + 5, 0);
    vector_sincos(x.data(), s3.data() + 5, c3.data() + 5, -3);
    EXPECT_EQ(s3[5], 42.0);
    EXPECT_EQ(c3[5], 42.0);
    EXPECT_TRUE(same_bits(s3[4], s[4]) && same_bits(c3[4], c[4]));
}

}  // namespace
