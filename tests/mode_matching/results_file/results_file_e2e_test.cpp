// results_file_e2e_test.cpp — zoral-analysis asked for the far field of a horn whose analysis it
// must read from the binary results file the object names, when that file is not a results file or
// a damaged one: the whole report names the object, the fault, the file and the command, and the
// field file is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
          " Byte 1 of its title is 0x78 (x) where a results file has 0x5A (Z)",
          " A results file starts with \"ZORAL BINARY DATA VERSION\" and blanks to byte 132",
          " Command file t.kmd line 9"}},
        {"a version this program does not know",
         titled(3, 700),
         {" ERROR: Message from object horn1", " Unexpected format of file", " horn1.bin",
          " Its version is 3 where this program reads versions 1 and 2", " Command file t.kmd line 9"}},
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

// The example horn analysed with its outside (examples/horn_analysis.kmd), once per test process:
// its objects, its results file horn1.bin and its pattern.edi. Empty when the run failed.
const zoral_test::ScratchDir& example_run(bool& ran)
{
    static zoral_test::ScratchDir dir("zoral_e2e_results_example_");
    static const bool ok = [] {
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive"};
        const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
        return zoral_test::run_in(dir.path(), {kmd, "e.out", "e.log"}, options).exit_status == 0;
    }();
    ran = ok;
    return dir;
}

template <class T>
void put(std::string& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The example's objects read back, the analysis named on its results file without a run, and the
// pattern as an EDI field file: get_field loads horn1.bin.
const std::string kReload =
    "files read all horn.kob\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
    "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
    "command object pattern_edi create spherical_cut\n"
    "command object pattern_edi set ( file_name : \"pattern.edi\", polarisation : linear, near_far : far, "
    "theta_range : struct( start : 0.0, end : 180.0, np : 181 ), phi_range : struct( start : 0.0, end : 90.0, "
    "np : 3 ) )\n"
    "command object pattern_edi get_field ( source : ref(horn1) )\n"
    "quit\n";

// The results file of the example horn (32 aperture rows, 3 frequencies, 318 exterior current rows,
// 124 type-0 basis centres: 65208 bytes) damaged in one place per row: each damage is refused before
// a value is used (a count, a record's place, a real that is no number), the report names the file,
// the record and what disagrees, the run fails, and get_field writes no field file: none where there
// was none, and an earlier one stays byte for byte.
TEST(ResultsFileRun, ADamagedResultsFileIsRefusedAndNoFieldFileIsWritten)
{
    bool ran = false;
    const zoral_test::ScratchDir& example = example_run(ran);
    ASSERT_TRUE(ran);
    const std::string good = example.read("horn1.bin");
    ASSERT_EQ(good.size(), 65208u);
    struct Row {
        const char* what;
        std::function<void(std::string&)> damage;
        std::vector<std::string> report;  // the object's report, up to the command's place
    };
    const std::string at = " Command file t.kmd line 6";
    const std::vector<Row> rows = {
        {"the first frequency's exterior current count set to 0",
         [](std::string& b) { put<std::int32_t>(b, 140, 0); },
         {" Binary file horn1.bin holds 65208 bytes where its counts give 15648: 49560",
          " bytes follow its frequency record"}},
        {"64 bytes appended",
         [](std::string& b) { b += std::string(64, '\0'); },
         {" Binary file horn1.bin holds 65272 bytes where its counts give 65208: 64 bytes",
          " follow its frequency record"}},
        {"cut short in the exterior currents",
         [](std::string& b) { b.resize(40000); },
         {" Binary file horn1.bin is truncated in its exterior current record: it holds",
          " 40000 bytes, the record ends at byte 51240"}},
        {"cut short by its last byte",
         [](std::string& b) { b.pop_back(); },
         {" Binary file horn1.bin is truncated in its frequency record: it holds 65207",
          " bytes, the record ends at byte 65208"}},
        {"a title byte changed",
         [](std::string& b) { b[100] = 'x'; },
         {" Unexpected format of file", " horn1.bin",
          " Byte 101 of its title is 0x78 (x) where a results file has 0x20 (a blank)",
          " A results file starts with \"ZORAL BINARY DATA VERSION\" and blanks to byte 132"}},
        {"a title byte changed to a control byte",
         [](std::string& b) { b[0] = '\x01'; },
         {" Unexpected format of file", " horn1.bin", " Byte 1 of its title is 0x01 where a results file has 0x5A (Z)",
          " A results file starts with \"ZORAL BINARY DATA VERSION\" and blanks to byte 132"}},
        {"version 3",
         [](std::string& b) { put<std::int32_t>(b, 132, 3); },
         {" Unexpected format of file", " horn1.bin", " Its version is 3 where this program reads versions 1 and 2"}},
        {"an aperture row more: the later records stand elsewhere",
         [](std::string& b) { put<std::int32_t>(b, 136, 33); },
         {" Binary file horn1.bin, exterior counts record: 1442260616 type-0 basis centres",
          " (0 to its 159 exterior basis functions) at byte 51720, where the header's 33",
          " aperture rows, 3 frequencies, 318 exterior current rows and 321 exterior nodes", " put the record"}},
        {"exterior current rows whose nodes pass 2^31",
         [](std::string& b) {
             put<std::int32_t>(b, 140, 2147483646);
             put<std::int32_t>(b, 180, 1073741823);
         },
         {" Binary file horn1.bin, header record: 321 exterior nodes where its 2147483646",
          " exterior current rows give 2147483649"}},
        {"2147483647 aperture rows",
         [](std::string& b) { put<std::int32_t>(b, 136, 0x7fffffff); },
         {" Binary file horn1.bin is truncated in its aperture record: it holds 65208",
          " bytes, the record ends at byte 1030792150776"}},
        {"-5 aperture rows",
         [](std::string& b) { put<std::int32_t>(b, 136, -5); },
         {" Binary file horn1.bin, header record: -5 aperture rows (at least 1)"}},
        {"no frequency",
         [](std::string& b) { put<std::int32_t>(b, 144, 0); },
         {" Binary file horn1.bin, header record: 0 frequencies (at least 1)"}},
        {"5 frequencies",
         [](std::string& b) { put<std::int32_t>(b, 144, 5); },
         {" Binary file horn1.bin is truncated in its exterior current record: it holds",
          " 65208 bytes, the record ends at byte 80808"}},
        {"more aperture modes than rows",
         [](std::string& b) { put<std::int32_t>(b, 148, 33); },
         {" Binary file horn1.bin, header record: 33 aperture modes (1 to its 32 aperture", " rows)"}},
        {"one exterior current row more",
         [](std::string& b) { put<std::int32_t>(b, 140, 319); },
         {" Binary file horn1.bin, header record: 319 exterior current rows, an odd number:",
          " each exterior basis function has two"}},
        {"two exterior current rows more",
         [](std::string& b) { put<std::int32_t>(b, 140, 320); },
         {" Binary file horn1.bin, header record: 159 exterior basis functions where its",
          " 320 exterior current rows give 160"}},
        {"an exterior node more",
         [](std::string& b) { put<std::int32_t>(b, 184, 322); },
         {" Binary file horn1.bin, header record: 322 exterior nodes where its 318 exterior",
          " current rows give 321"}},
        // A value that is not a number, in each record of reals: the first exterior current, the
        // first aperture impedance, the first basis centre, the last reflection coefficient, a header
        // value.
        {"the first exterior current not a number",
         [](std::string& b) {
             put<double>(b, 15576, std::nan(""));
             put<double>(b, 15584, std::nan(""));
         },
         {" Binary file horn1.bin, exterior current record: the value at byte 15576 is not",
          " a finite number (nan or an infinity)"}},
        {"the first aperture impedance infinite",
         [](std::string& b) { put<double>(b, 216, -HUGE_VAL); },
         {" Binary file horn1.bin, aperture record: the value at byte 216 is not a finite",
          " number (nan or an infinity)"}},
        {"the first type-0 basis centre not a number",
         [](std::string& b) { put<double>(b, 51248, std::nan("")); },
         {" Binary file horn1.bin, type-0 record: the value at byte 51248 is not a finite",
          " number (nan or an infinity)"}},
        {"the last reflection coefficient infinite",
         [](std::string& b) { put<double>(b, 65200, HUGE_VAL); },
         {" Binary file horn1.bin, frequency record: the value at byte 65200 is not a",
          " finite number (nan or an infinity)"}},
        {"the aperture radius not a number",
         [](std::string& b) { put<double>(b, 192, std::nan("")); },
         {" Binary file horn1.bin, header record: its aperture radius is not a finite",
          " number (nan or an infinity)"}},
        {"more type-0 basis centres than basis functions",
         [](std::string& b) { put<std::int32_t>(b, 51240, 200); },
         {" Binary file horn1.bin, exterior counts record: 200 type-0 basis centres (0 to",
          " its 159 exterior basis functions) at byte 51240, where the header's 32 aperture",
          " rows, 3 frequencies, 318 exterior current rows and 321 exterior nodes put the", " record"}},
    };
    // The reload in a folder of its own with the results file given, and an earlier field file.
    const auto reload = [&](const zoral_test::ScratchDir& dir, const std::string& bin, bool earlier) {
        dir.write("horn.kob", example.read("horn.kob"));
        dir.write("horn1.bin", bin);
        if (earlier)
            dir.write("pattern.edi", example.read("pattern.edi"));
        dir.write("t.kmd", kReload);
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        return zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string damaged = good;
        row.damage(damaged);
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(earlier ? "over an earlier field file" : "no field file before");
            const zoral_test::ScratchDir dir("zoral_e2e_results_damaged_");
            const zoral_test::RunResult r = reload(dir, damaged, earlier);
            ASSERT_TRUE(r.started);
            EXPECT_EQ(r.exit_status, 1) << r.out;
            std::string wanted = " ERROR: Message from object horn1\n";
            for (const std::string& line : row.report)
                wanted += line + "\n";
            wanted += at +
                      "\n \n ERROR: Message from object pattern_edi\n"
                      " Error in subroutine called from FIELD_STORAGE_MESSAGE\n" +
                      at + "\n \n \n ----- END OF TASKS -----     Completed at *\n \n";
            EXPECT_EQ(zoral_test::error_reports(r.out), wanted) << r.out;
            if (earlier)
                EXPECT_EQ(dir.read("pattern.edi"), example.read("pattern.edi"));
            else
                EXPECT_FALSE(dir.exists("pattern.edi"));
            EXPECT_EQ(dir.read("horn1.bin"), damaged);
        }
    }
    // The file as written loads, and its field is written.
    const zoral_test::ScratchDir dir("zoral_e2e_results_good_");
    const zoral_test::RunResult r = reload(dir, good, false);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(zoral_test::error_reports(r.out), "") << r.out;
    EXPECT_TRUE(dir.exists("pattern.edi"));
}

}  // namespace
