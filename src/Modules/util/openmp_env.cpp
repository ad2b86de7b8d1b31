// openmp_env.cpp — libzoral_openmp_env: what the OpenMP and BLAS run times need settled before they
// start, for a program that links this library after them (zoral_link_openmp_env): how long idle
// OpenMP threads spin before they sleep, and how many threads an address-space limit leaves room
// for at the start.
//
// On a machine busy with other work a spinning team takes the cores the working threads need, and
// a run of seconds takes minutes; a thread that sleeps at once, though, pays a wake-up (on a
// virtual machine tens of microseconds and more) at every hand-over of a task, and a sweep has
// hundreds. Idle threads therefore spin for 30000 rounds (below a millisecond), then
// sleep. The run time reads its variables once, in its own initialiser: the variables must be in
// the environment before that runs and after the C library's own start-up, which is the time of
// this library's initialiser when the program lists it after the run time (the dynamic loader
// initialises the libraries a program needs from the last listed to the first, each after those
// it depends on). A policy the user set is kept, and so is a spin count.
//
// OpenBLAS's initialiser takes a buffer of 128 MiB for each thread OpenMP offers and retries a
// mapping the limit refuses without end: under an address-space limit (ulimit -v) or a data limit
// it would spin before the program's first line, or hold buffers for threads the limit leaves no
// work room for. Under a limit the run times therefore start on one thread (OMP_NUM_THREADS 1 until
// the program puts the user's value back, thread_reserve.h), the threads share one malloc arena,
// the program takes the most of the threads asked for whose start the limit holds, and a limit
// that does not hold the start of one thread is refused here, with a message and exit status 1.
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/linalg/thread_reserve.h"

namespace {

// The threads OpenMP will offer: the first count of OMP_NUM_THREADS, else the processors this
// process may run on.
int offered_threads()
{
    if (const char* env = std::getenv("OMP_NUM_THREADS")) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(env, &end, 10);
        if (end != env && errno == 0 && n >= 1 && n <= 100000)
            return static_cast<int>(n);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n >= 1 ? static_cast<int>(n) : 1;
}

zoral::la::StartThreads g_start;  // constant-initialised: filled before any dynamic initialiser

// Under an address-space limit (or a data limit) that cannot hold the start of one thread beside the
// libraries already loaded, the start is refused with the least limit it needs; under one that holds
// fewer threads than asked for, the program takes those.
void settle_the_threads_a_limit_holds()
{
    const zoral::AddressRoom room = zoral::address_room();
    if (!std::isfinite(room.room))
        return;
    const double one = zoral::la::start_address_space_bytes(1);
    if (one > room.room) {
        const std::string text =
            std::string(program_invocation_short_name) + ": " + zoral::la::start_limit_refusal(room, one) + "\n";
        (void)!::write(STDERR_FILENO, text.data(), text.size());
        ::_exit(1);
    }
    const int asked = offered_threads();
    int taken = 1;
    while (taken < asked && zoral::la::start_address_space_bytes(taken + 1) <= room.room)
        ++taken;
    g_start.asked = asked;
    g_start.taken = taken;
    g_start.need = room.limit - room.room + zoral::la::start_address_space_bytes(asked);
    g_start.limit = room.limit;
    g_start.data = room.data ? 1 : 0;
    if (const char* user = std::getenv("OMP_NUM_THREADS")) {
        g_start.user_threads = ::strdup(user);
        g_start.user_threads_set = 1;
    }
    ::setenv("OMP_NUM_THREADS", "1", 1);
    // Every further arena reserves 64 MiB of address space for a thread's small allocations; the
    // large ones are mapped on their own, so sharing the first costs no measurable time.
    ::mallopt(M_ARENA_MAX, 1);
}

[[gnu::constructor]] void zoral_openmp_wait()
{
    settle_the_threads_a_limit_holds();
    if (std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    ::setenv("OMP_WAIT_POLICY", "passive", 0);
    ::setenv("GOMP_SPINCOUNT", "30000", 0);
}

}  // namespace

extern "C" [[gnu::visibility("default")]] const zoral::la::StartThreads* zoral_start_threads() { return &g_start; }
