// launch_e2e_test.cpp — an optimisation run end to end with the real zoral-analysis: the example
// project opened in zoral, the flare's aperture radius and length as variables in the variable
// table, a return-loss and an on-axis directivity goal added through the goal wizard, a short least-squares run
// launched from the optimise action, followed in the progress dialog (its picture kept) and stopped with the best
// design kept; the run's files in its folder, its element in the results tree, the analysis program's summary in the
// summary window, and the saved project analysed again by zoral-analysis alone gives the figures the summary reported
// for the best design.
#include "AnalysisManager.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationSummary.h"
#include "PageOptimGoals.h"
#include "ProgressOptimisation.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QErrorMessage>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <tuple>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;

namespace {

// The figures of the best design as the summary's table of residuals reports them: the goal's
// title and the achieved value.
std::vector<std::pair<std::string, double>> achievedFigures(const std::string& summary)
{
    std::vector<std::pair<std::string, double>> rows;
    const std::size_t at = summary.find("Table of Residuals:");
    if (at == std::string::npos)
        return rows;
    static const std::regex row(
        "^ +[0-9]+ +(.{30}) *([-0-9.]+)[a-zA-Z% ]* +([-0-9.]+)[a-zA-Z% ]* +([-0-9.]+)[a-zA-Z% ]* +([-0-9.E+]+) "
        "+([-0-9.E+]+)");
    for (const std::string& line : zoral_test::lines(summary.substr(at))) {
        std::smatch m;
        if (std::regex_search(line, m, row))
            rows.emplace_back(m[1].str(), std::stod(m[4].str()));
    }
    return rows;
}

struct OptimiseEndToEnd : ::testing::Test {
    OptimiseEndToEnd()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    void SetUp() override
    {
#ifdef ZORAL_OPTIM_E2E_UNDER_XVFB
        // The run is made once, on the X server, where the progress dialog's picture is real.
        if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
            GTEST_SKIP() << "runs under Xvfb as gui_optim_e2e_xvfb";
#endif
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(OptimiseEndToEnd, LeastSquaresRunStoppedKeepsTheBestDesignWhichReanalysesToTheReportedFigures)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1200, 800);
    const QString projectFile = app_test::copyExampleProject(dir.path());
    gui.openProject(projectFile);
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    std::shared_ptr<ZoralProxy> proxy = gui.proxy();
    HornProject& project = *gui.project();

    // The variables: the flare's aperture radius and length, bound as the property table binds
    // them, with bounds that keep the corrugations inside the exterior wall.
    project.ensureOptimiser();
    const ClassBasePtr flare = proxy->findObject("flare_profile", 1);
    ASSERT_TRUE(flare);
    optimisation::VariableModel* variables = project.variableModel();
    variables->createVariable("a", "output_radius", flare);
    variables->createVariable("l", "length", flare);
    ASSERT_EQ(variables->rowCount(), 2);
    using V = optimisation::VariableModel;
    for (auto [row, lower, upper] : {std::tuple{0, 20.0, 26.0}, std::tuple{1, 80.0, 120.0}}) {
        EXPECT_EQ(variables->index(row, V::kType).data().toString(), "Explicit");
        variables->setData(variables->index(row, V::kLowerBound), QVariant::fromValue(kavro::Real(lower)));
        variables->setData(variables->index(row, V::kUpperBound), QVariant::fromValue(kavro::Real(upper)));
    }
    EXPECT_EQ(variables->index(0, V::kId).data().toString(), "a");
    EXPECT_EQ(variables->index(1, V::kParameter).data().toString(), "length");

    // The goals, through the goal wizard of the Goals page: the return loss and the on-axis
    // directivity of the project's analysis, both as high as they can be.
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    ASSERT_NE(goals, nullptr);
    for (auto [type, goal] : {std::pair{1, 40.0}, std::pair{4, 24.0}}) {
        goals->actionAddGoal();
        optimisation::GoalWizard& wizard = goals->wizard();
        ASSERT_TRUE(wizard.isVisible()) << gui_test::userMessages().size();
        wizard.typePage()->button(type)->click();
        wizard.next();
        wizard.next();
        ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
        wizard.findChild<TRealLineEdit*>("goalEdit")->setReal(kavro::Real(goal));
        wizard.findChild<QRadioButton*>("maximiseButton")->click();
        wizard.accept();
    }
    const ClassBasePtr manager = project.optimisationManager();
    ASSERT_TRUE(manager);
    const std::vector<ClassBasePtr> groups = analysis::referencesAt(manager, "goals");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->type(), "goals_source_return_loss");
    EXPECT_EQ(groups[1]->type(), "optimisation_goals_radiation_pattern");
    EXPECT_EQ(project.stage(), 400);

    const QString screenshots = SCREENSHOT_DIR;
    QDir().mkpath(screenshots);
    app_test::ModalAnswers answers;
    answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
        EXPECT_EQ(launcher.nameEdit()->text(), "Optimise_0001");
        EXPECT_EQ(launcher.algorithmBox()->currentText(), "minmax");
        launcher.algorithmBox()->setCurrentText("least_squares");
        // One frequency keeps the run short.
        analysis::AnalysisStartModel* model = launcher.analysesModel();
        ASSERT_EQ(model->rowCount(), 1);
        model->setData(model->index(0, 1), 1, Qt::EditRole);
        launcher.iterationsBox()->setValue(40);
        emit launcher.iterationsBox()->editingFinished();
        launcher.commentEdit()->setPlainText("aperture radius and flare length");
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    // A project changed by the launcher's settings is saved first.
    user.answers.push_back(QMessageBox::Ok);
    QString log;
    int iterationsSeen = 0;
    bool stopped = false, pictured = false;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        iterationsSeen = std::max(iterationsSeen, progress.progressBar()->value());
        if (!stopped && iterationsSeen >= 2) {
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            pictured = progress.grab().save(screenshots + "/optimisation_progress.png");
            stopped = true;
            progress.stopButton()->click();
            return;
        }
        if (ok->isEnabled()) {
            log = progress.log()->toPlainText();
            ok->click();
        }
    });
    gui.form().action(ActionId::Optimise)->trigger();
    EXPECT_TRUE(stopped) << log.toStdString();
    EXPECT_TRUE(pictured);
    EXPECT_GE(iterationsSeen, 2);
    // The objective of every iteration, as the analysis program reports it.
    for (const char* line : {"===> Iteration no. 0    , Best Obj.Func. value: ", "===> Iteration no. 1    , Best Obj."})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();

    // The run's folder.
    const QDir data(dir.filePath("horn.zoral_data"));
    const QDir run(data.filePath("Optimise_0001"));
    for (const char* file : {"geometry_orig.kob", "geometry_orig.svg", "geometry.kmd", "optim_summary.osm",
                             "optim_iteration.opd", "geometry.kob", "geometry.svg"})
        EXPECT_TRUE(run.exists(file)) << file;
    QFile kmd(run.filePath("geometry.kmd"));
    ASSERT_TRUE(kmd.open(QIODevice::ReadOnly));
    const QByteArray commands = kmd.readAll();
    EXPECT_TRUE(commands.startsWith("files read all geometry_orig.kob\n")) << commands.toStdString();
    EXPECT_TRUE(commands.contains("get_optimum")) << commands.toStdString();
    const int write = commands.indexOf("files write all geometry.kob\n");
    EXPECT_GT(write, 0) << commands.toStdString();
    if (commands.contains("QUIT")) {
        EXPECT_LT(write, commands.indexOf("QUIT")) << commands.toStdString();
    }

    // The results tree: the run with its files; the summary window shows the summary file.
    analysis::AnalysisManager* tree = gui.results().resultsTree();
    const QDomElement element = tree->setup()->findElement("Optimise_0001");
    EXPECT_EQ(element.attribute("comment"), "aperture radius and flare length");
    QStringList children;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    children.sort();
    EXPECT_EQ(children, QStringList({"GeometryOptim", "GeometryOrig", "OptimIteration", "OptimSummary"}));
    const std::string summary = zoral_test::read_text(run.filePath("optim_summary.osm").toStdString());
    tree->refreshAndExpand();
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    tree->findAction("showOptimisationSummary")->trigger();
    analysis::OptimisationSummary* shown = nullptr;
    for (QMdiSubWindow* w : tree->analysisViewer()->subWindowList())
        if (auto* s = qobject_cast<analysis::OptimisationSummary*>(w->widget()))
            shown = s;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toPlainText().toStdString(), summary);
    EXPECT_TRUE(shown->windowTitle().endsWith("Optimisation summary: " + run.filePath("optim_summary.osm")))
        << shown->windowTitle().toStdString();

    // The best design, taken over: the flare in the saved project is the one the summary reports.
    const std::vector<std::pair<std::string, double>> figures = achievedFigures(summary);
    ASSERT_EQ(figures.size(), 2u) << summary;
    EXPECT_EQ(figures[0].first.substr(0, 12), "Return Loss.") << summary;
    // (the project's own mirror object of the profile, read back from the analysis program)
    const double a = flare->valueByPath("output_radius").value<kavro::Unit>().value();
    const double l = flare->valueByPath("length").value<kavro::Unit>().value();
    EXPECT_TRUE(a >= 0.020 - 1e-12 && a <= 0.026 + 1e-12) << a;
    EXPECT_TRUE(l >= 0.080 - 1e-12 && l <= 0.120 + 1e-12) << l;
    EXPECT_FALSE(std::abs(a - 0.025) < 1e-9 && std::abs(l - 0.1) < 1e-9) << "the flare moved";
    EXPECT_EQ(gui.project()->undoStack()->isClean(), true);

    // zoral-analysis alone on the saved project: the best design's return loss as the summary
    // reported it. The goals' analysis writes no result file any more, so its beam parameters come
    // from the saved objects analysed once more with a result file.
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const std::filesystem::path folder = dir.path().toStdString();
    const zoral_test::RunResult again =
        zoral_test::run_in(folder, {projectFile.toStdString(), "again.out", "again.log"}, options);
    ASSERT_EQ(again.exit_status, 0) << again.out << zoral_test::read_text(folder / "horn.zoral_data/geometry.kob");
    const std::string out = zoral_test::read_text(folder / "again.out");
    EXPECT_EQ(out.find(" WARNING"), std::string::npos) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(\n #1/1 +14\.000 GHz +72/72\+ext +([-0-9.]+) dB\n)"))) << out;
    EXPECT_NEAR(figures[0].second, std::stod(m[1].str()), 0.006) << summary << out;

    std::ofstream(folder / "beam.kmd") << "files read all horn.zoral_data/geometry.kob\n"
                                          "command object horn1 set ( output_file_name : \"beam.edi\" )\n"
                                          "command object horn1 get_modes\n"
                                          "quit\n";
    const zoral_test::RunResult beam = zoral_test::run_in(folder, {"beam.kmd", "beam.out", "beam.log"}, options);
    ASSERT_EQ(beam.exit_status, 0) << beam.out;
    const std::string beamOut = zoral_test::read_text(folder / "beam.out");
    ASSERT_TRUE(std::regex_search(beamOut, m, std::regex(R"(\n +14\.000 GHz +([-0-9.]+) dB +([-0-9.]+) dBi)")))
        << beamOut;
    EXPECT_NEAR(figures[0].second, std::stod(m[1].str()), 0.006) << summary << beamOut;
    EXPECT_NEAR(figures[1].second, std::stod(m[2].str()), 0.006) << summary << beamOut;
}

namespace {

// The refusal of the manager's mutation probability of 1, naming the manager.
std::string mutationRefused(const HornProject& project)
{
    return "Error when writing objects to analysis module\n"
           "zoral-analysis refuses the ga_mutation_probability of " +
           project.optimisationManager()->name() +
           " (optimisation_manager):\n"
           "ERROR: GA mutation probability must be in [0,1[ ga_mutation_probability 1 is not less than 1  ERROR: Not "
           "able to "
           "execute message.  ERROR: Not able to execute message.  ERROR: Could not send message  ";
}

}  // namespace

// A mutation probability of 1 put into the launcher's advanced settings' field is refused there
// with the field's limits, the analysis program's; held by the manager all the same (as after a
// write it refused), the analysis program refuses it when the launch saves the project first: the
// save fails with the reason, nothing is saved and no run starts.
TEST_F(OptimiseEndToEnd, AMutationProbabilityOfOneIsRefusedWhenTheLaunchSavesTheProject)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString projectFile = app_test::copyExampleProject(dir.path());
    gui.openProject(projectFile);
    ASSERT_NO_FATAL_FAILURE(app_test::prepareOptimisation(gui));
    HornProject& project = *gui.project();
    const QByteArray savedBefore = [&] {
        QFile f(dir.filePath("horn.zoral_data/geometry.kob"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    app_test::ModalAnswers answers;
    double typed = -1;
    QString refusal;
    answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
        settings.mutationField()->lineEdit()->setText("1");
        emit settings.mutationField()->lineEdit()->editingFinished();
        refusal = settings.findChild<QLabel*>("labelRefusal")->text();
        typed = analysis::realAt(project.optimisationManager(), "ga_mutation_probability");
        project.optimisationManager()->setValueByPath("ga_mutation_probability", QVariant::fromValue(kavro::Real(1.0)));
        settings.accept();
    });
    bool launcherStayedOpen = false;
    answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
        launcher.algorithmBox()->setCurrentText("genetic_algorithm");
        launcher.moreButton()->click();
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
        launcherStayedOpen = launcher.isVisible();
        launcher.reject();
    });
    bool progressShown = false;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        progressShown = true;
        progress.reject();
    });
    user.answers.push_back(QMessageBox::Ok);  // "The project must be saved before starting ..."
    gui.form().action(ActionId::Optimise)->trigger();
    EXPECT_EQ(typed, 0.05);
    EXPECT_EQ(refusal.toStdString(),
              "1 is outside the limits: Mutation probability takes a number not below 0.0 and below 1.0.");
    EXPECT_TRUE(launcherStayedOpen);
    EXPECT_FALSE(progressShown);
    EXPECT_TRUE(gui_test::userMessages().empty());
    ASSERT_EQ(user.questions.size(), 2u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[1].icon, QMessageBox::Critical);
    // The save was refused before anything of the project was replaced, and the box says so.
    EXPECT_EQ(user.questions[1].text.toStdString(),
              mutationRefused(project) + "\nThe project was not saved: nothing of it was replaced, and " +
                  dir.filePath("horn.zoral").toStdString() + " and " +
                  dir.filePath("horn.zoral_data/geometry.kob").toStdString() + " hold the project as it was before.");
    EXPECT_FALSE(project.undoStack()->isClean());
    QFile after(dir.filePath("horn.zoral_data/geometry.kob"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), savedBefore);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("Optimise_0001"));
}

// A saved project whose manager the analysis program refuses when the launch writes it: the
// launch stops with the reason instead of starting the run from the values it kept.
TEST_F(OptimiseEndToEnd, ALaunchWhoseManagerIsRefusedStopsWithTheReason)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_NO_FATAL_FAILURE(app_test::prepareOptimisation(gui));
    HornProject& project = *gui.project();
    gui.form().action(ActionId::Save)->trigger();
    ASSERT_TRUE(project.undoStack()->isClean()) << user.texts().join("\n").toStdString();
    // A value the GUI holds but the analysis program never took (as after a refused write).
    project.optimisationManager()->setValueByPath("ga_mutation_probability", QVariant::fromValue(kavro::Real(1.0)));
    app_test::ModalAnswers answers;
    answers.once<optimisation::OptimStart>(
        [](optimisation::OptimStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    bool progressShown = false;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        progressShown = true;
        progress.reject();
    });
    gui_test::userMessages().clear();
    gui.form().action(ActionId::Optimise)->trigger();
    EXPECT_FALSE(progressShown);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "Optimising");
    EXPECT_EQ(gui_test::userMessages()[0].text.toStdString(),
              "Error occured during the optimisation!\n" + mutationRefused(project));
    for (QErrorMessage* box : gui.findChildren<QErrorMessage*>())
        EXPECT_FALSE(box->isVisible()) << box->findChild<QTextEdit*>()->toPlainText().toStdString();
}
