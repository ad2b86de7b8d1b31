// memory_bound.cpp — see memory_bound.h.
#include "base/platform/memory_bound.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace zoral {

namespace {

// The address space the process has mapped already and cannot use again, in bytes (0 when it
// cannot be read): its libraries, thread stacks and allocator arenas take gigabytes of an
// address-space limit before the first value is computed. What the allocator holds free is
// mapped, but the next allocations take it first.
double mapped_bytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!(statm >> pages) || page <= 0)
        return 0.0;
    const double free_in_heap = static_cast<double>(::mallinfo2().fordblks);
    return std::max(pages * static_cast<double>(page) - free_in_heap, 0.0);
}

}  // namespace

double memory_available_bytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    double available = pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : HUGE_VAL;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = std::min(available, std::max(static_cast<double>(limit.rlim_cur) - mapped_bytes(), 0.0));
    return available;
}

std::string memory_text(double bytes)
{
    char text[64];
    if (!std::isfinite(bytes) || bytes >= 1e15)
        std::snprintf(text, sizeof text, "%.3g TB", bytes / 1e12);
    else if (bytes >= 1e9)
        std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    else
        std::snprintf(text, sizeof text, "%.0f MB", std::ceil(bytes / 1e6));
    return text;
}

std::string count_text(double n)
{
    if (std::abs(n) < 9.2e18)
        return std::to_string(static_cast<long long>(n));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", n);
    return text;
}

std::optional<std::string> memory_refusal(double bytes, std::string_view what, std::string_view sizes)
{
    const double available = memory_available_bytes();
    if (bytes <= available)  // false for NaN: an estimate that overflowed is refused as well
        return std::nullopt;
    return std::string(what) + " needs about " + memory_text(bytes) + " of memory for " + std::string(sizes) +
           ", more than the " + memory_text(available) + " available";
}

}  // namespace zoral
