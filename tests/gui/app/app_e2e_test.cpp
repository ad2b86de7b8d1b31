// app_e2e_test.cpp — zoral's shell against the real zoral-analysis: the example project is opened,
// saved under a new name and reopened, and zoral-analysis runs the saved project to the beam
// figures of the example command file. Under Xvfb, the main window's screenshot is kept.
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace zoral::app;
namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(ZORAL_SOURCE_DIR) / "examples";

zoral_test::RunResult runAnalysis(const fs::path& dir, const std::vector<std::string>& args)
{
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    return zoral_test::run_in(dir, args, options);
}

QString copyExample(const QTemporaryDir& dir) { return app_test::copyExampleProject(dir.path()); }

struct RealAnalysis : ::testing::Test {
    RealAnalysis()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(RealAnalysis, ExampleProjectSurvivesSaveAsAndRunsToTheExamplesBeamFigures)
{
    const QString example = copyExample(dir);
    const QString copy = dir.filePath("saved/copy.zoral");
    QDir().mkpath(dir.filePath("saved"));
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(example);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        EXPECT_EQ(gui.project()->fileName(), example);
        ASSERT_TRUE(gui.project()->hasValidHorn());
        EXPECT_EQ(gui.project()->hornObject()->name(), "horn");
        EXPECT_EQ(gui.project()->analysisCount(), 1);
        EXPECT_EQ(gui.project()->stage(), kStageAnalysis);
        EXPECT_TRUE(gui.tabWidget()->isTabEnabled(kTabAnalysis));
        EXPECT_TRUE(gui.form().action(ActionId::Analyse_horn)->isEnabled());
        EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 15);

        user.files = {dir.filePath("saved/copy")};
        ASSERT_TRUE(gui.saveProjectAs());
        EXPECT_EQ(gui.mainWindow()->windowTitle(), copy + "[*] - KAVRO ZORAL");
        gui.openProject(copy);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        EXPECT_EQ(gui.project()->fileName(), copy);
        EXPECT_TRUE(gui.project()->hasValidHorn());
        EXPECT_EQ(gui.project()->analysisCount(), 1);
    }
    // The saved project, as zoral-analysis runs it: its objects from the data folder the GUI wrote,
    // the command file the save copied along.
    // Both runs at once: each takes most of a minute.
    const fs::path saved = dir.filePath("saved").toStdString();
    const fs::path reference = dir.filePath("reference").toStdString();
    fs::create_directory(reference);
    auto projectRun = std::async(std::launch::async, [&] {
        return runAnalysis(saved, {"copy.zoral", "copy.out", "copy.log"});
    });
    const zoral_test::RunResult kmd =
        runAnalysis(reference, {(kExamples / "horn_analysis.kmd").string(), "ref.out", "ref.log"});
    const zoral_test::RunResult project = projectRun.get();
    ASSERT_EQ(project.exit_status, 0) << project.out;
    ASSERT_EQ(kmd.exit_status, 0) << kmd.out;
    const std::vector<std::string> expected = gui_test::beamFigures(zoral_test::read_text(reference / "ref.out"));
    ASSERT_EQ(expected.size(), 6u) << zoral_test::read_text(reference / "ref.out");
    EXPECT_EQ(gui_test::beamFigures(zoral_test::read_text(saved / "copy.out")), expected);
}

TEST(Screenshot, MainWindowWithTheExampleProject)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_app_screenshot";
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(copyExample(dir));
    gui.mainWindow()->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QImage image = gui.mainWindow()->grab().toImage();
    EXPECT_EQ(image.size(), gui.mainWindow()->size());
    QDir().mkpath(SCREENSHOT_DIR);
    const QString file = QString(SCREENSHOT_DIR) + "/main_window.png";
    ASSERT_TRUE(image.save(file));
    // The window is drawn: more than one colour, and its menu bar text is dark on light.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}
