// app_horn_glyphs_test.cpp — what the 2D view draws besides the walls, through the main window on
// a real X server (Xvfb with Mesa) with the real zoral-analysis and the example project: the
// dielectric-loaded elements of a corrugation list filled in their level colours, and the glyph of
// each kind of marker, and the aperture end dragged along the axis.
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModuleCorrugationList.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "PropertyEditor.h"
#include "app_example_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <tuple>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
using namespace app_test;

namespace {

struct HornGlyphs : ExampleOpen {
    // A right-button press and release at p: the view's context menu for what lies there.
    static void rightClick(views::HornWidgetGL* view, QPoint p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    static void closeMenus()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
    }
    static QAction* contextAction(views::HornWidgetGL* view, const QString& text)
    {
        for (QAction* a : view->contextActions()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // The row of the property editor whose first column reads name; -1 when there is none.
    static int rowNamed(views::DataModel* model, const QString& name)
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, 0), Qt::DisplayRole).toString() == name)
                return r;
        return -1;
    }
    static QImage picture(views::HornWidgetGL* view)
    {
        view->selectNone();
        settleEvents();
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    // The level colour of a relative permittivity at half opacity over the white background.
    static std::function<bool(QRgb)> filledWith(double permittivity)
    {
        QColor level;
        level.setHsv(150, 250, static_cast<int>((6 - permittivity) / 6 * 200 + 55));
        return [level](QRgb c) {
            return std::abs(qRed(c) - (255 + level.red()) / 2) <= 12 &&
                   std::abs(qGreen(c) - (255 + level.green()) / 2) <= 12 &&
                   std::abs(qBlue(c) - (255 + level.blue()) / 2) <= 12;
        };
    }
    // A grid line may cross a point: the colour is looked for in the few pixels around it.
    static bool near(const QImage& image, QPoint p, const std::function<bool(QRgb)>& wanted)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (image.rect().contains(p + QPoint(dx, dy)) && wanted(image.pixel(p + QPoint(dx, dy))))
                    return true;
        return false;
    }
};

}  // namespace

// The flare given a dielectric constant of 2.5 in the property editor and then converted to a
// corrugation list from its context menu: the list's elements carry the permittivity in their input
// and output parts, and the view fills them in its level colour above and below the axis, as it
// filled the flare. The feed stays empty; undoing the conversion and the edit empties the drawing.
TEST_F(HornGlyphs, ACorrugationListFillsItsDielectricLoadedElements)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int flareIndex = horn->moduleCount() - 1;
    const HornModulePtr flare = horn->moduleAt(flareIndex);
    const Outline wall = flare->outlinePoints();
    ASSERT_GE(wall.size(), 2u);
    const QPointF onWall = wall[wall.size() / 2];
    const QPoint wallPixel = view->window().toPixel(onWall.x(), onWall.y()).toPoint();
    sendClick(view, wallPixel);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), flare);
    views::DataModel* model = gui.geometry().propertyEditor()->model();
    const int row = rowNamed(model, "dielectric_constant");
    ASSERT_GE(row, 0) << "the flare shows no dielectric_constant row";
    ASSERT_TRUE(model->setData(model->index(row, 1), QVariant::fromValue(kavro::Real(2.5)), Qt::EditRole));

    sendClick(view, wallPixel);
    rightClick(view, wallPixel);
    QAction* convert = contextAction(view, "Convert to corrugation list");
    closeMenus();
    ASSERT_TRUE(convert) << "the flare's context menu offers no conversion to a corrugation list";
    convert->trigger();
    settleEvents();
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(horn->moduleAt(flareIndex));
    ASSERT_TRUE(list) << "the flare did not become a corrugation list";
    ASSERT_GT(list->rowCount(), 10);
    // Every part of an element that has a length carries the flare's permittivity (the mesh ends
    // with a step of no length).
    for (int k = 0; k < list->rowCount(); ++k)
        for (const int column : {HornModuleCorrugationList::DIEL1, HornModuleCorrugationList::DIEL2}) {
            SCOPED_TRACE(QString("row %1, column %2").arg(k + 1).arg(column + 1).toStdString());
            const int length = column == HornModuleCorrugationList::DIEL1 ? HornModuleCorrugationList::DEL1
                                                                          : HornModuleCorrugationList::DEL2;
            if (list->tableValue(k, length).value<kavro::Real>().value() > 0) {
                EXPECT_DOUBLE_EQ(list->tableValue(k, column).value<kavro::Real>().value(), 2.5);
            }
        }

    const auto filled = filledWith(2.5);
    const Outline steps = list->outlinePoints();
    const QPointF onSteps = steps[steps.size() / 2];
    const QImage drawn = picture(view);
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_corrugation_list_fillings.png"));
    EXPECT_TRUE(near(drawn, view->window().toPixel(onSteps.x(), onSteps.y() / 2).toPoint(), filled));
    EXPECT_TRUE(near(drawn, view->window().toPixel(onSteps.x(), -onSteps.y() / 2).toPoint(), filled));
    const Outline feedWall = horn->moduleAt(0)->outlinePoints();
    const QPointF feedMiddle = feedWall[feedWall.size() / 2];
    EXPECT_FALSE(near(drawn, view->window().toPixel(feedMiddle.x(), feedMiddle.y() / 2).toPoint(), filled));
    EXPECT_GT(countPixels(drawn, filled), 1000);

    // One element back at 1 in both parts leaves a gap of its own length.
    const int middle = list->rowCount() / 2;
    double z = list->position().x().value();
    for (int k = 0; k < middle; ++k)
        list->rowOutline(k, z);
    const double z0 = z;
    const Outline element = list->rowOutline(middle, z);
    list->setTableValue(middle, HornModuleCorrugationList::DIEL1, kavro::Real(1.0));
    list->setTableValue(middle, HornModuleCorrugationList::DIEL2, kavro::Real(1.0));
    const QPoint gap = view->window().toPixel((z0 + z) / 2, element.front().y() / 2).toPoint();
    const QPoint before = view->window().toPixel(z0 - 3 * (z - z0), element.front().y() / 2).toPoint();
    const QImage opened = picture(view);
    if (view->window().toPixel(z, 0).x() - view->window().toPixel(z0, 0).x() > 6) {
        EXPECT_FALSE(near(opened, gap, filled));
    }
    EXPECT_TRUE(near(opened, before, filled));

    QUndoStack* stack = gui.project()->undoStack();
    stack->undo();  // the conversion
    ASSERT_EQ(horn->moduleAt(flareIndex), flare);
    EXPECT_GT(countPixels(picture(view), filled), 1000);
    stack->undo();  // the dielectric constant
    EXPECT_EQ(countPixels(picture(view), filled), 0);
}

// The markers tell their kinds apart by their glyphs (drawn large here, a marker size of 16 pixels,
// which is the glyph's half-size): the ends of the sections are black squares, the points of the
// example's exterior black diamonds, and the mismatch that deleting the converter leaves is a red
// bar across the axis at the joint, behind the markers.
TEST_F(HornGlyphs, MarkersAreSquaresAtEndsDiamondsAtPointsAndABarAtAMismatch)
{
    QSettings().setValue("MainWindow/markersize", 16.0);
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn->exterior());
    const auto pixelOf = [&](const MarkerPtr& m) {
        const QPointF p = m->absolutePoint().toPointF();
        return view->window().toPixel(p.x(), p.y()).toPoint();
    };
    const QImage drawn = picture(view);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_marker_glyphs.png"));
    EXPECT_EQ(countPixels(drawn, isRed), 0);   // no mismatch, nothing selected
    EXPECT_EQ(countPixels(drawn, isBlue), 0);  // the cursor's bar only shows in insert mode
    // Half a glyph is 16 pixels: a square covers its corner at (12, 12), a diamond does not; both
    // reach 14 pixels out along the axes and neither 19.
    const MarkerPtr end = horn->moduleAt(0)->markers().at(0);
    const MarkerPtr node = horn->exterior()->markers().at(2);  // node 1, above the axis
    for (const auto& [what, marker, cornerInked] :
         {std::tuple{"the feed's input end", end, true}, std::tuple{"the exterior's first node", node, false}}) {
        SCOPED_TRACE(what);
        const QPoint p = pixelOf(marker);
        EXPECT_TRUE(isBlack(drawn.pixel(p)));
        EXPECT_TRUE(isBlack(drawn.pixel(p + QPoint(-14, 0))));
        EXPECT_TRUE(isBlack(drawn.pixel(p + QPoint(0, -14))));
        EXPECT_TRUE(isBlack(drawn.pixel(p + QPoint(0, 14))));
        EXPECT_FALSE(isBlack(drawn.pixel(p + QPoint(-19, 0))));
        EXPECT_FALSE(isBlack(drawn.pixel(p + QPoint(0, -19))));
        EXPECT_EQ(isBlack(drawn.pixel(p + QPoint(-12, 12))), cornerInked);
        EXPECT_EQ(isBlack(drawn.pixel(p + QPoint(-12, -12))), cornerInked);
    }

    // The converter deleted: a mismatch between the feed and the flare.
    const Outline converter = horn->moduleAt(1)->outlinePoints();
    const QPointF onConverter = converter[converter.size() / 2];
    sendClick(view, view->window().toPixel(onConverter.x(), onConverter.y()).toPoint());
    ASSERT_EQ(view->selection().size(), 1u);
    gui.form().action(ActionId::Delete)->trigger();
    settleEvents();
    ASSERT_EQ(horn->moduleCount(), 3);
    const HornModulePtr mismatch = horn->moduleAt(1);
    ASSERT_TRUE(mismatch->outlinePoints().empty()) << "the middle module is no mismatch";
    const QImage bar = picture(view);
    ASSERT_TRUE(bar.save(QString(SCREENSHOT_DIR) + "/horn_2d_mismatch_bar.png"));
    const QPoint joint = pixelOf(mismatch->markers().at(0));
    // 102 half-sizes tall: 816 pixels either way, beyond the view's 277.
    ASSERT_GT(joint.y(), 250);
    ASSERT_LT(joint.y() + 250, bar.height());
    // Clear of the glyphs on it (the ends and the exterior's node), 16 pixels around their points.
    for (const int dy : {-250, -150, -120, -15, 15, 120, 150, 250})
        EXPECT_TRUE(isRed(bar.pixel(joint + QPoint(0, dy)))) << dy;
    for (const int dx : {-12, 12})  // 2 half-sizes wide: 16 pixels either way
        EXPECT_TRUE(isRed(bar.pixel(joint + QPoint(dx, 150)))) << dx;
    for (const int dx : {-20, 20})
        EXPECT_FALSE(isRed(bar.pixel(joint + QPoint(dx, 150)))) << dx;
    // Inside the feed, left of the joint: the black square of its output end, not the bar.
    EXPECT_TRUE(isBlack(bar.pixel(pixelOf(horn->moduleAt(0)->markers().at(1)) + QPoint(-10, 10))))
        << "the feed's output end lies over the bar";
    gui.project()->undoStack()->undo();
    EXPECT_EQ(countPixels(picture(view), isRed), 0);
}

// The aperture end dragged along the axis: the horn grows by what the mouse moved, whatever the
// number of moves on the way, and the end stays under the cursor (the view follows the layout that
// keeps the aperture at z = 0). One "Move object" takes it all back.
TEST_F(HornGlyphs, TheApertureEndDraggedAlongTheAxisFollowsTheCursor)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const HornModulePtr flare = horn->moduleAt(horn->moduleCount() - 1);
    const MarkerPtr end = flare->markers().at(1);
    const auto pixelOf = [&](const MarkerPtr& m) {
        const QPointF p = m->absolutePoint().toPointF();
        return view->window().toPixel(p.x(), p.y()).toPoint();
    };
    const QPoint start = pixelOf(end);
    const QPoint input = pixelOf(horn->moduleAt(0)->markers().at(0));
    const double lengthBefore = horn->length().value(), scale = view->getZoom();
    sendMouse(view, QEvent::MouseButtonPress, start);
    for (const int dx : {5, 10, 15, 20, 25, 30})
        sendMouse(view, QEvent::MouseMove, start + QPoint(dx, 0));
    sendMouse(view, QEvent::MouseButtonRelease, start + QPoint(30, 0));
    settleEvents();
    EXPECT_NEAR(horn->length().value() - lengthBefore, 30 / scale, 1.5 / scale);
    EXPECT_NEAR(horn->outputPoint().x().value(), 0.0, 1e-12);  // the aperture stays at z = 0
    // On the screen the end moved with the mouse and the input stayed where it was.
    EXPECT_LE((pixelOf(end) - (start + QPoint(30, 0))).manhattanLength(), 2);
    EXPECT_LE((pixelOf(horn->moduleAt(0)->markers().at(0)) - input).manhattanLength(), 2);
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Move object");
    stack->undo();
    EXPECT_NEAR(horn->length().value(), lengthBefore, 1e-12);
    stack->redo();
    EXPECT_NEAR(horn->length().value() - lengthBefore, 30 / scale, 1.5 / scale);
}

// A legacy horn file imported into the example waits in insert mode: the joint the next click
// would insert at carries the blue bar of the cursor across the axis, behind the walls, and it
// follows the mouse from joint to joint; Escape leaves the mode and the bar goes. Nothing else of
// the drawing is blue.
TEST_F(HornGlyphs, TheJointANewSectionGoesToCarriesTheCursorsBar)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const QString file = dir.filePath("extension.inp");
    std::ofstream(file.toStdString()) << "AN EXTENSION\nplain waveguide steps\na1 a1s a2 d del1 del2\n1\n"
                                         "25.0 0.0 26.0 0.0 5.0 5.0\nend\n\ncomment\nSIGMA\n58.0\n";
    user.files = {file};
    gui.form().action(ActionId::ImportZORAL)->trigger();
    settleEvents();
    ASSERT_EQ(view->state(), views::MouseInsert) << user.texts().join("\n").toStdString();
    // Blue pixels in a band of columns around x, 120 pixels above and below the axis.
    const auto blueInBand = [](const QImage& image, QPoint at, int from, int to) {
        int n = 0;
        for (int x = at.x() + from; x <= at.x() + to; ++x)
            for (int y = at.y() - 120; y <= at.y() + 120; ++y)
                n += image.rect().contains(x, y) && isBlue(image.pixel(x, y));
        return n;
    };
    std::map<int, int> barPixels;
    for (const int joint : {1, 2}) {
        SCOPED_TRACE(joint);
        const double z = horn->moduleAt(joint)->absolutePosition().x().value();
        const QPoint at = view->window().toPixel(z, 0).toPoint();
        sendMouse(view, QEvent::MouseMove, at + QPoint(3, 40));
        settleEvents();
        ASSERT_NEAR(view->insertPosition(), z, 1e-12);
        const QImage drawn = picture(view);
        if (joint == 1) {
            ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/horn_2d_insert_bar.png"));
        }
        // 2 by 102 half-sizes of 4 pixels (the default marker size): 8 pixels wide and 408 tall,
        // taller than the band, partly behind the walls.
        barPixels[joint] = blueInBand(drawn, at, -3, 3);
        EXPECT_GT(barPixels[joint], 7 * 241 / 2);
        EXPECT_EQ(blueInBand(drawn, at, 6, 10), 0);  // nothing beside it
        // The bar is the only blue of the picture: the markers are black.
        int elsewhere = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                elsewhere += std::abs(x - at.x()) > 5 && isBlue(drawn.pixel(x, y));
        EXPECT_EQ(elsewhere, 0);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    settleEvents();
    EXPECT_NE(view->state(), views::MouseInsert);
    const QPoint at = view->window().toPixel(horn->moduleAt(2)->absolutePosition().x().value(), 0).toPoint();
    EXPECT_EQ(countPixels(picture(view), isBlue), 0);
}
