// dbols.cpp — DBOLS: input checks, options and column scaling around the bounded least-squares
// core, and the accumulation of blocks of rows into an upper triangle by plane rotations.
// Algorithm: R. J. Hanson, "Linear least squares with bounds and linear constraints", SIAM J. Sci.
// Stat. Comput. 7 (1986) 826-834; the plane rotations as in C. L. Lawson and R. J. Hanson,
// "Solving Least Squares Problems" (Prentice-Hall, 1974).
#include <algorithm>
#include <cmath>
#include <string>

#include "optim/bounded_lsq.h"
#include "optim/lsq_support.h"
#include "optim/option_list.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

// Retained between calls: the next call accumulates (1), solves (2) or starts afresh (0).
struct DbolsState {
    int mode = 0;
    int option1 = 0;  // 1-based position of option 1 in IOPT
    // 1 scales a column by its largest entry, 2 by its Euclidean length, 3 leaves it unscaled and
    // 4 uses the caller's factors; other values act like 3.
    int iscale = 0;
    int sublist = 0;  // 1-based position where the core's option list starts
};
// One state serves the whole program, so a run of accumulating calls has to finish before another
// problem is passed in.
DbolsState g_dbols;

}  // namespace

// A call either merges a block of rows into the triangle and returns, or scales the columns and
// hands the problem to DBOLSM. To use both, the caller accumulates up to the last block, then
// calls again with option 1 absent or negated, passing the MROWS it got back.
void DBOLS(double* Wp, int MDW, int& MROWS, int NCOLS, const double* BL, const double* BU, const int* IND,
           std::span<int> IOPT, std::span<double> X, double& RESNRM, int& KSTAT, double* RW, int* IW)
{
    DbolsState& st = g_dbols;
    auto W = [&](int i, int j) -> double& { return Wp[(i - 1) + static_cast<long>(j - 1) * MDW]; };
    const int len = static_cast<int>(IOPT.size());
    auto opt = [&](int pos) -> int& { return IOPT[static_cast<std::size_t>(pos) - 1]; };
    // Clearing mode makes the call after a failure repeat the checks and the option walk, even if
    // this one failed in the middle of an accumulation.
    auto error = [&](int number, const std::string& text, int ni, int i1, int i2, int nr, double r1, double r2) {
        MSGVAL(text, static_cast<int>(text.size()), number, 1, ni, i1, i2, nr, r1, r2);
        KSTAT = -number;
        st.mode = 0;
    };
    const std::string undefined = "DBOLS(). THE OPTION NUMBER=(I1) IS NOT DEFINED.";

    KSTAT = 0;
    // Skipped while more blocks are expected: those calls reuse the position of option 1 found by
    // the first call, so the list must keep its layout between them.
    if (st.mode == 0) {
        if (MDW <= 0)
            return error(2, "DBOLS(). MDW=(I1) MUST BE POSITIVE.", 1, MDW, 0, 0, 0, 0);
        if (NCOLS <= 0)
            return error(3, "DBOLS(). NCOLS=(I1) THE NO. OF VARIABLES MUST BE POSITIVE.", 1, NCOLS, 0, 0, 0, 0);
        for (int j = 1; j <= NCOLS; ++j)
            if (IND[j - 1] < 1 || IND[j - 1] > 4)
                return error(4, "DBOLS(). FOR J=(I1), IND(J)=(I2) MUST BE 1-4.", 2, j, IND[j - 1], 0, 0, 0);
        for (int j = 1; j <= NCOLS; ++j)
            if (IND[j - 1] == 3 && BL[j - 1] > BU[j - 1])
                return error(5, "DBOLS(). FOR J=(I1), BOUND BL(J)=(R1) IS .GT. BU(J)=(R2).", 1, j, 0, 2, BL[j - 1],
                             BU[j - 1]);

        // Solving is the default and option 1 turns it into accumulation. The scaling starts from
        // the shared block; options 3, 4 and 7 replace it in list order, so the last of them
        // stands.
        st.mode = 2;
        st.iscale = BOLSWT().idbols;
        st.sublist = 0;
        int nxreq = NCOLS;
        bool check_sizes = false;
        int sizes[8] = {};
        auto stop = [&](auto&&... a) {
            error(a...);
            return OptionStep::refuse();
        };
        const OptionWalk walk = walk_option_list(len, 1, [&](int p) -> OptionStep {
            const int key = opt(p);
            const int code = std::abs(key);
            if (key == 99)
                return OptionStep::end();
            // Length of the option including its key: option 2 takes 8 entries, the key and seven
            // sizes. Negative keys need it too, because they are skipped by this length.
            const int entries = code == 1 ? 4 : code == 2 ? 8 : code == 7 || code == 99 ? 1 : 2;
            if (code < 1 || (code > 7 && code != 99))
                return stop(6, undefined, 1, code, 0, 0, 0, 0);
            if (p + entries - 1 > len)
                return stop(6, undefined, 1, code, 0, 0, 0, 0);
            if (key < 0)
                return OptionStep::go(p + entries);
            switch (code) {
            case 1:
                st.mode = 1;
                st.option1 = p;
                // A fresh accumulation begins at row 1; later calls find here the row after the
                // triangle, as written back below.
                opt(p + 2) = 1;
                break;
            case 2:
                check_sizes = true;
                for (int k = 1; k <= 7; ++k)
                    sizes[k] = opt(p + k);
                break;
            case 3:
                st.iscale = opt(p + 1);
                if (st.iscale < 1 || st.iscale > 3)
                    return stop(7, "DBOLS(). ISCALE OPTION=(I1) MUST BE 1-3.", 1, st.iscale, 0, 0, 0, 0);
                break;
            case 4: {
                const int k = opt(p + 1);
                // The factors occupy X(NCOLS+k) to X(2*NCOLS+k-1). With NCOLS = 3 and k = 1 these
                // are X(4) to X(6), so X needs 6 entries.
                if (k < 1 || NCOLS + k + NCOLS - 1 > static_cast<int>(X.size()))
                    return stop(8,
                                "DBOLS(). OFFSET PAST X(NCOLS) (I1) FOR USER-PROVIDED COLUMN SCALING MUST BE "
                                "POSITIVE.",
                                1, k, 0, 0, 0, 0);
                for (int j = 1; j <= NCOLS; ++j) {
                    const double f = X[static_cast<std::size_t>(NCOLS + k + j - 2)];
                    if (!(f > 0.0))
                        return stop(9,
                                    "DBOLS(). EACH PROVIDED COL. SCALE FACTOR MUST BE POSITIVE. COMPONENT (I1) "
                                    "NOW = (R1).",
                                    1, j, 0, 1, f, 0);
                    RW[j - 1] = f;
                }
                st.iscale = 4;
                nxreq += NCOLS;
                break;
            }
            case 5:
                st.sublist = opt(p + 1);
                break;
            case 6:
                // The jump target is a position in the whole list, counted from 1, not a distance
                // from here.
                return OptionStep::go(opt(p + 1));
            case 7:
                // Stops DBOLSM from taking its weight, row separator and pretriangularising factor
                // from the shared block, whose content outlives the call.
                BOLSWT().iuse = 0;
                st.iscale = 1;
                break;
            }
            return OptionStep::go(p + entries);
        });
        // A list without its 99, or a jump outside it or round in a circle, is refused.
        if (option_walk_lost(walk))
            return error(6, undefined, 1, 0, 0, 0, 0, 0);
        if (walk.end == OptionWalkEnd::refused)
            return;
        const int end_of_list = walk.position;
        if (st.sublist == 0)
            st.sublist = end_of_list;
        // The sizes are compared only now because the needed lengths of X and IOPT depend on
        // option 4 and on where the list ends, which the walk has to find first.
        if (check_sizes) {
            const int declared_rows = sizes[1], declared_cols = sizes[2], nbnd = sizes[3], nx = sizes[4],
                      nrw = sizes[5], niw = sizes[6], niopt = sizes[7];
            if (declared_rows < MROWS)
                return error(11, "DBOLS(). THE ROW DIMENSION OF W(,)=(I1) MUST BE .GE.THE NUMBER OF ROWS=(I2).", 2,
                             declared_rows, MROWS, 0, 0, 0);
            if (declared_cols < NCOLS + 1)
                return error(12, "DBOLS(). THE COLUMN DIMENSION OF W(,)=(I1) MUST BE .GE. NCOLS+1=(I2).", 2,
                             declared_cols, NCOLS + 1, 0, 0, 0);
            if (nbnd < NCOLS)
                return error(13,
                             "DBOLS(). THE DIMENSIONS OF THE ARRAYS BL(),BU(), AND IND()=(I1) MUST BE .GE. "
                             "NCOLS=(I2).",
                             2, nbnd, NCOLS, 0, 0, 0);
            if (nx < nxreq)
                return error(14, "DBOLS(). THE DIMENSION OF X()=(I1) MUST BE .GE. THE REQD. LENGTH=(I2).", 2, nx, nxreq,
                             0, 0, 0);
            if (nrw < 5 * NCOLS)
                return error(15, "DBOLS(). THE DIMENSION OF RW()=(I1) MUST BE .GE. 5*NCOLS=(I2).", 2, nrw, 5 * NCOLS, 0,
                             0, 0);
            if (niw < 2 * NCOLS)
                return error(16, "DBOLS() THE DIMENSION OF IW()=(I1) MUST BE .GE. 2*NCOLS=(I2).", 2, niw, 2 * NCOLS, 0,
                             0, 0);
            if (niopt < end_of_list)
                return error(17, "DBOLS(). THE DIMENSION OF IOPT()=(I1) MUST BE .GE. THE REQD. LEN.=(I2).", 2, niopt,
                             end_of_list, 0, 0, 0);
        }
    }

    if (st.mode == 1) {
        const int p = st.option1;
        // Rows 1 to MROWS hold the triangle so far and the new block starts right below it. With
        // NCOLS = 2 and a first block of 5 rows, MROWS ends as 3 and the next block goes in from
        // row 4, so MDW must cover 3 rows plus that block.
        MROWS = opt(p + 2) - 1;
        const int mtot = MROWS + opt(p + 3);
        if (mtot < 0 || mtot > MDW)
            return error(10, "DBOLS(). NO. OF ROWS=(I1) MUST BE .GE. 0 .AND. .LE. MDW=(I2).", 2, mtot, MDW, 0, 0, 0);
        const int np1 = NCOLS + 1;
        // The right-hand side in column NCOLS+1 is reduced as well, which packs the residual of
        // the rows seen so far into row NCOLS+1. The old triangle is already zero below its
        // diagonal, so only rows past MROWS need clearing.
        for (int j = 1; j <= std::min(np1, mtot); ++j)
            for (int i = mtot; i >= std::max(MROWS, j) + 1; --i) {
                int r = j;  // the row with the largest entry in column j among j..i-1
                for (int q = j + 1; q <= i - 1; ++q)
                    if (std::fabs(W(q, j)) > std::fabs(W(r, j)))
                        r = q;
                double c = 1.0, s = 0.0;
                la::rotg(W(r, j), W(i, j), c, s);
                if (np1 - j > 0)
                    la::rot(np1 - j, &W(r, j + 1), MDW, &W(i, j + 1), MDW, c, s);
                W(i, j) = 0.0;
            }
        MROWS = std::min(np1, mtot);
        opt(p + 2) = MROWS + 1;
        st.mode = opt(p + 1) == 1 ? 1 : 0;  // any direction flag but "more follow" ends accumulation
        return;
    }
    if (st.mode != 2) {
        st.mode = 0;
        return;
    }

    // Solve: column scales, identity order, unit polarities, copies of the bounds for the core.
    for (int j = 1; j <= NCOLS; ++j) {
        double s = 0.0;
        switch (st.iscale) {
        case 1:
            for (int i = 1; i <= MROWS; ++i)
                s = std::max(s, std::fabs(W(i, j)));
            // A zero column gets factor 1 instead of a division by zero.
            RW[j - 1] = s != 0.0 ? 1.0 / s : 1.0;
            break;
        case 2:
            s = MROWS >= 1 ? la::nrm2(MROWS, &W(1, j), 1) : 0.0;
            RW[j - 1] = s != 0.0 ? 1.0 / s : 1.0;
            break;
        case 4:
            break;  // the caller's factors, copied with the option
        default:
            RW[j - 1] = 1.0;  // 3, or no scaling chosen at all
        }
        IW[j - 1] = j;
        IW[NCOLS + j - 1] = 1;
        // The core overwrites its bounds with shifted and reflected ones, so it gets copies and
        // the caller's BL and BU stay unchanged.
        RW[3 * NCOLS + j - 1] = BL[j - 1];
        RW[4 * NCOLS + j - 1] = BU[j - 1];
    }
    std::span<const int> sublist;
    if (st.sublist >= 1 && st.sublist <= len)
        sublist = std::span<const int>(IOPT).subspan(st.sublist - 1);
    st.mode = 0;
    // RW is split into five parts of NCOLS entries: scales, the core's work vector, gradient,
    // lower bounds and upper bounds. IW holds the order, then the polarities. This is where the
    // minimum lengths 5*NCOLS and 2*NCOLS come from.
    DBOLSM(Wp, MDW, MROWS, NCOLS, RW + 3 * NCOLS, RW + 4 * NCOLS, IND, sublist, X, RESNRM, KSTAT, RW + NCOLS,
           RW + 2 * NCOLS, RW, IW, IW + NCOLS);
}

}  // namespace zoral
