// scratch_files.cpp — the table of scratch files, fixed in size so that a signal handler reads it.
#include "base/platform/scratch_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace zoral {
namespace {

// A slot is free (0), being filled or emptied by one thread (1), or holds a path (2). The state is a
// lock-free atomic, so the handler sees either a whole path or none.
constexpr std::size_t kSlots = 128;
constexpr std::size_t kPathBytes = 4096;
struct Slot {
    std::atomic<int> state{0};
    char path[kPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free);
std::array<Slot, kSlots> g_slots;

}  // namespace

bool scratch_register(std::string_view path)
{
    if (path.empty() || path.size() >= kPathBytes)
        return false;
    for (Slot& s : g_slots) {
        int expected = 0;
        if (!s.state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            continue;
        std::memcpy(s.path, path.data(), path.size());
        s.path[path.size()] = '\0';
        s.state.store(2, std::memory_order_release);
        return true;
    }
    return false;
}

void scratch_unregister(std::string_view path)
{
    for (Slot& s : g_slots) {
        if (s.state.load(std::memory_order_acquire) != 2 || path != std::string_view(s.path))
            continue;
        int expected = 2;
        if (s.state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            s.state.store(0, std::memory_order_release);
            return;
        }
    }
}

void scratch_remove_all() noexcept
{
    for (Slot& s : g_slots)
        if (s.state.load(std::memory_order_acquire) == 2)
            ::unlink(s.path);
}

}  // namespace zoral
