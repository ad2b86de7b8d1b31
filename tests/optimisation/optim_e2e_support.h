// optim_e2e_support.h — zoral-analysis on a command file in a scratch directory, for the end-to-end
// tests of the optimisation family: one OpenMP thread, idle threads asleep, an empty console.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace optim_test {

struct RunOutput {
    int exit_status = -1;
    std::string screen, out;  // what the program showed (with its error stream) and its out file
};

// Writes t.kmd (the commands, then quit) into dir and runs "zoral-analysis t.kmd t.out t.log" there.
inline RunOutput run_commands(const zoral_test::ScratchDir& dir, const std::string& commands)
{
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out")};
}

using zoral_test::has;

}  // namespace optim_test
