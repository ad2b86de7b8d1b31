// exterior_bench.cpp — EXTERIOR_MOM on a guide in a closed body with e = 100, 200, 400 elements:
// the matrix fill per team size (expect time ∝ e², speed-up close to the team size) and the
// whole joined solution (the dense LU of order 2(e - 1) takes over as e grows, ∝ e³).
#include <benchmark/benchmark.h>
#include <omp.h>

#include "exterior_test_support.h"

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
    test::GuideRun g(0.012, 12e9);
    int err = 0;
    EXTERIOR_MOM_INIT(0, g.run, 1, mesh_of(e), err);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    for (auto _ : state) {
        EXTERIOR_MOM_MATRIX();
        benchmark::DoNotOptimize(exterior_state().EXT_MATRIX_Z.data());
    }
    omp_set_num_threads(saved);
    const double pairs = 2.0 * e * (2.0 * e + 1) / 2;
    state.counters["kernel_evals/s"] =
        benchmark::Counter(pairs * EXTERIOR_STATE::EXT_GL_ORDER, benchmark::Counter::kIsIterationInvariantRate);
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
    for (auto _ : state) {
        int status = 0;
        EXTERIOR_MOM(0, g.run, 1, g.k, m, status);
        benchmark::DoNotOptimize(g.run.refl_coef.data());
    }
    const double n = 2.0 * (e - 1);
    state.counters["lu_flops/s"] =
        benchmark::Counter(8.0 / 3.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void fill_args(benchmark::internal::Benchmark* b)
{
    const int max_threads = omp_get_max_threads();
    for (int e : {100, 200, 400}) {
        b->Args({e, 1});
        if (max_threads > 1)
            b->Args({e, max_threads});
    }
}

BENCHMARK(BM_ExteriorFill)->Apply(fill_args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExteriorSolution)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
