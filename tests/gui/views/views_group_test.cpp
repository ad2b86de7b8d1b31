// views_group_test.cpp — groups in the 2D view without a display: the open flag and how members
// hand opening and closing to their group, picking in which a closed group stands for its members
// (nested groups too), the markers open groups show, and the select clicks that open the group of
// what was clicked and close it again on empty space, with the view's own open and close.
#include "HornWidgetGL.h"
#include "Marker.h"
#include "Picking.h"
#include "views_edit_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace views_test;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

// A group of the test's own: its members are whatever it is given.
class Group : public TObject {
public:
    bool isGroup() const override { return true; }
    void add(const TObjectPtr& child)
    {
        appendChild(child);
        child->setParent(sharedFromThis());
    }
};

// A plain node with a straight wall at radius r from z = 0 to z = 0.1 m.
class Wall : public TObject {
public:
    explicit Wall(double r) : m_r(r) {}
    Outline outlinePoints() const override { return {QPointF(0, m_r), QPointF(0.1, m_r)}; }

private:
    double m_r;
};

// root (open) holds wall a at 50 mm and group inner (closed); inner holds walls b at 20 mm and
// c at 30 mm and group deep (closed), which holds wall d at 40 mm. Every node has one end marker.
struct Nested {
    Nested()
    {
        root->add(a);
        root->add(inner);
        inner->add(b);
        inner->add(c);
        inner->add(deep);
        deep->add(d);
        for (const TObjectPtr& node : {TObjectPtr(root), TObjectPtr(inner), TObjectPtr(deep), a, b, c, d})
            node->addMarker(MarkerManager::createEndMarker(node));
        root->open();
    }
    std::shared_ptr<Group> root = makeNode<Group>(), inner = makeNode<Group>(), deep = makeNode<Group>();
    TObjectPtr a = makeNode<Wall>(0.05), b = makeNode<Wall>(0.02), c = makeNode<Wall>(0.03), d = makeNode<Wall>(0.04);
    // What a click on the wall at radius r (metres) picks.
    TObjectPtr at(double r) const { return zoral::views::pickObject(root, QPointF(0.05, r), 0.001); }
};

}  // namespace

TEST(Groups, OpenFlagBelongsToGroupsAndMembersHandOpeningAndClosingToTheirGroup)
{
    Nested n;
    EXPECT_TRUE(n.root->isOpen());
    EXPECT_FALSE(n.inner->isOpen());
    EXPECT_FALSE(n.b->isOpen());  // a member answers for its group
    EXPECT_TRUE(n.a->isOpen());
    EXPECT_TRUE(n.b->canOpen());
    EXPECT_FALSE(n.b->canClose());
    // A member opens its group once; the second time nothing changes.
    EXPECT_TRUE(n.b->open());
    EXPECT_TRUE(n.inner->isOpen());
    EXPECT_FALSE(n.c->open());
    EXPECT_FALSE(n.inner->canOpen());
    EXPECT_TRUE(n.c->canClose());
    // A member of the inner group closes only its own group, not the ones around it.
    EXPECT_TRUE(n.d->open());
    EXPECT_TRUE(n.d->close());
    EXPECT_FALSE(n.deep->isOpen());
    EXPECT_TRUE(n.inner->isOpen());
    EXPECT_TRUE(n.b->close());
    EXPECT_FALSE(n.inner->isOpen());
    EXPECT_FALSE(n.b->close());

    // A node in no group can be neither opened nor closed.
    const TObjectPtr alone = makeNode<Wall>(0.01);
    EXPECT_FALSE(alone->open());
    EXPECT_FALSE(alone->close());
    EXPECT_FALSE(alone->canOpen());
    EXPECT_FALSE(alone->canClose());
    EXPECT_FALSE(alone->isOpen());
}

TEST(Groups, ClosedGroupIsPickedForEveryWallInsideItAndOpenedOneLetsThePickThrough)
{
    Nested n;
    struct Row {
        const char* state;
        std::function<void()> set;
        std::vector<TObjectPtr> expected;  // picks of the walls a, b, c, d
    };
    const std::vector<Row> rows = {
        {"inner closed", [] {}, {n.a, n.inner, n.inner, n.inner}},
        {"inner open, deep closed", [&] { n.inner->open(); }, {n.a, n.b, n.c, n.deep}},
        {"both open", [&] { n.deep->open(); }, {n.a, n.b, n.c, n.d}},
        // The outermost closed group answers, whatever is open inside it.
        {"root closed", [&] { n.root->close(); }, {n.root, n.root, n.root, n.root}},
        {"root open, inner closed, deep open",
         [&] {
             n.root->open();
             n.inner->close();
         },
         {n.a, n.inner, n.inner, n.inner}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.set();
        EXPECT_EQ(n.at(0.05), row.expected[0]);
        EXPECT_EQ(n.at(0.02), row.expected[1]);
        EXPECT_EQ(n.at(0.03), row.expected[2]);
        EXPECT_EQ(n.at(0.04), row.expected[3]);
        EXPECT_EQ(n.at(0.01), nullptr);  // empty space stays empty
    }
}

TEST(Groups, ClosedGroupShowsItsOwnMarkersAndOpenGroupItsMembers)
{
    Nested n;
    const auto marker = [](const TObjectPtr& node) { return node->markers().front(); };
    using zoral::views::drawnMarkers;
    EXPECT_EQ(drawnMarkers(n.root), (std::vector<MarkerPtr>{marker(n.a), marker(n.inner)}));
    n.inner->open();
    EXPECT_EQ(drawnMarkers(n.root), (std::vector<MarkerPtr>{marker(n.a), marker(n.b), marker(n.c), marker(n.deep)}));
    n.deep->open();
    EXPECT_EQ(drawnMarkers(n.root), (std::vector<MarkerPtr>{marker(n.a), marker(n.b), marker(n.c), marker(n.d)}));
    n.root->close();
    EXPECT_EQ(drawnMarkers(n.root), (std::vector<MarkerPtr>{marker(n.root)}));
    EXPECT_TRUE(drawnMarkers(nullptr).empty());

    // The horn starts open and shows the ends of its sections; closed, it shows none of them.
    TwoSections f;
    EXPECT_TRUE(f.horn->isOpen());
    std::vector<MarkerPtr> ends = f.horn->moduleAt(0)->markers();
    for (const MarkerPtr& m : f.horn->moduleAt(1)->markers())
        ends.push_back(m);
    EXPECT_EQ(drawnMarkers(f.horn), ends);
    f.horn->close();
    EXPECT_TRUE(drawnMarkers(f.horn).empty());
}

TEST_F(EditView, ClicksOpenTheGroupOfWhatWasClickedAndEmptySpaceClosesIt)
{
    const HornPtr horn = fixture.horn;
    const TObjectPtr s1 = horn->moduleAt(0), s2 = horn->moduleAt(1);
    QSignalSpy selections(&view, &HornWidgetGL::selectionChanged);
    struct Row {
        const char* what;
        QPoint where;
        TObjectPtr selected;  // null: nothing
        bool open;
        std::size_t markers;
    };
    const QPoint wall1 = pixel(-150, 15), mirrored2 = pixel(-50, -25), inside = pixel(-50, 0);
    const std::vector<Row> rows = {
        {"wall of the open horn", wall1, s1, true, 8},
        {"empty space", inside, nullptr, false, 0},
        {"wall of the closed horn", mirrored2, horn, true, 8},
        {"the same wall, horn open", mirrored2, s2, true, 8},
        {"empty space again", inside, nullptr, false, 0},
        {"empty space with nothing worked on", inside, nullptr, false, 0},
        {"wall of the closed horn again", wall1, horn, true, 8},
    };
    int emitted = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        click(row.where);
        ++emitted;
        if (row.selected) {
            ASSERT_EQ(view.selection().size(), 1u);
            EXPECT_EQ(view.selection().front(), row.selected);
        } else {
            EXPECT_TRUE(view.selection().empty());
        }
        EXPECT_EQ(horn->isOpen(), row.open);
        EXPECT_EQ(view.shownMarkers().size(), row.markers);
        EXPECT_EQ(selections.count(), emitted);
        EXPECT_EQ(view.state(), MouseIdle);
    }
    EXPECT_EQ(stack.count(), 0);  // opening and closing are no edits
}

TEST_F(EditView, EmptySpaceLeavesTheHornOpenWhenNothingWasWorkedOnAndAfterAMarkerDragClosesIt)
{
    click(pixel(-50, 0));
    EXPECT_TRUE(fixture.horn->isOpen());
    // A drag of the joint marker of the open horn, then a click on empty space.
    drag(pixel(-100, 20), pixel(-95, 18));
    ASSERT_EQ(stack.count(), 1);
    click(pixel(-50, 0));
    EXPECT_FALSE(fixture.horn->isOpen());
    EXPECT_TRUE(view.selection().empty());
    // Closed, the horn offers no marker to drag: the same press picks the horn and moves nothing.
    const auto before = fixture.dimensions();
    drag(view.window()
             .toPixel(fixture.horn->moduleAt(0)->markers()[1]->absolutePoint().x().value(),
                      fixture.horn->moduleAt(0)->markers()[1]->absolutePoint().y().value())
             .toPoint(),
         pixel(-90, 25));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(fixture.dimensions(), before);
}

TEST_F(EditView, OpenAndCloseActOnTheObjectWorkedOnAndLeaveNothingSelected)
{
    QSignalSpy selections(&view, &HornWidgetGL::selectionChanged);
    click(pixel(-150, 15));
    EXPECT_EQ(view.groupTarget(), fixture.horn->moduleAt(0));
    EXPECT_TRUE(view.groupTarget()->canClose());
    EXPECT_FALSE(view.groupTarget()->canOpen());
    view.onClose();
    EXPECT_FALSE(fixture.horn->isOpen());
    EXPECT_TRUE(view.selection().empty());
    EXPECT_EQ(view.groupTarget(), nullptr);
    EXPECT_EQ(selections.count(), 2);
    // Nothing worked on: neither does anything.
    view.onOpen();
    view.onClose();
    EXPECT_FALSE(fixture.horn->isOpen());
    // The sections selected while the horn is closed: open reaches the horn.
    view.selectAll();
    ASSERT_EQ(view.selection().size(), 2u);
    EXPECT_TRUE(view.groupTarget()->canOpen());
    view.onOpen();
    EXPECT_TRUE(fixture.horn->isOpen());
    EXPECT_TRUE(view.selection().empty());
    // A new tree shown starts with nothing worked on.
    click(pixel(-150, 15));
    view.setObject(fixture.horn);
    EXPECT_EQ(view.groupTarget(), nullptr);
}
