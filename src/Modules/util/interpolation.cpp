// interpolation.cpp — Catmull-Rom cubics inside a table, end parabolas at its ends, and the same
// stencils on two-dimensional grids.
#include "util/interpolation.h"

#include <cmath>

namespace zoral {
namespace {

// Cubic and end-parabola weights over 0-based position t; the table is read through get(i), 1-based.
template <class T, class Get>
T equi_cubic(Get get, int n, double t)
{
    // Tables too short for a parabola: the sample itself, or the straight line through two.
    if (n < 1)
        return T(0.0);
    if (n == 1)
        return get(1);
    if (n == 2)
        return get(1) + t * (get(2) - get(1));
    const double c = std::trunc(t);
    if (c <= 0.0) {  // every t < 1: the parabola through samples 1..3 (b = -1, 0, 1 at them)
        const double b = t - 1.0;
        return 0.5 * ((b * b - b) * get(1) + (2.0 - 2.0 * b * b) * get(2) + (b + b * b) * get(3));
    }
    if (c < n - 2) {  // Catmull-Rom between samples c+1 (b = 0) and c+2 (b = 1)
        const int i = static_cast<int>(c);
        const double b = t - c;
        const double b2 = b * b, b3 = b2 * b;
        return 0.5 * ((-b3 + 2.0 * b2 - b) * get(i) + (3.0 * b3 - 5.0 * b2 + 2.0) * get(i + 1) +
                      (-3.0 * b3 + 4.0 * b2 + b) * get(i + 2) + (b3 - b2) * get(i + 3));
    }
    const double b = t - (n - 2);  // the parabola through the last three samples
    return 0.5 * ((b * b - b) * get(n - 2) + (2.0 - 2.0 * b * b) * get(n - 1) + (b + b * b) * get(n));
}

// The samples of one grid axis around a coordinate: first sample, count (3 or 4), local
// coordinate s (0 at the second sample, 1 at the third) and step h.
struct AxisStencil {
    int first, count;
    double s, h;
};

AxisStencil axis_stencil(double x, double x0, double dx, int nx)
{
    int i = static_cast<int>(std::trunc((1.0 / dx) * (x - x0) + 1.0));
    int count = 4;
    if (i < 2 || i >= nx - 1) {
        count = 3;
        i = i < 2 ? 2 : nx - 1;
    }
    return {i - 1, count, (1.0 / dx) * (x - x0 - (i - 1) * dx), dx};
}

// Value, first and second derivative of the stencil through p[0..count-1].
template <class T>
void stencil(const T* p, const AxisStencil& a, T& value, T& d1, T& d2)
{
    const double s = a.s, h = a.h;
    if (a.count == 4) {
        const T q1 = p[2] - p[0];
        const T q2 = 2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3];
        const T q3 = -p[0] + 3.0 * p[1] - 3.0 * p[2] + p[3];
        value = 0.5 * (2.0 * p[1] + s * q1 + s * s * q2 + s * s * s * q3);
        d1 = (0.5 * q1 + s * q2 + 1.5 * s * s * q3) / h;
        // The central second difference at the second sample, shifting linearly to the third.
        d2 = ((p[0] - 2.0 * p[1] + p[2]) + s * q3) / (h * h);
    } else {
        const T q1 = p[2] - p[0];
        const T q2 = p[0] - 2.0 * p[1] + p[2];
        value = 0.5 * (2.0 * p[1] + s * q1 + s * s * q2);
        d1 = (0.5 * q1 + s * q2) / h;
        d2 = q2 / (h * h);
    }
}

}  // namespace

double INTERPOLATE_EQUI_CUBIC(Strided<const double> y, int n, double t)
{
    return equi_cubic<double>([&](int i) { return y(i); }, n, t);
}

std::complex<double> INTERPOLATE_EQUI_CUBIC_COMPLEX(Strided<const std::complex<double>> y, int n, double t)
{
    return equi_cubic<std::complex<double>>([&](int i) { return y(i); }, n, t);
}

void QUADRATIC_LAGRANGE_WEIGHTS(Strided<const double> x, double xq, int k, double w[3])
{
    const double p[3] = {x(k - 1), x(k), x(k + 1)};
    for (int m = 0; m < 3; ++m) {
        double weight = 1.0;
        for (int j = 0; j < 3; ++j)
            if (j != m)
                weight *= (xq - p[j]) / (p[m] - p[j]);
        w[m] = weight;
    }
}

double INTERPOLATE_IRREG_CUBIC(double xq, Strided<const double> y, Strided<const double> x, int n)
{
    if (n < 1 || xq < x(1) - 0.1 || xq > x(n) + 0.1)
        return 0.0;
    if (n == 1)
        return y(1);
    if (n == 2)  // too short for a parabola: the straight line through both points
        return y(1) + (xq - x(1)) * (y(2) - y(1)) / (x(2) - x(1));
    double w[3];
    if (xq <= x(2)) {
        QUADRATIC_LAGRANGE_WEIGHTS(x, xq, 2, w);
        return w[0] * y(1) + w[1] * y(2) + w[2] * y(3);
    }
    if (xq >= x(n - 1)) {
        QUADRATIC_LAGRANGE_WEIGHTS(x, xq, n - 1, w);
        return w[0] * y(n - 2) + w[1] * y(n - 1) + w[2] * y(n);
    }
    // The smallest i in 3..n-1 with xq <= x(i), by halving: x(2) < xq < x(n-1) here.
    int lo = 2, hi = n - 1;  // x(lo) < xq <= x(hi)
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (xq <= x(mid))
            hi = mid;
        else
            lo = mid;
    }
    const int i = hi;
    double left[3], right[3];
    QUADRATIC_LAGRANGE_WEIGHTS(x, xq, i - 1, left);
    QUADRATIC_LAGRANGE_WEIGHTS(x, xq, i, right);
    // Linear blend of the left and the right parabola across [x(i-1), x(i)].
    const double lambda = (xq - x(i)) / (x(i - 1) - x(i));
    const double mu = (xq - x(i - 1)) / (x(i) - x(i - 1));
    return lambda * left[0] * y(i - 2) + (lambda * left[1] + mu * right[0]) * y(i - 1) +
           (lambda * left[2] + mu * right[1]) * y(i) + mu * right[2] * y(i + 1);
}

void INTERPOLATE_EQUI_2D(double x, double y, const double* table, int order, double x0, double y0, double dx, double dy,
                         int nx, int ny, double r[6])
{
    const AxisStencil ax = axis_stencil(x, x0, dx, nx);
    const AxisStencil ay = axis_stencil(y, y0, dy, ny);
    double u0[4], u1[4], u2[4];
    for (int a = 0; a < ax.count; ++a) {  // along y first, for each sample row of the x stencil
        const int i = ax.first + a;
        double column[4];
        for (int b = 0; b < ay.count; ++b)
            column[b] = table[(i - 1) + static_cast<std::ptrdiff_t>(ay.first + b - 1) * nx];
        stencil(column, ay, u0[a], u1[a], u2[a]);
    }
    double value, d1, d2;
    stencil(u0, ax, value, d1, d2);
    r[0] = value;
    if (order != 0) {
        r[1] = d1;
        r[3] = d2;
        double v1, d11, d12;
        stencil(u1, ax, v1, d11, d12);
        r[2] = v1;
        if (order == 2) {
            r[4] = d11;
            double v2, d21, d22;
            stencil(u2, ax, v2, d21, d22);
            r[5] = v2;
        }
    }
}

void INTERPOLATE_EQUI_2D_FIELD(double x, double y, const std::complex<double>* field, double x0, double y0, double dx,
                               double dy, int nx, int ny, std::complex<double> r[3])
{
    const AxisStencil ax = axis_stencil(x, x0, dx, nx);
    const AxisStencil ay = axis_stencil(y, y0, dy, ny);
    for (int k = 0; k < 3; ++k) {
        std::complex<double> u[4], unused1, unused2;
        for (int a = 0; a < ax.count; ++a) {
            const int i = ax.first + a;
            std::complex<double> column[4];
            for (int b = 0; b < ay.count; ++b)
                column[b] = field[k + 3 * ((i - 1) + static_cast<std::ptrdiff_t>(ay.first + b - 1) * nx)];
            stencil(column, ay, u[a], unused1, unused2);
        }
        stencil(u, ax, r[k], unused1, unused2);
    }
}

}  // namespace zoral
