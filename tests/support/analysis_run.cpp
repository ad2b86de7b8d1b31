// analysis_run.cpp — child-process runs of zoral-analysis for the end-to-end tests.
#include "analysis_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    std::string label = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(label.begin(), label.end(), '/', '_');
    return label;
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix, ScratchName naming)
{
    static std::atomic<int> counter{0};
    std::string label = naming == ScratchName::per_test ? current_test_label() : std::string();
    if (label.empty())
        label = std::to_string(counter++);
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + label);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

std::string ScratchDir::read(const std::string& name) const { return read_text(path_ / name); }

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::string program() { return std::string(ZORAL_BIN_DIR) + "/zoral-analysis"; }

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
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

::testing::AssertionResult has_in_order(const std::vector<std::string>& got, const std::vector<std::string>& wanted)
{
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

int exit_status_of(int wait_status, const std::string& program)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) {
        const int sig = WTERMSIG(wait_status);
        if (sig == SIGABRT || sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)
            ADD_FAILURE() << program << " crashed with signal " << sig << " (" << ::strsignal(sig) << ")";
    }
    return -1;
}

RunResult run_in(const std::filesystem::path& dir, const std::vector<std::string>& args, const RunOptions& options)
{
    RunResult r;
    if (options.feed_stdin)
        std::ofstream(dir / ".stdin") << options.stdin_text;
    int fds[2];
    if (::pipe(fds) != 0)
        return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        if (options.err == Stderr::merge)
            ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (options.err == Stderr::discard) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 2);
        }
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        if (options.file_size_limit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        if (options.feed_stdin) {
            const int in = ::open(".stdin", O_RDONLY);
            ::dup2(in, 0);
        }
        for (const std::string& e : options.env) {
            if (e.find('=') == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(options.program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return r;
    }
    r.started = true;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exit_status = exit_status_of(status, options.program);
    return r;
}

RunResult run_program(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& stdin_text,
                      const std::vector<std::string>& env)
{
    RunOptions options;
    options.feed_stdin = true;
    options.stdin_text = stdin_text;
    options.env = env;
    return run_in(dir.path(), args, options);
}

CommandRun run_on_objects(const ScratchDir& dir, const std::string& object_file, const std::string& objects,
                          const std::string& commands, Stderr err)
{
    dir.write(object_file, objects);
    dir.write("t.kmd", "files read all " + object_file + "\n" + commands + "quit\n");
    RunOptions options;
    options.err = err;
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    return {r.started, r.exit_status, r.out, dir.read("t.out")};
}

}  // namespace zoral_test
