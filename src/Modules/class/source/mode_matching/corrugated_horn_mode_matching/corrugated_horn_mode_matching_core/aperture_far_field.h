// aperture_far_field.h — INTERIOR_MM_FF: far-field pattern functions of the horn radiated from
// its aperture modes, each treated as the open end of a circular guide.
#pragma once
#include "cor_horn_mm_run.h"

namespace zoral {

// Adds the theta pattern function A(theta_i) to pattern(0, i) and the phi pattern function B to
// pattern(1, i) (pattern is 3 x M column-major, row 2 untouched) for the aperture modes of
// frequency column f (1-based) at free-space wavenumber k. Reads run_mode_m, run_mode_type,
// n_modes (modes per family at the aperture), aperture_radius and the per-mode tables.
// status 0, or 1 after a FATAL report when the run record holds fewer aperture rows than n_modes
// or no column f (the pattern is then unchanged).
void INTERIOR_MM_FF(const COR_HORN_MM_RUN& run, int f, double k, int m, const double* sin_theta,
                    const double* cos_theta, cplx* pattern, int& status);

}  // namespace zoral
