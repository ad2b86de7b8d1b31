// dbolsm.cpp — DBOLSM: bounded linear least squares by an active-set method on an upper
// triangular factor kept in W with plane rotations; variables are reflected and translated so
// that each is measured from a bound at zero.
// Algorithm: R. J. Hanson, "Linear least squares with bounds and linear constraints", SIAM J. Sci.
// Stat. Comput. 7 (1986) 826-834; the plane rotations as in C. L. Lawson and R. J. Hanson,
// "Solving Least Squares Problems" (Prentice-Hall, 1974).
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "optim/bounded_lsq.h"
#include "optim/lsq_support.h"
#include "optim/option_list.h"
#include "util/linalg/lapack.h"

namespace zoral {

BolswtBlock& BOLSWT()
{
    // One block for the whole program, handed out by reference, so a change such as DBOLS clearing
    // iuse lasts into later calls.
    static BolswtBlock block;
    return block;
}

namespace {

// One-based view of a matrix stored by columns: with ld = 10, W(2,3) is p[21]. Neighbours in a
// column are 1 apart and neighbours in a row are ld apart, hence the stride MDW in the row
// operations below.
struct WView {
    double* p;
    int ld;
    double& operator()(int i, int j) const { return p[(i - 1) + static_cast<long>(j - 1) * ld]; }
};

// The loops below ask for norms and products over ranges that can be empty, such as the rows above
// nset when nset is 0; these count as zero.
double nrm2(int n, const double* x, int inc = 1) { return n > 0 ? la::nrm2(n, x, inc) : 0.0; }
double dot(int n, const double* x, const double* y) { return n > 0 ? la::dot(n, x, 1, y, 1) : 0.0; }

}  // namespace

// Positions 1 to nset hold the columns in use, with an upper triangle in W; the other variables
// rest at zero in their current coordinates. W, GRAD, X, RW and IORDER go by position, while BL,
// BU, CSCALE and IPOLAR go by original column number, so the code translates with k =
// abs(IORDER(j)). Column NCOLS+1 of W is the right-hand side and takes part in each row operation.
void DBOLSM(double* Wp, int MDW, int MROWS, int NCOLS, double* BLp, double* BUp, const int* INDp,
            std::span<const int> IOPT, std::span<double> Xs, double& RESNRM, int& KSTAT, double* RWp, double* GRADp,
            double* CSCALEp, int* IORDERp, int* IPOLARp)
{
    const WView W{Wp, MDW};
    auto BL = [&](int j) -> double& { return BLp[j - 1]; };
    auto BU = [&](int j) -> double& { return BUp[j - 1]; };
    auto IND = [&](int j) { return INDp[j - 1]; };
    auto X = [&](int j) -> double& { return Xs[static_cast<std::size_t>(j) - 1]; };
    auto RW = [&](int j) -> double& { return RWp[j - 1]; };
    auto GRAD = [&](int j) -> double& { return GRADp[j - 1]; };
    // The size is the column's scale factor; a negative sign records that the variable was
    // reflected, which is undone at the end.
    auto CSCALE = [&](int j) -> double& { return CSCALEp[j - 1]; };
    // Original column number at this position. A negative sign means the variable is measured from
    // a bound that now lies at zero.
    auto IORDER = [&](int j) -> int& { return IORDERp[j - 1]; };
    // Only the parity matters: an even count means the variable is currently measured downwards
    // from its upper bound.
    auto IPOLAR = [&](int j) -> int& { return IPOLARp[j - 1]; };

    auto error = [&](int number, const std::string& text, int ni, int i1, int i2, int nr, double r1, double r2) {
        MSGVAL(text, static_cast<int>(text.size()), number, 0, ni, i1, i2, nr, r1, r2);
        KSTAT = -number;
    };
    const int nx = static_cast<int>(Xs.size());
    // An option value past X(NCOLS): offsets outside X are refused like non-positive ones.
    auto option_value = [&](int off, double& v) {
        if (off < 1 || NCOLS + off > nx)
            return false;
        v = X(NCOLS + off);
        return true;
    };

    if (MROWS <= 0)
        return error(31, "DBOLSM(). THE NUMBER OF ROWS=(I1) MUST BE POSITIVE.", 1, MROWS, 0, 0, 0, 0);
    if (NCOLS <= 0)
        return error(32, "DBOLSM(). THE NUMBER OF COLS.=(I1) MUST BE POSTIVE.", 1, NCOLS, 0, 0, 0, 0);
    if (MDW < MROWS)
        return error(33, "DBOLSM(). THE ROW DIMENSION OF W(,)=(I1) MUST BE .GE. THE NUMBEROF ROWS=(I2).", 2, MDW, MROWS,
                     0, 0, 0);
    for (int j = 1; j <= NCOLS; ++j)
        if (IND(j) < 1 || IND(j) > 4)
            return error(34, "DBOLSM(). FOR J=(I1) THE CONSTRAINT INDICATOR MUST BE 1-4.", 2, j, IND(j), 0, 0, 0);
    for (int j = 1; j <= NCOLS; ++j)
        if (IND(j) == 3 && BL(j) > BU(j))
            return error(35, "DBOLSM(). FOR J=(I1) THE LOWER BOUND=(R1) IS .GT. THE UPPER BOUND=(R2).", 1, j, 0, 2,
                         BL(j), BU(j));
    for (int j = 1; j <= NCOLS; ++j) {
        if (IORDER(j) < 1 || IORDER(j) > NCOLS)
            return error(36, "DBOLSM(). THE INPUT ORDER OF COLUMNS=(I1) IS NOT BETWEEN 1 AND NCOLS=(I2).", 2, IORDER(j),
                         NCOLS, 0, 0, 0);
        if (IPOLAR(j) <= 0)
            return error(37, "DBOLSM(). THE BOUND POLARITY FLAG IN COMPONENT J=(I1) MUST BE POSITIVE. NOW=(I2).", 2, j,
                         IPOLAR(j), 0, 0, 0);
    }
    if (nx < NCOLS)
        return error(32, "DBOLSM(). THE NUMBER OF COLS.=(I1) MUST BE POSTIVE.", 1, NCOLS, 0, 0, 0, 0);

    const double eps = D1MACH(4);
    // With double precision sqrt(eps) is about 1.5e-8, so that is the default and the 1.0e-5 cap
    // does not bite.
    double rnktol = std::min(std::sqrt(eps), 1.0e-5);
    double blwtol = std::sqrt(eps);
    int itmax = 5 * std::max(MROWS, NCOLS);
    double prefac = 0.0, wgt = 1.0;
    int msep = 0, idebug = 0;
    const BolswtBlock& shared = BOLSWT();
    // These act as defaults, since the option list read next can replace them. An offset outside X
    // falls back to no pretriangularising or to weight 1.
    if (shared.iuse == 1) {
        if (!option_value(shared.ifac, prefac))
            prefac = 0.0;
        if (!option_value(shared.iwt, wgt))
            wgt = 1.0;
        msep = shared.msep;
    }

    {
        const int len = static_cast<int>(IOPT.size());
        const std::string undefined = "DBOLSM. THE OPTION NUMBER=(I1) IS NOT DEFINED.";
        auto stop = [&](auto&&... a) {
            error(a...);
            return OptionStep::refuse();
        };
        const OptionWalk walk = walk_option_list(len, 1, [&](int at) -> OptionStep {
            const int p = at - 1;  // 0-based
            int s = 0;             // entries this option takes
            const int q = IOPT[p];
            // entry(1) is the key itself and entry(2) the first value. Reading past the end gives
            // 0, which the offset checks refuse.
            auto entry = [&](int k) { return p + k <= len ? IOPT[p + k - 1] : 0; };
            const int code = std::abs(q);
            if (q == 99)
                return OptionStep::end();
            if (code == 99)
                return OptionStep::go(at + 1);
            if (p + (code == 6 ? 3 : code == 7 ? 1 : 2) > len)
                return stop(23, undefined, 1, q, 0, 0, 0, 0);
            switch (code) {
            case 1:
                // The target counts from the start of the list passed in. When DBOLS passes a
                // sublist, position 1 is that sublist's first entry, not the first entry of IOPT
                // as a whole.
                if (q > 0)
                    return OptionStep::go(entry(2));
                s = 2;
                break;
            case 2:
                if (q > 0) {
                    if (!option_value(entry(2), rnktol))
                        return stop(24,
                                    "DBOLSM(). THE OFFSET=(I1) BEYOND POSTION NCOLS=(I2) MUST BE POSITIVE FOR "
                                    "OPTION NUMBER 2.",
                                    2, entry(2), NCOLS, 0, 0, 0);
                    // This is only a warning: the value is kept and the run goes on.
                    if (rnktol < eps) {
                        constexpr std::string_view w25 =
                            "DBOLSM(). THE TOLERANCE FOR RANK DETERMINATION=(R1) IS LESS THANMACHINE "
                            "PRECISION=(R2).";
                        MSGVAL(w25, static_cast<int>(w25.size()), 25, 0, 0, 0, 0, 2, rnktol, eps);
                    }
                }
                s = 2;
                break;
            case 3:
                if (q > 0) {
                    if (!option_value(entry(2), blwtol))
                        return stop(26,
                                    "DBOLSM(). THE OFFSET=(I1) BEYOND POSITION NCOLS=(I2) MUST BE POSTIVE FOR "
                                    "OPTION NUMBER 3.",
                                    2, entry(2), NCOLS, 0, 0, 0);
                    if (blwtol <= 0.0)
                        return stop(27,
                                    "DBOLSM(). THE RECIPROCAL OF THE BLOW-UP FACTOR FOR REJECTING VARIABLES "
                                    "MUST BE POSITIVE. NOW=(R1).",
                                    0, 0, 0, 1, blwtol, 0);
                }
                s = 2;
                break;
            case 4:
                if (q > 0) {
                    itmax = entry(2);
                    if (itmax <= 0)
                        return stop(28, "DBOLSM(). THE MAXIMUM NUMBER OF ITERATIONS=(I1) MUST BE POSITIVE.", 1, itmax,
                                    0, 0, 0, 0);
                }
                s = 2;
                break;
            case 5:
                if (q > 0) {
                    if (!option_value(entry(2), prefac))
                        return stop(29,
                                    "DBOLSM(). THE OFFSET=(I1) BEYOND POSITION NCOLS=(I2) MUST BE POSTIVE FOR "
                                    "OPTION NUMBER 5.",
                                    2, entry(2), NCOLS, 0, 0, 0);
                    if (prefac < 0.0)
                        return stop(30,
                                    "DBOLSM(). THE FACTOR (NCOLS/MROWS) WHERE PRE-TRIANGULARIZING IS PERFORMED "
                                    "MUST BE NONNEGATIVE. NOW=(R1).",
                                    0, 0, 0, 1, prefac, 0);
                }
                s = 2;
                break;
            case 6: {
                bool offset_ok = true;
                if (q > 0) {
                    offset_ok = option_value(entry(2), wgt);
                    msep = entry(3);
                }
                // The test also runs for a negative key, so a separator or weight taken from the
                // shared block is checked here too.
                if (!offset_ok || msep < 0 || msep > MROWS || !(wgt > 0.0))
                    return stop(38,
                                "DBOLSM(). THE ROW SEPARATOR TO APPLY WEIGHTING (I1) MUST LIE BETWEEN 0 AND MROWS "
                                "(I2). WEIGHT (R1) MUST BE POSITIVE.",
                                2, msep, MROWS, 1, wgt, 0);
                s = 3;
                break;
            }
            case 7:
                if (q > 0)
                    idebug = 1;
                s = 1;
                break;
            default:
                return stop(23, undefined, 1, q, 0, 0, 0, 0);
            }
            return OptionStep::go(at + s);
        });
        // Past the end of the list, or more reads than entries (a jump cycle): refused.
        if (option_walk_lost(walk))
            return error(23, undefined, 1, 0, 0, 0, 0, 0);
        if (walk.end == OptionWalkEnd::refused)
            return;
    }
    (void)blwtol;  // validated and kept, as the option asks; the method does not use it

    const double big = D1MACH(2);
    const int np1 = NCOLS + 1;
    // rotg leaves its own data in the second argument, so the zero has to be stored explicitly.
    // The rotation then covers columns first_col to NCOLS+1: with NCOLS = 3 and first_col = 3 that
    // is two columns, 3 and the right-hand side.
    auto rotate_rows = [&](int r1, int r2, int col, int first_col) {  // zero W(r2, col) against W(r1, col)
        double c = 1.0, s = 0.0;
        la::rotg(W(r1, col), W(r2, col), c, s);
        W(r2, col) = 0.0;
        if (np1 - first_col + 1 > 0)
            la::rot(np1 - first_col + 1, &W(r1, first_col), MDW, &W(r2, first_col), MDW, c, s);
    };

    // Number of rows still in use. With MROWS = 100, NCOLS = 5, prefac = 0.1 and msep = 0, the
    // test 10 > 5 holds and meff drops to 6: five rows of triangle and one holding the residual.
    // The rotations touch only rows past msep, so rows of different weight are not mixed. A prefac
    // of 0 turns the step off.
    int meff = MROWS;
    // Pretriangularise a tall W, when that leaves no more rows than there are (else skip it).
    if (MROWS * prefac > NCOLS && NCOLS + msep + 1 <= MROWS) {
        for (int j = 1; j <= np1; ++j)
            for (int i = MROWS; i >= j + msep + 1; --i)
                rotate_rows(i - 1, i, j, j + 1);
        meff = NCOLS + msep + 1;
    }
    for (int j = 1; j <= NCOLS; ++j)
        X(j) = 0.0;
    // Missing bounds become plus or minus big, so the later code needs no separate cases for the
    // kinds of constraint.
    for (int j = 1; j <= NCOLS; ++j) {
        if (IND(j) == 1)
            BU(j) = big;
        if (IND(j) == 2)
            BL(j) = -big;
        if (IND(j) == 4)
            BL(j) = -big, BU(j) = big;
    }
    for (int j = 1; j <= NCOLS; ++j) {
        // Replace x by -x when the upper bound is the one nearer to zero or the whole interval is
        // negative. [-5, 2] becomes [-2, 5] and [-4, -1] becomes [1, 4]. The sign change goes into
        // both the column and CSCALE.
        if ((BL(j) <= 0.0 && 0.0 <= BU(j) && std::fabs(BU(j)) < std::fabs(BL(j))) || BU(j) < 0.0) {
            const double t = BU(j);
            BU(j) = -BL(j);
            BL(j) = -t;
            CSCALE(j) = -CSCALE(j);
            for (int i = 1; i <= meff; ++i)
                W(i, j) = -W(i, j);
        }
        // Shift the lower bound to zero and move its contribution to the right-hand side: [1, 4]
        // becomes a range of width 3. BL keeps the 1 for the way back. Taking an ordinary bound
        // from big rounds to big again, so the tests against big still work. A variable with zero
        // strictly inside its interval stays unshifted and keeps a positive IORDER.
        if (BL(j) >= 0.0) {
            IORDER(j) = -IORDER(j);
            BU(j) -= BL(j);
            if (BL(j) != 0.0)
                la::axpy(meff, -BL(j), &W(1, j), 1, &W(1, np1), 1);
        }
    }
    int nset = 0, iter = 0;
    if (idebug) {
        PRTDM(meff, np1, MDW, Wp, "(' PRETRI. INPUT MATRIX')", -4);
        PRTDV(NCOLS, BLp, "(' LOWER BOUNDS')", -4);
        PRTDV(NCOLS, BUp, "(' UPPER BOUNDS')", -4);
    }

    bool limit = false;
    int c_last = 0;  // position chosen by the last selection
    // Row after k, held at meff so that the address stays inside W when no rows remain and the
    // count is zero.
    auto after = [&](int k) { return std::min(k + 1, meff); };
    // Bounds in the scaled units of X and RW. An infinite bound is not divided, because a small
    // scale factor would overflow it and the comparison with big would then fail.
    auto bounds_of = [&](int j, double& lower, double& upper) {
        const int k = std::abs(IORDER(j));
        lower = IORDER(j) < 0 ? 0.0 : BL(k);
        if (-lower != big)
            lower /= std::fabs(CSCALE(k));
        upper = BU(k);
        if (upper != big)
            upper /= std::fabs(CSCALE(k));
    };

    for (;;) {  // iterations
        // The limit is not fatal to the result: the current X is still converted and returned, and
        // only KSTAT shows -22.
        if (++iter > itmax) {
            constexpr std::string_view e22 =
                "DBOLSM(). MORE THAN (I1)=ITMAX ITERATIONS SOLVING BOUNDED LEAST SQUARES PROBLEM.";
            MSGVAL(e22, static_cast<int>(e22.size()), 22, 0, 1, itmax, 0, 0, 0, 0);
            limit = true;
            break;
        }
        for (int j = 1; j <= NCOLS; ++j)
            GRAD(j) = 0.0;
        // Inner product of each unused column with what remains of the right-hand side below row
        // nset. Columns in use keep a zero gradient.
        for (int j = nset + 1; j <= NCOLS; ++j)
            GRAD(j) =
                dot(meff - nset, &W(after(nset), j), &W(after(nset), np1)) * std::fabs(CSCALE(std::abs(IORDER(j))));
        if (idebug) {
            PRTDV(NCOLS, GRADp, "(' GRADIENT VALUES')", -4);
            PRTIV(NCOLS, IORDERp, "(' INTERNAL VARIABLE ORDER')", -4);
            PRTIV(NCOLS, IPOLARp, "(' BOUND POLARITY')", -4);
        }

        bool entered = false;
        for (;;) {  // selection of an entering column
            // Each column in use takes up one row, so with none left nothing more can enter.
            if (nset == meff)
                break;
            double best = -big, best_below = 0.0, best_above = 0.0;
            int c = 0;
            bool ratio_open = false, by_ratio = false;
            for (int j = nset + 1; j <= NCOLS; ++j) {
                // big marks a column already turned down in this iteration. The mark goes when the
                // gradients are computed again, so the column gets another chance once the set has
                // changed.
                if (GRAD(j) == big)
                    continue;
                const int k = std::abs(IORDER(j));
                double t = GRAD(j);
                double a = 0.0, b = 0.0;
                // a measures the part of the column inside the rows already used, b the part below
                // them. Rows past msep count with weight wgt. rotg serves to combine two lengths
                // without overflow: 3 and 4 give 5. While nset is below msep, rows past msep are
                // left out.
                if (nset >= msep) {
                    double l1 = nrm2(msep, &W(1, j));
                    const double l2 = std::fabs(wgt) * nrm2(nset - msep, &W(after(msep), j));
                    const double l3 = std::fabs(wgt) * nrm2(meff - nset, &W(after(nset), j));
                    double cc, ss;
                    la::rotg(l1, l2, cc, ss);
                    a = std::fabs(l1);
                    b = l3;
                } else {
                    a = nrm2(nset, &W(1, j));
                    b = nrm2(msep - nset, &W(after(nset), j));
                }
                // A variable sitting at a bound can only move inwards, so it is a candidate only
                // if the gradient points that way. Even polarity reverses the direction.
                if (IORDER(j) < 0) {
                    if (IPOLAR(k) % 2 == 0)
                        t = -t;
                    if (!(t >= 0.0))
                        continue;
                }
                // With nothing in use a is 0 and the longest scaled column wins. As soon as a
                // column with a part in the used rows appears, the choice switches to the largest
                // b/a, which favours columns far from dependent on those in use.
                if (a == 0.0 && !ratio_open) {
                    const double score = b * std::fabs(CSCALE(k));
                    if (score > best) {
                        best = score;
                        c = j;
                        by_ratio = false;
                    }
                } else {
                    if (!ratio_open) {
                        ratio_open = true;
                        best_below = best_above = 0.0;
                    }
                    // Compares b/a with the best ratio by cross-multiplication, so a zero a needs
                    // no division, and the square roots keep the products in range. If the best
                    // has b = 2, a = 1, a column with b = 3, a = 4 loses, as 1.73 < 2.83. Ties go
                    // to the later column.
                    if (std::sqrt(b) * std::sqrt(best_above) >= std::sqrt(a) * std::sqrt(best_below)) {
                        best_below = b;
                        best_above = a;
                        c = j;
                        by_ratio = true;
                    }
                }
            }
            // No remaining variable can lower the residual from its place, or all such columns
            // were turned down; the outer loop then ends normally.
            if (c == 0) {
                if (idebug)
                    PRTIV(0, IORDERp, "(' FOUND NO VARIABLE TO ENTER')", -4);
                break;
            }
            c_last = c;
            if (idebug)
                PRTIV(1, &c, "(' TRY TO BRING IN THIS COL.')", -4);
            // Almost all of the column lies in the rows already used, so it is nearly a
            // combination of the columns in use and its pivot would be close to zero.
            if (by_ratio && best_below <= best_above * rnktol) {
                if (idebug)
                    PRTIV(0, IORDERp, "(' VARIABLE IS DEPENDENT, NOT USED.')", -4);
                GRAD(c) = big;
                continue;
            }
            ++nset;
            // Only arrays indexed by position are swapped; the bounds, scales and polarities stay
            // with the original column number.
            if (nset != c) {
                la::swap(meff, &W(1, nset), 1, &W(1, c), 1);
                std::swap(GRAD(nset), GRAD(c));
                std::swap(IORDER(nset), IORDER(c));
            }
            if (meff > nset) {
                // Clear the new column from the bottom up with neighbouring rows. Row msep+1 is
                // left out because its partner, row msep, carries a different weight; the block
                // after the loop deals with it.
                for (int i = meff; i >= nset + 1; --i)
                    if (i != msep + 1)
                        rotate_rows(i - 1, i, nset, nset + 1);
                if (msep >= nset && msep < meff) {
                    const double t = W(nset, nset) != 0.0 ? wgt * W(msep + 1, nset) / W(nset, nset) : big;
                    // Row msep+1 outweighs the pivot by more than 1/rnktol, so the two rows change
                    // places. Rows past msep are stored without their weight, hence the row moving
                    // up is multiplied by wgt and the one moving down is divided by it.
                    if (std::fabs(t) * rnktol > 1.0) {
                        la::swap(np1 - nset + 1, &W(nset, nset), MDW, &W(msep + 1, nset), MDW);
                        la::scal(np1 - nset + 1, wgt, &W(nset, nset), MDW);
                        la::scal(np1 - nset + 1, 1.0 / wgt, &W(msep + 1, nset), MDW);
                    }
                    rotate_rows(nset, msep + 1, nset, nset + 1);
                }
            }
            // The triangle could not be solved with this pivot. Stepping nset back is enough: the
            // column swap and the rotations stay in place.
            if (W(nset, nset) == 0.0) {
                if (idebug)
                    PRTIV(0, IORDERp, "(' PIVOT IS ZERO, NOT USED.')", -4);
                GRAD(nset) = big;
                --nset;
                continue;
            }
            const int k = std::abs(IORDER(nset));
            // The new variable is last in the triangle, so its trial value needs no back
            // substitution. If its sign contradicts the gradient that selected it, rounding has
            // taken over, and letting it in would push it straight back through its bound.
            const double v = (W(nset, np1) / W(nset, nset)) / std::fabs(CSCALE(k));
            if (IORDER(nset) < 0 && ((GRAD(nset) >= 0.0 && v <= 0.0) || (GRAD(nset) <= 0.0 && v >= 0.0))) {
                if (idebug)
                    PRTIV(0, IORDERp, "(' VARIABLE HAS BAD DIRECTION, NOT USED.')", -4);
                GRAD(nset) = big;
                --nset;
                continue;
            }
            entered = true;
            break;
        }
        if (!entered)
            break;  // normal end

        // Phase 1 moves from the current feasible X towards the new solution and stops at the
        // first bound. Phase 2, entered after a drop, takes the solution of the smaller triangle
        // outright and drops one offending variable per round.
        int phase = 1;
        for (;;) {  // solve, move, drop, until the iterate is feasible
            for (int j = 1; j <= nset; ++j)
                RW(j) = W(j, np1);
            for (int j = nset; j >= 1; --j) {
                RW(j) /= W(j, j);
                // t keeps the value as the triangle sees it for the elimination, while RW(j) is
                // turned to the variable's own direction and into scaled units.
                const double t = RW(j);
                const int k = std::abs(IORDER(j));
                if (IPOLAR(k) % 2 == 0)
                    RW(j) = -RW(j);
                if (j > 1)
                    la::axpy(j - 1, -t, &W(1, j), 1, RWp, 1);
                RW(j) /= std::fabs(CSCALE(k));
            }
            if (idebug) {
                PRTDV(nset, RWp, "(' SOLN. VALUES')", -4);
                PRTIV(nset, IORDERp, "(' COLS. USED')", -4);
            }
            int lower_drop = 0, upper_drop = 0;
            if (phase == 1) {
                // Step fractions lie between 0 and 1, so 2.0 stands for no bound reached. With X =
                // 1, a lower bound of 0 and a target of -1, t1 is 0.5 and the step ends exactly on
                // the bound.
                double a = 2.0, b = 2.0;
                X(nset) = 0.0;
                for (int j = 1; j <= nset; ++j) {
                    double lower, upper;
                    bounds_of(j, lower, upper);
                    double t1 = 2.0, t2 = 2.0;
                    if (RW(j) <= lower)
                        t1 = (X(j) - lower) / (X(j) - RW(j));
                    if (RW(j) >= upper)
                        t2 = (upper - X(j)) / (RW(j) - X(j));
                    if (t1 < a)
                        a = t1, lower_drop = j;
                    if (t2 < b)
                        b = t2, upper_drop = j;
                }
                if (a >= 2.0 && b >= 2.0) {
                    for (int j = 1; j <= nset; ++j)
                        X(j) = RW(j);
                    break;
                }
                const double t = std::min(a, b);
                for (int j = 1; j <= nset; ++j)
                    X(j) += t * (RW(j) - X(j));
                // Keep one of the two positions, with ties going to the lower bound, so that their
                // sum below is the position to drop.
                if (a <= b)
                    upper_drop = 0;
                else
                    lower_drop = 0;
            } else {
                if (nset < 1)
                    break;
                for (int j = 1; j <= nset; ++j)
                    X(j) = RW(j);
                for (int j = 1; j <= nset; ++j) {
                    double lower, upper;
                    bounds_of(j, lower, upper);
                    if (X(j) <= lower) {
                        lower_drop = j;
                        break;
                    }
                    if (X(j) >= upper) {
                        upper_drop = j;
                        break;
                    }
                }
            }
            const int d = lower_drop + upper_drop;
            if (d <= 0 || nset <= 0)
                break;
            int e = IORDER(d);
            const int k = std::abs(e);
            double t = 0.0;
            if (upper_drop != 0) {
                t = BU(k);
                // First time at the upper bound: reflect and shift so that this bound becomes
                // zero. [-2, 5] gets width 7 and BL = -5; on the way back 0 gives -5 and the
                // negative scale turns it into 5.
                if (e > 0) {
                    BU(k) = t - BL(k);
                    BL(k) = -t;
                    e = -e;
                    CSCALE(k) = -CSCALE(k);
                    for (int i = 1; i <= d; ++i)
                        W(i, d) = -W(i, d);
                } else {
                    // The lower bound is already at zero, so only the parity flips. Going from odd
                    // to even moves BU times the column off the right-hand side; a later flip puts
                    // it back.
                    IPOLAR(k) += 1;
                    if (IPOLAR(k) % 2 == 0)
                        t = -t;
                }
            } else if (e < 0) {
                t = 0.0;
            } else {
                t = -BL(k);
                BU(k) -= BL(k);
                e = -e;
            }
            la::axpy(d, t, &W(1, d), 1, &W(1, np1), 1);
            // The dropped column is parked in RW, which the next round recomputes, while the
            // columns behind it move one place left. Each of those then has one entry below the
            // diagonal, and the rotations that follow clear it.
            for (int i = 1; i <= d; ++i)
                RW(i) = W(i, d);
            for (int j = d + 1; j <= nset; ++j) {
                IORDER(j - 1) = IORDER(j);
                X(j - 1) = X(j);
                for (int i = 1; i <= j; ++i)
                    W(i, j - 1) = W(i, j);
            }
            IORDER(nset) = e;
            for (int i = 1; i <= meff; ++i)
                W(i, nset) = i <= d ? RW(i) : 0.0;
            --nset;
            for (int i = d; i <= nset; ++i) {
                if (i != msep) {
                    rotate_rows(i, i + 1, i, i + 1);
                    continue;
                }
                // Rows msep and msep+1 differ in weight, so the pivot for row msep is the column
                // with the largest scaled entry there. The swapped-in column may reach further
                // down than one row, so the rest of the triangle is rebuilt in full instead of by
                // one rotation per column.
                int pick = 0;
                double largest = 0.0;
                for (int j = i; j <= nset; ++j) {
                    const double v = std::fabs(W(i, j) * CSCALE(std::abs(IORDER(j))));
                    if (v > largest)
                        largest = v, pick = j;
                }
                if (pick == 0)
                    pick = c_last;
                if (pick != i && pick >= 1 && pick <= NCOLS) {
                    la::swap(meff, &W(1, i), 1, &W(1, pick), 1);
                    std::swap(GRAD(i), GRAD(pick));
                    std::swap(X(i), X(pick));
                    std::swap(IORDER(i), IORDER(pick));
                }
                for (int j = i; j <= nset; ++j)
                    for (int r = j + 1; r <= meff; ++r)
                        rotate_rows(j, r, j, j + 1);
                break;
            }
            phase = 2;
        }
    }

    // Result in the caller's coordinates.
    for (int j = 1; j <= nset; ++j)
        RW(j) = X(j);
    for (int j = 1; j <= NCOLS; ++j)
        X(j) = 0.0;
    for (int j = 1; j <= nset; ++j) {
        const int k = std::abs(IORDER(j));
        X(k) = RW(j) * std::fabs(CSCALE(k));
    }
    // Polarity, shift and reflection are undone in the reverse of the order in which they were
    // applied. For [-4, -1], stored as BL = 1 and BU = 3, a variable resting at 0 ends at -1, or
    // at -4 if its polarity is even. Unused variables thus land on their bounds.
    for (int j = 1; j <= NCOLS; ++j)
        if (IPOLAR(j) % 2 == 0)
            X(j) = BU(j) - X(j);
    for (int j = 1; j <= NCOLS; ++j)
        if (IORDER(j) < 0)
            X(-IORDER(j)) = BL(-IORDER(j)) + X(-IORDER(j));
    for (int j = 1; j <= NCOLS; ++j)
        if (CSCALE(j) < 0.0)
            X(j) = -X(j);
    // Rows past msep were kept without their weight, so it is applied before the norm is taken.
    if (meff - msep > 0)
        la::scal(meff - msep, wgt, &W(msep + 1, np1), 1);
    const int top = std::max(msep, nset);
    // The residual is what the triangle cannot absorb: with msep = 0, nset = 3 and meff = 6 it is
    // the length of rows 4 to 6 of the right-hand side. With no such rows the norm is 0.
    RESNRM = nrm2(meff - top, &W(std::min(top + 1, std::max(meff, 1)), np1));
    // On success this is the number of variables solved for in the triangle, which is 0 when none
    // entered.
    KSTAT = limit ? -22 : nset;
}

}  // namespace zoral
