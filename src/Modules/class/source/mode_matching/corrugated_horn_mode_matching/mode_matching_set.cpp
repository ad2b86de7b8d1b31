// mode_matching_set.cpp — MODE_MATCHING_SET: the attributes every mode-matching analysis has
// (frequency, horn, segmentation accuracy, file names, factor, coordinate system), echoed to the
// out file in a fixed order, then the corrugated_horn_mode_matching level's own.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/horn_section/segmentation_accuracy.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "MODE_MATCHING_SET";

void echo(const std::string& line) { KAV_LSI_WRITE_OUT(trim_right(line)); }

// What the stages of one set share: the source's record, its mode-matching level, the tree read
// and the failure report. A stage returns false when the set ends; it has reported why and left
// the object incomplete.
struct SetStage {
    SOURCE_RECORD& src;
    MODE_MATCHING_RECORD& mm;
    int number;
    int& status;

    ATTRIBUTE_TREE& tree() const { return src.tree; }
    bool fail(const std::string& text, bool internal = false)
    {
        mm_set_failed(status, kRoutine, text, number, internal);
        return false;
    }
};

// A reference attribute (frequency, horn, coor_sys): the object number of the name (a ghost when
// it is not yet defined) into target, echoed with its label. given, where the level keeps one,
// holds only once the reference was read.
bool set_reference(SetStage& s, const char* attribute, const char* label, int& target, bool* given)
{
    if (!ATT_INDEX(s.tree(), attribute))
        return true;
    if (given != nullptr)
        *given = false;
    double value = 0;
    std::string text;
    int object = 0, st = 0;
    GET_GEN_ATT(s.tree(), attribute, value, text, st);
    if (st == 0)
        OM_GET_NO_CREATE(trim_right(text), object, st);
    if (st != 0)
        return s.fail("Error in generic element", true);
    target = object;
    echo(label + std::string(trimmed(text)));
    if (given != nullptr)
        *given = true;
    return true;
}

// segmentation_accuracy: not negative; below 30 (and again below 10) a warning. 0 is set, as an
// object file may hold it, and the mesh of a smooth wall refuses it (segmentation_accuracy.h).
bool set_segmentation_accuracy(SetStage& s)
{
    if (!ATT_INDEX(s.tree(), "segmentation_accuracy"))
        return true;
    double value = 0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(s.tree(), "segmentation_accuracy", value, text, st);
    if (st != 0)
        return s.fail("Error in generic element", true);
    if (!(value >= 0))
        return s.fail(segmentation_accuracy::kInteriorRefusal);
    if (value < 10)
        OM_OBJECT_MESSAGE(s.number, kRoutine, "WARNING",
                          "The segmentation accuracy is extremely low (30 or higher is recommended)");
    else if (value < 30)
        OM_OBJECT_MESSAGE(s.number, kRoutine, "WARNING",
                          "The segmentation accuracy is lower than the recommended value of 30");
    s.mm.segmentation_accuracy = value;
    echo(" Segmentation accuracy  : " + fmt::f_field(value, 6, 1));
    return true;
}

// output_file_name and coef_file_name: the file names as given (a blank coefficients name is one
// blank, meaning no file).
bool set_file_names(SetStage& s)
{
    double value = 0;
    std::string text;
    int st = 0;
    if (ATT_INDEX(s.tree(), "output_file_name")) {
        GET_GEN_ATT(s.tree(), "output_file_name", value, text, st);
        if (st != 0)
            return s.fail("Error in generic element");
        s.mm.output_file_name = trim_right(text);
        echo(" Output file name : " + trim_right(text));
    }
    if (ATT_INDEX(s.tree(), "coef_file_name")) {
        GET_GEN_ATT(s.tree(), "coef_file_name", value, text, st);
        if (st != 0)
            return s.fail("Error in generic element");
        s.mm.coef_file_name = trim_right(text).empty() ? std::string(" ") : trim_right(text);
        echo(" Coefficients file name : " + trim_right(text));
    }
    return true;
}

// factor: amplitude (dB) and phase (degrees), both finite, kept as given and as the complex factor.
bool set_factor(SetStage& s)
{
    if (!ATT_INDEX(s.tree(), "factor"))
        return true;
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0, st = 0;
    GET_SEQ_ATT(s.tree(), "factor", values, texts, n, st);
    if (st != 0 || n < 2 || values.size() < 2)
        return s.fail("Error in generic element", true);
    const double amplitude_db = values[0], phase_deg = values[1];
    if (!std::isfinite(amplitude_db) || !std::isfinite(phase_deg))
        return s.fail("Internal file write program error");
    echo(" Factor amp. : " + fmt::f_field(amplitude_db, 10, 4) + " dB");
    echo(" Factor phase : " + fmt::f_field(phase_deg, 10, 4) + " deg");
    // Past about 6165 dB the linear amplitude overflows: every field of the source would be infinite.
    if (!std::isfinite(std::pow(10.0, amplitude_db / 20.0)))
        return s.fail("The factor amplitude " + fmt::plain(amplitude_db) +
                      " dB is too large: its linear amplitude exceeds the largest number the program holds");
    s.src.factor_db = amplitude_db;
    s.src.factor_deg = phase_deg;
    const double phi = phase_deg * 0.017453292519943295;
    s.src.factor = std::pow(10.0, amplitude_db / 20.0) * std::complex<double>(std::cos(phi), std::sin(phi));
    return true;
}

}  // namespace

void MODE_MATCHING_SET(int instance, int& status)
{
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.mm)
        return mm_set_failed(status, kRoutine, "Illegal class name", o.number(), true);
    SetStage s{*o.source, *o.mm, o.source->number, status};
    if (!set_reference(s, "frequency", " Frequency : ", s.src.frequency, &s.mm.frequency_given) ||
        !set_reference(s, "horn", " Horn : ", s.mm.horn, &s.mm.horn_given) || !set_segmentation_accuracy(s) ||
        !set_file_names(s) || !set_factor(s) ||
        !set_reference(s, "coor_sys", " Coordinate system : ", s.src.coor_sys, nullptr))
        return;
    // The corrugated-horn level's own attributes; its failure is reported again under this name.
    if (!o.source->is_corrugated_horn()) {
        s.fail("Illegal class name");
        return;
    }
    int st = 0;
    COR_HORN_MODE_MATCHING_SET(instance, st);
    if (st != 0)
        mm_object_refail(status, kRoutine, s.number);
}

}  // namespace zoral
