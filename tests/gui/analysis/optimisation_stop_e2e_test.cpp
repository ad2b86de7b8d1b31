// optimisation_stop_e2e_test.cpp — a genetic-algorithm optimisation of the example horn launched from
// the main window's Optimise action with the real zoral-analysis: Stop ends the run at the
// evaluation under way and keeps the best design, Cancel ends it and leaves the horn as it was (also
// when OK is pressed afterwards), and a horn the program refuses ends the progress dialog in a failed
// state that names the error and offers no OK.
#include "AnalysisManager.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "PageOptimGoals.h"
#include "ProgressOptimisation.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::app;

namespace {

double unitAt(const ClassBasePtr& object, const char* path)
{
    return object->valueByPath(path).value<kavro::Unit>().value();
}

// What the progress dialog showed at the end of the run, and how it was left.
struct OptimisationEnd {
    bool seen = false, okEnabled = false, closedByItself = false;
    QString label, barText, closeText, log;
    QString warningBox;  // what the dialog's warning box showed after the press, if it showed one
    int stopValue = -1, endValue = -1, barMaximum = -1, lastValue = -1;
};

enum class Press { Stop, Cancel, Nothing };

struct OptimisationStop : ::testing::Test {
    OptimisationStop()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    // The example project (its feed radius replaced when feedRadius is given), the flare's aperture
    // radius and length as variables, a return-loss goal, and a small genetic algorithm.
    void setUpProject(ZoralGUI& gui, const char* feedRadius = nullptr)
    {
        const QString project = app_test::copyExampleProject(dir.path());
        if (feedRadius) {
            QFile file(dir.filePath("horn.zoral_data/geometry.kob"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray objects = file.readAll();
            file.close();
            const int at = objects.indexOf("radius           : 9.5 mm");
            ASSERT_GT(at, 0);
            objects.replace(at, 25, QByteArray("radius           : ") + feedRadius + " mm");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(objects);
        }
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        HornProject& p = *gui.project();
        p.ensureOptimiser();
        flare = gui.proxy()->findObject("flare_profile", 1);
        ASSERT_TRUE(flare);
        optimisation::VariableModel* variables = p.variableModel();
        variables->createVariable("a", "output_radius", flare);
        variables->createVariable("l", "length", flare);
        using V = optimisation::VariableModel;
        for (auto [row, lower, upper] : {std::tuple{0, 20.0, 26.0}, std::tuple{1, 80.0, 120.0}}) {
            variables->setData(variables->index(row, V::kLowerBound), QVariant::fromValue(kavro::Real(lower)));
            variables->setData(variables->index(row, V::kUpperBound), QVariant::fromValue(kavro::Real(upper)));
        }
        optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
        ASSERT_NE(goals, nullptr);
        goals->actionAddGoal();
        optimisation::GoalWizard& wizard = goals->wizard();
        ASSERT_TRUE(wizard.isVisible());
        wizard.typePage()->button(1)->click();
        wizard.next();
        wizard.next();
        wizard.findChild<TRealLineEdit*>("goalEdit")->setReal(kavro::Real(40.0));
        wizard.findChild<QRadioButton*>("maximiseButton")->click();
        wizard.accept();
        const ClassBasePtr manager = p.optimisationManager();
        ASSERT_TRUE(manager);
        // 20 + 10 x 12 evaluations in all.
        analysis::setIntegerAt(manager, "ga_population_size", 20);
        analysis::setIntegerAt(manager, "ga_generations", 10);
        radius = unitAt(flare, "output_radius");
        length = unitAt(flare, "length");
    }
    // Runs the Optimise action with the genetic algorithm on one frequency; press is given from the
    // third evaluation on, during a mode matching, with the dialog caught up with the program; then
    // OK is pressed as soon as it is offered, or Close when the run failed.
    OptimisationEnd optimise(ZoralGUI& gui, Press press)
    {
        app_test::ModalAnswers answers;
        // A run that did not end well leaves the launcher open for another try: it is then closed.
        bool launched = false;
        answers.every<optimisation::OptimStart>([&launched](optimisation::OptimStart& launcher) {
            if (launched) {
                launcher.reject();
                return;
            }
            launched = true;
            QTimer::singleShot(0, &launcher, [&launcher] {
                launcher.algorithmBox()->setCurrentText("genetic_algorithm");
                analysis::AnalysisStartModel* model = launcher.analysesModel();
                model->setData(model->index(0, 1), 1, Qt::EditRole);
                launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
            });
        });
        user.answers.push_back(QMessageBox::Ok);  // save the changed project first
        OptimisationEnd end;
        bool pressed = false;
        answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            QPushButton* cancel = progress.buttonBox()->button(QDialogButtonBox::Cancel);
            if (end.seen)
                return;
            // Pressed while the evaluation's mode matching reports its modules: the request arrives
            // inside the analysis, which must not lose it among its own reports.
            const auto matching = [&progress] {
                const QString lastLine = progress.log()->toPlainText().trimmed().section('\n', -1);
                return lastLine.contains(QRegularExpression(" #1/1 .* [0-9]+/72 ")) && !lastLine.contains("72/72");
            };
            if (!pressed && press != Press::Nothing && progress.progressBar()->value() >= 3 && matching() &&
                !ok->isEnabled()) {
                // The dialog may be behind the program: the program is held while the dialog
                // reads what it had sent, so that the press meets it where the dialog shows it, in
                // the evaluation after the last one shown (else the press waits for another look).
                app_test::HeldAnalysisProgram held(gui);
                if (!held.catchUp() || !matching() || ok->isEnabled())
                    return;
                pressed = true;
                end.stopValue = end.lastValue = progress.progressBar()->value();
                // How far the run still goes, also when the dialog closes by itself.
                QObject::connect(progress.progressBar(), &QProgressBar::valueChanged, &progress,
                                 [&end](int value) { end.lastValue = std::max(end.lastValue, value); });
                (press == Press::Stop ? progress.stopButton() : cancel)->click();
                // A warning box the dialog shows from now on is one the user would have to click away.
                if (auto* text = progress.warningWindow()->findChild<QTextEdit*>())
                    QObject::connect(text, &QTextEdit::textChanged, &progress,
                                     [&end, text] { end.warningBox = text->toPlainText(); });
                return;
            }
            const bool failed = cancel->isEnabled() && cancel->text() == "Close";
            if (!ok->isEnabled() && !failed)
                return;
            end.seen = true;
            end.okEnabled = ok->isEnabled();
            end.label = progress.findChild<QLabel*>("labelProgressBar")->text();
            end.barText = progress.progressBar()->text();
            end.endValue = progress.progressBar()->value();
            end.barMaximum = progress.progressBar()->maximum();
            end.closeText = cancel->text();
            end.log = progress.log()->toPlainText();
            (ok->isEnabled() ? ok : cancel)->click();
        });
        gui.form().action(ActionId::Optimise)->trigger();
        end.closedByItself = !end.seen;
        return end;
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    ClassBasePtr flare;
    double radius = 0, length = 0;
};

}  // namespace

TEST_F(OptimisationStop, StopEndsTheGeneticAlgorithmAtTheEvaluationUnderWay)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpProject(gui);
    if (HasFatalFailure())
        return;
    const OptimisationEnd end = optimise(gui, Press::Stop);
    ASSERT_TRUE(end.seen) << "the dialog closed by itself";
    EXPECT_TRUE(end.okEnabled);
    ASSERT_GE(end.stopValue, 3);
    // The evaluations made after Stop: at most the one under way (far from the 140 of the whole run).
    EXPECT_LE(end.endValue - end.stopValue, 1) << end.log.toStdString();
    EXPECT_LE(end.lastValue - end.stopValue, 1) << end.log.toStdString();
    EXPECT_FALSE(end.log.contains("generations reached")) << end.log.toStdString();
    EXPECT_EQ(end.label, "Stopped; the best design so far is kept:");
    EXPECT_EQ(end.warningBox.toStdString(), "");  // the stop the user asked for is no warning
    EXPECT_LT(end.endValue, end.barMaximum);
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    // Stop keeps the run and its best design.
    EXPECT_TRUE(QDir(dir.filePath("horn.zoral_data")).exists("Optimise_0001/geometry.kob"));
    EXPECT_TRUE(gui.proxy()->channel()->isConnected());
}

TEST_F(OptimisationStop, CancelEndsTheRunAndLeavesTheHornAsItWas)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpProject(gui);
    if (HasFatalFailure())
        return;
    const OptimisationEnd end = optimise(gui, Press::Cancel);
    // The dialog ends by itself once the run has stopped: there is no OK to press.
    EXPECT_TRUE(end.closedByItself) << end.log.toStdString();
    EXPECT_GE(end.stopValue, 3);
    // At most the evaluation under way (of 140).
    EXPECT_LE(end.lastValue - end.stopValue, 1) << end.log.toStdString();
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("Optimise_0001"));
    // The horn, in the GUI and in the analysis program, as before the run.
    EXPECT_DOUBLE_EQ(unitAt(flare, "output_radius"), radius);
    EXPECT_DOUBLE_EQ(unitAt(flare, "length"), length);
    gui.proxy()->readObject({flare});
    EXPECT_DOUBLE_EQ(unitAt(flare, "output_radius"), radius);
    EXPECT_DOUBLE_EQ(unitAt(flare, "length"), length);
    // The link is free for ordinary requests.
    EXPECT_TRUE(gui.proxy()->objectExists("horn1"));
}

// The analyses' errors during an optimisation arrive as warnings; the run's own failure must still
// arrive as an error, which ends the dialog (before, it joined the warnings and the dialog waited).
TEST_F(OptimisationStop, RefusedHornEndsTheDialogFailedWithTheProgramsError)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpProject(gui, "9.0");
    if (HasFatalFailure())
        return;
    const OptimisationEnd end = optimise(gui, Press::Nothing);
    ASSERT_TRUE(end.seen) << "the dialog closed by itself";
    EXPECT_FALSE(end.okEnabled);
    EXPECT_EQ(end.closeText, "Close");
    EXPECT_TRUE(end.label.startsWith("Failed: ")) << end.label.toStdString();
    EXPECT_TRUE(end.label.contains("must match the output radius")) << end.label.toStdString();
    EXPECT_EQ(end.barText, "Failed");
    EXPECT_LT(end.endValue, end.barMaximum);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("Optimise_0001"));
    EXPECT_DOUBLE_EQ(unitAt(flare, "output_radius"), radius);
    EXPECT_TRUE(gui.proxy()->channel()->isConnected());
}
