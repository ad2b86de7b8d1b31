// dbocls.cpp — DBOCLS: bounds on linear constraint values by the weighting method — the
// constraint values become bounded unknowns, G x - y = 0 keeps full weight and the least-squares
// rows a small one — after reducing the least-squares rows to a triangle and widening
// constraint bounds that no feasible x could reach.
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

// Solves bounded least squares with bounds on G x by making the constraint values y extra unknowns
// and passing a larger, purely bounded problem to DBOLS. The first call checks the input and reads
// the options; the rows of [E f] are then reduced to a triangle, constraint bounds are widened to
// reachable values, and the least-squares rows are scaled down so that G x - y = 0 dominates. The
// settings persist in g_dbocls between calls, because with option 1 the caller returns once per
// block of rows. This shared state, like the BOLSWT block, allows one problem at a time.
struct DboclsState {
    int first = 0;  // 0: the next call checks its input and reads the options; 1: accumulating
    int iscale = 1;
    bool accumulate = false, project = true, pretriangularise = true;
    int option1 = 0, sublist = 0;
};
DboclsState g_dbocls;

}  // namespace

void DBOCLS(double* Wp, int MDW, int MCON, int& MROWS, int NCOLS, double* BL, double* BU, const int* IND,
            std::span<int> IOPT, std::span<double> X, double& CNSNRM, double& RESNRM, int& KSTAT, double* RW, int* IW)
{
    DboclsState& st = g_dbocls;
    // Indices are 1-based and column-major: W(2, 3) is Wp[1 + 2 * MDW].
    auto W = [&](int i, int j) -> double& { return Wp[(i - 1) + static_cast<long>(j - 1) * MDW]; };
    const int len = static_cast<int>(IOPT.size());
    auto opt = [&](int pos) -> int& { return IOPT[static_cast<std::size_t>(pos) - 1]; };
    auto error = [&](int number, const std::string& text, int ni, int i1, int i2, int nr, double r1, double r2) {
        MSGVAL(text, static_cast<int>(text.size()), number, 1, ni, i1, i2, nr, r1, r2);
        // A negative status already set is kept, so the first error wins. Clearing first makes the
        // next call start over with its checks and options.
        if (KSTAT >= 0)
            KSTAT = -number;
        st.first = 0;
    };
    const int nall = NCOLS + MCON;
    const std::string undefined = "DBOCLS(). THE OPTION NUMBER=(I1) IS NOT DEFINED.";

    KSTAT = 0;
    // Skipped while blocks are being accumulated, so options changed between blocks have no
    // effect, apart from the entries of option 1 that are read on each call.
    if (st.first == 0) {
        if (MDW <= 0)
            return error(53, "DBOCLS(). MDW=(I1) MUST BE POSITIVE.", 1, MDW, 0, 0, 0, 0);
        if (MCON < 0)
            return error(54, "DBOCLS(). MCON=(I1) MUST BE NONNEGATIVE.", 1, MCON, 0, 0, 0, 0);
        if (NCOLS <= 0)
            return error(55, "DBOCLS(). NCOLS=(I1) THE NO. OF VARIABLES MUST BE POSITIVE.", 1, NCOLS, 0, 0, 0, 0);
        for (int j = 1; j <= nall; ++j)
            if (IND[j - 1] < 1 || IND[j - 1] > 4)
                return error(56, "DBOCLS(). FOR J=(I1), IND(J)=(I2) MUST BE 1-4.", 2, j, IND[j - 1], 0, 0, 0);
        for (int j = 1; j <= nall; ++j)
            if (IND[j - 1] == 3 && BL[j - 1] > BU[j - 1])
                return error(57, "DBOCLS(). FOR J=(I1), BOUND BL(J)=(R1) IS .GT. BU(J)=(R2).", 1, j, 0, 2, BL[j - 1],
                             BU[j - 1]);

        st = DboclsState{};
        st.first = 1;
        // X holds nall solution values, nall scale factors and the two numbers for DBOLSM: with
        // NCOLS=3 and MCON=2 that is 12. Option 4 adds NCOLS for the caller's factors, giving 15.
        int nxreq = 2 * nall + 2;
        bool check_sizes = false;
        int sizes[8] = {};
        auto stop = [&](auto&&... a) {
            error(a...);
            return OptionStep::refuse();
        };
        const OptionWalk walk = walk_option_list(len, 1, [&](int p) -> OptionStep {
            const int key = opt(p);
            const int code = std::abs(key);
            if (code == 99)  // -99 ends the list too, with the same settings
                return OptionStep::end();
            if (code < 1 || code > 9)
                return stop(51, undefined, 1, code, 0, 0, 0, 0);
            // Entries per option, key included. The whole entry must fit the list before its
            // values are read.
            const int entries = code == 1 ? 4 : code == 2 ? 8 : code >= 8 ? 1 : 2;
            if (p + entries - 1 > len)
                return stop(51, undefined, 1, code, 0, 0, 0, 0);
            // A negative key switches its option off, but its values still have to be stepped
            // over.
            if (key < 0)
                return OptionStep::go(p + entries);
            switch (code) {
            case 1:
                st.accumulate = true;
                st.option1 = p;
                // Starts the accumulation: the flag says more blocks follow, and the first free
                // row is the one after the MCON constraint rows.
                opt(p + 1) = 1;
                opt(p + 2) = MCON + 1;
                break;
            case 2:
                check_sizes = true;
                for (int k = 1; k <= 7; ++k)
                    sizes[k] = opt(p + k);
                break;
            case 3:
                st.iscale = opt(p + 1);
                if (st.iscale < 1 || st.iscale > 3)
                    return stop(48, "DBOCLS(). ISCALE OPTION=(I1) MUST BE 1-3.", 1, st.iscale, 0, 0, 0, 0);
                break;
            case 4: {
                const int k = opt(p + 1);
                // k is an offset past X(NCOLS), so the factors occupy X(NCOLS+k) to
                // X(NCOLS+k+NCOLS-1), and the last of them must lie inside X.
                if (k < 1 || NCOLS + k + NCOLS - 1 > static_cast<int>(X.size()))
                    return stop(49,
                                "DBOCLS(). OFFSET PAST X(NCOLS) (I1) FOR USER-PROVIDED COLUMN SCALING MUST BE "
                                "POSITIVE.",
                                1, k, 0, 0, 0, 0);
                for (int j = 1; j <= NCOLS; ++j) {
                    const double f = X[static_cast<std::size_t>(NCOLS + k + j - 2)];
                    // Written as a negated comparison so that NaN is refused too.
                    if (!(f > 0.0))
                        return stop(50,
                                    "DBOCLS(). EACH PROVIDED COL. SCALE FACTOR MUST BE POSITIVE. COMP. (I1)   NOW "
                                    "= (R1).",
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
                break;
            case 7:
                return OptionStep::go(opt(p + 1));
            case 8:
                st.project = false;
                break;
            case 9:
                st.pretriangularise = false;
                break;
            }
            return OptionStep::go(p + entries);
        });
        if (option_walk_lost(walk))
            return error(51, undefined, 1, 0, 0, 0, 0, 0);
        if (walk.end == OptionWalkEnd::refused)
            return;
        const int end_of_list = walk.position;
        // Without option 5 the list passed to the final DBOLS call starts where this walk ended.
        if (st.sublist == 0)
            st.sublist = end_of_list;
        BolswtBlock& shared = BOLSWT();
        // The offsets count past X(nall), as the final call has nall columns; they address X(2
        // nall+1) and X(2 nall+2), which are filled just before that call.
        shared.ifac = nall + 1;
        shared.iwt = nall + 2;
        shared.msep = MCON;
        shared.idbols = 1;
        shared.iuse = 1;
        if (check_sizes) {
            // The projection stores G transposed in the NCOLS rows below the constraints, so with
            // MCON=2, NCOLS=3 and MROWS=1 it needs 5 rows, not 3.
            const int rows = st.accumulate ? MCON + NCOLS + 1
                             : st.project  ? MCON + std::max(MROWS, NCOLS)
                                           : MCON + NCOLS;
            if (sizes[1] < rows)
                return error(41,
                             "DBOCLS(). THE ROW DIMENSION OF W(,)=(I1) MUST BE .GE. THE NUMBEROF EFFECTIVE "
                             "ROWS=(I2).",
                             2, sizes[1], rows, 0, 0, 0);
            if (sizes[2] < nall + 1)
                return error(42, "DBOCLS(). THE COLUMN DIMENSION OF W(,)=(I1) MUST BE .GE. NCOLS+MCON+1=(I2).", 2,
                             sizes[2], nall + 1, 0, 0, 0);
            if (sizes[3] < nall)
                return error(43,
                             "DBOCLS(). THE DIMENSIONS OF THE ARRAYS BL(),BU(), AND IND()=(I1)MUST BE .GE. "
                             "NCOLS+MCON=(I2).",
                             2, sizes[3], nall, 0, 0, 0);
            if (sizes[4] < nxreq)
                return error(44, "DBOCLS(). THE DIMENSION OF X()=(I1) MUST BE .GE. THE REQD. LENGTH=(I2).", 2, sizes[4],
                             nxreq, 0, 0, 0);
            if (sizes[5] < 6 * NCOLS + 5 * MCON)
                return error(45, "DBOCLS(). THE DIMENSION OF RW()=(I1) MUST BE .GE. 6*NCOLS+5*MCON=(I2).", 2, sizes[5],
                             6 * NCOLS + 5 * MCON, 0, 0, 0);
            if (sizes[6] < 2 * nall)
                return error(46, "DBOCLS() THE DIMENSION OF IW()=(I1) MUST BE .GE. 2*NCOLS+2*MCON=(I2).", 2, sizes[6],
                             2 * nall, 0, 0, 0);
            if (sizes[7] < end_of_list + 16)
                return error(47, "DBOCLS(). THE DIMENSION OF IOPT()=(I1) MUST BE .GE. THE REQD. LEN.=(I2).", 2,
                             sizes[7], end_of_list + 16, 0, 0, 0);
        }
        // Checked against the real length of X, whether or not option 2 declared one.
        if (static_cast<int>(X.size()) < nxreq)
            return error(44, "DBOCLS(). THE DIMENSION OF X()=(I1) MUST BE .GE. THE REQD. LENGTH=(I2).", 2,
                         static_cast<int>(X.size()), nxreq, 0, 0, 0);
    }

    int mtot = MROWS;
    if (st.accumulate) {
        const int p = st.option1;
        // The rows held so far follow from the caller's next free row: with MCON=2, a next row of
        // 7 means 7 - 1 - 2 = 4 rows, and a new block of 10 makes mtot 14.
        MROWS = opt(p + 2) - 1 - MCON;
        mtot = MROWS + opt(p + 3);
        if (mtot < 0 || mtot + MCON > MDW)
            return error(52, "DBOCLS(). NO. OF ROWS=(I1) MUST BE .GE. 0 .AND. .LE.MDW-MCON=(I2)", 2, mtot, MDW - MCON,
                         0, 0, 0);
    }
    int mred = MROWS;
    if (st.accumulate || st.pretriangularise) {
        int block[5] = {1, 2, 0, st.accumulate ? mtot : MROWS, 99};
        int rows = 0;
        // The weighting settings are meant for the final solve only, so DBOLSM must not read them
        // in this step.
        BOLSWT().iuse = 0;
        double unused = 0.0;
        // Starting MCON elements further on makes DBOLS see only [E f]; the constraint rows above
        // stay as they are. rows comes back as the number of rows left after the reduction.
        DBOLS(Wp + MCON, MDW, rows, NCOLS, BL, BU, IND, block, X, unused, KSTAT, RW, IW);
        mred = rows;
        if (KSTAT < 0) {
            st.first = 0;
            return;
        }
    }
    if (st.accumulate) {
        const int p = st.option1;
        const bool more = opt(p + 1) == 1;
        // Tells the caller where the next block goes, directly below the reduced rows.
        opt(p + 2) = MCON + mred + 1;
        MROWS = std::min(NCOLS + 1, mtot);
        // st.first stays 1, so the next call continues with these settings. When the caller has
        // changed the flag from 1, the code falls through and solves.
        if (more)
            return;
    }

    const int rhs = nall + 1;
    // f moves to the last column before columns NCOLS+1 to nall are overwritten for the constraint
    // unknowns. With MCON=0 both columns are the same.
    for (int i = MCON + 1; i <= MCON + mred; ++i)
        W(i, rhs) = W(i, NCOLS + 1);
    if (MCON > 0) {
        // Writes the part -y of G x - y = 0 with a zero right side: for NCOLS=3 and MCON=2, W(1,4)
        // and W(2,5) become -1.
        auto constraint_identity = [&] {
            for (int i = 1; i <= MCON; ++i) {
                for (int j = NCOLS + 1; j <= rhs; ++j)
                    W(i, j) = 0.0;
                W(i, NCOLS + i) = -1.0;
            }
        };
        if (st.project) {
            // The following solve works in the constraint rows of W, so G is saved as its
            // transpose below them. Only columns past NCOLS are used, which leaves E alone, and f
            // has already been moved.
            for (int i = 1; i <= MCON; ++i)
                for (int j = 1; j <= NCOLS; ++j)
                    W(MCON + j, NCOLS + i) = W(i, j);
            constraint_identity();
            BOLSWT().iuse = 0;
            int end[1] = {99};
            int scratch = 0;
            int rows = MCON;
            // Looks for x and y within their bounds that bring G x closest to y. The work array
            // starts at RW + NCOLS because the first NCOLS entries hold the factors of option 4;
            // this is why RW needs 6 NCOLS + 5 MCON numbers.
            DBOLS(Wp, MDW, rows, nall, BL, BU, IND, end, X, CNSNRM, scratch, RW + NCOLS, IW);
            for (int j = NCOLS + 1; j <= nall; ++j) {
                if (IND[j - 1] >= 4)
                    continue;
                // t is the constraint value at the x just found. If the bounds are 5 to 8 and t is
                // 3, the lower bound becomes 3; a t inside the bounds changes nothing. BL and BU
                // are the caller's arrays, so the caller sees the widened values.
                const double t = la::dot(NCOLS, &W(MCON + 1, j), 1, X.data(), 1);
                if (IND[j - 1] == 1 || IND[j - 1] == 3)
                    BL[j - 1] = std::min(BL[j - 1], t);
                if (IND[j - 1] == 2 || IND[j - 1] == 3)
                    BU[j - 1] = std::max(BU[j - 1], t);
            }
            // Brings G back from the saved transpose; this must happen before the loop below
            // clears that area.
            for (int i = 1; i <= MCON; ++i)
                for (int j = 1; j <= NCOLS; ++j)
                    W(i, j) = W(MCON + j, NCOLS + i);
        }
        // The least-squares rows do not depend on y, so their entries in the constraint columns
        // are zero.
        for (int i = MCON + 1; i <= MCON + mred; ++i)
            for (int j = NCOLS + 1; j <= nall; ++j)
                W(i, j) = 0.0;
        constraint_identity();
    }

    auto xs = [&](int k) -> double& { return X[static_cast<std::size_t>(k) - 1]; };
    double tcmax = 0.0, tlmax = 0.0;
    for (int j = 1; j <= NCOLS; ++j) {
        // t1 sums the constraint part of the column and t2 the least-squares part. The default
        // factor is the reciprocal of their sum, and a zero column gets 1 to avoid a division by
        // zero.
        double t1 = 0.0, t2 = 0.0;
        for (int i = 1; i <= MCON; ++i)
            t1 += std::fabs(W(i, j));
        for (int i = MCON + 1; i <= MCON + mred; ++i)
            t2 += std::fabs(W(i, j));
        double t = t1 + t2;
        if (t == 0.0)
            t = 1.0;
        xs(nall + j) = 1.0 / t;
        // The maxima are collected for every scaling choice, since the weight below depends on
        // them.
        tcmax = std::max(tcmax, t1);
        tlmax = std::max(tlmax, t2);
        switch (st.iscale) {
        case 2: {
            const double norm = la::nrm2(MCON + mred, &W(1, j), 1);
            xs(nall + j) = norm != 0.0 ? 1.0 / norm : 1.0;
            break;
        }
        case 3:
            xs(nall + j) = 1.0;
            break;
        case 4:
            xs(nall + j) = RW[j - 1];
            break;
        default:
            break;
        }
    }
    for (int j = NCOLS + 1; j <= nall; ++j)
        xs(nall + j) = 1.0;

    // The weight is the square root of the machine precision times tcmax / tlmax. With about
    // 1.5e-8, tcmax=10 and tlmax=1000 it is 1.5e-10, so the largest least-squares column sum drops
    // to 1.5e-7 against 10 for the constraints. A zero maximum is left out of the formula.
    double w = std::sqrt(D1MACH(4));
    if (tlmax > 0.0)
        w /= tlmax;
    if (tcmax > 0.0)
        w *= tcmax;
    for (int i = MCON + 1; i <= MCON + mred; ++i) {
        for (int j = 1; j <= NCOLS; ++j)
            W(i, j) *= w;
        W(i, rhs) *= w;
    }
    // These are the two values that DBOLSM finds through ifac and iwt; the second is the
    // reciprocal of the weight applied above.
    xs(2 * nall + 1) = 0.0;
    xs(2 * nall + 2) = 1.0 / w;
    // Switched on again after the preparatory solves, directly before the one solve that uses it.
    BOLSWT().iuse = 1;

    std::span<int> sublist;
    // A position outside the list gives an empty option span instead of a read past its end.
    if (st.sublist >= 1 && st.sublist <= len)
        sublist = IOPT.subspan(static_cast<std::size_t>(st.sublist) - 1);
    int rows = mred + MCON;
    DBOLS(Wp, MDW, rows, nall, BL, BU, IND, sublist, X, RESNRM, KSTAT, RW, IW);
    // DBOLS returns the size of its basis on success, while callers of this routine get 0; errors
    // pass through unchanged.
    if (KSTAT >= 0)
        KSTAT = 0;
    // The problem is finished, so the next call checks its input and reads its options anew.
    st.first = 0;
}

}  // namespace zoral
