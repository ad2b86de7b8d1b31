// get_modes_reports_e2e_test.cpp — zoral-analysis reports of a get_modes run from command files,
// compared whole: the cut-off warning of the feed for each kind of exciting mode, the warning of
// walls of no good conductor, and a results file that cannot be written.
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

// A feed "wg" of wall conductivity `feed` and a 30 mm cone "cone" of `cone` out to 15 mm, analysed
// from 8 to 12 GHz as horn1 (its get_modes left to the caller).
std::string walls_horn(const std::string& feed, const std::string& cone)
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
           "output_file_name : \"horn1.edi\" )\n";
}

// The lines of a text, each without the blanks in front of it.
std::vector<std::string> stripped(const std::string& text)
{
    std::vector<std::string> got;
    for (const std::string& l : zoral_test::lines(text))
        got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
    return got;
}

// How often `part` stands in text.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// True when the lines of block stand one after the other in got, from line `from` on when given.
::testing::AssertionResult holds_block(const std::vector<std::string>& got, const std::vector<std::string>& block,
                                       std::size_t from = std::string::npos)
{
    const auto at = from == std::string::npos ? std::search(got.begin(), got.end(), block.begin(), block.end())
                                              : got.begin() + static_cast<long>(std::min(from, got.size()));
    if (at != got.end() && static_cast<std::size_t>(got.end() - at) >= block.size() &&
        std::equal(block.begin(), block.end(), at))
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& l : got)
        all += l + "\n";
    return ::testing::AssertionFailure() << "the block [" << (block.empty() ? "" : block.front()) << " ...] is not "
                                         << (from == std::string::npos ? "in" : "at line " + std::to_string(from))
                                         << ":\n"
                                         << all;
}

// Why walls below the loss model's bound at 12 GHz give figures that are not theirs, in the
// warning's words (omega eps0 is 0.66759003 S/m there: 2 pi 12e9 Hz times 8.854187817e-12 F/m).
const std::vector<std::string> kWallsWhy = {
    "The analysis takes the walls' loss from the surface impedance of a good",
    "conductor, which holds only far above omega eps0 (0.667591 S/m there):",
    "it holds for 66.7591 S/m (100 omega eps0) and more.",
    "The figures are not those of such a wall.",
};

// The walls' loss is the surface impedance of a good conductor, which holds only where the wall's
// conduction current far outweighs the displacement current, sigma >> omega eps0: the analysis's
// model holds from a hundred times omega eps0 at its highest frequency, 66.759003 S/m at 12 GHz
// (66.7591 in six digits up). A horn with a wall below is analysed all the same, and says so as the
// horn is meshed, on the screen and in the log, and again in the out file beside its figures, after
// the return losses and before the beam parameters: the least conductivity with the sections that
// have it, the others below the bound, and why the figures are not those of such a wall. The least
// conductivity the warning offers, typed back, is taken without a word, and so are graphite and
// copper.
TEST(GetModesReports, WallsOfNoGoodConductorAreAnalysedAndWarnedOfBesideTheirFigures)
{
    const struct {
        const char* name;
        const char* feed;
        const char* cone;
        std::vector<std::string> named;  // the warning's first lines, naming the walls; empty: no warning
    } rows[] = {
        {"walls of 1e-3 S/m",
         "0.001",
         "0.001",
         {"The wall conductivity 0.001 S/m of wg and cone is too low for the loss model at", "12.000 GHz"}},
        {"a copper feed and a cone of 1 S/m",
         "5.8e7",
         "1",
         {"The wall conductivity 1 S/m of cone is too low for the loss model at 12.000 GHz"}},
        {"a feed of 10 S/m and a cone of 1 S/m",
         "10",
         "1",
         {"The wall conductivity 1 S/m of cone is too low for the loss model at",
          "12.000 GHz; so is that of wg (10 S/m)"}},
        {"just below the bound",
         "66.759",
         "5.8e7",
         {"The wall conductivity 66.759 S/m of wg is too low for the loss model at", "12.000 GHz"}},
        {"the least offered", "66.7591", "5.8e7", {}},
        {"graphite", "1e5", "1e5", {}},
        {"copper", "5.8e7", "5.8e7", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const zoral_test::ScratchDir dir("zoral_get_modes_walls_");
        const get_modes_test::Run r =
            run_commands(dir, walls_horn(row.feed, row.cone) + "command object horn1 get_modes\n");
        // Analysed whole either way: the figures of three frequencies, the beams and the EDI file.
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(occurrences(r.out, "REFLECTION COEFFICIENT"), 3u) << r.out;
        EXPECT_TRUE(has(r.out, "Beam parameters")) << r.out;
        EXPECT_TRUE(dir.exists("horn1.edi"));
        EXPECT_EQ(zoral_test::error_reports(r.screen), "") << r.screen;
        if (row.named.empty()) {
            for (const std::string* text : {&r.screen, &r.log, &r.out})
                EXPECT_FALSE(has(*text, "too low for the loss model")) << *text;
            continue;
        }
        std::vector<std::string> warning = row.named;
        warning.insert(warning.end(), kWallsWhy.begin(), kWallsWhy.end());
        // On the screen and in the log: as the horn is meshed, before its modes are counted, and
        // again in the summary.
        for (const std::string* text : {&r.screen, &r.log}) {
            const std::vector<std::string> got = stripped(*text);
            std::vector<std::string> told = {"WARNING: Message from object horn1"};
            told.insert(told.end(), warning.begin(), warning.end());
            told.push_back("Command file t.kmd line 13");
            EXPECT_TRUE(holds_block(got, told));
            const auto modes =
                std::find_if(got.begin(), got.end(), [](const std::string& l) { return has(l, "Number of modes"); });
            EXPECT_TRUE(holds_block(std::vector<std::string>(got.begin(), modes), told)) << "not before the modes";
            std::vector<std::string> summed = {"Issued by routine: COR_HORN_MODE_MATCHING_GET_MODES",
                                               "Message from object horn1"};
            summed.insert(summed.end(), warning.begin(), warning.end());
            EXPECT_TRUE(holds_block(got, summed));
            EXPECT_EQ(occurrences(*text, "too low for the loss model"), 2u) << *text;
        }
        // In the out file, once, beside the figures: after the last frequency's return loss, before
        // the beam parameters.
        const std::vector<std::string> out = stripped(r.out);
        std::size_t last_figure = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (has(out[i], "REFLECTION COEFFICIENT"))
                last_figure = i;
        std::vector<std::string> block = {"", "WARNING: " + warning.front()};
        block.insert(block.end(), warning.begin() + 1, warning.end());
        block.insert(block.end(), {"", "Beam parameters"});
        EXPECT_TRUE(holds_block(out, block, last_figure + 1));
        EXPECT_EQ(occurrences(r.out, "too low for the loss model"), 1u) << r.out;
    }
}

// A tolerance study of a horn with a wall below the loss model's bound: its analyses hand the
// warning to the study, which says it once after its statistics, in the out file and as its own
// warning, in the analysis's words; none of its analyses warns on its own. A copper horn's study
// says nothing of its walls.
TEST(GetModesReports, AToleranceStudyOfWallsOfNoGoodConductorSaysSoOnceAfterItsStatistics)
{
    for (const char* cone : {"1", "5.8e7"}) {
        SCOPED_TRACE(std::string("a cone of ") + cone + " S/m");
        const bool warns = std::string(cone) == "1";
        const zoral_test::ScratchDir dir("zoral_get_modes_walls_study_");
        const get_modes_test::Run r =
            run_commands(dir, walls_horn("5.8e7", cone) +
                                  "command object study create horn_tolerance\n"
                                  "command object study set ( source : ref(horn1), longitudinal_tolerance : 0.01 mm, "
                                  "radial_tolerance : 0.01 mm, no_of_samples : 3, random_seed : 7, "
                                  "statistics_file : \"stats.txt\" )\n"
                                  "command object study get_influence\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_TRUE(dir.exists("stats.txt"));
        // The horn as designed and three samples, each at three frequencies.
        EXPECT_EQ(occurrences(r.out, "REFLECTION COEFFICIENT"), 12u) << r.out;
        if (!warns) {
            for (const std::string* text : {&r.screen, &r.log, &r.out})
                EXPECT_FALSE(has(*text, "too low for the loss model")) << *text;
            continue;
        }
        std::vector<std::string> warning = {
            "The statistics are of analyses that warned of their figures:",
            "The wall conductivity 1 S/m of cone is too low for the loss model at 12.000 GHz"};
        warning.insert(warning.end(), kWallsWhy.begin(), kWallsWhy.end());
        for (const std::string* text : {&r.screen, &r.log}) {
            std::vector<std::string> told = {"WARNING: Message from object study"};
            told.insert(told.end(), warning.begin(), warning.end());
            EXPECT_TRUE(holds_block(stripped(*text), told));
            // Told once, and again in the summary: none of the four analyses told it.
            EXPECT_EQ(occurrences(*text, "too low for the loss model"), 2u) << *text;
        }
        // In the out file: after the last figure of the study's last analysis.
        const std::vector<std::string> out = stripped(r.out);
        std::size_t last_figure = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (has(out[i], "12.000 GHz") && has(out[i], " dB"))
                last_figure = i;
        std::vector<std::string> block = {"", "WARNING: " + warning.front()};
        block.insert(block.end(), warning.begin() + 1, warning.end());
        EXPECT_TRUE(holds_block(out, block, last_figure + 1));
        EXPECT_EQ(occurrences(r.out, "too low for the loss model"), 1u) << r.out;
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

// The segmentation accuracy bounds each radial step of a smooth wall by the wavelength over it: at
// 0 it bounds none, and the wall would be one step from its start to its end. A set takes 0 (an
// object file may hold it) with its warning, and get_modes of a horn with a smooth wall refuses it
// before any of the analysis, naming it, as the user's to mend and not as an internal error of the
// program; the least accuracy above 0 is analysed, and so is a horn without a smooth wall at 0,
// which no accuracy cuts.
TEST(GetModesReports, ASegmentationAccuracyNotAbove0IsRefusedBeforeTheAnalysisOfASmoothWall)
{
    struct Case {
        const char* horn;
        const char* accuracy;
        int exit_status;
    };
    const Case cases[] = {{"cone", "0", 1}, {"cone", "-0", 1}, {"cone", "1e-300", 0}, {"wg", "0", 0}};
    const std::string refused = " The segmentation accuracy must be a positive number (it is 0)";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horn) + " at " + c.accuracy);
        const zoral_test::ScratchDir dir("zoral_get_modes_segmentation_");
        const get_modes_test::Run r = run_commands(
            dir, get_modes_test::frequencies(8.0, 12.0, 2) +
                     "command object wg create circular_waveguide_section\n"
                     "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 20.0 mm )\n"
                     "command object lp create linear_profile\n"
                     "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 50 mm )\n"
                     "command object sw create smooth_walled_section\n"
                     "command object sw set ( profile : ref(lp), conductivity : 58000000.0 S/m )\n"
                     "command object cone create combined_horn_section\n"
                     "command object cone set ( horn_sections : sequence(ref(wg), ref(sw)) )\n"
                     "command object horn1 create corrugated_horn_mode_matching\n"
                     "command object horn1 set ( frequency : ref(f1), horn : ref(" +
                     c.horn + "), exterior_analysis : off, output_file_name : \"horn1.edi\", segmentation_accuracy : " +
                     c.accuracy +
                     " )\n"
                     "command object horn1 get_modes\n");
        EXPECT_EQ(r.exit_status, c.exit_status) << r.screen;
        EXPECT_TRUE(has(r.screen, "The segmentation accuracy is extremely low (30 or higher is recommended)"))
            << r.screen;
        const std::vector<std::string> screen = zoral_test::lines(r.screen);
        EXPECT_EQ(std::find(screen.begin(), screen.end(), refused) != screen.end(), c.exit_status != 0) << r.screen;
        EXPECT_FALSE(has(r.screen, "internal error")) << r.screen;
        EXPECT_EQ(has(r.screen, "Number of modes"), c.exit_status == 0) << r.screen;
        EXPECT_EQ(has(r.screen, "Return loss"), c.exit_status == 0) << r.screen;
    }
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
