// source_tolerance.cpp — how a horn_tolerance study reaches the source it names: the tolerances its
// horn takes, the horn meshed as the analysis meshes it (as designed, or perturbed), and the
// analysis of a mesh.
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_section.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/mode_matching/horn_tolerance/horn_tolerance.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "HORN_TOLERANCE_STUDY";

// The mode-matching data of a source a study can analyse; nullptr after a report otherwise.
const MODE_MATCHING_RECORD* study_source(int source)
{
    const SOURCE_RECORD* rec = source_record_at(source_instance(source));
    if (!rec || !rec->subclass || !rec->is_corrugated_horn() || !rec->subclass->subclass_record) {
        int st = 0;
        fail(st, kRoutine, "The source cannot be analysed for a tolerance study.");
        return nullptr;
    }
    return rec->subclass.get();
}

// The shortest wavelength of the source's frequency object, metres; 0 after a report.
double shortest_wavelength(int source)
{
    const SOURCE_RECORD* rec = source_record_at(source_instance(source));
    int st = 0;
    const double lambda_min = WAVELEN_MIN_VAL(rec->frequency, st);
    if (st == 0 && lambda_min > 0 && std::isfinite(lambda_min))
        return lambda_min;
    if (st == 0)  // the frequency object said nothing: the analysis's own words
        fail(st, kRoutine, "Not able to calculate minimum wavelength.");
    return 0.0;
}

// The mode-matching data of the source and its shortest wavelength, metres; 1 after a report.
int study_source_at_wavelength(int source, const MODE_MATCHING_RECORD*& mm, double& lambda_min)
{
    mm = study_source(source);
    if (!mm)
        return 1;
    lambda_min = shortest_wavelength(source);
    return lambda_min > 0 ? 0 : 1;
}

// The source's frequency text, and the tolerances its horn takes as the source's analysis meshes
// it: at its shortest wavelength and segmentation accuracy, its outside as its exterior_analysis
// meshes it.
int describe(int source, std::string& frequency_text, ToleranceLimits& limits)
{
    const MODE_MATCHING_RECORD* mm = nullptr;
    double lambda_min = 0.0;
    if (study_source_at_wavelength(source, mm, lambda_min) != 0)
        return 1;
    const COR_HORN_MM_RUN& run = *mm->subclass_record;
    const int exterior_mode = run.exterior_analysis == 3 ? 3 : run.exterior_analysis == 2 ? 1 : 0;
    int st = 0;
    HORN_SECTION_TOLERANCE_LIMITS(mm->horn, lambda_min, mm->segmentation_accuracy, exterior_mode,
                                  run.exterior_segmentation_accuracy, limits, st);
    if (st != 0)
        return 1;
    std::string text;
    WAVELENGTH_STRING(source_record_at(source_instance(source))->frequency, text, st);
    if (st != 0)
        return 1;
    frequency_text = std::string(trimmed(text));
    return 0;
}

// The source's horn meshed for its analysis: as designed, or the next sample of the perturbation,
// which the horn keeps on for the analysis of the sample (its length is the sample's).
int mesh(int source, SECTION_TOLERANCE* perturbation, InteriorMesh& mesh)
{
    const MODE_MATCHING_RECORD* mm = nullptr;
    double lambda_min = 0.0;
    if (study_source_at_wavelength(source, mm, lambda_min) != 0)
        return 1;
    int st = 0;
    if (perturbation) {
        HORN_SECTION_SET_TOLERANCE(mm->horn, true, perturbation->random_state, perturbation->longitudinal,
                                   perturbation->radial, st);
        if (st != 0)
            return 1;
    }
    int modules = 0;
    HORN_SECTION_INTERIOR_MESH(mm->horn, lambda_min, mm->segmentation_accuracy, modules, mesh, st);
    if (perturbation) {
        const SECTION_TOLERANCE drawn = HORN_SECTION_GET_TOLERANCE(mm->horn);
        perturbation->random_state = drawn.random_state;
        perturbation->length_change = drawn.length_change;
    }
    return st;
}

void end_perturbation(int source)
{
    const SOURCE_RECORD* rec = source_record_at(source_instance(source));
    if (!rec || !rec->subclass)
        return;
    int st = 0;
    HORN_SECTION_SET_TOLERANCE(rec->subclass->horn, false, 0.0, 0.0, 0.0, st);
}

int analyse(int source, const InteriorMesh& mesh, bool& cut_off_told, HornFigures& figures)
{
    int status = 0;
    COR_HORN_MODE_MATCHING_ANALYSE_MESH(source_instance(source), mesh, cut_off_told, figures, status);
    return status;
}

}  // namespace

void SOURCE_INSTALL_TOLERANCE_STUDY() { HORN_TOLERANCE_INSTALL_SOURCE({describe, mesh, end_perturbation, analyse}); }

}  // namespace zoral
