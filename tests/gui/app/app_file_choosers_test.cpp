// app_file_choosers_test.cpp — where the main window's file choosers open and how its recent
// projects are told apart, driven through its menus with the example project and the real
// zoral-analysis: Save As in the project's folder, the imports and exports in the folder last used
// for that kind of file or else the project's; two recent projects of one name show their folders.
#include "ActionTable.h"
#include "CadExport.h"
#include "UserDialogs.h"
#include "app_example_fixture.h"

#include <QDialog>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

using namespace zoral::app;
using namespace app_test;

namespace {

// The main window's menu entry of the action, triggered as the user picks it.
void pickEntry(ZoralGUI& gui, ActionId id)
{
    auto* menu = gui.mainWindow()->findChild<QMenu*>(menuRow(menuOf(id)).name);
    ASSERT_TRUE(menu) << actionRow(id).name;
    QAction* action = gui.form().action(id);
    ASSERT_TRUE(menu->actions().contains(action)) << actionRow(id).name;
    ASSERT_TRUE(action->isEnabled()) << actionRow(id).name;
    action->trigger();
}

// Records where each file chooser starts and answers from a queue (cancel when it is empty).
struct ChooserRecord {
    ChooserRecord()
    {
        m_old = setFileDialogHandler(
            [this](FileDialogKind, const QString& caption, const QString& start, const QString&, const QString&) {
                starts.push_back(caption + " @ " + start);
                if (answers.empty())
                    return QString();
                const QString answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    ~ChooserRecord() { setFileDialogHandler(m_old); }
    // The start of the chooser that the action opens, which the user cancels.
    QString startOf(ZoralGUI& gui, ActionId id)
    {
        starts.clear();
        pickEntry(gui, id);
        return starts.size() == 1 ? starts[0] : QString("%1 choosers").arg(starts.size());
    }
    std::vector<QString> starts;
    std::deque<QString> answers;

private:
    FileDialogHandler m_old;
};

struct FileChoosers : ExampleOpen {};

}  // namespace

// With nothing remembered every chooser opens in the project's folder; after a legacy file was
// chosen elsewhere the imports open there, Save As stays with the project; after an export to
// another folder the exports open there; a remembered folder that is gone gives the project's again.
TEST_F(FileChoosers, OpenInTheProjectsFolderOrTheFolderLastUsedForThatKind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    const QString project = QDir(dir.path()).absolutePath();
    ChooserRecord chooser;
    const struct {
        ActionId id;
        QString start;
    } fresh[] = {
        {ActionId::SaveAs, "Choose a file @ " + project},
        {ActionId::Import_geometry, "Choose a file @ " + project},
        {ActionId::ImportZORAL, "Choose a file @ " + project},
        {ActionId::Export_SVG, "Save File @ " + project + "/horn.svg"},
        {ActionId::Export_Bitmap, "Save File @ " + project + "/horn.png"},
    };
    for (const auto& c : fresh)
        EXPECT_EQ(chooser.startOf(gui, c.id), c.start) << actionRow(c.id).name;
    // The CAD export asks for its format first (IGES, as the dialog opens); the chooser's Cancel
    // goes back to it, cancelled then.
    {
        ModalAnswers answers;
        answers.once<CadExport>([](CadExport& dialog) {
            dialog.accept();
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(chooser.startOf(gui, ActionId::Export_Cad), "Save File @ " + project + "/horn.igs");
    }

    // A legacy file chosen in another folder (refused, but its folder is remembered).
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    std::ofstream((elsewhere + "/broken.inp").toStdString()) << "title\n";
    chooser.answers = {elsewhere + "/broken.inp"};
    pickEntry(gui, ActionId::ImportZORAL);
    ASSERT_EQ(user.questions.size(), 1u);  // the refusal
    user.questions.clear();
    EXPECT_EQ(chooser.startOf(gui, ActionId::ImportZORAL), "Choose a file @ " + elsewhere);
    EXPECT_EQ(chooser.startOf(gui, ActionId::Import_geometry), "Choose a file @ " + elsewhere);
    EXPECT_EQ(chooser.startOf(gui, ActionId::SaveAs), "Choose a file @ " + project);

    // An export written to another folder: the next exports start there.
    const QString drawings = dir.filePath("drawings");
    ASSERT_TRUE(QDir().mkpath(drawings));
    chooser.answers = {drawings + "/outline.svg"};
    pickEntry(gui, ActionId::Export_SVG);
    EXPECT_TRUE(QFileInfo::exists(drawings + "/outline.svg"));
    EXPECT_EQ(chooser.startOf(gui, ActionId::Export_SVG), "Save File @ " + drawings + "/horn.svg");
    EXPECT_EQ(chooser.startOf(gui, ActionId::Export_Bitmap), "Save File @ " + drawings + "/horn.png");

    // Remembered folders removed meanwhile: back to the project's folder.
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    ASSERT_TRUE(QDir(drawings).removeRecursively());
    EXPECT_EQ(chooser.startOf(gui, ActionId::ImportZORAL), "Choose a file @ " + project);
    EXPECT_EQ(chooser.startOf(gui, ActionId::Export_SVG), "Save File @ " + project + "/horn.svg");
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
}

// The folder another File > Open last looked at, in an earlier session or just now for a project
// that was refused, is no guide for this project: File > Open and every import (the legacy horn
// file, a horn geometry, a subreflector's surface file) open beside the open project, and only a
// project that opened is remembered, also one opened from the command line.
TEST_F(FileChoosers, FileOpenAndTheFirstImportOpenBesideTheProject)
{
    const QString earlier = dir.filePath("earlier"), refused = dir.filePath("refused");
    ASSERT_TRUE(QDir().mkpath(earlier));
    ASSERT_TRUE(QDir().mkpath(refused));
    QSettings().setValue(key::currentPath, earlier);  // where the last session opened a project
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    const QString project = QDir(dir.path()).absolutePath();
    ChooserRecord chooser;
    // The subreflector's dialog, its file chooser opened from its own button, then cancelled.
    const auto subreflectorStart = [&] {
        ModalAnswers answers;
        answers.once<QDialog>([](QDialog& dialog) {
            if (auto* open = dialog.findChild<QToolButton*>("toolButtonOpen"))
                open->click();
            dialog.reject();
        });
        return chooser.startOf(gui, ActionId::Import_Subreflector);
    };
    const auto startsBesideTheProject = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::string besideTheProject = ("Choose a file @ " + project).toStdString();
        EXPECT_EQ(chooser.startOf(gui, ActionId::Load).toStdString(), besideTheProject);
        EXPECT_EQ(chooser.startOf(gui, ActionId::ImportZORAL).toStdString(), besideTheProject);
        EXPECT_EQ(chooser.startOf(gui, ActionId::Import_geometry).toStdString(), besideTheProject);
        EXPECT_EQ(subreflectorStart().toStdString(), ("Open File @ " + project).toStdString());
    };
    startsBesideTheProject("after the start");

    // A project that is refused (its set-up is no XML): the open project stays, and so do the
    // choosers' folders.
    std::ofstream((refused + "/broken.zoral").toStdString()) << "[Project setup]\n<Project\n";
    chooser.answers = {refused + "/broken.zoral"};
    pickEntry(gui, ActionId::Load);
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    user.questions.clear();
    ASSERT_EQ(gui.project()->fileName(), project + "/horn.zoral");
    startsBesideTheProject("after a refused File > Open");
    // The folder remembered is that of the project opened (from the command line), not the refused one's.
    EXPECT_EQ(QSettings().value(key::currentPath).toString(), project);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
}

// A project opened from the command line leaves its folder for the next projects: after File >
// New, the new project's first save asks in that folder, and so does File > Open.
TEST_F(FileChoosers, TheFirstSaveOfANewProjectAsksInTheFolderOfTheProjectOpenedBefore)
{
    QSettings().remove(key::currentPath);
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    const QString project = QDir(dir.path()).absolutePath();
    {
        ModalCloser closer;  // the start dialog
        gui.form().action(ActionId::New)->trigger();
        settle();
    }
    ASSERT_NE(gui.project()->fileName(), project + "/horn.zoral");
    ChooserRecord chooser;
    EXPECT_EQ(chooser.startOf(gui, ActionId::Save).toStdString(), ("Choose a file @ " + project).toStdString());
    EXPECT_EQ(chooser.startOf(gui, ActionId::Load).toStdString(), ("Choose a file @ " + project).toStdString());
}

// Two projects of the same file name opened one after the other with File > Open Project: their
// recent entries show their folders, and each entry's tool tip (shown by the menu) its whole path.
TEST_F(FileChoosers, RecentProjectsOfTheSameNameShowTheirFolders)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString a = dir.filePath("first"), b = dir.filePath("second");
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    const QString first = copyExampleProject(a), second = copyExampleProject(b);
    QMenu* recent = gui.form().menuRecent_Projects;
    const auto entries = [recent] {
        QStringList shown;
        for (QAction* e : recent->actions())
            if (e->isVisible())
                shown << e->text() + " | " + e->toolTip();
        return shown;
    };
    user.files = {first};
    pickEntry(gui, ActionId::Load);
    EXPECT_EQ(entries(), QStringList{"&1 horn.zoral | " + first});
    user.files = {second};
    pickEntry(gui, ActionId::Load);
    EXPECT_EQ(gui.project()->fileName(), second);
    EXPECT_EQ(entries(),
              (QStringList{"&1 horn.zoral (" + b + ") | " + second, "&2 horn.zoral (" + a + ") | " + first}));
    EXPECT_TRUE(recent->toolTipsVisible());
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
}
