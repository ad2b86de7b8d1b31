// Tests of the unit table, nice rounding and the shared-message filter.
#include <gtest/gtest.h>

#include <cmath>

#include "util/units.h"

namespace zoral {
namespace {

// Pins down four utilities through tables of inputs and expected results: unit conversion, unit
// names by index, rounding to plot-friendly steps and the filter for shared message words. The
// table-driven tests print the failing row through a scoped trace. Results come back through
// reference arguments, which the unit tests fill with impossible values before the call, so an
// output that was never written cannot pass as a correct one.
TEST(UnitFactor, Table)
{
    struct Case {
        const char* unit_class;
        const char* unit;
        double factor;
        int flag;
    };
    // Trailing blanks do not count ("km  " gives 1000), but letter case does, for the class as
    // well as for the unit. Every rejected pair gives factor 0 with flag 1.
    const Case cases[] = {
        {"length", "in", 0.0254, 0},     {"length", "mm", 0.001, 0},   {"length", "ft", 0.3048, 0},
        {"length", "km  ", 1000.0, 0},   {"length", "IN", 0.0, 1},     {"length", "GHz", 0.0, 1},
        {"frequency", "GHz", 1e9, 0},    {"frequency", "ghz", 0.0, 1}, {"frequency", "THz", 1e12, 0},
        {"conductivity", "S/m", 1.0, 0}, {"voltage", "V ", 1.0, 0},    {"voltage", "kV", 1000.0, 0},
        {"angle", "deg", 0.0, 1},        {"Length", "m", 0.0, 1},      {"length", "", 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit_class) + " / " + c.unit);
        int flag = -1;
        EXPECT_EQ(UNIT_FACTOR(c.unit_class, c.unit, flag), c.factor);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(UnitName, IndexWithinItsClass)
{
    struct Case {
        const char* unit_class;
        int index;
        const char* name;
        int flag;
    };
    // Indices start at 1. An index outside the class, or an unknown class, replaces the old name
    // with a single blank.
    const Case cases[] = {
        {"frequency", 5, "THz", 0}, {"frequency", 6, " ", 1}, {"frequency", 0, " ", 1}, {"conductivity", 1, "S/m", 0},
        {"length", 6, "ft", 0},     {"voltage", 1, "mV", 0},  {"nothing", 1, " ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit_class) + " " + std::to_string(c.index));
        std::string name = "old";
        int flag = -1;
        UNIT_NAME(c.unit_class, c.index, name, flag);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(RoundNiceNumber, TwoDigitsEndingInZeroOrFive)
{
    struct Case {
        double x, nice;
    };
    // Two-digit mantissas are rounded to the nearest 5: 137 is 13.7 tens and becomes 15 tens. A
    // tie goes up, so 12.5 gives 15; zero and negative input give 1.
    const Case cases[] = {{123, 100}, {137, 150}, {178, 200},  {0.042, 0.04},    {0, 1.0},        {-5, 1.0},
                          {12.4, 10}, {12.5, 15}, {97.5, 100}, {7.5e-7, 7.5e-7}, {3.3e12, 3.5e12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(ROUND_NICE_NUMBER(c.x), c.nice, 1e-9 * c.nice);
    }
}

TEST(DefaultMessageFilter, SharedMessagesGoToDefault)
{
    std::string word;
    for (const char* shared :
         {"write", "get_channel", "set_channel", "set_comment", "get_comment", "get_object_data", "get_comment   "}) {
        DEFAULT_MESSAGE_FILTER(shared, word);
        EXPECT_EQ(word, "default") << shared;
    }
    DEFAULT_MESSAGE_FILTER("get_field", word);
    EXPECT_EQ(word, "get_field");
    DEFAULT_MESSAGE_FILTER("Write", word);
    EXPECT_EQ(word, "Write");
}

TEST(NumConstants, SetAtStart)
{
    NUM_CONSTANTS_INIT();
    EXPECT_EQ(SQRT_TWO, std::sqrt(2.0));
    EXPECT_EQ(TINY_REAL, 2.2250738585072014e-308);
}

}  // namespace
}  // namespace zoral
