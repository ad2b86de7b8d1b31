// ga_summary_e2e_test.cpp — the summary of a genetic algorithm's run on a command file: the GA starts
// from a random member of its population, not from the design, so the summary's initial values (of
// the variables and of the objective) are those of the first point it evaluated, the point the
// iteration log lists first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "optim_e2e_support.h"

namespace {

// The words of a line.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The first line that starts with head, empty when there is none.
std::string line_starting(const std::vector<std::string>& lines, const std::string& head)
{
    for (const std::string& l : lines)
        if (l.rfind(head, 0) == 0)
            return l;
    return {};
}

}  // namespace

// A horn of a 20 mm feed and a conical flare; the aperture radius a (15 to 30 mm) and the flare
// length l (40 to 100 mm) are the variables, the targets 25 mm and 100 mm total length, so that a
// point's minimax objective is max(|25 - a| / 25, |100 - 20 - l| / 100). The design (20 mm, 60 mm)
// is not the first point the GA evaluates.
TEST(GeneticAlgorithmSummary, InitialValuesAreThoseOfTheFirstEvaluatedPoint)
{
    const zoral_test::ScratchDir dir("zoral_ga_summary_");
    const optim_test::RunOutput r = optim_test::run_commands(
        dir, optim_test::kFeedAndFlare +
                 "command object vars create optimisation_variables\n"
                 "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 "
                 "30 \"l\" \"flare_profile\" \"length\" 40 100) )\n"
                 "command object g create optimisation_goals_horn_parameters\n"
                 "command object g set ( source : ref(horn1), "
                 "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
                 "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
                 "command object om create optimisation_manager\n"
                 "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
                 "optimisation_algorithm : genetic_algorithm, ga_population_size : 4, ga_generations : 2, "
                 "ga_seed : 3, iteration_log : on )\n"
                 "files write all geometry_orig.kob\n"
                 "command object om get_optimum\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;

    // The log's first evaluation: "    0  a  l  objective  Best".
    const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
    ASSERT_GE(log.size(), 4u);
    const std::vector<std::string> first = words(log[3]);
    ASSERT_EQ(first.size(), 5u) << log[3];
    ASSERT_EQ(first[0], "0");
    const double a0 = std::stod(first[1]), l0 = std::stod(first[2]), objective0 = std::stod(first[3]);
    EXPECT_FALSE(std::abs(a0 - 20.0) < 1e-6 && std::abs(l0 - 60.0) < 1e-6) << "the GA evaluated the design first";
    EXPECT_NEAR(objective0, std::max(std::abs(25.0 - a0) / 25.0, std::abs(80.0 - l0) / 100.0), 1e-7);

    // The variables' rows: index, name, initial value (the first point, six digits), optimum, bound.
    const std::vector<std::string> summary = zoral_test::lines(dir.read("optim_summary.osm"));
    const std::string row_a = line_starting(summary, "    1    a "), row_l = line_starting(summary, "    2    l ");
    const std::vector<std::string> wa = words(row_a), wl = words(row_l);
    ASSERT_EQ(wa.size(), 5u) << dir.read("optim_summary.osm");
    ASSERT_EQ(wl.size(), 5u) << dir.read("optim_summary.osm");
    EXPECT_NEAR(std::stod(wa[2]), a0, 5e-6 * a0) << row_a;
    EXPECT_NEAR(std::stod(wl[2]), l0, 5e-6 * l0) << row_l;
    EXPECT_EQ(wa[4], "none");
    EXPECT_EQ(wl[4], "none");

    // The initial objective: the first point's, in the goals table (two decimals) and at the end.
    const std::vector<std::string> all = words(line_starting(summary, "        All (= objective value)"));
    ASSERT_EQ(all.size(), 6u) << dir.read("optim_summary.osm");
    EXPECT_NEAR(std::stod(all[4]), objective0, 0.005);
    const std::string initial = line_starting(summary, "Initial objective value:   ");
    ASSERT_FALSE(initial.empty()) << dir.read("optim_summary.osm");
    EXPECT_NEAR(std::stod(initial.substr(27)), objective0, 5e-6 * objective0) << initial;
}

// The GA's result is a chromosome it ranked: the best point evaluated before the last generation's
// children, whose fitness the algorithm sees but never ranks. Where one of those children is better
// still (the rows below have such a child, seeds found by running them), the summary's optimum,
// its final objective and the log's last "Best" are the ranked point's all the same: the first of
// the lowest objective among the evaluations before the last generation, an objective the test
// also forms itself from the closed form max(|25 - a| / 25, |80 - l| / 100).
TEST(GeneticAlgorithmSummary, TheOptimumIsNeverAChildOfTheLastGeneration)
{
    struct Row {
        int population, generations, seed;
    };
    const Row rows[] = {{4, 2, 4}, {4, 2, 8}, {4, 2, 10}, {4, 2, 12}, {4, 3, 11}, {10, 2, 3}};
    bool a_child_was_better = false;
    for (const Row& row : rows) {
        SCOPED_TRACE("population " + std::to_string(row.population) + ", " + std::to_string(row.generations) +
                     " generations, seed " + std::to_string(row.seed));
        const zoral_test::ScratchDir dir("zoral_ga_result_");
        const optim_test::RunOutput r = optim_test::run_commands(
            dir, optim_test::kFeedAndFlare +
                     "command object vars create optimisation_variables\n"
                     "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" "
                     "15 30 \"l\" \"flare_profile\" \"length\" 40 100) )\n"
                     "command object g create optimisation_goals_horn_parameters\n"
                     "command object g set ( source : ref(horn1), "
                     "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
                     "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
                     "command object om create optimisation_manager\n"
                     "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
                     "optimisation_algorithm : genetic_algorithm, ga_population_size : " +
                     std::to_string(row.population) + ", ga_generations : " + std::to_string(row.generations) +
                     ", ga_seed : " + std::to_string(row.seed) +
                     ", iteration_log : on )\n"
                     "files write all geometry_orig.kob\n"
                     "command object om get_optimum\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;

        // The log: "index a l objective [Best]" per evaluation, the last generation's children last.
        const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
        const int children = 2 * ((row.population + 1) / 4) + 2;
        const int count = row.population + row.generations * children;
        ASSERT_EQ(log.size(), 3u + count);
        int best = -1, last_marked = -1;
        double best_value = 0, child_value = 1e99;
        // Columns: index (5), a, l and the objective (17 each), then "Best" or blanks.
        std::vector<double> as, ls;
        for (int i = 0; i < count; ++i) {
            const std::string& line = log[3 + i];
            ASSERT_EQ(line.size(), 61u) << line;
            const double a = std::stod(line.substr(6, 17)), l = std::stod(line.substr(23, 17));
            const double value = std::stod(line.substr(40, 17));
            as.push_back(a);
            ls.push_back(l);
            EXPECT_NEAR(value, std::max(std::abs(25.0 - a) / 25.0, std::abs(80.0 - l) / 100.0), 1e-7) << line;
            if (line.substr(57) == "Best")
                last_marked = i;
            if (i >= count - children) {
                child_value = std::min(child_value, value);
            } else if (best < 0 || value < best_value) {
                best = i;
                best_value = value;
            }
        }
        a_child_was_better = a_child_was_better || child_value < best_value;
        EXPECT_EQ(last_marked, best);

        const std::vector<std::string> summary = zoral_test::lines(dir.read("optim_summary.osm"));
        const std::vector<std::string> wa = words(line_starting(summary, "    1    a ")),
                                       wl = words(line_starting(summary, "    2    l "));
        ASSERT_EQ(wa.size(), 5u) << dir.read("optim_summary.osm");
        ASSERT_EQ(wl.size(), 5u) << dir.read("optim_summary.osm");
        EXPECT_NEAR(std::stod(wa[3]), as[best], 5e-6 * as[best]) << log[3 + best];
        EXPECT_NEAR(std::stod(wl[3]), ls[best], 5e-6 * ls[best]) << log[3 + best];
        const std::string final_value = line_starting(summary, "Final objective value:    ");
        ASSERT_FALSE(final_value.empty()) << dir.read("optim_summary.osm");
        EXPECT_NEAR(std::stod(final_value.substr(26)), best_value, 5e-6 * best_value) << final_value;
    }
    EXPECT_TRUE(a_child_was_better) << "no row has a last-generation child better than every ranked point";
}
