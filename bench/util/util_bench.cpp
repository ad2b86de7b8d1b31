// util_bench.cpp — sampling a tabulated pattern and a spline profile point by point, as the
// optimisation goals and the profiles do, evaluating long `calculate` expressions, and J0 and J1
// of a far-field direction's arguments at once against the C library one by one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "util/bessel_j01.h"
#include "util/expr.h"
#include "util/interpolation.h"
#include "util/splines.h"

namespace {

void BM_EquiCubicSampling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = std::cos(0.01 * i);
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zoral::INTERPOLATE_EQUI_CUBIC(y, n, t));
        t += 0.37;
        if (t > n - 1)
            t = 0.0;
    }
}
BENCHMARK(BM_EquiCubicSampling)->Arg(181)->Arg(3601);

void BM_SplineSampling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> tau(static_cast<std::size_t>(n)), coef(4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        tau[static_cast<std::size_t>(i)] = i * 0.01;
        coef[4 * static_cast<std::size_t>(i)] = 0.01 + 0.002 * std::sqrt(i);
    }
    zoral::SPLINE_COEFFICIENTS(tau, coef.data(), n, 0, 0);
    const double length = tau.back();
    double x = 0.0;
    for (auto _ : state) {
        // Increasing points, as a profile is sampled: the saved interval makes each search O(1).
        benchmark::DoNotOptimize(zoral::PP_VALUE(tau, coef.data(), n - 1, 4, x, 0));
        x += length / 997.0;
        if (x > length)
            x = 0.0;
    }
}
BENCHMARK(BM_SplineSampling)->Arg(20)->Arg(2000);

// 320 arguments spread over 0..40, as k rho sin theta of the outer wall's half-elements in one
// direction: both sides of the switch-over to the asymptotic form.
std::vector<double> bessel_arguments()
{
    std::vector<double> x(320);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 40.0 * (static_cast<double>(i) + 0.5) / static_cast<double>(x.size());
    return x;
}

void BM_BesselJ01Vector(benchmark::State& state)
{
    const std::vector<double> x = bessel_arguments();
    std::vector<double> j0(x.size()), j1(x.size());
    for (auto _ : state) {
        zoral::bessel_j01(x.data(), j0.data(), j1.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(j0.data());
        benchmark::DoNotOptimize(j1.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
}
BENCHMARK(BM_BesselJ01Vector);

void BM_BesselJ01CLibrary(benchmark::State& state)
{
    const std::vector<double> x = bessel_arguments();
    std::vector<double> j0(x.size()), j1(x.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            j0[i] = ::j0(x[i]);
            j1[i] = ::j1(x[i]);
        }
        benchmark::DoNotOptimize(j0.data());
        benchmark::DoNotOptimize(j1.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
}
BENCHMARK(BM_BesselJ01CLibrary);

}  // namespace

// A long `calculate` expression: n terms over n variables. The time per term stays level as n grows
// (the evaluator reads its text front to back and finds each variable by its name).
void BM_CalculateLongExpression(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string expression, names, values;
    for (int i = 0; i < n; ++i) {
        expression += (i > 0 ? "+" : "") + std::string("v") + std::to_string(i) + "*2";
        names += " v" + std::to_string(i);
        values += " 1";
    }
    const std::string text = expression + names + values;
    for (auto _ : state) {
        std::string status;
        benchmark::DoNotOptimize(zoral::EXPR_CALCULATE(text, status));
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CalculateLongExpression)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN);
