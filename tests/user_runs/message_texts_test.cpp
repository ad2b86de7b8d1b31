// message_texts_test.cpp — the messages of damaged input files, unwritable out and log files, cut
// command files and texts an object file cannot hold, line by line as zoral-analysis writes them:
// each names its file and says where and why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "text_checks.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

std::string horn(const std::string& edi = "horn1.edi", const std::string& bin = "horn1.bin")
{
    return waveguide_horn(edi, bin);
}

// A far-field polar cut of five points in three planes; word: get_field or add_field.
std::string cut(const std::string& file, const std::string& format, const std::string& word)
{
    return "command object c1 create spherical_cut\n"
           "command object c1 set ( file_name : \"" +
           file + "\", file_format : " + format +
           ", polarisation : theta_phi, near_far : far, e_h : e_field, "
           "theta_range : struct(start: 0.0, end: 180.0, np: 5), phi_range : struct(start: 0.0, end: 90.0, np: 3), "
           "cut_type : polar )\n"
           "command object c1 " +
           word + " ( source : ref(horn1) )\n";
}

// The number of the last command line of a command file ending in "quit".
std::string last_command_line(const std::string& commands)
{
    return std::to_string(std::count(commands.begin(), commands.end(), '\n'));
}

struct Outcome {
    int exit_status = -1;
    std::vector<std::string> screen, log;
    std::string screen_text;
};

// commands as t.kmd (a "quit" line is added), run as "zoral-analysis args..." in dir.
Outcome run(const ScratchDir& dir, const std::string& commands,
            const std::vector<std::string>& args = {"t.kmd", "t.out", "t.log"}, long long file_size_limit = -1)
{
    dir.write("t.kmd", commands + "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.file_size_limit = file_size_limit;
    const RunResult r = run_in(dir.path(), args, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, lines(r.out), args.size() > 2 ? lines(dir.read(args[2])) : std::vector<std::string>{},
            r.out};
}

// Bytes no XML document starts with, the same at every run.
std::string random_bytes(std::size_t n)
{
    std::string bytes(n, '\0');
    unsigned state = 12345u;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(0x80u | (state >> 16));
    }
    return bytes;
}

// 200 000 folders, each inside the one before (every one numbered, so only the depth is wrong),
// and the column, counted from 1, where the first folder past the bound of 1000 levels starts.
std::string nested_folders(int& column_of_1001st)
{
    std::string doc = "<?xml version=\"1.0\"?>\n<EDIFile>\n<Declarations>\n";
    column_of_1001st = 1;
    for (int i = 0; i < 200000; ++i) {
        const std::string tag = "<Folder Name=\"x" + std::to_string(i) + "\" ID=\"" + std::to_string(i) + "\">";
        if (i < 1000)
            column_of_1001st += static_cast<int>(tag.size());
        doc += tag;
    }
    return doc + "\n";
}

// One get_modes run and one legacy cut for the whole suite: the refusals below add to them.
class MessageTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new ScratchDir("zoral_message_texts_");
        const Outcome r =
            run(*dir_, horn() + "command object horn1 get_modes\n" + cut("cut1.cut", "kavro", "get_field"));
        ASSERT_EQ(r.exit_status, 0) << r.screen_text;
        cut_lines_ = lines(dir_->read("cut1.cut"));
        ASSERT_EQ(cut_lines_.size(), 3u * 3u * (2 + 5));  // frequencies x planes x (text, header, points)
    }
    static void TearDownTestSuite() { delete dir_; }
    static ScratchDir* dir_;
    static std::vector<std::string> cut_lines_;
};
ScratchDir* MessageTexts::dir_ = nullptr;
std::vector<std::string> MessageTexts::cut_lines_;

std::string joined(const std::vector<std::string>& l, std::size_t first, std::size_t count)
{
    std::string text;
    for (std::size_t i = first; i < first + count && i < l.size(); ++i)
        text += l[i] + "\n";
    return text;
}

// Adding to a damaged file: the message names the file, the line (and column) and the reason; the
// run fails and the file stays as it was.
TEST_F(MessageTexts, DamagedFilesAreNamedWithTheirLineAndReason)
{
    int deep_column = 0;
    const std::string deep = nested_folders(deep_column);
    struct Row {
        const char* what;
        std::string file, text, format;
        std::vector<std::string> message;  // the log's lines after "ERROR: Message from object c1"
    };
    const Row rows[] = {
        {"EDI file cut short",
         "short.edi",
         "<?xml version=\"1.0\"?>\n<EDIFile>\n<Header>\n",
         "edi",
         {"Can't open existing EDI file (for add_field): short.edi: XML parse error at",
          "line 4, column 1: no element found"}},
        {"random bytes",
         "random.edi",
         random_bytes(4000),
         "edi",
         {"Can't open existing EDI file (for add_field): random.edi: XML parse error at",
          "line 1, column 1: not well-formed (invalid token)"}},
        {"200 000 nested folders",
         "deep.edi",
         deep,
         "edi",
         {"Can't open existing EDI file (for add_field): deep.edi: XML I/O error at line",
          "4, column " + std::to_string(deep_column) + ": unexpect start tag: folders and components nest deeper than",
          "1000 levels"}},
        {"a 10 MB token",
         "token.edi",
         "<?xml version=\"1.0\"?>\n" + std::string(10u << 20, '7'),
         "edi",
         {"Can't open existing EDI file (for add_field): token.edi: XML parse error at",
          "line 2, column 1: syntax error"}},
        {"a token past the bound",
         "long.edi",
         "<?xml version=\"1.0\"?>\n<EDIFile><!--" + std::string(40u << 20, '7') + "--></EDIFile>\n",
         "edi",
         {"Can't open existing EDI file (for add_field): long.edi: XML I/O error at line",
          "2, column 10: a token longer than 33554432 bytes"}},
        {"legacy cut: a point line that holds no numbers",
         "bad.cut",
         joined(cut_lines_, 0, 4) + " x y z\n" + joined(cut_lines_, 5, cut_lines_.size()),
         "kavro",
         {"Wrong format of cut file: bad.cut, line 5"}},
        {"legacy cut: a header line that holds no numbers",
         "header.cut",
         cut_lines_[0] + "\n header\n" + joined(cut_lines_, 2, cut_lines_.size()),
         "kavro",
         {"Wrong format of cut file: header.cut, line 2"}},
        {"legacy cut: cut short inside the first block",
         "short.cut",
         joined(cut_lines_, 0, 3),
         "kavro",
         {"Unexpected end of cut file: short.cut after line 3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dir_->write(row.file, row.text);
        const std::string commands = horn() + cut(row.file, row.format, "add_field");
        const Outcome r = run(*dir_, commands);
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> wanted{"ERROR: Message from object c1"};
        wanted.insert(wanted.end(), row.message.begin(), row.message.end());
        wanted.push_back("Command file t.kmd line " + last_command_line(commands));
        EXPECT_TRUE(has_in_order(r.log, wanted));
        EXPECT_TRUE(dir_->read(row.file) == row.text);
        fs::remove(dir_->path() / row.file);
    }
}

// A tabulated surface whose file cannot be read: one report names the file (whole, however long:
// the screen wraps the line between words, the out file holds it on one line) with the six lines
// that say what to do, and the out file names the line and echoes the lines up to it. A reader's own report before it
// (a line in neither form) does not drop it, and a file that turns out shorter than that line on the echo gives a
// second report of its own.
TEST_F(MessageTexts, AnUnreadableSurfaceFileIsReportedWhole)
{
    const std::string folder = "surfaces_of_the_subreflector_as_measured_on_the_first_of_the_month";
    fs::create_directories(dir_->path() / folder);
    const auto report = [](const std::vector<std::string>& name_lines) {
        std::string text = " ERROR:\n -----\n";
        for (const std::string& line : name_lines)
            text += " " + line + "\n";
        return text +
               " A wrong data file name is specified or\n the file data is incorrect\n"
               " See the output file for more details\n Action :\n Correct the data file name or contents\n"
               " Command file t.kmd line 2\n \n";
    };
    const std::string not_executed =
        " ERROR: Message from object tab\n Not able to execute message.\n"
        " Command file t.kmd line 2\n \n \n ----- END OF TASKS -----     Completed at *\n"
        " \n";
    const std::string second = " ERROR:\n File not to be read\n Command file t.kmd line 2\n \n";
    struct Row {
        const char* what;
        std::string file, text;
        std::string screen;  // from the first report to the run's end
        std::string out;     // the out file from the report's first line to the end of the tasks
    };
    const Row rows[] = {
        {"a file that ends before a point due, shorter than its line on the echo", "arc.txt",
         "tilted ring\n4 1 1\n0.1 0.01\n", report({"Error in reading the data file : arc.txt"}) + second + not_executed,
         " Error in reading the data file : arc.txt\n  Error found in line : 4\n"
         "  Following lines are found in the file\n  Line_no\n   1 : tilted ring\n   2 : 4 1 1\n   3 : 0.1 0.01\n"},
        {"an empty line among the points", "arc.txt", "tilted ring\n4 1 1\n0.1 0.01\n\n0.3 0.02\n0.4 0.03\n",
         report({"Error in reading the data file : arc.txt"}) + not_executed,
         " Error in reading the data file : arc.txt\n  Error found in line : 4\n"
         "  Following lines are found in the file\n  Line_no\n   1 : tilted ring\n   2 : 4 1 1\n"
         "   3 : 0.1 0.01\n   4 :\n"},
        {"the counts in neither form, reported by the reader first", "arc.txt", "tilted ring\nfour points\n0.1 0.01\n",
         " ERROR: Message from object tab\n The NR, KSPACE, TIP values are not found in line :2\n"
         " Command file t.kmd line 2\n \n" +
             report({"Error in reading the data file : arc.txt"}) + not_executed,
         " Error in reading the data file : arc.txt\n  Error found in line : 2\n"
         "  Following lines are found in the file\n  Line_no\n   1 : tilted ring\n   2 : four points\n"},
        {"a file named past the report's 80 columns", folder + "/arc.txt", "tilted ring\n4 1 1\n0.1 0.01\n\n",
         report({"Error in reading the data file :", folder + "/arc.txt"}) + not_executed,
         " Error in reading the data file : " + folder +
             "/arc.txt\n  Error found in line : 4\n"
             "  Following lines are found in the file\n  Line_no\n   1 : tilted ring\n   2 : 4 1 1\n"
             "   3 : 0.1 0.01\n   4 :\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dir_->write(row.file, row.text);
        dir_->write("tab.tor",
                    "tab tabulated_circ_sym_reflector\n(\n z_offset : 50 mm,\n thickness : 2 mm,\n"
                    " file_name : \"" +
                        row.file + "\",\n n_points : 5,\n list : on\n)\n");
        const Outcome r = run(*dir_,
                              "files read all tab.tor\n"
                              "command object tab export_step (output_file_name: \"tab.stp\", tolerance: 0.01 mm )\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(error_reports(r.screen_text), row.screen);
        const std::string out = dir_->read("t.out");
        const std::size_t from = out.find(" Error in reading the data file");
        const std::size_t to = out.find(" \n ----- END OF TASKS", from);
        ASSERT_NE(from, std::string::npos) << out;
        EXPECT_EQ(out.substr(from, to - from), row.out);
        EXPECT_FALSE(dir_->exists("tab.stp"));
        // The log holds the same reports.
        EXPECT_TRUE(has_in_order(r.log, {"ERROR:", "-----", "A wrong data file name is specified or",
                                         "Correct the data file name or contents"}));
    }
}

// Result files that cannot be written (past a size limit, into a missing folder): the message keeps
// the reason after a long path.
TEST_F(MessageTexts, AResultWriteFailureKeepsItsReasonAfterALongPath)
{
    const std::string folder = "a_directory_with_a_rather_long_name_for_the_results_of_the_horn";
    fs::create_directories(dir_->path() / folder);
    struct Row {
        const char* what;
        std::string edi, bin;
        long long limit;
        std::vector<std::string> screen;
    };
    const Row rows[] = {
        {"EDI file",
         folder + "/horn1.edi",
         "horn1.bin",
         6000,
         {" ERROR: Message from object horn1", " XML I/O error: Cannot write file", " " + folder + "/horn1.edi: File",
          " too large"}},
        {"binary file in a missing folder",
         "horn1.edi",
         folder + "/missing/horn1.bin",
         -1,
         {" ERROR: Message from object horn1", " Could not open binary file", " " + folder + "/missing/horn1.bin",
          " for writing: No such file or directory"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string commands = horn(row.edi, row.bin) + "command object horn1 get_modes\n";
        const Outcome r = run(*dir_, commands, {"t.kmd", "t.out", "t.log"}, row.limit);
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> wanted = row.screen;
        wanted.push_back(" Command file t.kmd line " + last_command_line(commands));
        EXPECT_TRUE(has_in_order(r.screen, wanted));
    }
}

// A report tells a path of any length whole, past the 600 characters of a message too, and a path of
// letters outside ASCII with every letter as it is (no byte of one shown as \xNN): on the screen (a
// word longer than the line stands alone on its line), in the log and in the out file, and over the
// GUI's channel as one line of the reply, as the start of a program the GUI names a folder of such
// a path for its definitions is refused.
TEST(LongPaths, AReportTellsAPathOfAnyLengthWhole)
{
    const ScratchDir dir("zoral_long_paths_");
    std::string path = dir.path().string() + "/";
    for (const char* letter : {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "\xc3\x9f"}) {  // a, o, u umlaut, sharp s
        for (int i = 0; i < 100; ++i)
            path += letter;  // folder names of 200 bytes, each one inside the one before
        path += "/";
    }
    const fs::path folder(path);
    fs::create_directories(folder);
    ASSERT_GT(path.size(), 750u);
    dir.write("t.kmd", "");
    std::ofstream(folder / "bad.kob") << "cs1 coor_sys\n(\n  origin : struct(x: 1 mm\n";
    struct Row {
        const char* what;
        std::string command;
        std::vector<std::string> screen;  // in this order
        std::string out;                  // a line of the out file
    };
    const Row rows[] = {
        {"an object file that breaks off",
         "files read all " + path + "bad.kob",
         {" ERROR: Unexpected End Of file encountered in or preceding line    4", " in file", " " + path + "bad.kob"},
         " Reading kob-file: " + path + "bad.kob\n"},
        {"an object file that is not there",
         "files read all " + path + "none.kob",
         {" ERROR: KOB file does not exist!", " File", " name:" + path + "none.kob"},
         " Reading kob-file: " + path + "none.kob\n"},
        {"an output into a folder that is not there",
         "files write all " + path + "none/w.kob",
         {" ERROR: Output file could not be opened!", " Cannot open file",
          " " + path + "none/w.kob:", " No such file or directory"},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome r = run(dir, row.command + "\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(has_in_order(r.screen, row.screen));
        std::vector<std::string> logged;
        for (const std::string& line : row.screen)
            logged.push_back(line.substr(1));  // the log has no blank column before a report
        EXPECT_TRUE(has_in_order(r.log, logged));
        EXPECT_FALSE(has(r.screen_text, "\\x")) << r.screen_text;
        EXPECT_TRUE(has(dir.read("t.out"), row.out)) << dir.read("t.out");
    }

    GuiPeerOptions options;
    options.quiet_stdout = true;
    GuiPeer gui(options);
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    const std::optional<std::string> reply = gui.ask(path + "defs");
    ASSERT_TRUE(reply);
    const std::string line =
        "ERROR: Cannot read definitions file (No such file or directory): " + path + "defs/zoral.idl";
    EXPECT_EQ(*reply, record("error") + dbl(static_cast<double>(line.size())) + line + dbl(0));
    EXPECT_EQ(gui.wait_exit(), 1);
    EXPECT_TRUE(has(dir.read("g.log"),
                    "ERROR: Cannot read definitions file (No such file or directory):\n" + path + "defs/zoral.idl\n"))
        << dir.read("g.log");
}

// Out and log files that cannot be opened are named with the system's reason; one file given as both
// is refused before anything is written to it.
TEST(OutAndLogFiles, RefusalsNameTheFileAndTheReason)
{
    ScratchDir dir("zoral_out_log_");
    dir.write("plain", "a file, not a folder\n");
    fs::create_directories(dir.path() / "sub");
    fs::create_directories(dir.path() / "ro");
    ::chmod((dir.path() / "ro").c_str(), 0555);
    const bool root = ::geteuid() == 0;  // the superuser writes into a read-only folder anyway
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> screen;
        std::string untouched;  // a file the run must not have made
        bool needs_permissions = false;
    };
    const Row rows[] = {
        {"out and log the same file",
         {"t.kmd", "same.txt", "same.txt"},
         {" ERROR: Cannot write file same.txt: it is also the log file"},
         "same.txt"},
        {"out and log the same file, spelled apart",
         {"t.kmd", "sub/../same.txt", "./same.txt"},
         {" ERROR: Cannot write file sub/../same.txt: it is also the log file"},
         "same.txt"},
        {"out file in a missing folder",
         {"t.kmd", "missing/t.out", "t.log"},
         {" ERROR: Could not open output file! (check protection attributes):",
          " missing/t.out: No such file or directory"}},
        {"log file in a missing folder",
         {"t.kmd", "t.out", "missing/t.log"},
         {" ERROR: Could not open log file! (check protection attributes): missing/t.log:",
          " No such file or directory"},
         "t.out"},
        {"out file under a plain file",
         {"t.kmd", "plain/t.out", "t.log"},
         {" ERROR: Could not open output file! (check protection attributes): plain/t.out:", " Not a directory"}},
        {"out file in a read-only folder",
         {"t.kmd", "ro/t.out", "t.log"},
         {" ERROR: Could not open output file! (check protection attributes): ro/t.out:", " Permission denied"},
         "",
         true},
        {"log file in a read-only folder",
         {"t.kmd", "t.out", "ro/t.log"},
         {" ERROR: Could not open log file! (check protection attributes): ro/t.log:", " Permission denied"},
         "t.out",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needs_permissions && root)
            continue;
        const Outcome r = run(dir, "command object cs1 create coor_sys\n", row.args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(has_in_order(r.screen, row.screen));
        if (!row.untouched.empty())
            EXPECT_FALSE(dir.exists(row.untouched));
    }
    // A device takes both.
    const Outcome r = run(dir, "command object cs1 create coor_sys\n", {"t.kmd", "/dev/null", "/dev/null"});
    EXPECT_EQ(r.exit_status, 0) << r.screen_text;
    ::chmod((dir.path() / "ro").c_str(), 0755);
}

// A last line that is complete without its line end runs as written, whatever its last character.
TEST(CutCommandFile, ALastLineWithoutItsEndRuns)
{
    struct Row {
        const char* what;
        std::string file;
        int exit_status;
        std::vector<std::string> log;  // in this order
    };
    const Row rows[] = {
        {"a whole command without its line end",
         "command object cs1 create coor_sys\ncommand object cs1 set ( origin : struct(x: 1 mm, y: 0 mm, z: 0 mm) )",
         0,
         {"ZORAL>command object cs1 set ( origin : struct(x: 1 mm, y: 0 mm, z: 0 mm) )"}},
        {"a comment without its line end", "command object cs1 create coor_sys\n# the end", 0, {}},
        {"quit without its line end", "command object cs1 create coor_sys\nquit", 0, {"ZORAL>quit"}},
        {"a blank after the last word", "command object cs1 create coor_sys\nquit ", 0, {"ZORAL>quit"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_cut_kmd_");
        dir.write("t.kmd", row.file);
        RunOptions options;
        options.err = Stderr::merge;
        const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
        const std::vector<std::string> log = lines(dir.read("t.log"));
        EXPECT_TRUE(has_in_order(log, row.log));
        EXPECT_FALSE(has(dir.read("t.log"), "Unknown class"));
    }
}

// A control character in a file name is refused from a command file with the text the GUI's data
// mode gives for it, and the object keeps its value.
TEST(ControlCharacters, ACommandFileMeetsTheRuleOfTheDataMode)
{
    const std::string refusal =
        "The attribute output_file_name of horn1 holds a control character: an object file cannot hold it";
    const std::string name_with_escape = "horn1\x1b.edi";
    ScratchDir dir("zoral_control_characters_");
    {
        GuiPeer gui;
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        ASSERT_EQ(gui.ask(ZORAL_BIN_DIR), record("ok"));
        for (const std::string& line : lines(horn()))
            ASSERT_EQ(gui.ask(line), record("ok")) << line;
        ASSERT_EQ(gui.ask("data_mode"), record("ok"));
        const std::optional<std::string> reply =
            gui.ask(record("set_object") + record("horn1") + record("output_file_name") +
                    dbl(static_cast<double>(name_with_escape.size())) + name_with_escape);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(has(*reply, refusal)) << *reply;
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        // The same value as a command line: refused alike, and the object file written afterwards
        // holds the value from before.
        const std::optional<std::string> answer =
            gui.ask("command object horn1 set ( output_file_name : \"" + name_with_escape + "\" )");
        ASSERT_TRUE(answer);
        EXPECT_TRUE(has(*answer, refusal)) << *answer;
        EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
        EXPECT_EQ(gui.ask("quit"), record("ok"));
        gui.wait_exit();
    }
    const std::string written = dir.read("g.kob");
    EXPECT_EQ(written.find('\x1b'), std::string::npos);
    EXPECT_TRUE(has(written, "horn1.edi")) << written;
    for (const std::string& text : {name_with_escape, std::string("horn1\x01.edi"), std::string("horn1\x7f.edi")}) {
        SCOPED_TRACE(hex(text));
        const std::string commands = horn() + "command object horn1 set ( output_file_name : \"" + text + "\" )\n";
        const Outcome r = run(dir, commands);
        EXPECT_EQ(r.exit_status, 1);
        // The same text, wrapped at the log's width.
        EXPECT_TRUE(has_in_order(r.log, {"ERROR: The attribute output_file_name of horn1 holds a control character: an",
                                         "object file cannot hold it"}));
    }
}

}  // namespace
