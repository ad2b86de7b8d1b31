// views_edit_test.cpp — editing in the 2D view without a display: the move and group commands and
// their undo, picking of outlines and markers, select clicks, marker drags that become one undo
// step restoring the section objects exactly, the context menu's actions, and insert mode.
#include "HornWidgetGL.h"
#include "Marker.h"
#include "MoveCommands.h"
#include "Picking.h"
#include "views_edit_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace views_test;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

// A command that writes its name into a log when done and undone.
class Logged : public QUndoCommand {
public:
    Logged(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void redo() override { m_log.push_back("redo " + m_name); }
    void undo() override { m_log.push_back("undo " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

}  // namespace

TEST(MoveCommands, GroupRedoesInOrderAndUndoesInReverse)
{
    std::vector<std::string> log;
    QUndoStack stack;
    CommandGroup* group = newCommandGroup("remove sections");
    group->addCommand(new Logged(log, "a"));
    group->addCommand(new Logged(log, "b"));
    group->addCommand(new Logged(log, "c"));
    EXPECT_EQ(group->text(), "remove sections");
    EXPECT_EQ(group->id(), -1);
    stack.push(group);
    stack.undo();
    stack.redo();
    EXPECT_EQ(log, (std::vector<std::string>{"redo a", "redo b", "redo c", "undo c", "undo b", "undo a", "redo a",
                                             "redo b", "redo c"}));
    // An empty group does nothing either way.
    CommandGroup* empty = newCommandGroup("nothing");
    stack.push(empty);
    stack.undo();
    EXPECT_EQ(log.size(), 9u);
}

TEST(MoveCommands, ClippedMoveIsUndoneExactlyAndRedoneAsApplied)
{
    TwoSections f;
    const HornModulePtr module = f.horn->moduleAt(0);
    const kavro::UnnnnPoint before = module->position();
    // A module moves only along the axis: the radial part of the displacement is dropped.
    auto* command = new CommandMove(module, before, at(5, 3));
    EXPECT_EQ(command->text(), "Move object");
    QUndoStack stack;
    stack.push(command);
    EXPECT_NEAR(module->position().x().value(), before.x().value() + 0.005, 1e-15);
    EXPECT_EQ(module->position().y().value(), before.y().value());
    stack.undo();
    EXPECT_EQ(module->position().x().value(), before.x().value());
    EXPECT_EQ(module->position().y().value(), before.y().value());
    // The displacement kept is the one that was in effect.
    EXPECT_NEAR(command->displacement().x().value(), 0.005, 1e-15);
    EXPECT_EQ(command->displacement().y().value(), 0);
    stack.redo();
    EXPECT_NEAR(module->position().x().value(), before.x().value() + 0.005, 1e-15);
    // A one-shot displacement replaces the stored one for a single redo.
    stack.undo();
    command->setPendingDisplacement(at(1, 0));
    stack.redo();
    EXPECT_NEAR(module->position().x().value(), before.x().value() + 0.001, 1e-15);
}

TEST(MoveCommands, MoveToTargetOfMarkersAndOfWhatCannotMove)
{
    TwoSections f;
    const auto original = f.dimensions();
    // A module is no drag handle: the command changes nothing either way.
    const HornModulePtr module = f.horn->moduleAt(0);
    EXPECT_FALSE(isMovable(*module));
    CommandMove2 still(module, at(-150, 15), at(-140, 15));
    still.redo();
    EXPECT_EQ(f.dimensions(), original);
    still.undo();
    EXPECT_EQ(f.dimensions(), original);

    // The joint marker: both neighbours follow the target, and undo puts every dimension back.
    const MarkerPtr joint = module->markers()[1];
    ASSERT_TRUE(isMovable(*joint));
    CommandMove2 move(joint, at(-100, 20), at(-100, 20));
    EXPECT_NEAR(move.start().x().value(), -0.1, 1e-15);
    EXPECT_NEAR(move.start().y().value(), 0.02, 1e-15);
    move.setTarget(at(-95, 16));
    move.redo();
    EXPECT_NEAR(members::unitOf(f.p1, "output_radius").value(), 0.016, 1e-15);
    EXPECT_NEAR(members::unitOf(f.p2, "input_radius").value(), 0.016, 1e-15);
    EXPECT_NEAR(members::unitOf(f.p1, "length").value(), 0.105, 1e-15);
    EXPECT_NEAR(members::unitOf(f.p2, "length").value(), 0.095, 1e-15);
    move.undo();
    for (const auto& [name, value] : f.dimensions())
        EXPECT_DOUBLE_EQ(value, original.at(name)) << name;
    EXPECT_NEAR(joint->absolutePoint().x().value(), -0.1, 1e-15);
}

// Drags that lengthen or shorten a module move the modules behind it along the axis; the drag
// positions are horn coordinates, so undo and redo of every marker's drag give the dimensions back
// exactly, whichever module's length it changed.
TEST(MoveCommands, EveryMarkerDragUndoesExactlyWhateverLengthItChanges)
{
    TwoSections f;
    const auto original = f.dimensions();
    for (int m = 0; m < 2; ++m) {
        const std::vector<MarkerPtr> markers = f.horn->moduleAt(m)->markers();
        for (std::size_t i = 0; i < markers.size(); ++i) {
            if (!isMovable(*markers[i]))
                continue;
            SCOPED_TRACE("module " + std::to_string(m) + " marker " + std::to_string(i));
            const kavro::UnnnnPoint from = dragPosition(*markers[i]);
            CommandMove2 move(markers[i], from, from);
            const double z = from.x().value() * 1000, r = from.y().value() * 1000;
            for (const double dz : {-7.0, 3.0}) {
                move.setTarget(at(z + dz, r + (r >= 0 ? 1.5 : -1.5)));
                move.redo();  // as while dragging: several targets before the last
            }
            const auto dragged = f.dimensions();
            EXPECT_NE(dragged, original);
            move.undo();
            for (const auto& [name, value] : f.dimensions())
                EXPECT_DOUBLE_EQ(value, original.at(name)) << name;
            move.redo();
            for (const auto& [name, value] : f.dimensions())
                EXPECT_DOUBLE_EQ(value, dragged.at(name)) << name;
            move.undo();
        }
    }
}

TEST(Picking, OutlinesAndTheirMirrorImagesAndMarkersOfTheSelection)
{
    TwoSections f;
    const double box = 0.001;
    EXPECT_EQ(zoral::views::pickObject(f.horn, QPointF(-0.15, 0.015), box), f.horn->moduleAt(0));
    EXPECT_EQ(zoral::views::pickObject(f.horn, QPointF(-0.05, -0.025), box), f.horn->moduleAt(1));
    EXPECT_EQ(zoral::views::pickObject(f.horn, QPointF(-0.05, 0.0), box), nullptr);  // inside the horn
    EXPECT_EQ(zoral::views::pickObject(nullptr, QPointF(), box), nullptr);
    // Nothing selected shows no markers; a selected module shows its four ends.
    EXPECT_TRUE(zoral::views::shownMarkers({}).empty());
    const std::vector<MarkerPtr> markers = zoral::views::shownMarkers({f.horn->moduleAt(0)});
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(zoral::views::pickMarker(markers, QPointF(-0.1004, 0.0197), box), f.horn->moduleAt(0)->markers()[1]);
    EXPECT_EQ(zoral::views::pickMarker(markers, QPointF(-0.1, -0.0203), box), f.horn->moduleAt(0)->markers()[3]);
    EXPECT_EQ(zoral::views::pickMarker(markers, QPointF(-0.15, 0.015), box), nullptr);
    // A selected marker keeps its owner's markers in view.
    EXPECT_EQ(zoral::views::shownMarkers({markers[1]}).size(), 4u);
}

TEST_F(EditView, ClickSelectsTheOutlineUnderTheCursorAndEmptySpaceSelectsNothing)
{
    QSignalSpy selections(&view, &HornWidgetGL::selectionChanged);
    click(pixel(-150, 15));
    ASSERT_EQ(view.selection().size(), 1u);
    EXPECT_EQ(view.selection().front(), fixture.horn->moduleAt(0));
    // The horn is open: the ends of both its sections are shown, the selected one's among them.
    std::vector<MarkerPtr> ends = fixture.horn->moduleAt(0)->markers();
    for (const MarkerPtr& m : fixture.horn->moduleAt(1)->markers())
        ends.push_back(m);
    EXPECT_EQ(view.shownMarkers(), ends);
    // The mirror image below the axis picks the same module.
    click(pixel(-50, -25));
    ASSERT_EQ(view.selection().size(), 1u);
    EXPECT_EQ(view.selection().front(), fixture.horn->moduleAt(1));
    click(pixel(-50, 0));
    EXPECT_TRUE(view.selection().empty());
    EXPECT_EQ(selections.count(), 3);
    EXPECT_EQ(view.state(), MouseIdle);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(EditView, MarkerDragIsOneUndoStepThatRestoresTheSections)
{
    const auto original = fixture.dimensions();
    click(pixel(-150, 15));
    const QPoint to = pixel(-90, 14);
    const QPointF target = view.window().toModel(to.x(), to.y());
    drag(pixel(-100, 20), to);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Move object");
    EXPECT_EQ(view.state(), MouseIdle);
    EXPECT_NEAR(members::unitOf(fixture.p1, "output_radius").value(), target.y(), 1e-12);
    EXPECT_NEAR(members::unitOf(fixture.p2, "input_radius").value(), target.y(), 1e-12);
    EXPECT_NEAR(members::unitOf(fixture.p1, "length").value(), 0.2 + target.x(), 1e-12);
    const auto dragged = fixture.dimensions();
    stack.undo();
    for (const auto& [name, value] : fixture.dimensions())
        EXPECT_DOUBLE_EQ(value, original.at(name)) << name;
    stack.redo();
    for (const auto& [name, value] : fixture.dimensions())
        EXPECT_DOUBLE_EQ(value, dragged.at(name)) << name;

    // The mirrored marker below the axis, dragged down, widens the input radius.
    stack.undo();
    click(pixel(-150, 15));
    drag(pixel(-200, -10), pixel(-200, -12));
    ASSERT_EQ(stack.count(), 1);  // the undone drag is replaced
    EXPECT_GT(members::unitOf(fixture.p1, "input_radius").value(), 0.0115);
    EXPECT_EQ(members::unitOf(fixture.p2, "input_radius").value(), original.at("p2.input_radius"));
}

TEST_F(EditView, DragOfWhatCannotMoveChangesNothing)
{
    const auto original = fixture.dimensions();
    click(pixel(-150, 15));
    drag(pixel(-150, 15), pixel(-120, 25));  // the module's wall, not a marker
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(fixture.dimensions(), original);
    drag(pixel(-50, 0), pixel(-40, 5));  // empty space
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(fixture.dimensions(), original);
}

TEST_F(EditView, ContextMenuOffersThePickedObjectsActionsAndPushesTheirCommands)
{
    std::vector<TObjectPtr> offeredFor;
    kavro::UnnnnPoint clicked;
    view.setContextActionSource([&](const TObjectPtr& object, QActionGroup* group) {
        offeredFor.push_back(object);
        auto* shift = new QAction("Shift", group);
        shift->setData(QVariant::fromValue(ActionCallback([&](const TObjectPtr& o, const kavro::UnnnnPoint& p) {
            clicked = p;
            return static_cast<QUndoCommand*>(new CommandMove(o, o->position(), at(1, 0)));
        })));
        auto* nothing = new QAction("Nothing", group);
        nothing->setData(QVariant::fromValue(
            ActionCallback([](const TObjectPtr&, const kavro::UnnnnPoint&) -> QUndoCommand* { return nullptr; })));
        new QAction("No callback", group);
    });
    // Empty space: no menu, nobody asked.
    click(pixel(-50, 0), Qt::RightButton);
    EXPECT_TRUE(offeredFor.empty());
    EXPECT_TRUE(view.contextMenu()->actions().isEmpty());

    click(pixel(-150, 15), Qt::RightButton);
    ASSERT_EQ(offeredFor.size(), 1u);
    EXPECT_EQ(offeredFor[0], fixture.horn->moduleAt(0));
    EXPECT_EQ(view.state(), MouseIdle);
    const QList<QAction*> actions = view.contextMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    actions[1]->trigger();  // a callback without a command
    actions[2]->trigger();  // no callback at all
    EXPECT_EQ(stack.count(), 0);
    const double z = fixture.horn->moduleAt(0)->position().x().value();
    actions[0]->trigger();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_NEAR(fixture.horn->moduleAt(0)->position().x().value(), z + 0.001, 1e-15);
    EXPECT_NEAR(clicked.x().value(), -0.15, 0.002);
    // A second menu replaces the first one's actions.
    click(pixel(-50, 25), Qt::RightButton);
    EXPECT_EQ(view.contextMenu()->actions().size(), 3);
    EXPECT_EQ(view.contextActions()->actions().size(), 3);
    view.contextMenu()->hide();
}

TEST_F(EditView, InsertModePutsSectionsAtTheNearestJointAndEscapeLeavesWithoutInserting)
{
    QSignalSpy left(&view, &HornWidgetGL::leftInsertMode);
    const zoral::link::ClassBasePtr extra = combined({waveguide(20, 50, 2, "w")}, 2, "extra");
    auto& sections = *members::member(fixture.horn->object(), "horn_sections").references;

    // Escape: out of insert mode, nothing inserted, the sections still waiting.
    view.startInsertMode(true, extra);
    EXPECT_EQ(view.state(), MouseInsert);
    EXPECT_TRUE(view.insertFlag());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(view.state(), MouseIdle);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(view.insertGeometry(), extra);
    EXPECT_EQ(stack.count(), 0);
    // Outside insert mode the view leaves keys to its parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &other);
    EXPECT_FALSE(other.isAccepted());

    // A click near the joint at -100 mm puts the waveguide between the two sections.
    view.startInsertMode(false, extra);
    mouse(QEvent::MouseMove, pixel(-97, 3));
    EXPECT_NEAR(view.insertPosition(), -0.1, 1e-12);
    EXPECT_EQ(view.state(), MouseInsert);
    click(pixel(-97, 3));
    EXPECT_EQ(view.state(), MouseIdle);
    EXPECT_EQ(left.count(), 2);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "insert section(s)");
    EXPECT_EQ(view.insertGeometry(), nullptr);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1]->name(), "w");
    ASSERT_EQ(fixture.horn->moduleCount(), 3);
    EXPECT_NEAR(fixture.horn->length().value(), 0.25, 1e-15);
    stack.undo();
    EXPECT_EQ(sections.size(), 2u);
    EXPECT_EQ(fixture.horn->moduleCount(), 2);
    EXPECT_NEAR(fixture.horn->length().value(), 0.2, 1e-15);
    stack.redo();
    EXPECT_EQ(fixture.horn->moduleCount(), 3);
}
