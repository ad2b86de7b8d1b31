// app_kept_digits_test.cpp — the digits a typed number keeps, through the real main window with the
// real zoral-analysis and the example project: the line fields of the toolbar, the horn wizard and
// the tolerance study, the optimisation settings near 1, the goal wizard's fields and the Goals
// table's cells each take a number as it is typed, to the digits the analysis program keeps of the
// value, and refuse one of more digits or an emptied field naming why; what was taken is what a run
// uses, what the project saves, and what it shows and saves again once opened. Recalculate cuts
// refuses an angle its box cannot show, and tells numbers in their shortest form inside its
// screen; an interior or exterior segmentation accuracy of 0 is refused by the Analysis page's field
// and by a run of zoral-analysis, with one rule, and a stored accuracy the field cannot show is kept
// when it is passed through; refusals say what was typed and what the field takes.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "CalculateCuts.h"
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "NumberText.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "Pages.h"
#include "ProgressReport.h"
#include "ResultsPageController.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// Presses the button with the mouse, as a person does: the press takes the focus from the field.
void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The lines of a file that hold the text, without their blanks around and the comma after them.
QStringList linesHolding(const QString& file, const QString& text)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytesOf(file)).split('\n'))
        if (line.contains(text))
            lines << line.trimmed().remove(QRegularExpression(",$"));
    return lines;
}

struct KeptDigits : ExampleOpen {
    KeptDigits() { gui_test::userMessages().clear(); }

    QString objectFile() const { return dir.filePath("horn.zoral_data/geometry.kob"); }

    // File > Open Project of the project the window has open.
    void reopen(ZoralGUI& gui)
    {
        user.questions.clear();
        const QString file = gui.project()->fileName();  // no hold on the project it replaces
        gui.openProject(file);
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        ASSERT_TRUE(gui.project()->hasValidHorn());
    }

    // File > Save: taken (the project clean) without a word.
    void save(ZoralGUI& gui)
    {
        user.questions.clear();
        menuBarEntry(gui, {"File", "Save Project"})->trigger();
        settle();
        EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
        EXPECT_TRUE(gui.project()->isClean()) << joined(user.texts());
    }

    // What the user was told of the last entry: the window's refusal line, else the boxes asked.
    QString told(const QWidget* window = nullptr, const char* label = nullptr)
    {
        settle();
        QStringList texts = user.texts();
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            texts << m.text;
        user.questions.clear();
        gui_test::userMessages().clear();
        const QString line = window && label ? shownRefusal(*window, label) : QString();
        return line.isEmpty() ? texts.join(" | ") : texts.isEmpty() ? line : line + " | " + texts.join(" | ");
    }

    // The Goals page's Add Goal button, as the page shows it.
    QToolButton* addGoalButton(ZoralGUI& gui)
    {
        for (QToolButton* b : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
            if (b->isVisible())
                return b;
        return nullptr;
    }
};

// One entry into a line field: what is typed, what the user is told ("" when taken), and what the
// field shows afterwards.
struct Typed {
    QString typed, told, shows;
};

// Types each entry (ended by end) and collects "typed -> told; shows" for what happened and for
// what should have.
template <class Told>
void typeRows(QLineEdit* line, const std::vector<Typed>& rows, Qt::Key end, Told told, QStringList& seen,
              QStringList& expected)
{
    for (const Typed& row : rows) {
        typeInto(line, row.typed, end);
        seen << row.typed + " -> " + told() + "; shows " + line->text();
        expected << row.typed + " -> " + row.told + "; shows " + row.shows;
    }
}

const QString kFrequencyTakes = "takes a number above 0.0 GHz and not above 1.0E+09 GHz.";

}  // namespace

// The toolbar's Design frequency, the horn wizard's Lower frequency and the tolerance study's Radial
// tolerance keep the 10 significant digits zoral-analysis keeps of a real: a number of more is
// refused naming them, an emptied field is refused, and a number of 10 is taken, shown and used
// as typed: the design frequency saved and opened again with it, the study run with the tolerance.
TEST_F(KeptDigits, LineFieldsKeepTheDigitsTheAnalysisKeeps)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    QStringList seen, expected;

    // Tools' design frequency, told in a box.
    const QString design = ": Design frequency keeps 10 significant digits and " + kFrequencyTakes;
    typeRows(
        gui.designFrequencyField()->lineEdit(),
        {{"16.123456789", "16.123456789 GHz needs more digits than the field keeps" + design, "15.0"},
         {"", "An empty entry is not a number: Design frequency " + kFrequencyTakes, "15.0"},
         {"16.12345678", "", "16.12345678"}},
        Qt::Key_Return, [&] { return told(); }, seen, expected);

    // Tools > Horn Wizard...'s Lower frequency, told on the page; the page keeps it past Next and Back.
    QString lowerAfterNextAndBack;
    QString lowerHeld;
    {
        const wizard::Wizard::Question previous =
            wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
        ModalAnswers modal;
        modal.once<wizard::Wizard>([&](wizard::Wizard& w) {
            auto* f = w.page<wizard::Page_Frequency>();
            typeInto(f->frequency_maximum->lineEdit(), "30", Qt::Key_Tab);
            const QString lower = ": Lower frequency keeps 10 significant digits and " + kFrequencyTakes;
            const QString shown = f->frequency_minimum->lineEdit()->text();
            typeRows(
                f->frequency_minimum->lineEdit(),
                {{"28.123456789", "28.123456789 GHz needs more digits than the field keeps" + lower, shown},
                 {"", "An empty entry is not a number: Lower frequency " + kFrequencyTakes, shown},
                 {"28.12345678", "", "28.12345678"}},
                Qt::Key_Tab, [&] { return told(&w, "label_Refusal"); }, seen, expected);
            QTest::mouseClick(w.nextButton(), Qt::LeftButton);
            settle();
            QTest::mouseClick(w.previousButton(), Qt::LeftButton);
            settle();
            lowerAfterNextAndBack = f->frequency_minimum->lineEdit()->text();
            lowerHeld = kavro::shortestValueText(f->frequency_minimum->unit());
            w.on_button_Cancel_clicked();
        });
        menuBarEntry(gui, {"Tools", "Horn Wizard..."})->trigger();
        settle();
        wizard::Wizard::setQuestionHandler(previous);
    }
    EXPECT_EQ(lowerAfterNextAndBack, "28.12345678");
    EXPECT_EQ(lowerHeld, "28.12345678");

    // Analysis > Analyse Tolerances' Radial tolerance, told in the dialog; the study runs with it.
    double radialSent = 0;
    int runs = 0;
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
            const QString radial =
                ": Radial tolerance keeps 10 significant digits and takes a number above 0.0 mm "
                "and below 9.5 mm.";
            typeRows(
                dialog.radialEdit()->lineEdit(),
                {{"0.1234567890123", "0.1234567890123 mm needs more digits than the field keeps" + radial, "0.1"},
                 {"",
                  "An empty entry is not a number: Radial tolerance takes a number above 0.0 mm and below "
                  "9.5 mm.",
                  "0.1"},
                 {"0.123456789", "", "0.123456789"}},
                Qt::Key_Tab, [&] { return told(&dialog, "labelRefusal"); }, seen, expected);
            typeInto(dialog.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
            press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
            radialSent = dialog.toleranceObject()->valueByPath("radial_tolerance").value<kavro::Unit>().value();
        });
        finishRuns(answers, &runs, nullptr);
        user.answers.push_back(QMessageBox::Ok);  // the changed project is saved first
        menuBarEntry(gui, {"Analysis", "Analyse Tolerances"})->trigger();
        settle();
        user.answers.clear();
    }
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(runs, 1) << joined(messageTexts());
    EXPECT_EQ(radialSent, 0.123456789e-3);
    // zoral-analysis holds the tolerance the study ran with as it was typed, and writes it so.
    EXPECT_EQ(joined(linesHolding(objectFile(), "radial_tolerance")), "radial_tolerance : 0.123456789 mm");

    // The design frequency saved, opened again and shown as typed.
    save(gui);
    EXPECT_TRUE(bytesOf(gui.project()->fileName()).contains("value=\"16.12345678\""));
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    EXPECT_EQ(gui.designFrequencyField()->lineEdit()->text(), "16.12345678");
    EXPECT_EQ(kavro::shortestValueText(gui.project()->designFrequency()), "16.12345678");
}

// Optimisation > Optimise, More...: a derivative accuracy of 0.99999999 and a mutation probability of
// 0.9999999999 are taken and shown as typed, not as 1.0, which zoral-analysis refuses; one of 11
// digits is refused naming the 10 kept. Save is taken, the object file holds them as typed, and
// opened again the fields show them; passing through the fields and Save again writes them again.
TEST_F(KeptDigits, SettingsNearOneAreKeptAsTypedAndSaved)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    gui.mainWindow()->show();
    settle();
    QStringList seen, expected, shownAgain;
    const auto settingsOnce = [&](const std::function<void(optimisation::OptimSettings&)>& fill) {
        ModalAnswers answers;
        answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
            launcher.algorithmBox()->setCurrentText("genetic_algorithm");
            launcher.moreButton()->click();
            launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
            // The derivative accuracy is the other algorithms': shown disabled for the genetic one.
            settings.derivativeAccuracyField()->setEnabled(true);
            fill(settings);
            press(settings.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
        });
        menuBarEntry(gui, {"Analysis", "Optimise..."})->trigger();
        settle();
    };
    settingsOnce([&](optimisation::OptimSettings& settings) {
        const auto told = [&] { return this->told(&settings, "labelRefusal"); };
        typeRows(settings.derivativeAccuracyField()->lineEdit(),
                 {{"0.99999999999",
                   "0.99999999999 needs more digits than the field keeps: Derivative accuracy keeps 10 significant "
                   "digits and takes a number above 0.0 and below 1.0.",
                   "1.0E-07"},
                  {"0.99999999", "", "0.99999999"}},
                 Qt::Key_Tab, told, seen, expected);
        typeRows(settings.mutationField()->lineEdit(), {{"0.9999999999", "", "0.9999999999"}}, Qt::Key_Tab, told, seen,
                 expected);
    });
    EXPECT_EQ(joined(seen), joined(expected));
    const auto real = [&](const char* path) {
        return gui.project()->optimisationManager()->valueByPath(path).value<kavro::Real>().value();
    };
    EXPECT_EQ(real("deriv_approx_delta"), 0.99999999);
    EXPECT_EQ(real("ga_mutation_probability"), 0.9999999999);
    const QStringList written = {"deriv_approx_delta : 0.99999999", "ga_mutation_probability : 0.9999999999"};
    const auto writtenLines = [&] {
        return linesHolding(objectFile(), "deriv_approx_delta") + linesHolding(objectFile(), "ga_mutation_probability");
    };
    save(gui);
    EXPECT_EQ(joined(writtenLines()), joined(written));

    // Opened again: shown as stored; passing through each field (Tab) and Ok changes nothing, and
    // Save writes the same.
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    settingsOnce([&](optimisation::OptimSettings& settings) {
        for (widgets::TRealLineEdit* field : {settings.derivativeAccuracyField(), settings.mutationField()}) {
            shownAgain << field->lineEdit()->text();
            QApplication::setActiveWindow(&settings);
            field->lineEdit()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
        }
    });
    EXPECT_EQ(joined(shownAgain), joined({"0.99999999", "0.9999999999"}));
    EXPECT_EQ(real("deriv_approx_delta"), 0.99999999);
    EXPECT_EQ(real("ga_mutation_probability"), 0.9999999999);
    save(gui);
    EXPECT_EQ(joined(writtenLines()), joined(written));
}

namespace {

// Types text into a cell of the view through its editor, as a person does, ending with Return.
void typeIntoCell(QTableView* view, const QModelIndex& index, const QString& text)
{
    QApplication::setActiveWindow(view->window());
    view->scrollTo(index);
    view->setCurrentIndex(index);
    view->edit(index);
    settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && view->isAncestorOf(editor));
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    typeInto(line, text, Qt::Key_Return);
    settle();
}

// The column of the view whose header holds the text.
int columnTitled(const QTableView* view, const QString& title)
{
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString().contains(title, Qt::CaseInsensitive))
            return c;
    return -1;
}

}  // namespace

// The goal wizard's fields and the Goals table's weight cells keep the 11 significant digits
// zoral-analysis keeps of a goal table's cell: a goal value of 30.123456789 and a weight of
// 0.123456789 are taken and saved as typed (not 3.01230E+01), one of 12 digits is refused naming
// the 11, and an emptied goal value, weight, Theta max or weight cell is refused, the field keeping
// its value. Opened again, the table and the wizard show what was typed, and Save writes it again.
TEST_F(KeptDigits, GoalFieldsAndCellsKeepTheDigitsOfAGoalTable)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.project()->ensureOptimiser();
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    QStringList seen, expected;
    const auto addGoal = [&](int type, const std::function<void(optimisation::GoalWizard&)>& fill) {
        QToolButton* add = addGoalButton(gui);
        ASSERT_TRUE(add);
        add->click();
        optimisation::GoalWizard& wizard = goals->wizard();
        ASSERT_TRUE(wizard.isVisible());
        wizard.typePage()->button(type)->click();
        wizard.next();
        wizard.next();
        ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
        fill(wizard);
        press(wizard.button(QWizard::FinishButton));
        settle();
        ASSERT_FALSE(wizard.isVisible());
    };
    const QString notBelow0 = " takes a number not below 0.0.";
    addGoal(1, [&](optimisation::GoalWizard& wizard) {
        const auto told = [&] { return this->told(wizard.currentPage(), "labelRefusal"); };
        typeRows(wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->lineEdit(),
                 {{"30.12345678901",
                   "30.12345678901 needs more digits than the field keeps: Goal value keeps 11 significant digits "
                   "and" +
                       notBelow0,
                   "30.0"},
                  {"", "An empty entry is not a number: Goal value" + notBelow0, "30.0"},
                  {"30.123456789", "", "30.123456789"}},
                 Qt::Key_Tab, told, seen, expected);
        typeRows(
            wizard.findChild<widgets::TRealLineEdit*>("weightEdit")->lineEdit(),
            {{"", "An empty entry is not a number: Weight" + notBelow0, "1.0"}, {"0.123456789", "", "0.123456789"}},
            Qt::Key_Tab, told, seen, expected);
    });
    // The phase centre's goal: its Theta max emptied.
    addGoal(8, [&](optimisation::GoalWizard& wizard) {
        typeRows(
            wizard.findChild<widgets::TRealLineEdit*>("extraEditA")->lineEdit(),
            {{"", "An empty entry is not a number: Theta max takes a number above 0.0 and not above 180.0.", "90.0"},
             {"45.5", "", "45.5"}},
            Qt::Key_Tab, [&] { return told(wizard.currentPage(), "labelRefusal"); }, seen, expected);
    });

    // The return loss's weight in the Goals table.
    QTableView* table = goals->form().goalTableView;
    ASSERT_GE(table->model()->rowCount(), 2);
    const int weight = columnTitled(table, "Weight");
    ASSERT_GE(weight, 0);
    struct Cell {
        QString typed, told, shows;
    };
    const QString weightTakes = ": Weight takes a number not below 0.0.";
    const Cell cells[] = {
        {"1,5", "\"1,5\" is not a number" + weightTakes, "0.123456789"},
        {"", "An empty entry is not a number" + weightTakes, "0.123456789"},
        {"2.12345678901",
         "2.12345678901 needs more digits than the field keeps: Weight keeps 11 significant digits and takes a number "
         "not below 0.0.",
         "0.123456789"},
        {"-1", "-1 is outside the limits" + weightTakes, "0.123456789"},
        {"2.1234567891", "", "2.1234567891"},
    };
    for (const Cell& c : cells) {
        typeIntoCell(table, table->model()->index(0, weight), c.typed);
        // The table is built again after a change: its cell is looked up anew.
        seen << "cell " + c.typed + " -> " + told() + "; shows " + table->model()->index(0, weight).data().toString();
        expected << "cell " + c.typed + " -> " + c.told + "; shows " + c.shows;
    }
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(table->model()->index(0, 1).data().toString().contains("Goal: 30.123456789"))
        << table->model()->index(0, 1).data().toString().toStdString();

    // Saved as typed, in the table cells' form of zoral-analysis.
    const auto goalLines = [&] {
        return linesHolding(objectFile(), "3.0123456789E+01") + linesHolding(objectFile(), "4.55000E+01");
    };
    save(gui);
    QStringList written = goalLines();
    ASSERT_EQ(written.size(), 2) << bytesOf(objectFile()).toStdString();
    EXPECT_TRUE(written[0].contains("2.1234567891E+00")) << written[0].toStdString();

    // Opened again: shown as typed; the wizard's Edit Goal... shows them, Finish changes nothing.
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    table = goals->form().goalTableView;
    EXPECT_EQ(table->model()->index(0, weight).data().toString(), "2.1234567891");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 0)).center());
    settle();
    goals->form().toolButton_EditGoal->click();
    optimisation::GoalWizard& editor = goals->wizard();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.findChild<widgets::TRealLineEdit*>("goalEdit")->lineEdit()->text(), "30.123456789");
    EXPECT_EQ(editor.findChild<widgets::TRealLineEdit*>("weightEdit")->lineEdit()->text(), "2.1234567891");
    press(editor.button(QWizard::FinishButton));
    settle();
    save(gui);
    EXPECT_EQ(goalLines(), written);
}

// Results > Pattern Cuts > Recalculate cuts...: a Start θ of 1e300, which its box of two decimals
// could show only with digits that are not the number's, is refused at entry naming the digits it
// keeps; a start above the end is told on OK with the numbers in their shortest form; the dialog
// stays inside its screen, its OK and Cancel on it.
TEST_F(KeptDigits, RecalculateCutsTellsAnglesItCannotShowInsideItsScreen)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed) << joined(messageTexts());
    told();
    QStringList seen, expected;
    QRect frame, screen, ok, cancel;
    int recalculations = 0;
    {
        ModalAnswers answers;
        answers.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
            auto* start = dialog.findChild<QDoubleSpinBox*>("thetaStart");
            ASSERT_TRUE(start);
            const auto toldHere = [&] { return told(&dialog, "labelRefusal"); };
            typeInto(start, "1e300", Qt::Key_Tab);
            QDir().mkpath(SCREENSHOT_DIR);
            dialog.grab().save(QString("%1/recalculate_cuts_1e300.png").arg(SCREENSHOT_DIR));
            seen << "1e300 -> " + toldHere() + "; shows " + start->text();
            expected << "1e300 -> 1e300 needs more digits than the field keeps: Start \u03b8 keeps 10 significant "
                        "digits and takes any number with at most 2 decimals.; shows 0.00";
            typeInto(start, "200.5", Qt::Key_Tab);
            seen << "200.5 -> " + toldHere();
            expected << "200.5 -> ";
            press(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
            settle();
            seen << "OK -> " + toldHere();
            expected << "OK -> End \u03b8 180 is less than Start \u03b8 200.5: the end of a cut's range must not "
                        "lie below its start.";
            dialog.grab().save(QString("%1/recalculate_cuts_refusal.png").arg(SCREENSHOT_DIR));
            frame = dialog.frameGeometry();
            screen = dialog.screen()->availableGeometry();
            auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
            ok = QRect(buttons->button(QDialogButtonBox::Ok)->mapToGlobal(QPoint(0, 0)),
                       buttons->button(QDialogButtonBox::Ok)->size());
            cancel = QRect(buttons->button(QDialogButtonBox::Cancel)->mapToGlobal(QPoint(0, 0)),
                           buttons->button(QDialogButtonBox::Cancel)->size());
            press(buttons->button(QDialogButtonBox::Cancel));
        });
        finishRuns(answers, &recalculations, nullptr);  // none should start
        gui.tabWidget()->setCurrentIndex(kTabResults);
        analysis::AnalysisManager& results = *gui.results().resultsTree();
        results.expandAll();
        QAction* recalculate = clickedRowEntry(results, findRow(results.model(), {}, "Cuts"), "Recalculate cuts...");
        ASSERT_TRUE(recalculate);
        recalculate->trigger();
        settle();
    }
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(recalculations, 0);
    EXPECT_LE(frame.width(), screen.width());
    EXPECT_TRUE(screen.contains(ok) && screen.contains(cancel))
        << "screen " << screen.width() << "x" << screen.height() << ", dialog " << frame.width() << "x"
        << frame.height();
}

namespace {

// One of the Analysis page's segmentation accuracies: its field (by its name in the refusals and
// its object name), its attribute, what the field shows of the default, how the example is made
// to use it, the run's refusal of 0 and a line of the log that only a run past the refusal writes.
struct AccuracyRow {
    const char* field;
    const char* box;
    const char* attribute;
    const char* shownDefault;
    std::function<void(const QString& project)> prepare;
    bool exterior;  // the field is enabled by "Include horn exterior in calculation"
    const char* runRefusal;
    const char* afterRefusal;
};

// The example's corrugated flare made a smooth wall over the same profile, which the interior
// segmentation cuts into steps.
void makeTheFlareSmooth(const QString& project)
{
    replaceInObjectFile(project, "flare  single_depth_corrugated_section", "flare  smooth_walled_section");
    replaceInObjectFile(project,
                        "  width_to_pitch_ratio : 0.8,\n  profile          : ref(flare_profile),\n"
                        "  start_depth      : 5.9 mm,\n  end_depth        : 5.3 mm,\n  number_of_slots  : 30.0\n",
                        "  profile          : ref(flare_profile)\n");
}

}  // namespace

// Analysis > the page's Interior and Exterior segmentation take the accuracies a run takes, above 0
// with no upper bound: 0 is refused at entry and an arrow key does not step onto it, 150 is taken
// and kept when the project is opened again and the field passed through (a box that stopped at
// 99.99 wrote 99.99 in its place), and so is a stored 30.123 the box shows as 30.12 (once written
// back as 30.12). A project whose object file holds 0 still opens (a set takes it, with its
// warning), passing through the field leaves it, and Analyse Horn is refused before any work,
// naming the bound: the interior's by the mesh of the smooth wall, the exterior's by get_modes.
TEST_F(KeptDigits, ASegmentationAccuracyOfZeroIsRefusedByTheFieldAndByARun)
{
    const AccuracyRow rows[] = {
        {"Interior segmentation", "doubleSpinBoxInteriorSegmentation", "segmentation_accuracy", "30.00",
         makeTheFlareSmooth, false, "ERROR: The segmentation accuracy must be a positive number (it is 0)",
         "Number of modes"},
        {"Exterior segmentation", "doubleSpinBoxExteriorSegmentation", "exterior_segmentation_accuracy", "15.00",
         [](const QString&) {}, true, "ERROR: The exterior segmentation accuracy must be a positive number (it is 0)",
         "Number of exterior segments"},
    };
    for (const AccuracyRow& row : rows) {
        SCOPED_TRACE(row.field);
        const QTemporaryDir copy;
        const QString project = copyExampleProject(copy.path());
        row.prepare(project);
        user.questions.clear();
        gui_test::userMessages().clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        QDoubleSpinBox* accuracy = nullptr;
        const auto showPage = [&] {
            gui.tabWidget()->setCurrentIndex(kTabAnalysis);
            settle();
            analysis::AnalysisTab& tab = *gui.analysisSetup().analysisTab();
            accuracy = tab.findChild<QDoubleSpinBox*>(row.box);
            ASSERT_TRUE(accuracy);
            if (row.exterior) {
                auto* useExterior = tab.findChild<QCheckBox*>("checkBoxUseExterior");
                ASSERT_TRUE(useExterior && useExterior->isEnabled());
                if (!useExterior->isChecked())
                    QTest::mouseClick(useExterior, Qt::LeftButton);
                settle();
            }
            ASSERT_TRUE(accuracy->isEnabled());
        };
        const auto stored = [&] {
            return gui.project()->analysisAt(0)->valueByPath(row.attribute).value<kavro::Real>().value();
        };
        // Focus in and out, typing nothing.
        const auto passThrough = [&] {
            QApplication::setActiveWindow(accuracy->window());
            accuracy->setFocus(Qt::TabFocusReason);
            QTest::keyClick(accuracy, Qt::Key_Tab);
            settle();
        };
        ASSERT_NO_FATAL_FAILURE(showPage());
        QStringList seen, expected;
        const QString takes = QString(": %1 takes a number above 0.0").arg(row.field);
        for (const Typed& typed : std::vector<Typed>{
                 {"0", "0 is outside the limits" + takes + ".", row.shownDefault},
                 {"-0", "-0 is outside the limits" + takes + ".", row.shownDefault},
                 {"1e9",
                  QString("1e9 needs more digits than the field keeps: %1 keeps 10 significant digits and takes a "
                          "number above 0.0 with at most 2 decimals.")
                      .arg(row.field),
                  row.shownDefault},
                 {"150", "", "150.00"}}) {
            typeInto(accuracy, typed.typed, Qt::Key_Tab);
            seen << typed.typed + " -> " + told() + "; shows " + accuracy->text();
            expected << typed.typed + " -> " + typed.told + "; shows " + typed.shows;
        }
        EXPECT_EQ(joined(seen), joined(expected));
        EXPECT_EQ(stored(), 150);
        save(gui);
        ASSERT_NO_FATAL_FAILURE(reopen(gui));
        ASSERT_NO_FATAL_FAILURE(showPage());
        passThrough();
        EXPECT_EQ(stored(), 150);
        EXPECT_TRUE(gui.project()->isClean());

        // The least accuracy the box shows: an arrow key does not step below it onto 0.
        typeInto(accuracy, "0.01", Qt::Key_Tab);
        EXPECT_EQ(told(), "");
        accuracy->setFocus();
        QTest::keyClick(accuracy, Qt::Key_Down);
        QTest::keyClick(accuracy, Qt::Key_Tab);
        settle();
        EXPECT_EQ(accuracy->value(), 0.01);
        EXPECT_EQ(stored(), 0.01);

        // An object file that holds more decimals than the box shows: shown rounded, kept whole.
        save(gui);
        const QString line = QString("%1 : ").arg(row.attribute);
        replaceInObjectFile(gui.project()->fileName(), line + "0.1E-01", line + "30.123");
        ASSERT_NO_FATAL_FAILURE(reopen(gui));
        ASSERT_NO_FATAL_FAILURE(showPage());
        EXPECT_EQ(accuracy->text(), "30.12");
        passThrough();
        EXPECT_EQ(stored(), 30.123);
        EXPECT_TRUE(gui.project()->isClean());

        // An object file that holds 0, as this field once took it: the project opens, a run refuses it.
        replaceInObjectFile(gui.project()->fileName(), line + "30.123", line + "0.0");
        ASSERT_NO_FATAL_FAILURE(reopen(gui));
        ASSERT_NO_FATAL_FAILURE(showPage());
        passThrough();
        EXPECT_EQ(stored(), 0);
        EXPECT_TRUE(gui.project()->isClean());
        gui_test::userMessages().clear();
        bool failed = false;
        const QString log = analyseHorn(gui, failed);
        EXPECT_TRUE(failed);
        // Told in a box, as the error of a run is.
        const QString shown = QString::fromStdString(joined(messageTexts()));
        EXPECT_TRUE(shown.contains(row.runRefusal)) << shown.toStdString() << log.toStdString();
        EXPECT_FALSE(log.contains(row.afterRefusal)) << log.toStdString();
    }
}

// Refusals say what was typed and what the field takes: More...'s Population size takes 1e3 as the
// whole number 1000 it is (once told as outside 1 to 10000); the Goals table's weight typed "1,5"
// is told as the weight's, with its limits (once as the goal's, taking any number); a variable's
// lower bound of 1e-320 is refused as too small to be held in the Variables table, as in every
// number field (once taken as 9.9999E-321).
TEST_F(KeptDigits, RefusalsSayWhatWasTypedAndWhatTheFieldTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    QString population;
    {
        ModalAnswers answers;
        answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
            launcher.algorithmBox()->setCurrentText("genetic_algorithm");
            launcher.moreButton()->click();
            launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
            typeInto(settings.populationBox(), "1e3", Qt::Key_Tab);
            population = told(&settings, "labelRefusal") + "; shows " + settings.populationBox()->text();
            press(settings.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
        });
        menuBarEntry(gui, {"Analysis", "Optimise..."})->trigger();
        settle();
    }
    EXPECT_EQ(population, "; shows 1000");
    EXPECT_EQ(gui.project()->optimisationManager()->valueByPath("ga_population_size").value<kavro::Integer>().value(),
              1000);

    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    QTableView* goalsTable = gui.optimisationPages().goalsPage()->form().goalTableView;
    ASSERT_EQ(goalsTable->model()->rowCount(), 1);
    typeIntoCell(goalsTable, goalsTable->model()->index(0, columnTitled(goalsTable, "Weight")), "1,5");
    EXPECT_EQ(told(), "\"1,5\" is not a number: Weight takes a number not below 0.0.");

    gui.tabWidget()->setCurrentIndex(kTabVariables);
    settle();
    auto* bounds = gui.tabWidget()->findChild<QTableView*>("tableView_opatab");
    ASSERT_TRUE(bounds && bounds->model() && bounds->model()->rowCount() == 1);
    const int lower = columnTitled(bounds, "Lower Bound");
    const QString before = bounds->model()->index(0, lower).data().toString();
    typeIntoCell(bounds, bounds->model()->index(0, lower), "1e-320");
    const QString upper = bounds->model()->index(0, columnTitled(bounds, "Upper Bound")).data().toString();
    EXPECT_EQ(told(),
              "1e-320 is too small a number to be held: Lower Bound of the variable a takes a number below "
              "the Upper Bound " +
                  upper + ".");
    EXPECT_EQ(bounds->model()->index(0, lower).data().toString(), before);
}
