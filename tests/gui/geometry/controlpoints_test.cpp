// controlpoints_test.cpp — the control-point sequence: hooks in order, mirrored lower markers, the
// polyline and its normals, and the nearest segment with its strict projection rule.
#include "ControlPointSequence.h"
#include "geometry_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geometry_test;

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

}  // namespace
