// controlpoint_commands_test.cpp — the undoable point edits of the exterior wall and of a
// subreflector: which command an insertion becomes, and that undo and redo move the very same
// markers and leave the mirror object's node table as the points say.
#include "ControlPointCommands.h"
#include "HornExteriorLinear.h"
#include "Subreflectors.h"
#include "geometry_fixtures.h"

#include <QSettings>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

kavro::UnnnnPoint metres(double z, double r) { return kavro::UnnnnPoint(kavro::Unit("m", z), kavro::Unit("m", r)); }

class PointCommands : public ::testing::Test {
protected:
    void SetUp() override { QSettings().setValue("Model/defaultlengthunit", "cm"); }
    void TearDown() override { QSettings().remove("Model/defaultlengthunit"); }

    // A horn of one waveguide (radius 10 mm) with an exterior of `nodes` nodes (z, r) in mm: the
    // aperture point is point 0.
    std::shared_ptr<HornExteriorLinear> exterior(std::initializer_list<std::pair<double, double>> nodes)
    {
        m_horn = Horn::create(nullptr, combined({waveguide(10, 100)}));
        m_exteriorObject = make("piecewise_linear_exterior", "e");
        setItem(m_exteriorObject, "length_unit", "mm");
        auto& rows = members::rows2Of(m_exteriorObject, "nodes");
        for (const auto& [z, r] : nodes) {
            rows.emplace_back();
            rows.back()[0].assign(z);
            rows.back()[1].assign(r);
        }
        const auto e = HornExteriorLinear::create(m_horn, m_exteriorObject);
        m_horn->setExterior(e);
        return e;
    }
    std::vector<std::pair<double, double>> nodeRows() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& row : members::rows2Of(m_exteriorObject, "nodes"))
            out.emplace_back(row[0].value(), row[1].value());
        return out;
    }
    HornPtr m_horn;
    zoral::link::ClassBasePtr m_exteriorObject;
    QUndoStack m_stack;
};

TEST_F(PointCommands, AppendingToAFourPointExteriorInsertsAtIndexFourInTheDefaultUnit)
{
    const auto e = exterior({{0, 20}, {-50, 20}, {-100, 25}});
    ASSERT_EQ(e->count(), 4);
    QUndoCommand* command = e->appendPointCommand(metres(-0.15, 0.03));
    auto* insert = dynamic_cast<CommandInsertRemoveControlPoint*>(command);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->index(), 4);
    EXPECT_TRUE(insert->isInsertion());
    EXPECT_EQ(insert->text(), "insert control point");
    EXPECT_EQ(insert->point().x().unit(), "cm");
    EXPECT_EQ(insert->point().y().unit(), "cm");
    m_stack.push(command);
    ASSERT_EQ(e->count(), 5);
    const ControlPoint added = e->controlPoint(4);
    EXPECT_NEAR(e->pointPosition(4).x().value(), -0.15, 1e-15);
    EXPECT_NEAR(e->pointPosition(4).y().value(), 0.03, 1e-15);
    EXPECT_EQ(e->pointPosition(4).y().unit(), "cm");
    EXPECT_EQ(nodeRows().back(), std::make_pair(-150.0, 30.0));  // the table keeps its own unit
    EXPECT_EQ(added.upper->parent(), TObjectPtr(e));
    m_stack.undo();
    EXPECT_EQ(e->count(), 4);
    EXPECT_EQ(nodeRows().size(), 3u);
    m_stack.redo();
    EXPECT_EQ(e->controlPoint(4).upper, added.upper);  // the very same markers come back
    EXPECT_EQ(e->controlPoint(4).lower, added.lower);
}

TEST_F(PointCommands, InsertionSplitsTheNearestSegmentAndRemovalKeepsTheAperturePoint)
{
    const auto e = exterior({{0, 20}, {-100, 20}});
    // The middle of the segment between points 1 and 2, picked on the mirror image.
    QUndoCommand* command = e->insertPointCommand(metres(-0.05, -0.0201));
    auto* insert = dynamic_cast<CommandInsertRemoveControlPoint*>(command);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->index(), 2);
    m_stack.push(command);
    const std::vector<std::pair<double, double>> expected{{0, 20}, {-50, 20.1}, {-100, 20}};
    ASSERT_EQ(nodeRows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(nodeRows()[i].first, expected[i].first, 1e-12);
        EXPECT_NEAR(nodeRows()[i].second, expected[i].second, 1e-12);
    }
    EXPECT_FALSE(e->insertPointCommand(metres(-0.3, 0.02)));        // beside every segment: nothing
    EXPECT_FALSE(e->removePointCommand(e->controlPoint(0).upper));  // the aperture point is the horn's
    EXPECT_FALSE(e->removePointCommand(MarkerManager::createControlPointMarker(nullptr, metres(0, 0)).upper));
    QUndoCommand* remove = e->removePointCommand(e->controlPoint(2).lower);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), "delete control point");
    m_stack.push(remove);
    EXPECT_EQ(e->count(), 3);
    // Only the aperture point and one node left: removing the node is removing the wall, which is
    // not a point edit.
    m_stack.push(e->removePointCommand(e->controlPoint(2).upper));
    EXPECT_EQ(e->count(), 2);
    EXPECT_FALSE(e->removePointCommand(e->controlPoint(1).upper));
}

TEST_F(PointCommands, DeletionMovesTheSameMarkersAndStoresTheUpperPosition)
{
    const auto e = exterior({{0, 20}, {-50, 22}, {-100, 20}});
    const ControlPoint pair = e->controlPoint(2);
    auto* remove = CommandInsertRemoveControlPoint::createRemove(2, e);
    // Built from the lower marker's side, the stored point still lies above the axis.
    EXPECT_GT(remove->point().y().value(), 0);
    m_stack.push(remove);
    EXPECT_EQ(e->count(), 3);
    EXPECT_EQ(e->markerIndex(pair.upper.get()), -1);  // no longer picked
    m_stack.undo();
    EXPECT_EQ(e->controlPoint(2).upper, pair.upper);
    EXPECT_EQ(nodeRows()[1], std::make_pair(-50.0, 22.0));
    m_stack.redo();
    EXPECT_EQ(remove->markers().upper, pair.upper);
    EXPECT_EQ(e->count(), 3);

    // A point whose first marker lies below the axis is put back above it.
    e->movePoint(1, metres(-0.05, -0.004));
    auto* below = CommandInsertRemoveControlPoint::createRemove(1, e);
    EXPECT_NEAR(below->point().y().value(), 0.004, 1e-15);
    delete below;
}

// The first point of a subreflector being drawn has placeholder markers: an insertion at index 1
// gives it ordinary markers, or (on the axis) is that point.
class DrawingCommands : public PointCommands {
protected:
    std::shared_ptr<SubreflectorLinear> start()
    {
        m_horn = Horn::create(nullptr, combined({waveguide(10, 100)}));
        m_reflector = make("piecewise_linear_reflector", "reflector");
        const auto s = SubreflectorLinear::createForDrawing(m_horn, m_reflector);
        m_horn->setSubreflector(s);
        s->cursorMoved(metres(0.02, 0.01));
        return s;
    }
    zoral::link::ClassBasePtr m_reflector;
};

TEST_F(DrawingCommands, OnTheAxisTheFirstInsertionIsALoneReplacement)
{
    const auto s = start();
    const ControlPoint former = s->controlPoint(0);
    QUndoCommand* command = CommandInsertRemoveControlPoint::createInsert(1, s, metres(-0.01, 0));
    ASSERT_TRUE(dynamic_cast<CommandReplaceControlPoint*>(command));
    EXPECT_EQ(command->childCount(), 0);
    EXPECT_EQ(command->text(), "insert control point");  // the history names what the user did
    m_stack.push(command);
    EXPECT_EQ(s->count(), 3);
    EXPECT_EQ(s->controlPoint(0).upper->kind(), kControlPointMarker);
    EXPECT_EQ(s->pointPosition(0).x().value(), 0.0);  // never before the aperture plane
    EXPECT_EQ(s->pointPosition(0).y().value(), 0.0);
    const auto& rows = members::rows2Of(m_reflector, "nodes");
    EXPECT_EQ(rows[0][0].value(), 0.0);  // the replaced point is written to the object
    m_stack.undo();
    EXPECT_EQ(s->controlPoint(0).upper, former.upper);
    EXPECT_EQ(s->count(), 3);
}

TEST_F(DrawingCommands, OffTheAxisTheFirstInsertionIsAGroupOfReplacementAndInsertion)
{
    const auto s = start();
    const ControlPoint former = s->controlPoint(0);
    const kavro::UnnnnPoint first = s->pointPosition(0);
    // 1e-12 m is off the axis: the comparison is exact.
    for (double r : {0.015, 1e-12}) {
        SCOPED_TRACE(r);
        QUndoCommand* command = CommandInsertRemoveControlPoint::createInsert(1, s, metres(0.02, r));
        ASSERT_EQ(command->childCount(), 2);
        EXPECT_EQ(command->text(), "insert control point");
        EXPECT_TRUE(dynamic_cast<const CommandReplaceControlPoint*>(command->child(0)));
        EXPECT_TRUE(dynamic_cast<const CommandInsertRemoveControlPoint*>(command->child(1)));
        m_stack.push(command);
        EXPECT_EQ(s->count(), 4);
        EXPECT_EQ(s->controlPoint(0).upper->kind(), kControlPointMarker);
        EXPECT_EQ(s->pointPosition(0).x().value(), first.x().value());  // where it stood
        EXPECT_EQ(s->pointPosition(1).y().value(), r);
        m_stack.undo();  // one step: the new point goes and the first gets its former markers
        EXPECT_EQ(s->count(), 3);
        EXPECT_EQ(s->controlPoint(0).upper, former.upper);
    }
    // With ordinary markers on the first point an insertion at index 1 is a plain one, even on
    // the axis.
    m_stack.push(CommandInsertRemoveControlPoint::createInsert(1, s, metres(0.02, 0.015)));
    QUndoCommand* plain = CommandInsertRemoveControlPoint::createInsert(1, s, metres(0.03, 0));
    EXPECT_TRUE(dynamic_cast<CommandInsertRemoveControlPoint*>(plain));
    delete plain;
}

TEST_F(DrawingCommands, ClicksFixPointsInFrontOfThePlaceholdersAndFinishingIsUndoneWithTheMacro)
{
    const auto s = start();
    m_stack.beginMacro("Create subreflector");
    m_stack.push(SubreflectorLinear::drawPointCommand(s, metres(0.02, 0.01)));  // first point on the axis below
    m_stack.push(SubreflectorLinear::drawPointCommand(s, metres(0.03, 0.02)));
    ASSERT_EQ(s->count(), 5);  // two fixed besides the first, then follower and closer
    EXPECT_TRUE(s->isPlaceholder(3));
    EXPECT_TRUE(s->isPlaceholder(4));
    s->finishDrawing(true);
    m_stack.endMacro();
    const auto finished = [&] {
        std::vector<std::pair<double, double>> out;
        for (const auto& row : members::rows2Of(m_reflector, "nodes"))
            out.emplace_back(row[0].value(), row[1].value());
        return out;
    };
    // In the default unit (cm): (2, 0), (2, 1), (3, 2) and the closing point on the axis below the
    // last cursor position.
    const std::vector<std::pair<double, double>> expected{{2, 0}, {2, 1}, {3, 2}, {3, 0}};
    ASSERT_EQ(finished().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(finished()[i].first, expected[i].first, 1e-12);
        EXPECT_NEAR(finished()[i].second, expected[i].second, 1e-12);
    }
    m_stack.undo();
    EXPECT_TRUE(s->isPlaceholder(0));
    m_stack.redo();
    ASSERT_EQ(s->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(s->isPlaceholder(i));
    EXPECT_EQ(finished().size(), expected.size());
}

}  // namespace
