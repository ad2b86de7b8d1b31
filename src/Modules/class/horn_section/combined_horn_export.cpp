// combined_horn_export.cpp — the combined horn handed to the CAD layer: its sections and exterior as
// one profile chain (revolved once, or sewn once as a planar outline), then its subreflector.
#include "cadexport/cadexport.h"
#include "class/coor_sys/coor_sys.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_placement.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Hands a combined horn to the CAD layer by walking its section list from the input end and
// letting each section's own export routine add its piece, with position carried from one to the
// next. The exterior wall follows the last section, and the outermost call then closes the
// collected profile: sewn as a planar outline in 2D, revolved about the horn axis in 3D. A nested
// horn adds its pieces and leaves the closing to its caller. The subreflector is exported last,
// apart from that chain. resolve_placement supplies the frame of the axis, the default one for a
// number of 0 or less.
bool resolve_placement(int coor_sys, HornPlacement& placement)
{
    placement = HornPlacement{};
    if (coor_sys <= 0)
        return true;
    int status = 0;
    COOR_GLOBAL(coor_sys, placement.origin, placement.x, placement.y, placement.z, status);
    return status == 0;
}

namespace {

constexpr std::string_view kNestedExterior = "Combined horn sections are nested - exterior only allowed in top section";

}  // namespace

void COMBINED_HORN_SECTION_STEP_EXPORT_2D(int instance, double tolerance, double position[2], bool nested, double scale,
                                          int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_STEP_EXPORT_2D";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    // The guard lives until the routine returns, so a horn reached again through its own sections
    // is refused instead of recursing without end.
    const CombinedWalk walk(instance);
    if (walk.refuse(rec.number, routine, status))
        return;
    const COMBINED_HORN_RECORD& r = *rec.combined;
    // A warning is enough here because the flat outline stays in the horn's own (z, rho) plane. It
    // is given for a nested horn too, where the 3D export refuses instead.
    if (r.coor_sys != 0)
        OM_OBJECT_MESSAGE(rec.number, routine, "WARNING",
                          "Coordinate system of combined horn section will be ignored in 2D STEP export");
    // Tested before any section is handed over. The wall is appended after a horn's last section,
    // so one in a nested horn would land between two sections of the outer chain.
    if (nested && (r.exterior != 0 || r.reflector != 0))
        return fail_object(status, rec.number, routine, std::string(kNestedExterior));
    for (const int number : r.sections) {
        const SectionRef s = combined_section(number);
        if (passes_over_empty_section(rec.number, s, routine))
            continue;
        int st = 0;
        // Both calls pass true for nested even when this horn is the outermost, so that a listed
        // combined horn does not sew the outline while later sections and the wall are still to
        // come.
        if (s.kind == 1)
            CIRCULAR_SYM_SECTION_EXPORT_STEP_2D(s.instance, tolerance, position, true, scale, st);
        else if (s.kind == 2)
            COMBINED_HORN_SECTION_STEP_EXPORT_2D(s.instance, tolerance, position, true, scale, st);
        // Each level adds its own report naming the section it was at, so a failure two horns down
        // is told from the inside out. The sections after it are not exported.
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export section " + s.name);
    }
    SectionRef part;
    // position has been advanced by the sections and now stands at the aperture, where the wall
    // takes over.
    if (r.exterior != 0) {
        if (!referenced_part(r.exterior, 3, routine, rec.number, part, status))
            return;
        int st = 0;
        PIECEWISE_LINEAR_EXPORT_STEP_2D(part.instance, tolerance, position, scale, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export the horn exterior " + part.name);
    }
    // Sewing has to wait for the wall, or the wall would be left out of the outline.
    if (!nested) {
        int cad = 0;
        cad_transfer_sewn_2d(cad);
        if (cad != 0)
            return fail_object(status, rec.number, routine, "Error returned from OCC", true);
    }
    // Past the sewing, so the reflector's curve is not joined to the horn's. It gets no position,
    // since it does not continue the chain.
    if (r.reflector != 0) {
        if (!referenced_part(r.reflector, 4, routine, rec.number, part, status))
            return;
        int st = 0;
        CIRCULAR_SYM_REFLECTOR_EXPORT_STEP_2D(part.instance, tolerance, scale, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export the reflector " + part.name);
    }
}

void COMBINED_HORN_SECTION_STEP_EXPORT(int instance, double tolerance, double position[2], int coor_sys, bool nested,
                                       double scale, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_STEP_EXPORT";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CombinedWalk walk(instance);
    if (walk.refuse(rec.number, routine, status))
        return;
    const COMBINED_HORN_RECORD& r = *rec.combined;
    if (nested && (r.exterior != 0 || r.reflector != 0))
        return fail_object(status, rec.number, routine, std::string(kNestedExterior));
    // The whole profile is revolved about one axis, so an inner horn cannot bring a frame of its
    // own.
    if (nested && r.coor_sys != 0)
        return fail_object(status, rec.number, routine,
                           "Combined horn sections are nested - coor_sys only allowed in top section");
    // The outermost horn uses its own coordinate system and ignores the argument; a nested one
    // takes the caller's. If horn A in system 12 lists horn B, the sections of B are exported with
    // frame 12 as well.
    const int frame = nested ? coor_sys : r.coor_sys;
    for (const int number : r.sections) {
        const SectionRef s = combined_section(number);
        if (passes_over_empty_section(rec.number, s, routine))
            continue;
        int st = 0;
        if (s.kind == 1)
            CIRCULAR_SYM_SECTION_EXPORT_STEP(s.instance, tolerance, position, frame, true, scale, st);
        else if (s.kind == 2)
            COMBINED_HORN_SECTION_STEP_EXPORT(s.instance, tolerance, position, frame, true, scale, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export section " + s.name);
    }
    SectionRef part;
    if (r.exterior != 0) {
        if (!referenced_part(r.exterior, 3, routine, rec.number, part, status))
            return;
        int st = 0;
        PIECEWISE_LINEAR_EXPORT_STEP(part.instance, tolerance, position, frame, scale, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export the horn exterior " + part.name);
    }
    if (!nested) {
        // The horn axis: the z axis of the horn frame, placed by the coordinate system.
        HornPlacement placement;
        if (!resolve_placement(frame, placement))
            return fail_object(status, rec.number, routine, "Invalid coordinate system");
        // The axis is given by two points, six numbers in all: the placed origin of the horn
        // frame, then the placed point at z = 1. Their order sets the direction of the axis.
        const Vec3 a = placement.apply({0.0, 0.0, 0.0}, scale), b = placement.apply({0.0, 0.0, 1.0}, scale);
        const double axis[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        int cad = 0;
        cad_revolve_and_transfer(axis, cad);
        if (cad != 0)
            return fail_object(status, rec.number, routine, "Could not allocate memory");
    }
    if (r.reflector != 0) {
        if (!referenced_part(r.reflector, 4, routine, rec.number, part, status))
            return;
        int st = 0;
        // The reflector is not part of the revolved profile, so it needs the frame handed to it to
        // end up in line with the horn.
        CIRCULAR_SYM_REFLECTOR_EXPORT_STEP(part.instance, tolerance, frame, scale, st);
        if (st != 0)
            return fail_object(status, rec.number, routine, "Not able to export the reflector " + part.name);
    }
}

}  // namespace zoral
