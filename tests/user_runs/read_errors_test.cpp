// read_errors_test.cpp — files zoral-analysis cannot read, and a GUI peer whose messages break the
// channel's framing: the report names the file (or the peer) and the system's reason, or the real
// fault, on its first line, and shows a file's control bytes escaped, never raw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

std::string reports(const std::string& screen) { return error_reports(screen); }

RunResult run_args(const ScratchDir& dir, const std::vector<std::string>& args)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    return run_in(dir.path(), args, options);
}

// A name of 5000 characters: longer than any file name the system takes.
const std::string kLongName(5000, 'a');
// What a report shows of it: the whole name, a word alone on its line.
const std::string kLongNameShown = " " + kLongName + "\n";

// The first bytes of a program: a header with NUL bytes and control bytes.
const std::string kProgramBytes = std::string(
                                      "\x7f"
                                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                                      24) +
                                  "\n(\n x : 1\n)\n";

}  // namespace

// files read all, a command file given to the program and a project's object file: each refusal
// names the file and the reason on its first line; the run fails.
TEST(ReadErrors, FilesThatCannotBeReadNameTheFileAndTheReason)
{
    ScratchDir dir("zoral_read_errors_");
    fs::create_symlink("loop2", dir.path() / "loop1");
    fs::create_symlink("loop1", dir.path() / "loop2");
    fs::create_directories(dir.path() / "adir");
    dir.write("program.kob", kProgramBytes);
    dir.write("control.kob", "ab\x01\x1b[31mcd ( x : 1 )\n");
    dir.write("c.kmd", "quit\n");
    dir.write("self.zoral", "[Comment]\nself\n[KOB file]\nself.zoral\n[KMD file]\nc.kmd\n");
    dir.write("kmd.zoral", "[Comment]\nkmd\n[KOB file]\nc.kmd\n[KMD file]\nc.kmd\n");
    const std::string not_read = " \n ERROR: The kob-file has not been read!\n \n";
    struct Row {
        std::string what;
        std::vector<std::string> args;
        std::string commands;  // t.kmd, when the run reads it
        std::string report;
    };
    const std::vector<Row> rows = {
        {"files read all of a loop of links",
         {"t.kmd", "t.out", "t.log"},
         "files read all loop1\n",
         " ERROR: Cannot read KOB file (Too many levels of symbolic links): loop1\n" + not_read},
        {"files read all of a 5000-character name",
         {"t.kmd", "t.out", "t.log"},
         "files read all " + kLongName + "\n",
         " ERROR: Cannot read KOB file (File name too long):\n" + kLongNameShown + not_read},
        {"files read all of a folder",
         {"t.kmd", "t.out", "t.log"},
         "files read all adir\n",
         " ERROR: Cannot read KOB file (Is a directory): adir\n" + not_read},
        {"files read all of a program",
         {"t.kmd", "t.out", "t.log"},
         "files read all program.kob\n",
         " ERROR: Cannot read KOB file (not a text file, a NUL byte in line 1):\n program.kob\n" + not_read},
        {"files read all of a text with control bytes",
         {"t.kmd", "t.out", "t.log"},
         "files read all control.kob\n",
         " ERROR: Illegal object name in or preceding line    1\n"
         " Illegal name was: ab\\x01\\x1b[31mcd\n"
         " in file control.kob\n" +
             not_read},
        {"a command file that is a loop of links",
         {"loop1", "t.out", "t.log"},
         "",
         " ERROR: Cannot read command file (Too many levels of symbolic links): loop1\n"
         " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n"},
        {"a command file of a 5000-character name",
         {kLongName, "t.out", "t.log"},
         "",
         " ERROR: Cannot read command file (File name too long):\n" + kLongNameShown +
             " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n"},
        {"a project whose KOB file is the project",
         {"self.zoral", "t.out", "t.log"},
         "",
         " ERROR: The KOB file self.zoral of project self.zoral is the project file itself\n \n"},
        {"a project whose KOB file is its command file",
         {"kmd.zoral", "t.out", "t.log"},
         "",
         " ERROR: The KOB file c.kmd of project kmd.zoral is its KMD file, c.kmd\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.commands.empty())
            dir.write("t.kmd", row.commands + "quit\n");
        const RunResult r = run_args(dir, row.args);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(reports(r.out), row.report) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "a control byte reached the screen";
    }
}

namespace {

// A writer of a fifo, as "printf 'a\nb\n' > fifo &" is one: it waits for a reader, hands it the
// text and closes, once; stopped when the test is done with it.
class FifoWriter {
public:
    FifoWriter(const fs::path& fifo, const std::string& text) : thread_([this, fifo, text] { write(fifo, text); }) {}
    ~FifoWriter()
    {
        stop_ = true;
        thread_.join();
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;
    bool found_a_reader() const { return found_; }

private:
    void write(const fs::path& fifo, const std::string& text)
    {
        // Without waiting in the opening, which would keep a fifo nobody reads from letting go.
        while (!stop_) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                found_ = true;
                (void)!::write(fd, text.data(), text.size());
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::atomic<bool> stop_{false}, found_{false};
    std::thread thread_;
};

}  // namespace

// A fifo or a device named as a command, project or object file is refused, unread, with its name
// and kind, and the run fails at once: with no writer, the program does not wait for one, and with
// a writer that sends two lines and closes, the file is not opened a second time (which would wait
// for another). A run that waits is killed at the deadline and fails its row.
TEST(ReadErrors, AFifoOrADeviceIsRefusedUnreadAndNothingWaits)
{
    ScratchDir dir("zoral_read_errors_fifo_");
    ASSERT_EQ(::mkfifo((dir.path() / "k.fifo").c_str(), 0600), 0);
    dir.write("g.kob", "cs1  coor_sys\n(\n)\n");
    dir.write("c.kmd", "quit\n");
    dir.write("kmd.zoral", "[Comment]\nfifo\n[KMD file]\nk.fifo\n");
    dir.write("kmd_kob.zoral", "[Comment]\nfifo\n[KOB file]\ng.kob\n[KMD file]\nk.fifo\n");
    dir.write("kob.zoral", "[Comment]\nfifo\n[KOB file]\nk.fifo\n[KMD file]\nc.kmd\n");
    dir.write("dev.zoral", "[Comment]\ndevice\n[KOB file]\n/dev/zero\n[KMD file]\nc.kmd\n");
    const std::string usage = " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n";
    const std::string fifo_command_file =
        " ERROR: Cannot read command file (a FIFO, not a regular file): k.fifo\n" + usage;
    const std::string fifo_kob =
        " ERROR: Cannot read KOB file (a FIFO, not a regular file): k.fifo\n \n ERROR: The kob-file has not been "
        "read!\n \n";
    struct Row {
        std::string what;
        std::vector<std::string> args;
        std::string commands;  // t.kmd, when the run reads it
        bool writer;           // a writer waits for the fifo's reader
        std::string report;
    };
    const std::vector<Row> rows = {
        {"a project whose KMD file is a fifo", {"kmd.zoral", "t.out", "t.log"}, "", false, fifo_command_file},
        {"a project with objects whose KMD file is a fifo with a writer",
         {"kmd_kob.zoral", "t.out", "t.log"},
         "",
         true,
         fifo_command_file},
        {"a project whose KOB file is a fifo", {"kob.zoral", "t.out", "t.log"}, "", false, fifo_kob},
        {"a project whose KOB file is a device",
         {"dev.zoral", "t.out", "t.log"},
         "",
         false,
         " ERROR: Cannot read KOB file (a character device, not a regular file): /dev/zero\n \n"
         " ERROR: The kob-file has not been read!\n \n"},
        {"a command file that is a fifo", {"k.fifo", "t.out", "t.log"}, "", false, fifo_command_file},
        {"a command file that is a fifo with a writer", {"k.fifo", "t.out", "t.log"}, "", true, fifo_command_file},
        {"files read all of a fifo", {"t.kmd", "t.out", "t.log"}, "files read all k.fifo\n", false, fifo_kob},
        {"files read all of a fifo with a writer",
         {"t.kmd", "t.out", "t.log"},
         "files read all k.fifo\n",
         true,
         fifo_kob},
        {"files read kmd of a fifo",
         {"t.kmd", "t.out", "t.log"},
         "files read kmd k.fifo\n",
         false,
         " ERROR: Can't open KMD-file k.fifo\n Cannot read KMD file (a FIFO, not a regular file): k.fifo\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.commands.empty())
            dir.write("t.kmd", row.commands + "quit\n");
        std::optional<FifoWriter> writer;
        if (row.writer)
            writer.emplace(dir.path() / "k.fifo", "prg_config show program_name\nquit\n");
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
        options.deadline_seconds = 60;
        const RunResult r = run_in(dir.path(), row.args, options);
        EXPECT_FALSE(r.timed_out) << "the program waited for the fifo:\n" << r.out;
        if (r.timed_out)
            continue;
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(reports(r.out), row.report) << r.out;
        if (writer) {
            EXPECT_FALSE(writer->found_a_reader()) << "the program opened the fifo";
        }
    }
}

namespace {

// A 10 mm waveguide at three frequencies, and the far-field polar cut c1 (five points in three
// planes) in file, in format.
std::string horn_and_cut(const std::string& file, const std::string& format)
{
    return waveguide_horn() +
           "command object horn1 get_modes\n"
           "command object c1 create spherical_cut\n"
           "command object c1 set ( file_name : \"" +
           file + "\", file_format : " + format +
           ", polarisation : theta_phi, near_far : far, e_h : e_field, theta_range : struct(start: 0.0, end: 180.0, "
           "np: 5), phi_range : struct(start: 0.0, end: 90.0, np: 3), cut_type : polar )\n";
}

const std::string kGrid =
    "command object g1 create spherical_grid\n"
    "command object g1 set ( file_name : \"g1.grd\", file_format : kavro, x_range : struct(start: -0.5, end: 0.5, "
    "np: 5), y_range : struct(start: -0.5, end: 0.5, np: 5) )\n";

std::string failed_add(const std::string& object, const std::string& text, int line)
{
    const std::string at = " Command file t.kmd line " + std::to_string(line) + "\n \n";
    return " ERROR: Message from object " + object + "\n" + text + at + " ERROR: Message from object " + object +
           "\n Error in subroutine called from FIELD_STORAGE_MESSAGE\n" + at + " \n" +
           " ----- END OF TASKS -----     Completed at *\n \n INFO: 1 WARNING ENCOUNTERED.\n"
           " Inspect the log-file for further details.\n \n \n";
}

}  // namespace

// Adding to a stored field whose file does not match: the size that is no size, or the count that
// differs, is the fault, named with the file on the report's first line.
TEST(ReadErrors, AFieldFileThatDoesNotMatchNamesTheFileAndTheFault)
{
    ScratchDir dir("zoral_read_errors_fields_");
    const std::string edi = horn_and_cut("c1.edi", "edi") + "command object c1 get_field ( source : ref(horn1) )\n";
    dir.write("t.kmd", edi + "quit\n");
    ASSERT_EQ(run_args(dir, {"t.kmd", "t.out", "t.log"}).exit_status, 0);
    const std::string stored = dir.read("c1.edi");
    const std::string sizes = "<Sizes> 2 3 5 3</Sizes>";
    ASSERT_NE(stored.find(sizes), std::string::npos);
    const int sizes_line = static_cast<int>(std::count(stored.begin(), stored.begin() + stored.find(sizes), '\n')) + 1;
    const int column = static_cast<int>(stored.find(sizes) - stored.rfind('\n', stored.find(sizes))) - 1;

    const std::string legacy = horn_and_cut("c1.cut", "kavro") +
                               "command object c1 get_field ( source : ref(horn1) )\n" + kGrid +
                               "command object g1 get_field ( source : ref(horn1) )\n";
    dir.write("t.kmd", legacy + "quit\n");
    ASSERT_EQ(run_args(dir, {"t.kmd", "t.out", "t.log"}).exit_status, 0);

    struct Row {
        std::string what, size, commands, report;
    };
    const std::string add_edi =
        horn_and_cut("bad.edi", "edi") + "command object c1 add_field ( source : ref(horn1) )\n";
    const auto at = [&](const std::string& size) {
        return std::to_string(sizes_line) + ", column " + std::to_string(column + 23 + static_cast<int>(size.size()));
    };
    const std::vector<Row> rows = {
        {"an EDI size of -3", "-3", add_edi,
         failed_add("c1",
                    " Can't open existing EDI file (for add_field): bad.edi: XML I/O error at line\n"
                    " " +
                        at("-3") +
                        ": variable SpherCut_RadiationPattern: the size -3 is no size of a\n"
                        " dimension (0 to 4294967295)\n",
                    10)},
        {"an EDI size of 2^64 + 1", "18446744073709551617", add_edi,
         failed_add("c1",
                    " Can't open existing EDI file (for add_field): bad.edi: XML I/O error at line\n"
                    " " +
                        at("18446744073709551617") +
                        ": variable SpherCut_RadiationPattern: the size\n"
                        " 18446744073709551617 is no size of a dimension (0 to 4294967295)\n",
                    10)},
        {"a legacy cut of another number of points", "",
         horn_and_cut("c1.cut", "kavro") +
             "command object c1 set ( theta_range : struct(start: 0.0, end: 180.0, np: 7) )\n"
             "command object c1 add_field ( source : ref(horn1) )\n",
         failed_add("c1",
                    " c1.cut: Cannot add/subtract cut : Inconsistent number of points (5 in the file,\n"
                    " 7 in the cut)\n",
                    11)},
        {"a legacy grid of another number of points", "",
         horn_and_cut("c1.cut", "kavro") + kGrid +
             "command object g1 set ( x_range : struct(start: -0.5, end: 0.5, np: 7) )\n"
             "command object g1 add_field ( source : ref(horn1) )\n",
         failed_add("g1",
                    " g1.grd: Cannot add/subtract grid : Inconsistent number of points along first\n"
                    " coordinate (5 in the file, 7 in the grid)\n",
                    13)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string spoiled = stored;
        spoiled.replace(spoiled.find(sizes), sizes.size(), "<Sizes> 2 3 " + row.size + " 3</Sizes>");
        dir.write("bad.edi", spoiled);
        dir.write("t.kmd", row.commands + "quit\n");
        const RunResult r = run_args(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(reports(r.out), row.report) << r.out;
        EXPECT_EQ(dir.read("bad.edi"), spoiled);
    }
}

// Adding to a stored field whose file has a damaged value block (a number deleted, a word, nan, an
// infinity or a hexadecimal number for a number, a value too many, a block short or empty, a line
// gone) or a variable declared twice: the report names the file, the line of the damage, the
// variable and what was wrong; the run fails and the file stays as it was.
TEST(ReadErrors, ADamagedValueBlockOfAFieldFileNamesItsLineAndVariable)
{
    ScratchDir dir("zoral_read_errors_blocks_");
    const std::string edi = horn_and_cut("c1.edi", "edi") + "command object c1 get_field ( source : ref(horn1) )\n";
    dir.write("t.kmd", edi + "quit\n");
    ASSERT_EQ(run_args(dir, {"t.kmd", "t.out", "t.log"}).exit_status, 0);
    std::vector<std::string> stored = lines(dir.read("c1.edi"));
    // The radiation pattern's data: 30 lines of three dcomplex values after the line "<Value>".
    const auto value_line = std::find(stored.begin(), stored.end(), "        <Value>");
    ASSERT_NE(value_line, stored.end());
    const int first_data = static_cast<int>(value_line - stored.begin()) + 2;  // from 1, as the report counts
    ASSERT_EQ(stored[static_cast<std::size_t>(first_data + 29)], "        </Value>");
    const auto line_of = [&](const std::string& text) {
        const auto at = std::find(stored.begin(), stored.end(), text);
        return at == stored.end() ? -1 : static_cast<int>(at - stored.begin()) + 1;
    };
    const int theta = line_of("        <Value> 0 45 90 135 180</Value>");
    const int frequency = line_of("        <Value> 8000000000 10000000000 12000000000</Value>");
    const int components = line_of("        <Value> \"\\theta\" \"\\phi\"</Value>");
    const auto phi_at = std::find_if(stored.begin(), stored.end(), [](const std::string& l) {
        return l.starts_with("    <Variable Name=\"SpherCut_Phi\"");
    });
    const int phi = phi_at == stored.end() ? -1 : static_cast<int>(phi_at - stored.begin()) + 1;
    ASSERT_TRUE(theta > 0 && frequency > 0 && components > 0 && phi > 0);
    const std::string open = " Can't open existing EDI file (for add_field): c1.edi: XML I/O error at line ";
    // Each row damages the lines; data line k (from 1) is stored[first_data + k - 2].
    struct Row {
        const char* what;
        std::function<void(std::vector<std::string>&)> damage;
        std::string report;
    };
    const auto data = [&](std::vector<std::string>& text, int k) -> std::string& {
        return text[static_cast<std::size_t>(first_data + k - 2)];
    };
    const std::vector<Row> rows = {
        {"a number deleted from a data line",
         [&](auto& text) {
             std::string& line = data(text, 6);  // its second number goes
             const std::size_t second = line.find(' ', 1);
             line.erase(second, line.find(' ', second + 1) - second);
         },
         open + std::to_string(first_data + 5) +
             ",\n column 2: variable SpherCut_RadiationPattern: 89 values and a real part where\n"
             " its sizes (2 3 5 3) declare 90; this is the one line of them that does not hold\n 3 values\n"},
        {"a word in place of a number",
         [&](auto& text) { data(text, 11) = " abc" + data(text, 11).substr(data(text, 11).find(' ', 1)); },
         open + std::to_string(first_data + 10) +
             ",\n column 2: variable SpherCut_RadiationPattern: abc is no dcomplex value\n"},
        // A number is written in decimal: nan, an infinity and a hexadecimal number are refused.
        {"nan in place of a number",
         [&](auto& text) { data(text, 12) = " nan" + data(text, 12).substr(data(text, 12).find(' ', 1)); },
         open + std::to_string(first_data + 11) +
             ",\n column 2: variable SpherCut_RadiationPattern: nan is no dcomplex value\n"},
        {"an infinity in place of a number",
         [&](auto& text) { data(text, 13) = " -inf" + data(text, 13).substr(data(text, 13).find(' ', 1)); },
         open + std::to_string(first_data + 12) +
             ",\n column 2: variable SpherCut_RadiationPattern: -inf is no dcomplex value\n"},
        {"a hexadecimal number in place of a number",
         [&](auto& text) { data(text, 14) = " 0x1p3" + data(text, 14).substr(data(text, 14).find(' ', 1)); },
         open + std::to_string(first_data + 13) +
             ",\n column 2: variable SpherCut_RadiationPattern: 0x1p3 is no dcomplex value\n"},
        {"a variable declared twice",
         [&](auto& text) {
             std::string& line = text[static_cast<std::size_t>(phi - 1)];
             line.replace(line.find("SpherCut_Phi"), 12, "SpherCut_Frequency");
         },
         open + std::to_string(phi) +
             ",\n column 5: unexpect start tag: variable SpherCut_Frequency takes a name already\n"
             " used in its folder\n"},
        {"a value too many on a data line", [&](auto& text) { data(text, 3) += " 1 2"; },
         open + std::to_string(first_data + 2) +
             ",\n column 2: variable SpherCut_RadiationPattern: more values than the 90 its sizes\n"
             " (2 3 5 3) declare; this is the one line of them that does not hold 3 values\n"},
        {"the last data line deleted", [&](auto& text) { text.erase(text.begin() + first_data + 28); },
         open.substr(0, open.size() - 1) + "\n " + std::to_string(first_data + 29) +
             ", column 9: variable SpherCut_RadiationPattern: 87 values where its sizes (2\n 3 5 3) declare 90\n"},
        {"a theta value deleted",
         [&](auto& text) { text[static_cast<std::size_t>(theta - 1)] = "        <Value> 0 45 90 180</Value>"; },
         open + std::to_string(theta) +
             ",\n column 28: variable SpherCut_Theta: 4 values where its sizes (5) declare 5\n"},
        {"an empty frequency block",
         [&](auto& text) { text[static_cast<std::size_t>(frequency - 1)] = "        <Value></Value>"; },
         open + std::to_string(frequency) +
             ",\n column 16: variable SpherCut_Frequency: 0 values where its sizes (3) declare 3\n"},
        {"a component name without its quotes",
         [&](auto& text) {
             text[static_cast<std::size_t>(components - 1)] = "        <Value> \"\\theta\" \\phi</Value>";
         },
         open + std::to_string(components) +
             ",\n column 26: variable SpherCut_ProjectionComponents: \\phi is no string value\n"},
    };
    const std::string add = horn_and_cut("c1.edi", "edi") + "command object c1 add_field ( source : ref(horn1) )\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> damaged = stored;
        row.damage(damaged);
        std::string text;
        for (const std::string& line : damaged)
            text += line + "\n";
        dir.write("c1.edi", text);
        dir.write("t.kmd", add + "quit\n");
        const RunResult r = run_args(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(reports(r.out), failed_add("c1", row.report, 10)) << r.out;
        EXPECT_EQ(dir.read("c1.edi"), text);
    }
}

namespace {

// 64 bytes of a fixed pseudo-random sequence, each with its high bit set.
std::string random_high_bytes()
{
    std::string random(64, '\0');
    unsigned state = 12345u;
    for (char& b : random) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(0x80u | (state >> 16));
    }
    return random;
}

// The length that bytes sent as a message announce: their first four, least significant first.
std::int32_t announced_length(const std::string& bytes)
{
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(n);
}

}  // namespace

// A peer that breaks the channel's framing: the program ends with exit status 1, and its log says
// what the peer sent and names it.
TEST(ReadErrors, ChannelRefusalsNameThePeerAndTheReason)
{
    const std::string random = random_high_bytes();
    const std::int32_t announced = announced_length(random);
    struct Row {
        const char* what;
        std::string bytes, message;
    };
    const Row rows[] = {
        {"a length of 2^31 - 1", std::string("\xff\xff\xff\x7f", 4),
         "Channel receive failed! The GUI at 127.0.0.1:* announced a message of 2147483647 bytes, more than the "
         "268435456 a message may hold"},
        {"a negative length", std::string("\xfb\xff\xff\xff", 4),
         "Channel receive failed! The GUI at 127.0.0.1:* announced a message of -5 bytes"},
        {"random bytes", random,
         "Channel receive failed! The GUI at 127.0.0.1:* announced a message of " + std::to_string(announced) +
             " bytes"},
    };
    static const std::regex port("127\\.0\\.0\\.1:[0-9]+");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_read_errors_channel_");
        GuiPeer gui;
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(ZORAL_BIN_DIR);
        EXPECT_EQ(gui.receive(), record("ok"));
        gui.send_raw(row.bytes);
        EXPECT_EQ(gui.wait_exit(), 1);
        const std::string log = std::regex_replace(dir.read("g.log"), port, "127.0.0.1:*");
        // The report's lines, joined again where the log broke them.
        std::string message;
        bool in = false;
        for (const std::string& line : lines(log)) {
            if (line.rfind("ERROR: Channel receive failed!", 0) == 0) {
                in = true;
                message = line.substr(7);
                continue;
            }
            if (in && line.empty())
                break;
            if (in)
                message += " " + line;
        }
        EXPECT_EQ(message, row.message) << log;
    }
}

// A first message that is no folder of definition files: the GUI's answer and the log name the
// peer and what was wrong, the way later messages' faults are named, and the program ends with exit
// status 1. Control bytes of a folder's name are shown escaped.
TEST(ReadErrors, ABadFirstMessageNamesThePeerAndTheFault)
{
    const std::string random = random_high_bytes();
    const std::int32_t announced = announced_length(random);
    ScratchDir dir("zoral_read_errors_first_");
    fs::create_directories(dir.path() / "defs");
    ASSERT_EQ(::mkfifo((dir.path() / "defs" / "zoral.idl").c_str(), 0600), 0);  // nobody writes to it
    const std::string fifo_folder = (dir.path() / "defs").string();
    struct Row {
        const char* what;
        std::string bytes, message;  // the message with the peer as 127.0.0.1:*
    };
    const Row rows[] = {
        {"a length of 2^31 - 1 and random bytes", std::string("\xff\xff\xff\x7f", 4) + random,
         "Channel receive failed! The GUI at 127.0.0.1:* announced a message of 2147483647 bytes, more than the "
         "268435456 a message may hold"},
        {"random bytes", random,
         "Channel receive failed! The GUI at 127.0.0.1:* announced a message of " + std::to_string(announced) +
             " bytes"},
        {"a folder name with control bytes", frame("/tmp/a\x01\x1b[31mb\tc"),
         "Cannot read definitions file (a control character in its name): /tmp/a\\x01\\x1b[31mb\\x09c/zoral.idl"},
        {"a folder whose class definitions are a fifo", frame(fifo_folder),
         "Cannot read definitions file (a FIFO, not a regular file): " + fifo_folder + "/zoral.idl"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuiPeerOptions options;
        options.quiet_stdout = true;
        GuiPeer gui(options);
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send_raw(row.bytes);
        const std::optional<std::string> reply = gui.receive();
        ASSERT_TRUE(reply) << "no answer";
        const std::string line = "ERROR: " + std::regex_replace(row.message, std::regex("127\\.0\\.0\\.1:\\*"),
                                                                "127.0.0.1:" + std::to_string(gui.port()));
        EXPECT_EQ(*reply, record("error") + dbl(static_cast<double>(line.size())) + line + dbl(0));
        EXPECT_EQ(gui.wait_exit(), 1);
        // The log holds the report alone, its lines joined again where the log broke them.
        std::string logged;
        for (const std::string& l : lines(dir.read("g.log")))
            if (!l.empty())
                logged += (logged.empty() ? "" : " ") + l;
        EXPECT_EQ(logged, line);
    }
}

// A fifo or a device named by an object as a file to read (a cut or grid file added to, an EDI field
// file added to, a beam grid file, a reflector's surface file, the binary results file read back)
// or put as the navigator's category table in the working folder: refused unread with its name
// and kind, and the run fails at once. A run that waits for the fifo's writer, or reads a device
// that never ends, is killed at the deadline and fails its row; one that reads /dev/null as an empty
// file reports another fault.
TEST(ReadErrors, AFifoOrADeviceNamedByAnObjectIsRefusedUnreadAndNothingWaits)
{
    ScratchDir dir("zoral_read_errors_data_fifo_");
    const auto grid = [](const std::string& file, const std::string& beams) {
        return "command object g1 create spherical_grid\n"
               "command object g1 set ( file_name : \"" +
               file + "\", file_format : kavro, " + beams +
               "x_range : struct(start: -0.5, end: 0.5, np: 5), y_range : struct(start: -0.5, end: 0.5, np: 5) )\n";
    };
    // What the refusal calls the file: the fifo is one, /dev/zero and /dev/null are devices.
    const auto kind = [](bool fifo) {
        return std::string(fifo ? "a FIFO" : "a character device") + ", not a regular file";
    };
    struct Reader {
        const char* what;
        std::string placed_as;  // the name the file has in the folder; empty: named by its own path
        std::function<std::string(const std::string&)> commands;  // t.kmd, for the file's name
        // The reports for the file's name, for a fifo or a device (a long line breaks where the
        // screen's lines do).
        std::function<std::string(const std::string&, bool)> report;
    };
    const std::vector<Reader> readers = {
        {"a legacy cut file added to", "",
         [](const std::string& f) {
             return horn_and_cut(f, "kavro") + "command object c1 add_field ( source : ref(horn1) )\n";
         },
         [&](const std::string& f, bool fifo) {
             return failed_add(
                 "c1", " Could not open file: " + f + "\n Cannot read cut file (" + kind(fifo) + "): " + f + "\n", 10);
         }},
        {"a legacy grid file added to", "",
         [&](const std::string& f) {
             return horn_and_cut("c1.cut", "kavro") + grid(f, "") +
                    "command object g1 add_field ( source : ref(horn1) )\n";
         },
         [&](const std::string& f, bool fifo) {
             return failed_add(
                 "g1", " Could not open file: " + f + "\n Cannot read grid file (" + kind(fifo) + "): " + f + "\n", 12);
         }},
        {"an EDI field file added to", "",
         [](const std::string& f) {
             return horn_and_cut(f, "edi") + "command object c1 add_field ( source : ref(horn1) )\n";
         },
         [&](const std::string& f, bool fifo) {
             return failed_add("c1",
                               " Can't open existing EDI file (for add_field): " + f + ": cannot open " + f +
                                   (fifo ? ": a\n FIFO, not a regular file\n" : ":\n " + kind(fifo) + "\n"),
                               10);
         }},
        {"a beam grid file", "",
         [&](const std::string& f) { return grid("g1.grd", "beam_grid_file : \"" + f + "\", "); },
         [&](const std::string& f, bool fifo) {
             const std::string at = " Command file t.kmd line 2\n \n";
             return " ERROR: Message from object g1\n Error in opening file: " + f + "\n Cannot read beam grid file (" +
                    kind(fifo) + "): " + f + "\n Beam grid file: " + f + "\n" + at +
                    " ERROR: Message from object g1\n Error in subroutine called from FIELD_STORAGE_MESSAGE\n" + at;
         }},
        {"a reflector's surface file", "",
         [](const std::string& f) {
             return "command object tab create tabulated_circ_sym_reflector\n"
                    "command object tab set ( z_offset : 50 mm, thickness : 2 mm, file_name : \"" +
                    f +
                    "\", n_points : 5 )\n"
                    "command object tab export_step ( output_file_name : \"tab.stp\", tolerance : 0.01 mm )\n";
         },
         [&](const std::string& f, bool fifo) {
             const std::string at = " Command file t.kmd line 3\n \n";
             return " ERROR: Message from object tab\n The file can not be opened\n"
                    " Cannot read tabulated surface file (" +
                    kind(fifo) + "):" + (fifo ? " " : "\n ") + f + "\n" + at +
                    " ERROR: Message from object tab\n Not able to execute message.\n" + at +
                    " \n ----- END OF TASKS -----     Completed at *\n \n";
         }},
        {"the binary results file read back", "",
         [](const std::string& f) {
             return horn_and_cut("c1.cut", "kavro") + "command object horn1 set ( coef_file_name : \"" + f +
                    "\" )\ncommand object c1 get_field ( source : ref(horn1) )\n";
         },
         [&](const std::string& f, bool fifo) {
             const std::string at = " Command file t.kmd line 11\n \n";
             return " ERROR: Message from object horn1\n Could not open binary file " + f +
                    " for reading\n Cannot read binary results file (" + kind(fifo) + "):" + (fifo ? " " : "\n ") + f +
                    "\n" + at +
                    " ERROR: Message from object c1\n Error in subroutine called from FIELD_STORAGE_MESSAGE\n" + at +
                    " \n ----- END OF TASKS -----     Completed at *\n \n INFO: 1 WARNING ENCOUNTERED.\n"
                    " Inspect the log-file for further details.\n \n \n";
         }},
        {"the navigator's category table", "NAV_CLS_TAB.DAT", [](const std::string&) { return "navigate project\n"; },
         [&](const std::string& f, bool fifo) {
             return " ERROR: Cannot open NAV_CLS_TAB.DAT\n Cannot read category table (" + kind(fifo) +
                    "):" + (fifo ? " " : "\n ") + f +
                    "\n \n WARNING: Missing VELD class tree!\n \n INFO: 1 WARNING ENCOUNTERED.\n"
                    " Inspect the log-file for further details.\n \n \n";
         }},
    };
    for (const Reader& reader : readers)
        for (const std::string& file : {std::string("k.fifo"), std::string("/dev/zero"), std::string("/dev/null")}) {
            SCOPED_TRACE(std::string(reader.what) + ": " + file);
            const std::string name = reader.placed_as.empty() ? file : reader.placed_as;
            const fs::path placed = dir.path() / (reader.placed_as.empty() ? std::string("k.fifo") : reader.placed_as);
            fs::remove(placed);
            if (file == "k.fifo")
                ASSERT_EQ(::mkfifo(placed.c_str(), 0600), 0);  // nobody writes to it
            else if (!reader.placed_as.empty())
                fs::create_symlink(file, placed);
            dir.write("t.kmd", reader.commands(name) + "quit\n");
            RunOptions options;
            options.err = Stderr::merge;
            options.feed_stdin = true;
            options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
            options.deadline_seconds = 60;
            const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
            fs::remove(placed);
            EXPECT_FALSE(r.timed_out) << "the program waited for the file:\n" << r.out;
            if (r.timed_out)
                continue;
            EXPECT_EQ(r.exit_status, 1) << r.out;
            EXPECT_EQ(reports(r.out), reader.report(name, file == "k.fifo")) << r.out;
        }
}
