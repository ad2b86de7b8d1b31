// nonlinear_lsq.h — bounded nonlinear least squares: minimise |f(x)| over residual functions with
// bounds on the variables and on linear-constraint values (DQED), by a trust-box iteration on a
// Gauss-Newton model with quadratic corrections fitted from a short history of points. The
// subproblem solver DQEDIP minimises a model inside the box by reverse communication.
// Algorithm: R. J. Hanson and F. T. Krogh, "A quadratic-tensor model algorithm for nonlinear
// least-squares problems with linear constraints", ACM Trans. Math. Software 18 (1992) 115-133.
#pragma once
#include <functional>
#include <span>

namespace zoral {

// The evaluator: fills rows 1..MCON (constraints) and MCON+1..MCON+MEQUA (residuals) of FJV,
// gradients in columns 1..NVARS and values in column NVARS+1. ICODE comes in as 1 or -1; leaving
// a value up to 1 continues, 99 marks the point as not evaluable, any other value above 1 stops.
using DqedEvaluator = std::function<void(double* X, double* FJV, int LDFJV, int& ICODE, std::span<int> IOPT,
                                         std::span<const double> RDATA)>;

// The solver entry. IND/BL/BU: NVARS + MCON entries (1 lower, 2 upper, 3 both, 4 free).
// FJV: LDFJV x (NVARS + 1), LDFJV >= MCON + MEQUA. IOPT: key/value options ending with 99
// (real values addressed in RDATA). IWA(1), IWA(2) hold the lengths of WA and IWA on entry and
// the lengths needed on return of a fresh call. ICODE on return: 1/-1 evaluate and call again
// (reverse communication), 2 residual small, 3/4 no further progress, 6/7 step small, 8 iteration
// limit, 9..18 refused input (reported), 19 LDFJV below MCON + MEQUA (reported), or the
// evaluator's own stop value. FB: residual norm at
// the best point. One problem at a time: the solver keeps its state between calls.
void DQED(const DqedEvaluator& dqedev, int MEQUA, int NVARS, int MCON, const int* IND, const double* BL,
          const double* BU, double* X, double* FJV, int LDFJV, double& FB, int& ICODE, std::span<int> IOPT,
          std::span<const double> RDATA, std::span<int> IWA, std::span<double> WA);

// The placeholder evaluator: reports that a real evaluator must be supplied and answers 17 (stop).
void DQEDEV(double* X, double* FJV, int LDFJV, int& ICODE, std::span<int> IOPT, std::span<const double> RDATA);

// The subproblem: minimises the model whose linearisation the caller puts into FJV at X whenever
// ISTATE = 1 comes back. ISTATE 2 small model residual, 3 no progress, 5/6 small step,
// 7 iteration limit, 16 invalid option. Work arrays as carved by the main iteration.
void DQEDIP(int MEQUA, int NVARS, int MCON, const int* IND, const double* BL, const double* BU, double* X, double* FJV,
            int LDFJV, double& FB, int& ISTATE, std::span<int> IOPT, std::span<const double> RDATA, int* IW, double* RW,
            double* DX, double* XB, double* B, double* BREF, double* LB, double* UB, int* INDS);

}  // namespace zoral
