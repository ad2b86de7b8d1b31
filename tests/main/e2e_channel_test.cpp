// e2e_channel_test.cpp — zoral-analysis in background mode against a loopback server written
// here: the handshake, one reply per command, "break", errors, calculate, data mode and quit.
#include "analysis_run.h"
#include "gui_peer.h"
#include "test_horns.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zoral_test;

namespace {

// One report line as the program sends it: its length as a double, then its characters.
std::string report(const std::string& kind, const std::string& line)
{
    return record(kind) + dbl(static_cast<double>(line.size())) + line + dbl(0);
}

}  // namespace

TEST(Channel, HandshakeCommandsBreakAndQuit)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);  // the directory of the definition files
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("prg_config show program_version");
    const std::optional<std::string> version = gui.receive();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->size(), 159u);
    EXPECT_EQ(*version, report("info", "INFO: 2.1.0"));

    gui.send("break");
    EXPECT_FALSE(gui.receive(300));  // a "break" between commands gets no reply

    gui.send("prg_config show program_name");
    EXPECT_EQ(gui.receive(), report("info", "INFO: ZORAL"));

    gui.send("calculate 2*(3+4)**2 dummy 0");
    const std::optional<std::string> value = gui.receive();
    ASSERT_TRUE(value);
    EXPECT_LT(value->size(), 132u);  // the value alone: no record, no "ok"
    EXPECT_DOUBLE_EQ(std::stod(*value), 98.0);

    gui.send("prg_config set");  // a command that writes nothing is acknowledged
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("g.out"));
    EXPECT_FALSE(dir.exists("dummy.kmd"));
}

TEST(Channel, EveryErrorIsAnsweredAsAnError)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));

    const std::string unknown = report("error", "ERROR: Command error >XYZZY<");
    EXPECT_EQ(unknown.size(), 176u);
    for (int i = 0; i < 2; ++i) {  // the second error of a session is not answered "ok"
        gui.send("xyzzy");
        EXPECT_EQ(gui.receive(), unknown) << "attempt " << i;
    }
    gui.send("calculate 2*3");
    EXPECT_EQ(gui.receive(), "6");
    gui.send("calculate 2*x x");
    EXPECT_EQ(gui.receive(), "error Missing variables and/or values!");

    gui.send("data_mode");
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send(record("get_object") + record("nosuch") + record("x"));
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Object does not exist"));
    gui.send(record("set_function") + record("nosuch"));
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Object does not exist"));
    gui.send("nounderscore");
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Invalid command"));
    gui.send("read_object");
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Invalid command"));
    gui.send("cui_mode");
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(), 1);  // errors were reported during the run
}

TEST(Channel, ComputeRunSendsProgressAtOnceThenItsReply)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    // A horn analysis held for the compute run: its task reports progress lines.
    for (const std::string& line : lines(feed_and_flare(kOneFrequency15GHz) +
                                         "command function c_00000 create get_modes horn1\n"
                                         "command function c_00000 set ()\ncommand function c_00000 activate\n")) {
        gui.send(line);
        ASSERT_EQ(gui.receive(), record("ok")) << line;
    }
    gui.send("compute");
    // Progress of the run leaves at once, one message per line, before anything else is asked; the
    // command's own reply comes when the next command is read. The first may take a while on a busy
    // machine; the next follow while the run goes on.
    std::optional<std::string> m = gui.receive(60000);
    int progress = 0;
    for (; m && m->substr(0, 132) == record("progress"); m = gui.receive(1000))
        ++progress;
    gui.send("prg_config show program_name");
    std::optional<std::string> reply = m ? m : gui.receive();
    ASSERT_TRUE(reply);
    if (*reply == report("info", "INFO: ZORAL"))
        reply.reset();  // the compute run's reply already came before
    else
        EXPECT_EQ(gui.receive(), report("info", "INFO: ZORAL"));
    EXPECT_GE(progress, 1);
    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_GE(gui.wait_exit(), 0);
}

TEST(Channel, ClosedConnectionEndsTheProgram)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.close_connection();
    EXPECT_EQ(gui.wait_exit(), 1);  // "Channel receive failed!", then quit; no busy wait
    EXPECT_NE(dir.read("g.log").find("ERROR: Channel receive failed!"), std::string::npos);
}

TEST(Channel, NegativeLengthIsAProtocolFailure)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send_raw(std::string("\xfb\xff\xff\xff", 4));  // -5
    EXPECT_EQ(gui.wait_exit(), 1);
}

// A message announced as the largest there may be (256 MiB) and cut after a few bytes ends the
// program as a failed read, in command and in data mode, without the memory it announced: the
// buffer grows only with the bytes that arrive.
TEST(Channel, AnAnnouncedLengthIsNotAllocatedBeforeItsBytesArrive)
{
    for (const bool data_mode : {false, true}) {
        SCOPED_TRACE(data_mode ? "data mode" : "command mode");
        ScratchDir dir;
        GuiPeer gui;
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));
        if (data_mode) {
            gui.send("data_mode");
            EXPECT_EQ(gui.receive(), record("ok"));
        }
        gui.send_raw(std::string("\x00\x00\x00\x10", 4) + std::string(3000, 'a'));  // 256 MiB announced
        gui.close_connection();
        EXPECT_EQ(gui.wait_exit(), 1);
        EXPECT_GT(gui.peak_rss_kb(), 0);
        EXPECT_LT(gui.peak_rss_kb(), 100 * 1024) << "KiB at the peak";
    }
}

TEST(Channel, ClosedConnectionInDataModeEndsTheProgram)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send("data_mode");
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.close_connection();
    EXPECT_EQ(gui.wait_exit(), 1);
}

TEST(Channel, OnlyLoopbackAddressesAreAccepted)
{
    ScratchDir dir;
    for (const char* address : {"192.0.2.1:9", "noport"}) {
        SCOPED_TRACE(address);
        RunOptions options;
        options.err = Stderr::discard;
        const RunResult r = run_in(dir.path(), {"background", address, "d.kmd", "g.out", "g.log"}, options);
        EXPECT_GE(r.exit_status, 0);  // ended normally
        EXPECT_EQ(r.exit_status, 1);
    }
}

TEST(Channel, TokenFromTheEnvironmentIsTheFirstMessageOnlyWhenGiven)
{
    struct Case {
        const char* token;
    };
    for (const Case c : {Case{"a3f9c2-one-time"}, Case{""}}) {
        SCOPED_TRACE(c.token);
        ScratchDir dir;
        GuiPeerOptions options;
        options.token = c.token;
        GuiPeer gui(options);
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());  // with a token: it arrived first and matched
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));  // without one: the first message is the reply
        gui.send("quit");
        EXPECT_EQ(gui.receive(), record("ok"));
        EXPECT_EQ(gui.wait_exit(), 0);
    }
}
