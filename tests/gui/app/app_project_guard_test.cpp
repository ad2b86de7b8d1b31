// app_project_guard_test.cpp — the user's saved work guarded, through the real main window and the
// real zoral-analysis: Analyse Horn asks before it saves, a save never silently replaces what
// another window wrote, the open of a project another window holds warns (a lock of an ended
// process does not), a data folder removed from outside is told at the save, and a project file
// whose design frequency the field cannot hold is refused with the open project kept. The other
// window is a second process of this test program running the main window (SecondWindow.Helper).
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AppInfo.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ProgressReport.h"
#include "ProjectFile.h"
#include "ProjectLock.h"
#include "ProjectSetup.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "project_window_support.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
using namespace app_test;

namespace {

std::string lines(const QStringList& texts) { return texts.join("\n---\n").toStdString(); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Analysis > Plot Return Loss From File... with file, and OK in the data selection: the plot area's
// windows after it.
int plotReturnLoss(ZoralGUI& gui, ScriptedUser& user, const QString& file)
{
    QAction* entry = nullptr;
    for (QAction* a : gui.form().menuAnalysis->actions())
        if (a->text() == "Plot &Return Loss From File...")
            entry = a;
    if (!entry) {
        ADD_FAILURE() << "no Plot Return Loss From File... in the Analysis menu";
        return -1;
    }
    user.files.push_back(file);
    entry->trigger();
    settle();
    auto* selector = gui_test::visibleChild<analysis::EDIQuadSelector>(*gui.results().resultsTree());
    if (!selector) {
        ADD_FAILURE() << "no data selection dialog";
        return -1;
    }
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    return gui.mainWindow()->findChild<QMdiArea*>("plotArea")->subWindowList().size();
}

struct ProjectGuard : ExampleOpen {
    ProjectGuard() { gui_test::userMessages().clear(); }
    QString objectFile() const { return dataFolderOf(project) + "/geometry.kob"; }
    // Opens project (a copy of the example) as the command line does: no question, a horn.
    void openProject(ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << lines(questionTexts());
        ASSERT_EQ(gui.project()->fileName(), project);
        ASSERT_TRUE(gui.project()->hasValidHorn());
    }
    QStringList questionTexts() const
    {
        QStringList texts;
        for (const Question& q : user.questions)
            texts << q.title + ": " + q.text;
        return texts;
    }
    // Analysis > Analyse Horn; the launcher, when it comes, is counted and closed (run: OK, and OK
    // in the progress dialog at the run's end; else Cancel).
    int analyse(ZoralGUI& gui, bool run)
    {
        ModalAnswers answers;
        int launchers = 0;
        answers.once<analysis::AnalysisStart>([&launchers, run](analysis::AnalysisStart& launcher) {
            ++launchers;
            launcher.buttonBox()->button(run ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        bool closed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || (!ok->isEnabled() && !progress.failed()))
                return;
            closed = true;
            EXPECT_FALSE(progress.failed());
            (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        if (run) {
            EXPECT_TRUE(closed) << "the progress dialog never showed the end of its run";
        }
        return launchers;
    }
    QString project;
};

}  // namespace

TEST(SecondWindow, Helper)
{
    const QString project = qEnvironmentVariable(kSecondProject);
    if (project.isEmpty())
        GTEST_SKIP() << "run by the tests of two windows on one project";
    const QString section = qEnvironmentVariable(kSecondEdit), reportFile = qEnvironmentVariable(kSecondReport);
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    ScriptedUser user;
    user.answers = {QMessageBox::Open};
    QString report;
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_EQ(gui.project()->fileName(), project);
        if (!section.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(deleteModule(gui, section));
            gui.form().action(ActionId::Save)->trigger();
            settle();
            EXPECT_TRUE(gui.project()->isClean());
        }
        for (const Question& q : user.questions)
            report += "question " + q.title + ": " + q.text + "\n";
        report += "ready\n";
        writeBytes(reportFile, report.toUtf8());
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(reportFile + ".quit") && clock.elapsed() < 120000)
            QTest::qWait(100);
        EXPECT_TRUE(gui.requestQuit());  // File > Quit without ending this program's event loop
        settle();
    }
}

// Analyse Horn with unsaved changes asks first: Cancel writes nothing and opens no launcher; OK
// saves, then the launcher opens. A project without changes is not asked.
TEST_F(ProjectGuard, AnalyseHornAsksBeforeItSavesUnsavedChanges)
{
    const Question expected{QMessageBox::Question, "ZORAL",
                            "The project must be saved before starting an analysis.\nSave project now?",
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openProject(gui));

    // Unchanged: straight to the launcher.
    EXPECT_EQ(analyse(gui, false), 1);
    EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());

    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
    const auto before = snapshot(dir.path());
    user.answers = {QMessageBox::Cancel};
    EXPECT_EQ(analyse(gui, false), 0);
    ASSERT_EQ(user.questions.size(), 1u) << lines(questionTexts());
    const Question& asked = user.questions[0];
    EXPECT_EQ(asked.icon, expected.icon);
    EXPECT_EQ(asked.title, expected.title);
    EXPECT_EQ(asked.text.toStdString(), expected.text.toStdString());
    EXPECT_EQ(asked.buttons, expected.buttons);
    EXPECT_EQ(asked.defaultButton, expected.defaultButton);
    EXPECT_EQ(snapshot(dir.path()), before) << "Cancel wrote files";
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_TRUE(objectNames(objectFile()).contains("flare"));

    user.questions.clear();
    user.answers = {QMessageBox::Ok};
    EXPECT_EQ(analyse(gui, false), 1);
    ASSERT_EQ(user.questions.size(), 1u) << lines(questionTexts());
    EXPECT_EQ(user.questions[0].text.toStdString(), expected.text.toStdString());
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(objectNames(objectFile()).contains("flare")) << "OK did not save before the launcher";
    EXPECT_TRUE(objectNames(objectFile()).contains("converter"));
}

// Two windows on one project: the second to save is asked, and each answer does what it says.
// An analysis whose objects the analysis program refuses is not run from the values it kept: the
// launcher's Ok tells the refusal, and no run is left in the results tree or the data folder.
TEST_F(ProjectGuard, AnAnalysisWhoseObjectsTheProgramRefusesIsNotRun)
{
    project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openProject(gui));
    gui.project()->ensureOptimiser();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean()) << lines(questionTexts());
    // A value the window holds but the analysis program never took.
    gui.project()->optimisationManager()->setValueByPath("ga_mutation_probability",
                                                         QVariant::fromValue(kavro::Real(1.0)));
    gui_test::userMessages().clear();
    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>(
        [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    bool progressShown = false;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        progressShown = true;
        progress.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settle();
    EXPECT_FALSE(progressShown);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(
        gui_test::userMessages()[0].text.toStdString(),
        "Error when writing objects to analysis module\n"
        "zoral-analysis refuses the ga_mutation_probability of " +
            gui.project()->optimisationManager()->name() +
            " (optimisation_manager):\n"
            "ERROR: GA mutation probability must be in [0,1[ ga_mutation_probability 1 is not less than 1  ERROR: Not "
            "able to execute message.  ERROR: Not able to execute message.  ERROR: Could not send message  ");
    EXPECT_FALSE(QDir(dataFolderOf(project)).exists("Analysis_0001"));
    EXPECT_TRUE(gui.results().resultsTree()->setup()->analysisNames().isEmpty());
}

TEST_F(ProjectGuard, TwoWindowsOnOneProjectTheSecondSaveAsksBeforeItOverwrites)
{
    project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openProject(gui));
    const QByteArray projectRead = bytesOf(project);
    // The other window opens the project this one holds: it is warned, opens it all the same,
    // deletes the converter and saves.
    std::map<QString, QByteArray> theirs;
    {
        SecondWindow other(project, "converter", dir.filePath("second.report"));
        ASSERT_TRUE(other.awaitReady()) << other.report().toStdString();
        const QString warning =
            QString(
                "question ZORAL: The project %1 is open in another window of ZORAL (process %2 of %3 on %4).\n"
                "A save in either window replaces what the other saved; each save asks before it does.\n"
                "Open the project here as well?\nready\n")
                .arg(native(project))
                .arg(::getpid())
                .arg(loginName(), QHostInfo::localHostName());
        EXPECT_EQ(other.report().toStdString(), warning.toStdString());
        EXPECT_TRUE(other.quit());
        theirs = snapshot(dir.path());
    }
    ASSERT_FALSE(objectNames(objectFile()).contains("converter"));
    theirs.erase("second.report");
    theirs.erase("second.report.quit");

    // This window, opened before that save, deletes the flare and saves.
    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
    // The other window's project file may hold the same bytes as before (its set-up did not change),
    // or its attributes in another order: it is named only when its bytes differ.
    QStringList changed{native(objectFile())};
    if (bytesOf(project) != projectRead)
        changed.prepend(native(project));
    const QString question = QString(
                                 "ZORAL: Since this window opened or last saved the project, another window or "
                                 "program has changed:\n\t%1\nSave overwrites those changes with this "
                                 "window's project; Cancel leaves the files as they are and keeps this window's "
                                 "changes unsaved.\nOverwrite them?")
                                 .arg(changed.join("\n\t"));
    user.answers = {QMessageBox::Cancel};
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_EQ(lines(questionTexts()), lines(QStringList{question}));
    EXPECT_EQ(user.questions[0].defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(user.questions[0].buttons, QMessageBox::Save | QMessageBox::Cancel);
    auto now = snapshot(dir.path());
    now.erase("second.report");
    now.erase("second.report.quit");
    EXPECT_EQ(now, theirs) << "Cancel changed the other window's files";
    EXPECT_FALSE(gui.project()->isClean());

    // Asked again at the next save; Save overwrites.
    user.questions.clear();
    user.answers = {QMessageBox::Save};
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(lines(questionTexts()), lines(QStringList{question}));
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_TRUE(objectNames(objectFile()).contains("converter")) << objectNames(objectFile()).join(" ").toStdString();
    EXPECT_FALSE(objectNames(objectFile()).contains("flare"));

    // What this window wrote itself is no one else's change: the next save does not ask.
    user.questions.clear();
    gui.project()->pushCommand(new QUndoCommand("edit"));
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());
}

// The open of a project another running window holds warns, naming the holder: Cancel keeps the
// open project, Open opens it. A lock left by a window whose process ended is ignored.
TEST_F(ProjectGuard, OpenOfAProjectAnotherWindowHoldsWarnsAndAStaleLockIsIgnored)
{
    project = copyExampleProject(dir.path());
    const QString lockFile = ProjectLock::lockFileOf(project);
    const QString other = dir.filePath("other/horn.zoral");
    QDir().mkpath(dir.filePath("other"));
    copyExampleProject(dir.filePath("other"));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(other);
    ASSERT_EQ(gui.project()->fileName(), other);
    {
        SecondWindow holder(project, {}, dir.filePath("holder.report"));
        ASSERT_TRUE(holder.awaitReady()) << holder.report().toStdString();
        EXPECT_EQ(holder.report().toStdString(), "ready\n");
        ASSERT_TRUE(QFile::exists(lockFile));
        const QString warning =
            QString(
                "ZORAL: The project %1 is open in another window of ZORAL (process %2 of %3 on %4).\n"
                "A save in either window replaces what the other saved; each save asks before it does.\n"
                "Open the project here as well?")
                .arg(native(project))
                .arg(holder.pid())
                .arg(loginName(), QHostInfo::localHostName());
        user.answers = {QMessageBox::Cancel};
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        EXPECT_EQ(lines(questionTexts()), lines(QStringList{warning}));
        EXPECT_EQ(user.questions.at(0).defaultButton, QMessageBox::Cancel);
        EXPECT_EQ(gui.project()->fileName(), other) << "Cancel let the open project go";
        EXPECT_TRUE(gui.project()->hasValidHorn());

        user.questions.clear();
        user.answers = {QMessageBox::Open};
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        EXPECT_EQ(lines(questionTexts()), lines(QStringList{warning}));
        EXPECT_EQ(gui.project()->fileName(), project);
        // Both windows hold it now: the holder's place goes when the holder ends, this window's stays.
        const QByteArray theirs = QString("pid %1\n").arg(holder.pid()).toUtf8();
        const QByteArray ours = QString("pid %1\n").arg(::getpid()).toUtf8();
        EXPECT_TRUE(bytesOf(lockFile).contains(theirs));
        EXPECT_TRUE(bytesOf(lockFile).contains(ours));
        EXPECT_TRUE(holder.quit());
        EXPECT_FALSE(bytesOf(lockFile).contains(theirs));
        EXPECT_TRUE(bytesOf(lockFile).contains(ours));
    }

    // A holder that ends without closing (killed) leaves its lock: the next open goes ahead and
    // takes it.
    user.questions.clear();
    gui.openProject(other);
    {
        SecondWindow crashed(project, {}, dir.filePath("crashed.report"));
        ASSERT_TRUE(crashed.awaitReady()) << crashed.report().toStdString();
        const qint64 deadPid = crashed.pid();
        crashed.kill();
        ASSERT_TRUE(bytesOf(lockFile).contains(QString("pid %1\n").arg(deadPid).toUtf8()));
    }
    user.files = {project};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());
    EXPECT_EQ(gui.project()->fileName(), project);
    EXPECT_TRUE(bytesOf(lockFile).contains(QString("pid %1\n").arg(::getpid()).toUtf8())) << bytesOf(lockFile).data();
    // Closing the project lets go of it.
    gui.form().action(ActionId::Close_Project)->trigger();
    settle();
    EXPECT_FALSE(QFile::exists(lockFile));
}

// The data folder of an analysed project removed from a shell, then an edit and File > Save: the
// user is told which runs are gone, the objects and the command file are written again and the
// project file lists only what exists. A run folder removed alone is told the same way.
TEST_F(ProjectGuard, DataFolderRemovedFromOutsideIsToldAtTheSave)
{
    struct Row {
        const char* name;
        bool wholeFolder;
    };
    for (const Row& row : {Row{"the whole data folder", true}, Row{"one run's folder", false}}) {
        SCOPED_TRACE(row.name);
        QTemporaryDir work;
        project = copyExampleProject(work.path());
        const QString data = dataFolderOf(project);
        const QByteArray commands = bytesOf(data + "/zoral.kmd");
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_EQ(gui.project()->fileName(), project);
        EXPECT_EQ(analyse(gui, true), 1);
        EXPECT_EQ(analyse(gui, true), 1);
        ASSERT_TRUE(QFileInfo(data + "/Analysis_0001").isDir());
        ASSERT_TRUE(QFileInfo(data + "/Analysis_0002").isDir());
        // A plot window of each run, saved with the project.
        gui.tabWidget()->setCurrentIndex(kTabResults);
        ASSERT_EQ(plotReturnLoss(gui, user, data + "/Analysis_0001/horn1/reflections.edi"), 1);
        ASSERT_EQ(plotReturnLoss(gui, user, data + "/Analysis_0002/horn1/reflections.edi"), 2);
        gui.form().action(ActionId::Save)->trigger();
        settle();
        ASSERT_EQ(QString::fromUtf8(bytesOf(project)).count("<PlotWidget"), 2);
        user.questions.clear();

        if (row.wholeFolder)
            ASSERT_TRUE(QDir(data).removeRecursively());
        else
            ASSERT_TRUE(QDir(data + "/Analysis_0001").removeRecursively());
        ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
        gui.form().action(ActionId::Save)->trigger();
        settle();
        const QString expected =
            row.wholeFolder
                ? QString(
                      "ZORAL: The data folder %1 was removed from outside ZORAL, and with it the runs\n"
                      "\tAnalysis_0001\n\tAnalysis_0002\n"
                      "The save writes the project's objects and command files into the data folder again.\n"
                      "The project file keeps only the runs whose folders exist; the plot windows of the runs "
                      "that are gone are closed.")
                      .arg(native(data))
                : QString(
                      "ZORAL: The folders of these runs were removed from the data folder %1 from outside "
                      "ZORAL:\n\tAnalysis_0001\n"
                      "The project file keeps only the runs whose folders exist; the plot windows of the runs "
                      "that are gone are closed.")
                      .arg(native(data));
        EXPECT_EQ(lines(questionTexts()), lines(QStringList{expected}));
        EXPECT_TRUE(gui.project()->isClean());
        EXPECT_EQ(bytesOf(data + "/zoral.kmd"), commands);
        EXPECT_FALSE(objectNames(data + "/geometry.kob").contains("flare"));
        EXPECT_TRUE(objectNames(data + "/geometry.kob").contains("converter"));
        const QString saved = QString::fromUtf8(bytesOf(project));
        EXPECT_FALSE(saved.contains("Analysis_0001")) << saved.toStdString();
        EXPECT_EQ(saved.contains("Analysis_0002"), !row.wholeFolder) << saved.toStdString();
        // The window of a run that is gone went; the other stays, and is saved.
        EXPECT_EQ(gui.mainWindow()->findChild<QMdiArea*>("plotArea")->subWindowList().size(), row.wholeFolder ? 0 : 1);
        EXPECT_EQ(saved.count("<PlotWidget"), row.wholeFolder ? 0 : 1);

        // Opened again, the results tree holds only the run that is there.
        user.questions.clear();
        gui.openProject(project);
        EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());
        EXPECT_EQ(gui.results().resultsTree()->setup()->analysisNames(),
                  row.wholeFolder ? QStringList{} : QStringList{"Analysis_0002"});
    }
}

// Two windows write the project file alike: opened and saved again in a process whose hash tables
// are seeded otherwise (as every process's are), the analysed project with its plot window gives
// the bytes it had, so the other window's next save has nothing to ask about.
TEST_F(ProjectGuard, EveryProcessWritesTheProjectFileAlike)
{
    project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openProject(gui));
    EXPECT_EQ(analyse(gui, true), 1);
    gui.tabWidget()->setCurrentIndex(kTabResults);
    ASSERT_EQ(plotReturnLoss(gui, user, dataFolderOf(project) + "/Analysis_0001/horn1/reflections.edi"), 1);
    gui.form().action(ActionId::Save)->trigger();
    settle();
    const QByteArray saved = bytesOf(project);
    ASSERT_TRUE(saved.contains("<PlotWidget")) << saved.constData();
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        qSetGlobalQHashSeed(seed);
        user.questions.clear();
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        gui.form().action(ActionId::Save)->trigger();
        settle();
        EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());
        EXPECT_EQ(bytesOf(project).toStdString(), saved.toStdString());
    }
    qSetGlobalQHashSeed(-1);
}

// A project file whose design frequency the field cannot hold is refused naming the file, the
// element and the value; the open project stays.
TEST_F(ProjectGuard, DesignFrequencyTheFieldCannotHoldIsRefused)
{
    struct Row {
        QString value, unit, why;
    };
    const QString digits(10 << 20, '9');
    const Row rows[] = {
        {digits, "GHz",
         "element DesignFrequency has the value \"" + digits.left(40) +
             "...\" (10485760 characters), which lies beyond the largest number the program holds"},
        {"1.5e400", "GHz",
         "element DesignFrequency has the value \"1.5e400\", which lies beyond the largest number the program holds"},
        {"fifteen", "GHz", "element DesignFrequency has the value \"fifteen\", which is not a number"},
        {"", "GHz", "element DesignFrequency has the value \"\", which is not a number"},
        {"-15", "GHz", "element DesignFrequency has the value \"-15\", which is not a frequency above 0"},
        {"0", "GHz", "element DesignFrequency has the value \"0\", which is not a frequency above 0"},
        {"1e300", "GHz",
         "element DesignFrequency has the value \"1e300\", which lies beyond the largest frequency the design "
         "frequency takes (1e+09 GHz)"},
        {"1.0000001e18", "Hz",
         "element DesignFrequency has the value \"1.0000001e18\", which lies beyond the largest frequency the "
         "design frequency takes (1e+18 Hz)"},
        {"15", "mm", "element DesignFrequency has the unit \"mm\", which is no frequency unit"},
        {"15", "parsec", "element DesignFrequency has the unit \"parsec\", which is no frequency unit"},
    };
    project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openProject(gui));
    const QByteArray original = bytesOf(project);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.left(20).toStdString() + " " + row.unit.toStdString());
        const QString hostile = dir.filePath("hostile.zoral");
        QByteArray bytes = original;
        bytes.replace("<DesignFrequency value=\"15\" unit=\"GHz\"/>",
                      ("<DesignFrequency value=\"" + row.value + "\" unit=\"" + row.unit + "\"/>").toUtf8());
        ASSERT_NE(bytes, original);
        writeBytes(hostile, bytes);
        user.questions.clear();
        user.files = {hostile};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        EXPECT_EQ(lines(questionTexts()),
                  lines(QStringList{"ZORAL: The project " + native(hostile) + " cannot be opened: its " + row.why +
                                    ". The file is left as it is."}));
        EXPECT_EQ(gui.project()->fileName(), project);
        EXPECT_TRUE(gui.project()->hasValidHorn());
        EXPECT_EQ(bytesOf(hostile), bytes);
    }
    // A fit value opens, as before.
    user.questions.clear();
    QByteArray fit = original;
    fit.replace("<DesignFrequency value=\"15\" unit=\"GHz\"/>", "<DesignFrequency value=\" 12500 \" unit=\"MHz\"/>");
    writeBytes(dir.filePath("fit.zoral"), fit);
    QDir().mkpath(dir.filePath("fit.zoral_data"));
    QFile::copy(dataFolderOf(project) + "/geometry.kob", dir.filePath("fit.zoral_data/geometry.kob"));
    user.files = {dir.filePath("fit.zoral")};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << lines(questionTexts());
    EXPECT_EQ(gui.project()->designFrequency().valueInUnit(), 12500);
    EXPECT_EQ(gui.project()->designFrequency().unit(), "MHz");
}
