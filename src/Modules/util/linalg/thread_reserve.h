// thread_reserve.h — the address space the program's threads take besides their data: the buffer
// the linear-algebra library (OpenBLAS) takes for each thread that calls it, each thread's stack and
// its malloc arena. An address-space limit must leave room for them, or the library waits for ever
// for memory it cannot get (its allocator retries a refused mapping without end): the buffers are
// made before any call needs them (reserve_thread_buffers), for the threads the work takes, and a
// limit that cannot hold them is refused, or met with fewer threads. The inline part is plain C++
// and system calls, for the check made before the run times start (util/openmp_env.cpp).
//
// Under an address-space or data limit the start maps only what one thread's calls need: the run
// times start on one thread (the library then makes one buffer of its own, not one per thread), the
// threads the start takes get their stacks, and each analysis makes the buffers of the threads it
// takes beyond those made before, counted in what it needs before its work (cor_horn_get_modes.cpp).
// The threads share one malloc arena there: a further arena reserves 64 MiB of address space, which a
// limit would spend on nothing. Without a limit every thread's buffer is made at the start.
#pragma once
#include <sys/resource.h>

#include <cmath>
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

// The stack glibc gives a new thread: the soft stack limit, or 32 MiB where it is unlimited, and
// its guard page.
inline double thread_stack_bytes()
{
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY)
        return 32.0 * 1024 * 1024 + 4096.0;
    return static_cast<double>(stack.rlim_cur) + 4096.0;
}

// What the start of `threads` threads needs under a limit, beside the libraries loaded before the
// run times start: the library's own buffer (it starts on one thread), the buffer of the calls of
// the program's first thread and the start's heap, and for each further thread what it maps once
// it works: its stack, made at the start, and its buffer, made when an analysis first runs on it.
// The start takes the most threads whose need the limit holds, so that they leave room for their
// buffers whatever work follows; it maps the buffers of none but the first, so that work the limit
// holds on fewer threads may take that room for its data.
inline double start_address_space_bytes(int threads)
{
    const double t = threads > 1 ? threads : 1;
    return 2.0 * kBlasBufferBytes + kStartHeapBytes + (t - 1.0) * (thread_stack_bytes() + kBlasBufferBytes);
}

// The refusal of a limit that leaves `room` (address_room) for `pending` more bytes of the start:
// "Cannot start within the address-space limit of <limit> MB: on 1 thread the program needs at
// least <need> MB (ulimit -v, prlimit --as)"; the data limit is named as "the data limit" (ulimit
// -d, prlimit --data). The start is refused only when one thread does not fit.
inline std::string start_limit_refusal(const AddressRoom& room, double pending)
{
    const double need = room.limit - room.room + pending;
    char text[300];
    std::snprintf(text, sizeof text,
                  "Cannot start within the %s limit of %.0f MB: on 1 thread the program needs at least %.0f MB (%s)",
                  room.data ? "data" : "address-space", room.limit / 1e6, std::ceil(need / 1e6),
                  room.data ? "ulimit -d, prlimit --data" : "ulimit -v, prlimit --as");
    return text;
}

// What the check before the run times settled (util/openmp_env.cpp), read by the program once they
// run (take_start_threads) through zoral_start_threads(), which libzoral_openmp_env defines. A
// plain record, filled before any C++ object of the program is made.
struct StartThreads {
    int asked = 0;                       // the threads OpenMP would have offered
    int taken = 0;                       // the most of them whose start the limit holds; 0: nothing settled (no limit)
    double need = 0;                     // bytes: what the start of the asked threads needs in all
    double limit = 0;                    // bytes: the limit that binds
    int data = 0;                        // the data limit binds, not the address-space limit
    const char* user_threads = nullptr;  // the user's OMP_NUM_THREADS, put back once the run times run
    int user_threads_set = 0;
};

// At the program's start, before the first parallel region: under a limit, the run times started on
// one thread; OpenMP's team size becomes the threads the start takes, and the user's
// OMP_NUM_THREADS is put back. The threads taken (the asked ones without a limit or outside
// zoral-analysis).
int take_start_threads();

// The start was settled under a limit (the run times started on one thread).
bool start_limited();

// The screen line of a start that took fewer threads than were asked for, "" otherwise:
// "Threads                     : 2 (on 64 threads the program needs at least 921 MB to start, more
// than the address-space limit of 500 MB)".
std::string start_threads_line();

// The address space still to be mapped before `threads` threads may call the library at once: the
// buffers beyond those made so far and, where the threads have arenas of their own, the arenas of
// the threads that have none yet. 0 once reserve_thread_buffers has made them.
double thread_buffers_pending_bytes(int threads);

// Once OpenMP's team has started (KAV_PARALLEL_INIT), and before a parallel region whose threads
// call the library: the library gives its own threads' buffers over to the calls (once), then a
// buffer is made for each of `threads` threads calling at once beyond those made before, and each
// thread's malloc arena, so that no call has to map memory in the middle of a run. False, with
// `pending` (thread_buffers_pending_bytes) and the room left in `room`, when the limits cannot hold
// them; nothing is made then. A program linked with another BLAS only checks the room. Inside a
// parallel region it does nothing: the region's team has what its start made for it.
bool reserve_thread_buffers(int threads, double& pending, AddressRoom& room);

}  // namespace zoral::la
