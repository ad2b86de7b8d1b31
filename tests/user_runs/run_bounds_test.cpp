// run_bounds_test.cpp — zoral-analysis run as a user runs it, on what must never go wrong: a project
// run never writes over its project or the files the project names, an empty project is a failure,
// work that would not fit in memory is refused before it starts (quickly and small), files without
// line ends are refused at the line bound, and the temporaries a killed run left are cleared by the
// next successful write of the same file, the user's own hidden files beside it left as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "base/platform/atomic_file.h"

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

namespace {

// Sets a file's modification time an hour back: what a run left long enough ago that its making and
// its locking are over.
void age_by_an_hour(const ScratchDir& dir, const std::string& name)
{
    const std::string path = (dir.path() / name).string();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << name;
    const timespec old[2] = {{st.st_atime - 3600, 0}, {st.st_mtime - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << name << ": " << std::strerror(errno);
}

// A file made as the program's writers make their temporaries: its name and the program's mark.
void write_marked(const ScratchDir& dir, const std::string& name, const std::string& text)
{
    dir.write(name, text);
    const std::string path = (dir.path() / name).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    zoral::mark_temporary(fd, path);
    ::close(fd);
}

// Whether the file system of dir keeps extended attributes, the program's mark on its temporaries:
// where it keeps none, the name's form alone tells the program's temporaries.
bool keeps_marks(const ScratchDir& dir)
{
    const std::string probe = (dir.path() / "probe").string();
    std::ofstream(probe) << "";
    const bool kept = ::setxattr(probe.c_str(), "user.zoral.probe", "1", 1, 0) == 0 || errno != ENOTSUP;
    ::unlink(probe.c_str());
    return kept;
}

// The hidden files of dir (".stdin" apart), each with its bytes.
std::map<std::string, std::string> hidden_files(const ScratchDir& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const std::string name = e.path().filename().string(); name.rfind('.', 0) == 0 && name != ".stdin")
            files[name] = dir.read(name);
    return files;
}

// Runs the commands (and quit) of t.kmd in dir; with kill_at, the run is killed as it would put the
// file of that name in place.
RunResult run_commands(const ScratchDir& dir, const std::string& commands, const std::string& kill_at = "")
{
    dir.write("t.kmd", commands + "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    if (!kill_at.empty())
        options.env.insert(options.env.end(),
                           {"LD_PRELOAD=" + std::string(ZORAL_KILL_AT_RENAME), "ZORAL_KILL_AT_RENAME_TO=" + kill_at});
    return run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
}

}  // namespace

// What the program's mark on the file at path holds; empty when it bears none.
std::string mark_of(const fs::path& path)
{
    char value[1024];
    const ssize_t n = ::lgetxattr(path.c_str(), zoral::kTemporaryMark, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

// A successful write of a file removes the temporaries of that file a killed run left (the hidden
// ".<file>.zoral-tmp-XXXXXX" the program made and marked, or answered for by a marked witness, that
// nobody holds, older than a moment); files that only look alike, one without the program's mark, a
// temporary just made and one a live process holds by any kind of lock stay.
TEST(AtomicWrites, TemporariesOfAKilledRunAreClearedByTheNextWrite)
{
    ScratchDir dir("zoral_stale_temporaries_");
    const bool marks = keeps_marks(dir);
    const std::string commands = "command object cs1 create coor_sys\nfiles write all g.kob\n";
    // Two runs killed while they wrote g.kob: each leaves its temporary, whole and unmarked, and the
    // temporary's witness, empty and marked with a value that names it; an hour old by now.
    for (int run = 0; run < 2; ++run) {
        const RunResult killed = run_commands(dir, commands, "g.kob");
        EXPECT_EQ(killed.exit_status, -1) << "not killed:\n" << killed.out;
    }
    EXPECT_FALSE(dir.exists("g.kob"));
    const std::map<std::string, std::string> stale = hidden_files(dir);
    ASSERT_EQ(stale.size(), 4u);
    std::vector<std::string> whole, named;
    for (const auto& [name, text] : stale) {
        EXPECT_EQ(name.rfind(".g.kob.zoral-tmp-", 0), 0u) << name;
        if (text.empty()) {
            const std::string mark = mark_of(dir.path() / name);
            if (marks && mark.rfind(name + "/.g.kob.zoral-tmp-", 0) == 0)
                named.push_back(mark.substr(name.size() + 1, mark.find('/', name.size() + 1) - name.size() - 1));
            else if (marks)
                ADD_FAILURE() << name << " is no witness: " << mark;
        } else {
            EXPECT_NE(text.find("coor_sys"), std::string::npos) << name << " is no whole object file:\n" << text;
            EXPECT_EQ(mark_of(dir.path() / name), "") << name;
            whole.push_back(name);
        }
        age_by_an_hour(dir, name);
    }
    if (marks) {
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, whole) << "each witness names one whole temporary";
    }
    // Beside them, marked as the program marks its own, names that are not a temporary's of g.kob; the
    // names of the program's earlier temporaries, and one of its form without its mark.
    const std::vector<std::string> not_of_the_form = {".g.kob.zoral-tmp-abc",    ".g.kob.zoral-tmp-abcdefg",
                                                      ".h.kob.zoral-tmp-a1B2c3", "g.kob.zoral-tmp-a1B2c3",
                                                      ".g.kob.zoral-tmp-a1-2c3", ".g.kob.zoral-tmpXa1B2c3"};
    for (const std::string& name : not_of_the_form)
        write_marked(dir, name, "someone else's");
    std::vector<std::string> kept = {".g.kob.a1B2c3", ".g.kob.ZZZZZZ", ".g.kob.abcdef"};
    if (marks)
        kept.push_back(".g.kob.zoral-tmp-NoMrk1");
    for (const std::string& name : kept)
        dir.write(name, "the user's own");
    for (const std::string& name : not_of_the_form)
        age_by_an_hour(dir, name);
    for (const std::string& name : kept)
        age_by_an_hour(dir, name);
    // A fresh temporary (a writer that has just created it) is left alone as well, and so is an old
    // one a live process holds: locked as the program's writers hold theirs (flock), or by a POSIX
    // lock (fcntl's write or read lock, lockf) on the whole file or a part of it.
    write_marked(dir, ".g.kob.zoral-tmp-Fresh1", "being written");
    struct Holder {
        const char* name;
        std::function<bool(int)> hold;
    };
    const auto posix = [](short type, off_t start, off_t length) {
        return [=](int fd) {
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            return ::fcntl(fd, F_SETLK, &lock) == 0;
        };
    };
    const Holder holders[] = {
        {".g.kob.zoral-tmp-Held12", [](int fd) { return ::flock(fd, LOCK_EX) == 0; }},
        {".g.kob.zoral-tmp-Fcntl1", posix(F_WRLCK, 0, 0)},
        {".g.kob.zoral-tmp-Fcntl2", posix(F_WRLCK, 4, 2)},
        {".g.kob.zoral-tmp-Shared", posix(F_RDLCK, 0, 0)},
        {".g.kob.zoral-tmp-Lockf1", [](int fd) { return ::lockf(fd, F_TLOCK, 0) == 0; }},
    };
    for (const Holder& h : holders) {
        write_marked(dir, h.name, "being written slowly");
        age_by_an_hour(dir, h.name);
    }
    const std::map<std::string, std::string> before = hidden_files(dir);
    // Taken once the files were read: closing any descriptor of a file lets this process's POSIX
    // locks on it go.
    std::vector<int> writers;
    for (const Holder& h : holders) {
        writers.push_back(::open((dir.path() / h.name).c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_GE(writers.back(), 0) << h.name;
        ASSERT_TRUE(h.hold(writers.back())) << h.name << ": " << std::strerror(errno);
    }
    const RunResult r = run_commands(dir, commands);
    for (const int fd : writers)
        ::close(fd);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_NE(dir.read("g.kob").find("coor_sys"), std::string::npos);
    std::map<std::string, std::string> expected = before;
    for (const auto& [name, text] : stale)
        expected.erase(name);
    EXPECT_EQ(hidden_files(dir), expected);
    // The file in place is no temporary: it bears no mark.
    char value[64];
    EXPECT_LT(::getxattr((dir.path() / "g.kob").c_str(), zoral::kTemporaryMark, value, sizeof value), 0);
    if (!marks)
        GTEST_SKIP() << "The file system of " << dir.path().string()
                     << " keeps no extended attributes: the row of a temporary's name without the program's mark "
                        "was left out";
}

// The user's own hidden files beside a file the program writes, an hour old, stay byte for byte:
// copies named as users and other tools name theirs (".horn.kob.backup", six letters and digits as
// other tools' in-flight copies have) and even a name of the program's own form that the program
// did not make. What a write of the same file killed half way left goes at the next write.
TEST(AtomicWrites, TheUsersLookAlikesStayAndOnlyTheProgramsOwnLeftoverGoes)
{
    ScratchDir dir("zoral_look_alikes_");
    const bool marks = keeps_marks(dir);
    struct Row {
        const char* name;
        std::string commands;  // write target
        std::string target;
        std::vector<std::string> look_alikes;
    };
    const Row rows[] = {
        {"object file",
         "command object c1 create coor_sys\nfiles write all horn.kob\n",
         "horn.kob",
         {".horn.kob.backup", ".horn.kob.v2copy", ".horn.kob.Ab12Cd", ".horn.kob.zoral-tmp-Typed1"}},
        {"cut",
         waveguide_horn() + "command object horn1 get_modes\n" +
             "command object cut1 create spherical_cut\n"
             "command object cut1 set ( file_name : \"pattern.cut\", file_format : kavro, polarisation : theta_phi, "
             "near_far : far, e_h : e_field, theta_range : struct(start: 0.0, end: 180.0, np: 19), "
             "phi_range : struct(start: 0.0, end: 90.0, np: 2), cut_type : polar )\n"
             "command object cut1 get_field ( source : ref(horn1) )\n",
         "pattern.cut",
         {".pattern.cut.Ab12Cd", ".pattern.cut.backup", ".pattern.cut.zoral-tmp-Typed1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove_all(e.path());
        std::map<std::string, std::string> users;
        for (const std::string& name : row.look_alikes)
            if (marks || name.find(".zoral-tmp-") == std::string::npos) {
                users[name] = "the user's own copy of " + name + "\n";
                dir.write(name, users[name]);
                age_by_an_hour(dir, name);
            }
        // A write killed half way, then the next write of the same file.
        const RunResult killed = run_commands(dir, row.commands, row.target);
        EXPECT_EQ(killed.exit_status, -1) << "not killed:\n" << killed.out;
        EXPECT_FALSE(dir.exists(row.target));
        std::map<std::string, std::string> left = hidden_files(dir);
        for (const auto& [name, text] : users)
            left.erase(name);
        ASSERT_EQ(left.size(), 2u) << "the killed write left not its temporary and the temporary's witness";
        for (const auto& [leftover, text] : left) {
            EXPECT_EQ(leftover.rfind("." + row.target + ".zoral-tmp-", 0), 0u) << leftover;
            age_by_an_hour(dir, leftover);
        }

        const RunResult r = run_commands(dir, row.commands);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_TRUE(dir.exists(row.target));
        EXPECT_EQ(hidden_files(dir), users);  // the leftover gone, every look-alike as it was

        // And once more, the target there already.
        EXPECT_EQ(run_commands(dir, row.commands).exit_status, 0);
        EXPECT_EQ(hidden_files(dir), users);
    }
    if (!marks)
        GTEST_SKIP() << "The file system of " << dir.path().string()
                     << " keeps no extended attributes: the rows of a name of the program's own form were left out";
}

namespace {

// The run of commands with the step library preloaded (tests/support/kill_at_rename.c): the steps
// zoral-analysis takes on the names in dir (a name made, renamed or removed, a mark set or taken
// off), each as the library logs it, the random parts of the names made "XXXXXX" and a file not yet
// named "(unnamed)"; with kill_at, the run is ended by SIGKILL just before that step.
RunResult run_step_by_step(const ScratchDir& dir, const std::string& commands, int kill_at,
                           std::vector<std::string>& steps, const std::string& refuse = "")
{
    const std::string log = dir.path().string() + ".steps";
    fs::remove(log);
    dir.write("t.kmd", commands + "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "LD_PRELOAD=" + std::string(ZORAL_KILL_AT_RENAME),
                   "ZORAL_STEPS_IN=" + dir.path().string(), "ZORAL_STEP_LOG=" + log};
    if (kill_at > 0)
        options.env.push_back("ZORAL_KILL_AT_STEP=" + std::to_string(kill_at));
    if (!refuse.empty())
        options.env.push_back("ZORAL_REFUSE=" + refuse);
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    steps.clear();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (std::size_t at = line.find("zoral-tmp-"); at != std::string::npos; at = line.find("zoral-tmp-", at + 1))
            if (line.size() >= at + 16)
                line.replace(at + 10, 6, "XXXXXX");
        if (const std::size_t hash = line.find(" #"); hash != std::string::npos && line.ends_with(" (deleted)"))
            line = line.substr(0, hash) + " (unnamed)";
        steps.push_back(line);
    }
    fs::remove(log);
    return r;
}

}  // namespace

// A write of an object file killed at each of its steps (as the step library counts them: the
// witness of the temporary marked and named, the temporary named, renamed into place, the witness
// removed) leaves the earlier file or the new one, byte for byte and without the program's mark, and
// nothing the next write does not clear; the file that write puts in place bears no mark either. On
// a file system that makes no unnamed files the temporary is made, marked, renamed into place and
// unmarked: there a kill between its making and its marking leaves it unmarked, which no cleaning
// may take, and one between its rename and its unmarking leaves the new file with a mark that names
// the temporary until the next write replaces it.
TEST(AtomicWrites, AWriteKilledAtAnyStepLeavesTheEarlierOrTheNewFileUnmarkedAndNothingTheNextWriteKeeps)
{
    enum After { Earlier, New };
    struct Row {
        const char* step;
        After after;
        bool marked = false;  // the file in place bears the temporary's name as a mark
        bool kept = false;    // an empty temporary without the mark is left, the next write keeps it
    };
    struct FileSystem {
        const char* name;
        std::string refuse;
        std::vector<Row> rows;
    };
    const FileSystem fileSystems[] = {
        {"making unnamed files",
         "",
         {
             {"setxattr (unnamed)", Earlier},                             // the witness's mark, before its name
             {"link .horn.kob.zoral-tmp-XXXXXX", Earlier},                // the witness named
             {"link .horn.kob.zoral-tmp-XXXXXX", Earlier},                // the temporary named
             {"rename .horn.kob.zoral-tmp-XXXXXX -> horn.kob", Earlier},  // put in place
             {"unlink .horn.kob.zoral-tmp-XXXXXX", New},                  // the witness removed
         }},
        {"making no unnamed files",
         "unnamed",
         {
             {"setxattr .horn.kob.zoral-tmp-XXXXXX", Earlier, false, true},  // made, and marked
             {"rename .horn.kob.zoral-tmp-XXXXXX -> horn.kob", Earlier},
             {"removexattr horn.kob", New, true},
         }},
    };
    const std::string commands = "command object cs1 create coor_sys\nfiles write all horn.kob\n";
    const std::string earlier = "the earlier objects\n";
    // Where no extended attributes are kept, the name's form alone tells the program's temporaries:
    // no mark is left on a file, and no temporary is kept.
    bool marks = false;
    {
        ScratchDir probe("zoral_write_steps_");
        marks = keeps_marks(probe);
    }
    for (const FileSystem& fs : fileSystems) {
        SCOPED_TRACE(fs.name);
        std::vector<std::string> expected;
        for (const Row& row : fs.rows)
            expected.push_back(row.step);
        std::string written;
        {
            ScratchDir dir("zoral_write_steps_");
            dir.write("horn.kob", earlier);
            std::vector<std::string> steps;
            const RunResult whole = run_step_by_step(dir, commands, 0, steps, fs.refuse);
            ASSERT_EQ(whole.exit_status, 0) << whole.out;
            ASSERT_EQ(steps, expected);
            written = dir.read("horn.kob");
            ASSERT_NE(written.find("coor_sys"), std::string::npos) << written;
            EXPECT_EQ(mark_of(dir.path() / "horn.kob"), "");
        }
        for (std::size_t i = 0; i < fs.rows.size(); ++i) {
            const Row& row = fs.rows[i];
            SCOPED_TRACE("killed before step " + std::to_string(i + 1) + ": " + row.step);
            ScratchDir dir("zoral_write_steps_");
            dir.write("horn.kob", earlier);
            std::vector<std::string> steps;
            const RunResult killed = run_step_by_step(dir, commands, static_cast<int>(i + 1), steps, fs.refuse);
            EXPECT_EQ(killed.exit_status, -1) << "not killed:\n" << killed.out;
            EXPECT_EQ(steps, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(i + 1)));
            EXPECT_EQ(dir.read("horn.kob"), row.after == Earlier ? earlier : written);
            const std::string mark = mark_of(dir.path() / "horn.kob");
            if (row.marked && marks) {
                EXPECT_EQ(mark.rfind(".horn.kob.zoral-tmp-", 0), 0u) << mark;
            } else {
                EXPECT_EQ(mark, "");
            }
            std::map<std::string, std::string> kept;
            for (const auto& [name, text] : hidden_files(dir)) {
                age_by_an_hour(dir, name);
                if (row.kept && marks)
                    kept[name] = text;
            }
            if (row.kept && marks) {
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(kept.begin()->second, "");
                EXPECT_EQ(mark_of(dir.path() / kept.begin()->first), "");
            }
            const RunResult next = run_commands(dir, commands);
            EXPECT_EQ(next.exit_status, 0) << next.out;
            EXPECT_EQ(dir.read("horn.kob"), written);
            EXPECT_EQ(mark_of(dir.path() / "horn.kob"), "");
            EXPECT_EQ(hidden_files(dir), kept);
        }
    }
    if (!marks)
        GTEST_SKIP() << "The file system of the scratch folders keeps no extended attributes: what the rows say of "
                        "the marks was left out";
}
