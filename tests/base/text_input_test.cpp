// text_input_test.cpp — the door through which the program reads the files a user names: a file that
// is not a regular file is refused with its kind before anything waits for it, and a regular file
// is opened once: reading it again reads the same file, whatever its name now stands for.
#include "base/platform/text_input.h"
#include "base/platform/file_faults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using zoral::FileFault;
using zoral::TextInputFile;

namespace {

class TextInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("text_input_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_;
};

std::string rest_of(std::istream& in)
{
    std::string text;
    for (char c = 0; in.get(c);)
        text += c;
    return text;
}

// Each kind of file that is no regular file, refused at once and never left open.
TEST_F(TextInput, WhatIsNoRegularFileIsRefusedWithItsKind)
{
    ASSERT_EQ(::mkfifo(path("k.fifo").c_str(), 0600), 0);  // nobody writes to it
    fs::create_directories(dir_ / "adir");
    struct Row {
        const char* what;
        std::string path;
        int error;
        std::string reason;
    };
    const Row rows[] = {
        {"a fifo without a writer", path("k.fifo"), EINVAL, "a FIFO, not a regular file"},
        {"a character device", "/dev/null", EINVAL, "a character device, not a regular file"},
        {"a folder", path("adir"), EISDIR, "Is a directory"},
        {"a missing file", path("missing"), ENOENT, "No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextInputFile in;
        const FileFault fault = in.open(row.path);
        EXPECT_EQ(fault.error, row.error);
        EXPECT_EQ(fault.reason, row.reason);
        EXPECT_FALSE(in.is_open());
        EXPECT_TRUE(in.fail());
        const FileFault checked = zoral::text_file_fault(row.path);
        EXPECT_EQ(checked.error, row.error);
        EXPECT_EQ(checked.reason, row.reason);
    }
    EXPECT_EQ(zoral::file_fault_text("KMD file", path("k.fifo"), zoral::text_file_fault(path("k.fifo"))),
              "Cannot read KMD file (a FIFO, not a regular file): " + path("k.fifo"));
}

// A second reading (rewind, seekg) reads the file that was opened, even when another file has been
// put in place of its name meanwhile, and a moved stream reads on where it stood.
TEST_F(TextInput, ARegularFileIsReadAgainWithoutOpeningItsNameAgain)
{
    write("c.kmd", "first line\nsecond line\n");
    TextInputFile in;
    ASSERT_EQ(in.open(path("c.kmd")).error, 0);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "first line");
    write("other", "another file\n");
    fs::rename(dir_ / "other", dir_ / "c.kmd");
    EXPECT_EQ(rest_of(in), "second line\n");
    ASSERT_TRUE(in.rewind());
    EXPECT_EQ(rest_of(in), "first line\nsecond line\n");
    in.clear();
    in.seekg(6);
    EXPECT_EQ(in.tellg(), std::streampos(6));
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "line");
    EXPECT_EQ(in.tellg(), std::streampos(11));

    TextInputFile moved(std::move(in));
    ASSERT_TRUE(std::getline(moved, line));
    EXPECT_EQ(line, "second line");
    TextInputFile assigned;
    assigned = std::move(moved);
    ASSERT_TRUE(assigned.rewind());
    EXPECT_EQ(rest_of(assigned), "first line\nsecond line\n");
}

// A NUL byte in the first 64 KiB makes the file no text, named by its line; the check leaves the
// file at its start, so that a reader that goes on reads every byte.
TEST_F(TextInput, ANulByteIsFoundByItsLineAndTheFileIsReadFromItsStart)
{
    write("program.kob", std::string("a\nb\nc\0d\n", 8));
    write("text.kob", "a ( x : 1 )\n");
    TextInputFile in;
    ASSERT_EQ(in.open(path("program.kob")).error, 0);
    const FileFault fault = zoral::binary_content_fault(in);
    EXPECT_EQ(fault.error, EILSEQ);
    EXPECT_EQ(fault.reason, "not a text file, a NUL byte in line 3");
    ASSERT_EQ(in.open(path("text.kob")).error, 0);
    EXPECT_EQ(zoral::binary_content_fault(in).error, 0);
    EXPECT_EQ(rest_of(in), "a ( x : 1 )\n");
}

}  // namespace
