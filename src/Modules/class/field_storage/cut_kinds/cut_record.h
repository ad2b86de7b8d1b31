// cut_record.h — the cut part of a field_storage object, the partition bookkeeping that splits any
// cut or grid into blocks of points, and the pure geometry of cuts: which points, in which order,
// with which cut angles. No object table: tests and other kinds call it directly.
#pragma once
#include <string>
#include <vector>

#include "class/source/field_block.h"

namespace zoral {

// The cut part of a field_storage object of class spherical_cut or planar_cut.
struct CUT_RECORD {
    std::string rho_unit = "m";             // unit the planar rho range was given in (4 characters at most)
    double theta_start = 0, theta_end = 1;  // degrees
    double phi_start = 0, phi_end = 1;      // degrees
    double rho_start_m = 0, rho_end_m = 1;  // metres
    double rho_start = 0, rho_end = 1;      // in rho_unit
    int theta_count = -1, phi_count = -1, rho_count = -1;  // -1: range not given
    double near_dist = 0;                                  // metres: sphere radius (spherical), plane z (planar)
    int component_frame = 2;                               // 2 spherical (direction components), 1 planar (none)
    int cut_type = 1;                                      // 1 polar / radial, 2 conical / circular
};

// Kind codes of the second class level under "cut".
constexpr int kSphericalCut = 1;
constexpr int kPlanarCut = 3;

// How the points of the current cut or grid are split into partitions. Tables are indexed from 1
// (entry 0 unused); rows are cuts (or grid rows), columns the points along them.
struct FIELD_PARTITION_STATE {
    int row_count = 0, column_count = 0, partition_count = 0, partition_size = 0, point_count = 0;
    std::vector<int> first_point{0}, last_point{0}, start_row{0}, start_column{0};  // per partition
    std::vector<int> row_first_column{0}, row_last_column{0};                       // per row
};

// point_count points in running order split into partitions of at most `limit` points (0 or less:
// no limit): partition_size, partition_count and each partition's first and last point; the start
// rows and columns are left at 1 for the caller.
void split_into_partitions(int point_count, int limit, FIELD_PARTITION_STATE& s);

// Rows of equal length split into partitions of at most `limit` points (0 or less: no limit), in
// running order with the columns fastest. Every row is complete (columns 1..columns).
void partition_rows(int rows, int columns, int limit, FIELD_PARTITION_STATE& state);

// A cut object turned into its point set: row and column coordinates, the values written to the
// cut file and the geometry of the points (in the cut's own coordinate system).
struct CutGeometry {
    int kind = kSphericalCut;
    int cut_type = 1;
    bool near = false;
    double near_dist = 0;  // metres
    int rows = 0, columns = 0;
    double row_start = 0, row_step = 0;        // degrees, or metres for planar circular cuts
    double column_start = 0, column_step = 0;  // degrees, or metres for planar radial cuts
    std::vector<double> cut_angles;            // per row: the constant coordinate as the cut file shows it
    double file_start = 0, file_step = 0;      // the running coordinate as the cut file shows it
};
// near: the object asks for a near field (spherical cuts; planar cuts are always near).
CutGeometry cut_geometry(const CUT_RECORD& cut, int kind, bool near);

// Points of partition k (1-based) into the block, in the cut's own system; sets n_points.
void cut_partition_points(const CutGeometry& g, const FIELD_PARTITION_STATE& state, int k, FIELD_BLOCK& block);

// The polarisation conversion of partition k: a polar or radial cut takes each cut's azimuth for all
// of its points (use_cut_azimuth); otherwise every point its own.
void cut_partition_polarisation(const CutGeometry& g, const FIELD_PARTITION_STATE& state, int k, int kind,
                                bool use_cut_azimuth, FIELD_BLOCK& block);

constexpr double kDegree = 0.017453292519943295;  // radians per degree

// Step between the count points of a range from start to end; a single point takes the whole span.
double range_step(double start, double end, int count);

}  // namespace zoral
