// app_marker_looks_test.cpp — the colours and the size of the 2D view's markers, through the main
// window on a real X server (Xvfb with Mesa) with the real zoral-analysis and the example project:
// black glyphs whose half-size is the marker size of the preferences, the picked one red.
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "Marker.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "app_example_fixture.h"
#include "app_test_support.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
using namespace app_test;

namespace {

struct MarkerLooks : ExampleOpen {
    static QImage picture(views::HornWidgetGL* view)
    {
        settleEvents();
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    static QPoint pixelOf(views::HornWidgetGL* view, const MarkerPtr& m)
    {
        const QPointF p = m->absolutePoint().toPointF();
        return view->window().toPixel(p.x(), p.y()).toPoint();
    }
    // Pixels of the colour outside the square of the given half-width around p.
    static int outside(const QImage& image, QPoint p, int half, const std::function<bool(QRgb)>& wanted)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (std::abs(x - p.x()) > half || std::abs(y - p.y()) > half) && wanted(image.pixel(x, y));
        return n;
    }
};

}  // namespace

// At the default marker size of 4 pixels the ends of the sections are black squares 8 pixels wide
// and the exterior's points black diamonds reaching 4 pixels out; nothing is red or blue. A click on a
// marker picks it: it alone turns red, the rest stay black; a click on empty space makes it black.
TEST_F(MarkerLooks, MarkersAreBlackGlyphsOfTwiceTheMarkerSizeAndThePickedOneRed)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn->exterior());
    ASSERT_DOUBLE_EQ(view->markerSize(), 4.0);
    const QImage drawn = picture(view);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_markers_black.png"));
    EXPECT_EQ(countPixels(drawn, isRed), 0);
    EXPECT_EQ(countPixels(drawn, isBlue), 0);

    for (int i = 0; i < horn->moduleCount(); ++i)
        for (const MarkerPtr& m : horn->moduleAt(i)->markers())
            if (m->kind() == kEndMarker || m->kind() == kMirroredEndMarker) {
                EXPECT_TRUE(filledAround(drawn, pixelOf(view, m), 3, isBlack)) << "module " << i;
            }
    // The feed's upper input end has empty space to its left, above and below it: the square
    // covers 3 pixels out and its corners, not 7.
    const MarkerPtr input = horn->moduleAt(0)->markers().at(0);
    const QPoint p = pixelOf(view, input);
    for (const QPoint d : {QPoint(-3, 0), QPoint(0, -3), QPoint(0, 3), QPoint(-3, -3), QPoint(-3, 3)})
        EXPECT_TRUE(isBlack(drawn.pixel(p + d))) << d.x() << ", " << d.y();
    for (const QPoint d : {QPoint(-7, 0), QPoint(0, -7), QPoint(0, 7), QPoint(-7, -7), QPoint(-7, 7)})
        EXPECT_FALSE(isBlack(drawn.pixel(p + d))) << d.x() << ", " << d.y();
    // A diamond of the same half-size: inked 2 pixels up and down, not in its corner box.
    const MarkerPtr node = horn->exterior()->markers().at(2);  // node 1, above the axis
    const QPoint q = pixelOf(view, node);
    EXPECT_TRUE(isBlack(drawn.pixel(q)));
    EXPECT_TRUE(isBlack(drawn.pixel(q + QPoint(0, -2))));
    EXPECT_TRUE(isBlack(drawn.pixel(q + QPoint(0, 2))));
    EXPECT_FALSE(isBlack(drawn.pixel(q + QPoint(-3, -3))));
    EXPECT_FALSE(isBlack(drawn.pixel(q + QPoint(-3, 3))));
    EXPECT_FALSE(isBlack(drawn.pixel(q + QPoint(0, -6))));

    // The feed's input end clicked: the picked marker is drawn red, alone.
    sendClick(view, p);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), input);
    const QImage picked = picture(view);
    ASSERT_TRUE(picked.save(QString(SCREENSHOT_DIR) + "/horn_2d_marker_picked_red.png"));
    EXPECT_TRUE(filledAround(picked, p, 3, isRed));
    EXPECT_FALSE(isRed(picked.pixel(p + QPoint(-7, 0))));
    EXPECT_EQ(outside(picked, p, 5, isRed), 0);
    const MarkerPtr output = horn->moduleAt(0)->markers().at(1);
    EXPECT_TRUE(filledAround(picked, pixelOf(view, output), 3, isBlack));

    // The exterior's node clicked: its diamond turns red and the feed's end is black again.
    sendClick(view, q);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), node);
    const QImage diamond = picture(view);
    ASSERT_TRUE(diamond.save(QString(SCREENSHOT_DIR) + "/horn_2d_point_picked_red.png"));
    EXPECT_TRUE(isRed(diamond.pixel(q)));
    EXPECT_TRUE(isRed(diamond.pixel(q + QPoint(0, -2))));
    EXPECT_TRUE(isRed(diamond.pixel(q + QPoint(0, 2))));
    EXPECT_FALSE(isRed(diamond.pixel(q + QPoint(-3, -3))));
    EXPECT_EQ(outside(diamond, q, 5, isRed), 0);
    EXPECT_TRUE(filledAround(diamond, p, 3, isBlack));

    // Empty space clicked: nothing is red.
    sendClick(view, QPoint(3, 3));
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(countPixels(picture(view), isRed), 0);
}

// The marker size of the preferences is the glyph's half-size: at 10 pixels the ends are squares 20
// pixels wide and the points diamonds 20 pixels tall.
TEST_F(MarkerLooks, TheMarkerSizeIsTheGlyphsHalfSize)
{
    QSettings().setValue("MainWindow/markersize", 10.0);
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const QImage drawn = picture(view);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_markers_size_10.png"));
    const QPoint p = pixelOf(view, horn->moduleAt(0)->markers().at(0));
    EXPECT_TRUE(filledAround(drawn, p, 9, isBlack));
    for (const QPoint d : {QPoint(-9, 0), QPoint(0, -9), QPoint(0, 9), QPoint(-9, -9), QPoint(-9, 9)})
        EXPECT_TRUE(isBlack(drawn.pixel(p + d))) << d.x() << ", " << d.y();
    for (const QPoint d : {QPoint(-12, 0), QPoint(0, -12), QPoint(0, 12), QPoint(-12, -12), QPoint(-12, 12)})
        EXPECT_FALSE(isBlack(drawn.pixel(p + d))) << d.x() << ", " << d.y();
    // The exterior's first node: a diamond reaching 10 pixels up and down, its corner box empty.
    const QPoint q = pixelOf(view, horn->exterior()->markers().at(2));
    for (const QPoint d : {QPoint(0, -8), QPoint(0, 8), QPoint(-3, -3), QPoint(-3, 3)})
        EXPECT_TRUE(isBlack(drawn.pixel(q + d))) << d.x() << ", " << d.y();
    for (const QPoint d : {QPoint(0, -13), QPoint(0, 13), QPoint(-7, -7), QPoint(-7, 7)})
        EXPECT_FALSE(isBlack(drawn.pixel(q + d))) << d.x() << ", " << d.y();
}

// The flare converted to a five-point spline from its context menu: the spline's inner points are
// black diamonds on the wall, and a click on one picks it but leaves it black.
TEST_F(MarkerLooks, ASplinesPointsStayBlackWhenPicked)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int flare = horn->moduleCount() - 1;
    const Outline wall = horn->moduleAt(flare)->outlinePoints();
    const QPointF onWall = wall.at(wall.size() / 2) + QPointF(horn->moduleAt(flare)->absolutePosition().x().value() -
                                                                  horn->moduleAt(flare)->position().x().value(),
                                                              0);
    const QPoint wallPixel = view->window().toPixel(onWall.x(), onWall.y()).toPoint();
    sendClick(view, wallPixel);
    QMouseEvent press(QEvent::MouseButtonPress, wallPixel, view->mapToGlobal(wallPixel), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, wallPixel, view->mapToGlobal(wallPixel), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    QAction* convert = nullptr;
    for (QAction* a : view->contextActions()->actions())
        if (a->text() == "Convert to spline profile")
            convert = a;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->hide();
    ASSERT_TRUE(convert);
    ModalAnswers answers;
    answers.once<editing::ConvertToSpline>([](editing::ConvertToSpline& d) {
        d.spinBox()->setValue(5);
        d.findChild<QPushButton*>("okButton_2")->click();
    });
    convert->trigger();
    settleEvents();
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(horn->moduleAt(flare)->profile());
    ASSERT_TRUE(spline);
    MarkerPtr point;
    for (const MarkerPtr& m : spline->markers())
        if (m->kind() == kSplinePointMarker && m->absolutePoint().y().value() > 0) {
            point = m;
            break;
        }
    ASSERT_TRUE(point) << "the spline has no inner point above the axis";
    const QPoint p = pixelOf(view, point);
    sendClick(view, p);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), point);
    const QImage drawn = picture(view);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_spline_point_picked.png"));
    EXPECT_TRUE(isBlack(drawn.pixel(p)));
    EXPECT_TRUE(isBlack(drawn.pixel(p + QPoint(0, -2))));
    EXPECT_TRUE(isBlack(drawn.pixel(p + QPoint(0, 2))));
    EXPECT_EQ(countPixels(drawn, isRed), 0);
}
