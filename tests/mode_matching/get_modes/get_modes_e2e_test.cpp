// get_modes_e2e_test.cpp — zoral-analysis runs get_modes from command files: the screen, log and
// out-file lines of the run, its failures, and the variables of the EDI result file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "get_modes_support.h"

#include "util/constants.h"

namespace {

using get_modes_test::EdiReader;
using get_modes_test::has;
using get_modes_test::run_commands;
using zoral::c0;
using zoral::pi;

// The road of one run: 8 to 12 GHz, a 10 mm copper waveguide, exterior off.
std::string road(const std::string& horn_settings = "", const std::string& wg_radius = "10.0 mm")
{
    // The caller's horn_settings land inside the last set's parentheses, straight after the
    // coef_file_name value, so a non-empty argument has to begin with a comma, as in ",
    // additional_modes : -9". FailuresEndTheCommandFile cuts and replaces literal pieces of this
    // text, so a change of wording or spacing here has to be carried over to its searches.
    return get_modes_test::frequencies(8.0, 12.0, 3) +
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : " +
           wg_radius +
           ", length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\"" +
           horn_settings +
           " )\n"
           "command object horn1 get_modes\n";
}

// The default road starts at 8 GHz on purpose below the guide's cut-off, so one run shows both the
// warning and the ordinary report. The warning does not fail the run: the exit status stays 0 and
// all three frequencies are still analysed.
TEST(GetModesRun, RoadReportsModesCutOffAndOneLinePerFrequency)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_road_");
    const get_modes_test::Run r = run_commands(dir, road());
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // N = ceil(20 a / lambda_min) with a = 10 mm and lambda_min = c / 12 GHz: 8.006 rounds up to 9.
    EXPECT_TRUE(has(r.screen, "Number of modes             : 9\n")) << r.screen;
    // The horn is a single waveguide section, hence one segment, and with the exterior off the
    // line that counts exterior segments has to be missing altogether rather than show a zero.
    EXPECT_TRUE(has(r.screen, "Number of segments          : 1\n")) << r.screen;
    EXPECT_FALSE(has(r.screen, "Number of exterior segments")) << r.screen;
    // TE11 in r = 10 mm: f_c = c * 1.84118 / (2 pi a) = 8.7849 GHz, above the lowest 8 GHz.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.log),
        {"WARNING: Message from object horn1", "The feeding waveguide is BELOW cut-off",
         "for the specified mode to propagate.", "Results may be questionable.",
         "Especially the RETURN LOSS will be in error.", "The cut-off frequency for the specified mode is 8.7849 GHz.",
         "The lowest frequency in the analysis is 8.0000 GHz."}))
        << r.log;
    const std::vector<std::string> out = zoral_test::lines(r.out);
    // The set's echo, then the excitation it will analyse: x-polarised TE11.
    EXPECT_TRUE(zoral_test::has_in_order(
        out, {"  Frequency : f1", "  Horn : wg", "  Output file name : horn1.edi",
              "  Coefficients file name : horn1.bin", "  Interior exterior : off", " ",
              "  The excitation mode is : TE11", "  The polarisation of the mode is : linear_x",
              "  Relatively to the y-axis, the mode is rotated:  -0.90000000E+02",
              "  Real part of polarisation ratio:        0.00000000E+00",
              "  Imaginary part of polarisation ratio:   0.00000000E+00"}))
        << r.out;
    EXPECT_TRUE(zoral_test::has_in_order(out, {"  *** Message    :  Get_modes message received",
                                               " Frequency                Module         Return loss"}))
        << r.out;
    // Per frequency: label (20), 5 blanks, "1/1" in 10, 3 blanks, F8.3, " dB"; then |reflection|.
    const char* labels[] = {" #1/3     8.0000 GHz      1/1", " #2/3     10.000 GHz      1/1",
                            " #3/3     12.000 GHz      1/1"};
    // Index of the first out-file line not yet consumed. Each search starts from it, so the three
    // frequencies have to appear in ascending order and one line cannot serve two labels.
    std::size_t at = 0;
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        const auto it = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(),
                                     [&](const std::string& l) { return l.rfind(label, 0) == 0; });
        // Has to be fatal: the checks below dereference the iterator. The label covers the line
        // only up to "1/1", so the return loss itself is not compared here, only the width of the
        // line (50 characters) and its unit.
        ASSERT_NE(it, out.end()) << r.out;
        ASSERT_EQ(it->size(), 1u + 20 + 5 + 10 + 3 + 8 + 3);
        EXPECT_EQ(it->substr(it->size() - 3), " dB");
        // The reflection coefficient has to stand on the very next line, so that line must exist
        // before it is read.
        ASSERT_NE(it + 1, out.end());
        EXPECT_EQ((it + 1)->rfind("    REFLECTION COEFFICIENT: ", 0), 0u) << *(it + 1);
        at = static_cast<std::size_t>(it - out.begin()) + 1;
    }
    // Both names come from the set in road(): the binary coefficients and the EDI results are
    // written by the same get_modes.
    EXPECT_TRUE(dir.exists("horn1.bin"));
    EXPECT_TRUE(dir.exists("horn1.edi"));
}

// Reads horn1.edi of a run and checks the relations every result file must hold.
void check_result_file(const std::string& path, bool detailed)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The numbers checked
    // below belong to the default road(): three frequencies, a 10 mm guide and 9 modes; only the
    // detailed data may be switched on or off.
    EdiReader edi(path);
    ASSERT_TRUE(edi.ok()) << path;
    // The names are compared letter by letter and in the order written, including the spelling
    // DircectionCxMax, whose class further down is spelled DirectionCxMax. Names and classes are
    // therefore two separate expectations.
    std::vector<std::string> wanted = {"f1",
                                       "horn1_ReflectionCoefficient",
                                       "horn1_ReturnLoss",
                                       "horn1_Efficiency",
                                       "horn1_OnAxisDirectivity",
                                       "horn1_LevelCxMax",
                                       "horn1_DircectionCxMax",
                                       "horn1_BeamWidthLevels",
                                       "horn1_BeamWidthPlanes",
                                       "horn1_BeamWidth",
                                       "horn1_PhaseCenter"};
    // The detailed variables follow the phase centres as one block. With the header's entry the
    // list has 22 names with them and 12 without; since the whole list is compared, the brief form
    // also proves that none of the ten detailed ones was written.
    if (detailed)
        wanted.insert(wanted.end(), {"horn1_Modules", "horn1_ModulesReflection", "horn1_OhmicLoss", "horn1_Modes",
                                     "horn1_ModeType", "horn1_ModeTypeTransmission", "horn1_PropagatingModes",
                                     "horn1_Spectrum", "horn1_S11EH", "horn1_ModulesTransmission"});
    wanted.insert(wanted.begin(), "TimeDependency");  // the header's, written first
    // The order is taken from the raw text of the file and the count from the parsed reader, so a
    // variable that stands in the text but is lost in parsing shows up as a difference between the
    // two.
    EXPECT_EQ(get_modes_test::variables_in_written_order(zoral_test::read_text(path)), wanted);
    EXPECT_EQ(edi.variables().size(), wanted.size());

    // Each variable carries the class the result views look for.
    const std::pair<const char*, const char*> classes[] = {
        {"f1", "Frequency"},
        {"horn1_ReflectionCoefficient", "ReflectionCoefficient"},
        {"horn1_ReturnLoss", "ReturnLoss"},
        {"horn1_Efficiency", "Efficiency"},
        {"horn1_OnAxisDirectivity", "OnAxisDirectivity"},
        {"horn1_LevelCxMax", "LevelCxMax"},
        {"horn1_DircectionCxMax", "DirectionCxMax"},
        {"horn1_BeamWidthLevels", "BeamWidthLevels"},
        {"horn1_BeamWidthPlanes", "Phi"},
        {"horn1_BeamWidth", "BeamWidth"},
        {"horn1_PhaseCenter", "PhaseCenter"},
    };
    for (const auto& [name, cls] : classes)
        EXPECT_EQ(edi.class_of(name), cls) << name;
    if (detailed) {
        const std::pair<const char*, const char*> detail_classes[] = {
            {"horn1_Modules", "HornModules"},
            {"horn1_ModulesReflection", "ReflectionCoefficient:Modules"},
            {"horn1_OhmicLoss", "OhmicLoss"},
            {"horn1_Modes", "HornModes"},
            {"horn1_ModeType", "Generic"},
            {"horn1_ModeTypeTransmission", "Generic"},
            {"horn1_PropagatingModes", "PropagatingModes"},
            {"horn1_Spectrum", "ModeSpectrum"},
            {"horn1_S11EH", "ReflectionCoefficient:S11EH"},
            {"horn1_ModulesTransmission", "TransmissionCoefficient:Modules"},
        };
        for (const auto& [name, cls] : detail_classes)
            EXPECT_EQ(edi.class_of(name), cls) << name;
    }
    const std::vector<double> f = edi.doubles("f1");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_NEAR(f[0], 8e9, 1);
    EXPECT_NEAR(f[2], 12e9, 1);
    EXPECT_EQ(edi.doubles("horn1_BeamWidthLevels"), (std::vector<double>{-3, -6, -10, -12, -15, -18, -20}));
    EXPECT_EQ(edi.doubles("horn1_BeamWidthPlanes"), (std::vector<double>{0, 45, 90}));
    // The 7 is the number of beam width levels checked above. Planes and frequencies are both
    // three in this run, so these sizes alone do not tell which of the two comes first.
    EXPECT_EQ(edi.sizes("horn1_BeamWidth"), (std::vector<int>{3, 7, 3}));
    EXPECT_EQ(edi.sizes("horn1_PhaseCenter"), (std::vector<int>{3, 7, 3}));

    const std::vector<std::complex<double>> gamma = edi.complexes("horn1_ReflectionCoefficient");
    const std::vector<double> rl = edi.doubles("horn1_ReturnLoss");
    const std::vector<double> eff = edi.doubles("horn1_Efficiency");
    const std::vector<double> dir = edi.doubles("horn1_OnAxisDirectivity");
    // The loop below indexes all four arrays together by frequency, so a short one has to stop the
    // helper here.
    ASSERT_EQ(gamma.size(), 3u);
    ASSERT_EQ(rl.size(), 3u);
    ASSERT_EQ(eff.size(), 3u);
    ASSERT_EQ(dir.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The return loss is the positive figure of the reflection: a magnitude of 0.1 gives 20
        // dB. Both values come from the same file at full precision, which is why the tolerance
        // can be this tight.
        EXPECT_NEAR(rl[i], -20.0 * std::log10(std::abs(gamma[i])), 1e-9);
        // The 0.01 is the default 10 mm radius in metres. A run with another wg_radius would need
        // its own value here, or the efficiency relation below would not hold.
        const double ka = 2 * pi * f[i] / c0 * 0.01;
        // (ka)^2 is the directivity of a uniformly lit circular aperture of radius a, so the
        // efficiency is the on-axis directivity as a plain ratio divided by it. At 10 GHz ka is
        // about 2.096 and (ka)^2 about 4.39; a directivity of 6 dBi, a ratio of 3.98, would then
        // mean an efficiency of about 0.91. The tolerance is relative to the expected figure.
        EXPECT_NEAR(eff[i], std::pow(10.0, dir[i] / 10.0) / (ka * ka), 1e-9 * eff[i]);
        // A guide of ka = 1.7 to 2.5 radiates a broad beam of a few dBi.
        EXPECT_GT(dir[i], 2.0);
        EXPECT_LT(dir[i], 10.0);
    }
    if (detailed) {
        EXPECT_EQ(edi.ints("horn1_Modules"), (std::vector<std::int32_t>{1}));
        EXPECT_EQ(edi.strings("horn1_ModeType"), (std::vector<std::string>{"TE", "TM"}));
        EXPECT_EQ(edi.strings("horn1_ModeTypeTransmission"),
                  (std::vector<std::string>{"TE11->TE11", "TE11->TM11", "Ratio"}));
        // The same 9 modes that the screen reports for this road, ceil(8.006); they return as the
        // first size of the spectrum in the next line.
        EXPECT_EQ(edi.ints("horn1_Modes").size(), 9u);
        EXPECT_EQ(edi.sizes("horn1_Spectrum"), (std::vector<int>{9, 2, 3}));
        EXPECT_EQ(edi.sizes("horn1_ModulesTransmission"), (std::vector<int>{3, 1, 3}));
        EXPECT_EQ(edi.sizes("horn1_PropagatingModes"), (std::vector<int>{2, 3}));
        // Without the exterior the exciting mode's reflection is the horn's reflection.
        const std::vector<std::complex<double>> s11 = edi.complexes("horn1_S11EH");
        ASSERT_EQ(s11.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(std::abs(s11[i] - gamma[i]), 0.0, 1e-12);
    }
}

TEST(GetModesRun, ResultFileHoldsTheVariablesAndTheirRelations)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_edi_");
    const get_modes_test::Run r = run_commands(dir, road());
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    check_result_file((dir.path() / "horn1.edi").string(), true);

    // The out file sums up the same beam: per frequency the return loss, directivity, efficiency
    // and cross-polar maximum, then one line per frequency and plane.
    EdiReader edi((dir.path() / "horn1.edi").string());
    const std::vector<double> rl = edi.doubles("horn1_ReturnLoss"), d = edi.doubles("horn1_OnAxisDirectivity");
    const std::vector<double> eff = edi.doubles("horn1_Efficiency"), cx = edi.doubles("horn1_LevelCxMax");
    // Each text is exactly 12 characters long, blanks included, which is why the fields are read
    // from substr(12). A change in the width of the frequency label has to change both.
    const char* texts[] = {" 8.0000 GHz ", " 10.000 GHz ", " 12.000 GHz "};
    int plane_lines = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        bool summed = false;
        for (const std::string& line : zoral_test::lines(r.out)) {
            // The out file holds two kinds of lines that begin with a frequency, the summary and
            // the plane lines. The sweep's own lines begin with " #1/3" and the like, so they drop
            // out here.
            if (line.rfind(texts[i], 0) != 0)
                continue;
            std::istringstream in(line.substr(12));
            std::string db, dbi, at;
            double v_rl = 0, v_d = 0, v_eff = 0, v_cx = 0, dir_cx = 0;
            // Only the summary line carries "dBi", and it counts only if all of its fields parse.
            // A summary line that fails to parse still contains "dB", so the branch below does not
            // take it for a plane line; it leaves summed false instead.
            if (line.find("dBi") != std::string::npos &&
                in >> v_rl >> db >> v_d >> dbi >> v_eff >> v_cx >> db >> at >> dir_cx) {
                EXPECT_NEAR(v_rl, std::min(rl[i], 400.0), 5e-4);  // the lines' floor of 400 dB
                // The out file prints rounded figures while the EDI file keeps full precision. The
                // tolerances are half a unit of the third decimal for the dB and dBi values and of
                // the fourth for the efficiency.
                EXPECT_NEAR(v_d, d[i], 5e-4);
                EXPECT_NEAR(v_eff, eff[i], 5e-5);
                EXPECT_NEAR(v_cx, cx[i], 5e-4);
                summed = true;
            } else if (line.find("dB") == std::string::npos) {
                ++plane_lines;
            }
        }
        EXPECT_TRUE(summed) << r.out;
    }
    // Three frequencies times the three planes at 0, 45 and 90 degrees.
    EXPECT_EQ(plane_lines, 9) << r.out;
}

TEST(GetModesRun, WithoutDetailedDataTheFileEndsAtThePhaseCentres)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_brief_");
    const get_modes_test::Run r = run_commands(dir, road(", detailed_analysis_data : off"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    check_result_file((dir.path() / "horn1.edi").string(), false);
}

TEST(GetModesRun, TrackingModeWritesTrackLobesInItsOwnPlanes)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_track_");
    const get_modes_test::Run r =
        run_commands(dir, road(", excitation : tracking_mode, tracking_mode : struct(mode: TE21, rotation: 30.0), "
                               "detailed_analysis_data : off",
                               "20.0 mm"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    // The mode count follows the larger radius: 20 a / lambda_min with a = 20 mm at 12 GHz is
    // 16.01, which rounds up to 17.
    EXPECT_TRUE(has(r.screen, "Number of modes             : 17\n")) << r.screen;
    EdiReader edi((dir.path() / "horn1.edi").string());
    ASSERT_TRUE(edi.ok());
    const std::vector<double> planes = edi.doubles("horn1_BeamWidthPlanes");
    ASSERT_EQ(planes.size(), 2u);
    // The planes follow the rotation of the mode instead of the fixed 0, 45 and 90 degrees: the
    // first is the rotation itself, 30, and the second lies 45 degrees further, at 75.
    EXPECT_NEAR(planes[0], 30.0, 1e-9);
    EXPECT_NEAR(planes[1], 75.0, 1e-9);
    EXPECT_EQ(edi.sizes("horn1_LevelTrackLobeMax"), (std::vector<int>{2, 3}));
    // Two planes by three frequencies. This check also keeps the loop over the directions below
    // from passing on an empty list.
    EXPECT_EQ(edi.sizes("horn1_DirectionTrackLobeMax"), (std::vector<int>{2, 3}));
    // The efficiency is an on-axis figure, and this mode has no field on the axis, so the variable
    // is expected to be absent, which the reader shows as an empty list of sizes.
    EXPECT_TRUE(edi.sizes("horn1_Efficiency").empty());
    // TE21 has a null on the axis: its lobe lies off the axis.
    for (double d : edi.doubles("horn1_DirectionTrackLobeMax"))
        EXPECT_GT(d, 5.0);
}

// One command file that has to fail. The two defaulted members describe the common case, a refusal
// by horn1 before anything is solved, so most entries give only the first three.
struct FailureCase {
    const char* name;
    std::string commands;
    const char* text;
    bool solved = false;             // the failure comes after the frequency sweep
    const char* reporter = "horn1";  // the object whose report comes first
};

TEST(GetModesRun, FailuresEndTheCommandFile)
{
    const std::string front = get_modes_test::frequencies(8.0, 12.0, 3);
    // These commands refer to wg, so they can stand only after its create and set. They give the
    // guide an outer wall, so that the tracking mode is what gets refused and not the lack of an
    // exterior.
    const std::string walled_guide =
        "command object ext create piecewise_linear_exterior\n"
        "command object ext set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 11 -60 11) )\n"
        "command object h create combined_horn_section\n"
        "command object h set ( horn_sections : sequence(ref(wg)), horn_exterior : ref(ext) )\n";
    // The number is the length of the text being replaced, here the 23 characters of
    // "exterior_analysis : off". If road() no longer contains the searched text, find returns npos
    // and replace throws std::out_of_range, so the test fails loudly instead of running an
    // unchanged file.
    std::string outside_of_plain_guide = road();
    outside_of_plain_guide.replace(outside_of_plain_guide.find("exterior_analysis : off"), 23,
                                   "exterior_analysis : on");
    std::string outside_with_tracking_mode =
        road(", excitation : tracking_mode, tracking_mode : struct(mode: TE21, rotation: 0.0)");
    // A replacement of length 0 is an insertion: the walled guide goes in between the set of wg
    // and the creation of horn1, which then refers to it as h.
    outside_with_tracking_mode.replace(outside_with_tracking_mode.find("command object horn1 create"), 0, walled_guide);
    outside_with_tracking_mode.replace(outside_with_tracking_mode.find("horn : ref(wg), exterior_analysis : off"), 39,
                                       "horn : ref(h), exterior_analysis : on");
    std::string in_missing_directory = road();
    // The 11 characters include both quotation marks, so the whole quoted value is exchanged. The
    // coefficients file keeps its name in the existing directory, and its absence afterwards shows
    // that the run stopped before writing it.
    in_missing_directory.replace(in_missing_directory.find("\"horn1.edi\""), 11, "\"nodir/horn1.edi\"");
    // The first entry relies on the default count of road(): 9 modes plus -9 additional ones
    // leaves 0, just under the minimum of 1.
    const FailureCase cases[] = {
        {"fewer than one mode", road(", additional_modes : -9"), "The number of modes must be at least 1."},
        {"feed of zero radius",
         front + "command object cl create corrugation_list\n"
                 "command object cl set ( conductivity : 5.8e7 S/m, length_unit : mm, "
                 "corrugations : table(0 0 10 0 0 20 1 1 1) )\n"
                 "command object horn1 create corrugated_horn_mode_matching\n"
                 "command object horn1 set ( frequency : ref(f1), horn : ref(cl), exterior_analysis : off )\n"
                 "command object horn1 get_modes\n",
         "The feeding waveguide has zero radius. A positive radius is required."},
        // The outside is meshed from a combined horn's exterior; the default analysis includes it.
        {"outside of a plain guide", outside_of_plain_guide,
         "When analysing the horn exterior, the horn must be a combined horn section", false, "wg"},
        {"outside with a tracking mode", outside_with_tracking_mode,
         "Analysis of the horn exterior is only allowed for the fundamental mode."},
        // The run stops at the EDI library's refusal, before the binary results file.
        {"result file in a missing directory", in_missing_directory,
         "The EDI result file nodir/horn1.edi could not be created:\nthe folder nodir/ does not exist\n", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_get_modes_fail_");
        const get_modes_test::Run r = run_commands(dir, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(has(r.log, c.text)) << r.log;
        // The newline ends the object's name, so a report from an object whose name merely begins
        // the same way does not match.
        EXPECT_TRUE(has(r.log, std::string("Message from object ") + c.reporter + "\n")) << r.log;
        EXPECT_FALSE(dir.exists("horn1.edi"));
        EXPECT_FALSE(dir.exists("horn1.bin"));
        // A reflection line in the out file is the sign that the sweep ran. It has to be there for
        // the case marked solved and missing in the others, so a refusal that came later than it
        // should would be noticed too.
        EXPECT_EQ(has(r.out, "REFLECTION COEFFICIENT"), c.solved) << r.out;
    }
}

TEST(GetModesRun, FeedAboveCutOffGivesNoWarning)
{
    // r = 12 mm: f_c = 7.3208 GHz, below the lowest frequency.
    const zoral_test::ScratchDir dir("zoral_get_modes_above_");
    const get_modes_test::Run r = run_commands(dir, road("", "12.0 mm"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.log, "BELOW cut-off")) << r.log;
    // Broader than the line before: no warning of any kind may reach the screen, not only the one
    // about cut-off.
    EXPECT_FALSE(has(r.screen, "WARNING")) << r.screen;
}

TEST(GetModesRun, FrequencyLabelsInGigaMegaAndKilohertz)
{
    struct Case {
        const char* radius;  // large enough for the lowest frequency to propagate, or not at all
        const char* frequencies;
        std::vector<std::string> labels;
    };
    // In the 150 mm guide TE11 is cut off below about 0.586 GHz, so 750 MHz propagates. In the 10
    // mm guide cut-off is at 8.7849 GHz, so 2.5 kHz lies far below it, yet the run still has to
    // finish and label the line. The labels keep five significant digits in each unit: 750.00,
    // 1.2500, 12.500.
    const Case cases[] = {
        {"150 mm", "750 MHz, 1.25 GHz", {" #1/2     750.00 MHz      1/1", " #2/2     1.2500 GHz      1/1"}},
        {"10 mm", "2.5 kHz, 12.5 GHz", {" #1/2     2.5000 KHz      1/1", " #2/2     12.500 GHz      1/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequencies);
        const zoral_test::ScratchDir dir("zoral_get_modes_labels_");
        const get_modes_test::Run r = run_commands(
            dir, std::string("command object f1 create frequency\n"
                             "command object f1 set ( frequency_list : sequence(") +
                     c.frequencies +
                     ") )\n"
                     "command object wg create circular_waveguide_section\n"
                     "command object wg set ( conductivity : 5.8e7 S/m, radius : " +
                     c.radius +
                     ", length : 100 mm )\n"
                     "command object horn1 create corrugated_horn_mode_matching\n"
                     "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off )\n"
                     "command object horn1 get_modes\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        // The leading newline ties the label to the start of a line.
        for (const std::string& label : c.labels)
            EXPECT_TRUE(has(r.out, "\n" + label)) << r.out;
        EXPECT_FALSE(dir.exists("horn1.edi"));  // no output file named: no beam parameters either
        EXPECT_FALSE(has(r.out, "Beam parameters")) << r.out;
    }
}

}  // namespace

namespace {

// The nominal column of one section of the tolerance statistics file, frequency by frequency.
std::vector<double> nominal_figures(const std::string& text, const std::string& section)
{
    std::vector<double> values;
    // A missing section gives an empty stream and so an empty result: find returns npos, and the
    // min turns it into the length of the text, where substr is still valid.
    std::istringstream in(text.substr(std::min(text.find(section), text.size())));
    std::string line;
    while (std::getline(in, line)) {
        // Titles and column heads before the first frequency are skipped. Once a figure has been
        // read, the first line without " GHz " ends the section, so the figures of the next
        // section are not added to this one.
        if (line.find(" GHz ") == std::string::npos) {
            if (!values.empty())
                break;
            continue;
        }
        std::istringstream fields(line);
        double f = 0, nominal = 0;
        std::string unit;
        // The line starts with the frequency and its unit; the nominal figure is the third field,
        // and the statistics after it are left unread.
        fields >> f >> unit >> nominal;
        values.push_back(nominal);
    }
    return values;
}

TEST(GetModesRun, ToleranceStudyAnalysesTheNominalHornAsGetModesDoes)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_tolerance_");
    // The order matters: get_modes writes horn1.edi first, and the study then takes horn1 as its
    // source, so both work on the same horn and frequencies. The sweep starts at 10 GHz, above the
    // feed's cut-off of 8.7849 GHz.
    const get_modes_test::Run r =
        run_commands(dir, get_modes_test::frequencies(10.0, 12.0, 2) +
                              "command object wg create circular_waveguide_section\n"
                              "command object wg set ( conductivity : 5.8e7 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
                              "command object lp create linear_profile\n"
                              "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 60 mm )\n"
                              "command object cone create smooth_walled_section\n"
                              "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
                              "command object h create combined_horn_section\n"
                              "command object h set ( horn_sections : sequence(ref(wg), ref(cone)) )\n"
                              "command object horn1 create corrugated_horn_mode_matching\n"
                              "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
                              "output_file_name : \"horn1.edi\" )\n"
                              "command object horn1 get_modes\n"
                              "command object ht create horn_tolerance\n"
                              "command object ht set ( source : ref(horn1), longitudinal_tolerance : 0.1 mm, "
                              "radial_tolerance : 0.1 mm, no_of_samples : 3 )\n"
                              "command object ht get_influence ()\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::string stats = dir.read("Tolerance_stats.txt");
    EdiReader edi((dir.path() / "horn1.edi").string());
    ASSERT_TRUE(edi.ok());
    // Pairs each section title of the statistics file with the EDI variable that holds the same
    // quantity. The titles are searched for literally.
    const struct {
        const char* section;
        std::vector<double> expected;
    } figures[] = {
        {"Return loss performance", edi.doubles("horn1_ReturnLoss")},
        {"CX polar performance", edi.doubles("horn1_LevelCxMax")},
        {"On Axis Directivity", edi.doubles("horn1_OnAxisDirectivity")},
    };
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.section);
        const std::vector<double> nominal = nominal_figures(stats, figure.section);
        // Also catches a section that was not found, since that yields no figures at all, and
        // guards the indexing below.
        ASSERT_EQ(nominal.size(), 2u) << stats;
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(nominal[i], figure.expected[i], 1e-3);
    }
    // The study writes no files of its own analyses: the run's result file is the get_modes one.
    EXPECT_FALSE(dir.exists("horn1.bin"));
}

}  // namespace
