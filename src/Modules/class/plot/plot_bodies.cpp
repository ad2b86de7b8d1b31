// plot_bodies.cpp — bodies about the local z axis (cones, the conical frustum), the rectangular
// feed, markers and segments, and the DXF entities they write: polygon meshes, lines, 3D faces.
#include <algorithm>
#include <cmath>

#include "base/strings/vstr.h"
#include "class/plot/plot_output.h"
#include "class/plot/plot_shapes.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// The DXF plot file being written, or nullptr when the plot has none.
std::string* dxf_file()
{
    // Both the file and DXF mode must be set, so a writer needs a single null test to stay silent
    // in the other plot forms.
    PLOT_OUTPUT_STATE& s = plot_output_state();
    return s.file && s.dxf_mode ? s.file : nullptr;
}

// Each DXF writer keeps the layer it used last: a blank name reuses it.
std::string& layer_of(std::string& kept, std::string_view name)
{
    // `kept` refers to a static in the calling writer, so the layer outlives the call. A name
    // "horn" followed by a blank one puts both entities on the layer made from "horn"; a blank
    // name before that gives the writer's initial "no_name".
    if (!trimmed(name).empty())
        kept = dxf_text25(name);
    return kept;
}

std::string number_text(int v) { return fmt::i_field(v, 6); }

// One polygon mesh: rows of `columns` points each (object coordinates), every row already closed.
void dxf_polygon_mesh(std::string_view comment, const std::string& layer, int colour, int rows, int columns,
                      const std::vector<Vec3>& points)
{
    std::string* out = dxf_file();
    if (!out)
        return;
    // A polyline still open from point-by-point drawing is ended first, because a new DXF entity
    // cannot begin among another polyline's vertices.
    dxf_close_polyline();
    const std::string c = fmt::i_field(colour, 3);
    dxf_group(*out, "999", dxf_text25(comment));
    dxf_group(*out, "  0", "POLYLINE");
    dxf_group(*out, "  8", layer);
    dxf_group(*out, " 39", fmt::plain(plot_output_state().dxf_thickness));
    dxf_group(*out, " 62", c);
    // Group 66 = 1 announces that vertices follow, and 70 = 16 marks the polyline as a 3D polygon
    // mesh with no closing bits. The mesh therefore does not join its last column to its first,
    // which is why callers repeat the first point of a row.
    dxf_group(*out, " 66", "  1");
    dxf_group(*out, " 70", " 16");
    // Groups 71 and 72 tell the reader how to cut the flat vertex list into rows. The number of
    // points is not checked here, so callers must pass exactly rows * columns of them, row after
    // row.
    dxf_group(*out, " 71", number_text(rows));
    dxf_group(*out, " 72", number_text(columns));
    for (const Vec3& p : points) {
        // Conversion to the plot system happens here, so callers hand over object coordinates.
        // Points that were already converted would be transformed twice.
        const Vec3 q = to_plot(p);
        dxf_group(*out, "  0", "VERTEX");
        dxf_group(*out, "  8", layer);
        dxf_group(*out, " 62", c);
        dxf_group(*out, " 10", fmt::plain(q[0]));
        dxf_group(*out, " 20", fmt::plain(q[1]));
        dxf_group(*out, " 30", fmt::plain(q[2]));
        // 64 is the vertex flag that belongs to a polygon mesh, matching the 16 in the header.
        dxf_group(*out, " 70", " 64");
    }
    // SEQEND ends the vertex sequence promised by group 66; a reader would otherwise take the next
    // entity as part of this one.
    dxf_group(*out, "  0", "SEQEND");
}

// Point at polar angle theta on the rim with semi-axes a (x) and b (y) at height z; a rim whose
// larger semi-axis is not positive is its centre.
Vec3 rim_point(double a, double b, double theta, double z)
{
    // With no positive semi-axis the result is the same point for every theta. A mesh row built
    // from it still has the full number of columns, which is how a cone's apex fits into a
    // rectangular mesh.
    const double rho = std::max(a, b) > 0.0 ? ellipse_polar_radius(a, b, theta) : 0.0;
    return {rho * std::cos(theta), rho * std::sin(theta), z};
}

// The kind affects the outline and the shaded faces. The DXF mesh ignores it and works from the
// semi-axes, with a = b for both circle and polygon.
enum class Section { circle, polygon, ellipse };

// The outline of a two-frustum body: its rims, then N generator lines of three points.
void cone_outline(Section kind, double a, double b, double r2, double r3, double l1, double l2, double z_top, int n,
                  int& status)
{
    status = 0;
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // The body hangs down from z_top: z_top = 10, l1 = 4 and l2 = 3 put the middle rim at 6 and
    // the bottom rim at 3.
    const double z_mid = z_top - l1, z_bot = z_top - l1 - l2;
    const Vec3 axis{0, 0, 1};
    auto rim = [&](double r, double z) {
        // Written as a negation so that a NaN radius is skipped along with zero and negative ones.
        if (!(r > 0.0))
            return;
        // A polygon rim has exactly n corners. A circle picks its own step count from the plot
        // accuracy, so there n decides just the number of generator lines.
        if (kind == Section::polygon)
            REGULAR_POLYGON_3D_PLOT({0, 0, z}, axis, r, n);
        else
            CIRCLE_POLYLINE_3D_PLOT({0, 0, z}, axis, r);
    };
    // The top rim alone can be elliptic. In the ellipse case the middle and bottom rims fall
    // through to the circle branch of `rim`.
    if (kind == Section::ellipse) {
        if (a > 0.0 && b > 0.0)
            ELLIPSE_3D_PLOT({0, 0, z_top}, {a, 0, 0}, {0, b, 0});
    } else {
        rim(a, z_top);
    }
    rim(r2, z_mid);
    rim(r3, z_bot);
    for (int k = 0; k < n; ++k) {
        const double theta = 2.0 * pi * k / n;
        // The negated sine runs the lines clockwise, yet they meet the same places on the rims:
        // with n = 4, k = 1 lands at -90 degrees, where k = 3 would otherwise be. The ellipse
        // radius depends on the squared cosine, so it is unchanged by the sign of theta.
        const double c = std::cos(theta), sn = -std::sin(theta);
        const double top = kind == Section::ellipse ? (a > 0.0 && b > 0.0 ? ellipse_polar_radius(a, b, theta) : 0.0)
                                                    : std::max(a, 0.0);
        // A radius that is not positive becomes 0, which brings the generator lines together at an
        // apex on the axis.
        const double mid = std::max(r2, 0.0), bot = std::max(r3, 0.0);
        // The three codes make each generator line a polyline of its own, so it is not joined to
        // the rim before it or to the next line.
        LINE_POINT_3D_PLOT({top * c, top * sn, z_top}, s.first_code, s.colour_index);
        LINE_POINT_3D_PLOT({mid * c, mid * sn, z_mid}, s.middle_code, s.colour_index);
        LINE_POINT_3D_PLOT({bot * c, bot * sn, z_bot}, s.last_code, s.colour_index);
    }
}

// The DXF mesh of a two-frustum body: one row per rim that exists, N + 1 vertices each.
void cone_mesh(std::string_view name, std::string_view comment, double a, double b, double r2, double r3, double l1,
               double l2, double z_top, int n)
{
    // One remembered layer serves the circular, polygonal and elliptic cones alike, since they
    // share this function.
    static std::string layer = "no_name";
    if (n < 3)
        return;
    std::vector<Vec3> points;
    int rows = 0;
    auto row = [&](double ra, double rb, double z) {
        ++rows;
        // k runs to n inclusive so that the row ends on its starting point: n = 4 gives vertices
        // at 0, 90, 180, 270 and 360 degrees. This must agree with the n + 1 columns passed below.
        for (int k = 0; k <= n; ++k)
            points.push_back(rim_point(ra, rb, 2.0 * pi * k / n, z));
    };
    if (a > 0.0 && b > 0.0)
        row(a, b, z_top);
    // The middle row is kept for a zero radius when l1 is not 0, because it is then the tip of the
    // upper cone. With a = b = 3, r2 = 0 and l1 = 5 there are two rows, the second being n + 1
    // equal points at z_top - 5.
    if (r2 > 0.0 || l1 != 0.0)
        row(r2, r2, z_top - l1);
    if (r3 > 0.0)
        row(r3, r3, z_top - l1 - l2);
    // Reached when no rim has a positive radius and l1 is 0. Returning before layer_of leaves the
    // remembered layer as it was.
    if (rows == 0)
        return;
    const int colour = dxf_colour_number(plot_output_state().colour_index);
    dxf_polygon_mesh(comment, layer_of(layer, name), colour, rows, n + 1, points);
}

void label_point(std::string_view name, std::string_view comment, int& status)
{
    // The label belongs to the object's origin, not to z_top, and a blank name draws no point.
    if (!trimmed(name).empty())
        POINT_3D_PLOT({0, 0, 0}, plot_output_state().first_code, name, comment, status);
}

void two_frustum_body(Section kind, std::string_view name, std::string_view comment, double a, double b, double r2,
                      double r3, double l1, double l2, double z_top, int n, int& status)
{
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    // DXF is tested first and so wins over the other forms. It writes a mesh alone, without label
    // point or generator lines.
    if (form.dxf)
        return cone_mesh(name, comment, a, b, r2, r3, l1, l2, z_top, n);
    if (!form.ogl) {
        label_point(name, comment, status);
        return cone_outline(kind, a, b, r2, r3, l1, l2, z_top, n, status);
    }
    // These are the same heights that cone_outline computes for itself; the two must stay in step
    // or the outline would leave the faces.
    const double z_mid = z_top - l1, z_bot = z_top - l1 - l2;
    switch (kind) {
    case Section::circle:
        label_point(name, comment, status);
        // The label point has already carried the name, so the faces of the circular cone get an
        // empty label. The other two kinds have no label point here and pass the name with the
        // faces.
        FRUSTUM_FACES_3D_PLOT("", a, r2, z_top, z_mid, n);
        FRUSTUM_FACES_3D_PLOT("", r2, r3, z_mid, z_bot, n);
        break;
    case Section::polygon:
        FRUSTUM_FACES_3D_PLOT(name, a, r2, z_top, z_mid, n);
        FRUSTUM_FACES_3D_PLOT(name, r2, r3, z_mid, z_bot, n);
        break;
    case Section::ellipse:
        // The ellipse uses twice as many facets as generator lines. Generator k of n lies at facet
        // edge 2k of 2n, so n = 8 gives 16 facets with a line on every second edge. Passing r2
        // twice makes the lower rim a circle.
        ELLIPTIC_FRUSTUM_FACES_3D_PLOT(name, a, b, r2, r2, z_top, z_mid, 2 * n);
        FRUSTUM_FACES_3D_PLOT(name, r2, r3, z_mid, z_bot, 2 * n);
        break;
    }
    PLOT_LINE_CODES_ALT();  // outlines of shaded bodies are not drawn by the 3D view
    cone_outline(kind, a, b, r2, r3, l1, l2, z_top, n, status);
    // The line codes are shared state. Without this call, later curves would go on using the
    // alternate ones.
    PLOT_LINE_CODES_DEFAULT();
}

// The frustum's rim point k of n at radius r (on the axis for r <= 0) and height z.
Vec3 frustum_rim(double r, int k, int n, double z)
{
    // Takes an index instead of an angle, and k = n is allowed as the closing point. For n = 8, k
    // = 2 gives 90 degrees.
    const double phi = 2.0 * pi * k / n, rr = std::max(r, 0.0);
    return {rr * std::cos(phi), rr * std::sin(phi), z};
}

void feed_box_outline(const std::array<Vec3, 4>& p, const std::array<Vec3, 4>& q, bool sides)
{
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    auto polyline = [&](std::initializer_list<Vec3> points) {
        std::size_t i = 0;
        for (const Vec3& pt : points) {
            // The start is tested before the end, so a two-point polyline gets the first code and
            // then the last one.
            const int code = i == 0 ? s.first_code : i + 1 == points.size() ? s.last_code : s.middle_code;
            LINE_POINT_3D_PLOT(pt, code, s.colour_index);
            ++i;
        }
    };
    // Five points close the rectangle p. With `sides` false this loop is the whole drawing and q
    // is not used.
    polyline({p[0], p[3], p[2], p[1], p[0]});
    if (!sides)
        return;
    // These four open polylines hold the remaining edges of the box without repeating one: 3 + 2 +
    // 2 + 1 = 8, plus the 4 of the loop above, makes 12.
    polyline({p[0], q[0], q[3], p[3]});
    polyline({q[3], q[2], p[2]});
    polyline({q[2], q[1], p[1]});
    polyline({q[1], q[0]});
}

std::array<Vec3, 4> feed_rectangle(double a, double b, double z)
{
    // a and b are half-widths. The fixed corner order matters: corner i of one rectangle is joined
    // to corner i of the next in the outline, the faces and the mesh columns.
    return {Vec3{a, b, z}, Vec3{a, -b, z}, Vec3{-a, -b, z}, Vec3{-a, b, z}};
}

// A negative colour index would give DXF colour 0 in dxf_colour_number. Dropping the sign keeps
// the colour: -9 becomes 9, which maps to 5.
int dxf_colour_of_magnitude() { return dxf_colour_number(std::abs(plot_output_state().colour_index)); }

}  // namespace

double ellipse_polar_radius(double a, double b, double theta)
{
    // Besides saving work, this covers a = b = 0, where the formula below would divide zero by
    // zero.
    if (a == b)
        return a;
    const double c = std::cos(theta);
    // The ellipse in polar form about its centre. For a = 2 and b = 1, theta = 0 gives 2 / sqrt(4
    // - 3) = 2 and theta = 90 degrees gives 2 / sqrt(4) = 1.
    return a * b / std::sqrt(a * a - (a * a - b * b) * c * c);
}

void CONE_3D_PLOT(std::string_view name, std::string_view comment, double r1, double r2, double r3, double l1,
                  double l2, double z_top, int n, int& status)
{
    two_frustum_body(Section::circle, name, comment, r1, r1, r2, r3, l1, l2, z_top, n, status);
}

void MULTIGONAL_CONE_3D_PLOT(std::string_view name, std::string_view comment, double r1, double r2, double r3,
                             double l1, double l2, double z_top, int n, int& status)
{
    two_frustum_body(Section::polygon, name, comment, r1, r1, r2, r3, l1, l2, z_top, n, status);
}

void ELLIPTIC_CONE_3D_PLOT(std::string_view name, std::string_view comment, double a, double b, double r2, double r3,
                           double l1, double l2, double z_top, int n, int& status)
{
    two_frustum_body(Section::ellipse, name, comment, a, b, r2, r3, l1, l2, z_top, n, status);
}

void FRUSTUM_FACES_3D_PLOT(std::string_view label, double ra, double rb, double za, double zb, int n)
{
    ELLIPTIC_FRUSTUM_FACES_3D_PLOT(label, ra, ra, rb, rb, za, zb, n);
}

void ELLIPTIC_FRUSTUM_FACES_3D_PLOT(std::string_view label, double aa, double ba, double ab, double bb, double za,
                                    double zb, int n)
{
    const bool rim_a = std::max(aa, ba) > 0.0, rim_b = std::max(ab, bb) > 0.0;
    // Fewer than three sides enclose nothing, and with both rims on the axis there is no surface
    // to cover.
    if (n < 3 || (!rim_a && !rim_b))
        return;
    for (int k = 1; k <= n; ++k) {
        const double t0 = 2.0 * pi * (k - 1) / n, t1 = 2.0 * pi * k / n;
        // The corners go round the face: along rim a from t0 to t1, across, and back along rim b.
        // Exchanging the last two would cross the edges.
        if (rim_a && rim_b)
            QUADRANGLE_3D_PLOT(rim_point(aa, ba, t0, za), rim_point(aa, ba, t1, za), rim_point(ab, bb, t1, zb),
                               rim_point(ab, bb, t0, zb), label);
        else if (!rim_a)
            TRIANGLE_3D_PLOT(rim_point(ab, bb, t0, zb), rim_point(ab, bb, t1, zb), {0, 0, za}, label);
        else
            TRIANGLE_3D_PLOT(rim_point(aa, ba, t0, za), rim_point(aa, ba, t1, za), {0, 0, zb}, label);
    }
}

void CONICAL_FRUSTRUM_3D_PLOT(double r1, double r2, double z1, double length, int n, int& status)
{
    status = 0;
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    PLOT_OUTPUT_STATE& s = plot_output_state();
    // The length is added to z1, unlike the two-frustum bodies, which measure their lengths down
    // from z_top.
    const double z2 = z1 + length;
    auto outline = [&] {
        // RING_3D_PLOT leaves status untouched for a radius that is not positive, so a defined
        // value is needed before the calls.
        status = 0;
        RING_3D_PLOT("", {0, 0, z1}, {0, 0, 1}, r1, n, status);
        RING_3D_PLOT("", {0, 0, z2}, {0, 0, 1}, r2, n, status);
        for (int k = 0; k < n; ++k) {
            // Two points per generator line: the first code starts a new line and the middle code
            // draws to the other rim.
            POINT_XYZ_PLOT(frustum_rim(r1, k, n, z1), s.first_code, status);
            POINT_XYZ_PLOT(frustum_rim(r2, k, n, z2), s.middle_code, status);
        }
    };
    if (form.dxf) {
        std::vector<Vec3> points;
        int rows = 0;
        auto ring = [&](double r, double z) {
            ++rows;
            for (int k = 0; k <= n; ++k)
                points.push_back(frustum_rim(r, k, n, z));
        };
        if (r1 > 0.0)
            ring(r1, z1);
        // An end of zero radius is kept as a row of axis points when the length is not 0: r1 = 2,
        // r2 = 0 and length = 5 give two rows, the second one the tip.
        if (r2 > 0.0 || length != 0.0)
            ring(r2, z2);
        if (n >= 3 && rows > 0) {
            s.dxf_colour = dxf_colour_number(s.colour_index);
            dxf_polygon_mesh("conical_frustrum", "no_name", s.dxf_colour, rows, n + 1, points);
        }
    } else if (form.ogl) {
        if (n >= 3) {
            int corner = 0;  // corner statuses stay with the faces
            for (int k = 1; k <= n; ++k) {
                if (r1 > 0.0 && r2 > 0.0) {
                    // Code 33 opens a face and 32 adds a corner to it. Being 30 or above, both
                    // take their colour from the face palette.
                    POINT_XYZ_PLOT(frustum_rim(r1, k - 1, n, z1), 33, corner);
                    POINT_XYZ_PLOT(frustum_rim(r1, k, n, z1), 32, corner);
                    POINT_XYZ_PLOT(frustum_rim(r2, k, n, z2), 32, corner);
                    POINT_XYZ_PLOT(frustum_rim(r2, k - 1, n, z2), 32, corner);
                } else if (r2 > 0.0 || r1 > 0.0) {
                    // One radius alone is positive in this branch, so the triangle's base lies on
                    // that rim and its third corner on the axis at the opposite height.
                    const bool top = r2 > 0.0;  // the apex lies on the other end
                    POINT_XYZ_PLOT(frustum_rim(top ? r2 : r1, k - 1, n, top ? z2 : z1), 33, corner);
                    POINT_XYZ_PLOT(frustum_rim(top ? r2 : r1, k, n, top ? z2 : z1), 32, corner);
                    POINT_XYZ_PLOT({0, 0, top ? z1 : z2}, 32, corner);
                }
            }
        }
        PLOT_LINE_CODES_ALT();
        outline();
        PLOT_LINE_CODES_DEFAULT();
    } else {
        outline();
    }
    // A non-zero status of whatever value is reported once and handed back as 1.
    if (status != 0) {
        OM_OBJECT_MESSAGE(0, "CONICAL_FRUSTRUM_3D_PLOT", "FATAL", "no plot of conical frustrum");
        status = 1;
    }
}

void RECTANGULAR_FEED_3D_PLOT(std::string_view name, std::string_view comment, double a, double b, double za,
                              bool waveguide, double a2, double b2, double zb, int& status)
{
    status = 0;
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // The waveguide continues beyond zb, away from za: za = 10 and zb = 4 give a flare of 6 and a
    // waveguide end at 4 - 3 = 1.
    const double zw = zb - (za - zb) * 0.5;  // a waveguide half as long as the flare
    const std::array<Vec3, 4> A = feed_rectangle(a, b, za), B = feed_rectangle(a2, b2, zb),
                              W = feed_rectangle(a2, b2, zw);
    if (form.dxf) {
        // Each rectangle is one mesh row, in the order aperture, flare end, waveguide end.
        // Neighbouring rows are joined by the mesh, so another order would fold it.
        std::vector<Vec3> points(A.begin(), A.end());
        if (waveguide) {
            points.insert(points.end(), B.begin(), B.end());
            points.insert(points.end(), W.begin(), W.end());
        }
        DXF_MESH_PLOT(name, comment, waveguide ? 3 : 1, 4, points, status);
        if (status != 0) {
            OM_OBJECT_MESSAGE(0, "RECTANGULAR_FEED_3D_PLOT", "FATAL", "No box plot");
            status = 1;
        }
        return;
    }
    auto edges = [&] {
        feed_box_outline(A, B, waveguide);
        if (waveguide)
            feed_box_outline(B, W, true);
    };
    if (form.ogl) {
        auto sides = [](const std::array<Vec3, 4>& p, const std::array<Vec3, 4>& q, std::string_view label) {
            for (int i = 0; i < 4; ++i) {
                // The index wraps, so the fourth side runs from corner 3 back to corner 0.
                const int j = (i + 1) % 4;
                // The label goes with the first side, so the name is passed once and not four
                // times.
                QUADRANGLE_3D_PLOT(p[i], p[j], q[j], q[i], i == 0 ? label : std::string_view{});
            }
        };
        sides(A, B, name);
        if (waveguide)
            sides(B, W, "");
        PLOT_LINE_CODES_ALT();
        edges();
        PLOT_LINE_CODES_DEFAULT();
    } else {
        // Carries name and comment at the origin. The outline starts with the first code again, so
        // it is not connected to this point.
        LINE_POINT_3D_PLOT({0, 0, 0}, s.first_code, s.colour_index, name, comment);
        edges();
    }
    status = 0;
}

void CROSS_3D_PLOT(const Vec3& p, int& status)
{
    status = 0;
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // marker_size is the full length of an arm: 0.2 draws from -0.1 to +0.1 about the point on
    // each axis.
    const double h = 0.5 * s.marker_size;
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 p1 = p, p2 = p;
        p1[axis] -= h;
        p2[axis] += h;
        if (plot_request_flags().dxf) {
            // The blank name leaves the marker on the layer DXF_LINE_PLOT used last.
            DXF_LINE_PLOT(p1, p2, dxf_colour_of_magnitude(), "", "");
        } else {
            POINT_XYZ_PLOT(p1, s.first_code, status);
            POINT_XYZ_PLOT(p2, s.middle_code, status);
        }
    }
}

void SEGMENT_3D_PLOT(const Vec3& p1, const Vec3& p2, std::string_view name, std::string_view comment, int& status)
{
    status = 0;
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (plot_request_flags().dxf) {
        s.dxf_colour = dxf_colour_of_magnitude();
        return DXF_LINE_PLOT(p1, p2, s.dxf_colour, name, comment);
    }
    // The name travels with the first end point; the comment is used by the DXF form alone.
    POINT_XYZ_PLOT(p1, s.first_code, status, name);
    POINT_XYZ_PLOT(p2, s.middle_code, status);
}

void DXF_LINE_PLOT(const Vec3& p1, const Vec3& p2, int dxf_colour, std::string_view name, std::string_view comment)
{
    static std::string layer = "no_name";
    std::string* out = dxf_file();
    // Returning before layer_of means that a line drawn without a DXF file does not change the
    // remembered layer.
    if (!out)
        return;
    dxf_close_polyline();
    const Vec3 q1 = to_plot(p1), q2 = to_plot(p2);
    dxf_group(*out, "999", dxf_text25(comment));
    dxf_group(*out, "  0", "LINE");
    dxf_group(*out, "  8", layer_of(layer, name));
    dxf_group(*out, " 39", fmt::plain(plot_output_state().dxf_thickness));
    dxf_group(*out, " 62", fmt::i_field(dxf_colour, 3));
    // DXF puts the start point in groups 10, 20, 30 and the end point in 11, 21, 31.
    const char* codes[2][3] = {{" 10", " 20", " 30"}, {" 11", " 21", " 31"}};
    for (int k = 0; k < 3; ++k)
        dxf_group(*out, codes[0][k], fmt::plain(q1[static_cast<std::size_t>(k)]));
    for (int k = 0; k < 3; ++k)
        dxf_group(*out, codes[1][k], fmt::plain(q2[static_cast<std::size_t>(k)]));
}

void DXF_MESH_PLOT(std::string_view name, std::string_view comment, int rows, int columns,
                   const std::vector<Vec3>& points, int& status)
{
    static std::string layer = "no_name";
    status = 0;
    // Too few points is not reported: nothing is written and status stays 0. The cast comes before
    // the product, so the multiplication is done in size_t. Points beyond rows * columns are
    // ignored.
    if (rows < 1 || columns < 3 || points.size() < static_cast<std::size_t>(rows) * columns)
        return;
    std::vector<Vec3> closed;
    for (int r = 0; r < rows; ++r) {
        const auto row = points.begin() + static_cast<std::ptrdiff_t>(r) * columns;
        closed.insert(closed.end(), row, row + columns);
        // Repeats the row's first point because the mesh is written without closing bits; four
        // columns become five, hence columns + 1 below. `row` points into `points`, so growth of
        // `closed` does not invalidate it.
        closed.push_back(*row);
    }
    dxf_polygon_mesh(comment, layer_of(layer, name), 0, rows, columns + 1, closed);
}

void PLOT_3D_COOR2(const Vec3& origin, const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis, int& status)
{
    COOR_3D_PLOT_SYS(origin, x_axis, y_axis, z_axis, status, "PLOT_3D_COOR2");
}

void dxf_3dface(const std::array<Vec3, 4>& corners, bool edges, int dxf_colour, std::string_view name,
                std::string_view comment)
{
    static std::string layer = "no_name";
    std::string* out = dxf_file();
    if (!out)
        return;
    dxf_close_polyline();
    dxf_group(*out, "999", dxf_text25(comment));
    dxf_group(*out, "  0", "3DFACE");
    dxf_group(*out, "  8", layer_of(layer, name));
    dxf_group(*out, " 62", fmt::i_field(dxf_colour, 3));
    // 15 = 1 + 2 + 4 + 8 sets the invisible bit of all four edges, so the face shows without its
    // border.
    if (!edges)
        dxf_group(*out, " 70", " 15");
    for (int k = 0; k < 4; ++k) {
        const Vec3 q = to_plot(corners[static_cast<std::size_t>(k)]);
        // The corner number is the second digit of the group code: corner 2 goes to groups 12, 22
        // and 32.
        const std::string digit = std::to_string(k);
        dxf_group(*out, " 1" + digit, fmt::plain(q[0]));
        dxf_group(*out, " 2" + digit, fmt::plain(q[1]));
        dxf_group(*out, " 3" + digit, fmt::plain(q[2]));
    }
}

void PLOT_3D_QUADRANGLES(const std::vector<Vec3>& corners, int& status)
{
    status = 0;
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // Integer division drops an incomplete last face: 10 corners make 2 faces, and the final 2
    // corners are ignored.
    const std::size_t faces = corners.size() / 4;
    std::vector<Vec3> plot_corners(4 * faces);
    for (std::size_t i = 0; i < 4 * faces; ++i)
        plot_corners[i] = to_plot(corners[i]);
    for (std::size_t f = 0; f < faces; ++f) {
        // Points at the unconverted corners, since dxf_3dface applies to_plot itself. The
        // converted copies serve PLOT_DATA_WRITE and send_face_records.
        const Vec3* c = &corners[4 * f];
        if (form.ogl) {
            for (std::size_t k = 0; k < 4; ++k)
                PLOT_DATA_WRITE(plot_corners[4 * f + k], k == 0 ? 33 : 32, s.colour_index);
        } else if (form.xyz) {
            int st = 0;
            // The fifth point wraps to corner 0 and closes the outline. `st` is separate so that
            // these calls do not overwrite the caller's status.
            for (std::size_t k = 0; k < 5; ++k)
                POINT_XYZ_PLOT(c[k % 4], k == 0 ? 3 : 2, st);
        } else if (form.dxf) {
            dxf_3dface({c[0], c[1], c[2], c[3]}, false, dxf_colour_of_magnitude(), "", "");
        }
    }
    send_face_records("PLOT_3D_QUADRANGLES", plot_corners, status);
}

// Writes face codes whatever plot form is requested; choosing the form is left to the caller.
void plot_triangle_sp(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3)
{
    int st = 0;
    POINT_XYZ_PLOT({p1[0], p1[1], p1[2]}, 33, st);
    POINT_XYZ_PLOT({p2[0], p2[1], p2[2]}, 32, st);
    POINT_XYZ_PLOT({p3[0], p3[1], p3[2]}, 32, st);
}

// The forms are tried in the order OGL, XYZ, DXF, and with none set nothing is drawn. Comment
// comes before name here but after it in dxf_3dface; both are string views, so the compiler would
// not notice a swap.
void plot_quadrangle_by_form(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, std::string_view comment,
                             std::string_view name)
{
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    int st = 0;
    if (form.ogl) {
        QUADRANGLE_3D_PLOT(p1, p2, p3, p4, name);
    } else if (form.xyz) {
        // The starting corner is recognised by address, not by value, so a separate corner with
        // equal coordinates does not start a new line.
        for (const Vec3* p : {&p1, &p2, &p3, &p4})
            POINT_XYZ_PLOT(*p, p == &p1 ? 3 : 2, st);
        POINT_XYZ_PLOT(p1, 2, st);
    } else if (form.dxf) {
        dxf_3dface({p1, p2, p3, p4}, true, dxf_colour_of_magnitude(), name, comment);
    }
}

void plot_triangle_by_form(const Vec3& p1, const Vec3& p2, const Vec3& p3, std::string_view comment,
                           std::string_view name)
{
    const PLOT_REQUEST_FLAGS& form = plot_request_flags();
    int st = 0;
    if (form.ogl) {
        TRIANGLE_3D_PLOT(p1, p2, p3, name);
    } else if (form.xyz) {
        for (const Vec3* p : {&p1, &p2, &p3})
            POINT_XYZ_PLOT(*p, p == &p1 ? 3 : 2, st);
        POINT_XYZ_PLOT(p1, 2, st);
    } else if (form.dxf) {
        // DXF has no separate triangle face: a 3DFACE whose fourth corner repeats the third stands
        // for one. The edges are hidden here, unlike those of the quadrangle above.
        dxf_3dface({p1, p2, p3, p3}, false, dxf_colour_of_magnitude(), name, comment);
    }
}

}  // namespace zoral
