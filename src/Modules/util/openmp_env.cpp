// openmp_env.cpp — libzoral_openmp_env: what the OpenMP and BLAS run times need settled before they
// start, for a program that links this library after them (zoral_link_openmp_env): how long idle
// OpenMP threads spin before they sleep, and whether an address-space limit leaves the room the
// linear-algebra library takes at its start.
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
// too small for the program's start it would spin before the program's first line. The limit is
// checked here, before it starts, and such a start is refused with a message and exit status 1.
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

// Under an address-space limit (or a data limit) that cannot hold what the start maps beside the
// libraries already loaded, the start is refused with the least limit it needs.
void refuse_a_start_the_limits_cannot_hold()
{
    const zoral::AddressRoom room = zoral::address_room();
    if (!std::isfinite(room.room))
        return;
    const int threads = offered_threads();
    const double start = zoral::la::start_address_space_bytes(threads);
    if (start <= room.room)
        return;
    const std::string text =
        std::string(program_invocation_short_name) + ": " + zoral::la::start_limit_refusal(room, start, threads) + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    ::_exit(1);
}

[[gnu::constructor]] void zoral_openmp_wait()
{
    refuse_a_start_the_limits_cannot_hold();
    if (std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    ::setenv("OMP_WAIT_POLICY", "passive", 0);
    ::setenv("GOMP_SPINCOUNT", "30000", 0);
}

}  // namespace
