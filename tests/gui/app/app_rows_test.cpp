// app_rows_test.cpp — the main window with the example project and the real zoral-analysis: the
// horn's rows in the property editor, a marker picked in the 2D view with its own rows, the closed
// horn's context actions, the wizard's design frequency through File > New, the numbers a saved
// project keeps and the Convert to Spline form reached from a section's context menu. Under Xvfb the
// editor and a picked marker are kept as screenshots.
#include "ChannelCom.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "ProjectFile.h"
#include "PropertyEditor.h"
#include "SplineConversion.h"
#include "StartDialog.h"
#include "ValueLineEdits.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "wizard/wizard_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zoral::values;

using namespace zoral::app;
using namespace app_test;
using namespace zoral::wizard;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

struct ExampleRows : ExampleOpen {
    // The example opened with the 2D view at a size of its own: no display is needed to click it.
    HornWidgetGL* openSized(ZoralGUI& gui)
    {
        open(gui);
        HornWidgetGL* view = gui.geometry().hornView();
        view->resize(800, 400);
        QResizeEvent resize(QSize(800, 400), QSize());
        QApplication::sendEvent(view, &resize);
        view->zoomExtendsAll();
        return view;
    }
    static QPoint pixelOf(HornWidgetGL* view, const QPointF& p)
    {
        return view->window().toPixel(p.x(), p.y()).toPoint();
    }
    // A pixel on the wall of the horn's last section (the flare at the aperture).
    static QPoint flareWall(HornWidgetGL* view, const Horn& horn)
    {
        const Outline wall = horn.moduleAt(horn.moduleCount() - 1)->outlinePoints();
        return pixelOf(view, wall.at(wall.size() / 2));
    }
    // The flare's wall clicked and the horn closed by Close: the wall's pixel, for the closed
    // horn's context menu.
    static QPoint closeAtTheFlareWall(ZoralGUI& gui, HornWidgetGL* view)
    {
        const QPoint wall = flareWall(view, *gui.project()->horn());
        sendClick(view, wall);
        gui.form().action(ActionId::Close)->trigger();
        return wall;
    }
    // A right-button press at p: the view's context menu for what lies there.
    static void rightPress(HornWidgetGL* view, QPoint p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    // The context menu's action of that text; null when the menu does not offer it.
    static QAction* contextAction(HornWidgetGL* view, const QString& text)
    {
        for (QAction* a : view->contextActions()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QStringList contextTexts(HornWidgetGL* view)
    {
        QStringList texts;
        for (QAction* a : view->contextActions()->actions())
            texts << (a->isSeparator() ? QString("|") : a->text());
        return texts;
    }
    static void closeMenus()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
    }
    // The rows the editor shows: first column, and whether the row is a section title.
    static std::vector<std::pair<std::string, bool>> shownRows(DataModel* model)
    {
        std::vector<std::pair<std::string, bool>> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows.emplace_back(model->data(model->index(r, 0), Qt::DisplayRole).toString().toStdString(),
                              model->isHeaderRow(r));
        return rows;
    }
    // The design frequency element of a saved project file's text: its value and unit as written.
    static std::pair<QString, QString> writtenDesignFrequency(const QString& projectText)
    {
        const QDomDocument setup = readSetupDocument(splitProjectSections(projectText.toUtf8()).value("project setup"));
        const QDomElement e = setup.documentElement().firstChildElement("DesignFrequency");
        return {e.attribute("value"), e.attribute("unit")};
    }
    static QString valueText(DataModel* model, const QString& name)
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, 0), Qt::DisplayRole).toString() == name)
                return model->data(model->index(r, 1), Qt::DisplayRole).toString();
        return "(no row " + name + ")";
    }
    // Saves the project under name in the test's folder; the project file's text and the object file's.
    std::pair<QString, QString> saveAs(ZoralGUI& gui, const QString& name)
    {
        user.files = {dir.filePath(name)};
        EXPECT_TRUE(gui.saveProjectAs());
        QFile project(dir.filePath(name + ".zoral"));
        EXPECT_TRUE(project.open(QIODevice::ReadOnly)) << project.fileName().toStdString();
        const QString text = QString::fromUtf8(project.readAll());
        const QMap<QString, QString> sections = splitProjectSections(text.toUtf8());
        QFile kob(dir.filePath(name + ".zoral_data/" + sections.value("kob file").trimmed()));
        EXPECT_TRUE(kob.open(QIODevice::ReadOnly)) << kob.fileName().toStdString();
        return {text, QString::fromUtf8(kob.readAll())};
    }
};

}  // namespace

// Every row of the example horn reads as what it is: the section titles, "Profile Type", the
// attributes, and the exterior's nodes as z(i) and r(i).
TEST_F(ExampleRows, PropertyEditorNamesEveryRowOfTheExampleHorn)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    DataModel* model = gui.geometry().propertyEditor()->model();
    ASSERT_EQ(model->object(), gui.project()->horn());
    const std::vector<std::pair<std::string, bool>> expected = {
        // clang-format off
        {"Input Wave Guide", true},
        {"radius", false}, {"length", false}, {"conductivity", false}, {"dielectric_constant", false},
        {"Single Depth Horn with Mode Converter", true},
        {"Profile Type", false},
        {"input_radius", false}, {"output_radius", false}, {"length", false},
        {"width_to_pitch_ratio", false}, {"number_of_slots", false}, {"number_of_slots_mode_converter", false},
        {"design_frequency", false}, {"output_frequency", false}, {"mode_converter_type", false},
        {"percentage_factor", false}, {"min_ratio", false}, {"max_ratio", false},
        {"conductivity", false}, {"dielectric_constant", false},
        {"Single Depth Section", true},
        {"Profile Type", false},
        {"input_radius", false}, {"output_radius", false}, {"length", false},
        {"width_to_pitch_ratio", false}, {"number_of_slots", false}, {"start_depth", false}, {"end_depth", false},
        {"conductivity", false}, {"dielectric_constant", false},
        {"Exterior", true},
        {"z(1)", false}, {"r(1)", false}, {"z(2)", false}, {"r(2)", false}, {"z(3)", false}, {"r(3)", false},
        // clang-format on
    };
    EXPECT_EQ(shownRows(model), expected);
    // The names carry the values beside them: the exterior's first node and the feed's radius.
    EXPECT_EQ(valueText(model, "r(1)"), kavro::Unit("mm", 33).toString());
    EXPECT_EQ(valueText(model, "radius"), kavro::Unit("mm", 9.5).toString());
    // The section titles are not editable and show as dark grey bars with their text.
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::ItemIsEnabled);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::darkGray));
}

// A control point of the exterior clicked in the 2D view: the editor shows its z and r; both
// markers of the point show the same radius, and typing one moves the node.
TEST_F(ExampleRows, AMarkerClickedInThe2DViewShowsItsZAndRRows)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const std::shared_ptr<HornExteriorLinear> exterior = horn->exterior();
    ASSERT_TRUE(exterior);
    ASSERT_EQ(exterior->count(), 4);  // the aperture point and the three nodes
    DataModel* hornRows = gui.geometry().propertyEditor()->model();
    const QString z2 = valueText(hornRows, "z(2)"), r2 = valueText(hornRows, "r(2)");

    // On the wall between nodes 1 and 2 first, so that the exterior's markers are offered.
    const QPointF a = exterior->controlPoint(1).upper->absolutePoint().toPointF();
    const QPointF b = exterior->controlPoint(2).upper->absolutePoint().toPointF();
    sendClick(view, pixelOf(view, (a + b) / 2));
    ASSERT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection().front(), exterior);

    struct Case {
        MarkerPtr marker;
        const char* what;
    };
    for (const Case& c :
         {Case{exterior->controlPoint(2).upper, "upper"}, Case{exterior->controlPoint(2).lower, "lower"}}) {
        sendClick(view, pixelOf(view, c.marker->absolutePoint().toPointF()));
        ASSERT_EQ(view->selection().size(), 1u) << c.what;
        EXPECT_EQ(view->selection().front(), c.marker) << c.what;
        DataModel* model = gui.geometry().propertyEditor()->model();
        EXPECT_EQ(model->object(), c.marker) << c.what;
        const std::vector<std::pair<std::string, bool>> expected = {{"z(2)", false}, {"r(2)", false}};
        EXPECT_EQ(shownRows(model), expected) << c.what;
        EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), z2) << c.what;
        EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), r2) << c.what;  // positive for both
        EXPECT_EQ(model->flags(model->index(1, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable) << c.what;
    }

    // r(2) typed as 40 on the lower marker: one undo step, node 2 at 40 mm, both markers mirrored.
    DataModel* model = gui.geometry().propertyEditor()->model();
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_TRUE(model->setData(model->index(1, 1), QVariant::fromValue(kavro::Real(40)), Qt::EditRole));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Changed outside r(2)");
    EXPECT_NEAR(exterior->controlPoint(2).upper->point().y().value(), 0.040, 1e-12);
    EXPECT_NEAR(exterior->controlPoint(2).lower->point().y().value(), -0.040, 1e-12);
    EXPECT_NEAR(members::rows2Of(exterior->object(), "nodes").at(1)[1].value(), 40, 1e-9);  // in mm
    stack->undo();
    EXPECT_EQ(exterior->controlPoint(2).upper->point().y().toString(), r2);
}

// The closed horn's context menu: a separator and the four horn actions. The alignments enter the
// history and leave the horn where its layout keeps it; the exterior goes and comes back, as the
// saved object file shows.
TEST_F(ExampleRows, TheClosedHornsContextActionsAlignAndRemoveAndCreateItsExterior)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const QPoint wall = closeAtTheFlareWall(gui, view);
    ASSERT_FALSE(horn->isOpen());

    rightPress(view, wall);
    EXPECT_EQ(contextTexts(view), QStringList({"|", "Allign input to origo", "Allign output to origo",
                                               "Create horn exterior", "Remove horn exterior"}));
    EXPECT_FALSE(contextAction(view, "Create horn exterior")->isEnabled());  // it has one already
    EXPECT_TRUE(contextAction(view, "Remove horn exterior")->isEnabled());
    closeMenus();

    QUndoStack* stack = gui.project()->undoStack();
    const double length = horn->length().value();
    const QPointF output = horn->outputPoint().toPointF();
    const QPointF firstInput = horn->moduleAt(0)->absolutePosition().toPointF();
    const char* alignments[] = {"Allign input to origo", "Allign output to origo"};
    for (const char* text : alignments) {
        rightPress(view, wall);
        QAction* action = contextAction(view, text);
        ASSERT_TRUE(action) << text;
        action->trigger();
        closeMenus();
        EXPECT_EQ(stack->text(stack->count() - 1), "Move object") << text;
        EXPECT_DOUBLE_EQ(horn->length().value(), length) << text;
        EXPECT_EQ(horn->outputPoint().toPointF(), output) << text;  // the aperture stays at z = 0
        EXPECT_EQ(horn->moduleAt(0)->absolutePosition().toPointF(), firstInput) << text;
    }
    EXPECT_EQ(stack->count(), 2);

    rightPress(view, wall);
    contextAction(view, "Remove horn exterior")->trigger();
    closeMenus();
    EXPECT_FALSE(horn->exterior());
    EXPECT_EQ(stack->count(), 3);
    const QString withoutWall = saveAs(gui, "no_wall").second;
    EXPECT_FALSE(withoutWall.contains("piecewise_linear_exterior")) << withoutWall.toStdString();
    const QRegularExpression wallReference("horn_exterior\\s*:\\s*ref\\(\\w+\\)");
    EXPECT_FALSE(withoutWall.contains(wallReference)) << withoutWall.toStdString();

    const int saved = stack->count();  // saving starts a fresh history
    rightPress(view, wall);
    EXPECT_TRUE(contextAction(view, "Create horn exterior")->isEnabled());
    EXPECT_FALSE(contextAction(view, "Remove horn exterior")->isEnabled());
    contextAction(view, "Create horn exterior")->trigger();
    closeMenus();
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(stack->count(), saved + 1);
    const QString withWall = saveAs(gui, "new_wall").second;
    EXPECT_TRUE(withWall.contains("piecewise_linear_exterior")) << withWall.toStdString();
    EXPECT_TRUE(withWall.contains(wallReference)) << withWall.toStdString();
}

// The analysis program ends after the exterior was removed and before the project was saved
// again: the new program reads the last saved object file, which still holds the exterior, and must
// lose it again, or the next save writes the removed exterior back into the project.
TEST_F(ExampleRows, AnExteriorRemovedBeforeTheProgramEndsIsNotBackInTheNewOne)
{
    gui_test::userMessages().clear();
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const QPoint wall = closeAtTheFlareWall(gui, view);
    gui.proxy()->refreshObjects();
    const std::set<std::string> exteriors = gui.proxy()->objectsOfType("piecewise_linear_exterior");
    ASSERT_EQ(exteriors.size(), 1u);
    rightPress(view, wall);
    contextAction(view, "Remove horn exterior")->trigger();
    closeMenus();
    ASSERT_FALSE(horn->exterior());
    ASSERT_FALSE(gui.proxy()->objectExists(*exteriors.begin()));

    ASSERT_TRUE(killAnalysisProgramAndAwaitTheNext(gui)) << "no new analysis program";
    ASSERT_FALSE(gui_test::userMessages().empty());
    EXPECT_EQ(gui_test::userMessages().back().text, "Lost connection to analysis engine");

    EXPECT_FALSE(gui.proxy()->objectExists(*exteriors.begin()));
    EXPECT_TRUE(gui.proxy()->objectExists("pattern"));  // what only the object file holds is back
    // The history still works on the new program: undo brings the exterior back, redo removes it.
    QUndoStack* stack = gui.project()->undoStack();
    stack->undo();
    ASSERT_TRUE(horn->exterior());
    EXPECT_TRUE(gui.proxy()->objectExists(*exteriors.begin()));
    stack->redo();
    ASSERT_FALSE(horn->exterior());
    const QString saved = saveAs(gui, "after_restart").second;
    EXPECT_FALSE(saved.contains("piecewise_linear_exterior")) << saved.toStdString();
}

// File > New, the start dialog's wizard, a smooth horn designed at 20 GHz: the project's design
// frequency is 20 GHz from Finish on, and the saved project file writes it as "20".
TEST_F(ExampleRows, WizardHornThroughFileNewSetsTheDesignFrequencyThatIsSaved)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    ASSERT_NE(gui.project()->designFrequency().value(), 20e9);
    ModalAnswers answers;
    answers.once<StartDialog>([](StartDialog& d) { d.findChild<QToolButton*>("toolButtonWizard")->click(); });
    answers.once<Wizard>([](Wizard& w) {
        Page_Frequency* f = w.page<Page_Frequency>();
        wizard_test::type(f->frequency_minimum, 19);
        wizard_test::type(f->frequency_maximum, 21);
        wizard_test::type(f->frequency_center, 20);
        w.nextButton()->click();  // waveguide
        w.nextButton()->click();  // horn type
        w.page<Page_HornType>()->radioButton_Smooth->setChecked(true);
        w.nextButton()->click();  // taper
        w.nextButton()->click();  // smooth section
        w.nextButton()->click();  // Finish
    });
    gui.form().action(ActionId::New)->trigger();
    ASSERT_TRUE(gui.project()->horn());
    ASSERT_EQ(gui.project()->undoStack()->count(), 1);
    EXPECT_EQ(gui.project()->designFrequency().value(), 20e9);
    EXPECT_EQ(gui.project()->designFrequency().unit(), "GHz");

    const QString text = saveAs(gui, "wizard_horn").first;
    EXPECT_EQ(writtenDesignFrequency(text), (std::pair<QString, QString>("20", "GHz"))) << text.toStdString();
    gui.openProject(dir.filePath("wizard_horn.zoral"));
    EXPECT_EQ(gui.project()->designFrequency().value(), 20e9);
}

// The example saved as it was opened: its design frequency of 15 GHz is written "15", and reads
// back as exactly 15 GHz.
TEST_F(ExampleRows, SavedExampleWritesItsDesignFrequencyInTheShortestExactForm)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    ASSERT_EQ(gui.project()->designFrequency().value(), 15e9);
    const QString text = saveAs(gui, "copy").first;
    EXPECT_EQ(writtenDesignFrequency(text), (std::pair<QString, QString>("15", "GHz"))) << text.toStdString();
    gui.openProject(dir.filePath("copy.zoral"));
    EXPECT_EQ(gui.project()->designFrequency().value(), 15e9);
    const QString again = saveAs(gui, "copy_again").first;
    EXPECT_EQ(writtenDesignFrequency(again), (std::pair<QString, QString>("15", "GHz"))) << again.toStdString();
}

// A section's "Convert to spline profile" opens the form: its title, heading row and size.
TEST_F(ExampleRows, ConvertToSplineFormFromTheSectionsContextMenu)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const QPoint wall = flareWall(view, *horn);
    sendClick(view, wall);
    rightPress(view, wall);
    QAction* convert = contextAction(view, "Convert to spline profile");
    ASSERT_TRUE(convert) << contextTexts(view).join(", ").toStdString();
    closeMenus();

    struct Seen {
        QString title, heading, headingLayout, prompt;
        QSize size;
        int points = 0;
        bool headingFirst = false;
    } seen;
    ModalAnswers answers;
    answers.once<zoral::editing::ConvertToSpline>([&seen](zoral::editing::ConvertToSpline& d) {
        seen.title = d.windowTitle();
        seen.size = d.size();
        if (auto* heading = d.findChild<QLabel*>("label_2"))
            seen.heading = heading->text();
        if (auto* prompt = d.findChild<QLabel*>("label"))
            seen.prompt = prompt->text();
        if (auto* row = d.findChild<QHBoxLayout*>("hboxLayout")) {
            seen.headingLayout = row->objectName();
            seen.headingFirst =
                d.layout()->itemAt(0) == row && row->itemAt(0)->widget() == d.findChild<QLabel*>("label_2");
        }
        seen.points = d.pointCount();
        d.findChild<QPushButton*>("cancelButton")->click();
    });
    convert->trigger();
    EXPECT_EQ(seen.title, "Convert to Spline");
    EXPECT_EQ(seen.heading, "Convert section profile to spline");
    EXPECT_EQ(seen.headingLayout, "hboxLayout");
    EXPECT_TRUE(seen.headingFirst);
    EXPECT_EQ(seen.prompt, "Select number of control points");
    EXPECT_EQ(seen.size, QSize(400, 300));
    EXPECT_EQ(seen.points, 4);                          // a linear profile starts at 4 points
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);  // cancelled: nothing changed
}

// Under Xvfb: the editor on the example horn with its section titles readable, and the main window
// with an exterior node picked and its rows shown.
TEST_F(ExampleRows, ScreenshotsOfThePropertyEditorAndAPickedMarker)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_rows_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    QTableView* table = editor->table();
    // Wide enough for both columns in the picture; the window's splitter gives it less.
    editor->resize(420, 700);
    table->setColumnWidth(0, 230);
    settleEvents();
    const QImage rows = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(rows.save(QString(SCREENSHOT_DIR) + "/property_editor_horn.png"));
    // The first title bar holds its text: dark text pixels on the grey of the bar.
    const QRect bar =
        table->visualRect(editor->model()->index(0, 0)).translated(table->viewport()->mapTo(editor, QPoint()));
    int text = 0, grey = 0;
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const int g = qGray(rows.pixel(x, y));
            text += g < 60;
            grey += g > 110 && g < 150;
        }
    EXPECT_GT(grey, bar.width() * bar.height() / 3);
    EXPECT_GT(text, 20);

    const std::shared_ptr<HornExteriorLinear> exterior = gui.project()->horn()->exterior();
    ASSERT_TRUE(exterior);
    const QPointF a = exterior->controlPoint(1).upper->absolutePoint().toPointF();
    const QPointF b = exterior->controlPoint(2).upper->absolutePoint().toPointF();
    sendClick(view, ExampleRows::pixelOf(view, (a + b) / 2));
    const MarkerPtr marker = exterior->controlPoint(2).upper;
    sendClick(view, ExampleRows::pixelOf(view, marker->absolutePoint().toPointF()));
    ASSERT_EQ(gui.geometry().propertyEditor()->model()->object(), marker);
    settleEvents();
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/marker_selected_rows.png"));
    editor->resize(420, 120);
    settleEvents();
    ASSERT_TRUE(editor->grab().save(QString(SCREENSHOT_DIR) + "/marker_rows.png"));
}
