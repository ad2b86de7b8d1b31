// exterior_phi_rule.cpp — the azimuthal integrals of the two moment-matrix kernels for one pair of
// half-elements, by a Gauss-Legendre rule in phi whose order follows the pair's distance.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435; error
// of Gauss-Legendre rules for analytic integrands: L. N. Trefethen, "Is Gauss quadrature better
// than Clenshaw-Curtis?", SIAM Review 50 (2008) 67-87, theorem 4.5.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <immintrin.h>
#define ZORAL_VECTOR_MATH 1
// glibc's vector math library (libmvec): sin and cos of two (SSE2, every x86-64) or four (AVX2)
// arguments per call, within 4 ulp. The AVX2 entries are taken only where the processor has it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
extern "C" __m128d _ZGVbN2v_sin(__m128d);
extern "C" __m128d _ZGVbN2v_cos(__m128d);
// Declared for the AVX2 target so that clang, like gcc, passes the four-double vector in a register.
extern "C" [[gnu::target("avx2")]] __m256d _ZGVdN4v_sin(__m256d);
extern "C" [[gnu::target("avx2")]] __m256d _ZGVdN4v_cos(__m256d);
#pragma GCC diagnostic pop
#endif

#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"
#include "util/quadrature.h"

namespace zoral {
namespace {

// The orders the fill chooses from, ascending; the last is the full rule.
constexpr int kPhiOrders[] = {
    4, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, EXTERIOR_STATE::EXT_GL_ORDER};

// The weights of one rule on 0 < phi < pi, with the trigonometric factors of the six integrals.
// The arrays run on to a whole number of lanes with zero weights at the last node, which add
// exactly nothing.
struct PhiRule {
    static constexpr int kLanes = 4;
    int n = 0, n_padded = 0;
    std::vector<double> A, B, C, D, E;
};

PhiRule make_rule(int n)
{
    constexpr double half_pi = 1.5707963267948966;
    PhiRule w;
    w.n = n;
    w.n_padded = (n + PhiRule::kLanes - 1) / PhiRule::kLanes * PhiRule::kLanes;
    std::vector<double> nodes(static_cast<std::size_t>(n)), weights(static_cast<std::size_t>(n));
    GAUSS_LEGENDRE(n, nodes.data(), weights.data());
    for (std::vector<double>* v : {&w.A, &w.B, &w.C, &w.D, &w.E})
        v->assign(static_cast<std::size_t>(w.n_padded), 0.0);
    for (std::size_t q = 0; q < static_cast<std::size_t>(n); ++q) {
        const double phi = (nodes[q] + 1.0) * half_pi;
        const double wq = weights[q] * half_pi;
        const double sq = std::sin(phi / 2.0), c = std::cos(phi), sn = std::sin(phi);
        w.A[q] = 2.0 * wq * sq * sq * c;
        w.B[q] = wq * c * c;
        w.C[q] = wq * sn * sn;
        w.D[q] = wq * c;
        w.E[q] = 4.0 * sq * sq;
    }
    for (std::size_t q = static_cast<std::size_t>(n); q < static_cast<std::size_t>(w.n_padded); ++q)
        w.E[q] = w.E[static_cast<std::size_t>(n) - 1];
    return w;
}

// Built once for the process; read by every thread.
const std::vector<PhiRule>& phi_rules()
{
    static const std::vector<PhiRule> rules = [] {
        std::vector<PhiRule> r;
        for (int n : kPhiOrders)
            r.push_back(make_rule(n));
        return r;
    }();
    return rules;
}

// r = sqrt(d2 + e rr) (e, rr, d2 >= 0), s = sin r, c = cos r at n points: the roots, sines and
// cosines take most of the fill's time.
void scalar_root_sin_cos(double d2, double rr, const double* e, double* r, double* s, double* c, int i, int n)
{
    for (; i < n; ++i) {
        r[i] = std::sqrt(d2 + e[i] * rr);
        s[i] = std::sin(r[i]);
        c[i] = std::cos(r[i]);
    }
}

#ifdef ZORAL_VECTOR_MATH
[[gnu::target("avx2")]] void root_sin_cos_avx2(double d2, double rr, const double* e, double* r, double* s, double* c,
                                               int n)
{
    const __m256d vd2 = _mm256_set1_pd(d2), vrr = _mm256_set1_pd(rr);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_sqrt_pd(_mm256_add_pd(vd2, _mm256_mul_pd(_mm256_loadu_pd(e + i), vrr)));
        _mm256_storeu_pd(r + i, v);
        _mm256_storeu_pd(s + i, _ZGVdN4v_sin(v));
        _mm256_storeu_pd(c + i, _ZGVdN4v_cos(v));
    }
    scalar_root_sin_cos(d2, rr, e, r, s, c, i, n);
}

void root_sin_cos_sse2(double d2, double rr, const double* e, double* r, double* s, double* c, int n)
{
    const __m128d vd2 = _mm_set1_pd(d2), vrr = _mm_set1_pd(rr);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_sqrt_pd(_mm_add_pd(vd2, _mm_mul_pd(_mm_loadu_pd(e + i), vrr)));
        _mm_storeu_pd(r + i, v);
        _mm_storeu_pd(s + i, _ZGVbN2v_sin(v));
        _mm_storeu_pd(c + i, _ZGVbN2v_cos(v));
    }
    scalar_root_sin_cos(d2, rr, e, r, s, c, i, n);
}
#endif

void root_sin_cos(double d2, double rr, const double* e, double* r, double* s, double* c, int n)
{
#ifdef ZORAL_VECTOR_MATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return root_sin_cos_avx2(d2, rr, e, r, s, c, n);
    return root_sin_cos_sse2(d2, rr, e, r, s, c, n);
#else
    scalar_root_sin_cos(d2, rr, e, r, s, c, 0, n);
#endif
}

// The vectors below never cross a call that is not inlined, and the work arrays are written in
// full by root_sin_cos before they are read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Four doubles handled as one value: one AVX2 register, or two SSE2 ones in the baseline build.
// GCC and clang both lower the arithmetic of such vectors to the widest instructions the
// function's target has.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
static_assert(PhiRule::kLanes == 4, "one Lanes value per step of the rule");

// Four doubles read in place: a view with the alignment of a double that may alias them. Loads
// and sums take and give references, so that no vector value crosses a call in the build without
// AVX, whose calling convention clang refuses for them.
using LanesView = double __attribute__((vector_size(4 * sizeof(double)), aligned(alignof(double)), may_alias));

[[gnu::always_inline]] inline const LanesView& load_lanes(const double* p)
{
    return *reinterpret_cast<const LanesView*>(p);
}

[[gnu::always_inline]] inline double lane_sum(const Lanes& v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// Four lanes of partial sums, added in a fixed order at the end: the same on every processor.
// The twelve sums stay in registers; the loops are written on whole lanes so that they run as
// vector instructions (AVX2 where the processor has it) without the compiler having to prove it.
[[gnu::target_clones("avx2", "default")]] ExteriorPhiIntegrals integrate(const PhiRule& w, double d2, double rr)
{
    constexpr int kLanes = PhiRule::kLanes;
    const int n = w.n_padded;
    const double *A = w.A.data(), *B = w.B.data(), *C = w.C.data(), *D = w.D.data(), *E = w.E.data();
    // R at every node first, then its sines and cosines in one vector sweep.
    constexpr int kStack = EXTERIOR_STATE::EXT_GL_ORDER + kLanes;
    alignas(32) double stack[3 * kStack];
    std::vector<double> heap;
    double* rv = stack;
    if (n > kStack) {
        heap.resize(3 * static_cast<std::size_t>(n));
        rv = heap.data();
    }
    double* sv = rv + n;
    double* cv = sv + n;
    root_sin_cos(d2, rr, E, rv, sv, cv, n);
    Lanes g_cos_r{}, g_cos_i{}, g_cc_r{}, g_cc_i{}, g_ss_r{}, g_ss_i{};
    Lanes h_a_r{}, h_a_i{}, h_cc_r{}, h_cc_i{}, h_ss_r{}, h_ss_i{};
    for (int q = 0; q < n; q += kLanes) {
        const Lanes r = load_lanes(rv + q), e = load_lanes(E + q);
        const Lanes inv_r2 = 1.0 / (d2 + e * rr);
        const Lanes inv_r = r * inv_r2;
        const Lanes g_r = load_lanes(sv + q) * inv_r, g_i = load_lanes(cv + q) * inv_r;  // G = (sin R + j cos R)/R
        // H = G (1/R - j/R^2)
        const Lanes h_r = g_r * inv_r + g_i * inv_r2, h_i = g_i * inv_r - g_r * inv_r2;
        const Lanes a = load_lanes(A + q), b = load_lanes(B + q), c = load_lanes(C + q), d = load_lanes(D + q);
        g_cos_r += d * g_r, g_cos_i += d * g_i;
        g_cc_r += b * g_r, g_cc_i += b * g_i;
        g_ss_r += c * g_r, g_ss_i += c * g_i;
        h_a_r += a * h_r, h_a_i += a * h_i;
        h_cc_r += b * h_r, h_cc_i += b * h_i;
        h_ss_r += c * h_r, h_ss_i += c * h_i;
    }
    return {{lane_sum(g_cos_r), lane_sum(g_cos_i)}, {lane_sum(g_cc_r), lane_sum(g_cc_i)},
            {lane_sum(g_ss_r), lane_sum(g_ss_i)},   {lane_sum(h_a_r), lane_sum(h_a_i)},
            {lane_sum(h_cc_r), lane_sum(h_cc_i)},   {lane_sum(h_ss_r), lane_sum(h_ss_i)}};
}
#pragma GCC diagnostic pop

}  // namespace

namespace {

// The index in kPhiOrders of the smallest rule of at least `wanted` points; the smallest for a
// NaN, the full rule beyond the others.
int phi_rule_index(double wanted)
{
    constexpr int full = static_cast<int>(std::size(kPhiOrders)) - 1;
    if (!(wanted > kPhiOrders[0]))
        return 0;
    for (int i = 1; i < full; ++i)
        if (kPhiOrders[i] >= wanted)
            return i;
    return full;
}

// e^{-jR} turns by R(pi) - R(0) radians over the interval.
double phase_span(double d2, double rr) { return std::sqrt(d2 + 4.0 * rr) - std::sqrt(d2); }

}  // namespace

double exterior_phi_shape_term(double d2, double rr)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (!(rr > 0.0) || !(d2 >= 0.0))
        return -infinity;  // on the axis R does not depend on phi
    if (d2 == 0.0)
        return infinity;
    // R^2 = d^2 + 2 rm rn (1 - cos phi) vanishes at phi = +-i acosh(1 + d^2 / (2 rm rn)), which
    // lies at t0 = -1 + i beta, beta = (2/pi) acosh(...), in the rule's variable t = 2 phi / pi - 1.
    // The error falls like rho^(-2n), rho the Bernstein ellipse through t0, whose semi-major axis
    // is half the sum of the distances from t0 to the foci -1 and 1. Far pairs gain nothing beyond
    // ln rho = 2.5, where the trigonometric factors' growth off the real axis takes over.
    const double x = d2 / (2.0 * rr);
    const double beta = 2.0 / pi * std::log1p(x + std::sqrt(x * (x + 2.0)));
    const double a = 0.5 * (beta + std::sqrt(4.0 + beta * beta));
    const double log_rho = std::min(std::log(a + std::sqrt(a * a - 1.0)), 2.5);
    return 18.0 / log_rho + 6.0;
}

double exterior_phi_wanted_order(double shape_term, double span)
{
    // 0.8 points per radian of the phase's turn. With the shape term this keeps the error below
    // 3e-13 of the integral of the integrand's magnitude for rm, rn from 0.002 to 120 and d from
    // 1e-4 to 300 (k-units), against a 1200-point rule.
    return shape_term + 0.8 * span;
}

int exterior_phi_order(double d2, double rr)
{
    return kPhiOrders[phi_rule_index(exterior_phi_wanted_order(exterior_phi_shape_term(d2, rr), phase_span(d2, rr)))];
}

ExteriorPhiIntegrals exterior_phi_integrals_of(double d2, double rr, double wanted)
{
    return integrate(phi_rules()[static_cast<std::size_t>(phi_rule_index(wanted))], d2, rr);
}

ExteriorPhiIntegrals exterior_phi_integrals(double d2, double rr, int order)
{
    if (order <= 0)
        return exterior_phi_integrals_of(
            d2, rr, exterior_phi_wanted_order(exterior_phi_shape_term(d2, rr), phase_span(d2, rr)));
    for (const PhiRule& w : phi_rules())
        if (w.n == order)
            return integrate(w, d2, rr);
    // Another order (a reference fill): made once per thread and kept while it is asked for.
    thread_local PhiRule other;
    if (other.n != order)
        other = make_rule(order);
    return integrate(other, d2, rr);
}

}  // namespace zoral
