// Tests of interval texts and of the task tree's time estimates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/file_units.h"

#include "util/task_timing.h"

namespace zoral {
namespace {

// Checks the duration texts and the clock, then the tree of timed tasks with its estimates,
// progress table and dump. A tree begins with TASK_TREE_START; each push makes a new record
// current, and each pop closes the current one and measures its time. Estimates combine the time
// of closed chunks with an extrapolation over the units still to come. The tree and the clock
// override are state shared by the whole program, so the TaskTree fixture resets both after each
// test. With the clock overridden, elapsed times are exact and can be compared directly.
TEST(TimeIntervalText, FiveForms)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Sixty seconds is still shown in seconds, negative time as zero, and exactly 100 days
    // (8640000 s) already as more than 100. In days the second number is hours: 129600 s is 1 day
    // and 12 hours.
    const Case cases[] = {
        {60, "60.00 sec"},     {42.5, "42.50 sec"},    {7.25, " 7.25 sec"},     {3.01, " 3.00 sec"},
        {-5, " 0.00 sec"},     {150, " 2:30 min"},     {3600, " 1:00 hrs"},     {5400, " 1:30 hrs"},
        {86400, " 1:00 days"}, {129600, " 1:12 days"}, {8640000, " >100 days"}, {1e9, " >100 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::string text;
        TIME_INTERVAL_TEXT(c.seconds, text);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), 10u);
    }
}

TEST(TimeNowSeconds, NeverRunsBackwards)
{
    double a = 0, b = 0;
    TIME_NOW_SECONDS(a);
    TIME_NOW_SECONDS(b);
    EXPECT_LE(a, b);
    EXPECT_GE(a, 0.0);
    // The bound of 367 days means the count cannot start from 1970.
    EXPECT_LT(a, 367 * 86400.0);
}

class TaskTree : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so neither a tree nor a fixed clock reaches
    // the next test.
    void TearDown() override
    {
        TASK_TREE_FREE();
        task_clock_override(std::nullopt);
    }
    // A record for the chunk of units first to last, both included, out of total; the other fields
    // keep their defaults.
    static TaskRecord units(std::int64_t first, std::int64_t last, std::int64_t total)
    {
        TaskRecord r;
        r.first_unit = first;
        r.last_unit = last;
        r.total_units = total;
        return r;
    }
};

TEST_F(TaskTree, WithoutTreeNothingHappens)
{
    // Without a tree, push, pop and step report status 1 and the queries give 0 or a null pointer,
    // so callers can leave timing out.
    int status = 0;
    TASK_STACK_PUSH(units(1, 1, 1), status);
    EXPECT_EQ(status, 1);
    TASK_STACK_POP(status);
    EXPECT_EQ(status, 1);
    TASK_STACK_STEP(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(TASK_ESTIMATE(), 0.0);
    EXPECT_EQ(task_current(), nullptr);
}

TEST_F(TaskTree, SingleTaskExtrapolatesRemainingUnits)
{
    // 40 s for units 1..4 of 10: 40 + (6/4) 40 = 100 s.
    TaskRecord r = units(1, 4, 10);
    // The clock is not overridden here: the estimate rests on the elapsed time given in the
    // record.
    r.elapsed = 40;
    int status = 1;
    TASK_TREE_START(r, status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(TASK_ESTIMATE(), 100.0);
    EXPECT_DOUBLE_EQ(TASK_ESTIMATE_RECURSIVE(), 100.0);
}

TEST_F(TaskTree, ChunkEstimateFromTimePerUnit)
{
    int status = 0;
    // The override must precede the start, as start times are read from the clock.
    task_clock_override(0.0);
    TASK_TREE_START(units(1, 1, 1), status);
    TASK_STACK_PUSH(units(1, 2, 10), status);
    task_clock_override(20.0);
    TASK_STACK_POP(status, 2);
    // A new chunk begins with an estimate drawn from its closed predecessors, not with zero.
    TASK_STACK_PUSH(units(3, 4, 10), status);
    EXPECT_DOUBLE_EQ(task_current()->elapsed, 20.0);  // 2 units x 20 s / 2 units
    task_clock_override(40.0);
    TASK_STACK_POP(status, 2);  // a last unit not above the first leaves it as it was
    TASK_STACK_PUSH(units(5, 6, 10), status);
    ASSERT_EQ(status, 0);
    // Closed chunks do not count towards the depth: only the root and the open third chunk do.
    EXPECT_EQ(task_depth(), 2);
    EXPECT_DOUBLE_EQ(task_current()->elapsed, 20.0);  // 2 x (40 s / 4 units)
    // Two measured chunks of 20 s and the third at its 20 s estimate, which extrapolates
    // (10 - 6) / 2 = 2 more chunks: 20 + 20 + 20 + 2 x 20 = 100 s.
    EXPECT_DOUBLE_EQ(TASK_ESTIMATE(), 100.0);
    EXPECT_DOUBLE_EQ(TASK_ESTIMATE_RECURSIVE(), 100.0);
}

TEST_F(TaskTree, PopAtRootKeepsItCurrent)
{
    int status = 0;
    task_clock_override(5.0);
    TASK_TREE_START(units(1, 1, 1), status);
    task_clock_override(8.0);
    TASK_STACK_POP(status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(task_current(), nullptr);
    EXPECT_TRUE(task_current()->finished);
    EXPECT_DOUBLE_EQ(task_current()->elapsed, 3.0);
    // The depth drops to 0 although the root stays current, so a non-null current task does not
    // imply an open one.
    EXPECT_EQ(task_depth(), 0);
}

TEST_F(TaskTree, SetupTimeIsLeftOutOfThePerUnitRate)
{
    int status = 0;
    task_clock_override(100.0);
    TASK_TREE_START(units(1, 1, 1), status);
    TASK_SETUP_BEGIN();
    task_clock_override(110.0);
    TASK_SETUP_END();
    EXPECT_DOUBLE_EQ(task_current()->setup, 10.0);
    // Since 4 s is less than the 10 s of set-up, the elapsed time becomes 10 + 4 = 14 s.
    TASK_SET_ELAPSED(4.0, status);  // below the set-up: taken as on top of it
    EXPECT_DOUBLE_EQ(task_current()->elapsed, 14.0);
}

// Shows the table once and returns the printed lines; text after the last line break would be
// dropped. The calls are counted across uses, so the order in which a test makes them matters.
std::vector<std::string> shown_lines(int key, const std::string& title)
{
    ::testing::internal::CaptureStdout();
    int status = -1;
    TASK_TABLE_SHOW(key, 0.0, title, status);
    std::string out = ::testing::internal::GetCapturedStdout();
    // EXPECT is required here because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = out.find('\n', pos)) != std::string::npos; pos = end + 1)
        lines.push_back(out.substr(pos, end - pos));
    return lines;
}

TEST_F(TaskTree, TaskTableHeaderWhenDue)
{
    int status = 0;
    task_clock_override(0.0);
    TaskRecord root = units(1, 1, 1);  // one unit, not listed: no column of its own
    root.name = "Root";
    TASK_TREE_START(root, status);
    TaskRecord loop = units(1, 100, 250);
    loop.name = "Freq&No.&.&";  // three parts, each closed by "&"
    loop.percent = true;
    TASK_STACK_PUSH(loop, status);
    task_clock_override(30.0);

    const std::vector<std::string> first = shown_lines(1, "Progress");
    ASSERT_EQ(first.size(), 5u);  // title, three header rows, data row
    EXPECT_EQ(first[0], " Progress");
    EXPECT_EQ(first[1], " Freq  Accum.    Remaining Total");
    EXPECT_EQ(first[2], " No.   time of   time of   time of");
    EXPECT_EQ(first[3], " .     task      task      task");
    EXPECT_EQ(first[4].substr(0, 6), "   40%");  // 100 of 250 with three-digit total: two blanks
    EXPECT_NE(first[4].find("30.00 sec"), std::string::npos);
    // Calls 2 to 21 print the data row alone, so the header returns after every 21 calls with the
    // same key. A new key brings it back at once and restarts the count.
    for (int call = 2; call <= 21; ++call)
        ASSERT_EQ(shown_lines(1, "Progress").size(), 1u) << call;
    EXPECT_EQ(shown_lines(1, "Progress").size(), 5u);  // the 22nd call
    EXPECT_EQ(shown_lines(2, "Progress").size(), 5u);  // another key
    EXPECT_EQ(shown_lines(2, "Progress").size(), 1u);
}

TEST_F(TaskTree, DumpToConsoleAndFile)
{
    namespace fs = std::filesystem;
    const fs::path here = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("zoral_vdt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The dump file is opened by a relative name, so the test moves to a directory of its own,
    // named by process id to keep parallel runs apart.
    fs::current_path(dir);
    int status = -1;
    TASK_TREE_DUMP(status);
    EXPECT_EQ(status, 1);  // no tree
    task_clock_override(0.0);
    TaskRecord root = units(1, 1, 1);
    // The leading blanks must be gone in both dumps.
    root.name = "  Root";
    TASK_TREE_START(root, status);
    TaskRecord chunk = units(3, 7, 10);
    chunk.name = "Chunk";
    TASK_STACK_PUSH(chunk, status);
    // The clock moves on, yet the dumps show 0.00: they print the recorded times and do not
    // measure the open tasks.
    task_clock_override(2.5);
    ::testing::internal::CaptureStdout();
    TASK_TREE_DUMP(status);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // The fourth number equals last minus first here: 7 - 3 = 4 for the chunk and 0 for the root.
    EXPECT_EQ(console, "\n" + std::string(41, '=') +
                           "\n"
                           "TEXT-FIELD: Root  F   1\n"
                           "       1       1       1       0     0.00     0.00\n"
                           "TEXT-FIELD: Chunk  F   2\n"
                           "       3       7      10       4     0.00     0.00\n");
    TASK_TREE_FREE();
    // Closing the units writes out buffered text before the file is read back.
    close_all_units();
    std::ifstream in("VDT.OUT");
    const std::string file(std::istreambuf_iterator<char>(in), {});
    // The file has wider columns and a single time, and no blank first line. The earlier dump
    // without a tree must have added nothing.
    EXPECT_EQ(file, std::string(41, '=') +
                        "\n"
                        "TEXT-FIELD: Root  F   1\n"
                        "        1        1        1     0.00\n"
                        "TEXT-FIELD: Chunk  F   2\n"
                        "        3        7       10     0.00\n");
    // The working directory belongs to the whole process, so it is restored for later tests, and
    // before its temporary replacement is deleted.
    fs::current_path(here);
    fs::remove_all(dir);
}

TEST(TextPairPad, PadsTheShorter)
{
    std::string a = "ab", b = "abcd";
    TEXT_PAIR_PAD(a, b);
    EXPECT_EQ(a, "ab  ");
    EXPECT_EQ(b, "abcd");
    // Texts of equal length stay unchanged, so padding twice is the same as padding once.
    TEXT_PAIR_PAD(a, b);
    EXPECT_EQ(a, "ab  ");
}

}  // namespace
}  // namespace zoral
