// result_views_test.cpp — the result views beside the plot windows: the SVG viewer (recolouring,
// sizes, lengths, layers, zoom, panning and the example horn's drawing as a run writes it), the
// optimisation summary plot and its XML, the segmentation preview (path, fit, zoom, image files)
// and the export file-name chooser.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "EDIDualRange.h"
#include "ExportFileName.h"
#include "FixedScaleEngine.h"
#include "Horn.h"
#include "HornProject.h"
#include "PlotCurve.h"
#include "PlotDataExporter.h"
#include "PlotExport.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "Renderer.h"
#include "SegmentationPreview.h"
#include "SummaryPlot.h"
#include "SvgWindow.h"
#include "ViewStateXml.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QGraphicsPathItem>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace zoral;
using namespace zoral::analysis;
using namespace zoral::plot;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

// Creates the directory on demand, since QImage::save does not create missing folders. The
// platform name is part of the file name, so images from two Qt platforms, such as offscreen and
// xcb, do not overwrite each other.
QString screenshotPath(const QString& name)
{
    QDir().mkpath(SCREENSHOT_DIR);
    return QString("%1/%2_%3.png").arg(SCREENSHOT_DIR, name, QGuiApplication::platformName());
}

// The ASSERT inside returns from this helper alone; the calling test goes on after a failed open.
// The file is closed when f goes out of scope, so the text is on disk by the time the helper
// returns.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The body is substituted last, so a per cent sign in it is not taken for a placeholder. Width and
// height carry no unit and there is no view box, so they are the drawing's size as they stand.
QByteArray svgOf(double width, double height, const QString& body)
{
    return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">%3</svg>")
        .arg(width)
        .arg(height)
        .arg(body)
        .toUtf8();
}

// Delivers a wheel turn of delta in Qt's eighths of a degree, so 120 is one notch of a common
// mouse. sendEvent runs the handler before it returns, so the caller can check the new scale on
// the next line.
void wheel(QWidget* target, int delta)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// Sends the press alone, with no release after it. The key code and its text are both filled in,
// as they are for a real key press.
void key(QWidget* target, int k, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
}

TEST(SvgViewer, OnlyPathsRightUnderTheDrawingAreRecoloured)
{
    const QByteArray svg = svgOf(10, 10,
                                 "<path id='top' stroke='black' d='M 0,0 L 1,1'/>"
                                 "<g><path id='grouped' stroke='black' d='M 0,0 L 1,1'/></g>");
    QDomDocument doc;
    // The result is parsed again instead of compared as text, so attribute order and quoting do
    // not matter. The paths come back in document order: index 0 is the one directly under the
    // root, index 1 the one inside the group.
    ASSERT_TRUE(doc.setContent(SVGViewerWidget::recolourPaths(svg, QColor(Qt::red), 0.5)));
    const QDomNodeList paths = doc.elementsByTagName("path");
    ASSERT_EQ(paths.size(), 2);
    const QDomElement top = paths.at(0).toElement(), grouped = paths.at(1).toElement();
    EXPECT_EQ(top.attribute("stroke"), "#ff0000");
    EXPECT_EQ(top.attribute("stroke-opacity"), "0.5");
    EXPECT_EQ(grouped.attribute("stroke"), "black");
    EXPECT_FALSE(grouped.hasAttribute("stroke-opacity"));
    // Full opacity is still written out as an attribute, and as "1", not "1.0".
    ASSERT_TRUE(doc.setContent(SVGViewerWidget::recolourPaths(svg, QColor(Qt::black), 1.0)));
    EXPECT_EQ(doc.elementsByTagName("path").at(0).toElement().attribute("stroke-opacity"), "1");
    // Text that is no XML gives the empty document: nothing to draw.
    EXPECT_TRUE(SVGViewerWidget::recolourPaths("<svg", Qt::red, 1).trimmed().isEmpty());
}

TEST(SvgViewer, LengthsAndDrawingSizes)
{
    // The unit is dropped and not converted: 12.5pt reads as 12.5, just as 12.5mm would. A
    // percentage says nothing about an absolute size, so it reads as 0 like text without a number.
    const QPair<const char*, double> lengths[] = {
        {"210mm", 210},     {"12.5pt", 12.5}, {"640", 640}, {"-3px", -3},
        {"1e3", 1000},  // the exponent belongs to the number
        {"2.5E-1mm", 0.25}, {"100%", 0},      {"wide", 0},  {"", 0},
    };
    for (const auto& [text, value] : lengths) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(SVGViewerWidget::parseLength(text), value);
    }
    // Width and height are judged separately: the outer element supplies 210 (against 50) and the
    // nested one 400 (against 297), so the expected size belongs to neither element alone.
    EXPECT_EQ(SVGViewerWidget::documentSize(
                  "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm'><svg width='50' "
                  "height='400'/></svg>"),
              QSizeF(210, 400));
    // A view box gives the drawing's own units, whatever page size is declared.
    EXPECT_EQ(SVGViewerWidget::documentSize(
                  "<svg xmlns='http://www.w3.org/2000/svg' width='145mm' height='66mm' viewBox='0 0 1450 660'/>"),
              QSizeF(1450, 660));
    // Both a drawing that declares nothing and text that cannot be parsed give 0 by 0, the value
    // that stands for "no size known".
    EXPECT_EQ(SVGViewerWidget::documentSize("<svg xmlns='http://www.w3.org/2000/svg'/>"), QSizeF(0, 0));
    EXPECT_EQ(SVGViewerWidget::documentSize("no xml"), QSizeF(0, 0));
}

// Two drawings of widths 100 and 80, the second one black at half opacity over the red first:
// at scale 2 the canvas is 200 wide and the second drawing starts at x = 40.
TEST(SvgViewer, LayersAreFlushRightAndZoomByWheelAndKeys)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.svg"), b = dir.filePath("b.svg");
    // Drawn at half the height, y = 25, so at scale 2 this line lies on pixel row 50, where the
    // colour of the first layer is sampled below.
    writeText(a, svgOf(100, 50, "<path fill='none' stroke='green' stroke-width='1' d='M 0,25 L 100,25'/>"));
    // The stroke is 2 units wide around x = 1, so it covers units 0 to 2. At scale 2 and shifted
    // by 40 that is pixels 40 to 44, with the sampled column 42 in the middle.
    writeText(b, svgOf(80, 40, "<path fill='none' stroke='green' stroke-width='2' d='M 1,0 L 1,40'/>"));
    SVGViewerWidget viewer;
    EXPECT_EQ(viewer.size(), QSize(640, 480));
    viewer.addFile(dir.filePath("missing.svg"), true, Qt::black, 1.0);  // adds nothing
    EXPECT_TRUE(viewer.fileSizes().isEmpty());
    // The size has to be set before the files are added, since the fit uses it: 200 / 100 and 100
    // / 50 both give a scale of 2, so neither side is left with a margin.
    viewer.resize(200, 100);
    viewer.compareFiles({{a, Qt::red, 1.0}, {b, Qt::black, 0.5}});
    EXPECT_DOUBLE_EQ(viewer.scale(), 2.0);
    EXPECT_EQ(viewer.drawingSize(), QSizeF(100, 50));  // the smaller drawing keeps the combined size
    EXPECT_EQ(viewer.size(), QSize(200, 100));
    QImage image(viewer.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before the widget is rendered into it.
    image.fill(Qt::white);
    viewer.render(&image);
    image.save(screenshotPath("svg_layers"));
    // The first drawing's line across the whole canvas, red.
    const QColor across = image.pixelColor(10, 50);
    EXPECT_GT(across.red(), 200);
    EXPECT_LT(across.green(), 100);
    // The second drawing's line at its left edge, x = 40 + 2, grey (black at half opacity), from
    // y = 10 to 90 (its 40 units high, centred).
    const QColor line = image.pixelColor(42, 30);
    EXPECT_LT(line.red(), 200);
    EXPECT_NEAR(line.red(), line.blue(), 20);
    // The reference colour is taken from the picture itself because render also paints the
    // widget's background, which need not be the white of the fill. The two points compared with
    // it lie just left of the second drawing (30 < 40) and just above it (5 < 10).
    const QColor background = image.pixelColor(190, 5);  // the widget's own, where nothing is drawn
    EXPECT_EQ(image.pixelColor(30, 30), background);
    EXPECT_EQ(image.pixelColor(42, 5), background);

    wheel(&viewer, 17);  // less than one step
    EXPECT_DOUBLE_EQ(viewer.scale(), 2.0);
    wheel(&viewer, -120);  // one notch back: in by 1.9^0.2
    EXPECT_NEAR(viewer.scale(), 2.0 * std::pow(1.9, 0.2), 1e-12);
    EXPECT_NEAR(viewer.scale() / 2.0, 1.137, 1e-3);
    wheel(&viewer, 120);
    EXPECT_NEAR(viewer.scale(), 2.0, 1e-12);
    // A key press zooms by the square root of 1.9, about 1.378, as much as two and a half wheel
    // notches. From 2 the scale goes to about 2.757.
    key(&viewer, Qt::Key_Plus, "+");
    EXPECT_NEAR(viewer.scale(), 2.0 * std::sqrt(1.9), 1e-12);
    // The widget grows with the scale, rounded to whole pixels: 275.68 by 137.84 becomes 276 by
    // 138.
    EXPECT_EQ(viewer.size(), QSizeF(100 * viewer.scale(), 50 * viewer.scale()).toSize());
    key(&viewer, Qt::Key_Minus, "-");
    EXPECT_NEAR(viewer.scale(), 2.0, 1e-12);

    // A drawing with no size leaves the scale as it was.
    const QString empty = dir.filePath("empty.svg");
    writeText(empty, "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // A fresh viewer is used because its scale is still the initial 1. A fit that divided by the
    // zero size would show up here as an infinite or undefined scale.
    SVGViewerWidget alone;
    alone.loadFile(empty);
    EXPECT_EQ(alone.drawingSize(), QSizeF(0, 0));
    EXPECT_DOUBLE_EQ(alone.scale(), 1.0);
}

TEST(SvgViewer, WindowPansByDragAndLeavesTheWindowListWhenClosed)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.svg");
    writeText(a, svgOf(100, 100, "<path stroke='black' d='M 0,0 L 100,100'/>"));
    SvgWindow window;
    // The window gets its size and is shown before the drawing is added, so that the first fit has
    // a real visible area to work with.
    window.resize(300, 200);
    window.show();
    window.viewer->addFile(a, true, Qt::black, 1.0);
    const double fitted = window.viewer->scale();
    EXPECT_GT(fitted, 0);
    // The keys go to the window and not to the viewer inside it, so this also checks that the
    // window passes them on. Five presses of 1.9^0.5 make 1.9^2.5, about 4.98 times the fitted
    // scale.
    for (int i = 0; i < 5; ++i)
        key(&window, Qt::Key_Plus, "+");  // zoomed in: the canvas outgrows the window
    EXPECT_NEAR(window.viewer->scale(), fitted * std::pow(1.9, 2.5), 1e-9);
    // Pending layout events are handled first, so that the scroll bar ranges match the enlarged
    // canvas when they are read.
    QApplication::processEvents();
    // The drag below needs 30 pixels of horizontal travel. With a smaller range the scroll bar
    // would clamp the value and the later checks would fail for a misleading reason.
    ASSERT_GT(window.horizontalScrollBar()->maximum(), 50);
    // Mouse events reach a scroll area through its viewport.
    auto mouse = [&](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.viewport(), &e);
    };
    // The drawing follows the pointer, so the scroll values grow as the pointer moves left and up:
    // 100 - 70 = 30 across and 100 - 80 = 20 down, both counted from 0.
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {70, 80});
    EXPECT_EQ(window.horizontalScrollBar()->value(), 30);
    EXPECT_EQ(window.verticalScrollBar()->value(), 20);
    mouse(QEvent::MouseButtonRelease, {70, 80});
    // The helper reports the left button as held even here, so the window must rely on having seen
    // the release and not on the button state of the move event.
    mouse(QEvent::MouseMove, {10, 10});  // no drag under way
    EXPECT_EQ(window.horizontalScrollBar()->value(), 30);
    // The spy must exist before close, because the signal is sent during that call. Its argument
    // is the window itself, which lets a receiver find the entry to drop.
    QSignalSpy removed(&window, &SvgWindow::removeFromWindowList);
    window.close();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<QWidget*>(), &window);
}

// The example horn's drawing as a run writes it (the project's horn through the renderer), shown as
// the results tree shows it: the outline's pixels span the fitted canvas, flush right, centred.
struct ExampleDrawing : ::testing::Test {
    // A fatal failure here keeps the test body from running, so the tests can rely on a valid
    // project and a written file. The order is fixed: the session supplies the proxy, the proxy
    // reads the geometry, and the project is loaded from the proxy before its horn is drawn.
    void SetUp() override
    {
        gui_test::userMessages().clear();
        ASSERT_TRUE(session.start());
        session.proxy->readAllFiles(std::string(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob");
        project = app::HornProject::create(nullptr);
        project->loadFromAnalysisModule(*session.proxy);
        ASSERT_TRUE(project->hasValidGeometry());
        svg = dir.filePath("geometry.svg");
        // Declared before the renderer that receives its address, so it is destroyed after it.
        TRendererSmooth2D style;
        TRenderer renderer(&style);
        renderer.setObject(project->horn());
        // An empty result from the export counts as success.
        ASSERT_TRUE(renderer.exportSVG(svg).isEmpty());
    }
    // GoogleTest calls this even after SetUp failed, so project may still be null; resetting a
    // null pointer does nothing. The project is released before the session it was loaded from is
    // ended.
    void TearDown() override
    {
        project.reset();
        session.end();
    }
    QTemporaryDir dir;
    QString svg;
    gui_test::RealAnalysisSession session;
    std::shared_ptr<app::HornProject> project;
};

// The box of the pixels that are not white.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle, which the union ignores, so the first dark pixel sets the box.
    // Without any ink it stays invalid, and the caller checks for that. The limit is mid grey: a
    // pale antialiased edge of lightness 200 is not counted, although it is not pure white.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ExampleDrawing, TheRunsHornDrawingIsShownFittedInItsWindow)
{
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read from the same file independently of the viewer, so the expected scale below does not
    // depend on what the viewer thinks the size is.
    const QSizeF size = SVGViewerWidget::documentSize(f.readAll());
    ASSERT_GT(size.width(), 0);
    ASSERT_GT(size.height(), 0);

    AnalysisViewer area;
    area.resize(800, 600);
    area.show();
    area.showSvgFiles({{svg, "Analysis_0001"}}, "Horn geometry");
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto* window = qobject_cast<SvgWindow*>(area.subWindowList()[0]->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "SVG viewer [1] - Horn geometry - Analysis_0001");
    // Several rounds are run because handling one layout event can post another. Once the window
    // has its final size, zoomAll fits the drawing again, so the check does not depend on the size
    // at loading time.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    window->viewer->zoomAll();
    SVGViewerWidget* viewer = window->viewer;
    // Fitted: one side fills the visible area, the other keeps the drawing's aspect.
    const QSize visible = window->maximumViewportSize();
    // The smaller ratio wins, so that both sides fit. A drawing of 1450 by 660 in an area of 725
    // by 600 would give min(0.5, 0.909) = 0.5 and a canvas of 725 by 330.
    const double scale = std::min(visible.width() / size.width(), visible.height() / size.height());
    EXPECT_NEAR(viewer->scale(), scale, 1e-12);
    EXPECT_EQ(viewer->size(), QSizeF(size.width() * scale, size.height() * scale).toSize());

    QImage image(viewer->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    viewer->render(&image);
    EXPECT_TRUE(image.save(screenshotPath("svg_horn_geometry")));
    EXPECT_TRUE(area.grab().save(screenshotPath("svg_horn_window")));
    // The horn's outline (the wall, mirrored about the axis) spans the drawing: its ink reaches
    // both ends and both the top and bottom within a few pixels of the stroke.
    const QRect ink = inkBox(image);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LE(ink.left(), 3);
    // QRect::right is the last column inside the box, at most width - 1, so this limit allows a
    // gap of three pixels, matching the left side. The bottom is checked the same way.
    EXPECT_GE(ink.right(), image.width() - 4);
    EXPECT_LE(ink.top(), 3);
    EXPECT_GE(ink.bottom(), image.height() - 4);
    // The axis is no wall: the middle row is white half way along the horn's interior.
    const int axis = image.height() / 2;
    EXPECT_GT(image.pixelColor(image.width() / 2, axis).lightness(), 200);

    // Compared with itself: red under the half-transparent black copy.
    area.compareSvgFiles(svg, svg);
    // The comparison opens a window of its own beside the first, and the number in its title
    // counts on.
    ASSERT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(area.subWindowList()[1]->widget()->windowTitle(),
              "SVG viewer [2] - Comparison of: geometry.svg (red)  and geometry.svg (black)");
}

// The results tree of a run of the example horn: "Specify field spectrogram..." on its pattern cuts
// opens the spectrogram selection dialog on the run's cut file, and OK draws the spectrogram; the
// same when the cuts sit under a sub-analysis of the run, where the file is still the run's.
TEST(ResultsTreeSpectrogram, SpecifyFieldSpectrogramOpensTheSelectorOnTheRunsCuts)
{
    // The calculation is run once, and both passes of the loop below read its output. Each pass
    // builds its own tree and viewer on top of it.
    QTemporaryDir dir;
    const QDir data(dir.path());
    data.mkpath("Analysis_0001");
    zoral_test::RunOptions options;
    // Asks the OpenMP runtime to let waiting threads give up the processor instead of spinning.
    options.env = {"OMP_WAIT_POLICY=passive"};
    options.feed_stdin = true;
    options.err = zoral_test::Stderr::merge;
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    // The run's working directory is the analysis folder, so the cut file is written there, where
    // the tree later looks for it. The braces convert to the argument list; only the exit status
    // is checked here.
    ASSERT_EQ(zoral_test::run_in(std::filesystem::path(data.filePath("Analysis_0001").toStdString()),
                                 {kmd, "e.out", "e.log"}, options)
                  .exit_status,
              0);
    for (const QStringList& runPath : {QStringList{"Analysis_0001"}, QStringList{"Analysis_0001", "horn1"}}) {
        SCOPED_TRACE(runPath.join("/").toStdString());
        gui_test::userMessages().clear();
        // Viewer, handler and tree are created in the order in which they refer to each other, so
        // they are destroyed in reverse and the tree goes before the objects it points to. Being
        // new in each pass, the viewer holds exactly one window at the end.
        AnalysisViewer viewer;
        PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
        handler.setDataFolder(data);
        AnalysisManager tree;
        tree.setup()->setProjectDirectory(data);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        tree.setup()->addAnalysis("Analysis_0001");
        if (runPath.size() > 1)
            tree.setup()->addSubAnalysis("Analysis_0001", runPath[1]);
        // Both passes register the same file path; only the place in the tree differs. This is
        // what shows that the file is looked up in the run's folder and not in one named after the
        // sub-analysis.
        tree.setup()->registerCuts(runPath, data.filePath("Analysis_0001/pattern.edi"), {"14 GHz", "15 GHz", "16 GHz"});
        QModelIndex cuts;
        // Row 0 at the top is the analysis. In the second pass its first child, the sub-analysis,
        // becomes the parent to search.
        QModelIndex parent = tree.model()->index(0, 0);
        if (runPath.size() > 1)
            parent = tree.model()->index(0, 0, parent);
        // The node is found by its tag, so the test does not depend on which row the cuts take
        // among their siblings.
        for (int r = 0; r < tree.model()->rowCount(parent); ++r)
            if (DomModel::nodeFromIndex(tree.model()->index(r, 0, parent)).toElement().tagName() == "Cuts")
                cuts = tree.model()->index(r, 0, parent);
        ASSERT_TRUE(cuts.isValid());
        // The cuts are made the current item first, since the action is expected to be enabled for
        // that selection.
        tree.selectionModel()->setCurrentIndex(cuts, QItemSelectionModel::ClearAndSelect);
        QAction* specify = tree.findAction("performPlotRadiationPatternSpectrogram");
        ASSERT_NE(specify, nullptr);
        EXPECT_EQ(specify->text(), "Specify field spectrogram...");
        ASSERT_TRUE(specify->isEnabled());
        // The call returns while the selector is still open, which is why the dialog can be
        // examined and answered by the lines that follow.
        specify->trigger();
        EDIDualRange* selector = tree.spectrogramSelector();
        ASSERT_NE(selector, nullptr);
        // The streamed message is evaluated only when the check fails, so element 0 is not read
        // from an empty list.
        EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
        EXPECT_TRUE(selector->isVisible());
        EXPECT_EQ(selector->fileName(), "Analysis_0001/pattern.edi");
        // QStringList::value gives an empty string for an index past the end, so the run without a
        // sub-analysis is expected to have an empty second part.
        EXPECT_EQ(selector->titleParts(), QStringList({"Analysis_0001", runPath.value(1)}));
        EXPECT_EQ(selector->findChild<QListWidget*>("listWidget_Parameter_P0")->count(), 3);
        selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(viewer.subWindowList().size(), 1);
        auto* window = qobject_cast<PlotWidget*>(viewer.subWindowList()[0]->widget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->plotType(), "Spectrogram");
        const QString start =
            runPath.size() > 1 ? "Analysis_0001 - horn1 - Field spectrogram " : "Analysis_0001 - Field spectrogram ";
        EXPECT_TRUE(window->title().text().startsWith(start)) << window->title().text().toStdString();
        // The first of the three registered frequencies is drawn; "14 GHz" in the tree appears as
        // "14.0 GHz" in the title.
        EXPECT_TRUE(window->title().text().endsWith(" @ 14.0 GHz")) << window->title().text().toStdString();
    }
}

TEST(ViewState, AttributesKeepTheirPlaceAndTheWindowListKeepsEveryChild)
{
    ViewState s{"W", {}, {}};
    // After these three calls there are two attributes, not three: the second value for b
    // overwrites the "1" at index 0, and a stays at index 1, with its number stored as text.
    s.set("b", "1");
    s.set("a", 2);
    s.set("b", "3");  // a new value in the old place: the written order stays
    EXPECT_EQ(s.attributes, (QList<QPair<QString, QString>>{{"b", "3"}, {"a", "2"}}));
    EXPECT_EQ(s.value("c", "none"), "none");
    EXPECT_FALSE(s.has("c"));
    // add returns the new child, so it can be filled in the same statement. Two children of one
    // kind are allowed and both are kept; child finds the first, while the written element holds
    // both in order.
    s.add("P").set("x", "1");
    s.add("P").set("x", "2");
    ASSERT_TRUE(s.child("P"));
    EXPECT_EQ(s.child("P")->value("x"), "1");  // the first of its kind
    EXPECT_FALSE(s.child("Q"));
    const QDomElement e = elementOf(s);
    EXPECT_EQ(e.tagName(), "W");
    EXPECT_EQ(e.attribute("b"), "3");
    EXPECT_EQ(e.elementsByTagName("P").count(), 2);
    EXPECT_EQ(e.lastChildElement("P").attribute("x"), "2");

    QDomDocument doc;
    ASSERT_TRUE(
        doc.setContent(QString("<Setup><AnalysisWindows><PlotWidget type='t'><Title text='x'/></PlotWidget>"
                               "<!-- note --><Plot3d title='3'/></AnalysisWindows>"
                               "<AnalysisWindows><Later/></AnalysisWindows></Setup>")));
    // Only the first element of this name is read: its three child nodes are listed, and "Later"
    // in the second one is left out.
    const QList<ViewState> windows = savedWindows(doc, "AnalysisWindows");
    ASSERT_EQ(windows.size(), 3);  // the comment is counted (for the progress) and passed over
    EXPECT_EQ(windows[0].kind, "PlotWidget");
    ASSERT_EQ(windows[0].children.size(), 1);
    EXPECT_EQ(windows[0].children[0].value("text"), "x");
    // The comment keeps its slot as an entry with an empty kind, so the position of Plot3d is 2.
    // Code that walks the list must skip entries without a kind.
    EXPECT_TRUE(windows[1].kind.isEmpty());
    EXPECT_EQ(windows[2].value("title"), "3");
    EXPECT_TRUE(savedWindows(doc, "None").isEmpty());
}

TEST(SummaryPlot, XmlOfTheCurvesAndTheirValues)
{
    SummaryPlot plot;
    const QList<CompositeCurve*> entries = plot.setCurves({"a"});
    ASSERT_EQ(entries.size(), 1);
    // The third value is chosen for its form in the file: with six significant digits 1000000 is
    // written as "1e+06", while 2.5 stays as it is.
    for (auto [x, y] : {std::pair{1.0, 1.0}, {2.0, 2.5}, {3.0, 1000000.0}})
        entries[0]->appendPoint(x, y);
    QDomDocument doc;
    doc.appendChild(elementOf(plot.toState("OptimisationVariables", "Optimisation Variables"), doc));
    QDomDocument expected;
    ASSERT_TRUE(expected.setContent(
        QString("<SummaryPlot type=\"OptimisationVariables\"><Title text=\"Optimisation Variables\"/><Curves>"
                "<CompositeCurve><Legend text=\"a\"/><XValues><Double values=\"1 2 3\"/></XValues>"
                "<YValues><Double values=\"1 2.5 1e+06\"/></YValues></CompositeCurve></Curves></SummaryPlot>")));
    // An indent of -1 writes no line breaks or spaces, so both documents can be compared as text.
    // No element here has more than one attribute, so attribute order cannot disturb the
    // comparison.
    EXPECT_EQ(doc.toString(-1), expected.toString(-1));
    plot.setType("Mine");  // a type of its own wins over the default
    EXPECT_EQ(plot.toState("OptimisationVariables", "T").value("type"), "Mine");

    // Read back into a new plot: the same curve, its values and a read-only legend.
    SummaryPlot back;
    // The document was built before the type was changed to "Mine", so the type read back is the
    // default one.
    EXPECT_TRUE(back.fromState(viewStateOf(doc.documentElement())));
    EXPECT_EQ(back.type(), "OptimisationVariables");
    EXPECT_EQ(back.title().text(), "Optimisation Variables");
    EXPECT_EQ(back.windowTitle(), "Optimisation Variables");
    ASSERT_EQ(back.curveRecords().size(), 1);
    EXPECT_EQ(back.curveRecords()[0]->curve->title().text(), "a");
    EXPECT_EQ(back.curveRecords()[0]->x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(back.curveRecords()[0]->y, (std::vector<double>{1, 2.5, 1e6}));
    EXPECT_EQ(back.curveRecords()[0]->curve->dataSize(), 3u);
    // The label is reached through the plot's own key for the curve, since the legend stores its
    // widgets by that key. A curve read from a file gets a read-only label, one made by setCurves
    // a checkable label.
    auto* label = qobject_cast<QwtLegendLabel*>(
        back.legendWidget()->legendWidget(back.itemToInfo(back.curveRecords()[0]->curve)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->itemMode(), QwtLegendData::ReadOnly);
    auto* checkable =
        qobject_cast<QwtLegendLabel*>(plot.legendWidget()->legendWidget(plot.itemToInfo(entries[0]->curve)));
    ASSERT_NE(checkable, nullptr);
    EXPECT_EQ(checkable->itemMode(), QwtLegendData::Checkable);
    // Hiding the curve has to clear the tick in the legend as well, or the next click on the label
    // would act on a stale state.
    plot.showCurve(entries[0]->curve, false);
    EXPECT_FALSE(entries[0]->curve->isVisible());
    EXPECT_FALSE(checkable->isChecked());
}

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failed parse
// the test goes on with whatever root the document has.
QDomElement parsed(QDomDocument& doc, const QString& text)
{
    EXPECT_TRUE(doc.setContent(text));
    return doc.documentElement();
}

TEST(SummaryPlot, ReadingKeepsItsRulesForTagsValuesAndLongRuns)
{
    // With no x text given, the values are the iterations 1 to n, so curve(3) yields "1 2 3"; a
    // given text is used unchanged and n is ignored. The y element carries no values attribute at
    // all.
    auto curve = [](int n, const QString& tag = "CompositeCurve", const QString& x = {}) {
        QString xs = x;
        for (int i = 1; x.isEmpty() && i <= n; ++i)
            xs += QString::number(i) + " ";
        return QString(
                   "<%1><Legend text='c'/><XValues><Double values='%2'/></XValues>"
                   "<YValues><Double/></YValues></%1>")
            .arg(tag, xs.trimmed());
    };
    struct Case {
        const char* name;
        QString curves;
        int records;
        bool fixedSteps;
    };
    // The limit lies between 16 and 17 points: up to 16 the scale uses a fixed step, from 17 on
    // the scale engine chooses. The last row shows that the case of the curve's tag does not
    // matter, unlike that of the "Curves" tag around it.
    const Case cases[] = {
        {"16 iterations keep whole steps", curve(16), 1, true},
        {"17 switch to the engine's steps", curve(17), 1, false},
        {"a lower-case curve is read", curve(3, "compositecurve"), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        SummaryPlot plot;
        plot.fromState(viewStateOf(
            parsed(doc, "<SummaryPlot type='OptimisationResiduals'><Curves>" + c.curves + "</Curves></SummaryPlot>")));
        ASSERT_EQ(plot.curveRecords().size(), static_cast<std::size_t>(c.records));
        EXPECT_EQ(plot.iterationScale()->useFixedStep(), c.fixedSteps);
        // A "Double" without values reads as the one value 0.
        EXPECT_EQ(plot.curveRecords()[0]->y.front(), 0.0);
    }
    QDomDocument doc;
    SummaryPlot lower;
    lower.fromState(viewStateOf(parsed(doc, "<SummaryPlot><curves>" + curve(2) + "</curves></SummaryPlot>")));
    EXPECT_TRUE(lower.curveRecords().isEmpty());  // "curves" is not "Curves"
    SummaryPlot odd;
    odd.fromState(viewStateOf(
        parsed(doc, "<SummaryPlot><Curves>" + curve(0, "CompositeCurve", "1 x 3") + "</Curves></SummaryPlot>")));
    EXPECT_EQ(odd.curveRecords()[0]->x, (std::vector<double>{1, 0, 3}));  // what does not convert is 0
    SummaryPlot halfRead;
    halfRead.fromState(
        viewStateOf(parsed(doc,
                           "<SummaryPlot><Curves><CompositeCurve><XValues><Double values='1 2'/></XValues>"
                           "</CompositeCurve></Curves></SummaryPlot>")));
    EXPECT_TRUE(halfRead.curveRecords()[0]->x.empty());  // without y values the entry stays empty
    // The entry is still counted as a record, and as it has no legend element its title falls back
    // to this word.
    EXPECT_EQ(halfRead.curveRecords()[0]->curve->title().text(), "Undefined");

    // Two plots given the same names get the same colours.
    SummaryPlot one, two;
    // If setCurves simply took the next colours of the shared sequence, the extra call in between
    // would shift the second plot's colours and the comparison below would fail.
    const auto first = one.setCurves({"p", "q", "r"});
    PlotHandler::nextCurveColor();  // whatever else used the sequence in between
    const auto second = two.setCurves({"p", "q", "r"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first[i]->curve->pen().color(), second[i]->curve->pen().color()) << i;
    EXPECT_EQ(first[0]->curve->pen().width(), 2);
    QSignalSpy removed(&one, &SummaryPlot::removeFromWindowList);
    one.close();
    EXPECT_EQ(removed.size(), 1);
}

QPainterPath square(double side)
{
    QPainterPath p;
    p.addRect(0, 0, side, side);
    return p;
}

TEST(SegmentationPreview, PathFitZoomAndImageFiles)
{
    gui_test::userMessages().clear();
    const auto curves =
        segmentationCurves(segmentationOutline(nullptr, 0));  // no records, no curves: nothing to export
    SegmentationPreviewDialog empty(square(1), {}, nullptr);
    // isHidden tells whether the button itself was hidden. isVisible would be false for any button
    // here, since the dialog has not been shown.
    EXPECT_TRUE(empty.findChild<QPushButton*>("pushButtonData")->isHidden());
    EXPECT_TRUE(curves.empty());

    // With curves, "Save data" runs the plot data export on them, modal over the preview.
    PlotCurve wall;
    wall.setTitle("Wall");
    SegmentationPreviewDialog withData(square(1), {&wall}, nullptr);
    ASSERT_FALSE(withData.findChild<QPushButton*>("pushButtonData")->isHidden());
    QWidget* exporterParent = nullptr;
    QString exporterName;
    // Starts at -1, so a handler that never ran can be told from an exporter with an empty list.
    int listed = -1;
    {
        // The answer must be registered before the click, because the click does not return until
        // the modal exporter is closed. The handler notes what it needs and then rejects the
        // dialog, which lets the click finish.
        app_test::ModalAnswers answers;
        answers.once<PlotDataExporter>([&](PlotDataExporter& exporter) {
            exporterParent = exporter.parentWidget();
            exporterName = exporter.name();
            listed = exporter.findChild<QListWidget*>("listWidget_Selection")->count();
            exporter.reject();
        });
        withData.findChild<QPushButton*>("pushButtonData")->click();
    }
    EXPECT_EQ(exporterParent, &withData);
    EXPECT_EQ(exporterName, "My curve exporter");
    EXPECT_EQ(listed, 1);

    SegmentationPreviewDialog dialog(square(0.1), {}, nullptr);
    EXPECT_EQ(dialog.objectName(), "DialogSegmentationPreview");
    EXPECT_EQ(dialog.windowTitle(), "Segmentation Preview");
    SegmentationPreview* view = dialog.view();
    EXPECT_EQ(view->objectName(), "previewWidget");
    EXPECT_EQ(view->toolTip(), "Use +/- or mouse scroll to zoom.");
    EXPECT_EQ(dialog.findChild<QPushButton*>("pushZoomIn")->toolTip(), "Push to zoom in.");
    // For a side s the scene starts at -s and is 3s wide: 0.1 gives 0.3 here, and 0.2 gives 0.6
    // below. The margin leaves room to drag the outline about.
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    // The scene spans the outline enlarged by its own size on every side.
    EXPECT_EQ(view->sceneRect(), QRectF(-0.1, -0.1, 0.3, 0.3));
    // A second path replaces the first.
    view->setPath(square(0.2));
    ASSERT_EQ(view->scene()->items().size(), 1);
    EXPECT_EQ(view->scene()->items()[0], view->pathItem());
    EXPECT_EQ(view->pathItem()->path().boundingRect(), QRectF(0, 0, 0.2, 0.2));
    EXPECT_EQ(view->sceneRect(), QRectF(-0.2, -0.2, 0.6, 0.6));

    dialog.show();
    QApplication::processEvents();
    // Taken after the dialog is shown and laid out, since the fit depends on the view's real size.
    // The zoom checks below are ratios to this value and so hold for any screen.
    const double fitted = view->transform().m11();
    for (int i = 0; i < 3; ++i)
        dialog.findChild<QPushButton*>("pushZoomIn")->click();
    // Each click multiplies the scale by 1.2, and 1.2 cubed is 1.728.
    EXPECT_NEAR(view->transform().m11() / fitted, 1.728, 1e-9);
    dialog.findChild<QPushButton*>("pushResetZoom")->click();
    EXPECT_NEAR(view->transform().m11(), fitted, 1e-9 * fitted);
    for (int i = 0; i < 3; ++i)
        wheel(view->viewport(), -120);  // three notches back: in by 2^0.75
    EXPECT_NEAR(view->transform().m11() / fitted, std::pow(2.0, 0.75), 1e-9);
    dialog.resetZoom();
    // The minus key multiplies by 0.8, which does not undo a factor of 1.2: together they give
    // 0.96. The view is therefore reset before each check instead of being zoomed back.
    key(view, Qt::Key_Minus, "-");
    EXPECT_NEAR(view->transform().m11() / fitted, 0.8, 1e-9);
    dialog.resetZoom();

    // Saved images: a ".png" file has a transparent background, "seg.final.png" and ".jpg" white.
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool transparent;
    };
    // The case of the extension does not matter, but a second dot in the name does:
    // "seg.final.png" is a PNG file and still gets the opaque background.
    for (const Case& c : {Case{"seg.PNG", true}, Case{"seg.final.png", false}, Case{"seg.jpg", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(view->saveImageFile(dir.filePath(c.name)));
        const QImage image(dir.filePath(c.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), view->viewport()->size());
        const QColor corner = image.pixelColor(0, 0);
        EXPECT_EQ(corner.alpha(), c.transparent ? 0 : 255);
        if (!c.transparent) {
            // Not compared with exact white, because JPEG compression may change the values
            // slightly.
            EXPECT_GT(corner.lightness(), 240);
        }
    }
    // The chooser's answer is saved; a file that cannot be written is said to have failed.
    int asked = 0;
    // Stands in for the file dialog. The first answer has no extension, so ".png" must be added;
    // the second names a folder that does not exist, so writing must fail.
    dialog.askName = [&](const QString&, const QString&, const QString&, const QString& selected) {
        ++asked;
        EXPECT_EQ(selected, "png (*.png)");
        return asked == 1 ? dir.filePath("chosen") : dir.filePath("missing/folder/x.png");
    };
    // The remembered format would otherwise decide which filter is preselected, and the result
    // would depend on what ran before.
    QSettings().remove("FileFormats/bitmap_format");
    dialog.findChild<QPushButton*>("pushButtonSave")->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("chosen.png")));
    EXPECT_TRUE(gui_test::userMessages().empty());
    dialog.saveImage();
    // The first save reported nothing, so the single message belongs to the second one, and it
    // must name the file.
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_TRUE(gui_test::userMessages()[0].text.contains("missing/folder/x.png"))
        << gui_test::userMessages()[0].text.toStdString();
    dialog.grab().save(screenshotPath("segmentation_preview"));
}

TEST(ExportFileName, ProposalFilterAndRememberedFormat)
{
    QTemporaryDir dir;
    // With "geometry" and "geometry_1" taken, the first free proposal is "geometry_2".
    for (const char* existing : {"geometry.svg", "geometry_1.svg"})
        writeText(dir.filePath(existing), "x");
    QSettings settings;
    settings.setValue("currentExportPath", dir.path());
    settings.remove("FileFormats/bitmap_format");
    QString proposed, filter, selected;
    // Builds a chooser that records what it was offered and returns the given reply; an empty
    // reply stands for a cancel. The reply is captured by copy because the inner function outlives
    // the parameter it comes from.
    auto answer = [&](const QString& reply) {
        return [&, reply](const QString&, const QString& p, const QString& f, const QString& s) {
            proposed = p;
            filter = f;
            selected = s;
            return reply;
        };
    };
    // No directory is passed, so the proposal is placed in the stored export path.
    EXPECT_TRUE(plotexport::chooseExportFileName(settings, {"svg"}, "svg", {}, "geometry", {}, answer("")).isEmpty());
    EXPECT_EQ(proposed, dir.filePath("geometry_2.svg"));
    settings.setValue("currentExportPath", "/untouched");  // a cancel stores nothing
    plotexport::chooseExportFileName(settings, {"svg"}, "svg", {}, "geometry", dir.path(), answer(""));
    EXPECT_EQ(settings.value("currentExportPath").toString(), "/untouched");

    // A reply without an extension gets the default one. The star is a pattern and not a name, so
    // no number is added to it.
    EXPECT_EQ(plotexport::chooseExportFileName(settings, {"png", "jpg"}, "png", "FileFormats/bitmap_format", "*",
                                               dir.path(), answer(dir.filePath("report"))),
              dir.filePath("report.png"));
    EXPECT_EQ(filter, "png (*.png);;jpg (*.jpg);;*.* (*.*)");
    EXPECT_EQ(proposed, dir.filePath("*.png"));
    // An accepted name stores both the format and its folder, which replaces the "/untouched" left
    // by the cancelled call.
    EXPECT_EQ(settings.value("FileFormats/bitmap_format").toString(), "png");
    EXPECT_EQ(settings.value("currentExportPath").toString(), dir.path());
    // The extension typed by the user is kept and becomes the remembered format. The next call
    // still passes "png" as its default, but proposes "*.jpg" and preselects that filter.
    plotexport::chooseExportFileName(settings, {"png", "jpg"}, "png", "FileFormats/bitmap_format", "*", dir.path(),
                                     answer(dir.filePath("picture.jpg")));
    EXPECT_EQ(settings.value("FileFormats/bitmap_format").toString(), "jpg");
    plotexport::chooseExportFileName(settings, {"png", "jpg"}, "png", "FileFormats/bitmap_format", "*", dir.path(),
                                     answer(""));
    EXPECT_EQ(proposed, dir.filePath("*.jpg"));
    EXPECT_EQ(selected, "jpg (*.jpg)");
    // No key and no default extension: any file.
    plotexport::chooseExportFileName(settings, {}, "", {}, "data", dir.path(), answer(""));
    EXPECT_EQ(proposed, dir.filePath("data.*"));
    EXPECT_EQ(selected, "* (*.*)");

    // The program's own door asks through its file dialogs.
    app_test::ScriptedUser user;
    // The scripted reply again lacks an extension, so the same completion is checked through the
    // real entry point. One recorded caption means that the user was asked once.
    user.files = {dir.filePath("drawing")};
    EXPECT_EQ(app::getExportFileName(settings, {"svg"}, "svg", "FileFormats/svg_format", "geometry", dir.path()),
              dir.filePath("drawing.svg"));
    ASSERT_EQ(user.fileCaptions.size(), 1u);
    EXPECT_EQ(user.fileCaptions[0], "Save File");
}

}  // namespace
