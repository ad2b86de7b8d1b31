// mode_setup.h — SCAT_MATRIX_INIT: mode counts of every module region, core capacity, the run
// record's result arrays and the eigenvalue tables of the excited order.
#pragma once
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// Modes per family kept in a region of radius r when the reference radius r_ref keeps n_ref:
// max(1, trunc(r / r_ref · n_ref + 1e-5)).
int mode_count(double r, double r_ref, int n_ref);

// Prepares the core for one analysis of the horn described by the first n_mod modules of mesh
// (n_freq frequencies). Reads run.mode_m, run.n_modes and run.aperture_radius; writes
// modes_in/out/stub, n_modes_max, n_freq_results, the result arrays and the eigenvalue tables.
// status 0 on success; on failure the reason is reported FATAL under "SCAT_MATRIX_INIT".
void SCAT_MATRIX_INIT(int object_number, COR_HORN_MM_RUN& run, int n_freq, int n_mod, const HORN_INTERIOR_MESH& mesh,
                      int& status);

}  // namespace zoral
