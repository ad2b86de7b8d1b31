// source_tolerance.cpp — how a horn_tolerance study reaches the source it names: the interior mesh
// of the source's horn as the analysis would mesh it, and the analysis of a perturbed mesh.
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

// The mesh of the source's horn at its shortest wavelength, and the source's frequency text.
int describe(int source, InteriorMesh& mesh, std::string& frequency_text)
{
    const int instance = source_instance(source);
    const SOURCE_RECORD* rec = source_record_at(instance);
    if (!rec || !rec->subclass || !rec->is_corrugated_horn()) {
        int st = 0;
        fail(st, kRoutine, "The source cannot be analysed for a tolerance study.");
        return 1;
    }
    int st = 0;
    const double lambda_min = WAVELEN_MIN_VAL(rec->frequency, st);
    if (st != 0)
        return 1;
    int modules = 0;
    HORN_SECTION_INTERIOR_MESH(rec->subclass->horn, lambda_min, rec->subclass->segmentation_accuracy, modules, mesh,
                               st);
    if (st != 0)
        return 1;
    std::string text;
    WAVELENGTH_STRING(rec->frequency, text, st);
    if (st != 0)
        return 1;
    frequency_text = std::string(trimmed(text));
    return 0;
}

// The mesh of the source's horn at its shortest wavelength, when the source, its horn and its
// frequency are complete objects; nothing is reported when they are not.
bool known_mesh(int source, InteriorMesh& mesh)
{
    const SOURCE_RECORD* rec = source_record_at(source_instance(source));
    if (!rec || !rec->subclass || !rec->is_corrugated_horn())
        return false;
    for (const int object : {source, rec->subclass->horn, rec->frequency}) {
        bool complete = false;
        int st = 0;
        if (object == 0 || OM_IS_GHOST(object))
            return false;
        OM_GET_COMPLETE(object, complete, st);
        if (st != 0 || !complete)
            return false;
    }
    int st = 0;
    const double lambda_min = WAVELEN_MIN_VAL(rec->frequency, st);
    if (st != 0 || !(lambda_min > 0))
        return false;
    int modules = 0;
    HORN_SECTION_INTERIOR_MESH(rec->subclass->horn, lambda_min, rec->subclass->segmentation_accuracy, modules, mesh,
                               st);
    return st == 0 && modules > 0;
}

int analyse(int source, const InteriorMesh& mesh, bool& cut_off_told, HornFigures& figures)
{
    int status = 0;
    COR_HORN_MODE_MATCHING_ANALYSE_MESH(source_instance(source), mesh, cut_off_told, figures, status);
    return status;
}

}  // namespace

void SOURCE_INSTALL_TOLERANCE_STUDY() { HORN_TOLERANCE_INSTALL_SOURCE({describe, analyse, known_mesh}); }

}  // namespace zoral
