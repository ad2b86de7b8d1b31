// app_results_upkeep_test.cpp — the main window with the real zoral-analysis and the example
// project, the results tree's upkeep entries chosen from its context menu with the mouse: deleting
// runs whose files plot windows show (the question that names those windows, and what Yes, Ignore
// and No do to windows, tree and folders); a run's comment edited in the comment viewer, shown in
// the tree's tool tip and in the viewer's view of all comments, taken back by one Undo and opened
// again by a double click on the run's row; a tolerance study's statistics opened from its row and
// printed as its print dialog asks (the selection alone when asked), and the study deleted from
// there. And the Analysis page's Delete button refusing an analysis that an optimisation goal uses;
// the launcher's run name checked as it is typed.
#include "AnalysisManager.h"
#include "AnalysisSetupController.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AnalysisViewer.h"
#include "CommentViewer.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "OptimisationSummary.h"
#include "PageOptimGoals.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "SummaryTextBrowser.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

// Every row of the results tree whose element has the tag, depth first in tree order; with
// parentTag only those whose parent element has that tag.
QModelIndexList rowsOf(const QAbstractItemModel* model, const QModelIndex& parent, const QString& tag,
                       const QString& parentTag = {})
{
    QModelIndexList rows;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        const QDomNode node = analysis::DomModel::nodeFromIndex(row);
        if (node.nodeName() == tag && (parentTag.isEmpty() || node.parentNode().nodeName() == parentTag))
            rows << row;
        rows << rowsOf(model, row, tag, parentTag);
    }
    return rows;
}

QModelIndex runRow(const QAbstractItemModel* model, const QString& name)
{
    for (const QModelIndex& row : rowsOf(model, {}, "Analysis"))
        if (analysis::DomModel::nodeFromIndex(row).toElement().attribute("name") == name)
            return row;
    return {};
}

struct ResultsUpkeep : ExampleOpen {
    ResultsUpkeep() { gui_test::userMessages().clear(); }

    // Analysis > Analyse Horn, OK in the launcher, OK in the progress dialog at the run's end.
    void analyse(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
        bool closed = false, failed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || (!ok->isEnabled() && !progress.failed()))
                return;
            closed = true;
            failed = progress.failed();
            (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        ASSERT_TRUE(closed) << "the progress dialog never showed the end of its run";
        ASSERT_FALSE(failed) << text(messageTexts());
    }

    // Analysis > Analyse Tolerances with two samples, Ok in the progress dialog at the end.
    void runToleranceStudy(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
            dialog.samplesEdit()->lineEdit()->setText("2");
            emit dialog.samplesEdit()->lineEdit()->editingFinished();
            dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        bool closed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || !ok->isEnabled())
                return;
            closed = true;
            ok->click();
        });
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
        ASSERT_TRUE(closed) << text(messageTexts());
    }
    void showOnResults(ZoralGUI& gui)
    {
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        gui.tabWidget()->setCurrentIndex(kTabResults);
        tree(gui).expandAll();
        settle();
    }

    // A left click on a row (selecting it alone), a right-button release on it (the tree's menu),
    // then the menu's entry, as the user picks them.
    void chooseFromMenu(ZoralGUI& gui, const QModelIndex& row, const QString& entry)
    {
        analysis::AnalysisManager& results = tree(gui);
        results.expandAll();
        settle();
        results.scrollTo(row);
        const QPoint p = results.visualRect(row).center();
        QTest::mouseClick(results.viewport(), Qt::LeftButton, {}, p);
        QMouseEvent release(QEvent::MouseButtonRelease, p, results.viewport()->mapToGlobal(p), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(results.viewport(), &release);
        QStringList offered;
        for (QAction* a : results.contextMenu().actions()) {
            offered << a->text();
            if (a->text() == entry && a->isEnabled()) {
                results.contextMenu().hide();
                a->trigger();
                settle();
                return;
            }
        }
        results.contextMenu().hide();
        FAIL() << "the menu offers no " << entry.toStdString() << ":\n" << text(offered);
    }

    // Deletes the run from its row's menu, answering the question with the button; returns the
    // question's title and text.
    QString deleteRun(ZoralGUI& gui, const QString& run, QMessageBox::StandardButton answer)
    {
        QString asked;
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            box.button(answer)->click();
        });
        chooseFromMenu(gui, runRow(tree(gui).model(), run), "Delete...");
        settle();
        return asked;
    }

    QList<QMdiSubWindow*> plotWindows(ZoralGUI& gui)
    {
        QList<QMdiSubWindow*> windows;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            if (qobject_cast<plot::PlotWidget*>(sub->widget()))
                windows << sub;
        return windows;
    }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }
};

}  // namespace

// Two runs, each with its pattern window open. Deleting the first names its window and the files it
// uses; No keeps everything, Yes closes that window and removes run and folder while the other
// run's window stays. Deleting the second with Ignore removes the run and keeps its window open.
TEST_F(ResultsUpkeep, DeletingRunsAsksAboutThePlotWindowsThatUseTheirFiles)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);
    const QDir data(dir.filePath("horn.zoral_data"));
    ASSERT_TRUE(data.exists("Analysis_0001")) << text(data.entryList());
    ASSERT_TRUE(data.exists("Analysis_0002")) << text(data.entryList());

    // One pattern window for each run, from the first frequency of its cuts.
    for (const char* run : {"Analysis_0001", "Analysis_0002"}) {
        const QModelIndexList frequencies =
            rowsOf(tree(gui).model(), runRow(tree(gui).model(), run), "frequency", "Cuts");
        ASSERT_FALSE(frequencies.isEmpty()) << run;
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, frequencies[0], "Plot all selected patterns"));
    }
    ASSERT_EQ(plotWindows(gui).size(), 2);
    QMdiSubWindow* first = plotWindows(gui)[0];
    QMdiSubWindow* second = plotWindows(gui)[1];
    const QStringList firstFiles = qobject_cast<plot::PlotWidget*>(first->widget())->dataFileNames();
    ASSERT_EQ(firstFiles.size(), 1) << text(firstFiles);
    EXPECT_TRUE(firstFiles[0].startsWith("Analysis_0001/")) << firstFiles[0].toStdString();
    EXPECT_TRUE(firstFiles[0].endsWith("/cut.edi")) << firstFiles[0].toStdString();
    const QString firstTitle = first->windowTitle();

    const QString question = "ZORAL: The following plots use data from files that will be deleted:\n\n" + firstTitle +
                             ", uses:\n" + firstFiles[0] +
                             "\n\nChoose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the "
                             "data files and plots.\nChoose 'Ignore' if you only wish to delete the data files.\n";
    EXPECT_EQ(deleteRun(gui, "Analysis_0001", QMessageBox::No), question);
    EXPECT_EQ(plotWindows(gui).size(), 2);
    EXPECT_TRUE(runRow(tree(gui).model(), "Analysis_0001").isValid());
    EXPECT_TRUE(data.exists(firstFiles[0]));

    EXPECT_EQ(deleteRun(gui, "Analysis_0001", QMessageBox::Yes), question);
    EXPECT_EQ(plotWindows(gui), QList<QMdiSubWindow*>{second});
    EXPECT_FALSE(runRow(tree(gui).model(), "Analysis_0001").isValid());
    EXPECT_FALSE(data.exists("Analysis_0001")) << text(QDir(data.filePath("Analysis_0001")).entryList());
    EXPECT_TRUE(runRow(tree(gui).model(), "Analysis_0002").isValid());

    const QStringList secondFiles = qobject_cast<plot::PlotWidget*>(second->widget())->dataFileNames();
    ASSERT_EQ(secondFiles.size(), 1) << text(secondFiles);
    EXPECT_EQ(deleteRun(gui, "Analysis_0002", QMessageBox::Ignore),
              "ZORAL: The following plots use data from files that will be deleted:\n\n" + second->windowTitle() +
                  ", uses:\n" + secondFiles[0] +
                  "\n\nChoose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the data files and "
                  "plots.\nChoose 'Ignore' if you only wish to delete the data files.\n");
    EXPECT_EQ(plotWindows(gui), QList<QMdiSubWindow*>{second});
    EXPECT_FALSE(runRow(tree(gui).model(), "Analysis_0002").isValid());
    EXPECT_FALSE(data.exists("Analysis_0002"));
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());

    // The project on disk lists neither run (the window kept open still names its file), so that
    // opening it again shows no run whose folder is gone.
    QFile project(dir.filePath("horn.zoral"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(project.readAll());
    EXPECT_FALSE(saved.contains(QRegExp("<Analysis [^>]*name=\"Analysis_000[12]\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<EDIFile")) << saved.toStdString();
    project.close();
    gui.closeProject();
    gui.openProject(dir.filePath("horn.zoral"));
    settle();
    EXPECT_TRUE(rowsOf(tree(gui).model(), {}, "Analysis").isEmpty());
}

// "Edit comments..." on the run: a two-line comment typed and saved becomes the run's tool tip in
// the tree and one paragraph with a line break in "View all comments..."; Edit > Undo takes it back;
// a double click on the run's row opens its comment again.
TEST_F(ResultsUpkeep, ARunsCommentIsEditedInTheViewerShownInTheTreeAndUndoneInOneStep)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);
    const auto tip = [&] {
        return tree(gui).model()->data(runRow(tree(gui).model(), "Analysis_0001"), Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip(), "Right-click for more options");

    analysis::CommentViewer* viewer = tree(gui).commentViewer();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, runRow(tree(gui).model(), "Analysis_0001"), "Edit comments..."));
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "View and edit analysis comments");
    EXPECT_EQ(viewer->runList()->currentText(), "Analysis_0001");
    EXPECT_FALSE(viewer->browser()->isReadOnly());
    viewer->browser()->setFocus();
    viewer->browser()->selectAll();
    QTest::keyClicks(viewer->browser(), "Wider flare");
    QTest::keyClick(viewer->browser(), Qt::Key_Return);
    QTest::keyClicks(viewer->browser(), "second try");
    viewer->buttonBox()->button(QDialogButtonBox::Save)->click();
    settle();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(tip(), "Wider flare\nsecond try");

    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, runRow(tree(gui).model(), "Analysis_0001"), "View all comments..."));
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->runList()->currentIndex(), 0);
    EXPECT_EQ(viewer->runList()->currentText(), "[All]");
    EXPECT_TRUE(viewer->browser()->isReadOnly());
    EXPECT_EQ(viewer->browser()->toPlainText(), "Analysis_0001:\nWider flare\nsecond try");
    // Cancel keeps the comment as saved.
    viewer->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    settle();
    EXPECT_EQ(tip(), "Wider flare\nsecond try");

    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    settle();
    EXPECT_EQ(tip(), "Right-click for more options");

    // A double click on the run's row opens its comment for editing, and leaves the row as it was.
    const QModelIndex run = runRow(tree(gui).model(), "Analysis_0001");
    const bool expanded = tree(gui).isExpanded(run);
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, tree(gui).visualRect(run).center());
    settle();
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->runList()->currentText(), "Analysis_0001");
    EXPECT_FALSE(viewer->browser()->isReadOnly());
    EXPECT_EQ(viewer->browser()->toPlainText(), "");
    EXPECT_EQ(tree(gui).isExpanded(run), expanded);
    viewer->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    settle();
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// An optimisation goal on the example's analysis, added through the goal wizard: the Analysis page's
// Delete refuses to remove that analysis, and the analysis program keeps it.
TEST_F(ResultsUpkeep, AnAnalysisThatAGoalUsesIsNotDeleted)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    HornProject& project = *gui.project();
    project.ensureOptimiser();
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    ASSERT_NE(goals, nullptr);
    goals->actionAddGoal();
    optimisation::GoalWizard& wizard = goals->wizard();
    ASSERT_TRUE(wizard.isVisible());
    wizard.typePage()->button(1)->click();  // return loss
    wizard.next();
    wizard.next();
    ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
    wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->setReal(kavro::Real(30.0));
    wizard.findChild<QRadioButton*>("maximiseButton")->click();
    wizard.accept();
    settle();
    ASSERT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());

    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
    ASSERT_TRUE(tab && tab->isVisible());
    QTableView* table = tab->findChild<QTableView*>("tableViewAnalysis");
    ASSERT_EQ(table->model()->rowCount(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButtonDeleteAnalysis"), Qt::LeftButton);
    settle();
    ASSERT_EQ(messageTexts(),
              QStringList{"ZORAL: This analysis can not be deleted,\nit is referenced by one or more goals"});
    EXPECT_EQ(project.analysisCount(), 1);
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(gui.proxy()->findObject("horn1", 1));
}

// A small tolerance study from Analysis > Analyse Tolerances; its row's "Show tolerance analysis
// results" opens the statistics file in a text window, and its "Delete..." removes run and folder.
TEST_F(ResultsUpkeep, ATolerancesStatisticsOpenFromItsRowWhichAlsoDeletesTheStudy)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(runToleranceStudy(gui));
    EXPECT_EQ(gui.tabWidget()->currentIndex(), kTabResults);
    const QDir data(dir.filePath("horn.zoral_data"));
    QFile statistics(data.filePath("Tolerance_0001/tolerance_statistics.txt"));
    ASSERT_TRUE(statistics.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(statistics.readAll());
    statistics.close();
    ASSERT_TRUE(written.contains("Number of samplings:                  2")) << written.toStdString();

    const auto toleranceRow = [&] { return rowsOf(tree(gui).model(), {}, "Tolerance").value(0); };
    ASSERT_TRUE(toleranceRow().isValid());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, toleranceRow(), "Show tolerance analysis results"));
    QList<analysis::OptimisationSummary*> shown;
    QStringList titles;
    for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
        if (auto* summary = qobject_cast<analysis::OptimisationSummary*>(sub->widget())) {
            shown << summary;
            titles << sub->windowTitle();
        }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(titles, QStringList{"Text viewer [1] - Tolerance analysis results: " +
                                  data.absoluteFilePath("Tolerance_0001/tolerance_statistics.txt")})
        << text(titles);
    EXPECT_EQ(QFileInfo(shown[0]->fileName()).canonicalFilePath(), QFileInfo(statistics).canonicalFilePath());
    EXPECT_EQ(shown[0]->toPlainText(), written);

    // No plot window shows the study's files: the short question, and Yes deletes.
    QString asked;
    {
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            box.button(QMessageBox::Yes)->click();
        });
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, toleranceRow(), "Delete..."));
        settle();
    }
    EXPECT_EQ(asked,
              "ZORAL: Are you sure?\n\nThis will delete all files and directories created for the selected analyses "
              "from disk!");
    EXPECT_FALSE(toleranceRow().isValid());
    EXPECT_FALSE(data.exists("Tolerance_0001")) << text(QDir(data.filePath("Tolerance_0001")).entryList());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// The text window of a tolerance study prints what its print dialog asks for: with "Selection"
// chosen only the selected line reaches the file, with "All" the whole statistics.
TEST_F(ResultsUpkeep, TheTextWindowPrintsTheSelectionWhenTheDialogAsksForIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(runToleranceStudy(gui));
    const QModelIndex toleranceRow = rowsOf(tree(gui).model(), {}, "Tolerance").value(0);
    ASSERT_TRUE(toleranceRow.isValid());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(gui, toleranceRow, "Show tolerance analysis results"));
    widgets::SummaryTextBrowser* browser = nullptr;
    for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
        if (auto* summary = qobject_cast<analysis::OptimisationSummary*>(sub->widget()))
            browser = summary->view();
    ASSERT_TRUE(browser);
    ASSERT_GT(browser->toPlainText().count('\n'), 5) << browser->toPlainText().toStdString();

    // The window's context menu: Copy, Select All, a separator, Print.
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                browser->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(browser->viewport(), &event);
        settle();
        QMenu* menu = browser->findChild<QMenu*>();
        ASSERT_TRUE(menu && menu->isVisible());
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QString("--") : a->text());
        EXPECT_EQ(entries, (QStringList{"Copy", "Select All", "--", "Print"})) << text(entries);
        menu->close();
        settle();
    }

    // The first line selected as a user drags over it, then Print from the window's menu; the
    // dialog answered with the range and a file to print to.
    QTextCursor first = browser->textCursor();
    first.movePosition(QTextCursor::Start);
    first.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    browser->setTextCursor(first);
    const QString selected = first.selectedText();
    ASSERT_FALSE(selected.trimmed().isEmpty());
    const auto printTo = [&](const QString& range, const QString& file) {
        bool answered = false;
        ModalAnswers answers;
        answers.once<QPrintDialog>([&](QPrintDialog& dialog) {
            auto* choice = dialog.findChild<QRadioButton*>(range);
            auto* name = dialog.findChild<QLineEdit*>("filename");
            if (choice && name) {
                EXPECT_TRUE(choice->isEnabled()) << range.toStdString();
                choice->setChecked(true);
                name->setText(file);
                answered = true;
            }
            dialog.accept();
        });
        browser->printAction()->trigger();
        settle();
        return answered;
    };
    const QString selection = dir.filePath("selection.pdf"), whole = dir.filePath("whole.pdf");
    ASSERT_TRUE(printTo("printSelection", selection));
    ASSERT_TRUE(printTo("printAll", whole));
    ASSERT_TRUE(QFileInfo::exists(selection));
    ASSERT_TRUE(QFileInfo::exists(whole));
    // A page of one line holds less than the pages of the whole statistics.
    EXPECT_LT(QFileInfo(selection).size(), QFileInfo(whole).size());
    EXPECT_EQ(browser->textCursor().selectedText(), selected);  // printing leaves the selection
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Analyse Horn once more: the launcher proposes the next free run name; typing the taken name asks
// with the next free one (No keeps the typed text and Ok disabled), blanks ask with the "empty"
// text (Ok takes the proposal), and Cancel starts nothing.
TEST_F(ResultsUpkeep, TheLaunchersRunNameIsCheckedAsItIsTyped)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    user.questions.clear();

    QString proposed;
    std::vector<std::pair<QString, QString>> asked;  // question, then the name field and Ok after it
    bool okAfterTaken = true, okAfterEmpty = false;
    QString keptAfterTaken, keptAfterEmpty;
    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
        QLineEdit* name = launcher.nameEdit();
        QPushButton* ok = launcher.buttonBox()->button(QDialogButtonBox::Ok);
        proposed = name->text();
        name->setFocus();
        name->selectAll();
        user.answers = {QMessageBox::No, QMessageBox::Ok};
        QTest::keyClicks(name, "Analysis_0001");
        QTest::keyClick(name, Qt::Key_Tab);
        keptAfterTaken = name->text();
        okAfterTaken = ok->isEnabled();
        name->selectAll();
        QTest::keyClicks(name, "   ");
        QTest::keyClick(name, Qt::Key_Tab);
        keptAfterEmpty = name->text();
        okAfterEmpty = ok->isEnabled();
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settle();

    EXPECT_EQ(proposed, "Analysis_0002");
    QStringList questions;
    for (const Question& q : user.questions)
        questions << q.title + ": " + q.text;
    EXPECT_EQ(questions,
              QStringList({"Analysis Settings: The selected analysis name is not unique.\nSelect 'Ok' to use "
                           "'Analysis_0002', or 'No' to edit some more...",
                           "Analysis Settings: The selected analysis name is empty.\nSelect 'Ok' to use "
                           "'Analysis_0002', or 'No' to edit some more..."}))
        << text(questions);
    EXPECT_EQ(keptAfterTaken, "Analysis_0001");
    EXPECT_FALSE(okAfterTaken);
    EXPECT_EQ(keptAfterEmpty, "Analysis_0002");
    EXPECT_TRUE(okAfterEmpty);
    // Cancel ran nothing: one run, one run folder.
    EXPECT_EQ(rowsOf(tree(gui).model(), {}, "Analysis").size(), 1);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("Analysis_0002"));
}
