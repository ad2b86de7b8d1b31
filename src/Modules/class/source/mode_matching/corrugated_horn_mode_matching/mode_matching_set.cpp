// mode_matching_set.cpp — MODE_MATCHING_SET: the attributes every mode-matching analysis has
// (frequency, horn, segmentation accuracy, file names, factor, coordinate system), echoed to the
// out file in a fixed order, then the corrugated_horn_mode_matching level's own.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "MODE_MATCHING_SET";

void echo(const std::string& line) { KAV_LSI_WRITE_OUT(trim_right(line)); }

// A reference attribute: the object number of the name (a ghost when it is not yet defined) and
// the name as given. false after the report when it cannot be read.
bool read_reference(ATTRIBUTE_TREE& tree, std::string_view attribute, int number, int& object, std::string& name,
                    int& status)
{
    double value = 0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(tree, attribute, value, text, st);
    if (st == 0)
        OM_GET_NO_CREATE(trim_right(text), object, st);
    if (st != 0) {
        mm_set_failed(status, kRoutine, "Error in generic element", number, true);
        return false;
    }
    name = std::string(trimmed(text));
    return true;
}

}  // namespace

void MODE_MATCHING_SET(int instance, int& status)
{
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.mm)
        return mm_set_failed(status, kRoutine, "Illegal class name", o.number(), true);
    SOURCE_RECORD& src = *o.source;
    MODE_MATCHING_RECORD& mm = *o.mm;
    ATTRIBUTE_TREE& tree = src.tree;
    const int number = src.number;
    double value = 0;
    std::string text;
    int st = 0;

    if (ATT_INDEX(tree, "frequency")) {
        mm.frequency_given = false;
        int object = 0;
        std::string name;
        if (!read_reference(tree, "frequency", number, object, name, status))
            return;
        src.frequency = object;
        echo(" Frequency : " + name);
        mm.frequency_given = true;
    }
    if (ATT_INDEX(tree, "horn")) {
        mm.horn_given = false;
        int object = 0;
        std::string name;
        if (!read_reference(tree, "horn", number, object, name, status))
            return;
        mm.horn = object;
        echo(" Horn : " + name);
        mm.horn_given = true;
    }
    if (ATT_INDEX(tree, "segmentation_accuracy")) {
        GET_GEN_ATT(tree, "segmentation_accuracy", value, text, st);
        if (st != 0)
            return mm_set_failed(status, kRoutine, "Error in generic element", number, true);
        if (!(value >= 0))
            return mm_set_failed(status, kRoutine, "The segmentation accuracy must be a positive number", number);
        if (value < 10)
            OM_OBJECT_MESSAGE(number, kRoutine, "WARNING",
                              "The segmentation accuracy is extremely low (30 or higher is recommended)");
        else if (value < 30)
            OM_OBJECT_MESSAGE(number, kRoutine, "WARNING",
                              "The segmentation accuracy is lower than the recommended value of 30");
        mm.segmentation_accuracy = value;
        echo(" Segmentation accuracy  : " + fmt::f_field(value, 6, 1));
    }
    if (ATT_INDEX(tree, "output_file_name")) {
        GET_GEN_ATT(tree, "output_file_name", value, text, st);
        if (st != 0)
            return mm_set_failed(status, kRoutine, "Error in generic element", number);
        mm.output_file_name = trim_right(text);
        echo(" Output file name : " + trim_right(text));
    }
    if (ATT_INDEX(tree, "coef_file_name")) {
        GET_GEN_ATT(tree, "coef_file_name", value, text, st);
        if (st != 0)
            return mm_set_failed(status, kRoutine, "Error in generic element", number);
        mm.coef_file_name = trim_right(text).empty() ? std::string(" ") : trim_right(text);
        echo(" Coefficients file name : " + trim_right(text));
    }
    if (ATT_INDEX(tree, "factor")) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_ATT(tree, "factor", values, texts, n, st);
        if (st != 0 || n < 2 || values.size() < 2)
            return mm_set_failed(status, kRoutine, "Error in generic element", number, true);
        const double amplitude_db = values[0], phase_deg = values[1];
        if (!std::isfinite(amplitude_db) || !std::isfinite(phase_deg))
            return mm_set_failed(status, kRoutine, "Internal file write program error", number);
        echo(" Factor amp. : " + fmt::f_field(amplitude_db, 10, 4) + " dB");
        echo(" Factor phase : " + fmt::f_field(phase_deg, 10, 4) + " deg");
        src.factor_db = amplitude_db;
        src.factor_deg = phase_deg;
        const double phi = phase_deg * 0.017453292519943295;
        src.factor = std::pow(10.0, amplitude_db / 20.0) * std::complex<double>(std::cos(phi), std::sin(phi));
    }
    if (ATT_INDEX(tree, "coor_sys")) {
        int object = 0;
        std::string name;
        if (!read_reference(tree, "coor_sys", number, object, name, status))
            return;
        src.coor_sys = object;
        echo(" Coordinate system : " + name);
    }
    if (!src.is_corrugated_horn())
        return mm_set_failed(status, kRoutine, "Illegal class name", number);
    COR_HORN_MODE_MATCHING_SET(instance, st);
    if (st != 0)
        mm_object_refail(status, kRoutine, number);
}

}  // namespace zoral
