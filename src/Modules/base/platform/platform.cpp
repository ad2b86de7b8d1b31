// platform.cpp — POSIX forms of the operating-system services and the signal handler.
#include "base/platform/platform.h"

#include "base/platform/scratch_files.h"

#include "base/strings/vstr.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <iterator>
#include <vector>

extern char** environ;

namespace zoral {
namespace {

std::vector<std::string>& args()
{
    static std::vector<std::string> a;
    return a;
}

std::atomic<bool> g_interrupt{false};
std::atomic<bool> g_listening{false};  // an optimisation run at the console takes the interrupt
std::atomic<bool> g_installed{false};
// The thread of the command loop, which installed the handlers at the program's start.
pthread_t g_main_thread;
std::atomic<bool> g_main_known{false};
volatile sig_atomic_t g_aborting = 0;
// Abort texts are built before any signal can arrive, so the handler only writes them.
char g_name[81] = "ZORAL";
bool g_press_enter = false;

void put(const char* text) { (void)!::write(STDOUT_FILENO, text, std::strlen(text)); }

void put_line(const char* a, const char* b = "", const char* c = "")
{
    put(a);
    put(b);
    put(c);
    put("\n");
}

// The abort routine: its notice, the files being written removed, exit status 1. Only
// async-signal-safe calls (write, unlink of the table's preformatted paths, sleep, read, _exit).
void abort_routine(int sig)
{
    if (g_aborting)  // a second signal while the first is being handled does nothing more
        return;
    g_aborting = 1;  // the task log is off from here on (platform_aborting)
    // The temporaries of files being written and the scratch files go first, so that a sender that
    // follows its request with SIGKILL (after a grace shorter than the wait below) leaves none; the
    // earlier files stay.
    scratch_remove_all();
    const char* report = "Please report the error to KAVRO.";
    put("\n");
    switch (sig) {
    case SIGTERM:
    case SIGQUIT:
        put_line("Termination request received from the operating system");
        ::sleep(4);  // time to read the notice before a console window closes
        put_line(g_name, " aborting");
        break;
    case SIGHUP:  // the terminal has gone: nobody is there to read the notice at leisure
    case SIGINT:  // Ctrl+C outside an optimisation: the user asked at the keyboard, and waits
        put_line("Termination request received from the operating system");
        put_line(g_name, " aborting");
        break;
    case SIGILL:
        put_line("A severe internal error has occured in ", g_name, ". Error code 3");
        put_line(report);
        put("\n");
        break;
    case SIGFPE:
        put_line("A floating point exception has occured in ", g_name, ".");
        put_line(report);
        put("\n");
        break;
    case SIGSEGV:
        put_line("A severe internal error has occured in ", g_name, ". Error code 1");
        put_line(report);
        put("\n");
        break;
    default:  // SIGABRT
        put_line("A severe internal error has occured in ", g_name, ". Error code 2");
        put_line(report);
        put("\n");
        break;
    }
    if (g_press_enter) {
        put("Press enter to continue\n");
        char c;
        (void)!::read(STDIN_FILENO, &c, 1);
    }
    ::_exit(1);
}

// The requests to end the program, which arrive from outside at any moment and on any thread.
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
// The faults of the program itself, raised on the thread that made them.
constexpr int kFaultSignals[] = {SIGABRT, SIGILL, SIGFPE, SIGSEGV};
// The signals a failing write raises; ignored, the write fails with EPIPE or EFBIG instead.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

bool is_termination_request(int sig)
{
    for (int s : kTerminationSignals)
        if (s == sig)
            return true;
    return false;
}

void on_signal(int sig)
{
    const int saved_errno = errno;
    // A request from outside ends the run on the thread of the command loop, which writes the
    // files: stopped in the handler, it writes nothing more and makes no new temporary while the
    // notice is shown. A fault is handled where it happened.
    if (is_termination_request(sig) && g_main_known.load() && !::pthread_equal(::pthread_self(), g_main_thread)) {
        ::pthread_kill(g_main_thread, sig);
        errno = saved_errno;
        return;
    }
    if (sig == SIGINT && g_listening.load()) {  // the run asks what to do at its next check
        g_interrupt.store(true);
        errno = saved_errno;
        return;
    }
    abort_routine(sig);
}

// One handler for the signals, each blocked while any of them is handled.
void install(const int* signals, std::size_t count)
{
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sa.sa_flags = SA_RESTART;  // a console read goes on after an interrupt taken by the run
    sigemptyset(&sa.sa_mask);
    for (int sig : kTerminationSignals)
        sigaddset(&sa.sa_mask, sig);
    for (int sig : kFaultSignals)
        sigaddset(&sa.sa_mask, sig);
    for (std::size_t i = 0; i < count; ++i) {
        // A request to end the program that the parent set to be ignored (nohup, a script's
        // "cmd &") stays ignored, as in shells and daemons: the run is meant to outlive it.
        struct sigaction now {};
        if (is_termination_request(signals[i]) && ::sigaction(signals[i], nullptr, &now) == 0 &&
            now.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signals[i], &sa, nullptr);
    }
}

}  // namespace

void platform_set_args(int argc, char** argv) { args().assign(argv, argv + argc); }

int ARG_COUNT() { return static_cast<int>(args().size()); }

void GET_ARG(int index, std::optional<std::string>& arg)
{
    arg.reset();
    if (index < 0 || index >= ARG_COUNT())
        return;
    const std::string& a = args()[static_cast<std::size_t>(index)];
    const std::size_t first = a.find_first_not_of(' ');
    arg = first == std::string::npos ? std::string() : std::string(trimmed(std::string_view(a).substr(first)));
}

void GET_KEY(char& key)
{
    key = ' ';
    if (!::isatty(STDIN_FILENO)) {
        char c;
        if (::read(STDIN_FILENO, &c, 1) == 1)
            key = c;
        return;
    }
    termios old{};
    ::tcgetattr(STDIN_FILENO, &old);
    termios raw = old;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c;
    if (::read(STDIN_FILENO, &c, 1) == 1)
        key = c;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
}

void GET_USER_NAME(std::string& name, int& status)
{
    status = 0;
    name.clear();
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        name = pw->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
}

int SEARCH_PATH(std::string_view file, std::string_view variable, std::optional<std::string>& found)
{
    found.reset();
    // On this system the executable search order is the PATH variable itself; the variable's
    // name is case-sensitive, so "path" means PATH.
    std::string var = to_upper(trimmed(variable));
    const char* path = std::getenv(var.c_str());
    if (!path)
        return 0;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + std::string(trimmed(file));
        // The folder the shell runs the program from, as execvp looks: the first that holds a
        // regular file of that name the user may execute. A copy the user may not run, or a folder
        // of that name, is passed over, as the shell passes it.
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0 &&
            candidate.size() <= 5000) {
            found = candidate;
            return static_cast<int>(candidate.size());
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return 0;
}

void RUN_SYSTEM_COMMAND(std::string_view command, bool& status)
{
    std::cout.flush();
    std::fflush(nullptr);
    const std::string cmd(trimmed(command));
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    // The command gets the signals a shell expects: what this program ignores for its own writes
    // is at its default there, so that "yes | head" ends as it does at a terminal.
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : kWriteSignals)
        sigaddset(&defaults, sig);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", nullptr, &attr, const_cast<char**>(argv), environ);
    ::posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        status = true;
        return;
    }
    int wstatus = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &wstatus, 0);
    while (r < 0 && errno == EINTR);
    status = r < 0;  // the command's own exit code is not used
}

void FILE_RENAME(std::string_view old_name, std::string_view new_name, int& status)
{
    const std::string a(trimmed(old_name)), b(trimmed(new_name));
    status = std::rename(a.c_str(), b.c_str()) == 0 ? 0 : errno;
}

long long FILE_MODIFIED_TIME(std::string_view file)
{
    struct stat st {};
    const std::string name(trimmed(file));
    if (::stat(name.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void CONSOLE_PUT_TEXT(std::string_view text)
{
    for (char c : text)
        std::cout.put(c);
    std::cout.flush();
}

void SLEEP_SECONDS(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!(ms >= 0.0) || ms >= 4294967296.0)  // error number 7: the duration does not fit
        return;
    timespec ts{static_cast<time_t>(seconds), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void PRG_EXIT_ERROR()
{
    std::cout.flush();
    std::exit(1);
}

std::atomic<bool>& user_interrupt() { return g_interrupt; }

void platform_listen_for_interrupt(bool on)
{
    g_interrupt.store(false);  // an interrupt from before belongs to nobody
    g_listening.store(on);
}

bool platform_aborting() { return g_aborting != 0; }

void platform_set_abort_texts(std::string_view program_name, bool press_enter)
{
    const std::size_t n = std::min(program_name.size(), sizeof g_name - 1);
    std::memcpy(g_name, program_name.data(), n);
    g_name[n] = '\0';
    g_press_enter = press_enter;
}

void platform_install_termination_handlers()
{
    g_main_thread = ::pthread_self();
    g_main_known.store(true);
    install(kTerminationSignals, std::size(kTerminationSignals));
}

void platform_write_signals_fail_writes()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    for (int sig : kWriteSignals)
        ::sigaction(sig, &sa, nullptr);
}

void INSTALL_SIGNAL_HANDLERS(bool console, bool disable, bool interrupt_mode)
{
    (void)console;
    if (disable || !interrupt_mode || g_installed.exchange(true))
        return;  // installed once, for the rest of the process
    install(kTerminationSignals, std::size(kTerminationSignals));
    install(kFaultSignals, std::size(kFaultSignals));
}

}  // namespace zoral
