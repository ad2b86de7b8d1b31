// corrugated_horn_mode_matching_set.cpp — COR_HORN_MODE_MATCHING_SET: the exterior treatment, the
// extra modes and the exciting mode (fundamental, tracking or higher-order, with polarisation and
// rotation), echoed to the out file, then the excitation summary and the object's completeness.
#include <cctype>
#include <climits>
#include <cmath>

#include "base/strings/vstr.h"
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

// Truncation toward zero, kept inside the integer range.
int truncated(double x)
{
    if (!(x == x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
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

// A mode of a structure (tracking or higher-order): its name upper-cased in the first four
// characters, checked against the allowed names; m, n and type read from the name.
struct ModeChoice {
    int m = 0, n = 0, type = 2;
    double rotation = 0;  // radians
};

}  // namespace

void COR_HORN_MODE_MATCHING_SET(int instance, int& status)
{
    status = 0;
    const MmObject o = mm_object(instance);
    const int number = o.number();
    auto failed = [&](const std::string& text, bool internal) {
        mm_set_failed(status, kRoutine, text, number, internal);
    };
    if (!o.run)
        return failed("Illegal class name", true);
    COR_HORN_MM_RUN& run = *o.run;
    ATTRIBUTE_TREE& tree = o.source->tree;
    double value = 0;
    std::string text;
    int st = 0;

    if (ATT_INDEX(tree, "exterior_analysis")) {
        GET_GEN_ATT(tree, "exterior_analysis", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        const std::string word = to_lower(trim_right(trim(text)));
        if (word == "off")
            run.exterior_analysis = 1;
        else if (word == "exclude_sub_reflector")
            run.exterior_analysis = 2;
        else if (word == "on")
            run.exterior_analysis = 3;
        else
            return failed("An illegal value is specified in attribute: exterior_analysis", true);
        echo(" Interior exterior : " + word);
    }
    if (ATT_INDEX(tree, "additional_modes")) {
        GET_GEN_ATT(tree, "additional_modes", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        run.additional_modes = truncated(value);
        echo(" Additional number of modes  : " + fmt::i_field(run.additional_modes, 4));
    }
    if (ATT_INDEX(tree, "exterior_segmentation_accuracy")) {
        GET_GEN_ATT(tree, "exterior_segmentation_accuracy", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        if (!(value >= 0))
            return failed("The exterior segmentation accuracy must be a positive number", false);
        if (value < 6)
            OM_OBJECT_MESSAGE(number, "MODE_MATCHING_SET", "WARNING",
                              "The exterior segmentation accuracy is extremely low (10 or higher is recommended)");
        else if (value < 10)
            OM_OBJECT_MESSAGE(number, "MODE_MATCHING_SET", "WARNING",
                              "The exterior segmentation accuracy is lower than the recommended value of 10");
        run.exterior_segmentation_accuracy = value;
        echo(" Exterior segmentation accuracy  : " + fmt::f_field(value, 6, 1));
    }
    if (ATT_INDEX(tree, "excitation")) {
        GET_GEN_ATT(tree, "excitation", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        const std::string word = to_lower(trim_right(trim(text)));
        if (word == "fundamental_mode")
            run.excitation = 1;
        else if (word == "tracking_mode")
            run.excitation = 2;
        else if (word == "higher_order_mode")
            run.excitation = 99;
        else {
            run.excitation = 1;
            return failed("An illegal value is specified in attribute: excitation", true);
        }
        echo(" Excitation : " + word);
    }
    if (ATT_INDEX(tree, "fundamental_mode")) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_ATT(tree, "fundamental_mode", values, texts, n, st);
        if (st != 0)
            return failed("Error in generic element", true);
        if (n != 3 || values.size() < 3 || texts.empty())
            return failed("Illegal struct specification", true);
        const std::string word = to_lower(trim_right(trim(texts[0])));
        int code = 0;
        for (int i = 0; i < 4; ++i)
            if (word == kPolarisations[i])
                code = i + 1;
        if (code == 0) {
            echo(" ");
            echo(" The polarisation of the mode is : " + word);
            return failed("Wrong polarisation of fundamental mode specified.", false);
        }
        const std::complex<double> ratio(values[1], values[2]);
        const double magnitude = std::abs(ratio);
        if (!(magnitude <= 1.0)) {
            const RatioMessage& msg = kRatioMessages[code - 1];
            OM_MESSAGE_LINE(msg.line2);
            OM_MESSAGE_LINE(msg.line3 + trim(trim_right(fmt::g_field(magnitude, 14, 6))));
            return failed(msg.line1, false);
        }
        run.polarisation = code;
        run.polarisation_ratio = ratio;
    }
    // The tracking and higher-order modes share their reading; each has its list and its texts.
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
    for (const ModeAttribute& a :
         {ModeAttribute{"tracking_mode", {"TM01", "TE21", "TE01"}, " The tracking mode is : ",
                        "The specified tracking mode cannot be analysed by ZORAL.", run.tracking_m, run.tracking_n,
                        run.tracking_type, run.tracking_rotation},
          ModeAttribute{"higher_order_mode",
                        {"TE11", "TM01", "TE21", "TM11", "TE01", "TE31", "TM21", "TE41", "TE12", "TM02"},
                        " The higher_order mode is : ",
                        "The specified higher-order mode cannot be analysed by ZORAL.", run.higher_m, run.higher_n,
                        run.higher_type, run.higher_rotation}}) {
        if (!ATT_INDEX(tree, a.attribute))
            continue;
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_ATT(tree, a.attribute, values, texts, n, st);
        if (st != 0)
            return failed("Error in generic element", true);
        if (n != 2 || values.size() < 2 || texts.empty())
            return failed("Illegal struct specification", false);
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
            return failed(a.refusal, false);
        }
        a.type = name.compare(0, 2, "TE") == 0 ? 2 : 1;
        a.m = name[2] - '0';
        a.n = name[3] - '0';
        a.rotation = values[1] * kDegree;
    }
    if (ATT_INDEX(tree, "detailed_analysis_data")) {
        GET_GEN_ATT(tree, "detailed_analysis_data", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        const std::string word = to_lower(trim_right(trim(text)));
        if (word == "off")
            run.detailed_analysis_data = false;
        else if (word == "on")
            run.detailed_analysis_data = true;
        else
            return failed("An illegal value is specified in attribute: detailed_analysis_data", true);
        echo(" Detailed analysis data : " + word);
    }

    // The mode in use, derived afresh from the excitation on every successful set.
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
    echo(" ");
    echo(" The excitation mode is : " + mode_name(run.mode_type, run.mode_m, run.mode_n));
    if (run.excitation == 1)
        echo(std::string(" The polarisation of the mode is : ") + kPolarisations[run.polarisation - 1]);
    echo(" Relatively to the y-axis, the mode is rotated: " + fmt::e_field(run.mode_rotation * 57.29577951308232, 16, 8));
    if (run.excitation == 1) {
        echo(" Real part of polarisation ratio:      " + fmt::e_field(run.polarisation_ratio.real(), 16, 8));
        echo(" Imaginary part of polarisation ratio: " + fmt::e_field(run.polarisation_ratio.imag(), 16, 8));
    }

    const bool complete = o.mm->frequency_given && o.mm->horn_given;
    OM_SET_COMPLETE(number, complete, st);
    if (st != 0)
        return failed("Not able to set object status as complete: ", true);
}

}  // namespace zoral
