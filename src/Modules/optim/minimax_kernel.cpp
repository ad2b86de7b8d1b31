// minimax_kernel.cpp — MINMAX_OPTIMISE: argument checks, the work partition, and the first-stage
// trust-region iteration that hands over to the quasi-Newton stage once the active set settles.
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

namespace {

// Slices of the caller's work arrays, in the order of the partition.
struct Partition {
    double *F, *Ft, *DF, *DFt, *xt, *B, *Z, *g, *gl, *ad, *h, *wa, *wb, *wc, *dd, *mult;
    int *act, *actold, *cstat, *fstat;
};

// Hands out consecutive slices without checking any length, so the caller must have compared lw
// and liw with the sums first. A slice added or resized here needs the same change in need_w or
// need_iw.
Partition carve(double* w, int* iw, int n, int m, int lda)
{
    Partition p{};
    double* at = w;
    auto take = [&](long len) {
        double* s = at;
        at += len;
        return s;
    };
    // F has to stay the first slice, because callers read the final residuals from the start of w.
    p.F = take(m);
    p.Ft = take(m);
    p.DF = take(static_cast<long>(m) * n);
    p.DFt = take(static_cast<long>(m) * n);
    p.xt = take(n);
    p.B = take(static_cast<long>(n) * n);
    // The linear stage uses the first n * n numbers as Q and the next n * n as R; the quasi-Newton
    // stage gets the whole block.
    p.Z = take(4L * n * n);
    p.g = take(lda);
    p.gl = take(lda);
    p.ad = take(lda);
    p.h = take(n);  // h and wa together form the second stage's vector of 2n numbers
    p.wa = take(n);
    p.wb = take(n);
    p.wc = take(n);
    p.dd = take(m);
    p.mult = take(n + 1);
    p.act = iw;
    p.actold = iw + (n + 1);
    p.cstat = iw + 2 * (n + 1);
    p.fstat = iw + 2 * (n + 1) + lda;
    return p;
}

// Returns start when no entry exceeds it; a NaN entry is passed over because its comparison is
// false.
double largest(const double* f, int m, double start)
{
    double v = start;
    for (int i = 0; i < m; ++i)
        if (f[i] > v)
            v = f[i];
    return v;
}

// g = c + A x: c is copied first because gemv with factor 1.0 adds onto g. Without constraints g
// is left untouched.
void constraint_values(const double* c, const double* a, int lda, int nc, int n, const double* x, double* g)
{
    for (int k = 0; k < nc; ++k)
        g[k] = c[k];
    if (nc > 0)
        la::gemv(la::Op::none, 1.0, {const_cast<double*>(a), nc, n, lda}, x, 1, 1.0, g, 1);
}

void MINMAX_ITERATE(const MinmaxFcn& fcn, int n, int m, int nc, int neq, const double* c, const double* a, int lda,
                    double* x, double& dx, double& eps, int& maxf, int& kswitch, const Partition& w, int& status)
{
    constexpr double precision = 1e-14;
    const Mat Bm{w.B, n};
    const CMat DF{w.DF, m}, DFt{w.DFt, m};
    const Vec<double> mult{w.mult};
    const Vec<int> act{w.act};
    double x_norm = la::nrm2(n, x, 1);
    // B starts as the identity and gathers curvature from the trial steps below, ready for the
    // quasi-Newton stage.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            Bm(i, j) = i == j ? 1.0 : 0.0;
    int flag = 0;
    int nact = 0;

    if (nc != 0) {
        constraint_values(c, a, lda, nc, n, x, w.g);
        MINMAX_FEASIBLE_START(w.g, a, lda, neq, nc - neq, n, w.h, nact, w.act, w.mult, w.Z,
                              w.Z + static_cast<long>(n) * n, w.wb, w.wc, w.gl, w.ad, w.wa, w.cstat, status, flag,
                              precision);
        // On failure x has not been moved yet, and dx, eps, maxf and kswitch keep their input
        // values.
        if (status != 0)
            return;
        for (int j = 0; j < n; ++j)
            x[j] += w.h[j];
        x_norm = la::nrm2(n, x, 1);
        constraint_values(c, a, lda, nc, n, x, w.g);
    }

    int iflag = 0;
    fcn(n, m, x, w.DF, w.F, iflag);
    if (truth(iflag)) {  // stopped before any step: nothing was used, no step exists
        maxf = 0;
        kswitch = 0;
        eps = 0.0;
        return;
    }
    double fmax = largest(w.F, m, -1e73);
    int evaluations = 1, accepted = 0, unchanged = 0, stages = 0;
    bool shrunk = false;
    double threshold = 1e73;
    nact = 0;
    int nact_old = 0;
    const double dx0 = dx;
    double hnorm = 0.0;

    // Overwrites the limits maxf, kswitch and eps with results, so it may run only on the way out:
    // the loop still tests them. status must be set beforehand.
    auto end = [&] {
        maxf = evaluations;
        kswitch = stages;
        eps = hnorm;
    };

    for (;;) {
        double P = 0.0;
        MINMAX_LINEAR_STEP(w.F, w.DF, w.g, a, m, n, lda, neq, nc - neq, dx, nact, w.act, w.h, hnorm, P, w.mult, status,
                           w.Z, w.Z + static_cast<long>(n) * n, w.wb, w.wc, w.Ft, w.dd, w.gl, w.ad, w.fstat, w.cstat,
                           w.wa, flag, precision);
        // A status of 0 survives as convergence, and other codes become 2. Past this test the
        // predicted decrease is positive, which the ratio tests below rely on.
        if (P >= fmax) {  // the linear model promises nothing more
            if (status != 0)
                status = 2;
            return end();
        }
        for (int j = 0; j < n; ++j)
            w.xt[j] = x[j] + w.h[j];
        // The trial goes into xt, Ft and DFt so that x, F and DF stay valid if the step is
        // rejected.
        fcn(n, m, w.xt, w.DFt, w.Ft, iflag);
        if (truth(iflag)) {
            for (int j = 0; j < n; ++j)
                x[j] = w.xt[j];
            return end();
        }
        ++evaluations;
        const double ftmax = largest(w.Ft, m, -1e73);
        // With fmax = 10 and P = 6, predicted is 4. A trial maximum of 9.5 cuts dx to a quarter of
        // the step, 8 keeps it, and 6.5 doubles the step length unless the previous radius was
        // shrunk.
        const double actual = fmax - ftmax, predicted = fmax - P;

        // Trust radius from the step just taken, never widened right after a shrink.
        if (actual <= 0.25 * predicted) {
            dx = 0.25 * hnorm;
            shrunk = true;
        } else {
            if (!shrunk && actual > 0.75 * predicted)
                dx = 2.0 * hnorm;
            shrunk = false;
        }

        // Gradient difference of the Lagrangian over the active functions (mu = -mult).
        for (int r = 1; r <= n; ++r)
            w.wa[r - 1] = w.wb[r - 1] = 0.0;
        for (int p = 1; p <= nact; ++p) {
            // Linear constraints have the same gradient at both points, so they would cancel in
            // the difference.
            if (act(p) <= nc)
                continue;
            const int j = act(p) - nc;
            const double mu = -mult(p);
            for (int r = 1; r <= n; ++r) {
                w.wa[r - 1] += mu * DF(j, r);
                w.wb[r - 1] += mu * DFt(j, r);
            }
        }
        for (int r = 0; r < n; ++r)
            w.wc[r] = w.wb[r] - w.wa[r];
        // Rejected steps update B too. This must precede the acceptance block, which overwrites
        // DF; wa is free again as work space once wc is formed.
        MINMAX_QN_UPDATE(w.B, n, w.wc, w.h, w.wa, precision);

        // Acceptance needs just over 1% of the predicted decrease, so a step can be accepted and
        // still shrink the radius.
        if (actual > 0.01 * predicted) {
            // Compares the active lists as sets, since their order may differ: 4, 7, 9 matches 9,
            // 4, 7.
            bool same = nact == nact_old;
            for (int p = 0; same && p < nact; ++p) {
                bool found = false;
                for (int q = 0; q < nact_old && !found; ++q)
                    found = w.act[p] == w.actold[q];
                same = found;
            }
            // The first accepted step with a new set counts as 1; a rejected step leaves the count
            // alone.
            unchanged = same ? unchanged + 1 : 1;
            ++accepted;
            fmax = ftmax;
            nact_old = nact;
            for (int j = 0; j < n; ++j)
                x[j] = w.xt[j];
            la::copy(m * n, w.DFt, 1, w.DF, 1);
            la::copy(m, w.Ft, 1, w.F, 1);
            x_norm = la::nrm2(n, x, 1);
            for (int p = 0; p < nact; ++p)
                w.actold[p] = w.act[p];
            if (nc != 0)
                constraint_values(c, a, lda, nc, n, x, w.g);
        }

        // Lowering the limit below the count makes the next test end the run; end() then stores
        // the true count in maxf.
        if (stop_file_exists())
            maxf = evaluations - 1;
        if (evaluations > maxf) {
            status = 2;
            return end();
        }
        // Rejected steps are tested as well, and status keeps the linear step's code.
        if (hnorm <= eps * x_norm)
            return end();
        // Reached only when eps is below precision, for instance 0: the step is then lost in the
        // rounding of x.
        if (hnorm <= precision * x_norm) {
            status = 2;
            return end();
        }

        // After one quasi-Newton stage, another needs fmax to have dropped measurably: entered at
        // fmax = 100, the threshold becomes 100 - 1e-11. This prevents re-entry without progress.
        if (fmax <= threshold && unchanged >= kswitch && accepted >= n) {
            ++stages;
            threshold = fmax - 10.0 * precision * std::fabs(fmax);
            const double radius = std::max(dx0, 2.0 * dx);
            MINMAX_NEWTON_STAGE(fcn, n, m, nc, neq, c, w.g, a, lda, x, radius, w.B, nact, w.act, w.mult, n + 1, w.fstat,
                                w.cstat, w.Z, w.h, 2 * n, w.F, w.DF, w.xt, w.Ft, w.DFt, w.wb, w.wc, eps, maxf,
                                evaluations, hnorm, accepted, precision, status, iflag);
            if (truth(iflag))
                return;
            if (status < 3)
                return end();
            // The stage may have moved x and replaced F, so the values derived from them are
            // refreshed before linear steps resume.
            fmax = largest(w.F, m, -1e73);
            x_norm = la::nrm2(n, x, 1);
            dx = std::max(dx, 0.5 * hnorm);
            unchanged = 1;
        }
        // The linear step overwrote act; after a rejection this brings back the last accepted list
        // as the next warm start.
        nact = nact_old;
        for (int p = 0; p < nact; ++p)
            w.act[p] = w.actold[p];
    }
}

}  // namespace

void MINMAX_OPTIMISE(const MinmaxFcn& fcn, int n, int m, int nc, int neq, const double* c, const double* a, int lda,
                     double* x, double& dx, double& eps, int& maxf, int& kswitch, double* w, int lw, int* iw, int liw,
                     int& status)
{
    // Set first so that a refusal returns -1 with nothing else touched.
    status = -1;
    // The sums match the slices in carve: n = 2, m = 3, lda = 1 needs 57 reals and 10 integers.
    // Long arithmetic guards against int overflow.
    const long need_w = 5L * n * n + 2L * n * m + 6L * n + 3L * m + 3L * lda + 1;
    const long need_iw = 2L * n + 2 + lda + m;
    // The negated comparisons also refuse a NaN in dx or eps.
    if (lw < need_w || liw < need_iw || n <= 0 || m <= 0 || nc < 0 || neq < 0 || neq > nc || neq > n || lda < nc ||
        !(dx > 0.0) || !(eps >= 0.0) || maxf <= 0)
        return;
    MINMAX_ITERATE(fcn, n, m, nc, neq, c, a, lda, x, dx, eps, maxf, kswitch, carve(w, iw, n, m, lda), status);
}

}  // namespace zoral
