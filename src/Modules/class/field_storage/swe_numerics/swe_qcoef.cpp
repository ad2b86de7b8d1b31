// swe_qcoef.cpp — spherical-wave coefficients of a field sampled over a whole sphere: a Fourier
// transform in phi per theta ring, an FFT-based theta integration with a band-limited |sin theta|
// weight, the projection onto the rotation functions d^n_{mu,m}(pi/2), and a 2x2 matrix per polar
// index that removes the radial dependence. Power listings go to the out file.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

using cplx = swe_cplx;
constexpr cplx I{0.0, 1.0};

cplx i_power(int n)  // i^n for any integer n
{
    constexpr cplx powers[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    return powers[((n % 4) + 4) % 4];
}

std::string power_line(int index, double power, double accumulated)
{
    return fmt::i_field(index, 8) + fmt::pe_field(power, 16, 7) + fmt::pe_field(accumulated, 16, 7);
}

// v(j), j = 0..L2-1: pi |sin theta| band-limited to |l| <= L, sampled at theta'_j = j pi/(2H);
// V(l) = integral_0^pi sin(theta) e^{il theta} dtheta for even l.
std::vector<double> sin_weights(int h)
{
    const int l2 = 4 * h;
    std::vector<cplx> v(static_cast<std::size_t>(l2), cplx{});
    v[0] = 2.0;
    for (int k = 1; k <= h; ++k) {
        const double value = -2.0 / (4.0 * k * k - 1.0);
        v[static_cast<std::size_t>(2 * k % l2)] = value;
        v[static_cast<std::size_t>((l2 - 2 * k) % l2)] = value;
    }
    FFT_LAST_DIM(v.data(), &l2, 1, 1);
    std::vector<double> w(static_cast<std::size_t>(l2));
    for (std::size_t j = 0; j < w.size(); ++j)
        w[j] = v[j].real();
    return w;
}

// Theta integration of two adjacent phi columns at once: the column of even phi index is extended as
// an odd function about the poles, the odd one as an even function, and both ride in one sequence;
// the even weight keeps them apart. Column entries 0..nmax receive the integrals.
void theta_integrate(cplx* c0, cplx* c1, int h, int nmax, const std::vector<double>& v, std::vector<cplx>& g,
                     std::vector<cplx>& f)
{
    const int l = 2 * h, l2 = 4 * h;
    g.assign(static_cast<std::size_t>(l), cplx{});
    g[0] = c1[0];
    for (int i = 1; i <= h - 1; ++i) {
        g[static_cast<std::size_t>(i)] = c0[i] + c1[i];
        g[static_cast<std::size_t>(l - i)] = c1[i] - c0[i];
    }
    g[static_cast<std::size_t>(h)] = c1[h];
    FFT_LAST_DIM(g.data(), &l, 1, -1);
    g[static_cast<std::size_t>(h)] /= 2.0;
    // The halved Nyquist term stands at both +H and -H of the zero-padded spectrum.
    f.assign(static_cast<std::size_t>(l2), cplx{});
    for (int i = 0; i <= h; ++i)
        f[static_cast<std::size_t>(i)] = g[static_cast<std::size_t>(i)];
    for (int i = 0; i < h; ++i)
        f[static_cast<std::size_t>(l2 - h + i)] = g[static_cast<std::size_t>(h + i)];
    FFT_LAST_DIM(f.data(), &l2, 1, 1);
    for (int j = 0; j < l2; ++j)
        f[static_cast<std::size_t>(j)] *= v[static_cast<std::size_t>(j)];
    FFT_LAST_DIM(f.data(), &l2, 1, -1);
    c0[0] = 0.0;
    c1[0] = f[0];
    for (int j = 1; j <= nmax; ++j) {
        const cplx plus = f[static_cast<std::size_t>(j)], minus = f[static_cast<std::size_t>(l2 - j)];
        c1[j] = (plus + minus) / 2.0;
        c0[j] = (plus - minus) / 2.0;
    }
}

// Z_k = (2k+1) (-i)^k h_k(x), k = 0..nmax+1, h_k = j_k + i y_k by upward recurrence.
std::vector<cplx> hankel_table(double x, int nmax)
{
    const auto size = static_cast<std::size_t>(nmax) + 2;
    std::vector<cplx> h(size);
    const double s = std::sin(x), c = std::cos(x);
    h[0] = cplx{s / x, -c / x};
    h[1] = cplx{(s / x - c) / x, (-c / x - s) / x};
    for (std::size_t k = 1; k + 1 < size; ++k)
        h[k + 1] = (2.0 * static_cast<double>(k) + 1.0) / x * h[k] - h[k - 1];
    for (std::size_t k = 0; k < size; ++k)
        h[k] *= (2.0 * static_cast<double>(k) + 1.0) * i_power(-static_cast<int>(k));
    return h;
}

struct Matrix2 {
    cplx m1, m2, m3, m4;
};

}  // namespace

double swe_memory_bytes(long long n_phi, long long n_theta, long long frequencies, bool edi)
{
    constexpr double complex_bytes = 16;
    const double phi = static_cast<double>(std::max(n_phi, 0LL)), theta = static_cast<double>(std::max(n_theta, 0LL));
    const double nf = static_cast<double>(std::max(frequencies, 1LL));
    // The two sampled components, the coefficients (two per sample at most) and the transform's
    // work of the same size.
    double bytes = 6 * phi * theta * complex_bytes;
    if (edi) {
        // The coefficient variable over (frequency, n, m, wave type, s), every dimension 10 beyond
        // its size, and the file's text of every value, built whole and then copied.
        bytes += (nf + 10) * (theta + 10) * (phi + 10) * (1 + 10) * (2 + 10) * complex_bytes;
        bytes += 2 * phi * theta * nf * 2 * 48;
    }
    return bytes;
}

std::optional<std::string> swe_memory_refusal(long long n_phi, long long n_theta, long long frequencies, bool edi)
{
    const long long nf = std::max(frequencies, 1LL);
    return memory_refusal(swe_memory_bytes(n_phi, n_theta, frequencies, edi), "The spherical wave expansion",
                          std::to_string(n_phi) + " phi values times " + std::to_string(n_theta) +
                              " theta values (sphere_sample) and " + std::to_string(nf) +
                              (nf == 1 ? " frequency" : " frequencies") + (edi ? " in an EDI file" : ""));
}

void SWE_QCOEF(int object, std::vector<cplx>& e1, std::vector<cplx>& e2, int ntheta, int nphi,
               std::string_view near_far, double kr0, std::string_view power_norm, SWE_COEFFICIENTS& c, int& status)
{
    constexpr std::string_view routine = "SWE_QCOEF";
    status = 0;
    const bool near = trimmed(near_far) == "near";
    const bool normalise = trimmed(power_norm) == "on";
    int nmax = ntheta - 1;
    if (near)
        nmax = std::min(nmax, static_cast<int>(std::trunc(kr0 + 10.0)));
    if (c.nmax > 0)
        nmax = std::min(nmax, c.nmax);
    int mmax = nphi / 2 - 1;
    if (c.mmax >= 0)
        mmax = std::min(mmax, c.mmax);
    mmax = std::min(mmax, nmax);
    const int h = ntheta - 1, l = 2 * h, l2 = 4 * h;
    const auto un = static_cast<std::size_t>(nmax);
    std::vector<Matrix2> t;
    std::vector<double> a, d1, d2, power_n, v;
    std::vector<cplx> g, f;
    try {
        c.mmax = mmax;
        c.nmax = nmax;
        c.layout_nmax = nmax;  // the evaluation finds the blocks by it
        c.count = SWE_NCOEF_UPTO(nmax, mmax);
        c.circle = l;
        c.excluded.assign(static_cast<std::size_t>(mmax) + 1, 0);
        c.q.assign(static_cast<std::size_t>(c.count), cplx{});
        c.power_m.assign(static_cast<std::size_t>(mmax) + 1, 0.0);
        c.nmax_m.assign(static_cast<std::size_t>(mmax) + 1, nmax);
        t.resize(un + 1);
        a.resize(un + 2);
        d1.resize(un + 1);
        d2.resize(un + 1);
        power_n.assign(un + 1, 0.0);
    } catch (const std::bad_alloc&) {
        status = 1;
        OM_OBJECT_MESSAGE(object, routine, "FATAL", "Could not allocate enough memory for field data");
        return;
    }
    // w1 = E1 - i E2 and w2 = E1 + i E2 separate the two senses of rotation about the radius.
    const std::size_t samples = static_cast<std::size_t>(ntheta) * static_cast<std::size_t>(nphi);
    for (std::size_t i = 0; i < samples; ++i) {
        const cplx x1 = e1[i], x2 = e2[i];
        e1[i] = x1 - I * x2;
        e2[i] = x1 + I * x2;
    }
    const int dims[2] = {ntheta, nphi};
    FFT_LAST_DIM(e1.data(), dims, 2, -1);
    FFT_LAST_DIM(e2.data(), dims, 2, -1);
    v = sin_weights(h);
    auto column = [&](std::vector<cplx>& w, int b) { return w.data() + static_cast<std::size_t>(b) * ntheta; };
    for (std::vector<cplx>* w : {&e2, &e1})
        for (int c0 = 0; c0 < nphi; c0 += 2)
            if (c0 <= mmax || c0 >= nphi - mmax - 1)
                theta_integrate(column(*w, c0), column(*w, c0 + 1), h, nmax, v, g, f);
    for (int b = 0; b < nphi; ++b) {
        column(e1, b)[0] /= 2.0;
        column(e2, b)[0] /= 2.0;
    }
    // a_k = (2k)!/(4^k (k!)^2), the coefficients of the Legendre series of the rotation functions.
    a[0] = 1.0;
    for (std::size_t k = 1; k < a.size(); ++k)
        a[k] = a[k - 1] * (2.0 * static_cast<double>(k) - 1.0) / (2.0 * static_cast<double>(k));
    // Radial 2x2 matrices and their inverses, scaled by the transform lengths.
    std::vector<cplx> z;
    if (near)
        z = hankel_table(kr0, nmax);
    const double scale = 2.0 * nphi * static_cast<double>(l) * static_cast<double>(l2);
    for (int n = 1; n <= nmax; ++n) {
        const auto k = static_cast<std::size_t>(n);
        Matrix2 m;
        if (!near) {
            const cplx cn = -i_power(-n) * std::sqrt(2.0 * n + 1.0) / 2.0;
            m = {cn, cn, cn, -cn};
        } else {
            const cplx fn = -std::sqrt(2.0 * n + 1.0) / (8.0 * n * (n + 1.0)) * i_power(n - 1);
            const double alpha = a[1] * (2.0 * n + 2) * a[k - 1] * a[0] / (a[k] * (2.0 * n + 1));
            const double beta = -a[0] * 2.0 * n * a[k] * a[1] / (a[k + 1] * (2.0 * n + 3));
            const cplx sa = alpha * z[k - 1] + beta * z[k + 1];
            const cplx sb = alpha * (2.0 * n + 2) * z[k - 1] - beta * 2.0 * n * z[k + 1];
            const cplx m1 = 2.0 * I * kr0 * fn * sa, m2 = fn * sb;
            m = {m1, m2, m1, -m2};
        }
        const cplx delta = (m.m1 * m.m4 - m.m2 * m.m3) * scale / (2.0 * n + 1.0);
        // A singular or huge matrix leaves the index without coefficients.
        if (std::abs(delta.real()) > 1e17 || std::abs(delta.imag()) > 1e17 || delta == cplx{})
            t[k] = {};
        else
            t[k] = {m.m4 / delta, -m.m3 / delta, -m.m2 / delta, m.m1 / delta};
    }
    c.total_power = 0.0;
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(normalise ? "   Unnormalized Power/(4*pi watt) in each Azimuthal mode"
                                : "      Power/(4*pi watt) in each Azimuthal mode");
    KAV_LSI_WRITE_OUT("       M       Power        Accumulated");
    // m = 0.
    {
        const cplx* w1 = column(e1, 0);
        const cplx* w2 = column(e2, 0);
        for (int n = nmax; n >= 1; --n) {
            cplx s1{}, s2{};
            for (int kk = 0; n - 2 * kk >= 1; ++kk) {
                const double cnk = (n - 2 * kk) * a[static_cast<std::size_t>(kk)] *
                                   a[static_cast<std::size_t>(n - kk)] / std::sqrt(n * (n + 1.0));
                s1 += cnk * w1[n - 2 * kk];
                s2 += cnk * w2[n - 2 * kk];
            }
            const Matrix2& tn = t[static_cast<std::size_t>(n)];
            const cplx za = s1 * tn.m1 - s2 * tn.m3, zb = s1 * tn.m2 - s2 * tn.m4;
            c.q[2 * static_cast<std::size_t>(n) - 2] = I * za;
            c.q[2 * static_cast<std::size_t>(n) - 1] = I * zb;
            const double p = std::norm(za) + std::norm(zb);
            c.power_m[0] += p;
            power_n[static_cast<std::size_t>(n)] += p;
        }
        c.total_power += c.power_m[0];
        KAV_LSI_WRITE_OUT(power_line(0, c.power_m[0], c.total_power));
    }
    // m >= 1: d1 and d2 start the recurrences of d^n_{n-k,m}(pi/2) and d^n_{n-k,1}(pi/2).
    for (int n = 1; n <= nmax; ++n) {
        const auto k = static_cast<std::size_t>(n);
        d1[k] = std::sqrt(a[k]);
        d2[k] = std::sqrt(n / (n + 1.0)) * std::sqrt(a[k]);
    }
    std::vector<double> s1(un + 1), s2(un + 1);
    for (int m = 1; m <= mmax; ++m) {
        const cplx big_a = i_power(m - 1), big_b = i_power(1 - m);
        // Only n >= m are updated: below that the factor's radicand turns negative and no block uses them.
        for (int n = m; n <= nmax; ++n)
            d1[static_cast<std::size_t>(n)] *= std::sqrt((n + 1.0 - m) / (n + m));
        const cplx* w1p = column(e1, m);
        const cplx* w2p = column(e2, m);
        const cplx* w1n = column(e1, nphi - m);
        const cplx* w2n = column(e2, nphi - m);
        const std::size_t block = static_cast<std::size_t>(SWE_NCOEF_UPTO(nmax, m - 1));
        for (int n = nmax; n >= m; --n) {
            std::fill(s1.begin(), s1.end(), 0.0);
            std::fill(s2.begin(), s2.end(), 0.0);
            s1[0] = d1[static_cast<std::size_t>(n)];
            s2[0] = d2[static_cast<std::size_t>(n)];
            auto r = [n](int k) { return std::sqrt(k * (2.0 * n - k + 1)); };
            for (int k = 1; k <= n; ++k) {
                const auto uk = static_cast<std::size_t>(k);
                const double before1 = k >= 2 ? s1[uk - 2] : 0.0, before2 = k >= 2 ? s2[uk - 2] : 0.0;
                s1[uk] = -(2.0 * m * s1[uk - 1] + r(k - 1) * before1) / r(k);
                s2[uk] = -(2.0 * s2[uk - 1] + r(k - 1) * before2) / r(k);
            }
            cplx u1p{}, u2p{}, u1n{}, u2n{};
            for (int k = 0; k <= n; ++k) {
                const auto uk = static_cast<std::size_t>(k);
                const double p = s1[uk] * s2[uk], sp = k % 2 == 0 ? p : -p;
                const int j = n - k;
                u1p += p * w1p[j];
                u2p += sp * w2p[j];
                u1n += sp * w1n[j];
                u2n += p * w2n[j];
            }
            const Matrix2& tn = t[static_cast<std::size_t>(n)];
            const cplx y1 = u1p * tn.m1 - u2p * tn.m3, y3 = u1p * tn.m2 - u2p * tn.m4;
            const cplx y2 = u2n * tn.m3 - u1n * tn.m1, y4 = u2n * tn.m4 - u1n * tn.m2;
            const std::size_t at = block + 4 * static_cast<std::size_t>(n - m);
            c.q[at] = big_a * y2;
            c.q[at + 1] = big_a * y4;
            c.q[at + 2] = big_b * y1;
            c.q[at + 3] = big_b * y3;
            const double p = std::norm(y1) + std::norm(y2) + std::norm(y3) + std::norm(y4);
            c.power_m[static_cast<std::size_t>(m)] += p;
            power_n[static_cast<std::size_t>(n)] += p;
        }
        c.total_power += c.power_m[static_cast<std::size_t>(m)];
        KAV_LSI_WRITE_OUT(power_line(m, c.power_m[static_cast<std::size_t>(m)], c.total_power));
    }
    double reference = c.total_power;
    if (normalise) {
        if (!(c.total_power > 0.0)) {
            status = 1;
            OM_OBJECT_MESSAGE(object, routine, "FATAL", "No power in field");
            return;
        }
        const double factor = 1.0 / std::sqrt(c.total_power);
        for (cplx& q : c.q)
            q *= factor;
        for (double& p : power_n)
            p /= c.total_power;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT("   Normalized Power");
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT("      Power/(4*pi watt) in each Azimuthal mode");
        KAV_LSI_WRITE_OUT("       M       Power        Accumulated    1.-Accumulated");
        double sum = 0.0;
        for (int m = 0; m <= mmax; ++m) {
            const double p = c.power_m[static_cast<std::size_t>(m)] / c.total_power;
            sum += p;
            KAV_LSI_WRITE_OUT(power_line(m, p, sum) + fmt::pe_field(1.0 - sum, 16, 7));
        }
        reference = 1.0;
    }
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(normalise ? "      Power/(4*pi watt) in each Polar mode" : "      Power in each Polar mode");
    KAV_LSI_WRITE_OUT(normalise ? "       N       Power        Accumulated    1.-Accumulated"
                                : "       N       Power        Accumulated    Total-Accumulated");
    double running = 0.0, tail = 0.0;
    for (int n = 1; n <= nmax; ++n) {
        const double p = power_n[static_cast<std::size_t>(n)];
        running += p;
        if (n >= nmax - 1)
            tail += p;
        KAV_LSI_WRITE_OUT(power_line(n, p, running) + fmt::pe_field(std::max(0.0, reference - running), 16, 7));
    }
    c.total_power = running;
    if (tail > static_cast<double>(0.001f) * running) {
        OM_MESSAGE_LINE("The power content of the highest order modes");
        OM_MESSAGE_LINE("is greater than 0.1% of the total power.");
        OM_MESSAGE_LINE("This may be due to noise in field data or");
        OM_MESSAGE_LINE("insufficient sample spacing.");
        OM_MESSAGE_LINE("%");
        OM_OBJECT_MESSAGE(object, routine, "WARNING", "-------");
    }
}

}  // namespace zoral
