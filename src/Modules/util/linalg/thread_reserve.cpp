// thread_reserve.cpp — la::reserve_thread_buffers: see thread_reserve.h.
#include "util/linalg/thread_reserve.h"

#include <malloc.h>
#include <omp.h>

#include <cstdlib>

// OpenBLAS's own entries, weak so that a program linked with another BLAS still links: its thread
// count (cblas.h of OpenBLAS) and the allocator of its buffers, which every call takes one from.
extern "C" {
[[gnu::weak]] void openblas_set_num_threads(int threads);
[[gnu::weak]] void* blas_memory_alloc(int position);
[[gnu::weak]] void blas_memory_free(void* buffer);
}

namespace zoral::la {

namespace {

// A small allocation that the compiler cannot leave out: it gives the calling thread its malloc
// arena.
void* (*volatile g_allocate)(std::size_t) = std::malloc;

}  // namespace

bool reserve_thread_buffers(int threads, std::string& refusal)
{
    threads = threads > 1 ? threads : 1;
    // Every call through lapack.h runs on one thread, never on the library's own threads: their
    // buffers, made at its start, are given back to its table, where the calls of the program's
    // threads take them. The library's OpenMP build sets OpenMP's team size with its own; the
    // team size the program runs with is put back.
    const int team = omp_get_max_threads();
    if (openblas_set_num_threads != nullptr) {
        openblas_set_num_threads(1);
        omp_set_num_threads(team);
    }
    // Still to be made: one buffer beyond the library's own (the calls of all threads at once take
    // those and this one), each further thread's arena, and the rest of the start.
    const double pending = kBlasBufferBytes + (threads - 1.0) * kThreadArenaBytes + kStartHeapBytes;
    const AddressRoom room = address_room(static_cast<double>(::mallinfo2().fordblks));
    if (pending > room.room) {
        refusal = start_limit_refusal(room, pending, threads);
        return false;
    }
    if (blas_memory_alloc == nullptr || blas_memory_free == nullptr)
        return true;
#pragma omp parallel num_threads(threads)
    {
        // Each thread holds a buffer until all hold one: the library then has one for every thread
        // that calls at once, and keeps them.
        std::free(g_allocate(64));
        void* buffer = blas_memory_alloc(0);
#pragma omp barrier
        blas_memory_free(buffer);
    }
    return true;
}

}  // namespace zoral::la
