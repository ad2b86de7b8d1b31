// app_project_files_test.cpp — the user's work on disk, through the real main window and the real
// zoral-analysis: a Save As that fails (read-only folder, full disk) changes neither its target nor
// the open project, a Save As over a project replaces it only whole, Open asks for the file before
// it lets the project go, New closes the old project's result windows, and the project file and
// the settings keep their earlier contents when the disk is full or read-only. The full and
// read-only disks are small tmpfs mounts; the tests are skipped where mounting is not allowed.
#include "ActionTable.h"
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "DomModel.h"
#include "Horn.h"
#include "HornProject.h"
#include "ImportSubreflector.h"
#include "ProjectFile.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "base/platform/atomic_file.h"
#include "base/platform/project_access.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

using namespace zoral::app;
using namespace zoral::geometry;

using namespace app_test;

namespace {

// A tmpfs of a few pages mounted on a folder of its own for the life of the object, which can be
// filled up or made read-only; unmounted (lazily, should a file still be open) when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) == 0)
            m_mounted = true;
        else
            m_why = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (m_mounted && ::umount(QFile::encodeName(m_folder).constData()) != 0)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    std::string why() const { return "cannot mount a tmpfs on " + m_folder.toStdString() + ": " + m_why; }
    // Fills the disk to its last byte but `spare`.
    void fill(qint64 spare = 0)
    {
        QFile filler(m_folder + "/.filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        if (spare > 0)
            ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - spare)));
        if (spare == 0) {
            QFile probe(m_folder + "/.probe");
            ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
            EXPECT_FALSE(probe.write("x") == 1 && probe.flush()) << "the disk is not full";
            probe.close();
            probe.remove();
        }
    }
    void makeReadOnly()
    {
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                  0)
            << std::strerror(errno);
        QFile probe(m_folder + "/.probe");
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is still writable";
    }

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_why;
};

#define MOUNT_OR_SKIP(disk) \
    if (!(disk).mounted())  \
    GTEST_SKIP() << (disk).why() << " (needs root or CAP_SYS_ADMIN)"

struct ProjectFiles : ::testing::Test {
    ProjectFiles()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    // File > Open Project with the file the user picks in the chooser.
    void openByMenu(ZoralGUI& gui, const QString& file)
    {
        user.files = {file};
        gui.form().action(ActionId::Load)->trigger();
        ASSERT_EQ(gui.project()->fileName(), file) << user.texts().join("\n").toStdString();
        ASSERT_TRUE(gui.project()->hasValidHorn());
        user.questions.clear();
    }
    static void makeDirty(ZoralGUI& gui) { gui.project()->pushCommand(new QUndoCommand("edit")); }
    QString title(const QString& file) const { return file + "[*] - KAVRO ZORAL"; }

    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

// A Save As that cannot be completed leaves its target as it was (nothing new, an existing project
// whole) and the open project where it is: its title, Save and the save offered on Exit all still
// write the original file.
TEST_F(ProjectFiles, AFailedSaveAsChangesNeitherItsTargetNorTheOpenProject)
{
    struct Row {
        const char* name;
        bool existingProject;  // a project is already there under the chosen name
        bool readOnly;
        qint64 spare;  // bytes left on the full disk
        const char* reason;
    };
    const Row rows[] = {
        {"into a read-only folder", false, true, 0, "Read-only file system"},
        {"over a project on a full disk", true, false, 0, "No space left on device"},
        {"over a project, the disk filling up during the copy", true, false, 24 * 1024, "No space left on device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir work;
        const QString original = app_test::copyExampleProject(work.path());
        // Results of a run the copy must take along: more than the disk of the filling row holds.
        writeBytes(dataFolderOf(original) + "/Analysis_0001/S/cut.edi", QByteArray(96 * 1024, 'c'));
        SmallDisk disk(work.filePath("disk"), 256);
        MOUNT_OR_SKIP(disk);
        const QString target = work.filePath("disk/copy.zoral");
        if (row.existingProject) {
            writeBytes(target, bytesOf(original));
            writeBytes(dataFolderOf(target) + "/geometry.kob", "the other project's objects");
            writeBytes(dataFolderOf(target) + "/Analysis_0001/S/cut.edi", "the other project's results");
        }
        if (row.readOnly)
            disk.makeReadOnly();
        else
            disk.fill(row.spare);
        const auto targetBefore = snapshot(work.filePath("disk"));

        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        openByMenu(gui, original);
        user.files = {dir.filePath("before.zoral")};
        gui.form().action(ActionId::SaveAs)->trigger();  // the reference the original must equal later
        const QByteArray savedBefore = bytesOf(dir.filePath("before.zoral"));
        ASSERT_TRUE(savedBefore.startsWith("[Comment]\n")) << savedBefore.toStdString();
        openByMenu(gui, original);
        const auto originalBefore = snapshot(dataFolderOf(original));

        makeDirty(gui);
        user.files = {target};
        gui.form().action(ActionId::SaveAs)->trigger();
        EXPECT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
        const QString told = user.questions.empty() ? QString() : user.questions[0].text;
        EXPECT_TRUE(told.contains(row.reason)) << told.toStdString();
        if (!user.questions.empty())
            EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);  // a failure, not a notice
        // The user is told of the names they chose, not of the temporaries behind them.
        EXPECT_TRUE(told.contains(dataFolderOf(target)) || told.contains(target)) << told.toStdString();
        EXPECT_FALSE(told.contains("/.copy.zoral.")) << told.toStdString();
        EXPECT_EQ(snapshot(work.filePath("disk")), targetBefore);
        EXPECT_EQ(gui.project()->fileName(), original);
        EXPECT_EQ(gui.mainWindow()->windowTitle(), title(original));
        EXPECT_FALSE(gui.project()->isClean());
        EXPECT_TRUE(gui.mainWindow()->isWindowModified());

        // Save writes the original place, and nothing else.
        user.questions.clear();
        gui.form().action(ActionId::Save)->trigger();
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        EXPECT_EQ(bytesOf(original), savedBefore);
        EXPECT_EQ(snapshot(dataFolderOf(original)), originalBefore);
        EXPECT_EQ(snapshot(work.filePath("disk")), targetBefore);
        EXPECT_TRUE(gui.project()->isClean());

        // So does the save offered on Exit.
        makeDirty(gui);
        QFile::remove(original);
        user.answers = {QMessageBox::Save};
        EXPECT_TRUE(gui.requestQuit());
        EXPECT_EQ(bytesOf(original), savedBefore);
        EXPECT_EQ(snapshot(work.filePath("disk")), targetBefore);
    }
}

// Over an existing project, the copy takes its place whole: the other project's runs go, the copy's
// come, the open project's own folder is untouched, and no temporary is left beside the target.
TEST_F(ProjectFiles, SaveAsOverAProjectReplacesItWholeAndMovesTheProjectThere)
{
    const QString original = app_test::copyExampleProject(dir.path());
    writeBytes(dataFolderOf(original) + "/Analysis_0001/S/cut.edi", "this project's results");
    QDir().mkpath(dir.filePath("other"));
    const QString target = dir.filePath("other/copy.zoral");
    writeBytes(target, "an older project file");
    writeBytes(dataFolderOf(target) + "/Tolerance_0001/tolerance_statistics.txt", "the other project's run");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    const auto originalBefore = snapshot(dataFolderOf(original));
    makeDirty(gui);

    user.files = {dir.filePath("other/copy")};  // ".zoral" is added
    gui.form().action(ActionId::SaveAs)->trigger();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), target);
    EXPECT_EQ(gui.mainWindow()->windowTitle(), title(target));
    EXPECT_TRUE(gui.project()->isClean());
    // Beside the copy, only its data folder and the lock of the window that now holds it open.
    EXPECT_EQ(QDir(dir.filePath("other")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".copy.zoral.lock", "copy.zoral", "copy.zoral_data"}));
    const auto copied = snapshot(dataFolderOf(target));
    EXPECT_EQ(copied.count("Tolerance_0001"), 0u);
    ASSERT_EQ(copied.count("Analysis_0001/S/cut.edi"), 1u);
    EXPECT_EQ(copied.at("Analysis_0001/S/cut.edi"), "this project's results");
    EXPECT_EQ(copied.at("zoral.kmd"), originalBefore.at("zoral.kmd"));
    EXPECT_TRUE(copied.at("geometry.kob").contains("combined_horn_section"));
    EXPECT_TRUE(bytesOf(target).startsWith("[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n"));
    EXPECT_EQ(snapshot(dataFolderOf(original)), originalBefore);
    // New runs go to the copy's folder.
    EXPECT_EQ(QDir(gui.results().resultsTree()->setup()->projectDirectory()).absolutePath(),
              QDir(dataFolderOf(target)).absolutePath());
    // The copy opens again with its horn.
    openByMenu(gui, target);
    EXPECT_EQ(gui.project()->analysisCount(), 1);
}

// A Save As over a folder that holds the open project would take that project's data with it.
TEST_F(ProjectFiles, SaveAsOverTheFolderThatHoldsTheProjectIsRefused)
{
    QDir().mkpath(dir.filePath("outer.zoral_data"));
    const QString original = app_test::copyExampleProject(dir.filePath("outer.zoral_data"));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    const auto before = snapshot(dir.path());
    user.files = {dir.filePath("outer.zoral")};
    gui.form().action(ActionId::SaveAs)->trigger();
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, "Cannot save the project into a folder that holds the original project!");
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(gui.project()->fileName(), original);
}

// Putting a staged project in place, file by file: an earlier data folder goes only once the new
// one is there, and one that was a link goes as a link, the folder it names left alone.
// File > Save Project As onto the open project's own file, by its name or through a link to it:
// the project is saved there as File > Save saves it (its edit on disk, its runs kept, nothing
// beside it), and the window goes on with the project under its name.
TEST_F(ProjectFiles, SaveAsOntoTheOpenProjectItselfSavesItAsSaveDoes)
{
    const QString original = app_test::copyExampleProject(dir.path());
    writeBytes(dataFolderOf(original) + "/run1/result.txt", "a run's result");
    ASSERT_TRUE(QFile::link(original, dir.filePath("link.zoral")));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    for (const QString& chosen : {original, dir.filePath("link.zoral")}) {
        SCOPED_TRACE(chosen.toStdString());
        const QByteArray objectsBefore = bytesOf(dataFolderOf(original) + "/geometry.kob");
        replaceInObjectFile(original, "conductivity", "conductivity ");  // so the save shows in the file
        makeDirty(gui);
        user.questions.clear();
        user.files = {chosen};
        user.answers = {QMessageBox::Save};  // the object file changed on disk since the open
        gui.form().action(ActionId::SaveAs)->trigger();
        settle();
        EXPECT_FALSE(user.texts().join("\n").contains("Cannot save")) << user.texts().join("\n").toStdString();
        EXPECT_EQ(gui.project()->fileName(), original);
        EXPECT_TRUE(gui.project()->undoStack()->isClean());
        EXPECT_EQ(gui.mainWindow()->windowTitle().toStdString(), title(original).toStdString());
        EXPECT_EQ(bytesOf(dataFolderOf(original) + "/geometry.kob"), objectsBefore);
        EXPECT_EQ(bytesOf(dataFolderOf(original) + "/run1/result.txt"), "a run's result");
        EXPECT_TRUE(QFileInfo(dir.filePath("link.zoral")).isSymLink());
        QStringList beside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside.join(" ").toStdString(), ".horn.zoral.lock horn.zoral horn.zoral_data link.zoral");
    }
}

TEST(StagedProject, TakesTheTargetsPlaceAndRemovesOnlyWhatWasThere)
{
    struct Row {
        const char* name;
        bool existing, linked;
    };
    const Row rows[] = {{"no project there", false, false},
                        {"a project there", true, false},
                        {"a project whose data folder is a link", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("p.zoral");
        const QString elsewhere = dir.filePath("elsewhere");
        writeBytes(elsewhere + "/geometry.kob", "linked objects");
        if (row.existing) {
            writeBytes(target, "old file");
            if (row.linked)
                ASSERT_TRUE(QFile::link(elsewhere, dataFolderOf(target)));
            else
                writeBytes(dataFolderOf(target) + "/geometry.kob", "old objects");
        }
        QString staged, error;
        ASSERT_TRUE(reserveStagedProject(target, staged, error)) << error.toStdString();
        EXPECT_EQ(QFileInfo(staged).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(staged).fileName().startsWith(".p.zoral."));
        writeBytes(staged, "new file");
        writeBytes(dataFolderOf(staged) + "/geometry.kob", "new objects");
        ASSERT_TRUE(putStagedProjectInPlace(staged, target, true, error)) << error.toStdString();
        EXPECT_EQ(bytesOf(target), "new file");
        EXPECT_EQ(bytesOf(dataFolderOf(target) + "/geometry.kob"), "new objects");
        EXPECT_FALSE(QFileInfo(dataFolderOf(target)).isSymLink());
        EXPECT_EQ(bytesOf(elsewhere + "/geometry.kob"), "linked objects");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"elsewhere", "p.zoral", "p.zoral_data"}));
    }
}

namespace {

constexpr const char* kStagedTarget = "ZORAL_STAGED_TARGET";
constexpr const char* kStagedData = "ZORAL_STAGED_DATA";
constexpr const char* kStagedReport = "ZORAL_STAGED_REPORT";
constexpr const char* kStagedHold = "ZORAL_STAGED_HOLD";
constexpr const char* kStagedWritten = "ZORAL_STAGED_WRITTEN";

// Runs this test program again as the helper below: a Save As to target whose process is ended by
// SIGKILL after it copied the data folder (or, holding, one still at work until it is killed). The
// staged project file's name; empty (a failure) when the helper did not get there.
QString stagedByAnotherProcess(QProcess& process, const QString& target, const QString& data, bool hold,
                               const QByteArray& projectFile = {})
{
    const QString report = target + (hold ? ".held" : ".killed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kStagedTarget, target);
    env.insert(kStagedData, data);
    env.insert(kStagedReport, report);
    env.insert(kStagedHold, hold ? "1" : "");
    env.insert(kStagedWritten, QString::fromUtf8(projectFile));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StagedLeftover.Helper"});
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(report) && clock.elapsed() < 60000 && process.state() != QProcess::NotRunning)
        QTest::qWait(20);
    if (!hold) {
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    }
    const QString staged = QString::fromUtf8(bytesOf(report));
    EXPECT_FALSE(staged.isEmpty()) << "the helper made no staged project";
    QFile::remove(report);
    return staged;
}

// Sets a file's (not a link's target's) modification time an hour back: a leftover of a Save As
// killed long enough ago that its making and its locking are over.
void ageBy(const QString& path, int seconds = 3600)
{
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    const timespec times[2] = {{st.st_atime - seconds, 0}, {st.st_mtime - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString() << ": " << std::strerror(errno);
}

// Gives path (a file or a folder) the program's mark, as the staging marks its own: a row that
// only another rule of the clearing keeps.
void markAsTheStagingDoes(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path.toStdString() << ": " << std::strerror(errno);
    zoral::mark_temporary(fd, name.toStdString());
    ::close(fd);
}

// Whether folder's file system keeps extended attributes, the program's mark on its temporaries:
// where it keeps none, the name's form alone tells the staging's own.
bool keepsMarks(const QString& folder)
{
    const QString probe = folder + "/probe";
    writeBytes(probe, "");
    const bool kept =
        ::setxattr(QFile::encodeName(probe).constData(), "user.zoral.probe", "1", 1, 0) == 0 || errno != ENOTSUP;
    QFile::remove(probe);
    return kept;
}

}  // namespace

// The helper of the test below: the staged project of a Save As, made by the program's own
// staging, its data folder copied in; then the process is killed as a window is in the middle of
// its Save As (the system drops its locks), or it holds on, still at work, until it is killed.
TEST(StagedLeftover, Helper)
{
    const QString target = qEnvironmentVariable(kStagedTarget);
    if (target.isEmpty())
        GTEST_SKIP() << "run by the test of an interrupted Save As";
    QString staged, error;
    ASSERT_TRUE(reserveStagedProject(target, staged, error)) << error.toStdString();
    ASSERT_TRUE(copyFolder(qEnvironmentVariable(kStagedData), dataFolderOf(staged), error)) << error.toStdString();
    writeBytes(qEnvironmentVariable(kStagedReport), staged.toUtf8());
    // As the Save As goes on: the project file written through the program's writer.
    if (const QString written = qEnvironmentVariable(kStagedWritten); !written.isEmpty())
        ASSERT_TRUE(writeFileAtomically(staged, written.toUtf8(), error)) << error.toStdString();
    if (qEnvironmentVariable(kStagedHold).isEmpty())
        ::kill(::getpid(), SIGKILL);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000)  // until the test kills it
        QThread::msleep(20);
}

// A Save As clears what an earlier Save As to the same name left when it was killed half way (the
// hidden staged project file and its copy of the data folder), as the analysis program's writers
// clear their stale temporaries, and nothing else: a staged project another process is still
// writing, a name not of the staging's form (though marked as the staging marks its own) and a link
// all stay as they were.
TEST_F(ProjectFiles, ASaveAsClearsTheLeftoversOfAnInterruptedOneAndNothingElse)
{
    const QString original = app_test::copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    QDir().mkpath(dir.filePath("target"));
    const QString target = dir.filePath("target/copy.zoral");

    // Each leftover made young (an hour ahead) until the Save As under test, so that the next
    // helper's staging, however long it takes to start, does not clear it first.
    QProcess killed, killedLater, held;
    const QString leftover = stagedByAnotherProcess(killed, target, dataFolderOf(original), false);
    ASSERT_FALSE(leftover.isEmpty());
    ageBy(leftover, -3600);
    // One killed later, once its project file was written too.
    const QString written =
        stagedByAnotherProcess(killedLater, target, dataFolderOf(original), false, "[Comment]\nwritten\n");
    ASSERT_FALSE(written.isEmpty());
    ageBy(written, -3600);
    EXPECT_EQ(bytesOf(written), "[Comment]\nwritten\n");
    const QString working = stagedByAnotherProcess(held, target, dataFolderOf(original), true);
    ASSERT_FALSE(working.isEmpty());
    // As the killed Save As leaves it: the empty hidden file and a whole copy of the data folder.
    EXPECT_EQ(QFileInfo(leftover).size(), 0);
    EXPECT_EQ(bytesOf(dataFolderOf(leftover) + "/geometry.kob"), bytesOf(dataFolderOf(original) + "/geometry.kob"));

    // What is not the staging's own, or not provably left by it.
    const QString folder = dir.filePath("target");
    for (const char* name : {"/.copy.zoral.zoral-tmp-short", "/.copy.zoral.zoral-tmp-Ab-12z"}) {
        writeBytes(folder + name, "not six characters of the staging's alphabet");
        markAsTheStagingDoes(folder + name);
    }
    writeBytes(dir.filePath("outside"), "what a link names");
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), folder + "/.copy.zoral.zoral-tmp-LinkZZ"));
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ageBy(QDir(folder).filePath(name));
    for (const QString& young : {leftover, written})
        ageBy(young);

    user.files = {target};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), target);

    QStringList expected = {".copy.zoral.lock",
                            ".copy.zoral.zoral-tmp-Ab-12z",
                            ".copy.zoral.zoral-tmp-LinkZZ",
                            ".copy.zoral.zoral-tmp-short",
                            QFileInfo(working).fileName(),
                            QFileInfo(working).fileName() + "_data",
                            "copy.zoral",
                            "copy.zoral_data"};
    expected.sort();
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left.join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_EQ(bytesOf(dataFolderOf(working) + "/geometry.kob"), bytesOf(dataFolderOf(original) + "/geometry.kob"));
    EXPECT_EQ(bytesOf(dir.filePath("outside")), "what a link names");
    EXPECT_TRUE(bytesOf(dataFolderOf(target) + "/geometry.kob").contains("combined_horn_section"));

    // Once the other process has gone too, the next Save As to the name clears its leftover as well.
    held.kill();
    held.waitForFinished(10000);
    ageBy(working);
    openByMenu(gui, original);
    user.files = {target};
    user.answers = {QMessageBox::Save};  // the copy there is replaced
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_EQ(gui.project()->fileName(), target) << user.texts().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_FALSE(QFileInfo::exists(dataFolderOf(working)));
}

// The staged projects of another user (with or without their data folders), ours with a data folder
// of another user's, and ours whose copy holds another user's file, each with the staging's name and
// mark, stay as they were: only this user's own leftovers are cleared. Files of another user can
// only be made by root; elsewhere the test says it is skipped.
TEST_F(ProjectFiles, ASaveAsLeavesAnotherUsersStagedProjectsAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user (lchown) needs root";
    const QString original = app_test::copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    const QString folder = dir.filePath("target");
    struct Row {
        const char* staged;
        bool theirs;       // the staged project file is another user's
        const char* data;  // what its data folder holds: nothing (no folder), "" (empty), a file's name
        bool dataTheirs;   // the data folder is another user's
        bool fileTheirs;   // the file in it is another user's
    };
    const Row rows[] = {
        {".copy.zoral.zoral-tmp-Other1", true, "geometry.kob", true, true},
        {".copy.zoral.zoral-tmp-Other2", true, nullptr, false, false},
        {".copy.zoral.zoral-tmp-Other3", false, "", true, false},
        {".copy.zoral.zoral-tmp-Mixed1", false, "notes.txt", false, true},
        {".copy.zoral.zoral-tmp-Ours12", false, "geometry.kob", false, false},  // cleared: all ours
    };
    for (const Row& row : rows) {
        const QString staged = folder + "/" + row.staged, data = dataFolderOf(staged);
        writeBytes(staged, "");
        markAsTheStagingDoes(staged);
        if (row.data) {
            ASSERT_TRUE(QDir().mkpath(data));
            markAsTheStagingDoes(data);
            if (*row.data)
                writeBytes(data + "/" + row.data, row.fileTheirs ? "theirs" : "ours");
        }
        QStringList theirs;
        if (row.theirs)
            theirs << staged;
        if (row.data && row.dataTheirs)
            theirs << data;
        if (row.data && *row.data && row.fileTheirs)
            theirs << data + "/" + row.data;
        for (const QString& path : theirs)
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 4242, 4242), 0) << std::strerror(errno);
    }
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ageBy(QDir(folder).filePath(name));
    auto before = snapshot(folder);
    for (auto at = before.begin(); at != before.end();)
        at = at->first.startsWith(".copy.zoral.zoral-tmp-Ours12") ? before.erase(at) : std::next(at);

    user.files = {folder + "/copy.zoral"};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), folder + "/copy.zoral");
    auto after = snapshot(folder);
    for (auto at = after.begin(); at != after.end();)
        at = at->first.startsWith("copy.zoral") || at->first == ".copy.zoral.lock" ? after.erase(at) : std::next(at);
    EXPECT_EQ(changes(before, after), "");
}

// The user's own hidden files beside the chosen name, an hour old, stay byte for byte with their
// folders: a copy named as users name theirs, one with six letters and digits as other tools name
// their in-flight copies, and a name of the staging's own form that no Save As made (no mark).
TEST_F(ProjectFiles, ASaveAsLeavesTheUsersLookAlikesAsTheyWere)
{
    const QString original = app_test::copyExampleProject(dir.path());
    const QString folder = dir.filePath("mine");
    // The record's name too, with the user's own text in it: not the program's without its mark.
    QStringList lookAlikes = {".other.zoral.backup", ".other.zoral.Ab12Cd", ".other.zoral.zoral-journal"};
    const bool marks = keepsMarks(dir.path());
    if (marks)
        lookAlikes << ".other.zoral.zoral-tmp-Typed1";
    for (const QString& name : lookAlikes) {
        writeBytes(folder + "/" + name, "the user's " + name.toUtf8());
        writeBytes(folder + "/" + name + "_data/notes.txt", "the user's notes beside " + name.toUtf8());
    }
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        ageBy(it.next());
    const auto before = snapshot(folder);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);

    user.files = {folder + "/other.zoral"};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), folder + "/other.zoral");
    EXPECT_TRUE(bytesOf(folder + "/other.zoral_data/geometry.kob").contains("combined_horn_section"));
    auto after = snapshot(folder);
    for (auto at = after.begin(); at != after.end();)
        at = at->first.startsWith("other.zoral") || at->first == ".other.zoral.lock" ? after.erase(at) : std::next(at);
    EXPECT_EQ(changes(before, after), "");
    for (const QString& name : lookAlikes)
        EXPECT_EQ(bytesOf(folder + "/" + name + "_data/notes.txt").toStdString(),
                  ("the user's notes beside " + name).toStdString());

    // A Save As over that project again, with a staged project a killed Save As left beside it: the
    // leftover goes, as it goes where the user has no such file, and the look-alikes stay.
    QProcess killed;
    const QString leftover = stagedByAnotherProcess(killed, folder + "/other.zoral", dataFolderOf(original), false);
    ASSERT_FALSE(leftover.isEmpty());
    ageBy(leftover);
    openByMenu(gui, original);
    user.files = {folder + "/other.zoral"};
    user.answers = {QMessageBox::Save};  // should the copy there be replaced
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_FALSE(user.texts().join("\n").contains("not saved")) << user.texts().join("\n").toStdString();
    EXPECT_FALSE(user.texts().join("\n").contains("Failed")) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), folder + "/other.zoral") << user.texts().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(dataFolderOf(leftover)));
    after = snapshot(folder);
    for (auto at = after.begin(); at != after.end();)
        at = at->first.startsWith("other.zoral") || at->first == ".other.zoral.lock" ? after.erase(at) : std::next(at);
    EXPECT_EQ(changes(before, after), "");
    if (!marks)
        GTEST_SKIP() << "The file system of " << dir.path().toStdString()
                     << " keeps no extended attributes: the row of a name of the staging's own form was left out";
}

// A name typed with a double quote into the real save dialog (which reads a quoted part as a file
// name of its own) is refused with its reason as it was typed: nothing is saved, not even under
// the quoted part's name, and the project stays where it was.
TEST_F(ProjectFiles, SaveAsOfANameWithADoubleQuoteIsRefusedAsTyped)
{
    const QString original = app_test::copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    openByMenu(gui, original);
    QDir().mkpath(dir.filePath("other"));
    const QString typed = dir.filePath("other") + "/sa \"q\" ü.zoral";
    const zoral::app::FileDialogHandler scripted = setFileDialogHandler({});  // the program's own dialog
    bool answered = false;
    std::function<void()> answer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible()) {
                auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(name);
                name->setFocus();
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
                answered = true;
                return;
            }
        QTimer::singleShot(20, answer);
    };
    QTimer::singleShot(0, answer);
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    setFileDialogHandler(scripted);
    ASSERT_TRUE(answered);
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].text.toStdString(),
              ("The project was not saved as " + QDir::toNativeSeparators(typed) +
               ": a project's path cannot hold a double quote (\"), which zoral-analysis reads as the end of a file "
               "name. Name the project without one.")
                  .toStdString());
    EXPECT_EQ(gui.project()->fileName(), original);
    for (const QString& where : {dir.path(), dir.filePath("other")})
        EXPECT_FALSE(QFileInfo::exists(where + "/q.zoral")) << where.toStdString();
    EXPECT_TRUE(QDir(dir.filePath("other")).isEmpty());
}

namespace {

// The example project with one run whose horn drawing the results tree can show.
QString exampleWithARun(ZoralGUI& gui, const QString& folder)
{
    const QString file = app_test::copyExampleProject(folder);
    QString text = QString::fromUtf8(bytesOf(file));
    text.replace("<AnalysisWindows/>",
                 "<Analysis name=\"Analysis_0001\" path=\"Analysis_0001\" comment=\"\">"
                 "<Geometry path=\"geometry.kob\" svg=\"geometry.svg\"/></Analysis>"
                 "<AnalysisWindows/>");
    writeBytes(file, text.toUtf8());
    gui.openProject(file);
    QDir().mkpath(dataFolderOf(file) + "/Analysis_0001");
    EXPECT_TRUE(gui.geometry().exportSVG(dataFolderOf(file) + "/Analysis_0001/geometry.svg"));
    return file;
}

// The results tree's context menu on the run's "Geometry" row: "Plot horn geometry".
void plotTheRunsGeometry(zoral::analysis::AnalysisManager& tree)
{
    tree.expandAll();
    const QAbstractItemModel* model = tree.model();
    QModelIndex geometry;
    for (int r = 0; r < model->rowCount() && !geometry.isValid(); ++r) {
        const QModelIndex run = model->index(r, 0);
        for (int c = 0; c < model->rowCount(run); ++c)
            if (zoral::analysis::DomModel::nodeFromIndex(model->index(c, 0, run)).toElement().tagName() == "Geometry")
                geometry = model->index(c, 0, run);
    }
    ASSERT_TRUE(geometry.isValid());
    tree.selectionModel()->select(geometry, QItemSelectionModel::ClearAndSelect);
    tree.selectionModel()->setCurrentIndex(geometry, QItemSelectionModel::NoUpdate);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.buildContextMenu();
    QAction* plot = nullptr;
    for (QAction* a : tree.contextMenu().actions())
        if (a->text() == "Plot horn geometry")
            plot = a;
    ASSERT_TRUE(plot);
    plot->trigger();
}

}  // namespace

// File > Open asks for the file first: cancelling the chooser (or the unsaved-changes question)
// keeps the project, its changes and its result windows. File > New closes the windows that show
// the old project's runs, whose names the new project's runs will take again.
TEST_F(ProjectFiles, OpenCancelledKeepsTheProjectAndItsWindowsAndNewClosesThem)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString file = exampleWithARun(gui, dir.path());
    ASSERT_EQ(gui.project()->fileName(), file);
    ASSERT_NO_FATAL_FAILURE(plotTheRunsGeometry(*gui.results().resultsTree()));
    zoral::analysis::AnalysisViewer* area = gui.results().resultsTree()->analysisViewer();
    settle();
    ASSERT_EQ(area->subWindowList().size(), 1);
    const QString window = area->subWindowList()[0]->widget()->windowTitle();
    EXPECT_TRUE(window.endsWith("Horn geometry - Analysis_0001")) << window.toStdString();
    makeDirty(gui);
    const std::weak_ptr<HornProject> project = gui.project();
    const int runRows = gui.results().resultsTree()->model()->rowCount();
    ASSERT_GT(runRows, 0);

    struct Row {
        const char* name;
        QStringList chosen;
        std::deque<QMessageBox::StandardButton> answers;
    };
    const Row rows[] = {
        {"the chooser cancelled", {}, {}},
        {"the unsaved changes kept", {file}, {QMessageBox::Cancel}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user.questions.clear();
        user.files = {row.chosen.begin(), row.chosen.end()};
        user.answers = row.answers;
        gui.form().action(ActionId::Load)->trigger();
        settle();
        EXPECT_EQ(user.questions.size(), row.answers.size()) << user.texts().join("\n").toStdString();
        EXPECT_EQ(gui.project(), project.lock());
        EXPECT_EQ(gui.project()->fileName(), file);
        EXPECT_FALSE(gui.project()->isClean());
        EXPECT_TRUE(gui.project()->hasValidHorn());
        EXPECT_EQ(gui.mainWindow()->windowTitle(), title(file));
        EXPECT_EQ(gui.results().resultsTree()->model()->rowCount(), runRows);
        ASSERT_EQ(area->subWindowList().size(), 1);
        EXPECT_EQ(area->subWindowList()[0]->widget()->windowTitle(), window);
    }

    user.questions.clear();
    user.answers = {QMessageBox::Discard};
    app_test::ModalCloser closer;  // New offers the start dialog
    gui.form().action(ActionId::New)->trigger();
    settle();
    EXPECT_TRUE(project.expired());
    EXPECT_EQ(gui.project()->fileName(), kUntitled);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(gui.results().resultsTree()->model()->rowCount(), 0);
}

namespace {

// The earlier file's bytes are kept while the user is told what could not be written and why.
struct WriteCase {
    const char* name;
    bool settings;  // else the project file
    bool readOnly;  // else a full disk
    const char* reason;
};
constexpr WriteCase kWriteCases[] = {
    {"project file, full disk", false, false, "No space left on device"},
    {"project file, read-only folder", false, true, "Read-only file system"},
    {"settings, full disk", true, false, "No space left on device"},
    {"settings, read-only folder", true, true, "Read-only file system"},
};

// The settings store of the program in another folder while the object lives.
struct SettingsIn {
    explicit SettingsIn(const QString& folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~SettingsIn()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
};

}  // namespace

// A project whose set-up is not readable XML is not opened: opened with an empty set-up, its next
// save would have written the user's runs and windows away. The user is told where the text breaks.
TEST_F(ProjectFiles, ASetUpThatIsNotXmlIsRefusedAndTheFileKept)
{
    const QString file = app_test::copyExampleProject(dir.path());
    QByteArray bytes = bytesOf(file);
    const int close = bytes.lastIndexOf("</Project>");
    ASSERT_GT(close, 0);
    bytes.truncate(close);  // the set-up's root never closed
    writeBytes(file, bytes);
    const auto before = snapshot(dir.path());

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {file};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    const QString text = user.questions[0].text;
    EXPECT_TRUE(text.contains(file) && text.contains("line ") && text.contains("column ") &&
                text.contains("The file is left as it is."))
        << text.toStdString();
    EXPECT_NE(gui.project()->fileName(), file);
    EXPECT_FALSE(gui.project()->hasValidHorn());
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(ProjectFiles, AWriteThatFailsKeepsTheEarlierFileAndIsTold)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        // The project file on a small disk; its data folder on a disk of its own, so that the
        // analysis program's object file is written and the project file is what fails.
        SmallDisk disk(work.filePath("disk"), 64);
        MOUNT_OR_SKIP(disk);
        QString file = work.filePath("disk/horn.zoral");
        QDir().mkpath(dataFolderOf(file));
        SmallDisk data(dataFolderOf(file), 1024);
        MOUNT_OR_SKIP(data);
        const QString example = app_test::copyExampleProject(work.path());
        writeBytes(file, bytesOf(example));
        for (const char* name : {"geometry.kob", "zoral.kmd"})
            writeBytes(dataFolderOf(file) + "/" + name, bytesOf(dataFolderOf(example) + "/" + name));
        std::unique_ptr<SettingsIn> settingsIn;
        if (c.settings) {
            file = example;  // the project is saved where it can be: the settings are what fails
            settingsIn = std::make_unique<SettingsIn>(work.filePath("disk"));
            QSettings().setValue(key::showOnStartup, "off");
            QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        }
        const QString earlier = c.settings ? QSettings().fileName() : file;
        {
            ZoralGUI gui(ZORAL_BIN_DIR);
            ASSERT_TRUE(gui.isConnected());
            openByMenu(gui, file);
            QSettings().sync();
            if (c.settings)
                ASSERT_TRUE(earlier.startsWith(work.filePath("disk"))) << earlier.toStdString();
            const QByteArray before = bytesOf(earlier);
            ASSERT_NE(before, "<missing>");
            if (c.readOnly)
                disk.makeReadOnly();
            else
                disk.fill();

            makeDirty(gui);
            gui.form().action(ActionId::Save)->trigger();
            ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
            const QString told = user.questions[0].text;
            EXPECT_TRUE(told.contains(earlier)) << told.toStdString();
            EXPECT_TRUE(told.contains(c.reason)) << told.toStdString();
            EXPECT_EQ(bytesOf(earlier), before);
            if (c.settings) {
                EXPECT_TRUE(told.startsWith("The settings could not be saved.\nCannot write file "))
                    << told.toStdString();
                EXPECT_TRUE(gui.project()->isClean());  // the project itself was saved
                // Told once, not at every later change while the disk stays as it is.
                gui.form().action(ActionId::Save)->trigger();
                EXPECT_EQ(user.questions.size(), 1u);
            } else {
                // A refused right is a matter of permissions; a full disk is named as the system names it.
                EXPECT_TRUE(told.startsWith("Failed to write project file " + file +
                                            (c.readOnly ? QString(". Please check that you have write permissions.\n")
                                                        : ": " + QString(c.reason) + ".\n")))
                    << told.toStdString();
                EXPECT_FALSE(gui.project()->isClean());
                EXPECT_EQ(gui.project()->fileName(), file);
            }
            // No temporary is left beside the earlier file (the lock of the open project is no temporary).
            const QString prefix = "." + QFileInfo(earlier).fileName() + ".";
            for (const QString& name : QDir(QFileInfo(earlier).absolutePath()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_FALSE(name.startsWith(prefix) && name != prefix + "lock") << name.toStdString();
        }
    }
}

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

}  // namespace

// A fifo chosen in File > Open or for an import (a horn geometry, a legacy horn file, a
// subreflector's surface file) is refused
// unread, named with its kind, and the window goes on with the project it had: its horn stays as it
// was, and the project opens again. A read that would wait for the fifo's writer for ever is let
// go by the fifo's watch, and its row fails.
TEST_F(ProjectFiles, AFifoChosenAsAProjectOrAnImportIsRefusedUnreadAndTheWindowGoesOn)
{
    const QString example = app_test::copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    ASSERT_NO_FATAL_FAILURE(openByMenu(gui, example));
    const int sections = gui.project()->horn()->moduleCount();
    struct Row {
        const char* what;
        ActionId action;
        QString fifo;
        QString message;        // "title: text" of the one message the user is given
        bool inDialog = false;  // the file is named in the import's dialog, which the user accepts
    };
    const QString project = dir.filePath("k.zoral"), geometry = dir.filePath("g.zoral"), legacy = dir.filePath("l.inp"),
                  surface = dir.filePath("s.rsf");
    const std::vector<Row> rows = {
        {"File > Open of a fifo", ActionId::Load, project,
         "ZORAL: The project " + project +
             " cannot be opened: it is not readable (a FIFO, not a regular file). The file is left as it is."},
        {"Import > Horn Geometry of a fifo", ActionId::Import_geometry, geometry,
         "ZORAL: Failed to open the selected file (" + geometry +
             ") for reading.\nCannot read project file (a FIFO, not a regular file): " + geometry},
        {"Import > Legacy ZORAL Geometry of a fifo", ActionId::ImportZORAL, legacy,
         "ZORAL: Failed to read ZORAL file " + legacy +
             ".\nCannot read legacy horn file (a FIFO, not a regular file): " + legacy},
        // The surface file is read by zoral-analysis, whose refusal the window shows.
        {"Import Subreflector of a fifo", ActionId::Import_Subreflector, surface,
         "ZORAL: ERROR: The file can not be opened Cannot read tabulated surface file (a FIFO, not a regular file): " +
             surface + "  ERROR: invalid message  ",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UnwrittenFifo fifo(row.fifo);
        // What a window that read the fifo as empty would go on to show (the import's own dialog
        // is answered below).
        ModalCloser closer({"Import Subreflector"});
        user.questions.clear();
        gui_test::userMessages().clear();
        user.files = {row.fifo};
        ModalAnswers answers;
        if (row.inDialog)
            answers.once<zoral::editing::ImportSubreflector>([&](zoral::editing::ImportSubreflector& dialog) {
                dialog.fileNameEdit()->setText(row.fifo);
                dialog.accept();
            });
        ASSERT_NO_FATAL_FAILURE(pickEntry(gui, row.action));
        settle();
        EXPECT_FALSE(fifo.opened()) << "the fifo was opened, to wait for its writer";
        QStringList messages;
        for (const Question& q : user.questions)
            messages << q.title + ": " + q.text;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            messages << m.title + ": " + m.text;
        EXPECT_EQ(messages.join("\n---\n").toStdString(), row.message.toStdString());
        EXPECT_TRUE(closer.closedTitles().isEmpty()) << closer.closedTitles().join(", ").toStdString();
        ASSERT_EQ(gui.project()->fileName().toStdString(), example.toStdString());
        ASSERT_TRUE(gui.project()->horn());
        EXPECT_EQ(gui.project()->horn()->moduleCount(), sections);
        EXPECT_EQ(gui.project()->undoStack()->count(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(openByMenu(gui, example));
    EXPECT_EQ(gui.project()->horn()->moduleCount(), sections);
}

namespace {

constexpr const char* kStepsOriginal = "ZORAL_STEPS_ORIGINAL";
constexpr const char* kStepsTarget = "ZORAL_STEPS_TARGET";
constexpr const char* kStepsReport = "ZORAL_STEPS_REPORT";

// A Save As in another process, step by step: whether it was killed, and the steps it took in the
// target's folder (the one it was killed at last), the random parts of the names made "XXXXXX" and a
// file not yet named "(unnamed)".
struct StepRun {
    bool ended = true;  // false: it did not end within kStepDeadlineMs, and was killed
    bool killed = false;
    QStringList steps;
    QString report;
};

// How long one Save As of the helper may take: far beyond what it takes on a loaded machine, so
// that a hang is told by the step it hung at rather than by the whole test's time running out.
constexpr int kStepDeadlineMs = 120000;

// Runs this test program again as the helper below with the step library preloaded
// (tests/support/kill_at_rename.c): a main window opens original by File > Open and saves it as
// target by File > Save Project As. The library counts the steps the window takes in target's
// folder and logs each; with killAt, it ends the process by SIGKILL just before that step. refuse:
// what the folder's file system is made to refuse ("exchange": two names exchanged in one step;
// "fchmod": a file's mode). settings: more of the library's settings, "NAME=value" each.
StepRun saveAsStepByStep(const QString& original, const QString& target, int killAt, const QString& refuse = {},
                         const QStringList& settings = {})
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString log = folder + ".steps", report = folder + ".report";
    QFile::remove(log);
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", ZORAL_KILL_AT_RENAME);
    for (const QString& setting : settings)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    env.insert("ZORAL_STEPS_IN", folder);
    env.insert("ZORAL_STEP_LOG", log);
    if (killAt > 0)
        env.insert("ZORAL_KILL_AT_STEP", QString::number(killAt));
    if (!refuse.isEmpty())
        env.insert("ZORAL_REFUSE", refuse);
    env.insert(kStepsOriginal, original);
    env.insert(kStepsTarget, target);
    env.insert(kStepsReport, report);
    env.remove("XDG_CONFIG_HOME");  // its own settings, made by its own start
    env.remove("TMPDIR");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveAsSteps.Helper"});
    StepRun run;
    if (!process.waitForFinished(kStepDeadlineMs)) {
        process.kill();
        process.waitForFinished(10000);
        run.ended = false;
        return run;
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    if (!run.killed) {
        EXPECT_EQ(process.exitCode(), 0) << "the helper failed";
    }
    static const QRegularExpression random("zoral-tmp-[A-Za-z0-9]{6}"), unnamed("#[0-9]+ \\(deleted\\)");
    for (QString line : QString::fromUtf8(bytesOf(log)).split('\n', Qt::SkipEmptyParts))
        run.steps << line.replace(random, "zoral-tmp-XXXXXX").replace(unnamed, "(unnamed)");
    run.report = QString::fromUtf8(bytesOf(report));
    QFile::remove(log);
    QFile::remove(report);
    return run;
}

// The project at folder/kill.zoral: the project file and everything below its data folder.
std::map<QString, QByteArray> projectPair(const QString& folder)
{
    std::map<QString, QByteArray> pair = snapshot(folder);
    for (auto at = pair.begin(); at != pair.end();)
        at = at->first == "kill.zoral" || at->first == "kill.zoral_data" || at->first.startsWith("kill.zoral_data/")
                 ? std::next(at)
                 : pair.erase(at);
    return pair;
}

// Every file below folder but the project's lock (".kill.zoral.zoral-lock"), which a killed save
// leaves and the next reader or save, its last holder, removes: the program's own, not the user's.
std::map<QString, QByteArray> withoutLock(std::map<QString, QByteArray> files)
{
    files.erase(".kill.zoral.zoral-lock");
    return files;
}

// The program's extended attributes ("user.zoral.") on path and, for a folder, on everything below it,
// "<path>: <name>" a line.
QStringList zoralAttributes(const QString& path)
{
    QStringList found;
    QStringList paths = {path};
    for (QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        paths << it.next();
    for (const QString& p : paths) {
        char names[4096];
        const ssize_t n = ::llistxattr(QFile::encodeName(p).constData(), names, sizeof names);
        for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
            if (QByteArray(names + at).startsWith("user.zoral."))
                found << p + ": " + QString::fromLatin1(names + at);
    }
    return found;
}

// An earlier project at folder/kill.zoral: the example with its objects of another conductivity.
void placeEarlierProject(const QString& folder)
{
    QDir().mkpath(folder);
    const QString example = app_test::copyExampleProject(folder);
    replaceInObjectFile(example, "conductivity", "conductivity ");
    // Its run computes other figures than the saved project's: a mixed pair would show.
    replaceInObjectFile(example, "end_frequency: 16.0 GHz", "end_frequency: 15.5 GHz");
    // Two runs whose result files have the very sizes of the saved project's (sameSizeRuns), with
    // other bytes: a replacement that told folders by names and sizes would take one for the other.
    writeBytes(dataFolderOf(example) + "/Analysis_0001/horn1/horn1.edi", "earlier result 0001");
    writeBytes(dataFolderOf(example) + "/Analysis_0002/horn1/horn1.edi", "earlier result 0002");
    ASSERT_TRUE(QFile::rename(example, folder + "/kill.zoral"));
    ASSERT_TRUE(QDir().rename(dataFolderOf(example), folder + "/kill.zoral_data"));
}

// The runs of the project a Save As saves over placeEarlierProject's: the same names and sizes.
void sameSizeRuns(const QString& project)
{
    writeBytes(dataFolderOf(project) + "/Analysis_0001/horn1/horn1.edi", "saved results 00001");
    writeBytes(dataFolderOf(project) + "/Analysis_0002/horn1/horn1.edi", "saved results 00002");
}

// zoral-analysis run on a project as a user runs it ("zoral-analysis <project> o.out o.log"), in a
// working folder of its own: whether it ended, its exit status, its screen, out file and log with
// their lines joined (a report is broken into lines of the screen's width), and the figures it
// computed (the pattern cut of the project's command file).
struct AnalysisRun {
    bool ended = false;
    int exit = -1;
    QString screen, out, log;
    QByteArray figures;
};
QString joined(const QByteArray& text) { return QString::fromUtf8(text).simplified(); }
AnalysisRun runAnalysis(const QString& project, const QString& work)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QProcess process;
    process.setWorkingDirectory(work);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString(ZORAL_BIN_DIR) + "/zoral-analysis", {project, "o.out", "o.log"});
    AnalysisRun run;
    run.ended = process.waitForFinished(kStepDeadlineMs);
    if (!run.ended) {
        process.kill();
        process.waitForFinished(10000);
        return run;
    }
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.screen = joined(process.readAll());
    run.out = joined(bytesOf(work + "/o.out"));
    run.log = joined(bytesOf(work + "/o.log"));
    if (QFileInfo::exists(work + "/pattern.cut"))
        run.figures = bytesOf(work + "/pattern.cut");
    return run;
}

// A copy of folder made as cp -a makes one (every file under another inode, times and marks kept).
void copyAsCpDoes(const QString& folder, const QString& copy)
{
    QDir(copy).removeRecursively();
    ASSERT_EQ(QProcess::execute("cp", {"-a", folder, copy}), 0);
}

// The ways a user copies a project's folder (each into a new folder `copy`): cp -a keeps times,
// modes and extended attributes; cp -r, rsync -a and tar drop the attributes (and cp -r the times);
// the tmpfs copy lies on another file system (/dev/shm), every name under another device.
struct FolderCopy {
    const char* tool;
    bool byOpen;  // the copy is opened by File > Open; else run by zoral-analysis
};
constexpr FolderCopy kFolderCopies[] = {
    {"cp -a", true}, {"cp -r", false}, {"rsync -a", true}, {"tar", false}, {"tmpfs", true},
};
QString copiedFolder(const FolderCopy& c, const QString& folder)
{
    if (std::string(c.tool) == "tmpfs")
        return "/dev/shm/zoral-project-copy-" + QString::number(::getpid()) + "/" + QFileInfo(folder).fileName();
    return folder + "-" + QString(c.tool).remove(' ');
}
void copyFolderBy(const FolderCopy& c, const QString& folder, const QString& copy)
{
    QDir(copy).removeRecursively();
    QDir().mkpath(QFileInfo(copy).absolutePath());
    const std::string tool = c.tool;
    int status = -1;
    if (tool == "cp -a")
        status = QProcess::execute("cp", {"-a", folder, copy});
    else if (tool == "cp -r" || tool == "tmpfs")
        status = QProcess::execute("cp", {"-r", folder, copy});
    else if (tool == "rsync -a")
        status = QProcess::execute("rsync", {"-a", folder + "/", copy + "/"});
    else if (tool == "tar")
        status = QProcess::execute(
            "sh", {"-c", "mkdir -p \"$2\" && tar -C \"$1\" -cf - . | tar -C \"$2\" -xf -", "sh", folder, copy});
    ASSERT_EQ(status, 0) << tool;
}

}  // namespace

// The helper of the test below: File > Open of the original, then File > Save Project As onto the
// target, in a main window of its own with the real zoral-analysis.
TEST(SaveAsSteps, Helper)
{
    const QString original = qEnvironmentVariable(kStepsOriginal), target = qEnvironmentVariable(kStepsTarget);
    if (original.isEmpty())
        GTEST_SKIP() << "run by the test of a Save As killed at each of its steps";
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    ScriptedUser user;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {original};
    user.answers = {QMessageBox::Open};  // should the test's own window still hold it
    gui.form().action(ActionId::Load)->trigger();
    ASSERT_EQ(gui.project()->fileName(), original) << user.texts().join("\n").toStdString();
    user.answers.clear();
    user.files = {target};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    writeBytes(qEnvironmentVariable(kStepsReport),
               (gui.project()->fileName() + "\n" + user.texts().join("\n")).toUtf8());
}

// A Save As over an existing project, killed at each step of its staging and of putting it in place
// (each name made, renamed, exchanged or removed and each mark set or taken off, as the step library
// counts them), on a file system that exchanges two names in one step and on one that does not:
// afterwards the target is the earlier project or the saved one byte for byte, or the next File >
// Open of it completes the replacement and says so; the next Save As to it leaves no hidden file of
// the program's form beside it, and the project and its data folder bear none of the program's marks.
TEST_F(ProjectFiles, ASaveAsOverAProjectKilledAtAnyStepLeavesOneProjectWholeOrIsCompletedAtTheNextOpen)
{
    // What the target is once the Save As was killed before the step: the earlier project, the
    // saved one, or neither until the next open completes the replacement.
    enum After { Earlier, Saved, Completed };
    // On which file systems the step is taken.
    enum Where { both = 3, exchanging = 1, notExchanging = 2 };
    struct Row {
        const char* step;
        After after;
        Where where = both;
    };
    const Row rows[] = {
        // The target's lock, held alone from here to the end of the Save As.
        {"link .kill.zoral.zoral-lock", Earlier},
        // The staged project file, locked and marked before its name appears, and its data folder.
        {"setxattr (unnamed)", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX", Earlier},
        {"mkdir .kill.zoral.zoral-tmp-XXXXXX_data", Earlier},
        {"setxattr .kill.zoral.zoral-tmp-XXXXXX_data", Earlier},
        // The open project's files copied into it, each through the file writer: the witness marked
        // and named, the temporary named, renamed into place, the witness removed.
        {"setxattr .kill.zoral.zoral-tmp-XXXXXX_data/(unnamed)", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/.geometry.kob.zoral-tmp-XXXXXX", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/.geometry.kob.zoral-tmp-XXXXXX", Earlier},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data/.geometry.kob.zoral-tmp-XXXXXX -> "
         ".kill.zoral.zoral-tmp-XXXXXX_data/geometry.kob",
         Earlier},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_data/.geometry.kob.zoral-tmp-XXXXXX", Earlier},
        {"setxattr .kill.zoral.zoral-tmp-XXXXXX_data/(unnamed)", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/.zoral.kmd.zoral-tmp-XXXXXX", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/.zoral.kmd.zoral-tmp-XXXXXX", Earlier},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data/.zoral.kmd.zoral-tmp-XXXXXX -> "
         ".kill.zoral.zoral-tmp-XXXXXX_data/zoral.kmd",
         Earlier},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_data/.zoral.kmd.zoral-tmp-XXXXXX", Earlier},
        // Its runs' folders and files, the same way.
        {"mkdir .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001", Earlier},
        {"mkdir .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1", Earlier},
        {"setxattr .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/(unnamed)", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/.horn1.edi.zoral-tmp-XXXXXX -> "
         ".kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/horn1.edi",
         Earlier},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0001/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        {"mkdir .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002", Earlier},
        {"mkdir .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1", Earlier},
        {"setxattr .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/(unnamed)", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        {"link .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/.horn1.edi.zoral-tmp-XXXXXX -> "
         ".kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/horn1.edi",
         Earlier},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_data/Analysis_0002/horn1/.horn1.edi.zoral-tmp-XXXXXX", Earlier},
        // The project written (zoral-analysis writes the objects, the window the project file through
        // the staged file's own descriptor), then the record of the replacement, whole before its
        // name appears.
        {"link .kill.zoral.zoral-journal", Earlier},
        // The staged file and folder unmarked, the data folders exchanged (or, where the file system
        // refuses that, the earlier one renamed aside and the staged one into its place), then the
        // project files the same way.
        {"removexattr .kill.zoral.zoral-tmp-XXXXXX", Completed},
        {"removexattr .kill.zoral.zoral-tmp-XXXXXX_data", Completed},
        {"exchange .kill.zoral.zoral-tmp-XXXXXX_data <-> kill.zoral_data", Completed},
        {"rename kill.zoral_data -> .kill.zoral.zoral-tmp-XXXXXX_earlier", Completed, notExchanging},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data -> kill.zoral_data", Completed, notExchanging},
        {"exchange .kill.zoral.zoral-tmp-XXXXXX <-> kill.zoral", Completed},
        {"rename kill.zoral -> .kill.zoral.zoral-tmp-XXXXXX.earlier", Completed, notExchanging},
        {"rename .kill.zoral.zoral-tmp-XXXXXX -> kill.zoral", Completed, notExchanging},
        // The earlier data folder, found to hold what the record names, renamed to the removal's
        // name and removed; the earlier project file removed; then the record.
        {"rename .kill.zoral.zoral-tmp-XXXXXX_data -> .kill.zoral.zoral-tmp-XXXXXX_removing", Saved, exchanging},
        {"rename .kill.zoral.zoral-tmp-XXXXXX_earlier -> .kill.zoral.zoral-tmp-XXXXXX_removing", Saved, notExchanging},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0001/horn1/horn1.edi", Saved},
        {"rmdir .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0001/horn1", Saved},
        {"rmdir .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0001", Saved},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0002/horn1/horn1.edi", Saved},
        {"rmdir .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0002/horn1", Saved},
        {"rmdir .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0002", Saved},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_removing/(a file of the earlier project)", Saved},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX_removing/(a file of the earlier project)", Saved},
        {"rmdir .kill.zoral.zoral-tmp-XXXXXX_removing", Saved},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX", Saved, exchanging},
        {"unlink .kill.zoral.zoral-tmp-XXXXXX.earlier", Saved, notExchanging},
        {"unlink .kill.zoral.zoral-journal", Saved},
        // The window holds the saved project: its lock written through the file writer; the
        // target's lock goes with the Save As, the window's when the window closes.
        {"setxattr (unnamed)", Saved},
        {"link ..kill.zoral.lock.zoral-tmp-XXXXXX", Saved},
        {"link ..kill.zoral.lock.zoral-tmp-XXXXXX", Saved},
        {"rename ..kill.zoral.lock.zoral-tmp-XXXXXX -> .kill.zoral.lock", Saved},
        {"unlink ..kill.zoral.lock.zoral-tmp-XXXXXX", Saved},
        {"unlink .kill.zoral.zoral-lock", Saved},
        {"unlink .kill.zoral.lock", Saved},
    };
    // The files of the earlier project as they are removed, in whatever order the folder lists them.
    static const QRegularExpression earlierFile("^unlink (\\.kill\\.zoral\\.zoral-tmp-XXXXXX_removing)/(?!\\.)[^/]+$");
    const auto named = [](StepRun run) {
        for (QString& step : run.steps)
            step.replace(earlierFile, "unlink \\1/(a file of the earlier project)");
        return run;
    };
    QDir().mkpath(dir.filePath("original"));
    const QString original = app_test::copyExampleProject(dir.filePath("original"));
    sameSizeRuns(original);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());

    struct FileSystem {
        const char* name;
        Where where;
        QString refuse;
    };
    const FileSystem fileSystems[] = {{"exchanging two names in one step", exchanging, ""},
                                      {"refusing to exchange two names", notExchanging, "exchange"}};
    for (const FileSystem& fs : fileSystems) {
        SCOPED_TRACE(fs.name);
        std::vector<Row> taken;
        QStringList expected;
        for (const Row& row : rows)
            if (row.where & fs.where) {
                taken.push_back(row);
                expected << row.step;
            }
        // The whole Save As: its steps, and the project it saves.
        const QString reference = dir.filePath(QString("reference-%1").arg(fs.where));
        ASSERT_NO_FATAL_FAILURE(placeEarlierProject(reference));
        const auto earlier = projectPair(reference);
        const AnalysisRun earlierRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
        ASSERT_EQ(earlierRun.exit, 0) << earlierRun.screen.toStdString();
        const StepRun whole = named(saveAsStepByStep(original, reference + "/kill.zoral", 0, fs.refuse));
        ASSERT_TRUE(whole.ended) << "the whole Save As did not end within " << kStepDeadlineMs / 1000 << " s";
        ASSERT_FALSE(whole.killed);
        const AnalysisRun savedRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
        ASSERT_EQ(savedRun.exit, 0) << savedRun.screen.toStdString();
        ASSERT_FALSE(savedRun.figures.isEmpty());
        ASSERT_NE(savedRun.figures, earlierRun.figures);
        EXPECT_EQ(whole.report.toStdString(), (reference + "/kill.zoral\n").toStdString());
        const auto saved = projectPair(reference);
        ASSERT_NE(saved, earlier);
        ASSERT_TRUE(saved.count("kill.zoral_data/geometry.kob"));
        ASSERT_EQ(whole.steps.join("\n").toStdString(), expected.join("\n").toStdString());

        // The staging before the record and the lock after it are the same on both file systems:
        // on the second, only the steps from the record to its removal are killed at.
        const int recordMade = static_cast<int>(expected.indexOf("link .kill.zoral.zoral-journal"));
        const int recordRemoved = static_cast<int>(expected.lastIndexOf("unlink .kill.zoral.zoral-journal"));
        ASSERT_TRUE(recordMade >= 0 && recordRemoved > recordMade);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const Row& row = taken[i];
            if (fs.where == notExchanging && (static_cast<int>(i) < recordMade || static_cast<int>(i) > recordRemoved))
                continue;
            SCOPED_TRACE("killed before step " + std::to_string(i + 1) + ": " + row.step);
            const QString folder = dir.filePath(QString("kill%1-%2").arg(fs.where).arg(i + 1));
            const QString target = folder + "/kill.zoral";
            ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
            const StepRun killed = named(saveAsStepByStep(original, target, static_cast<int>(i + 1), fs.refuse));
            ASSERT_TRUE(killed.ended) << "the Save As to be killed before step " << i + 1 << " (" << row.step
                                      << ") did not end within " << kStepDeadlineMs / 1000 << " s";
            EXPECT_TRUE(killed.killed);
            EXPECT_EQ(killed.steps.join("\n").toStdString(),
                      expected.mid(0, static_cast<int>(i + 1)).join("\n").toStdString());
            if (row.after != Completed) {
                EXPECT_EQ(changes(row.after == Earlier ? earlier : saved, projectPair(folder)), "");
            }
            // Long after the kill, the project is opened again by File > Open.
            for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                ageBy(it.next());
            // What either program tells when it completes the replacement of the project in
            // projectFolder: the same in the folder and in any copy, whose files are found by what
            // they hold.
            const auto told = [&](const QString& projectFolder) {
                const QString project = projectFolder + "/kill.zoral";
                return "A Save As to " + project +
                       " was cut off before it had put the project in place. ZORAL has completed it: " + project +
                       " and its data folder " + project + "_data now hold the project that Save As saved.";
            };
            // Beside the project, nothing of the transaction is left.
            const auto nothingLeft = [](const QString& projectFolder) {
                return QDir(projectFolder)
                    .entryList({".kill.zoral.zoral-*"}, QDir::AllEntries | QDir::Hidden | QDir::System)
                    .join(" ")
                    .toStdString();
            };
            // zoral-analysis on the project: it completes the replacement and says so, or runs the
            // project that is whole; it never runs the earlier project file with the saved data.
            const auto expectRun = [&](const QString& projectFolder, bool completes) {
                SCOPED_TRACE("zoral-analysis on " + projectFolder.toStdString());
                const AnalysisRun run = runAnalysis(projectFolder + "/kill.zoral", projectFolder + ".work");
                ASSERT_TRUE(run.ended) << "zoral-analysis did not end within " << kStepDeadlineMs / 1000 << " s";
                EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
                if (completes) {
                    const QString warning = "WARNING: " + told(projectFolder);
                    EXPECT_TRUE(run.screen.contains(warning)) << run.screen.toStdString();
                    EXPECT_TRUE(run.log.contains(warning)) << run.log.toStdString();
                } else {
                    EXPECT_FALSE(run.screen.contains("A Save As to")) << run.screen.toStdString();
                }
                EXPECT_EQ(run.figures, row.after == Earlier ? earlierRun.figures : savedRun.figures);
                EXPECT_EQ(changes(row.after == Earlier ? earlier : saved, projectPair(projectFolder)), "");
                if (row.after != Earlier)
                    EXPECT_EQ(nothingLeft(projectFolder), "");
            };
            // File > Open of the project: completed and told, or opened as it is.
            const auto expectOpen = [&](const QString& projectFolder, bool completes) {
                SCOPED_TRACE("File > Open of " + projectFolder.toStdString());
                const QString project = projectFolder + "/kill.zoral";
                user.questions.clear();
                user.files = {project};
                gui.form().action(ActionId::Load)->trigger();
                settle();
                EXPECT_EQ(gui.project()->fileName(), project);
                if (completes) {
                    EXPECT_EQ(user.texts().join("\n").toStdString(), told(projectFolder).toStdString());
                    if (!user.questions.empty()) {
                        EXPECT_EQ(user.questions[0].icon, QMessageBox::Information);
                    }
                } else {
                    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
                }
                EXPECT_EQ(changes(row.after == Earlier ? earlier : saved, projectPair(projectFolder)), "");
                EXPECT_EQ((zoralAttributes(project) + zoralAttributes(project + "_data")).join("\n").toStdString(), "");
                if (row.after != Earlier)
                    EXPECT_EQ(nothingLeft(projectFolder), "");
            };
            const bool completes = row.after == Completed;
            // From the record on, each state is copied as users copy folders, before either program
            // looked at it, and each copy opened or run.
            QStringList copies;
            if (static_cast<int>(i) >= recordMade)
                for (const FolderCopy& c : kFolderCopies) {
                    copies << copiedFolder(c, folder);
                    ASSERT_NO_FATAL_FAILURE(copyFolderBy(c, folder, copies.last()));
                }
            const QString savedCopy = folder + "-saved";  // and a Save As onto another copy
            if (completes)
                ASSERT_NO_FATAL_FAILURE(copyAsCpDoes(folder, savedCopy));
            // Both programs on the one project and on each copy, either first.
            if (fs.where == notExchanging) {
                ASSERT_NO_FATAL_FAILURE(expectRun(folder, completes));
                ASSERT_NO_FATAL_FAILURE(expectOpen(folder, false));
            } else {
                ASSERT_NO_FATAL_FAILURE(expectOpen(folder, completes));
                ASSERT_NO_FATAL_FAILURE(expectRun(folder, false));
            }
            for (int c = 0; c < copies.size(); ++c) {
                SCOPED_TRACE(kFolderCopies[c].tool);
                // The one program completes it and tells; the other then finds it whole.
                if (kFolderCopies[c].byOpen) {
                    ASSERT_NO_FATAL_FAILURE(expectOpen(copies[c], completes));
                    ASSERT_NO_FATAL_FAILURE(expectRun(copies[c], false));
                } else {
                    ASSERT_NO_FATAL_FAILURE(expectRun(copies[c], completes));
                    ASSERT_NO_FATAL_FAILURE(expectOpen(copies[c], false));
                }
            }
            if (completes) {
                // File > Save Project As onto the copy: completed and told first, then saved over.
                openByMenu(gui, original);
                user.files = {savedCopy + "/kill.zoral"};
                gui.form().action(ActionId::SaveAs)->trigger();
                settle();
                EXPECT_EQ(user.texts().join("\n").toStdString(), told(savedCopy).toStdString());
                EXPECT_EQ(gui.project()->fileName(), savedCopy + "/kill.zoral");
                EXPECT_EQ(changes(saved, projectPair(savedCopy)), "");
            }
            for (const QString& copy : copies)
                QDir(copy).removeRecursively();
            QDir("/dev/shm/zoral-project-copy-" + QString::number(::getpid())).removeRecursively();
            // The next Save As to it: beside the project, only the lock of the window that holds it.
            openByMenu(gui, original);
            user.files = {target};
            gui.form().action(ActionId::SaveAs)->trigger();
            settle();
            EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
            EXPECT_EQ(gui.project()->fileName(), target);
            EXPECT_EQ(QDir(folder)
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                          .join("\n")
                          .toStdString(),
                      ".kill.zoral.lock\nkill.zoral\nkill.zoral_data");
            EXPECT_EQ(changes(saved, projectPair(folder)), "");
            EXPECT_EQ((zoralAttributes(target) + zoralAttributes(target + "_data")).join("\n").toStdString(), "");
        }
    }
}

// A Save As killed once its record of the replacement was made, whose staged project then lost its
// file, or its file and its data folder, by other hands: with the file gone, File > Open refuses the
// project, names the record and what is left and leaves every file as it is; with nothing of the
// saved project left, the earlier project there is whole, the record goes and the project opens.
TEST_F(ProjectFiles, AnInterruptedReplacementWhoseSavedProjectIsGoneIsToldOrDropped)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = app_test::copyExampleProject(dir.filePath("original"));
    const QString reference = dir.filePath("reference");
    ASSERT_NO_FATAL_FAILURE(placeEarlierProject(reference));
    const AnalysisRun earlierRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
    ASSERT_EQ(earlierRun.exit, 0) << earlierRun.screen.toStdString();
    const StepRun whole = saveAsStepByStep(original, reference + "/kill.zoral", 0);
    const int recorded = static_cast<int>(whole.steps.indexOf("link .kill.zoral.zoral-journal")) + 1;
    ASSERT_GT(recorded, 0) << whole.steps.join("\n").toStdString();
    struct Row {
        const char* name;
        bool dataGone;
    };
    const Row rows[] = {{"the saved project file gone", false}, {"the saved file and its data folder gone", true}};
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(row.dataGone ? "both" : "file"), target = folder + "/kill.zoral";
        ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
        const auto earlier = projectPair(folder);
        EXPECT_TRUE(saveAsStepByStep(original, target, recorded + 1).killed);
        const QStringList staged =
            QDir(folder).entryList({".kill.zoral.zoral-tmp-??????"}, QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_EQ(staged.size(), 1) << staged.join(" ").toStdString();
        const QString file = folder + "/" + staged[0];
        ASSERT_TRUE(QFile::remove(file));
        if (row.dataGone) {
            ASSERT_TRUE(QDir(file + "_data").removeRecursively());
        }
        const auto before = snapshot(folder);
        // zoral-analysis first: it refuses the project in the same words, or runs the earlier one.
        const AnalysisRun run = runAnalysis(target, folder + ".work");
        ASSERT_TRUE(run.ended);
        if (row.dataGone) {
            EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
            EXPECT_EQ(run.figures, earlierRun.figures);
        } else {
            EXPECT_EQ(run.exit, 1);
            const QString refused = "ERROR: A Save As to " + target +
                                    " was cut off before it had put the project in place, and ZORAL cannot complete "
                                    "it: the saved project file " +
                                    file + " is gone. The files are left as they are; the record " + folder +
                                    "/.kill.zoral.zoral-journal names the saved project file " + file +
                                    " and its data folder " + file +
                                    "_data. Put back what it names to have the saved project completed, or remove "
                                    "the record to keep " +
                                    target + " as it is.";
            EXPECT_TRUE(run.screen.contains(refused)) << run.screen.toStdString();
            EXPECT_TRUE(run.log.contains(refused)) << run.log.toStdString();
            EXPECT_TRUE(run.figures.isEmpty());
            EXPECT_EQ(changes(withoutLock(before), withoutLock(snapshot(folder))), "");
        }
        user.questions.clear();
        user.files = {target};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        if (row.dataGone) {
            EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
            EXPECT_EQ(gui.project()->fileName(), target);
            EXPECT_EQ(changes(earlier, projectPair(folder)), "");
            EXPECT_FALSE(QFileInfo::exists(folder + "/.kill.zoral.zoral-journal"));
        } else {
            const QString told = "The project " + target + " cannot be opened.\nA Save As to " + target +
                                 " was cut off before it had put the project in place, and ZORAL cannot complete "
                                 "it: the saved project file " +
                                 file + " is gone. The files are left as they are; the record " + folder +
                                 "/.kill.zoral.zoral-journal names the saved project file " + file +
                                 " and its data folder " + file +
                                 "_data. Put back what it names to have the saved project completed, or remove the "
                                 "record to keep " +
                                 target + " as it is.";
            EXPECT_EQ(user.texts().join("\n").toStdString(), told.toStdString());
            EXPECT_NE(gui.project()->fileName(), target);
            EXPECT_EQ(changes(withoutLock(before), withoutLock(snapshot(folder))), "");
        }
    }
}

// A Save As over a project whose file cannot be given its mode once it is written (the file system
// answers the change with ENOSPC) is refused, naming the file and the reason, and leaves the earlier
// project whole with nothing of the program's beside it: the project file never stays private to
// its owner on every later save. Without the fault the saved file takes the earlier file's mode.
TEST_F(ProjectFiles, ASaveAsWhoseFileCannotTakeItsModeIsRefusedAndTheEarlierProjectStays)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = app_test::copyExampleProject(dir.filePath("original"));
    struct Row {
        const char* name;
        bool fault;
    };
    for (const Row row : {Row{"fchmod refused", true}, Row{"fchmod taken", false}}) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(row.fault ? "refused" : "taken"), target = folder + "/kill.zoral";
        ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const auto earlier = projectPair(folder);
        const StepRun run = row.fault ? saveAsStepByStep(original, target, 0, "fchmod",
                                                         {"ZORAL_REFUSE_FCHMOD_OF=.kill.zoral.zoral-tmp-"})
                                      : saveAsStepByStep(original, target, 0);
        ASSERT_TRUE(run.ended);
        ASSERT_FALSE(run.killed);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        if (row.fault) {
            EXPECT_EQ(run.report.toStdString(),
                      (original + "\nFailed to write project file " + target + ".\nCannot set the mode of " + target +
                       " (0644): No space left on device")
                          .toStdString());
            EXPECT_EQ(changes(earlier, projectPair(folder)), "");
            EXPECT_EQ(QDir(folder)
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                          .join(" ")
                          .toStdString(),
                      "kill.zoral kill.zoral_data");
        } else {
            EXPECT_EQ(run.report.toStdString(), (target + "\n").toStdString());
            EXPECT_NE(changes(earlier, projectPair(folder)), "");
        }
    }
}

// A file of the user's named like the record (no mark of the program's) beside the project: a Save
// As over the project keeps its record under the other name, and when it is killed once the data
// folders are exchanged, zoral-analysis and then File > Open find that record, complete the
// replacement and say so; the user's file stays byte for byte, and so does a record of another
// user's, which neither program completes: both refuse the project, naming it.
TEST_F(ProjectFiles, AnInterruptedReplacementBesideAUsersLookAlikeOrOfAnotherUserIsToldByBothPrograms)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = app_test::copyExampleProject(dir.filePath("original"));
    const QString reference = dir.filePath("reference");
    ASSERT_NO_FATAL_FAILURE(placeEarlierProject(reference));
    const QByteArray mine = "my own notes, named as I like\n";
    writeBytes(reference + "/.kill.zoral.zoral-journal", mine);
    const StepRun whole = saveAsStepByStep(original, reference + "/kill.zoral", 0);
    ASSERT_TRUE(whole.ended);
    const int exchanged =
        static_cast<int>(whole.steps.indexOf("exchange .kill.zoral.zoral-tmp-XXXXXX_data <-> kill.zoral_data")) + 1;
    ASSERT_GT(exchanged, 0) << whole.steps.join("\n").toStdString();
    EXPECT_EQ(bytesOf(reference + "/.kill.zoral.zoral-journal"), mine);
    const AnalysisRun savedRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
    ASSERT_EQ(savedRun.exit, 0);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());

    struct Row {
        const char* name;
        bool anotherUser;
    };
    for (const Row row : {Row{"beside the user's look-alike", false}, Row{"a record of another user's", true}}) {
        SCOPED_TRACE(row.name);
        if (row.anotherUser && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] a record of another user's: making one (lchown) needs root\n";
            continue;
        }
        const QString folder = dir.filePath(row.anotherUser ? "theirs" : "mine"), target = folder + "/kill.zoral";
        ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
        if (!row.anotherUser)
            writeBytes(folder + "/.kill.zoral.zoral-journal", mine);
        const StepRun killed = saveAsStepByStep(original, target, exchanged + 1);
        ASSERT_TRUE(killed.ended);
        EXPECT_TRUE(killed.killed);
        const QStringList records = QDir(folder).entryList({".kill.zoral.zoral-journal*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(records.size(), row.anotherUser ? 1 : 2) << records.join(" ").toStdString();
        const QString record = folder + "/" + (row.anotherUser ? records[0] : records[1]);
        if (row.anotherUser) {
            ASSERT_EQ(::lchown(QFile::encodeName(record).constData(), 65534, 65534), 0) << std::strerror(errno);
        } else {
            ASSERT_TRUE(records[1].startsWith(".kill.zoral.zoral-journal-")) << records[1].toStdString();
        }
        for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            ageBy(it.next());
        const auto before = snapshot(folder);
        const AnalysisRun run = runAnalysis(target, folder + ".work");
        ASSERT_TRUE(run.ended);
        user.questions.clear();
        user.files = {target};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        if (row.anotherUser) {
            const QString refused = "A Save As to " + target +
                                    " was cut off before it had put the project in place, and its record " + record +
                                    " belongs to another user (uid 65534). The files are left as they are; open "
                                    "the project in ZORAL as that user to complete it.";
            EXPECT_EQ(run.exit, 1);
            EXPECT_TRUE(run.screen.contains("ERROR: " + refused)) << run.screen.toStdString();
            EXPECT_TRUE(run.figures.isEmpty());
            EXPECT_EQ(user.texts().join("\n").toStdString(),
                      ("The project " + target + " cannot be opened.\n" + refused).toStdString());
            EXPECT_NE(gui.project()->fileName(), target);
            EXPECT_EQ(changes(withoutLock(before), withoutLock(snapshot(folder))), "");
        } else {
            const QString told =
                "A Save As to " + target +
                " was cut off before it had put the project in place. ZORAL has completed it: " + target +
                " and its data folder " + target + "_data now hold the project that Save As saved.";
            EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
            EXPECT_TRUE(run.screen.contains("WARNING: " + told)) << run.screen.toStdString();
            EXPECT_EQ(run.figures, savedRun.figures);
            EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
            EXPECT_EQ(gui.project()->fileName(), target);
            EXPECT_FALSE(QFileInfo::exists(record));
            EXPECT_EQ(bytesOf(folder + "/.kill.zoral.zoral-journal"), mine);
        }
    }
}

// A save still at work over the project holds the project's lock alone: zoral-analysis does not run
// the project, and File > Open does not open it, while its files are being replaced; both say so and
// name the lock, and touch nothing. A file of the user's under the record's name ("cut off") is no
// record and blocks nothing. Once the save is gone (its lock with it), the project runs and opens.
TEST_F(ProjectFiles, AProjectWhoseSaveAsIsStillAtWorkIsNeitherRunNorOpened)
{
    const QString folder = dir.filePath("busy"), target = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
    const QString record = folder + "/.kill.zoral.zoral-journal";
    writeBytes(record, "cut off\n");
    zoral::ProjectAccess atWork;
    std::string why;
    ASSERT_EQ(atWork.acquire(QFile::encodeName(target).toStdString(), zoral::ProjectAccess::Mode::replace, 0, why), 0)
        << why;
    const auto before = snapshot(folder);
    const QString told = "The project " + target + " is being saved by another program now (the project's lock " +
                         folder +
                         "/.kill.zoral.zoral-lock is held by another program). Open or run it once that "
                         "save has ended.";
    const AnalysisRun run = runAnalysis(target, folder + ".work");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.screen.contains("ERROR: " + told)) << run.screen.toStdString();
    EXPECT_TRUE(run.figures.isEmpty());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {target};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_EQ(user.texts().join("\n").toStdString(),
              ("The project " + target + " cannot be opened.\n" + told).toStdString());
    EXPECT_NE(gui.project()->fileName(), target);
    EXPECT_EQ(changes(before, snapshot(folder)), "");

    atWork.release();  // the save ends
    const AnalysisRun after = runAnalysis(target, folder + ".work");
    EXPECT_EQ(after.exit, 0) << after.screen.toStdString();
    EXPECT_FALSE(after.figures.isEmpty());
    EXPECT_EQ(bytesOf(record), "cut off\n");
    user.questions.clear();
    openByMenu(gui, target);
    EXPECT_EQ(bytesOf(record), "cut off\n");
}

// A Save As killed once it had exchanged the data folders, after which the user wrote a project file
// of their own at the target: neither program renames the saved file over it. Both refuse the
// project, naming the target and the record, and the user's file stays byte for byte.
TEST_F(ProjectFiles, AUsersFileWrittenAtTheTargetAfterACutIsNeverRenamedOver)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = app_test::copyExampleProject(dir.filePath("original"));
    const QString reference = dir.filePath("reference");
    ASSERT_NO_FATAL_FAILURE(placeEarlierProject(reference));
    const StepRun whole = saveAsStepByStep(original, reference + "/kill.zoral", 0);
    const int exchanged =
        static_cast<int>(whole.steps.indexOf("exchange .kill.zoral.zoral-tmp-XXXXXX_data <-> kill.zoral_data")) + 1;
    ASSERT_GT(exchanged, 0) << whole.steps.join("\n").toStdString();
    const QString folder = dir.filePath("mine"), target = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeEarlierProject(folder));
    EXPECT_TRUE(saveAsStepByStep(original, target, exchanged + 1).killed);
    const QByteArray mine = "[Comment]\nmy own project file, written after the cut\n";
    writeBytes(target, mine);
    const auto before = withoutLock(snapshot(folder));
    const QString why = "ZORAL cannot complete it: " + target +
                        " holds another file than the project file the save "
                        "replaced. The files are left as they are; the record " +
                        folder + "/.kill.zoral.zoral-journal names the saved project file ";
    const AnalysisRun run = runAnalysis(target, folder + ".work");
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.screen.contains(why)) << run.screen.toStdString();
    EXPECT_TRUE(run.figures.isEmpty());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {target};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_TRUE(user.texts().join("\n").startsWith("The project " + target + " cannot be opened.\n"))
        << user.texts().join("\n").toStdString();
    EXPECT_TRUE(user.texts().join("\n").contains(why)) << user.texts().join("\n").toStdString();
    EXPECT_EQ(bytesOf(target), mine);
    EXPECT_EQ(changes(before, withoutLock(snapshot(folder))), "");
}
