// start_signal_e2e_test.cpp — the signals of a program's first moments and of its writes: a request
// to end zoral-analysis while its libraries are still starting ends it with its notice, before
// its log exists; a log that is a FIFO whose reader has gone and a file past the file-size limit
// ("ulimit -f") are writes that fail, reported with the file and the reason, exit status 1, no
// temporary left and the earlier file kept, never an end by SIGPIPE or SIGXFSZ.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "analysis_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace zoral_test;

// A request to end the program while the libraries it links are starting: the preloaded
// libzoral_slow_start stands for a slow one and marks the moment. The program has not reached its
// main, nor opened its log: it ends by the abort routine with the notice alone, exit status 1,
// and leaves no file.
TEST(StartSignals, ARequestWhileTheLibrariesStartEndsTheProgramWithItsNotice)
{
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        {"termination request", SIGTERM},
        {"hang-up", SIGHUP},
        {"quit", SIGQUIT},
        {"interrupt", SIGINT},
    };
    const std::string notice = "\nTermination request received from the operating system\nZORAL aborting\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir("zoral_start_signal_");
        dir.write("t.kmd", "prg_config show program_name\nquit\n");
        const std::string mark = (dir.path() / "started").string();
        std::vector<std::string> args{program(), "t.kmd", "t.out", "t.log"};
        std::vector<std::string> env = child_environment(
            {"LD_PRELOAD=" + std::string(ZORAL_SLOW_START), "ZORAL_SLOW_START_MARK=" + mark, "OMP_NUM_THREADS=1"});
        std::vector<char*> argv = c_pointers(args), envp = c_pointers(env);
        const std::string screen = (dir.path() / "screen").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        // A minute for the mark on a busy machine: the test catches a program that does not start.
        bool marked = false;
        for (int i = 0; i < 6000 && !marked; ++i) {
            marked = fs::exists(mark);
            if (!marked)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!marked)
            ::kill(pid, SIGKILL);
        ::kill(pid, c.signal);
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        ASSERT_TRUE(marked) << "the preloaded library did not start";
        ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
        EXPECT_EQ(WEXITSTATUS(ws), 1);
        EXPECT_EQ(dir.read("screen"), notice);
        EXPECT_FALSE(dir.exists("t.log"));
        EXPECT_FALSE(dir.exists("t.out"));
        EXPECT_EQ(leftover_files(dir), std::vector<std::string>{});
    }
}

// The screen from its first report to its end, with its clocks masked.
std::string from_the_report(const std::string& screen)
{
    static const std::regex total("Total time was [^\n]*"), completed("Completed at [^\n]*");
    const std::size_t at = screen.find(" ERROR:");
    if (at == std::string::npos)
        return "(no report) " + screen;
    return std::regex_replace(std::regex_replace(screen.substr(at), total, "Total time was <t>"), completed,
                              "Completed at <clock>");
}

// The log is a FIFO whose reader takes 200 bytes and goes, as "head -c 200 log.fifo" does. The
// run writes far more than the pipe holds, so its writes wait for the reader until it has gone and
// the next one fails: the failure is reported with the file and the reason, the command file ends
// there with exit status 1, and the object file it would have rewritten at its end stays as it was.
TEST(WriteSignals, ALogFifoWhoseReaderLeavesIsAFailedWrite)
{
    const ScratchDir dir("zoral_fifo_log_");
    std::string commands;
    for (int i = 0; i < 3000; ++i)
        commands += "calculate 2*(3+4) dummy 0\n";
    dir.write("t.kmd", commands + "command object cs create coor_sys\nfiles write all earlier.kob\nquit\n");
    const std::string earlier = "earlier objects\n";
    dir.write("earlier.kob", earlier);
    const fs::path log = dir.path() / "t.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    // The reader is there before the program opens its log (which refuses a FIFO without one), and
    // waits for the first bytes before it reads.
    const int fd = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::thread reader([fd] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 120000) == 1) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            char bytes[200];
            std::size_t got = 0;
            while (got < sizeof bytes) {
                const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
        }
        ::close(fd);
    });
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.deadline_seconds = 120;  // catches a program that waits for ever, not a slow one
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    if (!r.started) {  // the reader still waits for the first bytes
        const int writer = ::open(log.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            (void)!::write(writer, "x", 1);
            ::close(writer);
        }
    }
    reader.join();
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out.substr(r.out.size() > 800 ? r.out.size() - 800 : 0);
    // The failed write is a command's line or its echo in the log: the report comes among that
    // command's lines (after its echo it still runs), and no later command runs.
    std::vector<std::string> report;
    for (const std::string& line : lines(from_the_report(r.out)))
        if (line.find_first_not_of(' ') != std::string::npos)
            report.push_back(line);
    if (report.size() == 4 && report[1] == " MESSAGE: 14")
        report.erase(report.begin() + 1);
    // The run says it failed at the command whose line or echo the write failed on, whichever it was.
    if (!report.empty())
        report.back() =
            std::regex_replace(report.back(), std::regex("^( The run failed at line )[0-9]+( of t.kmd; )"), "$1<n>$2");
    EXPECT_EQ(report,
              (std::vector<std::string>{" ERROR: Cannot write file t.log: Broken pipe", " Total time was <t>",
                                        " The run failed at line <n> of t.kmd; the lines after it were not run."}))
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(dir.read("earlier.kob"), earlier);
    EXPECT_EQ(leftover_files(dir), std::vector<std::string>{});
}

// A file-size limit as "ulimit -f 100" sets it, SIGXFSZ at its default: the STEP file of the
// example horn (2.5 MB) goes past it. The export reports the file and the reason, the run ends with
// exit status 1, and the earlier STEP file stays beside no temporary.
TEST(WriteSignals, AWritePastTheFileSizeLimitIsAFailedWrite)
{
    const ScratchDir dir("zoral_file_size_");
    dir.write("geometry.kob", read_text(fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn.zoral_data" / "geometry.kob"));
    dir.write("t.kmd",
              "files read all geometry.kob\n"
              "command object horn export_step ( output_file_name : \"horn.stp\", tolerance : 0.01 mm )\n"
              "files write all after.kob\nquit\n");
    const std::string earlier = "an earlier STEP file\n";
    dir.write("horn.stp", earlier);
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.file_size_limit = 100 * 1024;
    options.file_size_signal = true;
    options.deadline_seconds = 120;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(from_the_report(r.out),
              " ERROR: Message from object horn\n"
              " Error in finalizing STEP/IGES export: Cannot write file horn.stp: File too\n"
              " large\n"
              " Command file t.kmd line 2\n"
              " \n"
              " ERROR: Message from object horn\n"
              " Not able to execute message.\n"
              " Command file t.kmd line 2\n"
              " \n"
              " \n"
              " ----- END OF TASKS -----     Completed at <clock>\n"
              " \n"
              " Total time was <t>\n"
              " The run failed at line 2 of t.kmd; the lines after it were not run.\n")
        << r.out;
    EXPECT_EQ(dir.read("horn.stp"), earlier);
    EXPECT_FALSE(dir.exists("after.kob"));
    EXPECT_EQ(leftover_files(dir), std::vector<std::string>{});
}

// The commands "system" runs get the two signals at their defaults again, as at a terminal: "yes"
// writing into a pipe whose reader has gone ends by SIGPIPE (status 141), and "dd" writing past the
// file-size limit by SIGXFSZ (status 153), where ignored signals would leave each a failed write
// (status 1, "Broken pipe" and "File too large"). The program runs in both ways: as a test runner
// starts it, and with both signals ignored by its parent.
TEST(WriteSignals, SystemCommandsGetTheSignalsAtTheirDefaults)
{
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "both signals ignored by the parent" : "both signals at their defaults");
        const ScratchDir dir("zoral_system_signals_");
        dir.write("t.kmd",
                  "system (yes 2> yes.err; echo $? > yes.status) | head -1 > /dev/null\n"
                  "system (ulimit -f 1; dd if=/dev/zero of=big bs=1024 count=8 2> dd.err; echo $? > dd.status)\n"
                  "quit\n");
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        if (ignored) {
            options.program = "/bin/sh";
            const RunResult r =
                run_in(dir.path(), {"-c", "trap '' PIPE XFSZ; exec '" + program() + "' t.kmd t.out t.log"}, options);
            EXPECT_EQ(r.exit_status, 0) << r.out;
        } else {
            const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
            EXPECT_EQ(r.exit_status, 0) << r.out;
        }
        EXPECT_EQ(dir.read("yes.status"), "141\n");
        EXPECT_EQ(dir.read("yes.err"), "");
        EXPECT_EQ(dir.read("dd.status"), "153\n");
    }
}

}  // namespace
