// Minimax kernel's trust-radius, acceptance and switch rules, driven by residual routines whose
// values are scripted so that each ratio of actual to predicted decrease is known in advance; and
// the linear step's blocking rules (ties, slow residuals, vertices) on problems small enough to
// solve by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optim/minimax.h"

namespace {

struct KernelRun {
    std::vector<double> x;
    double dx = 0, eps = 0;
    int maxf = 0, kswitch = 0, status = -99;
    std::vector<std::vector<double>> points;
};

// f(x) = value of the script at the call's index (1-based); gradient `grad` everywhere. The
// script's last value is repeated when it runs out; stop_at asks the kernel to stop at that call.
KernelRun run_scripted(int n, std::vector<double> x0, std::vector<double> grad, const std::vector<double>& values,
                       double dx, double eps, int maxf, int kswitch, int stop_at = 0, int nc = 0,
                       std::vector<double> c = {0.0}, std::vector<double> a = {0.0})
{
    KernelRun r;
    r.x = std::move(x0);
    r.dx = dx;
    r.eps = eps;
    r.maxf = maxf;
    r.kswitch = kswitch;
    const int m = 1, lda = nc;
    std::vector<double> w(5 * n * n + 2 * n * m + 6 * n + 3 * m + 3 * lda + 1);
    std::vector<int> iw(2 * n + 2 + lda + m);
    zoral::MinmaxFcn fcn = [&](int nn, int, const double* x, double* df, double* f, int& iflag) {
        r.points.emplace_back(x, x + nn);
        const std::size_t k = r.points.size() - 1;
        f[0] = values[std::min(k, values.size() - 1)];
        for (int j = 0; j < nn; ++j)
            df[j] = grad[j];
        if (static_cast<int>(r.points.size()) == stop_at)
            iflag = -1;
    };
    zoral::MINMAX_OPTIMISE(fcn, n, m, nc, 0, c.data(), a.data(), lda, r.x.data(), r.dx, r.eps, r.maxf, r.kswitch,
                           w.data(), static_cast<int>(w.size()), iw.data(), static_cast<int>(iw.size()), r.status);
    return r;
}

// One residual f with gradient 1 from x = 0 and radius 1: every linear step runs to the surface,
// so the predicted decrease is the step length, and the scripted values fix each ratio:
//   trial 1 at -1     ratio 0.1    accepted, radius 0.25 * 1
//   trial 2 at -1.25  ratio 1      accepted, no widening right after a shrink
//   trial 3 at -1.5   ratio 1      accepted, radius 2 * 0.25
//   trial 4 at -2     ratio 0.005  refused, radius 0.25 * 0.5, x stays at -1.5
//   trial 5 at -1.625 ratio 1      accepted; the sixth evaluation passes the limit of 5
TEST(MinimaxRules, TrustRadiusAcceptanceAndEvaluationLimit)
{
    const std::vector<double> values{0.0, -0.1, -0.35, -0.6, -0.6025, -0.725};
    const KernelRun r = run_scripted(1, {0.0}, {1.0}, values, 1.0, 0.0, 5, 100);
    const std::vector<double> trial{0.0, -1.0, -1.25, -1.5, -2.0, -1.625};
    ASSERT_EQ(r.points.size(), trial.size());
    for (std::size_t k = 0; k < trial.size(); ++k)
        EXPECT_DOUBLE_EQ(r.points[k][0], trial[k]) << "evaluation " << k + 1;
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.maxf, 6);
    EXPECT_DOUBLE_EQ(r.x[0], -1.625);
    EXPECT_DOUBLE_EQ(r.dx, 0.125);   // the refusal shrank it; the good step after it keeps it
    EXPECT_DOUBLE_EQ(r.eps, 0.125);  // eps 0 in: the last step length out
    EXPECT_EQ(r.kswitch, 0);
}

// A stop request at a trial point whose residual is worse still returns that point.
TEST(MinimaxRules, StopAtAWorseTrialPointReturnsIt)
{
    const KernelRun r = run_scripted(1, {0.0}, {1.0}, {0.0, 5.0}, 1.0, 0.0, 50, 100, 2);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_DOUBLE_EQ(r.x[0], -1.0);
    EXPECT_EQ(r.maxf, 1);  // the evaluation that stops is not counted
}

// The quasi-Newton stage needs n accepted steps even with kswitch 0: with two variables the first
// accepted step does not switch, the second does.
TEST(MinimaxRules, SecondStageWaitsForNAcceptedSteps)
{
    const std::vector<double> down{0.0, -1.0, -2.0, -3.0, -4.0, -5.0, -6.0, -7.0, -8.0};
    const KernelRun one = run_scripted(2, {0.0, 0.0}, {1.0, 0.0}, down, 1.0, 0.0, 2, 0);
    EXPECT_EQ(one.kswitch, 0);
    EXPECT_EQ(one.status, 2);
    // First-stage steps straight down -x1: to the surface of radius 1, then of the doubled radius.
    const std::vector<double> along{0.0, -1.0, -3.0};
    ASSERT_EQ(one.points.size(), along.size());
    for (std::size_t k = 0; k < along.size(); ++k) {
        EXPECT_DOUBLE_EQ(one.points[k][0], along[k]);
        EXPECT_DOUBLE_EQ(one.points[k][1], 0.0);
    }
    const KernelRun two = run_scripted(2, {0.0, 0.0}, {1.0, 0.0}, down, 1.0, 0.0, 3, 0);
    EXPECT_GE(two.kswitch, 1);
    // With one variable a single accepted step is enough.
    const KernelRun n1 = run_scripted(1, {0.0}, {1.0}, down, 1.0, 0.0, 2, 0);
    EXPECT_GE(n1.kswitch, 1);
}

// Constraints that no point satisfies: the run ends before any evaluation and leaves the counts
// it returns untouched; a stop at the first evaluation after a feasibility start keeps its 0.
TEST(MinimaxRules, FeasibilityFailureAndFirstStopWithConstraints)
{
    // x1 - 1 >= 0 and -x1 >= 0
    const KernelRun none = run_scripted(1, {0.5}, {1.0}, {0.0}, 1.0, 1e-6, 50, 3, 0, 2, {-1.0, 0.0}, {1.0, -1.0});
    EXPECT_EQ(none.status, 3);
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.maxf, 50);
    EXPECT_EQ(none.kswitch, 3);
    EXPECT_DOUBLE_EQ(none.eps, 1e-6);
    EXPECT_DOUBLE_EQ(none.x[0], 0.5);

    // x1 - 1 >= 0 from x1 = 0: moved to 1, then stopped there.
    const KernelRun stopped = run_scripted(1, {0.0}, {1.0}, {0.0}, 1.0, 1e-6, 50, 3, 1, 1, {-1.0}, {1.0});
    EXPECT_EQ(stopped.status, 0);
    ASSERT_EQ(stopped.points.size(), 1u);
    EXPECT_DOUBLE_EQ(stopped.points[0][0], 1.0);
    EXPECT_EQ(stopped.maxf, 0);
    EXPECT_EQ(stopped.kswitch, 0);
}

struct Step {
    std::vector<double> h, mult;
    std::vector<int> act;
    double hnorm = -1, P = 0;
    int status = -1, nact = 0;
};

// One linear step; a and g describe nc = neq + nin constraints (a column-major, nc x n).
Step linear_step(int m, int n, std::vector<double> F, std::vector<double> DF, double dx, int neq = 0, int nin = 0,
                 std::vector<double> a = {}, std::vector<double> g = {})
{
    Step r;
    const int nc = neq + nin, lda = std::max(nc, 1);
    r.h.assign(n, 9.0);
    r.mult.assign(n + 1, 9.0);
    r.act.assign(n + 1, 0);
    a.resize(static_cast<std::size_t>(lda) * n);
    g.resize(lda);
    std::vector<double> Q(n * n), R(n * n), wb(n), wc(n), Ft(m), dd(m), gl(lda), ad(lda), wa(n);
    std::vector<int> fstat(m), cstat(lda);
    int flag = 0;
    zoral::MINMAX_LINEAR_STEP(F.data(), DF.data(), g.data(), a.data(), m, n, lda, neq, nin, dx, r.nact, r.act.data(),
                              r.h.data(), r.hnorm, r.P, r.mult.data(), r.status, Q.data(), R.data(), wb.data(),
                              wc.data(), Ft.data(), dd.data(), gl.data(), ad.data(), fstat.data(), cstat.data(),
                              wa.data(), flag, 1e-14);
    r.act.resize(r.nact);
    return r;
}

TEST(MinimaxLinearStepRules, BlockingAndEndings)
{
    struct Case {
        const char* what;
        int m, n;
        std::vector<double> F, DF;
        double dx;
        int nin;
        std::vector<double> a, g;
        int status;
        std::vector<double> h;
        double P;
        std::vector<int> act;
    };
    const Case cases[] = {
        // Without constraints the first direction is down the largest residual's gradient (the
        // second here); the first residual blocks at t = 1, beyond the ball of radius 0.5.
        {"largest residual leads", 2, 2, {0.0, 1.0}, {1.0, 0.0, 0.0, 1.0}, 0.5, 0, {}, {}, 1, {0.0, -0.5}, 0.5, {2}},
        // f2 = 2 x falls faster than the leader f1 = 1 + x: it never blocks, the step ends on the
        // surface.
        {"faster-falling residual never blocks", 2, 1, {1.0, 0.0}, {1.0, 2.0}, 0.5, 0, {}, {}, 1, {-0.5}, 0.5, {1}},
        // f2 = f3 = -x meet the leader 1 + x together at x = -1/2: the later one joins.
        {"tie of residuals: the later",
         3,
         1,
         {1.0, 0.0, 0.0},
         {1.0, -1.0, -1.0},
         10.0,
         0,
         {},
         {},
         0,
         {-0.5},
         0.5,
         {3, 1}},
        // f2 = -x and the bound 0.5 + x >= 0 both block at x = -1/2: the constraint joins.
        {"tie of residual and constraint: the constraint",
         2,
         1,
         {1.0, 0.0},
         {1.0, -1.0},
         10.0,
         1,
         {1.0},
         {0.5},
         0,
         {-0.5},
         0.5,
         {1, 2}},
        // x and -x at 0: the two leaders fix the only direction at once; no step at all.
        {"vertex at the start", 2, 1, {0.0, 0.0}, {1.0, -1.0}, 1.0, 0, {}, {}, 0, {0.0}, 0.0, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Step r = linear_step(c.m, c.n, c.F, c.DF, c.dx, 0, c.nin, c.a, c.g);
        EXPECT_EQ(r.status, c.status);
        for (int j = 0; j < c.n; ++j)
            EXPECT_NEAR(r.h[j], c.h[j], 1e-15);
        double hh = 0;
        for (double v : c.h)
            hh += v * v;
        EXPECT_NEAR(r.hnorm, std::sqrt(hh), 1e-15);
        EXPECT_NEAR(r.P, c.P, 1e-15);
        EXPECT_EQ(r.act, c.act);
    }
}

// Nothing blocks and the ball is larger than any blocking length could be: the step still ends on
// its surface, down the gradient (3, 4).
TEST(MinimaxLinearStepRules, UnblockedStepInAHugeBall)
{
    const Step r = linear_step(1, 2, {1.0}, {3.0, 4.0}, 1e80);
    EXPECT_EQ(r.status, 1);
    EXPECT_NEAR(r.h[0], -0.6e80, 1e66);
    EXPECT_NEAR(r.h[1], -0.8e80, 1e66);
    EXPECT_NEAR(r.hnorm, 1e80, 1e66);
    EXPECT_EQ(r.act, (std::vector<int>{1}));
}

// Multipliers at a vertex of residuals: mu = -mult of the residual entries, the leader's included,
// are non-negative and sum to 1. For 1 + x and -x (and -x again) at x = -1/2 the Lagrangian
// gradient mu1 - mu3 vanishes: (1/2, 1/2).
TEST(MinimaxLinearStepRules, VertexMultipliersBalanceTheGradients)
{
    const Step r = linear_step(3, 1, {1.0, 0.0, 0.0}, {1.0, -1.0, -1.0}, 10.0);
    ASSERT_EQ(r.nact, 2);
    EXPECT_NEAR(-r.mult[0], 0.5, 1e-14);
    EXPECT_NEAR(-r.mult[1], 0.5, 1e-14);
}

// Two identical equality rows: no step, status 3.
TEST(MinimaxLinearStepRules, DependentEqualitiesGiveNoStep)
{
    const Step r = linear_step(1, 2, {1.0}, {1.0, 1.0}, 1.0, 2, 0, {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.hnorm, 0.0);
    EXPECT_EQ(r.h, (std::vector<double>{0.0, 0.0}));
}

}  // namespace
