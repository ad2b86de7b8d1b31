// passive_openmp_wait.h — included by the one source file of a program that sets its OpenMP
// wait policy: idle OpenMP threads sleep instead of spinning. On a machine busy with other work a
// spinning team takes the cores the working threads need, and a run of seconds takes minutes.
// The OpenMP run time reads OMP_WAIT_POLICY once, when it is loaded, before any constructor of
// the program runs; the entries of .preinit_array run before the shared libraries are
// initialised, so the variable is set there. A value the user set is kept.
#pragma once
#include <cstdlib>

namespace zoral::passive_openmp_wait {

inline void set(int, char**, char**) { ::setenv("OMP_WAIT_POLICY", "passive", 0); }
[[gnu::section(".preinit_array"), gnu::used]] static void (*const kAtStart)(int, char**, char**) = set;

}  // namespace zoral::passive_openmp_wait
