// app_design_frequency_test.cpp — the project's design frequency through the real main window with
// the real zoral-analysis: a change typed into the toolbar is an edit of the project (the title's
// mark, one undo step, the question before Exit, Close Project and New lose it, saved and read
// back), and the toolbar and the horn wizard take it within one limit, telling the bound passed.
#include "HornProject.h"
#include "Pages.h"
#include "ProjectFile.h"
#include "ValueLineEdits.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

QString plain(QString text) { return text.remove('&'); }

const QString kUnsaved = "ZORAL designer: There are unsaved changes in your project";

struct DesignFrequency : ExampleOpen {
    DesignFrequency() { gui_test::userMessages().clear(); }
    // The main window's File entry picked while the user answers the question with answer; the
    // questions asked.
    std::string pick(ZoralGUI& gui, const QString& entry, QMessageBox::StandardButton answer)
    {
        user.questions.clear();
        user.answers = {answer};
        QAction* action = menuBarEntry(gui, {"File", entry});
        EXPECT_TRUE(action) << entry.toStdString();
        if (action)
            action->trigger();
        settle();
        user.answers.clear();
        return user.asked();
    }
};

}  // namespace

// 16 typed into the toolbar's field and Return: the title shows the mark, Undo names the change,
// and Exit, Close Project and New each ask before it is lost (Cancel keeps it); Undo puts 15 GHz
// back with the mark gone, Redo brings 16 GHz again, and Save writes it into the project file,
// which opens with it.
TEST_F(DesignFrequency, AToolbarChangeIsAnEditOfTheProject)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    QWidget* window = gui.mainWindow();
    QLineEdit* line = gui.designFrequencyField()->lineEdit();
    ASSERT_EQ(line->text(), "15.0");
    // The title as the window system shows it.
    const QString file = gui.project()->fileName();
    const auto title = [&] { return window->windowHandle()->title().toStdString(); };
    const std::string saved = (file + " - KAVRO ZORAL").toStdString(),
                      marked = (file + "* - KAVRO ZORAL").toStdString();
    ASSERT_EQ(title(), saved);

    typeInto(line, "16", Qt::Key_Return);
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 16e9);
    EXPECT_EQ(title(), marked);
    QAction* undo = menuBarEntry(gui, {"Edit", "Undo change design frequency"});
    QAction* redo = menuBarEntry(gui, {"Edit", "Redo"});
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(plain(undo->text()), "Undo change design frequency");
    EXPECT_EQ(gui.project()->undoStack()->count(), 1);

    for (const QString entry : {"Exit", "Close Project", "New"}) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(pick(gui, entry, QMessageBox::Cancel), kUnsaved.toStdString());
        ASSERT_TRUE(gui.project());
        EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 16e9);
        EXPECT_EQ(title(), marked);
    }

    undo->trigger();
    settle();
    EXPECT_EQ(line->text(), "15.0");
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 15e9);
    EXPECT_EQ(title(), saved);
    redo->trigger();
    settle();
    EXPECT_EQ(line->text(), "16.0");
    EXPECT_EQ(title(), marked);

    EXPECT_EQ(pick(gui, "Save Project", QMessageBox::Cancel), "");
    EXPECT_EQ(title(), saved);
    EXPECT_TRUE(bytesOf(file).contains("<DesignFrequency unit=\"GHz\" value=\"16\"/>")) << bytesOf(file).data();
    gui.openProject(file);
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 16e9);
    EXPECT_EQ(line->text(), "16.0");
    EXPECT_EQ(title(), saved);
}

// The toolbar and the horn wizard take the design frequency up to 1.0E+09 GHz and refuse what lies
// past it in the same words, naming the bound: at the bound the toolbar's value is saved and read
// back.
TEST_F(DesignFrequency, TheToolbarAndTheWizardTakeItWithinOneLimit)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    const QString takes = " takes a number above 0.0 GHz and not above 1.0E+09 GHz.";
    struct Row {
        QString typed, told;  // told empty: taken
    };
    const Row rows[] = {
        {"1.0000001e9", "1.0000001e9 GHz is outside the limits: Design frequency" + takes},
        {"1e308", "1e308 GHz is too large a number: Design frequency" + takes},
        {"1.7e299", "1.7e299 GHz is outside the limits: Design frequency" + takes},
        {"0", "0 GHz is outside the limits: Design frequency" + takes},
        {"1e9", ""},
    };

    QLineEdit* line = gui.designFrequencyField()->lineEdit();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        user.questions.clear();
        typeInto(line, row.typed, Qt::Key_Return);
        settle();
        if (row.told.isEmpty()) {
            EXPECT_TRUE(user.questions.empty()) << user.asked();
            EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 1e18);
        } else {
            EXPECT_EQ(user.asked(), ("ZORAL: " + row.told).toStdString());
            EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 15e9);
        }
    }
    const QString file = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(bytesOf(file).contains("<DesignFrequency unit=\"GHz\" value=\"1e+09\"/>")) << bytesOf(file).data();
    gui.openProject(file);
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().value(), 1e18);
    const QString atTheBound = line->text();

    // The wizard's design frequency, on its first page: the same bound in the same words.
    std::vector<std::pair<QString, QString>> seen;
    const wizard::Wizard::Question previous =
        wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    ModalAnswers modal;
    modal.once<wizard::Wizard>([&](wizard::Wizard& w) {
        auto* page = w.page<wizard::Page_Frequency>();
        // A band up to the bound: a design frequency there is taken.
        typeInto(page->frequency_maximum->lineEdit(), "1e9", Qt::Key_Return);
        typeInto(page->frequency_minimum->lineEdit(), "0.9e9", Qt::Key_Return);
        for (const Row& row : rows) {
            typeInto(page->frequency_center->lineEdit(), row.typed, Qt::Key_Return);
            settle();
            seen.emplace_back(shownRefusal(w, "label_Refusal"), page->frequency_center->lineEdit()->text());
        }
        w.reject();
    });
    QAction* wizardEntry = menuBarEntry(gui, {"Tools", "Horn Wizard..."});
    ASSERT_TRUE(wizardEntry);
    ASSERT_TRUE(wizardEntry->isEnabled());
    wizardEntry->trigger();
    settle();
    wizard::Wizard::setQuestionHandler(previous);
    ASSERT_EQ(seen.size(), std::size(rows));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(rows[i].typed.toStdString());
        EXPECT_EQ(seen[i].first, rows[i].told);
    }
    EXPECT_EQ(seen.back().second, atTheBound);  // taken, shown as the toolbar shows it
}

// A design frequency stored in the settings goes through the toolbar's one limit: past it (or no
// number) the toolbar and a new project take the default 10 GHz, at it the value itself; the new
// project saved with File > Save Project As holds a design frequency the project file's reader
// takes.
TEST_F(DesignFrequency, AStoredFrequencyTakesTheToolbarsLimit)
{
    struct Row {
        QString stored, shown, written;
    };
    const Row rows[] = {
        {"1e30", "10.0", "10"},      {"nan", "10.0", "10"}, {"1.0000001e9", "10.0", "10"},
        {"1e9", "1.0E+09", "1e+09"}, {"-5", "0.1", "0.1"},  // not above 0: a tenth of the unit, as before
    };
    QStringList seen, expected;
    int n = 0;
    for (const Row& row : rows) {
        QSettings().setValue(key::freqLow, row.stored);
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        const QString file = dir.filePath(QString("stored%1.zoral").arg(++n));
        user.questions.clear();
        user.files = {file};
        gui.form().action(ActionId::SaveAs)->trigger();
        settle();
        const QByteArray bytes = bytesOf(file);
        const QByteArray element = "<DesignFrequency unit=\"GHz\" value=\"" + row.written.toUtf8() + "\"/>";
        const QString shown = gui.designFrequencyField()->lineEdit()->text();
        // What File > Open reads of it (a project without a horn opens no further).
        QDomDocument document;
        document.setContent(bytes);
        seen << QString("%1: shows %2, %3, read: \"%4\"")
                    .arg(row.stored, shown, bytes.contains(element) ? "written" : "not written",
                         designFrequencyRefusal(document));
        expected << QString("%1: shows %2, written, read: \"\"").arg(row.stored, row.shown);
    }
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
}

// The horn wizard's frequency page keeps what was typed: a lower frequency typed above the proposed
// upper one moves the proposal, not the typed value, the band box follows the band that holds the
// frequencies, and a typed value the page does move (a lower frequency typed above a typed upper
// one) is named in the page's note.
TEST_F(DesignFrequency, TheWizardsFrequencyPageKeepsWhatWasTyped)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    struct Row {
        const char* field;  // "lower" or "upper"
        QString typed, shown;
    };
    const Row rows[] = {
        {"lower", "28", "lower 28.0, band Ka, note \"\""},
        {"upper", "32", "lower 28.0, upper 32.0, band Ka, note \"\""},
        {"upper", "45", "lower 28.0, upper 45.0, band Not Specified, note \"\""},
        {"lower", "50",
         "lower 45.0, upper 45.0, band V, note \"The lower frequency 50.0 GHz lies above the upper frequency: it is "
         "set to 45.0 GHz.\""},
    };
    QStringList seen, expected;
    const wizard::Wizard::Question previous =
        wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    ModalAnswers modal;
    modal.once<wizard::Wizard>([&](wizard::Wizard& w) {
        auto* page = w.page<wizard::Page_Frequency>();
        for (const Row& row : rows) {
            const bool lower = QString(row.field) == "lower";
            typeInto((lower ? page->frequency_minimum : page->frequency_maximum)->lineEdit(), row.typed, Qt::Key_Tab);
            settle();
            const QString upper =
                row.shown.contains("upper") ? ", upper " + page->frequency_maximum->lineEdit()->text() : QString();
            seen << QString("%1 %2 -> lower %3%4, band %5, note \"%6\"")
                        .arg(row.field, row.typed, page->frequency_minimum->lineEdit()->text(), upper,
                             page->comboBox_FrequencyBand->currentText(),
                             page->label_FrequencyNote->isVisible() ? page->label_FrequencyNote->text() : QString());
            expected << QString("%1 %2 -> %3").arg(row.field, row.typed, row.shown);
        }
        QDir().mkpath(SCREENSHOT_DIR);
        w.grab().save(QString(SCREENSHOT_DIR) + "/horn_wizard_frequency_typed.png");
        w.reject();
    });
    QAction* wizardEntry = menuBarEntry(gui, {"Tools", "Horn Wizard..."});
    ASSERT_TRUE(wizardEntry);
    wizardEntry->trigger();
    settle();
    wizard::Wizard::setQuestionHandler(previous);
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
}
