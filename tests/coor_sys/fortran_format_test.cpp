// fortran_format_test.cpp — the edit-descriptor fields against the layouts a Fortran formatted
// write produces.
#include <gtest/gtest.h>

#include "util/fortran_format.h"

namespace {

using namespace zoral::fmt;

// One table row: the trace shows `what` on failure, and the text made from `v` must equal
// `expected` character for character, so padding is tested along with the digits.
struct FieldCase {
    const char* what;
    double v;
    const char* expected;
};

TEST(FortranFormat, ExponentFieldE14_6)
{
    // The mantissa is kept in 0.1 <= m < 1: 123.4567 becomes 0.123457E+03, 12 characters, so two
    // blanks lead in a width of 14. 1.5e-101 is 0.15E-100, whose exponent needs the letter's
    // column for its third digit.
    const FieldCase cases[] = {
        {"mantissa below one", 123.4567, "  0.123457E+03"},
        {"ten", 10.0, "  0.100000E+02"},
        {"hundredth", 0.01, "  0.100000E-01"},
        {"one", 1.0, "  0.100000E+01"},
        {"zero", 0.0, "  0.000000E+00"},
        {"negative", -0.5, " -0.500000E+00"},
        {"rounding carries into the exponent", 0.99999996, "  0.100000E+01"},
        {"two-digit exponent at its limit", 1.0e-100, "  0.100000E-99"},
        {"three-digit exponent drops the letter", 1.5e-101, "  0.150000-100"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e_field(c.v, 14, 6), c.expected);
    }
    EXPECT_EQ(e_field(123.4567, 20, 12), "  0.123456700000E+03");
    EXPECT_EQ(e_field(-123.4567, 8, 6), "********");  // does not fit
}

TEST(FortranFormat, GeneralFieldSwitchesBetweenFixedAndExponent)
{
    // Fixed or exponent form is chosen on the rounded value: 999999.6 rounds to 1000000, seven
    // digits, and goes to exponent form. In fixed form the decimals shrink as the integer part
    // grows, 10.0 keeping four, and four blanks stand where the exponent would be.
    const FieldCase cases[] = {
        {"ten: 6 significant digits, 4 blanks", 10.0, "   10.0000    "},
        {"lower limit 0.1 is fixed", 0.1, "  0.100000    "},
        {"below 0.1 is exponent", 0.01, "  0.100000E-01"},
        {"rounds up to 0.1: fixed", 0.09999999, "  0.100000    "},
        {"largest fixed", 999999.4, "   999999.    "},
        {"rounds to 10^6: exponent", 999999.6, "  0.100000E+07"},
        {"negative", -2.5, "  -2.50000    "},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(g_field(c.v, 14, 6), c.expected);
    }
    // The 18-character layout with 12 significant digits.
    EXPECT_EQ(g_field(1.0, 18, 12), " 1.00000000000    ");
    EXPECT_EQ(g_field(1.0e-3, 18, 12), "0.100000000000E-02");
}

TEST(FortranFormat, FixedAndIntegerFields)
{
    EXPECT_EQ(f_field(2.0, 12, 6), "    2.000000");
    EXPECT_EQ(f_field(-0.70710678, 10, 5), "  -0.70711");
    // 12345678.00000 needs 14 characters; a field too narrow is filled with stars, not cut.
    EXPECT_EQ(f_field(12345678.0, 10, 5), "**********");
    EXPECT_EQ(i_field(5, 4), "   5");
    EXPECT_EQ(i_field(-12, 4), " -12");
    EXPECT_EQ(i_field(123456, 4), "****");
}

TEST(FortranFormat, PlainIsShortestRoundTrip)
{
    EXPECT_EQ(plain(10.0), "10");
    EXPECT_EQ(plain(0.025), "0.025");
    EXPECT_EQ(plain(-2.5), "-2.5");
    EXPECT_EQ(plain(1.0e-5), "1e-05");
    const double v = 0.1 + 0.2;  // not 0.3: every digit needed comes out
    EXPECT_EQ(std::stod(plain(v)), v);
}

}  // namespace
