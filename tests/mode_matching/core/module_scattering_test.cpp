// module_scattering_test.cpp — one module: coupling integrals against quadrature of the mode
// functions, the identity junction, a shifted uniform guide, and unitarity and reciprocity of
// lossless junctions with and without corrugation slots, for several orders; thread independence.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/coaxial_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "mm_test_support.h"
#include "util/constants.h"

namespace zoral {
namespace {

using test::Dense;

// Free-space wavenumber at 12 GHz, about 251.5 rad/m, against which cut-offs are judged: the first
// order-1 TE mode of a 10 mm guide (1.8412 / 0.010 = 184.1) propagates, the first TM mode of a 15
// mm guide (3.8317 / 0.015 = 255.4) just does not.
const double k12 = 2 * pi * 12e9 / c0;

// A one-module horn set up for order n; MODULE run at k0. Returns MODULE's status.
struct OneModule {
    COR_HORN_MM_RUN run;
    HORN_INTERIOR_MESH mesh;
    // Starts nonzero so that a set-up that never reports back cannot pass for a success.
    int status = -1;

    // The scattering blocks and coupling integrals stay in the shared mm_core(), not in this
    // object, so a second OneModule replaces the first one's results. n_ref is the mode count that
    // goes with radius r_ref; MODULE then takes its per-region counts from run.
    OneModule(int n, int family, HornModule m, int n_ref, double r_ref, double k0 = k12)
    {
        run.mode_m = n;
        run.mode_type = family;
        run.n_modes = n_ref;
        run.aperture_radius = r_ref;
        mesh = {m};
        SCAT_MATRIX_INIT(0, run, 1, 1, mesh, status);
        if (status != 0)
            return;
        // Strict comparison: with equal radii the input counts as the narrow side. Tests that
        // choose side wavenumbers repeat this same rule.
        const bool wide_is_input = m.input_radius > m.output_radius;
        MODULE(run, 1, 1, mesh[0], k0, wide_is_input, run.modes_in[0], run.modes_out[0], run.modes_stub[0], status);
    }
};

// The module's two-port matrix [[S_NN, S_NW], [S_WN, S_WW]] and the indices of its propagating
// modes (cut-off below the side's wavenumber).
struct TwoPort {
    // Dense has no default constructor, so an empty matrix holds the place until the sizes are
    // known.
    Dense s{0, 0};
    std::vector<int> propagating;
};

// Reads what the last MODULE call left in the shared core, so call it before another module is set
// up. kn and kw are the wavenumbers of the narrow and wide sides; they only select the propagating
// modes and do not alter the matrix.
TwoPort module_two_port(double kn, double kw)
{
    MM_CORE_MODULE& core = mm_core();
    const ModuleWork& w = core.work;
    // For nonzero order, TE and TM couple at a junction and each side holds both families, TE
    // first. Order 0 keeps them apart, and gsm_family says which one the blocks hold.
    const bool both = core.gsm_order != 0;
    const bool te = both || core.gsm_family == 2;
    const int na = core.gsm_na, nb = core.gsm_nb;
    // Sizes of the narrow and wide sides. With na = 5 and nb = 8 at order 1, qn = 10 and q = 16,
    // so the matrix is 26 by 26 and the wide TM modes start at index 10 + 8 = 18.
    const int qn = both ? 2 * na : na, q = both ? 2 * nb : nb;
    TwoPort t;
    t.s = Dense(qn + q, qn + q);
    for (int j = 0; j < qn; ++j)
        for (int i = 0; i < qn; ++i)
            t.s(i, j) = core.GSM_NN(i, j);
    for (int j = 0; j < q; ++j)
        for (int i = 0; i < qn; ++i)
            t.s(i, qn + j) = core.GSM_NW(i, j);
    for (int j = 0; j < qn; ++j)
        for (int i = 0; i < q; ++i)
            t.s(qn + i, j) = core.GSM_WN(i, j);
    for (int j = 0; j < q; ++j)
        for (int i = 0; i < q; ++i)
            t.s(qn + i, qn + j) = core.GSM_WW(i, j);
    // The offset turns a mode's place in its own family into its row in the joined matrix. A mode
    // exactly at cut-off is left out, and k = 0 selects none.
    const auto add = [&](const std::vector<double>& kc, int count, double k, int offset) {
        for (int i = 0; i < count; ++i)
            if (kc[i] < k)
                t.propagating.push_back(offset + i);
    };
    if (both) {
        add(w.NARROW_TE_KC, na, kn, 0);
        add(w.NARROW_TM_KC, na, kn, na);
        add(w.WIDE_TE_KC, nb, kw, qn);
        add(w.WIDE_TM_KC, nb, kw, qn + nb);
    } else {
        add(te ? w.NARROW_TE_KC : w.NARROW_TM_KC, na, kn, 0);
        add(te ? w.WIDE_TE_KC : w.WIDE_TM_KC, nb, kw, qn);
    }
    return t;
}

// n_ref belongs to the larger of the two radii, which the tests pass as the reference radius.
struct JunctionCase {
    const char* name;
    int n, family;
    HornModule m;
    int n_ref;
    double eps_in = 1;
};

// First and second positive zeros of J1' (TE cut-offs) and of J1 (TM cut-offs); divided by a
// guide's radius they give order-1 cut-off wavenumbers.
const double kChiP11 = 1.8411837813406593, kChiP12 = 5.331442773525033;
const double kChi11 = 3.831705970207512, kChi12 = 7.015586669815619;

std::vector<JunctionCase> junction_cases()
{
    using test::module;
    // In the coincident TE case the slot's inner radius is 0.015 * 1.8412 / 5.3314 = 5.18 mm. At k
    // = 5.3314 / 0.015 = 355.4 rad/m, J1' vanishes at both slot walls, so one wavenumber serves
    // the slot and the wide guide. The TM case does the same with J1 at 8.19 mm. Both ratios hold
    // for order 1 only, and the inner radius must stay above the input radius.
    return {
        {"step 10 to 15 mm, order 1", 1, 2, module(0.010, 0.015), 13},
        {"narrowing 15 to 10 mm, order 1", 1, 2, module(0.015, 0.010), 13},
        {"slot, order 1", 1, 2, module(0.010, 0.0135, 0.010, 0.006), 14},
        {"deep narrow slot, order 1", 1, 2, module(0.0135, 0.010, 0.0125, 0.009), 14},
        {"slot, order 0 TE", 0, 2, module(0.010, 0.0135, 0.010, 0.006), 12},
        {"slot, order 0 TM", 0, 1, module(0.010, 0.0135, 0.010, 0.006), 12},
        {"slot, order 2", 2, 2, module(0.010, 0.0135, 0.010, 0.006), 12},
        {"slot, order 3", 3, 2, module(0.010, 0.0135, 0.011, 0.005), 12},
        {"slot, order 4", 4, 2, module(0.012, 0.016, 0.012, 0.005), 12},
        {"dielectric input, order 1", 1, 2, module(0.010, 0.015), 13, 2.2},
        // The wide side's second TE (TM) cut-off equals a slot cut-off: the general coupling form
        // is 0/0 there and the limit must take over.
        {"slot TE cut-off = wide TE cut-off", 1, 2, module(0.005, 0.015, 0.015 * kChiP11 / kChiP12, 0.006), 12},
        {"slot TM cut-off = wide TM cut-off", 1, 2, module(0.008, 0.015, 0.015 * kChi11 / kChi12, 0.006), 12},
    };
}

// Unitarity is asked only of propagating modes, since modes below cut-off carry no power on their
// own; symmetry is asked of every mode. If all modes are cut off, as at order 3 here (4.201 /
// 0.0135 = 311 against 251.5 rad/m), the list is empty, unitarity_error returns 0 and the case
// rests on the symmetry check.
TEST(ModuleScattering, LosslessJunctionIsUnitaryAndReciprocal)
{
    for (const JunctionCase& c : junction_cases()) {
        SCOPED_TRACE(c.name);
        HornModule m = c.m;
        m.eps_input = c.eps_in;
        const double r_ref = std::max(m.input_radius, m.output_radius);
        OneModule one(c.n, c.family, m, c.n_ref, r_ref);
        ASSERT_EQ(one.status, 0);
        const bool wide_in = m.input_radius > m.output_radius;
        // A filled side has a larger wavenumber: eps 2.2 gives 251.5 * 1.483 = 373 rad/m. Using
        // the empty-guide value could drop a propagating mode from the list and spoil the power
        // balance.
        const double kn = k12 * std::sqrt(wide_in ? m.eps_output : m.eps_input);
        const double kw = k12 * std::sqrt(wide_in ? m.eps_input : m.eps_output);
        const TwoPort t = module_two_port(kn, kw);
        // Must come before the error measures: std::max(worst, NaN) returns worst, so a few NaN
        // entries would otherwise go unnoticed in them.
        bool finite = true;
        for (const cplx& v : t.s.v)
            finite = finite && std::isfinite(v.real()) && std::isfinite(v.imag());
        ASSERT_TRUE(finite);
        EXPECT_LT(test::symmetry_error(t.s), 1e-12);
        EXPECT_LT(test::unitarity_error(t.s, t.propagating), 1e-9);
    }
}

// Reciprocity needs no lossless walls: with copper the matrix stays symmetric.
TEST(ModuleScattering, LossyJunctionIsReciprocal)
{
    for (const JunctionCase& c : junction_cases()) {
        SCOPED_TRACE(c.name);
        HornModule m = c.m;
        m.eps_input = c.eps_in;
        m.conductivity = 5.8e7;
        OneModule one(c.n, c.family, m, c.n_ref, std::max(m.input_radius, m.output_radius));
        ASSERT_EQ(one.status, 0);
        // Zero wavenumbers leave the propagating list empty; symmetry_error does not need it.
        EXPECT_LT(test::symmetry_error(module_two_port(0, 0).s), 1e-12);
    }
}

TEST(ModuleScattering, IdenticalRegionsGiveIdentityTransmission)
{
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        OneModule one(n, 2, test::module(0.010, 0.010, 0, 0, 5.8e7), 5, 0.010);
        ASSERT_EQ(one.status, 0);
        MM_CORE_MODULE& core = mm_core();
        // Order 0 holds five modes of one family, order 1 five TE and five TM.
        const int q = n == 0 ? 5 : 10;
        for (int j = 0; j < q; ++j)
            for (int i = 0; i < q; ++i) {
                const double id = i == j ? 1.0 : 0.0;
                EXPECT_NEAR(std::abs(core.GSM_NN(i, j)), 0.0, 1e-9);
                EXPECT_NEAR(std::abs(core.GSM_WW(i, j)), 0.0, 1e-9);
                EXPECT_NEAR(std::abs(core.GSM_NW(i, j) - id), 0.0, 1e-9);
                EXPECT_NEAR(std::abs(core.GSM_WN(i, j) - id), 0.0, 1e-9);
            }
    }
}

TEST(ModuleScattering, ShiftedUniformGuideTransmitsWithPhaseDelay)
{
    HornModule m = test::module(0.010, 0.010);
    m.output_shift = 0.010;
    OneModule one(1, 2, m, 5, 0.010);
    ASSERT_EQ(one.status, 0);
    // The first TE mode has beta = sqrt(251.5^2 - 184.1^2), about 171.3 rad/m, so 10 mm delays it
    // by 1.713 rad. The minus sign in the exponent below goes with a time factor exp(+j omega t).
    const double beta = std::sqrt(k12 * k12 - std::pow(kChiP11 / 0.010, 2));
    // Equal radii make the input the narrow side, so transmission from input to output is the
    // wide-narrow block; its first element is the leading mode to itself.
    const la::MatrixRef wn = gsm_block(MmSide::wide, MmSide::narrow, MmFamily::te, MmFamily::te);
    EXPECT_NEAR(std::abs(wn.data[0] - std::exp(cplx(0, -beta * 0.010))), 0.0, 1e-9);
    const la::MatrixRef nn = gsm_block(MmSide::narrow, MmSide::narrow, MmFamily::te, MmFamily::te);
    EXPECT_NEAR(std::abs(nn.data[0]), 0.0, 1e-9);
}

TEST(ModuleScattering, ResultDoesNotDependOnThreadCount)
{
    const HornModule m = test::module(0.010, 0.0135, 0.010, 0.006, 5.8e7);
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    OneModule serial(1, 2, m, 20, 0.0135);
    // Copies, not references: the second run overwrites the same core storage.
    const std::vector<cplx> nn = mm_core().GSM_NN.a, ww = mm_core().GSM_WW.a, wn = mm_core().GSM_WN.a;
    omp_set_num_threads(4);
    OneModule parallel(1, 2, m, 20, 0.0135);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would keep four threads.
    omp_set_num_threads(before);
    ASSERT_EQ(serial.status, 0);
    ASSERT_EQ(parallel.status, 0);
    // Exact equality on the whole storage, with no tolerance: even a changed summation order that
    // alters the last bit fails here.
    EXPECT_TRUE(nn == mm_core().GSM_NN.a);
    EXPECT_TRUE(ww == mm_core().GSM_WW.a);
    EXPECT_TRUE(wn == mm_core().GSM_WN.a);
}

TEST(ModuleScattering, SlotWithoutBracketedRootFails)
{
    // A slot reaching the axis leaves the order-1 TE bracket unbounded.
    OneModule one(1, 2, test::module(0.010, 0.012, 0.0, 0.005), 8, 0.012);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(mm_core().MM_MESSAGE, "Error in finding zero in specified interval");
}

// ---- coupling integrals against quadrature of the normalised mode functions -------------------

double j(int n, double x) { return bessel_j(n, x); }
// Derivatives are with respect to the argument x, not the radius, so callers multiply by the
// wavenumber to get d/dr.
double dj(int n, double x) { return BESSEL_J_DERIV(n, x); }
double y(int n, double x) { return bessel_y(n, x); }
double dy(int n, double x) { return BESSEL_Y_DERIV(n, x); }

struct CouplingCase {
    const char* name;
    int n, family;
    HornModule m;
};

// Each closed-form coupling is compared with a Simpson integral of the same two mode functions:
// over 0 to a for narrow with wide modes, over the slot's ring sc to b for slot with wide modes.
// Every case has its wide side at the output, which the choice of a, b and the reference radius
// relies on.
TEST(ModuleCoupling, ClosedFormsEqualOverlapQuadrature)
{
    using test::module;
    const CouplingCase cases[] = {
        {"order 1, 10 to 15 mm", 1, 2, module(0.010, 0.015)},
        {"order 1, slot 12 to 20 mm", 1, 2, module(0.012, 0.020, 0.012, 0.006)},
        {"order 0, slot", 0, 2, module(0.010, 0.0135, 0.010, 0.006)},
        {"order 3, slot", 3, 2, module(0.010, 0.0135, 0.011, 0.005)},
        {"coincident TE cut-offs", 1, 2, module(0.005, 0.015, 0.015 * kChiP11 / kChiP12, 0.006)},
        {"coincident TM cut-offs", 1, 2, module(0.008, 0.015, 0.015 * kChi11 / kChi12, 0.006)},
    };
    for (const CouplingCase& c : cases) {
        SCOPED_TRACE(c.name);
        OneModule one(c.n, c.family, c.m, 8, c.m.output_radius);
        ASSERT_EQ(one.status, 0);
        const COR_HORN_MM_RUN& run = one.run;
        const ModuleWork& w = mm_core().work;
        const int n = c.n;
        // The angular integral: 2 pi for order 0, pi for any other order.
        const double f0pi = (n == 0 ? 2.0 : 1.0) * pi;
        const double a = c.m.input_radius, b = c.m.output_radius, sc = c.m.stub_inner_radius;
        const int na = run.modes_in[0], nb = run.modes_out[0], nc = run.modes_stub[0];
        // Must be even for the Simpson weights.
        const int panels = 1200;
        // rho-weighted gradient product of two order-n scalar functions F, G with derivatives.
        const auto grad = [&](auto F, auto dF, auto G, auto dG, double lo, double hi) {
            return test::simpson(
                [&](double r) {
                    // On the axis n * n / r * F * G would evaluate to NaN, even for n = 0. The
                    // true limit is 0, as J_n(kr) falls off like r^n.
                    if (r == 0.0)
                        return 0.0;
                    return r * dF(r) * dG(r) + double(n) * n / r * F(r) * G(r);
                },
                lo, hi, panels);
        };
        // Shared by all couplings of one case, so the final tolerance is relative to the largest
        // of them and tiny couplings are not held to their own size.
        double worst = 0, scale = 0;
        const auto check = [&](double got, double want) {
            worst = std::max(worst, std::abs(got - want));
            scale = std::max(scale, std::abs(want));
        };
        for (int jn = 0; jn < na; ++jn)
            for (int iw = 0; iw < nb; ++iw) {
                const double kj = w.NARROW_TE_KC[jn], ki = w.WIDE_TE_KC[iw];
                // One norm table serves both sides: the gradient integral has no length scale, so
                // a mode's norm does not depend on the guide's radius.
                check(w.P_TE_TE(jn, iw),
                      f0pi * run.mode_te_norm[jn] * run.mode_te_norm[iw] *
                          grad([&](double r) { return j(n, kj * r); }, [&](double r) { return kj * dj(n, kj * r); },
                               [&](double r) { return j(n, ki * r); }, [&](double r) { return ki * dj(n, ki * r); }, 0,
                               a));
                const double lj = w.NARROW_TM_KC[jn], li = w.WIDE_TM_KC[iw];
                check(w.P_TM_TM(jn, iw),
                      f0pi * run.mode_tm_norm[jn] * run.mode_tm_norm[iw] *
                          grad([&](double r) { return j(n, lj * r); }, [&](double r) { return lj * dj(n, lj * r); },
                               [&](double r) { return j(n, li * r); }, [&](double r) { return li * dj(n, li * r); }, 0,
                               a));
                // The integrand is d/dr of the product of the two Bessel functions, so the
                // integral amounts to that product at r = a. The factor n makes the coupling
                // vanish for order 0.
                if (n != 0)
                    check(w.P_TE_TM(jn, iw), -pi * n * run.mode_te_norm[jn] * run.mode_tm_norm[iw] *
                                                 test::simpson(
                                                     [&](double r) {
                                                         return j(n, kj * r) * li * dj(n, li * r) +
                                                                kj * dj(n, kj * r) * j(n, li * r);
                                                     },
                                                     0, a, panels));
            }
        for (int s = 0; s < nc; ++s) {
            // A slot mode's sign is a free convention: fix it per mode from the first row, and
            // use the same sign for every coupling of that mode.
            const double l = w.COAX_TE_ROOTS[s], lb = l * b;
            // Built so that its derivative is zero at r = b for any l, the TE condition on the
            // outer wall; l being a root gives the same at the inner wall.
            const auto zs = [&](double r) { return j(n, l * r) * dy(n, lb) - dj(n, lb) * y(n, l * r); };
            const auto dzs = [&](double r) { return l * (dj(n, l * r) * dy(n, lb) - dj(n, lb) * dy(n, l * r)); };
            // Checks the core's slot norm by itself first, since the same norm scales the expected
            // couplings below and an error in it could cancel there.
            const double norm_te = f0pi * w.COAX_TE_NORM[s] * w.COAX_TE_NORM[s] * grad(zs, dzs, zs, dzs, sc, b);
            EXPECT_NEAR(norm_te, 1.0, 1e-8) << "slot TE mode " << s;
            double sign = 0;
            for (int iw = 0; iw < nb; ++iw) {
                const double k = w.WIDE_TE_KC[iw];
                const double want = f0pi * run.mode_te_norm[iw] * w.COAX_TE_NORM[s] *
                                    grad([&](double r) { return j(n, k * r); },
                                         [&](double r) { return k * dj(n, k * r); }, zs, dzs, sc, b);
                // Zero means not yet chosen. If the core gives -0.4 where the quadrature gives
                // 0.4, sign becomes -1 and stays so for the remaining rows; a row whose sign then
                // disagrees is caught.
                if (sign == 0)
                    sign = (w.Q_TE_TE(iw, s) * want >= 0) ? 1 : -1;
                check(w.Q_TE_TE(iw, s), sign * want);
                if (n != 0) {
                    const double kt = w.WIDE_TM_KC[iw];
                    const double want_tm =
                        -pi * n * run.mode_tm_norm[iw] * w.COAX_TE_NORM[s] *
                        test::simpson([&](double r) { return kt * dj(n, kt * r) * zs(r) + j(n, kt * r) * dzs(r); }, sc,
                                      b, panels);
                    // Takes the sign found from the TE row, as it is the same slot mode.
                    check(w.Q_TM_TE(iw, s), sign * want_tm);
                }
            }
            const double lt = w.COAX_TM_ROOTS[s], ltb = lt * b;
            // The TM counterpart: the function itself, not its derivative, is zero at r = b.
            const auto rs = [&](double r) { return j(n, lt * r) * y(n, ltb) - j(n, ltb) * y(n, lt * r); };
            const auto drs = [&](double r) { return lt * (dj(n, lt * r) * y(n, ltb) - j(n, ltb) * dy(n, lt * r)); };
            const double norm_tm = f0pi * w.COAX_TM_NORM[s] * w.COAX_TM_NORM[s] * grad(rs, drs, rs, drs, sc, b);
            EXPECT_NEAR(norm_tm, 1.0, 1e-8) << "slot TM mode " << s;
            // The slot's TM mode has a sign of its own, independent of the TE mode with the same
            // index.
            sign = 0;
            for (int iw = 0; iw < nb; ++iw) {
                const double k = w.WIDE_TM_KC[iw];
                const double want = f0pi * run.mode_tm_norm[iw] * w.COAX_TM_NORM[s] *
                                    grad([&](double r) { return j(n, k * r); },
                                         [&](double r) { return k * dj(n, k * r); }, rs, drs, sc, b);
                if (sign == 0)
                    sign = (w.Q_TM_TM(iw, s) * want >= 0) ? 1 : -1;
                check(w.Q_TM_TM(iw, s), sign * want);
            }
        }
        EXPECT_LT(worst, 1e-8 * scale);
    }
}

}  // namespace
}  // namespace zoral
