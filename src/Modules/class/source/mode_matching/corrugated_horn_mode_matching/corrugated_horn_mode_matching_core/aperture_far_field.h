// aperture_far_field.h — INTERIOR_MM_FF: far-field pattern functions of the horn radiated from
// its aperture modes, each treated as the open end of a circular guide.
#pragma once
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// Scale of the pattern functions. A mode of unit amplitude has the transverse field p·sqrt(Z)·e with
// ∫|e|² dA = 1 over the aperture disc, i.e. it carries 1 W when power is |E|²/Z without the 1/2
// (the mode normalisation of the whole core). The pattern functions are the aperture integrals of
// those fields combined with the full electric and the full magnetic obliquity, (1 ± c·beta/k) and
// (c ± beta/k), not with their Huygens average; they are therefore TWICE the far field:
//     r·|E_theta| = |A(theta)|/2 · |azimuthal factor|,   r·|E_phi| = |B(theta)|/2 · |azimuthal factor|,
// where the azimuthal factor (cos or sin of n·(phi - phi0)) is applied by the caller. The power on
// the sphere, in the same units as the aperture amplitudes (|p|² watts), is
//     P = w/(4·eta0) · ∫ (|A|² + |B|²) sin(theta) dtheta,   w = 2·pi for n = 0, pi for n >= 1,
// which for a matched guide tends to the transmitted power as ka grows (the open-end model leaves
// out the rim, a shortfall of order 1/(ka)). EXTERIOR_MOM_FF's pattern functions are r·E itself
// (P = w/eta0 · ∫...), so the two routines' raw levels differ by 2 in amplitude and by 4 in
// power. Nothing downstream depends on that: the beam parameters use shapes only, and the
// directivity and efficiency are formed after dividing the pattern by the power integrated from
// the same routine's output, so the constant cancels. Compare raw levels only after taking A/2
// and B/2 here.
//
// Adds the theta pattern function A(theta_i) to pattern(0, i) and the phi pattern function B to
// pattern(1, i) (pattern is 3 x M column-major, row 2 untouched) for the aperture modes of
// frequency column f (1-based) at free-space wavenumber k. Reads run_mode_m, run_mode_type,
// n_modes (modes per family at the aperture), aperture_radius and the per-mode tables.
// status 0, or 1 after a FATAL report when the run record holds fewer aperture rows than n_modes
// or no column f (the pattern is then unchanged).
void INTERIOR_MM_FF(const COR_HORN_MM_RUN& run, int f, double k, int m, const double* sin_theta,
                    const double* cos_theta, cplx* pattern, int& status);

}  // namespace zoral
