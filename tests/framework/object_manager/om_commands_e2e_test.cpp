// om_commands_e2e_test.cpp — object-manager commands run by zoral-analysis from command files and
// project files, each checked against the whole stretch of log it writes between the start and the
// end of the run.
#include "analysis_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "base/strings/vstr.h"
#include "text_checks.h"

using namespace zoral_test;

namespace {

// The log lines a run wrote after the first line holding start and before its "Total time" line,
// trailing blanks removed and blank lines left out.
std::vector<std::string> lines_between(const std::string& log, const char* start)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& raw : lines(log)) {
        const std::string l = zoral::trim_right(raw);
        if (!in && l.find(start) != std::string::npos) {
            in = true;
            continue;
        }
        if (l.find("Total time was") != std::string::npos)
            break;
        if (in && !l.empty())
            out.push_back(l);
    }
    return out;
}
// After the command loop's "Program started" line.
std::vector<std::string> session_lines(const std::string& log) { return lines_between(log, "Program started"); }
// After the banner, for a run refused before its command loop starts.
std::vector<std::string> lines_after_banner(const std::string& log) { return lines_between(log, "CPU core"); }

}  // namespace

// A project's command file is loaded as held commands, so only class commands may stand in it; a
// file with other lines, or one that begins by reading an object file, is refused with the advice
// to run it as the program's first argument, and none of its lines is run.
TEST(ProjectCommandFile, OnlyClassCommandsAreHeld)
{
    struct Case {
        const char* name;
        const char* kmd;
    };
    const Case refused[] = {
        {"other commands", "COMMAND OBJECT cs1 get_coor_sys () a1\nsystem touch ran.txt\nQUIT\n"},
        {"a batch-only object command", "COMMAND OBJECT cs1 create coor_sys\nsystem touch ran.txt\nQUIT\n"},
        {"reading an object file first", "FILES READ ALL g.kob\nCOMMAND OBJECT cs1 get_coor_sys () a1\nQUIT\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("p.zoral", "[Comment]\nt\n[KOB file]\ng.kob\n[KMD file]\nrun.kmd\n");
        dir.write("g.kob", "cs1  coor_sys\n(\n)\n");
        dir.write("run.kmd", c.kmd);
        const RunResult r = run_program(dir, {"p.zoral", "p.out", "p.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(lines_after_banner(dir.read("p.log")),
                  (std::vector<std::string>{"ERROR: Error in KMD-file!", "Format error OR non-static set of",
                                            "objects during specified tasks.", "If non-static, run program from",
                                            "command line with KMD-file name", "as first cmd-line argument!"}));
        EXPECT_FALSE(dir.exists("ran.txt"));
    }

    ScratchDir dir;
    dir.write("p.zoral", "[Comment]\nt\n[KOB file]\ng.kob\n[KMD file]\nrun.kmd\n");
    dir.write("g.kob", "cs1  coor_sys\n(\n)\n");
    dir.write("run.kmd", "#placement\nCOMMAND OBJECT cs1 get_coor_sys () a1\nQUIT\n");
    const RunResult r = run_program(dir, {"p.zoral", "p.out", "p.log"});
    EXPECT_EQ(r.exit_status, 0) << dir.read("p.log");
    EXPECT_EQ(dir.read("p.log").find("KMD-file"), std::string::npos) << dir.read("p.log");
}

// Outside a project a command file of any kind is read for inspection; one whose lines are not all
// class commands is read with a warning that its commands cannot be submitted from inside.
TEST(CommandFile, ReadingADynamicFileWarnsThatItRunsOnlyInBatch)
{
    ScratchDir dir;
    dir.write("d.kmd", "COMMAND OBJECT cs1 get_coor_sys () a1\nCOMMAND OBJECT cs1 create coor_sys\nQUIT\n");
    dir.write("t.kmd", "command object cs1 create coor_sys\nfiles read kmd d.kmd\nbrowse functions all\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(
        session_lines(dir.read("t.log")),
        (std::vector<std::string>{"ZORAL>command object cs1 create coor_sys",
                                  "ZORAL>files read kmd d.kmd",
                                  "WARNING: Illegal commands in the KMD-file!",
                                  "Commands can be inspected in the pre-processor but can't",
                                  "be submitted. The KMD-file may be executed by ZORAL",
                                  "in batch mode by running the program from",
                                  "the command line with the KMD-file as the first argument.",
                                  "ZORAL>browse functions all",
                                  "MESSAGE: The functions are:",
                                  "No.  Name                       Class                    Status",
                                  "------------------------------------------------------------------------------",
                                  "1    a1                         get_coor_sys             compl./act.",
                                  "2    Cmd_1                      general                  compl./act.",
                                  "End of list",
                                  "ZORAL>quit",
                                  "INFO: 1 WARNING ENCOUNTERED.",
                                  "WARNING NO. 1",
                                  "Issued by routine: OM_READKMD",
                                  "Illegal commands in the KMD-file!",
                                  "Commands can be inspected in the pre-processor but can't",
                                  "be submitted. The KMD-file may be executed by ZORAL",
                                  "in batch mode by running the program from",
                                  "the command line with the KMD-file as the first argument."}));
}

// "setpath" stores a value without the class's own checks, so a value that the object file would
// not read back (a length whose word names no length unit) is refused in the words of the check a
// file's objects meet.
TEST(AttributePaths, SetpathRefusesAValueTheObjectFileWouldNotReadBack)
{
    struct Case {
        const char* value;
        const char* unit_line;
    };
    const Case cases[] = {{"linear_x", "Illegal meassurement unit: linear_x"},
                          {"3 GHz", "Illegal meassurement unit: GHz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScratchDir dir;
        dir.write("t.kmd", std::string("command object cs1 create coor_sys\n"
                                       "command object cs1 setpath origin(x) 12.5 mm\n"
                                       "command object cs1 setpath origin(x) ") +
                               c.value + "\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(session_lines(dir.read("t.log")),
                  (std::vector<std::string>{
                      "ZORAL>command object cs1 create coor_sys", "ZORAL>command object cs1 setpath origin(x) 12.5 mm",
                      "INFO: Updated: 12.5 mm", std::string("ZORAL>command object cs1 setpath origin(x) ") + c.value,
                      "ERROR:", c.unit_line, "Attribute  : x", "Error in struct member", "Attribute  : origin",
                      "In object  : cs1", "Of class   : coor_sys", "ERROR: error"}));
    }
}

// An object file's attributes that the class does not know, and its comment after the last
// attribute, survive a "set" of another attribute and come back when the object is written; an
// attribute the class does not know that a later input gives again is kept once, with its new value.
TEST(ObjectFiles, KeptAttributesAndTrailingCommentsSurviveALaterSet)
{
    ScratchDir dir;
    dir.write("k.kob",
              "cs1  coor_sys\n(\n  origin : struct(x: 1.5 mm, y: 0 m, z: 0 m),\n"
              "  future_attr : 3.5 mm,\n  other_attr : \"a b\"\n  // the last word\n)\n"
              "cs2  coor_sys\n(\n  // nothing but a comment\n)\n");
    dir.write("t.kmd",
              "files read all k.kob\n"
              "command object cs1 set (origin: struct(x: 2 mm, y: 0 m, z: 0 m))\n"
              "command object cs1 set (other_attr: \"c d\")\n"
              "files write all o.kob\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << dir.read("t.log");
    EXPECT_EQ(dir.read("o.kob"),
              "cs1  coor_sys  \n(\n"
              "  origin           : struct(x: 2.0 mm, y: 0.0 m, z: 0.0 m),\n"
              "  future_attr      : 3.5 mm,\n"
              "  other_attr       : \"c d\"\n"
              "// the last word\n)\n \n"
              "cs2  coor_sys  \n(\n// nothing but a comment\n)\n \n");
}

// A table attribute the class does not know keeps its rows through a copy and a rename as it keeps
// them through a file: the rows as they were read, a blank or a comment at a row's end and the
// comma between two cells whatever side of the line end it stands; a comment stays a comment and
// every cell is kept.
TEST(ObjectFiles, KeptTablesKeepTheirRowsThroughACopyAndARename)
{
    ScratchDir dir;
    dir.write("k.kob",
              "cs1  coor_sys\n(\n  future_rows : table\n  (\n   1 2 3 \n   4 5 6 // a remark\n"
              "   7, 8, 9,\n   // between rows\n   10 , 11 , 12\n   13 14 15 // the last row\n  ),\n"
              "  future_attr : 3.5 mm\n)\n");
    dir.write("t.kmd",
              "files read all k.kob\n"
              "copy cs1 cs2\n"
              "copy cs2 cs3\n"
              "command object cs1 rename cs4\n"
              "files write all o.kob\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    ASSERT_EQ(r.exit_status, 0) << dir.read("t.log");
    const std::string rows =
        "  future_rows      : table\n    (\n"
        "    1  2  3\n    4  5  6  // a remark\n    7  8  9\n// between rows\n    10  11  12\n"
        "    13  14  15  // the last row\n    ),\n  future_attr      : 3.5 mm\n)\n";
    const std::string o = dir.read("o.kob");
    for (const char* name : {"cs2", "cs3", "cs4"}) {
        SCOPED_TRACE(name);
        const std::string head = std::string(name) + "  coor_sys  \n(\n";
        const std::size_t at = o.find(head);
        ASSERT_NE(at, std::string::npos) << o;
        EXPECT_EQ(o.substr(at + head.size(), rows.size()), rows) << o;
    }
}

namespace {

// The warning of a read that ends inside a comment, as the screen shows it.
std::string eof_in_comment_warning(std::size_t line)
{
    std::string number = std::to_string(line);
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
    return " WARNING:  EOF reached inside comment near line " + number + "\n";
}

}  // namespace

// A block comment that is never closed (a "/*" without its "*/"; comments nest, and a "*/" counts
// only within one line) runs to the end of its object file: the objects written after it are its
// text. The read says so with a warning and takes the objects before it; the comment is kept, every
// line of it, and written back where it reads back as the same comment: at the end of the file,
// after an object made since, where the next read gives the same objects and the same warning and
// the next write the same bytes. A file that is all one such comment holds no object, and its text
// is written back all the same. An object added to a file that ends inside such a comment is refused
// (it would be read as the comment's text), and the file stays as it was.
TEST(ObjectFiles, ACommentNeverClosedKeepsTheRestOfItsFile)
{
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } comments[] = {
        {"a nested start before its slash", {"/* note: see /*/"}},
        {"a nested comment closed, the outer one not", {"/* old: /* value */"}},
        {"an end parted by a line end", {"/* an end split *", "/ over two lines"}},
    };
    const std::vector<std::string> objects = {"c1 coor_sys ( origin : struct(x: 1 mm, y: 0 mm, z: 0 mm) )",
                                              "c2 coor_sys ( origin : struct(x: 2 mm, y: 0 mm, z: 0 mm) )",
                                              "c3 coor_sys ( origin : struct(x: 3 mm, y: 0 mm, z: 0 mm) )"};
    const auto written = [](int k) {
        const std::string n = std::to_string(k);
        return "c" + n + "  coor_sys  \n(\n  origin           : struct(x: " + n +
               ".0 mm, y: 0.0 mm, z: 0.0 mm)\n)\n \n";
    };
    const std::string made_since = "c9  coor_sys  \n(\n)\n \n";
    const struct {
        const char* what;
        std::size_t before;  // the objects before the comment
    } places[] = {{"before the first object", 0},
                  {"after the first object", 1},
                  {"between the second and the last", 2},
                  {"after the last object", 3}};
    for (const auto& comment : comments)
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(comment.what) + ", " + place.what);
            ScratchDir dir;
            std::string text, expected, rest;
            for (std::size_t k = 0; k < place.before; ++k) {
                text += objects[k] + "\n";
                expected += written(static_cast<int>(k) + 1);
            }
            expected += made_since;
            for (const std::string& line : comment.lines)
                rest += line + "\n";
            for (std::size_t k = place.before; k < objects.size(); ++k)
                rest += objects[k] + "\n";
            text += rest;
            expected += rest;
            dir.write("in.kob", text);
            // A file of no object read twice gives its comments once.
            dir.write("t.kmd", std::string(place.before == 0 ? "files read all in.kob\n" : "") +
                                   "files read all in.kob\ncommand object c9 create coor_sys\nfiles write all "
                                   "out.kob\nquit\n");
            const RunResult r = run_t_kmd(dir);
            EXPECT_EQ(r.exit_status, 0) << r.out;
            EXPECT_TRUE(has(r.out, eof_in_comment_warning(lines(text).size() + 1))) << r.out;
            const std::string out = dir.read("out.kob");
            EXPECT_EQ(out, expected);
            for (std::size_t k = 0; k < objects.size(); ++k)  // each object, as read or as the comment's text
                EXPECT_TRUE(has(out, k < place.before ? written(static_cast<int>(k) + 1) : objects[k])) << objects[k];

            dir.write("t.kmd", "files read all out.kob\nfiles write all again.kob\nquit\n");
            const RunResult back = run_t_kmd(dir);
            EXPECT_EQ(back.exit_status, 0) << back.out;
            EXPECT_TRUE(has(back.out, eof_in_comment_warning(lines(out).size() + 1))) << back.out;
            EXPECT_EQ(dir.read("again.kob"), out);

            dir.write("t.kmd", "command object c8 create coor_sys\nfiles write add_object c8 out.kob\nquit\n");
            const RunResult added = run_t_kmd(dir);
            EXPECT_EQ(added.exit_status, 1);
            EXPECT_TRUE(has(added.out, " ERROR: Cannot add object c8 to file out.kob: the file ends inside a comment"))
                << added.out;
            EXPECT_EQ(dir.read("out.kob"), out);
        }
}

// An object of a class the program does not know is copied as it was read, all its attributes with
// it, and the copy is written beside it; a rename of the copy keeps them too.
TEST(ObjectFiles, AnObjectOfAnUnknownClassIsCopiedWhole)
{
    ScratchDir dir;
    const std::string body =
        "(\n  size             : 3.5 mm,\n  rows             : table\n    (\n    1  2\n"
        "    3  4  // kept\n    ),\n  label            : \"a b\"\n)\n \n";
    dir.write("k.kob", "f1  future_widget  \n" + body);
    dir.write("t.kmd",
              "files read all k.kob\ncopy f1 f1_copy\ncopy f1\ncommand object f1_copy rename f2\n"
              "files write all o.kob\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << dir.read("t.log");
    EXPECT_EQ(dir.read("o.kob"),
              "f1  future_widget  \n" + body + "f2  future_widget  \n" + body + "Copy_of_f1  future_widget  \n" + body)
        << dir.read("t.log");
}

// A name past the 132 characters a name may have is refused with its length where the file holds
// it so; a prefixed name of 132 characters is read whole (one that the prefix pushes past the limit:
// APrefixPushingANamePastTheLimitReadsItUnderAFormOfItsOwn).
TEST(ObjectFiles, ANameTooLongIsRefusedWithItsLength)
{
    const std::string n130 = "n" + std::string(129, 'a'), n133 = "n" + std::string(132, 'b');
    struct Row {
        const char* what;
        std::string kob, command;
        int exit_status;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {"a name of 133 characters in the file",
         n133 + " coor_sys ( )\n",
         "files read all in.kob",
         1,
         {"ZORAL>files read all in.kob", "ERROR: Illegal object name in or preceding line    1",
          "Illegal name was: " + n133.substr(0, 61), "The name has 133 characters, more than the 132 a name may have",
          "in file in.kob", "ERROR: The kob-file has not been read!"}},
        {"a prefix that makes a name of 132 characters",
         n130 + " coor_sys ( )\n",
         "files read prefixall p_ in.kob",
         0,
         {"ZORAL>files read prefixall p_ in.kob", "ZORAL>files write all out.kob", "ZORAL>quit"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", row.kob);
        dir.write("t.kmd", row.command + "\nfiles write all out.kob\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, row.exit_status);
        EXPECT_EQ(session_lines(dir.read("t.log")), row.log);
        if (row.exit_status == 0)
            EXPECT_EQ(dir.read("out.kob"), "p_" + n130 + "  \ncoor_sys  \n(\n)\n \n");
    }
}

// A name that a prefix pushes past the 132 characters is read under a form of its own within them
// that begins with the prefix: beside an object of the very same name, which it neither meets nor
// replaces, and written back under the prefix byte for byte as the file wrote it, references (in
// another case) too; a prefixdelete takes exactly what was read. Two names of the file that would
// take the same name so are refused with both names, and nothing is read.
TEST(ObjectFiles, APrefixPushingANamePastTheLimitReadsItUnderAFormOfItsOwn)
{
    const std::string n132 = "Flare" + std::string(127, 'x'), n130 = "m" + std::string(129, 'y');
    std::string lower132 = n132;
    lower132[0] = 'f';
    const std::string file =
        n132 + " coor_sys ( origin: struct(x: 1 m) )\n" + n130 + " coor_sys ( base: ref(" + lower132 + ") )\n";
    struct Row {
        const char* what;
        std::string prefix;
    };
    for (const Row& row : {Row{"a prefix of 3 characters", "pq_"}, Row{"a prefix of 10 characters", "imported1_"}}) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", file);
        dir.write("plain.kmd", "files read all in.kob\nfiles write all plain.kob\nquit\n");
        ASSERT_EQ(run_program(dir, {"plain.kmd", "plain.out", "plain.log"}).exit_status, 0) << dir.read("plain.log");
        ASSERT_NE(dir.read("plain.kob").find("ref(" + lower132 + ")"), std::string::npos) << dir.read("plain.kob");
        dir.write("t.kmd", "command object " + n132 + " create coor_sys\nfiles read prefixall " + row.prefix +
                               " in.kob\nfiles write prefixall " + row.prefix + " w.kob\ncommand prefixdelete " +
                               row.prefix + "\nfiles write all rest.kob\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 0) << dir.read("t.log");
        EXPECT_EQ(dir.read("w.kob"), dir.read("plain.kob"));
        EXPECT_EQ(dir.read("rest.kob"), n132 + "  \ncoor_sys  \n(\n)\n \n");
    }

    // Two names alike in their first 113 characters whose hashes meet, and a name of the file that
    // is another's form.
    const std::string alike = "clash" + std::string(108, 'a');
    const std::string first = alike + "pxobteel37ynhdu7p52", second = alike + "jl8yyrxoezx9qkipc6p";
    const std::string form = "imported1_" + alike + "_23b03ef3";
    struct Clash {
        const char* what;
        std::string kob, refused, other;
    };
    const Clash clashes[] = {
        {"two names of 132 characters", first + " coor_sys ( )\n" + second + " coor_sys ( )\n", second, first},
        {"a reference and a name", "b coor_sys ( base: ref(" + first + ") )\n" + second + " coor_sys ( )\n", second,
         first},
        {"a name and another's form", first + " coor_sys ( )\n" + form.substr(10) + " coor_sys ( )\n", form.substr(10),
         first},
    };
    for (const Clash& c : clashes) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("in.kob", c.kob);
        dir.write("t.kmd", "files read prefixall imported1_ in.kob\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(session_lines(dir.read("t.log")),
                  (std::vector<std::string>{
                      "ZORAL>files read prefixall imported1_ in.kob", "ERROR: Command file t.kmd line 1",
                      "Illegal object name:", c.refused, "Under the prefix imported1_ this name and", c.other,
                      "of in.kob would both be read as", form + ":", "one of the two must be renamed in the file",
                      "ERROR: The kob-file has not been read!"}));
    }
}

// A value set by "setpath" is taken by the object's class as a "set" would take it: what the object
// computes follows it, the object counts as changed and unsaved, and a value the class refuses is
// refused in the class's words and put back.
TEST(AttributePaths, SetpathReachesTheClassAndMarksTheObjectChanged)
{
    ScratchDir dir;
    dir.write("t.kmd",
              "command object cs1 create coor_sys\nfiles write all a.kob\n"
              "command object cs1 setpath origin(x) 20 mm\nbrowse objects\n"
              "command object cs1 get_coor_sys ()\n"
              "command object pt create pattern_template\n"
              "command object pt set (template: table(1 2 3 4))\n"
              "command object pt setpath template(2,1) 0.5\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    std::vector<std::string> got = session_lines(dir.read("t.log"));
    for (std::string& l : got)  // the clocks of the task lines and the task's time, which the machine's load sets
        for (const std::string clock : {"Started at", "Completed at", "Total task time:"})
            if (l.find(clock) != std::string::npos)
                l = l.substr(0, l.find(clock) + clock.size());
    EXPECT_EQ(
        got, (std::vector<std::string>{"ZORAL>command object cs1 create coor_sys",
                                       "ZORAL>files write all a.kob",
                                       "ZORAL>command object cs1 setpath origin(x) 20 mm",
                                       "INFO: Updated: 20.0 mm",
                                       "ZORAL>browse objects",
                                       "MESSAGE: The objects are:",
                                       "No.  Name                       Class                    Status",
                                       "------------------------------------------------------------------------------",
                                       "1    cs1                        coor_sys                 complete    (unsaved)",
                                       "End of list.",
                                       "ZORAL>command object cs1 get_coor_sys ()",
                                       " ----- TASK No. 1 -----     Started at",
                                       "INFO:",
                                       "cs1 defined in base: Global_coor_sys",
                                       "   Origin : 0.200000000000E-01 m    0.000000000000E+00 m    0.000000000000E+00",
                                       "m",
                                       "   X-axis :  1.00000000000          0.000000000000E+00      0.000000000000E+00",
                                       "   Y-axis : 0.000000000000E+00       1.00000000000          0.000000000000E+00",
                                       "   Z-axis : 0.000000000000E+00      0.000000000000E+00       1.00000000000",
                                       " Total task time:",
                                       "ZORAL>command object pt create pattern_template",
                                       "ZORAL>command object pt set (template: table(1 2 3 4))",
                                       "ZORAL>command object pt setpath template(2,1) 0.5",
                                       "ERROR: Message from object pt",
                                       "Error in data point number 2:",
                                       "The theta-value must be larger than the previous theta-value.",
                                       "Command file t.kmd line 8",
                                       "ERROR: Message from object pt",
                                       "Not able to execute message.",
                                       "Command file t.kmd line 8",
                                       "ERROR: error",
                                       " ----- END OF TASKS -----     Completed at"}));
}

namespace {

// The object file in.kob read, written, every object deleted, the written file read back and written
// again, three writes in one run; commands run after the first reading, before the first write.
// Before each write the objects are listed: their names, classes and completeness.
struct RoundTrip {
    int exit_status = -1;
    std::vector<std::string> log;
    std::vector<std::string> writes;
    std::vector<std::vector<std::string>> listings;
    std::string out;  // the out file: what the objects' classes said of the values they took
};

// The rows of each object listing in the log, without the saved mark (a copy is unsaved, an object
// read from a file is saved).
std::vector<std::vector<std::string>> listings_of(const std::vector<std::string>& log)
{
    std::vector<std::vector<std::string>> out;
    bool in = false;
    for (std::string l : log) {
        if (l == "ZORAL>browse objects") {
            out.emplace_back();
            in = true;
        } else if (in && l.rfind("End of list", 0) == 0) {
            in = false;
        } else if (in && !l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) {
            for (const char* mark : {"(saved)", "(unsaved)"})
                if (const std::size_t at = l.find(mark); at != std::string::npos)
                    l = zoral::trim_right(l.substr(0, at));
            out.back().push_back(l);
        }
    }
    return out;
}

RoundTrip round_trip(const ScratchDir& dir, const std::string& kob, const std::string& commands = "")
{
    dir.write("in.kob", kob);
    dir.write("t.kmd", "files read all in.kob\n" + commands +
                           "browse objects\nfiles write all w1.kob\ncommand deleteall\nfiles read all w1.kob\n"
                           "browse objects\nfiles write all w2.kob\ncommand deleteall\nfiles read all w2.kob\n"
                           "browse objects\nfiles write all w3.kob\nquit\n");
    RoundTrip out;
    out.exit_status = run_program(dir, {"t.kmd", "t.out", "t.log"}).exit_status;
    out.log = session_lines(dir.read("t.log"));
    for (const char* w : {"w1.kob", "w2.kob", "w3.kob"})
        out.writes.push_back(dir.read(w));
    out.listings = listings_of(out.log);
    out.out = dir.read("t.out");
    return out;
}

std::vector<std::string> errors_of(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.rfind("ERROR", 0) == 0)
            out.push_back(l);
    return out;
}

// A round trip without an error: the first write is written, the second and third are its bytes,
// and the objects read back are the objects written, each as complete as it was. A row that fails
// leaves the rows after it to run.
void expect_whole_round_trip(const RoundTrip& r, const std::string& written)
{
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(errors_of(r.log), std::vector<std::string>{});
    EXPECT_EQ(r.writes[0], written);
    EXPECT_EQ(r.writes[1], r.writes[0]);
    EXPECT_EQ(r.writes[2], r.writes[0]);
    EXPECT_EQ(r.listings.size(), 3u);
    if (r.listings.size() == 3u) {
        EXPECT_EQ(r.listings[1], r.listings[0]);
        EXPECT_EQ(r.listings[2], r.listings[0]);
    }
}

}  // namespace

// What "files write all" writes, the program reads back as it was: each value the same kind (a
// text in double quotes stays in them, a number stays a number) and the same text, each comment
// where it stood, every object and no other; the second and third writes are the first one's bytes.
TEST(ObjectFiles, WhatIsWrittenReadsBackAsItWas)
{
    struct Row {
        const char* what;
        std::string kob, commands, written;
    };
    const std::string cut = "pattern  spherical_cut  \n(\n";
    std::string long_row, long_cells;
    for (int k = 1; k <= 15; ++k) {
        long_row += " " + std::to_string(k) + ".123456789";
        long_cells += (k == 1 ? "    " : "  ") + std::to_string(k) + ".123456789";
    }
    const std::string cs_with_openings =
        "cs  coor_sys  \n(\n  origin           : struct /* o */ (x: 1.0 m, y: 0.0 m, z: 0.0 m),\n"
        "  future_rows      : table // t\n    (\n    1  2\n    ),\n  future_list      : sequence /* l */ (1,2),\n"
        "  future_struct    : struct\n  /* s */ \n(a: 1)\n)\n \n";
    const std::string cs_with_closings =
        "cs  coor_sys  \n(\n  origin           : struct(x: 1.0 m, y: 0.0 m, z: 0.0 m /* after a comma */ ),\n"
        "  future_struct    : struct(a: 1 // d\n),\n"
        "  future_list      : sequence\n    (\n    struct(a: 1),\n    struct(b: 2) /* e */ \n    ),\n"
        "  future_words     : sequence(a,b\n// f\n)\n)\n \n";
    const Row rows[] = {
        {"a text beginning with the word object", "pattern  spherical_cut\n(\n  file_name : \"objects_cut.cut\"\n)\n",
         "", cut + "  file_name        : objects_cut.cut\n)\n \n"},
        {"a word beginning with the word object", "pattern  spherical_cut\n(\n  file_name : objecttest\n)\n", "",
         cut + "  file_name        : objecttest\n)\n \n"},
        {"the word object as a value, as a cell and in a quoted text",
         "pattern  spherical_cut\n(\n  comment : object,\n  future : table ( object 1 ),\n  later : \"object x\"\n)\n",
         "",
         cut + "  comment          : object,\n  future           : table\n    (\n    object  1\n    ),\n"
               "  later            : \"object x\"\n)\n \n"},
        {"a struct member's default that the class definition quoted",
         "om1  optimisation_manager\n(\n  summary : struct(status : off)\n)\n", "",
         "om1  optimisation_manager  \n(\n  summary          : struct(status: off, summary_file: optim_summary.osm)\n"
         ")\n \n"},
        {"a text holding the start of a comment", "pattern  spherical_cut\n(\n  comment : \"x/*y\"\n)\n", "",
         cut + "  comment          : \"x/*y\"\n)\n \n"},
        {"a slash before a comment", "pattern  spherical_cut\n(\n  note : x/ /* c\n d */\n)\n", "",
         cut + "  note             : x/ /* c\n d */ \n)\n \n"},
        {"kept cells with comment marks, quotes and an empty text",
         "pattern  spherical_cut\n(\n  future : table\n  (\n  \"a//b\" 1 2\n  \"12\" \"\" \"/*c*/\"\n  )\n)\n", "",
         cut + "  future           : table\n    (\n    \"a//b\"  1  2\n    \"12\"  \" \"  \"/*c*/\"\n    )\n)\n \n"},
        {"a copy of an object holding them", "pattern  spherical_cut\n(\n  future : table ( \"/*c*/\" \"12\" )\n)\n",
         "copy pattern second\n",
         cut + "  future           : table\n    (\n    \"/*c*/\"  \"12\"\n    )\n)\n \n" +
             "second  spherical_cut  \n(\n  future           : table\n    (\n    \"/*c*/\"  \"12\"\n    )\n)\n \n"},
        {"the characters of a line-break mark in comments",
         "pattern  spherical_cut\n(\n  comment : a, // 5%&\n  file_name : b /* x %&% y\n  z %& */\n)\n", "",
         "pattern  spherical_cut  // 5%&\n(\n  file_name        : b,\n  comment          : a/* x %&% y\n  z %& */ "
         "\n)\n \n"},
        {"a file holding only a comment", "// only a comment\n", "", "// only a comment\n"},
        {"an unknown class with no colons", "aae\nbs (\n objectdeletetdele.tea ref(b),\n  shze 2.5\n)\n", "",
         "aae  bs  \n(\n  objectdeletetdele.tea : ref(b),\n  shze             : 2.5\n)\n \n"},
        {"a kept row longer than a line",
         "pattern  spherical_cut\n(\n  future : table\n  (\n " + long_row + "\n  1 2\n  )\n)\n", "",
         cut + "  future           : table\n    (\n" + long_cells + "\n    1  2\n    )\n)\n \n"},
        {"comments before, between and after the rows of a table",
         "pt  pattern_template\n(\n  template : table\n  /* the template */\n  (\n  1.0 2.0 // first\n"
         "  3.0 4.0 // last\n  )\n)\n",
         "",
         "pt  pattern_template  \n(\n  template         : table\n  /* the template */ \n    (\n"
         "      1.00000E+00    2.00000E+00  // first\n      3.00000E+00    4.00000E+00  // last\n    )\n)\n \n"},
        {"comments in empty tables",
         "ov  optimisation_variables\n(\n  explicit_variables : table ( // none yet\n  ),\n"
         "  future : table ( /* none */ ),\n  later : 1\n)\n",
         "",
         "ov  optimisation_variables  \n(\n  explicit_variables : table\n    (  // none yet\n    )\n,\n"
         "  future           : table\n    (  /* none */ \n    ),\n  later            : 1\n)\n \n"},
        {"comments between the word of a struct, a sequence or a table and its parenthesis",
         "cs  coor_sys\n(\n  origin : struct /* o */ (x: 1 m),\n  future_rows : table // t\n  (\n   1 2\n  ),\n"
         "  future_list : sequence /* l */ (1, 2),\n  future_struct : struct\n  /* s */\n  (a: 1)\n)\n"
         "w  wavelength\n(\n  wavelength_list : sequence // w\n  (1 m, 2 m)\n)\n"
         "pt  pattern_template\n(\n  template : table /* p */ (\n  1.0 2.0\n  3.0 4.0\n  )\n)\n",
         "copy cs cs2\n",
         cs_with_openings +
             "w  wavelength  \n(\n  wavelength_list  : sequence // w\n(1.0 m,2.0 m)\n)\n \n"
             "pt  pattern_template  \n(\n  template         : table /* p */ \n    (\n"
             "      1.00000E+00    2.00000E+00  \n      3.00000E+00    4.00000E+00  \n    )\n)\n \n" +
             "cs2" + cs_with_openings.substr(2, cs_with_openings.size() - 2)},
        {"comments after the last element of a struct or a sequence, an empty place's too",
         "cs  coor_sys\n(\n  origin : struct(x: 1 m, /* after a comma */ ),\n  future_struct : struct(a: 1 // d\n  ),\n"
         "  future_list : sequence(struct(a: 1), struct(b: 2) /* e */ ),\n"
         "  future_words : sequence(a, b,\n  // f\n  )\n)\n"
         "w  wavelength\n(\n  wavelength_list : sequence(1 m, 2 m // w\n  )\n)\n",
         "copy cs cs2\n",
         cs_with_closings + "w  wavelength  \n(\n  wavelength_list  : sequence(1.0 m,2.0 m // w\n)\n)\n \n" + "cs2" +
             cs_with_closings.substr(2, cs_with_closings.size() - 2)},
        {"a line comment after the last member of a struct, or the last element of a sequence, that the "
         "line's width puts first on the next line",
         "fr  frequency_range\n(\n  frequency_range : struct(start_frequency: 10 GHz, end_frequency: 12 GHz, "
         "number_of_frequencies: 2 // last\n  )\n)\n"
         "w  wavelength\n(\n  wavelength_list : sequence(1 m, 2 m, 3 m, 4 m, 5 m, 6 m, 7 m, 8 m, 9 m, 10 m, 11 m, "
         "12 m // the last\n  )\n)\n",
         "",
         "fr  frequency_range  \n(\n  frequency_range  : struct(start_frequency: 10.0 GHz, end_frequency: 12.0 GHz, "
         "number_of_frequencies: 2.0\n// last\n)\n)\n \n"
         "w  wavelength  \n(\n  wavelength_list  : sequence(1.0 m,2.0 m,3.0 m,4.0 m,5.0 m,6.0 m,7.0 m,8.0 m,9.0 m,"
         "10.0 m,11.0 m,12.0 m\n// the last\n)\n)\n \n"},
        {"struct members no input gave a value, from a file, a copy and a set",
         "fr  frequency_range\n(\n  frequency_range : struct(start_frequency: 10 GHz, number_of_frequencies: 2)\n)\n"
         "wr  wavelength_range\n(\n  wavelength_range : struct(end_wavelength: 3 cm, number_of_wavelengths: 3)\n)\n",
         "copy fr fr2\ncommand object fs create frequency_range\n"
         "command object fs set (frequency_range: struct(end_frequency: 12 GHz, number_of_frequencies: 3))\n",
         "fr  frequency_range  \n(\n  frequency_range  : struct(start_frequency: 10.0 GHz, number_of_frequencies: "
         "2.0)\n)\n \n"
         "wr  wavelength_range  \n(\n  wavelength_range : struct(end_wavelength: 3.0 cm, number_of_wavelengths: 3.0)\n"
         ")\n \n"
         "fr2  frequency_range  \n(\n  frequency_range  : struct(start_frequency: 10.0 GHz, number_of_frequencies: "
         "2.0)\n"
         ")\n \n"
         "fs  frequency_range  \n(\n  frequency_range  : struct(end_frequency: 12.0 GHz, number_of_frequencies: "
         "3.0)\n)\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        expect_whole_round_trip(round_trip(dir, row.kob, row.commands), row.written);
    }
}

// Nothing the user gave is lost on the way through an object file: an object whose name is the item
// list's own word for its end, an attribute given with its class's default (with the comment before
// it, and its class told of it again at each reading), the comment after the last object, a comment's
// own "%&%", a text in double quotes that begins like a comment, and the largest reals, in an
// attribute and in a table's cells. Each is read, written, read back and written again, in a file and
// through a copy in memory, and every write is the first one's bytes.
TEST(ObjectFiles, WhatTheUserGaveIsWrittenWholeAndReadsBack)
{
    struct Row {
        const char* what;
        std::string kob, commands, written;
        const char* out_line = nullptr;  // said by the class each time it takes the object's values
        std::size_t out_count = 0;
    };
    const std::string cut = "fs  spherical_cut  \n(\n";
    const Row rows[] = {
        {"objects named as the item list's end and an object's end, between two others",
         "a1 coor_sys ( )\nend_of_storage coor_sys ( )\nEnd_Of_Object coor_sys ( )\nz9 coor_sys ( )\n", "",
         "a1  coor_sys  \n(\n)\n \nend_of_storage  coor_sys  \n(\n)\n \nEnd_Of_Object  coor_sys  \n(\n)\n \n"
         "z9  coor_sys  \n(\n)\n \n"},
        {"an attribute given with its class default, a comment before it",
         "p corrugated_horn_mode_matching_plot ( /* keep me */ plot_status : on )\n", "copy p p2\n",
         "p  corrugated_horn_mode_matching_plot  /* keep me */ (\n  plot_status      : on\n)\n \n"
         "p2  corrugated_horn_mode_matching_plot  /* keep me */ (\n  plot_status      : on\n)\n \n",
         "Plot status is : on", 6},  // p and its copy, each read three times
        {"attributes of other classes given with their defaults",
         "cc currents_colour_plot ( resolution : 1, scale_min : 0 )\ngb gaussian_beam_tube ( phase_front_cuts : 0 )\n"
         "fs spherical_cut ( near_far : far, comment : \" \" )\n"
         "sw smooth_walled_section ( conductivity : 5.8e7 S/m, dielectric_constant : 1 )\n",
         "",
         "cc  currents_colour_plot  \n(\n  resolution       : 1.0,\n  scale_min        : 0.0\n)\n \n"
         "gb  gaussian_beam_tube  \n(\n  phase_front_cuts : 0\n)\n \n" +
             cut + "  comment          : \" \",\n  near_far         : far\n)\n \n" +
             "sw  smooth_walled_section  \n(\n  conductivity     : 58000000.0 S/m,\n  dielectric_constant : 1.0\n)\n "
             "\n"},
        {"the comment after the last object, through a rename",
         "fs spherical_cut ( comment : x ) // after it\n// trailing comment\n", "command object fs rename gs\n",
         "gs  spherical_cut  \n(\n  comment          : x\n)\n \n// after it\n// trailing comment\n"},
        {"a line-break mark's characters in comments, through a copy",
         "fs spherical_cut ( comment : x // a %&% b\n, file_name : y /* 50%& of %&%\n it */ )\n", "copy fs fs2\n",
         "fs  spherical_cut  // a %&% b\n(\n  file_name        : y,\n  comment          : x/* 50%& of %&%\n it */ "
         "\n)\n \n"
         "fs2  spherical_cut  // a %&% b\n(\n  file_name        : y,\n  comment          : x/* 50%& of %&%\n it */ "
         "\n)\n \n"},
        {"texts in double quotes that begin like comments, through a copy",
         "fs spherical_cut ( comment : \"// not a comment\", file_name : \"/* nor this */\" )\n", "copy fs fs2\n",
         cut + "  file_name        : \"/* nor this */\",\n  comment          : \"// not a comment\"\n)\n \n" +
             "fs2  spherical_cut  \n(\n  file_name        : \"/* nor this */\",\n  comment          : \"// not a "
             "comment\"\n)\n \n"},
        {"a long unit word of an attribute the class does not define",
         "fs spherical_cut ( future : 2 per_unit_of_a_length_that_no_forty_characters_hold )\n", "",
         cut + "  future           : 2 per_unit_of_a_length_that_no_forty_characters_hold\n)\n \n"},
        {"the largest reals in an attribute and in table cells",
         "fs spherical_cut ( near_dist : 1.7976931348e308 mm )\n"
         "pt pattern_template ( template : table ( 1.0 1.79769313486E+308\n 2.0 -1.7976931348623157e308 ) )\n",
         "",
         cut + "  near_dist        : 0.1797693134E+309 mm\n)\n \n" +
             "pt  pattern_template  \n(\n  template         : table\n    (\n"
             "      1.00000E+00   1.7976931348E+308  \n      2.00000E+00  -1.7976931348E+308  \n    )\n)\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const RoundTrip r = round_trip(dir, row.kob, row.commands);
        expect_whole_round_trip(r, row.written);
        if (row.out_line) {
            std::size_t said = 0;
            for (const std::string& l : lines(r.out))
                said += zoral::trim(l, " ") == row.out_line;
            EXPECT_EQ(said, row.out_count) << r.out;
        }
    }
}

// A value that no object file can hold is refused when it is read, naming the object, the attribute
// and why, and the object is not taken; the program never writes a file it refuses.
TEST(ObjectFiles, AValueNoObjectFileCanHoldIsRefusedWhenRead)
{
    struct Row {
        const char* what;
        std::string kob, attribute, reason;
    };
    const Row rows[] = {
        {"a line-break mark in a kept cell", "pattern  spherical_cut\n(\n  future : table ( \"(%&%\" x )\n)\n",
         "future", "the text >(%&%< holds %&%, which stands for a line end in object text"},
        {"a line-break mark in a text", "pattern  spherical_cut\n(\n  comment : \"a%&%b\"\n)\n", "comment",
         "the text >a%&%b< holds %&%, which stands for a line end in object text"},
        {"a text that reads as the end of a value", "pattern  spherical_cut\n(\n  comment : generic_end\n)\n",
         "comment", "the text >generic_end< reads back as the end of a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", row.kob);
        dir.write("t.kmd", "files read all in.kob\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> got;
        // From the first error to the end of the reading: the foreign attribute's warning aside.
        for (const std::string& l : session_lines(dir.read("t.log")))
            if ((l.rfind("ERROR", 0) == 0 || !got.empty()) &&
                (got.empty() || got.back() != "ERROR: The kob-file has not been read!"))
                got.push_back(l);
        EXPECT_EQ(
            got,
            (std::vector<std::string>{
                "ERROR: Attribute " + row.attribute + " of pattern holds a value no object file can hold:", row.reason,
                "ERROR: Message from object pattern", "Error in subroutine called from FIELD_STORAGE_MESSAGE",
                "Command file t.kmd line 1", "ERROR: The kob-file has not been read!"}));
    }
}

// What the readers of an object file's items cannot take is refused with the whole report: a value
// the class does not know that reads like the end of a value or of its struct, sequence or table is
// refused naming the object, the attribute and why (as such a value of a known attribute is); a name
// that reads like the end of its struct or object is no name there; a file whose lines end in CR
// alone, or that holds a CR inside a line, is refused where it holds it, however the file is read.
TEST(ObjectFiles, WhatTheReadersCannotTakeIsRefusedWithTheWholeReport)
{
    struct Row {
        const char* what;
        std::string kob, command;
        std::vector<std::string> report;
    };
    const auto unwritable = [](const std::string& text) {
        return std::vector<std::string>{"ZORAL>files read all in.kob",
                                        "WARNING:",
                                        "Foreign attribute >note<",
                                        "In object : pattern",
                                        "ERROR: Attribute note of pattern holds a value no object file can hold:",
                                        "the text >" + text + "< reads back as the end of a value",
                                        "ERROR: Message from object pattern",
                                        "Error in subroutine called from FIELD_STORAGE_MESSAGE",
                                        "Command file t.kmd line 1",
                                        "ERROR: The kob-file has not been read!",
                                        "INFO: 2 WARNINGS ENCOUNTERED."};
    };
    const auto illegal_name = [](const std::string& name) {
        return std::vector<std::string>{
            "ZORAL>files read all in.kob", "ERROR: Illegal attribute name in or preceding line    3",
            "Illegal name was: " + name, "in file in.kob", "ERROR: The kob-file has not been read!"};
    };
    const auto carriage_return = [](const std::string& command, int line, bool not_read_line) {
        std::vector<std::string> report{
            "ZORAL>" + command,
            "ERROR: Object file in.kob line " + std::to_string(line) + " holds a carriage return (CR) inside the line:",
            "a file whose lines end in CR alone is not read; save it with LF or CR LF line", "ends"};
        if (not_read_line)
            report.push_back("ERROR: The kob-file has not been read!");
        return report;
    };
    const std::string cut = "pattern  spherical_cut\n(\n  note : ";
    const std::string cr_only = "cs  coor_sys\r(\r  origin : struct(x: 1 m)\r)\r";
    const Row rows[] = {
        {"a kept text reading as the end of a value", cut + "generic_end\n)\n", "files read all in.kob",
         unwritable("generic_end")},
        {"a kept cell reading as the end of its table", cut + "table( 1 table_end )\n)\n", "files read all in.kob",
         unwritable("table_end")},
        {"a kept field's text reading as the end of its struct", cut + "struct(a: struct_end)\n)\n",
         "files read all in.kob", unwritable("struct_end")},
        {"a kept element reading as the end of its sequence", cut + "sequence(sequence_end, 2)\n)\n",
         "files read all in.kob", unwritable("sequence_end")},
        {"a field named as the end of its struct", cut + "struct(Struct_End: 1)\n)\n", "files read all in.kob",
         illegal_name("Struct_End")},
        {"an attribute named as the end of its object",
         "cs  coor_sys\n(\n  end_of_object : 1,\n  origin : struct(x: 1 m)\n)\n", "files read all in.kob",
         illegal_name("end_of_object")},
        {"lines ended by CR alone, read all", cr_only, "files read all in.kob",
         carriage_return("files read all in.kob", 1, true)},
        {"lines ended by CR alone, read with a prefix", cr_only, "files read prefixall p_ in.kob",
         carriage_return("files read prefixall p_ in.kob", 1, true)},
        {"lines ended by CR alone, one object read", cr_only, "files read object cs in.kob",
         carriage_return("files read object cs in.kob", 1, false)},
        {"lines ended by CR alone, one object imported", cr_only, "files import object cs in.kob",
         carriage_return("files import object cs in.kob", 1, false)},
        {"a carriage return left before a line's end",
         "cs  coor_sys\n(\n  origin : struct(x: 1 m) /* a\r\r\n b */\n)\n", "files read all in.kob",
         carriage_return("files read all in.kob", 3, true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", row.kob);
        dir.write("t.kmd", row.command + "\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(session_lines(dir.read("t.log")), row.report);
    }

    // A project's object file is refused alike, before its commands run.
    ScratchDir dir;
    dir.write("p.zoral", "[Comment]\nt\n[KOB file]\nin.kob\n[KMD file]\nrun.kmd\n");
    dir.write("in.kob", cr_only);
    dir.write("run.kmd", "COMMAND OBJECT cs get_coor_sys () a1\nQUIT\n");
    const RunResult r = run_program(dir, {"p.zoral", "p.out", "p.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        lines_after_banner(dir.read("p.log")),
        (std::vector<std::string>{"ERROR: Object file in.kob line 1 holds a carriage return (CR) inside the line:",
                                  "a file whose lines end in CR alone is not read; save it with LF or CR LF line",
                                  "ends", "ERROR: The kob-file has not been read!"}));

    // Lines ended by CR LF are read, and written back with LF.
    ScratchDir crlf;
    crlf.write("in.kob", "cs  coor_sys\r\n(\r\n  origin : struct(x: 1 m) // c\r\n)\r\n");
    crlf.write("t.kmd", "files read all in.kob\nfiles write all w.kob\nquit\n");
    EXPECT_EQ(run_program(crlf, {"t.kmd", "t.out", "t.log"}).exit_status, 0) << crlf.read("t.log");
    EXPECT_EQ(crlf.read("w.kob"),
              "cs  coor_sys  \n(\n  origin           : struct(x: 1.0 m, y: 0.0 m, z: 0.0 m)// c\n)\n \n");
}

// An object file that cannot be opened for writing is reported as such, with the file and the
// system's reason on the next line, and the run ends with an error.
TEST(ObjectFiles, AnOutputFileThatCannotBeOpenedNamesTheFileAndTheReason)
{
    const std::pair<std::string, std::string> rows[] = {
        {"files write all adir", "Cannot open file adir: Is a directory"},
        {"files write object cs1 adir", "Cannot open file adir: Is a directory"},
        {"files write add_object cs1 nofile.kob", "Cannot open file nofile.kob: No such file or directory"},
    };
    for (const auto& [command, reason] : rows) {
        SCOPED_TRACE(command);
        ScratchDir dir;
        std::filesystem::create_directory(dir.path() / "adir");
        dir.write("t.kmd", "command object cs1 create coor_sys\n" + command + "\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(session_lines(dir.read("t.log")),
                  (std::vector<std::string>{"ZORAL>command object cs1 create coor_sys", "ZORAL>" + command,
                                            "ERROR: Output file could not be opened!", reason}));
        EXPECT_FALSE(dir.exists("nofile.kob"));
    }
}

// A word of the object-file syntax is no object's name, in any letter case: object text would read
// it back as the word, so the file written with such an object could not be read.
TEST(ObjectFiles, AWordOfTheSyntaxIsNoObjectName)
{
    for (const std::string name : {"table", "Ref", "STRUCT", "sequence"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        dir.write("t.kmd", "command object " + name + " create coor_sys\nfiles write all o.kob\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(session_lines(dir.read("t.log")),
                  (std::vector<std::string>{"ZORAL>command object " + name + " create coor_sys",
                                            "ERROR: Command file t.kmd line 1", "Illegal object name: " + name}));
    }
}

// A name no object may have is refused wherever an object would get it, in the same words: one
// longer than a name may be (cut, two names would become one) and "all", which a reference reads as
// every object of a class; nothing is made.
TEST(ObjectNames, ANameNoObjectMayHaveIsRefusedWhereverAnObjectWouldGetIt)
{
    const std::string a132(132, 'a'), a133(133, 'a');
    const std::string shown = a132 + "...";
    const std::string too_long = "The name has 133 characters, more than the 132 a name may have";
    const std::string all = "In a reference, all stands for every object of a class";
    struct Row {
        const char* what;
        std::string kob, commands;
        std::vector<std::string> report;  // after the refused command's line
    };
    const Row rows[] = {
        {"created with 133 characters",
         "",
         "command object " + a133 + "b create coor_sys\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name:", shown,
          "The name has 134 characters, more than the 132 a name may have"}},
        {"renamed to 133 characters",
         "",
         "command object x1 rename " + a133 + "\n",
         {"ERROR: Command file t.kmd line 2", "Illegal new object name:", shown, too_long}},
        {"copied to 133 characters",
         "",
         "copy x1 " + a133 + "\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name for copy:", shown, too_long}},
        {"copied without a name from one of 132",
         "",
         "command object " + a132 + " create coor_sys\ncopy " + a132 + "\n",
         {"ERROR: Command file t.kmd line 3", "Illegal object name for copy:", "Copy_of_" + a132.substr(8) + "...",
          "The name has 140 characters, more than the 132 a name may have"}},
        {"created as all",
         "",
         "command object all create coor_sys\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name: all", all}},
        {"renamed to ALL",
         "",
         "command object x1 rename ALL\n",
         {"ERROR: Command file t.kmd line 2", "Illegal new object name: ALL", all}},
        {"copied to All",
         "",
         "copy x1 All\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name for copy: All", all}},
        {"read from a file",
         "z1 coor_sys ( )\nall coor_sys ( )\n",
         "files read all in.kob\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name: all", all,
          "ERROR: The kob-file has not been read!"}},
        {"read from a file by its name",
         "all coor_sys ( )\n",
         "files read object all in.kob\n",
         {"ERROR: Command file t.kmd line 2", "Illegal object name: all", all}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        if (!row.kob.empty())
            dir.write("in.kob", row.kob);
        dir.write("t.kmd", "command object x1 create coor_sys\n" + row.commands + "quit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> got = session_lines(dir.read("t.log"));
        // From the refused command's line on.
        const std::string last = row.commands.substr(row.commands.rfind('\n', row.commands.size() - 2) + 1);
        const auto at = std::find(got.begin(), got.end(), "ZORAL>" + last.substr(0, last.size() - 1));
        ASSERT_NE(at, got.end());
        EXPECT_EQ(std::vector<std::string>(at + 1, got.end()), row.report);
    }
}

// A function sub-command that takes arguments and has none says so, whether or not the instance
// exists; a word that is no action names the missing instance. A comment is the text after the
// action from its first non-blank, its trailing blanks kept.
TEST(FunctionCommands, MissingArgumentsAreToldFirstAndACommentKeepsItsBlanks)
{
    const std::pair<std::string, std::vector<std::string>> refused[] = {
        {"command function f9 set", {"ERROR: Missing arguments or class function name"}},
        {"command function f9 create", {"ERROR: Missing arguments or class function name"}},
        {"command function f9 set_target", {"ERROR: Missing arguments or class function name"}},
        {"command function f9 setx", {"ERROR: Command file t.kmd line 1", "Function f9 does not exist!"}},
        {"command function f9 get", {"ERROR: Command file t.kmd line 1", "Function f9 does not exist!"}},
    };
    for (const auto& [command, report] : refused) {
        SCOPED_TRACE(command);
        ScratchDir dir;
        dir.write("t.kmd", command + "\nquit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> expected{"ZORAL>" + command};
        expected.insert(expected.end(), report.begin(), report.end());
        EXPECT_EQ(session_lines(dir.read("t.log")), expected);
    }

    ScratchDir dir;
    dir.write("t.kmd",
              "command function f1 create general\ncommand function f1 set_comment   a  comment   \n"
              "command function g1 create general\ncommand function g1 set_c\nfiles write kmd_all o.kmd\nquit\n");
    const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << dir.read("t.log");
    EXPECT_EQ(dir.read("o.kmd"), "#a  comment   \n// \n# \n// \nQUIT\n");
}

namespace {

// The whole screen after the banner's core count, the run's clocks and its total time masked.
std::vector<std::string> screen_after_banner(const std::string& screen)
{
    static const std::regex clock("(Started at|Completed at|Total time was|Total task time:) .*");
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : lines(screen)) {
        if (in)
            out.push_back(std::regex_replace(line, clock, "$1 *"));
        in = in || line.rfind(" ZORAL found", 0) == 0;
    }
    return out;
}

}  // namespace

// A held command's comment is held in as many bytes as an object's: one of 132 is taken and the
// command file written then reads back and is written again byte for byte; one longer (an e acute
// counts two) is refused in a command file, which ends there, and at the console, and the held
// command keeps the comment it had.
TEST(FunctionCommands, ACommentPastTheBoundOfATextIsRefusedAndTheHeldCommandKeptAsItWas)
{
    const std::string e_acute = "\xc3\xa9";
    const struct {
        const char* what;
        std::string comment;
        std::size_t refused_length;  // 0: taken
    } rows[] = {
        {"130 bytes", std::string(130, 'c'), 0},
        {"131 bytes", std::string(131, 'c'), 0},
        {"132 bytes", std::string(132, 'c'), 0},
        // In double quotes, the bytes between them count, as for every text given in quotes.
        {"130 bytes in double quotes", "\"" + std::string(130, 'c') + "\"", 0},
        {"131 bytes in double quotes", "\"" + std::string(131, 'c') + "\"", 0},
        {"132 bytes in double quotes", "\"" + std::string(132, 'c') + "\"", 0},
        {"133 bytes in double quotes", "\"" + std::string(133, 'c') + "\"", 133},
        {"130 letters and an e acute: 132 bytes", std::string(130, 'c') + e_acute, 0},
        {"132 bytes and blanks after them", std::string(132, 'c') + "   ", 0},
        {"133 bytes", std::string(133, 'c'), 133},
        {"131 letters and an e acute: 133 bytes", std::string(131, 'c') + e_acute, 133},
        {"200 bytes", std::string(200, 'c'), 200},
    };
    const std::string make =
        "command object cs1 create coor_sys\ncommand function f1 create get_coor_sys cs1\n"
        "command function f1 set_comment kept\nfiles write kmd_all before.kmd\n";
    const std::string held = "//COMMAND OBJECT cs1 get_coor_sys () f1 \nQUIT\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string set = "command function f1 set_comment " + row.comment + "\n";
        const std::string refusal = " ERROR: The text of the comment has " + std::to_string(row.refused_length) +
                                    " bytes, more than the 132 a text may have";
        {
            SCOPED_TRACE("in a command file");
            ScratchDir dir;
            dir.write("t.kmd", make + set + "files write kmd_all after.kmd\nquit\n");
            const RunResult r = run_t_kmd(dir);
            if (row.refused_length > 0) {
                EXPECT_EQ(r.exit_status, 1);
                EXPECT_EQ(screen_after_banner(r.out),
                          (std::vector<std::string>{refusal, " ", " Total time was *",
                                                    " The run failed at line 5 of t.kmd; the lines after it were "
                                                    "not run."}));
                EXPECT_FALSE(dir.exists("after.kmd"));
            } else {
                EXPECT_EQ(r.exit_status, 0) << r.out;
                EXPECT_EQ(screen_after_banner(r.out), (std::vector<std::string>{" Total time was *"}));
                const std::string written = dir.read("after.kmd");
                EXPECT_EQ(written, "#" + row.comment + "\n" + held);
                dir.write("t.kmd",
                          "command object cs1 create coor_sys\nfiles read kmd after.kmd\nfiles write kmd_all "
                          "again.kmd\nquit\n");
                const RunResult again = run_t_kmd(dir);
                EXPECT_EQ(again.exit_status, 0) << again.out;
                EXPECT_EQ(dir.read("again.kmd"), written);
            }
        }
        {
            SCOPED_TRACE("at the console");
            ScratchDir dir;
            dir.write("t.kmd", make + "prompt\n");
            const RunResult r = run_t_kmd(dir, set + "files write kmd_all after.kmd\nquit\n");
            if (row.refused_length > 0) {
                EXPECT_EQ(r.exit_status, 1);
                EXPECT_EQ(screen_after_banner(r.out),
                          (std::vector<std::string>{" ZORAL>" + refusal, " ", " ZORAL> ZORAL> Total time was *",
                                                    " The run failed: an error was reported."}));
                EXPECT_EQ(dir.read("after.kmd"), dir.read("before.kmd"));
                EXPECT_EQ(dir.read("after.kmd"), "#kept\n" + held);
            } else {
                EXPECT_EQ(r.exit_status, 0) << r.out;
                EXPECT_EQ(screen_after_banner(r.out),
                          (std::vector<std::string>{" ZORAL> ZORAL> ZORAL> Total time was *"}));
                EXPECT_EQ(dir.read("after.kmd"), "#" + row.comment + "\n" + held);
            }
        }
    }
    // The comments a command file holds have no such bound, as an object file's have none: a stored
    // file with a long comment line, and one of many lines, reads and is written back byte for byte.
    for (const std::string& comment :
         {"#" + std::string(200, 'c') + "\n", std::string("#first line\n#  second line  \n# \n")}) {
        SCOPED_TRACE(comment);
        ScratchDir dir;
        dir.write("stored.kmd", comment + held);
        dir.write(
            "t.kmd",
            "command object cs1 create coor_sys\nfiles read kmd stored.kmd\nfiles write kmd_all again.kmd\nquit\n");
        const RunResult r = run_t_kmd(dir);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(dir.read("again.kmd"), dir.read("stored.kmd"));
    }
}

// "compute" after a read of a command file runs its active lines, the held commands and the ordinary
// commands an inspection read holds as they were read, in the file's order, wherever its other line
// stands, from a command file and at the console; with nothing active it runs nothing and fails,
// and a command file ends there.
TEST(CommandFile, ComputeRunsTheLinesAReadHeldAndFailsWhenNoneIsActive)
{
    const std::vector<std::string> get = {"  *** Object name:  cs1",
                                          "  *** Class name :  coor_sys",
                                          "  *** Message    :  Get coordinate system parameters",
                                          " cs1 defined in base: Global_coor_sys",
                                          "  Origin : struct(x: 0 m, y: 0 m, z: 0 m) ,",
                                          "  x_axis : struct(x: 1, y: 0, z: 0) ,",
                                          "  y_axis : struct(x: 0, y: 1, z: 0) ,",
                                          "  z_axis : struct(x: 0, y: 0, z: 1)"};
    const std::vector<std::string> create = {"  *** Object name:  cs2", "  *** Class name :  coor_sys",
                                             "  *** Message    :  Object created"};
    const std::string get_line = "COMMAND OBJECT cs1 get_coor_sys () c1\n",
                      create_line = "COMMAND OBJECT cs2 create coor_sys\n";
    const struct {
        const char* what;
        std::string held;
        bool warned;                                 // the read tells that the file holds other lines
        std::vector<std::vector<std::string>> runs;  // the blocks compute writes to the out file; none: it fails
    } rows[] = {
        {"an object command after a held one", get_line + create_line + "QUIT\n", true, {get, create}},
        {"an object command before a held one", create_line + get_line + "QUIT\n", true, {create, get}},
        {"an object command last, without a quit", get_line + create_line, true, {get, create}},
        {"held commands only", get_line + "QUIT\n", false, {get}},
        {"nothing active", "//" + get_line + "QUIT\n", false, {}},
        {"nothing active, an object command among the lines",
         "//" + get_line + "//" + create_line + "QUIT\n",
         true,
         {}},
    };
    const std::vector<std::string> note = {" Commands can be inspected in the pre-processor but can't",
                                           " be submitted. The KMD-file may be executed by ZORAL",
                                           " in batch mode by running the program from",
                                           " the command line with the KMD-file as the first argument."};
    const auto listing = [](bool both) {
        std::vector<std::string> l = {
            "MESSAGE: The objects are:", " No.  Name                       Class                    Status",
            " ------------------------------------------------------------------------------",
            " 1    cs1                        coor_sys                 complete    (unsaved)"};
        if (both)
            l.push_back(" 2    cs2                        coor_sys                 complete    (unsaved)");
        l.insert(l.end(), {" End of list.", " ", " "});
        return l;
    };
    for (const auto& row : rows) {
        for (const bool console : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (console ? ", at the console" : ", in a command file"));
            ScratchDir dir;
            dir.write("held.kmd", row.held);
            const std::string commands = "files read kmd held.kmd\ncompute\nbrowse objects\n";
            dir.write("t.kmd", "command object cs1 create coor_sys\n" + (console ? "prompt\n" : commands));
            const RunResult r = run_t_kmd(dir, console ? commands + "quit\n" : "");
            const bool runs = !row.runs.empty();
            const bool both = std::any_of(row.runs.begin(), row.runs.end(),
                                          [&](const std::vector<std::string>& b) { return b == create; });
            const std::string prompt = console ? " ZORAL> " : " ";
            std::vector<std::string> screen;
            // What the next line starts with: a prompt for each command read at the console before it.
            std::string next = console ? " ZORAL>" : "";
            auto add = [&](const std::string& line) {
                screen.push_back(next.empty() ? line : next + (line.empty() || line[0] != ' ' ? " " : "") + line);
                next.clear();
            };
            if (row.warned) {
                add(next.empty() ? " WARNING: Illegal commands in the KMD-file!"
                                 : "WARNING: Illegal commands in the KMD-file!");
                for (const std::string& l : note)
                    add(l);
                add(" ");
                next = console ? " ZORAL>" : "";
            } else if (console) {
                next = " ZORAL> ZORAL>";
            }
            if (!runs) {
                add(next.empty() ? " ERROR: No commands found!" : "ERROR: No commands found!");
                add(" ");
                if (console) {
                    next = " ZORAL>";
                    for (const std::string& l : listing(false))
                        add(l);
                    next = " ZORAL>";
                }
                if (row.warned)
                    for (const std::string& l :
                         {" INFO: 1 WARNING ENCOUNTERED.", " Inspect the log-file for further details.", " ", " "})
                        add(l);
                add(" Total time was *");
                screen.push_back(console ? " The run failed: an error was reported."
                                         : " The run failed at line 3 of t.kmd; the lines after it were not run.");
            } else {
                if (next.empty())
                    add(" ");
                else
                    screen.push_back(next + " ");
                next.clear();
                for (const std::string& l : {" ----- TASK No. 1 -----     Started at *", " ", " Total task time: *"})
                    add(l);
                next = console ? " ZORAL>" : "";
                for (const std::string& l : listing(both))
                    add(next.empty() && l[0] != ' ' ? " " + l : l);
                if (console)
                    screen.push_back(" ZORAL> ");
                else
                    screen.push_back(" ");
                add(" ----- END OF TASKS -----     Completed at *");
                add(" ");
                if (row.warned) {
                    for (const std::string& l :
                         {" INFO: 1 WARNING ENCOUNTERED.", " ", " WARNING NO. 1", " Issued by routine: OM_READKMD",
                          " Illegal commands in the KMD-file!"})
                        add(l);
                    for (const std::string& l : note)
                        add(l);
                    for (int i = 0; i < 3; ++i)
                        add(" ");
                }
                add(" Total time was *");
            }
            EXPECT_EQ(r.exit_status, runs ? 0 : 1) << r.out;
            EXPECT_EQ(screen_after_banner(r.out), screen);
            // The out file's task: the blocks of the lines run, in the file's order.
            std::vector<std::string> task, expected;
            bool in = false;
            for (const std::string& raw : lines(dir.read("t.out"))) {
                const std::string l = zoral::trim_right(raw);
                if (l.find("----- END OF TASKS") != std::string::npos)
                    break;
                if (in && !l.empty())
                    task.push_back(l);
                in = in || l.find("----- TASK No. 1") != std::string::npos;
            }
            for (const std::vector<std::string>& b : row.runs)
                expected.insert(expected.end(), b.begin(), b.end());
            EXPECT_EQ(task, expected);
        }
    }
}
