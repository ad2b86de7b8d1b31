// zoral-analysis on command files with combined horns: a horn assembled from its sections, the
// refusals of the join, of reference cycles and of misplaced coordinate systems, the exterior
// checks of an analysis, and the STEP file of a horn with exterior and subreflector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "horn_objects.h"

namespace {

using namespace zoral::combined_horn_test;

// The result of one program run. The initial exit status of -1 differs from both 0 and 1, the
// values the tests expect. The screen text and the t.out file are kept apart because reports are
// looked for in the first and the echo of object data in the second.
struct RunOutput {
    int exit_status = -1;
    std::string screen, out;
};

// Writes the objects to horn.tor and a command file that reads them, runs the commands and quits.
RunOutput run(const zoral_test::ScratchDir& dir, const std::string& objects, const std::string& commands)
{
    // Both files must exist before the program starts, since the command file's first line reads
    // horn.tor. The closing quit is added here, so callers pass just the commands between the two.
    dir.write("horn.tor", objects);
    dir.write("t.kmd", "files read all horn.tor\n" + commands + "quit\n");
    zoral_test::RunOptions options;
    // Error reports and normal output then arrive in one text in r.out, which is returned as the
    // screen, and a test can check their order with a single search.
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;  // an empty console: a failed run never waits for input
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    // A non-fatal check is needed because the function returns a value; gtest's ASSERT macros work
    // in void functions only.
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out")};
}

// get_modes of the horn at 8 to 12 GHz; exterior is the exterior_analysis setting.
std::string analysis(const std::string& horn, const std::string& exterior)
{
    // The names mm.edi and mm.bin are relative, so the results land in the scratch directory of
    // the run. With three frequencies from 8 to 12 GHz the step is 2 GHz, and the longest
    // wavelength, at 8 GHz, is about 37.5 mm.
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
           "number_of_frequencies: 3) )\n"
           "command object mm create corrugated_horn_mode_matching\n"
           "command object mm set ( frequency : ref(f1), horn : ref(" +
           horn + "), exterior_analysis : " + exterior +
           ", output_file_name : \"mm.edi\", coef_file_name : \"mm.bin\" )\n"
           "command object mm get_modes\n";
}

TEST(CombinedHornRun, SectionsMakeOneInteriorMesh)
{
    // A fresh directory per run keeps the fixed file names used by run from meeting the output of
    // another test.
    const zoral_test::ScratchDir dir("zoral_combined_mesh_");
    const RunOutput r = run(dir, kThreeSections, "command object h get_horn_section_mesh ( unit: mm)\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> screen = zoral_test::lines(r.screen);
    // Six slots make a slot and a ridge module each; the throat guide adds its length to the first
    // of them and the flare is one module for the largest wavelength: 13 modules.
    const auto count = std::find(screen.begin(), screen.end(), " 13");
    ASSERT_NE(count, screen.end()) << r.screen;
    // The count line and thirteen rows make 14 lines; without this check the access to count[13]
    // could run past the end of the vector.
    ASSERT_GE(screen.end() - count, 14);
    // A search by rfind from position 0 that returns 0 is a prefix test, so the columns after the
    // compared ones are left open. Values are in mm because the command asks for that unit: the
    // first module starts at radius 10.
    EXPECT_EQ(count[1].rfind("     0.10E+02    0.00E+00    0.18E+02    0.00E+00    0.20E+02", 0), 0u) << count[1];
    // The last module opens from 20 to 40 mm, the aperture radius of the whole horn.
    EXPECT_EQ(count[13].rfind("     0.20E+02    0.00E+00    0.40E+02", 0), 0u) << count[13];
    // The section list is echoed to the output file when the objects are read, not to the screen,
    // hence r.out here.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.out), {"  Number of sections :      3", "  Definition of sections   :", "   No.  Name",
                                   "     1  wg", "     2  cs", "     3  fl"}))
        << r.out;
}

TEST(CombinedHornRun, AnalysisMeshesTheAssembledHorn)
{
    const zoral_test::ScratchDir dir("zoral_combined_analysis_");
    const RunOutput r = run(dir, kThreeSections, analysis("h", "off"));
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // A segment count on the screen shows that the analysis got as far as meshing the joined horn;
    // the existence of mm.edi shows that it also wrote its result.
    EXPECT_TRUE(has(r.screen, "Number of segments          : ")) << r.screen;
    EXPECT_TRUE(dir.exists("mm.edi"));
}

TEST(CombinedHornRun, RefusalsOfTheJoinAndOfTheReferences)
{
    struct Case {
        const char* name;
        std::string objects, commands;
        std::vector<std::string> lines;
    };
    // Each case carries its own objects and commands, and its expected lines are matched in order.
    // In the first, 10 mm meets 10.0002 mm, a relative difference of 2e-5, which is still visible
    // in the six printed digits as 0.100000E-01 against 0.100002E-01. The last two cases share the
    // same objects: the analysis and the export refuse them with different texts.
    const Case cases[] = {
        {"junction mismatch of 2e-5",
         waveguide("cw1", "10 mm", "20 mm") + waveguide("cw2", "10.0002 mm", "30 mm") +
             combined("h", "ref(cw1), ref(cw2)"),
         "command object h get_horn_section_mesh ( unit: m)\n",
         {" ERROR: Message from object h", " The input radius of a horn section must match the output radius of the",
          " previous section. The offending objects are:",
          " cw1                            output radius :   0.100000E-01 meter",
          " cw2                            input radius  :   0.100002E-01 meter"}},
        {"horns listing each other",
         waveguide("cw1", "10 mm", "20 mm") + combined("a", "ref(cw1), ref(b)") + combined("b", "ref(a)"),
         "command object a get_horn_section_mesh ( unit: m)\n",
         {" ERROR: Message from object a",
          " A combined horn section cannot reference itself through other combined horn", " sections"}},
        {"coordinate system on an inner horn",
         "cs1 coor_sys\n(\n origin : struct(x : 0 m, y : 0 m, z : 1 m)\n)\n" + waveguide("cw1", "10 mm", "20 mm") +
             combined("inner", "ref(cw1)", ",\n coor_sys : ref(cs1)") + combined("h", "ref(inner)"),
         analysis("h", "off"),
         {" A combined horn section referenced by another combined horn section",
          " is not allowed to reference a coordinate system"}},
        {"the same in an export",
         "cs1 coor_sys\n(\n origin : struct(x : 0 m, y : 0 m, z : 1 m)\n)\n" + waveguide("cw1", "10 mm", "20 mm") +
             combined("inner", "ref(cw1)", ",\n coor_sys : ref(cs1)") + combined("h", "ref(inner)"),
         "command object h export_step (output_file_name: \"h.stp\", tolerance: 0.01 mm )\n",
         {" Combined horn sections are nested - coor_sys only allowed in top section"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_combined_refused_");
        const RunOutput r = run(dir, c.objects, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.screen;  // stopped by the report, not by a crash
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), c.lines)) << r.screen;
        // Of these cases just the export names h.stp, and there the refusal has to come before the
        // file is created.
        EXPECT_FALSE(dir.exists("h.stp"));
    }
}

// A 50 mm waveguide horn of radius 10 mm, exterior walls and a 2 mm thick disc reflector of radius
// 30 mm 20 mm in front of the aperture.
const std::string kParts =
    waveguide("cw1", "10 mm", "20 mm") + waveguide("cw2", "10 mm", "30 mm") +
    "flange piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  0 30\n  -40 30\n )\n)\n"
    "off_rim piecewise_linear_exterior\n(\n length_unit : mm,\n snap_to_aperture : off,\n"
    " nodes : table\n (\n  0 15\n  0 30\n  -40 30\n )\n)\n"
    "cut piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  0 30\n  -30 5\n )\n)\n"
    "disc piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  20 0\n  20 30\n  22 30\n  22 0\n "
    ")\n)\n";

TEST(CombinedHornRun, AnalysisChecksTheOutsideBeforeSolving)
{
    // The extra text is appended to the attributes of the horn h, so the cases differ solely in
    // what the horn refers to outside its sections.
    struct Case {
        const char* name;
        std::string extra;
        std::vector<std::string> lines;
    };
    // The aperture rim lies at z = 0, rho = 10 mm. The first wall starts at 15 mm with snapping
    // off and so misses the rim. The second starts on the rim but returns from (0, 30) to (-30, 5)
    // mm and meets the guide wall at z = -30 * 20/25 = -24 mm. The third has a disc but no wall
    // that could connect it to the horn.
    const Case cases[] = {
        {"wall off the aperture rim",
         ",\n horn_exterior : ref(off_rim)",
         {" Exterior horn structure does not begin at horn aperture",
          " Use snap_to_aperture or redefine the exterior structure"}},
        {"wall cutting the interior",
         ",\n horn_exterior : ref(cut)",
         {" The horn mesh crosses itself", " at (z,rho) = (-0.240E-01 m, 0.100E-01 m)."}},
        {"reflector without a wall",
         ",\n reflector : ref(disc)",
         {" When analysing a reflector, the horn exterior must also be defined"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_combined_outside_");
        // All parts are written in each case, although a case refers to one of them at most
        // besides the guides; unreferenced objects must not disturb the run. Exterior analysis is
        // on here, since these checks concern the outside.
        const RunOutput r = run(dir, kParts + combined("h", "ref(cw1), ref(cw2)", c.extra), analysis("h", "on"));
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), c.lines)) << r.screen;
    }
}

TEST(CombinedHornRun, CadFilesOfHornWithExteriorAndReflector)
{
    const zoral_test::ScratchDir dir("zoral_combined_step_");
    // The three exports run in one session on the same horn, so each must leave the horn usable
    // for the next.
    const RunOutput r = run(
        dir, kParts + combined("h", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(flange),\n reflector : ref(disc)"),
        "command object h export_step (output_file_name: \"h.stp\", tolerance: 0.01 mm )\n"
        "command object h export_step_2d (output_file_name: \"h2d.stp\", tolerance: 0.01 mm )\n"
        "command object h export_iges (output_file_name: \"h.igs\", tolerance: 0.01 mm )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::string stp = dir.read("h.stp");
    EXPECT_EQ(stp.rfind("ISO-10303-21;", 0), 0u);
    // One shell holds the horn with its flange and the other the separate disc.
    EXPECT_EQ(count_of(stp, "SHELL_BASED_SURFACE_MODEL("), 2) << stp.substr(0, 2000);
    EXPECT_NE(stp.find("SURFACE_OF_REVOLUTION"), std::string::npos);
    const std::string planar = dir.read("h2d.stp");
    EXPECT_EQ(planar.rfind("ISO-10303-21;", 0), 0u);
    // The planar file describes the outline by curves and must contain no surface shell.
    EXPECT_EQ(count_of(planar, "SHELL_BASED_SURFACE_MODEL("), 0);
    EXPECT_GT(count_of(planar, "GEOMETRIC_CURVE_SET("), 0);
    // IGES: the same two surfaces of revolution (entity type 120), in millimetres.
    const std::string igs = dir.read("h.igs");
    // IGES writes strings with their length in front, so 2HMM is the two-character unit name MM.
    EXPECT_NE(igs.find("2HMM"), std::string::npos);
    // Directory fields are eight columns wide, which explains the five blanks before 120. The type
    // number occurs on both lines of a directory entry, so presence is tested and not an exact
    // count.
    EXPECT_GT(count_of(igs, "     120"), 0);
}

}  // namespace
