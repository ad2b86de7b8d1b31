// Evaluations each optimiser needs on the standard problems, reported as counters ("evaluations"),
// beside the optimiser's own time per run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "optim/genetic_algorithm.h"
#include "optim/minimax.h"
#include "optim/nonlinear_lsq.h"
#include "optim/simplex.h"

namespace {

// Derivatives go in by column: df[j + 3 * i] is that of f[j] by x[i], so the stride 3 has to equal
// the M given where this problem is registered.
void cb2(const double* x, double* f, double* df)
{
    f[0] = x[0] * x[0] + std::pow(x[1], 4);
    df[0] = 2 * x[0], df[3] = 4 * std::pow(x[1], 3);
    f[1] = (2 - x[0]) * (2 - x[0]) + (2 - x[1]) * (2 - x[1]);
    df[1] = -2 * (2 - x[0]), df[4] = -2 * (2 - x[1]);
    f[2] = 2 * std::exp(x[1] - x[0]);
    df[2] = -f[2], df[5] = f[2];
}
void cb3(const double* x, double* f, double* df)
{
    // Only the first function differs from cb2; the call has to come first, since the lines below
    // overwrite f[0], df[0] and df[3] and keep the rest.
    cb2(x, f, df);
    f[0] = std::pow(x[0], 4) + x[1] * x[1];
    df[0] = 4 * std::pow(x[0], 3), df[3] = 2 * x[1];
}
void lq(const double* x, double* f, double* df)
{
    f[0] = -x[0] - x[1];
    df[0] = -1, df[2] = -1;
    // Built on f[0], so that must be set first; on the unit circle the added terms vanish and the
    // two functions are equal.
    f[1] = f[0] + x[0] * x[0] + x[1] * x[1] - 1;
    df[1] = -1 + 2 * x[0], df[3] = -1 + 2 * x[1];
}
// Fits the line x[0] + x[1] * t to t * t at 11 points of [0, 1]. Each error enters with both
// signs, so the largest of the 22 functions is the largest absolute error: 0.125 at best, for x =
// (-0.125, 1).
void chebyshev(const double* x, double* f, double* df)
{
    for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0, e = t * t - x[0] - x[1] * t;
        f[2 * k] = e, f[2 * k + 1] = -e;
        df[2 * k] = -1, df[2 * k + 22] = -t;
        df[2 * k + 1] = 1, df[2 * k + 1 + 22] = t;
    }
}

// Runs one problem in two variables from (x1, x2). There is room for a single linear constraint,
// cst + a1 * x[0], so nc is 0 or 1.
void minimax(benchmark::State& state, void (*eval)(const double*, double*, double*), int M, double x1, double x2,
             int nc, double cst, double a1)
{
    int evaluations = 0;
    for (auto _ : state) {
        const int n = 2, lda = nc;
        // The lengths follow from n, M and lda: CB2 without a constraint (M = 3, lda = 0) gets 54
        // doubles here and 9 integers below.
        std::vector<double> x{x1, x2}, w(5 * n * n + 2 * n * M + 6 * n + 3 * M + 3 * lda + 1);
        std::vector<int> iw(2 * n + 2 + lda + M);
        double c = cst, a[2] = {a1, 0.0}, dx = 0.2, eps = 1e-10;
        int maxf = 500, ks = 3, status = 0;
        // Restarted with each run, so the counter reports the evaluations of the last run, not a
        // sum over the iterations.
        evaluations = 0;
        zoral::MinmaxFcn fcn = [&](int, int, const double* p, double* df, double* f, int&) {
            ++evaluations;
            // The optimiser hands over df before f, while the problems take f first; both are
            // double*, so a mix-up would still compile.
            eval(p, f, df);
        };
        zoral::MINMAX_OPTIMISE(fcn, n, M, nc, 0, &c, a, lda, x.data(), dx, eps, maxf, ks, w.data(),
                               static_cast<int>(w.size()), iw.data(), static_cast<int>(iw.size()), status);
        benchmark::DoNotOptimize(x);
    }
    state.counters["evaluations"] = evaluations;
}

BENCHMARK_CAPTURE(minimax, CB2, cb2, 3, 2.0, 2.0, 0, 0.0, 0.0);
BENCHMARK_CAPTURE(minimax, CB3, cb3, 3, 2.0, 2.0, 0, 0.0, 0.0);
BENCHMARK_CAPTURE(minimax, LQ, lq, 2, -0.5, 2.0, 0, 0.0, 0.0);
// With cst = 1 and a1 = -1 the constraint term is 1 - x[0], negative at the start (3, 3). The
// bound is active at the solution (1, 1), where all three functions equal 2.
BENCHMARK_CAPTURE(minimax, CB2_bound_x1_le_1, cb2, 3, 3.0, 3.0, 1, 1.0, -1.0);
BENCHMARK_CAPTURE(minimax, Chebyshev_line, chebyshev, 22, 0.0, 0.0, 0, 0.0, 0.0);

template <class F>
void simplex(benchmark::State& state, F f, std::vector<double> x0, std::vector<double> step0, int fit)
{
    int evaluations = 0;
    for (auto _ : state) {
        // Fresh copies, because the minimiser works in x and step; without them a later run would
        // not begin at x0.
        std::vector<double> x = x0, step = step0, var(x0.size());
        double fvalue = 0.0;
        int fault = 0;
        evaluations = 0;
        zoral::SimplexObjective objective = [&](int, const double* p, double& v, int&) {
            ++evaluations;
            v = f(p);
        };
        zoral::SIMPLEX_MINIMISE(x, step, static_cast<int>(x.size()), fvalue, 20000, -1, 1e-12, 2, fit, 0.1, var,
                                objective, fault);
        benchmark::DoNotOptimize(x);
    }
    state.counters["evaluations"] = evaluations;
}

// Zero at (1, 1), and 24.2 at the start (-1.2, 1) used below.
auto rosenbrock = [](const double* p) { return 100 * std::pow(p[1] - p[0] * p[0], 2) + std::pow(1 - p[0], 2); };
auto quadratic = [](const double* p) { return std::pow(p[0] - 1, 2) + 10 * std::pow(p[1] + 2, 2); };
BENCHMARK_CAPTURE(simplex, Rosenbrock, rosenbrock, std::vector<double>{-1.2, 1.0}, std::vector<double>{0.12, 0.1}, 0);
BENCHMARK_CAPTURE(simplex, Quadratic_with_fit, quadratic, std::vector<double>{3.0, 1.0}, std::vector<double>{0.3, 0.1},
                  1);

void genetic(benchmark::State& state)
{
    int evaluations = 0;
    for (auto _ : state) {
        std::vector<double> x(3);
        int G = 100, status = 0;
        evaluations = 0;
        zoral::GaFitness fitness = [&](int n, const double* p, double& v, int& stop) {
            ++evaluations;
            // The sum below adds to v, so it has to be cleared for each candidate; the bowl's
            // minimum is 0, with every coordinate at 0.25.
            v = 0.0;
            for (int i = 0; i < n; ++i)
                v += (p[i] - 0.25) * (p[i] - 0.25);
            stop = 0;
        };
        zoral::GA_OPTIMISE(0.01, 40, G, 10, 3, x.data(), fitness, 1, status);
        benchmark::DoNotOptimize(x);
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(genetic)->Name("genetic/bowl3_P40_G100");

// Fills a matrix of leading dimension ld: the Jacobian in columns 0 and 1, the residuals in column
// 2. The squares of the residuals add up to the rosenbrock function above.
void rosenbrock_residuals(const double* x, double* f, int ld)
{
    f[0 + 2 * ld] = 10 * (x[1] - x[0] * x[0]), f[0] = -20 * x[0], f[0 + ld] = 10;
    f[1 + 2 * ld] = 1 - x[0], f[1] = -1, f[1 + ld] = 0;
}
// Same layout with three variables, so the residuals are in column 3. They all vanish at x = (1,
// 10, 1), where e1 - e2 equals c.
void box3d_residuals(const double* x, double* f, int ld)
{
    for (int i = 1; i <= 10; ++i) {
        const double t = i / 10.0, e1 = std::exp(-t * x[0]), e2 = std::exp(-t * x[1]);
        const double c = std::exp(-t) - std::exp(-10 * t);
        f[i - 1 + 3 * ld] = e1 - e2 - x[2] * c;
        f[i - 1] = -t * e1, f[i - 1 + ld] = t * e2, f[i - 1 + 2 * ld] = -c;
    }
}

// Evaluations of the residuals and their Jacobian until the least-squares solver stops.
void least_squares(benchmark::State& state, void (*eval)(const double*, double*, int), int m, std::vector<double> x0,
                   std::vector<int> ind, std::vector<double> bu)
{
    int evaluations = 0;
    const int n = static_cast<int>(x0.size());
    for (auto _ : state) {
        // fjv holds m rows by n + 1 columns, the last for the residuals; m is therefore also
        // passed to the solver as the leading dimension.
        std::vector<double> x = x0, bl(n, 0.0), b = bu, fjv(m * (n + 1)), rdata{1e-10, 1e-10, 1e-10}, wa(5000);
        std::vector<int> iwa(500), iopt{4, 1, 5, 2, 6, 3, 2, 200, 99}, indc = ind;
        // These repeat the lengths of wa and iwa, so a change of either size must be made here
        // too.
        iwa[0] = 5000, iwa[1] = 500;
        double fb = 0;
        int icode = 0;
        evaluations = 0;
        zoral::DqedEvaluator ev = [&](double* p, double* f, int ld, int&, std::span<int>, std::span<const double>) {
            ++evaluations;
            eval(p, f, ld);
        };
        zoral::DQED(ev, m, n, 0, indc.data(), bl.data(), b.data(), x.data(), fjv.data(), m, fb, icode, iopt, rdata, iwa,
                    wa);
        benchmark::DoNotOptimize(x);
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK_CAPTURE(least_squares, Rosenbrock, rosenbrock_residuals, 2, std::vector<double>{-1.2, 1.0},
                  std::vector<int>{4, 4}, std::vector<double>{0.0, 0.0});
// Code 2 with the bound 0.5 limits x[0] from above, while 4 leaves x[1] free and its 0.0 unused.
// The best point is then (0.5, 0.25), with residuals 0 and 0.5, so this fit does not end at zero.
BENCHMARK_CAPTURE(least_squares, Rosenbrock_x1_le_half, rosenbrock_residuals, 2, std::vector<double>{-1.2, 1.0},
                  std::vector<int>{2, 4}, std::vector<double>{0.5, 0.0});
BENCHMARK_CAPTURE(least_squares, Box3D, box3d_residuals, 10, std::vector<double>{0.0, 10.0, 20.0},
                  std::vector<int>{4, 4, 4}, std::vector<double>{0.0, 0.0, 0.0});

}  // namespace
