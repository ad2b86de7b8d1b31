// exterior_geometry.cpp — exterior wall segments and the crossing check of the horn's outline.
#include "class/horn_section/exterior/exterior_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "util/fortran_format.h"

namespace zoral {

namespace {

std::string g3(double v)
{
    std::string s = fmt::g_field(v, 11, 3);
    const std::size_t a = s.find_first_not_of(' ');
    const std::size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

struct Segment {
    WallPoint a, b;
    int role;  // 0 ordinary, 1 throat closure, 2 aperture closure
};
struct Box {
    double z0, z1, r0, r1;
};
Box box_of(const Segment& s)
{
    return {std::min(s.a.z, s.b.z), std::max(s.a.z, s.b.z), std::min(s.a.rho, s.b.rho), std::max(s.a.rho, s.b.rho)};
}
bool overlap(const Box& x, const Box& u) { return x.z0 <= u.z1 && u.z0 <= x.z1 && x.r0 <= u.r1 && u.r0 <= x.r1; }
// Which side of the line through A the point P lies on (twice the signed area).
double side(const Segment& A, const WallPoint& P)
{
    return (A.b.z - A.a.z) * (P.rho - A.a.rho) - (A.b.rho - A.a.rho) * (P.z - A.a.z);
}

// Where segment A crosses segment B, each passing strictly between the other's ends: the fraction
// of the way along A.
std::optional<double> crossing_along(const Segment& A, const Segment& B)
{
    if (side(A, B.a) * side(A, B.b) >= 0)
        return std::nullopt;
    const double d1 = side(B, A.a), d2 = side(B, A.b);
    if (d1 * d2 >= 0)
        return std::nullopt;
    return d1 / (d1 - d2);
}

// The region the exterior wall closes with the axis, as a ring of its nodes: from the aperture's
// centre (node 0, on the axis, where the exterior's first segment, the aperture plane, starts) to
// the rim, along the face and the wall, down its closing segment to the axis (or to where it ends
// on it), and back along the axis to the centre. A subreflector and the segment connecting it
// follow the wall and are no part of it. Empty when the exterior starts otherwise (a reflector
// alone, a wall drawn from the rim): there is no region to hold the outline to.
std::vector<WallPoint> wall_ring(const ReflectorOutline& ext)
{
    const int n = ext.n_segments();
    if (n < 2 || ext.types.size() < static_cast<std::size_t>(n) || ext.z.size() < static_cast<std::size_t>(n) + 1 ||
        ext.rho.size() < static_cast<std::size_t>(n) + 1 || ext.types[0] != 1 || ext.rho[0] != 0.0)
        return {};
    int end = n;  // segments 0 .. end - 1 are the wall's
    for (int j = 1; j < n; ++j)
        if (ext.types[static_cast<std::size_t>(j)] == 2) {
            end = ext.types[static_cast<std::size_t>(j - 1)] == 1 ? j - 1 : j;
            break;
        }
    if (std::find(ext.types.begin() + 1, ext.types.begin() + end, 0) == ext.types.begin() + end)
        return {};
    std::vector<WallPoint> ring;
    for (int k = 0; k <= end; ++k)
        ring.push_back({ext.z[static_cast<std::size_t>(k)], ext.rho[static_cast<std::size_t>(k)]});
    ring.push_back(ring.front());
    return ring;
}

// Whether p lies on the ring, within the 1e-5 of its radius within which two points are one.
bool on_ring(const std::vector<WallPoint>& ring, const WallPoint& p)
{
    const double one = 1e-5 * p.rho;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const WallPoint a = ring[k], b = ring[k + 1];
        const double dz = b.z - a.z, dr = b.rho - a.rho, length2 = dz * dz + dr * dr;
        const double u = length2 > 0 ? std::clamp(((p.z - a.z) * dz + (p.rho - a.rho) * dr) / length2, 0.0, 1.0) : 0.0;
        if (std::hypot(p.z - (a.z + u * dz), p.rho - (a.rho + u * dr)) <= one)
            return true;
    }
    return false;
}

// Whether p lies inside the ring (even-odd count of the ring's edges above p at its z).
bool inside_ring(const std::vector<WallPoint>& ring, const WallPoint& p)
{
    bool inside = false;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const WallPoint a = ring[k], b = ring[k + 1];
        if ((a.z > p.z) != (b.z > p.z) && a.rho + (p.z - a.z) * (b.rho - a.rho) / (b.z - a.z) > p.rho)
            inside = !inside;
    }
    return inside;
}

// Where the outline (points 0..n) first passes beyond the exterior wall at points it shares with
// it: a node of the wall on the outline, a node of the outline on the wall, a piece along the wall.
// There no segment of the one crosses a segment of the other, so the crossing search passes them
// by. Each outline segment is split at those points and where it crosses the ring; a piece whose
// middle lies outside the ring and off it has passed the wall, at the last point the outline shared
// with the wall before it (the first after it when the outline starts beyond). The outline behind
// the wall's end, where a throat may reach, is not looked at.
std::optional<WallPoint> outline_beyond_the_wall(const std::vector<WallPoint>& outline, const ReflectorOutline& ext)
{
    const std::vector<WallPoint> ring = wall_ring(ext);
    if (ring.size() < 4)
        return std::nullopt;
    double z_end = ring.front().z;
    for (const WallPoint& q : ring)
        z_end = std::min(z_end, q.z);
    std::optional<WallPoint> shared, beyond;
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const WallPoint a = outline[i - 1], b = outline[i];
        const double dz = b.z - a.z, dr = b.rho - a.rho, length2 = dz * dz + dr * dr;
        auto at = [&](double t) { return WallPoint{a.z + t * dz, a.rho + t * dr}; };
        std::vector<double> cuts = {0.0, 1.0};
        if (length2 > 0)
            for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
                const WallPoint q = ring[k];
                const double u = ((q.z - a.z) * dz + (q.rho - a.rho) * dr) / length2;
                const WallPoint foot = at(u);
                if (u > 0 && u < 1 && std::hypot(q.z - foot.z, q.rho - foot.rho) <= 1e-5 * q.rho)
                    cuts.push_back(u);
                // Where the segment crosses the ring's edge from q to the next node.
                if (const std::optional<double> t = crossing_along({a, b, 0}, {q, ring[k + 1], 0}))
                    cuts.push_back(*t);
            }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const WallPoint from = at(cuts[c]);
            if (on_ring(ring, from)) {
                if (beyond)
                    return from;
                shared = from;
            }
            if (beyond || cuts[c + 1] - cuts[c] <= 0)
                continue;
            const WallPoint middle = at(0.5 * (cuts[c] + cuts[c + 1]));
            if (middle.z >= z_end && !on_ring(ring, middle) && !inside_ring(ring, middle)) {
                if (shared)
                    return shared;
                beyond = middle;
            }
        }
    }
    if (beyond && !outline.empty() && on_ring(ring, outline.back()))
        return outline.back();
    return beyond;
}

}  // namespace

std::optional<ReflectorOutline> exterior_wall_outline(const std::vector<WallPoint>& p, WallPoint rim,
                                                      double min_wavelength, double accuracy, bool snap,
                                                      bool geometry_only, std::vector<std::string>& error_lines)
{
    if (p.empty()) {
        error_lines = {"At least one node must be defined in a piecewise linear exterior curve"};
        return std::nullopt;
    }
    const double eps = 1e-5 * min_wavelength;
    const bool snapped = std::hypot(p.front().z - rim.z, p.front().rho - rim.rho) >= eps;
    if (snapped && !snap) {
        error_lines = {"Exterior horn structure does not begin at horn aperture",
                       "Use snap_to_aperture or redefine the exterior structure"};
        return std::nullopt;
    }
    const WallPoint last = p.back();
    if (!(last.z < rim.z - eps)) {
        error_lines = {"The exterior horn structure must end behind the aperture"};
        return std::nullopt;
    }
    const bool closed = last.rho >= eps && !geometry_only;
    std::vector<WallPoint> nodes;
    if (!geometry_only)
        nodes.push_back({rim.z, 0.0});
    nodes.push_back(rim);
    if (snapped)
        nodes.push_back(p.front());
    nodes.insert(nodes.end(), p.begin() + 1, p.end());
    if (closed)
        nodes.push_back({last.z, 0.0});
    ReflectorOutline out;
    for (const WallPoint& q : nodes)
        out.z.push_back(q.z), out.rho.push_back(q.rho);
    const int segments = static_cast<int>(nodes.size()) - 1;
    for (int j = 0; j < segments; ++j) {
        const double length = std::hypot(nodes[j + 1].z - nodes[j].z, nodes[j + 1].rho - nodes[j].rho);
        out.counts.push_back(exterior_segment_count(length, min_wavelength, accuracy));
        out.types.push_back(j == 0 || (closed && j == segments - 1) ? 1 : 0);
    }
    return out;
}

std::vector<std::string> horn_mesh_crossing(const std::vector<WallPoint>& outline, const ReflectorOutline& ext)
{
    std::vector<Segment> seg;
    const int n = static_cast<int>(outline.size()) - 1;
    for (int i = 1; i <= n; ++i)
        seg.push_back({outline[i - 1], outline[i], 0});
    if (n > 0) {
        seg.push_back({outline[0], {outline[0].z, -outline[0].rho}, 1});
        seg.push_back({outline[n], {outline[n].z, -outline[n].rho}, 2});
    }
    for (int j = 0; j < ext.n_segments(); ++j)
        if (ext.types[j] == 0 || ext.types[j] == 2)
            seg.push_back({{ext.z[j], ext.rho[j]}, {ext.z[j + 1], ext.rho[j + 1]}, 0});
    const int c = static_cast<int>(seg.size());
    std::vector<Box> box(c), uni(c);
    for (int k = 0; k < c; ++k) {
        box[k] = box_of(seg[k]);
        uni[k] = k == 0 ? box[k]
                        : Box{std::min(uni[k - 1].z0, box[k].z0), std::max(uni[k - 1].z1, box[k].z1),
                              std::min(uni[k - 1].r0, box[k].r0), std::max(uni[k - 1].r1, box[k].r1)};
    }
    for (int k = 1; k < c; ++k) {
        for (int j = k - 1; j >= 0; --j) {
            if (!overlap(box[k], uni[j]))
                break;  // nothing before j reaches segment k
            const std::optional<double> crossing = crossing_along(seg[k], seg[j]);
            if (!crossing)
                continue;
            const double t = *crossing;
            const WallPoint X{seg[k].a.z + t * (seg[k].b.z - seg[k].a.z),
                              seg[k].a.rho + t * (seg[k].b.rho - seg[k].a.rho)};
            bool shared = false;
            for (const WallPoint& E : {seg[k].a, seg[k].b, seg[j].a, seg[j].b})
                if (E.rho > 0 && std::hypot(X.z - E.z, X.rho - E.rho) / E.rho <= 1e-5) {
                    shared = true;
                    break;
                }
            if (shared)
                continue;
            if (seg[k].role == 2 || seg[j].role == 2)
                return {"The horn mesh crosses the horn aperture ", "at rho = " + g3(X.rho) + " m."};
            if (seg[k].role == 1 || seg[j].role == 1)
                return {"The horn mesh crosses the horn throat ", "at rho = " + g3(X.rho) + " m."};
            return {"The horn mesh crosses itself ", "at (z,rho) = (" + g3(X.z) + " m, " + g3(X.rho) + " m)."};
        }
    }
    if (const std::optional<WallPoint> X = outline_beyond_the_wall(outline, ext))
        return {"The horn mesh crosses itself ", "at (z,rho) = (" + g3(X->z) + " m, " + g3(X->rho) + " m)."};
    return {};
}

}  // namespace zoral
