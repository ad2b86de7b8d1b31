// reflector_mesh.cpp — walks, dishes, polylines and the join onto the wall outline.
#include "class/horn_section/reflector/reflector_mesh.h"

#include <algorithm>
#include <cmath>

#include "util/fortran_format.h"

namespace zoral {

namespace {
// Rounds half away from zero, as the segment counts are defined.
int nint(double x) { return static_cast<int>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5)); }
// A walk longer than this cannot be meant: the mesh would not fit any solver's memory.
constexpr std::size_t kMaxWalkPoints = 10'000'000;
}  // namespace

int exterior_segment_count(double length, double min_wavelength, double accuracy)
{
    // Lengths of 0.75 and 0.25 at a wavelength of 0.25 and an accuracy of 2.5 give 7.5 and 2.5,
    // rounded to 8 and 3; the second is raised to 4. The caller must keep the quotient within the
    // range of an int.
    return std::max(4, nint(length / min_wavelength * accuracy));
}

std::optional<std::vector<ArcPoint>> reflector_arc_walk(const SurfaceCurve& curve, double rim_rho, double z_offset,
                                                        double max_chord, std::string& error)
{
    // Without a positive, finite chord the shrinking trial step never ends.
    if (!(std::isfinite(max_chord) && max_chord > 0.0)) {
        error = "The largest reflector segment (minimum wavelength / accuracy) must be positive";
        return std::nullopt;
    }
    std::vector<ArcPoint> points;
    double rho = rim_rho, slope = 0.0;
    double z = curve(rho, slope);
    // Stored points include the offset, while z and the curve do not, so it is added again
    // wherever the two are compared.
    points.push_back({z_offset + z, rho});
    while (rho > 0.0) {
        // A first guess from the local slope; the chord test below decides. On a straight line of
        // slope 3 the step is half the largest chord, its chord comes to 1.58 times the limit, and
        // nine cuts of 5% bring it under.
        double h = max_chord / std::sqrt(1.0 + std::fabs(slope));
        for (;;) {
            // The clamp puts the last point exactly on the axis, which also ends the outer loop.
            const double rho_next = std::max(rho - h, 0.0);
            double slope_next = 0.0;
            const double z_next = curve(rho_next, slope_next);
            const double chord = std::hypot(z_offset + z_next - points.back().z, rho_next - rho);
            // A chord that is not a number would pass the length test below, and an infinite one
            // could shrink forever. An unchanged rho means the step has been lost in rounding, so
            // no further cut can help.
            if (!std::isfinite(chord) || rho_next == rho) {
                error = "The reflector surface cannot be segmented: no step along it fits";
                return std::nullopt;
            }
            if (chord > max_chord) {
                h *= 0.95;
                continue;
            }
            // The slope at the accepted point seeds the next trial step.
            rho = rho_next, z = z_next, slope = slope_next;
            points.push_back({z_offset + z, rho});
            break;
        }
        if (points.size() > kMaxWalkPoints) {
            error = "Not able to allocate memory";
            return std::nullopt;
        }
    }
    return points;
}

ReflectorOutline thick_reflector_outline(const std::vector<ArcPoint>& walk, double thickness)
{
    // Three walk points give back points at 0 to 2 and front points at 3 to 5. The rim lands at 2
    // and 3, so the segment between them is the rim edge. The walk must hold at least one point.
    const std::size_t b = walk.size();
    ReflectorOutline out;
    out.z.resize(2 * b);
    out.rho.resize(2 * b);
    for (std::size_t i = 0; i < b; ++i) {
        out.z[b + i] = walk[i].z, out.rho[b + i] = walk[i].rho;                      // front, rim to axis
        out.z[b - 1 - i] = walk[i].z + thickness, out.rho[b - 1 - i] = walk[i].rho;  // back, axis to rim
    }
    // One count per segment is enough, because the walk has already cut the face into short
    // chords.
    out.counts.assign(2 * b - 1, 1);
    out.types.assign(2 * b - 1, 2);
    return out;
}

std::optional<ReflectorOutline> polyline_reflector_outline(std::vector<ArcPoint> nodes, double min_wavelength,
                                                           double accuracy, bool geometry_only,
                                                           std::vector<std::string>& error_lines)
{
    if (nodes.empty()) {  // a set may end complete without nodes, but there is nothing to mesh
        error_lines = {"At least one node must be defined in a piecewise linear reflector curve"};
        return std::nullopt;
    }
    // How far an end node may lie off the axis, in metres: a hundred-thousandth of the shortest
    // wavelength. Accepted ends are then set to exactly 0.
    const double t = 1e-5 * min_wavelength;
    ArcPoint& first = nodes.front();
    if (first.rho > t) {
        error_lines = {"Exterior reflector structure does not begin at the axis."};
        return std::nullopt;
    }
    first.rho = 0.0;
    if (!(first.z > 0.0)) {
        error_lines = {"Exterior reflector structure does not begin in front of the aperture."};
        return std::nullopt;
    }
    ArcPoint& last = nodes.back();
    if (last.rho > t) {
        error_lines = {"Exterior reflector structure does not end at the axis.",
                       "This is required unless grow_thickness is on."};
        return std::nullopt;
    }
    last.rho = 0.0;
    if (!(last.z > 0.0)) {
        error_lines = {"Exterior reflector structure does not end in front of the aperture."};
        return std::nullopt;
    }
    // The outline starts at the end with the larger z, the order in which a dish with positive
    // thickness runs, back face first. The wall is joined to this first point.
    if (nodes.front().z < nodes.back().z)
        std::reverse(nodes.begin(), nodes.end());
    ReflectorOutline out;
    for (const ArcPoint& p : nodes)
        out.z.push_back(p.z), out.rho.push_back(p.rho);
    // A single node passes the checks as both ends and gives an outline of one point without
    // segments.
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j) {
        const double length = std::hypot(nodes[j + 1].z - nodes[j].z, nodes[j + 1].rho - nodes[j].rho);
        // A segment is meshed in chords of the minimum wavelength / accuracy: one that needs more
        // than a walk may take (or whose length is no number) cannot be held, and its count would
        // not even be a number of segments.
        if (!geometry_only && !(length / min_wavelength * accuracy <= static_cast<double>(kMaxWalkPoints))) {
            const auto at = [](const ArcPoint& p) {
                return "(" + fmt::plain(p.z) + " m, " + fmt::plain(p.rho) + " m)";
            };
            error_lines = {"The reflector segment from (z,rho) = " + at(nodes[j]) + " to " + at(nodes[j + 1]) +
                               " is too long to mesh:",
                           "it would take more than " + std::to_string(kMaxWalkPoints) +
                               " segments of the minimum wavelength / accuracy."};
            return std::nullopt;
        }
        // For the bare geometry each straight piece stays whole; otherwise it is divided, and the
        // limit above keeps the count within an int.
        out.counts.push_back(geometry_only ? 1 : exterior_segment_count(length, min_wavelength, accuracy));
        out.types.push_back(2);
    }
    return out;
}

bool append_reflector(ReflectorOutline& mesh, const ReflectorOutline& reflector, double min_wavelength, double accuracy,
                      bool geometry_only, std::string& error)
{
    if (geometry_only) {
        if (mesh.n_segments() != 0) {
            error = "Internal inconsistency";
            return false;
        }
        mesh = reflector;
        return true;
    }
    if (mesh.z.empty() || reflector.z.empty()) {
        error = "Internal inconsistency";
        return false;
    }
    // Taken before the insertions below, while back() is still the last wall point.
    const double d = std::hypot(reflector.z.front() - mesh.z.back(), reflector.rho.front() - mesh.rho.back());
    // The link gets a quarter of the usual density and at least one segment: 8 wavelengths at an
    // accuracy of 5 give 10.
    mesh.counts.push_back(std::max(1, nint(0.25 * accuracy * d / min_wavelength)));
    // This entry keeps the lists in step: n wall points with n - 1 segments, the link, and m
    // reflector points with m - 1 segments make n + m points and n + m - 1 segments.
    mesh.types.push_back(1);
    mesh.z.insert(mesh.z.end(), reflector.z.begin(), reflector.z.end());
    mesh.rho.insert(mesh.rho.end(), reflector.rho.begin(), reflector.rho.end());
    mesh.counts.insert(mesh.counts.end(), reflector.counts.begin(), reflector.counts.end());
    mesh.types.insert(mesh.types.end(), reflector.types.begin(), reflector.types.end());
    return true;
}

std::vector<std::pair<double, double>> reflector_distinct_rows(const std::vector<std::pair<double, double>>& rows)
{
    // Each row is compared with the last one kept, so a run of equal rows shrinks to its first,
    // while an equal row further on, after a different one, stays.
    std::vector<std::pair<double, double>> kept;
    for (const auto& r : rows)
        if (kept.empty() || std::hypot(r.first - kept.back().first, r.second - kept.back().second) >= 1e-20)
            kept.push_back(r);
    return kept;
}

std::string polyline_reflector_node_check(const std::vector<double>& rho)
{
    // An empty text means the nodes are accepted. Fewer than two nodes are not judged here.
    const std::size_t n = rho.size();
    if (n < 2)
        return {};
    // The limit is absolute, in the unit of the values passed in, and a negative radius is refused
    // however small.
    auto on_axis = [](double r) { return r >= 0.0 && r <= 1e-5; };
    if (!on_axis(rho.front()))
        return " The first node must be on the horn axis (rho=0).";
    if (!on_axis(rho.back()))
        return " The last node must be on the horn axis (rho=0).";
    // Covers the nodes between the ends, so two nodes skip it. The message counts from 1: index 1
    // is reported as node No. 2.
    for (std::size_t k = 1; k + 1 < n; ++k)
        if (!(rho[k] > 0.0))
            return " The rho-value of node No. " + std::to_string(k + 1) + " must be positive.";
    return {};
}

}  // namespace zoral
