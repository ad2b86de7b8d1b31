// results_file.h — the binary results file of a mode-matching run: the result section of the run
// record (aperture modes and amplitudes, exterior currents, reflection and power per frequency)
// written as a little-endian byte stream and read back into a run record.
#pragma once
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// mode 1 writes the run record's results to file_name (created or replaced); any other mode
// reads them back. Reading checks the whole file (title, version 1 or 2, every count against
// the file's length) before it changes the record, and sizes each array from its own extents.
// status 0, or 1 after one FATAL report under "COR_HORN_MODE_MATCH_FILE_RW" on behalf of the
// object; a refused file leaves the record unchanged.
void COR_HORN_MODE_MATCH_FILE_RW(int object_number, const std::string& file_name, int mode, COR_HORN_MM_RUN& results,
                                 int& status);

}  // namespace zoral
