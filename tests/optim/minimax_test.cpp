// Minimax kernel on the standard minimax test problems with known optima, its argument and stop
// rules, and the factorisation and feasibility routines it is built from.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "optim/minimax.h"

namespace {

// Runs the minimax kernel on small problems with known answers, then tests its parts one by one.
// run_minimax wraps a Problem in the kernel's callback, which counts calls and records the points,
// so tests can compare the kernel's own reports with what really happened. The later tests call
// the factorisation, linear step, second stage and feasibility routines directly, with workspace
// they size themselves. Matrices are stored by columns, while active-list entries count from 1. Q
// is kept either as reflectors or as an explicit matrix in the same storage, so the flag passed
// along must match the form it holds.
struct Problem {
    const char* name;
    int n, m;
    std::function<void(const double* x, double* f, double* df)> eval;  // df(i, j) at i + j m
};

// dx, eps, maxf and kswitch go in as settings and come back as the kernel leaves them; calls is
// counted by the callback and fmax evaluated afterwards, so both are independent of the kernel's
// own reports.
struct MinimaxRun {
    std::vector<double> x;
    double dx = 0, eps = 0, fmax = 0;
    int maxf = 0, kswitch = 0, status = -99, calls = 0;
    std::vector<std::vector<double>> points;
};

MinimaxRun run_minimax(const Problem& p, std::vector<double> x0, double dx, double eps, int maxf, int nc = 0,
                       std::vector<double> c = {}, std::vector<double> a = {}, int lda = 0, int stop_at = 0)
{
    MinimaxRun r;
    r.x = std::move(x0);
    r.dx = dx;
    r.eps = eps;
    r.maxf = maxf;
    r.kswitch = 3;
    const int n = p.n, m = p.m;
    if (lda == 0)
        lda = nc;
    // The length of w is the exact minimum: with n = 2, m = 3 and lda = 0 the formula gives 54
    // doubles, and a test below shows 53 being refused.
    std::vector<double> w(5 * n * n + 2 * n * m + 6 * n + 3 * m + 3 * lda + 1);
    std::vector<int> iw(2 * n + 2 + lda + m);
    if (c.empty())
        c.push_back(0.0);
    if (a.empty())
        a.push_back(0.0);
    zoral::MinmaxFcn fcn = [&](int nn, int mm, const double* x, double* df, double* f, int& iflag) {
        EXPECT_EQ(nn, n);
        EXPECT_EQ(mm, m);
        ++r.calls;
        r.points.emplace_back(x, x + nn);
        p.eval(x, f, df);
        // calls is already raised here, so stop_at counts from 1 and the default 0 never matches.
        // The residuals are filled in before the request.
        if (r.calls == stop_at)
            iflag = -1;
    };
    zoral::MINMAX_OPTIMISE(fcn, n, m, nc, 0, c.data(), a.data(), lda, r.x.data(), r.dx, r.eps, r.maxf, r.kswitch,
                           w.data(), static_cast<int>(w.size()), iw.data(), static_cast<int>(iw.size()), r.status);
    std::vector<double> f(m), df(m * n);
    p.eval(r.x.data(), f.data(), df.data());
    r.fmax = *std::max_element(f.begin(), f.end());
    return r;
}

// Charalambous-Bandler CB2 and CB3, and the LQ problem.
void cb(const double* x, double* f, double* df, bool cb3)
{
    const double x1 = x[0], x2 = x[1];
    if (cb3) {
        // Only the first residual differs between the two problems. With m = 3, df[0..2] hold
        // derivatives by x1 and df[3..5] those by x2. At (1, 1) the CB3 residuals are 1 + 1, 1 + 1
        // and 2 e^0, all equal to the optimum 2.
        f[0] = std::pow(x1, 4) + x2 * x2;
        df[0] = 4 * std::pow(x1, 3), df[3] = 2 * x2;
    } else {
        f[0] = x1 * x1 + std::pow(x2, 4);
        df[0] = 2 * x1, df[3] = 4 * std::pow(x2, 3);
    }
    f[1] = (2 - x1) * (2 - x1) + (2 - x2) * (2 - x2);
    df[1] = -2 * (2 - x1), df[4] = -2 * (2 - x2);
    f[2] = 2 * std::exp(x2 - x1);
    df[2] = -f[2], df[5] = f[2];
}
const Problem kCB2{"CB2", 2, 3, [](const double* x, double* f, double* df) { cb(x, f, df, false); }};
const Problem kCB3{"CB3", 2, 3, [](const double* x, double* f, double* df) { cb(x, f, df, true); }};
const Problem kLQ{"LQ", 2, 2, [](const double* x, double* f, double* df) {
                      f[0] = -x[0] - x[1];
                      df[0] = -1, df[2] = -1;
                      // The two residuals are equal on the unit circle; at (r, r) with r =
                      // 1/sqrt(2) both are -2r = -sqrt(2).
                      f[1] = f[0] + x[0] * x[0] + x[1] * x[1] - 1;
                      df[1] = -1 + 2 * x[0], df[3] = -1 + 2 * x[1];
                  }};
// Best uniform straight-line fit a + b t to t^2 on [0, 1] sampled at t = k/10: each residual twice,
// with both signs. Chebyshev: error 1/8 with equi-oscillation at 0, 1/2, 1.
const Problem kChebyshev{"Chebyshev line", 2, 22, [](const double* x, double* f, double* df) {
                             for (int k = 0; k <= 10; ++k) {
                                 const double t = k / 10.0, e = t * t - x[0] - x[1] * t;
                                 // The larger of e and -e is |e|, so the maximum over the 22
                                 // residuals is the uniform error. At a = -1/8, b = 1 the error is
                                 // t^2 - t + 1/8: 1/8 at 0, -1/8 at 1/2 and 1/8 at 1.
                                 f[2 * k] = e, f[2 * k + 1] = -e;
                                 df[2 * k] = -1, df[2 * k + 22] = -t;
                                 df[2 * k + 1] = 1, df[2 * k + 1 + 22] = t;
                             }
                         }};

struct Known {
    const Problem* p;
    std::vector<double> x0;
    double dx;
    double fstar;
    std::vector<double> xstar;
    double xtol;
};

TEST(Minimax, ReachesKnownOptima)
{
    const double r = 1.0 / std::sqrt(2.0);
    const Known cases[] = {
        {&kCB2, {2, 2}, 0.2, 1.9522245, {1.139037, 0.899560}, 1e-5},
        {&kCB3, {2, 2}, 0.2, 2.0, {1.0, 1.0}, 1e-5},
        {&kLQ, {-0.5, 2}, 0.2, -std::sqrt(2.0), {r, r}, 1e-5},
        {&kChebyshev, {0, 0}, 0.1, 0.125, {-0.125, 1.0}, 1e-8},
    };
    for (const Known& k : cases) {
        SCOPED_TRACE(k.p->name);
        const MinimaxRun run = run_minimax(*k.p, k.x0, k.dx, 1e-10, 200);
        EXPECT_GE(run.status, 0);
        EXPECT_LE(run.status, 2);
        EXPECT_NEAR(run.fmax, k.fstar, 1e-6);
        for (int j = 0; j < k.p->n; ++j)
            EXPECT_NEAR(run.x[j], k.xstar[j], k.xtol);
        EXPECT_EQ(run.maxf, run.calls);
        // Rules out an end by the evaluation limit, which would pass 200, although status 2 is
        // accepted above.
        EXPECT_LT(run.calls, 200);
    }
}

// CB2 with the bound x1 <= 1 (written 1 - x1 >= 0), started outside it: the first evaluation is
// at the projection (1, 3), and the optimum moves to (1, 1) where F = 2.
TEST(Minimax, BoundAndInfeasibleStart)
{
    // The constraint is c + a x >= 0 with c = 1 and a = (-1, 0). At (3, 3) it is -2, and the
    // shortest move to the boundary lowers x1 by 2.
    const MinimaxRun run = run_minimax(kCB2, {3, 3}, 0.2, 1e-10, 200, 1, {1.0}, {-1.0, 0.0});
    ASSERT_FALSE(run.points.empty());
    EXPECT_NEAR(run.points[0][0], 1.0, 1e-14);
    EXPECT_NEAR(run.points[0][1], 3.0, 1e-14);
    EXPECT_GE(run.status, 0);
    EXPECT_LE(run.status, 2);
    EXPECT_NEAR(run.x[0], 1.0, 1e-6);
    EXPECT_NEAR(run.x[1], 1.0, 1e-6);
    EXPECT_NEAR(run.fmax, 2.0, 1e-6);
    for (const auto& p : run.points)
        EXPECT_LE(p[0], 1.0 + 1e-12);
}

TEST(Minimax, RefusedArgumentsMakeNoCall)
{
    struct Case {
        const char* what;
        int nc, lda;
        double dx;
        int maxf;
    };
    const Case cases[] = {{"lda < nc", 1, 0, 0.1, 10},
                          {"dx 0", 0, 0, 0.0, 10},
                          {"maxf 0", 0, 0, 0.1, 0},
                          {"dx negative", 0, 0, -1.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x{2, 2}, w(200), cc{1.0}, a{-1.0, 0.0};
        std::vector<int> iw(50);
        double dx = c.dx, eps = 1e-8;
        int maxf = c.maxf, ks = 3, status = 7, calls = 0;
        zoral::MinmaxFcn fcn = [&](int, int, const double*, double*, double*, int&) { ++calls; };
        zoral::MINMAX_OPTIMISE(fcn, 2, 3, c.nc, 0, cc.data(), a.data(), c.lda, x.data(), dx, eps, maxf, ks, w.data(),
                               200, iw.data(), 50, status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(calls, 0);
        // A refusal leaves maxf at its input value, whereas a stop at the first evaluation returns
        // the same status -1 with maxf 0.
        EXPECT_EQ(maxf, c.maxf);
    }
    // Work arrays one short, and more equalities than variables.
    std::vector<double> x{2, 2}, w(5 * 4 + 2 * 6 + 12 + 9 + 1 - 1), cc(3, 0.0), a(6, 1.0);
    // iw has exactly 2n + 2 + lda + m = 9 entries, so only w is short: 53 doubles where 54 are
    // needed.
    std::vector<int> iw(4 + 2 + 0 + 3);
    double dx = 0.1, eps = 0;
    int maxf = 10, ks = 3, status = 7, calls = 0;
    zoral::MinmaxFcn fcn = [&](int, int, const double*, double*, double*, int&) { ++calls; };
    zoral::MINMAX_OPTIMISE(fcn, 2, 3, 0, 0, cc.data(), a.data(), 0, x.data(), dx, eps, maxf, ks, w.data(),
                           static_cast<int>(w.size()), iw.data(), static_cast<int>(iw.size()), status);
    EXPECT_EQ(status, -1);
    w.resize(200);
    iw.resize(50);
    zoral::MINMAX_OPTIMISE(fcn, 2, 3, 3, 3, cc.data(), a.data(), 3, x.data(), dx, eps, maxf, ks, w.data(), 200,
                           iw.data(), 50, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(calls, 0);
}

TEST(Minimax, StopRequests)
{
    // At the very first evaluation, without constraints: -1, nothing counted.
    const MinimaxRun first = run_minimax(kCB2, {2, 2}, 0.2, 1e-10, 200, 0, {}, {}, 0, 1);
    EXPECT_EQ(first.status, -1);
    EXPECT_EQ(first.maxf, 0);
    EXPECT_EQ(first.kswitch, 0);
    EXPECT_EQ(first.calls, 1);
    // At a trial point: the run ends there, x is that trial point.
    const MinimaxRun later = run_minimax(kCB2, {2, 2}, 0.2, 1e-10, 200, 0, {}, {}, 0, 4);
    EXPECT_EQ(later.calls, 4);
    EXPECT_EQ(later.x, later.points.back());
    // The evaluation limit: status 2, the evaluations used.
    const MinimaxRun limited = run_minimax(kCB2, {2, 2}, 0.2, 1e-10, 3);
    EXPECT_EQ(limited.status, 2);
    // The limit takes effect only after it has been passed, so maxf 3 allows a fourth call, and
    // that call is counted.
    EXPECT_EQ(limited.calls, 4);
    EXPECT_EQ(limited.maxf, 4);
}

TEST(Minimax, StopFileEndsTheRun)
{
    const auto dir = std::filesystem::temp_directory_path() / "zoral_minimax_stop";
    std::filesystem::create_directories(dir);
    const auto here = std::filesystem::current_path();
    // The kernel looks for STOP in the working directory, so the test moves the whole process to a
    // temporary one. The stream below is a temporary object and closes the file at the end of its
    // statement, before the run.
    std::filesystem::current_path(dir);
    std::ofstream("STOP").put('\n');
    const MinimaxRun run = run_minimax(kCB2, {2, 2}, 0.2, 1e-10, 200);
    // The name is relative, so the file must be removed before the old directory is restored;
    // leaving out either step would affect later tests in this process.
    std::filesystem::remove("STOP");
    std::filesystem::current_path(here);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.calls, 2);  // the start and one trial
    EXPECT_EQ(run.maxf, 2);
}

// ---- building blocks -----------------------------------------------------------------------

std::vector<double> columns_3x4()  // three independent columns of length 4
{
    return {2, 1, 0, 1, 1, 3, 1, 0, 0, 1, 4, 2, 0, 0, 0, 0};  // the fourth column is unused
}

TEST(MinimaxFactor, AddColumnsThenQTimesRGivesTheColumns)
{
    const int n = 4;
    const std::vector<double> cols = columns_3x4();
    // 0 stores Q as reflectors, -1 updates an explicit matrix, which must start as the identity;
    // Q[i * 5] is the diagonal of a 4 x 4 matrix.
    for (int explicit_q : {0, -1}) {
        SCOPED_TRACE(explicit_q ? "explicit" : "reflectors");
        std::vector<double> Q(16, 0.0), R = cols, u(4), v(4, 0.0), w(4);
        int k = 0;
        if (explicit_q)
            for (int i = 0; i < 4; ++i)
                Q[i * 5] = 1.0;
        // R holds the raw columns on entry and the triangle on return. k goes in as the number of
        // columns already factored and comes back as the number accepted.
        zoral::MINMAX_QR_ADD_COLUMNS(Q.data(), R.data(), n, k, 3, v.data(), u.data(), explicit_q, 0, 1e-12);
        ASSERT_EQ(k, 3);
        if (!explicit_q)
            zoral::MINMAX_FORM_Q(Q.data(), n, 3, u.data());
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                double s = 0.0;
                for (int l = 0; l <= j; ++l)
                    s += Q[i + 4 * l] * R[l + 4 * j];
                EXPECT_NEAR(s, cols[i + 4 * j], 1e-13) << i << "," << j;
            }
    }
}

TEST(MinimaxFactor, ApplyQAndQTransposeAreInverse)
{
    const int n = 4;
    std::vector<double> Q(16, 0.0), R = columns_3x4(), u(4), v0{0.3, -1.0, 2.0, 0.5}, w(4);
    int k = 0;
    zoral::MINMAX_QR_ADD_COLUMNS(Q.data(), R.data(), n, k, 3, u.data(), u.data(), 0, 0, 1e-12);
    std::vector<double> v = v0;
    zoral::MINMAX_APPLY_Q(Q.data(), n, 3, 0, v.data(), w.data());
    // Q v is kept so that the explicit form can be compared with it. The reflector checks must
    // come first, because MINMAX_FORM_Q overwrites Q.
    std::vector<double> in_reflector_form = v;
    zoral::MINMAX_APPLY_QT(Q.data(), n, 3, 0, v.data(), w.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i], v0[i], 1e-14);
    zoral::MINMAX_FORM_Q(Q.data(), n, 3, u.data());
    v = v0;
    zoral::MINMAX_APPLY_Q(Q.data(), n, 3, -1, v.data(), w.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i], in_reflector_form[i], 1e-14);
    zoral::MINMAX_APPLY_QT(Q.data(), n, 3, -1, v.data(), w.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i], v0[i], 1e-14);
}

TEST(MinimaxFactor, DependentAndZeroColumnsAreRefused)
{
    std::vector<double> Q(9), R{1, 2, 0, 2, 4, 0, 0, 0, 0}, u(3), v(3);
    int k = 0;
    zoral::MINMAX_QR_ADD_COLUMNS(Q.data(), R.data(), 3, k, 2, v.data(), u.data(), 0, 0, 1e-10);
    EXPECT_EQ(k, 1);  // the second column is twice the first
    std::vector<double> Z(9, 0.0);
    k = 0;
    // Even with tolerance 0 a zero column must be refused, since a reflector for it would divide
    // by its zero length.
    zoral::MINMAX_QR_ADD_COLUMNS(Q.data(), Z.data(), 3, k, 1, v.data(), u.data(), 0, 0, 0.0);
    EXPECT_EQ(k, 0);
}

TEST(MinimaxFactor, DeleteColumnRestoresTheTriangle)
{
    const int n = 4;
    const std::vector<double> cols = columns_3x4();
    std::vector<double> Q(16, 0.0), R = cols, u(4), v{1, 2, 3, 4};
    int k = 0;
    zoral::MINMAX_QR_ADD_COLUMNS(Q.data(), R.data(), n, k, 3, v.data(), u.data(), 0, -1, 1e-12);
    // The deletion below works on an explicit Q, so the reflectors have to be expanded first.
    zoral::MINMAX_FORM_Q(Q.data(), n, 3, u.data());
    // Column 1 goes, counted from 1. The columns that shift left each carry an entry just below
    // the new diagonal; clearing it changes R, Q and v, which must stay consistent.
    zoral::MINMAX_QR_DELETE_COLUMN(1, Q.data(), R.data(), n, k, v.data(), -1);
    ASSERT_EQ(k, 2);
    for (int j = 0; j < 2; ++j)  // Q R reproduces the old columns 2 and 3
        for (int i = 0; i < 4; ++i) {
            double s = 0.0;
            for (int l = 0; l <= j; ++l)
                s += Q[i + 4 * l] * R[l + 4 * j];
            EXPECT_NEAR(s, cols[i + 4 * (j + 1)], 1e-13);
        }
    // v stays Q^T times the original vector
    for (int i = 0; i < 4; ++i) {
        double s = 0.0;
        for (int l = 0; l < 4; ++l)
            s += Q[l + 4 * i] * (l + 1.0);
        EXPECT_NEAR(v[i], s, 1e-13);
    }
}

TEST(MinimaxFactor, TrustLimit)
{
    const double h0[2] = {0, 0}, d[2] = {3, 4};
    double t = 10.0;
    // 4 is the squared radius and 25 the squared length of d. From h0 = 0 the limit is |t| =
    // sqrt(4 / 25) = 0.4, so 10 is cut down; a negative t keeps its sign.
    zoral::MINMAX_TRUST_LIMIT(4.0, h0, 0.0, d, 25.0, t, 2);
    EXPECT_DOUBLE_EQ(t, 0.4);  // |t d| = 2
    t = -10.0;
    zoral::MINMAX_TRUST_LIMIT(4.0, h0, 0.0, d, 25.0, t, 2);
    EXPECT_DOUBLE_EQ(t, -0.4);
    t = 0.1;
    zoral::MINMAX_TRUST_LIMIT(4.0, h0, 0.0, d, 25.0, t, 2);
    EXPECT_EQ(t, 0.1);
    // NaN fails every ordered comparison; the result must still be a finite limit, here the
    // negative one.
    t = std::nan("");
    zoral::MINMAX_TRUST_LIMIT(4.0, h0, 0.0, d, 25.0, t, 2);
    EXPECT_DOUBLE_EQ(t, -0.4);
}

TEST(MinimaxSecondStage, GaussSolveAndUpdate)
{
    // A pivot of 1e-51 counts as zero although it is the largest entry of its matrix, so the test
    // is not purely relative; the right side stays untouched.
    std::vector<double> a{1e-51}, b{3.0};
    int rank = -1;
    zoral::MINMAX_GAUSS_SOLVE(a.data(), b.data(), 1, 1, rank, 1e-14);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(b[0], 3.0);
    std::vector<double> A{0, 1, 2, 0}, rhs{4, 3};  // [[0, 2], [1, 0]] x = (4, 3)
    zoral::MINMAX_GAUSS_SOLVE(A.data(), rhs.data(), 2, 2, rank, 1e-14);
    EXPECT_EQ(rank, 2);
    EXPECT_DOUBLE_EQ(rhs[0], 3.0);
    EXPECT_DOUBLE_EQ(rhs[1], 2.0);
    std::vector<double> S{1, 1, 1, 1}, r2{1, 2};
    zoral::MINMAX_GAUSS_SOLVE(S.data(), r2.data(), 2, 2, rank, 1e-14);
    EXPECT_EQ(rank, 1);

    // BFGS: the updated matrix satisfies the secant equation B s = y; s = 0 leaves B as it was.
    std::vector<double> B{2, 0, 0, 1}, y{1, 3}, s{0.5, 1.0}, w(2);
    // Before the update B s = (1, 1), and y.s = 0.5 + 3 = 3.5 is positive, which keeps a BFGS
    // matrix positive definite.
    zoral::MINMAX_QN_UPDATE(B.data(), 2, y.data(), s.data(), w.data(), 1e-14);
    EXPECT_NEAR(B[0] * s[0] + B[2] * s[1], y[0], 1e-14);
    EXPECT_NEAR(B[1] * s[0] + B[3] * s[1], y[1], 1e-14);
    EXPECT_EQ(B[1], B[2]);
    std::vector<double> B0 = B, zero{0, 0};
    zoral::MINMAX_QN_UPDATE(B.data(), 2, y.data(), zero.data(), w.data(), 1e-14);
    EXPECT_EQ(B, B0);
    zoral::MINMAX_QN_UPDATE(B.data(), 2, y.data(), s.data(), w.data(), 1e-14);  // w = B s even so
    EXPECT_NEAR(w[0], y[0], 1e-14);
}

struct LinearStep {
    std::vector<double> h, mult;
    std::vector<int> act;
    double hnorm = -1, P = 0;
    int status = -1, nact = 0;
};

LinearStep linear_step(int m, int n, std::vector<double> F, std::vector<double> DF, double dx)
{
    LinearStep r;
    // The 9.0 fill makes an entry that was never written show up as a wrong result.
    r.h.assign(n, 9.0);
    r.mult.assign(n + 1, 9.0);
    r.act.assign(n + 1, 0);
    std::vector<double> g(1), a(1), Q(n * n), R(n * n), wb(n), wc(n), Ft(m), dd(m), gl(1), ad(1), wa(n);
    std::vector<int> fstat(m), cstat(1);
    int flag = 0;
    zoral::MINMAX_LINEAR_STEP(F.data(), DF.data(), g.data(), a.data(), m, n, 1, 0, 0, dx, r.nact, r.act.data(),
                              r.h.data(), r.hnorm, r.P, r.mult.data(), r.status, Q.data(), R.data(), wb.data(),
                              wc.data(), Ft.data(), dd.data(), gl.data(), ad.data(), fstat.data(), cstat.data(),
                              wa.data(), flag, 1e-14);
    return r;
}

// One linear residual, nothing blocks: the step runs down its gradient to the trust-region surface.
TEST(MinimaxLinearStep, UnblockedStepEndsOnTheSurface)
{
    const LinearStep r = linear_step(1, 2, {1.0}, {3.0, 4.0}, 1.0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NEAR(r.h[0], -0.6, 1e-15);
    EXPECT_NEAR(r.h[1], -0.8, 1e-15);
    EXPECT_NEAR(r.hnorm, 1.0, 1e-15);
    // The gradient has length 5, so a unit step along -(3, 4)/5 lowers the residual from 1 to 1 -
    // 5 = -4.
    EXPECT_NEAR(r.P, -4.0, 1e-14);
    EXPECT_EQ(r.nact, 1);
    EXPECT_EQ(r.act[0], 1);  // the leading function, last in the list
}

// |x1| as the pair x1, -x1 from x1 = 0.5: the walk stops where both meet, at x1 = 0, where the
// multipliers weigh the two gradients equally.
TEST(MinimaxLinearStep, TwoResidualsMeetAtTheMinimax)
{
    // DF is by columns: the derivatives by x1 are 1 and -1, those by x2 both 0. Along x1 the
    // residuals 0.5 + h and -0.5 - h meet at h = -0.5 with value 0.
    const LinearStep r = linear_step(2, 2, {0.5, -0.5}, {1.0, -1.0, 0.0, 0.0}, 10.0);
    EXPECT_EQ(r.status, 2);
    EXPECT_NEAR(r.h[0], -0.5, 1e-15);
    EXPECT_NEAR(r.h[1], 0.0, 1e-15);
    EXPECT_NEAR(r.P, 0.0, 1e-15);
    ASSERT_EQ(r.nact, 2);
    EXPECT_EQ(r.act[0], 2);
    EXPECT_EQ(r.act[1], 1);
    // The weights sum to 1 and cancel the gradients: 0.5 * 1 + 0.5 * (-1) = 0.
    EXPECT_NEAR(-r.mult[0], 0.5, 1e-14);
    EXPECT_NEAR(-r.mult[1], 0.5, 1e-14);
}

// Two identical active constraint rows make the bordered system singular: no evaluation.
TEST(MinimaxSecondStage, SingularSystemMakesNoCall)
{
    const int n = 2, m = 1, nc = 2;
    // By columns, a holds the row (1, 0) twice, so two rows of the system are equal.
    std::vector<double> c{0, 0}, g{0, 0}, a{1, 1, 0, 0}, x{0, 0}, B{1, 0, 0, 1}, mult{0, 0, -1}, Z(16), h(4), F{0},
        DF{1, 1}, xt(2), Ft(1), DFt(2), wb(2), wc(2);
    // Constraints are numbered first, so 3 = nc + 1 is residual 1. Its multiplier of -1 stands for
    // the weight 1, as multipliers of residuals carry a minus sign.
    std::vector<int> act{1, 2, 3}, fstat(m), cstat(nc);
    int maxf = 10, evaluations = 0, accepted = 0, status = -1, iflag = 0, calls = 0;
    double step = -1;
    zoral::MinmaxFcn fcn = [&](int, int, const double*, double*, double*, int&) { ++calls; };
    zoral::MINMAX_NEWTON_STAGE(fcn, n, m, nc, 0, c.data(), g.data(), a.data(), nc, x.data(), 1.0, B.data(), 3,
                               act.data(), mult.data(), n + 1, fstat.data(), cstat.data(), Z.data(), h.data(), 2 * n,
                               F.data(), DF.data(), xt.data(), Ft.data(), DFt.data(), wb.data(), wc.data(), 0.0, maxf,
                               evaluations, step, accepted, 1e-14, status, iflag);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(evaluations, 0);
}

// g is the constraint value at h = 0, so at h it is g + a h; the first neq rows must reach zero,
// the others must be non-negative. h is left empty when no feasible point is expected.
struct FeasibleCase {
    const char* what;
    int n, neq, nin;
    std::vector<double> a;  // nc x n, column-major
    std::vector<double> g;  // constraint values at the start
    int status;
    std::vector<double> h;  // expected correction (status 0)
};

TEST(MinimaxFeasibleStart, Cases)
{
    // The first row violates by 5 with a normal (3, 4) of length 5, so the projection moves one
    // unit: (0.6, 0.8). In the equality-then-inequality row, h1 + h2 = 2 and h1 >= 3 give (3, -1).
    const FeasibleCase cases[] = {
        {"one violated inequality: projection", 2, 0, 1, {3, 4}, {-5}, 0, {0.6, 0.8}},
        {"already feasible", 2, 0, 2, {1, 0, 0, 1}, {1, 2}, 0, {0, 0}},
        {"x1 >= 1 and -x1 >= 0", 2, 0, 2, {1, -1, 0, 0}, {-1, 0}, 3, {}},
        {"identical equalities", 2, 2, 0, {1, 1, 1, 1}, {1, 2}, 3, {}},
        {"equality: minimum norm", 2, 1, 0, {1, 1}, {-2}, 0, {1, 1}},
        {"equality then inequality", 2, 1, 1, {1, 1, 1, 0}, {-2, -3}, 0, {3, -1}},
        {"two bounds blocking each other", 2, 0, 2, {1, 1, 1, -1}, {-2, 0}, 0, {1, 1}},
        // A move longer than the "nothing blocks" length with nothing blocking is a full step.
        {"violation beyond the no-blocker length", 2, 0, 2, {1, 1, 0, 0}, {-1e80, 5}, 0, {1e80, 0}},
    };
    for (const FeasibleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = c.n, nc = c.neq + c.nin;
        std::vector<double> h(n, 9.0), mult(n + 1), Q(n * n), R(n * n), wb(n), wc(n), gl(nc), ad(nc), wa(n);
        std::vector<int> act(n + 1), cstat(nc);
        int nact = 0, status = -1, flag = 0;
        zoral::MINMAX_FEASIBLE_START(c.g.data(), c.a.data(), nc, c.neq, c.nin, n, h.data(), nact, act.data(),
                                     mult.data(), Q.data(), R.data(), wb.data(), wc.data(), gl.data(), ad.data(),
                                     wa.data(), cstat.data(), status, flag, 1e-14);
        EXPECT_EQ(status, c.status);
        if (c.status != 0)
            continue;
        // For the 1e80 case this tolerance demands the exact double, as neighbouring values there
        // lie far more than 1e-12 apart.
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(h[j], c.h[j], 1e-12);
        for (int k = 0; k < nc; ++k) {  // x + h satisfies every constraint
            double v = c.g[k];
            for (int j = 0; j < n; ++j)
                v += c.a[k + nc * j] * h[j];
            if (k < c.neq)
                EXPECT_NEAR(v, 0.0, 1e-12);
            else
                EXPECT_GE(v, -1e-12);
        }
    }
}

}  // namespace
