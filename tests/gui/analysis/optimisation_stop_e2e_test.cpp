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
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "PageOptimGoals.h"
#include "ProgressOptimisation.h"
#include "TabStates.h"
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
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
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
    // The launcher of Analysis > Optimise answered: the genetic algorithm on one frequency, Ok. A run
    // that did not end well leaves the launcher open for another try: it is then closed. The changed
    // project is saved first.
    void answerTheLauncher(app_test::ModalAnswers& answers)
    {
        auto launched = std::make_shared<bool>(false);
        answers.every<optimisation::OptimStart>([launched](optimisation::OptimStart& launcher) {
            if (*launched) {
                launcher.reject();
                return;
            }
            *launched = true;
            QTimer::singleShot(0, &launcher, [&launcher] {
                launcher.algorithmBox()->setCurrentText("genetic_algorithm");
                analysis::AnalysisStartModel* model = launcher.analysesModel();
                model->setData(model->index(0, 1), 1, Qt::EditRole);
                launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
            });
        });
        user.answers.push_back(QMessageBox::Ok);
    }
    OptimisationEnd optimise(ZoralGUI& gui, Press press)
    {
        app_test::ModalAnswers answers;
        answerTheLauncher(answers);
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

namespace {

// The relative error of a value written with six significant digits (the iteration data file) and
// with eight (the iteration log).
constexpr double kSixDigits = 5e-6, kEightDigits = 5e-8;

// A plot of the iteration data file a run leaves (optim_iteration.opd): per curve, by its legend, the
// points it drew (the iteration, the value).
struct StoredCurve {
    QString legend;
    std::vector<double> x, y;
};

std::vector<double> storedValues(const QDomElement& list)
{
    std::vector<double> values;
    for (const QString& v : list.firstChildElement("Double").attribute("values").split(' ', Qt::SkipEmptyParts))
        values.push_back(v.toDouble());
    return values;
}

// The curves of the file's plot of that type ("OptimisationVariables", "OptimisationResiduals").
std::vector<StoredCurve> storedCurves(const QString& file, const QString& type)
{
    QFile f(file);
    QDomDocument document;
    if (!f.open(QIODevice::ReadOnly) || !document.setContent(&f))
        return {};
    std::vector<StoredCurve> curves;
    for (QDomElement plot = document.documentElement().firstChildElement("SummaryPlot"); !plot.isNull();
         plot = plot.nextSiblingElement("SummaryPlot")) {
        if (plot.attribute("type") != type)
            continue;
        for (QDomElement c = plot.firstChildElement("Curves").firstChildElement("CompositeCurve"); !c.isNull();
             c = c.nextSiblingElement("CompositeCurve"))
            curves.push_back({c.firstChildElement("Legend").attribute("text"),
                              storedValues(c.firstChildElement("XValues")),
                              storedValues(c.firstChildElement("YValues"))});
    }
    return curves;
}

// zoral-analysis alone on an object file, in a folder of its own: the manager's variables as they
// stand evaluated once, as the first point of a simplex run with its iteration log on. The log's
// first line: the variables and the objective, each to eight digits; empty when the run failed.
std::vector<double> freshEvaluation(const std::filesystem::path& folder, const QString& objects,
                                    const std::string& manager, std::string& output)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::copy_file(objects.toStdString(), folder / "kept.kob", error)) {
        output = objects.toStdString() + ": " + error.message();
        return {};
    }
    std::ofstream(folder / "again.kmd") << "files read all kept.kob\n"
                                           "command object "
                                        << manager
                                        << " set ( optimisation_algorithm : nm_simplex, max_iterations : 1, "
                                           "iteration_log : on )\n"
                                           "command object "
                                        << manager << " get_optimum\nquit\n";
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const zoral_test::RunResult run = zoral_test::run_in(folder, {"again.kmd", "again.out", "again.log"}, options);
    output = run.out;
    // Three lines of head, then "    0", the values and "Best".
    std::ifstream log(folder / "kept_iteration.log");
    std::string line;
    for (int i = 0; i < 4 && std::getline(log, line); ++i) {
    }
    if (run.exit_status != 0 || line.rfind("    0 ", 0) != 0 || line.size() < 9 ||
        line.compare(line.size() - 4, 4, "Best") != 0)
        return {};
    std::istringstream fields(line.substr(5, line.size() - 9));
    std::vector<double> values;
    for (double v = 0; fields >> v;)
        values.push_back(v);
    return values;
}

}  // namespace

// The run of the report: a population of 8 (six children a generation), 20 generations, a fixed seed.
// Stop is pressed at a known evaluation: the program is held as soon as a child has become the best
// design of its generation, and once the dialog has read all the program sent, Stop goes out when
// that is still so and the evaluation under way is one of the same generation. The design kept (in
// the project, after OK) is then the best the run evaluated, that child or a later one, as the
// iteration data file lists every evaluation; a fresh zoral-analysis on the file Save wrote after
// Stop evaluates it to the same objective.
TEST_F(OptimisationStop, StopPartWayThroughAGenerationKeepsTheBestDesignEvaluatedWhichSaveWrites)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpProject(gui);
    if (HasFatalFailure())
        return;
    constexpr int population = 8, generations = 20, children = 6;
    const ClassBasePtr manager = gui.project()->optimisationManager();
    analysis::setIntegerAt(manager, "ga_population_size", population);
    analysis::setIntegerAt(manager, "ga_generations", generations);
    analysis::setIntegerAt(manager, "ga_seed", 7);
    ASSERT_EQ(analysis::itemAt(manager, "objective_measure"), "minmax");
    const auto generationOf = [](int i) { return i < population ? 0 : (i - population) / children + 1; };
    const auto childOf = [](int i) { return i < population ? 0 : (i - population) % children + 1; };

    // The best objective after each evaluation as the run reports it: its largest best residual.
    std::map<int, double> best;
    analysis::ProgressOptimisation* dialog = nullptr;
    std::unique_ptr<app_test::HeldAnalysisProgram> held;
    int stoppedAfter = -1;
    // Evaluation i is a child, not its generation's last, of a generation before the last, and the
    // best design is now a child of that generation.
    const auto aChildIsTheBest = [&](int i) {
        const int g = generationOf(i), before = population + (g - 1) * children - 1;
        return g >= 1 && g < generations && childOf(i) < children && best.count(i) > 0 && best.count(before) > 0 &&
               best[i] < best[before];
    };
    QObject receiver;
    QObject::connect(gui.proxy()->channel().get(), &ChannelCom::progressResiduals, &receiver,
                     [&](double iteration, QList<double> residuals) {
                         const int i = static_cast<int>(iteration);
                         best[i] = *std::max_element(residuals.begin(), residuals.end());
                         if (!dialog || held || stoppedAfter >= 0 || !aChildIsTheBest(i))
                             return;
                         held = std::make_unique<app_test::HeldAnalysisProgram>(gui);
                         QTimer::singleShot(0, dialog, [&] {
                             const int shown = dialog->progressBar()->value();
                             if (held->catchUp() && dialog->stopButton()->isEnabled() &&
                                 dialog->progressBar()->value() == shown && aChildIsTheBest(shown)) {
                                 stoppedAfter = shown;
                                 QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
                             }
                             held.reset();
                         });
                     });

    const QString saved = dir.filePath("kept.kob");
    bool ended = false, saveEnabled = false, pictured = false;
    QString label;
    QStringList told;
    app_test::ModalAnswers answers;
    answerTheLauncher(answers);
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        dialog = &progress;
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (!ok->isEnabled() || ended)
            return;
        ended = true;
        label = progress.findChild<QLabel*>("labelProgressBar")->text();
        saveEnabled = progress.saveButton()->isEnabled();
        // Save, as a person presses it after Stop, into the file chosen.
        progress.setFileChooser([saved] { return saved; });
        gui_test::userMessages().clear();
        QTest::mouseClick(progress.saveButton(), Qt::LeftButton);
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            told << m.text;
        QDir().mkpath(SCREENSHOT_DIR);
        pictured = progress.grab().save(QString(SCREENSHOT_DIR) + "/optimisation_stopped_part_way.png");
        ok->click();
    });
    gui.form().action(ActionId::Optimise)->trigger();
    QObject::disconnect(gui.proxy()->channel().get(), nullptr, &receiver, nullptr);
    ASSERT_GE(stoppedAfter, population) << "no child became its generation's best while the dialog kept up";
    ASSERT_TRUE(ended);
    EXPECT_EQ(label, "Stopped; the best design so far is kept:");
    EXPECT_TRUE(saveEnabled) << "Save after Stop";
    EXPECT_EQ(told, QStringList{"Best solution saved!"});
    EXPECT_TRUE(pictured);

    // Every evaluation the run logged, the last of them in the generation Stop came in.
    const QString run = dir.filePath("horn.zoral_data/Optimise_0001");
    const std::vector<StoredCurve> variables = storedCurves(run + "/optim_iteration.opd", "OptimisationVariables");
    const std::vector<StoredCurve> residuals = storedCurves(run + "/optim_iteration.opd", "OptimisationResiduals");
    ASSERT_EQ(variables.size(), 2u);
    ASSERT_EQ(residuals.size(), 1u);
    EXPECT_EQ(variables[0].legend, "a");
    EXPECT_EQ(variables[1].legend, "l");
    const std::vector<double>& iterations = residuals[0].x;
    ASSERT_FALSE(iterations.empty());
    EXPECT_LE(iterations.back(), stoppedAfter + 1);
    EXPECT_EQ(generationOf(static_cast<int>(iterations.back())), generationOf(stoppedAfter));
    // The best evaluated: the lowest objective, the last of equal ones (the file keeps six digits, in
    // which a later, slightly better point may read as the earlier one).
    std::size_t bestAt = 0;
    for (std::size_t k = 0; k < iterations.size(); ++k)
        if (residuals[0].y[k] <= residuals[0].y[bestAt])
            bestAt = k;
    const double bestObjective = residuals[0].y[bestAt];
    const double a = variables[0].y[bestAt], l = variables[1].y[bestAt];

    // The design kept, in the project: the best evaluated, a child of Stop's generation, better than
    // the best the generation began with.
    const int generationStart = population + (generationOf(stoppedAfter) - 1) * children;
    EXPECT_GE(iterations[bestAt], generationStart);
    const auto startAt = std::find(iterations.begin(), iterations.end(), generationStart - 1.0);
    ASSERT_NE(startAt, iterations.end());
    EXPECT_LT(bestObjective, residuals[0].y[static_cast<std::size_t>(startAt - iterations.begin())]);
    const double keptA = 1000 * unitAt(flare, "output_radius"), keptL = 1000 * unitAt(flare, "length");
    EXPECT_NEAR(keptA, a, kSixDigits * a);
    EXPECT_NEAR(keptL, l, kSixDigits * l);

    // The file Save wrote reads back in zoral-analysis alone, whose evaluation of its design gives the
    // same variables and objective.
    std::string output;
    const std::vector<double> fresh =
        freshEvaluation(std::filesystem::path(dir.path().toStdString()) / "again", saved, manager->name(), output);
    ASSERT_EQ(fresh.size(), 3u) << output;
    EXPECT_NEAR(fresh[0], keptA, kEightDigits * keptA) << output;
    EXPECT_NEAR(fresh[1], keptL, kEightDigits * keptL) << output;
    EXPECT_NEAR(fresh[2], bestObjective, kSixDigits * std::fabs(bestObjective)) << output;
}

// The mode converter's percentage factor bound to an independent variable, pf, by pf*1.5: after a run
// ended well, the variables shown take the optimum the horn took (pf is the converter's percentage
// factor over 1.5, not its start of 30), and the next run starts from that horn.
TEST_F(OptimisationStop, TheVariablesTakeTheOptimumTheHornTakesOver)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpProject(gui);
    if (HasFatalFailure())
        return;
    HornProject& p = *gui.project();
    const ClassBasePtr converter = gui.proxy()->findObject("converter", 1);
    ASSERT_TRUE(converter);
    optimisation::VariableModel* variables = p.variableModel();
    variables->createVariable("pf*1.5", "percentage_factor", converter);
    using V = optimisation::VariableModel;
    for (auto [column, value] : {std::pair{V::kInitialValue, 30.0}, {V::kLowerBound, 27.0}, {V::kUpperBound, 33.0}})
        variables->setData(variables->indexOfVariable("pf", column), QVariant::fromValue(kavro::Real(value)));
    const auto shownPf = [&] { return variables->independentVariable("pf")->initialValue().value(); };
    ASSERT_EQ(shownPf(), 30.0);
    const ClassBasePtr manager = p.optimisationManager();
    analysis::setIntegerAt(manager, "ga_population_size", 8);
    analysis::setIntegerAt(manager, "ga_seed", 3);

    // A cancelled run takes nothing over: the variables in zoral-analysis are the project's again.
    // It is long enough (128 evaluations) that the press meets it under way however far behind a
    // busy machine keeps the dialog; the run that ends well is short.
    analysis::setIntegerAt(manager, "ga_generations", 20);
    const OptimisationEnd cancelled = optimise(gui, Press::Cancel);
    analysis::setIntegerAt(manager, "ga_generations", 2);
    EXPECT_TRUE(cancelled.closedByItself) << cancelled.log.toStdString();
    gui.proxy()->readObjectAttributes(analysis::referenceAt(manager, "variables"), 1);
    gui.proxy()->readObject({converter});
    EXPECT_EQ(shownPf(), 30.0);
    EXPECT_DOUBLE_EQ(converter->valueByPath("percentage_factor").value<kavro::Real>().value(), 45.0);

    const OptimisationEnd end = optimise(gui, Press::Nothing);
    ASSERT_TRUE(end.okEnabled) << end.log.toStdString();
    const double percentage = converter->valueByPath("percentage_factor").value<kavro::Real>().value();
    EXPECT_NE(percentage, 45.0) << "the converter moved";
    EXPECT_NE(shownPf(), 30.0);
    EXPECT_NEAR(1.5 * shownPf(), percentage, 1e-9 * percentage);
    EXPECT_EQ(variables->indexOfVariable("pf", V::kType).data().toString(), "Independent");
    EXPECT_EQ(variables->index(0, V::kTargetObject).data().toString(), "flare_profile");
    // The Variables page as the user sees it then.
    gui.tabWidget()->setCurrentIndex(kTabVariables);
    QApplication::processEvents();
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/optimisation_variables_taken_over.png"));

    // The next run starts from the horn shown: its design before the run holds the same pf.
    const OptimisationEnd next = optimise(gui, Press::Nothing);
    ASSERT_TRUE(next.okEnabled) << next.log.toStdString();
    QFile start(dir.filePath("horn.zoral_data/Optimise_0002/geometry_orig.kob"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    const std::string objects = start.readAll().toStdString();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        objects, m, std::regex("independent_variables\\s*:\\s*table\\s*\\(\\s*\"?pf\"?\\s+([-0-9.eE+]+)")))
        << objects;
    EXPECT_NEAR(std::stod(m[1].str()), percentage / 1.5, 1e-9 * percentage) << objects;
    ASSERT_TRUE(std::regex_search(objects, m, std::regex("percentage_factor\\s*:\\s*([-0-9.eE+]+)"))) << objects;
    EXPECT_NEAR(std::stod(m[1].str()), percentage, 1e-9 * percentage) << objects;
}
