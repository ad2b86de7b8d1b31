// horn_profile_module_test.cpp — horn profile objects through the dispatcher: echo and completeness,
// parameter checks, sampling queries, the spline profile and its least-squares reshaping.
#include <gtest/gtest.h>

#include <cmath>

#include "base/report/kav_lsi.h"
#include "class/horn_profile/horn_profile.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"
#include "text_checks.h"

namespace {

using zoral::test::ModuleHarness;

using zoral_test::has;

// Drives horn profile objects the way a command file does: attributes are put on an object, a set
// message checks and takes them, and numeric queries then read the result by object number. Each
// test builds its own ModuleHarness and creates its objects there. Attributes carry their own
// units, mostly mm, while the queries work in metres, so expected values differ by a factor of
// 1000. The set has to come between a put and a query that should see the new values.
void put_lengths(ModuleHarness& h, const std::string& name, double ai_mm, double ao_mm, double l_mm)
{
    h.put(name, "input_radius", {ai_mm}, {"mm"});
    h.put(name, "output_radius", {ao_mm}, {"mm"});
    h.put(name, "length", {l_mm}, {"mm"});
}

// Gets one radius from the array routine by passing z and r as arrays of length one, both in
// metres. A failed status is reported as a test failure, but r is still returned.
double radius_at(int number, double z)
{
    double r = -1.0;
    int status = -1;
    zoral::HORN_PROFILE_CALC(number, zoral::Strided<const double>(&z), zoral::Strided<double>(&r), 1, status);
    EXPECT_EQ(status, 0);
    return r;
}

TEST(HornProfileModule, EchoCompletenessAndSampling)
{
    ModuleHarness h;
    ASSERT_GT(h.create("lp", "linear_profile"), 0);
    h.put("lp", "input_radius", {10}, {"mm"});
    h.put("lp", "length", {200}, {"mm"});
    h.out();
    ASSERT_EQ(h.send("lp", "set"), 0) << h.reports();
    const std::string out = h.out();
    // The echo shows the value twice, first in the unit given and then in SI: 10 mm is
    // 0.100000E-01 meter.
    EXPECT_TRUE(has(out, " Input radius        :    10.0000     mm")) << out;
    EXPECT_TRUE(has(out, "  and in SI units    :   0.100000E-01 meter")) << out;
    EXPECT_FALSE(h.complete("lp"));  // output radius still missing
    h.put("lp", "output_radius", {50}, {"mm"});
    ASSERT_EQ(h.send("lp", "set"), 0) << h.reports();
    EXPECT_TRUE(h.complete("lp"));  // the given flags persist between sets

    const int n = h.number("lp");
    // A quarter of the way along: 10 mm + (50 - 10) mm * 50/200 = 20 mm.
    EXPECT_NEAR(radius_at(n, 0.05), 0.02, 1e-15);
    int status = -1;
    EXPECT_DOUBLE_EQ(zoral::HORN_PROFILE_LENGTH(n, status), 0.2);
    // A straight line is described by its two ends; compare 100 samples for the hyperbolic kind
    // and one per data point for the four-point spline.
    EXPECT_EQ(zoral::HORN_PROFILE_N_SAMP(n, status), 2);

    // A radius that is not positive fails, keeps the old value and leaves the object incomplete.
    h.put("lp", "output_radius", {0}, {"mm"});
    EXPECT_NE(h.send("lp", "set"), 0);
    EXPECT_TRUE(has(h.reports(), "The output radius must be positive."));
    EXPECT_FALSE(h.complete("lp"));
    double lo = 0, hi = 0;
    zoral::HORN_PROFILE_MINMAX(n, lo, hi, status);
    EXPECT_DOUBLE_EQ(hi, 0.05);
}

TEST(HornProfileModule, ParameterChecksOfTheKinds)
{
    ModuleHarness h;
    ASSERT_GT(h.create("sp", "sinusoidal_profile"), 0);
    put_lengths(h, "sp", 10, 50, 200);
    // Zero is the edge of the refused range, so this also catches a check that lets zero through.
    h.put("sp", "exponent", {0}, {});
    EXPECT_NE(h.send("sp", "set"), 0);
    const std::string r = h.reports();
    EXPECT_TRUE(has(r, " The exponent in a sinusoidal profile must be larger than zero")) << r;
    EXPECT_FALSE(h.complete("sp"));

    ASSERT_GT(h.create("tp", "tangential_profile"), 0);
    put_lengths(h, "tp", 10, 50, 200);
    h.put("tp", "weight", {1.5}, {});
    EXPECT_NE(h.send("tp", "set"), 0);
    EXPECT_TRUE(has(h.reports(), " The weight must be between zero and one"));

    ASSERT_GT(h.create("hp", "hyperbolic_profile"), 0);
    // Input and output are swapped on purpose: the horn narrows from 50 to 10 mm, so the minimum
    // must come from the output end and the maximum from the input end.
    put_lengths(h, "hp", 50, 10, 200);
    ASSERT_EQ(h.send("hp", "set"), 0) << h.reports();
    double lo = 0, hi = 0;
    int status = -1;
    zoral::HORN_PROFILE_MINMAX(h.number("hp"), lo, hi, status);
    EXPECT_DOUBLE_EQ(lo, 0.01);
    EXPECT_DOUBLE_EQ(hi, 0.05);
    EXPECT_EQ(zoral::HORN_PROFILE_N_SAMP(h.number("hp"), status), 100);
}

// Sends the table row by row. Row numbers start at 1, and the total goes along with each row, so a
// later, shorter table can replace a longer one, as the three-point case below needs.
void put_points(ModuleHarness& h, const std::string& name, const std::vector<std::array<double, 2>>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        h.put_row(name, "data_points", static_cast<int>(i) + 1, static_cast<int>(rows.size()),
                  {rows[i][0], rows[i][1]});
}

TEST(HornProfileModule, SplineThroughDataPoints)
{
    ModuleHarness h;
    ASSERT_GT(h.create("s", "spline_profile"), 0);
    // The 0 is only a carrier: what matters in this attribute is its unit, which scales the bare
    // numbers in data_points. Without it the points are in metres, as in the rebuild test.
    h.put("s", "z_unit", {0}, {"mm"});
    h.put("s", "rho_unit", {0}, {"mm"});
    put_points(h, "s", {{0, 10}, {50, 12}, {100, 15}, {150, 20}});
    ASSERT_EQ(h.send("s", "set"), 0) << h.reports();
    EXPECT_TRUE(h.complete("s"));
    const int n = h.number("s");
    int status = -1;
    EXPECT_NEAR(zoral::HORN_PROFILE_LENGTH(n, status), 0.15, 1e-15);
    // Halfway between the middle points, the cubic weights are -1, 9, 9, -1 over 16: (-10 + 108 +
    // 135 - 20) / 16 = 13.3125 mm.
    EXPECT_NEAR(radius_at(n, 0.075), 0.0133125, 1e-15);  // the cubic through the four points
    EXPECT_EQ(zoral::HORN_PROFILE_N_SAMP(n, status), 4);

    // Row 3 repeats the z of row 2, so equality is already an error. The constant radius is not
    // what is refused.
    put_points(h, "s", {{0, 10}, {10, 10}, {10, 10}, {30, 10}});
    EXPECT_NE(h.send("s", "set"), 0);
    const std::string r = h.reports();
    EXPECT_TRUE(has(r, "Error in data point number 3:")) << r;
    EXPECT_TRUE(has(r, "The z-value must be larger than the previous z-value.")) << r;
    EXPECT_FALSE(h.complete("s"));

    // The z-values increase here, so the number of points is the only thing left to refuse.
    put_points(h, "s", {{0, 10}, {10, 10}, {20, 10}});
    EXPECT_NE(h.send("s", "set"), 0);
    EXPECT_TRUE(has(h.reports(), "At least four data points must be defined."));
}

TEST(HornProfileModule, SplineIsRebuiltOnlyWhenChanged)
{
    ModuleHarness h;
    ASSERT_GT(h.create("s", "spline_profile"), 0);
    put_points(h, "s", {{0, 0.010}, {0.05, 0.012}, {0.10, 0.015}, {0.15, 0.020}});
    ASSERT_EQ(h.send("s", "set"), 0) << h.reports();
    const int n = h.number("s");
    // A reference, not a copy, so reading sp.stamp later shows whether a rebuild has happened
    // since. The int taken below keeps the earlier value for comparison.
    const zoral::SPLINE_PROFILE_RECORD& sp = *zoral::horn_profile_record(n)->spline;
    radius_at(n, 0.07);  // the set changed the object: this query rebuilds
    const int stamp = sp.stamp;
    radius_at(n, 0.08);
    EXPECT_EQ(sp.stamp, stamp);  // nothing changed: no rebuild

    // A radius of 0 passes the data check; the set finds the spline current and leaves the
    // rebuild, and its radius check, to the next query.
    put_points(h, "s", {{0, 0.010}, {0.05, 0.0}, {0.10, 0.015}, {0.15, 0.020}});
    ASSERT_EQ(h.send("s", "set"), 0) << h.reports();
    double z = 0.07, r = 0.0;
    // Starts at 0, not -1, because a failure is expected and the 1 must come from the call.
    int status = 0;
    zoral::lsi().fatal_state = false;
    h.capture(
        [&] { zoral::HORN_PROFILE_CALC(n, zoral::Strided<const double>(&z), zoral::Strided<double>(&r), 1, status); });
    EXPECT_EQ(status, 1);
    const std::string reports = h.reports();
    EXPECT_TRUE(has(reports, "The spline profile has zero or negative radius.")) << reports;
    // The stamp moves on even though the radius check failed, which shows that the query did
    // attempt the rebuild.
    EXPECT_GT(sp.stamp, stamp);
}

TEST(HornProfileModule, ReshapeFollowsAnotherProfile)
{
    ModuleHarness h;
    ASSERT_GT(h.create("lp", "linear_profile"), 0);
    put_lengths(h, "lp", 10, 50, 200);
    ASSERT_EQ(h.send("lp", "set"), 0) << h.reports();
    ASSERT_GT(h.create("sp", "spline_profile"), 0);
    h.put("sp", "z_unit", {0}, {"mm"});
    h.put("sp", "rho_unit", {0}, {"mm"});
    // This spline ends at 150 mm and is curved, so neither its length nor its radii match the 200
    // mm line it is reshaped to.
    put_points(h, "sp", {{0, 10}, {50, 12}, {100, 15}, {150, 20}});
    ASSERT_EQ(h.send("sp", "set"), 0) << h.reports();

    h.capture([&] {
        int status = -1;
        // Takes the spline to change first and the profile to follow third; 5 is the number of new
        // data points.
        zoral::spline_profile_reshape(h.number("sp"), 5, h.number("lp"), status);
        EXPECT_EQ(status, 0);
    });
    // The new data points, in the spline object's own units (mm): the straight line exactly.
    zoral::ATTRIBUTE_TREE* data = nullptr;
    int status = -1;
    // Reads the object's attributes rather than its spline, since the reshaping leaves the new
    // points there for the next set to pick up.
    zoral::OM_GET_OBJECT_DATA(h.number("sp"), data, status);
    ASSERT_EQ(status, 0);
    int rows = 0;
    zoral::GET_SEQ_SEQ_NEL(*data, "data_points", rows, status);
    ASSERT_EQ(rows, 5);
    for (int i = 1; i <= 5; ++i) {
        std::vector<double> v;
        std::vector<std::string> t;
        int count = 0;
        zoral::GET_SEQ_SEQ_ATT(*data, "data_points", i, v, t, count, status);
        ASSERT_EQ(count, 2);
        // Five points over 200 mm lie 50 mm apart, and the line gains 10 mm of radius per step:
        // row 3 is z = 100 mm, radius 30 mm.
        EXPECT_NEAR(v[0], 50.0 * (i - 1), 1e-9);
        EXPECT_NEAR(v[1], 10.0 * (i + 0), 1e-9);
    }
    // The next set takes them: the spline now follows the line.
    ASSERT_EQ(h.send("sp", "set"), 0) << h.reports();
    // Between rows 3 and 4, so the spline itself is tested and not just a data point: 10 + 40 *
    // 125/200 = 35 mm.
    EXPECT_NEAR(radius_at(h.number("sp"), 0.125), 0.035, 1e-12);

    // Another word to a spline profile is refused by the kind, then by the family router.
    EXPECT_NE(h.send("sp", "bogus"), 0);
    EXPECT_TRUE(has(h.reports(), "Illegal message"));
    EXPECT_NE(h.send("lp", "reshape_spline_profile"), 0);  // only spline profiles reshape
}

}  // namespace
