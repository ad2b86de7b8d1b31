// swe_numerics_test.cpp — spherical-wave numerics against closed forms and the C++ library's special
// functions, and the coefficient solver against the field synthesis (random band-limited sets).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "class/field_storage/swe_numerics/swe_numerics.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;
constexpr cplx I{0.0, 1.0};

// Position (0-based) of Q(s, m, n) in a list laid out for nmax.
std::size_t q_index(int nmax, int s, int m, int n)
{
    // Orders are stored by rising |m|, and within an order by rising n from max(1, |m|). An m = 0
    // degree holds two entries, s = 1 and 2; other degrees hold four, the -m pair before the +m
    // pair. For nmax = 4, Q(2,-1,1) lies at 8 + 0 + 0 + 1 = 9 and Q(2,+1,1) at 11. The result
    // depends on nmax, so a list must be indexed with the nmax it was laid out for.
    const int am = std::abs(m);
    const int start = SWE_NCOEF_UPTO(nmax, am - 1);
    if (am == 0)
        return static_cast<std::size_t>(start + 2 * (n - 1) + (s - 1));
    return static_cast<std::size_t>(start + 4 * (n - am) + (m < 0 ? 0 : 2) + (s - 1));
}

TEST(SweCounts, BlockBoundaries)
{
    struct Case {
        int n, m, upto, of_m;
    };
    // For nmax = 4 the blocks hold 8, 16, 12, 8 and 4 entries, so the running totals reach 44 at m
    // = 3 and 48 at m = 4. An order beyond nmax gives 0 from both functions, not the full total.
    // The value 0 at m = -1 is what lets q_index find the start of the m = 0 block.
    constexpr Case cases[] = {{4, -1, 0, 0}, {4, 0, 8, 8}, {4, 3, 44, 8}, {4, 4, 48, 4}, {4, 5, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "," + std::to_string(c.m));
        EXPECT_EQ(SWE_NCOEF_UPTO(c.n, c.m), c.upto);
        EXPECT_EQ(SWE_NCOEF_OF_M(c.n, c.m), c.of_m);
    }
    // All three values fit sqrt(n(n+1)/(2n+1) * (n+m)!/(n-m)!); for n = 2, m = 1 that is sqrt(6/5
    // * 6) = sqrt(36/5).
    EXPECT_NEAR(SWE_AB_FACTOR(1, 0), std::sqrt(2.0 / 3.0), 1e-15);
    EXPECT_NEAR(SWE_AB_FACTOR(1, 1), std::sqrt(4.0 / 3.0), 1e-15);
    EXPECT_NEAR(SWE_AB_FACTOR(2, 1), std::sqrt(36.0 / 5.0), 1e-14);
}

double factorial_ratio(int n, int m)  // (n-m)!/(n+m)!
{
    // Dividing by the 2m factors that do not cancel avoids forming the full factorials. For n = 3,
    // m = 2 the factors 2 to 5 give 1/120 = 1!/5!, and m = 0 leaves the loop empty and returns 1.
    // It needs m <= n, which the caller ensures by skipping lower degrees.
    double r = 1.0;
    for (int k = n - m + 1; k <= n + m; ++k)
        r /= k;
    return r;
}

TEST(SweLegendre, MatchesLibraryLegendreAndItsDerivative)
{
    for (double theta : {0.0, 0.3, std::numbers::pi / 3, 1.5, 2.9, std::numbers::pi}) {
        for (int m = 0; m <= 6; ++m) {
            const int nmax = std::max(10, m + 1);
            std::vector<double> p, ps, dp, p1, ps1, dp1, p2, ps2, dp2;
            int st = 0;
            NASSLE(0, m, nmax, theta, p, ps, dp, st);
            ASSERT_EQ(st, 0);
            // The step for a central difference of P, the reference for dp. At theta = 0 and pi
            // one of the two points lies just outside [0, pi], so the comparison relies on NASSLE
            // continuing smoothly past the poles.
            constexpr double h = 1e-6;
            NASSLE(0, m, nmax, theta + h, p1, ps1, dp1, st);
            NASSLE(0, m, nmax, theta - h, p2, ps2, dp2, st);
            for (int n = 1; n <= nmax; ++n) {
                SCOPED_TRACE("theta " + std::to_string(theta) + " m " + std::to_string(m) + " n " + std::to_string(n));
                const auto k = static_cast<std::size_t>(n);
                if (n < m) {
                    EXPECT_EQ(p[k], 0.0);
                    continue;
                }
                // This factor makes the integral of P squared over cos(theta) equal to 1. For n =
                // 1, m = 0 it is sqrt(3/2), which at pi/3 gives the 0.612372 checked further down.
                const double norm = std::sqrt((2.0 * n + 1) / 2 * factorial_ratio(n, m));
                // The library's functions carry no (-1)^m phase either.
                const double oracle = norm * std::assoc_legendre(n, m, std::cos(theta));
                EXPECT_NEAR(p[k], oracle, 1e-12 * std::max(1.0, std::abs(oracle)));
                EXPECT_NEAR(dp[k], (p1[k] - p2[k]) / (2 * h), 1e-6 * std::max(1.0, std::abs(dp[k])));
                // P/sin(theta) is defined as 0 for m = 0, and is finite on the axis.
                const double s = std::sin(theta);
                // For m > 1, P/sin(theta) falls to 0 on the axis like sin(theta)^(m-1). A
                // threshold is used because the computed sin(pi) is tiny but not zero, and
                // dividing by it would give a useless reference. For m = 1 near the axis neither
                // branch applies; the closed values at theta = 0 below cover that limit at one
                // pole.
                if (m == 0 || (s < 1e-3 && m != 1)) {
                    EXPECT_NEAR(ps[k], 0.0, 1e-12);
                } else if (s > 1e-3) {
                    EXPECT_NEAR(ps[k], p[k] / s, 1e-12 * std::max(1.0, std::abs(ps[k])));
                }
            }
        }
    }
    // Closed values at theta = pi/3 and the finite P/sin(theta) of m = 1 on the axis.
    std::vector<double> p, ps, dp;
    int st = 0;
    NASSLE(0, 0, 2, std::numbers::pi / 3, p, ps, dp, st);
    EXPECT_NEAR(p[1], 0.6123724356957946, 1e-15);
    EXPECT_NEAR(p[2], -0.1976423537605234, 1e-15);
    EXPECT_NEAR(dp[1], -1.060660171779821, 1e-14);
    EXPECT_NEAR(dp[2], -2.053959590644373, 1e-14);
    NASSLE(0, 1, 3, 0.0, p, ps, dp, st);
    // On the axis the unnormalised ratio for m = 1 tends to n(n+1)/2. With the normalisation, n =
    // 2 gives 3 * sqrt(2.5 / 6) = 1.936492.
    EXPECT_NEAR(ps[1], 0.8660254037844386, 1e-15);
    EXPECT_NEAR(ps[2], 1.936491673103708, 1e-14);
    EXPECT_NEAR(ps[3], 3.240370349203930, 1e-14);
    NASSLE(0, 3, 2, 0.5, p, ps, dp, st);
    EXPECT_EQ(st, 1);  // max(1, m) > nmax
}

TEST(SweRadial, BesselFunctionsMatchTheLibrary)
{
    // The arguments lie on both sides of nmax = 10, and 9.9, 10.0 and 10.1 closely bracket the
    // point where the method changes.
    for (double x : {0.5, 1.0, 2.0, 5.0, 9.9, 10.0, 10.1, 25.0}) {
        constexpr int nmax = 10;
        double j[nmax + 1], y[nmax + 1], dj[nmax + 1], dy[nmax + 1];
        SPHERICAL_BESSEL_JY(x, nmax, j, y, dj, dy);
        for (int n = 0; n <= nmax; ++n) {
            SCOPED_TRACE("x " + std::to_string(x) + " n " + std::to_string(n));
            const double jo = std::sph_bessel(n, x), yo = std::sph_neumann(n, x);
            // Miller's start index leaves ~1e-10 just below x = nmax, where the two methods meet.
            const double tol = x > nmax - 2 && x <= nmax ? 1e-8 : 1e-12;
            // The bound is relative, with a 1e-15 floor because j can become very small. The
            // looser 1e-8 applies to 9.9 and 10.0 only, and only to j and its derivative.
            EXPECT_NEAR(j[n], jo, tol * std::abs(jo) + 1e-15);
            EXPECT_NEAR(y[n], yo, 1e-12 * std::abs(yo));
            // (1/x) d(x z)/dx = z_{n-1} - n/x z_n
            if (n >= 1) {
                // Order 0 is left out because the recurrence would need z_{-1}, and the library
                // functions take an unsigned order, so n - 1 would wrap.
                EXPECT_NEAR(dj[n], std::sph_bessel(n - 1, x) - n / x * jo, 10 * tol * std::abs(dj[n]) + 1e-15);
                EXPECT_NEAR(dy[n], std::sph_neumann(n - 1, x) - n / x * yo, 1e-11 * std::abs(dy[n]));
            }
        }
    }
}

TEST(SweRadial, RadialFunctionsClosedForms)
{
    std::vector<cplx> r1, r2;
    int st = 0;
    for (double x : {0.7, 2.0, 13.0}) {
        ZNYN(0, x, 2, 1, r1, r2, st);
        ASSERT_EQ(st, 0);
        // r1 is -i x e^{ix} h_n(x) and r2 is e^{ix} d(x h_n)/dx, with h_n the spherical Hankel
        // function of the second kind. Taking out the phase and the 1/x decay leaves polynomials
        // in 1/x. As x grows, both tend to i^n, the same values that the call with a negative
        // radius returns.
        const cplx want1[3] = {1.0, 1 / x + I, (3 / (x * x) - 1) + 3.0 * I / x};
        const cplx want2[3] = {1.0, 1 / x + I * (1 - 1 / (x * x)), (6 / (x * x) - 1) + I * (3 / x - 6 / (x * x * x))};
        for (int n = 0; n < 3; ++n) {
            EXPECT_NEAR(std::abs(r1[static_cast<std::size_t>(n)] - want1[n]), 0.0, 1e-13);
            EXPECT_NEAR(std::abs(r2[static_cast<std::size_t>(n)] - want2[n]), 0.0, 1e-13);
        }
    }
    ZNYN(0, -1.0, 3, 1, r1, r2, st);  // no radius: far-field values i^n
    EXPECT_EQ(r1[3], cplx(0, -1));
    EXPECT_EQ(r2[2], cplx(-1, 0));
    ZNYN(0, 2.0, 0, 1, r1, r2, st);
    EXPECT_EQ(st, 1);
}

TEST(SweFft, EqualsTheDefiningSumAlongTheLastDimension)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> d;
    // The lengths include 1, the primes 2, 3 and 7, and composites with the large factor 31 (62
    // and 124), so a transform limited to small factors would not pass.
    for (int n : {1, 2, 3, 6, 7, 12, 62, 124, 30}) {
        const int batch = 3;
        std::vector<cplx> x(static_cast<std::size_t>(batch * n));
        for (cplx& v : x)
            v = {d(gen), d(gen)};
        for (int sign : {-1, 1}) {
            // The transform overwrites its input, so each sign starts from a fresh copy while x
            // stays intact for the direct sum. Neither sign divides by n. The first dimension runs
            // fastest, so entry j of batch b is at b + batch * j.
            std::vector<cplx> y = x;
            const int dims[2] = {batch, n};
            FFT_LAST_DIM(y.data(), dims, 2, sign);
            for (int b = 0; b < batch; ++b)
                for (int k = 0; k < n; ++k) {
                    cplx sum{};
                    for (int j = 0; j < n; ++j)
                        sum += x[static_cast<std::size_t>(b + batch * j)] *
                               std::polar(1.0, sign * 2 * std::numbers::pi * j * k / n);
                    EXPECT_NEAR(std::abs(y[static_cast<std::size_t>(b + batch * k)] - sum), 0.0, 1e-12 * n);
                }
        }
    }
}

// Samples of e1(theta, phi), e2(theta, phi) on the swe sphere.
template <class F1, class F2>
void sample(int ntheta, int nphi, F1 f1, F2 f2, std::vector<cplx>& e1, std::vector<cplx>& e2)
{
    // Theta runs fastest and includes both poles, while phi stops one step short of 2 pi. A 5 by 8
    // grid therefore has steps of pi/4 in both angles. The division by ntheta - 1 needs ntheta to
    // be at least 2.
    e1.assign(static_cast<std::size_t>(ntheta * nphi), {});
    e2 = e1;
    for (int k = 0; k < nphi; ++k)
        for (int i = 0; i < ntheta; ++i) {
            const double t = i * std::numbers::pi / (ntheta - 1), p = 2 * std::numbers::pi * k / nphi;
            e1[static_cast<std::size_t>(i + ntheta * k)] = f1(t, p);
            e2[static_cast<std::size_t>(i + ntheta * k)] = f2(t, p);
        }
}

// A far field given by its theta and phi components, with one coefficient it must produce at (s,
// m, n). Plain function pointers are enough because the lambdas capture nothing.
struct DipoleCase {
    const char* name;
    cplx (*e1)(double, double);
    cplx (*e2)(double, double);
    int s, m, n;
    cplx q;
};
// It has to stay above kDipoles, whose initialisers read it.
const double r3 = 1 / std::sqrt(3.0);
// A field along z has m = 0 only, so its single coefficient carries the whole power: |q|^2 = 2/3.
// The x and y fields split evenly between m = -1 and m = +1, with 1/3 each, which is why their
// magnitudes are 1/sqrt(3). The x electric field appears twice so that both of its coefficients
// are checked, and they have opposite signs.
const DipoleCase kDipoles[] = {
    {"z electric", [](double t, double) -> cplx { return std::sin(t); }, [](double, double) -> cplx { return 0.0; }, 2,
     0, 1, -I* std::sqrt(2.0 / 3.0)},
    {"z magnetic", [](double, double) -> cplx { return 0.0; }, [](double t, double) -> cplx { return std::sin(t); }, 1,
     0, 1, -std::sqrt(2.0 / 3.0)},
    {"x electric, m -1", [](double t, double p) -> cplx { return std::cos(t) * std::cos(p); },
     [](double, double p) -> cplx { return -std::sin(p); }, 2, -1, 1, I* r3},
    {"x electric, m +1", [](double t, double p) -> cplx { return std::cos(t) * std::cos(p); },
     [](double, double p) -> cplx { return -std::sin(p); }, 2, 1, 1, -I* r3},
    {"y electric", [](double t, double p) -> cplx { return std::cos(t) * std::sin(p); },
     [](double, double p) -> cplx { return std::cos(p); }, 2, 1, 1, -r3},
    {"x magnetic", [](double, double p) -> cplx { return std::cos(p); },
     [](double t, double p) -> cplx { return -std::cos(t) * std::sin(p); }, 1, -1, 1, -I* r3},
};

TEST(SweCoefficients, DipolesGiveTheirSingleModeAndPowerTwoThirds)
{
    for (const DipoleCase& c : kDipoles) {
        SCOPED_TRACE(c.name);
        std::vector<cplx> e1, e2;
        sample(5, 8, c.e1, c.e2, e1, e2);
        SWE_COEFFICIENTS q;
        int st = 0;
        SWE_QCOEF(0, e1, e2, 5, 8, "far", 0.0, "off", q, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(q.nmax, 4);
        EXPECT_EQ(q.mmax, 3);
        EXPECT_EQ(q.count, 44);
        EXPECT_NEAR(q.total_power, 2.0 / 3.0, 1e-14);
        // Only the listed coefficient is compared by value. For m other than 0 the loop below
        // passes over its -m partner, which is also nonzero; everything else must vanish.
        const std::size_t at = q_index(4, c.s, c.m, c.n);
        EXPECT_NEAR(std::abs(q.q[at] - c.q), 0.0, 1e-13);
        for (std::size_t i = 0; i < q.q.size(); ++i)
            if (i != at && (c.m == 0 || i != q_index(4, c.s, -c.m, c.n))) {
                EXPECT_LT(std::abs(q.q[i]), 1e-13) << "coefficient " << i;
            }
    }
    // Normalised to unit power the z dipole's coefficient is -i.
    std::vector<cplx> e1, e2;
    sample(5, 8, kDipoles[0].e1, kDipoles[0].e2, e1, e2);
    SWE_COEFFICIENTS q;
    int st = 0;
    // Normalising divides the coefficients by the square root of the total power, here sqrt(2/3),
    // which cancels the magnitude seen in the unnormalised case.
    SWE_QCOEF(0, e1, e2, 5, 8, "far", 0.0, "on", q, st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(std::abs(q.q[q_index(4, 2, 0, 1)] - (-I)), 0.0, 1e-13);
}

TEST(SweCoefficients, ZeroFieldCannotBeNormalised)
{
    std::vector<cplx> e1(12, cplx{}), e2(12, cplx{});
    SWE_COEFFICIENTS q;
    int st = 0;
    // The total power is 0, so there is nothing to scale by, and the solver reports status 1.
    SWE_QCOEF(0, e1, e2, 3, 4, "far", 0.0, "on", q, st);
    EXPECT_EQ(st, 1);
}

TEST(SweCoefficients, TruncationFollowsTheSampling)
{
    struct Case {
        int ntheta, nphi;
        const char* near_far;
        double kr0;
        int nmax, mmax;
    };
    // In the first case the radius sets the limit: nmax is 3 + 10 = 13, though 37 polar samples
    // would allow 36. In the second the samples allow only 9 - 1 = 8. The azimuth allows nphi/2 -
    // 1 orders, but mmax cannot exceed nmax, so 8 azimuth samples with nmax = 2 give 2 and not 3.
    constexpr Case cases[] = {
        {37, 4, "near", 3.2, 13, 1}, {9, 4, "near", 3.2, 8, 1}, {3, 4, "far", 0, 2, 1}, {3, 8, "far", 0, 2, 2}};
    for (const Case& c : cases) {
        std::vector<cplx> e1(static_cast<std::size_t>(c.ntheta * c.nphi), 1.0), e2 = e1;
        SWE_COEFFICIENTS q;
        int st = 0;
        SWE_QCOEF(0, e1, e2, c.ntheta, c.nphi, c.near_far, c.kr0, "off", q, st);
        EXPECT_EQ(q.nmax, c.nmax);
        EXPECT_EQ(q.mmax, c.mmax);
        // A full great circle passes through theta from 0 to pi and back, and the two poles are
        // counted once each.
        EXPECT_EQ(q.circle, 2 * (c.ntheta - 1));
    }
}

TEST(SweField, SingleModeIsTheDipolePattern)
{
    SWE_COEFFICIENTS c;
    c.nmax = c.layout_nmax = 1;
    c.mmax = 0;
    c.q = {0.0, 1.0};  // Q(2, 0, 1) = 1
    std::array<cplx, 3> e, h;
    int st = 0;
    SWE_COEF_FIELD(0, c, 0.0, 0.7, 0.3, 2, 1, e, h, st);
    ASSERT_EQ(st, 0);
    // The magnitude is sqrt(3/2) * sin(0.7) = 0.789002, the normalised dipole pattern; a
    // theta-directed field has no phi component.
    EXPECT_NEAR(std::abs(e[1] - (-0.789002308504113 * I)), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(e[2]), 0.0, 1e-15);
    EXPECT_EQ(h[1], cplx{});  // E only
    SWE_COEF_FIELD(0, c, 0.0, 0.7, 0.3, 2, 1, e, h, st, 2);
    EXPECT_EQ(st, 1);  // more polar indices than the layout holds
}

// A random expansion with n <= nmax, |m| <= mmax, laid out for nmax.
SWE_COEFFICIENTS random_expansion(int nmax, int mmax, unsigned seed)
{
    // A fixed seed makes the set repeatable. Every slot is filled, both signs of m included, and
    // layout_nmax equals nmax, so q_index(nmax, ...) addresses the list.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    SWE_COEFFICIENTS c;
    c.nmax = c.layout_nmax = nmax;
    c.mmax = mmax;
    c.q.resize(static_cast<std::size_t>(SWE_NCOEF_UPTO(nmax, mmax)));
    for (cplx& q : c.q)
        q = {d(gen), d(gen)};
    c.excluded.assign(static_cast<std::size_t>(mmax) + 1, 0);
    return c;
}

// Field of c sampled on the swe sphere (conjugated theta and phi components), solved again.
SWE_COEFFICIENTS round_trip(const SWE_COEFFICIENTS& c, int ntheta, int nphi, int kind, double kr)
{
    // The synthesis is evaluated point by point in the same grid order as sample(). Its first
    // component, e[0], is not used: the solver needs only the two tangential ones. Because the
    // samples are conjugated, the solved coefficients come out as conjugates too.
    std::vector<cplx> e1(static_cast<std::size_t>(ntheta * nphi)), e2 = e1;
    for (int k = 0; k < nphi; ++k)
        for (int i = 0; i < ntheta; ++i) {
            std::array<cplx, 3> e, h;
            int st = 0;
            SWE_COEF_FIELD(0, c, kr, i * std::numbers::pi / (ntheta - 1), 2 * std::numbers::pi * k / nphi, kind, 1, e,
                           h, st);
            EXPECT_EQ(st, 0);
            e1[static_cast<std::size_t>(i + ntheta * k)] = std::conj(e[1]);
            e2[static_cast<std::size_t>(i + ntheta * k)] = std::conj(e[2]);
        }
    SWE_COEFFICIENTS out;
    int st = 0;
    SWE_QCOEF(0, e1, e2, ntheta, nphi, kind == 1 ? "near" : "far", kr, "off", out, st);
    EXPECT_EQ(st, 0);
    return out;
}

struct RoundTripCase {
    const char* name;
    int ntheta, nphi, kind;
    double kr;
    int nmax, mmax;  // of the random set
};
// Each set fits its grid: nmax is at most ntheta - 2 and mmax equals nphi/2 - 1. The 7x8 grid, for
// example, resolves n up to 6 and |m| up to 3, and the set uses 5 and 3. A set beyond these limits
// would alias into lower modes and the comparison would fail.
constexpr RoundTripCase kRoundTrips[] = {
    {"far 7x8", 7, 8, 2, 0.0, 5, 3},        {"far 6x10", 6, 10, 2, 0.0, 4, 4},    {"far 12x16", 12, 16, 2, 0.0, 10, 7},
    {"near kr 10.5", 7, 10, 1, 10.5, 4, 4}, {"near kr 6.3", 8, 12, 1, 6.3, 6, 5},
};

TEST(SweRoundTrip, SynthesisedFieldGivesBackTheConjugateCoefficients)
{
    for (const RoundTripCase& t : kRoundTrips) {
        SCOPED_TRACE(t.name);
        const SWE_COEFFICIENTS c = random_expansion(t.nmax, t.mmax, 11);
        const SWE_COEFFICIENTS got = round_trip(c, t.ntheta, t.nphi, t.kind, t.kr);
        // Near-field samples carry the spherical wave's own phase and spreading: x e^{-ix} once removed.
        const cplx factor = t.kind == 1 ? t.kr * std::polar(1.0, -t.kr) : cplx{1.0};
        double worst = 0.0, power = 0.0;
        for (int n = 1; n <= got.nmax; ++n)
            for (int m = -std::min(n, got.mmax); m <= std::min(n, got.mmax); ++m)
                for (int s = 1; s <= 2; ++s) {
                    // The solved set may reach higher degrees than the random one, and those extra
                    // modes must come back as zero. The two lists are laid out for different nmax
                    // values, so each is indexed with its own.
                    const bool inside = n <= t.nmax && std::abs(m) <= t.mmax;
                    const cplx want = inside ? std::conj(c.q[q_index(t.nmax, s, m, n)]) * factor : cplx{};
                    worst = std::max(worst, std::abs(got.q[q_index(got.nmax, s, m, n)] - want));
                    power += std::norm(want);
                }
        // The allowed error grows with |factor|, which is kr for near-field cases, since the
        // wanted coefficients are scaled by it.
        EXPECT_LT(worst, 1e-12 * std::max(1.0, std::abs(factor)));
        // This ties total_power to the plain sum of |Q|^2 over all modes, without a factor of one
        // half.
        EXPECT_NEAR(got.total_power, power, 1e-11 * power);
    }
}

}  // namespace
}  // namespace zoral
