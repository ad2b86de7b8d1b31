// get_modes_bench.cpp — the whole get_modes run of the example horn (mesh, 72 modules with 27
// modes per family, the outside by the method of moments, radiated power, beam parameters, EDI and
// binary result files) over a sweep of 8 frequencies from 14 to 15.75 GHz, per frequency, on 1, 2
// and 4 threads and on every core, with and without the outside. Each run reports the GFLOP/s of
// the LAPACK/BLAS calls it made, their ratio to one-thread ZGEMM of order 2N = 54 measured in the
// same process, and its speed-up over the one-thread run of the same analysis, for the mean run
// and for the best one (best_*): on a shared host other guests slow some runs down by half, and
// the ZGEMM yardstick is itself the best of its batches.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "example_horn_project.h"
#include "util/linalg/lapack.h"
#include "zgemm_rate.h"

namespace {

using namespace zoral;

constexpr int kFrequencies = 8;
constexpr int kZgemmOrder = 54;  // twice the 27 modes per family: the order of the cascade's products

// The two analyses of the example horn over the sweep: with and without its outside.
const char* kAnalyses =
    "sweep frequency (frequency_list : sequence(14 GHz, 14.25 GHz, 14.5 GHz, 14.75 GHz, 15 GHz, 15.25 GHz,"
    " 15.5 GHz, 15.75 GHz))\n"
    "with_outside corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"with_outside.edi\", coef_file_name : \"with_outside.bin\")\n"
    "interior_only corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), exterior_analysis : off,"
    " output_file_name : \"interior_only.edi\", coef_file_name : \"interior_only.bin\")\n";

// The objects read once into a scratch directory that stays the working directory; reports and
// progress are kept off the screen.
struct Project : zoral_bench::ExampleHornProject {
    Project() : ExampleHornProject("zoral_get_modes_bench_", kAnalyses) {}
    int instance(const char* name) const { return source_instance(number(name)); }
};

Project& project()
{
    static Project p;
    return p;
}

// One get_modes run with the screen lines sent nowhere; status 0 on success.
int run_once(int instance)
{
    const zoral_bench::Quiet quiet;
    int status = 0;
    COR_HORN_MODE_MATCHING_GET_MODES(instance, status);
    return status;
}

// The counted operations of one run: the same for every team, so taken from a run on one thread.
double flops_of(int instance)
{
    static std::map<int, double> counted;
    if (const auto it = counted.find(instance); it != counted.end())
        return it->second;
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const double start = la::flops_done();
    const int status = run_once(instance);
    const double flops = status == 0 ? la::flops_done() - start : 0.0;
    omp_set_num_threads(before);
    counted[instance] = flops;
    return flops;
}

// range(0): 0 interior only, 1 with the outside; range(1): threads (0 = every core).
void BM_GetModes(benchmark::State& state)
{
    static std::map<int, double> one_thread_seconds, one_thread_best;
    Project& p = project();
    const bool outside = state.range(0) != 0;
    const int instance = p.instance(outside ? "with_outside" : "interior_only");
    if (!p.ready || instance == 0) {
        state.SkipWithError("the example horn could not be read");
        return;
    }
    const double flops = flops_of(instance);
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : omp_get_num_procs();
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    int status = 0;
    double seconds = 0, best = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        status = run_once(instance);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += s;
        best = best > 0 ? std::min(best, s) : s;
        if (status != 0)
            break;
    }
    omp_set_num_threads(before);
    if (status != 0) {
        state.SkipWithError("get_modes failed");
        return;
    }
    const double per_run = seconds / static_cast<double>(state.iterations());
    zoral_bench::rate_counters(state, flops, per_run, kZgemmOrder);
    state.counters["threads"] = threads;
    state.counters["ms_per_frequency"] = 1e3 * per_run / kFrequencies;
    // The best run beside the mean: on a shared host the other guests slow some runs by half.
    state.counters["best_ms_per_frequency"] = 1e3 * best / kFrequencies;
    state.counters["best_vs_zgemm"] = flops / best * 1e-9 / zoral_bench::zgemm_gflops(kZgemmOrder);
    if (threads == 1) {
        one_thread_seconds[instance] = per_run;
        one_thread_best[instance] = best;
    }
    if (const auto it = one_thread_seconds.find(instance); it != one_thread_seconds.end())
        state.counters["speedup"] = it->second / per_run;
    if (const auto it = one_thread_best.find(instance); it != one_thread_best.end())
        state.counters["best_speedup"] = it->second / best;
    state.SetLabel(outside ? "with the outside" : "interior only");
}
BENCHMARK(BM_GetModes)
    ->ArgNames({"outside", "threads"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The two figures of a sweep with the outside, each taken side by side within one iteration, so
// that the host's speed, which drifts by tens of per cent from one minute to the next on a shared
// machine, cancels: a short ZGEMM yardstick, the run on one thread, the run on range(0) threads.
// Medians over the iterations of the one-thread ratio to the yardstick and of the speed-up.
void BM_GetModesSideBySide(benchmark::State& state)
{
    Project& p = project();
    const int instance = p.instance("with_outside");
    if (!p.ready || instance == 0) {
        state.SkipWithError("the example horn could not be read");
        return;
    }
    const double flops = flops_of(instance);
    const int threads = static_cast<int>(state.range(0));
    const int before = omp_get_max_threads();
    const auto timed = [&](int team, int& status) {
        omp_set_num_threads(team);
        const auto t0 = std::chrono::steady_clock::now();
        status = run_once(instance);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> ratio, speedup, one, many;
    int status = 0;
    for (auto _ : state) {
        const double yardstick = zoral_bench::zgemm_batch_gflops(kZgemmOrder, 3);
        const double t1 = timed(1, status);
        if (status != 0)
            break;
        const double tn = timed(threads, status);
        if (status != 0)
            break;
        ratio.push_back(flops / t1 * 1e-9 / yardstick);
        speedup.push_back(t1 / tn);
        one.push_back(t1);
        many.push_back(tn);
    }
    omp_set_num_threads(before);
    if (status != 0 || ratio.empty()) {
        state.SkipWithError("get_modes failed");
        return;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t h = v.size() / 2;
        return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
    };
    state.counters["threads"] = threads;
    state.counters["vs_zgemm_1"] = median(ratio);
    state.counters["speedup"] = median(speedup);
    state.counters["ms_per_frequency_1"] = 1e3 * median(one) / kFrequencies;
    state.counters["ms_per_frequency_n"] = 1e3 * median(many) / kFrequencies;
    state.SetLabel("with the outside, side by side");
}
BENCHMARK(BM_GetModesSideBySide)
    ->ArgNames({"threads"})
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

}  // namespace
