// field_storage_internal.h — what the run and the output of the field_storage module share.
#pragma once
#include <complex>

#include "field_storage.h"

namespace zoral {

// The cut set-up of the current run (points, cut angles, file coordinates).
CutGeometry& current_cut_geometry();
// partition 0 sets up the object's partitioning; 1..count fills the work block with a partition's
// points in global coordinates. frame: 2 direction components, 3 cylinder components, else none.
void CUT_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status);
void FS_GET_FIELD(FIELD_STORAGE_RECORD& rec, int source, std::complex<double> factor, bool add, int& status);

}  // namespace zoral
