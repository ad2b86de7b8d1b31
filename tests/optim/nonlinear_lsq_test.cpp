// Bounded nonlinear least squares on standard problems with known solutions (Rosenbrock with and
// without a bound, box 3-D, a linear system), its input checks and work sizes, stops by the
// evaluator and by the iteration limit, reverse communication, and the model minimiser's protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "optim/nonlinear_lsq.h"

namespace {

using Residuals = std::function<void(const double* x, double* fjv, int ld)>;  // gradients, then values

// The Jacobian block is column-major with ld rows: column j holds the derivatives by x[j], and
// column n, here 2, holds the residual values. The solver reports the norm of that last column, so
// at (0.5, 0.25) the residuals (0, 0.5) give 0.5.
void rosenbrock(const double* x, double* f, int ld)
{
    f[0 + 2 * ld] = 10 * (x[1] - x[0] * x[0]), f[0] = -20 * x[0], f[0 + ld] = 10;
    f[1 + 2 * ld] = 1 - x[0], f[1] = -1, f[1 + ld] = 0;
}
// Ten residuals in three unknowns, sampled at t = 0.1, 0.2, ..., 1.0. At (1, 10, 1) e1 - e2 equals
// c for every t, so all residuals vanish there.
void box3d(const double* x, double* f, int ld)
{
    // The loop writes ten rows whatever m the caller has in mind, so ld and the buffer must allow
    // for at least ten.
    for (int i = 1; i <= 10; ++i) {
        const double t = i / 10.0, e1 = std::exp(-t * x[0]), e2 = std::exp(-t * x[1]);
        const double c = std::exp(-t) - std::exp(-10 * t);
        f[i - 1 + 3 * ld] = e1 - e2 - x[2] * c;
        f[i - 1] = -t * e1, f[i - 1 + ld] = t * e2, f[i - 1 + 2 * ld] = -c;
    }
}
// The normal equations [[2, 1], [1, 2]] x = (5, 6) give x = (4/3, 7/3), with residuals (1/3, 1/3,
// -1/3) and norm 1/sqrt(3). With x2 held at 2, x1 lies midway between 1 and 2, and the residuals
// (0.5, 0, -0.5) have norm 1/sqrt(2).
void linear(const double* x, double* f, int ld)  // E x - f, E = [[1, 0], [0, 1], [1, 1]], f = (1, 2, 4)
{
    const double e[3][2] = {{1, 0}, {0, 1}, {1, 1}}, rhs[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        f[i + 2 * ld] = e[i][0] * x[0] + e[i][1] * x[1] - rhs[i];
        f[i] = e[i][0], f[i + ld] = e[i][1];
    }
}

// Collects what the solver returns together with what the evaluator saw, so that tests can compare
// the two.
struct LsqRun {
    std::vector<double> x;
    // A norm cannot be negative, so -1 shows up if the solver leaves this field unset.
    double fb = -1;
    int icode = 0, calls = 0;
    std::vector<std::vector<double>> points;
    // Kept because the solver writes the required work lengths into the first two entries.
    std::vector<int> iwa;
};

// The tests fill this by position in braces, so the order of the fields matters and a new one
// belongs at the end.
struct LsqProblem {
    int m, n;
    Residuals f;
    std::vector<double> x0;
    // One kind per variable: 2 means bounded above by bu, 4 means free, in which case the numbers
    // in bl and bu have no effect.
    std::vector<int> ind;
    std::vector<double> bl, bu;
    // Key/value pairs closed by 99. Key 2 sets the iteration limit, here 200; the values 1, 2 and
    // 3 beside keys 4, 5 and 6 are positions that match the three tolerances solve() puts in
    // rdata.
    std::vector<int> iopt{4, 1, 5, 2, 6, 3, 2, 200, 99};
    // Calls are counted from 1, so a stop_at of 0 never matches and the evaluator never asks for a
    // stop.
    int stop_at = 0, stop_value = 0;
};

// wa_len and iwa_len are the lengths declared to the solver. The real wa has 5000 entries
// regardless, so a test can declare a short length without shrinking the buffer.
LsqRun solve(const LsqProblem& s, int wa_len = 5000, int iwa_len = 500)
{
    LsqRun r;
    r.x = s.x0;
    std::vector<double> fjv(s.m * (s.n + 1)), rdata{1e-10, 1e-10, 1e-10}, wa(5000);
    // At least two entries are needed, because the declared lengths are passed in through iwa[0]
    // and iwa[1].
    r.iwa.assign(std::max(iwa_len, 2), 0);
    r.iwa[0] = wa_len;
    r.iwa[1] = iwa_len;
    // The solver takes its options and bounds as writable arguments; copying them keeps the const
    // problem intact for another run.
    std::vector<int> iopt = s.iopt;
    std::vector<double> bl = s.bl, bu = s.bu;
    zoral::DqedEvaluator ev = [&](double* x, double* f, int ld, int& icode, std::span<int>, std::span<const double>) {
        ++r.calls;
        // The point is copied at once, since x belongs to the solver and its contents change
        // between calls.
        r.points.emplace_back(x, x + s.n);
        s.f(x, f, ld);
        // The residuals are already written when the stop code is set, so a stopped evaluation
        // differs from a normal one only in icode.
        if (r.calls == s.stop_at)
            icode = s.stop_value;
    };
    zoral::DQED(ev, s.m, s.n, 0, s.ind.data(), bl.data(), bu.data(), r.x.data(), fjv.data(), s.m, r.fb, r.icode, iopt,
                rdata, r.iwa, wa);
    return r;
}

TEST(NonlinearLsq, ReachesKnownSolutions)
{
    struct Case {
        const char* what;
        LsqProblem s;
        std::vector<double> x;
        double fb;
        double tol;
    };
    // In the history case, key 13 stands at position 3 with value 4. The jump is relative, so it
    // lands on position 7, the key 4, and passes over the two zeros, which would be refused if
    // read as a key.
    const Case cases[] = {
        {"Rosenbrock", {2, 2, rosenbrock, {-1.2, 1}, {4, 4}, {0, 0}, {0, 0}}, {1, 1}, 0.0, 1e-5},
        {"Rosenbrock, x1 <= 0.5", {2, 2, rosenbrock, {-1.2, 1}, {2, 4}, {0, 0}, {0.5, 0}}, {0.5, 0.25}, 0.5, 1e-6},
        {"box 3-D", {10, 3, box3d, {0, 10, 20}, {4, 4, 4}, {0, 0, 0}, {0, 0, 0}}, {1, 10, 1}, 0.0, 1e-5},
        {"Rosenbrock, linear model only",
         {2, 2, rosenbrock, {-1.2, 1}, {4, 4}, {0, 0}, {0, 0}, {14, 1, 4, 1, 5, 2, 6, 3, 2, 200, 99}},
         {1, 1},
         0.0,
         1e-5},
        {"box 3-D, history of 3, jump over a skipped key",
         {10,
          3,
          box3d,
          {0, 10, 20},
          {4, 4, 4},
          {0, 0, 0},
          {0, 0, 0},
          {15, 3, 13, 4, 0, 0, 4, 1, 5, 2, 6, 3, 2, 200, 99}},
         {1, 10, 1},
         0.0,
         1e-5},
        {"linear", {3, 2, linear, {0, 0}, {4, 4}, {0, 0}, {0, 0}}, {4.0 / 3, 7.0 / 3}, 1 / std::sqrt(3.0), 1e-6},
        {"linear, x2 <= 2", {3, 2, linear, {0, 0}, {4, 2}, {0, 0}, {0, 2}}, {1.5, 2}, 1 / std::sqrt(2.0), 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LsqRun r = solve(c.s);
        // Codes 2 to 7 count as a normal finish here; 8 is the iteration limit and larger codes
        // report input errors.
        EXPECT_GE(r.icode, 2);
        EXPECT_LE(r.icode, 7);
        for (std::size_t j = 0; j < c.x.size(); ++j)
            EXPECT_NEAR(r.x[j], c.x[j], c.tol) << j;
        EXPECT_NEAR(r.fb, c.fb, 1e-6);
        for (std::size_t k = 0; k < c.s.ind.size(); ++k)  // every evaluated point keeps the bounds
            for (const auto& p : r.points) {
                // Only kind 2 occurs as a bound in these cases, so only the upper side is checked.
                // The 1e-12 leaves room for rounding.
                if (c.s.ind[k] == 2) {
                    EXPECT_LE(p[k], c.s.bu[k] + 1e-12);
                }
            }
    }
}

// r = (x1 - 2, x2 - 2) under the general constraint x1 + x2 <= 2: the closest point is (1, 1).
TEST(NonlinearLsq, GeneralLinearConstraint)
{
    // The constraint takes a row of its own in fjv, so the leading dimension is mcon + m = 3.
    const int m = 2, n = 2, mcon = 1, ld = 3;
    // Bounds and indicators run over the variables first and then the constraints: index 2 carries
    // the upper limit 2 on x1 + x2.
    std::vector<double> x{0, 0.5}, bl{0, 0, 0}, bu{0, 0, 2}, fjv(ld * (n + 1)), rdata{1e-10, 1e-10, 1e-10}, wa(5000);
    std::vector<int> ind{4, 4, 2}, iopt{4, 1, 5, 2, 6, 3, 2, 200, 99}, iwa(500);
    iwa[0] = 5000, iwa[1] = 500;
    double fb = 0;
    int icode = 0;
    zoral::DqedEvaluator ev = [](double* p, double* f, int l, int&, std::span<int>, std::span<const double>) {
        // Constraint rows come before the residual rows. The value is the plain sum, without
        // subtracting 2, because the limit is supplied through bu.
        f[0 + 2 * l] = p[0] + p[1], f[0] = 1, f[0 + l] = 1;
        f[1 + 2 * l] = p[0] - 2, f[1] = 1, f[1 + l] = 0;
        f[2 + 2 * l] = p[1] - 2, f[2] = 0, f[2 + l] = 1;
    };
    zoral::DQED(ev, m, n, mcon, ind.data(), bl.data(), bu.data(), x.data(), fjv.data(), ld, fb, icode, iopt, rdata, iwa,
                wa);
    EXPECT_GE(icode, 2);
    EXPECT_LE(icode, 7);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
    // Only the residuals (-1, -1) enter the norm; counting the constraint value 2 as well would
    // give sqrt(6).
    EXPECT_NEAR(fb, std::sqrt(2.0), 1e-6);
}

TEST(NonlinearLsq, WorkLengthsAndInputChecks)
{
    struct Case {
        int m, n, mcon;
        int wa, iwa;
    };
    // The last two numbers of each row are the required lengths of wa and iwa for that m, n and
    // mcon.
    const Case sizes[] = {{10, 4, 0, 595, 80}, {1, 1, 0, 235, 47}, {5, 3, 2, 569, 77}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.m << "," << c.n << "," << c.mcon);
        // Declared lengths of 1 are too short for every case, which makes the call a size query:
        // it writes the needed lengths over them and returns before evaluating.
        std::vector<int> ind(c.n + c.mcon, 4), iwa{1, 1}, iopt{99};
        std::vector<double> b(c.n + c.mcon), x(c.n), fjv((c.m + c.mcon) * (c.n + 1)), wa(1), rdata;
        double fb = 0;
        int icode = 0, calls = 0;
        zoral::DqedEvaluator ev = [&](double*, double*, int, int&, std::span<int>, std::span<const double>) {
            ++calls;
        };
        testing::internal::CaptureStdout();
        // One array serves as both lower and upper bounds, which is harmless because every
        // indicator is 4.
        zoral::DQED(ev, c.m, c.n, c.mcon, ind.data(), b.data(), b.data(), x.data(), fjv.data(), c.m + c.mcon, fb, icode,
                    iopt, rdata, iwa, wa);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(iwa[0], c.wa);
        EXPECT_EQ(iwa[1], c.iwa);
        EXPECT_EQ(calls, 0);
    }

    // One short of the real length: reported with both figures, nothing evaluated.
    LsqProblem s{10,           4,   [](const double*, double*, int) {}, {0, 0, 0, 0}, {4, 4, 4, 4}, {0, 0, 0, 0},
                 {0, 0, 0, 0}, {99}};
    testing::internal::CaptureStdout();
    // 594 is one below the 595 needed while 80 is exact, so just the WA report is printed and the
    // whole output can be compared.
    LsqRun r = solve(s, 594, 80);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.icode, 13);
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(r.iwa[0], 595);
    EXPECT_EQ(r.iwa[1], 80);
    EXPECT_EQ(out,
              " DQED. WA(*) STORAGE SHORT. I1=AMOUNT NEEDED. I2=AMOUNT GIVEN.\n"
              " ERROR NUMBER =     5, MESSAGE LEVEL =     1\n I1 =      595\n I2 =      594\n");

    // Three size errors in one call: three reports, the last code wins.
    std::vector<int> ind{4}, iwa{5000, 500}, iopt{99};
    // The braces create two entries holding the declared lengths; resize keeps them and adds the
    // storage that was declared.
    iwa.resize(500);
    std::vector<double> b(1), x(1), fjv(4), wa(5000), rdata;
    double fb = 0;
    int icode = 0;
    zoral::DqedEvaluator none = [](double*, double*, int, int&, std::span<int>, std::span<const double>) {};
    testing::internal::CaptureStdout();
    // Zero equations, zero variables and -1 constraints break three checks in one call. The checks
    // continue after a failure, and 11 is the code of the third.
    zoral::DQED(none, 0, 0, -1, ind.data(), b.data(), b.data(), x.data(), fjv.data(), 1, fb, icode, iopt, rdata, iwa,
                wa);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(icode, 11);
    EXPECT_NE(out.find(" DQED. VALUE OF MEQUA=NO. OF EQUAS. MUST .GT.0. NOW = (I1).\n"
                       " ERROR NUMBER =     1, MESSAGE LEVEL =     1\n I1 =        0\n"),
              std::string::npos);
    EXPECT_NE(out.find("ERROR NUMBER =     2"), std::string::npos);
    EXPECT_NE(out.find("ERROR NUMBER =     3"), std::string::npos);

    // FJV with fewer rows than the residuals: its own code, not the one of a negative MCON.
    iwa = {5000, 500};
    // Assigning the braced list cut the vector to two entries, so it has to grow back to its
    // declared 500.
    iwa.resize(500);
    std::vector<int> ind3{4, 4, 4};
    std::vector<double> b3(3), x3(3), fjv3(40);
    icode = 0;
    testing::internal::CaptureStdout();
    // The buffer holds the full 10 x 4 block; only the declared row count 9 is below mcon + m =
    // 10.
    zoral::DQED(none, 10, 3, 0, ind3.data(), b3.data(), b3.data(), x3.data(), fjv3.data(), 9, fb, icode, iopt, rdata,
                iwa, wa);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(icode, 19);
    EXPECT_EQ(out,
              " DQED. VALUE OF LDFJV=ROWS OF FJV(,) MUST BE .GE. MCON+MEQUA. NOW = (I1).\n"
              " ERROR NUMBER =    11, MESSAGE LEVEL =     1\n I1 =        9\n");
}

TEST(NonlinearLsq, RefusedIndicatorsAndOptions)
{
    struct Case {
        const char* what;
        std::vector<int> ind;
        std::vector<int> iopt;
        int icode;
        std::string line;
    };
    // Positions in the reports count from 1, so indicator 5 on the second variable gives I1 = 2.
    // Key -99 is not taken as the end mark, and a jump of 0 would stay on the same key for ever.
    // The text fragments are matched letter for letter.
    const std::vector<Case> cases = {
        {"indicator 5", {1, 5, 3}, {99}, 18, " I1 =        2\n I2 =        5\n"},
        {"key 0", {4, 4, 4}, {0, 0, 99}, 12, " I1 =        1\n I2 =        0\n"},
        {"key -99", {4, 4, 4}, {-99, 0, 99}, 12, " I1 =        1\n I2 =      -99\n"},
        {"no 99", {4, 4, 4}, {2, 50}, 12, "PROOCESSED"},
        {"jump of 0", {4, 4, 4}, {13, 0, 99}, 12, "PROOCESSED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LsqProblem s{3, 3, box3d, {1, 2, 3}, c.ind, {0, 0, 0}, {9, 9, 9}, c.iopt};
        // Raised from 3 because box3d writes ten rows; solve() sizes fjv from m.
        s.m = 10;
        testing::internal::CaptureStdout();
        const LsqRun r = solve(s);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.icode, c.icode);
        EXPECT_EQ(r.calls, 0);
        EXPECT_EQ(r.x, (std::vector<double>{1, 2, 3}));
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    // A valid list with a negative key and a limit solves normally.
    LsqProblem ok{2, 2, rosenbrock, {-1.2, 1}, {4, 4}, {0, 0}, {0, 0}, {-1, 3, 2, 50, 99}};
    EXPECT_EQ(solve(ok).icode, 2);
}

TEST(NonlinearLsq, StopsByLimitAndByTheEvaluator)
{
    // Key 2 with value 1 allows one iteration, which ends the run after the evaluation of the
    // start.
    LsqProblem s{2, 2, rosenbrock, {-1.2, 1}, {4, 4}, {0, 0}, {0, 0}, {2, 1, 99}};
    LsqRun r = solve(s);
    EXPECT_EQ(r.icode, 8);
    EXPECT_EQ(r.calls, 1);

    // A stop value at the third evaluation: the best point so far comes back.
    s.iopt = {99};
    s.stop_at = 3;
    s.stop_value = 4;
    r = solve(s);
    EXPECT_EQ(r.icode, 4);
    EXPECT_EQ(r.calls, 3);
    double best = 1e300;
    std::vector<double> best_x;
    // The third evaluation carried the stop, so its values are not considered. With ld = 2 the
    // residuals sit in f[4] and f[5].
    for (int k = 0; k < 2; ++k) {  // the two evaluations before the stop
        double f[6];
        rosenbrock(r.points[k].data(), f, 2);
        const double n = std::hypot(f[4], f[5]);
        if (n < best)
            best = n, best_x = r.points[k];
    }
    // Exact equality holds because the solver must hand back a stored point, not recompute it.
    EXPECT_EQ(r.x, best_x);

    // A stop at the very first evaluation keeps the starting point; so does an unevaluable start.
    for (int value : {5, 99}) {
        SCOPED_TRACE(value);
        s.stop_at = 1;
        s.stop_value = value;
        r = solve(s);
        EXPECT_EQ(r.icode, value);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.x, (std::vector<double>{-1.2, 1}));
    }
}

TEST(NonlinearLsq, ReverseCommunication)
{
    const int m = 2, n = 2;
    // Key 16 with value 1 selects reverse communication: the solver returns whenever it needs
    // values instead of calling the evaluator.
    std::vector<int> ind{2, 4}, iopt{16, 1, 99}, iwa{5000, 500};
    iwa.resize(500);
    std::vector<double> bl{0, 0}, bu{0.5, 0}, x{3, 1}, fjv(m * (n + 1)), wa(5000), rdata;
    double fb = 0;
    int icode = 0, returns = 0;
    zoral::DqedEvaluator never = [](double*, double*, int, int&, std::span<int>, std::span<const double>) {
        ADD_FAILURE() << "evaluator called in reverse communication";
    };
    zoral::DQED(never, m, n, 0, ind.data(), bl.data(), bu.data(), x.data(), fjv.data(), m, fb, icode, iopt, rdata, iwa,
                wa);
    EXPECT_EQ(icode, 1);
    EXPECT_EQ(x, (std::vector<double>{0.5, 1}));  // projected onto x1 <= 0.5 before the first evaluation
    // Both 1 and -1 ask for residuals and derivatives at the current x. The cap of 500 keeps a run
    // that never finishes from hanging the test.
    while ((icode == 1 || icode == -1) && returns < 500) {
        ++returns;
        rosenbrock(x.data(), fjv.data(), m);
        // The same arrays go back in, with icode as the solver left it, so that the call resumes
        // the run instead of starting another.
        zoral::DQED(never, m, n, 0, ind.data(), bl.data(), bu.data(), x.data(), fjv.data(), m, fb, icode, iopt, rdata,
                    iwa, wa);
    }
    // Also fails if the cap ended the loop, since icode would then still be a request.
    EXPECT_GT(icode, 1);
    EXPECT_NEAR(x[0], 0.5, 1e-5);
    EXPECT_NEAR(x[1], 0.25, 1e-5);
    EXPECT_NEAR(fb, 0.5, 1e-6);
}

TEST(NonlinearLsq, PlaceholderEvaluatorStopsTheRun)
{
    LsqProblem s{2, 2, rosenbrock, {-1.2, 1}, {4, 4}, {0, 0}, {0, 0}, {99}};
    std::vector<double> x = s.x0, fjv(6), rdata, wa(5000), b(2);
    std::vector<int> iwa(500), iopt{99};
    iwa[0] = 5000, iwa[1] = 500;
    double fb = 0;
    int icode = 0;
    testing::internal::CaptureStdout();
    zoral::DQED(zoral::DQEDEV, 2, 2, 0, s.ind.data(), b.data(), b.data(), x.data(), fjv.data(), 2, fb, icode, iopt,
                rdata, iwa, wa);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(icode, 17);
    EXPECT_EQ(x, s.x0);
    EXPECT_EQ(out,
              " DQED. THE EVALUATOR PROGRAM DQEDEV MUST BE WRITTEN BY THE USER.\n"
              " ERROR NUMBER =     9, MESSAGE LEVEL =     1\n");
}

// The model minimiser asks for the model at the unchanged start first, then stops as told.
TEST(NonlinearLsqSubproblem, Protocol)
{
    const int m = 3, n = 2, nall = 2;
    std::vector<int> ind{4, 4}, iw(2 * nall), inds(nall);
    std::vector<double> bl(2), bu(2), x{0.5, 0.5}, fjv(m * (n + 1 + 1)), rw(6 * n), dx(2 * nall + 2), xb(n), b(n),
        bref(n), lb(nall), ub(nall), rdata;
    double fb = 0;
    int istate = 0;
    // The options come by value, so each call gets a fresh writable list, while the work arrays
    // and istate are shared by reference and carry the run from one call to the next.
    auto call = [&](std::vector<int> iopt) {
        zoral::DQEDIP(m, n, 0, ind.data(), bl.data(), bu.data(), x.data(), fjv.data(), m, fb, istate, iopt, rdata,
                      iw.data(), rw.data(), dx.data(), xb.data(), b.data(), bref.data(), lb.data(), ub.data(),
                      inds.data());
    };
    call({99});
    EXPECT_EQ(istate, 1);
    EXPECT_EQ(x, (std::vector<double>{0.5, 0.5}));
    // The largest double, so any finite model value that follows counts as an improvement.
    EXPECT_EQ(fb, 1.7976931348623157E+308);
    // Drive it on the linear model E x - f: it reaches the least-squares point.
    for (int k = 0; k < 50 && istate == 1; ++k) {
        linear(x.data(), fjv.data(), m);
        call({99});
    }
    EXPECT_GE(istate, 2);
    EXPECT_LE(istate, 7);
    EXPECT_NEAR(x[0], 4.0 / 3, 1e-6);
    EXPECT_NEAR(x[1], 7.0 / 3, 1e-6);

    // Iteration limit 1: stops at the first continuation.
    x = {0.5, 0.5};
    // istate is not reset by hand: it brings the previous run's final code into this call, which
    // starts again from the x set above.
    call({2, 1, 99});
    linear(x.data(), fjv.data(), m);
    call({2, 1, 99});
    EXPECT_EQ(istate, 7);

    // An invalid key: reported, state 16, nothing moved.
    testing::internal::CaptureStdout();
    call({0, 0, 99});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(istate, 16);
    EXPECT_NE(out.find(" DQEDIP. INVALID OPTION PROCESSED. I1=IOPT(*) ENTRY. I2=IOPT(I1).\n"
                       " ERROR NUMBER =     8, MESSAGE LEVEL =     1\n I1 =        1\n I2 =        0\n"),
              std::string::npos);
}

}  // namespace
