// exterior_bench.cpp — EXTERIOR_MOM on a guide in a closed body with e = 100, 200, 400 elements:
// the matrix fill per team size with the azimuthal rule chosen per pair and with the full rule
// for every pair (expect time ∝ e², speed-up close to the team size), and the whole joined
// solution (the dense LU of order 2(e - 1) takes over as e grows, ∝ e³), rated by its counted
// LAPACK/BLAS operations against one-thread ZGEMM of the LU's order measured in the same run.
// Beside them the fill's innermost step alone: sine and cosine of the kernel's phase at one pair's
// azimuthal points, by the fused vector routine and by the C library.
// And the whole get_modes run of an open-ended guide (radius 10 mm, wall 1 mm, outer wall 150 mm,
// 12 GHz) at exterior segmentation accuracies 15, 60, 120 and 240 on one thread, each iteration
// side by side with a frequency sweep of the example horn with its outside: time per frequency,
// the guide's cost in example frequencies, GFLOP/s against a ZGEMM of the outside's order and the
// growth of the time from accuracy 60.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "example_horn_project.h"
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

// The fill the analysis runs, into one matrix (the joined one), beside the fill of both kernels'
// matrices above: one thread, the rule chosen per pair. range(1) 1: the kernels' fill instead,
// timed in the same way for comparison.
void BM_ExteriorJoinedFill(benchmark::State& state)
{
    const int e = static_cast<int>(state.range(0));
    const bool both = state.range(1) != 0;
    test::GuideRun g(0.012, 12e9);
    int err = 0;
    EXTERIOR_MOM_INIT(0, g.run, 1, mesh_of(e), err);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    for (auto _ : state) {
        if (both)
            EXTERIOR_MOM_MATRIX();
        else
            EXTERIOR_MOM_JOINED_MATRIX();
        benchmark::DoNotOptimize(exterior_state().EXT_MATRIX_K.data());
    }
    omp_set_num_threads(saved);
    state.SetLabel(both ? "both kernels" : "joined matrix");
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

// The open guide's analyses at four accuracies and the example horn's sweep of 8 frequencies, both
// with their outsides, read beside the example horn.
constexpr int kExampleFrequencies = 8;
const char* const kGuideObjects =
    "g12 frequency (frequency_list : sequence(12 GHz))\n"
    "wg circular_waveguide_section (radius : 10 mm, length : 20 mm, conductivity : 5.8e7 S/m)\n"
    "guide_outside piecewise_linear_exterior (length_unit : mm, snap_to_aperture : on,"
    " nodes : table(0 11 -150 11))\n"
    "guide combined_horn_section (horn_sections : sequence(ref(wg)), horn_exterior : ref(guide_outside))\n"
    "guide_15 corrugated_horn_mode_matching (frequency : ref(g12), horn : ref(guide), exterior_analysis : on,"
    " exterior_segmentation_accuracy : 15, output_file_name : \"guide_15.edi\", coef_file_name : \"guide_15.bin\")\n"
    "guide_60 corrugated_horn_mode_matching (frequency : ref(g12), horn : ref(guide), exterior_analysis : on,"
    " exterior_segmentation_accuracy : 60, output_file_name : \"guide_60.edi\", coef_file_name : \"guide_60.bin\")\n"
    "guide_120 corrugated_horn_mode_matching (frequency : ref(g12), horn : ref(guide), exterior_analysis : on,"
    " exterior_segmentation_accuracy : 120, output_file_name : \"guide_120.edi\","
    " coef_file_name : \"guide_120.bin\")\n"
    "guide_240 corrugated_horn_mode_matching (frequency : ref(g12), horn : ref(guide), exterior_analysis : on,"
    " exterior_segmentation_accuracy : 240, output_file_name : \"guide_240.edi\","
    " coef_file_name : \"guide_240.bin\")\n"
    "sweep frequency (frequency_list : sequence(14 GHz, 14.25 GHz, 14.5 GHz, 14.75 GHz, 15 GHz, 15.25 GHz,"
    " 15.5 GHz, 15.75 GHz))\n"
    "example corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"example.edi\", coef_file_name : \"example.bin\")\n";

zoral_bench::ExampleHornProject& guide_project()
{
    static zoral_bench::ExampleHornProject p("zoral_exterior_bench_", kGuideObjects);
    return p;
}

// The calling thread's processor time in seconds: what a run costs without the time other work
// on a shared core took from it.
double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One get_modes run on the calling thread alone, screen lines sent nowhere: its seconds, or a
// negative number when it failed; cpu_seconds, when given, receives its processor time.

double timed_run(int instance, double* cpu_seconds = nullptr)
{
    const zoral_bench::Quiet quiet;
    int status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_seconds();
    COR_HORN_MODE_MATCHING_GET_MODES(instance, status);
    if (cpu_seconds != nullptr)
        *cpu_seconds = thread_seconds() - c0;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return status == 0 ? s : -1.0;
}

// GFLOP/s of one ZGEMM C := A B on the calling thread with A of order n and B of n x min(n, 512)
// (wider products run at the same rate), the best of three.
double zgemm_of_order(int n)
{
    using la::cplx;
    const int cols = std::min(n, 512);
    std::vector<cplx> a(static_cast<std::size_t>(n) * n), b(static_cast<std::size_t>(n) * cols), c(b.size());
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (cplx& x : a)
        x = cplx(u(rng), u(rng));
    for (cplx& x : b)
        x = cplx(u(rng), u(rng));
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        la::gemm(la::Op::none, la::Op::none, 1.0, {a.data(), n, n, n}, {b.data(), n, cols, n}, 0.0,
                 {c.data(), n, cols, n});
        benchmark::DoNotOptimize(c.data());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::max(best, 8.0 * n * n * static_cast<double>(cols) / s * 1e-9);
    }
    return best;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.empty() ? 0.0 : v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// range(0): the guide's exterior segmentation accuracy. Each iteration times the example sweep and
// then the guide, both on one thread; the medians over the iterations are reported.
void BM_OpenGuide(benchmark::State& state)
{
    static std::map<int, double> seconds_at;  // the guide's median time per accuracy
    zoral_bench::ExampleHornProject& p = guide_project();
    const int accuracy = static_cast<int>(state.range(0));
    const int guide = p.ready ? source_instance(p.number(("guide_" + std::to_string(accuracy)).c_str())) : 0;
    const int example = p.ready ? source_instance(p.number("example")) : 0;
    if (guide == 0 || example == 0) {
        state.SkipWithError("the guide or the example horn could not be read");
        return;
    }
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    // The counted operations and the outside's order, from one run before the timed ones.
    const double start = la::flops_done();
    const bool ran = timed_run(guide) >= 0;
    const double flops = la::flops_done() - start;
    const int order = 2 * exterior_state().EXT_N_BASIS;
    std::vector<double> t_guide, t_example, ratio, cpu_ratio;
    for (auto _ : state) {
        double ce = 0, cg = 0;
        const double te = ran ? timed_run(example, &ce) / kExampleFrequencies : -1.0;
        const double tg = te >= 0 ? timed_run(guide, &cg) : -1.0;
        if (te < 0 || tg < 0) {
            t_guide.clear();
            break;
        }
        t_example.push_back(te);
        t_guide.push_back(tg);
        ratio.push_back(tg / te);
        if (ce > 0)
            cpu_ratio.push_back(cg / (ce / kExampleFrequencies));
    }
    const double yardstick = t_guide.empty() ? 0.0 : zgemm_of_order(order);
    omp_set_num_threads(before);
    if (t_guide.empty()) {
        state.SkipWithError("get_modes failed");
        return;
    }
    const double tg = median(t_guide);
    seconds_at[accuracy] = tg;
    state.counters["threads"] = 1;
    state.counters["outside_order"] = order;
    state.counters["ms_per_frequency"] = 1e3 * tg;
    state.counters["example_ms_per_frequency"] = 1e3 * median(t_example);
    state.counters["example_frequencies"] = median(ratio);
    // The same in processor time of the thread, steadier than the wall clock on a busy host.
    state.counters["example_frequencies_cpu"] = median(cpu_ratio);
    state.counters["GFLOPs"] = flops / tg * 1e-9;
    state.counters["zgemm_GFLOPs"] = yardstick;
    state.counters["vs_zgemm"] = yardstick > 0 ? flops / tg * 1e-9 / yardstick : 0.0;
    if (const auto it = seconds_at.find(60); it != seconds_at.end() && it->second > 0)
        state.counters["vs_accuracy_60"] = tg / it->second;
    state.SetLabel("open guide, one thread, beside the example horn");
}

BENCHMARK(BM_ExteriorFill)->Apply(fill_args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExteriorJoinedFill)->ArgsProduct({{400, 800}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExteriorSolution)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhaseSinCos)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenGuide)
    ->ArgNames({"accuracy"})
    ->Arg(15)
    ->Arg(60)
    ->Arg(120)
    ->Arg(240)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
