// write_failure_test.cpp — every file zoral-analysis writes, written onto a full device (/dev/full)
// and past a file-size limit (RLIMIT_FSIZE with SIGXFSZ ignored): the run names the file and the
// reason, ends with a failure status, leaves the earlier file byte for byte and marks no object saved.
// Also: outputs that are the run's own inputs are refused, and unreadable command files are named.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "text_checks.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

// Objects whose file is a few kilobytes, so that a limit of 1000 bytes cuts it.
std::string objects()
{
    std::string text;
    for (int i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        text += "command object cs" + n + " create coor_sys\ncommand object cs" + n + " set ( origin : struct(x: " + n +
                " mm, y: 0 mm, z: 0 mm) )\n";
    }
    for (int i = 1; i <= 30; ++i)
        text += "command function f" + std::to_string(i) + " create get_coor_sys cs1\n";
    return text;
}

// The waveguide horn, its modes computed when analyse is set.
std::string horn(bool analyse, const std::string& edi = "horn1.edi", const std::string& bin = "horn1.bin")
{
    return waveguide_horn(edi, bin) + (analyse ? "command object horn1 get_modes\n" : "");
}

std::string cut(const std::string& file)
{
    return "command object cut1 create spherical_cut\n"
           "command object cut1 set ( file_name : \"" +
           file +
           "\", file_format : kavro, polarisation : theta_phi, near_far : far, e_h : e_field, "
           "theta_range : struct(start: 0.0, end: 180.0, np: 181), phi_range : struct(start: 0.0, end: 90.0, np: 3), "
           "cut_type : polar )\n"
           "command object cut1 get_field ( source : ref(horn1) )\n";
}

struct WriteRun {
    int exit_status = -1;
    std::string screen;
};

// Runs the commands with out and log file on /dev/null, so that only the file under test meets the
// fault; the screen keeps every message.
WriteRun run(const ScratchDir& dir, const std::string& commands, long long limit = -1)
{
    dir.write("t.kmd", commands + "browse objects\nquit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    options.file_size_limit = limit;
    const RunResult r = run_in(dir.path(), {"t.kmd", "/dev/null", "/dev/null"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out};
}

using zoral_test::has;

// Leftover temporaries beside the targets.
int hidden_files(const ScratchDir& dir)
{
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
        n += e.path().filename().string().rfind(".", 0) == 0 && e.path().filename() != ".stdin";
    return n;
}

constexpr const char* kEarlier = "an earlier file the user keeps\n";

// A size limit that cuts the larger files. It stays above 1 KiB: the OpenMP runtime of the clang
// sanitizer build sizes a 1 KiB shared-memory file as it starts and stops the program when it cannot.
constexpr long long kLimit = 1100;

struct WriterCase {
    const char* name;
    std::string commands;  // writes the target
    std::string message;   // the start of the report, before the reason
};

std::vector<WriterCase> writer_cases(const std::string& target)
{
    return {
        {"files write all", objects() + "files write all " + target + "\n", "Cannot write file " + target},
        {"files write object", objects() + "files write object cs3 " + target + "\n", "Cannot write file " + target},
        {"files write kmd_all", objects() + "files write kmd_all " + target + "\n", "Cannot write file " + target},
        {"files write kmd", objects() + "files write kmd " + target + " g.kob f1 f2 f3 f4 f5 f6 f7 f8 f9\n",
         "Cannot write file " + target},
    };
}

// The commands write file past the size limit over an earlier file: the run names the file and the
// reason and fails, the earlier file stays byte for byte and no temporary is left beside it.
void expect_kept_past_limit(const ScratchDir& dir, const std::string& commands, const std::string& file)
{
    dir.write(file, kEarlier);
    const WriteRun r = run(dir, commands, kLimit);
    EXPECT_TRUE(has(r.screen, "Cannot write file " + file + ": File too large")) << r.screen;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read(file), kEarlier);
    EXPECT_EQ(hidden_files(dir), 0);
}

}  // namespace

// Object and command files onto a full device: reported with the device's reason, failure status,
// nothing marked saved.
TEST(WriteFailure, ObjectAndCommandFilesOnAFullDevice)
{
    ScratchDir dir("zoral_write_full_");
    for (const WriterCase& c : writer_cases("/dev/full")) {
        SCOPED_TRACE(c.name);
        const WriteRun r = run(dir, c.commands);
        EXPECT_TRUE(has(r.screen, c.message + ": No space left on device")) << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(has(r.screen, "(saved)")) << r.screen;
    }
}

// Past a file-size limit the earlier file stays byte for byte, and no temporary is left beside it.
TEST(WriteFailure, ObjectAndCommandFilesPastASizeLimitKeepTheEarlierFile)
{
    ScratchDir dir("zoral_write_limit_");
    for (const WriterCase& c : writer_cases("kept.out")) {
        SCOPED_TRACE(c.name);
        dir.write("kept.out", kEarlier);
        const WriteRun r = run(dir, c.commands, 50);
        EXPECT_TRUE(has(r.screen, c.message + ": File too large")) << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(has(r.screen, "(saved)")) << r.screen;
        EXPECT_EQ(dir.read("kept.out"), kEarlier);
        EXPECT_EQ(hidden_files(dir), 0);
    }
    // Without the limit the same writes succeed and the objects are saved.
    const WriteRun ok = run(dir, objects() + "files write all kept.out\n");
    EXPECT_EQ(ok.exit_status, 0) << ok.screen;
    EXPECT_TRUE(has(ok.screen, "(saved)")) << ok.screen;
    EXPECT_NE(dir.read("kept.out"), kEarlier);
}

// The analysis' EDI and binary results files and the legacy cut file: on a full device and past a
// size limit, each named, the earlier files kept.
TEST(WriteFailure, ResultsEdiAndCutFiles)
{
    ScratchDir dir("zoral_write_results_");
    const WriteRun first = run(dir, horn(true));  // horn1.bin for the cut runs below
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string bin = dir.read("horn1.bin"), edi = dir.read("horn1.edi");
    ASSERT_GT(bin.size(), static_cast<std::size_t>(kLimit));
    ASSERT_GT(edi.size(), static_cast<std::size_t>(kLimit));

    WriteRun r = run(dir, horn(true, "horn1.edi", "/dev/full"));
    EXPECT_TRUE(has(r.screen, "Cannot write file /dev/full: No space left on device")) << r.screen;
    EXPECT_EQ(r.exit_status, 1);
    r = run(dir, horn(true, "/dev/full", "horn1.bin"));
    EXPECT_TRUE(has(r.screen, "Cannot write file /dev/full: No space left on device")) << r.screen;
    EXPECT_EQ(r.exit_status, 1);

    dir.write("horn1.bin", bin + "x");  // the kept files must not be the ones just written
    dir.write("horn1.edi", edi + "x");
    r = run(dir, horn(true), kLimit);
    EXPECT_TRUE(has(r.screen, "Cannot write file horn1.") && has(r.screen, ": File too large")) << r.screen;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read("horn1.bin"), bin + "x");
    EXPECT_EQ(dir.read("horn1.edi"), edi + "x");
    EXPECT_EQ(hidden_files(dir), 0);
    dir.write("horn1.bin", bin);

    r = run(dir, horn(false) + cut("/dev/full"));
    EXPECT_TRUE(has(r.screen, "Cannot write file /dev/full: No space left on device")) << r.screen;
    EXPECT_EQ(r.exit_status, 1);
    expect_kept_past_limit(dir, horn(false) + cut("cut1.cut"), "cut1.cut");
}

// The run's own command file is never an output: neither the object file, nor the out or log file.
TEST(RunInputs, TheCommandFileIsNeverOverwritten)
{
    ScratchDir dir("zoral_run_inputs_");
    const std::string commands = objects() + "files write all t.kmd\nbrowse objects\nquit\n";
    dir.write("t.kmd", commands);
    RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read("t.kmd"), commands);
    EXPECT_TRUE(has(dir.read("t.log"), "Cannot write file t.kmd: it is an input of this run")) << dir.read("t.log");

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"t.kmd", "t.kmd", "t.log"}, {"t.kmd", "t.out", "./t.kmd"}}) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        RunOptions options;
        options.err = Stderr::merge;
        r = run_in(dir.path(), args, options);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(dir.read("t.kmd"), commands);
        EXPECT_TRUE(has(r.out, "it is an input of this run")) << r.out;
    }
}

// The run's out and log files are written as it goes, and no other output of the run replaces one,
// by any name that leads to it: an object file, a command file, the analysis' EDI and results
// files, a cut and a CAD export named as either are refused naming the file and what it is, the run
// fails, and both files hold the run's own lines, from the banner to its end, and nothing of the
// refused output.
TEST(RunInputs, TheOutAndLogFilesAreNeverAnOutput)
{
    const std::string reflector =
        "command object r create tabulated_circ_sym_reflector\n"
        "command object r set ( thickness : 2 mm, file_name : arc.txt, n_points : 5, z_offset : 50 mm )\n";
    struct Row {
        const char* what;
        std::string commands;
        std::string refusal;  // the file and what it is, as the report names them
    };
    const std::string out_file = ": it is the out file of this run", log_file = ": it is the log file of this run";
    const Row rows[] = {
        {"files write all", objects() + "files write all run.out\n", "Cannot write file run.out" + out_file},
        {"files write object, another name of the log", objects() + "files write object cs3 ./run.log\n",
         "Cannot write file ./run.log" + log_file},
        {"files write kmd_all", objects() + "files write kmd_all run.log\n", "Cannot write file run.log" + log_file},
        {"the analysis' EDI file", horn(true, "run.out", "h.bin"), "Cannot write file run.out" + out_file},
        {"the analysis' results file", horn(true, "h.edi", "run.log"), "run.log for writing" + log_file},
        {"a cut", horn(true) + cut("run.log"), "Cannot write file run.log" + log_file},
        {"a STEP export", reflector + "command object r export_step (output_file_name: run.out, tolerance: 0.01 mm )\n",
         "Cannot write file run.out" + out_file},
        {"an IGES export",
         reflector + "command object r export_iges (output_file_name: run.log, tolerance: 0.01 mm )\n",
         "Cannot write file run.log" + log_file},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_run_outputs_");
        dir.write("arc.txt", "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
        dir.write("t.kmd", row.commands + "browse objects\nquit\n");
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive"};
        const RunResult r = run_in(dir.path(), {"t.kmd", "run.out", "run.log"}, options);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(has(r.out, row.refusal)) << r.out;
        const std::string out = dir.read("run.out"), log = dir.read("run.log");
        EXPECT_TRUE(has(log, row.refusal)) << log;
        for (const std::string* file : {&out, &log}) {
            EXPECT_TRUE(has(*file, " ZORAL version 2.1.0")) << *file;
            EXPECT_TRUE(has(*file, " Total time was ")) << *file;
            EXPECT_TRUE(has(*file, " The run failed at line ")) << *file;
            EXPECT_FALSE(has(*file, "coor_sys  \n(") || has(*file, "ISO-10303") || has(*file, "<?xml")) << *file;
        }
        EXPECT_EQ(out.rfind(" \n \n" + std::string(40, ' ') + "Z O R A L\n", 0), 0u) << out;
        EXPECT_EQ(hidden_files(dir), 0);
    }
}

// A command file that cannot be read as one is named, and the run fails.
TEST(RunInputs, UnreadableCommandFilesAreNamed)
{
    ScratchDir dir("zoral_unreadable_");
    fs::create_directories(dir.path() / "adir");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    RunResult r = run_in(dir.path(), {"adir", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.out, "Cannot read command file adir: Is a directory")) << r.out;

    // A line past the bound is refused with the file and line; the rest of the file is not run.
    dir.write("long.kmd", "command object cs1 create coor_sys\n" + std::string((std::size_t{16} << 20) + 100, 'x') +
                              "\ncommand object cs2 create coor_sys\nbrowse objects\nquit\n");
    r = run_in(dir.path(), {"long.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.out, "Command file long.kmd line 2 is longer than 16777216 characters")) << r.out;
    EXPECT_FALSE(has(r.out, "cs2")) << r.out;
}

// A definitions directory from the GUI that holds no definition files: the GUI hears why, the log
// names the file, and the program ends with a failure status.
TEST(RunInputs, AWrongDefinitionsDirectoryFromTheGuiIsNamed)
{
    ScratchDir dir("zoral_wrong_definitions_");
    GuiPeerOptions options;
    options.quiet_stdout = true;
    GuiPeer gui(options);
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    const std::optional<std::string> reply = gui.ask((dir.path() / "nowhere").string());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
    EXPECT_TRUE(has(*reply, "nowhere/zoral.idl")) << *reply;
    EXPECT_EQ(gui.wait_exit(), 1);
    const std::string log = dir.read("g.log");
    EXPECT_TRUE(has(log, "Cannot read definitions file") && has(log, "nowhere/zoral.idl")) << log;
}

// Errors on the screen say where they come from: a class module's refusal names the command file and
// line of the command, an object file's syntax error names the file beside its line.
TEST(ErrorPlaces, ScreenErrorsNameTheFileAndLine)
{
    ScratchDir dir("zoral_error_places_");
    dir.write("arc.txt", "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
    dir.write("bad.kob", "cs1 coor_sys\n(\n  origin : struct(x: 1 mm\n");
    dir.write("t.kmd",
              "command object r create tabulated_circ_sym_reflector\n"
              "command object r set ( thickness : 2 mm, file_name : arc.txt, n_points : 2e6 )\nquit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(
        lines(r.out), {" ERROR: Message from object r", " Number of radial points must not be larger than 1000000",
                       " Command file t.kmd line 2"}));

    dir.write("k.kmd", "files read all bad.kob\nquit\n");
    r = run_in(dir.path(), {"k.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.out, "in or preceding line")) << r.out;
    EXPECT_TRUE(has(r.out, "in file bad.kob")) << r.out;
}

// A STEP export is written by the CAD library under a temporary name and put in place only when
// whole: on a full device or past a size limit the run fails and an earlier export stays.
TEST(WriteFailure, CadExportKeepsTheEarlierFile)
{
    ScratchDir dir("zoral_write_cad_");
    dir.write("arc.txt", "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
    auto reflector = [](const std::string& file) {
        return "command object r create tabulated_circ_sym_reflector\n"
               "command object r set ( thickness : 2 mm, file_name : arc.txt, n_points : 5, z_offset : 50 mm )\n"
               "command object r export_step (output_file_name: \"" +
               file + "\", tolerance: 0.01 mm )\n";
    };
    WriteRun r = run(dir, reflector("/dev/full"));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.screen, "Error in finalizing STEP/IGES export")) << r.screen;
    dir.write("r.stp", kEarlier);
    r = run(dir, reflector("r.stp"), kLimit);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read("r.stp"), kEarlier);
    EXPECT_EQ(hidden_files(dir), 0);
    r = run(dir, reflector("r.stp"));
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(dir.read("r.stp").rfind("ISO-10303-21;", 0), 0u);
}

// The remaining writers, each onto a full device and past a size limit: the spherical grid file, the
// tolerance statistics, the optimisation summary and the class-definition export. Each names the
// file and the reason, fails the run and keeps the earlier file.
TEST(WriteFailure, GridStatisticsSummaryAndExportFiles)
{
    ScratchDir dir("zoral_write_more_");
    const WriteRun first = run(dir, horn(true));  // horn1.bin for the grid runs below
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    auto grid = [](const std::string& file) {
        return "command object g1 create spherical_grid\n"
               "command object g1 set ( file_name : \"" +
               file +
               "\", file_format : kavro, grid_type : uv, near_far : far, polarisation : linear, "
               "x_range : struct(start: -0.5, end: 0.5, np: 21), y_range : struct(start: -0.5, end: 0.5, np: 21) )\n"
               "command object g1 get_field ( source : ref(horn1) )\n";
    };
    auto tolerance = [](const std::string& file) {
        return "command object h create combined_horn_section\n"
               "command object h set ( horn_sections : sequence(ref(wg)) )\n"
               "command object horn1 set ( horn : ref(h) )\n"
               "command object ht create horn_tolerance\n"
               "command object ht set ( source : ref(horn1), longitudinal_tolerance : 0.1 mm, "
               "radial_tolerance : 0.1 mm, no_of_samples : 2, random_seed : 7, statistics_file : \"" +
               file + "\" )\ncommand object ht get_influence ()\n";
    };
    auto optimisation = [](const std::string& file) {
        return "command object vars create optimisation_variables\n"
               "command object vars set ( explicit_variables : table(\"r\" \"wg\" \"radius\" 9 11) )\n"
               "command object goal create optimisation_goals_horn_parameters\n"
               "command object goal set ( source : ref(horn1), "
               "aperture_radius : struct(status : on, goal : 10.5 mm, weight : 1, action : target) )\n"
               "command object om create optimisation_manager\n"
               "command object om set ( variables : ref(vars), goals : sequence(ref(goal)), max_iterations : 2, "
               "summary : struct(status : on, summary_file : \"" +
               file + "\") )\ncommand object om get_optimum\n";
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> writer;  // the commands that write the named file
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"grid", grid, "g1.grd"}, {"statistics", tolerance, "s.txt"}, {"summary", optimisation, "o.osm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRun r = run(dir, horn(false) + c.writer("/dev/full"));
        EXPECT_TRUE(has(r.screen, "Cannot write file /dev/full: No space left on device")) << r.screen;
        EXPECT_EQ(r.exit_status, 1);
        expect_kept_past_limit(dir, horn(false) + c.writer(c.kept), c.kept);
        // Without the limit the same run writes the file.
        r = run(dir, horn(false) + c.writer(c.kept));
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_NE(dir.read(c.kept), kEarlier);
    }

    // The class-definition export goes to a file named after the class, in the working directory.
    expect_kept_past_limit(dir, "idl all_classes\n", "zoral.xml");
}

// The out and log files are written as the run goes: one that stops taking lines is named with the
// reason, on the screen and in the other file, and the run ends with a failure status. A file that
// fails at the banner fails before the command file's first line: no line is blamed, and the
// report says that none of its commands ran.
TEST(WriteFailure, OutAndLogFiles)
{
    ScratchDir dir("zoral_write_streams_");
    dir.write("t.kmd", objects() + "browse objects\nquit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1"};
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"t.kmd", "/dev/full", "t.log"}, {"t.kmd", "t.out", "/dev/full"}}) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        const RunResult r = run_in(dir.path(), args, options);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(error_reports(r.out),
                  " ERROR: Cannot write file /dev/full: No space left on device\n"
                  " \n"
                  " ZORAL found 1 CPU core\n"
                  " ERROR:\n"
                  " Commands in file t.kmd not processed!\n"
                  " \n");
    }
    options.env.clear();
    options.file_size_limit = kLimit;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.out, ": File too large")) << r.out;
}

namespace {

// The commands run with the step library preloaded (tests/support/kill_at_rename.c), which makes
// the file system refuse what `refuse` names in dir; as the user `user` (0: as this process runs).
WriteRun run_refusing(const ScratchDir& dir, const std::string& commands, const std::string& refuse, uid_t user = 0)
{
    dir.write("t.kmd", commands + "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "LD_PRELOAD=" + std::string(ZORAL_KILL_AT_RENAME),
                   "ZORAL_STEPS_IN=" + dir.path().string()};
    if (!refuse.empty())
        options.env.push_back("ZORAL_REFUSE=" + refuse);
    options.user = user;
    const RunResult r = run_in(dir.path(), {"t.kmd", "/dev/null", "/dev/null"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out};
}

}  // namespace

// A file system that has no room to give the file put in place its mode (fchmod fails with ENOSPC)
// fails the write, as each writer reports it with the file and the reason: a new file is not made
// and an earlier one stays byte for byte with its mode, no temporary left, whether the file system
// makes unnamed files or not. Where the mode is given, the file written has the earlier file's mode,
// or a new one's (0666 less the umask). As another user, over a file of the user's group that the
// user may write through the group's bits alone, the refusal comes before anything is in place too;
// written, the file is the user's, its owner's bits the group's, and the user's next write is taken.
TEST(WriteFailure, AModeTheSystemRefusesFailsTheWriteAndTheEarlierFileStays)
{
    const mode_t umask = ::umask(0);
    ::umask(umask);
    struct Target {
        const char* what;
        bool there;
        unsigned mode;
    };
    const Target targets[] = {{"a new file", false, 0},
                              {"an earlier file of mode 640", true, 0640},
                              {"an earlier file of mode 604", true, 0604}};
    for (const char* refuse : {"fchmod", "fchmod,unnamed", "", "unnamed"}) {
        const bool refused = std::string(refuse).find("fchmod") != std::string::npos;
        for (const WriterCase& w : writer_cases("out.kob"))
            for (const Target& t : targets) {
                SCOPED_TRACE(std::string(w.name) + ", " + t.what + ", refused: " + (*refuse ? refuse : "nothing"));
                ScratchDir dir("zoral_write_mode_");
                if (t.there) {
                    dir.write("out.kob", kEarlier);
                    ASSERT_EQ(::chmod((dir.path() / "out.kob").c_str(), t.mode), 0);
                }
                const WriteRun r = run_refusing(dir, w.commands, refuse);
                struct stat st {};
                const bool exists = ::stat((dir.path() / "out.kob").c_str(), &st) == 0;
                if (refused) {
                    EXPECT_EQ(r.exit_status, 1) << r.screen;
                    EXPECT_TRUE(has(r.screen, "Cannot open file out.kob: No space left on device")) << r.screen;
                    EXPECT_EQ(exists, t.there);
                    if (t.there) {
                        EXPECT_EQ(dir.read("out.kob"), kEarlier);
                        EXPECT_EQ(st.st_mode & 0777, t.mode);
                    }
                } else {
                    EXPECT_EQ(r.exit_status, 0) << r.screen;
                    ASSERT_TRUE(exists);
                    EXPECT_NE(dir.read("out.kob"), kEarlier);
                    EXPECT_EQ(st.st_mode & 0777, t.there ? t.mode : (0666 & ~umask));
                }
                EXPECT_EQ(hidden_files(dir), 0);
            }
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "the file of another user is made and the program run as one by root only";
    constexpr uid_t kOtherUser = 65534;  // nobody, whose group nogroup has the same number
    for (const char* refuse : {"fchmod,unnamed", "fchmod", "unnamed", ""}) {
        const bool refused = std::string(refuse).find("fchmod") != std::string::npos;
        SCOPED_TRACE(std::string("another user, refused: ") + (*refuse ? refuse : "nothing"));
        ScratchDir dir("zoral_write_mode_user_");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const fs::path target = dir.path() / "out.kob";
        dir.write("out.kob", kEarlier);
        ASSERT_EQ(::chown(target.c_str(), 0, kOtherUser), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0464), 0);
        const WriteRun r =
            run_refusing(dir, "command object cs1 create coor_sys\nfiles write all out.kob\n", refuse, kOtherUser);
        ASSERT_NE(r.exit_status, 127) << "the program could not be run as user " << kOtherUser << " in "
                                      << dir.path().string() << ": is every folder on the way open to that user?";
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // Written, the file is the user's, its owner's bits what the group's gave the user.
        EXPECT_EQ(st.st_mode & 0777, refused ? 0464u : 0664u);
        EXPECT_EQ(r.exit_status, refused ? 1 : 0) << r.screen;
        EXPECT_EQ(dir.read("out.kob") == kEarlier, refused);
        EXPECT_EQ(st.st_uid, refused ? 0u : kOtherUser);
        if (refused) {
            EXPECT_TRUE(has(r.screen, "Cannot open file out.kob: No space left on device")) << r.screen;
        } else {  // and the user's next write is taken too
            dir.write("out.kob", kEarlier);
            const WriteRun again =
                run_refusing(dir, "command object cs1 create coor_sys\nfiles write all out.kob\n", "", kOtherUser);
            EXPECT_EQ(again.exit_status, 0) << again.screen;
            EXPECT_NE(dir.read("out.kob"), kEarlier);
        }
        EXPECT_EQ(hidden_files(dir), 0);
    }
}
