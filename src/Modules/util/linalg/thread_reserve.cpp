// thread_reserve.cpp — the threads the start takes and the buffers of the threads that call the
// linear-algebra library: see thread_reserve.h.
#include "util/linalg/thread_reserve.h"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>

// OpenBLAS's own entries, weak so that a program linked with another BLAS still links: its thread
// count (cblas.h of OpenBLAS) and the allocator of its buffers, which every call takes one from.
// zoral_start_threads is libzoral_openmp_env's, which only zoral-analysis and a few benchmarks link.
extern "C" {
[[gnu::weak]] void openblas_set_num_threads(int threads);
[[gnu::weak]] int openblas_get_num_threads();
[[gnu::weak]] void* blas_memory_alloc(int position);
[[gnu::weak]] void blas_memory_free(void* buffer);
[[gnu::weak]] const zoral::la::StartThreads* zoral_start_threads();
}

namespace zoral::la {

namespace {

// A small allocation that the compiler cannot leave out: it gives the calling thread its malloc
// arena.
void* (*volatile g_allocate)(std::size_t) = std::malloc;

// What the program has made so far for the threads that call the library: the buffers free for the
// calls (-1 until the library's own have been given over), and the threads that have an arena.
struct Reserve {
    int buffers = -1;
    int arenas = 1;  // the first thread's is the main arena
};
Reserve& reserve()
{
    static Reserve r;
    return r;
}

const StartThreads* settled()
{
    const StartThreads* s = zoral_start_threads != nullptr ? zoral_start_threads() : nullptr;
    return s != nullptr && s->taken > 0 ? s : nullptr;
}

// Under a limit the threads share one arena (util/openmp_env.cpp): a thread maps none of its own.
double arena_bytes() { return settled() != nullptr ? 0.0 : kThreadArenaBytes; }

// The library's own threads' buffers, given over to the calls once: every call through lapack.h
// runs on one thread, never on the library's threads. The library's OpenMP build sets OpenMP's
// team size with its own; the team size the program runs with is put back.
void hand_over_library_buffers()
{
    Reserve& r = reserve();
    if (r.buffers >= 0)
        return;
    const int own = openblas_get_num_threads != nullptr ? std::max(openblas_get_num_threads(), 1) : 1;
    if (openblas_set_num_threads != nullptr) {
        const int team = omp_get_max_threads();
        openblas_set_num_threads(1);
        omp_set_num_threads(team);
    }
    // The library keeps the buffer of its first thread; those of the others are free for the calls.
    r.buffers = own - 1;
}

}  // namespace

int take_start_threads()
{
    const StartThreads* s = settled();
    if (s == nullptr)
        return omp_get_max_threads();
    if (s->user_threads_set)
        ::setenv("OMP_NUM_THREADS", s->user_threads, 1);
    else
        ::unsetenv("OMP_NUM_THREADS");
    omp_set_num_threads(s->taken);
    return s->taken;
}

bool start_limited() { return settled() != nullptr; }

std::string start_threads_line()
{
    const StartThreads* s = settled();
    if (s == nullptr || s->taken >= s->asked)
        return "";
    char text[300];
    std::snprintf(text, sizeof text,
                  "Threads                     : %d (on %d threads the program needs at least %.0f MB to start, "
                  "more than the %s limit of %.0f MB)",
                  s->taken, s->asked, std::ceil(s->need / 1e6), s->data ? "data" : "address-space", s->limit / 1e6);
    return text;
}

double thread_buffers_pending_bytes(int threads)
{
    threads = std::max(threads, 1);
    const Reserve& r = reserve();
    // Before the hand-over the library's own buffers are not yet free for the calls; they are
    // mapped already, so only the calls' need beyond them counts.
    const int free_buffers =
        r.buffers >= 0 ? r.buffers
                       : (openblas_get_num_threads != nullptr ? std::max(openblas_get_num_threads(), 1) : 1) - 1;
    return std::max(threads - free_buffers, 0) * kBlasBufferBytes + std::max(threads - r.arenas, 0) * arena_bytes();
}

bool reserve_thread_buffers(int threads, double& pending, AddressRoom& room)
{
    threads = std::max(threads, 1);
    pending = 0;
    room = AddressRoom{};
    if (omp_in_parallel())
        return true;
    Reserve& r = reserve();
    const bool start = r.buffers < 0;
    hand_over_library_buffers();
    if (threads <= r.buffers && (threads <= r.arenas || arena_bytes() == 0.0))
        return true;
    // At the start, beside what is still to be made, the start's heap still to come; the next
    // allocations take what the allocator holds free first.
    pending = thread_buffers_pending_bytes(threads) + (start ? kStartHeapBytes : 0.0);
    room = address_room(static_cast<double>(::mallinfo2().fordblks));
    if (pending > room.room)
        return false;
    pending = 0;
    if (blas_memory_alloc == nullptr || blas_memory_free == nullptr) {
        r.buffers = std::max(r.buffers, threads);
        return true;
    }
    int team = 1;
#pragma omp parallel num_threads(threads)
    {
        // Each thread holds a buffer until all hold one: the library then has one for every thread
        // that calls at once, and keeps them.
        std::free(g_allocate(64));
        void* buffer = blas_memory_alloc(0);
#pragma omp single
        team = omp_get_num_threads();
        blas_memory_free(buffer);
    }
    r.buffers = std::max(r.buffers, team);
    r.arenas = std::max(r.arenas, team);
    return true;
}

}  // namespace zoral::la
