// results_file_e2e_test.cpp — zoral-analysis asked for the far field of a horn whose analysis it
// must read from the binary results file the object names, when that file is not a results file or
// a damaged one: the whole report names the object, the fault, the file and the command, and the
// field file is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

// The horn names coef_file_name but was never analysed in this run: the cut's field request reads
// the file.
std::string commands(const std::string& file)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 8.0 GHz, end_frequency: 12.0 GHz,"
           " number_of_frequencies: 3) )\n"
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off,"
           " output_file_name : \"horn1.edi\", coef_file_name : \"" +
           file +
           "\" )\n"
           "command object cut1 create spherical_cut\n"
           "command object cut1 set ( file_name : \"cut1.cut\", file_format : kavro, polarisation : linear,"
           " near_far : far, e_h : e_field, theta_range : struct(start: 0.0, end: 180.0, np: 19),"
           " phi_range : struct(start: 0.0, end: 90.0, np: 2), cut_type : polar )\n"
           "command object cut1 get_field ( source : ref(horn1) )\n"
           "quit\n";
}

// The title record of a results file with the given version, then filler up to `size` bytes.
std::string titled(std::int32_t version, std::size_t size)
{
    std::string bytes = "ZORAL BINARY DATA VERSION";
    bytes.resize(132, ' ');
    bytes.append(reinterpret_cast<const char*>(&version), 4);
    bytes.resize(size, '\0');
    return bytes;
}

TEST(ResultsFileRun, AFileThatIsNotAResultsFileIsNamedInTheReport)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"another program's file",
         std::string(700, 'x'),
         {" ERROR: Message from object horn1", " Unexpected format of file", " horn1.bin",
          " Command file t.kmd line 9"}},
        {"a version this program does not know",
         titled(3, 700),
         {" ERROR: Message from object horn1", " Unexpected format of file", " horn1.bin",
          " Command file t.kmd line 9"}},
        {"a results file cut short",
         titled(2, 200),
         {" ERROR: Message from object horn1",
          " Binary file horn1.bin is truncated in its header record: it holds 200 bytes,",
          " the record ends at byte 216", " Command file t.kmd line 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_e2e_results_file_");
        dir.write("horn1.bin", c.bytes);
        dir.write("t.kmd", commands("horn1.bin"));
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        const std::vector<std::string> screen = zoral_test::lines(r.out);
        EXPECT_NE(std::search(screen.begin(), screen.end(), c.report.begin(), c.report.end()), screen.end()) << r.out;
        EXPECT_FALSE(dir.exists("cut1.cut"));
        EXPECT_EQ(dir.read("horn1.bin"), c.bytes);  // a file that is not ours is never written over
    }
}

}  // namespace
