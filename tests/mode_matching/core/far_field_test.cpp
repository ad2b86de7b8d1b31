// far_field_test.cpp — aperture patterns against the textbook open-ended-guide closed forms
// (TE11 E- and H-plane widths and aperture efficiency, TM01), their behaviour on the axis, and
// beam parameters of synthetic cuts with known widths and phase centre.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/beam_parameters.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "mm_test_support.h"
#include "util/constants.h"
#include "util/fmin_brent.h"

namespace zoral {
namespace {

// A run record holding g lossless free-space aperture modes of order n on radius a at k.
COR_HORN_MM_RUN aperture_run(int n, int kind, int g, double a, double k)
{
    COR_HORN_MM_RUN run;
    run.run_mode_m = n;
    run.run_mode_type = kind;
    run.n_modes = g;
    run.n_modes_max = g;
    run.n_freq_results = 1;
    run.aperture_radius = a;
    int status = 0;
    CIRC_EIGENVALUE_SEARCH(n, g, run.mode_tm_roots, run.mode_te_roots, status);
    run.mode_te_norm.resize(g);
    run.mode_tm_norm.resize(g);
    CIRC_MODE_NORMS(n, g, run.mode_tm_roots, run.mode_te_roots, run.mode_te_norm, run.mode_tm_norm);
    run.mode_te_jm.resize(g);
    run.mode_tm_djm.resize(g);
    for (Array2<cplx>* t : {&run.aperture_te_z, &run.aperture_tm_z, &run.aperture_te_beta, &run.aperture_tm_beta,
                            &run.aperture_te_fwd, &run.aperture_tm_fwd, &run.aperture_te_bwd, &run.aperture_tm_bwd})
        t->assign(g, 1);
    run.aperture_te_kc.assign(g, 1);
    run.aperture_tm_kc.assign(g, 1);
    const double omega = c0 * k;
    for (int j = 0; j < g; ++j) {
        run.mode_te_jm[j] = bessel_j(n, run.mode_te_roots[j]);
        run.mode_tm_djm[j] = BESSEL_J_DERIV(n, run.mode_tm_roots[j]);
        const double kte = run.mode_te_roots[j] / a, ktm = run.mode_tm_roots[j] / a;
        const cplx bte = std::conj(std::sqrt(cplx(k * k - kte * kte, 0)));
        const cplx btm = std::conj(std::sqrt(cplx(k * k - ktm * ktm, 0)));
        run.aperture_te_kc(j, 0) = kte;
        run.aperture_tm_kc(j, 0) = ktm;
        run.aperture_te_beta(j, 0) = bte;
        run.aperture_tm_beta(j, 0) = btm;
        run.aperture_te_z(j, 0) = omega * mu0 / bte;
        run.aperture_tm_z(j, 0) = btm / (omega * eps0);
    }
    return run;
}

struct Pattern {
    std::vector<double> theta, s, c;
    std::vector<cplx> p;
    explicit Pattern(int m, double lo = 1e-6, double hi = pi - 1e-6)
    {
        for (int i = 0; i < m; ++i) {
            theta.push_back(lo + (hi - lo) * i / (m - 1));
            s.push_back(std::sin(theta.back()));
            c.push_back(std::cos(theta.back()));
        }
        p.assign(3 * static_cast<std::size_t>(m), cplx{});
    }
    int size() const { return static_cast<int>(theta.size()); }
    cplx a(int i) const { return p[3 * static_cast<std::size_t>(i)]; }
    cplx b(int i) const { return p[3 * static_cast<std::size_t>(i) + 1]; }
};

Pattern radiate(const COR_HORN_MM_RUN& run, double k, int m, double lo = 1e-6, double hi = pi - 1e-6)
{
    Pattern pat(m, lo, hi);
    int status = -1;
    INTERIOR_MM_FF(run, 1, k, m, pat.s.data(), pat.c.data(), pat.p.data(), status);
    EXPECT_EQ(status, 0);
    return pat;
}

TEST(ApertureFarField, Te11MatchesOpenEndedGuidePatterns)
{
    const double k = 2 * pi * 30e9 / c0, ka = 60.0, a = ka / k;
    COR_HORN_MM_RUN run = aperture_run(1, 2, 3, a, k);
    run.aperture_te_fwd(0, 0) = 1.0;
    const double chi = run.mode_te_roots[0];
    const double bk = run.aperture_te_beta(0, 0).real() / k;
    // Silver 6.8: E-plane J1(u)/u·(1 + (beta/k)cos), H-plane J1'(u)/(1 - (u/chi')^2)·(cos + beta/k).
    const auto e_plane = [&](double t) {
        const double u = ka * std::sin(t);
        return bessel_j(1, u) / u * (1 + bk * std::cos(t));
    };
    const auto h_plane = [&](double t) {
        const double u = ka * std::sin(t);
        return BESSEL_J_DERIV(1, u) / (1 - (u / chi) * (u / chi)) * (std::cos(t) + bk);
    };
    const Pattern pat = radiate(run, k, 801, 1e-6, 0.6);
    const double ref_a = std::abs(pat.a(0)) / std::abs(e_plane(pat.theta[0]));
    const double ref_b = std::abs(pat.b(0)) / std::abs(h_plane(pat.theta[0]));
    for (int i = 0; i < pat.size(); ++i) {
        EXPECT_NEAR(std::abs(pat.a(i)), ref_a * std::abs(e_plane(pat.theta[i])), 1e-9 * ref_a);
        EXPECT_NEAR(std::abs(pat.b(i)), ref_b * std::abs(h_plane(pat.theta[i])), 1e-9 * ref_b);
    }
    EXPECT_NEAR(std::abs(pat.a(0)), std::abs(pat.b(0)), 1e-9 * std::abs(pat.a(0)));

    // -3 dB points in u = ka·sin(theta): 1.616 (E-plane) and 2.038 (H-plane), from a fine cut.
    const Pattern main_beam = radiate(run, k, 4001, 1e-6, 0.05);
    const auto half_power_u = [&](bool e) {
        const auto mag = [&](int i) { return std::abs(e ? main_beam.a(i) : main_beam.b(i)); };
        const double target = mag(0) / std::sqrt(2.0);
        for (int i = 1; i < main_beam.size(); ++i)
            if (mag(i) < target) {
                const double f = (mag(i - 1) - target) / (mag(i - 1) - mag(i));
                return ka * (main_beam.s[i - 1] + f * (main_beam.s[i] - main_beam.s[i - 1]));
            }
        return 0.0;
    };
    EXPECT_NEAR(half_power_u(true), 1.616, 0.003);
    EXPECT_NEAR(half_power_u(false), 2.038, 0.003);

    // Aperture efficiency D/(ka)^2 with D = 4|A(0)|^2 / ∫(|A|^2 + |B|^2) sin(theta) dtheta.
    const Pattern full = radiate(run, k, 8001);
    std::vector<double> power(full.size());
    for (int i = 0; i < full.size(); ++i)
        power[i] = (std::norm(full.a(i)) + std::norm(full.b(i))) * full.s[i];
    double integral = 0;
    const double h = full.theta[1] - full.theta[0];
    for (int i = 0; i + 2 < full.size(); i += 2)
        integral += h / 3 * (power[i] + 4 * power[i + 1] + power[i + 2]);
    const double efficiency = 4 * std::norm(full.a(0)) / integral / (ka * ka);
    EXPECT_NEAR(efficiency, 0.8368, 0.004);
}

// A TM0n aperture field is radial, E_rho ∝ J1(kc rho); its radiation integral (Lommel) is
// ∝ s·J0(ka s)/((kc/k)^2 - s^2), with the obliquity (1 + (k/beta)cos) of a TM wave.
TEST(ApertureFarField, Tm01IsAxiallyNullWithoutPhiComponent)
{
    const double k = 2 * pi * 30e9 / c0, ka = 40.0, a = ka / k;
    COR_HORN_MM_RUN run = aperture_run(0, 1, 2, a, k);
    run.aperture_tm_fwd(0, 0) = 1.0;
    const double kck = run.aperture_tm_kc(0, 0) / k;
    const double kb = k / run.aperture_tm_beta(0, 0).real();
    const auto closed = [&](double t) {
        const double s = std::sin(t);
        return s * bessel_j(0, ka * s) / (kck * kck - s * s) * (1 + kb * std::cos(t));
    };
    const Pattern pat = radiate(run, k, 601, 1e-3, 0.5);
    const int ref = 40;
    const double scale = std::abs(pat.a(ref)) / std::abs(closed(pat.theta[ref]));
    for (int i = 0; i < pat.size(); ++i) {
        EXPECT_NEAR(std::abs(pat.a(i)), scale * std::abs(closed(pat.theta[i])), 1e-9 * scale);
        EXPECT_EQ(pat.b(i), cplx{});
    }
}

// A y-polarised J0(chi01·rho/a) aperture (the balanced-hybrid HE11 field of a corrugated horn),
// projected on the order-1 TE and TM modes: the sum radiates J0(u)/(1 - (u/chi01)^2) with equal
// E- and H-plane patterns, -3/-10 dB at u = 2.078/3.598 and aperture efficiency 4/chi01^2.
TEST(ApertureFarField, HybridJ0ApertureHasEqualPlanesAndKnownWidths)
{
    const double k = 2 * pi * 30e9 / c0, ka = 50.0, a = ka / k, chi01 = 2.404825557695773;
    const int g = 20;
    COR_HORN_MM_RUN run = aperture_run(1, 2, g, a, k);
    // c = ∫ E·e dA with ŷ = sin(phi) rho + cos(phi) phi; the phi integral leaves ±pi·N·kc·J0(kc rho).
    for (int j = 0; j < g; ++j) {
        for (bool te : {true, false}) {
            const double kc = te ? run.aperture_te_kc(j, 0) : run.aperture_tm_kc(j, 0);
            const double overlap = test::simpson(
                [&](double r) { return bessel_j(0, chi01 * r / a) * bessel_j(0, kc * r) * r; }, 0.0, a, 2000);
            const double norm = te ? run.mode_te_norm[j] : run.mode_tm_norm[j];
            const double c = (te ? 1.0 : -1.0) * pi * norm * kc * overlap;
            // The aperture field of mode j is p_j·sqrt(Z_j)·e_j.
            cplx root = std::sqrt(te ? run.aperture_te_z(j, 0) : run.aperture_tm_z(j, 0));
            if (!te && !(k >= kc))
                root = -root;
            (te ? run.aperture_te_fwd(j, 0) : run.aperture_tm_fwd(j, 0)) = c / root;
        }
    }
    const Pattern pat = radiate(run, k, 4001, 1e-6, 0.2);
    double worst_cross = 0;
    const double a0 = std::abs(pat.a(0));
    for (int i = 0; i < pat.size(); ++i)
        if (std::abs(pat.a(i)) > 0.1 * a0)  // main beam and first sidelobe region down to -20 dB
            worst_cross = std::max(worst_cross, std::abs(pat.a(i) - pat.b(i)) / 2 / a0);
    EXPECT_LT(20 * std::log10(worst_cross), -30.0);
    const auto level_u = [&](double level) {
        for (int i = 1; i < pat.size(); ++i)
            if (std::abs(pat.a(i)) < level * a0) {
                const double f = (std::abs(pat.a(i - 1)) - level * a0) / (std::abs(pat.a(i - 1)) - std::abs(pat.a(i)));
                return ka * (pat.s[i - 1] + f * (pat.s[i] - pat.s[i - 1]));
            }
        return 0.0;
    };
    EXPECT_NEAR(level_u(1 / std::sqrt(2.0)), 2.078, 0.02);
    EXPECT_NEAR(level_u(1 / std::sqrt(10.0)), 3.598, 0.03);
    const Pattern full = radiate(run, k, 8001);
    double integral = 0;
    const double h = full.theta[1] - full.theta[0];
    for (int i = 0; i + 2 < full.size(); i += 2) {
        const auto p = [&](int t) { return (std::norm(full.a(t)) + std::norm(full.b(t))) * full.s[t]; };
        integral += h / 3 * (p(i) + 4 * p(i + 1) + p(i + 2));
    }
    EXPECT_NEAR(4 * std::norm(full.a(0)) / integral / (ka * ka), 4 / (chi01 * chi01), 0.01);
}

TEST(ApertureFarField, AxisBehaviourByOrder)
{
    const double k = 2 * pi * 20e9 / c0, a = 0.03;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        COR_HORN_MM_RUN run = aperture_run(n, 2, 5, a, k);
        for (int j = 0; j < 5; ++j) {
            run.aperture_te_fwd(j, 0) = cplx(u(rng), u(rng));
            run.aperture_tm_fwd(j, 0) = cplx(u(rng), u(rng));
            run.aperture_te_bwd(j, 0) = cplx(u(rng), u(rng)) * 0.1;
            run.aperture_tm_bwd(j, 0) = cplx(u(rng), u(rng)) * 0.1;
        }
        const Pattern pat = radiate(run, k, 181);
        double peak = 0;
        for (int i = 0; i < pat.size(); ++i)
            peak = std::max({peak, std::abs(pat.a(i)), std::abs(pat.b(i))});
        if (n == 1) {  // the fundamental order radiates on the axis, with A = B there
            EXPECT_NEAR(std::abs(pat.a(0) - pat.b(0)), 0.0, 1e-9 * std::abs(pat.a(0)));
        } else {  // every other order has a null on the axis
            EXPECT_LT(std::abs(pat.a(0)), 1e-5 * peak);
            EXPECT_LT(std::abs(pat.b(0)), 1e-5 * peak);
        }
        if (n == 0) {  // a TE excitation of order 0 has no theta component
            EXPECT_EQ(pat.a(90), cplx{});
        }
    }
}

// Power balance of the documented scale: a unit wave of a matched guide carries 1 W
// (∫|E_t|²/|Z| dA = 1 over the disc) and the pattern is twice r·E, so the sphere receives
// P = w/(4·eta0)·∫(|A|² + |B|²) sin(theta) dtheta, w = 2·pi for order 0 and pi otherwise (the mean
// of cos² or sin² of n·phi). The open-end model (the guide's own fields on the disc, none outside)
// is exact only as ka grows: the rim and the part of the mode's plane-wave spectrum outside the
// visible region cost a fraction of order 1/(ka), so 1/(ka) is the tolerance. A pattern off by 2
// in amplitude misses by a factor 4, and a wrong order factor in the TE theta term by several %.
TEST(ApertureFarField, RadiatedPowerEqualsTransmittedPowerOfAMatchedGuide)
{
    const double eta0 = mu0 * c0;
    struct Case {
        int n, kind;  // kind 1: the TM family of order 0, else the TE family
        double ka;
    };
    for (const Case& cs : {Case{1, 2, 40}, Case{1, 2, 160}, Case{0, 1, 40}, Case{0, 1, 160}, Case{0, 2, 40},
                           Case{2, 2, 40}, Case{3, 2, 40}, Case{3, 2, 160}}) {
        SCOPED_TRACE(testing::Message() << "order " << cs.n << " kind " << cs.kind << " ka " << cs.ka);
        const double k = 2 * pi * 30e9 / c0, a = cs.ka / k;
        COR_HORN_MM_RUN run = aperture_run(cs.n, cs.kind, 2, a, k);
        (cs.n == 0 && cs.kind == 1 ? run.aperture_tm_fwd : run.aperture_te_fwd)(0, 0) = 1.0;
        const Pattern full = radiate(run, k, 20001);
        const auto density = [&](int t) { return (std::norm(full.a(t)) + std::norm(full.b(t))) * full.s[t]; };
        double integral = 0;
        const double h = full.theta[1] - full.theta[0];
        for (int i = 0; i + 2 < full.size(); i += 2)
            integral += h / 3 * (density(i) + 4 * density(i + 1) + density(i + 2));
        const double radiated = (cs.n == 0 ? 2 * pi : pi) / (4 * eta0) * integral;
        EXPECT_NEAR(radiated, 1.0, 1.0 / cs.ka);
    }
}

TEST(ApertureFarField, NoModesOrNoAnglesLeaveThePatternAlone)
{
    const double k = 2 * pi * 20e9 / c0;
    COR_HORN_MM_RUN run = aperture_run(1, 2, 3, 0.03, k);
    run.n_modes = 0;
    Pattern pat(5);
    pat.p.assign(pat.p.size(), cplx(2, 3));
    int status = -1;
    INTERIOR_MM_FF(run, 1, k, 5, pat.s.data(), pat.c.data(), pat.p.data(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pat.p, std::vector<cplx>(15, cplx(2, 3)));
    run.n_modes = 3;
    INTERIOR_MM_FF(run, 1, k, 0, pat.s.data(), pat.c.data(), pat.p.data(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pat.p, std::vector<cplx>(15, cplx(2, 3)));
}

// ---- beam parameters ------------------------------------------------------------------------

TEST(BeamParameters, CosinePatternWithDisplacedPhaseCentre)
{
    const int m = 1801;
    const double lambda = 0.01, k = 2 * pi / lambda, d = 0.02;
    Pattern cut(m);
    for (int i = 0; i < m; ++i)
        cut.p[3 * i] = std::max(cut.c[i], 0.0) * std::exp(cplx(0, k * d * cut.c[i]));
    double width[7], centre[7], on_axis = 0, level[2], direction[2];
    int status = -1;
    BEAM_PARAMETERS(m, cut.theta.data(), cut.s.data(), cut.c.data(), cut.p.data(), k, width, centre, on_axis, level,
                    direction, status);
    EXPECT_EQ(status, 0);
    // |cos(theta)| = level  =>  theta = acos(level).
    const double levels[7] = {1 / std::sqrt(2.0), 0.5, 1 / std::sqrt(10.0), 0.25, 1 / (4 * std::sqrt(2.0)), 0.125, 0.1};
    for (int l = 0; l < 7; ++l) {
        EXPECT_NEAR(width[l], std::acos(levels[l]) * 180 / pi, 1e-3) << "level " << l;
        EXPECT_NEAR(centre[l], d, 1e-9) << "level " << l;
    }
    EXPECT_NEAR(on_axis, std::cos(1e-6), 1e-15);
    EXPECT_EQ(direction[0], 0.0);
    EXPECT_NEAR(level[0], 0.0, 1e-9);
    EXPECT_NEAR(level[1], -1000.0, 1e-9);
}

TEST(BeamParameters, RefinedOffAxisPeakAndBeamBeyondNinetyDegrees)
{
    const int m = 181;  // 1-degree steps
    const double k = 2 * pi / 0.01;
    const double peak_deg = 20.37;
    Pattern cut(m);
    for (int i = 0; i < m; ++i) {
        const double t = (cut.theta[i] - peak_deg * pi / 180) / 0.3;
        cut.p[3 * i + 1] = 0.5 * std::exp(-t * t);  // component 2 peaks off the axis
        cut.p[3 * i] = i >= 95 ? 1.0 : 1e-3;        // component 1 peaks beyond 90 degrees
    }
    double width[7], centre[7], on_axis = 0, level[2], direction[2];
    int status = -1;
    BEAM_PARAMETERS(m, cut.theta.data(), cut.s.data(), cut.c.data(), cut.p.data(), k, width, centre, on_axis, level,
                    direction, status);
    EXPECT_NEAR(direction[1], peak_deg, 0.02);
    EXPECT_NEAR(level[1], 20 * std::log10(0.5), 1e-3);
    // Component 2 is the stronger inside 0..90 degrees; component 1 alone would give theta(nmid).
    double width1[7];
    for (int i = 0; i < m; ++i)
        cut.p[3 * i + 1] = 0.0;
    for (int i = 0; i < m; ++i)
        cut.p[3 * i] = i >= 90 ? 1.0 : 1e-3;
    BEAM_PARAMETERS(m, cut.theta.data(), cut.s.data(), cut.c.data(), cut.p.data(), k, width1, centre, on_axis, level,
                    direction, status);
    for (double w : width1)
        EXPECT_NEAR(w, cut.theta[90] * 180 / pi, 1e-12);
}

TEST(BeamParameters, PhaseFitUnwrapsAndRecoversTheOffsetForEveryWeighting)
{
    const int m = 61;
    Pattern cut(m, 1e-6, 0.8);
    const double offset_wl = 7.3;  // many turns of phase across the beam
    std::vector<cplx> c(m);
    for (int i = 0; i < m; ++i)
        c[i] = std::polar(1.0 + cut.c[i], 2 * pi * offset_wl * cut.c[i]);
    for (int method = 1; method <= 4; ++method) {
        const std::vector<double> e = PHASE_CENTRE_FIT(c.data(), 1, cut.s.data(), cut.c.data(), m, method);
        ASSERT_EQ(static_cast<int>(e.size()), m - 1);
        for (int j = 1; j < m - 1; ++j)
            EXPECT_NEAR(e[j], offset_wl, 1e-7) << "method " << method << " point " << j;
    }
}

TEST(BeamParameters, HelpersOnEdgeInputs)
{
    const double v[] = {1, 3, 3, -2, -2};
    const MinMax r = ARRAY_MIN_MAX(v, 5);
    EXPECT_EQ(r.i_max, 3);  // ties give the last index
    EXPECT_EQ(r.i_min, 5);
    const MinMax one = ARRAY_MIN_MAX(v, 1);
    EXPECT_EQ(one.i_max, 1);
    EXPECT_EQ(one.max, 1.0);
    const double x = FMIN_BRENT(
        0, 1, [](double t) { return (t - 0.3) * (t - 0.3); }, 1e-8);
    EXPECT_NEAR(x, 0.3, 1e-7);
    double width[7], centre[7], on_axis = 0, level[2], direction[2];
    int status = 0;
    BEAM_PARAMETERS(0, nullptr, nullptr, nullptr, nullptr, 1.0, width, centre, on_axis, level, direction, status);
    EXPECT_EQ(status, 1);  // an empty cut is refused, not read
}

}  // namespace
}  // namespace zoral
