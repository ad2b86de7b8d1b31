// Subreflector outlines: the walk along an arc, the thick dish, the polyline reflector, the join
// onto the wall, and the node checks of a polyline table.
#include <gtest/gtest.h>

#include <cmath>

#include "class/horn_section/reflector/reflector_mesh.h"

namespace {

using namespace zoral;

double chord(const ArcPoint& a, const ArcPoint& b) { return std::hypot(a.z - b.z, a.rho - b.rho); }

TEST(ReflectorArcWalk, FlatDiscTakesFullStepsToTheAxis)
{
    const SurfaceCurve flat = [](double, double& s) {
        s = 0;
        return 0.02;
    };
    std::string error;
    // Rim 0.1 m, chord 0.03 m: steps of exactly 0.03 m, the last one shorter, ending on the axis.
    const auto walk = reflector_arc_walk(flat, 0.1, 0.5, 0.03, error);
    ASSERT_TRUE(walk) << error;
    ASSERT_EQ(walk->size(), 5u);  // 0.1, 0.07, 0.04, 0.01, 0
    EXPECT_DOUBLE_EQ(walk->front().rho, 0.1);
    EXPECT_EQ(walk->back().rho, 0.0);
    EXPECT_NEAR((*walk)[1].rho, 0.07, 1e-15);
    for (const ArcPoint& p : *walk)
        EXPECT_DOUBLE_EQ(p.z, 0.52);
}

TEST(ReflectorArcWalk, SteepDishKeepsEveryChordWithinTheLimit)
{
    // z = 20 rho^2: slope 4 at the rim of 0.1 m; the trial steps must shrink to keep the chords.
    const SurfaceCurve dish = [](double r, double& s) {
        s = 40 * r;
        return 20 * r * r;
    };
    for (double L : {0.001, 0.0137, 0.05}) {
        SCOPED_TRACE(L);
        std::string error;
        const auto walk = reflector_arc_walk(dish, 0.1, 0.0, L, error);
        ASSERT_TRUE(walk) << error;
        EXPECT_EQ(walk->back().rho, 0.0);
        for (std::size_t i = 1; i < walk->size(); ++i) {
            EXPECT_LE(chord((*walk)[i - 1], (*walk)[i]), L * (1 + 1e-12));
            EXPECT_LT((*walk)[i].rho, (*walk)[i - 1].rho);
            EXPECT_DOUBLE_EQ((*walk)[i].z, 20 * (*walk)[i].rho * (*walk)[i].rho);
        }
        // The arc is longer than any chord: at least length / L segments.
        const double arc = (0.2 * std::sqrt(1 + 16.0) + std::asinh(4.0)) / 80;  // integral of sqrt(1 + 1600 r^2)
        EXPECT_GE(static_cast<double>(walk->size() - 1), arc / L - 1e-9);
    }
    std::string error;
    const auto one_step = reflector_arc_walk(dish, 0.1, 0.0, 1.0, error);
    ASSERT_TRUE(one_step);
    EXPECT_EQ(one_step->size(), 2u);
}

TEST(ReflectorArcWalk, RefusesAChordThatCannotEndTheWalk)
{
    const SurfaceCurve flat = [](double, double& s) {
        s = 0;
        return 0.0;
    };
    const SurfaceCurve wild = [](double, double& s) {
        s = 1e300;
        return 0.0;
    };
    for (double L : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
        std::string error;
        EXPECT_FALSE(reflector_arc_walk(flat, 0.1, 0.0, L, error)) << L;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(reflector_arc_walk(wild, 0.1, 0.0, 0.01, error));
    // A rim on the axis is the edge alone.
    const auto edge = reflector_arc_walk(flat, 0.0, 0.0, 0.01, error);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->size(), 1u);
}

TEST(ThickReflector, BackSurfaceOutThenFrontSurfaceBack)
{
    const std::vector<ArcPoint> walk = {{0.10, 0.2}, {0.11, 0.1}, {0.12, 0.0}};  // rim to axis
    const ReflectorOutline o = thick_reflector_outline(walk, 0.01);
    ASSERT_EQ(o.z.size(), 6u);
    ASSERT_EQ(o.n_segments(), 5);
    const double z[] = {0.13, 0.12, 0.11, 0.10, 0.11, 0.12}, rho[] = {0.0, 0.1, 0.2, 0.2, 0.1, 0.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(o.z[i], z[i], 1e-15) << i;
        EXPECT_EQ(o.rho[i], rho[i]) << i;
    }
    // The edge (segment b) is as long as the thickness; every segment is reflector, one piece.
    EXPECT_NEAR(std::hypot(o.z[3] - o.z[2], o.rho[3] - o.rho[2]), 0.01, 1e-15);
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(o.counts[j] == 1 && o.types[j] == 2) << j;
}

TEST(PolylineReflector, OrderAxisSnapAndSegmentCounts)
{
    const double lambda = 0.03;
    std::vector<std::string> lines;
    // Entered outwards from the axis with increasing z: handed out reversed.
    const auto o = polyline_reflector_outline({{0.1, 1e-7}, {0.12, 0.05}, {0.2, 0.0}}, lambda, 10, false, lines);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->z.front(), 0.2);
    EXPECT_EQ(o->rho.back(), 0.0);  // snapped onto the axis
    ASSERT_EQ(o->n_segments(), 2);
    // Lengths 0.0854 and 0.0539 m at lambda/accuracy = 3 mm: 28 and 18 pieces; short ones get 4.
    EXPECT_EQ(o->counts[0], static_cast<int>(std::lround(std::hypot(0.08, 0.05) / 0.003)));
    EXPECT_EQ(o->counts[1], static_cast<int>(std::lround(std::hypot(0.02, 0.05) / 0.003)));
    const auto shortest = polyline_reflector_outline({{0.1, 0}, {0.1, 0.001}, {0.1, 0}}, lambda, 10, false, lines);
    ASSERT_TRUE(shortest);
    EXPECT_EQ(shortest->counts[0], 4);
    const auto geometry = polyline_reflector_outline({{0.1, 0}, {0.3, 0.1}, {0.1, 0}}, lambda, 10, true, lines);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->counts[0], 1);
    const auto single = polyline_reflector_outline({{0.1, 0}}, lambda, 10, false, lines);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->n_segments(), 0);

    struct Bad {
        const char* name;
        std::vector<ArcPoint> nodes;
        const char* first_line;
    };
    const Bad bad[] = {
        {"off axis at start",
         {{0.1, 2e-5 * lambda}, {0.1, 0.0}},
         "Exterior reflector structure does not begin at the axis."},
        {"behind aperture",
         {{0.0, 0.0}, {0.1, 0.1}, {0.1, 0.0}},
         "Exterior reflector structure does not begin in front of the aperture."},
        {"off axis at end", {{0.1, 0.0}, {0.1, 0.1}}, "Exterior reflector structure does not end at the axis."},
        {"end behind aperture",
         {{0.1, 0.0}, {0.1, 0.1}, {-0.1, 0.0}},
         "Exterior reflector structure does not end in front of the aperture."},
        {"no nodes", {}, "At least one node must be defined in a piecewise linear reflector curve"},
        // A segment more chords long than the mesh holds, or whose length is no number.
        {"far node",
         {{0.1, 0.0}, {1e308, 0.05}, {0.1, 0.0}},
         "The reflector segment from (z,rho) = (0.1 m, 0 m) to (1e+308 m, 0.05 m) is too long to mesh:"},
        {"past the most chords",
         {{0.1, 0.0}, {0.1, 30000.03}, {0.1, 0.0}},
         "The reflector segment from (z,rho) = (0.1 m, 0 m) to (0.1 m, 30000.03 m) is too long to mesh:"},
        {"no number",
         {{0.1, 0.0}, {std::nan(""), 0.05}, {0.1, 0.0}},
         "The reflector segment from (z,rho) = (0.1 m, 0 m) to (nan m, 0.05 m) is too long to mesh:"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        lines.clear();
        EXPECT_FALSE(polyline_reflector_outline(b.nodes, lambda, 10, false, lines));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], b.first_line);
    }
    // At the most chords a segment may take (10 000 000 of lambda / 10 = 3 mm): meshed.
    lines.clear();
    const auto most = polyline_reflector_outline({{0.1, 0.0}, {0.1, 30000.0}, {0.1, 0.0}}, lambda, 10, false, lines);
    ASSERT_TRUE(most) << (lines.empty() ? std::string() : lines[0]);
    EXPECT_EQ(most->counts[0], 10000000);
    lines.clear();
    polyline_reflector_outline({{0.1, 0.0}, {0.1, 0.1}}, lambda, 10, false, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "This is required unless grow_thickness is on.");
}

TEST(ReflectorJoin, WallThenConnectingSegmentThenReflector)
{
    ReflectorOutline wall;
    for (int i = 0; i <= 5; ++i)
        wall.z.push_back(-0.05 + 0.01 * i), wall.rho.push_back(0.02);
    wall.counts.assign(5, 3);
    wall.types.assign(5, 0);
    ReflectorOutline reflector;
    for (int i = 0; i <= 10; ++i)
        reflector.z.push_back(0.1), reflector.rho.push_back(0.1 - 0.01 * i);
    reflector.counts.assign(10, 4);
    reflector.types.assign(10, 2);

    std::string error;
    ReflectorOutline mesh = wall;
    ASSERT_TRUE(append_reflector(mesh, reflector, 0.03, 10, false, error));
    EXPECT_EQ(mesh.n_segments(), 16);
    EXPECT_EQ(mesh.z.size(), 17u);
    EXPECT_EQ(mesh.types[5], 1);
    // Connecting (0, 0.02) to (0.1, 0.1): 0.25 * 10 * 0.128 / 0.03 = 10.7 -> 11 pieces.
    EXPECT_EQ(mesh.counts[5], 11);
    EXPECT_EQ(mesh.types[6], 2);

    // A connection far shorter than the wavelength still gets one piece.
    ReflectorOutline near_wall = wall;
    ReflectorOutline touching = reflector;
    touching.z.front() = 0.0, touching.rho.front() = 0.0201;
    ASSERT_TRUE(append_reflector(near_wall, touching, 0.03, 10, false, error));
    EXPECT_EQ(near_wall.counts[5], 1);

    ReflectorOutline alone;
    ASSERT_TRUE(append_reflector(alone, reflector, 0.03, 10, true, error));
    EXPECT_EQ(alone.n_segments(), 10);
    ReflectorOutline not_empty = wall;
    EXPECT_FALSE(append_reflector(not_empty, reflector, 0.03, 10, true, error));
    EXPECT_EQ(error, "Internal inconsistency");
}

TEST(PolylineReflectorTable, RepeatedRowsAndNodeChecks)
{
    const auto kept = reflector_distinct_rows({{0.1, 0.0}, {0.1, 0.0}, {0.2, 0.1}, {0.2, 0.1}, {0.1, 0.0}});
    EXPECT_EQ(kept.size(), 3u);

    struct Case {
        std::vector<double> rho;
        const char* report;
    };
    const Case cases[] = {
        {{0.0, 0.1, 5e-6}, ""},
        {{0.0, 0.1, 2e-5}, " The last node must be on the horn axis (rho=0)."},
        {{-1e-9, 0.1, 0.0}, " The first node must be on the horn axis (rho=0)."},
        {{0.0, 0.1, 0.0, 0.0}, " The rho-value of node No. 3 must be positive."},
        {{0.3}, ""},  // fewer than two nodes: a warning of the set, not a check
    };
    for (const Case& c : cases)
        EXPECT_EQ(polyline_reflector_node_check(c.rho), c.report);
}

}  // namespace
