// om_e2e_test.cpp — the object manager as users drive it: command files run by zoral-analysis, the
// log lines they give, and the object and command files they write.
#include "analysis_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/strings/vstr.h"

using namespace zoral_test;

namespace {

// What a test judges a run by: the exit status and the log split into lines. Standard output is
// not carried along, so tests that compare the console text call run_program or run_t_kmd
// themselves.
struct LogRun {
    // Starts at a value that none of the tests expects; run_commands replaces it with the status
    // the program returned.
    int exit_status = -1;
    std::vector<std::string> log;  // trailing blanks removed
};

// Writes the commands to p.kmd in the given directory, runs the program on it and returns the
// cleaned log. The names p.out and p.log are fixed, so a test can read them from the directory
// afterwards. The directory outlives the call, so a second run in it can read the object and
// command files that the first one wrote.
LogRun run_commands(const ScratchDir& dir, const std::string& commands)
{
    dir.write("p.kmd", commands);
    const RunResult r = run_program(dir, {"p.kmd", "p.out", "p.log"});
    LogRun out{r.exit_status, {}};
    for (std::string l : lines(dir.read("p.log"))) {
        // Expected lines are written without padding, so blanks and carriage returns are cut from
        // the tail. Leading blanks stay, which is why expectations such as "  lp (linear_profile)"
        // carry them. The empty check must come first, since back() on an empty string is
        // undefined; a line of blanks alone ends as "", and some tests look for just that.
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r'))
            l.pop_back();
        out.log.push_back(l);
    }
    return out;
}

// Puts a text in a form that can be compared whole: each line loses its trailing blanks and gets
// exactly one newline. Padding in a written command file therefore does not matter, while the
// order, number and wording of its lines do.
std::string trimmed_lines(const std::string& text)
{
    std::string out;
    for (const std::string& l : lines(text))
        out += zoral::trim_right(l) + "\n";
    return out;
}

// Object file shared by several tests. Object a refers to b before b is defined, so the reader has
// to accept a forward reference, and z has a class the program does not know, so it can only be
// carried along as a foreign object.
constexpr const char* kForwardAndForeign =
    "a  coor_sys\n(\n  base : ref(b)\n)\n"
    "b  coor_sys\n(\n)\n"
    "z  zz_unknown_class\n(\n  foo : 1.5\n)\n";

}  // namespace

// One command file per row: the log lines that must appear (in order) and the exit status.
struct ErrorCase {
    // Handed to SCOPED_TRACE, so a failed expectation says which row it belongs to.
    const char* name;
    const char* commands;
    std::vector<std::string> log;
    // Each row of the table below expects 1, whether or not a quit follows the failing command: a
    // later quit does not turn a failed run into a good one.
    int exit_status;
};

// Runs each faulty command file by itself and checks the text of the message as well as the
// status. A changed wording in the program has to be changed here too.
TEST(ObjectCommands, ErrorsAndWarningsNameTheirCause)
{
    const ErrorCase cases[] = {
        {"illegal name",
         "command object 1abc create coor_sys\nquit\n",
         {"ERROR: Command file p.kmd line 1", "Illegal object name: 1abc"},
         1},
        {"existing name in other case",
         "command object horn create coor_sys\ncommand object Horn create coor_sys\nquit\n",
         {"ERROR: Object Horn already exists. No creation!"},
         1},
        {"unknown class",
         "command object x1 create zz_no_such_class\nbrowse objects\nquit\n",
         {"ERROR: Unknown class >zz_no_such_class< for x1"},
         1},
        {"create without class",
         "command object cs1 create\nquit\n",
         {"ERROR: Missing data, message, object or class name"},
         1},
        {"delete unknown",
         "command object nosuch delete\nquit\n",
         {"ERROR: Command file p.kmd line 1", "Object nosuch does not exist!"},
         1},
        {"unknown message",
         "command object cs1 create coor_sys\ncommand object cs1 frobnicate ()\nquit\n",
         {"ERROR: Unknown function >frobnicate<"},
         1},
        {"duplicate command",
         "command object cs1 create coor_sys\ncommand function f1 create get_coor_sys cs1\n"
         "command function f1 create get_coor_sys cs1\nquit\n",
         {"ERROR: Duplicate command names!", "A command named f1", "has already been loaded."},
         1},
        {"nothing to compute", "compute\nquit\n", {"ERROR: No commands found!"}, 1},
        {"copy unknown", "copy nosuch\nquit\n", {"ERROR: Can't find object or function", "named nosuch"}, 1},
        {"function action on missing instance",
         "command function f1 setx\nquit\n",
         {"ERROR: Command file p.kmd line 1", "Function f1 does not exist!"},
         1},
        {"rename onto existing name in other case",
         "command object a create coor_sys\ncommand object A2 create coor_sys\ncommand object a rename a2\nquit\n",
         {"ERROR: Cannot rename object - an object with the name a2 already exists!"},
         1},
        {"rename without new name",
         "command object a create coor_sys\ncommand object a rename\nquit\n",
         {"ERROR: Command file p.kmd line 2", "Missing new object name"},
         1},
        {"add to missing file",
         "command object cs1 create coor_sys\nfiles write add_object cs1 nofile.kob\nquit\n",
         {"ERROR: Output file could not be opened!"},
         1},
        {"writekmd without object file",
         "files write kmd f.kmd\nquit\n",
         {"ERROR: Missing or illegal file-name and function names!"},
         1},
        {"message from a command file needing a ghost",
         "command object cs1 create coor_sys\ncommand object cs1 set (base: ref(nosuch))\n"
         "command object cs1 get_coor_sys () f1\n",
         {"ERROR: No calculations - one of the objects needed is missing (ghost)!",
          "The missing object is nosuch which is needed by", "the get_coor_sys command f1 in line 3 of the kmd-file"},
         1},
        {"calculation over incomplete objects names each of them",
         "command object cs1 create coor_sys\ncommand object lp create linear_profile\n"
         "command object sp create spline_profile\ncommand object cs1 get_coor_sys () f1\n",
         {"ERROR: No calculations - incomplete objects (USE BROWSE)!",
          "The incomplete objects are:", "  lp (linear_profile)", "  sp (spline_profile)"},
         1},
        {"reorder with unknown name",
         "command object cs1 create coor_sys\ncommand function a create get_coor_sys cs1\n"
         "command reorder_functions a nosuch\nquit\n",
         {"ERROR: Unknown command nosuch - reordering terminated"},
         1},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row, so no row finds the command file, log or object files of
        // the one before.
        ScratchDir dir;
        const LogRun r = run_commands(dir, c.commands);
        // EXPECT and not ASSERT: a row that fails does not keep the rows after it from being run
        // and reported.
        EXPECT_TRUE(has_in_order(r.log, c.log));
        EXPECT_EQ(r.exit_status, c.exit_status);
    }
}

// Pins the layout of the object listing to the character, and the difference between the mixed
// listing, which marks ghosts with (*), and the ghost listing, which does not.
TEST(ObjectCommands, ListingShowsColumnsStatusAndGhostLegend)
{
    ScratchDir dir;
    // The reference to ab9, which no command creates, is what brings the ghost into being. It is
    // numbered after the two real objects, as 3. The second create is typed as "cr", so the short
    // form of the action is covered as well.
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\ncommand object CS2 cr coor_sys\n"
                                  "command object cs1 set (base: ref(ab9))\n"
                                  "browse objects\nbrowse ghosts\nbrowse real objects\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    // "No.  Name" is 9 characters, and 23 blanks bring Class to index 32; its 5 letters and 20
    // more blanks bring Status to index 57. The rows below keep the same columns, with the name
    // starting at index 5.
    const std::string heading = "No.  Name" + std::string(23, ' ') + "Class" + std::string(20, ' ') + "Status";
    EXPECT_EQ(heading.find("Class"), 32u);   // column 33
    EXPECT_EQ(heading.find("Status"), 57u);  // column 58
    EXPECT_TRUE(has_in_order(r.log, {"MESSAGE: The objects are:", heading, std::string(78, '-'),
                                     "1    cs1                        coor_sys                 complete    (unsaved)",
                                     "2    CS2                        coor_sys                 complete    (unsaved)",
                                     "3    ab9(*)                     coor_sys                 not existing",
                                     "End of list.", "((*) indicates ghost objects.)"}));
    // The ghost listing shows the plain name and no legend.
    EXPECT_TRUE(has_line(r.log, "3    ab9                        coor_sys                 not existing"));
    // Three listings are printed, but the legend belongs to the mixed one alone, so one copy is
    // expected. A second copy would mean that the ghost listing or the listing of real objects had
    // printed it too.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "((*) indicates ghost objects.)"), 1);
}

// Takes one file through read, write, delete, read and write again, and compares the two written
// files. What the program cannot interpret must survive the trip as well.
TEST(ObjectFiles, ReadAllKeepsForeignObjectsAndWritesTheSameFileBack)
{
    ScratchDir dir;
    dir.write("x.kob", kForwardAndForeign);
    // The deleteall between the two halves matters: without it the objects from x.kob would still
    // be held, and z.kob would not show what reading y.kob alone brings back.
    const LogRun r = run_commands(dir,
                                  "files read all x.kob\nbrowse objects\nfiles write all y.kob\n"
                                  "command deleteall\nfiles read all y.kob\n"
                                  "files write all z.kob\nfiles listall y.kob\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    // An unknown class gives a warning and no error: the run goes on and ends with status 0.
    EXPECT_TRUE(has_line(r.log, "WARNING: Foreign object >z<"));
    EXPECT_FALSE(has_line(r.log, "WARNING: Foreign objects/attributes found in kob file -"));  // kept out of the log
    EXPECT_TRUE(has_in_order(
        r.log, {"1    a                          coor_sys                 complete    (saved)",
                "2    b                          coor_sys                 complete    (saved)", "End of list."}));
    const std::string y = dir.read("y.kob");
    // Objects are written in the order in which they were read, the foreign one in its place at
    // the end. The next checks look for its attribute foo with the value 1.5, which have to be
    // kept although no class describes them.
    EXPECT_LT(y.find("a  coor_sys"), y.find("b  coor_sys"));
    EXPECT_LT(y.find("b  coor_sys"), y.find("z  zz_unknown_class"));
    EXPECT_NE(y.find("foo"), std::string::npos);
    EXPECT_NE(y.find("1.5"), std::string::npos);
    EXPECT_NE(y.find("ref(b)"), std::string::npos);
    EXPECT_EQ(dir.read("z.kob"), y);  // read back and written again: the same file
    // The listing of a file runs from its last object to its first.
    EXPECT_TRUE(has_in_order(r.log, {"1    z                          zz_unknown_class         n/a",
                                     "2    b                          coor_sys                 n/a",
                                     "3    a                          coor_sys                 n/a"}));
    // The notice that a file is being read is looked for in the output file, not in the log.
    EXPECT_NE(dir.read("p.out").find("Reading kob-file: x.kob"), std::string::npos);
}

// The name b occurs once in the file and would be acceptable by itself, yet it is not created
// either: the duplicate a rejects the file as a whole, so no half-read set of objects is left
// behind.
TEST(ObjectFiles, ADuplicateNameInAFileCreatesNothing)
{
    ScratchDir dir;
    dir.write("d.kob", "a  coor_sys\n(\n)\nb  coor_sys\n(\n)\na  coor_sys\n(\n)\n");
    const LogRun r = run_commands(dir, "files read all d.kob\nquit\n");
    EXPECT_TRUE(has_in_order(r.log, {"ERROR: Duplicate object name(s) in file! (e.g. a)"}));
    EXPECT_FALSE(has_line(r.log, "*** Message    :  Object created"));
    // The creation message is searched for in the output file as well as in the log, since other
    // messages of this kind, such as "Object written", are found there.
    EXPECT_EQ(dir.read("p.out").find("Object created"), std::string::npos);
    EXPECT_EQ(r.exit_status, 1);
}

// The prefix has to be treated alike in object names and in the references between objects. Were
// it added to or taken from the names alone, the reference from a to b would point at a name that
// is not there.
TEST(ObjectFiles, PrefixesAreAddedOnReadingAndTakenOffOnWriting)
{
    ScratchDir dir;
    dir.write("x.kob", kForwardAndForeign);
    const LogRun r = run_commands(dir,
                                  "files read prefixall p_ x.kob\nbrowse objects p_\nbrowse references to p_b\n"
                                  "files write prefixall p_ w.kob\ncommand prefixdelete p_\nbrowse objects\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    // Both objects are complete after prefixed reading, so the reference inside p_a has found p_b
    // and left no ghost b.
    EXPECT_TRUE(has_in_order(r.log, {"1    p_a                        coor_sys                 complete    (saved)",
                                     "2    p_b                        coor_sys                 complete    (saved)"}));
    // The row says that object number 1, p_a, refers to p_b. The file itself says ref(b), so the
    // reference took the prefix on reading.
    EXPECT_TRUE(has_line(r.log, "O 1    p_a                        coor_sys"));
    const std::string w = dir.read("w.kob");
    EXPECT_NE(w.find("ref(b)"), std::string::npos);
    // Searching for the bare prefix covers names and references in one check: after writing, it
    // may not occur anywhere in the file.
    EXPECT_EQ(w.find("p_"), std::string::npos);
    // After prefixdelete the listing is empty, so the two prefixed objects are gone from memory.
    // Their file w.kob is still there to be read by the checks above.
    EXPECT_TRUE(has_line(r.log, "INFO: No objects found."));
}

// A prefix that is a whole object name leaves that object no name to be written under: the write is
// refused with the object named, no file is made and an earlier file stays byte for byte, also when
// other objects of the prefix could be written.
TEST(ObjectFiles, ARefusedPrefixWriteLeavesNoFile)
{
    struct Case {
        const char* what;
        const char* objects;
        bool earlier;  // an earlier w.kob lies there before the write
    };
    // In the second row p_a could be written as a, while p_ would be left with the empty name. The
    // one object that cannot be written has to stop the whole file, or w.kob would be replaced by
    // an incomplete one.
    const Case cases[] = {
        {"the prefix object alone, no earlier file", "command object p_ create coor_sys\n", false},
        {"with another object of the prefix, an earlier file",
         "command object p_a create coor_sys\ncommand object p_ create coor_sys\n", true},
    };
    const std::string earlier = "earlier  coor_sys\n(\n)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.earlier)
            dir.write("w.kob", earlier);
        const std::string commands = std::string(c.objects) + "files write prefixall p_ w.kob\nquit\n";
        dir.write("p.kmd", commands);
        // Called directly, not through run_commands, because the comparison below needs the
        // console text.
        const RunResult r = run_program(dir, {"p.kmd", "p.out", "p.log"});
        EXPECT_EQ(r.exit_status, 1);
        const std::string line = std::to_string(std::count(commands.begin(), commands.end(), '\n') - 1);
        // The whole report is compared, blanks included, so an extra or a missing message fails
        // the test too. The >< shows the empty name that is left when p_ is taken off p_.
        EXPECT_EQ(error_reports(r.out),
                  " ERROR: Object p_ cannot be written to an object file:\n"
                  " the name >< does not read back as a name\n"
                  " \n"
                  " ERROR: Message from object p_\n"
                  " Error in subroutine called from COOR_SYS_MESSAGE\n"
                  " Command file p.kmd line " +
                      line + "\n \n");
        // One expectation for both rows: the file exists after the refused write exactly if it
        // existed before it.
        EXPECT_EQ(dir.exists("w.kob"), c.earlier);
        if (c.earlier) {
            EXPECT_EQ(dir.read("w.kob"), earlier);
        }
        // Looks for leftovers of a write that was begun and given up: a file whose name contains
        // w.kob without being w.kob, for example one with a further ending, fails the test. Other
        // files of the run, such as p.log, are let through.
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_TRUE(e.path().filename() == "w.kob" ||
                        e.path().filename().string().find("w.kob") == std::string::npos)
                << e.path() << ": a temporary was left";
    }
}

// A rename has to reach each place that holds the old name: the references in other objects and
// the targets of held commands. Otherwise they would point at a name that no longer exists.
TEST(ObjectCommands, RenameRewritesReferencesAndHeldCommands)
{
    ScratchDir dir;
    // The reference is typed as "ref( A )", with blanks and in the other case, while the object is
    // called a. It still has to be recognised as the same object and follow the rename to b.
    const LogRun r = run_commands(dir,
                                  "command object a create coor_sys\ncommand object c create coor_sys\n"
                                  "command object c set (base: ref( A ))\n"
                                  "command function f1 create get_coor_sys a\n"
                                  "command object a rename b\nbrowse references to b\n"
                                  "files write object c c.kob\ncommand function f1 get_target\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_in_order(r.log, {"MESSAGE: Object b reference information:", "The object is referenced by:"}));
    // An O row stands for an object and an F row for a held command, each with its number in its
    // own list: c is object 2 and f1 is command 1.
    EXPECT_TRUE(has_line(r.log, "O 2    c                          coor_sys"));
    EXPECT_TRUE(has_line(r.log, "F 1    f1                         get_coor_sys"));
    // The held command is asked for its target after the rename, so it must answer with the new
    // name, not with the a it was created with.
    EXPECT_TRUE(has_line(r.log, "INFO: Function f1 target: b"));
    const std::string c = dir.read("c.kob");
    EXPECT_NE(c.find("ref(b)"), std::string::npos);
    EXPECT_EQ(c.find("ref(a)"), std::string::npos);
    EXPECT_NE(dir.read("p.out").find("*** Message    :  Object written"), std::string::npos);
}

// The name g is taken already, but only by the ghost that c's reference made. Unlike a rename onto
// a real object, which is refused, this one succeeds, and the renamed object takes the ghost's
// place.
TEST(ObjectCommands, RenameOntoAReferencedGhostLeavesOneEntryOfThatName)
{
    ScratchDir dir;
    const LogRun r = run_commands(dir,
                                  "command object c create coor_sys\ncommand object c set (base: ref(g))\n"
                                  "command object a create coor_sys\ncommand object a rename g\n"
                                  "browse objects\nbrowse references to g\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    int named_g = 0;
    // In a listing row the name starts at index 5, so "2    g" counts, while the reference row "O
    // 1    c" has its name at index 7 and does not. The length check keeps compare from throwing
    // std::out_of_range on shorter lines.
    for (const std::string& l : r.log)
        if (l.size() > 5 && l.compare(5, 2, "g ") == 0)
            ++named_g;
    EXPECT_EQ(named_g, 1);
    // No legend means that no ghost is left in the listing: the reference in c is now met by a
    // real object.
    EXPECT_FALSE(has_line(r.log, "((*) indicates ghost objects.)"));
    // The reference from c now counts for the renamed object, though c itself was not set again.
    EXPECT_TRUE(has_line(r.log, "O 1    c                          coor_sys"));
}

// Without a target the copy gets the name Copy_of_ followed by the source's name, so a second
// plain copy meets the first one. The same setup is run twice: once ending in that refusal and
// once with /Y, which lets the copy through.
TEST(ObjectCommands, CopyTakesValuesAndRefusesAnExistingNameUnlessAsked)
{
    ScratchDir dir;
    // The file is written before the last copy is tried, so all.kob can be read even though the
    // first run ends with an error.
    const std::string setup =
        "command object cs1 create coor_sys\n"
        "command object cs1 set (origin: struct(x: 5 mm, y: 0 mm, z: 0 mm))\n"
        "copy cs1\ncopy cs1 cs9\nfiles write all all.kob\n";
    const LogRun r = run_commands(dir, setup + "copy cs1\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_line(r.log, "ERROR: Object Copy_of_cs1 already exists. No creation!"));
    const std::string all = dir.read("all.kob");
    for (const char* name : {"cs1  coor_sys", "Copy_of_cs1  coor_sys", "cs9  coor_sys"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
    // One match for each of cs1, Copy_of_cs1 and cs9 proves that the values were copied, not only
    // the names. The 5 mm that was typed is written as 5.0 mm. Each search starts one character
    // after the last match, so no match is counted twice.
    std::size_t count = 0;
    for (std::size_t at = all.find("x: 5.0 mm"); at != std::string::npos; at = all.find("x: 5.0 mm", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    ScratchDir dir2;
    EXPECT_EQ(run_commands(dir2, setup + "copy cs1 /Y\nquit\n").exit_status, 0);
}

// A newly created object counts as unchanged, and setting a value marks it as changed. The check
// itself clears the mark, so the same question asked twice gets two different answers.
TEST(ObjectCommands, ChangeChecksAndClassLevels)
{
    ScratchDir dir;
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\ncommand object cs1 check_change\n"
                                  "command object cs1 set (origin: struct(x: 1 mm, y: 0 mm, z: 0 mm))\n"
                                  "command object cs1 check_change\ncommand object cs1 check_change\n"
                                  "command object cs1 level 1\ncommand object cs1 level 2\ncommand object cs1 level 0\n"
                                  "quit\n");
    // A level the class does not have is refused, and the run ends there.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(
        r.log, {"INFO: Object not changed!", "INFO: Object changed!", "INFO: Object not changed!",
                "INFO: Class name is coor_sys", "ERROR: Message from object cs1", "Illegal level specification",
                "Class coor_sys has the levels 1 to 1.", "Command file p.kmd line 7"}));
    // The log repeats each command that is run behind "ZORAL>", so the missing echo of the last
    // level command shows that the run stopped before it.
    EXPECT_FALSE(has_line(r.log, "ZORAL>command object cs1 level 0"));
}

// The comment contains the characters that close a comment. If they were written out as they are,
// the reader could take the comment as finished there and stumble over the rest of the text.
TEST(ObjectCommands, CommentWithEndMarkReadsBack)
{
    ScratchDir dir;
    // Everything is deleted before the file is read, so the object in the final listing can only
    // come from c.kob.
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\n"
                                  "command object cs1 set_comment odd */ text\n"
                                  "files write all c.kob\ncommand deleteall\nfiles read all c.kob\n"
                                  "browse objects\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(has_line(r.log, "ERROR: The kob-file has not been read!"));
    EXPECT_TRUE(has_line(r.log, "1    cs1                        coor_sys                 complete    (saved)"));
}

// The instance f2 is created like the others but not activated, so compute has to pass over it and
// go from f1 straight to f3.
TEST(FunctionInstances, ComputeRunsActiveInstancesInOrder)
{
    ScratchDir dir;
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\ncommand object cs2 create coor_sys\n"
                                  "command function f1 create get_coor_sys cs1\ncommand function f1 activate\n"
                                  "command function f2 create get_coor_sys cs1\n"
                                  "command function f3 create get_coor_sys cs2\ncommand function f3 activate\n"
                                  "command function f1 get_active\ncompute\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_line(r.log, "INFO: Function f1 is active"));
    // A held instance is run as the full command line it stands for, built from its target, its
    // class, its arguments and its name. The echo of that line in the log shows which instances
    // ran and in which order.
    EXPECT_TRUE(has_in_order(
        r.log, {"ZORAL>COMMAND OBJECT cs1 get_coor_sys () f1", "ZORAL>COMMAND OBJECT cs2 get_coor_sys () f3"}));
    EXPECT_FALSE(has_line(r.log, "ZORAL>COMMAND OBJECT cs1 get_coor_sys () f2"));
}

// The check before a command names, beside the missing object and the command that needs it, the
// object whose reference is the missing one: the object the user mends, however deep it lies.
TEST(FunctionInstances, TheGhostCheckNamesTheObjectThatRefersToTheGhost)
{
    struct Case {
        const char* name;
        std::string commands, report;
    };
    // In the first row the object of the command holds the bad reference itself; in the second cs1
    // refers to cs2 and only cs2 to the ghost, so cs2 has to be named. The rows also differ in the
    // command: one has the name f1, which the report shows, and the other has none, so the line
    // number alone identifies it.
    const Case cases[] = {
        {"the command's own object",
         "command object cs1 create coor_sys\ncommand object cs1 set (base: ref(nosuch))\n"
         "command object cs1 get_coor_sys () f1\n",
         " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
         " The missing object is nosuch which is needed by\n"
         " the get_coor_sys command f1 in line 3 of the kmd-file\n"
         " It is referenced by object cs1.\n \n"},
        {"an object the command's object refers to",
         "command object cs1 create coor_sys\ncommand object cs2 create coor_sys\n"
         "command object cs2 set (base: ref(nosuch))\ncommand object cs1 set (base: ref(cs2))\n"
         "command object cs1 get_coor_sys ()\n",
         " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
         " The missing object is nosuch which is needed by\n"
         " the get_coor_sys command in line 5 of the kmd-file\n"
         " It is referenced by object cs2.\n \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // A harmless calculation follows the refused command. The status must be 1 and the report
        // the only one, even though the file goes on.
        dir.write("p.kmd", c.commands + "calculate 6*7 dummy 0\n");
        const RunResult r = run_program(dir, {"p.kmd", "p.out", "p.log"});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(error_reports(r.out), c.report) << r.out;
    }
}

// A message without arguments, held as no command, needs its object as a held command would: a
// missing object its object reaches stops it before the class is asked, named with the message, the
// line (or, at the console, the object) and the object that refers to it. An analysis whose
// frequency object is missing is one.
TEST(FunctionInstances, AMessageWithoutArgumentsNamesTheMissingObjectItsObjectNeeds)
{
    const std::string analysis =
        "command object feed create circular_waveguide_section\n"
        "command object feed set (radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m)\n"
        "command object horn create combined_horn_section\n"
        "command object horn set (horn_sections : sequence(ref(feed)))\n"
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set (frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
        "output_file_name : \"horn1.edi\")\n";
    struct Case {
        const char* name;
        std::string commands, console, report;
    };
    // Builds the expected report from the three parts that vary: the missing object, the wording
    // for the command that needs it and the object with the reference. The rest is the same in
    // each row.
    const auto held = [](const std::string& missing, const std::string& needed_by, const std::string& referrer) {
        return " ERROR: No calculations - one of the objects needed is missing (ghost)!\n The missing object is " +
               missing + " which is needed by\n " + needed_by + "\n It is referenced by object " + referrer + ".\n \n";
    };
    // From a file the command is identified by its line. At the console there is no line to give,
    // so the object it was sent to stands there instead: "the get_modes command to horn1".
    const Case cases[] = {
        {"the analysis's frequency", analysis + "command object horn1 get_modes\n", "",
         held("f1", "the get_modes command in line 7 of the kmd-file", "horn1")},
        {"the analysis's frequency, at the console", analysis + "prompt\n", "command object horn1 get_modes\nquit\n",
         held("f1", "the get_modes command to horn1", "horn1")},
        {"an object the message's object refers to",
         "command object cs1 create coor_sys\ncommand object cs2 create coor_sys\n"
         "command object cs2 set (base: ref(nosuch))\ncommand object cs1 set (base: ref(cs2))\n"
         "command object cs1 get_coor_sys\n",
         "", held("nosuch", "the get_coor_sys command in line 5 of the kmd-file", "cs2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("t.kmd", c.commands + "calculate 6*7 dummy 0\n");
        // The second argument is what is typed at the console once the prompt command in the file
        // is reached. It is empty for the rows that fail while the file is still being read.
        const RunResult r = run_t_kmd(dir, c.console);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        std::string report = error_reports(r.out);
        // At the console the prompt stands in front of the first report line. Its 7 characters,
        // the blank included, are taken out so that one expected text serves both ways of entering
        // the command.
        if (const std::size_t prompt = report.find("ZORAL> "); prompt != std::string::npos)
            report.erase(prompt, 7);
        // Only the beginning is compared, since further reports may follow the first. A report
        // shorter than expected still fails, because substr then returns the shorter text.
        EXPECT_EQ(report.substr(0, c.report.size()), c.report) << r.out;
        // The analysis would name its results horn1.edi; together with the two checks for the
        // message text this shows that the command was stopped before the class took it up.
        EXPECT_FALSE(dir.exists("horn1.edi"));
        EXPECT_EQ(r.out.find("Get_modes message received"), std::string::npos) << r.out;
        EXPECT_EQ(dir.read("t.out").find("Get_modes message received"), std::string::npos);
    }
}

// The same ghost check, reached through compute: the command is held, so the report calls it
// "command f1" and gives no line number.
TEST(FunctionInstances, ComputeRefusesGhostsAnActiveCommandNeeds)
{
    ScratchDir dir;
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\ncommand object cs1 set (base: ref(nosuch))\n"
                                  "command function f1 create get_coor_sys cs1\ncommand function f1 activate\n"
                                  "browse ghosts\ncompute\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(
        has_in_order(r.log, {"2    nosuch                     coor_sys                 not existing", "End of list.",
                             "ERROR: No calculations - one of the objects needed is missing (ghost)!",
                             "The missing object is nosuch which is needed by", "command f1"}));
    EXPECT_FALSE(has_line(r.log, "((*) indicates ghost objects.)"));
    // This would be the heading of the calculation's output. Its absence shows that the refusal
    // came before any result was written.
    EXPECT_EQ(dir.read("p.out").find("Get coordinate system parameters"), std::string::npos);
}

// Reads a command file into held commands and writes them out again. A # line becomes the comment
// of the command after it, and a leading // makes a command inactive; both have to return in the
// same form.
TEST(CommandFile, ReadListWriteRoundTrip)
{
    ScratchDir dir;
    // There is no geo.kob in the directory, which does not matter: reading the command file only
    // takes its lines in and does not run them.
    const std::string w =
        "FILES READ ALL geo.kob\n#Placement of the feed\n"
        "COMMAND OBJECT cs1 get_coor_sys () far_1\n"
        "//COMMAND OBJECT cs2 get_coor_sys () modes_1\nQUIT\n";
    dir.write("w.kmd", w);
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\ncommand object cs2 create coor_sys\n"
                                  "files read kmd w.kmd\nbrowse functions all\ncommand function far_1 get_comment\n"
                                  "files write kmd_all back.kmd\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    // The first line, which reads the object file of a file written for submission, is not held,
    // and the reading says so with the line itself.
    EXPECT_TRUE(has_in_order(
        r.log, {"MESSAGE: Line 1 of KMD-file w.kmd is not held: it reads the object file the",
                "commands were written for", "FILES READ ALL geo.kob", "",
                "MESSAGE: The functions are:", "1    far_1                      get_coor_sys             compl./act.",
                "2    modes_1                    get_coor_sys             compl./inact.", "End of list",
                "INFO: Object/function far_1 comment -", "Placement of the feed", "--- end of comment --"}));
    // All of the file after its first line must come back, comment and // included. The first line
    // was not held, so it cannot be written again.
    EXPECT_EQ(trimmed_lines(dir.read("back.kmd")), w.substr(w.find('\n') + 1));
}

// The object and the instance have names so long that their command does not fit on one line.
// Written files must wrap such a command and readers must join it again, both for an active and an
// inactive instance.
TEST(CommandFile, LongLinesWrapAndReadBack)
{
    ScratchDir dir;
    const std::string setup = "command object coordinate_system_with_a_long_name_01 create coor_sys\n";
    // The marks %&% in the comment separate its lines, so one%&%two%&%three is written as three #
    // lines and later read back as three lines.
    const LogRun r =
        run_commands(dir, setup +
                              "command function instance_with_a_rather_long_name_for_wrapping create "
                              "get_coor_sys coordinate_system_with_a_long_name_01\n"
                              "command function instance_with_a_rather_long_name_for_wrapping activate\n"
                              "command function instance_with_a_rather_long_name_for_wrapping set_c one%&%two%&%three\n"
                              "files write kmd_all long.kmd\n"
                              "command function instance_with_a_rather_long_name_for_wrapping deactivate\n"
                              "files write kmd_all inactive.kmd\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    // A trailing & says that the command goes on in the next line. Here it separates the
    // instance's name from the rest of the command.
    EXPECT_EQ(trimmed_lines(dir.read("long.kmd")),
              "#one\n#two\n#three\n"
              "COMMAND OBJECT coordinate_system_with_a_long_name_01 get_coor_sys ()  &\n"
              "instance_with_a_rather_long_name_for_wrapping\nQUIT\n");
    // Indexes 0 to 2 are the comment lines, 3 is the first line of the command and 4 its
    // continuation. The continuation needs its own //, or its text would stand in the file as an
    // active line.
    EXPECT_EQ(lines(dir.read("inactive.kmd"))[4].substr(0, 2), "//");
    // Two reads follow each other in one run, and both hold the same instance name. The second
    // listing again starts at number 1 and the run ends well, so the second file's version has
    // taken the place of the first.
    const LogRun back = run_commands(dir, setup +
                                              "files read kmd long.kmd\nbrowse functions all\n"
                                              "command function instance_with_a_rather_long_name_for_wrapping get_c\n"
                                              "files read kmd inactive.kmd\nbrowse functions all\nquit\n");
    EXPECT_EQ(back.exit_status, 0);
    // Names too long for the column are cut to 23 characters and three dots, 26 in all. With the 5
    // characters before the name and one blank after it, the class still starts at index 32, as in
    // the other listings.
    EXPECT_TRUE(
        has_in_order(back.log, {"1    instance_with_a_rather_... get_coor_sys             compl./act.", "one", "two",
                                "three", "1    instance_with_a_rather_... get_coor_sys             compl./inact."}));
}

// A command without a name gets one made of Cmd_ and a number. The number has to lie above those
// used in the file itself, or the made-up name could collide with one that the file gives.
TEST(CommandFile, UnnamedCommandsGetNumbersAboveTheFilesOwn)
{
    ScratchDir dir;
    // Cmd_7 is a name written in the file, so the unnamed second line becomes Cmd_8. That line
    // also uses the short form CO OB, which is written back in full.
    dir.write("n.kmd", "COMMAND OBJECT cs1 get_coor_sys () Cmd_7\nCO OB cs1 get_coor_sys ()\nQUIT\n");
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\nfiles read kmd n.kmd\n"
                                  "browse functions all\nfiles write kmd_all m.kmd\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_line(r.log, "2    Cmd_8                      get_coor_sys             compl./act."));
    // An automatic name is not written back: the command reads back unnamed.
    EXPECT_EQ(trimmed_lines(dir.read("m.kmd")),
              "COMMAND OBJECT cs1 get_coor_sys () Cmd_7\nCOMMAND OBJECT cs1 get_coor_sys ()\nQUIT\n");
}

// A command file may hold messages to objects; a command to a function is of another kind and ends
// the reading with an error. This is stricter than the treatment of a leading FILES READ ALL,
// which is only reported as not held.
TEST(CommandFile, ActiveLineOfAnotherKindStopsReading)
{
    ScratchDir dir;
    dir.write("bad.kmd", "COMMAND OBJECT cs1 get_coor_sys () a1\nCOMMAND FUNCTION f1 activate\nQUIT\n");
    const LogRun r = run_commands(dir, "command object cs1 create coor_sys\nfiles read kmd bad.kmd\n");
    EXPECT_EQ(r.exit_status, 1);
    // The line number is padded on the left, so the blanks before the 2 are part of the expected
    // text.
    EXPECT_TRUE(has_line(r.log, "ERROR: Illegal command in line    2 of KMD-file bad.kmd"));
}

// Reordering moves commands to new positions while objects keep track of the commands that refer
// to them. Both sides have to agree afterwards, or a reference listing or a delete would hit the
// wrong command.
TEST(FunctionInstances, ReorderKeepsObjectsPointingAtTheRightCommand)
{
    ScratchDir dir;
    // Only c and a are named, so they come first in that order and b, which is not named, follows.
    // It moves from position 2 to 3, and b is the command whose reference to cs2 is then followed.
    const LogRun r =
        run_commands(dir,
                     "command object cs1 create coor_sys\ncommand object cs2 create coor_sys\n"
                     "command function a create get_coor_sys cs1\n"
                     "command function b create get_coor_sys cs2\n"
                     "command function c create get_coor_sys cs1\n"
                     "command reorder_functions c a\nbrowse functions all\n"
                     "browse references to cs2\ncommand function b delete\nbrowse references to cs2\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has_in_order(r.log, {"1    c                          get_coor_sys             incompl./inact.",
                                     "2    a                          get_coor_sys             incompl./inact.",
                                     "3    b                          get_coor_sys             incompl./inact."}));
    // The row shows b at its new number 3. Once b is deleted, cs2 has no reference left; a link
    // still held under the old position would show up here.
    EXPECT_TRUE(has_in_order(
        r.log, {"F 3    b                          get_coor_sys", "MESSAGE: Object cs2 is not referenced!"}));
}

TEST(ObjectCommands, AttributePathsReadAndSetOneValue)
{
    ScratchDir dir;
    // Elements count from 1: frequency_list(2) of 1, 2 and 3 GHz is 2 GHz. The last command asks
    // for element 99 of 3, which fails and gives the run its status 1; cs1.kob is written before
    // that, so it can still be checked.
    const LogRun r = run_commands(dir,
                                  "command object cs1 create coor_sys\n"
                                  "command object cs1 set (origin: struct(x: 12.5 mm, y: 0 mm, z: 0 mm))\n"
                                  "command object cs1 getpath origin(x)\n"
                                  "command object cs1 setpath origin(y) 20 mm\n"
                                  "command object cs1 getpath origin(y)\n"
                                  "command object fl create frequency\n"
                                  "command object fl set (frequency_list: sequence(1 GHz, 2 GHz, 3 GHz))\n"
                                  "command object fl getsize frequency_list\n"
                                  "command object fl getpath frequency_list(2)\n"
                                  "files write object cs1 cs1.kob\n"
                                  "command object fl getpath frequency_list(99)\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(r.log, {"INFO: 12.5 mm", "INFO: Updated: 20.0 mm", "INFO: 20.0 mm", "INFO: Size: 3",
                                     "INFO: 2.0 GHz", "ERROR: error"}));
    // The value set through the path has to be in the object itself, not only in the answer to
    // getpath.
    EXPECT_NE(dir.read("cs1.kob").find("y: 20.0 mm"), std::string::npos);
}

// The mark (saved) says that an object agrees with its own object file. Reading sets it and
// importing does not; a temporary or a submission file leaves it as it was, and only an ordinary
// write sets it.
TEST(ObjectFiles, SavedMarksFollowHowObjectsWereReadAndWritten)
{
    ScratchDir dir;
    dir.write("x.kob", kForwardAndForeign);
    // The object b is read before a, so b is number 1 here, the reverse of the order in x.kob. The
    // three listings come after the two reads, after the temporary and submission writes, and
    // after the ordinary write of a.
    const LogRun r = run_commands(dir,
                                  "files read object b x.kob\nfiles import object a x.kob\nbrowse objects\n"
                                  "files write temp a t.kob\nfiles write submit_all s.kob\nbrowse objects\n"
                                  "files write object a o.kob\nbrowse objects\nquit\n");
    EXPECT_EQ(r.exit_status, 0);
    const std::string b_saved = "1    b                          coor_sys                 complete    (saved)";
    const std::string a_unsaved = "2    a                          coor_sys                 complete    (unsaved)";
    const std::string a_saved = "2    a                          coor_sys                 complete    (saved)";
    // Two rows for each of the three listings. The mark of a changes only in the last one, so
    // neither t.kob nor s.kob counted as saving it.
    EXPECT_TRUE(has_in_order(r.log, {b_saved, a_unsaved, b_saved, a_unsaved, b_saved, a_saved}));
    EXPECT_NE(dir.read("t.kob").find("ref(b)"), std::string::npos);
    EXPECT_NE(dir.read("s.kob").find("b  coor_sys"), std::string::npos);
}

// A held line that is no command a file may hold is not run: the compute that would run it is
// refused whole, none of its lines run; the same compute without it runs the line a file may hold.
TEST(FunctionInstances, HeldLinesRunOnlyIfTheyAreCommandsAFileMayHold)
{
    // A held line that is allowed, kept apart so that it can be run with and without the refused
    // one beside it.
    const std::string held_read =
        "command function g2 create general\n"
        "command function g2 set (command_string: \"FILES READ ALL x.kob\")\n"
        "command function g2 activate\n";
    ScratchDir dir;
    dir.write("x.kob", kForwardAndForeign);
    const LogRun r = run_commands(dir,
                                  "command function g1 create general\n"
                                  "command function g1 set (command_string: \"system touch pwned.txt\")\n"
                                  "command function g1 activate\n" +
                                      held_read + "compute\nbrowse objects\nquit\n");
    // The touch command would have created this file, so its absence shows that the line was not
    // passed to the system.
    EXPECT_FALSE(dir.exists("pwned.txt"));
    EXPECT_TRUE(has_line(r.log, "ERROR: Command g1 not submitted - not a held command: system touch pwned.txt"));
    // The line held by g2 is allowed, but it is active in the same compute as g1 and must not run
    // either.
    EXPECT_FALSE(has_line(r.log, "ZORAL>FILES READ ALL x.kob"));
    EXPECT_EQ(r.exit_status, 1);

    // The second run has its own directory and leaves g1 out. Since g2 now runs and reads its
    // objects, the refusal above was caused by g1 and not by the form of g2.
    ScratchDir alone;
    alone.write("x.kob", kForwardAndForeign);
    const LogRun ok = run_commands(alone, held_read + "compute\nbrowse objects\nquit\n");
    EXPECT_TRUE(has_line(ok.log, "ZORAL>FILES READ ALL x.kob"));
    EXPECT_TRUE(has_line(ok.log, "1    a                          coor_sys                 complete    (saved)"));
    EXPECT_EQ(ok.exit_status, 0);
}

// A compute that names a held command that does not exist runs none of those it names.
TEST(FunctionInstances, AComputeOfAMissingCommandRunsNone)
{
    ScratchDir dir;
    dir.write("x.kob", kForwardAndForeign);
    const LogRun r = run_commands(dir,
                                  "command function g2 create general\n"
                                  "command function g2 set (command_string: \"FILES READ ALL x.kob\")\n"
                                  "command function g2 activate\ncompute g2 nosuch\nbrowse objects\nquit\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(r.log, {"ZORAL>compute g2 nosuch", "ERROR: Function nosuch does not exist!", "",
                                     " The run failed at line 4 of p.kmd; the lines after it were not run."}));
    // The command g2 exists and is named first. It would have run before nosuch was looked up if
    // the names were not all checked beforehand.
    EXPECT_FALSE(has_line(r.log, "ZORAL>FILES READ ALL x.kob"));
}

// A held command may be made before the object it works on: the object's name is a ghost of the
// function's class that the object's create fills, typed or read from a command file alike. Run while
// the object is still a ghost, the command fails naming it and writes nothing. A target that is an
// object of another class, or no name at all, is still refused when the command is made.
TEST(FunctionInstances, AHeldCommandMayComeBeforeItsObject)
{
    const std::string feed =
        "command object feed create circular_waveguide_section\n"
        "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n";
    const std::string held =
        "command function c1 create export_step feed\n"
        "command function c1 set ( output_file_name : \"feed.stp\", tolerance : 0.01 mm )\n"
        "command function c1 activate\n";
    // While feed is missing, the listing shows horn_section, the class that export_step expects of
    // its target. The object made later is a circular_waveguide_section, which is accepted in its
    // place; a coor_sys is not.
    const std::string ghost_listed = "1    feed                       horn_section             not existing";
    struct Row {
        const char* what;
        std::string commands;
        int exit_status;
        bool written;                  // feed.stp
        std::vector<std::string> log;  // in order
    };
    const Row rows[] = {
        {"typed before the object, run after it is made",
         held + "browse ghosts\n" + feed + "browse ghosts\ncompute\nquit\n",
         0,
         true,
         {ghost_listed, "INFO: No ghost objects found.", "ZORAL>compute"}},
        {"typed before the object, run while it is a ghost",
         held + "compute\n" + feed + "quit\n",
         1,
         false,
         {"ERROR: Object feed does not exist!",
          " The run failed at line 4 of p.kmd; the lines after it were not run."}},
        {"read from a command file before the object",
         "files read kmd k.kmd\nbrowse ghosts\n" + feed + "compute\nquit\n",
         0,
         true,
         {ghost_listed, "ZORAL>compute"}},
        {"a target of another class",
         "command object feed create coor_sys\ncommand function c1 create export_step feed\nquit\n",
         1,
         false,
         {"Illegal reference from", "object/function c1", "to object feed", "classes are incompatible"}},
        {"a target that is no name",
         "command function c1 create export_step 1feed\nquit\n",
         1,
         false,
         {"Illegal target object name: 1feed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        // Written for each row to keep the loop simple; only the row that reads k.kmd makes use of
        // it.
        dir.write("k.kmd",
                  "COMMAND OBJECT feed export_step ( output_file_name : \"feed.stp\", tolerance : 0.01 mm ) c1\n");
        const LogRun r = run_commands(dir, row.commands);
        EXPECT_EQ(r.exit_status, row.exit_status);
        EXPECT_TRUE(has_in_order(r.log, row.log)) << dir.read("p.log");
        // Checked in both directions: the rows that succeed must have exported the file, and the
        // failing ones must not have left one behind.
        EXPECT_EQ(dir.exists("feed.stp"), row.written);
    }
}
