// minimax.h — minimax kernel: minimises the largest of m smooth residuals of n variables under
// linear equality and inequality constraints (trust-region linear steps, then a quasi-Newton stage
// on the active set). All arrays are column-major with the leading dimensions given; a pointer
// points at element (1, 1). The kernel works only in the caller's work arrays and keeps no state.
// Algorithm: J. Hald and K. Madsen, "Combined LP and quasi-Newton methods for minimax
// optimization", Math. Programming 20 (1981) 49-62, here with linear constraints as well.
#pragma once
#include <functional>

namespace zoral {

// fcn(n, m, x, df, f, iflag): f(i) = f_i(x), df(i, j) = d f_i / d x_j (leading dimension m).
// iflag comes in false (0); setting it odd (true is -1) stops the run. f and df must be filled on
// every call that does not stop.
using MinmaxFcn = std::function<void(int n, int m, const double* x, double* df, double* f, int& iflag)>;

// Minimises max_i f_i(x) subject to c(k) + a(k, .) x = 0 (k <= neq) and >= 0 (neq < k <= nc).
// dx: initial trust radius in, last radius out. eps: relative step tolerance in, last step length
// out. maxf: evaluation limit in, evaluations used out. kswitch: consecutive accepted steps with an
// unchanged active set before the quasi-Newton stage in, number of such stages out.
// Work: lw >= 5n^2 + 2nm + 6n + 3m + 3 lda + 1, liw >= 2n + 2 + lda + m; w(1..m) holds the
// residuals at x after a normal end. A "STOP" file in the working directory ends the run.
// status: -1 arguments refused (nothing evaluated; also a stop at the very first evaluation
// without constraints), 0 converged, 1 converged on the trust-region boundary or with fewer active
// entries, 2 evaluation limit, "STOP" file or no further progress, 3 no feasible point,
// 8, 9 the last linear step's code when the step-length rule ended the run right after it.
void MINMAX_OPTIMISE(const MinmaxFcn& fcn, int n, int m, int nc, int neq, const double* c, const double* a, int lda,
                     double* x, double& dx, double& eps, int& maxf, int& kswitch, double* w, int lw, int* iw, int liw,
                     int& status);

// ---- the kernel's building blocks (exposed for their own tests) ------------------------------
// Orthogonal-factor flags are logical words: false (0) = Q holds Householder reflectors
// (column p, rows p..n, with |u|^2 = 2), true (odd) = Q is explicit. Matrices are n x n, ld n.

// Appends columns k+1..k+p of R (already multiplied by Q^T for the earlier columns) with
// Householder reflections; stops at a column that is zero or nearly dependent
// (|R(c..n, c)| < tol |R(., c)|); k ends as the number of columns factorised. transform_v applies
// the new reflections to v too. u: n numbers of work.
void MINMAX_QR_ADD_COLUMNS(double* Q, double* R, int n, int& k, int p, double* v, double* u, int flag, int transform_v,
                           double tol);
// v := Q^T v (w: n numbers of work).
void MINMAX_APPLY_QT(const double* Q, int n, int k, int flag, double* v, double* w);
// Solves R(1..k, 1..k) x = b.
void MINMAX_BACK_SUBSTITUTE(const double* R, int n, int k, const double* b, double* x);
// Replaces the k stored reflectors by the explicit matrix H_1 ... H_k (k >= 1).
void MINMAX_FORM_Q(double* Q, int n, int k, double* u);
// Removes column pos of the factorisation (Q explicit) with plane rotations; nact decreases by one;
// rotate also rotates v.
void MINMAX_QR_DELETE_COLUMN(int pos, double* Q, double* R, int n, int& nact, double* v, int rotate);
// v := Q v (w: n numbers of work).
void MINMAX_APPLY_Q(const double* Q, int n, int k, int flag, double* v, double* w);
// Solves R(1..k, 1..k)^T x = b.
void MINMAX_FORWARD_SUBSTITUTE(const double* R, int ld, int k, const double* b, double* x);
// y := A x for an m x n matrix.
void MINMAX_MAT_VEC(const double* A, const double* x, int lda, int m, int n, double* y);
// Clamps t to the interval where |h + t d|^2 <= r2 (hh = |h|^2 <= r2, dd = |d|^2 > 0).
void MINMAX_TRUST_LIMIT(double r2, const double* h, double hh, const double* d, double dd, double& t, int n);

// BFGS update of B with the step s and gradient difference y, skipped unless s'Bs >= 1e-40 and
// y's >= (n + 10) precision s'Bs; w receives B s in every case.
void MINMAX_QN_UPDATE(double* B, int n, const double* y, const double* s, double* w, double precision);
// Solves A x = b (order n, leading dimension lda) by row equilibration and Gaussian elimination
// with partial pivoting; rank < n when a pivot falls below 2k tol (A and b then partly changed).
void MINMAX_GAUSS_SOLVE(double* A, double* b, int lda, int n, int& rank, double tol);

// Moves a start point onto the constraints: x + h satisfies them when status is 0; status 3 when
// no such point was found. Arguments as named in the kernel's work partition.
void MINMAX_FEASIBLE_START(const double* g, const double* a, int lda, int neq, int nin, int n, double* h, int& nact,
                           int* act, double* mult, double* Q, double* R, double* wb, double* wc, double* gl, double* ad,
                           double* wa, int* cstat, int& status, int& flag, double precision);

// One first-stage step: minimises the largest linearised residual inside |h| <= dx under the
// linearised constraints. nact/act: warm-start list in (inequality entries are reused), final
// active list out with the leading function last (entries k <= nc constraints, nc + i residuals);
// mult: their multipliers. status: 0 vertex, 1 trust-region boundary, 2 negligible descent,
// 3 dependent equalities (no step), 8 step refused by the trust limit, 9 degenerate steps.
void MINMAX_LINEAR_STEP(const double* F, const double* DF, const double* g, const double* a, int m, int n, int lda,
                        int neq, int nin, double dx, int& nact, int* act, double* h, double& hnorm, double& P,
                        double* mult, int& status, double* Q, double* R, double* wb, double* wc, double* Ft, double* dd,
                        double* gl, double* ad, int* fstat, int* cstat, double* wa, int& flag, double precision);

// The second stage: quasi-Newton iteration on the optimality equations of the active set.
// status < 3 ends the run, 3 and above hands back to the first stage (see minimax_newton_stage.cpp).
void MINMAX_NEWTON_STAGE(const MinmaxFcn& fcn, int n, int m, int nc, int neq, const double* c, double* g,
                         const double* a, int lda, double* x, double radius, double* B, int t, const int* act,
                         double* mult, int n1, int* fstat, int* cstat, double* Z, double* h, int n2, double* F,
                         double* DF, double* xt, double* Ft, double* DFt, double* wb, double* wc, double eps, int& maxf,
                         int& evaluations, double& step_length, int& accepted, double precision, int& status,
                         int& iflag);

}  // namespace zoral
