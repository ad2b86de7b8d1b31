// frequency_module_test.cpp — frequency and wavelength objects through the dispatcher: counts,
// wavelengths, wavenumbers, echo and description, and the failures that leave them incomplete.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "class/wavelength/wavelength.h"
#include "module_harness.h"
#include "text_checks.h"

namespace {

using zoral::test::ModuleHarness;

using zoral_test::has;

TEST(FrequencyModule, RangeOfElevenFrequencies)
{
    ModuleHarness h;
    ASSERT_GT(h.create("f1", "frequency_range"), 0);
    h.put("f1", "frequency_range", {10, 20, 11}, {"GHz", "GHz", " "});
    h.out();
    ASSERT_EQ(h.send("f1", "set"), 0) << h.reports();
    const std::string out = h.out();
    EXPECT_TRUE(has(out, " The frequency loop is defined by:")) << out;
    EXPECT_TRUE(has(out, "   Start frequency: 10 GHz")) << out;
    EXPECT_TRUE(has(out, "   Number of frequencies: 11")) << out;
    EXPECT_TRUE(h.complete("f1"));
    const int n = h.number("f1");
    int status = -1;
    EXPECT_EQ(zoral::FREQ_N(n, status), 11);
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_VAL(n, 1, status), 0.0299792458);
    EXPECT_NEAR(zoral::WAVENUM_VAL(n, 1, status), 209.58450219516817, 209.58450219516817 * 1e-12);
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_MIN_VAL(n, status), 0.0149896229);
    std::string text;
    zoral::WAVELENGTH_STRING(n, text, status);
    EXPECT_EQ(text, "start_frequency: 10 GHz, 20 GHz, 11");

    // A count that rounds below one fails and leaves the object incomplete.
    h.put("f1", "frequency_range", {10, 20, -0.5}, {"GHz", "GHz", " "});
    EXPECT_NE(h.send("f1", "set"), 0);
    EXPECT_TRUE(has(h.reports(), "Less than one frequency"));
    EXPECT_FALSE(h.complete("f1"));
    EXPECT_EQ(zoral::FREQ_N(n, status), 0);
}

TEST(FrequencyModule, ListKeepsOrderAndDuplicates)
{
    ModuleHarness h;
    ASSERT_GT(h.create("f2", "frequency"), 0);
    h.put("f2", "frequency_list", {12, 10, 12}, {"GHz", "GHz", "GHz"});
    h.out();
    ASSERT_EQ(h.send("f2", "set"), 0) << h.reports();
    const std::string out = h.out();
    EXPECT_TRUE(has(out, " Frequency No.    1  :   0.120000E+02 GHz")) << out;
    EXPECT_TRUE(has(out, " Frequency No.    3  :   0.120000E+02 GHz")) << out;
    const int n = h.number("f2");
    int status = -1;
    EXPECT_EQ(zoral::WAVELEN_VAL(n, 1, status), zoral::WAVELEN_VAL(n, 3, status));
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_MIN_VAL(n, status), 299792458.0 / 12e9);
    // Index checks, and object 0 answers no frequencies without a report.
    EXPECT_EQ(zoral::WAVELEN_VAL(n, 4, status), 0.0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(zoral::FREQ_N(0, status), 0);
    EXPECT_EQ(status, 0);
    // A set without the list keeps the frequencies.
    ASSERT_EQ(h.send("f2", "set"), 0);
    EXPECT_EQ(zoral::FREQ_N(n, status), 3);

    h.put("f2", "frequency_list", {0}, {"Hz"});
    EXPECT_NE(h.send("f2", "set"), 0);
    EXPECT_TRUE(has(h.reports(), "One or more frequencies are not positive"));
    EXPECT_FALSE(h.complete("f2"));
}

TEST(FrequencyModule, WavelengthListAndEmptyObject)
{
    ModuleHarness h;
    ASSERT_GT(h.create("w", "wavelength"), 0);
    const int n = h.number("w");
    int status = -1;
    EXPECT_EQ(zoral::WAVELEN_MIN_VAL(n, status), std::numeric_limits<double>::max());
    EXPECT_EQ(zoral::WAVELEN_MAX_VAL(n, status), -std::numeric_limits<double>::max());
    h.put("w", "wavelength_list", {30}, {"mm"});
    ASSERT_EQ(h.send("w", "set"), 0) << h.reports();
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_VAL(n, 1, status), 0.03);
    EXPECT_NEAR(zoral::WAVENUM_VAL(n, 1, status), 2 * M_PI / 0.03, 1e-12);
}

TEST(FrequencyModule, WavelengthRange)
{
    ModuleHarness h;
    ASSERT_GT(h.create("wr", "wavelength_range"), 0);
    h.put("wr", "wavelength_range", {30, 10, 2.5}, {"mm", "mm", " "});  // 2.5 rounds to 3
    h.out();
    ASSERT_EQ(h.send("wr", "set"), 0) << h.reports();
    const std::string out = h.out();
    EXPECT_TRUE(has(out, " The wavelength range is defined by:")) << out;
    EXPECT_TRUE(has(out, "   Number of wavelengths: 3")) << out;
    const int n = h.number("wr");
    int status = -1;
    ASSERT_EQ(zoral::FREQ_N(n, status), 3);
    const double want[] = {0.03, 0.02, 0.01};  // a decreasing set, in the order given
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(zoral::WAVELEN_VAL(n, i, status), want[i - 1], 1e-17);
        EXPECT_NEAR(zoral::WAVENUM_VAL(n, i, status), 2 * M_PI / want[i - 1], 1e-10);
    }
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_MAX_VAL(n, status), 0.03);
    std::string text(40, '#');  // the caller's length is kept: blank-padded
    zoral::WAVELENGTH_STRING(n, text, status);
    EXPECT_EQ(text, "start_wavelength: 30 mm, 10 mm, 3       ");
}

}  // namespace
