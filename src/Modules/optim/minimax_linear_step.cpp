// minimax_linear_step.cpp — the minimax kernel's first-stage step: minimise the largest linearised
// residual inside the trust region under the linearised constraints, by an active-set walk along
// projected steepest-descent directions of the leading function.
// Algorithm: J. Hald and K. Madsen, "Combined LP and quasi-Newton methods for minimax
// optimization", Math. Programming 20 (1981) 49-62, here with linear constraints as well.
#include <cmath>
#include <limits>

#include "optim/minimax.h"
#include "optim/minimax_detail.h"
#include "util/linalg/lapack.h"

namespace zoral {

using minimax_detail::CMat;
using minimax_detail::Mat;
using minimax_detail::truth;
using minimax_detail::Vec;

namespace {
constexpr double kNone = 1e73;  // "nothing blocks"
}

void MINMAX_LINEAR_STEP(const double* Fp, const double* DFp, const double* gp, const double* ap, int m, int n, int lda,
                        int neq, int nin, double dx, int& nact_io, int* actp, double* hp, double& hnorm, double& P,
                        double* multp, int& status, double* Qp, double* Rp, double* wbp, double* wcp, double* Ftp,
                        double* ddp, double* glp, double* adp, int* fstatp, int* cstatp, double* wap, int& flag,
                        double precision)
{
    const CMat DF{DFp, m}, a{ap, lda};
    const Mat R{Rp, n};
    const Vec<const double> F{Fp}, g{gp};
    const Vec<double> h{hp}, mult{multp}, wb{wbp}, wc{wcp}, Ft{Ftp}, dd{ddp}, gl{glp}, ad{adp};
    const Vec<int> act{actp}, fstat{fstatp}, cstat{cstatp};
    const int nc = neq + nin;
    const double r2 = dx * dx;

    auto first_max = [&](const Vec<double>& v, int& lead) {
        lead = 1;
        for (int i = 2; i <= m; ++i)
            if (v(i) > v(lead))
                lead = i;
        return v(lead);
    };
    // The status count of an entry (constraint k <= nc, residual nc + i).
    auto count = [&](int entry) -> int& { return entry <= nc ? cstat(entry) : fstat(entry - nc); };

    for (int r = 1; r <= n; ++r)
        h(r) = 0.0;
    for (int i = 1; i <= m; ++i)
        Ft(i) = F(i);
    int lead = 1;
    P = first_max(Ft, lead);
    for (int i = 1; i <= m; ++i)
        fstat(i) = 0;
    for (int k = 1; k <= nc; ++k) {
        cstat(k) = 0;
        gl(k) = g(k);
    }
    int limit = n;
    const int incoming = nact_io;
    bool first_pass = true;
    double hh = 0.0;
    double S = -1.0;
    int nlam = 0;  // positions of mult that hold multipliers of the last computation
    int nact = 0;
    double tol = 0.0;

    // The active column of an entry for the current leading function.
    auto set_column = [&](int entry, int col) {
        if (entry <= nc) {
            for (int r = 1; r <= n; ++r)
                R(r, col) = a(entry, r);
        } else {
            const int i = entry - nc;
            for (int r = 1; r <= n; ++r)
                R(r, col) = DF(lead, r) - DF(i, r);
        }
    };
    auto finish = [&] {
        hnorm = std::sqrt(hh);
        for (int p = nlam + 1; p <= nact; ++p)
            mult(p) = 0.0;  // added after the last computation
        act(nact + 1) = nc + lead;
        mult(nact + 1) = S;
        nact_io = nact + 1;
    };

    for (;;) {  // one pass: a fresh factorisation
        limit += n;
        tol = 100.0 * n * precision;
        flag = 0;
        status = 0;
        nact = 0;
        nlam = 0;
        S = -1.0;
        if (neq > 0) {
            for (int k = 1; k <= neq; ++k) {
                for (int r = 1; r <= n; ++r)
                    R(r, k) = a(k, r);
                act(k) = k;
                cstat(k) = 1;
            }
            MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, neq, wcp, wap, flag, 0, tol);
            if (nact < neq) {  // dependent equality constraints: no step at all
                hnorm = 0.0;
                for (int r = 1; r <= n; ++r)
                    h(r) = 0.0;
                status = 3;
                return;
            }
        }
        if (first_pass) {
            // Inequalities of the last accepted step's active set start active. Positions written
            // never pass positions still to be read: equalities lead the list in both.
            for (int i = 1; i <= incoming; ++i) {
                const int entry = act(i);
                if (entry <= neq || entry > nc)
                    continue;
                if (nact + 1 > n)
                    break;
                set_column(entry, nact + 1);
                MINMAX_APPLY_QT(Qp, n, nact, flag, R.col(nact + 1), wap);
                const int before = nact;
                MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, 1, wcp, wap, flag, 0, tol);
                if (nact > before) {
                    tol += precision;
                    act(nact) = entry;
                    cstat(entry) = 1;
                }
            }
            first_pass = false;
        }
        fstat(lead) = 1;
        for (int r = 1; r <= n; ++r)
            wc(r) = -DF(lead, r);
        MINMAX_APPLY_QT(Qp, n, nact, flag, wcp, wap);
        int degenerate = 0;

        bool restart = false;
        while (!restart) {
            // 1. Multipliers of the active entries.
            double release_value = -kNone;
            if (nact == 0 || nact == neq) {
                S = -1.0;
                nlam = 0;
            } else {
                MINMAX_BACK_SUBSTITUTE(Rp, n, nact, wcp, multp);
                nlam = nact;
                double sum = 0.0;
                for (int p = 1; p <= nact; ++p)
                    if (act(p) > nc)
                        sum += mult(p);
                S = -1.0 - sum;
                double lmax = -kNone;
                for (int p = neq + 1; p <= nact; ++p)
                    if (mult(p) > lmax)
                        lmax = mult(p);
                release_value = S > lmax ? S : lmax;
            }

            // 2. Release one entry whose multiplier has the wrong sign.
            if (release_value >= tol) {
                int chosen = -1;  // position; 0 stands for the leading function
                int chosen_count = 0;
                double chosen_value = 0.0;
                if (S > tol) {
                    chosen = 0;
                    chosen_count = fstat(lead);
                    chosen_value = S;
                }
                for (int p = neq + 1; p <= nact; ++p) {
                    if (!(mult(p) > tol))
                        continue;
                    const int cnt = count(act(p));
                    if (chosen < 0 || cnt < chosen_count || (cnt == chosen_count && mult(p) > chosen_value)) {
                        chosen = p;
                        chosen_count = cnt;
                        chosen_value = mult(p);
                    }
                }
                if (chosen >= 0) {
                    auto release_position = [&](int p) {
                        count(act(p)) += 9;
                        if (!truth(flag)) {
                            flag = -1;
                            MINMAX_FORM_Q(Qp, n, nact, wap);
                        }
                        MINMAX_QR_DELETE_COLUMN(p, Qp, Rp, n, nact, wcp, -1);
                        tol += precision;
                        for (int i = p; i <= nact; ++i)
                            act(i) = act(i + 1);
                    };
                    if (chosen > 0) {
                        release_position(chosen);
                    } else {
                        // The leading function goes: the first active residual with a negative
                        // multiplier leads instead (one exists, the residual multipliers sum
                        // below -1).
                        int p = 0;
                        bool first_residual = true;
                        for (int q = 1; q <= nact; ++q) {
                            if (act(q) <= nc)
                                continue;
                            if (mult(q) < 0.0) {
                                p = q;
                                break;
                            }
                            first_residual = false;
                        }
                        if (p == 0) {  // rounding left no such residual: treat as a vertex
                            finish();
                            return;
                        }
                        const int old_lead = lead;
                        lead = act(p) - nc;
                        act(p) = nc + old_lead;
                        if (first_residual) {
                            // The old leader's column is minus the new leader's; every later
                            // residual column loses it. The triangle survives, so update in place.
                            for (int r = 1; r <= p; ++r) {
                                const double v = R(r, p);
                                R(r, p) = -v;
                                for (int q = p + 1; q <= nact; ++q)
                                    if (act(q) > nc)
                                        R(r, q) -= v;
                                wc(r) += v;
                            }
                            release_position(p);
                        } else {
                            fstat(old_lead) += 9;
                            nact -= 1;
                            for (int i = p; i <= nact; ++i)
                                act(i) = act(i + 1);
                            for (int q = 1; q <= nact; ++q)
                                set_column(act(q), q);
                            for (int r = 1; r <= n; ++r)
                                wc(r) = -DF(lead, r);
                            tol = 100.0 * n * precision;
                            flag = 0;
                            const int wanted = nact;
                            nact = 0;
                            MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, wanted, wcp, wap, flag, -1, tol);
                            for (int q = nact + 1; q <= wanted; ++q)
                                count(act(q)) += 9;  // lost on refactorising
                        }
                    }
                    for (int i = 1; i <= m; ++i)
                        if (fstat(i) % 10 == 2)
                            fstat(i) -= 2;
                    for (int k = neq + 1; k <= nc; ++k)
                        if (cstat(k) % 10 == 2)
                            cstat(k) -= 2;
                    continue;
                }
            }

            // 3. Direction: steepest descent of the leader, orthogonal to the active columns.
            if (nact == n) {
                finish();
                return;
            }
            double s1 = 0.0, s2 = 0.0;
            for (int r = 1; r <= nact; ++r)
                s1 += wc(r) * wc(r);
            for (int r = nact + 1; r <= n; ++r)
                s2 += wc(r) * wc(r);
            if (s1 + s2 <= 0.0 || s2 <= tol * tol * (s1 + s2)) {
                status = 2;
                finish();
                return;
            }
            for (int r = 1; r <= nact; ++r)
                wb(r) = 0.0;
            for (int r = nact + 1; r <= n; ++r)
                wb(r) = wc(r);
            MINMAX_APPLY_Q(Qp, n, nact, flag, wbp, wap);
            la::gemv(la::Op::none, 1.0, {const_cast<double*>(DFp), m, n, m}, wbp, 1, 0.0, ddp, 1);
            if (nc > 0)
                la::gemv(la::Op::none, 1.0, {const_cast<double*>(ap), nc, n, lda}, wbp, 1, 0.0, adp, 1);

            for (;;) {
                // 4. Blocking: the first constraint or residual met along d.
                double tc = kNone, tf = kNone;
                int kc = 0, kf = 0;
                for (int k = neq + 1; k <= nc; ++k)
                    if (cstat(k) % 10 == 0 && ad(k) < 0.0 && -gl(k) / ad(k) <= tc) {
                        tc = -gl(k) / ad(k);
                        kc = k;
                    }
                for (int i = 1; i <= m; ++i) {
                    const double rate = dd(lead) - dd(i);
                    if (fstat(i) % 10 == 0 && rate < 0.0 && (Ft(i) - Ft(lead)) / rate <= tf) {
                        tf = (Ft(i) - Ft(lead)) / rate;
                        kf = i;
                    }
                }
                double t = tf < tc ? tf : tc;
                // Nothing blocks: the step runs to the ball's surface, however large the ball (a
                // radius beyond the "nothing blocks" length would otherwise leave no entry to add).
                if (kc == 0 && kf == 0)
                    t = std::numeric_limits<double>::infinity();

                // 5. The trust region.
                const double unclamped = t;
                MINMAX_TRUST_LIMIT(r2, hp, hh, wbp, s2, t, n);
                bool take_and_return = false;
                if (t != unclamped) {
                    if (unclamped >= 0.0)
                        status = 1, take_and_return = true;
                    else
                        status = 8;
                }

                if (!take_and_return) {
                    // 6. The blocking entry joins the active set.
                    const int entry = tf >= tc && kc != 0 ? kc : nc + kf;
                    set_column(entry, nact + 1);
                    MINMAX_APPLY_QT(Qp, n, nact, flag, R.col(nact + 1), wap);
                    const int before = nact;
                    MINMAX_QR_ADD_COLUMNS(Qp, Rp, n, nact, 1, wcp, wap, flag, -1, tol);
                    if (nact == before) {  // dependent: skip it until the next release
                        count(entry) += 2;
                        continue;
                    }
                    count(entry) += 1;
                    act(nact) = entry;
                    if (entry > nc) {
                        if (t <= 1e-6 * dx)
                            ++degenerate;
                        else
                            degenerate = 0;
                    }
                    tol += precision;
                    if (status == 8) {
                        finish();
                        return;
                    }
                    if (t == 0.0 && degenerate < limit)
                        break;  // no move: new multipliers
                }

                // 7. Step along d.
                if (t != 0.0) {
                    for (int r = 1; r <= n; ++r)
                        h(r) += t * wb(r);
                    hh = la::dot(n, hp, 1, hp, 1);
                    for (int i = 1; i <= m; ++i)
                        Ft(i) += t * dd(i);
                    P = Ft(1);
                    for (int i = 2; i <= m; ++i)
                        if (Ft(i) > P)
                            P = Ft(i);
                    for (int k = 1; k <= nc; ++k)
                        gl(k) += t * ad(k);
                }
                // 8.
                if (degenerate < limit) {
                    if (status == 1) {
                        finish();
                        return;
                    }
                    break;
                }
                // 9. Too many degenerate steps: restart from the current h, or give up.
                if (limit >= 20 * n) {
                    status = 9;
                    finish();
                    return;
                }
                restart = true;
                break;
            }
        }
        for (int i = 1; i <= m; ++i) {
            double s = F(i);
            for (int r = 1; r <= n; ++r)
                s += DF(i, r) * h(r);
            Ft(i) = s;
        }
        P = first_max(Ft, lead);
        for (int k = 1; k <= nc; ++k) {
            double s = g(k);
            for (int r = 1; r <= n; ++r)
                s += a(k, r) * h(r);
            gl(k) = s;
        }
        for (int i = 1; i <= m; ++i)
            fstat(i) = 0;
        for (int k = 1; k <= nc; ++k)
            cstat(k) = 0;
    }
}

}  // namespace zoral
