// task_platform_test.cpp — the task log's lines and texts, and the platform services: arguments,
// file times, the interrupt flag.
#include "base/platform/platform.h"
#include "base/platform/scratch_files.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "main/console/task_log.h"
#include "util/task_timing.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace zoral;

TEST(TaskLog, StampsNamesAndCountLines)
{
    EXPECT_EQ(task_time_stamp(false, 2025, 3, 7, 9, 5, 7), fixed_text(" Started at  9:05:07 on March  7, 2025", 60));
    EXPECT_EQ(task_time_stamp(true, 2024, 12, 31, 23, 0, 0),
              fixed_text(" Completed at 23:00:00 on December 31, 2024", 60));

    struct Tidy {
        const char* in;
        const char* out;
    };
    for (const Tidy& t : {Tidy{"far  field   cut", "far field cut"}, Tidy{"get_field (a) tail", "get_field (a)"},
                          Tidy{"plain", "plain"}})
        EXPECT_EQ(std::string(trimmed(task_tidy_name(t.in))), t.out);

    EXPECT_EQ(std::string(trimmed(task_counts_line("Calculating cut No. % of %", {3, 10}))),
              "Calculating cut No. 3 of 10");
    EXPECT_EQ(std::string(trimmed(task_counts_line("Left % and %", {1}))), "Left 1 and");
}

TEST(TaskLog, HeaderOnBeginAgainWithTheNameAndOnlyOnce)
{
    KAV_LSI_RESET_STATE();
    task_log_reset();
    testing::internal::CaptureStdout();
    TASK_BEGIN();
    TASK_SET_NAME("first  name");
    TASK_SET_NAME("second name");  // ignored: the first name stays
    TASK_END();
    TASK_END();
    TASK_TOTAL_TIME();  // not due: the object manager marks it due after a message
    task_log().total_time_due = true;
    TASK_TOTAL_TIME();
    TASK_TOTAL_TIME();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex header(
        R"( ----- TASK No\. 1 -----     Started at [ 12]\d:\d\d:\d\d on [A-Z][a-z]+ [ 123]\d, \d{4})");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 9u) << out;
    EXPECT_EQ(lines[0], " ");
    EXPECT_TRUE(std::regex_match(lines[1], header)) << lines[1];
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[3], " ");
    EXPECT_TRUE(std::regex_match(lines[4], header));
    EXPECT_EQ(lines[5], " ");
    EXPECT_EQ(lines[6], " first name");
    EXPECT_EQ(lines[7], " ");
    EXPECT_TRUE(lines[8].rfind(" Total task time: ", 0) == 0) << lines[8];
    EXPECT_EQ(TASK_NUMBER(), 1);

    testing::internal::CaptureStdout();
    TASK_REPORT_OFF();
    TASK_BEGIN();
    TASK_TOTAL_TIME();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(TASK_NUMBER(), 2);  // still counted
    task_log_reset();
}

// A compute run's total time is counted from its own start, on a clock the test sets: a run that
// ended on an error or a break (and so never reached its end) leaves no earlier start behind for the
// next run to count from.
TEST(TaskLog, AComputeRunCountsItsTimeFromItsOwnStart)
{
    KAV_LSI_RESET_STATE();
    task_log_reset();
    struct Step {
        double at;
        bool ends;  // the run's end (else its start)
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* total;
    };
    const Case cases[] = {
        {"one run", {{1000, false}, {1022, true}}, " Total task time: 22.00 sec"},
        {"after a run that never ended", {{1000, false}, {1100, false}, {1122, true}}, " Total task time: 22.00 sec"},
        {"after two that ended", {{10, false}, {20, true}, {500, false}, {628.5, true}}, " Total task time:  2:08 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        task_log_reset();
        testing::internal::CaptureStdout();
        for (const Step& step : c.steps) {
            task_clock_override(step.at);
            if (step.ends)
                task_compute_run_ended();
            else
                task_compute_run_started();
        }
        task_clock_override(std::nullopt);
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> totals;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(" Total task time:", 0) == 0)
                totals.push_back(std::string(trimmed(l)));
        ASSERT_FALSE(totals.empty()) << out;
        EXPECT_EQ(totals.back(), std::string(trimmed(c.total))) << out;
    }
    task_log_reset();
}

TEST(Platform, LongArgumentsComeBackWhole)
{
    std::string long_arg = "  " + std::string(600, 'a') + "  ";
    std::string prog = "zoral-analysis";
    char* argv[] = {prog.data(), long_arg.data()};
    platform_set_args(2, argv);
    EXPECT_EQ(ARG_COUNT(), 2);
    std::optional<std::string> arg;
    GET_ARG(1, arg);
    EXPECT_EQ(*arg, std::string(600, 'a'));
}

TEST(Platform, ModifiedTimeIsZeroForAMissingFileAndMovesWhenTouched)
{
    const auto path = std::filesystem::temp_directory_path() / ("zoral_mtime_" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    EXPECT_EQ(FILE_MODIFIED_TIME(path.string()), 0);
    std::ofstream(path) << "a";
    const long long first = FILE_MODIFIED_TIME(path.string());
    EXPECT_GT(first, 0);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_NE(FILE_MODIFIED_TIME(path.string()), first);
    std::filesystem::remove(path);
}

TEST(Platform, InterruptOnlySetsTheFlag)
{
    INSTALL_SIGNAL_HANDLERS(true, false, true);
    platform_listen_for_interrupt(true);
    ::raise(SIGINT);
    EXPECT_TRUE(user_interrupt().load());
    platform_listen_for_interrupt(false);
    EXPECT_FALSE(user_interrupt().load());
    bool failed = true;
    RUN_SYSTEM_COMMAND("exit 3", failed);  // the command's own exit code is not a failure
    EXPECT_FALSE(failed);
}

// Files entered in the scratch table go with the program; a file forgotten again stays.
TEST(PlatformDeathTest, FatalSignalRemovesTheScratchFilesStillEntered)
{
    const auto dir = std::filesystem::temp_directory_path();
    const auto entered = dir / ("zoral_scratch_a_" + std::to_string(::getpid()));
    const auto forgotten = dir / ("zoral_scratch_b_" + std::to_string(::getpid()));
    std::ofstream(entered) << "a";
    std::ofstream(forgotten) << "b";
    EXPECT_EXIT(
        {
            platform_set_abort_texts("ZORAL", false);
            INSTALL_SIGNAL_HANDLERS(true, false, true);
            scratch_register(entered.string());
            scratch_register(forgotten.string());
            scratch_unregister(forgotten.string());
            ::raise(SIGSEGV);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_FALSE(std::filesystem::exists(entered));
    EXPECT_TRUE(std::filesystem::exists(forgotten));
    std::filesystem::remove(forgotten);
}

TEST(PlatformDeathTest, FatalSignalEndsWithTheNotice)
{
    EXPECT_EXIT(
        {
            platform_set_abort_texts("ZORAL", false);
            INSTALL_SIGNAL_HANDLERS(true, false, true);
            ::raise(SIGFPE);
        },
        testing::ExitedWithCode(1), "");
}

// A task of three frequencies, each of two beams, on a clock the test moves: 2 s of set-up, then
// 10 s per frequency. After each frequency but the last the task log estimates the whole task from
// the steps so far; steps of the inner loop and the last step show nothing.
TEST(TaskLog, TimedLoopsEstimateTheTaskAfterEachOuterStep)
{
    KAV_LSI_RESET_STATE();
    task_log_reset();
    task_clock_override(100.0);
    testing::internal::CaptureStdout();
    TASK_BEGIN();
    (void)testing::internal::GetCapturedStdout();  // the header
    testing::internal::CaptureStdout();
    int status = 0;
    double now = 102.0;
    for (int f = 1; f <= 3; ++f) {
        task_clock_override(now);
        TASK_LOOP_BEGIN(f, f, 3, status, "Freq.");
        EXPECT_EQ(status, 0);
        for (int b = 1; b <= 2; ++b) {
            TASK_LOOP_BEGIN(b, b, 2, status, "Beams");
            now += 5.0;
            task_clock_override(now);
            TASK_LOOP_STEP(status);
            EXPECT_EQ(status, 0);
        }
        TASK_LOOP_STEP(status);
        EXPECT_EQ(status, 0);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    task_clock_override(std::nullopt);
    // After frequency 1 (at 12 s): 2 s set-up + 10 s + 2 x 10 s to come = 32 s, 20 s remaining;
    // after frequency 2 (at 22 s): 2 + 10 + 10 + 10 = 32 s, 10 s remaining.
    EXPECT_EQ(out,
              " Estimated task time: 32.00 sec, Estimated remaining time: 20.00 sec\n"
              " Estimated task time: 32.00 sec, Estimated remaining time: 10.00 sec\n");
    EXPECT_EQ(task_depth(), 1);  // every step ended: the task is current again
}

TEST(TaskLog, ALoopLeftAfterAFailedStepShowsNoEstimate)
{
    KAV_LSI_RESET_STATE();
    task_log_reset();
    task_clock_override(100.0);
    testing::internal::CaptureStdout();
    TASK_BEGIN();
    (void)testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    int status = 0;
    TASK_LOOP_BEGIN(1, 1, 3, status, "Freq.");
    task_clock_override(110.0);
    TASK_LOOP_STEP(status);  // the step's computation failed: the loop is left here
    const std::string out = testing::internal::GetCapturedStdout();
    task_clock_override(std::nullopt);
    EXPECT_EQ(out, "");
    // The next task starts afresh: its first step shows nothing of the abandoned loop.
    testing::internal::CaptureStdout();
    TASK_BEGIN();
    (void)testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    TASK_LOOP_BEGIN(1, 1, 2, status, "Freq.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    TASK_LOOP_STEP(status);
}
