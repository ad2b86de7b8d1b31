// The spline reflector's curve against closed forms, its walk, and the node checks of its table.
#include <gtest/gtest.h>

#include <cmath>

#include "class/horn_section/reflector/reflector_mesh.h"
#include "class/horn_section/reflector/spline_reflector_curve.h"

namespace {

using namespace zoral;

TEST(SplineReflectorCurve, ReproducesLinesAndCubics)
{
    std::string error;
    // Two nodes: the straight line; the table in millimetres.
    const auto line = spline_reflector_curve({0.0, 100.0}, {50.0, 70.0}, 1e-3, error);
    ASSERT_TRUE(line) << error;
    double s = 0;
    EXPECT_NEAR(SPLINE_REFLECTOR_VALUE(*line, 0.03, s), 0.056, 1e-15);
    EXPECT_NEAR(s, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(line->rim_rho, 0.1);
    // A cubic through five nodes is reproduced by the not-a-knot spline, also beyond the last node.
    auto f = [](double r) { return 0.1 + r * r - 2 * r * r * r; };
    std::vector<double> rho = {0.0, 0.02, 0.05, 0.07, 0.1}, z;
    for (double r : rho)
        z.push_back(f(r));
    const auto cubic = spline_reflector_curve(rho, z, 1.0, error);
    ASSERT_TRUE(cubic);
    for (double r : {0.0, 0.013, 0.06, 0.1, 0.12}) {
        EXPECT_NEAR(SPLINE_REFLECTOR_VALUE(*cubic, r, s), f(r), 1e-13) << r;
        EXPECT_NEAR(s, 2 * r - 6 * r * r, 1e-11) << r;
    }
}

TEST(SplineReflectorCurve, WalkAlongTheCurveKeepsTheChordLimit)
{
    std::string error;
    const auto curve = spline_reflector_curve({0.0, 0.05, 0.1}, {0.1, 0.11, 0.14}, 1.0, error);
    ASSERT_TRUE(curve);
    const SurfaceCurve c = [&](double r, double& s) { return SPLINE_REFLECTOR_VALUE(*curve, r, s); };
    const auto walk = reflector_arc_walk(c, curve->rim_rho, 0.0, 0.003, error);
    ASSERT_TRUE(walk) << error;
    EXPECT_DOUBLE_EQ(walk->front().z, 0.14);
    EXPECT_EQ(walk->back().rho, 0.0);
    for (std::size_t i = 1; i < walk->size(); ++i)
        EXPECT_LE(std::hypot((*walk)[i].z - (*walk)[i - 1].z, (*walk)[i].rho - (*walk)[i - 1].rho),
                  0.003 * (1 + 1e-12));
}

TEST(SplineReflectorCurve, NodeTablesRefused)
{
    struct Case {
        std::vector<double> rho;
        const char* report;
    };
    const Case cases[] = {
        {{0.0, 0.05, 0.1}, ""},
        {{5e-6, 0.05}, ""},
        {{2e-5, 0.05}, " The first node must be on the horn axis (rho=0)."},
        {{0.1, 0.05, 0.0}, " The first node must be on the horn axis (rho=0)."},
        {{0.0, 0.05, 0.1, 0.1},
         " The rho-value of node No. 4 must be larger than the rho-value of the preceeding node."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spline_reflector_node_check(c.rho), c.report);
    // A reflector that was never given nodes has no curve to evaluate.
    std::string error;
    EXPECT_FALSE(spline_reflector_curve({}, {}, 1.0, error));
    EXPECT_EQ(error, "At least two nodes must be defined in a spline reflector curve");
    EXPECT_FALSE(spline_reflector_curve({0.0}, {0.1}, 1.0, error));
    EXPECT_FALSE(spline_reflector_curve({0.0, 0.1, 0.1}, {0.1, 0.2, 0.3}, 1.0, error));
}

}  // namespace
