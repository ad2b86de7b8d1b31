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

// The size of a memory page in bytes (4096 where the system does not tell it).
inline double page_bytes()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<double>(page) : 4096.0;
}

// What the process maps now, from /proc/self/statm, in bytes: its total size, resident, shared,
// text, library and data. False when the file cannot be read.
inline bool mapped_sizes(double (&bytes)[6])
{
    char text[256];
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = '\0';
    char* at = text;
    for (double& b : bytes) {
        char* end = nullptr;
        b = static_cast<double>(std::strtoul(at, &end, 10)) * page_bytes();
        if (end == at)
            return false;
        at = end;
    }
    return true;
}

// free_in_heap: bytes the allocator holds free, mapped and so counted, but taken first by the
// next allocations.
inline AddressRoom address_room(double free_in_heap = 0)
{
    AddressRoom r;
    double sizes[6] = {};
    if (!mapped_sizes(sizes))
        return r;
    const struct {
        int resource;
        double used;
        bool data;
    } limits[] = {{RLIMIT_AS, sizes[0], false}, {RLIMIT_DATA, sizes[5], true}};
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
