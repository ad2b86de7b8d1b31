// frequency_e2e_test.cpp — frequency objects set by zoral-analysis from command files: a value
// beyond the numbers the analysis holds is refused at its set, before any analysis reaches it.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

using zoral_test::has;

struct SetRun {
    int exit_status = -1;
    std::string screen, out;
};

// A frequency list of `values`, then an analysis of a small guide at it.
SetRun set_and_analyse(const std::string& values)
{
    const zoral_test::ScratchDir dir("zoral_frequency_e2e_");
    dir.write("t.kmd",
              "command object f1 create frequency\n"
              "command object f1 set ( frequency_list : sequence(" +
                  values +
                  ") )\n"
                  "command object wg create circular_waveguide_section\n"
                  "command object wg set ( radius : 10 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
                  "command object horn1 create corrugated_horn_mode_matching\n"
                  "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
                  "output_file_name : \"horn1.edi\" )\n"
                  "command object horn1 get_modes\n"
                  "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out")};
}

// The report's text with the screen's line breaks made blanks.
std::string unwrapped(const std::string& screen)
{
    std::string text;
    for (const std::string& line : zoral_test::lines(screen)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos)
            text += (text.empty() ? "" : " ") + line.substr(first);
    }
    return text;
}

// 1e300 GHz is infinite in hertz: the set refuses it, naming it, and the run ends at that line,
// where it used to end at the analysis ("Not able to calculate minimum wavelength."). What no double
// holds (1e999, nan) is no number at all to the reader, refused before the set.
TEST(FrequencyRun, AFrequencyInfiniteInHertzIsRefusedAtItsSet)
{
    const struct {
        const char* values;
        const char* refusal;  // nullptr: taken, and the analysis runs
    } rows[] = {
        {"1e300 GHz",
         "The frequency 1e+300 GHz (No. 1) is more than the analysis holds in hertz; it takes at most 1.79769e+299 "
         "GHz."},
        {"12 GHz, 1e300 THz",
         "The frequency 1e+300 THz (No. 2) is more than the analysis holds in hertz; it takes at most 1.79769e+296 "
         "THz."},
        {"1e999 GHz", "Missing element separator"},
        {"nan GHz", "Missing element separator"},
        {"12 GHz", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.values);
        const SetRun r = set_and_analyse(row.values);
        const std::string told = unwrapped(r.screen);
        if (row.refusal == nullptr) {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_TRUE(has(r.out, "REFLECTION COEFFICIENT")) << r.out;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(has(told, row.refusal)) << told;
        EXPECT_TRUE(has(told, "The run failed at line 2 of t.kmd")) << told;
        EXPECT_FALSE(has(told, "minimum wavelength")) << told;
        EXPECT_TRUE(has(r.out, "Values not taken: the command was refused")) << r.out;
        EXPECT_FALSE(has(r.out, "Get_modes message received")) << r.out;
    }
}

}  // namespace
