// swe_functions.cpp — the building blocks of spherical-wave expansions: coefficient counts, the
// normalised Legendre functions, spherical Bessel and radial functions, and the FFT.
#include <cmath>
#include <numbers>
#include <string>

#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Supplies the numerical pieces of spherical-wave expansions: block sizes, angular functions,
// radial functions and a Fourier transform. The two counting functions define how coefficients are
// packed by azimuthal order. NASSLE and ZNYN validate their ranges, report a violation and fill
// vectors indexed directly by n; ZNYN relies on SPHERICAL_BESSEL_JY for its near-field values.
// FFT_LAST_DIM prepares one table of roots of unity and lets fft_recursive transform each line. No
// state is kept between calls.
int SWE_NCOEF_UPTO(int n, int m)
{
    if (m < 0 || n <= 0 || m > n)
        return 0;
    // Closed form of 2n plus the sum of 4(n-k+1) for k = 1..m. For n = 3, m = 2 it gives 6 + 4*5 =
    // 26, the blocks being 6, 12 and 8. The zero returned for m = -1 lets a caller pass m - 1 to
    // find where block m starts.
    return 2 * n + 2 * m * (2 * n - m + 1);
}

int SWE_NCOEF_OF_M(int n, int m)
{
    if (m < 0 || n <= 0 || m > n)
        return 0;
    return m == 0 ? 2 * n : 4 * (n - m + 1);
}

double SWE_AB_FACTOR(int n, int m)
{
    double f = std::sqrt(n * (n + 1.0) / (2.0 * n + 1.0));
    for (int d = 1; d <= m; ++d)
        f *= std::sqrt((n + d) * (n - d + 1.0));
    return f;
}

void NASSLE(int object, int m, int nmax, double theta, std::vector<double>& p, std::vector<double>& ps,
            std::vector<double>& dp, int& status)
{
    status = 0;
    const int n_first = std::max(1, m);
    if (m < 0 || nmax < n_first) {
        status = 1;
        OM_MESSAGE_LINE("Order M and/or degree NMAX Out-of-Range");
        OM_MESSAGE_LINE("      Actual value were :");
        OM_MESSAGE_LINE("      M = " + std::to_string(m) + ", NMAX = " + std::to_string(nmax));
        OM_MESSAGE_LINE("      M must be non-negative and Max(1,M) <= NMAX");
        OM_OBJECT_MESSAGE(object, "NASSLE", "FATAL", "-----");
        return;
    }
    const auto size = static_cast<std::size_t>(nmax) + 1;
    p.assign(size, 0.0);
    ps.assign(size, 0.0);
    dp.assign(size, 0.0);
    // Working values A = sqrt((n-m)!/(n+m)!) (-1)^m P_n^m, C = -2/sqrt(n(n+1)) dA/dtheta and
    // B = -2m/sqrt(n(n+1)) A/sin(theta): all three stay finite at the poles, so PS needs no division.
    std::vector<double> a(size + 1, 0.0), b(size + 1, 0.0), cc(size + 1, 0.0);
    const double c = std::cos(theta), s = std::sin(theta);
    const auto nf = static_cast<std::size_t>(n_first);
    if (m == 0) {
        a[1] = c, b[1] = 0, cc[1] = std::numbers::sqrt2 * s;
        a[2] = (3 * c * c - 1) / 2, b[2] = 0, cc[2] = std::sqrt(6.0) * c * s;
    } else if (m == 1) {
        // Only m = 1 leaves b and cc non-zero at the poles; for m = 0 and m >= 2 the seeds carry a
        // factor sin(theta) or are zero.
        a[1] = -s / std::numbers::sqrt2, b[1] = 1, cc[1] = c;
        a[2] = std::sqrt(3.0) * c * a[1], b[2] = c, cc[2] = 2 * c * c - 1;
    } else {
        // v gathers sin(theta)^(m-1) with its constants. a takes one more sine, while b, already
        // divided by the sine, takes none. For m = 2, v is -0.707 s and a[2] is 0.612 s^2, which
        // is 3 s^2 / sqrt(4!).
        double v = 1.0;
        for (int i = 2; i <= m; ++i)
            v *= -s * std::sqrt((m + i) / (4.0 * i));
        a[nf] = -0.5 * std::sqrt(m + 1.0) * s * v;
        b[nf] = std::sqrt(static_cast<double>(m)) * v;
        cc[nf] = std::sqrt(static_cast<double>(m)) * v * c;
        a[nf + 1] = std::sqrt(2.0 * m + 1) * c * a[nf];
        b[nf + 1] = std::sqrt((2.0 * m + 1) * m / (m + 2.0)) * cc[nf];
        cc[nf + 1] = ((m + 1) * c * c - 1) * std::sqrt((2.0 * m + 1) / ((m + 2.0) * m)) * b[nf];
    }
    // Upward three-term recurrences in n at fixed m.
    for (int n = n_first; n <= nmax - 2; ++n) {
        const auto k = static_cast<std::size_t>(n);
        const double f1 = std::sqrt((n + 1.0 - m) * (n + 1.0 + m) / ((n + 2.0 - m) * (n + 2.0 + m)));
        const double f2 = (2.0 * n + 3) / std::sqrt((n + 2.0 - m) * (n + 2.0 + m));
        a[k + 2] = c * f2 * a[k + 1] - f1 * a[k];
        const double g = f1 * (n + 2.0) / (n + 1.0) * std::sqrt((n + 2.0) * n / ((n + 3.0) * (n + 1.0)));
        const double h = f2 / std::sqrt((n + 3.0) * (n + 1.0));
        const double u = (n + 2.0) * h * c, w = h * m / (n + 1.0);
        b[k + 2] = u * b[k + 1] - g * b[k] - w * cc[k + 1];
        cc[k + 2] = u * cc[k + 1] - g * cc[k] - w * b[k + 1];
    }
    // t cancels the (-1)^m held in a, d applies the normalisation and e also undoes the
    // -2/sqrt(n(n+1)) scaling of b and cc. For m = 0, n = 1 this gives p = 1.225 cos(theta) and dp
    // = -1.225 sin(theta).
    const double t = m % 2 == 0 ? 1.0 : -1.0;
    for (int n = n_first; n <= nmax; ++n) {
        const auto k = static_cast<std::size_t>(n);
        const double d = t * std::sqrt((2.0 * n + 1) / 2);
        const double e = -0.5 * std::sqrt(n * (n + 1.0)) * d;
        p[k] = d * a[k];
        dp[k] = e * cc[k];
        // m = 0 is set apart because e / m would divide by zero.
        ps[k] = m == 0 ? 0.0 : e / m * b[k];
    }
}

void SPHERICAL_BESSEL_JY(double x, int nmax, double* j, double* y, double* dj, double* dy)
{
    const double sx = std::sin(x), cx = std::cos(x);
    // Upward recurrence suits y for any x, since y grows with n and rounding errors stay
    // relatively small.
    y[0] = -cx / x;
    y[1] = (y[0] - sx) / x;
    for (int n = 1; n < nmax; ++n)
        y[n + 1] = (2.0 * n + 1) / x * y[n] - y[n - 1];
    // For j the upward recurrence is stable only while n stays below x; beyond that, errors grow
    // like y and swamp the shrinking j.
    if (x > nmax) {
        j[0] = sx / x;
        j[1] = (j[0] - cx) / x;
        for (int n = 1; n < nmax; ++n)
            j[n + 1] = (2.0 * n + 1) / x * j[n] - j[n - 1];
    } else {
        // Miller's downward recurrence from an index well above nmax, normalised by the Wronskian-
        // like combination cos x (j0 - x j1) + sin x x j0 = 1.
        const int top =
            static_cast<int>(nmax * (1 + 1 / (nmax + 8.1 - x)) + 5.1 * (1 + std::sqrt((nmax + 4.1 - x) / nmax)));
        constexpr double e = 2.718281828459045, root_half_e = 1.165821990798562;
        // Large-order estimates of j at top and top - 1. Their common scale drops out in the
        // normalisation below.
        double upper = std::pow(e * x / (2.0 * top + 1), top) * root_half_e / (2.0 * top + 1);
        double here = std::pow(e * x / (2.0 * top - 1), top - 1) * root_half_e / (2.0 * top - 1);
        for (int k = top - 1; k >= 1; --k) {
            const double lower = (2.0 * k + 1) / x * here - upper;
            if (k - 1 <= nmax)
                j[k - 1] = lower;
            if (k <= nmax)
                j[k] = here;
            upper = here;
            here = lower;
        }
        // Dividing by j[0] alone against sin(x)/x would fail near x = pi, where both vanish; this
        // combination equals 1 for the true functions at every x.
        const double norm = cx * (j[0] - x * j[1]) + sx * x * j[0];
        for (int n = 0; n <= nmax; ++n)
            j[n] /= norm;
    }
    for (int n = 0; n <= nmax; ++n) {
        // The forward form needs entry n + 1, which does not exist for n = nmax, so the last entry
        // uses n - 1 instead.
        if (n < nmax) {
            dj[n] = (n + 1) / x * j[n] - j[n + 1];
            dy[n] = (n + 1) / x * y[n] - y[n + 1];
        } else {
            dj[n] = j[n - 1] - n / x * j[n];
            dy[n] = y[n - 1] - n / x * y[n];
        }
    }
}

void ZNYN(int object, double x, int nmax, int kind, std::vector<swe_cplx>& r1, std::vector<swe_cplx>& r2, int& status)
{
    status = 0;
    if (nmax < 1) {
        status = 1;
        OM_MESSAGE_LINE("Illegal value of input argument NMAX");
        OM_MESSAGE_LINE("      Actual value was, NMAX = " + std::to_string(nmax));
        OM_MESSAGE_LINE("      Requirement : 1 <= NMAX");
        OM_OBJECT_MESSAGE(object, "ZNYN", "FATAL", "-----");
        return;
    }
    const auto size = static_cast<std::size_t>(nmax) + 1;
    r1.assign(size, {});
    r2.assign(size, {});
    if (kind != 0 && x > 0) {
        std::vector<double> j(size), y(size), dj(size), dy(size);
        SPHERICAL_BESSEL_JY(x, nmax, j.data(), y.data(), dj.data(), dy.data());
        const double xs = x * std::sin(x), xc = x * std::cos(x);
        for (std::size_t n = 0; n < size; ++n) {
            // The factor x e^{ix} removes the outgoing wave's e^{-ix}/x, so these values approach
            // the far-field i^n as x grows. R1_0 is exactly 1 and R1_1 is 1/x + i. Fields built
            // from them therefore leave out e^{-ikr}/kr.
            r1[n] = {xs * j[n] - xc * y[n], -xc * j[n] - xs * y[n]};
            r2[n] = {xc * dj[n] + xs * dy[n], xs * dj[n] - xc * dy[n]};
        }
        return;
    }
    constexpr swe_cplx powers[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Powers of i repeat every four: n = 6 takes entry 2, which is -1.
    for (std::size_t n = 0; n < size; ++n)
        r1[n] = r2[n] = powers[n % 4];
}

namespace {

// Mixed-radix transform of n values spaced by stride, into out (contiguous): the smallest factor p
// splits the sequence into p interleaved ones; a prime length is summed directly. tw holds
// exp(sign 2 pi i j / N) for the whole length N, of which n is a divisor.
void fft_recursive(const swe_cplx* in, std::size_t stride, std::size_t n, const std::vector<swe_cplx>& tw,
                   swe_cplx* out)
{
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    const std::size_t big = tw.size(), scale = big / n;
    // Reducing e modulo n keeps the index inside the full-length table. With N = 12 and n = 4, e =
    // 5 reads tw[3].
    auto w = [&](std::size_t e) { return tw[(e % n) * scale]; };  // exp(sign 2 pi i e / n)
    std::size_t p = 2;
    while (p * p <= n && n % p != 0)
        p += p == 2 ? 1 : 2;
    // No divisor up to the square root means n is prime, and the direct sum below then costs n^2
    // products.
    if (n % p != 0)
        p = n;
    if (p == n) {
        for (std::size_t k = 0; k < n; ++k) {
            swe_cplx sum{};
            for (std::size_t j = 0; j < n; ++j)
                sum += in[j * stride] * w(j * k);
            out[k] = sum;
        }
        return;
    }
    const std::size_t q = n / p;
    std::vector<swe_cplx> sub(n);
    for (std::size_t r = 0; r < p; ++r)
        fft_recursive(in + r * stride, stride * p, q, tw, sub.data() + r * q);
    // Each shorter transform has period q, hence k % q. For n = 15, p = 3 and q = 5, output 7
    // combines entry 2 of all three.
    for (std::size_t k = 0; k < n; ++k) {
        swe_cplx sum{};
        for (std::size_t r = 0; r < p; ++r)
            sum += sub[r * q + k % q] * w(r * k);
        out[k] = sum;
    }
}

}  // namespace

void FFT_LAST_DIM(swe_cplx* data, const int* dims, int ndim, int isign)
{
    if (ndim < 1)
        return;
    std::size_t batch = 1;
    for (int i = 0; i < ndim; ++i) {
        // A dimension below 1 ends the call with data untouched.
        if (dims[i] < 1)
            return;
        if (i < ndim - 1)
            batch *= static_cast<std::size_t>(dims[i]);
    }
    const auto n = static_cast<std::size_t>(dims[ndim - 1]);
    const double base = (isign < 0 ? -2.0 : 2.0) * std::numbers::pi / static_cast<double>(n);
    // The transform reads its input while writing results, so it needs a separate buffer, copied
    // back after each line.
    std::vector<swe_cplx> out(n), tw(n);
    // Each root comes from its own angle, so rounding does not build up along the table as it
    // would with repeated multiplication.
    for (std::size_t j = 0; j < n; ++j)
        tw[j] = std::polar(1.0, base * static_cast<double>(j));
    // The first dimension varies fastest, so neighbours along the last one lie batch apart. For
    // dimensions 4 x 6, b = 1 covers entries 1, 5, 9, up to 21.
    for (std::size_t b = 0; b < batch; ++b) {
        fft_recursive(data + b, batch, n, tw, out.data());
        for (std::size_t k = 0; k < n; ++k)
            data[b + k * batch] = out[k];
    }
}

}  // namespace zoral
