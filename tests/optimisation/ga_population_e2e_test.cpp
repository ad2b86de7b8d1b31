// ga_population_e2e_test.cpp — zoral-analysis refuses a genetic-algorithm population the memory
// cannot hold when the optimisation manager is set, with the estimate and the memory available.
#include <gtest/gtest.h>

#include <regex>

#include "optim_e2e_support.h"

namespace {

TEST(GeneticAlgorithmPopulation, BeyondTheMemoryRefusedWhenSet)
{
    const zoral_test::ScratchDir dir("zoral_ga_population_");
    dir.write("t.kmd",
              "command object om create optimisation_manager\n"
              "command object om set ( optimisation_algorithm : genetic_algorithm, "
              "ga_population_size : 1e9 )\nquit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    // Under 1 GB of address space the refusal does not depend on the machine's memory.
    options.address_space_limit = 1000000000;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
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
    EXPECT_LT(r.seconds, 2.0);
    EXPECT_LT(r.peak_rss_kb, 200 * 1024);
}

}  // namespace
