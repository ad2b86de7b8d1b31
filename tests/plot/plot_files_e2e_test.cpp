// plot_files_e2e_test.cpp — zoral-analysis refusing a plot request it cannot carry out: a plot file
// it cannot read or write (the report tells a missing file, an unreadable one and one that cannot
// be written apart, names the file with the reason, and leaves nothing behind) and a plot
// coordinate system that is no object.
#include <gtest/gtest.h>

#include <filesystem>

#include "plot_support.h"

namespace {

using namespace plot_test;
using zoral_test::ScratchDir;

// The lines of the first error report on the screen, from its heading to the command-file line.
std::vector<std::string> first_error(const std::string& screen)
{
    // The flag turns on at the heading and stays on, and a line is pushed before the end test, so
    // the heading and the command-file line both belong to the result. Without a heading the
    // result is empty; without a command-file line after it, it runs to the end of the screen.
    const std::vector<std::string> all = zoral_test::lines(screen);
    std::vector<std::string> report;
    bool in = false;
    for (const std::string& l : all) {
        if (!in && l.find("ERROR: Message from object") != std::string::npos)
            in = true;
        if (in)
            report.push_back(l);
        if (in && l.find("Command file t.kmd line") != std::string::npos)
            break;
    }
    return report;
}

// The whole first report is compared, leading spaces included, so both the wording and the order
// of its lines are fixed here.
TEST(PlotFiles, AFileThatCannotBeReadOrWrittenIsNamedWithItsReason)
{
    struct Case {
        const char* what;
        const char* file;
        // The plot command given to ps. The adding commands have to read the file first and the
        // get ones open it for writing, which decides the kind of report expected.
        const char* word;
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"adding to a file that is not there",
         "none.xyz",
         "add_xyz_plot",
         {" ERROR: Message from object ps", " file does not exist",
          " Cannot read the plot file (No such file or directory): none.xyz", " Command file t.kmd line 10"}},
        {"adding to a folder",
         "folder.xyz",
         "add_xyz_plot",
         {" ERROR: Message from object ps", " The file cannot be opened to read on, ICODE=21",
          " Cannot read the plot file (Is a directory): folder.xyz", " Command file t.kmd line 10"}},
        {"adding DXF entities to a folder",
         "folder.xyz",
         "obsolete_add_dxf_plot",
         {" ERROR: Message from object ps", " The file cannot be opened to read on, ICODE=21",
          " Cannot read the plot file (Is a directory): folder.xyz", " Command file t.kmd line 10"}},
        {"writing into a folder that is not there",
         "nodir/p.xyz",
         "get_xyz_plot",
         {" ERROR: Message from object ps", " The file cannot be opened for writing",
          " Cannot open file nodir/p.xyz: No such file or directory", " Command file t.kmd line 10"}},
        {"writing over a folder",
         "folder.xyz",
         "get_ogl_plot",
         {" ERROR: Message from object ps", " The file cannot be opened for writing",
          " Cannot open file folder.xyz: Is a directory", " Command file t.kmd line 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // Three of the cases give this folder as their plot file. The folder nodir is deliberately
        // not made, as its case needs the path to be missing.
        std::filesystem::create_directory(dir.path() / "folder.xyz");
        const CommandRun r = run_commands(
            dir, kGuideHorn + "command object hp create horn_section_plot\n" +
                     "command object ps create plot_settings\n" + "command object ps set ( file_name : \"" + c.file +
                     "\" )\n" + "command object ps " + c.word + " ( plot_objects : sequence(ref(hp)) )\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(first_error(r.screen), c.report) << r.screen;
        // Searched on the whole screen, because this text is in none of the expected first
        // reports.
        EXPECT_TRUE(has(r.screen, " invalid message")) << r.screen;
        EXPECT_FALSE(dir.exists("none.xyz"));
        // Nothing may have been written inside the folder; is_empty throws when the path is gone,
        // which fails the test too.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.xyz"));
    }
}

TEST(PlotFiles, APlotCoordinateSystemThatIsNoObjectIsNamed)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir, kGuideHorn + "command object hp create horn_section_plot\n" +
                                               "command object ps create plot_settings\n" +
                                               "command object ps set ( coor_sys : ref(nosuch) )\n" +
                                               "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        first_error(r.screen),
        std::vector<std::string>({" ERROR: Message from object ps", " Not able to set coordinate base in object: ps",
                                  " Object nosuch does not exist!", " Command file t.kmd line 10"}))
        << r.screen;
}

}  // namespace
