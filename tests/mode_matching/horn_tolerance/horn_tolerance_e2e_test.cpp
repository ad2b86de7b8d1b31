// zoral-analysis on object files with horn_tolerance objects: the echo of every attribute, the
// rounding of the sample count, refused tolerances and a study whose source is missing.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

// Holds only the two texts the checks search; the exit status is not kept, so a test here judges a
// run by what it printed.
struct RunResult {
    std::string out, screen;
};

// The test name goes into the scratch directory's prefix, and the directory lives until the texts
// have been copied into the result.
RunResult run(const std::string& test, const std::string& objects, const std::string& commands)
{
    const zoral_test::ScratchDir dir("zoral_e2e_tolerance_" + test + "_");
    const zoral_test::CommandRun r =
        zoral_test::run_on_objects(dir, "t.kob", objects, commands, zoral_test::Stderr::merge);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed
    // start the text checks still run and fail too.
    EXPECT_TRUE(r.started);
    return {r.out, r.screen};
}

using zoral_test::has;

TEST(HornToleranceE2E, SetEchoesEveryAttribute)
{
    const RunResult r = run("set",
                            "ht horn_tolerance (source : ref(mm1), longitudinal_tolerance : 0.1 mm,"
                            " radial_tolerance : 0.2 mm, no_of_samples : 2.5, random_seed : -5)\n",
                            "command object ht get_influence ()\n");
    // The reference is echoed by name, although mm1 is defined nowhere in the object file.
    EXPECT_TRUE(has(r.out, " Mode Matching:         mm1\n")) << r.out;
    EXPECT_TRUE(has(r.out, " Longitudinal tolerance:   0.100000     mm\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  and in SI units      :   0.100000E-03 meter\n")) << r.out;
    EXPECT_TRUE(has(r.out, " Radial tolerance      :   0.200000     mm\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  and in SI units    :   0.200000E-03 meter\n")) << r.out;
    EXPECT_TRUE(has(r.out, " No. of estimation samples:              3\n")) << r.out;  // 2.5 -> 3
    // A negative seed is taken and echoed as given.
    EXPECT_TRUE(has(r.out, " Random seed          :             -5\n")) << r.out;
    // The source was never defined: no study runs.
    EXPECT_TRUE(has(r.screen, "The missing object is mm1")) << r.screen;
}

TEST(HornToleranceE2E, RefusedValues)
{
    struct Case {
        const char* attributes;
        const char* message;
    };
    // Zero counts as not positive, and 0.4 samples is refused because it rounds to 0.
    for (const Case& c :
         {Case{"longitudinal_tolerance : 0 mm, radial_tolerance : 0.2 mm", "The tolerance must be positive."},
          Case{"longitudinal_tolerance : 1 mm, radial_tolerance : -0.2 mm", "The tolerance must be positive."},
          Case{"longitudinal_tolerance : 1 mm, radial_tolerance : 1 mm, no_of_samples : 0.4",
               "The no. of samples must be positive."}}) {
        // No commands are passed, so the refusal has to come from reading the object file.
        const RunResult r =
            run("refused", std::string("ht horn_tolerance (source : ref(mm1), ") + c.attributes + ")\n", "");
        EXPECT_TRUE(has(r.screen, c.message)) << c.attributes << "\n" << r.screen;
    }
}

}  // namespace
