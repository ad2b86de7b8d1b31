// estimate_peak_bench.cpp — the memory a get_modes run announces ("Memory estimate") against the
// largest resident size the same run reaches, on 1, 2 and 3 threads, each run a fresh
// zoral-analysis: the example horn with its outside over 14, 15 and 16 GHz at 27 modes
// (additional_modes 0), 54, 108 and 216 (additional_modes 189); then runs the exterior dominates:
// the example horn at 30 GHz alone with exterior_segmentation_accuracy 108 and 150, and the example
// over its three frequencies at 200; last the example at 4, a small run where the program's own code
// counts. Prints the estimate, the peak (ru_maxrss of the finished child, its own: this program is
// small), their ratio, the peak address space (VmPeak, what an address-space limit must hold) and
// the time; ends with status 1 when a peak exceeds its estimate.
//
//     get_modes_estimate_peak_bench [--threads 1,2,3] [--frequencies 3] [additional_modes ...]
//                                   (default 0 27 81 189, then the exterior rows; "exterior" alone: only those)
//
// --threads names the thread counts to run; --frequencies spreads the example rows over that many
// frequencies from 14 to 16 GHz (the sweep's threads each take frequencies of their own: 30 shows
// what they hold there).
//
// ZORAL_ANALYSIS names another program to measure (an earlier build), else the one beside this.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "example_horn_project.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
    int status = -1;
    double estimate = -1;  // bytes, from the screen
    double peak = -1;      // bytes, ru_maxrss
    double address_peak = -1;
    double seconds = 0;
    int modes = 0;
};

// "Memory estimate : <n> MB|GB|TB" and "Number of modes : <n>" of the screen.
void read_screen(const std::string& screen, Measure& m)
{
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        double value = 0;
        char unit[8] = {};
        int modes = 0;
        if (std::sscanf(line.c_str(), " Memory estimate : %lf %7s", &value, unit) == 2)
            m.estimate = value * (std::string(unit) == "GB" ? 1e9 : std::string(unit) == "TB" ? 1e12 : 1e6);
        if (std::sscanf(line.c_str(), " Number of modes : %d", &modes) == 1)
            m.modes = modes;
    }
}

Measure run(const std::string& program, const fs::path& dir, int threads)
{
    Measure m;
    const zoral_bench::ChildRun r = zoral_bench::run_child(program, dir, "t.kmd", threads);
    m.status = r.status;
    m.peak = r.peak;
    m.address_peak = r.address_peak;
    m.seconds = r.seconds;
    std::ifstream text(dir / "screen");
    std::stringstream all;
    all << text.rdbuf();
    read_screen(all.str(), m);
    return m;
}

}  // namespace

// One configuration of the table: its frequencies and the analysis's own settings.
struct Row {
    std::string label, frequencies, settings;
};

int main(int argc, char** argv)
{
    const char* other = std::getenv("ZORAL_ANALYSIS");
    const std::string program = other != nullptr ? other : std::string(ZORAL_BIN_DIR) + "/zoral-analysis";
    std::vector<int> thread_counts{1, 2, 3};
    int frequencies = 3;
    std::vector<int> additional_modes;
    bool exterior_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "exterior") {
            exterior_only = true;
        } else if (arg == "--threads" && i + 1 < argc) {
            thread_counts.clear();
            std::istringstream list(argv[++i]);
            for (std::string t; std::getline(list, t, ',');)
                thread_counts.push_back(std::atoi(t.c_str()));
        } else if (arg == "--frequencies" && i + 1 < argc) {
            frequencies = std::max(std::atoi(argv[++i]), 1);
        } else {
            additional_modes.push_back(std::atoi(arg.c_str()));
        }
    }
    std::string example = "sequence(";
    for (int f = 0; f < frequencies; ++f) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.6g GHz", f > 0 ? ", " : "",
                      frequencies > 1 ? 14.0 + 2.0 * f / (frequencies - 1) : 15.0);
        example += text;
    }
    example += ")";
    std::vector<Row> rows;
    for (const int additional : additional_modes)
        rows.push_back({"modes", example, "additional_modes : " + std::to_string(additional)});
    if (rows.empty() && !exterior_only)
        for (const int additional : {0, 27, 81, 189})
            rows.push_back({"modes", example, "additional_modes : " + std::to_string(additional)});
    if (additional_modes.empty()) {
        rows.push_back({"30GHz/108", "sequence(30 GHz)", "exterior_segmentation_accuracy : 108"});
        rows.push_back({"30GHz/150", "sequence(30 GHz)", "exterior_segmentation_accuracy : 150"});
        rows.push_back({"ex/200", example, "exterior_segmentation_accuracy : 200"});
        rows.push_back({"ex/4", example, "exterior_segmentation_accuracy : 4"});
    }
    const fs::path dir = fs::temp_directory_path() / ("zoral_estimate_peak_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("%-10s %-6s %-8s %12s %12s %7s %14s %9s\n", "case", "modes", "threads", "estimate MB", "peak MB",
                "ratio", "VmPeak MB", "seconds");
    bool over = false;
    for (const Row& row : rows) {
        for (const int threads : thread_counts) {
            std::ofstream(dir / "horn.kob")
                << zoral_bench::kExampleHorn << "sweep frequency (frequency_list : " << row.frequencies << ")\n"
                << "horn1 corrugated_horn_mode_matching (frequency : ref(sweep), horn : ref(horn), exterior_analysis : "
                   "on, "
                << row.settings << ", output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\")\n";
            std::ofstream(dir / "t.kmd") << "files read all horn.kob\ncommand object horn1 get_modes\nquit\n";
            const Measure m = run(program, dir, threads);
            const double ratio = m.estimate > 0 ? m.peak / m.estimate : -1;
            over = over || m.status != 0 || !(ratio > 0 && ratio <= 1.0);
            std::printf("%-10s %-6d %-8d %12.0f %12.0f %7.2f %14.0f %9.1f%s\n", row.label.c_str(), m.modes, threads,
                        m.estimate / 1e6, m.peak / 1e6, ratio, m.address_peak / 1e6, m.seconds,
                        m.status != 0 ? "  (the run failed)"
                        : ratio > 1.0 ? "  (the peak exceeds the estimate)"
                                      : "");
            std::fflush(stdout);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf(over ? "A peak exceeded its estimate, or a run failed.\n" : "Every peak is within its estimate.\n");
    return over ? 1 : 0;
}
