// app_channel_test.cpp — the main window and its channel to the analysis program: it starts
// promptly with strangers on its port ahead of the real zoral-analysis, a reply that stalls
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

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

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

// However many silent strangers reach the port first, up to more than the places for waiting
// connections, the window comes up with the real program within one admission slot (2 s) of a
// start without them.
TEST_F(WindowChannel, StartsPromptlyWithStrangersOnThePortAheadOfTheAnalysisProgram)
{
    qint64 alone = 0;
    {
        QSettings().setValue(ZoralConnector::kSettingsKey, ZORAL_BIN_DIR);
        QElapsedTimer clock;
        clock.start();
        ZoralGUI gui(ZORAL_BIN_DIR);
        alone = clock.elapsed();
        ASSERT_TRUE(gui.isConnected());
    }
    const std::string record = dir.filePath("rogues.txt").toStdString();
    for (const long strangers : {1L, 64L, 200L}) {
        SCOPED_TRACE(strangers);
        std::remove(record.c_str());
        ::setenv("ROGUE_KIND", "silent", 1);
        ::setenv("ROGUE_COUNT", std::to_string(strangers).c_str(), 1);
        ::setenv("ROGUE_EXEC", ZORAL_BIN_DIR "/zoral-analysis", 1);
        ::setenv("ROGUE_RECORD", record.c_str(), 1);
        QSettings().setValue(ZoralConnector::kSettingsKey, ROGUE_LAUNCHER_DIR);
        {
            QElapsedTimer clock;
            clock.start();
            ZoralGUI gui(ROGUE_LAUNCHER_DIR);
            const qint64 elapsed = clock.elapsed();
            std::cout << "main window connected with " << strangers << " silent strangers first after " << elapsed
                      << " ms (alone: " << alone << " ms)\n";
            ASSERT_TRUE(gui.isConnected());
            EXPECT_TRUE(gui.mainWindow()->isEnabled());
            EXPECT_LT(elapsed, alone + 2000);
            EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages().front().text.toStdString();
            // The example project opens from the File menu: the admitted peer is the real program.
            QTemporaryDir projectDir;
            user.files = {app_test::copyExampleProject(projectDir.path())};
            gui.form().action(ActionId::Load)->trigger();
            EXPECT_TRUE(gui.project()->hasValidHorn()) << user.texts().join("\n").toStdString();
            EXPECT_EQ(gui.project()->hornObject()->name(), "horn");
        }
        std::ifstream in(record);
        std::string word;
        long count = 0;
        in >> word >> count;
        EXPECT_EQ(word, "rogues");
        EXPECT_EQ(count, strangers);
        for (const char* name : {"ROGUE_KIND", "ROGUE_COUNT", "ROGUE_EXEC", "ROGUE_RECORD"})
            ::unsetenv(name);
    }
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
    gui.form().action(ActionId::Load)->trigger();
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
        gui.form().action(ActionId::Quit)->trigger();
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
    gui_test::runTheExitAsked();
    ASSERT_FALSE(fake.messages().empty());
    EXPECT_EQ(fake.messages().back(), "quit");
}
