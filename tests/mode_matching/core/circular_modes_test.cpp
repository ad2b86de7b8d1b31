// circular_modes_test.cpp — eigenvalues against Bessel-zero tables, mode norms and orthogonality
// by quadrature of the mode fields, axial wavenumbers against the
// textbook wall-loss formula, and coaxial roots against an independent fine scan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/coaxial_modes.h"
#include "mm_test_support.h"
#include "util/constants.h"

namespace zoral {
namespace {

// Checks the circular-guide and coaxial mode routines against reference roots, finite differences,
// quadrature and closed formulas. Two kinds of state matter. CIRC_EIGENVALUE_SEARCH hands its
// roots to the caller, while CIRC_WAVEGUIDE_EIGENVALUES fills a shared table read through
// eigen_table(). The axial-wavenumber and mode-field calls take no azimuthal order, so a test must
// load that table for its order first. Coaxial roots are built from the circular roots of the same
// order and kept in a cache that tests clear when they need a fresh search.
struct ZeroCase {
    const char* mode;
    bool te;
    int n, m;
    double root;
};
// A&S Table 9.5: zeros of Jn (TM) and of J'n (TE, the zero of J'0 at the origin not counted).
constexpr ZeroCase kZeros[] = {
    {"TE01", true, 0, 1, 3.831705970207512},  {"TE02", true, 0, 2, 7.015586669815619},
    {"TM01", false, 0, 1, 2.404825557695773}, {"TM02", false, 0, 2, 5.520078110286311},
    {"TE11", true, 1, 1, 1.8411837813406593}, {"TE12", true, 1, 2, 5.331442773525033},
    {"TE13", true, 1, 3, 8.536316366346286},  {"TM11", false, 1, 1, 3.831705970207512},
    {"TM12", false, 1, 2, 7.015586669815619}, {"TM13", false, 1, 3, 10.17346813506272},
    {"TE21", true, 2, 1, 3.054236928227140},  {"TE22", true, 2, 2, 6.706133194158460},
    {"TM21", false, 2, 1, 5.135622301840683}, {"TE31", true, 3, 1, 4.201188941210528},
    {"TM32", false, 3, 2, 9.761023129981670}, {"TE41", true, 4, 1, 5.317553126083994},
    {"TM41", false, 4, 1, 7.588342434503805},
};

TEST(CircularWaveguide, EigenvaluesAreBesselZeros)
{
    for (const ZeroCase& c : kZeros) {
        SCOPED_TRACE(c.mode);
        std::vector<double> tm, te;
        // Starts at a value other than success, so a search that never set the status would fail
        // the assertion below.
        int status = -1;
        // Three roots per family are enough because no entry of kZeros has m above 3.
        CIRC_EIGENVALUE_SEARCH(c.n, 3, tm, te, status);
        ASSERT_EQ(status, 0);
        // m counts from 1 and the vectors from 0: TE12 has m = 2 and reads te[1], which should be
        // 5.3314.
        const double got = c.te ? te[c.m - 1] : tm[c.m - 1];
        EXPECT_NEAR(got, c.root, 1e-10 * c.root);
    }
}

TEST(CircularWaveguide, NegativeOrderAndEmptyCount)
{
    std::vector<double> tm, te;
    int status = 0;
    CIRC_EIGENVALUE_SEARCH(-1, 3, tm, te, status);
    EXPECT_EQ(status, 1);
    CIRC_WAVEGUIDE_EIGENVALUES(-1, 5, status);
    EXPECT_EQ(status, 1);
    // After a refused order the table must report no roots, so those of an earlier order cannot be
    // taken for the requested one.
    EXPECT_EQ(eigen_table().order, -1);
    EXPECT_EQ(eigen_table().count, 0);
    // A count of zero is a valid request, unlike a negative order: it succeeds, records the order
    // and holds no roots.
    CIRC_WAVEGUIDE_EIGENVALUES(2, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(eigen_table().order, 2);
    EXPECT_EQ(eigen_table().count, 0);
}

TEST(CircularWaveguide, EigenTableIsReusedForSameOrderAndSmallerCount)
{
    int status = 0;
    CIRC_WAVEGUIDE_EIGENVALUES(1, 5, status);
    ASSERT_EQ(status, 0);
    // The table outlives a single test, so the counter is compared with this starting value and
    // not with an absolute number.
    const int before = eigen_table().computations;
    // Five roots of order 1 are already held, so asking for two must not start another search.
    CIRC_WAVEGUIDE_EIGENVALUES(1, 2, status);
    EXPECT_EQ(eigen_table().computations, before);
    CIRC_WAVEGUIDE_EIGENVALUES(0, 2, status);  // another order recomputes
    EXPECT_EQ(eigen_table().computations, before + 1);
    CIRC_WAVEGUIDE_EIGENVALUES(0, 4, status);  // a larger count recomputes
    EXPECT_EQ(eigen_table().computations, before + 2);
    // The table must now hold order 0: its first TM root is that of TM01, not the 3.8317 of TM11
    // loaded at the start.
    EXPECT_NEAR(eigen_table().tm_roots[0], 2.404825557695773, 1e-10);
}

TEST(BesselDerivative, MatchesCentralDifferenceAndAxisValues)
{
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // The central difference errs by about h^2/6 = 1.7e-11 times the third derivative, plus
        // rounding of similar size, which leaves room under the 1e-9 tolerance.
        const double x = 2.7, h = 1e-5;
        const double fd = (bessel_j(n, x + h) - bessel_j(n, x - h)) / (2 * h);
        EXPECT_NEAR(BESSEL_J_DERIV(n, x), fd, 1e-9);
        const double fy = (bessel_y(n, x + h) - bessel_y(n, x - h)) / (2 * h);
        // The tolerance grows with the derivative because Y and its slope become large for higher
        // orders at this x; the floor of 1 keeps it from shrinking for small slopes.
        EXPECT_NEAR(BESSEL_Y_DERIV(n, x), fy, 1e-8 * std::max(1.0, std::abs(fy)));
        // J'n(0) is 1/2 for n = 1 and zero for the other orders. The usual form J(n-1) - n Jn / x
        // is 0/0 there, so the axis needs its own exact value.
        EXPECT_EQ(BESSEL_J_DERIV(n, 0.0), n == 1 ? 0.5 : 0.0);
    }
}

// ∫∫ e_i·e_j / (s_i s_j) dA over the guide is δ_ij: the power norm and the orthogonality of the
// mode fields, by Simpson in rho and the trapezoidal (spectrally exact) rule in phi.
TEST(CircularWaveguide, ModeFieldsArePowerNormalisedAndOrthogonal)
{
    // Here k0 a is about 9.43, above the largest root used (8.417 for TM22), so all modes
    // propagate and their impedance roots are real. The huge conductivity matches the zero wall
    // loss passed to the wavenumber calls.
    const double a = 0.015, k0 = 2 * pi * 30e9 / c0, sigma = 1e30;
    const double omega = c0 * k0;
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        const int count = 2;
        int status = 0;
        // Must precede the wavenumber and field calls of this pass, which depend on the order n
        // but are not given it.
        CIRC_WAVEGUIDE_EIGENVALUES(n, count, status);
        ASSERT_EQ(status, 0);
        const bool tm_plain = n == 0;  // sin(0·phi) would make the order-0 TM modes vanish
        // Column m: the 2·count modes, TE first; divided by the impedance roots to leave the
        // power-normalised transverse functions.
        std::vector<cplx> s(2 * count);
        for (int m = 1; m <= count; ++m) {
            cplx beta;
            AXIAL_WAVENUMBER_TE(beta, a, k0, 0.0, m);
            s[m - 1] = std::sqrt(omega * mu0 / beta);
            AXIAL_WAVENUMBER_TM(beta, a, k0, 0.0, m);
            s[count + m - 1] = std::sqrt(beta / (omega * eps0));
        }
        // The product of two modes of order n varies in phi no faster than cos(2n phi), that is
        // cos(4 phi) for n = 2, so 16 equal steps integrate it exactly.
        const int nphi = 16, panels = 600;
        std::vector<double> gram(4 * count * count, 0.0);
        for (int ip = 0; ip < nphi; ++ip) {
            const double phi = 2 * pi * ip / nphi;
            for (int p = 0; p < 4 * count * count; ++p) {
                // p runs through the 4 by 4 matrix in one loop: p = 6 gives i = 2 and j = 1, the
                // first TM mode against the second TE mode.
                const int i = p % (2 * count), j = p / (2 * count);
                const auto integrand = [&](double rho) {
                    std::vector<cplx> te(2 * count), tm(2 * count);
                    WAVEGUIDE_MODE_FIELD(count, a, k0, 1.0, 1.0, sigma, rho, phi, tm.data(), te.data(), false,
                                         tm_plain);
                    const auto field = [&](int m, int row) {
                        // The two transverse components of a mode lie side by side: with count 2,
                        // mode 3 is the second TM mode and reads tm[2] and tm[3].
                        return m < count ? te[2 * m + row] / s[m] : tm[2 * (m - count) + row] / s[m];
                    };
                    // The factor rho belongs to the area element rho drho dphi.
                    return rho * std::real(field(i, 0) * field(j, 0) + field(i, 1) * field(j, 1));
                };
                gram[p] += test::simpson(integrand, 0.0, a, panels) * (2 * pi / nphi);
            }
        }
        for (int p = 0; p < 4 * count * count; ++p) {
            const int i = p % (2 * count), j = p / (2 * count);
            // For order 0 the TE and TM families are polarised apart, so the Gram is still I.
            EXPECT_NEAR(gram[p], i == j ? 1.0 : 0.0, 1e-8) << "modes " << i << "," << j;
        }
    }
}

TEST(AxialWavenumber, LosslessClosedFormAndWallLossOfTextbook)
{
    int status = 0;
    CIRC_WAVEGUIDE_EIGENVALUES(1, 2, status);
    ASSERT_EQ(status, 0);
    // At 12 GHz k is about 251.5 per metre, between the cut-off values 184.1 of TE11 and 533.1 of
    // TE12, so one order gives both a propagating and an evanescent mode.
    const double a = 0.010, k = 2 * pi * 12e9 / c0;
    const double kc1 = 1.8411837813406593 / a, kc2 = 5.331442773525033 / a;
    cplx beta;
    AXIAL_WAVENUMBER_TE(beta, a, k, 0.0, 1);
    EXPECT_NEAR(beta.real(), std::sqrt(k * k - kc1 * kc1), 1e-12 * k);
    EXPECT_EQ(beta.imag(), 0.0);
    AXIAL_WAVENUMBER_TE(beta, a, k, 0.0, 2);  // below cut-off: purely negative imaginary
    EXPECT_NEAR(beta.imag(), -std::sqrt(kc2 * kc2 - k * k), 1e-12 * kc2);
    EXPECT_NEAR(beta.real(), 0.0, 1e-12);
    // Copper: TE11 attenuation alpha = Rs/(a k eta beta)·(kc^2 + k^2/(chi'^2 - 1)) (Pozar 3.4).
    const double sigma = 5.8e7, omega = c0 * k;
    // The wavenumber routine takes the skin depth relative to the radius: about 0.6 micrometres
    // over 10 mm, or 6e-5.
    const double delta = std::sqrt(2.0 / (omega * mu0 * sigma)) / a;
    AXIAL_WAVENUMBER_TE(beta, a, k, delta, 1);
    const double rs = std::sqrt(omega * mu0 / (2 * sigma));
    const double b0 = std::sqrt(k * k - kc1 * kc1);
    const double chi = 1.8411837813406593;
    const double alpha = rs / (a * k * eta0 * b0) * (kc1 * kc1 + k * k / (chi * chi - 1));
    // The formula is a first-order perturbation in the wall loss, hence a tolerance of one part in
    // a thousand. Attenuation is the negative imaginary part of beta.
    EXPECT_NEAR(-beta.imag(), alpha, 1e-3 * alpha);
    AXIAL_WAVENUMBER_TE(beta, a, k, delta, 2);
    // Only the sign is checked, since the attenuation formula divides by a real beta and does not
    // apply below cut-off.
    EXPECT_LT(beta.imag(), 0.0);
}

// Every zero of the coaxial characteristic functions below the last root returned, found by an
// independent fine scan, must be in the list, in order and without gaps.
TEST(CoaxialModes, RootsAreEverySignChangeInOrder)
{
    struct Geometry {
        double c, b;
    };
    for (Geometry g : {Geometry{0.010, 0.0135}, Geometry{0.004, 0.012}}) {
        for (int n = 0; n <= 4; ++n) {
            SCOPED_TRACE("n=" + std::to_string(n) + " c=" + std::to_string(g.c));
            const int nc = 4;
            std::vector<double> tm_chi, te_chi, te, tm;
            int status = 0;
            CIRC_EIGENVALUE_SEARCH(n, nc, tm_chi, te_chi, status);
            // Forces a new search for each order and geometry, so the scan judges freshly computed
            // roots.
            coax_root_cache_clear();
            coax_stub_roots(n, g.c, g.b, nc, te_chi, tm_chi, te, tm, status);
            ASSERT_EQ(status, 0);
            for (bool is_te : {true, false}) {
                const std::vector<double>& roots = is_te ? te : tm;
                const auto f = [&](double x) {
                    return is_te ? COAX_CHAR_TE(n, g.c, g.b, x) : COAX_CHAR_TM(n, g.c, g.b, x);
                };
                std::vector<double> scanned;
                // The scan ends 1e-4 beyond the last root, about two steps, so that root's sign
                // change falls inside the range.
                const double hi = roots[nc - 1] * 1.0001, step = hi / 20000;
                // Starts one step above zero, where the second-kind Bessel functions diverge.
                double prev = f(step);
                for (double x = 2 * step; x <= hi; x += step) {
                    const double cur = f(x);
                    if (prev * cur < 0)
                        scanned.push_back(x);
                    prev = cur;
                }
                // A root skipped by the search would make the scan find more than nc, and a false
                // one fewer. Stopping here also keeps scanned[s] within bounds.
                ASSERT_EQ(static_cast<int>(scanned.size()), nc) << (is_te ? "TE" : "TM");
                // The scan records the right end of the interval holding the sign change, up to
                // one step past the root, so two steps is the tolerance.
                for (int s = 0; s < nc; ++s)
                    EXPECT_NEAR(roots[s], scanned[s], 2 * step);
            }
        }
    }
}

TEST(CoaxialModes, RootsAreKeptPerGeometryAndReusedExactly)
{
    coax_root_cache_clear();
    std::vector<double> tm_chi, te_chi, te1, tm1, te2, tm2;
    int status = 0;
    CIRC_EIGENVALUE_SEARCH(1, 5, tm_chi, te_chi, status);
    coax_stub_roots(1, 0.010, 0.0135, 5, te_chi, tm_chi, te1, tm1, status);
    EXPECT_EQ(coax_root_cache_size(), 1);
    // Three roots of the same order and radii must come from the entry that holds five, without
    // adding another.
    coax_stub_roots(1, 0.010, 0.0135, 3, te_chi, tm_chi, te2, tm2, status);
    EXPECT_EQ(coax_root_cache_size(), 1);
    for (int s = 0; s < 3; ++s) {
        // Compared without tolerance: the shorter request must return the stored values
        // themselves, not a new approximation.
        EXPECT_EQ(te1[s], te2[s]);
        EXPECT_EQ(tm1[s], tm2[s]);
    }
}

TEST(CoaxialModes, StubReachingTheAxisFailsInsteadOfHanging)
{
    coax_root_cache_clear();
    std::vector<double> tm_chi, te_chi, te, tm;
    int status = 0;
    CIRC_EIGENVALUE_SEARCH(1, 2, tm_chi, te_chi, status);
    // With a zero inner radius the coaxial characteristic functions have no finite values to
    // bracket a root with, so the call must return with a nonzero status; its exact value is left
    // open.
    coax_stub_roots(1, 0.0, 0.012, 2, te_chi, tm_chi, te, tm, status);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace zoral
