// field_storage_bench.cpp — the far field of the example horn at 15 GHz on a spherical cut of 181 x 4
// points (theta 0..180, phi 0, 45, 90, 135), written to EDI and to a legacy cut file, beside the
// get_modes run of the same horn, on every core.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>

#include "class/field_storage/field_storage.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "example_horn_project.h"

namespace {

using namespace zoral;

// The analysis of the example horn and its pattern cuts.
const char* kObjects =
    "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n"
    "edi_cut spherical_cut (file_name : \"pattern.edi\", polarisation : linear, near_far : far,"
    " theta_range : struct(start : 0, end : 180, np : 181), phi_range : struct(start : 0, end : 135, np : 4))\n"
    "legacy_cut spherical_cut (file_name : \"pattern.cut\", file_format : kavro, polarisation : linear,"
    " near_far : far, theta_range : struct(start : 0, end : 180, np : 181),"
    " phi_range : struct(start : 0, end : 135, np : 4))\n";

struct Project : zoral_bench::ExampleHornProject {
    Project() : ExampleHornProject("zoral_field_storage_bench_", kObjects) {}
};

Project& project()
{
    static Project p;
    return p;
}

using zoral_bench::Quiet;

void BM_GetModes(benchmark::State& state)
{
    Project& p = project();
    Quiet quiet;
    int status = 0;
    const int instance = source_instance(Project::number("horn1"));
    for (auto _ : state) {
        COR_HORN_MODE_MATCHING_GET_MODES(instance, status);
        if (status != 0)
            break;
    }
    if (!p.ready || status != 0)
        state.SkipWithError("get_modes failed");
    state.SetLabel("per frequency");
}
BENCHMARK(BM_GetModes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// range(0): 0 EDI file, 1 legacy cut file.
void BM_PatternCut(benchmark::State& state)
{
    Project& p = project();
    Quiet quiet;
    if (!p.analysed()) {
        state.SkipWithError("the example horn could not be analysed");
        return;
    }
    const int cut = Project::number(state.range(0) != 0 ? "legacy_cut" : "edi_cut");
    const int horn = Project::number("horn1");
    int status = 0;
    for (auto _ : state) {
        GET_FIELD(cut, horn, {1.0, 0.0}, false, status);
        if (status != 0)
            break;
    }
    if (status != 0)
        state.SkipWithError("get_field failed");
    state.SetItemsProcessed(state.iterations() * 181 * 4);
    state.SetLabel("181 x 4 points per frequency");
}
BENCHMARK(BM_PatternCut)->ArgName("legacy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
