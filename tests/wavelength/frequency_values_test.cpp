// frequency_values_test.cpp — range values, wavelengths, wavenumbers, and the texts of a set.
#include <gtest/gtest.h>

#include <cmath>

#include "class/wavelength/frequency_values.h"

namespace {

using zoral::SpectrumKind;

// Checks the numeric helpers for ranges, wavelengths and counts, and the texts that SpectrumText
// builds. The numeric tests call free functions with plain values. The text tests feed one
// SpectrumText value by value and then compare its echo lines and description, so blanks and
// trailing commas are part of the expected result.
TEST(FrequencyValues, RangeIsEvenlySpacedFromTheStart)
{
    const std::vector<double> f = zoral::range_values(10e9, 20e9, 11);
    ASSERT_EQ(f.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(f[static_cast<std::size_t>(i)], (10.0 + i) * 1e9);
    EXPECT_EQ(zoral::range_values(10e9, 20e9, 1), std::vector<double>{10e9});  // end ignored
    EXPECT_TRUE(zoral::range_values(10e9, 20e9, 0).empty());
    const std::vector<double> down = zoral::range_values(3.0, 1.0, 3);  // end below start
    EXPECT_EQ(down, (std::vector<double>{3.0, 2.0, 1.0}));
}

TEST(FrequencyValues, WavelengthAndWavenumberOfTheSpeedOfLight)
{
    const std::vector<double> lambda = zoral::wavelengths_of({10e9, 12e9, 20e9});
    EXPECT_DOUBLE_EQ(lambda[0], 0.0299792458);
    // 299792458 / 12e9 has no short decimal form, so this entry is compared within a tolerance.
    EXPECT_NEAR(lambda[1], 0.024982704833333333, 1e-17);
    EXPECT_DOUBLE_EQ(lambda[2], 0.0149896229);
    // A wavenumber is 2 pi divided by the wavelength: 6.2831853 / 0.0299792458 gives about
    // 209.5845.
    const std::vector<double> k = zoral::wavenumbers_of(lambda);
    EXPECT_NEAR(k[0], 209.58450219516817, 209.58450219516817 * 1e-12);
    EXPECT_NEAR(zoral::wavenumbers_of({0.03})[0], 2.0 * M_PI / 0.03, 1e-12);
}

TEST(FrequencyValues, CountsRoundHalvesAwayFromZero)
{
    // 2.5 and -0.5 tell this rounding from rounding to even, which would give 2 and 0. A value
    // beyond the range of int, such as 1e20, and NAN must give no count.
    const struct {
        double given;
        std::optional<int> n;
    } cases[] = {{2.5, 3}, {4.4, 4}, {4.5, 5}, {-0.5, -1}, {11.0, 11}, {1e20, std::nullopt}, {NAN, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(zoral::rounded_count(c.given), c.n) << c.given;
}

TEST(FrequencyValues, ClassNamesOfTheFamily)
{
    // Trailing blanks after a class name are ignored.
    EXPECT_EQ(zoral::spectrum_kind("frequency_range  "), SpectrumKind::frequency_range);
    EXPECT_EQ(zoral::spectrum_kind("wavelength"), SpectrumKind::wavelength_list);
    EXPECT_FALSE(zoral::spectrum_kind("frequencies").has_value());
}

TEST(FrequencyText, ListEchoAndDescription)
{
    zoral::SpectrumText t(SpectrumKind::frequency_list);
    t.add_list_value(12.0, "GHz");
    t.add_list_value(10.0, "GHz");
    ASSERT_EQ(t.echo_lines().size(), 2u);
    // The value is written as a fraction with an exponent: 0.120000E+02 is 0.12 times 100.
    EXPECT_EQ(t.echo_lines()[0], " Frequency No.    1  :   0.120000E+02 GHz ");
    EXPECT_EQ(t.echo_lines()[1], " Frequency No.    2  :   0.100000E+02 GHz ");
    EXPECT_EQ(t.description(), " 12 GHz, 10 GHz,");
    zoral::SpectrumText w(SpectrumKind::wavelength_list);
    w.add_list_value(30.0, "mm");
    EXPECT_EQ(w.echo_lines()[0], " Frequency No.    1  Wavelength :   0.300000E+02 mm  ");
}

TEST(FrequencyText, RangeEchoAndDescription)
{
    zoral::SpectrumText t(SpectrumKind::frequency_range);
    t.add_range_bound(true, 10.0, "GHz");
    t.add_range_bound(false, 20.0, "GHz");
    t.add_range_count(11);
    EXPECT_EQ(t.description(), "start_frequency: 10 GHz, 20 GHz, 11");
    const std::vector<std::string> want{"", " The frequency loop is defined by:", "   Start frequency: 10 GHz",
                                        "   End   frequency: 20 GHz", "   Number of frequencies: 11"};
    EXPECT_EQ(t.echo_lines(), want);
    zoral::SpectrumText w(SpectrumKind::wavelength_range);
    // With just the start bound added, the heading and the start line must already be there.
    w.add_range_bound(true, 30.0, "mm");
    EXPECT_EQ(w.echo_lines()[1], " The wavelength range is defined by:");
    EXPECT_EQ(w.echo_lines()[2], "   Start wavelength: 30 mm");
}

TEST(FrequencyText, DescriptionIsCutAt132Characters)
{
    zoral::SpectrumText t(SpectrumKind::frequency_list);
    // Even at the eight characters of " 12 GHz,", forty entries would make 320, well past the
    // limit.
    for (int i = 0; i < 40; ++i)
        t.add_list_value(12.345678, "GHz");
    EXPECT_EQ(t.description().size(), 132u);
}

}  // namespace
