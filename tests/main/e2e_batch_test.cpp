// e2e_batch_test.cpp — zoral-analysis on command files: start-up lines, banner, commands and
// their reports, errors that end a command file, and the files it writes.
#include "analysis_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <tuple>

using namespace zoral_test;

// Nothing was run: a failure, as for a command file named and missing.
TEST(Startup, WithoutArgumentsOrCommandFileShowsUsageAndFails)
{
    ScratchDir dir;
    const RunResult r = run_program(dir, {});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out,
              " MESSAGE: No zoral or kmd file found!\n"
              " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n");
    EXPECT_EQ(dir.read("zoral.log"),
              "MESSAGE: No zoral or kmd file found!\n"
              "Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n\n");
}

TEST(Startup, MissingCommandFileFails)
{
    ScratchDir dir;
    const RunResult r = run_program(dir, {"nofile.kmd"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(lines(r.out), {" ERROR: File nofile.kmd not found!",
                                            " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]"}));
}

TEST(Startup, BatchRunWritesBannerCoresCommandsAndTimes)
{
    ScratchDir dir;
    dir.write("t.kmd", "prg_config show program_version\nprg_config show cfg_file\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"}, "", {"OMP_NUM_THREADS=4"});
    EXPECT_EQ(r.exit_status, 0);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 12),
              (std::vector<std::string>{" Kmd file: t.kmd", " Out file: t.out", " Log file: t.log", " ", " ",
                                        " ZORAL version 2.1.0 (Linux x86_64 64-bit)", " ", " ",
                                        " ZORAL found  4 CPU cores", " INFO: 2.1.0", " ", " zoralw.cfg"}));
    EXPECT_TRUE(std::regex_match(out[12], std::regex(R"( Total time was \d+\.\d\d sec)"))) << out[12];

    const std::vector<std::string> outfile = lines(dir.read("t.out"));
    ASSERT_GE(outfile.size(), 8u);
    EXPECT_EQ(outfile[2], std::string(40, ' ') + "Z O R A L");
    EXPECT_EQ(outfile[3], std::string(40, ' ') + "=========");
    EXPECT_EQ(outfile[5], "  Corrugated horn analysis program");
    EXPECT_EQ(outfile[7], " ZORAL version 2.1.0 (Linux x86_64 64-bit)");
    const std::regex stamp(R"( Program (started|stopped) at [ 12]\d:\d\d:\d\d on [ 123]\d [A-Z][a-z]+ \d{4})");
    EXPECT_EQ(
        std::count_if(outfile.begin(), outfile.end(), [&](const std::string& l) { return std::regex_match(l, stamp); }),
        2);
    EXPECT_EQ(outfile.back(), " ");

    const std::vector<std::string> log = lines(dir.read("t.log"));
    EXPECT_TRUE(has_in_order(log, {"ZORAL>prg_config show program_version", "INFO: 2.1.0", "ZORAL>quit"}));
}

TEST(Startup, OneThreadIsOneCore)
{
    ScratchDir dir;
    dir.write("t.kmd", "quit\n");
    const RunResult r = run_program(dir, {"t.kmd"}, "", {"OMP_NUM_THREADS=1"});
    EXPECT_TRUE(has_line(lines(r.out), " ZORAL found 1 CPU core"));
    EXPECT_TRUE(dir.exists("zoral.out"));  // default names from the program name
    EXPECT_TRUE(dir.exists("zoral.log"));
}

TEST(Startup, ProjectFileNamesTheCommandFile)
{
    ScratchDir dir;
    dir.write("p.zoral", "[Comment]\nmy horn\n[KMD file]\nrun.kmd\n[Project setup]\n<xml/>\n");
    dir.write("run.kmd", "prg_config show start_kmd_file\n");
    const RunResult r = run_program(dir, {"p.zoral", "p.out", "p.log"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_line(lines(r.out), " INFO: run.kmd"));
    // A project without "[KMD file]" runs zoral.kmd.
    dir.write("q.zoral", "[Comment]\nother\n");
    dir.write("zoral.kmd", "prg_config show start_kmd_file\n");
    EXPECT_TRUE(has_line(lines(run_program(dir, {"q.zoral", "q.out", "q.log"}).out), " INFO: zoral.kmd"));
}

TEST(Startup, CommentSectionConsumesTheNextLine)
{
    ScratchDir dir;
    // "[Comment]" takes the next line even when it is a section line, so no object file is read
    // and the command file runs as it is.
    dir.write("q.zoral", "[Comment]\n[KOB file]\nhorn.kob\n[KMD file]\nrun.kmd\n");
    dir.write("run.kmd", "prg_config show kob_file\nprg_config show start_kmd_file\n");
    const RunResult r = run_program(dir, {"q.zoral", "q.out", "q.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(has_line(lines(r.out), " INFO: run.kmd"));
    EXPECT_FALSE(has_line(lines(r.out), " INFO: horn.kob"));
}

TEST(Startup, GraphicalProgramsProjectRunsFromItsDataFolder)
{
    ScratchDir dir;
    // The layout zoral writes: "[KMD file]" is empty and "[Default units]" carries its content on
    // its own line; the object file and the default command file lie in "<file>_data".
    dir.write("h.zoral",
              "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
              "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n<!DOCTYPE Project>\n"
              "<Project application=\"ZORAL\" version=\"2.1.0\"/>\n");
    std::filesystem::create_directory(dir.path() / "h.zoral_data");
    dir.write(
        "h.zoral_data/geometry.kob",
        "feed  circular_waveguide_section\n(\n  conductivity : 5.8e7 S/m,\n  radius : 9.5 mm,\n  length : 20.0 mm\n)\n"
        "h  combined_horn_section\n(\n  horn_sections : sequence(ref(feed))\n)\n");
    // A project's command file holds object messages only.
    dir.write("h.zoral_data/zoral.kmd",
              "command object h export_step ( output_file_name : \"h.stp\", tolerance : 0.1 mm )\nquit\n");
    const RunResult r = run_program(dir, {"h.zoral", "h.out", "h.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(has_line(lines(r.out), " Kmd file: h.zoral_data/zoral.kmd")) << r.out;
    EXPECT_EQ(dir.read("h.stp").substr(0, 13), "ISO-10303-21;") << r.out;
    EXPECT_EQ(r.out.find("[Default units]"), std::string::npos) << r.out;
}

TEST(Startup, OptionsAreCaseSensitive)
{
    ScratchDir dir;
    const RunResult r = run_program(dir, {"Background"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_line(lines(r.out), " ERROR: File Background not found!"));
}

TEST(Startup, ThreadCountIsPassedOnUnlessSet)
{
    ScratchDir dir;
    dir.write("t.kmd", "system echo \"$OMP_NUM_THREADS\" > threads.txt\n");
    run_program(dir, {"t.kmd"}, "", {"OMP_NUM_THREADS=2"});
    EXPECT_EQ(dir.read("threads.txt"), "2\n");
    const RunResult r = run_program(dir, {"t.kmd"}, "", {"OMP_NUM_THREADS"});
    const std::string count = dir.read("threads.txt");
    if (r.out.find(" found 1 CPU core") == std::string::npos)  // a machine with several cores
        EXPECT_NE(r.out.find(" found" + std::string(count.size() == 2 ? "  " : " ") +
                             count.substr(0, count.size() - 1) + " CPU cores"),
                  std::string::npos)
            << r.out << count;
    else
        EXPECT_EQ(count, "\n");
}

struct BatchCase {
    const char* name;
    const char* kmd;
    int exit_status;
    std::vector<std::string> wanted;  // in this order
    std::vector<std::string> absent;
};

class Batch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(Batch, CommandFileGivesItsLines)
{
    const BatchCase& c = GetParam();
    ScratchDir dir;
    dir.write("t.kmd", c.kmd);
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out;
    const std::vector<std::string> out = lines(r.out);
    EXPECT_TRUE(has_in_order(out, c.wanted)) << r.out;
    for (const std::string& a : c.absent)
        EXPECT_FALSE(has_line(out, a)) << a << "\n" << r.out;
}

const BatchCase kBatchCases[] = {
    {"IllegalWidthEndsTheFile",
     "customize com_window_width 78\nprg_config show program_version\nquit\n",
     1,
     {" ERROR: Missing or illegal width ( 78<integer<301 )!"},
     {" INFO: 2.1.0"}},
    {"LegalWidthIsAccepted",
     "customize com_window_width 79\nprg_config show program_version\nquit\n",
     0,
     {" INFO: 2.1.0"},
     {}},
    {"UnknownWordEndsTheFile",
     "xyzzy\nprg_config show program_version\nquit\n",
     1,
     {" ERROR: Command error >XYZZY<", " Line 1 in Kmd-file caused fatal error.",
      " Remaining commands in file not processed!"},
     {" INFO: 2.1.0"}},
    {"CommentsAndContinuation",
     "# hdr\n   \nprg_config show & // tail\nprogram_version\nquit\n",
     0,
     {" INFO: 2.1.0"},
     {}},
    {"ContinuationIntoABlankLine",
     "prg_config show &\n\nquit\n",
     1,
     {" ERROR: Login command file line 2 illegal continuation!"},
     {}},
    {"Abbreviations", "prg_c sh program_n\n", 0, {" INFO: ZORAL"}, {}},
    {"EndOfFileQuits", "prg_config show program_name\n", 0, {" INFO: ZORAL"}, {}},
    {"EndOfFileInASubModeQuits", "prg_config\nshow\nprogram_version\n", 0, {" INFO: 2.1.0"}, {}},
    {"HelpListsShownWords",
     "?\n? files\nquit\n",
     0,
     {" " + std::string(78, '-'), " Available Commands", " ", " " + std::string(78, '-'),
      " COMMAND            (Nesting Loop)", " COMPUTE              (Final Data)",
      " Query on specific subject not implemented!"},
     {" DATA_MODE            (Final Data)", " CUI_MODE             (Final Data)"}},
    {"Calculate", "calculate 2*(3+4)**2 dummy 0\nquit\n", 0, {" MESSAGE: 98"}, {}},
    {"CalculateAnExpressionAlone",
     "calculate 2*3\nquit\n",
     0,
     {" MESSAGE: 6"},
     {" ERROR: Missing variables and/or values!"}},
    {"CalculateANameWithoutValueFails", "calculate 2*x x\nquit\n", 1, {" ERROR: Missing variables and/or values!"}, {}},
    // A listing of no held commands warns and goes on.
    {"WarningSummary",
     "browse functions all\nquit\n",
     0,
     {" WARNING: No functions found!", " INFO: 1 WARNING ENCOUNTERED.", " ", " WARNING NO. 1",
      " Issued by routine: OM_BROWSE", " No functions found!", " ", " ", " "},
     {" Inspect the log-file for further details."}},
    {"SixWarningsGiveTheHint",
     "browse functions all\nbrowse functions all\nbrowse functions all\nbrowse functions all\n"
     "browse functions all\nbrowse functions all\n",
     0,
     {" INFO: 6 WARNINGS ENCOUNTERED.", " THE FIRST 5 WARNINGS WERE:", " WARNING NO. 5",
      " THERE WAS AN ADDITIONAL WARNING.", " Inspect the log-file for further details."},
     {" WARNING NO. 6"}},
    {"ThresholdHidesWarnings",
     "customize lsi threshold 3\nbrowse functions all\nprg_config show program_name\n",
     0,
     {},
     {" INFO: ZORAL", " WARNING: No functions found!", " INFO: 1 WARNING ENCOUNTERED."}},
    {"DisabledWarningsVanish",
     "cust lsi warn dis\nbrowse functions all\nquit\n",
     0,
     {},
     {" WARNING: No functions found!"}},
    // Data mode is the channel's: a command file's lines after it would be taken as commands.
    {"DataModeFailsInACommandFile",
     "data_mode\nprg_config show program_version\nquit\n",
     1,
     {" ERROR: Data mode not valid in Console or Batch execution"},
     {" INFO: 2.1.0"}},
    {"DirectoryWithoutPathFails", "customize directory\nquit\n", 1, {" ERROR: Incorrect or missing path name"}, {}},
};

INSTANTIATE_TEST_SUITE_P(CommandFiles, Batch, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Batch, TheLogEchoesCommandsWithoutTheirRemarks)
{
    ScratchDir dir;
    dir.write("t.kmd", "prg_c sh program_n // remark\nprg_config show &\n  program_version\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_in_order(lines(dir.read("t.log")),
                             {"ZORAL>prg_c sh program_n", "INFO: ZORAL", "ZORAL>prg_config show    program_version",
                              "INFO: 2.1.0", "ZORAL>QUIT"}));
}

TEST(Batch, ConsolePromptModeAndEndOfInput)
{
    ScratchDir dir;
    dir.write("t.kmd", "prompt\n");
    // The command file ends in prompt mode: the console takes over; its end of input quits.
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"}, "prg_config show program_name\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find(" ZORAL> INFO: ZORAL"), std::string::npos) << r.out;
    EXPECT_TRUE(has_in_order(lines(dir.read("t.log")), {"ZORAL>prg_config show program_name", "ZORAL>QUIT"}));
}

TEST(Batch, ConsoleSubModesAndEmptyLinesGoUp)
{
    ScratchDir dir;
    dir.write("t.kmd", "prompt\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"},
                                    "prg_config\nshow\nprogram_version\n\n\ncalculate 1+1 x 0\nprg_config\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find(" ZORAL>PRG_CONFIG> ZORAL>PRG_CONFIG>SHOW> INFO: 2.1.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ZORAL>PRG_CONFIG> ZORAL> MESSAGE: 2"), std::string::npos) << r.out;
}

TEST(Batch, CustomizeDirectoryChangesToAQuotedPath)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "sub dir");
    dir.write("t.kmd", "customize directory \"sub dir\"\nsystem touch here.txt\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(dir.exists("sub dir/here.txt"));
}

namespace {

namespace fs = std::filesystem;

// A copy of the program in the folder "bin" of a scratch directory, with the definition files the
// row puts beside it or in the folder "work" the program runs in; nothing of them along PATH.
struct SplitInstallation {
    ScratchDir dir{"zoral_definitions_"};
    fs::path bin = dir.path() / "bin", work = dir.path() / "work";
    SplitInstallation(bool idl_beside, bool idl_here, bool cmd_beside, bool cmd_here)
    {
        fs::create_directories(bin);
        fs::create_directories(work);
        const fs::path built(ZORAL_BIN_DIR);
        fs::copy_file(built / "zoral-analysis", bin / "zoral-analysis");
        for (const auto& [name, beside, here] :
             {std::tuple{"zoral.idl", idl_beside, idl_here}, std::tuple{"zoral.cmd", cmd_beside, cmd_here}}) {
            if (beside)
                fs::copy_file(built / name, bin / name);
            if (here)
                fs::copy_file(built / name, work / name);
        }
        std::ofstream(work / "t.kmd") << "prg_config show program_name\nquit\n";
    }
    RunResult run() const
    {
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        options.env = {"PATH=/usr/bin:/bin", "OMP_NUM_THREADS=1"};
        options.program = "/bin/sh";
        return run_in(work, {"-c", "exec '" + (bin / "zoral-analysis").string() + "' t.kmd t.out t.log"}, options);
    }
};

}  // namespace

// The class definitions and the vocabulary are taken as a pair, from the first place that holds
// both: beside the program, then the current folder, then the folder where PATH finds the program
// (here a link to it in "tools"), the one the shell runs it from: a copy there that nobody may run,
// or a folder of its name, is passed over with the pair beside it, and a program that runs there (a
// wrapper that starts the program) is found. A pair split over two places is no pair; found nowhere,
// each place is named with what it lacks. The first place that holds both ends the search, whatever
// stands there: an empty or a folder zoral.idl, an empty zoral.cmd is refused, naming the file and
// why.
TEST(Startup, TheDefinitionFilesAreTakenAsAPairFromTheFirstPlaceThatHoldsBoth)
{
    enum class Kind { copy, empty, folder, unrunnable, wrapper };
    struct File {
        const char* name;
        // bin (the program's), work (the current one), tools (along PATH), early (before tools along
        // PATH)
        const char* folder;
        Kind kind = Kind::copy;
    };
    struct Row {
        const char* what;
        std::vector<File> files;
        bool path_set;
        std::string screen;  // the whole screen; "": the run goes on and shows the class file it took
        std::string taken;   // that file, "<bin>", "<work>" marking the folders
    };
    const std::string found_nowhere_head =
        " FATAL: IDL file not found\n IDL FILE: zoral.idl, with zoral.cmd beside it\n";
    const Row rows[] = {
        {"both beside the program, both here too",
         {{"zoral.idl", "bin"}, {"zoral.cmd", "bin"}, {"zoral.idl", "work"}, {"zoral.cmd", "work"}},
         true,
         "",
         "<bin>/zoral.idl"},
        {"both here, the vocabulary beside the program too",
         {{"zoral.cmd", "bin"}, {"zoral.idl", "work"}, {"zoral.cmd", "work"}},
         true,
         "",
         "<work>/zoral.idl"},
        {"split beside the program and here: the pair along PATH is taken",
         {{"zoral.cmd", "bin"}, {"zoral.idl", "work"}, {"zoral.idl", "tools"}, {"zoral.cmd", "tools"}},
         true,
         "",
         "../tools/zoral.idl"},
        {"split beside the program and here, nothing along PATH",
         {{"zoral.cmd", "bin"}, {"zoral.idl", "work"}},
         true,
         found_nowhere_head +
             " Beside the program: <bin> (no zoral.idl)\n In the current folder: <work> (no zoral.cmd)\n"
             " Where PATH finds zoral-analysis: ../tools (no zoral.cmd and no zoral.idl)\n"
             " Both files must stand in one of these folders.\n \n",
         ""},
        {"PATH not set",
         {{"zoral.idl", "bin"}, {"zoral.cmd", "work"}},
         false,
         found_nowhere_head +
             " Beside the program: <bin> (no zoral.cmd)\n In the current folder: <work> (no zoral.idl)\n"
             " Along PATH: PATH is not set\n Both files must stand in one of these folders.\n \n",
         ""},
        {"a copy of the program nobody may run earlier along PATH, with a pair of its own",
         {{"zoral.cmd", "bin"},
          {"zoral.idl", "work"},
          {"zoral-analysis", "early", Kind::unrunnable},
          {"zoral.idl", "early"},
          {"zoral.cmd", "early"},
          {"zoral.idl", "tools"},
          {"zoral.cmd", "tools"}},
         true,
         "",
         "../tools/zoral.idl"},
        {"a copy nobody may run earlier along PATH, with an empty class file",
         {{"zoral.cmd", "bin"},
          {"zoral.idl", "work"},
          {"zoral-analysis", "early", Kind::unrunnable},
          {"zoral.idl", "early", Kind::empty},
          {"zoral.cmd", "early"},
          {"zoral.idl", "tools"},
          {"zoral.cmd", "tools"}},
         true,
         "",
         "../tools/zoral.idl"},
        {"a folder of the program's name earlier along PATH, with a pair",
         {{"zoral.cmd", "bin"},
          {"zoral.idl", "work"},
          {"zoral-analysis", "early", Kind::folder},
          {"zoral.idl", "early", Kind::empty},
          {"zoral.cmd", "early"},
          {"zoral.idl", "tools"},
          {"zoral.cmd", "tools"}},
         true,
         "",
         "../tools/zoral.idl"},
        {"a wrapper that runs the program earlier along PATH, with a pair of its own",
         {{"zoral.cmd", "bin"},
          {"zoral.idl", "work"},
          {"zoral-analysis", "early", Kind::wrapper},
          {"zoral.idl", "early"},
          {"zoral.cmd", "early"},
          {"zoral.idl", "tools"},
          {"zoral.cmd", "tools"}},
         true,
         "",
         "../early/zoral.idl"},
        {"a copy nobody may run earlier along PATH, with a pair, and none where the program runs from",
         {{"zoral.cmd", "bin"},
          {"zoral.idl", "work"},
          {"zoral-analysis", "early", Kind::unrunnable},
          {"zoral.idl", "early"},
          {"zoral.cmd", "early"}},
         true,
         found_nowhere_head +
             " Beside the program: <bin> (no zoral.idl)\n In the current folder: <work> (no zoral.cmd)\n"
             " Where PATH finds zoral-analysis: ../tools (no zoral.cmd and no zoral.idl)\n"
             " Both files must stand in one of these folders.\n \n",
         ""},
        {"an empty class file beside the program ends the search",
         {{"zoral.idl", "bin", Kind::empty}, {"zoral.cmd", "bin"}, {"zoral.idl", "work"}, {"zoral.cmd", "work"}},
         true,
         " FATAL: Error in IDL file - program terminates\n IDL FILE: <bin>/zoral.idl\n"
         " Reason: it defines no class\n \n",
         ""},
        {"a folder named zoral.idl here ends the search",
         {{"zoral.idl", "work", Kind::folder}, {"zoral.cmd", "work"}, {"zoral.idl", "tools"}, {"zoral.cmd", "tools"}},
         true,
         " FATAL: Error in IDL file - program terminates\n IDL FILE: <work>/zoral.idl\n Reason: Is a directory\n \n",
         ""},
        {"an empty vocabulary beside the program",
         {{"zoral.idl", "bin"}, {"zoral.cmd", "bin", Kind::empty}, {"zoral.idl", "work"}, {"zoral.cmd", "work"}},
         true,
         " ERROR: Command file holds no command words!\n COMMAND FILE: <bin>/zoral.cmd\n"
         " Reason: it holds only comments and blank lines, or nothing\n \n",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_defs_pair_");
        const fs::path bin = dir.path() / "bin", work = dir.path() / "work", tools = dir.path() / "tools",
                       early = dir.path() / "early";
        for (const fs::path& folder : {bin, work, tools, early})
            fs::create_directories(folder);
        const fs::path built(ZORAL_BIN_DIR);
        fs::copy_file(built / "zoral-analysis", bin / "zoral-analysis");
        // Along PATH the program is a link: its own folder stays "bin".
        fs::create_symlink(bin / "zoral-analysis", tools / "zoral-analysis");
        for (const File& f : row.files) {
            const fs::path target = dir.path() / f.folder / f.name;
            if (f.kind == Kind::copy)
                fs::copy_file(built / f.name, target);
            else if (f.kind == Kind::empty)
                std::ofstream{target};
            else if (f.kind == Kind::folder)
                fs::create_directory(target);
            else if (f.kind == Kind::unrunnable)  // a left-over copy: read and write, no execute
                fs::copy_file(built / f.name, target);
            else
                std::ofstream(target) << "#!/bin/sh\nexec '" << (bin / "zoral-analysis").string() << "' \"$@\"\n";
            if (f.kind == Kind::unrunnable || f.kind == Kind::wrapper)
                fs::permissions(target, f.kind == Kind::wrapper ? fs::perms(0755) : fs::perms(0644));
        }
        std::ofstream(work / "t.kmd") << "prg_config show idl_file\nquit\n";
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        RunResult r;
        if (row.path_set) {
            // Started by its name, as a shell finds it along PATH (a folder given relative to the
            // current one, as PATH allows).
            options.env = {"PATH=../early:../tools:/usr/bin:/bin", "OMP_NUM_THREADS=1"};
            options.program = "/bin/sh";
            r = run_in(work, {"-c", "exec zoral-analysis t.kmd t.out t.log"}, options);
        } else {
            options.env = {"PATH", "OMP_NUM_THREADS=1"};
            options.program = (bin / "zoral-analysis").string();
            r = run_in(work, {"t.kmd", "t.out", "t.log"}, options);
        }
        const auto placed = [&](std::string text) {
            for (const auto& [mark, folder] : {std::pair{"<bin>", bin}, {"<work>", work}})
                text = std::regex_replace(text, std::regex(mark), folder.string());
            return text;
        };
        if (row.screen.empty()) {
            EXPECT_EQ(r.exit_status, 0) << r.out;
            EXPECT_TRUE(has_in_order(lines(r.out), {" INFO: " + placed(row.taken)})) << r.out;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(r.out, placed(row.screen));
    }
}

// A class-definition file that cannot be read ends the search where it stands, beside the good
// pair of the current folder: it is named with the reason. Run as another user (nobody) where the
// test runs as root, for whom no file is unreadable.
TEST(Startup, AnUnreadableClassFileEndsTheSearch)
{
    ScratchDir dir("zoral_defs_unreadable_");
    const fs::path bin = dir.path() / "bin", work = dir.path() / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    const fs::path built(ZORAL_BIN_DIR);
    fs::copy_file(built / "zoral-analysis", bin / "zoral-analysis");
    for (const char* name : {"zoral.idl", "zoral.cmd"}) {
        fs::copy_file(built / name, bin / name);
        fs::copy_file(built / name, work / name);
    }
    fs::permissions(bin / "zoral.idl", fs::perms::none);
    std::ofstream(work / "t.kmd") << "prg_config show idl_file\nquit\n";
    // The other user passes through the folders and writes the run's files in the current one.
    for (const fs::path& folder : {dir.path(), bin})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(work, fs::perms::all);
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"PATH=/usr/bin:/bin", "OMP_NUM_THREADS=1"};
    std::vector<std::string> args = {"t.kmd", "t.out", "t.log"};
    options.program = (bin / "zoral-analysis").string();
    if (::geteuid() == 0) {
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", options.program});
        options.program = "/usr/bin/setpriv";
    }
    const RunResult r = run_in(work, args, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.out, " FATAL: Error in IDL file - program terminates\n IDL FILE: " + (bin / "zoral.idl").string() +
                         "\n Reason: Permission denied\n \n");
}

// A vocabulary that cannot be read is named with the system's reason: a folder or a FIFO where the
// file should be (the reason for want of file descriptors, "ulimit -n", comes the same way).
TEST(Startup, AVocabularyThatCannotBeOpenedIsNamedWithTheReason)
{
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const Row rows[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO, not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SplitInstallation install(true, false, false, false);
        row.make(install.bin / "zoral.cmd");
        const RunResult r = install.run();
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(r.out, " ERROR: Could not open command file!\n COMMAND FILE: " +
                             (install.bin / "zoral.cmd").string() + "\n Reason: " + row.reason + "\n \n");
    }
}

namespace {

// A run's screen or out file with its clock and times masked as whole fields.
std::string clock_masked(const std::string& text)
{
    static const std::regex stamp("(Started|Completed|started|stopped) at .*"), task("Total task time: .*"),
        total("Total time was .*");
    std::string masked = std::regex_replace(text, stamp, "$1 at <clock>");
    masked = std::regex_replace(masked, task, "Total task time: <t>");
    return std::regex_replace(masked, total, "Total time was <t>");
}

}  // namespace

// A message refused at the console before it runs (a function no class has, one the object's class
// does not take, a name that is no object) leaves nothing for the next task: the next command's
// task is headed with that command, on the screen and in the out file.
TEST(Console, TheTaskAfterARefusedMessageIsHeadedWithItsOwnCommand)
{
    struct Row {
        const char* what;
        std::string refused;
        std::string report;  // its lines on the screen, after the prompt
    };
    const Row rows[] = {
        {"a function no class has", "command object cs1 frobnicate ( base : ref(cs1) )",
         " ERROR: Unknown function >frobnicate<\n \n"},
        {"a function of another class", "command object cs1 get_modes ( frequency : ref(cs1) )",
         " ERROR: get_modes incompatible with cs1\n \n"},
        {"a name that is no object", "command object nothing get_coor_sys ()",
         " ERROR: Object nothing does not exist!\n \n"},
    };
    const std::string head =
        " Kmd file: t.kmd\n Out file: t.out\n Log file: t.log\n \n \n"
        " ZORAL version 2.1.0 (Linux x86_64 64-bit)\n \n \n ZORAL found 1 CPU core\n";
    const std::string block = "  *** Object name:  cs1\n  *** Class name :  coor_sys\n  *** Message    :  ";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("t.kmd", "command object cs1 create coor_sys\nprompt\n");
        const RunResult r = run_t_kmd(dir, row.refused + "\ncommand object cs1 get_coor_sys ()\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(clock_masked(r.out),
                  head + " ZORAL>" + row.report +
                      " ZORAL> \n ----- TASK No. 1 -----     Started at <clock>\n \n cs1 get_coor_sys ()\n \n"
                      " Total task time: <t>\n ZORAL> \n ----- END OF TASKS -----     Completed at <clock>\n \n"
                      " Total time was <t>\n The run failed: an error was reported.\n");
        const std::string out = clock_masked(dir.read("t.out"));
        const std::size_t from = out.find(" Program started at <clock>\n");
        ASSERT_NE(from, std::string::npos) << out;
        EXPECT_EQ(out.substr(from),
                  " Program started at <clock>\n \n \n \n" + block + "Object created\n \n \n \n" + block +
                      "Get coordinate system parameters\n \n \n ----- TASK No. 1 -----     Started at <clock>\n"
                      " cs1 get_coor_sys ()\n \n cs1 defined in base: Global_coor_sys\n"
                      "  Origin : struct(x: 0 m, y: 0 m, z: 0 m) ,\n  x_axis : struct(x: 1, y: 0, z: 0) ,\n"
                      "  y_axis : struct(x: 0, y: 1, z: 0) ,\n  z_axis : struct(x: 0, y: 0, z: 1)\n \n \n"
                      " ----- END OF TASKS -----     Completed at <clock>\n Total time was <t>\n"
                      " The run failed: an error was reported.\n Program stopped at <clock>\n \n");
    }
}

// A project saved by the GUI has no command file of its own: the run says so and what to run
// instead, naming a run folder that holds the command file repeating its run (the first by name),
// and, when there is none, that the project has no analysis run yet, naming no folder it lacks.
TEST(Startup, AProjectOfTheGuiIsToldWhatItHasToRun)
{
    const std::string lead =
        " ERROR: File zoral.kmd not found!\n"
        " A project saved by the GUI has no command file of its own; each of its\n"
        " analysis runs keeps the command file that repeats it in its run folder.\n";
    const std::string none = lead +
                             " This project has no analysis run yet: no run folder in\n H x.zoral_data\n"
                             " holds a geometry.kmd. Run an analysis of it in the GUI and save it,\n"
                             " then copy its run folder and run zoral-analysis geometry.kmd inside.\n";
    const std::string usage = " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n";
    struct Row {
        const char* what;
        std::vector<std::string> runs;  // folders made in the data folder; "/" ending: with geometry.kmd
        std::string screen;
    };
    const Row rows[] = {
        {"no run folder", {}, none + usage},
        {"a run folder without its command file", {"Analysis_0001"}, none + usage},
        {"the first run",
         {"Analysis_0001/"},
         lead +
             " Copy a run folder, such as\n H x.zoral_data/Analysis_0001\n"
             " and run zoral-analysis geometry.kmd inside the copy.\n" +
             usage},
        {"the first run that has its command file",
         {"Analysis_0001", "Analysis_0003/", "Analysis_0002/"},
         lead +
             " Copy a run folder, such as\n H x.zoral_data/Analysis_0002\n"
             " and run zoral-analysis geometry.kmd inside the copy.\n" +
             usage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("H x.zoral",
                  "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
                  "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n<x/>\n");
        std::filesystem::create_directory(dir.path() / "H x.zoral_data");
        dir.write("H x.zoral_data/geometry.kob", "");
        for (const std::string& run : row.runs) {
            const bool with_commands = run.back() == '/';
            const std::string name = with_commands ? run.substr(0, run.size() - 1) : run;
            std::filesystem::create_directory(dir.path() / "H x.zoral_data" / name);
            if (with_commands)
                dir.write("H x.zoral_data/" + name + "/geometry.kmd", "quit\n");
        }
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        const RunResult r = run_in(dir.path(), {"H x.zoral", "h.out", "h.log"}, options);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(r.out, row.screen);
    }
}
