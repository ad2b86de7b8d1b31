// special_outputs_test.cpp — outputs whose name is not a plain file, for every kind of writer (the
// out and log files, object files, cut, grid, EDI and STEP files): a symbolic link is refused and
// the file it names stays byte for byte, a FIFO with no reader is refused at once, a FIFO with a
// reader and /dev/null are written where they are, a socket is refused with its kind. Every run has
// a deadline, so that a writer that waits fails its row instead of hanging the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "special_files.h"
#include "text_checks.h"

using namespace zoral_test;
using zoral_test::BoundSocket;
using zoral_test::FifoReader;
namespace fs = std::filesystem;

namespace {

std::string reports(const std::string& screen) { return error_reports(screen); }

// What changes from one run to the next: clocks, dates, times taken, the stamps of EDI and STEP files.
std::string masked(const std::string& text)
{
    static const std::regex clock("[ 0-9]?[0-9]:[0-9]{2}:[0-9]{2} on [ 0-9]?[0-9] [A-Za-z]+ [0-9]+");
    static const std::regex total("Total time was +[0-9.]+ sec");
    static const std::regex task("task time: +[0-9.]+ [a-z]+");
    static const std::regex started("Started at +[^\n]*");
    static const std::regex stamp("<DateTime>[^<]*</DateTime>");
    static const std::regex step_name("FILE_NAME\\([^;]*;");
    std::string t = std::regex_replace(text, clock, "<clock>");
    t = std::regex_replace(t, total, "Total time was <time>");
    t = std::regex_replace(t, task, "task time: <time>");
    t = std::regex_replace(t, started, "Started at <clock>");
    t = std::regex_replace(t, stamp, "<DateTime/>");
    return std::regex_replace(t, step_name, "FILE_NAME(<stamp>);");
}

std::string horn(const std::string& edi) { return waveguide_horn(edi); }

// What a refused output gives, by its kind: the lines that name the file and the reason, as the
// screen wraps them, inside each writer's own report.
enum Refused { fifo_without_reader, link_to_decoy, socket_file };

const std::string kFifoLine = " Cannot open file k.fifo: a FIFO with no reader\n";
const std::string kLinkLines =
    " Cannot open file link.out: a symbolic link, which the program does not write\n"
    " through; name the file it links to, or remove the link\n";
const std::string kSocketLine = " Cannot open file s.sock: a socket, not a regular file\n";

// One writer: the command-line arguments and the commands that make it write the named output, and
// its whole report of a refused one around the lines that name the file and the reason.
struct Writer {
    const char* name;
    std::function<std::vector<std::string>(const std::string&)> args;
    std::function<std::string(const std::string&)> commands;
    std::function<std::string(const std::string&)> report;
    std::string refusal[3];  // by Refused
};

std::vector<std::string> plain_args(const std::string&) { return {"t.kmd", "t.out", "t.log"}; }

// A class module's refusal of its output at the command of that line, and the end of the run.
std::string object_report(const std::string& object, const std::string& line, const std::string& failure,
                          const std::string& lines, bool warned)
{
    return " ERROR: Message from object " + object + "\n" + lines + " Command file t.kmd line " + line +
           "\n \n ERROR: Message from object " + object + "\n " + failure + "\n Command file t.kmd line " + line +
           "\n \n \n ----- END OF TASKS -----     Completed at *\n \n" +
           (warned ? " INFO: 1 WARNING ENCOUNTERED.\n Inspect the log-file for further details.\n \n \n" : "");
}

std::vector<Writer> writers()
{
    const auto no_commands = [](const std::string&) { return std::string(); };
    const auto alone = [](const std::string& lines) { return lines + " \n"; };
    const auto horn_then = [](const std::string& commands) {
        return horn("horn1.edi") + "command object horn1 get_modes\n" + commands;
    };
    const std::string field_failure = "Error in subroutine called from FIELD_STORAGE_MESSAGE";
    return {
        {"the out file",
         [](const std::string& t) {
             return std::vector<std::string>{"t.kmd", t, "t.log"};
         },
         no_commands,
         alone,
         {" ERROR: Could not open output file! (check protection attributes): k.fifo: a\n FIFO with no reader\n",
          " ERROR: Could not open output file! (check protection attributes): link.out: a\n"
          " symbolic link, which the program does not write through; name the file it links\n"
          " to, or remove the link\n",
          " ERROR: Could not open output file! (check protection attributes): s.sock: a\n"
          " socket, not a regular file\n"}},
        {"the log file",
         [](const std::string& t) {
             return std::vector<std::string>{"t.kmd", "t.out", t};
         },
         no_commands,
         alone,
         {" ERROR: Could not open log file! (check protection attributes): k.fifo: a FIFO\n with no reader\n",
          " ERROR: Could not open log file! (check protection attributes): link.out: a\n"
          " symbolic link, which the program does not write through; name the file it links\n"
          " to, or remove the link\n",
          " ERROR: Could not open log file! (check protection attributes): s.sock: a\n"
          " socket, not a regular file\n"}},
        {"files write all",
         plain_args,
         [](const std::string& t) { return "command object cs1 create coor_sys\nfiles write all " + t + "\n"; },
         [](const std::string& lines) { return " ERROR: Output file could not be opened!\n" + lines + " \n"; },
         {kFifoLine, kLinkLines, kSocketLine}},
        {"a cut file",
         plain_args,
         [horn_then](const std::string& t) {
             return horn_then(
                 "command object cut1 create spherical_cut\n"
                 "command object cut1 set ( file_name : \"" +
                 t +
                 "\", file_format : kavro, theta_range : struct(start: 0.0, end: 180.0, np: 7), "
                 "phi_range : struct(start: 0.0, end: 90.0, np: 3) )\n"
                 "command object cut1 get_field ( source : ref(horn1) )\n");
         },
         [field_failure](const std::string& lines) { return object_report("cut1", "10", field_failure, lines, true); },
         {kFifoLine, kLinkLines, kSocketLine}},
        {"a grid file",
         plain_args,
         [horn_then](const std::string& t) {
             return horn_then(
                 "command object g1 create spherical_grid\n"
                 "command object g1 set ( file_name : \"" +
                 t +
                 "\", file_format : kavro, grid_type : uv, x_range : struct(start: -0.5, end: 0.5, "
                 "np: 5), y_range : struct(start: -0.5, end: 0.5, np: 5) )\n"
                 "command object g1 get_field ( source : ref(horn1) )\n");
         },
         [field_failure](const std::string& lines) { return object_report("g1", "10", field_failure, lines, true); },
         {kFifoLine, kLinkLines, kSocketLine}},
        {"an EDI results file",
         plain_args,
         [](const std::string& t) { return horn(t) + "command object horn1 get_modes\n"; },
         [](const std::string& lines) {
             return object_report("horn1", "7", "Not able to execute message.", lines, true);
         },
         {" XML I/O error: Cannot open file k.fifo: a FIFO with no reader\n",
          " XML I/O error: Cannot open file link.out: a symbolic link, which the program\n"
          " does not write through; name the file it links to, or remove the link\n",
          " XML I/O error: Cannot open file s.sock: a socket, not a regular file\n"}},
        {"a STEP file",
         plain_args,
         [](const std::string& t) {
             return "command object r create tabulated_circ_sym_reflector\n"
                    "command object r set ( thickness : 2 mm, file_name : arc.txt, n_points : 5, z_offset : 50 mm )\n"
                    "command object r export_step (output_file_name: \"" +
                    t + "\", tolerance: 0.01 mm )\n";
         },
         [](const std::string& lines) { return object_report("r", "3", "Not able to execute message.", lines, false); },
         {kFifoLine, kLinkLines, kSocketLine}},
    };
}

struct Outcome {
    bool timed_out = false;
    int exit_status = -1;
    std::string screen;
};

Outcome run(const ScratchDir& dir, const Writer& w, const std::string& target)
{
    dir.write("t.kmd", w.commands(target) + "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.deadline_seconds = 60;
    const RunResult r = run_in(dir.path(), w.args(target), options);
    return {r.timed_out, r.exit_status, r.out};
}

constexpr const char* kDecoy = "a file of someone else's that the link points at\n";

}  // namespace

// Each writer refuses a link, a FIFO with no reader and a socket with the file and the reason, and
// writes /dev/null and a FIFO with a reader in place, as it writes a plain file.
TEST(SpecialOutputs, LinksFifosDevicesAndSocketsForEveryWriter)
{
    ScratchDir dir("zoral_special_outputs_");
    dir.write("arc.txt", "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        // The file as the writer writes it to a plain name, to compare what the special ones got.
        const Outcome plain = run(dir, w, "plain.out");
        ASSERT_FALSE(plain.timed_out);
        ASSERT_EQ(plain.exit_status, 0) << plain.screen;
        const std::string expected = masked(dir.read("plain.out"));
        ASSERT_FALSE(expected.empty());

        {
            SCOPED_TRACE("a FIFO with no reader");
            ASSERT_EQ(::mkfifo((dir.path() / "k.fifo").c_str(), 0600), 0);
            const Outcome r = run(dir, w, "k.fifo");
            EXPECT_FALSE(r.timed_out) << "the writer waited for a reader";
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_EQ(reports(r.screen), w.report(w.refusal[fifo_without_reader])) << r.screen;
            EXPECT_TRUE(fs::is_fifo(dir.path() / "k.fifo"));
        }
        {
            SCOPED_TRACE("a FIFO with a reader");
            FifoReader reader(dir.path() / "k.fifo");
            ASSERT_TRUE(reader.ready());
            const Outcome r = run(dir, w, "k.fifo");
            const std::string got = reader.stop();
            EXPECT_FALSE(r.timed_out) << "the writer waited";
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_EQ(reports(r.screen), "");
            // An EDI file names its folder after the file.
            const std::string seen = std::regex_replace(masked(got), std::regex("k\\.fifo"), "plain.out");
            EXPECT_TRUE(seen == expected) << "the FIFO got " << got.size() << " bytes:\n" << seen.substr(0, 2000);
            EXPECT_TRUE(fs::is_fifo(dir.path() / "k.fifo"));
            fs::remove(dir.path() / "k.fifo");
        }
        {
            SCOPED_TRACE("a link to a decoy");
            dir.write("decoy", kDecoy);
            fs::create_symlink("decoy", dir.path() / "link.out");
            const Outcome r = run(dir, w, "link.out");
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_EQ(reports(r.screen), w.report(w.refusal[link_to_decoy])) << r.screen;
            EXPECT_EQ(dir.read("decoy"), kDecoy);
            EXPECT_TRUE(fs::is_symlink(dir.path() / "link.out"));
            fs::remove(dir.path() / "link.out");
        }
        {
            SCOPED_TRACE("/dev/null");
            const Outcome r = run(dir, w, "/dev/null");
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_EQ(reports(r.screen), "");
        }
        {
            SCOPED_TRACE("a socket");
            BoundSocket socket(dir.path() / "s.sock");
            ASSERT_TRUE(socket.bound());
            const Outcome r = run(dir, w, "s.sock");
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_EQ(reports(r.screen), w.report(w.refusal[socket_file])) << r.screen;
            fs::remove(dir.path() / "s.sock");
        }
    }
}
