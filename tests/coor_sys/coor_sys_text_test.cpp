// coor_sys_text_test.cpp — the echo and report lines of coordinate systems.
#include <gtest/gtest.h>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys_text.h"

namespace {

TEST(CoorSysText, SetEchoLines)
{
    EXPECT_EQ(zoral::trim_right(zoral::origin_echo_line({10, 0, 0}, {"mm", "mm", "mm"})),
              " Origin :   0.100000E+02 mm    0.000000E+00 mm    0.000000E+00 mm");
    // Only the first four characters of a unit name are shown.
    EXPECT_EQ(zoral::trim_right(zoral::origin_echo_line({1, 2, 3}, {"m", "inch", "metre"})),
              " Origin :   0.100000E+01 m     0.200000E+01 inch  0.300000E+01 metr");
    EXPECT_EQ(zoral::axis_echo_line(" X_axis : ", {2, 0, 0}), " X_axis :     2.000000    0.000000    0.000000");
    EXPECT_EQ(zoral::axis_echo_line("New Y_axis : ", {-0.5, 1, 0}),
              "New Y_axis :    -0.500000    1.000000    0.000000");
    EXPECT_EQ(zoral::axis_echo_line(" Z_axis : ", {0, 0, 1}, 10, 5), " Z_axis :    0.00000   0.00000   1.00000");
    const std::string base = zoral::base_name_line(zoral::kGlobalCoorSysName);
    EXPECT_EQ(base.size(), 13u + 132u);
    EXPECT_EQ(zoral::trim_right(base), " Base name : Global_coor_sys");
}

TEST(CoorSysText, GetCoorSysLines)
{
    zoral::Frame f;
    f.origin = {0, 1, 2};
    f.x = {0, 1, 0};
    f.y = {-1, 0, 0};
    const zoral::CoorSysReport r = zoral::coor_sys_report("a   ", "b", f);
    EXPECT_EQ(r.out_lines[0], " Origin : struct(x: 0 m, y: 1 m, z: 2 m) ,");
    EXPECT_EQ(r.out_lines[1], " x_axis : struct(x: 0, y: 1, z: 0) ,");
    EXPECT_EQ(r.out_lines[2], " y_axis : struct(x: -1, y: 0, z: 0) ,");
    EXPECT_EQ(r.out_lines[3], " z_axis : struct(x: 0, y: 0, z: 1)");  // the last has no comma
    EXPECT_EQ(r.message_lines[0].size(), 80u);                        // cut at 80 characters
    EXPECT_EQ(zoral::trim_right(r.message_lines[0]), "a defined in base: b");
    EXPECT_EQ(r.message_lines[1], "   Origin : 0.000000000000E+00 m     1.00000000000     m     2.00000000000     m");
    // Each component: general-18 (12 digits in the first 14 columns and 4 blanks from 0.1 to below
    // 10^12, exponent form with 12 digits for any other magnitude, zero too), then 6 blanks.
    const std::string zero = "0.000000000000E+00", one = " 1.00000000000    ", gap(6, ' ');
    EXPECT_EQ(r.message_lines[2], ("   X-axis : " + zero + gap + one + gap + zero + gap).substr(0, 80));
    // Small and large magnitudes are written in exponent form as well.
    f.origin = {0.05, 1.0e12, -0.1};
    EXPECT_EQ(zoral::coor_sys_report("a", "b", f).message_lines[1],
              "   Origin : 0.500000000000E-01 m    0.100000000000E+13 m    -.100000000000     m");
}

}  // namespace
