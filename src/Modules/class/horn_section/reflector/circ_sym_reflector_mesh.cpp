// circ_sym_reflector_mesh.cpp — the reflector kinds in the exterior mesh, their largest dimension
// and their CAD export, and the reflector level's dispatch of these to the kinds.
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/report/kav_lsi.h"
#include "cadexport/cadexport.h"
#include "class/coor_sys/coor_sys.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/horn_section/reflector/reflector_mesh.h"
#include "class/horn_section/reflector/spline_reflector_curve.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

namespace {

// One kind routine's run: its report goes out under its own name, and the text stays for the
// reflector level, which repeats it under its own name.
struct KindRun {
    // The record is held by reference and the routine name as a view, so both must outlive the
    // run; the names assigned here are string literals.
    const HORN_SECTION_RECORD& rec;
    std::string_view routine;
    std::string text;
    // Always returns false, so a check can end in "ok || k.fail(...)" and report and give up in
    // one expression.
    bool fail(const std::string& report, bool internal = false, const std::vector<std::string>& more = {})
    {
        // The extra lines are added ahead of the report call and belong to the kind's report; text
        // keeps just the main line, so the reflector level repeats that line without them.
        for (const std::string& line : more)
            KAV_LSI_ADD_LINE(line);
        // This status is local and dropped. The failure travels back as false or an empty
        // optional, and the reflector level sets the status its own caller sees.
        int status = 0;
        fail_object(status, rec.number, routine, report, internal);
        text = report;
        return false;
    }
};

// Needs a record that has its reflector part, since the pointer is dereferenced unchecked; the
// entry points call has_kind before coming here.
const CIRC_SYM_REFLECTOR_RECORD& reflector_of(const HORN_SECTION_RECORD& rec) { return *rec.reflector; }

// ---- tabulated ---------------------------------------------------------------------------------

// Reads the surface file again when the table is not ready (or, in GUI mode, the file changed).
bool surface_ready(KindRun& k, TABULATED_REFLECTOR_RECORD& t)
{
    // Mesh, size and export all pass through this check first, so whichever runs first reads the
    // file and the others reuse the table while it is still current.
    if (ROTATIONAL_SURFACE_UP_TO_DATE(t.surface, k.rec.number))
        return true;
    int st = 0;
    ROTATIONAL_SURFACE_INIT(t.surface, k.rec.number, st);
    // The short circuit keeps the report for a nonzero status; a good read returns true without
    // touching k.text.
    return st == 0 || k.fail(" No initialisation");
}

SurfaceCurve surface_curve(const ROTATIONAL_SURFACE_RECORD& s)
{
    // The curve refers to the table instead of copying it, so the surface record must stay alive
    // and unmoved as long as the curve is in use.
    return [&s](double rho, double& slope) { return ROTATIONAL_SURFACE_VALUE(s, rho, slope); };
}

// The walk from the rim to the axis with chords of at most minimum wavelength / accuracy, as a
// dish of the given thickness.
std::optional<ReflectorOutline> dish_mesh(KindRun& k, const SurfaceCurve& curve, double rim_rho, double z_offset,
                                          double thickness, double min_wavelength, double accuracy)
{
    std::string error;
    // The quotient is the longest chord in metres: a minimum wavelength of 0.01 m and an accuracy
    // of 5 allow chords of up to 0.002 m.
    const std::optional<std::vector<ArcPoint>> walk =
        reflector_arc_walk(curve, rim_rho, z_offset, min_wavelength / accuracy, error);
    if (!walk) {
        k.fail(error);
        return std::nullopt;
    }
    // The walk covers the front face alone; this step adds the back face and doubles the number of
    // points.
    return thick_reflector_outline(*walk, thickness);
}

std::optional<ReflectorOutline> TABULATED_CIRC_SYM_REFLECTOR_MESH(KindRun& k, double min_wavelength, double accuracy)
{
    // The record is const, but its pointer still gives a changeable kind record, which
    // surface_ready needs to refill the table.
    TABULATED_REFLECTOR_RECORD& t = *reflector_of(k.rec).tabulated;
    if (!surface_ready(k, t))
        return std::nullopt;
    // The rim radius is taken from the table after surface_ready, because a new reading of the
    // file may have changed it.
    return dish_mesh(k, surface_curve(t.surface), t.surface.re, reflector_of(k.rec).z_offset, t.thickness,
                     min_wavelength, accuracy);
}

// ---- spline ------------------------------------------------------------------------------------

// The spline through the nodes; a failure is reported by the preparation and again by the caller.
std::optional<SplineReflectorCurve> spline_ready(KindRun& k, const SPLINE_REFLECTOR_RECORD& s)
{
    std::vector<double> rho, z;
    for (const auto& node : s.nodes) {
        // The row numbers count from 1, hence the subtraction. With the default order a node
        // entered as (0.3, 0.1) gives rho 0.3 and z 0.1.
        rho.push_back(node[static_cast<std::size_t>(s.rho_row - 1)]);
        z.push_back(node[static_cast<std::size_t>(s.z_row - 1)]);
    }
    std::string error;
    // The coordinates go in as entered, together with the length factor; scaling them here as well
    // would apply the factor twice.
    std::optional<SplineReflectorCurve> curve = spline_reflector_curve(rho, z, s.length_factor, error);
    if (!curve) {
        // A second run carries the name of the preparation, so the same error is reported under
        // both names. Its text is lost with it; the call on k leaves the text that the reflector
        // level repeats.
        KindRun init{k.rec, "SPLINE_CIRC_SYM_REFLECTOR_INIT", {}};
        init.fail(error);
        k.fail(error);
    }
    return curve;
}

std::optional<ReflectorOutline> SPLINE_CIRC_SYM_REFLECTOR_MESH(KindRun& k, double min_wavelength, double accuracy)
{
    const SPLINE_REFLECTOR_RECORD& s = *reflector_of(k.rec).spline;
    const std::optional<SplineReflectorCurve> curve = spline_ready(k, s);
    if (!curve)
        return std::nullopt;
    const SplineReflectorCurve& c = *curve;
    // The lambda refers to the local curve, which is sound because dish_mesh finishes its walk
    // before this function returns. The z offset is not part of the curve; it is passed on
    // separately.
    const SurfaceCurve value = [&c](double rho, double& slope) { return SPLINE_REFLECTOR_VALUE(c, rho, slope); };
    return dish_mesh(k, value, c.rim_rho, reflector_of(k.rec).z_offset, s.thickness, min_wavelength, accuracy);
}

// ---- piecewise linear --------------------------------------------------------------------------

// Nodes in metres, z_offset included, in stored order.
std::vector<ArcPoint> polyline_nodes(const CIRC_SYM_REFLECTOR_RECORD& r)
{
    const PWL_REFLECTOR_RECORD& p = *r.piecewise_linear;
    std::vector<ArcPoint> nodes;
    // The offset is already in metres and stays outside the length factor: with a factor of 0.001
    // and an offset of 0.5, a table z of 200 becomes 0.7 m.
    for (const auto& v : p.nodes)
        nodes.push_back({p.length_factor * v[static_cast<std::size_t>(p.z_column - 1)] + r.z_offset,
                         p.length_factor * v[static_cast<std::size_t>(p.rho_column - 1)]});
    return nodes;
}

std::optional<ReflectorOutline> PIECEWISE_LINEAR_REFLECTOR_MESH(KindRun& k, double min_wavelength, double accuracy,
                                                                bool geometry_only)
{
    std::vector<std::string> lines;
    // The nodes are handed over as a temporary, so the snapping to the axis and the possible
    // reversal in there do not reach the stored record.
    std::optional<ReflectorOutline> out =
        polyline_reflector_outline(polyline_nodes(reflector_of(k.rec)), min_wavelength, accuracy, geometry_only, lines);
    // The first line is the report and the rest are its added lines. Each failure of the outline
    // routine fills at least one line, which front() relies on.
    if (!out)
        k.fail(lines.front(), false, std::vector<std::string>(lines.begin() + 1, lines.end()));
    return out;
}

// The end nodes of a polyline for the exports: on the axis within the tolerance (export units),
// in front of the aperture; put onto the axis.
bool polyline_ends_on_axis(KindRun& k, std::vector<ArcPoint>& nodes, double tolerance, double scale)
{
    if (nodes.empty())
        return k.fail("At least one node must be defined in a piecewise linear reflector curve");
    ArcPoint& first = nodes.front();
    // The radius is in metres and the tolerance in export units, so the radius is divided by the
    // scale first: 0.00002 m at a scale of 0.001 is 0.02 units and passes a tolerance of 0.05.
    if (first.rho / scale > tolerance)
        return k.fail("Exterior reflector structure does not begin at the axis.");
    // The z here includes the offset, so the aperture is the plane z = 0. The negated comparison
    // also turns away a z that is not a number.
    if (!(first.z > 0.0))
        return k.fail("Exterior reflector structure does not begin in front of the aperture.");
    // With a single node this is the same node as the first one, and it passes or fails both pairs
    // of checks alike.
    ArcPoint& last = nodes.back();
    if (last.rho / scale > tolerance)
        return k.fail("Exterior reflector structure does not end at the axis.", false,
                      {"This is required unless grow_thickness is on."});
    if (!(last.z > 0.0))
        return k.fail("Exterior reflector structure does not end in front of the aperture.");
    // Done after all checks, so a refused polyline keeps its radii. The snapping puts the ends
    // exactly on the axis, where the tolerance alone would leave a small hole.
    first.rho = 0.0;
    last.rho = 0.0;
    return true;
}

// ---- exports -----------------------------------------------------------------------------------

// Where a coordinate system puts the reflector's local frame (metres); identity for none.
struct Placement {
    Vec3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // The local point (0, rho, z) in export units.
    void place(const ArcPoint& p, double scale, double* out) const
    {
        // The profile lies in the local y-z plane, so the x axis has no part in it. With the
        // identity placement and a scale of 0.001, rho 0.5 and z 2 become (0, 500, 2000).
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = (origin[i] + p.rho * y[i] + p.z * z[i]) / scale;
    }
    void axis(double scale, double* out) const
    {
        // The axis is given by two points, three numbers each: the origin, then the point one
        // metre along z from it. Both are scaled like the profile, so axis and profile share one
        // unit.
        for (std::size_t i = 0; i < 3; ++i) {
            out[i] = origin[i] / scale;
            out[3 + i] = (origin[i] + z[i]) / scale;
        }
    }
};

bool placement(KindRun& k, int coor_sys, Placement& p)
{
    // Zero or a negative number leaves p as it came, so callers pass a fresh Placement, which is
    // the identity.
    if (coor_sys <= 0)
        return true;
    int st = 0;
    COOR_GLOBAL(coor_sys, p.origin, p.x, p.y, p.z, st);
    return st == 0 || k.fail("Invalid coordinate system");
}

// Straight pieces from point 1 to every later point at least the tolerance (export units) away
// from the last accepted one; shorter pieces are absorbed into the next.
template <class AddPiece>
bool tolerance_walk(const std::vector<ArcPoint>& points, double tolerance, double scale, AddPiece add)
{
    if (points.empty())
        return true;
    ArcPoint from = points.front();
    // Distances are measured from the last accepted point, not from the neighbour. With a
    // tolerance of 0.1 and points at 0, 0.06 and 0.12, the second is passed over and one piece
    // runs from 0 to 0.12.
    for (std::size_t k = 1; k < points.size(); ++k) {
        const ArcPoint& to = points[k];
        if (std::hypot(to.z - from.z, to.rho - from.rho) / scale < tolerance)
            continue;
        // A refusal ends the walk at once, so the caller's error code still belongs to the piece
        // that failed.
        if (!add(from, to))
            return false;
        from = to;
    }
    return true;
}

bool add_edges_2d(KindRun& k, const std::vector<ArcPoint>& points, double tolerance, double scale)
{
    // Declared outside the lambda and captured by reference, so the code of a refused piece is
    // still there for the report below.
    int cad = 0;
    const bool ok = tolerance_walk(points, tolerance, scale, [&](const ArcPoint& a, const ArcPoint& b) {
        const double edge[4] = {a.z / scale, a.rho / scale, b.z / scale, b.rho / scale};
        cad_add_line_2d(edge, tolerance, cad);
        return cad == 0;
    });
    // A piece out of extent is reported as an ordinary error, since it comes from the size of the
    // geometry; other codes are flagged internal.
    return ok || k.fail(cad_status_text(cad), cad != cad_out_of_extent);
}

bool add_profile_3d(KindRun& k, const std::vector<ArcPoint>& points, const Placement& where, double tolerance,
                    double scale)
{
    int cad = 0;
    const bool ok = tolerance_walk(points, tolerance, scale, [&](const ArcPoint& a, const ArcPoint& b) {
        // Start and end point lie one after the other, three numbers each, already placed and in
        // export units.
        double segment[6];
        where.place(a, scale, segment);
        where.place(b, scale, segment + 3);
        cad_add_line_3d(segment, tolerance, cad);
        return cad == 0;
    });
    return ok || k.fail(cad_status_text(cad), cad != cad_out_of_extent);
}

bool transfer_2d(KindRun& k)
{
    // Has to come after the edges have been added; callers chain it with && so that it is not
    // reached when an edge was refused.
    int cad = 0;
    cad_transfer_sewn_2d(cad);
    return cad == 0 || k.fail("Error returned from OCC", true);
}

bool revolve(KindRun& k, const Placement& where, double scale)
{
    // Runs last in a 3D export, on the profile added before it, and needs the same placement and
    // scale as that profile or the axis would not match.
    double axis[6];
    where.axis(scale, axis);
    int cad = 0;
    cad_revolve_and_transfer(axis, cad);
    return cad == 0 || k.fail(cad_status_text(cad), cad != cad_out_of_extent);
}

bool PIECEWISE_LINEAR_REFLECTOR_EXPORT(KindRun& k, double tolerance, int coor_sys, double scale, bool three_d)
{
    // A working copy in metres: the end check below moves its end nodes, and the stored nodes stay
    // as read.
    std::vector<ArcPoint> nodes = polyline_nodes(reflector_of(k.rec));
    if (!polyline_ends_on_axis(k, nodes, tolerance, scale))
        return false;
    if (!three_d)
        return add_edges_2d(k, nodes, tolerance, scale) && transfer_2d(k);
    Placement where;
    // The order matters: placement fills where, the profile uses it, and the revolution needs the
    // profile. A failing step has already reported, and && skips the rest.
    return placement(k, coor_sys, where) && add_profile_3d(k, nodes, where, tolerance, scale) &&
           revolve(k, where, scale);
}

// The spline reflector is exported as the polyline through its nodes.
bool SPLINE_CIRC_SYM_REFLECTOR_EXPORT(KindRun& k, double tolerance, int coor_sys, double scale, bool three_d)
{
    const CIRC_SYM_REFLECTOR_RECORD& r = reflector_of(k.rec);
    const SPLINE_REFLECTOR_RECORD& s = *r.spline;
    // The curve itself is not used; the call makes the export refuse the same node sets as the
    // mesh, with the same reports.
    if (!spline_ready(k, s))
        return false;
    std::vector<ArcPoint> front;
    for (const auto& node : s.nodes)
        front.push_back({r.z_offset + s.length_factor * node[static_cast<std::size_t>(s.z_row - 1)],
                         s.length_factor * node[static_cast<std::size_t>(s.rho_row - 1)]});
    // Three nodes A, B, C give A, B, C, C', B', A', where the primed points are shifted by the
    // thickness along z. The piece from C to C' is the edge at the rim.
    std::vector<ArcPoint> outline = front;  // front out to the rim, then the back in to the axis
    for (auto p = front.rbegin(); p != front.rend(); ++p)
        outline.push_back({p->z + s.thickness, p->rho});
    if (front.front().rho / scale > tolerance)
        return k.fail("Exterior reflector structure does not begin at the axis.");
    // Both lists are corrected because the 2D export uses outline and the 3D export uses front.
    front.front().rho = outline.front().rho = 0.0;  // the last back point keeps its radius
    if (!(front.front().z > 0.0))
        return k.fail("Exterior reflector structure does not begin in front of the aperture.");
    if (!three_d)
        return add_edges_2d(k, outline, tolerance, scale) && transfer_2d(k);
    // Checked for the 3D export alone, as the 2D one has returned above. The open front curve is
    // what gets revolved, so its last node must be a rim away from the axis.
    if (front.back().rho / scale < tolerance)
        return k.fail("Exterior reflector structure ends at the axis.");
    Placement where;
    return placement(k, coor_sys, where) && add_profile_3d(k, front, where, tolerance, scale) &&
           revolve(k, where, scale);
}

// The tabulated arc is exported as curves through samples at half the table step, front and back
// joined by the edge at the rim.
bool TABULATED_CIRC_SYM_REFLECTOR_EXPORT(KindRun& k, double tolerance, int coor_sys, double scale, bool three_d)
{
    const CIRC_SYM_REFLECTOR_RECORD& r = reflector_of(k.rec);
    TABULATED_REFLECTOR_RECORD& t = *r.tabulated;
    // Must come before the table's size, start and step are used below, since reading the file may
    // replace them.
    if (!surface_ready(k, t))
        return false;
    const ROTATIONAL_SURFACE_RECORD& s = t.surface;
    // The edge at the rim is one thickness long: a coarser tolerance joins the back curve onto the
    // front one and the surface of revolution cannot be made. That is the tolerance asked for, not
    // a fault of the CAD library.
    if (three_d && tolerance > t.thickness / scale)
        return k.fail("The tolerance must not be larger than the reflector thickness");
    // Resolved before sampling, because the 3D samples are placed one by one as they are computed.
    Placement where;
    if (three_d && !placement(k, coor_sys, where))
        return false;
    std::vector<double> front, back;
    try {
        // For n = 5 this takes 9 samples, from rs to rs + 4 dr, so the last one falls on the last
        // whole step and every second one in between on a whole step.
        for (int i = 1; i <= 2 * s.n - 1; ++i) {
            const double rho = s.rs + (i - 1) * s.dr / 2.0;
            double slope = 0.0;
            const double z = r.z_offset + ROTATIONAL_SURFACE_VALUE(s, rho, slope);
            if (three_d) {
                double p[3];
                where.place({z, rho}, scale, p);
                // The coordinates are stored flat, three numbers per sample in 3D and two in 2D,
                // as the curve calls below take them.
                front.insert(front.end(), p, p + 3);
                where.place({z + t.thickness, rho}, scale, p);
                back.insert(back.end(), p, p + 3);
            } else {
                front.insert(front.end(), {z / scale, rho / scale});
                back.insert(back.end(), {(z + t.thickness) / scale, rho / scale});
            }
        }
    } catch (const std::bad_alloc&) {
        return k.fail("Could not allocate memory");
    }
    const int dims = three_d ? 3 : 2;
    // Back from numbers to samples: 9 samples in 3D are 27 numbers, and the rim sample starts at
    // index 24. The pointers below stay valid because neither vector grows any more.
    const int n = static_cast<int>(front.size()) / dims;
    const double* rim_front = front.data() + (n - 1) * dims;
    const double* rim_back = back.data() + (n - 1) * dims;
    int cad = 0;
    if (three_d) {
        const double edge[6] = {rim_front[0], rim_front[1], rim_front[2], rim_back[0], rim_back[1], rim_back[2]};
        // Front curve, rim edge and back curve follow in that order, each tried only while the
        // code is still 0, so cad keeps the first failure.
        cad_add_interpolated_curve_3d(n, front.data(), tolerance, cad);
        if (cad == 0)
            cad_add_line_3d(edge, tolerance, cad);
        if (cad == 0)
            cad_add_interpolated_curve_3d(n, back.data(), tolerance, cad);
    } else {
        const double edge[4] = {rim_front[0], rim_front[1], rim_back[0], rim_back[1]};
        cad_add_interpolated_curve_2d(n, front.data(), tolerance, cad);
        if (cad == 0)
            cad_add_line_2d(edge, tolerance, cad);
        if (cad == 0)
            cad_add_interpolated_curve_2d(n, back.data(), tolerance, cad);
    }
    if (cad != 0)  // a piece the CAD layer refused: the file would lack it, so say so
        return k.fail(cad_status_text(cad), cad != cad_out_of_extent);
    return three_d ? revolve(k, where, scale) : transfer_2d(k);
}

// The reflector's kind record, nullptr for the abstract reflector class.
bool has_kind(const HORN_SECTION_RECORD& rec) { return rec.levels >= 3 && rec.kind_codes.size() >= 2; }

void export_reflector(int instance, double tolerance, int coor_sys, double scale, bool three_d, int& status)
{
    const std::string_view routine =
        three_d ? "CIRCULAR_SYM_REFLECTOR_EXPORT_STEP" : "CIRCULAR_SYM_REFLECTOR_EXPORT_STEP_2D";
    status = 0;
    // The slot is dereferenced without a test, so instance must name an existing record.
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    // The abstract class has nothing to export: it returns with status 0 and without a report.
    if (!has_kind(rec))
        return;
    // The routine name is filled in by the case that runs, before the kind routine can report
    // under it.
    KindRun k{rec, "", {}};
    bool ok = false;
    // The code also decides which of the record's kind pointers is dereferenced, so that pointer
    // must be the one that is set.
    switch (rec.kind_codes[1]) {
    case kTabulatedReflector:
        k.routine =
            three_d ? "TABULATED_CIRC_SYM_REFLECTOR_EXPORT_STEP" : "TABULATED_CIRC_SYM_REFLECTOR_EXPORT_STEP_2D";
        ok = TABULATED_CIRC_SYM_REFLECTOR_EXPORT(k, tolerance, coor_sys, scale, three_d);
        break;
    case kPiecewiseLinearReflector:
        k.routine = three_d ? "PIECEWISE_LINEAR_REFLECTOR_EXPORT_STEP" : "PIECEWISE_LINEAR_REFLECTOR_EXPORT_STEP_2D";
        ok = PIECEWISE_LINEAR_REFLECTOR_EXPORT(k, tolerance, coor_sys, scale, three_d);
        break;
    case kSplineReflector:
        k.routine = three_d ? "SPLINE_CIRC_SYM_REFLECTOR_EXPORT_STEP" : "SPLINE_CIRC_SYM_REFLECTOR_EXPORT_STEP_2D";
        ok = SPLINE_CIRC_SYM_REFLECTOR_EXPORT(k, tolerance, coor_sys, scale, three_d);
        break;
    default:
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    }
    // The kind has already reported under its own name; this repeats its text for the reflector
    // level and sets the status.
    if (!ok)
        fail_object(status, rec.number, routine, k.text);
}

}  // namespace

void CIRCULAR_SYM_REFLECTOR_MESH(int instance, double min_wavelength, double accuracy, bool geometry_only,
                                 HORN_EXTERIOR_MESH& mesh, int& status)
{
    constexpr std::string_view routine = "CIRCULAR_SYM_REFLECTOR_MESH";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    try {
        // Starts as an empty outline, not as an empty optional, which would mean failure. Without
        // a kind the empty outline goes on to append_reflector: accepted for geometry_only with an
        // empty mesh, otherwise refused.
        std::optional<ReflectorOutline> reflector = ReflectorOutline{};
        if (has_kind(rec)) {
            KindRun k{rec, "", {}};
            switch (rec.kind_codes[1]) {
            case kTabulatedReflector:
                k.routine = "TABULATED_CIRC_SYM_REFLECTOR_MESH";
                reflector = TABULATED_CIRC_SYM_REFLECTOR_MESH(k, min_wavelength, accuracy);
                break;
            case kPiecewiseLinearReflector:
                k.routine = "PIECEWISE_LINEAR_REFLECTOR_MESH";
                reflector = PIECEWISE_LINEAR_REFLECTOR_MESH(k, min_wavelength, accuracy, geometry_only);
                break;
            case kSplineReflector:
                k.routine = "SPLINE_CIRC_SYM_REFLECTOR_MESH";
                reflector = SPLINE_CIRC_SYM_REFLECTOR_MESH(k, min_wavelength, accuracy);
                break;
            default:
                return fail_object(status, rec.number, routine, "Illegal class name", true);
            }
            if (!reflector)
                return fail_object(status, rec.number, routine, k.text);
        }
        // The join works on a separate outline, and mesh is assigned after it has succeeded, so a
        // refused reflector does not leave a half-joined wall.
        ReflectorOutline joined = outline_from(mesh);
        std::string error;
        if (!append_reflector(joined, *reflector, min_wavelength, accuracy, geometry_only, error))
            return fail_object(status, rec.number, routine, error);
        mesh = exterior_mesh_from(std::move(joined));
    } catch (const std::bad_alloc&) {
        // Catches a failed allocation anywhere in the walk, the outline or the join; the kind
        // routines do not catch it themselves.
        return fail_object(status, rec.number, routine, "Not able to allocate memory");
    }
}

double CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(int instance, int& status)
{
    constexpr std::string_view routine = "CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    if (!has_kind(rec))
        return 0.0;
    const CIRC_SYM_REFLECTOR_RECORD& r = reflector_of(rec);
    KindRun k{rec, "", {}};
    // Stays empty when the kind fails, in which case k.text holds the reason for the report at the
    // end.
    std::optional<double> size;
    switch (rec.kind_codes[1]) {
    case kTabulatedReflector:
        k.routine = "TABULATED_CIRC_SYM_REFLECTOR_MAX_DIM";
        if (surface_ready(k, *r.tabulated))
            size = 2.0 * r.tabulated->surface.re;
        break;
    case kPiecewiseLinearReflector: {
        k.routine = "PIECEWISE_LINEAR_REFLECTOR_MAX_DIM";
        const PWL_REFLECTOR_RECORD& p = *r.piecewise_linear;
        // Starts below any valid radius, so an empty node list and one with no positive radius
        // both end in the same report. Nodes at rho 0, 300 and 0 with a factor of 0.001 give 0.6
        // m.
        double largest = -1.0;
        for (const auto& v : p.nodes)
            largest = std::max(largest, v[static_cast<std::size_t>(p.rho_column - 1)]);
        if (largest > 0.0)
            size = 2.0 * p.length_factor * largest;  // the diameter
        else
            k.fail("Illegal rho-values specified in nodes.");
        break;
    }
    case kSplineReflector:
        k.routine = "SPLINE_CIRC_SYM_REFLECTOR_MAX_DIM";
        // The rim radius is doubled to a diameter, as for the other kinds; depth and thickness do
        // not enter the size.
        if (const std::optional<SplineReflectorCurve> c = spline_ready(k, *r.spline))
            size = 2.0 * c->rim_rho;
        break;
    default:
        // No kind routine has run here, so this is the single report and there is no text to
        // repeat.
        fail_object(status, rec.number, routine, "Illegal class name", true);
        return 0.0;
    }
    if (!size) {
        fail_object(status, rec.number, routine, k.text);
        return 0.0;
    }
    return *size;
}

void CIRCULAR_SYM_REFLECTOR_EXPORT_STEP_2D(int instance, double tolerance, double scale, int& status)
{
    // The 2D outline is drawn in the reflector's own z and rho, so the coordinate system is passed
    // as 0 and not looked at.
    export_reflector(instance, tolerance, 0, scale, false, status);
}

void CIRCULAR_SYM_REFLECTOR_EXPORT_STEP(int instance, double tolerance, int coor_sys, double scale, int& status)
{
    export_reflector(instance, tolerance, coor_sys, scale, true, status);
}

}  // namespace zoral
