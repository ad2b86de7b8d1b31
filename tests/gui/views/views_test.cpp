// views_test.cpp — the horn views without a display: the 2D view's arithmetic, zoom limits and
// wheel, the 3D view's angle rule, zoom and pan limits, the arcball, the renderer's change
// bookkeeping and the SVG writer.
#include "HornDesigner.h"
#include "HornWidgetGL.h"
#include "PropertyEditor.h"
#include "Renderer.h"
#include "TError.h"
#include "TrackBall.h"
#include "View3D.h"
#include "ViewMath.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace zoral::values;

using namespace zoral::views;
using namespace zoral::link;
using namespace zoral::geometry;

namespace {

void sendWheel(QWidget& w, int delta)
{
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// A node with a fixed outline, for the renderer's bookkeeping.
class Line : public TObject {
public:
    using TObject::appendChild;
    using TObject::TObject;
    Outline outlinePoints() const override { return points; }
    Outline points;
};

// A property object of three rows: a heading, a read-only value and an editable one.
class Rows : public zoral::link::PropertyObject {
public:
    Rows()
    {
        zoral::link::PropertyDescriptor title("rows", 0, "", "Title", "title tip");
        title.firstLock = true;
        zoral::link::PropertyDescriptor fixed("rows", 1, "fixed", "Fixed", "fixed tip");
        fixed.secondLock = true;
        addPropertyItem(title);
        addPropertyItem(fixed);
        addPropertyItem(zoral::link::PropertyDescriptor("rows", 2, "length", "Length", "length tip"));
        values["fixed"] = 1;
        values["length"] = 2.5;
    }
    QVariant itemValue(const zoral::link::PropertyDescriptor& item) const override { return values.value(item.name); }
    QString itemValueText(const zoral::link::PropertyDescriptor& item) const override
    {
        return values.value(item.name).toString();
    }
    void setItemValue(const zoral::link::PropertyDescriptor& item, const QVariant& value) override
    {
        values[item.name] = value;
    }
    QVariant value(const zoral::link::AttributePath& path) const override { return values.value(path.attribute); }
    void setValue(const zoral::link::AttributePath& path, const QVariant& v) override { values[path.attribute] = v; }
    QMap<QString, QVariant> values;
};

// A node with a bounding rectangle, as the horn modules have.
class Wall : public TObject {
public:
    QRectF boundingRect() const override { return {0.1, 0.01, 0.2, 0.04}; }
};

}  // namespace

TEST(ViewMath, ScaleLimitsGridAndWheel)
{
    EXPECT_EQ(clampScale(-5), 0.001);
    EXPECT_EQ(clampScale(1e9), 1e7);
    EXPECT_EQ(gridSpacing(0.05), 0.01);  // a view 0.1 m wide
    EXPECT_EQ(gridSpacing(0.5), 0.1);    // 1 m wide: ceil(-0.80) is 0
    EXPECT_EQ(wheelSteps(7), 0);
    EXPECT_EQ(wheelSteps(-7), 0);
    EXPECT_EQ(wheelSteps(120), 0.5);
    EXPECT_EQ(wheelSteps(-120), -0.5);
}

TEST(ViewMath, PixelsAndModelPointsMapBothWays)
{
    ViewWindow v;
    v.width = 400;
    v.height = 200;
    v.scale = 1000;  // 1 mm per pixel
    v.centreX = -0.07;
    v.centreY = 0.01;
    const QPointF corner = v.toModel(0, 0);
    EXPECT_NEAR(corner.x(), -0.27, 1e-12);
    EXPECT_NEAR(corner.y(), 0.11, 1e-12);
    const QPointF p = v.toPixel(0.0123, -0.045);
    const QPointF back = v.toModel(p.x(), p.y());
    EXPECT_NEAR(back.x(), 0.0123, 1e-12);
    EXPECT_NEAR(back.y(), -0.045, 1e-12);
    // The rulers' offsets: offsetX * scale is the column of x = 0, offsetY * scale the row of y = 0.
    EXPECT_NEAR(v.offsetX() * v.scale, v.toPixel(0, 0).x(), 1e-9);
    EXPECT_NEAR(v.offsetY() * v.scale, v.toPixel(0, 0).y(), 1e-9);
}

TEST(ViewMath, FitKeepsTheAspectRatio)
{
    ViewWindow v;
    v.width = 400;
    v.height = 200;
    EXPECT_FALSE(fitScale(v, 0, 1));
    EXPECT_FALSE(fitScale(v, 1, 0));
    EXPECT_DOUBLE_EQ(*fitScale(v, 0.2, 0.05), 2000);    // width decides: 400 / 0.2
    EXPECT_DOUBLE_EQ(*fitScale(v, 0.2, -0.5), 400);     // height decides: 200 / 0.5
    EXPECT_DOUBLE_EQ(*fitScale(v, 1e-12, 1e-12), 1e7);  // clamped
    v.width = 0;
    EXPECT_FALSE(fitScale(v, 1, 1));
}

TEST(HornWidgetGL, ZoomSettersAndWheel)
{
    HornWidgetGL view;
    QSignalSpy scales(&view, &HornWidgetGL::scaleChanged);
    view.setZoom(2);
    view.setZoom(0);
    EXPECT_EQ(view.getZoom(), 2);
    EXPECT_EQ(scales.count(), 1);
    view.setZoom(-5);
    EXPECT_EQ(view.getZoom(), 0.001);
    view.setZoom(1e9);
    EXPECT_EQ(view.getZoom(), 1e7);
    view.setZoom(1);
    view.zoom(0);
    EXPECT_EQ(view.getZoom(), 1e7);
    view.setZoom(100);
    sendWheel(view, 7);
    EXPECT_EQ(view.getZoom(), 100);
    sendWheel(view, -120);  // one notch backward zooms in by the square root of the zoom step
    EXPECT_NEAR(view.getZoom(), 100 * std::sqrt(1.9), 1e-9);
    sendWheel(view, 120);
    EXPECT_NEAR(view.getZoom(), 100, 1e-9);
    view.zoomIn();
    EXPECT_NEAR(view.getZoom(), 190, 1e-9);
}

TEST(HornWidgetGL, FitsTheTreeOrAMetreAroundTheOrigin)
{
    HornWidgetGL view;
    QResizeEvent resize(QSize(400, 200), QSize());
    QApplication::sendEvent(&view, &resize);
    QSignalSpy offsets(&view, &HornWidgetGL::offsetXChanged);
    QApplication::sendEvent(&view, &resize);  // a resize reports the offsets even when nothing moved
    EXPECT_EQ(offsets.count(), 1);
    view.setObject(nullptr);
    auto point = makeNode<Line>();
    point->points = {{0.3, 0.2}};  // no extent: a 1 m box around the origin
    view.setObject(point);
    view.zoomExtendsAll();
    EXPECT_EQ(view.panPosition(), QPointF(0, 0));
    EXPECT_EQ(view.getZoom(), 200);  // the metre fits the height of 200 pixels
    // A wall from (0.1, 0.01) to (0.3, 0.05): its rectangle enlarged by 1.1 around its centre.
    auto wall = makeNode<Wall>();
    view.setObject(wall);
    EXPECT_NEAR(view.panPosition().x(), 0.2, 1e-12);
    EXPECT_NEAR(view.panPosition().y(), 0.03, 1e-12);
    EXPECT_NEAR(view.getZoom(), 400 / (0.2 * 1.1), 1e-6);
    view.panTo(QPointF(0.1, 0.2));
    view.pan(QPointF(10, 20));  // ten pixels right moves the picture right, the centre left
    EXPECT_NEAR(view.panPosition().x(), 0.1 - 10 / view.getZoom(), 1e-12);
    EXPECT_NEAR(view.panPosition().y(), 0.2 + 20 / view.getZoom(), 1e-12);
}

TEST(View3D, AngleRuleZoomAndPanLimits)
{
    View3D view;
    EXPECT_EQ(view.solidRenderer().segments, 32);
    EXPECT_DOUBLE_EQ(view.solidRenderer().angleStep, M_PI / 64);
    view.setSegments(1);
    EXPECT_EQ(view.solidRenderer().segments, 32);
    view.setSliceEnd(30);
    view.setSliceBegin(90);  // start after end: the strips run backwards
    EXPECT_DOUBLE_EQ(view.solidRenderer().angleStep, (M_PI / 6 - M_PI / 2) / 32);
    view.setSliceOn(false);
    view.setSegments(4);
    EXPECT_DOUBLE_EQ(view.solidRenderer().startAngle, 0);
    EXPECT_DOUBLE_EQ(view.solidRenderer().angleStep, M_PI / 2);

    for (int i = 0; i < 100; ++i)
        sendWheel(view, 120);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), View3D::kMaxZoom);
    view.zoomAll();
    sendWheel(view, 7);  // below one step: zooms in
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 1 / 1.1);
    for (int i = 0; i < 200; ++i) {
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
        QApplication::sendEvent(&view, &plus);
    }
    EXPECT_DOUBLE_EQ(view.zoomFactor(), View3D::kMinZoom);

    view.resize(300, 300);
    view.zoomAll();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(1000, -1000), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.panX(), 1);
    EXPECT_EQ(view.panY(), 1);

    // Without a GL context there is no framebuffer object to draw a bitmap into: said, not failed silently.
    if (!view.context()) {
        QTemporaryDir dir;
        EXPECT_TRUE(view.saveBitmap(dir.filePath("horn.png"), 64, 64).contains("(p-buffers)"));
        EXPECT_FALSE(QFile::exists(dir.filePath("horn.png")));
    }
}

TEST(TrackBall, ShoemakeArcball)
{
    TrackBall::Shoemake ball;
    ball.reset();
    EXPECT_EQ(ball.pressPoint(), (TrackBall::Vector3{0, 0, 1}));
    ball.press(0, 0);
    ball.move(1, 0);  // a quarter of the sphere turns the scene half round about y
    const Quaternion q = ball.orientation();
    EXPECT_NEAR(q.w, 0, 1e-15);
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.y, 1, 1e-15);
    EXPECT_NEAR(q.z, 0, 1e-15);
    const std::array<double, 16> expected = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const std::array<double, 16>& m = ball.rotationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-15) << i;

    // Points outside the sphere land on its rim: a drag between two of them turns about the view axis.
    ball.reset();
    ball.press(2, 0);
    EXPECT_EQ(ball.pressPoint(), (TrackBall::Vector3{1, 0, 0}));
    ball.move(0, 2);
    EXPECT_EQ(ball.currentPoint(), (TrackBall::Vector3{0, 1, 0}));
    const Quaternion r = ball.orientation();
    EXPECT_NEAR(r.w, 0, 1e-15);
    EXPECT_NEAR(r.z, 1, 1e-15);

    // A drag continues from the orientation the last one left; the product stays a unit quaternion.
    ball.release(0, 2);
    ball.press(0.3, 0.1);
    ball.move(-0.2, 0.4);
    const Quaternion s = ball.orientation();
    EXPECT_NEAR(s.w * s.w + s.x * s.x + s.y * s.y + s.z * s.z, 1, 1e-12);
}

TEST(TRenderer, ChangeBookkeeping)
{
    TRendererSmooth2D strategy;
    TRenderer renderer(&strategy);
    QSignalSpy changed(&renderer, &TRenderer::changed);
    auto root = makeNode<Line>();
    renderer.setObject(root);
    EXPECT_TRUE(renderer.rebuildPending());  // invalidation alone emits nothing
    EXPECT_EQ(changed.count(), 0);
    renderer.childChanged(root);
    renderer.childChanged(root);  // already waiting: neither added twice nor signalled again
    EXPECT_EQ(renderer.dirtyCount(), 1u);
    EXPECT_EQ(changed.count(), 1);
}

TEST(SvgExport, MirroredPartAndItsHeader)
{
    // The horn's part from (0, 10 mm) to (100 mm, 50 mm) and its mirror image.
    const std::vector<Outline> lines = {{{0, 0.01}, {0.1, 0.05}}, {{0, -0.01}, {0.1, -0.05}}};
    const QString svg = svgDocument(lines);
    const QStringList rows = svg.split('\n');
    ASSERT_GE(rows.size(), 11);
    EXPECT_EQ(rows[0], "<?xml version=\"1.0\" standalone=\"no\"?>");
    EXPECT_EQ(rows[1], "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"");
    EXPECT_EQ(rows[2], "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">");
    // A page of the model's size (100 mm by twice 50 mm) whose view box holds the drawing's tenths
    // of a millimetre; the stroke a thousandth of the larger side, in those units.
    EXPECT_EQ(rows[3],
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100mm\" height=\"100mm\" "
              "viewBox=\"0 0 1000 1000\">");
    EXPECT_EQ(rows[4], "<path fill=\"none\" stroke=\"black\" stroke-width=\"1\" ");
    EXPECT_EQ(rows[5], "d=\"M 0,600 L 1000,1000 \"");
    EXPECT_EQ(rows[6], "/>");
    EXPECT_EQ(rows[8], "d=\"M 0,400 L 1000,0 \"");
    EXPECT_EQ(rows[10], "</svg>");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(svg));
    EXPECT_EQ(doc.documentElement().tagName(), "svg");
    EXPECT_EQ(doc.elementsByTagName("path").count(), 2);
}

TEST(SvgExport, ShortAndMissingOutlines)
{
    EXPECT_TRUE(svgDocument({{{0.01, 0.02}}}).contains("d=\"\""));
    // Nothing to draw: an empty drawing rather than infinite sizes.
    const QString empty = svgDocument({});
    EXPECT_TRUE(empty.contains("width=\"0mm\" height=\"0mm\" viewBox=\"0 0 0 0\"")) << empty.toStdString();
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(empty));
}

TEST(SvgExport, UnwritableFileIsReported)
{
    TRendererSmooth2D strategy;
    TRenderer renderer(&strategy);
    QTemporaryDir dir;
    const QString error = renderer.exportSVG(dir.filePath("missing/horn.svg"));
    EXPECT_TRUE(error.contains("missing/horn.svg")) << error.toStdString();
    const QString file = dir.filePath("horn.svg");
    EXPECT_EQ(renderer.exportSVG(file), QString());
    EXPECT_TRUE(QFile::exists(file));
}

TEST(Outlines, ChildrenOfTheHornAreMirroredOthersNot)
{
    auto root = makeNode<Line>();
    auto child = makeNode<Line>(root);
    child->points = {{0, 0.01}, {0.1, 0.05}};
    root->appendChild(child);
    root->points = {{0, 0}, {1, 1}};
    const std::vector<Outline> lines = collectOutlines(root);
    ASSERT_EQ(lines.size(), 2u);  // the root's own, then the child's: no mirror below a plain node
    EXPECT_EQ(lines[1], child->points);
    EXPECT_TRUE(collectOutlines(nullptr).empty());
}

TEST(PropertyEditor, ModelRowsRolesAndFlags)
{
    DataModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 2);

    DataModel model;
    model.setObject(std::make_shared<Rows>());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Property");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "Double-click below to change the field value");
    // The first column shows the name; the label (an attribute path) may be empty.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "length");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), "2.5");
    EXPECT_EQ(model.data(model.index(2, 0), Qt::EditRole), QVariant());
    // Row 0 never shows its tool tip; the heading is dark grey and not editable.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ToolTipRole).toString(), "");
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(), "fixed tip");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::darkGray));
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(model.index(1, 1)), Qt::ItemIsEnabled);  // read-only: enabled, not editable
    EXPECT_EQ(model.flags(model.index(2, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(2, 0)), Qt::ItemIsEnabled);
    EXPECT_TRUE(model.isNumericProperty(2) == false);  // a plain double is neither Real nor Unit
    EXPECT_FALSE(model.isNumericProperty(-1));
}

TEST(PropertyEditor, AnEditIsOneMacroAndUndoes)
{
    QUndoStack stack;
    auto rows = std::make_shared<Rows>();
    DataModel model;
    model.setObject(rows);
    model.setProject({&stack, {}});
    QSignalSpy changed(rows.get(), &zoral::link::PropertyObject::propertyChanged);
    EXPECT_FALSE(model.setData(model.index(2, 0), 7.0, Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(2, 1), 7.0, Qt::DisplayRole));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(model.setData(model.index(2, 1), 7.0, Qt::EditRole));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Changed length");  // an object without a name
    const QUndoCommand* macro = stack.command(0);
    ASSERT_EQ(macro->childCount(), 1);
    EXPECT_EQ(macro->child(0)->text(), "Changed length");
    EXPECT_EQ(rows->values["length"].toDouble(), 7.0);
    stack.undo();
    EXPECT_EQ(rows->values["length"].toDouble(), 2.5);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "length");
}

TEST(PropertyEditor, PathCommandAndTheLabelColumnWidth)
{
    auto rows = std::make_shared<Rows>();
    CommandPropertyPath byPath("length", "", nullptr, rows, 4.0);
    EXPECT_EQ(byPath.text(), "Changed length");
    byPath.redo();
    EXPECT_EQ(rows->values["length"].toDouble(), 4.0);
    byPath.undo();
    EXPECT_EQ(rows->values["length"].toDouble(), 2.5);
    EXPECT_EQ(CommandPropertyPath("length", "the length", nullptr, rows, 1.0).text(), "Changed the length");
    EXPECT_THROW(CommandPropertyPath("a b", "", nullptr, rows, 1.0), TError);

    PropertyEditor editor;
    editor.resize(300, 400);
    editor.setObject(rows);
    editor.table()->setColumnWidth(0, 123);
    editor.setObject(std::make_shared<Rows>());
    EXPECT_EQ(editor.table()->columnWidth(0), 123);
    EXPECT_EQ(editor.model()->rowCount(), 3);
    editor.setObject(nullptr);
    EXPECT_EQ(editor.model()->rowCount(), 0);
}

TEST(Rulers, DivisionStepsAndLabels)
{
    EXPECT_DOUBLE_EQ(divisionStep(0.07), 0.1);
    EXPECT_DOUBLE_EQ(divisionStep(0.03), 0.05);
    EXPECT_DOUBLE_EQ(divisionStep(0.02), 0.025);
    EXPECT_DOUBLE_EQ(divisionStep(0.1), 0.1);  // a nice value is its own step
    Ruler2DHorizontal fresh;
    EXPECT_DOUBLE_EQ(fresh.step(), 250);  // 2 m per pixel, 70 pixels: the nicest value from 140 m
    fresh.setScale(1000);
    EXPECT_DOUBLE_EQ(fresh.step(), 0.1);
    EXPECT_EQ(rulerLabel(0.30000000000000004).trimmed(), "0.3");
    EXPECT_EQ(rulerLabel(-0.05).trimmed(), "-0.05");
    EXPECT_EQ(rulerLabel(0), "  0");
}

TEST(Rulers, ScrollBarsFollowTheViewAndMoveIt)
{
    HornDesignerWidget page;
    page.resize(600, 400);
    page.show();
    HornDesigner* designer = page.hornDesigner();
    designer->connectView();
    HornWidgetGL* view = page.view();
    QResizeEvent resize(QSize(500, 300), QSize());
    QApplication::sendEvent(view, &resize);
    // A single point still gives a range to scroll over.
    auto point = makeNode<Line>();
    view->setObject(point);
    EXPECT_LT(designer->horizontalScrollBar()->minimum(), designer->horizontalScrollBar()->maximum());
    auto wall = makeNode<Wall>();
    view->setObject(wall);
    view->setZoom(view->getZoom() * 4);
    QScrollBar* bar = designer->horizontalScrollBar();
    EXPECT_EQ(bar->value(), 0);  // centred on the wall
    EXPECT_LT(bar->minimum(), 0);
    EXPECT_GT(bar->maximum(), 0);
    // Dragging the bar moves the view; the view's own signals do not reset the bar meanwhile.
    const double scale = view->getZoom();
    bar->setValue(bar->maximum());
    EXPECT_NEAR(view->panPosition().x(), 0.2 + bar->maximum() / scale, 1e-9);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The rulers follow the view.
    EXPECT_DOUBLE_EQ(page.rulerHorizontal()->metresPerPixel(), 1 / scale);
    EXPECT_FALSE(page.grabImage().isNull());
}
