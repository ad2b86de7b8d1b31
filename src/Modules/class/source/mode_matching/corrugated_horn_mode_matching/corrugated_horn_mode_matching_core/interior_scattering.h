// interior_scattering.h — SCAT_MATRIX: the scattering matrix of the whole horn interior at one
// frequency, with the excited mode's reflection, the transmitted power and the aperture modes;
// the export of the cascaded matrix and the block copy and phase helpers.
#pragma once
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// The cascade after module `module` (1-based): port 1 = horn input (p rows), port 2 = output of
// that module (r rows); each block column-major with its own row count as leading dimension.
struct GSM_NODE {
    int module = 0;
    int p = 0, r = 0;
    std::vector<cplx> s11, s12, s21, s22;
};

// One frequency. ifreq: 1-based column of the run record's per-frequency results. freq_text and
// module_count_text head the progress lines (20 characters each). detail may be null. With nodes
// the cascade after every module but the last is appended to it. quiet: no per-module lines
// (the reflection-coefficient line is written regardless). status 0 on success; on failure 1
// after a FATAL report under "SCAT_MATRIX" (the text is also in MM_MESSAGE).
void SCAT_MATRIX(int object_number, COR_HORN_MM_RUN& run, int ifreq, const std::string& freq_text,
                 const std::string& module_count_text, double k0, int n_mod, const HORN_INTERIOR_MESH& mesh,
                 DETAILED_ANALYSIS_DATA* detail, int& status, std::vector<GSM_NODE>* nodes = nullptr,
                 bool quiet = false);

// Copies the rows x cols block of A (leading dimension lda) starting at (ia, ja) into B (ldb)
// at (ib, jb); indices from 1. na and nb (column counts) are not used. status is set to 0.
void COPY_BLOCK(const cplx* a, int lda, int na, int ia, int ja, cplx* b, int ldb, int nb, int ib, int jb, int rows,
                int cols, int& status);

// atan2(Im z, Re z); 0 for z = 0.
double PHASE_ANGLE(cplx z);

// The whole interior's matrix as the last SCAT_MATRIX left it: s11 (n_in × n_in), s22, s21
// (n_out × n_in), s12; each caller array with its own leading dimension. A count below 1 skips
// the blocks that depend on it.
void TOTAL_GSM_EXPORT(int n_in, int n_out, cplx* s11, int ld11, cplx* s22, int ld22, cplx* s12, int ld12, cplx* s21,
                      int ld21);

}  // namespace zoral
