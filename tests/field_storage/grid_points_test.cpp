// grid_points_test.cpp — the geometry of spherical grids: partition tables over rectangular and
// elliptical truncations, beam steps, the directions of each grid type and the beam grid file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "class/field_storage/grid_kinds/grid_record.h"

namespace zoral {
namespace {

// Builds the record a test needs from grid sizes, truncation and the limits as x start, x end, y
// start, y end. The type is uv unless one is given.
GRID_RECORD grid(int nx, int ny, int truncation, std::array<double, 4> given, int type = grid_uv)
{
    GRID_RECORD g;
    g.nx = nx, g.ny = ny, g.truncation = truncation, g.given = given, g.grid_type = type;
    // Has to follow the assignments above, because the call reads the limits and the grid type
    // from the record itself.
    g.working = grid_working_limits(g, 1.0);
    return g;
}

// Drops element 0: the partition tables are counted from 1, so expected values can be listed from
// the first real entry. The vector must hold at least one element.
std::vector<int> tail(const std::vector<int>& v) { return {v.begin() + 1, v.end()}; }

TEST(GridPartition, RectangularAndEllipticalTables)
{
    FIELD_PARTITION_STATE s;
    // Six points with at most 4 per partition give points 1 to 4 and 5 to 6. Rows hold 3 points,
    // so point 5 is row 2, column 2.
    grid_partition_tables(grid(3, 2, 1, {0, 1, 0, 1}), 4, s);
    EXPECT_EQ(s.point_count, 6);
    EXPECT_EQ(s.partition_size, 4);
    EXPECT_EQ(s.partition_count, 2);
    EXPECT_EQ(tail(s.first_point), (std::vector<int>{1, 5}));
    EXPECT_EQ(tail(s.last_point), (std::vector<int>{4, 6}));
    EXPECT_EQ(tail(s.start_row), (std::vector<int>{1, 2}));
    EXPECT_EQ(tail(s.start_column), (std::vector<int>{1, 2}));

    // The points are 0.5 apart. At y = -1 only x = 0 lies in the circle, at y = -0.5 the three
    // with |x| up to 0.5, at y = 0 all five: 1 + 3 + 5 + 3 + 1 = 13.
    grid_partition_tables(grid(5, 5, 2, {-1, 1, -1, 1}), 4, s);
    EXPECT_EQ(s.point_count, 13);
    EXPECT_EQ(tail(s.row_first_column), (std::vector<int>{3, 2, 1, 2, 3}));
    EXPECT_EQ(tail(s.row_last_column), (std::vector<int>{3, 4, 5, 4, 3}));
    EXPECT_EQ(tail(s.first_point), (std::vector<int>{1, 5, 9, 13}));
    EXPECT_EQ(tail(s.last_point), (std::vector<int>{4, 8, 12, 13}));
    // Rows 1 and 2 hold 4 points, so partition 2 starts at row 3, column 1. Row 3 ends with point
    // 9, which puts partition 3 at its column 5.
    EXPECT_EQ(tail(s.start_row), (std::vector<int>{1, 3, 3, 5}));
    EXPECT_EQ(tail(s.start_column), (std::vector<int>{3, 1, 5, 3}));

    // A 2 by 2 grid consists of corners, all outside the circle. No point is left, yet the count
    // of partitions stays 1.
    grid_partition_tables(grid(2, 2, 2, {-1, 1, -1, 1}), 4, s);
    EXPECT_EQ(s.point_count, 0);
    EXPECT_EQ(s.partition_count, 1);

    struct Size {
        int nx, ny, count, last;
    };
    // The limit 40401 is 201 * 201, so the first two sizes just fit. 202 * 201 = 40602 leaves 201
    // points for a second partition.
    for (const Size& c : {Size{201, 201, 1, 40401}, Size{202, 200, 1, 40400}, Size{202, 201, 2, 201}}) {
        grid_partition_tables(grid(c.nx, c.ny, 1, {0, 1, 0, 1}), 40401, s);
        EXPECT_EQ(s.partition_count, c.count);
        EXPECT_EQ(s.last_point.back() - s.first_point.back() + 1, c.last);
    }
    grid_partition_tables(grid(3, 2, 1, {0, 1, 0, 1}), 0, s);  // no limit: one partition
    EXPECT_EQ(s.partition_count, 1);
}

TEST(GridBeams, StepsRoundHalvesAwayFromZero)
{
    std::vector<int> xs, ys;
    // Points are 0.5 apart in x: 0.74 / 0.5 = 1.48 gives 1, and -0.75 / 0.5 = -1.5 gives -2.
    grid_beam_steps(grid(3, 1, 1, {0, 1, 0, 0}), {0.74, -0.75}, {0.0, 0.0}, 2, xs, ys);
    EXPECT_EQ(xs, (std::vector<int>{1, -2}));
    EXPECT_EQ(ys, (std::vector<int>{0, 0}));  // one point with equal ends: no step
}

TEST(GridPoints, DirectionsOfEachType)
{
    FIELD_BLOCK block;
    block.allocate(25);
    FIELD_PARTITION_STATE s;
    // uv from -1 to 1: the corner (-1, -1) lies outside the unit circle.
    GRID_RECORD uv = grid(3, 3, 1, {-1, 1, -1, 1});
    grid_partition_tables(uv, 100, s);
    // The result is the failure text, and an empty text means success, hence the comparisons with
    // "" below.
    EXPECT_EQ(spherical_grid_points(uv, s, 1, 0, 1, 3, false, block), "UV grid point where U*U+V*V > 1");
    // theta_phi from theta 0: polarisation theta_phi keeps the first point off the axis.
    GRID_RECORD tp = grid(2, 2, 1, {0, 90, 0, 90}, grid_theta_phi);
    grid_partition_tables(tp, 100, s);
    ASSERT_EQ(spherical_grid_points(tp, s, 1, 0, 1, 1, false, block), "");
    // cos(1e-20) equals 1 in double precision, so it is the x value on the next line that shows
    // the offset from the axis.
    EXPECT_EQ(block.points[2], std::cos(1e-20));
    EXPECT_EQ(block.points[0], 1e-20);
    ASSERT_EQ(spherical_grid_points(tp, s, 1, 0, 1, 3, false, block), "");
    EXPECT_EQ(block.points[0], 0.0);
    EXPECT_EQ(block.points[2], 1.0);
    EXPECT_EQ(block.n_points, 4);
    // Each point takes three values, so the fourth starts at index 9 and its y is at 10.
    EXPECT_NEAR(block.points[9 + 1], 1.0, 1e-15);  // theta 90, phi 90: the y axis
    // elevation_and_azimuth at (x > 0, y = 0) points to negative x.
    GRID_RECORD ea = grid(2, 1, 1, {0, 10, 0, 0}, grid_elevation_and_azimuth);
    grid_partition_tables(ea, 100, s);
    ASSERT_EQ(spherical_grid_points(ea, s, 1, 0, 1, 3, false, block), "");
    EXPECT_EQ(block.points[2], 1.0);
    // Index 3 is the x of the second point, at 10 degrees: about -0.174.
    EXPECT_NEAR(block.points[3], -std::sin(10 * std::numbers::pi / 180), 1e-15);
    // Near field: points on the sphere; radius 0 refused.
    GRID_RECORD near = grid(3, 3, 1, {-0.5, 0.5, -0.5, 0.5});
    // The corners have u*u + v*v = 0.5, so all nine points lie inside the unit circle and reach
    // the radius check.
    near.near_dist = 2.0;
    grid_partition_tables(near, 100, s);
    ASSERT_EQ(spherical_grid_points(near, s, 1, 0, 1, 3, true, block), "");
    for (int i = 0; i < block.n_points; ++i)
        EXPECT_NEAR(std::hypot(block.point(i)[0], block.point(i)[1], block.point(i)[2]), 2.0, 1e-15);
    near.near_dist = 0.0;
    EXPECT_EQ(spherical_grid_points(near, s, 1, 0, 1, 3, true, block), "Near-field sphere has zero or negative radius");
    // The azimuth/elevation kinds follow the file format's convention.
    GRID_RECORD az = grid(1, 1, 1, {30, 30, 20, 20}, grid_azimuth_over_elevation);
    grid_partition_tables(az, 100, s);
    ASSERT_EQ(spherical_grid_points(az, s, 1, 0, 2, 3, false, block), "");
    // Here x is -sin(30 degrees) alone. A factor cos(20 degrees) would make it -0.470.
    EXPECT_NEAR(block.points[0], -0.5, 1e-15);
    EXPECT_EQ(spherical_grid_points(grid(1, 1, 1, {0, 0, 0, 0}, 3), s, 1, 0, 1, 3, false, block), "Illegal grid type");
}

TEST(GridPoints, WorkingLimitsByType)
{
    EXPECT_EQ(grid_working_limits(grid(2, 2, 1, {-0.5, 0.5, 0, 1}), 1.0)[0], -0.5);
    // Angular limits are worked in radians, 90 degrees becoming pi / 2, while the uv limits above
    // stay as given.
    EXPECT_EQ(grid_working_limits(grid(2, 2, 1, {0, 90, 0, 1}, grid_theta_phi), 1.0)[1], 1.5707963267948966);
}

TEST(BeamGridFile, ReadsAndRefuses)
{
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("zoral_beams_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the text is flushed and the file closed before the path is
    // returned to the reader.
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    BeamGridFile b;
    // Covers an indented grid type in capitals and beams whose values are separated by blanks or
    // by commas.
    EXPECT_EQ(read_beam_grid_file(file("a.bgf", "x\n++++\n  UV\nb1 0.1 0.2\nb2,-0.3,0.4\n"), b), "");
    EXPECT_EQ(b.grid_type, grid_uv);
    EXPECT_EQ(b.names, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(b.y, (std::vector<double>{0.2, 0.4}));
    struct Case {
        const char* text;
        const char* failure;
        const char* where;
    };
    const Case cases[] = {
        {"x\n++++\nuv\n", "No beams in beam grid file", "No beam follows the grid type"},
        {"x\n++++\nplane\nb1 0 0\n", "Invalid grid type in beam grid file", "Line 3: plane names no grid type"},
        // A beam needs both coordinates: one that is missing or does not read is a read error.
        {"x\n++++\nuv\nb1 0.1\n", "Error in reading beam grid file", "Line 4: beam b1 needs the y of its centre"},
        {"x\n++++\nuv\nb1 0.1 y\n", "Error in reading beam grid file", "Line 4: beam b1 needs the y of its centre"},
        {"x\n++++\nuv\nb1\n", "Error in reading beam grid file", "Line 4: beam b1 needs the x and y of its centre"},
        {"x\n++++\nuv\n\n", "Invalid data in beam grid file", "Line 4: the line holds no beam"},
        {"x\n++++\n", "Error in reading beam grid file", "Line 2: the grid type is missing after the ++++ line"},
        {"no separator\n", "Error in reading beam grid file", "No line begins with ++++"},
    };
    for (const Case& c : cases) {
        std::string where;
        // The return value names the kind of failure, and the optional last argument receives the
        // line and the detail.
        EXPECT_EQ(read_beam_grid_file(file("c.bgf", c.text), b, &where), c.failure) << c.text;
        EXPECT_EQ(where, c.where) << c.text;
    }
    EXPECT_EQ(read_beam_grid_file((dir / "missing").string(), b), "Specified beam grid file does not exist");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zoral
