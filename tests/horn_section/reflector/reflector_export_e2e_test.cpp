// zoral-analysis exporting subreflectors on command files: a reflector with no surface to turn
// about the axis is refused with its reason, and the file named is neither written nor replaced.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"

namespace {

// One node passes the set with a warning and gives nothing to export.
const std::string kSingleNode = "r1 piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table( 10 0)\n)\n";
const std::string kTwoNodes = "r2 piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table( 10 0, 20 0)\n)\n";
const std::string kThreeNodes =
    "r3 piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table( 10 0, 15 30, 20 0)\n)\n";

TEST(ReflectorExportRun, ANodeWithoutSurfaceIsRefusedAndNoFileIsWritten)
{
    const struct {
        const char* word;
        const char* finalizing;
    } cases[] = {{"export_step", "Error in finalizing STEP/IGES export"},
                 {"export_iges", "Error in finalizing STEP/IGES export"},
                 {"export_step_2d", "Error in finalizing STEP export"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        zoral_test::ScratchDir dir("zoral_reflector_export_e2e_");
        dir.write("r1.cad", "an earlier export\n");
        const zoral_test::CommandRun r = zoral_test::run_on_objects(
            dir, "reflector.tor", kSingleNode,
            std::string("command object r1 ") + c.word + " (output_file_name: \"r1.cad\", tolerance: 0.01 mm )\n");
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_NE(r.screen.find(" WARNING: At least two nodes must be defined unless grow_thickness is on\n"),
                  std::string::npos)
            << r.screen;
        // The message is wrapped at the console's width; compare it with the line ends taken out.
        std::string screen = r.screen;
        for (std::size_t at = screen.find("\n "); at != std::string::npos; at = screen.find("\n ", at))
            screen.replace(at, 2, " ");
        const std::string line = "Command file t.kmd line 2";
        EXPECT_NE(screen.find(" ERROR: Message from object r1 " + std::string(c.finalizing) +
                              ": Cannot write file r1.cad: the object holds no curve or surface to export " + line +
                              "  ERROR: Message from object r1 Not able to execute message. " + line),
                  std::string::npos)
            << r.screen;
        EXPECT_EQ(dir.read("r1.cad"), "an earlier export\n");
    }
}

// A reflector of two or more nodes on the axis still exports: the surface check takes nothing away.
TEST(ReflectorExportRun, AReflectorWithSurfaceIsWritten)
{
    for (const std::string* objects : {&kTwoNodes, &kThreeNodes}) {
        zoral_test::ScratchDir dir("zoral_reflector_export_e2e_ok_");
        const std::string name = objects->substr(0, 2);
        const zoral_test::CommandRun r = zoral_test::run_on_objects(
            dir, "reflector.tor", *objects,
            "command object " + name + " export_step_2d (output_file_name: \"r.stp\", tolerance: 0.01 mm )\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        const std::string stp = dir.read("r.stp");
        EXPECT_EQ(stp.rfind("ISO-10303-21;", 0), 0u);
        EXPECT_NE(stp.find("GEOMETRIC_CURVE_SET"), std::string::npos);
        EXPECT_NE(stp.find("CARTESIAN_POINT('',(20.,0.,0.))"), std::string::npos) << stp;
    }
}

// The tabulated dish is a front and a back surface one thickness apart, joined at the rim: a
// tolerance coarser than the thickness cannot tell them apart, and is refused as such.
TEST(ReflectorExportRun, TabulatedDishToleranceIsBoundByItsThickness)
{
    const std::string dish = "t1 tabulated_circ_sym_reflector\n(\n file_name : \"dish.txt\",\n thickness : 10 mm\n)\n";
    const struct {
        const char* tolerance;
        bool written;
    } cases[] = {{"10 mm", true}, {"1 mm", true}, {"11 mm", false}, {"100 mm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        zoral_test::ScratchDir dir("zoral_reflector_export_e2e_dish_");
        dir.write("dish.txt", "test arc\n5 0 1\n0 0.5\n1 2 3 4 5\n");
        const zoral_test::CommandRun r = zoral_test::run_on_objects(
            dir, "reflector.tor", dish,
            "command object t1 export_step (output_file_name: \"t.stp\", tolerance: " + std::string(c.tolerance) +
                " )\n");
        if (c.written) {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            const std::string stp = dir.read("t.stp");
            EXPECT_NE(stp.find("SHELL_BASED_SURFACE_MODEL"), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const std::string line = " Command file t.kmd line 2\n";
        EXPECT_NE(r.screen.find(" ERROR: Message from object t1\n"
                                " The tolerance must not be larger than the reflector thickness\n" +
                                line + " \n ERROR: Message from object t1\n Not able to execute message.\n" + line),
                  std::string::npos)
            << r.screen;
        EXPECT_EQ(r.screen.find("internal error"), std::string::npos) << r.screen;
        EXPECT_FALSE(dir.exists("t.stp"));
    }
}

}  // namespace
