// exterior_phi_rule.cpp — the azimuthal integrals of the two moment-matrix kernels for one pair of
// half-elements, by a Gauss-Legendre rule in phi whose order follows the pair's distance.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435; error
// of Gauss-Legendre rules for analytic integrands: L. N. Trefethen, "Is Gauss quadrature better
// than Clenshaw-Curtis?", SIAM Review 50 (2008) 67-87, theorem 4.5.
#include <algorithm>
#include <cmath>
#include <iterator>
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

#ifdef ZORAL_VECTOR_MATH
[[gnu::target("avx2")]] void sin_cos_avx2(const double* x, double* s, double* c, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(x + i);
        _mm256_storeu_pd(s + i, _ZGVdN4v_sin(v));
        _mm256_storeu_pd(c + i, _ZGVdN4v_cos(v));
    }
    for (; i < n; ++i) {
        s[i] = std::sin(x[i]);
        c[i] = std::cos(x[i]);
    }
}

void sin_cos_sse2(const double* x, double* s, double* c, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(x + i);
        _mm_storeu_pd(s + i, _ZGVbN2v_sin(v));
        _mm_storeu_pd(c + i, _ZGVbN2v_cos(v));
    }
    for (; i < n; ++i) {
        s[i] = std::sin(x[i]);
        c[i] = std::cos(x[i]);
    }
}
#endif

// s = sin x, c = cos x for n arguments: the sines and cosines take most of the fill's time.
void sin_cos(const double* x, double* s, double* c, int n)
{
#ifdef ZORAL_VECTOR_MATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return sin_cos_avx2(x, s, c, n);
    return sin_cos_sse2(x, s, c, n);
#else
    for (int i = 0; i < n; ++i) {
        s[i] = std::sin(x[i]);
        c[i] = std::cos(x[i]);
    }
#endif
}

// Four lanes of partial sums, added in a fixed order at the end: the same on every processor,
// and a loop the compiler turns into vector instructions (AVX2 where the processor has it).
[[gnu::target_clones("avx2", "default")]] ExteriorPhiIntegrals integrate(const PhiRule& w, double d2, double rr)
{
    constexpr int kLanes = PhiRule::kLanes;
    const int n = w.n_padded;
    const double *A = w.A.data(), *B = w.B.data(), *C = w.C.data(), *D = w.D.data(), *E = w.E.data();
    // R at every node first, then its sines and cosines in one vector sweep.
    constexpr int kStack = EXTERIOR_STATE::EXT_GL_ORDER + kLanes;
    double stack[3 * kStack];
    std::vector<double> heap;
    double* rv = stack;
    if (n > kStack) {
        heap.resize(3 * static_cast<std::size_t>(n));
        rv = heap.data();
    }
    double* sv = rv + n;
    double* cv = sv + n;
    for (int q = 0; q < n; ++q)
        rv[q] = std::sqrt(d2 + E[q] * rr);
    sin_cos(rv, sv, cv, n);
    double acc[12][kLanes] = {};
    for (int q0 = 0; q0 < n; q0 += kLanes)
        for (int l = 0; l < kLanes; ++l) {
            const int q = q0 + l;
            const double r2 = d2 + E[q] * rr;
            const double r = rv[q];
            const double inv_r2 = 1.0 / r2;
            const double inv_r = r * inv_r2;
            const double g_r = sv[q] * inv_r, g_i = cv[q] * inv_r;  // G = (sin R + j cos R)/R
            // H = G (1/R - j/R^2)
            const double h_r = g_r * inv_r + g_i * inv_r2, h_i = g_i * inv_r - g_r * inv_r2;
            acc[0][l] += D[q] * g_r, acc[1][l] += D[q] * g_i;
            acc[2][l] += B[q] * g_r, acc[3][l] += B[q] * g_i;
            acc[4][l] += C[q] * g_r, acc[5][l] += C[q] * g_i;
            acc[6][l] += A[q] * h_r, acc[7][l] += A[q] * h_i;
            acc[8][l] += B[q] * h_r, acc[9][l] += B[q] * h_i;
            acc[10][l] += C[q] * h_r, acc[11][l] += C[q] * h_i;
        }
    double v[12];
    for (int i = 0; i < 12; ++i)
        v[i] = (acc[i][0] + acc[i][1]) + (acc[i][2] + acc[i][3]);
    return {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}, {v[10], v[11]}};
}

}  // namespace

namespace {

// The index in kPhiOrders of the rule for a pair: its distance d (d2 = d^2) and rr = rho_m rho_n.
int phi_rule_index(double d2, double rr)
{
    constexpr int full = static_cast<int>(std::size(kPhiOrders)) - 1;
    if (!(rr > 0.0) || !(d2 >= 0.0))
        return 0;  // on the axis R does not depend on phi
    if (d2 == 0.0)
        return full;
    // R^2 = d^2 + 2 rm rn (1 - cos phi) vanishes at phi = +-i acosh(1 + d^2 / (2 rm rn)), which
    // lies at t0 = -1 + i beta, beta = (2/pi) acosh(...), in the rule's variable t = 2 phi / pi - 1.
    // The error falls like rho^(-2n), rho the Bernstein ellipse through t0, whose semi-major axis
    // is half the sum of the distances from t0 to the foci -1 and 1. Far pairs gain nothing beyond
    // ln rho = 2.5, where the trigonometric factors' growth off the real axis takes over.
    const double x = d2 / (2.0 * rr);
    const double beta = 2.0 / pi * std::log1p(x + std::sqrt(x * (x + 2.0)));
    const double a = 0.5 * (beta + std::sqrt(4.0 + beta * beta));
    const double log_rho = std::min(std::log(a + std::sqrt(a * a - 1.0)), 2.5);
    // e^{-jR} turns by dR = R(pi) - R(0) radians over the interval: 0.8 points per radian. The
    // constants keep the error below 3e-13 of the integral of the integrand's magnitude for
    // rm, rn from 0.002 to 120 and d from 1e-4 to 300 (k-units), against a 1200-point rule.
    const double phase_span = std::sqrt(d2 + 4.0 * rr) - std::sqrt(d2);
    const double wanted = 18.0 / log_rho + 0.8 * phase_span + 6.0;
    for (int i = 0; i < full; ++i)
        if (kPhiOrders[i] >= wanted)
            return i;
    return full;
}

}  // namespace

int exterior_phi_order(double d2, double rr) { return kPhiOrders[phi_rule_index(d2, rr)]; }

ExteriorPhiIntegrals exterior_phi_integrals(double d2, double rr, int order)
{
    if (order <= 0)
        return integrate(phi_rules()[static_cast<std::size_t>(phi_rule_index(d2, rr))], d2, rr);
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
