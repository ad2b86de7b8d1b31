// app_failed_launch_test.cpp — what a launch leaves, through the main window with the real
// zoral-analysis and the example project: a tolerance past what the horn can take is refused at
// entry naming its limit, and a tolerance study or an optimisation whose run fails leaves neither a
// run folder nor a run in the results, and the project as it was.
#include "AnalysisManager.h"
#include "AnalysisStartModel.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "Horn.h"
#include "HornProject.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "ProjectSetup.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>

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

    // How an optimisation launched from the main window ended: its progress dialog's label when it
    // had ended, and whether it then offered OK (a run that ended well) or only Close.
    struct Ended {
        bool seen = false, okOffered = false;
        QString label;
    };

    // Analysis > Optimise... on the example prepared for an optimisation: More... sets the
    // derivative accuracy as typed, each analysis gets one frequency step, the run five iterations.
    // The progress dialog is closed once the run has ended (OK, or Close when it failed).
    Ended optimise(ZoralGUI& gui, const QString& accuracy)
    {
        ModalAnswers answers;
        answers.once<optimisation::OptimSettings>([accuracy](optimisation::OptimSettings& settings) {
            typeInto(settings.derivativeAccuracyField()->lineEdit(), accuracy, Qt::Key_Tab);
            settings.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
            launcher.moreButton()->click();
            analysis::AnalysisStartModel* model = launcher.analysesModel();
            for (int r = 0; r < model->rowCount(); ++r)
                model->setData(model->index(r, 1), 1, Qt::EditRole);
            launcher.iterationsBox()->setValue(5);
            emit launcher.iterationsBox()->editingFinished();
            press(launcher.buttonBox()->button(QDialogButtonBox::Ok));
        });
        Ended ended;
        answers.every<analysis::ProgressOptimisation>([&ended](analysis::ProgressOptimisation& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (ended.seen || (!progress.failed() && !ok->isEnabled()))
                return;
            ended.seen = true;
            ended.okOffered = ok->isEnabled();
            ended.label = progress.findChild<QLabel*>("labelProgressBar")->text();
            progress.buttonBox()->button(ended.okOffered ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // A launcher whose run left nothing stays open for another try: it is then cancelled.
        bool cancelled = false;
        answers.every<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
            if (!ended.seen || cancelled)
                return;
            cancelled = true;
            QTimer::singleShot(0, &launcher,
                               [&launcher] { press(launcher.buttonBox()->button(QDialogButtonBox::Cancel)); });
        });
        user.answers.push_back(QMessageBox::Ok);  // the changed project is saved before the run
        gui.form().action(ActionId::Optimise)->trigger();
        settle();
        user.answers.clear();
        return ended;
    }

    // Whether text starts with zoral-analysis's report of a horn mesh that crosses itself at a point
    // of the example's exterior leg from (0, 33 mm) back along the axis, rho = 33 mm + slope z:
    // within the half unit of the report's last digit and a little more for the wall's own width.
    static bool crossesExteriorAt(const QString& text, double slope)
    {
        static const QRegularExpression report(
            "^The horn mesh crosses itself at \\(z,rho\\) = "
            "\\(([-0-9.E+]+) m, ([-0-9.E+]+) m\\)\\.");
        const QRegularExpressionMatch m = report.match(text);
        if (!m.hasMatch())
            return false;
        const double z = m.captured(1).toDouble() * 1e3, rho = m.captured(2).toDouble() * 1e3;
        return z < 0 && std::fabs(rho - (33.0 + slope * z)) < 0.2;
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

// The example horn's smallest radius is 9.5 mm (its feed): a radial tolerance of that radius or more
// would leave a perturbed horn without a wall and is refused naming the horn's limit, and so is
// 1e308. Its teeth, 0.666667 mm wide, bound no length (a tooth drawn away joins two slots): only a
// length no sample can hold is refused.
TEST_F(FailedLaunch, AToleranceBeyondWhatTheHornCanTakeIsRefusedWithItsLimit)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    struct Entry {
        const char* field;
        QString typed, refusal;  // empty: taken
    };
    const QString radial = " takes a number above 0.0 mm and below 9.5 mm.";
    const QString longitudinal = " takes a number above 0.0 mm and below 1.2987E+101 mm.";
    const Entry entries[] = {
        {"radial", "9.5", "9.5 mm is outside the limits: Radial tolerance" + radial},
        {"radial", "1e308", "1e308 mm is outside the limits: Radial tolerance" + radial},
        {"radial", "9.4", ""},
        {"longitudinal", "140", ""},
        {"longitudinal", "0.7", ""},
        {"longitudinal", "1e308", "1e308 mm is outside the limits: Longitudinal tolerance" + longitudinal},
        {"longitudinal", "0.66", ""},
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

// The example optimised with a relative derivative step of 0.1: its start (the flare's output
// radius at 25 mm), the forward difference at 27.5 mm and the step to 27.5 mm are analysed; the
// next difference, 2.5 mm further at 30 mm, puts the flare's corrugations through the exterior
// (33 mm at the aperture) and zoral-analysis stops the run. The run stays, listed as failed with the
// reason, its best design and its summary kept: the progress dialog says so and offers only Close,
// one message tells why and where the design is, and the project keeps its own design (saved).
// Revert to optimised design takes the best design into the project, its drawing is the run's,
// and the project saved and opened again lists the run as before.
TEST_F(FailedLaunch, ARunStoppedOnAnErrorAfterItsEvaluationsIsKeptAsFailed)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    const link::ClassBasePtr flare = gui.proxy()->findObject("flare_profile", 1);
    ASSERT_TRUE(flare);
    const auto outputRadius = [&] { return flare->valueByPath("output_radius").value<kavro::Unit>().toString(); };
    ASSERT_EQ(outputRadius(), "25.0 mm");

    const Ended ended = optimise(gui, "0.1");
    ASSERT_TRUE(ended.seen) << joined(messageTexts());
    EXPECT_FALSE(ended.okOffered);
    const QString run = "Optimise_0001";
    const QString reason = gui.results().resultsTree()->setup()->failure(run);
    // The reason is the analysis's first report: the crossing, on the exterior's first leg.
    EXPECT_TRUE(crossesExteriorAt(reason, 0.12)) << reason.toStdString();
    EXPECT_EQ(ended.label, "Failed: " + reason + "\nThe best design found is kept under Results.");
    EXPECT_EQ(joined(messageTexts()),
              ("Optimising: The optimisation stopped on an error: " + reason +
               "\nThe best design it found is kept under Results as Optimise_0001, marked as failed, with its "
               "summary: Revert to optimised design takes it into the project.")
                  .toStdString());

    // Listed, marked, with every file of a run; the project's own design is the one it had.
    EXPECT_EQ(runs(gui), QStringList{"Optimisation " + run});
    EXPECT_EQ(runFolders(gui), QStringList{run});
    const QDir folder(dataFolder(gui).filePath(run));
    for (const char* file : {"geometry_orig.kob", "geometry_orig.svg", "geometry.kmd", "geometry.kob", "geometry.svg",
                             "optim_summary.osm", "optim_iteration.opd"})
        EXPECT_TRUE(QFileInfo(folder.filePath(file)).isFile()) << file;
    analysis::AnalysisManager& tree = *gui.results().resultsTree();
    const QModelIndex row = findRow(tree.model(), {}, "Optimisation");
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), run + " (failed)");
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), "Stopped on an error: " + reason);
    EXPECT_EQ(outputRadius(), "25.0 mm");
    EXPECT_TRUE(gui.project()->isClean());

    // The summary's optimum is the best point seen, which is not the start, and the run's objects hold it.
    const QString summary = QString::fromUtf8(bytesOf(folder.filePath("optim_summary.osm")));
    const QRegularExpressionMatch optimum = QRegularExpression("\\n +1 +a +25\\.0000 +([0-9.]+) ").match(summary);
    ASSERT_TRUE(optimum.hasMatch()) << summary.toStdString();
    const double best = optimum.captured(1).toDouble();
    EXPECT_DOUBLE_EQ(best, 27.5);
    EXPECT_TRUE(
        QString::fromUtf8(bytesOf(folder.filePath("geometry.kob")))
            .contains(QRegularExpression("flare_profile +linear_profile *\\n\\(\\n[^)]*output_radius +: 27\\.5 mm")));
    EXPECT_NE(bytesOf(folder.filePath("geometry.svg")), bytesOf(folder.filePath("geometry_orig.svg")));

    // Revert to optimised design: the project takes the best design, drawn as the run drew it.
    gui_test::userMessages().clear();
    ASSERT_NO_FATAL_FAILURE(pickFromTree(tree, "Optimisation", {}, "Revert to optimised design"));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    const link::ClassBasePtr reverted = gui.proxy()->findObject("flare_profile", 1);
    ASSERT_TRUE(reverted);
    EXPECT_EQ(reverted->valueByPath("output_radius").value<kavro::Unit>().toString(), "27.5 mm");
    const QString drawn = dir.filePath("reverted.svg");
    user.files = {drawn};
    gui.form().action(ActionId::Export_SVG)->trigger();
    settle();
    EXPECT_EQ(bytesOf(drawn), bytesOf(folder.filePath("geometry.svg")));

    // Saved and opened again: the run is listed as it was, marked and with its reason.
    const QString saved = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean()) << user.asked();
    const QByteArray written = bytesOf(saved);
    user.questions.clear();
    gui.openProject(saved);
    ASSERT_TRUE(user.questions.empty()) << user.asked();
    EXPECT_EQ(runs(gui), QStringList{"Optimisation " + run});
    EXPECT_EQ(gui.results().resultsTree()->setup()->failure(run), reason);
    const QModelIndex again = findRow(gui.results().resultsTree()->model(), {}, "Optimisation");
    ASSERT_TRUE(again.isValid());
    EXPECT_EQ(again.data(Qt::DisplayRole).toString(), run + " (failed)");
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(bytesOf(saved), written);
}

// The same launch on a horn whose exterior the flare crosses from the start: the first evaluation
// is stopped, nothing was found, and the run leaves no folder and no entry; the project's files stay
// as they were saved for the run.
TEST_F(FailedLaunch, ARunStoppedAtItsFirstEvaluationLeavesNoRunBehind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString project = copyExampleProject(dir.path());
    // 15 mm at 100 mm behind the aperture: the flare's first corrugations (10.5 mm and 5.9 mm deep) reach past it.
    replaceInObjectFile(project, "-1.00000E+02    2.10000E+01", "-1.00000E+02    1.50000E+01");
    gui.openProject(project);
    ASSERT_TRUE(user.questions.empty()) << user.asked();
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    gui_test::userMessages().clear();

    const Ended ended = optimise(gui, "0.1");
    ASSERT_TRUE(ended.seen) << joined(messageTexts());
    EXPECT_FALSE(ended.okOffered);
    // The reason first, the analysis's report of the crossing; the program's closing error after it.
    const QString failed = "Failed: WARNING: ";
    ASSERT_TRUE(ended.label.startsWith(failed)) << ended.label.toStdString();
    EXPECT_TRUE(crossesExteriorAt(ended.label.mid(failed.size()), 0.18)) << ended.label.toStdString();
    EXPECT_TRUE(
        ended.label.endsWith(" WARNING: Error during analysis - optimisation stopped! Iteration stopped!\n"
                             "ERROR: Not able to execute message."))
        << ended.label.toStdString();
    EXPECT_EQ(joined(messageTexts()), ("ZORAL: " + ended.label.mid(QString("Failed: ").size())).toStdString());
    EXPECT_TRUE(runFolders(gui).isEmpty()) << joined(runFolders(gui));
    EXPECT_TRUE(runs(gui).isEmpty()) << joined(runs(gui));
    EXPECT_TRUE(gui.project()->isClean());
}

// An optimisation zoral-analysis refuses before its first evaluation, a variable whose start (the
// flare's output radius, 25 mm) lies below its lower bound: the progress dialog and the one message
// tell the reason first, the program's closing error after it; no run is left.
TEST_F(FailedLaunch, ARunRefusedBeforeItsFirstEvaluationTellsTheReasonFirst)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    optimisation::VariableModel* variables = gui.project()->variableModel();
    using V = optimisation::VariableModel;
    // The model takes an entry as an undo command (and answers false, the cell's edit being over).
    variables->setData(variables->index(0, V::kUpperBound), 40.0, Qt::EditRole);
    variables->setData(variables->index(0, V::kLowerBound), 26.0, Qt::EditRole);
    ASSERT_EQ(variables->data(variables->index(0, V::kLowerBound), Qt::DisplayRole).toString(), "26.0");
    gui_test::userMessages().clear();

    const Ended ended = optimise(gui, "1e-7");
    ASSERT_TRUE(ended.seen) << joined(messageTexts());
    EXPECT_FALSE(ended.okOffered);
    const QString reason =
        "WARNING: Initial value optim. parameter a < lower bound\nERROR: Not able to execute message.";
    EXPECT_EQ(ended.label.toStdString(), ("Failed: " + reason).toStdString());
    EXPECT_EQ(joined(messageTexts()), ("ZORAL: " + reason).toStdString());
    EXPECT_TRUE(runFolders(gui).isEmpty()) << joined(runFolders(gui));
    EXPECT_TRUE(runs(gui).isEmpty()) << joined(runs(gui));
}
