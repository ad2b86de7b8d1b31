// app_channel_test.cpp — the main window and its channel to the analysis program: it starts
// promptly with a stranger on its port ahead of the real zoral-analysis, a reply that stalls
// halfway is reported while the window goes on working, and Exit does not hang on a program that
// never answers "quit".
#include "AppInfo.h"
#include "ChannelCom.h"
#include "HornProject.h"
#include "ZoralConnector.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

using namespace zoral::app;
using namespace zoral::link;

namespace {

struct WindowChannel : ::testing::Test {
    WindowChannel()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        gui_test::userMessages().clear();
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(WindowChannel, StartsPromptlyWithAStrangerOnThePortAheadOfTheAnalysisProgram)
{
    const std::string record = dir.filePath("rogues.txt").toStdString();
    ::setenv("ROGUE_KIND", "silent", 1);
    ::setenv("ROGUE_EXEC", ZORAL_BIN_DIR "/zoral-analysis", 1);
    ::setenv("ROGUE_RECORD", record.c_str(), 1);
    QSettings().setValue(ZoralConnector::kSettingsKey, ROGUE_LAUNCHER_DIR);
    {
        QElapsedTimer clock;
        clock.start();
        ZoralGUI gui(ROGUE_LAUNCHER_DIR);
        const qint64 elapsed = clock.elapsed();
        std::cout << "main window connected with a silent stranger first after " << elapsed << " ms\n";
        ASSERT_TRUE(gui.isConnected());
        EXPECT_TRUE(gui.mainWindow()->isEnabled());
        // Well inside the stranger's admission slot of 2 s plus the program's own start.
        EXPECT_LT(elapsed, 8000);
        // The example project opens from the File menu: the admitted peer is the real program.
        user.files = {app_test::copyExampleProject(dir.path())};
        gui.form().action("actionLoad")->trigger();
        EXPECT_TRUE(gui.project()->hasValidHorn()) << user.texts().join("\n").toStdString();
        EXPECT_EQ(gui.project()->hornObject()->name(), "horn");
    }
    std::ifstream in(record);
    std::string word;
    long count = 0;
    in >> word >> count;
    EXPECT_EQ(word, "rogues");
    EXPECT_EQ(count, 1);
    ::unsetenv("ROGUE_KIND");
    ::unsetenv("ROGUE_EXEC");
    ::unsetenv("ROGUE_RECORD");
}

TEST_F(WindowChannel, AReplyThatStallsHalfwayIsReportedAndTheWindowGoesOn)
{
    gui_test::FakeAnalysis fake;  // sets the settings key that finds it
    // The listing of the project's object file announces 200 MB, sends a little and stops.
    fake.script("files listall", std::string("\x00\x00\x80\x0c", 4) + std::string(1000, 'a'));
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    ASSERT_TRUE(gui.isConnected());
    const std::shared_ptr<ChannelCom> stalled = zoral::link::ZoralProxy::instance()->channel();
    stalled->setReplyTimeout(1000);
    app_test::ModalCloser closer;
    user.files = {app_test::copyExampleProject(dir.path())};
    QElapsedTimer clock;
    clock.start();
    gui.form().action("actionLoad")->trigger();
    EXPECT_LT(clock.elapsed(), 6000);
    const QString reason =
        "The analysis module stopped sending in the middle of a reply (1000 of 209715200 bytes "
        "arrived, then nothing for 1 s).";
    bool lostShown = false;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        lostShown |= m.title == "ZORAL" && m.text == "Lost connection to analysis engine\n\n" + reason;
    EXPECT_TRUE(lostShown);
    EXPECT_TRUE(user.texts().join("\n").contains(reason)) << user.texts().join("\n").toStdString();
    // The window still takes events and holds an untitled project; the stalled program's
    // connection is given up and a new program takes its place.
    QTest::qWait(50);
    EXPECT_TRUE(gui.mainWindow()->isVisible());
    EXPECT_FALSE(gui.project()->hasValidHorn());
    EXPECT_FALSE(stalled->isConnected());
    EXPECT_NE(zoral::link::ZoralProxy::instance()->channel(), stalled);
    EXPECT_TRUE(zoral::link::ZoralProxy::instance()->channel()->isConnected());
}

// File > Exit while the analysis program is stuck in a computation that never answers "quit": the
// window goes once the wait for the answer is over, and the program it started is ended with it.
TEST_F(WindowChannel, ExitWithAProgramThatDoesNotAnswerQuitEndsItAfterTheWait)
{
    gui_test::FakeAnalysis fake;  // sets the settings key that finds it
    fake.setMode("deaf_to_quit");
    qint64 pid = 0;
    QElapsedTimer clock;
    {
        ZoralGUI gui(FAKE_ANALYSIS_DIR);
        ASSERT_TRUE(gui.isConnected());
        const std::shared_ptr<ChannelCom> channel = zoral::link::ZoralProxy::instance()->channel();
        channel->setQuitTimeout(1500);
        pid = channel->processId();
        ASSERT_GT(pid, 0);
        gui.form().action("actionQuit")->trigger();
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        clock.start();
    }
    const qint64 closed = clock.elapsed();
    std::cout << "the window went " << closed << " ms after File > Exit\n";
    EXPECT_GE(closed, 1500);
    QElapsedTimer grace;
    grace.start();
    while (!gui_test::processEnded(pid) && grace.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(gui_test::processEnded(pid));
    ASSERT_FALSE(fake.messages().empty());
    EXPECT_EQ(fake.messages().back(), "quit");
}
