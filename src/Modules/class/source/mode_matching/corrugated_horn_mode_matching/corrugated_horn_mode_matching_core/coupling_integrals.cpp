// coupling_integrals.cpp — MODULE_COUPLING: mode data of both sides and of the stub, the closed-
// form coupling integrals (Lommel integrals of Bessel products) and the module's linear system.
// Formulation: modal analysis of waveguide steps after A. Wexler, "Solution of waveguide
// discontinuities by modal analysis", IEEE Trans. MTT-15 (1967) 508-517, applied to corrugated
// horns as in P. J. B. Clarricoats and A. D. Olver, "Corrugated Horns for Microwave Antennas"
// (Peregrinus, 1984).
#include <cmath>
#include <vector>

#include <omp.h>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "util/constants.h"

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
    std::vector<double> *kc_te, *kc_tm, *kc2_te, *kc2_tm;
    std::vector<cplx> *beta_te, *beta_tm, *z_te, *z_tm, *s_te, *s_tm;
    std::vector<cplx> *inv_s_te = nullptr, *inv_s_tm = nullptr;  // the wide side's reciprocals
};

// Cut-offs, lossy axial wavenumbers, impedances and impedance roots of one side (radius r).
void side_modes(const CouplingInputs& in, double r, int count, double k, double k2, double delta_r,
                double omega_eps, const SideOut& o)
{
    const COR_HORN_MM_RUN& run = *in.run;
    const double n2 = static_cast<double>(in.n) * in.n;
    for (int i = 0; i < count; ++i) {
        const double chi_p = run.mode_te_roots[i], chi = run.mode_tm_roots[i];
        const double kcp = chi_p / r, kc = chi / r;
        (*o.kc_te)[i] = kcp;
        (*o.kc_tm)[i] = kc;
        (*o.kc2_te)[i] = kcp * kcp;
        (*o.kc2_tm)[i] = kc * kc;
        const double loss_te = delta_r * (kcp * kcp + (in.n == 0 ? 0.0 : k2 * n2 / (chi_p * chi_p - n2)));
        const cplx beta_te = std::conj(std::sqrt(cplx(k2 - kcp * kcp + loss_te, loss_te)));
        const cplx z_te = in.omega_mu0 / beta_te;
        (*o.beta_te)[i] = beta_te;
        (*o.z_te)[i] = z_te;
        (*o.s_te)[i] = std::sqrt(z_te);
        const double loss_tm = delta_r * k2;
        const cplx beta_tm = std::conj(std::sqrt(cplx(k2 - kc * kc + loss_tm, loss_tm)));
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
                w.P_TE_TM(j, i) = -run.mode_te_norm[j] * run.mode_te_jm[j] * n * pi *
                                  run.mode_tm_norm[i] * w.edge_wide[i];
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

// Σ p[j]·(tr[j] + i·ti[j]) in four interleaved partial sums: a fixed order (the same whichever
// thread forms it) whose independent lanes the compiler can keep in vector registers.
cplx dot_real_complex(const double* p, const double* tr, const double* ti, int n)
{
    double re[4] = {0, 0, 0, 0}, im[4] = {0, 0, 0, 0};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        for (int l = 0; l < 4; ++l) {
            re[l] += p[j + l] * tr[j + l];
            im[l] += p[j + l] * ti[j + l];
        }
    for (; j < n; ++j) {
        re[0] += p[j] * tr[j];
        im[0] += p[j] * ti[j];
    }
    return {(re[0] + re[1]) + (re[2] + re[3]), (im[0] + im[1]) + (im[2] + im[3])};
}

// Per-thread scratch of one row: the narrow weights as real and imaginary parts, the stub weights.
struct RowScratch {
    double *t1r, *t1i, *t2r, *t2i, *t3r, *t3i;
    cplx *u1, *u2, *u3;
};

// Row i of the right-hand sides and of the wide-side matrix X: sums over the narrow modes, then
// over the stub modes, each in a fixed order and by one thread.
void combine_row(const CouplingInputs& in, ModuleWork& w, int i, const RowScratch& r)
{
    const int na = in.na, nb = in.nb;
    const bool both = in.n != 0;
    const bool te = both || in.family == 2;
    const bool tm = both || in.family != 2;
    const int nc = in.stub_length > 0 ? in.nc : 0;
    for (int j = 0; j < na; ++j) {
        if (te)
            w.RHS_A_TE(i, j) = 2.0 * w.P_TE_TE(j, i) * w.NARROW_TE_FACTOR[j];
        w.RHS_A_TM(i, j) = both ? 2.0 * w.P_TE_TM(j, i) * w.NARROW_TE_FACTOR[j] : cplx{};
        if (tm)
            w.RHS_B_TM(i, j) = 2.0 * w.P_TM_TM(j, i) * w.NARROW_TM_FACTOR[j];
    }
    // Column i of each coupling times the narrow impedances (and the stub loads), once per row.
    for (int j = 0; j < na; ++j) {
        if (te) {
            const cplx v = w.P_TE_TE(j, i) * w.NARROW_TE_Z[j];
            r.t1r[j] = v.real();
            r.t1i[j] = v.imag();
        }
        if (both) {
            const cplx v = w.P_TE_TM(j, i) * w.NARROW_TE_Z[j];
            r.t2r[j] = v.real();
            r.t2i[j] = v.imag();
        }
        if (tm) {
            const cplx v = w.P_TM_TM(j, i) * w.NARROW_TM_Z[j];
            r.t3r[j] = v.real();
            r.t3i[j] = v.imag();
        }
    }
    for (int s = 0; s < nc; ++s) {
        const cplx load_te = w.COAX_TE_STUB[s] * w.COAX_TE_Z[s];
        const cplx load_tm = w.COAX_TM_STUB[s] * w.COAX_TM_Z[s];
        if (te)
            r.u1[s] = w.Q_TE_TE(i, s) * load_te;
        if (both)
            r.u2[s] = w.Q_TM_TE(i, s) * load_te;
        if (tm)
            r.u3[s] = w.Q_TM_TM(i, s) * load_tm;
    }
    for (int k = 0; k < nb; ++k) {
        if (te) {
            cplx s1 = dot_real_complex(&w.P_TE_TE(0, k), r.t1r, r.t1i, na);
            for (int s = 0; s < nc; ++s)
                s1 += w.Q_TE_TE(k, s) * r.u1[s];
            w.RHS_C_TE(i, k) = s1 * w.WIDE_TE_INV_FACTOR[k];
        }
        if (tm) {
            cplx s4 = dot_real_complex(&w.P_TM_TM(0, k), r.t3r, r.t3i, na);
            if (both)
                s4 += dot_real_complex(&w.P_TE_TM(0, k), r.t2r, r.t2i, na);
            for (int s = 0; s < nc; ++s)
                s4 += w.Q_TM_TM(k, s) * r.u3[s];
            if (both)
                for (int s = 0; s < nc; ++s)
                    s4 += w.Q_TM_TE(k, s) * r.u2[s];
            w.RHS_D_TM(i, k) = s4 * w.WIDE_TM_INV_FACTOR[k];
        }
        if (both) {
            cplx s2 = dot_real_complex(&w.P_TE_TE(0, k), r.t2r, r.t2i, na);
            cplx s3 = dot_real_complex(&w.P_TE_TM(0, k), r.t1r, r.t1i, na);
            for (int s = 0; s < nc; ++s) {
                s2 += w.Q_TE_TE(k, s) * r.u2[s];
                s3 += w.Q_TM_TE(k, s) * r.u1[s];
            }
            w.RHS_C_TM(i, k) = s2 * w.WIDE_TE_INV_FACTOR[k];
            w.RHS_D_TE(i, k) = s3 * w.WIDE_TM_INV_FACTOR[k];
        }
    }
}

// Rows i (and nb + i) of the system X + D; X - D is left in the diagonal right-hand-side blocks.
void system_row(const CouplingInputs& in, ModuleWork& w, CMatrix& sys, int i)
{
    const int nb = in.nb;
    if (in.n != 0) {
        for (int k = 0; k < nb; ++k) {
            sys(i, k) = w.RHS_C_TE(i, k);
            sys(nb + i, k) = w.RHS_C_TM(i, k);
            sys(i, nb + k) = w.RHS_D_TE(i, k);
            sys(nb + i, nb + k) = w.RHS_D_TM(i, k);
        }
        sys(i, i) += w.WIDE_TE_FACTOR[i];
        sys(nb + i, nb + i) += w.WIDE_TM_FACTOR[i];
        w.RHS_C_TE(i, i) -= w.WIDE_TE_FACTOR[i];
        w.RHS_D_TM(i, i) -= w.WIDE_TM_FACTOR[i];
    } else if (in.family == 2) {
        for (int k = 0; k < nb; ++k)
            sys(i, k) = w.RHS_C_TE(i, k);
        sys(i, i) += w.WIDE_TE_FACTOR[i];
        w.RHS_C_TE(i, i) -= w.WIDE_TE_FACTOR[i];
    } else {
        for (int k = 0; k < nb; ++k)
            sys(i, k) = w.RHS_D_TM(i, k);
        sys(i, i) += w.WIDE_TM_FACTOR[i];
        w.RHS_D_TM(i, i) -= w.WIDE_TM_FACTOR[i];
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
    const SideOut wide{&w.WIDE_TE_KC, &w.WIDE_TM_KC, &w.WIDE_TE_KC2, &w.WIDE_TM_KC2,
                       &w.WIDE_TE_BETA, &w.WIDE_TM_BETA, &w.WIDE_TE_Z, &w.WIDE_TM_Z,
                       &w.WIDE_TE_FACTOR, &w.WIDE_TM_FACTOR, &w.WIDE_TE_INV_FACTOR,
                       &w.WIDE_TM_INV_FACTOR};
    const SideOut narrow{&w.NARROW_TE_KC, &w.NARROW_TM_KC, &w.NARROW_TE_KC2, &w.NARROW_TM_KC2,
                         &w.NARROW_TE_BETA, &w.NARROW_TM_BETA, &w.NARROW_TE_Z, &w.NARROW_TM_Z,
                         &w.NARROW_TE_FACTOR, &w.NARROW_TM_FACTOR};
    // The team never exceeds the scratch that MODULE sized for it.
    const int team = w.row_threads > 0 ? w.row_threads : 1;
#pragma omp parallel default(shared) if (in.nb >= 8) num_threads(team)
    {
#pragma omp sections
        {
#pragma omp section
            side_modes(in, in.b, in.nb, in.kw, in.kw2, in.delta_b, in.omega_eps_w, wide);
#pragma omp section
            side_modes(in, in.a, in.na, in.kn, in.kn2, in.delta_a, in.omega_eps_n, narrow);
        }
#pragma omp single
        stub_and_counts(in, w);
#pragma omp sections
        {
#pragma omp section
            couple_te_te(in, w);
#pragma omp section
            couple_tm(in, w);
#pragma omp section
            couple_stub(in, w);
        }
        if (in.nb >= 1) {
            // Twelve reals of row_stride per thread: six real weight vectors, three complex ones.
            double* base = w.row_scratch.data() + static_cast<std::size_t>(omp_get_thread_num()) * 12 * w.row_stride;
            const std::size_t st = static_cast<std::size_t>(w.row_stride);
            const RowScratch rs{base, base + st, base + 2 * st, base + 3 * st, base + 4 * st, base + 5 * st,
                                reinterpret_cast<cplx*>(base + 6 * st), reinterpret_cast<cplx*>(base + 8 * st),
                                reinterpret_cast<cplx*>(base + 10 * st)};
#pragma omp for schedule(static)
            for (int i = 0; i < in.nb; ++i)
                combine_row(in, w, i, rs);
#pragma omp for schedule(static)
            for (int i = 0; i < in.nb; ++i)
                system_row(in, w, sys, i);
        }
    }
}

}  // namespace zoral
