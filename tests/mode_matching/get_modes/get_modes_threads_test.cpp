// The example horn analysed on one, two and four threads: the frequencies run side by side, yet
// the result files are the same byte for byte and the out file lists every frequency in order.
// The program sleeps its idle threads unless the user asked otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

using zoral_test::has;

// A text without the lines that carry a clock time, the run's duration or its core count.
std::string without_times(const std::string& text)
{
    // Hours before ten are written with one digit (" 1:12:03").
    static const std::regex clock("[0-9]:[0-9][0-9]:[0-9][0-9]");
    std::string kept;
    for (const std::string& line : zoral_test::lines(text))
        if (!has(line, "<DateTime>") && !has(line, " CPU core") && !has(line, " sec") &&
            !std::regex_search(line, clock))
            kept += line + "\n";
    return kept;
}

struct ExampleRun {
    std::string screen, out, edi, bin, cut;
};

ExampleRun run_example(const char* threads)
{
    const zoral_test::ScratchDir dir("zoral_example_threads_");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {std::string("OMP_NUM_THREADS=") + threads};
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {kmd, "e.out", "e.log"}, options);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    return {r.out, dir.read("e.out"), dir.read("horn1.edi"), dir.read("horn1.bin"), dir.read("pattern.cut")};
}

TEST(ExampleThreads, ResultsAreTheSameByteForByteOnOneTwoAndFourThreads)
{
    const ExampleRun one = run_example("1");
    ASSERT_TRUE(has(one.edi, "<Variable Name=\"horn1_ReturnLoss\"")) << one.screen;
    ASSERT_FALSE(one.bin.empty());
    for (const char* threads : {"2", "4"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        const ExampleRun many = run_example(threads);
        EXPECT_TRUE(without_times(many.edi) == without_times(one.edi)) << "horn1.edi differs";
        EXPECT_TRUE(many.bin == one.bin) << "horn1.bin differs";
        EXPECT_TRUE(many.cut == one.cut) << "pattern.cut differs";
        // The out file as a whole, every per-module line of every frequency in its place.
        EXPECT_EQ(without_times(many.out), without_times(one.out));
    }
}

TEST(ExampleThreads, OutFileListsTheFrequenciesInOrder)
{
    const ExampleRun r = run_example("4");
    const std::vector<std::string> lines = zoral_test::lines(r.out);
    std::vector<std::string> heads;
    for (const std::string& line : lines)
        if (line.size() > 20 && line.compare(0, 2, " #") == 0)
            heads.push_back(line.substr(1, 19));
    ASSERT_FALSE(heads.empty()) << r.out;
    // Each frequency's module lines and its joined line form one block; blocks in frequency order.
    std::vector<std::string> blocks;
    for (const std::string& h : heads)
        if (blocks.empty() || blocks.back() != h)
            blocks.push_back(h);
    ASSERT_EQ(blocks.size(), 3u) << r.out;
    EXPECT_TRUE(has(blocks[0], "#1/3") && has(blocks[0], "14.000 GHz")) << blocks[0];
    EXPECT_TRUE(has(blocks[1], "#2/3") && has(blocks[1], "15.000 GHz")) << blocks[1];
    EXPECT_TRUE(has(blocks[2], "#3/3") && has(blocks[2], "16.000 GHz")) << blocks[2];
}

// A sweep's threads keep their copies of the exterior's state, matrices included, from one analysis
// to the next. An open guide with a finer outside than the example's (their matrices grow), then
// the example (a smaller outside in larger arrays), then the guide again, all in one process on
// four threads: each result file is what a process of its own writes.
TEST(ExampleThreads, ThreadsCarryNothingFromOneAnalysisToTheNext)
{
    const std::string example = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    std::string objects;
    {
        // The example's horn and its analysis horn1, without the pattern, export and quit lines.
        bool keep = true;
        std::ifstream in(example);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& line : zoral_test::lines(text.str())) {
            if (has(line, "export_step") || has(line, "files write") || has(line, "create spherical_cut"))
                keep = false;
            if (has(line, "command object horn1 create"))
                keep = true;
            if (keep && !has(line, "quit") && !has(line, "pattern"))
                objects += line + "\n";
        }
    }
    const std::string guide =
        "command object g12 create frequency_range\n"
        "command object g12 set ( frequency_range : struct( start_frequency : 11 GHz, end_frequency : 12 GHz, &\n"
        "                         number_of_frequencies : 4 ) )\n"
        "command object wg create circular_waveguide_section\n"
        "command object wg set ( radius : 10 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
        "command object wall create piecewise_linear_exterior\n"
        "command object wall set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 11 -150 11) )\n"
        "command object guide create combined_horn_section\n"
        "command object guide set ( horn_sections : sequence(ref(wg)), horn_exterior : ref(wall) )\n";
    const auto guide_analysis = [](const char* name) {
        return std::string("command object ") + name + " create corrugated_horn_mode_matching\n" + "command object " +
               name + " set ( frequency : ref(g12), horn : ref(guide), exterior_analysis : on, &\n" +
               "  exterior_segmentation_accuracy : 40, output_file_name : \"" + name + ".edi\" )\n" +
               "command object " + name + " get_modes\n";
    };
    const auto run = [&](const std::string& kmd, const std::vector<std::string>& files) {
        const zoral_test::ScratchDir dir("zoral_threads_carry_");
        dir.write("t.kmd", kmd + "quit\n");
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_NUM_THREADS=4"};
        const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        std::vector<std::string> texts;
        for (const std::string& f : files)
            texts.push_back(without_times(dir.read(f)));
        return texts;
    };
    const std::vector<std::string> together = run(guide + guide_analysis("first") + objects + guide_analysis("again"),
                                                  {"first.edi", "horn1.edi", "again.edi"});
    const std::vector<std::string> guide_alone = run(guide + guide_analysis("first"), {"first.edi"});
    const std::vector<std::string> example_alone = run(objects, {"horn1.edi"});
    ASSERT_TRUE(has(guide_alone[0], "first_ReturnLoss")) << guide_alone[0];
    ASSERT_TRUE(has(example_alone[0], "horn1_ReturnLoss")) << example_alone[0];
    EXPECT_TRUE(together[0] == guide_alone[0]) << "the guide's first analysis differs";
    EXPECT_TRUE(together[1] == example_alone[0]) << "the example after the guide differs";
    // The second guide analysis names itself "again" where the first says "first".
    EXPECT_TRUE(std::regex_replace(together[2], std::regex("again"), "first") == guide_alone[0])
        << "the guide after the example differs";
}

// OpenMP's own report of its settings shows the wait policy the run used. GNU OpenMP reports an
// unset policy as passive too: its spin count tells whether the program's own setting took effect.
TEST(ExampleThreads, IdleThreadsSleepUnlessTheUserChoseOtherwise)
{
    struct PolicyCase {
        const char* name;
        std::vector<std::string> env;
        const char* shown;
    };
    const PolicyCase cases[] = {
        {"not set: passive", {"OMP_WAIT_POLICY", "OMP_DISPLAY_ENV=true"}, "OMP_WAIT_POLICY = 'PASSIVE'"},
        {"not set: a short spin first",
         {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "OMP_DISPLAY_ENV=verbose"},
         "GOMP_SPINCOUNT = '30000'"},
        {"the user's choice is kept", {"OMP_WAIT_POLICY=active", "OMP_DISPLAY_ENV=true"}, "OMP_WAIT_POLICY = 'ACTIVE'"},
        {"with its own spin",
         {"OMP_WAIT_POLICY=active", "GOMP_SPINCOUNT", "OMP_DISPLAY_ENV=verbose"},
         "GOMP_SPINCOUNT = '30000000000'"},
        {"the user's spin count is kept",
         {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT=77", "OMP_DISPLAY_ENV=verbose"},
         "GOMP_SPINCOUNT = '77'"},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool spin_case = std::string(c.shown).find("GOMP_SPINCOUNT") != std::string::npos;
        const zoral_test::ScratchDir dir("zoral_wait_policy_");
        dir.write("t.kmd", "quit\n");
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = c.env;
        const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        // With LLVM's OpenMP (the clang build) GNU OpenMP is there only for OpenBLAS, and the
        // program's threads follow LLVM's settings, which have no spin count.
        if (spin_case && (has(r.out, "KMP_") || !has(r.out, "GOMP_SPINCOUNT")))
            continue;
        EXPECT_TRUE(has(r.out, c.shown)) << r.out;
    }
}

}  // namespace
