// get_modes_bench.cpp — the whole get_modes run of the example horn at 15 GHz (mesh, 72 modules
// with 27 modes per family, the outside by the method of moments, radiated power, beam parameters,
// EDI and binary result files), on one thread and on all cores, with and without the outside.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "example_horn_project.h"

namespace {

using namespace zoral;

// The two analyses of the example horn: with and without its outside.
const char* kAnalyses =
    "with_outside corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"with_outside.edi\", coef_file_name : \"with_outside.bin\")\n"
    "interior_only corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : off,"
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

// range(0): 0 interior only, 1 with the outside; range(1): threads (0 = every core).
void BM_GetModes(benchmark::State& state)
{
    Project& p = project();
    const int instance = p.instance(state.range(0) != 0 ? "with_outside" : "interior_only");
    if (!p.ready || instance == 0) {
        state.SkipWithError("the example horn could not be read");
        return;
    }
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : omp_get_num_procs();
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    int status = 0;
    // The run's screen lines would drown the table: they go nowhere while it runs.
    std::ofstream nowhere("/dev/null");
    std::streambuf* screen = std::cout.rdbuf(nowhere.rdbuf());
    for (auto _ : state) {
        COR_HORN_MODE_MATCHING_GET_MODES(instance, status);
        if (status != 0)
            break;
    }
    std::cout.rdbuf(screen);
    omp_set_num_threads(before);
    if (status != 0)
        state.SkipWithError("get_modes failed");
    state.counters["threads"] = threads;
    state.SetLabel("per frequency");
}
BENCHMARK(BM_GetModes)
    ->ArgNames({"outside", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
