// app_project_edits_test.cpp — the edits of the horn's build made in the main window with the
// example project and the real zoral-analysis, as a person makes them with the menus, the mouse and
// the keys: each edit after which no run could take the horn is refused (a number typed) or kept and
// told (parts taken out or put in, points drawn), in the words the run then uses; what is kept is
// saved and opened again, and the run then stops for the reason told, or runs. The exterior's
// aperture point offers its "Remove point" to the mouse; a spline subreflector's dish and the
// project's own wavelengths are part of those checks.
#include "CorrugationListTables.h"
#include "HornExteriorLinear.h"
#include "HornModuleCorrugationList.h"
#include "ImportSubreflector.h"
#include "MirrorAccess.h"
#include "Subreflectors.h"
#include "ZoralProxy.h"
#include "app_edit_fixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QErrorMessage>
#include <QFile>
#include <QTextEdit>
#include <QUndoStack>

#include <string>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::geometry;
using namespace app_test;

namespace {

struct ProjectEdits : FieldLimits {
    // The pixel of the 2D view at a point of the model given in millimetres.
    static QPoint pixelAt(HornWidgetGL* view, double zMm, double rMm)
    {
        return view->window().toPixel(zMm / 1000, rMm / 1000).toPoint();
    }
    static void clickAt(HornWidgetGL* view, double zMm, double rMm)
    {
        const QPoint p = pixelAt(view, zMm, rMm);
        sendMouse(view, QEvent::MouseMove, p);
        sendClick(view, p);
        settle();
    }
    // A right click at the point: the entry of that text in the context menu that opens there (the
    // menu closed again, as after a look at it); null when the menu has none.
    static QAction* contextEntryAt(HornWidgetGL* view, double zMm, double rMm, const QString& text)
    {
        const QPoint p = pixelAt(view, zMm, rMm);
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        QAction* entry = nullptr;
        for (QAction* a : view->contextActions()->actions())
            if (a->text() == text)
                entry = a;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
        return entry;
    }
    // A click on the middle of the exterior wall's last segment: the wall is selected.
    static void selectTheWall(ZoralGUI& gui)
    {
        const std::shared_ptr<HornExteriorLinear> wall = gui.project()->horn()->exterior();
        ASSERT_TRUE(wall);
        const QPointF offset = wall->position().toPointF();
        const QPointF a = wall->pointPosition(wall->count() - 2).toPointF() + offset;
        const QPointF b = wall->pointPosition(wall->count() - 1).toPointF() + offset;
        clickAt(gui.geometry().hornView(), 500 * (a.x() + b.x()), 500 * (a.y() + b.y()));
        ASSERT_EQ(gui.geometry().hornView()->selection(), TObjectList{wall});
    }
    // The interior wall of the project's horn; none without a horn.
    static Outline interiorOf(ZoralGUI& gui)
    {
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        return horn ? horn->outlinePoints() : Outline();
    }
    // Analysis > Analyse Horn (saving first): whether the run stopped, and what the user was told.
    QStringList run(ZoralGUI& gui, bool& failed)
    {
        user.answers = {QMessageBox::Ok};
        failed = false;
        analyseHorn(gui, failed);
        return told(failed);
    }
};

// ---- edits of the horn's build --------------------------------------------------------------------

// The converter clicked in the 2D view and taken out with Edit > Delete.
void deleteTheConverter(ProjectEdits&, ZoralGUI& gui)
{
    const HornModulePtr converter = ProjectEdits::moduleNamed(*gui.project()->horn(), "converter");
    ASSERT_TRUE(converter);
    const Outline wall = converter->outlinePoints();
    HornWidgetGL* view = gui.geometry().hornView();
    sendClick(view, view->window().toPixel(wall.at(wall.size() / 2).x(), wall.at(wall.size() / 2).y()).toPoint());
    settle();
    ASSERT_EQ(view->selection(), TObjectList{converter});
    gui.form().action(ActionId::Delete)->trigger();
    settle();
}

// Geometry > Create Exterior, a click inside the flare, and Space ends the drawing: the wall goes on
// from its last node into the horn.
void drawTheWallIntoTheHorn(ProjectEdits&, ZoralGUI& gui)
{
    gui.form().action(ActionId::Create_Exterior)->trigger();
    settle();
    HornWidgetGL* view = gui.geometry().hornView();
    ProjectEdits::clickAt(view, -60, 5);
    QTest::keyClick(view, Qt::Key_Space);
    settle();
}

// Geometry > Create Subreflector, two points of which the second lies behind the aperture plane,
// and a click on the axis ends the drawing.
void drawASubreflectorThroughTheAperture(ProjectEdits&, ZoralGUI& gui)
{
    gui.form().action(ActionId::Create_Subreflector)->trigger();
    settle();
    for (const auto& [z, r] : {std::pair{20.0, 10.0}, {-10.0, 15.0}, {20.0, 0.0}})
        ProjectEdits::clickAt(gui.geometry().hornView(), z, r);
}

// Geometry > Import Subreflector of a flat surface file of 40 mm radius, 30 mm behind the aperture
// plane: the dish stands across the flare.
void importASubreflectorAcrossTheFlare(ProjectEdits& test, ZoralGUI& gui)
{
    const QString surface = test.dir.filePath("flat.rsf");
    QFile file(surface);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("flat\n5 0 0\n0 40\n0\n0\n0\n0\n0\n");
    file.close();
    bool answered = false;
    ModalAnswers answers;
    answers.once<editing::ImportSubreflector>([&](editing::ImportSubreflector& dialog) {
        dialog.fileNameEdit()->setText(surface);
        dialog.unitBox()->setCurrentText("mm");
        dialog.offsetBox()->setValue(-30);
        answered = true;
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    gui.form().action(ActionId::Import_Subreflector)->trigger();
    settle();
    ASSERT_TRUE(answered);
}

// The flare made a corrugation list (its context menu), and the property editor's "Data" row opens
// the table in which the outer radius of the last slot is typed out beyond the exterior wall.
void convertTheFlareToACorrugationList(ProjectEdits&, ZoralGUI& gui)
{
    const HornModulePtr flare = ProjectEdits::moduleNamed(*gui.project()->horn(), "flare");
    ASSERT_TRUE(flare);
    const Outline wall = flare->outlinePoints();
    HornWidgetGL* view = gui.geometry().hornView();
    const QPointF p = wall.at(wall.size() / 2);
    ProjectEdits::clickAt(view, 1000 * p.x(), 1000 * p.y());
    QAction* convert = ProjectEdits::contextEntryAt(view, 1000 * p.x(), 1000 * p.y(), "Convert to corrugation list");
    ASSERT_TRUE(convert);
    convert->trigger();
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<HornModuleCorrugationList>(gui.project()->horn()->moduleAt(2)));
}

void typeASlotThroughTheWall(ProjectEdits&, ZoralGUI& gui)
{
    const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(gui.project()->horn()->moduleAt(2));
    ASSERT_TRUE(list);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(list);
    settle();
    const int data = ProjectEdits::rowOf(editor, "Corrugation List Section", "Data");
    ASSERT_GE(data, 0);
    QTableView* table = editor->table();
    table->setFocus();
    clickPropertyCell(editor, data, 0);
    clickPropertyCell(editor, data, 1);
    QPushButton* opens = nullptr;
    for (QPushButton* b : table->viewport()->findChildren<QPushButton*>())
        if (b->isVisibleTo(table))
            opens = b;
    ASSERT_TRUE(opens);
    const int slot = list->rowCount() - 2;
    bool typed = false;
    ModalAnswers answers;
    answers.once<editing::CorrugationListTableEditor>([&](editing::CorrugationListTableEditor& dialog) {
        QTableView* cells = dialog.tableView();
        const QModelIndex cell = cells->model()->index(slot, HornModuleCorrugationList::A2);
        cells->setFocus();
        cells->setCurrentIndex(cell);
        QTest::keyClick(cells, Qt::Key_F2);
        QWidget* typing = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(typing)) {
            QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(typing, "40");
            QTest::keyClick(typing, Qt::Key_Return);
            typed = true;
        }
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(opens, Qt::LeftButton);
    settle();
    ASSERT_TRUE(typed);
}

// The horn without its converter copied whole (a click on a wall, Edit > Close, and a click on the
// closed horn selects it all), and everything taken out: the project has no horn.
void copyTheHornWithoutItsConverterAndDeleteAll(ProjectEdits& test, ZoralGUI& gui)
{
    ASSERT_NO_FATAL_FAILURE(deleteTheConverter(test, gui));
    told(false);
    HornWidgetGL* view = gui.geometry().hornView();
    const Outline wall = gui.project()->horn()->moduleAt(0)->outlinePoints();
    const QPoint p = view->window().toPixel(wall.at(wall.size() / 2).x(), wall.at(wall.size() / 2).y()).toPoint();
    sendClick(view, p);
    gui.form().action(ActionId::Close)->trigger();
    sendClick(view, p);
    settle();
    ASSERT_EQ(view->selection(), TObjectList{gui.project()->horn()});
    gui.form().action(ActionId::Copy)->trigger();
    gui.form().action(ActionId::SelectAll)->trigger();
    gui.form().action(ActionId::Delete)->trigger();
    settle();
    ASSERT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
}

// Edit > Paste of the copied horn: its sections and its wall in one step.
void pasteTheHorn(ProjectEdits&, ZoralGUI& gui)
{
    gui.form().action(ActionId::Paste)->trigger();
    settle();
}

// Edit > Remove Exterior, then the horn without its converter copied and everything taken out.
void removeTheExteriorAndCopyTheHornWithoutItsConverter(ProjectEdits& test, ZoralGUI& gui)
{
    gui.form().action(ActionId::Remove_exterior)->trigger();
    settle();
    ASSERT_FALSE(gui.project()->horn()->exterior());
    ASSERT_NO_FATAL_FAILURE(copyTheHornWithoutItsConverterAndDeleteAll(test, gui));
}

enum class Outcome { Refused, Told };

struct EditCase {
    const char* name;
    void (*setup)(ProjectEdits&, ZoralGUI&);  // before the edit; may be null
    void (*edit)(ProjectEdits&, ZoralGUI&);
    Outcome outcome;
    const char* fault;     // why no run could take the horn, as the user is told it
    const char* runError;  // told: the start of the run's refusal
    bool exterior = true;  // the horn has an exterior when it is told
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The one text the user is told of the edit.
QString toldOf(const EditCase& c)
{
    if (c.outcome == Outcome::Refused)
        return QString("The change is undone: every run of the horn would stop. ") + c.fault;
    return QString("Every run of the horn will stop until its outline is mended: ") + c.fault +
           (c.exterior ? " Move the exterior's points, or change the sections, before the horn is analysed."
                       : " Change the sections before the horn is analysed.");
}

const EditCase kEdits[] = {
    // The feed and the flare meet without the converter between them.
    {"DeleteOfTheConverter", nullptr, deleteTheConverter, Outcome::Told,
     "The input radius of a horn section must match the output radius of the previous section: feed ends at "
     "9.5 mm, flare starts at 10.5 mm.",
     "ERROR: The input radius of a horn section must match the output radius of the previous section. The "
     "offending objects are: feed"},
    {"WallDrawnIntoTheHorn", nullptr, drawTheWallIntoTheHorn, Outcome::Told,
     "The horn mesh crosses itself at (z,rho) = (-0.967E-01 m, 0.119E-01 m).",
     "ERROR: The horn mesh crosses itself at (z,rho) = (-0.967E-01 m, 0.119E-01 m)."},
    {"SubreflectorDrawnThroughTheAperture", nullptr, drawASubreflectorThroughTheAperture, Outcome::Told,
     "The horn mesh crosses the horn aperture at rho = 0.133E-01 m.",
     "ERROR: The horn mesh crosses the horn aperture at rho = 0.133E-01 m."},
    // A tabulated surface: its dish as zoral-analysis walks it.
    {"SubreflectorImportedAcrossTheFlare", nullptr, importASubreflectorAcrossTheFlare, Outcome::Told,
     "The horn mesh crosses itself at (z,rho) = (-0.250E-01 m, 0.266E-01 m).",
     "ERROR: The horn mesh crosses itself at (z,rho) = (-0.250E-01 m, 0.266E-01 m)."},
    // A whole horn pasted is one step, told once.
    {"PasteOfAHornWhoseSectionsDoNotMeet", copyTheHornWithoutItsConverterAndDeleteAll, pasteTheHorn, Outcome::Told,
     "The input radius of a horn section must match the output radius of the previous section: feed ends at "
     "9.5 mm, flare starts at 10.5 mm.",
     "ERROR: The input radius of a horn section must match the output radius of the previous section. The "
     "offending objects are: feed"},
    // The same paste of a horn without an exterior: no exterior is named.
    {"PasteOfAHornWithoutExteriorWhoseSectionsDoNotMeet", removeTheExteriorAndCopyTheHornWithoutItsConverter,
     pasteTheHorn, Outcome::Told,
     "The input radius of a horn section must match the output radius of the previous section: feed ends at "
     "9.5 mm, flare starts at 10.5 mm.",
     "ERROR: The input radius of a horn section must match the output radius of the previous section. The "
     "offending objects are: feed",
     false},
    // A number typed into the corrugation table is refused like any typed value.
    {"CorrugationTypedThroughTheWall", convertTheFlareToACorrugationList, typeASlotThroughTheWall, Outcome::Refused,
     "The horn mesh crosses itself at (z,rho) = (-0.667E-03 m, 0.329E-01 m).", ""},
};

class ProjectEditTable : public ProjectEdits, public ::testing::WithParamInterface<EditCase> {};

}  // namespace

// Each edit of the table is told once, in the words given: a refused one leaves the horn, the
// program's objects and the history as they were (no step to redo), and the project then saves,
// opens and runs; a told one stays as one step, saves and opens, and the run stops for the reason
// told.
TEST_P(ProjectEditTable, IsRefusedOrKeptAndToldAsTheRunWouldStop)
{
    const EditCase& c = GetParam();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    if (c.setup) {
        ASSERT_NO_FATAL_FAILURE(c.setup(*this, gui));
    }
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    const Outline drawn = interiorOf(gui);
    told(false);

    ASSERT_NO_FATAL_FAILURE(c.edit(*this, gui));
    const QStringList texts = told(true);
    EXPECT_EQ(texts, QStringList{toldOf(c)}) << texts.join("|").toStdString();
    if (c.outcome == Outcome::Refused) {
        EXPECT_EQ(stack->count(), steps);
        EXPECT_FALSE(stack->canRedo()) << "a refused edit left a step to redo";
        EXPECT_EQ(interiorOf(gui), drawn);
        EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());
    } else {
        EXPECT_EQ(stack->count(), steps + 1);
        EXPECT_TRUE(stack->canUndo());
    }

    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    bool failed = false;
    const QStringList byTheRun = run(gui, failed);
    if (c.outcome == Outcome::Refused) {
        EXPECT_FALSE(failed);
        EXPECT_EQ(byTheRun, QStringList());
    } else {
        EXPECT_TRUE(failed);
        ASSERT_EQ(byTheRun.size(), 1);
        EXPECT_TRUE(byTheRun[0].startsWith(c.runError)) << byTheRun[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ProjectEditTable, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The exterior's aperture point lies on the end of the last section. Once the wall is clicked, a
// right click there is on the wall's own marker, upper or lower, and offers "Remove point": greyed
// while the wall has nodes of its own besides, and, when one node is left, taking the whole wall
// away in one step, which the project then saves, opens and runs without.
TEST_F(ProjectEdits, TheApertureMarkersOfTheWallOfferRemovePointToTheMouse)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const std::shared_ptr<HornExteriorLinear> wall = horn->exterior();
    ASSERT_TRUE(wall);
    ASSERT_EQ(wall->count(), 4);  // the aperture pair and the three nodes
    QUndoStack* stack = gui.project()->undoStack();
    told(false);

    for (const double r : {25.0, -25.0}) {
        SCOPED_TRACE(r);
        ASSERT_NO_FATAL_FAILURE(selectTheWall(gui));
        QAction* remove = contextEntryAt(view, 0, r, "Remove point");
        ASSERT_TRUE(remove) << "the menu at the aperture is not the wall's";
        EXPECT_FALSE(remove->isEnabled());
    }
    // Two nodes removed on their own markers, one on the upper and one on the lower side. The wall
    // left runs from the rim through the flare's slots, which the user is told.
    for (const auto& [z, r] : {std::pair{0.0, 33.0}, {-100.0, -21.0}}) {
        ASSERT_NO_FATAL_FAILURE(selectTheWall(gui));
        QAction* remove = contextEntryAt(view, z, r, "Remove point");
        ASSERT_TRUE(remove && remove->isEnabled());
        remove->trigger();
        settle();
    }
    ASSERT_EQ(wall->count(), 2);
    const QStringList crossing = told(true);
    ASSERT_EQ(crossing.size(), 1) << crossing.join("|").toStdString();
    EXPECT_TRUE(
        crossing[0].startsWith("Every run of the horn will stop until its outline is mended: The horn mesh "
                               "crosses itself at"))
        << crossing[0].toStdString();
    const int steps = stack->count();
    for (const double r : {25.0, -25.0}) {
        SCOPED_TRACE(r);
        ASSERT_NO_FATAL_FAILURE(selectTheWall(gui));
        QAction* remove = contextEntryAt(view, 0, r, "Remove point");
        ASSERT_TRUE(remove);
        ASSERT_TRUE(remove->isEnabled());
        remove->trigger();
        settle();
        EXPECT_FALSE(horn->exterior());
        EXPECT_EQ(stack->count(), steps + 1);
        EXPECT_EQ(stack->text(stack->count() - 1), "Delete horn exterior");
        if (r > 0) {
            // Edit > Undo brings it back for the lower marker.
            QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
            ASSERT_TRUE(undo && undo->isEnabled());
            undo->trigger();
            settle();
            ASSERT_EQ(horn->exterior(), wall);
        }
    }
    const QStringList afterwards = told(false);
    EXPECT_EQ(afterwards, QStringList()) << afterwards.join("|").toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    EXPECT_FALSE(gui.project()->horn()->exterior());
    bool failed = true;
    EXPECT_EQ(run(gui, failed), QStringList());
    EXPECT_FALSE(failed);
}

// A horn with a spline subreflector in front of its aperture and a wall around it: from the rim out
// to 45 mm, forward over the dish to z = 90 mm, out to 50 mm and back behind the throat. The second
// node typed down to 30 mm leads the wall through the dish, which zoral-analysis walks along the
// spline with chords of its run's wavelength over its accuracy, and through nothing else. The edit
// is refused at once, in the words of the run, which, given that wall in the project file, stops at
// the very point told.
TEST_F(ProjectEdits, AWallTypedThroughASplineSubreflectorIsRefusedAsTheRunRefusesIt)
{
    const auto exampleWithTheWallAroundTheDish = [](const QString& folder, const QString& secondNode) {
        const QString project = exampleWithSplineReflector(folder, "rho_z");
        replaceInObjectFile(project, "      0.00000E+00    3.30000E+01", "      0.0  45.0\n" + secondNode);
        replaceInObjectFile(project, "     -1.00000E+02    2.10000E+01", "      90.0  50.0");
        replaceInObjectFile(project, "     -1.45000E+02    2.10000E+01", "      -150.0  50.0");
        return project;
    };
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui, exampleWithTheWallAroundTheDish(dir.path(), "      90.0  45.0")));
    ASSERT_TRUE(std::dynamic_pointer_cast<SubreflectorSpline>(gui.project()->horn()->subreflector()));
    PropertyEditor* editor = hornRows(gui);
    int row = rowOf(editor, "Exterior", "r(2)");
    ASSERT_GE(row, 0);
    const QString before = shown(editor, row);
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    told(false);

    ASSERT_TRUE(typeIntoRow(editor, row, "30"));
    const QStringList texts = told(true);
    ASSERT_EQ(texts.size(), 1);
    const QString opening = "The change is undone: every run of the horn would stop. The horn mesh crosses itself ";
    ASSERT_TRUE(texts[0].startsWith(opening + "at (z,rho) = (")) << texts[0].toStdString();
    const QString point = texts[0].mid(opening.size());
    EXPECT_EQ(shown(editor, rowOf(editor, "Exterior", "r(2)")), before);
    EXPECT_EQ(stack->count(), steps);
    EXPECT_FALSE(stack->canRedo());
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    bool failed = true;
    EXPECT_EQ(run(gui, failed), QStringList());
    EXPECT_FALSE(failed);

    // The same wall written into the project file: the run stops where the user was told.
    QTemporaryDir other;
    user.files.push_back(exampleWithTheWallAroundTheDish(other.path(), "      90.0  30.0"));
    gui.form().action(ActionId::Load)->trigger();
    settle();
    const QStringList byTheRun = run(gui, failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(byTheRun.size(), 1);
    EXPECT_TRUE(byTheRun[0].startsWith("ERROR: The horn mesh crosses itself " + point))
        << byTheRun[0].toStdString() << " / " << point.toStdString();
}

// With snap_to_aperture off, the wall's first node must lie on the aperture rim, within 1e-5 of the
// shortest wavelength the run analyses: 18.7 mm at the example's 16 GHz, so 0.187 um. A node typed
// 0.1 um off the rim is taken (the project saves, opens and runs); one 1 um off is refused in the
// run's words, and the run itself refuses the project file that holds it.
TEST_F(ProjectEdits, TheWallMeetsTheRimWithinTheShortestWavelengthOfTheRuns)
{
    const auto exampleWithTheWallAtTheRim = [](const QString& folder) {
        const QString project = copyExampleProject(folder);
        replaceInObjectFile(project, "  length_unit      : mm,\n  nodes            : table\n    (\n",
                            "  length_unit      : mm,\n  snap_to_aperture : off,\n  nodes            : table\n    (\n"
                            "      0.00000E+00    2.50000E+01\n");
        return project;
    };
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui, exampleWithTheWallAtTheRim(dir.path())));
    PropertyEditor* editor = hornRows(gui);
    QUndoStack* stack = gui.project()->undoStack();
    told(false);
    const QString refusal =
        "The change is undone: every run of the horn would stop. Exterior horn structure does not begin at horn "
        "aperture Use snap_to_aperture or redefine the exterior structure.";
    // The radius of node 1 as the exterior's object holds it, in its unit, mm.
    const auto firstRadius = [&gui] {
        return members::rows2Of(gui.project()->horn()->exterior()->object(), "nodes").at(0)[1].value();
    };
    struct Case {
        const char* typed;
        bool taken;
        double stored;
    };
    const Case cases[] = {{"25.001", false, 25.0}, {"25.0001", true, 25.0001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int steps = stack->count();
        ASSERT_TRUE(typeIntoRow(editor, rowOf(editor, "Exterior", "r(1)"), c.typed));
        const QStringList texts = told(!c.taken);
        EXPECT_EQ(texts, c.taken ? QStringList() : QStringList{refusal}) << texts.join("|").toStdString();
        EXPECT_NEAR(firstRadius(), c.stored, 1e-9);
        EXPECT_EQ(stack->count(), steps + (c.taken ? 1 : 0));
    }
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    EXPECT_NEAR(firstRadius(), 25.0001, 1e-9);
    bool failed = true;
    EXPECT_EQ(run(gui, failed), QStringList());
    EXPECT_FALSE(failed);

    // The node 1 um off the rim in the project file: the run refuses it as the edit was refused.
    QTemporaryDir other;
    const QString project = exampleWithTheWallAtTheRim(other.path());
    replaceInObjectFile(project, "      0.00000E+00    2.50000E+01", "      0.00000E+00    2.50010E+01");
    user.files.push_back(project);
    gui.form().action(ActionId::Load)->trigger();
    settle();
    const QStringList byTheRun = run(gui, failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(byTheRun.size(), 1);
    EXPECT_TRUE(byTheRun[0].startsWith("ERROR: Exterior horn structure does not begin at horn aperture"))
        << byTheRun[0].toStdString();
}

// A right click on the flare's wall: the section's own entries stand apart after a separator, the
// conversion to a corrugation list first and then the profile's entry, as the section offers them.
TEST_F(ProjectEdits, ASectionsOwnContextEntriesStandAfterASeparator)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    const HornModulePtr flare = moduleNamed(*gui.project()->horn(), "flare");
    ASSERT_TRUE(flare);
    const Outline wall = flare->outlinePoints();
    HornWidgetGL* view = gui.geometry().hornView();
    const QPointF p = wall.at(wall.size() / 2);
    clickAt(view, 1000 * p.x(), 1000 * p.y());
    ASSERT_TRUE(contextEntryAt(view, 1000 * p.x(), 1000 * p.y(), "Convert to corrugation list"));
    QStringList entries;
    for (QAction* a : view->contextActions()->actions())
        entries << (a->isSeparator() ? QString("----") : a->text());
    const int convert = entries.indexOf("Convert to corrugation list");
    ASSERT_GE(convert, 1) << entries.join(" | ").toStdString();
    EXPECT_EQ(entries.mid(convert - 1).join(" | ").toStdString(),
              "---- | Convert to corrugation list | Convert to spline profile");
    EXPECT_EQ(entries.count("----"), 1) << entries.join(" | ").toStdString();
}

// ---- drawings left ----------------------------------------------------------------------------------

namespace {

// The example without its exterior wall: the horn's reference and the wall's object taken out.
QString exampleWithoutTheWall(const QString& folder)
{
    const QString project = copyExampleProject(folder);
    replaceInObjectFile(project, "ref(flare)),\n  horn_exterior    : ref(outside)", "ref(flare))");
    replaceInObjectFile(
        project,
        "outside  piecewise_linear_exterior  \n(\n  length_unit      : mm,\n  nodes            : table\n"
        "    (\n      0.00000E+00    3.30000E+01  \n     -1.00000E+02    2.10000E+01  \n"
        "     -1.45000E+02    2.10000E+01  \n    )\n)\n \n",
        "");
    return project;
}

// The titles and texts of the error boxes shown (the window's boxes of the analysis program's
// refusals), which are closed again.
QStringList shownErrorBoxes()
{
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QErrorMessage*>(w); box && box->isVisible()) {
            const QTextEdit* text = box->findChild<QTextEdit*>();
            shown << box->windowTitle() + ": " + (text ? text->toPlainText() : QString());
            box->hide();
        }
    return shown;
}

// How a drawing is left.
enum class Leave { Escape, SelectTool, PanTool };

struct LeftDrawing {
    const char* name;
    ActionId create;
    const char* type;  // the class of the object the drawing makes
    int clicks;        // points drawn before it is left
    Leave leave;
};

// Every way a drawing is taken back: before it holds anything a run takes (a wall with only its
// aperture point, a subreflector before its first point), or by Escape after a point.
constexpr LeftDrawing kLeftDrawings[] = {
    {"a wall, Escape before its first node", ActionId::Create_Exterior, "piecewise_linear_exterior", 0, Leave::Escape},
    {"a wall, the Select tool before its first node", ActionId::Create_Exterior, "piecewise_linear_exterior", 0,
     Leave::SelectTool},
    {"a wall, the Pan tool before its first node", ActionId::Create_Exterior, "piecewise_linear_exterior", 0,
     Leave::PanTool},
    {"a wall, Escape after one node", ActionId::Create_Exterior, "piecewise_linear_exterior", 1, Leave::Escape},
    {"a subreflector, Escape before its first point", ActionId::Create_Subreflector, "piecewise_linear_reflector", 0,
     Leave::Escape},
    {"a subreflector, the Pan tool before its first point", ActionId::Create_Subreflector, "piecewise_linear_reflector",
     0, Leave::PanTool},
    {"a subreflector, Escape after one point", ActionId::Create_Subreflector, "piecewise_linear_reflector", 1,
     Leave::Escape},
};

}  // namespace

// Tools > Create Exterior (or Create Subreflector) on a horn without a wall, then the drawing left:
// the whole creation is taken back without a word. No box, no object (in the GUI or in
// zoral-analysis), no step of the history (no Undo, no Redo), and the view out of its drawing.
TEST_F(ProjectEdits, ADrawingLeftBeforeItHoldsAPointOrByEscapeLeavesNothing)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui, exampleWithoutTheWall(dir.path())));
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_FALSE(horn->exterior());
    QUndoStack* stack = gui.project()->undoStack();
    HornWidgetGL* view = gui.geometry().hornView();
    for (const LeftDrawing& row : kLeftDrawings) {
        SCOPED_TRACE(row.name);
        const bool wall = row.create == ActionId::Create_Exterior;
        const int steps = stack->count();
        gui.form().action(row.create)->trigger();
        settle();
        ASSERT_EQ(view->state(), wall ? MouseCreateExterior : MouseCreateSubreflector);
        for (int i = 0; i < row.clicks; ++i)
            wall ? clickAt(view, -60 - 20 * i, 40) : clickAt(view, 20 + 10 * i, 10);
        if (wall && row.clicks > 0) {
            ASSERT_TRUE(horn->exterior());
            ASSERT_EQ(horn->exterior()->count(), 1 + row.clicks);
        }
        if (row.leave == Leave::Escape)
            QTest::keyClick(view, Qt::Key_Escape);
        else
            gui.form().action(row.leave == Leave::SelectTool ? ActionId::SelectHorn : ActionId::Pan)->trigger();
        settle();
        EXPECT_EQ(told(false).join("\n").toStdString(), "");
        EXPECT_EQ(shownErrorBoxes().join("\n").toStdString(), "");
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        user.questions.clear();
        EXPECT_FALSE(horn->exterior());
        EXPECT_FALSE(horn->subreflector());
        ASSERT_TRUE(gui.proxy()->objectExists("horn"));  // the listing read again
        EXPECT_TRUE(gui.proxy()->objectsOfType(row.type).empty());
        EXPECT_EQ(stack->count(), steps);
        EXPECT_EQ(stack->index(), steps);
        QAction* redo = gui.mainWindow()->findChild<QAction*>("editRedo");
        ASSERT_TRUE(redo);
        EXPECT_FALSE(redo->isEnabled()) << redo->text().toStdString();
        EXPECT_NE(view->state(), MouseCreateExterior);
        EXPECT_NE(view->state(), MouseCreateSubreflector);
        gui.form().action(ActionId::SelectHorn)->trigger();
        settle();
    }
    // The horn as it was runs.
    bool failed = false;
    const QStringList toldAfterRun = run(gui, failed);
    EXPECT_FALSE(failed) << toldAfterRun.join("\n").toStdString();
}

// Tools > Create Subreflector, a point above the axis, then a click below it: the click lands on the
// axis, as every click at or below it does, not at its mirror image above, and ends the drawing
// there; the follower drawn at the cursor below the axis runs to that point too.
TEST_F(ProjectEdits, ASubreflectorClickBelowTheAxisLandsOnItAndEndsTheDrawing)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = showExample(gui);  // a shown window, also on an X server of no window manager
    ASSERT_TRUE(view);
    // View > Zoom Out, so that the space in front of the aperture where the points go is in sight.
    gui.form().action(ActionId::Zoom_out)->trigger();
    settle();
    for (const auto& [z, r] : {std::pair{20.0, 10.0}, {30.0, -7.0}})
        ASSERT_TRUE(view->rect().contains(pixelAt(view, z, r))) << z << " " << r;
    gui.form().action(ActionId::Create_Subreflector)->trigger();
    settle();
    ASSERT_EQ(view->state(), MouseCreateSubreflector);
    clickAt(view, 20, 10);
    ASSERT_EQ(view->state(), MouseCreateSubreflector);
    const auto subreflector = std::dynamic_pointer_cast<SubreflectorLinear>(gui.project()->horn()->subreflector());
    ASSERT_TRUE(subreflector);
    // The points in millimetres: one on the axis at z = 30 mm, none at the mirror image (30, 7).
    const auto landsOnTheAxis = [&subreflector] {
        const QPointF offset = subreflector->position().toPointF();
        bool onTheAxis = false;
        for (int i = 0; i < subreflector->count(); ++i) {
            const QPointF p = 1000 * (subreflector->pointPosition(i).toPointF() + offset);
            EXPECT_GE(p.y(), -1e-9) << i;
            EXPECT_FALSE(std::abs(p.x() - 30) < 0.5 && std::abs(p.y() - 7) < 0.5) << "mirrored: " << i;
            onTheAxis = onTheAxis || (std::abs(p.x() - 30) < 0.5 && std::abs(p.y()) < 1e-9);
        }
        return onTheAxis;
    };
    // The follower drawn at the cursor shows where the click will land.
    sendMouse(view, QEvent::MouseMove, pixelAt(view, 30, -7));
    settle();
    EXPECT_TRUE(landsOnTheAxis()) << "the follower";
    clickAt(view, 30, -7);
    EXPECT_NE(view->state(), MouseCreateSubreflector) << "the click on the axis ends the drawing";
    EXPECT_TRUE(landsOnTheAxis()) << "the point drawn";
    // The picture of the 2D view is real on an X server only (its run there is named ..._xvfb).
    if (!qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST")) {
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/subreflector_ended_on_the_axis.png"));
    }
    EXPECT_EQ(told(false).join("\n").toStdString(), "");
    EXPECT_EQ(shownErrorBoxes().join("\n").toStdString(), "");
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
}
