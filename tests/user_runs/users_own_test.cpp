// users_own_test.cpp — what is the user's stays the user's: a command held under a name never takes
// the user's function instance of that name, a set the class refuses leaves the object as it was
// (written, it reads back), and a reference never makes an object under a name no object may have.
// zoral-analysis is driven by command files and at its console; whole screens and files compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

using namespace zoral_test;

namespace {

RunResult run_here(const ScratchDir& dir, const std::string& console = "")
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.stdin_text = console;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    return run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
}

// The screen from the core count on, without the closing total time (at the console it follows
// the last prompts on their line).
std::vector<std::string> run_screen(const std::string& text)
{
    std::vector<std::string> screen = lines_after(text, " ZORAL found ");
    if (!screen.empty())
        if (const std::size_t at = screen.back().find(" Total time was "); at != std::string::npos)
            screen.back().erase(at);
    return screen;
}

const std::vector<std::string> kKeepmeListed = {
    " No.  Name                       Class                    Status",
    " ------------------------------------------------------------------------------",
    " 1    keepme                     get_coor_sys             compl./act.",
    " End of list",
};

}  // namespace

// A message with arguments from a command file is held under the name written after it while the
// reference check runs. The user's own instance of that name (loaded from a command file) is not
// taken for it: the creation refuses the name and the command is not run. Under a name of its own,
// or at the console (where nothing is held), the command runs and the user's instance stays.
TEST(NamedCommands, AHeldCommandNeverTakesTheUsersInstanceOfItsName)
{
    struct Row {
        const char* what;
        std::string commands;  // after keepme is loaded
        std::string console;
        int exit_status;
        std::vector<std::string> screen;  // in this order
    };
    const std::string line = "command object c1 get_coor_sys ( base : ref(c0) )";
    const Row rows[] = {
        {"command file, the user's name",
         line + " keepme\nbrowse functions all\nquit\n",
         "",
         1,
         {" ERROR: Duplicate command names!", " A command named keepme", " has already been loaded.", " "}},
        {"command file, a name of its own", line + " other\nbrowse functions all\nquit\n", "", 0, kKeepmeListed},
        {"console, the user's name", "prompt\n", line + " keepme\nbrowse functions all\nquit\n", 0, kKeepmeListed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_named_command_");
        dir.write("k.kmd", "COMMAND OBJECT c1 get_coor_sys () keepme\n");
        dir.write("t.kmd",
                  "command object c0 create coor_sys\ncommand object c1 create coor_sys\nfiles read kmd k.kmd\n" +
                      row.commands);
        const RunResult r = run_here(dir, row.console);
        EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
        EXPECT_TRUE(has_in_order(run_screen(r.out), row.screen));
        EXPECT_FALSE(has(r.out, "No functions found!")) << r.out;
    }
}
