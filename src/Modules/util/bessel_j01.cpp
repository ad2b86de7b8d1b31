// bessel_j01.cpp — J0 and J1 together of four doubles at a time.
// Method and coefficients: the rational approximations of S. L. Moshier's Cephes Mathematical
// Library (j0.c and j1.c, release 2.8, 2000; S. L. Moshier, "Methods and Programs for
// Mathematical Functions", Ellis Horwood 1989): for |x| <= 5, J0 = (z - r1^2)(z - r2^2) R(z) and
// J1 = x (z - s1^2)(z - s2^2) S(z) with z = x^2 and r1, r2 (s1, s2) the first two zeros of J0
// (J1); beyond, the Hankel asymptotic form (M. Abramowitz and I. A. Stegun, "Handbook of
// Mathematical Functions", 9.2.5)
//     J0(x) = sqrt(2 / (pi x)) (P0(x) cos(x - pi/4) - Q0(x) sin(x - pi/4)),
//     J1(x) = sqrt(2 / (pi x)) (P1(x) cos(x - 3 pi/4) - Q1(x) sin(x - 3 pi/4)),
// with P and Q/w rational in w^2, w = 5/x. J0 below 2 is summed from its power series. Both phases come from one sine
// and cosine of x itself (zoral::vector_sincos): cos(x - pi/4) = (cos x + sin x)/sqrt 2 and sin(x - pi/4) = (sin x -
// cos x)/sqrt 2, and x - 3 pi/4 is a quarter turn less. Forming x - pi/4 in double first would round the phase by up to
// half an ulp of x, 3e-14 at x = 300. This file is compiled without floating-point contraction: a fused multiply-add
// where the processor has one would change the last bits, and the results must not depend on the machine.
#include "util/bessel_j01.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "util/vector_sincos.h"

// x86-64: an AVX2 copy (four doubles per instruction) beside the baseline one (two), taken only
// where the processor has AVX2. "avx2" does not bring FMA with it.
#if defined(__x86_64__) && defined(__GLIBC__)
#define ZORAL_BESSEL_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define ZORAL_BESSEL_CLONES
#endif

namespace zoral {
namespace {

// The vectors below never cross a call that is not inlined. The warning stays off to the end of
// the file, where the compiler checks the templates that return them.
#pragma GCC diagnostic ignored "-Wpsabi"

using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(4 * sizeof(double))));
using SignedBits = std::int64_t __attribute__((vector_size(4 * sizeof(double))));

// Coefficients from the highest power down (Cephes' polevl order); the denominators marked
// "monic" have a leading 1 that is not stored (p1evl).
// J0 on |x| <= 5: (z - DR1)(z - DR2) RP0(z) / RQ0(z), RQ0 monic.
constexpr double DR1 = 5.78318596294678452118E0;  // 2.404825557695773^2
constexpr double DR2 = 3.04712623436620863991E1;  // 5.520078110286311^2
constexpr double RP0[] = {-4.79443220978201773821E9, 1.95617491946556577543E12, -2.49248344360967716204E14,
                          9.70862251047306323952E15};
constexpr double RQ0[] = {4.99563147152651017219E2,  1.73785401676374683123E5,  4.84409658339962045305E7,
                          1.11855537045356834862E10, 2.11277520115489217587E12, 3.10518229857422583814E14,
                          3.18121955943204943306E16, 1.71086294081043136091E18};
// J1 on |x| <= 5: x (z - Z1)(z - Z2) RP1(z) / RQ1(z), RQ1 monic.
constexpr double Z1 = 1.46819706421238932572E1;  // 3.831705970207512^2
constexpr double Z2 = 4.92184563216946036703E1;  // 7.015586669815619^2
constexpr double RP1[] = {-8.99971225705559398224E8, 4.52228297998194034323E11, -7.27494245221818276015E13,
                          3.68295732863852883286E15};
constexpr double RQ1[] = {6.20836478118054335476E2,  2.56987256757748830383E5,  8.35146791431949253037E7,
                          2.21511595479792499675E10, 4.74914122079991414898E12, 7.84369607876235854894E14,
                          8.95222336184627338078E16, 5.32278620332680085395E18};
// x > 5, q = (5/x)^2: P0 = PP0(q) / PQ0(q), Q0 = (5/x) QP0(q) / QQ0(q), QQ0 monic.
constexpr double PP0[] = {7.96936729297347051624E-4, 8.28352392107440799803E-2, 1.23953371646414299388E0,
                          5.44725003058768775090E0,  8.74716500199817011941E0,  5.30324038235394892183E0,
                          9.99999999999999997821E-1};
constexpr double PQ0[] = {9.24408810558863637013E-4, 8.56288474354474431428E-2, 1.25352743901058953537E0,
                          5.47097740330417105182E0,  8.76190883237069594232E0,  5.30605288235394617618E0,
                          1.00000000000000000218E0};
constexpr double QP0[] = {-1.13663838898469149931E-2, -1.28252718670509318512E0, -1.95539544257735972385E1,
                          -9.32060152123768231369E1,  -1.77681167980488050595E2, -1.47077505154951170175E2,
                          -5.14105326766599330220E1,  -6.05014350600728481186E0};
constexpr double QQ0[] = {6.43178256118178023184E1, 8.56430025976980587198E2, 3.88240183605401609683E3,
                          7.24046774195652478189E3, 5.93072701187316984827E3, 2.06209331660327847417E3,
                          2.42005740240291393179E2};
// x > 5: P1 = PP1(q) / PQ1(q), Q1 = (5/x) QP1(q) / QQ1(q), QQ1 monic.
constexpr double PP1[] = {7.62125616208173112003E-4, 7.31397056940917570436E-2, 1.12719608129684925192E0,
                          5.11207951146807644818E0,  8.42404590141772420927E0,  5.21451598682361504063E0,
                          1.00000000000000000254E0};
constexpr double PQ1[] = {5.71323128072548699714E-4, 6.88455908754495404082E-2, 1.10514232634061696926E0,
                          5.07386386128601488557E0,  8.39985554327604159757E0,  5.20982848682361821619E0,
                          9.99999999999999997461E-1};
constexpr double QP1[] = {5.10862594750176621635E-2, 4.98213872951233449420E0, 7.58238284132545283818E1,
                          3.66779609360150777800E2,  7.10856304998926107277E2, 5.97489612400613639965E2,
                          2.11688757100572135698E2,  2.52070205858023719784E1};
constexpr double QQ1[] = {7.42373277035675149943E1, 1.05644886038262816351E3, 4.98641058337653607651E3,
                          9.56231892404756170795E3, 7.99704160447350683650E3, 2.82619278517639096600E3,
                          3.36093607810698293419E2};
// sqrt(2/pi) / sqrt 2, the amplitude of the asymptotic form once the phase is rotated.
constexpr double kInvSqrtPi = 5.6418958354775628694807945156e-1;
// J0(x) = sum_k (-z/4)^k / (k!)^2, z = x^2 (Abramowitz and Stegun 9.1.10): the coefficients of
// z^13 ... z^1 (the constant 1 is added last). On z <= 4 the first term left out is below 4e-18.
constexpr int kJ0SeriesTerms = 13;
constexpr std::array<double, kJ0SeriesTerms> kJ0Series = [] {
    std::array<double, kJ0SeriesTerms> c{};
    long double term = 1.0L;
    for (int k = 1; k <= kJ0SeriesTerms; ++k) {
        term = -term / (4.0L * k * k);
        c[static_cast<std::size_t>(kJ0SeriesTerms - k)] = static_cast<double>(term);
    }
    return c;
}();

// c[0] z^(n-1) + ... + c[n-1] by Horner's rule, for a built-in or a std::array of coefficients.
template <class Coefficients>
[[gnu::always_inline]] inline Lanes polynomial(const Lanes& z, const Coefficients& c)
{
    Lanes r = Lanes{} + c[0];
    for (std::size_t i = 1; i < std::size(c); ++i)
        r = r * z + c[i];
    return r;
}

template <std::size_t N>
[[gnu::always_inline]] inline Lanes monic_polynomial(const Lanes& z, const double (&c)[N])
{
    Lanes r = z + c[0];
    for (std::size_t i = 1; i < N; ++i)
        r = r * z + c[i];
    return r;
}

// |x| <= 5 (a = |x|). Below 2, J0 is its power series instead: there |J0| is near 1, and the
// series, whose terms fall fast, keeps the error within an ulp where the products and quotient of
// the rational form gather several.
[[gnu::always_inline]] inline void small_lanes(const Lanes& a, Lanes& b0, Lanes& b1)
{
    const Lanes z = a * a;
    const Lanes r0 = (z - DR1) * (z - DR2) * (polynomial(z, RP0) / monic_polynomial(z, RQ0));
    const Lanes s0 = 1.0 + z * polynomial(z, kJ0Series);
    b0 = a < kBesselJ0SeriesLimit ? s0 : r0;
    b1 = a * (z - Z1) * (z - Z2) * (polynomial(z, RP1) / monic_polynomial(z, RQ1));
}

// |x| > 5 (a = |x|), with s = sin a and c = cos a.
[[gnu::always_inline]] inline void large_lanes(const Lanes& a, const Lanes& s, const Lanes& c, Lanes& b0, Lanes& b1)
{
    const Lanes w = 5.0 / a;
    const Lanes q = w * w;
    const Lanes p0 = polynomial(q, PP0) / polynomial(q, PQ0);
    const Lanes q0 = w * (polynomial(q, QP0) / monic_polynomial(q, QQ0));
    const Lanes p1 = polynomial(q, PP1) / polynomial(q, PQ1);
    const Lanes q1 = w * (polynomial(q, QP1) / monic_polynomial(q, QQ1));
    const Lanes u = c + s;  // sqrt 2 cos(a - pi/4)
    const Lanes v = s - c;  // sqrt 2 sin(a - pi/4)
    Lanes root;
    for (int i = 0; i < 4; ++i)
        root[i] = std::sqrt(a[i]);  // one vector square root (no errno to set: a >= 0 or NaN)
    const Lanes amplitude = kInvSqrtPi / root;
    // Both tend to 0 at infinity, where the sine and cosine are NaN.
    constexpr double inf = std::numeric_limits<double>::infinity();
    b0 = a == inf ? Lanes{} : (p0 * u - q0 * v) * amplitude;
    b1 = a == inf ? Lanes{} : (p1 * v + q1 * u) * amplitude;
}

constexpr std::uint64_t kSign = 1ull << 63;

// m <= 4 arguments from a (= |x|), with the sines and cosines of those beyond 5, and the sign
// bits of x for J1. Lanes past m repeat the first argument and are not stored.
[[gnu::always_inline]] inline void j01_block(const double* a, const double* s, const double* c, const double* x,
                                             double* j0, double* j1, int m)
{
    const std::size_t bytes = static_cast<std::size_t>(m) * sizeof(double);
    Lanes av = Lanes{} + a[0], sv{}, cv{}, xv{};
    std::memcpy(&av, a, bytes);
    std::memcpy(&sv, s, bytes);
    std::memcpy(&cv, c, bytes);
    std::memcpy(&xv, x, bytes);
    const SignedBits small = av <= kBesselJ01Switch;  // false for NaN
    bool any_small = false, all_small = true;
    for (int i = 0; i < 4; ++i) {
        any_small = any_small || small[i] != 0;
        all_small = all_small && small[i] != 0;
    }
    Lanes b0, b1;
    if (all_small) {
        small_lanes(av, b0, b1);
    } else if (!any_small) {
        large_lanes(av, sv, cv, b0, b1);
    } else {
        Lanes s0, s1;
        small_lanes(av, s0, s1);
        large_lanes(av, sv, cv, b0, b1);
        b0 = small ? s0 : b0;
        b1 = small ? s1 : b1;
    }
    // J1 is odd.
    b1 = __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, b1) ^ (__builtin_bit_cast(Bits, xv) & kSign));
    std::memcpy(j0, &b0, bytes);
    std::memcpy(j1, &b1, bytes);
}

// Chunks of this many arguments share one call of vector_sincos (its buffers on the stack).
constexpr int kChunk = 64;

[[gnu::always_inline]] inline void j01_array(const double* x, double* j0, double* j1, int n)
{
    double a[kChunk], s[kChunk], c[kChunk];
    for (int start = 0; start < n; start += kChunk) {
        const int m = n - start < kChunk ? n - start : kChunk;
        const double* xc = x + start;
        bool any_large = false;
        for (int i = 0; i < m; ++i) {
            a[i] = std::fabs(xc[i]);
            any_large = any_large || !(a[i] <= kBesselJ01Switch);
        }
        if (any_large) {
            vector_sincos(a, s, c, m);
        } else {
            std::memset(s, 0, sizeof s);
            std::memset(c, 0, sizeof c);
        }
        int i = 0;
        for (; i + 4 <= m; i += 4)
            j01_block(a + i, s + i, c + i, xc + i, j0 + start + i, j1 + start + i, 4);
        if (i < m)
            j01_block(a + i, s + i, c + i, xc + i, j0 + start + i, j1 + start + i, m - i);
    }
}

}  // namespace

// The loader picks the copy for the processor once, at start-up.
ZORAL_BESSEL_CLONES void bessel_j01(const double* x, double* j0, double* j1, int n) { j01_array(x, j0, j1, n); }

void bessel_j01_baseline(const double* x, double* j0, double* j1, int n) { j01_array(x, j0, j1, n); }

}  // namespace zoral
