// om_commands_e2e_test.cpp — object-manager commands run by zoral-analysis from command files and
// project files, each checked against the whole stretch of log it writes between the start and the
// end of the run.
#include "analysis_run.h"

#include <gtest/gtest.h>

#include "base/strings/vstr.h"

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
