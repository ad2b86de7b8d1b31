// dqedip.cpp — DQEDIP: the model minimiser of the nonlinear least-squares solver, an inner trust-box
// iteration (re-centring, growing and shrinking box widths) that solves one bounded constrained
// linear problem per step and asks its caller for the model by reverse communication.
// Algorithm: R. J. Hanson and F. T. Krogh, "A quadratic-tensor model algorithm for nonlinear
// least-squares problems with linear constraints", ACM Trans. Math. Software 18 (1992) 115-133.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#include "optim/bounded_lsq.h"
#include "optim/lsq_support.h"
#include "optim/nonlinear_lsq.h"
#include "optim/option_list.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

// 15/16. A start width of -X for X = 4 gives steps from -4 to 3.75, and since X has the step
// subtracted, the new value lies between 0.25 and 8: it may double but keeps its sign.
constexpr double kBack = 0.9375;  // the opposite direction may use this share of a width
constexpr double kBig = 1e10;

// Everything that must outlive a return to the caller, held in one global copy, so only one
// subproblem can be in progress at a time. k counts solves since the last accepted best point and
// kl is its value at the end of the last step; together they choose how the next box is built.
struct DqedipState {
    int resume = 0;
    int iter = 0, k = 0, kl = 0;
    double fc = 0, fcprev = 0, pv = 0, al = 0, bb = 0, gam = 0, umax = 0, gfac = 1, srat = 0, pv1 = 0, den1 = 0;
    bool inside = false;
    int iprt = 0, itlim = 18, level = 1, sublist = 0;
    bool bref_given = false;
    double ftol = 0, xtol = 0, dxtol = 0, rtol = 0.001, ptol = 0.001, root = 0.5;
};
DqedipState g_ip;

}  // namespace

// The first call (resume 0) reads the options and returns ISTATE 1 without moving X. The caller
// then puts the model at X into FJV and calls again while ISTATE stays 1. Each such call tests for
// a stop, resizes the box B, solves for DX and moves X. X is the latest trial point, which may be
// worse than the best one kept in XB with its norm in FB. The arrays must be left untouched
// between calls, apart from FJV.
void DQEDIP(int MEQUA, int NVARS, int MCON, const int* IND, const double* BL, const double* BU, double* X, double* FJV,
            int LDFJV, double& FB, int& ISTATE, std::span<int> IOPT, std::span<const double> RDATA, int* IW, double* RW,
            double* DX, double* XB, double* B, double* BREF, double* LB, double* UB, int* INDS)
{
    DqedipState& s = g_ip;
    const int nall = NVARS + MCON;
    // One-based and column-major: rows 1 to MCON hold the constraints, the MEQUA model rows
    // follow, and column NVARS + 1 holds the function values.
    auto fjv = [&](int i, int j) -> double& { return FJV[(i - 1) + static_cast<long>(j - 1) * LDFJV]; };
    auto ind = [&](int j) { return IND[j - 1]; };
    auto xnorm = [&] { return NVARS > 0 ? la::nrm2(NVARS, X, 1) : 0.0; };
    bool done = false;  // a step test ended the subproblem

    auto fb = [&]() -> double& { return FB; };

    auto stops = [&]() -> bool {
        // With constraints the start point cannot end the run on a small residual, because no
        // solve has applied them yet.
        if (s.fc <= s.ftol && (MCON == 0 || s.iter > 1))
            ISTATE = 2;
        else if (std::fabs(fb() - s.fc) <= s.rtol * fb() &&
                 std::sqrt(std::max(s.fcprev * s.fcprev - s.pv * s.pv, 0.0)) <= s.ptol * s.pv &&
                 std::fabs(s.fc - s.fcprev) <= s.rtol * fb() && s.inside)
            ISTATE = 3;
        else if (s.iter >= s.itlim)
            ISTATE = 7;
        else
            return false;
        s.resume = 0;
        return true;
    };

    auto end_of_step = [&] {
        s.iter += 1;
        s.kl = s.k;
        // Steps are subtracted, so every bound on DX has the opposite sense to a bound on X.
        for (int j = 0; j < NVARS; ++j)
            X[j] -= DX[j];
        // Must return before ISTATE becomes 1, or the code set by the step test would be lost.
        if (done) {
            s.resume = 0;
            return;
        }
        s.resume = 1;
        ISTATE = 1;
    };

    // Turns the signed widths B into a box around X, solves the linear problem inside it, then
    // adjusts B by how much of each width was used. The sign of B marks the favoured direction,
    // which gets the full width.
    auto solve = [&] {
        s.k += 1;
        for (int j = 1; j <= NVARS; ++j) {
            double lo, hi;
            const double b = B[j - 1], d = DX[j - 1];
            if (b >= 0.0) {
                lo = -kBack * b, hi = b;
                // X has moved by -d since LB was set, so LB - d is the old edge seen from the new
                // point; the side away from B may not reach past it.
                if (d != 0.0)
                    lo = std::max(lo, LB[j - 1] - d);
            } else {
                lo = b, hi = -kBack * b;
                if (d != 0.0)
                    hi = std::min(hi, UB[j - 1] - d);
            }
            const int k = ind(j);
            // A lower bound on X caps the step from above: X = 5 with BL = 2 allows a DX of at
            // most 3.
            if (k != 2 && k != 4)
                hi = std::min(hi, X[j - 1] - BL[j - 1]);
            if (k == 2 || k == 3)
                lo = std::max(lo, X[j - 1] - BU[j - 1]);
            LB[j - 1] = lo;
            // Keeps the interval from being empty when the bounds and the box disagree.
            UB[j - 1] = std::max(hi, lo);
            INDS[j - 1] = 3;
        }
        for (int i = 1; i <= MCON; ++i) {
            const int j = NVARS + i;
            const double c = fjv(i, NVARS + 1);
            switch (ind(j)) {
            case 2:
                UB[j - 1] = BU[j - 1] - c, INDS[j - 1] = 2;
                break;
            case 3:
                LB[j - 1] = BL[j - 1] - c, UB[j - 1] = BU[j - 1] - c, INDS[j - 1] = 3;
                break;
            case 4:
                INDS[j - 1] = 4;
                break;
            default:
                LB[j - 1] = BL[j - 1] - c, INDS[j - 1] = 1;
                break;
            }
        }
        std::span<int> sub;
        // sublist is a one-based position. Without option 10 it points at the closing 99, so the
        // linear solver gets a list that ends at once.
        if (s.sublist >= 1 && s.sublist <= static_cast<int>(IOPT.size()))
            sub = IOPT.subspan(static_cast<std::size_t>(s.sublist) - 1);
        int mrows = MEQUA, kstat = 0;
        double cnsnrm = 0.0;
        DBOCLS(FJV, LDFJV, MCON, mrows, NVARS, LB, UB, INDS, sub, std::span<double>(DX, 2 * nall + 2), cnsnrm, s.pv,
               kstat, RW, IW);
        if (s.iprt > 0) {
            std::cout << "0+ITER.=" << std::setw(3) << s.iter << " FC=" << lsq::d_field(s.fc, 10, 4)
                      << " PV=" << lsq::d_field(s.pv, 10, 4) << " K=" << std::setw(4) << s.k << " KL=" << std::setw(4)
                      << s.kl << " FB=" << lsq::d_field(fb(), 10, 4) << '\n'
                      << std::string(12, ' ') << "AL=" << lsq::d_field(s.al, 14, 4)
                      << " BB=" << lsq::d_field(s.bb, 14, 4) << '\n';
            lsq::trace_record("  +X=", X, NVARS);
            lsq::trace_record(" +XB=", XB, NVARS);
            lsq::trace_record(" +DX=", DX, nall);
            lsq::trace_record(" + B=", B, NVARS);
            lsq::trace_record(" +LB=", LB, nall);
            lsq::trace_record(" +UB=", UB, nall);
            std::cout << " +///END OF ITERATION.///" << std::endl;
        }
        // Before any failed step den1 is huge, so this ratio is practically zero; after one it
        // tracks how far the predicted residual has risen since the first solve.
        s.srat = std::max((s.pv - s.pv1) / s.den1, s.srat);
        s.umax = 0.0;
        s.gfac = 1.0;
        for (int j = 1; j <= NVARS; ++j) {
            double& b = B[j - 1];
            const double d = DX[j - 1];
            // Taken with the old width, before b changes below, as are lo and hi; 1 means the full
            // width was used.
            const double r = d / b;
            double lo = -kBig, hi = -kBig;
            const int k = ind(j);
            if (k != 2 && k != 4)
                lo = (X[j - 1] - BL[j - 1]) / b;
            if (k == 2 || k == 3)
                hi = (X[j - 1] - BU[j - 1]) / b;
            const double sign = d >= 0.0 ? 1.0 : -1.0;  // a zero step counts as positive
            // Each hit doubles its own width and multiplies gfac by 2^(-1/NVARS). With four
            // variables that is 0.84 for all, so once gfac is applied the product of the widths is
            // unchanged.
            if (r == 1.0) {
                s.umax = 1.0;
                s.gfac *= s.root;
                b *= 2.0;
            } else if (std::fabs(r) >= 0.25 || d == 0.0) {
                b = sign * std::fabs(b);
            } else {
                // Shrinks smoothly to no less than a quarter: b = 8 and d = 1 give 5, while d = 2,
                // exactly a quarter, would give 8 again.
                b = 3.0 * d + sign * std::fabs(0.25 * b);
            }
            // A variable stopped by its own bound, within one percent, says nothing about the box
            // and is left out of umax. Negative shares are divided by 0.9375 so that a full
            // backward step also counts as 1.
            if (std::fabs(lo - r) >= 0.01 * std::fabs(r) && std::fabs(hi - r) >= 0.01 * std::fabs(r))
                s.umax = std::max(s.umax, r > 0.0 ? r : r / -kBack);
        }
        s.inside = s.umax < 0.99;
        s.fcprev = s.fc;
        double dxmax = 0.0;
        for (int j = 0; j < NVARS; ++j)
            dxmax = std::max(dxmax, std::fabs(DX[j]));
        if (dxmax < s.dxtol && s.inside) {
            ISTATE = 5;
            done = true;
        } else if (dxmax < s.xtol * xnorm() && s.inside && s.iter > 1) {
            ISTATE = 6;
            done = true;
        }
        end_of_step();
    };

    if (s.resume == 0) {
        const double eps = D1MACH(4);
        // Drops all options and counters of the previous subproblem, so defaults apply again.
        s = DqedipState{};
        s.ftol = s.xtol = s.dxtol = eps;
        const int len = static_cast<int>(IOPT.size());
        const std::string invalid = "DQEDIP. INVALID OPTION PROCESSED. I1=IOPT(*) ENTRY. I2=IOPT(I1).";
        auto refuse = [&](int lp, int key) {
            int nchar = 0;
            LENTRM(invalid, nchar);
            MSGVAL(invalid, nchar, 8, s.level, 2, lp, key, 0, 0.0, 0.0);
            ISTATE = 16;
            s.resume = 0;
        };
        // The option value is a one-based index into RDATA, not the tolerance itself.
        auto real_option = [&](int index, double& v) {
            if (index < 1 || index > static_cast<int>(RDATA.size()))
                return false;
            v = RDATA[static_cast<std::size_t>(index) - 1];
            return true;
        };
        auto stop = [&](int lp, int key) {
            refuse(lp, key);
            return OptionStep::refuse();
        };
        // Entries come in key and value pairs. A negative key skips its pair, 99 ends the list,
        // -99 takes one place only, and key 11 jumps: at position 5 with value 4 the walk goes on
        // at 9.
        const OptionWalk walk = walk_option_list(len, 1, [&](int lp) -> OptionStep {
            const int key = IOPT[static_cast<std::size_t>(lp) - 1];
            const int code = std::abs(key);
            if (key == 99) {
                if (s.sublist == 0)
                    s.sublist = lp;
                return OptionStep::end();
            }
            if (code == 99)
                return OptionStep::go(lp + 1);
            if (code < 1 || code > 11 || lp + 1 > len)
                return stop(lp, key);
            const int value = IOPT[static_cast<std::size_t>(lp)];
            if (key > 0) {
                bool ok = true;
                switch (code) {
                case 1:
                    s.iprt = value;
                    break;
                case 2:
                    s.itlim = value;
                    break;
                case 3:
                    ok = value >= 1 && value + NVARS - 1 <= static_cast<int>(RDATA.size());
                    if (ok) {
                        for (int j = 0; j < NVARS; ++j)
                            BREF[j] = RDATA[static_cast<std::size_t>(value - 1 + j)];
                        s.bref_given = true;
                    }
                    break;
                case 4:
                    ok = real_option(value, s.ftol);
                    break;
                case 5:
                    ok = real_option(value, s.xtol);
                    break;
                case 6:
                    ok = real_option(value, s.dxtol);
                    break;
                case 7:
                    ok = real_option(value, s.rtol);
                    break;
                case 8:
                    ok = real_option(value, s.ptol);
                    break;
                case 9:
                    s.level = value;
                    break;
                case 10:
                    s.sublist = value;
                    break;
                case 11:
                    if (value <= 0)
                        return stop(lp, key);
                    return OptionStep::go(lp + value);
                }
                if (!ok)
                    return stop(lp, key);
            }
            return OptionStep::go(lp + 2);
        });
        // The list must end with 99 inside itself; jumps must stay inside and move on.
        if (option_walk_lost(walk))
            return refuse(walk.position, 0);
        if (walk.end == OptionWalkEnd::refused)
            return;
        s.root = std::pow(2.0, -1.0 / static_cast<double>(static_cast<float>(NVARS)));
        for (int j = 0; j < nall; ++j) {
            LB[j] = BL[j];
            UB[j] = BU[j];
            INDS[j] = IND[j];
        }
        for (int j = 0; j < NVARS; ++j)
            DX[j] = 0.0;
        s.k = 0;
        // The largest double, so the first model normally counts as an improvement.
        FB = D1MACH(2);
        s.fcprev = 0.0;
        s.pv = 0.0;
        s.inside = false;
        return end_of_step();
    }

    // Continuation: the caller has put the model at X into FJV.
    s.fc = MEQUA > 0 ? la::nrm2(MEQUA, &fjv(MCON + 1, NVARS + 1), 1) : 0.0;
    if (stops())
        return;
    // With constraints the first solved point is accepted even if its residual is larger, because
    // the start point was not held to them. k is 0 only at the first model, when B has no widths
    // to shrink.
    const bool improvement = s.fc < FB || (MCON > 0 && s.iter == 2);
    if (!improvement && s.k != 0) {
        if (s.k == 1) {
            s.pv1 = s.pv;
            s.den1 = 1.5 * (FB + s.pv * s.pv / FB) - 4.0 * s.pv;
        }
        // Lies between 0.5 and 1: equal residuals give 0.75, and a residual three times the
        // previous one gives 0.625. The failed step is not undone; the next solve starts from the
        // trial point with a smaller box.
        s.al = (0.5 * s.fc + s.fcprev) / (s.fcprev + s.fc);
        s.gfac = std::max(std::min(s.gfac * s.al, s.umax), 0.1);
        for (int j = 0; j < NVARS; ++j) {
            B[j] *= s.gfac;
            // Saves the widths of the first retry as the yardstick for the total move once a
            // better point is found.
            if (s.k == 1)
                BREF[j] = B[j];
        }
        if (stops())
            return;
        return solve();
    }

    s.k = 0;
    s.srat = 0.0;
    s.pv1 = 0.0;
    s.den1 = D1MACH(2);
    FB = s.fc;
    // Makes X the new best point and turns each width towards the move that led there. With d = 2,
    // bb = 0.5, al = 1 and BREF = -4 the width becomes 1 + 4 = 5. al, bb and BREF must be set
    // before the call.
    auto recentre = [&] {
        for (int j = 0; j < NVARS; ++j) {
            const double d = XB[j] - X[j];
            DX[j] = d;
            if (d == 0.0) {
                B[j] = s.al * BREF[j];
            } else {
                XB[j] = X[j];
                B[j] = s.bb * d + std::copysign(std::fabs(s.al * BREF[j]), d);
            }
            // The cap at the square root of the largest double leaves room for later
            // multiplication without overflow.
            BREF[j] = std::copysign(std::min(std::fabs(B[j]), std::sqrt(D1MACH(2))), B[j]);
        }
    };
    if (s.kl == 0) {
        s.gam = 256.0;
        for (int j = 1; j <= NVARS; ++j) {
            double& bref = BREF[j - 1];
            if (!s.bref_given)
                bref = -X[j - 1];
            if (bref == 0.0) {
                const double t = MEQUA > 0 ? la::nrm2(MEQUA, &fjv(MCON + 1, j), 1) : 0.0;
                // For X = 0, uses the step at which this column alone would account for the whole
                // residual. The fallback of -1 avoids a zero width, by which solve would divide.
                bref = (t != 0.0 && -s.fc / t != 0.0) ? -s.fc / t : -1.0;
            }
            XB[j - 1] = X[j - 1];
            B[j - 1] = bref;
        }
        s.al = 1.0;
        s.bb = 0.5;
    } else if (s.kl == 1) {
        double m = 1.0;
        // The first try succeeded but used a quarter of the box or less, so the reference widths
        // shrink to match: umax = 0.1 gives a factor of 0.4.
        if (s.umax <= 0.25)
            s.gfac = std::max(4.0 * s.umax, 0.1);
        else
            m = s.bb;
        for (int j = 0; j < NVARS; ++j)
            BREF[j] *= s.gfac;
        if (s.fc == s.pv || s.gam == 1.0) {  // gam 1 would divide by zero below
            s.al = s.gam;
        } else {
            const double t = (s.fcprev - s.pv) * s.pv / (s.pv + s.fc) / (s.gam - 1.0);
            // A weighted mean of gam and 1 that nears gam as the model predicts better. With gam =
            // 2, fcprev = 3, pv = 1 and fc = 2, t is 0.667 and al is 1.4.
            s.al = (s.gam * t + std::fabs(s.fc - s.pv)) / (std::fabs(s.fc - s.pv) + t);
        }
        s.gam = 1.5 * s.al;
        s.bb = std::min(1.5 * s.al * m, kBig);
        recentre();
    } else {
        // Success after at least one failure: al is the largest move since the old best in units
        // of BREF, so it must be computed before recentre overwrites XB and BREF.
        double al = 0.0;
        for (int j = 0; j < NVARS; ++j)
            al = std::max(al, std::fabs((XB[j] - X[j]) / BREF[j]));
        s.al = al;
        s.gam = 2.0;
        // Falls from 4 at srat = 0 through 1.67 at srat = 1 towards 1.
        s.bb = (s.srat + 1.1428571428571428) / (s.srat + 0.2857142857142857);
        recentre();
    }
    // FB now equals fc, so the agreement with the best value holds by itself and the remaining
    // tests decide.
    if (stops())
        return;
    solve();
}

}  // namespace zoral
