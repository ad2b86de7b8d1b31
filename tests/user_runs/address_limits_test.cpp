// address_limits_test.cpp — zoral-analysis under the address-space limits a batch system sets
// ("ulimit -v", RLIMIT_AS): a limit it cannot start one thread in is refused at once with the least
// limit it needs, before any file is written; a limit that holds the start of fewer threads than
// asked for starts on those and says so; an analysis the limit cannot hold is refused with its
// estimate before its work, the earlier results kept, and one that fewer threads fit runs on those;
// under no limit does a run wait for ever for memory, end by a signal or end without a message.
// Each run has a deadline: it catches a program that spins, not a slow machine.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

constexpr double kDeadlineSeconds = 300;

std::string example_objects()
{
    return read_text(fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn.zoral_data" / "geometry.kob");
}

RunResult run_limited(const ScratchDir& dir, long long limit, int threads, double deadline = kDeadlineSeconds)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=" + std::to_string(threads), "OMP_WAIT_POLICY=passive"};
    options.address_space_limit = limit;
    options.deadline_seconds = deadline;
    return run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
}

// The error reports of a screen as one text, as the screen breaks their lines.
std::string joined_reports(const std::string& screen)
{
    std::string joined;
    for (const std::string& line : lines(error_reports(screen)))
        joined += (joined.empty() ? "" : " ") + line.substr(line.rfind(' ', 0) == 0 ? 1 : 0);
    return joined;
}

// "<n>" of "... the program needs at least <n> MB ..." in bytes; -1 when missing.
long long start_need(const std::string& screen)
{
    static const std::regex need("needs at least ([0-9]+) MB");
    std::smatch m;
    return std::regex_search(screen, m, need) ? std::stoll(m[1]) * 1'000'000 : -1;
}

// What the program says its start needs on one thread and on `threads` threads, in bytes, as it
// names them itself: refused on one thread under 300 MB, and started on one thread under the least
// limit one thread needs (it then names what all of them would need). -1 when it does not say.
struct StartNeeds {
    long long one = -1, all = -1;
};
StartNeeds start_needs(int threads)
{
    const ScratchDir probe("zoral_start_needs_");
    probe.write("t.kmd", "quit\n");
    StartNeeds needs;
    needs.one = start_need(run_limited(probe, 300'000'000, 1).out);
    needs.all = threads > 1 && needs.one > 0 ? start_need(run_limited(probe, needs.one, threads).out) : needs.one;
    return needs;
}

// A results file without the moment it was written.
std::string without_date(const std::string& text)
{
    return std::regex_replace(text, std::regex("<DateTime>[^<]*</DateTime>"), "");
}

// The example horn with its outside and additional_modes 81 (108 modes) over ten frequencies from
// 14 to 16 GHz.
const std::string kTenFrequencies =
    "files read all geometry.kob\n"
    "command object f15 set ( frequency_range : struct( start_frequency : 14 GHz, end_frequency : 16 GHz, "
    "number_of_frequencies : 10 ) )\n"
    "command object horn1 set ( exterior_analysis : on, additional_modes : 81 )\n"
    "command object horn1 get_modes\nquit\n";

// The results of kTenFrequencies on one thread without a limit, made once.
const std::string& one_thread_results()
{
    static const std::string results = [] {
        const ScratchDir serial("zoral_analysis_threads_");
        serial.write("geometry.kob", example_objects());
        serial.write("t.kmd", kTenFrequencies);
        const RunResult one = run_limited(serial, -1, 1);
        EXPECT_EQ(one.exit_status, 0) << one.out;
        return without_date(serial.read("horn1.edi"));
    }();
    return results;
}

}  // namespace

// The example horn analysis under limits below what the program's start maps on one thread (its
// libraries, the linear-algebra library's buffers and the heap): the linear-algebra library would
// wait for ever for a buffer before the first line. The start is refused at once with the least
// limit it needs, whatever the threads asked for (a start that one thread fits takes fewer), and
// no file is written.
TEST(AddressLimits, ALimitTooSmallToStartInIsRefusedAtOnce)
{
    struct Row {
        const char* name;
        int threads;
        long long limit;
    };
    const Row rows[] = {{"300 MB on one thread", 1, 300'000'000},
                        {"300 MB on three threads", 3, 300'000'000},
                        {"150 MB on fifteen threads", 15, 150'000'000}};
    static const std::regex need("needs at least ([0-9]+) MB");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScratchDir dir("zoral_start_limit_");
        dir.write("t.kmd", read_text(fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn_analysis.kmd"));
        const RunResult r = run_limited(dir, row.limit, row.threads);
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(std::regex_replace(r.out, need, "needs at least <n> MB"),
                  "zoral-analysis: Cannot start within the address-space limit of " +
                      std::to_string(row.limit / 1'000'000) +
                      " MB: on 1 thread the program needs at least <n> MB (ulimit -v, prlimit --as)\n");
        std::smatch at_least;
        ASSERT_TRUE(std::regex_search(r.out, at_least, need)) << r.out;
        EXPECT_GT(std::stod(at_least[1]) * 1e6, static_cast<double>(row.limit));
        for (const char* name : {"t.out", "t.log", "horn.stp", "horn.kob"})
            EXPECT_FALSE(dir.exists(name)) << name;
    }
}

// The example horn at 108 modes (additional_modes 81) on three threads, over three frequencies with
// its outside, under limits from one that leaves less than the analysis needs to one that holds
// it: the analysis is refused before its work with its estimate, the results of an earlier run
// byte for byte, or it runs to its end. No run waits for ever, ends by a signal or fails without
// a message; an allocation that fails all the same ends the command with the memory message. The
// limits lie above what the program says its start needs on one thread.
TEST(AddressLimits, AnAnalysisIsRefusedBeforeItsWorkOrRunsToItsEnd)
{
    // A run the limit holds on fewer threads takes those (the rows of 108 modes); one that one
    // thread cannot hold either is refused (the rows of 427 modes, which would take minutes).
    struct Row {
        long long above_start;  // the limit less the start's need on one thread
        int additional_modes;
    };
    const Row rows[] = {
        {150'000'000, 400}, {300'000'000, 400}, {60'000'000, 81}, {300'000'000, 81}, {1'000'000'000, 81}};
    const long long need = start_needs(1).one;
    ASSERT_GT(need, 0);
    // Refused at the set of the modes (their core alone does not fit), once the interior is meshed,
    // or once the outside is too; "on 1 thread" when the start took more.
    static const std::regex refused(
        "The analysis needs about [0-9.]+ [MG]B of memory for ((82|401) modes \\(additional_modes "
        "(81|400)\\)|(108|427) "
        "modes \\(additional_modes (81|400)(, aperture radius 25 mm\\) and 72 modules|\\), 72 modules, 160 exterior "
        "elements \\(exterior_segmentation_accuracy 15\\) and 3 frequencies \\(number_of_frequencies\\))( on 1 "
        "thread)?), more than the [0-9.]+ [MG]B available");
    int refusals = 0, completed = 0;
    const std::string earlier = "results of an earlier run\n";
    for (const Row& row : rows) {
        const long long limit = need + row.above_start;
        SCOPED_TRACE("limit " + std::to_string(limit / 1'000'000) + " MB, additional_modes " +
                     std::to_string(row.additional_modes));
        const ScratchDir dir("zoral_analysis_limit_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd",
                  "files read all geometry.kob\n"
                  "command object horn1 set ( exterior_analysis : on, additional_modes : " +
                      std::to_string(row.additional_modes) +
                      " )\n"
                      "command object horn1 get_modes\nquit\n");
        for (const char* name : {"horn1.edi", "horn1.bin"})
            dir.write(name, earlier);
        const RunResult r = run_limited(dir, limit, 3);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        ASSERT_GE(r.exit_status, 0) << "ended by a signal:\n" << r.out;
        EXPECT_EQ(leftover_files(dir), std::vector<std::string>{});
        const std::string joined = joined_reports(r.out);
        std::printf("limit %lld MB: exit status %d after %.1f s\n", limit / 1'000'000, r.exit_status, r.seconds);
        if (r.exit_status == 0) {
            ++completed;
            EXPECT_NE(dir.read("horn1.edi"), earlier);
            EXPECT_NE(r.out.find("----- END OF TASKS -----"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1);
        if (std::regex_search(joined, refused)) {
            ++refusals;
            // Refused before its work: no return loss was computed, the earlier results stand.
            EXPECT_EQ(r.out.find("Return loss"), std::string::npos) << r.out;
            for (const char* name : {"horn1.edi", "horn1.bin"})
                EXPECT_EQ(dir.read(name), earlier) << name;
        } else {
            EXPECT_TRUE(joined.find("Insufficient memory") != std::string::npos ||
                        joined.find("Could not allocate memory") != std::string::npos)
                << r.out;
        }
    }
    EXPECT_GE(refusals, 1);
    EXPECT_GE(completed, 1);
}

// The example horn at 30 GHz alone with exterior_segmentation_accuracy 108: the outside dominates
// the run (its matrix of order 4314 and the rule tables of its 4316 half-elements), and on one
// thread under a limit of 875 MB the peak does not fit. The estimate counts what the outside holds,
// so the run is refused before its work with it, rather than failing after its matrix fill.
TEST(AddressLimits, AnOutsideThatDoesNotFitIsRefusedBeforeItsWork)
{
    const ScratchDir dir("zoral_exterior_limit_");
    dir.write("geometry.kob", example_objects());
    dir.write("t.kmd",
              "files read all geometry.kob\n"
              "command object f30 create frequency\n"
              "command object f30 set ( frequency_list : sequence(30 GHz) )\n"
              "command object horn1 set ( frequency : ref(f30), exterior_analysis : on, "
              "exterior_segmentation_accuracy : 108 )\n"
              "command object horn1 get_modes\nquit\n");
    const RunResult r = run_limited(dir, 875'000'000, 1);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::string joined = joined_reports(r.out);
    static const std::regex refused(
        "^ERROR: Message from object horn1 The analysis needs about ([0-9]+) MB of memory for 51 modes "
        "\\(additional_modes 0\\), 72 modules, 2158 exterior elements \\(exterior_segmentation_accuracy 108\\) and 1 "
        "frequencies \\(number_of_frequencies\\), more than the ([0-9]+) MB available Command file t.kmd line 5 +"
        "ERROR: Message from object horn1 Not able to execute message. Command file t.kmd line 5");
    std::smatch sizes;
    ASSERT_TRUE(std::regex_search(joined, sizes, refused)) << joined;
    EXPECT_GT(std::stod(sizes[1]), std::stod(sizes[2]));
    EXPECT_EQ(r.out.find("Return loss"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Computing exterior"), std::string::npos) << r.out;
}

// The example horn with additional_modes 400 on fifteen threads under a limit 300 MB above what the
// program's start needs on one thread: the start takes the threads that limit holds (fewer than
// fifteen) and leaves too little for even one thread of the run, which is refused before its work,
// naming what it would have had: the 427 modes of its 25 mm aperture and the 72 modules of its
// mesh (not the modules the sections make before uniform ones are merged), on 1 thread.
TEST(AddressLimits, ARefusalNamesTheModesAndModulesTheRunWouldHave)
{
    const ScratchDir dir("zoral_modes_limit_");
    dir.write("geometry.kob", example_objects());
    dir.write("t.kmd",
              "files read all geometry.kob\n"
              "command object horn1 set ( additional_modes : 400 )\n"
              "command object horn1 get_modes\nquit\n");
    const long long need = start_needs(1).one;
    ASSERT_GT(need, 0);
    const RunResult r = run_limited(dir, need + 300'000'000, 15);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::string joined = joined_reports(r.out);
    static const std::regex refused(
        "^ERROR: Message from object horn1 The analysis needs about [0-9.]+ [MG]B of memory for 427 modes "
        "\\(additional_modes 400, aperture radius 25 mm\\) and 72 modules on 1 thread, more than the [0-9.]+ [MG]B "
        "available "
        "Command file t.kmd line 3 +ERROR: Message from object horn1 Not able to execute message. Command file "
        "t.kmd line 3");
    EXPECT_TRUE(std::regex_search(joined, refused)) << joined;
    EXPECT_EQ(r.out.find("Return loss"), std::string::npos) << r.out;
}

// An analysis of ten frequencies whose estimate on the threads the run has exceeds what the limit
// leaves, but which fewer threads fit, runs on the most threads that fit and says so with both
// thread counts and the estimate it did not take; its results are those of a run on one thread.
// The limits hold what the program says its start needs on four threads, so that the start takes
// them all.
TEST(AddressLimits, ARunThatFewerThreadsFitTakesThemAndSaysSo)
{
    const long long need = start_needs(4).all;
    ASSERT_GT(need, 0);
    static const std::regex fewer(
        "Threads +: ([1-3]) \\(on 4 threads the analysis would need about [0-9.]+ [MG]B of "
        "memory, more than the [0-9.]+ [MG]B available\\)");
    int on_fewer = 0;
    for (const long long extra : {0LL, 60'000'000LL, 130'000'000LL, 200'000'000LL}) {
        SCOPED_TRACE("limit " + std::to_string((need + extra) / 1'000'000) + " MB");
        const ScratchDir dir("zoral_analysis_threads_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd", kTenFrequencies);
        const RunResult r = run_limited(dir, need + extra, 4);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_NE(r.out.find(" ZORAL found  4 CPU cores\n"), std::string::npos) << r.out;
        std::smatch m;
        if (r.exit_status == 0 && std::regex_search(r.out, m, fewer)) {
            ++on_fewer;
            EXPECT_EQ(without_date(dir.read("horn1.edi")), one_thread_results());
        }
        EXPECT_EQ(r.exit_status, 0) << r.out;
    }
    EXPECT_GE(on_fewer, 1);
}

// A limit that holds the start of one thread but not of all those asked for: the start takes the
// most threads whose start it holds and says so under the core line, naming the threads asked for,
// what their start needs and the limit; the analysis then runs on the threads it fits, to its end,
// and its results are those of a run on one thread. The limits come from what the program says its
// start needs on one thread, so that they hold on any machine: 60 MB above it leaves no room for a
// second thread's buffer and stack, 300 MB room for two more.
TEST(AddressLimits, AStartThatHoldsFewerThreadsTakesThemAndSaysSo)
{
    struct Row {
        int threads;
        long long above_start;  // the limit less the start's need on one thread
    };
    const Row rows[] = {{4, 60'000'000}, {4, 300'000'000}, {15, 300'000'000}};
    // What each further thread needs: its linear-algebra buffer (128 MiB and the allocator's page)
    // and its stack, the soft stack limit the program inherits (32 MiB where it is unlimited).
    rlimit stack{};
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &stack), 0);
    const double per_thread =
        128.0 * 1024 * 1024 + 64.0 * 1024 + 4096.0 +
        (stack.rlim_cur == RLIM_INFINITY ? 32.0 * 1024 * 1024 : static_cast<double>(stack.rlim_cur));
    for (const Row& row : rows) {
        const int taken = 1 + static_cast<int>(static_cast<double>(row.above_start) / per_thread);
        const StartNeeds needs = start_needs(row.threads);
        ASSERT_GT(needs.one, 0);
        ASSERT_GT(needs.all, needs.one);
        const long long limit = needs.one + row.above_start;
        SCOPED_TRACE(std::to_string(row.threads) + " threads under " + std::to_string(limit / 1'000'000) + " MB");
        const ScratchDir dir("zoral_start_threads_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd", kTenFrequencies);
        const RunResult r = run_limited(dir, limit, row.threads);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.exit_status, 0) << r.out;
        char core[32];
        std::snprintf(core, sizeof core, "%3d", taken);
        const std::string lines_taken =
            std::string(" ZORAL found") + (taken == 1 ? " 1 CPU core" : std::string(core) + " CPU cores") +
            "\n Threads                     : " + std::to_string(taken) + " (on " + std::to_string(row.threads) +
            " threads the program needs at least " + std::to_string(needs.all / 1'000'000) +
            " MB to start, more than the address-space limit of " + std::to_string(limit / 1'000'000) + " MB)\n";
        EXPECT_NE(r.out.find(lines_taken), std::string::npos) << lines_taken << r.out;
        EXPECT_NE(dir.read("t.out").find(lines_taken.substr(1)), std::string::npos) << dir.read("t.out");
        EXPECT_EQ(without_date(dir.read("horn1.edi")), one_thread_results());
    }
}

// Eight threads asked for under a limit that four asked for hold run too: the start takes the
// threads it holds and maps the linear-algebra buffers of none but the first, and the analysis
// fits its threads in what is left, so that asking for more threads never refuses what fewer run.
// The limit holds the start of four threads and 150 MB, not the start of eight.
TEST(AddressLimits, MoreThreadsAskedForRunWhereFewerDo)
{
    const StartNeeds needs = start_needs(8);
    const long long limit = start_needs(4).all + 150'000'000;
    ASSERT_GT(needs.one, 0);
    ASSERT_GT(needs.all, limit);
    for (const int threads : {4, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads under " + std::to_string(limit / 1'000'000) + " MB");
        const ScratchDir dir("zoral_more_threads_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd", kTenFrequencies);
        const RunResult r = run_limited(dir, limit, threads);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
        EXPECT_EQ(without_date(dir.read("horn1.edi")), one_thread_results());
    }
}

// The example horn at 216 modes (additional_modes 189) with its outside over its three frequencies,
// eight or six threads asked for under limits of 1500 to 2000 MB: the start takes them all, the
// analysis takes only threads its peak fits beside their buffers, whichever way the sweep then
// runs (the frequencies side by side, or one at a time with their modules side by side), and runs to
// its end with the results of one thread; no allocation fails after the work began. The thread
// count is what OMP_NUM_THREADS asks for, not the machine's cores.
TEST(AddressLimits, EightThreadsAskedForUnder1500MBTakeTheThreadsThatFitAndRun)
{
    const std::string kmd =
        "files read all geometry.kob\n"
        "command object f15 set ( frequency_range : struct( start_frequency : 14 GHz, end_frequency : 16 GHz, "
        "number_of_frequencies : 3 ) )\n"
        "command object horn1 set ( exterior_analysis : on, additional_modes : 189 )\n"
        "command object horn1 get_modes\nquit\n";
    const ScratchDir serial("zoral_analysis_threads_");
    serial.write("geometry.kob", example_objects());
    serial.write("t.kmd", kmd);
    const RunResult one = run_limited(serial, -1, 1);
    ASSERT_EQ(one.exit_status, 0) << one.out;
    const std::string results = without_date(serial.read("horn1.edi"));
    struct Row {
        int threads;
        long long limit;
    };
    const Row rows[] = {{8, 1'500'000'000}, {6, 1'500'000'000}, {8, 2'000'000'000}};
    static const std::regex fewer("Threads +: ([1-7]) \\(on ([68]) threads the analysis would need about");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.threads) + " threads under " + std::to_string(row.limit / 1'000'000) + " MB");
        const ScratchDir dir("zoral_analysis_threads_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd", kmd);
        const RunResult r = run_limited(dir, row.limit, row.threads);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Could not allocate memory"), std::string::npos) << r.out;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(r.out, m, fewer)) << r.out;
        if (m.size() > 2) {
            EXPECT_EQ(std::stoi(m[2]), row.threads);
        }
        EXPECT_EQ(without_date(dir.read("horn1.edi")), results);
    }
}

// The example horn with additional_modes 400 (427 modes) over thirty frequencies on four threads,
// under a limit that holds what one thread needs and half as much again, but not what four need:
// the run takes the threads that fit, says so, and analyses every frequency. The limit comes from
// the program's own refusal of the run on one thread under a smaller limit, so that it holds on any
// machine. It takes about half an hour: run it with --gtest_also_run_disabled_tests.
TEST(AddressLimits, DISABLED_ThirtyFrequenciesOf427ModesRunOnTheThreadsALimitHolds)
{
    const std::string kmd =
        "files read all geometry.kob\n"
        "command object f15 set ( frequency_range : struct( start_frequency : 14 GHz, end_frequency : 16 GHz, "
        "number_of_frequencies : 30 ) )\n"
        "command object horn1 set ( exterior_analysis : on, additional_modes : 400 )\n"
        "command object horn1 get_modes\nquit\n";
    const ScratchDir probe("zoral_analysis_threads_");
    probe.write("geometry.kob", example_objects());
    probe.write("t.kmd", kmd);
    const StartNeeds needs = start_needs(4);
    const long long need = needs.all, need_one = needs.one;
    ASSERT_GT(need, 0);
    ASSERT_GT(need_one, 0);
    // On one thread under its start's need and 300 MB, more than the mesh needs and less than the
    // run: refused with the one thread's estimate and what the limit leaves beside the program.
    const std::string refusal = joined_reports(run_limited(probe, need_one + 300'000'000, 1).out);
    static const std::regex sizes(
        "needs about ([0-9.]+) ([MG])B of memory for 427 modes .*72 modules, more than the ([0-9.]+) ([MG])B "
        "available");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refusal, m, sizes)) << refusal;
    const auto bytes = [](const std::string& value, const std::string& unit) {
        return std::stod(value) * (unit == "G" ? 1e9 : 1e6);
    };
    const double one_thread = bytes(m[1], m[2]), left = bytes(m[3], m[4]);
    // What four threads map at the start beside the one thread's, and room for one and a half
    // threads' run.
    const long long limit = need + 300'000'000 + static_cast<long long>(1.5 * one_thread - left);

    const ScratchDir dir("zoral_analysis_threads_");
    dir.write("geometry.kob", example_objects());
    dir.write("t.kmd", kmd);
    const RunResult r = run_limited(dir, limit, 4, 4 * 3600.0);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    static const std::regex fewer(
        "Threads +: ([1-3]) \\(on 4 threads the analysis would need about [0-9.]+ [MG]B of "
        "memory, more than the [0-9.]+ [MG]B available\\)");
    EXPECT_TRUE(std::regex_search(r.out, m, fewer)) << r.out;
    std::printf("limit %lld MB: %s\n", limit / 1'000'000, m.size() > 0 ? m[0].str().c_str() : "no thread line");
    // Each frequency ends with the return loss of the horn joined to its outside.
    std::size_t frequencies = 0;
    for (std::size_t at = r.out.find("72/72+ext"); at != std::string::npos; at = r.out.find("72/72+ext", at + 1))
        ++frequencies;
    EXPECT_EQ(frequencies, 30u) << r.out;
}
