// mode_setup.cpp — SCAT_MATRIX_INIT.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"

namespace zoral {

int mode_count(double r, double r_ref, int n_ref)
{
    // Radius over reference first, then times the count: a region of the reference radius gets
    // exactly n_ref, and 1e-5 absorbs the rounding of a ratio that should be an integer.
    const double v = (r / r_ref) * static_cast<double>(n_ref) + 0.00001;
    if (!(v >= 1.0))
        return 1;
    if (v > 1.0e9)
        return 1000000000;
    return std::max(1, static_cast<int>(v));
}

int aperture_join_narrow_count(const HornModule& last, int n_in, int n_out, int n_stub,
                               const std::vector<double>& te_roots, const std::vector<double>& tm_roots)
{
    // The module's own orientation (SCAT_MATRIX): equal radii make the input the narrow side.
    const double b = last.output_radius;
    if (last.input_radius > b || !(b > 0.0) || n_out <= n_in + n_stub)
        return n_in;
    // Wide modes j = 1, 2, ... come back to the aperture plane by exp(-2 kc_j d); kc_j grows with j.
    const double d = std::max(last.output_shift, 0.0);
    const double reach = std::log(1.0 / kApertureReturnFloor) / 2.0;  // kc d below which a mode comes back
    int back = 0;
    while (back < n_out && static_cast<std::size_t>(back) < te_roots.size() &&
           static_cast<std::size_t>(back) < tm_roots.size() &&
           std::min(te_roots[static_cast<std::size_t>(back)], tm_roots[static_cast<std::size_t>(back)]) / b * d < reach)
        ++back;
    return std::max(n_in, back - n_stub);
}

void SCAT_MATRIX_INIT(int object_number, COR_HORN_MM_RUN& run, int n_freq, int n_mod, const HORN_INTERIOR_MESH& mesh,
                      int& status, bool outside_joined)
{
    constexpr std::string_view routine = "SCAT_MATRIX_INIT";
    status = 0;
    MM_CORE_MODULE& core = mm_core();
    const int n_ref = run.n_modes;
    const double r_ref = run.aperture_radius;
    if (n_mod > static_cast<int>(mesh.size()))
        return mm_fail(status, routine, "The interior mesh holds fewer modules than requested", object_number);
    if (n_mod >= 1 && !(r_ref > 0.0))
        return mm_fail(status, routine, "The aperture radius must be positive", object_number);

    // One entry per module of this mesh, no more: the outside takes the aperture's count from the
    // last entry, and a horn of fewer modules than the one analysed before (a tolerance sample, an
    // optimiser's step) must not leave the earlier horn's counts behind it.
    try {
        for (std::vector<int>* v : {&run.modes_in, &run.modes_out, &run.modes_stub})
            v->resize(static_cast<std::size_t>(std::max(n_mod, 0)), 0);
    } catch (const std::bad_alloc&) {
        return mm_fail(status, routine, "Could not allocate memory", object_number);
    }
    for (int i = 0; i < n_mod; ++i) {
        const HornModule& m = mesh[static_cast<std::size_t>(i)];
        run.modes_in[i] = mode_count(m.input_radius, r_ref, n_ref);
        // The guide between two modules is one guide: radii the mesh accepts as equal get the
        // previous module's count, even where the two sit on either side of a step of the count.
        if (i > 0) {
            const double before = mesh[static_cast<std::size_t>(i - 1)].output_radius;
            if (std::abs(m.input_radius - before) <= kMeshRadiusTolerance * before)
                run.modes_in[i] = run.modes_out[i - 1];
        }
        run.modes_out[i] = mode_count(m.output_radius, r_ref, n_ref);
        if (m.stub_length > 0) {
            // The slot opens between its inner radius and the larger of the two radii.
            const double big = m.input_radius > m.output_radius ? m.input_radius : m.output_radius;
            run.modes_stub[i] = mode_count(big - m.stub_inner_radius, r_ref, n_ref);
        } else {
            run.modes_stub[i] = 0;
        }
    }
    int needed = 0;
    for (const std::vector<int>* v : {&run.modes_in, &run.modes_out, &run.modes_stub})
        for (int c : *v)
            needed = std::max(needed, c);
    core.N_NEEDED = needed;

    // Core matrices, grow-only. Build the new set first and raise N_MAX only once every
    // allocation succeeded, so a failure leaves the old, consistent capacity in place.
    if (core.N_MAX < needed) {
        try {
            const int m2 = 2 * needed;
            CMatrix fresh[11];
            for (CMatrix& c : fresh)
                c.resize(m2, m2);
            ModuleWork work;
            work.resize(needed);
            std::vector<la::Int> ipiv(static_cast<std::size_t>(m2));
            CMatrix* targets[11] = {&core.GSM_SYSTEM, &core.TOTAL_S11,      &core.TOTAL_S12,     &core.TOTAL_S21,
                                    &core.TOTAL_S22,  &core.GSM_NN,         &core.GSM_NW,        &core.GSM_WN,
                                    &core.GSM_WW,     &core.CASCADE_WORK_1, &core.CASCADE_WORK_2};
            for (int k = 0; k < 11; ++k)
                std::swap(*targets[k], fresh[k]);
            std::swap(core.work, work);
            std::swap(core.LAPACK_IPIV, ipiv);
            core.N_MAX = needed;
        } catch (const std::bad_alloc&) {
            return mm_fail(status, routine, "Could not allocate memory", object_number);
        }
    }

    // Run-record result arrays: they follow the current horn and frequency count.
    if (needed > run.n_modes_max || n_freq != run.n_freq_results) {
        try {
            const int nr = needed, nf = n_freq;
            COR_HORN_MM_RUN fresh;
            for (std::vector<double>* v : {&fresh.mode_te_jm, &fresh.mode_tm_djm, &fresh.mode_te_roots,
                                           &fresh.mode_tm_roots, &fresh.mode_te_norm, &fresh.mode_tm_norm})
                v->assign(static_cast<std::size_t>(nr), 0.0);
            for (Array2<cplx>* a :
                 {&fresh.aperture_te_beta, &fresh.aperture_tm_beta, &fresh.aperture_te_z, &fresh.aperture_tm_z,
                  &fresh.aperture_te_fwd, &fresh.aperture_tm_fwd, &fresh.aperture_te_bwd, &fresh.aperture_tm_bwd})
                a->assign(nr, nf);
            fresh.aperture_te_kc.assign(nr, nf);
            fresh.aperture_tm_kc.assign(nr, nf);
            fresh.refl_coef.assign(static_cast<std::size_t>(nf > 0 ? nf : 0), cplx{});
            fresh.radiated_power.assign(static_cast<std::size_t>(nf > 0 ? nf : 0), 0.0);

            std::swap(run.mode_te_jm, fresh.mode_te_jm);
            std::swap(run.mode_tm_djm, fresh.mode_tm_djm);
            std::swap(run.mode_te_roots, fresh.mode_te_roots);
            std::swap(run.mode_tm_roots, fresh.mode_tm_roots);
            std::swap(run.mode_te_norm, fresh.mode_te_norm);
            std::swap(run.mode_tm_norm, fresh.mode_tm_norm);
            std::swap(run.aperture_te_beta, fresh.aperture_te_beta);
            std::swap(run.aperture_tm_beta, fresh.aperture_tm_beta);
            std::swap(run.aperture_te_z, fresh.aperture_te_z);
            std::swap(run.aperture_tm_z, fresh.aperture_tm_z);
            std::swap(run.aperture_te_fwd, fresh.aperture_te_fwd);
            std::swap(run.aperture_tm_fwd, fresh.aperture_tm_fwd);
            std::swap(run.aperture_te_bwd, fresh.aperture_te_bwd);
            std::swap(run.aperture_tm_bwd, fresh.aperture_tm_bwd);
            std::swap(run.aperture_te_kc, fresh.aperture_te_kc);
            std::swap(run.aperture_tm_kc, fresh.aperture_tm_kc);
            std::swap(run.refl_coef, fresh.refl_coef);
            std::swap(run.radiated_power, fresh.radiated_power);
            run.n_modes_max = nr;
            run.n_freq_results = nf;
        } catch (const std::bad_alloc&) {
            return mm_fail(status, routine, "Could not allocate memory", object_number);
        }
    }
    core.run = &run;
    core.freq = -1;

    // Eigenvalues of the excited order for the unit-radius guide; every module scales them.
    const int n = run.mode_m;
    CIRC_EIGENVALUE_SEARCH(n, needed, run.mode_tm_roots, run.mode_te_roots, status);
    if (status != 0) {
        status = 0;
        return mm_fail(status, routine, "Error in finding eigenvalues of circular waveguide", object_number);
    }
    for (int j = 0; j < needed; ++j) {
        run.mode_te_jm[j] = bessel_j(n, run.mode_te_roots[j]);
        run.mode_tm_djm[j] = BESSEL_J_DERIV(n, run.mode_tm_roots[j]);
    }
    CIRC_MODE_NORMS(n, needed, run.mode_tm_roots, run.mode_te_roots, run.mode_te_norm, run.mode_tm_norm);

    // The join to the outside needs every aperture mode to reach the horn: the last junction's
    // narrow side, and the guide before it, which is one guide with it, carry what it takes. No
    // count grows beyond the aperture's, so the capacity and the tables above hold it.
    if (outside_joined && n_mod >= 1) {
        const std::size_t last = static_cast<std::size_t>(n_mod) - 1;
        const int narrow = aperture_join_narrow_count(mesh[last], run.modes_in[last], run.modes_out[last],
                                                      run.modes_stub[last], run.mode_te_roots, run.mode_tm_roots);
        run.modes_in[last] = narrow;
        if (last >= 1)
            run.modes_out[last - 1] = narrow;
    }
}

}  // namespace zoral
