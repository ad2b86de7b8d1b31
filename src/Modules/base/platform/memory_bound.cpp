// memory_bound.cpp — see memory_bound.h.
#include "base/platform/memory_bound.h"

#include "base/platform/address_limits.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <utility>

namespace zoral {

namespace {

std::string& meminfo_file()
{
    static std::string file = "/proc/meminfo";
    return file;
}

// What the system has free for a new allocation, in bytes: MemAvailable of /proc/meminfo, or the
// physical memory where the kernel does not tell it.
double free_memory_bytes()
{
    std::ifstream meminfo(meminfo_file());
    std::string key;
    double kb = 0;
    std::string unit;
    while (meminfo >> key >> kb) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return kb * 1024.0;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    return pages > 0 ? static_cast<double>(pages) * page_bytes() : HUGE_VAL;
}

// The reserve: 8 MiB, more than any report and its lines take.
constexpr std::size_t kReserveBytes = std::size_t{8} << 20;
std::atomic<void*> g_reserve{nullptr};

// The new-handler: the allocation fails, and the reserve is given back for the report. Were the
// allocation tried again, the work that ran out of memory would take the reserve and fail a little
// later with none left.
[[noreturn]] void give_back_reserve()
{
    if (void* reserve = g_reserve.exchange(nullptr))
        std::free(reserve);
    throw std::bad_alloc();
}

}  // namespace

void memory_reserve_restore()
{
    if (g_reserve.load() != nullptr)
        return;
    void* reserve = std::malloc(kReserveBytes);
    void* none = nullptr;
    if (reserve != nullptr && !g_reserve.compare_exchange_strong(none, reserve))
        std::free(reserve);
}

void memory_reserve_install()
{
    memory_reserve_restore();
    std::set_new_handler(give_back_reserve);
}

double address_space_room_bytes() { return address_room(static_cast<double>(::mallinfo2().fordblks)).room; }

void memory_set_meminfo_file(std::string path) { meminfo_file() = path.empty() ? "/proc/meminfo" : std::move(path); }

double memory_available_bytes() { return std::min(free_memory_bytes(), address_space_room_bytes()); }

double memory_resident_bytes()
{
    double sizes[6] = {};
    return mapped_sizes(sizes) ? sizes[1] : 0.0;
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

std::optional<std::string> memory_refusal(double bytes, std::string_view what, std::string_view sizes, double held)
{
    const double available = memory_available_bytes();
    if (bytes - held <= available)  // false for NaN: an estimate that overflowed is refused as well
        return std::nullopt;
    return std::string(what) + " needs about " + memory_text(bytes) + " of memory for " + std::string(sizes) +
           ", more than the " + memory_text(held + available) + " available";
}

}  // namespace zoral
