// horn_outline.cpp — the interior's staircase outline and the horn_section entry points of the
// exterior mesh, its crossing check and the horn plot, which kind 2 (the combined horn) serves.
#include "class/horn_section/horn_outline.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_section_internal.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

namespace {

// The kind code of an object's record (0: horn_section itself), or -1 when it is no horn_section.
int kind_of(int number, int& instance)
{
    // The slot is handed back along with the kind and is meant for use only when the result is not
    // negative.
    instance = horn_section_instance(number);
    const HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (instance == 0 || rec == nullptr)
        return -1;
    return rec->kind_codes.empty() ? 0 : rec->kind_codes[0];
}

}  // namespace

// The outline comes by value, so a caller that moves it in passes the four arrays on without
// copying their elements.
HORN_EXTERIOR_MESH exterior_mesh_from(ReflectorOutline outline)
{
    HORN_EXTERIOR_MESH mesh;
    mesh.counts = std::move(outline.counts);
    mesh.types = std::move(outline.types);
    mesh.z = std::move(outline.z);
    mesh.rho = std::move(outline.rho);
    return mesh;
}

// The reverse of exterior_mesh_from, but by copy, since the mesh stays with its owner.
ReflectorOutline outline_from(const HORN_EXTERIOR_MESH& mesh)
{
    ReflectorOutline outline;
    outline.counts = mesh.counts;
    outline.types = mesh.types;
    outline.z = mesh.z;
    outline.rho = mesh.rho;
    return outline;
}

void INTERIOR_ZRHO_POLYLINE(double start_z, int modules, const InteriorMesh& mesh, int& segments,
                            std::vector<WallPoint>& points, int& status)
{
    status = 0;
    points.clear();
    segments = 0;
    try {
        // One module adds at most seven points; a point equal to the one before adds nothing.
        points.reserve(static_cast<std::size_t>(modules > 0 ? modules : 0) * 3 + 1);
        // The comparison is exact, so radii that differ only by rounding still leave a tiny step
        // in the outline. Equal radii without a stub add no step at all.
        auto add = [&](double z, double rho) {
            if (points.empty() || points.back().z != z || points.back().rho != rho)
                points.push_back({z, rho});
        };
        // f is the running reference plane: it starts at the horn's input end and advances by the
        // modules' shifts. From -0.1, an input shift of 0.02 puts the junction at -0.08, and an
        // output shift of 0.03 ends the module at -0.05, where the next one starts.
        double f = start_z;
        for (int j = 1; j <= modules; ++j) {
            const double r1 = mesh(1, j), r2 = mesh(2, j), r3 = mesh(3, j), stub = mesh(4, j);
            const double s5 = mesh(5, j), s6 = mesh(6, j);
            add(f, r1);
            if (s5 > 0) {
                add(f + s5, r1);
                f += s5;  // the junction plane
            }
            if (stub <= 0) {
                add(f, r3);
            } else if (r1 < r3) {  // widening: the groove lies behind the junction
                add(f, r2);
                add(f - stub, r2);
                add(f - stub, r3);
            } else {  // narrowing: in front of it
                // Equal radii with a stub also come here. With r1 = 0.012, r2 = 0.015, r3 = 0.010
                // and a stub of 0.004, the r1 wall runs on to z = 0.004, rises to 0.015, returns
                // to z = 0 and drops to 0.010.
                add(f + stub, r1);
                add(f + stub, r2);
                add(f, r2);
                add(f, r3);
            }
            add(f + s6, r3);
            f += s6;
        }
        points.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // A partial outline is never handed back: the points are emptied, segments is still 0 from
        // the start, and the caller has to report the failure, as no message is written here.
        points.clear();
        status = 1;
        return;
    }
    // This relies on at least one point, which one module guarantees because its first add finds
    // the list empty. The section entry point refuses fewer than one module before calling.
    segments = static_cast<int>(points.size()) - 1;
}

void HORN_SECTION_INTERIOR_ZRHO_MESH(int number, int modules, const InteriorMesh& mesh, int& segments,
                                     std::vector<WallPoint>& points, bool print, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_INTERIOR_ZRHO_MESH";
    status = 0;
    points.clear();
    int instance = 0;
    const int kind = kind_of(number, instance);
    if (kind < 0)
        return fail_object(status, number, routine, "Illegal class name");
    if (kind != 1 && kind != 2)
        return fail_object(status, number, routine, "z-rho mesh cannot be calculated");
    if (modules < 1)
        return fail_object(status, number, routine, "The number of segments must be positive.");
    int st = 0;
    const double length = HORN_SECTION_LENGTH(number, st);
    if (st != 0)
        return fail_object(status, number, routine, "Not able to calculate the length of the horn section.");
    // Starting at minus the length puts the output end at z = 0 when the modules' shifts add up to
    // that length.
    INTERIOR_ZRHO_POLYLINE(-length, modules, mesh, segments, points, st);
    if (st != 0)
        return fail_object(status, number, routine, "Error in the calculation of the (z,rho)-coordinates of the mesh.");
    if (!print)
        return;
    KAV_LSI_WRITE_OUT("Profile (z,rho)-coordinates in SI-units.");
    KAV_LSI_WRITE_OUT("          z               rho");
    // Eight decimals of a metre are printed, so steps below about 1e-8 m look like repeated points
    // although the outline holds them apart.
    for (const WallPoint& p : points)
        KAV_LSI_WRITE_OUT(fmt::f_field(p.z, 16, 8) + fmt::f_field(p.rho, 16, 8));
    KAV_LSI_WRITE_OUT(" ");
}

void HORN_SECTION_MESH_INTERSEC(int number, int segments, const std::vector<WallPoint>& outline,
                                const HORN_EXTERIOR_MESH& exterior, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_MESH_INTERSEC";
    status = 0;
    int instance = 0;
    switch (kind_of(number, instance)) {
    case 0:
    case 1:
        return;  // a single section has nothing outside to cross
    case 2: {
        // A local status keeps the inner routine's code apart from the one reported for this
        // object.
        int st = 0;
        COMBINED_HORN_SECTION_MESH_INTERSEC(instance, segments, outline, exterior, st);
        if (st != 0)
            fail_object(status, number, routine, "Not able to compute a (z,rho)-mesh of this horn.");
        return;
    }
    case 3:
        return fail_object(status, number, routine, "Mesh-intersection cannot be calculated");
    case 4:
        return fail_object(status, number, routine, "Mesh-inetersection cannot be calculated");
    default:
        return fail_object(status, number, routine, "Illegal class name");
    }
}

void HORN_SECTION_EXTERIOR_MESH(int number, double min_wavelength, double accuracy, WallPoint rim, bool geometry_only,
                                int mode, HORN_EXTERIOR_MESH& out, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_EXTERIOR_MESH";
    status = 0;
    int instance = 0;
    const int kind = kind_of(number, instance);
    if (kind < 0)
        return fail_object(status, number, routine, "Illegal class name");
    // Both refusals come before out is passed on, so the caller's mesh is unchanged by them.
    if (kind != 2)
        return fail_object(status, number, routine,
                           "When analysing the horn exterior, the horn must be a combined horn section");
    int st = 0;
    COMBINED_HORN_SECTION_EXTERIOR_MESH(instance, min_wavelength, accuracy, rim, geometry_only, mode, out, st);
    if (st != 0)
        fail_object(status, number, routine, "Not able to compute an exterior mesh of this horn.");
}

void HORN_SECTION_EXTERIOR_MESH_PARAM(int number, int segments, const HORN_EXTERIOR_MESH& mesh, double& result,
                                      int& status)
{
    status = 0;
    int instance = 0;
    if (kind_of(number, instance) < 0)
        return fail_object(status, number, "HORN_SECTION_EXTERIOR_MESH_PARAM", "Illegal class name");
    // The starting value loses to any larger radius, and it is what the caller gets when there are
    // no points to visit.
    result = -DBL_MAX;
    // One point per segment is visited, its start, and the bound by the array's size keeps the
    // index in range. For rho 0, 0.05, 0.07, 0 and three segments, the first three points are read
    // and the result is 0.07.
    const int nodes = std::min(segments, static_cast<int>(mesh.rho.size()));
    for (int k = 0; k < nodes; ++k)
        result = std::max(result, mesh.rho[static_cast<std::size_t>(k)]);
}

void HORN_SECTION_PLOT(int number, int selection, int upper_lower, int accuracy, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_PLOT";
    status = 0;
    // The check for missing input comes first, and the status it sets goes back to the caller
    // unchanged.
    if (horn_section_refuse_missing(number, routine, status))
        return;
    int instance = 0;
    const int kind = kind_of(number, instance);
    if (kind < 0)
        return fail_object(status, number, routine, "Illegal class name");
    if (kind != 2)
        return fail_object(status, number, routine, "When plotting a horn, the horn must be a combined horn section");
    int st = 0;
    COMBINED_HORN_SECTION_PLOT(instance, selection, upper_lower, accuracy, st);
    if (st != 0)
        fail_object(status, number, routine, "Not able to plot this horn.");
}

HornPlotSink& horn_plot_sink()
{
    // One sink serves the whole program, built on first use. Callers get a reference to it, so a
    // later replacement shows through references they already hold.
    static HornPlotSink sink;
    return sink;
}

void set_horn_plot_sink(HornPlotSink sink)
{
    // A default-constructed sink lends its own entry wherever the caller left one empty, so a
    // partly filled sink can be installed. The argument is a copy, and filling its gaps does not
    // alter the caller's object.
    const HornPlotSink silent;
    if (!sink.label)
        sink.label = silent.label;
    if (!sink.faces)
        sink.faces = silent.faces;
    if (!sink.points)
        sink.points = silent.points;
    if (!sink.check_break)
        sink.check_break = silent.check_break;
    if (!sink.break_requested)
        sink.break_requested = silent.break_requested;
    if (!sink.line_codes)
        sink.line_codes = silent.line_codes;
    if (!sink.colour_index)
        sink.colour_index = silent.colour_index;
    if (!sink.ogl_mode)
        sink.ogl_mode = silent.ogl_mode;
    horn_plot_sink() = std::move(sink);
}

}  // namespace zoral
