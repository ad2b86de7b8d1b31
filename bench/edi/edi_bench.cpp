// edi_bench.cpp — writing and reading back an EDI file holding 10^6 double-complex values.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "edi/edi_flat.h"

namespace {

constexpr int kRows = 1000, kColumns = 1000;  // caller sizes (1000, 1000): 10^6 values

const std::string& bench_path()
{
    // The process id in the name keeps two runs at the same time from overwriting each other's
    // file; being static, the string is built once, so every caller gets the same path.
    static const std::string path = "/tmp/zoral_edi_bench_" + std::to_string(::getpid()) + ".edi";
    return path;
}

// The values follow from the index alone, so each call gives the same array; element 0 is (0,
// 1/3).
std::vector<std::complex<double>> sample_values()
{
    std::vector<std::complex<double>> v(static_cast<std::size_t>(kRows) * kColumns);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = {std::sin(0.001 * i), std::cos(0.0007 * i) / 3};
    return v;
}

void write_file(const std::vector<std::complex<double>>& values)
{
    const std::string& path = bench_path();
    int h = -1;
    // The trailing integers are the lengths of the strings passed, here 3 for "new" and below 1
    // for "E".
    edi_open_file(&h, path.data(), "new", static_cast<int>(path.size()), 3);
    const int rank = 2, sizes[] = {kColumns, kRows}, one = 1, type = 10, first[] = {1, 1}, width = 1, len = 0;
    edi_create_variable(&h, "E", &rank, sizes, 1);
    edi_set_components(&h, "E", &one, " ", &len, &type, 1, width);
    edi_put_dcomplex_array(&h, "E", &one, &rank, first, sizes, values.data(), 1);
    if (edi_close_file(&h) != 0)
        std::abort();
}

// The library fills the vector through a bare pointer, so it must already hold kRows * kColumns
// elements.
void read_file(std::vector<std::complex<double>>& values)
{
    const std::string& path = bench_path();
    int h = -1;
    if (edi_open_file(&h, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        std::abort();
    const int rank = 2, sizes[] = {kColumns, kRows}, one = 1, first[] = {1, 1};
    edi_get_dcomplex_array(&h, "E", &one, &rank, first, sizes, values.data(), 1);
    edi_set_format(&h, "HDF", 3);  // closing must not write the file back: only reading is timed
    edi_close_file(&h);
}

void BM_WriteComplexVariable(benchmark::State& state)
{
    const auto values = sample_values();
    for (auto _ : state)
        write_file(values);
    // iterations() is 64-bit and comes first, so the product is too: 3 iterations count 3,000,000
    // values.
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
    std::remove(bench_path().c_str());
}

void BM_ReadComplexVariable(benchmark::State& state)
{
    const auto values = sample_values();
    // Written once ahead of the loop, so the timing covers reading alone; the buffer is allocated
    // outside it too.
    write_file(values);
    std::vector<std::complex<double>> back(values.size());
    for (auto _ : state) {
        read_file(back);
        benchmark::DoNotOptimize(back.data());
    }
    // 16 significant digits: a read-back value is within a few ulp of the one written.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::abs(back[i] - values[i]) > 1e-15 * (std::abs(values[i]) + 1e-300)) {
            // The check sees what the last iteration read. Element 0 has modulus 1/3, so it may
            // differ by about 3.3e-16. The first mismatch marks the benchmark as failed, and the
            // file is still removed below.
            state.SkipWithError("values did not come back");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
    std::remove(bench_path().c_str());
}

}  // namespace

BENCHMARK(BM_WriteComplexVariable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadComplexVariable)->Unit(benchmark::kMillisecond);
