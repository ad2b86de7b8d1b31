// cut_partition.cpp — partitions of a rectangular point set and the points of spherical and planar
// cuts, one partition at a time.
#include <algorithm>
#include <cmath>

#include "class/field_storage/cut_kinds/cut_record.h"
#include "class/field_storage/field_numerics/field_numerics.h"

namespace zoral {

// Divides a point set of rows and columns into partitions and computes the points and polarisation
// of one partition at a time. partition_rows builds on split_into_partitions and adds the row and
// column where each partition starts, which lets cut_partition_points and
// cut_partition_polarisation resume in the middle of a row. cut_geometry decides which coordinate
// runs along a row, and its rows and columns must match those the partition state was made from.
// Partition numbers, rows and columns count from 1, points inside a block from 0.
void split_into_partitions(int point_count, int limit, FIELD_PARTITION_STATE& s)
{
    const int n = point_count;
    s.partition_size = limit > 0 && limit < n ? limit : n;
    // Division rounded up: 10 points with a limit of 4 give (10 - 1) / 4 + 1 = 3 partitions, 1-4,
    // 5-8 and 9-10. An empty set still gets one partition, with first point 1 and last point 0, so
    // its size comes out as 0.
    s.partition_count = s.partition_size > 0 && s.partition_size < n ? (n - 1) / s.partition_size + 1 : 1;
    const auto count = static_cast<std::size_t>(s.partition_count) + 1;
    s.first_point.assign(count, 0);
    s.last_point.assign(count, 0);
    s.start_row.assign(count, 1);
    s.start_column.assign(count, 1);
    for (int k = 1; k <= s.partition_count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        s.first_point[i] = (k - 1) * s.partition_size + 1;
        s.last_point[i] = std::min(k * s.partition_size, n);
    }
}

void partition_rows(int rows, int columns, int limit, FIELD_PARTITION_STATE& s)
{
    s.row_count = rows;
    s.column_count = columns;
    // The product is taken in int, so the caller must already know that it fits 32 bits.
    s.point_count = rows * columns;
    s.row_first_column.assign(static_cast<std::size_t>(std::max(rows, 0)) + 1, 1);
    s.row_last_column.assign(static_cast<std::size_t>(std::max(rows, 0)) + 1, columns);
    split_into_partitions(s.point_count, limit, s);
    for (int k = 1; k <= s.partition_count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Points that precede partition k. With 4 columns and partitions of 6, partition 2 has 6
        // before it and starts at row 2, column 3.
        const int before = (k - 1) * s.partition_size;
        s.start_row[i] = columns > 0 ? before / columns + 1 : 1;
        s.start_column[i] = columns > 0 ? before % columns + 1 : 1;
    }
}

double range_step(double start, double end, int count) { return count > 1 ? (end - start) / (count - 1) : end - start; }

CutGeometry cut_geometry(const CUT_RECORD& cut, int kind, bool near)
{
    CutGeometry g;
    g.kind = kind;
    g.cut_type = cut.cut_type;
    g.near = kind == kPlanarCut || near;
    g.near_dist = cut.near_dist;
    const double phi_step = range_step(cut.phi_start, cut.phi_end, cut.phi_count);
    struct Axis {
        double start, step, file_start, file_step;
        int count;
    };
    Axis a{}, b{};  // a: the coordinate along a cut's points for cut type 1, b the other one
    if (kind == kPlanarCut) {
        // Rho is kept on two parallel scales: metres for the point positions and the given unit
        // for the values shown in the file. Angles use degrees for both.
        const double rho_step_m = range_step(cut.rho_start_m, cut.rho_end_m, cut.rho_count);
        const double rho_step_unit = range_step(cut.rho_start, cut.rho_end, cut.rho_count);
        a = {cut.rho_start_m, rho_step_m, cut.rho_start, rho_step_unit, cut.rho_count};
    } else {
        const double theta_step = range_step(cut.theta_start, cut.theta_end, cut.theta_count);
        a = {cut.theta_start, theta_step, cut.theta_start, theta_step, cut.theta_count};
    }
    b = {cut.phi_start, phi_step, cut.phi_start, phi_step, cut.phi_count};
    // Polar and radial cuts run along theta or rho at constant phi; conical and circular the other way.
    const Axis& along = cut.cut_type == 1 ? a : b;
    // With 181 theta and 3 phi values, cut type 1 gives 3 rows of 181 points, and the other type
    // 181 rows of 3.
    const Axis& across = cut.cut_type == 1 ? b : a;
    g.rows = across.count;
    g.columns = along.count;
    g.row_start = across.start, g.row_step = across.step;
    g.column_start = along.start, g.column_step = along.step;
    g.file_start = along.file_start, g.file_step = along.file_step;
    g.cut_angles.clear();
    for (int r = 1; r <= g.rows; ++r)
        g.cut_angles.push_back(across.file_start + (r - 1) * across.file_step);
    return g;
}

void cut_partition_points(const CutGeometry& g, const FIELD_PARTITION_STATE& s, int k, FIELD_BLOCK& block)
{
    const auto ki = static_cast<std::size_t>(k);
    const int size = s.last_point[ki] - s.first_point[ki] + 1;
    int n = 0;
    int column = s.start_column[ki];
    // Only the first row can start past column 1; the loop step resets column for the rows after
    // it.
    for (int row = s.start_row[ki]; row <= g.rows && n < size; ++row, column = 1) {
        const double rv = g.row_start + (row - 1) * g.row_step;
        for (int c = column; c <= g.columns && n < size; ++c) {
            const double cv = g.column_start + (c - 1) * g.column_step;
            // (theta, phi) in radians, or (rho in metres, phi) for planar cuts.
            const bool polar = g.cut_type == 1;
            // Puts the pair back in (theta or rho, phi) order, whichever of the two runs fastest.
            const double first = polar ? cv : rv, second = polar ? rv : cv;
            double* p = block.point(n);
            if (g.kind == kPlanarCut) {
                const double phi = second * kDegree;
                p[0] = first * std::cos(phi), p[1] = first * std::sin(phi), p[2] = g.near_dist;
            } else {
                const double theta = first * kDegree, phi = second * kDegree;
                // A far field has no distance, so its points lie on the unit sphere and serve as
                // directions.
                const double r = g.near ? g.near_dist : 1.0;
                p[0] = r * std::sin(theta) * std::cos(phi);
                p[1] = r * std::sin(theta) * std::sin(phi);
                p[2] = r * std::cos(theta);
            }
            ++n;
        }
    }
    block.n_points = n;
}

void cut_partition_polarisation(const CutGeometry& g, const FIELD_PARTITION_STATE& s, int k, int kind,
                                bool use_cut_azimuth, FIELD_BLOCK& block)
{
    if (!use_cut_azimuth)
        return FIELD_POLARISATION(block, kind, 0, 0.0);
    const auto ki = static_cast<std::size_t>(k);
    int remaining = s.last_point[ki] - s.first_point[ki] + 1;
    int first = 1;
    int column = s.start_column[ki];
    for (int row = s.start_row[ki]; row <= g.rows && remaining > 0; ++row, column = 1) {
        // One call per piece of a row, since the angle changes with the row. With 10 columns, a
        // start at column 8 and 12 points left, the calls cover points 1-3 and then 4-12, both
        // ends included.
        const int n = std::min(g.columns - column + 1, remaining);
        FIELD_POLARISATION(block, kind, 1, g.cut_angles[static_cast<std::size_t>(row) - 1] * kDegree, first,
                           first + n - 1);
        first += n;
        remaining -= n;
    }
}

}  // namespace zoral
