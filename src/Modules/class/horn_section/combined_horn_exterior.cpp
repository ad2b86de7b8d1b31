// combined_horn_exterior.cpp — the combined horn's exterior mesh (wall, then subreflector) and the
// check that its interior outline, wall and reflector cross nowhere.
#include <algorithm>

#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Builds the exterior mesh of a combined horn, wall first and subreflector after it, and tests the
// interior outline against such a mesh for crossings. mode picks the parts: 1 leaves out the
// reflector, 2 leaves out the wall, other values take both. The parts are gathered in a local mesh
// that replaces the caller's only at the end, so a failure leaves out as it was. A horn with
// neither part gives an empty mesh and status 0.
void COMBINED_HORN_SECTION_EXTERIOR_MESH(int instance, double min_wavelength, double accuracy, WallPoint rim,
                                         bool geometry_only, int mode, HORN_EXTERIOR_MESH& out, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_EXTERIOR_MESH";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const COMBINED_HORN_RECORD& r = *rec.combined;
    // The method of moments needs the wall between aperture and reflector; a drawing does not.
    if (r.exterior == 0 && !geometry_only && r.reflector != 0)
        return fail_object(status, rec.number, routine,
                           "When analysing a reflector, the horn exterior must also be defined ");
    HORN_EXTERIOR_MESH mesh;
    SectionRef part;
    if (r.exterior != 0 && mode != 2) {
        if (!referenced_part(r.exterior, 3, routine, rec.number, part, status))
            return;
        int st = 0;
        PIECEWISE_LINEAR_EXTERIOR_MESH(part.instance, min_wavelength, accuracy, rim, geometry_only, mesh, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to compute an exterior mesh of this horn.");
    }
    if (r.reflector != 0 && mode != 1) {
        if (!referenced_part(r.reflector, 4, routine, rec.number, part, status))
            return;
        int st = 0;
        // The routine receives the mesh that may already hold the wall, which is why the wall has
        // to be built first. In mode 2 it starts from an empty one.
        CIRCULAR_SYM_REFLECTOR_MESH(part.instance, min_wavelength, accuracy, geometry_only, mesh, st);
        if (st != 0)
            return fail_object(status, rec.number, routine,
                               "Not able to compute the mesh of the reflector " + part.name);
    }
    out = std::move(mesh);
}

void COMBINED_HORN_SECTION_MESH_INTERSEC(int instance, int segments, const std::vector<WallPoint>& outline,
                                         const HORN_EXTERIOR_MESH& exterior, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_MESH_INTERSEC";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    // Points 0..segments of the outline; none when there is no segment.
    const std::size_t points = segments > 0 ? std::min(outline.size(), static_cast<std::size_t>(segments) + 1) : 0;
    // With segments = 3 and ten outline points the first four are copied; with only two points the
    // limit above keeps the copy inside the outline.
    const std::vector<WallPoint> interior(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(points));
    ReflectorOutline ext;
    const std::size_t n = exterior.counts.size();
    // Segment k runs from node k to node k + 1, so n segments need n types and n + 1 nodes. The
    // crossing search indexes these arrays by segment, and shorter ones would be read past their
    // end.
    if (exterior.types.size() < n || exterior.z.size() < n + 1 || exterior.rho.size() < n + 1)
        return fail_object(status, rec.number, routine, "Internal inconsistency", true);
    ext.counts = exterior.counts;
    ext.types = exterior.types;
    ext.z = exterior.z;
    ext.rho = exterior.rho;
    const std::vector<std::string> crossing = horn_mesh_crossing(interior, ext);
    if (crossing.empty())
        return;
    for (std::size_t i = 1; i < crossing.size(); ++i)
        OM_MESSAGE_LINE(crossing[i]);
    fail_object(status, rec.number, routine, crossing[0]);
}

}  // namespace zoral
