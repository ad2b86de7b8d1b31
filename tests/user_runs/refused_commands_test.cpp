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

#include <algorithm>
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
    // What the session does first, and a command that uses what the refusal must have put back
    // (a held command the read deleted is run), with a line its answer shows.
    std::string setup = {}, use = {}, used = {};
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
        // The read takes the place of the held commands: those it deleted are made again, and one
        // of them runs afterwards (the goals go first, so that every object is complete).
        {"a read of a command file with an illegal line",
         "files read kmd bad.kmd",
         "horn1",
         {" WARNING: Illegal commands in the KMD-file!", " Commands can be inspected in the pre-processor but can't",
          " be submitted. The KMD-file may be executed by ZORAL", " in batch mode by running the program from",
          " the command line with the KMD-file as the first argument.", " ",
          " ERROR: Illegal command in line    2 of KMD-file bad.kmd", " "},
         {},
         "command object m delete\ncommand object g delete\n",
         "compute keep2",
         " #3/3     16.000 GHz      12/12"},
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
        dir.write("t.kmd", "files read all model.kob\nfiles read kmd held.kmd\n" + row.setup + "command object " +
                               row.target + " check_change\nprompt\n");
        const std::string use = row.use.empty() ? std::string() : row.use + "\n";
        const RunResult r = run_t_kmd(dir, "files write all before.kob\n" + listings(row.target) + row.command + "\n" +
                                               listings(row.target) + "files write all after.kob\n" + use + "quit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;  // the refusal fails the run, whatever ran after it
        const std::vector<std::string> shown = console_outputs(r.out);
        ASSERT_EQ(shown.size(), row.use.empty() ? 17u : 18u) << r.out;
        if (!row.use.empty()) {  // the held command ran whole, as before the refusal
            EXPECT_TRUE(has(shown[16], row.used)) << shown[16];
            EXPECT_FALSE(has(shown[16], "ERROR")) << shown[16];
        }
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

// ---- what a class keeps beside the tree -------------------------------------------------------------

namespace {

// The objects of the example horn that a mode converter needs, a smooth-walled section on a
// sinusoidal profile whose exponent is left at its default, and a cut of the analysis's field
// written in the default format.
const std::string kConverterModel =
    "command object f15 create frequency\n"
    "command object f15 set ( frequency_list : sequence(15 GHz) )\n"
    "command object feed create circular_waveguide_section\n"
    "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
    "command object mc_profile create linear_profile\n"
    "command object mc_profile set ( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )\n"
    "command object converter create single_depth_mode_converter\n"
    "command object converter set ( profile : ref(mc_profile), design_frequency : 15 GHz, output_frequency : 15 GHz, "
    "number_of_slots : 6, number_of_slots_mode_converter : 6, mode_converter_type : variable_depth_slots, "
    "width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m )\n"
    "command object prof create sinusoidal_profile\n"
    "command object prof set ( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm, weight : 0.5 )\n"
    "command object sws create smooth_walled_section\n"
    "command object sws set ( conductivity : 5.8e7 S/m, profile : ref(prof) )\n"
    "command object horn create combined_horn_section\n"
    "command object horn set ( horn_sections : sequence(ref(feed), ref(converter)) )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\" )\n"
    "command object sc create spherical_cut\n"
    "command object sc set ( file_name : \"sc.edi\", theta_range : struct(start : 0, end : 90, np : 31), "
    "phi_range : struct(start : 0, end : 90, np : 3) )\n";

// A console report of a refused set: the class's reason (its line as shown), then the router's.
std::string refused_set(const std::string& object, const std::string& reason)
{
    return "ERROR: Message from object " + object + "\n" + reason + "\n \n ERROR: Message from object " + object +
           "\n Not able to execute message.\n \n";
}

// The converter horn's profile length as the one variable of an optimisation, and a short
// genetic run of a manager over the goals given.
const std::string kOptimisationVariables =
    "command object vars create optimisation_variables\n"
    "command object vars set ( explicit_variables : table(\"l\" \"mc_profile\" \"length\" 20 40) )\n";
std::string optimisation_manager(const std::string& goals)
{
    return "command object om create optimisation_manager\n"
           "command object om set ( variables : ref(vars), goals : sequence(ref(" +
           goals +
           ")), optimisation_algorithm : genetic_algorithm, ga_population_size : 4, ga_generations : 2, "
           "ga_seed : 3 )\n";
}

struct KeptRow {
    const char* what;
    std::string before;              // console lines before the refused set, each taken (and ended)
    std::string refused;             // the set the class refuses after storing part of it
    std::string report;              // what the console shows of its refusal
    std::vector<std::string> later;  // valid console lines that must be taken after it
    std::string setting;             // the same values given cleanly, in place of everything above
    std::string work;                // the work whose file must equal the clean run's
    std::string file;                // the file that work writes
};

std::vector<KeptRow> kept_rows()
{
    return {
        {"a mode converter's min_ratio beside its max_ratio",
         "command object converter set ( max_ratio : 0.5 )\n",
         "command object converter set ( min_ratio : 0.9 )",
         refused_set("converter", "  Mode converter: There max_ratio must not be smaller than the min_ratio."),
         {"command object converter set ( output_frequency : 16 GHz )",
          "command object converter set ( max_ratio : 1.0 )", "command object converter set ( max_ratio : 0.8 )",
          "command object converter set ( mode_converter_type : variable_width_to_pitch_slot )"},
         "command object converter set ( output_frequency : 16 GHz, max_ratio : 0.8, "
         "mode_converter_type : variable_width_to_pitch_slot )\n",
         "command object horn1 get_modes",
         "horn1.edi"},
        {"an analysis's additional modes beside an accuracy it refuses",
         "",
         "command object horn1 set ( additional_modes : 5, exterior_segmentation_accuracy : -1 )",
         refused_set("horn1", " The exterior segmentation accuracy must be a positive number"),
         {"command object horn1 set ( output_file_name : \"horn1.edi\" )"},
         "command object horn1 set ( output_file_name : \"horn1.edi\" )\n",
         "command object horn1 get_modes",
         "horn1.edi"},
        {"a profile's exponent beside a weight it refuses",
         "",
         "command object prof set ( exponent : 4, weight : 5 )",
         refused_set("prof", "  The weight must be in the interval from zero to one"),
         {"command object prof set ( weight : 0.25 )"},
         "command object prof set ( weight : 0.25 )\n",
         "command object sws export_step_2d ( output_file_name : \"sws.stp\", tolerance : 0.01 mm )",
         "sws.stp"},
        {"a cut's file format beside a range it refuses",
         "",
         "command object sc set ( file_format : kavro, theta_range : struct(start : 0, end : 90, np : 0) )",
         "ERROR: Message from object sc\n  Invalid theta range\n The number of points of theta_range (np 0) is less "
         "than 1\n \n ERROR: Message from object sc\n Error in subroutine called from FIELD_STORAGE_MESSAGE\n \n",
         {"command object sc set ( phi_range : struct(start : 0, end : 90, np : 5) )"},
         "command object sc set ( phi_range : struct(start : 0, end : 90, np : 5) )\n",
         "command object horn1 get_modes\ncommand object sc get_field ( source : ref(horn1) )",
         "sc.edi"},
        // An optimisation after a refused set of its goals optimises towards the goal kept, not the
        // one the refused set gave beside its refused super-weight.
        {"a goals object's total length beside a super-weight it refuses",
         kOptimisationVariables +
             "command object g create optimisation_goals_horn_parameters\n"
             "command object g set ( source : ref(horn1), "
             "total_length : struct(status : on, goal : 45 mm, weight : 1, action : target) )\n" +
             optimisation_manager("g"),
         "command object g set ( total_length : struct(status : on, goal : 50 mm, weight : 1, action : target), "
         "super_weight : -1 )",
         refused_set("g", " The super-weight must be non-negative."),
         {"command object g set ( super_weight : 2 )"},
         "command object g set ( super_weight : 2 )\n",
         "command object om get_optimum",
         "optim_summary.osm"},
        // So does one after a refused set of a template its goals judge the pattern by.
        {"a pattern template's points refused",
         kOptimisationVariables +
             "command object mask create pattern_template\n"
             "command object mask set ( template : table(0 0 10 -3 20 -12) )\n"
             "command object gp create optimisation_goals_radiation_pattern\n"
             "command object gp set ( source : ref(horn1), co_polar_template : table(-1 \"mask\" 1 minimise) )\n" +
             optimisation_manager("gp"),
         "command object mask set ( template : table(0 0 10 -3 5 -10) )",
         "ERROR: Message from object mask\n Error in data point number 3:\n The theta-value must be larger than the "
         "previous theta-value.\n \n ERROR: Message from object mask\n Not able to execute message.\n \n",
         {"command object mask set ( )"},
         "command object mask set ( )\n",
         "command object om get_optimum",
         "optim_summary.osm"},
    };
}

// A written file without the lines that carry the clock, the file's own name or the object file the
// session read or wrote last (an optimisation summary names it).
std::string without_clock(const std::string& text)
{
    std::string out;
    for (const std::string& line : lines_of(text))
        if (line.find("DateTime") == std::string::npos && line.find("FILE_NAME") == std::string::npos &&
            line.find("<Date") == std::string::npos && line.find("Date & Time") == std::string::npos &&
            line.rfind("Kob file", 0) == std::string::npos)
            out += line + "\n";
    return out;
}

}  // namespace

// A set the class refuses after it stored part of its values leaves the class's own record as it
// was: the valid sets after it are taken as they would be without it, and the work done then (an
// analysis, an export) writes what the same values give in a clean run, which is also what the
// object file written then gives when it is read again.
TEST(RefusedCommands, ARefusedSetLeavesWhatTheClassKeepsBesideTheTreeAsItWas)
{
    for (const KeptRow& row : kept_rows()) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_kept_record_");
        dir.write("t.kmd", kConverterModel + "prompt\n");
        std::string console = row.before + row.refused + "\n";
        for (const std::string& line : row.later)
            console += line + "\n";
        const RunResult r = run_t_kmd(dir, console + "files write all after.kob\n" + row.work + "\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;  // the refused set
        const std::vector<std::string> shown = console_outputs(r.out);
        const std::size_t before = static_cast<std::size_t>(std::count(row.before.begin(), row.before.end(), '\n'));
        const std::size_t work_lines = static_cast<std::size_t>(std::count(row.work.begin(), row.work.end(), '\n')) + 1;
        ASSERT_EQ(shown.size(), before + row.later.size() + 4 + work_lines) << r.out;
        EXPECT_EQ(shown[1 + before], row.report) << r.out;
        for (std::size_t k = 0; k < row.later.size(); ++k)  // each taken without a word
            EXPECT_EQ(shown[2 + before + k], "") << row.later[k] << "\n" << r.out;
        const std::string written = dir.read(row.file);
        ASSERT_FALSE(written.empty()) << r.out;
        // The same values given cleanly, in a run of their own.
        const ScratchDir clean("zoral_kept_clean_");
        clean.write("t.kmd", kConverterModel + row.before + row.setting + row.work + "\nquit\n");
        const RunResult c = run_t_kmd(clean);
        EXPECT_EQ(c.exit_status, 0) << c.out;
        EXPECT_EQ(without_clock(written), without_clock(clean.read(row.file)))
            << row.file << " differs from the clean run's";
        // The object file the session wrote gives the same work again.
        const ScratchDir again("zoral_kept_again_");
        again.write("after.kob", dir.read("after.kob"));
        again.write("t.kmd", "files read all after.kob\n" + row.work + "\nquit\n");
        const RunResult a = run_t_kmd(again);
        EXPECT_EQ(a.exit_status, 0) << a.out;
        EXPECT_EQ(without_clock(again.read(row.file)), without_clock(written))
            << row.file << " differs from the one of the object file read again";
    }
}
