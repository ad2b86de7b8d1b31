// app_shell_revert_test.cpp — the main window's unsaved-changes question as the user sees it, and
// the results tree's "Revert to this design..." and "Delete..." entries, against the real
// zoral-analysis.
#include "ActionTable.h"
#include "AnalysisManager.h"
#include "DomModel.h"
#include "Horn.h"
#include "HornWidgetGL.h"
#include "ProjectFile.h"
#include "app_example_fixture.h"
#include "results_tree_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

using namespace zoral::app;
using namespace app_test;

namespace {

struct ShellRevert : ExampleOpen {
    // The example project with one run, Analysis_0001, whose object file holds runObjects (the
    // example's own objects when empty); opened in gui.
    QString openWithRun(ZoralGUI& gui, const QByteArray& runObjects = {})
    {
        const QString file = copyExampleProject(dir.path());
        QString text = QString::fromUtf8(bytesOf(file));
        text.replace("<AnalysisWindows/>",
                     "<Analysis name=\"Analysis_0001\" path=\"Analysis_0001\" comment=\"\">"
                     "<Geometry path=\"geometry.kob\"/></Analysis><AnalysisWindows/>");
        writeBytes(file, text.toUtf8());
        const QString data = dataFolderOf(file);
        writeBytes(data + "/Analysis_0001/geometry.kob",
                   runObjects.isEmpty() ? bytesOf(data + "/geometry.kob") : runObjects);
        gui.openProject(file);
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        return file;
    }
};

// The entry of the results tree's context menu on the first row of the tag, as a right click
// offers it; null when it is not offered.
QAction* treeEntry(zoral::analysis::AnalysisManager& tree, const QString& tag, const QString& entry)
{
    tree.expandAll();
    const QModelIndex row = findRow(tree.model(), {}, tag);
    return row.isValid() ? rowMenuEntry(tree, row, entry) : nullptr;
}

}  // namespace

// File > New with unsaved changes shows the real message box: its title, text, buttons (as laid
// out, left to right) and default; "Don't Save" replaces the project and writes nothing.
TEST_F(ShellRevert, UnsavedChangesBoxOffersSaveDontSaveAndCancel)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const QString file = gui.project()->fileName();
    const QByteArray projectBytes = bytesOf(file);
    const auto data = snapshot(dataFolderOf(file));
    gui.form().action(ActionId::Remove_exterior)->trigger();
    ASSERT_FALSE(gui.project()->isClean());

    QString seen;
    ModalAnswers boxes;
    boxes.once<QMessageBox>([&seen](QMessageBox& box) {
        QList<QAbstractButton*> buttons = box.buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        seen = box.windowTitle() + "\n" + box.text() + "\n";
        for (QAbstractButton* b : buttons)
            seen += "[" + b->text() + (b == static_cast<QAbstractButton*>(box.defaultButton()) ? "*" : "") + "]";
        for (QAbstractButton* b : buttons)
            if (b->text() == "Don't Save")
                b->click();
    });
    ModalCloser startDialog({"ZORAL designer"});                   // the start dialog File > New offers
    const QuestionHandler scripted = setQuestionHandler(nullptr);  // the real boxes
    gui.form().action(ActionId::New)->trigger();
    setQuestionHandler(scripted);
    EXPECT_EQ(seen, "ZORAL designer\nThere are unsaved changes in your project\n[Save*][Don't Save][Cancel]");
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(gui.project()->horn());
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
    // Written nothing (the project's lock beside its file goes with the project).
    EXPECT_EQ(bytesOf(file), projectBytes);
    EXPECT_TRUE(snapshot(dataFolderOf(file)) == data) << "Don't Save wrote into the data folder";
}

// "Revert to this design..." on a run: unsaved changes are offered a save first (declined here),
// then the horn is the run's again, drawn in the 2D view, and the project counts as modified
// while its files stay as they were.
TEST_F(ShellRevert, RevertToThisDesignBringsBackTheRunsHorn)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString file = openWithRun(gui);
    ASSERT_TRUE(gui.project()->horn());
    ASSERT_TRUE(gui.project()->horn()->exterior());
    gui.form().action(ActionId::Remove_exterior)->trigger();
    ASSERT_FALSE(gui.project()->horn()->exterior());
    const auto before = snapshot(dir.path());

    QAction* revert = treeEntry(*gui.results().resultsTree(), "Analysis", "Revert to this design...");
    ASSERT_TRUE(revert);
    user.answers = {QMessageBox::Discard};
    revert->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_EQ(user.questions[0].text,
              "This action cannot be undone! It is recommended to save the project before doing this...");
    EXPECT_EQ(user.questions[0].buttons, QMessageBox::Save | QMessageBox::Discard);
    ASSERT_TRUE(gui.project()->horn());
    EXPECT_TRUE(gui.project()->horn()->exterior());
    EXPECT_EQ(gui.geometry().hornView()->object(), gui.project()->horn());
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());
    EXPECT_TRUE(snapshot(dir.path()) == before) << "the revert wrote into the project";
    EXPECT_EQ(gui.project()->fileName(), file);
}

// A run's object file with its own copy of the analysis (the run's file names), an analysis the
// project does not have and the cuts the run made for itself: the design comes back, the project's
// analysis keeps its own result files, the run's cuts are not taken, the other analysis comes
// without result files and the message names it; saved, the object file holds exactly that.
TEST_F(ShellRevert, RevertKeepsTheProjectsResultFilesAndLeavesTheRunsOwnObjects)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    QTemporaryDir copy;
    const QString example = QString::fromUtf8(bytesOf(dataFolderOf(copyExampleProject(copy.path())) + "/geometry.kob"));
    QString run = example;
    run.replace("output_file_name : horn1.edi,\n  coef_file_name   : horn1.bin",
                "output_file_name : horn1/reflections.edi,\n  coef_file_name   : horn1/reflections.dat");
    ASSERT_NE(run, example);
    run +=
        "horn2  corrugated_horn_mode_matching\n(\n  frequency        : ref(f15),\n  horn             : ref(horn),\n"
        "  output_file_name : horn2/reflections.edi,\n  coef_file_name   : horn2/reflections.dat\n)\n \n";
    for (const char* cut : {"horn1_cut", "horn2_cut"})
        run += QString(cut) +
               "  spherical_cut\n(\n  frequency        : ref(f15),\n  file_name        : " + QString(cut).left(5) +
               "/cut.edi\n)\n \n";
    const QString file = openWithRun(gui, run.toUtf8());
    QAction* revert = treeEntry(*gui.results().resultsTree(), "Analysis", "Revert to this design...");
    ASSERT_TRUE(revert);
    revert->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_EQ(user.questions[0].text,
              "The design taken back holds analyses the project did not have: horn2. They write no result files, "
              "as the run's own copies named files of the run's folder.");
    ASSERT_TRUE(gui.project()->horn());
    ASSERT_EQ(gui.project()->analysisCount(), 2);

    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const QString saved = QString::fromUtf8(bytesOf(dataFolderOf(file) + "/geometry.kob"));
    EXPECT_TRUE(
        saved.contains("horn1  corrugated_horn_mode_matching  \n(\n  frequency        : ref(f15),\n"
                       "  horn             : ref(horn),\n  output_file_name : horn1.edi,\n"
                       "  coef_file_name   : horn1.bin\n)"))
        << saved.toStdString();
    EXPECT_TRUE(
        saved.contains("horn2  corrugated_horn_mode_matching  \n(\n  frequency        : ref(f15),\n"
                       "  horn             : ref(horn),\n  output_file_name : \" \",\n"
                       "  coef_file_name   : \" \"\n)"))
        << saved.toStdString();
    for (const char* cut : {"horn1_cut", "horn2_cut"})
        EXPECT_FALSE(saved.contains(cut)) << cut << "\n" << saved.toStdString();
    EXPECT_TRUE(saved.contains("pattern_edi  spherical_cut")) << saved.toStdString();
}

// A run's object file the analysis program cannot read: its error is shown, nothing is asked of a
// clean project, and the project is left empty (no horn drawn from the objects that went).
TEST_F(ShellRevert, RevertToAnUnreadableDesignShowsTheErrorAndLeavesTheProjectEmpty)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openWithRun(gui, "this is no object file\n");
    ASSERT_TRUE(gui.project()->horn());
    QAction* revert = treeEntry(*gui.results().resultsTree(), "Analysis", "Revert to this design...");
    ASSERT_TRUE(revert);
    revert->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    const QString run = dataFolderOf(gui.project()->fileName()) + "/Analysis_0001/geometry.kob";
    EXPECT_EQ(user.questions[0].text,
              "ERROR: Missing left parenthesis in or preceding line    1                  - "
              "look near 'is' and 'no' in file " +
                  run + "  ");
    EXPECT_FALSE(gui.project()->horn());
    EXPECT_FALSE(gui.geometry().hornView()->object());
}

// "Delete..." on a run removes its folder and saves the project, whose file then no longer names it.
TEST_F(ShellRevert, DeletingARunSavesTheProjectWithoutIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString file = openWithRun(gui);
    ASSERT_TRUE(bytesOf(file).contains("Analysis_0001"));
    QAction* remove = treeEntry(*gui.results().resultsTree(), "Analysis", "Delete...");
    ASSERT_TRUE(remove);
    QStringList asked;
    gui.results().resultsTree()->setQuestionHandler(
        [&asked](const QString&, const QString& text, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            asked << text;
            return QMessageBox::Yes;
        });
    remove->trigger();
    settle();
    EXPECT_FALSE(QFile::exists(dataFolderOf(file) + "/Analysis_0001"));
    EXPECT_FALSE(bytesOf(file).contains("Analysis_0001")) << bytesOf(file).toStdString();
    EXPECT_EQ(asked, QStringList({"Are you sure?\n\nThis will delete all files and directories created for the "
                                  "selected analyses from disk!"}));
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_TRUE(gui.project()->isClean());
}

// Select pressed while an exterior is being drawn cancels the drawing as Escape does: the view
// selects again, the horn has no exterior, and nothing of the drawing is left in the history, no
// step for Edit > Redo to bring back what the user threw away.
TEST_F(ShellRevert, SelectDuringAnExteriorDrawingCancelsItAsEscapeDoes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    zoral::views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<zoral::geometry::Horn> horn = gui.project()->horn();
    gui.form().action(ActionId::Remove_exterior)->trigger();
    ASSERT_FALSE(horn->exterior());
    QUndoStack* stack = gui.project()->undoStack();
    const int before = stack->count();
    gui.form().action(ActionId::Create_Exterior)->trigger();
    ASSERT_EQ(view->state(), zoral::views::MouseCreateExterior);
    ASSERT_TRUE(horn->exterior());
    sendClick(view, view->rect().center());
    gui.form().action(ActionId::SelectHorn)->trigger();
    settleEvents();
    EXPECT_EQ(view->state(), zoral::views::MouseIdle);
    EXPECT_TRUE(gui.form().action(ActionId::SelectHorn)->isChecked());
    EXPECT_FALSE(horn->exterior());
    EXPECT_EQ(stack->count(), before);
    EXPECT_FALSE(stack->canRedo());
    QAction* redo = gui.mainWindow()->findChild<QAction*>("editRedo");
    ASSERT_TRUE(redo);
    EXPECT_FALSE(redo->isEnabled());
}
