// goal_pattern_measures.cpp — cone sampling and the searches between samples of the beam goals.
#include "class/optimisation/goal_pattern_measures.h"

#include <algorithm>
#include <cmath>

#include "util/fmin_brent.h"
#include "util/interpolation.h"

namespace zoral {
namespace {

// The grid step, in radians like theta_max itself: a cone edge at 2 degrees is 0.0349 rad, four of
// these steps.
constexpr double kHalfDegree = 0.008726646259971648;  // rad
constexpr double kCloseToEnd = 0.001;                 // rad: a grid angle this close below the end is dropped

// The interpolant of y(1..n) at the 1-based position u, 0 outside [1, n].
double interpolant(const std::vector<double>& y, double u)
{
    // Positions are 1-based here and in the searches, so sample i of the text is y[i - 1] and u -
    // 1.0 is what the interpolation takes. An empty y gives 0, since no u passes the range test
    // with n = 0.
    const int n = static_cast<int>(y.size());
    if (u < 1.0 || u > n)
        return 0.0;
    return INTERPOLATE_EQUI_CUBIC(Strided<const double>(y.data()), n, u - 1.0);
}

}  // namespace

std::vector<double> goal_theta_samples(double theta_max)
{
    int k = static_cast<int>(theta_max / kHalfDegree);  // truncated
    const double rest = theta_max - k * kHalfDegree;
    // An edge on the grid gives a rest of 0 and would appear twice, so its grid angle goes and the
    // edge stands in for it. At 1.03 degrees k is 2 and the rest about 0.0005 rad: the 1.0 degree
    // angle is dropped and the samples are 0, 0.5 and 1.03 degrees.
    if (k >= 1 && rest >= 0.0 && rest <= kCloseToEnd)
        --k;
    // Two more than k, for the axis and the edge. A cone narrower than one step has k = 0 and
    // yields just these two.
    std::vector<double> t(static_cast<std::size_t>(k) + 2);
    t[0] = 0.0;
    for (int i = 1; i <= k; ++i)
        t[static_cast<std::size_t>(i)] = i * kHalfDegree;
    t.back() = theta_max;
    return t;
}

double XPD_MIN_SEARCH(const std::complex<double>* co, const std::complex<double>* cx, int n)
{
    if (n < 4)
        return 0.0;
    std::vector<double> ratio(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double b = std::abs(cx[j]);
        // The two floors keep the ratio finite and positive: a vanishing cross-polar level reads
        // as a very good ratio instead of a division by zero.
        double r = b <= 1e-50 ? 1e6 : std::abs(co[j]) / b;
        ratio[static_cast<std::size_t>(j)] = r <= 1e-50 ? 1e-50 : r;
    }
    const auto f = [&](double u) { return interpolant(ratio, u); };
    double smallest = 0.0;
    // Intervals count from 1, so the search begins at the third sample, two steps off the axis;
    // with n = 4 the single interval [3, 4] is searched.
    for (int i = 3; i <= n - 1; ++i) {
        // FMIN_BRENT gives back a position, not a value, so the interpolant is evaluated once more
        // there.
        const double value = f(FMIN_BRENT(i, i + 1, f, 1e-6));
        // The first interval sets the result whatever its value; the 0 it starts from would
        // otherwise beat every positive ratio.
        if (i == 3 || value < smallest)
            smallest = value;
    }
    return smallest;
}

double sampled_maximum(const std::vector<double>& a, double* position)
{
    // No samples give 0 and leave `position` as the caller had it, unlike LOBE_MAX_SEARCH, which
    // sets it to 1 first.
    const int n = static_cast<int>(a.size());
    if (n == 0)
        return 0.0;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (a[static_cast<std::size_t>(i)] > a[static_cast<std::size_t>(best)])
            best = i;
    double level = a[static_cast<std::size_t>(best)], x = best + 1.0;
    // The three-point end rules need a third sample: with two the maximum is the larger sample.
    if (n >= 3) {
        // A maximum is found as the minimum of the negated interpolant; the sign is turned back
        // when the value is read.
        const auto f = [&](double u) { return -interpolant(a, u); };
        // The largest sample is given up here, so with three samples or more the result comes from
        // the interval searches alone. LOBE_MAX_SEARCH differs in just this: it keeps the sample
        // as the level to beat.
        level = -1e300;
        for (int k = 1; k <= n - 1; ++k) {
            const double u = FMIN_BRENT(k, k + 1, f, 1e-6);
            const double value = -f(u);
            if (value > level) {
                level = value;
                x = u;
            }
        }
    }
    if (position)
        *position = x;
    return level;
}

double LOBE_MAX_SEARCH(const std::vector<double>& a, double& position)
{
    const int n = static_cast<int>(a.size());
    position = 1.0;
    if (n == 0)
        return 0.0;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (a[static_cast<std::size_t>(i)] > a[static_cast<std::size_t>(best)])
            best = i;
    double level = a[static_cast<std::size_t>(best)];
    position = best + 1.0;
    // The cubic needs three samples; with two the larger sample stands.
    if (n >= 3) {
        const auto f = [&](double u) { return -interpolant(a, u); };
        for (int j = 1; j <= n - 1; ++j) {
            const double u = FMIN_BRENT(j, j + 1, f, 1e-6);
            // f is negated, so this asks for an interpolant strictly above the level held. A tie
            // keeps the sample, and with it a whole-numbered position.
            if (f(u) < -level) {
                level = -f(u);
                position = u;
            }
        }
    }
    return level;
}

double PATTERN_MIN_XPD(const std::complex<double>* co, const std::complex<double>* cx, int n)
{
    // With no samples the largest double comes back, so a caller that takes the smaller of several
    // cuts is not affected by an empty one.
    if (n < 1)
        return 1.7976931348623157e308;
    std::vector<double> r(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double b = std::abs(cx[i]);
        r[static_cast<std::size_t>(i)] = b > 1e-50 ? std::max(std::abs(co[i]) / b, 1e-50) : 1e6;
    }
    const double r_min = *std::min_element(r.begin(), r.end());
    // The start of the search: the threshold is compared with the linear ratios as it always was.
    const double threshold = 20.0 * std::log10(r_min + 50.0);
    // Stays 1 when no ratio reaches the threshold. An r_min of 10 gives a threshold of 35.6 and
    // the search starts at the first ratio at or below that; an r_min of 1000 gives 60.4, which no
    // sample meets.
    int i0 = 1;
    for (int i = 1; i <= n; ++i)
        if (r[static_cast<std::size_t>(i) - 1] <= threshold) {
            i0 = i;
            break;
        }
    // The samples from i0 on count as they are, so the refinement below can lower the result but
    // not raise it. If i0 is the last sample no interval is left and its ratio is the result.
    double best = r[static_cast<std::size_t>(i0) - 1];
    for (int i = i0 + 1; i <= n; ++i)
        best = std::min(best, r[static_cast<std::size_t>(i) - 1]);
    if (n >= 3) {
        const auto f = [&](double u) { return interpolant(r, u); };
        for (int j = i0; j <= n - 1; ++j) {
            // The first bracket reaches back to the axis, so it spans [1, i0 + 1] and not a single
            // step; later ones are one step wide.
            const double lo = j == i0 ? 1.0 : j, hi = j + 1.0;
            const double value = f(FMIN_BRENT(lo, hi, f, 1e-6));
            if (value < best)
                best = value;
        }
    }
    return best;
}

double PATTERN_MAX_RIPPLE(const std::vector<double>& a)
{
    const int n = static_cast<int>(a.size());
    // An empty pattern leaves both at 0, which read -1000 dB each, and the spread is 0.
    double low = 0.0, high = 0.0;
    if (n == 1) {
        low = high = a[0];
    } else if (n >= 3) {
        const auto value = [&](double u) { return interpolant(a, u); };
        const auto negated = [&](double u) { return -interpolant(a, u); };
        for (int j = 1; j <= n - 1; ++j) {
            const double v1 = value(FMIN_BRENT(j, j + 1, value, 1e-6));
            const double v2 = -negated(FMIN_BRENT(j, j + 1, negated, 1e-6));
            // The first interval sets both extremes, so the zeros they start from do not enter the
            // result.
            low = j == 1 ? v1 : std::min(low, v1);
            high = j == 1 ? v2 : std::max(high, v2);
        }
    } else if (n == 2) {  // the cubic needs three samples: the two samples themselves
        low = std::min(a[0], a[1]);
        high = std::max(a[0], a[1]);
    }
    // Interpolated values that are zero or negative have no logarithm and read -1000 dB too.
    // Amplitudes 1 and 0.5 give 0 and -6.02 dB, a spread of 6.02 dB.
    const auto db = [](double v) { return v >= 1e-50 ? 20.0 * std::log10(v) : -1000.0; };
    return db(high) - db(low);
}

double PHASE_CENTRE_CUT(const std::complex<double>* e, const std::vector<double>& theta, double k, double taper_db)
{
    constexpr double two_pi = 6.283185307179586, pi = 3.141592653589793;
    const int n = static_cast<int>(theta.size());
    const double lambda = two_pi / k;
    // The indices p, m and mid are 1-based: nine samples have mid = 5, eight have mid = 4.
    const int mid = (n + 1) / 2;
    // The peak of the first half (a later equal sample wins), then the last sample inside the taper.
    int p = 1;
    for (int i = 2; i <= mid; ++i)
        if (std::max(std::abs(e[i - 1]), 1e-50) >= std::max(std::abs(e[p - 1]), 1e-50))
            p = i;
    int m = mid;
    if (p < mid) {
        // taper_db is a level relative to the peak, so an edge below it is negative: -20 makes the
        // level a tenth of the peak amplitude.
        const double level = std::max(std::abs(e[p - 1]), 1e-50) * std::pow(10.0, taper_db / 20.0);
        m = mid - 1;
        for (int i = p; i <= mid - 1; ++i)
            if (std::max(std::abs(e[i - 1]), 1e-50) < level) {
                // With the peak at sample 1 and sample 4 the first below the level, m is 3 and the
                // window below takes samples 1 to 4.
                m = i - 1;
                break;
            }
    }
    // The window runs to the first sample beyond the taper edge.
    const int w = std::min(m + 1, n);
    std::vector<double> phase(static_cast<std::size_t>(w)), amplitude(phase.size());
    for (int i = 0; i < w; ++i) {
        amplitude[static_cast<std::size_t>(i)] = std::abs(e[i]);
        // A zero sample has no phase. Testing for it matters because std::arg of a zero with a
        // negative sign on its real part can return pi.
        phase[static_cast<std::size_t>(i)] = e[i] == std::complex<double>{} ? 0.0 : std::arg(e[i]);
    }
    for (int i = 1; i < w; ++i) {
        // Phases lie within pi of zero, so one turn is enough to mend a step. The whole tail moves
        // with it, which leaves the later steps unchanged: 3.0 followed by -3.0 becomes 3.0
        // followed by 3.28.
        const double d = phase[static_cast<std::size_t>(i)] - phase[static_cast<std::size_t>(i) - 1];
        if (std::abs(d) >= pi)
            for (int j = i; j < w; ++j)
                phase[static_cast<std::size_t>(j)] += d >= 0.0 ? -two_pi : two_pi;
    }
    double sum = 0.0;
    // The four weights are a, a cos θ, a / cos(θ/2) and a tan(θ/2), written through c. The last is
    // 0/0 on the axis, so the first sample gets a tiny weight of its own there.
    for (int method = 1; method <= 4; ++method) {
        double s0 = 0, sx = 0, sxx = 0, sp = 0, sxp = 0;
        for (int i = 0; i < w; ++i) {
            const double a = amplitude[static_cast<std::size_t>(i)], c = std::cos(theta[static_cast<std::size_t>(i)]);
            const double x = i == 0 ? 1.0 : c;
            double weight = a;
            if (i == 0)
                weight = method == 4 ? 1e-6 * a : a;
            else if (method == 2)
                weight = c * a;
            else if (method == 3)
                weight = a / std::sqrt((1.0 + c) / 2.0);
            else if (method == 4)
                weight = a * (1.0 - c) / std::sin(theta[static_cast<std::size_t>(i)]);
            const double ph = phase[static_cast<std::size_t>(i)];
            s0 += weight;
            sx += weight * x;
            sxx += weight * x * x;
            sp += weight * ph;
            sxp += weight * x * ph;
        }
        const double d = s0 * sxx - sx * sx;
        // The slope of phase against cos θ is k times the distance, so dividing by 2π gives
        // wavelengths: a slope of π is half a wavelength. A fit with no spread in x (a single
        // sample, or zero amplitudes) has d = 0 and adds 0, yet still counts in the average of
        // four.
        sum += d != 0.0 ? (s0 * sxp - sx * sp) / d / two_pi : 0.0;
    }
    return lambda * sum * 0.25;
}

}  // namespace zoral
