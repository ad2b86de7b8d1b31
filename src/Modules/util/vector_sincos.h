// vector_sincos.h — sine and cosine of many arguments at once, for the inner loops of the
// method of moments outside the horn (the kernel's e^{-jR} at every azimuthal point, the far
// field's phase factors).
#pragma once

namespace zoral {

// Beyond this magnitude the arguments are reduced by the C library instead (see vector_sincos).
constexpr double kVectorSincosLimit = 1.0e6;

// s[i] = sin x[i] and c[i] = cos x[i] for 0 <= i < n, four arguments at a time with one range
// reduction for both. For |x| <= kVectorSincosLimit each result is within 2e-16 of the true value
// (absolute error); larger arguments, infinities and NaN are passed to std::sin and std::cos
// one by one. The results are the same bits on every processor (the AVX2 path, chosen at run time,
// and the baseline path do the same operations in the same order, without fused multiply-adds).
// The three arrays must not overlap. n <= 0 does nothing.
void vector_sincos(const double* x, double* s, double* c, int n);

// vector_sincos on the baseline path (two doubles per instruction on x86-64) whatever the
// processor has: for comparing the paths.
void vector_sincos_baseline(const double* x, double* s, double* c, int n);

}  // namespace zoral
