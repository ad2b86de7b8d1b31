// mm_core_bench.cpp — SCAT_MATRIX per frequency for a 100-module corrugated horn at 15, 30 and
// 60 modes per family, reported as GFLOP/s of the LAPACK/BLAS operations it made and their ratio
// to one-thread ZGEMM of order 2N measured in the same run; one star product GSM_CASCADE at the
// same orders, rated the same way; the coupling stage against the thread count; INTERIOR_MM_FF.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cascade.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "util/constants.h"
#include "util/linalg/lapack.h"
#include "zgemm_rate.h"

namespace {

using namespace zoral;

const double k12 = 2 * pi * 12e9 / c0;

// 50 corrugations flaring from 10 to 20 mm: a step out by 3 mm into a quarter-wave slot, then a
// step back to the tooth; copper walls. The largest radius is the aperture.
HORN_INTERIOR_MESH corrugated_horn()
{
    HORN_INTERIOR_MESH mesh;
    const int slots = 50;
    const double r0 = 0.010, r1 = 0.017;
    for (int s = 0; s < slots; ++s) {
        const double r = r0 + (r1 - r0) * s / slots, r_next = r0 + (r1 - r0) * (s + 1) / slots;
        HornModule slot;
        slot.input_radius = r;
        slot.output_radius = r + 0.003;
        slot.stub_inner_radius = r;
        slot.stub_length = 0.0062;
        slot.output_shift = 0.0015;
        HornModule tooth;
        tooth.input_radius = r + 0.003;
        tooth.output_radius = s == slots - 1 ? 0.020 : r_next;
        tooth.output_shift = 0.001;
        mesh.push_back(slot);
        mesh.push_back(tooth);
    }
    return mesh;
}

struct Analysis {
    COR_HORN_MM_RUN run;
    HORN_INTERIOR_MESH mesh = corrugated_horn();
    explicit Analysis(int n_ref)
    {
        run.mode_m = 1;
        run.mode_type = 2;
        run.n_modes = n_ref;
        run.aperture_radius = 0.020;
        int status = 0;
        SCAT_MATRIX_INIT(0, run, 1, static_cast<int>(mesh.size()), mesh, status);
        mm_core().shell.progress = [](const std::string&) {};
        mm_core().shell.write_out = [](const std::string&) {};
    }
};

void BM_ScatMatrix(benchmark::State& state)
{
    Analysis an(static_cast<int>(state.range(0)));
    const int n_max = mm_core().N_NEEDED;
    const int n_mod = static_cast<int>(an.mesh.size());
    int status = 0;
    // The operations of one frequency, as the core's calls count them.
    const double start = la::flops_done();
    SCAT_MATRIX(0, an.run, 1, "12 GHz", std::to_string(n_mod), k12, n_mod, an.mesh, nullptr, status);
    const double flops = la::flops_done() - start;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SCAT_MATRIX(0, an.run, 1, "12 GHz", std::to_string(n_mod), k12, n_mod, an.mesh, nullptr, status);
        benchmark::DoNotOptimize(an.run.refl_coef.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (status != 0)
        state.SkipWithError("SCAT_MATRIX failed");
    state.counters["N_MAX"] = n_max;
    zoral_bench::rate_counters(state, flops, seconds / static_cast<double>(state.iterations()), 2 * n_max);
}
BENCHMARK(BM_ScatMatrix)->Arg(15)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// One star product of a cascade and a module, every port 2N modes (both families), N = 15, 27 (the
// example horn's), 30 and 60: random passive blocks (entries small enough that every block's norm
// stays below 1), the cascade put back before each timed call.
void BM_Cascade(benchmark::State& state)
{
    Analysis an(static_cast<int>(state.range(0)));
    MM_CORE_MODULE& core = mm_core();
    const int q = 2 * static_cast<int>(state.range(0));
    if (q > 2 * core.N_MAX) {
        state.SkipWithError("core too small");
        return;
    }
    std::mt19937 rng(5);
    const double a = 0.45 / std::sqrt(2.0 * q);  // |entry| <= a sqrt 2: norm < 0.9 of a 2q square
    std::uniform_real_distribution<double> u(-a, a);
    const auto fill = [&](CMatrix& m) {
        for (int j = 0; j < q; ++j)
            for (int i = 0; i < q; ++i)
                m(i, j) = cplx(u(rng), u(rng));
    };
    CMatrix b11, b12, b21, b22;
    for (CMatrix* m : {&b11, &b12, &b21, &b22}) {
        m->resize(2 * core.N_MAX, 2 * core.N_MAX);
        fill(*m);
    }
    for (CMatrix* m : {&core.TOTAL_S11, &core.TOTAL_S12, &core.TOTAL_S21, &core.TOTAL_S22})
        fill(*m);
    const CMatrix a11 = core.TOTAL_S11, a12 = core.TOTAL_S12, a21 = core.TOTAL_S21, a22 = core.TOTAL_S22;
    int status = 0;
    double seconds = 0, flops = 0;
    for (auto _ : state) {
        core.TOTAL_S11.a = a11.a;
        core.TOTAL_S12.a = a12.a;
        core.TOTAL_S21.a = a21.a;
        core.TOTAL_S22.a = a22.a;
        const double start = la::flops_done();
        const auto t0 = std::chrono::steady_clock::now();
        GSM_CASCADE(q, q, q, b11.ref(q, q), b12.ref(q, q), b21.ref(q, q), b22.ref(q, q), status);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        flops = la::flops_done() - start;
        benchmark::DoNotOptimize(core.TOTAL_S11.a.data());
    }
    if (status != 0)
        state.SkipWithError("GSM_CASCADE failed");
    state.counters["us_per_cascade"] = seconds / static_cast<double>(state.iterations()) * 1e6;
    zoral_bench::rate_counters(state, flops, seconds / static_cast<double>(state.iterations()), q);
}
BENCHMARK(BM_Cascade)->Arg(15)->Arg(27)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One slot module at 60 modes per family: the coupling stage alone, with 1 to 8 threads. The stage
// runs in a row on the calling thread (the parallelism lies over frequencies and modules), so the
// thread counts show that a team's size does not change its cost.
void BM_ModuleCoupling(benchmark::State& state)
{
    Analysis an(60);
    const HornModule& m = an.mesh[40];
    const int threads = static_cast<int>(state.range(0));
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    int status = 0;
    // MODULE once so the stub roots and the work arrays are in place; then the stage alone.
    MODULE(an.run, 41, 100, m, k12, false, an.run.modes_in[40], an.run.modes_out[40], an.run.modes_stub[40], status);
    CouplingInputs in;
    in.run = &an.run;
    in.n = 1;
    in.family = 2;
    in.a = m.input_radius;
    in.b = m.output_radius;
    in.c = m.stub_inner_radius;
    in.stub_length = m.stub_length;
    in.na = an.run.modes_in[40];
    in.nb = an.run.modes_out[40];
    in.nc = an.run.modes_stub[40];
    in.kn = in.kw = k12;
    in.kn2 = in.kw2 = in.ks2 = k12 * k12;
    const double omega = c0 * k12;
    in.omega_mu0 = omega * mu0;
    in.omega_eps_n = in.omega_eps_w = in.omega_eps_s = omega * eps0;
    const double delta = std::sqrt(2.0 / (omega * mu0 * m.conductivity));
    in.delta_a = delta / in.a;
    in.delta_b = delta / in.b;
    in.module_index = 41;
    in.module_count = 100;
    for (auto _ : state)
        MODULE_COUPLING(in);
    omp_set_num_threads(before);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ModuleCoupling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Far field of 60 aperture modes per family on 1801 polar points.
void BM_InteriorFarField(benchmark::State& state)
{
    Analysis an(60);
    const int n_mod = static_cast<int>(an.mesh.size());
    int status = 0;
    SCAT_MATRIX(0, an.run, 1, "12 GHz", "100", k12, n_mod, an.mesh, nullptr, status);
    an.run.run_mode_m = 1;
    an.run.run_mode_type = 2;
    const int m = 1801;
    std::vector<double> s(m), c(m);
    for (int i = 0; i < m; ++i) {
        const double t = 1e-6 + (pi - 2e-6) * i / (m - 1);
        s[i] = std::sin(t);
        c[i] = std::cos(t);
    }
    std::vector<cplx> pattern(3 * static_cast<std::size_t>(m));
    for (auto _ : state) {
        INTERIOR_MM_FF(an.run, 1, k12, m, s.data(), c.data(), pattern.data(), status);
        benchmark::DoNotOptimize(pattern.data());
    }
}
BENCHMARK(BM_InteriorFarField)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
