// plot_window_test.cpp — the plot window's set-up, accepted types, axis fitting, its XML element,
// the window area and the curve colours.
#include <gtest/gtest.h>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <tuple>

#include "FixedScaleEngine.h"
#include "PlotCurveParametric.h"
#include "PlotExport.h"
#include "PlotHandler.h"
#include "PlotViewer.h"
#include "PlotWidget.h"
#include "UnitScaleDraw.h"
#include "plot_test_support.h"

using namespace zoral::plot;

namespace {

// Sets up plot windows in memory and checks what Qwt and the XML then report: set-up, axis fits,
// titles, saved elements, curve colours, clipboard and export names. returnLossSetup, addCurve and
// scale prepare a widget and read an axis back, so a typical fitting case attaches a curve, makes
// the call under test and compares the bounds. A PlotHandler must exist before its widgets, which
// take its address. Window numbers, curve colours and the message log are shared by the whole run,
// so cases that depend on them reset them or first measure where they stand.
PlotSetup returnLossSetup(double minor = 0.5, double major = 1)
{
    PlotSetup s;
    s.type = "ReturnLoss";
    s.title = "Return loss";
    // The entries run title, unit, minor step, major step, with the steps in the axis unit: by
    // default 0.5 GHz and 1 GHz.
    s.axes[QwtPlot::xBottom] = {"Frequency", "GHz", minor, major};
    s.axes[QwtPlot::yLeft] = {"Return Loss", "dB", 5, 10};
    return s;
}

// The curve is made with new because attaching it hands it to the plot, which by Qwt's default
// deletes its items when it is destroyed; callers must not delete it. Two empty vectors give a
// curve without points.
PlotCurve* addCurve(PlotWidget& w, const QVector<double>& x, const QVector<double>& y)
{
    auto* c = new PlotCurve;
    c->setSamples(x, y);
    c->attach(&w);
    return c;
}

// The bounds keep the order the scale division holds them in, since QwtInterval does not sort. On
// a reversed scale minValue would therefore be the greater number.
QwtInterval scale(const PlotWidget& w, int axis)
{
    const QwtScaleDiv& d = w.axisScaleDiv(axis);
    return QwtInterval(d.lowerBound(), d.upperBound());
}

// The third null pointer is the viewer, so widgets made with this handler stand alone. Declare it
// ahead of the PlotWidget in a test: locals are destroyed in reverse order, and the widget holds
// the handler's address.
struct Handler {
    PlotHandler handler{nullptr, nullptr, nullptr, "ZORAL"};
};

TEST(PlotWidget, ConfigureSetsLegendGridAxesAndCanvas)
{
    Handler h;
    PlotWidget w(&h.handler);
    w.configure(returnLossSetup());
    EXPECT_EQ(w.windowTitle(), "Return loss");
    EXPECT_EQ(w.plotType(), "ReturnLoss");
    EXPECT_EQ(w.plotLayout()->legendPosition(), QwtPlot::RightLegend);
    // Qwt's default ratio for a legend at the side is 0.5, so 0.2 can only come from configure.
    EXPECT_DOUBLE_EQ(w.plotLayout()->legendRatio(), 0.2);
    QwtPlotGrid* grid = w.grid();
    // An ASSERT ends the test here if there is no grid; the lines below dereference it.
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->xMinEnabled() && grid->yMinEnabled() && grid->xEnabled() && grid->yEnabled());
    EXPECT_EQ(grid->majorPen().color(), QColor(Qt::lightGray));
    EXPECT_EQ(grid->majorPen().style(), Qt::SolidLine);
    EXPECT_EQ(grid->minorPen().color(), QColor(Qt::gray));
    EXPECT_EQ(grid->minorPen().style(), Qt::DotLine);
    // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the painter's scaling.
    EXPECT_EQ(grid->minorPen().widthF(), 0);
    EXPECT_EQ(w.axisTitle(QwtPlot::xBottom).text(), "Frequency [GHz]");
    EXPECT_TRUE(dynamic_cast<const UnitScaleDraw*>(w.axisScaleDraw(QwtPlot::xBottom)));
    // The static_cast relies on configure having installed a FixedScaleEngine on this axis. On any
    // other engine it would be undefined behaviour, so use dynamic_cast where the engine's type is
    // itself in question.
    EXPECT_TRUE(static_cast<FixedScaleEngine*>(w.axisScaleEngine(QwtPlot::xBottom))->useFixedStep());
    EXPECT_EQ(w.minimumSizeHint(), QSize(100, 162));
    EXPECT_EQ(w.sizeHint(), QSize(100, 162));
    // A minor step of 0 means no fixed steps. The bottom axis gets steps 0 and 1, and its engine
    // then reports fixed steps off and a minor step of 5, not the 0 handed in.
    PlotSetup noSteps = returnLossSetup(0, 1);
    noSteps.axes[QwtPlot::yLeft].stepMinor = 0;
    PlotWidget w2(&h.handler);
    w2.configure(noSteps);
    auto* e = static_cast<FixedScaleEngine*>(w2.axisScaleEngine(QwtPlot::xBottom));
    EXPECT_FALSE(e->useFixedStep());
    EXPECT_EQ(e->stepMinor(), 5);
    // The canvas is white between the grid lines (Qwt's own division on the empty window: the
    // fixed 0.5 GHz steps would cover an empty 0..1000 axis with lines).
    w2.resize(500, 400);
    w2.show();
    // Delivers the pending show, resize and layout events, so that the canvas has its real size
    // before it is replotted and grabbed.
    QApplication::processEvents();
    w2.replot();  // the canvas paints from its backing store, filled by a replot
    const QImage canvas = w2.canvas()->grab().toImage();
    // Counts exact matches, so a pixel blended with a grid line is not white. More than half must
    // match: a canvas of 400 by 300 pixels would need over 60000.
    int white = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            white += canvas.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, canvas.width() * canvas.height() / 2);
}

// A curve type is accepted in two ways: its name equals the window's type regardless of case, or a
// table keyed by window type lists it. That is why "fieldcut" takes "FieldCut" but not
// "PlotCurveFieldCut".
TEST(PlotWidget, AcceptedCurveTypes)
{
    const struct {
        const char *window, *curve;
        bool accepted;
    } cases[] = {{"Field:RadiationPattern", "PlotCurveFieldCut", true},
                 {"FieldCut", "PlotCurveFieldCut", true},
                 {"FieldCut", "Field:RadiationPattern", true},
                 {"ReturnLoss", "returnloss", true},
                 {"ReturnLoss", "Field:RadiationPattern", false},
                 {"fieldcut", "PlotCurveFieldCut", false},  // the table is looked up as spelled
                 {"fieldcut", "FieldCut", true},
                 {"PeakPlot", "PeakDirection", true},
                 {"BeamWidthPlot", "BeamWidth", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PlotWidget::acceptsCurveType(c.window, c.curve), c.accepted) << c.window << " / " << c.curve;
}

TEST(PlotWidget, FitAxisRanges)
{
    Handler h;
    const struct {
        const char* name;
        QVector<double> y;
        double margin, span, low, high;
    } cases[] = {{"all at zero", {0, 0}, 0, 0, -0.1, 0.1},
                 {"all at twenty", {20, 20}, 0, 0, 18, 22},
                 {"span 76 below -3.2", {-40, -3.2}, 0, 76, -78, -2},
                 {"negative span from 3.5", {3.5, 9}, 0, -10, 2, 12},
                 {"margin on 0..100", {0, 100}, 0.05, 0, -5, 105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new widget for each case, as curves left from the previous one would widen the range.
        PlotWidget w(&h.handler);
        addCurve(w, {1, 2}, c.y);
        w.fitAxis(QwtPlot::yLeft, c.margin, c.span);
        // The tolerance allows for the rounding of products such as 0.05 * 100.
        EXPECT_NEAR(scale(w, QwtPlot::yLeft).minValue(), c.low, 1e-12);
        EXPECT_NEAR(scale(w, QwtPlot::yLeft).maxValue(), c.high, 1e-12);
    }
}

TEST(PlotWidget, EmptyCurvesDoNotMoveTheFit)
{
    Handler h;
    PlotWidget w(&h.handler);
    // The empty curve is attached first, where it would start off the range if it were not
    // skipped. Qwt reports an invalid bounding rectangle for a curve without samples, and its
    // numbers must not be mixed with 3..5.
    addCurve(w, {}, {});
    addCurve(w, {1, 2}, {3, 5});
    w.fitAxis(QwtPlot::yLeft, 0, 0);
    EXPECT_EQ(scale(w, QwtPlot::yLeft), QwtInterval(3, 5));
}

// The left axis has steps of 5 and 10 dB. Data over 0..20 keeps them, while data over 0..16 turns
// them off and leaves the division to Qwt. The two spans enclose the limit without fixing its
// exact place.
TEST(PlotWidget, FixedStepOffWhenTheDataSpanIsTooSmall)
{
    Handler h;
    for (const auto& [span, stays] : {std::pair{16.0, false}, std::pair{20.0, true}}) {
        PlotWidget w(&h.handler);
        w.configure(returnLossSetup());
        addCurve(w, {1, 2}, {0, span});
        w.checkFixedStep(QwtPlot::yLeft);
        EXPECT_EQ(static_cast<FixedScaleEngine*>(w.axisScaleEngine(QwtPlot::yLeft))->useFixedStep(), stays) << span;
    }
}

// The curves decide which axes are shown, not the earlier configure: yLeft was set up there, yet
// it is hidden while the one curve uses yRight.
TEST(PlotWidget, UpdateAxesFollowsTheCurvesAndMovesTheGrid)
{
    Handler h;
    PlotWidget w(&h.handler);
    w.configure(returnLossSetup());
    PlotCurve* right = addCurve(w, {1, 2}, {1, 2});
    right->setYAxis(QwtPlot::yRight);
    w.grid()->setYAxis(QwtPlot::yRight);
    w.updateAxes();
    EXPECT_TRUE(w.axisEnabled(QwtPlot::yRight));
    EXPECT_FALSE(w.axisEnabled(QwtPlot::yLeft));
    // Moving the curve leaves yRight without data. The grid was tied to yRight, so it has to move
    // along, or its lines would follow the scale of a hidden axis.
    right->setYAxis(QwtPlot::yLeft);
    w.updateAxes();
    EXPECT_FALSE(w.axisEnabled(QwtPlot::yRight));
    EXPECT_EQ(w.grid()->yAxis(), QwtPlot::yLeft);
}

// Looks at direct children and returns the first match. Without a match it returns a null element,
// whose attributes read as empty strings, so a caller's comparison fails instead of crashing.
QDomElement child(const QDomElement& e, const QString& tag, const QString& attr, const QString& value)
{
    for (QDomElement c = e.firstChildElement(tag); !c.isNull(); c = c.nextSiblingElement(tag))
        if (c.attribute(attr) == value)
            return c;
    return {};
}

TEST(PlotWidgetXml, ElementAfterConfigure)
{
    Handler h;
    PlotWidget w(&h.handler);
    w.configure(returnLossSetup());
    QDomDocument doc;
    // The deep import copies the element into doc, which lives to the end of the test.
    const QDomElement e = doc.importNode(w.toXml(), true).toElement();
    EXPECT_EQ(e.tagName(), "PlotWidget");
    EXPECT_EQ(e.attribute("type"), "ReturnLoss");
    QStringList ids;
    for (QDomElement a = e.firstChildElement("Axis"); !a.isNull(); a = a.nextSiblingElement("Axis"))
        ids << a.attribute("id");
    // The ids are Qwt's axis numbers: yLeft 0, yRight 1, xBottom 2, xTop 3. All four are written,
    // including those the set-up does not mention.
    EXPECT_EQ(ids, QStringList({"0", "1", "2", "3"}));
    const QDomElement bottom = child(e, "Axis", "id", "2");
    EXPECT_EQ(bottom.attribute("unit"), "GHz");
    EXPECT_EQ(bottom.attribute("text"), "Frequency");
    EXPECT_EQ(bottom.attribute("appendUnit"), "1");
    EXPECT_EQ(bottom.attribute("tickUnit"), "0");
    EXPECT_EQ(bottom.attribute("useFixedStep"), "1");
    EXPECT_EQ(bottom.attribute("stepMinor"), "0.5");
    EXPECT_EQ(bottom.attribute("stepMajor"), "1");
    EXPECT_EQ(bottom.attribute("startAt"), "0");
    EXPECT_EQ(bottom.attribute("inverted"), "0");
    const QDomElement top = child(e, "Axis", "id", "3");  // no unit draw, no fixed engine
    // hasAttribute is also false on a null element, so these checks carry weight because the id
    // list above shows that axis 3 is there.
    for (const char* absent : {"unit", "text", "tickUnit", "appendUnit", "useFixedStep", "stepMinor"})
        EXPECT_FALSE(top.hasAttribute(absent)) << absent;
    const QDomElement legend = e.firstChildElement("Legend");
    // 1 is the value of QwtPlot::RightLegend.
    EXPECT_EQ(legend.attribute("position"), "1");
    EXPECT_EQ(legend.attribute("ratio"), "0.2");
    const QDomElement grid = e.firstChildElement("Grid");
    QStringList gridTags;
    // Joins tag, direction and active flags to check order and content in one comparison:
    // "Component03" is direction 0 with flags 3, which stands for major and minor lines both on.
    // The pens have neither attribute and show as bare tags.
    for (QDomElement c = grid.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        gridTags << c.tagName() + c.attribute("direction") + c.attribute("active");
    EXPECT_EQ(gridTags, QStringList({"Component03", "Component13", "PenMinor", "PenMajor"}));
    const QDomElement minor = grid.firstChildElement("PenMinor"), major = grid.firstChildElement("PenMajor");
    // Styles are Qt::PenStyle numbers, 3 for DotLine and 1 for SolidLine. The colour below is
    // Qt::gray, whose blue part is 164, not 160.
    EXPECT_EQ(minor.attribute("style"), "3");
    EXPECT_EQ(minor.attribute("color_r") + "/" + minor.attribute("color_g") + "/" + minor.attribute("color_b") + "/" +
                  minor.attribute("color_a"),
              "160/160/164/255");
    EXPECT_EQ(major.attribute("style"), "1");
    EXPECT_EQ(major.attribute("color_r"), "192");
    EXPECT_EQ(major.attribute("width"), "0");
    EXPECT_EQ(minor.attribute("width"), "0");
    const QDomElement canvasElement = e.firstChildElement("Canvas");
    EXPECT_EQ(canvasElement.attribute("color_g"), "255");
}

// Applies a hand-written element, then writes the window and reads it into a second one. The type
// "FieldCut" comes back as "Field:RadiationPattern", so compare against the latter after a load.
TEST(PlotWidgetXml, ReadingAppliesWindowElements)
{
    Handler h;
    PlotWidget w(&h.handler);
    QString oldTitle, newTitle;
    // The strings are copied out of the signal because they are checked after fromXml has
    // returned.
    QObject::connect(&w, &PlotWidget::plotTitleChanging, [&](QWidget*, QString o, QString n) {
        oldTitle = o;
        newTitle = n;
    });
    QDomDocument doc;
    doc.setContent(
        QString("<PlotWidget type='FieldCut'><Title text='Gain'/>"
                "<Axis id='2' unit='GHz' minimum='1234567' maximum='3e6' useFixedStep='1' stepMinor='2'"
                " stepMajor='4' startAt='1' inverted='1' text='Frequency'/>"
                "<Axis id='1' enabled='0' minimum='0' maximum='1'/>"
                "<Grid><Component active='7' direction='0'/><Component/></Grid>"
                "<Legend position='4' ratio='0.25'/><Canvas color_r='10' color_g='20' color_b='30'/>"
                "</PlotWidget>"));
    w.fromXml(doc.documentElement());
    EXPECT_EQ(w.plotType(), "Field:RadiationPattern");
    EXPECT_EQ(w.title().text(), "Gain");
    EXPECT_EQ(newTitle, "Gain");
    EXPECT_EQ(w.axisTitle(QwtPlot::xBottom).text(), "Frequency [GHz]");
    // Here the engine's type is part of the check: useFixedStep='1' has to put a FixedScaleEngine
    // on an axis that was never configured.
    auto* engine = dynamic_cast<FixedScaleEngine*>(w.axisScaleEngine(QwtPlot::xBottom));
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->useFixedStep());
    EXPECT_EQ(engine->startAt(), 1);
    EXPECT_TRUE(engine->testAttribute(QwtScaleEngine::Inverted));
    EXPECT_EQ(scale(w, QwtPlot::xBottom).minValue(), 1234567);
    // Without a unit the enabled flag is not applied; without useFixedStep the engine stays.
    EXPECT_FALSE(dynamic_cast<FixedScaleEngine*>(w.axisScaleEngine(QwtPlot::yRight)));
    EXPECT_EQ(w.plotLayout()->legendPosition(), QwtPlot::RightLegend);  // no external legend in Qwt 6
    EXPECT_DOUBLE_EQ(w.plotLayout()->legendRatio(), 0.25);
    EXPECT_EQ(w.canvasBackground().color(), QColor(10, 20, 30));
    ASSERT_NE(w.grid(), nullptr);
    // The flags 7 include both bits of 3, and the second Component has no attributes at all; the
    // four kinds of lines still end up on.
    EXPECT_TRUE(w.grid()->yEnabled() && w.grid()->yMinEnabled() && w.grid()->xEnabled() && w.grid()->xMinEnabled());

    // A bound is written with every digit it needs and reads back exactly.
    QDomDocument again;
    const QDomElement written = again.importNode(w.toXml(), true).toElement();
    // Six significant digits, the default of QString::number, would give 1.23457e+06, which reads
    // back as 1234570.
    EXPECT_EQ(child(written, "Axis", "id", "2").attribute("minimum"), "1234567");
    PlotWidget w2(&h.handler);
    w2.fromXml(written);
    EXPECT_EQ(scale(w2, QwtPlot::xBottom).minValue(), 1234567);
}

// Follows the numbers in the titles and the window menu while windows are opened, closed and
// renamed. The menu holds eight fixed entries followed by one for each listed window, so the first
// window is at index 8.
TEST(PlotViewer, NumberedTitlesAndWindowList)
{
    PlotViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    QList<PlotWidget*> windows;
    for (const char* name : {"North", "East", "South"}) {
        auto* w = new PlotWidget(&handler);
        // The bare title is set before the window is added; addPlotWindow puts the number in front
        // of it.
        w->setWindowTitle(name);
        viewer.addPlotWindow(w, PlotViewer::PlotWindow);
        windows << w;
    }
    // Numbers count for the whole program run; earlier tests may have made plot windows.
    const int base = windows[0]->windowTitle().section('[', 1).section(']', 0, 0).toInt() - 1;
    auto title = [&](int n, const char* t) { return QString("Plot [%1] - %2").arg(base + n).arg(t); };
    EXPECT_EQ(windows[1]->windowTitle(), title(2, "East"));
    EXPECT_EQ(windows[2]->windowTitle(), title(3, "South"));
    EXPECT_EQ(viewer.windowActions()->actions().size(), 8 + 3);
    // Index 1 is East, as the list is in creation order by default. Closing it removes its menu
    // entry, but its number is not given out again: West becomes the fourth.
    viewer.subWindowList()[1]->close();
    EXPECT_EQ(viewer.windowActions()->actions().size(), 8 + 2);
    auto* west = new PlotWidget(&handler);
    west->setWindowTitle("West");
    viewer.addPlotWindow(west, PlotViewer::PlotWindow);
    EXPECT_EQ(west->windowTitle(), title(4, "West"));
    // Renaming keeps the number and has to reach both the window and its menu entry.
    windows[0]->setTitleText("Gain", true);
    EXPECT_EQ(windows[0]->windowTitle(), title(1, "Gain"));
    EXPECT_EQ(viewer.windowActions()->actions()[8]->text(), title(1, "Gain"));

    auto* text = new QWidget;
    text->setWindowTitle("summary");
    viewer.addPlotWindow(text, PlotViewer::TextViewer);
    EXPECT_TRUE(text->windowTitle().startsWith("Text viewer ["));
    EXPECT_TRUE(text->windowTitle().endsWith("] - summary"));

    QStringList contextTexts;
    for (QAction* a : viewer.contextActions())
        contextTexts << a->text();
    EXPECT_EQ(contextTexts, QStringList({"&Cascade", "&Tile", "Close A&ll"}));
    // The answer is no, so North, South, West and the text viewer all stay open: four windows.
    viewer.confirm = [](const QString& t, const QString& q) {
        return t == "Close plot windows" && q == "Do you want to close all the plot windows?" && false;
    };
    viewer.queryCloseAll();
    EXPECT_EQ(viewer.subWindowList().size(), 4);
    viewer.confirm = [](const QString&, const QString&) { return true; };
    viewer.queryCloseAll();
    EXPECT_TRUE(viewer.subWindowList().isEmpty());
    EXPECT_EQ(viewer.windowActions()->actions().size(), 8 + 1);  // the text viewer does not unlist itself
}

TEST(PlotViewer, SaveWindowsMovesTheListUnderTheRoot)
{
    PlotViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    auto* w = new PlotWidget(&handler);
    w->configure(returnLossSetup());
    viewer.addPlotWindow(w, PlotViewer::PlotWindow);
    viewer.addPlotWindow(new QWidget, PlotViewer::TextViewer);  // not serialisable: not written
    QDomDocument doc;
    // The old list sits one level down, under Runs, with a child that must not survive. Saving has
    // to remove it there and append a new list as the root's last element.
    doc.setContent(QString("<Project><Runs><PlotWindows><Old/></PlotWindows></Runs><Other/></Project>"));
    viewer.saveWindows(doc);
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.lastChildElement().tagName(), "PlotWindows");
    // elementsByTagName searches the whole tree, so a count of 1 also shows that the nested list
    // is gone.
    EXPECT_EQ(root.elementsByTagName("PlotWindows").size(), 1);
    const QDomElement list = root.lastChildElement();
    EXPECT_TRUE(list.firstChildElement("Old").isNull());
    EXPECT_EQ(list.elementsByTagName("PlotWidget").size(), 1);
    EXPECT_EQ(list.firstChildElement().attribute("type"), "ReturnLoss");
}

TEST(PlotHandler, CurveColoursNamedThenFixedRandom)
{
    // The position in the colour sequence is static, so curves of earlier tests may have moved it.
    PlotHandler::restartCurveColors();
    const QColor named[] = {Qt::black,    Qt::red,         Qt::green,    Qt::blue,       Qt::magenta,
                            Qt::cyan,     Qt::yellow,      Qt::gray,     Qt::darkRed,    Qt::darkGreen,
                            Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan, Qt::darkYellow, Qt::darkGray};
    for (const QColor& c : named)
        EXPECT_EQ(PlotHandler::nextCurveColor(), c);
    const QColor c16 = PlotHandler::nextCurveColor(), c17 = PlotHandler::nextCurveColor();
    EXPECT_EQ(c16, QColor(149, 193, 113));
    EXPECT_EQ(c17, QColor(162, 170, 96));
    PlotHandler::restartCurveColors();
    for (int i = 0; i < 15; ++i)
        PlotHandler::nextCurveColor();
    // Restarting also resets the generator: after the fifteen named colours the sixteenth is the
    // same as before. The sequence is repeatable, not merely random.
    EXPECT_EQ(PlotHandler::nextCurveColor(), c16);
    for (int i = 0; i < 200; ++i) {  // the formula's bounds hold for any generator value
        const QColor r = PlotHandler::randomCurveColor();
        EXPECT_TRUE(r.red() >= 80 && r.red() <= 239 && r.green() >= 64 && r.green() <= 223 && r.blue() >= 80 &&
                    r.blue() <= 239);
    }
}

// Turns a zero-based selection into a one-based first position and a count. Length -1 runs to the
// end: begin 10 of 21 gives first 11 and 21 - 10 = 11 points. Length 0 counts as one point. A
// selection past the end is cut, so begin 18 with length 5 keeps 3, and begin 30 falls on the last
// point, 21. The largest int, whose one-based position does not fit an int, comes out as first 1.
TEST(PlotHandler, SelectionsToFirstAndCount)
{
    const struct {
        int begin, length, size, first, count;
    } cases[] = {{0, -1, 21, 1, 21}, {4, 0, 181, 5, 1},  {30, 0, 21, 21, 1}, {10, -1, 21, 11, 11},
                 {10, 5, 21, 11, 5}, {18, 5, 21, 19, 3}, {-4, 0, 21, 1, 1},  {2147483647, 2, 21, 1, 2}};
    for (const auto& c : cases) {
        int first = 0, count = 0;
        PlotHandler::selectionToBox(c.begin, c.length, c.size, first, count);
        EXPECT_EQ(first, c.first) << c.begin << " " << c.length;
        EXPECT_EQ(count, c.count) << c.begin << " " << c.length;
    }
}

// Few points get a large cross, a moderate number small circles, and many no symbol. The samples
// are all alike because the count alone matters; the exact limits between 1, 10 and 20 are not
// fixed here.
TEST(PlotHandler, SymbolFollowsThePointCount)
{
    for (const auto& [n, style, size] : {std::tuple{1, QwtSymbol::XCross, 10}, std::tuple{10, QwtSymbol::Ellipse, 5},
                                         std::tuple{20, QwtSymbol::NoSymbol, 5}}) {
        PlotCurve c;
        c.setSamples(QVector<double>(n, 1.0), QVector<double>(n, 2.0));
        PlotHandler::adjustSymbolToPointCount(c);
        EXPECT_EQ(c.symbol()->style(), style) << n;
        EXPECT_EQ(c.symbol()->size().width(), size) << n;
    }
}

TEST(PlotHandler, UnknownWindowTypeIsReported)
{
    PlotHandler handler(nullptr, nullptr, nullptr, "ZORAL");
    // The log is shared between tests; clearing it makes the count of one below mean this load.
    plot_test::messages().clear();
    QDomDocument doc;
    doc.setContent(QString("<PlotWidget type='Histogram'/>"));
    EXPECT_EQ(handler.loadPlot(doc.documentElement()), nullptr);
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL - Load plots.");
    EXPECT_EQ(plot_test::messages()[0].text,
              "Found unknown plot type:\n\n\"Histogram\"\n\nThis may be due to version differences. Do not save this\n"
              "project with this version of the application if you want\nto keep this data.");
    // setContent replaces the earlier content, so the same document serves for a known type.
    doc.setContent(QString("<PlotWidget type='PeakPlot'/>"));
    PlotWidget* w = handler.loadPlot(doc.documentElement());
    ASSERT_NE(w, nullptr);
    // With no viewer to take the window over, the caller has to delete it.
    delete w;
}

// A relative file name is made absolute on copying, by joining it to the data folder, so the
// clipboard text does not depend on the folder of whoever pastes it. Reading it back with a data
// folder makes it relative again.
TEST(PlotHandler, ClipboardHoldsFullCurvesWithAbsoluteNames)
{
    PlotHandler handler(nullptr, nullptr, nullptr, "ZORAL");
    handler.setDataFolder(QDir("/p/x_data"));
    PlotCurveParametric c;
    c.setFileName("Analysis_0001/reflections.edi");
    c.setType("ReturnLoss");
    // The curve is written out as XML, so the clipboard keeps no pointer to this local object.
    handler.copyCurves({&c});
    ASSERT_TRUE(PlotHandler::clipboardHasCurves());
    const QString text = QString::fromUtf8(QApplication::clipboard()->mimeData()->data("KAVRO/serialized-curves"));
    EXPECT_TRUE(text.startsWith("<!DOCTYPE CurveList>"));
    EXPECT_TRUE(text.contains("FullSerializationParameters"));
    EXPECT_TRUE(text.contains("/p/x_data/Analysis_0001/reflections.edi"));
    const QList<QDomElement> pasted = handler.pastedCurveElements();
    ASSERT_EQ(pasted.size(), 1);
    PlotCurveParametric back;
    back.fromXml(pasted[0], handler.dataFolder());
    EXPECT_EQ(back.fileName(), "Analysis_0001/reflections.edi");
    // Plain text replaces the whole clipboard content, including the curve format.
    QApplication::clipboard()->setText("plain");
    EXPECT_FALSE(PlotHandler::clipboardHasCurves());
    EXPECT_TRUE(handler.pastedCurveElements().isEmpty());
}

}  // namespace

namespace {

TEST(ExportFileName, ProposalCountsPastTakenNamesAndTheChoiceIsRemembered)
{
    QTemporaryDir dir;
    // An ini file in the temporary folder keeps the test away from the user's own settings.
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("currentExportPath", dir.path());
    QString proposed, filter, selected;
    auto answer = [&](const QString& name) {
        return [&, name](const QString& caption, const QString& p, const QString& f, const QString& s) {
            EXPECT_EQ(caption, "Save File");
            proposed = p;
            filter = f;
            selected = s;
            return name.isEmpty() ? name : dir.filePath(name);
        };
    };
    const QStringList formats = {"png", "jpg"};
    EXPECT_EQ(plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format", "plot", "",
                                               answer("out")),
              dir.filePath("out.png"));  // a bare name takes the format's suffix
    EXPECT_EQ(proposed, dir.filePath("plot.png"));
    EXPECT_EQ(filter, "png (*.png);;jpg (*.jpg);;*.* (*.*)");
    EXPECT_EQ(selected, "png (*.png)");
    EXPECT_EQ(settings.value("FileFormats/bitmap_format").toString(), "png");
    EXPECT_EQ(settings.value("currentExportPath").toString(), dir.path());

    // Opening for writing creates the file, and the temporary QFile closes it at once; its
    // existence is what makes the name taken.
    QFile(dir.filePath("plot.png")).open(QIODevice::WriteOnly);
    // The dialog is cancelled, but the proposal has been recorded by then.
    plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format", "plot", "", answer(""));
    EXPECT_EQ(proposed, dir.filePath("plot_1.png"));
    QFile(dir.filePath("plot_1.png")).open(QIODevice::WriteOnly);
    // This function returns the bare name, without the folder, and counts on past both taken
    // names.
    EXPECT_EQ(plotexport::proposedExportName(dir.path(), "plot", "png"), "plot_2.png");

    // The suffix typed by the user decides the format and is remembered, even though png was
    // passed in.
    EXPECT_EQ(plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format", "plot", "",
                                               answer("shot.jpg")),
              dir.filePath("shot.jpg"));
    EXPECT_EQ(settings.value("FileFormats/bitmap_format").toString(), "jpg");
    // png is passed again but the remembered jpg wins. plot.jpg gets no number, as names are
    // compared with their suffix and only plot.png is taken.
    plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format", "plot", "", answer(""));
    EXPECT_EQ(proposed, dir.filePath("plot.jpg"));  // the remembered format is proposed next time
}

}  // namespace
