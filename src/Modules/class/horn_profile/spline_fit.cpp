// spline_fit.cpp — data checks, spline build and extrema, least-squares refit.
#include "class/horn_profile/spline_fit.h"

#include <algorithm>
#include <cmath>

#include "util/linalg/lapack.h"
#include "util/splines.h"

namespace zoral {

// Checks spline data points, builds a cubic spline with its extreme radii, evaluates it, and fits
// a new set of nodes to another profile. Coefficients lie four to a breakpoint: the value and the
// first three derivatives there. Building and refitting share one routine that fills them, and
// evaluation relies on that layout. The point check stops at the first fault and returns its index
// counted from 1.
std::optional<DataPointError> check_data_points(SplineProfileType type, const std::vector<double>& z,
                                                const std::vector<double>& rho)
{
    // A longer list is compared up to the length of the shorter one; the surplus is not looked at.
    const std::size_t n = std::min(z.size(), rho.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i) + 1;
        // The first point has no predecessor and passes. Equal neighbours fail, so z of 0, 0.5,
        // 0.5 is reported at index 3.
        const bool rises = i == 0 || z[i] > z[i - 1];
        if (type == SplineProfileType::horn_profile) {
            if (!rises)
                return DataPointError{index, "The z-value must be larger than the previous z-value."};
            if (rho[i] < 0.0)
                return DataPointError{index, "The profile radius is negative."};
        } else {
            // Here the interval is tested before the order, so a value that breaks both rules gets
            // the interval message; the sign of rho is not tested for this type.
            if (!(z[i] >= 0.0 && z[i] <= 1.0))
                return DataPointError{index, "The z-value must be in the interval from 0 to 1."};
            if (!rises)
                return DataPointError{index, "The z-value must be larger than the previous z-value."};
        }
    }
    return std::nullopt;
}

namespace {

// The spline's extreme values over every piece: the end values and the zeros of each piece's
// derivative strictly inside it.
void find_extrema(BuiltSpline& s)
{
    const int n = s.count();
    // The first coefficient of a breakpoint is its value, so these are the two end radii.
    s.min_radius = std::min(s.coef[0], s.coef[static_cast<std::size_t>(n - 1) * 4]);
    s.max_radius = std::max(s.coef[0], s.coef[static_cast<std::size_t>(n - 1) * 4]);
    // Carries the value at the left end of the current piece, so each breakpoint is evaluated
    // once.
    double v = spline_value(s, s.breaks[0]);
    for (int a = 0; a + 1 < n; ++a) {
        const double xa = s.breaks[static_cast<std::size_t>(a)], xb = s.breaks[static_cast<std::size_t>(a) + 1];
        const double* c = &s.coef[static_cast<std::size_t>(a) * 4];
        const double w = spline_value(s, xb);
        double low = std::min(v, w), high = std::max(v, w);
        // Derivative of the piece in absolute z: A z^2 + B z + C0.
        const double A = c[3] / 2.0, B = c[2] - xa * c[3], C0 = c[1] - xa * c[2] + xa * xa * c[3] / 2.0;
        double roots[2];
        int nroots = 0;
        if (A != 0.0) {
            // Both roots without cancellation: a piece that is nearly a parabola has a tiny A, and
            // (sqrt(D) - B)/(2A) would lose most of its digits.
            const double D = B * B - 4.0 * A * C0;
            if (D >= 0.0) {
                // Giving the root the sign of B makes the two terms add up. For A = 1, B = -3, C0
                // = 2, D is 1 and q is 2, which yields the roots 2 and 1.
                const double q = -0.5 * (B + std::copysign(std::sqrt(D), B));
                roots[nroots++] = q / A;
                // q is zero when B and D both are; the double root at 0 has then been stored
                // already, and dividing by q would fail.
                if (q != 0.0)
                    roots[nroots++] = C0 / q;
            }
        } else if (B != 0.0) {
            // The piece is a parabola, with a single turning point; if B is zero too the slope is
            // constant and the ends suffice.
            roots[nroots++] = -C0 / B;
        }
        for (int k = 0; k < nroots; ++k) {
            // The ends are covered by v and w, and a root outside belongs to the extension of the
            // cubic, not to the profile.
            if (roots[k] > xa && roots[k] < xb) {
                const double r = spline_value(s, roots[k]);
                low = std::min(low, r);
                high = std::max(high, r);
            }
        }
        s.min_radius = std::min(s.min_radius, low);
        s.max_radius = std::max(s.max_radius, high);
        v = w;
    }
}

// Puts the values in the first of each four coefficients and lets SPLINE_COEFFICIENTS work out the
// derivatives in place.
void fill_coefficients(const std::vector<double>& breaks, const std::vector<double>& values, std::vector<double>& coef)
{
    const int n = static_cast<int>(breaks.size());
    coef.assign(static_cast<std::size_t>(n) * 4, 0.0);
    for (int i = 0; i < n; ++i)
        coef[static_cast<std::size_t>(i) * 4] = values[static_cast<std::size_t>(i)];
    SPLINE_COEFFICIENTS(Strided<const double>(breaks), coef.data(), n, 0, 0);
}

}  // namespace

BuiltSpline build_spline(const std::vector<double>& z_m, const std::vector<double>& rho_m)
{
    // Takes points already in metres. Without points the result stays empty, which spline_value
    // answers with 0.
    BuiltSpline s;
    const std::size_t n = std::min(z_m.size(), rho_m.size());
    if (n == 0)
        return s;
    s.breaks.resize(n);
    // Positions are shifted to start at zero: data at 0.10, 0.15, 0.25 become 0, 0.05, 0.15, so z
    // is measured from the first point.
    for (std::size_t i = 0; i < n; ++i)
        s.breaks[i] = z_m[i] - z_m[0];
    fill_coefficients(s.breaks, std::vector<double>(rho_m.begin(), rho_m.begin() + static_cast<long>(n)), s.coef);
    // One point has no pieces to search; its radius is both extremes and the value everywhere.
    if (n == 1) {
        s.min_radius = s.max_radius = rho_m[0];
        return s;
    }
    find_extrema(s);
    return s;
}

double spline_value(const BuiltSpline& s, double z)
{
    const int n = s.count();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return s.coef[0];
    // n breakpoints bound n - 1 pieces of four coefficients each; the last argument asks for the
    // value, not a derivative.
    return PP_VALUE(Strided<const double>(s.breaks), s.coef.data(), n - 1, 4, z, 0);
}

// Fits the node values of a spline through n equally spaced nodes to a sampled profile. Needs n of
// at least 2 because of the division by n - 1. Returns 0, 1 when sampling fails, or the solver's
// code.
int reshape_to_profile(int n, double length, const ProfileSampler& sample, std::vector<double>& x,
                       std::vector<double>& y)
{
    // Ten samples per node keep the system overdetermined: n = 5 gives 50 equations for 3 unknown
    // interior values.
    const int m = 10 * n;
    std::vector<double> z(static_cast<std::size_t>(m)), r(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j)
        z[static_cast<std::size_t>(j)] = j * length / (m - 1);
    x.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = i * length / (n - 1);
    if (!sample(z.data(), r.data(), m))
        return 1;
    const double r_first = r.front(), r_last = r.back();

    // Basis splines B_k: the not-a-knot spline through 1 at node k and 0 at every other node.
    const int cols = n - 2;
    // Stored by columns, m rows for each interior node; the lower bound of 1 keeps the array
    // nonempty when n = 2.
    std::vector<double> design(static_cast<std::size_t>(m) * static_cast<std::size_t>(std::max(cols, 1)));
    std::vector<double> first(static_cast<std::size_t>(m)), last(static_cast<std::size_t>(m));
    std::vector<double> unit(static_cast<std::size_t>(n)), coef;
    for (int k = 0; k < n; ++k) {
        std::fill(unit.begin(), unit.end(), 0.0);
        unit[static_cast<std::size_t>(k)] = 1.0;
        // A spline depends linearly on its node values, so the fitted curve is the sum of these
        // basis splines times the unknown values.
        fill_coefficients(x, unit, coef);
        double* column = k == 0       ? first.data()
                         : k == n - 1 ? last.data()
                                      : &design[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(m)];
        for (int j = 0; j < m; ++j)
            column[j] = PP_VALUE(Strided<const double>(x), coef.data(), n - 1, 4, z[static_cast<std::size_t>(j)], 0);
    }
    // The end nodes are fixed: only the interior nodes are fitted, to what the ends leave.
    std::vector<double> b(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        b[jj] = r[jj] - r_first * first[jj] - r_last * last[jj];
    }
    y.assign(static_cast<std::size_t>(n), 0.0);
    y.front() = r_first;
    y.back() = r_last;
    if (cols > 0) {
        std::vector<double> work;
        // The solution replaces the leading entries of b, one for each interior node in order.
        const int info = la::least_squares({design.data(), m, cols, m}, {b.data(), m, 1, m}, work);
        if (info != 0)
            return info;
        // Shifted by one because y also holds the fixed first node.
        for (int i = 1; i <= cols; ++i)
            y[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i - 1)];
    }
    return 0;
}

}  // namespace zoral
