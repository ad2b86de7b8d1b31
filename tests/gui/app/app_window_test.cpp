// app_window_test.cpp — the main window against the scripted fake analysis program: first start,
// the project file a save writes, opening a project with bad objects or a failing read, the version
// gate, save-as refusals, failed writes and the unsaved-changes question.
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "ProjectFile.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoCommand>

#include <gtest/gtest.h>

using namespace zoral::app;
using gui_test::dbl;
using gui_test::frame;
using gui_test::record;

namespace {

// A fresh settings store without the start dialog, then the fake analysis program.
struct Window : ::testing::Test {
    Window()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
    }
    gui_test::FakeAnalysis fake;  // sets the settings key that finds it
    // Installs its question and file dialog handlers for as long as the fixture lives, so a
    // message box or file dialog raised in a test is answered from the script and recorded in
    // questions instead of waiting for a person.
    app_test::ScriptedUser user;
    QTemporaryDir dir;

    // Returns its own copy of the messages on each call. A test that needs iterators into them
    // must keep the result in a local first, since begin() and end() of two calls would belong to
    // different vectors.
    std::vector<std::string> sent() const { return fake.messages(); }
    // Compares whole lines, so the expected text needs the command with its arguments and the same
    // quoting; a mere prefix is not found.
    bool sentLine(const std::string& line) const
    {
        const auto m = sent();
        return std::find(m.begin(), m.end(), line) != m.end();
    }
    // A bare QUndoCommand has no undo or redo effect of its own, so the project counts as modified
    // while its content stays what it was.
    static void makeDirty(ZoralGUI& gui) { gui.project()->pushCommand(new QUndoCommand("edit")); }
    // Writes a small project file by hand and makes no data folder beside it. The frequency is 15
    // GHz, unlike the 10 a first start gives, so a test can tell a value read from this file from
    // the default.
    QString writeProject(const QString& name, const QString& version, const QString& kob = "geometry.kob")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside kob would
        // not be taken for a placeholder.
        f.write(QString("[Comment]\nProject comment\n[KOB file]\n%1\n[Auxiliary KOB files]\n[KMD file]\n"
                        "[Default units]MHz m S/m 1\n[Project setup]\n<!DOCTYPE Project>\n"
                        "<Project application=\"ZORAL\" version=\"%2\"><DesignFrequency value=\"15\" unit=\"GHz\"/>"
                        "</Project>\n")
                    .arg(kob, version)
                    .toUtf8());
        // f flushes and closes when it goes out of scope here, so the caller can open the path at
        // once.
        return path;
    }
};

// Builds the reply to a browse command: the kind, the number of names as a double, then one record
// per name, all in one frame. For "incomplete" with {"a", "b"} that is record("incomplete"),
// dbl(2), record("a"), record("b").
std::string counted(const std::string& kind, const std::vector<std::string>& names)
{
    std::string r = record(kind) + dbl(static_cast<double>(names.size()));
    for (const std::string& n : names)
        r += record(n);
    return frame(r);
}

}  // namespace

TEST_F(Window, FirstStartShowsAnUntitledProjectAndStoresTheDefaults)
{
    {
        // The inner block ends the window before the settings are read below, so values it stores
        // only on its way out are there too.
        ZoralGUI gui(FAKE_ANALYSIS_DIR);
        ASSERT_TRUE(gui.isConnected());
        EXPECT_TRUE(gui.mainWindow()->isEnabled());
        // windowTitle() returns the text with Qt's [*] placeholder still in it, so this string is
        // the same for a clean and a modified project; the modified state has to be checked
        // separately.
        EXPECT_EQ(gui.mainWindow()->windowTitle(), "Untitled[*] - KAVRO ZORAL");
        EXPECT_EQ(gui.mainWindow()->size(), QSize(800, 500));
        EXPECT_TRUE(gui.geometry().grid());
        EXPECT_TRUE(gui.form().action(ActionId::Grid)->isChecked());
        EXPECT_TRUE(gui.form().action(ActionId::SelectHorn)->isChecked());
        EXPECT_EQ(gui.form().action(ActionId::Quit)->shortcut(), QKeySequence("Alt+F4"));
        EXPECT_EQ(gui.form().action(ActionId::New)->shortcut(), QKeySequence(QKeySequence::New));
        QStringList menus;
        for (QAction* a : gui.mainWindow()->menuBar()->actions())
            menus << a->text();
        EXPECT_EQ(menus,
                  QStringList({"&File", "&Edit", "&View", "&Project", "&Tools", "&Analysis", "&Window", "&Help"}));
        // The position goes in as metres and is shown in the length unit, mm: 0.0123 becomes 12.30
        // and 0.045 becomes 45.00, both with two decimals.
        gui.cursorPosition({0.0123, 0.045});
        EXPECT_EQ(gui.positionText(), "Position:     12.30 mm     45.00 mm");
        // No horn: only Geometry and Results, and no analysis.
        EXPECT_TRUE(gui.tabWidget()->isTabEnabled(kTabGeometry));
        EXPECT_FALSE(gui.tabWidget()->isTabEnabled(kTabAnalysis));
        EXPECT_TRUE(gui.tabWidget()->isTabEnabled(kTabResults));
        EXPECT_FALSE(gui.form().action(ActionId::Analyse_horn)->isEnabled());
        EXPECT_FALSE(gui.form().action(ActionId::Export_SWE)->isEnabled());
        EXPECT_DOUBLE_EQ(gui.designFrequencyField()->unit().valueInUnit(), 10.0);
    }
    QSettings s;
    EXPECT_EQ(s.value("MainWindow/size").toSize(), QSize(800, 500));
    EXPECT_EQ(s.value("MainWindow/pos").toPoint(), QPoint(200, 200));
    EXPECT_TRUE(s.value("MainWindow/grid").toBool());
    EXPECT_EQ(s.value(key::markerSize).toDouble(), 4.0);
    EXPECT_EQ(s.value(key::lengthUnit).toString(), "mm");
    EXPECT_EQ(s.value(key::freqLow).toDouble(), 10.0);
    EXPECT_FALSE(s.contains(key::latestVersionCheck()));
    // ScriptedUser records a question before answering it, so an empty list proves that the first
    // start raised none.
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(Window, NegativeStoredFrequencyStartsAtOneTenth)
{
    // Stored before the window is built, because the project it starts with takes its frequency
    // from the settings.
    QSettings().setValue(key::freqLow, -5);
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    // The bad value is raised to 0.1 GHz; it is neither kept as -5 nor replaced by the usual 10.
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 0.1);
    EXPECT_EQ(gui.project()->designFrequency().unit(), "GHz");
}

TEST_F(Window, SaveWritesTheProjectFileAndHasTheObjectsWritten)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    const QString file = dir.filePath("horn.zoral");
    ASSERT_TRUE(gui.writeProjectFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The sections before the XML are compared byte for byte, so their order, their line ends and
    // the empty auxiliary and KMD sections are part of the format this test pins down.
    EXPECT_TRUE(
        bytes.startsWith("[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
                         "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n<!DOCTYPE Project>\n"))
        << bytes.constData();
    QDomDocument doc;
    // The file as a whole is not XML: the bracketed sections come first. The parser therefore gets
    // only the part from <!DOCTYPE on.
    ASSERT_TRUE(doc.setContent(bytes.mid(bytes.indexOf("<!DOCTYPE"))));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "Project");
    EXPECT_EQ(root.attribute("application"), "ZORAL");
    EXPECT_EQ(root.attribute("version"), "2.1.0");
    EXPECT_EQ(root.firstChildElement("DesignFrequency").attribute("value"), "10");
    EXPECT_EQ(root.firstChildElement("DesignFrequency").attribute("unit"), "GHz");
    EXPECT_FALSE(root.firstChildElement("AnalysisWindows").isNull());
    // The data folder is named by the full file name plus "_data", suffix included, and lies
    // beside the project file.
    EXPECT_TRUE(QDir(dir.filePath("horn.zoral_data")).exists());
    // The objects are written by the analysis program, not by the window, so the command sent is
    // checked. The path stands unquoted here, whereas the read command in the next test quotes it.
    EXPECT_TRUE(sentLine("files write all " + dir.filePath("horn.zoral_data/geometry.kob").toStdString()));
    EXPECT_EQ(gui.project()->fileName(), file);
    EXPECT_EQ(gui.mainWindow()->windowTitle(), file + "[*] - KAVRO ZORAL");
    EXPECT_TRUE(gui.project()->isClean());
    // A name without suffix gets ".zoral"; another extension is kept, with its own data folder.
    ASSERT_TRUE(gui.writeProjectFile(dir.filePath("plain")));
    EXPECT_TRUE(QFile::exists(dir.filePath("plain.zoral")));
    ASSERT_TRUE(gui.writeProjectFile(dir.filePath("horn.txt")));
    EXPECT_TRUE(QDir(dir.filePath("horn.txt_data")).exists());
}

TEST_F(Window, OpeningReportsIncompleteAndUndefinedObjects)
{
    // Object b is in both lists. The message expected below names only a as incomplete and b as
    // undefined, so an object that is a ghost is not reported a second time as incomplete.
    fake.script("browse incomplete", counted("incomplete", {"a", "b"}));
    fake.script("browse ghosts", counted("ghosts", {"b"}));
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    const QString file = writeProject("bad.zoral", "2.1.0");
    gui.openProject(file);
    // One message covers both kinds of bad object, so the user is not asked twice for one failed
    // opening.
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_EQ(user.questions[0].text,
              "Loading failed, the project contains undefined references or incomplete objects\n\nIncomplete "
              "Objects:\n\ta\nUndefined Objects (ghosts):\n\tb\nThe references or objects must be manually deleted "
              "from the file 'geometry.kob'.");
    // Kept in a local because read and the search that starts from it need iterators into the same
    // vector.
    const auto m = sent();
    const auto read = std::find(m.begin(), m.end(),
                                "files read all \"" + dir.filePath("bad.zoral_data/geometry.kob").toStdString() + "\"");
    ASSERT_NE(read, m.end());
    // The search starts at the read command, so a deleteall sent earlier, for instance at the
    // start, does not count. The objects must be cleared after the failed read, or the bad ones
    // would stay in the analysis program.
    EXPECT_NE(std::find(read, m.end(), "command deleteall"), m.end());
    // A refused project leaves no trace in the name either; otherwise a later save could go to the
    // file that was just rejected.
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
}

TEST_F(Window, AFailedReadShowsTheAnalysisProgramsTextAndOffersTheStartDialog)
{
    // The script names the command without the path that follows it in the real message, so the
    // error is given for whichever object file is read.
    fake.script("files read all",
                frame(record("error") + gui_test::text("Object file not found") + gui_test::text("")));
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    // The start dialog is modal and would hold openProject() until someone closed it. The closer
    // must exist before that call; its timer rejects the dialog from within the dialog's own event
    // loop.
    app_test::ModalCloser closer;
    gui.openProject(writeProject("missing.zoral", "2.1.0"));
    ASSERT_FALSE(user.questions.empty());
    EXPECT_EQ(user.questions[0].icon, QMessageBox::Critical);
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_TRUE(user.questions[0].text.contains("Object file not found")) << user.questions[0].text.toStdString();
    EXPECT_TRUE(closer.closedTitles().contains("ZORAL - New Project"));
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
}

TEST_F(Window, ANewerProjectIsOpenedOnlyWhenTheUserSaysSo)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    // One scripted answer, used up by the version question. 2.2 is newer than the 2.1.0 that a
    // save writes.
    user.answers = {QMessageBox::Cancel};
    gui.openProject(writeProject("newer.zoral", "2.2"));
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_TRUE(user.questions[0].text.startsWith("The project was generated with a newer"));
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
    // rfind with position 0 can match only at the start of the string, so this checks that no
    // message begins with the read command: after Cancel the object file must not even be asked
    // for.
    for (const std::string& m : sent())
        EXPECT_EQ(m.rfind("files read all", 0), std::string::npos);
    // Open: the project is read, its frequency shown, its name in the title and the recent list.
    user.answers = {QMessageBox::Open};
    // Writes the same content to the same path again, so the user's answer is all that differs
    // from the refused attempt.
    const QString file = writeProject("newer.zoral", "2.2");
    gui.openProject(file);
    EXPECT_EQ(gui.project()->fileName(), file);
    // 15 comes from the file; the default of 10 here would mean that the XML part had not been
    // applied.
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 15);
    // The fake holds no horn: the document says so, and stays without one.
    EXPECT_EQ(user.questions.back().text, "The project seems to be corrupted!\nNo geometry found!\n");
    EXPECT_FALSE(gui.project()->hasValidHorn());
    EXPECT_EQ(QSettings().value(key::recentFileList).toStringList(), QStringList({file}));
    // The scripted answer is used up by now, so questions of this second opening get their own
    // default button. Whatever comes of it, the recent list must not gain a duplicate.
    gui.openProject(file);
    EXPECT_EQ(QSettings().value(key::recentFileList).toStringList(), QStringList({file}));
    EXPECT_TRUE(gui.recentActions()[0]->isVisible());
    // The entry shows its number as the keyboard mnemonic and the file name without its folder.
    EXPECT_EQ(gui.recentActions()[0]->text(), "&1 newer.zoral");
}

TEST_F(Window, SaveAsRefusesTheProjectsOwnFolderAndCopiesItsData)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    const QString file = dir.filePath("horn.zoral");
    ASSERT_TRUE(gui.writeProjectFile(file));
    // A file the window knows nothing about, put into the data folder to show below whether saving
    // keeps and copies the folder's whole content.
    QFile result(dir.filePath("horn.zoral_data/result.txt"));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write("kept");
    // Closed now so that the bytes are on disk before the folder is copied.
    result.close();
    // The number of messages so far: equal after the refusal, greater after a real save.
    const std::size_t before = sent().size();
    user.questions.clear();
    // This target lies inside the project's own data folder. Copying that folder there would put
    // the copy into what is being copied, so it has to be refused before anything is sent or
    // created.
    user.files = {dir.filePath("horn.zoral_data/sub/copy.zoral")};
    EXPECT_FALSE(gui.saveProjectAs());
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, "Cannot save a copy of the project to a subfolder of the original project!");
    EXPECT_EQ(sent().size(), before);  // nothing written
    // The project's own file chosen: saved there as Save saves it, its runs kept.
    user.questions.clear();
    user.files = {file};
    EXPECT_TRUE(gui.saveProjectAs());
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), file);
    EXPECT_GT(sent().size(), before);
    // Saving onto itself must not clear or replace the data folder first, which would lose the
    // results stored there.
    EXPECT_TRUE(QFile::exists(dir.filePath("horn.zoral_data/result.txt")));
    // The name has no suffix. It is completed to copy.zoral first and the data folder follows the
    // completed name, giving copy.zoral_data and not copy_data.
    user.files = {dir.filePath("copy")};
    EXPECT_TRUE(gui.saveProjectAs());
    EXPECT_EQ(gui.project()->fileName(), dir.filePath("copy.zoral"));
    EXPECT_TRUE(QFile::exists(dir.filePath("copy.zoral_data/result.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath("copy.zoral_data/geometry.kob")));
    EXPECT_EQ(QSettings().value(key::currentPath).toString(), dir.path());
}

TEST_F(Window, AFailedWriteIsReportedAndLeavesTheProjectModified)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    // Modified before the attempt, so the checks below can show that a failed write does not mark
    // the project as saved.
    makeDirty(gui);
    // The target is a folder: the project file cannot be written there.
    QDir().mkpath(dir.filePath("taken.zoral"));
    EXPECT_FALSE(gui.writeProjectFile(dir.filePath("taken.zoral")));
    ASSERT_EQ(user.questions.size(), 1u);
    // The file and the system's reason.
    EXPECT_EQ(user.questions[0].text.toStdString(),
              ("Failed to write project file " + dir.filePath("taken.zoral") +
               ". Please check that you have write permissions.\nCannot open file " + dir.filePath("taken.zoral") +
               ": Is a directory")
                  .toStdString());
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());
    // The failed target must not become the project's name, or the next plain save would go there
    // again without asking.
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
    // So quitting still asks.
    user.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(gui.requestQuit());
    EXPECT_EQ(user.questions.back().text, "There are unsaved changes in your project");
}

TEST_F(Window, AnObjectFileTheAnalysisProgramCannotWriteKeepsTheProjectModified)
{
    fake.script("files write all", frame(record("error") + gui_test::text("Disk full") + gui_test::text("")));
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    makeDirty(gui);
    // This time the project file's path is writable and the error comes from the analysis program.
    EXPECT_FALSE(gui.writeProjectFile(dir.filePath("full.zoral")));
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(user.questions[0].text.contains("Disk full")) << user.questions[0].text.toStdString();
    // A project file without its object file could not be opened again, so none may be left behind
    // when the objects fail.
    EXPECT_FALSE(QFile::exists(dir.filePath("full.zoral")));
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
}

TEST_F(Window, UnsavedChangesAreNeverDroppedWithoutConsent)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    makeDirty(gui);
    // A raw pointer, used only to compare identity. Holding a shared_ptr here would keep the old
    // project alive when it is replaced and bring up the internal error message that the next test
    // provokes.
    const HornProject* project = gui.project().get();
    // Cancel keeps the project and its modified state.
    user.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(gui.newProject(false));
    EXPECT_EQ(gui.project().get(), project);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "ZORAL designer");
    EXPECT_EQ(user.questions[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(user.questions[0].defaultButton, QMessageBox::Save);
    // Save, but the file dialog is cancelled: nothing was saved, so nothing is discarded.
    user.answers = {QMessageBox::Save};
    // user.files is empty, so the file dialog handler returns an empty name, which counts as
    // cancelled. The project is untitled, so Save cannot do without that name.
    EXPECT_FALSE(gui.requestQuit());
    EXPECT_FALSE(gui.project()->isClean());
    // Save with a file: written, then the program may end.
    user.answers = {QMessageBox::Save};
    user.files = {dir.filePath("kept.zoral")};
    EXPECT_TRUE(gui.requestQuit());
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.zoral")));
    // Don't Save replaces the project without writing.
    makeDirty(gui);
    user.answers = {QMessageBox::Discard};
    EXPECT_TRUE(gui.newProject(false));
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(QFile::exists(dir.filePath("kept.zoral_data/never.kob")));
    EXPECT_EQ(gui.mainWindow()->windowTitle(), "Untitled[*] - KAVRO ZORAL");
    gui.closeProject();
    EXPECT_EQ(gui.mainWindow()->windowTitle(), "[*] - KAVRO ZORAL");
}

TEST_F(Window, AProjectStillHeldElsewhereIsReportedWhenReplaced)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    // A second owner beside the window, so the old project outlives its replacement.
    const std::shared_ptr<HornProject> held = gui.project();
    // The leftover owner is reported but does not stop the replacement, hence true.
    EXPECT_TRUE(gui.newProject(false));
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, "ZORAL has detected an internal error.\n Please restart ZORAL!");
    // held keeps the old object alive, so its address cannot be reused and the comparison really
    // shows a new project.
    EXPECT_NE(gui.project(), held);
}

TEST(WindowStart, AMissingAnalysisProgramEndsTheProgramWithOneMessage)
{
    // A plain TEST without the Window fixture, so no fake analysis program is set up for the
    // window to find.
    QSettings().clear();
    QTemporaryDir empty;
    // The stored path, the constructor argument and PATH below all lead to the same empty folder,
    // so an analysis program installed on the test machine cannot be picked up by accident.
    QSettings().setValue("exepath_2.1.0", empty.path());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    app_test::ScriptedUser user;
    {
        // The window is gone before PATH is put back, so its whole life runs under the changed
        // environment.
        ZoralGUI gui(empty.path());
        EXPECT_FALSE(gui.isConnected());
    }
    // Restored before the first ASSERT, which would leave the test at once and let later tests in
    // this process run with the empty PATH.
    qputenv("PATH", path);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "ZORAL horn designer");
    EXPECT_EQ(user.questions[0].text, "Failed to locate the ZORAL background module.\n\nPlease contact support!");
}
