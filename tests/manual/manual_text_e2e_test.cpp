// manual_text_e2e_test.cpp — what the manual says of held commands and their files, of the end of a
// command file, of whole command lines, of calculate, system and the out file, of coordinate axes,
// of the first run's screen, of the texts an object file keeps, of the screen width and of beam
// grid files, checked on zoral-analysis itself (earlier text got each of them wrong).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace fs = std::filesystem;

namespace {

using zoral_test::has;

std::string example(const std::string& name)
{
    return zoral_test::read_text(fs::path(ZORAL_MANUAL_EXAMPLES) / (name + ".kmd"));
}

// Runs kmd (written as run.kmd) with stdin_text on the console; screen and error stream merged.
zoral_test::RunResult run(const zoral_test::ScratchDir& dir, const std::string& kmd, const std::string& stdin_text)
{
    dir.write("run.kmd", kmd);
    zoral_test::RunOptions options;
    options.feed_stdin = true;
    options.stdin_text = stdin_text;
    options.err = zoral_test::Stderr::merge;
    return zoral_test::run_in(dir.path(), {"run.kmd", "run.out", "run.log"}, options);
}

}  // namespace

// The manual's held-command example creates, sets and activates a held export and runs it with
// compute: the STEP file appears, written by the held command, not by a direct message.
TEST(ManualText, HeldCommandExampleRunsItsCommandThroughCompute)
{
    const std::string kmd = example("held_commands");
    ASSERT_TRUE(has(kmd, "command function c_00001 create export_step feed")) << kmd;
    const zoral_test::ScratchDir dir("zoral_manual_held_");
    const zoral_test::RunResult r = run(dir, kmd, "");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "unknown class-function")) << r.out;
    EXPECT_TRUE(has(r.out, "Total task time")) << "compute ran no task:\n" << r.out;
    EXPECT_EQ(dir.read("feed.stp").substr(0, 13), "ISO-10303-21;");

    // Before compute nothing is exported: the same file without its last line leaves no model.
    const zoral_test::ScratchDir held("zoral_manual_held_only_");
    const zoral_test::RunResult h = run(held, kmd.substr(0, kmd.rfind("compute")), "");
    EXPECT_EQ(h.exit_status, 0) << h.out;
    EXPECT_FALSE(held.exists("feed.stp"));
}

// A command file ends the run at its end; only after "prompt" does the console take over, and the
// end of the console input ends the run then.
TEST(ManualText, CommandFileHandsOverToTheConsoleOnlyAfterPrompt)
{
    struct Case {
        const char* what;
        std::string kmd;
        bool console;
    };
    const Case cases[] = {
        {"a file without prompt", "prg_config show program_name\n", false},
        {"the manual's prompt example", example("console_prompt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_manual_prompt_");
        // A console line whose effect can be seen: a held command that only the console creates.
        const zoral_test::RunResult r =
            run(dir, c.kmd, "command function typed create general\nbrowse functions all\n");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(has(r.out, "ZORAL>"), c.console) << r.out;
        EXPECT_EQ(has(r.out, "typed"), c.console) << r.out;
        EXPECT_TRUE(has(r.out, "Total time was")) << r.out;
    }
}

// Axes are normalised and checked: a pair that is not orthogonal is refused and the object stays
// incomplete; a pair within the tolerance is corrected, with the new axes in the out file.
TEST(ManualText, CoordinateAxesThatAreNotOrthogonalAreRefused)
{
    struct Case {
        const char* what;
        const char* y_axis;
        bool refused;
        const char* out_line;
    };
    const Case cases[] = {
        {"orthogonal, not of unit length", "struct( x : 0, y : 3, z : 0 )", false, " Z_axis :"},
        {"within the tolerance", "struct( x : 0.00001, y : 1, z : 0 )", false, "New Y_axis :"},
        {"45 degrees apart", "struct( x : 1, y : 1, z : 0 )", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_manual_axes_");
        const zoral_test::RunResult r =
            run(dir,
                "command object cs create coor_sys\n"
                "command object cs set ( x_axis : struct( x : 2, y : 0, z : 0 ), y_axis : " +
                    std::string(c.y_axis) +
                    " )\n"
                    "browse incomplete\n",
                "");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, c.refused ? 1 : 0) << r.out;
        EXPECT_EQ(has(r.out, "x and y-axes are not orthogonal - object not updated"), c.refused) << r.out;
        if (!c.refused) {
            EXPECT_TRUE(has(dir.read("run.out"), c.out_line)) << dir.read("run.out");
        }
    }
}

// The manual saves held commands in the forms the program takes: all of them, the named ones after
// the object file they work on, and the named ones for a run; reading the file written for a run
// says that its first line is not held, in the words the manual quotes.
TEST(ManualText, HeldCommandsAreSavedAndReadBackInTheFormsTheManualGives)
{
    const std::string kmd = example("held_commands");
    for (const char* form : {"files write kmd_all all.kmd", "files write kmd export.kmd feed.kob c_00001",
                             "files write submit_kmd submit.kmd feed.kob c_00001", "files read kmd submit.kmd"})
        ASSERT_TRUE(has(kmd, form)) << form << " is not in the example:\n" << kmd;
    const zoral_test::ScratchDir dir("zoral_manual_saved_");
    const zoral_test::RunResult r = run(dir, kmd, "");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "Missing or illegal file-name and function names!")) << r.out;
    const std::string all = dir.read("all.kmd");
    EXPECT_TRUE(has(all, "COMMAND OBJECT feed export_step (")) << all;
    EXPECT_TRUE(all.size() >= 5 && all.substr(all.size() - 5) == "QUIT\n") << all;
    EXPECT_EQ(dir.read("export.kmd"), all);
    EXPECT_EQ(dir.read("submit.kmd"), "FILES READ ALL feed.kob\n" + all);
    EXPECT_TRUE(has(r.out,
                    " MESSAGE: Line 1 of KMD-file submit.kmd is not held: it reads the object file\n"
                    " the commands were written for\n"
                    " FILES READ ALL feed.kob\n"
                    " \n"
                    " MESSAGE: The functions are:\n"))
        << r.out;
}

// A keyword with words below it, alone on its line, enters its level and takes the next line as
// its words, as the manual warns; written whole, as in its example, every line runs.
TEST(ManualText, ACommandWrittenWholeOnItsLineIsNotMisread)
{
    const std::string kmd = example("whole_lines");
    ASSERT_TRUE(has(kmd, "show file_access files_all\n")) << kmd;
    struct Case {
        const char* what;
        std::string kmd;
        bool misread;
    };
    const Case cases[] = {
        {"the manual's example", kmd, false},
        {"the keyword alone", "show file_access\nbrowse objects\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral_test::ScratchDir dir("zoral_manual_whole_");
        const zoral_test::RunResult r = run(dir, c.kmd, "");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, c.misread ? 1 : 0) << r.out;
        EXPECT_EQ(has(r.out, " ERROR: Command error >BROWSE<\n"), c.misread) << r.out;
        const std::string log = dir.read("run.log");
        EXPECT_EQ(has(log, "INFO: Files accessed in current session -\nControl files:\n"), !c.misread) << log;
        EXPECT_EQ(has(log, "INFO: No objects found."), !c.misread) << log;
    }
}

// calculate prints the value of an expression alone as well as of one with variables; a name
// without its value is refused, as the manual says.
TEST(ManualText, CalculateTakesAnExpressionAloneAndRefusesANameWithoutItsValue)
{
    const std::string kmd = example("calculate");
    ASSERT_TRUE(has(kmd, "calculate 2*3\n")) << kmd;
    const zoral_test::ScratchDir dir("zoral_manual_calculate_");
    const zoral_test::RunResult r = run(dir, kmd + "calculate 2*x x\n", "");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(has(r.out, " MESSAGE: 6\n \n MESSAGE: 98\n")) << r.out;
    EXPECT_TRUE(has(r.out, " ERROR: Missing variables and/or values!\n")) << r.out;
}

// The exit status of an operating-system command is not used: the manual's example runs on after
// system false and the run ends with 0.
TEST(ManualText, TheExitStatusOfASystemCommandIsNotUsed)
{
    const std::string kmd = example("system_status");
    ASSERT_TRUE(has(kmd, "system false\n")) << kmd;
    for (const std::string& command : {std::string("system false\n"), std::string("system exit 3\n")}) {
        SCOPED_TRACE(command);
        const zoral_test::ScratchDir dir("zoral_manual_system_");
        const zoral_test::RunResult r =
            run(dir, command == "system false\n" ? kmd : command + "prg_config show program_name\n", "");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_TRUE(has(r.out, " INFO: ZORAL\n")) << r.out;
        EXPECT_FALSE(has(r.out, "Could not execute system command")) << r.out;
    }
}

// The out file takes the objects' reports; the answers of calculate, prg_config and browse go to the
// screen and the log, as the manual now says.
TEST(ManualText, AnswersGoToTheScreenAndTheLogAndReportsToTheOutFile)
{
    const zoral_test::ScratchDir dir("zoral_manual_out_");
    const zoral_test::RunResult r = run(dir,
                                        "prg_config show program_name\ncalculate 2*3\n"
                                        "command object a create coor_sys\nbrowse objects\n",
                                        "");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::string out = dir.read("run.out"), log = dir.read("run.log");
    EXPECT_TRUE(has(out, "*** Object name:  a")) << out;
    for (const char* answer : {"INFO: ZORAL", "MESSAGE: 6", "MESSAGE: The objects are:"}) {
        SCOPED_TRACE(answer);
        EXPECT_TRUE(has(r.out, answer)) << r.out;
        EXPECT_TRUE(has(log, answer)) << log;
        EXPECT_FALSE(has(out, answer)) << out;
    }
}

// The first example run: the screen names the files, the version and the cores, then the messages
// and the total time; the banner is the out file's, with the time the program started.
TEST(ManualText, TheFirstRunShowsItsFilesOnTheScreenAndItsBannerInTheOutFile)
{
    const zoral_test::ScratchDir dir("zoral_manual_first_");
    const zoral_test::RunResult r = run(dir, "prg_config show program_version\ncalculate 2*(3+4)**2 dummy 0\n", "");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    for (const char* line : {" Kmd file: run.kmd\n", " Out file: run.out\n", " Log file: run.log\n", " ZORAL version ",
                             " ZORAL found ", " MESSAGE: 98\n", " Total time was "}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(has(r.out, line)) << r.out;
    }
    EXPECT_FALSE(has(r.out, "Z O R A L")) << r.out;
    const std::string out = dir.read("run.out");
    EXPECT_TRUE(has(out, "Z O R A L")) << out;
    EXPECT_TRUE(has(out, " Program started at ")) << out;
}

// What an object file keeps of a text: a plain word loses the quotes it was read in, a text with
// blanks keeps them and loses its trailing blanks, and both read back as written.
TEST(ManualText, AnObjectFileKeepsATextsWordsButNotItsQuotesAroundAPlainWordNorItsTrailingBlanks)
{
    const zoral_test::ScratchDir dir("zoral_manual_quotes_");
    const zoral_test::RunResult r = run(dir,
                                        "command object c create spherical_cut\n"
                                        "command object c set ( file_name : \"plain\" )\n"
                                        "command object d create spherical_cut\n"
                                        "command object d set ( file_name : \"two words  \" )\n"
                                        "files write all q.kob\n",
                                        "");
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    const std::string kob = dir.read("q.kob");
    EXPECT_TRUE(has(kob, "  file_name        : plain\n")) << kob;
    EXPECT_TRUE(has(kob, "  file_name        : \"two words\"\n")) << kob;
    // Read back and written again: the same file.
    const zoral_test::RunResult again = run(dir, "files read all q.kob\nfiles write all again.kob\n", "");
    ASSERT_EQ(again.exit_status, 0) << again.out;
    EXPECT_EQ(dir.read("again.kob"), kob);
}

// customize com_window_width takes 79 to 300; a width beyond is refused in the words the manual
// quotes, and the refusal ends the command file.
TEST(ManualText, TheScreenWidthTakes79To300)
{
    struct Row {
        int width;
        bool taken;
    };
    for (const Row row : {Row{78, false}, Row{79, true}, Row{300, true}, Row{301, false}}) {
        SCOPED_TRACE(row.width);
        const zoral_test::ScratchDir dir("zoral_manual_width_");
        const zoral_test::RunResult r = run(
            dir, "customize com_window_width " + std::to_string(row.width) + "\nprg_config show program_name\n", "");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, row.taken ? 0 : 1) << r.out;
        EXPECT_EQ(has(r.out, " ERROR: Missing or illegal width ( 78<integer<301 )!\n"), !row.taken) << r.out;
        EXPECT_EQ(has(r.out, " INFO: ZORAL\n"), row.taken) << r.out;
    }
}

// The beam grid file of the manual names a beam; the example horn analysis's one beam has no name,
// so a spherical grid of it with that file is refused in the words the manual quotes, and the same
// grid without the file is computed.
TEST(ManualText, ABeamGridFileCannotNameTheUnnamedBeamOfAHornAnalysis)
{
    const zoral_test::ScratchDir dir("zoral_manual_beams_");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    const zoral_test::RunResult analysed = zoral_test::run_in(dir.path(), {kmd, "e.out", "e.log"}, options);
    ASSERT_EQ(analysed.exit_status, 0) << analysed.out;
    dir.write("beams.bgf", "beam centres of the feed cluster\n++++\nuv\nbeam1 0.1 0.0\n");
    const std::string source =
        "files read all horn.kob\n"
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
        "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
        "command object g create spherical_grid\n";
    const std::string grid =
        "x_range : struct(start: -0.2, end: 0.2, np: 5), y_range : struct(start: -0.2, "
        "end: 0.2, np: 5), file_name : \"g.grd\", file_format : kavro";
    struct Row {
        const char* what;
        std::string settings;
        bool refused;
    };
    for (const Row& row : {Row{"with the beam grid file", grid + ", beam_grid_file : \"beams.bgf\"", true},
                           Row{"without it", grid, false}}) {
        SCOPED_TRACE(row.what);
        const zoral_test::RunResult r = run(dir,
                                            source + "command object g set ( " + row.settings +
                                                " )\ncommand object g get_field ( source : ref(horn1) )\n",
                                            "");
        ASSERT_TRUE(r.started);
        EXPECT_EQ(has(r.out, "The id of some beams do not match any of the beams in the source"), row.refused) << r.out;
        EXPECT_EQ(r.exit_status, row.refused ? 1 : 0) << r.out;
        EXPECT_EQ(dir.exists("g.grd"), !row.refused);
    }
}
