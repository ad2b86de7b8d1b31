// address_limit_bench.cpp — the least address-space limit (ulimit -v, prlimit --as) under which
// zoral-analysis does its work on 1, 2, 4 and 8 threads asked for (OMP_NUM_THREADS), each run a
// fresh program: the least limit under which it starts and runs a command file of one "quit"
// (start_MB), the least under which its start takes every thread asked for (all_threads_MB), and
// the least under which it analyses the example horn with its outside at 108 modes
// (additional_modes 81) over its three frequencies to the end (analysis_MB), each found by halving
// the interval between a limit that fails and one that holds, to within 4 MB. A refused start or
// analysis is the program's own refusal, so a limit below what it needs fails quickly.
//
//     address_limit_bench [--benchmark_filter=...]
//
// ZORAL_ANALYSIS names another program to measure (an earlier build), so that the table of one
// build stands beside that of another; else the one beside this.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "child_run.h"
#include "example_horn_project.h"

namespace {

namespace fs = std::filesystem;

std::string program()
{
    const char* other = std::getenv("ZORAL_ANALYSIS");
    return other != nullptr ? other : std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
}

std::string screen_of(const fs::path& dir)
{
    std::ifstream text(dir / "screen");
    std::stringstream all;
    all << text.rdbuf();
    return all.str();
}

// The least limit in MB, to within `step`, between `low` (fails) and `high` (holds) under which
// `holds` says the run of the limit did its work; -1 when even `high` fails.
double least_limit(const std::function<bool(double bytes)>& holds, double low, double high, double step)
{
    if (!holds(high * 1e6))
        return -1;
    while (high - low > step) {
        const double middle = 0.5 * (low + high);
        (holds(middle * 1e6) ? high : low) = middle;
    }
    return high;
}

void BM_LeastAddressSpaceLimit(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("zoral_address_limit_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "quit.kmd") << "quit\n";
    std::ofstream(dir / "horn.kob") << zoral_bench::kExampleHorn
                                    << "sweep frequency (frequency_list : sequence(14 GHz, 15 GHz, 16 GHz))\n"
                                       "horn1 corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), "
                                       "exterior_analysis : on, additional_modes : 81, output_file_name : "
                                       "\"horn1.edi\", coef_file_name : \"horn1.bin\")\n";
    std::ofstream(dir / "run.kmd") << "files read all horn.kob\ncommand object horn1 get_modes\nquit\n";
    const std::string zoral = program();
    const auto starts = [&](double bytes) {
        return zoral_bench::run_child(zoral, dir, "quit.kmd", threads, bytes).status == 0;
    };
    const auto all_threads = [&](double bytes) {
        return zoral_bench::run_child(zoral, dir, "quit.kmd", threads, bytes).status == 0 &&
               screen_of(dir).find("Threads ") == std::string::npos;
    };
    const auto analyses = [&](double bytes) {
        return zoral_bench::run_child(zoral, dir, "run.kmd", threads, bytes).status == 0;
    };
    for (auto _ : state) {
        state.counters["start_MB"] = least_limit(starts, 100, 4000, 4);
        state.counters["all_threads_MB"] = least_limit(all_threads, 100, 4000, 4);
        state.counters["analysis_MB"] = least_limit(analyses, 100, 4000, 4);
    }
    state.counters["threads"] = threads;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_LeastAddressSpaceLimit)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
