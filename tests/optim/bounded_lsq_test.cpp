// Bounded linear least squares against problems solvable by hand: the free and the bounded
// solution of a small overdetermined system, bounds met exactly, dependent columns, options and
// input errors, row accumulation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optim/bounded_lsq.h"

namespace {

// E = [[1, 0], [0, 1], [1, 1]], f = (1, 2, 4): free optimum (4/3, 7/3) with |r| = 1/sqrt(3);
// with x2 <= 2 the optimum is (1.5, 2) with |r| = 1/sqrt(2).
std::vector<double> example_w() { return {1, 0, 1, 0, 1, 1, 1, 2, 4}; }

struct CoreRun {
    std::vector<double> x, bl, bu;
    std::vector<int> iorder, ipolar;
    double resnrm = -1;
    int kstat = 99;
};

CoreRun core(std::vector<double> w, int mrows, int ncols, std::vector<int> ind, std::vector<double> bl,
             std::vector<double> bu, std::vector<int> iopt, std::vector<double> x_extra = {})
{
    CoreRun r;
    r.x.assign(ncols, -5.0);
    r.x.insert(r.x.end(), x_extra.begin(), x_extra.end());
    r.bl = std::move(bl);
    r.bu = std::move(bu);
    std::vector<double> rw(ncols), grad(ncols), cscale(ncols, 1.0);
    r.iorder.resize(ncols);
    for (int j = 0; j < ncols; ++j)
        r.iorder[j] = j + 1;
    r.ipolar.assign(ncols, 1);
    zoral::DBOLSM(w.data(), mrows, mrows, ncols, r.bl.data(), r.bu.data(), ind.data(), iopt, r.x, r.resnrm, r.kstat,
                  rw.data(), grad.data(), cscale.data(), r.iorder.data(), r.ipolar.data());
    return r;
}

TEST(BoundedLsqCore, FreeAndBoundedSolutions)
{
    const CoreRun free = core(example_w(), 3, 2, {4, 4}, {0, 0}, {0, 0}, {99});
    EXPECT_EQ(free.kstat, 2);
    EXPECT_NEAR(free.x[0], 4.0 / 3.0, 1e-14);
    EXPECT_NEAR(free.x[1], 7.0 / 3.0, 1e-14);
    EXPECT_NEAR(free.resnrm, 1.0 / std::sqrt(3.0), 1e-14);

    const CoreRun upper = core(example_w(), 3, 2, {4, 2}, {0, 0}, {0, 2.0}, {99});
    EXPECT_EQ(upper.kstat, 1);
    EXPECT_NEAR(upper.x[0], 1.5, 1e-14);
    EXPECT_EQ(upper.x[1], 2.0);
    EXPECT_NEAR(upper.resnrm, 1.0 / std::sqrt(2.0), 1e-14);

    // Both variables in [0, 1]: the optimum (1, 1) sits on both upper bounds.
    const CoreRun box = core(example_w(), 3, 2, {3, 3}, {0, 0}, {1, 1}, {99});
    EXPECT_EQ(box.x[0], 1.0);
    EXPECT_EQ(box.x[1], 1.0);
    EXPECT_NEAR(box.resnrm, std::sqrt(0 + 1 + 4.0), 1e-14);
    EXPECT_EQ(box.kstat, 0);

    // x2 fixed at 0.5 by equal bounds moves the best x1 to 2.25; a lower bound 2.5 holds it there.
    const CoreRun fixed = core(example_w(), 3, 2, {1, 3}, {2.0, 0.5}, {0, 0.5}, {99});
    EXPECT_NEAR(fixed.x[0], 2.25, 1e-14);
    EXPECT_EQ(fixed.x[1], 0.5);
    const CoreRun low = core(example_w(), 3, 2, {1, 3}, {2.5, 0.5}, {0, 0.5}, {99});
    EXPECT_EQ(low.x[0], 2.5);
    EXPECT_EQ(low.x[1], 0.5);
}

// A tall system reduced to a triangle first (option 5: factor X(NCOLS+1) = 1 > NCOLS/MROWS) and
// the same system through the caller's column scales (DBOLS option 4) give the same solution.
TEST(BoundedLsqCore, PretriangularisationAndUserScalingKeepTheSolution)
{
    // Rows (1, t) and right-hand side t^2, t = 0..4: the least-squares line is -2 + 4 t.
    std::vector<double> w(5 * 3);
    for (int i = 0; i < 5; ++i)
        w[i] = 1, w[i + 5] = i, w[i + 10] = i * i;
    const CoreRun pre = core(w, 5, 2, {4, 4}, {0, 0}, {0, 0}, {5, 1, 99}, {1.0});
    EXPECT_EQ(pre.kstat, 2);
    EXPECT_NEAR(pre.x[0], -2.0, 1e-13);
    EXPECT_NEAR(pre.x[1], 4.0, 1e-13);
    EXPECT_NEAR(pre.resnrm, std::sqrt(4 + 1 + 4 + 1 + 4.0), 1e-12);

    std::vector<double> x(2 + 2, 0.0), rw(10), bl(2), bu(2);
    x[2] = 0.5, x[3] = 8.0;  // the caller's scale factors, at offset 1 past NCOLS
    std::vector<int> iw(4), ind{4, 4}, iopt{4, 1, 99};
    int mrows = 5, kstat = 0;
    double resnrm = 0;
    zoral::DBOLS(w.data(), 5, mrows, 2, bl.data(), bu.data(), ind.data(), iopt, x, resnrm, kstat, rw.data(), iw.data());
    EXPECT_EQ(kstat, 2);
    EXPECT_NEAR(x[0], -2.0, 1e-13);
    EXPECT_NEAR(x[1], 4.0, 1e-13);
    std::vector<double> bad{0, 0, 1.0, -1.0};
    std::vector<int> iopt2{4, 1, 99};
    testing::internal::CaptureStdout();
    zoral::DBOLS(w.data(), 5, mrows, 2, bl.data(), bu.data(), ind.data(), iopt2, bad, resnrm, kstat, rw.data(),
                 iw.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(kstat, -9);
}

TEST(BoundedLsqCore, FreeVariableBoundsAreInfiniteAfterwards)
{
    const CoreRun r = core(example_w(), 3, 2, {4, 4}, {0, 0}, {0, 0}, {99});
    EXPECT_EQ(r.bl[0], -1.7976931348623157E+308);
    EXPECT_EQ(r.bu[0], 1.7976931348623157E+308);
}

TEST(BoundedLsqCore, DependentColumnIsLeftOut)
{
    // Two identical columns: only one enters the basis; the fit is still the best possible.
    std::vector<double> w{1, 2, 3, 1, 2, 3, 2, 4, 6};
    const CoreRun r = core(w, 3, 2, {4, 4}, {0, 0}, {0, 0}, {99});
    EXPECT_EQ(r.kstat, 1);
    EXPECT_NEAR(r.x[0] + r.x[1], 2.0, 1e-13);
    EXPECT_NEAR(r.resnrm, 0.0, 1e-13);
}

TEST(BoundedLsqCore, OptionsAndInputErrors)
{
    struct Case {
        const char* what;
        std::vector<int> iopt;
        std::vector<int> ind;
        double bl1, bu1;
        int kstat;
    };
    const Case cases[] = {
        {"-99 skips one entry", {-99, 99}, {4, 4}, 0, 0, 2},
        {"debug option takes one entry", {-7, 99}, {4, 4}, 0, 0, 2},
        {"negative codes are not validated", {-4, 0, 99}, {4, 4}, 0, 0, 2},
        {"ITMAX 0", {4, 0, 99}, {4, 4}, 0, 0, -28},
        {"undefined code", {8, 99}, {4, 4}, 0, 0, -23},
        {"list without 99", {-4, 0}, {4, 4}, 0, 0, -23},
        {"jump back to itself", {1, 1, 99}, {4, 4}, 0, 0, -23},
        {"jump past the list", {1, 9, 99}, {4, 4}, 0, 0, -23},
        {"jump forward", {1, 4, 8, 99}, {4, 4}, 0, 0, 2},
        {"offset 0 for option 2", {2, 0, 99}, {4, 4}, 0, 0, -24},
        {"offset past X for option 5", {5, 3, 99}, {4, 4}, 0, 0, -29},
        {"bad indicator", {99}, {4, 5}, 0, 0, -34},
        {"crossed bounds", {99}, {3, 4}, 2, 1, -35},
        {"equal bounds", {99}, {3, 4}, 1, 1, 1},
        {"ITMAX 1 with a column entering", {4, 1, 99}, {4, 4}, 0, 0, -22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoreRun r = core(example_w(), 3, 2, c.ind, {c.bl1, 0}, {c.bu1, 0}, c.iopt);
        EXPECT_EQ(r.kstat, c.kstat);
        if (c.kstat < -22) {
            EXPECT_EQ(r.x[0], -5.0);  // refused before anything changed
        }
    }
    // Option 6 with a negative code still checks the current separator and weight.
    const CoreRun w = core(example_w(), 3, 2, {4, 4}, {0, 0}, {0, 0}, {-6, 1, 5, 99}, {1.0});
    EXPECT_EQ(w.kstat, 2);
    const CoreRun bad = core(example_w(), 3, 2, {4, 4}, {0, 0}, {0, 0}, {6, 1, 5, 99}, {1.0});
    EXPECT_EQ(bad.kstat, -38);
}

struct DbolsRun {
    std::vector<double> x;
    double resnrm = -1;
    int kstat = 99, mrows = 0;
};

DbolsRun dbols(std::vector<double>& w, int mdw, int mrows, std::vector<int> ind, std::vector<double> bl,
               std::vector<double> bu, std::vector<int>& iopt)
{
    DbolsRun r;
    const int ncols = static_cast<int>(ind.size());
    r.x.assign(ncols, 0.0);
    r.mrows = mrows;
    std::vector<double> rw(5 * ncols);
    std::vector<int> iw(2 * ncols);
    zoral::DBOLS(w.data(), mdw, r.mrows, ncols, bl.data(), bu.data(), ind.data(), iopt, r.x, r.resnrm, r.kstat,
                 rw.data(), iw.data());
    return r;
}

TEST(BoundedLsq, SolvesWithScaling)
{
    for (int iscale : {1, 2, 3}) {
        SCOPED_TRACE(iscale);
        std::vector<double> w = example_w();
        std::vector<int> iopt{3, iscale, 99};
        const DbolsRun r = dbols(w, 3, 3, {4, 2}, {0, 0}, {0, 2}, iopt);
        EXPECT_EQ(r.kstat, 1);
        EXPECT_NEAR(r.x[0], 1.5, 1e-14);
        EXPECT_EQ(r.x[1], 2.0);
        EXPECT_NEAR(r.resnrm, 1.0 / std::sqrt(2.0), 1e-14);
    }
    std::vector<double> w = example_w();
    std::vector<int> iopt{7, 99};
    const DbolsRun r = dbols(w, 3, 3, {4, 4}, {0, 0}, {0, 0}, iopt);
    EXPECT_EQ(r.kstat, 2);
    EXPECT_NEAR(r.resnrm, 1.0 / std::sqrt(3.0), 1e-14);
}

TEST(BoundedLsq, InputErrors)
{
    struct Case {
        const char* what;
        std::vector<int> iopt;
        std::vector<int> ind;
        int mdw;
        int kstat;
    };
    const Case cases[] = {
        {"MDW 0", {99}, {4, 4}, 0, -2},
        {"IND 5", {99}, {4, 5}, 3, -4},
        {"key 0", {0, 99}, {4, 4}, 3, -6},
        {"ISCALE 4", {3, 4, 99}, {4, 4}, 3, -7},
        {"no 99", {3, 1}, {4, 4}, 3, -6},
        {"jump to itself", {6, 1, 99}, {4, 4}, 3, -6},
        {"IOPT declared too short", {2, 3, 3, 2, 2, 10, 4, 1, 99}, {4, 4}, 3, -17},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> w = example_w();
        std::vector<int> iopt = c.iopt;
        EXPECT_EQ(dbols(w, c.mdw, 3, c.ind, {0, 0}, {0, 0}, iopt).kstat, c.kstat);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" DBOLS(). THE OPTION NUMBER=(I1) IS NOT DEFINED.\n ERROR NUMBER =     6"), std::string::npos);
    // After every error the next call is a first call again: a good call solves.
    std::vector<double> w = example_w();
    std::vector<int> iopt{99};
    EXPECT_EQ(dbols(w, 3, 3, {4, 4}, {0, 0}, {0, 0}, iopt).kstat, 2);
}

// Rows fed in blocks are reduced to a triangle of NCOLS + 1 rows; solving that gives the answer
// of the whole system.
TEST(BoundedLsq, AccumulatesRowsInBlocks)
{
    const int mdw = 5, ncols = 2;  // room for the triangle (3 rows) plus a block of 2
    std::vector<double> w(mdw * 3, 0.0);
    auto put = [&](int row, double e1, double e2, double f) {
        w[row - 1] = e1, w[row - 1 + mdw] = e2, w[row - 1 + 2 * mdw] = f;
    };
    std::vector<int> iopt{1, 1, 0, 2, 99};
    put(1, 1, 0, 1);
    put(2, 0, 1, 2);
    DbolsRun r = dbols(w, mdw, 0, {4, 4}, {0, 0}, {0, 0}, iopt);
    EXPECT_EQ(r.kstat, 0);
    EXPECT_EQ(r.mrows, 2);
    EXPECT_EQ(iopt[2], 3);
    iopt[1] = 2;  // last block
    iopt[3] = 1;
    put(3, 1, 1, 4);
    r = dbols(w, mdw, r.mrows, {4, 4}, {0, 0}, {0, 0}, iopt);
    EXPECT_EQ(r.mrows, 3);
    EXPECT_EQ(iopt[2], 4);
    std::vector<int> solve{99};
    r = dbols(w, mdw, 3, {4, 4}, {0, 0}, {0, 0}, solve);
    EXPECT_EQ(r.kstat, ncols);
    EXPECT_NEAR(r.x[0], 4.0 / 3.0, 1e-14);
    EXPECT_NEAR(r.x[1], 7.0 / 3.0, 1e-14);
    EXPECT_NEAR(r.resnrm, 1.0 / std::sqrt(3.0), 1e-14);
}

struct DboclsRun {
    std::vector<double> x, bl, bu;
    double cnsnrm = -7, resnrm = -1;
    int kstat = 99;
};

// The example system with one constraint row g = x1 + x2 and its bounds (IND(3), BL(3), BU(3)).
DboclsRun dbocls(int ind3, double bl3, double bu3, std::vector<int> iopt, std::vector<int> ind12 = {4, 4})
{
    const int mdw = 4, mcon = 1, ncols = 2;
    std::vector<double> w(mdw * (ncols + mcon + 1), 0.0);
    auto W = [&](int i, int j) -> double& { return w[(i - 1) + (j - 1) * mdw]; };
    W(1, 1) = 1, W(1, 2) = 1;
    const std::vector<double> ex = example_w();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            W(i + 1, j) = ex[(i - 1) + (j - 1) * 3];
    DboclsRun r;
    r.x.assign(2 * (ncols + mcon) + 2 + ncols, 0.0);
    r.bl = {0, 0, bl3};
    r.bu = {1, 1, bu3};
    std::vector<int> ind{ind12[0], ind12[1], ind3};
    int mrows = 3;
    std::vector<double> rw(6 * ncols + 5 * mcon);
    std::vector<int> iw(2 * (ncols + mcon));
    zoral::DBOCLS(w.data(), mdw, mcon, mrows, ncols, r.bl.data(), r.bu.data(), ind.data(), iopt, r.x, r.cnsnrm,
                  r.resnrm, r.kstat, rw.data(), iw.data());
    return r;
}

TEST(BoundedConstrainedLsq, EqualityConstraint)
{
    // x1 + x2 = 3 fixes the third residual at -1; the rest is met exactly at (1, 2).
    for (const std::vector<int>& iopt : {std::vector<int>{99}, {8, 9, 99}, {6, 0, -8, -9, 99}, {3, 2, 99}}) {
        const DboclsRun r = dbocls(3, 3.0, 3.0, iopt);
        EXPECT_EQ(r.kstat, 0);
        EXPECT_NEAR(r.x[0], 1.0, 1e-6);
        EXPECT_NEAR(r.x[1], 2.0, 1e-6);
        EXPECT_NEAR(r.x[2], 3.0, 1e-6);
        EXPECT_NEAR(r.resnrm, 1.0, 1e-6);
    }
    // An inequality that is not active leaves the free solution; one that cuts it holds at its bound.
    const DboclsRun loose = dbocls(2, 0.0, 10.0, {99});
    EXPECT_NEAR(loose.x[0], 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(loose.x[1], 7.0 / 3.0, 1e-6);
    EXPECT_NEAR(loose.resnrm, 1.0 / std::sqrt(3.0), 1e-6);
    const DboclsRun cut = dbocls(2, 0.0, 3.0, {99});
    EXPECT_NEAR(cut.x[0] + cut.x[1], 3.0, 1e-6);
    EXPECT_NEAR(cut.resnrm, 1.0, 1e-6);
}

TEST(BoundedConstrainedLsq, UnreachableConstraintBoundIsWidened)
{
    // 0 <= x1, x2 <= 1 (IND 3) cannot give x1 + x2 = 5: the bounds of g widen to the reachable 2.
    const DboclsRun r = dbocls(3, 5.0, 5.0, {99}, {3, 3});
    EXPECT_EQ(r.kstat, 0);
    EXPECT_NEAR(r.bl[2], 2.0, 1e-6);
    EXPECT_NEAR(r.x[0], 1.0, 1e-6);
    EXPECT_NEAR(r.x[1], 1.0, 1e-6);
}

TEST(BoundedConstrainedLsq, OptionErrors)
{
    struct Case {
        const char* what;
        std::vector<int> iopt;
        int kstat;
    };
    const Case cases[] = {{"ISCALE 4", {3, 4, 99}, -48},
                          {"scaling offset 0", {4, 0, 99}, -49},
                          {"key 10", {10, 99}, -51},
                          {"no 99", {6, 0}, -51},
                          {"jump to itself", {7, 1, 99}, -51}};
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dbocls(3, 3.0, 3.0, c.iopt).kstat, c.kstat);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dbocls(3, 3.0, 3.0, {99}).kstat, 0);  // the next call starts afresh
}

}  // namespace
