// memory_failure_e2e_test.cpp — an allocation that fails inside a command, under an address-space
// limit: the command ends with the memory message, a command file ends with exit status 1 and the
// program's closing lines, and in background mode the next command of the GUI still runs. A large
// message of the GUI is held once, and one that cannot be held is refused naming the peer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui_peer.h"

namespace {

using namespace zoral_test;

// 500 000 nodes of an exterior wall: the object's values take a few hundred MB.
std::string large_object()
{
    std::string text = "bigout  piecewise_linear_exterior\n(\n  length_unit : mm,\n  nodes : table\n    (\n";
    for (int i = 0; i < 500000; ++i)
        text += "      " + std::to_string(i) + ".0   " + std::to_string(i) + ".0\n";
    return text + "    )\n)\n";
}

// One thread's program maps about 370 MB: 450 MB of address space leave too little for the object.
constexpr long long kLimit = 450000000;

TEST(CommandMemory, AFailedAllocationEndsTheCommandFileWithTheMemoryMessage)
{
    const ScratchDir dir("zoral_command_memory_");
    dir.write("big.kob", large_object());
    dir.write("t.kmd", "files read all big.kob\nprg_config show program_name\nquit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.address_space_limit = kLimit;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::vector<std::string> screen = lines(r.out);
    EXPECT_TRUE(has_in_order(screen, {" ZORAL found 1 CPU core", " ERROR: Could not allocate memory", " "}));
    // A failing command ends a command file: what follows is not run, and the run closes as usual.
    EXPECT_FALSE(has_line(screen, " INFO: ZORAL")) << r.out;
    const std::vector<std::string> log = lines(dir.read("t.log"));
    EXPECT_TRUE(has_in_order(log, {"ZORAL>files read all big.kob", "ERROR: Could not allocate memory"}));
    std::vector<std::string> out = lines(dir.read("t.out"));
    while (!out.empty() && out.back().find_first_not_of(' ') == std::string::npos)
        out.pop_back();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind(" Program stopped at ", 0), 0u) << dir.read("t.out");
}

TEST(CommandMemory, TheGuisNextCommandRunsAfterAFailedAllocation)
{
    const ScratchDir dir("zoral_command_memory_gui_");
    dir.write("big.kob", large_object());
    dir.write("small.kob",
              "f1  frequency_range\n(\n  frequency_range : struct(start_frequency: 10.0 GHz, "
              "end_frequency: 12.0 GHz, number_of_frequencies: 3.0)\n)\n");
    // The program under the limit, as "ulimit -v" starts it.
    const std::filesystem::path wrapper = dir.path() / "limited.sh";
    dir.write("limited.sh", "#!/bin/sh\nulimit -v " + std::to_string(kLimit / 1000) +
                                "\nOMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive exec " + program() + " \"$@\"\n");
    ::chmod(wrapper.c_str(), 0755);
    GuiPeerOptions options;
    options.program = wrapper.string();
    options.quiet_stdout = true;
    GuiPeer gui(options);
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("files read all big.kob");
    const std::optional<std::string> failed = gui.receive(20000);
    ASSERT_TRUE(failed);
    const std::string text = "ERROR: Could not allocate memory";
    EXPECT_EQ(*failed, record("error") + dbl(static_cast<double>(text.size())) + text + dbl(0));

    gui.send("files read all small.kob");
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send(
        "command object f1 set ( frequency_range : struct(start_frequency: 11.0 GHz, end_frequency: 12.0 GHz, "
        "number_of_frequencies: 2.0) )");
    const std::optional<std::string> set = gui.receive();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->find("error"), std::string::npos) << *set;
    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(), 1);  // an error was reported during the run
}

// A command file's line as long as a line may be, 15 MiB, that sets an object's or a function
// instance's attributes: the line is held once while it runs, and the one other copy is its echo in
// the log, written before. The peak grows by the line and its echo over that of the same command
// on a short line, not by a multiple of the line.
TEST(CommandMemory, ALongCommandFileLineIsHeldOnceOnItsWayToTheParser)
{
    struct Row {
        const char* what;
        std::string before, head, after;
        const char* file;
        std::string written;
    };
    const std::string objects = "command object c0 create coor_sys\ncommand object c1 create coor_sys\n";
    const Row rows[] = {
        {"command object c1 set ( ... )", objects,
         "command object c1 set ( origin : struct(x: 1.0 mm, y: 2.0 mm, z: 3.0 mm)", "files write object c1 out.kob\n",
         "out.kob", "c1  coor_sys  \n(\n  origin           : struct(x: 1.0 mm, y: 2.0 mm, z: 3.0 mm)\n)\n \n"},
        {"command function fc set ( ... )", objects + "command function fc create get_coor_sys c1\n",
         "command function fc set ( base : ref(c0)", "files write kmd_all out.kmd\n", "out.kmd",
         "//COMMAND OBJECT c1 get_coor_sys ( base : ref(c0)) fc \nQUIT\n"},
    };
    const std::size_t line = 15 * (std::size_t{1} << 20);
    for (const Row& m : rows) {
        SCOPED_TRACE(m.what);
        long peak[2] = {0, 0};
        for (const std::size_t length : {m.head.size() + 12, line}) {
            const ScratchDir dir("zoral_command_memory_line_");
            const std::string command = m.head + std::string(length - m.head.size() - 2, ' ') + " )";
            dir.write("t.kmd", m.before + command + "\n" + m.after + "quit\n");
            RunOptions options;
            options.err = Stderr::merge;
            options.feed_stdin = true;
            options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
            const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
            EXPECT_EQ(r.exit_status, 0) << r.out;
            EXPECT_EQ(dir.read(m.file), m.written);
            EXPECT_TRUE(has_line(lines(dir.read("t.log")), "ZORAL>" + command));
            peak[length == line ? 1 : 0] = r.peak_rss_kb;
        }
        EXPECT_GT(peak[0], 0);
        EXPECT_LT(peak[1] - peak[0], static_cast<long>((2 * line + 8 * (std::size_t{1} << 20)) / 1024))
            << "KiB more at the peak; " << peak[0] << " KiB for the short line";
        std::printf("%s: peak %ld kB, %ld kB for the short line\n", m.what, peak[1], peak[0]);
    }
}

// ---- messages of the channel under an address-space limit ----

constexpr long long kOneGigabyte = 1000000000;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// One report line as the program sends it: its length as a double, then its characters.
std::string report(const std::string& kind, const std::string& line)
{
    return record(kind) + dbl(static_cast<double>(line.size())) + line + dbl(0);
}

// Sends a message of n bytes, `head`, then `fill` up to `tail` and `tail` at its end, in pieces: the
// test holds no copy.
void send_large(GuiPeer& gui, const std::string& head, std::size_t n, char fill = 'x', const std::string& tail = "")
{
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i)
        length[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    gui.send_raw(length + head);
    const std::string piece(kMiB, fill);
    for (std::size_t sent = head.size(); sent < n - tail.size();) {
        const std::size_t take = std::min(kMiB, n - tail.size() - sent);
        gui.send_raw(take == kMiB ? piece : piece.substr(0, take));
        sent += take;
    }
    gui.send_raw(tail);
}

GuiPeerOptions limited(long long address_space)
{
    GuiPeerOptions options;
    options.quiet_stdout = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.address_space_limit = address_space;
    options.reply_timeout_ms = 60000;
    return options;
}

// A large message as the GUI's command, or as a request in data mode to an object there is not.
struct LargeMessage {
    const char* what;
    std::size_t bytes;
    bool data_mode;
};
const std::string kRequestHead = record("set_object") + record("nosuch") + record("x");

// Sends the message and checks that its reply is `reply` and that the program goes on: the next
// request of data mode, the way back and the next command are answered as ever.
void send_and_go_on(GuiPeer& gui, const LargeMessage& m, const std::string& reply)
{
    if (m.data_mode) {
        gui.send("data_mode");
        EXPECT_EQ(gui.receive(), record("ok"));
    }
    send_large(gui, m.data_mode ? kRequestHead : std::string(), m.bytes);
    const std::optional<std::string> got = gui.receive();
    ASSERT_TRUE(got) << "no reply: the program ended";
    EXPECT_EQ(*got, reply);
    if (m.data_mode) {
        gui.send(record("get_object") + record("nosuch") + record("x"));
        EXPECT_EQ(gui.receive(), report("error", "ERROR: Object does not exist"));
        gui.send("cui_mode");
        EXPECT_EQ(gui.receive(), record("ok"));
    }
    gui.send("prg_config show program_name");
    EXPECT_EQ(gui.receive(), report("info", "INFO: ZORAL"));
    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(60000), 1);  // an error was reported during the run
}

// A message within the channel's 256 MiB cap is held once: under a 1 GB address-space limit the
// program answers it, and its peak is the message's size and a fixed margin (the program itself
// takes about 30 MB), with no second copy on the way to the word reader or the class module.
TEST(ChannelMemory, AMessageWithinTheCapIsHeldOnce)
{
    const LargeMessage rows[] = {
        {"a command of 16 MiB", 16 * kMiB, false},
        {"a command of 128 MiB", 128 * kMiB, false},
        {"a command of 256 MiB, the cap", 256 * kMiB, false},
        {"a request of 128 MiB in data mode", 128 * kMiB, true},
    };
    // The reply to the command: the start of its one word, as far as the word reader looks at one.
    const std::string command_error = "ERROR: Command error >" + std::string(600, 'X') + "<";
    for (const LargeMessage& m : rows) {
        SCOPED_TRACE(m.what);
        const ScratchDir dir("zoral_channel_memory_");
        GuiPeer gui(limited(kOneGigabyte));
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));
        send_and_go_on(gui, m,
                       m.data_mode ? report("error", "ERROR: Object does not exist") : report("error", command_error));
        EXPECT_GT(gui.peak_rss_kb(), 0);
        EXPECT_LT(gui.peak_rss_kb(), static_cast<long>((m.bytes + 64 * kMiB) / 1024)) << "KiB at the peak";
        std::printf("%s: peak %ld kB\n", m.what, gui.peak_rss_kb());
    }
}

// A command of the GUI that sets an object's or a function instance's attributes, as large as a
// message may be: its attributes are short, the rest is the blanks between them.
struct LargeSet {
    const char* what;
    std::vector<std::string> before;  // commands that make the objects and the instance
    std::string head, tail;           // the large command's start and end; blanks between them
    std::string write;                // the command that writes what was set to `file`
    const char* file;
    std::string written;  // that file's text
};

// The command line is held once on its way through the word reader, the object manager and the
// object text parser: under a 1 GB address-space limit a 128 MiB "set" is carried out, and its
// peak is the message's size and the fixed margin of the rows above.
TEST(ChannelMemory, ALargeSetIsHeldOnceOnItsWayToTheParser)
{
    const std::vector<std::string> objects = {"command object c0 create coor_sys", "command object c1 create coor_sys"};
    const LargeSet rows[] = {
        {"command object c1 set ( ... ) of 128 MiB", objects,
         "command object c1 set ( origin : struct(x: 1.0 mm, y: 2.0 mm, z: 3.0 mm)", " )",
         "files write object c1 out.kob", "out.kob",
         "c1  coor_sys  \n(\n  origin           : struct(x: 1.0 mm, y: 2.0 mm, z: 3.0 mm)\n)\n \n"},
        {"command function fc set ( ... ) of 128 MiB",
         {objects[0], objects[1], "command function fc create get_coor_sys c1"},
         "command function fc set ( base : ref(c0)",
         " )",
         "files write kmd_all out.kmd",
         "out.kmd",
         "//COMMAND OBJECT c1 get_coor_sys ( base : ref(c0)) fc \nQUIT\n"},
    };
    const std::size_t bytes = 128 * kMiB;
    for (const LargeSet& m : rows) {
        SCOPED_TRACE(m.what);
        const ScratchDir dir("zoral_channel_memory_set_");
        GuiPeer gui(limited(kOneGigabyte));
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));
        for (const std::string& command : m.before)
            EXPECT_EQ(gui.ask(command), record("ok")) << command;
        send_large(gui, m.head, bytes, ' ', m.tail);
        const std::optional<std::string> got = gui.receive();
        ASSERT_TRUE(got) << "no reply: the program ended";
        EXPECT_EQ(*got, record("ok"));
        EXPECT_EQ(gui.ask(m.write), record("ok"));
        EXPECT_EQ(dir.read(m.file), m.written);
        gui.send("quit");
        EXPECT_EQ(gui.receive(), record("ok"));
        EXPECT_EQ(gui.wait_exit(60000), 0);
        EXPECT_GT(gui.peak_rss_kb(), 0);
        EXPECT_LT(gui.peak_rss_kb(), static_cast<long>((bytes + 64 * kMiB) / 1024)) << "KiB at the peak";
        std::printf("%s: peak %ld kB\n", m.what, gui.peak_rss_kb());
    }
}

// The address space the program takes once it has started in background mode: what a limit must
// leave it before any message comes.
long long started_address_space()
{
    const ScratchDir dir("zoral_channel_memory_base_");
    GuiPeer gui(limited(-1));
    gui.start(dir.path());
    if (!gui.accept())
        return -1;
    gui.send(ZORAL_BIN_DIR);
    if (gui.receive() != record("ok"))
        return -1;
    const std::string status = read_text("/proc/" + std::to_string(gui.pid()) + "/status");
    const std::size_t at = status.find("\nVmPeak:");
    gui.send("quit");
    gui.receive();
    gui.wait_exit();
    return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + 8) * 1024;
}

// A message the program cannot hold (a limit that leaves it 64 MiB) is refused, naming the peer,
// as a failing command is: never an abort, and the next request and command are read as ever.
TEST(ChannelMemory, AMessageThatCannotBeHeldIsRefusedNamingThePeer)
{
    const long long base = started_address_space();
    ASSERT_GT(base, 0);
    const LargeMessage rows[] = {
        {"a command of 128 MiB", 128 * kMiB, false},
        {"a request of 128 MiB in data mode", 128 * kMiB, true},
    };
    for (const LargeMessage& m : rows) {
        SCOPED_TRACE(m.what);
        const ScratchDir dir("zoral_channel_memory_refused_");
        GuiPeer gui(limited(base + static_cast<long long>(64 * kMiB)));
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));
        send_and_go_on(gui, m,
                       report("error", "ERROR: Cannot hold the message of 134217728 bytes from the GUI at 127.0.0.1:" +
                                           std::to_string(gui.port()) + ": Cannot allocate memory"));
    }
}

}  // namespace
