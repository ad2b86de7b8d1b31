// address_limit_bench.cpp — the least address-space limit (ulimit -v, prlimit --as) under which
// zoral-analysis does its work on 1, 2, 4 and 8 threads asked for (OMP_NUM_THREADS), each run a
// fresh program: the least limit under which it starts and runs a command file of one "quit"
// (start_MB), the least under which its start takes every thread asked for (all_threads_MB), and
// the least under which it analyses the example horn with its outside at 108 modes
// (additional_modes 81) over its three frequencies to the end (analysis_MB), each found by halving
// the interval between a limit that fails and one that holds, to within 4 MB. A refused start or
// analysis is the program's own refusal, so a limit below what it needs fails quickly.
//
// BM_ThreadsUnderALimit runs the example horn with its outside over its three frequencies at 108,
// 216 and 427 modes (additional_modes 81, 189 and 400) on 1, 2, 4, 6 and 8 threads asked for under
// limits from 500 MB to 3 GB: every run is either refused before its work (outcome 0) or runs to its
// end with the results of one thread without a limit (outcome 1); anything else, a run that fails
// after its work began or whose figures differ, is outcome -1. The counters give the threads the
// analysis took, its memory estimate and the peak address space the run mapped. The 427 modes take
// minutes a run: --benchmark_filter=BM_ThreadsUnderALimit/./.*/81 gives the table of one count.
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
#include <map>
#include <regex>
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

// The example horn with its outside at 14, 15 and 16 GHz and `additional_modes`, read and analysed.
void write_example_run(const fs::path& dir, int additional_modes)
{
    fs::create_directories(dir);
    std::ofstream(dir / "horn.kob") << zoral_bench::kExampleHorn
                                    << "sweep frequency (frequency_list : sequence(14 GHz, 15 GHz, 16 GHz))\n"
                                       "horn1 corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), "
                                       "exterior_analysis : on, additional_modes : "
                                    << additional_modes
                                    << ", output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n";
    std::ofstream(dir / "run.kmd") << "files read all horn.kob\ncommand object horn1 get_modes\nquit\n";
}

// A results file without the moment it was written; empty when there is none.
std::string results_of(const fs::path& dir)
{
    std::ifstream file(dir / "horn1.edi");
    std::stringstream all;
    all << file.rdbuf();
    return std::regex_replace(all.str(), std::regex("<DateTime>[^<]*</DateTime>"), "");
}

// The results of one thread without a limit, once per mode count.
const std::string& one_thread_results(int additional_modes)
{
    static std::map<int, std::string> made;
    if (const auto found = made.find(additional_modes); found != made.end())
        return found->second;
    const fs::path dir = fs::temp_directory_path() / ("zoral_threads_limit_one_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(additional_modes));
    write_example_run(dir, additional_modes);
    const zoral_bench::ChildRun one = zoral_bench::run_child(program(), dir, "run.kmd", 1);
    std::string results = one.status == 0 ? results_of(dir) : std::string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return made[additional_modes] = results;
}

// The figure a screen line "<head> : <n> ..." gives, -1 when there is none.
double screen_figure(const std::string& screen, const std::string& pattern)
{
    std::smatch m;
    return std::regex_search(screen, m, std::regex(pattern)) ? std::stod(m[1]) : -1;
}

void BM_ThreadsUnderALimit(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const double limit = static_cast<double>(state.range(1)) * 1e6;
    const int additional_modes = static_cast<int>(state.range(2));
    const std::string& reference = one_thread_results(additional_modes);
    const fs::path dir = fs::temp_directory_path() / ("zoral_threads_limit_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        write_example_run(dir, additional_modes);
        const zoral_bench::ChildRun run = zoral_bench::run_child(program(), dir, "run.kmd", threads, limit);
        const std::string screen = screen_of(dir);
        // A refusal before the work leaves no line of a module: the progress lines begin "#1/3".
        const bool began = screen.find("#1/3") != std::string::npos;
        int outcome = -1;
        if (run.status == 0 && !reference.empty() && results_of(dir) == reference)
            outcome = 1;
        else if (run.status != 0 && !began && screen.find(" needs ") != std::string::npos)
            outcome = 0;
        state.counters["outcome"] = outcome;
        // The threads the analysis took: those it fits, else those the start took, else all.
        double taken = screen_figure(screen, "Threads +: ([0-9]+) \\(on [0-9]+ threads the analysis");
        if (taken < 0)
            taken = screen_figure(screen, "Threads +: ([0-9]+) \\(on [0-9]+ threads the program");
        state.counters["threads_taken"] = outcome == 1 ? (taken > 0 ? taken : threads) : 0;
        const double estimate = screen_figure(screen, "Memory estimate +: ([0-9.]+) [MG]B");
        state.counters["estimate_MB"] = screen.find("Memory estimate") != std::string::npos &&
                                                std::regex_search(screen, std::regex("Memory estimate +: [0-9.]+ GB"))
                                            ? 1000 * estimate
                                            : estimate;
        state.counters["address_peak_MB"] = run.address_peak / 1e6;
    }
    state.counters["threads"] = threads;
    state.counters["limit_MB"] = limit / 1e6;
    state.counters["modes"] = additional_modes + 27;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_ThreadsUnderALimit)
    ->ArgsProduct({{1, 2, 4, 6, 8}, {500, 1000, 1500, 2000, 2500, 3000}, {81, 189, 400}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
