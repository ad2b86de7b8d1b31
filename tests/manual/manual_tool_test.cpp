// manual_tool_test.cpp — the generator of the class and function sections: what it takes from the
// class definitions into each section, and the builds it fails.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

using zoral_test::has;

// A family of two classes and a function, with every kind of attribute the tables describe.
const char* kDefinitions =
    "class gadget root\n"
    "3\n"
    "origin                          _ struct\n"
    "2\n"
    "x                               _ generic\n"
    "unit                            _ 0.0\n"
    "length                          _ m\n"
    "y                               _ generic\n"
    "unit\n"
    "length                          _ mm\n"
    "mode                            _ generic\n"
    "item                            _ fast slow\n"
    "base                            _ generic\n"
    "reference                       _ gadget blank\n"
    "class widget gadget\n"
    "4\n"
    "points                          _ table\n"
    "2\n"
    "*\n"
    "real\n"
    "real\n"
    "parts                           _ sequence _ 0\n"
    "generic\n"
    "reference                       _ gadget\n"
    "report                          _ generic _ file\n"
    "string                          _ widget.txt\n"
    "count                           _ generic\n"
    "real                            _ 3.0\n"
    "function spin gadget\n"
    "1\n"
    "turns                           _ generic\n"
    "real\n";

// One outcome of the tool, gathered after it has ended. The status stays -1 unless the shell
// exited normally, so that value never looks like a pass (0) or a refusal (1).
struct ToolRun {
    int status = -1;
    std::string errors, classes, functions;
    // Holds the text of gadget_1 and then turn, but a file that was not produced is skipped, not
    // kept as an empty entry. An index therefore means something only once the size has been
    // checked.
    std::vector<std::string> examples;
};

// Runs the tool in dir on the definitions and the given .manual texts (name -> text).
// unwritten names a .manual file that is given to the tool but does not exist.
ToolRun run_tool(const zoral_test::ScratchDir& dir, const std::vector<std::pair<std::string, std::string>>& texts,
                 const std::string& manual_text = "", const std::string& unwritten = "")
{
    // The name matters beyond the command line: the expected refusal for gizmo quotes defs.idl.
    dir.write("defs.idl", kDefinitions);
    // All file names are relative and resolve through the cd in the full command below. This is
    // also why the expected messages can cite bare names such as gadget.manual:13.
    std::string command = std::string(MANUAL_TOOL) +
                          " --idl defs.idl --classes classes.ms --functions functions.ms"
                          " --examples examples";
    // An empty text leaves --text out altogether; it does not pass an empty main.ms.
    if (!manual_text.empty()) {
        dir.write("main.ms", manual_text);
        command += " --text main.ms";
    }
    command += " --manual";
    // The vector's order is the order of the fragments on the command line. The duplicate case
    // relies on it: widget.manual comes before more.manual, and the message names the later one as
    // the offender.
    for (const auto& [name, text] : texts) {
        dir.write(name, text);
        command += " " + name;
    }
    if (!unwritten.empty())
        command += " " + unwritten;
    // The quotes keep a directory with spaces in one shell word. The && stops the tool from
    // running elsewhere if cd fails, and the redirections are opened after cd, so both logs land
    // in the scratch directory.
    const std::string full = "cd '" + dir.path().string() + "' && " + command + " > stdout.txt 2> stderr.txt";
    ToolRun r;
    const int raw = std::system(full.c_str());
    // std::system returns a wait status, not the exit code itself, so it has to be unpacked before
    // it can be compared with 0 or 1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.errors = dir.read("stderr.txt");
    r.classes = dir.read("classes.ms");
    r.functions = dir.read("functions.ms");
    // Only these two names are collected: the first unnamed block of gadget and the block named
    // turn. Any other example file has to be looked for with dir.exists.
    for (const char* name : {"gadget_1", "turn"})
        if (dir.exists(std::string("examples/") + name + ".kmd"))
            r.examples.push_back(dir.read(std::string("examples/") + name + ".kmd"));
    return r;
}

const char* kGadgetText =
    ".\\\" comment before the first block\n"
    ".CL gadget\n"
    "A gadget.\n"
    ".Cs\n"
    "command object g create gadget\n"
    "command object g set ( mode : fast, origin : struct( x : 1 \\e mm ) )\n"
    ".Ce\n"
    ".FN spin\n"
    "Spins it.\n"
    ".Cs turn\n"
    "command object g spin ( turns : 2 )\n"
    ".Ce\n";
const char* kWidgetText = ".CL widget\nA widget.\n.Cs text\nnot a command file\n.Ce\n";

}  // namespace

TEST(ManualTool, SectionsCarryHeadingTableAndTextOfEveryClassAndFunction)
{
    const zoral_test::ScratchDir dir("zoral_manual_tool_ok_");
    const ToolRun r = run_tool(dir, {{"gadget.manual", kGadgetText}, {"widget.manual", kWidgetText}});
    ASSERT_EQ(r.status, 0) << r.errors;
    // Classes in file order, each with its parent; the hand-written text follows the table.
    const std::size_t gadget = r.classes.find(".CL gadget root\n"), widget = r.classes.find(".CL widget gadget\n");
    // These two checks must stop the test. npos is the largest size_t, so with widget missing the
    // order check below would still hold.
    ASSERT_NE(gadget, std::string::npos) << r.classes;
    ASSERT_NE(widget, std::string::npos) << r.classes;
    EXPECT_LT(gadget, widget);
    // Both searches start at gadget's heading, so that a match from an earlier section cannot
    // count.
    EXPECT_LT(r.classes.find(".TE\n", gadget), r.classes.find("A gadget.", gadget)) << r.classes;
    // Structure members indented below their structure; unit series, unit and default.
    EXPECT_TRUE(has(r.classes, "origin@T{\nstructure\nT}@@\n")) << r.classes;
    // In the expected rows @ separates the columns and T{ T} encloses a cell. The default 0.0 with
    // unit m becomes "0 m", while y below has a unit but no default and so reads as required.
    EXPECT_TRUE(has(r.classes, "\\0\\0x@T{\nreal with unit\nT}@T{\nlength\nT}@0 m\n")) << r.classes;
    EXPECT_TRUE(has(r.classes, "\\0\\0y@T{\nreal with unit\nT}@T{\nlength (mm)\nT}@\\fIrequired\\fP\n")) << r.classes;
    // An item list, a reference that may be blank and an optional sequence need no value.
    EXPECT_TRUE(has(r.classes, "mode@T{\none of: fast slow\nT}@@\n")) << r.classes;
    EXPECT_TRUE(has(r.classes, "base@T{\nreference to a gadget, may be blank\nT}@@\n")) << r.classes;
    // The * in the definition stands for any number of rows. The expected text ends at the
    // description, so the unit and default cells of this row are not compared.
    EXPECT_TRUE(has(r.classes, "points@T{\ntable of any number of rows, 2 columns: real real\nT}")) << r.classes;
    EXPECT_TRUE(has(r.classes, "parts@T{\nsequence of reference to a gadget, may be empty\nT}@@\n")) << r.classes;
    EXPECT_TRUE(has(r.classes, "report@T{\nfile name\nT}@@\"widget.txt\"\n")) << r.classes;
    // The default is written 3.0 in the definitions and appears as 3 in the table.
    EXPECT_TRUE(has(r.classes, "count@T{\nreal\nT}@@3\n")) << r.classes;
    // Functions with their class and arguments.
    EXPECT_TRUE(has(r.functions, ".FN spin gadget\n")) << r.functions;
    EXPECT_TRUE(has(r.functions, "turns@T{\nreal\nT}@@\\fIrequired\\fP\n")) << r.functions;
    EXPECT_TRUE(has(r.functions, "Spins it.")) << r.functions;
    // Examples: an unnamed block is a file of its own with the escapes undone; "text" is not one.
    ASSERT_EQ(r.examples.size(), 2u);
    // The manual source holds \e, which has to reach the command file as a single backslash.
    EXPECT_EQ(r.examples[0],
              "command object g create gadget\ncommand object g set ( mode : fast, origin : struct( x : 1 \\ mm ) )\n");
    EXPECT_EQ(r.examples[1], "command object g spin ( turns : 2 )\n");
    EXPECT_FALSE(dir.exists("examples/widget_1.kmd"));
}

TEST(ManualTool, ExamplesOfOneNameJoinAcrossTheManual)
{
    const zoral_test::ScratchDir dir("zoral_manual_tool_join_");
    // Both fragments are passed although only turn matters, because a class without its text would
    // fail the build.
    const ToolRun r =
        run_tool(dir, {{"gadget.manual", kGadgetText}, {"widget.manual", kWidgetText}}, "text\n.Cs turn\nquit\n.Ce\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The manual's own text is read first, then the class texts.
    EXPECT_EQ(dir.read("examples/turn.kmd"), "quit\ncommand object g spin ( turns : 2 )\n");
}

// One faulty input and the message it must provoke. An empty unwritten means that no missing file
// is named.
struct RefusedCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> texts;
    const char* unwritten;
    const char* message;
};

TEST(ManualTool, RefusesABuildThatWouldShipAClassOrFunctionWithoutItsText)
{
    // Each case departs from the accepted pair of fragments in one respect, so the refusal can be
    // traced to that fault. The second, for instance, keeps both classes and drops only the .FN
    // block.
    const RefusedCase cases[] = {
        {"class without text", {{"gadget.manual", kGadgetText}}, "", "class widget has no manual text"},
        {"function without text",
         {{"gadget.manual", ".CL gadget\nA.\n"}, {"widget.manual", kWidgetText}},
         "",
         "function spin has no manual text"},
        {"fragment without its file",
         {{"gadget.manual", kGadgetText}, {"widget.manual", kWidgetText}},
         "absent.manual",
         "absent.manual: cannot be read"},
        {"text for an unknown class",
         {{"gadget.manual", std::string(kGadgetText) + ".CL gizmo\nB.\n"}, {"widget.manual", kWidgetText}},
         "",
         "gadget.manual:13: gizmo is not a class of defs.idl"},
        {"two texts for one class",
         {{"gadget.manual", kGadgetText}, {"widget.manual", kWidgetText}, {"more.manual", ".CL widget\nAgain.\n"}},
         "",
         "more.manual:1: widget already has its text at widget.manual:1"},
        {"text before the first block",
         {{"gadget.manual", std::string("stray\n") + kGadgetText}, {"widget.manual", kWidgetText}},
         "",
         "gadget.manual:1: text before the first .CL or .FN line"},
        {"code block left open",
         {{"gadget.manual", kGadgetText}, {"widget.manual", ".CL widget\n.Cs\nx\n"}},
         "",
         "widget.manual: code block not closed by .Ce"},
        {"request inside an example",
         {{"gadget.manual", kGadgetText}, {"widget.manual", ".CL widget\n.Cs\n.ft B\n.Ce\n"}},
         "",
         "widget.manual:3: a request inside a command-file example"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the check for classes.ms independent of the cases
        // before it.
        const zoral_test::ScratchDir dir("zoral_manual_tool_refused_");
        const ToolRun r = run_tool(dir, c.texts, "", c.unwritten);
        // Exactly 1 is required, not just any failure, so a crash does not count as a refusal.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.errors, c.message)) << r.errors;
        EXPECT_FALSE(dir.exists("classes.ms")) << "a refused build leaves no generated section";
    }
}
