// plot_curves.cpp — curves and single faces drawn through the point writers: ellipse, circle,
// regular polygon, arc, ring, triangle and quadrangle, and the DXF circle.
#include <algorithm>
#include <cmath>

#include "base/strings/vstr.h"
#include "class/plot/plot_output.h"
#include "class/plot/plot_shapes.h"
#include "util/constants.h"

namespace zoral {
namespace {

// Gives v the wanted length: (3, 4, 0) with length 10 becomes (6, 8, 0). A zero or NaN vector has
// no direction and yields the zero vector instead of a division by zero.
Vec3 scaled(const Vec3& v, double length)
{
    const double n = VEC3_NORM(v);
    if (!(n > 0.0))
        return {0, 0, 0};
    return {v[0] * length / n, v[1] * length / n, v[2] * length / n};
}

// c + cos t u + sin t v
Vec3 on_curve(const Vec3& c, const Vec3& u, const Vec3& v, double t)
{
    // u and v are the radius vectors at t = 0 and t = 90 degrees. Perpendicular and equally long
    // they give a circle, otherwise an ellipse.
    const double ct = std::cos(t), st = std::sin(t);
    return {c[0] + ct * u[0] + st * v[0], c[1] + ct * u[1] + st * v[1], c[2] + ct * u[2] + st * v[2]};
}

// The first radius vector in the plane normal to n: along z x n, or along x when n is (nearly)
// parallel to z (|z x n| not above `threshold`), of length r.
Vec3 first_radius(const Vec3& n, double r, double threshold)
{
    Vec3 u{};
    VEC3_CROSS({0, 0, 1}, n, u);
    // For a unit normal the norm is the sine of its angle to z. The normal (1, 0, 0) gives a start
    // along y, and z itself falls back to x.
    return VEC3_NORM(u) > threshold ? scaled(u, r) : Vec3{r, 0, 0};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    Vec3 c{};
    VEC3_CROSS(a, b, c);
    return c;
}

double plot_accuracy()
{
    const double a = plot_output_state().plot_accuracy;
    return a > 0.0 ? a : 0.01;
}

// Segments of a curve of length `length` (metres) when the caller gave fewer than 3.
int segments_for(int given, double length)
{
    if (given >= 3)
        return given;
    // The magnitude lets an arc run backwards. With accuracy 0.01, length 1 gives 100 segments and
    // length 0.05 gives 5, raised to 12. Clamping before the cast keeps a huge quotient within
    // int.
    const double n = std::abs(length / plot_accuracy());
    return static_cast<int>(std::clamp(n, 12.0, 360.0));
}

// The threshold decides where a curve on a slightly tilted normal starts. A tilt of 0.1 degrees
// has sine 0.0017: the circle starts along z x n, the polygon and the ring still along x.
constexpr double kCircleAxisThreshold = 1e-7;
constexpr double kPolygonAxisThreshold = 0.01;
constexpr double kRingAxisThreshold = static_cast<double>(0.01f);  // the single-precision 0.01

}  // namespace

int ellipse_quarter_segments(double max_axis, double accuracy)
{
    const double n = max_axis * (pi / 2.0) / (accuracy > 0.0 ? accuracy : 0.01);
    int d = static_cast<int>(std::clamp(n, 3.0, 60.0));
    // 60 divides itself, so the search ends at 60 at the latest. Axis 0.1 at accuracy 0.01 gives
    // 15.7, cut to 15 and kept; axis 0.2 gives 31, which climbs to 60.
    while (60 % d != 0)  // 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60: equal steps in every quarter
        ++d;
    return d;
}

void ELLIPSE_3D_PLOT(const Vec3& c, const Vec3& a, const Vec3& b)
{
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // The larger axis sets the step, so the longer sweep is still fine enough.
    const int d = ellipse_quarter_segments(std::max(VEC3_NORM(a), VEC3_NORM(b)), plot_accuracy());
    const int colour = s.colour_index;
    LINE_POINT_3D_PLOT(on_curve(c, a, b, 0.0), s.first_code, colour);
    for (int k = 1; k <= 4 * d; ++k)
        LINE_POINT_3D_PLOT(on_curve(c, a, b, k * pi / (2.0 * d)), s.middle_code, colour);
    // The loop has already reached 2 pi with the middle code; the same place is sent again to
    // carry the last code.
    LINE_POINT_3D_PLOT(on_curve(c, a, b, 2.0 * pi), s.last_code, colour);
}

void ELLIPSE_CURRENT_PLOT(const Vec3& c, const Vec3& a, const Vec3& b) { ELLIPSE_3D_PLOT(c, a, b); }

void CIRCLE_POLYLINE_3D_PLOT(const Vec3& c, const Vec3& n, double r)
{
    const Vec3 a = first_radius(n, r, kCircleAxisThreshold);
    // Rescaling n x a to r makes the circle independent of the length of n.
    ELLIPSE_3D_PLOT(c, a, scaled(cross(n, a), r));
}

void CIRCLE_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& n, double r, int segments)
{
    // The segment count matters in DXF mode alone; the polyline derives its own steps from the
    // plot accuracy.
    if (plot_output_state().dxf_mode)
        return DXF_CIRCLE_PLOT(name, c, n, r, segments);
    CIRCLE_POLYLINE_3D_PLOT(c, n, r);
}

void DXF_CIRCLE_PLOT(std::string_view name, const Vec3& c, const Vec3& n, double r, int segments)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (segments < 4 || !s.file || !s.dxf_mode)
        return;
    s.dxf_colour = dxf_colour_number(s.colour_index);
    const Vec3 a = first_radius(n, r, kCircleAxisThreshold);
    const Vec3 b = scaled(cross(n, a), r);
    // DXF_POINT_PLOT is handed plot coordinates, hence to_plot at each call.
    DXF_POINT_PLOT(to_plot(on_curve(c, a, b, 0.0)), "START", s.dxf_colour, name, "");
    for (int k = 1; k < segments; ++k)
        DXF_POINT_PLOT(to_plot(on_curve(c, a, b, 2.0 * pi * k / segments)), "CONTINUE", s.dxf_colour, name, "");
    // Evaluated at angle 0 rather than 2 pi, so the end matches the start exactly, without
    // rounding.
    DXF_POINT_PLOT(to_plot(on_curve(c, a, b, 0.0)), "END", s.dxf_colour, name, "");
}

void REGULAR_POLYGON_3D_PLOT(const Vec3& c, const Vec3& n, double r, int segments)
{
    if (segments < 1)  // no corners to join
        return;
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    const Vec3 u = first_radius(n, r, kPolygonAxisThreshold);
    const Vec3 v = cross(n, u);  // n is a unit vector, so |v| = r
    for (int k = 0; k <= segments; ++k)
        LINE_POINT_3D_PLOT(on_curve(c, u, v, 2.0 * pi * k / segments), k == 0 ? s.first_code : s.middle_code,
                           s.colour_index);
    LINE_POINT_3D_PLOT(on_curve(c, u, v, 2.0 * pi), s.last_code, s.colour_index);
}

void ARC_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& n, const Vec3& s, double r, double start, double end,
                 int segments, int& status)
{
    const PLOT_OUTPUT_STATE& st = plot_output_state();
    // The second radius is s x n, so angles grow clockwise seen from the tip of n: with n along z
    // and s along x, 90 degrees lies on -y. s must not be parallel to n, or w vanishes.
    const Vec3 u = scaled(s, r), w = scaled(cross(s, n), r);
    const int m = segments_for(segments, (end - start) * r);
    // Negative when end is less than start; the loop then walks the arc backwards.
    const double step = (end - start) / m;
    for (int i = 0; i <= m; ++i)
        POINT_3D_PLOT(on_curve(c, u, w, start + i * step), i == 0 ? st.first_code : st.middle_code,
                      i == 0 ? name : std::string_view{}, "", status);
    POINT_3D_PLOT(on_curve(c, u, w, start + m * step), st.last_code, "", "", status);
}

void TRIANGLE_3D_PLOT(const Vec3& p1, const Vec3& p2, const Vec3& p3, std::string_view label)
{
    int st = 0;
    // Code 33 starts a new face and takes the label; the 32s that follow add corners to it.
    POINT_XYZ_PLOT(p1, 33, st, label);
    POINT_XYZ_PLOT(p2, 32, st);
    POINT_XYZ_PLOT(p3, 32, st);
}

void QUADRANGLE_3D_PLOT(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, std::string_view label)
{
    int st = 0;
    POINT_XYZ_PLOT(p1, 33, st, label);
    POINT_XYZ_PLOT(p2, 32, st);
    POINT_XYZ_PLOT(p3, 32, st);
    POINT_XYZ_PLOT(p4, 32, st);
}

void RING_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& normal, double radius, int segments, int& status)
{
    // Returns without touching status, so the caller has to set it beforehand.
    if (!(radius > 0.0))
        return;
    const int m = segments_for(segments, radius * 2.0 * pi);
    if (plot_output_state().dxf_mode)
        return DXF_CIRCLE_PLOT(name, c, normal, radius, m);
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    const Vec3 u = first_radius(normal, radius, kRingAxisThreshold);
    const Vec3 v = scaled(cross(normal, u), radius);
    POINT_3D_PLOT(on_curve(c, u, v, 0.0), s.first_code, name, "", status);
    for (int j = 1; j < m; ++j)
        POINT_3D_PLOT(on_curve(c, u, v, 2.0 * pi * j / m), s.middle_code, "", "", status);
    POINT_3D_PLOT(on_curve(c, u, v, 0.0), s.last_code, "", "", status);
}

}  // namespace zoral
