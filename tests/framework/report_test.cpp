// report_test.cpp — out-file reports: the pattern chart and the data-file error echo.
#include <gtest/gtest.h>

#include <numbers>

#include "base/report/kav_lsi.h"
#include "framework/report/data_file_error.h"
#include "framework/report/pattern_chart.h"
#include "test_support.h"
#include "util/file_units.h"

namespace zoral {
namespace {

// Runs fn with the out file open and returns what it holds.
std::string out_file_of(const std::function<void()>& fn)
{
    test::reset_messages();
    // temp_dir gives one directory per test, so a second call in the same test opens the same two
    // paths again.
    const std::string dir = test::temp_dir();
    lsi().log_file_name = dir + "/t.log";
    lsi().out_file_name = dir + "/t.out";
    int status = 0;
    KAV_LSI_OPEN_FILES(status);
    EXPECT_EQ(status, 0);
    ::testing::internal::CaptureStdout();
    // Console output is captured and dropped. GoogleTest allows one stdout capture at a time, so
    // fn must not start another, for example through reports_of.
    fn();
    ::testing::internal::GetCapturedStdout();
    // Closed before reading, since text still buffered in an open file could be missing from the
    // result.
    KAV_LSI_CLOSE_FILES();
    return test::read_file(dir + "/t.out");
}

TEST(PatternChart, LevelsAndPhases)
{
    double amp = 0, phase = 0;
    CPLX_AMP_PHASE({0, 1}, amp, phase);
    EXPECT_DOUBLE_EQ(amp, 1.0);
    EXPECT_DOUBLE_EQ(phase, 90.0);
    // Zero has no logarithm, so a fixed -999.99 stands for its level.
    CPLX_DB_PHASE({0, 0}, amp, phase);
    EXPECT_DOUBLE_EQ(amp, -999.99);
    EXPECT_EQ(phase, 0.0);
    // 20*log10(2e10) is about 206 dB, so 200 is a cap; the true phase, about 3e-9 degrees, must
    // come out as exactly 0.
    CPLX_DB_PHASE({2e10, 1}, amp, phase);
    EXPECT_DOUBLE_EQ(amp, 200.0);
    EXPECT_EQ(phase, 0.0);
    EXPECT_DOUBLE_EQ(DB20(10.0), 20.0);
}

TEST(PatternChart, ScaleChartAndTable)
{
    // Peak 12.3 dB: top 15; range 40: bottom -25, middle -5.
    const double peak = std::pow(10.0, 12.3 / 20.0);
    // Values lie point by point: A and B of point 1, then A and B of point 2.
    const std::vector<std::complex<double>> field = {{peak, 0}, {0, 0}, {1, 0}, {0, 1}};
    const std::string out = out_file_of([&] { OUT_PLOT_PATTERN(-1.0, 0.5, field, 1, 2, 40); });
    // Chart rows open with 10 characters, so labels ending in columns 11, 61 and 111 have their
    // last digit over positions 1, 51 and 101.
    std::string scale = std::string(7, ' ') + " -25" + std::string(46, ' ') + "  -5" + std::string(46, ' ') + "  15 dB";
    EXPECT_NE(out.find(scale), std::string::npos) << out;
    // Point 1: A at 12.3 dB -> position trunc(37.3/40*100)+1 = 94; B is 0 -> position 1 (A is not there).
    std::string chart(101, ' ');
    chart[0] = 'B';
    chart[50] = chart[100] = '.';
    chart[93] = 'A';
    EXPECT_NE(out.find("   -1.00  " + chart), std::string::npos) << out;
    // Point 2: both at 0 dB -> position 63; A is seen.
    chart.assign(101, ' ');
    chart[0] = chart[50] = chart[100] = '.';
    // (0 + 25) / 40 * 100 = 62.5 is truncated to 62, the zero-based index.
    chart[62] = 'A';
    // The dot at index 100 ends the row, so the newline in the check shows that nothing follows
    // it.
    const size_t end = chart.find_last_not_of(' ');
    EXPECT_NE(out.find("   -0.50  " + chart.substr(0, end + 1) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   -1.00   12.300 -999.990        0.00     0.00"), std::string::npos) << out;
    EXPECT_NE(out.find("   -0.50    0.000    0.000        0.00    90.00"), std::string::npos) << out;
}

TEST(DataFileError, EchoesTheLinesBeforeTheFailure)
{
    std::string text;
    for (int i = 1; i <= 14; ++i)
        text += "line " + std::to_string(i) + "   \n";
    const std::string path = test::write_temp_file("data.txt", text);
    int unit = 0, error = 0;
    OPEN_FILE_READ(path, "FORMATTED", unit, error);
    ASSERT_EQ(error, 0);
    int status = 0;
    // The echo holds the failing line and the four before it: 12 - 4 = 8 is the first. The blanks
    // that end each line of the file are not echoed.
    const std::string out = out_file_of([&] { DATA_FILE_ERROR("SURFACE_READ", "data.txt", unit, 12, status); });
    EXPECT_EQ(status, 1);
    // The call closes the unit, which is why the file is opened again for the second case.
    EXPECT_FALSE(unit_connected(unit));
    EXPECT_NE(out.find("Error in reading the data file : data.txt\n  Error found in line : 12\n"
                       "  Following lines are found in the file\n  Line_no\n   8 : line 8\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  12 : line 12\n"), std::string::npos);
    EXPECT_EQ(out.find(" 7 : line 7"), std::string::npos);

    // A file shorter than the line number: the echo stops at its end.
    OPEN_FILE_READ(path, "FORMATTED", unit, error);
    const std::string short_out = out_file_of([&] { DATA_FILE_ERROR("SURFACE_READ", "data.txt", unit, 16, status); });
    EXPECT_NE(short_out.find("  14 : line 14\n"), std::string::npos);
    EXPECT_EQ(short_out.find("  15 :"), std::string::npos);
}

}  // namespace
}  // namespace zoral
