// splines.h — interpolating cubic splines in piecewise-polynomial form, their evaluation, and the
// search for the breakpoint interval that holds a point (de Boor, A Practical Guide to Splines:
// CUBSPL, PPVALU, INTERV).
#pragma once
#include "util/strided.h"

namespace zoral {

// Coefficient table of a piecewise polynomial: coef(j, i) at coef[(i-1)*4 + (j-1)], the (j-1)-th
// derivative at tau(i) from the right, for the pieces i = 1 .. n-1.
constexpr int SPLINE_ORDER = 4;

// tau(1..n) strictly increasing, n >= 2; on entry coef(1, i) holds the data values and coef(2, 1),
// coef(2, n) the end data of the chosen conditions: <= 0 not-a-knot, 1 given slope, >= 2 given
// second derivative. On return coef(1..4, 1..n-1) hold the pieces and coef(2, n) the end slope.
void SPLINE_COEFFICIENTS(Strided<const double> tau, double* coef, int n, int begin_condition, int end_condition);

// The j-th derivative at x of the piecewise polynomial of order k with l pieces on
// breaks(1..l+1) and coef (k x l, column-major). Points outside extend the end pieces.
double PP_VALUE(Strided<const double> breaks, const double* coef, int l, int k, double x, int j);

// left with xt(left) <= x < xt(left+1); flag -1 below xt(1) (left 1), 0 inside, 1 at or above
// xt(lxt) (left lxt). Starts from the interval found last by this thread.
void INTERVAL_SEARCH(Strided<const double> xt, int lxt, double x, int& left, int& flag);

}  // namespace zoral
