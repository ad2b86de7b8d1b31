// run_recovery_e2e_test.cpp — the user's work survives what goes wrong in a run, with the real
// zoral-analysis driven from the main window: an analysis program killed in the middle of a run is
// replaced and the next Analyse Horn gives the example's figures; one killed while idle is replaced
// holding the unsaved edits; a horn the program refuses ends the progress dialog in a failed state
// that names the error; a project analysed in the GUI and saved still runs from the console as the
// example does.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "GeneratedObject.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <csignal>
#include <filesystem>
#include <fstream>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(ZORAL_SOURCE_DIR) / "examples";

zoral_test::RunOptions consoleOptions()
{
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    return options;
}

// The beam figures of the example project run from the console, in a copy of its own.
std::vector<std::string> exampleFigures(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::copy(kExamples / "horn.zoral", folder / "horn.zoral");
    fs::copy(kExamples / "horn.zoral_data", folder / "horn.zoral_data", fs::copy_options::recursive);
    const zoral_test::RunResult run =
        zoral_test::run_in(folder, {"horn.zoral", "ref.out", "ref.log"}, consoleOptions());
    EXPECT_EQ(run.exit_status, 0) << run.out;
    return gui_test::beamFigures(zoral_test::read_text(folder / "ref.out"));
}

// A text attribute of a mirror object as the GUI holds it.
QString textOf(const ClassBasePtr& object, const char* attribute)
{
    auto* generated = dynamic_cast<GeneratedObject*>(object.get());
    const MemberValue* member = generated ? generated->member(attribute) : nullptr;
    return member ? member->text.textQString() : QString("(none)");
}

// Takes the launcher's analyses as they are, with number of frequencies for the project's horn1.
void launchHorn1(analysis::AnalysisStart& launcher, int frequencies)
{
    analysis::AnalysisStartModel* model = launcher.model();
    ASSERT_GE(model->rowCount(), 1);
    model->setData(model->index(0, 1), frequencies, Qt::EditRole);
    launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
}

// What the progress dialog showed when its run ended.
struct RunEnd {
    bool failed = false, okEnabled = false;
    QString label, barText, closeText, log;
    int barValue = -1, barMaximum = -1;
};

void record(analysis::ProgressReport& progress, RunEnd& end, const QString& picture = {})
{
    // On a real X server the dialog's picture is kept, as the user sees it at the end of the run.
    if (!picture.isEmpty() && !qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST")) {
        QDir().mkpath(SCREENSHOT_DIR);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(progress.grab().save(QString(SCREENSHOT_DIR) + "/" + picture));
    }
    end.failed = progress.failed();
    end.okEnabled = progress.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
    end.label = progress.statusLabel()->text();
    end.barText = progress.progressBar()->text();
    end.barValue = progress.progressBar()->value();
    end.barMaximum = progress.progressBar()->maximum();
    end.closeText = progress.buttonBox()->button(QDialogButtonBox::Cancel)->text();
    end.log = progress.log()->toPlainText();
}

struct RunRecovery : ::testing::Test {
    RunRecovery()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    QString messages() const
    {
        QStringList texts;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            texts << m.text;
        return texts.join("\n");
    }
    // Runs Analyse Horn from the toolbar's action; the progress dialog is closed by its OK or, when
    // the run failed, by its Close button, after onEnd has seen it.
    RunEnd analyse(ZoralGUI& gui, int frequencies, const std::function<void(analysis::ProgressReport&)>& during = {},
                   const QString& picture = {})
    {
        app_test::ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [frequencies](analysis::AnalysisStart& launcher) { launchHorn1(launcher, frequencies); });
        RunEnd end;
        bool closed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed)
                return;
            if (!ok->isEnabled() && !progress.failed()) {
                if (during)
                    during(progress);
                return;
            }
            record(progress, end, picture);
            closed = true;
            (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        EXPECT_TRUE(closed) << "the progress dialog never showed the end of its run";
        return end;
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(RunRecovery, KilledAnalysisProgramIsReplacedAndTheNextRunGivesTheExampleFigures)
{
    const std::vector<std::string> expected = exampleFigures(fs::path(dir.path().toStdString()) / "reference");
    ASSERT_EQ(expected.size(), 6u);
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const QString firstOut = gui.proxy()->channel()->outFile();
    const pid_t first = app_test::analysisProgramWriting(firstOut);
    ASSERT_GT(first, 0);

    // A long run, killed as soon as it reports progress.
    bool killed = false;
    const RunEnd lost = analyse(gui, 40, [&](analysis::ProgressReport& progress) {
        if (!killed && !progress.log()->toPlainText().isEmpty()) {
            killed = ::kill(first, SIGKILL) == 0;
        }
    });
    ASSERT_TRUE(killed);
    // The run is reported as lost, and not as finished.
    EXPECT_TRUE(lost.failed);
    EXPECT_FALSE(lost.okEnabled);
    EXPECT_EQ(lost.label, "Failed: Lost connection to analysis engine");
    EXPECT_EQ(lost.barText, "Failed");
    EXPECT_LT(lost.barValue, lost.barMaximum);
    EXPECT_EQ(lost.closeText, "Close");
    // Said once; no follow-on failure of the steps after the run.
    EXPECT_EQ(messages(), "Lost connection to analysis engine");
    // The lost run leaves no result behind, as a failed one.
    const QDir data(dir.filePath("horn.zoral_data"));
    EXPECT_FALSE(data.exists("Analysis_0001"));
    EXPECT_EQ(gui.results().resultsTree()->setup()->domModel()->rowCount(), 0);

    // A new analysis program, with the same token handshake, holding the project's objects.
    QApplication::processEvents();
    ASSERT_TRUE(gui.proxy()->channel()->isConnected());
    const QString secondOut = gui.proxy()->channel()->outFile();
    EXPECT_NE(secondOut, firstOut);
    EXPECT_GT(app_test::analysisProgramWriting(secondOut), 0);
    EXPECT_TRUE(gui.proxy()->objectExists("horn1"));
    EXPECT_TRUE(gui.proxy()->objectExists("pattern_edi")) << "the objects only the project file holds";
    EXPECT_EQ(gui.mainWindow()->outFile, secondOut);

    // The next run goes through and gives the example's figures.
    gui_test::userMessages().clear();
    const RunEnd again = analyse(gui, 3);
    EXPECT_FALSE(again.failed) << again.label.toStdString() << "\n" << messages().toStdString();
    EXPECT_TRUE(again.okEnabled);
    EXPECT_TRUE(gui_test::userMessages().empty()) << messages().toStdString();
    EXPECT_TRUE(data.exists("Analysis_0001/horn1/reflections.edi"));
    const std::string out = zoral_test::read_text(secondOut.toStdString());
    EXPECT_EQ(gui_test::beamFigures(out), expected) << out;
}

TEST_F(RunRecovery, RefusedHornEndsTheProgressDialogFailedWithTheProgramsError)
{
    // The feed narrower than the converter it joins: zoral-analysis refuses the horn.
    const QString project = app_test::copyExampleProject(dir.path());
    const QString kob = dir.filePath("horn.zoral_data/geometry.kob");
    QFile file(kob);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray objects = file.readAll();
    file.close();
    const int at = objects.indexOf("radius           : 9.5 mm");
    ASSERT_GT(at, 0);
    objects.replace(at, 25, "radius           : 9.0 mm");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(objects);
    file.close();

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(project);
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const RunEnd end = analyse(gui, 3, {}, "analysis_progress_failed.png");
    EXPECT_TRUE(end.failed);
    EXPECT_FALSE(end.okEnabled);
    EXPECT_TRUE(end.label.startsWith("Failed: ")) << end.label.toStdString();
    EXPECT_TRUE(end.label.contains("must match the output radius")) << end.label.toStdString();
    EXPECT_EQ(end.barText, "Failed");
    EXPECT_LT(end.barValue, end.barMaximum);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("Analysis_0001"));
    // The program stays usable.
    EXPECT_TRUE(gui.proxy()->channel()->isConnected());
    EXPECT_TRUE(gui.proxy()->channel()->browseFunctions().empty());
}

TEST_F(RunRecovery, ProjectAnalysedAndSavedInTheGuiRunsFromTheConsoleAsTheExample)
{
    const std::vector<std::string> expected = exampleFigures(fs::path(dir.path().toStdString()) / "reference");
    ASSERT_EQ(expected.size(), 6u);
    const QString project = app_test::copyExampleProject(dir.path());
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        const RunEnd end = analyse(gui, 3);
        ASSERT_FALSE(end.failed) << end.label.toStdString();
        // The run's own copy names the run's files inside its folder.
        const std::string runObjects =
            zoral_test::read_text(fs::path(dir.filePath("horn.zoral_data/Analysis_0001/geometry.kob").toStdString()));
        EXPECT_NE(runObjects.find("horn1/reflections.edi"), std::string::npos) << runObjects;
        EXPECT_TRUE(QFile::exists(dir.filePath("horn.zoral_data/Analysis_0001/horn1/reflections.edi")));
        // The project's objects keep the names the user gave.
        const ClassBasePtr horn1 = gui.proxy()->findObject("horn1", 1);
        ASSERT_TRUE(horn1);
        EXPECT_EQ(textOf(horn1, "output_file_name"), "horn1.edi");
        EXPECT_EQ(textOf(horn1, "coef_file_name"), "horn1.bin");
        gui.form().action(ActionId::Save)->trigger();
    }
    const std::string saved =
        zoral_test::read_text(fs::path(dir.filePath("horn.zoral_data/geometry.kob").toStdString()));
    EXPECT_EQ(saved.find("horn1/reflections"), std::string::npos) << saved;

    const fs::path folder = dir.path().toStdString();
    const zoral_test::RunResult run = zoral_test::run_in(folder, {"horn.zoral", "o.out", "o.log"}, consoleOptions());
    ASSERT_EQ(run.exit_status, 0) << run.out;
    const std::string out = zoral_test::read_text(folder / "o.out");
    EXPECT_EQ(out.find("could not be created"), std::string::npos) << out;
    EXPECT_EQ(gui_test::beamFigures(out), expected) << out;
}

TEST_F(RunRecovery, ProgramKilledWhileIdleIsReplacedWithTheUnsavedEditsKept)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    // An edit not saved yet: only the GUI's objects hold it.
    const ClassBasePtr flare = gui.proxy()->findObject("flare_profile", 1);
    ASSERT_TRUE(flare);
    kavro::Unit radius = flare->valueByPath("output_radius").value<kavro::Unit>();
    radius.setValue(0.024);
    flare->setValueByPath("output_radius", QVariant::fromValue(radius));
    ASSERT_TRUE(app_test::killAnalysisProgramAndAwaitTheNext(gui)) << "no new analysis program";
    EXPECT_EQ(messages(), "Lost connection to analysis engine");
    // The new program holds the edit, and the objects only the project file has.
    const ClassBasePtr copy = gui.proxy()->findObject("flare_profile", 1);
    ASSERT_EQ(copy, flare);
    flare->setValueByPath("output_radius", QVariant::fromValue(kavro::Unit("mm", 1.0)));
    gui.proxy()->readObject({flare});
    EXPECT_DOUBLE_EQ(flare->valueByPath("output_radius").value<kavro::Unit>().value(), 0.024);
    EXPECT_TRUE(gui.proxy()->objectExists("pattern"));
    EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());
    EXPECT_TRUE(gui.proxy()->browseGhosts({}).isEmpty());
    // Saving writes the edit through the new program.
    gui.form().action(ActionId::Save)->trigger();
    const std::string saved =
        zoral_test::read_text(fs::path(dir.filePath("horn.zoral_data/geometry.kob").toStdString()));
    EXPECT_NE(saved.find("24.0 mm"), std::string::npos) << saved;
}
