// plot_bench.cpp — the wall-current colour plot of the example horn at 15 GHz ("get_ogl_plot" of a
// currents_colour_plot into a plot data file), from the currents its get_modes run stored.
#include <benchmark/benchmark.h>

#include "base/report/kav_lsi.h"
#include "example_horn_project.h"

namespace {

using namespace zoral;

const char* kObjects =
    "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n"
    "cp currents_colour_plot (current_objects : sequence(ref(horn1)))\n"
    "ps plot_settings (file_name : \"currents.ogl\")\n";

struct Project : zoral_bench::ExampleHornProject {
    Project() : ExampleHornProject("zoral_plot_bench_", kObjects) {}
};

Project& project()
{
    static Project p;
    return p;
}

// range(0): the resolution (64 samples around the axis per unit).
void BM_WallCurrentPlot(benchmark::State& state)
{
    Project& p = project();
    zoral_bench::Quiet quiet;
    if (!p.analysed()) {
        state.SkipWithError("the example horn could not be analysed");
        return;
    }
    OM_OBJECT("cp", "set ( resolution : " + std::to_string(state.range(0)) + " )");
    for (auto _ : state) {
        lsi().fatal_state = false;
        lsi().error_seen = false;
        OM_OBJECT("ps", "get_ogl_plot ( plot_objects : sequence(ref(cp)) )");
        if (lsi().error_seen)
            break;
    }
    if (lsi().error_seen)
        state.SkipWithError("the plot failed");
    state.SetLabel("one plot");
}
BENCHMARK(BM_WallCurrentPlot)->ArgName("resolution")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
