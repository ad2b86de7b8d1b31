// optim_manager_class.cpp — the optimisation_manager records: OPTIM_MANAGER_MESSAGE, creation,
// deletion and the checked reading of the settings on "set".
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "framework/oscheck/oscheck.h"
#include "optim/genetic_algorithm.h"
#include "optim/setting_limits.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

CLASS_POINTER_TABLE<OPTIM_MANAGER_RECORD>& table()
{
    static CLASS_POINTER_TABLE<OPTIM_MANAGER_RECORD> t;
    return t;
}

// A derivative accuracy that is no number ("nan", "inf", 1e999) is refused by the attribute checker
// before the set sees it; its refusal names the bound as the set's own refusals of a number do.
const bool kDerivativeBoundNamed = [] {
    OSCHECK_NAME_REAL_BOUND("optimisation_manager", "deriv_approx_delta", [](std::string_view value) {
        return "deriv_approx_delta " + std::string(value) + " is not " +
               optimiser_limits::open_range_text(optimiser_limits::kDerivApproxDelta);
    });
    return true;
}();

void get_optimum(ClassMessage& m)
{
    OPTIMISATION_MANAGER(m.number, m.status);
    KAV_LSI_DEMOTE_OFF();  // the run's mode ends with the run, whatever its result
    // During a GUI run the analyses' errors went out as warnings, and the reply under way is one of
    // warnings. The run's failure, reported next, must arrive as an error of its own: the GUI takes
    // that as the end of the run, where a warning would leave it waiting. When the reply under way
    // has already gone (the run's end text is sent on its own) there is nothing to send: an empty
    // message would reach the GUI as the run's "ok", and the failure would then answer its next
    // request.
    if (m.status != 0 && lsi().gui_mode && lsi().compute_running && reply_pending() > 0)
        CHAN_SYNC();
}

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { OPTIM_MANAGER_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { OPTIM_MANAGER_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { OPTIM_MANAGER_SET(m.number, m.name, m.class_name, m.status); }},
    {"get_optimum", get_optimum},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    OPTIM_MANAGER_RECORD* rec = optim_manager_record(number);
    return rec ? &rec->tree : nullptr;
}

std::string word_of(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(trimmed(text.substr(first)));
}

// The largest population and number of generations the genetic algorithm is given: its
// evaluations are counted in 32 bits.
constexpr long long kMaxGaPopulation = 1000000000;
constexpr long long kMaxGaGenerations = 1000000000;

// The parameters of the manager's variables object as it stands, at least 1 (none named yet).
long long known_parameters(int variables)
{
    const OPTIM_VARIABLES_RECORD* v = variables > 0 ? optim_variables_record(variables) : nullptr;
    return v ? std::max(1, v->explicit_count() + v->independent_count()) : 1;
}

}  // namespace

OPTIM_MANAGER_RECORD* optim_manager_record(int number) { return table().record_of(number); }

void OPTIM_MANAGER_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                           int& status)
{
    static constexpr ClassRouter router{
        .routine = "OPTIM_MANAGER_MESSAGE",
        .family = "optimisation_manager",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void OPTIM_MANAGER_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_CREATE";
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, message80(text + " - object not created"), true);
        int st = 0;
        OM_SET_COMPLETE(number, false, st);
    };
    if (slot == 0)
        return failed("Object not entered");
    OPTIM_MANAGER_RECORD& rec = *table().at(slot);
    rec = OPTIM_MANAGER_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Attribute structure not built");
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
    OM_SET_COMPLETE(number, true, status);  // complete without variables and goals
}

void OPTIM_MANAGER_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    OPTIM_MANAGER_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not deleted", true);
    };
    if (!rec || rec->number != number)
        return failed("Illegal class name");
    if (optim_run().manager == rec)
        return failed("Object in use by the optimisation run");
    rec->goals.clear();
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0)
        return failed("Unable to delete object pointer");
}

void OPTIM_MANAGER_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_SET";
    status = 0;
    OPTIM_MANAGER_RECORD* rec = optim_manager_record(number);
    auto failed = [&](const std::string& text, bool internal = false) {
        set_failed(status, number, routine, message80(text), internal);
        if (rec)
            rec->complete = false;
    };
    // A memory refusal keeps its whole text: the attribute, the estimate and the memory available.
    auto refused = [&](const std::string& text) {
        set_failed(status, number, routine, text, false);
        if (rec)
            rec->complete = false;
    };
    if (!rec)
        return failed("Illegal class name", true);
    std::string object_name;
    int st = 0;
    OM_GET_NAME(number, object_name, st);
    if (st == 0)
        OBJECT_INPUT(name, rec->tree, st);
    if (st != 0)
        return failed("Illegal class name", true);
    rec->complete = true;

    double value = 0.0;
    std::string text;
    // Reads a scalar or item attribute that received input; false when it did not or failed.
    auto given = [&](const char* attribute) {
        if (status != 0 || !ATT_INDEX(rec->tree, attribute))
            return false;
        GET_GEN_ATT(rec->tree, attribute, value, text, st);
        if (st != 0) {
            failed("Error in generic element", true);
            return false;
        }
        text = word_of(text);
        return true;
    };
    // Integer settings are rounded, halves away from zero, before they are checked.
    // A value past 64 bits (1e300, or an overflow read as infinity) stands at the nearest limit,
    // so that it is refused as too large, not as below one.
    auto rounded = [&] {
        constexpr double kLimit = 9.0e18;
        if (std::isnan(value))
            return 0LL;
        if (std::fabs(value) >= kLimit)
            return value < 0 ? -static_cast<long long>(kLimit) : static_cast<long long>(kLimit);
        return std::llround(value);
    };

    if (given("variables")) {
        int variables = 0;
        OM_GET_NO_CREATE(text, variables, st);
        if (st != 0)
            return failed("Error in generic element", true);
        rec->variables = variables;
    }
    if (status != 0)
        return;
    if (ATT_INDEX(rec->tree, "goals")) {
        std::vector<double> values;
        std::vector<std::string> names;
        int n = 0;
        GET_SEQ_ATT(rec->tree, "goals", values, names, n, st);
        if (st != 0)
            return failed("Error in generic element", true);
        if (n < 0)
            return failed("Sequence objective goals has no elements!");
        std::vector<int> goals;
        for (int i = 0; i < n; ++i) {
            int g = 0;
            OM_GET_NO_CREATE(word_of(names[static_cast<std::size_t>(i)]), g, st);
            if (st != 0)
                return failed("Error in generic element", true);
            goals.push_back(g);
        }
        rec->goals = std::move(goals);
    }
    // A refusal's text, then the line that names the attribute, the value as given (and as rounded,
    // when the check took it rounded) and the bound it passes: "max_iterations 0.3 (rounded 0) is
    // less than 1".
    auto refused_value = [&](const std::string& text, const char* attribute, std::string_view bound,
                             bool rounded_value = false) {
        std::string line = std::string(attribute) + " " + fmt::plain(value);
        if (rounded_value && std::isfinite(value) && static_cast<double>(rounded()) != value)
            line += " (rounded " + count_text(static_cast<double>(rounded())) + ")";
        OM_MESSAGE_LINE(line + " " + std::string(bound));
        failed(text);
    };
    // A count past what the program numbers in 32 bits: its own reason, as the value was given.
    auto too_large = [&](const char* attribute, const std::string& what, long long largest) {
        refused("The " + std::string(attribute) + " " + count_text(value) + " is more than the largest " + what + ", " +
                std::to_string(largest));
    };

    if (given("accuracy")) {
        // Zero is refused as a negative value is: no optimiser ever reaches it. The line below the
        // text says which bound the value missed.
        if (!(value > 0.0))
            return refused_value("Illegal negative required accuracy!", "accuracy",
                                 value == 0.0 ? "is not larger than 0" : "is less than 0");
        rec->accuracy = value;
    }
    if (given("deriv_approx_delta")) {
        // One range, the GUI's as well: above 0 and below 1 (setting_limits.h says why).
        constexpr optimiser_limits::OpenRange range = optimiser_limits::kDerivApproxDelta;
        if (!range.admits(value))
            return refused_value("Illegal step for forward difference derivative approximations!", "deriv_approx_delta",
                                 value < range.maximum || std::isnan(value)
                                     ? "is not larger than " + fmt::plain(range.minimum)
                                     : "is not less than " + fmt::plain(range.maximum));
        rec->deriv_approx_delta = value;
    }
    if (given("max_iterations")) {
        // Rounded first: 0.3 would otherwise become a limit of 0, which no optimiser can run with.
        if (rounded() < 1)
            return refused_value("The number of iterations must be larger than zero", "max_iterations",
                                 "is less than 1", true);
        if (rounded() > kMaxCount)
            return too_large("max_iterations", "number of iterations", kMaxCount);
        rec->max_iterations = static_cast<int>(rounded());
    }
    if (given("objective_measure")) {
        if (text == "minmax")
            rec->objective_measure = optim_code::measure_minmax;
        else if (text == "least_squares")
            rec->objective_measure = optim_code::measure_least_squares;
        else
            return failed("Illegal optimisation meassure >" + text + "<. Select 'minmax' or 'least_squares'");
    }
    if (given("optimisation_algorithm")) {
        int code = 0;
        if (text == "minmax")
            code = optim_code::minmax;
        else if (text == "least_squares")
            code = optim_code::least_squares;
        else if (text == "nm_simplex")
            code = optim_code::nm_simplex;
        else if (text == "genetic_algorithm")
            code = optim_code::genetic_algorithm;
        else
            return failed("Illegal optimisation algorithm >" + text + "<");
        if (code == optim_code::minmax && rec->objective_measure == optim_code::measure_least_squares)
            return failed("Minmax algorithm not fit for leastsq. problem");
        if (code == optim_code::least_squares && rec->objective_measure == optim_code::measure_minmax)
            return failed("Leastsq. algorithm not fit for minmax problem");
        rec->optimisation_algorithm = code;
    }
    if (given("autoscaling")) {
        if (text != "on" && text != "off")
            return failed("Illegal autoscaling selection >" + text + "<");
        rec->autoscaling = text == "on";
    }
    // ga_number_bits is read ahead of its turn (its check stays in its place below): the memory a
    // population needs is judged with the bits this set leaves, so that a larger population given
    // with fewer bits is not refused for the bits it replaces. Reading an attribute's given mark
    // clears it, so the mark is taken once, here.
    double bits_value = 0.0;
    const bool bits_given = ATT_INDEX(rec->tree, "ga_number_bits");
    if (bits_given) {
        std::string ignored;
        GET_GEN_ATT(rec->tree, "ga_number_bits", bits_value, ignored, st);
        if (st != 0)
            return failed("Error in generic element", true);
    }
    const long long bits_rounded = std::isfinite(bits_value) ? std::llround(std::clamp(bits_value, -1e9, 1e9)) : 0;
    const long long bits_this_set_leaves =
        bits_given && optimiser_limits::kGaNumberBits.admits(bits_rounded) ? bits_rounded : rec->ga_number_bits;
    // Each setting is stored as soon as it is checked; a refusal later in the same set has the
    // object manager put the whole set back, so that the population stays with the bits it was
    // checked with.
    // A population the memory cannot hold is refused here, before any run, for the variables known
    // now (at least one); the run checks it again with its own number of parameters.
    if (given("ga_population_size")) {
        const double p = std::isfinite(value) ? std::round(value) : value;  // halves away from zero
        if (!(p >= 1))
            return refused_value("The GA population size must be positive", "ga_population_size", "is less than 1",
                                 true);
        if (p > static_cast<double>(kMaxGaPopulation))
            return refused("The ga_population_size " + count_text(p) + " is more than the largest population, " +
                           std::to_string(kMaxGaPopulation));
        if (const std::optional<std::string> refusal =
                ga_memory_refusal(static_cast<long long>(p), known_parameters(rec->variables), bits_this_set_leaves))
            return refused(*refusal);
        rec->ga_population_size = static_cast<int>(p);
    }
    if (given("ga_generations")) {
        if (rounded() < 1)
            return refused_value("Number of GA generations must be positive", "ga_generations", "is less than 1", true);
        if (rounded() > kMaxGaGenerations)
            return too_large("ga_generations", "number of generations", kMaxGaGenerations);
        rec->ga_generations = static_cast<int>(rounded());
    }
    if (given("ga_mutation_probability")) {
        if (!(value >= 0.0 && value < 1.0))
            return refused_value("GA mutation probability must be in [0,1[", "ga_mutation_probability",
                                 value < 0.0 ? "is less than 0" : "is not less than 1");
        rec->ga_mutation_probability = value;
    }
    if (bits_given) {
        value = bits_value;
        constexpr optimiser_limits::ClosedCount bits = optimiser_limits::kGaNumberBits;
        if (!bits.admits(rounded()))
            return refused_value(optimiser_limits::ga_number_bits_refusal(), "ga_number_bits",
                                 rounded() < bits.minimum ? "is less than " + std::to_string(bits.minimum)
                                                          : "is more than " + std::to_string(bits.maximum),
                                 true);
        if (const std::optional<std::string> refusal =
                ga_memory_refusal(rec->ga_population_size, known_parameters(rec->variables), rounded()))
            return refused(*refusal);
        rec->ga_number_bits = static_cast<int>(rounded());
    }
    if (given("ga_seed"))
        rec->ga_seed = static_cast<int>(std::clamp(rounded(), -kMaxCount, kMaxCount));
    if (ATT_INDEX(rec->tree, "summary")) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_ATT(rec->tree, "summary", values, texts, n, st);
        if (st != 0 || n < 2)
            return failed("Error in generic element", true);
        rec->summary_status = word_of(texts[0]) == "on" ? optim_code::summary_on : optim_code::summary_off;
        const std::string file = word_of(texts[1]);
        if (file.empty())
            return failed("Illegal summary file name!");
        rec->summary_file = file;
    }
    if (given("iteration_log")) {
        if (text != "on" && text != "off")
            return failed("Illegal iteration log selection >" + text + "<");
        rec->iteration_log = text == "on";
    }
    if (status != 0)
        return;
    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");
    OM_SET_COMPLETE(number, true, st);
}

}  // namespace zoral
