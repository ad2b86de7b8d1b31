// quadrature_root_test.cpp — Gauss-Legendre rules against the exact integrals of polynomials and
// of smooth functions, and the bracketing zero finder against known roots and its statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "util/quadrature.h"
#include "util/root_finding.h"

namespace zoral {
namespace {

TEST(Quadrature, GaussLegendreIntegratesPolynomialsExactly)
{
    std::vector<double> x(100), w(100);
    GAUSS_LEGENDRE(100, x.data(), w.data());
    double sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += w[i];
        EXPECT_DOUBLE_EQ(x[i], -x[99 - i]);
        if (i > 0) {
            EXPECT_LT(x[i - 1], x[i]);
        }
    }
    EXPECT_EQ(sum, 2.0);
    for (int p : {2, 10, 60, 198}) {  // exact up to degree 199
        double q = 0;
        for (int i = 0; i < 100; ++i)
            q += w[i] * std::pow(x[i], p);
        EXPECT_NEAR(q, 2.0 / (p + 1), 1e-13) << p;
    }
    double x1 = 1, w1 = 0;
    GAUSS_LEGENDRE(1, &x1, &w1);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(w1, 2.0);
}

// An n-point rule is exact for every monomial up to degree 2n-1 (odd ones vanish by symmetry) and
// no longer exact at degree 2n, where its error has a closed form.
TEST(Quadrature, ExactToDegreeTwoNMinusOne)
{
    for (int n : {1, 2, 3, 4, 5, 7, 12, 31}) {
        SCOPED_TRACE(n);
        std::vector<double> x(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
        GAUSS_LEGENDRE(n, x.data(), w.data());
        for (int p = 0; p <= 2 * n; ++p) {
            double q = 0;
            for (int i = 0; i < n; ++i)
                q += w[static_cast<std::size_t>(i)] * std::pow(x[static_cast<std::size_t>(i)], p);
            const double exact = p % 2 == 1 ? 0.0 : 2.0 / (p + 1);
            if (p < 2 * n)
                EXPECT_NEAR(q, exact, 1e-14) << "degree " << p;
            else  // the error term 2^(2n+1) (n!)^4 / ((2n+1) ((2n)!)^3) times the 2n-th derivative (2n)!
                EXPECT_NEAR(exact - q,
                            std::exp((2 * n + 1) * std::log(2.0) + 4 * std::lgamma(n + 1.0) - std::log(2.0 * n + 1) -
                                     2 * std::lgamma(2 * n + 1.0)),
                            1e-13)
                    << "degree " << p;
        }
    }
    // The three-point rule in closed form: nodes 0, ±sqrt(3/5), weights 8/9 and 5/9.
    double x3[3], w3[3];
    GAUSS_LEGENDRE(3, x3, w3);
    EXPECT_NEAR(x3[2], std::sqrt(0.6), 1e-15);
    EXPECT_EQ(x3[1], 0.0);
    EXPECT_NEAR(w3[1], 8.0 / 9.0, 1e-15);
    EXPECT_NEAR(w3[0], 5.0 / 9.0, 1e-15);
    // A smooth integrand mapped onto [0, pi]: the integral of sin is 2.
    std::vector<double> x(20), w(20);
    GAUSS_LEGENDRE(20, x.data(), w.data());
    double q = 0;
    for (int i = 0; i < 20; ++i)
        q += w[static_cast<std::size_t>(i)] * std::sin((x[static_cast<std::size_t>(i)] + 1) * std::numbers::pi / 2);
    EXPECT_NEAR(q * std::numbers::pi / 2, 2.0, 1e-14);
    double untouched = 7.0;
    GAUSS_LEGENDRE(0, &untouched, &untouched);
    EXPECT_EQ(untouched, 7.0);
}

struct RootCase {
    const char* what;
    double (*f)(double);
    double x0, h, x_max, root;
};

TEST(RootFinding, FindsTheFirstKnownRoot)
{
    const RootCase cases[] = {
        {"cube root of two", [](double x) { return x * x * x - 2.0; }, 0.0, 0.3, 5.0, std::cbrt(2.0)},
        {"log of three", [](double x) { return std::exp(x) - 3.0; }, -1.0, 0.25, 4.0, std::log(3.0)},
        {"first of several: sin from 0.5", [](double x) { return std::sin(x); }, 0.5, 1.0, 20.0, std::numbers::pi},
        {"falling through zero", [](double x) { return 1.0 - x * x; }, 0.0, 0.7, 3.0, 1.0},
        {"flat near the root", [](double x) { return std::pow(x - 1.5, 3) + 1e-3 * (x - 1.5); }, 0.0, 0.4, 3.0, 1.5},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const double r = ZERO_IN_INTERVAL(c.f, c.x0, c.h, c.x_max, 1e-13, status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(r, c.root, 1e-11 * std::max(1.0, std::abs(c.root)));
    }
}

TEST(RootFinding, StatusesAndEdgeResults)
{
    const auto cosine = [](double x) { return std::cos(x); };
    const auto positive = [](double x) { return 1.0 + x * x; };
    const auto nan_fn = [](double) { return std::numeric_limits<double>::quiet_NaN(); };
    int status = -1;
    EXPECT_EQ(ZERO_IN_INTERVAL(cosine, 5, 1, 4, 1e-10, status), 0.0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ZERO_IN_INTERVAL(cosine, 1, 0, 4, 1e-10, status), 0.0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(ZERO_IN_INTERVAL(positive, 0, 1, 3.5, 1e-10, status), 4.0);  // first point past the end
    EXPECT_EQ(status, 3);
    EXPECT_EQ(ZERO_IN_INTERVAL([](double x) { return x - 2.0; }, 2.0, 1, 4, 1e-10, status), 2.0);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(ZERO_IN_INTERVAL(cosine, 0, 1, 4, 1e-12, status), std::numbers::pi / 2, 1e-11);
    EXPECT_EQ(status, 0);
    ZERO_IN_INTERVAL(nan_fn, 0, 1, 4, 1e-10, status);  // must end, not spin
    EXPECT_EQ(status, kZeroNoConvergence);
}

}  // namespace
}  // namespace zoral
