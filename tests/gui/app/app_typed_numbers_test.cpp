// app_typed_numbers_test.cpp — what the number fields of the main window's pages and dialogs do with
// entries they cannot hold, through the real main window with the real zoral-analysis and the
// example project: a decimal comma of another locale, a number past every limit, one a double holds
// only with lost digits, a whole number past 32 bits, a number followed by letters, nothing, and -0
// are each refused whole with the field's name and limits where the user sees them (the dialog's
// refusal line, else a warning box), the field keeps its earlier value, and a good value is then
// taken; the Analysis page's start and end frequency hold what a run takes.
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "FancyTabWidget.h"
#include "FilterInputDialog.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

struct Typed {
    QString typed, told;  // told empty: the field takes it
};

// The entries no whole-number field from 1 up holds, each with what it is told as.
std::vector<Typed> wholeRefusals(const QString& field, const QString& takes)
{
    const QString tail = QString(": %1 takes %2.").arg(field, takes);
    return {{"1,5", "\"1,5\" is not a number" + tail},
            {"1e300", "1e300 is outside the limits" + tail},
            {"1e-320", "\"1e-320\" is not a whole number" + tail},
            {"2147483648", "2147483648 is outside the limits" + tail},
            {"12abc", "\"12abc\" is not a number" + tail},
            {"", "An empty entry is not a number" + tail},
            {"-0", "-0 is outside the limits" + tail}};
}

// The same for a field of real numbers from 0 to below 2147483648.
std::vector<Typed> realRefusals(const QString& field, const QString& takes)
{
    const QString tail = QString(": %1 takes %2.").arg(field, takes);
    return {{"1,5", "\"1,5\" is not a number" + tail},
            {"1e300", "1e300 is outside the limits" + tail},
            {"1e-320", "1e-320 is too small a number to be held" + tail},
            {"2147483648", "2147483648 is outside the limits" + tail},
            {"12abc", "\"12abc\" is not a number" + tail},
            {"", "An empty entry is not a number" + tail}};
}

struct TypedNumbers : ExampleOpen {
    TypedNumbers() { gui_test::userMessages().clear(); }

    // What the user is shown of the last entry: the window's refusal line when it has one, else
    // the warning boxes asked for since the last look.
    QString toldOf(const QWidget& window, const char* label)
    {
        settle();
        const QString line = label ? shownRefusal(window, label) : QString();
        QStringList texts;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            texts << m.text;
        const QString boxes = (user.texts() + texts).join(" | ");
        user.questions.clear();
        gui_test::userMessages().clear();
        return line.isEmpty() ? boxes : boxes.isEmpty() ? line : line + " | " + boxes;
    }

    // Types each entry into the field (ended by end) and collects "typed -> told; keeps shown" for
    // what happened and for what should have.
    void typeAll(const QWidget& window, QWidget* field, const char* label, const std::vector<Typed>& rows, Qt::Key end,
                 QStringList& seen, QStringList& expected)
    {
        for (const Typed& row : rows) {
            const QString before = shownText(field);
            typeInto(field, row.typed, end);
            const QString told = toldOf(window, label);
            seen << row.typed + " -> " + told + "; keeps " + shownText(field);
            expected << row.typed + " -> " + row.told + "; keeps " + (row.told.isEmpty() ? shownText(field) : before);
        }
    }
};

}  // namespace

// Analysis page > Number of frequencies, Start and End frequency: each entry the field cannot hold
// is refused in a warning box with the field's limits, the page and the frequency object keep their
// values, and a good one is taken. A start of 0 (typed as 0 or -0) is refused at once with the rule
// of the analysis program's frequency ranges, so that Save is never refused later for it, while a
// start above the end is the decreasing range a run takes too; the project then saves without a word.
TEST_F(TypedNumbers, TheAnalysisPageRefusesWhatARunCannotTake)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& tab = *gui.analysisSetup().analysisTab();
    auto* count = tab.findChild<QSpinBox*>("spinBoxNoFreqs");
    auto* start = tab.findChild<widgets::TUnitLineEdit*>("tUnitLineEditStartFreq");
    auto* end = tab.findChild<widgets::TUnitLineEdit*>("tUnitLineEditEndFreq");
    ASSERT_TRUE(count && start && end);
    ASSERT_EQ(count->value(), 3);
    user.questions.clear();

    QUndoStack& stack = *gui.project()->undoStack();
    const int steps = stack.count();
    QStringList seen, expected;
    std::vector<Typed> rows = wholeRefusals("Number of frequencies", "a whole number from 1 to 10000");
    rows.push_back(
        {"10001", "10001 is outside the limits: Number of frequencies takes a whole number from 1 to 10000."});
    typeAll(*gui.mainWindow(), count, nullptr, rows, Qt::Key_Return, seen, expected);
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(count->value(), 3);
    EXPECT_EQ(tab.frequencyStep()->text(), "1.0 GHz");
    EXPECT_EQ(stack.count(), steps) << "a refused entry left a step: " << stack.text(stack.count() - 1).toStdString();
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());

    // 14 to 16 GHz: a start and an end above 0.
    seen.clear();
    expected.clear();
    const QString startTakes = ": Start frequency takes a number above 0.0 GHz.";
    typeAll(*gui.mainWindow(), start->lineEdit(), nullptr,
            {{"0", "0 GHz is outside the limits" + startTakes},
             {"-0", "-0 GHz is outside the limits" + startTakes},
             {"1e-320", "1e-320 GHz is too small a number to be held" + startTakes},
             {"1,5", "\"1,5\" is not a number" + startTakes},
             {"", "An empty entry is not a number" + startTakes}},
            Qt::Key_Return, seen, expected);
    typeAll(*gui.mainWindow(), end->lineEdit(), nullptr,
            {{"0", "0 GHz is outside the limits: End frequency takes a number above 0.0 GHz."},
             {"-0", "-0 GHz is outside the limits: End frequency takes a number above 0.0 GHz."}},
            Qt::Key_Return, seen, expected);
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(tab.frequencyStep()->text(), "1.0 GHz");
    EXPECT_EQ(stack.count(), steps);

    // Good values: a start equal to the end is a range of one frequency, a start above the end a
    // decreasing range, which the step shows.
    typeInto(start->lineEdit(), "16", Qt::Key_Return);
    EXPECT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    typeInto(end->lineEdit(), "18", Qt::Key_Return);
    typeInto(start->lineEdit(), "17", Qt::Key_Return);
    typeInto(count, "5", Qt::Key_Return);
    EXPECT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    EXPECT_EQ(tab.frequencyStep()->text(), "0.25 GHz");
    typeInto(start->lineEdit(), "19", Qt::Key_Return);
    EXPECT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    EXPECT_EQ(start->lineEdit()->text(), "19.0");
    EXPECT_EQ(tab.frequencyStep()->text(), "-0.25 GHz");

    // Save: zoral-analysis takes the range, so nothing is refused.
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());
}

// Analysis > Analyse Horn: the launcher's "No. Freq. Steps" cell refuses in a warning box every
// entry its spin box cannot hold, with its limits, and keeps the row's steps; a good value is taken.
// Optimisation > Optimise: "Max iterations" does the same in the launcher's refusal line.
TEST_F(TypedNumbers, TheLaunchersStepsAndIterationsRefuseWhatTheyCannotHold)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    QStringList seen, expected;
    int stepsAfter = 0;
    bool edited = false;
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
            QTableView* table = launcher.table();
            const QModelIndex cell = launcher.model()->index(0, 1);
            std::vector<Typed> rows = wholeRefusals("No. Freq. Steps", "a whole number from 1 to 10000");
            rows.push_back({"7", ""});
            for (const Typed& row : rows) {
                table->setFocus();
                table->setCurrentIndex(cell);
                table->edit(cell);
                settle();
                auto* box = table->viewport()->findChild<QSpinBox*>("spinBoxFrequencySteps");
                if (!box)
                    break;
                edited = true;
                const QString before = cell.data(Qt::DisplayRole).toString();
                typeInto(box, row.typed, Qt::Key_Return);
                const QString told = toldOf(launcher, nullptr);
                seen << row.typed + " -> " + told + "; keeps " + cell.data(Qt::DisplayRole).toString();
                expected << row.typed + " -> " + row.told + "; keeps " + (row.told.isEmpty() ? "7" : before);
            }
            stepsAfter = cell.data(Qt::EditRole).toInt();
            launcher.reject();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
    }
    ASSERT_TRUE(edited) << "the steps cell opened no spin box";
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(stepsAfter, 7);

    seen.clear();
    expected.clear();
    gui.project()->ensureOptimiser();
    {
        ModalAnswers answers;
        answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
            std::vector<Typed> rows = wholeRefusals("Max iterations", "a whole number from 1 to 200000");
            rows.push_back({"12", ""});
            typeAll(launcher, launcher.iterationsBox(), "labelRefusal", rows, Qt::Key_Tab, seen, expected);
            // The refusal as the user sees it, kept for a look.
            typeInto(launcher.iterationsBox(), "1e300", Qt::Key_Tab);
            settle();
            QDir().mkpath(SCREENSHOT_DIR);
            launcher.grab().save(QString("%1/typed_numbers_max_iterations.png").arg(SCREENSHOT_DIR));
            toldOf(launcher, "labelRefusal");
            launcher.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        gui.form().action(ActionId::Optimise)->trigger();
        settle();
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

// A start frequency below the feed's cut-off, typed on the Analysis page, two more analyses added
// there below it too, and Analysis > Analyse Horn: the run warns that the feed is below cut-off,
// and the user is shown that warning once, not once for each analysis that meets it.
TEST_F(TypedNumbers, ARunShowsEachWarningOnce)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& tab = *gui.analysisSetup().analysisTab();
    auto* start = tab.findChild<widgets::TUnitLineEdit*>("tUnitLineEditStartFreq");
    ASSERT_TRUE(start);
    typeInto(start->lineEdit(), "2", Qt::Key_Return);
    ASSERT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    // Two more analyses from a design frequency of 2 GHz, the feed below cut-off in each.
    typeInto(gui.designFrequencyField()->lineEdit(), "2", Qt::Key_Return);
    for (const char* name : {"low1", "low2"}) {
        ModalAnswers answers;
        answers.once<widgets::FilterInputDialog>([name](widgets::FilterInputDialog& dialog) {
            QLineEdit* line = dialog.comboBox()->lineEdit();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, name);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(tab.findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
        settle();
    }
    ASSERT_EQ(gui.project()->analysisCount(), 3);
    ASSERT_EQ(toldOf(*gui.mainWindow(), nullptr).toStdString(), "");
    user.answers.push_back(QMessageBox::Ok);  // the changed project is saved first
    QStringList warnings;
    int runs = 0;
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (progress.property("answered").toBool() || (!ok->isEnabled() && !progress.failed()))
                return;
            progress.setProperty("answered", true);
            warnings = progress.shownWarnings();
            ++runs;
            (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
    }
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(warnings.filter("BELOW cut-off").size(), 1) << warnings.join("\n").toStdString();
}

// The Analysis page's Add with a name longer than a run can use: the refusal comes in the program's
// own box (its real handler, not the tests' one); the long name, which a box cannot break, is shown
// shortened in its middle so that every line stays inside the box, and the whole text stands under
// Show Details as it was told.
TEST_F(TypedNumbers, TheAddRefusalOfALongNameStaysInsideItsBox)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& tab = *gui.analysisSetup().analysisTab();
    const QString name = "a" + QString(127, QChar('x'));
    const values::UserMessageHandler tests = values::setUserMessageHandler(messageBoxHandler());
    QString text, details, overflow;
    bool shown = false;
    {
        ModalAnswers answers;
        answers.once<widgets::FilterInputDialog>([&](widgets::FilterInputDialog& dialog) {
            QLineEdit* line = dialog.comboBox()->lineEdit();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, name);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        answers.once<QMessageBox>([&](QMessageBox& box) {
            shown = true;
            settle();
            details = box.detailedText();
            const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
            text = label ? label->text() : QString();
            if (label) {
                // Each piece between two places where a line may break must fit the label, and the
                // label the box.
                const QFontMetrics metrics(label->font());
                QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
                for (int start = 0, end = 0; start < text.size(); start = end) {
                    breaks.setPosition(start);
                    end = breaks.toNextBoundary();
                    if (end <= start)
                        end = int(text.size());
                    const QString piece = text.mid(start, end - start).trimmed();
                    if (metrics.horizontalAdvance(piece) > label->width())
                        overflow += piece.left(20) + "... ";
                }
                if (!box.rect().contains(QRect(label->mapTo(&box, QPoint(0, 0)), label->size())))
                    overflow += "the label runs past the box";
                QDir().mkpath(SCREENSHOT_DIR);
                box.grab().save(QString("%1/add_refusal_long_name.png").arg(SCREENSHOT_DIR));
            }
            box.button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(tab.findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
        settle();
    }
    values::setUserMessageHandler(tests);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(details.startsWith("Failed to create analysis.. \nThe analysis name " + name)) << details.toStdString();
    EXPECT_TRUE(text.startsWith("Failed to create analysis.. \nThe analysis name a")) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();  // shortened in its middle
    EXPECT_FALSE(text.contains(name)) << text.toStdString();
    EXPECT_EQ(overflow.toStdString(), "");
    EXPECT_EQ(gui.project()->analysisCount(), 1);
}
