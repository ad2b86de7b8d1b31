// app_failed_launch_test.cpp — what a launch leaves, through the main window with the real
// zoral-analysis and the example project: a tolerance past what the horn can take is refused at
// entry naming its limit, and a tolerance study or an optimisation whose run fails leaves neither a
// run folder nor a run in the results, and the project as it was.
#include "AnalysisManager.h"
#include "ChannelCom.h"
#include "Horn.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "ProjectSetup.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <signal.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

struct FailedLaunch : ExampleOpen {
    FailedLaunch() { gui_test::userMessages().clear(); }

    QDir dataFolder(ZoralGUI& gui) const { return QDir(gui.project()->fileName() + "_data"); }
    // The folders in the data folder.
    QStringList runFolders(ZoralGUI& gui) const { return dataFolder(gui).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    // The runs the results tree lists (the project set-up's run elements), by tag and name.
    QStringList runs(ZoralGUI& gui) const
    {
        QStringList names;
        const QDomElement root = gui.results().resultsTree()->setup()->document().documentElement();
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.hasAttribute("path"))
                names << e.tagName() + " " + e.attribute("name");
        return names;
    }

    // Analysis > Analyse Tolerances with the dialog driven by fill; the progress dialog answered
    // (Cancel when the run failed).
    void study(ZoralGUI& gui, std::function<void(analysis::ToleranceDialog&)> fill, bool* failed)
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>(std::move(fill));
        finishRuns(answers, nullptr, failed);
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
    }
};

}  // namespace

// The example horn's smallest radius is 9.5 mm (its feed) and its inside is 140 mm long: a radial tolerance
// of that radius or more would leave a perturbed horn without a wall, a longitudinal one of its
// length or more is no tolerance of it; both are refused naming the horn's limit, and so is 1e308.
TEST_F(FailedLaunch, AToleranceBeyondWhatTheHornCanTakeIsRefusedWithItsLimit)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    struct Entry {
        const char* field;
        QString typed, refusal;  // empty: taken
    };
    const QString radial = " takes a number above 0.0 mm and below 9.5 mm.";
    const QString longitudinal = " takes a number above 0.0 mm and below 140.0 mm.";
    const Entry entries[] = {
        {"radial", "9.5", "9.5 mm is outside the limits: Radial tolerance" + radial},
        {"radial", "1e308", "1e308 mm is outside the limits: Radial tolerance" + radial},
        {"radial", "9.4", ""},
        {"longitudinal", "140", "140 mm is outside the limits: Longitudinal tolerance" + longitudinal},
        {"longitudinal", "1e308", "1e308 mm is outside the limits: Longitudinal tolerance" + longitudinal},
        {"longitudinal", "139", ""},
    };
    QStringList seen, expected;
    study(
        gui,
        [&](analysis::ToleranceDialog& dialog) {
            for (const Entry& e : entries) {
                QLineEdit* line = e.field == std::string("radial") ? dialog.radialEdit()->lineEdit()
                                                                   : dialog.longitudinalEdit()->lineEdit();
                typeInto(line, e.typed, Qt::Key_Tab);
                seen << e.typed + " -> " + shownRefusal(dialog, "labelRefusal");
                expected << e.typed + " -> " + e.refusal;
            }
            press(dialog.buttonBox()->button(QDialogButtonBox::Cancel));
        },
        nullptr);
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(runFolders(gui).isEmpty()) << joined(runFolders(gui));
}

// A study that starts and cannot finish (zoral-analysis ends while it runs): the progress dialog
// tells why, and then no run folder is left in the data folder, no run is listed, and the project
// files are as they were; the next analysis program works in the data folder.
TEST_F(FailedLaunch, AFailedToleranceStudyLeavesNoRunBehind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString folder = dir.filePath(QString::fromUtf8("H\u00f6rner 30 GHz"));
    QDir().mkpath(folder);
    gui.openProject(copyExampleProject(folder));
    ASSERT_TRUE(user.questions.empty()) << user.asked();
    const std::map<QString, QByteArray> before = snapshot(dir.path());
    const QString firstOut = gui.proxy()->channel()->outFile();
    QString told;
    ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        typeInto(dialog.samplesEdit()->lineEdit(), "30", Qt::Key_Tab);
        press(dialog.buttonBox()->button(QDialogButtonBox::Ok));
    });
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        if (!progress.failed()) {
            // Thirty perturbed horns take far longer than the first look at the dialog.
            EXPECT_FALSE(progress.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled()) << "the study ended";
            if (const pid_t pid = analysisProgramWriting(firstOut); pid > 0)
                ::kill(pid, SIGKILL);
            return;
        }
        if (told.isEmpty()) {
            told = progress.findChild<QLabel*>()->text();
            progress.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        }
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();
    settle();
    EXPECT_EQ(told, "Failed: Lost connection to analysis engine");
    EXPECT_TRUE(runFolders(gui).isEmpty()) << joined(runFolders(gui));
    EXPECT_TRUE(runs(gui).isEmpty()) << joined(runs(gui));
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
}

// An optimisation whose launch zoral-analysis refuses (the manager's mutation probability of 1,
// a value the window holds but the program never took): the launch stops with the reason, and no
// run folder, no run and no change of the project's files are left.
TEST_F(FailedLaunch, ARefusedOptimisationLaunchLeavesNoRunBehind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    HornProject& horn = *gui.project();
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(horn.isClean()) << user.asked();
    const std::map<QString, QByteArray> before = snapshot(dir.path());
    horn.optimisationManager()->setValueByPath("ga_mutation_probability", QVariant::fromValue(kavro::Real(1.0)));

    ModalAnswers answers;
    answers.once<optimisation::OptimStart>(
        [](optimisation::OptimStart& launcher) { press(launcher.buttonBox()->button(QDialogButtonBox::Ok)); });
    bool progressShown = false;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        progressShown = true;
        progress.reject();
    });
    gui.form().action(ActionId::Optimise)->trigger();
    settle();
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(joined(messageTexts()),
              "Optimising: Error occured during the optimisation!\nError when writing objects to analysis module\n"
              "zoral-analysis refuses the ga_mutation_probability of " +
                  horn.optimisationManager()->name() +
                  " (optimisation_manager):\nERROR: GA mutation probability must be in [0,1[ ga_mutation_probability "
                  "1 is not less than 1  ERROR: Not able to execute message.  ERROR: Not able to execute message.  "
                  "ERROR: Could not send message  ");
    EXPECT_TRUE(runFolders(gui).isEmpty()) << joined(runFolders(gui));
    EXPECT_TRUE(runs(gui).isEmpty()) << joined(runs(gui));
    EXPECT_TRUE(horn.isClean());
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
}
