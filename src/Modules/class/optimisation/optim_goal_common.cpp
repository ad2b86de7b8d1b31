// optim_goal_common.cpp — the attribute readers, echo lines and weight rules that every goal kind
// shares: source, action words, frequency weights, super-weight, and the dB floor.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

void goal_report(int number, std::string_view routine, const std::string& text, int& status, bool internal)
{
    fail_object(status, number, routine, text, internal);
}

int goal_action_code(std::string_view word)
{
    const std::string w = to_lower(trim(std::string(word)));
    if (w == "maximise")
        return 1;
    if (w == "minimise")
        return 2;
    if (w == "target")
        return 3;
    return 0;
}

double goal_db_power(double squared)
{
    // A vanishing field has no finite level; −1000 dB is the floor every goal reports then.
    return squared < 1e-100 ? -1000.0 : 10.0 * std::log10(squared);
}

bool goal_read_source(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                      int& source, int& status)
{
    double value = 0.0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(tree, "source", value, text, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" Source : " + std::string(trimmed(text)));
    OM_GET_NO_CREATE(trimmed(text), source, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    return true;
}

bool goal_read_super_weight(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                            double& super_weight, int& status)
{
    double value = 0.0;
    std::string text;
    int st = 0;
    GET_GEN_ATT(tree, "super_weight", value, text, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status, true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Super-weight : " + fmt::g_field(value, 14, 6));
    if (!(value >= 0.0)) {
        goal_report(number, routine, "The super-weight must be non-negative.", status);
        return false;
    }
    super_weight = value;
    return true;
}

bool goal_read_frequency_weights(ATTRIBUTE_TREE& tree, int number, std::string_view routine,
                                 std::string_view error_text, bool beam_layout,
                                 std::vector<std::pair<int, double>>& rows, int& status)
{
    const std::string attribute = "frequency_weights";
    int n = 0, st = 0;
    GET_SEQ_SEQ_NEL(tree, attribute, n, st);
    if (st != 0) {
        goal_report(number, routine, std::string(error_text), status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of frequency-weights defined: " + fmt::i_field(n, 4));
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Definition of frequency-weights :");
    KAV_LSI_WRITE_OUT("    No.     freq-index     weight");
    std::vector<double> values;
    std::vector<std::string> texts;
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_UN(tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 2) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        KAV_LSI_WRITE_OUT("  " + fmt::i_field(j, 4) + fmt::i_field(std::lround(values[0]), 8) +
                          (beam_layout ? "    " : "") + " " + fmt::g_field(values[1], 10, 4));
    }
    KAV_LSI_WRITE_OUT(" ");
    rows.clear();
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_ATT(tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 2) {
            goal_report(number, routine, std::string(error_text), status);
            return false;
        }
        const int index = static_cast<int>(std::lround(values[0]));  // halves away from zero
        std::string refusal;
        if (index == 0)
            refusal = "A non-zero frequency-index must be specified in the attribute ";
        else if (index < -1)
            refusal = "An illegal, negative frequency-index has been specified in the attribute ";
        else if (index == -1 && n > 1)
            refusal = "The frequency-index -1 must not be combined with other specifications in the attribute ";
        else
            for (const auto& r : rows)
                if (r.first == index)
                    refusal = "The same frequency-index is specified more than once in the attribute ";
        if (!refusal.empty()) {
            goal_report(number, routine, refusal + attribute, status);
            return false;
        }
        rows.emplace_back(index, values[1]);  // a negative weight is kept as given
    }
    return true;
}

std::string goal_source_info(int source, GoalSourceInfo& info)
{
    int st = 0;
    SOURCE_INFO(source, info.frequency_object, info.beams, info.rays, info.coor_sys, st);
    if (st != 0)
        return "Not able to get info about the source.";
    info.frequency_count = FREQ_N(info.frequency_object, st);
    if (st != 0)
        return "Not able to get the number of frequencies.";
    return {};
}

std::string pencil_beam_checks(int m, std::complex<double> ratio, int polarisation, int& co)
{
    if (m != 1) {
        OM_MESSAGE_LINE("a pencil beam. Change the analysis specification used by the goal.");
        return "The excitation mode defined in the source does not produce a pattern with";
    }
    if (ratio != std::complex<double>{})
        return "A non-zero polarisation ratio has been specified for the excitation mode.";
    if (polarisation < 1 || polarisation > 4)
        return "Illegal polarisation of source.";
    co = polarisation == 1 || polarisation == 3 ? 1 : 2;
    return {};
}

std::string goal_source_checks(int source, const GoalSourceInfo& info, bool& internal)
{
    internal = false;
    int modes = 0, st = 0;
    SOURCE_N_MODES(source, modes, st);
    if (st != 0)
        return "Not able to get info about the modes contained in the source.";
    if (info.frequency_object < 1) {
        internal = true;
        return "Illegal frequency in the source used by this optimisation-goal class.";
    }
    if (info.beams != 1)
        return "Only one beam allowed in the source used by this optimisation-goal class.";
    if (info.rays > 0)
        return "Illegal 'ray_output' set in the source used by this optimisation-goal class.";
    if (modes != 1)
        return "Only a single mode allowed in the source used by this optimisation-goal class.";
    Vec3 o{}, x{}, y{}, z{};
    COOR_GLOBAL(info.coor_sys, o, x, y, z, st);
    if (st != 0) {
        internal = true;
        return "Invalid coordinate system";
    }
    return {};
}

bool goal_bring_up_to_date(int number, int& residual_time, const std::function<bool(int&)>& initialise,
                           std::string_view routine, int& status)
{
    status = 0;
    if (OM_GET_CLOCK() > residual_time) {
        int st = 0;
        if (!initialise(st)) {
            goal_report(number, routine, "Not able to initialize object.", status);
            return false;
        }
        residual_time = OM_GET_CLOCK();
    }
    return true;
}

FIELD_BLOCK& goal_field_block()
{
    static FIELD_BLOCK block;
    return block;
}

bool goal_field_block_points(int points, double k)
{
    FIELD_BLOCK& block = goal_field_block();
    if (block.capacity < points) {
        try {
            block.allocate(points);
        } catch (const std::bad_alloc&) {
            block = FIELD_BLOCK{};
            return false;
        }
    }
    block.near_far = 2;
    block.e_h = 1;
    block.n_directions = 0;
    block.n_points = points;
    block.wavenumber = k;
    std::fill_n(block.e.begin(), 3 * static_cast<std::size_t>(points), std::complex<double>{});
    return true;
}

std::string goal_subreflector_refusal(int source, const std::string& pattern, int& status)
{
    status = 0;
    const bool sub = COR_HORN_MODE_MATCHING_SUB_INCLUDED(source, status) != 0;
    if (status != 0 || !sub)
        return {};
    // The horn's own pattern is what the goal judges; with the subreflector only the secondary one
    // is computed.
    OM_MESSAGE_LINE("However, you have chosen to include the subreflector in the analysis,");
    OM_MESSAGE_LINE("and consequently the program does not calculate the " + pattern + " pattern, but");
    OM_MESSAGE_LINE("only the secondary pattern. ");
    OM_MESSAGE_LINE("The subreflector may be taken into account in the return-loss goal but");
    OM_MESSAGE_LINE("not in the " + pattern + "-pattern goal. This is accomplished using two separate");
    OM_MESSAGE_LINE("analyses including and excluding the subreflector, respectively.");
    return pattern == "horn" ? "A goal has been defined for the pattern radiated by the horn."
                             : "A goal has been defined for the " + pattern + " pattern radiated by the horn.";
}

std::string goal_expand_frequency_weights(const std::vector<std::pair<int, double>>& rows, int n,
                                          std::vector<double>& weights)
{
    weights.assign(static_cast<std::size_t>(n > 0 ? n : 0), 1.0);
    std::vector<bool> weighted(weights.size(), false);
    for (const auto& [index, weight] : rows) {
        if (index == -1) {
            std::fill(weights.begin(), weights.end(), weight);
            std::fill(weighted.begin(), weighted.end(), true);
        } else if (index >= 1 && index <= n) {
            if (weighted[static_cast<std::size_t>(index) - 1])
                return "An index in the frequency-weight attribute is specified more than once.";
            weights[static_cast<std::size_t>(index) - 1] = weight;
            weighted[static_cast<std::size_t>(index) - 1] = true;
        } else {
            return "An index specified in the frequency-weight attribute exceeds the number of frequencies.";
        }
    }
    return {};
}

}  // namespace zoral
