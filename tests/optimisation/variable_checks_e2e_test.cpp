// zoral-analysis on command files: the checks of an optimisation's variables against the project
// before its first analysis. Each refusal is the variables object's whole report, followed by the
// manager's failed message, and the command file is abandoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "analysis_run.h"
#include "optim_e2e_support.h"

namespace {

using optim_test::has;
using optim_test::run_commands;
using optim_test::RunOutput;

// The horn of the other optimisation tests, an unrelated profile that no analysis reads, and
// horn-parameter goals on horn1.
const std::string kProject =
    optim_test::kFeedAndFlare +
    "command object other create linear_profile\n"
    "command object other set ( input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm )\n"
    "command object g create optimisation_goals_horn_parameters\n"
    "command object g set ( source : ref(horn1), "
    "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
    "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n";

// The explicit flare length and an independent t that reaches the flare's radius through its rows.
std::string with_t(const std::string& dependent_rows)
{
    return "explicit_variables : table(\"x\" \"flare_profile\" \"length\" 40 100), "
           "independent_variables : table(\"t\" 10 5 15), dependent_parameters : table(" +
           dependent_rows + ")";
}

TEST(OptimisationVariableChecksE2E, EachRefusalIsReportedWholeBeforeAnyAnalysis)
{
    struct Case {
        const char* what;
        std::string variables;
        std::string report;  // the variables object's lines after its heading
    };
    const Case cases[] = {
        {"only dependent parameters", "dependent_parameters : table(\"flare_profile\" \"length\" \"60\")",
         " Missing optimisation variables\n"},
        {"only independent variables: no attribute is addressed", "independent_variables : table(\"t\" 1 0 2)",
         " No optimisation variables specified\n"},
        {"an explicit and an independent variable of one name",
         "explicit_variables : table(\"x\" \"flare_profile\" \"length\" 40 100), "
         "independent_variables : table(\"x\" 1 0 2)",
         " Duplicate optim. variable ID's >x< in vars\n"},
        {"two explicit variables on one value",
         "explicit_variables : table(\"x\" \"flare_profile\" \"length\" 40 100 \"y\" \"flare_profile\" \"length\" "
         "40 100)",
         " Dupplicate attribute path specifications for\n variable x and variable y\n"},
        // The text fills 79 of the report's 80 characters: of " in vars" only the blank is left.
        {"independent variables and no transform",
         "explicit_variables : table(\"x\" \"flare_profile\" \"length\" 40 100), "
         "independent_variables : table(\"t\" 1 0 2)",
         " Objective function doesn't depend on any of the independent variables specified\n"},
        {"an explicit target that does not exist", "explicit_variables : table(\"x\" \"nothere\" \"radius\" 1 30)",
         " Targetobject in explicit optim. variable spec. no. 1 not found\n"},
        {"a structure without its member", "explicit_variables : table(\"x\" \"f1\" \"frequency_range\" 1 30)",
         " Explicit var. spec. no. 1: Optimisation parameter is not real-valued\n"},
        {"an index into a single value", "explicit_variables : table(\"x\" \"feed\" \"radius(2)\" 1 30)",
         " Explicit var. spec. no. 1: Incorrect path. spec. for optim. param.\n"},
        {"a transform that does not parse", with_t("\"flare_profile\" \"output_radius\" \"2*(t\""),
         " Transformation >2*(t< in dependent_attribute no. 1:\n Unbalanced brackets: (t\n"},
        {"a transform that divides by zero at the start", with_t("\"flare_profile\" \"output_radius\" \"1/(t-t)\""),
         " Transformation >1/(t-t)< in dependent_attribute no. 1:\n x/y, y=0\n"},
        {"a transform that takes a negative root at the start",
         with_t("\"flare_profile\" \"output_radius\" \"sqrt(5-t)\""),
         " Transformation >sqrt(5-t)< in dependent_attribute no. 1:\n sqrt(x), x<0\n"},
        {"a transform over a name that is no variable", with_t("\"flare_profile\" \"output_radius\" \"2*u\""),
         " Transformation >2*u< in dependent_attribute no. 1:\n Unknown command or variable: u\n"},
        {"a dependent target that does not exist", with_t("\"nothere\" \"output_radius\" \"2*t\""),
         " Targetobject in dependent attribute spec. no. 1 not found\n"},
        {"two dependent rows on one value",
         with_t("\"flare_profile\" \"output_radius\" \"2*t\" \"flare_profile\" \"output_radius\" \"t\""),
         " Dupplicate attribute path specifications for\n dependent attribute no. 1 and dependent attribute no. 2\n"},
        {"an independent variable no transform uses", with_t("\"flare_profile\" \"output_radius\" \"2*x\""),
         " Objective function doesn't depend on independent optim. variable t in vars\n"},
        {"an explicit variable on an object no analysis reads",
         "explicit_variables : table(\"x\" \"other\" \"length\" 40 100)",
         " Objective function doesn't depend on explicit optim. variable x in vars\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_optim_var_checks_");
        const RunOutput r = run_commands(dir, kProject +
                                                  "command object vars create optimisation_variables\n"
                                                  "command object vars set ( " +
                                                  c.variables +
                                                  " )\n"
                                                  "command object om create optimisation_manager\n"
                                                  "command object om set ( variables : ref(vars), "
                                                  "goals : sequence(ref(g)), max_iterations : 5 )\n"
                                                  "command object om get_optimum\n"
                                                  "files write all after.kob\n");
        const std::string place = " Command file t.kmd line 21\n";
        EXPECT_TRUE(has(r.screen, " ERROR: Message from object vars\n" + c.report + place + " \n" +
                                      " ERROR: Message from object om\n Not able to execute message.\n" + place))
            << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(has(r.out, "Get_modes message received")) << "no analysis was made";
        EXPECT_FALSE(has(r.screen, "Optimisation initiated")) << r.screen;
        EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
    }
}

// A transform that evaluates at the start but not at a later point of the run: the evaluation stops
// the run with the transform and the evaluator's reason, the run ends stopped and fails, and the
// model keeps the best point, whose total length gives the objective last reported. Typed at the
// console, where the failure does not end the session, the model is written after the run.
TEST(OptimisationVariableChecksE2E, ATransformThatFailsDuringTheRunStopsItKeepingTheBestPoint)
{
    const zoral_test::ScratchDir dir("zoral_optim_var_run_");
    // 300 mm in all asks for t = 14, where the root has no value (t > 11).
    std::string project = kProject;
    project.replace(project.find("goal : 100 mm"), 13, "goal : 300 mm");
    dir.write("t.kmd", "prompt\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.stdin_text = project +
                         "command object vars create optimisation_variables\n"
                         "command object vars set ( independent_variables : table(\"t\" 10 0 100), "
                         "dependent_parameters : table(\"flare_profile\" \"length\" "
                         "\"20*t + 0*sqrt(11-t)\") )\n"
                         "command object om create optimisation_manager\n"
                         "command object om set ( variables : ref(vars), "
                         "goals : sequence(ref(g)), max_iterations : 20 )\n"
                         "command object om get_optimum\n"
                         "files write all after.kob\nquit\n";
    const zoral_test::RunResult run = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    const RunOutput r{run.exit_status, run.out, dir.read("t.out")};
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(has(r.screen,
                    " WARNING: Illegal expression - dependent attrib. spec. no.1\n"
                    " >20*t + 0*sqrt(11-t)<: sqrt(x), x<0\n"
                    " \n"
                    " WARNING: Message from object om\n"
                    " Updating of optim. params. failed - optimisation stopped!\n"
                    " \n"
                    " INFO: Iteration stopped!\n"))
        << r.screen;
    EXPECT_TRUE(has(r.screen, " ERROR: Message from object om\n Not able to execute message.\n")) << r.screen;
    ASSERT_TRUE(dir.exists("after.kob")) << r.screen;
    const std::size_t at = r.screen.rfind("Best Obj.Func. value:");
    ASSERT_NE(at, std::string::npos) << r.screen;
    const double best = std::stod(r.screen.substr(at + 21, 16));
    const std::string model = dir.read("after.kob");
    std::smatch m;
    const std::string flare = model.substr(std::min(model.find("flare_profile"), model.size()));
    ASSERT_TRUE(std::regex_search(flare, m, std::regex("length *: *([-0-9.eE+]+) *mm"))) << model;
    // The total-length residual is (300 mm - (20 mm + flare)) / 300 mm.
    EXPECT_NEAR(std::stod(m[1].str()), 300.0 * (1.0 - best) - 20.0, 1e-3) << model;
}

// A value the run gives an object that its class then refuses is named with where it came from: the
// report that the object could not take its data lists every value the write gave that object, each
// with its explicit variable or with its transform and the values of the variables the transform
// names; the run stops at that evaluation.
TEST(OptimisationVariableChecksE2E, AValueTheClassRefusesIsNamedWithTheVariablesItCameFrom)
{
    struct Case {
        const char* what;
        std::string variables;
        std::string given;  // the lines after "Missing data for >flare_profile<"
    };
    const Case cases[] = {
        {"a transform of one independent variable",
         "independent_variables : table(\"t\" 10 5 15 \"u\" 1 0 2), dependent_parameters : "
         "table(\"flare_profile\" \"output_radius\" \"-t\" \"flare_profile\" \"length\" \"60*u\")",
         " Values given to flare_profile:\n  output_radius = -10 from -t at t = 10\n  length = 60 from 60*u at u = "
         "1\n"},
        {"an explicit variable and a transform of two variables into one object",
         "explicit_variables : table(\"x\" \"flare_profile\" \"length\" 40 100), "
         "independent_variables : table(\"t\" 10 5 15), "
         "dependent_parameters : table(\"flare_profile\" \"output_radius\" \"x/6-2*t\")",
         " Values given to flare_profile:\n  length = 60 from variable x\n  output_radius = -10 from x/6-2*t at x = "
         "60, "
         "t = 10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_optim_var_given_");
        const RunOutput r = run_commands(dir, kProject +
                                                  "command object vars create optimisation_variables\n"
                                                  "command object vars set ( " +
                                                  c.variables +
                                                  " )\n"
                                                  "command object om create optimisation_manager\n"
                                                  "command object om set ( variables : ref(vars), "
                                                  "goals : sequence(ref(g)), max_iterations : 5 )\n"
                                                  "command object om get_optimum\n");
        EXPECT_TRUE(has(r.screen, " WARNING: Missing data for >flare_profile<\n" + c.given + " \n" +
                                      " WARNING: Message from object om\n"
                                      " Updating of optim. params. failed - optimisation stopped!\n"))
            << r.screen;
        EXPECT_EQ(r.exit_status, 1) << r.screen;
    }
}

// An index beyond a sequence is named with the attribute, its object and how many values it holds,
// and the run is refused before any analysis.
TEST(OptimisationVariableChecksE2E, AnIndexBeyondItsSequenceIsNamedWithTheCount)
{
    // The frequencies as a list of one: f1's frequency_list(3) does not exist.
    std::string project = kProject;
    const std::size_t from = project.find("command object f1 create frequency_range");
    const std::size_t to = project.find("command object feed create");
    project.replace(from, to - from,
                    "command object f1 create frequency\n"
                    "command object f1 set ( frequency_list : sequence( 15 GHz ) )\n");
    struct Case {
        const char* path;
        const char* line;
    };
    const Case cases[] = {
        {"frequency_list(3)", " Index 3 of frequency_list in f1: the sequence holds 1 value\n"},
        {"frequency_list(-1)", " Index -1 of frequency_list in f1: the sequence holds 1 value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const zoral_test::ScratchDir dir("zoral_optim_var_index_");
        const RunOutput r =
            run_commands(dir, project +
                                  "command object vars create optimisation_variables\n"
                                  "command object vars set ( explicit_variables : table(\"x\" \"f1\" \"" +
                                  c.path +
                                  "\" 10 20) )\n"
                                  "command object om create optimisation_manager\n"
                                  "command object om set ( variables : ref(vars), "
                                  "goals : sequence(ref(g)), max_iterations : 5 )\n"
                                  "command object om get_optimum\n"
                                  "files write all after.kob\n");
        EXPECT_TRUE(has(r.screen, "Index error in struct or sequence opt.var. spec.\n" + std::string(c.line)))
            << r.screen;
        EXPECT_TRUE(has(r.screen,
                        " ERROR: Message from object om\n Not able to execute message.\n"
                        " Command file t.kmd line 21\n"))
            << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(has(r.out, "Get_modes message received")) << "no analysis was made";
        EXPECT_FALSE(dir.exists("after.kob")) << "the command file is abandoned";
    }
}

// Names differ by their letter case, and a sequence's whole and one element are different values:
// neither is a duplicate, and the run goes on to its first analysis.
TEST(OptimisationVariableChecksE2E, NamesInAnotherCaseAreDifferentVariables)
{
    const zoral_test::ScratchDir dir("zoral_optim_var_case_");
    const RunOutput r = run_commands(dir, kProject +
                                              "command object vars create optimisation_variables\n"
                                              "command object vars set ( explicit_variables : table("
                                              "\"x1\" \"flare_profile\" \"length\" 40 100 "
                                              "\"X1\" \"flare_profile\" \"output_radius\" 15 30) )\n"
                                              "command object om create optimisation_manager\n"
                                              "command object om set ( variables : ref(vars), "
                                              "goals : sequence(ref(g)), max_iterations : 2 )\n"
                                              "command object om get_optimum\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "ERROR")) << r.screen;
    EXPECT_TRUE(has(r.screen, "Optimisation initiated")) << r.screen;
}

}  // namespace
