// memory_failure_e2e_test.cpp — an allocation that fails inside a command, under an address-space
// limit: the command ends with the memory message, a command file ends with exit status 1 and the
// program's closing lines, and in background mode the next command of the GUI still runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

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

}  // namespace
