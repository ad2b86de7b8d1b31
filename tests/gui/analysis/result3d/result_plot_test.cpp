// result_plot_test.cpp — the 3D result view and window without a display: plot records and their
// bounds, the camera, zoom, pan and keys, the options that need no request, the window's forms,
// its export size coupling, its XML element, and the results tree's entries that open it.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CurrentPlotDialog.h"
#include "DomModel.h"
#include "gui_test_support.h"
#include "result3d_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::analysis;
using namespace zoral::views;
using result3d::plotBytes;
using result3d::Rec;

namespace {

// sendEvent delivers before it returns, so a test can read the view's new state on the next line.
// Qt counts delta in eighths of a degree: 120 is 15 degrees, one notch of a common wheel.
void wheel(QWidget* w, int delta)
{
    // The pixel delta stays empty, so a handler has just the angle delta to go by.
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The event goes straight to the widget given, so neither a visible window nor keyboard focus is
// needed.
void key(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Positions are in the widget's own coordinates. A drag takes a press, then moves, then a release,
// as separate calls, and the widget keeps the drag's state between them.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Qt's buttons() tells what is held after the event, so a release reports none, while press
    // and move report the button as down.
    QMouseEvent e(type, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Attribute by attribute and child by child: Qt 5 writes attributes in no fixed order.
void expectSameElement(const QDomElement& got, const QDomElement& want)
{
    EXPECT_EQ(got.tagName(), want.tagName());
    const QDomNamedNodeMap a = got.attributes(), b = want.attributes();
    // Equal counts, together with finding each wanted attribute by name below, rule out extra
    // attributes in got as well.
    EXPECT_EQ(a.count(), b.count()) << got.tagName().toStdString();
    for (int i = 0; i < b.count(); ++i) {
        const QDomAttr attr = b.item(i).toAttr();
        // The default tells an absent attribute from an empty one: a wanted title='' would
        // otherwise match an element with no title at all.
        EXPECT_EQ(got.attribute(attr.name(), "<missing>"), attr.value()) << attr.name().toStdString();
    }
    QDomElement g = got.firstChildElement(), w = want.firstChildElement();
    // Children are compared in document order and the walk ends with the shorter list. Text and
    // comments between elements are passed over.
    for (; !g.isNull() && !w.isNull(); g = g.nextSiblingElement(), w = w.nextSiblingElement())
        expectSameElement(g, w);
    // Both walks must have run out together; a child left over on either side fails here.
    EXPECT_TRUE(g.isNull() && w.isNull()) << "children differ below " << got.tagName().toStdString();
}

// QDom nodes are reference counted, so the returned element stays usable after the local document
// is gone. Text that doesn't parse gives a null element, whose empty tag name then fails the
// comparison.
QDomElement parsed(const QString& text)
{
    QDomDocument d;
    d.setContent(text);
    return d.documentElement();
}

}  // namespace

TEST(PlotRecords, WholeRecordsAreDecodedAndATrailingPartIgnored)
{
    // The order is code, x, y, z, red, green, blue, style: eight values of four bytes, so 32 bytes
    // a record. Three records make 96 bytes, and the four added below are too few for a fourth.
    std::string bytes = plotBytes({{33, 0.5f, -1, 2, 0.25f, 0.5f, 1, 1}, {2, 1, 2, 3, 0, 0, 0, 0}, {32, 0, 0, 0}});
    bytes += std::string(4, '\x7f');  // 100 bytes
    const std::vector<PlotRecord> r = decodePlotRecords(bytes.data(), bytes.size());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, 33);
    EXPECT_EQ(r[0].style, 1);
    // Exact comparison works here because 0.5, -1, 2 and 0.25 have exact float forms.
    EXPECT_EQ(r[0].x, 0.5f);
    EXPECT_EQ(r[0].y, -1.0f);
    EXPECT_EQ(r[0].z, 2.0f);
    EXPECT_EQ(r[0].red, 0.25f);
    EXPECT_EQ(r[0].green, 0.5f);
    EXPECT_EQ(r[0].blue, 1.0f);
    EXPECT_EQ(r[1].code, 2);
    EXPECT_EQ(r[2].code, 32);
    // One byte short of a record gives an empty result, not a partly filled one.
    EXPECT_TRUE(decodePlotRecords(bytes.data(), 31).empty());
}

// Style 1 sends a record to the stippled list. The bounds must be taken over both lists, or a plot
// that is wholly see-through would have no extent for the camera to work with.
TEST(PlotRecords, BoundsCoverEveryRecordOfBothLists)
{
    CurrentPlotWidget view;
    // Both records see-through: the opaque list stays empty, the bounds still see them.
    const std::string bytes = plotBytes({{3, 0, 0, 0, 0, 0, 0, 1}, {2, 2, 4, 6, 0, 0, 0, 1}});
    view.setRecords(std::vector<char>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(view.opaqueRecords().empty());
    EXPECT_EQ(view.stippledRecords().size(), 2u);
    // The box runs from (0,0,0) to (2,4,6). Its middle is (1,2,3), and the radius is half its
    // diagonal: sqrt(1 + 4 + 9) = sqrt(14).
    EXPECT_DOUBLE_EQ(view.bounds().centre[0], 1);
    EXPECT_DOUBLE_EQ(view.bounds().centre[1], 2);
    EXPECT_DOUBLE_EQ(view.bounds().centre[2], 3);
    EXPECT_DOUBLE_EQ(view.bounds().radius, std::sqrt(14.0));
    // Any other style, line flags among them, is drawn opaque.
    const std::string mixed =
        plotBytes({{3, 0, 0, 0, 0, 0, 0, 2}, {33, 0, 0, 0, 0, 0, 0, 0}, {32, 1, 1, 1, 0, 0, 0, 1}});
    view.setRecords(std::vector<char>(mixed.begin(), mixed.end()));
    // Styles 2 and 0 count as opaque, the latter on a record with code 33; the record with style 1
    // is the one stippled. The two records of the first call are gone, so setRecords replaces and
    // does not append.
    EXPECT_EQ(view.opaqueRecords().size(), 2u);
    EXPECT_EQ(view.stippledRecords().size(), 1u);
    // An empty list must take the radius back to 0 and not leave the bounds of the plot before it.
    view.setRecords({});
    EXPECT_EQ(view.bounds().radius, 0);
}

// The half height of the near plane is zoom * nearPlane * tan(pi/8). The shorter side of the view
// gets that half extent and the longer one is stretched: aspect 2 gives 2 by 1, aspect 0.5 gives 1
// by 2. Without the second rule a tall, narrow window would cut the sphere off at the sides.
TEST(PlotCamera, TheBoundingSphereFillsTheFieldOfView)
{
    const double t = std::tan(M_PI / 8);
    struct Case {
        double radius, aspect;
        double left, right, bottom, top;  // for e = 1
    };
    // The zoom is chosen so that the half height e of the near plane is 1.
    for (const Case c : {Case{1, 2, -2, 2, -1, 1}, Case{1, 0.5, -1, 1, -2, 2}, Case{3, 1, -1, 1, -1, 1}}) {
        SCOPED_TRACE(c.aspect);
        // For radius 1 the eye stands at 1 / sin(pi/8) = 2.613, so the near plane is at 1.613 and
        // the far plane at 3.613, both touching the sphere.
        const double d = c.radius / std::sin(M_PI / 8);
        // With radius 1 this zoom is 1 / (1.613 * 0.4142), about 1.497, which cancels the near
        // plane distance and leaves plain numbers to compare.
        const PlotCamera cam = plotCamera(c.radius, 1 / ((d - c.radius) * t), c.aspect);
        EXPECT_NEAR(cam.distance, d, 1e-12);
        EXPECT_NEAR(cam.nearPlane, d - c.radius, 1e-12);
        EXPECT_NEAR(cam.farPlane, d + c.radius, 1e-12);
        EXPECT_NEAR(cam.left, c.left, 1e-12);
        EXPECT_NEAR(cam.right, c.right, 1e-12);
        EXPECT_NEAR(cam.bottom, c.bottom, 1e-12);
        EXPECT_NEAR(cam.top, c.top, 1e-12);
        // The sphere touches the view's edges: its tangent from the eye makes pi/8 with the axis.
        EXPECT_NEAR(c.radius / cam.distance, std::sin(M_PI / 8), 1e-15);
    }
}

TEST(CurrentPlotWidget, WheelAndKeysZoomWithinTheLimits)
{
    CurrentPlotWidget view;
    wheel(&view, 120);  // forward: shows more
    // The zoom starts at 1 and a forward step multiplies it by 1.1. The backward factor
    // 0.9090909090909091 is 1 / 1.1, so a step each way returns to about the same zoom.
    EXPECT_DOUBLE_EQ(view.zoom(), 1.1);
    // 7 eighths of a degree is 0 whole degrees, and 0 is not a forward turn.
    wheel(&view, 7);  // less than a degree counts as a backward step
    EXPECT_DOUBLE_EQ(view.zoom(), 1.1 * 0.9090909090909091);
    wheel(&view, -120);
    EXPECT_DOUBLE_EQ(view.zoom(), 1.1 * 0.9090909090909091 * 0.9090909090909091);
    // zoomAll puts the zoom back to 1, which is why a single plus key then gives exactly one
    // backward factor.
    view.zoomAll();
    key(&view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view.zoom(), 0.9090909090909091);
    // About 96 steps lead from 1 down to the lower limit, so 200 run well into it and show that
    // the value stops there.
    for (int i = 0; i < 200; ++i)
        key(&view, Qt::Key_Plus);
    EXPECT_EQ(view.zoom(), CurrentPlotWidget::kZoomMin);
    // The number is pinned next to the constant, so a changed constant does not slip through by
    // being compared with itself.
    EXPECT_EQ(view.zoom(), 0.00011111111111111112);
    // Climbing from the lower limit to the upper one takes about 110 steps, so 200 are again more
    // than enough.
    for (int i = 0; i < 200; ++i)
        key(&view, Qt::Key_Minus);
    EXPECT_EQ(view.zoom(), 3.7777777777777777);
    // Other keys travel on to the parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The event is marked accepted beforehand, so a cleared flag afterwards shows that it was
    // passed on.
    other.accept();
    QApplication::sendEvent(&view, &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_EQ(view.zoom(), 3.7777777777777777);
}

// A pan step is the pixel distance divided by the view's size and multiplied by the zoom, and the
// result is held to a limit of 1. The press sets the point the drag is measured from, so it has to
// come before the moves.
TEST(CurrentPlotWidget, ARightDragPansByZoomedPixelsWithinOne)
{
    CurrentPlotWidget view;
    view.resize(200, 200);
    mouse(&view, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    mouse(&view, QEvent::MouseMove, Qt::RightButton, {120, 90});
    // 20 of 200 pixels to the right at zoom 1 give 0.1; 10 of 200 upwards give 0.05.
    EXPECT_NEAR(view.panX(), 0.1, 1e-15);
    EXPECT_NEAR(view.panY(), 0.05, 1e-15);  // rows grow downwards, the view's y upwards
    // 1080 more pixels would add 5.4, so the sum is cut to 1.
    mouse(&view, QEvent::MouseMove, Qt::RightButton, {1200, 90});
    EXPECT_EQ(view.panX(), 1.0);
    mouse(&view, QEvent::MouseButtonRelease, Qt::RightButton, {1200, 90});
    mouse(&view, QEvent::MouseMove, Qt::NoButton, {0, 0});  // idle: no pan
    EXPECT_EQ(view.panX(), 1.0);
    // At a smaller zoom the same drag moves less.
    view.zoomAll();
    // zoomAll has cleared the pan along with the zoom: the drag below ends at 0.1 * 0.909 =
    // 0.0909, counted from 0 and not from the 1 reached before.
    key(&view, Qt::Key_Plus);
    mouse(&view, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    mouse(&view, QEvent::MouseMove, Qt::RightButton, {120, 100});
    EXPECT_NEAR(view.panX(), 0.1 * 0.9090909090909091, 1e-15);
    // A left drag turns the arcball; the pan stays.
    mouse(&view, QEvent::MouseButtonRelease, Qt::RightButton, {120, 100});
    mouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    mouse(&view, QEvent::MouseMove, Qt::LeftButton, {150, 100});
    mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    // An unturned orientation has w = 1, so anything less shows that the drag has turned it. How
    // far it turns is not checked here.
    EXPECT_LT(view.trackball().orientation().w, 1.0);
    EXPECT_NEAR(view.panX(), 0.1 * 0.9090909090909091, 1e-15);
}

TEST(CurrentPlotWidget, OptionsFollowTheirControlsAndTheDefaultsAreTheClasss)
{
    CurrentPlotWidget view;
    EXPECT_EQ(view.component(), "total_current");
    EXPECT_TRUE(view.linesEnabled());
    EXPECT_TRUE(view.logarithmicScale());
    EXPECT_TRUE(view.transparencyEnabled());
    // The setter takes Qt's three-valued check state, as a check box reports it, so the partial
    // state needs an answer too.
    view.setLinesEnabled(Qt::PartiallyChecked);  // only a checked box turns lines on
    EXPECT_FALSE(view.linesEnabled());
    view.setLinesEnabled(Qt::Checked);
    EXPECT_TRUE(view.linesEnabled());
    view.setTransparencyEnabled(Qt::Unchecked);
    EXPECT_FALSE(view.transparencyEnabled());
    view.setComponent("z_component");
    EXPECT_EQ(view.component(), "z_component");
    // Without a plot nothing was asked of anyone.
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST(CurrentPlotWidget, XmlNamesTheKindRadiusAndFrequency)
{
    CurrentPlotWidget view;
    view.setPlot({"A", "a"}, 3, nullptr, RadiationPattern3D, 2.5, nullptr);
    // The state starts with a bare tag, so what is compared below was put there by writeState.
    ViewState e{"Plot3d", {}, {}};
    view.writeState(e);
    // The radius is written for a radiation pattern; the element of a surface current window has
    // no Max_Radius.
    expectSameElement(elementOf(e),
                      parsed("<Plot3d type='radiationpattern3d' Max_Radius='2.5'><Path frequency='3'/></Plot3d>"));

    struct Case {
        const char* xml;
        bool read;
        int kind, frequency;
        double radius;
    };
    // The rows run in order on one view, and later ones rely on what earlier ones left. Row 1 has
    // no radius and falls back to 2. Row 2 has no Path, so reading fails, yet its radius 7 is
    // taken and frequency 4 stays. Row 3 falls back to surface currents and frequency 1. Row 4
    // turns an unreadable frequency into 0. Row 5 keeps the kind of row 4, its own type being
    // unknown.
    const Case cases[] = {
        {"<Plot3d type='radiationpattern3d'><Path frequency='4'/></Plot3d>", true, RadiationPattern3D, 4, 2.0},
        {"<Plot3d type='radiationpattern3d' Max_Radius='7'/>", false, RadiationPattern3D, 4, 7.0},
        {"<Plot3d><Path/></Plot3d>", true, SurfaceCurrents, 1, 7.0},
        {"<Plot3d type='fieldinsidehorn'><Path frequency='x'/></Plot3d>", true, FieldInsideHorn, 0, 7.0},
        {"<Plot3d type='other'><Path frequency='2'/></Plot3d>", true, FieldInsideHorn, 2, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(view.readState(viewStateOf(parsed(c.xml))), c.read);
        EXPECT_EQ(view.kind(), c.kind);
        EXPECT_EQ(view.frequencyIndex(), c.frequency);
        EXPECT_EQ(view.maxRadius(), c.radius);
    }
    // A field window reads back as what it showed.
    ViewState f{"Plot3d", {}, {}};
    view.writeState(f);
    CurrentPlotWidget other;
    EXPECT_TRUE(other.readState(f));
    EXPECT_EQ(other.kind(), FieldInsideHorn);
}

TEST(CurrentPlotDialog, FormsOfEachKind)
{
    CurrentPlotDialog currents;
    // loadPlot builds the form, so the boxes, controls and plot widget are looked up after it. The
    // null arguments leave the window without data, which its controls do not need.
    currents.loadPlot(SurfaceCurrents, {"A", "a"}, 1, nullptr, nullptr);
    EXPECT_EQ(currents.objectName(), "CurrentView3D");
    EXPECT_EQ(currents.size(), QSize(800, 600));
    EXPECT_EQ(currents.windowTitle(), "Surface Currents");
    // The controls are found by object name throughout these tests, so renaming one breaks more
    // than this list.
    for (const char* name :
         {"frame", "frame_2", "widget", "groupBox_3", "spinBox_width", "spinBox_height", "pushButtonExport",
          "settingsPlaceHolder", "groupBox_Usage", "label_4", "pushButton_ZoomAll", "SettingsSurfaceCurrents",
          "comboBox_components", "checkBox_lines", "radioButtonLog", "radioButtonLin"})
        EXPECT_TRUE(currents.findChild<QWidget*>(name)) << name;
    EXPECT_EQ(currents.findChild<QPushButton*>("pushButtonExport")->text(), "&Export...");
    EXPECT_EQ(currents.exportWidthBox()->value(), 512);
    EXPECT_EQ(currents.exportWidthBox()->maximum(), 20000);
    auto* components = currents.findChild<QComboBox*>("comboBox_components");
    ASSERT_EQ(components->count(), 4);
    EXPECT_EQ(components->itemText(3), "z_component");
    EXPECT_EQ(components->currentText(), "total_current");
    EXPECT_TRUE(currents.findChild<QRadioButton*>("radioButtonLog")->isChecked());
    EXPECT_TRUE(currents.plotWidget()->logarithmicScale());  // the dB choice tells the view nothing
    // The choice must differ from the current one, since a combo box signals nothing when its
    // index stays the same.
    components->setCurrentIndex(2);
    EXPECT_EQ(currents.plotWidget()->component(), "y_component");
    currents.findChild<QCheckBox*>("checkBox_lines")->setChecked(false);
    EXPECT_FALSE(currents.plotWidget()->linesEnabled());
    // The two scale buttons exclude each other: checking this one releases the dB button and
    // switches the view to linear.
    currents.findChild<QRadioButton*>("radioButtonLin")->setChecked(true);
    EXPECT_FALSE(currents.plotWidget()->logarithmicScale());

    CurrentPlotDialog pattern;
    // The radiation pattern uses the overload with a radius, here 2.0, ahead of the last argument.
    pattern.loadPlot(RadiationPattern3D, {"A", "a"}, 1, nullptr, 2.0, nullptr);
    auto* transparency = pattern.findChild<QCheckBox*>("checkBox_transparency");
    ASSERT_TRUE(transparency);
    EXPECT_TRUE(transparency->isChecked());
    transparency->setChecked(false);
    EXPECT_FALSE(pattern.plotWidget()->transparencyEnabled());

    CurrentPlotDialog field;
    field.loadPlot(FieldInsideHorn, {"A", "a"}, 1, nullptr, nullptr);
    ASSERT_TRUE(field.findChild<QWidget*>("SettingsFieldsInsideHorn"));
    EXPECT_TRUE(field.findChild<QRadioButton*>("radioButtonLin")->isChecked());
    EXPECT_FALSE(field.plotWidget()->logarithmicScale());  // starts linear, told through the choice
    // Looking into the horn from the side: the start view of the field.
    const auto [tilt, spin, screen] = field.plotWidget()->trackball().viewAngles();
    EXPECT_NEAR(tilt, 2.12891, 1e-9);
    EXPECT_NEAR(spin, 1.02201, 1e-9);
    EXPECT_NEAR(screen, 3.4358, 1e-9);

    CurrentPlotDialog none;
    // 7 is none of the three kinds: the placeholder for settings stays empty, but the usage box
    // common to the forms is still there.
    none.loadPlot(7, {"A", "a"}, 1, nullptr, nullptr);
    EXPECT_TRUE(none.findChild<QWidget*>("settingsPlaceHolder")->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(none.findChild<QWidget*>("groupBox_Usage"));
}

TEST(CurrentPlotDialog, ExportSizeFollowsThePlotArea)
{
    CurrentPlotDialog dialog;
    dialog.loadPlot(RadiationPattern3D, {"A", "a"}, 1, nullptr, 2.0, nullptr);
    CurrentPlotWidget* view = dialog.plotWidget();
    // QWidget::resize does not go below the minimum size, so the views of 1 or 2 pixels below
    // would otherwise come out larger and give other ratios.
    view->setMinimumSize(0, 0);  // any plot area, however small
    QSpinBox *w = dialog.exportWidthBox(), *h = dialog.exportHeightBox();
    struct Case {
        int viewWidth, viewHeight;
        QSpinBox* box;
        int value;
        int width, height;
    };
    // Setting one box computes the other from the view's ratio, and the result must not be fed
    // back. In row 2, 5 * 3 / 2 gives 7, and going back, 7 * 2 / 3 would turn the 5 into 4. A
    // row's value must also differ from what its box already holds, because a spin box signals
    // changes only.
    const Case cases[] = {
        {400, 300, nullptr, 1000, 1000, 750},  // no further recomputation of the width
        {2, 3, nullptr, 5, 5, 7},              // 7.5 rounds down
        {1, 5, nullptr, 5000, 5000, 20000},    // 25000 is shown as the box's limit
        {300, 400, h, 100, 75, 100},           // the height drives the width
        {400, 300, h, 1, 1, 1},                // 1.333 -> 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        view->resize(c.viewWidth, c.viewHeight);
        (c.box ? c.box : w)->setValue(c.value);
        EXPECT_EQ(w->value(), c.width);
        EXPECT_EQ(h->value(), c.height);
    }
    // A view of no width leaves the height as it is; one of no height the width.
    view->resize(0, 300);
    w->setValue(640);
    EXPECT_EQ(h->value(), 1);
    view->resize(300, 0);
    h->setValue(480);
    EXPECT_EQ(w->value(), 640);
    // A resized view keeps the height and fits the width to it.
    view->resize(200, 100);
    // The window is never shown, and Qt holds back resize events for hidden widgets, so the slot
    // is called by hand. The width becomes 480 * 200 / 100 = 960.
    dialog.viewerResized();
    EXPECT_EQ(w->value(), 960);
    EXPECT_EQ(h->value(), 480);
}

TEST(CurrentPlotDialog, XmlElementAndKeysReachTheView)
{
    CurrentPlotDialog dialog;
    dialog.loadPlot(RadiationPattern3D, {"A", "a"}, 3, nullptr, 2.5, nullptr);
    dialog.setTitle("T");
    EXPECT_EQ(dialog.windowTitle(), "T");
    // The view supplies type, radius and path; title, analysis and subanalysis come from the
    // dialog.
    expectSameElement(
        dialog.toXml(),
        parsed("<Plot3d title='T' type='radiationpattern3d' Max_Radius='2.5' analysis='A' subanalysis='a'>"
               "<Path frequency='3'/></Plot3d>"));
    CurrentPlotDialog currents;
    currents.loadPlot(SurfaceCurrents, {"A", "a"}, 2, nullptr, nullptr);
    // The title is written empty because none was set, although the window's caption reads
    // "Surface Currents".
    expectSameElement(currents.toXml(), parsed("<Plot3d title='' type='surfacecurrents' analysis='A' subanalysis='a'>"
                                               "<Path frequency='2'/></Plot3d>"));
    // A false return does not mean that nothing changed: the view has already taken frequency 5
    // from the element.
    EXPECT_FALSE(currents.fromXml(parsed("<Plot3d type='radiationpattern3d'><Path frequency='5'/></Plot3d>")));
    EXPECT_EQ(currents.plotWidget()->frequencyIndex(), 5);

    key(&dialog, Qt::Key_Plus);  // the dialog, not the view, has the key
    EXPECT_DOUBLE_EQ(dialog.plotWidget()->zoom(), 0.9090909090909091);
}

TEST(CurrentPlotDialog, SavedWindowReadsBackAsTheSameWindow)
{
    struct Case {
        int kind;
        double radius;  // negative: a kind without a radius
    };
    // The negative radius is a marker within this table that picks the loadPlot overload; it is
    // never handed to the dialog.
    for (const Case c : {Case{SurfaceCurrents, -1}, Case{RadiationPattern3D, 2.5}, Case{FieldInsideHorn, -1}}) {
        SCOPED_TRACE(c.kind);
        CurrentPlotDialog saved;
        if (c.radius < 0)
            saved.loadPlot(c.kind, {"A", "a"}, 3, nullptr, nullptr);
        else
            saved.loadPlot(c.kind, {"A", "a"}, 3, nullptr, c.radius, nullptr);
        // One title serves the three kinds, so a title rebuilt from the kind instead of read from
        // the state would show up.
        saved.setTitle("Surface Currents - A : 16 GHz");
        CurrentPlotDialog reopened;
        ASSERT_TRUE(reopened.loadSaved(saved.viewState(), nullptr, nullptr));
        EXPECT_EQ(reopened.windowTitle(), "Surface Currents - A : 16 GHz");
        EXPECT_EQ(reopened.plotWidget()->kind(), c.kind);
        EXPECT_EQ(reopened.plotWidget()->frequencyIndex(), 3);
        // Comparing the written elements also covers what is not asked for singly above: the run's
        // two names and the radius.
        expectSameElement(reopened.toXml(), saved.toXml());
    }
    // A window saved without its run (as projects of earlier versions hold them) is not opened:
    // nothing is built and nothing is asked.
    CurrentPlotDialog old;
    EXPECT_FALSE(
        old.loadSaved(viewStateOf(parsed("<Plot3d title='T' type='surfacecurrents'><Path frequency='2'/></Plot3d>")),
                      nullptr, nullptr));
    EXPECT_FALSE(old.plotWidget());
}

TEST(CurrentPlotDialog, ExportWithoutOffscreenBuffersExplainsAndAsksNothing)
{
    // The message list is shared between tests, so it is emptied before messages are counted.
    gui_test::userMessages().clear();
    bool asked = false;
    // The chooser and the buffer check are static and serve every dialog. An empty name stands for
    // a cancelled choice.
    CurrentPlotDialog::setExportFileChooser([&](QWidget*) {
        asked = true;
        return QString();
    });
    CurrentPlotDialog::setOffscreenCheck([](CurrentPlotWidget*) { return false; });
    CurrentPlotDialog dialog;
    dialog.loadPlot(SurfaceCurrents, {"A", "a"}, 1, nullptr, nullptr);
    dialog.exportBitmap();
    // The buffers are checked before the file is asked for, so nobody picks a name for an image
    // that can't be made.
    EXPECT_FALSE(asked);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "The OpenGL implementation on your computer is missing a feature that is needed for this functionality "
              "(p-buffers). You can try to upgrade the graphics drivers on your computer...");
    // With buffers, a cancelled chooser writes nothing and says nothing.
    CurrentPlotDialog::setOffscreenCheck([](CurrentPlotWidget*) { return true; });
    dialog.exportBitmap();
    EXPECT_TRUE(asked);
    // The one message is still that of the first export.
    EXPECT_EQ(gui_test::userMessages().size(), 1u);
    CurrentPlotDialog::setOffscreenCheck({});
    CurrentPlotDialog::setExportFileChooser({});
}

TEST(ResultsTree3D, EachSelectedFrequencyOpensItsWindow)
{
    QTemporaryDir dir;
    AnalysisManager tree;
    AnalysisViewer viewer;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    tree.setAnalysisViewer(&viewer);
    // Parents come first: the sub-analysis names its analysis, and the results name both. The tree
    // is refreshed once the set-up is complete.
    tree.setup()->addAnalysis("Analysis_0001");
    tree.setup()->addSubAnalysis("Analysis_0001", "Tx");
    tree.setup()->registerSurfaceCurrents({"Analysis_0001", "Tx"}, {"14 GHz", "15 GHz"});
    tree.setup()->registerRadiationPattern3D({"Analysis_0001", "Tx"}, 0.04, {"14 GHz", "15 GHz"});
    tree.refreshAndExpand();

    struct Case {
        const char* parent;
        const char* slot;
        int kind;
        const char* title;
        double radius;
    };
    // Surface currents are registered without a radius, so their window shows the view's default
    // of 2.0; the pattern's 0.04 has to travel from the registration to its window.
    const Case cases[] = {
        {"Surface_Currents", "performPlotSurfaceCurrents", SurfaceCurrents, "Surface Currents - Analysis_0001 : 15 GHz",
         2.0},
        {"Radiation_Pattern_3D", "performPlotRadiationPatterns3D", RadiationPattern3D,
         "Radiation Pattern - Analysis_0001 : 15 GHz", 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Row "1" is the second frequency, 15 GHz, counted from 0. The window counts from 1, hence
        // the frequency index 2 expected below.
        const QModelIndex row = result3d::findRow(tree.model(), {}, c.parent, "1");
        ASSERT_TRUE(row.isValid());
        tree.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        // The selection is evaluated before the menu is built, and the action is looked up and
        // checked after that, so that it reflects the row just selected.
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
        QAction* action = tree.findAction(c.slot);
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(tree.contextMenu().actions().contains(action));
        // The window of the first case stays open during the second, so the count is compared with
        // the one before the trigger.
        const int before = viewer.subWindowList().size();
        action->trigger();
        ASSERT_EQ(viewer.subWindowList().size(), before + 1);
        // The sub-windows are listed in the order they were created, so the last one is the window
        // just opened.
        QMdiSubWindow* sub = viewer.subWindowList().last();
        EXPECT_EQ(sub->windowTitle(), c.title);
        auto* dialog = qobject_cast<CurrentPlotDialog*>(sub->widget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), c.title);
        EXPECT_EQ(dialog->plotWidget()->kind(), c.kind);
        EXPECT_EQ(dialog->plotWidget()->frequencyIndex(), 2);
        EXPECT_EQ(dialog->plotWidget()->maxRadius(), c.radius);
        // The window list names it too.
        bool listed = false;
        for (QAction* a : viewer.windowActions()->actions())
            listed = listed || a->text() == c.title;
        EXPECT_TRUE(listed);
    }
}
