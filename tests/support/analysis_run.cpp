// analysis_run.cpp — child-process runs of zoral-analysis for the end-to-end tests.
#include "analysis_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace zoral_test {

namespace {

// "<suite>_<name>" of the running test, with the slashes of parameterised names made file-safe;
// empty outside a test.
std::string current_test_label()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return {};
    // The label goes into a directory name, so suite "Widths/Horn" with test "Runs/0" becomes
    // "Widths_Horn_Runs_0", one path component instead of three nested ones.
    std::string label = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(label.begin(), label.end(), '/', '_');
    return label;
}

// The two ends of the standard input that StdinKind::idle_pipe or StdinKind::terminal asks for: the
// one the program reads (closed here once it has started) and the one this process holds until
// the program has ended. Both -1 for StdinKind::as_fed; false when they cannot be made.
bool open_standard_input(const RunOptions& options, int& program_end, int& held_end)
{
    // Set before anything can fail, so a caller that gets false holds no descriptor to close: each
    // failing path below closes what it opened itself.
    program_end = held_end = -1;
    if (options.stdin_kind == StdinKind::idle_pipe) {
        int ends[2];
        // With close-on-exec on both ends, the child keeps only the copy that dup2 puts on
        // descriptor 0, as dup2 does not carry the flag over. A program holding the write end
        // itself would keep the pipe open after this process closes it.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        program_end = ends[0];
        held_end = ends[1];
        return true;
    }
    if (options.stdin_kind != StdinKind::terminal)
        return true;
    // O_NOCTTY, here and on the other side, keeps the new terminal from becoming this process's
    // controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char name[256];
    // The other side can be opened only after grantpt and unlockpt, hence the order of the chain,
    // which stops at the first failure and yields -1. ptsname_r fills the caller's buffer, where
    // ptsname would share a static one between threads.
    const int slave = ::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0
                          ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)
                          : -1;
    if (slave < 0) {
        ::close(master);
        return false;
    }
    // Typed ahead: the terminal holds the lines until the program reads them. The terminal side is
    // open already, so nothing typed is lost before the program opens it.
    for (std::size_t done = 0; done < options.stdin_text.size();) {
        // A write may take only part of the text, so done advances by what was accepted and the
        // next turn sends the rest.
        const ssize_t n = ::write(master, options.stdin_text.data() + done, options.stdin_text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure too, so the loop cannot turn for ever
        // without progress.
        if (n <= 0) {
            ::close(slave);
            ::close(master);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    program_end = slave;
    held_end = master;
    return true;
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix, ScratchName naming)
{
    // One counter for the whole process, atomic because directories may be made from several
    // threads at once.
    static std::atomic<int> counter{0};
    // Outside a running test per_test has no label to use and falls back to the number.
    std::string label = naming == ScratchName::per_test ? current_test_label() : std::string();
    if (label.empty())
        label = std::to_string(counter++);
    // With the default prefix, process 4711 names its third numbered directory "zoral_e2e_4711_2",
    // since the count starts at 0.
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + label);
    // Process numbers come round again and a test can be repeated in one process, so the path may
    // already hold files. Two per_test directories made with the same prefix in one test share a
    // path, and the second empties the first: give them different prefixes.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir()
{
    // The overload taking an error_code does not throw for a file system error; an exception
    // leaving a destructor would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

std::string ScratchDir::read(const std::string& name) const { return read_text(path_ / name); }

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::string program() { return std::string(ZORAL_BIN_DIR) + "/zoral-analysis"; }

std::vector<std::string> leftover_files(const ScratchDir& dir)
{
    std::vector<std::string> names;
    // rfind with position 0 can match only at the start of the name, so it means "begins with a
    // dot". ".stdin" is left out because run_in writes it itself. The names come in the order the
    // directory gives them, which is not sorted.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (const std::string name = e.path().filename().string(); name.rfind('.', 0) == 0 && name != ".stdin")
            names.push_back(name);
    return names;
}

std::vector<pid_t> process_ids()
{
    std::vector<pid_t> ids;
    std::error_code error;
    // Both the constructor and increment report through error, so a failure ends the walk with the
    // numbers found so far. Only names made wholly of digits are processes: "4711" is kept, "self"
    // and "meminfo" are not.
    for (std::filesystem::directory_iterator e("/proc", error), end; !error && e != end; e.increment(error))
        if (const std::string id = e->path().filename().string();
            id.find_first_not_of("0123456789") == std::string::npos)
            ids.push_back(static_cast<pid_t>(std::stol(id)));
    return ids;
}

std::string process_file(pid_t pid, const std::string& name)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char piece[4096];
    // Files in /proc do not tell their length beforehand, so the loop reads until a read returns
    // 0. A failed read drops the pieces already collected: the caller gets the whole text or none
    // of it.
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            text.clear();  // the process ended while it was read
            break;
        }
        text.append(piece, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

long resident_high_water_kb(pid_t pid, const std::string& program)
{
    const std::string status = process_file(pid, "status");
    if (status.empty())
        return -1;
    // The kernel keeps at most 15 characters of a process name, so the file name is cut the same
    // way. "zoral-analysis" has 14 and stays whole.
    const std::string name = std::filesystem::path(program).filename().string().substr(0, 15);
    // Until its exec the child still carries this process's name and memory, and a sample taken
    // then would measure the test. The newline in the pattern makes the whole name match, not just
    // its beginning.
    if (status.rfind("Name:\t" + name + "\n", 0) != 0)
        return -1;
    // The newline ties the match to the start of a line, and 7 is the length of "\nVmHWM:". strtol
    // skips the blanks and stops at the unit, so "VmHWM:    5120 kB" gives 5120. A process that
    // has ended but is not yet waited for has no such line and gives -1.
    const std::size_t at = status.find("\nVmHWM:");
    return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + 7, nullptr, 10);
}

long own_peak_kb(long rusage_kb, long sampled_kb)
{
    // What the child took over can be no more than this process's own peak: a rusage peak above it
    // is the program's own and exact; below it the samples tell, short by what the program grew
    // after the last one. A program too short to be sampled keeps the rusage peak.
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    // With an own peak of 80000: a rusage peak of 200000 is returned as it is; 80000 with a
    // largest sample of 12000 gives 12000; 80000 with no sample (-1) gives 80000.
    return rusage_kb > self.ru_maxrss || sampled_kb < 0 ? rusage_kb : sampled_kb;
}

std::vector<std::string> child_environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    for (const std::string& change : changes) {
        // The "=" belongs to the prefix so that changing "PATH" leaves "PATHEXT=..." alone. For a
        // bare name find returns npos and substr takes the whole string, so both forms end in the
        // same prefix.
        const std::string prefix = change.substr(0, change.find('=')) + "=";
        std::erase_if(env, [&](const std::string& v) { return v.compare(0, prefix.size(), prefix) == 0; });
        // The old entry is gone by now, so a name occurs once after it is set, and the later of
        // two changes wins: "A=1" then "A=2" leaves only "A=2".
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

std::vector<char*> c_pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    // The pointers lead into the strings' own buffers, so the vector must outlive their use and
    // must not be changed or moved from meanwhile.
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // A newline at the end adds no empty last line, while empty lines inside are kept: "a\n\nb\n"
    // gives "a", "" and "b".
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> lines_after(const std::string& text, const std::string& start)
{
    std::vector<std::string> body;
    bool started = false;
    for (const std::string& line : lines(text)) {
        if (line.rfind(" Total time was ", 0) == 0)
            break;
        // Tested before the start line is looked for, so the start line itself stays out, while a
        // later line beginning the same way is kept as part of the body.
        if (started)
            body.push_back(line);
        if (line.rfind(start, 0) == 0)
            started = true;
    }
    return body;
}

std::string error_reports(const std::string& screen, bool warnings)
{
    std::string text;
    bool in = false;
    for (const std::string& line : lines(screen)) {
        // Once set, in stays set, so the lines that follow the first report are kept whatever they
        // begin with.
        if (!in && (line.rfind(" ERROR:", 0) == 0 || (warnings && line.rfind(" WARNING:", 0) == 0)))
            in = true;
        // Ends the scan even when no report was seen; a clean run therefore gives an empty string.
        if (line.rfind(" Total time was ", 0) == 0)
            break;
        if (in)
            text += line + "\n";
    }
    // The dot does not match a newline, so only the rest of that one line is masked and the
    // following lines survive. Two runs can then be compared whatever the time of day.
    static const std::regex clock("Completed at .*");
    return std::regex_replace(text, clock, "Completed at *");
}

std::vector<std::vector<BeamFigures>> beam_figures(const std::string& out)
{
    std::vector<std::vector<BeamFigures>> analyses;
    bool in_block = false;
    for (const std::string& line : lines(out)) {
        if (line.rfind(" Beam parameters", 0) == 0) {
            // Each heading opens its own list at once, so an analysis without readable figures
            // still holds its place as an empty one.
            analyses.emplace_back();
            in_block = true;
            continue;
        }
        if (!in_block)
            continue;
        double f = 0, rl = 0, d = 0, eff = 0, cx = 0;
        char ghz[8], db[8], dbi[8], db2[8];
        // A row counts only when all nine fields convert, as in " 8.0 GHz -25.1 dB 15.2 dBi 80.0
        // -35.0 dB", which gives {-25.1, 15.2, -35.0}; f and eff are read just to get past them.
        // The width 7 leaves room for the terminating null in the 8-byte buffers. A line with
        // "Frequency" is taken as the column heading and keeps the block open; any other line that
        // does not fit, an empty one too, closes it.
        if (std::sscanf(line.c_str(), " %lf %7s %lf %7s %lf %7s %lf %lf %7s", &f, ghz, &rl, db, &d, dbi, &eff, &cx,
                        db2) == 9)
            analyses.back().push_back({rl, d, cx});
        else if (line.find("Frequency") == std::string::npos)
            in_block = false;
    }
    return analyses;
}

std::string waveguide_horn(const std::string& edi, const std::string& bin)
{
    // Adjacent literals join into one string, and only a "\n" ends a command: the text is six
    // lines, the long set commands running over several literals. f1 and wg are created before
    // horn1 refers to them.
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
           "number_of_frequencies: 3) )\n"
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"" +
           edi + "\", coef_file_name : \"" + bin + "\" )\n";
}

::testing::AssertionResult has_in_order(const std::vector<std::string>& got, const std::vector<std::string>& wanted)
{
    // The search resumes behind the last match, so other lines may lie between the wanted ones and
    // a line wanted twice must occur twice: {a, b, a} satisfies {a, a} but not {b, b}.
    auto at = got.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, got.end(), w);
        if (at == got.end()) {
            std::string all;
            for (const std::string& l : got)
                all += l + "\n";
            return ::testing::AssertionFailure() << "missing (in order): [" << w << "]\nin:\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

bool has_line(const std::vector<std::string>& got, const std::string& line)
{
    return std::find(got.begin(), got.end(), line) != got.end();
}

Measured run_measured(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const MeasureOptions& options)
{
    RunOptions run;
    run.env = options.env;
    // Added last, so it overrides a value in options.env. Under the passive policy waiting OpenMP
    // threads should sleep rather than spin, which keeps idle waiting out of cpu_seconds.
    run.env.push_back("OMP_WAIT_POLICY=passive");
    run.err = Stderr::merge;
    run.feed_stdin = true;  // an empty standard input
    run.address_space_limit = options.address_space_limit;
    Measured m;
    m.run = run_in(dir, args, run);
    m.seconds = m.run.seconds;
    m.cpu_seconds = m.run.cpu_seconds;
    m.max_rss_kb = m.run.peak_rss_kb;
    return m;
}

int exit_status_of(int wait_status, const std::string& program)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) {
        const int sig = WTERMSIG(wait_status);
        // Other signals, such as the SIGKILL sent at the deadline or a SIGXFSZ from a file-size
        // limit, give -1 without failing the test. ADD_FAILURE does not return, so the caller
        // still gets its result.
        if (sig == SIGABRT || sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)
            ADD_FAILURE() << program << " crashed with signal " << sig << " (" << ::strsignal(sig) << ")";
    }
    return -1;
}

RunResult run_in(const std::filesystem::path& dir, const std::vector<std::string>& args, const RunOptions& options)
{
    RunResult r;
    const bool from_file = options.feed_stdin && options.stdin_kind == StdinKind::as_fed;
    // The temporary stream closes the file at the end of this statement, so the text is complete
    // before the child opens it.
    if (from_file)
        std::ofstream(dir / ".stdin") << options.stdin_text;
    int input = -1, held_input = -1;  // the idle pipe's or the terminal's two ends
    if (!open_standard_input(options, input, held_input))
        return r;
    // Resetting to -1 makes repeated calls harmless: a number closed twice could by then belong to
    // a descriptor another thread has opened. The ways out below call this so that neither end is
    // left open.
    const auto close_input = [&] {
        for (int* fd : {&input, &held_input})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    };
    // Everything the child needs is made here. The tests run programs from helper threads while
    // other threads hold locks (the allocator's, the OpenMP runtime's); a forked child of such a
    // process that allocates, or runs the runtime's fork handlers, can wait for them for ever.
    std::vector<std::string> arg_strings{options.program};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(options.env);
    // argv and envp point into arg_strings and env_strings, which must stay unchanged until the
    // child has been started. The first argument is the program's path, as argv[0] is by
    // convention.
    const std::vector<char*> argv = c_pointers(arg_strings), envp = c_pointers(env_strings);
    // Close-on-exec, so that a program another thread starts meanwhile does not hold the write end
    // open and keep this read from ending.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        close_input();
        return r;
    }
    pid_t pid = -1;
    bool not_run = false;  // the child was made but could not run the program
    const auto started = std::chrono::steady_clock::now();
    // The spawn call below sets no resource limits and changes no user, so a run asking for either
    // takes the fork branch.
    if (options.file_size_limit < 0 && options.address_space_limit < 0 && options.user == 0) {
        // posix_spawn runs no fork handlers and copies nothing: the file actions and exec alone.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        // Both streams then share one pipe, so their text arrives in the order the program wrote
        // it. Stderr::inherit adds no action and leaves descriptor 2 as it is here.
        if (options.err == Stderr::merge)
            ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        if (options.err == Stderr::discard)
            ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_RDWR, 0);
        ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        // File actions run in the order they were added: the change of directory has to come
        // before this relative name is opened.
        if (from_file)
            ::posix_spawn_file_actions_addopen(&actions, 0, ".stdin", O_RDONLY, 0);
        if (input >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, input, 0);
        // posix_spawn returns the error number itself. After a failure there is no child to wait
        // for, and pid is not to be relied on, hence the reset to -1.
        const int failed = ::posix_spawn(&pid, options.program.c_str(), &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid = -1;
            not_run = true;
        }
    } else {
        // A resource limit or another user needs a child of our own; it makes only async-signal-safe
        // calls.
        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            if (options.err == Stderr::merge)
                ::dup2(fds[1], 2);
            if (options.err == Stderr::discard)
                ::dup2(::open("/dev/null", O_RDWR), 2);
            // The 127 reaches the caller as exit_status, the same as for a failed exec. _exit
            // skips the exit handlers and the stdio buffers copied from the parent, which would
            // otherwise be written out twice.
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            // An ignored signal stays ignored across exec, and so do the limits, so setting them
            // here is enough for the program to start with them.
            if (options.file_size_limit >= 0) {
                ::signal(SIGXFSZ, options.file_size_signal ? SIG_DFL : SIG_IGN);
                // Soft and hard limit are equal, so an unprivileged program cannot raise its own
                // limit again.
                const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                                   static_cast<rlim_t>(options.file_size_limit)};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    ::_exit(127);
            }
            if (options.address_space_limit >= 0) {
                const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                                   static_cast<rlim_t>(options.address_space_limit)};
                if (::setrlimit(RLIMIT_AS, &limit) != 0)
                    ::_exit(127);
            }
            // Opened after the change of directory, which the relative name needs, and before the
            // change of user, so the new user needs no right to read the file.
            if (from_file)
                ::dup2(::open(".stdin", O_RDONLY), 0);
            if (input >= 0)
                ::dup2(input, 0);
            const gid_t group = static_cast<gid_t>(options.user);
            // The order matters: after setuid the process no longer has the privilege to change
            // its groups. With user 1000 the program runs as user 1000 and group 1000, without
            // supplementary groups.
            if (options.user != 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(options.user) != 0))
                ::_exit(127);
            ::execve(options.program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ::close(fds[1]);
    if (input >= 0) {
        ::close(input);  // the program's own copy is its standard input
        input = -1;
    }
    if (not_run) {
        // As a child that fails to run the program ends.
        ::close(fds[0]);
        close_input();
        r.started = true;
        r.exit_status = 127;
        return r;
    }
    // The fork failed and no program ran, so started stays false, unlike the 127 result above.
    if (pid < 0) {
        ::close(fds[0]);
        close_input();
        return r;
    }
    r.started = true;
    // The program's own peak, sampled while it runs (own_peak_kb).
    long sampled_kb = -1;
    char buf[4096];
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(options.deadline_seconds));
    // The loop ends when the pipe does, that is, when no process holds its write end any more;
    // this is why the parent closed its own copy first. Draining the pipe before waiting also
    // keeps a program with much output from blocking on a full pipe.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The 5 ms limit wakes the loop while the program is silent, so that memory is still
        // sampled and the deadline still checked.
        const int ready = ::poll(&p, 1, 5);
        // The child is not waited for until after the loop, so its number cannot pass to another
        // process, and the sample and the kill below concern this child. max keeps the best sample
        // when a later one is -1.
        sampled_kb = std::max(sampled_kb, resident_high_water_kb(pid, options.program));
        // timed_out also keeps the signal from being sent twice. The loop goes on afterwards, so
        // output already in the pipe is still collected.
        if (options.deadline_seconds > 0 && !r.timed_out && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);  // its end closes the pipe, which ends this loop
            r.timed_out = true;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        // A read of 0 is the end of the pipe; a failed poll is turned into -1 and leaves the loop
        // the same way.
        const ssize_t n = ready > 0 ? ::read(fds[0], buf, sizeof buf) : -1;
        if (n <= 0)
            break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // wait4 gives the usage of this one child, where getrusage(RUSAGE_CHILDREN) would add up those
    // that ended before.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    close_input();  // held open, idle, until the program had ended
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.peak_rss_kb = own_peak_kb(usage.ru_maxrss, sampled_kb);
    // Seconds and microseconds are summed apart: 1 s 250000 µs of user time and 0 s 500000 µs of
    // system time give 1.75.
    r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    r.exit_status = exit_status_of(status, options.program);
    return r;
}

RunResult run_program(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& stdin_text,
                      const std::vector<std::string>& env)
{
    // err keeps its default, so out holds standard output alone and messages go to the test's own
    // error stream.
    RunOptions options;
    options.feed_stdin = true;
    options.stdin_text = stdin_text;
    options.env = env;
    return run_in(dir.path(), args, options);
}

RunResult run_t_kmd(const ScratchDir& dir, const std::string& console)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.stdin_text = console;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    return run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
}

CommandRun run_on_objects(const ScratchDir& dir, const std::string& object_file, const std::string& objects,
                          const std::string& commands, Stderr err)
{
    dir.write(object_file, objects);
    // The commands must end with a newline, or "quit" would join the last of them; an empty string
    // is fine.
    dir.write("t.kmd", "files read all " + object_file + "\n" + commands + "quit\n");
    RunOptions options;
    options.err = err;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    // The order follows the members of CommandRun: r.out is the screen, and the text of t.out
    // comes last, empty if the program wrote no such file.
    return {r.started, r.exit_status, r.out, dir.read("t.out")};
}

}  // namespace zoral_test
