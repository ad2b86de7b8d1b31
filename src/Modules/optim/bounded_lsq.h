// bounded_lsq.h — bounded linear least squares: minimise |E x - f| subject to bounds on each x(j)
// (DBOLS, with its core DBOLSM), with W = [E f] column-major. Option lists are read as integer
// key/value entries ending with 99; a list without its 99, or a jump outside it, is refused with
// the routine's invalid-option error, never read past its end.
// Algorithm: R. J. Hanson, "Linear least squares with bounds and linear constraints", SIAM J. Sci.
// Stat. Comput. 7 (1986) 826-834; the plane rotations as in C. L. Lawson and R. J. Hanson,
// "Solving Least Squares Problems" (Prentice-Hall, 1974).
#pragma once
#include <span>

namespace zoral {

// The shared weighting settings a constrained caller hands down to DBOLS/DBOLSM:
// ifac/iwt are offsets past X(NCOLS) of the pretriangularisation factor and the weight, msep the
// row separator, idbols the column scaling DBOLS uses by default, iuse = 1 makes DBOLSM read them.
struct BolswtBlock {
    int ifac = 0, iwt = 0, msep = 0, idbols = 0, iuse = 0;
};
BolswtBlock& BOLSWT();

// The core active-set solver. X holds at least NCOLS numbers plus any option values addressed by
// offsets past NCOLS. On return X(1..NCOLS) is the solution in the caller's coordinates and RESNRM
// the residual norm; KSTAT = number of variables in the final basis (>= 0), -22 iteration limit
// (X, RESNRM from the last iterate), -23..-38 refused input (nothing changed). BL, BU, W, RW, GRAD,
// CSCALE, IORDER, IPOLAR are left in internal form. Messages go out at level 0 (not printed).
void DBOLSM(double* W, int MDW, int MROWS, int NCOLS, double* BL, double* BU, const int* IND, std::span<const int> IOPT,
            std::span<double> X, double& RESNRM, int& KSTAT, double* RW, double* GRAD, double* CSCALE, int* IORDER,
            int* IPOLAR);

// Checks, scales and solves through DBOLSM, or (option 1) accumulates blocks of rows into an upper
// triangle. RW: 5 NCOLS numbers, IW: 2 NCOLS integers. KSTAT as DBOLSM, 0 after an accumulation
// step, -2..-17 for its own errors (reported with level 1).
void DBOLS(double* W, int MDW, int& MROWS, int NCOLS, const double* BL, const double* BU, const int* IND,
           std::span<int> IOPT, std::span<double> X, double& RESNRM, int& KSTAT, double* RW, int* IW);

}  // namespace zoral

namespace zoral {

// Bounded least squares with MCON general constraints whose values G x have bounds of their own
// (rows 1..MCON of W hold G, rows MCON+1..MCON+MROWS hold [E f]; W has NCOLS+MCON+1 columns).
// The constraint values become extra unknowns and the least-squares rows are weighted down.
// X: at least 2(NCOLS+MCON)+2 numbers; on return X(1..NCOLS) the solution and
// X(NCOLS+1..NCOLS+MCON) the constraint values. Constraint bounds that no x within its bounds can
// reach are widened to the closest reachable value. RW: 6 NCOLS + 5 MCON, IW: 2 (NCOLS+MCON).
// KSTAT 0 on success, negative the error number (-41..-57 its own, others from DBOLS/DBOLSM).
void DBOCLS(double* W, int MDW, int MCON, int& MROWS, int NCOLS, double* BL, double* BU, const int* IND,
            std::span<int> IOPT, std::span<double> X, double& CNSNRM, double& RESNRM, int& KSTAT, double* RW, int* IW);

}  // namespace zoral
