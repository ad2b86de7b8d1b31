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

}  // namespace
