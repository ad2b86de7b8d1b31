// field_storage_internal.h — what the run and the output of the field_storage module share.
#pragma once
#include <complex>

#include "class/field_storage/field_storage.h"
#include "edi_exchange/edx.h"

namespace zoral {

// The cut set-up of the current run (points, cut angles, file coordinates).
CutGeometry& current_cut_geometry();
// partition 0 sets up the object's partitioning; 1..count fills the work block with a partition's
// points in global coordinates. frame: 2 direction components, 3 cylinder components, else none.
void CUT_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status);
// The same for grids, for the source's beam (0: no beam shift); frame is the grid's coordinate kind.
void GRID_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status, int beam = 0);
// Every beam of the source (beams of them) gets the whole grid steps of its beam centre.
void GRID_BEAM_CENTRES(FIELD_STORAGE_RECORD& rec, int source, int beams, int& status);
// Cut or grid, by the object's kind.
void FIELD_STORAGE_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status,
                             int beam = 0);
// The description of the object's field in EDI terms (rank, dimension order, classes, axes);
// status 1 after a report when EDI cannot hold it. name: a label to use instead of the kind's own.
void FIELD_STORAGE_EDI_CLASSES(const FIELD_STORAGE_RECORD& rec, EDI_FIELD_DESCRIPTION& d, int& status,
                               std::string_view name = {});
void FS_GET_FIELD(FIELD_STORAGE_RECORD& rec, int source, std::complex<double> factor, bool add, int& status);

}  // namespace zoral
