// field_sizes_e2e_test.cpp — zoral-analysis refuses a field computation its counts or the memory
// cannot hold before any work, from command files: the cut of more points than a field can count,
// cuts, grids, expansions and genetic-algorithm populations beyond the memory (also under an
// address-space limit), each with its message, quickly, in little memory, and with the earlier output
// file byte for byte as it was. An allocation that fails inside a command ends that command with
// the memory message and the run with exit status 1, without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "analysis_run.h"
#include "class/field_storage/cut_kinds/field_sizes.h"

namespace {

namespace fs = std::filesystem;

// The example horn's objects: horn1 (3 frequencies) and the cut pattern (kavro, pattern.cut).
std::string example_objects()
{
    return zoral_test::read_text(fs::path(ZORAL_SOURCE_DIR) / "examples/horn.zoral_data/geometry.kob");
}

std::string message(const std::string& object, const std::string& word)
{
    return "command object " + object + " " + word + " ( source : ref(horn1) )\n";
}

zoral_test::RunResult run(const zoral_test::ScratchDir& dir, const std::string& commands, long long limit = -1)
{
    dir.write("t.kmd", "files read all geometry.kob\n" + commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    // One thread: the program's own address space stays small and alike on every machine, so that
    // a limit leaves a known room.
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=1"};
    options.address_space_limit = limit;
    return zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
}

// The text of the first report of `object` that follows the line `after`: the screen breaks long
// texts at blanks, so its lines are joined again up to the line that names the command file.
std::string report_text(const std::string& screen, const std::string& object, const std::string& after = "")
{
    const std::vector<std::string> lines = zoral_test::lines(screen);
    std::size_t i = 0;
    if (!after.empty())
        while (i < lines.size() && lines[i].find(after) == std::string::npos)
            ++i;
    while (i < lines.size() && lines[i] != " ERROR: Message from object " + object)
        ++i;
    std::string text;
    for (++i; i < lines.size() && lines[i].rfind(" Command file ", 0) != 0 && !lines[i].empty(); ++i)
        text += (text.empty() ? "" : " ") + lines[i].substr(1);
    return text;
}

std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Memory figures as the program writes them.
const std::string kAmount = "[0-9]+(\\.[0-9])? (MB|GB|TB)";

struct SizeCase {
    const char* name;
    std::string setup;    // makes the earlier output `file` with a run that fits
    std::string refused;  // the commands whose run is refused
    std::string object, file;
    std::string text;  // the whole refusal, a regular expression when `pattern`
    bool pattern = false;
    long long limit = -1;  // address-space limit of the refused run
};

// A spherical grid of n x n directions in uv, written to g.edi.
std::string grid(int n)
{
    return "command object g1 set ( file_name : g.edi, x_range : struct(start: -0.5, end: 0.5, np: " +
           std::to_string(n) + "), y_range : struct(start: -0.5, end: 0.5, np: " + std::to_string(n) + ") )\n";
}

std::string planar_rho(int n)
{
    return "command object pc set ( rho_range : struct(start: 0.0, end: 10.0, np: " + std::to_string(n) +
           ", rho_unit: mm) )\n";
}

TEST(FieldRunSizes, RefusedBeforeAnyWorkWithTheEarlierFileKept)
{
    const std::string big_theta =
        "command object pattern set ( theta_range : struct(start: 0.0, end: 180.0, "
        "np: 7.2e8) )\n";
    const std::string count_text =
        "The cut has 2160000000 points (720000000 in theta_range times 3 in phi_range), "
        "more than the 2147483647 a field can hold";
    const std::string edi = "command object pattern set ( file_format : edi, file_name : p.edi )\n";
    const std::string planar =
        "command object pc create planar_cut\n"
        "command object pc set ( file_name : pc.edi, polarisation : linear, phi_range : "
        "struct(start: 0.0, end: 90.0, np: 10), near_dist : 0.0 m )\n";
    const SizeCase cases[] = {
        {"more than 2^31 points in a cut file", message("pattern", "get_field"),
         big_theta + message("pattern", "get_field"), "pattern", "pattern.cut", count_text},
        {"the same cut in EDI form", edi + message("pattern", "get_field"),
         edi + big_theta + message("pattern", "get_field"), "pattern", "p.edi", count_text},
        {"an EDI cut beyond the memory", edi + message("pattern", "get_field"),
         edi +
             "command object pattern set ( theta_range : struct(start: 0.0, end: 180.0, np: 7e8), "
             "phi_range : struct(start: 0.0, end: 0.0, np: 1) )\n" +
             message("pattern", "get_field"),
         "pattern", "p.edi",
         "The cut needs about " + kAmount +
             " of memory for 700000000 points \\(700000000 in theta_range times 1 in phi_range\\), 3 frequencies and "
             "1 beam in an EDI file, more than the " +
             kAmount + " available",
         true},
        {"a spherical grid of 40000 x 40000 points",
         "command object g1 create spherical_grid\n" + grid(11) + message("g1", "get_field"),
         "command object g1 create spherical_grid\n" + grid(40000) + message("g1", "get_field"), "g1", "g.edi",
         "The grid needs about " + kAmount +
             " of memory for 1600000000 points \\(40000 in x_range times 40000 in y_range\\), 3 frequencies and 1 "
             "beam in an EDI file, more than the " +
             kAmount + " available",
         true},
        // One thread's program maps about 370 MB; 1 GB leaves some 600 MB for the work.
        {"a planar cut under an address-space limit", planar + planar_rho(11) + message("pc", "get_field"),
         planar + planar_rho(600000) + message("pc", "get_field"), "pc", "pc.edi",
         "The cut needs about 869 MB of memory for 6000000 points \\(600000 in rho_range times 10 in phi_range\\), 3 "
         "frequencies and 1 beam in an EDI file, more than the [0-9]+ MB available",
         true, 1000000000},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_field_sizes_", zoral_test::ScratchName::numbered);
        dir.write("geometry.kob", example_objects());
        const zoral_test::RunResult first = run(dir, "command object horn1 get_modes\n" + c.setup);
        ASSERT_EQ(first.exit_status, 0) << first.out;
        const std::string before = bytes_of(dir.path() / c.file);
        ASSERT_FALSE(before.empty());

        const zoral_test::RunResult r = run(dir, c.refused, c.limit);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        const std::string text = report_text(r.out, c.object);
        if (c.pattern)
            EXPECT_TRUE(std::regex_match(text, std::regex(c.text))) << text << "\n" << r.out;
        else
            EXPECT_EQ(text, c.text) << r.out;
        EXPECT_EQ(report_text(r.out, c.object, text.substr(0, 20)),
                  "Error in subroutine called from FIELD_STORAGE_MESSAGE")
            << r.out;
        // Refused before any work: the program's own processor time (the wall clock also counts
        // the other work of a busy machine).
        EXPECT_LT(r.cpu_seconds, 2.0);
        EXPECT_LT(r.peak_rss_kb, 200 * 1024);
        RecordProperty(std::string(c.name) + " seconds", std::to_string(r.seconds));
        RecordProperty(std::string(c.name) + " peak kB", std::to_string(r.peak_rss_kb));
        EXPECT_TRUE(bytes_of(dir.path() / c.file) == before) << "the earlier " << c.file << " changed";
    }
}

// The expansion's sample is refused when it is set (for one frequency) or when the run starts (for
// the run's frequencies and its file), before any field is sampled.
TEST(FieldRunSizes, SphereSamplesBeyondTheMemory)
{
    struct Case {
        const char* name;
        std::string sample, extra;
        std::string text;
    };
    const Case cases[] = {
        {"more phi values than 32 bits count", "n_phi : 1e10, n_theta : 3", "",
         "The spherical wave expansion needs about " + kAmount +
             " of memory for 10000000000 phi values times 3 theta values \\(sphere_sample\\) and 1 frequency, more "
             "than the " +
             kAmount + " available"},
        {"an EDI file of 2000 x 2000 samples", "n_phi : 2000, n_theta : 2000", ", file_name : \"s.edi\"",
         "The spherical wave expansion needs about " + kAmount +
             " of memory for 2000 phi values times 2000 theta values \\(sphere_sample\\) and 3 frequencies in an EDI "
             "file, more than the " +
             kAmount + " available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_swe_sizes_");
        dir.write("geometry.kob", example_objects());
        const std::string make =
            "command object s1 create swe\ncommand object s1 set ( frequency : ref(f15), "
            "sphere_sample : struct( n_phi : 8, n_theta : 121 ), file_name : \"s.edi\" )\n";
        const zoral_test::RunResult first =
            run(dir, "command object horn1 get_modes\n" + make + "command object s1 get_swe ( source : ref(horn1) )\n");
        ASSERT_EQ(first.exit_status, 0) << first.out;
        const std::string before = bytes_of(dir.path() / "s.edi");
        ASSERT_FALSE(before.empty());
        const zoral_test::RunResult r =
            run(dir, make + "command object s1 set ( sphere_sample : struct( " + c.sample + " )" + c.extra + " )\n" +
                         "command object s1 get_swe ( source : ref(horn1) )\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;
        const std::string text = report_text(r.out, "s1");
        EXPECT_TRUE(std::regex_match(text, std::regex(c.text))) << text << "\n" << r.out;
        // Refused before any work: the program's own processor time (the wall clock also counts
        // the other work of a busy machine).
        EXPECT_LT(r.cpu_seconds, 2.0);
        EXPECT_LT(r.peak_rss_kb, 200 * 1024);
        RecordProperty(std::string(c.name) + " seconds", std::to_string(r.seconds));
        RecordProperty(std::string(c.name) + " peak kB", std::to_string(r.peak_rss_kb));
        EXPECT_TRUE(bytes_of(dir.path() / "s.edi") == before);
    }
}

// The estimate that refuses a run is the memory the run holds: an EDI cut that fits peaks within a
// factor of two of it above the program's own (the peak of a cut of two points).
TEST(FieldRunSizes, EstimateOfAnEdiCutIsWithinTwiceItsPeak)
{
    const zoral_test::ScratchDir dir("zoral_field_estimate_");
    dir.write("geometry.kob", example_objects());
    ASSERT_EQ(run(dir, "command object horn1 get_modes\n").exit_status, 0);
    auto cut_peak = [&](int theta, int phi) {
        const zoral_test::RunResult r =
            run(dir,
                "command object pattern set ( file_format : edi, file_name : p.edi, theta_range : struct(start: "
                "0.0, end: 180.0, np: " +
                    std::to_string(theta) + "), phi_range : struct(start: 0.0, end: 90.0, np: " + std::to_string(phi) +
                    ") )\n" + message("pattern", "get_field"));
        EXPECT_EQ(r.exit_status, 0) << r.out;
        return r.peak_rss_kb * 1024.0;
    };
    const double own = cut_peak(2, 1), peak = cut_peak(18001, 10) - own;
    zoral::FieldRunShape shape;
    shape.counts = {18001, 10};
    shape.frequencies = 3;
    shape.edi = true;
    const double estimate = zoral::field_run_memory_bytes(shape);
    RecordProperty("estimate_bytes", std::to_string(estimate));
    RecordProperty("peak_bytes", std::to_string(peak));
    EXPECT_GT(estimate, peak / 2) << "peak " << peak;
    EXPECT_LT(estimate, peak * 2) << "peak " << peak;
}

// A far-field cut of 36001 theta values in two planes over three frequencies: some 7 MB of values
// and 20 MB of text. Held with room for growth in every dimension (twelve components, twelve planes
// and thirteen frequencies) it took about 1.1 GB; under an address-space limit of 1 GB on one
// thread, which leaves some 600 MB beside the program, it is computed and written, the same file as
// without the limit.
TEST(FieldRunSizes, AnEdiCutIsWrittenInTheMemoryItsValuesTake)
{
    const zoral_test::ScratchDir dir("zoral_field_limit_");
    dir.write("geometry.kob", example_objects());
    ASSERT_EQ(run(dir, "command object horn1 get_modes\n").exit_status, 0);
    const std::string cut =
        "command object pattern set ( file_format : edi, file_name : p.edi, theta_range : struct(start: 0.0, end: "
        "180.0, np: 36001), phi_range : struct(start: 0.0, end: 90.0, np: 2) )\n" +
        message("pattern", "get_field");
    const zoral_test::RunResult r = run(dir, cut, 1'000'000'000);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(zoral_test::error_reports(r.out), "") << r.out;
    const std::string limited = bytes_of(dir.path() / "p.edi");
    EXPECT_NE(limited.find("<Sizes> 2 2 36001 3</Sizes>"), std::string::npos) << limited.substr(0, 3000);
    ASSERT_EQ(run(dir, cut).exit_status, 0);
    auto unstamped = [](std::string text) {  // the time of writing masked
        const std::size_t at = text.find("<DateTime>"), end = text.find("</DateTime>");
        return at < end && end != std::string::npos ? text.erase(at, end - at) : text;
    };
    EXPECT_TRUE(unstamped(limited) == unstamped(bytes_of(dir.path() / "p.edi")))
        << "the file written under the limit differs";
}

// A count beyond 32 bits would wrap to another count (5e9 to 705032704): it is refused when set.
TEST(FieldRunSizes, RangeCountsBeyond32BitsRefusedWhenSet)
{
    struct Case {
        const char* name;
        std::string commands, object, attribute, count;
    };
    const Case cases[] = {
        {"theta_range of a spherical cut",
         "command object pattern set ( theta_range : struct(start: 0.0, end: 180.0, np: 5e9) )\n", "pattern",
         "theta_range", "5000000000"},
        {"rho_range of a planar cut",
         "command object pc create planar_cut\ncommand object pc set ( rho_range : struct(start: 0.0, end: 10.0, "
         "np: 3e9, rho_unit: mm) )\n",
         "pc", "rho_range", "3000000000"},
        {"x_range of a spherical grid",
         "command object g1 create spherical_grid\ncommand object g1 set ( x_range : struct(start: -0.5, end: 0.5, "
         "np: 1e10) )\n",
         "g1", "x_range", "10000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_field_range_");
        dir.write("geometry.kob", example_objects());
        const zoral_test::RunResult r = run(dir, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(report_text(r.out, c.object),
                  "The number of points of " + c.attribute + " (np " + c.count + ") is more than 2147483647")
            << r.out;
    }
}

}  // namespace
