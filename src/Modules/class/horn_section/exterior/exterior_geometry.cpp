// exterior_geometry.cpp — exterior wall segments and the crossing check of the horn's outline.
#include "class/horn_section/exterior/exterior_geometry.h"

#include <algorithm>
#include <cmath>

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
            if (side(seg[k], seg[j].a) * side(seg[k], seg[j].b) >= 0)
                continue;
            const double d1 = side(seg[j], seg[k].a), d2 = side(seg[j], seg[k].b);
            if (d1 * d2 >= 0)
                continue;
            const double t = d1 == d2 ? 0.0 : d1 / (d1 - d2);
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
    return {};
}

}  // namespace zoral
