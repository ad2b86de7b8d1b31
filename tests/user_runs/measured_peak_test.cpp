// measured_peak_test.cpp — the largest resident size a measured run reports is the program's own,
// however large the test process that starts it has grown before: the memory tests compare it with
// an estimate, and they run in one process after tests that read large files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis_run.h"

using namespace zoral_test;

TEST(MeasuredPeak, IsTheProgramsOwnAfterTheTestProcessGrew)
{
    // 400 MB made resident in this process and given back, as an earlier test that read a large
    // file leaves it: its peak stays at 400 MB and more.
    {
        constexpr std::size_t kBytes = 400u << 20;
        const std::unique_ptr<char[]> block(new char[kBytes]);
        std::memset(block.get(), 1, kBytes);
        volatile char keep = block[kBytes - 1];
        (void)keep;
    }
    ScratchDir dir("zoral_measured_peak_");
    dir.write("t.kmd", "calculate 6*7 dummy 0\nquit\n");
    const Measured m = run_measured(dir.path(), {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(m.run.exit_status, 0) << m.run.out;
    EXPECT_GT(m.max_rss_kb, 0);
    EXPECT_LT(m.max_rss_kb, 100 * 1024) << "kB at the peak of a program that computes 6*7";
}
