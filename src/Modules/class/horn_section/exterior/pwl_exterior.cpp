// pwl_exterior.cpp — the piecewise linear exterior: create, delete, set with its echo lines, the wall
// segments of the exterior mesh and the straight edges of the CAD export.
#include "class/horn_section/exterior/pwl_exterior.h"

#include <cmath>
#include <new>
#include <string>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "cadexport/cadexport.h"
#include "class/coor_sys/coor_sys.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section_internal.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/units.h"

namespace zoral {

namespace {

// The attribute's text, trailing blanks removed; false after a reported failure.
bool read_text(HORN_SECTION_RECORD& rec, std::string_view routine, std::string_view name, std::string& out, int& status)
{
    // The call fills a number as well as the text; only the text is wanted here, so the number
    // goes into a throwaway.
    double ignored = 0.0;
    GET_GEN_ATT(rec.tree, name, ignored, out, status);
    if (status != 0) {
        fail_object(status, rec.number, routine, "Internal file write error", true);
        return false;
    }
    out = std::string(trimmed(out));
    return true;
}

// The nodes of the attribute as entered; a node of other than two values is refused, a node
// closer than 1e-20 to the last one kept is dropped.
bool read_nodes(HORN_SECTION_RECORD& rec, std::string_view routine, int count,
                std::vector<std::array<double, 2>>& nodes, int& status)
{
    // The attribute's nodes are numbered from 1. The first one is kept without a distance test, so
    // a successful read of at least one node never leaves the list empty.
    for (int k = 1; k <= count; ++k) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_SEQ_ATT(rec.tree, "nodes", k, values, texts, n, status);
        if (status != 0) {
            fail_object(status, rec.number, routine, "Internal file write error", true);
            return false;
        }
        // Both the reported count and the vector's size are tested because values[0] and values[1]
        // are read unchecked below.
        if (n != 2 || values.size() < 2) {
            fail_object(status, rec.number, routine, "Illegal input in attribute 'nodes'.");
            return false;
        }
        const std::array<double, 2> node{values[0], values[1]};
        // The distance is in the units as entered, before length_factor applies, and only the last
        // kept node is compared. Entering (0,1), (0,1), (0,2) keeps two nodes, while a later
        // return to an earlier point stays in the list.
        if (!nodes.empty() && std::hypot(node[0] - nodes.back()[0], node[1] - nodes.back()[1]) < 1e-20)
            continue;  // a repeated node adds no segment
        nodes.push_back(node);
    }
    return true;
}

// The walk of both exports: from the current point to every node at least the tolerance away
// (in export units), each accepted piece handed to add(from, to) in metres.
template <class AddPiece>
bool export_walk(const PWL_EXTERIOR_RECORD& r, double tolerance, double position[2], double scale, AddPiece add)
{
    // With no nodes there is nothing to draw: the walk succeeds and position keeps the caller's
    // value.
    const int n = static_cast<int>(r.nodes.size());
    if (n == 0)
        return true;
    WallPoint current = pwl_exterior_node(r, 0);
    int first = 1;
    // With snap on, the walk starts from the caller's position, and node 0 becomes a target of its
    // own only when it lies at least the tolerance away; otherwise the first edge runs from the
    // position straight to node 1. With snap off, the incoming position is not read and the walk
    // starts at node 0.
    if (r.snap_to_aperture) {
        const WallPoint p1 = current;
        current = {position[0], position[1]};
        // Points are in metres and the tolerance in export units, hence the division. With scale
        // 0.001 and tolerance 0.01, a node 0 that lies 2e-5 m from the position is 0.02 units away
        // and gets a joining edge.
        if (std::hypot(p1.z - current.z, p1.rho - current.rho) / scale >= tolerance)
            first = 0;
    }
    for (int k = first; k < n; ++k) {
        const WallPoint q = pwl_exterior_node(r, k);
        // Skipping leaves current where it was, so short steps add up instead of vanishing. With
        // tolerance 0.01 and nodes at 0, 0.006 and 0.012 units along a line, the second is skipped
        // and one edge runs from 0 to 0.012.
        if (std::hypot(q.z - current.z, q.rho - current.rho) / scale < tolerance)
            continue;  // absorbed into the next edge
        if (!add(current, q))
            return false;
        current = q;
    }
    // The position left for the caller is the exact last node, even when that node was absorbed;
    // it then lies less than the tolerance from the end of the last edge. A failed add returns
    // earlier and leaves position unchanged.
    const WallPoint last = pwl_exterior_node(r, n - 1);
    position[0] = last.z;
    position[1] = last.rho;
    return true;
}

}  // namespace

// The caller must keep k within the stored nodes. With length_factor 0.001 and the rho_z order
// (z_column 2, rho_column 1), an entered node (50, 120) becomes z = 0.12, rho = 0.05.
WallPoint pwl_exterior_node(const PWL_EXTERIOR_RECORD& rec, int k)
{
    const std::array<double, 2>& v = rec.nodes[static_cast<std::size_t>(k)];
    return {rec.length_factor * v[static_cast<std::size_t>(rec.z_column - 1)],
            rec.length_factor * v[static_cast<std::size_t>(rec.rho_column - 1)]};
}

void PIECEWISE_LINEAR_EXTERIOR_CREATE(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    try {
        // A fresh record carries the default settings and no nodes. If the allocation throws, the
        // assignment never happens, so both the previous exterior and the kind code stay as they
        // were.
        rec.exterior = std::make_shared<PWL_EXTERIOR_RECORD>();
    } catch (const std::bad_alloc&) {
        return fail_object(status, rec.number, "PIECEWISE_LINEAR_EXTERIOR_CREATE", "Not able to allocate class data",
                           true);
    }
    rec.kind_codes[0] = 3;
}

void PIECEWISE_LINEAR_EXTERIOR_DEL(int instance, int& status)
{
    status = 0;
    // Only this record's hold on the exterior is dropped, and the kind code is not reset. The mesh
    // and export routines test for the empty pointer and report it.
    horn_section_record(instance)->exterior.reset();
}

void PIECEWISE_LINEAR_EXTERIOR_SET(int instance, int& status)
{
    constexpr std::string_view routine = "PIECEWISE_LINEAR_EXTERIOR_SET";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    PWL_EXTERIOR_RECORD& r = *rec.exterior;
    // The flag is remembered because this routine may keep or clear completeness but does not
    // grant it: a record incomplete on entry stays so, even with good nodes.
    const bool complete_on_entry = rec.complete;
    auto failed = [&] { rec.complete = false; };

    // Each attribute is read only when it has changed, and its setting is stored at once. A
    // failure in a later block therefore leaves the earlier new settings in force, with the record
    // marked incomplete.
    if (ATT_CHANGED(rec.tree, "length_unit")) {
        std::string unit;
        if (!read_text(rec, routine, "length_unit", unit, status))
            return failed();
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The length unit of the piecewise linear exterior curve : " + unit);
        int flag = 0;
        const double factor = UNIT_FACTOR("length", unit, flag);
        if (flag != 0) {
            fail_object(status, rec.number, routine, " Invalid table unit");
            return failed();
        }
        // Nodes are stored as entered and scaled on use, so a change of unit alone rescales the
        // whole wall without reading the nodes again.
        r.length_factor = factor;
    }
    if (ATT_CHANGED(rec.tree, "snap_to_aperture")) {
        std::string snap;
        if (!read_text(rec, routine, "snap_to_aperture", snap, status))
            return failed();
        const std::string lower = to_lower(snap);
        if (lower != "on" && lower != "off") {  // the class definition allows no other value
            fail_object(status, rec.number, routine, "Illegal input in attribute 'snap_to_aperture'.", true);
            return failed();
        }
        r.snap_to_aperture = lower == "on";
        KAV_LSI_WRITE_OUT(" Snap to aperture : " + snap);
    }
    if (ATT_CHANGED(rec.tree, "coor_order")) {
        std::string order;
        if (!read_text(rec, routine, "coor_order", order, status))
            return failed();
        const std::string lower = to_lower(order);
        if (lower != "z_rho" && lower != "rho_z") {
            fail_object(status, rec.number, routine, "Illegal input in attribute 'coor_order'.", true);
            return failed();
        }
        r.z_column = lower == "z_rho" ? 1 : 2;
        // The columns are 1 and 2, so 3 minus one gives the other: z_column 2 yields rho_column 1.
        r.rho_column = 3 - r.z_column;
        KAV_LSI_WRITE_OUT(" Order of coordinates in the table with nodes: " + order);
    }
    if (ATT_CHANGED(rec.tree, "nodes")) {
        // Cleared before reading, so that after any failure below the old nodes, though still
        // stored, no longer count as given.
        r.nodes_given = false;
        int count = 0;
        GET_SEQ_SEQ_NEL(rec.tree, "nodes", count, status);
        if (status != 0) {
            fail_object(status, rec.number, routine, "Illegal class name", true);
            return failed();
        }
        if (count < 1) {
            fail_object(status, rec.number, routine,
                        "At least one node must be defined in a piecewise linear exterior curve");
            return failed();
        }
        // This only warns and goes on. The count is taken before repeated nodes are dropped, and a
        // single node without snap gives the export walk no edge.
        if (count < 2 && !r.snap_to_aperture)
            KAV_LSI_MESSAGE(std::string(routine), "WARNING",
                            "At least two nodes must be defined unless snap_to_aperture is on");
        // Read into a table of its own: a refused node leaves the stored nodes as they were.
        std::vector<std::array<double, 2>> nodes;
        try {
            if (!read_nodes(rec, routine, count, nodes, status))
                return failed();
        } catch (const std::bad_alloc&) {
            fail_object(status, rec.number, routine, "Could not allocate required memory");
            return failed();
        }
        r.nodes = std::move(nodes);
        r.nodes_given = true;
    }
    if (complete_on_entry)
        rec.complete = r.nodes_given;
}

void PIECEWISE_LINEAR_EXTERIOR_MESH(int instance, double min_wavelength, double accuracy, WallPoint rim,
                                    bool geometry_only, HORN_EXTERIOR_MESH& out, int& status)
{
    constexpr std::string_view routine = "PIECEWISE_LINEAR_EXTERIOR_MESH";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const PWL_EXTERIOR_RECORD* r = rec.exterior.get();
    if (r == nullptr)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    try {
        std::vector<WallPoint> nodes;
        for (int k = 0; k < static_cast<int>(r->nodes.size()); ++k)
            nodes.push_back(pwl_exterior_node(*r, k));
        std::vector<std::string> lines;
        std::optional<ReflectorOutline> wall =
            exterior_wall_outline(nodes, rim, min_wavelength, accuracy, r->snap_to_aperture, geometry_only, lines);
        if (!wall) {
            // The first line serves as the error text itself, so the loop hands on the others from
            // index 1. The caller's out is not touched on this path.
            for (std::size_t i = 1; i < lines.size(); ++i)
                KAV_LSI_ADD_LINE(lines[i]);
            return fail_object(status, rec.number, routine, lines.empty() ? std::string() : lines.front());
        }
        out = exterior_mesh_from(std::move(*wall));
    } catch (const std::bad_alloc&) {
        return fail_object(status, rec.number, routine, "Not able to allocate memory");
    }
}

void PIECEWISE_LINEAR_EXPORT_STEP_2D(int instance, double tolerance, double position[2], double scale, int& status)
{
    constexpr std::string_view routine = "PIECEWISE_LINEAR_EXPORT_STEP_2D";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    if (!rec.exterior)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    // The lambda converts metres to export units, in which the tolerance is already given. A
    // nonzero CAD code ends the walk at that edge; edges added before it are not taken back here.
    const bool ok = export_walk(*rec.exterior, tolerance, position, scale, [&](WallPoint a, WallPoint b) {
        const double edge[4] = {a.z / scale, a.rho / scale, b.z / scale, b.rho / scale};
        int cad = 0;
        cad_add_line_2d(edge, tolerance, cad);
        return cad == 0;
    });
    if (!ok)
        fail_object(status, rec.number, routine, "Error returned from OCC");
}

void PIECEWISE_LINEAR_EXPORT_STEP(int instance, double tolerance, double position[2], int coor_sys, double scale,
                                  int& status)
{
    constexpr std::string_view routine = "PIECEWISE_LINEAR_EXPORT_STEP";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    if (!rec.exterior)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    // Without a coordinate system these axes make the local frame the global one.
    Vec3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    if (coor_sys > 0) {
        int st = 0;
        COOR_GLOBAL(coor_sys, origin, x, y, z, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Invalid coordinate system");
    }
    // The profile lies in the local y-z plane: (0, rho, z), placed by the coordinate system.
    auto place = [&](WallPoint p, double* out) {
        // The x axis plays no part because the profile has no x component. With the default axes
        // and scale 0.001, z = 0.12 and rho = 0.05 give (0, 50, 120).
        for (int i = 0; i < 3; ++i)
            out[i] =
                (origin[i] + p.rho * y[static_cast<std::size_t>(i)] + p.z * z[static_cast<std::size_t>(i)]) / scale;
    };
    // Declared outside the lambda so that the code of the failing segment is still at hand for
    // cad_fail after the walk.
    int cad = 0;
    const bool ok = export_walk(*rec.exterior, tolerance, position, scale, [&](WallPoint a, WallPoint b) {
        double segment[6];
        place(a, segment);
        place(b, segment + 3);
        cad_add_line_3d(segment, tolerance, cad);
        return cad == 0;
    });
    if (!ok)
        cad_fail(status, rec.number, routine, cad);
}

}  // namespace zoral
