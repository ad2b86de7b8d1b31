// exterior_bench.cpp — EXTERIOR_MOM on a guide in a closed body with e = 100, 200, 400 elements:
// the matrix fill per team size with the azimuthal rule chosen per pair and with the full rule
// for every pair (expect time ∝ e², speed-up close to the team size), and the whole joined
// solution (the dense LU of order 2(e - 1) takes over as e grows, ∝ e³), rated by its counted
// LAPACK/BLAS operations against one-thread ZGEMM of the LU's order measured in the same run.
// Beside them the fill's innermost step alone: sine and cosine of the kernel's phase at one pair's
// azimuthal points, by the fused vector routine and by the C library.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "exterior_test_support.h"
#include "util/constants.h"
#include "util/linalg/lapack.h"
#include "util/vector_sincos.h"
#include "zgemm_rate.h"

namespace {

using namespace zoral;

// A 12 mm guide in a 2 mm wall, 40 mm long: elements spread over the four segments.
HORN_EXTERIOR_MESH mesh_of(int e)
{
    const int ap = e / 5, rim = 4, back = e / 5;
    return test::guide_exterior(0.012, 0.002, 0.04, {ap, rim, e - ap - rim - back, back});
}

void BM_ExteriorFill(benchmark::State& state)
{
    const int e = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int phi_order = static_cast<int>(state.range(2));  // 0: chosen per pair
    test::GuideRun g(0.012, 12e9);
    int err = 0;
    EXTERIOR_MOM_INIT(0, g.run, 1, mesh_of(e), err);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    for (auto _ : state) {
        EXTERIOR_MOM_MATRIX(phi_order);
        benchmark::DoNotOptimize(exterior_state().EXT_MATRIX_Z.data());
    }
    omp_set_num_threads(saved);
    // The azimuthal points of one fill: every pair (m, n <= m) of half-elements with its rule.
    const EXTERIOR_STATE& s = exterior_state();
    const int nh = 2 * (s.EXT_N_BASIS + 1);
    double points = 0;
    for (int m = 0; m < nh; ++m)
        for (int n = 0; n <= m; ++n) {
            const double rm = s.EXT_KRHO_MID[static_cast<std::size_t>(m)],
                         rn = s.EXT_KRHO_MID[static_cast<std::size_t>(n)];
            const double dr = rm - rn,
                         dz = s.EXT_KZ_MID[static_cast<std::size_t>(m)] - s.EXT_KZ_MID[static_cast<std::size_t>(n)];
            const double d2 =
                m == n ? 0.0625 * s.EXT_KDL[static_cast<std::size_t>(m)] * s.EXT_KDL[static_cast<std::size_t>(m)]
                       : dr * dr + dz * dz;
            points += phi_order > 0 ? phi_order : exterior_phi_order(d2, rm * rn);
        }
    const double pairs = static_cast<double>(nh) * (nh + 1) / 2;
    state.counters["kernel_evals/s"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mean_phi_points"] = points / pairs;
    state.counters["threads"] = threads;
}

void BM_ExteriorSolution(benchmark::State& state)
{
    const int e = static_cast<int>(state.range(0));
    test::GuideRun g(0.012, 12e9);
    const HORN_EXTERIOR_MESH m = mesh_of(e);
    int err = 0;
    EXTERIOR_MOM_INIT(0, g.run, 1, m, err);
    g.interior_only();
    int status = 0;
    const double start = la::flops_done();
    EXTERIOR_MOM(0, g.run, 1, g.k, m, status);
    const double flops = la::flops_done() - start;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        EXTERIOR_MOM(0, g.run, 1, g.k, m, status);
        benchmark::DoNotOptimize(g.run.refl_coef.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (status != 0)
        state.SkipWithError("EXTERIOR_MOM failed");
    zoral_bench::rate_counters(state, flops, seconds / static_cast<double>(state.iterations()), 2 * (e - 1));
}

void fill_args(benchmark::internal::Benchmark* b)
{
    const int max_threads = omp_get_max_threads();
    for (int e : {100, 200, 400}) {
        b->Args({e, 1, 0});
        b->Args({e, 1, EXTERIOR_STATE::EXT_GL_ORDER});
        if (max_threads > 1)
            b->Args({e, max_threads, 0});
    }
}

// Phases R = k |r - r'| of one pair at the full rule's points, spread as a far pair's are.
std::vector<double> pair_phases()
{
    std::vector<double> r(EXTERIOR_STATE::EXT_GL_ORDER);
    for (std::size_t q = 0; q < r.size(); ++q)
        r[q] = std::sqrt(400.0 + 300.0 * (1.0 - std::cos(pi * static_cast<double>(q) / static_cast<double>(r.size()))));
    return r;
}

void BM_PhaseSinCos(benchmark::State& state)
{
    const std::vector<double> r = pair_phases();
    std::vector<double> s(r.size()), c(r.size());
    const bool library = state.range(0) != 0;
    for (auto _ : state) {
        if (library)
            for (std::size_t q = 0; q < r.size(); ++q) {
                s[q] = std::sin(r[q]);
                c[q] = std::cos(r[q]);
            }
        else
            vector_sincos(r.data(), s.data(), c.data(), static_cast<int>(r.size()));
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(library ? "std::sin, std::cos" : "vector_sincos");
    state.counters["args/s"] =
        benchmark::Counter(static_cast<double>(r.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ExteriorFill)->Apply(fill_args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExteriorSolution)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhaseSinCos)->Arg(0)->Arg(1);

}  // namespace
