// app_held_presses_test.cpp — what a refused entry does to the presses, steps and cells around it,
// through the real main window with the real zoral-analysis and the example project: a button pressed
// as an entry is refused does nothing in every dialog (by the mouse, and by its shortcut with the
// entry still typed), a second press acts with the value the field kept; a refused entry takes off
// only the steps it pushed; the polarisation ratio's boxes say which part refused; the property
// table's editor opens again after a refusal; a refusal line moves no field of its dialog; the
// warnings of an optimisation stand together in one window that names the values given.
#include "AnalysisManager.h"
#include "AnalysisSetupController.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "AnalysisWarningBox.h"
#include "CadExport.h"
#include "CalculateCuts.h"
#include "ExportSwe.h"
#include "FancyTabWidget.h"
#include "FieldGuard.h"
#include "GeometryPageController.h"
#include "GoalWizard.h"
#include "ImportSubreflector.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "ResultsPageController.h"
#include "SectionDialogs.h"
#include "SmallDialogs.h"
#include "SplineConversion.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLimits.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "View3DDialog.h"
#include "Wizard.h"
#include "ZoralProxy.h"
#include "app_edit_fixture.h"
#include "app_limits_support.h"
#include "results_tree_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

struct HeldPresses : FieldLimits {
    HeldPresses() { gui_test::userMessages().clear(); }
};

// The button of window with that object name, else the one whose text (without its '&') is name, or
// a toolbar's button whose action's text is.
QAbstractButton* buttonOf(QWidget& window, const QString& name)
{
    if (auto* named = window.findChild<QAbstractButton*>(name))
        return named;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        const auto* tool = qobject_cast<QToolButton*>(b);
        const QString text = tool && tool->defaultAction() ? tool->defaultAction()->text() : b->text();
        if (QString(text).remove('&') == name && b->isVisible())
            return b;
    }
    return nullptr;
}

// The field of window with that object name: a spin box itself, a value line edit's line.
QWidget* fieldOf(QWidget& window, const QString& name)
{
    QWidget* field = window.findChild<QWidget*>(name);
    if (auto* number = qobject_cast<widgets::TNumberLineEdit*>(field))
        return number->lineEdit();
    return field;
}

// The tab of window that holds field made the current one, as a person clicks it.
void showPageOf(QWidget& window, QWidget* field)
{
    for (QWidget* w = field; w && w != &window; w = w->parentWidget())
        if (QWidget* stack = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    settle();
}

// A dialog (or page) the main window opens, one of its number fields with an entry it refuses, the
// button pressed after it, and the shortcut that presses the button (Qt::Key_unknown: none).
struct HeldRow {
    const char* what;
    std::function<void(ZoralGUI&)> prepare;    // what the project needs first
    const char* className;                     // the dialog's class: answered while it is modal
    std::function<void(ZoralGUI&)> open;       // the main window's menu entry, as a person picks it
    std::function<QWidget*(ZoralGUI&)> shown;  // a window that stays open without a modal loop
    const char* field;
    const char* typed;
    const char* button;
    Qt::Key shortcut;
    QString told;  // how the refusal begins: the entry, why, the field's name (its limits follow)
};

// Opens the row's window and runs body in it; true when the window came.
bool inWindow(ZoralGUI& gui, const HeldRow& row, const std::function<void(QWidget&)>& body)
{
    return inOpenedWindow([&] { row.open(gui); }, row.className,
                          row.shown ? std::function<QWidget*()>([&] { return row.shown(gui); }) : nullptr, body);
}

QAction* entry(ZoralGUI& gui, const QStringList& path)
{
    QAction* action = menuBarEntry(gui, path);
    EXPECT_TRUE(action && action->isEnabled()) << path.join(" > ").toStdString();
    return action;
}

std::vector<HeldRow> heldRows()
{
    const auto menu = [](QStringList path) { return [path](ZoralGUI& gui) { entry(gui, path)->trigger(); }; };
    const auto nothing = [](ZoralGUI&) {};
    const auto analysisPage = [](ZoralGUI& gui) {
        gui.tabWidget()->setCurrentIndex(kTabAnalysis);
        settle();
    };
    const QString count = "\"x\" is not a number: Number of frequencies takes ";
    return {
        {"the 3D view's Export", nothing, "", menu({"View", "3D"}),
         [](ZoralGUI& gui) -> QWidget* { return gui.geometry().view3DDialog(); }, "spinBox_width", "30000",
         "pushButtonExport", Qt::Key_E, "30000 is outside the limits: Width takes "},
        {"the project properties' OK", nothing, "zoral::app::ProjectProperties", menu({"Project", "Properties..."}),
         nullptr, "spinBoxRecentSize", "100", "OK", Qt::Key_unknown,
         "100 is outside the limits: No. entries in recent projects list takes "},
        {"the subreflector import's OK", nothing, "zoral::editing::ImportSubreflector",
         menu({"Tools", "Import Subreflector..."}), nullptr, "doubleSpinBoxZOrigin", "10000", "OK", Qt::Key_unknown,
         "10000 is outside the limits: Z-Offset takes "},
        {"the spline conversion's Convert", nothing, "zoral::editing::ConvertToSpline",
         [](ZoralGUI& gui) { HeldPresses::flareMenuEntry(gui, "Convert to spline profile")->trigger(); }, nullptr,
         "spinBox", "2", "okButton_2", Qt::Key_O, "2 is outside the limits: Select number of control points takes "},
        {"the optimisation launcher's More", [](ZoralGUI& gui) { prepareOptimisation(gui); },
         "zoral::optimisation::OptimStart", menu({"Analysis", "Optimise..."}), nullptr, "spinBox_Iterations", "x",
         "pushButton", Qt::Key_unknown, "\"x\" is not a number: Max iterations takes "},
        {"the Analysis page's Add", analysisPage, "", nothing,
         [](ZoralGUI& gui) -> QWidget* { return gui.analysisSetup().analysisTab(); }, "spinBoxNoFreqs", "x",
         "pushButtonAddAnalysis", Qt::Key_unknown, count},
        // A toolbar's button takes no focus: the field still has it as the button is pressed.
        {"the Analysis toolbar's Analyse Horn", analysisPage, "", nothing,
         [](ZoralGUI& gui) -> QWidget* { return gui.mainWindow(); }, "spinBoxNoFreqs", "x", "Analyse Horn...",
         Qt::Key_unknown, count},
        {"the axial corrugations' Create", nothing, "zoral::editing::CreateAxialCorrugations",
         menu({"Tools", "Axial Corrugations"}), nullptr, "spinBox_numberOfSlots", "0", "okButton_2", Qt::Key_R,
         "0 is outside the limits: Number of slots takes "},
    };
}

}  // namespace

// A button of each dialog the main window opens, pressed with the mouse as an entry of the dialog's
// field is refused, does nothing: the refusal is told with the field's name and limits, the field
// shows and holds its value again, no file chooser, question or window opens, no step is made and
// the dialog stays. A second press acts, with the value the field kept (the 3D view exports at the
// size its boxes held before the entry).
TEST_F(HeldPresses, APressAsAnEntryIsRefusedDoesNothingInEveryDialog)
{
    QStringList seen, expected;
    for (const HeldRow& row : heldRows()) {
        SCOPED_TRACE(row.what);
        // Each dialog in a window of its own over a copy of its own of the example.
        const QTemporaryDir copy;
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_NO_FATAL_FAILURE(openSized(gui, copyExampleProject(copy.path())));
        row.prepare(gui);
        const QString exported = dir.filePath(QString("held_%1.png").arg(seen.size()));
        QSize kept;
        const bool opened = inWindow(gui, row, [&](QWidget& window) {
            QWidget* field = fieldOf(window, row.field);
            QAbstractButton* button = buttonOf(window, row.button);
            ASSERT_TRUE(field && button) << row.field << " " << row.button;
            showPageOf(window, field);
            if (qobject_cast<View3DDialog*>(&window))
                kept = {window.findChild<QSpinBox*>("spinBox_width")->value(),
                        window.findChild<QSpinBox*>("spinBox_height")->value()};
            user.files = {exported};
            const TwoPresses p = pressTwiceAfterRefusal(
                window, field, row.typed, [button] { QTest::mouseClick(button, Qt::LeftButton); }, user,
                gui.project()->undoStack());
            user.files.clear();
            seen << QString(row.what) + ": " + (p.told.startsWith(row.told) ? row.told : p.told) + "; first press " +
                        (p.afterFirst == p.before ? "held" : "acted: " + p.afterFirst + " / " + p.before) +
                        "; second press " + (p.afterSecond == p.afterFirst ? "held" : "acted");
            expected << QString(row.what) + ": " + row.told + "; first press held; second press acted";
        });
        ASSERT_TRUE(opened) << row.what;
        if (!kept.isEmpty()) {
            const QImage image(exported);
            EXPECT_EQ(image.size(), kept) << "the export's size is the one the boxes held before the entry";
        }
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

// The same buttons pressed by their shortcuts while the refused entry is still typed in the field:
// the guard finishes the entry first, the press does nothing, and the next press acts. A key the
// window does not use (F9) leaves the entry typed, as it was, and tells nothing.
TEST_F(HeldPresses, AShortcutPressWithARefusedEntryStillTypedDoesNothing)
{
    QStringList seen, expected;
    for (const HeldRow& row : heldRows()) {
        if (row.shortcut == Qt::Key_unknown)
            continue;
        SCOPED_TRACE(row.what);
        const QTemporaryDir copy;
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_NO_FATAL_FAILURE(openSized(gui, copyExampleProject(copy.path())));
        row.prepare(gui);
        const bool opened = inWindow(gui, row, [&](QWidget& window) {
            QWidget* field = fieldOf(window, row.field);
            ASSERT_TRUE(field) << row.field;
            showPageOf(window, field);
            gui_test::userMessages().clear();
            const QString was = shownText(field);
            typeUnfinished(field, row.typed);
            QTest::keyClick(field, Qt::Key_F9);
            settle();
            seen << QString(row.what) + ", F9: " + QString::number(gui_test::userMessages().size()) +
                        " told; the field shows " + shownText(field);
            expected << QString(row.what) + ", F9: 0 told; the field shows " + row.typed;
            typeInto(field, was, Qt::Key_Tab);  // as it was, for the presses
            settle();
            const TwoPresses p = pressTwiceAfterRefusal(
                window, field, row.typed, [field, &row] { QTest::keyClick(field, row.shortcut, Qt::AltModifier); },
                user, gui.project()->undoStack());
            seen << QString(row.what) + ": " + (p.told.startsWith(row.told) ? row.told : p.told) + "; first press " +
                        (p.afterFirst == p.before ? "held" : "acted: " + p.afterFirst + " / " + p.before) +
                        "; second press " + (p.afterSecond == p.afterFirst ? "held" : "acted");
            expected << QString(row.what) + ": " + row.told + "; first press held; second press acted";
        });
        ASSERT_TRUE(opened) << row.what;
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

namespace {

// The Edit menu's Undo and Redo of the main window, as the page's stack drives them.
QAction* editAction(ZoralGUI& gui, const char* name) { return gui.mainWindow()->findChild<QAction*>(name); }

// The page's number of frequencies, the project's undo stack and the Edit menu's Redo.
struct CountEdits {
    QSpinBox* count;
    QUndoStack* stack;
    QAction* redo;
};

CountEdits analysisCount(ZoralGUI& gui)
{
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    return {gui.analysisSetup().analysisTab()->findChild<QSpinBox*>("spinBoxNoFreqs"), gui.project()->undoStack(),
            editAction(gui, "editRedo")};
}

}  // namespace

// A refused entry that pushed no step leaves the steps Redo offers as they were: Number of
// frequencies 3 -> 5 (one step), Undo, then "x" and Return: Redo still offers the 5 and brings it back. One
// that pushed steps on its way ("1" of "1e300") takes off exactly those: the project is as before,
// nothing more to redo and no step below it lost.
TEST_F(HeldPresses, ARefusedEntryTakesOffOnlyTheStepsItPushed)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    const CountEdits page = analysisCount(gui);
    ASSERT_TRUE(page.count && page.redo);
    ASSERT_EQ(page.count->value(), 3);
    const int before = page.stack->count();
    typeInto(page.count, "5", Qt::Key_Return);
    settle();
    ASSERT_EQ(page.count->value(), 5);
    const int steps = page.stack->count();
    EXPECT_EQ(steps, before + 1) << "the 5 is one step, though Qt's box tells it again on Return";
    editAction(gui, "editUndo")->trigger();
    settle();
    ASSERT_EQ(page.count->value(), 3);
    ASSERT_TRUE(page.redo->isEnabled());
    const QString redoText = page.redo->text();

    typeInto(page.count, "x", Qt::Key_Return);
    settle();
    EXPECT_EQ(page.count->value(), 3);
    EXPECT_EQ(page.stack->count(), steps) << "no step went";
    EXPECT_EQ(page.stack->index(), steps - 1);
    EXPECT_TRUE(page.redo->isEnabled()) << "Redo still offers the 5";
    EXPECT_EQ(page.redo->text(), redoText);
    page.redo->trigger();
    settle();
    EXPECT_EQ(page.count->value(), 5);

    // "1e300": the "1" pushed a step, which goes with the refusal, and only it.
    typeInto(page.count, "1e300", Qt::Key_Return);
    settle();
    EXPECT_EQ(page.count->value(), 5);
    EXPECT_EQ(page.stack->count(), steps);
    EXPECT_EQ(page.stack->index(), steps);
    EXPECT_FALSE(page.redo->isEnabled());
    editAction(gui, "editUndo")->trigger();
    settle();
    EXPECT_EQ(page.count->value(), 3) << "the step below the refused entry is the 5's";
}

// The complex polarisation ratio's two boxes share one label: each refusal names its part.
TEST_F(HeldPresses, EachPolarisationRatioBoxNamesItsPart)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
    QStringList seen;
    for (const char* box : {"doubleSpinBoxPolarisationRatioReal", "doubleSpinBoxPolarisationRatioImaginary"}) {
        auto* field = tab->findChild<QDoubleSpinBox*>(box);
        ASSERT_TRUE(field && field->isVisible()) << box;
        gui_test::userMessages().clear();
        typeInto(field, "1.5", Qt::Key_Return);
        settle();
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            seen << m.text.section(" takes ", 0, 0);
    }
    EXPECT_EQ(joined(seen), joined({"1.5 is outside the limits: Complex polarisation ratio (real part)",
                                    "1.5 is outside the limits: Complex polarisation ratio (imaginary part)"}));
}

namespace {

// The value cell's editor the table shows, null when none is open.
QLineEdit* openEditor(views::PropertyEditor* editor)
{
    for (QLineEdit* line : editor->table()->viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            return line;
    return nullptr;
}

}  // namespace

// After an entry of the property table is refused its cell stays current with no editor: a
// double-click, F2 or a click on it opens the editor again, and what is typed next ("-" and "+",
// the 2D view's zoom keys) goes into the editor; the view's zoom stays.
TEST_F(HeldPresses, ThePropertyTablesEditorOpensAgainAfterARefusal)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    views::PropertyEditor* editor = hornRows(gui);
    const int row = rowOf(editor, "Single Depth Section", "length");
    ASSERT_GE(row, 0);
    views::HornWidgetGL* view = gui.geometry().hornView();
    const QPointF origin = view->window().toPixel(0, 0);
    struct Way {
        const char* what;
        std::function<void(QTableView*, const QRect&)> open;
    };
    const Way ways[] = {
        {"a double-click",
         [](QTableView* table, const QRect& cell) {
             QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"F2", [](QTableView* table, const QRect&) { QTest::keyClick(table, Qt::Key_F2); }},
        {"a click", [](QTableView* table,
                       const QRect& cell) { QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center()); }},
    };
    QStringList seen, expected;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        gui_test::userMessages().clear();
        // A click on the value cell opens its editor; "-5" and Return are refused.
        ASSERT_TRUE(typeIntoRow(editor, row, "-5"));
        const bool refused = !told(true).isEmpty();
        QTableView* table = editor->table();
        const QModelIndex cell = editor->model()->index(row, 1);
        const bool closed = !openEditor(editor) && table->currentIndex() == cell;
        table->scrollTo(cell);  // where the user sees it
        settle();
        way.open(table, table->visualRect(cell));
        settle();
        QLineEdit* line = openEditor(editor);
        QString typed;
        if (line) {
            QDir().mkpath(SCREENSHOT_DIR);
            editor->grab().save(QString(SCREENSHOT_DIR) + "/property_editor_after_refusal_" +
                                QString(way.what).remove("a ").replace(' ', '_') + ".png");
            line->selectAll();
            // Typed where the keys go: the widget with the focus.
            QTest::keyClicks(QApplication::focusWidget(), "-+");
            typed = line->text();
            QTest::keyClick(line, Qt::Key_Escape);
            settle();
        }
        seen << QString("%1 after a refusal (%2, %3): %4; typed \"%5\"; zoom %6")
                    .arg(way.what, refused ? "told" : "not told", closed ? "no editor" : "an editor",
                         line ? "editor" : "no editor", typed,
                         view->window().toPixel(0, 0) == origin ? "kept" : "changed");
        expected << QString("%1 after a refusal (told, no editor): editor; typed \"-+\"; zoom kept").arg(way.what);
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

namespace {

// Where each widget of window stands and how large it is, the refusal lines aside; with the window's
// own size first.
QStringList placesIn(const QWidget& window)
{
    QStringList places{QString("window %1 x %2").arg(window.width()).arg(window.height())};
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<const widgets::RefusalLine*>(w))
            continue;
        const QPoint at = w->mapTo(&window, QPoint(0, 0));
        places << QString("%1 %2 at %3,%4 %5 x %6")
                      .arg(w->metaObject()->className(), w->objectName())
                      .arg(at.x())
                      .arg(at.y())
                      .arg(w->width())
                      .arg(w->height());
    }
    return places;
}

// The places of window's widgets once its layout has done its work.
QStringList settledPlaces(QWidget& window)
{
    settle();
    QApplication::sendPostedEvents(&window, QEvent::LayoutRequest);
    settle();
    return placesIn(window);
}

}  // namespace

// A refusal line that appears or goes moves no field of its dialog: the launcher's line of the
// frequency steps a run takes (shown as it opens over an analysis of 10001 frequencies, gone once the
// row takes 1) and the SWE export's line of its offset (shown after "1 m", gone after "0") stand in
// room the dialog keeps for them; the dialog keeps its size.
TEST_F(HeldPresses, ARefusalLineMovesNoFieldOfItsDialog)
{
    const QString project = copyExampleProject(dir.path());
    replaceInObjectFile(project, "number_of_frequencies: 3.0", "number_of_frequencies: 10001.0");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui, project));
    QStringList shownLauncher, goneLauncher;
    QString launcherRefusal, launcherGone = "not looked at";
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
            launcherRefusal = shownRefusal(launcher, "labelRefusal");
            shownLauncher = settledPlaces(launcher);
            launcher.grab().save(QString(SCREENSHOT_DIR) + "/launcher_refusal_shown.png");
            // The row's steps typed into its cell as a person types them: a click on it, F2.
            QTableView* table = launcher.table();
            const QModelIndex steps = launcher.model()->index(0, 1);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(steps).center());
            QTest::keyClick(table, Qt::Key_F2);
            settle();
            auto* box = table->viewport()->findChild<QSpinBox*>("spinBoxFrequencySteps");
            ASSERT_TRUE(box);
            typeInto(box, "1", Qt::Key_Return);
            settle();
            launcherGone = shownRefusal(launcher, "labelRefusal");
            goneLauncher = settledPlaces(launcher);
            launcher.grab().save(QString(SCREENSHOT_DIR) + "/launcher_refusal_gone.png");
            launcher.reject();
        });
        QDir().mkpath(SCREENSHOT_DIR);
        user.answers.push_back(QMessageBox::Ok);
        entry(gui, {"Analysis", "Analyse Horn..."})->trigger();
        settle();
        user.answers.clear();
    }
    EXPECT_TRUE(launcherRefusal.contains("10001 frequency steps")) << launcherRefusal.toStdString();
    EXPECT_EQ(launcherGone, "");
    EXPECT_EQ(joined(goneLauncher), joined(shownLauncher));

    // The SWE export needs a run: the example analysed with three frequencies.
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    QStringList before, shown, gone;
    QString told;
    ModalAnswers answers;
    answers.once<ExportSwe>([&](ExportSwe& dialog) {
        QLineEdit* line = dialog.tUnitLineEdit->lineEdit();
        before = settledPlaces(dialog);
        typeInto(line, "1 m", Qt::Key_Tab);
        told = shownRefusal(dialog, "labelRefusal");
        shown = settledPlaces(dialog);
        dialog.grab().save(QString(SCREENSHOT_DIR) + "/export_swe_refusal_shown.png");
        typeInto(line, "0", Qt::Key_Tab);
        gone = settledPlaces(dialog);
        dialog.reject();
    });
    entry(gui, {"File", "Export", "Export SWE"})->trigger();
    settle();
    EXPECT_TRUE(told.startsWith("\"1 m\" is not a number")) << told.toStdString();
    EXPECT_EQ(joined(shown), joined(before));
    EXPECT_EQ(joined(gone), joined(before));
}

namespace {

// A dialog (or page) the main window opens with a refusal line, one of its fields, an entry the field
// refuses and one it takes.
struct RoomRow {
    const char* what;
    std::function<void(ZoralGUI&)> prepare;    // what the project needs first
    const char* className;                     // the dialog's class: answered while it is modal
    std::function<void(ZoralGUI&)> open;       // as a person opens it
    std::function<QWidget*(ZoralGUI&)> shown;  // a window that stays open without a modal loop
    const char* line;                          // the refusal line's object name
    const char* field;
    const char* refused;
    const char* taken;
};

std::vector<RoomRow> roomRows()
{
    const auto menu = [](QStringList path) { return [path](ZoralGUI& gui) { entry(gui, path)->trigger(); }; };
    const auto nothing = [](ZoralGUI&) {};
    const auto optimisation = [](ZoralGUI& gui) { prepareOptimisation(gui); };
    return {
        {"the optimisation settings", optimisation, "zoral::optimisation::OptimSettings",
         [](ZoralGUI& gui) {
             ModalAnswers answers;
             answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
                 launcher.algorithmBox()->setCurrentText("genetic_algorithm");
                 launcher.moreButton()->click();
                 launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
             });
             entry(gui, {"Analysis", "Optimise..."})->trigger();
             settle();
         },
         nullptr, "labelRefusal", "spinBox_Population", "x", "60"},
        {"the optimisation settings' derivative accuracy", optimisation, "zoral::optimisation::OptimSettings",
         [](ZoralGUI& gui) {
             ModalAnswers answers;
             answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
                 launcher.algorithmBox()->setCurrentText("minmax");
                 launcher.moreButton()->click();
                 launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
             });
             entry(gui, {"Analysis", "Optimise..."})->trigger();
             settle();
         },
         nullptr, "labelRefusal", "doubleSpinBox_DerativeAccuracy", "0.99999999999", "0.5"},
        {"Recalculate cuts",
         [](ZoralGUI& gui) {
             bool failed = false;
             analyseHorn(gui, failed);
             ASSERT_FALSE(failed) << joined(messageTexts());
         },
         "zoral::analysis::CalculateCuts",
         [](ZoralGUI& gui) {
             gui.tabWidget()->setCurrentIndex(kTabResults);
             analysis::AnalysisManager& results = *gui.results().resultsTree();
             results.expandAll();
             QAction* recalculate =
                 clickedRowEntry(results, findRow(results.model(), {}, "Cuts"), "Recalculate cuts...");
             ASSERT_TRUE(recalculate);
             recalculate->trigger();
             settle();
         },
         nullptr, "labelRefusal", "thetaStart", "1e300", "10"},
        {"the optimisation launcher", optimisation, "zoral::optimisation::OptimStart",
         menu({"Analysis", "Optimise..."}), nullptr, "labelRefusal", "spinBox_Iterations", "x", "20"},
        {"the tolerance study", nothing, "zoral::analysis::ToleranceDialog", menu({"Analysis", "Analyse Tolerances"}),
         nullptr, "labelRefusal", "tUnitLineEditRadTol", "x", "0.2"},
        {"the CAD export", nothing, "zoral::app::CadExport", menu({"File", "Export", "Export CAD"}), nullptr,
         "labelRefusal", "tUnitLineEdit", "x", "0.02"},
        {"the horn wizard", nothing, "zoral::wizard::Wizard",
         [](ZoralGUI& gui) {
             // Closed without its question whether to leave it.
             const wizard::Wizard::Question previous =
                 wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
             entry(gui, {"Tools", "Horn Wizard..."})->trigger();
             settle();
             wizard::Wizard::setQuestionHandler(previous);
         },
         nullptr, "label_Refusal", "frequency_maximum", "x", "30"},
        {"the goal wizard",
         [](ZoralGUI& gui) {
             gui.project()->ensureOptimiser();
             gui.tabWidget()->setCurrentIndex(kTabGoals);
             settle();
             for (QToolButton* add : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
                 if (add->isVisible()) {
                     add->click();
                     break;
                 }
             optimisation::GoalWizard& wizard = gui.optimisationPages().goalsPage()->wizard();
             ASSERT_TRUE(wizard.isVisible());
             wizard.typePage()->button(1)->click();
             wizard.next();
             wizard.next();
             ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
         },
         "", nothing, [](ZoralGUI& gui) -> QWidget* { return &gui.optimisationPages().goalsPage()->wizard(); },
         "labelRefusal", "goalEdit", "x", "25"},
    };
}

}  // namespace

// The refusal line of every dialog keeps its room while hidden: a refusal that appears as an entry
// is refused, and goes as the next is taken, moves no field of its dialog and leaves the dialog its
// size (More...'s settings and Recalculate cuts once moved their fields down to make room for it).
TEST_F(HeldPresses, ARefusalLineMovesNoFieldInAnyDialog)
{
    QStringList seen, expected;
    for (const RoomRow& row : roomRows()) {
        SCOPED_TRACE(row.what);
        const QTemporaryDir copy;
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_NO_FATAL_FAILURE(openSized(gui, copyExampleProject(copy.path())));
        ASSERT_NO_FATAL_FAILURE(row.prepare(gui));
        const std::function<QWidget*()> shown =
            row.shown ? std::function<QWidget*()>([&] { return row.shown(gui); }) : nullptr;
        const bool opened =
            inOpenedWindow([&] { row.open(gui); }, row.className, shown,
                           [&](QWidget& window) {
                               QWidget* field = fieldOf(window, row.field);
                               ASSERT_TRUE(field) << row.field;
                               showPageOf(window, field);
                               const QStringList before = settledPlaces(window);
                               typeInto(field, row.refused, Qt::Key_Tab);
                               const QString told = shownRefusal(window, row.line);
                               const QStringList refused = settledPlaces(window);
                               QDir().mkpath(SCREENSHOT_DIR);
                               window.grab().save(QString(SCREENSHOT_DIR) + "/refusal_room_" +
                                                  QString(row.what).replace(' ', '_') + ".png");
                               typeInto(field, row.taken, Qt::Key_Tab);
                               const QString gone = shownRefusal(window, row.line);
                               const QStringList taken = settledPlaces(window);
                               seen << QString("%1: %2, %3; %4")
                                           .arg(row.what, told.isEmpty() ? "not told" : "told",
                                                gone.isEmpty() ? "then gone" : "still told: " + gone,
                                                refused == before && taken == before
                                                    ? "no field moved"
                                                    : "refused:\n" + refused.join("\n") + "\ntaken:\n" +
                                                          taken.join("\n") + "\nbefore:\n" + before.join("\n"));
                               expected << QString("%1: told, then gone; no field moved").arg(row.what);
                           });
        EXPECT_TRUE(opened) << row.what;
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

namespace {

// The limits a refusal tells, lower and upper ("" for none), from what follows its last "takes ":
// "a whole number from 1 to 10000", "a number above 0.0 and below 9.5 with at most 2 decimals".
std::pair<QString, QString> toldLimits(const QString& refusal)
{
    QString takes = refusal.section(" takes ", -1);
    takes.remove(QRegularExpression(" with (at most \\S+ decimals?|no decimals)\\.$"));
    takes.remove(QRegularExpression("\\.$"));
    takes.remove(QRegularExpression("^(a|any) (whole )?number ?"));
    static const QRegularExpression range("^from (\\S+) to (\\S+)$");
    if (const QRegularExpressionMatch m = range.match(takes); m.hasMatch())
        return {m.captured(1), m.captured(2)};
    QString lower, upper;
    for (const QString& part : takes.split(" and ", Qt::SkipEmptyParts)) {
        if (part.startsWith("above ") || part.startsWith("not below "))
            lower = part.section(' ', -1);
        else if (part.startsWith("below ") || part.startsWith("not above "))
            upper = part.section(' ', -1);
    }
    return {lower, upper};
}

// A limit as a table row shows it: "none" beyond 1e300, where no limit is told.
QString limitShown(double limit)
{
    return std::abs(limit) >= 1e300 ? QString("none") : QString::number(limit, 'g', 17);
}

QString toldShown(const QString& told)
{
    if (told.isEmpty())
        return "none";
    bool ok = false;
    const double v = values::entryLocale().toDouble(told, &ok);
    return ok ? QString::number(v, 'g', 17) : "\"" + told + "\"";
}

}  // namespace

// Every spin box of the dialogs and pages the main window opens tells the limits it holds: "x"
// typed into each is refused naming the box's own minimum and maximum, to the last digit (the
// subreflector import's Z-Offset, from -9999.99 to 9999.99, was told as taking -10,000.0 to
// 10,000.0).
TEST_F(HeldPresses, EverySpinBoxTellsTheLimitsItHolds)
{
    struct Window {
        QString what;
        std::function<void(ZoralGUI&)> prepare;
        const char* className;
        std::function<void(ZoralGUI&)> open;
        std::function<QWidget*(ZoralGUI&)> shown;
    };
    std::vector<Window> windows;
    const auto add = [&windows](const QString& what, auto prepare, const char* className, auto open, auto shown) {
        for (const Window& w : windows)
            if (*className && QString(className) == w.className)
                return;  // the dialog is looked at once
        windows.push_back({what, prepare, className, open, shown});
    };
    for (const HeldRow& row : heldRows())
        if (QString(row.what) != "the Analysis toolbar's Analyse Horn")  // the Analysis page's own fields
            add(row.what, row.prepare, row.className, row.open, row.shown);
    for (const RoomRow& row : roomRows())
        add(row.what, row.prepare, row.className, row.open, row.shown);
    QStringList seen, expected;
    int boxes = 0;
    for (const Window& window : windows) {
        SCOPED_TRACE(window.what.toStdString());
        const QTemporaryDir copy;
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_NO_FATAL_FAILURE(openSized(gui, copyExampleProject(copy.path())));
        ASSERT_NO_FATAL_FAILURE(window.prepare(gui));
        const std::function<QWidget*()> shown =
            window.shown ? std::function<QWidget*()>([&] { return window.shown(gui); }) : nullptr;
        const bool opened = inOpenedWindow(
            [&] { window.open(gui); }, window.className, shown,
            [&](QWidget& w) {
                for (QAbstractSpinBox* box : w.findChildren<QAbstractSpinBox*>()) {
                    if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                        continue;
                    double minimum = 0, maximum = 0;
                    if (const auto* whole = qobject_cast<const QSpinBox*>(box)) {
                        // The ends of what an int holds are no limits a person works to: told as none.
                        minimum = whole->minimum() > kavro::kIntegerMin ? whole->minimum() : -HUGE_VAL;
                        maximum = whole->maximum() < kavro::kIntegerMax ? whole->maximum() : HUGE_VAL;
                    } else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box)) {
                        minimum = real->minimum();
                        maximum = real->maximum();
                    }
                    ++boxes;
                    gui_test::userMessages().clear();
                    user.questions.clear();
                    typeInto(box, "x", Qt::Key_Tab);
                    settle();
                    QString told;
                    for (const widgets::RefusalLine* line : w.findChildren<widgets::RefusalLine*>())
                        if (line->isVisible())
                            told = line->text();
                    for (const gui_test::UserMessage& m : gui_test::userMessages())
                        told = m.text;
                    const auto [lower, upper] = toldLimits(told);
                    const QString name = window.what + " " + box->objectName();
                    seen << name + (told.isEmpty() ? QString(": not told")
                                                   : ": takes " + toldShown(lower) + " to " + toldShown(upper));
                    expected << name + ": takes " + limitShown(minimum) + " to " + limitShown(maximum);
                    typeInto(box, box->text(), Qt::Key_Tab);  // as it was
                }
            });
        EXPECT_TRUE(opened) << window.what.toStdString();
    }
    EXPECT_GE(boxes, 15);
    EXPECT_EQ(joined(seen), joined(expected));
}

// An optimisation whose mode converter's percentage factor is bound to pf*1.5, pf starting at 34:
// the first evaluation gives the converter 51 %, which it refuses. The analysis program's warnings
// of that evaluation stand together in one window, each whole without scrolling, in the order told;
// the one of the values given names the attribute, its value, the transform and pf's value.
TEST_F(HeldPresses, TheWarningsOfARunStandTogetherAndNameTheValueGiven)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    optimisation::VariableModel* variables = gui.project()->variableModel();
    const link::ClassBasePtr converter = gui.proxy()->findObject("converter", 1);
    ASSERT_TRUE(converter);
    variables->createVariable("pf*1.5", "percentage_factor", converter);
    int pf = -1;
    for (int r = 0; r < variables->rowCount(); ++r)
        if (variables->data(variables->index(r, optimisation::VariableModel::kId)).toString() == "pf")
            pf = r;
    ASSERT_GE(pf, 0) << "no variable pf";
    using V = optimisation::VariableModel;
    for (auto [column, value] :
         {std::pair{V::kUpperBound, 40.0}, std::pair{V::kLowerBound, 20.0}, std::pair{V::kInitialValue, 34.0}}) {
        variables->setData(variables->index(pf, column), QVariant::fromValue(kavro::Real(value)));
        ASSERT_EQ(variables->data(variables->index(pf, column), Qt::EditRole).value<kavro::Real>().value(), value);
    }

    QStringList warnings;
    QString title;
    bool whole = false, ended = false;
    ModalAnswers answers;
    answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
        analysis::AnalysisStartModel* model = launcher.analysesModel();
        for (int r = 0; r < model->rowCount(); ++r)
            model->setData(model->index(r, 1), 1, Qt::EditRole);
        QTest::mouseClick(launcher.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // A launch that stopped before its run (told) leaves the launcher: closed here.
        if (launcher.isVisible())
            launcher.reject();
    });
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        QPushButton* close = progress.buttonBox()->button(QDialogButtonBox::Cancel);
        if (ended || !progress.failed())
            return;
        ended = true;
        auto* box = qobject_cast<widgets::AnalysisWarningBox*>(progress.warningWindow());
        if (box && box->isVisible()) {
            warnings = box->shownWarnings();
            title = box->windowTitle();
            // Once the window system has given the window the size it asked for.
            QTextEdit* text = box->textView();
            whole = QTest::qWaitFor(
                [text] {
                    return text->verticalScrollBar()->maximum() == 0 &&
                           text->document()->size().height() <= text->viewport()->height();
                },
                30000);
            QDir().mkpath(SCREENSHOT_DIR);
            box->grab().save(QString(SCREENSHOT_DIR) + "/analysis_warnings.png");
        }
        close->click();
    });
    user.answers.push_back(QMessageBox::Ok);  // the changed project is saved before the run
    entry(gui, {"Analysis", "Optimise..."})->trigger();
    settle();
    ASSERT_TRUE(ended) << joined(messageTexts());
    EXPECT_EQ(title, "ZORAL: Warning from analysis module");
    EXPECT_TRUE(whole) << "the window shows every warning without scrolling";
    // Each report once, in the order the program made them: the converter's refusal, the set's
    // failure above it, the values given, the run's stop.
    EXPECT_EQ(joined(warnings),
              joined({"WARNING: The percentage factor must be less than 50 percent.",
                      "WARNING: Not able to update object with new data.", "WARNING: Not able to execute message.",
                      "WARNING: Missing data for >converter< Values given to converter: percentage_factor = 51 from "
                      "pf*1.5 at pf = 34",
                      "WARNING: Updating of optim. params. failed - optimisation stopped! Iteration stopped!"}));
}
