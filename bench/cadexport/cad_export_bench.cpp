// cad_export_bench.cpp — "export_step" and "export_iges" of the example horn with a flare of 30,
// 300 and 1,000 slots (the same pitch, so the flare grows with its slots), run by zoral-analysis as
// a user runs it. Each run is a child process of its own: its wall-clock time, its peak resident
// size (the child's rusage, free of this program's memory) and the size of the file it wrote are
// the counters. An export should grow in proportion to the slots in all three.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The example horn with n slots in its flare at the example's pitch (100 mm for 30 slots), its
// outer wall running along the longer flare, exported to horn.<extension>.
std::string commands(int slots, const std::string& message, const std::string& extension)
{
    const double flare = slots * 100.0 / 30.0, back = flare + 45.0;
    return "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object mc_profile create linear_profile\n"
           "command object mc_profile set ( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )\n"
           "command object converter create single_depth_mode_converter\n"
           "command object converter set ( profile : ref(mc_profile), design_frequency : 15 GHz, &\n"
           "  output_frequency : 15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6, &\n"
           "  mode_converter_type : variable_depth_slots, width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m )\n"
           "command object flare_profile create linear_profile\n"
           "command object flare_profile set ( input_radius : 10.5 mm, output_radius : 25 mm, length : " +
           std::to_string(flare) +
           " mm )\n"
           "command object flare create single_depth_corrugated_section\n"
           "command object flare set ( profile : ref(flare_profile), start_depth : 5.9 mm, end_depth : 5.3 mm, &\n"
           "  number_of_slots : " +
           std::to_string(slots) +
           ", width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m )\n"
           "command object outside create piecewise_linear_exterior\n"
           "command object outside set ( length_unit : mm, snap_to_aperture : on, &\n"
           "  nodes : table(0 33 -" +
           std::to_string(flare) + " 21 -" + std::to_string(back) +
           " 21) )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(converter), ref(flare)), &\n"
           "  horn_exterior : ref(outside) )\n"
           "command object horn " +
           message + " ( output_file_name : \"horn." + extension +
           "\", tolerance : 0.01 mm )\n"
           "quit\n";
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peak_kb = 0;
};

// zoral-analysis on t.kmd, run in dir, its screen sent to t.screen there; waited for with its own
// rusage.
ChildRun run_child(const fs::path& dir)
{
    const std::string program = std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
    std::vector<std::string> args = {program, "t.kmd", "t.out", "t.log"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());  // the file is written where it runs
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "t.screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ChildRun r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int wait_status = 0;
        rusage usage{};
        if (wait4(pid, &wait_status, 0, &usage) == pid) {
            r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
            r.peak_kb = usage.ru_maxrss;
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// range(0): slots; the message and the file's extension come with the benchmark's name.
void export_horn(benchmark::State& state, const std::string& message, const std::string& extension)
{
    const int slots = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("zoral_cad_export_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "t.kmd") << commands(slots, message, extension);
    }
    double peak_kb = 0, file_bytes = 0;
    for (auto _ : state) {
        const ChildRun r = run_child(dir);
        const fs::path file = dir / ("horn." + extension);
        std::error_code ec;
        if (r.status != 0 || !fs::exists(file, ec)) {
            state.SkipWithError("the export failed (see t.screen)");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak_kb = std::max(peak_kb, static_cast<double>(r.peak_kb));
        file_bytes = static_cast<double>(fs::file_size(file, ec));
        fs::remove(file, ec);
    }
    state.counters["peak_MB"] = peak_kb / 1024.0;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["slots"] = slots;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_ExportStep(benchmark::State& state) { export_horn(state, "export_step", "stp"); }
void BM_ExportIges(benchmark::State& state) { export_horn(state, "export_iges", "igs"); }

// One run of the largest case is enough to see its growth; the smaller ones repeat.
BENCHMARK(BM_ExportStep)->Arg(30)->Arg(300)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportStep)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIges)->Arg(30)->Arg(300)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIges)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
