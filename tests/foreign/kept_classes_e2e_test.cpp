// kept_classes_e2e_test.cpp — plot windows and beam tubes as command files drive them: created with
// their defaults, set, written back whole, read again, deleted; every other message refused as for
// foreign objects, as every class refuses a word it does not answer; never drawn and never holding
// up a computation.
#include "analysis_run.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zoral_test;

namespace {

struct CommandLog {
    int exit_status = -1;
    std::vector<std::string> log;  // trailing blanks removed
    std::string out;
};

CommandLog run_commands(const ScratchDir& dir, const std::string& commands)
{
    dir.write("p.kmd", commands + "quit\n");
    const RunResult r = run_program(dir, {"p.kmd", "p.out", "p.log"});
    CommandLog out{r.exit_status, {}, dir.read("p.out")};
    for (std::string l : lines(dir.read("p.log"))) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r'))
            l.pop_back();
        out.log.push_back(l);
    }
    return out;
}

// The log lines after the echo of `command` up to the run's closing " Total time" line: the whole
// report the command gave, and what the lines after it gave. `own`: only up to the next command's
// echo, the report of the command alone.
std::vector<std::string> report_of(const std::vector<std::string>& log, const std::string& command, bool own = false)
{
    auto at = std::find(log.begin(), log.end(), "ZORAL>" + command);
    if (at == log.end())
        return {"(no echo of " + command + ")"};
    std::vector<std::string> out;
    for (++at; at != log.end() && at->rfind(" Total time", 0) != 0 && !(own && at->rfind("ZORAL>", 0) == 0); ++at)
        out.push_back(*at);
    return out;
}

// The out file's block for one object message.
std::vector<std::string> block(const std::string& name, const std::string& class_name, const std::string& message)
{
    return {"  *** Object name:  " + name, "  *** Class name :  " + class_name, "  *** Message    :  " + message};
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

constexpr const char* kDefaultWindow = "pw  plot_window  \n(\n)\n \n";
constexpr const char* kDefaultTube = "gb  gaussian_beam_tube  \n(\n)\n \n";

constexpr const char* kSetWindow =
    "pw  plot_window  \n"
    "(\n"
    "  plot_objects     : sequence(ref(pics),ref(gb)),\n"
    "  resolution       : 5\n"
    ")\n"
    " \n";
constexpr const char* kSetTube =
    "gb  gaussian_beam_tube  \n"
    "(\n"
    "  plot_status      : off,\n"
    "  source_names     : sequence(ref(horn1)),\n"
    "  beam_path_range  : struct(start: 0.0 m, end: 1500.0 mm, number_of_cross_sections: 20),\n"
    "  ray_tube_facets  : 8,\n"
    "  phase_front_cuts : 2,\n"
    "  power_level      : -3.0\n"
    ")\n"
    " \n";

}  // namespace

TEST(KeptClasses, AreCreatedSetWrittenBackAndDeleted)
{
    ScratchDir dir;
    const CommandLog r = run_commands(dir,
                                      "command object pics create horn_section_plot\n"
                                      "command object horn1 create corrugated_horn_mode_matching\n"
                                      "command object pw create plot_window\n"
                                      "command object gb create gaussian_beam_tube\n"
                                      "browse objects\n"
                                      "files write object pw pw0.kob\n"
                                      "files write object gb gb0.kob\n"
                                      "command object pw set ( plot_objects : sequence(ref(pics), ref(gb)), "
                                      "resolution : 5 )\n"
                                      "command object gb set ( plot_status : off, source_names : sequence(ref(horn1)), "
                                      "beam_path_range : struct(end : 1500 mm, number_of_cross_sections : 20), "
                                      "ray_tube_facets : 8, phase_front_cuts : 2, power_level : -3 )\n"
                                      "files write object pw pw1.kob\n"
                                      "files write object gb gb1.kob\n"
                                      "command object pw delete\n"
                                      "command object gb delete\n"
                                      "browse objects\n");
    EXPECT_EQ(r.exit_status, 0);
    // Known classes, so no warning of foreign objects; complete from creation, as listed.
    EXPECT_FALSE(has_line(r.log, "WARNING: Unknown class >plot_window< for pw"));
    EXPECT_TRUE(has_in_order(
        r.log, {"1    pics                       horn_section_plot        complete    (unsaved)",
                "3    pw                         plot_window              complete    (unsaved)",
                "4    gb                         gaussian_beam_tube       complete    (unsaved)", "End of list."}));
    // The defaults are not written; the values set are, each as given.
    EXPECT_EQ(dir.read("pw0.kob"), kDefaultWindow);
    EXPECT_EQ(dir.read("gb0.kob"), kDefaultTube);
    EXPECT_EQ(dir.read("pw1.kob"), kSetWindow);
    EXPECT_EQ(dir.read("gb1.kob"), kSetTube);
    // Deleted: the last listing holds the other two only.
    const auto last = std::find(r.log.rbegin(), r.log.rend(), "ZORAL>browse objects");
    ASSERT_NE(last, r.log.rend());
    const std::vector<std::string> listing(last.base(), std::min(last.base() + 6, r.log.end()));
    EXPECT_EQ(
        listing,
        (std::vector<std::string>{
            "MESSAGE: The objects are:", "No.  Name                       Class                    Status",
            std::string(78, '-'), "1    pics                       horn_section_plot        complete    (unsaved)",
            "2    horn1                      corrugated_horn_mode_matcincomplete  (unsaved)", "End of list."}));
    // Like foreign objects they add only the "Object written" blocks to the out file.
    const std::vector<std::string> out = lines(r.out);
    EXPECT_TRUE(has_in_order(out, block("pw", "plot_window", "Object written")));
    EXPECT_TRUE(has_in_order(out, block("gb", "gaussian_beam_tube", "Object written")));
    EXPECT_EQ(count(r.out, "  *** Message    :  Object written"), 4u);
    EXPECT_EQ(count(r.out, "  *** Message    :  Object created"), 2u);  // pics and horn1
    EXPECT_EQ(count(r.out, "Object deleted"), 0u);
    EXPECT_EQ(count(r.out, "Plot status"), 0u);  // no plot kind reads the beam tube
}

TEST(KeptClasses, ObjectFilesReadBackToTheSameBytes)
{
    ScratchDir dir;
    dir.write("in.kob", std::string("pics  horn_section_plot\n(\n)\n") +
                            "horn1  corrugated_horn_mode_matching\n(\n)\n" + kSetTube + kSetWindow);
    const CommandLog r = run_commands(dir,
                                      "files read all in.kob\nfiles write all a.kob\ncommand deleteall\n"
                                      "files read all a.kob\nfiles write all b.kob\nbrowse objects\n");
    EXPECT_EQ(r.exit_status, 0);
    for (const std::string& line : r.log)
        EXPECT_EQ(line.find("Foreign object"), std::string::npos) << line;
    const std::string a = dir.read("a.kob");
    EXPECT_NE(a.find(kSetTube), std::string::npos) << a;
    EXPECT_NE(a.find(kSetWindow), std::string::npos) << a;
    EXPECT_EQ(dir.read("b.kob"), a);
    EXPECT_TRUE(has_in_order(r.log, {"3    gb                         gaussian_beam_tube       complete    (saved)",
                                     "4    pw                         plot_window              complete    (saved)"}));
}

TEST(KeptClasses, OtherMessagesFailAsForForeignObjects)
{
    // Refused with the foreign objects' own "Invalid message" on behalf of the object, naming the
    // word sent and the command file's line; the run fails. A foreign object of a class the program
    // does not know gives the same.
    struct Case {
        const char* setup;
        const char* command;
        const char* object;
        const char* refused;  // the line that names the word
        const char* class_name;
    };
    const Case cases[] = {
        {"command object pw create plot_window\n", "command object pw get_comment", "pw",
         "Message not answered: get_comment", "plot_window"},
        {"command object gb create gaussian_beam_tube\n", "command object gb get_comment", "gb",
         "Message not answered: get_comment", "gaussian_beam_tube"},
        {"command object gb create gaussian_beam_tube\n", "command object gb set_comment about the tube", "gb",
         "Message not answered: set_comment", "gaussian_beam_tube"},
        {"command object pw create plot_window\n", "command object pw set_comment about the window", "pw",
         "Message not answered: set_comment", "plot_window"},
        {"command object pw create plot_window\n", "command object pw no_such_msg", "pw",
         "Message not answered: no_such_msg", "plot_window"},
        {"files read all z.kob\n", "command object z get_comment", "z", "Message not answered: get_comment",
         "zz_unknown_class"},
        {"files read all z.kob\n", "command object z get_channel", "z", "Message not answered: get_channel",
         "zz_unknown_class"},
        {"files read all z.kob\n", "command object z no_such_msg", "z", "Message not answered: no_such_msg",
         "zz_unknown_class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScratchDir dir;
        dir.write("z.kob", "z  zz_unknown_class\n(\n  foo : 1.5\n)\n");
        const CommandLog r = run_commands(dir, std::string(c.setup) + c.command + "\n");
        EXPECT_EQ(r.exit_status, 1);
        std::vector<std::string> report = report_of(r.log, c.command);
        std::erase_if(report, [](const std::string& l) {
            return l.rfind("INFO: ", 0) == 0 && l.find("WARNINGS") != std::string::npos;
        });
        while (report.size() > 5 && report.back().empty())
            report.pop_back();
        EXPECT_EQ(report, (std::vector<std::string>{std::string("ERROR: Message from object ") + c.object,
                                                    "Invalid message", c.refused, "Command file p.kmd line 2", ""}));
        // The out file's block names the word, the object and its class, as every class's refusal.
        const std::string word = std::string(c.refused).substr(std::string("Message not answered: ").size());
        const std::string block = "  Illegal message   : " + word + "\n  received by object: " + c.object +
                                  "\n  of class          : " + c.class_name + "\n";
        EXPECT_NE(dir.read("p.out").find(block), std::string::npos) << dir.read("p.out");
    }
}

TEST(KeptClasses, ValuesAreCheckedForTheirFormOnly)
{
    // The class definitions give kinds and defaults, not limits: a resolution under the GUI's
    // minimum of 1 is kept as given (nothing here uses it, and the GUI's mirror holds it at 1 or
    // more); a value of the wrong form is refused with the report of any attribute of that kind.
    struct Case {
        const char* value;
        int exit_status;
        std::vector<std::string> report;  // of the set command
        const char* written;              // the resolution line of the object file, "" for none
    };
    const Case cases[] = {
        {"0", 0, {"ZORAL>files write object pw w.kob"}, "  resolution       : 0"},
        {"-3", 0, {"ZORAL>files write object pw w.kob"}, "  resolution       : -3"},
        {"2147483647", 0, {"ZORAL>files write object pw w.kob"}, "  resolution       : 2147483647"},
        {"2.5",
         1,
         {"ERROR:", "Attribute must be an INTEGER without unit!", "Attribute  : resolution", "In object  : pw",
          "Of class   : plot_window", ""},
         ""},
        {"5 mm",
         1,
         {"ERROR:", "Attribute must be an INTEGER without unit!", "Attribute  : resolution", "In object  : pw",
          "Of class   : plot_window", ""},
         ""},
        {"1e12", 1, {"ERROR: Invalid integer number", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScratchDir dir;
        const std::string set = std::string("command object pw set ( resolution : ") + c.value + " )";
        const CommandLog r =
            run_commands(dir, "command object pw create plot_window\n" + set + "\nfiles write object pw w.kob\n");
        EXPECT_EQ(r.exit_status, c.exit_status);
        std::vector<std::string> report = report_of(r.log, set);
        report.resize(std::min(report.size(), c.report.size()));
        EXPECT_EQ(report, c.report);
        if (*c.written)
            EXPECT_TRUE(has_line(lines(dir.read("w.kob")), c.written)) << dir.read("w.kob");
        else
            EXPECT_FALSE(dir.exists("w.kob"));
    }
    // A plot window shows plot objects only.
    ScratchDir dir;
    const CommandLog r = run_commands(dir,
                                      "command object cs create coor_sys\ncommand object pw create plot_window\n"
                                      "command object pw set ( plot_objects : sequence(ref(cs)) )\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        report_of(r.log, "command object pw set ( plot_objects : sequence(ref(cs)) )"),
        (std::vector<std::string>{"ERROR:", "Illegal reference sequence_element", "from object pw", "to object cs",
                                  "Incompatible classes!", "Error in sequence element no.   1",
                                  "Attribute  : plot_objects", "In object  : pw", "Of class   : plot_window", ""}));
}

TEST(KeptClasses, PlotRequestsPassOverBeamTubes)
{
    // The same drawing with and without a beam tube among the plot objects, named or as "all".
    const std::string plots =
        "command object hp create horn_section_plot\n"
        "command object ps create plot_settings\n"
        "command object ps set ( file_name : \"all.xyz\" )\n"
        "command object ps get_xyz_plot ( plot_objects : sequence(ref(all)) )\n"
        "command object ps set ( file_name : \"named.xyz\" )\n";
    ScratchDir with, without;
    const CommandLog a =
        run_commands(with, "command object gb create gaussian_beam_tube\n" + plots +
                               "command object ps get_xyz_plot ( plot_objects : sequence(ref(gb), ref(hp)) )\n");
    const CommandLog b =
        run_commands(without, plots + "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )\n");
    EXPECT_EQ(a.exit_status, 0);
    EXPECT_EQ(b.exit_status, 0);
    ASSERT_TRUE(with.exists("all.xyz"));
    ASSERT_TRUE(with.exists("named.xyz"));
    EXPECT_EQ(with.read("all.xyz"), without.read("all.xyz"));
    EXPECT_EQ(with.read("named.xyz"), without.read("named.xyz"));
    // The request lists the beam tube with the others it was given.
    EXPECT_TRUE(has_in_order(lines(a.out), {"    No.  Plot objects", "     1   gb", "     2   hp"}));
    for (const std::string& line : a.log)
        EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
}

TEST(KeptClasses, DoNotHoldUpAComputation)
{
    // An incomplete object stops a computation; plot windows and beam tubes, complete from
    // creation, never do.
    const std::string compute =
        "command object cs create coor_sys\ncommand object b create coor_sys\n"
        "command object cs get_coor_sys ( base : ref(b) )\n";
    ScratchDir kept, incomplete;
    const CommandLog r = run_commands(kept,
                                      "command object gb create gaussian_beam_tube\n"
                                      "command object pw create plot_window\n" +
                                          compute);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_in_order(r.log, {"INFO:", "cs defined in base: b"}));
    const CommandLog held = run_commands(incomplete, "command object rp create radiation_pattern_3d\n" + compute);
    EXPECT_EQ(held.exit_status, 1);
    EXPECT_TRUE(has_in_order(held.log, {"ERROR: No calculations - incomplete objects (USE BROWSE)!",
                                        "The incomplete objects are:", "  rp (radiation_pattern_3d)"}));
}

TEST(KeptClasses, FollowRenamesAndAreCopiedAndReportedLikeOtherObjects)
{
    // The object manager reads the attributes of every object of a defined class: to rewrite the
    // references to a renamed object, to copy an object and to list the files objects name.
    ScratchDir dir;
    const CommandLog r = run_commands(dir,
                                      "command object pics create horn_section_plot\n"
                                      "command object horn1 create corrugated_horn_mode_matching\n"
                                      "command object pw create plot_window\n"
                                      "command object pw set ( plot_objects : sequence(ref(pics)), resolution : 3 )\n"
                                      "command object gb create gaussian_beam_tube\n"
                                      "command object gb set ( source_names : sequence(ref(horn1)) )\n"
                                      "show file_access all_objects\n"
                                      "show file_access object gb\n"
                                      "command object pics rename pictures\n"
                                      "command object horn1 rename h1\n"
                                      "copy pw pw2\n"
                                      "copy gb gb2\n"
                                      "browse references to pictures\n"
                                      "files write object pw2 pw2.kob\n"
                                      "files write object gb2 gb2.kob\n");
    EXPECT_EQ(r.exit_status, 0);
    for (const std::string& line : r.log)
        EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
    EXPECT_EQ(report_of(r.log, "show file_access object gb"),
              (std::vector<std::string>{"INFO: Files accessed by object gb -",
                                        "No files found!",
                                        "",
                                        "ZORAL>command object pics rename pictures",
                                        "ZORAL>command object horn1 rename h1",
                                        "ZORAL>copy pw pw2",
                                        "ZORAL>copy gb gb2",
                                        "ZORAL>browse references to pictures",
                                        "MESSAGE: Object pictures reference information:",
                                        "",
                                        "The object is referenced by:",
                                        "No.    Name                     Class",
                                        std::string(78, '-'),
                                        "O 5    pw2                        plot_window",
                                        "O 3    pw                         plot_window",
                                        "End of reference list",
                                        "",
                                        "ZORAL>files write object pw2 pw2.kob",
                                        "ZORAL>files write object gb2 gb2.kob",
                                        "ZORAL>quit"}));
    EXPECT_EQ(dir.read("pw2.kob"),
              "pw2  plot_window  \n(\n  plot_objects     : sequence(ref(pictures)),\n  resolution       : 3\n)\n \n");
    EXPECT_EQ(dir.read("gb2.kob"), "gb2  gaussian_beam_tube  \n(\n  source_names     : sequence(ref(h1))\n)\n \n");
}

// An object of a class the program does not know, kept as its file gave it: a set may give the
// attributes it keeps new values, which stay where they stood and are written back; an attribute
// it does not keep is refused as a known class refuses one it does not define, and leaves the
// object as it was. A known class's kept attribute beside them is set the same way.
TEST(KeptClasses, ASetGivesAKeptObjectNewValuesOnlyForTheAttributesItKeeps)
{
    const std::string kept =
        "fx no_such_class_here ( alpha : 3 mm, beta : table(1 2 3) )\n"
        "feed circular_waveguide_section ( radius : 9.5 mm, length : 20 mm, "
        "conductivity : 5.8e7 S/m, future_attr : 3.5 mm )\n";
    const std::string as_read =
        "fx  no_such_class_here  \n(\n  alpha            : 3 mm,\n"
        "  beta             : table\n    (\n    1  2  3\n    )\n)\n \n";
    const std::string feed =
        "feed  circular_waveguide_section  \n(\n  conductivity     : 58000000.0 S/m,\n"
        "  radius           : 9.5 mm,\n  length           : 20.0 mm,\n";
    struct Row {
        const char* what;
        std::string set;
        int exit_status;
        std::vector<std::string> report;  // the log's lines after the set's echo, up to the next echo
        std::string written;              // the object file written after it
    };
    // The log names no line: the run's end, which follows at once with its count of warnings, says
    // where it stopped.
    const std::vector<std::string> refusal = {"ERROR:",
                                              "Attribute >gamma< is not defined for this class!",
                                              "In object  : fx",
                                              "Of class   : no_such_class_here",
                                              "",
                                              "INFO: 3 WARNINGS ENCOUNTERED.",
                                              "",
                                              ""};
    const Row rows[] = {
        {"a kept value",
         "command object fx set ( alpha : 4 mm )",
         0,
         {},
         "fx  no_such_class_here  \n(\n  alpha            : 4 mm,\n"
         "  beta             : table\n    (\n    1  2  3\n    )\n)\n \n"},
        {"a kept table",
         "command object fx set ( beta : table(4 5 6 7) )",
         0,
         {},
         "fx  no_such_class_here  \n(\n  alpha            : 3 mm,\n"
         "  beta             : table\n    (\n    4  5  6  7\n    )\n)\n \n"},
        {"an attribute it does not keep, beside a kept one", "command object fx set ( alpha : 4 mm, gamma : 1 )", 1,
         refusal, as_read},
        {"a known class's kept attribute",
         "command object feed set ( future_attr : 4 mm )",
         0,
         {"WARNING:", "Foreign attribute >future_attr<", "In object : feed", ""},
         as_read},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", kept);
        const CommandLog r = run_commands(dir, "files read all in.kob\n" + row.set +
                                                   "\nfiles write object fx w.kob\nfiles write object feed f.kob\n");
        EXPECT_EQ(r.exit_status, row.exit_status);
        const std::vector<std::string> report = report_of(r.log, row.set, true);
        if (row.exit_status != 0)
            EXPECT_FALSE(dir.exists("w.kob"));
        EXPECT_EQ(report, row.report);
        EXPECT_EQ(count(r.out, "Values not taken: the command was refused"), row.exit_status == 0 ? 0u : 1u) << r.out;
        if (row.exit_status != 0)
            continue;
        EXPECT_EQ(dir.read("w.kob"), row.written);
        const std::string future = row.set.find("future_attr") == std::string::npos ? "3.5 mm" : "4 mm";
        EXPECT_EQ(dir.read("f.kob"), feed + "  future_attr      : " + future + "\n)\n \n");
        // What was written reads back and is written again the same.
        const CommandLog back = run_commands(dir, "files read all w.kob\nfiles write all again.kob\n");
        EXPECT_EQ(back.exit_status, 0);
        EXPECT_EQ(dir.read("again.kob"), row.written);
    }
}

namespace {

// An object listing's line and a reference listing's, as the log holds them.
std::string object_line(int number, const std::string& name, const std::string& class_name)
{
    std::string line = std::to_string(number);
    line.resize(5, ' ');
    line += name;
    line.resize(32, ' ');
    line += class_name;
    line.resize(57, ' ');
    return line.substr(0, 57) + "complete    (saved)";
}
std::string reference_line(int number, const std::string& name, const std::string& class_name)
{
    std::string line = "O " + std::to_string(number);
    line.resize(7, ' ');
    line += name;
    line.resize(34, ' ');
    return line + class_name.substr(0, 25);
}
const std::vector<std::string> kObjectsHead = {
    "MESSAGE: The objects are:", "No.  Name                       Class                    Status",
    std::string(78, '-')};
std::vector<std::string> referrers_of(const std::string& name, const std::vector<std::string>& lines)
{
    std::vector<std::string> out = {"MESSAGE: Object " + name + " reference information:", "",
                                    "The object is referenced by:", "No.    Name                     Class",
                                    std::string(78, '-')};
    out.insert(out.end(), lines.begin(), lines.end());
    out.insert(out.end(), {"End of reference list", ""});
    return out;
}

}  // namespace

// An object the program keeps as read (of a class it does not know, or a known class's attribute it
// does not define) is an object like the others: listed, counted as a referrer of the objects its
// kept attributes name, in a structure or a sequence, and rewritten when one of them is renamed. A
// name it gives that no object has leaves no ghost, and a deleted object is no longer referred to.
TEST(KeptClasses, AKeptObjectIsListedReferredFromAndRenamedWithTheObjectsItNames)
{
    // x1 comes first: the objects it names are read after it.
    const std::string kob =
        "x1 frobnicator ( st : struct( a : 1, b : ref(feedx) ), names : sequence(ref(cs), ref(nothere)) )\n"
        "feedx circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm, "
        "future_attr : ref(cs) )\n"
        "cs coor_sys ( )\n";
    const std::vector<std::string> objects_head = kObjectsHead;
    struct Row {
        const char* what;
        std::string commands;  // after the read; the last one's report is checked
        std::vector<std::string> report;
    };
    auto listing = [&](std::vector<std::string> body) {
        std::vector<std::string> out = objects_head;
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), {"End of list.", "", ""});
        return out;
    };
    const Row rows[] = {
        {"its class", "browse class frobnicator", listing({object_line(1, "x1", "frobnicator")})},
        {"every object", "browse objects",
         listing({object_line(1, "x1", "frobnicator"), object_line(2, "feedx", "circular_waveguide_section"),
                  object_line(3, "cs", "coor_sys")})},
        {"by its name", "browse objects x", listing({object_line(1, "x1", "frobnicator")})},
        {"none incomplete", "browse incomplete", {"INFO: No such objects found.", ""}},
        {"no ghost of the name no object has", "browse ghosts", {"INFO: No ghost objects found.", ""}},
        {"a referrer, in a structure", "browse references to feedx",
         referrers_of("feedx", {reference_line(1, "x1", "frobnicator")})},
        {"referrers, in a sequence and from a known class's kept attribute", "browse references to cs",
         referrers_of(
             "cs", {reference_line(2, "feedx", "circular_waveguide_section"), reference_line(1, "x1", "frobnicator")})},
        {"what it refers to",
         "browse references from x1",
         {"MESSAGE: Object x1 reference information:", "", "The object has references to:",
          "No.    Name                     Class", std::string(78, '-'), reference_line(3, "cs", "coor_sys"),
          reference_line(2, "feedx", "circular_waveguide_section"), "End of reference list", ""}},
        {"a deleted object is not referred to",
         "command object feedx delete\nbrowse references from x1",
         {"MESSAGE: Object x1 reference information:", "",
          "The object has references to:", "No.    Name                     Class", std::string(78, '-'),
          reference_line(3, "cs", "coor_sys"), "End of reference list", ""}},
        {"an object made under the name it gives is",
         "command object nothere create coor_sys\nbrowse references to nothere",
         referrers_of("nothere", {reference_line(1, "x1", "frobnicator")})},
        {"the referrer of a renamed object", "command object feedx rename feedy\nbrowse references to feedy",
         referrers_of("feedy", {reference_line(1, "x1", "frobnicator")})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        dir.write("in.kob", kob);
        const CommandLog r = run_commands(dir, "files read all in.kob\n" + row.commands + "\n");
        EXPECT_EQ(r.exit_status, 0);
        const std::string last = row.commands.substr(row.commands.rfind('\n') + 1);
        EXPECT_EQ(report_of(r.log, last, true), row.report);
    }
    // Renamed, the objects it names are written under their new names in it, as in the known class's
    // kept attribute, and the file reads back to the same objects.
    ScratchDir dir;
    dir.write("in.kob", kob);
    const CommandLog r = run_commands(dir,
                                      "files read all in.kob\ncommand object feedx rename feedy\n"
                                      "command object cs rename frame1\nfiles write all out.kob\n");
    EXPECT_EQ(r.exit_status, 0);
    const std::string out = dir.read("out.kob");
    EXPECT_NE(out.find("  st               : struct(a: 1,b: ref(feedy)),\n"
                       "  names            : sequence(ref(frame1),ref(nothere))\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  future_attr      : ref(frame1)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("feedx"), std::string::npos) << out;

    // A refused read leaves no referrer behind: the kept object it made goes with its reference.
    ScratchDir refused;
    refused.write("in.kob", kob);
    refused.write("bad.kob",
                  "x3 frobnicator ( b : ref(feedx) )\n"
                  "bad circular_waveguide_section ( conductivity : -5 S/m, radius : 9.5 mm, length : 20 mm )\n");
    refused.write("t.kmd", "files read all in.kob\nprompt\n");
    const RunResult after = run_t_kmd(refused,
                                      "browse references to feedx\nfiles read all bad.kob\n"
                                      "browse references to feedx\nquit\n");
    const std::string listed = " " + reference_line(1, "x1", "frobnicator") + "\n End of reference list";
    const std::size_t first = after.out.find(listed), read = after.out.find("The kob-file has not been read!");
    ASSERT_NE(first, std::string::npos) << after.out;
    ASSERT_NE(read, std::string::npos) << after.out;
    EXPECT_NE(after.out.find(listed, read), std::string::npos) << after.out;
    EXPECT_EQ(after.out.find("x3", read), std::string::npos) << after.out;
}
