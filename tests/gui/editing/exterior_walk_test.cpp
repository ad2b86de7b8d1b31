// exterior_walk_test.cpp — the example project edited through the main window against the real
// zoral-analysis: the exterior removed, created and edited, the flare's profile turned into a
// spline, a subreflector added and one imported. After every step the analysis program's mesh of
// the horn is the GUI's outline and its wall is the GUI's exterior; undoing everything gives back the
// object file of the start, and redoing everything the one of the end. Under Xvfb the 2D view draws
// a wall and a subreflector point by point, and the pictures are kept.
#include "AppInfo.h"
#include "ExteriorCommands.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModuleSubreflector.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ImportSubreflector.h"
#include "ProfileModules.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "SubreflectorCommands.h"
#include "Subreflectors.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "exterior_fixture.h"
#include "horn_mesh.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;

using namespace zoral::app;
using namespace zoral::editing;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

constexpr double kTolerance = 1e-12;  // metres

void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

struct ExampleProject : ::testing::Test {
    ExampleProject()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    void open(ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(app_test::copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_TRUE(gui.project()->horn());
    }
    // What zoral-analysis holds now, as object blocks; the project's objects sent first.
    std::map<std::string, std::string> state(ZoralGUI& gui)
    {
        gui.project()->updateAnalysisModule(*gui.proxy());
        return editing_test::objectFileBlocks(*gui.proxy(), dir.filePath(QString("state%1.kob").arg(++files)));
    }
    // The analysis program's interior mesh is the GUI's outline, and its exterior the GUI's wall.
    void expectInStep(ZoralGUI& gui)
    {
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        const std::map<std::string, std::string> objects = state(gui);
        const std::vector<gui_test::MeshModule> mesh = gui_test::hornMesh(*gui.proxy()->channel(), "horn");
        const Outline ours = gui_test::simplifiedWall(horn->outlinePoints(), kTolerance);
        const Outline theirs = gui_test::simplifiedWall(gui_test::meshWall(mesh, -horn->length().value()), kTolerance);
        ASSERT_EQ(ours.size(), theirs.size());
        double worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            worst = std::max({worst, std::fabs(ours[i].x() - theirs[i].x()), std::fabs(ours[i].y() - theirs[i].y())});
        EXPECT_LE(worst, kTolerance);
        const auto exterior = horn->exterior();
        const std::string hornBlock = objects.at("horn");
        if (!exterior) {
            EXPECT_FALSE(QString::fromStdString(hornBlock).contains(QRegularExpression("horn_exterior +: ref\\(\\w")))
                << hornBlock;
            return;
        }
        const std::string name = exterior->object()->name();
        ASSERT_TRUE(objects.count(name)) << name;
        EXPECT_NE(hornBlock.find("ref(" + name + ")"), std::string::npos) << hornBlock;
        // The nodes the analysis program holds, in the wall's length unit, are the GUI's points after
        // the aperture point.
        const auto table = editing_test::tableIn(objects.at(name), "nodes");
        ASSERT_EQ(static_cast<int>(table.size()), exterior->count() - 1);
        const double f = members::lengthFactor(members::itemText(exterior->object(), "length_unit"));
        for (int k = 1; k < exterior->count(); ++k) {
            EXPECT_NEAR(table[k - 1][0] * f, exterior->pointPosition(k).x().value(), 1e-6 * f) << k;
            EXPECT_NEAR(table[k - 1][1] * f, exterior->pointPosition(k).y().value(), 1e-6 * f) << k;
        }
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    int files = 0;
};

using Blocks = std::map<std::string, std::string>;

// The objects as the analysis program reads them. The link can clear an attribute but not take it
// back to "not given": an empty reference reads as none, a zero offset as no offset, and the
// exterior analysis switch, which the GUI keeps (and the test compares there), is left out.
Blocks comparable(Blocks blocks)
{
    for (auto& [name, block] : blocks) {
        QStringList kept;
        for (const QString& line : QString::fromStdString(block).split('\n'))
            if (!line.contains(": ref()") && !line.trimmed().startsWith("exterior_analysis") &&
                !(line.trimmed().startsWith("z_offset") && line.contains(": 0.0 ")))
                kept << line;
        block = kept.join('\n').replace(",\n)", "\n)").toStdString();
    }
    return blocks;
}

TEST_F(ExampleProject, EditsKeepBothProgramsInStepAndUndoGivesBackTheObjectFile)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    ASSERT_FALSE(HasFatalFailure());
    const std::shared_ptr<HornProject> project = gui.project();
    const std::shared_ptr<Horn> horn = project->horn();
    QUndoStack* stack = project->undoStack();
    const Blocks original = state(gui);
    const QString exteriorAnalysis = members::itemText(project->analysisAt(0), "exterior_analysis");
    ASSERT_TRUE(original.count("outside"));
    expectInStep(gui);

    // The example's wall removed, then a default one added and edited.
    ASSERT_TRUE(horn->exterior());
    gui.geometry().edit().removeExterior();
    EXPECT_FALSE(horn->exterior());
    EXPECT_EQ(state(gui).count("outside"), 0u);
    expectInStep(gui);
    gui.geometry().edit().addExterior();
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->object()->name(), "horn_exterior");
    expectInStep(gui);
    const kavro::UnnnnPoint middle = horn->exterior()->pointPosition(1) + kavro::UnnnnPoint("m", -0.05, 0.004);
    project->pushCommand(horn->exterior()->insertPointCommand(middle));
    ASSERT_EQ(horn->exterior()->count(), 4);
    project->pushCommand(horn->exterior()->appendPointCommand(kavro::UnnnnPoint("m", -0.16, 0.02)));
    expectInStep(gui);
    project->pushCommand(horn->exterior()->removePointCommand(horn->exterior()->controlPoint(2).upper));
    ASSERT_EQ(horn->exterior()->count(), 4);
    expectInStep(gui);

    // The flare (the last section, single-depth corrugations on a linear profile) on a spline.
    const auto flare = std::dynamic_pointer_cast<HornModuleProfiled>(horn->moduleAt(horn->moduleCount() - 1));
    ASSERT_TRUE(flare);
    ASSERT_EQ(flare->object()->name(), "flare");
    QUndoCommand* convert = CommandConvertToSpline::create(8, project, flare, flare->profile());
    ASSERT_TRUE(convert);
    project->pushCommand(convert);
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(flare->profile());
    ASSERT_TRUE(spline);
    EXPECT_EQ(spline->object()->name(), "flare_profile_0001");
    EXPECT_EQ(spline->controlPointCount(), 8);
    expectInStep(gui);

    // A default subreflector added and removed, then one imported from a surface file.
    gui.geometry().edit().addSubreflector();
    ASSERT_TRUE(std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector()));
    expectInStep(gui);
    gui.geometry().edit().removeSubreflector();
    EXPECT_FALSE(horn->subreflector());
    expectInStep(gui);
    const QString surface = dir.filePath("dish.dat");
    editing_test::writeSurfaceFile(surface, "dish", 40, {60, 60.5, 62, 64.5, 68});
    ImportSubreflector dialog;
    dialog.fileNameEdit()->setText(surface);
    dialog.unitBox()->setCurrentText("mm");
    const std::shared_ptr<HornModuleSubreflector> imported = dialog.createSubreflector(project);
    ASSERT_TRUE(imported);
    project->pushCommand(CommandInsertRemoveSubreflector::createImport(project, imported));
    EXPECT_EQ(horn->subreflector(), imported);
    EXPECT_GT(imported->outlinePoints().size(), 4u);
    expectInStep(gui);
    const Blocks last = state(gui);
    const int steps = stack->count();
    EXPECT_EQ(steps, 9);

    // Everything undone: the object file of the start; everything redone: the one of the end.
    for (int i = 0; i < steps; ++i) {
        stack->undo();
        expectInStep(gui);
    }
    EXPECT_EQ(comparable(state(gui)), comparable(original));
    EXPECT_EQ(members::itemText(project->analysisAt(0), "exterior_analysis"), exteriorAnalysis);
    for (int i = 0; i < steps; ++i)
        stack->redo();
    expectInStep(gui);
    EXPECT_EQ(comparable(state(gui)), comparable(last));
}

// ---- drawing in the 2D view (Xvfb) -----------------------------------------------------------------

void mouse(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

void click(HornWidgetGL* view, double z, double r, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint p = view->window().toPixel(z, r).toPoint();
    mouse(view, QEvent::MouseMove, p);
    mouse(view, QEvent::MouseButtonPress, p, button);
    mouse(view, QEvent::MouseButtonRelease, p, button);
}

void key(QWidget* view, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// Dark pixels of the picture within a few pixels of where the polyline runs, over its samples.
double coveredFraction(const QImage& picture, HornWidgetGL* view, const Outline& line)
{
    int samples = 0, covered = 0;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = view->window().toPixel(line[k].x(), line[k].y());
        const QPointF b = view->window().toPixel(line[k + 1].x(), line[k + 1].y());
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y())));
        for (int s = 0; s <= steps; ++s) {
            const QPointF p = a + (b - a) * (static_cast<double>(s) / steps);
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                for (int dx = -2; dx <= 2 && !hit; ++dx) {
                    const QPoint q(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
                    hit = picture.rect().contains(q) && qGray(picture.pixel(q)) < 160;
                }
            ++samples;
            covered += hit;
        }
    }
    return samples ? static_cast<double>(covered) / samples : 0.0;
}

using DrawingInTheView = ExampleProject;

TEST_F(DrawingInTheView, WallAndSubreflectorDrawnPointByPoint)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_editing_drawing_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    ASSERT_FALSE(HasFatalFailure());
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settleEvents();
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    QUndoStack* stack = gui.project()->undoStack();
    QDir().mkpath(SCREENSHOT_DIR);

    // The example's wall goes; a new one is drawn: three clicks, then a right click ends it.
    gui.geometry().edit().removeExterior();
    view->zoomExtendsAll();
    view->zoom(1.8);
    view->panTo(QPointF(-0.05, 0));
    settleEvents();
    const int before = stack->count();
    gui.form().action(ActionId::Create_Exterior)->trigger();
    ASSERT_EQ(view->state(), MouseCreateExterior);
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->count(), 1);
    // A right click before any node does not end the drawing.
    click(view, 0.0, 0.03, Qt::RightButton);
    EXPECT_EQ(view->state(), MouseCreateExterior);
    click(view, 0.0, 0.035);
    click(view, -0.07, 0.03);
    click(view, -0.145, -0.026);  // below the axis: taken above it
    mouse(view, QEvent::MouseMove, view->window().toPixel(-0.16, 0.01).toPoint());
    click(view, -0.16, 0.01, Qt::RightButton);
    EXPECT_EQ(view->state(), MouseIdle);
    EXPECT_EQ(stack->count(), before + 1);  // the whole drawing is one step
    ASSERT_EQ(horn->exterior()->count(), 4);
    EXPECT_NEAR(horn->exterior()->pointPosition(3).y().value(), 0.026, 1e-3);
    const auto& nodes = members::rows2Of(horn->exterior()->object(), "nodes");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_NEAR(nodes[1][0].value(), -70, 1.0);  // mm, a pixel or so from the click
    settleEvents();
    const QImage wall = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(wall.save(QString(SCREENSHOT_DIR) + "/drawn_exterior_2d.png"));
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_drawn_exterior.png"));
    EXPECT_GE(coveredFraction(wall, view, horn->exterior()->outlinePoints()), 0.95);

    // A subreflector: a first click off the axis, a second, then Space closes it on the axis.
    gui.form().action(ActionId::Create_Subreflector)->trigger();
    ASSERT_EQ(view->state(), MouseCreateSubreflector);
    // Before the first click there is only the preview: Space, Return and a right click do not
    // end the drawing, which would leave a reflector of placeholders behind.
    mouse(view, QEvent::MouseMove, view->window().toPixel(0.035, 0.02).toPoint());
    key(view, Qt::Key_Space);
    key(view, Qt::Key_Return);
    click(view, 0.035, 0.02, Qt::RightButton);
    EXPECT_EQ(view->state(), MouseCreateSubreflector);
    const auto preview = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isPlaceholder(0));
    click(view, 0.03, 0.01);
    click(view, 0.04, 0.035);
    mouse(view, QEvent::MouseMove, view->window().toPixel(0.05, 0.03).toPoint());
    key(view, Qt::Key_Space);
    EXPECT_EQ(view->state(), MouseIdle);
    const auto reflector = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
    ASSERT_TRUE(reflector);
    ASSERT_EQ(reflector->count(), 4);
    EXPECT_EQ(reflector->pointPosition(0).y().value(), 0.0);
    EXPECT_EQ(reflector->pointPosition(3).y().value(), 0.0);
    for (int i = 0; i < reflector->count(); ++i)
        EXPECT_FALSE(reflector->isPlaceholder(i));
    EXPECT_EQ(stack->count(), before + 2);
    settleEvents();
    const QImage drawn = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(drawn.save(QString(SCREENSHOT_DIR) + "/drawn_subreflector_2d.png"));
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_drawn_subreflector.png"));
    EXPECT_GE(coveredFraction(drawn, view, reflector->outlinePoints()), 0.95);

    // A click below the axis lands on the axis and ends the outline there, as a click within the
    // snap distance of the axis does: no point stands at its mirror image above the axis.
    stack->undo();
    EXPECT_FALSE(horn->subreflector());
    gui.form().action(ActionId::Create_Subreflector)->trigger();
    click(view, 0.03, 0.01);
    EXPECT_EQ(view->state(), MouseCreateSubreflector);
    click(view, 0.04, -0.03);
    EXPECT_EQ(view->state(), MouseIdle);
    const auto ended = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->count(), 3);
    EXPECT_EQ(ended->pointPosition(0).y().value(), 0.0);
    EXPECT_NEAR(ended->pointPosition(1).y().value(), 0.01, 1e-3);
    EXPECT_EQ(ended->pointPosition(2).y().value(), 0.0);
    EXPECT_NEAR(ended->pointPosition(2).x().value() - ended->pointPosition(1).x().value(), 0.01, 1e-3);
    EXPECT_EQ(stack->count(), before + 2);

    // Escape during a drawing takes back everything drawn in it.
    stack->undo();
    EXPECT_FALSE(horn->subreflector());
    gui.form().action(ActionId::Create_Subreflector)->trigger();
    click(view, 0.03, 0.02);
    key(view, Qt::Key_Escape);
    EXPECT_EQ(view->state(), MouseIdle);
    EXPECT_FALSE(horn->subreflector());
    EXPECT_EQ(stack->index(), before + 1);
}

}  // namespace
