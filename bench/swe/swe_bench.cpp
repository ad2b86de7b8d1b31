// swe_bench.cpp — a spherical-wave expansion of NMAX 30 (31 theta by 62 phi samples): the
// coefficients of a sampled sphere alone, beside the whole get_swe of the example horn at 15 GHz,
// whose time is mostly the sampling of the horn's far field.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <random>

#include "class/field_storage/swe/swe.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "example_horn_project.h"

namespace {

using namespace zoral;

constexpr int kTheta = 31, kPhi = 62;

const char* kObjects =
    "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n"
    "s1 swe (frequency : ref(f15), sphere_sample : struct(n_phi : 62, n_theta : 31), file_name : \"horn1.sph\","
    " file_format : KAVRO)\n";

struct Project : zoral_bench::ExampleHornProject {
    Project() : ExampleHornProject("zoral_swe_bench_", kObjects) {}
};

Project& project()
{
    static Project p;
    return p;
}

using zoral_bench::Quiet;

void BM_SweCoefficients(benchmark::State& state)
{
    Project& p = project();  // out file and log for the listings
    Quiet quiet;
    std::mt19937 gen(3);
    std::normal_distribution<double> d;
    std::vector<swe_cplx> e1(kTheta * kPhi), e2(e1.size());
    for (std::size_t i = 0; i < e1.size(); ++i)
        e1[i] = {d(gen), d(gen)}, e2[i] = {d(gen), d(gen)};
    SWE_COEFFICIENTS c;
    int status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<swe_cplx> a = e1, b = e2;  // the solver works in its input arrays
        c.mmax = -1, c.nmax = 0;
        state.ResumeTiming();
        SWE_QCOEF(0, a, b, kTheta, kPhi, "far", 0.0, "off", c, status);
    }
    if (!p.ready || status != 0 || c.nmax != 30)
        state.SkipWithError("the coefficients could not be computed");
    state.SetLabel("NMAX 30, MMAX 30");
}
BENCHMARK(BM_SweCoefficients)->Unit(benchmark::kMillisecond);

void BM_GetSwe(benchmark::State& state)
{
    Project& p = project();
    Quiet quiet;
    if (!p.analysed()) {
        state.SkipWithError("the example horn could not be analysed");
        return;
    }
    const int swe = Project::number("s1"), horn = Project::number("horn1");
    int status = 0;
    for (auto _ : state) {
        GET_SWE(swe, horn, status);
        if (status != 0)
            break;
    }
    if (status != 0)
        state.SkipWithError("get_swe failed");
    state.SetItemsProcessed(state.iterations() * kTheta * kPhi);
    state.SetLabel("31 x 62 far-field samples and their expansion");
}
BENCHMARK(BM_GetSwe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
