// Tests of file units: free units, the open codes, record I/O and scratch-file names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/run_inputs.h"
#include "special_files.h"
#include "util/file_units.h"

namespace zoral {
namespace {

namespace fs = std::filesystem;

class FileUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("zoral_units_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        close_all_units();
        fs::remove_all(dir_);
    }
    std::string path(const char* leaf) const { return (dir_ / leaf).string(); }
    static void write_file(const std::string& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read_file(const std::string& p)
    {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(FileUnits, ReadMissingFileAndReopenOfAnOpenFile)
{
    int unit = 0, error = 0;
    OPEN_FILE_READ(path("missing.txt"), "FORMATTED", unit, error);
    EXPECT_EQ(error, 2);

    write_file(path("a.txt"), "first\r\nsecond\n");
    OPEN_FILE_READ(path("a.txt"), "FORMATTED", unit, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(unit, FIRST_FILE_UNIT);
    int other = 0;
    OPEN_FILE_WRITE(path("b.txt"), "FORMATTED", "UNKNOWN", other, error);  // takes the next unit
    ASSERT_EQ(error, 0);
    EXPECT_EQ(other, FIRST_FILE_UNIT + 1);

    // Opening a connected file again closes its unit first; the same file found by another name.
    int again = 0;
    OPEN_FILE_READ(dir_.string() + "/./a.txt", "FORMATTED", again, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(again, FIRST_FILE_UNIT);
    EXPECT_EQ(unit_of_file(path("a.txt")), again);

    std::string line;
    ASSERT_TRUE(unit_read_line(again, line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(unit_read_line(again, line));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(unit_read_line(again, line));

    OPEN_FILE_READ(dir_.string(), "FORMATTED", unit, error);  // a directory holds no records
    EXPECT_EQ(error, 5);
}

TEST_F(FileUnits, WriteStatusCodes)
{
    write_file(path("old.txt"), "kept\n");
    struct Case {
        const char* leaf;
        const char* status;
        bool append;
        int error;
    };
    const Case cases[] = {
        {"old.txt", "NEW", false, 8},     // NEW on an existing file
        {"old.txt", "UNKNOWN", true, 6},  // append needs OLD
        {"none.txt", "OLD", false, 2},    // OLD on a missing file
        {"none.txt", "OLD", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " " + c.status);
        int unit = 0, error = 0;
        OPEN_FILE_WRITE(path(c.leaf), "FORMATTED", c.status, unit, error, c.append);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(unit, -1);
    }
    EXPECT_EQ(read_file(path("old.txt")), "kept\n");
    EXPECT_FALSE(fs::exists(path("none.txt")));
}

TEST_F(FileUnits, AppendUnknownAndNewWrites)
{
    write_file(path("log.txt"), "one\n");
    int unit = 0, error = 0;
    OPEN_FILE_WRITE(path("log.txt"), "FORMATTED", "OLD", unit, error, true, true);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(unit_write_line(unit, "two"));
    EXPECT_EQ(read_file(path("log.txt")), "one\ntwo\n");  // unbuffered: on disk at once
    close_unit(unit);

    OPEN_FILE_WRITE(path("log.txt"), "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    unit_write_line(unit, "fresh");
    close_unit(unit);
    EXPECT_EQ(read_file(path("log.txt")), "fresh\n");  // written again from its start

    OPEN_FILE_WRITE(path("new.bin"), "  Unformatted", "NEW", unit, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(unit_is_binary(unit));
    const double x = 2.5;
    unit_write_bytes(unit, &x, sizeof x);
    close_unit(unit);
    OPEN_FILE_READ(path("new.bin"), "unformatted", unit, error);
    ASSERT_EQ(error, 0);
    double y = 0;
    ASSERT_TRUE(unit_read_bytes(unit, &y, sizeof y));
    EXPECT_EQ(y, 2.5);
    EXPECT_FALSE(unit_read_bytes(unit, &y, sizeof y));

    OPEN_FILE_READWRITE(path("log.txt"), "FORMATTED", "OLD", unit, error);
    ASSERT_EQ(error, 0);
    std::string line;
    ASSERT_TRUE(unit_read_line(unit, line));  // an existing file keeps its contents
    EXPECT_EQ(line, "fresh");
    close_unit(unit, true);
    EXPECT_FALSE(fs::exists(path("log.txt")));
}

TEST_F(FileUnits, NoFreeUnitLeft)
{
    std::vector<int> units;
    for (int i = FIRST_FILE_UNIT; i <= LAST_FILE_UNIT; ++i) {
        int unit = 0, error = 0;
        OPEN_FILE_WRITE(path(("f" + std::to_string(i)).c_str()), "FORMATTED", "UNKNOWN", unit, error);
        ASSERT_EQ(error, 0);
        units.push_back(unit);
    }
    EXPECT_EQ(units.front(), 7);
    EXPECT_EQ(units.back(), 99);
    EXPECT_EQ(GET_FREE_UNIT(), -1);
    write_file(path("r.txt"), "x\n");
    int unit = 0, error = 0;
    OPEN_FILE_READ(path("r.txt"), "FORMATTED", unit, error);
    EXPECT_EQ(error, 4);
    OPEN_FILE_WRITE(path("w.txt"), "FORMATTED", "UNKNOWN", unit, error);
    EXPECT_EQ(error, 4);
    close_unit(42);
    EXPECT_EQ(GET_FREE_UNIT(), 42);
}

TEST_F(FileUnits, ScratchNamesAreCreatedExclusivelyAndDeletedTogether)
{
    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string saved = old_tmpdir ? old_tmpdir : "";
    ::setenv("TMPDIR", dir_.c_str(), 1);
    write_file(path("tmp_0001"), "left by an earlier run\n");

    std::string a, b, c;
    TEMP_FILE_NAME(a, false);
    TEMP_FILE_NAME(b, false);  // a exists already (created as handed out), so b differs
    TEMP_FILE_NAME(c, false);
    EXPECT_EQ(a, path("tmp_0000"));
    EXPECT_EQ(b, path("tmp_0002"));  // an existing file is never handed out
    EXPECT_EQ(c, path("tmp_0003"));
    EXPECT_TRUE(fs::exists(a));

    int unit = 0, error = 0;
    OPEN_FILE_WRITE(b, "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    unit_write_line(unit, "scratch");
    TEMP_FILE_NAME(a, true);  // closes b's unit and deletes all three
    EXPECT_FALSE(unit_connected(unit));
    EXPECT_FALSE(fs::exists(path("tmp_0000")));
    EXPECT_FALSE(fs::exists(path("tmp_0002")));
    EXPECT_FALSE(fs::exists(path("tmp_0003")));
    EXPECT_TRUE(fs::exists(path("tmp_0001")));  // not ours

    TEMP_FILE_NAME(a, false);
    EXPECT_EQ(a, path("tmp_0000"));  // numbering starts again from the lowest free name
    TEMP_FILE_NAME(a, true);

    if (old_tmpdir)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace
// A replaced or appended file takes its place only when finish_unit succeeds: until then, and when
// the unit is dropped, the earlier file is as it was; a full device is reported with its reason.
TEST_F(FileUnits, ReplacedAndAppendedFilesTakeTheirPlaceOnlyWhenFinished)
{
    write_file(path("obj.kob"), "earlier\n");
    int unit = 0, error = 0;
    OPEN_FILE_WRITE(path("obj.kob"), "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(unit_write_line(unit, "new"));
    EXPECT_EQ(read_file(path("obj.kob")), "earlier\n");
    drop_unit(unit);
    EXPECT_EQ(read_file(path("obj.kob")), "earlier\n");

    OPEN_FILE_WRITE(path("obj.kob"), "FORMATTED", "OLD", unit, error, true);  // appended, buffered
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(unit_write_line(unit, "added"));
    EXPECT_EQ(read_file(path("obj.kob")), "earlier\n");
    std::string why;
    ASSERT_EQ(finish_unit(unit, why), 0) << why;
    EXPECT_EQ(read_file(path("obj.kob")), "earlier\nadded\n");
    EXPECT_FALSE(unit_connected(unit));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);  // no temporary left

    OPEN_FILE_WRITE("/dev/full", "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    unit_write_line(unit, "lost");
    EXPECT_EQ(finish_unit(unit, why), ENOSPC);
    EXPECT_EQ(why, "Cannot write file /dev/full: No space left on device");

    fs::create_directories(dir_ / "sub");
    OPEN_FILE_WRITE(path("sub"), "FORMATTED", "UNKNOWN", unit, error);
    EXPECT_EQ(error, 5);
    EXPECT_EQ(last_open_error(), "Cannot open file " + path("sub") + ": Is a directory");
}

// The units written in place as they go (a dump kept open, a new file, a log appended to record by
// record) never write through a link and never wait for a FIFO's reader: each is refused with error
// 5 and the file and the reason, and the file a link names stays as it was. Each opening runs in a
// child that is killed when it waits.
TEST_F(FileUnits, UnitsWrittenInPlaceNeverFollowALinkNorWaitForAFifo)
{
    write_file(path("decoy"), "someone else's\n");
    fs::create_symlink("decoy", dir_ / "link.out");
    fs::create_symlink("nothing", dir_ / "dangling.out");
    ASSERT_EQ(::mkfifo(path("k.fifo").c_str(), 0600), 0);
    const std::string link_reason =
        ": a symbolic link, which the program does not write through; name the file it links to, or remove the link";
    struct Row {
        const char* what;
        const char* leaf;
        const char* status;
        bool append;
        std::string reason;
    };
    const Row rows[] = {
        {"a dump onto a link", "link.out", "STREAM", false, link_reason},
        {"a dump onto a FIFO with no reader", "k.fifo", "STREAM", false, ": a FIFO with no reader"},
        {"a new file onto a link to nothing", "dangling.out", "NEW", false, link_reason},
        {"a log appended to onto a link", "link.out", "OLD", true, link_reason},
        {"a log appended to onto a FIFO with no reader", "k.fifo", "OLD", true, ": a FIFO with no reader"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<std::string> answer = zoral_test::answer_in_child([&] {
            int unit = 0, error = 0;
            OPEN_FILE_WRITE(path(row.leaf), "FORMATTED", row.status, unit, error, row.append, row.append);
            if (error == 0)
                unit_write_line(unit, "written");
            return std::to_string(error) + " " + last_open_error();
        });
        EXPECT_TRUE(answer) << "the opening waited";
        EXPECT_EQ(answer.value_or(""), "5 Cannot open file " + path(row.leaf) + row.reason);
        EXPECT_EQ(read_file(path("decoy")), "someone else's\n");
        EXPECT_FALSE(fs::exists(dir_ / "nothing"));
    }
}

// A unit written in place (a dump kept open, a log appended to record by record, a file read and
// written) onto one of the run's inputs is refused before the file is opened: error 5, the file and
// the reason, and the input keeps every byte. Written whole, the same name is refused as well.
TEST_F(FileUnits, UnitsWrittenInPlaceNeverWriteOverARunInput)
{
    const std::string commands = "command object a create coor_sys\nquit\n";
    write_file(path("run.kmd"), commands);
    register_run_input(path("run.kmd"));
    // The table keeps the input by its inode for the rest of the process: held open, the file keeps
    // its inode when its folder is removed, so that no later test's new file can take it and be
    // refused as this input.
    [[maybe_unused]] static const int held = ::open(path("run.kmd").c_str(), O_RDONLY | O_CLOEXEC);
    const std::string refusal = "5 Cannot write file " + path("run.kmd") + ": it is an input of this run";
    struct Row {
        const char* what;
        const char* status;
        bool append, unbuffered, read_write;
    };
    const Row rows[] = {
        {"a dump", "STREAM", false, false, false},
        {"a log appended to record by record", "OLD", true, true, false},
        {"a file read and written", "OLD", false, false, true},
        {"a file written whole", "UNKNOWN", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int unit = 0, error = 0;
        if (row.read_write)
            OPEN_FILE_READWRITE(path("run.kmd"), "FORMATTED", row.status, unit, error, row.append);
        else
            OPEN_FILE_WRITE(path("run.kmd"), "FORMATTED", row.status, unit, error, row.append, row.unbuffered);
        if (error == 0) {
            unit_write_line(unit, "written");
            close_unit(unit);
        }
        EXPECT_EQ(std::to_string(error) + " " + last_open_error(), refusal);
        EXPECT_EQ(read_file(path("run.kmd")), commands);
    }
}

}  // namespace zoral
