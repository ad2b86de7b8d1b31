// corrugated_horn_mode_matching_queries.cpp — what a corrugated_horn_mode_matching object answers
// besides its field: its one mode, the summary of its horn, and the reload of its results from
// the binary results file.
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "class/wavelength/wavelength.h"
#include "framework/name_aliases.h"

namespace zoral {

void COR_HORN_MODE_MATCHING_N_MODES(int instance, int& count, int& status)
{
    (void)instance;
    status = 0;
    count = 1;  // the excited mode is the object's only mode
}

void COR_HORN_MODE_MATCHING_MODE_INFO(int instance, int mode, int& m, int& count, int& type, int& polarisation,
                                      std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude,
                                      int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_MODE_INFO";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.run)
        return mm_object_fail(status, routine, "Illegal mode info.", o.number(), true);
    if (mode != 1)
        return mm_object_fail(status, routine, "Illegal input to mode-info routine.", o.number(), true);
    const COR_HORN_MM_RUN& run = *o.run;
    polarisation = run.polarisation;
    ratio = run.polarisation_ratio;
    rotation = run.mode_rotation;
    amplitude = {1.0, 0.0};
    count = 1;
    if (run.excitation == 1) {
        m = run.mode_m;
        type = run.mode_type;
    } else if (run.excitation == 2) {
        m = run.tracking_m;
        type = run.tracking_type;
    } else {
        return mm_object_fail(status, routine, "Illegal mode info.", o.number(), true);
    }
}

void COR_HORN_MODE_MATCHING_HORN_SUMMARY(int instance, HORN_SUMMARY& summary, double& outer_radius, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_HORN_SUMMARY";
    status = 0;
    outer_radius = 0;
    const MmObject o = mm_object(instance);
    if (!o.run)
        return mm_object_fail(status, routine, "Not able to get mesh of horn interior.", o.number());
    int st = 0;
    const double lambda_min = WAVELEN_MIN_VAL(o.source->frequency, st);
    if (st != 0 || !(lambda_min > 0) || lambda_min > 1e300)
        return mm_object_fail(status, routine, "Not able to calculate minimum wavelength.", o.number());
    InteriorMesh mesh;
    int modules = 0;
    HORN_SECTION_INTERIOR_MESH(o.mm->horn, lambda_min, o.mm->segmentation_accuracy, modules, mesh, st);
    if (st != 0 || modules < 1)
        return mm_object_fail(status, routine, "Not able to get mesh of horn interior.", o.number());
    HORN_SECTION_INTERIOR_MESH_PARAM(o.mm->horn, modules, mesh, summary, st);
    if (st != 0)
        return mm_object_fail(status, routine, "Not able to get mesh-data of horn interior.", o.number());
    if (o.run->exterior_analysis == 2 || o.run->exterior_analysis == 3) {
        HORN_EXTERIOR_MESH exterior;
        const WallPoint rim{0.0, mesh(3, modules)};
        HORN_SECTION_EXTERIOR_MESH(o.mm->horn, lambda_min, o.run->exterior_segmentation_accuracy, rim, true, 1,
                                   exterior, st);
        if (st == 0 && exterior.n_segments() >= 1) {
            double largest = 0;
            HORN_SECTION_EXTERIOR_MESH_PARAM(o.mm->horn, exterior.n_segments(), exterior, largest, st);
            if (st == 0)
                outer_radius = largest;
        }
    }
}

void COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(int instance, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.run)
        return mm_object_fail(status, routine, "Illegal class name", o.number(), true);
    MODE_MATCHING_RECORD& mm = *o.mm;
    const std::string file(trimmed(mm.coef_file_name));
    if (file.empty())
        return;
    // The file is read again whenever its last-write time differs from the one it had when this
    // object last wrote or read it: a file rewritten since (by another run under the same name, or
    // by hand) replaces the results in memory; one removed since fails the read.
    if (FILE_EXISTS(file) == mm.coef_file_stamp)
        return;  // the results in memory are those of this file, or there is no file to read
    COR_HORN_MM_RUN& run = *o.run;
    int st = 0;
    COR_HORN_MODE_MATCH_FILE_RW(o.number(), file, 2, run, st);
    if (st != 0)
        return mm_object_fail(status, routine,
                              "File name specified but file not found. Please run the get_modes command first",
                              o.number());
    mm.coef_file_stamp = FILE_EXISTS(file);
    mm.coef_file_present = mm.coef_file_stamp != 0;
    if (run.mode_m != run.run_mode_m || run.mode_type != run.run_mode_type ||
        run.polarisation != run.run_polarisation || run.mode_rotation != run.run_mode_rotation ||
        run.polarisation_ratio != run.run_polarisation_ratio) {
        OM_MESSAGE_LINE("Rerun get_modes command to remove this problem");
        OM_OBJECT_MESSAGE(o.number(), routine, "WARNING",
                          "Mismatch between stored data and current settings in mode matching object");
    }
}

int COR_HORN_MODE_MATCHING_SUB_INCLUDED(int number, int& status)
{
    status = 0;
    int instance = 0, st = 0;
    OM_GET_INSTANCE(number, instance, st);
    const MmObject o = mm_object(st == 0 ? instance : 0);
    if (st != 0 || !o.run || o.number() != number) {
        mm_object_fail(status, "COR_HORN_MODE_MATCHING_SUB_INCLUDED", "Illegal class name", number, true);
        return 0;
    }
    // The subreflector's current points are kept only when the last analysis meshed it.
    return o.run->ext_n_type2_pts >= 1 ? -1 : 0;
}

}  // namespace zoral
