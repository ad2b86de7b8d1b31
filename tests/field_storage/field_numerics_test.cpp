// field_numerics_test.cpp — coordinate changes, direction and cylinder components and polarisation
// components of field blocks, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "class/field_storage/field_numerics/field_numerics.h"

namespace {

using namespace zoral;
using cplx = std::complex<double>;
const cplx j(0.0, 1.0);
// The square root of 2 is written out to double precision; the circular cases below scale by it.
constexpr double kS2 = 1.4142135623730951;

// Builds a block holding one point and its three complex E components. near_far 2 makes the triple
// a direction, 1 a position. Whatever is not set here, such as wavenumber, e_h and H, stays as
// FIELD_BLOCK and allocate leave it, so a test that depends on one of them sets it itself.
FIELD_BLOCK one_point(double x, double y, double z, cplx a, cplx b, cplx c, int near_far = 2)
{
    FIELD_BLOCK blk;
    blk.allocate(1);
    blk.near_far = near_far;
    double* p = blk.point(0);
    p[0] = x, p[1] = y, p[2] = z;
    blk.e[0] = a, blk.e[1] = b, blk.e[2] = c;
    return blk;
}

// Real and imaginary parts are compared separately with an absolute tolerance. For the 1e20
// entries further down this amounts to exact equality, since neighbouring doubles of that size lie
// thousands apart.
void expect_near(cplx got, cplx want, const std::string& what, double tol = 1e-12)
{
    EXPECT_NEAR(got.real(), want.real(), tol) << what;
    EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

const FieldVec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1}, kO{0, 0, 0};

TEST(FieldTransforms, NearFieldPointsMoveIntoAShiftedSystemAndBack)
{
    FIELD_BLOCK b = one_point(1, 2, 3, 1, 0, 0, 1);
    // Scope 1 changes the points only, and sense 1 goes into the system: (1, 2, 3) minus the
    // origin (1, 0, 0) gives (0, 2, 3). Sense 2 below adds the origin again.
    FIELD_CHANGE_COOR_SYS(b, {1, 0, 0}, kX, kY, kZ, 1, 1);
    EXPECT_DOUBLE_EQ(b.point(0)[0], 0.0);
    EXPECT_DOUBLE_EQ(b.point(0)[1], 2.0);
    EXPECT_DOUBLE_EQ(b.point(0)[2], 3.0);
    FIELD_CHANGE_COOR_SYS(b, {1, 0, 0}, kX, kY, kZ, 1, 2);
    EXPECT_DOUBLE_EQ(b.point(0)[0], 1.0);
}

TEST(FieldTransforms, FarFieldIsRotatedAndTakesThePhaseOfTheMovedReference)
{
    struct Case {
        const char* name;
        int scope, sense, phase_mode;
        cplx want;
    };
    // k = 2 pi, origin (0, 0, 0.5), direction +z: exp(-jk z.o) = exp(-j pi) = -1 into the system.
    const Case cases[] = {
        {"into, phase", 2, 1, 1, -1.0},
        {"back, phase", 2, 2, 1, -1.0},
        {"into, no phase", 2, 1, 2, 1.0},
        {"points only", 1, 1, 1, 1.0},
    };
    for (const Case& c : cases) {
        // The change works in place, so each case needs a new block.
        FIELD_BLOCK b = one_point(0, 0, 1, 1.0, 0, 0);
        b.wavenumber = 2 * std::numbers::pi;
        FIELD_CHANGE_COOR_SYS(b, {0, 0, 0.5}, kX, kY, kZ, c.scope, c.sense, c.phase_mode);
        expect_near(b.e[0], c.want, c.name);
        EXPECT_DOUBLE_EQ(b.point(0)[2], 1.0) << c.name << ": a direction is not translated";
    }
    // Into and back cancel for any direction and origin.
    FIELD_BLOCK b = one_point(0.6, 0, 0.8, 1.0, j, 0.5);
    // The phase here is 30 * (0.6 * 0.1 + 0.8 * 0.3) = 9 radians. That is no multiple of pi, so
    // the field returns to its start only if the two senses apply opposite phases as well as
    // inverse rotations.
    b.wavenumber = 30.0;
    const FieldVec3 o{0.1, -0.2, 0.3};
    FIELD_CHANGE_COOR_SYS(b, o, kY, kZ, kX, 2, 1);
    FIELD_CHANGE_COOR_SYS(b, o, kY, kZ, kX, 2, 2);
    expect_near(b.e[0], 1.0, "round trip");
    expect_near(b.e[1], j, "round trip");
}

TEST(FieldTransforms, RotationIntoASystemTurnsPointsAndVectorsAlike)
{
    // The system's x axis is the global y axis: a global x vector becomes -y... of the new system.
    FIELD_BLOCK b = one_point(1, 0, 0, 1.0, 0, 0, 1);
    // New coordinates are projections on the given axes: (1, 0, 0) dotted with (0, 1, 0), (-1, 0,
    // 0) and z gives (0, -1, 0). Scope 2 puts E through the same projection.
    FIELD_CHANGE_COOR_SYS(b, kO, kY, {-1, 0, 0}, kZ, 2, 1);
    EXPECT_DOUBLE_EQ(b.point(0)[1], -1.0);
    expect_near(b.e[1], -1.0, "E follows the point");
}

// The output order is co, cross, radial. At theta 90, phi 0 the theta unit vector is -z, so a z
// field of 1 gives co = -1. On the -z axis phi counts as 0, which makes theta_hat -x, phi_hat +y
// and the radial vector -z: (1, 2, 3) becomes (-1, 2, -3).
TEST(FieldTransforms, LudwigThreeComponentsAlongTheDirection)
{
    struct Case {
        const char* name;
        FieldVec3 p;
        cplx in[3], out[3];
        int near_far;
    };
    const Case cases[] = {
        {"theta 90, phi 0: z field", {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, 2},
        {"theta 90, phi 0: x field is radial", {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2},
        {"+z axis unchanged", {0, 0, 1}, {1, j, 2}, {1, j, 2}, 2},
        {"-z axis: rotation by 180 about y", {0, 0, -1}, {1, 2, 3}, {-1, 2, -3}, 2},
        {"near point at the origin counts as +z", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, 1},
        {"near point normalised", {0, 0, 5}, {1, 2, 3}, {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        FIELD_BLOCK b = one_point(c.p[0], c.p[1], c.p[2], c.in[0], c.in[1], c.in[2], c.near_far);
        FIELD_ROTATE_TO_DIRECTION(b);
        for (int k = 0; k < 3; ++k)
            expect_near(b.e[static_cast<std::size_t>(k)], c.out[k], c.name);
    }
}

TEST(FieldTransforms, LudwigThreeCoIsThetaTimesCosPhiMinusPhiTimesSinPhi)
{
    // An independent check away from the axes: co = cos(phi) theta_hat - sin(phi) phi_hat.
    const double theta = 0.7, phi = 1.1;
    // u, th and ph are the orthonormal radial, theta and phi vectors at this direction; the
    // Cartesian field is assembled from th and ph alone, hence the zero radial part expected
    // below.
    const FieldVec3 u{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    const FieldVec3 th{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    const FieldVec3 ph{-std::sin(phi), std::cos(phi), 0};
    const cplx et(0.3, -0.2), ep(-1.1, 0.4);  // a field with these spherical components
    FIELD_BLOCK b =
        one_point(u[0], u[1], u[2], et * th[0] + ep * ph[0], et * th[1] + ep * ph[1], et * th[2] + ep * ph[2]);
    FIELD_ROTATE_TO_DIRECTION(b);
    expect_near(b.e[0], std::cos(phi) * et - std::sin(phi) * ep, "co");
    expect_near(b.e[1], std::sin(phi) * et + std::cos(phi) * ep, "cross");
    expect_near(b.e[2], 0.0, "a transverse field has no radial part");
    // This undoes the rotation by phi: theta = cos(phi) co + sin(phi) cross, phi = -sin(phi) co +
    // cos(phi) cross. Flag 0 takes the azimuth from the block's point, which must therefore still
    // hold the direction u.
    FIELD_POLARISATION(b, pol_theta_phi, 0, 0.0);
    expect_near(b.e[0], et, "theta back from co and cross");
    expect_near(b.e[1], ep, "phi back from co and cross");
}

TEST(FieldTransforms, CylinderComponents)
{
    // The point lies at azimuth 90, where phi_hat is -x and rho_hat is +y. The x field of 1 thus
    // becomes phi = -1, and nothing falls on rho. Results are stored as phi, z, rho.
    FIELD_BLOCK b = one_point(0, 2, 0, 1.0, 0, 5.0, 1);
    FIELD_RHO_PHI_COMPONENTS(b);
    expect_near(b.e[0], -1.0, "phi");
    expect_near(b.e[1], 5.0, "z");
    expect_near(b.e[2], 0.0, "rho");
}

TEST(FieldPolarisation, TableOfAnalyticFields)
{
    struct Case {
        const char* name;
        cplx a, b;
        int kind;
        cplx u, v;
    };
    // The circular pair is (a + jb)/sqrt(2) and (a - jb)/sqrt(2), so (1, -j) gives (sqrt(2), 0).
    // The xpd kinds hold a ratio and its inverse, with 1e20 standing for a division by zero. For a
    // = 2, b = j the circular amplitudes are 1/sqrt(2) and 3/sqrt(2); their sum and difference
    // over sqrt(2) are the axes 2 and 1.
    const Case cases[] = {
        {"RHC into circular", 1.0, -j, pol_circular, kS2, 0.0},
        {"RHC circular ratio", 1.0, -j, pol_circular_xpd, 1e20, 0.0},
        {"RHC ellipse is a circle", 1.0, -j, pol_major_minor, 1.0, 1.0},
        {"RHC axial ratio", 1.0, -j, pol_major_minor_xpd, 1.0, 1.0},
        // Power counts component 3 (7 below): sqrt(|a|^2 + |b|^2 + 49).
        {"RHC power", 1.0, -j, pol_power, std::sqrt(51.0), 1e20},
        {"linear into circular", 1.0, 0.0, pol_circular, 1 / kS2, 1 / kS2},
        {"linear ellipse", 1.0, 0.0, pol_major_minor, 1.0, 0.0},
        {"linear axial ratio", 1.0, 0.0, pol_major_minor_xpd, 1e20, 0.0},
        {"linear xpd", 1.0, 0.0, pol_linear_xpd, 1e20, 0.0},
        {"linear power", 1.0, 0.0, pol_power, std::sqrt(50.0), 1.0},
        {"linear kind changes nothing", cplx(0.3, 1), cplx(2, -1), pol_linear, cplx(0.3, 1), cplx(2, -1)},
        // Linear at 45 degrees: R/L = j, whose principal root is exp(j pi/4): the ellipse's tilt.
        {"slant linear power", 1.0, 1.0, pol_power, std::sqrt(51.0), cplx(1 / kS2, 1 / kS2)},
        {"elliptic 2:1", 2.0, j, pol_major_minor, 2.0, 1.0},
    };
    for (const Case& c : cases) {
        // The third component is 7 so that the power kind has something to count and a change to
        // it would show.
        FIELD_BLOCK blk = one_point(0, 0, 1, c.a, c.b, 7.0);
        FIELD_POLARISATION(blk, c.kind, 0, 0.0);
        expect_near(blk.e[0], c.u, c.name);
        expect_near(blk.e[1], c.v, c.name);
        expect_near(blk.e[2], 7.0, std::string(c.name) + ": component 3 untouched");
    }
}

TEST(FieldPolarisation, AzimuthGivenOrFromThePointAndRanges)
{
    FIELD_BLOCK b = one_point(0, 0, 1, 2.0, 3.0, 0);
    // Flag 1 uses the angle passed in, overriding the point, which lies on the axis and would give
    // 0.
    FIELD_POLARISATION(b, pol_theta_phi, 1, std::numbers::pi / 2);
    expect_near(b.e[0], 3.0, "phi 90: theta = cross");
    expect_near(b.e[1], -2.0, "phi 90: phi = -co");
    b = one_point(0, 0, 1, 2.0, 3.0, 0);
    FIELD_POLARISATION(b, pol_theta_phi, 0, 0.0);
    expect_near(b.e[0], 2.0, "on the axis the azimuth is 0");
    b = one_point(0, 1, 0, 2.0, 3.0, 0);
    FIELD_POLARISATION(b, pol_theta_phi_xpd, 0, 0.0);
    // With flag 0 the passed 0.0 is ignored: the point (0, 1, 0) gives theta = 3 and phi = -2,
    // hence the ratio -1.5.
    expect_near(b.e[0], 3.0 / -2.0, "azimuth 90 from the point");
    b = one_point(0, 0, 1, 2.0, 3.0, 0);
    // The last two arguments are the first and last point; a last below the first selects none.
    FIELD_POLARISATION(b, pol_circular, 0, 0.0, 1, 0);
    expect_near(b.e[0], 2.0, "an empty range changes nothing");
    // Magnetic only, or both.
    b = one_point(0, 0, 1, 1.0, 0.0, 0);
    b.h[0] = 1.0;
    // e_h chooses the fields to convert: 2 is H alone, 3 is E and H.
    b.e_h = 2;
    FIELD_POLARISATION(b, pol_circular, 0, 0.0);
    expect_near(b.e[0], 1.0, "E untouched with e_h 2");
    expect_near(b.h[0], 1 / kS2, "H converted");
    b.e_h = 3;
    // H was converted in place above, so it is reset to (1, 0) to match E, which is still
    // unconverted.
    b.h[0] = 1.0, b.h[1] = 0.0;
    FIELD_POLARISATION(b, pol_circular, 0, 0.0);
    expect_near(b.e[0], b.h[0], "both alike");
}

// The inputs come from fixed sines and cosines, so a failure repeats with the same index. The sum
// of squares survives both kinds because the axes are the sum and difference of the circular
// amplitudes over sqrt(2). At i = 0 the field (j, 1) is circular and both axes are 1, which is why
// equality must pass.
TEST(FieldPolarisation, EllipseAxesKeepThePowerForRandomFields)
{
    for (int i = 0; i < 20; ++i) {
        const cplx a(std::sin(1.3 * i), std::cos(0.7 * i)), bb(std::cos(2.1 * i), 0.3 * std::sin(0.4 * i));
        FIELD_BLOCK b = one_point(0, 0, 1, a, bb, 0);
        FIELD_POLARISATION(b, pol_major_minor, 0, 0.0);
        EXPECT_NEAR(std::norm(b.e[0]) + std::norm(b.e[1]), std::norm(a) + std::norm(bb), 1e-12) << i;
        EXPECT_GE(b.e[0].real(), b.e[1].real()) << i;
        // The first conversion overwrote a and bb in the block, so it is rebuilt before the
        // second.
        b = one_point(0, 0, 1, a, bb, 0);
        FIELD_POLARISATION(b, pol_circular, 0, 0.0);
        EXPECT_NEAR(std::norm(b.e[0]) + std::norm(b.e[1]), std::norm(a) + std::norm(bb), 1e-12) << i;
    }
}

}  // namespace
