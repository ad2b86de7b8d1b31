// frame_algebra_test.cpp — axis checks, base-chain resolution and change of base.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "class/coor_sys/frame_algebra.h"

namespace {

using zoral::AxesCheck;
using zoral::ChainError;
using zoral::ChainLink;
using zoral::Frame;
using zoral::Vec3;

// Compares component by component with an absolute tolerance, which suits the values of order one
// used here.
void expect_vec(const Vec3& got, const Vec3& want, double tol = 1e-14)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

// A table of coordinate systems by object number, as the module's records would hold them.
struct Chain {
    std::map<int, ChainLink> links;
    int lookups = 0;
    // The returned function holds a pointer to this Chain, so the Chain must outlive it, and links
    // added later are seen. Each call is counted, and the count runs on until a test sets it back
    // to zero. A number without a record gives nullopt.
    zoral::LinkLookup lookup()
    {
        return [this](int n) -> std::optional<ChainLink> {
            ++lookups;
            auto it = links.find(n);
            if (it == links.end())
                return std::nullopt;
            return it->second;
        };
    }
};

TEST(CoorSysAxes, ChecksAndNormalisesTheGivenPair)
{
    struct Case {
        const char* what;
        Vec3 x, y;
        AxesCheck check;
        Vec3 x_out, y_out;
    };
    // The length of {1, 1, 0} is sqrt(2), so each of its non-zero components becomes sqrt(0.5)
    // when normalised.
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"x given with length 2 is stored as unit", {2, 0, 0}, {0, 1, 0}, AxesCheck::ok, {1, 0, 0}, {0, 1, 0}},
        {"zero x", {0, 0, 0}, {0, 1, 0}, AxesCheck::x_zero, {0, 0, 0}, {0, 1, 0}},
        {"zero y", {1, 0, 0}, {0, 0, 0}, AxesCheck::y_zero, {1, 0, 0}, {0, 0, 0}},
        {"not orthogonal: both stay normalised", {1, 0, 0}, {1, 1, 0}, AxesCheck::not_orthogonal, {1, 0, 0}, {h, h, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zoral::AxesResult r = zoral::orthonormal_axes(c.x, c.y);
        EXPECT_EQ(r.check, c.check);
        expect_vec(r.x, c.x_out);
        expect_vec(r.y, c.y_out);
    }
    // The third axis is x cross y: {0, 1, 0} cross {-1, 0, 0} gives {0, 0, 1}.
    const zoral::AxesResult r = zoral::orthonormal_axes({0, 1, 0}, {-1, 0, 0});
    expect_vec(r.z, {0, 0, 1});
    EXPECT_FALSE(r.reorthogonalised);  // exactly orthogonal: nothing rebuilt
}

TEST(CoorSysAxes, OrthogonalityLimitIsTheSinglePrecisionValue)
{
    // This is 1.0e-4 rounded to single precision and widened again, slightly below the double
    // 1.0e-4. That is why the double 1.0e-4 already fails the check at the end of this test.
    EXPECT_EQ(zoral::kOrthogonalityLimit, 9.999999747378752e-05);
    // Unit y axes whose dot product with x is exactly the given value.
    auto y_with_dot = [](double d) {
        // With x = {1, 0, 0} the dot product is just y[0], so d must reach the check unaltered.
        Vec3 y{d, std::sqrt(1.0 - d * d), 0.0};
        // Rounding in the square root can leave the length a hair off 1, and normalising would
        // then scale y[0] too. Only y[1] is moved, one representable value at a time, so the dot
        // product stays exactly d.
        for (int step = 0; step < 8 && zoral::VEC3_NORM(y) != 1.0; ++step)  // nudge to an exact unit
            y[1] = std::nextafter(y[1], zoral::VEC3_NORM(y) > 1.0 ? 0.0 : 2.0);
        EXPECT_EQ(zoral::VEC3_NORM(y), 1.0) << "fixture needs an exactly unit y";
        return y;
    };
    // The limit is inclusive: a dot product equal to it still passes.
    EXPECT_EQ(zoral::orthonormal_axes({1, 0, 0}, y_with_dot(9.999999747378752e-05)).check, AxesCheck::ok);
    EXPECT_EQ(zoral::orthonormal_axes({1, 0, 0}, y_with_dot(1.0e-4)).check, AxesCheck::not_orthogonal);
}

TEST(CoorSysAxes, NearlyOrthogonalPairBecomesRightHandedOrthonormal)
{
    // The dot product is about 5e-5, under the limit but not zero, so the pair is accepted and
    // then rebuilt as exactly perpendicular axes.
    const zoral::AxesResult r = zoral::orthonormal_axes({1, 0, 0}, {5e-5, 1, 0});
    ASSERT_EQ(r.check, AxesCheck::ok);
    EXPECT_TRUE(r.reorthogonalised);
    EXPECT_NEAR(zoral::VEC3_DOT(r.x, r.y), 0.0, 1e-16);
    EXPECT_NEAR(zoral::VEC3_NORM(r.y), 1.0, 1e-15);
    EXPECT_NEAR(zoral::VEC3_NORM(r.z), 1.0, 1e-15);
    Vec3 xy{};
    // Unit length and a zero dot product would also hold for a left-handed set; only the cross
    // product settles the sign of z.
    zoral::VEC3_CROSS(r.x, r.y, xy);
    expect_vec(xy, r.z, 1e-15);
}

TEST(CoorSysChain, ResolvesBasesToGlobalPlacement)
{
    Chain c;
    Frame b;
    // b is turned 90 degrees about z and lifted by 2. The origin {1, 0, 0} of a therefore maps to
    // 1 * b.x + b.origin = {0, 1, 2}, and a, with its default axes, takes over the axes of b.
    b.origin = {0, 0, 2};
    b.x = {0, 1, 0};
    b.y = {-1, 0, 0};
    // A link holds the frame relative to its base, the object number of that base (0 for global)
    // and whether the system is initialised.
    c.links[2] = {b, 0, true};
    Frame a;
    a.origin = {1, 0, 0};
    c.links[1] = {a, 2, true};
    const zoral::ChainResult r = zoral::resolve_to_global(1, c.lookup());
    ASSERT_EQ(r.error, ChainError::none);
    expect_vec(r.global.origin, {0, 1, 2});
    expect_vec(r.global.x, {0, 1, 0});
    expect_vec(r.global.y, {-1, 0, 0});
    expect_vec(r.global.z, {0, 0, 1});

    // A system without base is its own placement; object 0 is the global frame, looked up nowhere.
    expect_vec(zoral::resolve_to_global(2, c.lookup()).global.origin, {0, 0, 2});
    // The earlier resolutions have been counted too, so the counter is cleared before checking
    // that object 0 needs no lookup.
    c.lookups = 0;
    const zoral::ChainResult g = zoral::resolve_to_global(0, c.lookup());
    EXPECT_EQ(g.error, ChainError::none);
    EXPECT_EQ(c.lookups, 0);
    expect_vec(g.global.z, {0, 0, 1});
}

TEST(CoorSysChain, NinetyEightLinksResolveNinetyNineDoNot)
{
    Chain c;
    for (int n = 1; n <= 100; ++n) {
        Frame f;
        f.origin = {1, 0, 0};
        // Each object n rests on n + 1, and object 100 rests on the global frame.
        c.links[n] = {f, n == 100 ? 0 : n + 1, true};
    }
    // Object 2 has 98 links above it (3..100), object 1 has 99.
    const zoral::ChainResult ok = zoral::resolve_to_global(2, c.lookup());
    ASSERT_EQ(ok.error, ChainError::none);
    // Objects 2 to 100 are 99 frames, each shifted by 1 along x, hence an origin of 99.
    EXPECT_DOUBLE_EQ(ok.global.origin[0], 99.0);
    EXPECT_EQ(zoral::resolve_to_global(1, c.lookup()).error, ChainError::too_deep);
}

TEST(CoorSysChain, FaultsAreReportedNotWalkedForEver)
{
    Chain c;
    c.links[1] = {Frame{}, 2, true};
    c.links[2] = {Frame{}, 1, true};  // each other's base
    c.links[3] = {Frame{}, 3, true};  // its own base
    c.links[4] = {Frame{}, 9, true};  // base 9 is a ghost: no record
    c.links[5] = {Frame{}, 0, false};
    // A loop has no error code of its own: it ends at the depth limit and gives the same result as
    // a chain that is too long. The lookup bound shows that the walk stops there.
    for (int n : {1, 2, 3}) {
        c.lookups = 0;
        const zoral::ChainResult r = zoral::resolve_to_global(n, c.lookup());
        EXPECT_EQ(r.error, ChainError::too_deep) << n;
        EXPECT_EQ(r.object, n);  // reported for the system asked for
        EXPECT_LE(c.lookups, 101);
    }
    // Object 4 has a record but its base does not, while object 8 has no record itself; both give
    // no_object.
    const zoral::ChainResult ghost = zoral::resolve_to_global(4, c.lookup());
    EXPECT_EQ(ghost.error, ChainError::no_object);
    EXPECT_EQ(zoral::resolve_to_global(8, c.lookup()).error, ChainError::no_object);
    EXPECT_EQ(zoral::resolve_to_global(5, c.lookup()).error, ChainError::not_initialised);
}

TEST(CoorSysChain, ExpressingInABaseInvertsResolution)
{
    // f expressed in base b, then carried up through b, is f again.
    Frame b;
    b.origin = {0.3, -1.0, 2.0};
    // b is a rotation by 0.7 radians about z plus an offset, so a mix-up between the rotation and
    // its transpose would show in the round trip.
    const double c = std::cos(0.7), s = std::sin(0.7);
    b.x = {c, s, 0};
    b.y = {-s, c, 0};
    Frame f;
    f.origin = {1.0, 2.0, 3.0};
    f.x = {0, 0, 1};
    f.y = {1, 0, 0};
    f.z = {0, 1, 0};
    // The result holds the origin and axes of f measured along the axes of b. Linking it to b as
    // its base must therefore undo the step and give f back, up to rounding.
    const Frame local = zoral::express_in(f, b);
    Chain chain;
    chain.links[1] = {local, 2, true};
    chain.links[2] = {b, 0, true};
    const zoral::ChainResult r = zoral::resolve_to_global(1, chain.lookup());
    ASSERT_EQ(r.error, ChainError::none);
    expect_vec(r.global.origin, f.origin, 1e-14);
    expect_vec(r.global.x, f.x, 1e-15);
    expect_vec(r.global.y, f.y, 1e-15);
    expect_vec(r.global.z, f.z, 1e-15);
    // A frame in itself is the identity.
    const Frame self = zoral::express_in(b, b);
    expect_vec(self.origin, {0, 0, 0});
    expect_vec(self.x, {1, 0, 0}, 1e-15);
    expect_vec(self.y, {0, 1, 0}, 1e-15);
}

}  // namespace
