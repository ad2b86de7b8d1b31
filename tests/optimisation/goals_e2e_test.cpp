// zoral-analysis on command files with the goal classes: the echo blocks of their sets, their
// refusals, the checks when a run starts (conflicting goals, a beam that is no pencil beam, an
// index beyond the source's frequencies), and short optimisations of a small horn against a
// horn-parameter goal with a known optimum and against return-loss and cross-polar goals, whose
// optimum, analysed again, gives the residuals the summary reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <regex>
#include <string>
#include <vector>

#include "get_modes_support.h"
#include "goal_recompute.h"
#include "optim_e2e_support.h"

namespace {

using optim_test::has;
using optim_test::run_commands;
using optim_test::RunOutput;

// The feed and flare of the support, analysed at 14 and 15 GHz.
const std::string kHorn =
    optim_test::feed_and_flare("struct(start_frequency: 14 GHz, end_frequency: 15 GHz, number_of_frequencies: 2)");

// The out file's lines without their first column, which carries the carriage control (a blank).
std::vector<std::string> out_lines(const RunOutput& r)
{
    std::vector<std::string> lines = zoral_test::lines(r.out);
    for (std::string& l : lines)
        if (!l.empty() && l[0] == ' ')
            l.erase(0, 1);
    return lines;
}

// The set echoes what it read, in fixed columns; trailing blanks are dropped, blank lines stay.
TEST(GoalEchoE2E, BlocksOfTheSets)
{
    const zoral_test::ScratchDir dir("zoral_goal_echo_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object g1 create goals_beam_xpd_min\n"
                 "command object g1 set ( source : ref(horn1), goal_spec : table(-1 10.0 30.0 1.0 maximise), "
                 "super_weight : 1.0 )\n"
                 "command object g2 create optimisation_goals_reflection_coefficient\n"
                 "command object g2 set ( source : ref(horn1), goals : table(-1 -20.0 1.0 minimise), "
                 "frequency_weights : table(-1 2.0) )\n"
                 "command object g3 create goals_source_return_loss\n"
                 "command object g3 set ( source : ref(horn1), goal_spec : table(2 12345.678 0.5 TARGET) )\n"
                 "command object mask create pattern_template\n"
                 "command object mask set ( template : table(0 0 10 -3) )\n"
                 "command object g5 create optimisation_goals_radiation_pattern\n"
                 "command object g5 set ( source : ref(horn1), goals_cross_polar : table(-1 2 29.7 -30 1 minimise), "
                 "co_polar_template : table(1 \"mask\" 1 minimise), frequency_weights : table(2 2.0) )\n"
                 "command object g4 create goals_beam_cx_max\n"
                 "command object g4 set ( source : ref(horn1), goal_spec : table(1 0.5 -30 2 minimise), "
                 "frequency_weights : table(1 2.0 2 3.0) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    const std::vector<std::string> out = out_lines(r);
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {" Source : horn1", "", " Number of goals defined to the minimum xpd-level:    1", "",
              " Definition of goals to the minimum xpd-level:",
              "    No.   freq_index  theta_max     goal     weight  action", "                        [deg]       [dB]",
              "     1      -1      10.00      30.00      1.000     maximise", "", "", " Super-weight :    1.00000"}));
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {" Source : horn1", "", " Number of goals defined:    1", "",
              " Definition of goals :", "    No.   freq-index   action    goal     weight",
              "                                 [dB]", "     1          -1  minimise     -20.00      1.000", "", "",
              " Number of frequency-weights defined:    1", "",
              " Definition of frequency-weights :", "    No.     freq-index     weight", "     1      -1  2.000"}));
    EXPECT_TRUE(zoral_test::has_in_order(out, {"     1           2  TARGET       0.1235E+05 0.5000"}));
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {" Number of goals defined to the maximum cross-polar-level:    1", "",
              " Definition of goals to the maximum cx-polar level:",
              "    No.   freq_index  theta_min  theta_max     goal     weight   action",
              "                        [deg]      [deg]       [dB]",
              "     1      -1      2.000      29.70     -30.00      1.000    minimise", "",
              " Number of co-polar templates defined:    1", "",
              " Definition of templates :", "    No.   freq_index   weight  action   template-name", "",
              "     1       1      1.000     minimise mask"}));
    // The radiation-pattern goals' weights stand where the beam goals' do, four columns to the right
    // of the reflection goals'.
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {"     1       1      1.000     minimise mask", " Number of frequency-weights defined:    1", "",
              " Definition of frequency-weights :", "    No.     freq-index     weight", "     1       2      2.000"}));
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {" Number of goals defined to the maximum cross-polar-level:    1",
              "     1       1     0.5000     -30.00      2.000     minimise", "",
              " Number of frequency-weights defined:    2", "", " Definition of frequency-weights :",
              "    No.     freq-index     weight", "     1       1      2.000", "     2       2      3.000"}));
}

// The text of the first error report about `object` on the screen, its lines (wrapped at 80
// columns, continuation lines after the first) joined by blanks; empty when there is none.
std::string error_report(const std::string& screen, const std::string& object)
{
    const std::vector<std::string> lines = zoral_test::lines(screen);
    std::string text;
    bool in = false;
    for (const std::string& l : lines) {
        if (!in) {
            in = l == " ERROR: Message from object " + object;
            continue;
        }
        if (l.find_first_not_of(' ') == std::string::npos)
            break;
        text += (text.empty() ? "" : " ") + l.substr(l.find_first_not_of(' '));
    }
    return text;
}

// Each refusal of a set names what was wrong, on the lines of one report; the command file stops
// there.
TEST(GoalSetE2E, RefusalsNameTheFault)
{
    struct Case {
        const char* cls;
        const char* settings;
        std::vector<std::string> lines;  // in order on the screen
    };
    const Case cases[] = {
        {"goals_beam_xpd_min", "goal_spec : table(-1 0 30 1 maximise)", {"Theta-max must be larger than zero."}},
        {"goals_beam_xpd_min",
         "goal_spec : table(-1 180.0001 30 1 maximise)",
         {"Theta-max must be less than or equal to 180 degrees."}},
        {"goals_beam_xpd_min",
         "goal_spec : table(-1 10 30 1 max)",
         {"Wrong valued specified for the optimisation action."}},
        {"goals_beam_xpd_min",
         "goal_spec : table(-1 10 30 -0.0001 maximise)",
         {"An illegal, negative weigth has been specified in the attribute goal_spec"}},
        // The beam goals' message text holds 80 characters: a text with the attribute's name after it
        // is cut there.
        {"goals_beam_xpd_min",
         "goal_spec : table(-1 10 30 1 maximise), frequency_weights : table(-1 2.0 3 1.0)",
         {"The frequency-index -1 must not be combined with other specifications in the att"}},
        {"goals_beam_cx_max",
         "goal_spec : table(1 10 -30 1 minimise), frequency_weights : table(2 1 2 3)",
         {"The same frequency-index is specified more than once in the attribute frequency_"}},
        {"goals_beam_xpd_min",
         "goal_spec : table(-1 10 30 1 maximise), super_weight : -1",
         {"The super-weight must be non-negative."}},
        {"optimisation_goals_reflection_coefficient",
         "goals : table(0 -20 1 minimise)",
         {"A non-zero frequency-index must be specified in the attribute goals"}},
        {"optimisation_goals_reflection_coefficient",
         "goals : table(-1.5 -20 1 minimise)",
         {"An illegal, negative frequency-index has been specified in the attribute goals"}},
        {"goals_source_return_loss",
         "goal_spec : table(-1 -20 1 maximise)",
         {"An illegal, negative goal has been specified to the return loss."}},
        {"goals_source_return_loss",
         "goal_spec : table(-1 20 -1 maximise)",
         {"An illegal, negative weigth has been specified in the attribute."}},
        {"goals_beam_efficiency",
         "goal_spec : table(-1 49.9 1 maximise)",
         {"A too small goal value, i.e. less than 50%, has been specified for",
          "the efficiency in the attribute goal_spec", "The goal value should be given as a percentage factor."}},
        {"goals_beam_efficiency",
         "goal_spec : table(-1 100.1 1 maximise)",
         {"An illegal goal value above 100% has been specified for the efficiency", "in the attribute goal_spec"}},
        {"goals_beam_efficiency",
         "goal_spec : table(-1 -1 1 maximise)",
         {"An illegal, negative goal value has been specified for the efficiency"}},
        {"optimisation_goals_radiation_pattern",
         "goals_cross_polar : table(-1 -1 10 -30 1 minimise)",
         {"Theta-min must be larger than or equal to zero."}},
        {"optimisation_goals_radiation_pattern",
         "goals_xpd : table(-1 10 10 30 1 maximise)",
         {"Theta-max must be larger than theta-min."}},
        {"optimisation_goals_radiation_pattern",
         "goals_ripple : table(-1 0 1 1 minimise)",
         {"Theta must be larger than zero."}},
        {"optimisation_goals_radiation_pattern",
         "goals_aperture_efficiency : table(-1 0.7 1 maximise)",
         {"A too small goal value, i.e. less than 50%, has been specified for",
          "the efficiency in the attribute goals_aperture_efficiency"}},
        {"optimisation_goals_radiation_pattern",
         "goals_directivity : table(-1 10 0 cop -3 1 maximise)",
         {"Illegal polarisation component specified."}},
        {"goals_beam_directivity",
         "goal_spec : table(-1 10 0 cop -3 1 maximise)",
         {"Illegal polarisation component specified."}},
        {"goals_beam_directivity",
         "goal_spec : table(-1 10 0 c -3 1 maximise)",
         {"The polarisation component must be 'co' or 'cx'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + ": " + c.settings);
        const zoral_test::ScratchDir dir("zoral_goal_refusal_");
        const RunOutput r = run_commands(dir, kHorn + "command object g create " + c.cls +
                                                  "\ncommand object g set ( source : ref(horn1), " + c.settings +
                                                  " )\nbrowse objects\n");
        const std::string report = error_report(r.screen, "g");
        for (const std::string& l : c.lines)
            EXPECT_TRUE(has(report, l)) << r.screen;
    }
    // The edges that pass: 180 degrees, TARGET in capitals, a goal of 0 dB return loss, 50 and 100 %.
    const zoral_test::ScratchDir dir("zoral_goal_accepted_");
    const RunOutput ok = run_commands(
        dir, kHorn +
                 "command object a create goals_beam_xpd_min\n"
                 "command object a set ( source : ref(horn1), goal_spec : table(-1 180 30 1 TARGET) )\n"
                 "command object b create goals_source_return_loss\n"
                 "command object b set ( source : ref(horn1), goal_spec : table(-1 0 1 maximise) )\n"
                 "command object c create goals_beam_efficiency\n"
                 "command object c set ( source : ref(horn1), goal_spec : table(1 50 1 maximise 2 100 1 minimise) )\n"
                 "command object d create goals_beam_directivity\n"
                 "command object d set ( source : ref(horn1), goal_spec : table(-1 10 90 CX -30 1 minimise) )\n");
    EXPECT_FALSE(has(ok.screen, "FATAL")) << ok.screen;
}

// Horn variables and a manager around the goal objects given.
std::string optimisation(const std::string& goals, const std::string& settings)
{
    return "command object vars create optimisation_variables\n"
           "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
           "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
           "command object om create optimisation_manager\n"
           "command object om set ( variables : ref(vars), goals : sequence(" +
           goals + "), " + settings + " )\n";
}

// A run the goal object g kept from starting: its report holds the lines.
void expect_refused_at_start(const RunOutput& r, const std::vector<std::string>& lines)
{
    const std::string report = error_report(r.screen, "g");
    for (const std::string& l : lines)
        EXPECT_TRUE(has(report, l)) << r.screen;
    EXPECT_FALSE(has(r.screen, "Optimisation initiated")) << r.screen;
}

// What is refused when a run starts, before any analysis.
TEST(GoalRunE2E, RefusedWhenTheRunStarts)
{
    struct Case {
        const char* what;
        const char* goal;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"conflicting goals",
         "command object g create goals_beam_xpd_min\n"
         "command object g set ( source : ref(horn1), goal_spec : table(-1 10 30 1 maximise -1 10 25 1 minimise) )\n",
         {"Conflict between goal specifications 1 and 2."}},
        {"an index beyond the frequencies",
         "command object g create goals_beam_cx_max\n"
         "command object g set ( source : ref(horn1), goal_spec : table(3 10 -30 1 minimise) )\n",
         {"An index specified in the goal object exceeds the number of frequencies."}},
        {"a return-loss index beyond the frequencies",
         "command object g create goals_source_return_loss\n"
         "command object g set ( source : ref(horn1), goal_spec : table(3 20 1 maximise) )\n",
         {"Invalid frequency No."}},
        {"a frequency weight beyond the frequencies",
         "command object g create optimisation_goals_reflection_coefficient\n"
         "command object g set ( source : ref(horn1), goals : table(1 -20 1 minimise), "
         "frequency_weights : table(4 2.0) )\n",
         {"An index specified in the frequency-weight attribute exceeds the number of frequencies."}},
        {"a fundamental mode has no tracking lobe",
         "command object g create goals_beam_tracking_lobe_dir\n"
         "command object g set ( source : ref(horn1), goal_spec : table(-1 40 20 1 target) )\n",
         {"The excitation mode defined in the analysis specification does not produce",
          "a tracking pattern. Change the analysis specification used by the goal."}},
        {"a tracking mode is no pencil beam",
         "command object horn1 set ( excitation : tracking_mode, tracking_mode : struct(mode : TM01, rotation : 0) )\n"
         "command object g create goals_beam_xpd_min\n"
         "command object g set ( source : ref(horn1), goal_spec : table(-1 10 30 1 maximise) )\n",
         {"The excitation mode defined in the source does not produce a pattern with",
          "a pencil beam. Change the analysis specification used by the goal."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_goal_start_");
        const RunOutput r = run_commands(
            dir, kHorn + c.goal + optimisation("ref(g)", "max_iterations : 3") + "command object om get_optimum\n");
        expect_refused_at_start(r, c.lines);
    }
    // Exchanged goals (maximise 25, minimise 30) can both be met: the run starts.
    const zoral_test::ScratchDir dir("zoral_goal_start_ok_");
    const RunOutput r =
        run_commands(dir, kHorn +
                              "command object g create goals_beam_xpd_min\n"
                              "command object g set ( source : ref(horn1), goal_spec : table(-1 10 25 1 maximise "
                              "-1 10 30 1 minimise) )\n" +
                              optimisation("ref(g)", "max_iterations : 1") + "command object om get_optimum\n");
    EXPECT_TRUE(has(r.screen, "Optimisation initiated")) << r.screen;
}

// A section length of 0.10 m whose goal is 0.12 m: the residual pair (0.12 - 0.10) / 0.12 = ±1/6
// at the start, and the optimiser moves the length to 0.12 m.
TEST(GoalRunE2E, SectionLengthConvergesToItsGoal)
{
    const zoral_test::ScratchDir dir("zoral_goal_length_");
    const RunOutput r =
        run_commands(dir,
                     "command object f1 create frequency\n"
                     "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
                     "command object guide create circular_waveguide_section\n"
                     "command object guide set ( radius : 9.5 mm, length : 0.10 m, conductivity : 5.8e7 S/m )\n"
                     "command object horn1 create corrugated_horn_mode_matching\n"
                     "command object horn1 set ( frequency : ref(f1), horn : ref(guide), exterior_analysis : off )\n"
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table(\"l\" \"guide\" \"length\" 0.05 0.20) )\n"
                     "command object g create optimisation_goals_horn_parameters\n"
                     "command object g set ( source : ref(horn1), total_length : struct(status : on, goal : 0.12 m, "
                     "weight : 1, action : target) )\n"
                     "command object om create optimisation_manager\n"
                     "command object om set ( variables : ref(vars), goals : sequence(ref(g)), max_iterations : 40 )\n"
                     "command object om get_optimum\n"
                     "files write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.out, "  on   0.1200      1.000     target")) << r.out;
    const std::string summary = dir.read("optim_summary.osm");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Initial objective value: +([-0-9.E+]+)"))) << summary;
    EXPECT_NEAR(std::stod(m[1].str()), 1.0 / 6.0, 1e-6);
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Final objective value: +([-0-9.E+]+)"))) << summary;
    EXPECT_LT(std::abs(std::stod(m[1].str())), 1e-4);
    // The section as written after the run.
    const std::string kob = dir.read("best.kob");
    const std::size_t written = kob.find("guide");
    ASSERT_NE(written, std::string::npos) << kob;
    const std::string tail = kob.substr(written);
    ASSERT_TRUE(std::regex_search(tail, m, std::regex("length *: *([-0-9.eE+]+) *m\\b"))) << tail;
    EXPECT_NEAR(std::stod(m[1].str()), 0.12, 1e-5);
}

// The table rows of the summary: goal type, initial, goal, achieved (each with its unit), weight,
// residual.
struct SummaryRow {
    std::string type;
    double initial = 0, goal = 0, achieved = 0, weight = 0, residual = 0;
};

std::vector<SummaryRow> residual_table(const std::string& summary)
{
    std::vector<SummaryRow> rows;
    const std::size_t at = summary.find("Table of Residuals:");
    if (at == std::string::npos)
        return rows;
    static const std::regex row(
        "^ +[0-9]+ +(.{30}) *([-0-9.]+)[a-zA-Z% ]* +([-0-9.]+)[a-zA-Z% ]* +([-0-9.]+)[a-zA-Z% ]* +([-0-9.E+]+) "
        "+([-0-9.E+]+)");
    for (const std::string& line : zoral_test::lines(summary.substr(at))) {
        std::smatch m;
        if (std::regex_search(line, m, row))
            rows.push_back({std::string(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                            std::stod(m[4].str()), std::stod(m[5].str()), std::stod(m[6].str())});
    }
    return rows;
}

// Return loss and cross-polar level of the small horn at two frequencies: the optimiser improves
// both, and the best geometry written after the run, analysed again, has the return loss the summary
// reported (recomputed from the reflection coefficient in the results file).
TEST(GoalRunE2E, ReturnLossAndCrossPolarLevelImproveAndTheOptimumAgrees)
{
    const zoral_test::ScratchDir dir("zoral_goal_rl_cx_");
    const std::string goals =
        "command object rl create goals_source_return_loss\n"
        "command object rl set ( source : ref(horn1), goal_spec : table(-1 40 1 maximise) )\n"
        "command object cx create goals_beam_cx_max\n"
        "command object cx set ( source : ref(horn1), goal_spec : table(-1 30 -40 1 minimise) )\n";
    const RunOutput r = run_commands(dir, kHorn + goals + optimisation("ref(rl), ref(cx)", "max_iterations : 6") +
                                              "command object om get_optimum\nfiles write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::string summary = dir.read("optim_summary.osm");
    const std::vector<SummaryRow> rows = residual_table(summary);
    ASSERT_EQ(rows.size(), 4u) << summary;
    EXPECT_EQ(rows[0].type.substr(0, 12), "Return Loss.");
    EXPECT_EQ(rows[2].type.substr(0, 21), "Max. level of cx-pol.");
    double before = 0, after = 0;
    for (const SummaryRow& row : rows) {
        before = std::max(before, row.goal == 40 ? 40 - row.initial : row.initial + 40);
        after = std::max(after, row.goal == 40 ? 40 - row.achieved : row.achieved + 40);
    }
    EXPECT_LT(after, before) << summary;
    // Both return losses (dB) grew or the worst residual fell: the minimax objective improved.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Initial objective value: +([-0-9.E+]+)")));
    const double initial = std::stod(m[1].str());
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Final objective value: +([-0-9.E+]+)")));
    EXPECT_LT(std::stod(m[1].str()), initial) << summary;

    // The optimum analysed again in a new process: its return loss from the results file.
    const RunOutput again = run_commands(dir, "files read all best.kob\ncommand object horn1 get_modes\n");
    ASSERT_EQ(again.exit_status, 0) << again.screen;
    get_modes_test::EdiReader edi((dir.path() / "horn1.edi").string());
    ASSERT_TRUE(edi.ok());
    std::string gamma_name;
    for (const std::string& v : edi.variables())
        if (v.find("ReflectionCoefficient") != std::string::npos)
            gamma_name = v;
    ASSERT_FALSE(gamma_name.empty());
    const std::vector<std::complex<double>> gamma = edi.complexes(gamma_name);
    ASSERT_EQ(gamma.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        const double rl = -20.0 * std::log10(std::abs(gamma[static_cast<std::size_t>(f)]));
        EXPECT_NEAR(rows[static_cast<std::size_t>(f)].achieved, rl, 0.006) << "frequency " << f + 1;
        EXPECT_NEAR(rows[static_cast<std::size_t>(f)].residual, 40 - rl, 1e-5 * std::max(1.0, 40 - rl) + 5e-7);
    }
}

}  // namespace

namespace {

// The small-gradient warning after the first Jacobian of a least-squares run: residuals the
// one-sided measure has set to zero (the met half of each target pair) have no gradient by
// construction and do not count; an active residual the variables do not move does.
TEST(GoalRunE2E, SmallGradientWarningOnlyForActiveResiduals)
{
    const std::string least_squares =
        "objective_measure : least_squares, optimisation_algorithm : least_squares, "
        "max_iterations : 3";
    const zoral_test::ScratchDir dir("zoral_goal_gradient_");
    const RunOutput quiet = run_commands(
        dir, kHorn +
                 "command object g create optimisation_goals_horn_parameters\n"
                 "command object g set ( source : ref(horn1), total_length : struct(status : on, goal : 100 mm, "
                 "weight : 1, action : target), aperture_radius : struct(status : on, goal : 25 mm, weight : 1, "
                 "action : target) )\n" +
                 optimisation("ref(g)", least_squares) + "command object om get_optimum\n");
    EXPECT_TRUE(has(quiet.screen, "Optimisation initiated")) << quiet.screen;
    EXPECT_FALSE(has(quiet.screen, "very small gradient")) << quiet.screen;

    // Only the flare length moves; the aperture radius goal of 35 mm stays missed whatever it does.
    const zoral_test::ScratchDir dir2("zoral_goal_gradient_flat_");
    const RunOutput flat = run_commands(
        dir2, kHorn +
                  "command object g create optimisation_goals_horn_parameters\n"
                  "command object g set ( source : ref(horn1), total_length : struct(status : on, goal : 100 mm, "
                  "weight : 1, action : target), aperture_radius : struct(status : on, goal : 35 mm, weight : 1, "
                  "action : target) )\n"
                  "command object vars create optimisation_variables\n"
                  "command object vars set ( explicit_variables : table(\"l\" \"flare_profile\" \"length\" 40 100) )\n"
                  "command object om create optimisation_manager\n"
                  "command object om set ( variables : ref(vars), goals : sequence(ref(g)), " +
                  least_squares + " )\ncommand object om get_optimum\n");
    EXPECT_TRUE(
        zoral_test::has_in_order(zoral_test::lines(flat.screen),
                                 {" WARNING: A goal function has very small gradient at initial horn parameters.",
                                  " Consider increasing Derivative Accuracy!"}))
        << flat.screen;
}

// The example as shipped: the flare optimised by the four optimisers against horn-parameter goals,
// then by least squares for return loss. Every run ends with its two lines and without a warning;
// the return loss improves; its best geometry, read again and analysed, has the return loss the
// summary reported.
TEST(OptimiseFlareExample, FiveRunsEndAndTheReturnLossOptimumAgrees)
{
    const zoral_test::ScratchDir dir("zoral_optimise_flare_");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/optimise_flare.kmd";
    const zoral_test::RunResult run = zoral_test::run_in(dir.path(), {kmd, "f.out", "f.log"}, options);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    EXPECT_FALSE(has(run.out, "WARNING")) << run.out;
    EXPECT_FALSE(has(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(run.out),
        {" INFO: Iteration successful:", " Required accuracy obtained!", " INFO: Iteration successful: Norm of",
         " vector function <= required accuracy!", " INFO: Iteration successful: A local minimum",
         " has been found within required accuracy!", " INFO: Iteration stopped - specified",
         "  no. of generations reached!", " INFO: Iteration stopped", " Max iterations used!"}))
        << run.out;
    for (const char* name : {"best_minmax.kob", "best_least_squares.kob", "best_nm_simplex.kob",
                             "best_genetic_algorithm.kob", "best_return_loss.kob"})
        EXPECT_TRUE(dir.exists(name)) << name;

    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    ASSERT_EQ(rows.size(), 1u) << dir.read("optim_summary.osm");
    EXPECT_EQ(rows[0].type.substr(0, 12), "Return Loss.");
    EXPECT_GT(rows[0].achieved, rows[0].initial + 1.0) << "the return loss improves by more than 1 dB";
    RecordProperty("return_loss_initial_dB", std::to_string(rows[0].initial));
    RecordProperty("return_loss_best_dB", std::to_string(rows[0].achieved));

    const RunOutput again = run_commands(dir, "files read all best_return_loss.kob\ncommand object horn1 get_modes\n");
    ASSERT_EQ(again.exit_status, 0) << again.screen;
    get_modes_test::EdiReader edi((dir.path() / "horn1.edi").string());
    std::vector<std::complex<double>> gamma;
    for (const std::string& v : edi.variables())
        if (v.find("ReflectionCoefficient") != std::string::npos)
            gamma = edi.complexes(v);
    ASSERT_EQ(gamma.size(), 1u);
    const double rl = -20.0 * std::log10(std::abs(gamma[0]));
    EXPECT_NEAR(rows[0].achieved, rl, 0.006);
    EXPECT_NEAR(rows[0].residual, 45.0 - rl, 1e-6 * (45.0 - rl));
    RecordProperty("return_loss_reanalysed_dB", std::to_string(rl));
}

}  // namespace

namespace {

using goal_test::interpolate;

// A TM01 tracking pattern: the goal finds the lobe of E_theta on the cut out to 40 degrees, half a
// degree per sample step; recomputed here from the cut the field-storage code wrote (the largest
// sample, refined by golden sections on the interpolant of its two intervals).
TEST(GoalRunE2E, TrackingLobeDirectionAgreesWithTheCut)
{
    const zoral_test::ScratchDir dir("zoral_goal_lobe_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object horn1 set ( excitation : tracking_mode, tracking_mode : struct(mode : TM01, "
                 "rotation : 0) )\n"
                 "command object horn1 get_modes\n"
                 "command object lobe_cut create spherical_cut\n"
                 "command object lobe_cut set ( file_name : \"lobe.edi\", polarisation : theta_phi, near_far : far, "
                 "theta_range : struct( start : 0.0, end : 40.0, np : 81 ), phi_range : struct( start : 0.0, "
                 "end : 0.0, np : 1 ) )\n"
                 "command object lobe_cut get_field ( source : ref(horn1) )\n"
                 "command object g create goals_beam_tracking_lobe_dir\n"
                 "command object g set ( source : ref(horn1), goal_spec : table(1 40 20 1 target) )\n" +
                 optimisation("ref(g)", "max_iterations : 1") + "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    get_modes_test::EdiReader edi((dir.path() / "lobe.edi").string());
    std::vector<std::complex<double>> cut;
    for (const std::string& v : edi.variables())
        if (edi.class_of(v) == "Field:RadiationPattern")
            cut = edi.complexes(v);
    ASSERT_EQ(cut.size(), 2u * 81u * 2u);
    std::vector<double> e_theta(81);
    for (int i = 0; i < 81; ++i)
        e_theta[static_cast<std::size_t>(i)] = std::abs(cut[static_cast<std::size_t>(2 * i)]);  // frequency 1
    int peak = 0;
    for (int i = 1; i < 81; ++i)
        if (e_theta[static_cast<std::size_t>(i)] > e_theta[static_cast<std::size_t>(peak)])
            peak = i;
    ASSERT_GT(peak, 0);
    ASSERT_LT(peak, 80) << "the lobe lies inside the cone";
    double a = peak, b = peak + 2.0;  // 1-based positions around the largest sample
    const double g = (std::sqrt(5.0) - 1) / 2;
    while (b - a > 1e-10) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (interpolate(e_theta, x1) >= interpolate(e_theta, x2))
            b = x2;
        else
            a = x1;
    }
    const double direction = 0.5 * ((a + b) / 2 - 1);
    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    ASSERT_EQ(rows.size(), 2u) << dir.read("optim_summary.osm");
    EXPECT_EQ(rows[0].type.substr(0, 27), "Direction of Tracking Lobe.");
    // The start geometry is the one the cut was taken of; the residual column is the best point's.
    EXPECT_NEAR(rows[0].initial, direction, 0.006);
    EXPECT_NEAR(rows[0].residual, 20 - rows[0].achieved, 0.006);
    EXPECT_EQ(rows[1].residual, -rows[0].residual);
    RecordProperty("tracking_lobe_direction_deg", std::to_string(direction));
}

// The same TM01 lobe seen by the two goals that find a lobe direction, the beam goal and the
// tracking-pattern goal, at both frequencies: each counts half a degree per sample step from the
// axis, and both agree with the lobe of a cut sampled every 0.05 degrees (its largest sample,
// refined by the parabola through it and its neighbours).
TEST(GoalRunE2E, TrackingPatternAndBeamLobeDirectionsAgreeWithAFineCut)
{
    const zoral_test::ScratchDir dir("zoral_goal_lobe_fine_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object horn1 set ( excitation : tracking_mode, tracking_mode : struct(mode : TM01, "
                 "rotation : 0) )\n"
                 "command object horn1 get_modes\n"
                 "command object fine create spherical_cut\n"
                 "command object fine set ( file_name : \"fine.edi\", polarisation : theta_phi, near_far : far, "
                 "theta_range : struct( start : 0.0, end : 40.0, np : 801 ), phi_range : struct( start : 0.0, "
                 "end : 0.0, np : 1 ) )\n"
                 "command object fine get_field ( source : ref(horn1) )\n"
                 "command object beam create goals_beam_tracking_lobe_dir\n"
                 "command object beam set ( source : ref(horn1), goal_spec : table(1 40 20 1 target 2 40 20 1 "
                 "target) )\n"
                 "command object track create optimisation_goals_tracking_pattern\n"
                 "command object track set ( source : ref(horn1), lobe_direction : table(1 40 20 1 target 2 40 20 "
                 "1 target) )\n" +
                 optimisation("ref(beam), ref(track)", "max_iterations : 1") + "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    get_modes_test::EdiReader edi((dir.path() / "fine.edi").string());
    std::vector<std::complex<double>> cut;
    for (const std::string& v : edi.variables())
        if (edi.class_of(v) == "Field:RadiationPattern")
            cut = edi.complexes(v);
    constexpr int kPoints = 801;
    ASSERT_EQ(cut.size(), 2u * kPoints * 2u);
    double fine[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
        auto e_theta = [&](int i) { return std::abs(cut[static_cast<std::size_t>(2 * i + f)]); };
        int peak = 1;
        for (int i = 1; i + 1 < kPoints; ++i)
            if (e_theta(i) > e_theta(peak))
                peak = i;
        const double a = e_theta(peak - 1), b = e_theta(peak), c = e_theta(peak + 1);
        fine[f] = 0.05 * (peak + 0.5 * (a - c) / (a - 2 * b + c));
        RecordProperty("fine_cut_lobe_deg_" + std::to_string(f + 1), std::to_string(fine[f]));
    }
    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    ASSERT_EQ(rows.size(), 8u) << dir.read("optim_summary.osm");
    // Each target row gives its residual and the negative beside it: beam goal first, then tracking.
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f + 1);
        const double beam = rows[static_cast<std::size_t>(2 * f)].initial;
        const double track = rows[static_cast<std::size_t>(4 + 2 * f)].initial;
        EXPECT_NEAR(beam, fine[f], 0.05);
        EXPECT_NEAR(track, fine[f], 0.05);
        EXPECT_NEAR(track, beam, 0.05);
        RecordProperty("beam_lobe_deg_" + std::to_string(f + 1), std::to_string(beam));
        RecordProperty("tracking_pattern_lobe_deg_" + std::to_string(f + 1), std::to_string(track));
    }
}

// The residual slots of a radiation-pattern and a tracking-pattern goal in one run, as the summary
// lists them: table after table, each row at each of its frequencies in turn, one slot per co-polar
// cut of a phase-centre row, a target's slot followed by its negative; each weight the row's times
// its frequency's times the object's super-weight, negative for minimise.
TEST(GoalRunE2E, PatternGoalSlotsFollowTheirTablesAndWeights)
{
    const zoral_test::ScratchDir dir("zoral_goal_pattern_slots_");
    const RunOutput r = run_commands(
        dir, kHorn +
                 "command object horn2 create corrugated_horn_mode_matching\n"
                 "command object horn2 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
                 "excitation : tracking_mode, tracking_mode : struct(mode : TM01, rotation : 0.0), "
                 "output_file_name : \"horn2.edi\" )\n"
                 "command object rp create optimisation_goals_radiation_pattern\n"
                 "command object rp set ( source : ref(horn1), goals_phase_centre : table(1 20 0.01 1.5 target), "
                 "goals_on_axis_directivity : table(-1 20 2 maximise), goals_directivity : table(2 10 0 cx -30 1 "
                 "minimise), frequency_weights : table(2 3.0), super_weight : 2.0 )\n"
                 "command object tp create optimisation_goals_tracking_pattern\n"
                 "command object tp set ( source : ref(horn2), lobe_direction : table(-1 40 20 1 target), "
                 "frequency_weights : table(1 4.0), super_weight : 0.5 )\n" +
                 optimisation("ref(rp), ref(tp)", "max_iterations : 1") + "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    struct Slot {
        const char* type;
        double goal, weight;
        bool negative_of_previous;  // the second slot of a target
    };
    const Slot on_axis = {"On-Axis Directivity", 20.0, 0.0, false};
    const Slot centre = {"Position of Phase Centre.", 0.01, 0.0, false};
    const Slot lobe = {"Direction of Tracking Lobe.", 20.0, 0.0, false};
    auto with = [](Slot s, double weight, bool negative) {
        s.weight = weight;
        s.negative_of_previous = negative;
        return s;
    };
    const std::vector<Slot> wanted = {
        // rp: on-axis at frequencies 1 and 2 (weights 2·1·2, 2·3·2), the cx directivity at 2 (1·3·2,
        // minimised), the phase centre at 1 on the cuts at 0, 45 and 90 degrees (1.5·1·2, target).
        with(on_axis, 4.0, false),
        with(on_axis, 12.0, false),
        {"Directivity", -30.0, -6.0, false},
        with(centre, 3.0, false),
        with(centre, -3.0, true),
        with(centre, 3.0, false),
        with(centre, -3.0, true),
        with(centre, 3.0, false),
        with(centre, -3.0, true),
        // tp: the lobe direction at frequencies 1 and 2 (1·4·0.5, 1·1·0.5), each a target.
        with(lobe, 2.0, false),
        with(lobe, -2.0, true),
        with(lobe, 0.5, false),
        with(lobe, -0.5, true)};
    ASSERT_EQ(rows.size(), wanted.size()) << dir.read("optim_summary.osm");
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i + 1));
        std::string type = rows[i].type;
        type.erase(type.find_last_not_of(' ') + 1);
        EXPECT_EQ(type, wanted[i].type);
        EXPECT_DOUBLE_EQ(rows[i].goal, wanted[i].goal);
        EXPECT_DOUBLE_EQ(rows[i].weight, wanted[i].weight);
        if (wanted[i].negative_of_previous) {
            EXPECT_DOUBLE_EQ(rows[i].residual, -rows[i - 1].residual);
            EXPECT_DOUBLE_EQ(rows[i].achieved, rows[i - 1].achieved);
        }
    }
}

}  // namespace

namespace {

// The example horn (optimise_flare.kmd: feed, mode converter and corrugated flare at 15 GHz, the
// aperture radius and flare length free) optimised for return loss and, in a radiation-pattern goal,
// for its peak cross-polar level out to 29.7 degrees under a co-polar mask: both improve, the mask
// gives a residual for each of its samples on each co-polar cut, and the optimum, read again and
// analysed, has the return loss (from its results file) and the cross-polar peak (recomputed from
// its 45-degree cut at the goal's angles) the summary reported.
TEST(GoalRunE2E, ExampleHornReturnLossAndCrossPolarLevelBothImprove)
{
    const std::string example = zoral_test::read_text(std::string(ZORAL_SOURCE_DIR) + "/examples/optimise_flare.kmd");
    const std::size_t end = example.find("command object g create");
    ASSERT_NE(end, std::string::npos);
    const zoral_test::ScratchDir dir("zoral_goal_example_both_");
    const RunOutput r =
        run_commands(dir, example.substr(0, end) +
                              "command object rl create goals_source_return_loss\n"
                              "command object rl set ( source : ref(horn1), goal_spec : table(1 45 1 maximise) )\n"
                              "command object mask create pattern_template\n"
                              "command object mask set ( template : table(1 1  10 -2  20 -10  30 -20) )\n"
                              "command object rp create optimisation_goals_radiation_pattern\n"
                              "command object rp set ( source : ref(horn1), goals_cross_polar : table(1 0 29.7 -45 1 "
                              "minimise), co_polar_template : table(1 \"mask\" 0.1 minimise) )\n"
                              "command object om create optimisation_manager\n"
                              "command object om set ( variables : ref(vars), goals : sequence(ref(rl), ref(rp)), "
                              "max_iterations : 8 )\n"
                              "command object om get_optimum\nfiles write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    // The mask from 1 to 30 degrees: 1, 1.5, ..., 29.5, 30 on each of the cuts at 0, 45 and 90 degrees.
    ASSERT_EQ(rows.size(), 2u + 3u * 59u) << dir.read("optim_summary.osm");
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].type.substr(0, 24), "Goals to Beam Parameters") << i;
    EXPECT_GT(rows[0].achieved, rows[0].initial + 1.0) << "return loss in dB";
    EXPECT_LT(rows[1].achieved, rows[1].initial - 1.0) << "cross-polar peak in dB";
    RecordProperty("return_loss_initial_dB", std::to_string(rows[0].initial));
    RecordProperty("return_loss_best_dB", std::to_string(rows[0].achieved));
    RecordProperty("cross_polar_initial_dB", std::to_string(rows[1].initial));
    RecordProperty("cross_polar_best_dB", std::to_string(rows[1].achieved));

    const RunOutput again =
        run_commands(dir,
                     "files read all best.kob\ncommand object horn1 get_modes\n"
                     "command object c45 create spherical_cut\n"
                     "command object c45 set ( file_name : \"c45.edi\", polarisation : linear, near_far : far, "
                     "theta_range : struct( start : 0.0, end : 29.205, np : 60 ), phi_range : struct( start : 45.0, "
                     "end : 45.0, np : 1 ) )\n"
                     "command object c45 get_field ( source : ref(horn1) )\n");
    ASSERT_EQ(again.exit_status, 0) << again.screen;
    get_modes_test::EdiReader result((dir.path() / "horn1.edi").string());
    std::vector<std::complex<double>> gamma;
    for (const std::string& v : result.variables())
        if (v.find("ReflectionCoefficient") != std::string::npos)
            gamma = result.complexes(v);
    ASSERT_EQ(gamma.size(), 1u);
    const double rl = -20.0 * std::log10(std::abs(gamma[0]));
    EXPECT_NEAR(rows[0].achieved, rl, 0.006);
    EXPECT_NEAR(rows[0].residual, 45.0 - rl, 1e-6 * std::abs(45.0 - rl));

    get_modes_test::EdiReader cut_edi((dir.path() / "c45.edi").string());
    std::vector<std::complex<double>> cut;
    for (const std::string& v : cut_edi.variables())
        if (cut_edi.class_of(v) == "Field:RadiationPattern")
            cut = cut_edi.complexes(v);
    // The range rule: 60 equal steps of 29.7/60 degrees from the axis, 29.7 itself left out.
    ASSERT_EQ(cut.size(), 60u * 2u);
    std::vector<double> cx(60);
    for (int i = 0; i < 60; ++i)
        cx[static_cast<std::size_t>(i)] = std::max(std::abs(cut[static_cast<std::size_t>(60 + i)]), 1e-50);
    double peak = *std::max_element(cx.begin(), cx.end());
    for (int k = 1; k <= 59; ++k) {  // golden sections on each interval of the interpolant
        double a = k, b = k + 1.0;
        const double g = (std::sqrt(5.0) - 1) / 2;
        while (b - a > 1e-10) {
            const double x1 = b - g * (b - a), x2 = a + g * (b - a);
            if (interpolate(cx, x1) >= interpolate(cx, x2))
                b = x2;
            else
                a = x1;
        }
        peak = std::max(peak, interpolate(cx, (a + b) / 2));
    }
    const double level = 20 * std::log10(peak) - 10 * std::log10(std::norm(cut[0]));
    EXPECT_NEAR(rows[1].achieved, level, 0.006);
    EXPECT_NEAR(rows[1].residual, level + 45.0, 1e-5);
    RecordProperty("cross_polar_reanalysed_dB", std::to_string(level));
}

}  // namespace

namespace {

// The largest value of the interpolant of y around its largest sample, by golden sections.
double lobe_peak(const std::vector<double>& y)
{
    std::size_t top = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[top])
            top = i;
    double best = y[top];
    for (double a0 : {static_cast<double>(top), static_cast<double>(top) + 1.0}) {
        double a = std::max(a0, 1.0), b = std::min(a0 + 1.0, static_cast<double>(y.size()));
        const double g = (std::sqrt(5.0) - 1) / 2;
        while (b - a > 1e-10) {
            const double x1 = b - g * (b - a), x2 = a + g * (b - a);
            if (interpolate(y, x1) >= interpolate(y, x2))
                b = x2;
            else
                a = x1;
        }
        best = std::max(best, interpolate(y, (a + b) / 2));
    }
    return best;
}

const std::string kTrackingHorn =
    kHorn +
    "command object horn1 set ( excitation : tracking_mode, tracking_mode : struct(mode : TM01, rotation : 0) )\n"
    "command object href create corrugated_horn_mode_matching\n"
    "command object href set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
    "output_file_name : \"href.edi\" )\n";

// The tracking lobe's level over the reference beam's on-axis co-polar level at its frequency (2):
// recomputed from the cuts the field-storage code wrote of both analyses; the run analyses the
// reference source as well.
TEST(GoalRunE2E, TrackingLobeLevelAgainstTheReferenceBeam)
{
    const zoral_test::ScratchDir dir("zoral_goal_lobe_level_");
    const std::string cut =
        "command object c create spherical_cut\n"
        "command object c set ( file_name : \"lobe.edi\", polarisation : theta_phi, near_far : far, "
        "theta_range : struct( start : 0.0, end : 40.0, np : 81 ), phi_range : struct( start : 0.0, "
        "end : 0.0, np : 1 ) )\n"
        "command object c get_field ( source : ref(horn1) )\n"
        "command object r create spherical_cut\n"
        "command object r set ( file_name : \"ref.edi\", polarisation : linear, near_far : far, "
        "theta_range : struct( start : 0.0, end : 0.0, np : 1 ), phi_range : struct( start : 0.0, "
        "end : 0.0, np : 1 ) )\n"
        "command object r get_field ( source : ref(href) )\n";
    const RunOutput r =
        run_commands(dir, kTrackingHorn + "command object horn1 get_modes\ncommand object href get_modes\n" + cut +
                              "command object g create goals_beam_tracking_lobe_max\n"
                              "command object g set ( source : ref(horn1), goal_spec : table(1 40 -3 1 maximise), "
                              "ref_beam_source : struct(source : ref(href), frequency_index : 2) )\n" +
                              optimisation("ref(g)", "max_iterations : 1") + "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(get_modes_test::has(r.out, " Source for reference beam: href")) << r.out;
    EXPECT_TRUE(get_modes_test::has(r.out, " Frequency index for reference beam: 2")) << r.out;
    auto pattern = [&](const std::string& file) {
        get_modes_test::EdiReader edi((dir.path() / file).string());
        for (const std::string& v : edi.variables())
            if (edi.class_of(v) == "Field:RadiationPattern")
                return edi.complexes(v);
        return std::vector<std::complex<double>>{};
    };
    const std::vector<std::complex<double>> lobe = pattern("lobe.edi"), ref = pattern("ref.edi");
    ASSERT_EQ(lobe.size(), 2u * 81u * 2u);
    ASSERT_EQ(ref.size(), 2u * 2u);
    std::vector<double> e_theta(81);
    for (int i = 0; i < 81; ++i)
        e_theta[static_cast<std::size_t>(i)] = std::abs(lobe[static_cast<std::size_t>(2 * i)]);     // frequency 1
    const double level = 20 * std::log10(lobe_peak(e_theta)) - 10 * std::log10(std::norm(ref[1]));  // frequency 2
    const std::vector<SummaryRow> rows = residual_table(dir.read("optim_summary.osm"));
    ASSERT_EQ(rows.size(), 1u) << dir.read("optim_summary.osm");
    EXPECT_EQ(rows[0].type.substr(0, 28), "Max. level of Tracking Lobe.");
    EXPECT_NEAR(rows[0].initial, level, 0.006);
    EXPECT_NEAR(rows[0].residual, -3 - rows[0].achieved, 0.006);
    RecordProperty("tracking_lobe_level_dB", std::to_string(level));
}

TEST(GoalRunE2E, TrackingLobeLevelRefusals)
{
    struct Case {
        const char* what;
        const char* goal;
        const char* line;
    };
    const Case cases[] = {
        {"no reference beam", "goal_spec : table(1 40 -3 1 maximise)",
         "A ref-beam-source must be specified in the tracking-pattern-goal object."},
        {"a reference frequency the source does not have",
         "goal_spec : table(1 40 -3 1 maximise), ref_beam_source : struct(source : ref(href), frequency_index : 3)",
         "The frequency index of the reference beam exceeds the number of frequencies of its source."},
        {"a reference frequency index below 1",
         "goal_spec : table(1 40 -3 1 maximise), ref_beam_source : struct(source : ref(href), frequency_index : 0)",
         "The frequency index must be positive in the attribute ref_beam_source."},
        {"a reference beam in another coordinate system",
         "goal_spec : table(1 40 -3 1 maximise), ref_beam_source : struct(source : ref(href), frequency_index : 1), "
         "coor_sys : ref(cs)",
         "The coordinate system of the ref. beam source must be the same as for the source."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_goal_lobe_refusal_");
        const RunOutput r =
            run_commands(dir, kTrackingHorn +
                                  "command object cs create coor_sys\n"
                                  "command object cs set ( origin : struct(x : 0 m, y : 0 m, z : 0.1 m) )\n"
                                  "command object g create goals_beam_tracking_lobe_max\n"
                                  "command object g set ( source : ref(horn1), " +
                                  c.goal + " )\n" + optimisation("ref(g)", "max_iterations : 1") +
                                  "command object om get_optimum\n");
        EXPECT_TRUE(get_modes_test::has(error_report(r.screen, "g"), c.line)) << r.screen;
        EXPECT_FALSE(get_modes_test::has(r.screen, "Optimisation initiated")) << r.screen;
    }
}

}  // namespace

namespace {

// The phase-centre variation reads a list of sources and a taper per row; a taper of 0 is refused.
TEST(GoalSetE2E, PhaseCentreVariationEchoAndTaper)
{
    const zoral_test::ScratchDir dir("zoral_goal_pcv_");
    const RunOutput ok = run_commands(dir, kHorn +
                                               "command object g create goals_beam_phase_centre_var\n"
                                               "command object g set ( source : sequence(ref(horn1), ref(horn1)), "
                                               "goal_spec : table(-12 0.002 1 minimise) )\n");
    EXPECT_FALSE(has(ok.screen, "ERROR")) << ok.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        out_lines(ok),
        {" Number of sources referenced by the goal class:    2", "", " Name of referenced sources :", "    No.   name",
         "     1    horn1", "     2    horn1", "", " Number of goals defined to the phase centre location:    1", "",
         " Definition of goals to the phase centre location:", "    No.     taper       goal     weight  action",
         "             [dB]", "     1     -12.00     0.2000E-02  1.000     minimise"}))
        << ok.out;
    const zoral_test::ScratchDir dir2("zoral_goal_pcv_taper_");
    const RunOutput refused = run_commands(dir2, kHorn +
                                                     "command object g create goals_beam_phase_centre_var\n"
                                                     "command object g set ( source : sequence(ref(horn1)), "
                                                     "goal_spec : table(0 0.002 1 minimise) )\n");
    EXPECT_TRUE(has(error_report(refused.screen, "g"), "The taper must be negative.")) << refused.screen;
}

}  // namespace

namespace {

// The lines of `wanted` one after another somewhere in `got`.
::testing::AssertionResult has_block(const std::vector<std::string>& got, const std::vector<std::string>& wanted)
{
    for (std::size_t i = 0; i + wanted.size() <= got.size(); ++i)
        if (std::equal(wanted.begin(), wanted.end(), got.begin() + static_cast<std::ptrdiff_t>(i)))
            return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& l : got)
        all += l + "\n";
    return ::testing::AssertionFailure() << "missing block starting [" << wanted.front() << "] in:\n" << all;
}

// The tracking-pattern goal echoes its tables in fixed-point fields, the action as entered (the
// lobe level without a blank before it), the template's name after its action, the frequency
// weights and the super-weight.
TEST(GoalEchoE2E, TrackingPatternBlocks)
{
    const zoral_test::ScratchDir dir("zoral_goal_tracking_echo_");
    const RunOutput r =
        run_commands(dir, kTrackingHorn +
                              "command object mask create pattern_template\n"
                              "command object mask set ( template : table(2 -20 10 -3 20 -10) )\n"
                              "command object tp create optimisation_goals_tracking_pattern\n"
                              "command object tp set ( source : ref(horn1), ref_beam_source : struct(source : "
                              "ref(href), frequency_index : 1), lobe_level : table(-1 10.0 -20.0 1.0 minimise), "
                              "lobe_direction : table(-1 10.0 12.0 1.0 target), super_weight : 1.0 )\n"
                              "command object tp set ( lobe_template : table(2 \"mask\" 0.5 Maximise), "
                              "goals_phase_centre : table(1 20 -0.0125 2 target), "
                              "frequency_weights : table(1 2.0 2 0.25), super_weight : 123456.5 )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    const std::vector<std::string> out = out_lines(r);
    EXPECT_TRUE(has_block(out, {" Source : horn1",
                                " Source for reference beam: href",
                                " Frequency index for reference beam: 1",
                                "",
                                " Number of goals defined to the maximum cross-polar-level:    1",
                                "",
                                " Definition of goals to the maximum cx-polar level:",
                                "    No.   freq_index  theta_max     goal     weight   action",
                                "                        [deg]       [dB]",
                                "     1      -1        10.0000   -20.0000     1.0000minimise",
                                "",
                                "",
                                " Number of goals defined to the direction of the lobe maximum:    1",
                                "",
                                " Definition of goals to the direction of the lobe maximum:",
                                "    No.   freq_index  theta_max     goal     weight  action",
                                "                        [deg]       [dB]",
                                "     1      -1        10.0000    12.0000     1.0000 target",
                                "",
                                "",
                                " Super-weight :       1.000000"}));
    EXPECT_TRUE(has_block(out, {"",
                                " Number of lobe-templates defined:    1",
                                "",
                                " Definition of lobe-templates :",
                                "    No.   freq_index   weight  action   template-name",
                                "",
                                "     1       2         0.5000 Maximise mask",
                                "",
                                "",
                                " Number of goals defined to the phase centre location:    1",
                                "",
                                " Definition of goals to the phase centre location:",
                                "    No.   freq_index  theta_max     goal     weight  action",
                                "                        [deg]       [dB]",
                                "     1       1        20.0000    -0.0125     2.0000 target",
                                "",
                                "",
                                " Number of frequency-weights defined:    2",
                                "",
                                " Definition of frequency-weights :",
                                "    No.     freq-index     weight",
                                "     1       1         2.0000",
                                "     2       2         0.2500",
                                "",
                                "",
                                " Super-weight :  123456.500000"}));
}

// A refused frequency_weights row, reported whole: the beam goals cut the text with the attribute's
// name to their message text's 80 characters, the radiation-pattern goals report it uncut.
TEST(GoalSetE2E, FrequencyWeightRefusalsAreCutWhereTheMessageTextIs)
{
    struct Case {
        const char* cls;
        const char* settings;
        std::string report;  // the whole report, its lines joined by blanks
    };
    const std::string at = " Command file t.kmd line 14";
    const Case cases[] = {
        {"goals_beam_xpd_min", "goal_spec : table(-1 10 30 1 maximise), frequency_weights : table(-1 2.0 3 1.0)",
         "The frequency-index -1 must not be combined with other specifications in the att" + at},
        {"goals_beam_cx_max", "goal_spec : table(1 10 -30 1 minimise), frequency_weights : table(2 1 2 3)",
         "The same frequency-index is specified more than once in the attribute frequency_" + at},
        {"optimisation_goals_radiation_pattern",
         "goals_xpd : table(-1 10 20 30 1 maximise), frequency_weights : table(-1 2.0 3 1.0)",
         "The frequency-index -1 must not be combined with other specifications in the attribute "
         "frequency_weights" +
             at},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + ": " + c.settings);
        const zoral_test::ScratchDir dir("zoral_goal_weight_refusal_");
        const RunOutput r =
            run_commands(dir, kHorn + "command object g create " + c.cls +
                                  "\ncommand object g set ( source : ref(horn1), " + c.settings + " )\n");
        EXPECT_EQ(error_report(r.screen, "g"), c.report) << r.screen;
    }
}

// Each refusal of a tracking-pattern set names what was wrong; the edges that pass do not.
TEST(GoalSetE2E, TrackingPatternRefusals)
{
    struct Case {
        const char* settings;
        std::vector<std::string> lines;  // in the report
    };
    const Case cases[] = {
        {"lobe_level : table(-1 180.0001 -20 1 minimise)", {"Theta-max must be less than or equal to 180 degrees."}},
        {"lobe_direction : table(-1 0 12 1 target)", {"Theta-max must be larger than zero."}},
        {"lobe_level : table(-1 10 -20 1 targets)", {"Wrong valued specified for the optimisation action."}},
        {"goals_phase_centre : table(-1 10 0.01 -1 target)",
         {"An illegal, negative weigth has been specified in the attribute goals_phase_centre"}},
        {"lobe_template : table(-1 \"mask\" -0.5 minimise)",
         {"An illegal, negative weigth has been specified in the attribute lobe_template"}},
        {"lobe_level : table(-1 10 -20 1 minimise), frequency_weights : table(2 1.0 2 3.0)",
         {"The same frequency-index is specified more than once in the attribute frequency_weights"}},
        {"lobe_level : table(-1 10 -20 1 minimise), frequency_weights : table(-1 2.0 1 1.0)",
         {"The frequency-index -1 must not be combined with other specifications in the attribute "
          "frequency_weights"}},
        {"lobe_level : table(-1 10 -20 1 minimise), frequency_weights : table(0.4 1.0)",
         {"A non-zero frequency-index must be specified in the attribute frequency_weights"}},
        {"lobe_level : table(-1 10 -20 1 minimise), super_weight : -1", {"The super-weight must be non-negative."}},
        {"ref_beam_source : struct(source : ref(href), frequency_index : 0)",
         {"The frequency index must be positive in the attribute ref_beam_source."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const zoral_test::ScratchDir dir("zoral_goal_tracking_refusal_");
        const RunOutput r = run_commands(dir, kTrackingHorn +
                                                  "command object mask create pattern_template\n"
                                                  "command object mask set ( template : table(2 -20 10 -3) )\n"
                                                  "command object g create optimisation_goals_tracking_pattern\n"
                                                  "command object g set ( source : ref(horn1), " +
                                                  c.settings + " )\n");
        const std::string report = error_report(r.screen, "g");
        for (const std::string& l : c.lines)
            EXPECT_TRUE(has(report, l)) << r.screen;
    }
    // The reference index 0 is refused after both its lines; the super-weight is echoed before it is
    // refused. A refusal ends the command file: one run each.
    const zoral_test::ScratchDir dir("zoral_goal_tracking_echo_refused_");
    const RunOutput index =
        run_commands(dir, kTrackingHorn +
                              "command object g create optimisation_goals_tracking_pattern\n"
                              "command object g set ( source : ref(horn1), ref_beam_source : struct(source : "
                              "ref(href), frequency_index : 0) )\n");
    EXPECT_TRUE(
        has_block(out_lines(index), {" Source for reference beam: href", " Frequency index for reference beam: 0"}));
    const RunOutput super = run_commands(dir, kTrackingHorn +
                                                  "command object h create optimisation_goals_tracking_pattern\n"
                                                  "command object h set ( source : ref(horn1), super_weight : -1 )\n");
    EXPECT_TRUE(has_block(out_lines(super), {"", " Super-weight :      -1.000000"}));
    EXPECT_TRUE(has(error_report(super.screen, "h"), "The super-weight must be non-negative.")) << super.screen;
    // A source and no goal rows: the warning, and the object stays incomplete, so a run refuses it.
    const zoral_test::ScratchDir dir2("zoral_goal_tracking_empty_");
    const RunOutput empty =
        run_commands(dir2, kTrackingHorn +
                               "command object g create optimisation_goals_tracking_pattern\n"
                               "command object g set ( source : ref(horn1) )\n" +
                               optimisation("ref(g)", "max_iterations : 1") + "command object om get_optimum\n");
    EXPECT_TRUE(has(empty.screen, "No goals have been specified in the optimisation-goal object.")) << empty.screen;
    EXPECT_FALSE(has(empty.screen, "Optimisation initiated")) << empty.screen;
    // The edges that pass: 180 degrees, an action in capitals.
    const zoral_test::ScratchDir dir3("zoral_goal_tracking_accepted_");
    const RunOutput ok = run_commands(dir3, kTrackingHorn +
                                                "command object g create optimisation_goals_tracking_pattern\n"
                                                "command object g set ( source : ref(horn1), lobe_direction : "
                                                "table(-1 180 90 1 TARGET) )\n");
    EXPECT_FALSE(has(ok.screen, "ERROR:")) << ok.screen;
    EXPECT_FALSE(has(ok.screen, "No goals have been specified")) << ok.screen;
}

// What the tracking-pattern goal refuses when a run starts, before any analysis.
TEST(GoalRunE2E, TrackingPatternRefusedWhenTheRunStarts)
{
    const std::string ref = "ref_beam_source : struct(source : ref(href), frequency_index : 1)";
    struct Case {
        const char* what;
        std::string prefix;  // the horn: kTrackingHorn unless the case needs another
        std::string settings;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a level goal without a reference beam",
         kTrackingHorn,
         "lobe_level : table(1 40 -3 1 maximise)",
         {"A ref-beam-source must be specified in the tracking-pattern-goal object."}},
        {"a template goal without a reference beam",
         kTrackingHorn,
         "lobe_template : table(1 \"mask\" 1 minimise)",
         {"A ref-beam-source must be specified in the tracking-pattern-goal object."}},
        {"a fundamental mode has no tracking pattern",
         kHorn + "command object href create corrugated_horn_mode_matching\n"
                 "command object href set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off )\n",
         "lobe_direction : table(-1 40 20 1 target)",
         {"The excitation mode defined in the analysis specification does not produce",
          "a tracking pattern. Change the analysis specification used by the goal."}},
        {"a reference beam in another coordinate system",
         kTrackingHorn,
         "lobe_level : table(1 40 -3 1 maximise), coor_sys : ref(cs), " + ref,
         {"The coordinate system of the ref. beam source must be the same as for the source."}},
        {"a row index beyond the frequencies",
         kTrackingHorn,
         "lobe_level : table(3 40 -3 1 maximise), " + ref,
         {"An index specified in the goal object exceeds the number of frequencies."}},
        {"a reference frequency the source does not have",
         kTrackingHorn,
         "lobe_level : table(1 40 -3 1 maximise), ref_beam_source : struct(source : ref(href), frequency_index : 3)",
         {"The frequency index of the reference beam exceeds the number of frequencies of its source."}},
        {"a frequency weight beyond the frequencies",
         kTrackingHorn,
         "lobe_direction : table(1 40 20 1 target), frequency_weights : table(4 2.0)",
         {"An index specified in the frequency-weight attribute exceeds the number of frequencies."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_goal_tracking_start_");
        const RunOutput r = run_commands(dir, c.prefix +
                                                  "command object cs create coor_sys\n"
                                                  "command object cs set ( origin : struct(x : 0 m, y : 0 m, z : "
                                                  "0.1 m) )\n"
                                                  "command object mask create pattern_template\n"
                                                  "command object mask set ( template : table(2 -20 10 -3) )\n"
                                                  "command object g create optimisation_goals_tracking_pattern\n"
                                                  "command object g set ( source : ref(horn1), " +
                                                  c.settings + " )\n" + optimisation("ref(g)", "max_iterations : 1") +
                                                  "command object om get_optimum\n");
        expect_refused_at_start(r, c.lines);
    }
    // Direction and phase-centre goals read no reference beam: none need be given.
    const zoral_test::ScratchDir dir("zoral_goal_tracking_start_ok_");
    const RunOutput r =
        run_commands(dir, kTrackingHorn +
                              "command object g create optimisation_goals_tracking_pattern\n"
                              "command object g set ( source : ref(horn1), lobe_direction : table(-1 "
                              "40 20 1 target), goals_phase_centre : table(1 20 0 1 minimise) )\n" +
                              optimisation("ref(g)", "max_iterations : 1") + "command object om get_optimum\n");
    EXPECT_TRUE(has(r.screen, "Optimisation initiated")) << r.screen;
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
}

// A short run on the tracking horn: the summary's rows follow the slot layout (a row at one
// frequency, then a row at both frequencies as target pairs, frequency after frequency; the
// template's points as target-free rows; the direction; the phase centre), each with its goal type
// and signed weight; the run lowers the objective; the best geometry, read again, gives the lobe
// level the summary reported, recomputed from its cuts.
TEST(GoalRunE2E, TrackingPatternRunAndItsOptimumAgree)
{
    const zoral_test::ScratchDir dir("zoral_goal_tracking_run_");
    const RunOutput r = run_commands(
        dir, kTrackingHorn +
                 "command object mask create pattern_template\n"
                 "command object mask set ( template : table(2 -20 10 -3) )\n"
                 "command object tp create optimisation_goals_tracking_pattern\n"
                 "command object tp set ( source : ref(horn1), ref_beam_source : struct(source : ref(href), "
                 "frequency_index : 1), lobe_level : table(2 40 10 1 maximise -1 40 10 2 target), "
                 "lobe_template : table(1 \"mask\" 0.1 minimise), lobe_direction : table(1 40 15 1 target), "
                 "goals_phase_centre : table(2 20 0.0 1 minimise), super_weight : 1.5 )\n" +
                 optimisation("ref(tp)", "max_iterations : 4") + "command object om get_optimum\n" +
                 "files write all best.kob\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.screen, "Optimisation initiated")) << r.screen;
    const std::string summary = dir.read("optim_summary.osm");
    const std::vector<SummaryRow> rows = residual_table(summary);
    // 5 level residuals, 17 template points (2, 2.5, ..., 10 degrees), a direction pair, one phase centre.
    ASSERT_EQ(rows.size(), 5u + 17u + 2u + 1u) << summary;
    const double level_weights[5] = {1.5, 3, -3, 3, -3};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].type.substr(0, 28), "Max. level of Tracking Lobe.") << i;
        EXPECT_NEAR(rows[i].weight, level_weights[i], 1e-6) << i;
    }
    for (std::size_t i = 5; i < 22; ++i) {
        EXPECT_EQ(rows[i].type.substr(0, 16), "Tracking Pattern") << i;
        EXPECT_NEAR(rows[i].weight, -0.15, 1e-6) << i;
        const double theta = 2 + 0.5 * static_cast<double>(i - 5);
        EXPECT_NEAR(rows[i].goal, -20 + 17 * (theta - 2) / 8, 0.006) << i;
    }
    EXPECT_EQ(rows[22].type.substr(0, 27), "Direction of Tracking Lobe.");
    EXPECT_EQ(rows[24].type.substr(0, 25), "Position of Phase Centre.");
    EXPECT_EQ(rows[23].residual, -rows[22].residual);
    EXPECT_EQ(rows[2].residual, -rows[1].residual);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Initial objective value: +([-0-9.E+]+)"))) << summary;
    const double initial = std::stod(m[1].str());
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("Final objective value: +([-0-9.E+]+)"))) << summary;
    EXPECT_LE(std::stod(m[1].str()), initial) << summary;

    // The optimum again: the lobe level at frequency 2 over the reference's on-axis level at 1.
    const RunOutput again =
        run_commands(dir,
                     "files read all best.kob\ncommand object horn1 get_modes\ncommand object href get_modes\n"
                     "command object c create spherical_cut\n"
                     "command object c set ( file_name : \"lobe.edi\", polarisation : theta_phi, near_far : far, "
                     "theta_range : struct( start : 0.0, end : 40.0, np : 81 ), phi_range : struct( start : 0.0, "
                     "end : 0.0, np : 1 ) )\n"
                     "command object c get_field ( source : ref(horn1) )\n"
                     "command object r create spherical_cut\n"
                     "command object r set ( file_name : \"ref.edi\", polarisation : linear, near_far : far, "
                     "theta_range : struct( start : 0.0, end : 0.0, np : 1 ), phi_range : struct( start : 0.0, "
                     "end : 0.0, np : 1 ) )\n"
                     "command object r get_field ( source : ref(href) )\n");
    ASSERT_EQ(again.exit_status, 0) << again.screen;
    auto pattern = [&](const std::string& file) {
        get_modes_test::EdiReader edi((dir.path() / file).string());
        for (const std::string& v : edi.variables())
            if (edi.class_of(v) == "Field:RadiationPattern")
                return edi.complexes(v);
        return std::vector<std::complex<double>>{};
    };
    const std::vector<std::complex<double>> lobe = pattern("lobe.edi"), reference = pattern("ref.edi");
    ASSERT_EQ(lobe.size(), 2u * 81u * 2u);
    ASSERT_EQ(reference.size(), 2u * 2u);
    std::vector<double> e_theta(81);
    for (int i = 0; i < 81; ++i)
        e_theta[static_cast<std::size_t>(i)] = std::abs(lobe[static_cast<std::size_t>(2 * i + 1)]);  // frequency 2
    const double level = 20 * std::log10(lobe_peak(e_theta)) - 10 * std::log10(std::norm(reference[0]));
    EXPECT_NEAR(rows[0].achieved, level, 0.006);
    EXPECT_NEAR(rows[0].residual, 1.5 * (10 - level), 0.01);
    RecordProperty("tracking_pattern_lobe_level_initial_dB", std::to_string(rows[0].initial));
    RecordProperty("tracking_pattern_lobe_level_best_dB", std::to_string(level));
}

}  // namespace
