// zoral-child-peak: runs a program under an address-space limit and reports the largest resident
// size of that program alone.
//
//     zoral-child-peak <address-space limit in bytes, or -1 for none> <program> [argument ...]
//
// The program's standard streams are this helper's. When it has ended, the helper writes
// "peak_rss_kb <n> cpu_ms <m>" (its user and system time) as the last line of its error stream and ends with the
// program's exit status (128 + the signal when a signal ended it). A test starts the helper rather than the program:
// the resident size the kernel reports for a process includes that of the process it was forked from, and this helper
// is small, where a test program may have grown large in the cases before.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <address-space limit> <program> [argument ...]\n", argv[0]);
        return 2;
    }
    const long long limit = std::atoll(argv[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        if (limit >= 0) {
            const rlimit as{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setrlimit(RLIMIT_AS, &as) != 0)
                ::_exit(127);
        }
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    const long long cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    std::fprintf(stderr, "peak_rss_kb %ld cpu_ms %lld\n", usage.ru_maxrss, cpu_ms);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
