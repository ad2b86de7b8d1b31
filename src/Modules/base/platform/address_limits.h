// address_limits.h — the limits on what a process may map, the address-space limit (RLIMIT_AS,
// "ulimit -v") and the data limit (RLIMIT_DATA, "ulimit -d"), and the room each leaves beside what
// the process maps now. Plain system calls and no allocation, so that the check made before the
// run times start (util/openmp_env.cpp) reads them as the rest of the program does.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace zoral {

// The room the tighter of the two limits leaves, with that limit; room is HUGE_VAL when neither
// is set (or what the process maps cannot be read).
struct AddressRoom {
    double room = HUGE_VAL;
    double limit = 0;   // bytes
    bool data = false;  // the data limit binds, not the address-space limit
};

// free_in_heap: bytes the allocator holds free, mapped and so counted, but taken first by the
// next allocations.
inline AddressRoom address_room(double free_in_heap = 0)
{
    AddressRoom r;
    char text[256];
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return r;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return r;
    text[n] = '\0';
    // Pages: total size, resident, shared, text, library, data and stack.
    double pages[6] = {};
    char* at = text;
    for (double& p : pages) {
        char* end = nullptr;
        p = static_cast<double>(std::strtoul(at, &end, 10));
        if (end == at)
            return r;
        at = end;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const double bytes = page > 0 ? static_cast<double>(page) : 4096.0;
    const struct {
        int resource;
        double used;
        bool data;
    } limits[] = {{RLIMIT_AS, pages[0] * bytes, false}, {RLIMIT_DATA, pages[5] * bytes, true}};
    for (const auto& l : limits) {
        rlimit lim{};
        if (::getrlimit(l.resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
            continue;
        const double used = l.used > free_in_heap ? l.used - free_in_heap : 0.0;
        const double left = static_cast<double>(lim.rlim_cur) > used ? static_cast<double>(lim.rlim_cur) - used : 0.0;
        if (left < r.room) {
            r.room = left;
            r.limit = static_cast<double>(lim.rlim_cur);
            r.data = l.data;
        }
    }
    return r;
}

}  // namespace zoral
