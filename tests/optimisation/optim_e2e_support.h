// optim_e2e_support.h — zoral-analysis on a command file in a scratch directory, for the end-to-end
// tests of the optimisation family: one OpenMP thread, idle threads asleep, an empty console.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "test_horns.h"
#include "text_checks.h"

namespace optim_test {

using zoral_test::feed_and_flare;

struct RunOutput {
    int exit_status = -1;
    std::string screen, out;  // what the program showed (with its error stream) and its out file
};

// The feed and flare at 15 GHz alone.
inline const std::string kFeedAndFlare = zoral_test::feed_and_flare(zoral_test::kOneFrequency15GHz);

// Writes t.kmd (the commands, then quit) into dir and runs "zoral-analysis t.kmd t.out t.log" there,
// under an address-space limit in bytes when one is given; the whole result, with its cost.
inline zoral_test::RunResult run_command_file(const zoral_test::ScratchDir& dir, const std::string& commands,
                                              long long address_space_limit = -1)
{
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.address_space_limit = address_space_limit;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return r;
}

// The same run, with its screen and out file.
inline RunOutput run_commands(const zoral_test::ScratchDir& dir, const std::string& commands)
{
    const zoral_test::RunResult r = run_command_file(dir, commands);
    return {r.exit_status, r.out, dir.read("t.out")};
}

using zoral_test::has;

}  // namespace optim_test
