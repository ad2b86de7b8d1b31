// signal_e2e_test.cpp — signals sent to a running zoral-analysis: from its start a request to end it
// (a termination request, a hang-up, a quit, an interrupt outside an optimisation) and, once an
// optimisation run has installed the handlers of its faults, the fatal signals end it through the
// abort routine, with its notice on the screen, exit status 1, the temporary of the cut file being
// written removed and the earlier cut file kept byte for byte; an interrupt during an optimisation
// at the console asks what to do, and "S" ends the iteration while the program goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "analysis_run.h"
#include "test_horns.h"
#include "text_checks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zoral_test::has;

// A 20 mm feed and a conical flare analysed at 15 GHz without the outside, with the flare's output
// radius and length as variables of a simplex run against horn-parameter goals.
std::string horn_and_optimisation(const std::string& iterations)
{
    return zoral_test::feed_and_flare(zoral_test::kOneFrequency15GHz) +
           "command object vars create optimisation_variables\n"
           "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
           "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
           "command object g create optimisation_goals_horn_parameters\n"
           "command object g set ( source : ref(horn1), "
           "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
           "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
           "command object om create optimisation_manager\n"
           "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
           "optimisation_algorithm : nm_simplex, accuracy : 1e-300, max_iterations : " +
           iterations + " )\n";
}

// A small cut file, then the same cut at 900000 points, which takes some seconds to write and is
// written to a temporary beside pattern.cut until it is complete.
const std::string kLongCutOverASmallOne =
    "command object horn1 get_modes\n"
    "command object pattern create spherical_cut\n"
    "command object pattern set ( file_name : pattern.cut, file_format : kavro, "
    "theta_range : struct(start: 0.0, end: 180.0, np: 5), phi_range : struct(start: 0.0, end: 90.0, np: 3) )\n"
    "command object pattern get_field ( source : ref(horn1) )\n"
    "command object pattern set ( theta_range : struct(start: 0.0, end: 180.0, np: 300000) )\n"
    "command object pattern get_field ( source : ref(horn1) )\n"
    "quit\n";

// The same after a one-iteration optimisation, which installs the handlers of the program's faults.
const std::string kOptimisationThenLongCut =
    horn_and_optimisation("1") + "command object om get_optimum\n" + kLongCutOverASmallOne;

// zoral-analysis started in dir on t.kmd, its screen and error stream in the file "screen", its
// standard input a pipe the test writes to.
class RunningAnalysis {
public:
    explicit RunningAnalysis(const zoral_test::ScratchDir& dir, int threads = 1) : dir_(dir)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<std::string> args{zoral_test::program(), "t.kmd", "t.out", "t.log"};
        std::vector<std::string> env =
            zoral_test::child_environment({"OMP_NUM_THREADS=" + std::to_string(threads), "OMP_WAIT_POLICY=passive"});
        std::vector<char*> argv = zoral_test::c_pointers(args), envp = zoral_test::c_pointers(env);
        const std::string screen = (dir.path() / "screen").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        input_ = fds[1];
    }
    ~RunningAnalysis()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0)
            ::close(input_);
    }
    RunningAnalysis(const RunningAnalysis&) = delete;
    RunningAnalysis& operator=(const RunningAnalysis&) = delete;

    bool started() const { return pid_ > 0; }
    std::string screen() const { return dir_.read("screen"); }
    // Waits up to a minute for the condition, false when the program ended or time ran out first.
    bool wait_for(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 6000; ++i) {
            if (condition())
                return true;
            int ws = 0;
            if (::waitpid(pid_, &ws, WNOHANG) == pid_) {
                ended_ = true;
                status_ = ws;
                return condition();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void send(int signal) const { ::kill(pid_, signal); }
    // The signal to one of the program's threads other than its first; false when it has none.
    bool send_to_another_thread(int signal) const
    {
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
            const pid_t tid = static_cast<pid_t>(std::stol(e.path().filename().string()));
            if (tid != pid_)
                return ::syscall(SYS_tgkill, pid_, tid, signal) == 0;
        }
        return false;
    }
    void type(const std::string& text) const { (void)!::write(input_, text.data(), text.size()); }
    // The wait status once the program has ended (a minute at most).
    int wait_end()
    {
        if (!ended_ && wait_for([] { return false; }) == false && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            ended_ = true;
            ADD_FAILURE() << "the program did not end";
        }
        return status_;
    }

private:
    const zoral_test::ScratchDir& dir_;
    pid_t pid_ = -1;
    int input_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// The temporaries beside pattern.cut (".pattern.cut.XXXXXX").
std::vector<std::string> temporaries(const zoral_test::ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind(".pattern.cut.", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Started on the long cut; true once the cut's temporary exists, with the earlier file kept in `before`.
::testing::AssertionResult writing_the_long_cut(RunningAnalysis& run, const zoral_test::ScratchDir& dir,
                                                std::string& before)
{
    if (!run.started())
        return ::testing::AssertionFailure() << "not started";
    // The small cut is in place, and the long one is being written.
    if (!run.wait_for([&] { return dir.exists("pattern.cut") && !temporaries(dir).empty(); }))
        return ::testing::AssertionFailure() << "no temporary of the long cut:\n" << run.screen();
    before = dir.read("pattern.cut");
    if (before.empty())
        return ::testing::AssertionFailure() << "no earlier cut file";
    return ::testing::AssertionSuccess();
}

TEST(SignalsE2E, FatalSignalsReachTheAbortRoutineWhichRemovesTheTemporaries)
{
    const std::string report = "Please report the error to KAVRO.\n";
    struct Case {
        const char* name;
        int signal;
        std::string notice;  // the end of the screen
    };
    const Case cases[] = {
        {"termination request", SIGTERM, "\nTermination request received from the operating system\nZORAL aborting\n"},
        {"quit", SIGQUIT, "\nTermination request received from the operating system\nZORAL aborting\n"},
        {"hang-up", SIGHUP, "\nTermination request received from the operating system\nZORAL aborting\n"},
        {"illegal instruction", SIGILL,
         "\nA severe internal error has occured in ZORAL. Error code 3\n" + report + "\n"},
        {"floating-point exception", SIGFPE, "\nA floating point exception has occured in ZORAL.\n" + report + "\n"},
        {"segmentation violation", SIGSEGV,
         "\nA severe internal error has occured in ZORAL. Error code 1\n" + report + "\n"},
        {"abort", SIGABRT, "\nA severe internal error has occured in ZORAL. Error code 2\n" + report + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_signal_");
        dir.write("t.kmd", kOptimisationThenLongCut);
        RunningAnalysis run(dir);
        std::string before;
        ASSERT_TRUE(writing_the_long_cut(run, dir, before));
        run.send(c.signal);
        const int ws = run.wait_end();
        ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
        EXPECT_EQ(WEXITSTATUS(ws), 1);
        const std::string screen = run.screen();
        EXPECT_TRUE(ends_with(screen, c.notice)) << screen.substr(screen.size() > 600 ? screen.size() - 600 : 0);
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(dir.read("pattern.cut"), before);
    }
}

// The screen with its clocks, task times, memory estimate (which grows with the threads) and the
// return-loss line (physics, checked elsewhere; on a terminal each module's figure overwrites the
// last) masked, and the cuts of the third task counted: a request may come at any of them, or
// before the first (the cut's temporary exists before its first line is shown).
std::string masked_screen(const std::string& screen, int& cuts)
{
    static const std::regex clock("Started at [^\n]*");  // the whole field: hour and day in two columns
    static const std::regex task_time("Total task time: +[0-9.]+ [a-z]+");
    static const std::regex memory("Memory estimate( +): [0-9]+ MB");
    static const std::regex return_loss("\n(\r #1/1 [^\n]*)+\n");
    std::string text = std::regex_replace(screen, clock, "Started at <clock>");
    text = std::regex_replace(text, task_time, "Total task time: <time>");
    text = std::regex_replace(text, memory, "Memory estimate$1: <n> MB");
    text = std::regex_replace(text, return_loss, "\n <return loss>\n");
    const std::size_t third = text.find("TASK No. 3");
    cuts = 0;
    for (std::size_t at = third; (at = text.find("Calculating cut No.", at)) != std::string::npos; ++at)
        ++cuts;
    return text;
}

// A request to end the program while it writes a large cut over an earlier one, with no optimisation
// run before: whichever thread it reaches, the program ends at once with the notice on the screen
// and exit status 1, the temporary of the cut removed and the earlier file byte for byte.
TEST(SignalsE2E, ARequestToEndTheProgramRemovesTheTemporariesFromItsStart)
{
    struct Case {
        const char* name;
        int signal;
        bool another_thread;  // sent to a thread of the parallel run time rather than to the process
    };
    const Case cases[] = {
        {"termination request", SIGTERM, false},
        {"hang-up", SIGHUP, false},
        {"quit", SIGQUIT, false},
        {"interrupt", SIGINT, false},
        {"termination request to a thread of the parallel run time", SIGTERM, true},
    };
    const std::string notice = "\nTermination request received from the operating system\nZORAL aborting\n";
    const std::string task =
        " \n ----- TASK No. %n -----     Started at <clock>\n \n pattern get_field ( source : "
        "ref(horn1) )\n \n";
    auto task_header = [&](int n) { return std::regex_replace(task, std::regex("%n"), std::to_string(n)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_signal_request_");
        dir.write("t.kmd", zoral_test::feed_and_flare(zoral_test::kOneFrequency15GHz) + kLongCutOverASmallOne);
        const int threads = c.another_thread ? 2 : 1;
        RunningAnalysis run(dir, threads);
        std::string before;
        ASSERT_TRUE(writing_the_long_cut(run, dir, before));
        if (c.another_thread)
            ASSERT_TRUE(run.send_to_another_thread(c.signal));
        else
            run.send(c.signal);
        const int ws = run.wait_end();
        ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
        EXPECT_EQ(WEXITSTATUS(ws), 1);
        int cuts = 0;
        const std::string screen = masked_screen(run.screen(), cuts);
        ASSERT_LE(cuts, 3) << screen;
        std::string third;
        for (int k = 1; k <= cuts; ++k)
            third += " Calculating cut No. " + std::to_string(k) + " of 3\n";
        EXPECT_EQ(screen,
                  " Kmd file: t.kmd\n Out file: t.out\n Log file: t.log\n \n \n"
                  " ZORAL version 2.1.0 (Linux x86_64 64-bit)\n \n \n ZORAL found" +
                      std::string(threads == 1 ? " 1 CPU core" : "  2 CPU cores") +
                      "\n \n ----- TASK No. 1 -----     Started at <clock>\n \n horn1 get_modes\n \n"
                      " Number of modes             : 21\n Number of segments          : 36\n"
                      " Memory estimate             : <n> MB\n \n"
                      " Frequency                Module         Return loss\n <return loss>\n \n"
                      " Total task time: <time>\n" +
                      task_header(2) +
                      " Calculating cut No. 1 of 3\n Calculating cut No. 2 of 3\n Calculating cut No. 3 of "
                      "3\n Total task time: <time>\n" +
                      task_header(3) + third + notice);
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(dir.read("pattern.cut"), before);
    }
}

// A request that reaches a thread of the parallel run time while the program waits at its prompt ends
// the program there: a command typed while the notice is shown is not run, and the run does not
// end as a finished one (no total time, exit status 1).
TEST(SignalsE2E, ARequestReachingAnotherThreadEndsTheRunWhereItStands)
{
    const zoral_test::ScratchDir dir("zoral_signal_thread_");
    dir.write("t.kmd", "prompt\nprg_config show program_name\n");
    RunningAnalysis run(dir, 2);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for([&] { return ends_with(run.screen(), " INFO: ZORAL\n \n ZORAL>"); })) << run.screen();
    ASSERT_TRUE(run.send_to_another_thread(SIGTERM));
    // Typed once the request is being handled: the notice's wait would leave time to run it.
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), "\nTermination request received"); })) << run.screen();
    run.type("quit\n");
    const int ws = run.wait_end();
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
    EXPECT_EQ(WEXITSTATUS(ws), 1);
    const std::string screen = run.screen();
    EXPECT_TRUE(ends_with(screen,
                          " INFO: ZORAL\n \n ZORAL>\nTermination request received from the operating system\n"
                          "ZORAL aborting\n"))
        << screen;
}

// An interrupt after an optimisation, while nothing listens for it, is a request to end the program.
TEST(SignalsE2E, AnInterruptOutsideAnOptimisationEndsTheProgramWithoutItsTemporaries)
{
    const zoral_test::ScratchDir dir("zoral_signal_int_");
    dir.write("t.kmd", kOptimisationThenLongCut);
    RunningAnalysis run(dir);
    std::string before;
    ASSERT_TRUE(writing_the_long_cut(run, dir, before));
    run.send(SIGINT);
    const int ws = run.wait_end();
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
    EXPECT_EQ(WEXITSTATUS(ws), 1);
    const std::string screen = run.screen();
    EXPECT_TRUE(ends_with(screen, "\nTermination request received from the operating system\nZORAL aborting\n"))
        << screen.substr(screen.size() > 600 ? screen.size() - 600 : 0);
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    EXPECT_EQ(dir.read("pattern.cut"), before);
}

// Requests to end the program that its parent set to be ignored (nohup ignores the hang-up, a
// script's "cmd &" the interrupt and the quit, a parent that hands its ignored termination request
// down the termination) stay ignored: sent while a system command runs, the
// run goes on to its end, writes its file and ends with exit status 0.
TEST(SignalsE2E, ARequestIgnoredAtTheStartStaysIgnored)
{
    struct Case {
        const char* name;
        std::vector<int> signals;  // ignored when the program starts, then sent to it
    };
    const Case cases[] = {
        {"hang-up", {SIGHUP}},
        {"interrupt", {SIGINT}},
        {"quit", {SIGQUIT}},
        {"termination", {SIGTERM}},  // a service manager's or a batch system's stop the parent ignored
        {"hang-up, interrupt and quit", {SIGHUP, SIGINT, SIGQUIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_signal_ignored_");
        // The system command marks its start and waits for the test's word: the signals reach the
        // program while it waits for the command, and the commands after it show the run went on.
        dir.write("t.kmd",
                  "command object c1 create coor_sys\n"
                  "system touch waiting; while [ ! -e go ]; do sleep 0.02; done\n"
                  "files write all after.kob\nquit\n");
        std::vector<std::string> args{zoral_test::program(), "t.kmd", "t.out", "t.log"};
        std::vector<std::string> env = zoral_test::child_environment({"OMP_NUM_THREADS=1"});
        std::vector<char*> argv = zoral_test::c_pointers(args), envp = zoral_test::c_pointers(env);
        const std::string where = dir.path().string(), screen = (dir.path() / "screen").string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {  // only async-signal-safe calls between fork and exec
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            for (int sig : c.signals)
                ::sigaction(sig, &ignore, nullptr);
            const int out = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out < 0 || in < 0 || ::chdir(where.c_str()) != 0)
                ::_exit(127);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        bool waiting = false;
        for (int i = 0; i < 6000 && !waiting; ++i) {  // a minute, for a busy machine
            waiting = dir.exists("waiting");
            if (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (waiting)
            for (int sig : c.signals)
                ::kill(pid, sig);
        // A signal the program handles is delivered before it goes on from its wait for the command.
        dir.write("go", "");
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        ASSERT_TRUE(waiting) << dir.read("screen");
        ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
        EXPECT_EQ(WEXITSTATUS(ws), 0) << dir.read("screen");
        const std::string shown = dir.read("screen");
        EXPECT_FALSE(has(shown, "Termination request")) << shown;
        EXPECT_TRUE(has(shown, "\n ZORAL found 1 CPU core\n Total time was ")) << shown;
        EXPECT_EQ(dir.read("after.kob"), "c1  coor_sys  \n(\n)\n \n") << shown;
    }
}

TEST(SignalsE2E, AnInterruptDuringAnOptimisationAsksAndSStopsTheIteration)
{
    const zoral_test::ScratchDir dir("zoral_signal_optim_");
    dir.write("t.kmd", horn_and_optimisation("100000") + "command object om get_optimum\nquit\n");
    RunningAnalysis run(dir);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), "===> Iteration no.     1,"); })) << run.screen();
    run.send(SIGINT);
    const std::string question =
        " \n Optimisation interrupted by user....\n Press \"S\" to terminate iteration!\n"
        " Press any other key to get kob-file with\n currently best solution and suspend...\n";
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), question); })) << run.screen();
    run.type("S\n");
    const int ws = run.wait_end();
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0) << run.screen();
    const std::string screen = run.screen();
    const std::string after = screen.substr(screen.find(question) + question.size());
    EXPECT_TRUE(has(after, " INFO: Iteration stopped -\n ... due to user interaction!\n")) << after;
    EXPECT_TRUE(has(after, "----- END OF TASKS -----")) << after;
}

// Any other answer to the question saves the best point so far beside the object file, with the
// summary so far, waits for Enter and goes on with the run to its own end.
TEST(SignalsE2E, AnInterruptDuringAnOptimisationSavesTheBestSolutionAndGoesOn)
{
    const zoral_test::ScratchDir dir("zoral_signal_save_");
    dir.write("t.kmd",
              horn_and_optimisation("40") +
                  "files write all horn.kob\ncommand object om get_optimum\nfiles write all after.kob\nquit\n");
    RunningAnalysis run(dir);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), "===> Iteration no.     1,"); })) << run.screen();
    run.send(SIGINT);
    const std::string question =
        " \n Optimisation interrupted by user....\n Press \"S\" to terminate iteration!\n"
        " Press any other key to get kob-file with\n currently best solution and suspend...\n";
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), question); })) << run.screen();
    run.type("\n");
    const std::string go_on = " Press any key to continue optimisation...\n";
    ASSERT_TRUE(run.wait_for([&] { return has(run.screen(), go_on); })) << run.screen();
    std::string screen = run.screen();
    // The question comes at the evaluation after the interrupt; the file carries that iteration.
    const std::string asked = screen.substr(0, screen.find(question));
    const std::size_t at = asked.rfind("===> Iteration no. ");
    ASSERT_NE(at, std::string::npos) << screen;
    const int iteration = std::stoi(asked.substr(at + 19, 5));
    const std::string file = "horn_@iter_" + std::to_string(iteration) + ".kob";
    EXPECT_TRUE(has(screen, question + "Solution saved in " + file + "\n" + go_on)) << screen;
    EXPECT_TRUE(dir.exists(file)) << screen;
    EXPECT_TRUE(dir.exists("optim_summary_@iter_" + std::to_string(iteration) + ".osm")) << screen;
    EXPECT_TRUE(has(dir.read(file), "flare_profile")) << dir.read(file);
    EXPECT_FALSE(dir.exists("after.kob")) << "the run waits for Enter";
    run.type("\n");
    const int ws = run.wait_end();
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0) << run.screen();
    screen = run.screen();
    const std::string after = screen.substr(screen.find(go_on) + go_on.size());
    EXPECT_TRUE(has(after, "===> Iteration no. ")) << "the run went on:\n" << after;
    EXPECT_TRUE(has(after, " INFO: Iteration stopped -\n Max iterations used!\n")) << after;
    EXPECT_TRUE(dir.exists("after.kob"));
}

}  // namespace
