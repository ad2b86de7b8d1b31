// aperture_far_field.cpp — INTERIOR_MM_FF.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"

#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"

namespace zoral {

// Each mode's transverse aperture field, outgoing plus returning wave, integrated over the disc
// (closed forms in Bessel functions of x = k a sin(theta)) and combined with the obliquity of
// the electric and magnetic aperture fields (Silver, Microwave Antenna Theory, 6.8;
// Balanis, Antenna Theory, 12.5).
void INTERIOR_MM_FF(const COR_HORN_MM_RUN& run, int f, double k, int m, const double* sin_theta,
                    const double* cos_theta, cplx* pattern, int& status)
{
    constexpr std::string_view routine = "INTERIOR_MM_FF";
    status = 0;
    const int g = run.n_modes;
    const int col = f - 1;
    // Column f is 1-based, so f = 1 reads column 0. With no modes at all (g = 0) the column is not
    // checked, the mode loops do not run and zeros are added to the pattern.
    if (g > run.n_modes_max || (g > 0 && (col < 0 || col >= run.n_freq_results)))
        return mm_fail(status, routine, "The run holds no aperture modes for this frequency");
    const int n = run.run_mode_m;
    // With n = 0 the fields have no azimuthal variation and the two families separate: TM feeds
    // only the theta sum, TE only the phi sum. For n >= 1 both families feed theta, and TE alone
    // feeds phi.
    const bool tm_only = n == 0 && run.run_mode_type == 1;
    const bool te_only = n == 0 && !tm_only;
    const double a = run.aperture_radius;
    const double ka = k * a;
    // The TE theta term carries n·Jn(x)/x: F = n (1 for the fundamental order).
    const double factor = n >= 1 ? static_cast<double>(n) : 1.0;
    const double sign = n == 2 ? -1.0 : 1.0;

    // Allocated and filled before the parallel loop, because an exception must not leave an OpenMP
    // region; the threads then only read these tables.
    std::vector<cplx> root_te, root_tm;
    try {
        root_te.resize(static_cast<std::size_t>(g > 0 ? g : 0));
        root_tm.resize(static_cast<std::size_t>(g > 0 ? g : 0));
    } catch (const std::bad_alloc&) {
        return mm_fail(status, routine, "Insufficient memory");
    }
    for (int j = 0; j < g; ++j) {
        root_te[j] = std::sqrt(run.aperture_te_z(j, col));
        root_tm[j] = std::sqrt(run.aperture_tm_z(j, col));
        const double kc = run.aperture_tm_kc(j, col);
        if (!(k >= kc))  // below cut-off (or no cut-off at all) the TM root changes branch
            root_tm[j] = -root_tm[j];
    }

#pragma omp parallel for schedule(static) if (m > 64)
    // Each direction keeps its own sums and writes its own column of the pattern, so the threads
    // need no locking.
    for (int i = 0; i < m; ++i) {
        const double s = sin_theta[i], c = cos_theta[i];
        const double x = ka * s;
        const double jx = bessel_j(n, x), djx = BESSEL_J_DERIV(n, x);
        cplx sum_a{}, sum_b{};
        for (int j = 0; j < g; ++j) {
            if (!tm_only) {
                const cplx beta = run.aperture_te_beta(j, col);
                const cplx p = run.aperture_te_fwd(j, col), q = run.aperture_te_bwd(j, col);
                const double chi = run.mode_te_roots[j];
                const double kc = run.aperture_te_kc(j, col);
                const double base = run.mode_te_norm[j] * run.mode_te_jm[j];
                if (!te_only) {
                    // The returning wave q has its magnetic field reversed, hence the opposite
                    // sign of beta. Far above cut-off beta/k is near 1, so on axis (c = 1) p is
                    // weighted by about 2 and q by about 0. The division by s requires a nonzero
                    // sin(theta), however small.
                    const cplx t1 =
                        root_te[j] * factor * base * jx / s * (p * (1.0 + c * beta / k) + q * (1.0 - c * beta / k));
                    sum_a += t1;
                }
                const double kck = kc / k;
                const cplx t3 = root_te[j] * base * chi * chi * djx / (ka * (kck * kck - s * s)) *
                                (p * (c + beta / k) + q * (c - beta / k));
                sum_b += t3;
            }
            if (!te_only) {
                const cplx beta = run.aperture_tm_beta(j, col);
                const cplx p = run.aperture_tm_fwd(j, col), q = run.aperture_tm_bwd(j, col);
                const double kck = run.aperture_tm_kc(j, col) / k;
                // TM uses k/beta where TE uses beta/k, since the wave impedance of TM modes is
                // proportional to beta and that of TE modes to 1/beta.
                const cplx t2 = root_tm[j] * run.mode_tm_norm[j] * run.mode_tm_roots[j] * run.mode_tm_djm[j] * jx * s /
                                (kck * kck - s * s) * (p * (1.0 + k * c / beta) + q * (1.0 - k * c / beta));
                sum_a += t2;
            }
        }
        // Accumulates, so a caller wanting this contribution alone must clear the pattern first.
        pattern[3 * static_cast<std::size_t>(i)] += sign * sum_a;
        pattern[3 * static_cast<std::size_t>(i) + 1] += sign * sum_b;
    }
}

}  // namespace zoral
