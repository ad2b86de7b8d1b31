// openmp_env.cpp — libzoral_openmp_env: how long idle OpenMP threads spin before they sleep, set
// for a program that links this library after the OpenMP run time (zoral_link_openmp_env).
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
#include <cstdlib>

namespace {

[[gnu::constructor]] void zoral_openmp_wait()
{
    if (std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    ::setenv("OMP_WAIT_POLICY", "passive", 0);
    ::setenv("GOMP_SPINCOUNT", "30000", 0);
}

}  // namespace
