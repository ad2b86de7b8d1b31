// Tests of the vector algebra and frame changes, and of the work-storage groups.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "base/report/kav_lsi.h"
#include "util/constants.h"
#include "util/vector3.h"
#include "util/work_storage.h"

namespace zoral {
namespace {
// Checks geometry by hand-computed values and round trips, then the bookkeeping of shared work
// arrays. The geometry tests build a frame from an origin and three axes and send points,
// directions or complex fields through it and back. The storage tests follow one cycle: request a
// group, use its arrays, release it. The groups keep their capacity and contents between requests,
// so the order of calls inside a test matters, and each test releases what it has taken.
const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// Compares component by component, so a failure names the component that is off. The default
// tolerance leaves room for rounding in double precision.
void expect_vec(const Vec3& a, const Vec3& b, double tol = 1e-12)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)], tol) << "component " << k;
}

TEST(Vec3, CrossNormUnit)
{
    Vec3 c;
    VEC3_CROSS(kX, kY, c);
    expect_vec(c, kZ);
    EXPECT_EQ(VEC3_NORM({0, 0, 0}), 0.0);
    // 9 + 16 + 144 = 169, whose root is exactly 13, so exact comparison is possible.
    EXPECT_EQ(VEC3_NORM({3, 4, 12}), 13.0);
    Vec3 u;
    double length = 0;
    int zero = 0;
    // A vector without length has no direction; the function reports this through the flag, which
    // is 1 here and 0 for the next vector.
    VEC3_UNIT({0, 0, 0}, u, length, zero);
    EXPECT_EQ(zero, 1);
    VEC3_UNIT({0, 3, 4}, u, length, zero);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(length, 5.0);
    expect_vec(u, {0, 0.6, 0.8});
}

TEST(Vec3Transform, ShiftedIdentityFrame)
{
    const Vec3 o{1, 2, 3}, p{1, 1, 1};
    struct Case {
        int mode;
        Vec3 q;
    };
    // With axes equal to the base axes only the origin matters. Mode 2 gives p - o = (0, -1, -2),
    // mode 4 gives p + o = (2, 3, 4), and modes 1 and 3 leave the vector as it is. Mode 7, above
    // the range, acts as 4.
    const Case cases[] = {
        {1, {1, 1, 1}},   {2, {0, -1, -2}},  {3, {1, 1, 1}}, {4, {2, 3, 4}},
        {0, {0, -1, -2}}, {-3, {0, -1, -2}}, {7, {2, 3, 4}},  // outside 1..4: below 3 acts as 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Vec3 q;
        VEC3_TRANSFORM(o, kX, kY, kZ, c.mode, p, q);
        expect_vec(q, c.q);
    }
    double in[3] = {1, 1, 1}, out[3] = {5, 5, 5};
    VEC3_TRANSFORM_ARRAY(1, o, kX, kY, kZ, 5, in, out);  // arrays: an unknown mode writes nothing
    EXPECT_EQ(out[0], 5.0);
}

TEST(Vec3Transform, RotatedFrameByHand)
{
    // Local axes: x along base y, y along base -x, z along base z; origin (1, 0, 0).
    const Vec3 o{1, 0, 0}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
    Vec3 q;
    VEC3_TRANSFORM(o, x, y, z, 2, {1, 2, 3}, q);  // p - o = (0, 2, 3)
    expect_vec(q, {2, 0, 3});
    // Back to base: 2x + 0y + 3z = (0, 2, 3), and adding the origin (1, 0, 0) gives (1, 2, 3).
    VEC3_TRANSFORM(o, x, y, z, 4, {2, 0, 3}, q);
    expect_vec(q, {1, 2, 3});
    // The local components are the dot products with the axes: (1, 0, 0) against x, y and z gives
    // 0, -1 and 0.
    VEC3_TRANSFORM(o, x, y, z, 1, {1, 0, 0}, q);  // a direction ignores the origin
    expect_vec(q, {0, -1, 0});
    VEC3_TRANSFORM(o, x, y, z, 3, {0, -1, 0}, q);
    expect_vec(q, {1, 0, 0});

    // Array forms, in place, in double and single precision: there and back.
    const double s = std::sqrt(0.5);
    const Vec3 ox{2, -1, 0.5}, xx{s, s, 0}, xy{-s, s, 0};
    std::vector<double> pts{1, 2, 3, -4, 0.5, 2, 0, 0, 0};
    const std::vector<double> start = pts;
    VEC3_TRANSFORM_ARRAY(3, ox, xx, xy, kZ, 2, pts.data(), pts.data());
    // The first point minus the origin is (-1, 3, 2.5), and its product with the local x axis is
    // 2s. Checking one value here keeps the round trip from passing when both directions do
    // nothing.
    EXPECT_NEAR(pts[0], s * (1 - 2) + s * (2 + 1), 1e-12);
    VEC3_TRANSFORM_ARRAY(3, ox, xx, xy, kZ, 4, pts.data(), pts.data());
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_NEAR(pts[i], start[i], 1e-12);

    const Vec3f of{2, -1, 0.5f}, xf{float(s), float(s), 0}, yf{-float(s), float(s), 0}, zf{0, 0, 1};
    std::vector<float> grid{1, 2, 3, -4, 0.5f, 2, 0, 0, 0, 7, 7, 7};
    std::vector<float> local(grid.size());
    // The 2 by 2 grid is twelve consecutive floats, so the plain array form can take the same four
    // points back.
    VEC3_TRANSFORM_GRID_SP(2, 2, of, xf, yf, zf, 2, grid.data(), local.data());
    VEC3_TRANSFORM_ARRAY_SP(4, of, xf, yf, zf, 4, local.data(), local.data());
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(local[i], grid[i], 1e-5);
}

TEST(Cvec3Transform, PhaseOfTheOriginShift)
{
    // Origin on the z axis observed along z: mode 4 multiplies by exp(+j k o.d) = exp(j pi/2) = j.
    const Vec3 o{0, 0, 1};
    const double d[3] = {0, 0, 1};
    const cplx e[3] = {{1, 0}, {0, 2}, {0, 0}};
    cplx f[3];
    // With k = pi/2 and o.d = 1 the factor is j, so 1 becomes j and 2j becomes -2.
    CVEC3_TRANSFORM_ARRAY(1, o, kX, kY, kZ, d, pi / 2, 4, e, f);
    EXPECT_NEAR(std::abs(f[0] - cplx(0, 1)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(f[1] - cplx(-2, 0)), 0.0, 1e-15);

    // Mode 2 then mode 4 in a rotated frame returns the fields; with o = 0 modes 2, 4 are 1, 3.
    const double s = std::sqrt(0.5);
    const Vec3 x{s, 0, -s}, y{0, 1, 0}, z{s, 0, s}, shift{0.3, -0.2, 1.1};
    // Two unit vectors, since 0.36 + 0.64 = 1; each belongs to three consecutive field components.
    const double dirs[6] = {0, 0, 1, 0.6, 0, 0.8};
    const cplx start[6] = {{1, 2}, {-0.5, 0}, {0, 3}, {0.25, -1}, {2, 2}, {-1, 0.5}};
    cplx local[6], back[6];
    CVEC3_TRANSFORM_ARRAY(2, shift, x, y, z, dirs, 2.7, 2, start, local);
    CVEC3_TRANSFORM_ARRAY(2, shift, x, y, z, dirs, 2.7, 4, local, back);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::abs(back[i] - start[i]), 0.0, 1e-12);
    cplx m1[6], m2[6];
    const Vec3 zero{0, 0, 0};
    CVEC3_TRANSFORM_ARRAY(2, zero, x, y, z, dirs, 2.7, 1, start, m1);
    CVEC3_TRANSFORM_ARRAY(2, zero, x, y, z, dirs, 2.7, 2, start, m2);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::abs(m1[i] - m2[i]), 0.0, 1e-15);
}

TEST(Vec3Angles, SphericalAndCylindricalAngles)
{
    // Six points: both poles, the y axis, the origin, (1, 1, sqrt 2) and (-1, 0, 5). Where an
    // angle is undefined, as phi on the z axis or both angles at the origin, the expected value is
    // 0. For the fifth point the distance from the axis equals z, so theta is pi/4.
    const double p[] = {0, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 1, std::sqrt(2.0), -1, 0, 5};
    double theta[6], phi[6], w[6], rho[6];
    VEC3_ANGLES_ARRAY(6, p, theta, phi, w);
    const double expected_theta[] = {0, pi, pi / 2, 0, pi / 4, std::atan2(1.0, 5.0)};
    const double expected_phi[] = {0, 0, pi / 2, 0, pi / 4, pi};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(theta[i], expected_theta[i], 1e-15) << i;
        EXPECT_NEAR(phi[i], expected_phi[i], 1e-15) << i;
    }
    VEC3_POLAR_ARRAY(6, p, rho, phi, w);
    EXPECT_DOUBLE_EQ(rho[5], 1.0);
    EXPECT_DOUBLE_EQ(phi[5], pi);
    EXPECT_EQ(phi[3], 0.0);
}

TEST(WorkStorage, GrowOnlyHeldOnceAndIndependent)
{
    int status = -1;
    STORAGE_ALLOC_REAL(10, status);
    ASSERT_EQ(status, 0);
    // A small request is raised to 1024 elements, and the arrays have that full size, not the 10
    // asked for.
    EXPECT_EQ(storage_capacity(StorageGroup::real), 1024);
    EXPECT_EQ(WORK_REAL(6).size(), 1024u);
    // A marker in the holder's data, read again after the refused request.
    WORK_REAL(1)[0] = 42.0;

    // A second request while held fails, marks an internal error and keeps the holder's arrays.
    KAV_LSI_RESET_STATE();
    ::testing::internal::CaptureStdout();
    STORAGE_ALLOC_REAL(1, status);
    const std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(shown.find("Insufficient memory"), std::string::npos) << shown;
    EXPECT_NE(shown.find("An internal error has occured"), std::string::npos) << shown;
    KAV_LSI_RESET_STATE();
    EXPECT_EQ(WORK_REAL(1)[0], 42.0);
    EXPECT_TRUE(storage_in_use(StorageGroup::real));

    // Holding REAL does not block the other groups.
    STORAGE_ALLOC_COMPLEX_VECTOR(100, status);
    EXPECT_EQ(status, 0);
    // Vector groups hold three components per element, so an array is three times the capacity
    // long.
    EXPECT_EQ(WORK_COMPLEX_VECTOR(2).size(), 3u * 1024u);
    STORAGE_ALLOC_REAL_VECTOR(5, status);
    EXPECT_EQ(status, 0);
    STORAGE_RELEASE_COMPLEX_VECTOR();
    STORAGE_RELEASE_REAL_VECTOR();

    STORAGE_RELEASE_REAL();
    STORAGE_RELEASE_REAL();         // twice is harmless
    STORAGE_ALLOC_REAL(1, status);  // after the failed request the group is allocated anew
    EXPECT_EQ(status, 0);
    EXPECT_EQ(storage_capacity(StorageGroup::real), 1024);
    STORAGE_RELEASE_REAL();
}

TEST(WorkStorage, GrowsToTheRequestAndReusesContents)
{
    int status = -1;
    // 1500 lies above the minimum, so the next request, for 2000, has to grow the group. Doubling
    // would have given 3000.
    STORAGE_ALLOC_COMPLEX(1500, status);
    STORAGE_RELEASE_COMPLEX();
    STORAGE_ALLOC_COMPLEX(2000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(storage_capacity(StorageGroup::complex), 2000);  // no doubling
    WORK_COMPLEX(4)[1999] = {1, -1};
    STORAGE_RELEASE_COMPLEX();
    // 1800 fits into the 2000 already there, so nothing is reallocated and the last element keeps
    // its value. New holders must therefore not expect zeroed arrays.
    STORAGE_ALLOC_COMPLEX(1800, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(storage_capacity(StorageGroup::complex), 2000);
    EXPECT_EQ(WORK_COMPLEX(4)[1999], cplx(1, -1));  // the previous holder's contents
    STORAGE_RELEASE_COMPLEX();
}

TEST(WorkStorage, EmptyRequestOnAFreshGroupAllocatesNothing)
{
    int status = -1;
    // This relies on no earlier request for this group in the same process, since capacity
    // outlives a release. Even an empty request takes hold of the group and needs its release.
    STORAGE_ALLOC_MKL_INTEGER(0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(storage_capacity(StorageGroup::mkl_integer), 0);
    EXPECT_TRUE(storage_in_use(StorageGroup::mkl_integer));
    EXPECT_TRUE(WORK_MKL_INTEGER().empty());
    STORAGE_RELEASE_MKL_INTEGER();
    EXPECT_FALSE(storage_in_use(StorageGroup::mkl_integer));
}

}  // namespace
}  // namespace zoral
