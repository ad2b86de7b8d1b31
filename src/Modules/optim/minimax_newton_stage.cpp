// minimax_newton_stage.cpp — the minimax kernel's second stage: with the active set taken as
// final, a quasi-Newton iteration on the stationarity of the Lagrangian together with the active
// equations, solved for the step and the multipliers at once from a bordered system; the BFGS
// update of the Lagrangian's Hessian estimate and the dense solver of the bordered system.
// Algorithm: J. Hald and K. Madsen, "Combined LP and quasi-Newton methods for minimax
// optimization", Math. Programming 20 (1981) 49-62, here with linear constraints as well.
#include <cmath>

#include "optim/minimax.h"
#include "optim/minimax_detail.h"
#include "optim/stop_file.h"
#include "util/linalg/lapack.h"

namespace zoral {

using minimax_detail::CMat;
using minimax_detail::Mat;
using minimax_detail::truth;
using minimax_detail::Vec;

void MINMAX_QN_UPDATE(double* Bp, int n, const double* yp, const double* sp, double* wp, double precision)
{
    const Mat B{Bp, n};
    const Vec<const double> y{yp}, s{sp};
    const Vec<double> w{wp};
    for (int i = 1; i <= n; ++i) {
        double t = 0.0;
        for (int j = 1; j <= n; ++j)
            t += B(i, j) * s(j);
        w(i) = t;
    }
    const double sbs = la::dot(n, sp, 1, wp, 1);
    const double ys = la::dot(n, sp, 1, yp, 1);
    // Skip steps that would spoil positive definiteness or are too short to tell anything.
    if (!(sbs >= 1e-40 && ys >= (n + 10) * precision * sbs))
        return;
    for (int i = 1; i <= n; ++i)
        B(i, i) += y(i) * y(i) / ys - w(i) * w(i) / sbs;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double v = y(i) * y(j) / ys + B(i, j) - w(i) * w(j) / sbs;
            B(i, j) = v;
            B(j, i) = v;
        }
}

void MINMAX_GAUSS_SOLVE(double* Ap, double* bp, int lda, int n, int& rank, double tol)
{
    const Mat A{Ap, lda};
    const Vec<double> b{bp};
    if (n <= 1) {
        rank = 0;
        if (n == 1 && std::fabs(A(1, 1)) >= 1e-50) {
            b(1) /= A(1, 1);
            rank = 1;
        }
        return;
    }
    for (int i = 1; i <= n; ++i) {  // row equilibration; a zero row is left as it is
        double sc = 0.0;
        for (int j = 1; j <= n; ++j)
            sc = std::max(sc, std::fabs(A(i, j)));
        if (!(sc >= 1e-50))
            sc = 1.0;
        b(i) /= sc;
        for (int j = 1; j <= n; ++j)
            A(i, j) /= sc;
    }
    for (int k = 1; k <= n - 1; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::fabs(A(i, k)) > std::fabs(A(p, k)))
                p = i;
        if (!(std::fabs(A(p, k)) >= 2.0 * k * tol)) {
            rank = k - 1;
            return;
        }
        if (p != k) {
            for (int j = k; j <= n; ++j)
                std::swap(A(k, j), A(p, j));
            std::swap(b(k), b(p));
        }
        for (int i = k + 1; i <= n; ++i) {
            const double factor = A(i, k) / A(k, k);
            for (int j = k + 1; j <= n; ++j)
                A(i, j) -= factor * A(k, j);
            b(i) -= factor * b(k);
        }
    }
    if (!(std::fabs(A(n, n)) >= 2.0 * n * tol)) {
        rank = n - 1;
        return;
    }
    b(n) /= A(n, n);
    rank = n;
    for (int i = n - 1; i >= 1; --i) {
        double s = b(i);
        for (int j = i + 1; j <= n; ++j)
            s -= A(i, j) * b(j);
        b(i) = s / A(i, i);
    }
}

// Status left for the first stage: 0 converged with t = n + 1; 1 converged with t <= n;
// 2 step too short, evaluation limit or "STOP" file, or no more progress on short steps;
// 3 singular bordered system; 4 step cut by an inactive constraint or function; 5 no progress on
// a long step (or on the second step); 6 a multiplier of the wrong sign appeared.
void MINMAX_NEWTON_STAGE(const MinmaxFcn& fcn, int n, int m, int nc, int neq, const double* cp, double* gp,
                         const double* ap, int lda, double* xp, double radius, double* Bp, int t, const int* actp,
                         double* multp, int /*n1*/, int* fstatp, int* cstatp, double* Zp, double* hp, int n2,
                         double* Fp, double* DFp, double* xtp, double* Ftp, double* DFtp, double* wbp, double* wcp,
                         double eps, int& maxf, int& evaluations, double& step_length, int& accepted, double precision,
                         int& status, int& iflag)
{
    const CMat a{ap, lda}, B{Bp, n};
    const Mat Z{Zp, n2}, DF{DFp, m}, DFt{DFtp, m};
    const Vec<const double> c{cp};
    const Vec<const int> act{actp};
    const Vec<double> g{gp}, x{xp}, mult{multp}, h{hp}, F{Fp}, xt{xtp}, Ft{Ftp}, wb{wbp}, wc{wcp};
    const Vec<int> fstat{fstatp}, cstat{cstatp};

    status = 0;
    step_length = 0.0;
    int k = 0;
    const int j0 = act(t) - nc;
    const double sqrt_precision = std::sqrt(precision);
    for (int j = 1; j <= m; ++j)
        fstat(j) = 0;
    for (int q = 1; q <= nc; ++q)
        cstat(q) = 0;
    for (int i = 1; i <= t; ++i) {
        if (act(i) <= nc)
            cstat(act(i)) = 1;
        else
            fstat(act(i) - nc) = 1;
    }
    auto constraint_value = [&](int q, const double* at) {
        double s = c(q);
        for (int r = 1; r <= n; ++r)
            s += a(q, r) * at[r - 1];
        return s;
    };

    for (;;) {
        // Bordered system [B A; A^T 0] (dx, dlambda) = -(Lagrangian gradient, active equations).
        const int s = n + t - 1;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                Z(i, j) = B(i, j);
        for (int r = 1; r <= n; ++r)
            h(r) = -DF(j0, r);
        for (int i = 1; i <= t - 1; ++i) {
            const int q = act(i);
            if (q > nc) {
                const int j = q - nc;
                for (int r = 1; r <= n; ++r)
                    Z(r, n + i) = Z(n + i, r) = DF(j0, r) - DF(j, r);
                h(n + i) = F(j) - F(j0);
            } else {
                for (int r = 1; r <= n; ++r)
                    Z(r, n + i) = Z(n + i, r) = a(q, r);
                h(n + i) = -g(q);
            }
            for (int r = n + 1; r <= s; ++r)
                Z(r, n + i) = 0.0;
            for (int r = 1; r <= n; ++r)
                h(r) -= Z(n + i, r) * mult(i);
        }
        const double r0 = la::nrm2(s, hp, 1);
        int rank = 0;
        MINMAX_GAUSS_SOLVE(Zp, hp, n2, s, rank, precision);
        if (rank != s) {
            status = 3;
            return;
        }
        const double p = la::nrm2(n, hp, 1);
        double tau = p <= radius ? 1.0 : radius / p;

        // Inactive inequalities and functions may cut the step short.
        double tau_b = 1e73;
        if (neq != nc)
            for (int q = neq + 1; q <= nc; ++q) {
                if (cstat(q) != 0)
                    continue;
                double sigma = 0.0;
                for (int r = 1; r <= n; ++r)
                    sigma += a(q, r) * h(r);
                if (sigma < 0.0 && -g(q) / sigma <= tau_b)
                    tau_b = -g(q) / sigma;
            }
        double d0 = 0.0;
        for (int r = 1; r <= n; ++r)
            d0 += DF(j0, r) * h(r);
        for (int j = 1; j <= m; ++j) {
            if (fstat(j) != 0)
                continue;
            double dj = 0.0;
            for (int r = 1; r <= n; ++r)
                dj += DF(j, r) * h(r);
            if (d0 - dj < 0.0 && (F(j) - F(j0)) / (d0 - dj) <= tau_b)
                tau_b = (F(j) - F(j0)) / (d0 - dj);
        }
        if (tau_b <= tau) {
            status = 4;
            tau = tau_b;
        }
        for (int r = 1; r <= s; ++r)
            h(r) *= tau;
        const double ell = std::fabs(tau) * p;
        for (int r = 1; r <= n; ++r)
            xt(r) = x(r) + h(r);
        const double xt_norm = la::nrm2(n, xtp, 1);

        ++evaluations;
        fcn(n, m, xtp, DFtp, Ftp, iflag);
        if (truth(iflag)) {
            for (int r = 1; r <= n; ++r)
                xt(r) = x(r);
            return;
        }

        // Multipliers after the step (stored only if the step is accepted); the leading
        // function's entry takes up the change of the function multipliers.
        auto lambda_new = [&](int i) {
            if (i < t)
                return mult(i) + h(n + i);
            if (t == 1)
                return mult(1);
            double sigma = 0.0;
            for (int q = 1; q < t; ++q)
                if (act(q) > nc)
                    sigma -= h(n + q);
            return mult(t) + sigma;
        };
        const double lt = lambda_new(t);
        double rho2 = 0.0;
        for (int r = 1; r <= n; ++r) {
            wb(r) = -lt * DF(j0, r);
            wc(r) = -lt * DFt(j0, r);
        }
        for (int i = 1; i <= t - 1; ++i) {
            const double li = lambda_new(i);
            const int q = act(i);
            if (q > nc) {
                const int j = q - nc;
                for (int r = 1; r <= n; ++r) {
                    wb(r) -= li * DF(j, r);
                    wc(r) -= li * DFt(j, r);
                }
                rho2 += (Ft(j0) - Ft(j)) * (Ft(j0) - Ft(j));
            } else {
                for (int r = 1; r <= n; ++r) {
                    wb(r) += li * a(q, r);
                    wc(r) += li * a(q, r);
                }
                const double gq = constraint_value(q, xtp);
                rho2 += gq * gq;
            }
        }
        rho2 += la::dot(n, wcp, 1, wcp, 1);
        const double r1 = std::sqrt(rho2);
        for (int r = 1; r <= n; ++r)
            wc(r) -= wb(r);
        MINMAX_QN_UPDATE(Bp, n, wcp, hp, wbp, precision);

        if (k > 0 && r1 > 0.999 * r0) {  // no progress on the optimality equations
            status = (sqrt_precision * (radius + xt_norm) < ell || k < 2) ? 5 : 2;
            return;
        }
        ++k;
        ++accepted;
        for (int r = 1; r <= n; ++r)
            x(r) = xt(r);
        la::copy(m * n, DFtp, 1, DFp, 1);
        la::copy(m, Ftp, 1, Fp, 1);
        step_length = ell;

        // Every multiplier is evaluated before any is overwritten.
        const double stored_t = lt;
        for (int i = 1; i <= t - 1; ++i)
            mult(i) = mult(i) + h(n + i);
        mult(t) = stored_t;
        if (mult(t) > 0.0)
            status = 6;
        for (int i = 1; i <= t - 1; ++i)
            if (act(i) > neq && mult(i) > 0.0)
                status = 6;
        for (int q = 1; q <= nc; ++q)
            g(q) = constraint_value(q, xp);

        if (ell <= eps * xt_norm) {
            if (t < n + 1)
                status = 1;
            return;
        }
        if (stop_file_exists())
            maxf = evaluations;
        if (step_length <= precision * xt_norm || maxf <= evaluations) {
            status = 2;
            return;
        }
        if (status > 2)
            return;
    }
}

}  // namespace zoral
