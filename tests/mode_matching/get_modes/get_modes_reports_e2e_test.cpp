// get_modes_reports_e2e_test.cpp — zoral-analysis reports of a get_modes run from command files,
// compared whole: the cut-off warning of the feed for each kind of exciting mode, and a results
// file that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "get_modes_support.h"

#include "util/constants.h"

namespace {

using get_modes_test::has;
using get_modes_test::run_commands;

// 8 to 12 GHz, a copper waveguide feed of the given radius radiating alone, exterior off.
std::string road(const std::string& settings, const std::string& radius_mm)
{
    return get_modes_test::frequencies(8.0, 12.0, 3) +
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : " +
           radius_mm +
           " mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\"" +
           settings +
           " )\n"
           "command object horn1 get_modes\n";
}

// A frequency as the reports write it: 5 significant digits, in GHz here.
std::string ghz(double f_hz)
{
    const double v = f_hz * 1e-9;
    const int decimals = 5 - (v >= 10.0 ? 2 : 1);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f GHz.", decimals, v);
    return text;
}

// The lines of one report block on the screen: from its first line up to the blank line that ends it.
std::vector<std::string> block(const std::string& screen, const std::string& first)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : zoral_test::lines(screen)) {
        if (!in && line == first)
            in = true;
        if (!in)
            continue;
        if (line == " ")
            break;
        out.push_back(line);
    }
    return out;
}

// The cut-off of the exciting mode in the feed is f_c = c0·χ/(2π·a), χ the mode's own root: the
// n-th zero of J'_m for TE_mn, of J_m for TM_mn (tabulated values, not the program's).
TEST(GetModesReports, CutOffWarningNamesTheExcitingModesOwnCutOff)
{
    struct Case {
        const char* name;
        const char* settings;
        const char* radius_mm;
        double root;
    };
    const Case cases[] = {
        {"TE11 in a 10 mm feed", "", "10.0", 1.8411837813406593},
        {"TM01 as tracking mode", ", excitation : tracking_mode, tracking_mode : struct(mode: TM01, rotation: 0.0)",
         "10.0", 2.404825557695773},
        // A 20 mm feed carries TE11 from 4.4 GHz but TE12 only from 12.7 GHz: the second root of J'_1.
        {"TE12 in a feed wide enough for TE11",
         ", excitation : higher_order_mode, higher_order_mode : struct(mode: TE12, rotation: 0.0)", "20.0",
         5.331442773525033},
        {"TM02 as higher-order mode",
         ", excitation : higher_order_mode, higher_order_mode : struct(mode: TM02, rotation: 0.0)", "20.0",
         5.520078110286311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_get_modes_cut_off_");
        const get_modes_test::Run r = run_commands(dir, road(c.settings, c.radius_mm));
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        const double f_c = zoral::c0 * c.root / (2.0 * zoral::pi * std::stod(c.radius_mm) * 1e-3);
        const std::vector<std::string> wanted = {" WARNING: Message from object horn1",
                                                 " The feeding waveguide is BELOW cut-off",
                                                 " for the specified mode to propagate.",
                                                 " Results may be questionable.",
                                                 " Especially the RETURN LOSS will be in error.",
                                                 " The cut-off frequency for the specified mode is " + ghz(f_c),
                                                 " The lowest frequency in the analysis is 8.0000 GHz.",
                                                 " Command file t.kmd line 7"};
        EXPECT_EQ(block(r.screen, wanted.front()), wanted) << r.screen;
    }
}

// TE12 above its own cut-off: a 40 mm feed carries it from 6.36 GHz, so no warning.
TEST(GetModesReports, HigherOrderModeAboveItsCutOffGivesNoWarning)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_cut_off_");
    const get_modes_test::Run r = run_commands(
        dir, road(", excitation : higher_order_mode, higher_order_mode : struct(mode: TE12, rotation: 0.0)", "40.0"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "BELOW cut-off")) << r.screen;
}

// A results file in a folder that does not exist: the run's solution stands on the screen, the
// report names the file and the reason, and the run fails.
TEST(GetModesReports, ResultsFileThatCannotBeOpenedIsReportedWhole)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_results_file_");
    const get_modes_test::Run r = run_commands(dir, road(", coef_file_name : \"nodir/horn1.bin\"", "12.0"));
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    const std::vector<std::string> wanted = {" ERROR: Message from object horn1",
                                             " Could not open binary file nodir/horn1.bin for writing",
                                             " No such file or directory", " Command file t.kmd line 7"};
    EXPECT_EQ(block(r.screen, wanted.front()), wanted) << r.screen;
    EXPECT_TRUE(has(r.screen, " #3/3     12.000 GHz")) << r.screen;
    EXPECT_FALSE(dir.exists("nodir"));
}

}  // namespace
