// optim_property_app_test.cpp — the Variables page of the main window against the real
// zoral-analysis with the example project: the page's form, the property table bound to the selected
// section, bindings made, changed and removed by typing (each one undo step; a shared radius binds
// its neighbour in the same step), the initial value of a dependent parameter computed by the
// analysis program; under Xvfb the page is kept as a screenshot with the horn outline checked.
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "HornWidgetStatic.h"
#include "ImportSubreflector.h"
#include "LoadedGeometry.h"
#include "Marker.h"
#include "OptimPropertyModel.h"
#include "PropertyEditor.h"
#include "Renderer.h"
#include "TabStates.h"
#include "VariableCommands.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zoral::app;

using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

using zoral::optimisation::OptimPropertyModel;

namespace {

void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

struct VariablesPage : ::testing::Test {
    VariablesPage()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    // The example project open, the module of the object named owner selected, the Variables tab
    // shown; the page's property table, or null with a failure.
    QTableView* showVariables(ZoralGUI& gui, const std::string& section)
    {
        EXPECT_TRUE(gui.isConnected());
        gui.openProject(app_test::copyExampleProject(dir.path()));
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        const std::shared_ptr<Horn> horn = gui.project() ? gui.project()->horn() : nullptr;
        if (!horn) {
            ADD_FAILURE() << "no horn";
            return nullptr;
        }
        for (int i = 0; i < horn->moduleCount(); ++i)
            if (horn->moduleAt(i)->object() && horn->moduleAt(i)->object()->name() == section)
                emit gui.geometry().hornView()->selectionChanged(TObjectList{horn->moduleAt(i)});
        gui.tabWidget()->setCurrentIndex(kTabVariables);
        settleEvents();
        return gui.optimisationPages().optimPropertyView();
    }
    // The table's row of an attribute of the named object; -1 when it has none.
    static int rowOf(const OptimPropertyModel& table, const DataModel& properties, const QString& owner,
                     const QString& path)
    {
        for (int r = 0; r < table.rowCount(); ++r)
            if (properties.ownerName(properties.index(r, 0)) == owner &&
                properties.propertyName(properties.index(r, 0)) == path)
                return r;
        return -1;
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(VariablesPage, FormHoldsThePreviewAndBothTables)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    QTableView* view = showVariables(gui, "flare");
    ASSERT_TRUE(view);
    QWidget* page = gui.tabWidget()->findChild<QWidget*>("pageOptimVars");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle(), "OptimVars");
    auto* outer = page->findChild<QSplitter*>("splitter_2");
    auto* left = page->findChild<QSplitter*>("splitter");
    ASSERT_TRUE(outer && left);
    EXPECT_EQ(outer->orientation(), Qt::Horizontal);
    EXPECT_EQ(left->orientation(), Qt::Vertical);
    EXPECT_EQ(outer->widget(0), left);
    EXPECT_EQ(outer->widget(1)->objectName(), "widget_2");
    auto* preview = page->findChild<HornWidgetStatic*>("graphicsViewHornDisplay");
    auto* opatab = page->findChild<QTableView*>("tableView_opatab");
    ASSERT_TRUE(preview && opatab);
    EXPECT_EQ(left->widget(1), opatab);
    EXPECT_TRUE(opatab->alternatingRowColors());
    EXPECT_EQ(view->objectName(), "tableView_properties");
    EXPECT_TRUE(view->alternatingRowColors());
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::AllEditTriggers);
    // The property table shows the selected section's rows through the project's model, with the
    // table's delegate.
    auto* table = qobject_cast<OptimPropertyModel*>(view->model());
    ASSERT_TRUE(table);
    EXPECT_EQ(table, gui.project()->optimPropertyModel());
    EXPECT_TRUE(dynamic_cast<zoral::optimisation::OptimPropertyDelegate*>(view->itemDelegate()));
    EXPECT_EQ(table->rowCount(), gui.geometry().propertyEditor()->model()->rowCount());
    EXPECT_GE(rowOf(*table, *gui.project()->optimPropertyData(), "flare", "conductivity"), 0);
}

// Typing into the table: a new name, the same name again, a transform on another attribute (its
// initial value computed by the analysis program), a cleared cell; each change one undo step.
TEST_F(VariablesPage, TypedBindingsAreUndoSteps)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(showVariables(gui, "converter"));
    OptimPropertyModel& table = *gui.project()->optimPropertyModel();
    const DataModel& properties = *gui.project()->optimPropertyData();
    zoral::optimisation::VariableModel& variables = *gui.project()->variableModel();
    QUndoStack& stack = *gui.project()->undoStack();
    const int conductivity = rowOf(table, properties, "converter", "conductivity");
    const int ratio = rowOf(table, properties, "converter", "width_to_pitch_ratio");
    ASSERT_GE(conductivity, 0);
    ASSERT_GE(ratio, 0);
    EXPECT_EQ(static_cast<int>(table.flags(table.index(conductivity, 2))), 0x23);

    const int start = stack.count();
    EXPECT_TRUE(table.setData(table.index(conductivity, 2), "Sigma", Qt::EditRole));
    EXPECT_EQ(stack.count(), start + 1);
    EXPECT_EQ(table.data(table.index(conductivity, 2), Qt::DisplayRole).toString(), "sigma");
    EXPECT_FALSE(table.data(table.index(conductivity, 3), Qt::DisplayRole).isValid());
    // The same text again is no change and no step.
    EXPECT_FALSE(table.setData(table.index(conductivity, 2), "sigma", Qt::EditRole));
    EXPECT_EQ(stack.count(), start + 1);

    EXPECT_TRUE(table.setData(table.index(ratio, 2), "0.5*sigma", Qt::EditRole));
    EXPECT_EQ(stack.count(), start + 2);
    EXPECT_EQ(table.data(table.index(ratio, 2), Qt::DisplayRole).toString(), "0.5*sigma");
    // The analysis program evaluates the transform at sigma's start value.
    const double sigma = variables.data(variables.indexOfVariable("sigma", 3), Qt::DisplayRole).toDouble();
    ASSERT_GT(sigma, 0);
    EXPECT_NEAR(table.data(table.index(ratio, 3), Qt::DisplayRole).toDouble(), 0.5 * sigma, 1e-9 * sigma);

    // Clearing the explicit variable: the transform still names sigma, which stays as an
    // independent variable.
    EXPECT_TRUE(table.setData(table.index(conductivity, 2), "", Qt::EditRole));
    EXPECT_EQ(stack.count(), start + 3);
    EXPECT_EQ(table.data(table.index(conductivity, 2), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(variables.data(variables.indexOfVariable("sigma", 0), Qt::DisplayRole).toString(), "Independent");
    stack.undo();
    EXPECT_EQ(table.data(table.index(conductivity, 2), Qt::DisplayRole).toString(), "sigma");
    EXPECT_TRUE(gui_test::userMessages().empty());

    // What the geometry edits ask before removing the section: both bindings on it.
    const zoral::link::ClassBasePtr converter =
        std::dynamic_pointer_cast<zoral::link::ClassBase>(properties.propertyObject(properties.index(conductivity, 0)));
    ASSERT_TRUE(converter);
    QStringList found = table.variablesReferringTo(converter);
    found.sort();
    EXPECT_EQ(found, (QStringList{"0.5*sigma", "sigma"}));
    EXPECT_TRUE(table.variablesReferringTo(gui.project()->horn()->moduleAt(0)->object()).isEmpty());
}

// A shared radius: binding the converter's output radius binds the flare's input radius to the same
// name in one undo step, and one undo takes both away. A follower unbound on its own is bound to the
// new name again when the variable is renamed, in the same step, with nothing to tell the user.
TEST_F(VariablesPage, LinkedOutputRadiusIsOneMacro)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(showVariables(gui, "converter"));
    OptimPropertyModel& table = *gui.project()->optimPropertyModel();
    zoral::optimisation::VariableModel& variables = *gui.project()->variableModel();
    QUndoStack& stack = *gui.project()->undoStack();
    const int radius = rowOf(table, *gui.project()->optimPropertyData(), "mc_profile", "output_radius");
    ASSERT_GE(radius, 0);
    const int start = stack.count();
    EXPECT_TRUE(table.setData(table.index(radius, 2), "Radius", Qt::EditRole));
    ASSERT_EQ(stack.count(), start + 1);
    EXPECT_EQ(stack.text(start), "Creating variables in two places!");
    EXPECT_EQ(table.data(table.index(radius, 2), Qt::DisplayRole).toString(), "radius");
    EXPECT_EQ(table.data(table.index(radius, 2), Qt::EditRole).toString(), "radius");
    const QModelIndex follower = variables.indexOfTarget("flare_profile", "input_radius", 0);
    ASSERT_TRUE(follower.isValid());
    EXPECT_EQ(follower.data().toString(), "Dependent");
    EXPECT_EQ(variables.indexOfTarget("flare_profile", "input_radius", 2).data().toString(), "radius");
    stack.undo();
    EXPECT_FALSE(variables.indexOfTarget("flare_profile", "input_radius", 0).isValid());
    EXPECT_FALSE(variables.indexOfTarget("mc_profile", "output_radius", 0).isValid());
    EXPECT_EQ(table.data(table.index(radius, 2), Qt::DisplayRole).toString(), "");

    stack.redo();
    const QModelIndex rebound = variables.indexOfTarget("flare_profile", "input_radius", 0);
    ASSERT_TRUE(rebound.isValid());
    const zoral::link::ClassBasePtr flareProfile = variables.entryAt(rebound.row())->target();
    ASSERT_TRUE(flareProfile);
    gui.project()->pushCommand(zoral::optimisation::CommandAddRemoveDependentParameter::createRemove(
        "input_radius", flareProfile, &variables, nullptr));
    ASSERT_FALSE(variables.indexOfTarget("flare_profile", "input_radius", 0).isValid());
    const int renamed = stack.count();
    EXPECT_TRUE(table.setData(table.index(radius, 2), "radius2", Qt::EditRole));
    EXPECT_EQ(stack.count(), renamed + 1);
    EXPECT_EQ(table.data(table.index(radius, 2), Qt::DisplayRole).toString(), "radius2");
    EXPECT_EQ(variables.indexOfTarget("flare_profile", "input_radius", 0).data().toString(), "Dependent");
    EXPECT_EQ(variables.indexOfTarget("flare_profile", "input_radius", 2).data().toString(), "radius2");
    EXPECT_TRUE(gui_test::userMessages().empty());
    stack.undo();
    EXPECT_FALSE(variables.indexOfTarget("flare_profile", "input_radius", 0).isValid());
    EXPECT_EQ(table.data(table.index(radius, 2), Qt::DisplayRole).toString(), "radius");
}

// Under Xvfb: the page with the horn preview and both tables filled, kept as a screenshot; the
// preview's dark pixels lie on the horn's outline.
TEST_F(VariablesPage, ScreenshotShowsTheHornAndBothTables)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_optim_property_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    gui.mainWindow()->resize(1100, 750);
    gui.mainWindow()->show();
    QTableView* view = showVariables(gui, "flare");
    ASSERT_TRUE(view);
    OptimPropertyModel& table = *gui.project()->optimPropertyModel();
    const int length = rowOf(table, *gui.project()->optimPropertyData(), "flare_profile", "length");
    ASSERT_GE(length, 0);
    ASSERT_TRUE(table.setData(table.index(length, 2), "flare_length", Qt::EditRole));
    const int depth = rowOf(table, *gui.project()->optimPropertyData(), "flare", "end_depth");
    ASSERT_GE(depth, 0);
    ASSERT_TRUE(table.setData(table.index(depth, 2), "0.9*depth", Qt::EditRole));
    settleEvents();
    // The page shown again draws the preview of the horn as it is now.
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settleEvents();
    gui.tabWidget()->setCurrentIndex(kTabVariables);
    settleEvents();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/variables_page.png"));

    HornWidgetStatic* preview = gui.optimisationPages().hornPreview();
    ASSERT_TRUE(preview->isVisible());
    const QImage picture = preview->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(picture.save(QString(SCREENSHOT_DIR) + "/variables_horn_preview.png"));
    EXPECT_GE(gui.project()->opatabModel()->rowCount(), 2);
    EXPECT_GT(view->model()->rowCount(), 5);

    // Every outline point sampled has a dark pixel within 2 pixels; the corners stay light.
    const auto isDark = [&](QPoint p) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QPoint q = p + QPoint(dx, dy);
                if (picture.rect().contains(q) && qGray(picture.pixel(q)) < 128)
                    return true;
            }
        return false;
    };
    int sampled = 0;
    for (const Outline& line : zoral::views::collectOutlines(gui.project()->horn()))
        for (std::size_t k = 0; k < line.size(); k += std::max<std::size_t>(1, line.size() / 5)) {
            const QPoint pixel = preview->mapFromScene(line[k]);
            EXPECT_TRUE(isDark(pixel)) << "outline point " << line[k].x() << ", " << line[k].y();
            ++sampled;
        }
    EXPECT_GT(sampled, 10);
    // Inside the horn, on its axis halfway along, and the picture's corner: no ink.
    const QRectF extent = gui.project()->horn()->boundingRect();
    const QPoint inside = preview->mapFromScene(QPointF(extent.center().x(), 0));
    ASSERT_TRUE(picture.rect().contains(inside));
    EXPECT_GT(qGray(picture.pixel(inside)), 200);
    EXPECT_GT(qGray(picture.pixel(1, 1)), 200);
}

// Under Xvfb: the preview of the Variables page marks the ends of the sections, above and below the
// axis, with black squares twice the preview's marker size of 4 pixels wide; the exterior's points
// and the sections' parts get none.
TEST_F(VariablesPage, ScreenshotOfThePreviewMarksTheSectionEndsOnly)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_optim_property_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    gui.mainWindow()->resize(1100, 750);
    gui.mainWindow()->show();
    ASSERT_TRUE(showVariables(gui, "flare"));
    HornWidgetStatic* preview = gui.optimisationPages().hornPreview();
    ASSERT_TRUE(preview->isVisible());
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn->exterior());
    const QImage picture = preview->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(picture.save(QString(SCREENSHOT_DIR) + "/variables_preview_end_markers.png"));

    std::vector<QPointF> ends;
    for (int i = 0; i < horn->moduleCount(); ++i)
        for (const MarkerPtr& m : horn->moduleAt(i)->markers())
            if (m->kind() == kEndMarker || m->kind() == kMirroredEndMarker)
                ends.push_back(m->absolutePoint().toPointF());
    ASSERT_EQ(ends.size(), 4u * horn->moduleCount());
    QList<QGraphicsRectItem*> squares;
    for (QGraphicsItem* item : preview->currentScene()->items())
        if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            squares.append(r);
    ASSERT_EQ(squares.size(), static_cast<int>(ends.size()));
    const double pixelsPerMetre = preview->transform().m11();
    for (const QGraphicsRectItem* square : squares) {
        const QRectF r = square->rect();
        SCOPED_TRACE(QString("square at %1, %2").arg(r.center().x()).arg(r.center().y()).toStdString());
        EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](QPointF p) {
            return std::abs(p.x() - r.center().x()) < 1e-9 && std::abs(p.y() - r.center().y()) < 1e-9;
        }));
        EXPECT_NEAR(r.width() * pixelsPerMetre, 8, 1.01);
        EXPECT_DOUBLE_EQ(r.width(), r.height());
        EXPECT_EQ(square->brush().style(), Qt::SolidPattern);
        EXPECT_EQ(square->brush().color(), QColor(Qt::black));
        EXPECT_EQ(square->pen().color(), QColor(Qt::black));
        EXPECT_TRUE(square->pen().isCosmetic());
    }

    // On the screen: a black block at every end; at the exterior's points only its line.
    const auto blackBlock = [&](QPoint p) {
        for (int cy = -1; cy <= 1; ++cy)
            for (int cx = -1; cx <= 1; ++cx) {
                bool all = true;
                for (int dy = -2; dy <= 2 && all; ++dy)
                    for (int dx = -2; dx <= 2 && all; ++dx) {
                        const QPoint q = p + QPoint(cx + dx, cy + dy);
                        all = picture.rect().contains(q) && qGray(picture.pixel(q)) < 60;
                    }
                if (all)
                    return true;
            }
        return false;
    };
    for (const QPointF& p : ends)
        EXPECT_TRUE(blackBlock(preview->mapFromScene(p))) << "end " << p.x() << ", " << p.y();
    int points = 0;
    for (const MarkerPtr& m : horn->exterior()->markers()) {
        const QPointF p = m->absolutePoint().toPointF();
        if (std::any_of(ends.begin(), ends.end(), [&](QPointF e) {
                return std::abs(preview->mapFromScene(e).x() - preview->mapFromScene(p).x()) < 8 &&
                       std::abs(preview->mapFromScene(e).y() - preview->mapFromScene(p).y()) < 8;
            }))
            continue;  // a point on a section's end shows that end's square
        EXPECT_FALSE(blackBlock(preview->mapFromScene(p))) << "exterior point " << p.x() << ", " << p.y();
        ++points;
    }
    EXPECT_GE(points, 2);
}

// The main window makes the import dialog's surface chooser the one a load asks with for a lost
// subreflector file: surface files, starting in the folder of the last project.
TEST(SubreflectorFileChooser, LoadsAskWithTheImportDialogsChooser)
{
    QSettings().setValue("MainWindow/CurrentPath", "/data/projects");
    QString caption, start, filter;
    const QString chosen = zoral::editing::ImportSubreflector::chooseSurfaceFile(
        nullptr, [&](QWidget*, const QString& c, const QString& s, const QString& f) {
            caption = c;
            start = s;
            filter = f;
            return QString("/data/projects/dish.rsf");
        });
    EXPECT_EQ(chosen, "/data/projects/dish.rsf");
    EXPECT_EQ(caption, "Open File");
    EXPECT_EQ(start, "/data/projects");
    EXPECT_EQ(filter, "Rotationally symmetric surface (*.rsf *.sfc);;(*.*)");

    // Before the window exists no chooser is installed: no file. The window installs one, which
    // opens the file dialog; it is answered by closing it.
    SubreflectorRepair::setFileChooser({});
    EXPECT_EQ(SubreflectorRepair::chooseFile(nullptr), QString());
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    ZoralGUI gui(ZORAL_BIN_DIR);
    app_test::ModalCloser closer;
    EXPECT_EQ(SubreflectorRepair::chooseFile(nullptr), QString());
    EXPECT_FALSE(closer.closedTitles().isEmpty());
}
