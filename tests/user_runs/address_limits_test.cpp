// address_limits_test.cpp — zoral-analysis under the address-space limits a batch system sets
// ("ulimit -v", RLIMIT_AS): a limit it cannot start in is refused at once with the least limit it
// needs, before any file is written; an analysis the limit cannot hold is refused with its
// estimate before its work, the earlier results kept; under no limit does a run wait for ever for
// memory, end by a signal or end without a message. Each run has a deadline: it catches a program
// that spins, not a slow machine.
#include <gtest/gtest.h>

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

}  // namespace

// The example horn analysis under limits below what the program's start maps (its libraries, and
// for each thread the linear-algebra library's buffers, a stack and an arena): the linear-algebra
// library would wait for ever for a buffer before the first line. The start is refused at once
// with the least limit it needs, and no file is written.
TEST(AddressLimits, ALimitTooSmallToStartInIsRefusedAtOnce)
{
    struct Row {
        const char* name;
        int threads;
        long long limit;
        const char* message;
    };
    const Row rows[] = {
        {"300 MB on one thread", 1, 300'000'000,
         "zoral-analysis: Cannot start within the address-space limit of 300 MB: on 1 thread the program needs "
         "at least <n> MB (ulimit -v, prlimit --as)\n"},
        {"600 MB on three threads", 3, 600'000'000,
         "zoral-analysis: Cannot start within the address-space limit of 600 MB: on 3 threads the program needs "
         "at least <n> MB (ulimit -v, prlimit --as); fewer threads (OMP_NUM_THREADS) need less\n"},
    };
    static const std::regex need("needs at least ([0-9]+) MB");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScratchDir dir("zoral_start_limit_");
        dir.write("t.kmd", read_text(fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn_analysis.kmd"));
        const RunResult r = run_limited(dir, row.limit, row.threads);
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(std::regex_replace(r.out, need, "needs at least <n> MB"), row.message);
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
// a message; an allocation that fails all the same ends the command with the memory message.
TEST(AddressLimits, AnAnalysisIsRefusedBeforeItsWorkOrRunsToItsEnd)
{
    // A run the limit holds on fewer threads takes those (the rows of 108 modes); one that one
    // thread cannot hold either is refused (the rows of 427 modes, which would take minutes).
    struct Row {
        long long limit;
        int additional_modes;
    };
    const Row rows[] = {
        {1'000'000'000, 400}, {1'150'000'000, 400}, {1'000'000'000, 81}, {1'300'000'000, 81}, {2'000'000'000, 81}};
    // Refused once the interior is meshed, or once the outside is too.
    static const std::regex refused(
        "The analysis needs about [0-9.]+ [MG]B of memory for (108|427) modes \\(additional_modes (81|400)(, aperture "
        "radius 25 mm\\) and 72 modules|\\), 72 modules, 160 exterior elements \\(exterior_segmentation_accuracy 15\\) "
        "and 3 frequencies \\(number_of_frequencies\\)) on 1 thread, more than the [0-9.]+ [MG]B available");
    int refusals = 0, completed = 0;
    const std::string earlier = "results of an earlier run\n";
    for (const Row& row : rows) {
        const long long limit = row.limit;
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

// The example horn with additional_modes 400 on fifteen threads under a limit of 3.6 GB, which
// leaves too little beside the threads' start for even one thread of the run: it is refused before
// its work, naming what it would have had: the 427 modes of its 25 mm aperture and the 72 modules
// of its mesh (not the modules the sections make before uniform ones are merged), on 1 thread.
TEST(AddressLimits, ARefusalNamesTheModesAndModulesTheRunWouldHave)
{
    const ScratchDir dir("zoral_modes_limit_");
    dir.write("geometry.kob", example_objects());
    dir.write("t.kmd",
              "files read all geometry.kob\n"
              "command object horn1 set ( additional_modes : 400 )\n"
              "command object horn1 get_modes\nquit\n");
    const RunResult r = run_limited(dir, 3'600'000'000, 15);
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

namespace {

// "<n>" of "... the program needs at least <n> MB ..." in bytes; -1 when missing.
long long start_need(const std::string& screen)
{
    static const std::regex need("needs at least ([0-9]+) MB");
    std::smatch m;
    return std::regex_search(screen, m, need) ? std::stoll(m[1]) * 1'000'000 : -1;
}

// A results file without the moment it was written.
std::string without_date(const std::string& text)
{
    return std::regex_replace(text, std::regex("<DateTime>[^<]*</DateTime>"), "");
}

}  // namespace

// An analysis of ten frequencies whose estimate on the threads the run has exceeds what the limit
// leaves, but which fewer threads fit, runs on the most threads that fit and says so with both
// thread counts and the estimate it did not take; its results are those of a run on one thread.
// The limits lie above what the program's start maps on four threads, which it names itself.
TEST(AddressLimits, ARunThatFewerThreadsFitTakesThemAndSaysSo)
{
    const std::string kmd =
        "files read all geometry.kob\n"
        "command object f15 set ( frequency_range : struct( start_frequency : 14 GHz, end_frequency : 16 GHz, "
        "number_of_frequencies : 10 ) )\n"
        "command object horn1 set ( exterior_analysis : on, additional_modes : 81 )\n"
        "command object horn1 get_modes\nquit\n";
    const ScratchDir probe("zoral_analysis_threads_");
    probe.write("geometry.kob", example_objects());
    probe.write("t.kmd", kmd);
    const long long need = start_need(run_limited(probe, 300'000'000, 4).out);
    ASSERT_GT(need, 0);

    const ScratchDir serial("zoral_analysis_threads_");
    serial.write("geometry.kob", example_objects());
    serial.write("t.kmd", kmd);
    const RunResult one = run_limited(serial, -1, 1);
    ASSERT_EQ(one.exit_status, 0) << one.out;

    static const std::regex fewer(
        "Threads +: ([1-3]) \\(on 4 threads the analysis would need about [0-9.]+ [MG]B of "
        "memory, more than the [0-9.]+ [MG]B available\\)");
    int on_fewer = 0;
    for (const long long extra : {60'000'000LL, 90'000'000LL, 130'000'000LL, 180'000'000LL}) {
        SCOPED_TRACE("limit " + std::to_string((need + extra) / 1'000'000) + " MB");
        const ScratchDir dir("zoral_analysis_threads_");
        dir.write("geometry.kob", example_objects());
        dir.write("t.kmd", kmd);
        const RunResult r = run_limited(dir, need + extra, 4);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timed_out) << r.out;
        std::smatch m;
        if (r.exit_status == 0 && std::regex_search(r.out, m, fewer)) {
            ++on_fewer;
            EXPECT_EQ(without_date(dir.read("horn1.edi")), without_date(serial.read("horn1.edi")));
        }
        EXPECT_EQ(r.exit_status, 0) << r.out;
    }
    EXPECT_GE(on_fewer, 1);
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
    const long long need = start_need(run_limited(probe, 300'000'000, 4).out);
    const long long need_one = start_need(run_limited(probe, 200'000'000, 1).out);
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
