// app_views_test.cpp — the horn views in the application against the real zoral-analysis: the
// example horn reaches the 2D and 3D views, its SVG export is the analysis program's interior mesh,
// and its STEP export through the GUI reads back in OpenCASCADE. Under Xvfb the main window with the
// horn in 2D and in 3D is kept as screenshots and the 2D picture is checked against the outline, as
// are a selected section and a dragged marker. The horn wizard's action makes or extends the horn.
#include "AnalysisManager.h"
#include "AppInfo.h"
#include "CadExport.h"
#include "ChannelCom.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "Renderer.h"
#include "TabStates.h"
#include "View3DDialog.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "horn_mesh.h"
#include "wizard/wizard_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zoral::values;

using namespace zoral::app;

using namespace zoral::link;
using namespace zoral::views;

using namespace zoral::wizard;
using namespace zoral::geometry;

using app_test::countPixels;
using app_test::ExampleOpen;
using app_test::filledAround;
using app_test::isBlack;
using app_test::isRed;
using app_test::sendMouse;
using app_test::settleEvents;

namespace {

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
    EXPECT_EQ(gui.geometry().hornView()->object(), horn);
    // The view shows the whole horn: its length fits across the widget.
    const QRectF box = horn->boundingRect();
    EXPECT_LE(box.width() * gui.geometry().hornView()->getZoom(), gui.geometry().hornView()->width() + 1e-9);

    // File > Export > Export SVG, the file chosen in the save dialog.
    const QString file = dir.filePath("horn.svg");
    user.files = {file};
    gui.form().action(ActionId::Export_SVG)->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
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
    // The page is the model's size in millimetres, and its view box holds the drawing's units.
    EXPECT_NEAR(millimetres(svg.attribute("width")), box.width() * 1000, 0.001);
    EXPECT_NEAR(millimetres(svg.attribute("height")), box.height() * 1000, 0.001);
    const QStringList viewBox = svg.attribute("viewBox").split(' ');
    ASSERT_EQ(viewBox.size(), 4) << svg.attribute("viewBox").toStdString();
    EXPECT_EQ(viewBox[0], "0");
    EXPECT_EQ(viewBox[1], "0");
    EXPECT_NEAR(viewBox[2].toDouble(), right, 0.01);
    EXPECT_NEAR(viewBox[3].toDouble(), bottom, 0.01);
    EXPECT_NEAR(viewBox[2].toDouble(), millimetres(svg.attribute("width")) * 10, 0.01);
    EXPECT_NEAR(viewBox[3].toDouble(), millimetres(svg.attribute("height")) * 10, 0.01);

    // Drawn as a viewer draws it, at its declared size: the horn spans the whole page, its wall
    // reaching the left and right edges and the top and bottom, not a corner of it.
    QSvgRenderer drawing(file);
    ASSERT_TRUE(drawing.isValid());
    const QSize page = drawing.defaultSize();
    EXPECT_NEAR(double(page.width()) / page.height(), box.width() / box.height(), 0.02);
    QImage picture(page, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        drawing.render(&painter);
    }
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(picture.save(QString(SCREENSHOT_DIR) + "/horn_export_svg.png"));
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LE(ink.left(), 2);
    EXPECT_GE(ink.right(), picture.width() - 3);
    EXPECT_LE(ink.top(), 2);
    EXPECT_GE(ink.bottom(), picture.height() - 3);
    // The axis lies at half the height; the aperture, the interior's last point, at z = 0.
    const double axis = viewBox[3].toDouble() / 2;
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
    gui.geometry().exportCad();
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
    HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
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
    // The markers' glyphs reach the marker size out from their points, beyond the walls' band.
    const int reach = static_cast<int>(std::ceil(view->markerSize())) + 1;
    for (const MarkerPtr& m : view->shownMarkers()) {
        const QPointF at = view->window().toPixel(m->absolutePoint().x().value(), m->absolutePoint().y().value());
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint q(static_cast<int>(std::floor(at.x())) + dx, static_cast<int>(std::floor(at.y())) + dy);
                if (near.rect().contains(q))
                    near.setPixel(q, 255);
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
    gui.geometry().view3D();
    View3DDialog* dialog = gui.geometry().view3DDialog();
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

TEST_F(ExampleOpen, ScreenshotsOfASelectionAndAMarkerDrag)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_views_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_GE(horn->moduleCount(), 2);
    const HornModulePtr module = horn->moduleAt(horn->moduleCount() - 1);  // the flare at the aperture
    const Outline wall = module->outlinePoints();
    ASSERT_GE(wall.size(), 2u);
    const QPointF onWall = wall[wall.size() / 2];
    const QPoint wallPixel = view->window().toPixel(onWall.x(), onWall.y()).toPoint();

    // A click on the wall selects the module: its wall turns red, its end markers are drawn black.
    sendMouse(view, QEvent::MouseButtonPress, wallPixel);
    sendMouse(view, QEvent::MouseButtonRelease, wallPixel);
    ASSERT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection().front(), module);
    settleEvents();
    const QImage selected = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(selected.save(QString(SCREENSHOT_DIR) + "/horn_2d_selection.png"));
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_selection.png"));
    EXPECT_TRUE(isRed(selected.pixel(wallPixel)) || isRed(selected.pixel(wallPixel + QPoint(0, 1))) ||
                isRed(selected.pixel(wallPixel - QPoint(0, 1))));
    EXPECT_GT(countPixels(selected, isRed), 100);
    // Its four end markers, each a black square (8 pixels wide at the default marker size).
    for (const MarkerPtr& m : module->markers()) {
        const QPointF p = m->absolutePoint().toPointF();
        EXPECT_TRUE(filledAround(selected, view->window().toPixel(p.x(), p.y()).toPoint(), 2, isBlack))
            << p.x() << ", " << p.y();
    }

    // The aperture's upper end marker dragged 30 pixels up: one "Move object", the wall follows.
    const QPointF end = module->markers()[1]->absolutePoint().toPointF();
    const QPoint endPixel = view->window().toPixel(end.x(), end.y()).toPoint();
    const double radiusBefore = horn->maxRadius().value();
    sendMouse(view, QEvent::MouseButtonPress, endPixel);
    sendMouse(view, QEvent::MouseMove, endPixel + QPoint(0, -15));
    sendMouse(view, QEvent::MouseMove, endPixel + QPoint(0, -30));
    sendMouse(view, QEvent::MouseButtonRelease, endPixel + QPoint(0, -30));
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Move object");
    EXPECT_NEAR(horn->maxRadius().value(), radiusBefore + 30 / view->getZoom(), 1.5 / view->getZoom());
    settleEvents();
    const QImage dragged = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(dragged.save(QString(SCREENSHOT_DIR) + "/horn_2d_marker_drag.png"));
    const QPoint movedEnd = view->window().toPixel(end.x(), horn->maxRadius().value()).toPoint();
    // The dragged marker is drawn where it went, a black square like the others.
    EXPECT_TRUE(filledAround(dragged, movedEnd, 2, isBlack, 2));
    EXPECT_FALSE(filledAround(dragged, endPixel, 2, isBlack, 2));  // and no longer where it was
    const QPointF input = module->markers()[0]->absolutePoint().toPointF();
    EXPECT_TRUE(filledAround(dragged, view->window().toPixel(input.x(), input.y()).toPoint(), 2, isBlack));
    EXPECT_FALSE(gui.project()->isClean());
    stack->undo();
    EXPECT_DOUBLE_EQ(horn->maxRadius().value(), radiusBefore);
}

namespace {

// Runs `drive` on the horn wizard once it is the active modal window.
void whenWizardShows(const std::function<void(Wizard*)>& drive)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
        if (auto* wizard = qobject_cast<Wizard*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            drive(wizard);
        }
    });
    poll->start();
}

// A smooth conical horn for 14 to 16 GHz, designed at 15 GHz, with the proposals of every page.
void designSmoothHorn(Wizard* w)
{
    Page_Frequency* f = w->page<Page_Frequency>();
    wizard_test::type(f->frequency_minimum, 14);
    wizard_test::type(f->frequency_maximum, 16);
    wizard_test::type(f->frequency_center, 15);
    w->nextButton()->click();  // waveguide
    w->nextButton()->click();  // horn type
    w->page<Page_HornType>()->radioButton_Smooth->setChecked(true);
    w->nextButton()->click();  // taper
    w->nextButton()->click();  // smooth section
    w->nextButton()->click();  // Finish
}

}  // namespace

// A click at the joint on the axis at z (metres): insert mode puts the waiting sections there.
void clickJoint(HornWidgetGL* view, double z)
{
    const QPoint p = view->window().toPixel(z, 0).toPoint();
    sendMouse(view, QEvent::MouseMove, p);
    sendMouse(view, QEvent::MouseButtonPress, p);
    sendMouse(view, QEvent::MouseButtonRelease, p);
}

std::size_t sectionCount(const std::shared_ptr<HornProject>& project)
{
    return project->hornObject() ? members::member(project->hornObject(), "horn_sections").references->size() : 0;
}

TEST_F(ExampleOpen, HornWizardMakesTheHornThenInsertsWhereTheUserClicks)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    ASSERT_EQ(sectionCount(gui.project()), 0u);
    QAction* action = gui.form().action(ActionId::Create_Horn);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), "Horn &Wizard...");
    QUndoStack* stack = gui.project()->undoStack();

    // Cancelled: the project stays as it was.
    const Wizard::Question previous =
        Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    whenWizardShows([](Wizard* w) { w->on_button_Cancel_clicked(); });
    gui.geometry().edit().startWizard();
    EXPECT_EQ(stack->count(), 0);

    // Without a horn, the wizard's horn becomes the project's horn in one step.
    whenWizardShows(designSmoothHorn);
    action->setEnabled(true);
    action->trigger();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "create horn");
    // The first horn brings a first analysis over the wizard's band, in the same undo step.
    ASSERT_EQ(gui.project()->analysisCount(), 1);
    const zoral::link::ClassBasePtr tx = gui.project()->analysisAt(0);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->name(), "Tx");
    EXPECT_EQ(members::referenceOf(tx, "horn"), gui.project()->hornObject());
    const zoral::link::ClassBasePtr band = members::referenceOf(tx, "frequency");
    ASSERT_TRUE(band);
    EXPECT_NEAR(band->valueByPath("frequency_range:start_frequency").value<kavro::Unit>().value(), 14e9, 1);
    EXPECT_NEAR(band->valueByPath("frequency_range:end_frequency").value<kavro::Unit>().value(), 16e9, 1);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    ASSERT_EQ(horn->moduleCount(), 1);
    EXPECT_EQ(horn->moduleAt(0)->object()->type(), "smooth_walled_section");
    EXPECT_EQ(gui.geometry().hornView()->object(), horn);  // the view shows the new horn
    const double length = horn->length().value();
    EXPECT_GT(length, 0);

    // With a horn, the next wizard horn waits in insert mode for the joint the user clicks.
    whenWizardShows(designSmoothHorn);
    gui.geometry().edit().startWizard();
    Wizard::setQuestionHandler(previous);
    EXPECT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    EXPECT_EQ(stack->count(), 1);
    clickJoint(gui.geometry().hornView(), 0);
    EXPECT_EQ(gui.geometry().hornView()->state(), MouseIdle);
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->text(1), "insert section(s)");
    EXPECT_EQ(sectionCount(gui.project()), 2u);
    EXPECT_NEAR(gui.project()->horn()->length().value(), 2 * length, 1e-12);
    stack->undo();
    EXPECT_EQ(sectionCount(gui.project()), 1u);
    stack->undo();
    EXPECT_FALSE(gui.project()->hasValidHorn());
    EXPECT_EQ(gui.project()->analysisCount(), 0);
}

// Step and waveguide sized from the design frequency: a = lambda, b = 3 lambda / (2 pi),
// c = 2 lambda tan(10 degrees) + b; at 10 GHz 29.97925, 14.31404 and 24.88634 mm.
TEST_F(ExampleOpen, StepAndWaveguideAreSizedFromTheDesignFrequency)
{
    const StepSizes s = stepSizes(kavro::Unit("GHz", 10));
    EXPECT_NEAR(s.a * 1000, 29.97925, 5e-6);
    EXPECT_NEAR(s.b * 1000, 14.31404, 5e-6);
    EXPECT_NEAR(s.c * 1000, 24.88634, 5e-6);

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.project()->setDesignFrequency(kavro::Unit("GHz", 10));
    QAction* stepAction = gui.form().action(ActionId::Step_Section);
    QAction* guideAction = gui.form().action(ActionId::Wave_Guide);
    ASSERT_TRUE(stepAction && guideAction);
    EXPECT_EQ(stepAction->text(), "Section S&tep");
    EXPECT_EQ(guideAction->text(), "Wave &Guide");
    stepAction->setEnabled(true);
    stepAction->trigger();
    ASSERT_EQ(sectionCount(gui.project()), 1u);
    // The first sections go into a new horn of their own.
    EXPECT_EQ(gui.project()->hornObject()->name(), "horn");
    const zoral::link::ClassBasePtr step =
        (*members::member(gui.project()->hornObject(), "horn_sections").references)[0];
    EXPECT_EQ(step->type(), "section_step");
    EXPECT_EQ(step->name(), "step_horn_section");
    const std::pair<const char*, double> stepValues[] = {
        {"input_radius", s.b}, {"output_radius", s.c}, {"l1", s.a}, {"l2", s.a}};
    for (const auto& [name, metres] : stepValues) {
        EXPECT_NEAR(members::unitOf(step, name).value(), metres, 1e-15) << name;
        EXPECT_EQ(members::unitOf(step, name).unit(), "mm") << name;
    }
    EXPECT_EQ(members::unitOf(step, "conductivity").value(), 3.3e7);

    // The waveguide goes where the user clicks: at the aperture, after the step.
    guideAction->setEnabled(true);
    guideAction->trigger();
    EXPECT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    clickJoint(gui.geometry().hornView(), 0);
    ASSERT_EQ(sectionCount(gui.project()), 2u);
    const zoral::link::ClassBasePtr guide =
        (*members::member(gui.project()->hornObject(), "horn_sections").references)[1];
    EXPECT_EQ(guide->type(), "circular_waveguide_section");
    EXPECT_NEAR(members::unitOf(guide, "radius").value(), s.c, 1e-15);
    EXPECT_NEAR(members::unitOf(guide, "length").value(), s.a, 1e-15);
    EXPECT_EQ(members::unitOf(guide, "conductivity").value(), 3.3e7);
    EXPECT_NEAR(gui.project()->horn()->length().value(), 3 * s.a, 1e-12);
}

// The Results page: the window area for result plots beside the results tree, and the tree set up
// with the plot handler, the link, the undo stack and the horn's aperture radius.
TEST_F(ExampleOpen, ResultsTreeOpensItsPlotsInTheAreaBesideIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    zoral::analysis::AnalysisManager* tree = gui.results().resultsTree();
    ASSERT_TRUE(tree);
    auto* area = gui.mainWindow()->findChild<QWidget*>("plotArea");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->parentWidget(), tree->parentWidget());
    EXPECT_TRUE(tree->analysisViewer());
    EXPECT_TRUE(tree->plotHandler());
    EXPECT_EQ(tree->proxy(), gui.proxy());
    EXPECT_EQ(tree->undoStack(), gui.project()->undoStack());
}

TEST_F(ExampleOpen, OptimisationRowsRaiseTheStageAndTheWindowMenuTakesThePlotAreasGroup)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const std::shared_ptr<HornProject> project = gui.project();
    ASSERT_EQ(project->stage(), kStageAnalysis);
    QStandardItemModel goals, variables;
    project->setOptimisationModels(&goals, &variables);
    goals.appendRow(new QStandardItem("goal"));
    EXPECT_EQ(project->stage(), kStageAnalysis);  // goals without variables
    variables.appendRow(new QStandardItem("variable"));
    EXPECT_EQ(project->stage(), kStageOptimise);

    // On the Goals tab: every tab open, analysis and optimisation on, the geometry set off.
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    gui.hornChanged();
    EXPECT_EQ(gui.tabWidget()->currentIndex(), kTabGoals);
    for (ActionId on : {ActionId::Analyse_horn, ActionId::Analyse_Tolerances, ActionId::Optimise})
        EXPECT_TRUE(gui.form().action(on)->isEnabled()) << actionRow(on).name;
    for (ActionId off : {ActionId::Step_Section, ActionId::Wave_Guide, ActionId::Create_Horn})
        EXPECT_FALSE(gui.form().action(off)->isEnabled()) << actionRow(off).name;
    variables.removeRow(0);
    EXPECT_EQ(project->stage(), kStageAnalysis);

    // The plot area's window group becomes the Window menu, switched with the tab states.
    QActionGroup windows(nullptr);
    windows.setExclusive(false);
    QAction* first = windows.addAction("Pattern cut 1");
    QAction* second = windows.addAction("Return loss 1");
    gui.results().onAlterAnalysisWindow(&windows);
    QMenu* menu = gui.mainWindow()->findChild<QMenu*>("menuWindow");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions(), (QList<QAction*>{first, second}));
    for (int tab : {kTabGeometry, kTabResults}) {
        gui.tabWidget()->setCurrentIndex(tab);
        gui.hornChanged();
        TabStateInput in;
        in.stage = project->stage();
        in.tab = tab;
        EXPECT_EQ(windows.isEnabled(), computeTabState(in).windowGroup) << tab;
    }
    gui.results().onAlterAnalysisWindow(nullptr);  // no group: the menu stays
    EXPECT_EQ(menu->actions().size(), 2);
}
