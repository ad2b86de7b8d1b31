// address_limits_test.cpp — zoral-analysis under the address-space limits a batch system sets
// ("ulimit -v", RLIMIT_AS): a limit it cannot start in is refused at once with the least limit it
// needs, before any file is written. Each run has a deadline: it catches a program that spins, not
// a slow machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

constexpr double kDeadlineSeconds = 300;

RunResult run_limited(const ScratchDir& dir, long long limit, int threads)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=" + std::to_string(threads), "OMP_WAIT_POLICY=passive"};
    options.address_space_limit = limit;
    options.deadline_seconds = kDeadlineSeconds;
    return run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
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
