// zoral-analysis on a command file: a file named STOP in the working directory ends a minimax run
// after its current trial, as a normal end of the run, with the best point so far in the model.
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

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Aperture radius and flare length towards 25 mm and 100 mm in all: the minimax run reaches it in a
// few iterations when nothing stops it.
const std::string kRun = optim_test::kFeedAndFlare +
                         "command object vars create optimisation_variables\n"
                         "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" "
                         "\"output_radius\" 15 30 \"l\" \"flare_profile\" \"length\" 40 100) )\n"
                         "command object g create optimisation_goals_horn_parameters\n"
                         "command object g set ( source : ref(horn1), "
                         "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
                         "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
                         "command object om create optimisation_manager\n"
                         "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
                         "max_iterations : 30 )\n"
                         "command object om get_optimum\n"
                         "files write all after.kob\n";

TEST(MinimaxStopFileE2E, AStopFileEndsTheRunAfterItsTrialKeepingTheBestPoint)
{
    const zoral_test::ScratchDir free_dir("zoral_minimax_free_");
    const RunOutput free = run_commands(free_dir, kRun);
    ASSERT_EQ(free.exit_status, 0) << free.screen;
    EXPECT_TRUE(has(free.screen, " INFO: Iteration successful:\n Required accuracy obtained!\n")) << free.screen;

    const zoral_test::ScratchDir dir("zoral_minimax_stop_");
    dir.write("STOP", "");
    const RunOutput r = run_commands(dir, kRun);
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.screen,
                    " INFO: Iteration stopped - maximum function calls\n"
                    " used or required accuracy too small!\n"))
        << r.screen;
    const int progress = count(r.screen, "===> Iteration no. ");
    EXPECT_GE(progress, 1) << r.screen;
    EXPECT_LT(progress, count(free.screen, "===> Iteration no. ")) << r.screen;
    // The run has ended as a run does: the command file goes on, and the model holds the best point
    // so far, between the start (output radius 20 mm) and the goal (25 mm).
    ASSERT_TRUE(dir.exists("after.kob")) << r.screen;
    const std::string model = dir.read("after.kob");
    std::smatch m;
    static const std::regex radius("output_radius *: *([-0-9.eE+]+) *mm");
    const std::string flare = model.substr(std::min(model.find("flare_profile"), model.size()));
    ASSERT_TRUE(std::regex_search(flare, m, radius)) << model;
    const double a = std::stod(m[1].str());
    EXPECT_GT(a, 20.0) << model;
    EXPECT_LE(a, 25.0) << model;
}

}  // namespace
