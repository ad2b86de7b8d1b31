// corrugated_horn_mode_matching_set.cpp — COR_HORN_MODE_MATCHING_SET: the exterior treatment, the
// extra modes and the exciting mode (fundamental, tracking or higher-order, with polarisation and
// rotation), echoed to the out file, then the excitation summary and the object's completeness.
#include <cctype>
#include <cmath>
#include <optional>

#include "base/platform/memory_bound.h"
#include "base/strings/vstr.h"
#include "class/horn_section/segmentation_accuracy.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_SET";
constexpr double kDegree = 0.017453292519943295;

void echo(const std::string& line) { KAV_LSI_WRITE_OUT(trim_right(line)); }

// A mode name, "TE" or "TM" then m and n: "TE11".
std::string mode_name(int type, int m, int n)
{
    return std::string(type == 1 ? "TM" : "TE") + trim(fmt::i_field(m, 4)) + trim(fmt::i_field(n, 4));
}

// The |P| > 1 report of each polarisation: first line, continuation, prefix of the magnitude line.
struct RatioMessage {
    const char* line1;
    const char* line2;
    const char* line3;
};
constexpr RatioMessage kRatioMessages[] = {
    {"The field was specified to be mainly X-polarised, but the",
     "polarisation ratio indicates a mainly Y-polarised field.", "The magnitude of P = E-y/E-x was, ABS(P) = "},
    {"The field was specified to be mainly Y-polarised, but the",
     "polarisation ratio indicates a mainly X-polarised field.", "The magnitude of P = -(E-x/E-y) was, ABS(P) = "},
    {"The field was specified to be mainly RHC-polarised, but the",
     "polarisation ratio indicates a mainly LHC-polarised field.", "The magnitude of Q = E-lhc/E-rhc was, ABS(Q) = "},
    {"The field was specified to be mainly LHC-polarised, but the",
     "polarisation ratio indicates a mainly RHC-polarised field.", "The magnitude of Q = E-rhc/E-lhc was, ABS(Q) = "},
};
constexpr const char* kPolarisations[] = {"linear_x", "linear_y", "rhc", "lhc"};

// What the stages of one set share: the object's tree, its run record and the failure report. A
// stage returns false when the set ends; it has reported why and left the object incomplete.
struct SetStage {
    ATTRIBUTE_TREE& tree;
    COR_HORN_MM_RUN& run;
    int number;
    int& status;

    bool fail(const std::string& text, bool internal)
    {
        mm_set_failed(status, kRoutine, text, number, internal);
        return false;
    }
    // A generic attribute's value and text; a failure to read it is ours, not the input's.
    bool generic(const char* attribute, double& value, std::string& text)
    {
        int st = 0;
        GET_GEN_ATT(tree, attribute, value, text, st);
        return st == 0 || fail("Error in generic element", true);
    }
    // A generic attribute's number.
    bool real(const char* attribute, double& value)
    {
        std::string text;
        return generic(attribute, value, text);
    }
    // A struct attribute's values and texts with its member count.
    bool structure(const char* attribute, std::vector<double>& values, std::vector<std::string>& texts, int& n)
    {
        int st = 0;
        GET_SEQ_ATT(tree, attribute, values, texts, n, st);
        return st == 0 || fail("Error in generic element", true);
    }
};

// An item attribute's word, lower-cased, and its code in the list; no code for a word outside it.
struct ItemCode {
    const char* word;
    int code;
};
bool item_word(SetStage& s, const char* attribute, std::string& word)
{
    double value = 0;
    std::string text;
    if (!s.generic(attribute, value, text))
        return false;
    word = to_lower(trim_right(trim(text)));
    return true;
}
std::optional<int> item_code(const std::string& word, std::initializer_list<ItemCode> items)
{
    for (const ItemCode& item : items)
        if (word == item.word)
            return item.code;
    return std::nullopt;
}

// exterior_analysis: off (1), exclude_sub_reflector (2) or on (3); echoed.
bool set_exterior_analysis(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "exterior_analysis"))
        return true;
    std::string word;
    if (!item_word(s, "exterior_analysis", word))
        return false;
    const std::optional<int> code = item_code(word, {{"off", 1}, {"exclude_sub_reflector", 2}, {"on", 3}});
    if (!code)
        return s.fail("An illegal value is specified in attribute: exterior_analysis", true);
    s.run.exterior_analysis = *code;
    echo(" Interior exterior : " + word);
    return true;
}

// additional_modes: the modes beyond twenty per wavelength of aperture radius, cut to an integer.
bool set_additional_modes(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "additional_modes"))
        return true;
    double value = 0;
    if (!s.real("additional_modes", value))
        return false;
    // The modes size the core's matrices: a count whose core the machine cannot hold, or that no
    // int holds, is refused rather than held at another number.
    const double whole = std::trunc(value);
    if (whole > 0)
        if (const std::optional<std::string> refusal =
                memory_refusal(get_modes_core_bytes(whole + 1.0), "The analysis",
                               count_text(whole + 1.0) + " modes (additional_modes " + count_text(whole) + ")"))
            return s.fail(*refusal, false);
    if (!(whole >= static_cast<double>(-kMaxCount - 1) && whole <= static_cast<double>(kMaxCount)))
        return s.fail("The additional_modes " + count_text(whole) + " is outside the counts an integer holds, " +
                          std::to_string(-kMaxCount - 1) + " to " + std::to_string(kMaxCount),
                      false);
    s.run.additional_modes = static_cast<int>(whole);
    echo(" Additional number of modes  : " + fmt::i_field(s.run.additional_modes, 4));
    return true;
}

// exterior_segmentation_accuracy: not negative; below the default (and again below 6) a warning
// that recommends the default, the least accuracy the run's own segmentation warning proposes: one
// recommendation, which a set and a run give alike. 0 is set, as an object file may hold it, and a
// run with the exterior refuses it (segmentation_accuracy.h).
bool set_exterior_segmentation_accuracy(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "exterior_segmentation_accuracy"))
        return true;
    double value = 0;
    if (!s.real("exterior_segmentation_accuracy", value))
        return false;
    if (!(value >= 0))
        return s.fail(segmentation_accuracy::kExteriorRefusal, false);
    if (value < 6)
        OM_OBJECT_MESSAGE(s.number, "MODE_MATCHING_SET", "WARNING",
                          "The exterior segmentation accuracy is extremely low (" +
                              fmt::plain(kDefaultExteriorAccuracy) + " or higher is recommended)");
    else if (value < kDefaultExteriorAccuracy)
        OM_OBJECT_MESSAGE(s.number, "MODE_MATCHING_SET", "WARNING",
                          "The exterior segmentation accuracy is lower than the recommended value of " +
                              fmt::plain(kDefaultExteriorAccuracy));
    s.run.exterior_segmentation_accuracy = value;
    echo(" Exterior segmentation accuracy  : " + fmt::f_field(value, 6, 1));
    return true;
}

// excitation: fundamental_mode (1), tracking_mode (2) or higher_order_mode (99); an unknown word
// puts the fundamental mode back before it is refused.
bool set_excitation(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "excitation"))
        return true;
    std::string word;
    if (!item_word(s, "excitation", word))
        return false;
    const std::optional<int> code =
        item_code(word, {{"fundamental_mode", 1}, {"tracking_mode", 2}, {"higher_order_mode", 99}});
    s.run.excitation = code.value_or(1);
    if (!code)
        return s.fail("An illegal value is specified in attribute: excitation", true);
    echo(" Excitation : " + word);
    return true;
}

// fundamental_mode: the polarisation and the complex polarisation ratio, whose magnitude may not
// exceed 1 (the field would be mainly of the other polarisation).
bool set_fundamental_mode(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "fundamental_mode"))
        return true;
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    if (!s.structure("fundamental_mode", values, texts, n))
        return false;
    if (n != 3 || values.size() < 3 || texts.empty())
        return s.fail("Illegal struct specification", true);
    const std::string word = to_lower(trim_right(trim(texts[0])));
    int code = 0;
    for (int i = 0; i < 4; ++i)
        if (word == kPolarisations[i])
            code = i + 1;
    if (code == 0) {
        echo(" ");
        echo(" The polarisation of the mode is : " + word);
        return s.fail("Wrong polarisation of fundamental mode specified.", false);
    }
    const std::complex<double> ratio(values[1], values[2]);
    const double magnitude = std::abs(ratio);
    if (!(magnitude <= 1.0)) {
        const RatioMessage& msg = kRatioMessages[code - 1];
        OM_MESSAGE_LINE(msg.line2);
        OM_MESSAGE_LINE(msg.line3 + trim(trim_right(fmt::g_field(magnitude, 14, 6))));
        return s.fail(msg.line1, false);
    }
    s.run.polarisation = code;
    s.run.polarisation_ratio = ratio;
    return true;
}

// A mode of a structure attribute (tracking or higher-order): its list of names and texts, and
// where its indices and rotation go.
struct ModeAttribute {
    const char* attribute;
    std::initializer_list<const char*> names;
    const char* echo_label;
    const char* refusal;
    int& m;
    int& n;
    int& type;
    double& rotation;
};

// One mode attribute: the name upper-cased in its first four characters and checked against the
// list; type, m and n read from the name, the rotation from degrees.
bool set_structure_mode(SetStage& s, const ModeAttribute& a)
{
    if (!ATT_INDEX(s.tree, a.attribute))
        return true;
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    if (!s.structure(a.attribute, values, texts, n))
        return false;
    if (n != 2 || values.size() < 2 || texts.empty())
        return s.fail("Illegal struct specification", false);
    std::string name = trim(texts[0]);
    for (std::size_t i = 0; i < name.size() && i < 4; ++i)
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    name = trim_right(name);
    bool known = false;
    for (const char* allowed : a.names)
        known = known || name == allowed;
    if (!known) {
        echo(" ");
        echo(a.echo_label + name);
        return s.fail(a.refusal, false);
    }
    a.type = name.compare(0, 2, "TE") == 0 ? 2 : 1;
    a.m = name[2] - '0';
    a.n = name[3] - '0';
    a.rotation = values[1] * kDegree;
    return true;
}

// tracking_mode, then higher_order_mode: each has its list and its texts.
bool set_structure_modes(SetStage& s)
{
    COR_HORN_MM_RUN& run = s.run;
    return set_structure_mode(s, {"tracking_mode",
                                  {"TM01", "TE21", "TE01"},
                                  " The tracking mode is : ",
                                  "The specified tracking mode cannot be analysed by ZORAL.",
                                  run.tracking_m,
                                  run.tracking_n,
                                  run.tracking_type,
                                  run.tracking_rotation}) &&
           set_structure_mode(s, {"higher_order_mode",
                                  {"TE11", "TM01", "TE21", "TM11", "TE01", "TE31", "TM21", "TE41", "TE12", "TM02"},
                                  " The higher_order mode is : ",
                                  "The specified higher-order mode cannot be analysed by ZORAL.",
                                  run.higher_m,
                                  run.higher_n,
                                  run.higher_type,
                                  run.higher_rotation});
}

// detailed_analysis_data: on or off; echoed.
bool set_detailed_analysis_data(SetStage& s)
{
    if (!ATT_INDEX(s.tree, "detailed_analysis_data"))
        return true;
    std::string word;
    if (!item_word(s, "detailed_analysis_data", word))
        return false;
    const std::optional<int> code = item_code(word, {{"off", 0}, {"on", 1}});
    if (!code)
        return s.fail("An illegal value is specified in attribute: detailed_analysis_data", true);
    s.run.detailed_analysis_data = *code == 1;
    echo(" Detailed analysis data : " + word);
    return true;
}

// The mode in use, derived afresh from the excitation on every successful set: the tracking or
// the higher-order mode, else TE11 rotated for its polarisation.
void derive_mode_in_use(COR_HORN_MM_RUN& run)
{
    if (run.excitation == 2) {
        run.mode_m = run.tracking_m;
        run.mode_n = run.tracking_n;
        run.mode_type = run.tracking_type;
        run.mode_rotation = run.tracking_rotation;
    } else if (run.excitation == 99) {
        run.mode_m = run.higher_m;
        run.mode_n = run.higher_n;
        run.mode_type = run.higher_type;
        run.mode_rotation = run.higher_rotation;
    } else {
        run.mode_m = 1;
        run.mode_n = 1;
        run.mode_type = 2;
        run.mode_rotation = run.polarisation == 2 ? 0.0 : -1.5707963267948966;
    }
}

// The excitation summary of every set: the mode, its rotation and, for the fundamental mode, its
// polarisation and ratio.
void echo_excitation(const COR_HORN_MM_RUN& run)
{
    echo(" ");
    echo(" The excitation mode is : " + mode_name(run.mode_type, run.mode_m, run.mode_n));
    if (run.excitation == 1)
        echo(std::string(" The polarisation of the mode is : ") + kPolarisations[run.polarisation - 1]);
    echo(" Relatively to the y-axis, the mode is rotated: " +
         fmt::e_field(run.mode_rotation * 57.29577951308232, 16, 8));
    if (run.excitation == 1) {
        echo(" Real part of polarisation ratio:      " + fmt::e_field(run.polarisation_ratio.real(), 16, 8));
        echo(" Imaginary part of polarisation ratio: " + fmt::e_field(run.polarisation_ratio.imag(), 16, 8));
    }
}

}  // namespace

void COR_HORN_MODE_MATCHING_SET(int instance, int& status)
{
    status = 0;
    const MmObject o = mm_object(instance);
    const int number = o.number();
    if (!o.run)
        return mm_set_failed(status, kRoutine, "Illegal class name", number, true);
    COR_HORN_MM_RUN& run = *o.run;
    SetStage s{o.source->tree, run, number, status};
    if (!set_exterior_analysis(s) || !set_additional_modes(s) || !set_exterior_segmentation_accuracy(s) ||
        !set_excitation(s) || !set_fundamental_mode(s) || !set_structure_modes(s) || !set_detailed_analysis_data(s))
        return;
    derive_mode_in_use(run);
    echo_excitation(run);

    int st = 0;
    const bool complete = o.mm->frequency_given && o.mm->horn_given;
    OM_SET_COMPLETE(number, complete, st);
    if (st != 0)
        return mm_set_failed(status, kRoutine, "Not able to set object status as complete: ", number, true);
}

}  // namespace zoral
