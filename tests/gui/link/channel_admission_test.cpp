// channel_admission_test.cpp — strangers on the GUI's port while it starts zoral-analysis: a client
// that connects first and stays silent, sends a wrong token or stops inside the token does not hold
// the start up, each is dropped when its own admission slot ends, and a program that has not
// connected by the time-out is ended rather than left waiting. At the end of the session, a program
// that does not answer "quit" is ended too, so the GUI's exit does not hang on it.
#include "ChannelCom.h"
#include "gui_test_support.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

using namespace zoral::link;

using namespace gui_test;

namespace {

const std::string kRealProgram = std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
const std::string kLauncher = std::string(ROGUE_LAUNCHER_DIR) + "/zoral-analysis";

// The environment of the launcher for one test; the record lists what the rogues saw.
struct Rogues {
    Rogues(const std::string& kind, const std::string& program, long count = 0)
    {
        record = dir.filePath("rogues.txt").toStdString();
        if (count > 0)
            ::setenv("ROGUE_COUNT", std::to_string(count).c_str(), 1);
        ::setenv("ROGUE_KIND", kind.c_str(), 1);
        ::setenv("ROGUE_EXEC", program.c_str(), 1);
        ::setenv("ROGUE_RECORD", record.c_str(), 1);
    }
    ~Rogues()
    {
        ::unsetenv("ROGUE_KIND");
        ::unsetenv("ROGUE_EXEC");
        ::unsetenv("ROGUE_RECORD");
        ::unsetenv("ROGUE_COUNT");
    }
    // The number after the word on the record's line that begins with it; -1 when there is none.
    long value(const std::string& word) const
    {
        std::ifstream in(record);
        std::string w;
        long v;
        while (in >> w >> v)
            if (w == word)
                return v;
        return -1;
    }
    QTemporaryDir dir;
    std::string record;
};

struct Files {
    QTemporaryDir dir;
    QString out = dir.filePath("run.out"), log = dir.filePath("run.log");
};

}  // namespace

// The real program is admitted while the strangers that came first still hold their slots: the slot
// is long here (20 s), so a start that waited for a stranger would take that long. As many silent
// strangers as there are places for waiting connections, or more, do not keep the program out: the
// oldest silent one gives way to each newcomer.
TEST(Admission, StrangersThatConnectFirstDoNotHoldUpTheRealProgram)
{
    qint64 alone = 0;
    {
        Files files;
        ChannelCom channel;
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(channel.start(kRealProgram, files.out, files.log), 0);
        alone = clock.elapsed();
    }
    struct Case {
        const char* kind;
        long rogues;
    };
    const Case cases[] = {{"silent", 1},  {"wrong_token", 1}, {"wrong_length", 1}, {"partial_token", 1}, {"flood", 20},
                          {"silent", 63}, {"silent", 64},     {"silent", 65},      {"silent", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " x" + std::to_string(c.rogues));
        Rogues rogues(c.kind, kRealProgram, c.rogues);
        Files files;
        qint64 elapsed = 0;
        {
            ChannelCom channel;
            channel.setAdmissionSlot(20000);
            channel.setConnectTimeout(40000);
            QElapsedTimer clock;
            clock.start();
            ASSERT_EQ(channel.start(kLauncher, files.out, files.log), 0);
            elapsed = clock.elapsed();
            ASSERT_TRUE(channel.isConnected());
            EXPECT_EQ(rogues.value("rogues"), c.rogues);  // they were on the port before the program
            // The admitted peer is the real program: it takes its definitions and answers.
            channel.request(ROGUE_LAUNCHER_DIR);
            EXPECT_EQ(ChannelCom::kind(channel.request("browse real objects")), "objects");
            EXPECT_GT(channel.processId(), 0);
        }
        std::cout << "start with " << c.rogues << " " << c.kind << " strangers first: " << elapsed
                  << " ms (alone: " << alone << " ms)\n";
        EXPECT_LT(elapsed, alone + 8000);
    }
}

// Strangers are dropped when their own slot ends, and a program that never connects is ended at the
// time-out, which is still reported as it always was.
TEST(Admission, SilentStrangersAreDroppedAfterTheirSlotAndAProgramThatNeverConnectsIsEnded)
{
    struct Case {
        const char* kind;
        long maxDroppedMs;  // when the GUI closed the stranger, after it connected
    };
    const Case cases[] = {{"silent", 1500}, {"partial_token", 1500}, {"wrong_token", 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeAnalysis fake;
        fake.setMode("hang");  // started, but stuck before it connects
        Rogues rogues(c.kind, std::string(FAKE_ANALYSIS_DIR) + "/zoral-analysis");
        Files files;
        ChannelCom channel;
        channel.setAdmissionSlot(300);
        channel.setConnectTimeout(2500);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(channel.start(kLauncher, files.out, files.log), -1);
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, 2500);
        EXPECT_LT(elapsed, 2500 + 3000);  // the time-out and the grace given to the program to end
        const long dropped = rogues.value("dropped");
        std::cout << "a " << c.kind << " stranger was dropped " << dropped << " ms after it connected (slot 300 ms)\n";
        EXPECT_GE(dropped, 0);
        EXPECT_LT(dropped, c.maxDroppedMs);
        ASSERT_FALSE(userMessages().empty());
        EXPECT_EQ(userMessages().back().title, "zoral info");
        EXPECT_EQ(userMessages().back().text, "Timeout.. no connection to analysis module!");
        ASSERT_GT(channel.processId(), 0);
        EXPECT_TRUE(processEnded(channel.processId()));
        EXPECT_FALSE(channel.isConnected());
    }
}

// The real zoral-analysis, given no time at all to connect, is not left running.
TEST(Admission, TheRealProgramIsEndedWhenItHasNotConnectedByTheTimeOut)
{
    Files files;
    userMessages().clear();
    qint64 pid = 0;
    {
        ChannelCom channel;
        channel.setConnectTimeout(1);
        EXPECT_EQ(channel.start(kRealProgram, files.out, files.log), -1);
        pid = channel.processId();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(processEnded(pid));
    }
    EXPECT_TRUE(processEnded(pid));
    ASSERT_FALSE(userMessages().empty());
    EXPECT_EQ(userMessages().back().text, "Timeout.. no connection to analysis module!");
}

// The end of the session waits a while for the answer to "quit": a program that gives it ends by
// itself at once, one that never does (stuck in a computation) is ended when the wait is over
// instead of holding the GUI's exit for ever.
TEST(SessionEnd, AProgramThatDoesNotAnswerQuitIsEndedAfterTheWait)
{
    struct Case {
        const char* mode;
        bool waits;  // the whole quit wait passes before the channel lets go
        int wait_ms;
    };
    // The program that answers is given a long wait, which it must not use up: how soon it answers
    // is the machine's, not the channel's.
    for (const Case& c : {Case{"", false, 30000}, Case{"deaf_to_quit", true, 1500}}) {
        SCOPED_TRACE(c.mode);
        FakeAnalysis fake;
        fake.setMode(c.mode);
        Files files;
        qint64 pid = 0;
        QElapsedTimer clock;
        {
            ChannelCom channel;
            channel.setQuitTimeout(c.wait_ms);
            ASSERT_EQ(channel.start(std::string(FAKE_ANALYSIS_DIR) + "/zoral-analysis", files.out, files.log), 0);
            ASSERT_TRUE(channel.isConnected());
            pid = channel.processId();
            ASSERT_GT(pid, 0);
            clock.start();
        }
        const qint64 closed = clock.elapsed();
        std::cout << "the channel closed " << closed << " ms after the end of the session began\n";
        if (c.waits)
            EXPECT_GE(closed, c.wait_ms);
        else
            EXPECT_LT(closed, c.wait_ms);
        QDeadlineTimer grace(10000);
        while (!processEnded(pid) && !grace.hasExpired())
            QThread::msleep(20);
        EXPECT_TRUE(processEnded(pid));
        ASSERT_FALSE(fake.messages().empty());
        EXPECT_EQ(fake.messages().back(), "quit");
    }
}
