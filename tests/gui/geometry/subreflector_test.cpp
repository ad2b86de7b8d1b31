// subreflector_test.cpp — the default piecewise-linear subreflector against its hyperboloid, the
// rules that keep its ends on the axis and three points at least, and the spline subreflector.
#include "Subreflectors.h"
#include "geometry_fixtures.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace geometry_test;

namespace {

TEST(SubreflectorLinear, DefaultIsAHyperboloidAndItsRearCopy)
{
    const HornPtr horn = Horn::create(nullptr, combined({waveguide(100, 50)}));
    const zoral::ClassBasePtr object = make("piecewise_linear_reflector", "reflector");
    const auto s = SubreflectorLinear::createDefault(horn, object);
    const double expected[10][2] = {{0.5, 0},
                                    {0.5049390153, 0.05},
                                    {0.5190890230, 0.1},
                                    {0.5408318916, 0.15},
                                    {0.5683281573, 0.2},
                                    {0.5749948240, 0.2},
                                    {0.5474985582, 0.15},
                                    {0.5257556897, 0.1},
                                    {0.5116056820, 0.05},
                                    {0.5066666667, 0}};
    const auto& nodes = geometry::rows2Of(object, "nodes");
    ASSERT_EQ(nodes.size(), 10u);
    const double R = 0.1;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(nodes[k][0].value(), expected[k][0], 1e-10);
        EXPECT_NEAR(nodes[k][1].value(), expected[k][1], 1e-15);
        // Front rows on (z - 3R)^2 / (2R)^2 - rho^2 / (5 R^2) = 1, the rear ones R/15 behind.
        const double z = nodes[k][0].value() - (k >= 5 ? R / 15 : 0), rho = nodes[k][1].value();
        EXPECT_NEAR((z - 3 * R) * (z - 3 * R) / (4 * R * R) - rho * rho / (5 * R * R), 1, 1e-12);
    }
    EXPECT_EQ(geometry::itemText(object, "length_unit"), "m");
    EXPECT_EQ(geometry::itemText(object, "coor_order"), "z_rho");
    EXPECT_EQ(s->count(), 10);
    EXPECT_NEAR(s->boundingRect().height(), 0.4, 1e-15);
    // Not under a horn: no nodes and no points.
    const auto bare = SubreflectorLinear::createDefault(nullptr, make("piecewise_linear_reflector"));
    EXPECT_EQ(bare->count(), 0);
}

TEST(SubreflectorLinear, EndsStayOnTheAxisAndThreePointsRemain)
{
    gui_test::userMessages().clear();
    const zoral::ClassBasePtr object = make("piecewise_linear_reflector");
    setItem(object, "length_unit", "mm");
    auto& nodes = geometry::rows2Of(object, "nodes");
    for (const auto& [z, r] : {std::pair{2.0, 0.0}, {6.0, 10.0}, {8.0, 0.0}})
        nodes.push_back({kavro::Real(z), kavro::Real(r)});
    const auto s = SubreflectorLinear::create(nullptr, object);
    Marker& first = *s->controlPoint(0).upper;
    first.move(first.point(), kavro::UnnnnPoint(mm(-5), mm(3)), false);
    EXPECT_NEAR(nodes[0][0].value(), 0, 1e-12);
    EXPECT_EQ(nodes[0][1].value(), 0);
    EXPECT_FALSE(s->canRemovePoint(*s->controlPoint(1).upper));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "The sub-reflector must consist of at least three points, with the first and last on the horn axis!");
    // A middle point dragged through the axis stops on it.
    Marker& lower = *s->controlPoint(1).lower;
    lower.move(lower.point(), kavro::UnnnnPoint(mm(0), mm(30)), false);
    EXPECT_EQ(nodes[1][1].value(), 0);
    // With four points a middle one may go, the ends never.
    nodes.insert(nodes.begin() + 1, {kavro::Real(4), kavro::Real(5)});
    s->loadPoints();
    EXPECT_TRUE(s->canRemovePoint(*s->controlPoint(1).lower));
    EXPECT_FALSE(s->canRemovePoint(*s->controlPoint(3).upper));
    EXPECT_EQ(SubreflectorLinear::create(nullptr, make("spline_circ_sym_reflector")), nullptr);
}

TEST(SubreflectorSpline, OutlineRunsOutAlongTheFrontAndBackAlongTheRear)
{
    const zoral::ClassBasePtr object = make("spline_circ_sym_reflector");
    setItem(object, "length_unit", "mm");
    setItem(object, "coor_order", "rho_z");
    setMm(object, "thickness", 4);
    setMm(object, "z_offset", 30);
    auto& nodes = geometry::rows2Of(object, "nodes");
    for (const auto& [rho, z] : {std::pair{0.0, 10.0}, {50.0, 8.0}, {100.0, 0.0}})
        nodes.push_back({kavro::Real(rho), kavro::Real(z)});
    const auto s = SubreflectorSpline::create(nullptr, object);
    EXPECT_NEAR(s->largestRadius(), 0.1, 1e-15);
    const Outline points = s->outlinePoints();
    ASSERT_EQ(points.size(), 512u);
    EXPECT_NEAR(points[255].x(), 0.030, 1e-15);
    EXPECT_NEAR(points[255].y(), 0.1, 1e-15);
    EXPECT_NEAR(points[256].x(), 0.034, 1e-15);
    EXPECT_NEAR(points[256].y(), 0.1, 1e-15);
    EXPECT_NEAR(points[0].x(), 0.040, 1e-15);  // on the axis, 10 mm in front of the offset
    EXPECT_EQ(s->outlineNormals().size(), 255u);
    ASSERT_EQ(s->markers().size(), 6u);
    EXPECT_NEAR(s->markers()[0]->point().x().value(), 0.010, 1e-15);  // (z, rho) whatever the order
    // Under a horn it takes the subreflector slot and the horn's "reflector".
    zoral::ClassBasePtr h = combined({waveguide(10, 10)});
    geometry::referenceOf(h, "reflector") = object;
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_TRUE(horn->subreflector());
    EXPECT_EQ(horn->subreflector()->object(), object);
}

}  // namespace
