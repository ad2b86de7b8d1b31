// get_modes_reports_e2e_test.cpp — zoral-analysis reports of a get_modes run from command files,
// compared whole: the cut-off warning of the feed for each kind of exciting mode, walls of no good
// conductor, and a results file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// A feed of wall conductivity `feed` and a 30 mm cone of `cone` out to 15 mm, 8 to 12 GHz.
std::string walls(const std::string& feed, const std::string& cone)
{
    return get_modes_test::frequencies(8.0, 12.0, 3) +
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : " +
           feed +
           " S/m, radius : 10 mm, length : 20 mm )\n"
           "command object lp create linear_profile\n"
           "command object lp set ( input_radius : 10 mm, output_radius : 15 mm, length : 30 mm )\n"
           "command object cone create smooth_walled_section\n"
           "command object cone set ( profile : ref(lp), conductivity : " +
           cone +
           " S/m )\n"
           "command object h create combined_horn_section\n"
           "command object h set ( horn_sections : sequence(ref(wg), ref(cone)) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\" )\n"
           "command object horn1 get_modes\n";
}

// The walls' loss is the surface impedance of a good conductor, which holds only where the wall's
// conduction current far outweighs the displacement current, sigma >> omega eps0: at 12 GHz
// omega eps0 is 0.66759003 S/m (2 pi 12e9 Hz times 8.854187817e-12 F/m), and the analysis takes a
// hundred times that, 66.759003 S/m (66.7591 in six digits up). A horn with a wall below (the
// least of its walls named) is refused before anything is analysed; the least it offers, typed
// back, is taken, and so are metals and graphite.
TEST(GetModesReports, WallsOfNoGoodConductorAreRefusedBeforeTheAnalysis)
{
    const std::string why =
        "S/m is too low for the analysis at 12.000 GHz: it takes the walls' loss from the surface "
        "impedance of a good conductor, which holds only far above omega eps0 (0.667591 S/m "
        "there); it takes 66.7591 S/m (100 omega eps0) and more.";
    const struct {
        const char* name;
        const char* feed;
        const char* cone;
        const char* refused;  // the conductivity the refusal names, or nullptr: analysed
    } rows[] = {
        {"walls of 1e-3 S/m", "0.001", "0.001", "0.001"},
        {"a copper feed and a cone of 1 S/m", "5.8e7", "1", "1"},
        {"just below the bound", "66.759", "5.8e7", "66.759"},
        {"the least offered", "66.7591", "5.8e7", nullptr},
        {"graphite", "1e5", "1e5", nullptr},
        {"copper", "5.8e7", "5.8e7", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const zoral_test::ScratchDir dir("zoral_get_modes_walls_");
        const get_modes_test::Run r = run_commands(dir, walls(row.feed, row.cone));
        if (row.refused == nullptr) {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_TRUE(has(r.out, "REFLECTION COEFFICIENT")) << r.out;
            EXPECT_FALSE(has(r.screen, "too low for the analysis")) << r.screen;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        std::string told;
        for (const std::string& line : zoral_test::lines(zoral_test::error_reports(r.screen)))
            told += line.substr(std::min(line.find_first_not_of(' '), line.size())) + " ";
        EXPECT_TRUE(
            has(told, std::string("ERROR: Message from object horn1 The wall conductivity ") + row.refused + " " + why))
            << told;
        // Before the work: no mode count, no sweep, no file.
        EXPECT_FALSE(has(r.screen, "Number of modes")) << r.screen;
        EXPECT_FALSE(has(r.out, "Return loss")) << r.out;
        EXPECT_FALSE(dir.exists("horn1.edi"));
    }
}

// A results file in a folder that does not exist: the run's solution stands on the screen, the
// report names the file and the reason, and the run fails.
TEST(GetModesReports, ResultsFileThatCannotBeOpenedIsReportedWhole)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_results_file_");
    const get_modes_test::Run r = run_commands(dir, road(", coef_file_name : \"nodir/horn1.bin\"", "12.0"));
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    const std::vector<std::string> wanted = {" ERROR: Message from object horn1",
                                             " Could not open binary file nodir/horn1.bin for writing: No such file or",
                                             " directory", " Command file t.kmd line 7"};
    EXPECT_EQ(block(r.screen, wanted.front()), wanted) << r.screen;
    EXPECT_TRUE(has(r.screen, " #3/3     12.000 GHz")) << r.screen;
    EXPECT_FALSE(dir.exists("nodir"));
}

// Header counts of a results file: rows of the aperture arrays, rows of the exterior currents
// (0 without an exterior solution) and frequencies, at bytes 136, 140 and 144.
struct ResultsHeader {
    std::int32_t rows = -1, exterior = -1, frequencies = -1;
};
ResultsHeader header_of(const std::string& bytes)
{
    ResultsHeader h;
    if (bytes.size() >= 148) {
        std::memcpy(&h.rows, bytes.data() + 136, 4);
        std::memcpy(&h.exterior, bytes.data() + 140, 4);
        std::memcpy(&h.frequencies, bytes.data() + 144, 4);
    }
    return h;
}

// A run with the exterior asked for on a horn that has no outside wall meshes none and says so; the
// exterior solution of an earlier run of the object is dropped, so the results file it writes
// holds no exterior records: 216 + 144·nr·nf + 48·nr + 24·nf bytes.
TEST(GetModesReports, ExteriorRunOnAHornWithoutOutsideDropsTheEarlierExterior)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_no_exterior_");
    const zoral_test::CommandRun r = zoral_test::run_on_objects(
        dir, "t.kob",
        "f1 frequency_range\n(\n frequency_range : struct(start_frequency : 10 GHz, end_frequency : 12 GHz,"
        " number_of_frequencies : 2)\n)\n"
        "wg circular_waveguide_section\n(\n conductivity : 5.8e7 S/m,\n radius : 10 mm,\n length : 50 mm\n)\n"
        "ext piecewise_linear_exterior\n(\n length_unit : mm,\n snap_to_aperture : on,\n nodes : table\n (\n"
        "  0 12\n  -50 12\n )\n)\n"
        "h combined_horn_section\n(\n horn_sections : sequence(ref(wg)),\n horn_exterior : ref(ext)\n)\n"
        "bare combined_horn_section\n(\n horn_sections : sequence(ref(wg))\n)\n",
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : on, "
        "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
        "command object horn1 get_modes\n"
        "command object horn1 set ( horn : ref(bare), coef_file_name : \"bare.bin\" )\n"
        "command object horn1 get_modes\n",
        zoral_test::Stderr::merge);
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> screen = zoral_test::lines(r.screen);
    const auto first_run = std::find(screen.begin(), screen.end(), " horn1 get_modes");
    ASSERT_NE(first_run, screen.end()) << r.screen;
    const auto bare_run = std::find(first_run + 1, screen.end(), " horn1 get_modes");
    ASSERT_NE(bare_run, screen.end()) << r.screen;
    EXPECT_NE(std::find(bare_run, screen.end(), " Number of exterior segments : 0"), screen.end()) << r.screen;

    const ResultsHeader with = header_of(dir.read("horn1.bin"));
    EXPECT_GT(with.exterior, 0);  // the first run solved the outside
    const std::string bytes = dir.read("bare.bin");
    const ResultsHeader without = header_of(bytes);
    EXPECT_EQ(without.exterior, 0);
    EXPECT_EQ(without.frequencies, 2);
    const long long nr = without.rows, nf = without.frequencies;
    EXPECT_EQ(static_cast<long long>(bytes.size()), 216 + 144 * nr * nf + 48 * nr + 24 * nf);
}

}  // namespace
