// child_run.h — a fresh zoral-analysis run as a child in a folder, measured from outside: its exit
// status, its own peak resident size (ru_maxrss of the finished child: the benchmark program is
// small), its peak address space (VmPeak, what an address-space limit must hold, read while it
// runs), its wall time and its processor time. Its screen goes to the file `screen` of the folder.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace zoral_bench {

struct ChildRun {
    int status = -1;  // exit status, 128 + the signal when a signal ended it; -1 when it did not start
    double peak = -1, address_peak = -1;  // bytes
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time: what the run spent, however busy the machine
};

// VmPeak of a running process, in bytes; -1 when it cannot be read.
inline double address_peak(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmPeak:") {
            double kb = 0;
            status >> kb;
            return kb * 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// `program kmd t.out t.log` in `dir` on `threads` threads (OMP_NUM_THREADS), its standard input empty,
// under an address-space limit (RLIMIT_AS, bytes) when one is given.
inline ChildRun run_child(const std::string& program, const std::filesystem::path& dir, const std::string& kmd,
                          int threads, double address_space_limit = -1)
{
    ChildRun m;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return m;
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        const int out = ::open("screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0)
            ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        if (address_space_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(address_space_limit), static_cast<rlim_t>(address_space_limit)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(127);
        }
        ::execl(program.c_str(), program.c_str(), kmd.c_str(), "t.out", "t.log", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        // VmPeak only grows: the last reading before the end is the run's peak but for its last
        // few milliseconds.
        if (const double peak = address_peak(pid); peak > m.address_peak)
            m.address_peak = peak;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m.peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    m.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return m;
}

}  // namespace zoral_bench
