// navigator_e2e_test.cpp — the navigator's category file read by zoral-analysis at the console:
// a file with more rows than the category table holds says which of its lines are not used, and
// so does the table the GUI sends.
#include "analysis_run.h"
#include "gui_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zoral_test;

namespace {

// A row of NAV_CLS_TAB.DAT: the text in columns 1-76, its child-row count in columns 77-79.
std::string row(const std::string& text, int children)
{
    std::string line = text;
    line.resize(76, ' ');
    std::string count = std::to_string(children);
    return line + std::string(3 - count.size(), ' ') + count + "\n";
}

// The tree the console writes to the out file: the lines from the category row on.
std::vector<std::string> tree_lines(const std::string& out)
{
    std::vector<std::string> all = lines(out), tree;
    bool in_tree = false;
    for (const std::string& l : all) {
        in_tree = in_tree || l.rfind(" Geometrical Objects", 0) == 0;
        if (in_tree && l.rfind(" Total time", 0) == 0)
            break;
        if (in_tree)
            tree.push_back(l);
    }
    return tree;
}

}  // namespace

TEST(NavigatorTable, RowsPastTheTableAreNamedAndTheRestIsUsed)
{
    struct Case {
        int filler;                        // leaf rows after the category and its two classes
        std::vector<std::string> warning;  // the whole report on the screen, none when empty
    };
    // Line 1 holds the top-level count; rows 1 to 500 are lines 2 to 501.
    const Case cases[] = {
        {495, {}},  // 500 rows: the table is full and nothing is left out
        {496,
         {" WARNING: The category table holds 500 rows: line 502 of NAV_CLS_TAB.DAT and the",
          " lines after it are not used", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filler);
        ScratchDir dir;
        // Two top-level rows: the first with the classes and the fillers, the second with one class,
        // whose row is row 501 in the second case.
        std::string table =
            "  2\n" + row("Geometrical Objects", 2 + c.filler) + row("coor_sys", 0) + row("frequency", 0);
        for (int k = 0; k < c.filler; ++k)
            table += row("filler_" + std::to_string(k), 0);
        table += row("Frequencies", 1) + row("frequency_range", 0);
        dir.write("NAV_CLS_TAB.DAT", table);
        dir.write("t.kmd",
                  "command object c create coor_sys\n"
                  "command object f create frequency_range\n"
                  "navigate project\n"
                  "quit\n");
        const RunResult r = run_program(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 0) << r.out;
        std::vector<std::string> screen = lines(r.out);
        std::vector<std::string> warning;
        for (std::size_t i = 0; i < screen.size(); ++i)
            if (screen[i].rfind(" WARNING:", 0) == 0)
                warning.assign(screen.begin() + static_cast<long>(i),
                               screen.begin() + static_cast<long>(std::min(i + 3, screen.size())));
        EXPECT_EQ(warning, c.warning) << r.out;
        // The rows that fit are used as before; an object whose row was left out is one of the
        // other objects.
        const std::vector<std::string> expected =
            c.warning.empty()
                ? std::vector<std::string>{" Geometrical Objects (fixed)",
                                           "   coor_sys (class)",
                                           "     c (complete)",
                                           " Frequencies (fixed)",
                                           "   frequency_range (class)",
                                           "     f (incomplete)"}
                : std::vector<std::string>{" Geometrical Objects (fixed)", "   coor_sys (class)", "     c (complete)",
                                           " Other objects (fixed)", "   f (incomplete)"};
        EXPECT_EQ(tree_lines(dir.read("t.out")), expected) << dir.read("t.out");
    }
}

// The GUI's table, to which the command rows are added: rows that do not fit are not used, and the
// reply to "set_navigator" says which before its "ok".
TEST(NavigatorTable, RowsPastTheTableFromTheGuiAreNamed)
{
    const std::string data =
        "WARNING: The category table holds 500 rows: the rows of the set_navigator data after "
        "row 500 are not used";
    const std::string commands = "The category table holds 500 rows: the command rows after row 500 are not used";
    const auto line = [](const std::string& text) { return dbl(static_cast<double>(text.size())) + text + dbl(0); };
    struct Case {
        int rows;
        std::string reply;
    };
    const Case cases[] = {
        {400, record("ok")},  // the command rows fit behind the GUI's rows
        {500, record("warning") + line("WARNING: " + commands) + record("ok")},
        {501, record("warning") + line(data) + line("WARNING: " + commands) + record("ok")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ScratchDir dir;
        GuiPeer gui;
        gui.start(dir.path());
        ASSERT_TRUE(gui.accept());
        gui.send(std::filesystem::path(zoral_test::program()).parent_path().string());
        ASSERT_EQ(gui.receive(), record("ok"));
        ASSERT_EQ(gui.ask("data_mode"), record("ok"));
        std::string message = record("set_navigator") + dbl(c.rows);
        for (int k = 0; k < c.rows; ++k) {
            const std::string text = "class_" + std::to_string(k);
            message += dbl(static_cast<double>(text.size())) + text + dbl(0) + dbl(0);
        }
        EXPECT_EQ(gui.ask(message), c.reply);
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        gui.send("quit");
        EXPECT_EQ(gui.receive(), record("ok"));
        EXPECT_EQ(gui.wait_exit(), 0);
    }
}
