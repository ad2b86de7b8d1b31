// result_plot_gl_test.cpp — the 3D result view drawn by Mesa under Xvfb: one face where its records
// put it, faces of three or five corners not at all, see-through faces on every other pixel,
// bitmaps at the asked size, and the example horn's 3D radiation pattern and wall currents from the
// real zoral-analysis, kept under build/screenshots and checked against the horn's outline.
#include "AnalysisManager.h"
#include "CurrentPlotDialog.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"
#include "result3d_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zoral::analysis;
using result3d::plotBytes;

namespace {

bool underXvfb() { return !qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"); }

QString shotPath(const QString& name)
{
    QDir().mkpath(SCREENSHOT_DIR);
    return QString(SCREENSHOT_DIR) + "/" + name + ".png";
}

// Shown and drawn at its size, no scaling.
void showAndPaint(QWidget* w, int width, int height)
{
    w->resize(width, height);
    w->show();
    for (int i = 0; i < 10 && !w->isVisible(); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

QImage picture(CurrentPlotWidget& view) { return view.grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

bool isWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

std::vector<char> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A red square face at x = 0, corners (y, z) = (-1, -1), (1, -1), (1, 1), (-1, 1).
std::string square(int style, int extraCorners = 0, bool lastCorner = true)
{
    std::string b =
        plotBytes({{33, 0, -1, -1, 1, 0, 0, style}, {32, 0, 1, -1, 1, 0, 0, style}, {32, 0, 1, 1, 1, 0, 0, style}});
    if (lastCorner)
        b += plotBytes({{32, 0, -1, 1, 1, 0, 0, style}});
    for (int i = 0; i < extraCorners; ++i)
        b += plotBytes({{32, 0, 0, 0, 1, 0, 0, style}});
    return b;
}

}  // namespace

TEST(CurrentPlotPicture, AFaceIsDrawnWhereItsRecordsPutIt)
{
    if (!underXvfb())
        GTEST_SKIP() << "runs under Xvfb as gui_result3d_screenshots";
    CurrentPlotWidget view;
    showAndPaint(&view, 200, 200);
    ASSERT_TRUE(view.context()) << "no OpenGL context";

    view.setRecords(bytes(square(0)));
    QImage shot = picture(view);
    shot.save(shotPath("result3d_face"));
    ASSERT_EQ(shot.size(), QSize(200, 200));
    EXPECT_EQ(shot.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(shot.pixel(0, 0)));
    // The square of half size 1 inside a sphere of radius sqrt 2 that fills the view: the view's
    // half height in the square's plane is d tan(pi/8) with d = sqrt 2 / sin(pi/8), so the edge
    // lies at cos(pi/8) / sqrt 2 of the half width from the centre.
    const int edge = static_cast<int>(std::lround(100 + 100 * std::cos(M_PI / 8) / std::sqrt(2.0)));
    EXPECT_EQ(shot.pixel(edge - 4, 100), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(shot.pixel(edge + 4, 100)));

    // Three corners draw nothing, silently; five draw nothing either.
    for (const std::string& b : {square(0, 0, false), square(0, 1)}) {
        view.setRecords(bytes(b));
        EXPECT_TRUE(isWhite(picture(view).pixel(100, 100)));
    }
    // An empty reply: nothing to look at, and no invalid frustum either.
    view.setRecords({});
    EXPECT_TRUE(isWhite(picture(view).pixel(100, 100)));
}

TEST(CurrentPlotPicture, SeeThroughFacesCoverEveryOtherPixelUnlessSwitchedOff)
{
    if (!underXvfb())
        GTEST_SKIP() << "runs under Xvfb as gui_result3d_screenshots";
    CurrentPlotWidget view;
    showAndPaint(&view, 200, 200);
    view.setRecords(bytes(square(1)));
    auto redShare = [&view] {
        const QImage shot = picture(view);
        int red = 0, all = 0;
        for (int y = 80; y < 120; ++y)
            for (int x = 80; x < 120; ++x, ++all)
                red += qRed(shot.pixel(x, y)) == 255 && qGreen(shot.pixel(x, y)) == 0;
        return static_cast<double>(red) / all;
    };
    EXPECT_NEAR(redShare(), 0.5, 0.01);
    view.setTransparencyEnabled(Qt::Unchecked);
    EXPECT_EQ(redShare(), 1.0);
}

TEST(CurrentPlotPicture, BitmapsHaveTheAskedSize)
{
    if (!underXvfb())
        GTEST_SKIP() << "runs under Xvfb as gui_result3d_screenshots";
    gui_test::userMessages().clear();
    CurrentPlotWidget view;
    showAndPaint(&view, 200, 200);
    view.setRecords(bytes(square(0)));
    QTemporaryDir dir;
    ASSERT_TRUE(view.saveBitmap(dir.filePath("a.png")));
    ASSERT_TRUE(view.saveBitmap(dir.filePath("b.png"), QSize(64, 32)));
    const QImage a(dir.filePath("a.png")), b(dir.filePath("b.png"));
    EXPECT_EQ(a.size(), QSize(512, 512));
    EXPECT_EQ(b.size(), QSize(64, 32));
    EXPECT_EQ(a.pixelColor(256, 256).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(QColor(a.pixel(0, 0)).rgb() & 0xffffff, 0xffffffu);  // white, drawn nowhere
    // The wider bitmap shows the same face, centred, at its own aspect ratio.
    EXPECT_EQ(b.pixelColor(32, 16).rgb(), qRgb(255, 0, 0));
    EXPECT_NE(b.pixelColor(2, 16).rgb(), qRgb(255, 0, 0));
    // The view on screen is as before.
    EXPECT_EQ(picture(view).pixel(100, 100), qRgb(255, 0, 0));
    // A file that cannot be written is reported with the reason, not taken as saved.
    const QString missing = dir.filePath("no/such/folder/c.png");
    EXPECT_FALSE(view.saveBitmap(missing));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(
        gui_test::userMessages()[0].text.toStdString(),
        ("Could not write the bitmap to " + missing + ".\nCannot open file " + missing + ": No such file or directory")
            .toStdString());
}

namespace {

// Where the view draws a point of the analysis program's frame with no pan: the same camera and
// arcball, worked out here by hand (eye at the distance d on the view axis).
QPointF pixelOf(CurrentPlotWidget& view, double x, double y, double z)
{
    const PlotBounds& b = view.bounds();
    const double aspect = static_cast<double>(view.width()) / view.height();
    const PlotCamera cam = plotCamera(b.radius, view.zoom(), aspect);
    // Drawing order (z, y, x), centred, turned by the arcball's matrix (column-major).
    const double p[3] = {z - b.centre[2], y - b.centre[1], x - b.centre[0]};
    const std::array<double, 16>& m = view.trackball().rotationMatrix();
    double e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
    e[2] -= cam.distance;
    const double sx = cam.nearPlane * e[0] / -e[2], sy = cam.nearPlane * e[1] / -e[2];
    const double nx = (sx - cam.left) / (cam.right - cam.left), ny = (sy - cam.bottom) / (cam.top - cam.bottom);
    return {nx * view.width(), (1 - ny) * view.height()};
}

// The example horn's outside wall in the (z, rho) half plane, metres: from the aperture (z = 0,
// 33 mm) back to 21 mm at z = -100 mm, on to z = -145 mm (examples/horn_analysis.kmd).
double outerRadius(double z)
{
    if (z < -0.100)
        return 0.021;
    return 0.021 + (z + 0.100) / 0.100 * 0.012;
}

class ExampleHornPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!underXvfb())
            return;
        s_dir = new QTemporaryDir;
        s_status = result3d::runExampleHorn(s_dir->path(), "Analysis_0001");
    }
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        if (!underXvfb())
            GTEST_SKIP() << "runs under Xvfb as gui_result3d_screenshots";
        ASSERT_EQ(s_status, 0) << "zoral-analysis did not run the example";
        gui_test::userMessages().clear();
        data = QDir(s_dir->path());
        run = QDir(data.filePath("Analysis_0001"));
        tree.setup()->setProjectDirectory(data);
        tree.setup()->addAnalysis("Analysis_0001");
        tree.setup()->registerGeometry("Analysis_0001", run.filePath("geometry.kob"), run.filePath("geometry.svg"));
        ASSERT_TRUE(session.start());
    }
    void TearDown() override { session.end(); }

    static QTemporaryDir* s_dir;
    static int s_status;
    QDir data, run;
    AnalysisManager tree;
    gui_test::RealAnalysisSession session;
};

QTemporaryDir* ExampleHornPicture::s_dir = nullptr;
int ExampleHornPicture::s_status = -1;

// The inside wall's radius, metres: the 9.5 mm feed, the converter's taper to 10.5 mm, the flare
// out to 25 mm at the aperture z = 0 (examples/horn_analysis.kmd).
double innerRadius(double z)
{
    if (z < -0.120)
        return 0.0095;
    if (z < -0.100)
        return 0.0095 + (z + 0.120) / 0.020 * 0.001;
    return 0.0105 + (z + 0.100) / 0.100 * 0.0145;
}

// Along the horn from z0 to z1: the points at +-inside(z) in the plane of the axis are drawn on,
// those at +-outside(z) are background. Returns the points that are not, for the failure text.
QStringList silhouetteMisses(CurrentPlotWidget& view, const QImage& shot, double z0, double z1,
                             double (*inside)(double), double (*outside)(double))
{
    QStringList misses;
    for (int k = 0; k <= 40; ++k) {
        const double z = z0 + (z1 - z0) * k / 40;
        for (double sign : {-1.0, 1.0}) {
            const QPointF in = pixelOf(view, 0, sign * inside(z), z), out = pixelOf(view, 0, sign * outside(z), z);
            if (!shot.rect().contains(in.toPoint()) || isWhite(shot.pixel(in.toPoint())))
                misses << QString("inside z=%1 at (%2, %3)").arg(z).arg(in.x()).arg(in.y());
            if (!shot.rect().contains(out.toPoint()) || !isWhite(shot.pixel(out.toPoint())))
                misses << QString("outside z=%1 at (%2, %3)").arg(z).arg(out.x()).arg(out.y());
        }
    }
    return misses;
}

}  // namespace

TEST_F(ExampleHornPicture, RadiationPatternWithTheHorn)
{
    CurrentPlotDialog dialog;
    dialog.loadPlot(RadiationPattern3D, {"Analysis_0001", "horn1"}, 2, &tree, 0.1, session.proxy);
    dialog.setTitle("Radiation Pattern - Analysis_0001 : 15 GHz");
    showAndPaint(&dialog, 900, 700);
    EXPECT_TRUE(gui_test::userMessages().empty());
    CurrentPlotWidget& view = *dialog.plotWidget();
    const QImage shot = picture(view);
    shot.save(shotPath("result3d_radiation_pattern"));
    dialog.grab().save(shotPath("result3d_radiation_pattern_window"));
    ASSERT_FALSE(view.stippledRecords().empty() && view.opaqueRecords().empty());

    // The whole horn is drawn as a body: seen from the side its silhouette is the outside wall,
    // behind the pattern that starts at the aperture.
    const QStringList misses = silhouetteMisses(
        view, shot, -0.135, -0.015, [](double z) { return 0.7 * outerRadius(z); },
        [](double z) { return 1.2 * outerRadius(z) + 0.004; });
    EXPECT_TRUE(misses.isEmpty()) << misses.join("\n").toStdString();
    // Nothing behind the horn's back end; the pattern lies in front of the aperture, reaching out
    // to about its largest radius on the axis.
    EXPECT_TRUE(isWhite(shot.pixel(pixelOf(view, 0, 0, -0.160).toPoint())));
    EXPECT_FALSE(isWhite(shot.pixel(pixelOf(view, 0, 0, 0.05).toPoint())));
    EXPECT_TRUE(isWhite(shot.pixel(pixelOf(view, 0, 0, 0.13).toPoint())));
    EXPECT_TRUE(isWhite(shot.pixel(2, 2)));
}

TEST_F(ExampleHornPicture, WallCurrentsFillTheHornsOutline)
{
    CurrentPlotDialog dialog;
    dialog.loadPlot(SurfaceCurrents, {"Analysis_0001", "horn1"}, 2, &tree, session.proxy);
    showAndPaint(&dialog, 900, 700);
    EXPECT_TRUE(gui_test::userMessages().empty());
    CurrentPlotWidget& view = *dialog.plotWidget();
    const QImage shot = picture(view);
    shot.save(shotPath("result3d_wall_currents"));
    ASSERT_FALSE(view.opaqueRecords().empty());
    // The inside wall is coloured all along the horn and never reaches beyond the outside wall.
    const QStringList misses = silhouetteMisses(
        view, shot, -0.138, -0.002, [](double z) { return 0.5 * innerRadius(z); },
        [](double z) { return 1.2 * outerRadius(z) + 0.004; });
    EXPECT_TRUE(misses.isEmpty()) << misses.join("\n").toStdString();

    // A quarter turn about the vertical axis looks into the throat: through the feed's opening,
    // the wall around it coloured, nothing beyond the outside wall.
    view.trackball().setRotationAngles(0, M_PI / 2, 0);
    view.update();
    const QImage endOn = picture(view);
    endOn.save(shotPath("result3d_wall_currents_end_on"));
    for (double angle : {0.0, M_PI / 2, M_PI, 1.5 * M_PI}) {
        SCOPED_TRACE(angle);
        const double c = std::cos(angle), s = std::sin(angle);
        EXPECT_TRUE(isWhite(endOn.pixel(pixelOf(view, 0.5 * 0.0095 * c, 0.5 * 0.0095 * s, -0.14).toPoint())));
        EXPECT_FALSE(isWhite(endOn.pixel(pixelOf(view, 0.013 * c, 0.013 * s, -0.14).toPoint())));
        EXPECT_TRUE(isWhite(endOn.pixel(pixelOf(view, 0.03 * c, 0.03 * s, -0.145).toPoint())));
    }
}
