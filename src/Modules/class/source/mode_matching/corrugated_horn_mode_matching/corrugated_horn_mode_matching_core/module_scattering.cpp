// module_scattering.cpp — MODULE: set-up of one module, the stub root search, the solve of the
// wide-side system and the block products that give the module's scattering matrix.
// Formulation: modal analysis of waveguide steps after A. Wexler, "Solution of waveguide
// discontinuities by modal analysis", IEEE Trans. MTT-15 (1967) 508-517, applied to corrugated
// horns as in P. J. B. Clarricoats and A. D. Olver, "Corrugated Horns for Microwave Antennas"
// (Peregrinus, 1984).
#include <algorithm>
#include <cmath>
#include <new>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/coaxial_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "util/complex_product.h"
#include "util/constants.h"

namespace zoral {

namespace {

constexpr std::string_view kModuleRoutine = "MODULE";

// The work arrays sized for N modes per family. false after a FATAL report.
bool module_reserve_work(MM_CORE_MODULE& core, int& status)
{
    try {
        core.work.resize(core.N_MAX);
    } catch (const std::bad_alloc&) {
        mm_fail(status, kModuleRoutine, "Could not allocate memory");
        return false;
    }
    return true;
}

// The module's two sides named by width, with the wavenumbers, admittance factors and skin depth
// the coupling stage reads. The narrow side is the smaller radius; equal radii keep the input as
// the narrow side. d_n, d_w: the reference-plane shifts of the narrow and wide side.
CouplingInputs module_coupling_inputs(const COR_HORN_MM_RUN& run, int module_index, int module_count,
                                      const HornModule& mesh, double k0, bool wide_is_input, int n_in, int n_out,
                                      int n_coax, double& d_n, double& d_w)
{
    CouplingInputs in;
    in.run = &run;
    in.n = run.mode_m;
    in.family = run.mode_type;
    in.module_index = module_index;
    in.module_count = module_count;
    in.wide_is_input = wide_is_input;
    const double eps_n = wide_is_input ? mesh.eps_output : mesh.eps_input;
    const double eps_w = wide_is_input ? mesh.eps_input : mesh.eps_output;
    d_n = wide_is_input ? mesh.output_shift : mesh.input_shift;
    d_w = wide_is_input ? mesh.input_shift : mesh.output_shift;
    in.a = wide_is_input ? mesh.output_radius : mesh.input_radius;
    in.b = wide_is_input ? mesh.input_radius : mesh.output_radius;
    in.na = wide_is_input ? n_out : n_in;
    in.nb = wide_is_input ? n_in : n_out;
    in.c = mesh.stub_inner_radius;
    in.stub_length = mesh.stub_length;
    // A stub whose inner radius reaches the wider radius has a mouth of no width: it holds no
    // field and the junction is a plain step (its root brackets, which divide by the gap, would
    // otherwise turn every result of the frequency into NaN).
    in.nc = mesh.stub_length > 0 && in.c < in.b ? n_coax : 0;
    const double omega = c0 * k0;
    in.kn2 = eps_n * k0 * k0;
    in.kn = std::sqrt(eps_n) * k0;
    in.kw2 = eps_w * k0 * k0;
    in.kw = std::sqrt(eps_w) * k0;
    in.ks2 = mesh.eps_stub * k0 * k0;
    in.omega_mu0 = omega * mu0;
    in.omega_eps_n = omega * eps0 * eps_n;
    in.omega_eps_w = omega * eps0 * eps_w;
    in.omega_eps_s = omega * eps0 * mesh.eps_stub;
    const double delta = std::sqrt(2.0 / (omega * mu0 * mesh.conductivity));
    in.delta_a = delta / in.a;
    in.delta_b = delta / in.b;
    return in;
}

// Stub cut-offs: frequency-independent, found (or recalled) before the parallel stage. false
// after a FATAL report.
bool module_stub_roots(MM_CORE_MODULE& core, const COR_HORN_MM_RUN& run, const CouplingInputs& in, int& status)
{
    if (in.nc < 1)
        return true;
    ModuleWork& w = core.work;
    int zs = 0;
    try {
        coax_stub_roots(in.n, in.c, in.b, in.nc, run.mode_te_roots, run.mode_tm_roots, w.COAX_TE_ROOTS, w.COAX_TM_ROOTS,
                        zs);
    } catch (const std::bad_alloc&) {
        mm_fail(status, kModuleRoutine, "Could not allocate memory");
        return false;
    }
    if (zs != 0) {
        mm_fail(status, kModuleRoutine, "Error in finding zero in specified interval");
        return false;
    }
    for (int s = 0; s < in.nc; ++s) {
        w.COAX_TE_ROOTS_SQ[s] = w.COAX_TE_ROOTS[s] * w.COAX_TE_ROOTS[s];
        w.COAX_TM_ROOTS_SQ[s] = w.COAX_TM_ROOTS[s] * w.COAX_TM_ROOTS[s];
    }
    return true;
}

// The block sizes of one module: na, nb modes per family on the narrow and wide side, qn and q
// rows of the narrow and wide blocks (both families for an order above 0, else the excited one).
struct ModuleBlocks {
    bool both = false, te_only = false;
    int na = 0, nb = 0, qn = 0, q = 0;
};

ModuleBlocks module_blocks(const CouplingInputs& in)
{
    ModuleBlocks b;
    b.both = in.n != 0;
    b.te_only = !b.both && in.family == 2;
    b.na = in.na;
    b.nb = in.nb;
    b.q = b.both ? 2 * b.nb : b.nb;
    b.qn = b.both ? 2 * b.na : b.na;
    return b;
}

// The wide side's blocks from the inverse M = (X + F)^-1 of the system MODULE_COUPLING left:
// S_WN = M R_N and, since X - F = (X + F) - 2F with F diagonal, S_WW = I - 2 M F. One LU, its
// inverse and one product in place of a solve with both sets of right-hand sides: at these orders
// the inverse and a ZGEMM take about two thirds of the time of the triangular solves. Columns of
// R_N: narrow TE, then narrow TM (n = 0: the excited family only). false after a FATAL report.
bool module_solve_wide_side(MM_CORE_MODULE& core, const ModuleBlocks& b, int& status)
{
    ModuleWork& w = core.work;
    const int q = b.q, qn = b.qn, nb = b.nb;
    if (q < 1)
        return true;
    CMatrix& m = core.GSM_SYSTEM;
    int info = la::lu_factor(m.ref(q, q), core.LAPACK_IPIV);
    if (info == 0)
        info = la::lu_inverse(m.ref(q, q), core.LAPACK_IPIV, core.LAPACK_WORK);
    if (info != 0) {
        mm_fail_internal(status, kModuleRoutine, "Error returned from MKL");
        return false;
    }
    if (qn > 0)
        la::gemm(la::Op::none, la::Op::none, 1.0, m.ref(q, q), w.RHS.ref(q, qn), 0.0, core.GSM_WN.ref(q, qn));
    for (int j = 0; j < q; ++j) {
        const cplx minus_two_f =
            -2.0 * stacked_mode_value(b.both, b.te_only, nb, w.WIDE_TE_FACTOR, w.WIDE_TM_FACTOR, j);
        const cplx* col = &m(0, j);
        cplx* out = &core.GSM_WW(0, j);
        for (int i = 0; i < q; ++i)
            out[i] = finite_product(col[i], minus_two_f);  // M and F are finite
        out[j] += 1.0;
    }
    return true;
}

// Impedance-scaled couplings K = [[K_TE_TE, K_TE_TM], [0, K_TM_TM]]: the narrow-side field
// continuity gives S_NN = I - K S_WN and S_NW = K (I - S_WW).
void module_narrow_side(MM_CORE_MODULE& core, const ModuleBlocks& b)
{
    ModuleWork& w = core.work;
    const bool both = b.both, te_only = b.te_only;
    const int na = b.na, nb = b.nb, q = b.q, qn = b.qn;
    CMatrix& kmat = w.KMAT;
    // The impedance factors are finite and non-zero (the wide ones are inverted).
    const auto scaled = [](double p, cplx narrow, cplx wide_inverse) {
        return finite_product(p * narrow, wide_inverse);
    };
    for (int j = 0; j < nb; ++j)
        for (int i = 0; i < na; ++i) {
            if (both) {
                kmat(i, j) = scaled(w.P_TE_TE(i, j), w.NARROW_TE_FACTOR[i], w.WIDE_TE_INV_FACTOR[j]);
                kmat(i, nb + j) = scaled(w.P_TE_TM(i, j), w.NARROW_TE_FACTOR[i], w.WIDE_TM_INV_FACTOR[j]);
                kmat(na + i, j) = 0.0;
                kmat(na + i, nb + j) = scaled(w.P_TM_TM(i, j), w.NARROW_TM_FACTOR[i], w.WIDE_TM_INV_FACTOR[j]);
            } else if (te_only) {
                kmat(i, j) = scaled(w.P_TE_TE(i, j), w.NARROW_TE_FACTOR[i], w.WIDE_TE_INV_FACTOR[j]);
            } else {
                kmat(i, j) = scaled(w.P_TM_TM(i, j), w.NARROW_TM_FACTOR[i], w.WIDE_TM_INV_FACTOR[j]);
            }
        }
    if (qn > 0 && q > 0) {
        la::gemm(la::Op::none, la::Op::none, -1.0, kmat.ref(qn, q), core.GSM_WN.ref(q, qn), 0.0,
                 core.GSM_NN.ref(qn, qn));
        for (int j = 0; j < q; ++j)
            std::copy_n(&kmat(0, j), qn, &core.GSM_NW(0, j));
        la::gemm(la::Op::none, la::Op::none, -1.0, kmat.ref(qn, q), core.GSM_WW.ref(q, q), 1.0, core.GSM_NW.ref(qn, q));
    } else {
        for (int j = 0; j < qn; ++j)
            for (int i = 0; i < qn; ++i)
                core.GSM_NN(i, j) = 0.0;
    }
    for (int i = 0; i < qn; ++i)
        core.GSM_NN(i, i) += 1.0;
}

// Reference-plane shifts: each block element takes the phase exp(-j beta d) of its row mode
// and of its column mode, each from its own side; a shift that is not positive is no shift.
void module_shift_reference_planes(MM_CORE_MODULE& core, const ModuleBlocks& b, double d_n, double d_w)
{
    ModuleWork& w = core.work;
    const bool both = b.both, te_only = b.te_only;
    const int na = b.na, nb = b.nb, q = b.q, qn = b.qn;
    if (d_n > 0 || d_w > 0) {
        // The phases of the rows and columns, in storage the thread keeps for its next module.
        thread_local std::vector<cplx> pn, pw;
        pn.resize(static_cast<std::size_t>(qn));
        pw.resize(static_cast<std::size_t>(q));
        const cplx mj(0, -1);
        for (int i = 0; i < na; ++i) {
            w.NARROW_TE_PHASE[i] = d_n > 0 ? std::exp(mj * d_n * w.NARROW_TE_BETA[i]) : 1.0;
            w.NARROW_TM_PHASE[i] = d_n > 0 ? std::exp(mj * d_n * w.NARROW_TM_BETA[i]) : 1.0;
        }
        for (int i = 0; i < nb; ++i) {
            w.WIDE_TE_PHASE[i] = d_w > 0 ? std::exp(mj * d_w * w.WIDE_TE_BETA[i]) : 1.0;
            w.WIDE_TM_PHASE[i] = d_w > 0 ? std::exp(mj * d_w * w.WIDE_TM_BETA[i]) : 1.0;
        }
        for (int j = 0; j < qn; ++j)
            pn[j] = stacked_mode_value(both, te_only, na, w.NARROW_TE_PHASE, w.NARROW_TM_PHASE, j);
        for (int j = 0; j < q; ++j)
            pw[j] = stacked_mode_value(both, te_only, nb, w.WIDE_TE_PHASE, w.WIDE_TM_PHASE, j);
        // The phases are finite (|phase| <= 1), and so are the blocks.
        const auto shift = [](CMatrix& m, const std::vector<cplx>& rows, const std::vector<cplx>& cols) {
            for (std::size_t j = 0; j < cols.size(); ++j) {
                cplx* col = &m(0, static_cast<int>(j));
                const cplx c = cols[j];
                for (std::size_t i = 0; i < rows.size(); ++i)
                    col[i] = finite_product(col[i], finite_product(rows[i], c));
            }
        };
        if (d_n > 0)
            shift(core.GSM_NN, pn, pn);
        if (d_w > 0)
            shift(core.GSM_WW, pw, pw);
        shift(core.GSM_NW, pn, pw);
        shift(core.GSM_WN, pw, pn);
    }
}

}  // namespace

void MODULE(const COR_HORN_MM_RUN& run, int module_index, int module_count, const HornModule& mesh, double k0,
            bool wide_is_input, int n_in, int n_out, int n_coax, int& status)
{
    constexpr std::string_view routine = kModuleRoutine;
    status = 0;
    MM_CORE_MODULE& core = mm_core();
    const int N = core.N_MAX;
    if (!module_reserve_work(core, status))
        return;
    double d_n = 0, d_w = 0;
    const CouplingInputs in =
        module_coupling_inputs(run, module_index, module_count, mesh, k0, wide_is_input, n_in, n_out, n_coax, d_n, d_w);
    const ModuleBlocks b = module_blocks(in);
    const int widest = std::max(std::max(b.na, b.nb), in.nc);
    if (widest > N || widest > static_cast<int>(run.mode_te_roots.size()))
        return mm_fail_internal(status, routine, "Mode count exceeds the core's capacity");
    if (!module_stub_roots(core, run, in, status))
        return;
    MODULE_COUPLING(in);
    if (!module_solve_wide_side(core, b, status))
        return;
    module_narrow_side(core, b);
    module_shift_reference_planes(core, b, d_n, d_w);
    core.gsm_na = b.na;
    core.gsm_nb = b.nb;
    core.gsm_order = in.n;
    core.gsm_family = in.family;
}

}  // namespace zoral
