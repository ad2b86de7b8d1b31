// fortran_format_test.cpp — the edit-descriptor fields against the layouts a Fortran formatted
// write produces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/fortran_format.h"

namespace {

using namespace zoral::fmt;

struct FieldCase {
    const char* what;
    double v;
    const char* expected;
};

TEST(FortranFormat, ExponentFieldE14_6)
{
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
    EXPECT_EQ(f_field(12345678.0, 10, 5), "**********");
    EXPECT_EQ(i_field(5, 4), "   5");
    EXPECT_EQ(i_field(-12, 4), " -12");
    EXPECT_EQ(i_field(123456, 4), "****");
}

struct FormCase {
    const char* what;
    std::string (*form)(double, int, int, const FieldStyle&);
    double v;
    int w, d;
    const char* expected;
};

TEST(FortranFormat, EveryExponentFormRoundsAndOverflows)
{
    const FormCase cases[] = {
        {"D: the letter D", d_field, 123.4567, 14, 6, "  0.123457D+03"},
        {"D: rounding carries into the exponent", d_field, 0.99999996, 14, 6, "  0.100000D+01"},
        {"D: three-digit exponent drops the letter", d_field, -1.0e-101, 14, 6, " -0.100000-100"},
        {"D: does not fit", d_field, 1.0, 9, 6, "*********"},
        {"1PE: one digit before the point", pe_field, 123.4567, 14, 6, "  1.234567E+02"},
        {"1PE: rounding carries into the exponent", pe_field, -9.99999996, 14, 6, " -1.000000E+01"},
        {"1PE: below one", pe_field, 0.0123, 12, 4, "  1.2300E-02"},
        {"1PE: zero", pe_field, 0.0, 13, 6, " 0.000000E+00"},
        {"1PE: three-digit exponent drops the letter", pe_field, 1.0e-150, 14, 6, "  1.000000-150"},
        {"1PE: does not fit", pe_field, 1.0, 11, 6, "***********"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.form(c.v, c.w, c.d, FieldStyle{}), c.expected);
    }
}

TEST(FortranFormat, FixedPointRoundingAndWidths)
{
    EXPECT_EQ(f_field(2.6789, 6, 2), "  2.68");
    EXPECT_EQ(f_field(-2.6749, 6, 2), " -2.67");
    EXPECT_EQ(f_field(9.996, 5, 2), "10.00");    // rounding widens the number to the full field
    EXPECT_EQ(f_field(99.996, 5, 2), "*****");   // and one digit more no longer fits
    EXPECT_EQ(f_field(123.4, 5, 0), " 123.");    // the point stays with no decimals
    EXPECT_EQ(f_field(-0.001, 6, 2), " -0.00");  // a formatted write keeps the sign
    EXPECT_EQ(f_field(std::numeric_limits<double>::quiet_NaN(), 5, 1), "  NaN");
    EXPECT_EQ(f_field(-std::numeric_limits<double>::infinity(), 6, 2), "******");
}

TEST(FortranFormat, TheZeroBeforeThePointGivesWayBeforeAsterisks)
{
    // A number below 1 that is one character too wide loses its leading zero, as in a formatted
    // write; wider still, or without that zero, the field fills with asterisks.
    EXPECT_EQ(f_field(0.5, 5, 3), "0.500");
    EXPECT_EQ(f_field(0.5, 4, 3), ".500");
    EXPECT_EQ(f_field(0.5, 3, 3), "***");
    EXPECT_EQ(f_field(-0.5, 5, 3), "-.500");
    EXPECT_EQ(f_field(-0.5, 4, 3), "****");
    EXPECT_EQ(f_field(-1.5, 5, 3), "*****");
    EXPECT_EQ(e_field(-0.1, 18, 12), "-.100000000000E+00");
    EXPECT_EQ(e_field(-123.4567, 12, 6), "-.123457E+03");
    EXPECT_EQ(g_field(-0.1, 18, 12), "-.100000000000    ");
    EXPECT_EQ(g_field(-0.5, 18, 12), "-.500000000000    ");
    EXPECT_EQ(g_field(-2.5, 18, 12), "-2.50000000000    ");
    // The optimisers' listings keep the zero and show the asterisks.
    EXPECT_EQ(f_field(-0.5, 5, 3, kListingStyle), "*****");
}

struct FieldCase2 {
    double v;
    int w, d;
    const char* text;
};

// The mode-matching core's out-file and progress lines: fixed point with a negative number that
// rounds to zero written unsigned, exponent form, and asterisks for what does not fit.
TEST(FortranFormat, OutLineStyle)
{
    const FieldCase2 fixed[] = {
        {10.838, 8, 3, "  10.838"}, {10.8381, 8, 2, "   10.84"}, {400.0, 8, 2, "  400.00"}, {-0.5, 8, 2, "   -0.50"},
        {-0.001, 8, 2, "    0.00"}, {-2.5e7, 8, 2, "********"},  {-0.001, 5, 2, " 0.00"},   {-0.001, 4, 2, "****"},
        {12.0, 4, 0, "  12"},       {-0.0, 6, 1, "   0.0"},
    };
    for (const FieldCase2& c : fixed)
        EXPECT_EQ(f_field(c.v, c.w, c.d, kOutLineStyle), c.text) << c.v << " F" << c.w << "." << c.d;
    const FieldCase2 exponent[] = {
        {0.287138, 14, 6, "  0.287138E+00"},     {0.0123456, 14, 6, "  0.123456E-01"},
        {0.0, 14, 6, "  0.000000E+00"},          {0.99999999, 14, 6, "  0.100000E+01"},
        {1.23456e-100, 14, 6, "  0.123456E-99"}, {1.23456e-101, 14, 6, "  0.123456-100"},
        {-2.5e7, 14, 6, " -0.250000E+08"},       {2.5e7, 9, 6, "*********"},
    };
    for (const FieldCase2& c : exponent)
        EXPECT_EQ(e_field(c.v, c.w, c.d, kOutLineStyle), c.text) << c.v;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(e_field(inf, 14, 6, kOutLineStyle), std::string(14, '*'));
    EXPECT_EQ(f_field(-inf, 8, 2, kOutLineStyle), std::string(8, '*'));
    EXPECT_EQ(f_field(std::nan(""), 8, 3, kOutLineStyle), std::string(8, '*'));
    EXPECT_EQ(e_field(inf, 14, 6), "      Infinity");  // the plain layout names it
}

// The optimisers' listings: the general field without a point when no decimals are left and
// with the exponent letter kept for three-digit exponents.
TEST(FortranFormat, ListingStyle)
{
    const FieldCase2 general[] = {
        {12345.6, 12, 5, "   12346    "},   {1234.56, 12, 5, "  1234.6    "},  {0.1, 13, 5, "  0.10000    "},
        {0.05, 13, 5, "  0.50000E-01"},     {99999.6, 13, 5, "  0.10000E+06"}, {-2.5, 11, 4, " -2.500    "},
        {0.0, 13, 5, "   0.0000    "},      {1.5e100, 13, 5, " 0.15000E+101"}, {-1.5e-100, 13, 5, " -0.15000E-99"},
        {-1.5e-101, 12, 5, "************"},
    };
    for (const FieldCase2& c : general)
        EXPECT_EQ(g_field(c.v, c.w, c.d, kListingStyle), c.text) << c.v << " G" << c.w << "." << c.d;
    // The same numbers in the plain layout.
    EXPECT_EQ(g_field(12345.6, 12, 5), "  12346.    ");
    EXPECT_EQ(g_field(1.5e100, 13, 5), "  0.15000+101");
    EXPECT_EQ(f_field(-0.0000001, 10, 6, kListingStyle), " -0.000000");
    EXPECT_EQ(f_field(3.25, 18, 10, kListingStyle), "      3.2500000000");
    // Non-finite values: the general field names them, the fixed field as the C library does.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(g_field(-inf, 14, 6, kListingStyle), "     -Infinity");
    EXPECT_EQ(f_field(inf, 10, 6, kListingStyle), "       inf");
    EXPECT_EQ(f_field(-inf, 10, 6, kListingStyle), "      -inf");
    EXPECT_EQ(f_field(std::fabs(std::nan("")), 10, 6, kListingStyle), "       nan");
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

// A bound offered in six digits lies on the side of it a value must be on: at or above a least
// value, at or below a largest one, and within a step of the sixth digit of it.
TEST(FortranFormat, SixDigitsTowardABoundStayOnItsSide)
{
    constexpr double most = std::numeric_limits<double>::max();
    const struct {
        double bound;
        bool up;
        const char* text;
    } cases[] = {
        {83.448775, true, "83.4488"},
        {83.448775, false, "83.4487"},
        {2.5, true, "2.5"},
        {999.99951, true, "1000"},
        {1000.00001, false, "1000"},
        {most, false, "1.79769e+308"},
        {most / 1e9, false, "1.79769e+299"},
        {299792458.0 / most, true, "1.66766e-300"},
        {0.12345678, false, "0.123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = six_digits_toward(c.bound, c.up);
        EXPECT_EQ(text, c.text);
        const double typed = std::stod(text);
        EXPECT_TRUE(c.up ? typed >= c.bound : typed <= c.bound) << typed;
        EXPECT_LE(std::abs(typed - c.bound), 1e-5 * std::abs(c.bound)) << typed;
    }
}

}  // namespace
