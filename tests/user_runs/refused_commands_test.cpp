// refused_commands_test.cpp — a refused command changes nothing. A set the class refuses (a plain
// value beside one it would take, a reference beside a bad value, a struct or a sequence holding a
// reference, a sequence of values, a table whose rows make ghosts) and a read of an object file
// with one bad object among good ones (plain and under a prefix) leave the session as it was: the
// listings of objects, ghosts and references, the change mark and the object file the session
// writes are the same bytes before and after, and that file reads back. So does a refused create (a
// name that is taken, a class the program does not know). The out file's blocks tell the refusal
// where they would tell of values taken or objects made. A ghost never takes a name
// create would refuse. zoral-analysis is driven at its console and by command files; whole screens,
// reports and files compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

using namespace zoral_test;

namespace {

// A model with a reference, a sequence of references, a struct holding a reference, a sequence of
// values and objects that refer to each other.
const std::string kModel =
    "f1 frequency_range ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
    "number_of_frequencies: 3) )\n"
    "feed circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n"
    "mc_profile linear_profile ( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )\n"
    "converter single_depth_mode_converter ( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, "
    "profile : ref(mc_profile), design_frequency : 15 GHz, output_frequency : 15 GHz, number_of_slots : 6, "
    "number_of_slots_mode_converter : 6 )\n"
    "horn combined_horn_section ( horn_sections : sequence(ref(feed),ref(converter)) )\n"
    "horn1 corrugated_horn_mode_matching ( frequency : ref(f1), horn : ref(horn), output_file_name : horn1.edi, "
    "coef_file_name : horn1.bin )\n"
    "g optimisation_goals_tracking_pattern ( source : ref(horn1), ref_beam_source : struct(source: ref(horn1), "
    "frequency_index: 2) )\n"
    "m optimisation_manager ( goals : sequence(ref(g)), ga_generations : 20 )\n"
    "fl frequency ( frequency_list : sequence(10 GHz, 12 GHz) )\n";

// One bad object (a negative length) among good ones: one before it that refers to the session's
// feed, to the file's first object and to one further down, and that one after it.
const std::string kBadFile =
    "feed2 circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n"
    "horn2 combined_horn_section ( horn_sections : sequence(ref(feed),ref(feed2),ref(later)) )\n"
    "feed3 circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : -20 mm )\n"
    "later circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 30 mm )\n";

// Held commands on the analysis, and a command file with an illegal line after a good one.
const std::string kHeldCommands = "COMMAND OBJECT horn1 get_modes () keep1\nCOMMAND OBJECT horn1 get_modes () keep2\n";
const std::string kBadCommands = "COMMAND OBJECT horn1 get_modes () new1\nthis is no command\n";

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// What each command typed at the console showed, in order: the screen from the core count on, cut
// at every prompt (the first piece is what the command file showed before it).
std::vector<std::string> console_outputs(const std::string& screen)
{
    std::vector<std::string> pieces;
    const std::size_t from = screen.find(" ZORAL found ");
    std::string rest = from == std::string::npos ? std::string() : screen.substr(from);
    for (std::size_t at = rest.find("ZORAL> "); at != std::string::npos; at = rest.find("ZORAL> ")) {
        pieces.push_back(rest.substr(0, at));
        rest.erase(0, at + 7);
    }
    pieces.push_back(rest);
    for (std::string& piece : pieces)  // the blank column the next prompt's line starts with
        if (piece.ends_with("\n "))
            piece.pop_back();
    return pieces;
}

// Whether `block` stands in `text` as consecutive lines.
bool has_block(const std::vector<std::string>& text, const std::vector<std::string>& block)
{
    for (std::size_t i = 0; i + block.size() <= text.size(); ++i)
        if (std::equal(block.begin(), block.end(), text.begin() + static_cast<std::ptrdiff_t>(i)))
            return true;
    return false;
}

// A console report as a command file's line gives it: each report from an object names the line
// after its text.
std::vector<std::string> from_command_file(const std::vector<std::string>& report, const std::string& position)
{
    std::vector<std::string> out;
    bool in_object_report = false;
    for (const std::string& line : report) {
        if (line.rfind(" ERROR: Message from object ", 0) == 0)
            in_object_report = true;
        if (line == " " && in_object_report) {
            out.push_back(position);
            in_object_report = false;
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> object_block(const std::string& name, const std::string& cls, const std::string& text)
{
    return {" ", " ", "  *** Object name:  " + name, "  *** Class name :  " + cls, "  *** Message    :  " + text, " "};
}

const std::string kNotTaken = "Values not taken: the command was refused";
const std::string kNotCreated = "Object not created: the command was refused";

// The refused set's block: it tells the set as refused.
std::vector<std::vector<std::string>> refused_set_out(const std::string& name, const std::string& cls)
{
    return {object_block(name, cls, kNotTaken)};
}

// A refused read: the bad object's block tells that it took no value, its echo showing the value
// refused, and the read ends with its refusal. (So does every block of the file's objects.)
std::vector<std::vector<std::string>> refused_read_out(const std::string& prefix)
{
    return {{"  *** Object name:  " + prefix + "feed3", "  *** Class name :  circular_waveguide_section",
             "  *** Message    :  " + kNotTaken},
            {"  Waveguide length    :   -20.0000     mm", "   and in SI units    :  -0.200000E-01 meter"},
            {"  *** Object name:  " + prefix + "feed2", "  *** Class name :  circular_waveguide_section",
             "  *** Message    :  " + kNotCreated},
            {" ", "  The kob-file has not been read!"}};
}

std::vector<std::string> object_report(const std::string& object, const std::vector<std::string>& reason,
                                       const std::string& failure = "Not able to execute message.")
{
    std::vector<std::string> report = {" ERROR: Message from object " + object};
    for (const std::string& line : reason)
        report.push_back(" " + line);
    for (const std::string& line :
         std::vector<std::string>{" ", " ERROR: Message from object " + object, " " + failure, " "})
        report.push_back(line);
    return report;
}

struct Row {
    const char* what;
    std::string command;                        // the refused command
    std::string target;                         // the object whose references and change mark are listed
    std::vector<std::string> report;            // the whole report at the console
    std::vector<std::vector<std::string>> out;  // blocks of the out file that tell the refusal
};

std::vector<Row> rows()
{
    std::vector<std::string> read = object_report("feed3", {"The waveguide length must be positive."});
    read.insert(read.end(), {" ERROR: The kob-file has not been read!", " "});
    std::vector<std::string> prefixed = object_report("imp_feed3", {"The waveguide length must be positive."});
    prefixed.insert(prefixed.end(), {" ERROR: The kob-file has not been read!", " "});
    return {
        {"a plain value, beside a value the class takes", "command object feed set ( radius : 7 mm, length : -5 mm )",
         "feed", object_report("feed", {"The waveguide length must be positive."}),
         refused_set_out("feed", "circular_waveguide_section")},
        {"a reference to a new name, beside a bad value",
         "command object converter set ( profile : ref(nosuch), conductivity : -3 S/m )", "converter",
         object_report("converter", {"The conductivity must be positive"}),
         refused_set_out("converter", "single_depth_mode_converter")},
        {"a struct of a reference and a bad value",
         "command object g set ( ref_beam_source : struct(source: ref(src), frequency_index: 0) )", "g",
         object_report("g", {"The frequency index must be positive in the attribute ref_beam_source."}),
         refused_set_out("g", "optimisation_goals_tracking_pattern")},
        {"a sequence of references, beside a bad value",
         "command object m set ( goals : sequence(ref(g),ref(newgoal)), ga_generations : 0 )", "m",
         object_report("m", {"Number of GA generations must be positive", "ga_generations 0 is less than 1"}),
         refused_set_out("m", "optimisation_manager")},
        {"a sequence of values", "command object fl set ( frequency_list : sequence(10 GHz, -1 GHz) )", "fl",
         object_report("fl", {"One or more frequencies are not positive"}, "invalid message"),
         refused_set_out("fl", "frequency")},
        {"a table whose rows make ghosts before the last is refused",
         "command object g set ( lobe_template : table( 1 tpl1 1.0 target 1 tpl2 1.0 bogus ) )", "g",
         object_report("g", {"Wrong valued specified for the optimisation action."}),
         refused_set_out("g", "optimisation_goals_tracking_pattern")},
        // A refused create writes the block a taken one writes, telling the refusal, also when it is
        // refused before its class module is reached.
        {"a create of a name that is taken",
         "command object feed create coor_sys",
         "feed",
         {" ERROR: Object feed already exists. No creation!", " "},
         {object_block("feed", "coor_sys", kNotCreated)}},
        {"a create of a class the program does not know",
         "command object newone create no_such_class",
         "feed",
         {" ERROR: Unknown class >no_such_class< for newone", " "},
         {object_block("newone", "no_such_class", kNotCreated)}},
        {"a read of a file with one bad object among good ones", "files read all bad.kob", "feed", read,
         refused_read_out("")},
        {"the same read under a prefix", "files read prefixall imp_ bad.kob", "feed", prefixed,
         refused_read_out("imp_")},
        // The read takes the place of the held commands: those it deleted are made again.
        {"a read of a command file with an illegal line",
         "files read kmd bad.kmd",
         "horn1",
         {" WARNING: Illegal commands in the KMD-file!", " Commands can be inspected in the pre-processor but can't",
          " be submitted. The KMD-file may be executed by ZORAL", " in batch mode by running the program from",
          " the command line with the KMD-file as the first argument.", " ",
          " ERROR: Illegal command in line    2 of KMD-file bad.kmd", " "},
         {}},
    };
}

// The listings that show what a command may have changed.
std::string listings(const std::string& target)
{
    return "browse objects\nbrowse ghosts\nbrowse functions all\nbrowse references from " + target +
           "\nbrowse references to " + target + "\ncommand object " + target + " check_change\n";
}

void write_files(const ScratchDir& dir)
{
    dir.write("model.kob", kModel);
    dir.write("bad.kob", kBadFile);
    dir.write("held.kmd", kHeldCommands);
    dir.write("bad.kmd", kBadCommands);
}

}  // namespace

TEST(RefusedCommands, ARefusedSetOrReadAtTheConsoleLeavesTheSessionAsItWas)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_refused_console_");
        write_files(dir);
        // The change check is moved past the reading first: a stamp the refusal left would show.
        dir.write("t.kmd", "files read all model.kob\nfiles read kmd held.kmd\ncommand object " + row.target +
                               " check_change\nprompt\n");
        const RunResult r = run_t_kmd(dir, "files write all before.kob\n" + listings(row.target) + row.command + "\n" +
                                               listings(row.target) + "files write all after.kob\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;
        const std::vector<std::string> shown = console_outputs(r.out);
        ASSERT_EQ(shown.size(), 17u) << r.out;
        EXPECT_EQ(lines_of(" " + shown[8]), row.report) << shown[8];
        for (std::size_t k = 2; k <= 7; ++k)  // each listing, byte for byte
            EXPECT_EQ(shown[k + 7], shown[k]) << "listing " << k - 1;
        EXPECT_EQ(shown[7], "INFO: Object not changed!\n \n") << shown[7];
        const std::string before = dir.read("before.kob");
        EXPECT_EQ(dir.read("after.kob"), before);
        const std::string out = dir.read("t.out");
        for (const std::vector<std::string>& block : row.out)
            EXPECT_TRUE(has_block(lines_of(out), block)) << block.front() << "\n" << out;
        // What the session writes after the refusal reads back, and writes the same bytes again.
        dir.write("t.kmd", "files read all after.kob\nfiles write all again.kob\nquit\n");
        const RunResult back = run_t_kmd(dir);
        EXPECT_EQ(back.exit_status, 0) << back.out;
        EXPECT_EQ(dir.read("again.kob"), before);
    }
}

// From a command file the refusal ends the run at its line: the same report, naming the line, and
// the out file tells the refusal.
TEST(RefusedCommands, ARefusedSetOrReadInACommandFileIsToldAsRefused)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_refused_file_");
        write_files(dir);
        dir.write("t.kmd", "files read all model.kob\nfiles read kmd held.kmd\nfiles write all before.kob\n" +
                               row.command + "\n" + listings(row.target) + "quit\n");
        const RunResult r = run_t_kmd(dir);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_TRUE(has_block(lines_of(r.out), from_command_file(row.report, " Command file t.kmd line 4"))) << r.out;
        EXPECT_FALSE(has(r.out, "The objects are:")) << r.out;  // nothing after the refused line ran
        const std::string out = dir.read("t.out");
        for (const std::vector<std::string>& block : row.out)
            EXPECT_TRUE(has_block(lines_of(out), block)) << block.front() << "\n" << out;
    }
}

// A ghost is made where a reference or a class's own look-up names an object not yet there (a
// template named in a goal's table): it takes only a name create takes, refused in create's words,
// and the set that named it is refused whole.
TEST(RefusedCommands, AGhostTakesOnlyANameCreateTakes)
{
    for (const std::string name : {"x-y", "_x", "\"a b\"", "x$"}) {
        const std::string shown = name == "\"a b\"" ? "a b" : name;
        SCOPED_TRACE(shown);
        const ScratchDir dir("zoral_ghost_rule_");
        dir.write("model.kob", kModel);
        dir.write("t.kmd", "files read all model.kob\nprompt\n");
        const std::string set = "command object g set ( lobe_template : table( 1 " + name + " 1.0 target ) )";
        const RunResult r =
            run_t_kmd(dir, "files write all before.kob\n" + set + "\ncommand object " + shown +
                               " create pattern_template\nbrowse ghosts\nfiles write all after.kob\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;
        const std::vector<std::string> shown_outputs = console_outputs(r.out);
        ASSERT_EQ(shown_outputs.size(), 7u) << r.out;
        const std::string illegal = "ERROR: Illegal object name: " + shown + "\n \n";
        EXPECT_EQ(shown_outputs[2], illegal + " ERROR: Message from object g\n Not able to execute message.\n \n");
        if (shown.find(' ') == std::string::npos)  // create itself: the same words
            EXPECT_EQ(shown_outputs[3], illegal);
        EXPECT_EQ(shown_outputs[4], "INFO: No ghost objects found.\n \n");
        EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));
        // From a command file: the line is named first, as create's refusal names it.
        dir.write("t.kmd", "files read all model.kob\n" + set + "\nquit\n");
        const RunResult file = run_t_kmd(dir);
        EXPECT_EQ(file.exit_status, 1) << file.out;
        EXPECT_TRUE(has_block(
            lines_of(file.out),
            {" ERROR: Command file t.kmd line 2", " Illegal object name: " + shown, " ",
             " ERROR: Message from object g", " Not able to execute message.", " Command file t.kmd line 2", " "}))
            << file.out;
    }
}
