// thread_reserve.h — the address space the program's threads take before they hold any data: the
// buffers of the linear-algebra library (OpenBLAS) and each thread's stack and malloc arena. An
// address-space limit must leave room for them, or the library waits for ever for memory it
// cannot get (its allocator retries a refused mapping without end). The program makes them all
// at its start (reserve_thread_buffers), so that no later call waits, and refuses a limit that
// cannot hold them. The inline part is plain C++ and system calls, for the check made before the
// run times start (util/openmp_env.cpp).
#pragma once
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "base/platform/address_limits.h"

namespace zoral::la {

// One buffer of OpenBLAS: BUFFER_SIZE (128 MiB in Debian's build), its page of alignment and the
// allocator's rounding. At its start the library makes one for each thread OpenMP offers, for its
// own threads; a call that finds no buffer free makes another, kept for later calls.
constexpr double kBlasBufferBytes = 128.0 * 1024 * 1024 + 64.0 * 1024;
// The heap glibc reserves for the malloc arena of each further thread that allocates.
constexpr double kThreadArenaBytes = 64.0 * 1024 * 1024;
// What the program maps at its start beside its libraries and threads: its heap (class
// definitions, vocabulary, messages, the run times' tables), with room to spare.
constexpr double kStartHeapBytes = 16.0 * 1024 * 1024;

// The stack glibc gives a new thread: the soft stack limit, or 32 MiB where it is unlimited.
inline double thread_stack_bytes()
{
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY)
        return 32.0 * 1024 * 1024;
    return static_cast<double>(stack.rlim_cur);
}

// What the start maps, for `threads` threads, beside the libraries loaded before the run times
// start: the library's buffer for each thread, one more for the calls of all threads at once (the
// calls take over the library's own, lapack.h never running a call on its threads), the stack and
// arena of each further thread, and the start's heap.
inline double start_address_space_bytes(int threads)
{
    const double t = threads > 1 ? threads : 1;
    return (t + 1.0) * kBlasBufferBytes + (t - 1.0) * (thread_stack_bytes() + kThreadArenaBytes) + kStartHeapBytes;
}

// The refusal of a limit that leaves `room` (address_room) for `pending` more bytes of the start
// on `threads` threads: "Cannot start within the address-space limit of <limit> MB: on <n>
// thread(s) the program needs at least <need> MB (ulimit -v, prlimit --as)", with "; fewer threads
// (OMP_NUM_THREADS) need less" for more than one thread; the data limit is named as "the data
// limit" (ulimit -d, prlimit --data).
inline std::string start_limit_refusal(const AddressRoom& room, double pending, int threads)
{
    const double need = room.limit - room.room + pending;
    char text[300];
    std::snprintf(text, sizeof text,
                  "Cannot start within the %s limit of %.0f MB: on %d thread%s the program needs at least %.0f MB "
                  "(%s)%s",
                  room.data ? "data" : "address-space", room.limit / 1e6, threads, threads == 1 ? "" : "s",
                  std::ceil(need / 1e6), room.data ? "ulimit -d, prlimit --data" : "ulimit -v, prlimit --as",
                  threads > 1 ? "; fewer threads (OMP_NUM_THREADS) need less" : "");
    return text;
}

// At the program's start, once OpenMP's team has started (KAV_PARALLEL_INIT): the library gives
// its own threads' buffers over to the calls, then a buffer is made for each of `threads` threads
// calling at once, and each thread's malloc arena, so that no later call has to map memory in the
// middle of a run. False, with the refusal in `refusal`, when the limits cannot hold them; nothing
// is made then. A program linked with another BLAS only checks the room.
bool reserve_thread_buffers(int threads, std::string& refusal);

}  // namespace zoral::la
