// Simplex minimiser and its quadratic fit on problems with known minima; faults, budget, stop flag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optim/simplex.h"

namespace {

using zoral::SIMPLEX_MINIMISE;

// The negative start value of fault is not a code the tests expect, so a run that never sets it is
// noticed.
struct SimplexRun {
    std::vector<double> x, step, variances;
    double fvalue = 0.0;
    int fault = -1;
    int calls = 0;
    std::vector<std::vector<double>> points;  // every point handed to the objective
};

// Runs the minimiser on its own copies of the start and steps and records each evaluation. With
// the defaults no stop is requested and print is -1, the silent setting.
template <class F>
SimplexRun minimise(std::vector<double> x, std::vector<double> step, F f, int budget, double tolerance, int check,
                    int fit, int stop_at = 0, int print = -1)
{
    SimplexRun run;
    run.x = std::move(x);
    run.step = std::move(step);
    // Filled with -1 so that an entry the fit sets to zero can be told from one it never wrote.
    run.variances.assign(run.x.size(), -1.0);
    const int n = static_cast<int>(run.x.size());
    zoral::SimplexObjective objective = [&](int nn, const double* p, double& value, int& stop) {
        ++run.calls;
        run.points.emplace_back(p, p + nn);
        value = f(p);
        // The count starts at 1, so stop_at = 0 disables this. The value is stored before the flag
        // is raised, so the stopping point still counts as evaluated.
        if (run.calls == stop_at)
            stop = -1;
    };
    SIMPLEX_MINIMISE(run.x, run.step, n, run.fvalue, budget, print, tolerance, check, fit, 0.1, run.variances,
                     objective, run.fault);
    return run;
}

// At the usual start (-1.2, 1) this is 100 * 0.44^2 + 2.2^2 = 24.2; the minimum is 0 at (1, 1).
double rosenbrock(const double* p) { return 100.0 * std::pow(p[1] - p[0] * p[0], 2) + std::pow(1.0 - p[0], 2); }
// The minimum is 0 at (1, -2), and the second derivatives are the constants 2 and 20.
double quadratic(const double* p) { return std::pow(p[0] - 1.0, 2) + 10.0 * std::pow(p[1] + 2.0, 2); }

// Compares coordinates exactly, so a point that was computed, say as an average, but never passed
// to the objective does not qualify.
bool was_evaluated(const SimplexRun& r)
{
    for (const auto& p : r.points)
        if (p == r.x)
            return true;
    return false;
}

TEST(Simplex, RosenbrockReachesItsMinimum)
{
    const SimplexRun r = minimise({-1.2, 1.0}, {0.12, 0.1}, rosenbrock, 5000, 1e-12, 2, 0);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-3);
    EXPECT_NEAR(r.x[1], 1.0, 1e-3);
    EXPECT_LT(r.fvalue, 1e-6);
    EXPECT_DOUBLE_EQ(r.fvalue, rosenbrock(r.x.data()));
    EXPECT_TRUE(was_evaluated(r));
    // The budget is noticed only after the call that exceeds it, hence one more than 5000.
    EXPECT_LE(r.calls, 5001);
}

// For a quadratic the fitted variance-covariance matrix is the inverse Hessian: diag(2, 20)^-1.
TEST(Simplex, QuadraticFitGivesInverseHessianDiagonal)
{
    const SimplexRun r = minimise({3.0, 1.0}, {0.3, 0.1}, quadratic, 2000, 1e-10, 2, 1);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
    EXPECT_NEAR(r.x[1], -2.0, 1e-4);
    // The allowance is one millionth of the expected variance, here and for the second variable.
    EXPECT_NEAR(r.variances[0], 0.5, 0.5e-6);
    EXPECT_NEAR(r.variances[1], 0.05, 0.05e-6);
    EXPECT_TRUE(was_evaluated(r));
}

TEST(Simplex, FixedVariableKeepsItsValueAndHasZeroVariance)
{
    // The term p[1] has no minimum, so the search can converge only if that variable really stays
    // put.
    auto f = [](const double* p) { return std::pow(p[0] - 1.0, 2) + 10.0 * std::pow(p[2] + 2.0, 2) + p[1]; };
    // A step of 0 marks the second variable as fixed at 7; the other two form the simplex.
    const SimplexRun r = minimise({3.0, 7.0, 1.0}, {0.3, 0.0, 0.1}, f, 3000, 1e-10, 3, 1);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.x[1], 7.0);
    for (const auto& p : r.points)
        EXPECT_EQ(p[1], 7.0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
    EXPECT_NEAR(r.x[2], -2.0, 1e-4);
    EXPECT_EQ(r.variances[1], 0.0);
    EXPECT_NEAR(r.variances[0], 0.5, 1e-6);
}

// Argument faults come before any evaluation; the check interval is tested before n.
TEST(Simplex, ArgumentFaultsMakeNoCall)
{
    struct Case {
        const char* what;
        int n;
        int check;
        int fault;
    };
    // The first row breaks both rules and expects 4, the code for the check interval, which pins
    // the order of the tests.
    const Case cases[] = {{"check 0, n 0", 0, 0, 4}, {"check 0", 2, 0, 4}, {"n 0", 0, 2, 3}, {"n -1", -1, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x{1.0, 2.0}, step{0.1, 0.1}, var(2, -1.0);
        double fvalue = 99.0;
        int fault = -1, calls = 0;
        zoral::SimplexObjective f = [&](int, const double*, double& v, int&) {
            ++calls;
            v = 0.0;
        };
        SIMPLEX_MINIMISE(x, step, c.n, fvalue, 100, -1, 1e-8, c.check, 0, 0.1, var, f, fault);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
    }
}

TEST(Simplex, AllStepsZeroEvaluatesOnce)
{
    // With nothing free to move, the run succeeds after evaluating the start: 2^2 + 10 * 3^2 = 94.
    const SimplexRun r = minimise({3.0, 1.0}, {0.0, 0.0}, quadratic, 100, 1e-8, 2, 1);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.x, (std::vector<double>{3.0, 1.0}));
    EXPECT_DOUBLE_EQ(r.fvalue, quadratic(r.x.data()));
}

// Budget and stop flag end the run with the best point evaluated, never an unevaluated one.
TEST(Simplex, BudgetAndStopReturnTheBestEvaluatedPoint)
{
    struct Case {
        const char* what;
        int budget;
        int stop_at;
        int fault;
        int calls;
    };
    // A budget of B allows B + 1 calls: 0 gives 1 and 10 gives 11. In the last row the fifth call
    // both exceeds the budget of 4 and raises the stop flag, and the stop code 5 takes precedence
    // over the budget code 1.
    const Case cases[] = {
        {"budget 0", 0, 0, 1, 1},
        {"stop on first call", 100, 1, 5, 1},
        {"budget 10", 10, 0, 1, 11},
        {"stop in the cycle", 100, 7, 5, 7},
        {"stop and budget together", 4, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SimplexRun r = minimise({-1.2, 1.0}, {0.12, 0.1}, rosenbrock, c.budget, 1e-12, 2, 0, c.stop_at);
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_TRUE(was_evaluated(r));
        double best = 1e300;
        for (const auto& p : r.points)
            best = std::min(best, rosenbrock(p.data()));
        // Exact comparison is possible because the same function is evaluated again at the same
        // recorded points.
        EXPECT_EQ(r.fvalue, best);
    }
}

// Every value above the old 1e30 threshold: the best record must still hold a real point.
TEST(Simplex, HugeValuesStillGiveAnEvaluatedPoint)
{
    // Neighbouring doubles near 1e31 are about 1e15 apart, so a step of 0.1, worth 1e19, still
    // changes the value.
    const SimplexRun r = minimise(
        {1.0, 1.0}, {0.1, 0.1}, [](const double* p) { return 1e31 + 1e20 * p[0]; }, 5, 1e-8, 2, 0);
    EXPECT_EQ(r.fault, 1);
    EXPECT_TRUE(was_evaluated(r));
    // The right side is the value at the start, so the run must have found and kept a strictly
    // lower point.
    EXPECT_LT(r.fvalue, 1e31 + 1e20);
}

// Along y the saddle falls too slowly for the tolerance, so the search converges; the fitted
// second derivatives are then indefinite: the search restarts (noticed even when silent) until
// the budget ends the run.
TEST(Simplex, IndefiniteFitRestartsTheSearch)
{
    auto saddle = [](const double* p) { return p[0] * p[0] - p[1] * p[1]; };
    testing::internal::CaptureStdout();
    // The step of 1e-3 along y changes the function by about 1e-6, well under the tolerance of
    // 1e-3.
    const SimplexRun r = minimise({1.0, 0.0}, {1.0, 1e-3}, saddle, 400, 1e-3, 2, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("          Search restarting"), std::string::npos);
    // A fault of 0 would mean the saddle had been accepted as a minimum.
    EXPECT_NE(r.fault, 0);
    EXPECT_TRUE(was_evaluated(r));
}

TEST(PackedMatrix, InverseOfAPositiveDefiniteMatrix)
{
    // A = [[4, 2, 0], [2, 5, 1], [0, 1, 3]] packed by rows of the lower triangle.
    std::vector<double> a{4, 2, 5, 0, 1, 3}, w(3);
    int nullity = -1, fault = -1;
    double rmax = 0.0;
    // Input and output are the same array, so the inverse replaces the matrix in place.
    zoral::SYMMETRIC_INVERSE(a.data(), 3, a.data(), w.data(), nullity, fault, rmax);
    ASSERT_EQ(fault, 0);
    EXPECT_EQ(nullity, 0);
    const double det = 4 * (15 - 1) - 2 * (6 - 0);  // 44
    // Cofactors over 44 in the packed order (1,1), (2,1), (2,2), (3,1), (3,2), (3,3).
    const double inv[] = {14 / det, -6 / det, 12 / det, 2 / det, -4 / det, 16 / det};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], inv[i], 1e-14) << i;
}

TEST(PackedMatrix, SemiDefiniteAndIndefiniteMatrices)
{
    // Eliminating the first row leaves the second pivot at 1 - 1 * 1 = 0. That counts as a nullity
    // of 1, not as a fault.
    std::vector<double> a{1, 1, 1}, w(2);  // [[1, 1], [1, 1]]: rank 1
    int nullity = -1, fault = -1;
    double rmax = 0.0;
    zoral::SYMMETRIC_INVERSE(a.data(), 2, a.data(), w.data(), nullity, fault, rmax);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(nullity, 1);
    EXPECT_DOUBLE_EQ(a[0], 1.0);  // generalised inverse: the null pivot's row and column are zero
    EXPECT_EQ(a[1], 0.0);
    EXPECT_EQ(a[2], 0.0);

    // Here the second pivot is 1 - 2 * 2 = -3; a negative pivot means the matrix is not
    // semi-definite and gives fault 2.
    std::vector<double> b{1, 2, 1};  // [[1, 2], [2, 1]]: eigenvalues 3 and -1
    zoral::SYMMETRIC_INVERSE(b.data(), 2, b.data(), w.data(), nullity, fault, rmax);
    EXPECT_EQ(fault, 2);
    // An order below 1 is refused with its own code.
    zoral::SYMMETRIC_INVERSE(b.data(), 0, b.data(), w.data(), nullity, fault, rmax);
    EXPECT_EQ(fault, 1);
}

}  // namespace
