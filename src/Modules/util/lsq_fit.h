// lsq_fit.h — Levenberg-Marquardt least squares: adjusts n parameters so that the sum of squares
// of m model values becomes as small as it can make it.
#pragma once
#include <functional>
#include "util/strided.h"

namespace zoral {

// The model: fills f[0..m-1] for the parameters x[0..n-1]. Setting bit 0 of stop ends the fit.
using LsqModel = std::function<void(int n, int m, const double* x, double* f, int& stop)>;

// Minimises sum f_i^2 over x(1..n), starting from x; on return x holds the best accepted point and
// f(1..m) its values. info on entry: 1 asks for a trace line per trial in the out file. info on
// return: 1 converged in the parameters (relative step <= xtol), 2 converged in the sum of squares
// (relative change <= ftol), 3 no significant change, 4 damping too large, 5 trial limit maxit,
// 6 stopped by the model, 7 stagnation. On an argument or storage failure it reports FATAL, sets
// ierr = 1 and leaves info, x and f as they were. Not re-entrant.
void LEAST_SQUARE_OPT(const LsqModel& fcn, int m, int n, double xtol, double ftol, int maxit, double lambda0,
                      Strided<double> x, Strided<double> f, int& info, int& ierr);

// Packed storage: the upper triangle column by column, (i, j) with i <= j at j(j-1)/2 + i.
// ap := R with A = R^T R; info 0, or the column j at which a non-positive pivot appeared.
void PACKED_CHOLESKY_FACTOR(double* ap, int n, int& info);
// b := (R^T R)^-1 b for the factor R of PACKED_CHOLESKY_FACTOR.
void PACKED_CHOLESKY_SOLVE(const double* ap, int n, double* b);
// sum x*y over n elements with increments (a negative increment walks from the far end).
double VECTOR_DOT(int n, const double* x, int incx, const double* y, int incy);
// y := y + a*x over n elements; nothing when n <= 0 or a = 0.
void VECTOR_ADD_SCALED(int n, double a, const double* x, int incx, double* y, int incy);

}  // namespace zoral
