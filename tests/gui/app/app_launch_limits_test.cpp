// app_launch_limits_test.cpp — what the launchers take, through the main window with the real
// zoral-analysis and the example project: the tolerance study's fields at their limits and past
// them (a refused entry told and not taken, a study at the limits saved, opened again and run
// again), a study whose objects zoral-analysis refuses leaving the project and its files as they
// were, the run names of every launcher checked against what a folder name can be (a run folder
// that cannot be made stopping the run with its reason), and a run's comment kept blank for blank
// through a save and an open.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "GeneratedObject.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// Presses the button with the mouse, as a person does: the press takes the focus from the field
// being typed into, the release clicks.
void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

struct LaunchLimits : ExampleOpen {
    LaunchLimits() { gui_test::userMessages().clear(); }

    QString projectFile() const { return dir.filePath("horn.zoral"); }
    QDir dataFolder() const { return QDir(dir.filePath("horn.zoral_data")); }

    // Opens the example project again in the window: no question, the horn there.
    void reopen(ZoralGUI& gui)
    {
        user.questions.clear();
        gui.openProject(projectFile());
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        ASSERT_TRUE(gui.project()->hasValidHorn());
    }

    // Analysis > Analyse Tolerances with the dialog driven by fill; the progress dialog answered.
    int studyThroughTheMenu(ZoralGUI& gui, std::function<void(analysis::ToleranceDialog&)> fill)
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>(std::move(fill));
        int runs = 0;
        finishRuns(answers, &runs, nullptr);
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
        return runs;
    }

    QStringList runNames(ZoralGUI& gui, const QString& tag)
    {
        QStringList names;
        const QDomElement root = gui.results().resultsTree()->setup()->document().documentElement();
        for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
            names << e.attribute("name");
        return names;
    }
};

}  // namespace

// Each of the study's fields takes what zoral-analysis takes (tolerances above 0, at least one
// sample) and tells every other entry, with the field's limits, keeping its value; a study at the
// limits runs, is saved with the project, and the project opened again runs its next study.
TEST_F(LaunchLimits, ToleranceFieldsTakeOnlyWhatTheStudyTakesAndAStudyAtTheLimitsIsSavedAndRunsAgain)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    struct Entry {
        const char* field;  // "longitudinal", "radial" or "samples"
        QString typed;
        QString refusal;    // empty: taken
        QString kept = {};  // the field's text after a refused entry
    };
    // Below the example horn's smallest radius (9.5 mm); no step of it bounds a length, only the
    // longest length of a sample.
    const QString longitudinalTakes = " takes a number above 0.0 mm and below 1.2987E+101 mm.";
    const QString radialTakes = " takes a number above 0.0 mm and below 9.5 mm.";
    const QString sampleLimits = ": Number of samples takes a whole number not below 1.";
    const Entry entries[] = {
        {"longitudinal", "-1", "-1 mm is outside the limits: Longitudinal tolerance" + longitudinalTakes, "0.1"},
        {"longitudinal", "0", "0 mm is outside the limits: Longitudinal tolerance" + longitudinalTakes, "0.1"},
        {"longitudinal", "abc", "\"abc\" is not a number: Longitudinal tolerance" + longitudinalTakes, "0.1"},
        {"longitudinal", "", "An empty entry is not a number: Longitudinal tolerance" + longitudinalTakes, "0.1"},
        {"longitudinal", "1e-300", ""},
        {"radial", "-0.5", "-0.5 mm is outside the limits: Radial tolerance" + radialTakes, "0.1"},
        {"radial", "0.002", ""},
        {"samples", "0", "0 is outside the limits" + sampleLimits, "10"},
        {"samples", "2.5", "\"2.5\" is not a whole number" + sampleLimits, "10"},
        {"samples", "1", ""},
    };
    QStringList seen, expected;
    QString longitudinal, radial, samples;
    const int runs = studyThroughTheMenu(gui, [&](analysis::ToleranceDialog& dialog) {
        for (const Entry& e : entries) {
            QLineEdit* line = e.field == std::string("longitudinal") ? dialog.longitudinalEdit()->lineEdit()
                              : e.field == std::string("radial")     ? dialog.radialEdit()->lineEdit()
                                                                     : dialog.samplesEdit()->lineEdit();
            typeInto(line, e.typed, Qt::Key_Tab);
            const QString keeps = e.kept.isEmpty() ? QString() : "; keeps " + line->text();
            seen << e.typed + " -> " + shownRefusal(dialog, "labelRefusal") + keeps;
            expected << e.typed + " -> " + e.refusal + (e.kept.isEmpty() ? QString() : "; keeps " + e.kept);
        }
        longitudinal = dialog.toleranceObject()->valueByPath("longitudinal_tolerance").value<kavro::Unit>().toString();
        radial = dialog.toleranceObject()->valueByPath("radial_tolerance").value<kavro::Unit>().toString();
        samples = dialog.samplesEdit()->lineEdit()->text();
        press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
    });
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(longitudinal.toStdString(), "1.0E-300 mm");
    EXPECT_EQ(radial.toStdString(), "0.002 mm");
    EXPECT_EQ(samples.toStdString(), "1");
    EXPECT_EQ(runs, 1) << joined(messageTexts());
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    EXPECT_EQ(runNames(gui, "Tolerance"), QStringList{"Tolerance_0001"});
    EXPECT_TRUE(gui.project()->isClean());

    // Saved with the study: opened again, the project's next study runs.
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    EXPECT_EQ(runNames(gui, "Tolerance"), QStringList{"Tolerance_0001"});
    const int again = studyThroughTheMenu(gui, [](analysis::ToleranceDialog& dialog) {
        typeInto(dialog.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
        press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
    });
    EXPECT_EQ(again, 1) << joined(messageTexts());
    EXPECT_EQ(runNames(gui, "Tolerance"), (QStringList{"Tolerance_0001", "Tolerance_0002"}));
    EXPECT_TRUE(dataFolder().exists("Tolerance_0002/tolerance_statistics.txt"));
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
}

// An entry refused as Ok is pressed is read before anything runs: the dialog stays, saying why, and
// the next Ok runs the study with the value the field kept.
TEST_F(LaunchLimits, AToleranceRefusedAsOkIsPressedKeepsTheDialogOnce)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    QString after, shown;
    bool stayed = false;
    const int runs = studyThroughTheMenu(gui, [&](analysis::ToleranceDialog& dialog) {
        typeInto(dialog.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
        QLineEdit* line = dialog.longitudinalEdit()->lineEdit();
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, "-1");
        press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
        settle();
        stayed = dialog.isVisible();
        shown = shownRefusal(dialog, "labelRefusal");
        after = line->text();
        press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(
        shown,
        "-1 mm is outside the limits: Longitudinal tolerance takes a number above 0.0 mm and below 1.2987E+101 mm.");
    EXPECT_EQ(after, "0.1");
    EXPECT_EQ(runs, 1) << joined(messageTexts());
}

// A study whose objects zoral-analysis refuses (a value the window holds but the program never
// took) saves nothing: the project's files, its results tree and its clean state stay as they
// were, the title shows no change, and the project opens again.
TEST_F(LaunchLimits, AStudyWhoseObjectsAreRefusedSavesNothingAndLeavesTheProjectAsItWas)
{
    struct Row {
        const char* what;
        bool unsaved;  // the project holds a change when the study starts
        std::function<void(ZoralGUI&, analysis::ToleranceDialog&)> spoil;
        QString message;
        bool dialogStays;
    };
    const Row rows[] = {
        {"the study's own tolerance", false,
         [](ZoralGUI&, analysis::ToleranceDialog& dialog) {
             dialog.toleranceObject()->setValueByPath("longitudinal_tolerance",
                                                      QVariant::fromValue(kavro::Unit("mm", -1)));
         },
         "Tolerance analysis failed: An error occurred during the tolerance analysis!\nError when writing objects to "
         "analysis module\nzoral-analysis refuses the longitudinal_tolerance of horn1_tolerance (horn_tolerance):\n"
         "ERROR: The tolerance must be positive.  ERROR: Not able to execute message.  ERROR: Not "
         "able to execute message.  ERROR: Could not send message  ",
         true},
        {"the study's own tolerance, the project unsaved", true,
         [](ZoralGUI&, analysis::ToleranceDialog& dialog) {
             dialog.toleranceObject()->setValueByPath("longitudinal_tolerance",
                                                      QVariant::fromValue(kavro::Unit("mm", -1)));
         },
         "Tolerance analysis failed: An error occurred during the tolerance analysis!\nError when writing objects to "
         "analysis module\nzoral-analysis refuses the longitudinal_tolerance of horn1_tolerance (horn_tolerance):\n"
         "ERROR: The tolerance must be positive.  ERROR: Not able to execute message.  ERROR: Not "
         "able to execute message.  ERROR: Could not send message  ",
         true},
        {"an object of the project", false,
         [](ZoralGUI& gui, analysis::ToleranceDialog&) {
             gui.project()->ensureOptimiser();
             gui.project()->optimisationManager()->setValueByPath("ga_mutation_probability",
                                                                  QVariant::fromValue(kavro::Real(1.0)));
         },
         "Tolerance analysis failed: An error occurred during the tolerance analysis!\nError when writing objects to "
         "analysis module\nzoral-analysis refuses the ga_mutation_probability of optimiser (optimisation_manager):\n"
         "ERROR: GA mutation probability must be in [0,1[ ga_mutation_probability 1 is not less than 1  ERROR: Not "
         "able to execute message.  "
         "ERROR: Not able to execute message.  ERROR: Could not send message  ",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        const QString project = copyExampleProject(folder.path());
        ZoralGUI gui(ZORAL_BIN_DIR);
        user.questions.clear();
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        if (row.unsaved) {
            gui.project()->undoStack()->resetClean();
            gui.mainWindow()->setWindowModified(true);
        }
        const auto before = snapshot(folder.path());
        const QString title = gui.mainWindow()->windowTitle();
        gui_test::userMessages().clear();
        bool progressShown = false, stayed = false;
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
            typeInto(dialog.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
            row.spoil(gui, dialog);
            press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
            settle();
            stayed = dialog.isVisible();
            if (stayed)
                dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            progressShown = true;
            progress.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
        EXPECT_FALSE(progressShown);
        EXPECT_EQ(joined(messageTexts()), joined({row.message}));
        EXPECT_EQ(stayed, row.dialogStays);
        EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
        EXPECT_EQ(changes(before, snapshot(folder.path())), "") << "the refused study wrote files";
        EXPECT_EQ(gui.project()->isClean(), !row.unsaved);
        EXPECT_EQ(gui.mainWindow()->windowTitle(), title);
        EXPECT_TRUE(runNames(gui, "Tolerance").isEmpty());
        user.questions.clear();
        user.answers = {QMessageBox::Discard};
        gui.openProject(project);
        ASSERT_EQ(user.questions.size(), row.unsaved ? 1u : 0u) << joined(user.texts());
        EXPECT_TRUE(gui.project()->hasValidHorn());
    }
}

// Every launcher checks its run name against what a folder name can be: a name of 300 characters
// (or 256 bytes in UTF-8) is refused in the name check with the reason, before anything is
// written; a folder name of 255 bytes, blanks and letters of any script are fine; and a run whose
// folder cannot be made stops with the reason, writing nothing.
TEST_F(LaunchLimits, EveryLauncherChecksItsRunNameAgainstWhatAFolderNameCanBe)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString tooLong(300, 'a');
    const QString tooManyBytes = QString(128, QChar(0xE4));  // 256 bytes in UTF-8
    // The optimisation launcher needs the project's optimisation manager, saved with the project.
    gui.project()->ensureOptimiser();
    gui.project()->undoStack()->resetClean();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean()) << joined(user.texts());
    // (Analyse Horn saves the project after its launcher whatever the launcher did: the data folder
    // shows what a launch wrote.)
    const auto before = snapshot(dataFolder().absolutePath());
    struct Launcher {
        const char* kind;
        QString title, firstName;
    };
    const Launcher launchers[] = {{"analysis", "Analysis Settings", "Analysis_0001"},
                                  {"tolerance", "Tolerance Settings", "Tolerance_0001"},
                                  {"optimisation", "Optimisation Settings", "Optimise_0001"}};
    for (const Launcher& launcher : launchers) {
        SCOPED_TRACE(launcher.kind);
        for (const QString& name : {tooLong, tooManyBytes}) {
            user.questions.clear();
            user.answers = {QMessageBox::No};
            bool okEnabled = true;
            ModalAnswers answers;
            const auto typeName = [&](QLineEdit* field, QDialogButtonBox* buttons) {
                typeInto(field, name, Qt::Key_Tab);
                settle();
                okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
                press(buttons->button(QDialogButtonBox::Ok));
                settle();
                buttons->button(QDialogButtonBox::Cancel)->click();
            };
            answers.once<analysis::AnalysisStart>(
                [&](analysis::AnalysisStart& d) { typeName(d.nameEdit(), d.buttonBox()); });
            answers.once<analysis::ToleranceDialog>(
                [&](analysis::ToleranceDialog& d) { typeName(d.nameEdit(), d.buttonBox()); });
            answers.once<optimisation::OptimStart>(
                [&](optimisation::OptimStart& d) { typeName(d.nameEdit(), d.buttonBox()); });
            bool progressShown = false;
            answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& p) {
                progressShown = true;
                p.buttonBox()->button(QDialogButtonBox::Cancel)->click();
            });
            answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& p) {
                progressShown = true;
                if (QPushButton* cancel = p.buttonBox()->button(QDialogButtonBox::Cancel))
                    cancel->click();
                p.reject();
            });
            gui.form()
                .action(launcher.kind == std::string("analysis")    ? ActionId::Analyse_horn
                        : launcher.kind == std::string("tolerance") ? ActionId::Analyse_Tolerances
                                                                    : ActionId::Optimise)
                ->trigger();
            settle();
            const int bytes = name.toUtf8().size();
            ASSERT_FALSE(user.questions.empty());
            EXPECT_EQ(user.questions[0].title, launcher.title);
            EXPECT_EQ(
                user.questions[0].text.toStdString(),
                QString("The selected %1 name cannot be a folder name: it is %2 bytes long in UTF-8, and a folder "
                        "name can have at most 255.\nSelect 'Ok' to use '%3', or 'No' to edit some more...")
                    .arg(launcher.kind)
                    .arg(bytes)
                    .arg(launcher.firstName)
                    .toStdString());
            EXPECT_FALSE(okEnabled);
            EXPECT_FALSE(progressShown) << "a run started under the refused name";
            EXPECT_EQ(changes(before, snapshot(dataFolder().absolutePath())), "") << "a refused run name wrote files";
        }
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());

    // A name of 255 bytes with blanks and letters of another script: the run's folder has it, and
    // the project opened again holds the run.
    const QString longest = "Lauf " + QString(125, QChar(0xE4)).left(125);  // 5 + 250 bytes
    ASSERT_EQ(longest.toUtf8().size(), 255);
    user.questions.clear();
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& d) {
            typeInto(d.nameEdit(), longest, Qt::Key_Tab);
            press(d.buttonBox()->button(QDialogButtonBox::Ok));
        });
        int runs = 0;
        finishRuns(answers, &runs, nullptr);
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        EXPECT_EQ(runs, 1) << joined(messageTexts());
    }
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_TRUE(QFileInfo(dataFolder().filePath(longest + "/geometry.kob")).isFile());
    EXPECT_FALSE(dataFolder().exists("geometry.kmd")) << "the run wrote into the data folder";
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    EXPECT_EQ(runNames(gui, "Analysis"), QStringList{longest});

    // The run's folder cannot be made (a file of that name lies in the data folder): each launcher
    // stops with the reason and writes nothing.
    for (const Launcher& launcher : launchers) {
        SCOPED_TRACE(launcher.kind);
        const QString blocked = dataFolder().filePath(launcher.firstName);
        writeBytes(blocked, "in the way");
        const auto held = snapshot(dataFolder().absolutePath());
        gui_test::userMessages().clear();
        user.questions.clear();
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [&](analysis::AnalysisStart& d) { d.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
        answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& d) {
            typeInto(d.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
            d.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& d) {
            d.buttonBox()->button(QDialogButtonBox::Ok)->click();
            settle();
            d.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        bool progressShown = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& p) {
            progressShown = true;
            p.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        gui.form()
            .action(launcher.kind == std::string("analysis")    ? ActionId::Analyse_horn
                    : launcher.kind == std::string("tolerance") ? ActionId::Analyse_Tolerances
                                                                : ActionId::Optimise)
            ->trigger();
        settle();
        EXPECT_FALSE(progressShown);
        const QString reason = "The folder " + nativePath(blocked) + " of the run \"" + launcher.firstName +
                               "\" cannot be made: File exists";
        const QString title = launcher.kind == std::string("analysis")    ? "ZORAL: "
                              : launcher.kind == std::string("tolerance") ? "Tolerance analysis failed: An error "
                                                                            "occurred during the tolerance analysis!\n"
                                                                          : "Optimising: ";
        EXPECT_EQ(joined(messageTexts()), joined({title + reason}));
        EXPECT_EQ(changes(held, snapshot(dataFolder().absolutePath())), "") << "a run without its folder wrote files";
        EXPECT_FALSE(runNames(gui, "Analysis").contains(launcher.firstName));
        EXPECT_FALSE(runNames(gui, "Tolerance").contains(launcher.firstName));
        EXPECT_FALSE(runNames(gui, "Optimisation").contains(launcher.firstName));
        QFile::remove(blocked);
    }
}

// A run's comment is the user's text: its runs of blanks and its line breaks are saved and come
// back as they were when the project is opened again, and the next save writes the same bytes.
TEST_F(LaunchLimits, ARunsCommentKeepsItsBlanksThroughASaveAndAnOpen)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString comment = "a  b\nline2    end\n\n  indented\ttab ";
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& d) {
            d.commentEdit()->setFocus();
            QTest::keyClicks(d.commentEdit(), "a  b");
            QTest::keyClick(d.commentEdit(), Qt::Key_Return);
            QTest::keyClicks(d.commentEdit(), "line2    end");
            QTest::keyClick(d.commentEdit(), Qt::Key_Return);
            QTest::keyClick(d.commentEdit(), Qt::Key_Return);
            QTest::keyClicks(d.commentEdit(), "  indented\ttab ");
            press(d.buttonBox()->button(QDialogButtonBox::Ok));
        });
        int runs = 0;
        finishRuns(answers, &runs, nullptr);
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        ASSERT_EQ(runs, 1) << joined(messageTexts());
    }
    analysis::ProjectSetup* setup = gui.results().resultsTree()->setup();
    ASSERT_EQ(setup->comment("Analysis_0001").toStdString(), comment.toStdString());
    const QByteArray saved = bytesOf(projectFile());
    ASSERT_NO_FATAL_FAILURE(reopen(gui));
    EXPECT_EQ(gui.results().resultsTree()->setup()->comment("Analysis_0001").toStdString(), comment.toStdString());
    gui.project()->undoStack()->resetClean();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_EQ(bytesOf(projectFile()).toStdString(), saved.toStdString());
}
