// app_project_lock_test.cpp — the project lock through the real main window and the real
// zoral-analysis: a lock path that is a symbolic link, a folder or a named pipe is left as it is
// (the file a link names keeps its bytes through open, edit, save and exit; a pipe never blocks
// the window) and told at the open; a read-only folder is told with what it means for the save,
// and Save As elsewhere keeps the work; every window that opens a held project holds it too, so a
// third window is warned while the second still has it open.
#include "ProjectFile.h"
#include "ProjectLock.h"
#include "gui_test_support.h"
#include "project_window_support.h"

#include <QAbstractButton>
#include <QHostInfo>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <thread>

using namespace zoral::app;
using namespace app_test;

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// What stands at path, not followed: "link", "folder", "pipe", "file" or "missing".
std::string entryKind(const QString& path)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0)
        return "missing";
    return S_ISLNK(st.st_mode) ? "link" : S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "pipe" : "file";
}

// The files a lock update leaves beside the lock when it fails half way.
QStringList lockLeftovers(const QString& folder)
{
    return QDir(folder).entryList({".*.zoral.lock.*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The notice of a lock path that holds something else.
QString notALockNotice(const QString& project, const QString& what)
{
    return "ZORAL: This window holds no lock on the project " + native(project) + ": its lock file " +
           native(ProjectLock::lockFileOf(project)) + " is " + what +
           ", which ZORAL leaves as it is.\n"
           "Another window of ZORAL that opens the project is not warned that this one has it open.";
}

QString readOnlyNotice(const QString& project)
{
    return "ZORAL: This window holds no lock on the project " + native(project) + ": the folder " +
           native(QFileInfo(project).absolutePath()) +
           " takes no new file (Permission denied).\n"
           "File > Save writes into the same folder and will fail there as well; File > Save As to another "
           "folder keeps the work.\n"
           "Another window of ZORAL that opens the project is not warned that this one has it open.";
}

// While it lives, watches a named pipe: should the window open it for reading (where it would
// wait for a writer), a writer comes and goes so that the window goes on, and the open is
// recorded; a read end is then kept open and drained, so that a window writing to it goes on too.
class PipeWatch {
public:
    explicit PipeWatch(const QString& pipe) : m_path(encoded(pipe))
    {
        m_thread = std::thread([this] {
            int reader = -1;
            while (!m_stop) {
                const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {  // only while someone has it open for reading
                    m_opened = true;
                    ::close(writer);
                }
                if (m_opened && reader < 0)
                    reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                char drain[256];
                while (reader >= 0 && ::read(reader, drain, sizeof drain) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (reader >= 0)
                ::close(reader);
        });
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool opened() const { return m_opened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false}, m_opened{false};
    std::thread m_thread;
};

// Makes folder refuse new files to this test's thread for as long as it lives: its mode says so,
// and where the thread runs with the superuser's right to write anyway, that right is set aside
// for the thread (the superuser's other threads and programs keep it). skipped() when the folder
// still takes files all the same.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QStringList folders) : m_folders(std::move(folders))
    {
        for (const QString& f : m_folders)
            ::chmod(encoded(f).constData(), 0555);
        if (takesFiles()) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            if (::syscall(SYS_capget, &header, m_saved) == 0) {
                __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
                lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
                m_lowered = ::syscall(SYS_capset, &header, lowered) == 0;
            }
        }
        m_skipped = takesFiles();
    }
    ~ReadOnlyFolder()
    {
        if (m_lowered) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, m_saved);
        }
        for (const QString& f : m_folders)
            ::chmod(encoded(f).constData(), 0755);
    }
    bool skipped() const { return m_skipped; }

private:
    bool takesFiles() const
    {
        const QByteArray probe = encoded(m_folders.first() + "/.probe");
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    QStringList m_folders;
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false, m_skipped = false;
};

struct ProjectLocks : ExampleOpen {
    ProjectLocks() { gui_test::userMessages().clear(); }
    // File > Open Project with the file chosen in its chooser.
    void openByMenu(ZoralGUI& gui, const QString& file)
    {
        user.files = {file};
        gui.form().action(ActionId::Load)->trigger();
        settle();
    }
};

}  // namespace

// A lock path that is a symbolic link, a folder or a named pipe: the project opens (a pipe does
// not block the window), the window says it holds no lock, and through an edit, File > Save and
// File > Exit nothing is written through the link or into the folder or the pipe, and the entry
// is left where it was.
TEST_F(ProjectLocks, ALockPathThatIsNoLockFileIsLeftAsItIsAndTold)
{
    struct Row {
        const char* name;
        std::string kind;
        QString phrase;
        std::function<void(const QString& lock, const QString& folder)> make;
    };
    const QByteArray decoy =
        "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin\nbin:x:2:2:bin:/bin\n"
        "sys:x:3:3:sys:/dev\nsync:x:4:65534:sync:/bin\n";
    const Row rows[] = {
        {"a symbolic link to another file", "link", "a symbolic link",
         [&](const QString& lock, const QString& folder) {
             writeBytes(folder + "/decoy", decoy);
             ASSERT_EQ(::symlink(encoded(folder + "/decoy").constData(), encoded(lock).constData()), 0);
         }},
        {"a symbolic link to nothing", "link", "a symbolic link",
         [](const QString& lock, const QString& folder) {
             ASSERT_EQ(::symlink(encoded(folder + "/nothing").constData(), encoded(lock).constData()), 0);
         }},
        {"a folder", "folder", "a folder",
         [](const QString& lock, const QString&) { ASSERT_TRUE(QDir().mkdir(lock)); }},
        {"a named pipe", "pipe", "a named pipe",
         [](const QString& lock, const QString&) { ASSERT_EQ(::mkfifo(encoded(lock).constData(), 0644), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir work;
        const QString project = copyExampleProject(work.path());
        const QString lock = ProjectLock::lockFileOf(project);
        ASSERT_NO_FATAL_FAILURE(row.make(lock, work.path()));
        const auto before = snapshot(work.path());
        const QString target = QFileInfo(lock).symLinkTarget();
        user.questions.clear();
        {
            std::optional<PipeWatch> watch;
            if (row.kind == "pipe")
                watch.emplace(lock);
            ZoralGUI gui(ZORAL_BIN_DIR);
            ASSERT_TRUE(gui.isConnected());
            openByMenu(gui, project);
            EXPECT_EQ(user.asked(), notALockNotice(project, row.phrase).toStdString());
            ASSERT_EQ(gui.project()->fileName(), project);
            ASSERT_TRUE(gui.project()->hasValidHorn());

            ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
            user.questions.clear();
            gui.form().action(ActionId::Save)->trigger();
            settle();
            EXPECT_EQ(user.asked(), "");
            EXPECT_TRUE(gui.project()->isClean());
            EXPECT_FALSE(objectNames(dataFolderOf(project) + "/geometry.kob").contains("flare"));
            EXPECT_TRUE(gui.requestQuit());
            EXPECT_FALSE(watch && watch->opened()) << "the window opened the named pipe";
        }
        EXPECT_EQ(entryKind(lock), row.kind);
        // Beside the project's own files, which the save wrote, the folder is as it was: the file
        // the link names keeps its bytes, a link to nothing still names nothing.
        const auto others = [](std::map<QString, QByteArray> files) {
            for (auto f = files.begin(); f != files.end();)
                f = f->first == "horn.zoral" || f->first.startsWith("horn.zoral_data") ? files.erase(f) : std::next(f);
            return files;
        };
        EXPECT_EQ(others(snapshot(work.path())), others(before));
        EXPECT_EQ(QFileInfo(lock).symLinkTarget(), target);
        if (row.kind == "folder")
            EXPECT_TRUE(QDir(lock).isEmpty());
        EXPECT_EQ(lockLeftovers(work.path()), QStringList{});
    }
}

// A project in a folder that takes no new file: the open says that this window holds no lock and
// that File > Save will fail there, File > Save As to another folder keeps the work; the copy is
// saved with the edit and locked.
TEST_F(ProjectLocks, AReadOnlyFolderIsToldAtTheOpenAndSaveAsElsewhereKeepsTheWork)
{
    const QString folder = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = copyExampleProject(folder);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString copy = dir.filePath("mine/horn.zoral");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("mine")));
    {
        ReadOnlyFolder readOnly({folder, dataFolderOf(project)});
        if (readOnly.skipped())
            GTEST_SKIP() << "the folder takes files even when its mode refuses them";
        openByMenu(gui, project);
        EXPECT_EQ(user.asked(), readOnlyNotice(project).toStdString());
        ASSERT_EQ(gui.project()->fileName(), project);
        EXPECT_EQ(entryKind(ProjectLock::lockFileOf(project)), "missing");

        ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
        user.questions.clear();
        user.files = {copy};
        gui.form().action(ActionId::SaveAs)->trigger();
        settle();
        EXPECT_EQ(user.asked(), "");
        EXPECT_EQ(gui.project()->fileName(), copy);
        EXPECT_TRUE(gui.project()->isClean());
    }
    EXPECT_FALSE(objectNames(dataFolderOf(copy) + "/geometry.kob").contains("flare"));
    EXPECT_TRUE(objectNames(dataFolderOf(project) + "/geometry.kob").contains("flare"));
    EXPECT_TRUE(bytesOf(ProjectLock::lockFileOf(copy)).contains(QString("pid %1\n").arg(::getpid()).toUtf8()));
}

// The notice of the read-only project as the program shows it, kept in screenshots/.
TEST_F(ProjectLocks, ScreenshotOfTheReadOnlyProjectsNotice)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_project_lock_screenshot";
    const QString folder = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = copyExampleProject(folder);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    showWindow(gui);
    ReadOnlyFolder readOnly({folder, dataFolderOf(project)});
    if (readOnly.skipped())
        GTEST_SKIP() << "the folder takes files even when its mode refuses them";
    const QuestionHandler scripted = setQuestionHandler(nullptr);
    QStringList texts;
    ModalAnswers answers;
    answers.every<QMessageBox>([&](QMessageBox& box) {
        if (!texts.isEmpty())
            return;
        texts << box.windowTitle() + ": " + box.text();
        settleEvents();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(box.grab().save(QString(SCREENSHOT_DIR) + "/project_lock_read_only.png"));
        box.button(QMessageBox::Ok)->click();
    });
    openByMenu(gui, project);
    setQuestionHandler(scripted);
    EXPECT_EQ(texts.join("\n---\n").toStdString(), readOnlyNotice(project).toStdString());
}

// Three windows on one project: the second opens it past the warning and holds it too, so that
// the third is warned of both while both are open, and of the second alone once the first is
// gone; the lock goes with the last of them.
TEST_F(ProjectLocks, EveryWindowThatOpensTheProjectHoldsIt)
{
    const QString project = copyExampleProject(dir.path());
    const QString lock = ProjectLock::lockFileOf(project);
    const QString other = dir.filePath("other/horn.zoral");
    QDir().mkpath(dir.filePath("other"));
    copyExampleProject(dir.filePath("other"));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(other);
    ASSERT_EQ(gui.project()->fileName(), other);
    const auto holder = [](qint64 pid) {
        return QString("process %1 of %2 on %3").arg(pid).arg(loginName(), QHostInfo::localHostName());
    };
    const QString ask =
        "\nA save in either window replaces what the other saved; each save asks before it does.\n"
        "Open the project here as well?";

    SecondWindow first(project, {}, dir.filePath("first.report"));
    ASSERT_TRUE(first.awaitReady()) << first.report().toStdString();
    EXPECT_EQ(first.report().toStdString(), "ready\n");
    SecondWindow second(project, {}, dir.filePath("second.report"));
    ASSERT_TRUE(second.awaitReady()) << second.report().toStdString();
    EXPECT_EQ(second.report().toStdString(),
              ("question ZORAL: The project " + native(project) + " is open in another window of ZORAL (" +
               holder(first.pid()) + ")." + ask + "\nready\n")
                  .toStdString());

    user.answers = {QMessageBox::Cancel};
    openByMenu(gui, project);
    EXPECT_EQ(user.asked(), ("ZORAL: The project " + native(project) + " is open in 2 other windows of ZORAL (" +
                             holder(first.pid()) + "; " + holder(second.pid()) + ")." + ask)
                                .toStdString());
    EXPECT_EQ(gui.project()->fileName(), other);

    ASSERT_TRUE(first.quit());
    user.questions.clear();
    user.answers = {QMessageBox::Cancel};
    openByMenu(gui, project);
    EXPECT_EQ(user.asked(), ("ZORAL: The project " + native(project) + " is open in another window of ZORAL (" +
                             holder(second.pid()) + ")." + ask)
                                .toStdString());
    EXPECT_EQ(gui.project()->fileName(), other);

    ASSERT_TRUE(second.quit());
    EXPECT_EQ(entryKind(lock), "missing");
    user.questions.clear();
    openByMenu(gui, project);
    EXPECT_EQ(user.asked(), "");
    EXPECT_EQ(gui.project()->fileName(), project);
    EXPECT_TRUE(bytesOf(lock).contains(QString("pid %1\n").arg(::getpid()).toUtf8()));
    gui.form().action(ActionId::Close_Project)->trigger();
    settle();
    EXPECT_EQ(entryKind(lock), "missing");
}

// The lock file itself: a file of that name that is no lock is never replaced or removed; a holder
// whose process has ended is dropped when a window takes the lock, one on another host is kept,
// and a window that lets go leaves the others named.
TEST(ProjectLockFile, KeepsWhatIsNotItsOwnAndDropsEndedHolders)
{
    QTemporaryDir work;
    const QString project = work.filePath("p.zoral");
    const QString lock = ProjectLock::lockFileOf(project);
    {
        writeBytes(lock, "my notes\n");
        ProjectLock window;
        const ProjectLock::Failure failure = window.acquire(project);
        EXPECT_EQ(failure.kind, ProjectLock::Failure::NotALock);
        EXPECT_EQ(failure.reason.toStdString(), ("its lock file " + lock + " is no lock file of ZORAL").toStdString());
        EXPECT_TRUE(window.otherHolders(project).isEmpty());
        window.release();
        EXPECT_EQ(bytesOf(lock), "my notes\n");
    }
    ASSERT_TRUE(QFile::remove(lock));
    // A process number that no process has: beyond the system's largest.
    writeBytes(lock,
               "ZORAL project lock\n"
               "pid 2147483647\nhost " +
                   QHostInfo::localHostName().toUtf8() +
                   "\nuser someone\nprogram /nowhere/zoral\nwindow ended\n"
                   "pid 7\nhost elsewhere.example\nuser alice\nprogram /opt/zoral\nwindow far\n");
    ProjectLock window;
    const QList<ProjectLock::Holder> before = window.otherHolders(project);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(ProjectLock::describe(before[0]).toStdString(), "process 7 of alice on elsewhere.example");
    EXPECT_FALSE(window.acquire(project));
    const QString held = QString::fromUtf8(bytesOf(lock));
    EXPECT_FALSE(held.contains("window ended")) << held.toStdString();
    EXPECT_TRUE(
        held.startsWith("ZORAL project lock\npid 7\nhost elsewhere.example\nuser alice\nprogram /opt/zoral\n"
                        "window far\npid " +
                        QString::number(::getpid()) + "\n"))
        << held.toStdString();
    EXPECT_TRUE(held.contains("\nuser " + loginName() + "\n")) << held.toStdString();
    window.release();
    EXPECT_EQ(QString::fromUtf8(bytesOf(lock)).toStdString(),
              "ZORAL project lock\npid 7\nhost elsewhere.example\nuser alice\nprogram /opt/zoral\nwindow far\n");
    EXPECT_EQ(lockLeftovers(work.path()), QStringList{});
}
