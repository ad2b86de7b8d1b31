// analysis_e2e_test.cpp — zoral-analysis run on an object file and a command file: coordinate
// systems, frequency sets and horn profiles as a user defines and queries them.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

// Each test hands run() the text of an object file and of a command file, lets the program work on
// them in a scratch directory, and looks for exact lines in what comes back. The echo and the
// answers to queries are sought in out, the error reports in screen, and the saved objects in
// written, which matters only to the two tests whose commands write new.kob. Three tests share the
// constant object text; nothing else passes between them. Numbers are compared as formatted text,
// except for the reshaped profile, which is parsed and compared with a tolerance.
struct RunResult {
    std::string out, screen, written;
};

// The program beside its class definitions, run in a fresh directory on the object file geo.kob.
RunResult run(const std::string& test, const std::string& objects, const std::string& commands)
{
    const zoral_test::ScratchDir dir("zoral_e2e_coorsys_" + test + "_");
    const zoral_test::CommandRun r =
        zoral_test::run_on_objects(dir, "geo.kob", objects, commands, zoral_test::Stderr::merge);
    // A fatal ASSERT_ cannot stand in a function that returns a value, so a failed start is
    // recorded here and the caller's checks still run.
    EXPECT_TRUE(r.started);
    return {r.out, r.screen, dir.read("new.kob")};
}

using zoral_test::has;

// a gives no y_axis, and its x_axis has length 2, so its echoed and resolved axes differ. The
// frequency list is unsorted and repeats 12 GHz, which shows whether order and duplicates survive.
const char* kObjects =
    "b coor_sys (origin : struct(x : 0 m, y : 0 m, z : 2 m), x_axis : struct(x : 0, y : 1, z : 0),"
    " y_axis : struct(x : -1, y : 0, z : 0))\n"
    "a coor_sys (origin : struct(x : 1000 mm, y : 0 mm, z : 0 mm), x_axis : struct(x : 2, y : 0, z : 0),"
    " base : ref(b))\n"
    "f1 frequency_range (frequency_range : struct(start_frequency : 10 GHz, end_frequency : 20 GHz,"
    " number_of_frequencies : 11))\n"
    "f2 frequency (frequency_list : sequence(12 GHz, 10 GHz, 12 GHz))\n"
    "lp linear_profile (input_radius : 10 mm, output_radius : 50 mm, length : 200 mm)\n"
    "sp spline_profile (z_unit : mm, rho_unit : mm, data_points : table(0 10 50 12 100 15 150 20))\n";

TEST(AnalysisCoorSys, ChainOfBasesQueriedAndRebased)
{
    const RunResult r = run("chain", kObjects,
                            "command object a get_coor_sys ()\n"
                            "command object a coor_sys_change_base ()\n"
                            "files write all new.kob\n");
    EXPECT_TRUE(has(r.out, " Origin :   0.100000E+04 mm    0.000000E+00 mm    0.000000E+00 mm")) << r.out;
    // The echo keeps the length 2 as written; the resolved x_axis further down has length 1.
    EXPECT_TRUE(has(r.out, " X_axis :     2.000000    0.000000    0.000000")) << r.out;
    // a's origin (1 m, 0, 0) in b, b at (0, 0, 2) m with x along global y: globally (0, 1, 2) m.
    EXPECT_TRUE(has(r.out, "a defined in base: Global_coor_sys")) << r.out;
    EXPECT_TRUE(has(r.out, " Origin : struct(x: 0 m, y: 1 m, z: 2 m) ,")) << r.out;
    EXPECT_TRUE(has(r.out, " x_axis : struct(x: 0, y: 1, z: 0) ,")) << r.out;
    // No z_axis is given anywhere: it is the cross product of x and y, here (0, 1, 0) x (-1, 0, 0)
    // = (0, 0, 1). The newline in the expected text shows that the last axis has no comma after
    // it.
    EXPECT_TRUE(has(r.out, " z_axis : struct(x: 0, y: 0, z: 1)\n")) << r.out;
    // Rebased on the global system: same placement, origin kept in the unit it was written in.
    EXPECT_TRUE(has(r.out, " Origin :   0.000000E+00 mm    0.100000E+04 mm    0.200000E+04 mm")) << r.out;
    EXPECT_TRUE(has(r.out, " Base name : Global_coor_sys")) << r.out;
    // The saved object must carry the new placement: 1 m and 2 m become 1000.0 and 2000.0 in a's
    // own unit, mm.
    EXPECT_TRUE(has(r.written, "origin           : struct(x: 0.0 mm, y: 1000.0 mm, z: 2000.0 mm)")) << r.written;
    EXPECT_FALSE(has(r.screen, "ERROR")) << r.screen;
}

TEST(AnalysisCoorSys, CommandLinesCreateSetAndRefuseAxes)
{
    const RunResult r = run("axes", "g coor_sys ()\n",
                            "command object d create coor_sys\n"
                            "command object d set (origin : struct(x : 10 mm, y : 0 mm, z : 0 mm),"
                            " x_axis : struct(x : 2, y : 0, z : 0))\n"
                            "command object c create coor_sys\n"
                            "command object c set (x_axis : struct(x : 1, y : 0, z : 0),"
                            " y_axis : struct(x : 1, y : 1, z : 0))\n");
    EXPECT_TRUE(has(r.out, " Origin :   0.100000E+02 mm    0.000000E+00 mm    0.000000E+00 mm")) << r.out;
    EXPECT_TRUE(has(r.out, " X_axis :     2.000000    0.000000    0.000000")) << r.out;
    // For c the dot product of x and y is 1, or about 0.71 once both have unit length, so the set
    // is refused. The echo of d, set earlier, still stands in the out file.
    EXPECT_TRUE(has(r.screen, "x and y-axes are not orthogonal - object not updated")) << r.screen;
}

TEST(AnalysisCoorSys, BasesThatLoopAreReportedNotWalkedForEver)
{
    // p and q are each other's base: changing p's base must end with a report, not hang.
    const RunResult r = run("cycle", "p coor_sys (base : ref(q))\nq coor_sys (base : ref(p))\n",
                            "command object p coor_sys_change_base ()\n");
    // The walk ends at a limit on the number of bases, so a loop is reported as deep nesting.
    EXPECT_TRUE(has(r.screen, "Too deep nesting of coordinate systems")) << r.screen;
    EXPECT_TRUE(has(r.out, "Program stopped")) << r.out;
}

TEST(AnalysisFrequency, RangesAndListsEchoed)
{
    // No command is given: reading the object file is enough to produce the echo.
    const RunResult r = run("frequency", kObjects, "");
    for (const char* line :
         {" The frequency loop is defined by:", "   Start frequency: 10 GHz", "   End   frequency: 20 GHz",
          "   Number of frequencies: 11", " Frequency No.    1  :   0.120000E+02 GHz",
          " Frequency No.    2  :   0.100000E+02 GHz", " Frequency No.    3  :   0.120000E+02 GHz"})
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
}

TEST(AnalysisHornProfile, EchoAndReshape)
{
    const RunResult r =
        run("profile", kObjects,
            "command object sp reshape_spline_profile ( fit_to_profile : ref(lp), number_of_points : 5)\n"
            "files write all new.kob\n");
    EXPECT_TRUE(has(r.out, " Input radius        :    10.0000     mm")) << r.out;
    EXPECT_TRUE(has(r.out, "  and in SI units    :   0.100000E-01 meter")) << r.out;
    EXPECT_TRUE(has(r.out, " Length               :    200.000     mm")) << r.out;
    EXPECT_TRUE(has(r.out, " Number of new spline points :    5")) << r.out;
    EXPECT_TRUE(has(r.out, " Fit to profile : lp")) << r.out;
    // The spline through the line's five equally spaced points: (0, 10), (50, 20) ... (200, 50) mm.
    const std::size_t at = r.written.find("data_points");
    ASSERT_NE(at, std::string::npos) << r.written;
    std::istringstream rows(r.written.substr(r.written.find('(', at) + 1));
    for (int i = 0; i < 5; ++i) {
        // A missing or unreadable number leaves -1 or 0 in rho, and neither can pass, since the
        // smallest rho expected is 10.
        double z = -1, rho = -1;
        rows >> z >> rho;
        EXPECT_NEAR(z, 50.0 * i, 1e-9) << i;
        // Five points make four steps: 200 / 4 = 50 mm in z and (50 - 10) / 4 = 10 mm in rho. Row
        // i = 1 is thus (50, 20), where the old table had (50, 12).
        EXPECT_NEAR(rho, 10.0 * (i + 1), 1e-9) << i;
    }
}

TEST(AnalysisHornProfile, BadParametersGiveTheirTexts)
{
    // Zero is the boundary value and is itself refused, already when the object is read, as no
    // command follows.
    const RunResult r = run("sinusoidal",
                            "s sinusoidal_profile (input_radius : 10 mm, output_radius : 50 mm, length : 200 mm,"
                            " exponent : 0)\n",
                            "");
    EXPECT_TRUE(has(r.screen, "The exponent in a sinusoidal profile must be larger than zero")) << r.screen;
}

}  // namespace
