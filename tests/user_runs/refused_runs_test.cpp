// refused_runs_test.cpp — runs that zoral-analysis refuses, as a user meets them: a project whose
// data folder holds its file as something other than a file. The whole report is compared, and
// what the refused run leaves behind.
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
