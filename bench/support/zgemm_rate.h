// zgemm_rate.h — the yardstick every benchmark reports against: this machine's one-thread ZGEMM
// rate at a given order, measured in the same process (best of 25 timed batches), and the
// GFLOP/s and ratio counters of a run whose operations the LAPACK/BLAS door counted.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "util/linalg/lapack.h"

namespace zoral_bench {

// GFLOP/s of C := A B for complex n x n matrices on the calling thread, the best of `batches`
// timed batches of about 10 ms each.
inline double zgemm_batch_gflops(int n, int batches)
{
    using zoral::la::cplx;
    std::vector<cplx> a(static_cast<std::size_t>(n) * n), b(a.size()), c(a.size());
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = cplx(u(rng), u(rng));
        b[i] = cplx(u(rng), u(rng));
    }
    const double flops = 8.0 * n * n * n;
    const int reps = std::max(1, static_cast<int>(2e7 / flops));
    double best = 0;
    for (int batch = 0; batch < batches; ++batch) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < reps; ++r) {
            zoral::la::gemm(zoral::la::Op::none, zoral::la::Op::none, 1.0, {a.data(), n, n, n}, {b.data(), n, n, n},
                            0.0, {c.data(), n, n, n});
            benchmark::DoNotOptimize(c.data());
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::max(best, reps * flops / s * 1e-9);
    }
    return best;
}

// The yardstick of a process: measured once per order, best of 25 batches.
inline double zgemm_gflops(int n)
{
    static std::map<int, double> measured;
    if (const auto it = measured.find(n); it != measured.end())
        return it->second;
    return measured[n] = zgemm_batch_gflops(n, 25);
}

// Counters of a run that did `flops` counted operations per iteration in `seconds` per iteration:
// its GFLOP/s, the ZGEMM yardstick of order n and the ratio of the two.
inline void rate_counters(benchmark::State& state, double flops, double seconds, int n)
{
    const double gflops = seconds > 0 ? flops / seconds * 1e-9 : 0.0;
    const double yardstick = zgemm_gflops(n);
    state.counters["GFLOPs"] = gflops;
    state.counters["zgemm_order"] = n;
    state.counters["zgemm_GFLOPs"] = yardstick;
    state.counters["vs_zgemm"] = yardstick > 0 ? gflops / yardstick : 0.0;
}

}  // namespace zoral_bench
