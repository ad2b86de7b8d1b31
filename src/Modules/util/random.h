// random.h — the program's pseudo-random numbers: the Park-Miller minimal standard generator on a
// seed the caller owns, so every random decision is reproducible from that seed.
#pragma once
#include "util/strided.h"

namespace zoral {

// seed := seed * 16807 mod (2^31 - 1) (Schrage's method in doubles); returns new seed / (2^31 - 1),
// in (0, 1) for a seed in 1 .. 2147483646. A seed of 0 turns into 2^31 - 1 and returns 1.0.
double RANDOM_UNIFORM(double& seed);

// a(1..n) := normally distributed numbers (mean 0, variance 1), polar method, on the routine's own
// seed (4.0 at program start). n <= 0 fills nothing but still advances the seed once.
void RANDOM_NORMAL_FILL(Strided<double> a, int n);

}  // namespace zoral
