// horn_tolerance_samples_e2e_test.cpp — zoral-analysis running tolerance studies from command files:
// every horn a study analyses is one the mesh checks take. A study whose tolerances a horn cannot
// take is refused before its first analysis, a sample the checks refuse ends the study naming it,
// and no statistic is ever written of such a horn; a study the horn takes prints no reflection
// coefficient above 1 (the horns are lossy and passive) unless just above its feed's cut-off, where
// it says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

std::string read_source_file(const std::string& path)
{
    std::ifstream in(std::string(ZORAL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The horn of examples/optimise_flare.kmd analysed by horn1: a 20 mm feed, a six-slot mode
// converter and a 30-slot flare, their teeth 0.666667 mm wide (a fifth of the 3.33 mm pitch); one
// frequency, the outside off.
std::string flare_horn()
{
    const std::string example = read_source_file("examples/optimise_flare.kmd");
    const std::size_t from = example.find("command object f15 create frequency");
    const std::string end = "output_file_name : \"horn1.edi\" )\n";
    const std::size_t to = example.find(end, from);
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    return example.substr(from, to + end.size() - from);
}

// The example project's horn with its outside (horn1 analyses the outer wall), read from its object
// file; the outer wall runs at 21 mm over the mode converter.
std::string example_horn() { return "files read all example.kob\n"; }

// A 70 mm guide: its inside is one piece.
const char* const kGuide =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 70 mm, conductivity : 5.8e7 S/m )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(feed), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\" )\n";

// A feed and a step whose outside comes down 0.05 mm behind the throat: the radii move nowhere near
// the outside, but a sample 0.05 mm longer reaches through it.
const char* const kWallBehindTheThroat =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
    "command object step create section_step\n"
    "command object step set ( input_radius : 9.5 mm, output_radius : 12 mm, l1 : 5 mm, l2 : 5 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, "
    "nodes : table(0 15 -30.05 15 -30.05 5) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(step)), horn_exterior : ref(outside) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\" )\n";

// The same horn with an outside that starts at the aperture rim without snap_to_aperture: a run takes
// a first node within 1e-5 of the wavelength of the rim (0.000199862 mm at 15 GHz) and no other.
std::string wall_at_the_rim()
{
    std::string horn = kWallBehindTheThroat;
    const std::string from = "snap_to_aperture : on, nodes : table(0 15 -30.05 15 -30.05 5)";
    horn.replace(horn.find(from), from.size(), "snap_to_aperture : off, nodes : table(0 12 0 15 -32 15 -32 5)");
    return horn;
}

// The horn of examples/horn_analysis.kmd analysed by horn1 with its outside, from 14 to 16 GHz: the
// example as it stands, without its exports and its run.
std::string example_analysis()
{
    const std::string example = read_source_file("examples/horn_analysis.kmd");
    const std::size_t from = example.find("command object f15 create frequency_range");
    const std::string end = "coef_file_name : \"horn1.bin\" )\n";
    const std::size_t to = example.find(end, from);
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    std::string kept;
    for (const std::string& line : zoral_test::lines(example.substr(from, to + end.size() - from)))
        if (line.find("export_step") == std::string::npos && line.find("files write") == std::string::npos &&
            line.find("browse") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// A 10 mm feed and a 150 mm cone out to 20 mm, cut by the analysis into about a hundred modules, an
// outer wall at 26 mm beside it; one frequency.
const char* const kLongSmoothHorn =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 8 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
    "command object lp create linear_profile\n"
    "command object lp set ( input_radius : 8 mm, output_radius : 20 mm, length : 150 mm )\n"
    "command object cone create smooth_walled_section\n"
    "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 26 -170 26) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(cone)), horn_exterior : ref(outside) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\" )\n";

// A feed and three steps out to 14.2 mm with guides between them, an outer wall at 20 mm.
const char* const kSteppedHorn =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 8 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
    "command object s1 create section_step\n"
    "command object s1 set ( input_radius : 8 mm, output_radius : 10 mm, l1 : 3 mm, l2 : 3 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object w1 create circular_waveguide_section\n"
    "command object w1 set ( radius : 10 mm, length : 4 mm, conductivity : 5.8e7 S/m )\n"
    "command object s2 create section_step\n"
    "command object s2 set ( input_radius : 10 mm, output_radius : 12 mm, l1 : 3 mm, l2 : 3 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object w2 create circular_waveguide_section\n"
    "command object w2 set ( radius : 12 mm, length : 4 mm, conductivity : 5.8e7 S/m )\n"
    "command object s3 create section_step\n"
    "command object s3 set ( input_radius : 12 mm, output_radius : 14.2 mm, l1 : 3 mm, l2 : 3 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 20 -45 20) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(s1), ref(w1), ref(s2), ref(w2), ref(s3)), "
    "horn_exterior : ref(outside) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\" )\n";

// A feed and 18 corrugations whose slots are a fifth of the 3.5 mm pitch (0.7 mm wide), an outer
// wall at 28 mm.
const char* const kNarrowSlotHorn =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
    "command object flare_profile create linear_profile\n"
    "command object flare_profile set ( input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm )\n"
    "command object flare create single_depth_corrugated_section\n"
    "command object flare set ( profile : ref(flare_profile), start_depth : 5.9 mm, end_depth : 5.3 mm, "
    "number_of_slots : 18, width_to_pitch_ratio : 0.2, conductivity : 5.8e7 S/m )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 28 -75 28) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)), horn_exterior : ref(outside) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\" )\n";

// A 10 mm feed and a smooth wall of the given profile, one frequency, the outside off, the wall cut
// finely (segmentation_accuracy 200): the shortest pieces of the staircase the analysis cuts are
// 0.042 mm (the sinusoidal profile from 10 to 32 mm over 120 mm) and 0.061 mm (a 60 mm cone to
// 20 mm), pieces no one drew.
std::string smooth_wall(const std::string& profile, const std::string& output_radius, const std::string& length,
                        const std::string& flare_input = "10 mm")
{
    return "command object f15 create frequency\n"
           "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 10 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
           "command object wp create " +
           profile +
           "\n"
           "command object wp set ( input_radius : " +
           flare_input + ", output_radius : " + output_radius + ", length : " + length +
           " )\n"
           "command object wall create smooth_walled_section\n"
           "command object wall set ( profile : ref(wp), conductivity : 5.8e7 S/m )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(wall)) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
           "segmentation_accuracy : 200, output_file_name : \"horn1.edi\" )\n";
}

// A 14 mm guide with a slot 1e-6 mm wide and 3 mm deep after it, then a cone: the slot lies below
// the floor of one plane (1e-6 of the radius, 14 nm) and is analysed as the plane it stands in.
const char* const kSlotBelowTheFloor =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 14 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
    "command object up create section_step\n"
    "command object up set ( input_radius : 14 mm, output_radius : 17 mm, l1 : 0 mm, l2 : 1e-6 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object down create section_step\n"
    "command object down set ( input_radius : 17 mm, output_radius : 14 mm, l1 : 0 mm, l2 : 5 mm, "
    "conductivity : 5.8e7 S/m )\n"
    "command object lp create linear_profile\n"
    "command object lp set ( input_radius : 14 mm, output_radius : 20 mm, length : 30 mm )\n"
    "command object cone create smooth_walled_section\n"
    "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(up), ref(down), ref(cone)) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\" )\n";

// A 9.5 mm feed and three axial slots (coaxial stubs 3 mm long, their inner radius 1 mm from the
// radii beside it), one frequency, the outside off.
const char* const kAxialSlots =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
    "command object axial create simple_axial_corrugated_section\n"
    "command object axial set ( input_radius : 9.5 mm, slot_width : 1 mm, slot_depth : 3 mm, ridge_thickness : 1 mm, "
    "axial_distance : 4 mm, number_of_axial_slots : 3, conductivity : 5.8e7 S/m )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(axial)) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\" )\n";

// The same slots with an outer wall at 20 mm beside them, the outside solved: a slot's groove, drawn
// longer or shorter, moves no junction, and the sample's outline ends in its aperture plane.
const char* const kAxialSlotsWithTheOutside =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
    "command object axial create simple_axial_corrugated_section\n"
    "command object axial set ( input_radius : 9.5 mm, slot_width : 1 mm, slot_depth : 3 mm, ridge_thickness : 1 mm, "
    "axial_distance : 4 mm, number_of_axial_slots : 3, conductivity : 5.8e7 S/m )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 20 -60 20) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(axial)), horn_exterior : ref(outside) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\" )\n";

// A study that runs: its horn, its tolerances, samples and the frequencies of each analysis.
struct Solved {
    const char* name;
    std::string horn;
    const char* tolerances;
    int samples, frequencies;
};

struct Study {
    int exit_status = -1;
    std::string screen, out, statistics;
    bool statistics_written = false;
    std::string log;
};

// The horn's commands, then a study of horn1 with the tolerances, and get_influence.
Study run_study(const std::string& horn, const std::string& tolerances, int samples)
{
    const zoral_test::ScratchDir dir("zoral_e2e_tolerance_samples_");
    dir.write("example.kob", read_source_file("examples/horn.zoral_data/geometry.kob"));
    dir.write("t.kmd", horn +
                           "command object study create horn_tolerance\n"
                           "command object study set ( source : ref(horn1), " +
                           tolerances + ", no_of_samples : " + std::to_string(samples) +
                           ", random_seed : 7, statistics_file : \"stats.txt\" )\n"
                           "command object study get_influence\n"
                           "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    Study s{r.exit_status, r.out, dir.read("t.out"), {}, dir.exists("stats.txt")};
    if (s.statistics_written)
        s.statistics = dir.read("stats.txt");
    s.log = dir.read("t.log");
    return s;
}

// The magnitudes of the reflection coefficients the out file reports.
std::vector<double> reflection_coefficients(const std::string& out)
{
    std::vector<double> found;
    const std::string label = "REFLECTION COEFFICIENT:";
    for (const std::string& line : zoral_test::lines(out))
        if (const std::size_t at = line.find(label); at != std::string::npos)
            found.push_back(std::stod(line.substr(at + label.size())));
    return found;
}

// The four numbers of the statistics file's row that follows the block title: nominal, mean,
// standard deviation, worst.
std::vector<double> statistics_row(const std::string& statistics, const std::string& title)
{
    const std::vector<std::string> l = zoral_test::lines(statistics);
    for (std::size_t i = 0; i + 3 < l.size(); ++i)
        if (l[i] == title) {
            std::istringstream row(l[i + 3].substr(12));
            std::vector<double> v(4);
            row >> v[0] >> v[1] >> v[2] >> v[3];
            return v;
        }
    return {};
}

const char* const kNotAble =
    " ERROR: Message from object study\n"
    " Not able to execute message.\n"
    " Command file t.kmd line ";

struct Row {
    const char* name;
    std::string horn;
    const char* tolerances;
    int samples;
    // The screen from its first error to the study's end, the command file's line of the study
    // added; empty when the study runs.
    std::string refusal;
};

TEST(HornToleranceSamples, NoStudyReportsAHornItsMeshChecksRefuse)
{
    const std::string flare = flare_horn();
    const std::string flare_line = std::to_string(zoral_test::lines(flare).size() + 3);
    const std::vector<Row> rows = {
        {"flare, 0.1 mm: every sample a horn", flare, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.02 mm", 6,
         ""},
        // The converter's and the flare's teeth are 0.666667 mm wide: a tolerance of that or more
        // takes teeth away in some samples, whose slots beside them become one slot. No length of
        // a sample turns negative, and junctions drawn into one plane are one junction to the
        // analysis: each sample is a horn, analysed as one (the horn at 3 mm, analysed with the
        // junctions apart by nothing, reflected 113 times the power fed in).
        {"flare, 1 mm", flare, "longitudinal_tolerance : 1 mm, radial_tolerance : 0.02 mm", 20, ""},
        {"flare, 3 mm", flare, "longitudinal_tolerance : 3 mm, radial_tolerance : 0.02 mm", 20, ""},
        {"flare, 5 mm", flare, "longitudinal_tolerance : 5 mm, radial_tolerance : 0.02 mm", 20, ""},
        // A sample 139.9 mm longer or shorter could reach through the outside: refused with the
        // clearance along the axis (the flare's slots drawn back under the tapering outer wall),
        // which the 40 pieces in front of it share (33.1 mm of it).
        {"the example with its outside, 139.9 mm", example_horn(),
         "longitudinal_tolerance : 139.9 mm, radial_tolerance : 0.02 mm", 20,
         " ERROR: The longitudinal_tolerance 139.9 mm is not below the clearance of the\n"
         " horn's inside from its outside along the axis, which 40 pieces of the horn's\n"
         " inside share as the analysis cuts it at segmentation_accuracy 30: each may grow\n"
         " or shrink by the tolerance, and a perturbed horn could cross its outside. The\n"
         " largest it takes is 0.82783 mm.\n"
         " \n" +
             std::string(kNotAble) + "4\n \n"},
        // The guide drawn as short as nothing is still a guide's end.
        {"a 70 mm guide, 70 mm: the inside's length", kGuide,
         "longitudinal_tolerance : 70 mm, radial_tolerance : 0.02 mm", 20, ""},
        {"flare, radial at the narrowest radius", flare, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 9.5 mm",
         20,
         " ERROR: The radial_tolerance 9.5 mm is not below the horn's narrowest wall\n"
         " radius: a perturbed radius could reach zero or less. The largest it takes is\n"
         " 9.49999 mm.\n"
         " \n" +
             std::string(kNotAble) + flare_line + "\n \n"},
        // Taken: the feed of a sample can be 0.02 mm wide. The analysis refuses that sample, and
        // the study names it.
        {"flare, radial just below the narrowest radius", flare,
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 9.49 mm", 20,
         " ERROR: Message from object horn1\n"
         " The horn radiates no power at 15.000 GHz; the beam parameters cannot be\n"
         " normalised.\n"
         " Command file t.kmd line " +
             flare_line +
             "\n"
             " \n"
             " ERROR: Sample 1 of 20 (random seed 7) could not be analysed: the study writes\n"
             " no statistics.\n"
             " \n" +
             std::string(kNotAble) + flare_line +
             "\n \n"
             " INFO: 1 WARNING ENCOUNTERED.\n"
             " Inspect the log-file for further details.\n \n \n"},
        // The outer wall runs at 21 mm over the converter, whose first slot reaches 18.49 mm (0.45
        // of the 20 mm wavelength deep): the radii may move by less than their clearance of
        // 2.5 mm (and the check's 1e-5 of the radius within which two points are one).
        {"the example with its outside, radial 9.49 mm", example_horn(),
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 9.49 mm", 20,
         " ERROR: The radial_tolerance 9.49 mm is not below the clearance of the horn's\n"
         " inside from its outside: a perturbed horn could cross its outside. The largest\n"
         " it takes is 2.50643 mm.\n"
         " \n" +
             std::string(kNotAble) + "4\n \n"},
        // Every sample's aperture moves by up to the radial tolerance, and the wall would not start
        // at it: the study would be refused at its first sample.
        {"an outside starting at the aperture rim", wall_at_the_rim(),
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.01 mm", 5,
         " ERROR: The radial_tolerance 0.01 mm is not below how far the aperture rim may\n"
         " move from the exterior wall's first node: a perturbed aperture could leave the\n"
         " wall, which snap_to_aperture off does not join to it. The largest it takes is\n"
         " 0.000199861 mm.\n"
         " \n" +
             std::string(kNotAble) + "15\n \n"},
        // The outside comes down 0.05 mm behind the throat: the two lengths of the horn (the feed
        // is merged into the step) may grow by less than 0.025 mm each.
        {"an outside behind the throat", kWallBehindTheThroat,
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.01 mm", 5,
         " ERROR: The longitudinal_tolerance 0.1 mm is not below the clearance of the\n"
         " horn's inside from its outside along the axis, which 2 pieces of the horn's\n"
         " inside share as the analysis cuts it at segmentation_accuracy 30: each may grow\n"
         " or shrink by the tolerance, and a perturbed horn could cross its outside. The\n"
         " largest it takes is 0.0250475 mm.\n"
         " \n" +
             std::string(kNotAble) + "15\n \n"},
        {"an outside behind the throat, 0.025 mm", kWallBehindTheThroat,
         "longitudinal_tolerance : 0.025 mm, radial_tolerance : 0.01 mm", 5, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Study s = run_study(row.horn, row.tolerances, row.samples);
        // Whatever the study does, no analysis of it reflects more power than is fed in.
        const std::vector<double> coefficients = reflection_coefficients(s.out);
        for (const double g : coefficients)
            EXPECT_LE(g, 1.0) << s.out;
        if (!row.refusal.empty()) {
            EXPECT_EQ(s.exit_status, 1);
            EXPECT_EQ(zoral_test::error_reports(s.screen), row.refusal) << s.screen;
            EXPECT_FALSE(s.statistics_written) << s.statistics;
            continue;
        }
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_EQ(zoral_test::error_reports(s.screen), "") << s.screen;
        // The nominal horn and each sample, analysed once each.
        ASSERT_EQ(coefficients.size(), static_cast<std::size_t>(row.samples + 1)) << s.out;
        ASSERT_TRUE(s.statistics_written);
        const std::vector<double> rl = statistics_row(s.statistics, "Return loss performance");
        const std::vector<double> cx = statistics_row(s.statistics, "CX polar performance");
        const std::vector<double> d = statistics_row(s.statistics, "On Axis Directivity");
        ASSERT_EQ(rl.size(), 4u) << s.statistics;
        // The nominal return loss is that of the first analysis, with its outside where it has one
        // (a guide matched to its floor of 1e-20 shows 400 dB); no sample is worse than the mean
        // the samples make, and none reflects more than it is fed (a positive return loss).
        double nominal = -20 * std::log10(std::max(coefficients.front(), 1e-20));
        for (const std::string& line : zoral_test::lines(s.out))
            if (const std::size_t at = line.find("+ext "); at != std::string::npos) {
                nominal = std::stod(line.substr(at + 5));
                break;
            }
        EXPECT_NEAR(rl[0], nominal, 1e-3) << s.statistics;
        EXPECT_GT(rl[3], 0.0) << s.statistics;
        EXPECT_LE(rl[3], rl[1]) << s.statistics;
        EXPECT_GE(cx[3], cx[1]) << s.statistics;
        EXPECT_LE(d[3], d[1]) << s.statistics;
    }
}

// Studies of horns whose outside is solved with the inside: every sample the checks take is analysed
// whole, its outside included, as any horn of its shape is, though its modes and its modules differ
// in number from the horn before it (the samples of each row do: the aperture moves across a mode's
// step, and a radius drawn beside an equal one joins it). Each row runs to its statistics.
TEST(HornToleranceSamples, StudiesWithTheOutsideSolvedWriteTheirStatistics)
{
    const std::string example = example_analysis();
    const std::vector<Solved> rows = {
        {"the example, 0.001 mm and 0.5 mm", example, "longitudinal_tolerance : 0.001 mm, radial_tolerance : 0.5 mm",
         20, 3},
        {"the example, 0.05 mm", example, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm", 20, 3},
        {"the example, 0.1 mm", example, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20, 3},
        // Its radii may move by less than their clearance of about 2.5064 mm from the outer wall.
        {"the example, radial 2.5 mm", example, "longitudinal_tolerance : 0.001 mm, radial_tolerance : 2.5 mm", 20, 3},
        {"a long smooth horn, 0.05 mm", kLongSmoothHorn, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm",
         20, 1},
        {"a long smooth horn, 0.1 mm", kLongSmoothHorn, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm",
         20, 1},
        {"a long smooth horn, 0.5 mm", kLongSmoothHorn, "longitudinal_tolerance : 0.5 mm, radial_tolerance : 0.5 mm",
         20, 1},
        {"a stepped horn, 0.05 mm", kSteppedHorn, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm", 50,
         1},
        {"a stepped horn, 0.1 mm", kSteppedHorn, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 50, 1},
        // Its radii may move by less than their 5.8 mm clearance from the outer wall.
        {"a stepped horn, radial 5.7 mm", kSteppedHorn, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 5.7 mm",
         20, 1},
        {"narrow slots, 0.05 mm", kNarrowSlotHorn, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm", 20,
         1},
        {"narrow slots, 0.1 mm", kNarrowSlotHorn, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20, 1},
        {"narrow slots, 0.5 mm", kNarrowSlotHorn, "longitudinal_tolerance : 0.5 mm, radial_tolerance : 0.5 mm", 20, 1},
        {"axial slots, 0.1 mm", kAxialSlotsWithTheOutside,
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.01 mm", 10, 1},
        {"axial slots, 1 mm", kAxialSlotsWithTheOutside, "longitudinal_tolerance : 1 mm, radial_tolerance : 0.01 mm",
         10, 1},
    };
    // Each row is checked whole whatever another row shows.
    const auto check = [](const Solved& row) {
        const Study s = run_study(row.horn, row.tolerances, row.samples);
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_EQ(zoral_test::error_reports(s.screen), "") << s.screen;
        ASSERT_TRUE(s.statistics_written) << s.screen;
        // The horn as designed and every sample, each analysed at every frequency with its outside.
        const std::size_t analyses = static_cast<std::size_t>((row.samples + 1) * row.frequencies);
        const std::vector<double> coefficients = reflection_coefficients(s.out);
        ASSERT_EQ(coefficients.size(), analyses) << s.out;
        // The return loss of each analysis with its outside joined: the figures the study takes.
        std::vector<double> with_outside;
        for (const std::string& line : zoral_test::lines(s.out))
            if (const std::size_t at = line.find("+ext "); at != std::string::npos)
                with_outside.push_back(std::stod(line.substr(at + 5)));
        ASSERT_EQ(with_outside.size(), analyses) << s.out;
        for (const double g : coefficients)
            EXPECT_LE(g, 1.0);
        const std::vector<double> rl = statistics_row(s.statistics, "Return loss performance");
        const std::vector<double> d = statistics_row(s.statistics, "On Axis Directivity");
        ASSERT_EQ(rl.size(), 4u) << s.statistics;
        ASSERT_EQ(d.size(), 4u) << s.statistics;
        EXPECT_NEAR(rl[0], with_outside.front(), 1e-3) << s.statistics;
        EXPECT_GT(rl[3], 0.0) << s.statistics;
        EXPECT_LE(rl[3], rl[1]) << s.statistics;
        EXPECT_LE(d[3], d[1]) << s.statistics;
    };
    for (const Solved& row : rows) {
        SCOPED_TRACE(row.name);
        check(row);
    }
}

// A study runs wherever every sample is a horn: no piece of the staircase the analysis cuts bounds a
// length (no shift of a sample turns negative, and junctions drawn into one plane are joined), a
// piece below the floor of one plane is no piece, and radii the mesh matches within its 1e-5 (here
// 0.1 um apart) move as one. A tolerance that could make a horn no one can make is refused before
// the study with the largest it takes, and that one, typed back, is taken.
TEST(HornToleranceSamples, OnlyAHornNoOneCanMakeBoundsATolerance)
{
    const std::string sinusoidal = smooth_wall("sinusoidal_profile", "32 mm", "120 mm");
    const std::string cone = smooth_wall("linear_profile", "20 mm", "60 mm");
    const std::string mismatch = smooth_wall("linear_profile", "20 mm", "60 mm", "10.000099 mm");
    const std::vector<Solved> runs = {
        {"the sinusoidal profile, 0.05 mm", sinusoidal, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm",
         20, 1},
        {"the sinusoidal profile, 0.1 mm", sinusoidal, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20,
         1},
        {"the cone, 0.05 mm", cone, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm", 20, 1},
        {"the cone, 0.1 mm", cone, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20, 1},
        {"a slot below the floor, 0.05 mm", kSlotBelowTheFloor,
         "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.05 mm", 20, 1},
        {"a slot below the floor, 0.1 mm", kSlotBelowTheFloor,
         "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20, 1},
        {"radii 0.1 um apart, 0.1 mm", mismatch, "longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.1 mm", 20, 1},
        {"radii 0.1 um apart, radial 0.5 mm", mismatch, "longitudinal_tolerance : 0.05 mm, radial_tolerance : 0.5 mm",
         20, 1},
    };
    for (const Solved& row : runs) {
        SCOPED_TRACE(row.name);
        const Study s = run_study(row.horn, row.tolerances, row.samples);
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_EQ(zoral_test::error_reports(s.screen), "") << s.screen;
        EXPECT_TRUE(s.statistics_written) << s.screen;
        const std::vector<double> coefficients = reflection_coefficients(s.out);
        EXPECT_EQ(coefficients.size(), static_cast<std::size_t>(row.samples + 1)) << s.out;
        for (const double g : coefficients)
            EXPECT_LE(g, 1.0);
    }

    struct Refused {
        const char* name;
        std::string horn;
        const char* attribute;  // the tolerance refused; the other is given as `other`
        const char* value;
        const char* other;
        const char* bound;  // what bounds it, as the refusal names it
    };
    const std::vector<Refused> refused = {
        // The radii's clearance from the outer wall, 2.506437 mm: six digits round it up.
        {"the example's clearance", example_horn(), "radial_tolerance", "9.49 mm", "longitudinal_tolerance : 0.01 mm",
         "the clearance of the horn's inside from its outside"},
        {"the example's clearance along the axis", example_horn(), "longitudinal_tolerance", "139.9 mm",
         "radial_tolerance : 0.02 mm",
         "the clearance of the horn's inside from its outside along the axis, which 40 pieces of the horn's inside "
         "share as the analysis cuts it at segmentation_accuracy 30"},
        {"a stub's length", kAxialSlots, "longitudinal_tolerance", "3 mm", "radial_tolerance : 0.1 mm",
         "the shortest coaxial stub of the horn's inside"},
        {"a stub's room", kAxialSlots, "radial_tolerance", "0.05 cm", "longitudinal_tolerance : 0.1 mm",
         "half the room of the coaxial stub's inner radius in module 1"},
    };
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.name);
        const Study s = run_study(row.horn, std::string(row.attribute) + " : " + row.value + ", " + row.other, 3);
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_FALSE(s.statistics_written);
        EXPECT_TRUE(reflection_coefficients(s.out).empty()) << s.out;
        // The refusal as one text: the tolerance, what bounds it, and the largest taken.
        std::string told;
        for (const std::string& line : zoral_test::lines(zoral_test::error_reports(s.screen)))
            told += line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size() : 1) + " ";
        const std::string head =
            std::string("ERROR: The ") + row.attribute + " " + row.value + " is not below " + row.bound + ": ";
        EXPECT_EQ(told.find(head), 0u) << told;
        const std::string offer = "The largest it takes is ";
        const std::size_t at = told.find(offer);
        ASSERT_NE(at, std::string::npos) << told;
        const std::size_t end = told.find(". ", at);
        ASSERT_NE(end, std::string::npos) << told;
        const std::string largest = told.substr(at + offer.size(), end - at - offer.size());
        const std::string unit = std::string(row.value).substr(std::string(row.value).find(' '));
        EXPECT_EQ(largest.substr(largest.find(' ')), unit) << largest;
        // Typed back, it is taken: the study runs to its statistics.
        const Study again = run_study(row.horn, std::string(row.attribute) + " : " + largest + ", " + row.other, 3);
        EXPECT_EQ(again.exit_status, 0) << again.screen;
        EXPECT_EQ(zoral_test::error_reports(again.screen), "") << again.screen;
        EXPECT_TRUE(again.statistics_written);
    }
}

// The example analysed at one frequency, `above` times its feed's TE11 cut-off (9.5 mm), for a
// study with the tolerances.
Study study_above_cut_off(double above, const std::string& tolerances, int samples)
{
    std::string horn = example_analysis();
    const std::string ghz = std::to_string(above * 1.8411837813406593 * 299792458.0 / (2 * M_PI * 0.0095) * 1e-9);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"start_frequency : 14 GHz", "start_frequency : " + ghz + " GHz"},
          {"end_frequency : 16 GHz", "end_frequency : " + ghz + " GHz"},
          {"number_of_frequencies : 3", "number_of_frequencies : 1"}}) {
        EXPECT_NE(horn.find(from), std::string::npos) << from;
        horn.replace(horn.find(from), from.size(), to);
    }
    return run_study(horn, tolerances, samples);
}

// The return losses of a study's analyses as the out file shows them, the nominal one first.
std::vector<double> shown_return_losses(const std::string& out)
{
    std::vector<double> found;
    const std::regex line(R"(^ #1/1 +[0-9.]+ GHz +[0-9]+/[0-9]+\+ext +(-?[0-9]+\.[0-9]+) dB$)");
    for (const std::string& l : zoral_test::lines(out))
        if (std::smatch m; std::regex_match(l, m, line))
            found.push_back(std::stod(m[1]));
    return found;
}

// Just above the feed's cut-off the example's |S11| may exceed 1 (lossy walls turn the feed's wave
// impedance): return losses below 0 dB, which the statistics file shows by their magnitudes as its
// layout says, the worst sample's among them looking the best. The study says so after its
// statistics, with the figures' signs and why they are no power ratios, in the out file and as its
// warning; its analyses leave it to the study. A study whose figures are all above 0 dB says nothing.
TEST(HornToleranceSamples, AStudyOfReturnLossesBelowZeroSaysSoAfterItsStatistics)
{
    const Study s = study_above_cut_off(1.0001, "longitudinal_tolerance : 1e-3 mm, radial_tolerance : 1e-3 mm", 5);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    ASSERT_TRUE(s.statistics_written) << s.screen;
    const std::vector<double> shown = shown_return_losses(s.out);
    ASSERT_EQ(shown.size(), 6u) << s.out;
    const double nominal = shown[0], worst = *std::min_element(shown.begin() + 1, shown.end());
    double mean = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        mean += shown[i] / 5;
    ASSERT_LT(std::min(nominal, worst), 0.0) << s.out;
    // The file's figures as its layout prints them: magnitudes.
    const std::vector<double> row = statistics_row(s.statistics, "Return loss performance");
    ASSERT_EQ(row.size(), 4u) << s.statistics;
    EXPECT_NEAR(row[0], std::abs(nominal), 0.0006) << s.statistics;
    EXPECT_NEAR(row[1], std::abs(mean), 0.0006) << s.statistics;
    EXPECT_NEAR(row[3], std::abs(worst), 0.0006) << s.statistics;
    // After the statistics, the figures with their signs, labelled as the file's rows.
    const std::vector<std::string> out = zoral_test::lines(s.out);
    const auto head = std::find(out.begin(), out.end(),
                                " WARNING: The statistics hold return losses below 0 dB; their file shows magnitudes:");
    ASSERT_NE(head, out.end()) << s.out;
    ASSERT_GE(out.end() - head, 6);
    EXPECT_EQ(*(head - 1), " ");
    const std::string label = s.statistics.substr(s.statistics.find("\n9.") + 1, 11);  // the row's
    EXPECT_EQ((head + 1)->rfind(" " + label + ": nominal ", 0), 0u) << *(head + 1);
    const std::regex signs(R"(^ [0-9.]+ GHz: nominal (-?[0-9.]+) dB, mean (-?[0-9.]+) dB, worst (-?[0-9.]+) dB$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*(head + 1), m, signs)) << *(head + 1);
    EXPECT_NEAR(std::stod(m[1]), nominal, 0.0006);
    EXPECT_NEAR(std::stod(m[2]), mean, 0.0011);
    EXPECT_NEAR(std::stod(m[3]), worst, 0.0006);
    const std::vector<std::string> why = {
        " Near the feed's cut-off |S11| is no ratio of powers: below it the feeding mode",
        " carries none, and just above it the loss of the walls turns its wave impedance,",
        " so that |S11| may exceed 1 though the horn gives back no more real power than",
        " it is fed. The return losses shown there, -20 log10 |S11|, are no power ratios.",
    };
    EXPECT_EQ(std::vector<std::string>(head + 2, head + 6), why);
    // As the study's warning, once; none of its analyses warns on its own.
    EXPECT_TRUE(zoral_test::has(s.screen,
                                "WARNING: Message from object study\n The statistics hold return losses "
                                "below 0 dB; their file shows magnitudes:\n" +
                                    *(head + 1) + "\n"))
        << s.screen;
    std::vector<std::string> report = {
        "WARNING: Message from object study",
        "The statistics hold return losses below 0 dB; their file shows magnitudes:", (head + 1)->substr(1)};
    for (const std::string& line : why)
        report.push_back(line.substr(1));
    EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(s.log), report));
    EXPECT_FALSE(zoral_test::has(s.screen, "Return losses below 0 dB at")) << s.screen;
    EXPECT_FALSE(zoral_test::has(s.out, "Return losses below 0 dB at")) << s.out;

    const Study above = study_above_cut_off(1.1, "longitudinal_tolerance : 1e-3 mm, radial_tolerance : 1e-3 mm", 2);
    ASSERT_EQ(above.exit_status, 0) << above.screen;
    const std::vector<double> clear = shown_return_losses(above.out);
    ASSERT_EQ(clear.size(), 3u) << above.out;
    EXPECT_GT(*std::min_element(clear.begin(), clear.end()), 0.0) << above.out;
    EXPECT_FALSE(zoral_test::has(above.out, "below 0 dB")) << above.out;
    EXPECT_FALSE(zoral_test::has(above.screen, "below 0 dB")) << above.screen;
}

// A dual-mode horn at the given segmentation_accuracy: a 10 mm feed, a step to 13.5 mm 1 mm in front
// of the plane where its outer wall comes down from 14.5 mm to 11 mm, a 15 mm guide and an 80 mm cone
// out to 30 mm, which the analysis cuts into more pieces the finer it cuts; one frequency.
std::string dual_mode_horn(int accuracy)
{
    return "command object f15 create frequency\n"
           "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 10 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object step create section_step\n"
           "command object step set ( input_radius : 10 mm, output_radius : 13.5 mm, l1 : 5 mm, l2 : 10 mm, "
           "conductivity : 5.8e7 S/m )\n"
           "command object wide create circular_waveguide_section\n"
           "command object wide set ( radius : 13.5 mm, length : 15 mm, conductivity : 5.8e7 S/m )\n"
           "command object lp create linear_profile\n"
           "command object lp set ( input_radius : 13.5 mm, output_radius : 30 mm, length : 80 mm )\n"
           "command object cone create smooth_walled_section\n"
           "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
           "command object outside create piecewise_linear_exterior\n"
           "command object outside set ( length_unit : mm, snap_to_aperture : on, "
           "nodes : table(0 31 -80 14.5 -106 14.5 -106 11 -200 11) )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(step), ref(wide), ref(cone)), "
           "horn_exterior : ref(outside) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
           "segmentation_accuracy : " +
           std::to_string(accuracy) + ", output_file_name : \"horn1.edi\" )\n";
}

// A 9.5 mm feed, a 20 mm cone out to 12 mm and two axial slots (a choke) after it, the outside off:
// the room between the cone's last junction and the first slot's is a piece the analysis cuts.
std::string choke_horn(int accuracy)
{
    return "command object f15 create frequency\n"
           "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
           "command object lp create linear_profile\n"
           "command object lp set ( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm )\n"
           "command object cone create smooth_walled_section\n"
           "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
           "command object axial create simple_axial_corrugated_section\n"
           "command object axial set ( input_radius : 12 mm, slot_width : 1 mm, slot_depth : 3 mm, "
           "ridge_thickness : 1 mm, axial_distance : 4 mm, number_of_axial_slots : 2, conductivity : 5.8e7 S/m )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(cone), ref(axial)) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
           "segmentation_accuracy : " +
           std::to_string(accuracy) + ", output_file_name : \"horn1.edi\" )\n";
}

// The first error report of a screen as one line, its lines joined by blanks.
std::string first_refusal(const std::string& screen)
{
    std::string told;
    for (const std::string& line : zoral_test::lines(zoral_test::error_reports(screen))) {
        if (line.find_first_not_of(' ') == std::string::npos) {
            if (!told.empty())
                break;
            continue;
        }
        told += (told.empty() ? "" : " ") + line.substr(1);
    }
    return told;
}

// The largest tolerance a refusal offers, in its unit: the number after "The largest it takes is ".
double largest_offered(const std::string& refusal)
{
    const std::string offer = "The largest it takes is ";
    const std::size_t at = refusal.find(offer);
    return at == std::string::npos ? 0.0 : std::stod(refusal.substr(at + offer.size()));
}

// Each piece of a sample's inside moves every place behind it along the axis by its own draw: the
// clearance along the axis is shared by every piece in front of the place where it is least, and the
// finer the analysis cuts a smooth wall the more pieces share it. The refusal says how many at that
// segmentation_accuracy, and that a lower one takes more; the pieces in front of the dual-mode
// horn's step, each drawn as long as the largest tolerance taken, move it by the 1 mm it has (and
// the crossing check's 1e-5 of the radius within which two points are one). Typed back, the largest
// is taken. A room beside a coaxial stub that is a piece the analysis cut says so too.
TEST(HornToleranceSamples, AClearanceThePiecesShareNamesThemAtTheAccuracyThatCutThem)
{
    struct Shared {
        int accuracy, pieces;
        const char* largest;
    };
    const Shared dual[] = {
        {10, 17, "0.0588299"}, {15, 25, "0.0400043"},    {30, 49, "0.0204104"},
        {60, 96, "0.0104178"}, {120, 190, "0.00526373"},
    };
    for (const Shared& c : dual) {
        SCOPED_TRACE("segmentation_accuracy " + std::to_string(c.accuracy));
        const std::string horn = dual_mode_horn(c.accuracy);
        const Study s = run_study(horn, "longitudinal_tolerance : 1 mm, radial_tolerance : 0.01 mm", 3);
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_FALSE(s.statistics_written);
        EXPECT_TRUE(reflection_coefficients(s.out).empty()) << s.out;
        const std::string refusal = first_refusal(s.screen);
        EXPECT_EQ(refusal,
                  "ERROR: The longitudinal_tolerance 1 mm is not below the clearance of the horn's inside "
                  "from its outside along the axis, which " +
                      std::to_string(c.pieces) +
                      " pieces of the horn's inside share as the analysis cuts it at segmentation_accuracy " +
                      std::to_string(c.accuracy) +
                      ": each may grow or shrink by the tolerance, and a perturbed horn could cross its "
                      "outside. The largest it takes is " +
                      c.largest + " mm. At a lower segmentation_accuracy fewer pieces share it.")
            << s.screen;
        const double moved = c.pieces * largest_offered(refusal);
        EXPECT_GE(moved, 1.0);
        EXPECT_LE(moved, 1.0 + 1.5e-5 * 13.5);
        const Study again = run_study(
            horn, std::string("longitudinal_tolerance : ") + c.largest + " mm, radial_tolerance : 0.01 mm", 3);
        EXPECT_EQ(again.exit_status, 0) << again.screen;
        EXPECT_EQ(zoral_test::error_reports(again.screen), "") << again.screen;
        EXPECT_TRUE(again.statistics_written);
    }

    const Shared choke[] = {{10, 1, "1.34497"}, {30, 1, "0.264976"}, {120, 1, "0.024976"}};
    const int modules[] = {4, 12, 46};  // the cone's last junction, before the first slot's
    for (std::size_t i = 0; i < std::size(choke); ++i) {
        const Shared& c = choke[i];
        SCOPED_TRACE("the choke at segmentation_accuracy " + std::to_string(c.accuracy));
        const std::string horn = choke_horn(c.accuracy);
        const Study s = run_study(horn, "longitudinal_tolerance : 100 mm, radial_tolerance : 0.01 mm", 3);
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_FALSE(s.statistics_written);
        EXPECT_EQ(first_refusal(s.screen),
                  "ERROR: The longitudinal_tolerance 100 mm is not below the room between the junctions of modules " +
                      std::to_string(modules[i]) + " and " + std::to_string(modules[i] + 1) +
                      " beside a coaxial stub, which one piece of the horn's inside takes as the analysis cuts it at "
                      "segmentation_accuracy " +
                      std::to_string(c.accuracy) +
                      ": perturbed, they could meet in one plane. The largest it takes is " + c.largest +
                      " mm. At a lower segmentation_accuracy the piece is longer.")
            << s.screen;
        const Study again = run_study(
            horn, std::string("longitudinal_tolerance : ") + c.largest + " mm, radial_tolerance : 0.01 mm", 3);
        EXPECT_EQ(again.exit_status, 0) << again.screen;
        EXPECT_TRUE(again.statistics_written);
    }
}

// A wide-slot corrugated horn (a 9.5 mm feed, 12 slots of a ninth of their pitch's tooth on a 100 mm
// cone out to 25 mm) whose outer wall tapers from 33 mm at the aperture to `wall` at the flare's
// start and runs on at it behind the feed.
std::string wide_slot_horn(const std::string& wall)
{
    return "command object f15 create frequency\n"
           "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object fp create linear_profile\n"
           "command object fp set ( input_radius : 9.5 mm, output_radius : 25 mm, length : 100 mm )\n"
           "command object flare create single_depth_corrugated_section\n"
           "command object flare set ( profile : ref(fp), start_depth : 5.9 mm, end_depth : 5.3 mm, "
           "number_of_slots : 12, width_to_pitch_ratio : 0.9, conductivity : 5.8e7 S/m )\n"
           "command object outside create piecewise_linear_exterior\n"
           "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 33 -100 " +
           wall + " -145 " + wall +
           ") )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)), horn_exterior : ref(outside) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
           "output_file_name : \"horn1.edi\" )\n";
}

// The radial clearance is the outside's wherever the outer wall runs: where the wall is the feed's
// radius doubled (19 mm), the horn with every radius moved out by the narrowest radius touches the
// wall only at its node in the plane of the flare's first step, and lies wholly beyond it; the
// clearance is found all the same, and grows as the wall moves off. Below it, every sample of a study
// passes its checks.
TEST(HornToleranceSamples, TheRadialClearanceIsTheOutsidesWhereverItsWallRuns)
{
    double before = 0.0;
    for (const char* wall : {"18.1", "19", "19.1", "21"}) {
        SCOPED_TRACE(std::string("the wall at ") + wall + " mm");
        const std::string horn = wide_slot_horn(wall);
        const Study s = run_study(horn, "longitudinal_tolerance : 0.01 mm, radial_tolerance : 4 mm", 20);
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_FALSE(s.statistics_written);
        EXPECT_TRUE(reflection_coefficients(s.out).empty()) << s.out;
        const std::string refusal = first_refusal(s.screen);
        const std::string head =
            "ERROR: The radial_tolerance 4 mm is not below the clearance of the horn's inside "
            "from its outside: a perturbed horn could cross its outside. The largest it takes is ";
        EXPECT_EQ(refusal.substr(0, head.size()), head) << s.screen;
        const double largest = largest_offered(refusal);
        EXPECT_GT(largest, before);
        EXPECT_LT(largest, 4.0);
        before = largest;
        char typed[64];
        std::snprintf(typed, sizeof typed, "longitudinal_tolerance : 0.01 mm, radial_tolerance : %g mm", largest);
        const Study again = run_study(horn, typed, 20);
        EXPECT_EQ(again.exit_status, 0) << again.screen;
        EXPECT_EQ(zoral_test::error_reports(again.screen), "") << again.screen;
        EXPECT_TRUE(again.statistics_written);
        EXPECT_EQ(reflection_coefficients(again.out).size(), 21u);
    }
}

// A study of an analysis that warns of its figures (the example at 16 GHz with 216 aperture modes,
// more than its exterior's default segmentation resolves) says so once, beside its statistics in the
// out file and as its warning, in the analysis's own words; its analyses do not warn one by one. The
// example's own 27 modes, which the segmentation resolves, give no warning.
TEST(HornToleranceSamples, AStudyOfAnalysesThatWarnOfTheirFiguresSaysSo)
{
    std::string example = example_analysis();
    const std::string range = "start_frequency : 14 GHz";
    example.replace(example.find(range), range.size(), "start_frequency : 16 GHz");
    const std::string count = "number_of_frequencies : 3";
    example.replace(example.find(count), count.size(), "number_of_frequencies : 1");
    const std::vector<std::string> warning = {
        "The exterior segmentation is too coarse for the 216 aperture modes",
        "Its 20 elements across the aperture resolve at most 57 modes",
        "(three radial zeros per element): the results with the exterior may be wrong.",
        "Set exterior_segmentation_accuracy to 55 or more (it is 15).",
    };
    const auto stripped = [](const std::string& text) {
        std::vector<std::string> got;
        for (const std::string& l : zoral_test::lines(text))
            got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
        return got;
    };
    for (const int additional : {189, 0}) {
        SCOPED_TRACE(additional);
        std::string horn = example;
        const std::string on = "exterior_analysis : on,";
        horn.replace(horn.find(on), on.size(), on + " additional_modes : " + std::to_string(additional) + ",");
        const Study s = run_study(horn, "longitudinal_tolerance : 0.01 mm, radial_tolerance : 0.01 mm", 1);
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_TRUE(s.statistics_written) << s.screen;
        std::size_t screen_count = 0, out_count = 0;
        for (std::size_t at = s.screen.find("too coarse"); at != std::string::npos;
             at = s.screen.find("too coarse", at + 1))
            ++screen_count;
        for (std::size_t at = s.out.find("too coarse"); at != std::string::npos; at = s.out.find("too coarse", at + 1))
            ++out_count;
        if (additional == 0) {
            EXPECT_EQ(screen_count, 0u) << s.screen;
            EXPECT_EQ(out_count, 0u) << s.out;
            continue;
        }
        // On the screen: the study's warning, and again in the summary.
        EXPECT_EQ(screen_count, 2u) << s.screen;
        std::vector<std::string> told = {"WARNING: Message from object study",
                                         "The statistics are of analyses that warned of their figures:"};
        told.insert(told.end(), warning.begin(), warning.end());
        EXPECT_TRUE(zoral_test::has_in_order(stripped(s.screen), told)) << s.screen;
        // In the out file: after the figures of the study's last analysis.
        const std::vector<std::string> out = stripped(s.out);
        std::size_t last_figure = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].find("+ext ") != std::string::npos)
                last_figure = i;
        std::vector<std::string> block = {"", "WARNING: The statistics are of analyses that warned of their figures:"};
        block.insert(block.end(), warning.begin(), warning.end());
        ASSERT_GE(out.size(), last_figure + 1 + block.size()) << s.out;
        EXPECT_EQ(std::vector<std::string>(out.begin() + static_cast<long>(last_figure) + 1,
                                           out.begin() + static_cast<long>(last_figure + 1 + block.size())),
                  block)
            << s.out;
        EXPECT_EQ(out_count, 1u) << s.out;
    }
}

}  // namespace
