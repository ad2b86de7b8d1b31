// refused_runs_test.cpp — runs that zoral-analysis refuses, as a user meets them: a project whose
// data folder holds its file as something other than a file, a uv grid that leaves the unit
// sphere, an EDI result file in a folder that is not there. The whole report is compared, and what
// the refused run leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

// The end of a run of waveguide_horn, whose lowest frequency lies below the guide's cut-off.
const std::string kCutOffWarned = " INFO: 1 WARNING ENCOUNTERED.\n Inspect the log-file for further details.\n \n \n";

RunResult run_quietly(const ScratchDir& dir, const std::vector<std::string>& args)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.deadline_seconds = 120;  // a FIFO waited for fails its row instead of hanging the test
    return run_in(dir.path(), args, options);
}

}  // namespace

// The project's object or command file, named relative, is looked for in the project's data folder
// first. Whatever stands there under that name is the file the project means, also a FIFO, a
// folder, a device or a link to nothing: it is refused by its place and kind, and a regular file of
// the same name in the working directory is not read instead.
TEST(ProjectFiles, AFileOfAnotherKindInTheDataFolderIsRefusedByItsPlaceAndKind)
{
    struct Row {
        const char* what;
        const char* leaf;  // in p.zoral_data
        std::function<void(const fs::path&)> place;
        std::string report;
    };
    const std::string unread = " \n ERROR: The kob-file has not been read!\n \n";
    const Row rows[] = {
        {"the object file as a FIFO", "obj.kob", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         " ERROR: Cannot read KOB file (a FIFO, not a regular file): p.zoral_data/obj.kob\n" + unread},
        {"the object file as a folder", "obj.kob", [](const fs::path& p) { fs::create_directory(p); },
         " ERROR: Cannot read KOB file (Is a directory): p.zoral_data/obj.kob\n" + unread},
        {"the object file as a link to a device", "obj.kob",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         " ERROR: Cannot read KOB file (a character device, not a regular file):\n p.zoral_data/obj.kob\n" + unread},
        {"the object file as a link to nothing", "obj.kob", [](const fs::path& p) { fs::create_symlink("nothing", p); },
         " ERROR: KOB file does not exist!\n File name:p.zoral_data/obj.kob\n" + unread},
        {"the command file as a FIFO", "run.kmd", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         " ERROR: Cannot read command file (a FIFO, not a regular file):\n p.zoral_data/run.kmd\n"
         " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n"},
        {"the command file as a folder", "run.kmd", [](const fs::path& p) { fs::create_directory(p); },
         " ERROR: Cannot read command file p.zoral_data/run.kmd: Is a directory\n \n"},
        {"the command file as a link to nothing", "run.kmd",
         [](const fs::path& p) { fs::create_symlink("nothing", p); },
         " ERROR: File p.zoral_data/run.kmd not found!\n"
         " Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_project_kinds_");
        dir.write("p.zoral", "[Comment]\nkinds\n[KOB file]\nobj.kob\n[KMD file]\nrun.kmd\n");
        fs::create_directory(dir.path() / "p.zoral_data");
        dir.write("p.zoral_data/obj.kob", "a  coor_sys\n(\n)\n");
        dir.write("p.zoral_data/run.kmd", "quit\n");
        fs::remove(dir.path() / "p.zoral_data" / row.leaf);
        row.place(dir.path() / "p.zoral_data" / row.leaf);
        // The same names in the working directory hold a good project: reading them would hide the fault.
        dir.write("obj.kob", "decoy  coor_sys\n(\n)\n");
        dir.write("run.kmd", "browse objects\nquit\n");
        const RunResult r = run_quietly(dir, {"p.zoral", "p.out", "p.log"});
        ASSERT_FALSE(r.timed_out) << "the run waited for the file";
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(error_reports(r.out), row.report) << r.out;
        EXPECT_FALSE(has(r.out, "decoy")) << r.out;
    }
}

// A uv grid is a grid of direction cosines: a point with U*U+V*V > 1 has no direction. It is refused
// before any field is computed and before the grid's file is opened, wherever in the grid the point
// lies (a corner of the first row, or only the corners of the last row of a grid of three
// partitions): no progress of the field computation, no file made, an earlier file left byte for
// byte. An elliptical grid over the whole circle lies on the sphere and is computed.
TEST(UvGrids, APointOffTheSphereIsRefusedBeforeAnyWork)
{
    struct Row {
        const char* what;
        const char* ranges;
        bool refused;
    };
    const Row rows[] = {
        {"from -1 to 1, rectangular",
         "x_range : struct(start: -1, end: 1, np: 41), y_range : struct(start: -1, end: 1, np: 41)", true},
        {"only the last row's corners outside, three partitions",
         "x_range : struct(start: -0.5, end: 0.5, np: 301), y_range : struct(start: -0.5, end: 0.9, np: 301)", true},
        {"from -1 to 1, elliptical",
         "x_range : struct(start: -1, end: 1, np: 41), y_range : struct(start: -1, end: 1, np: 41), "
         "truncation : elliptical",
         false},
    };
    const std::string earlier = "an earlier grid file\n";
    for (const Row& row : rows)
        for (const bool with_earlier : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (with_earlier ? ", over an earlier file" : ""));
            const ScratchDir dir("zoral_uv_grid_");
            if (with_earlier)
                dir.write("grid.edi", earlier);
            const std::string commands = waveguide_horn() +
                                         "command object horn1 get_modes\n"
                                         "command object g1 create spherical_grid\n"
                                         "command object g1 set ( file_name : \"grid.edi\", grid_type : uv, " +
                                         std::string(row.ranges) +
                                         " )\n"
                                         "command object g1 get_field ( source : ref(horn1) )\n";
            dir.write("t.kmd", commands + "quit\n");
            const RunResult r = run_quietly(dir, {"t.kmd", "t.out", "t.log"});
            if (!row.refused) {
                EXPECT_EQ(r.exit_status, 0) << r.out;
                EXPECT_NE(dir.read("grid.edi"), earlier);
                continue;
            }
            EXPECT_EQ(r.exit_status, 1) << r.out;
            EXPECT_EQ(error_reports(r.out),
                      " ERROR: Message from object g1\n"
                      " UV grid point where U*U+V*V > 1\n"
                      " Command file t.kmd line 10\n"
                      " \n"
                      " ERROR: Message from object g1\n"
                      " Error in subroutine called from FIELD_STORAGE_MESSAGE\n"
                      " Command file t.kmd line 10\n"
                      " \n"
                      " \n"
                      " ----- END OF TASKS -----     Completed at *\n"
                      " \n" +
                          kCutOffWarned);
            const std::string grid_task = r.out.substr(r.out.find(" g1 get_field"));
            EXPECT_FALSE(has(grid_task, "Estimated task time")) << "the field was computed:\n" << r.out;
            EXPECT_EQ(dir.exists("grid.edi"), with_earlier);
            if (with_earlier) {
                EXPECT_TRUE(dir.read("grid.edi") == earlier) << "the earlier grid file was replaced";
            }
            for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
                EXPECT_TRUE(e.path().filename() == "grid.edi" ||
                            e.path().filename().string().find("grid.edi") == std::string::npos)
                    << e.path() << ": a temporary was left";
        }
}

// A run made for another folder names its result files below the project's folders: started from
// elsewhere, the folder is not there. The report names the result file and the folder that is
// missing; a folder name that is a plain file gets the system's reason with the file.
TEST(ResultFiles, AnEdiResultFileInAMissingFolderNamesTheFolder)
{
    struct Row {
        const char* what;
        const char* edi;
        std::string reason;
    };
    const Row rows[] = {
        {"a missing folder", "horn1/reflections.edi", " the folder horn1/ does not exist\n"},
        {"a missing folder inside a missing folder", "runs/horn1/reflections.edi",
         " the folder runs/horn1/ does not exist\n"},
        {"a plain file for the folder", "t.kmd/reflections.edi",
         " cannot open t.kmd/reflections.edi: Not a directory\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_edi_folder_");
        const std::string commands = waveguide_horn(row.edi) + "command object horn1 get_modes\n";
        dir.write("t.kmd", commands + "quit\n");
        const RunResult r = run_quietly(dir, {"t.kmd", "t.out", "t.log"});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(error_reports(r.out),
                  " ERROR: Message from object horn1\n"
                  " The EDI result file " +
                      std::string(row.edi) + " could not be created:\n" + row.reason +
                      " Command file t.kmd line 7\n"
                      " \n"
                      " ERROR: Message from object horn1\n"
                      " Not able to execute message.\n"
                      " Command file t.kmd line 7\n"
                      " \n"
                      " \n"
                      " ----- END OF TASKS -----     Completed at *\n"
                      " \n" +
                      kCutOffWarned);
        EXPECT_FALSE(dir.exists("horn1")) << "no folder is made for the run";
    }
}
