// coor_sys_module_test.cpp — coor_sys objects through the dispatcher: set with its checks and echo,
// resolution of a chain of bases, and the failures of bad axes and of cycles.
#include <gtest/gtest.h>

#include "base/report/kav_lsi.h"
#include "class/coor_sys/coor_sys.h"
#include "module_harness.h"
#include "text_checks.h"

namespace {

using zoral::test::ModuleHarness;

using zoral_test::has;

// Objects are created, given values and sent messages through a ModuleHarness within the test
// process, and their placement is then resolved by calling COOR_GLOBAL directly. Values put on an
// object are used by the set sent after them, so the puts come first. Each test has its own
// harness, while the lsi state is reached through a global function.
TEST(CoorSysModule, SetEchoesNormalisesAndResolvesAChain)
{
    ModuleHarness h;
    ASSERT_GT(h.create("b", "coor_sys"), 0);
    EXPECT_TRUE(h.complete("b"));  // complete at once: the global system until set
    h.put("b", "origin", {0, 0, 2}, {"m", "m", "m"});
    h.put("b", "x_axis", {0, 1, 0}, {});
    h.put("b", "y_axis", {-1, 0, 0}, {});
    ASSERT_EQ(h.send("b", "set"), 0) << h.reports();
    ASSERT_GT(h.create("a", "coor_sys"), 0);
    h.put("a", "origin", {1000, 0, 0}, {"mm", "mm", "mm"});
    h.put("a", "x_axis", {2, 0, 0}, {});
    h.put_reference("a", "base", "b");
    // The result is dropped so that the text read after the next set is a's echo, without that of
    // b.
    h.out();
    ASSERT_EQ(h.send("a", "set"), 0) << h.reports();
    const std::string out = h.out();
    EXPECT_TRUE(has(out, " Origin :   0.100000E+04 mm    0.000000E+00 mm    0.000000E+00 mm")) << out;
    EXPECT_TRUE(has(out, " X_axis :     2.000000    0.000000    0.000000")) << out;  // as written
    EXPECT_TRUE(has(out, " Base name : b")) << out;

    zoral::Vec3 o{}, x{}, y{}, z{};
    // Neither the 0 of success nor the 1 of failure, so the check below shows that the call wrote
    // it.
    int status = -1;
    zoral::COOR_GLOBAL(h.number("a"), o, x, y, z, status);
    ASSERT_EQ(status, 0);
    // a's origin lies 1 m along b's x: (0, 0, 2) + 1 * (0, 1, 0) = (0, 1, 2). a has no y_axis of
    // its own, so its default y becomes b's y.
    const zoral::Vec3 want_o{0, 1, 2}, want_x{0, 1, 0}, want_y{-1, 0, 0}, want_z{0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(o[i], want_o[i], 1e-15);
        EXPECT_NEAR(x[i], want_x[i], 1e-15);  // stored normalised
        EXPECT_NEAR(y[i], want_y[i], 1e-15);
        EXPECT_NEAR(z[i], want_z[i], 1e-15);
    }
}

TEST(CoorSysModule, AxesThatAreNotOrthogonalLeaveTheObjectIncomplete)
{
    ModuleHarness h;
    ASSERT_GT(h.create("c", "coor_sys"), 0);
    h.put("c", "x_axis", {1, 0, 0}, {});
    h.put("c", "y_axis", {1, 1, 0}, {});
    h.reports();
    EXPECT_NE(h.send("c", "set"), 0);
    const std::string r = h.reports();
    EXPECT_TRUE(has(r, "x and y-axes are not orthogonal - object not updated")) << r;
    // A new coor_sys is complete from the start, so it is the refused set that takes this away.
    EXPECT_FALSE(h.complete("c"));
}

TEST(CoorSysModule, AnObjectOfAnotherModuleIsNoCoordinateSystem)
{
    // Both objects hold instance index 1 of their own module's table.
    ModuleHarness h;
    ASSERT_GT(h.create("c", "coor_sys"), 0);
    ASSERT_GT(h.create("f", "frequency"), 0);
    zoral::Vec3 o{}, x{}, y{}, z{};
    int status = 0;
    // The flag is cleared first because the call below is expected to fail.
    zoral::lsi().fatal_state = false;
    h.capture([&] { zoral::COOR_GLOBAL(h.number("f"), o, x, y, z, status); });
    EXPECT_EQ(status, 1);
    const std::string r = h.reports();
    EXPECT_TRUE(has(r, "does not exist")) << r;
    // The lookup must check the module as well as the index: by index alone, f would yield the
    // record of c.
    EXPECT_EQ(zoral::coor_sys_record(h.number("f")), nullptr);
    EXPECT_NE(zoral::coor_sys_record(h.number("c")), nullptr);
}

TEST(CoorSysModule, ACycleOfBasesIsReportedNotWalkedForEver)
{
    ModuleHarness h;
    ASSERT_GT(h.create("p", "coor_sys"), 0);
    ASSERT_GT(h.create("q", "coor_sys"), 0);
    h.put_reference("p", "base", "q");
    ASSERT_EQ(h.send("p", "set"), 0) << h.reports();
    h.put_reference("q", "base", "p");
    // This set closes the loop and still succeeds: set does not follow the bases, so the cycle
    // shows only when a placement is resolved.
    ASSERT_EQ(h.send("q", "set"), 0) << h.reports();
    // Drops what the sets reported, so the text checked at the end comes from COOR_GLOBAL.
    h.reports();
    zoral::Vec3 o{7, 7, 7}, x{}, y{}, z{};
    int status = 0;
    h.capture([&] { zoral::COOR_GLOBAL(h.number("p"), o, x, y, z, status); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(o[0], 7.0);  // outputs untouched on failure
    EXPECT_TRUE(has(h.reports(), "Too deep nesting of coordinate systems"));
}

}  // namespace
