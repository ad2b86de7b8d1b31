// plot_reload_e2e_test.cpp — zoral-analysis drawing wall currents from a results file that changed
// under the analysis: a file rewritten by another analysis under the same name is read back at the
// next plot, with the mismatch warning when it was computed for another excitation; a file removed
// since fails the plot.
#include <gtest/gtest.h>

#include <filesystem>

#include "plot_support.h"

namespace {

using namespace plot_test;
using zoral_test::ScratchDir;

// Two analyses of one guide writing the same results file, g2 with another excitation.
const std::string kTwoAnalyses =
    "command object f1 create frequency\n"
    "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
    "command object wg create circular_waveguide_section\n"
    "command object wg set ( conductivity : 1e15 S/m, radius : 10 mm, length : 40 mm )\n"
    "command object h create combined_horn_section\n"
    "command object h set ( horn_sections : sequence(ref(wg)) )\n"
    "command object g1 create corrugated_horn_mode_matching\n"
    "command object g1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
    "coef_file_name : \"same.bin\" )\n"
    "command object g2 create corrugated_horn_mode_matching\n"
    "command object g2 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
    "coef_file_name : \"same.bin\", fundamental_mode : struct(polarisation: rhc, polarisation_ratio_real: 0.0, "
    "polarisation_ratio_imag: 0.0) )\n"
    "command object g1 get_modes\n"
    "command object cp create currents_colour_plot\n"
    "command object cp set ( current_objects : sequence(ref(g1)) )\n"
    "command object ps create plot_settings\n"
    "command object ps set ( file_name : \"a.ogl\" )\n";
const std::string kPlot = "command object ps get_ogl_plot ( plot_objects : sequence(ref(cp)) )\n";

// The screen lines from the first line holding `from`, `count` lines.
std::vector<std::string> block(const std::string& screen, const std::string& from, std::size_t count)
{
    const std::vector<std::string> all = zoral_test::lines(screen);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].find(from) != std::string::npos)
            return {all.begin() + static_cast<std::ptrdiff_t>(i),
                    all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), i + count))};
    return {};
}

TEST(WallCurrentsReload, AResultsFileRewrittenByAnotherRunIsReadAgainWithItsWarning)
{
    ScratchDir dir;
    // Line 16: right after g1's own run; 18: after g2 rewrote the file; 19: read already.
    const CommandRun r = run_commands(dir, kTwoAnalyses + kPlot + "command object g2 get_modes\n" + kPlot + kPlot);
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(
        block(r.screen, "WARNING: Message from object", 4),
        std::vector<std::string>({" WARNING: Message from object g1",
                                  " Mismatch between stored data and current settings in mode matching object",
                                  " Rerun get_modes command to remove this problem", " Command file t.kmd line 18"}))
        << r.screen;
    // Once, at the plot after the rewrite (the summary at the end lists it again).
    const std::string run = r.screen.substr(0, r.screen.find("WARNINGS ENCOUNTERED"));
    std::size_t warnings = 0;
    for (std::size_t at = run.find("Mismatch between stored data"); at != std::string::npos;
         at = run.find("Mismatch between stored data", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << r.screen;
}

TEST(WallCurrentsReload, AResultsFileRemovedAfterTheRunFailsThePlot)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir, kTwoAnalyses + "system rm same.bin\n" + kPlot);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        block(r.screen, "ERROR: Message from object", 4),
        std::vector<std::string>({" ERROR: Message from object g1", " Could not open binary file same.bin for reading",
                                  " Command file t.kmd line 17", " "}))
        << r.screen;
    EXPECT_TRUE(has(r.screen, " ERROR: Message from object ps\n invalid message\n")) << r.screen;
}

}  // namespace
