// get_modes_bench.cpp — the whole get_modes run of the example horn at 15 GHz (mesh, 72 modules
// with 27 modes per family, the outside by the method of moments, radiated power, beam parameters,
// EDI and binary result files), on one thread and on all cores, with and without the outside.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace zoral;

// The horn of examples/horn_analysis.kmd in the object-file syntax, at its centre frequency.
const char* kHorn =
    "f15 frequency (frequency_list : sequence(15 GHz))\n"
    "feed circular_waveguide_section (radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m)\n"
    "mc_profile linear_profile (input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm)\n"
    "converter single_depth_mode_converter (profile : ref(mc_profile), design_frequency : 15 GHz,"
    " output_frequency : 15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6,"
    " mode_converter_type : variable_depth_slots, width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m)\n"
    "flare_profile linear_profile (input_radius : 10.5 mm, output_radius : 25 mm, length : 100 mm)\n"
    "flare single_depth_corrugated_section (profile : ref(flare_profile), start_depth : 5.9 mm,"
    " end_depth : 5.3 mm, number_of_slots : 30, width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m)\n"
    "outside piecewise_linear_exterior (length_unit : mm, snap_to_aperture : on,"
    " nodes : table(0 33 -100 21 -145 21))\n"
    "horn combined_horn_section (horn_sections : sequence(ref(feed), ref(converter), ref(flare)),"
    " horn_exterior : ref(outside))\n"
    "with_outside corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"with_outside.edi\", coef_file_name : \"with_outside.bin\")\n"
    "interior_only corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : off,"
    " output_file_name : \"interior_only.edi\", coef_file_name : \"interior_only.bin\")\n";

// The objects read once into a scratch directory that stays the working directory; reports and
// progress are kept off the screen.
struct Project {
    fs::path dir = fs::temp_directory_path() / ("zoral_get_modes_bench_" + std::to_string(::getpid()));
    bool ready = false;
    Project()
    {
        KAV_LSI_RESET_STATE();
        int status = 0;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
        if (status != 0)
            return;
        om_reset_for_tests();
        source_reset_for_tests();
        CLASS_MODULES_REGISTER();
        fs::create_directories(dir);
        fs::current_path(dir);
        lsi().out_file_name = (dir / "bench.out").string();
        lsi().log_file_name = (dir / "bench.log").string();
        KAV_LSI_OPEN_FILES(status);
        std::ofstream(dir / "horn.tor") << kHorn;
        OM_READALL((dir / "horn.tor").string());
        ready = status == 0 && !lsi().error_seen;
    }
    ~Project()
    {
        KAV_LSI_CLOSE_FILES();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
    int instance(const char* name) const
    {
        int number = 0, status = 0;
        OM_FIND(name, number, status);
        return status == 0 ? source_instance(number) : 0;
    }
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
