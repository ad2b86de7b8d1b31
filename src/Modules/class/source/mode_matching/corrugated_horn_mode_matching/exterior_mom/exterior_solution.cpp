// exterior_solution.cpp — EXTERIOR_MOM: the outside solved by the method of moments for all
// aperture rooftop excitations at once, joined to the interior through the aperture modes.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"
#include "util/linalg/lapack.h"

namespace zoral {

// Grow-only work of one frequency: the matrices and vectors of the joined solution. r holds the
// right-hand sides and then their solutions with the halves exchanged (Y), kept for the join;
// aperture_rows the moment matrix's rows of the aperture rooftops (t rows, then phi rows), taken
// before the matrix is factorised in place.
struct ExteriorSolutionWork {
    WorkArray<cplx> r, aperture_rows;
    std::vector<cplx> y_ext, gamma, h, u, p, a_ap, vec;
    std::vector<double> off, mult, diag;
    std::vector<la::Int> pivots, z_pivots;  // z_pivots: the moment matrix's, kept for the join
    std::vector<cplx> inverse_work;
};

// Each thread keeps its own: frequencies of a sweep are joined on several threads at once.
ExteriorSolutionWork& exterior_solution_work()
{
    thread_local ExteriorSolutionWork work;
    return ThreadState<ExteriorSolutionWork>::current(work);
}

namespace {

template <class T>
T* sized(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

template <class T>
T* sized(WorkArray<T>& v, std::size_t n)
{
    v.grow(n);
    return v.data();
}

bool break_requested()
{
    const MmShellLink& shell = mm_core().shell;
    return shell.break_requested && shell.break_requested();
}

}  // namespace

namespace {

// The sizes both halves of one frequency's solution agree on.
struct SolutionSizes {
    int nb = 0, n2 = 0, c1 = 0, q = 0;
    explicit SolutionSizes(const HORN_EXTERIOR_MESH& mesh)
        : nb(exterior_state().EXT_N_BASIS),
          n2(2 * nb),
          c1(std::abs(mesh.counts.empty() ? 0 : mesh.counts[0])),
          q(c1 - 1)
    {
    }
    bool usable(const HORN_EXTERIOR_MESH& mesh) const { return nb >= 1 && q >= 1 && q <= nb && mesh.rho.size() >= 2; }
};

constexpr const char* kNotSetUp = "Exterior analysis not set up for this frequency";
constexpr const char* kSolveFailure = "Could not solve linear system of equations";

}  // namespace

std::string EXTERIOR_MOM_PREPARE(const COR_HORN_MM_RUN& run, double k, const HORN_EXTERIOR_MESH& mesh)
{
    EXTERIOR_STATE& st = exterior_state();
    const SolutionSizes sz(mesh);
    if (!sz.usable(mesh))
        return kNotSetUp;
    const int nb = sz.nb, n2 = sz.n2, c1 = sz.c1, q = sz.q;
    ExteriorSolutionWork& wk = exterior_solution_work();
    const std::size_t zz = static_cast<std::size_t>(n2) * n2, rq = static_cast<std::size_t>(n2) * 2 * q;
    const std::size_t qq = static_cast<std::size_t>(2 * q) * 2 * q;
    // One matrix of the order 2N per thread: the joined matrix is filled into it and factorised in
    // place, which keeps a sweep's threads within the shared cache and leaves fewer pages to touch.
    if (st.EXT_MATRIX_K.size() < zz)
        return kNotSetUp;
    cplx* z = st.EXT_MATRIX_K.data();
    cplx *R, *yext, *ap;
    double *off, *mult, *diag;
    try {
        R = sized(wk.r, rq);
        ap = sized(wk.aperture_rows, rq);
        yext = sized(wk.y_ext, qq);
        off = sized(wk.off, static_cast<std::size_t>(std::max(nb, c1)));
        mult = sized(wk.mult, static_cast<std::size_t>(std::max(nb, c1)));
        diag = sized(wk.diag, static_cast<std::size_t>(std::max(nb, c1)));
        sized(wk.z_pivots, static_cast<std::size_t>(n2));
    } catch (const std::bad_alloc&) {
        return "Insufficient memory";
    }

    EXTERIOR_MOM_RULE_TABLES(run);
    EXTERIOR_MOM_GEOMETRY(run, k);
    EXTERIOR_MOM_JOINED_MATRIX();
    // The aperture rooftops' rows, kept for Y_ext after the factorisation has overwritten them.
    for (int j = 0; j < n2; ++j) {
        const cplx* col = z + static_cast<std::size_t>(j) * n2;
        cplx* out = ap + static_cast<std::size_t>(j) * 2 * q;
        std::copy_n(col, q, out);
        std::copy_n(col + nb, q, out + q);
    }

    // Right-hand sides: the aperture rows of the Gram matrix, including the coupling of the last
    // aperture rooftop with the rim rooftop (row q + 1, when the outline has one).
    const int n_gram = std::min(c1, nb);
    EXTERIOR_GRAM_TRIDIAG(n_gram, off, mult, diag, nullptr, nullptr, 1);
    std::fill_n(R, rq, cplx{});
    for (int j = 0; j < q; ++j) {
        auto put = [&](int row, double value) {
            R[static_cast<std::size_t>(nb + row) + static_cast<std::size_t>(j) * n2] = value;  // phi rows
            R[static_cast<std::size_t>(row) + static_cast<std::size_t>(q + j) * n2] = value;   // t rows
        };
        put(j, pi * diag[j]);
        if (j + 1 < n_gram)
            put(j + 1, pi * off[j]);
        if (j >= 1)
            put(j - 1, pi * off[j - 1]);
    }

    std::vector<la::Int>& piv = wk.z_pivots;
    piv.resize(static_cast<std::size_t>(n2));
    // R is zero but for the aperture rows: the phi columns' forward substitution starts halfway.
    if (la::lu_factor({z, n2, n2, n2}, piv) != 0 || la::lu_solve_sparse({z, n2, n2, n2}, piv, {R, n2, 2 * q, n2}) != 0)
        return kSolveFailure;
    // Y = X with its t and phi halves exchanged. Of W = Z Y only the aperture rows are needed
    // here (Y_ext), and the join needs W e alone, which it forms as Z (Y e) with Z's factors: thin
    // products in place of the whole of W, a product of the outside's order squared by the
    // aperture's.
    for (int j = 0; j < 2 * q; ++j) {
        cplx* col = R + static_cast<std::size_t>(j) * n2;
        std::swap_ranges(col, col + nb, col + nb);
    }
    la::gemm(la::Op::none, la::Op::none, 1.0, {ap, q, n2, 2 * q}, {R, n2, 2 * q, n2}, 0.0, {yext, q, 2 * q, 2 * q});
    la::gemm(la::Op::none, la::Op::none, 1.0, {ap + q, q, n2, 2 * q}, {R, n2, 2 * q, n2}, 0.0,
             {yext + q, q, 2 * q, 2 * q});
    return {};
}

void EXTERIOR_MOM(int object, COR_HORN_MM_RUN& run, int ifreq, double k, const HORN_EXTERIOR_MESH& mesh, int& status)
{
    EXTERIOR_MOM_JOIN(object, run, ifreq, k, mesh, nullptr, status);
}

void EXTERIOR_MOM_JOIN(int object, COR_HORN_MM_RUN& run, int ifreq, double k, const HORN_EXTERIOR_MESH& mesh,
                       const std::string* prepared, int& status, const std::string& label)
{
    constexpr const char* routine = "EXTERIOR_MOM";
    constexpr double s_eta = 19.409541814833513;  // sqrt of the free-space wave impedance
    EXTERIOR_STATE& st = exterior_state();
    MM_CORE_MODULE& core = mm_core();
    status = 0;

    const SolutionSizes sz(mesh);
    const int nb = sz.nb, n2 = sz.n2, c1 = sz.c1, q = sz.q;
    const int g = run.modes_out.empty() ? 0 : run.modes_out.back();
    const int n_in = run.modes_in.empty() ? 0 : run.modes_in.front();
    const int j0 = run.mode_n - 1;
    const int f = ifreq - 1;
    // The joined system needs the set-up of this mesh and the interior matrix of this frequency.
    if (!sz.usable(mesh) || g < 1 || n_in < 1 || j0 < 0 || j0 >= n_in || core.gsm_nb != g || core.gsm_na != n_in ||
        f < 0 || f >= run.ext_current_a.cols || f >= run.n_freq_results || g > run.n_modes_max)
        return mm_fail(status, routine, kNotSetUp, object);
    const double ka = k * mesh.rho[1];
    if (prepared == nullptr) {
        if (const std::string failure = EXTERIOR_MOM_PREPARE(run, k, mesh); !failure.empty())
            return mm_fail(status, routine, failure, object);
    } else if (!prepared->empty()) {
        return mm_fail(status, routine, *prepared, object);
    }
    if (break_requested())
        return mm_fail(status, routine, "Breaked by user", object);

    ExteriorSolutionWork& wk = exterior_solution_work();
    const std::size_t rq = static_cast<std::size_t>(n2) * 2 * q;
    const std::size_t gg = static_cast<std::size_t>(2 * g) * 2 * g, gq = static_cast<std::size_t>(2 * g) * 2 * q;
    const std::size_t qq = static_cast<std::size_t>(2 * q) * 2 * q;
    cplx *Y, *yext, *gam, *H, *U, *Pm, *aap, *vec;
    double *off, *mult, *diag;
    try {
        Y = sized(wk.r, rq);
        yext = sized(wk.y_ext, qq);
        gam = sized(wk.gamma, gg);
        H = sized(wk.h, gg);
        U = sized(wk.u, gq);
        Pm = sized(wk.p, gq);
        aap = sized(wk.a_ap, qq);
        // a_inc, h_inc, w, a_back, v (2g each), b, e (2q each), r (2 n_in), f, x (2N each)
        vec = sized(wk.vec, static_cast<std::size_t>(10 * g + 4 * q + 2 * n_in + 4 * nb));
        off = sized(wk.off, static_cast<std::size_t>(std::max(nb, c1)));
        mult = sized(wk.mult, static_cast<std::size_t>(std::max(nb, c1)));
        diag = sized(wk.diag, static_cast<std::size_t>(std::max(nb, c1)));
        sized(wk.pivots, static_cast<std::size_t>(std::max({n2, 2 * g, 2 * q})));
    } catch (const std::bad_alloc&) {
        return mm_fail(status, routine, "Insufficient memory", object);
    }
    cplx* a_inc = vec;
    cplx* h_inc = a_inc + 2 * g;
    cplx* wv = h_inc + 2 * g;
    cplx* a_back = wv + 2 * g;
    cplx* v = a_back + 2 * g;
    cplx* b = v + 2 * g;
    cplx* e = b + 2 * q;
    cplx* r = e + 2 * q;
    cplx* fv = r + 2 * n_in;
    cplx* xv = fv + n2;
    const std::string solve_failure = kSolveFailure;
    std::vector<la::Int>& piv = wk.pivots;

    // The horn's reflection at the aperture, TE and TM interleaved.
    const la::MatrixRef ww[2][2] = {{gsm_block(MmSide::wide, MmSide::wide, MmFamily::te, MmFamily::te),
                                     gsm_block(MmSide::wide, MmSide::wide, MmFamily::te, MmFamily::tm)},
                                    {gsm_block(MmSide::wide, MmSide::wide, MmFamily::tm, MmFamily::te),
                                     gsm_block(MmSide::wide, MmSide::wide, MmFamily::tm, MmFamily::tm)}};
    auto at = [](const la::MatrixRef& m, int i, int j) {
        return m.data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m.ld];
    };
    for (int j = 0; j < 2 * g; ++j)
        for (int i = 0; i < 2 * g; ++i) {
            const cplx value = at(ww[i % 2][j % 2], i / 2, j / 2);
            gam[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * 2 * g] = value;
            H[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * 2 * g] = value + (i == j ? 1.0 : 0.0);
        }
    if (break_requested())
        return mm_fail(status, routine, "Breaked by user", object);
    piv.resize(static_cast<std::size_t>(2 * g));
    if (la::lu_factor({H, 2 * g, 2 * g, 2 * g}, piv) != 0 ||
        la::lu_inverse({H, 2 * g, 2 * g, 2 * g}, piv, wk.inverse_work) != 0)
        return mm_fail(status, routine, solve_failure, object);

    EXTERIOR_APERTURE_COUPLING(1.0, ka, q, g, U);
    const la::MatrixRef wn_te = gsm_block(MmSide::wide, MmSide::narrow, MmFamily::te, MmFamily::te);
    const la::MatrixRef wn_tm = gsm_block(MmSide::wide, MmSide::narrow, MmFamily::tm, MmFamily::te);
    for (int i = 0; i < g; ++i) {
        a_inc[2 * i] = at(wn_te, i, j0) / s_eta;
        a_inc[2 * i + 1] = at(wn_tm, i, j0) / s_eta;
    }
    const la::MatrixRef href{H, 2 * g, 2 * g, 2 * g}, uref{U, 2 * g, 2 * q, 2 * g};
    la::gemv(la::Op::none, 1.0, href, a_inc, 1, 0.0, h_inc, 1);
    la::gemv(la::Op::transpose, 2.0, uref, h_inc, 1, 0.0, b, 1);
    // A_ap = Y_ext + U^T (2H - I) U; 2H - I = (I - Gamma)(I + Gamma)^-1.
    std::vector<cplx>& two_h = wk.inverse_work;
    two_h.resize(gg);
    for (std::size_t i = 0; i < gg; ++i)
        two_h[i] = 2.0 * H[i];
    for (int i = 0; i < 2 * g; ++i)
        two_h[static_cast<std::size_t>(i) * (2 * g + 1)] -= 1.0;
    la::gemm(la::Op::none, la::Op::none, 1.0, {two_h.data(), 2 * g, 2 * g, 2 * g}, uref, 0.0,
             {Pm, 2 * g, 2 * q, 2 * g});
    std::copy_n(yext, qq, aap);
    la::gemm(la::Op::transpose, la::Op::none, 1.0, uref, {Pm, 2 * g, 2 * q, 2 * g}, 1.0, {aap, 2 * q, 2 * q, 2 * q});
    piv.resize(static_cast<std::size_t>(2 * q));
    std::copy_n(b, 2 * q, e);
    if (la::lu_factor({aap, 2 * q, 2 * q, 2 * q}, piv) != 0 ||
        la::lu_solve({aap, 2 * q, 2 * q, 2 * q}, piv, {e, 2 * q, 1, 2 * q}) != 0)
        return mm_fail(status, routine, solve_failure, object);

    // Waves sent back into the horn and the input port's reflection.
    la::gemv(la::Op::none, 1.0, uref, e, 1, 0.0, wv, 1);
    la::gemv(la::Op::none, 1.0, href, wv, 1, 0.0, a_back, 1);
    for (int i = 0; i < 2 * g; ++i)
        a_back[i] = s_eta * (a_back[i] - h_inc[i]);
    la::gemv(la::Op::none, 1.0, {gam, 2 * g, 2 * g, 2 * g}, a_back, 1, 0.0, v, 1);
    const la::MatrixRef nn_te = gsm_block(MmSide::narrow, MmSide::narrow, MmFamily::te, MmFamily::te);
    const la::MatrixRef nn_tm = gsm_block(MmSide::narrow, MmSide::narrow, MmFamily::tm, MmFamily::te);
    const la::MatrixRef nw[2][2] = {{gsm_block(MmSide::narrow, MmSide::wide, MmFamily::te, MmFamily::te),
                                     gsm_block(MmSide::narrow, MmSide::wide, MmFamily::te, MmFamily::tm)},
                                    {gsm_block(MmSide::narrow, MmSide::wide, MmFamily::tm, MmFamily::te),
                                     gsm_block(MmSide::narrow, MmSide::wide, MmFamily::tm, MmFamily::tm)}};
    for (int i = 0; i < 2 * n_in; ++i) {
        cplx sum = i % 2 == 0 ? at(nn_te, i / 2, j0) : at(nn_tm, i / 2, j0);
        for (int j = 0; j < 2 * g; ++j)
            sum += at(nw[i % 2][j % 2], i / 2, j / 2) * a_back[j];
        r[i] = sum;
    }
    // With the outside solved the horn is passive still: the excited mode's power comes back into
    // the input guide's propagating modes no more than it went in, in real power (the phasors of
    // the input guide SCAT_MATRIX left for this frequency).
    double reflected = 0;
    if (j0 < core.N_PROP_INPUT_TE && core.input_phasors.size() == 2 * static_cast<std::size_t>(n_in)) {
        const auto wave = [r](bool te, int k) { return r[2 * k + (te ? 0 : 1)]; };
        reflected =
            outgoing_real_power(core.input_phasors, n_in, core.N_PROP_INPUT_TE, core.N_PROP_INPUT_TM, wave, j0) /
            core.input_phasors[static_cast<std::size_t>(j0)].real();
    }
    if (j0 < core.N_PROP_INPUT_TE && !(reflected <= 1.0 + kPassiveExcess))
        return mm_fail_lines(status, routine, passive_refusal_text(label),
                             {passive_power_line("Reflected with the outside solved", reflected)}, object);
    run.refl_coef[static_cast<std::size_t>(f)] = r[0];
    if (break_requested())
        return mm_fail(status, routine, "Breaked by user", object);

    // Currents: the magnetic one on the aperture, the electric one on every rooftop.
    // f = W e = Z (Y e), with the factors of Z the preparation left (and their pivots, which the
    // factorisations of this join have not overwritten: those went to a copy, below).
    la::gemv(la::Op::none, 1.0, {Y, n2, 2 * q, n2}, e, 1, 0.0, fv, 1);
    la::lu_multiply({st.EXT_MATRIX_K.data(), n2, n2, n2}, wk.z_pivots, fv);
    cplx* ca = run.ext_current_a.column(f);
    cplx* cb = run.ext_current_b.column(f);
    std::fill_n(ca, n2, cplx{});
    for (int j = 0; j < q; ++j) {
        ca[j] = -e[j];
        ca[nb + j] = -e[q + j];
    }
    EXTERIOR_GRAM_TRIDIAG(nb, off, mult, diag, fv + nb, xv, 3);
    for (int i = 0; i < nb; ++i)
        cb[i] = xv[i] / pi;
    EXTERIOR_TRIDIAG_SOLVE(nb, off, mult, diag, fv, xv);
    for (int i = 0; i < nb; ++i)
        cb[nb + i] = xv[i] / pi;

    // Current values at the basis centres of wall and reflector segments, per radius in
    // wavelengths; a centre on the axis carries no azimuthal current and is stored as 0.
    const int n_seg = mesh.n_segments();
    int m = 0, i0 = 0, i2 = 0;
    for (int i = 0; i < n_seg; ++i) {
        const int c = mesh.counts[static_cast<std::size_t>(i)];
        for (int j = 1; j <= c; ++j) {
            ++m;
            if (m > nb)
                continue;
            const double rho = st.EXT_RHO_WL[static_cast<std::size_t>(m - 1)];
            const cplx p1 = rho != 0.0 ? cb[m - 1] / rho : cplx{};
            const cplx p2 = rho != 0.0 ? cb[nb + m - 1] / rho : cplx{};
            const int ti = mesh.types[static_cast<std::size_t>(i)];
            bool t0, t2;
            if (j == c) {
                const int tn = mesh.types[static_cast<std::size_t>(std::min(i + 1, n_seg - 1))];
                t2 = ti == 2 || tn == 2;
                t0 = ti == 0 || tn == 0;
            } else {
                t2 = ti == 2;
                t0 = !t2 && ti == 0;
            }
            const std::size_t base2 = 2 * (static_cast<std::size_t>(f) * run.ext_n_type2_pts + i2);
            const std::size_t base0 = 2 * (static_cast<std::size_t>(f) * run.ext_n_type0_pts + i0);
            if (t2 && i2 < run.ext_n_type2_pts) {
                run.ext_type2_val[base2] = p1;
                run.ext_type2_val[base2 + 1] = p2;
                ++i2;
            }
            if (t0 && i0 < run.ext_n_type0_pts) {
                run.ext_type0_val[base0] = p1;
                run.ext_type0_val[base0 + 1] = p2;
                ++i0;
            }
        }
    }
    for (int i = 0; i < g; ++i) {
        run.aperture_te_bwd(i, f) = v[2 * i];
        run.aperture_tm_bwd(i, f) = v[2 * i + 1];
    }
}

}  // namespace zoral
