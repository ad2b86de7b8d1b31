// zoral-analysis on command files with subreflectors and exteriors: a tabulated reflector reads
// its surface file when it is first used, and the exports say what they refuse.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

using zoral_test::CommandRun;

using zoral_test::has;

struct SurfaceRun {
    zoral_test::ScratchDir dir{"zoral_exterior_e2e_"};
    CommandRun result;
    SurfaceRun(const std::string& surface, const std::string& objects, const std::string& commands)
    {
        dir.write("arc.txt", surface);
        result = zoral_test::run_on_objects(dir, "horn.tor", objects, commands);
    }
};

const std::string kTabulated =
    "tab tabulated_circ_sym_reflector\n(\n z_offset : 50 mm,\n thickness : 2 mm,\n"
    " file_name : arc.txt,\n n_points : 5,\n list : on\n)\n";
const std::string kExport = "command object tab export_step (output_file_name: \"tab.stp\", tolerance: 0.01 mm )\n";

TEST(ExteriorRun, TabulatedReflectorReadsItsSurfaceWhenExported)
{
    // Irregular points in any order: sorted, the repeated radius removed, resampled to 5 points.
    SurfaceRun r("tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.2 0.02\n", kTabulated, kExport);
    EXPECT_EQ(r.result.exit_status, 0) << r.result.screen;
    // The out file starts every line with a blank of its own. The listing gives each point's
    // number, rho and z: five points from 0.1 to 0.3 on the line z = 0.1 rho.
    EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.result.out),
                                         {
                                             "  Read tabulated data from data file named : arc.txt",
                                             "  tilted ring",
                                             "      Number of irregular spaced points : 4",
                                             "   Duplicate rho value at 0.2000",
                                             "   The point is removed",
                                             "         Generated values of tabulated arc",
                                             "              1  0.1000000000      0.1000000000E-01",
                                             "              2  0.1500000000      0.1500000000E-01",
                                             "              3  0.2000000000      0.2000000000E-01",
                                             "              4  0.2500000000      0.2500000000E-01",
                                             "              5  0.3000000000      0.3000000000E-01",
                                         }));
    EXPECT_TRUE(r.dir.exists("tab.stp")) << r.result.screen;
    EXPECT_TRUE(has(r.dir.read("tab.stp"), "SURFACE_OF_REVOLUTION"));
}

TEST(ExteriorRun, BadSurfaceLineIsReportedWithTheLineAndNothingIsWritten)
{
    SurfaceRun r("tilted ring\n5 0 1\nstart end\n1 2 3 4 5\n", kTabulated, kExport);
    const std::string all = r.result.screen + r.result.out;
    for (const char* part : {"The RS, RE values are not found in line :3", "Error in reading the data file : arc.txt",
                             "  Error found in line : 3", "   3 : start end"})
        EXPECT_TRUE(has(all, part)) << part << "\n" << all;
    EXPECT_FALSE(r.dir.exists("tab.stp"));
}

TEST(ExteriorRun, ExteriorAloneIsNotExported)
{
    SurfaceRun r("",
                 "ext piecewise_linear_exterior\n(\n length_unit : mm,\n snap_to_aperture : on,\n nodes : table\n (\n"
                 "  0 12\n  -50 12\n )\n)\n",
                 "command object ext export_iges (output_file_name: \"ext.igs\", tolerance: 0.01 mm )\n");
    EXPECT_TRUE(has(r.result.screen, "Exterior horn structure can only be exported as a combined horn section"))
        << r.result.screen;
    EXPECT_TRUE(has(r.result.out, " Snap to aperture : on")) << r.result.out;
    EXPECT_FALSE(r.dir.exists("ext.igs"));
}

// get_modes on a combined horn whose wall (nodes in mm) cannot be meshed or cuts the interior.
TEST(ExteriorRun, AnalysisStopsAtAWallThatCannotJoinTheHorn)
{
    struct Case {
        const char* name;
        const char* wall;  // attributes of the exterior after its length unit
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"off the rim",
         "snap_to_aperture : off,\n nodes : table\n (\n  0 12\n  -50 12\n )",
         {"Exterior horn structure does not begin at horn aperture",
          "Use snap_to_aperture or redefine the exterior structure"}},
        {"in the aperture plane",
         "nodes : table\n (\n  0 12\n  0 20\n )",
         {"The exterior horn structure must end behind the aperture"}},
        {"through the wall",
         "nodes : table\n (\n  0 12\n  -20 12\n  -20 5\n  -50 5\n )",
         {"The horn mesh crosses itself", "at (z,rho) = (-0.200E-01 m, 0.100E-01 m)."}},
        // Down onto the guide at a node and on inside it: no segment crosses, the guide lies beyond.
        {"through the wall at a node of the wall",
         "nodes : table\n (\n  0 12\n  -20 12\n  -25 10\n  -30 5\n  -50 5\n )",
         {"The horn mesh crosses itself", "at (z,rho) = (-0.250E-01 m, 0.100E-01 m)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRun r(
            "",
            "f1 frequency_range\n(\n frequency_range : struct(start_frequency : 10 GHz, end_frequency : 12 GHz,"
            " number_of_frequencies : 2)\n)\n"
            "wg circular_waveguide_section\n(\n conductivity : 5.8e7 S/m,\n radius : 10 mm,\n length : 50 mm\n)\n"
            "ext piecewise_linear_exterior\n(\n length_unit : mm,\n " +
                std::string(c.wall) +
                "\n)\n"
                "h combined_horn_section\n(\n horn_sections : sequence(ref(wg)),\n horn_exterior : ref(ext)\n)\n",
            "command object horn1 create corrugated_horn_mode_matching\n"
            "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : on, "
            "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
            "command object horn1 get_modes\n");
        std::vector<std::string> wanted;
        for (const std::string& line : c.report)
            wanted.push_back(" " + line);  // the screen indents report lines, trailing blanks removed
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.result.screen), wanted));
        EXPECT_FALSE(r.dir.exists("horn1.edi"));
    }
}

}  // namespace
