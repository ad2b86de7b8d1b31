// command_file_edges_test.cpp — zoral-analysis on the edges of its input files, as users meet them:
// a last line saved without its line end, a byte-order mark an editor wrote, continuation lines that
// join past the bound of a line, a project whose command or object file is a device or very long,
// a command whose memory runs out, and file names that hold control characters. Whole logs and
// screens are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// What a run wrote to its log from its first command to its end, clocks and durations masked. The
// clock's whole field goes, the blank that stands for a leading zero of the hour or the day with it,
// so that the lines read the same at any hour of any day.
std::vector<std::string> run_log(const std::string& text)
{
    static const std::regex clock(" at [ 12][0-9]:[0-5][0-9]:[0-5][0-9] on [A-Z][a-z]+ [ 123][0-9], [0-9]{4}$");
    static const std::regex duration("^ Total task time: +[0-9]+[.:][0-9]{2} (sec|min|hrs) *$");
    std::vector<std::string> body = lines_after(text, " Program started at ");
    for (std::string& line : body)
        line = std::regex_replace(std::regex_replace(line, clock, " at <clock>"), duration, " Total task time: <time>");
    return body;
}

// The screen from the core count on, without the closing total time.
std::vector<std::string> run_screen(const std::string& text) { return lines_after(text, " ZORAL found "); }

RunResult run_here(const ScratchDir& dir, const std::vector<std::string>& args, long long address_space = -1)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.address_space_limit = address_space;
    return run_in(dir.path(), args, options);
}

// Two coordinate systems and a combined horn of one waveguide section.
const std::string kObjects =
    "cs1  coor_sys\n(\n)\ncs2  coor_sys\n(\n)\n"
    "feed  circular_waveguide_section\n(\n  conductivity : 5.8e7 S/m,\n  radius : 9.5 mm,\n"
    "  length : 20.0 mm\n)\nh  combined_horn_section\n(\n  horn_sections : sequence(ref(feed))\n)\n";

// Command files as a user writes them: each row's whole log, and whether the run succeeds.
TEST(CommandFileEdges, CommandFilesRunAsWritten)
{
    // cs1 moved by 1 mm, as a complete command shows it.
    const std::string move = "command object cs1 set ( origin : struct(x: 1 mm, y: 0 mm, z: 0 mm) )";
    struct Row {
        const char* what;
        std::string file;
        int exit_status;
        std::vector<std::string> log;
        std::string made;        // a file the run writes, "" for none
        std::string not_made{};  // a file the run must not write, "" for none
    };
    const std::string joined_start = "calculate 1+ &\n";
    std::string joined = joined_start;
    // 4 characters a line: the joined line passes 16 MiB in line 4194302.
    for (int i = 0; i < 6 * 1024 * 1024; ++i)
        joined += "1+ &\n";
    joined += "1 dummy 0\ncalculate 2 dummy 0\nquit\n";
    const Row rows[] = {
        {"a last line without its line end",
         "calculate 1+1 dummy 0\ncalculate 6*7 dummy 0",
         0,
         {"ZORAL>calculate 1+1 dummy 0", "MESSAGE: 2", "", "ZORAL>calculate 6*7 dummy 0", "MESSAGE: 42", "",
          "ZORAL>QUIT"}},
        {"files write all as the last line",
         "files read all g.kob\nfiles write all a_b",
         0,
         {"ZORAL>files read all g.kob", "ZORAL>files write all a_b", "ZORAL>QUIT"},
         "a_b"},
        {"a delete as the last line",
         "command object c9 create coor_sys\ncommand object c9 del",
         0,
         {"ZORAL>command object c9 create coor_sys", "ZORAL>command object c9 del", "ZORAL>QUIT"}},
        {"a class name as the last word: read whole, a class the program does not know is refused",
         "command object s1 create single_depth_corrugated_sec",
         1,
         {"ZORAL>command object s1 create single_depth_corrugated_sec",
          "ERROR: Unknown class >single_depth_corrugated_sec< for s1", ""}},
        {"a byte-order mark before the first command",
         kBom + "calculate 6*7 dummy 0\n",
         0,
         {"ZORAL>calculate 6*7 dummy 0", "MESSAGE: 42", "", "ZORAL>QUIT"}},
        {"a byte-order mark before the first object",
         "files read all bom.kob\n" + move + "\n",
         0,
         {"ZORAL>files read all bom.kob", "ZORAL>" + move, "ZORAL>QUIT"}},
        {"an object file without its last line end",
         "files read all end.kob\n" + move + "\n",
         0,
         {"ZORAL>files read all end.kob", "ZORAL>" + move, "ZORAL>QUIT"}},
        {"a continuation that meets the end of the file",
         "calculate 1+ &",
         1,
         {"ERROR: Login command file line 1 illegal continuation!", "",
          "ERROR:", "Line 1 in Kmd-file caused fatal error.", "Remaining commands in file not processed!", "",
          "INFO: Kmd file closed. 1 line(s) processed", "", "", "ZORAL>QUIT"}},
        {"a refused continuation is not run: no file is written under its name",
         "files read all g.kob\nfiles write all cont_side.kob &",
         1,
         {"ZORAL>files read all g.kob", "ERROR: Login command file line 2 illegal continuation!", "",
          "ERROR:", "Line 2 in Kmd-file caused fatal error.", "Remaining commands in file not processed!", "",
          "INFO: Kmd file closed. 2 line(s) processed", "", "", "ZORAL>QUIT"},
         "",
         "cont_side.kob &"},
        {"continuation lines that join past the bound of a line: the file ends there",
         joined,
         1,
         // The line's number has more digits than the failure's report shows: it is left out there.
         {"ERROR: Command file t.kmd line 4194302 is longer than 16777216 characters", "",
          "ERROR:", "Line  in Kmd-file caused fatal error.", "Remaining commands in file not processed!", "",
          "INFO: Kmd file closed.  line(s) processed", "", "", "ZORAL>QUIT"}},
        {"a control character in a name given to files write all",
         "files read all g.kob\nfiles write all a\x01"
         "b.kob\n",
         1,
         {"ZORAL>files read all g.kob", "ZORAL>files write all a\\x01b.kob", "ERROR: Output file could not be opened!",
          "The file name a\\x01b.kob holds a control character: no file is made with it", ""}},
        {"a control character in a function instance's argument",
         "files read all g.kob\ncommand function x1 create export_step h\n"
         "command function x1 set ( output_file_name : \"h\x1b.stp\", tolerance : 0.1 mm )\n",
         1,
         {"ZORAL>files read all g.kob", "ZORAL>command function x1 create export_step h",
          "ZORAL>command function x1 set ( output_file_name : \"h\\x1b.stp\", tolerance : 0.1 mm )",
          "ERROR: The attribute output_file_name of x1 holds a control character: an", "object file cannot hold it",
          ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_kmd_edges_");
        dir.write("g.kob", kObjects);
        dir.write("bom.kob", kBom + kObjects);
        dir.write("end.kob", kObjects.substr(0, kObjects.size() - 1));
        dir.write("t.kmd", row.file);
        const RunResult r = run_here(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, row.exit_status) << r.out.substr(0, 4000);
        EXPECT_EQ(run_log(dir.read("t.log")), row.log);
        if (!row.made.empty())
            EXPECT_TRUE(dir.exists(row.made));
        if (!row.not_made.empty())
            EXPECT_FALSE(dir.exists(row.not_made));
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find_first_of("\x01\x1b"), std::string::npos)
                << "a file was made under a name with a control character";
    }
}

// A project file and its command file saved with a byte-order mark run as they would without it.
TEST(CommandFileEdges, ProjectFilesPassOverAByteOrderMark)
{
    ScratchDir dir("zoral_kmd_edges_project_");
    dir.write("g.kob", kBom + kObjects);
    dir.write("p.kmd", kBom + "command object cs2 get_coor_sys ( base : ref(cs1) )\nquit\n");
    dir.write("p.zoral", kBom + "[Comment]\nmy horn\n[KOB file]\ng.kob\n[KMD file]\np.kmd\n");
    const RunResult r = run_here(dir, {"p.zoral", "p.out", "p.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::vector<std::string> want = {
        "ZORAL>command object cs2 get_coor_sys ( base : ref(cs1) )",
        " ----- TASK No. 1 -----     Started at <clock>",
        "INFO:",
        "cs2 defined in base: cs1",
        "   Origin : 0.000000000000E+00 m    0.000000000000E+00 m    0.000000000000E+00",
        "m",
        "   X-axis :  1.00000000000          0.000000000000E+00      0.000000000000E+00",
        "   Y-axis : 0.000000000000E+00       1.00000000000          0.000000000000E+00",
        "   Z-axis : 0.000000000000E+00      0.000000000000E+00       1.00000000000",
        "",
        "",
        " Total task time: <time>",
        "ZORAL>quit",
        " ----- END OF TASKS -----     Completed at <clock>",
    };
    EXPECT_EQ(run_log(dir.read("p.log")), want);
}

// An out or log file named with a control character is refused before any file is made.
TEST(CommandFileEdges, OutAndLogFileNamesWithAControlCharacterAreRefused)
{
    const std::pair<std::vector<std::string>, std::string> rows[] = {
        {{"q.kmd", "a\x01.out", "x.log"},
         " ERROR: The file name a\\x01.out holds a control character: no file is made with"},
        {{"q.kmd", "y.out", "x\x1b.log"},
         " ERROR: The file name x\\x1b.log holds a control character: no file is made with"},
    };
    for (const auto& [args, first] : rows) {
        SCOPED_TRACE(first);
        ScratchDir dir("zoral_kmd_edges_names_");
        dir.write("q.kmd", "quit\n");
        const RunResult r = run_here(dir, args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(lines(r.out), (std::vector<std::string>{first, " it", " "}));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2)
            << "only q.kmd and the standard input are there";
    }
}

// After a command file in prompt mode the console is read with the bound of a command file's line;
// its last line needs no line end either.
TEST(CommandFileEdges, TheConsoleIsReadWithTheLineBound)
{
    struct Row {
        std::string input;
        int exit_status;
        std::vector<std::string> screen;
    };
    const Row rows[] = {
        {std::string(17u << 20, 'x'), 1, {" ZORAL> ERROR: Console input is longer than 16777216 characters", " ", ""}},
        {"calculate 6*7 dummy 0", 0, {" ZORAL> MESSAGE: 42", " ", " ZORAL>"}},
    };
    for (const auto& [input, exit_status, screen] : rows) {
        SCOPED_TRACE(input.substr(0, 40));
        ScratchDir dir("zoral_kmd_edges_console_");
        dir.write("t.kmd", "prompt\n");
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        options.stdin_text = input;
        options.env = {"OMP_NUM_THREADS=1"};
        const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(run_screen(r.out), screen);
        EXPECT_EQ(r.exit_status, exit_status);
    }
}

// A command whose memory runs out is reported as every other failure of a command is: on behalf of
// its object, and with the command file line.
TEST(CommandFileEdges, AnAllocationFailureNamesTheObjectAndTheLine)
{
    std::string nodes;
    for (int i = 0; i < 500000; ++i)
        nodes += " " + std::to_string(i) + ".0 " + std::to_string(i) + ".0 &\n";
    std::string big_object = "bigout  piecewise_linear_exterior\n(\n  length_unit : mm,\n  nodes : table\n    (\n";
    for (int i = 0; i < 500000; ++i)
        big_object += "      " + std::to_string(i) + ".0   " + std::to_string(i) + ".0\n";
    big_object += "    )\n)\n";
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {"command object e create piecewise_linear_exterior\n"
         "command object e set ( length_unit : mm, nodes : table ( &\n" +
             nodes + " 0.0 0.0 ) )\nprg_config show program_name\nquit\n",
         {" ERROR: Message from object e", " Could not allocate memory", " Command file t.kmd line 500003", " "}},
        {"files read all big.kob\nprg_config show program_name\nquit\n",
         {" ERROR: Could not allocate memory", " Command file t.kmd line 1", " "}},
    };
    for (const auto& [file, screen] : rows) {
        SCOPED_TRACE(screen.front());
        ScratchDir dir("zoral_kmd_edges_memory_");
        dir.write("t.kmd", file);
        dir.write("big.kob", big_object);
        // One thread's program maps about 370 MB: 450 MB leave too little for the table.
        const RunResult r = run_here(dir, {"t.kmd", "t.out", "t.log"}, 450000000);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(run_screen(r.out), screen) << r.out.substr(0, 4000);
    }
}

// The peak resident size and processor time of a zoral-analysis run under an address-space limit,
// measured on that program alone by zoral-child-peak.
struct Peak {
    int exit_status = -1;
    std::string screen;
    long peak_kb = -1;
    long cpu_ms = -1;
};

Peak run_with_peak(const ScratchDir& dir, const std::vector<std::string>& args, long long address_space)
{
    std::vector<std::string> full = {std::to_string(address_space), program()};
    full.insert(full.end(), args.begin(), args.end());
    RunOptions options;
    options.program = ZORAL_CHILD_PEAK;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    const RunResult r = run_in(dir.path(), full, options);
    Peak p;
    p.exit_status = r.exit_status;
    const std::size_t at = r.out.rfind("peak_rss_kb ");
    p.screen = r.out.substr(0, at);
    if (at != std::string::npos)
        std::sscanf(r.out.c_str() + at, "peak_rss_kb %ld cpu_ms %ld", &p.peak_kb, &p.cpu_ms);
    return p;
}

constexpr long long kTwoGigabytes = 2LL << 30;
constexpr std::size_t kLineBound = std::size_t{16} << 20;  // the longest line a command or object file may hold
constexpr long kPeakBoundKb = 300 * 1024;

std::string project(const std::string& kob, const std::string& kmd)
{
    return "[Comment]\nedge\n[KOB file]\n" + kob + "\n[KMD file]\n" + kmd + "\n";
}

// Bytes from a fixed seed, as a damaged or binary file holds them.
std::string random_bytes(std::size_t n)
{
    std::mt19937 generator(68);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A project's command and object files are read within the bounds of a command file on the command
// line: random bytes, a file without line ends and continuation lines past the bound end the run
// with a report, and a device (which may never end) is refused unread, each without an abort and
// within 300 MB, under a 2 GB address-space limit.
TEST(CommandFileEdges, AProjectsEndlessFilesEndTheRunWithinBounds)
{
    struct Row {
        const char* what;
        std::string kob, kmd;
        std::vector<std::string> screen;  // the whole screen; empty: it depends on the random bytes
    };
    const std::vector<std::string> banner = {" ", " ", " ZORAL version 2.1.0 (Linux x86_64 64-bit)",
                                             " ", " ", " ZORAL found 1 CPU core"};
    // A failed run ends by saying so; a project's command file refused as it is read for its held
    // commands ran no line.
    auto screen = [&](const std::string& kmd, std::vector<std::string> report, const std::string& failed) {
        std::vector<std::string> all = {" Kmd file: " + kmd, " Out file: p.out", " Log file: p.log"};
        all.insert(all.end(), banner.begin(), banner.end());
        all.insert(all.end(), report.begin(), report.end());
        all.push_back(" Total time was 0.00 sec");
        all.push_back(" The run failed" + failed);
        return all;
    };
    const Row rows[] = {
        {"a command file of random bytes", "g.kob", "random.bin", {}},
        {"an object file of random bytes", "random.bin", "p.kmd", {}},
        {"a command file without line ends", "g.kob", "endless.txt",
         screen("endless.txt", {" ERROR: Command file endless.txt line 1 is longer than 16777216 characters", " "},
                ": an error was reported.")},
        {"a command file whose continuation lines join past the bound of a line", "g.kob", "joined.kmd",
         screen("joined.kmd", {" ERROR: Command file joined.kmd line 4194295 is longer than 16777216 characters", " "},
                ": an error was reported.")},
        {"an object file without line ends", "endless.txt", "p.kmd",
         screen("p.kmd",
                {" ERROR: Object file endless.txt line 1 is longer than 16777216 characters", " ",
                 " ERROR: The kob-file has not been read!", " "},
                ": an error was reported.")},
        {"a command file that is a device",
         "g.kob",
         "/dev/urandom",
         {" ERROR: Cannot read command file (a character device, not a regular file):", " /dev/urandom",
          " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]", " "}},
        {"an object file that is a device", "/dev/zero", "p.kmd",
         screen("p.kmd",
                {" ERROR: Cannot read KOB file (a character device, not a regular file): /dev/zero", " ",
                 " ERROR: The kob-file has not been read!", " "},
                ": an error was reported.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_kmd_edges_endless_");
        dir.write("g.kob", kObjects);
        dir.write("p.kmd", "command object cs2 get_coor_sys ( base : ref(cs1) )\nquit\n");
        dir.write("random.bin", random_bytes(std::size_t{4} << 20));
        dir.write("endless.txt", std::string(kLineBound + 100, 'x'));
        if (row.kmd == "joined.kmd") {
            // 42 characters and then 4 a line: the joined line passes 16 MiB in line 4194295.
            std::string joined = "command object cs2 get_coor_sys ( base : &\n";
            for (int i = 0; i < 5 * 1024 * 1024; ++i)
                joined += "1+ &\n";
            dir.write("joined.kmd", joined + " ref(cs1) )\nquit\n");
        }
        dir.write("p.zoral", project(row.kob, row.kmd));
        const Peak p = run_with_peak(dir, {"p.zoral", "p.out", "p.log"}, kTwoGigabytes);
        std::printf("%s: peak %ld kB, %ld ms\n", row.what, p.peak_kb, p.cpu_ms);
        EXPECT_EQ(p.exit_status, 1) << p.screen.substr(0, 2000);
        EXPECT_GT(p.peak_kb, 0);
        EXPECT_LT(p.peak_kb, kPeakBoundKb);
        if (!row.screen.empty())
            EXPECT_EQ(lines(std::regex_replace(p.screen, std::regex("Total time was [0-9.]+ sec"),
                                               "Total time was 0.00 sec")),
                      row.screen);
    }
}

// Random bytes given as the command file: the program does not take them for a project file and
// read them for ever, and their command errors end the run. A device given so is refused unread.
TEST(CommandFileEdges, AnEndlessCommandFileEndsTheRunWithinBounds)
{
    ScratchDir dir("zoral_kmd_edges_device_");
    dir.write("random.bin", random_bytes(std::size_t{4} << 20));
    Peak p = run_with_peak(dir, {"random.bin", "u.out", "u.log"}, kTwoGigabytes);
    EXPECT_EQ(p.exit_status, 1);
    EXPECT_GT(p.peak_kb, 0);
    EXPECT_LT(p.peak_kb, kPeakBoundKb);
    EXPECT_TRUE(has_in_order(lines(p.screen), {" Kmd file: random.bin", " ZORAL found 1 CPU core"}));

    p = run_with_peak(dir, {"/dev/urandom", "u.out", "u.log"}, kTwoGigabytes);
    EXPECT_EQ(p.exit_status, 1);
    EXPECT_EQ(lines(p.screen),
              (std::vector<std::string>{
                  " ERROR: Cannot read command file (a character device, not a regular file):", " /dev/urandom",
                  " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]", " "}));
}

// A project's long command file is read in time proportional to its lines, within 300 MB: a
// million comment lines take about four times what a quarter of a million take.
TEST(CommandFileEdges, AProjectsLongCommandFileIsReadInLinearTime)
{
    long cpu_ms[2] = {0, 0};
    const int counts[2] = {250000, 1000000};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(counts[k]);
        ScratchDir dir("zoral_kmd_edges_long_");
        std::string kmd;
        for (int i = 0; i < counts[k]; ++i)
            kmd += "# comment line " + std::to_string(i) + " of a long command file\n";
        kmd += "command object cs2 get_coor_sys ( base : ref(cs1) )\nquit\n";
        dir.write("g.kob", kObjects);
        dir.write("p.kmd", kmd);
        dir.write("p.zoral", project("g.kob", "p.kmd"));
        const Peak p = run_with_peak(dir, {"p.zoral", "p.out", "p.log"}, kTwoGigabytes);
        EXPECT_EQ(p.exit_status, 0) << p.screen.substr(0, 2000);
        EXPECT_GT(p.peak_kb, 0);
        EXPECT_LT(p.peak_kb, kPeakBoundKb);
        cpu_ms[k] = p.cpu_ms;
        std::printf("%d comment lines: peak %ld kB, %ld ms\n", counts[k], p.peak_kb, p.cpu_ms);
        // The run's one command took the comment lines before it as its comment.
        const std::vector<std::string> log = run_log(dir.read("p.log"));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "ZORAL>command object cs2 get_coor_sys ( base : ref(cs1) )");
    }
    // Linear: four times the lines, about four times the time (quadratic would be sixteen), with
    // the start of the program in both.
    EXPECT_LT(cpu_ms[1], 8 * cpu_ms[0] + 500) << cpu_ms[0] << " ms and " << cpu_ms[1] << " ms";
    EXPECT_LT(cpu_ms[1], 20000);
}

}  // namespace
