// horn_section_export.cpp — "export_step", "export_iges" and "export_step_2d": the section's wall
// handed to the CAD layer in millimetres, revolved about the axis or as a planar outline.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "cadexport/cadexport.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/horn_placement.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/horn_section/section_profile.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

namespace {

// Passed down as scale; every length in metres is divided by it on its way to the CAD layer, so
// 0.25 m becomes 250.
constexpr double kMillimetre = 0.001;  // metres per export unit

// The smooth wall as one curve through the profile's sample points, placed from position z.
struct ProfileSamples {
    // Both in metres and of equal size; z already includes the start position once sample_profile
    // has succeeded.
    std::vector<double> z, rho;
    double length = 0.0;
};
// Returns false after reporting the failure itself, so the caller only has to return.
bool sample_profile(const HORN_SECTION_RECORD& rec, std::string_view routine, int profile, double z0, ProfileSamples& s,
                    int& status)
{
    const int n = section_profile_sample_count(profile, status);
    if (status == 0)
        s.length = section_profile_length(profile, status);
    if (status != 0) {
        fail_object(status, rec.number, routine, "Not able to calculate values of the horn profile.");
        return false;
    }
    if (n < 2) {  // no curve through fewer than two points
        fail_object(status, rec.number, routine, "Error returned from OCC", true);
        return false;
    }
    // n samples leave n - 1 gaps, and the test above keeps the divisor at 1 or more. With 5
    // samples over 0.2 m the step is 0.05 m and the last sample falls on the end of the profile.
    const double dz = s.length / (n - 1);
    s.z.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s.z[static_cast<std::size_t>(i)] = i * dz;
    // The profile is evaluated at positions counted from its own start, so the shift by z0 has to
    // come after this call.
    section_profile_calc(profile, s.z, s.rho, status);
    if (status != 0) {
        fail_object(status, rec.number, routine, "Not able to calculate values of the horn profile.");
        return false;
    }
    for (double& z : s.z)
        z += z0;
    return true;
}

// With nested set, the curve is only added and the revolving or sewing is left to the caller,
// which can then do it once for several sections. position moves on only when every step has
// succeeded.
void smooth_export(const HORN_SECTION_RECORD& rec, int profile, double tolerance, double position[2], int coor_sys,
                   bool nested, double scale, bool three_d, int& status)
{
    const std::string_view routine =
        three_d ? "SMOOTH_WALLED_SECTION_EXPORT_STEP" : "SMOOTH_WALLED_SECTION_EXPORT_STEP_2D";
    ProfileSamples s;
    if (!sample_profile(rec, routine, profile, position[0], s, status))
        return;
    // In two dimensions the placement is not resolved and coor_sys has no effect.
    HornPlacement placement;
    if (three_d && !resolve_placement(coor_sys, placement))
        return fail_object(status, rec.number, routine, "Invalid coordinate system");
    const int n = static_cast<int>(s.z.size());
    std::vector<double> points;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (three_d) {
            // The outline lies in the plane x = 0 of the horn's frame, with rho along y. In the
            // global frame a sample at rho = 0.01 m, z = -0.2 m becomes (0, 10, -200). Points are
            // packed without gaps, three numbers each here and two, z before rho, in the planar
            // case.
            const Vec3 p = placement.apply({0.0, s.rho[k] / scale, s.z[k] / scale}, scale);
            points.insert(points.end(), p.begin(), p.end());
        } else
            points.insert(points.end(), {s.z[k] / scale, s.rho[k] / scale});
    }
    int cad = 0;
    if (three_d) {
        cad_add_interpolated_curve_3d(n, points.data(), tolerance, cad);
        if (cad == 0 && !nested) {
            // Two points on the horn's own z axis fix the line to revolve about. The section's
            // start position is left out because shifting both points along the axis gives the
            // same line.
            const Vec3 a = placement.apply({0, 0, 0}, scale), b = placement.apply({0, 0, s.length / scale}, scale);
            const double axis[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            cad_revolve_and_transfer(axis, cad);
        }
    } else {
        cad_add_interpolated_curve_2d(n, points.data(), tolerance, cad);
        if (cad == 0 && !nested)
            cad_transfer_sewn_2d(cad);
    }
    if (cad != 0)
        return cad_fail(status, rec.number, routine, cad);
    // Hands the next section its start: the end of this one in z and the radius of the last
    // sample.
    position[0] += s.length;
    position[1] = s.rho.back();
}

// The outline walk of every kind but the smooth wall: straight segments from its mesh.
void outline_export(int instance, double tolerance, double position[2], int coor_sys, bool nested, double scale,
                    bool three_d, int& status)
{
    // Needs an instance whose circular record exists, since it is dereferenced without a test.
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const std::string_view routine =
        three_d ? "CIRCULAR_SYM_SECTION_EXPORT_STEP" : "CIRCULAR_SYM_SECTION_EXPORT_STEP_2D";
    const CIRCULAR_SYM_SECTION_RECORD& c = *rec.circular;
    // The smooth wall leaves here as one interpolated curve; only the other kinds go on to be
    // drawn as straight segments.
    if (const auto* sm = std::get_if<SMOOTH_WALLED_RECORD>(&c.kind))
        return smooth_export(rec, sm->profile, tolerance, position, coor_sys, nested, scale, three_d, status);
    int st = 0;
    // Length and mesh share the local st, so the mesh is attempted only after a good length and
    // either failure gives the same report below. Wavelength and accuracy are both passed as a
    // fixed 1.0, which keeps the exported outline independent of any analysis settings.
    const double length = CIRCULAR_SYM_SECTION_LENGTH(instance, st);
    int modules = 0;
    InteriorMesh mesh;
    if (st == 0)
        CIRCULAR_SYM_INTERIOR_MESH(instance, 1.0, 1.0, modules, mesh, st);
    if (st != 0)
        return fail_object(status, rec.number, routine, "Not able to compute a mesh.");
    HornPlacement placement;  // the horn's frame in the global one
    if (three_d && !resolve_placement(coor_sys, placement))
        return fail_object(status, rec.number, routine, "Invalid coordinate system");
    // Starts at the incoming z, so the segments are already in the horn's frame and need only
    // scaling and placing.
    const Outline outline = mesh_outline(mesh, position[0]);
    int cad = 0;
    for (const OutlineSegment& g : outline.segments) {
        if (three_d) {
            const Vec3 a = placement.apply({0, g.rho1 / scale, g.z1 / scale}, scale),
                       b = placement.apply({0, g.rho2 / scale, g.z2 / scale}, scale);
            const double seg[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            cad_add_line_3d(seg, tolerance, cad);
        } else {
            // Planar segments are ordered z1, rho1, z2, rho2. A wall at radius 0.02 m from z =
            // -0.1 m to 0 is sent as -100, 20, 0, 20.
            const double seg[4] = {g.z1 / scale, g.rho1 / scale, g.z2 / scale, g.rho2 / scale};
            cad_add_line_2d(seg, tolerance, cad);
        }
        // Stops at the first refused segment, so cad still holds that error for the report and no
        // later call overwrites it.
        if (cad != 0)
            break;
    }
    if (cad == 0 && !nested) {
        if (three_d) {
            const Vec3 a = placement.apply({0, 0, 0}, scale), b = placement.apply({0, 0, length / scale}, scale);
            const double axis[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            cad_revolve_and_transfer(axis, cad);
        } else {
            cad_transfer_sewn_2d(cad);
        }
    }
    if (cad != 0)
        return cad_fail(status, rec.number, routine, cad);
    position[0] += length;
    // An empty mesh has no end radius of its own, so the radius handed in is passed on unchanged.
    position[1] = modules > 0 ? outline.rho : position[1];
}

// Complete only when read_export_arguments returns true: file is then not blank and tolerance is
// greater than zero.
struct ExportArguments {
    std::string file;
    double tolerance = 0.0;  // metres
};

// Steps shared by the three exports: arguments read, echoed and checked.
bool read_export_arguments(int number, std::string_view routine, std::string_view function, std::string_view received,
                           ExportArguments& a, int& status)
{
    // Three steps, each run only if the one before succeeded: the tree gets the structure of the
    // message named by function, the object's name is looked up, and the input for that name is
    // read into the tree.
    ATTRIBUTE_TREE arguments;
    std::string name;
    OBJECT_STRUCTURE(function, att::tree_message, arguments, status);
    if (status == 0)
        OM_GET_NAME(number, name, status);
    if (status == 0)
        OBJECT_INPUT(trimmed(name), arguments, status);
    if (status != 0) {
        fail_object(status, number, routine, "Function data does not exist");
        return false;
    }
    OM_OUT_MESSAGE(number, received);

    // The name is taken whole: a name cut to some length would write a different file.
    std::optional<std::string> file;
    double ignored = 0.0;
    // An attribute that was not set leaves file without a value, which the next test refuses
    // together with a blank name.
    if (ATT_CHANGED(arguments, "output_file_name"))
        GET_GEN_CP(arguments, "output_file_name", 1, ignored, file, status);
    if (status != 0 || !file || trimmed(*file).empty()) {
        fail_object(status, number, routine, "The attribute output_file_name must be set to a valid file name");
        return false;
    }
    // Only the right end is trimmed, so leading blanks stay part of the file name.
    a.file = trim_right(*file);
    KAV_LSI_WRITE_OUT(" Output file name : " + a.file);

    if (!ATT_CHANGED(arguments, "tolerance")) {
        fail_object(status, number, routine, "The attribute tolerance must be specified");
        return false;
    }
    // Keeps the number and unit as entered next to the SI value: the first pair is echoed to the
    // user, the second is checked and used.
    const UnitValue t = read_unit_value(arguments, "tolerance", status);
    if (status != 0) {
        fail_object(status, number, routine, "The attribute tolerance must be specified", true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Tolerance : " + trim_right(fmt::g_field(t.entered, 14, 6)) + " " +
                      std::string(trimmed(t.unit)));
    KAV_LSI_WRITE_OUT("  and in SI units      : " + trim_right(fmt::g_field(t.si, 14, 6)) + " meter");
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!(t.si > 0)) {
        fail_object(status, number, routine, "tolerance must be greater than zero");
        return false;
    }
    a.tolerance = t.si;
    return true;
}

// Common path of the message-driven exports: it checks the object, reads the arguments and hands
// over to horn_section_export_file, which can also be called directly with values already known.
void export_section(int number, int mode, bool three_d, int& status)
{
    const std::string_view routine = three_d ? "HORN_SECTION_EXPORT_STEP" : "HORN_SECTION_STEP_EXPORT_2D";
    status = 0;
    if (!horn_section_record(horn_section_instance(number)))
        return fail_object(status, number, routine,
                           three_d ? "Could not get object pointer" : "Could not get object name");
    // Asked before the arguments are read, so a horn that refers to an undefined object is refused
    // before any meshing or CAD work.
    if (horn_section_refuse_missing(number, routine, status))
        return;
    // The planar export has one message whatever mode is; in three dimensions every mode other
    // than 1 selects IGES.
    const std::string_view function = !three_d ? "export_step_2d" : mode == 1 ? "export_step" : "export_iges";
    const std::string_view received = mode == 1 ? "Export STEP message received" : "Export IGES message received";
    om_open_task(mode == 1 ? "Export horn to STEP format" : "Export horn to IGES format");
    ExportArguments a;
    // A false return has already been reported and has set status, so nothing is added here.
    if (read_export_arguments(number, routine, function, received, a, status))
        horn_section_export_file(number, mode, three_d, a.file, a.tolerance, status);
}

// Writes the file the kinds filled; one blank progress line says it is done.
void write_export(int number, std::string_view routine, const std::string& file, bool three_d, int& status)
{
    // The CAD library writes by name: into the temporary beside the file, put in place only when
    // the whole file is written, so a failed export leaves an earlier file as it was.
    AtomicFile out;
    std::string error;
    if (out.open(file, error) != 0)
        return fail_object(status, number, routine, error);
    std::string horn;
    int named = 0;
    OM_GET_NAME(number, horn, named);
    // The header is given the name of the final file, while the library writes to the temporary
    // path below; without this call's own argument the two could not differ.
    cad_name_header(file.c_str(), std::string(trimmed(horn)).c_str());
    int cad = 0;
    cad_write_file(out.path_to_write().c_str(), static_cast<int>(out.path_to_write().size()), cad);
    // A library that reports success yet left the file empty has written somewhere else: an empty
    // file is never put in the target's place.
    struct stat written {};
    // Looks at the file this routine opened, through its descriptor. Only a regular file counts as
    // empty, because a target such as a device reports size 0 even after a good write.
    const bool empty =
        cad == 0 && ::fstat(::fileno(out.file()), &written) == 0 && S_ISREG(written.st_mode) && written.st_size == 0;
    if (cad != 0 || empty) {
        // empty implies cad == 0, so the first branch never hides a library error. After that the
        // most specific reason wins: nothing to export, then the system error text if an error
        // number was kept, then the general sentence.
        const std::string reason = empty                         ? "the CAD library wrote nothing into it"
                                   : cad == cad_nothing_to_write ? "the object holds no curve or surface to export"
                                   : cad_write_error() > 0       ? std::strerror(cad_write_error())
                                                                 : "the CAD library could not write it";
        return fail_object(
            status, number, routine,
            std::string(three_d ? "Error in finalizing STEP/IGES export" : "Error in finalizing STEP export") +
                ": Cannot write file " + file + ": " + reason);
    }
    // Reached only with a successful, non-empty write; every earlier return leaves the target
    // untouched.
    if (out.commit(error) != 0)
        return fail_object(status, number, routine, error);
    KAV_LSI_PROGRESS_LINE(" ");
}

}  // namespace

// Does its own checks of the object, so it does not depend on export_section having run. The order
// is fixed: begin the CAD export, let the kind add its geometry, then write the file.
void horn_section_export_file(int number, int mode, bool three_d, const std::string& file, double tolerance,
                              int& status)
{
    const std::string_view routine = three_d ? "HORN_SECTION_EXPORT_STEP" : "HORN_SECTION_STEP_EXPORT_2D";
    status = 0;
    const int instance = horn_section_instance(number);
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec)
        return fail_object(status, number, routine, "Could not get object pointer");
    // A horn without modules has no outline to export: refused, naming it, before any file is begun.
    if (const std::optional<std::string> refusal = no_modules_refusal(number))
        return fail_object(status, number, routine, *refusal);
    // The CAD layer works in millimetres, so a tolerance of 0.0001 m is handed on as 0.1.
    const double tolerance_mm = tolerance / kMillimetre;
    int cad = 0;
    // The planar outline exists only as STEP, so mode is replaced by 1 there.
    cad_export_begin(tolerance_mm, three_d ? mode : 1, cad);
    if (cad != 0)
        return fail_object(status, number, routine, "Error in Open Cascade");

    // A plain horn_section has no kind codes and gets 0, which the test for kinds 1 and 2 further
    // down refuses.
    const int kind = rec->kind_codes.empty() ? 0 : rec->kind_codes[0];
    if (kind == 3)
        return fail_object(status, number, routine,
                           "Exterior horn structure can only be exported as a combined horn section");
    int st = 0;
    if (kind == 4) {  // a reflector lies where its z_offset puts it: no length to place it by
        if (three_d)
            CIRCULAR_SYM_REFLECTOR_EXPORT_STEP(instance, tolerance_mm, 0, kMillimetre, st);
        else
            CIRCULAR_SYM_REFLECTOR_EXPORT_STEP_2D(instance, tolerance_mm, kMillimetre, st);
        if (st != 0)
            return fail_object(status, number, routine, "Error returned from OCC");
        return write_export(number, routine, file, three_d, status);
    }
    if (kind != 1 && kind != 2)
        return fail_object(status, number, routine, "Illegal class name");
    const double length = HORN_SECTION_LENGTH(number, st);
    if (st != 0)
        return fail_object(status, number, routine, "Not able to get horn section length.");
    // A horn 0.3 m long starts at z = -0.3, and each section moves position[0] on by its own
    // length, so the last one ends at 0. The start radius is 0 until a section sets it.
    double position[2] = {-length, 0.0};  // aperture at z = 0
    // The 0 selects the global frame and the false asks for the geometry to be revolved or sewn
    // within the call, since nothing here does it afterwards.
    if (kind == 2 && three_d)
        COMBINED_HORN_SECTION_STEP_EXPORT(instance, tolerance_mm, position, 0, false, kMillimetre, st);
    else if (kind == 2)
        COMBINED_HORN_SECTION_STEP_EXPORT_2D(instance, tolerance_mm, position, false, kMillimetre, st);
    else if (three_d)
        CIRCULAR_SYM_SECTION_EXPORT_STEP(instance, tolerance_mm, position, 0, false, kMillimetre, st);
    else
        CIRCULAR_SYM_SECTION_EXPORT_STEP_2D(instance, tolerance_mm, position, false, kMillimetre, st);
    if (st != 0)
        return fail_object(status, number, routine, "Error returned from OCC");
    write_export(number, routine, file, three_d, status);
}

// Only adds geometry: the CAD export must have been begun, as horn_section_export_file does, and
// writing the file is left to the caller. With no_revolve set, revolving is the caller's task too.
void CIRCULAR_SYM_SECTION_EXPORT_STEP(int instance, double tolerance, double position[2], int coor_sys, bool no_revolve,
                                      double scale, int& status)
{
    status = 0;
    outline_export(instance, tolerance, position, coor_sys, no_revolve, scale, true, status);
}

void CIRCULAR_SYM_SECTION_EXPORT_STEP_2D(int instance, double tolerance, double position[2], bool no_transfer,
                                         double scale, int& status)
{
    status = 0;
    // The 0 stands in the place of coor_sys, which the planar branch does not read.
    outline_export(instance, tolerance, position, 0, no_transfer, scale, false, status);
}

void HORN_SECTION_EXPORT_STEP(int number, int mode, int& status) { export_section(number, mode, true, status); }

void HORN_SECTION_STEP_EXPORT_2D(int number, int mode, int& status) { export_section(number, mode, false, status); }

}  // namespace zoral
