// zoral-analysis on command files with the optimisation classes: refused settings, the variables'
// tables and their link to the targets, the checks before a run, and whole runs of every optimiser
// on a small horn whose optimum against horn-parameter goals is known in closed form: with the
// total length and the aperture radius as targets, the flare length is the target length less
// the feed, and the aperture radius is the target radius.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "optim/setting_limits.h"
#include "optim_e2e_support.h"
#include "special_files.h"
#include "util/fortran_format.h"

namespace {

using optim_test::has;
using optim_test::run_commands;
using optim_test::RunOutput;
namespace fs = std::filesystem;

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

const std::string& kHorn = optim_test::kFeedAndFlare;

// Aperture radius and flare length as variables; targets 100 mm total length and 25 mm radius.
const std::string kVariablesAndGoal =
    "command object vars create optimisation_variables\n"
    "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
    "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
    "command object g create optimisation_goals_horn_parameters\n"
    "command object g set ( source : ref(horn1), "
    "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
    "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n";

std::string manager(const std::string& settings)
{
    return "command object om create optimisation_manager\n"
           "command object om set ( variables : ref(vars), goals : sequence(ref(g)), " +
           settings + " )\n";
}

// The flare profile's output radius and length after the run, in mm, from its written object.
bool flare_after(const zoral_test::ScratchDir& dir, const std::string& file, double& radius, double& length)
{
    const std::string text = dir.read(file);
    std::smatch m;
    static const std::regex r("output_radius *: *([-0-9.eE+]+) *mm"), l("length *: *([-0-9.eE+]+) *mm");
    const std::size_t at = text.find("flare_profile");
    if (at == std::string::npos)
        return false;
    const std::string tail = text.substr(at);
    if (!std::regex_search(tail, m, r))
        return false;
    radius = std::stod(m[1].str());
    if (!std::regex_search(tail, m, l))
        return false;
    length = std::stod(m[1].str());
    return true;
}

TEST(OptimisationManagerE2E, RefusedSettingsAreReported)
{
    struct Case {
        const char* settings;
        const char* message;
    };
    const Case cases[] = {
        {"accuracy : -1", "Illegal negative required accuracy!"},
        {"accuracy : 0", "Illegal negative required accuracy!\n accuracy 0 is not larger than 0"},
        {"deriv_approx_delta : -1", "Illegal step for forward difference derivative approximations!"},
        {"max_iterations : 0.3", "The number of iterations must be larger than zero"},
        {"objective_measure : least_squares, optimisation_algorithm : minmax",
         "Minmax algorithm not fit for leastsq. problem"},
        {"optimisation_algorithm : least_squares", "Leastsq. algorithm not fit for minmax problem"},
        {"ga_number_bits : 64.5", "Unrealistic no. of bits for GA - best between 8 and 64"},
        {"ga_number_bits : 7.4", "Unrealistic no. of bits for GA - best between 8 and 64"},
        {"ga_mutation_probability : 1", "GA mutation probability must be in [0,1["},
        {"ga_population_size : 0.4", "The GA population size must be positive"},
        {"summary : struct(status : off, summary_file : \" \")", "Illegal summary file name!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const zoral_test::ScratchDir dir("zoral_optim_set_");
        const RunOutput r = run_commands(dir, std::string("command object om create optimisation_manager\n"
                                                          "command object om set ( ") +
                                                  c.settings + " )\n");
        EXPECT_TRUE(has(r.screen, "ERROR: Message from object om\n " + std::string(c.message))) << r.screen;
    }
    // The values at the bounds are taken; a word the manager does not answer is refused after them.
    const zoral_test::ScratchDir dir("zoral_optim_set_ok_");
    const RunOutput ok = run_commands(dir,
                                      "command object om create optimisation_manager\n"
                                      "command object om set ( ga_number_bits : 64.4, ga_mutation_probability : 0, "
                                      "objective_measure : least_squares, optimisation_algorithm : nm_simplex )\n"
                                      "command object om frobnicate\n");
    EXPECT_EQ(ok.exit_status, 1) << ok.screen;
    EXPECT_EQ(zoral_test::error_reports(ok.screen),
              " ERROR: Message from object om\n Illegal message\n Message not answered: frobnicate\n"
              " Command file t.kmd line 3\n \n")
        << ok.screen;
}

// The derivative accuracy is a relative step above 0 and below 1 (the rule the GUI's field takes its
// limits from): each value past it is refused at the set, naming the attribute, the value and the
// bound. The rows at the rule's own bounds follow the rule.
TEST(OptimisationManagerE2E, TheDerivativeAccuracyIsRefusedPastItsBounds)
{
    const std::string text =
        "ERROR: Message from object om\n Illegal step for forward difference derivative "
        "approximations!\n deriv_approx_delta ";
    constexpr zoral::optimiser_limits::OpenRange range = zoral::optimiser_limits::kDerivApproxDelta;
    const std::string maximum = zoral::fmt::plain(range.maximum), minimum = zoral::fmt::plain(range.minimum);
    struct Case {
        std::string value, refusal;  // no refusal: taken
    };
    const Case cases[] = {
        {"1", "1 is not less than 1"},
        {"2", "2 is not less than 1"},
        {"1e308", "1e+308 is not less than 1"},
        {"0", "0 is not larger than 0"},
        {"-1", "-1 is not larger than 0"},
        {"0.5", ""},
        {"1e-7", ""},
        {maximum, maximum + " is not less than " + maximum},
        {minimum, minimum + " is not larger than " + minimum},
        {zoral::fmt::plain(std::nextafter(range.maximum, range.minimum)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const zoral_test::ScratchDir dir("zoral_optim_set_delta_");
        const RunOutput r = run_commands(dir,
                                         "command object om create optimisation_manager\n"
                                         "command object om set ( deriv_approx_delta : " +
                                             c.value + " )\n");
        if (c.refusal.empty()) {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_FALSE(has(r.screen, "ERROR")) << r.screen;
        } else {
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_TRUE(has(r.screen, text + c.refusal +
                                          "\n Command file t.kmd line 2\n \n ERROR: Message from object om\n"
                                          " Not able to execute message.\n Command file t.kmd line 2\n"))
                << r.screen;
        }
    }
    // A value that is no number is refused by the attribute check before the set sees it; the
    // check names the bound as well, in the rule's words.
    for (const std::string value : {"nan", "inf", "-inf", "1e999", "abc"}) {
        SCOPED_TRACE(value);
        const zoral_test::ScratchDir dir("zoral_optim_set_delta_");
        const RunOutput r = run_commands(dir,
                                         "command object om create optimisation_manager\n"
                                         "command object om set ( deriv_approx_delta : " +
                                             value + " )\n");
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(has(r.screen, " ERROR:\n Attribute must be a REAL without unit!\n deriv_approx_delta " + value +
                                      " is not " + zoral::optimiser_limits::open_range_text(range) +
                                      "\n Attribute  : deriv_approx_delta\n In object  : om\n"
                                      " Of class   : optimisation_manager\n \n"))
            << r.screen;
    }
    EXPECT_EQ(zoral::optimiser_limits::open_range_text(range), "a number above 0 and below 1");
}

// A set that refuses one of its values keeps none of them: typed at the console, where a refusal
// does not end the session, a population given beside a refused number of generations is not the
// population of the next run, which keeps the one set before (4 individuals over 2 generations and
// the start: 12 evaluations, where the 6 of the refused set would give 18). Zero accuracy is refused
// as a negative one is.
TEST(OptimisationManagerE2E, ARefusedSetKeepsNoneOfItsValues)
{
    const zoral_test::ScratchDir dir("zoral_optim_set_kept_");
    dir.write("t.kmd", "prompt\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.stdin_text = kHorn + kVariablesAndGoal +
                         manager("optimisation_algorithm : genetic_algorithm, ga_seed : 3") +
                         "command object om set ( ga_population_size : 4 )\n"
                         "command object om set ( ga_population_size : 6, ga_generations : 0 )\n"
                         "command object om set ( accuracy : 0 )\n"
                         "command object om set ( ga_generations : 2 )\n"
                         "command object om get_optimum\nquit\n";
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;  // the refusals were errors
    const std::vector<std::string> after =
        zoral_test::lines_after(dir.read("t.log"), "ZORAL>command object om set ( ga_population_size : 6");
    const std::vector<std::string> refusals = {"ERROR: Message from object om",
                                               "Number of GA generations must be positive",
                                               "ga_generations 0 is less than 1",
                                               "",
                                               "ERROR: Message from object om",
                                               "Not able to execute message.",
                                               "",
                                               "ZORAL>command object om set ( accuracy : 0 )",
                                               "ERROR: Message from object om",
                                               "Illegal negative required accuracy!",
                                               "accuracy 0 is not larger than 0",
                                               "",
                                               "ERROR: Message from object om",
                                               "Not able to execute message.",
                                               "",
                                               "ZORAL>command object om set ( ga_generations : 2 )"};
    ASSERT_GE(after.size(), refusals.size()) << dir.read("t.log");
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(refusals.size())), refusals);
    const std::string summary = dir.read("optim_summary.osm");
    EXPECT_TRUE(has(summary, "Number of generations:         2\n")) << summary;
    EXPECT_TRUE(has(summary, "Number of function evals.:    12\n")) << summary;
}

// A refused set changes nothing, the manager's completeness and saved mark included: typed at the
// console, a set that refuses its number of generations leaves the manager listed as complete as
// before, unsaved or saved as it was, and the object file written after it is the one a session
// without the refused set writes.
TEST(OptimisationManagerE2E, ARefusedSetLeavesTheManagerAsItWas)
{
    const auto session = [](const zoral_test::ScratchDir& dir, const std::string& save, const std::string& refused) {
        dir.write("t.kmd", "prompt\n");
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
        options.stdin_text =
            "command object om create optimisation_manager\n"
            "command object om set ( ga_population_size : 4 )\n" +
            save + "browse objects\n" + refused + "browse objects\nfiles write all om.kob\nquit\n";
        return zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    };
    const std::string refusal = "command object om set ( ga_population_size : 6, ga_generations : 0 )\n";
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved before the refused set" : "unsaved");
        const std::string save = saved ? "files write all saved.kob\n" : "";
        const zoral_test::ScratchDir plain("zoral_optim_refused_complete_"), refused("zoral_optim_refused_complete_");
        const zoral_test::RunResult without = session(plain, save, "");
        const zoral_test::RunResult with = session(refused, save, refusal);
        EXPECT_EQ(without.exit_status, 0) << without.out;
        EXPECT_EQ(with.exit_status, 1) << with.out;  // the refusal was an error
        const std::string listing =
            " MESSAGE: The objects are:\n"
            " No.  Name                       Class                    Status\n"
            " " +
            std::string(78, '-') + "\n 1    om                         optimisation_manager     " +
            (saved ? "complete    (saved)\n" : "complete    (unsaved)\n") + " End of list.\n";
        EXPECT_EQ(count(with.out, listing), 2) << with.out;
        EXPECT_TRUE(has(with.out, listing +
                                      " \n \n ZORAL> ERROR: Message from object om\n"
                                      " Number of GA generations must be positive\n"
                                      " ga_generations 0 is less than 1\n \n"
                                      " ERROR: Message from object om\n"
                                      " Not able to execute message.\n \n ZORAL>" +
                                      listing))
            << with.out;
        EXPECT_EQ(refused.read("om.kob"), plain.read("om.kob"));
    }
}

// The bits given beside a refused value are not kept either, and the run judges its memory with the
// bits of before: 1e7 chromosomes of 64 bits fit for the one parameter known when they are set, not
// for the two the run has, so the run is refused naming 64 bits (with the 8 bits of the refused set
// it would start a population of ten million). Under an address-space limit, so that the memory
// available is about the same on every machine.
TEST(OptimisationManagerE2E, ARefusedSetKeepsNoneOfItsBits)
{
    const zoral_test::ScratchDir dir("zoral_optim_set_bits_");
    dir.write("t.kmd", "prompt\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.address_space_limit = 4'000'000'000LL;
    options.deadline_seconds = 120;  // a run that started its population fails here instead of hanging
    options.stdin_text = kHorn + kVariablesAndGoal +
                         "command object om create optimisation_manager\n"
                         "command object om set ( optimisation_algorithm : genetic_algorithm, "
                         "ga_population_size : 1e7, ga_generations : 1, ga_number_bits : 64 )\n"
                         "command object om set ( ga_number_bits : 8, "
                         "summary : struct(status : off, summary_file : \" \") )\n"
                         "command object om set ( variables : ref(vars), goals : sequence(ref(g)) )\n"
                         "command object om get_optimum\nquit\n";
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_FALSE(r.timed_out) << "the run started its population";
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::string log = std::regex_replace(dir.read("t.log"), std::regex("than the [0-9.]+ GB"), "than the * GB");
    EXPECT_TRUE(has(log,
                    "ZORAL>command object om set ( ga_number_bits : 8, summary : struct(status : off, "
                    "summary_file : \" \") )\n"
                    "ERROR: Message from object om\n"
                    "Illegal summary file name!\n"))
        << log;
    EXPECT_TRUE(has(log,
                    "ZORAL>command object om get_optimum\n"
                    "ERROR: Message from object om\n"
                    "The genetic algorithm needs about 5.2 GB of memory for a population of 10000000\n"
                    "(ga_population_size) of 2 parameters of 64 bits (ga_number_bits), more than the\n"))
        << log;
}

TEST(OptimisationVariablesE2E, TablesAreCheckedRowByRow)
{
    struct Case {
        const char* settings;
        const char* message;
    };
    const Case cases[] = {
        {"explicit_variables : table(\"x1\" \"p1\" \"radius\" 5 5)",
         "Explicit_variables (no. 1): Lower bound must be less than upper bound!"},
        {"explicit_variables : table(\"x1\" \"p1\" \"radius\" 0 0)",
         "Explicit_variables (no. 1): Lower bound must be less than upper bound!"},
        {"explicit_variables : table(\"x1\" \"p1\" \"a(1.5)\" 0 1)", "Illegal path to real attribute(s)!"},
        {"independent_variables : table(\"t\" 1 2 2)",
         "Independent_variables (no. 1): Lower bound must be less than upper bound!"},
        {"dependent_parameters : table(\"p1\" \"radius\" \" \")",
         "Dependent_parameters (no. 1): Missing Var.ID, target object name or att.path!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const zoral_test::ScratchDir dir("zoral_optim_vars_");
        const RunOutput r = run_commands(dir, std::string("command object vars create optimisation_variables\n"
                                                          "command object vars set ( ") +
                                                  c.settings + " )\n");
        EXPECT_TRUE(has(r.screen, c.message)) << r.screen;
    }
    // Bounds of 1e-70 and -1e-70 on an independent variable mean "no bounds" and are accepted.
    const zoral_test::ScratchDir dir("zoral_optim_vars_ok_");
    const RunOutput r =
        run_commands(dir,
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( independent_variables : table(\"t\" 1 1e-70 -1e-70) )\n");
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
}

TEST(PatternTemplateE2E, PointsAreChecked)
{
    struct Case {
        const char* points;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"table(0 0 10 -3 30 -20)", ""},
        {"table(0 0)", "At least two data points must be defined."},
        {"table(10 0 10 -5)", "Error in data point number 2:"},
        {"table(0 0 20 -5 10 -6)", "Error in data point number 3:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const zoral_test::ScratchDir dir("zoral_optim_template_");
        const RunOutput r = run_commands(dir, std::string("command object t create pattern_template\n"
                                                          "command object t set ( template : ") +
                                                  c.points + " )\n");
        if (*c.message == '\0') {
            EXPECT_FALSE(has(r.screen, "ERROR")) << r.screen;
        } else {
            EXPECT_TRUE(has(r.screen, c.message)) << r.screen;
        }
        if (std::string(c.message).rfind("Error in data point", 0) == 0) {
            EXPECT_TRUE(has(r.screen, "The theta-value must be larger than the previous theta-value.")) << r.screen;
        }
    }
}

// A goal's template that names an object of another class: the run stops before any analysis with
// the report on that object, so the user learns which name is no template.
TEST(PatternTemplateE2E, ATemplateOfAnotherClassIsNamed)
{
    const zoral_test::ScratchDir dir("zoral_optim_not_a_template_");
    const std::string commands = kHorn +
                                 "command object g5 create optimisation_goals_radiation_pattern\n"
                                 "command object g5 set ( source : ref(horn1), "
                                 "co_polar_template : table(1 \"flare_profile\" 1 minimise) )\n"
                                 "command object vars create optimisation_variables\n"
                                 "command object vars set ( explicit_variables : table("
                                 "\"a\" \"flare_profile\" \"output_radius\" 15 30) )\n"
                                 "command object om create optimisation_manager\n"
                                 "command object om set ( variables : ref(vars), goals : sequence(ref(g5)), "
                                 "max_iterations : 2 )\n"
                                 "command object om get_optimum\n";
    const RunOutput r = run_commands(dir, commands);
    const int line = count(commands, "\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(
        has(r.screen, " ERROR: Message from object flare_profile\n Illegal class name\n Command file t.kmd line " +
                          std::to_string(line) +
                          "\n \n ERROR: Message from object om\n"
                          " Not able to execute message.\n"))
        << r.screen;
    EXPECT_FALSE(has(r.screen, "internal error")) << r.screen;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "horn1.edi"));
}

// send_x writes 1800 and 900 in the target's own unit and sends it "set" once per variable.
TEST(OptimisationVariablesE2E, SendAndGetReachTheTargets)
{
    const zoral_test::ScratchDir dir("zoral_optim_send_x_");
    const RunOutput r =
        run_commands(dir,
                     "command object p1 create linear_profile\n"
                     "command object p1 set ( input_radius : 10 mm, output_radius : 20 mm, length : 50 mm )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table("
                     "\"x1\" \"p1\" \"input_radius\" -1e99 1e99 \"x2\" \"p1\" \"output_radius\" -1e99 1e99) )\n"
                     "command object vars send_x\n"
                     "command object vars get_x\n"
                     "files write all after.kob\n");
    EXPECT_TRUE(has(r.screen, "x1,x2: 1800 900")) << r.screen;
    const std::string kob = dir.read("after.kob");
    EXPECT_TRUE(std::regex_search(kob, std::regex("input_radius *: *1800(\\.0*)? *mm"))) << kob;
    EXPECT_TRUE(std::regex_search(kob, std::regex("output_radius *: *900(\\.0*)? *mm"))) << kob;
}

// Each variables object evaluates its transforms over its own names: another object, set later with
// the same names in the other order, does not make vars' x stand for its second element.
TEST(OptimisationVariablesE2E, TransformsUseTheirOwnObjectsNames)
{
    const zoral_test::ScratchDir dir("zoral_optim_own_names_");
    const RunOutput r =
        run_commands(dir,
                     "command object p1 create linear_profile\n"
                     "command object p1 set ( input_radius : 10 mm, output_radius : 20 mm, length : 50 mm )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table("
                     "\"x\" \"p1\" \"input_radius\" -1e99 1e99 \"y\" \"p1\" \"output_radius\" -1e99 1e99), "
                     "dependent_parameters : table(\"p1\" \"length\" \"x\") )\n"
                     "command object other create optimisation_variables\n"
                     "command object other set ( explicit_variables : table("
                     "\"y\" \"p1\" \"input_radius\" -1e99 1e99 \"x\" \"p1\" \"output_radius\" -1e99 1e99) )\n"
                     "command object vars send_x\n"
                     "files write all after.kob\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // x = 1800 and y = 900 in vars' order; the length follows x.
    const std::string kob = dir.read("after.kob");
    EXPECT_TRUE(has(kob,
                    "  input_radius     : 1800.0 mm,\n  output_radius    : 900.0 mm,\n"
                    "  length           : 1800.0 mm\n"))
        << kob;
}

// A long transform is evaluated whole: its first 132 characters, "x+0+...+00", parse on their own
// and would give x alone; the whole text adds 1000.
TEST(OptimisationVariablesE2E, ALongTransformIsEvaluatedWhole)
{
    std::string transform = "x";
    for (int i = 0; i < 65; ++i)
        transform += "+0";
    transform += "0+1000";
    ASSERT_GT(transform.size(), 132u);
    const zoral_test::ScratchDir dir("zoral_optim_long_transform_");
    const RunOutput r =
        run_commands(dir,
                     "command object p1 create linear_profile\n"
                     "command object p1 set ( input_radius : 10 mm, output_radius : 20 mm, length : 50 mm )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table("
                     "\"x\" \"p1\" \"input_radius\" -1e99 1e99 \"y\" \"p1\" \"output_radius\" -1e99 1e99), "
                     "dependent_parameters : table(\"p1\" \"length\" \"" +
                         transform +
                         "\") )\n"
                         "command object vars send_x\n"
                         "files write all after.kob\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::string kob = dir.read("after.kob");
    EXPECT_TRUE(has(kob,
                    "  input_radius     : 1800.0 mm,\n  output_radius    : 900.0 mm,\n"
                    "  length           : 2800.0 mm\n"))
        << kob;
}

// The wide paths: "(:)" writes every element of a sequence, a table's "(0,j)" (like "(:,j)") writes
// column j of every row, and "(i,j)" one cell, the other rows kept; a read takes the first element.
TEST(OptimisationVariablesE2E, WidePathsWriteEveryElementTheyName)
{
    const zoral_test::ScratchDir dir("zoral_optim_wide_paths_");
    const RunOutput r =
        run_commands(dir,
                     "command object fr create frequency\n"
                     "command object fr set ( frequency_list : sequence(10 GHz, 11 GHz, 12 GHz, 13 GHz) )\n"
                     "command object t create pattern_template\n"
                     "command object t set ( template : table(0 0 10 -4 20 -15) )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table("
                     "\"x1\" \"fr\" \"frequency_list(:)\" -1e99 1e99 \"x2\" \"t\" \"template(0,2)\" -1e99 1e99), "
                     "dependent_parameters : table(\"t\" \"template(2,1)\" \"x1/120\") )\n"
                     "command object vars send_x\n"
                     "command object vars get_x\n"
                     "files write all after.kob\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // The first element of each written path reads back as written.
    EXPECT_TRUE(has(r.screen, " x1,x2: 1800 900\n")) << r.screen;
    const std::string kob = dir.read("after.kob");
    EXPECT_TRUE(has(kob, "frequency_list   : sequence(1800.0 GHz,1800.0 GHz,1800.0 GHz,1800.0 GHz)\n")) << kob;
    // Every level 900; the second angle 1800 / 120 = 15 degrees, the first and last kept.
    const std::size_t at = kob.find("template         : table");
    ASSERT_NE(at, std::string::npos) << kob;
    std::istringstream rows(kob.substr(at));
    std::string head, open;
    std::getline(rows, head);
    std::getline(rows, open);
    const double expected[3][2] = {{0, 900}, {15, 900}, {20, 900}};
    for (const auto& point : expected) {
        double theta = 0, level = 0;
        ASSERT_TRUE(rows >> theta >> level) << kob;
        EXPECT_DOUBLE_EQ(theta, point[0]);
        EXPECT_DOUBLE_EQ(level, point[1]);
    }
}

TEST(OptimisationRunE2E, ChecksBeforeAnyAnalysis)
{
    struct Case {
        const char* what;
        const char* variables;
        const char* message;
    };
    const Case cases[] = {
        {"duplicate names",
         "explicit_variables : table(\"x1\" \"flare_profile\" \"output_radius\" 15 30 "
         "\"x1\" \"flare_profile\" \"length\" 40 100)",
         "Duplicate optim. variable ID's >x1< in vars"},
        {"one value twice",
         "explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
         "\"b\" \"flare_profile\" \"output_radius\" 15 30)",
         "Dupplicate attribute path specifications for"},
        {"unknown attribute", "explicit_variables : table(\"a\" \"flare_profile\" \"radius\" 15 30)",
         "Explicit var. spec. no. 1: Unknown attribute >radius<"},
        {"start below its bound", "explicit_variables : table(\"x1\" \"flare_profile\" \"output_radius\" 21 30)",
         "Initial value optim. parameter x1 < lower bound"},
        {"a variable the goal does not feel",
         "explicit_variables : table(\"x1\" \"feed\" \"radius\" 5 30), independent_variables : table(\"t\" 1 0 2)",
         "Objective function doesn't depend on any of the independent variables specif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_optim_checks_");
        const RunOutput r =
            run_commands(dir, kHorn +
                                  "command object vars create optimisation_variables\n"
                                  "command object vars set ( " +
                                  std::string(c.variables) +
                                  " )\n"
                                  "command object g create optimisation_goals_horn_parameters\n"
                                  "command object g set ( source : ref(horn1), total_length : struct(status : on, "
                                  "goal : 100 mm, weight : 1, action : target) )\n" +
                                  manager("max_iterations : 5") + "command object om get_optimum\n");
        EXPECT_TRUE(has(r.screen, c.message)) << r.screen;
        EXPECT_FALSE(has(r.screen, "Optimisation initiated")) << r.screen;  // no evaluation was made
    }
}

TEST(OptimisationRunE2E, GeneticAlgorithmNeedsBounds)
{
    const zoral_test::ScratchDir dir("zoral_optim_ga_bounds_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object vars create optimisation_variables\n"
                 "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" "
                 "\"output_radius\" -1e99 1e99) )\n"
                 "command object g create optimisation_goals_horn_parameters\n"
                 "command object g set ( source : ref(horn1), aperture_radius : struct(status : on, "
                 "goal : 25 mm, weight : 1, action : target) )\n" +
                 manager("optimisation_algorithm : genetic_algorithm") + "command object om get_optimum\n");
    EXPECT_TRUE(has(r.screen, "GA requires sensible lower and upper bounds on all parameters!")) << r.screen;
    EXPECT_FALSE(has(r.screen, "Optimisation initiated")) << r.screen;
}

struct AlgorithmCase {
    const char* name;
    const char* settings;
    double tolerance;  // relative, against the closed-form optimum
    const char* line1;
};

class OptimiserRuns : public ::testing::TestWithParam<AlgorithmCase> {};

// Every optimiser reaches the closed-form optimum (25 mm, 80 mm), ends with its termination lines,
// leaves the best point in the model and writes its log and summary.
TEST_P(OptimiserRuns, ReachTheClosedFormOptimum)
{
    const AlgorithmCase& c = GetParam();
    const zoral_test::ScratchDir dir(std::string("zoral_optim_run_") + c.name + "_");
    const RunOutput r =
        run_commands(dir, kHorn + kVariablesAndGoal + manager(std::string(c.settings) + ", iteration_log : on") +
                              "files write all geometry_orig.kob\n"
                              "command object om get_optimum\n"
                              "files write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.out, "Optimisation initiated")) << r.out;
    EXPECT_TRUE(has(r.screen, c.line1)) << r.screen;
    double radius = 0, length = 0;
    ASSERT_TRUE(flare_after(dir, "best.kob", radius, length)) << dir.read("best.kob");
    EXPECT_NEAR(radius, 25.0, 25.0 * c.tolerance) << r.screen;
    EXPECT_NEAR(length, 80.0, 80.0 * c.tolerance) << r.screen;

    // The log: header, then one line per evaluation of 6 + 17 (n + 1) + 4 characters, the first "Best".
    const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "ZORAL_OPTIM iteration sequence");
    EXPECT_EQ(log[1], "Kob-file:geometry_orig.kob");
    EXPECT_EQ(log[2], "     2 (No of optim. params)");
    EXPECT_EQ(log[3].substr(0, 6), "    0 ");
    EXPECT_EQ(log[3].substr(log[3].size() - 4), "Best");
    for (std::size_t i = 3; i < log.size(); ++i)
        EXPECT_EQ(log[i].size(), 61u) << log[i];
    // The first line holds the start point, 20 mm and 60 mm (the GA starts from its own population).
    if (std::string(c.name) != "genetic_algorithm") {
        EXPECT_EQ(log[3].substr(0, 40), "    0     20.000000        60.000000    ") << log[3];
    }

    const std::vector<std::string> summary = zoral_test::lines(dir.read("optim_summary.osm"));
    ASSERT_GT(summary.size(), 10u);
    EXPECT_EQ(summary[0], std::string(22, ' ') + "ZORAL Optimisation Summary");
    EXPECT_EQ(summary[1], std::string(19, ' ') + std::string(32, '*'));
    EXPECT_TRUE(zoral_test::has_in_order(
        summary, {" ", "Project data:", "=============", " ", "Kob file     : geometry_orig.kob",
                  "Iteration log: geometry_orig_iteration.log"}));
    bool date_line = false;
    for (const std::string& l : summary)
        if (l.rfind("Date & Time  : ", 0) == 0) {
            date_line = true;
            EXPECT_EQ(l.size(), 95u);
            EXPECT_TRUE(
                std::regex_search(l, std::regex("^Date & Time  : \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ ")));
        }
    EXPECT_TRUE(date_line);
    EXPECT_TRUE(zoral_test::has_in_order(
        summary, {"Horn geometry summary:", " Horn-section:", "  horn", "Optimisation Variables Summary:",
                  "Optimisation Goals Summary:", "Table of Residuals:", "Optimisation summary:"}))
        << dir.read("optim_summary.osm");
}

INSTANTIATE_TEST_SUITE_P(
    FourAlgorithms, OptimiserRuns,
    ::testing::Values(AlgorithmCase{"minmax", "max_iterations : 60", 1e-3, "Iteration successful:"},
                      AlgorithmCase{"least_squares",
                                    "objective_measure : least_squares, optimisation_algorithm : least_squares, "
                                    "max_iterations : 40, accuracy : 1e-8",
                                    1e-3, "Iteration successful"},
                      AlgorithmCase{"nm_simplex",
                                    "optimisation_algorithm : nm_simplex, max_iterations : 150, accuracy : 1e-10", 1e-3,
                                    "Iteration s"},
                      // 8 bits: cells of 15/256 mm and 60/256 mm; a short run gets within a few cells.
                      AlgorithmCase{"genetic_algorithm",
                                    "optimisation_algorithm : genetic_algorithm, ga_population_size : 12, "
                                    "ga_generations : 6, ga_number_bits : 8, ga_seed : 7",
                                    0.1, "Iteration stopped - specified"}),
    [](const ::testing::TestParamInfo<AlgorithmCase>& info) { return std::string(info.param.name); });

// A run that ends before its first complete analysis, or that cannot open its iteration log or its
// summary, fails the same way whichever optimiser runs: the reason with the file, the stopped end
// of the run instead of a success, and the command file abandoned with exit status 1.
TEST(OptimisationRunE2E, RunsThatCannotKeepTheirRecordOrAnalyseFail)
{
    const char* const drivers[][2] = {
        {"minmax", "max_iterations : 5"},
        {"least_squares", "objective_measure : least_squares, optimisation_algorithm : least_squares"},
        {"nm_simplex", "optimisation_algorithm : nm_simplex"},
        {"genetic_algorithm",
         "optimisation_algorithm : genetic_algorithm, ga_population_size : 4, ga_generations : 2, ga_seed : 7"},
    };
    struct Case {
        const char* what;
        const char* folder;    // made before the run, so that a file of that name cannot be written
        const char* settings;  // added to the manager's
        std::vector<std::string> reasons;
        bool evaluated;  // the run got as far as an evaluation
    };
    const Case cases[] = {
        {"the iteration log cannot be opened",
         "geometry_orig_iteration.log",
         ", iteration_log : on",
         {"ERROR: Can't open iteration log file! geometry_orig_iteration.log: Is a directory"},
         true},
        {"the first analysis fails", "horn1.edi", "", {"Error during analysis - optimisation stopped!"}, true},
        {"the summary cannot be opened",
         "",
         ", summary : struct(status : on, summary_file : \"nofolder/summary.osm\")",
         {"Can't open optimisation summary file:", "Cannot open file nofolder/summary.osm: No such file or directory"},
         false},
    };
    for (const auto& [driver, settings] : drivers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(driver) + ": " + c.what);
            const zoral_test::ScratchDir dir("zoral_optim_failed_run_");
            if (*c.folder)
                std::filesystem::create_directory(dir.path() / c.folder);
            const RunOutput r =
                run_commands(dir, kHorn + kVariablesAndGoal + manager(std::string(settings) + c.settings) +
                                      "files write all geometry_orig.kob\n"
                                      "command object om get_optimum\n"
                                      "files write all after.kob\n");
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            std::string unwrapped = r.screen;  // a long report line goes on in the next screen line
            for (std::size_t at; (at = unwrapped.find("\n ")) != std::string::npos;)
                unwrapped.replace(at, 2, " ");
            for (const std::string& reason : c.reasons)
                EXPECT_TRUE(has(unwrapped, reason)) << reason << "\n" << r.screen;
            EXPECT_FALSE(has(r.screen, "Iteration successful")) << r.screen;
            EXPECT_FALSE(has(r.screen, "due to user interaction")) << r.screen;
            EXPECT_FALSE(has(r.screen, "no. of generations reached")) << r.screen;
            EXPECT_EQ(has(r.screen, "Iteration stopped!"), c.evaluated) << r.screen;
            EXPECT_TRUE(has(r.screen, "Not able to execute message.")) << r.screen;
            EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
            EXPECT_FALSE(has(r.out, "===> Iteration no.")) << "no evaluation was complete";
        }
}

// An analysis that fails after the run has started (the feed radius follows the variable, the
// flare it joins does not, so the first step of the optimiser leaves a radius mismatch) stops the
// run as the first failing analysis does: the reason as a warning, the stopped end, the message's
// failure as an error, and the command file abandoned with exit status 1. The best point seen stays.
TEST(OptimisationRunE2E, AnAnalysisThatFailsLaterInTheRunFailsIt)
{
    const zoral_test::ScratchDir dir("zoral_optim_later_failure_");
    const std::string commands =
        kHorn +
        "command object vars create optimisation_variables\n"
        "command object vars set ( independent_variables : table(\"t\" 9.5 0 0), "
        "dependent_parameters : table(\"feed\" \"radius\" \"t\" \"flare_profile\" \"output_radius\" \"2*t\") )\n"
        "command object g create optimisation_goals_horn_parameters\n"
        "command object g set ( source : ref(horn1), "
        "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n" +
        manager("max_iterations : 5") + "command object om get_optimum\nfiles write all after.kob\n";
    const RunOutput r = run_commands(dir, commands);
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(has(r.screen, "===> Iteration no.     0")) << "the first evaluation was complete:\n" << r.screen;
    const std::string line = std::to_string(count(commands, "\n") - 1);  // the get_optimum line
    const std::string reports = zoral_test::error_reports(r.screen, true);
    const std::size_t own = reports.find(" WARNING: Message from object om\n");
    ASSERT_NE(own, std::string::npos) << reports;
    EXPECT_EQ(reports.substr(own),
              " WARNING: Message from object om\n"
              " Error during analysis - optimisation stopped!\n"
              " Command file t.kmd line " +
                  line +
                  "\n"
                  " \n"
                  " INFO: Iteration stopped!\n"
                  " \n"
                  " ERROR: Message from object om\n"
                  " Not able to execute message.\n"
                  " Command file t.kmd line " +
                  line +
                  "\n"
                  " \n"
                  " \n"
                  " ----- END OF TASKS -----     Completed at *\n"
                  " \n"
                  " INFO: 7 WARNINGS ENCOUNTERED.\n"
                  " Inspect the log-file for further details.\n"
                  " \n"
                  " \n");
    EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
}

// A log that opens but cannot take its lines (a full device) stops the run at its header, with the
// file and the system's reason, and fails the command file. The device itself is made under the
// log's name: a link to /dev/full there is refused, as every output that is a link is.
TEST(OptimisationRunE2E, IterationLogThatCannotBeWrittenStopsTheRun)
{
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        GTEST_SKIP() << "no full device here";
    const zoral_test::ScratchDir dir("zoral_optim_full_log_");
    if (::mknod((dir.path() / "geometry_orig_iteration.log").c_str(), S_IFCHR | 0666, full.st_rdev) != 0)
        GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
    const RunOutput r =
        run_commands(dir, kHorn + kVariablesAndGoal + manager("max_iterations : 5, iteration_log : on") +
                              "files write all geometry_orig.kob\n"
                              "command object om get_optimum\n"
                              "files write all after.kob\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(has(r.screen,
                    " ERROR: Can't write iteration log file!\n"
                    " geometry_orig_iteration.log: No space left on device\n"))
        << r.screen;
    EXPECT_TRUE(has(r.screen, " INFO: Iteration stopped!\n")) << r.screen;
    EXPECT_FALSE(has(r.screen, "Iteration successful")) << r.screen;
    EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
}

// The iteration log is named after the object file; a command file of that name is the run's own
// input and is never written over: the run is refused at the log's opening, with the file and the
// reason, and the command file keeps every byte.
TEST(OptimisationRunE2E, IterationLogNamedAsTheCommandFileIsRefused)
{
    const zoral_test::ScratchDir dir("zoral_optim_log_input_");
    const std::string commands = kHorn + kVariablesAndGoal + manager("max_iterations : 5, iteration_log : on") +
                                 "files write all geometry_orig.kob\n"
                                 "command object om get_optimum\n"
                                 "files write all after.kob\nquit\n";
    dir.write("geometry_orig_iteration.log", commands);
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    const zoral_test::RunResult r =
        zoral_test::run_in(dir.path(), {"geometry_orig_iteration.log", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(dir.read("geometry_orig_iteration.log"), commands);
    EXPECT_EQ(zoral_test::error_reports(r.out),
              " ERROR: Can't open iteration log file!\n"
              " Cannot write file geometry_orig_iteration.log: it is an input of this run\n"
              " \n"
              " INFO: Iteration stopped!\n"
              " \n"
              " ERROR: Message from object om\n"
              " Not able to execute message.\n"
              " Command file geometry_orig_iteration.log line 20\n"
              " \n");
    EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
}

// The iteration log and the summary of a run, named as a link, a FIFO with no reader or a FIFO with
// a reader: a link is refused before the run starts and the file it names stays byte for byte, a
// FIFO with no reader is refused at once, one with a reader is written in place as a plain file is.
// A run that waits for a reader is killed at the deadline and fails its row.
TEST(OptimisationRunE2E, IterationLogAndSummaryAreNeverWrittenThroughALinkNorWaitedFor)
{
    const zoral_test::ScratchDir dir("zoral_optim_special_files_");
    const std::string decoy = "a file of someone else's\n";
    const auto commands = [](const std::string& summary) {
        return kHorn + kVariablesAndGoal +
               manager("max_iterations : 2, iteration_log : on, summary : struct(status : on, summary_file : \"" +
                       summary + "\")") +
               "files write all g.kob\ncommand object om get_optimum\n";
    };
    const auto run = [&](const std::string& summary) {
        dir.write("t.kmd", commands(summary) + "quit\n");
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
        options.deadline_seconds = 60;
        return zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    };
    // What the files hold when they are plain, but for the dates.
    const zoral_test::RunResult plain = run("s.osm");
    ASSERT_EQ(plain.exit_status, 0) << plain.out;
    static const std::regex date("Date & Time  : [^\n]*");
    const auto undated = [](const std::string& text) { return std::regex_replace(text, date, "Date & Time  :"); };
    const std::string log = dir.read("g_iteration.log"), summary = undated(dir.read("s.osm"));
    ASSERT_FALSE(log.empty());
    ASSERT_FALSE(summary.empty());
    const fs::path log_path = dir.path() / "g_iteration.log";
    const fs::path fifo = dir.path() / "k.fifo";
    struct Row {
        const char* what;
        std::string summary;              // the summary file's name
        std::function<void()> place;      // puts the special file in place
        std::vector<std::string> report;  // in this order
    };
    const std::vector<Row> rows = {
        {"the summary as a link",
         "link.osm",
         [&] {
             dir.write("decoy", decoy);
             fs::create_symlink("decoy", dir.path() / "link.osm");
         },
         {" ERROR: Can't open optimisation summary file:",
          " Cannot open file link.osm: a symbolic link, which the program does not write",
          " through; name the file it links to, or remove the link"}},
        // Looked at only before the run (opening a FIFO and closing it would end a reader's input):
        // the write at its end finds no reader.
        {"the summary as a FIFO with no reader",
         "k.fifo",
         [&] { ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); },
         {" INFO: Iteration stopped!", " ERROR: Cannot open file k.fifo: a FIFO with no reader"}},
        {"the iteration log as a link",
         "s.osm",
         [&] {
             dir.write("decoy", decoy);
             fs::remove(log_path);
             fs::create_symlink("decoy", log_path);
         },
         {" ERROR: Can't open iteration log file!",
          " g_iteration.log: a symbolic link, which the program does not write through;",
          " name the file it links to, or remove the link"}},
        {"the iteration log as a FIFO with no reader",
         "s.osm",
         [&] {
             fs::remove(log_path);
             ASSERT_EQ(::mkfifo(log_path.c_str(), 0600), 0);
         },
         {" ERROR: Can't open iteration log file!", " g_iteration.log: a FIFO with no reader"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.place();
        const zoral_test::RunResult r = run(row.summary);
        EXPECT_FALSE(r.timed_out) << "the run waited for a reader";
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.out), row.report));
        EXPECT_FALSE(has(r.out, "Optimisation summary in file")) << r.out;
        if (dir.exists("decoy")) {
            EXPECT_EQ(dir.read("decoy"), decoy);
        }
        for (const fs::path& p : {dir.path() / "decoy", dir.path() / "link.osm", fifo, log_path})
            fs::remove(p);
    }
    // With a reader each is written in place, as the plain files were.
    for (const bool log_in_fifo : {false, true}) {
        SCOPED_TRACE(log_in_fifo ? "the iteration log as a FIFO with a reader" : "the summary as a FIFO with a reader");
        const fs::path path = log_in_fifo ? log_path : fifo;
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        zoral_test::FifoReader reader(path);
        ASSERT_TRUE(reader.ready());
        const zoral_test::RunResult r = run(log_in_fifo ? "s.osm" : "k.fifo");
        const std::string got = reader.stop();
        EXPECT_FALSE(r.timed_out) << "the run waited";
        EXPECT_EQ(r.exit_status, 0) << r.out;
        if (log_in_fifo)
            EXPECT_EQ(got, log);
        else
            EXPECT_EQ(undated(got), std::regex_replace(summary, std::regex("s\\.osm"), "k.fifo"));
        EXPECT_TRUE(fs::is_fifo(path));
        fs::remove(path);
    }
}

// The lines of a report message on the channel: its kind record, then each line as its length
// (a double) and its characters. Empty when the message is not a report.
std::vector<std::string> channel_lines(const std::string& m)
{
    static const char* const kinds[] = {"info", "warning", "error", "fatal", "message", "progress", "progress2", "ok"};
    std::vector<std::string> lines;
    bool report = false;
    for (const char* k : kinds)
        report = report || m.rfind(zoral_test::record(k), 0) == 0;
    if (!report)
        return lines;
    for (std::size_t at = 132; at + 8 <= m.size();) {
        double n = 0;
        std::memcpy(&n, m.data() + at, 8);
        at += 8;
        lines.push_back(m.substr(at, static_cast<std::size_t>(n)));
        at += static_cast<std::size_t>(n);
    }
    return lines;
}

// Reports of more than one line, as the console shows them (screen and log) and as the channel
// carries them: an added line follows the line it continues, the command's place in the command
// file comes after them, a line's leading blank stays, and the follow-up report of a failed message
// is shown. The channel carries the same lines without the console's header and place; the end of
// a run there is one progress line, line 1 and line 2 joined by a blank.
TEST(ReportLinesE2E, MultiLineReportsAreWholeOnScreenLogAndChannel)
{
    struct Case {
        const char* what;
        std::string setup, command;
        std::vector<std::string> console;  // as the log has them; the screen adds a blank column
        bool progress;                     // the channel carries the lines joined, as a progress line
    };
    const std::string ga = kHorn + kVariablesAndGoal +
                           manager(
                               "optimisation_algorithm : genetic_algorithm, ga_population_size : 2, "
                               "ga_generations : 1, ga_seed : 7");
    const Case cases[] = {
        {"a refused colour scale",
         "command object cp create currents_colour_plot\n",
         "command object cp set ( scaling : user_defined, scale_min : -1, scale_max : 1 )",
         {"ERROR: Message from object cp", "The minimum value on the colour scale must be larger than 0",
          "when linear scale is selected", "Command file t.kmd line 2", "", "ERROR: Message from object cp",
          "invalid message", "Command file t.kmd line 2", ""},
         false},
        {"a refused set of the manager",
         "command object om create optimisation_manager\n",
         "command object om set ( accuracy : -1 )",
         {"ERROR: Message from object om", "Illegal negative required accuracy!", "accuracy -1 is less than 0",
          "Command file t.kmd line 2", "", "ERROR: Message from object om", "Not able to execute message.",
          "Command file t.kmd line 2", ""},
         false},
        {"the end of a genetic algorithm's run",
         ga,
         "command object om get_optimum",
         {"INFO: Iteration stopped - specified", " no. of generations reached!", ""},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int line = static_cast<int>(zoral_test::lines(c.setup).size()) + 1;
        std::vector<std::string> console;
        for (std::string l : c.console) {
            if (l.rfind("Command file t.kmd line ", 0) == 0)
                l = "Command file t.kmd line " + std::to_string(line);
            console.push_back(l);
        }
        // Screen and log of a console run.
        const zoral_test::ScratchDir dir("zoral_report_lines_");
        const RunOutput r = run_commands(dir, c.setup + c.command + "\n");
        const std::vector<std::string> log = zoral_test::lines(dir.read("t.log"));
        const std::vector<std::string> screen = zoral_test::lines(r.screen);
        auto find_block = [](const std::vector<std::string>& all, const std::vector<std::string>& block) {
            for (std::size_t i = 0; i + block.size() <= all.size(); ++i)
                if (std::equal(block.begin(), block.end(), all.begin() + static_cast<std::ptrdiff_t>(i)))
                    return true;
            return false;
        };
        EXPECT_TRUE(find_block(log, console)) << dir.read("t.log");
        std::vector<std::string> on_screen;
        for (const std::string& l : console)
            on_screen.push_back(l.empty() ? " " : " " + l);
        EXPECT_TRUE(find_block(screen, on_screen)) << ::testing::PrintToString(screen);

        // The channel.
        std::vector<std::string> channel;
        for (const std::string& l : console) {
            if (l.rfind("Command file ", 0) == 0)
                continue;
            const std::size_t header = l.find(": Message from object ");
            channel.push_back(header == std::string::npos ? l : l.substr(0, header + 1));
        }
        if (c.progress) {
            const std::string line1 = console[0].substr(console[0].find(": ") + 2);
            channel = {"\n" + line1 + " " + console[1], ""};
        }
        const zoral_test::ScratchDir gdir("zoral_report_lines_gui_");
        zoral_test::GuiPeer gui;
        gui.start(gdir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        ASSERT_EQ(gui.receive(), zoral_test::record("ok"));
        for (const std::string& l : zoral_test::lines(c.setup)) {
            gui.send(l);
            ASSERT_TRUE(gui.receive()) << l;
        }
        gui.send(c.command);
        std::vector<std::string> received;
        for (int guard = 0; guard < 10000; ++guard) {
            const std::optional<std::string> m = gui.receive(60000);
            ASSERT_TRUE(m);
            const std::vector<std::string> lines = channel_lines(*m);
            if (!c.progress) {
                received = lines;
                break;
            }
            if (m->rfind(zoral_test::record("progress2"), 0) == 0 && !lines.empty() &&
                lines[0].find("Iteration stopped") != std::string::npos)
                received = lines;
            if (m->rfind(zoral_test::record("ok"), 0) == 0 || m->rfind(zoral_test::record("info"), 0) == 0 ||
                m->rfind(zoral_test::record("error"), 0) == 0)
                break;
        }
        EXPECT_EQ(received, channel);
        gui.send("quit");
        gui.receive();
        gui.wait_exit();
    }
}

// A goal beyond a bound: the optimum lies on the bound (30 mm) with objective (35 - 30) / 35. The
// best geometry written after the run, read again and analysed, gives the objective reported.
TEST(OptimisationRunE2E, ReloadedBestGeometryGivesTheReportedObjective)
{
    const zoral_test::ScratchDir dir("zoral_optim_reload_");
    const std::string goal =
        "command object vars create optimisation_variables\n"
        "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30) )\n"
        "command object g create optimisation_goals_horn_parameters\n"
        "command object g set ( source : ref(horn1), aperture_radius : struct(status : on, goal : 35 mm, weight : 1, "
        "action : target) )\n";
    const RunOutput first = run_commands(dir, kHorn + goal +
                                                  manager("objective_measure : least_squares, optimisation_algorithm : "
                                                          "least_squares, accuracy : 1e-10") +
                                                  "command object om get_optimum\nfiles write all best.kob\n");
    const std::string summary = dir.read("optim_summary.osm");
    const double expected = 5.0 / 35.0;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Final objective value: +([-0-9.E+]+)"))) << summary;
    EXPECT_NEAR(std::stod(m[1].str()), expected, 1e-6) << summary;
    // The variable rests on its upper bound, which the summary names.
    EXPECT_TRUE(std::regex_search(summary, std::regex("\\n    1    a +20\\.0000 +30\\.0000 +30\\.00000 +\\n")))
        << summary;

    const RunOutput again = run_commands(dir,
                                         "files read all best.kob\n"
                                         "command object om set ( max_iterations : 1 )\n"
                                         "command object om get_optimum\n");
    const std::string second = dir.read("optim_summary.osm");
    ASSERT_TRUE(std::regex_search(second, m, std::regex("Initial objective value: +([-0-9.E+]+)")))
        << second << again.screen;
    EXPECT_NEAR(std::stod(m[1].str()), expected, 1e-6) << second;
}

// An independent variable without bounds (stored as 0 and 0) moves the flare through a transform:
// length = 2 t, so the total length of 100 mm asks for t = 40. The run ends with the variable's start
// value at the point the horn kept, so that the next run starts from that horn.
TEST(OptimisationRunE2E, IndependentVariableThroughATransform)
{
    const zoral_test::ScratchDir dir("zoral_optim_independent_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object vars create optimisation_variables\n"
                 "command object vars set ( independent_variables : table(\"t\" 30 0 0), "
                 "dependent_parameters : table(\"flare_profile\" \"length\" \"2*t\") )\n"
                 "command object g create optimisation_goals_horn_parameters\n"
                 "command object g set ( source : ref(horn1), total_length : struct(status : on, goal : 100 mm, "
                 "weight : 1, action : target) )\n" +
                 manager("max_iterations : 40") + "command object om get_optimum\nfiles write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.screen, "Iteration successful:")) << r.screen;
    double radius = 0, length = 0;
    ASSERT_TRUE(flare_after(dir, "best.kob", radius, length)) << dir.read("best.kob");
    EXPECT_NEAR(length, 80.0, 80.0 * 1e-3);
    EXPECT_NEAR(radius, 20.0, 1e-9);  // not a variable
    const std::string best = dir.read("best.kob");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(best, m,
                                  std::regex("independent_variables\\s*:\\s*table\\s*\\(\\s*\"?t\"?\\s+([-0-9.eE+]+)")))
        << best;
    EXPECT_NEAR(std::stod(m[1].str()), length / 2, 1e-7 * length) << best;
}

// The simplex keeps to the bounds: a goal beyond the upper bound ends on the bound.
TEST(OptimisationRunE2E, SimplexStopsAtTheBound)
{
    const zoral_test::ScratchDir dir("zoral_optim_simplex_bound_");
    const RunOutput r = run_commands(
        dir,
        kHorn +
            "command object vars create optimisation_variables\n"
            "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30) )\n"
            "command object g create optimisation_goals_horn_parameters\n"
            "command object g set ( source : ref(horn1), aperture_radius : struct(status : on, goal : 35 mm, "
            "weight : 1, action : target) )\n" +
            manager("optimisation_algorithm : nm_simplex, max_iterations : 60") +
            "command object om get_optimum\nfiles write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    double radius = 0, length = 0;
    ASSERT_TRUE(flare_after(dir, "best.kob", radius, length)) << dir.read("best.kob");
    EXPECT_NEAR(radius, 30.0, 30.0 * 1e-3);
    EXPECT_LE(radius, 30.0);
}

// Whatever the derivative accuracy, every optimiser keeps the variables inside their bounds: the
// aperture radius is asked for at 10 mm, below its lower bound of 15 mm, from a start 1 mm under its
// upper bound, so that a relative step of 0.5 fits neither above nor below it. Every logged point,
// the summary's optimum and the design left in the model lie within the bounds, and the summary's
// "Active bound" names the bound where the optimum holds it (the gradient and simplex optimisers
// end on the lower bound; the GA's cells need not reach it, and it names a bound only where it is met).
TEST(OptimisationRunE2E, EveryOptimiserKeepsItsVariablesInsideTheirBounds)
{
    struct Variable {
        const char* name;
        double lower, upper;
    };
    const Variable variables[] = {{"a", 15, 21}, {"l", 40, 100}};
    const char* const optimisers[][2] = {
        {"minmax", "max_iterations : 20"},
        {"least_squares",
         "objective_measure : least_squares, optimisation_algorithm : least_squares, "
         "max_iterations : 20"},
        {"nm_simplex", "optimisation_algorithm : nm_simplex, max_iterations : 60"},
        {"genetic_algorithm",
         "optimisation_algorithm : genetic_algorithm, ga_population_size : 12, "
         "ga_generations : 6, ga_number_bits : 8, ga_seed : 7"},
    };
    for (const auto& optimiser : optimisers)
        for (const char* delta : {"0.5", "1e-7"}) {
            const std::string name = optimiser[0];
            SCOPED_TRACE(name + " at deriv_approx_delta " + delta);
            const zoral_test::ScratchDir dir("zoral_optim_in_bounds_");
            const RunOutput r = run_commands(
                dir,
                kHorn +
                    "command object vars create optimisation_variables\n"
                    "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" "
                    "\"output_radius\" 15 21 \"l\" \"flare_profile\" \"length\" 40 100) )\n"
                    "command object g create optimisation_goals_horn_parameters\n"
                    "command object g set ( source : ref(horn1), "
                    "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
                    "aperture_radius : struct(status : on, goal : 10 mm, weight : 1, action : target) )\n" +
                    manager(std::string(optimiser[1]) + ", deriv_approx_delta : " + delta + ", iteration_log : on") +
                    "files write all geometry_orig.kob\n"
                    "command object om get_optimum\n"
                    "files write all best.kob\n");
            ASSERT_EQ(r.exit_status, 0) << r.screen;

            // Every evaluated point of the log: its index, then one value per variable.
            const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
            ASSERT_GE(log.size(), 4u);
            for (std::size_t i = 3; i < log.size(); ++i) {
                std::istringstream in(log[i]);
                int index = 0;
                in >> index;
                for (const Variable& v : variables) {
                    double x = 0;
                    ASSERT_TRUE(in >> x) << log[i];
                    EXPECT_GE(x, v.lower) << v.name << ": " << log[i];
                    EXPECT_LE(x, v.upper) << v.name << ": " << log[i];
                }
            }

            // The summary's rows: index, name, start, optimum, then the active bound or "none".
            const std::string summary = dir.read("optim_summary.osm");
            for (std::size_t k = 0; k < std::size(variables); ++k) {
                const Variable& v = variables[k];
                std::smatch m;
                const std::regex row("\\n +" + std::to_string(k + 1) + " +" + v.name +
                                     " +([-0-9.E+]+) +([-0-9.E+]+) +([-0-9.E+]+|none) *\\n");
                ASSERT_TRUE(std::regex_search(summary, m, row)) << summary;
                const double optimum = std::stod(m[2].str());
                EXPECT_GE(optimum, v.lower) << v.name << "\n" << summary;
                EXPECT_LE(optimum, v.upper) << v.name << "\n" << summary;
                const std::string active = m[3].str();
                const double s = std::fabs(optimum);
                if (std::fabs(optimum - v.lower) / s < 1e-6)
                    EXPECT_EQ(active, "15.00000") << summary;
                else if (std::fabs(optimum - v.upper) / s < 1e-6)
                    EXPECT_NE(active, "none") << summary;
                else
                    EXPECT_EQ(active, "none") << summary;
                if (k == 0 && name != "genetic_algorithm")
                    EXPECT_EQ(active, "15.00000") << summary;  // the goal lies past the lower bound
            }

            // The design the model keeps is the summary's.
            double radius = 0, length = 0;
            ASSERT_TRUE(flare_after(dir, "best.kob", radius, length)) << dir.read("best.kob");
            EXPECT_GE(radius, 15.0);
            EXPECT_LE(radius, 21.0);
            EXPECT_GE(length, 40.0);
            EXPECT_LE(length, 100.0);
        }
}

// The GA's evaluation count is P + G (2 floor((P + 1) / 4) + 2), whatever the horn.
TEST(OptimisationRunE2E, GeneticAlgorithmCountsItsEvaluations)
{
    const zoral_test::ScratchDir dir("zoral_optim_ga_count_");
    const RunOutput r =
        run_commands(dir, kHorn + kVariablesAndGoal +
                              manager("optimisation_algorithm : genetic_algorithm, ga_population_size : 4, "
                                      "ga_generations : 2, ga_seed : 3") +
                              "command object om get_optimum\n");
    const std::string summary = dir.read("optim_summary.osm");
    EXPECT_TRUE(has(summary, "Number of generations:         2\n")) << summary;
    EXPECT_TRUE(has(summary, "Number of function evals.:    12\n")) << summary;
    EXPECT_TRUE(has(r.screen, " no. of generations reached!")) << r.screen;
}

// The genetic algorithm at its defaults, 10 generations of 50: every generation runs and is
// reported, P + G (2 floor((P + 1) / 4) + 2) = 310 evaluations, within the run's own limit of
// (G + 1) P = 550 and whatever max_iterations says (its default of 200 bounds the other optimisers
// only). The initial population's 50 evaluations, then each generation's 26 children; the log
// holds all 310 points.
TEST(OptimisationRunE2E, TenGenerationsOfFiftyAllRun)
{
    const zoral_test::ScratchDir dir("zoral_optim_ga_generations_");
    const RunOutput r = run_commands(dir, kHorn + kVariablesAndGoal +
                                              manager("optimisation_algorithm : genetic_algorithm, ga_seed : 5, "
                                                      "iteration_log : on") +
                                              "files write all geometry_orig.kob\ncommand object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(count(r.screen, "===> Initialisation, New chrom. #"), 50) << r.screen;
    for (int g = 1; g <= 10; ++g) {
        SCOPED_TRACE("generation " + std::to_string(g));
        const std::string head = "===> Generation # " + zoral::fmt::i_field(g, 5) + ", New chrom. # ";
        EXPECT_EQ(count(r.screen, head), 26);
        EXPECT_TRUE(has(r.screen, head + "   26, Best Func. value:")) << r.screen;
    }
    EXPECT_TRUE(has(r.screen, "\n INFO: Iteration stopped - specified\n  no. of generations reached!\n")) << r.screen;
    const std::string summary = dir.read("optim_summary.osm");
    EXPECT_TRUE(has(summary, "Number of generations:        10\nNumber of function evals.:   310\n")) << summary;
    const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
    ASSERT_EQ(log.size(), 3u + 310u);
    for (int i = 0; i < 310; ++i)
        EXPECT_EQ(log[3 + i].substr(0, 6), zoral::fmt::i_field(i, 5) + " ") << log[3 + i];
}

namespace {

// One line of the iteration log of a run of two variables: its number, the point, the objective
// and whether it is marked "Best"; false when the line is not of that layout.
struct LogLine {
    int index = 0;
    std::string x[2];  // as written: a probe moves one of them
    double value = 0;
    bool best = false;
};
bool read_log_line(const std::string& line, LogLine& l)
{
    if (line.size() != 61u)
        return false;
    l.index = std::stoi(line.substr(0, 5));
    l.x[0] = line.substr(6, 17);
    l.x[1] = line.substr(23, 17);
    l.value = std::stod(line.substr(40, 17));
    const std::string tag = line.substr(57);
    l.best = tag == "Best";
    return l.best || tag == "    ";
}

}  // namespace

// The iteration log lists every point a run evaluates that can become its optimum: each point's
// line and, for the gradient optimisers, one line per finite-difference probe after it under its
// number, probe j moving parameter j alone. "Best" marks the lines whose value is below every
// earlier one (a tie keeps the earlier point, which stays the best), and the last of them is the
// summary's optimum, with its final objective. In the first two rows that optimum is a probe that
// cuts its step of 0.5 to the lower bound of the aperture radius, and the run ends after one more
// point, which is worse.
TEST(OptimisationRunE2E, TheLogListsEveryPointThatCanBecomeTheOptimum)
{
    struct Row {
        const char* name;
        std::string settings;
        double a_lower, a_upper, l_lower, l_upper;
        bool probes;      // the optimiser asks for derivatives
        bool probe_best;  // the optimum is a probe no point line repeats
    };
    const Row rows[] = {
        {"minmax, one iteration", "max_iterations : 1, deriv_approx_delta : 0.5", 10, 30, 30, 120, true, true},
        {"least squares, one iteration",
         "objective_measure : least_squares, optimisation_algorithm : least_squares, max_iterations : 1, "
         "deriv_approx_delta : 0.5",
         15, 21, 40, 100, true, true},
        {"minmax", "max_iterations : 20, deriv_approx_delta : 0.5", 15, 21, 40, 100, true, false},
        {"least squares",
         "objective_measure : least_squares, optimisation_algorithm : least_squares, max_iterations : 20", 15, 21, 40,
         100, true, false},
        {"simplex", "optimisation_algorithm : nm_simplex, max_iterations : 60", 15, 21, 40, 100, false, false},
        {"genetic algorithm",
         "optimisation_algorithm : genetic_algorithm, ga_population_size : 12, ga_generations : 6, "
         "ga_number_bits : 8, ga_seed : 7",
         15, 21, 40, 100, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const zoral_test::ScratchDir dir("zoral_optim_log_best_");
        const RunOutput r = run_commands(
            dir, kHorn +
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" " +
                     zoral::fmt::plain(row.a_lower) + " " + zoral::fmt::plain(row.a_upper) +
                     " \"l\" \"flare_profile\" \"length\" " + zoral::fmt::plain(row.l_lower) + " " +
                     zoral::fmt::plain(row.l_upper) +
                     ") )\n"
                     "command object g create optimisation_goals_horn_parameters\n"
                     "command object g set ( source : ref(horn1), "
                     "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
                     "aperture_radius : struct(status : on, goal : 10 mm, weight : 1, action : target) )\n" +
                     manager(row.settings + ", iteration_log : on") +
                     "files write all geometry_orig.kob\ncommand object om get_optimum\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        const std::string text = dir.read("geometry_orig_iteration.log");
        const std::vector<std::string> log = zoral_test::lines(text);
        ASSERT_GE(log.size(), 4u) << text;
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
                  (std::vector<std::string>{"ZORAL_OPTIM iteration sequence", "Kob-file:geometry_orig.kob",
                                            "     2 (No of optim. params)"}));
        LogLine point, last_best;
        bool last_best_probe = false;
        double lowest = 1e300;
        std::vector<std::array<std::string, 2>> points;
        int probes_of_point = 0;
        for (std::size_t i = 3; i < log.size(); ++i) {
            LogLine l;
            ASSERT_TRUE(read_log_line(log[i], l)) << log[i];
            const bool probe = i > 3 && l.index == point.index;
            if (probe) {
                // Probe j of a point moves its parameter j and no other.
                ASSERT_TRUE(row.probes) << log[i];
                ASSERT_LT(probes_of_point, 2) << text;
                const int j = probes_of_point++;
                EXPECT_NE(l.x[j], point.x[j]) << log[i];
                EXPECT_EQ(l.x[1 - j], point.x[1 - j]) << log[i];
            } else {
                EXPECT_EQ(l.index, i == 3 ? 0 : point.index + 1) << text;
                point = l;
                probes_of_point = 0;
                points.push_back({l.x[0], l.x[1]});
            }
            // Best where the value is below every earlier one; the values as written may tie.
            if (l.best) {
                EXPECT_LE(l.value, lowest) << log[i];
                last_best = l;
                last_best_probe = probe;
            } else {
                EXPECT_GE(l.value, lowest) << log[i];
            }
            lowest = std::min(lowest, l.value);
        }
        EXPECT_TRUE(read_log_line(log[3], point) && point.best) << log[3];

        // The last "Best" is the summary's optimum and its final objective.
        const std::string summary = dir.read("optim_summary.osm");
        const char* const names[] = {"a", "l"};
        for (int k = 0; k < 2; ++k) {
            std::smatch m;
            const std::regex variable("\\n +" + std::to_string(k + 1) + " +" + names[k] +
                                      " +[-0-9.E+]+ +([-0-9.E+]+) +([-0-9.E+]+|none) *\\n");
            ASSERT_TRUE(std::regex_search(summary, m, variable)) << summary;
            EXPECT_NEAR(std::stod(last_best.x[k]), std::stod(m[1].str()), 1e-4) << names[k] << "\n" << summary;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_search(summary, m, std::regex("Final objective value: +([-0-9.E+]+)"))) << summary;
        EXPECT_NEAR(last_best.value, std::stod(m[1].str()), 1e-6 * std::max(1.0, last_best.value)) << summary;
        if (row.probe_best) {
            EXPECT_TRUE(last_best_probe) << text;
            const std::array<std::string, 2> optimum{last_best.x[0], last_best.x[1]};
            EXPECT_EQ(std::count(points.begin(), points.end(), optimum), 0) << text;
        }
    }
}

// max_iterations 5: iterations 0 to 5 are evaluated and the sixth ends the run.
TEST(OptimisationRunE2E, IterationLimitStopsAfterItsLastEvaluation)
{
    const zoral_test::ScratchDir dir("zoral_optim_limit_");
    const RunOutput r = run_commands(dir, kHorn + kVariablesAndGoal +
                                              manager("optimisation_algorithm : nm_simplex, max_iterations : 5") +
                                              "command object om get_optimum\n");
    EXPECT_EQ(count(r.out, "===> Iteration no."), 6) << r.out;
    EXPECT_TRUE(has(r.out, "===> Iteration no.     5, Best Obj.Func. value:")) << r.out;
    EXPECT_TRUE(has(r.screen, "Max iterations used!")) << r.screen;
}

// The program started in dir over the loopback channel, the GUI's way: the horn, its variables and
// goal and a simplex run that goes on until it is stopped, started as "get_optimum" after the
// objects were written to geometry_orig.kob.
::testing::AssertionResult start_long_optimisation(zoral_test::GuiPeer& gui, const zoral_test::ScratchDir& dir)
{
    gui.start(dir.path());
    if (!gui.accept())
        return ::testing::AssertionFailure() << "no connection";
    gui.send(ZORAL_BIN_DIR);
    if (gui.receive() != zoral_test::record("ok"))
        return ::testing::AssertionFailure() << "definition files refused";
    const std::string setup =
        kHorn + kVariablesAndGoal +
        manager("optimisation_algorithm : nm_simplex, max_iterations : 100000, accuracy : 1e-300");
    for (const std::string& line : zoral_test::lines(setup)) {
        gui.send(line);
        if (!gui.receive())
            return ::testing::AssertionFailure() << "no reply to " << line;
    }
    gui.send("files write all geometry_orig.kob");
    if (!gui.receive())
        return ::testing::AssertionFailure() << "no reply to the save";
    gui.send("command object om get_optimum");
    return ::testing::AssertionSuccess();
}

// Over the loopback channel: the progress records, a save of the best point so far, and a
// "break" that ends the run with the best point kept.
TEST(OptimisationGuiE2E, SaveBestSolutionThenBreak)
{
    using zoral_test::record;
    const zoral_test::ScratchDir dir("zoral_optim_gui_");
    zoral_test::GuiPeer gui;
    ASSERT_TRUE(start_long_optimisation(gui, dir));

    auto keyword = [](const std::string& m) { return m.size() >= 132 ? std::string(m.substr(0, 132)) : std::string(); };
    auto as_double = [](const std::string& m, std::size_t at) {
        double v = 0;
        std::memcpy(&v, m.data() + at, 8);
        return v;
    };
    bool names = false, saved = false, broke = false, ended = false;
    int residual_names = 0, save_iteration = -1;
    std::string progress2, last;
    for (int guard = 0; guard < 100000 && !ended; ++guard) {
        const std::optional<std::string> m = gui.receive(60000);
        ASSERT_TRUE(m) << "no message after: " << last;
        last = *m;
        if (keyword(*m) == record("PROGRESS_NAMES_VARIABLES")) {
            EXPECT_EQ(m->size(), 140u + 132u * 2u);
            EXPECT_EQ(as_double(*m, 132), 2.0);
            EXPECT_EQ(m->substr(140, 132), record("a"));
            names = true;
        } else if (keyword(*m) == record("PROGRESS_NAMES_RESIDUALS")) {
            residual_names = static_cast<int>(as_double(*m, 132));
            EXPECT_EQ(m->substr(140, 3), "#1_");
        } else if (keyword(*m) == record("PROGRESS_VARIABLES")) {
            EXPECT_EQ(m->size(), 148u + 8u * 2u);
            const int iteration = static_cast<int>(as_double(*m, 132));
            if (iteration == 3 && !saved) {
                gui.send(record("save_best_solution"));
                save_iteration = iteration;
            }
        } else if (*m == "ok_save_best_solution ") {
            saved = true;
            gui.send("break");
            broke = true;
        } else if (m->find("Iteration stopped") != std::string::npos) {
            progress2 = *m;
        } else if (broke && (m->rfind(record("ok"), 0) == 0 || m->rfind(record("error"), 0) == 0 ||
                             m->rfind(record("warning"), 0) == 0)) {
            ended = m->size() == 132 || m->find("Iteration") == std::string::npos;
        }
    }
    EXPECT_TRUE(names);
    EXPECT_EQ(residual_names, 4);  // two targets, two residuals each
    ASSERT_TRUE(saved);
    EXPECT_TRUE(ended) << last;
    EXPECT_NE(progress2.find("Iteration stopped - ... due to user interaction!"), std::string::npos) << progress2;
    // The save was made at the iteration whose progress record asked for it, or the next one.
    const bool file = dir.exists("geometry_orig_@iter_" + std::to_string(save_iteration) + ".kob") ||
                      dir.exists("geometry_orig_@iter_" + std::to_string(save_iteration + 1) + ".kob");
    EXPECT_TRUE(file);
    gui.send("files write all best.kob");
    ASSERT_TRUE(gui.receive());
    double radius = 0, length = 0;
    ASSERT_TRUE(flare_after(dir, "best.kob", radius, length));
    // The best point kept: nearer the optimum than the start (20 mm, 60 mm).
    EXPECT_LT(std::hypot(radius - 25.0, length - 80.0), std::hypot(20.0 - 25.0, 60.0 - 80.0));
    gui.send("quit");
    gui.receive();
    EXPECT_EQ(gui.wait_exit(), 0);
}

// The file name of a save request is the whole rest of the request: a folder with a blank holds the
// save, and nothing named after the name's first word appears. A save that fails is answered with an
// error naming the file and the reason, and the next progress text keeps its "progress2" record.
TEST(OptimisationGuiE2E, SaveIntoAFolderWithABlankAndAFailedSave)
{
    using zoral_test::record;
    const zoral_test::ScratchDir dir("zoral_optim_gui_save_");
    std::filesystem::create_directories(dir.path() / "my dir");
    zoral_test::GuiPeer gui;
    ASSERT_TRUE(start_long_optimisation(gui, dir));

    auto keyword = [](const std::string& m) { return m.size() >= 132 ? m.substr(0, 132) : std::string(); };
    auto as_double = [](const std::string& m, std::size_t at) {
        double v = 0;
        std::memcpy(&v, m.data() + at, 8);
        return v;
    };
    enum class Step { waiting, saving, failing, after_failure, breaking } step = Step::waiting;
    bool saved = false, ended = false;
    std::string failure, progress_after_failure, last;
    for (int guard = 0; guard < 100000 && !ended; ++guard) {
        const std::optional<std::string> m = gui.receive(60000);
        ASSERT_TRUE(m) << "no message after: " << last;
        last = *m;
        if (keyword(*m) == record("PROGRESS_VARIABLES")) {
            const int iteration = static_cast<int>(as_double(*m, 132));
            if (step == Step::waiting && iteration >= 3) {
                gui.send(record("save_best_solution my dir/best.kob"));
                step = Step::saving;
            }
        } else if (*m == "ok_save_best_solution ") {
            EXPECT_EQ(step, Step::saving);
            saved = true;
            // A save that cannot be written: the device is full.
            gui.send(record("save_best_solution /dev/full"));
            step = Step::failing;
        } else if (step == Step::failing && keyword(*m) == record("error")) {
            failure = *m;
            step = Step::after_failure;
        } else if (step == Step::after_failure && m->find("===> Iteration no.") != std::string::npos) {
            progress_after_failure = *m;
            gui.send("break");
            step = Step::breaking;
        } else if (step == Step::breaking && (m->rfind(record("ok"), 0) == 0 || m->rfind(record("error"), 0) == 0 ||
                                              m->rfind(record("warning"), 0) == 0)) {
            ended = m->size() == 132 || m->find("Iteration") == std::string::npos;
        }
    }
    ASSERT_TRUE(saved) << last;
    EXPECT_TRUE(dir.exists("my dir/best.kob"));
    EXPECT_FALSE(dir.exists("my"));
    double radius = 0, length = 0;
    EXPECT_TRUE(flare_after(dir, "my dir/best.kob", radius, length));
    EXPECT_NE(failure.find("Cannot write file /dev/full: No space left on device"), std::string::npos) << failure;
    EXPECT_EQ(keyword(progress_after_failure), record("progress2")) << progress_after_failure;
    EXPECT_TRUE(ended) << last;
    gui.send("quit");
    gui.receive();
    gui.wait_exit();
}

}  // namespace
