// app_kept_results_test.cpp — what a Save keeps of the user's work, through the main window with
// the real zoral-analysis: plot windows whose result file cannot be read when the project is opened
// again keep every saved curve (and say so), and the curves come back once the file is mended; the
// results tree's reverts to a run's design and a tolerance study leave the project's own output
// files as they were, so that the saved project runs in zoral-analysis as before; cuts calculated
// again redraw the windows that show them, and a deleted run's windows close with it.
#include "AnalysisSetupController.h"
#include "AnalysisTab.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "CurrentPlotDialog.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "OptimStart.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "ProjectFile.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// Every "PlotCurve" element of a saved project file, as its bytes stand there.
QStringList curveElements(const QByteArray& project)
{
    QStringList elements;
    const QString text = QString::fromUtf8(project);
    static const QRegularExpression element("<PlotCurve\\b.*?</PlotCurve>",
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = element.globalMatch(text); it.hasNext();)
        elements << it.next().captured(0);
    return elements;
}

struct KeptResults : ExampleOpen {
    KeptResults() { gui_test::userMessages().clear(); }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }
    QList<plot::PlotWidget*> plotWindows(ZoralGUI& gui)
    {
        QList<plot::PlotWidget*> windows;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            if (auto* plot = qobject_cast<plot::PlotWidget*>(sub->widget()))
                windows << plot;
        return windows;
    }
    // File > Save, as the user picks it; nothing asked.
    void save(ZoralGUI& gui)
    {
        user.questions.clear();
        gui.form().action(ActionId::Save)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << user.asked();
        ASSERT_TRUE(gui.project()->isClean());
    }
    // File > Open of the project, as the user picks it (the project open is clean: nothing asked).
    void reopen(ZoralGUI& gui, const QString& file)
    {
        gui_test::userMessages().clear();
        user.questions.clear();
        user.files = {file};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << user.asked();
        ASSERT_EQ(gui.project()->fileName(), file);
    }
    // A picture of the results page with its windows tiled, kept under the build tree when the test
    // runs on the X server; the windows keep their sizes.
    void picture(ZoralGUI& gui, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
            return;
        gui.tabWidget()->setCurrentIndex(kTabResults);
        gui.mainWindow()->resize(1400, 900);
        gui.mainWindow()->show();
        // The windows tiled for the picture go back to their places: the project saves their sizes.
        QList<QPair<QMdiSubWindow*, QRect>> placed;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            placed.append({sub, sub->geometry()});
        tree(gui).analysisViewer()->tileSubWindows();
        settle();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/" + name + ".png"));
        for (const auto& [sub, geometry] : placed)
            sub->setGeometry(geometry);
        settle();
    }
};

}  // namespace

// Three windows of a run's patterns are saved; its pattern file is then damaged (a size that no
// longer matches its values), cut short as by a run being redone, or missing. Opened again, each
// window says that the data of its six curves could not be read, and Save writes every curve back
// as it was: the project file is the one saved before, byte for byte. The file mended (its bytes
// and time as the run left them), the project opens with every curve drawn again.
TEST_F(KeptResults, PlotWindowsOfAnUnreadableResultFileKeepTheirCurvesThroughASave)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.tabWidget()->setCurrentIndex(kTabResults);
    analysis::AnalysisManager& results = tree(gui);
    results.expandAll();
    const QModelIndex cuts = findRow(results.model(), {}, "Cuts");
    ASSERT_TRUE(cuts.isValid());
    ASSERT_EQ(results.model()->rowCount(cuts), 3);
    for (int f = 0; f < 3; ++f) {
        QAction* plotPatterns = rowMenuEntry(results, results.model()->index(f, 0, cuts), "Plot all selected patterns");
        ASSERT_TRUE(plotPatterns);
        plotPatterns->trigger();
        settle();
    }
    ASSERT_EQ(plotWindows(gui).size(), 3);
    for (plot::PlotWidget* window : plotWindows(gui))
        ASSERT_EQ(window->curves().size(), 6) << window->windowTitle().toStdString();
    ASSERT_NO_FATAL_FAILURE(save(gui));
    ASSERT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    const QByteArray saved = bytesOf(file);
    const QStringList savedCurves = curveElements(saved);
    ASSERT_EQ(savedCurves.size(), 18);
    ASSERT_EQ(QString::fromUtf8(saved).count("<PlotWidget "), 3);

    const QString pattern = dataFolderOf(file) + "/Analysis_0001/horn1/cut.edi";
    const QByteArray intact = bytesOf(pattern);
    const QDateTime written = QFileInfo(pattern).lastModified();
    const QString refusal = "ZORAL EDI access: Could not open file:\n\n" + pattern + "\n\nEDI description:\n";
    struct Damage {
        const char* name;
        std::function<void()> apply;
        QString reason;  // the kept curves' report gives it
        int refusals;    // the reader's refusals of the file told, one per window
    };
    const Damage damages[] = {
        {"a size one less than the values",
         [&] {
             QString damaged = QString::fromUtf8(intact);
             const QRegularExpression sizes("<Sizes> (\\d+) (\\d+) 361 (\\d+)</Sizes>");
             ASSERT_TRUE(sizes.match(damaged).hasMatch());
             damaged.replace(sizes, "<Sizes> \\1 \\2 360 \\3</Sizes>");
             writeBytes(pattern, damaged.toUtf8());
         },
         "Data file\\(s\\) that could not be read.", 3},
        {"cut short half-way", [&] { writeBytes(pattern, intact.left(intact.size() / 2)); },
         "Data file\\(s\\) that could not be read.", 3},
        {"missing", [&] { ASSERT_TRUE(QFile::remove(pattern)); }, "Missing \\(or renamed\\) data file\\(s\\).", 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ASSERT_NO_FATAL_FAILURE(damage.apply());
        ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
        const QList<plot::PlotWidget*> windows = plotWindows(gui);
        ASSERT_EQ(windows.size(), 3);
        QStringList titles;
        for (plot::PlotWidget* window : windows) {
            EXPECT_TRUE(window->curves().isEmpty());
            QString title = window->parentWidget()->windowTitle();
            titles << title.remove(QRegularExpression("^Plot \\[\\d+\\] - "));
        }
        EXPECT_EQ(titles.join("\n").toStdString(),
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]\n"
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]\n"
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]");
        // The reader's refusal of the file (its reason is the reader's), then what each window keeps.
        QStringList kept;
        for (const QString& text : messageTexts())
            if (!text.startsWith(refusal))
                kept << text;
        EXPECT_EQ(messageTexts().size() - kept.size(), damage.refusals) << joined(messageTexts());
        EXPECT_EQ(kept.size(), 3) << joined(messageTexts());
        const QRegularExpression report(
            "^ZORAL Analysis: On analysis plot: Analysis_0001 - horn1 - Radiation Pattern\n\n"
            "Failed to load data for the following curves: \n\n"
            "(\"[^\"\n]+\"\t In file:   Analysis_0001/horn1/cut.edi    \n){6}\n"
            "Due to: " +
            damage.reason +
            "\n\nThe window keeps these curves as they were saved: the project is saved with them, and they are "
            "shown when it is opened again with their data readable.$");
        for (const QString& text : kept)
            EXPECT_TRUE(report.match(text).hasMatch()) << text.toStdString();
        if (&damage == &damages[0])
            picture(gui, "kept_curves_unread");

        ASSERT_NO_FATAL_FAILURE(save(gui));
        const QByteArray again = bytesOf(file);
        EXPECT_EQ(curveElements(again).join("\n").toStdString(), savedCurves.join("\n").toStdString());
        EXPECT_EQ(QString::fromUtf8(again).toStdString(), QString::fromUtf8(saved).toStdString());

        // Mended: the run's bytes and time again. Every curve is drawn, nothing is told.
        writeBytes(pattern, intact);
        {
            QFile mended(pattern);
            ASSERT_TRUE(mended.open(QIODevice::ReadWrite));
            ASSERT_TRUE(mended.setFileTime(written, QFileDevice::FileModificationTime));
        }
        ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
        EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
        ASSERT_EQ(plotWindows(gui).size(), 3);
        for (plot::PlotWidget* window : plotWindows(gui)) {
            EXPECT_EQ(window->curves().size(), 6);
            EXPECT_FALSE(window->windowTitle().contains("not read")) << window->windowTitle().toStdString();
            for (plot::PlotCurve* c : window->curves())
                EXPECT_EQ(c->dataSize(), 361u);
        }
        if (&damage == &damages[0])
            picture(gui, "kept_curves_mended");
        ASSERT_NO_FATAL_FAILURE(save(gui));
        EXPECT_EQ(curveElements(bytesOf(file)).join("\n").toStdString(), savedCurves.join("\n").toStdString());
    }
}

namespace {

// The block of an object file that defines the object ("name  class" to its closing parenthesis);
// empty when the file defines none of that name.
QString objectBlock(const QString& objectFile, const QString& name)
{
    const QString text = QString::fromUtf8(bytesOf(objectFile));
    const QRegularExpression block("(^|\\n)(" + QRegularExpression::escape(name) + " +[a-z_]+ *\\n\\(.*?\\n\\))",
                                   QRegularExpression::DotMatchesEverythingOption);
    return block.match(text).captured(2);
}

// The example's result files, as its command file writes them.
const QStringList kResults = {"horn1.edi", "horn1.bin", "pattern.cut", "pattern.edi"};

// The project run by zoral-analysis from the console in its folder, as its command file runs it:
// the exit status, which of the example's result files the run wrote (the old ones removed first)
// and the beam figures of its out file.
struct ConsoleRun {
    int status = -1;
    QStringList written;
    std::vector<std::string> figures;
    std::string screen;
};
ConsoleRun runInConsole(const QString& project)
{
    const QDir folder = QFileInfo(project).absoluteDir();
    for (const QString& f : kResults)
        QFile::remove(folder.filePath(f));
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.deadline_seconds = 300;
    const zoral_test::RunResult run =
        zoral_test::run_in(folder.absolutePath().toStdString(),
                           {QFileInfo(project).fileName().toStdString(), "horn.out", "horn.log"}, options);
    ConsoleRun console;
    console.status = run.exit_status;
    console.screen = run.out;
    for (const QString& f : kResults)
        if (QFileInfo(folder.filePath(f)).size() > 0)
            console.written << f;
    console.figures = gui_test::beamFigures(zoral_test::read_text(folder.filePath("horn.out").toStdString()));
    return console;
}

// The saved project as the user has it after a step: its analysis keeps the result files the user
// named and the project no object of a run, and zoral-analysis runs it from the console as before:
// exit 0, every result file written, the beam figures of the design it holds.
void expectItRunsAsBefore(const QString& project, const std::vector<std::string>& figures)
{
    const QString objects = dataFolderOf(project) + "/geometry.kob";
    const QString analysis = objectBlock(objects, "horn1");
    EXPECT_TRUE(analysis.contains("  output_file_name : horn1.edi,\n  coef_file_name   : horn1.bin"))
        << analysis.toStdString();
    const QString text = QString::fromUtf8(bytesOf(objects));
    for (const char* runObject : {"horn1_cut", "legacyCut"})
        EXPECT_FALSE(text.contains(runObject)) << runObject << "\n" << text.toStdString();
    const ConsoleRun console = runInConsole(project);
    EXPECT_EQ(console.status, 0) << console.screen;
    EXPECT_EQ(console.written.join(" ").toStdString(), kResults.join(" ").toStdString()) << console.screen;
    EXPECT_EQ(console.figures, figures);
}

// The example project run from the console as it is shipped: every result file written.
ConsoleRun runsAsShipped(const QString& project)
{
    const ConsoleRun run = runInConsole(project);
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_EQ(run.written, kResults);
    EXPECT_FALSE(run.figures.empty());
    return run;
}

}  // namespace

// "Revert to this design..." from an analysis run's menu, as the user picks it, and then a
// tolerance study of one sample (which saves the project with its run): after each, the saved
// project's analysis keeps its own result files (horn1.edi, horn1.bin), the run's cut object is
// not taken, and zoral-analysis runs the project from the console as before.
TEST_F(KeptResults, RevertToAnAnalysisRunAndAToleranceStudyLeaveTheProjectRunningAsBefore)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    const ConsoleRun before = runsAsShipped(file);
    ASSERT_FALSE(HasFailure()) << "the example does not run from the console as shipped";

    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.tabWidget()->setCurrentIndex(kTabResults);
    ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Analysis", {}, "Revert to this design..."));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    ASSERT_TRUE(gui.project()->hasValidHorn());
    ASSERT_NO_FATAL_FAILURE(save(gui));
    {
        SCOPED_TRACE("Revert to this design...");
        expectItRunsAsBefore(file, before.figures);
    }

    ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([](analysis::ToleranceDialog& dialog) {
        typeInto(dialog.samplesEdit()->lineEdit(), "1", Qt::Key_Tab);
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    int runs = 0;
    finishRuns(answers, &runs, &failed);
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();
    settle();
    ASSERT_EQ(runs, 1) << joined(messageTexts());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(gui.project()->isClean());
    SCOPED_TRACE("a tolerance study");
    expectItRunsAsBefore(file, before.figures);
}

// A short optimisation of the flare's aperture radius for the return loss (the project then holds
// the optimised horn), then "Revert to design before optimisation" and "Revert to optimised
// design" from its run's menu: after each, the saved project's analysis keeps its own result files
// and zoral-analysis runs the project from the console with the figures of the design taken back.
TEST_F(KeptResults, RevertsToAnOptimisationsDesignsLeaveTheProjectRunningAsBefore)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    const ConsoleRun before = runsAsShipped(file);
    ASSERT_FALSE(HasFailure()) << "the example does not run from the console as shipped";

    HornProject& project = *gui.project();
    project.ensureOptimiser();
    const link::ClassBasePtr flare = gui.proxy()->findObject("flare_profile", 1);
    ASSERT_TRUE(flare);
    optimisation::VariableModel* variables = project.variableModel();
    variables->createVariable("a", "output_radius", flare);
    ASSERT_EQ(variables->rowCount(), 1);
    using V = optimisation::VariableModel;
    variables->setData(variables->index(0, V::kLowerBound), QVariant::fromValue(kavro::Real(20.0)));
    variables->setData(variables->index(0, V::kUpperBound), QVariant::fromValue(kavro::Real(26.0)));
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    goals->actionAddGoal();
    optimisation::GoalWizard& wizard = goals->wizard();
    ASSERT_TRUE(wizard.isVisible());
    wizard.typePage()->button(1)->click();
    wizard.next();
    wizard.next();
    ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
    wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->setReal(kavro::Real(40.0));
    wizard.findChild<QRadioButton*>("maximiseButton")->click();
    wizard.accept();
    ASSERT_EQ(project.stage(), 400);
    {
        ModalAnswers answers;
        answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
            launcher.algorithmBox()->setCurrentText("least_squares");
            launcher.iterationsBox()->setValue(2);
            emit launcher.iterationsBox()->editingFinished();
            launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        user.answers.push_back(QMessageBox::Ok);  // the launch saves the changed project first
        bool ended = false;
        answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
            if (QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok); ok->isEnabled() && !ended) {
                ended = true;
                ok->click();
            }
        });
        gui.form().action(ActionId::Optimise)->trigger();
        settle();
        ASSERT_TRUE(ended);
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    ASSERT_TRUE(gui.project()->isClean());
    const ConsoleRun optimised = runInConsole(file);
    ASSERT_EQ(optimised.status, 0) << optimised.screen;
    ASSERT_EQ(optimised.written, kResults);
    // The optimiser moved the aperture: the two designs tell apart by their figures.
    ASSERT_NE(optimised.figures, before.figures);

    gui.tabWidget()->setCurrentIndex(kTabResults);
    struct Revert {
        const char* entry;
        const std::vector<std::string>& figures;  // of the design taken back
    };
    const Revert reverts[] = {{"Revert to design before optimisation", before.figures},
                              {"Revert to optimised design", optimised.figures}};
    for (const Revert& revert : reverts) {
        SCOPED_TRACE(revert.entry);
        gui_test::userMessages().clear();
        ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Optimisation", {}, revert.entry));
        EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
        ASSERT_TRUE(gui.project()->hasValidHorn());
        ASSERT_NO_FATAL_FAILURE(save(gui));
        expectItRunsAsBefore(file, revert.figures);
    }
}

// A 3D result window of a run's surface currents is saved; the run's binary results file is then
// cut short. A new window of the same plot, which zoral-analysis now refuses, is not made (the
// refusal is told), and Save leaves the project file byte for byte as it was. Opened again, the
// saved window stays, says that its plot could not be made and is saved unchanged; the file
// mended, its next request draws it, and the project opens with the plot drawn again.
TEST_F(KeptResults, AThreeDViewThatCannotBeMadeIsNotSavedAndASavedOneIsKept)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    auto* detailed = gui.analysisSetup().analysisTab()->findChild<QCheckBox*>("checkBoxDetailedAnalysis");
    ASSERT_TRUE(detailed);
    if (!detailed->isChecked())
        detailed->click();
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.tabWidget()->setCurrentIndex(kTabResults);
    const auto threeDWindows = [&] {
        QList<analysis::CurrentPlotDialog*> windows;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            if (auto* view = qobject_cast<analysis::CurrentPlotDialog*>(sub->widget()))
                windows << view;
        return windows;
    };
    ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Surface_Currents", "frequency", "Plot surface currents"));
    ASSERT_EQ(threeDWindows().size(), 1);
    ASSERT_FALSE(threeDWindows()[0]->plotWidget()->opaqueRecords().empty());
    const QString title = "Surface Currents - Analysis_0001 : 14.0 GHz";
    ASSERT_EQ(threeDWindows()[0]->parentWidget()->windowTitle(), title);
    ASSERT_NO_FATAL_FAILURE(save(gui));
    ASSERT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    const QByteArray saved = bytesOf(file);
    ASSERT_EQ(QString::fromUtf8(saved).count("<Plot3d "), 1);

    const QString results = dataFolderOf(file) + "/Analysis_0001/horn1/reflections.dat";
    const QByteArray intact = bytesOf(results);
    writeBytes(results, intact.left(intact.size() / 2));
    const QString refusal =
        "ZORAL: ERROR: Binary file horn1/reflections.dat is truncated in its exterior current "
        "record: it holds " +
        QString::number(intact.size() / 2) + " bytes, the record ends at byte 51240  ERROR: invalid message  ";
    ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Surface_Currents", "frequency", "Plot surface currents"));
    EXPECT_EQ(joined(messageTexts()), refusal.toStdString());
    EXPECT_EQ(threeDWindows().size(), 1);
    EXPECT_TRUE(gui.project()->isClean());
    ASSERT_NO_FATAL_FAILURE(save(gui));
    EXPECT_EQ(QString::fromUtf8(bytesOf(file)).toStdString(), QString::fromUtf8(saved).toStdString());

    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    EXPECT_EQ(joined(messageTexts()), refusal.toStdString());
    ASSERT_EQ(threeDWindows().size(), 1);
    EXPECT_TRUE(threeDWindows()[0]->plotWidget()->opaqueRecords().empty());
    EXPECT_EQ(threeDWindows()[0]->parentWidget()->windowTitle(), title + " [plot could not be made]");
    picture(gui, "kept_3d_view_not_made");
    ASSERT_NO_FATAL_FAILURE(save(gui));
    EXPECT_EQ(QString::fromUtf8(bytesOf(file)).toStdString(), QString::fromUtf8(saved).toStdString());

    // Mended: the window's next request (its lines switched off) makes the plot, and the title
    // no longer says otherwise.
    writeBytes(results, intact);
    auto* lines = threeDWindows()[0]->findChild<QCheckBox*>("checkBox_lines");
    ASSERT_TRUE(lines);
    lines->click();
    settle();
    EXPECT_FALSE(threeDWindows()[0]->plotWidget()->opaqueRecords().empty());
    EXPECT_EQ(threeDWindows()[0]->parentWidget()->windowTitle(), title);
    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    ASSERT_EQ(threeDWindows().size(), 1);
    EXPECT_FALSE(threeDWindows()[0]->plotWidget()->opaqueRecords().empty());
    EXPECT_EQ(threeDWindows()[0]->parentWidget()->windowTitle(), title);
}

namespace {

// The first "Analysis" row of the results tree that names the run.
QModelIndex runRowNamed(const QAbstractItemModel* model, const QModelIndex& parent, const QString& run)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        const QDomElement e = analysis::DomModel::nodeFromIndex(row).toElement();
        if (e.tagName() == "Analysis" && e.attribute("name") == run)
            return row;
        const QModelIndex below = runRowNamed(model, row, run);
        if (below.isValid())
            return below;
    }
    return {};
}

// The samples of a curve, (x, y) in order.
QVector<QPointF> samplesOf(const plot::PlotCurve& curve)
{
    QVector<QPointF> points;
    for (std::size_t i = 0; i < curve.dataSize(); ++i)
        points << curve.sample(static_cast<int>(i));
    return points;
}

}  // namespace

// Two detailed runs. The first run's pattern window is open while its cuts are calculated again
// from the results tree with every second θ and five φ instead of three: the window shows the new
// file's curves, each at the φ it showed before (its values those of the old curve at every second
// θ). The second run, with a pattern window and its three 3D windows open, is deleted from its
// row: the question names the 3D windows too, and all its windows close. Saved and opened again,
// the first run's window draws every curve from the new file, and nothing is told.
TEST_F(KeptResults, RecalculatedCutsAndADeletedRunLeaveNoDeadWindows)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    auto* detailed = gui.analysisSetup().analysisTab()->findChild<QCheckBox*>("checkBoxDetailedAnalysis");
    ASSERT_TRUE(detailed);
    if (!detailed->isChecked())
        detailed->click();
    for (int run = 0; run < 2; ++run) {
        bool failed = false;
        analyseHorn(gui, failed);
        ASSERT_FALSE(failed);
    }
    // The run's file as a run of an hour ago left it: a curve drawn from it takes that time.
    const QString pattern = dataFolderOf(file) + "/Analysis_0001/horn1/cut.edi";
    {
        QFile cut(pattern);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            cut.setFileTime(QFileInfo(pattern).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    analysis::AnalysisManager& results = tree(gui);
    const auto plotFirstFrequency = [&](const QString& run) {
        results.expandAll();
        const QModelIndex cuts = findRow(results.model(), runRowNamed(results.model(), {}, run), "Cuts");
        ASSERT_TRUE(cuts.isValid()) << run.toStdString();
        QAction* plotPatterns = rowMenuEntry(results, results.model()->index(0, 0, cuts), "Plot all selected patterns");
        ASSERT_TRUE(plotPatterns);
        plotPatterns->trigger();
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(plotFirstFrequency("Analysis_0001"));
    ASSERT_EQ(plotWindows(gui).size(), 1);
    plot::PlotWidget* first = plotWindows(gui)[0];
    QStringList titles;
    QList<QVector<QPointF>> before;
    for (plot::PlotCurve* c : first->curves()) {
        titles << c->title().text();
        before << samplesOf(*c);
    }
    ASSERT_EQ(titles.size(), 6);

    // Results > Pattern Cuts > Recalculate cuts..., on the first run's cuts.
    int thetaCount = 0;
    {
        ModalAnswers answers;
        answers.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
            auto* thetaN = dialog.findChild<QSpinBox*>("thetaN");
            auto* phiN = dialog.findChild<QSpinBox*>("phiN");
            thetaCount = thetaN->value();
            thetaN->setValue((thetaCount - 1) / 2 + 1);
            phiN->setValue(5);
            dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        bool closed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || !ok->isEnabled())
                return;
            closed = true;
            ok->click();
        });
        results.expandAll();
        const QModelIndex cuts = findRow(results.model(), runRowNamed(results.model(), {}, "Analysis_0001"), "Cuts");
        QAction* recalculate = clickedRowEntry(results, cuts, "Recalculate cuts...");
        ASSERT_TRUE(recalculate);
        recalculate->trigger();
        settle();
        ASSERT_NE(thetaCount, 0) << "no Recalculate cuts dialog " << joined(messageTexts());
        ASSERT_TRUE(closed) << joined(messageTexts());
    }
    ASSERT_EQ(thetaCount % 2, 1);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    const auto expectRedrawn = [&] {
        ASSERT_EQ(plotWindows(gui).size(), 1);
        const QList<plot::PlotCurve*> curves = plotWindows(gui)[0]->curves();
        ASSERT_EQ(curves.size(), 6);
        for (int c = 0; c < curves.size(); ++c) {
            SCOPED_TRACE(titles[c].toStdString());
            EXPECT_EQ(curves[c]->title().text(), titles[c]);
            const QVector<QPointF> now = samplesOf(*curves[c]);
            ASSERT_EQ(now.size(), (thetaCount - 1) / 2 + 1);
            for (int i = 0; i < now.size(); ++i) {
                EXPECT_NEAR(now[i].x(), before[c][2 * i].x(), 1e-9);
                EXPECT_NEAR(now[i].y(), before[c][2 * i].y(), 1e-6 * (1 + std::abs(before[c][2 * i].y())));
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(expectRedrawn());
    EXPECT_FALSE(gui.project()->isClean());

    // The second run with a pattern window and its three 3D windows, deleted from its row.
    ASSERT_NO_FATAL_FAILURE(plotFirstFrequency("Analysis_0002"));
    ASSERT_EQ(plotWindows(gui).size(), 2);
    const auto openView = [&](const QString& kind, const QString& entry) {
        results.expandAll();
        const QModelIndex row =
            findRow(results.model(), runRowNamed(results.model(), {}, "Analysis_0002"), kind, "frequency");
        ASSERT_TRUE(row.isValid()) << kind.toStdString();
        QAction* action = rowMenuEntry(results, row, entry);
        ASSERT_TRUE(action) << entry.toStdString();
        action->trigger();
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(openView("Surface_Currents", "Plot surface currents"));
    ASSERT_NO_FATAL_FAILURE(openView("Field_Inside_Horn", "Plot field inside horn"));
    ASSERT_NO_FATAL_FAILURE(openView("Radiation_Pattern_3D", "Plot radiation patterns"));
    QStringList views;
    for (QMdiSubWindow* sub : results.analysisViewer()->subWindowList())
        if (qobject_cast<analysis::CurrentPlotDialog*>(sub->widget()))
            views << sub->windowTitle();
    ASSERT_EQ(views.size(), 3) << joined(messageTexts());
    const QString secondTitle = results.analysisViewer()->subWindowList()[1]->windowTitle();
    QString asked;
    {
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            box.button(QMessageBox::Yes)->click();
        });
        QAction* remove = clickedRowEntry(results, runRowNamed(results.model(), {}, "Analysis_0002"), "Delete...");
        ASSERT_TRUE(remove);
        remove->trigger();
        settle();
    }
    EXPECT_EQ(asked.toStdString(),
              ("ZORAL: The following plots use data from files that will be deleted:\n\n" + secondTitle +
               ", uses:\nAnalysis_0002/horn1/cut.edi\n\n"
               "These windows show results of the selected analyses and close with them:\n" +
               views.join("\n") +
               "\n\nChoose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the data files and "
               "plots.\nChoose 'Ignore' if you only wish to delete the data files.\n")
                  .toStdString());
    ASSERT_EQ(results.analysisViewer()->subWindowList().size(), 1);
    EXPECT_EQ(results.analysisViewer()->subWindowList()[0]->widget(), first);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());

    ASSERT_NO_FATAL_FAILURE(save(gui));
    const QString saved = QString::fromUtf8(bytesOf(file));
    EXPECT_EQ(saved.count("<PlotWidget "), 1) << saved.toStdString();
    EXPECT_EQ(saved.count("<Plot3d "), 0) << saved.toStdString();
    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    ASSERT_NO_FATAL_FAILURE(expectRedrawn());
    EXPECT_FALSE(plotWindows(gui)[0]->parentWidget()->windowTitle().contains("not read"));
    picture(gui, "recalculated_cuts_reopened");
}

// A pattern window the user made large is saved with its size and opens again at that size, so
// that its axis numbers keep their room; a window saved smaller opens smaller. The reopened window
// is kept as a picture in screenshots/ when the test runs on the X server.
TEST_F(KeptResults, AReopenedPlotWindowHasItsSavedSize)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.mainWindow()->resize(1400, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    analysis::AnalysisManager& results = tree(gui);
    for (const QSize size : {QSize(900, 560), QSize(420, 300)}) {
        SCOPED_TRACE(size.width());
        for (QMdiSubWindow* sub : results.analysisViewer()->subWindowList())
            sub->close();
        settle();
        results.expandAll();
        const QModelIndex cuts = findRow(results.model(), {}, "Cuts");  // the tree of the project as opened
        ASSERT_TRUE(cuts.isValid());
        QAction* plotPatterns = rowMenuEntry(results, results.model()->index(0, 0, cuts), "Plot all selected patterns");
        ASSERT_TRUE(plotPatterns);
        plotPatterns->trigger();
        settle();
        ASSERT_EQ(plotWindows(gui).size(), 1);
        QWidget* frame = plotWindows(gui)[0]->parentWidget();
        frame->resize(size);
        settle();
        ASSERT_EQ(frame->size(), size);
        ASSERT_NO_FATAL_FAILURE(save(gui));
        ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
        EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
        ASSERT_EQ(plotWindows(gui).size(), 1);
        plot::PlotWidget* reopened = plotWindows(gui)[0];
        EXPECT_EQ(reopened->parentWidget()->size(), size);
        EXPECT_EQ(reopened->curves().size(), 6);
        if (!qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST")) {
            QDir().mkpath(SCREENSHOT_DIR);
            EXPECT_TRUE(reopened->parentWidget()->grab().save(QString(SCREENSHOT_DIR) + "/reopened_plot_window_" +
                                                              QString::number(size.width()) + ".png"));
        }
    }
}
