// manual_examples_test.cpp — every command-file example printed in the manual, as the manual build
// extracted it, run through zoral-analysis: each must run to its end without an error or a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> example_names()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(ZORAL_MANUAL_EXAMPLES, ec))
        if (e.path().extension() == ".kmd")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

using zoral_test::has;

class ManualExample : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(ManualExamples, TheBuildExtractedTheExamplesOfEveryChapter)
{
    const std::vector<std::string> names = example_names();
    // The tutorial, the command chapter's named examples and at least one example per class text.
    for (const char* name : {"tutorial", "held_commands", "console_prompt", "coor_sys_1"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_P(ManualExample, RunsWithoutAnError)
{
    const std::string name = GetParam();
    const zoral_test::ScratchDir dir("zoral_manual_example_" + name + "_");
    dir.write(name + ".kmd", zoral_test::read_text(fs::path(ZORAL_MANUAL_EXAMPLES) / (name + ".kmd")));
    zoral_test::RunOptions options;
    options.feed_stdin = true;  // an example never waits for the console
    options.env = {"OMP_WAIT_POLICY=passive"};
    options.err = zoral_test::Stderr::merge;
    const zoral_test::RunResult r =
        zoral_test::run_in(dir.path(), {name + ".kmd", name + ".out", name + ".log"}, options);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    // Without an error or a warning (a browse without its class, a refused word), and without
    // leaving an object incomplete for want of a required value.
    for (const char* problem : {"FATAL", "ERROR", "STOP", "WARNING", "Command error", "Value required for attribute"})
        EXPECT_FALSE(has(r.out, problem)) << problem << " in\n" << r.out;
    EXPECT_TRUE(has(r.out, "Total time was")) << "the run did not reach its end:\n" << r.out;
}

// Named after the example, with characters gtest does not take in a name replaced.
INSTANTIATE_TEST_SUITE_P(Printed, ManualExample, ::testing::ValuesIn(example_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ManualExample);
