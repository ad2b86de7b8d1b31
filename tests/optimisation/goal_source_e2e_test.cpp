// zoral-analysis on command files whose source cannot give the pattern a beam goal judges. A source
// that analyses the horn together with its subreflector gives only the secondary pattern, so every
// goal on the horn's own pattern stops the run at its first evaluation with the whole explanation.
// A source excited with a polarisation ratio, or in a mode without a pencil beam, is refused before
// anything is analysed. A horn-parameter goal needs no more than its source and one goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "optim_e2e_support.h"

namespace {

using optim_test::has;
using optim_test::run_commands;
using optim_test::RunOutput;

// The feed and flare of the support with a flange behind the aperture and a 2 mm disc 20 mm in
// front of it, analysed with the outside at 15 GHz. The outside is analysed for the fundamental
// mode only, so the tracking goals never meet a subreflector.
std::string horn_with_subreflector()
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 15 GHz, end_frequency: 15 GHz, "
           "number_of_frequencies: 1) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object flare_profile create linear_profile\n"
           "command object flare_profile set ( input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm )\n"
           "command object flare create smooth_walled_section\n"
           "command object flare set ( profile : ref(flare_profile), conductivity : 5.8e7 S/m )\n"
           "command object flange create piecewise_linear_exterior\n"
           "command object flange set ( length_unit : mm, nodes : table(0 20 0 30 -40 30) )\n"
           "command object disc create piecewise_linear_reflector\n"
           "command object disc set ( length_unit : mm, nodes : table(20 0 20 40 22 40 22 0) )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)), horn_exterior : ref(flange), "
           "reflector : ref(disc) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : on, "
           "output_file_name : \"horn1.edi\" )\n";
}

// The screen's report blocks from the one that names object g to the end of the run, each line
// without its leading blank.
std::vector<std::string> reports_from_g(const std::string& screen)
{
    std::vector<std::string> out;
    bool in = false;
    for (std::string l : zoral_test::lines(screen)) {
        if (!l.empty() && l[0] == ' ')
            l.erase(0, 1);
        if (!in)
            in = l == "WARNING: Message from object g";
        if (!in)
            continue;
        if (l.rfind("----- END OF TASKS", 0) == 0)
            break;
        out.push_back(l);
    }
    return out;
}

TEST(GoalSubreflectorE2E, PatternGoalsStopTheRunWithTheWholeExplanation)
{
    struct Case {
        const char* cls;
        const char* settings;
        const char* pattern;  // how the explanation names the pattern the goal judges
        const char* opening;
        bool beam_container;  // a goal under goals_2_beams, which adds its own line
    };
    const Case cases[] = {
        {"goals_beam_xpd_min", "goal_spec : table(-1 10 30 1 maximise)", "beam",
         "A goal has been defined for the beam pattern radiated by the horn.", true},
        {"optimisation_goals_radiation_pattern", "goals_xpd : table(-1 0 10 30 1 maximise)", "beam",
         "A goal has been defined for the beam pattern radiated by the horn.", false},
        {"goals_beam_phase_centre", "goal_spec : table(-1 20 0 1 minimise)", "horn",
         "A goal has been defined for the pattern radiated by the horn.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const zoral_test::ScratchDir dir("zoral_goal_subreflector_");
        const RunOutput r = run_commands(
            dir, horn_with_subreflector() + "command object g create " + c.cls +
                     "\ncommand object g set ( source : ref(horn1), " + c.settings +
                     " )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" "
                     "15 30) )\n"
                     "command object om create optimisation_manager\n"
                     "command object om set ( variables : ref(vars), goals : sequence(ref(g)), max_iterations : 2 "
                     ")\n"
                     "command object om get_optimum\n");
        // Reports inside a run are shown as warnings; the command itself then fails.
        const std::string p = c.pattern;
        std::vector<std::string> expected = {
            "WARNING: Message from object g",
            c.opening,
            "However, you have chosen to include the subreflector in the analysis,",
            "and consequently the program does not calculate the " + p + " pattern, but",
            "only the secondary pattern.",
            "The subreflector may be taken into account in the return-loss goal but",
            "not in the " + p + "-pattern goal. This is accomplished using two separate",
            "analyses including and excluding the subreflector, respectively.",
            "Command file t.kmd line 23",
            "",
            "WARNING: Message from object g",
            "Not able to calculate the residuals.",
            "Command file t.kmd line 23",
            "",
            "WARNING: Message from object om",
            "Residuals evaluation failed - optimisation stopped!",
            "Command file t.kmd line 23",
            "",
            "INFO: Iteration stopped!",
            "",
            "ERROR: Message from object om",
            "Not able to execute message.",
            "Command file t.kmd line 23",
            "",
            "",
        };
        if (c.beam_container)
            expected.insert(expected.begin() + 10,
                            {"WARNING: Message from object g", "Not able to get values for residuals.",
                             "Command file t.kmd line 23", ""});
        EXPECT_EQ(reports_from_g(r.screen), expected) << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        // No optimum is written for a run that never evaluated its goals.
        EXPECT_FALSE(has(r.out, "Optimum")) << r.out;
    }
}

// The screen's report blocks from the first error that names object g to the end of the run.
std::vector<std::string> errors_from_g(const std::string& screen)
{
    std::vector<std::string> out;
    bool in = false;
    for (std::string l : zoral_test::lines(screen)) {
        if (!l.empty() && l[0] == ' ')
            l.erase(0, 1);
        if (!in)
            in = l == "ERROR: Message from object g";
        if (!in)
            continue;
        if (l.rfind("----- END OF TASKS", 0) == 0 || l.rfind("Total time", 0) == 0)
            break;
        out.push_back(l);
    }
    return out;
}

TEST(GoalSourceE2E, SourceWithoutAPurePencilBeamIsRefusedBeforeAnyAnalysis)
{
    struct Case {
        const char* what;
        const char* excitation;  // horn1's excitation settings
        const char* goal;        // create and set of g on horn1
        std::vector<std::string> refusal;
    };
    const std::vector<std::string> ratio = {
        "A non-zero polarisation ratio has been specified for the excitation mode."};
    const std::vector<std::string> pencil = {
        "The excitation mode defined in the source does not produce a pattern with",
        "a pencil beam. Change the analysis specification used by the goal."};
    const char* real_ratio =
        "fundamental_mode : struct(polarisation : linear_x, polarisation_ratio_real : 0.5, polarisation_ratio_imag : "
        "0)";
    const char* imaginary_ratio =
        "fundamental_mode : struct(polarisation : rhc, polarisation_ratio_real : 0, "
        "polarisation_ratio_imag : -0.25)";
    const char* tm01 = "excitation : tracking_mode, tracking_mode : struct(mode : TM01, rotation : 0)";
    const Case cases[] = {
        {"a real ratio, pattern goal", real_ratio,
         "command object g create optimisation_goals_radiation_pattern\n"
         "command object g set ( source : ref(horn1), goals_xpd : table(-1 0 10 30 1 maximise) )\n",
         ratio},
        {"a real ratio, beam goal", real_ratio,
         "command object g create goals_beam_xpd_min\n"
         "command object g set ( source : ref(horn1), goal_spec : table(-1 10 30 1 maximise) )\n",
         ratio},
        {"a real ratio, phase-centre variation", real_ratio,
         "command object g create goals_beam_phase_centre_var\n"
         "command object g set ( source : sequence(ref(horn1)), goal_spec : table(-10 0.01 1 minimise) )\n",
         ratio},
        {"an imaginary ratio, phase centre", imaginary_ratio,
         "command object g create goals_beam_phase_centre\n"
         "command object g set ( source : ref(horn1), goal_spec : table(-1 20 0 1 minimise) )\n",
         ratio},
        {"a tracking mode, pattern goal", tm01,
         "command object g create optimisation_goals_radiation_pattern\n"
         "command object g set ( source : ref(horn1), goals_xpd : table(-1 0 10 30 1 maximise) )\n",
         pencil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_goal_source_");
        const RunOutput r = run_commands(
            dir, std::string("command object f1 create frequency_range\n"
                             "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, "
                             "end_frequency: 15 GHz, number_of_frequencies: 2) )\n"
                             "command object feed create circular_waveguide_section\n"
                             "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
                             "command object horn1 create corrugated_horn_mode_matching\n"
                             "command object horn1 set ( frequency : ref(f1), horn : ref(feed), exterior_analysis : "
                             "off, output_file_name : \"horn1.edi\", ") +
                     c.excitation + " )\n" + c.goal +
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table(\"r\" \"feed\" \"radius\" 9 10) )\n"
                     "command object om create optimisation_manager\n"
                     "command object om set ( variables : ref(vars), goals : sequence(ref(g)), max_iterations : 2 "
                     ")\n"
                     "command object om get_optimum\n");
        std::vector<std::string> expected = {"ERROR: Message from object g"};
        expected.insert(expected.end(), c.refusal.begin(), c.refusal.end());
        for (const char* l : {"Command file t.kmd line 13", "", "ERROR: Message from object om",
                              "Not able to execute message.", "Command file t.kmd line 13", ""})
            expected.push_back(l);
        EXPECT_EQ(errors_from_g(r.screen), expected) << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        // Refused before the first analysis: the horn was never solved.
        EXPECT_FALSE(has(r.screen, "Number of modes")) << r.screen;
        EXPECT_FALSE(dir.exists("horn1.edi"));
    }
}

// Only the source and one of the four horn dimensions are given: the other three take their
// defaults (off, goal 0, weight 1, minimise) without a word, and the goal alone is echoed.
TEST(GoalSetE2E, HornParameterGoalNeedsOnlyItsSourceAndOneGoal)
{
    const zoral_test::ScratchDir dir("zoral_goal_horn_parameters_");
    const RunOutput r = run_commands(
        dir,
        "command object f1 create frequency\n"
        "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
        "command object guide create circular_waveguide_section\n"
        "command object guide set ( radius : 9.5 mm, length : 0.10 m, conductivity : 5.8e7 S/m )\n"
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f1), horn : ref(guide), exterior_analysis : off, "
        "output_file_name : \"horn1.edi\" )\n"
        "command object g create optimisation_goals_horn_parameters\n"
        "command object g set ( source : ref(horn1), depth_to_diameter_ratio : struct(status : ON, goal : 0.2, "
        "weight : 2, action : maximise) )\n"
        "browse objects\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "WARNING")) << r.screen;
    EXPECT_TRUE(has(r.screen, "g                          optimisation_goals_horn_pcomplete")) << r.screen;
    const std::vector<std::string> out = zoral_test::lines(r.out);
    const auto at = std::find(out.begin(), out.end(), "  Source : horn1");
    ASSERT_NE(at, out.end()) << r.out;
    const std::vector<std::string> echo(at, std::min(out.end(), at + 3));
    EXPECT_EQ(echo, (std::vector<std::string>{"  Source : horn1", "   on   0.2000      2.000     maximise", " "}))
        << r.out;
}

// A cone of at most one degree holds at most three samples (the axis, 0.5 degrees and its edge),
// too few for a discrimination: the goal reads the floor of -1000 dB, so a maximise goal of 30 dB
// with weight 1 misses by 1030, and a target with weight 2 by 2 (30 + 1000) on either side.
TEST(GoalRunE2E, XpdConeOfAtMostOneDegreeReadsTheFloor)
{
    const zoral_test::ScratchDir dir("zoral_goal_xpd_floor_");
    const RunOutput r = run_commands(
        dir,
        "command object f1 create frequency_range\n"
        "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 15 GHz, "
        "number_of_frequencies: 2) )\n"
        "command object feed create circular_waveguide_section\n"
        "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f1), horn : ref(feed), exterior_analysis : off, "
        "output_file_name : \"horn1.edi\" )\n"
        "command object g create goals_beam_xpd_min\n"
        "command object g set ( source : ref(horn1), goal_spec : table(1 1 30 1 maximise 2 0.5 30 2 target) )\n"
        "command object vars create optimisation_variables\n"
        "command object vars set ( explicit_variables : table(\"r\" \"feed\" \"radius\" 9 10) )\n"
        "command object om create optimisation_manager\n"
        "command object om set ( variables : ref(vars), goals : sequence(ref(g)), max_iterations : 1 )\n"
        "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> summary = zoral_test::lines(dir.read("optim_summary.osm"));
    const auto at = std::find(summary.begin(), summary.end(), "Table of Residuals:");
    ASSERT_NE(at, summary.end()) << dir.read("optim_summary.osm");
    ASSERT_GT(summary.end() - at, 8);
    // Index, goal type, goal value, weight and residual of each row; the initial and achieved
    // columns hold the floor in the summary's own layout.
    const char* wanted[] = {
        R"(^ +1 +Min\. level of XPD\. +\S+dB +30\.00dB +\S+dB +1\.00000 +1030\.000\b)",
        R"(^ +2 +Min\. level of XPD\. +\S+dB +30\.00dB +\S+dB +2\.00000 +2060\.000\b)",
        R"(^ +3 +Min\. level of XPD\. +\S+dB +30\.00dB +\S+dB +-2\.00000 +-2060\.000\b)",
    };
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::regex_search(*(at + 5 + k), std::regex(wanted[k]))) << *(at + 5 + k);
}

}  // namespace
