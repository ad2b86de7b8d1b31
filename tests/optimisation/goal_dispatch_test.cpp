// goal_dispatch_test.cpp — the goals operations the optimisation manager calls, on objects read
// in this process: a goals object answers for its sources, and an object that is no goals object
// is refused as a program fault, since the manager only asks the goals it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class/optimisation/optim_goals.h"
#include "module_harness.h"

namespace {

class GoalDispatch : public zoral::test::ClassModuleTest {
protected:
    GoalDispatch() : ClassModuleTest("zoral_goal_dispatch_") {}
};

const std::string kObjects =
    "f1 frequency (frequency_list : sequence(15 GHz))\n"
    "wg circular_waveguide_section (radius : 10 mm, length : 40 mm, conductivity : 5.8e7 S/m)\n"
    "horn1 corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(wg), exterior_analysis : off)\n"
    "g optimisation_goals_horn_parameters (source : ref(horn1), "
    "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target))\n"
    "cs coor_sys ()\n";

TEST_F(GoalDispatch, SourcesOfAGoalsObjectAndRefusalOfAnyOther)
{
    const std::string read = read_objects(kObjects);
    ASSERT_TRUE(complete("g")) << read;
    int status = 1;
    int n = -1;
    std::string said = reports([&] { n = zoral::OPTIM_GOALS_N_SOURCES(number("g"), status); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(said, "");
    std::vector<int> sources;
    said = reports([&] { zoral::OPTIM_GOALS_SOURCE_NO(number("g"), sources, status); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sources, std::vector<int>{number("horn1")});

    // A coordinate system has no goals slot: no count, and the report of a program fault.
    said = reports([&] { n = zoral::OPTIM_GOALS_N_SOURCES(number("cs"), status); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(said,
              " ERROR: Message from object cs\n"
              " Illegal class name\n"
              " \n"
              " An internal error has occured in the program.\n"
              " Please report the error to KAVRO (email: support@kavro.com)\n"
              " \n"
              " \n");
}

}  // namespace
