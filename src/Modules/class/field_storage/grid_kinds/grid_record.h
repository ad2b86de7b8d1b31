// grid_record.h — the grid part of a field_storage object (class spherical_grid): limits, point
// counts, grid type, truncation and beam centres; and the pure geometry of grids: working limits,
// the partition tables of the points inside the truncation, per-beam steps and the directions or
// near-field points of one partition. No object table: tests and the module call it directly.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "class/field_storage/cut_kinds/cut_record.h"

namespace zoral {

// Grid types of the grid_type keywords.
enum GridType : int {
    grid_uv = 1,
    grid_elevation_over_azimuth = 4,
    grid_elevation_and_azimuth = 5,
    grid_azimuth_over_elevation = 6,
    grid_theta_phi = 7
};
int grid_type_code(const std::string& lower_word);  // 0 for a word that names no grid type

constexpr int kSphericalGrid = 11;  // kind code of the second class level under "grid"

struct GRID_RECORD {
    std::string length_unit = "m";                      // unit of the length limits of plane and cylinder kinds
    std::array<double, 4> working{0.0, 1.0, 0.0, 1.0};  // X start, X end, Y start, Y end: radians, uv or metres
    std::array<double, 4> given{0.0, 1.0, 0.0, 1.0};    // as the user gave them: degrees or uv
    int nx = -1, ny = -1;                               // -1: not given
    double near_dist = 0.0;                             // metres: radius of the near-field sphere
    int coordinate_kind = 2;                            // 1 plane, 2 spherical, 3 cylinder
    int grid_type = 0;                                  // GridType; spherical grids start as uv
    int truncation = 1;                                 // 1 rectangular, 2 elliptical
    int beam_centres = 0;                               // entries read from the beam grid file
    std::vector<double> beam_x{0.0}, beam_y{0.0};       // in the units of the given limits
    std::vector<std::string> beam_names{" "};
    std::string beam_grid_file = " ";                   // blank: none
    int beam_file_grid_type = 0;                        // grid type the beam grid file declares (kept per grid)
    std::vector<int> beam_x_steps{0}, beam_y_steps{0};  // per beam of the source: centre in whole steps
};

// Working limits from the given ones: uv unchanged, angles to radians; the plane and cylinder kinds
// scale lengths by length_factor (metres per unit of the record's length unit).
std::array<double, 4> grid_working_limits(const GRID_RECORD& g, double length_factor);

// The partition set-up: the rows (constant Y) and columns of the points inside the truncation,
// split into partitions of at most `limit` points (0 or less: no limit).
void grid_partition_tables(const GRID_RECORD& g, int limit, FIELD_PARTITION_STATE& s);

// Beam steps of n beams whose centres are (x, y) in the units of the given limits: the nearest
// whole number of grid steps, halves away from zero; 0 where the step is 0.
void grid_beam_steps(const GRID_RECORD& g, const std::vector<double>& x, const std::vector<double>& y, int n,
                     std::vector<int>& x_steps, std::vector<int>& y_steps);

// For a uv grid, the refusal of a grid with a point outside the unit circle (U*U+V*V > 1), for any
// beam's shift, looked for over the partition tables before any field is computed or file opened;
// "" for a grid whose points all lie on the sphere, and for the other grid types.
std::string uv_grid_refusal(const GRID_RECORD& g, const FIELD_PARTITION_STATE& s);

// The unit directions (times near_dist when near) of partition k for beam b (0: no beam shift),
// in the grid's own system, into block.points; n_points and near_far set. file_format 1 edi, 2 kavro
// picks the direction convention of the azimuth/elevation types. Returns "" or the failure text.
std::string spherical_grid_points(const GRID_RECORD& g, const FIELD_PARTITION_STATE& s, int k, int beam,
                                  int file_format, int polarisation_code, bool near, FIELD_BLOCK& block);

// A beam grid file: header lines up to "++++", the grid type, then "name x y" per beam.
struct BeamGridFile {
    int grid_type = 0;
    std::vector<std::string> names;
    std::vector<double> x, y;
};
// Returns "" or the failure text; where, when given, then receives the line that says where and
// what: "Line <n>: <what was wrong>", or what was wrong with the file as a whole.
std::string read_beam_grid_file(const std::string& path, BeamGridFile& out, std::string* where = nullptr);

}  // namespace zoral
