// module_gsm.h — one module's scattering matrix copied out of the core, for callers that cascade
// modules themselves (the field inside the horn cascades from the aperture towards the input).
#pragma once
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"

namespace zoral {

// Module module_index (1-based) of module_count, analysed at free-space wavenumber k0 with the mode
// counts the set-up of the whole horn gave it, oriented from its input (port 1, out.p rows) to its
// output (port 2, out.r rows); blocks as in GSM_NODE. Call after SCAT_MATRIX of the same run: it
// overwrites the core's module blocks, not the cascade's. status 0, or 1 after a FATAL report.
void MODULE_GSM_EXPORT(const COR_HORN_MM_RUN& run, int module_index, int module_count, const HornModule& m, double k0,
                       GSM_NODE& out, int& status);

}  // namespace zoral
