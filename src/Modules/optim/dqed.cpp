// dqed.cpp — DQED, the bounded nonlinear least-squares solver: the entry's checks and work layout,
// and the main iteration — history of points and residuals, quadratic correction of the
// Gauss-Newton model fitted from it, a moving trust box, stop tests, and the model minimised by
// DQEDIP inside the box — by direct calls of the evaluator or by reverse communication.
// Algorithm: R. J. Hanson and F. T. Krogh, "A quadratic-tensor model algorithm for nonlinear
// least-squares problems with linear constraints", ACM Trans. Math. Software 18 (1992) 115-133.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "optim/bounded_lsq.h"
#include "optim/lsq_linpack.h"
#include "optim/lsq_support.h"
#include "optim/nonlinear_lsq.h"
#include "optim/option_list.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

// A step may use the full side of the box in the direction of the sign of B but only this fraction
// the other way. With B = 2 the step DX lies in [-1.875, 2].
constexpr double kBack = 0.9375;
// Serves twice: its negative stands for an absent bound in the box resizing, far from a usual step
// ratio, and it caps the growth factor BB.
constexpr double kBig = 1e10;
constexpr double kCosLimit = 0.9800000190734863;  // 0.98 as a single-precision number

// The work blocks of one run, carved from WA and IWA.
struct Blocks {
    // DX holds the NVARS step components followed by the auxiliary unknowns of the quadratic
    // model. LB, UB and SIND hold first the entries of the model's unknowns and then those of the
    // MCON constraint rows. DXLIN keeps the linear model's step while DX is reused for the
    // quadratic one.
    double *dx, *xb, *b, *bref, *lb, *ub, *fhist, *xhist, *qcoef, *wmat, *gwork, *gunit, *dxlin, *sub_real;
    int *sind, *sub_int;
};

// Everything that must survive a return to the caller in the middle of a run. Under reverse
// communication DQEDMN leaves after asking for an evaluation and picks up from these values, so a
// quantity carried from one iteration to the next belongs here and not in a local.
struct MainState {
    int resume = 0;
    // K counts the steps tried since a point was last accepted. KL is the K of the last step
    // taken, or -1 when the last move was a return to the best point; the acceptance branch picks
    // its box update from it.
    int iter = 0, nhist = 0, k = 0, kl = 0, ninner = 0, nquse = 0, naux = 0, nrows = 0, ncols = 0;
    bool nltm = false, retreat = false, inside = false, useq = false, useql = false, bref_given = false;
    double fc = 0, fb = 0, fcprev = 0, pv = 0, pvl = 0, rc = 0, al = 0, bb = 0, gam = 0, gfac = 1, srat = 0, pv1 = 0,
           den1 = 0, umax = 0, dxmax = 0, dfnorm = 0, zratio = 1, rcond = 0, root = 0.5;
    bool accepted_once = false;
    int stop_code = 0;  // 6 or 7 decided at the step check
    // options
    int iprt = 0, itlim = 75, level = 1, sublist = 0;
    bool linmod = false, revcom = false, nostop3 = false;
    // FTOL, XTOL, DXTOL and HTOL are zero only until a fresh run sets them to the square root of
    // D1MACH(4). The others keep these defaults unless the option list replaces them.
    double ftol = 0, xtol = 0, dxtol = 0, rtol = 1e-5, ptol = 1e-5, htol = 0, cndlim = 30;
};
// There is one copy per process, so a run must end before another starts; two interleaved runs
// would share and overwrite the same state.
MainState g_mn;
// True from the argument checks of a run until its final return. While it is true, a call to DQED
// counts as a continuation and skips the checks.
bool g_checked = false;

double norm(int n, const double* x) { return n > 0 ? la::nrm2(n, x, 1) : 0.0; }
double dotp(int n, const double* x, const double* y) { return n > 0 ? la::dot(n, x, 1, y, 1) : 0.0; }

void report(int nerr, const std::string& text, int ni, int i1, int i2)
{
    int nchar = 0;
    LENTRM(text, nchar);
    MSGVAL(text, nchar, nerr, 1, ni, i1, i2, 0, 0.0, 0.0);
}

// Runs until a stop code is set or, under reverse communication, until an evaluation is needed.
// The loop body has two halves: the first digests an evaluation and computes a step DX, the second
// applies it and asks for the next evaluation. A fresh run enters at the second half with DX zero,
// so the first evaluation is made at the start point; a continuation enters at the first. The new
// point is X - DX, not X + DX, and the signs of the box, the bounds and the model follow from
// that.
void DQEDMN(const DqedEvaluator& evaluate, int MEQUA, int NVARS, int MCON, const int* IND, const double* BL,
            const double* BU, double* X, double* FJVp, int LDFJV, double& FB, int& ICODE, std::span<int> IOPT,
            std::span<const double> RDATA, const Blocks& w, int NHMAX, int M, int L)
{
    MainState& s = g_mn;
    // These accessors take 1-based indices into column-major storage. Each has its own leading
    // dimension: LDFJV for FJV, NVARS for the points, MEQUA for the residual history, M for the
    // quadratic terms and L for the model matrix.
    auto FJV = [&](int i, int j) -> double& { return FJVp[(i - 1) + static_cast<long>(j - 1) * LDFJV]; };
    auto R = [&](int i, int j) -> double& { return FJV(MCON + i, j); };  // residual rows
    auto XH = [&](int i, int k) -> double& { return w.xhist[(i - 1) + static_cast<long>(k - 1) * NVARS]; };
    auto FH = [&](int i, int k) -> double& { return w.fhist[(i - 1) + static_cast<long>(k - 1) * MEQUA]; };
    auto QC = [&](int i, int k) -> double& { return w.qcoef[(i - 1) + static_cast<long>(k - 1) * M]; };
    auto WM = [&](int i, int j) -> double& { return w.wmat[(i - 1) + static_cast<long>(j - 1) * L]; };
    double* DX = w.dx;
    const double dmax = D1MACH(2);
    const int np1 = NVARS + 1;
    // After the triangular reduction no residual row below NVARS + 1 is nonzero, so these rows
    // carry the whole linear model. With MEQUA = 10 and NVARS = 3 that is 4 rows; with MEQUA = 2
    // it is both rows, unreduced.
    const int r0 = std::min(NVARS + 1, MEQUA);  // rows of the linear model

    if (s.resume == 0) {
        const double eps = D1MACH(4);
        MainState fresh;
        fresh.ftol = fresh.xtol = fresh.dxtol = fresh.htol = std::sqrt(eps);
        s = fresh;
        const int len = static_cast<int>(IOPT.size());
        const std::string invalid = "DQEDMN. INVALID OPTION PROCESSED. I1=IOPT(*) ENTRY. I2=IOPT(I1).";
        // Ends the run before any evaluation. RESUME is cleared, and the code above 1 makes DQED
        // check its arguments again on the next call.
        auto refuse = [&](int lp, int key) {
            int nchar = 0;
            LENTRM(invalid, nchar);
            MSGVAL(invalid, nchar, 7, s.level, 2, lp, key, 0, 0.0, 0.0);
            ICODE = 15;
            s.resume = 0;
        };
        // The option value is a 1-based position in RDATA, not the tolerance itself; a position
        // outside RDATA leaves the setting alone and reports failure.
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
        // Entries come as pairs of key and value. Key 99 ends the list, -99 takes up a single
        // entry, and a negative key skips its pair without effect. Code 13 moves the walk instead
        // of setting anything.
        const OptionWalk walk = walk_option_list(len, 1, [&](int lp) -> OptionStep {
            const int key = IOPT[static_cast<std::size_t>(lp) - 1];
            const int code = std::abs(key);
            if (key == 99) {
                // Without option 12 the inner solver's list starts at this terminator, so the
                // first entry it sees is 99 and none of the outer options reach it.
                if (s.sublist == 0)
                    s.sublist = lp;
                return OptionStep::end();
            }
            if (key == -99)
                return OptionStep::go(lp + 1);
            if (code < 1 || code > 17 || lp + 1 > len)
                return stop(lp, key);
            if (key < 0)
                return OptionStep::go(lp + 2);
            const int value = IOPT[static_cast<std::size_t>(lp)];
            bool ok = true;
            switch (code) {
            case 1:
                s.iprt = value;
                break;
            case 2:
                s.itlim = value;
                break;
            case 3:
                // The value is where NVARS consecutive reference box sizes start. With NVARS = 3
                // and five entries in RDATA, 3 is the last start that fits, since 3 + 3 - 1 = 5.
                ok = value >= 1 && value + NVARS - 1 <= static_cast<int>(RDATA.size());
                if (ok) {
                    for (int j = 0; j < NVARS; ++j)
                        w.bref[j] = RDATA[static_cast<std::size_t>(value - 1 + j)];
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
                ok = real_option(value, s.htol);
                break;
            case 10:
                ok = real_option(value, s.cndlim);
                break;
            case 11:
                s.level = value;
                break;
            case 12:
                s.sublist = value;
                break;
            case 13:
                // The jump is counted from the key's own position: a value of 4 at position 1
                // continues at position 5. Zero or a negative value would hold the walk in place
                // or send it backwards, so it is refused.
                if (value <= 0)
                    return stop(lp, key);
                return OptionStep::go(lp + value);
            case 14:
                s.linmod = value == 1;
                break;
            case 15:
                break;  // the history length, already taken by the entry
            case 16:
                s.revcom = value == 1;
                break;
            case 17:
                s.nostop3 = value == 1;
                break;
            }
            if (!ok)
                return stop(lp, key);
            return OptionStep::go(lp + 2);
        });
        if (option_walk_lost(walk))
            return refuse(walk.position, 0);
        if (walk.end == OptionWalkEnd::refused)
            return;
        s.nhist = 0;
        // Only with more equations than unknowns are there rows to rotate away; otherwise the
        // residual rows stay as the evaluator wrote them.
        s.nltm = NVARS < MEQUA;
        for (int j = 1; j <= NVARS; ++j) {
            double& x = X[j - 1];
            // The start point is moved onto the nearest of its own bounds before the first
            // evaluation. Indicator 1 (lower bound only) falls to the default, 2 has an upper
            // bound only, 3 has both and 4 has none. The linear constraints are not enforced here.
            switch (IND[j - 1]) {
            case 2:
                x = std::min(x, BU[j - 1]);
                break;
            case 3:
                x = std::min(std::max(x, BL[j - 1]), BU[j - 1]);
                break;
            case 4:
                break;
            default:
                x = std::max(x, BL[j - 1]);
                break;
            }
        }
        s.iter = 0;
        for (int j = 0; j < NVARS; ++j)
            DX[j] = 0.0;
        s.dxmax = dmax;
        // The best norm starts at the largest number, so until a point has been accepted FB reads
        // as that value.
        s.fb = dmax;
        FB = dmax;
        s.fcprev = s.pv = s.pvl = 0.0;
        s.k = 0;
        s.retreat = false;
        s.inside = false;
        // Each variable that steps to the full box side multiplies GFAC by this root, so GFAC
        // falls to one half when all of them do. For NVARS = 2 the root is 0.7071 and two factors
        // give 0.5.
        s.root = std::pow(2.0, -1.0 / static_cast<double>(static_cast<float>(NVARS)));
    }

    // ---- the pieces of one outer iteration --------------------------------------------------
    auto model_rows = [&](bool quadratic, bool request) {
        const int ncols = s.ncols, naux = quadratic ? s.naux : 0;
        for (int j = 1; j <= ncols + 1; ++j)
            for (int i = 1; i <= L; ++i)
                WM(i, j) = 0.0;
        // In the square system each auxiliary unknown enters its own residual row with coefficient
        // one, which is the derivative of the term added to the right-hand side below.
        for (int k = 1; k <= naux; ++k)
            WM(MCON + k, NVARS + k) = 1.0;
        for (int i = 1; i <= MCON; ++i) {
            for (int j = 1; j <= NVARS; ++j)
                WM(i, j) = FJV(i, j);
            // The right-hand side becomes the constraint's linearised value at X - DX. Its bounds
            // go behind those of the NCOLS unknowns, a place that moves when auxiliary unknowns
            // are added, so they are copied on each call.
            double t = FJV(i, np1);
            for (int j = 1; j <= NVARS; ++j)
                t -= FJV(i, j) * DX[j - 1];
            WM(i, ncols + 1) = t;
            w.lb[ncols + i - 1] = BL[NVARS + i - 1];
            w.ub[ncols + i - 1] = BU[NVARS + i - 1];
            w.sind[ncols + i - 1] = IND[NVARS + i - 1];
        }
        for (int i = 1; i <= r0; ++i) {
            // Stored with the sign turned: J*DX - F is minus the residual predicted at X - DX, so
            // that its derivative with respect to DX is simply J.
            double t = -R(i, np1);
            for (int j = 1; j <= NVARS; ++j) {
                WM(MCON + i, j) = R(i, j);
                t += R(i, j) * DX[j - 1];
            }
            WM(MCON + i, ncols + 1) = t;
        }
        if (!quadratic)
            return;
        const double* zaux = DX + NVARS;
        // Each stored step y with fitted vector q adds 0.5*(y.DX)^2*q to the values and (y.DX)*y*q
        // to the derivatives. In one variable with y = 2, q = -1 and DX = 1 the value changes by
        // -2 and the derivative by -4.
        for (int k = 1; k <= s.nhist - 1; ++k) {
            double tk = 0.0;
            for (int j = 1; j <= NVARS; ++j)
                tk += (XH(j, k + 1) - XH(j, 1)) * DX[j - 1];
            // The reduction leaves NVARS + k + 1 possibly nonzero rows in column k + 1 of QC, so
            // the rows below add nothing.
            const int nk = std::min(NVARS + k + 1, MEQUA);
            for (int i = 1; i <= nk; ++i) {
                const double q = QC(i, k + 1);
                WM(MCON + i, ncols + 1) += 0.5 * tk * tk * q;
                for (int j = 1; j <= NVARS; ++j)
                    WM(MCON + i, j) += tk * (XH(j, k + 1) - XH(j, 1)) * q;
            }
        }
        // Second derivatives of the model residuals, weighted by the auxiliary unknowns z: the sum
        // over the stored steps of y*y' times (q.z). Only the upper triangle is formed here; it is
        // mirrored below when the inner solver wants the full matrix.
        for (int a = 1; a <= NVARS; ++a)
            for (int b = a; b <= NVARS; ++b) {
                double sum = 0.0;
                for (int k = 1; k <= s.nhist - 1; ++k) {
                    const int nk = std::min(NVARS + k + 1, MEQUA);
                    double qz = 0.0;
                    for (int i = 1; i <= std::min(nk, naux); ++i)
                        qz += QC(i, k + 1) * zaux[i - 1];
                    sum += (XH(a, k + 1) - XH(a, 1)) * (XH(b, k + 1) - XH(b, 1)) * qz;
                }
                WM(MCON + naux + a, b) = sum;
            }
        // Stopping here when the inner solver has finished keeps z out of the right-hand side.
        // Past this point the rows would hold residual plus z, and the norm taken afterwards would
        // no longer be that of the model residual.
        if (!request)
            return;
        // Completes the square system g(DX) + z = 0 and J(DX)'*z = 0, with g the model residual.
        // At a zero z = -g and therefore J'*g = 0, which is the condition for a stationary point
        // of the norm of g.
        for (int a = 1; a <= NVARS; ++a)
            for (int k = 1; k <= naux; ++k)
                WM(MCON + naux + a, NVARS + k) = WM(MCON + k, a);
        for (int k = 1; k <= naux; ++k)
            WM(MCON + k, ncols + 1) += zaux[k - 1];
        for (int a = 1; a <= NVARS; ++a)
            for (int b = 1; b < a; ++b)
                WM(MCON + naux + a, b) = WM(MCON + naux + b, a);
        for (int a = 1; a <= NVARS; ++a) {
            double t = 0.0;
            for (int k = 1; k <= naux; ++k)
                t += zaux[k - 1] * WM(MCON + k, a);
            WM(MCON + naux + a, ncols + 1) = t;
        }
    };

    // One pass of the model minimiser; false when it ended the whole run.
    auto run_pass = [&](bool quadratic) -> bool {
        const int nall = s.ncols + MCON;
        std::span<int> sub;
        // A sublist position outside IOPT gives the inner solver an empty list.
        if (s.sublist >= 1 && s.sublist <= static_cast<int>(IOPT.size()))
            sub = IOPT.subspan(static_cast<std::size_t>(s.sublist) - 1);
        double* ws = w.sub_real;
        // The inner solver's arrays are laid end to end in the remaining real work space. Their
        // offsets depend on NCOLS, so the linear and the quadratic pass divide the same space
        // differently and nothing stored there carries over from one pass to the other.
        double* sdx = ws;
        double* sxb = sdx + 2 * nall + 2;
        double* sb = sxb + s.ncols;
        double* sbref = sb + s.ncols;
        double* slb = sbref + s.ncols;
        double* sub_ub = slb + nall;
        double* srw = sub_ub + nall;
        int* inds = w.sub_int;
        int* siw = w.sub_int + MCON + 2 * s.ncols;
        s.ninner = 0;
        int istate = 0;
        for (;;) {
            DQEDIP(s.nrows, s.ncols, MCON, w.sind, w.lb, w.ub, DX, w.wmat, L, s.pv, istate, sub, RDATA, siw, srw, sdx,
                   sxb, sb, sbref, slb, sub_ub, inds);
            ++s.ninner;
            if (istate > 7) {
                ICODE = istate;
                s.resume = 0;
                return false;
            }
            model_rows(quadratic, istate == 1);
            if (istate != 1)
                break;
        }
        // PV is the norm the model predicts at the returned DX. In the quadratic case the last
        // NVARS entries of this column are zero, because the final call did not request the full
        // system.
        s.pv = norm(s.nrows, &WM(MCON + 1, s.ncols + 1));
        return true;
    };

    // Sets the box sides from how far the chosen step went, and measures in UMAX the largest share
    // of the box that was used. It reads X before the step is subtracted, so it must run before
    // the next point is formed.
    auto box_resize = [&] {
        s.umax = 0.0;
        s.gfac = 1.0;
        for (int j = 1; j <= NVARS; ++j) {
            double& b = w.b[j - 1];
            const double d = DX[j - 1];
            const double r = d / b;
            double lo = -kBig, hi = -kBig;
            const int k = IND[j - 1];
            // These are the step ratios at which the variable would reach its own bounds. A step
            // within one percent of either was stopped by the bound and not by the box, so it is
            // left out of UMAX.
            if (k != 2 && k != 4)
                lo = (X[j - 1] - BL[j - 1]) / b;
            if (k == 2 || k == 3)
                hi = (X[j - 1] - BU[j - 1]) / b;
            const double sign = d >= 0.0 ? 1.0 : -1.0;
            // Exact equality works because the upper limit of the step is B itself and the ratio
            // is then exactly one. The side is doubled, and GFAC takes one factor of the root.
            if (r == 1.0) {
                s.umax = 1.0;
                s.gfac *= s.root;
                b *= 2.0;
            } else if (std::fabs(r) >= 0.25 || d == 0.0) {
                b = sign * std::fabs(b);
            } else {
                // Short steps shrink the side smoothly: with B = 1 a step of 0.1 gives 0.3 + 0.25
                // = 0.55. At a ratio of 0.25 the formula yields 0.75 + 0.25 = 1, which meets the
                // branch that keeps the size.
                b = 3.0 * d + sign * std::fabs(0.25 * b);
            }
            if (std::fabs(lo - r) >= 0.01 * std::fabs(r) && std::fabs(hi - r) >= 0.01 * std::fabs(r))
                s.umax = std::max(s.umax, r > 0.0 ? r : r / -kBack);
        }
    };

    // Makes X the new best point and builds the box around it from the move just made; AL and BB
    // must be set first. With D = 0.4, BB = 0.5, AL = 1 and BREF = -2 the side becomes 0.2 + 2 =
    // 2.2, with the sign of D. The reference is capped at the root of the largest number so that
    // its square cannot overflow.
    auto recentre = [&] {
        for (int j = 0; j < NVARS; ++j) {
            const double d = w.xb[j] - X[j];
            DX[j] = d;
            if (d == 0.0) {
                w.b[j] = s.al * w.bref[j];
            } else {
                w.xb[j] = X[j];
                w.b[j] = s.bb * d + std::copysign(std::fabs(s.al * w.bref[j]), d);
            }
            w.bref[j] = std::copysign(std::min(std::fabs(w.b[j]), std::sqrt(dmax)), w.b[j]);
        }
    };

    // The caller has filled FJV between the two calls, so a continuation goes straight to
    // digesting it.
    bool evaluated = s.resume != 0;  // a continuation comes back from an evaluation
    for (;;) {
        if (evaluated) {
            const int status = ICODE;
            if (status == 99) {
                if (!s.accepted_once) {  // the start point itself cannot be evaluated: nothing to go on
                    s.resume = 0;
                    return;
                }
                // A point that cannot be evaluated gets a made-up residual: every entry is the
                // previous norm and the derivatives are zero. The norm then grows by the root of
                // MEQUA, for example from 3 to 6 with four equations. RETREAT keeps this point
                // from lowering FB, from switching on the quadratic model and from passing the
                // convergence test.
                for (int i = 1; i <= MEQUA; ++i) {
                    R(i, np1) = s.fc;
                    for (int j = 1; j <= NVARS; ++j)
                        R(i, j) = 0.0;
                }
                s.retreat = true;
            }
            s.fc = norm(MEQUA, &R(1, np1));
            // Another code above 1 is the evaluator's own wish to stop. X goes back to the best
            // point if there is one, and the code is returned unchanged.
            if (status > 1 && status != 99) {
                if (s.accepted_once)
                    for (int j = 0; j < NVARS; ++j)
                        X[j] = w.xb[j];
                s.resume = 0;
                return;
            }
            // History of points and residual vectors, newest in column 1.
            if (s.dxmax > s.htol * norm(NVARS, X)) {
                if (!s.linmod) {
                    // At most NHMAX columns and at most NVARS + 1 are kept. With NVARS = 2 and
                    // NHMAX = 5 that is the newest point and two earlier ones.
                    s.nhist = std::min({s.nhist, NHMAX - 1, NVARS}) + 1;
                    // Copying from the oldest column down keeps each column intact until it has
                    // been moved.
                    for (int k = s.nhist - 1; k >= 1; --k) {
                        for (int i = 1; i <= NVARS; ++i)
                            XH(i, k + 1) = XH(i, k);
                        for (int i = 1; i <= MEQUA; ++i)
                            FH(i, k + 1) = FH(i, k);
                    }
                }
            }
            for (int i = 1; i <= NVARS; ++i)
                XH(i, 1) = X[i - 1];
            for (int i = 1; i <= MEQUA; ++i)
                FH(i, 1) = R(i, np1);
            auto step_of = [&](int k, int i) { return XH(i, k) - XH(i, 1); };
            // Drop stored steps nearly parallel to the newest one.
            for (int k = 3; k <= s.nhist;) {
                double d2 = 0.0, n2 = 0.0, nk = 0.0;
                for (int i = 1; i <= NVARS; ++i) {
                    d2 += step_of(2, i) * step_of(k, i);
                    n2 += step_of(2, i) * step_of(2, i);
                    nk += step_of(k, i) * step_of(k, i);
                }
                const double denom = std::sqrt(n2) * std::sqrt(nk);
                const double c = denom == 0.0 ? 1.0 : d2 / denom;
                if (s.iprt > 0)
                    std::cout << " PAST MOVE NUMBER, COSINE OF MOVE" << std::setw(6) << k - 2 << lsq::d_field(c, 12, 4)
                              << '\n';
                if (std::fabs(c) > kCosLimit) {
                    for (int kk = k; kk < s.nhist; ++kk) {
                        for (int i = 1; i <= NVARS; ++i)
                            XH(i, kk) = XH(i, kk + 1);
                        for (int i = 1; i <= MEQUA; ++i)
                            FH(i, kk) = FH(i, kk + 1);
                        for (int i = 1; i <= M; ++i)
                            QC(i, kk) = QC(i, kk + 1);
                    }
                    --s.nhist;
                } else {
                    ++k;
                }
            }
            // Defects of the linear model at the stored points.
            for (int k = 2; k <= s.nhist; ++k)
                for (int i = 1; i <= MEQUA; ++i) {
                    double t = FH(i, k) - FH(i, 1);
                    for (int j = 1; j <= NVARS; ++j)
                        t -= R(i, j) * step_of(k, j);
                    QC(i, k) = t;
                }
            s.dfnorm = s.nhist > 1 ? norm(MEQUA, &QC(1, 2)) : 0.0;

            // Fit of the quadratic terms; the history shrinks until the fit is well conditioned.
            std::vector<double> d(std::max(NHMAX, 1)), rhs(std::max(NHMAX, 1));
            for (;;) {
                const int nh = s.nhist - 1;
                // The matrix of inner products of the stored steps is rebuilt on each pass, since
                // the scaling and DGECO overwrite it.
                for (int a = 1; a <= nh; ++a)
                    for (int b = 1; b <= nh; ++b) {
                        double t = 0.0;
                        for (int i = 1; i <= NVARS; ++i)
                            t += step_of(a + 1, i) * step_of(b + 1, i);
                        WM(a, b) = t;
                    }
                s.useq = s.nhist > 1 && !s.retreat;
                s.zratio = 1.0;
                if (s.nhist <= 1)
                    break;
                const double z = norm(MEQUA, &QC(1, 2));
                if (s.useq)
                    s.useq = (z > 1e-4 * s.dfnorm && z < 0.75 * s.dfnorm) || s.useql;
                s.zratio = s.dfnorm > 0.0 ? z / s.dfnorm : 1.0;
                if (s.iprt > 0)
                    PRTDV(1, &s.zratio, "(' RATIO OF Z TERM TO PAST DF NORM')", 4);
                bool zero_diagonal = false;
                for (int j = 1; j <= nh; ++j) {
                    // A zero diagonal means that stored point j + 1 coincides with the newest one.
                    // Columns 1 to j are kept; that point and the older ones go, and the fit
                    // starts again.
                    if (WM(j, j) == 0.0) {
                        s.nhist = j;
                        zero_diagonal = true;
                        break;
                    }
                    d[j - 1] = 1.0 / WM(j, j);
                }
                if (zero_diagonal)
                    continue;
                // Squaring the inner products and dividing by both squared lengths leaves squared
                // cosines: one on the diagonal, zero for perpendicular steps. The condition
                // estimate then depends on the directions and not on the step lengths.
                for (int a = 1; a <= nh; ++a)
                    for (int b = 1; b <= nh; ++b)
                        WM(a, b) = WM(a, b) * WM(a, b) * d[a - 1] * d[b - 1];
                DGECO(w.wmat, L, nh, w.sub_int, s.rcond, w.sub_real);
                if (s.iprt > 0)
                    std::cout << " RCOND FROM DGECO() = " << lsq::d_field(s.rcond, 12, 4) << '\n';
                // The fit is refused when the estimated condition exceeds CNDLIM, and the oldest
                // point is dropped. With the default 30, RCOND = 0.02 gives 0.6 and shrinks the
                // history, while 0.05 gives 1.5 and is kept.
                if (s.cndlim * s.rcond < 1.0) {
                    --s.nhist;
                    continue;
                }
                // One solve per residual row turns defects into quadratic coefficients. The minus
                // sign matches the model, which holds minus the residual. For a single step y = 2
                // with defect 8, D is 0.25, the scaled matrix is 1 and q = -2*2*0.25 = -1, so
                // 0.5*(y.y)^2*q = -8 is minus the defect.
                for (int i = 1; i <= MEQUA; ++i) {
                    for (int j = 1; j <= nh; ++j)
                        rhs[j - 1] = QC(i, j + 1) * d[j - 1];
                    DGESL(w.wmat, L, nh, w.sub_int, rhs.data(), 0);
                    for (int j = 1; j <= nh; ++j)
                        QC(i, j + 1) = -2.0 * rhs[j - 1] * d[j - 1];
                }
                break;
            }

            // Reduce the residual rows to triangular form (their norms are kept).
            if (s.nltm) {
                for (int j = 1; j <= std::min(MEQUA - 1, NVARS + 1); ++j)
                    for (int i = j + 1; i <= MEQUA; ++i) {
                        double c = 1.0, sn = 0.0;
                        la::rotg(R(j, j), R(i, j), c, sn);
                        if (np1 - j > 0)
                            la::rot(np1 - j, &R(j, j + 1), LDFJV, &R(i, j + 1), LDFJV, c, sn);
                        if (s.nhist > 1)
                            la::rot(s.nhist - 1, &QC(j, 2), M, &QC(i, 2), M, c, sn);
                        R(i, j) = 0.0;
                    }
                // A second sweep shortens the quadratic terms. It rotates only rows from NVARS + 2
                // on, where R is already zero, so the triangular form is not disturbed.
                for (int k = 2; k <= s.nhist; ++k)
                    for (int i = NVARS + k + 1; i <= MEQUA; ++i) {
                        double c = 1.0, sn = 0.0;
                        la::rotg(QC(NVARS + k, k), QC(i, k), c, sn);
                        if (s.nhist - k > 0)
                            la::rot(s.nhist - k, &QC(NVARS + k, k + 1), M, &QC(i, k + 1), M, c, sn);
                        QC(i, k) = 0.0;
                    }
            }
            // The gradient J'*F. In triangular form column j has no entries below row j, so the
            // sum can stop there.
            for (int j = 1; j <= NVARS; ++j) {
                const int rows = s.nltm ? j : MEQUA;
                double t = 0.0;
                for (int i = 1; i <= rows; ++i)
                    t += R(i, j) * R(i, np1);
                w.gwork[j - 1] = t;
            }
            const double gnorm = norm(NVARS, w.gwork);
            if (gnorm > 0.0)
                for (int j = 0; j < NVARS; ++j)
                    w.gwork[j] /= gnorm;
            // A separate copy is needed because GWORK is overwritten when the length of J*DX is
            // measured, and the step choice needs the unit gradient after that.
            for (int j = 0; j < NVARS; ++j)
                w.gunit[j] = w.gwork[j];

            // Accept or fail.
            if (s.fc < s.fb || s.k == 0) {
                s.k = 0;
                // PV1 = 0 with a huge DEN1 makes the ratio RC practically zero, so the first step
                // from an accepted point does not trigger a retreat.
                s.pv1 = 0.0;
                s.den1 = dmax;
                if (!s.retreat)
                    s.fb = s.fc;
                if (s.kl == 0 && !s.accepted_once) {
                    // First accepted point. GAM = 256 marks that no step has been judged yet, and
                    // the retreat branch tests for it.
                    s.srat = 0.0;
                    s.gam = 256.0;
                    s.useql = false;
                    for (int j = 1; j <= NVARS; ++j) {
                        double& bref = w.bref[j - 1];
                        // The default side is -X: for X = 4 the step lies in [-4, 3.75], so the
                        // next value lies between 0.25 and 8 and cannot reach zero. Where X is
                        // zero the side comes from the column norm t and the gradient entry g: t =
                        // 2, g = 4 and a residual norm of 3 give max(1, 1.5), stored as -1.5.
                        if (!s.bref_given)
                            bref = -X[j - 1];
                        if (bref == 0.0) {
                            const double t = norm(MEQUA, &R(1, j));
                            double g = 0.0;
                            for (int i = 1; i <= MEQUA; ++i)
                                g += R(i, j) * R(i, np1);
                            g = std::fabs(g);
                            bref = t != 0.0 ? -std::max(g / (t * t), s.fc / t) : -1.0;
                        }
                        w.xb[j - 1] = X[j - 1];
                        w.b[j - 1] = bref;
                    }
                    s.al = 1.0;
                    s.bb = 0.5;
                } else if (s.kl == -1) {
                    if (s.gam == 256.0) {
                        s.al *= 0.25;
                    } else {
                        s.al = std::min(4.0 / s.gam, 0.25);
                        s.gam = 1.25;
                    }
                    s.bb = 0.25;
                    s.useql = false;
                    for (int j = 0; j < NVARS; ++j) {
                        DX[j] = 0.0;
                        const double br = w.bref[j], b = w.b[j];
                        // Shrinks the reference after a retreat according to how small the box had
                        // become. When B equals the reference the factor is 1.25/5 = 0.25; it
                        // tends to 1/16 for a tiny B and to 1 for a very large one.
                        w.b[j] = w.bref[j] =
                            br * (0.25 * std::fabs(br) + std::fabs(b)) / (std::fabs(b) + 4.0 * std::fabs(br));
                    }
                } else if (s.kl == 1) {
                    s.srat = 0.0;
                    double m = 1.0;
                    if (s.umax <= 0.25)
                        s.gfac = std::max(4.0 * s.umax, 0.1);
                    else
                        m = s.bb;
                    for (int j = 0; j < NVARS; ++j)
                        w.bref[j] *= s.gfac;
                    if (s.gam == 1.0) {  // the quotient below would divide by zero
                        s.al = s.gam;
                    } else {
                        const double q = 0.25 / (s.gam - 1.0);
                        s.al = (s.gam * q + s.zratio) / (q + s.zratio);
                    }
                    s.gam = 1.5 * s.al;
                    s.bb = std::min(s.gam * m, kBig);
                    recentre();
                } else {
                    double v = 0.0;
                    for (int j = 0; j < NVARS; ++j)
                        v = 0.125 * std::max(v, std::fabs((w.xb[j] - X[j]) / w.bref[j]));
                    s.al = v;
                    s.gam = 2.0;
                    // Reached when acceptance took more than one try. The larger the worst step
                    // ratio seen, the less the last move stretches the box: BB is 4 for SRAT = 0
                    // and about 0.89 for SRAT = 1.
                    s.bb = (1.0 + s.srat) / (0.25 + 2.0 * s.srat);
                    recentre();
                }
                s.accepted_once = true;
                FB = s.fb;
            } else {
                // The norm did not fall. X stays at this point, the best point remains in XB, and
                // the box shrinks by a factor that is 1 for ZRATIO = 0 and 0.75 for ZRATIO = 1.
                s.al = (1.0 + 0.5 * s.zratio) / (1.0 + s.zratio);
                if (s.k == 1) {
                    // The first failure records the predicted norm and a scale from it; the check
                    // on later steps measures the rise of the prediction against this pair. Only
                    // this first failure also rewrites the reference sides.
                    s.pv1 = s.pv;
                    s.den1 = 1.5 * (s.fb + s.pv * s.pv / s.fb) - 4.0 * s.pv;
                    s.gfac = std::max(std::min(s.gfac * s.al, s.umax), 0.1);
                    for (int j = 0; j < NVARS; ++j)
                        w.bref[j] = w.b[j] = s.gfac * w.b[j];
                } else {
                    s.gfac *= s.al;
                    for (int j = 0; j < NVARS; ++j)
                        w.b[j] *= s.gfac;
                }
            }

            // Stop tests.
            int stop = 0;
            // The order decides which code is reported when several tests hold: the iteration
            // limit goes first. With constraints a small norm does not count at the first point,
            // which was only fitted to the variables' bounds. In the last test best, current,
            // previous and predicted norms must agree; the code is 4 if the last step ended inside
            // the box and 3 if the box held it.
            if (s.iter >= s.itlim)
                stop = 8;
            else if (s.fc <= s.ftol && (MCON == 0 || s.iter > 1))
                stop = 2;
            else if (std::fabs(s.fb - s.pv) <= s.rtol * s.fb && std::fabs(s.fc - s.pv) <= s.ptol * s.fb &&
                     std::fabs(s.fc - s.fcprev) <= s.rtol * s.fb && std::fabs(s.pvl - s.pv) <= s.rtol * s.fb &&
                     !s.retreat) {
                if (s.inside)
                    stop = 4;
                else if (!s.nostop3)
                    stop = 3;
            }
            if (stop != 0) {
                ICODE = stop;
                s.resume = 0;
                FB = s.fb;
                return;
            }

            // Bounds of the next step inside the box and the variables' own bounds.
            s.k += 1;
            for (int j = 1; j <= NVARS; ++j) {
                double lo, hi;
                const double b = w.b[j - 1], d = DX[j - 1];
                if (b >= 0.0) {
                    lo = -kBack * b, hi = b;
                    // LB and UB still refer to the previous origin. Subtracting the last step
                    // moves the old limit to the new one, so a backward step cannot leave the
                    // former range: with an old limit of -1, a last step of 1 and B = 4, the limit
                    // is max(-3.75, -2) = -2.
                    if (d != 0.0)
                        lo = std::max(lo, w.lb[j - 1] - d);
                } else {
                    lo = b, hi = -kBack * b;
                    if (d != 0.0)
                        hi = std::min(hi, w.ub[j - 1] - d);
                }
                const int k = IND[j - 1];
                // The variable moves to X - DX, so its lower bound limits DX from above and its
                // upper bound from below. With X = 5 and a lower bound of 2, DX may be at most 3.
                if (k != 2 && k != 4)
                    hi = std::min(hi, X[j - 1] - BL[j - 1]);
                if (k == 2 || k == 3)
                    lo = std::max(lo, X[j - 1] - BU[j - 1]);
                w.lb[j - 1] = lo;
                // Keeps the interval from being reversed when the limits cross; it then shrinks to
                // the single value LO.
                w.ub[j - 1] = std::max(hi, lo);
                w.sind[j - 1] = 3;
            }

            // Which model: the quadratic one when the history says it is worth trying.
            if (s.nhist > 1) {
                // DX is still the last step here. The quadratic model is also tried when the
                // linear change over that step is small against the defect at the previous point.
                for (int i = 1; i <= r0; ++i) {
                    double t = 0.0;
                    for (int j = 1; j <= NVARS; ++j)
                        t += R(i, j) * DX[j - 1];
                    w.gwork[i - 1] = t;
                }
                const double jdx = norm(r0, w.gwork);
                s.useq = s.useq || jdx < 0.75 * s.dfnorm;
                s.dfnorm = s.dfnorm != 0.0 ? jdx / s.dfnorm : 0.0;
                if (s.iprt > 0)
                    PRTDV(1, &s.dfnorm, "(' RATIO OF J*DX NORM TO PAST DF NORM')", 4);
            }
            s.useq = s.useq && !s.linmod;

            s.naux = 0;
            s.nrows = r0;
            s.ncols = NVARS;
            for (int j = 0; j < NVARS; ++j)
                DX[j] = 0.0;
            // The linear model is minimised first on every iteration. Its predicted norm PVL feeds
            // the convergence test, its step is the fallback, and that step stays in DX as the
            // starting guess for the quadratic pass.
            if (!run_pass(false))
                return;
            s.pvl = s.pv;
            for (int j = 0; j < NVARS; ++j)
                w.dxlin[j] = DX[j];
            double dxq_norm = 0.0;
            if (s.useq) {
                // One auxiliary unknown per residual row that can be nonzero, which makes the
                // system square. With NVARS = 2, NHIST = 2 and MEQUA = 10 there are 5 of them and
                // a 7 by 7 system. They start at the current residuals and have no bounds.
                s.naux = std::min(s.nhist + NVARS + 1, MEQUA);
                s.nrows = s.ncols = NVARS + s.naux;
                for (int k = 1; k <= s.naux; ++k) {
                    DX[NVARS + k - 1] = k <= MEQUA ? R(k, np1) : 0.0;
                    w.sind[NVARS + k - 1] = 4;
                }
                if (!run_pass(true))
                    return;
                // A quadratic minimum that predicts no fall below the current norm is worthless,
                // and the linear step is used instead.
                if (s.pv >= s.fc) {
                    if (s.iprt > 0)
                        std::cout << " ABANDON QUAD. MODEL.\n";
                    s.useq = false;
                }
                dxq_norm = norm(NVARS, DX);
            }

            // Step choice: the quadratic step only when it still points downhill.
            const double lin_norm = norm(NVARS, w.dxlin);
            // Since DX is subtracted, a positive product with the gradient means a downhill move.
            // The defaults of -1 make the test below fail when a cosine cannot be formed.
            double c_lin = dotp(NVARS, w.gunit, w.dxlin);
            if (lin_norm > 0.0)
                c_lin /= lin_norm;
            double c_quad = -1.0, c_both = -1.0;
            if (s.useq) {
                c_quad = dotp(NVARS, w.gunit, DX);
                if (dxq_norm > 0.0) {
                    c_quad /= dxq_norm;
                    if (lin_norm > 0.0)
                        c_both = dotp(NVARS, DX, w.dxlin) / (lin_norm * dxq_norm);
                }
            }
            if (s.iprt > 0)
                std::cout << " COS OF QUAD. MOVE AND GRAD., COS OF LIN. MOVE AND GRAD., COS OF EACH MOVE"
                          << lsq::d_field(c_quad, 12, 4) << lsq::d_field(c_lin, 12, 4) << lsq::d_field(c_both, 12, 4)
                          << "\n FLAG FOR TRYING QUAD. MOVE." << (s.useq ? " T" : " F")
                          << "\n LENGTH OF QUAD., THEN LINEAR MOVES" << lsq::d_field(s.useq ? dxq_norm : 0.0, 12, 4)
                          << lsq::d_field(lin_norm, 12, 4) << '\n';
            s.useq = s.useq && (c_both > 0.0 || c_lin < c_both) && c_quad > 0.0;
            s.useql = s.useq;
            // The linear step and its prediction must be put back together, otherwise PV would
            // describe a step that is not taken.
            if (!s.useq) {
                s.pv = s.pvl;
                for (int j = 0; j < NVARS; ++j)
                    DX[j] = w.dxlin[j];
                s.nquse = 0;
            } else {
                s.nquse = s.nhist - 1;
            }

            // Step check: a predicted norm that rose too much sends the iteration back to XB.
            s.rc = s.pv > s.pv1 ? 4.0 * (s.pv - s.pv1) / (s.den1 + s.pv) : 0.0;
            if (s.rc > 1.0 && s.useq) {
                // Before a quadratic step is given up, the linear model is evaluated at that same
                // step; if its norm also lies above PV1, RC is recomputed from it and may drop to
                // 1 or less.
                s.ncols = NVARS;
                model_rows(false, false);
                s.pvl = norm(r0, &WM(MCON + 1, NVARS + 1));
                if (s.pvl > s.pv1)
                    s.rc = 4.0 * (s.pvl - s.pv1) / (s.den1 + s.pvl);
            }
            s.srat = std::max(s.srat, s.rc);
            if (s.iprt > 0) {
                auto d = [](double v) { return lsq::d_field(v, 12, 4); };
                std::cout << "0ITER.=" << std::setw(4) << s.iter << " FC=" << d(s.fc) << " PV=" << d(s.pv)
                          << " RC=" << d(s.rc) << " J**T*F=" << d(gnorm) << " K=" << std::setw(4) << s.k
                          << " KL=" << std::setw(4) << s.kl << '\n'
                          << " FB=" << d(s.fb) << " AL=" << d(s.al) << " BB=" << d(s.bb) << '\n'
                          << " INNER ITERATIONS =" << std::setw(4) << s.ninner
                          << " USE QUAD. MODEL?=" << (s.useq ? " T" : " F") << " NUM. OF TERMS =" << std::setw(4)
                          << s.nquse << '\n';
                lsq::trace_record("  X=", X, NVARS);
                lsq::trace_record(" DX=", DX, NVARS);
                lsq::trace_record("  B=", w.b, NVARS);
                lsq::trace_record(" LB=", w.lb, NVARS + MCON);
                lsq::trace_record(" UB=", w.ub, NVARS + MCON);
                std::cout << " ///END OF ITERATION.///" << std::endl;
            }
            s.retreat = s.rc > 1.0;
            if (!s.retreat) {
                box_resize();
                // UMAX reaches 1 when a component sits on the box edge. Both short-step stops
                // require the step to lie inside, because a step cut off by a small box says
                // nothing about convergence.
                s.inside = s.umax < 0.99;
                s.dxmax = 0.0;
                for (int j = 0; j < NVARS; ++j)
                    s.dxmax = std::max(s.dxmax, std::fabs(DX[j]));
                if (s.dxmax < s.dxtol && s.inside)
                    s.stop_code = 6;
                else if (s.dxmax < s.xtol * norm(NVARS, X) && s.inside && s.iter > 1)
                    s.stop_code = 7;
                else
                    s.fcprev = s.fc;
            } else {
                s.fcprev = s.fc;
            }
        }

        // Next point.
        s.iter += 1;
        if (s.retreat) {
            // The best point has to be evaluated again, since FJV now holds the values of the
            // abandoned one.
            for (int j = 0; j < NVARS; ++j)
                X[j] = w.xb[j];
            s.fcprev = s.fb;
            s.k = 0;
            s.kl = -1;
        } else {
            s.kl = s.k;
            for (int j = 0; j < NVARS; ++j)
                X[j] -= DX[j];
        }
        // The last short step has already been applied to X and is not evaluated; FB is the norm
        // at the best point that was.
        if (s.stop_code != 0) {
            ICODE = s.stop_code;
            s.resume = 0;
            FB = s.fb;
            return;
        }
        // Both values ask for an evaluation, and DQED ends the run only for codes above 1, so the
        // state stays open either way. RESUME must be set before the return below, or the next
        // call would start afresh.
        ICODE = (s.nhist == NHMAX - 1 && s.nhist < NVARS) ? -1 : 1;
        s.resume = 1;
        FB = s.fb;
        if (s.revcom)
            return;
        evaluate(X, FJVp, LDFJV, ICODE, IOPT, RDATA);
        evaluated = true;
    }
}

}  // namespace

// Placeholder evaluator. It prints a message, and its code above 1 makes the iteration stop right
// after the first evaluation.
void DQEDEV(double*, double*, int, int& ICODE, std::span<int>, std::span<const double>)
{
    MSGNUM("DQED. THE EVALUATOR PROGRAM DQEDEV MUST BE WRITTEN BY THE USER.", 63, 9, 1);
    ICODE = 17;
}

// Checks the arguments once per run, carves the work arrays and hands over to DQEDMN. Each
// violation is reported as it is found and ICODE keeps the last one, so a caller with several
// mistakes sees several messages but one code. Between the calls of one run the arrays must stay
// the same, as the history lives in them.
void DQED(const DqedEvaluator& dqedev, int MEQUA, int NVARS, int MCON, const int* IND, const double* BL,
          const double* BU, double* X, double* FJV, int LDFJV, double& FB, int& ICODE, std::span<int> IOPT,
          std::span<const double> RDATA, std::span<int> IWA, std::span<double> WA)
{
    bool violated = false;
    int nhmax = 5;
    bool linmod = false;
    if (!g_checked) {
        if (MEQUA < 1) {
            report(1, "DQED. VALUE OF MEQUA=NO. OF EQUAS. MUST .GT.0. NOW = (I1).", 1, MEQUA, 0);
            ICODE = 9, violated = true;
        }
        if (NVARS < 1) {
            report(2, "DQED. VALUE OF NVARS=NO. OF EQUAS. MUST .GT.0. NOW = (I1).", 1, NVARS, 0);
            ICODE = 10, violated = true;
        }
        if (MCON < 0) {
            report(3, "DQED. VALUE OF MCON=NO. OF EQUAS. MUST .GE.0. NOW = (I1).", 1, MCON, 0);
            ICODE = 11, violated = true;
        }
        for (int j = 1; j <= NVARS + MCON; ++j)
            if (IND[j - 1] < 1 || IND[j - 1] > 4) {
                report(10, "DQED. BOUND INDICATORS MUST BE 1-4. NOW I1=J, I2= IND(I1).", 2, j, IND[j - 1]);
                ICODE = 18, violated = true;
            }
        if (LDFJV < MCON + MEQUA) {  // the rows of FJV would overlap: refuse before anything is written
            report(11, "DQED. VALUE OF LDFJV=ROWS OF FJV(,) MUST BE .GE. MCON+MEQUA. NOW = (I1).", 1, LDFJV, 0);
            ICODE = 19, violated = true;  // its own code: 11 says the constraint count is negative
        }
        const std::string invalid = "DQED. INVALID OPTION PROOCESSED. I1=IOPT(*) ENTRY. I2=IOPT(I1).";
        const int len = static_cast<int>(IOPT.size());
        const OptionWalk walk = walk_option_list(len, 1, [&](int lp) -> OptionStep {
            const int key = IOPT[static_cast<std::size_t>(lp) - 1];
            const int code = std::abs(key);
            if (key == 99)
                return OptionStep::end();
            // A key in the last position has no value; zero stands in so that nothing beyond the
            // list is read, and the length test below rejects the entry.
            const int value = lp + 1 <= len ? IOPT[static_cast<std::size_t>(lp)] : 0;
            if (code == 13 && value > 0)
                return OptionStep::go(lp + value);
            const bool valid = code >= 1 && code <= 17 && code != 13 && lp + 1 <= len;
            if (!valid) {
                report(4, invalid, 2, lp, key);
                ICODE = 12, violated = true;
            } else if (key == 14) {
                linmod = value == 1;
            } else if (key == 15) {
                if (value < 1) {
                    report(4, invalid, 2, lp, key);
                    ICODE = 12, violated = true;
                } else {
                    // The history length is needed here already, because the work blocks are sized
                    // from it; the iteration's own walk merely steps over the option.
                    nhmax = value;
                }
            }
            return OptionStep::go(lp + 2);
        });
        if (option_walk_lost(walk)) {  // no 99 inside the list
            report(4, invalid, 2, walk.position, 0);
            ICODE = 12, violated = true;
        }
    } else {
        // A continuation reads the sizes it was started with.
        const int len = static_cast<int>(IOPT.size());
        walk_option_list(len, 1, [&](int lp) -> OptionStep {
            const int key = IOPT[static_cast<std::size_t>(lp) - 1];
            if (key == 99)
                return OptionStep::end();
            const int value = lp + 1 <= len ? IOPT[static_cast<std::size_t>(lp)] : 0;
            if (key == 13 && value > 0)
                return OptionStep::go(lp + value);
            if (key == 14)
                linmod = value == 1;
            if (key == 15 && value >= 1)
                nhmax = value;
            return OptionStep::go(lp + 2);
        });
    }

    const int nv = std::max(NVARS, 0), mc = std::max(MCON, 0), me = std::max(MEQUA, 0);
    // Leading dimension of the model matrix, enough for the constraint rows, the auxiliary
    // unknowns and the variables together. With NVARS = 3, no constraints and a history of 5 it is
    // 5 + 0 + 6 + 1 = 12; for the linear model alone it is 5.
    const int L = linmod ? nv + mc + 2 : nhmax + mc + 2 * nv + 1;
    const int M = std::max(me, nv);
    const long need_wa = MCON == 0 ? 1L * L * L + 4L * L + 33L * nv + 1L * nhmax * (me + nv + M + 13) + 26
                                   : 1L * L * L + 7L * L + 33L * nv + 9L * mc + 1L * nhmax * (me + nv + M + 13) + 28;
    const long need_iwa = 1L * L + 4L * nhmax + 3L * mc + 9L * nv + 10;
    if (!g_checked) {
        // The caller states the lengths of WA and IWA in the first two entries of IWA, and neither
        // claim counts beyond the real size of the array. Both entries are then replaced by the
        // needed lengths, so after a refusal the caller can read there how much to allocate.
        const long given_wa = IWA.size() >= 1 ? std::min<long>(IWA[0], static_cast<long>(WA.size())) : 0;
        const long given_iwa = IWA.size() >= 2 ? std::min<long>(IWA[1], static_cast<long>(IWA.size())) : 0;
        if (IWA.size() >= 2) {
            IWA[0] = static_cast<int>(need_wa);
            IWA[1] = static_cast<int>(need_iwa);
        }
        if (given_wa < need_wa) {
            report(5, "DQED. WA(*) STORAGE SHORT. I1=AMOUNT NEEDED. I2=AMOUNT GIVEN.", 2, static_cast<int>(need_wa),
                   static_cast<int>(given_wa));
            ICODE = 13, violated = true;
        }
        if (given_iwa < need_iwa) {
            report(6, "DQED. IWA(*) STORAGE SHORT. I1=AMOUNT NEEDED. I2=AMOUNT GIVEN.", 2, static_cast<int>(need_iwa),
                   static_cast<int>(given_iwa));
            ICODE = 14, violated = true;
        }
        g_checked = true;
        g_mn.resume = 0;  // a fresh call starts a fresh run
    }
    if (!violated) {
        // The blocks are not stored between calls: the same sizes and arrays yield the same
        // pointers again. A change to a block's length here must be matched in the length formulas
        // above.
        Blocks b{};
        double* at = WA.data();
        auto take = [&](long n) {
            double* p = at;
            at += n;
            return p;
        };
        b.dx = take(MCON == 0 ? L + 2 : 2L * L + 4);
        b.xb = take(nv);
        b.b = take(nv);
        b.bref = take(MCON == 0 ? nv : nv + L);
        b.lb = take(MCON == 0 ? L : 2L * L);
        b.ub = take(L);
        b.fhist = take(1L * me * nhmax);
        b.xhist = take(1L * nv * nhmax);
        b.qcoef = take(1L * M * nhmax);
        b.wmat = take(1L * L * (L + 1));
        b.gwork = take(nv + 1);
        b.gunit = take(nv);
        b.dxlin = take(2L * nv);
        b.sub_real = at;
        // The first two entries of IWA hold the lengths, so the integer blocks start behind them.
        b.sind = IWA.data() + 2;
        b.sub_int = IWA.data() + 2 + L + nv;
        DQEDMN(dqedev, MEQUA, NVARS, MCON, IND, BL, BU, X, FJV, LDFJV, FB, ICODE, IOPT, RDATA, b, nhmax, M, L);
    }
    // A code above 1 ends the run, by success or by error, and the next call is checked as a new
    // one. Codes 1 and -1 leave the run open for a continuation.
    if (ICODE > 1)
        g_checked = false;
}

}  // namespace zoral
