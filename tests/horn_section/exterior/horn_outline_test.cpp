// The horn in the (z, rho) half-plane: the staircase outline of the interior, the piecewise linear
// exterior's wall segments and the entry points that only a combined horn may use.
#include <gtest/gtest.h>

#include <cmath>

#include "cadexport/cadexport.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "exterior_fixture.h"

namespace {

using namespace zoral;
using zoral::test::ExteriorModule;

// One module: r1, r2, r3, stub length, input and output shifts (metres).
InteriorMesh modules(std::initializer_list<std::array<double, 6>> rows)
{
    InteriorMesh mesh(static_cast<int>(rows.size()));
    int j = 0;
    // The mesh counts its rows and modules from one while the row array counts from zero, so j is
    // raised before use and entry i goes to mesh row i + 1.
    for (const auto& r : rows) {
        ++j;
        for (int i = 0; i < 6; ++i)
            mesh(i + 1, j) = r[static_cast<std::size_t>(i)];
        // Rows 7 to 9 get the same filler in every module, so the cases differ only in the six
        // geometric values above.
        mesh(7, j) = mesh(8, j) = mesh(9, j) = 1.0;
    }
    return mesh;
}

// Input and expected outline of one case. The expected segment count has no field of its own; it
// is derived from the number of points.
struct OutlineCase {
    const char* name;
    double start_z;
    InteriorMesh mesh;
    std::vector<WallPoint> points;
};

TEST(InteriorOutline, StaircaseFollowsEveryJunctionAndGroove)
{
    // Traced for the widening stub: from (0, 0.010) the outline rises to r2 = 0.012, goes back by
    // the stub length to z = -0.005, rises to r3 = 0.015 and runs forward by the output shift to z
    // = 0.01. An input shift, as in the second case, is run at r1 before the junction: -0.03 +
    // 0.01 = -0.02.
    const OutlineCase cases[] = {
        // The step's repeated point (-0.05, 0.01) is dropped: one segment.
        {"uniform guide", -0.05, modules({{0.01, 0, 0.01, 0, 0, 0.05}}), {{-0.05, 0.01}, {0, 0.01}}},
        {"input shift then step",
         -0.03,
         modules({{0.01, 0, 0.02, 0, 0.01, 0.02}}),
         {{-0.03, 0.01}, {-0.02, 0.01}, {-0.02, 0.02}, {0, 0.02}}},
        // Widening junction: the groove of the stub lies behind the junction plane.
        {"widening stub",
         0.0,
         modules({{0.010, 0.012, 0.015, 0.005, 0, 0.01}}),
         {{0, 0.010}, {0, 0.012}, {-0.005, 0.012}, {-0.005, 0.015}, {0.01, 0.015}}},
        // Narrowing junction: in front of it.
        {"narrowing stub",
         0.0,
         modules({{0.015, 0.012, 0.010, 0.005, 0, 0.01}}),
         {{0, 0.015}, {0.005, 0.015}, {0.005, 0.012}, {0, 0.012}, {0, 0.010}, {0.01, 0.010}}},
        {"no modules", -1.0, InteriorMesh(), {}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values that no case expects, and the list holds a stale point, so
        // a call that leaves an output untouched or appends to the old points fails.
        int segments = -7, status = -7;
        std::vector<WallPoint> points{{9, 9}};
        INTERIOR_ZRHO_POLYLINE(c.start_z, c.mesh.modules(), c.mesh, segments, points, status);
        EXPECT_EQ(status, 0);
        // This one must stop the test, since the loop below indexes both lists with the same k.
        ASSERT_EQ(points.size(), c.points.size());
        // Without modules the expected list is empty, so the count asked for here is -1, not 0.
        EXPECT_EQ(segments, static_cast<int>(c.points.size()) - 1);
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_NEAR(points[k].z, c.points[k].z, 1e-15) << k;
            EXPECT_NEAR(points[k].rho, c.points[k].rho, 1e-15) << k;
        }
    }
}

TEST(InteriorOutline, LongHornIsOneContinuousStaircase)
{
    // 2000 modules of alternating radius: every module adds its rise and its run, nothing is
    // lost or repeated where the points are gathered in blocks.
    constexpr int n = 2000;
    InteriorMesh mesh(n);
    for (int j = 1; j <= n; ++j) {
        // The exit radius of each module equals the entry radius of the next, so the joint between
        // two modules adds no step. Module 1 goes from 0.01 to 0.02, module 2 from 0.02 to 0.01.
        mesh(1, j) = j % 2 ? 0.01 : 0.02;
        mesh(3, j) = j % 2 ? 0.02 : 0.01;
        mesh(6, j) = 0.001;
    }
    int segments = 0, status = 1;
    std::vector<WallPoint> points;
    INTERIOR_ZRHO_POLYLINE(-2.0, n, mesh, segments, points, status);
    ASSERT_EQ(status, 0);
    // One rise and one run for each module: 4000 segments, which need 4001 points.
    ASSERT_EQ(segments, 2 * n);
    for (int k = 1; k <= segments; ++k) {
        const WallPoint a = points[static_cast<std::size_t>(k - 1)], b = points[static_cast<std::size_t>(k)];
        // Alternately a radial rise and an axial run of one module length.
        if (k % 2)
            EXPECT_TRUE(a.z == b.z && a.rho != b.rho) << k;
        else
            EXPECT_TRUE(a.rho == b.rho && std::fabs(b.z - a.z - 0.001) < 1e-12) << k;
    }
    // The start at -2.0 plus 2000 runs of 0.001 ends at zero. The tolerance is wider than that of
    // a single run, to leave room for rounding built up along the horn.
    EXPECT_NEAR(points.back().z, 0.0, 1e-9);
}

const std::string kWaveguide =
    "cw1 circular_waveguide_section\n(\n radius : 10 mm,\n length : 50 mm,\n"
    " conductivity : 5.8e7 S/m\n)\n";
// A wall 2 mm thick at the aperture, running 50 mm back.
const std::string kWall =
    "ext piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 12\n"
    "  -50 12\n )\n)\n";
// Nodes are (z, rho) by default: this profile leaves the axis at z = 20 mm, reaches a radius of 30
// mm and returns to the axis at z = 30 mm.
const std::string kReflector =
    "refl piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n"
    "  20 0\n  20 30\n  30 0\n )\n)\n";

TEST_F(ExteriorModule, PrintedOutlineEndsInTheAperturePlane)
{
    read_objects(kWaveguide);
    InteriorMesh mesh;
    int modules = 0, status = 1, segments = 0;
    // The interior mesh has to come first: its module count and mesh are the input of the outline
    // call below.
    reports([&] { HORN_SECTION_INTERIOR_MESH(number("cw1"), 0.03, 10, modules, mesh, status); });
    ASSERT_EQ(status, 0);
    // Takes away what has been written so far, because the comparison below is with the whole text
    // and not with a part of it.
    out_file();
    std::vector<WallPoint> points;
    const std::string rep =
        reports([&] { HORN_SECTION_INTERIOR_ZRHO_MESH(number("cw1"), modules, mesh, segments, points, true, status); });
    ASSERT_EQ(status, 0) << rep;
    // No start z is passed in. The printed -0.05 has to come from the module length of 50 mm, so
    // that the last point falls at z = 0.
    EXPECT_EQ(segments, 1);
    // The out file starts every line with a blank of its own.
    EXPECT_EQ(out_file(),
              " Profile (z,rho)-coordinates in SI-units.\n"
              "           z               rho\n"
              "      -0.05000000      0.01000000\n"
              "       0.00000000      0.01000000\n"
              " \n");
}

// The wall part of the exterior mesh from the aperture rim (0, 10 mm), lambda 30 mm, accuracy 10.
struct WallCase {
    const char* name;
    bool geometry_only;
    std::vector<WallPoint> nodes;
    // One entry for each segment, so both lists are one shorter than nodes.
    std::vector<int> counts, types;
};

TEST_F(ExteriorModule, WallStartsAtTheRimAndClosesOntoTheAxis)
{
    read_objects(kWall);
    ASSERT_TRUE(complete("ext"));
    // Counts are the nearest integer to 10 l / lambda, but at least 4. The 50 mm run gives 16.67
    // and so 17; the 10 mm aperture gives 3.33 and the 2 mm step 0.67, both raised to 4; the 12 mm
    // closing segment gives exactly 4. In both cases the first segment has type 1, although it is
    // the aperture in one and the step at the rim in the other.
    const WallCase cases[] = {
        // An analysis starts at the aperture centre and closes onto the axis behind the horn.
        {"analysis", false, {{0, 0}, {0, 0.01}, {0, 0.012}, {-0.05, 0.012}, {-0.05, 0}}, {4, 4, 17, 4}, {1, 0, 0, 1}},
        // A drawing starts at the rim and stays open.
        {"drawing", true, {{0, 0.01}, {0, 0.012}, {-0.05, 0.012}}, {4, 17}, {1, 0}},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        HORN_EXTERIOR_MESH mesh;
        int status = 1;
        const std::string rep = reports([&] {
            PIECEWISE_LINEAR_EXTERIOR_MESH(horn_section_instance(number("ext")), 0.03, 10, {0, 0.01}, c.geometry_only,
                                           mesh, status);
        });
        ASSERT_EQ(status, 0) << rep;
        EXPECT_EQ(mesh.counts, c.counts);
        EXPECT_EQ(mesh.types, c.types);
        ASSERT_EQ(mesh.z.size(), c.nodes.size());
        for (std::size_t k = 0; k < c.nodes.size(); ++k) {
            EXPECT_NEAR(mesh.z[k], c.nodes[k].z, 1e-15) << k;
            EXPECT_NEAR(mesh.rho[k], c.nodes[k].rho, 1e-15) << k;
        }
    }
}

TEST_F(ExteriorModule, WallNodesReadInEitherOrderGiveOneWall)
{
    // The second object is the same wall with its columns exchanged and its first node given
    // twice.
    read_objects(kWall +
                 "swapped piecewise_linear_exterior\n(\n length_unit : mm,\n coor_order : rho_z,\n"
                 " nodes : table\n (\n  12 0\n  12 0\n  12 -50\n )\n)\n");
    const std::string out = out_file();
    EXPECT_NE(out.find(" The length unit of the piecewise linear exterior curve : mm"), std::string::npos) << out;
    EXPECT_NE(out.find(" Order of coordinates in the table with nodes: rho_z"), std::string::npos) << out;
    HORN_EXTERIOR_MESH a, b;
    int sa = 1, sb = 1;
    reports([&] {
        PIECEWISE_LINEAR_EXTERIOR_MESH(horn_section_instance(number("ext")), 0.03, 10, {0, 0.01}, false, a, sa);
        PIECEWISE_LINEAR_EXTERIOR_MESH(horn_section_instance(number("swapped")), 0.03, 10, {0, 0.01}, false, b, sb);
    });
    ASSERT_EQ(sa + sb, 0);
    // Compared exactly: the column a value was read from must not change how it is converted to
    // metres.
    EXPECT_EQ(a.z, b.z);  // the repeated node was stored once
    EXPECT_EQ(a.rho, b.rho);
    EXPECT_EQ(a.counts, b.counts);
}

TEST_F(ExteriorModule, WallOffTheRimOrNotBehindTheApertureIsRefused)
{
    // lambda = 1 m: 1e-5 lambda is 10 micrometres.
    struct Case {
        const char* name;
        // Inserted behind the closing bracket of the table, so a non-empty text has to begin with
        // the comma that separates attributes.
        const char* attributes;  // after the nodes
        double first_rho_mm, last_z_mm;
        std::vector<std::string> lines;  // empty: accepted
        int segments;
    };
    // At lambda = 1 m, 10.001 mm is 1e-6 m off the 10 mm rim and counts as the rim itself: centre,
    // rim, two wall nodes and the axis make 4 segments. 10.02 mm is 2e-5 m off, so a connecting
    // segment is added and there are 5. The middle node lies 20 mm behind the aperture in every
    // case, so the two cases on the wall's end turn on the last node alone.
    const Case cases[] = {
        {"1e-6 lambda off joins the rim", "", 10.001, -50, {}, 4},
        {"2e-5 lambda off is snapped", "", 10.02, -50, {}, 5},
        {"2e-5 lambda off without snap",
         ",\n snap_to_aperture : off",
         10.02,
         -50,
         {"Exterior horn structure does not begin at horn aperture",
          "Use snap_to_aperture or redefine the exterior structure"},
         0},
        {"ends in the aperture plane", "", 12, 0, {"The exterior horn structure must end behind the aperture"}, 0},
        {"ends 2e-5 lambda behind it", "", 12, -0.02, {}, 5},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases read into the same fixture, so each wall needs a name of its own for number()
        // to find the right one.
        const std::string name = "w" + std::to_string(++index);
        read_objects(name + " piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 " +
                     std::to_string(c.first_rho_mm) + "\n  -20 15\n  " + std::to_string(c.last_z_mm) + " 15\n )" +
                     c.attributes + "\n)\n");
        HORN_EXTERIOR_MESH mesh;
        int status = 0;
        const std::string rep = reports([&] {
            PIECEWISE_LINEAR_EXTERIOR_MESH(horn_section_instance(number(name)), 1.0, 10, {0, 0.01}, false, mesh,
                                           status);
        });
        if (c.lines.empty()) {
            EXPECT_EQ(status, 0) << rep;
            EXPECT_EQ(mesh.n_segments(), c.segments);
        } else {
            EXPECT_EQ(status, 1);
            std::size_t at = 0;
            for (const std::string& line : c.lines) {
                // Each search starts where the previous line was found, which checks the order as
                // well as the presence of the lines. After a miss the position is npos, and the
                // lines that follow miss too.
                at = rep.find(line, at);
                EXPECT_NE(at, std::string::npos) << line << "\n" << rep;
            }
        }
    }
}

TEST_F(ExteriorModule, EntryPointsRefuseWhatIsNoCombinedHorn)
{
    read_objects(kWaveguide + kWall + kReflector);
    HORN_EXTERIOR_MESH mesh;
    std::vector<WallPoint> outline;
    InteriorMesh interior;
    int status = 0, segments = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* report;
    };
    // The calls share the outputs declared above by reference. Reports are matched letter for
    // letter, and the texts for a reflector and for an exterior are spelled differently.
    const Case cases[] = {
        {"exterior mesh of a section",
         [&] {
             HORN_SECTION_EXTERIOR_MESH(number("cw1"), 0.03, 10, {0, 0.01}, false, 1, mesh, status);
         },
         "When analysing the horn exterior, the horn must be a combined horn section"},
        {"plot of a section", [&] { HORN_SECTION_PLOT(number("cw1"), 4, 2, 1, status); },
         "When plotting a horn, the horn must be a combined horn section"},
        {"crossing of a reflector", [&] { HORN_SECTION_MESH_INTERSEC(number("refl"), 0, outline, mesh, status); },
         "Mesh-inetersection cannot be calculated"},
        {"crossing of an exterior", [&] { HORN_SECTION_MESH_INTERSEC(number("ext"), 0, outline, mesh, status); },
         "Mesh-intersection cannot be calculated"},
        {"outline of an exterior",
         [&] { HORN_SECTION_INTERIOR_ZRHO_MESH(number("ext"), 1, interior, segments, outline, false, status); },
         "z-rho mesh cannot be calculated"},
        {"outline without modules",
         [&] { HORN_SECTION_INTERIOR_ZRHO_MESH(number("cw1"), 0, interior, segments, outline, false, status); },
         "The number of segments must be positive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // status is shared by all the calls, so the 1 left by the previous refusal has to be
        // cleared or it would pass for this one.
        status = 0;
        const std::string rep = reports(c.call);
        EXPECT_EQ(status, 1);
        EXPECT_NE(rep.find(c.report), std::string::npos) << rep;
    }
    // A single section has nothing outside that could cross it.
    status = 1;
    reports([&] { HORN_SECTION_MESH_INTERSEC(number("cw1"), 0, outline, mesh, status); });
    EXPECT_EQ(status, 0);
}

TEST_F(ExteriorModule, LargestRadiusLeavesOutTheLastNode)
{
    read_objects(kWall);
    HORN_EXTERIOR_MESH mesh;
    // The mesh is filled by hand and does not match the nodes of the object, so the result can
    // only come from the arrays passed in. With 3 segments the first three nodes are compared,
    // giving 0.03; the 0.5 of the fourth is left out.
    mesh.z = {0, 0, -1, -1};
    mesh.rho = {0.01, 0.03, 0.02, 0.5};
    mesh.counts = {4, 4, 4};
    mesh.types = {1, 0, 0};
    double largest = 0;
    int status = 1;
    HORN_SECTION_EXTERIOR_MESH_PARAM(number("ext"), 3, mesh, largest, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(largest, 0.03);
    HORN_SECTION_EXTERIOR_MESH_PARAM(number("ext"), 0, mesh, largest, status);
    // With no segments no node is compared, and the result is the lowest finite double. A caller
    // must not take it for a radius.
    EXPECT_EQ(largest, -1.7976931348623157e308);
}

TEST_F(ExteriorModule, ExportedWallSkipsNodesCloserThanTheTolerance)
{
    // The second node lies 5 micrometres from the first: within the 0.01 mm tolerance.
    read_objects(
        "snap piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 12\n"
        "  -0.005 12\n  -50 12\n  -50 20\n )\n)\n"
        "nosnap piecewise_linear_exterior\n(\n length_unit : mm,\n snap_to_aperture : off,\n"
        " nodes : table\n (\n  0 12\n  -0.005 12\n  -50 12\n  -50 20\n )\n)\n");
    struct Case {
        const char* name;
        const char* object;
        // Ignored when snapping is off, which is why the last case has no edge from the rim.
        double rim_rho;  // metres
        int edges;
    };
    const Case cases[] = {
        {"rim below the first node", "snap", 0.010, 3},  // rim -> node 1 -> node 3 -> node 4
        {"rim on the first node", "snap", 0.012, 2},     // rim -> node 3 -> node 4
        {"no snapping", "nosnap", 0.010, 2},             // node 1 -> node 3 -> node 4
    };
    for (const Case& c : cases) {
        for (const bool three_d : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (three_d ? " 3D" : " 2D"));
            int status = 1;
            // Begun anew for every run, since the chain count checked below is a total and not an
            // increase.
            cad_export_begin(0.01, 1, status);
            ASSERT_EQ(status, 0);
            // Both input and output, as (z, rho) in metres: the rim goes in and the end of the
            // wall comes out. It is set again for each run because the export moves it.
            double position[2] = {0.0, c.rim_rho};
            const int instance = horn_section_instance(number(c.object));
            const std::string rep = reports([&] {
                if (three_d)
                    PIECEWISE_LINEAR_EXPORT_STEP(instance, 0.01, position, 0, 0.001, status);
                else
                    PIECEWISE_LINEAR_EXPORT_STEP_2D(instance, 0.01, position, 0.001, status);
            });
            EXPECT_EQ(status, 0) << rep;
            // The 2D and the 3D export must give the same count, as both follow the same profile.
            EXPECT_EQ(cad_chain_count(), c.edges);
            // The last node, (-50 mm, 20 mm), is handed back in metres, also when the rim was not
            // used as the start.
            EXPECT_DOUBLE_EQ(position[0], -0.05);  // left at the last node
            EXPECT_DOUBLE_EQ(position[1], 0.02);
        }
    }
}

TEST_F(ExteriorModule, ExteriorIsCompleteOnlyWithNodes)
{
    std::string rep = read_objects(
        "bare piecewise_linear_exterior\n(\n length_unit : mm\n)\n"
        "single piecewise_linear_exterior\n(\n snap_to_aperture : off,\n"
        " nodes : table\n (\n  0 12\n )\n)\n");
    EXPECT_FALSE(complete("bare"));
    // One node is enough for completeness even with snapping off; the shortage is only reported,
    // by the message checked next.
    EXPECT_TRUE(complete("single"));
    EXPECT_NE(rep.find("At least two nodes must be defined unless snap_to_aperture is on"), std::string::npos) << rep;
    EXPECT_NE(out_file().find(" Snap to aperture : off"), std::string::npos);
    rep = read_objects(
        "nounit piecewise_linear_exterior\n(\n length_unit : furlong,\n nodes : table\n (\n  0 12\n"
        "  -5 12\n )\n)\n");
    // Two valid nodes do not make up for a length unit that is not recognised: the object stays
    // incomplete.
    EXPECT_FALSE(complete("nounit"));
}

}  // namespace
