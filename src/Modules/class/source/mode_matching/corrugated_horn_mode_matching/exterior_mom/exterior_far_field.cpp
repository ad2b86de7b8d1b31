// exterior_far_field.cpp — EXTERIOR_MOM_FF: the far-field pattern functions radiated by the
// exterior's magnetic (aperture) and electric (wall) rooftop currents.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/bessel_j01.h"
#include "util/complex_product.h"
#include "util/vector_sincos.h"

namespace zoral {

void EXTERIOR_MOM_FF(const COR_HORN_MM_RUN& run, int f, double k, int m, const double* sin_theta,
                     const double* cos_theta, cplx* pattern, int& status)
{
    constexpr const char* routine = "EXTERIOR_MOM_FF";
    constexpr double eta0_4 = 94.18257836544267;  // a quarter of the free-space impedance
    const EXTERIOR_STATE& s = exterior_state();
    status = 0;
    const int nb = run.ext_n_basis;
    const int n_half = run.ext_n_nodes - 1;
    if (f < 1 ||
        (nb > 0 && (f > run.ext_current_a.cols || run.ext_current_a.rows != 2 * nb ||
                    run.ext_current_b.rows != 2 * nb || f > run.ext_current_b.cols)) ||
        static_cast<int>(run.ext_node_rho.size()) < run.ext_n_nodes ||
        static_cast<int>(run.ext_node_z.size()) < run.ext_n_nodes ||
        // Counts loaded from a results file must describe one discretisation, or the geometry
        // would run past its arrays.
        (nb > 0 && (run.ext_n_nodes != 2 * nb + 3 || run.ext_n_pieces < 4 * nb)))
        return mm_fail(status, routine, "No exterior currents for this frequency");
    int st = 0;
    EXTERIOR_MOM_WORK_ALLOC(run.ext_n_nodes, nb, n_half, run.ext_n_pieces, st);
    if (st != 0)
        return mm_fail(status, routine, "Insufficient memory");
    // Two slices of 4N per thread, sized from the team this call will run, not from a count taken
    // at start-up (the team size may have changed since), and per thread the phase angles of one
    // direction with their sines and cosines, and the Bessel functions' arguments and values.
    const int threads = omp_get_max_threads();
    const std::size_t slice = 4 * static_cast<std::size_t>(nb > 0 ? nb : 0);
    const std::size_t halves = static_cast<std::size_t>(n_half > 0 ? n_half : 0);
    std::vector<cplx> slices;
    std::vector<double> phases;
    try {
        slices.assign(static_cast<std::size_t>(threads) * 2 * slice, cplx{});
        phases.assign(static_cast<std::size_t>(threads) * 6 * halves, 0.0);
    } catch (const std::bad_alloc&) {
        return mm_fail(status, routine, "Insufficient memory");
    }
    EXTERIOR_MOM_GEOMETRY(run, k);
    if (m < 1)
        return;
    const cplx* a = nb > 0 ? run.ext_current_a.column(f - 1) : nullptr;
    const cplx* b = nb > 0 ? run.ext_current_b.column(f - 1) : nullptr;
    const cplx j(0.0, 1.0);

    // Angle m - 1 - i mirrors angle i about the equator when their sines agree and their cosines
    // are opposite to within rounding, as on the symmetric grids the callers use: the Bessel
    // functions of the pair are then evaluated once, at angle i, and the phase factors of the
    // mirror are their conjugates.
    constexpr double rounding = 8.0 * std::numeric_limits<double>::epsilon();
    const auto mirrored = [&](int i) {
        const int p = m - 1 - i;
        return p > i && std::abs(sin_theta[i] - sin_theta[p]) <= rounding * std::abs(sin_theta[i]) &&
               std::abs(cos_theta[i] + cos_theta[p]) <= rounding;
    };
    // Currents and weights are finite: their products need no check for a NaN result.
    const auto pattern_of = [&](const cplx* w, int i) {
        cplx A{}, Bp{};
        for (int n = 0; n < 2 * nb; ++n) {
            A += finite_product(b[n], w[n]) - finite_product(a[n], w[2 * nb + n]);
            Bp += finite_product(-a[n], w[n]) + finite_product(b[n], w[2 * nb + n]);
        }
        pattern[3 * static_cast<std::size_t>(i)] += -j * eta0_4 * A;
        pattern[3 * static_cast<std::size_t>(i) + 1] += -j * eta0_4 * Bp;
    };

#pragma omp parallel for schedule(dynamic, 4) num_threads(threads)
    for (int i = 0; i < m; ++i) {
        const int mirror = m - 1 - i;
        if (mirror < i && mirrored(mirror))
            continue;  // done with its mirror
        const bool pair = mirrored(i);
        cplx* w = slices.data() + static_cast<std::size_t>(omp_get_thread_num()) * 2 * slice;
        cplx* w2 = w + slice;
        std::fill_n(w, 2 * slice, cplx{});
        const double sn = sin_theta[i], c = cos_theta[i];
        // e^{j kz cos theta} of every half-element, the sines and cosines four at a time, and
        // J0 and J1 of k rho sin theta, also four at a time.
        double* angle = phases.data() + static_cast<std::size_t>(omp_get_thread_num()) * 6 * halves;
        double* sin_angle = angle + halves;
        double* cos_angle = sin_angle + halves;
        double* arg = cos_angle + halves;
        double* bessel0 = arg + halves;
        double* bessel1 = bessel0 + halves;
        if (nb > 0) {
            for (std::size_t h = 0; h < halves; ++h) {
                angle[h] = s.EXT_KZ_MID[h] * c;
                arg[h] = s.EXT_KRHO_MID[h] * sn;
            }
            vector_sincos(angle, sin_angle, cos_angle, n_half);
            bessel_j01(arg, bessel0, bessel1, n_half);
        }
        for (int h = 0; h < n_half && nb > 0; ++h) {
            const double x = arg[h];
            const cplx ph(cos_angle[h], sin_angle[h]);
            const double tr = s.EXT_TAN_RHO[static_cast<std::size_t>(h)], tz = s.EXT_TAN_Z[static_cast<std::size_t>(h)];
            const double bj1 = bessel1[h], bj0 = bessel0[h];
            const double qv = x > 0 ? 2.0 * bj1 / x : 1.0;  // 2 J1(x)/x -> 1 on the axis
            const double Q = qv - 2.0 * bj0;
            const cplx p1 = finite_product(tr * c * Q + j * (2.0 * bj1 * tz * sn), ph);
            const cplx p2 = -c * qv * ph, p3 = -tr * qv * ph, p4 = Q * ph;
            // The mirror: cos theta and the phase's angle change sign.
            const cplx phm = std::conj(ph);
            const cplx m1 = finite_product(-tr * c * Q + j * (2.0 * bj1 * tz * sn), phm);
            const cplx m2 = c * qv * phm, m3 = -tr * qv * phm, m4 = Q * phm;
            // Rooftops overlapping half-element h (1-based h + 1): floor(h/2) and floor(h/2) + 1.
            for (int bb = h / 2; bb <= h / 2 + 1; ++bb) {
                if (bb < 1 || bb > nb)
                    continue;
                const double B = s.EXT_BASIS_INT[static_cast<std::size_t>(2 * bb - 2 + h)];
                w[bb - 1] += B * p1;
                w[nb + bb - 1] += B * p2;
                w[2 * nb + bb - 1] += B * p3;
                w[3 * nb + bb - 1] += B * p4;
                if (pair) {
                    w2[bb - 1] += B * m1;
                    w2[nb + bb - 1] += B * m2;
                    w2[2 * nb + bb - 1] += B * m3;
                    w2[3 * nb + bb - 1] += B * m4;
                }
            }
        }
        pattern_of(w, i);
        if (pair)
            pattern_of(w2, mirror);
    }
}

}  // namespace zoral
