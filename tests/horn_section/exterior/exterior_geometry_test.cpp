// The exterior wall's segments from the aperture rim and the crossing check of a horn's outline.
#include <gtest/gtest.h>

#include <cmath>

#include "class/horn_section/exterior/exterior_geometry.h"

namespace {

using namespace zoral;

constexpr double kLambda = 0.03;

TEST(ExteriorWall, AnalysisStartsAtTheApertureCentreAndClosesOntoTheAxis)
{
    const WallPoint rim{0.0, 0.02};
    std::vector<std::string> lines;
    // The first node 1e-6 wavelengths off the rim is the rim itself: no extra segment.
    const auto o = exterior_wall_outline({{0.0, 0.02 + 1e-6 * kLambda}, {0.0, 0.03}, {-0.1, 0.03}}, rim, kLambda, 10,
                                         false, false, lines);
    ASSERT_TRUE(o) << (lines.empty() ? "" : lines[0]);
    const double z[] = {0, 0, 0, -0.1, -0.1}, rho[] = {0, 0.02, 0.03, 0.03, 0};
    ASSERT_EQ(o->z.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(o->z[i] == z[i] && o->rho[i] == rho[i]) << i;
    const int kinds[] = {1, 0, 0, 1};
    // Lengths 20, 10, 100, 30 mm at 3 mm per piece: 7, 3 -> 4, 33, 10.
    const int counts[] = {7, 4, 33, 10};
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(o->types[j] == kinds[j] && o->counts[j] == counts[j]) << j << ": " << o->counts[j];

    // Geometry only: from the rim, not closed.
    const auto g =
        exterior_wall_outline({{0.0, 0.02}, {0.0, 0.03}, {-0.1, 0.03}}, rim, kLambda, 10, false, true, lines);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->n_segments(), 2);
    EXPECT_EQ(g->types[0], 1);
    EXPECT_EQ(g->types[1], 0);
}

TEST(ExteriorWall, FirstNodeAwayFromTheRim)
{
    const WallPoint rim{0.0, 0.02};
    const std::vector<WallPoint> off = {{0.0, 0.02 + 2e-5 * kLambda}, {-0.1, 0.03}};
    std::vector<std::string> lines;
    EXPECT_FALSE(exterior_wall_outline(off, rim, kLambda, 10, false, false, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Exterior horn structure does not begin at horn aperture");
    EXPECT_EQ(lines[1], "Use snap_to_aperture or redefine the exterior structure");
    // With snap on, an extra segment joins the rim to the first node.
    const auto snapped = exterior_wall_outline(off, rim, kLambda, 10, true, false, lines);
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->n_segments(), 4);  // aperture, rim to node 1, wall, closing
    // A wall that does not end behind the aperture.
    lines.clear();
    EXPECT_FALSE(exterior_wall_outline({{0.0, 0.02}, {0.0, 0.05}}, rim, kLambda, 10, false, false, lines));
    EXPECT_EQ(lines.at(0), "The exterior horn structure must end behind the aperture");
}

TEST(HornMeshCrossing, WallsAndReflectorsAgainstTheInterior)
{
    // A cylinder of radius 10 mm from z = -0.1 to the aperture.
    const std::vector<WallPoint> interior = {{-0.1, 0.01}, {0.0, 0.01}};
    auto exterior = [](std::vector<WallPoint> nodes, std::vector<int> kinds) {
        ReflectorOutline o;
        for (const WallPoint& p : nodes)
            o.z.push_back(p.z), o.rho.push_back(p.rho);
        o.types = kinds;
        o.counts.assign(kinds.size(), 4);
        return o;
    };
    struct Case {
        const char* name;
        ReflectorOutline ext;
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"wall back along the outside",
         exterior({{0, 0}, {0, 0.01}, {0, 0.02}, {-0.1, 0.02}, {-0.1, 0}}, {1, 0, 0, 1}),
         {}},
        {"wall cutting the interior",
         exterior({{0, 0}, {0, 0.01}, {0, 0.02}, {-0.05, 0.02}, {-0.05, 0}}, {1, 0, 0, 0}),
         {"The horn mesh crosses itself ", "at (z,rho) = (-0.500E-01 m, 0.100E-01 m)."}},
        {"reflector through the aperture",
         exterior({{0.01, 0.005}, {-0.01, 0.005}}, {2}),
         {"The horn mesh crosses the horn aperture ", "at rho = 0.500E-02 m."}},
        {"reflector through the throat",
         exterior({{-0.09, 0.005}, {-0.11, 0.005}}, {2}),
         {"The horn mesh crosses the horn throat ", "at rho = 0.500E-02 m."}},
        {"connecting segment is not tested", exterior({{0.01, 0.005}, {-0.01, 0.005}}, {1}), {}},
        {"reflector in front of the aperture",
         exterior({{0.1, 0.0}, {0.1, 0.05}, {0.11, 0.05}, {0.11, 0.0}}, {2, 2, 2}),
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(horn_mesh_crossing(interior, c.ext), c.report) << c.name;
    // A wall crossing itself, with no interior at all.
    const ReflectorOutline twisted = exterior({{0, 0.02}, {-0.1, 0.04}, {-0.1, 0.02}, {0.0, 0.04}}, {0, 0, 0});
    const auto r = horn_mesh_crossing({}, twisted);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1], "at (z,rho) = (-0.500E-01 m, 0.300E-01 m).");
}

// An outline that meets the wall only at points the two share (a node of the wall on the outline,
// a node of the outline on the wall, a piece along the wall) crosses no segment of it, yet passes
// the wall where it leaves the region the wall closes with the axis: refused at that point. One
// that only touches the wall there, from inside, is taken.
TEST(HornMeshCrossing, AnOutlinePassingTheWallWhereTheyShareAPointIsRefused)
{
    // The wall as an analysis meshes it: from the aperture's centre to the 10 mm rim, a face out to
    // 20 mm, nodes at z = -75, -50 and -25 mm on the way back to -100 mm, and down to the axis.
    ReflectorOutline wall;
    wall.z = {0, 0, 0, -0.025, -0.05, -0.075, -0.1, -0.1};
    wall.rho = {0, 0.01, 0.02, 0.02, 0.02, 0.02, 0.02, 0};
    wall.types = {1, 0, 0, 0, 0, 0, 1};
    wall.counts.assign(wall.types.size(), 4);
    // The same wall ending at z = -50 mm.
    ReflectorOutline short_wall;
    short_wall.z = {0, 0, 0, -0.025, -0.05, -0.05};
    short_wall.rho = {0, 0.01, 0.02, 0.02, 0.02, 0};
    short_wall.types = {1, 0, 0, 0, 1};
    short_wall.counts.assign(short_wall.types.size(), 4);
    // ... and with a disc in front of the aperture, joined to the wall's end.
    ReflectorOutline with_disc = wall;
    for (const auto& [z, rho] : {std::pair{0.02, 0.0}, {0.02, 0.015}, {0.022, 0.015}, {0.022, 0.0}}) {
        with_disc.z.push_back(z);
        with_disc.rho.push_back(rho);
    }
    with_disc.types.insert(with_disc.types.end(), {1, 2, 2, 2});
    with_disc.counts.assign(with_disc.types.size(), 4);
    struct Case {
        const char* name;
        std::vector<WallPoint> outline;  // throat to aperture rim (0, 10 mm)
        ReflectorOutline ext;
        std::vector<std::string> report;
    };
    const std::vector<std::string> at_the_middle_node = {"The horn mesh crosses itself ",
                                                         "at (z,rho) = (-0.500E-01 m, 0.200E-01 m)."};
    const Case cases[] = {
        {"a step through a wall node, beyond the wall up to the aperture",
         {{-0.1, 0.01}, {-0.05, 0.01}, {-0.05, 0.03}, {0, 0.03}, {0, 0.01}},
         wall,
         at_the_middle_node},
        {"out through one wall node and back in through another",
         {{-0.1, 0.01}, {-0.075, 0.01}, {-0.075, 0.03}, {-0.025, 0.03}, {-0.025, 0.01}, {0, 0.01}},
         wall,
         {"The horn mesh crosses itself ", "at (z,rho) = (-0.750E-01 m, 0.200E-01 m)."}},
        {"a node of the outline on the wall, the outline beyond it after",
         {{-0.1, 0.01}, {-0.06, 0.01}, {-0.06, 0.02}, {-0.03, 0.03}, {0, 0.03}, {0, 0.01}},
         wall,
         {"The horn mesh crosses itself ", "at (z,rho) = (-0.600E-01 m, 0.200E-01 m)."}},
        {"through a wall node with a disc in front",
         {{-0.1, 0.01}, {-0.05, 0.01}, {-0.05, 0.03}, {0, 0.03}, {0, 0.01}},
         with_disc,
         at_the_middle_node},
        {"behind the end of a short wall, then through its node",
         {{-0.1, 0.03}, {-0.05, 0.03}, {-0.05, 0.01}, {0, 0.01}},
         short_wall,
         {"The horn mesh crosses itself ", "at (z,rho) = (-0.500E-01 m, 0.200E-01 m)."}},
        {"touching a wall node from inside", {{-0.1, 0.01}, {-0.05, 0.02}, {0, 0.01}}, wall, {}},
        {"along the wall between two nodes, then back inside",
         {{-0.1, 0.01}, {-0.05, 0.01}, {-0.05, 0.02}, {-0.025, 0.02}, {-0.025, 0.01}, {0, 0.01}},
         wall,
         {}},
        {"a step narrowing to the rim along the face", {{-0.1, 0.015}, {0, 0.015}, {0, 0.01}}, wall, {}},
        {"a throat behind the end of a short wall", {{-0.1, 0.015}, {-0.05, 0.015}, {0, 0.01}}, short_wall, {}},
        {"a guide inside the wall", {{-0.1, 0.01}, {0, 0.01}}, wall, {}},
        {"a guide crossing the wall between its nodes, as before",
         {{-0.1, 0.01}, {-0.06, 0.01}, {-0.06, 0.03}, {0, 0.03}, {0, 0.01}},
         wall,
         {"The horn mesh crosses itself ", "at (z,rho) = (-0.600E-01 m, 0.200E-01 m)."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(horn_mesh_crossing(c.outline, c.ext), c.report) << c.name;
}

}  // namespace
