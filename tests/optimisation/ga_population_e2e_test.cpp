// ga_population_e2e_test.cpp — zoral-analysis refuses a genetic-algorithm population the memory
// cannot hold when the optimisation manager is set, with the estimate and the memory available.
#include <gtest/gtest.h>

#include <regex>

#include "optim_e2e_support.h"

namespace {

constexpr long long kOneGigabyte = 1000000000;

TEST(GeneticAlgorithmPopulation, BeyondTheMemoryRefusedWhenSet)
{
    const zoral_test::ScratchDir dir("zoral_ga_population_");
    // Under 1 GB of address space the refusal does not depend on the machine's memory.
    const zoral_test::RunResult r =
        optim_test::run_command_file(dir,
                                     "command object om create optimisation_manager\n"
                                     "command object om set ( optimisation_algorithm : genetic_algorithm, "
                                     "ga_population_size : 1e9 )\n",
                                     kOneGigabyte);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    // The screen breaks the text at blanks; joined again it is the whole refusal.
    const std::vector<std::string> lines = zoral_test::lines(r.out);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == " ERROR: Message from object om") {
            for (++i; i < lines.size() && lines[i].rfind(" Command file ", 0) != 0; ++i)
                text += (text.empty() ? "" : " ") + lines[i].substr(1);
            break;
        }
    EXPECT_TRUE(std::regex_match(text, std::regex("The genetic algorithm needs about 108\\.0 GB of memory for a "
                                                  "population of 1000000000 \\(ga_population_size\\) of 1 parameter "
                                                  "of 24 bits \\(ga_number_bits\\), more than the [0-9]+ MB "
                                                  "available")))
        << text << "\n"
        << r.out;
    EXPECT_TRUE(optim_test::has(r.out, "Not able to execute message.")) << r.out;
    RecordProperty("seconds", std::to_string(r.seconds));
    RecordProperty("peak kB", std::to_string(r.peak_rss_kb));
    // Refused before any work: the program's own processor time, whatever else the machine runs.
    EXPECT_LT(r.cpu_seconds, 2.0);
    EXPECT_LT(r.peak_rss_kb, 200 * 1024);
}

// A population that fits for one parameter passes a set made before the variables are known; the
// run checks it with its own two parameters before anything is allocated or evaluated, and refuses
// it as the manager's error (not as a warning of the run).
TEST(GeneticAlgorithmPopulation, BeyondTheMemoryForTheRunsParametersRefusedBeforeTheRun)
{
    const zoral_test::ScratchDir dir("zoral_ga_population_run_");
    // 1 GB of address space leave some 600 MB: 432 MB for one parameter, 817 MB for two.
    const zoral_test::RunResult r = optim_test::run_command_file(
        dir,
        optim_test::kFeedAndFlare +
            "command object vars create optimisation_variables\n"
            "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
            "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
            "command object g create optimisation_goals_horn_parameters\n"
            "command object g set ( source : ref(horn1), aperture_radius : struct(status : on, goal : 25 mm, "
            "weight : 1, action : target) )\n"
            "command object om create optimisation_manager\n"
            "command object om set ( optimisation_algorithm : genetic_algorithm, ga_population_size : 4e6 )\n"
            "command object om set ( variables : ref(vars), goals : sequence(ref(g)) )\n"
            "command object om get_optimum\n",
        kOneGigabyte);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::vector<std::string> lines = zoral_test::lines(r.out);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == " ERROR: Message from object om") {
            for (++i; i < lines.size() && lines[i].rfind(" Command file ", 0) != 0; ++i)
                text += (text.empty() ? "" : " ") + lines[i].substr(1);
            break;
        }
    EXPECT_TRUE(std::regex_match(text, std::regex("The genetic algorithm needs about 817 MB of memory for a "
                                                  "population of 4000000 \\(ga_population_size\\) of 2 parameters "
                                                  "of 24 bits \\(ga_number_bits\\), more than the [0-9]+ MB "
                                                  "available")))
        << text << "\n"
        << r.out;
    EXPECT_FALSE(optim_test::has(r.out, "Optimisation initiated")) << r.out;
    EXPECT_FALSE(optim_test::has(r.out, "WARNING: The genetic")) << r.out;
    RecordProperty("seconds", std::to_string(r.seconds));
    RecordProperty("peak kB", std::to_string(r.peak_rss_kb));
    // Refused before any work: the program's own processor time, whatever else the machine runs.
    EXPECT_LT(r.cpu_seconds, 2.0);
    EXPECT_LT(r.peak_rss_kb, 200 * 1024);
}

}  // namespace
