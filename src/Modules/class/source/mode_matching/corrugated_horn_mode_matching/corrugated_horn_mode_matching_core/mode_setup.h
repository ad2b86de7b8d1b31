// mode_setup.h — SCAT_MATRIX_INIT: mode counts of every module region, core capacity, the run
// record's result arrays and the eigenvalue tables of the excited order.
#pragma once
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// Modes per family kept in a region of radius r when the reference radius r_ref keeps n_ref:
// max(1, trunc(r / r_ref · n_ref + 1e-5)).
int mode_count(double r, double r_ref, int n_ref);

// A wide mode that comes back to the aperture plane with less than this of its amplitude, after the
// guide behind the aperture there and back, holds the aperture's field to nothing the figures show
// (a step of 10 to 10.2 mm at 15 GHz: where the guide after it is long enough for the 11th mode to
// come back with less, 1.39 mm, the figures with and without that mode differ by 0.001 dB).
constexpr double kApertureReturnFloor = 1e-4;

// The modes per family the narrow side of the horn's last module (`last`, with its counts n_in,
// n_out, n_stub) carries when the aperture is joined to the outside's method of moments. That join
// inverts I + Gamma over the modes of the aperture guide, each of which must reach the horn. Where
// the last junction widens into the aperture guide, its wide side's modes beyond what the narrow
// guide and the slot carry (n_in + n_stub) couple to nothing there and come back reflected by
// -exp(-2 kc d) through the guide of length d (row 6) behind the aperture: in the aperture plane
// I + Gamma is singular, and behind a short guide they hold the aperture's field to a condition of
// the truncation, not of the horn. So the narrow side then carries, with the slot, every wide mode
// that comes back with more than kApertureReturnFloor (kc = the lesser of its TE and TM eigenvalue,
// te_roots and tm_roots of the unit guide, over the wide radius: the counts put it far above the
// wavenumbers analysed, where the decay is kc). Otherwise, and where the junction narrows into the
// aperture guide, n_in.
int aperture_join_narrow_count(const HornModule& last, int n_in, int n_out, int n_stub,
                               const std::vector<double>& te_roots, const std::vector<double>& tm_roots);

// Prepares the core for one analysis of the horn described by the first n_mod modules of mesh
// (n_freq frequencies). Reads run.mode_m, run.n_modes and run.aperture_radius; writes
// modes_in/out/stub, n_modes_max, n_freq_results, the result arrays and the eigenvalue tables.
// outside_joined: the run joins the aperture to the outside (EXTERIOR_MOM); the last module's narrow
// side, and the guide before it, then carry aperture_join_narrow_count modes.
// status 0 on success; on failure the reason is reported FATAL under "SCAT_MATRIX_INIT".
void SCAT_MATRIX_INIT(int object_number, COR_HORN_MM_RUN& run, int n_freq, int n_mod, const HORN_INTERIOR_MESH& mesh,
                      int& status, bool outside_joined = false);

}  // namespace zoral
