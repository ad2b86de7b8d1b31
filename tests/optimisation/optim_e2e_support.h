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

// A 20 mm feed of radius 9.5 mm and a smooth conical flare (flare_profile), analysed by horn1 without
// the outside over the frequency range f1 given as its set text.
inline std::string feed_and_flare(const std::string& frequency_range)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : " +
           frequency_range +
           " )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object flare_profile create linear_profile\n"
           "command object flare_profile set ( input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm )\n"
           "command object flare create smooth_walled_section\n"
           "command object flare set ( profile : ref(flare_profile), conductivity : 5.8e7 S/m )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\" )\n";
}

// The feed and flare at 15 GHz alone.
inline const std::string kFeedAndFlare =
    feed_and_flare("struct(start_frequency: 15 GHz, end_frequency: 15 GHz, number_of_frequencies: 1)");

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
