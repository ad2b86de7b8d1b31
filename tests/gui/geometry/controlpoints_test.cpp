// controlpoints_test.cpp — the control-point sequence: hooks in order, mirrored lower markers, the
// polyline and its normals, and the nearest segment with its strict projection rule.
#include "ControlPointSequence.h"
#include "HornExteriorLinear.h"
#include "MeshCheck.h"
#include "geometry_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

class Recorder : public ControlPointSequence {
public:
    std::vector<std::string> calls;
    void add(double zMm, double rMm)
    {
        m_points.append(MarkerManager::createControlPointMarker(nullptr, kavro::UnnnnPoint(mm(zMm), mm(rMm))));
    }
    using ControlPointSequence::m_closingEnabled;

protected:
    void pointMoved(int i) override { calls.push_back("moved " + std::to_string(i)); }
    void storePoints() override { calls.push_back("store"); }
    void pointInserted(int i) override { calls.push_back("inserted " + std::to_string(i)); }
    void pointRemoving(int i) override { calls.push_back("removing " + std::to_string(i)); }
    void pointsChanged() override { calls.push_back("changed"); }
};

TEST(ControlPointSequence, MirroredMarkersAndHooks)
{
    const MarkerPair pair = MarkerManager::createControlPointMarker(nullptr, kavro::UnnnnPoint(mm(100), mm(20)));
    EXPECT_NEAR(pair.lower->point().y().value(), -0.02, 1e-15);
    Recorder s;
    s.add(0, 10);
    s.add(10, 10);
    s.add(20, 30);
    const Outline before = s.outline();
    const ControlPoint removed = s.removePoint(1);
    s.insertPoint(1, removed);
    EXPECT_EQ(s.outline(), before);  // removal and insertion at one index restore the outline
    EXPECT_EQ(s.calls, (std::vector<std::string>{"removing 1", "store", "changed", "inserted 1", "store", "changed"}));
    s.calls.clear();
    s.movePoint(2, kavro::UnnnnPoint(mm(25), mm(35)));
    EXPECT_EQ(s.calls, (std::vector<std::string>{"moved 2", "changed"}));
    EXPECT_NEAR(s.controlPoint(2).lower->point().y().value(), -0.035, 1e-15);
    EXPECT_EQ(s.indexOfMarker(s.controlPoint(2).lower.get()), 2);
    EXPECT_TRUE(s.isLowerMarker(s.controlPoint(2).lower.get()));
    EXPECT_FALSE(s.isLowerMarker(s.controlPoint(0).upper.get()));
    EXPECT_EQ(s.indexOfMarker(nullptr), -1);
}

TEST(ControlPointSequence, NormalsArePerpendicular)
{
    Recorder s;
    s.add(0, 10);
    s.add(10, 10);
    s.add(10, 10);  // a segment of no length
    s.add(13, 14);
    const Outline n = s.outlineNormals();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0], QPointF(0, 1));
    EXPECT_EQ(n[1], QPointF(0, 0));
    EXPECT_NEAR(n[2].x(), -0.8, 1e-12);  // segment (3, 4): normal (-4, 3) / 5
    EXPECT_NEAR(n[2].y(), 0.6, 1e-12);
    s.m_closingEnabled = true;
    s.setClosingPoint(kavro::UnnnnPoint(mm(13), mm(0)));
    EXPECT_EQ(s.outline().size(), 5u);
    EXPECT_EQ(s.outlineNormals().size(), 3u);  // the closing point has no normal
}

TEST(ControlPointSequence, NearestSegment)
{
    Recorder s;
    s.add(0, 0);
    s.add(10, 0);
    s.add(20, 0);
    const struct {
        double z, r;
        int segment;
    } cases[] = {
        {5, 3, 0},    // above the first
        {15, 1, 1},   // above the second
        {10, 2, -1},  // projects onto the shared end: t = 1 and t = 0 are both excluded
        {0, 2, -1},   // onto the first end
        {-5, 0, -1},  // before the polyline
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(s.nearestSegment(kavro::UnnnnPoint(mm(c.z), mm(c.r))), c.segment);
    }
    // Two segments at the same distance: the lower index wins.
    Recorder v;
    v.add(0, 0);
    v.add(10, 10);
    v.add(20, 0);
    EXPECT_EQ(v.nearestSegment(kavro::UnnnnPoint(mm(10), mm(5))), 0);
}

zoral::link::ClassBasePtr exteriorObject()
{
    zoral::link::ClassBasePtr e = make("piecewise_linear_exterior", "ext");
    setItem(e, "length_unit", "mm");
    auto& nodes = members::rows2Of(e, "nodes");
    for (const auto& [z, r] : {std::pair{10.0, 30.0}, {20.0, 35.0}, {30.0, 40.0}})
        nodes.push_back({kavro::Real(z), kavro::Real(r)});
    return e;
}

TEST(HornExterior, PointsFollowTheNodesAndTheAperture)
{
    zoral::link::ClassBasePtr h = combined({waveguide(20, 100)});
    members::referenceOf(h, "horn_exterior") = exteriorObject();
    const HornPtr horn = Horn::create(nullptr, h);
    const auto ext = horn->exterior();
    ASSERT_TRUE(ext);
    ASSERT_EQ(ext->count(), 4);  // the aperture point, then one per node
    ASSERT_EQ(ext->markers().size(), 8u);
    EXPECT_NEAR(ext->pointPosition(0).y().value(), 0.020, 1e-15);
    EXPECT_NEAR(ext->pointPosition(3).x().value(), 0.030, 1e-15);
    auto& nodes = members::rows2Of(ext->object(), "nodes");

    // Pair 1's lower marker dragged up by 5 mm brings node 1 closer to the axis.
    Marker& lower = *ext->controlPoint(1).lower;
    lower.move(lower.point(), kavro::UnnnnPoint(mm(0), mm(5)), false);
    EXPECT_NEAR(nodes[0][1].value(), 25, 1e-12);
    // A point moved to z = 0.1 m is written in the table's unit.
    ext->movePoint(2, kavro::UnnnnPoint(kavro::Unit("m", 0.1), mm(35)));
    EXPECT_EQ(nodes[1][0].value(), 100);
    // The property edit of r(2): markers at +-40 mm, the node at 40.
    ext->setNodeCoordinate(2, false, 40);
    EXPECT_EQ(nodes[1][1].value(), 40);
    EXPECT_NEAR(ext->controlPoint(2).lower->point().y().value(), -0.040, 1e-15);
    // Dragged down past the axis, a point stops on it.
    Marker& upper = *ext->controlPoint(3).upper;
    upper.move(upper.point(), kavro::UnnnnPoint(mm(0), mm(-100)), false);
    EXPECT_EQ(nodes[2][1].value(), 0);
    // The aperture pair does not move.
    Marker& aperture = *ext->controlPoint(0).upper;
    aperture.move(aperture.point(), kavro::UnnnnPoint(mm(3), mm(3)), false);
    EXPECT_NEAR(ext->pointPosition(0).y().value(), 0.020, 1e-15);
    // Widening the aperture waveguide carries the first point along.
    Marker& end = *horn->moduleAt(0)->markers()[1];
    end.move(end.point(), kavro::UnnnnPoint(mm(0), mm(2)), false);
    EXPECT_NEAR(ext->pointPosition(0).y().value(), 0.022, 1e-15);
}

TEST(HornExterior, WithoutModulesThereAreNoPoints)
{
    zoral::link::ClassBasePtr h = combined({});
    members::referenceOf(h, "horn_exterior") = exteriorObject();
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->count(), 0);
    EXPECT_EQ(members::rows2Of(horn->exterior()->object(), "nodes").size(), 3u);  // nothing written
}

// The exterior's rectangle is the extent of its outline, which runs back from the aperture to
// negative z: fitted views must see the whole horn, not a rectangle from 0 onwards.
TEST(HornExterior, RectangleIsTheOutlinesExtent)
{
    zoral::link::ClassBasePtr e = make("piecewise_linear_exterior", "ext");
    setItem(e, "length_unit", "mm");
    auto& nodes = members::rows2Of(e, "nodes");
    for (const auto& [z, r] : {std::pair{-20.0, 30.0}, {-60.0, 35.0}, {-100.0, 25.0}})
        nodes.push_back({kavro::Real(z), kavro::Real(r)});
    zoral::link::ClassBasePtr h = combined({waveguide(20, 100)});
    members::referenceOf(h, "horn_exterior") = e;
    const HornPtr horn = Horn::create(nullptr, h);
    const auto ext = horn->exterior();
    ASSERT_TRUE(ext);
    const auto expectRect = [](const QRectF& r, double left, double right, double rmax) {
        EXPECT_NEAR(r.left(), left, 1e-15);
        EXPECT_NEAR(r.right(), right, 1e-15);
        EXPECT_NEAR(r.top(), -rmax, 1e-15);
        EXPECT_NEAR(r.bottom(), rmax, 1e-15);
    };
    const auto containsOutline = [&] {
        const QRectF r = ext->boundingRect().translated(ext->position().toPointF());
        for (const QPointF& p : ext->outlinePoints()) {
            const QPointF a = p + ext->position().toPointF();
            EXPECT_TRUE(a.x() >= r.left() - 1e-15 && a.x() <= r.right() + 1e-15) << a.x();
            EXPECT_TRUE(a.y() <= r.bottom() + 1e-15 && -a.y() >= r.top() - 1e-15) << a.y();
        }
    };
    expectRect(ext->boundingRect(), -0.1, 0, 0.035);
    containsOutline();
    // The horn's rectangle holds the interior (-0.1 .. 0) and the exterior, and nothing beyond.
    expectRect(horn->boundingRect(), -0.1, 0, 0.035);

    // A point dragged in front of the aperture and out widens the rectangle there.
    ext->movePoint(1, kavro::UnnnnPoint(mm(15), mm(45)));
    expectRect(ext->boundingRect(), -0.1, 0.015, 0.045);
    containsOutline();
    expectRect(horn->boundingRect(), -0.1, 0.015, 0.045);
}

// The checks of the outline that every run makes, on the GUI's own drawing: a waveguide of 20 mm
// radius from z = -100 mm to the aperture, and an exterior wall from the aperture rim.
TEST(HornOutline, EveryRunsChecksOfTheOutlineAreMadeOnTheDrawing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> nodes;  // (z, r) in mm after the rim
        const char* snap;
        const char* fault;  // empty: no run stops for the outline
    };
    const Case cases[] = {
        {"a wall outside, back to behind the throat", {{0, 30}, {-50, 30}, {-150, 30}}, "on", ""},
        {"a wall onto the axis behind the throat", {{0, 30}, {-150, 30}, {-150, 0}}, "on", ""},
        {"a wall into the horn's wall",
         {{0, 30}, {-50, 10}, {-80, 30}},
         "on",
         "The horn mesh crosses itself at (z,rho) = (-0.250E-01 m, 0.200E-01 m)."},
        {"a wall through the throat",
         {{0, 30}, {-150, 30}, {-150, 10}, {-50, 10}},
         "on",
         "The horn mesh crosses the horn throat at rho = 0.100E-01 m."},
        {"a wall through the aperture",
         {{0, 30}, {20, 30}, {20, 10}, {-50, 10}},
         "on",
         "The horn mesh crosses the horn aperture at rho = 0.100E-01 m."},
        {"a wall ending in the aperture plane",
         {{0, 30}, {-50, 30}, {0, 40}},
         "on",
         "The exterior horn structure must end behind the aperture"},
        {"a wall away from the rim without snapping",
         {{0, 30}, {-50, 30}},
         "off",
         "Exterior horn structure does not begin at horn aperture Use snap_to_aperture or redefine the exterior "
         "structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zoral::link::ClassBasePtr e = make("piecewise_linear_exterior", "ext");
        setItem(e, "length_unit", "mm");
        setItem(e, "snap_to_aperture", c.snap);
        auto& nodes = members::rows2Of(e, "nodes");
        for (const auto& [z, r] : c.nodes)
            nodes.push_back({kavro::Real(z), kavro::Real(r)});
        zoral::link::ClassBasePtr h = combined({waveguide(20, 100)});
        members::referenceOf(h, "horn_exterior") = e;
        const HornPtr horn = Horn::create(nullptr, h);
        const std::optional<QString> fault = hornMeshFault(*horn);
        EXPECT_EQ(fault.value_or(QString()).toStdString(), c.fault);
    }
    // Without a wall, the horn alone stops no run.
    EXPECT_FALSE(hornMeshFault(*Horn::create(nullptr, combined({waveguide(20, 100)}))));
}

// The exterior's length and maximum radius are its rectangle's width and height: the height is
// twice the largest radius.
TEST(HornExterior, LengthAndMaxRadiusAreTheRectanglesWidthAndHeight)
{
    zoral::link::ClassBasePtr e = make("piecewise_linear_exterior", "ext");
    setItem(e, "length_unit", "mm");
    auto& nodes = members::rows2Of(e, "nodes");
    for (const auto& [z, r] : {std::pair{-20.0, 50.0}, {-60.0, 35.0}, {-100.0, 25.0}})
        nodes.push_back({kavro::Real(z), kavro::Real(r)});
    zoral::link::ClassBasePtr h = combined({waveguide(20, 100)});
    members::referenceOf(h, "horn_exterior") = e;
    const HornPtr horn = Horn::create(nullptr, h);
    const auto ext = horn->exterior();
    ASSERT_TRUE(ext);
    EXPECT_NEAR(ext->length().value(), 0.1, 1e-15);
    EXPECT_NEAR(ext->maxRadius().value(), 0.1, 1e-15);  // largest radius 50 mm
    EXPECT_EQ(ext->length().unit(), "m");
    EXPECT_EQ(ext->maxRadius().unit(), "m");
    ext->movePoint(3, kavro::UnnnnPoint(mm(-140), mm(25)));
    EXPECT_NEAR(ext->length().value(), 0.14, 1e-15);
}

}  // namespace
