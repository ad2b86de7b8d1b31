// profile_text_test.cpp — the echo lines of horn profiles.
#include <gtest/gtest.h>

#include "base/strings/vstr.h"
#include "class/horn_profile/profile_text.h"

namespace {

using namespace zoral;

TEST(ProfileText, LengthEchoLines)
{
    // Trimming leaves blanks after the unit out of the comparison; the blanks inside the number
    // field still count.
    EXPECT_EQ(zoral::trim_right(length_echo_line(ProfileLength::input_radius, 10.0, "mm")),
              " Input radius        :    10.0000     mm");
    // The number keeps six significant digits and changes form with its size: 0.01 is written with
    // an exponent, whereas 0.2 is written plainly, followed by four blanks where the exponent
    // would stand.
    EXPECT_EQ(si_echo_line(0.01), "  and in SI units    :   0.100000E-01 meter");
    // The length label is one character wider.
    EXPECT_EQ(zoral::trim_right(length_echo_line(ProfileLength::length, 200.0, "mm")),
              " Length               :    200.000     mm");
    EXPECT_EQ(si_echo_line(0.2), "  and in SI units    :   0.200000     meter");
    EXPECT_EQ(zoral::trim_right(length_echo_line(ProfileLength::output_radius, 0.05, "m")),
              " Output radius       :   0.500000E-01 m");
    EXPECT_EQ(not_positive_text(ProfileLength::output_radius), "The output radius must be positive.");
}

TEST(ProfileText, ParameterAndSplineEchoLines)
{
    // Parameters keep the exponent form even for values such as 1.0 and 0.5, unlike the lengths
    // above.
    EXPECT_EQ(parameter_echo_line(" Exponent :", 1.0), " Exponent :  0.100000E+01");
    EXPECT_EQ(parameter_echo_line(" Weight :", 0.5), " Weight :  0.500000E+00");
    // Blanks after the unit are dropped, as they are for the profile type below.
    EXPECT_EQ(unit_echo_line(true, "mm   "), "   z-unit          : mm");
    EXPECT_EQ(unit_echo_line(false, "cm"), "   rho-unit        : cm");
    EXPECT_EQ(profile_type_echo_line("horn_profile  "), " Profile type : horn_profile");
    // The count is right-aligned in four columns after the separating blank.
    EXPECT_EQ(reshape_points_line(5), " Number of new spline points :    5");
    EXPECT_EQ(reshape_target_line("lp"), " Fit to profile : lp");
}

}  // namespace
