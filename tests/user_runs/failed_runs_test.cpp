// failed_runs_test.cpp — command files that fail, as a batch run, a pipe left open and a person at
// a terminal meet them: the run ends with exit status 1, nothing after the failing line runs, the
// console takes over only at a terminal, the screen ends by saying that the run failed and where,
// and the log and the out file say it before the time the program stopped, which closes them as it
// closes a good run's. Whole screens and endings are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;

namespace {

// A horn the commands can talk to: its frequencies, a waveguide feed, its outer wall, the combined
// horn and the analysis of it, all complete.
const std::string kObjects =
    "f1 frequency_range ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
    "number_of_frequencies: 3) )\n"
    "feed circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n"
    "outside piecewise_linear_exterior ( length_unit : mm, snap_to_aperture : on, nodes : table(0 12 -20 12) )\n"
    "horn combined_horn_section ( horn_sections : sequence(ref(feed)), horn_exterior : ref(outside) )\n"
    "horn1 corrugated_horn_mode_matching ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n";

// The kinds of failing line. Each is tried as the file's first command (after the reading of the
// objects it needs) and after good lines, in full and in abbreviated words.
struct FailingLine {
    const char* what;
    bool objects;                   // the line needs kObjects, read first
    std::string full, abbreviated;  // the failing line(s), each line ending in "\n"
    // The screen from the failure to the end of the file's run; "<n>" stands for the failing line's
    // number in the file, "<w>" for the refused word as its spelling (full, abbreviated) names it.
    std::vector<std::string> report;
    std::pair<std::string, std::string> words;
    // Found by the word reader (a word no level knows, a continuation refused after "prompt"): at a
    // terminal the console takes over, at the level the file had reached, with this prompt; "" for a
    // command's failure, which ends the run everywhere.
    std::string console_prompt;
};

// The word reader's report of a word its level does not know, on a line of its own.
const std::vector<std::string> kCommandError = {" ERROR: Command error ><w><",
                                                " ",
                                                " ERROR:",
                                                " Line <n> in Kmd-file caused fatal error.",
                                                " Remaining commands in file not processed!",
                                                " "};

// The reader's refusal of a continuation line that is blank (or missing), and the file's failure.
const std::vector<std::string> kContinuationRefused = {" ERROR: Login command file line <n> illegal continuation!",
                                                       " ",
                                                       " ERROR:",
                                                       " Line <n> in Kmd-file caused fatal error.",
                                                       " Remaining commands in file not processed!",
                                                       " "};

// The report of a command naming an object that does not exist.
const std::vector<std::string> kNoObject = {" ERROR: Command file t.kmd line <n>", " Object nothing does not exist!",
                                            " "};

const FailingLine kFailingLines[] = {
    {"a word no level knows", false, "xyzzy 1\n", "xyz 1\n", kCommandError, {"XYZZY", "XYZ"}, "ZORAL>"},
    {"a keyword alone on its line, then a word its level does not know",
     false,
     "command\nbogus feed delete\n",
     "comm\nbog feed delete\n",
     kCommandError,
     {"BOGUS", "BOG"},
     "ZORAL>COMMAND>"},
    {"a continuation into a blank line after prompt",
     false,
     "prompt\ncalculate 1+ &\n\n",
     "prom\ncalc 1+ &\n\n",
     kContinuationRefused,
     {},
     "ZORAL>"},
    {"a continuation into a blank line",
     false,
     "calculate 1+ &\n\n",
     "calc 1+ &\n\n",
     kContinuationRefused,
     {},
     "ZORAL>"},
    // Below a keyword on the same line the word is refused as at the first level.
    {"a word below a keyword that its level does not know",
     false,
     "command objectx feed delete\n",
     "comm obx feed delete\n",
     kCommandError,
     {"OBJECTX", "OBX"},
     "ZORAL>"},
    {"a word below a keyword after prompt",
     false,
     "prompt\nbrowse frobnicate\n",
     "prom\nbrow frob\n",
     kCommandError,
     {"FROBNICATE", "FROB"},
     "ZORAL>"},
    {"a message of the analysis sent to the combined horn",
     true,
     "command object horn get_modes\n",
     "c o horn get_modes\n",
     {" ERROR: Message from object horn", " Illegal message", " Message not answered: get_modes",
      " Command file t.kmd line <n>", " "},
     {},
     ""},
    {"a mistyped message to a section",
     true,
     "command object feed export_stp\n",
     "comm obj feed export_stp\n",
     {" ERROR: Message from object feed", " Illegal message", " Message not answered: export_stp",
      " Command file t.kmd line <n>", " "},
     {},
     ""},
    {"a word no class has, sent to the outer wall",
     true,
     "command object outside no_such_msg\n",
     "comm obj outside no_such_msg\n",
     {" ERROR: Message from object outside", " Illegal message", " Message not answered: no_such_msg",
      " Command file t.kmd line <n>", " "},
     {},
     ""},
    {"a held command of a function no class has",
     false,
     "command function c1 create export_stepx nothing\n",
     "comm func c1 cr export_stepx nothing\n",
     {" ERROR: export_stepx is unknown class-function.", " "},
     {},
     ""},
    {"a copy of a name that is no object",
     false,
     "copy nothing newname\n",
     "cop nothing newname\n",
     {" ERROR: Can't find object or function", " named nothing", " "},
     {},
     ""},
    {"a delete of a name that is no object",
     false,
     "command object nothing delete\n",
     "comm obj nothing del\n",
     {" ERROR: Command file t.kmd line <n>", " Object nothing does not exist!", " "},
     {},
     ""},
    {"a create of a class the program does not know",
     false,
     "command object s1 create single_depth_corrugated_sec\n",
     "comm obj s1 cr single_depth_corrugated_sec\n",
     {" ERROR: Unknown class >single_depth_corrugated_sec< for s1", " "},
     {},
     ""},
    {"a set of an attribute the class does not have",
     true,
     "command object feed set ( radiux : 3 mm )\n",
     "comm obj feed set ( radiux : 3 mm )\n",
     {" ERROR:", " Attribute >radiux< is not defined for this class!", " In object  : feed",
      " Of class   : circular_waveguide_section", " "},
     {},
     ""},
    // Queries and listings of a name that is no object tell nothing of it: they fail as the commands
    // that would change it do.
    {"a comment asked of a name that is no object",
     false,
     "command object nothing get_comment\n",
     "comm obj nothing get_c\n",
     kNoObject,
     {},
     ""},
    {"a comment given to a name that is no object",
     false,
     "command object nothing set_comment a note\n",
     "comm obj nothing set_c a note\n",
     kNoObject,
     {},
     ""},
    {"the times of a name that is no object",
     false,
     "command object nothing internal_time\n",
     "comm obj nothing int_t\n",
     kNoObject,
     {},
     ""},
    {"a class level of a name that is no object",
     false,
     "command object nothing level 1\n",
     "comm obj nothing lev 1\n",
     kNoObject,
     {},
     ""},
    {"a class level the object's class does not have",
     true,
     "command object feed level 9\n",
     "comm obj feed lev 9\n",
     {" ERROR: Message from object feed", " Illegal level specification",
      " Class circular_waveguide_section has the levels 1 to 3.", " Command file t.kmd line <n>", " "},
     {},
     ""},
    {"the references of a name that is no object",
     false,
     "browse references to nothing\n",
     "brow ref to nothing\n",
     kNoObject,
     {},
     ""},
    {"a listing of a class not named",
     false,
     "browse class\n",
     "brow cla\n",
     {" ERROR: Command file t.kmd line <n>", " Missing class name", " "},
     {},
     ""},
    {"data mode, which only the graphical program's channel has",
     false,
     "data_mode\n",
     "data_m\n",
     {" ERROR: Data mode not valid in Console or Batch execution", " "},
     {},
     ""},
    {"a compute of a held command that does not exist",
     false,
     "compute nosuch\n",
     "comp nosuch\n",
     {" ERROR: Function nosuch does not exist!", " "},
     {},
     ""},
    {"a threshold that is no number",
     false,
     "customize lsi threshold abc\n",
     "cust lsi thr abc\n",
     {" ERROR: Missing or illegal threshold value!", " "},
     {},
     ""},
    {"an expression that cannot be evaluated",
     false,
     "calculate 1+ dummy 0\n",
     "calc 1+ dummy 0\n",
     {" ERROR: Unknown operator: +", " "},
     {},
     ""},
};

// Good lines before the failing one, and what they show.
const std::string kGoodLines = "calculate 1+1 dummy 0\nprg_config show program_name\n";
const std::vector<std::string> kGoodScreen = {" MESSAGE: 2", " ", " INFO: ZORAL", " "};
// Lines after the failing one: none of them may run (no 42, no after.kob).
const std::string kRest = "calculate 6*7 dummy 0\nfiles write all after.kob\n";
// Typed at the terminal, shown when the console takes over: an empty line first, which goes back
// to the first level from the one the file had reached.
const std::string kTyped = "\ncalculate 9*9 dummy 0\nquit\n";

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string filled(const std::string& line, int n, const std::string& word)
{
    return std::regex_replace(std::regex_replace(line, std::regex("<n>"), std::to_string(n)), std::regex("<w>"), word);
}

// The screen from the core count on, to its end, with the run's total time masked.
std::vector<std::string> screen_after_banner(const std::string& out)
{
    static const std::regex total("Total time was .*$");
    std::vector<std::string> shown;
    bool started = false;
    for (const std::string& line : lines(out)) {
        if (started)
            shown.push_back(std::regex_replace(line, total, "Total time was <t>"));
        if (line.rfind(" ZORAL found ", 0) == 0)
            started = true;
    }
    return shown;
}

// The last n lines of a file, its clock and total time masked.
std::vector<std::string> last_lines(const std::string& text, std::size_t n)
{
    static const std::regex total("Total time was .*$"), clock("Program stopped at .*$");
    std::vector<std::string> all = lines(text);
    std::vector<std::string> tail(all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
    for (std::string& line : tail)
        line = std::regex_replace(std::regex_replace(line, total, "Total time was <t>"), clock,
                                  "Program stopped at <clock>");
    return tail;
}

const char* input_name(StdinKind kind)
{
    return kind == StdinKind::as_fed ? "an empty file" : kind == StdinKind::idle_pipe ? "an idle pipe" : "a terminal";
}

class FailedRuns : public ::testing::TestWithParam<StdinKind> {};

// Every kind of failing line, first and after good lines, in full and abbreviated words, with the
// standard input of the run's parameter: exit status 1, the whole screen (nothing after the failure,
// no console prompt but at a terminal, the failure said last), the log's count of the lines run and
// the out file's last lines. A run that waits for input fails at the deadline instead of hanging.
TEST_P(FailedRuns, AFailingLineEndsTheRunAndTheRunSaysSo)
{
    const StdinKind input = GetParam();
    for (const FailingLine& kind : kFailingLines)
        for (const bool after_good_lines : {false, true})
            for (const bool abbreviated : {false, true}) {
                const std::string failing = abbreviated ? kind.abbreviated : kind.full;
                SCOPED_TRACE(std::string(kind.what) + (after_good_lines ? ", after good lines" : ", first") +
                             (abbreviated ? ", abbreviated: " : ": ") + failing);
                const std::string before = (after_good_lines ? kGoodLines : std::string()) +
                                           (kind.objects ? "files read all o.kob\n" : std::string());
                const int n = line_count(before) + line_count(failing);
                ScratchDir dir("zoral_failed_run_");
                dir.write("o.kob", kObjects);
                dir.write("t.kmd", before + failing + kRest);
                RunOptions options;
                options.err = Stderr::merge;
                options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
                options.feed_stdin = true;  // an empty file, unless the kind of input takes its place
                options.stdin_kind = input;
                options.stdin_text = input == StdinKind::terminal ? kTyped : "";
                options.deadline_seconds = 300;  // a run that waits for input is killed: no hang
                const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
                ASSERT_FALSE(r.timed_out) << "the run waited for input on " << input_name(input) << ":\n" << r.out;
                EXPECT_EQ(r.exit_status, 1) << r.out;

                const bool console = !kind.console_prompt.empty() && input == StdinKind::terminal;
                const std::string failed =
                    " The run failed at line " + std::to_string(n) + " of t.kmd; the lines after it were not run.";
                std::vector<std::string> screen = after_good_lines ? kGoodScreen : std::vector<std::string>{};
                for (const std::string& line : kind.report)
                    screen.push_back(filled(line, n, abbreviated ? kind.words.second : kind.words.first));
                if (console) {
                    // The prompt stands alone: what is typed is shown by the terminal, not the program.
                    screen.insert(screen.end(), {" " + kind.console_prompt + " ZORAL> MESSAGE: 81", " ",
                                                 " ZORAL> Total time was <t>"});
                } else {
                    screen.push_back(" Total time was <t>");
                }
                screen.push_back(failed);
                EXPECT_EQ(screen_after_banner(r.out), screen);

                const std::string log = dir.read("t.log");
                if (!kind.console_prompt.empty()) {  // the file is closed where it failed: its lines up to there ran
                    EXPECT_TRUE(
                        has_line(lines(log), "INFO: Kmd file closed. " + std::to_string(n) + " line(s) processed"))
                        << log;
                }
                EXPECT_EQ(last_lines(log, 3),
                          (std::vector<std::string>{" Total time was <t>", failed, " Program stopped at <clock>"}));
                EXPECT_EQ(
                    last_lines(dir.read("t.out"), 4),
                    (std::vector<std::string>{" Total time was <t>", failed, " Program stopped at <clock>", " "}));
                EXPECT_FALSE(dir.exists("after.kob"));
            }
}

INSTANTIATE_TEST_SUITE_P(StandardInput, FailedRuns,
                         ::testing::Values(StdinKind::as_fed, StdinKind::idle_pipe, StdinKind::terminal),
                         [](const ::testing::TestParamInfo<StdinKind>& info) {
                             return std::string(info.param == StdinKind::as_fed      ? "EmptyFile"
                                                : info.param == StdinKind::idle_pipe ? "IdlePipe"
                                                                                     : "Terminal");
                         });

// A good run and a failed one end their log and out file alike: the total time, for a failed run the
// line that says where it failed, then the time the program stopped (hours and days below ten with a
// blank for the leading zero), and in the out file an empty line; the screen ends with the total
// time or the failure.
TEST(RunEndings, TheLogAndTheOutFileOfAGoodAndAFailedRunEndWithTheStopTime)
{
    struct Row {
        const char* what;
        std::string commands;
        int exit_status;
        std::vector<std::string> ending;  // the log's last lines, from the total time
    };
    const std::string failed = " The run failed at line 2 of t.kmd; the lines after it were not run.";
    const Row rows[] = {
        {"a good run", "calculate 2*3 dummy 0\nquit\n", 0, {" Total time was <t>", " Program stopped at <clock>"}},
        {"a failed run",
         "calculate 2*3 dummy 0\nxyzzy\nquit\n",
         1,
         {" Total time was <t>", failed, " Program stopped at <clock>"}},
    };
    static const std::regex stop_time(
        "^ Program stopped at [ 1-2][0-9]:[0-5][0-9]:[0-5][0-9] on [ 1-3][0-9] (January|February|March|April|May|"
        "June|July|August|September|October|November|December) [0-9]{4}$");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_run_ending_");
        dir.write("t.kmd", row.commands);
        RunOptions options;
        options.err = Stderr::merge;
        options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
        options.feed_stdin = true;
        const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
        const std::vector<std::string> screen = screen_after_banner(r.out);
        EXPECT_EQ(
            std::vector<std::string>(screen.end() - static_cast<std::ptrdiff_t>(row.ending.size() - 1), screen.end()),
            std::vector<std::string>(row.ending.begin(), row.ending.end() - 1));
        const std::string log = dir.read("t.log"), out = dir.read("t.out");
        EXPECT_EQ(last_lines(log, row.ending.size()), row.ending) << log;
        std::vector<std::string> out_ending = row.ending;
        out_ending.push_back(" ");
        EXPECT_EQ(last_lines(out, out_ending.size()), out_ending) << out;
        EXPECT_TRUE(std::regex_match(lines(log).back(), stop_time)) << lines(log).back();
        EXPECT_EQ(lines(out).at(lines(out).size() - 2), lines(log).back());
    }
}

// After a failure the file is passed over to a line that holds QUIT, which ends the run: nothing of
// that line runs, also when the word stands inside a command (an object named quit_cs).
TEST(FailedRunsSkip, TheLineThatEndsTheSkipDoesNotRun)
{
    ScratchDir dir("zoral_failed_run_quit_");
    dir.write("t.kmd", "xyzzy\ncommand object quit_cs create coor_sys\nfiles write all after.kob\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.feed_stdin = true;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::vector<std::string> log = lines(dir.read("t.log"));
    EXPECT_TRUE(has_in_order(log, {"ZORAL>xyzzy", "ERROR: Command error >XYZZY<", "ZORAL>QUIT",
                                   " The run failed at line 1 of t.kmd; the lines after it were not run."}));
    EXPECT_EQ(dir.read("t.out").find("quit_cs"), std::string::npos) << dir.read("t.out");
    EXPECT_FALSE(dir.exists("after.kob"));
}

}  // namespace
