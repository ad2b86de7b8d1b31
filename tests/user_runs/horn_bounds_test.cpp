// horn_bounds_test.cpp — zoral-analysis run as a user runs it on horns whose sizes the machine
// cannot hold: slot counts, smooth profiles cut finer than any memory and apertures of more modes
// than any machine counts are refused before the horn is meshed, quickly and small, with the whole
// message and the earlier results left as they were; and the memory a get_modes run announces is
// within a factor of two of what it really takes, so that a run the machine can do is done.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;
namespace fs = std::filesystem;

namespace {

// The memory the refused runs may use: an address-space limit, so that the available memory the
// messages name is the same on every machine and a run that is not refused stops at it.
constexpr long long kLimit = 4'000'000'000LL;

// The report that follows "ERROR: Message from object <object>" on the screen, its wrapped lines
// joined again; empty when there is none.
// The memory a refusal says is available, in GB.
const std::regex kAvailable("the ([0-9.]+) GB available");

std::string reported(const std::string& screen, const std::string& object)
{
    const std::vector<std::string> all = lines(screen);
    std::string text;
    bool in = false;
    for (const std::string& line : all) {
        if (line == " ERROR: Message from object " + object) {
            in = true;
            continue;
        }
        if (!in)
            continue;
        if (line.rfind(" Command file ", 0) == 0 || line.empty() || line == " ")
            break;
        text += (text.empty() ? "" : " ") + line.substr(line.rfind(' ', 0) == 0 ? 1 : 0);
    }
    return text;
}

std::string example_objects()
{
    return read_text(fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn.zoral_data" / "geometry.kob");
}

const std::string kFrequencies =
    "command object f1 create frequency_range\n"
    "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
    "number_of_frequencies: 3) )\n";

std::string analysis_of(const std::string& horn, const std::string& extra = "")
{
    return "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(" +
           horn + "), exterior_analysis : off, output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\"" +
           extra + " )\ncommand object horn1 get_modes\n";
}

}  // namespace

// Each row is refused within 2 s of processor time by a program that stays under 200 MB, with its
// whole message (the size, the attribute that gives it, the estimate and the memory available);
// the result files of an earlier run stay byte for byte.
TEST(HornBounds, SizesBeyondTheMachineAreRefusedBeforeTheHornIsMeshed)
{
    struct Row {
        const char* name;
        bool example;  // the example project's objects read first
        std::string commands;
        std::string object;  // the object that reports
        std::string message;
    };
    const Row rows[] = {
        {"1e18 slots", true, "command object flare set ( number_of_slots : 1e18 )\ncommand object horn1 get_modes\n",
         "flare",
         "The horn section needs about 1.02e+09 TB of memory for 2000000000000000000 modules "
         "(number_of_slots 1000000000000000000), more than the 4.0 GB available"},
        {"3e9 slots, beyond an int", true,
         "command object flare set ( number_of_slots : 3e9 )\ncommand object horn1 get_modes\n", "flare",
         "The horn section needs about 3072.0 GB of memory for 6000000000 modules (number_of_slots 3000000000), "
         "more than the 4.0 GB available"},
        // The estimate is the 13.354 GB of the modules and the run, and what the program holds itself,
        // some tens of MB that differ between build types: a count whose figure stays 13.4 GB for a
        // program of anything up to 95 MB (with 1e6 slots one of 32 MB turns 13.3 into 13.4).
        {"1002700 slots, counted before meshing", true,
         "command object flare set ( number_of_slots : 1002700 )\ncommand object horn1 get_modes\n", "horn1",
         "The analysis needs about 13.4 GB of memory for 2005417 modules (number_of_slots 1002700 of flare) and 3 "
         "frequencies (number_of_frequencies), more than the 4.0 GB available"},
        {"1e18 axial slots", false,
         kFrequencies +
             "command object ax create simple_axial_corrugated_section\n"
             "command object ax set ( conductivity : 5.8e7 S/m, input_radius : 10 mm, slot_width : 2 mm, "
             "axial_distance : 3 mm, number_of_axial_slots : 1e18 )\n" +
             analysis_of("ax"),
         "ax",
         "The horn section needs about 5.12e+08 TB of memory for 1000000000000000000 modules "
         "(number_of_axial_slots 1000000000000000000), more than the 4.0 GB available"},
        {"a smooth profile cut finer than any memory", false,
         kFrequencies +
             "command object lp create linear_profile\n"
             "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 40 mm )\n"
             "command object sw create smooth_walled_section\n"
             "command object sw set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n" +
             analysis_of("sw", ", segmentation_accuracy : 1e9"),
         "horn1",
         "The analysis needs about 532480.0 GB of memory for 80000000001 modules (segmentation_accuracy 1e+09 of "
         "sw) and 3 frequencies (number_of_frequencies), more than the 4.0 GB available"},
        {"1e18 additional modes", false,
         kFrequencies +
             "command object wg create circular_waveguide_section\n"
             "command object wg set ( conductivity : 58000000.0 S/m, radius : 10 mm, length : 50.0 mm )\n" +
             analysis_of("wg", ", additional_modes : 1e18"),
         "horn1",
         "The analysis needs about 1.15e+27 TB of memory for 1000000000000000000 modes (additional_modes "
         "1000000000000000000), more than the 4.0 GB available"},
        {"-1e18 additional modes", false,
         kFrequencies +
             "command object wg create circular_waveguide_section\n"
             "command object wg set ( conductivity : 58000000.0 S/m, radius : 10 mm, length : 50.0 mm )\n" +
             analysis_of("wg", ", additional_modes : -1e18"),
         "horn1",
         "The additional_modes -1000000000000000000 is outside the counts an integer holds, -2147483648 to "
         "2147483647"},
        {"an aperture of 1e300 mm", false,
         kFrequencies +
             "command object wg create circular_waveguide_section\n"
             "command object wg set ( conductivity : 58000000.0 S/m, radius : 1e300 mm, length : 50.0 mm )\n" +
             analysis_of("wg"),
         "horn1",
         "The analysis needs about 1.8e+296 TB of memory for 8.00554e+299 modes (additional_modes 0, aperture "
         "radius 1e+300 mm) and 1 modules, more than the 4.0 GB available"},
    };
    const std::string earlier = "results of an earlier run\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("zoral_horn_bounds_");
        std::string commands = row.commands;
        if (row.example) {
            dir.write("geometry.kob", example_objects());
            commands = "files read all geometry.kob\n" + commands;
        }
        dir.write("t.kmd", commands + "quit\n");
        for (const char* name : {"horn1.edi", "horn1.bin"})
            dir.write(name, earlier);
        // One thread: the program maps the linear-algebra library's buffers, a stack and an arena
        // per thread at its start, which on a machine of many cores would take most of the limit.
        const Measured m = run_measured(dir.path(), {"t.kmd", "t.out", "t.log"}, {{"OMP_NUM_THREADS=1"}, kLimit});
        EXPECT_EQ(m.run.exit_status, 1) << m.run.out;
        // What remains of the 4 GB limit after the program's own mappings depends on the machine:
        // the figure is checked for its range, the rest whole.
        const std::string message = reported(m.run.out, row.object);
        std::smatch available;
        if (std::regex_search(message, available, kAvailable)) {
            EXPECT_GT(std::stod(available[1]), 0.0);
            EXPECT_LE(std::stod(available[1]), 4.0);
        }
        EXPECT_EQ(std::regex_replace(message, kAvailable, "the * GB available"),
                  std::regex_replace(row.message, kAvailable, "the * GB available"))
            << m.run.out;
        for (const char* name : {"horn1.edi", "horn1.bin"})
            EXPECT_EQ(dir.read(name), earlier) << name;
        EXPECT_LT(m.cpu_seconds, 2.0);
        EXPECT_LT(m.seconds, 20.0);
        EXPECT_LT(m.max_rss_kb, 200 * 1024);
        std::printf("%s: %.2f s (%.2f s of processor time), %ld kB at most\n", row.name, m.seconds, m.cpu_seconds,
                    m.max_rss_kb);
    }
}

namespace {

// The bytes of "Memory estimate : <n> MB|GB" on the screen; negative when it is missing.
double announced_estimate(const std::string& screen)
{
    for (const std::string& line : lines(screen)) {
        double value = 0;
        char unit[8] = {};
        if (std::sscanf(line.c_str(), " Memory estimate : %lf %7s", &value, unit) == 2)
            return value * (std::string(unit) == "GB" ? 1e9 : std::string(unit) == "TB" ? 1e12 : 1e6);
    }
    return -1;
}

// A waveguide horn of radius 10 mm and length 50 mm with a flange to radius 30 mm and a 2 mm disc
// of radius 30 mm 20 mm before the aperture (objects in o.kob), analysed with its outside.
const std::string kOpenGuideWithDisc =
    "cw1 circular_waveguide_section\n(\n conductivity : 5.8e7 S/m,\n radius : 10 mm,\n length : 50 mm\n)\n"
    "flange piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  0 30\n  -40 30\n )\n)\n"
    "disc piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  20 0\n  20 30\n  22 30\n"
    "  22 0\n )\n)\n"
    "h combined_horn_section\n(\n horn_sections : sequence(ref(cw1)),\n horn_exterior : ref(flange),\n"
    " reflector : ref(disc)\n)\n";

std::string open_guide_with_disc(int frequencies, int accuracy)
{
    return "files read all o.kob\n"
           "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 10 GHz, end_frequency: 12 GHz, "
           "number_of_frequencies: " +
           std::to_string(frequencies) +
           ") )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : on, "
           "exterior_segmentation_accuracy : " +
           std::to_string(accuracy) +
           ", output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
           "command object horn1 get_modes\n";
}

}  // namespace

// The estimate get_modes announces against the largest resident size of the same run: serial and
// side by side, with an outside whose moment matrix dominates, with many modes and with many
// modules. Each is within a factor of two, and none is refused.
TEST(HornBounds, TheAnnouncedEstimateIsWithinTwiceThePeak)
{
    struct Row {
        const char* name;
        std::string commands;
        const char* threads;
    };
    const Row rows[] = {
        {"open guide and disc, 3 frequencies on 2 threads", open_guide_with_disc(3, 240), "2"},
        {"open guide and disc, 1 frequency on 1 thread", open_guide_with_disc(1, 240), "1"},
        {"500 additional modes, 3 frequencies on 4 threads",
         kFrequencies +
             "command object wg create circular_waveguide_section\n"
             "command object wg set ( conductivity : 58000000.0 S/m, radius : 10 mm, length : 50.0 mm )\n" +
             analysis_of("wg", ", additional_modes : 500"),
         "4"},
        {"the example horn with 2000 slots, 1 thread",
         "files read all geometry.kob\ncommand object flare set ( number_of_slots : 2000 )\n"
         "command object horn1 set ( exterior_analysis : off )\ncommand object horn1 get_modes\n",
         "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("zoral_horn_estimate_");
        dir.write("geometry.kob", example_objects());
        dir.write("o.kob", kOpenGuideWithDisc);
        dir.write("t.kmd", row.commands + "quit\n");
        const Measured m = run_measured(dir.path(), {"t.kmd", "t.out", "t.log"},
                                        {{std::string("OMP_NUM_THREADS=") + row.threads}, -1});
        EXPECT_EQ(m.run.exit_status, 0) << m.run.out;
        const double estimate = announced_estimate(m.run.out), peak = 1024.0 * static_cast<double>(m.max_rss_kb);
        ASSERT_GT(estimate, 0) << m.run.out;
        EXPECT_LE(estimate, 2.0 * peak);
        EXPECT_GE(estimate, 0.5 * peak);
        std::printf("%s: estimate %.0f MB, peak %.0f MB (%.2f), %.1f s\n", row.name, estimate / 1e6, peak / 1e6,
                    estimate / peak, m.seconds);
    }
}

// The example horn with its outside over three frequencies, at 27 and 54 modes on one and two
// threads, and at the coarsest outside, where the run is small and the program's own code counts:
// the program's peak stays within the memory the run announces, so that a run the limits let start
// can end (get_modes_estimate_peak_bench takes the larger runs, up to 427 modes and four threads).
TEST(HornBounds, ThePeakStaysWithinTheAnnouncedEstimate)
{
    for (const char* settings :
         {"additional_modes : 0", "additional_modes : 27", "exterior_segmentation_accuracy : 4"}) {
        for (const char* threads : {"1", "2"}) {
            SCOPED_TRACE(std::string(settings) + " on " + threads + " threads");
            ScratchDir dir("zoral_horn_peak_");
            dir.write("geometry.kob", example_objects());
            dir.write("t.kmd", "files read all geometry.kob\ncommand object horn1 set ( exterior_analysis : on, " +
                                   std::string(settings) + " )\ncommand object horn1 get_modes\nquit\n");
            const Measured m = run_measured(dir.path(), {"t.kmd", "t.out", "t.log"},
                                            {{std::string("OMP_NUM_THREADS=") + threads}, -1});
            EXPECT_EQ(m.run.exit_status, 0) << m.run.out;
            const double estimate = announced_estimate(m.run.out), peak = 1024.0 * static_cast<double>(m.max_rss_kb);
            ASSERT_GT(estimate, 0) << m.run.out;
            EXPECT_LE(peak, estimate);
            std::printf("%s, %s threads: estimate %.0f MB, peak %.0f MB (%.2f)\n", settings, threads, estimate / 1e6,
                        peak / 1e6, peak / estimate);
        }
    }
}
