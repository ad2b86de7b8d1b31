// edi_peak_bench.cpp — the memory and time of EDI field files against their size: far-field cuts of
// the example horn over its three frequencies (18001 x 3 and 1801 x 361 points) and a uv grid of
// 801 x 801 directions, each computed by a fresh zoral-analysis after one get_modes run. Prints the
// estimate the run is checked against, its peak resident size (ru_maxrss of the finished child),
// that peak above the program's own (the peak of a cut of two points), its peak address space
// (VmPeak, what an address-space limit must hold), the time and the processor time, the file's size
// and the peak over the file; ends with status 1 when a run fails or its peak above the program's
// own exceeds twice its estimate.
//
//     edi_peak_bench [case ...]   (cut18001x3 cut1801x361 grid801x801; default: all three)
//
// ZORAL_ANALYSIS names another program to measure (an earlier build), else the one beside this.
// ZORAL_EDI_PEAK_KEEP names a folder the files written are copied to (to compare two programs'
// files byte for byte).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "class/field_storage/cut_kinds/field_sizes.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::string commands;  // after the objects are read
    const char* file;
    zoral::FieldRunShape shape;
};

std::vector<Case> cases()
{
    auto cut = [](int theta, int phi) {
        return "command object pattern_edi set ( theta_range : struct(start: 0.0, end: 180.0, np: " +
               std::to_string(theta) + "), phi_range : struct(start: 0.0, end: 90.0, np: " + std::to_string(phi) +
               ") )\ncommand object pattern_edi get_field ( source : ref(horn1) )\n";
    };
    auto shape = [](long long a, long long b) {
        zoral::FieldRunShape s;
        s.counts = {a, b};
        s.frequencies = 3;
        s.edi = true;
        return s;
    };
    return {
        {"cut18001x3", cut(18001, 3), "pattern.edi", shape(18001, 3)},
        {"cut1801x361", cut(1801, 361), "pattern.edi", shape(1801, 361)},
        {"grid801x801",
         "command object g1 create spherical_grid\ncommand object g1 set ( file_name : g.edi, x_range : "
         "struct(start: -0.5, end: 0.5, np: 801), y_range : struct(start: -0.5, end: 0.5, np: 801) )\n"
         "command object g1 get_field ( source : ref(horn1) )\n",
         "g.edi", shape(801, 801)},
    };
}

using Measure = zoral_bench::ChildRun;

Measure run(const std::string& program, const fs::path& dir, const std::string& kmd)
{
    return zoral_bench::run_child(program, dir, kmd, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* other = std::getenv("ZORAL_ANALYSIS");
    const std::string program = other != nullptr ? other : std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
    const char* keep = std::getenv("ZORAL_EDI_PEAK_KEEP");
    const fs::path dir = fs::temp_directory_path() / ("zoral_edi_peak_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(ZORAL_SOURCE_DIR) / "examples/horn.zoral_data/geometry.kob", dir / "geometry.kob");
    std::ofstream(dir / "modes.kmd") << "files read all geometry.kob\ncommand object horn1 get_modes\nquit\n";
    bool bad = run(program, dir, "modes.kmd").status != 0;
    if (bad)
        std::printf("The example horn could not be analysed.\n");
    std::ofstream(dir / "own.kmd") << "files read all geometry.kob\ncommand object pattern_edi set ( theta_range : "
                                      "struct(start: 0.0, end: 180.0, np: 2), phi_range : struct(start: 0.0, end: "
                                      "0.0, np: 1) )\ncommand object pattern_edi get_field ( source : ref(horn1) )\n"
                                      "quit\n";
    const Measure own = run(program, dir, "own.kmd");
    bad = bad || own.status != 0;
    std::printf("the program's own peak: %.0f MB\n", own.peak / 1e6);
    std::printf("%-12s %12s %10s %10s %10s %9s %9s %9s %12s\n", "case", "estimate MB", "peak MB", "above own",
                "VmPeak MB", "seconds", "cpu s", "file MB", "peak / file");
    for (const Case& c : cases()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || c.name == std::string(argv[i]);
        if (!wanted || own.status != 0)
            continue;
        std::ofstream(dir / "t.kmd") << "files read all geometry.kob\n" << c.commands << "quit\n";
        std::error_code ec;
        fs::remove(dir / c.file, ec);
        const Measure m = run(program, dir, "t.kmd");
        const double estimate = zoral::field_run_memory_bytes(c.shape);
        const auto size = fs::file_size(dir / c.file, ec);
        const double bytes = ec ? 0 : static_cast<double>(size);
        const bool failed = m.status != 0 || bytes == 0;
        const double above = m.peak - own.peak;
        bad = bad || failed || above > 2 * estimate;
        std::printf("%-12s %12.0f %10.0f %10.0f %10.0f %9.1f %9.1f %9.1f %12.2f%s\n", c.name, estimate / 1e6,
                    m.peak / 1e6, above / 1e6, m.address_peak / 1e6, m.seconds, m.cpu_seconds, bytes / 1e6,
                    bytes > 0 ? m.peak / bytes : -1.0,
                    failed                 ? "  (the run failed)"
                    : above > 2 * estimate ? "  (the peak exceeds twice the estimate)"
                                           : "");
        std::fflush(stdout);
        if (keep != nullptr && !failed)
            fs::copy_file(dir / c.file, fs::path(keep) / (std::string(c.name) + ".edi"),
                          fs::copy_options::overwrite_existing, ec);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return bad ? 1 : 0;
}
