// field_storage_bench.cpp — the far field of the example horn at 15 GHz on a spherical cut of 181 x 4
// points (theta 0..180, phi 0, 45, 90, 135), written to EDI and to a legacy cut file, beside the
// get_modes run of the same horn, on every core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "class_module.h"
#include "corrugated_horn_mode_matching.h"
#include "field_storage.h"
#include "idl.h"
#include "kav_lsi.h"
#include "object_manager.h"
#include "source.h"

namespace {

namespace fs = std::filesystem;
using namespace zoral;

// The horn of examples/horn_analysis.kmd in the object-file syntax, at its centre frequency, and
// its pattern cuts.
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
    "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on,"
    " output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n"
    "edi_cut spherical_cut (file_name : \"pattern.edi\", polarisation : linear, near_far : far,"
    " theta_range : struct(start : 0, end : 180, np : 181), phi_range : struct(start : 0, end : 135, np : 4))\n"
    "legacy_cut spherical_cut (file_name : \"pattern.cut\", file_format : kavro, polarisation : linear,"
    " near_far : far, theta_range : struct(start : 0, end : 180, np : 181),"
    " phi_range : struct(start : 0, end : 135, np : 4))\n";

struct Project {
    fs::path dir = fs::temp_directory_path() / ("zoral_field_storage_bench_" + std::to_string(::getpid()));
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
        field_storage_reset_for_tests();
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
    static int number(const char* name)
    {
        int n = 0, status = 0;
        OM_FIND(name, n, status);
        return status == 0 ? n : 0;
    }
    // get_modes once, so that the cuts have an analysed horn.
    bool analysed()
    {
        static bool done = false;
        if (!done && ready) {
            int status = 0;
            COR_HORN_MODE_MATCHING_GET_MODES(source_instance(number("horn1")), status);
            done = status == 0;
        }
        return done;
    }
};

Project& project()
{
    static Project p;
    return p;
}

// The run's screen lines would drown the table: they go nowhere while it runs.
class Quiet {
public:
    Quiet() : screen_(std::cout.rdbuf(nowhere_.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(screen_); }

private:
    std::ofstream nowhere_{"/dev/null"};
    std::streambuf* screen_;
};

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
