// app_special_targets_test.cpp — saving onto names that are no plain file, through the real main
// window and the real zoral-analysis: File > Save As onto a name that is a symbolic link is refused
// and told, the file the link names keeps its bytes; File > Save of a project whose object file has
// become a FIFO (nobody reads it) neither waits nor writes anything, and is told; a bitmap export
// onto a link or a FIFO likewise. A save that waited would hold the window: each waits at most a
// minute for the window to come back. A settings file that is a link or a FIFO is left as it is,
// and the session keeps its settings elsewhere.
#include "AppSettings.h"
#include "ProjectFile.h"
#include "gui_test_support.h"
#include "project_window_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace zoral::app;
using namespace app_test;

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// A watchdog for a step that must not wait: should the window still be busy after a minute, a
// reader opens the FIFO and drains it, so that the step ends and the test fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo) : m_path(encoded(fifo))
    {
        m_thread = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!m_done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (m_done)
                return;
            m_fired = true;
            const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char drain[4096];
            while (!m_done && reader >= 0) {
                while (::read(reader, drain, sizeof drain) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (reader >= 0)
                ::close(reader);
        });
    }
    ~FifoWatchdog()
    {
        m_done = true;
        m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false}, m_fired{false};
    std::thread m_thread;
};

const QString kLinkReason =
    "a symbolic link, which the program does not write through; name the file it links to, or remove the link";

struct SpecialTargets : ExampleOpen {
    SpecialTargets() { gui_test::userMessages().clear(); }
};

}  // namespace

// File > Save As onto a name that is a link to someone else's file: the window says why and saves
// nothing, the file the link names keeps its bytes, the link stays, and the project keeps its name
// and its unsaved edit; Save As onto a plain name then keeps the work.
TEST_F(SpecialTargets, SaveAsOntoALinkIsRefusedAndTheFileItNamesKeepsItsBytes)
{
    const QString project = copyExampleProject(dir.path());
    const QString decoy = dir.filePath("decoy.txt"), link = dir.filePath("copy.zoral");
    const QByteArray decoyBytes = "someone else's notes\nline two\n";
    writeBytes(decoy, decoyBytes);
    ASSERT_EQ(::symlink("decoy.txt", encoded(link).constData()), 0);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(project);
    ASSERT_EQ(gui.project()->fileName(), project);
    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
    const auto before = snapshot(dir.path());

    user.questions.clear();
    user.files = {link};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_EQ(user.asked(),
              ("ZORAL: The project " + link + " was not saved: nothing was written.\nCannot open file " + link + ": " +
               kLinkReason + "\nRemove what stands there or name another file with File > Save As.")
                  .toStdString());
    EXPECT_EQ(bytesOf(decoy), decoyBytes);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), decoy);
    EXPECT_EQ(snapshot(dir.path()), before) << "the refused save wrote files";
    EXPECT_FALSE(QFileInfo::exists(dataFolderOf(link)));
    EXPECT_EQ(gui.project()->fileName(), project);
    EXPECT_FALSE(gui.project()->isClean());

    user.questions.clear();
    const QString copy = dir.filePath("mine.zoral");
    user.files = {copy};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_EQ(user.asked(), "");
    EXPECT_EQ(gui.project()->fileName(), copy);
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(objectNames(dataFolderOf(copy) + "/geometry.kob").contains("flare"));
    EXPECT_EQ(bytesOf(decoy), decoyBytes);
}

// File > Save of a project whose object file was replaced by a FIFO that nobody reads: the window
// does not wait, writes neither the FIFO nor the project file, says why, and keeps the edit unsaved.
TEST_F(SpecialTargets, SaveOverAnObjectFileThatBecameAFifoNeitherWaitsNorWrites)
{
    const QString project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(project);
    ASSERT_EQ(gui.project()->fileName(), project);
    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
    const QString objects = dataFolderOf(project) + "/geometry.kob";
    ASSERT_TRUE(QFile::remove(objects));
    ASSERT_EQ(::mkfifo(encoded(objects).constData(), 0644), 0);
    const QByteArray projectBytes = bytesOf(project);

    user.questions.clear();
    user.answers = {QMessageBox::Save};  // should the window ask whether to overwrite a changed file
    {
        FifoWatchdog watchdog(objects);
        gui.form().action(ActionId::Save)->trigger();
        settle();
        EXPECT_FALSE(watchdog.fired()) << "the save waited for a reader of the FIFO";
    }
    EXPECT_EQ(user.asked(),
              ("ZORAL: The project " + project + " was not saved: nothing was written.\nCannot open file " + objects +
               ": a FIFO, not a regular file\n"
               "Remove what stands there or name another file with File > Save As.")
                  .toStdString());
    struct stat st {};
    ASSERT_EQ(::lstat(encoded(objects).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(bytesOf(project), projectBytes);
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());
}

// File > Export > Bitmap onto a link to someone else's file and onto a FIFO that nobody reads: the
// window says why, neither waits nor writes, and the file the link names keeps its bytes; an export
// onto a plain name then writes the picture.
TEST_F(SpecialTargets, ABitmapExportOntoALinkOrAFifoIsRefusedWithTheReason)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    const QString decoy = dir.filePath("decoy.png"), link = dir.filePath("link.png"), fifo = dir.filePath("k.png");
    const QByteArray decoyBytes = "someone else's picture\n";
    writeBytes(decoy, decoyBytes);
    ASSERT_EQ(::symlink("decoy.png", encoded(link).constData()), 0);
    ASSERT_EQ(::mkfifo(encoded(fifo).constData(), 0644), 0);
    const struct {
        QString target, reason;
    } rows[] = {
        {link, kLinkReason},
        {fifo, "a FIFO with no reader"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target.toStdString());
        user.questions.clear();
        user.files = {row.target};
        {
            FifoWatchdog watchdog(fifo);
            gui.form().action(ActionId::Export_Bitmap)->trigger();
            settle();
            EXPECT_FALSE(watchdog.fired()) << "the export waited for a reader of the FIFO";
        }
        EXPECT_EQ(user.asked(), ("ZORAL: Could not write the bitmap to " + row.target + ".\nCannot open file " +
                                 row.target + ": " + row.reason)
                                    .toStdString());
        EXPECT_EQ(bytesOf(decoy), decoyBytes);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), decoy);
        struct stat st {};
        ASSERT_EQ(::lstat(encoded(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    user.questions.clear();
    const QString plain = dir.filePath("horn.png");
    user.files = {plain};
    gui.form().action(ActionId::Export_Bitmap)->trigger();
    settle();
    EXPECT_EQ(user.asked(), "");
    EXPECT_FALSE(QImage(plain).isNull());
}

namespace {

// XDG_CONFIG_HOME and the settings store of the program in folder while the object lives.
struct ConfigIn {
    explicit ConfigIn(const QString& folder) : m_saved(qEnvironmentVariable("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~ConfigIn()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_saved));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_saved);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_saved);
    }
    QString m_saved;
};

}  // namespace

// The settings file that is a link to someone else's file, or a FIFO that nobody writes to: the
// store is never written through the link nor waits for the FIFO; the session starts from what the
// link names (a FIFO is not read) and keeps its changes, and the notice says what the program did.
TEST_F(SpecialTargets, ASettingsFileThatIsALinkOrAFifoIsLeftAsItIs)
{
    QTemporaryDir config;
    const ConfigIn in(config.path());
    ASSERT_TRUE(QDir().mkpath(config.filePath("KAVRO")));
    const QString file = config.filePath("KAVRO/ZORAL.conf"), decoy = config.filePath("decoy.conf");
    const QByteArray decoyBytes = "[General]\nkept=from the file it names\n";
    writeBytes(decoy, decoyBytes);
    {
        SCOPED_TRACE("a link");
        ASSERT_EQ(::symlink(encoded(decoy).constData(), encoded(file).constData()), 0);
        EXPECT_EQ(guardSettingsFile(),
                  "The settings file " + file +
                      " is a symbolic link, which ZORAL does not write through. This session starts from the "
                      "settings it names and keeps its changes only until it ends; the file is left as it is.\n"
                      "To keep the settings, put a regular file in its place (the file it links to, or remove the "
                      "link).");
        QSettings settings;
        EXPECT_EQ(settings.value("kept").toString(), "from the file it names");
        settings.setValue("changed", 1);
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(bytesOf(decoy), decoyBytes);
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), decoy);
        ASSERT_TRUE(QFile::remove(file));
    }
    {
        SCOPED_TRACE("a FIFO");
        UnwrittenFifo fifo(file);
        EXPECT_EQ(guardSettingsFile(), "The settings file " + file +
                                           " is a FIFO. This session starts from the default settings and keeps its "
                                           "changes only until it ends; the file is left as it is.\nTo keep the "
                                           "settings, put a regular file in its place (remove what stands there).");
        QSettings settings;
        settings.setValue("changed", 2);
        settings.sync();
        EXPECT_EQ(settings.value("changed").toInt(), 2);
        EXPECT_FALSE(fifo.opened()) << "the store opened the FIFO";
        struct stat st {};
        EXPECT_EQ(::lstat(encoded(file).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    // A regular file is the store's own.
    writeBytes(file, decoyBytes);
    EXPECT_EQ(guardSettingsFile(), "");
}
