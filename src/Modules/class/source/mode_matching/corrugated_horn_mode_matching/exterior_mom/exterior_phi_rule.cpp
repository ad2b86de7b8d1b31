// exterior_phi_rule.cpp — the azimuthal integrals of the two moment-matrix kernels for one pair of
// half-elements, by a Gauss-Legendre rule in phi whose order follows the pair's distance.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435; error
// of Gauss-Legendre rules for analytic integrands: L. N. Trefethen, "Is Gauss quadrature better
// than Clenshaw-Curtis?", SIAM Review 50 (2008) 67-87, theorem 4.5.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZORAL_VECTOR_ROOT 1
#endif

#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"
#include "util/quadrature.h"
#include "util/vector_sincos.h"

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

// The rule of n points on 0 < phi < pi from the n Gauss-Legendre nodes and weights on (-1, 1):
// in phi itself (scale 0), or in t of the map phi = c sinh(mu (t + 1) / 2), mu = asinh(pi / c),
// which crowds the points towards phi = 0.
PhiRule make_rule(int n, const std::vector<double>& nodes, const std::vector<double>& weights, double scale)
{
    constexpr double half_pi = 1.5707963267948966;
    PhiRule w;
    w.n = n;
    w.n_padded = (n + PhiRule::kLanes - 1) / PhiRule::kLanes * PhiRule::kLanes;
    for (std::vector<double>* v : {&w.A, &w.B, &w.C, &w.D, &w.E})
        v->assign(static_cast<std::size_t>(w.n_padded), 0.0);
    const double half_mu = scale > 0.0 ? 0.5 * std::asinh(pi / scale) : 0.0;
    for (std::size_t q = 0; q < static_cast<std::size_t>(n); ++q) {
        double phi = (nodes[q] + 1.0) * half_pi;
        double wq = weights[q] * half_pi;
        if (scale > 0.0) {
            const double u = half_mu * (nodes[q] + 1.0);
            phi = scale * std::sinh(u);
            wq = weights[q] * half_mu * scale * std::cosh(u);
        }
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

PhiRule make_rule(int n, double scale = 0.0)
{
    std::vector<double> nodes(static_cast<std::size_t>(n)), weights(static_cast<std::size_t>(n));
    GAUSS_LEGENDRE(n, nodes.data(), weights.data());
    return make_rule(n, nodes, weights, scale);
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

// Near pairs. R vanishes off the real axis at phi = +-i b, b = acosh(1 + d^2 / (2 rm rn)); for a
// small b the integrands peak at phi = 0 and a rule in phi itself needs many points. Under the map
// of make_rule with scale c <= b that singularity lies at least pi / mu from the real t axis
// whatever b is, so a fixed rule per scale serves every pair of that scale. The scales are
// c_j = pi 2^(-j/4); a pair takes the largest one not above its b.
constexpr int kNearScales = 36;
constexpr int kNearOrders[] = {8, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64};
constexpr int kNearOrderCount = static_cast<int>(std::size(kNearOrders));

double near_scale(int j) { return pi * std::exp2(-0.25 * j); }

// Built once for the process: kNearOrderCount rules per scale.
const std::vector<PhiRule>& near_rules()
{
    static const std::vector<PhiRule> rules = [] {
        std::vector<PhiRule> r(kNearScales * kNearOrderCount);
        for (int i = 0; i < kNearOrderCount; ++i) {
            const int n = kNearOrders[i];
            std::vector<double> nodes(static_cast<std::size_t>(n)), weights(static_cast<std::size_t>(n));
            GAUSS_LEGENDRE(n, nodes.data(), weights.data());
            for (int j = 0; j < kNearScales; ++j)
                r[static_cast<std::size_t>(j * kNearOrderCount + i)] = make_rule(n, nodes, weights, near_scale(j));
        }
        return r;
    }();
    return rules;
}

// What a near rule of scale j asks for: the shape term of its singularity (as for the plain rule,
// with the singularity at t = -1 + i pi / mu), and the points per radian of the phase's turn, more
// than the plain rule's as the map runs through phi faster than uniformly away from phi = 0. With
// the choice below this keeps the error below 1e-11 of the integral of the integrand's magnitude
// for rm from 0.01 to 120, rn from rm / 10 to rm and d from 1e-3 to 400 (k-units), against a
// 1200-point rule.
struct NearNeed {
    double shape = 0, per_radian = 0;
};

const std::vector<NearNeed>& near_needs()
{
    static const std::vector<NearNeed> needs = [] {
        std::vector<NearNeed> v;
        for (int j = 0; j < kNearScales; ++j) {
            const double mu = std::asinh(pi / near_scale(j));
            const double h = pi / mu;
            const double a = 0.5 * (h + std::sqrt(4.0 + h * h));
            const double log_rho = std::min(std::log(a + std::sqrt(a * a - 1.0)), 2.5);
            v.push_back({18.0 / log_rho + 6.0, 0.8 * std::max(1.0, 0.5 * mu)});
        }
        return v;
    }();
    return needs;
}

// r = sqrt(d2 + e rr) (e, rr, d2 >= 0), s = sin r, c = cos r at n points: the roots, sines and
// cosines take most of the fill's time. The roots are correctly rounded on every path; the sines
// and cosines come from one reduction for both, the same bits on every processor.
void scalar_root(double d2, double rr, const double* e, double* r, int i, int n)
{
    for (; i < n; ++i)
        r[i] = std::sqrt(d2 + e[i] * rr);
}

#ifdef ZORAL_VECTOR_ROOT
[[gnu::target("avx2")]] void root_avx2(double d2, double rr, const double* e, double* r, int n)
{
    const __m256d vd2 = _mm256_set1_pd(d2), vrr = _mm256_set1_pd(rr);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(r + i, _mm256_sqrt_pd(_mm256_add_pd(vd2, _mm256_mul_pd(_mm256_loadu_pd(e + i), vrr))));
    scalar_root(d2, rr, e, r, i, n);
}

void root_sse2(double d2, double rr, const double* e, double* r, int n)
{
    const __m128d vd2 = _mm_set1_pd(d2), vrr = _mm_set1_pd(rr);
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(r + i, _mm_sqrt_pd(_mm_add_pd(vd2, _mm_mul_pd(_mm_loadu_pd(e + i), vrr))));
    scalar_root(d2, rr, e, r, i, n);
}
#endif

void root_sin_cos(double d2, double rr, const double* e, double* r, double* s, double* c, int n)
{
#ifdef ZORAL_VECTOR_ROOT
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        root_avx2(d2, rr, e, r, n);
    else
        root_sse2(d2, rr, e, r, n);
#else
    scalar_root(d2, rr, e, r, 0, n);
#endif
    vector_sincos(r, s, c, n);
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

// Four doubles read from wherever they stand (the rule's vectors and a heap buffer are aligned to a
// double only): copied into the lanes, which compiles to one unaligned load, rather than read through
// a vector reference the addresses do not align. The lanes are given by reference, so that no vector
// value crosses a call in the build without AVX, whose calling convention clang refuses for them.
[[gnu::always_inline]] inline void load_lanes(Lanes& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }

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
        Lanes r, e, sin_r, cos_r, a, b, c, d;
        load_lanes(r, rv + q), load_lanes(e, E + q), load_lanes(sin_r, sv + q), load_lanes(cos_r, cv + q);
        load_lanes(a, A + q), load_lanes(b, B + q), load_lanes(c, C + q), load_lanes(d, D + q);
        const Lanes inv_r2 = 1.0 / (d2 + e * rr);
        const Lanes inv_r = r * inv_r2;
        const Lanes g_r = sin_r * inv_r, g_i = cos_r * inv_r;  // G = (sin R + j cos R)/R
        // H = G (1/R - j/R^2)
        const Lanes h_r = g_r * inv_r + g_i * inv_r2, h_i = g_i * inv_r - g_r * inv_r2;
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
// The orders are whole numbers, so the first of at least `wanted` is the first of at least
// ceil(wanted): looked up by that, a step the fill takes for every pair.
int phi_rule_index(double wanted)
{
    constexpr int full = static_cast<int>(std::size(kPhiOrders)) - 1;
    constexpr int largest = kPhiOrders[full - 1];
    static constexpr auto by_order = [] {
        std::array<signed char, largest + 1> t{};
        for (int w = 0, i = 0; w <= largest; ++w) {
            while (kPhiOrders[i] < w)
                ++i;
            t[static_cast<std::size_t>(w)] = static_cast<signed char>(i);
        }
        return t;
    }();
    if (!(wanted > kPhiOrders[0]))
        return 0;
    if (!(wanted <= largest))
        return full;
    return by_order[static_cast<std::size_t>(std::ceil(wanted))];
}

// e^{-jR} turns by R(pi) - R(0) radians over the interval.
double phase_span(double d2, double rr) { return std::sqrt(d2 + 4.0 * rr) - std::sqrt(d2); }

}  // namespace

namespace {

// b = acosh(1 + d^2 / (2 rm rn)): R^2 = d^2 + 2 rm rn (1 - cos phi) vanishes at phi = +-i b.
double singularity_distance(double d2, double rr)
{
    const double x = d2 / (2.0 * rr);
    return std::log1p(x + std::sqrt(x * (x + 2.0)));
}

double shape_term_of(double b)
{
    // The singularity lies at t0 = -1 + i beta, beta = (2/pi) b, in the rule's variable
    // t = 2 phi / pi - 1. The error falls like rho^(-2n), rho the Bernstein ellipse through t0,
    // whose semi-major axis is half the sum of the distances from t0 to the foci -1 and 1. Far
    // pairs gain nothing beyond ln rho = 2.5, where the trigonometric factors' growth off the real
    // axis takes over.
    const double beta = 2.0 / pi * b;
    const double a = 0.5 * (beta + std::sqrt(4.0 + beta * beta));
    const double log_rho = std::min(std::log(a + std::sqrt(a * a - 1.0)), 2.5);
    return 18.0 / log_rho + 6.0;
}

// The largest scale c_j = pi 2^(-j/4) not above b, or -1 beyond the smallest: j is the smallest
// integer of at least -4 log2(b / pi), taken from the binary exponent and mantissa of b / pi.
int near_scale_of(double b)
{
    if (!(b > 0.0) || !std::isfinite(b))
        return -1;
    int e = 0;
    const double m = std::frexp(b / pi, &e);  // b / pi = m 2^e, 0.5 <= m < 1
    constexpr double quarter = 0.8408964152537145, half = 0.7071067811865476, three_quarters = 0.5946035575013605;
    const int q = m >= quarter ? 1 : m >= half ? 2 : m >= three_quarters ? 3 : 4;  // ceil(-4 log2 m)
    const int j = -4 * e + q;
    if (j >= kNearScales)
        return -1;
    return std::max(0, j);
}

}  // namespace

double exterior_phi_shape_term(double d2, double rr)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (!(rr > 0.0) || !(d2 >= 0.0))
        return -infinity;  // on the axis R does not depend on phi
    if (d2 == 0.0)
        return infinity;
    return shape_term_of(singularity_distance(d2, rr));
}

void exterior_phi_pair_terms(double d2, double rr, double& shape_term, int& near_scale)
{
    near_scale = -1;
    if (!(rr > 0.0) || !(d2 > 0.0)) {
        shape_term = exterior_phi_shape_term(d2, rr);
        return;
    }
    const double b = singularity_distance(d2, rr);
    shape_term = shape_term_of(b);
    near_scale = near_scale_of(b);
}

#ifdef ZORAL_VECTOR_ROOT
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// glibc's vector math library (libmvec; log1p since glibc 2.35). Declared with the target of their
// callers: clang refuses a call that passes AVX vectors to a function declared without it.
extern "C" [[gnu::target("avx2")]] __m256d _ZGVdN4v_log(__m256d);
extern "C" [[gnu::target("avx2")]] __m256d _ZGVdN4v_log1p(__m256d);

namespace {

// singularity_distance and shape_term_of for four pairs, operation for operation, with b kept for
// the near scales; false (nothing written) unless every pair has rr > 0 and d2 > 0.
[[gnu::target("avx2")]] bool pair_terms_avx2(const double* d2, const double* rr, double* shape, double* b)
{
    const __m256d vd2 = _mm256_loadu_pd(d2), vrr = _mm256_loadu_pd(rr), zero = _mm256_setzero_pd();
    const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(vrr, zero, _CMP_GT_OQ), _mm256_cmp_pd(vd2, zero, _CMP_GT_OQ));
    if (_mm256_movemask_pd(ok) != 0xF)
        return false;
    const __m256d two = _mm256_set1_pd(2.0), four = _mm256_set1_pd(4.0), one = _mm256_set1_pd(1.0);
    const __m256d x = _mm256_div_pd(vd2, _mm256_mul_pd(two, vrr));
    const __m256d vb = _ZGVdN4v_log1p(_mm256_add_pd(x, _mm256_sqrt_pd(_mm256_mul_pd(x, _mm256_add_pd(x, two)))));
    const __m256d beta = _mm256_mul_pd(_mm256_set1_pd(2.0 / pi), vb);
    const __m256d a = _mm256_mul_pd(
        _mm256_set1_pd(0.5), _mm256_add_pd(beta, _mm256_sqrt_pd(_mm256_add_pd(four, _mm256_mul_pd(beta, beta)))));
    const __m256d lr = _ZGVdN4v_log(_mm256_add_pd(a, _mm256_sqrt_pd(_mm256_sub_pd(_mm256_mul_pd(a, a), one))));
    const __m256d log_rho = _mm256_min_pd(_mm256_set1_pd(2.5), lr);  // std::min(lr, 2.5), NaN kept
    _mm256_storeu_pd(shape, _mm256_add_pd(_mm256_div_pd(_mm256_set1_pd(18.0), log_rho), _mm256_set1_pd(6.0)));
    _mm256_storeu_pd(b, vb);
    return true;
}

}  // namespace
#pragma GCC diagnostic pop
#endif

void exterior_phi_pair_terms4(const double* d2, const double* rr, double* shape_term, int* near_scale)
{
#ifdef ZORAL_VECTOR_ROOT
    static const bool avx2 = __builtin_cpu_supports("avx2");
    double b[4];
    if (avx2 && pair_terms_avx2(d2, rr, shape_term, b)) {
        for (int i = 0; i < 4; ++i)
            near_scale[i] = near_scale_of(b[i]);
        return;
    }
#endif
    for (int i = 0; i < 4; ++i)
        exterior_phi_pair_terms(d2[i], rr[i], shape_term[i], near_scale[i]);
}

double exterior_phi_wanted_order(double shape_term, double span)
{
    // 0.8 points per radian of the phase's turn. With the shape term this keeps the error below
    // 3e-13 of the integral of the integrand's magnitude for rm, rn from 0.002 to 120 and d from
    // 1e-4 to 300 (k-units), against a 1200-point rule.
    return shape_term + 0.8 * span;
}

int exterior_phi_near_scale(double d2, double rr)
{
    if (!(rr > 0.0) || !(d2 > 0.0) || !std::isfinite(d2) || !std::isfinite(rr))
        return -1;
    return near_scale_of(singularity_distance(d2, rr));
}

namespace {

// The rule a pair takes: a plain rule of at least the wanted order; a near rule where it needs
// fewer points. A pair that would need more than the plain rules give keeps the full plain rule.
const PhiRule& chosen_rule(double shape_term, double span, int near)
{
    const std::vector<PhiRule>& plain = phi_rules();
    const int index = phi_rule_index(exterior_phi_wanted_order(shape_term, span));
    const PhiRule& p = plain[static_cast<std::size_t>(index)];
    constexpr int full = static_cast<int>(std::size(kPhiOrders)) - 1;
    if (near < 0 || near >= kNearScales || index == full)
        return p;
    const NearNeed& need = near_needs()[static_cast<std::size_t>(near)];
    const double wanted = need.shape + need.per_radian * span;
    for (int i = 0; i < kNearOrderCount && kNearOrders[i] < p.n_padded; ++i)
        if (kNearOrders[i] >= wanted)
            return near_rules()[static_cast<std::size_t>(near * kNearOrderCount + i)];
    return p;
}

}  // namespace

int exterior_phi_order(double d2, double rr)
{
    double shape = 0.0;
    int near = -1;
    exterior_phi_pair_terms(d2, rr, shape, near);
    return chosen_rule(shape, phase_span(d2, rr), near).n;
}

ExteriorPhiIntegrals exterior_phi_integrals_of(double d2, double rr, double shape_term, double span, int near)
{
    return integrate(chosen_rule(shape_term, span, near), d2, rr);
}

ExteriorPhiIntegrals exterior_phi_integrals(double d2, double rr, int order)
{
    if (order <= 0) {
        double shape = 0.0;
        int near = -1;
        exterior_phi_pair_terms(d2, rr, shape, near);
        return exterior_phi_integrals_of(d2, rr, shape, phase_span(d2, rr), near);
    }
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
