// coupling_integrals.cpp — MODULE_COUPLING: mode data of both sides and of the stub, the closed-
// form coupling integrals (Lommel integrals of Bessel products) and the module's linear system as
// block products.
// Formulation: modal analysis of waveguide steps after A. Wexler, "Solution of waveguide
// discontinuities by modal analysis", IEEE Trans. MTT-15 (1967) 508-517, applied to corrugated
// horns as in P. J. B. Clarricoats and A. D. Olver, "Corrugated Horns for Microwave Antennas"
// (Peregrinus, 1984).
#include <cmath>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "util/complex_product.h"
#include "util/constants.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

constexpr double kEqualCutoff = 1e-6;  // relative closeness below which the limit form is used

// Radial function of a stub TE mode, Zs(x) = Jn(x)Y'n(xb) - J'n(xb)Yn(x): its derivative
// vanishes at the outer wall (and, at a cut-off, at the inner wall).
double stub_te_radial(int n, double x, double xb)
{
    return bessel_j(n, x) * BESSEL_Y_DERIV(n, xb) - BESSEL_J_DERIV(n, xb) * bessel_y(n, x);
}
// Derivative of the stub TM radial function Jn(x)Yn(xb) - Jn(xb)Yn(x), which vanishes at both walls.
double stub_tm_radial_deriv(int n, double x, double xb)
{
    return BESSEL_J_DERIV(n, x) * bessel_y(n, xb) - bessel_j(n, xb) * BESSEL_Y_DERIV(n, x);
}

// The overlaps with the wall values of the two modes given: edge = x·J'n(x) at x = k·c (TE) or
// Jn(k·c) (TM); wall = Zs(l·c) (TE) or the TM radial derivative at l·c.
double overlap_te(int n, double k, double l, double b, double c, double edge, double wall);
double overlap_tm(int n, double k, double l, double b, double c, double edge, double wall);

struct SideOut {
    std::vector<double>*kc_te, *kc_tm, *kc2_te, *kc2_tm;
    std::vector<cplx>*beta_te, *beta_tm, *z_te, *z_tm, *s_te, *s_tm;
    std::vector<cplx>*inv_s_te = nullptr, *inv_s_tm = nullptr;  // the wide side's reciprocals
};

// Cut-offs, lossy axial wavenumbers, impedances and impedance roots of one side (radius r).
void side_modes(const CouplingInputs& in, double r, int count, double k, double k2, double delta_r, double omega_eps,
                const SideOut& o)
{
    const COR_HORN_MM_RUN& run = *in.run;
    for (int i = 0; i < count; ++i) {
        const double chi_p = run.mode_te_roots[i], chi = run.mode_tm_roots[i];
        const double kcp = chi_p / r, kc = chi / r;
        (*o.kc_te)[i] = kcp;
        (*o.kc_tm)[i] = kc;
        (*o.kc2_te)[i] = kcp * kcp;
        (*o.kc2_tm)[i] = kc * kc;
        const cplx beta_te = lossy_beta_te(in.n, chi_p, r, k2, delta_r);
        const cplx z_te = in.omega_mu0 / beta_te;
        (*o.beta_te)[i] = beta_te;
        (*o.z_te)[i] = z_te;
        (*o.s_te)[i] = std::sqrt(z_te);
        const cplx beta_tm = lossy_beta_tm(chi, r, k2, delta_r);
        const cplx z_tm = beta_tm / omega_eps;
        cplx s_tm = std::sqrt(z_tm);
        if (kc > k)  // below cut-off the TM impedance root changes branch
            s_tm = -s_tm;
        (*o.beta_tm)[i] = beta_tm;
        (*o.z_tm)[i] = z_tm;
        (*o.s_tm)[i] = s_tm;
        if (o.inv_s_te != nullptr) {
            (*o.inv_s_te)[i] = 1.0 / (*o.s_te)[i];
            (*o.inv_s_tm)[i] = 1.0 / s_tm;
        }
    }
}

int propagating(const std::vector<double>& kc, int count, double k)
{
    int last = 0;
    for (int i = 0; i < count; ++i)
        if (kc[i] < k)
            last = i + 1;
    return last;
}

// Stub normalisation, lossless axial wavenumbers, impedances and the normalised input impedance
// (1 - E)/(1 + E) = j tan(beta L) of the short-circuited line, E = exp(-2j beta L); then the
// propagating-mode counts of the horn's input and output guides.
void stub_and_counts(const CouplingInputs& in, ModuleWork& w)
{
    const int n = in.n;
    const double n2 = static_cast<double>(n) * n;
    const double two_over_pi = n == 0 ? 0.3183098861837907 : 0.6366197723675814;
    if (in.stub_length > 0 && in.nc >= 1) {
        for (int s = 0; s < in.nc; ++s) {
            {
                const double kap = w.COAX_TE_ROOTS[s];
                const double xc = in.c * kap, xb = in.b * kap;
                const double zb = stub_te_radial(n, xb, xb), zc = stub_te_radial(n, xc, xb);
                w.COAX_TE_NORM[s] = std::sqrt(two_over_pi / ((xb * xb - n2) * zb * zb - (xc * xc - n2) * zc * zc));
                const cplx beta = std::conj(std::sqrt(cplx(in.ks2 - kap * kap, 0.0)));
                w.COAX_TE_BETA[s] = beta;
                w.COAX_TE_Z[s] = in.omega_mu0 / beta;
                const cplx e = std::exp(cplx(0, -2.0) * beta * in.stub_length);
                w.COAX_TE_STUB[s] = (1.0 - e) / (1.0 + e);
            }
            {
                const double kap = w.COAX_TM_ROOTS[s];
                const double xc = in.c * kap, xb = in.b * kap;
                const double db = xb * stub_tm_radial_deriv(n, xb, xb);
                const double dc = xc * stub_tm_radial_deriv(n, xc, xb);
                w.COAX_TM_NORM[s] = std::sqrt(two_over_pi / (db * db - dc * dc));
                const cplx beta = std::conj(std::sqrt(cplx(in.ks2 - kap * kap, 0.0)));
                w.COAX_TM_BETA[s] = beta;
                w.COAX_TM_Z[s] = beta / in.omega_eps_s;
                const cplx e = std::exp(cplx(0, -2.0) * beta * in.stub_length);
                w.COAX_TM_STUB[s] = (1.0 - e) / (1.0 + e);
            }
        }
    }
    MM_CORE_MODULE& core = mm_core();
    if (in.module_index == 1) {
        const bool wide = in.wide_is_input;
        const int count = wide ? in.nb : in.na;
        const double k = wide ? in.kw : in.kn;
        core.N_PROP_INPUT_TE = count < 1 ? 0 : propagating(wide ? w.WIDE_TE_KC : w.NARROW_TE_KC, count, k);
        core.N_PROP_INPUT_TM = count < 1 ? 0 : propagating(wide ? w.WIDE_TM_KC : w.NARROW_TM_KC, count, k);
    }
    if (in.module_index == in.module_count) {
        const bool wide = !in.wide_is_input;
        const int count = wide ? in.nb : in.na;
        const double k = wide ? in.kw : in.kn;
        const std::vector<double>& kc_te = wide ? w.WIDE_TE_KC : w.NARROW_TE_KC;
        const std::vector<double>& kc_tm = wide ? w.WIDE_TM_KC : w.NARROW_TM_KC;
        core.N_PROP_APERTURE_TE = count < 1 ? 0 : propagating(kc_te, count, k);
        core.N_PROP_APERTURE_TM = count < 1 ? 0 : propagating(kc_tm, count, k);
        COR_HORN_MM_RUN* run = core.run;
        const int f = core.freq;
        if (count >= 1 && run != nullptr && f >= 0 && f < run->n_freq_results && count <= run->n_modes_max) {
            const std::vector<cplx>& b_te = wide ? w.WIDE_TE_BETA : w.NARROW_TE_BETA;
            const std::vector<cplx>& b_tm = wide ? w.WIDE_TM_BETA : w.NARROW_TM_BETA;
            const std::vector<cplx>& z_te = wide ? w.WIDE_TE_Z : w.NARROW_TE_Z;
            const std::vector<cplx>& z_tm = wide ? w.WIDE_TM_Z : w.NARROW_TM_Z;
            for (int i = 0; i < count; ++i) {
                run->aperture_te_kc(i, f) = kc_te[i];
                run->aperture_tm_kc(i, f) = kc_tm[i];
                run->aperture_te_beta(i, f) = b_te[i];
                run->aperture_tm_beta(i, f) = b_tm[i];
                run->aperture_te_z(i, f) = z_te[i];
                run->aperture_tm_z(i, f) = z_tm[i];
            }
        }
    }
}

// Narrow TE against wide TE over rho < a (Lommel integral; the limit where the cut-offs agree).
void couple_te_te(const CouplingInputs& in, ModuleWork& w)
{
    const COR_HORN_MM_RUN& run = *in.run;
    const int n = in.n;
    const double n2 = static_cast<double>(n) * n;
    const double f0 = n == 0 ? 2.0 : 1.0;
    for (int j = 0; j < in.na; ++j)
        w.edge_narrow[j] = run.mode_te_norm[j] * w.NARROW_TE_KC2[j] * run.mode_te_jm[j];
    for (int i = 0; i < in.nb; ++i) {
        const double x = w.WIDE_TE_KC[i] * in.a;
        const double g = run.mode_te_norm[i] * pi * x * BESSEL_J_DERIV(n, x);
        for (int j = 0; j < in.na; ++j) {
            const double kcn = w.NARROW_TE_KC[j];
            double p;
            if (std::abs(kcn - w.WIDE_TE_KC[i]) < kEqualCutoff * kcn) {
                const double chi = run.mode_te_roots[j], jm = run.mode_te_jm[j];
                p = n == 0 ? run.mode_te_norm[j] * run.mode_te_norm[i] * chi * chi * jm * jm * pi
                           : run.mode_te_norm[j] * run.mode_te_norm[i] * (chi * chi - n2) * jm * jm * pi / 2;
            } else {
                p = f0 * w.edge_narrow[j] * g / (w.NARROW_TE_KC2[j] - w.WIDE_TE_KC2[i]);
            }
            w.P_TE_TE(j, i) = p;
        }
    }
}

// Narrow TE and TM against wide TM over rho < a.
void couple_tm(const CouplingInputs& in, ModuleWork& w)
{
    const COR_HORN_MM_RUN& run = *in.run;
    const int n = in.n;
    const double f0 = n == 0 ? 2.0 : 1.0;
    for (int i = 0; i < in.nb; ++i)
        w.edge_wide[i] = bessel_j(n, w.WIDE_TM_KC[i] * in.a);
    if (n != 0)
        for (int i = 0; i < in.nb; ++i)
            for (int j = 0; j < in.na; ++j)
                w.P_TE_TM(j, i) =
                    -run.mode_te_norm[j] * run.mode_te_jm[j] * n * pi * run.mode_tm_norm[i] * w.edge_wide[i];
    for (int i = 0; i < in.nb; ++i) {
        const double kcw = w.WIDE_TM_KC[i];
        for (int j = 0; j < in.na; ++j) {
            const double kcn = w.NARROW_TM_KC[j];
            const double chi = run.mode_tm_roots[j], djm = run.mode_tm_djm[j];
            double p;
            if (std::abs(kcn - kcw) >= kEqualCutoff * kcn) {
                p = -run.mode_tm_norm[i] * w.WIDE_TM_KC2[i] / (w.NARROW_TM_KC2[j] - w.WIDE_TM_KC2[i]) *
                    run.mode_tm_norm[j] * pi * chi * djm * w.edge_wide[i];
            } else {
                const double x = kcw * in.a;
                p = run.mode_tm_norm[i] * run.mode_tm_norm[j] * (pi / 2) * x * x * djm * djm;
            }
            w.P_TM_TM(j, i) = f0 * p;
        }
    }
}

// Wide modes against stub modes over c < rho < b. The wall values are computed once per wide
// mode (into the stub-edge vector) and once per stub mode.
void couple_stub(const CouplingInputs& in, ModuleWork& w)
{
    if (!(in.stub_length > 0) || in.nc < 1)
        return;
    const COR_HORN_MM_RUN& run = *in.run;
    const int n = in.n;
    for (int i = 0; i < in.nb; ++i) {
        const double y = w.WIDE_TE_KC[i] * in.c;
        w.edge_stub[i] = y * BESSEL_J_DERIV(n, y);
    }
    for (int s = 0; s < in.nc; ++s) {
        const double l = w.COAX_TE_ROOTS[s];
        const double zc = stub_te_radial(n, in.c * l, in.b * l);
        for (int i = 0; i < in.nb; ++i)
            w.Q_TE_TE(i, s) = run.mode_te_norm[i] * w.COAX_TE_NORM[s] *
                              overlap_te(n, w.WIDE_TE_KC[i], l, in.b, in.c, w.edge_stub[i], zc);
    }
    for (int i = 0; i < in.nb; ++i)
        w.edge_stub[i] = bessel_j(n, w.WIDE_TM_KC[i] * in.c);
    if (n != 0)
        for (int s = 0; s < in.nc; ++s) {
            const double l = w.COAX_TE_ROOTS[s];
            const double zc = stub_te_radial(n, in.c * l, in.b * l);
            for (int i = 0; i < in.nb; ++i)
                w.Q_TM_TE(i, s) = run.mode_tm_norm[i] * w.edge_stub[i] * zc * n * pi * w.COAX_TE_NORM[s];
        }
    for (int s = 0; s < in.nc; ++s) {
        const double l = w.COAX_TM_ROOTS[s];
        const double dz = stub_tm_radial_deriv(n, in.c * l, in.b * l);
        for (int i = 0; i < in.nb; ++i)
            w.Q_TM_TM(i, s) = run.mode_tm_norm[i] * w.COAX_TM_NORM[s] *
                              overlap_tm(n, w.WIDE_TM_KC[i], l, in.b, in.c, w.edge_stub[i], dz);
    }
}

// The module's linear system and all its right-hand sides as block products. With P the narrow-
// wide couplings (narrow rows TE then TM, wide columns TE then TM), Zn the narrow impedances, Q
// the wide-stub couplings and L the stub loads (input impedance times mode impedance):
//   X = (P^T Zn P + Q L Q^T) F^-1,  GSM_SYSTEM = X + F,  RHS = 2 P^T Fn,
// F and Fn the wide and narrow impedance roots. The wide side's own incidence, X - F, is
// (X + F) - 2F and needs no columns of its own. Each product is one ZGEMM on one thread, so the
// result does not depend on the team.
void module_system(const CouplingInputs& in, ModuleWork& w, CMatrix& sys)
{
    const int na = in.na, nb = in.nb;
    const bool both = in.n != 0;
    const bool te_only = !both && in.family == 2;
    const int nc = in.stub_length > 0 ? in.nc : 0;
    const int qn = both ? 2 * na : na, q = both ? 2 * nb : nb, qs = both ? 2 * nc : nc;
    if (q < 1)
        return;
    // Narrow rows and wide columns: (narrow family, wide family) -> coupling block.
    const auto p_at = [&](int r, int c) -> double {
        if (!both)
            return te_only ? w.P_TE_TE(r, c) : w.P_TM_TM(r, c);
        const bool tm_r = r >= na, tm_c = c >= nb;
        const int j = tm_r ? r - na : r, i = tm_c ? c - nb : c;
        if (!tm_r)
            return tm_c ? w.P_TE_TM(j, i) : w.P_TE_TE(j, i);
        return tm_c ? w.P_TM_TM(j, i) : 0.0;
    };
    const auto narrow = [&](const std::vector<cplx>& te, const std::vector<cplx>& tm, int r) {
        return stacked_mode_value(both, te_only, na, te, tm, r);
    };
    const auto wide = [&](const std::vector<cplx>& te, const std::vector<cplx>& tm, int c) {
        return stacked_mode_value(both, te_only, nb, te, tm, c);
    };
    for (int c = 0; c < q; ++c)
        for (int r = 0; r < qn; ++r) {
            const double p = p_at(r, c);
            w.P_C(r, c) = p;
            w.P_Z(r, c) = p * narrow(w.NARROW_TE_Z, w.NARROW_TM_Z, r);
        }
    if (qn > 0)
        la::gemm(la::Op::transpose, la::Op::none, 1.0, w.P_C.ref(qn, q), w.P_Z.ref(qn, q), 0.0, sys.ref(q, q));
    else
        for (int c = 0; c < q; ++c)
            for (int r = 0; r < q; ++r)
                sys(r, c) = 0.0;
    if (qs > 0) {
        // Wide rows, stub columns: (wide family, stub family) -> coupling block.
        const auto q_at = [&](int r, int s) -> double {
            if (!both)
                return te_only ? w.Q_TE_TE(r, s) : w.Q_TM_TM(r, s);
            const bool tm_r = r >= nb, tm_s = s >= nc;
            const int i = tm_r ? r - nb : r, t = tm_s ? s - nc : s;
            if (!tm_r)
                return tm_s ? 0.0 : w.Q_TE_TE(i, t);
            return tm_s ? w.Q_TM_TM(i, t) : w.Q_TM_TE(i, t);
        };
        for (int s = 0; s < qs; ++s) {
            const bool tm_s = both ? s >= nc : !te_only;
            const int t = both && s >= nc ? s - nc : s;
            const cplx load = tm_s ? w.COAX_TM_STUB[t] * w.COAX_TM_Z[t] : w.COAX_TE_STUB[t] * w.COAX_TE_Z[t];
            for (int r = 0; r < q; ++r) {
                const double v = q_at(r, s);
                w.Q_C(r, s) = v;
                w.Q_L(r, s) = v * load;
            }
        }
        la::gemm(la::Op::none, la::Op::transpose, 1.0, w.Q_L.ref(q, qs), w.Q_C.ref(q, qs), 1.0, sys.ref(q, q));
    }
    CMatrix& rhs = w.RHS;
    for (int c = 0; c < q; ++c) {
        const cplx inv_f = wide(w.WIDE_TE_INV_FACTOR, w.WIDE_TM_INV_FACTOR, c);
        for (int r = 0; r < q; ++r)
            sys(r, c) = finite_product(sys(r, c), inv_f);  // finite: the wide factors are not zero
        sys(c, c) += wide(w.WIDE_TE_FACTOR, w.WIDE_TM_FACTOR, c);
    }
    for (int c = 0; c < qn; ++c) {
        const cplx two_fn = 2.0 * narrow(w.NARROW_TE_FACTOR, w.NARROW_TM_FACTOR, c);
        for (int r = 0; r < q; ++r)
            rhs(r, c) = w.P_C(c, r).real() * two_fn;
    }
}

// Green's theorem on the annulus: (k^2 - l^2)∫ψw ψs = boundary terms, and the stub's radial
// derivative vanishes on both walls, so only the inner wall contributes. When k = l the wide
// mode's Neumann condition at b makes Zs proportional to Jn, and the Lommel integral of Jn^2
// gives the limit.
double overlap_te(int n, double k, double l, double b, double c, double edge, double wall)
{
    const double f0 = n == 0 ? 2.0 : 1.0;
    if (std::abs(k - l) < kEqualCutoff * l) {
        const double n2 = static_cast<double>(n) * n;
        const double jb = bessel_j(n, l * b), jc = bessel_j(n, l * c);
        return f0 * pi * 0.5 * l * l * BESSEL_Y_DERIV(n, b * l) *
               ((b * b - n2 / (l * l)) * jb * jb - (c * c - n2 / (l * l)) * jc * jc);
    }
    return f0 * pi * l * l * edge * wall / (k * k - l * l);
}

// The TM function vanishes on both walls; at k = l the radial function is Yn(lb)·Jn(l rho).
double overlap_tm(int n, double k, double l, double b, double c, double edge, double wall)
{
    const double f0 = n == 0 ? 2.0 : 1.0;
    if (std::abs(k - l) < kEqualCutoff * l) {
        const double db = BESSEL_J_DERIV(n, l * b), dc = BESSEL_J_DERIV(n, l * c);
        return f0 * pi * 0.5 * l * l * bessel_y(n, b * l) * (b * b * db * db - c * c * dc * dc);
    }
    return -f0 * pi * k * k / (k * k - l * l) * wall * (c * l) * edge;
}

}  // namespace

double stub_overlap_te(int n, double k, double l, double b, double c)
{
    const double y = k * c;
    return overlap_te(n, k, l, b, c, y * BESSEL_J_DERIV(n, y), stub_te_radial(n, c * l, b * l));
}

double stub_overlap_tm(int n, double k, double l, double b, double c)
{
    return overlap_tm(n, k, l, b, c, bessel_j(n, k * c), stub_tm_radial_deriv(n, c * l, b * l));
}

void MODULE_COUPLING(const CouplingInputs& in)
{
    MM_CORE_MODULE& core = mm_core();
    ModuleWork& w = core.work;
    CMatrix& sys = core.GSM_SYSTEM;
    const SideOut wide{&w.WIDE_TE_KC,     &w.WIDE_TM_KC,     &w.WIDE_TE_KC2,        &w.WIDE_TM_KC2,
                       &w.WIDE_TE_BETA,   &w.WIDE_TM_BETA,   &w.WIDE_TE_Z,          &w.WIDE_TM_Z,
                       &w.WIDE_TE_FACTOR, &w.WIDE_TM_FACTOR, &w.WIDE_TE_INV_FACTOR, &w.WIDE_TM_INV_FACTOR};
    const SideOut narrow{&w.NARROW_TE_KC,     &w.NARROW_TM_KC,    &w.NARROW_TE_KC2, &w.NARROW_TM_KC2,
                         &w.NARROW_TE_BETA,   &w.NARROW_TM_BETA,  &w.NARROW_TE_Z,   &w.NARROW_TM_Z,
                         &w.NARROW_TE_FACTOR, &w.NARROW_TM_FACTOR};
    // Each step is O(N^2) at most: run in a row, as the caller's thread. The parallelism lies
    // outside, over the frequencies.
    side_modes(in, in.b, in.nb, in.kw, in.kw2, in.delta_b, in.omega_eps_w, wide);
    side_modes(in, in.a, in.na, in.kn, in.kn2, in.delta_a, in.omega_eps_n, narrow);
    stub_and_counts(in, w);
    couple_te_te(in, w);
    couple_tm(in, w);
    couple_stub(in, w);
    module_system(in, w, sys);
}

}  // namespace zoral
