// analysis_run.h — running zoral-analysis in a scratch directory and reading what it wrote.
#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zoral_test {

// How a scratch directory is named after its prefix and the process number: numbered in the order
// made, or after the running test (its suite and name), so that a test finds the same place each
// time it runs while parallel runs and other build trees keep apart.
enum class ScratchName { numbered, per_test };

// A fresh working directory, removed again by the destructor.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "zoral_e2e_", ScratchName naming = ScratchName::numbered);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
};

std::string program();  // the zoral-analysis under test

// The hidden files in dir (".stdin" apart): what the writers' temporaries (".<name>.XXXXXX") leave
// behind when a run does not clear them.
std::vector<std::string> leftover_files(const ScratchDir& dir);

// A child program's own largest resident size. Its rusage peak also counts the memory of the
// process it was started from (a spawned child runs in this process's memory until its exec, a
// forked one in a copy of it), so that a test process grown by earlier tests would be measured
// instead of a small program; the program's own peak is sampled while it runs.
// resident_high_water_kb: the largest resident size, in kB, of process pid since it started
// program (VmHWM of /proc/<pid>/status); -1 when it cannot be read or pid is not yet running
// program. own_peak_kb: the program's peak from its rusage peak and the largest sample (-1: none).
long resident_high_water_kb(pid_t pid, const std::string& program);
// The processes now running, and a file of one's /proc folder ("cmdline", "status", "task/N/stat").
// A process may end while it is looked at: its file then reads as empty, and a process gone from
// the list is left out. Neither throws (a stream reading a vanished process's file would).
std::vector<pid_t> process_ids();
std::string process_file(pid_t pid, const std::string& name);
long own_peak_kb(long rusage_kb, long sampled_kb);
std::string read_text(const std::filesystem::path& path);  // empty when the file is missing
std::vector<std::string> lines(const std::string& text);
// The lines of a run's screen or log after the one that starts with start, up to the run's total
// time ("Total time was"), without it.
std::vector<std::string> lines_after(const std::string& text, const std::string& start);
// The screen from its first error (or, with warnings, its first warning) to the run's total time,
// every line, with the clock of "Completed at" masked.
std::string error_reports(const std::string& screen, bool warnings = false);
// The figures an analysis prints of a frequency under "Beam parameters" in the out file: return
// loss (dB), on-axis directivity (dBi) and maximum cross-polar level (dB).
struct BeamFigures {
    double return_loss, directivity, cross_polar;
};
// The figures of each analysis of a run's out file, in the order the analyses ran, frequency by
// frequency.
std::vector<std::vector<BeamFigures>> beam_figures(const std::string& out);
// A 10 mm waveguide analysed at three frequencies without the outside; its results go to edi and
// bin. The commands that make it, each on its line.
std::string waveguide_horn(const std::string& edi = "horn1.edi", const std::string& bin = "horn1.bin");
// True when every wanted line occurs in got, in this order; the failure shows all of got.
::testing::AssertionResult has_in_order(const std::vector<std::string>& got, const std::vector<std::string>& wanted);
bool has_line(const std::vector<std::string>& got, const std::string& line);

// What a child process is started with, made before it is started: the tests start programs from
// helper threads, and a forked child of a process whose other threads hold locks may only make
// async-signal-safe calls. child_environment: this process's environment with changes made
// ("NAME=value" sets, a bare "NAME" removes); c_pointers: the null-terminated array exec takes,
// pointing into strings.
std::vector<std::string> child_environment(const std::vector<std::string>& changes);
std::vector<char*> c_pointers(std::vector<std::string>& strings);

// What happens to the program's error stream.
enum class Stderr { inherit, merge, discard };

// Where the program's standard input comes from, beside feed_stdin's regular file.
//   as_fed: as feed_stdin says (the ".stdin" file, or the test's own input);
//   idle_pipe: a pipe whose writing end this process holds open, writing nothing, until the
//     program has ended: a program that reads it waits, as under "sleep 30 | zoral-analysis ...";
//   terminal: the other side of a new pseudo-terminal, on which stdin_text is typed ahead before the
//     program starts; the terminal stays open until the program has ended.
// A program that waits on either of the last two ends at deadline_seconds: give such runs one.
enum class StdinKind { as_fed, idle_pipe, terminal };

struct RunOptions {
    std::string program = zoral_test::program();
    // Written to ".stdin" in the directory and given as standard input; none: the test's own input.
    bool feed_stdin = false;
    std::string stdin_text;
    StdinKind stdin_kind = StdinKind::as_fed;  // idle_pipe and terminal take the place of feed_stdin
    // "NAME=value" sets a variable, a bare "NAME" removes it.
    std::vector<std::string> env;
    Stderr err = Stderr::inherit;
    // A file-size limit (RLIMIT_FSIZE, bytes) for the program, with SIGXFSZ ignored so that a write
    // past it fails instead of ending the program; negative: none.
    long long file_size_limit = -1;
    // The limit as a shell's "ulimit -f" sets it: SIGXFSZ at its default, which ends a program that
    // does not see to it itself.
    bool file_size_signal = false;
    // An address-space limit (RLIMIT_AS, bytes) for the program, as "ulimit -v" sets; negative: none.
    long long address_space_limit = -1;
    // Another user to run the program as, with the group of the same number: the child gives up
    // root's groups, its group and its user before it starts the program (a test that runs as root
    // only). 0: as this process runs.
    uid_t user = 0;
    // A program still running this many seconds after its start is killed, and the result says it
    // timed out: a run that would wait for ever fails its test instead of hanging it. 0: no deadline.
    double deadline_seconds = 0;
};

struct RunResult {
    bool started = false;     // the child process could be created
    int exit_status = -1;     // -1 when the program did not end normally
    std::string out;          // standard output (with the error stream when merged)
    long peak_rss_kb = -1;    // the program's own largest resident set, in kilobytes (not this process's)
    double seconds = -1;      // from the start to the end of the program
    double cpu_seconds = -1;  // its user and system time: what it spent, however busy the machine
    bool timed_out = false;   // killed at the deadline of RunOptions
};

// The exit status in a waitpid status, -1 when the program did not end normally. A program ended by
// a crash signal fails the running test: under the sanitizers a finding aborts the program, and a
// test that only expects a failing status must not take that for the failure it looked for.
int exit_status_of(int wait_status, const std::string& program);

// Runs the program with args in dir and waits for it to end.
RunResult run_in(const std::filesystem::path& dir, const std::vector<std::string>& args,
                 const RunOptions& options = {});

// The same in a scratch directory, standard input from stdin_text; env as in RunOptions.
RunResult run_program(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& stdin_text = "",
                      const std::vector<std::string>& env = {});

// "zoral-analysis t.kmd t.out t.log" in dir on one thread, its error stream merged into the screen
// and console as its standard input (empty: a run that would go to the console ends there).
RunResult run_t_kmd(const ScratchDir& dir, const std::string& console = "");

// A run whose cost is measured: the time it took and its largest resident size.
struct Measured {
    RunResult run;
    double seconds = 0;      // wall-clock time
    double cpu_seconds = 0;  // user and system time of the program: what it spent, however busy the machine
    long max_rss_kb = 0;     // the program's own largest resident size, as RunResult::peak_rss_kb
};
struct MeasureOptions {
    std::vector<std::string> env;  // as in RunOptions
    // An address-space limit (RLIMIT_AS, bytes) for the program, the memory it may use; negative: none.
    long long address_space_limit = -1;
};

// Runs the program in dir with the arguments, its screen and error stream merged and an empty
// standard input, and measures it.
Measured run_measured(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const MeasureOptions& options = {});

// A run on an object file: what the program showed and the out file it wrote.
struct CommandRun {
    bool started = false;
    int exit_status = -1;
    std::string screen, out;
};

// Writes objects to object_file in dir and a command file t.kmd that reads them, runs commands and
// quits; then runs "zoral-analysis t.kmd t.out t.log" there.
CommandRun run_on_objects(const ScratchDir& dir, const std::string& object_file, const std::string& objects,
                          const std::string& commands, Stderr err = Stderr::inherit);

}  // namespace zoral_test
