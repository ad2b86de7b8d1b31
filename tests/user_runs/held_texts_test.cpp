// held_texts_test.cpp — the texts an object holds in 132 bytes (a file name, a comment, a struct
// member's file name, a table's text cell, a referenced name, the object's comment): one longer is
// refused with the attribute and its length wherever it comes in (a set, an object file, the GUI's
// data mode, a command's or a held command's arguments, set_comment) and never cut; one of 132 is
// taken whole, and the texts read whole are used whole past 132. A text taken (a separator alone in
// double quotes among them) is written in the form every later write repeats. zoral-analysis is
// driven by command files and by the GUI's channel; whole reports and whole files compared.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "text_checks.h"

using namespace zoral_test;

namespace {

struct Outcome {
    int exit_status = -1;
    std::string reports;  // the screen from the first error to the run's end
};

// commands as t.kmd, ending in "quit"; console: the lines typed at the console that its last line,
// "prompt", opens, then "quit".
Outcome run_commands(const ScratchDir& dir, const std::string& commands, const std::string& console = "")
{
    dir.write("t.kmd", console.empty() ? commands + "quit\n" : commands);
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.stdin_text = console.empty() ? console : console + "quit\n";
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, error_reports(r.out)};
}

// The lines of a reply of the channel: its kind record (without its blanks), then each line as
// its length (a double) and its bytes.
std::vector<std::string> reply_lines(const std::string& reply)
{
    if (reply.size() < 132)
        return {reply};
    std::string kind = reply.substr(0, 132);
    kind.erase(kind.find_last_not_of(' ') + 1);
    std::vector<std::string> out{kind};
    for (std::size_t at = 132; at + 8 <= reply.size();) {
        double n = 0;
        std::memcpy(&n, reply.data() + at, 8);
        at += 8;
        const auto length = static_cast<std::size_t>(n);
        out.push_back(reply.substr(at, length));
        at += length;
    }
    return out;
}

// A text as the data mode carries it: its length as a double, then its bytes.
std::string data_text(const std::string& text) { return dbl(static_cast<double>(text.size())) + text; }

const std::string kFileName = std::string(120, 'r') + "/reflections.edi";  // 136 characters
const std::string kComment =
    "A cut of the horn's far field at its design frequency, with the co- and cross-polar "
    "components of Ludwig's third definition, in three planes";
const std::string kName = "feed_support_" + std::string(120, 's');  // 133 characters

// A text of each kind that an object holds in 132 characters, given one character or more too many.
struct HeldText {
    const char* what;
    std::string make;               // the commands that make the object, with the value it holds before
    std::string object, cls, line;  // the object, its class and its attribute's line in object text
    std::string refusal;            // the whole report of a refused set of that line
    std::string file_refusal;       // the same in an object file where it differs (the reader's place)
    std::string held;               // what the object's file holds of the value it keeps
    std::string data;               // the attribute's value as the GUI's data mode sends it; empty: none
    std::string attribute;          // the attribute that data names
    std::string data_refusal;       // the data mode's first line of its reply's refusal
    std::string module_line;        // the class module's line in the reply
};

std::vector<HeldText> held_texts()
{
    const auto checked = [](const std::string& first, const std::string& attribute, const std::string& object,
                            const std::string& cls, const std::vector<std::string>& more = {}) {
        std::string text = " ERROR:\n" + first + " Attribute  : " + attribute + "\n";
        for (const std::string& line : more)
            text += line + "\n";
        return text + " In object  : " + object + "\n Of class   : " + cls + "\n \n";
    };
    const std::string long_name =
        " Illegal name was: " + kName.substr(0, 61) +
        "\n The name has 133 characters, more than the 132 a name may have\n Attribute  : base\n";
    return {
        {"a file name: the analysis's results file", waveguide_horn(), "horn1", "corrugated_horn_mode_matching",
         "output_file_name : \"" + kFileName + "\"",
         checked(" The text has 136 bytes, more than the 132 a text may have\n", "output_file_name", "horn1",
                 "corrugated_horn_mode_matching"),
         "", "output_file_name : horn1.edi", data_text(kFileName), "output_file_name",
         "ERROR: The text has 136 bytes, more than the 132 a text may have", "Not able to execute message."},
        {"a comment: the title line of the cut file",
         "command object c1 create spherical_cut\ncommand object c1 set ( comment : \"the cut\" )\n", "c1",
         "spherical_cut", "comment : \"" + kComment + "\"",
         checked(" The text has 140 bytes, more than the 132 a text may have\n", "comment", "c1", "spherical_cut"), "",
         "comment          : \"the cut\"", data_text(kComment), "comment",
         "ERROR: The text has 140 bytes, more than the 132 a text may have",
         "Error in subroutine called from FIELD_STORAGE_MESSAGE"},
        {"a struct member's file name: the optimisation summary", "command object om1 create optimisation_manager\n",
         "om1", "optimisation_manager", "summary : struct(status: on, summary_file: \"" + std::string(133, 'o') + "\")",
         checked(" The text has 133 bytes, more than the 132 a text may have\n", "summary_file", "om1",
                 "optimisation_manager", {" Error in struct member", " Attribute  : summary"}),
         "", "om1  optimisation_manager  \n(\n)", "", "", "", ""},
        {"a table's text cell: a lobe template's name", "command object g create optimisation_goals_tracking_pattern\n",
         "g", "optimisation_goals_tracking_pattern",
         "lobe_template : table( 1 " + std::string(133, 't') + " 1.0 target )",
         checked(" The text in table row 1, col 2 has 133 bytes, more than the 132 a text may have\n", "lobe_template",
                 "g", "optimisation_goals_tracking_pattern"),
         "", "g  optimisation_goals_tracking_pattern  \n(\n)", "", "", "", ""},
        {"a table's text cell: an optimisation variable's name", "command object ov create optimisation_variables\n",
         "ov", "optimisation_variables",
         "explicit_variables : table( " + std::string(133, 'v') + " wg radius 0.009 0.011 )",
         checked(" The text in table row 1, col 1 has 133 bytes, more than the 132 a text may have\n",
                 "explicit_variables", "ov", "optimisation_variables"),
         "", "ov  optimisation_variables  \n(\n)", "", "", "", ""},
        {"a referenced name: a coordinate system's base", "command object cs create coor_sys\n", "cs", "coor_sys",
         "base : ref(" + kName + ")", " ERROR: Reference to illegal object name\n" + long_name + " \n",
         " ERROR: Reference to illegal object name in or preceding line    3\n" + long_name + " in file in.kob\n \n",
         "cs  coor_sys  \n(\n)", data_text(kName), "base",
         "ERROR: The name has 133 characters, more than the 132 a name may have",
         "Error in subroutine called from COOR_SYS_MESSAGE"},
    };
}

}  // namespace

// A set in a command file, at the console and a read of an object file: refused with the whole
// report (a command file ends there), and the object keeps what it held, as its file shows.
TEST(HeldTexts, ATextPastItsBoundIsRefusedAtSetAndInAnObjectFile)
{
    for (const HeldText& t : held_texts()) {
        SCOPED_TRACE(t.what);
        const ScratchDir dir("zoral_held_texts_");
        const std::string set = "command object " + t.object + " set ( " + t.line + " )\n";
        const Outcome in_file = run_commands(dir, t.make + set);
        EXPECT_EQ(in_file.exit_status, 1);
        EXPECT_EQ(in_file.reports, t.refusal);

        const Outcome at_console =
            run_commands(dir, t.make + "files write object " + t.object + " before.kob\nprompt\n",
                         set + "files write object " + t.object + " after.kob\n");
        EXPECT_EQ(at_console.exit_status, 1);  // a run that reported an error
        EXPECT_TRUE(has(dir.read("before.kob"), t.held)) << dir.read("before.kob");
        EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));

        dir.write("in.kob", t.object + "  " + t.cls + "\n(\n  " + t.line + "\n)\n");
        const Outcome read = run_commands(dir, "files read all in.kob\nbrowse objects\n");
        EXPECT_EQ(read.exit_status, 1);
        EXPECT_EQ(read.reports, (t.file_refusal.empty() ? t.refusal : t.file_refusal) +
                                    " ERROR: The kob-file has not been read!\n \n");
    }
}

// From the GUI's data mode: the reply names the attribute, the length and the bound, and the
// object keeps what it held.
TEST(HeldTexts, ATextPastItsBoundIsRefusedFromTheGuisDataMode)
{
    for (const HeldText& t : held_texts()) {
        if (t.data.empty())
            continue;
        SCOPED_TRACE(t.what);
        const ScratchDir dir("zoral_held_texts_gui_");
        GuiPeer gui;
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        ASSERT_EQ(gui.ask(ZORAL_BIN_DIR), record("ok"));
        for (const std::string& line : lines(t.make + "files write object " + t.object + " before.kob\n"))
            ASSERT_EQ(gui.ask(line), record("ok")) << line;
        ASSERT_EQ(gui.ask("data_mode"), record("ok"));
        const std::optional<std::string> reply =
            gui.ask(record("set_object") + record(t.object) + record(t.attribute) + t.data);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply_lines(*reply),
                  (std::vector<std::string>{"error", t.data_refusal, "Attribute  : " + t.attribute, "",
                                            "ERROR:  Invalid attribute data", "", "ERROR:", t.module_line, "",
                                            "ERROR: Could not send message", ""}));
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        EXPECT_EQ(gui.ask("files write object " + t.object + " after.kob"), record("ok"));
        EXPECT_EQ(gui.ask("quit"), record("ok"));
        EXPECT_EQ(gui.wait_exit(), 1);  // a run that reported an error
        EXPECT_TRUE(has(dir.read("before.kob"), t.held)) << dir.read("before.kob");
        EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));
    }
}

// A command's arguments and a held command's: a referenced name past the bound is refused with the
// attribute, as in an object's set.
TEST(HeldTexts, ANamePastItsBoundIsRefusedInACommandsArguments)
{
    const std::string refusal = " ERROR: Reference to illegal object name\n Illegal name was: " + kName.substr(0, 61) +
                                "\n The name has 133 characters, more than the 132 a name may have\n"
                                " Attribute  : base\n \n";
    const std::string made = "command object c1 create coor_sys\n";
    for (const std::string& commands :
         {made + "command object c1 get_coor_sys ( base : ref(" + kName + ") )\n",
          made + "command function f1 create get_coor_sys c1\ncommand function f1 set ( base : ref(" + kName +
              ") )\n"}) {
        SCOPED_TRACE(commands);
        const ScratchDir dir("zoral_held_texts_arguments_");
        const Outcome r = run_commands(dir, commands);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.reports, refusal);
    }
}

// At the bound a text is taken whole: the analysis's two result files of 132 characters each are
// written under their names, side by side, and the object file holds them and reads back the same;
// the cut's comment of 132 characters is the cut file's whole first line. The texts read whole are
// used whole past it: a cut file, a STEP file and a reflector's surface file named with 200
// characters, and an optimisation variable's transform of 202.
TEST(HeldTexts, ATextAtItsBoundIsTakenWholeAndTheTextsReadWholeHaveNone)
{
    const ScratchDir dir("zoral_held_texts_whole_");
    const std::string folder = std::string(116, 'r');
    std::filesystem::create_directories(dir.path() / folder);
    const std::string edi = folder + "/reflections.edi", bin = folder + "/reflections.bin";
    ASSERT_EQ(edi.size(), 132u);
    const std::string comment = std::string(131, 'c') + "!";
    const auto named = [&](char letter, const std::string& extension) {
        return folder + "/" + std::string(200 - folder.size() - 1 - extension.size(), letter) + extension;
    };
    const std::string cut = named('p', ".cut"), step = named('s', ".stp"), surface = named('a', ".txt");
    ASSERT_EQ(cut.size(), 200u);
    std::string transform = "r1";  // an optimisation variable's transform of 202 characters
    while (transform.size() < 202)
        transform += "+0*r1";
    dir.write(surface, "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
    const std::string commands =
        waveguide_horn(edi, bin) +
        "command object horn1 get_modes\n"
        "command object c1 create spherical_cut\n"
        "command object c1 set ( file_name : \"" +
        cut + "\", file_format : kavro, comment : \"" + comment +
        "\", polarisation : linear, near_far : far, theta_range : struct(start: 0.0, end: 90.0, np: 3), "
        "phi_range : struct(start: 0.0, end: 90.0, np: 2) )\n"
        "command object c1 get_field ( source : ref(horn1) )\n"
        "command object wg export_step ( output_file_name : \"" +
        step + "\", tolerance : 0.01 mm )\n" +
        "command object tab create tabulated_circ_sym_reflector\n"
        "command object tab set ( z_offset : 50 mm, thickness : 2 mm, file_name : \"" +
        surface + "\" )\n" +
        "command object tab export_step ( output_file_name : \"tab.stp\", tolerance : 0.01 mm )\n" +
        "command object ov create optimisation_variables\n"
        "command object ov set ( explicit_variables : table( r1 wg radius 0.009 0.011 ), "
        "dependent_parameters : table( wg length \"" +
        transform + "\" ) )\n" +
        "files write all first.kob\ncommand deleteall\nfiles read all first.kob\nfiles write all second.kob\n";
    const Outcome r = run_commands(dir, commands);
    EXPECT_EQ(r.exit_status, 0) << r.reports;
    EXPECT_EQ(r.reports, "");
    EXPECT_TRUE(has(dir.read(edi), "<EDIFile")) << edi;
    EXPECT_EQ(dir.read(bin).rfind("ZORAL BINARY DATA VERSION", 0), 0u);
    EXPECT_EQ(lines(dir.read(cut)).at(0), comment);
    EXPECT_TRUE(dir.exists(step));
    EXPECT_TRUE(dir.exists("tab.stp"));
    EXPECT_TRUE(has(dir.read("t.out"), " Read tabulated data from data file named : " + surface + "\n"));
    const std::string first = dir.read("first.kob");
    for (const std::string& text : {edi, bin, comment, cut, surface, transform})
        EXPECT_TRUE(has(first, text)) << text << "\n" << first;
    EXPECT_EQ(dir.read("second.kob"), first);
}

namespace {

// A text given to an object as the value of the cut's comment attribute (by a set or in an object
// file), or as the object's comment (by set_comment).
enum class Given { set, set_comment };

struct GivenText {
    const char* what;
    Given given;
    std::string text;     // as typed: a set's value in double quotes, set_comment's text as it stands
    std::string written;  // the attribute's line, or the comment's line, in the object file written
    std::string refusal;  // the whole report of a refused one (then nothing is written)
};

const std::string kE = "\xc3\xa9";  // é: two bytes in UTF-8

std::vector<GivenText> given_texts()
{
    const auto by_set = [](const std::string& first) {
        return " ERROR:\n" + first + "\n Attribute  : comment\n In object  : c1\n Of class   : spherical_cut\n \n";
    };
    const auto by_set_comment = [](const std::string& first) {
        return " ERROR: Message from object c1\n" + first + "\n Command file t.kmd line 3\n \n";
    };
    const auto value = [](const std::string& written) { return "  comment          : " + written; };
    const std::string a132(132, 'a'), c132(132, 'c');
    return {
        {"132 bytes", Given::set, a132, value("\n" + a132), ""},  // a value past the line's width on a line of its own
        {"133 bytes", Given::set, std::string(133, 'a'), "",
         by_set(" The text has 133 bytes, more than the 132 a text may have")},
        {"130 letters and an e acute: 132 bytes", Given::set, std::string(130, 'a') + kE,
         value("\n\"" + std::string(130, 'a') + kE + "\""), ""},
        {"131 letters and an e acute: 133 bytes", Given::set, std::string(131, 'a') + kE, "",
         by_set(" The text has 133 bytes, more than the 132 a text may have")},
        {"a colon", Given::set, ":", value("\":\""), ""},
        {"a comma", Given::set, ",", value("\",\""), ""},
        {"an opening parenthesis", Given::set, "(", value("\"(\""), ""},
        {"a closing parenthesis", Given::set, ")", value("\")\""), ""},
        {"an equals sign", Given::set, "=", value("\"=\""), ""},
        {"punctuation among words", Given::set, "a: b, (c) = d", value("\"a: b, (c) = d\""), ""},
        {"a comment of 130 bytes", Given::set_comment, std::string(130, 'c'), "/*" + std::string(130, 'c') + "*/ ", ""},
        {"a comment of 131 bytes", Given::set_comment, std::string(131, 'c'), "/*" + std::string(131, 'c') + "*/ ", ""},
        {"a comment of 132 bytes", Given::set_comment, c132, "/*" + c132 + "*/ ", ""},
        // In double quotes, a comment counts the bytes between them, as a text given in quotes does,
        // and keeps its quotes.
        {"a comment of 130 bytes in double quotes", Given::set_comment, "\"" + std::string(130, 'c') + "\"",
         "/*\"" + std::string(130, 'c') + "\"*/ ", ""},
        {"a comment of 131 bytes in double quotes", Given::set_comment, "\"" + std::string(131, 'c') + "\"",
         "/*\"" + std::string(131, 'c') + "\"*/ ", ""},
        {"a comment of 132 bytes in double quotes", Given::set_comment, "\"" + c132 + "\"", "/*\"" + c132 + "\"*/ ",
         ""},
        {"a comment of 133 bytes in double quotes", Given::set_comment, "\"" + std::string(133, 'c') + "\"", "",
         by_set_comment(" The text of the comment has 133 bytes, more than the 132 a text may have")},
        // A double quote that closes nothing is one of the comment's bytes.
        {"a double quote and 131 bytes", Given::set_comment, "\"" + std::string(131, 'c'),
         "/*\"" + std::string(131, 'c') + "*/ ", ""},
        {"a double quote and 132 bytes", Given::set_comment, "\"" + c132, "",
         by_set_comment(" The text of the comment has 133 bytes, more than the 132 a text may have")},
        {"a comment of 133 bytes", Given::set_comment, std::string(133, 'c'), "",
         by_set_comment(" The text of the comment has 133 bytes, more than the 132 a text may have")},
        {"a comment of 200 bytes", Given::set_comment, std::string(200, 'c'), "",
         by_set_comment(" The text of the comment has 200 bytes, more than the 132 a text may have")},
        {"a comment of 131 letters and an e acute", Given::set_comment, std::string(131, 'c') + kE, "",
         by_set_comment(" The text of the comment has 133 bytes, more than the 132 a text may have")},
        {"a comment in double quotes", Given::set_comment, "\"plain words\"", "/*\"plain words\"*/ ", ""},
        {"a comment of plain words", Given::set_comment, "plain words", "/*plain words*/ ", ""},
        {"a comment of one letter", Given::set_comment, "x", "/*x*/ ", ""},
        {"a comment holding the end of a comment", Given::set_comment, "a */ b", "/*a * / b*/ ", ""},
        {"a comment holding the start of a comment", Given::set_comment, "see /* here", "/*see / * here*/ ", ""},
        {"a comment ending in a slash", Given::set_comment, "and/or/", "/*and/or/ */ ", ""},
        {"a comment ending in a star", Given::set_comment, "note *", "/*note **/ ", ""},
        {"a comment holding the line-break mark", Given::set_comment, "50%&% of %& here", "/*50%&% of %& here*/ ", ""},
        {"a comment of punctuation", Given::set_comment, "( : , = )", "/*( : , = )*/ ", ""},
        {"a comment with an e acute", Given::set_comment, "caf" + kE, "/*caf" + kE + "*/ ", ""},
    };
}

}  // namespace

// A text within its bound is taken as given, and the object file written then is the one every
// later write repeats: read back and written again, twice, byte for byte, and so is a copy made in
// memory and the same text in an object file the user wrote. One past the bound (which counts bytes:
// an e acute counts two) is refused with its length in bytes, at set, in an object file and by
// set_comment, and the object keeps what it held.
TEST(HeldTexts, ATextIsTakenAsGivenAndWrittenInItsSettledFormOrRefusedPastItsBound)
{
    for (const GivenText& t : given_texts()) {
        SCOPED_TRACE(t.what);
        const ScratchDir dir("zoral_given_texts_");
        const std::string line = t.given == Given::set ? "command object c1 set ( comment : \"" + t.text + "\" )\n"
                                                       : "command object c1 set_comment " + t.text + "\n";
        const Outcome given = run_commands(dir, "command object c1 create spherical_cut\nfiles write all before.kob\n" +
                                                    line + "files write all first.kob\n");
        if (!t.refusal.empty()) {
            EXPECT_EQ(given.exit_status, 1);
            EXPECT_EQ(given.reports, t.refusal);
            EXPECT_FALSE(dir.exists("first.kob"));
            const Outcome kept =
                run_commands(dir, "files read all before.kob\nprompt\n", line + "files write all after.kob\n");
            EXPECT_EQ(kept.exit_status, 1);
            EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));
            if (t.given == Given::set) {
                dir.write("in.kob", "c1  spherical_cut\n(\n  comment : \"" + t.text + "\"\n)\n");
                const Outcome read = run_commands(dir, "files read all in.kob\n");
                EXPECT_EQ(read.exit_status, 1);
                EXPECT_EQ(read.reports, t.refusal + " ERROR: The kob-file has not been read!\n \n");
            }
            continue;
        }
        EXPECT_EQ(given.exit_status, 0) << given.reports;
        if (given.exit_status != 0)
            continue;  // the next rows are still tried
        const std::string first = dir.read("first.kob");
        const std::string head = "c1  spherical_cut  \n(\n";
        EXPECT_EQ(first, t.given == Given::set ? head + t.written + "\n)\n \n" : t.written + "\n" + head + ")\n \n");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"first", "second"}, {"second", "third"}}) {
            SCOPED_TRACE(to);
            const Outcome again =
                run_commands(dir, "files read all " + from + ".kob\nfiles write all " + to + ".kob\n");
            EXPECT_EQ(again.exit_status, 0) << again.reports;
            EXPECT_EQ(dir.read(to + ".kob"), first);
        }
        // Through the object text in memory as well: a copy, written once the original is gone.
        const Outcome copied = run_commands(
            dir, "files read all first.kob\ncopy c1 c2\ncommand object c1 delete\nfiles write all copy.kob\n");
        EXPECT_EQ(copied.exit_status, 0) << copied.reports;
        std::string renamed = first;
        renamed.replace(renamed.find("c1  spherical_cut"), 2, "c2");
        EXPECT_EQ(dir.read("copy.kob"), renamed);
        if (t.given == Given::set) {  // the same text in an object file the user wrote
            dir.write("in.kob", "c1 spherical_cut ( comment : \"" + t.text + "\" )\n");
            const Outcome read = run_commands(dir, "files read all in.kob\nfiles write all from_in.kob\n");
            EXPECT_EQ(read.exit_status, 0) << read.reports;
            EXPECT_EQ(dir.read("from_in.kob"), first);
        }
    }
}
