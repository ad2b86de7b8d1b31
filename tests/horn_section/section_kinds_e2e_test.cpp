// zoral-analysis on command files: the section kinds as a user writes them, their refusals and the
// modules of their meshes, each module worked out by hand from the section's dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

using zoral_test::lines;

// Fortran E12.2, as the console prints each row of a mesh: 0.dd, E, a signed two-digit exponent.
std::string e12_2(double x)
{
    char buf[32];
    if (x == 0) {
        std::snprintf(buf, sizeof buf, "%12s", "0.00E+00");
        return buf;
    }
    int e = static_cast<int>(std::floor(std::log10(std::abs(x)))) + 1;
    double m = std::round(std::abs(x) / std::pow(10.0, e) * 100.0);
    if (m >= 100) {
        m /= 10;
        ++e;
    }
    std::snprintf(buf, sizeof buf, "%s0.%02dE%c%02d", x < 0 ? "-" : "", static_cast<int>(m), e < 0 ? '-' : '+',
                  std::abs(e));
    char out[32];
    std::snprintf(out, sizeof out, "%12s", buf);
    return out;
}

// One mesh line on the screen: the ten rows of a module, lengths in mm, a copper wall.
std::string module_line(double r1, double r2, double r3, double stub, double s5, double s6, double eps = 1.0)
{
    std::string line;
    for (const double v : {r1, r2, r3, stub, s5, s6, eps, eps, eps, 5.8e7})
        line += e12_2(v);
    return line;
}

// The screen lines of get_horn_section_mesh: the module count, then a line per module.
std::vector<std::string> mesh_lines(const std::vector<std::string>& modules)
{
    std::vector<std::string> out{" " + std::to_string(modules.size())};
    for (const std::string& m : modules)
        out.push_back(" " + m);
    return out;
}

// Whether wanted stands in got as one run of consecutive lines.
::testing::AssertionResult has_block(const std::vector<std::string>& got, const std::vector<std::string>& wanted)
{
    for (std::size_t i = 0; i + wanted.size() <= got.size(); ++i) {
        std::size_t k = 0;
        while (k < wanted.size() && got[i + k] == wanted[k])
            ++k;
        if (k == wanted.size())
            return ::testing::AssertionSuccess();
    }
    std::string want, all;
    for (const std::string& l : wanted)
        want += "[" + l + "]\n";
    for (const std::string& l : got)
        all += "[" + l + "]\n";
    return ::testing::AssertionFailure() << "missing block:\n" << want << "in:\n" << all;
}

zoral_test::CommandRun run(const std::string& objects, const std::string& commands)
{
    const zoral_test::ScratchDir dir("zoral_section_kinds_e2e_");
    return zoral_test::run_on_objects(dir, "horn.tor", objects, commands);
}

std::string mesh_of(const std::string& name)
{
    return "command object " + name + " get_horn_section_mesh ( unit: mm)\n";
}

// Profiles 10 -> 20 mm over 20 mm and over 10 mm: the radius grows by 0.5 and by 1 per mm.
const std::string kProfiles =
    "lp linear_profile ( input_radius : 10 mm, output_radius : 20 mm, length : 20 mm )\n"
    "lq linear_profile ( input_radius : 10 mm, output_radius : 20 mm, length : 10 mm )\n";
const std::string kCopper = ", conductivity : 5.8e7 S/m";

// The empirical corrugation depth for wavelength lambda at radius a (both in mm).
double design_depth(double lambda, double a)
{
    return lambda / 4 * std::exp(std::pow(lambda / (2 * std::numbers::pi * a), 1.134) / 2.114);
}

constexpr double kLambda10GHz = 299792458.0 / 10e9 * 1000.0;  // mm

TEST(SectionKindsRun, ModulesOfEachKindAreTheDimensionsGiven)
{
    struct Case {
        const char* what;
        std::string object;
        std::vector<std::string> modules;
    };
    const double D1 = design_depth(kLambda10GHz, 10.0), D2 = design_depth(kLambda10GHz, 15.0);
    const std::vector<Case> cases = {
        // Only the radii: l1 = l2 = 0, a junction of no length.
        {"pure junction",
         "m section_step ( input_radius : 10 mm, output_radius : 15 mm" + kCopper + " )",
         {module_line(10, 0, 15, 0, 0, 0)}},
        {"narrowing step",
         "m section_step ( input_radius : 15 mm, output_radius : 10 mm, l1 : 2 mm, l2 : 3 mm" + kCopper + " )",
         {module_line(15, 0, 10, 0, 2, 3)}},
        // 2.5 slots round to 3; each junction widens by ridge + slot = 3 mm, a 4 mm guide after it.
        {"axial slots",
         "m simple_axial_corrugated_section ( input_radius : 10 mm, slot_width : 2 mm, slot_depth : 5 mm,"
         " ridge_thickness : 1 mm, axial_distance : 4 mm, number_of_axial_slots : 2.5" +
             kCopper + " )",
         {module_line(10, 11, 13, 5, 0, 4), module_line(13, 14, 16, 5, 0, 4), module_line(16, 17, 19, 5, 0, 4)}},
        // Without a ridge the groove starts at the wall; 2.4 slots are 2.
        {"axial slots without ridge",
         "m simple_axial_corrugated_section ( input_radius : 10 mm, slot_width : 2 mm, slot_depth : 5 mm,"
         " ridge_thickness : 0 mm, axial_distance : 4 mm, number_of_axial_slots : 2.4" +
             kCopper + " )",
         {module_line(10, 10, 12, 5, 0, 4), module_line(12, 12, 14, 5, 0, 4)}},
        // Without depth each slot is a plain widening step and its guide.
        {"axial slots without depth",
         "m simple_axial_corrugated_section ( input_radius : 10 mm, slot_width : 2 mm, slot_depth : 0 mm,"
         " ridge_thickness : 1 mm, axial_distance : 4 mm, number_of_axial_slots : 1" +
             kCopper + " )",
         {module_line(10, 11, 13, 0, 0, 4)}},
        // One slot: the start depth, the end depth has no effect; pitch 10 mm, slot and ridge 5 mm.
        {"one slot",
         "m single_depth_corrugated_section ( profile : ref(lq), width_to_pitch_ratio : 0.5, start_depth : 5 mm,"
         " end_depth : 1 mm, number_of_slots : 1" +
             kCopper + " )",
         {module_line(10, 0, 15, 0, 0, 5), module_line(15, 0, 20, 0, 0, 5)}},
        // Ratio 0: slots of no length; 2.9 slots are 2 of pitch 10 mm, depths 5 and 3 mm. A slot of
        // no width is no slot: its step out and the ridge's step in lie in one plane and are the one
        // step from ridge to ridge (the first ridge is a uniform 15 mm guide after its slot's step).
        {"slots of no width",
         "m single_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 0, start_depth : 5 mm,"
         " end_depth : 3 mm, number_of_slots : 2.9" +
             kCopper + " )",
         {module_line(10, 0, 15, 0, 0, 10), module_line(15, 0, 20, 0, 0, 10)}},
        // Ratio 1 and depth 0: the slots are uniform guides that join the ridges' junctions.
        {"ridges of no width",
         "m single_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 1, start_depth : 0 mm,"
         " end_depth : 0 mm, number_of_slots : 2" +
             kCopper + " )",
         {module_line(10, 0, 15, 0, 10, 10), module_line(15, 0, 20, 0, 0, 0)}},
        // One pair, the shallow slot first when no order is given: pitch 10 mm, depths 2 and 6 mm.
        {"one slot pair",
         "m dual_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 0.5, deep_start_depth : 6 mm,"
         " deep_end_depth : 1 mm, shallow_start_depth : 2 mm, shallow_end_depth : 1 mm, number_of_slot_pairs : 1" +
             kCopper + " )",
         {module_line(10, 0, 12, 0, 0, 5), module_line(12, 0, 15, 0, 0, 5), module_line(15, 0, 21, 0, 0, 5),
          module_line(21, 0, 20, 0, 0, 5)}},
        // Ring-loaded slots: opening 0.1 p = 1 mm, then 1 - (1/2)(1 - 5) = 3 mm; a ring of a third of the
        // depth over the rest of the 5 mm slot.
        {"ring-loaded converter",
         "m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 2, number_of_slots_mode_converter : 2,"
         " mode_converter_type : RING_LOADED_SLOTS" +
             kCopper + " )",
         {module_line(10, 10 + D1 / 3, 10 + D1, 4, 4, 1), module_line(10 + D1, 0, 15, 0, 0, 5),
          module_line(15, 15 + D2 / 3, 15 + D2, 2, 2, 3), module_line(15 + D2, 0, 20, 0, 0, 5)}},
        // Variable depth: the first slot is 45 percent of the design wavelength deep at any radius.
        {"variable-depth converter",
         "m single_depth_mode_converter ( profile : ref(lq), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 1, number_of_slots_mode_converter : 1" +
             kCopper + " )",
         {module_line(10, 0, 10 + 0.45 * kLambda10GHz, 0, 0, 5),
          module_line(10 + 0.45 * kLambda10GHz, 0, 20, 0, 0, 5)}},
        // All slots but the last in the converter: no slope, the last slot the design depth at 15 mm.
        {"converter of all but one slot",
         "m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 2, number_of_slots_mode_converter : 1" +
             kCopper + " )",
         {module_line(10, 0, 10 + 0.45 * kLambda10GHz, 0, 0, 5), module_line(10 + 0.45 * kLambda10GHz, 0, 15, 0, 0, 5),
          module_line(15, 0, 15 + D2, 0, 0, 5), module_line(15 + D2, 0, 20, 0, 0, 5)}},
        // No converter slot: the design depth at the slot's own radius.
        {"converter of no slot",
         "m single_depth_mode_converter ( profile : ref(lq), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 1, number_of_slots_mode_converter : 0" +
             kCopper + " )",
         {module_line(10, 0, 10 + D1, 0, 0, 5), module_line(10 + D1, 0, 20, 0, 0, 5)}},
        // Variable width with one slot: width 0.15 w = 0.6 mm, depth 0.45 lambda / 1.15 times exp(X).
        {"variable-width converter",
         "m single_depth_mode_converter ( profile : ref(lq), width_to_pitch_ratio : 0.4, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 1, number_of_slots_mode_converter : 1,"
         " mode_converter_type : variable_width_to_pitch_slot, max_ratio : 0.9" +
             kCopper + " )",
         {module_line(10, 0, 10 + 0.45 * kLambda10GHz / 1.15 * D1 / (kLambda10GHz / 4), 0, 0, 0.6),
          module_line(10 + 0.45 * kLambda10GHz / 1.15 * D1 / (kLambda10GHz / 4), 0, 20, 0, 0, 9.4)}},
        // A listed module in centimetres, handed over in metres.
        {"corrugation list in cm",
         "m corrugation_list ( length_unit : cm, corrugations : table(1 1.1 1.2 0.3 0.2 0.4 1 1 1)" + kCopper + " )",
         {module_line(10, 11, 12, 3, 2, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::CommandRun r = run(kProfiles + c.object + "\n", mesh_of("m"));
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_TRUE(has_block(lines(r.screen), mesh_lines(c.modules)));
    }
}

// Distortions of -1 mm and -20 mm added to every slot's depth (a spline of distortion type, read
// at the normalised slot positions).
const std::string kDistortions =
    "dp spline_profile ( z_unit : m, rho_unit : mm, profile_type : distortion_profile,"
    " data_points : table(0 -1 0.3 -1 0.6 -1 1 -1) )\n"
    "dq spline_profile ( z_unit : m, rho_unit : mm, profile_type : distortion_profile,"
    " data_points : table(0 -20 0.3 -20 0.6 -20 1 -20) )\n";

TEST(SectionKindsRun, DepthDistortionShiftsEverySlotAndTheMeshChecksWhatItMakes)
{
    const std::string slots =
        " single_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 0.5,"
        " start_depth : 5 mm, end_depth : 3 mm, number_of_slots : 2, depth_distortion_profile : ";
    const zoral_test::CommandRun r = run(kProfiles + kDistortions + "s1" + slots + "ref(dp)" + kCopper + " )\n" + "s2" +
                                             slots + "ref(dq)" + kCopper + " )\n",
                                         mesh_of("s1") + mesh_of("s2"));
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    // Depths 5 - 1 and 3 - 1 mm at the radii 10 and 15 mm, pitch 10 mm.
    EXPECT_TRUE(
        has_block(lines(r.screen), mesh_lines({module_line(10, 0, 14, 0, 0, 5), module_line(14, 0, 15, 0, 0, 5),
                                               module_line(15, 0, 17, 0, 0, 5), module_line(17, 0, 20, 0, 0, 5)})));
    // 10 - 20 + 5 mm: the first slot's bottom lies below the axis.
    EXPECT_TRUE(has_block(lines(r.screen),
                          {" ERROR: Message from object s2", " The output radius of section 1 must be positive",
                           " Command file t.kmd line 3", " ", " ERROR: Message from object s2",
                           " Not able to execute message.", " Command file t.kmd line 3"}));
}

// An exterior, a reflector, a horn that lists an exterior, and a single section analysed with its
// outside: each refused with its reason.
TEST(SectionKindsRun, ObjectsWithoutAnInteriorOrAnOutsideAreRefused)
{
    const std::string objects =
        "cw1 circular_waveguide_section ( radius : 10 mm, length : 50 mm" + kCopper +
        " )\n"
        "wall piecewise_linear_exterior ( length_unit : mm, nodes : table( 0 12  -50 12 ) )\n"
        "disc piecewise_linear_reflector ( length_unit : mm, nodes : table( 20 0  20 30  22 30  22 0 ) )\n"
        "hw combined_horn_section ( horn_sections : sequence(ref(cw1), ref(wall)) )\n";
    struct Case {
        std::string commands, object, text;
        int line;
    };
    const std::vector<Case> cases = {
        {mesh_of("wall"), "wall", "Piecewise linear curve cannot be used for defining the horn interior", 2},
        {mesh_of("disc"), "disc", "Circular symmetric reflector cannot be used for defining the horn interior", 2},
        {mesh_of("hw"), "hw", "Piecewise linear curve cannot be used for defining the horn interior", 2},
        {"command object f1 create frequency\n"
         "command object f1 set ( frequency_list : sequence(10 GHz) )\n"
         "command object mm create corrugated_horn_mode_matching\n"
         "command object mm set ( frequency : ref(f1), horn : ref(cw1), exterior_analysis : on,"
         " output_file_name : \"mm.edi\", coef_file_name : \"mm.bin\" )\n"
         "command object mm get_modes\n",
         "cw1", "When analysing the horn exterior, the horn must be a combined horn section", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const zoral_test::CommandRun r = run(objects, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const std::string at = " Command file t.kmd line " + std::to_string(c.line);
        const std::string router = c.line == 6 ? "mm" : c.object;
        EXPECT_TRUE(
            has_block(lines(r.screen), {" ERROR: Message from object " + c.object, " " + c.text, at, " ",
                                        " ERROR: Message from object " + router, " Not able to execute message.", at}));
    }
}

// A profile named before it exists: the section is read, and its mesh waits for the profile.
TEST(SectionKindsRun, ProfileNotYetDefinedStopsTheMeshByName)
{
    const zoral_test::CommandRun r =
        run("s1 single_depth_corrugated_section ( profile : ref(later), width_to_pitch_ratio : 0.5,"
            " start_depth : 5 mm, end_depth : 3 mm, number_of_slots : 2" +
                kCopper + " )\n",
            mesh_of("s1"));
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(has_block(lines(r.out), {"  Horn profile : later"}));
    EXPECT_TRUE(has_block(lines(r.screen), {" ERROR: No calculations - one of the objects needed is missing (ghost)!",
                                            " The missing object is later which is needed by",
                                            " the get_horn_section_mesh command in line 2 of the kmd-file"}));
}

// The staircase outline an analysis with detailed data prints: a widening junction whose groove
// reaches back beside the input guide, then a narrowing one whose groove reaches forward; the horn
// is 10 + 10 + 4 + 6 = 30 mm long and ends in the aperture plane.
TEST(SectionKindsRun, OutlineOfGroovesIsPrintedWithTheAnalysis)
{
    const zoral_test::CommandRun r =
        run("cl corrugation_list ( length_unit : mm, corrugations : table(10 12 15 5 10 10 1 1 1"
            "  15 13 12 3 4 6 1 1 1)" +
                kCopper + " )\n",
            "command object f1 create frequency\n"
            "command object f1 set ( frequency_list : sequence(10 GHz) )\n"
            "command object mm create corrugated_horn_mode_matching\n"
            "command object mm set ( frequency : ref(f1), horn : ref(cl), exterior_analysis : off,"
            " detailed_analysis_data : on, output_file_name : \"mm.edi\", coef_file_name : \"mm.bin\" )\n"
            "command object mm get_modes\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    std::vector<std::string> block{" Profile (z,rho)-coordinates in SI-units.", "           z               rho"};
    const double points[][2] = {{-30, 10}, {-20, 10}, {-20, 12}, {-25, 12}, {-25, 15}, {-10, 15},
                                {-6, 15},  {-3, 15},  {-3, 13},  {-6, 13},  {-6, 12},  {0, 12}};
    for (const auto& p : points) {
        char line[64];
        std::snprintf(line, sizeof line, " %16.8f%16.8f", p[0] / 1000.0, p[1] / 1000.0);
        block.emplace_back(line);
    }
    block.emplace_back(" ");
    EXPECT_TRUE(has_block(lines(r.out), block));
}

// The planar outline of a horn of two sections that join within the radius tolerance: each
// section's outline starts at its own input radius, not at where the one before ended.
TEST(SectionKindsRun, PlanarOutlineOfEachSectionStartsAtItsOwnRadius)
{
    const zoral_test::ScratchDir dir("zoral_section_kinds_outline_");
    const zoral_test::CommandRun r = zoral_test::run_on_objects(
        dir, "horn.tor",
        "cw1 circular_waveguide_section ( radius : 10 mm, length : 20 mm" + kCopper +
            " )\n"
            "cl corrugation_list ( length_unit : mm, corrugations : table(10.00005 0 12 0 5 5 1 1 1)" +
            kCopper +
            " )\n"
            "h combined_horn_section ( horn_sections : sequence(ref(cw1), ref(cl)) )\n",
        "command object h export_step_2d (output_file_name: \"h.stp\", tolerance: 0.00001 mm )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::string stp = dir.read("h.stp");
    // The guide from z = -30 to -10 mm at 10 mm; the list's guide at 10.00005 mm, its step to 12 mm at
    // z = -5 mm and its output guide to the aperture.
    for (const char* point : {"CARTESIAN_POINT('',(-30.,10.,0.))", "CARTESIAN_POINT('',(-10.,10.,0.))",
                              "CARTESIAN_POINT('',(-10.,10.00005,0.))", "CARTESIAN_POINT('',(-5.,10.00005,0.))",
                              "CARTESIAN_POINT('',(-5.,12.,0.))"})
        EXPECT_NE(stp.find(point), std::string::npos) << point << "\n" << stp;
}

// The distinct knots of the one interpolated curve of a planar STEP file: one per point it passes
// through.
int curve_knots(const std::string& stp)
{
    const std::size_t at = stp.find("B_SPLINE_CURVE_WITH_KNOTS(");
    if (at == std::string::npos || stp.find("B_SPLINE_CURVE_WITH_KNOTS(", at + 1) != std::string::npos)
        return -1;
    // After the control points and the three flags: the list of knot multiplicities.
    const std::size_t flags = stp.find(".F.,.F.,(", at);
    if (flags == std::string::npos)
        return -1;
    const std::size_t open = flags + 8, close = stp.find(')', open);
    const std::string list = stp.substr(open, close - open);
    return static_cast<int>(std::count(list.begin(), list.end(), ',')) + 1;
}

// A smooth wall is exported as one curve through its profile's samples: two for a straight wall,
// the data points of a spline, a hundred for the other shapes.
TEST(SectionKindsRun, SmoothWallIsOneCurveThroughItsProfileSamples)
{
    struct Case {
        std::string profile;
        int samples;
    };
    const std::vector<Case> cases = {
        {"linear_profile ( input_radius : 10 mm, output_radius : 20 mm, length : 100 mm )", 2},
        {"exponential_profile ( input_radius : 10 mm, output_radius : 20 mm, length : 100 mm )", 100},
        {"spline_profile ( z_unit : mm, rho_unit : mm, data_points : table(0 10 50 12 100 15 150 20) )", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        const zoral_test::ScratchDir dir("zoral_section_kinds_smooth_");
        const zoral_test::CommandRun r = zoral_test::run_on_objects(
            dir, "horn.tor", "p " + c.profile + "\nsw smooth_walled_section ( profile : ref(p)" + kCopper + " )\n",
            "command object sw export_step_2d (output_file_name: \"sw.stp\", tolerance: 0.01 mm )\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(curve_knots(dir.read("sw.stp")), c.samples);
    }
}

// The drawing of a horn's inside, upper half and both halves: a polyline of its staircase in the plane x = 0,
// from the throat at z = -55 mm to the aperture; a single section is no horn to draw.
TEST(SectionKindsRun, HornDrawingFollowsTheStaircase)
{
    const zoral_test::ScratchDir dir("zoral_section_kinds_plot_");
    const zoral_test::CommandRun r = zoral_test::run_on_objects(
        dir, "horn.tor",
        "cw1 circular_waveguide_section ( radius : 10 mm, length : 50 mm" + kCopper +
            " )\n"
            "st section_step ( input_radius : 10 mm, output_radius : 15 mm, l2 : 5 mm" +
            kCopper +
            " )\n"
            "h combined_horn_section ( horn_sections : sequence(ref(cw1), ref(st)) )\n",
        "command object hp create horn_section_plot\n"
        "command object hp set ( horn_section_names : sequence(ref(h)), plot_selection : horn_interior,"
        " upper_lower : upper )\n"
        "command object ps create plot_settings\n"
        "command object ps set ( file_name : \"p.xyz\" )\n"
        "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )\n"
        "command object hr create horn_section_plot\n"
        "command object hr set ( horn_section_names : sequence(ref(h)), plot_selection : horn_interior,"
        " upper_lower : upper_and_lower )\n"
        "command object ps set ( file_name : \"r.xyz\" )\n"
        "command object ps get_xyz_plot ( plot_objects : sequence(ref(hr)) )\n"
        "command object hq create horn_section_plot\n"
        "command object hq set ( horn_section_names : sequence(ref(cw1)) )\n"
        "command object ps set ( file_name : \"q.xyz\" )\n"
        "command object ps get_xyz_plot ( plot_objects : sequence(ref(hq)) )\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    // The label line and the horn's name, then the points: a code of 3 starts a polyline. Both
    // halves: the same staircase again at -rho.
    const double want[][3] = {{10, -55, 3}, {10, -5, 2}, {15, -5, 2}, {15, 0, 2}};
    for (const auto& [file, halves] : std::vector<std::pair<std::string, int>>{{"p.xyz", 1}, {"r.xyz", 2}}) {
        const std::vector<std::string> xyz = lines(dir.read(file));
        ASSERT_EQ(xyz.size(), 3u + 4u * static_cast<std::size_t>(halves)) << dir.read(file);
        for (int k = 0; k < 4 * halves; ++k) {
            const int i = k % 4;
            const double sign = k < 4 ? 1.0 : -1.0;
            SCOPED_TRACE(xyz[3 + static_cast<std::size_t>(k)]);
            double x = 0, y = 0, z = 0, u = 0, v = 0, w = 0;
            int code = 0, colour = 0;
            ASSERT_EQ(std::sscanf(xyz[3 + static_cast<std::size_t>(k)].c_str(), "%lf %lf %lf %lf %lf %lf %d %d", &x, &y,
                                  &z, &u, &v, &w, &code, &colour),
                      8);
            EXPECT_EQ(x, 0.0);
            EXPECT_NEAR(y, sign * want[i][0] / 1000, 1e-12);
            EXPECT_NEAR(z, want[i][1] / 1000, 1e-12);
            EXPECT_EQ(code, static_cast<int>(want[i][2]));
        }
    }
    EXPECT_TRUE(has_block(lines(r.screen), {" ERROR: Message from object cw1",
                                            " When plotting a horn, the horn must be a combined horn section",
                                            " Command file t.kmd line 14", " ", " ERROR: Message from object ps",
                                            " invalid message", " Command file t.kmd line 14"}));
}

TEST(SectionKindsRun, FilledSectionGetsAnInterfaceAtTheAperture)
{
    // A filled guide opens into free space through a module of no length after it; a step filled up
    // to its junction plane (no guide after it) is taken as opening there.
    const zoral_test::CommandRun r =
        run("w section_step ( input_radius : 10 mm, output_radius : 12 mm, l1 : 5 mm, l2 : 5 mm,"
            " dielectric_constant : 2" +
                kCopper +
                " )\n"
                "j section_step ( input_radius : 10 mm, output_radius : 12 mm, l1 : 5 mm, dielectric_constant : 2" +
                kCopper + " )\n",
            mesh_of("w") + mesh_of("j"));
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    std::string interface;
    for (const double v : {12.0, 0.0, 12.0, 0.0, 0.0, 0.0, 2.0, 1.0, 1.0, 5.8e7})
        interface += e12_2(v);
    EXPECT_TRUE(has_block(lines(r.screen), mesh_lines({module_line(10, 0, 12, 0, 5, 5, 2.0), interface})));
    std::string opened;
    for (const double v : {10.0, 0.0, 12.0, 0.0, 5.0, 0.0, 2.0, 1.0, 2.0, 5.8e7})
        opened += e12_2(v);
    EXPECT_TRUE(has_block(lines(r.screen), mesh_lines({opened})));
}

// A refused value: its echo (when the kind echoes before the check) in the out file, and the whole
// report on the screen.
TEST(SectionKindsRun, RefusedValuesAreReportedWhole)
{
    struct Case {
        std::string object;
        std::string text;
        std::vector<std::string> echo;  // the out file's lines for the refused attribute
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"m section_step ( input_radius : 10 mm, output_radius : 15 mm, l1 : -1e-9 mm" + kCopper + " )",
         "The length must be non-negative.",
         {"  Input_length (L1)   :  -0.100000E-08 mm", "   and in SI units    :  -0.100000E-11 meter"},
         {}},
        {"m section_step ( input_radius : 0 mm, output_radius : 15 mm" + kCopper + " )",
         "The input radius must be positive.",
         {"  Input radius        :    0.00000     mm", "   and in SI units    :    0.00000     meter"},
         {"  Output radius       :    15.0000     mm"}},
        {"m simple_axial_corrugated_section ( input_radius : 10 mm, slot_width : 2 mm, slot_depth : 5 mm,"
         " ridge_thickness : 1 mm, axial_distance : 4 mm, number_of_axial_slots : 0.4" +
             kCopper + " )",
         "The number of axial slots must be positive.",
         {" ", "  Number of corrugations:      0"},
         {}},
        {"m simple_axial_corrugated_section ( input_radius : 10 mm, slot_width : 2 mm, slot_depth : -1 mm" + kCopper +
             " )",
         "The slot depth must not be negative.",
         {"  Slot depth          :   -1.00000     mm", "   and in SI units    :  -0.100000E-02 meter"},
         {}},
        // The conductivity is echoed, refused, and the kind's attributes are not read.
        {"m circular_waveguide_section ( conductivity : -1 S/m, radius : 10 mm, length : 50 mm )",
         "The conductivity must be positive",
         {"  Conductivity        :   -1.00000     S/m", "   and in SI units    :   -1.00000     S/meter"},
         {"  Waveguide radius    :    10.0000     mm"}},
        {"m circular_waveguide_section ( radius : 10 mm, length : 50 mm, dielectric_constant : 0.5" + kCopper + " )",
         "The dielectric constant must be larger than or equal to one",
         {"  Dielectric constant :   0.500000"},
         {}},
        {"m smooth_walled_section ( profile : ref(lp), dielectric_constant : 0.99" + kCopper + " )",
         "The dielectric constant must be larger than or equal to one",
         {"  Horn profile : lp", " ", "  Dielectric constant :   0.990000"},
         {}},
        {"m dual_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 0.5, deep_start_depth : 0 mm" +
             kCopper + " )",
         " Start depth must be positive",
         {},
         {"  Deep start depth :"}},
        {"m single_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 1.1" + kCopper + " )",
         " Width_to_pitch_ratio must be between zero and one.",
         {},
         {"  Width-to-pitch ratio :"}},
        {"m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, percentage_factor : 39.9" +
             kCopper + " )",
         " The percentage factor must be greater than 40 percent.",
         {},
         {}},
        {"m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, percentage_factor : -1" +
             kCopper + " )",
         " Percentage factor must be positive",
         {},
         {}},
        {"m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, percentage_factor : 50.1" +
             kCopper + " )",
         " The percentage factor must be less than 50 percent.",
         {},
         {}},
        // Each ratio within its own range, the pair refused once all four counts and frequencies stand.
        {"m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 4, number_of_slots_mode_converter : 2,"
         " min_ratio : 0.6, max_ratio : 0.5" +
             kCopper + " )",
         " Mode converter: There max_ratio must not be smaller than the min_ratio.",
         {"  Minimum ratio :  0.600000E+00", "  Maximum ratio :  0.500000E+00"},
         {}},
        {"m single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
         " output_frequency : 12 GHz, number_of_slots : 4, number_of_slots_mode_converter : 5" +
             kCopper + " )",
         " The number of slots in the mode converter exceeds the total number of slots.",
         {"  Number of slots :    4", "  Number of slots in mode converter:    5"},
         {}},
        // The rows of a corrugation list are checked in order, each refusal naming its row.
        {"m corrugation_list ( length_unit : mm, corrugations : table(10 0 12 0 1 1 1 1 1  12.00024 0 14 0 1 1 1 1 1)" +
             kCopper + " )",
         "Error in corrugation number 2:\n"
         "The input radius of a section must match the output radius of the prev. section",
         {" ", "  The length unit of the corrugation list is: mm"},
         {}},
        // Without a stub the stub's permittivity is still checked; with one its inner radius must lie
        // between the input and output radii.
        {"m corrugation_list ( corrugations : table(0.01 0 0.012 0 0.001 0.001 1 1 0.5)" + kCopper + " )",
         "Error in corrugation number 1:\nThe dielectric constant is less than 1.0",
         {},
         {}},
        {"m corrugation_list ( corrugations : table(0.01 0.013 0.012 0.002 0.001 0.001 1 1 1)" + kCopper + " )",
         "Error in corrugation number 1:\nThe value of the inner radius of the coaxial stub is illegal",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const zoral_test::CommandRun r = run(kProfiles + c.object + "\n", "");
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        // A report of several lines carries them after its first, each on its own screen line.
        std::vector<std::string> report{" ERROR: Message from object m"};
        for (const std::string& line : lines(c.text))
            report.push_back(" " + line);
        for (const char* line :
             {" Command file t.kmd line 1", " ", " ERROR: Message from object m", " Not able to execute message.",
              " Command file t.kmd line 1", " ", " ERROR: The kob-file has not been read!"})
            report.push_back(line);
        EXPECT_TRUE(has_block(lines(r.screen), report));
        if (!c.echo.empty()) {
            EXPECT_TRUE(has_block(lines(r.out), c.echo));
        }
        for (const std::string& line : c.absent)
            EXPECT_EQ(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST(SectionKindsRun, AcceptedLimitsAndSpellings)
{
    // 40 and 50 percent, a ratio of exactly 0.125 and 1, a type in capitals, a start depth of 0.
    const zoral_test::CommandRun r = run(
        kProfiles +
            "a single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
            " output_frequency : 12 GHz, number_of_slots : 2, number_of_slots_mode_converter : 2,"
            " percentage_factor : 40, min_ratio : 0.125, max_ratio : 1, mode_converter_type : Variable_Depth_Slots" +
            kCopper +
            " )\n"
            "b single_depth_mode_converter ( profile : ref(lp), width_to_pitch_ratio : 0.5, design_frequency : 10 GHz,"
            " output_frequency : 12 GHz, number_of_slots : 2, number_of_slots_mode_converter : 2,"
            " percentage_factor : 50" +
            kCopper +
            " )\n"
            "c single_depth_corrugated_section ( profile : ref(lp), width_to_pitch_ratio : 0.5, start_depth : 0 mm,"
            " end_depth : 0 mm, number_of_slots : 2" +
            kCopper +
            " )\n"
            "d section_step ( input_radius : 10 mm, output_radius : 15 mm, l1 : 0 mm" +
            kCopper + " )\n",
        mesh_of("a") + mesh_of("b") + mesh_of("c") + mesh_of("d"));
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has_block(lines(r.out), {"  Percentage factor :  0.400000E+02", "  Minimum ratio :  0.125000E+00",
                                         "  Maximum ratio :  0.100000E+01"}));
    EXPECT_TRUE(has_block(lines(r.out), {"  Number of slots in mode converter:    2", " variable_depth_slots"}));
    EXPECT_TRUE(has_block(lines(r.out), {"  Percentage factor :  0.500000E+02"}));
    // Type 1 at 40 percent: the first slot is 0.4 lambda deep.
    EXPECT_TRUE(has_block(lines(r.screen), {" 4", " " + module_line(10, 0, 10 + 0.4 * kLambda10GHz, 0, 0, 5)}));
}

}  // namespace
