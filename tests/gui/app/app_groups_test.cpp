// app_groups_test.cpp — opening and closing the horn in the main window with the example project
// and the real zoral-analysis: the Edit actions "open" and "close" and when they are enabled, and
// under Xvfb the pictures of the opened horn with its section ends, of the closed horn without them
// and of the whole horn selected by one click.
#include "Horn.h"
#include "Marker.h"
#include "app_example_fixture.h"

#include <QAction>
#include <QResizeEvent>

#include <gtest/gtest.h>

using namespace zoral::app;
using namespace app_test;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

struct ExampleGroups : ExampleOpen {
    // A pixel on the wall of the horn's last section (the flare at the aperture).
    static QPoint wallPixel(HornWidgetGL* view, const Horn& horn)
    {
        const Outline wall = horn.moduleAt(horn.moduleCount() - 1)->outlinePoints();
        const QPointF p = wall.at(wall.size() / 2);
        return view->window().toPixel(p.x(), p.y()).toPoint();
    }
    // A pixel far from every wall: the view's top left corner.
    static QPoint emptyPixel() { return {3, 3}; }
};

// Whether a pixel within 2 of p passes the test.
bool nearPixel(const QImage& picture, QPoint p, bool (*wanted)(QRgb))
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (picture.rect().contains(p + QPoint(dx, dy)) && wanted(picture.pixel(p + QPoint(dx, dy))))
                return true;
    return false;
}

}  // namespace

TEST_F(ExampleGroups, EditOpenAndCloseActOnTheHornOfTheSelectionWhenTheyCan)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    HornWidgetGL* view = gui.geometry().hornView();
    // The view at a size of its own: no display is needed to click into it.
    view->resize(800, 400);
    QResizeEvent resize(QSize(800, 400), QSize());
    QApplication::sendEvent(view, &resize);
    view->zoomExtendsAll();
    QAction* openAction = gui.form().action(ActionId::Open);
    QAction* closeAction = gui.form().action(ActionId::Close);
    const QPoint wall = wallPixel(view, *horn);
    const auto states = [&] { return std::pair{openAction->isEnabled(), closeAction->isEnabled()}; };

    // The opened project's horn is open; with nothing selected there is nothing to open or close.
    EXPECT_TRUE(horn->isOpen());
    EXPECT_EQ(states(), std::pair(false, false));
    sendClick(view, wall);
    ASSERT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection().front(), horn->moduleAt(horn->moduleCount() - 1));
    EXPECT_EQ(states(), std::pair(false, true));

    // Close: the horn stands for its sections again and nothing stays selected.
    closeAction->trigger();
    EXPECT_FALSE(horn->isOpen());
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(states(), std::pair(false, false));
    sendClick(view, wall);
    ASSERT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection().front(), horn);  // and the click opened it
    EXPECT_TRUE(horn->isOpen());
    EXPECT_EQ(states(), std::pair(false, true));

    // Sections selected in the closed horn: only open is offered, and it opens the horn.
    closeAction->trigger();
    gui.form().action(ActionId::SelectAll)->trigger();
    ASSERT_EQ(view->selection(), horn->TObject::children());  // the sections and the exterior
    EXPECT_EQ(states(), std::pair(true, false));
    openAction->trigger();
    EXPECT_TRUE(horn->isOpen());
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(states(), std::pair(false, false));
    sendClick(view, wall);
    EXPECT_EQ(view->selection().front(), horn->moduleAt(horn->moduleCount() - 1));
    // Nothing of this is an edit of the project.
    EXPECT_TRUE(gui.project()->isClean());
}

TEST_F(ExampleGroups, ScreenshotsOfTheOpenedHornsMarkersTheClosedHornAndTheHornSelected)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_groups_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    // The section ends above and below the axis, as pixels.
    std::vector<QPoint> ends;
    for (int i = 0; i < horn->moduleCount(); ++i)
        for (const MarkerPtr& m : horn->moduleAt(i)->markers())
            if (m->kind() == kEndMarker || m->kind() == kMirroredEndMarker) {
                const QPointF p = m->absolutePoint().toPointF();
                ends.push_back(view->window().toPixel(p.x(), p.y()).toPoint());
            }
    ASSERT_GE(ends.size(), 4u);
    const auto grab = [&](const char* name) {
        settleEvents();
        const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(picture.save(QString(SCREENSHOT_DIR) + "/" + name));
        return picture;
    };

    // Open, nothing selected: every section end is drawn as a black marker, no wall is red.
    ASSERT_TRUE(horn->isOpen());
    const QImage opened = grab("horn_2d_open_markers.png");
    for (const QPoint& p : ends)
        EXPECT_TRUE(filledAround(opened, p, 2, isBlack)) << p.x() << "," << p.y();
    EXPECT_EQ(countPixels(opened, isRed), 0);

    // A click on a wall, then on empty space: the horn is closed and shows no marker.
    const QPoint wall = wallPixel(view, *horn);
    sendClick(view, wall);
    sendClick(view, emptyPixel());
    ASSERT_FALSE(horn->isOpen());
    const QImage closed = grab("horn_2d_closed.png");
    EXPECT_EQ(filledBlocks(closed, 2, isBlack), 0);  // walls, but no marker's square anywhere
    for (const QPoint& p : ends)
        EXPECT_FALSE(filledAround(closed, p, 2, isBlack)) << p.x() << "," << p.y();
    EXPECT_EQ(countPixels(closed, isRed), 0);
    EXPECT_TRUE(nearPixel(closed, wall, isBlack));  // the wall itself is still drawn

    // One click on the closed horn selects all of it (every wall red, the first section's too) and
    // opens it, so that its markers are back.
    sendClick(view, wall);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), horn);
    const QImage selected = grab("horn_2d_horn_selected.png");
    const Outline first = horn->moduleAt(0)->outlinePoints();
    ASSERT_GE(first.size(), 2u);
    const QPointF onFirst = (first[0] + first[1]) / 2;  // away from the markers at the ends
    EXPECT_TRUE(nearPixel(selected, view->window().toPixel(onFirst.x(), onFirst.y()).toPoint(), isRed));
    EXPECT_TRUE(nearPixel(selected, view->window().toPixel(onFirst.x(), -onFirst.y()).toPoint(), isRed));
    EXPECT_TRUE(nearPixel(selected, wall, isRed));
    for (const QPoint& p : ends)
        EXPECT_TRUE(filledAround(selected, p, 2, isBlack)) << p.x() << "," << p.y();
}
