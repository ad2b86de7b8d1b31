// bessel_j01.h — the Bessel functions J0 and J1 of many arguments at once, for the far field of
// the currents on the horn's outer wall (every half-element's J0 and J1 in each direction).
#pragma once

namespace zoral {

// Below this magnitude J0 and J1 come from rational functions of x^2, above it from the Hankel
// asymptotic form (see bessel_j01).
constexpr double kBesselJ01Switch = 5.0;
// Below this magnitude J0 is summed from its power series.
constexpr double kBesselJ0SeriesLimit = 2.0;

// j0[i] = J0(x[i]) and j1[i] = J1(x[i]) for 0 <= i < n, four arguments at a time, the large ones
// with one sine and cosine of the argument shared by both functions. Each result is within
// 3.5e-16 of the true value (absolute error, which is what matters near the zeros), within 1e-16
// beyond x = 40. J0 is even and J1 odd in x (J1(-0) = -0); J0(0) = 1 exactly; both are 0 at
// infinity and NaN for NaN. The results are the same bits on every processor (the AVX2 path,
// chosen at run time, and the baseline path do the same operations in the same order, without
// fused multiply-adds). The three arrays must not overlap. n <= 0 does nothing.
void bessel_j01(const double* x, double* j0, double* j1, int n);

// bessel_j01 on the baseline path (two doubles per instruction on x86-64) whatever the processor
// has: for comparing the paths.
void bessel_j01_baseline(const double* x, double* j0, double* j1, int n);

}  // namespace zoral
