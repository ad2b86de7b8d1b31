// journal_bench.cpp — what keeping a command, and putting a refused one back, costs against the
// objects it changes: a fresh zoral-analysis run per measurement (its wall time and its own peak
// resident size), on
//   - "files read all" of n waveguides, accepted, and refused by its last object (a negative
//     length): the refusal puts back every object the read made and tells it in each block of the
//     out file, and should cost no more than about the read itself;
//   - n combined horns that each refer to one waveguide, made by a command file (each command keeps
//     the shared object's entry), and read from an object file whose last object is refused.
// Time and peak should grow in proportion to n; the refused reads within twice the accepted one.
//
//     journal_bench [--benchmark_filter=...]
//
// ZORAL_ANALYSIS names another program to measure (an earlier build), so that the table of one
// build stands beside that of another; else the one beside this.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_run.h"

namespace {

namespace fs = std::filesystem;

std::string program()
{
    const char* other = std::getenv("ZORAL_ANALYSIS");
    return other != nullptr ? other : std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
}

const char* kWaveguide = " circular_waveguide_section ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n";
const char* kRefused =
    "bad circular_waveguide_section ( radius : 9.5 mm, length : -20 mm, conductivity : 5.8e7 S/m )\n";

enum class Work { waveguides, refused_waveguides, referrers_commands, refused_referrers };

// The files of one run of n objects in dir, and the command file that runs it.
std::string write_run(const fs::path& dir, Work work, int n)
{
    std::ofstream kmd(dir / "run.kmd");
    if (work == Work::referrers_commands) {
        kmd << "command object wg create circular_waveguide_section\n"
               "command object wg set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n";
        for (int i = 0; i < n; ++i)
            kmd << "command object h" << i << " create combined_horn_section\ncommand object h" << i
                << " set ( horn_sections : sequence(ref(wg)) )\n";
        kmd << "quit\n";
        return "run.kmd";
    }
    std::ofstream kob(dir / "objects.kob");
    if (work == Work::waveguides || work == Work::refused_waveguides) {
        for (int i = 0; i < n; ++i)
            kob << "wg" << i << kWaveguide;
    } else {
        kob << "wg" << kWaveguide;
        for (int i = 0; i < n; ++i)
            kob << "h" << i << " combined_horn_section ( horn_sections : sequence(ref(wg)) )\n";
    }
    if (work != Work::waveguides)
        kob << kRefused;
    kmd << "files read all objects.kob\nquit\n";
    return "run.kmd";
}

void BM_Journal(benchmark::State& state, Work work)
{
    const int n = static_cast<int>(state.range(0));
    const fs::path dir =
        fs::temp_directory_path() / ("zoral_journal_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    fs::create_directories(dir);
    const std::string kmd = write_run(dir, work, n);
    const bool refused = work == Work::refused_waveguides || work == Work::refused_referrers;
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        const zoral_bench::ChildRun run = zoral_bench::run_child(program(), dir, kmd, 1);
        if (run.status != (refused ? 1 : 0)) {
            state.SkipWithError("the run did not end as it should (see its screen)");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = run.peak;
        seconds = run.seconds;
    }
    fs::remove_all(dir);
    state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["us_per_object"] = seconds * 1e6 / n;
    state.SetComplexityN(n);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (const int n : {1000, 2000, 5000, 10000, 20000, 50000, 100000})
        b->Arg(n);
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(BM_Journal, read_accepted, Work::waveguides)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Journal, read_refused, Work::refused_waveguides)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Journal, referrers_commands, Work::referrers_commands)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Journal, referrers_read_refused, Work::refused_referrers)->Apply(sizes);

}  // namespace
