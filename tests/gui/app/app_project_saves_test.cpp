// app_project_saves_test.cpp — a plain File > Save is the same transaction as a Save As, through the
// real main window and the real zoral-analysis: killed or failed at each of its steps, refused its
// write, or its analysis program killed, it leaves the project old or new whole, or the next Open
// or run completes it; readers and saves exclude each other for the whole read and the whole
// replacement; a Save As onto a project another window holds is refused naming it; two windows
// saving one project at once each save it whole.
#include "ActionTable.h"
#include "AppInfo.h"
#include "AppSettings.h"
#include "HornProject.h"
#include "KavroValues.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <map>

using namespace zoral::app;
using namespace zoral::values;
using namespace app_test;

namespace {

constexpr const char* kProject = "ZORAL_SAVES_PROJECT";
constexpr const char* kMode = "ZORAL_SAVES_MODE";
constexpr const char* kReport = "ZORAL_SAVES_REPORT";
constexpr int kDeadlineMs = 120000;

struct Saves : ::testing::Test {
    Saves()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    void openByMenu(ZoralGUI& gui, const QString& file)
    {
        user.files = {file};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_EQ(gui.project()->fileName(), file) << user.texts().join("\n").toStdString();
    }
    ScriptedUser user;
    QTemporaryDir dir;
};

// The edits the saves make: the design frequency 15 -> 16 GHz (the project file) and the end of the
// analysed band 16 -> 15.5 GHz (the object file, and the figures a run computes), so that a project
// file of one save beside an object file of the other shows.
void editProject(ZoralGUI& gui)
{
    kavro::Unit frequency = gui.project()->designFrequency();
    frequency.setValue(16e9);
    gui.project()->editDesignFrequency(frequency);
    const zoral::link::ClassBasePtr band = gui.proxy()->findObject("f15", 1);
    ASSERT_TRUE(band);
    kavro::Unit end = band->valueByPath("frequency_range:end_frequency").value<kavro::Unit>();
    end.setValue(15.5e9);
    band->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(end));
    gui.project()->pushCommand(new QUndoCommand("edit"));
}

// The project at folder/kill.zoral: the example as it was saved before.
void placeProject(const QString& folder)
{
    QDir().mkpath(folder);
    const QString example = copyExampleProject(folder);
    ASSERT_TRUE(QFile::rename(example, folder + "/kill.zoral"));
    ASSERT_TRUE(QDir().rename(dataFolderOf(example), folder + "/kill.zoral_data"));
}

// The project file and everything below the data folder, the staging's hidden names left out when
// asked (a save cut before its record leaves them; the next save clears them).
std::map<QString, QByteArray> projectPair(const QString& folder, bool withoutStaging = false)
{
    std::map<QString, QByteArray> pair = snapshot(folder);
    for (auto at = pair.begin(); at != pair.end();) {
        const bool ours =
            at->first == "kill.zoral" || at->first == "kill.zoral_data" || at->first.startsWith("kill.zoral_data/");
        at = ours && !(withoutStaging && at->first.contains(".zoral-tmp-")) ? std::next(at) : pair.erase(at);
    }
    return pair;
}

// zoral-analysis on the project as a user runs it: its exit status, screen and the figures of the
// project's pattern cut.
struct AnalysisRun {
    int exit = -1;
    QString screen;
    QByteArray figures;
};
AnalysisRun runAnalysis(const QString& project, const QString& work, const QStringList& env = {},
                        QProcess* held = nullptr)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QProcess own;
    QProcess& process = held ? *held : own;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& s : env)
        e.insert(s.section('=', 0, 0), s.section('=', 1));
    process.setProcessEnvironment(e);
    process.setWorkingDirectory(work);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString(ZORAL_BIN_DIR) + "/zoral-analysis", {project, "o.out", "o.log"});
    AnalysisRun run;
    if (held)
        return run;
    if (!process.waitForFinished(kDeadlineMs)) {
        process.kill();
        process.waitForFinished(10000);
        return run;
    }
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.screen = QString::fromUtf8(process.readAll()).simplified();
    if (QFileInfo::exists(work + "/pattern.cut"))
        run.figures = bytesOf(work + "/pattern.cut");
    return run;
}

// Whether the process is held still (SIGSTOP): waited for up to 30 s.
bool heldStill(qint64 pid)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QByteArray stat = bytesOf(QString("/proc/%1/stat").arg(pid));
        const int close = stat.lastIndexOf(')');
        if (close > 0 && stat.mid(close + 2, 1) == "T")
            return true;
        QThread::msleep(2);
    }
    return false;
}

// A window of its own in another process (this test program again, as the helper below), with the
// step library preloaded (tests/support/kill_at_rename.c) counting its steps in the project's folder:
// mode "save" opens the project, edits it and saves it by File > Save; "saveas:<file>" opens it and
// saves it as that file; "hold" opens it and keeps it open until it is ended; "analyse" opens it
// and runs Analysis > Analyse Horn, which saves the project at the run's end. settings: the
// library's ("ZORAL_KILL_AT_STEP=7").
struct Helper {
    QProcess process;
    QString log, report;
    // stepsIn: the folder whose steps are counted (the project's, unless a Save As names another).
    void start(const QString& project, const QString& mode, const QStringList& settings, QString stepsIn = {})
    {
        const QString folder = stepsIn.isEmpty() ? QFileInfo(project).absolutePath() : stepsIn;
        log = folder + ".steps";
        report = folder + ".report";
        QFile::remove(log);
        QFile::remove(report);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", ZORAL_KILL_AT_RENAME);
        env.insert("ZORAL_STEPS_IN", folder);
        env.insert("ZORAL_STEP_LOG", log);
        for (const QString& s : settings)
            env.insert(s.section('=', 0, 0), s.section('=', 1));
        env.insert(kProject, project);
        env.insert(kMode, mode);
        env.insert(kReport, report);
        env.remove("XDG_CONFIG_HOME");
        env.remove("TMPDIR");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SavesHelper.Window"});
        ASSERT_TRUE(process.waitForStarted(kDeadlineMs));
    }
    // Waits for its end: whether it was killed; its steps, the random parts of names "XXXXXX".
    bool finish(QStringList& steps, QString& told)
    {
        if (!process.waitForFinished(kDeadlineMs)) {
            process.kill();
            process.waitForFinished(10000);
            ADD_FAILURE() << "the helper did not end";
        }
        static const QRegularExpression random("zoral-tmp-[A-Za-z0-9]{6}"), unnamed("#[0-9]+ \\(deleted\\)");
        steps.clear();
        for (QString line : QString::fromUtf8(bytesOf(log)).split('\n', Qt::SkipEmptyParts))
            steps << line.replace(random, "zoral-tmp-XXXXXX").replace(unnamed, "(unnamed)");
        told = QString::fromUtf8(bytesOf(report));
        return process.exitStatus() == QProcess::CrashExit;
    }
};

}  // namespace

TEST(SavesHelper, Window)
{
    const QString project = qEnvironmentVariable(kProject), mode = qEnvironmentVariable(kMode);
    if (project.isEmpty())
        GTEST_SKIP() << "run by the tests of saves in another window";
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    ScriptedUser user;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {project};
    user.answers = {QMessageBox::Open};  // should another window hold it
    gui.form().action(ActionId::Load)->trigger();
    ASSERT_EQ(gui.project()->fileName(), project) << user.texts().join("\n").toStdString();
    user.answers.clear();
    user.questions.clear();
    if (mode == "hold") {
        writeBytes(qEnvironmentVariable(kReport), "holding\n");
        for (;;)  // until the test ends it
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (mode == "analyse") {  // Analysis > Analyse Horn, and the save that follows the run
        bool failed = false;
        analyseHorn(gui, failed);
        settle();
        writeBytes(qEnvironmentVariable(kReport), user.texts().join("\n---\n").toUtf8());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(editProject(gui));
    if (mode.startsWith("saveas:")) {
        user.files = {mode.mid(7)};
        gui.form().action(ActionId::SaveAs)->trigger();
    } else {
        gui.form().action(ActionId::Save)->trigger();
    }
    settle();
    writeBytes(qEnvironmentVariable(kReport), user.texts().join("\n---\n").toUtf8());
}

// File > Save of an edited project (both its files change), killed before each of its steps, failed
// at each (EIO), and refused its project file's write (ENOSPC, EIO, EPERM) or killed at it, on a file
// system that exchanges two names in one step and on one that refuses that and makes no unnamed
// files (as FAT does): afterwards the project is the earlier one or the saved one byte for byte, or
// zoral-analysis and File > Open complete it and say so; the figures are the earlier project's or the
// saved one's, never a mix; a failure names the file and the system's reason and says the project
// was left as it was.
TEST_F(Saves, APlainSaveKilledOrFailedAtAnyStepLeavesTheProjectOldOrNewWhole)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    struct FileSystem {
        const char* name;
        QString refuse;
        QString base;
    };
    const QString shm = "/dev/shm/zoral-saves-" + QString::number(::getpid());
    for (const FileSystem& fs :
         {FileSystem{"exchanging", "", dir.filePath("x")},
          FileSystem{"as FAT: no exchange, no unnamed files", "exchange,unnamed", dir.filePath("f")},
          FileSystem{"on a tmpfs", "", shm}}) {
        SCOPED_TRACE(fs.name);
        const QString base = fs.base;
        const struct Clear {
            QString folder;
            ~Clear() { QDir(folder).removeRecursively(); }
        } clear{base};
        const QString reference = base + "/reference";
        ASSERT_NO_FATAL_FAILURE(placeProject(reference));
        const auto earlier = projectPair(reference);
        const AnalysisRun earlierRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
        ASSERT_EQ(earlierRun.exit, 0) << earlierRun.screen.toStdString();
        QStringList settings;
        if (!fs.refuse.isEmpty())
            settings << "ZORAL_REFUSE=" + fs.refuse;
        Helper whole;
        ASSERT_NO_FATAL_FAILURE(whole.start(reference + "/kill.zoral", "save", settings));
        QStringList steps;
        QString told;
        ASSERT_FALSE(whole.finish(steps, told));
        ASSERT_EQ(told.toStdString(), "");
        const auto saved = projectPair(reference);
        ASSERT_NE(saved, earlier);
        ASSERT_NE(saved.at("kill.zoral"), earlier.at("kill.zoral"));
        ASSERT_NE(saved.at("kill.zoral_data/geometry.kob"), earlier.at("kill.zoral_data/geometry.kob"));
        const AnalysisRun savedRun = runAnalysis(reference + "/kill.zoral", reference + ".work");
        ASSERT_EQ(savedRun.exit, 0);
        ASSERT_NE(savedRun.figures, earlierRun.figures);
        // The save's own steps: from the lock it takes (the open before it took one of its own) and
        // its staged copy on; the record comes just before the staged file's mark is taken off (where
        // the file system makes no unnamed files it is made under its name, no step of its own), and
        // goes last.
        int lockMade = 0;
        while (lockMade < steps.size() && !steps[lockMade].contains(".kill.zoral.zoral-tmp-XXXXXX"))
            ++lockMade;
        if (lockMade > 0 && steps[lockMade - 1] == "link .kill.zoral.zoral-lock")
            --lockMade;
        const int recordMade = static_cast<int>(steps.indexOf("removexattr .kill.zoral.zoral-tmp-XXXXXX"));
        const int recordGone = static_cast<int>(steps.lastIndexOf("unlink .kill.zoral.zoral-journal"));
        ASSERT_TRUE(lockMade < steps.size() && recordMade > lockMade && recordGone > recordMade)
            << steps.join("\n").toStdString();
        // The object file and then the project file put in place, in one step each or by way of a
        // name aside.
        const QString filePlaced = fs.refuse.isEmpty() ? "exchange .kill.zoral.zoral-tmp-XXXXXX <-> kill.zoral"
                                                       : "rename .kill.zoral.zoral-tmp-XXXXXX -> kill.zoral";
        const int fileIn = static_cast<int>(steps.indexOf(filePlaced));
        ASSERT_GT(fileIn, recordMade) << steps.join("\n").toStdString();
        ASSERT_TRUE(steps.contains(fs.refuse.isEmpty() ? "exchange kill.zoral_data/.geometry.kob.zoral-tmp-XXXXXX_data/"
                                                         "geometry.kob <-> kill.zoral_data/geometry.kob"
                                                       : "rename kill.zoral_data/geometry.kob -> "
                                                         "kill.zoral_data/.geometry.kob.zoral-tmp-XXXXXX_data/"
                                                         "geometry.kob.earlier"))
            << steps.join("\n").toStdString();

        // The cuts: before each step of the save, killed or failed; at the project file's write.
        struct Cut {
            QString name;
            QStringList settings;
            int step;  // -1: not a step
        };
        std::vector<Cut> cuts;
        for (int i = lockMade; i <= recordGone; ++i) {
            cuts.push_back({"killed before " + steps[i], {"ZORAL_KILL_AT_STEP=" + QString::number(i + 1)}, i});
            cuts.push_back({"failed at " + steps[i], {"ZORAL_FAIL_AT_STEP=" + QString::number(i + 1)}, i});
        }
        cuts.push_back({"killed at the project file's write", {"ZORAL_KILL_AT_WRITE_OF=.kill.zoral.zoral-tmp-"}, -1});
        for (const char* e : {"ENOSPC", "EIO", "EPERM"})
            cuts.push_back({QString("its project file's write refused, ") + e,
                            {"ZORAL_FAIL_WRITES_OF=.kill.zoral.zoral-tmp-", QString("ZORAL_FAIL_ERRNO=") + e},
                            -1});
        int n = 0;
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(cut.name.toStdString());
            const QString folder = base + "/cut" + QString::number(++n);
            ASSERT_NO_FATAL_FAILURE(placeProject(folder));
            Helper h;
            ASSERT_NO_FATAL_FAILURE(h.start(folder + "/kill.zoral", "save", settings + cut.settings));
            QStringList taken;
            QString report;
            const bool killed = h.finish(taken, report);
            const bool killedCut = cut.settings[0].startsWith("ZORAL_KILL");
            EXPECT_EQ(killed, killedCut);
            if (!killedCut && cut.step < 0) {
                const QString reason = cut.settings[1].endsWith("EPERM")
                                           ? "Please check that you have write permissions."
                                       : cut.settings[1].endsWith("ENOSPC") ? ": No space left on device."
                                                                            : ": Input/output error.";
                EXPECT_TRUE(report.startsWith("Failed to write project file " + folder + "/kill.zoral"))
                    << report.toStdString();
                EXPECT_TRUE(report.contains(reason)) << report.toStdString();
                EXPECT_TRUE(report.contains("The project was not saved: nothing of it was replaced, and " + folder +
                                            "/kill.zoral and " + folder +
                                            "/kill.zoral_data/geometry.kob hold the project as it was before."))
                    << report.toStdString();
            }
            // A failure names the files as they are: never a rename of a name onto itself.
            static const QRegularExpression ontoItself("Cannot rename (\\S+) to \\1:");
            EXPECT_FALSE(report.contains(ontoItself)) << report.toStdString();
            if (!killedCut && QFileInfo::exists(folder + "/.kill.zoral.zoral-journal") && !report.isEmpty()) {
                EXPECT_TRUE(report.contains(folder + "/.kill.zoral.zoral-journal")) << report.toStdString();
            }
            // As the cut left it: the earlier project, the saved one, or one for the next reader.
            const auto now = projectPair(folder, true);
            const bool whole = now == earlier || projectPair(folder) == saved;
            const bool recorded = QFileInfo::exists(folder + "/.kill.zoral.zoral-journal");
            EXPECT_TRUE(whole || recorded) << changes(earlier, now);
            if (!killedCut && cut.step >= 0 && cut.step < fileIn && !report.isEmpty()) {
                // A failed step before the project file was in place: everything taken back, told.
                EXPECT_EQ(changes(earlier, now), "") << report.toStdString();
                EXPECT_FALSE(recorded);
            }
            // zoral-analysis, then File > Open: the one whole project, completed where it was cut.
            const AnalysisRun run = runAnalysis(folder + "/kill.zoral", folder + ".work");
            EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
            const bool isSaved = projectPair(folder) == saved;
            EXPECT_TRUE(isSaved || projectPair(folder, true) == earlier) << changes(saved, projectPair(folder));
            EXPECT_EQ(run.figures, isSaved ? savedRun.figures : earlierRun.figures);
            if (recorded && cut.step >= recordMade && cut.step <= fileIn) {
                EXPECT_TRUE(run.screen.contains("WARNING: A save of " + folder +
                                                "/kill.zoral was cut off before it had put the project in place. "
                                                "ZORAL has completed it"))
                    << run.screen.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(folder + "/.kill.zoral.zoral-journal"));
            user.questions.clear();
            ASSERT_NO_FATAL_FAILURE(openByMenu(gui, folder + "/kill.zoral"));
            EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
            EXPECT_EQ(gui.project()->designFrequency().value(), isSaved ? 16e9 : 15e9);
        }
    }
}

// The window's zoral-analysis killed while it writes the saved objects: the save is told as not
// made, the project's files stay as they were, and the project opens and runs as it was.
TEST_F(Saves, ASaveWhoseAnalysisProgramIsKilledLeavesTheProjectAsItWas)
{
    const QString folder = dir.filePath("p");
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    const QString project = folder + "/kill.zoral";
    const auto earlier = projectPair(folder);
    {
        // The window's analysis program is started with the step library, which kills it as it
        // renames its written object file into place.
        qputenv("LD_PRELOAD", ZORAL_KILL_AT_RENAME);
        qputenv("ZORAL_KILL_AT_RENAME_TO", "geometry.kob");
        ZoralGUI gui(ZORAL_BIN_DIR);
        qunsetenv("LD_PRELOAD");
        qunsetenv("ZORAL_KILL_AT_RENAME_TO");
        ASSERT_TRUE(gui.isConnected());
        ASSERT_NO_FATAL_FAILURE(openByMenu(gui, project));
        user.questions.clear();
        ASSERT_NO_FATAL_FAILURE(editProject(gui));
        gui.form().action(ActionId::Save)->trigger();
        settle();
        const QString told = user.texts().join("\n");
        EXPECT_TRUE(told.contains("Lost connection")) << told.toStdString();
        EXPECT_TRUE(told.contains("The project was not saved: nothing of it was replaced, and " + project + " and " +
                                  folder + "/kill.zoral_data/geometry.kob hold the project as it was before."))
            << told.toStdString();
        EXPECT_FALSE(gui.project()->isClean());
    }
    EXPECT_EQ(changes(earlier, projectPair(folder, true)), "");
    const AnalysisRun run = runAnalysis(project, folder + ".work");
    EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
}

// A reader between the project file and its data folder holds the project's lock: a Save As onto
// the project (zoral-analysis held at its opening of geometry.kob; another window held in its Open)
// is refused and writes nothing, and the reader reads the earlier project whole. A Save As held
// while it replaces holds the lock alone: zoral-analysis and File > Open refuse the project, and
// once it ends, run and open the saved one.
TEST_F(Saves, ReadersAndASaveAsExcludeEachOther)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = copyExampleProject(dir.filePath("original"));
    const QString folder = dir.filePath("t"), target = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    const AnalysisRun earlierRun = runAnalysis(target, folder + ".work");
    ASSERT_EQ(earlierRun.exit, 0);
    const auto earlier = projectPair(folder);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    ASSERT_NO_FATAL_FAILURE(openByMenu(gui, original));
    const auto saveAs = [&] {
        user.questions.clear();
        user.files = {target};
        gui.form().action(ActionId::SaveAs)->trigger();
        settle();
        return user.texts().join("\n");
    };
    {
        SCOPED_TRACE("zoral-analysis held between the project file and its object file");
        QProcess held;
        runAnalysis(target, folder + ".held", {"LD_PRELOAD=" ZORAL_KILL_AT_RENAME, "ZORAL_STOP_AT_OPEN=geometry.kob"},
                    &held);
        ASSERT_TRUE(held.waitForStarted(kDeadlineMs));
        ASSERT_TRUE(heldStill(held.processId()));
        const QString told = saveAs();
        EXPECT_TRUE(told.startsWith("The project " + target +
                                    " was not saved: it is being read or saved by another "
                                    "program or window now (the project's lock " +
                                    folder + "/.kill.zoral.zoral-lock is held by another program)."))
            << told.toStdString();
        EXPECT_EQ(changes(earlier, projectPair(folder)), "");
        ::kill(static_cast<pid_t>(held.processId()), SIGCONT);
        ASSERT_TRUE(held.waitForFinished(kDeadlineMs));
        EXPECT_EQ(held.exitCode(), 0);
        EXPECT_EQ(bytesOf(folder + ".held/pattern.cut"), earlierRun.figures);
    }
    {
        SCOPED_TRACE("another window held in its Open of the project");
        Helper reader;
        ASSERT_NO_FATAL_FAILURE(reader.start(target, "hold", {"ZORAL_STOP_AT_OPEN=kill.zoral"}));
        ASSERT_TRUE(heldStill(reader.process.processId()));
        const QString told = saveAs();
        EXPECT_TRUE(told.contains("is being read or saved by another program or window now")) << told.toStdString();
        EXPECT_EQ(changes(earlier, projectPair(folder)), "");
        ::kill(static_cast<pid_t>(reader.process.processId()), SIGCONT);
        const QDeadlineTimer deadline(kDeadlineMs);
        while (bytesOf(reader.report) != "holding\n" && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_EQ(bytesOf(reader.report), "holding\n");
        reader.process.kill();
        reader.process.waitForFinished(10000);
    }
    {
        SCOPED_TRACE("a Save As held while it replaces the project");
        Helper whole;
        ASSERT_NO_FATAL_FAILURE(whole.start(original, "saveas:" + target, {"ZORAL_STOP_AT_STEP=1000000"}, folder));
        QStringList steps;
        QString told;
        whole.finish(steps, told);
        const int exchange =
            static_cast<int>(steps.indexOf("exchange .kill.zoral.zoral-tmp-XXXXXX_data <-> kill.zoral_data")) + 1;
        ASSERT_GT(exchange, 0) << steps.join("\n").toStdString();
        ASSERT_NO_FATAL_FAILURE(placeProject(folder + "2"));
        const QString target2 = folder + "2/kill.zoral";
        Helper held;
        ASSERT_NO_FATAL_FAILURE(held.start(original, "saveas:" + target2,
                                           {"ZORAL_STOP_AT_STEP=" + QString::number(exchange)}, folder + "2"));
        ASSERT_TRUE(heldStill(held.process.processId()));
        const QString busy = "The project " + target2 + " is being saved by another program now (the project's lock " +
                             folder +
                             "2/.kill.zoral.zoral-lock is held by another program). Open or run it once that "
                             "save has ended.";
        const AnalysisRun refused = runAnalysis(target2, folder + "2.work");
        EXPECT_EQ(refused.exit, 1);
        EXPECT_TRUE(refused.screen.contains("ERROR: " + busy)) << refused.screen.toStdString();
        user.questions.clear();
        user.files = {target2};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        EXPECT_EQ(user.texts().join("\n").toStdString(),
                  ("The project " + target2 + " cannot be opened.\n" + busy).toStdString());
        ::kill(static_cast<pid_t>(held.process.processId()), SIGCONT);
        EXPECT_FALSE(held.finish(steps, told));
        EXPECT_EQ(told.toStdString(), "");
        const AnalysisRun after = runAnalysis(target2, folder + "2.work");
        EXPECT_EQ(after.exit, 0) << after.screen.toStdString();
        EXPECT_NE(after.figures, earlierRun.figures);  // the saved project: its band ends at 15.5 GHz
    }
}

// A Save As onto a project that another window holds open is refused, naming that window, and
// changes nothing of it; closed there, the Save As is made.
TEST_F(Saves, ASaveAsOntoAProjectAnotherWindowHoldsIsRefusedNamingIt)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = copyExampleProject(dir.filePath("original"));
    const QString folder = dir.filePath("t"), target = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    writeBytes(folder + "/kill.zoral_data/Analysis_0001/horn1/horn1.edi", "the other window's run");
    const auto earlier = projectPair(folder);
    Helper other;
    ASSERT_NO_FATAL_FAILURE(other.start(target, "hold", {}));
    const QDeadlineTimer deadline(kDeadlineMs);
    while (bytesOf(other.report) != "holding\n" && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(bytesOf(other.report), "holding\n");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    ASSERT_NO_FATAL_FAILURE(openByMenu(gui, original));
    user.questions.clear();
    user.files = {target};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    const QString told = user.texts().join("\n");
    EXPECT_TRUE(told.startsWith("The project was not saved as " + target +
                                ": that project is open in another window of ZORAL (process " +
                                QString::number(other.process.processId())))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith("Nothing was written; close it there, or name another file.")) << told.toStdString();
    EXPECT_EQ(changes(earlier, projectPair(folder)), "");
    EXPECT_EQ(gui.project()->fileName(), original);
    other.process.kill();
    other.process.waitForFinished(10000);
    user.questions.clear();
    user.files = {target};
    gui.form().action(ActionId::SaveAs)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(gui.project()->fileName(), target);
}

// Two windows saving one project at once: A held between its object file and its project file while
// B saves. B's save is refused (A holds the project's lock) and writes nothing; once A has ended, B's
// save asks about both files A changed, and writes B's project whole.
TEST_F(Saves, TwoWindowsSavingOneProjectEachSaveItWhole)
{
    const QString folder = dir.filePath("p"), project = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    ASSERT_NO_FATAL_FAILURE(openByMenu(gui, project));
    Helper whole;
    ASSERT_NO_FATAL_FAILURE(whole.start(project, "save", {"ZORAL_STOP_AT_STEP=1000000"}));
    QStringList steps;
    QString told;
    whole.finish(steps, told);
    // The helper saved the whole project once; the project is placed again for the real race.
    ASSERT_NO_FATAL_FAILURE(placeProject(dir.filePath("q")));
    QDir(folder).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    const int between =
        static_cast<int>(steps.indexOf(QRegularExpression("^exchange kill\\.zoral_data/.*geometry\\.kob$"))) + 2;
    ASSERT_GT(between, 1) << steps.join("\n").toStdString();
    Helper a;
    user.answers = {QMessageBox::Open};
    ASSERT_NO_FATAL_FAILURE(a.start(project, "save", {"ZORAL_STOP_AT_STEP=" + QString::number(between)}));
    ASSERT_TRUE(heldStill(a.process.processId()));
    // B: the window here, its own edit (the design frequency 17 GHz).
    kavro::Unit frequency = gui.project()->designFrequency();
    frequency.setValue(17e9);
    gui.project()->editDesignFrequency(frequency);
    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.texts().join("\n").startsWith("The project " + project +
                                                   " was not saved: it is being read or "
                                                   "saved by another program or window now"))
        << user.texts().join("\n").toStdString();
    EXPECT_FALSE(gui.project()->isClean());
    ::kill(static_cast<pid_t>(a.process.processId()), SIGCONT);
    EXPECT_FALSE(a.finish(steps, told));
    EXPECT_EQ(told.toStdString(), "");
    const QByteArray afterA = bytesOf(project);
    EXPECT_TRUE(afterA.contains("value=\"16\"")) << afterA.toStdString();
    user.questions.clear();
    user.answers = {QMessageBox::Save};
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_TRUE(user.questions[0].text.contains(project + "\n")) << user.questions[0].text.toStdString();
    EXPECT_TRUE(user.questions[0].text.contains(folder + "/kill.zoral_data/geometry.kob"))
        << user.questions[0].text.toStdString();
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_TRUE(bytesOf(project).contains("value=\"17\""));
    EXPECT_TRUE(bytesOf(folder + "/kill.zoral_data/geometry.kob").contains("end_frequency: 16.0 GHz"));
}

// After an analysis, the save that follows is killed as it puts the project file in place: the run's
// results are on disk and the record names the saved project file, so the next File > Open completes
// the save, says so, and lists the run under Results.
TEST_F(Saves, ASaveAfterAnAnalysisKilledAtItsProjectFileIsCompletedWithItsRun)
{
    const QString folder = dir.filePath("p"), project = folder + "/kill.zoral";
    ASSERT_NO_FATAL_FAILURE(placeProject(folder));
    Helper h;
    ASSERT_NO_FATAL_FAILURE(h.start(project, "analyse", {"ZORAL_KILL_AT_RENAME_TO=kill.zoral"}));
    QStringList steps;
    QString told;
    EXPECT_TRUE(h.finish(steps, told));
    ASSERT_TRUE(QFileInfo::exists(folder + "/.kill.zoral.zoral-journal")) << steps.join("\n").toStdString();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {project};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_EQ(user.texts().join("\n").toStdString(),
              ("A save of " + project +
               " was cut off before it had put the project in place. ZORAL has completed it: " + project +
               " and its object file " + folder +
               "/kill.zoral_data/geometry.kob now hold the project that "
               "save saved.")
                  .toStdString());
    EXPECT_EQ(gui.project()->fileName(), project);
    EXPECT_EQ(gui.project()->setup()->analysisNames().size(), 1) << bytesOf(project).toStdString();
}

// The earlier data folder a Save As removes, one of its folders swapped for a link to a folder of
// the user's while the removal is inside it (the window held still there): the removal goes on in
// the folder it opened and never through the link, the user's files stay byte for byte, and what
// could not be removed is told and left to the next reader, which removes the link itself.
TEST_F(Saves, ARemovalNeverFollowsAFolderSwappedForALink)
{
    QDir().mkpath(dir.filePath("original"));
    const QString original = copyExampleProject(dir.filePath("original"));
    const QString folder = dir.filePath("t"), target = folder + "/kill.zoral";
    const auto placeWithRuns = [&](const QString& at) {
        placeProject(at);
        writeBytes(at + "/kill.zoral_data/Analysis_0001/horn1/horn1.edi", "earlier run 1");
        writeBytes(at + "/kill.zoral_data/Analysis_0002/horn1/horn1.edi", "earlier run 2");
    };
    ASSERT_NO_FATAL_FAILURE(placeWithRuns(folder + "-whole"));
    Helper whole;
    ASSERT_NO_FATAL_FAILURE(whole.start(original, "saveas:" + folder + "-whole/kill.zoral",
                                        {"ZORAL_STOP_AT_STEP=1000000"}, folder + "-whole"));
    QStringList steps;
    QString told;
    whole.finish(steps, told);
    const QString inside = "unlink .kill.zoral.zoral-tmp-XXXXXX_removing/Analysis_0001/horn1/horn1.edi";
    const int at = static_cast<int>(steps.indexOf(inside)) + 1;
    ASSERT_GT(at, 0) << steps.join("\n").toStdString();

    ASSERT_NO_FATAL_FAILURE(placeWithRuns(folder));
    const QString elsewhere = dir.filePath("elsewhere");
    writeBytes(elsewhere + "/horn1/horn1.edi", "the user's own results");
    writeBytes(elsewhere + "/keep.txt", "the user's notes");
    const auto users = snapshot(elsewhere);
    Helper held;
    ASSERT_NO_FATAL_FAILURE(
        held.start(original, "saveas:" + target, {"ZORAL_STOP_AT_STEP=" + QString::number(at)}, folder));
    ASSERT_TRUE(heldStill(held.process.processId()));
    const QStringList removing = QDir(folder).entryList({".kill.zoral.zoral-tmp-??????_removing"},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(removing.size(), 1);
    const QString run = folder + "/" + removing[0] + "/Analysis_0001";
    ASSERT_TRUE(QDir().rename(run, dir.filePath("moved")));
    ASSERT_TRUE(QFile::link(elsewhere, run));
    ::kill(static_cast<pid_t>(held.process.processId()), SIGCONT);
    EXPECT_FALSE(held.finish(steps, told));
    EXPECT_EQ(changes(users, snapshot(elsewhere)), "");
    EXPECT_TRUE(told.contains("could not remove what it replaced")) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/.kill.zoral.zoral-journal"));
    // The next reader removes what was left: the link as a link.
    const AnalysisRun after = runAnalysis(target, folder + ".work");
    EXPECT_EQ(after.exit, 0) << after.screen.toStdString();
    EXPECT_EQ(changes(users, snapshot(elsewhere)), "");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(" ").toStdString(),
              "kill.zoral kill.zoral_data");
}
