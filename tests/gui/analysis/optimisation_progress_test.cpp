// optimisation_progress_test.cpp — the optimisation progress dialog fed as the channel feeds it:
// curves made from names and grown by values (missing values 0, extra ones dropped), the iteration
// axis stepping by 1 until iteration 16, Stop, errors and Cancel, a run kept after it failed past
// its first evaluation, the guarded save request, and the plots file written on OK and shown again
// by the results tree.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "FixedScaleEngine.h"
#include "PlotHandler.h"
#include "ProgressOptimisation.h"
#include "SummaryPlot.h"
#include "gui_test_support.h"

#include <qwt_plot_curve.h>
#include <QAction>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zoral::analysis;
using namespace zoral::plot;

TEST(OptimisationProgress, CurvesGrowAndThePlotsFileIsShownAgainFromTheTree)
{
    gui_test::userMessages().clear();
    QTemporaryDir dir;
    QDir data(dir.path());
    data.mkpath("O");
    ProgressOptimisation dialog(data.filePath("O/optim_iteration.opd"));
    dialog.receiveNamesVariables({"radius", "length"});
    dialog.receiveVariables(1, {1.5});  // length: no value, 0
    dialog.receiveVariables(2, {2.5, 3.5, 99});
    EXPECT_EQ(dialog.progressBar()->value(), 2);
    const QList<CompositeCurve*> variables = dialog.variablesPlot()->curveRecords();
    ASSERT_EQ(variables.size(), 2);
    EXPECT_EQ(variables[0]->y, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(variables[1]->y, (std::vector<double>{0.0, 3.5}));
    EXPECT_TRUE(dialog.variablesPlot()->iterationScale()->useFixedStep());
    dialog.receiveVariables(40, {1, 1});  // beyond the bar's 30: the bar stays
    EXPECT_EQ(dialog.progressBar()->value(), 2);
    EXPECT_FALSE(dialog.variablesPlot()->iterationScale()->useFixedStep());
    dialog.receiveNamesResiduals({"return loss"});
    dialog.receiveResiduals(1, {-20});

    // A second list of names starts the curves over.
    dialog.receiveNamesResiduals({"return loss", "beam width"});
    dialog.receiveResiduals(1, {-21, 3});
    ASSERT_EQ(dialog.residualsPlot()->curveRecords().size(), 2);
    EXPECT_EQ(dialog.residualsPlot()->curveRecords()[0]->y, std::vector<double>{-21});

    dialog.ok({});
    EXPECT_TRUE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Cancel)->isEnabled());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_FALSE(dialog.stopButton()->isEnabled());
    EXPECT_EQ(dialog.progressBar()->maximum(), 1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(data.exists("O/optim_iteration.opd"));

    AnalysisViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(data);
    tree.setPlotHandler(&handler);
    tree.setAnalysisViewer(&viewer);
    tree.setup()->addOptimisation("O");
    QDomElement iteration = tree.setup()->document().createElement("OptimIteration");
    iteration.setAttribute("path", "optim_iteration.opd");
    tree.setup()->findElement("O").appendChild(iteration);
    tree.setup()->domModel()->refresh();
    const QModelIndex run = tree.model()->index(0, 0);
    tree.selectionModel()->setCurrentIndex(run, QItemSelectionModel::ClearAndSelect);
    tree.findAction("showOptimisationIterationPlots")->trigger();
    const QList<QMdiSubWindow*> windows = viewer.subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* shown = qobject_cast<SummaryPlot*>(windows[0]->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title().text(), "Optimisation Variables");
    ASSERT_EQ(shown->curveRecords().size(), 2);
    EXPECT_EQ(shown->curveRecords()[1]->curve->title().text(), "length");
    EXPECT_EQ(shown->curveRecords()[1]->x, (std::vector<double>{1, 2, 40}));
    EXPECT_EQ(shown->curveRecords()[1]->y, (std::vector<double>{0, 3.5, 1}));
    EXPECT_TRUE(gui_test::userMessages().empty());

    // A run without the file: said so.
    data.remove("O/optim_iteration.opd");
    tree.findAction("showOptimisationIterationPlots")->trigger();
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_TRUE(
        gui_test::userMessages()[0].text.startsWith("The iteration data file could not be found.\n\nExpected: "));
}

TEST(OptimisationProgress, StopErrorsCancelAndSaving)
{
    gui_test::userMessages().clear();
    {
        // Stop, then the interrupted analysis's reports and the program's error: the run counts as
        // finished, and nothing the stop caused asks to be clicked away.
        ProgressOptimisation dialog("");
        dialog.stop();
        // Save waits for the run's end: a save asked meanwhile could meet the run gone.
        EXPECT_FALSE(dialog.saveButton()->isEnabled());
        dialog.warning("WARNING: Breaked by user  WARNING: Error in subroutine  WARNING: Not able to execute message.");
        dialog.error("Optimisation stopped");
        EXPECT_TRUE(gui_test::userMessages().empty());
        EXPECT_FALSE(dialog.warningWindow()->isVisible());
        EXPECT_TRUE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
        // The design Stop kept can still be saved.
        EXPECT_TRUE(dialog.saveButton()->isEnabled());
        EXPECT_FALSE(dialog.stopButton()->isEnabled());
    }
    {
        // An error ends the run failed: the dialog names it, keeps no design and only closes.
        ProgressOptimisation dialog("");
        dialog.open();
        dialog.error("goal not reached");
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
        EXPECT_EQ(gui_test::userMessages()[0].text, "goal not reached");
        EXPECT_TRUE(dialog.failed());
        EXPECT_EQ(dialog.findChild<QLabel*>("labelProgressBar")->text(), "Failed: goal not reached");
        EXPECT_EQ(dialog.progressBar()->text(), "Failed");
        EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
        dialog.error("a later error");  // the first one is named
        EXPECT_EQ(dialog.errorText(), "goal not reached");
        dialog.ok({});  // nor does a late final answer make it a success
        EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
        QPushButton* close = dialog.buttonBox()->button(QDialogButtonBox::Cancel);
        EXPECT_EQ(close->text(), "Close");
        close->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        // After Cancel the run's last answer closes the dialog rejected: no OK to keep its design.
        gui_test::userMessages().clear();
        ProgressOptimisation dialog("");
        dialog.open();
        dialog.info("===> Iteration no. 1");
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_TRUE(dialog.isVisible()) << "waits for the run to stop";
        dialog.warning("Breaked by user");
        EXPECT_TRUE(dialog.isVisible());
        dialog.ok({});
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(gui_test::userMessages().empty());
    }
    {
        // Cancel before any text came: closed at once; names and values do not count as text.
        ProgressOptimisation dialog("");
        dialog.receiveNamesVariables({"a"});
        dialog.receiveVariables(1, {1});
        dialog.open();
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        // A lost link ends the wait with the link's error, shown once (by the link).
        gui_test::userMessages().clear();
        ProgressOptimisation dialog("");
        dialog.open();
        dialog.connectionClosed("Lost connection to analysis engine");
        EXPECT_TRUE(dialog.failed());
        EXPECT_EQ(dialog.findChild<QLabel*>("labelProgressBar")->text(), "Failed: Lost connection to analysis engine");
        EXPECT_TRUE(gui_test::userMessages().empty());
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        // Several warnings came, the last one with the reports of the evaluation the error stopped:
        // after an iteration's values the run is kept, told in the label with the first of those
        // reports; the launch tells the rest, so the dialog shows no box of its own.
        struct Row {
            const char* name;
            bool values, cancelled, lost;
            bool kept;
        };
        const Row rows[] = {{"values then the error", true, false, false, true},
                            {"the error before any values", false, false, false, false},
                            {"values, then Cancel", true, true, false, false},
                            {"values, then a lost link", true, false, true, false}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            gui_test::userMessages().clear();
            ProgressOptimisation dialog("");
            dialog.open();
            dialog.info("===> Iteration no. 0");
            if (row.values) {
                dialog.receiveNamesVariables({"a"});
                dialog.receiveVariables(0, {25});
            }
            dialog.warning("WARNING: A goal function has very small gradient at initial horn parameters.");
            if (row.cancelled)
                dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
            dialog.warning(
                "WARNING: The horn mesh crosses itself at (z,rho) = (1 m, 2 m).  WARNING: Not able to "
                "compute a (z,rho)-mesh of this horn.  WARNING: Error during analysis - optimisation "
                "stopped!  Iteration stopped!");
            if (row.lost)
                dialog.connectionClosed("Lost connection to analysis engine");
            else
                dialog.error("ERROR: Not able to execute message.  ");
            EXPECT_EQ(dialog.keepsBestDesign(), row.kept);
            if (!row.kept)
                continue;
            EXPECT_TRUE(gui_test::userMessages().empty());
            EXPECT_EQ(dialog.failureReason(), "The horn mesh crosses itself at (z,rho) = (1 m, 2 m).");
            EXPECT_EQ(dialog.findChild<QLabel*>("labelProgressBar")->text(),
                      "Failed: The horn mesh crosses itself at (z,rho) = (1 m, 2 m).\nThe best design found is kept "
                      "under Results.");
            EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
            dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        // Not kept: the error is told at once, its reason, the run's first warning, before it.
        gui_test::userMessages().clear();
        ProgressOptimisation dialog("");
        dialog.open();
        dialog.warning("WARNING: first");
        dialog.warning("WARNING: second");
        dialog.error("ERROR: stopped");
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        EXPECT_EQ(gui_test::userMessages()[0].text, "WARNING: first\nERROR: stopped");
        EXPECT_EQ(dialog.findChild<QLabel*>("labelProgressBar")->text(), "Failed: WARNING: first\nERROR: stopped");
    }
    // A name longer than the request record holds, in UTF-8 bytes, is refused, not cut short; one
    // that fits goes on (here to the end of the run, which has none).
    const QString tooLong =
        "The file name is too long to be sent to the analysis module (at most 113 bytes in UTF-8, "
        "where a letter beyond ASCII takes two or more):\n";
    struct SaveName {
        QString name, told;
    };
    const SaveName names[] = {
        {QString(120, 'a') + ".kob", tooLong + QString(120, 'a') + ".kob"},
        {QString(60, QChar(0xF6)) + ".kob", tooLong + QString(60, QChar(0xF6)) + ".kob"},  // 64 letters, 124 bytes
        {QString(54, QChar(0xF6)) + ".kob", "Optimisation finished before saving..."},     // 112 bytes
    };
    for (const SaveName& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        gui_test::userMessages().clear();
        ProgressOptimisation dialog("");
        dialog.setFileChooser([&n] { return n.name; });
        dialog.saveCurrentDesign();
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        EXPECT_EQ(gui_test::userMessages()[0].text, n.told);
    }
}
