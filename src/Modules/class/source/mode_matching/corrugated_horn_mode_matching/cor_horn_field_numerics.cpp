// cor_horn_field_numerics.cpp — the excitation's polarisations, the far-field combination, its
// normalisation, the aperture test and the modal sum of the aperture field.
#include <algorithm>
#include <cmath>
#include <limits>

#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "util/constants.h"

namespace zoral {

void COR_HORN_MODE_MATCHING_EXCITATION(const COR_HORN_MM_RUN& run, double& psi, cplx& a1, cplx& a2)
{
    constexpr double minus_half_pi = -1.5707963267948966;
    constexpr double root2 = 1.4142135623730951;
    // Modes of another azimuthal order have one polarisation, set by their rotation alone.
    if (run.run_mode_m != 1) {
        psi = run.run_mode_rotation;
        a1 = 1.0;
        a2 = 0.0;
        return;
    }
    // Order 1: the ratio weighs the mode turned a quarter period (90 degrees) against the
    // reference polarisation; d makes the two amplitudes a unit pair.
    const cplx r = run.run_polarisation_ratio;
    const double d = 1.0 / std::sqrt(1.0 + std::norm(r));
    const cplx j(0.0, 1.0);
    switch (run.run_polarisation) {
    case 1:  // linear_x: r = E_y/E_x, the reference (y) polarisation turned to x
        psi = minus_half_pi;
        a1 = d;
        a2 = r * d;
        return;
    case 3:  // rhc: r = E_lhc/E_rhc; x and y in quadrature
        psi = minus_half_pi;
        a1 = d * (1.0 + r) / root2;
        a2 = -j * d * (1.0 - r) / root2;
        return;
    case 4:  // lhc: r = E_rhc/E_lhc
        psi = minus_half_pi;
        a1 = d * (1.0 + r) / root2;
        a2 = j * d * (1.0 - r) / root2;
        return;
    default:  // linear_y (2): r = -E_x/E_y
        psi = 0.0;
        a1 = d;
        a2 = r * d;
        return;
    }
}

void COR_HORN_MODE_MATCHING_FF_ADD(int n, const double* x, const double* y, int type, const cplx* p, cplx* f, cplx a)
{
    for (int i = 0; i < n; ++i) {
        const cplx* pi = p + 3 * static_cast<std::size_t>(i);
        cplx* fi = f + 3 * static_cast<std::size_t>(i);
        if (type == 1) {  // TM: E_theta follows cos, E_phi -sin of the azimuthal argument
            fi[0] += a * pi[0] * y[i];
            fi[1] -= a * pi[1] * x[i];
        } else {  // TE: E_theta follows sin, E_phi cos
            fi[0] += a * pi[0] * x[i];
            fi[1] += a * pi[1] * y[i];
        }
    }
}

void COR_HORN_MODE_MATCHING_FF_CARTESIAN(int n, const double* sin_theta, const double* cos_theta, const double* sin_phi,
                                         const double* cos_phi, cplx* f)
{
    for (int i = 0; i < n; ++i) {
        cplx* fi = f + 3 * static_cast<std::size_t>(i);
        const cplx e_theta = fi[0], e_phi = fi[1];
        // theta-hat = (cos t cos p, cos t sin p, -sin t), phi-hat = (-sin p, cos p, 0).
        fi[0] = cos_phi[i] * cos_theta[i] * e_theta - sin_phi[i] * e_phi;
        fi[1] = sin_phi[i] * cos_theta[i] * e_theta + cos_phi[i] * e_phi;
        fi[2] = -sin_theta[i] * e_theta;
    }
}

std::optional<cplx> far_field_scale(cplx factor, double radiated_power)
{
    // A zero, negative or non-finite power would spread inf or NaN through every written value.
    if (!(radiated_power > 0.0) || !std::isfinite(radiated_power))
        return std::nullopt;
    return factor * std::sqrt(two_pi / (eta0 * radiated_power));
}

bool points_in_aperture(int n, const double* points, double a)
{
    // 1e-6 as the single-precision constant it has always been compared with.
    constexpr double plane_tolerance = 9.999999974752427e-7;
    constexpr double rim_tolerance = 1.0000009999999975;
    if (n <= 0)
        return true;
    double z_min = std::numeric_limits<double>::infinity(), z_max = -z_min, rho_max = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* p = points + 3 * static_cast<std::size_t>(i);
        z_min = std::min(z_min, p[2]);
        z_max = std::max(z_max, p[2]);
        rho_max = std::max(rho_max, std::hypot(p[0], p[1]));
    }
    return !(z_min / a < -plane_tolerance || z_max / a > plane_tolerance || rho_max / a > rim_tolerance);
}

std::optional<ApertureWaves> aperture_waves(const COR_HORN_MM_RUN& run, int f)
{
    const int m = run.n_modes;
    const Array2<cplx>* tables[] = {&run.aperture_te_fwd, &run.aperture_tm_fwd, &run.aperture_te_bwd,
                                    &run.aperture_tm_bwd};
    for (const Array2<cplx>* t : tables)
        if (m < 0 || f < 0 || f >= t->cols || t->rows < m)
            return std::nullopt;
    ApertureWaves w;
    w.s.resize(2 * static_cast<std::size_t>(m));
    w.r.resize(2 * static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        w.s[j] = run.aperture_te_fwd(j, f);
        w.s[m + j] = run.aperture_tm_fwd(j, f);
        w.r[j] = run.aperture_te_bwd(j, f);
        w.r[m + j] = run.aperture_tm_bwd(j, f);
    }
    return w;
}

void aperture_modal_sum(int modes, double a, double k, double wall, bool tm0, double rho, double phi,
                        const ApertureWaves& waves, cplx* te, cplx* tm, cplx e[3])
{
    e[0] = e[1] = e[2] = 0.0;
    if (modes <= 0)
        return;
    WAVEGUIDE_MODE_FIELD(modes, a, k, 1.0, 1.0, wall, rho, phi, tm, te, true, tm0);
    for (int j = 0; j < modes; ++j) {
        const cplx* v_te = te + 3 * static_cast<std::size_t>(j);
        const cplx* v_tm = tm + 3 * static_cast<std::size_t>(j);
        const cplx te_sum = waves.s[j] + waves.r[j];
        const cplx tm_sum = waves.s[modes + j] + waves.r[modes + j];
        // The waves travel in opposite directions: transverse parts add, E_z changes sign.
        const cplx tm_diff = waves.s[modes + j] - waves.r[modes + j];
        e[0] += v_te[0] * te_sum + v_tm[0] * tm_sum;
        e[1] += v_te[1] * te_sum + v_tm[1] * tm_sum;
        e[2] += v_tm[2] * tm_diff;
    }
}

void aperture_point_field(int modes, double a, double k, double wall, bool tm0, double rho, double phi, double psi,
                          cplx a1, cplx a2, const ApertureWaves& waves, cplx* te, cplx* tm, cplx w[3])
{
    constexpr double half_pi = 1.5707963267948966;
    const double r = std::max(rho, 1e-6);
    const double c = std::cos(psi), s = std::sin(psi);
    cplx e[3];
    // The mode turned by psi: evaluate at phi - psi in its own frame, then rotate back by psi.
    aperture_modal_sum(modes, a, k, wall, tm0, r, phi - psi, waves, te, tm, e);
    w[0] = a1 * (e[0] * c - e[1] * s);
    w[1] = a1 * (e[0] * s + e[1] * c);
    w[2] = a1 * e[2];
    if (a2 == cplx{})
        return;
    // The same mode turned a further 90 degrees: rotation by psi + pi/2.
    aperture_modal_sum(modes, a, k, wall, tm0, r, phi - half_pi - psi, waves, te, tm, e);
    w[0] += a2 * (-e[0] * s - e[1] * c);
    w[1] += a2 * (e[0] * c - e[1] * s);
    w[2] += a2 * e[2];
}

}  // namespace zoral
