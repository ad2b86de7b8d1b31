// task_progress_e2e_test.cpp — what long field and spherical-wave runs show while they work, from
// command files: the cut loop's "Calculating cut No. k of n" lines, and after each step of the
// run's outermost loop of several steps (frequencies, the partitions of a single frequency's grid,
// or the azimuthal cuts of a single frequency's sphere) the estimate of the task's time and of what remains, never
// after the last step. The times themselves depend on the machine; the lines are compared whole with the time texts
// masked. The legacy grid file of such a run carries the names its header looks up.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "get_modes_support.h"

namespace {

using get_modes_test::run_commands;

// A 10 mm copper waveguide radiating TE11, analysed by horn1 over f1 without the outside.
std::string guide(int frequencies)
{
    return get_modes_test::frequencies(14.0, 16.0, frequencies) +
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
           "command object horn1 get_modes\n";
}

// The screen lines of the task whose name line is `name`, from the line after the name's empty line
// up to its total time, with every time text written as "T".
std::vector<std::string> task_lines(const std::string& screen, const std::string& name)
{
    const std::vector<std::string> all = zoral_test::lines(screen);
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < all.size() && all[i] != " " + name)
        ++i;
    static const std::regex time(R"( ?\d+[.:]\d\d (sec|min|hrs|days)| >100 days)");
    for (i += 2; i < all.size() && all[i].rfind(" Total task time: ", 0) != 0; ++i)
        out.push_back(std::regex_replace(all[i], time, "T"));
    return out;
}

const std::string kEstimate = " Estimated task time: T, Estimated remaining time: T";

TEST(TaskProgressE2E, CutRunShowsItsCutsAndAnEstimateAfterEachFrequencyButTheLast)
{
    const zoral_test::ScratchDir dir("zoral_task_progress_cut_");
    const auto r = run_commands(
        dir, guide(3) +
                 "command object pattern create spherical_cut\n"
                 "command object pattern set ( file_name : pattern.cut, file_format : kavro, "
                 "theta_range : struct(start: 0.0, end: 180.0, np: 5), phi_range : struct(start: 0.0, end: 90.0, "
                 "np: 3) )\n"
                 "command object pattern get_field ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> cuts{" Calculating cut No. 1 of 3", " Calculating cut No. 2 of 3",
                                        " Calculating cut No. 3 of 3"};
    std::vector<std::string> wanted;
    for (int f = 1; f <= 3; ++f) {
        wanted.insert(wanted.end(), cuts.begin(), cuts.end());
        if (f < 3)
            wanted.push_back(kEstimate);
    }
    EXPECT_EQ(task_lines(r.screen, "pattern get_field ( source : ref(horn1) )"), wanted) << r.screen;
    // The log keeps the same lines.
    for (const std::string& line : {cuts[0], kEstimate.substr(0, 22)})
        EXPECT_TRUE(get_modes_test::has(r.log, line)) << r.log;
}

// One frequency and one beam: the grid's 250 x 250 directions are two partitions of at most 40401
// points, and the estimate follows the first. The grid file's header names the source, the
// frequency object with its frequencies and the polarisation frame.
TEST(TaskProgressE2E, SingleFrequencyGridEstimatesAfterItsFirstPartition)
{
    const zoral_test::ScratchDir dir("zoral_task_progress_grid_");
    const auto r = run_commands(
        dir, guide(1) +
                 "command object cs1 create coor_sys\n"
                 "command object g create spherical_grid\n"
                 "command object g set ( file_name : g.grd, file_format : kavro, grid_type : theta_phi, "
                 "x_range : struct(start : 0, end : 90, np : 250), y_range : struct(start : 0, end : 360, np : 250), "
                 "polarisation_modification : struct(status : off, coor_sys : ref(cs1)) )\n"
                 "command object g get_field ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(task_lines(r.screen, "g get_field ( source : ref(horn1) )"), std::vector<std::string>{kEstimate})
        << r.screen;
    const std::vector<std::string> file = zoral_test::lines(dir.read("g.grd"));
    ASSERT_GE(file.size(), 7u);
    EXPECT_EQ(
        std::vector<std::string>(file.begin(), file.begin() + 7),
        (std::vector<std::string>{"VERSION: KAVRO-EM-FIELD-V0.1", "Field data in grid", "SOURCE_FIELD_NAME: horn1",
                                  "FREQUENCY_NAME: f1", "FREQUENCY: start_frequency: 14 GHz, 16 GHz, 1",
                                  "POLARIZATION_COOR_SYS_NAME: cs1", "++++"}));
}

TEST(TaskProgressE2E, SphericalWaveRunEstimatesAfterEachFrequencyButTheLast)
{
    const zoral_test::ScratchDir dir("zoral_task_progress_swe_");
    const auto r = run_commands(dir, guide(3) +
                                         "command object s1 create swe\n"
                                         "command object s1 set ( frequency : ref(f1), "
                                         "sphere_sample : struct( n_phi : 8, n_theta : 31 ), file_name : \"g.sph\", "
                                         "file_format : KAVRO )\n"
                                         "command object s1 get_swe ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(task_lines(r.screen, "s1 get_swe ( source : ref(horn1) )"),
              (std::vector<std::string>{kEstimate, kEstimate}))
        << r.screen;
}

// One frequency: the sphere's azimuthal cuts are the steps the run counts, and the estimate follows
// each of the eight cuts but the last.
TEST(TaskProgressE2E, SingleFrequencySphericalWaveRunEstimatesAfterEachCutButTheLast)
{
    const zoral_test::ScratchDir dir("zoral_task_progress_swe_cuts_");
    const auto r = run_commands(dir, guide(1) +
                                         "command object s1 create swe\n"
                                         "command object s1 set ( frequency : ref(f1), "
                                         "sphere_sample : struct( n_phi : 8, n_theta : 31 ), file_name : \"g.sph\", "
                                         "file_format : KAVRO )\n"
                                         "command object s1 get_swe ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(task_lines(r.screen, "s1 get_swe ( source : ref(horn1) )"), std::vector<std::string>(7, kEstimate))
        << r.screen;
}

}  // namespace
