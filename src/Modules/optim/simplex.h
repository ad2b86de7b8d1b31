// simplex.h — Nelder-Mead simplex minimiser with a best-point record, an evaluation budget, a stop
// flag and an optional quadratic-surface fit of the final simplex; packed symmetric matrix routines.
// Algorithm: J. A. Nelder and R. Mead, "A simplex method for function minimization", Computer
// Journal 7 (1965) 308-313.
#pragma once
#include <functional>
#include <span>

namespace zoral {

// objective(n, point, value, stop): writes value at point; raises stop (lowest bit 1) to end the run.
using SimplexObjective = std::function<void(int n, const double* point, double& value, int& stop)>;

// Minimises objective over the n variables of x, starting from x with the simplex spanned by step
// (a step of 0 keeps that variable fixed; steps are halved in place when the fit restarts the
// search). On return x and fvalue hold the best point ever evaluated (unchanged for faults 3, 4).
// fault: 0 converged, 1 more than max_evaluations evaluations, 2 the fit report's inversion failed
// (print_every >= 0 only), 3 n < 1, 4 check_interval < 1, 5 the objective raised its stop flag.
// print_every < 0 is silent (apart from a search restart notice), 0 final reports, > 0 progress too.
// variances receives, when fit_quadratic >= 1, the diagonal of the fitted variance-covariance matrix.
void SIMPLEX_MINIMISE(std::span<double> x, std::span<double> step, int n, double& fvalue, int max_evaluations,
                      int print_every, double tolerance, int check_interval, int fit_quadratic, double fit_threshold,
                      std::span<double> variances, const SimplexObjective& objective, int& fault);

// Packed symmetric matrices: the lower triangle by rows, element (i, j), j <= i, at i(i-1)/2 + j
// (1-based; index i(i-1)/2 + j - 1 in the 0-based arrays here), k(k+1)/2 numbers in all.

// Cholesky factor U (A = U^T U, the upper triangle column by column in the same positions) of a
// positive semi-definite matrix; pivots within their rounding bound become 0 and count as nullity.
// fault: 0 success, 1 k < 1, 2 not positive semi-definite. r gets each pivot's relative accuracy
// estimate and rmax the largest of them.
void CHOLESKY_PACKED(const double* a, int k, double* u, int& nullity, int& fault, double& rmax, double* r);

// Inverse of a positive semi-definite packed matrix (a generalised inverse when nullity > 0: the
// rows and columns of null pivots are zero). c may be the same array as a; w holds k numbers.
void SYMMETRIC_INVERSE(const double* a, int k, double* c, double* w, int& nullity, int& fault, double& rmax);

// Writes the packed matrix of order k to standard output, six columns per block.
void PRINT_PACKED_MATRIX(const double* a, int k);

}  // namespace zoral
