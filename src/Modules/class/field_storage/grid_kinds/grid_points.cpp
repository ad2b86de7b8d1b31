// grid_points.cpp — the geometry of spherical grids: working limits, partition tables over the
// rectangular or elliptical truncation, beam steps and the directions of each grid type.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/platform/file_faults.h"
#include "base/platform/text_input.h"
#include "base/strings/vstr.h"
#include "class/field_storage/grid_kinds/grid_record.h"

namespace zoral {

// Turns a grid's limits and point counts into the partitioned points at which a field is wanted,
// and reads the beam centres that shift them. The limits are scaled first; the tables then hold
// the first and last column kept in each row and the row and column where each partition starts.
// The points of a partition are made by walking those tables from its start, so the tables must
// come from the same limits and counts as the later calls. Rows, columns and partitions count from
// 1, which leaves entry 0 of the row tables unused. Functions that can fail return a text, empty
// on success.
int grid_type_code(const std::string& w)
{
    if (w == "uv")
        return grid_uv;
    if (w == "elevation_over_azimuth")
        return grid_elevation_over_azimuth;
    if (w == "elevation_and_azimuth")
        return grid_elevation_and_azimuth;
    if (w == "azimuth_over_elevation")
        return grid_azimuth_over_elevation;
    if (w == "theta_phi")
        return grid_theta_phi;
    return 0;
}

// X and Y get separate factors because one grid can mix angles and lengths: a cylinder has an
// angle in X and a length in Y. For a theta_phi grid given as 0 to 180 in X, the factor kDegree
// gives 0 to about 3.1416, while a uv limit of 0.5 stays 0.5.
std::array<double, 4> grid_working_limits(const GRID_RECORD& g, double length_factor)
{
    double fx = 1.0, fy = 1.0;  // uv on the sphere: direction cosines as given
    if (g.coordinate_kind == 2 && g.grid_type != grid_uv)
        fx = fy = kDegree;
    else if (g.coordinate_kind == 3)
        fx = kDegree, fy = length_factor;
    else if (g.coordinate_kind == 1)
        fx = length_factor, fy = g.grid_type == 2 ? kDegree : length_factor;
    return {g.given[0] * fx, g.given[1] * fx, g.given[2] * fy, g.given[3] * fy};
}

void grid_partition_tables(const GRID_RECORD& g, int limit, FIELD_PARTITION_STATE& s)
{
    // Counts not given are -1; they are taken as 0 so that the table sizes and loops below stay
    // valid.
    const int nx = std::max(g.nx, 0), ny = std::max(g.ny, 0);
    const auto rows = static_cast<std::size_t>(ny) + 1;
    s.row_first_column.assign(rows, 0);
    // First 0 with last -1 marks a row without points: a loop from first to last then runs zero
    // times, and the walk below skips such rows by the -1.
    s.row_last_column.assign(rows, -1);
    s.point_count = 0;
    if (g.truncation != 2) {
        for (std::size_t j = 1; j < rows; ++j)
            s.row_first_column[j] = 1, s.row_last_column[j] = nx;
        s.point_count = nx * ny;
    } else {
        // The ellipse is inscribed in the limits. Limits of -1 to 1 both ways with 3 by 3 points
        // give a = b = 1: a corner has 1 + 1 - 1 = 1 and is dropped, a mid-edge point has 1 + 0 -
        // 1 = 0 and is kept. The rows then hold columns 2..2, 1..3 and 2..2, five points in all.
        const auto& w = g.working;
        const double dx = range_step(w[0], w[1], nx), dy = range_step(w[2], w[3], ny);
        const double a = (w[1] - w[0]) / 2, b = (w[3] - w[2]) / 2;
        const double xc = (w[0] + w[1]) / 2, yc = (w[2] + w[3]) / 2;
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                // The ellipse equation is multiplied through by a*b, so a range of zero width
                // causes no division by zero.
                const double u = (w[0] + (i - 1) * dx - xc) * b, v = (w[2] + (j - 1) * dy - yc) * a;
                // The small margin keeps points that lie on the ellipse itself in spite of
                // rounding.
                if (u * u + v * v - (a * b) * (a * b) < 1e-20) {
                    ++s.point_count;
                    const auto uj = static_cast<std::size_t>(j);
                    // Columns run upwards, so the first hit fixes the start of the row and each
                    // later hit moves its end. An ellipse cuts a row in one unbroken stretch, so
                    // two numbers per row are enough.
                    if (s.row_first_column[uj] == 0)
                        s.row_first_column[uj] = i;
                    s.row_last_column[uj] = i;
                }
            }
    }
    // Must come before the walk, which reads partition_size and partition_count and fills the
    // start entries from 1 on.
    split_into_partitions(s.point_count, limit, s);
    s.row_count = ny;
    s.column_count = nx;
    // The walk in point order gives each partition its first row and column.
    int row = 1;
    // The outermost rows of an ellipse can be empty: they touch it only at the centre column,
    // where an even nx has no point.
    while (row <= ny && s.row_last_column[static_cast<std::size_t>(row)] == -1)
        ++row;
    // No row has a point. Partition 1 still gets a defined start, and ny is tested because with ny
    // = 0 the row tables have no entry 1.
    if (row > ny) {
        s.start_row[1] = 1;
        s.start_column[1] = ny >= 1 ? s.row_first_column[1] : 0;
        return;
    }
    int column = s.row_first_column[static_cast<std::size_t>(row)], taken = 0, k = 1;
    s.start_row[1] = row, s.start_column[1] = column;
    for (;;) {
        // Counts the point at (row, column) into the current partition before stepping on, so when
        // the partition is full, row and column already stand on the first point of the next one.
        ++taken;
        // the following point
        if (column < s.row_last_column[static_cast<std::size_t>(row)]) {
            ++column;
        } else {
            do
                ++row;
            while (row <= ny && s.row_last_column[static_cast<std::size_t>(row)] == -1);
            if (row > ny)
                return;
            column = s.row_first_column[static_cast<std::size_t>(row)];
        }
        // With the five points above and a partition size of 2, partition 1 starts at row 1 column
        // 2, partition 2 at row 2 column 2 and partition 3 at row 3 column 2.
        if (taken == s.partition_size) {
            if (++k > s.partition_count)
                return;
            taken = 0;
            s.start_row[static_cast<std::size_t>(k)] = row, s.start_column[static_cast<std::size_t>(k)] = column;
        }
    }
}

// Works on the given limits, not the working ones, because the centres come in the given units.
// The result is a count of steps, so it applies equally to the working limits. With a step of 0.5,
// a centre at 1.3 gives 2.6, hence 3 steps, and the grid moves by 1.5.
void grid_beam_steps(const GRID_RECORD& g, const std::vector<double>& x, const std::vector<double>& y, int n,
                     std::vector<int>& x_steps, std::vector<int>& y_steps)
{
    const double dx = range_step(g.given[0], g.given[1], g.nx), dy = range_step(g.given[2], g.given[3], g.ny);
    // At least one entry is kept, so without beams there is still a zero shift.
    x_steps.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    y_steps.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    for (int i = 0; i < n; ++i) {
        const auto u = static_cast<std::size_t>(i);
        x_steps[u] = dx == 0.0 ? 0 : static_cast<int>(std::lround(x[u] / dx));
        y_steps[u] = dy == 0.0 ? 0 : static_cast<int>(std::lround(y[u] / dy));
    }
}

namespace {

constexpr const char* kUvOutsideTheSphere = "UV grid point where U*U+V*V > 1";

// The direction cosines (u, v) leave no real third one: the point lies off the unit sphere.
bool uv_outside_the_sphere(double u, double v) { return 1 - v * v - u * u < -1e-15; }

}  // namespace

// Uses the partition tables and the beam steps, so both must be filled first. Each row is tested
// with each beam's shift: a grid with u from -0.5 to 0.5 in steps of 0.1 fits by itself, but a
// beam 6 steps along u moves its last point to 1.1 and the grid is refused.
std::string uv_grid_refusal(const GRID_RECORD& g, const FIELD_PARTITION_STATE& s)
{
    if (g.grid_type != grid_uv)
        return {};
    const auto& w = g.working;
    const double dx = range_step(w[0], w[1], g.nx), dy = range_step(w[2], w[3], g.ny);
    // The run shifts the grid to each beam's centre (no shift without a beam grid file).
    const std::size_t beams = std::max<std::size_t>(std::min(g.beam_x_steps.size(), g.beam_y_steps.size()), 1);
    // u*u grows away from 0 on both sides, so the farthest point of a row is one of its two ends.
    for (int j = 1; j <= s.row_count; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        // Rows emptied by the truncation have last below first, and their column numbers name no
        // real point.
        if (uj >= s.row_last_column.size() || s.row_last_column[uj] < s.row_first_column[uj])
            continue;
        for (std::size_t b = 0; b < beams; ++b) {
            const double offx = b < g.beam_x_steps.size() ? g.beam_x_steps[b] * dx : 0.0;
            const double offy = b < g.beam_y_steps.size() ? g.beam_y_steps[b] * dy : 0.0;
            const double y = w[2] + (j - 1) * dy + offy;
            for (int i : {s.row_first_column[uj], s.row_last_column[uj]})
                if (uv_outside_the_sphere(w[0] + (i - 1) * dx + offx, y))
                    return kUvOutsideTheSphere;
        }
    }
    return {};
}

// A failure part way leaves n_points and near_far as they were, though some points may already be
// overwritten; the caller must go by the returned text.
std::string spherical_grid_points(const GRID_RECORD& g, const FIELD_PARTITION_STATE& s, int k, int beam,
                                  int file_format, int polarisation_code, bool near, FIELD_BLOCK& block)
{
    if (near && !(g.near_dist > 0.0))
        return "Near-field sphere has zero or negative radius";
    const auto& w = g.working;
    const double dx = range_step(w[0], w[1], g.nx), dy = range_step(w[2], w[3], g.ny);
    double offx = 0.0, offy = 0.0;
    if (beam >= 1) {
        // Beams count from 1 here, and both step lists must reach that far; beam 0 skips the test
        // and leaves the offsets at zero.
        if (beam > static_cast<int>(g.beam_x_steps.size()) || beam > static_cast<int>(g.beam_y_steps.size()))
            return "Illegal or missing beam centres in grid";
        offx = g.beam_x_steps[static_cast<std::size_t>(beam) - 1] * dx;
        offy = g.beam_y_steps[static_cast<std::size_t>(beam) - 1] * dy;
    }
    const bool edi = file_format == 1;
    const auto ku = static_cast<std::size_t>(k);
    int n = 0;
    // Continues from the partition's stored start until partition_size points are made. The last
    // partition may be shorter and ends when the rows run out.
    for (int j = s.start_row[ku]; j <= g.ny && n < s.partition_size; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        // Only the opening row can start in mid-row; later rows start at their own first kept
        // column.
        const int first = j == s.start_row[ku] ? s.start_column[ku] : s.row_first_column[uj];
        for (int i = first; i <= s.row_last_column[uj] && n < s.partition_size; ++i) {
            const double x = w[0] + (i - 1) * dx + offx, y = w[2] + (j - 1) * dy + offy;
            double c1 = 0, c2 = 0, c3 = 0;
            switch (g.grid_type) {
            case grid_uv: {
                if (uv_outside_the_sphere(x, y))
                    return kUvOutsideTheSphere;
                // The sphere test lets a tiny negative remainder through, and the clamp keeps the
                // square root from giving NaN there. The positive root puts uv points in the
                // half-space with z >= 0.
                const double r = std::max(1 - y * y - x * x, 0.0);
                c1 = x, c2 = y, c3 = std::sqrt(r);
                break;
            }
            // The two conventions differ in more than a sign: for x = y = 45 degrees edi gives
            // (0.707, 0.5, 0.5) and the other form (-0.5, 0.707, 0.5). Azimuth over elevation
            // below uses the same two shapes swapped, with the sign of the first component
            // reversed.
            case grid_elevation_over_azimuth:
                if (edi)
                    c1 = std::sin(x), c2 = std::sin(y) * std::cos(x), c3 = std::cos(y) * std::cos(x);
                else
                    c1 = -std::cos(y) * std::sin(x), c2 = std::sin(y), c3 = std::cos(y) * std::cos(x);
                break;
            case grid_elevation_and_azimuth: {
                // The distance from the grid's origin is the polar angle. With x = 0.3 and y = 0.4
                // theta is 0.5, and the reversed x makes the cosine of phi -0.6 and its sine 0.8.
                // At the origin phi has no meaning and is set to 0.
                const double theta = std::sqrt(x * x + y * y);
                const double phi = theta >= static_cast<double>(1e-20f) ? std::atan2(y, -x) : 0.0;
                c1 = std::cos(phi) * std::sin(theta), c2 = std::sin(phi) * std::sin(theta), c3 = std::cos(theta);
                break;
            }
            case grid_azimuth_over_elevation:
                if (edi)
                    c1 = std::cos(y) * std::sin(x), c2 = std::sin(y), c3 = std::cos(y) * std::cos(x);
                else
                    c1 = -std::sin(x), c2 = std::sin(y) * std::cos(x), c3 = std::cos(y) * std::cos(x);
                break;
            case grid_theta_phi: {
                // Here x is the azimuth phi and y the polar angle theta. At theta = 0 the first
                // two components would both vanish and phi could not be recovered from the
                // direction.
                double theta = y;
                // Off the axis by a hair, the theta and phi directions stay those of the grid's azimuth.
                if ((polarisation_code == 1 || polarisation_code == 5 || polarisation_code == 6) &&
                    std::abs(theta) < 1e-20)
                    theta = 1e-20;
                c1 = std::cos(x) * std::sin(theta), c2 = std::sin(x) * std::sin(theta), c3 = std::cos(theta);
                break;
            }
            default:
                return "Illegal grid type";
            }
            double* p = block.point(n);
            p[0] = c1, p[1] = c2, p[2] = c3;
            ++n;
        }
    }
    block.n_points = n;
    block.near_far = near ? 1 : 2;
    // Scales unit directions to positions on the sphere, treating block.points as n consecutive
    // triples.
    if (near)
        for (int i = 0; i < 3 * n; ++i)
            block.points[static_cast<std::size_t>(i)] *= g.near_dist;
    return {};
}

std::string read_beam_grid_file(const std::string& path, BeamGridFile& out, std::string* where)
{
    // The failure text, with where and what for the line below it.
    auto failed = [&](const char* text, std::size_t line, const std::string& what) {
        if (where)
            *where = line > 0 ? "Line " + std::to_string(line) + ": " + what : what;
        return std::string(text);
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return "Specified beam grid file does not exist";
    // Only a regular file is read: a folder, a fifo or a device is refused unread with its kind.
    TextInputFile in;
    if (const FileFault fault = in.open(path); fault.error != 0) {
        if (where)
            *where = file_fault_text("beam grid file", path, fault);
        return "Error in opening file: " + path;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Files with CR LF line ends leave the CR on the line, where it would spoil the grid type
        // word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, 80));  // only the first 80 characters of a line are read
    }
    // The loop above ends alike at the end of the file and on a read error, so the two are told
    // apart here.
    if (in.bad() || in.read_error() != 0)
        return failed("Error in reading beam grid file", 0, "The file cannot be read");
    std::size_t i = 0;
    while (i < lines.size() && trim(lines[i], " \t").rfind("++++", 0) != 0)
        ++i;
    if (i >= lines.size())
        return failed("Error in reading beam grid file", 0, "No line begins with ++++");
    if (i + 1 >= lines.size())
        return failed("Error in reading beam grid file", i + 1, "the grid type is missing after the ++++ line");
    out = BeamGridFile{};
    out.grid_type = grid_type_code(lower_trimmed(trim(lines[i + 1], " \t")));
    if (out.grid_type == 0)
        return failed("Invalid grid type in beam grid file", i + 2, trim(lines[i + 1], " \t") + " names no grid type");
    if (i + 2 >= lines.size())
        return failed("No beams in beam grid file", 0, "No beam follows the grid type");
    // Each line after the type must be a beam, so a blank line among or after the beams is an
    // error too.
    for (std::size_t l = i + 2; l < lines.size(); ++l) {
        std::string rest = lines[l];
        for (char& c : rest)
            if (c == '\t' || c == ',')
                c = ' ';
        const std::size_t a = rest.find_first_not_of(' ');
        if (a == std::string::npos)
            return failed("Invalid data in beam grid file", l + 1, "the line holds no beam");
        const std::size_t b = rest.find(' ', a);
        const std::string name = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
        // A beam needs its name and both coordinates of its centre: a number that is missing or
        // does not read is a read error of the line, as a list-directed read gives it.
        double x = 0, y = 0;
        char* end = nullptr;
        // Numbers are read after the name, so digits in a name are not taken for a coordinate. The
        // line "B1, 2.5, -1" gives name B1, x 2.5 and y -1; text after the second number is
        // ignored.
        const std::string numbers = b == std::string::npos ? std::string() : rest.substr(b);
        const char* p = numbers.c_str();
        x = std::strtod(p, &end);
        if (end == p)
            return failed("Error in reading beam grid file", l + 1,
                          "beam " + name + " needs the x and y of its centre");
        p = end;
        y = std::strtod(p, &end);
        if (end == p)
            return failed("Error in reading beam grid file", l + 1, "beam " + name + " needs the y of its centre");
        out.names.push_back(name);
        out.x.push_back(x);
        out.y.push_back(y);
    }
    return {};
}

}  // namespace zoral
