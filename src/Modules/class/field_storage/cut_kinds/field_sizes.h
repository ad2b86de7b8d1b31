// field_sizes.h — the sizes of a field computation run, checked before any work: the point count
// of a cut or grid against the 32-bit counts its partitions are kept in, and the memory the run
// will hold against the memory available. No object table: the run and tests call it directly.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "base/platform/memory_bound.h"

namespace zoral {

// What sizes a run: the two ranges of the point set (rows and columns, in either order) with the
// attributes that give them, the source's frequencies and beams, and the output.
struct FieldRunShape {
    std::array<long long, 2> counts{1, 1};
    std::array<std::string_view, 2> attributes{};
    int row_axis = 1;  // which count gives the rows (cuts, grid rows): the per-row tables
    long long frequencies = 1, beams = 1;
    bool edi = false;        // an EDI file: every value stays in memory until the file is written
    bool near = false;       // three components and a radius axis; else two components
    bool beam_axis = false;  // the EDI variable has a beam dimension
};

// The largest point count a cut or grid may have: its partitions count points in 32 bits.
constexpr long long kFieldPointLimit = kMaxCount;

// The points of the shape's ranges, multiplied in 64 bits (counts below 1 count as 1).
long long field_point_count(const FieldRunShape& shape);

// Bytes the run holds at its peak: the partition tables, the work block and, for an EDI file, the
// field variable (each value once; the file's text is written as it is made).
double field_run_memory_bytes(const FieldRunShape& shape);

// "" when the run may start; else why not, naming the object (`what`, as "The cut pattern"), the
// attributes with their counts, the estimate and the memory available.
std::string field_run_refusal(const FieldRunShape& shape, std::string_view what);

}  // namespace zoral
