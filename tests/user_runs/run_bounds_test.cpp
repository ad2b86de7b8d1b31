// run_bounds_test.cpp — zoral-analysis run as a user runs it, on what must never go wrong: a project
// run never writes over its project or the files the project names, an empty project is a failure,
// work that would not fit in memory is refused before it starts (quickly and small), files without
// line ends are refused at the line bound, and the temporaries a killed run left are cleared by the
// next successful write of the same file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

// The screen wraps long lines; the texts looked for are found in the lines joined again.
std::string joined(std::string text)
{
    std::erase(text, '\n');
    return text;
}
bool has(const std::string& text, const std::string& part) { return joined(text).find(part) != std::string::npos; }

// A copy of the example project in dir: horn.zoral, its object file and its command file.
void copy_example_project(const ScratchDir& dir)
{
    const fs::path examples = fs::path(ZORAL_SOURCE_DIR) / "examples";
    fs::copy_file(examples / "horn.zoral", dir.path() / "horn.zoral");
    fs::create_directories(dir.path() / "horn.zoral_data");
    for (const char* name : {"geometry.kob", "zoral.kmd"})
        fs::copy_file(examples / "horn.zoral_data" / name, dir.path() / "horn.zoral_data" / name);
}

std::string waveguide_analysis(const std::string& frequencies, const std::string& extra)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
           "number_of_frequencies: " +
           frequencies +
           ") )\n"
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\"" +
           extra + " )\ncommand object horn1 get_modes\n";
}

}  // namespace

// A project run refuses every output that is the project file or a file the project names; the
// three files stay byte for byte and the run fails naming the file.
TEST(ProjectRun, NeverWritesOverItsProject)
{
    ScratchDir dir("zoral_project_inputs_");
    copy_example_project(dir);
    const std::string project = dir.read("horn.zoral"), objects = dir.read("horn.zoral_data/geometry.kob"),
                      commands = dir.read("horn.zoral_data/zoral.kmd");
    struct Row {
        std::vector<std::string> args;
        std::string refused;
    };
    const Row rows[] = {
        {{"horn.zoral", "horn.zoral", "p.log"}, "horn.zoral"},
        {{"horn.zoral", "horn.zoral_data/geometry.kob", "p.log"}, "horn.zoral_data/geometry.kob"},
        {{"horn.zoral", "p.out", "horn.zoral_data/zoral.kmd"}, "horn.zoral_data/zoral.kmd"},
        {{"horn.zoral", "p.out", "./horn.zoral"}, "./horn.zoral"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[1] + " " + row.args[2]);
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        const RunResult r = run_in(dir.path(), row.args, options);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(has(r.out, "Cannot write file " + row.refused + ": it is an input of this run")) << r.out;
        EXPECT_EQ(dir.read("horn.zoral"), project);
        EXPECT_EQ(dir.read("horn.zoral_data/geometry.kob"), objects);
        EXPECT_EQ(dir.read("horn.zoral_data/zoral.kmd"), commands);
    }

    // A file the project's own objects write is refused as well when it is one of its inputs: the
    // analysis's EDI file named like the project file.
    std::string redirected = objects;
    const std::size_t at = redirected.find("output_file_name : horn1.edi");
    ASSERT_NE(at, std::string::npos);
    redirected.replace(at, 28, "output_file_name : horn.zoral");
    dir.write("horn.zoral_data/geometry.kob", redirected);
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    const RunResult r = run_in(dir.path(), {"horn.zoral", "p.out", "p.log"}, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "Cannot write file horn.zoral: it is an input of this run")) << r.out;
    EXPECT_EQ(dir.read("horn.zoral"), project);
    dir.write("horn.zoral_data/geometry.kob", objects);

    // The example itself still runs.
    const RunResult ok = run_in(dir.path(), {"horn.zoral", "p.out", "p.log"}, options);
    EXPECT_EQ(ok.exit_status, 0) << ok.out;
}

// A project file that holds nothing (or only blanks) named on the command line is a failure with a
// message, not a run that did nothing.
TEST(ProjectRun, AnEmptyProjectFileIsAnError)
{
    ScratchDir dir("zoral_empty_project_");
    for (const std::string& content : {std::string(), std::string("\n  \n\t\n")}) {
        dir.write("empty.zoral", content);
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        const RunResult r = run_in(dir.path(), {"empty.zoral", "e.out", "e.log"}, options);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_TRUE(has(r.out, "File empty.zoral is empty: there is nothing to run")) << r.out;
    }
}

// Work refused before it starts: each row is answered within 2 s by a program that stays under
// 200 MB, with a message naming the size that drives it.
TEST(RunBounds, WorkBeyondTheMachineIsRefusedBeforeItStarts)
{
    ScratchDir dir("zoral_run_bounds_");
    struct Row {
        const char* name;
        std::string commands;
        std::vector<std::string> wanted;
    };
    const Row rows[] = {
        {"5000 additional modes",
         waveguide_analysis("3", ", additional_modes : 5000"),
         {"The analysis needs about", "additional_modes 5000", "available"}},
        {"1e7 frequencies",
         waveguide_analysis("10000000", ""),
         {"The frequency range needs about", "10000000 frequencies (number_of_frequencies)", "available"}},
        {"an object file without line ends",
         "files read all endless.txt\n",
         {"Object file endless.txt line 1 is longer than 16777216 characters"}},
        {"a command file without line ends",
         "",
         {"Command file endless.txt line 1 is longer than 16777216 characters"}},
        {"an object file that is a device",
         "files read all /dev/zero\n",
         {"Cannot read KOB file (a character device, not a regular file): /dev/zero"}},
    };
    dir.write("endless.txt", std::string((std::size_t{16} << 20) + 100, 'x'));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"t.kmd", "t.out", "t.log"};
        if (row.commands.empty())
            args[0] = "endless.txt";
        else
            dir.write("t.kmd", row.commands + "quit\n");
        const Measured m = run_measured(dir.path(), args);
        EXPECT_EQ(m.run.exit_status, 1) << m.run.out;
        for (const std::string& w : row.wanted)
            EXPECT_TRUE(has(m.run.out, w)) << m.run.out;
        // The time the program itself took; the wall clock only bounds a run that waits or hangs
        // (tests run side by side on a busy machine).
        EXPECT_LT(m.cpu_seconds, 2.0);
        EXPECT_LT(m.seconds, 20.0);
        EXPECT_LT(m.max_rss_kb, 200 * 1024);
        std::printf("%s: %.2f s (%.2f s of processor time), %ld kB at most\n", row.name, m.seconds, m.cpu_seconds,
                    m.max_rss_kb);
    }
}

// A successful write of a file removes the temporaries of that file a killed run left (hidden
// ".<file>.XXXXXX" files nobody holds, older than a moment); files that only look alike and a
// temporary just made stay.
TEST(AtomicWrites, TemporariesOfAKilledRunAreClearedByTheNextWrite)
{
    ScratchDir dir("zoral_stale_temporaries_");
    dir.write("t.kmd", "command object cs1 create coor_sys\nfiles write all g.kob\nquit\n");
    // What a run killed while writing g.kob leaves, an hour old; beside it files that only look alike.
    const std::vector<std::string> stale = {".g.kob.a1B2c3", ".g.kob.ZZZZZZ"};
    const std::vector<std::string> kept = {".g.kob.abc", ".g.kob.abcdefg", ".h.kob.a1B2c3", "g.kob.a1B2c3",
                                           ".g.kob.a1-2c3"};
    for (const std::string& name : stale)
        dir.write(name, "half a file");
    for (const std::string& name : kept)
        dir.write(name, "someone else's");
    for (const std::string& name : stale) {
        const std::string path = (dir.path() / name).string();
        const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    // A fresh temporary (a writer that has just created it) is left alone as well, and so is an old
    // one a live writer holds (locked, as the program's writers hold theirs).
    dir.write(".g.kob.Fresh1", "being written");
    dir.write(".g.kob.Held12", "being written slowly");
    const std::string held = (dir.path() / ".g.kob.Held12").string();
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, held.c_str(), old, 0), 0);
    const int writer = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    ::close(writer);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(dir.exists("g.kob"));
    for (const std::string& name : stale)
        EXPECT_FALSE(dir.exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(dir.exists(name)) << name;
    EXPECT_TRUE(dir.exists(".g.kob.Fresh1"));
    EXPECT_TRUE(dir.exists(".g.kob.Held12"));
}
