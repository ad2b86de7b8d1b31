// minimax_feasible_start.cpp — a small correction of the start point onto the linear constraints:
// the minimum-norm correction for the equalities, then one violated inequality at a time a move
// orthogonal to the normals already held active, until it is met or another constraint blocks.
// Algorithm: J. Hald and K. Madsen, "Combined LP and quasi-Newton methods for minimax
// optimization", Math. Programming 20 (1981) 49-62, here with linear constraints as well.
#include "optim/minimax.h"
#include "optim/minimax_detail.h"
#include "util/linalg/lapack.h"

namespace zoral {

using minimax_detail::CMat;
using minimax_detail::Mat;
using minimax_detail::truth;
using minimax_detail::Vec;

void MINMAX_FEASIBLE_START(const double* gp, const double* ap, int lda, int neq, int nin, int n, double* hp, int& nact,
                           int* actp, double* multp, double* Qp, double* Rp, double* wbp, double* wcp, double* glp,
                           double* adp, double* wap, int* cstatp, int& status, int& flag, double precision)
{
    const CMat a{ap, lda};
    const Mat R{Rp, n};
    const Vec<const double> g{gp};
    const Vec<double> h{hp}, mult{multp}, wb{wbp}, wc{wcp}, gl{glp}, ad{adp};
    const Vec<int> act{actp}, cstat{cstatp};
    const int nc = neq + nin;

    const double tol = (n + 10) * precision;
    flag = 0;
    const int nre = nact;
    nact = 0;
    for (int r = 1; r <= n; ++r)
        h(r) = 0.0;
    if (nc == 0) {
        status = 0;
        return;
    }
    for (int q = 1; q <= nc; ++q)
        cstat(q) = 0;

    auto row_into_column = [&](int q, int col) {
        for (int r = 1; r <= n; ++r)
            R(r, col) = a(q, r);
    };
    status = 0;
    if (neq > 0) {
        if (neq > n) {
            status = 3;
            return;
        }
        for (int q = 1; q <= neq; ++q) {
            wc(q) = -g(q);
            row_into_column(q, q);
            act(q) = q;
            cstat(q) = 1;
        }
        MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, neq, wcp, wap, flag, 0, tol);
        if (nact < neq) {  // dependent equality rows
            status = 3;
            return;
        }
    }
    for (int i = 1; i <= nre; ++i) {
        const int q = act(i);
        if (q <= neq || q > nc)
            continue;
        const int j = nact + 1;
        if (j > n)
            break;
        row_into_column(q, j);
        MINMAX_APPLY_QT(Qp, n, nact, flag, R.col(j), wap);
        MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, 1, wcp, wap, flag, 0, tol);
        if (nact == j) {
            wc(j) = -g(q);
            act(j) = q;
            cstat(q) = 1;
        }
    }
    MINMAX_FORWARD_SUBSTITUTE(Rp, n, nact, wcp, hp);
    for (int r = nact + 1; r <= n; ++r)
        h(r) = 0.0;
    MINMAX_APPLY_Q(Qp, n, nact, flag, hp, wap);
    MINMAX_MAT_VEC(ap, hp, lda, nc, n, glp);
    for (int q = 1; q <= nc; ++q)
        gl(q) += g(q);
    for (int q = neq + 1; q <= nc; ++q)
        if (gl(q) < 0.0 && cstat(q) == 0)
            cstat(q) = -1;
    if (nin == 0)
        return;

    // Each move adds or drops one active normal; a generous bound on their number ends what
    // could otherwise cycle for ever on rounding, as an infeasible start.
    long moves = 0;
    const long move_limit = 100L * (nc + n) * (nc + n) + 1000;
    for (;;) {
        int p = 0;
        double smallest = 1e73;
        for (int q = neq + 1; q <= nc; ++q)
            if (cstat(q) == -1 && gl(q) < smallest) {
                smallest = gl(q);
                p = q;
            }
        if (p == 0 || smallest >= 0.0) {
            status = 0;
            return;
        }
        for (int r = 1; r <= n; ++r)
            wc(r) = a(p, r);
        MINMAX_APPLY_QT(Qp, n, nact, flag, wcp, wap);
        cstat(p) = 1;

        bool full_step = false;
        while (!full_step) {
            if (++moves > move_limit) {
                status = 3;
                return;
            }
            bool drop = nact == n;
            double sigma2 = 0.0;
            if (!drop) {
                double sigma1 = 0.0;
                for (int r = 1; r <= nact; ++r) {
                    sigma1 += wc(r) * wc(r);
                    wb(r) = 0.0;
                }
                for (int r = nact + 1; r <= n; ++r) {
                    sigma2 += wc(r) * wc(r);
                    wb(r) = wc(r);
                }
                drop = sigma1 + sigma2 <= 1e-40 || sigma2 <= tol * tol * (sigma1 + sigma2);
            }
            if (drop) {
                if (nact == neq) {  // the normal lies in the span of the equalities alone
                    status = 3;
                    return;
                }
                MINMAX_BACK_SUBSTITUTE(Rp, n, nact, wcp, multp);
                int q = 0;
                double largest = -1e73;
                for (int i = neq + 1; i <= nact; ++i)
                    if (mult(i) >= largest) {
                        largest = mult(i);
                        q = i;
                    }
                if (largest <= 0.0) {  // cannot be met together with the active constraints
                    status = 3;
                    return;
                }
                cstat(act(q)) = 0;
                for (int k = 1; k <= nc; ++k)
                    if (cstat(k) == -2)
                        cstat(k) = 0;
                if (!truth(flag)) {
                    flag = -1;
                    MINMAX_FORM_Q(Qp, n, nact, wap);
                }
                MINMAX_QR_DELETE_COLUMN(q, Qp, Rp, n, nact, wcp, -1);
                for (int i = q; i <= nact; ++i)
                    act(i) = act(i + 1);
                continue;
            }

            MINMAX_APPLY_Q(Qp, n, nact, flag, wbp, wap);
            MINMAX_MAT_VEC(ap, wbp, lda, nc, n, adp);
            const double tau = -gl(p) / sigma2;
            double step = 0.0;
            bool partial = false;
            for (;;) {
                double tau_b = 1e73;
                int qb = 0;
                for (int q = neq + 1; q <= nc; ++q)
                    if (cstat(q) == 0 && ad(q) < -1e-50 && -gl(q) / ad(q) <= tau_b) {
                        tau_b = -gl(q) / ad(q);
                        qb = q;
                    }
                // With nothing blocking the move is a full one, however long it is.
                if (qb == 0 || tau <= tau_b) {
                    step = tau;
                    break;
                }
                const int j = nact + 1;
                row_into_column(qb, j);
                MINMAX_APPLY_QT(Qp, n, nact, flag, R.col(j), wap);
                MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, 1, wcp, wap, flag, -1, tol);
                if (nact == j) {
                    cstat(qb) = 1;
                    act(nact) = qb;
                    step = tau_b;
                    partial = true;
                    break;
                }
                cstat(qb) = -2;  // dependent on the active normals: not a blocker until a drop
            }
            if (step != 0.0) {
                for (int r = 1; r <= n; ++r)
                    h(r) += step * wb(r);
                for (int q = 1; q <= nc; ++q) {
                    gl(q) += step * ad(q);
                    if (cstat(q) == -1 && gl(q) >= 0.0)
                        cstat(q) = 0;
                }
            }
            full_step = !partial;
        }
        // The satisfied constraint joins the active normals; wc already holds Q^T a_p.
        const int j = nact + 1;
        if (j > n) {
            cstat(p) = 0;
            continue;
        }
        for (int r = 1; r <= n; ++r)
            R(r, j) = wc(r);
        MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, 1, wcp, wap, flag, 0, tol);
        if (nact == j)
            act(nact) = p;
        else
            cstat(p) = 0;
    }
}

}  // namespace zoral
