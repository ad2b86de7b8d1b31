// example_horn_project.h — the horn of examples/horn_analysis.kmd read into the object table of a
// benchmark program, in a scratch directory that stays the working directory while it runs.
#pragma once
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

namespace zoral_bench {

// The horn in the object-file syntax at its centre frequency (15 GHz): feed, mode converter,
// corrugated flare and outer wall, joined into "horn".
inline const char* const kExampleHorn =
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
    " horn_exterior : ref(outside))\n";

// The class definitions, an empty object table with the class modules, out and log files, and the
// horn plus `objects` read in. ready is false when any of it failed.
struct ExampleHornProject {
    std::filesystem::path dir;
    bool ready = false;
    ExampleHornProject(const std::string& prefix, const std::string& objects)
        : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        using namespace zoral;
        KAV_LSI_RESET_STATE();
        int status = 0;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
        if (status != 0)
            return;
        om_reset_for_tests();
        source_reset_for_tests();
        CLASS_MODULES_REGISTER();
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        lsi().out_file_name = (dir / "bench.out").string();
        lsi().log_file_name = (dir / "bench.log").string();
        KAV_LSI_OPEN_FILES(status);
        std::ofstream(dir / "horn.tor") << kExampleHorn << objects;
        OM_READALL((dir / "horn.tor").string());
        ready = status == 0 && !lsi().error_seen;
    }
    ~ExampleHornProject()
    {
        zoral::KAV_LSI_CLOSE_FILES();
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(dir, ec);
    }
    static int number(const char* name)
    {
        int n = 0, status = 0;
        zoral::OM_FIND(name, n, status);
        return status == 0 ? n : 0;
    }
    // get_modes of the horn analysis "horn1" once, so that fields can be asked of it.
    bool analysed()
    {
        static bool done = false;
        if (!done && ready) {
            int status = 0;
            zoral::COR_HORN_MODE_MATCHING_GET_MODES(zoral::source_instance(number("horn1")), status);
            done = status == 0;
        }
        return done;
    }
};

// The run's screen lines would drown the table: they go nowhere while a Quiet lives.
class Quiet {
public:
    Quiet() : screen_(std::cout.rdbuf(nowhere_.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(screen_); }

private:
    std::ofstream nowhere_{"/dev/null"};
    std::streambuf* screen_;
};

}  // namespace zoral_bench
