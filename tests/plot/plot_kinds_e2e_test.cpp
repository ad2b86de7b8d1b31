// plot_kinds_e2e_test.cpp — zoral-analysis on command files with the plot kinds' settings that
// name other objects: a coordinate system named before it exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot_support.h"

namespace {

using namespace plot_test;
using zoral_test::ScratchDir;

// A component coordinate system that no object has yet is held by its name: the set succeeds, the
// written object keeps the reference, and the coordinate system created afterwards is the object
// the name stands for.
TEST(CurrentsColourPlotE2E, ComponentCoordinateSystemNamedBeforeItExists)
{
    ScratchDir dir;
    const CommandRun r =
        run_commands(dir,
                     "command object cp create currents_colour_plot\n"
                     "command object cp set ( component_coor_sys : ref(cs9), component : x_component )\n"
                     "files write all before.kob\n"
                     "command object cs9 create coor_sys\n"
                     "command object cs9 set ( origin : struct(x : 0 m, y : 0 m, z : 0.1 m) )\n"
                     "files write all after.kob\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "ERROR")) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.out),
        {"  *** Object name:  cp", "  *** Class name :  currents_colour_plot",
         "  *** Message    :  Definition of currents_colour_plot", " ", "  component : x_component",
         " Component coordinate system : cs9", " ", "  *** Object name:  cs9", "  *** Class name :  coor_sys",
         "  *** Message    :  Object created"}))
        << r.out;
    const std::string plot =
        "cp  currents_colour_plot  \n(\n  component        : x_component,\n"
        "  component_coor_sys : ref(cs9)\n)\n \n";
    EXPECT_EQ(dir.read("before.kob"), plot);
    EXPECT_EQ(dir.read("after.kob"),
              plot + "cs9  coor_sys  \n(\n  origin           : struct(x: 0.0 m, y: 0.0 m, z: 0.1 m)\n)\n \n");
}

}  // namespace
