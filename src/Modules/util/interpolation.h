// interpolation.h — tabulated curves made continuous: cubic in the interior, a parabola through
// the three end samples at each end, so no sample outside the table is needed. Pure functions:
// no state, no messages, no checks beyond this: tables of fewer than 3 samples give the sample or
// the straight line through two; increasing abscissae are the caller's business.
#pragma once
#include <complex>
#include "util/strided.h"

namespace zoral {

// y(1..n) sampled at equal steps, addressed by the 0-based fractional position t (t = 0 is y(1),
// t = n - 1 is y(n)); extrapolates on the end parabolas.
double INTERPOLATE_EQUI_CUBIC(Strided<const double> y, int n, double t);
std::complex<double> INTERPOLATE_EQUI_CUBIC_COMPLEX(Strided<const std::complex<double>> y, int n, double t);

// y(1..n) on strictly increasing abscissae x(1..n), at xq; 0.0 more than 0.1 (in the unit of x)
// outside [x(1), x(n)].
double INTERPOLATE_IRREG_CUBIC(double xq, Strided<const double> y, Strided<const double> x, int n);

inline double INTERPOLATE_PARABOLIC_BLEND(double xq, Strided<const double> y, Strided<const double> x, int n)
{
    return INTERPOLATE_IRREG_CUBIC(xq, y, x, n);
}  // the name the surface reader knows it by

// Lagrange weights w[0..2] of the points k-1, k, k+1 for the parabola through them, at xq.
void QUADRATIC_LAGRANGE_WEIGHTS(Strided<const double> x, double xq, int k, double w[3]);

// A real table T(i, j) (i along x, column-major with leading dimension nx) on the grid
// x0 + (i-1) dx, y0 + (j-1) dy: r[0] value; order >= 1 adds r[1] d/dx, r[2] d/dy, r[3] d2/dx2;
// order 2 adds r[4] d2/dxdy, r[5] d2/dy2. Entries not asked for are left as they were.
void INTERPOLATE_EQUI_2D(double x, double y, const double* table, int order, double x0, double y0, double dx, double dy,
                         int nx, int ny, double r[6]);
// Three complex field components F(k, i, j) (k fastest, then i, then j) on the same kind of grid.
void INTERPOLATE_EQUI_2D_FIELD(double x, double y, const std::complex<double>* field, double x0, double y0, double dx,
                               double dy, int nx, int ny, std::complex<double> r[3]);

}  // namespace zoral
