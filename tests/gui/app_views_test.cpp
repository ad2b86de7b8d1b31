// app_views_test.cpp — the horn views in the application against the real zoral-analysis: the
// example horn reaches the 2D and 3D views, its SVG export is the analysis program's interior mesh,
// and its STEP export through the GUI reads back in OpenCASCADE. Under Xvfb the main window with the
// horn in 2D and in 3D is kept as screenshots and the 2D picture is checked against the outline.
#include "AppInfo.h"
#include "CadExport.h"
#include "ChannelCom.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Renderer.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "horn_mesh.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zoral::app;

namespace {

void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

struct ExampleOpen : ::testing::Test {
    ExampleOpen()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    // Opens the example project in gui; false (with a failure) when it did not open cleanly.
    void open(ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(app_test::copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_TRUE(gui.project()->horn());
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

// The path data of an exported SVG as polylines in its own units.
std::vector<std::vector<QPointF>> svgPaths(const QDomDocument& doc)
{
    std::vector<std::vector<QPointF>> paths;
    const QDomNodeList nodes = doc.elementsByTagName("path");
    for (int i = 0; i < nodes.count(); ++i) {
        std::vector<QPointF> points;
        for (const QString& word : nodes.at(i).toElement().attribute("d").split(' ', Qt::SkipEmptyParts)) {
            if (word == "M" || word == "L")
                continue;
            const QStringList xy = word.split(',');
            if (xy.size() == 2)
                points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
        }
        paths.push_back(points);
    }
    return paths;
}

double millimetres(const QString& length) { return QString(length).remove("mm").toDouble(); }

}  // namespace

TEST_F(ExampleOpen, HornReachesBothViewsAndItsSvgIsTheInteriorMesh)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    EXPECT_EQ(horn->moduleCount(), 3);
    EXPECT_EQ(gui.hornView()->object(), horn);
    // The view shows the whole horn: its length fits across the widget.
    const QRectF box = horn->boundingRect();
    EXPECT_LE(box.width() * gui.hornView()->getZoom(), gui.hornView()->width() + 1e-9);

    const QString file = dir.filePath("horn.svg");
    ASSERT_TRUE(gui.exportSVG(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(doc.setContent(&in, &error)) << error.toStdString();
    const QDomElement svg = doc.documentElement();
    EXPECT_EQ(svg.tagName(), "svg");
    EXPECT_EQ(svg.attribute("xmlns"), "http://www.w3.org/2000/svg");

    // The interior as zoral-analysis meshes it, from the aperture at z = 0 back to the input.
    const std::vector<gui_test::MeshModule> mesh = gui_test::hornMesh(*gui.proxy()->channel(), "horn");
    ASSERT_FALSE(mesh.empty());
    double length = 0;
    for (const gui_test::MeshModule& m : mesh)
        length += m[4] + m[5];
    const gui_test::Wall wall = gui_test::meshWall(mesh, -length);

    // Tenths of a millimetre with six significant digits: a micrometre is the resolution of a horn
    // some decimetres long.
    constexpr double kResolution = 1e-6;
    // Each module's outline, then its mirror image, then the exterior's two: the upper interior
    // outlines joined are the wall.
    const std::vector<std::vector<QPointF>> paths = svgPaths(doc);
    const std::size_t interior = 2u * static_cast<std::size_t>(horn->moduleCount());
    ASSERT_EQ(paths.size(), interior + (horn->exterior() ? 2 : 0));
    // The header's size is the drawing's: the paths reach its right and lower edges.
    double right = 0, bottom = 0;
    for (const std::vector<QPointF>& path : paths)
        for (const QPointF& p : path) {
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
    EXPECT_NEAR(millimetres(svg.attribute("width")), right, 0.01);
    EXPECT_NEAR(millimetres(svg.attribute("height")), bottom, 0.01);
    // The axis lies at half the height; the aperture, the interior's last point, at z = 0.
    const double axis = millimetres(svg.attribute("height")) / 2;
    const double aperture = paths[interior - 2].back().x();
    gui_test::Wall upper, lower;
    for (std::size_t i = 0; i < interior; ++i)
        for (const QPointF& p : paths[i])
            (i % 2 == 0 ? upper : lower).emplace_back((p.x() - aperture) / 10000, (p.y() - axis) / 10000);
    const gui_test::Wall drawn = gui_test::simplifiedWall(upper, kResolution);
    const gui_test::Wall expected = gui_test::simplifiedWall(wall, kResolution);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(drawn[i].x(), expected[i].x(), kResolution);
        EXPECT_NEAR(drawn[i].y(), expected[i].y(), kResolution);
    }
    ASSERT_EQ(lower.size(), upper.size());
    for (std::size_t i = 0; i < lower.size(); ++i) {
        EXPECT_NEAR(lower[i].x(), upper[i].x(), kResolution);
        EXPECT_NEAR(lower[i].y(), -upper[i].y(), kResolution);
    }
}

TEST_F(ExampleOpen, StepExportThroughTheGuiReadsBackInOpenCascade)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const QString file = dir.filePath("export/horn.stp");
    QDir().mkpath(dir.filePath("export"));
    user.files = {file};
    // The export dialog: STEP, the default tolerance.
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<CadExport*>(QApplication::activeModalWidget())) {
            d->comboBox->setCurrentIndex(1);
            d->accept();
        }
    });
    chooser.start(20);
    gui.exportCad();
    chooser.stop();
    // zoral-analysis writes the file while the GUI goes on: wait for it (the whole run of the
    // export, not a time limit on its speed).
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(file).exists() && waited.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 100);
    // A further request is answered only after the export command.
    gui.proxy()->channel()->request("browse objects");
    ASSERT_TRUE(QFileInfo(file).exists());

    STEPControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(file.toLocal8Bit().constData()), IFSelect_RetDone);
    ASSERT_GT(reader.TransferRoots(), 0);
    const TopoDS_Shape shape = reader.OneShape();
    int faces = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
        ++faces;
    EXPECT_GT(faces, 0);
    // The solid spans the drawn horn, interior and exterior: its length along the axis and its
    // largest radius across, in the file's millimetres, to the export's tolerance of 0.1 mm.
    Bnd_Box bounds;
    BRepBndLib::Add(shape, bounds);
    double x0, y0, z0, x1, y1, z1;
    bounds.Get(x0, y0, z0, x1, y1, z1);
    std::vector<double> extents = {x1 - x0, y1 - y0, z1 - z0};
    std::sort(extents.begin(), extents.end());
    double zmin = 0, zmax = 0, rmax = 0;
    for (const Outline& line : zoral::views::collectOutlines(gui.project()->horn()))
        for (const QPointF& p : line) {
            zmin = std::min(zmin, p.x());
            zmax = std::max(zmax, p.x());
            rmax = std::max(rmax, std::fabs(p.y()));
        }
    const double length = 1000 * (zmax - zmin), diameter = 2000 * rmax;
    const std::vector<double> expected = length > diameter ? std::vector<double>{diameter, diameter, length}
                                                           : std::vector<double>{length, diameter, diameter};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(extents[i], expected[i], 0.2) << i;
}

TEST_F(ExampleOpen, ScreenshotsOfTheHornIn2DAnd3D)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_views_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settleEvents();
    HornWidgetGL* view = gui.hornView();
    view->zoomExtendsAll();
    settleEvents();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_horn_2d.png"));

    // The horn's pixels lie where its outline says: every dark pixel near the outline, and the
    // outline covered by dark pixels.
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), view->size());
    picture.save(QString(SCREENSHOT_DIR) + "/horn_view_2d.png");
    QImage near(picture.size(), QImage::Format_Grayscale8);
    near.fill(0);
    int samples = 0, covered = 0;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width() && y < picture.height() && qGray(picture.pixel(x, y)) < 100;
    };
    for (const Outline& line : zoral::views::collectOutlines(view->object()))
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const QPointF a = view->window().toPixel(line[k].x(), line[k].y());
            const QPointF b = view->window().toPixel(line[k + 1].x(), line[k + 1].y());
            const int steps = std::max(1, static_cast<int>(std::ceil(2 * std::hypot(b.x() - a.x(), b.y() - a.y()))));
            for (int s = 0; s <= steps; ++s) {
                const QPointF p = a + (b - a) * (static_cast<double>(s) / steps);
                const int px = static_cast<int>(std::floor(p.x())), py = static_cast<int>(std::floor(p.y()));
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (near.rect().contains(px + dx, py + dy))
                            near.setPixel(px + dx, py + dy, 255);
                if (!picture.rect().contains(px, py))
                    continue;
                ++samples;
                bool hit = false;
                for (int dy = -1; dy <= 1 && !hit; ++dy)
                    for (int dx = -1; dx <= 1 && !hit; ++dx)
                        hit = dark(px + dx, py + dy);
                covered += hit;
            }
        }
    int darkPixels = 0, stray = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (dark(x, y)) {
                ++darkPixels;
                stray += qGray(near.pixel(x, y)) == 0;
            }
    ASSERT_GT(samples, 500);
    EXPECT_GE(covered, samples * 98 / 100) << covered << " of " << samples;
    EXPECT_GT(darkPixels, 500);
    EXPECT_LE(stray, darkPixels / 100) << stray << " of " << darkPixels;

    // 3D: the dialog beside the main window, the horn shaded in greys on white.
    gui.view3D();
    View3DDialog* dialog = gui.view3DDialog();
    // Turned a little, so that the surfaces of revolution show their shading.
    dialog->view()->trackball().press(0, 0);
    dialog->view()->trackball().move(0.35, 0.45);
    dialog->view()->trackball().release(0.35, 0.45);
    dialog->view()->update();
    settleEvents();
    ASSERT_TRUE(dialog->grab().save(QString(SCREENSHOT_DIR) + "/view_3d_dialog.png"));
    const QImage solid = dialog->view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int white = 0, shaded = 0;
    for (int y = 0; y < solid.height(); ++y)
        for (int x = 0; x < solid.width(); ++x) {
            const QRgb c = solid.pixel(x, y);
            white += qGray(c) == 255;
            shaded += qGray(c) < 240 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        }
    EXPECT_GT(shaded, solid.width() * solid.height() / 100);
    EXPECT_GT(white, solid.width() * solid.height() / 10);
    // A bitmap through a framebuffer object, at its own size.
    const QImage bitmap = dialog->view()->renderBitmap(640, 480);
    ASSERT_EQ(bitmap.size(), QSize(640, 480));
    ASSERT_TRUE(bitmap.save(QString(SCREENSHOT_DIR) + "/horn_3d_bitmap.png"));
    int bitmapShaded = 0;
    for (int y = 0; y < bitmap.height(); y += 2)
        for (int x = 0; x < bitmap.width(); x += 2)
            bitmapShaded += qGray(bitmap.pixel(x, y)) < 240;
    EXPECT_GT(bitmapShaded, 640 * 480 / 4 / 100);
}
