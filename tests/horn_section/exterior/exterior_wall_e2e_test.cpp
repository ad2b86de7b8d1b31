// zoral-analysis on command files: the exterior wall of a horn as a user writes it, met in the
// exterior segment count that get_modes reports, each count worked out by hand from the wall's nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

using zoral_test::lines;

// A 10 mm guide of 50 mm with the wall given, analysed with its outside at 10 GHz
// (lambda = 29.979 mm) and exterior segmentation accuracy 10: a segment of length l gets
// max(4, nint(10 l / lambda)) cells.
zoral_test::CommandRun analyse(const std::string& wall, const std::string& accuracy = "10")
{
    const zoral_test::ScratchDir dir("zoral_exterior_wall_e2e_");
    return zoral_test::run_on_objects(
        dir, "horn.tor",
        "cw1 circular_waveguide_section ( radius : 10 mm, length : 50 mm, conductivity : 5.8e7 S/m )\n"
        "wall piecewise_linear_exterior ( length_unit : mm" +
            wall +
            " )\n"
            "h combined_horn_section ( horn_sections : sequence(ref(cw1)), horn_exterior : ref(wall) )\n",
        "command object f1 create frequency\n"
        "command object f1 set ( frequency_list : sequence(10 GHz) )\n"
        "command object mm create corrugated_horn_mode_matching\n"
        "command object mm set ( frequency : ref(f1), horn : ref(h), exterior_analysis : on,"
        " exterior_segmentation_accuracy : " +
            accuracy +
            ", output_file_name : \"mm.edi\", coef_file_name : \"mm.bin\" )\n"
            "command object mm get_modes\n");
}

TEST(ExteriorWallRun, SegmentCountsOfTheWallAsWritten)
{
    struct Case {
        const char* what;
        std::string wall;
        int cells;
    };
    // The aperture (axis to rim, 10 mm) 4, rim to 12 mm 4, back along the horn 50 mm: 16.68 -> 17,
    // the closing segment to the axis (12 mm) 4: 29.
    const std::vector<Case> cases = {
        {"snapped to the rim", ", nodes : table( 0 12  -50 12 )", 29},
        {"starting at the rim", ", nodes : table( 0 10  0 12  -50 12 )", 29},
        // 1e-4 mm is 3.3e-6 lambda: the rim itself, even without snapping.
        {"within the rim's tolerance", ", snap_to_aperture : off, nodes : table( 0 10.0001  0 12  -50 12 )", 29},
        {"nodes as (rho, z)", ", coor_order : rho_z, nodes : table( 12 0  12 -50 )", 29},
        {"a repeated node", ", nodes : table( 0 12  0 12  -50 12 )", 29},
        // Ending on the axis: no closing segment, the last wall segment 15.62 mm: 5.21 -> 5.
        {"ending on the axis", ", nodes : table( 0 12  -50 12  -60 0 )", 4 + 4 + 17 + 5},
        // 2e-5 lambda behind the aperture is behind it: four segments of the least count.
        {"just behind the aperture", ", nodes : table( 0 12  -0.0006 12 )", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::CommandRun r = analyse(c.wall);
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_TRUE(zoral_test::has_in_order(lines(r.screen),
                                             {" Number of modes             : 7", " Number of segments          : 1",
                                              " Number of exterior segments : " + std::to_string(c.cells)}));
    }
}

// The accuracy bounds every wall segment by the wavelength over it: at 0 it bounds none, and the
// mesh would fall to its fewest cells (the 20 of four segments). A set takes 0 (an object file
// may hold it), and get_modes refuses it before any of the analysis, naming the bound; the least
// accuracy above 0 is analysed, with the wall at its fewest cells.
TEST(ExteriorWallRun, AnAccuracyNotAbove0IsRefusedBeforeTheAnalysis)
{
    struct Case {
        const char* accuracy;
        int exit_status;
        const char* told;
    };
    const Case cases[] = {
        {"0", 1, " The exterior segmentation accuracy must be a positive number (it is 0)"},
        {"-0", 1, " The exterior segmentation accuracy must be a positive number (it is 0)"},
        {"1e-300", 0, " Number of exterior segments : 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        const zoral_test::CommandRun r = analyse(", nodes : table( 0 12  -50 12 )", c.accuracy);
        EXPECT_EQ(r.exit_status, c.exit_status) << r.screen;
        const std::vector<std::string> got = lines(r.screen);
        EXPECT_NE(std::find(got.begin(), got.end(), c.told), got.end()) << r.screen;
        EXPECT_EQ(r.exit_status == 0, r.screen.find("Return loss") != std::string::npos) << r.screen;
    }
}

TEST(ExteriorWallRun, WallThatCannotJoinTheApertureIsReportedWhole)
{
    struct Case {
        std::string wall;
        std::vector<std::string> report;
    };
    const std::vector<Case> cases = {
        {", nodes : table( 0 12  0 30 )", {" The exterior horn structure must end behind the aperture"}},
        // 1e-3 mm is 3.3e-5 lambda off the rim.
        {", snap_to_aperture : off, nodes : table( 0 10.001  0 12  -50 12 )",
         {" Exterior horn structure does not begin at horn aperture",
          " Use snap_to_aperture or redefine the exterior structure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        const zoral_test::CommandRun r = analyse(c.wall);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        std::vector<std::string> block{" ERROR: Message from object wall"};
        block.insert(block.end(), c.report.begin(), c.report.end());
        for (const char* line : {" Command file t.kmd line 6", " ", " ERROR: Message from object mm",
                                 " Not able to execute message.", " Command file t.kmd line 6"})
            block.push_back(line);
        const std::vector<std::string> got = lines(r.screen);
        auto at = std::search(got.begin(), got.end(), block.begin(), block.end());
        EXPECT_NE(at, got.end()) << r.screen;
    }
}

}  // namespace

namespace {

TEST(ExteriorWallRun, SingleNodeWithoutSnappingIsReadWithAWarning)
{
    const zoral_test::ScratchDir dir("zoral_exterior_wall_warning_");
    const zoral_test::CommandRun r = zoral_test::run_on_objects(
        dir, "horn.tor",
        "wall piecewise_linear_exterior ( length_unit : mm, snap_to_aperture : off, nodes : table( 0 12 ) )\n", "");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> got = lines(r.screen);
    const std::vector<std::string> block{" WARNING: At least two nodes must be defined unless snap_to_aperture is on",
                                         " ",
                                         " INFO: 1 WARNING ENCOUNTERED.",
                                         " ",
                                         " WARNING NO. 1",
                                         " Issued by routine: PIECEWISE_LINEAR_EXTERIOR_SET",
                                         " At least two nodes must be defined unless snap_to_aperture is on"};
    EXPECT_NE(std::search(got.begin(), got.end(), block.begin(), block.end()), got.end()) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(lines(r.out), {"  Snap to aperture : off"}));
}

}  // namespace
