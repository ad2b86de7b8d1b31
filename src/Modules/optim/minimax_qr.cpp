// minimax_qr.cpp — the minimax kernel's orthogonal-triangular factorisation of its active columns:
// Householder additions, plane-rotation deletions, products with Q and Q^T, triangular solves,
// and the trust-region clamp of a step length.
// Algorithm: J. Hald and K. Madsen, "Combined LP and quasi-Newton methods for minimax
// optimization", Math. Programming 20 (1981) 49-62, here with linear constraints as well.
#include <cmath>

#include "optim/minimax.h"
#include "optim/minimax_detail.h"
#include "util/linalg/lapack.h"

namespace zoral {

using minimax_detail::CMat;
using minimax_detail::Mat;
using minimax_detail::truth;
using minimax_detail::Vec;

// Extends a factorisation of k columns by the p columns at k+1 to k+p of R, to which the first k
// reflections must already have been applied. A rejected column ends the work early, so callers
// find dependence by comparing k before and after.
void MINMAX_QR_ADD_COLUMNS(double* Qp, double* Rp, int n, int& k, int p, double* vp, double* up, int flag,
                           int transform_v, double tol)
{
    const Mat Q{Qp, n}, R{Rp, n};
    const Vec<double> u{up};
    const int last = k + p;
    for (int c = k + 1; c <= last; ++c) {
        const double nu = la::nrm2(n, R.col(c), 1);
        const double sigma = la::nrm2(n - c + 1, &R(c, c), 1);
        // Reflections preserve length, so nu is still the norm of the original column and sigma /
        // nu measures how much of it lies outside the span of the accepted ones. A positive tol
        // also keeps the divisors below nonzero.
        if (nu == 0.0 || sigma < tol * nu)
            return;  // zero or nearly dependent: not factorised
        const double a = R(c, c);
        const double ss = a >= 0.0 ? sigma : -sigma;  // sign chosen to avoid cancellation
        const double beta = std::sqrt((std::fabs(a) + sigma) * sigma);
        R(c, c) = -ss;
        // Scaling by beta makes u.u = 2, so I - u u^T is a reflection. For the column (3, 4),
        // sigma = 5, beta = sqrt(40), u = (8, 4) / beta, and the column maps to (-5, 0).
        u(c) = (a + ss) / beta;
        for (int i = c + 1; i <= n; ++i)
            u(i) = R(i, c) / beta;
        auto reflect = [&](double* col) {  // col := (I - u u^T) col over rows c..n
            double t = 0.0;
            for (int i = c; i <= n; ++i)
                t += u(i) * col[i - 1];
            for (int i = c; i <= n; ++i)
                col[i - 1] -= t * u(i);
        };
        for (int j = c + 1; j <= last; ++j)
            reflect(R.col(j));
        if (truth(transform_v))
            reflect(vp);
        if (truth(flag)) {
            for (int r = 1; r <= n; ++r) {  // Q := Q H
                double t = 0.0;
                for (int i = c; i <= n; ++i)
                    t += Q(r, i) * u(i);
                for (int i = c; i <= n; ++i)
                    Q(r, i) -= t * u(i);
            }
        } else {
            // While flag is zero, column c of Q holds reflector c from the diagonal down, and Q
            // exists only as the product H_1 ... H_k.
            for (int i = c; i <= n; ++i)
                Q(i, c) = u(i);
        }
        k = c;
    }
}

void MINMAX_APPLY_QT(const double* Qp, int n, int k, int flag, double* vp, double* wp)
{
    const CMat Q{Qp, n};
    const Vec<double> v{vp};
    if (truth(flag)) {
        la::copy(n, vp, 1, wp, 1);
        la::gemv(la::Op::transpose, 1.0, {const_cast<double*>(Qp), n, n, n}, wp, 1, 0.0, vp, 1);
        return;
    }
    // Q^T v needs H_1 applied first, so the reflectors run forwards; MINMAX_APPLY_Q runs them
    // backwards.
    for (int p = 1; p <= k; ++p) {
        double t = 0.0;
        for (int i = p; i <= n; ++i)
            t += Q(i, p) * v(i);
        for (int i = p; i <= n; ++i)
            v(i) -= t * Q(i, p);
    }
}

void MINMAX_APPLY_Q(const double* Qp, int n, int k, int flag, double* vp, double* wp)
{
    const CMat Q{Qp, n};
    const Vec<double> v{vp};
    if (truth(flag)) {
        la::copy(n, vp, 1, wp, 1);
        la::gemv(la::Op::none, 1.0, {const_cast<double*>(Qp), n, n, n}, wp, 1, 0.0, vp, 1);
        return;
    }
    for (int i = k; i >= 1; --i) {
        double s = 0.0;
        for (int r = i; r <= n; ++r)
            s += Q(r, i) * v(r);
        for (int r = i; r <= n; ++r)
            v(r) -= s * Q(r, i);
    }
}

void MINMAX_BACK_SUBSTITUTE(const double* Rp, int n, int k, const double* bp, double* xp)
{
    const CMat R{Rp, n};
    const Vec<const double> b{bp};
    const Vec<double> x{xp};
    // b(i) is read before x(i) is written and not needed afterwards, so b and x may share storage.
    // R = [2 1; 0 4] with b = (4, 8) gives x(2) = 2, then x(1) = (4 - 2) / 2 = 1.
    for (int i = k; i >= 1; --i) {
        double s = b(i);
        for (int j = i + 1; j <= k; ++j)
            s -= R(i, j) * x(j);
        x(i) = s / R(i, i);
    }
}

// Solves R^T x = b from the upper triangle of R, reading down column i where the transpose has row
// i.
void MINMAX_FORWARD_SUBSTITUTE(const double* Rp, int ld, int k, const double* bp, double* xp)
{
    if (k == 0)
        return;
    const CMat R{Rp, ld};
    const Vec<const double> b{bp};
    const Vec<double> x{xp};
    x(1) = b(1) / R(1, 1);
    for (int i = 2; i <= k; ++i) {
        double s = b(i);
        for (int l = 1; l < i; ++l)
            s -= R(l, i) * x(l);
        x(i) = s / R(i, i);
    }
}

// Replaces the stored reflectors by the explicit n by n matrix in place; k must be at least 1.
// Going backwards leaves column p intact until its reflector has been copied to u.
void MINMAX_FORM_Q(double* Qp, int n, int k, double* up)
{
    const Mat Q{Qp, n};
    const Vec<double> u{up};
    // Backward accumulation: start from H_k on the trailing block, then multiply H_p from the left.
    for (int i = k; i <= n; ++i)
        u(i) = Q(i, k);
    for (int i = k; i <= n; ++i) {
        Q(i, i) = 1.0 - u(i) * u(i);
        for (int j = i + 1; j <= n; ++j)
            Q(i, j) = Q(j, i) = -u(i) * u(j);
    }
    for (int p = k - 1; p >= 1; --p) {
        for (int i = p; i <= n; ++i)
            u(i) = Q(i, p);
        Q(p, p) = 1.0 - u(p) * u(p);
        for (int i = p + 1; i <= n; ++i)
            Q(i, p) = -u(p) * u(i);
        // Before H_p is applied, row p is zero in these columns, so t can leave out i = p.
        for (int j = p + 1; j <= n; ++j) {
            double t = 0.0;
            for (int i = p + 1; i <= n; ++i)
                t += u(i) * Q(i, j);
            Q(p, j) = -u(p) * t;
            for (int i = p + 1; i <= n; ++i)
                Q(i, j) -= t * u(i);
        }
    }
}

// Needs the explicit Q, because the rotations are applied to its columns. The caller's list of
// active entries is not touched here and must be shifted separately.
void MINMAX_QR_DELETE_COLUMN(int pos, double* Qp, double* Rp, int n, int& nact, double* vp, int rotate)
{
    const Mat Q{Qp, n}, R{Rp, n};
    const Vec<double> v{vp};
    nact -= 1;
    if (pos > nact)
        return;  // the last column: nothing to restore
    // Each shifted column brings its old diagonal along as one entry below the new diagonal, which
    // the rotations then remove.
    for (int i = pos; i <= nact; ++i)
        for (int r = 1; r <= i + 1; ++r)
            R(r, i) = R(r, i + 1);
    for (int r = pos; r <= nact; ++r) {
        const double rho = std::hypot(R(r, r), R(r + 1, r));
        const double cs = R(r, r) / rho, sn = R(r + 1, r) / rho;
        R(r, r) = cs * R(r, r) + sn * R(r + 1, r);
        for (int j = r + 1; j <= nact; ++j) {
            const double top = R(r, j), bottom = R(r + 1, j);
            R(r, j) = cs * top + sn * bottom;
            R(r + 1, j) = cs * bottom - sn * top;
        }
        if (truth(rotate)) {
            const double top = v(r), bottom = v(r + 1);
            v(r) = cs * top + sn * bottom;
            v(r + 1) = cs * bottom - sn * top;
        }
        // Rotating columns r and r + 1 of Q to match the rows of R keeps the product Q R equal to
        // the remaining columns.
        for (int i = 1; i <= n; ++i) {
            const double left = Q(i, r), right = Q(i, r + 1);
            Q(i, r) = cs * left + sn * right;
            Q(i, r + 1) = cs * right - sn * left;
        }
    }
}

void MINMAX_MAT_VEC(const double* Ap, const double* xp, int lda, int m, int n, double* yp)
{
    const CMat A{Ap, lda};
    for (int i = 1; i <= m; ++i) {
        double s = 0.0;
        for (int j = 1; j <= n; ++j)
            s += A(i, j) * xp[j - 1];
        yp[i - 1] = s;
    }
}

// Clamps t to the interval where |h + t d|^2 <= r2; hh and dd must be the squared lengths of h and
// d, with dd nonzero. For h = (3, 0), d = (1, 0), r2 = 25: beta = 3, e = 5, so t stays within -8
// and 2, and an infinite t becomes 2.
void MINMAX_TRUST_LIMIT(double r2, const double* h, double hh, const double* d, double dd, double& t, int n)
{
    const double beta = la::dot(n, h, 1, d, 1) / dd;
    const double e = std::sqrt(beta * beta + (r2 - hh) / dd);
    const double upper = e - beta, lower = -beta - e;
    if (t > upper)
        t = upper;
    if (!(t >= lower))
        t = lower;  // also replaces a t that is not a number
}

}  // namespace zoral
