// frequency_module_test.cpp — frequency and wavelength objects through the dispatcher: counts,
// wavelengths, wavenumbers, echo and description, and the failures that leave them incomplete,
// values beyond the numbers the analysis holds among them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "class/wavelength/wavelength.h"
#include "module_harness.h"
#include "text_checks.h"
#include "util/constants.h"

namespace {

using zoral::test::ModuleHarness;

using zoral_test::has;

TEST(FrequencyModule, RangeOfElevenFrequencies)
{
    ModuleHarness h;
    ASSERT_GT(h.create("f1", "frequency_range"), 0);
    // A range is given as start, end and number of points in one list; the count has a blank unit.
    h.put("f1", "frequency_range", {10, 20, 11}, {"GHz", "GHz", " "});
    // The output is read and dropped here, so the text read after the set is the set's own.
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
    // Indices count from 1. The first wavelength is c0 / 10 GHz = 299792458 / 1e10 = 0.0299792458
    // m, and its wavenumber is 2 pi over that. The smallest wavelength belongs to the highest
    // frequency, 20 GHz, and is half as long.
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

// The list is neither sorted nor thinned: 12, 10, 12 keeps three entries, and the first and third
// give the same wavelength. The smallest wavelength is therefore found by search and not taken
// from an end of the list.
TEST(FrequencyModule, ListKeepsOrderAndDuplicates)
{
    ModuleHarness h;
    ASSERT_GT(h.create("f2", "frequency"), 0);
    h.put("f2", "frequency_list", {12, 10, 12}, {"GHz", "GHz", "GHz"});
    h.out();
    ASSERT_EQ(h.send("f2", "set"), 0) << h.reports();
    const std::string out = h.out();
    // The echo writes a leading zero and a two-digit exponent, so 12 GHz reads 0.120000E+02.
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

    // Zero has no finite wavelength, since c0 would be divided by it, so it is refused along with
    // negative values.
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
    // With no wavelengths the smallest is the largest double and the largest is its negative.
    // These are the starting values of a search: the first real wavelength replaces both. A caller
    // has to check the count before using them.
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
    // Three points from 30 to 10 mm lie (10 - 30) / (3 - 1) = -10 mm apart. The step may be
    // negative, and the values stay in falling order.
    const double want[] = {0.03, 0.02, 0.01};  // a decreasing set, in the order given
    for (int i = 1; i <= 3; ++i) {
        // Doubles near 0.03 lie about 3.5e-18 apart, so this tolerance allows a difference of two
        // such steps and no more.
        EXPECT_NEAR(zoral::WAVELEN_VAL(n, i, status), want[i - 1], 1e-17);
        EXPECT_NEAR(zoral::WAVENUM_VAL(n, i, status), 2 * M_PI / want[i - 1], 1e-10);
    }
    EXPECT_DOUBLE_EQ(zoral::WAVELEN_MAX_VAL(n, status), 0.03);
    // The text takes 33 characters and seven blanks fill it to 40. In the frequency range test the
    // string starts empty and takes the length of the text instead.
    std::string text(40, '#');  // the caller's length is kept: blank-padded
    zoral::WAVELENGTH_STRING(n, text, status);
    EXPECT_EQ(text, "start_wavelength: 30 mm, 10 mm, 3       ");
}

// A report as one text: its lines without their leading column, joined by single blanks.
std::string one_text(const std::string& reports)
{
    // Reports are wrapped to the width of the screen, so a sentence may be split between lines at
    // any blank. Joining the lines lets a test search for the whole sentence; blank lines are
    // skipped so that they add no second blank.
    std::string text;
    for (const std::string& line : zoral_test::lines(reports)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos)
            text += (text.empty() ? "" : " ") + line.substr(first);
    }
    return text;
}

// One set and its expected outcome. The values and units run in parallel, and for a range they are
// start, end and count, so the refused index is 0 or 1 there.
struct HeldCase {
    const char* name;
    const char* cls;
    const char* attribute;
    std::vector<double> values;
    std::vector<std::string> units;
    int refused;          // the value refused (from 0), or -1 when the values are taken
    const char* refusal;  // the set's report
};

// Every value of a set is a finite number in hertz (or metres) whose reciprocal, c0 over it, is
// finite as well: a value beyond is refused at set, named as written, with the bound in its own
// unit, which typed back is taken.
TEST(FrequencyModule, ValuesBeyondTheNumbersAreRefusedAtSetWithTheBoundTaken)
{
    // The largest double, about 1.79769e308. 1e300 GHz is 1e309 Hz and lies beyond it, while 1e300
    // MHz is 1e306 Hz and fits. At the low end 1e-301 Hz fits, but its wavelength 299792458 /
    // 1e-301 = 3e309 m does not. The least value taken is c0 over the largest double, printed as
    // 1.66766e-300 Hz, or the same number of metres for a wavelength.
    constexpr double most = std::numeric_limits<double>::max();
    const std::vector<std::string> ghz{"GHz", "GHz", " "}, mm{"mm", "mm", " "};
    const HeldCase cases[] = {
        {"1e300 GHz is infinite in hertz",
         "frequency",
         "frequency_list",
         {10, 1e300},
         {"GHz", "GHz"},
         1,
         "The frequency 1e+300 GHz (No. 2) is more than the analysis holds in hertz; it takes at most "
         "1.79769e+299 GHz."},
        {"so is 1e300 THz",
         "frequency",
         "frequency_list",
         {1e300},
         {"THz"},
         0,
         "The frequency 1e+300 THz (No. 1) is more than the analysis holds in hertz; it takes at most "
         "1.79769e+296 THz."},
        {"1e300 MHz is not", "frequency", "frequency_list", {1e300}, {"MHz"}, -1, ""},
        {"the largest double in hertz", "frequency", "frequency_list", {most}, {"Hz"}, -1, ""},
        {"a wavelength beyond the numbers",
         "frequency",
         "frequency_list",
         {1e-301},
         {"Hz"},
         0,
         "The frequency 1e-301 Hz (No. 1) gives a wavelength beyond the numbers the analysis holds; it takes at "
         "least 1.66766e-300 Hz."},
        {"a range's start",
         "frequency_range",
         "frequency_range",
         {1e300, 1e299, 3},
         ghz,
         0,
         "The start_frequency 1e+300 GHz is more than the analysis holds in hertz; it takes at most "
         "1.79769e+299 GHz."},
        {"a range's end",
         "frequency_range",
         "frequency_range",
         {1, 1e300, 3},
         ghz,
         1,
         "The end_frequency 1e+300 GHz is more than the analysis holds in hertz; it takes at most "
         "1.79769e+299 GHz."},
        {"1e306 km is infinite in metres",
         "wavelength",
         "wavelength_list",
         {1e306},
         {"km"},
         0,
         "The wavelength 1e+306 km (No. 1) is more than the analysis holds in metres; it takes at most "
         "1.79769e+305 km."},
        {"1e300 km is not", "wavelength", "wavelength_list", {1e300}, {"km"}, -1, ""},
        {"a frequency beyond the numbers",
         "wavelength",
         "wavelength_list",
         {1e-320},
         {"mm"},
         0,
         "The wavelength 1e-320 mm (No. 1) gives a frequency beyond the numbers the analysis holds; it takes "
         "at least 1.66766e-297 mm."},
        {"a wavelength range's end",
         "wavelength_range",
         "wavelength_range",
         {1e-296, 1e-300, 3},
         mm,
         1,
         "The end_wavelength 1e-300 mm gives a frequency beyond the numbers the analysis holds; it takes at "
         "least 1.66766e-297 mm."},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps the reports and the object of one case out of the
        // next.
        ModuleHarness h;
        ASSERT_GT(h.create("f", c.cls), 0);
        const int n = h.number("f");
        int status = -1;
        h.put("f", c.attribute, c.values, c.units);
        h.reports();
        const int sent = h.send("f", "set");
        const std::string told = one_text(h.reports());
        if (c.refused < 0) {
            ASSERT_EQ(sent, 0) << told;
            EXPECT_TRUE(h.complete("f"));
            // Every query gives finite numbers: wavelength, wavenumber and the frequency back.
            const double lambda = zoral::WAVELEN_VAL(n, 1, status), k = zoral::WAVENUM_VAL(n, 1, status);
            EXPECT_TRUE(lambda > 0 && std::isfinite(lambda)) << lambda;
            EXPECT_TRUE(k > 0 && std::isfinite(k)) << k;
            // The frequency is worked out again from the wavelength, so a wavelength that is
            // finite but too small would show here as an infinite quotient.
            EXPECT_TRUE(std::isfinite(zoral::c0 / lambda)) << lambda;
            continue;
        }
        EXPECT_NE(sent, 0);
        EXPECT_TRUE(has(told, c.refusal)) << told;
        EXPECT_FALSE(h.complete("f"));
        // The refusal covers the whole set: in the first case 10 GHz is good, yet it is not kept
        // either.
        EXPECT_EQ(zoral::FREQ_N(n, status), 0);
        // The bound offered, typed back in place of the value refused, is taken.
        const std::string refusal = c.refusal;
        // The bound is read from the report itself. The last " at " is the one in "at most" or "at
        // least"; the search then starts at that word, finds the blank after it, and std::stod
        // reads the number up to the blank before the unit.
        const std::size_t at = refusal.rfind(" at ");
        ASSERT_NE(at, std::string::npos);
        std::vector<double> again = c.values;
        // The printed bound has six digits and must be rounded towards the values taken: 1.797693
        // down to 1.79769, but 1.667651 up to 1.66766. Rounded the other way, the number offered
        // to the user would be refused in turn.
        again[static_cast<std::size_t>(c.refused)] = std::stod(refusal.substr(refusal.find(' ', at + 4) + 1));
        h.put("f", c.attribute, again, c.units);
        // This set goes to the object that has just refused one, so it also shows that a refusal
        // can be followed by a good set.
        EXPECT_EQ(h.send("f", "set"), 0) << one_text(h.reports());
        EXPECT_TRUE(h.complete("f"));
    }
}

}  // namespace
