// Physics of the joined exterior solution on an open-ended guide in a closed metal body: power
// radiated over the sphere equals the power the guide delivers, the reflection converges with
// the mesh, and the solution moves continuously as the rim around the aperture shrinks.
#include <gtest/gtest.h>

#include <cmath>

#include "exterior_test_support.h"

#include "util/constants.h"

namespace zoral {
namespace {

using test::GuideRun;

struct Solved {
    cplx r;
    double radiated = 0;  // watts per watt incident
    double directivity = 0;
};

// With power-normalised modes the pattern functions are rms fields: the radiated power is
// (1/eta0) times the integral of |E|^2 r^2 over the sphere; an order-1 pattern varies as cos phi
// (theta part) and sin phi (phi part), which leaves pi times the theta integral.
Solved solve(double freq, double rim, int n, const char* which = "exterior")
{
    GuideRun g(0.012, freq, 10);
    test::Pattern p(721);
    int status = -1;
    if (std::string(which) == "interior") {
        EXPECT_EQ(g.interior_only(), 0);
        INTERIOR_MM_FF(g.run, 1, g.k, p.m(), p.s.data(), p.c.data(), p.p.data(), status);
    } else {
        EXPECT_EQ(g.with_exterior(test::guide_exterior(0.012, rim, 0.03, {n, 4, 2 * n, n})), 0);
        EXTERIOR_MOM_FF(g.run, 1, g.k, p.m(), p.s.data(), p.c.data(), p.p.data(), status);
    }
    EXPECT_EQ(status, 0);
    Solved s;
    s.r = g.run.refl_coef[0];
    const double integral = p.power_integral();
    s.radiated = pi / eta0 * integral;
    s.directivity = 10 * std::log10(4 * std::norm(p.p[0]) / integral);
    return s;
}

TEST(ExteriorPhysics, RadiatedPowerEqualsDeliveredPower)
{
    // Perfectly conducting walls: what is not reflected must leave through the sphere.
    for (double f : {9e9, 12e9, 20e9})
        for (int n : {8, 16}) {
            const Solved s = solve(f, 0.001, n);
            EXPECT_NEAR(s.radiated / (1 - std::norm(s.r)), 1.0, 0.01) << f << " Hz, " << n;
        }
}

TEST(ExteriorPhysics, ReflectionConvergesWithTheMesh)
{
    const Solved coarse = solve(12e9, 0.001, 8), fine = solve(12e9, 0.001, 16), finer = solve(12e9, 0.001, 32);
    EXPECT_LT(std::abs(finer.r - fine.r), std::abs(fine.r - coarse.r) + 1e-4);
    EXPECT_LT(std::abs(finer.r - fine.r), 2e-3);
    // An open guide of ka = 3 reflects a few per cent of the TE11 amplitude, near cut-off far more.
    EXPECT_LT(std::abs(finer.r), 0.06);
    EXPECT_GT(std::abs(solve(9e9, 0.001, 16).r), 2 * std::abs(finer.r));
}

TEST(ExteriorPhysics, ContinuousAsTheRimShrinks)
{
    // Halving the rim width repeatedly: the changes shrink, so the solution has a limit at the
    // bare guide wall rather than a jump.
    std::vector<Solved> s;
    for (double rim : {0.002, 0.001, 0.0005, 0.00025})
        s.push_back(solve(12e9, rim, 12));
    for (std::size_t i = 2; i < s.size(); ++i) {
        EXPECT_LT(std::abs(s[i].r - s[i - 1].r), std::abs(s[i - 1].r - s[i - 2].r));
        EXPECT_LT(std::abs(s[i].directivity - s[i - 1].directivity),
                  std::abs(s[i - 1].directivity - s[i - 2].directivity) + 1e-3);
    }
    // Toward the bare rim the pattern approaches the aperture-mode radiation of the guide alone;
    // that model leaves out the currents on the outside, worth some tenths of a dB at ka = 3.
    const Solved interior = solve(12e9, 0, 0, "interior");
    EXPECT_NEAR(s.back().directivity, interior.directivity, 1.0);
}

}  // namespace
}  // namespace zoral
