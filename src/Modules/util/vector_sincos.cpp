// vector_sincos.cpp — sine and cosine of four doubles with one range reduction.
// Method: Cody and Waite's additive reduction by pi/2 with a three-part constant (W. J. Cody and
// W. Waite, "Software Manual for the Elementary Functions", Prentice-Hall 1980, ch. 8), then the
// minimax polynomials of fdlibm's __kernel_sin and __kernel_cos on [-pi/4, pi/4] (Sun
// Microsystems, 1993), and the quadrant applied by a blend and sign flips instead of branches.
// This file is compiled without floating-point contraction: a fused multiply-add where the
// processor has one would change the last bits, and the results must not depend on the machine.
#include "util/vector_sincos.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// x86-64: an AVX2 copy (four doubles per instruction) beside the baseline one (two), taken only
// where the processor has AVX2. "avx2" does not bring FMA with it.
#if defined(__x86_64__) && defined(__GLIBC__)
#define ZORAL_SINCOS_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define ZORAL_SINCOS_CLONES
#endif

namespace zoral {
namespace {

// The vectors below never cross a call that is not inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Four doubles as one value, and the same 256 bits as four unsigned integers. GCC and clang lower
// their arithmetic to the widest instructions of the function's target (one AVX2 register, or two
// SSE2 ones), the same operations either way.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(4 * sizeof(double))));
using SignedBits = std::int64_t __attribute__((vector_size(4 * sizeof(double))));

// pi/2 = p1 + p2 + p3 to about 2^-122. p1 and p2 end in at least 21 zero bits, so k p1 and k p2
// are exact for |k| < 2^21: with |x| <= kVectorSincosLimit, |k| <= 2 limit / pi < 2^20.
constexpr double kPio2Part1 = 0x1.921fb544p+0;
constexpr double kPio2Part2 = 0x1.0b4611a6p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Adding 1.5 2^52 rounds a double of magnitude below 2^51 to an integer, which then stands in the
// low bits of the sum's mantissa (two's complement for negative values).
constexpr double kRoundShift = 0x1.8p52;
static_assert(kVectorSincosLimit * kTwoOverPi < 0x1p20, "the reduction's products must stay exact");

// sin r = r + r^3 (S1 + r^2 S(r^2)) and cos r = 1 - r^2/2 + r^4 C(r^2) on |r| <= pi/4, errors
// below 2^-58 (fdlibm).
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
                 S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                 C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

[[gnu::always_inline]] inline void sincos_lanes(const Lanes& x, Lanes& s, Lanes& c)
{
    // x = k pi/2 + r, |r| <= pi/4 (to within rounding of the quotient).
    const Lanes shifted = x * kTwoOverPi + kRoundShift;
    const Lanes k = shifted - kRoundShift;
    const Bits quadrant = __builtin_bit_cast(Bits, shifted);  // k mod 4 in the two low bits
    // x - k p1 is exact (the operands are close and share their last bits); the two smaller
    // parts then take the rest of pi/2 off.
    const Lanes r = ((x - k * kPio2Part1) - k * kPio2Part2) - k * kPio2Part3;
    const Lanes z = r * r;
    const Lanes sin_r = r + (z * r) * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    // 1 - (z/2 - tail): fdlibm also recovers the rounding of 1 - z/2, which the absolute error
    // asked for here does not need (1.8e-16 at most without it, 1.5e-16 with it).
    const Lanes tail = z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const Lanes cos_r = 1.0 - (0.5 * z - tail);
    // Quadrant q = k mod 4: (sin, cos) x = (sin r, cos r), (cos r, -sin r), (-sin r, -cos r),
    // (-cos r, sin r). Odd q swaps the pair (a blend on the sign bit of q << 63); the sine is
    // negated where bit 1 of q is set, the cosine where bits 1 and 0 differ.
    const Bits q62 = quadrant << 62, q63 = quadrant << 63;
    constexpr std::uint64_t sign = 1ull << 63;
    const Lanes sin_or_cos = __builtin_bit_cast(SignedBits, q63) < 0 ? cos_r : sin_r;
    const Lanes cos_or_sin = __builtin_bit_cast(SignedBits, q63) < 0 ? sin_r : cos_r;
    const Bits sin_bits = __builtin_bit_cast(Bits, sin_or_cos) ^ (q62 & sign);
    const Bits cos_bits = __builtin_bit_cast(Bits, cos_or_sin) ^ ((q62 ^ q63) & sign);
    s = __builtin_bit_cast(Lanes, sin_bits);
    c = __builtin_bit_cast(Lanes, cos_bits);
}

// m <= 4 arguments from x; the lanes past m are zero and not stored. `inside` keeps, lane by
// lane, whether every argument so far lay within the reduction's range (false for NaN).
[[gnu::always_inline]] inline void sincos_block(const double* x, double* s, double* c, int m, Bits& inside)
{
    Lanes v{};
    std::memcpy(&v, x, static_cast<std::size_t>(m) * sizeof(double));
    Lanes sv, cv;
    sincos_lanes(v, sv, cv);
    std::memcpy(s, &sv, static_cast<std::size_t>(m) * sizeof(double));
    std::memcpy(c, &cv, static_cast<std::size_t>(m) * sizeof(double));
    const Lanes magnitude = __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, v) & ~(Bits{} + (1ull << 63)));
    inside &= __builtin_bit_cast(Bits, magnitude <= kVectorSincosLimit);
}

// Arguments the reduction cannot take (too large, infinite, NaN) go to the C library. Rare, and
// kept out of line so that the vector loop needs no registers saved for the calls.
[[gnu::noinline, gnu::cold]] void redo_outside(const double* x, double* s, double* c, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(std::abs(x[i]) <= kVectorSincosLimit)) {
            s[i] = std::sin(x[i]);
            c[i] = std::cos(x[i]);
        }
}

[[gnu::always_inline]] inline void sincos_array(const double* x, double* s, double* c, int n)
{
    Bits inside = ~Bits{};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        sincos_block(x + i, s + i, c + i, 4, inside);
    if (i < n)
        sincos_block(x + i, s + i, c + i, n - i, inside);
    if (!(inside[0] & inside[1] & inside[2] & inside[3]))
        redo_outside(x, s, c, n);
}

#pragma GCC diagnostic pop

}  // namespace

// The loader picks the copy for the processor once, at start-up.
ZORAL_SINCOS_CLONES void vector_sincos(const double* x, double* s, double* c, int n) { sincos_array(x, s, c, n); }

void vector_sincos_baseline(const double* x, double* s, double* c, int n) { sincos_array(x, s, c, n); }

}  // namespace zoral
