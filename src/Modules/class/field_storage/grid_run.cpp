// grid_run.cpp — the grid side of a field computation run: beam centres to per-beam steps, the
// partition set-up and the points of each partition in global coordinates.
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/field_storage_internal.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Prepares a grid for a run and delivers its points partition by partition. The beam centres come
// first, giving each beam a shift in whole steps. Partition 0 then builds the tables and resolves
// the coordinate system, and partitions from 1 on produce points from what that call left behind.
// The tables and the axes live in state shared by all grids, so a partition 0 call for another
// grid replaces them.
struct GridFrame {
    Vec3 origin{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

GridFrame& grid_frame()  // the grid's coordinate system, resolved at the partition set-up
{
    static GridFrame f;
    return f;
}

}  // namespace

// Without a beam grid file all centres stay at zero, and so do the steps. With one, each beam of
// the source is looked up by name, so the order in the file does not matter.
void GRID_BEAM_CENTRES(FIELD_STORAGE_RECORD& rec, int source, int beams, int& status)
{
    constexpr std::string_view routine = "GRID_BEAM_CENTRES";
    status = 0;
    if (!rec.grid)
        return fail_object(status, rec.number, routine, "Illegal class", true);
    GRID_RECORD& g = *rec.grid;
    g.working = grid_working_limits(g, 1.0);
    const auto n = static_cast<std::size_t>(std::max(beams, 0));
    std::vector<double> x(n, 0.0), y(n, 0.0);
    // A blank name, such as the default single space, means that no file is in use.
    if (!trimmed(g.beam_grid_file).empty()) {
        static std::optional<std::vector<std::string>> names{std::vector<std::string>(1)};
        int st = 0;
        GET_BEAM_NAMES(source, names, 132, st);
        // The loop below reads one name per beam, so a shorter list has to stop here.
        if (st != 0 || !names || names->size() < n)
            return fail_object(status, rec.number, routine, "Not able to get name of beams");
        std::size_t matched = 0;
        for (std::size_t i = 0; i < n; ++i)
            for (int j = 0; j < g.beam_centres; ++j) {
                const auto uj = static_cast<std::size_t>(j);
                // Trailing blanks do not count. The first entry with the name wins and the break
                // keeps matched at one per beam at most, so a repeated name in the file cannot
                // hide a beam that was not found. Entries for beams the source lacks are ignored.
                if (trim_right((*names)[i]) == trim_right(g.beam_names[uj])) {
                    x[i] = g.beam_x[uj], y[i] = g.beam_y[uj];
                    ++matched;
                    break;
                }
            }
        if (matched < n)
            return fail_object(status, rec.number, routine,
                               "The id of some beams do not match any of the beams in the source");
    }
    grid_beam_steps(g, x, y, beams, g.beam_x_steps, g.beam_y_steps);
}

// Partition 0 must come first in a run, after GRID_BEAM_CENTRES, since the sphere check reads the
// beam steps.
void GRID_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status, int beam)
{
    constexpr std::string_view routine = "GRID_PARTITION";
    status = 0;
    if (partition < 0 || !rec.grid)
        return fail_object(status, rec.number, routine, "Illegal partition number", true);
    GRID_RECORD& g = *rec.grid;
    frame = g.coordinate_kind;
    FIELD_PARTITION_STATE& state = field_partition_state();
    // The limit matters only here; later partitions keep the split chosen at the set-up.
    if (partition == 0)
        grid_partition_tables(g, limit, state);
    if (rec.class_depth <= 2)
        return;
    if (rec.kind(2) != kSphericalGrid)
        return fail_object(status, rec.number, routine, "Illegal or missing beam centres in grid", true);
    // The points of one partition: SPHERICAL_GRID_PARTITION.
    constexpr std::string_view points_routine = "SPHERICAL_GRID_PARTITION";
    auto failed = [&](const std::string& text) {
        fail_object(status, rec.number, points_routine, text);
        OM_OBJECT_MESSAGE(rec.number, routine, "FATAL", text);
    };
    const bool near = rec.near_far == 1;
    if (near && !(g.near_dist > 0.0))
        return failed("Near-field sphere has zero or negative radius");
    GridFrame& f = grid_frame();
    if (partition == 0) {
        // A point off the sphere is refused before any field is computed and before the grid's file
        // is opened, so that the refusal costs nothing and leaves no partial file.
        if (const std::string refusal = uv_grid_refusal(g, state); !refusal.empty())
            return failed(refusal);
        // The frame outlives the call, so it is reset first: a grid without a coordinate system
        // would otherwise keep the axes of the grid before it.
        f = GridFrame{};
        int st = 0;
        if (rec.coor_sys != 0)
            COOR_GLOBAL(rec.coor_sys, f.origin, f.x, f.y, f.z, st);
        if (st != 0)
            return failed("Coordinate system of the grid could not be resolved");
        return;
    }
    // The start tables have meaning only up to partition_count.
    if (partition > state.partition_count)
        return failed("Illegal partition number");
    FIELD_BLOCK& block = field_work_block();
    const std::string failure =
        spherical_grid_points(g, state, partition, beam, rec.file_format, rec.polarisation_code, near, block);
    if (!failure.empty())
        return failed(failure);
    // Points are made in the grid's own axes and turned afterwards with the frame from partition
    // 0. Without a coordinate system they are already in global axes.
    if (rec.coor_sys != 0)
        FIELD_CHANGE_COOR_SYS(block, f.origin, f.x, f.y, f.z, 1, 2);
}

// Cuts and grids share this entry; the beam number reaches grids only, because the shift by beam
// centres belongs to them.
void FIELD_STORAGE_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status, int beam)
{
    if (rec.kind(1) == kGridKind)
        GRID_PARTITION(rec, partition, limit, frame, status, beam);
    else
        CUT_PARTITION(rec, partition, limit, frame, status);
}

}  // namespace zoral
