// optimisation_bench.cpp — a least-squares optimisation of the example horn's flare (aperture radius
// and flare length against horn-parameter targets, interior analysis at 15 GHz), timed per
// evaluation, beside the same number of bare get_modes runs: the difference is the manager's own
// cost (writing the variables, the targets' "set", residuals, the log and progress lines), which
// manager_pct also gives directly as the share of the run's time spent outside the analyses; and the
// residuals of a tracking-pattern goal on the horn in TE21 (three cuts of far field per frequency,
// the lobe searches, the template and the phase-centre fits) for analyses already made.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/report/kav_lsi.h"
#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_manager.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "example_horn_project.h"

namespace {

using namespace zoral;

// Beside the example horn: its interior analysis at 15 GHz, the variables, the goals and the manager.
const char* kObjects =
    "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : off,"
    " output_file_name : \"horn1.edi\")\n"
    "vars optimisation_variables (explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 20 30"
    " \"l\" \"flare_profile\" \"length\" 80 120))\n"
    "g optimisation_goals_horn_parameters (source : ref(horn1),"
    " total_length : struct(status : on, goal : 150 mm, weight : 1, action : target),"
    " aperture_radius : struct(status : on, goal : 27 mm, weight : 1, action : target))\n"
    "om optimisation_manager (variables : ref(vars), goals : sequence(ref(g)), objective_measure : least_squares,"
    " optimisation_algorithm : least_squares, max_iterations : 8, summary : struct(status : off,"
    " summary_file : \"s.osm\"))\n"
    "trk corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : off,"
    " excitation : tracking_mode, tracking_mode : struct(mode : TE21, rotation : 0.0))\n"
    "tmask pattern_template (template : table(0 -30 20 -3 40 -20))\n"
    "tp optimisation_goals_tracking_pattern (source : ref(trk), ref_beam_source : struct(source : ref(horn1),"
    " frequency_index : 1), lobe_level : table(-1 40 0 1 maximise), lobe_template : table(-1 \"tmask\" 1 minimise),"
    " lobe_direction : table(-1 40 20 1 target), goals_phase_centre : table(-1 20 0 1 minimise))\n";

struct Project : zoral_bench::ExampleHornProject {
    Project() : ExampleHornProject("zoral_optimisation_bench_", kObjects) {}
};

Project& project()
{
    static Project p;
    return p;
}

// For one benchmark: the thread count asked for (0 = every core), the screen lines sent nowhere.
class Quiet {
public:
    explicit Quiet(const benchmark::State& state)
        : threads(state.range(0) > 0 ? static_cast<int>(state.range(0)) : omp_get_num_procs()),
          before_(omp_get_max_threads()),
          screen_(std::cout.rdbuf(nowhere_.rdbuf()))
    {
        omp_set_num_threads(threads);
    }
    ~Quiet()
    {
        std::cout.rdbuf(screen_);
        omp_set_num_threads(before_);
    }
    const int threads;

private:
    int before_;
    std::ofstream nowhere_{"/dev/null"};
    std::streambuf* screen_;
};

// One least-squares run per iteration; the counter is evaluations (analyses) per second.
void BM_LeastSquaresRun(benchmark::State& state)
{
    Project& p = project();
    const int om = p.number("om");
    if (!p.ready || om == 0) {
        state.SkipWithError("the example project could not be read");
        return;
    }
    long long evaluations = 0;
    double analysis = 0.0, total = 0.0;
    int status = 0;
    {
        const Quiet quiet(state);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            OPTIMISATION_MANAGER(om, status);
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            KAV_LSI_DEMOTE_OFF();
            evaluations += optim_run().evaluations;
            analysis += optim_run().analysis_seconds;
            if (status != 0)
                break;
        }
        state.counters["threads"] = quiet.threads;
    }
    if (status != 0)
        state.SkipWithError("the optimisation failed");
    // The run's own share of its time: everything but the analyses (in per cent).
    state.counters["manager_pct"] = total > 0.0 ? 100.0 * (total - analysis) / total : 0.0;
    state.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}

// The analyses alone, as many per second as the hardware allows: the reference for the run.
void BM_GetModesOnly(benchmark::State& state)
{
    Project& p = project();
    const int horn1 = p.number("horn1");
    if (!p.ready || horn1 == 0) {
        state.SkipWithError("the example project could not be read");
        return;
    }
    const int instance = source_instance(horn1);
    int status = 0;
    long long analyses = 0;
    {
        const Quiet quiet(state);
        for (auto _ : state) {
            COR_HORN_MODE_MATCHING_GET_MODES(instance, status);
            ++analyses;
            if (status != 0)
                break;
        }
        state.counters["threads"] = quiet.threads;
    }
    if (status != 0)
        state.SkipWithError("get_modes failed");
    state.counters["evaluations"] = benchmark::Counter(static_cast<double>(analyses), benchmark::Counter::kIsRate);
}

// The tracking-pattern goal's residuals, its analyses made once beforehand; the counter is residual
// vectors per second.
void BM_TrackingPatternResiduals(benchmark::State& state)
{
    Project& p = project();
    const int tp = p.number("tp"), trk = p.number("trk"), horn1 = p.number("horn1");
    if (!p.ready || tp == 0 || trk == 0 || horn1 == 0) {
        state.SkipWithError("the example project could not be read");
        return;
    }
    int status = 0;
    long long vectors = 0;
    {
        const Quiet quiet(state);
        COR_HORN_MODE_MATCHING_GET_MODES(source_instance(trk), status);
        if (status == 0)
            COR_HORN_MODE_MATCHING_GET_MODES(source_instance(horn1), status);
        const int n = status == 0 ? OPTIM_GOALS_N_RESIDUALS(tp, status) : 0;
        std::vector<double> residuals(static_cast<std::size_t>(n)), achieved(residuals.size());
        for (auto _ : state) {
            if (status != 0)
                break;
            OPTIM_GOALS_GET_ALL_RESIDUALS(tp, 1, n, residuals, achieved, status);
            ++vectors;
        }
        state.counters["threads"] = quiet.threads;
        state.counters["residuals"] = n;
    }
    if (status != 0)
        state.SkipWithError("the tracking-pattern residuals failed");
    state.counters["vectors"] = benchmark::Counter(static_cast<double>(vectors), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LeastSquaresRun)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetModesOnly)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackingPatternResiduals)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
