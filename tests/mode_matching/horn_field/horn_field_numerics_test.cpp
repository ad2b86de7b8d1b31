// horn_field_numerics_test.cpp — the maths of an analysed horn's field without objects: the
// excitation table, the polarisation of the combined far field, the Cartesian step, the
// normalisation guard, the aperture test and the aperture modal sum against Bessel closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "util/constants.h"

namespace zoral {
namespace {

const cplx j(0.0, 1.0);
constexpr double kHalfPi = 1.5707963267948966;
const double kRoot2 = std::sqrt(2.0);

COR_HORN_MM_RUN excitation_run(int m, int polarisation, double rotation, cplx ratio)
{
    COR_HORN_MM_RUN run;
    run.run_mode_m = m;
    run.run_mode_type = m == 0 ? 1 : 2;
    run.run_polarisation = polarisation;
    run.run_mode_rotation = rotation;
    run.run_polarisation_ratio = ratio;
    return run;
}

struct ExcitationCase {
    const char* name;
    int m, polarisation;
    double rotation;
    cplx ratio;
    double psi;
    cplx a1, a2;
};

TEST(Excitation, TableOfPolarisations)
{
    const ExcitationCase cases[] = {
        {"linear_y", 1, 2, 0.7, 0.0, 0.0, 1.0, 0.0},
        {"linear_x", 1, 1, 0.7, 0.0, -kHalfPi, 1.0, 0.0},
        {"rhc", 1, 3, 0.0, 0.0, -kHalfPi, 1 / kRoot2, -j / kRoot2},
        {"lhc", 1, 4, 0.0, 0.0, -kHalfPi, 1 / kRoot2, j / kRoot2},
        {"linear_x ratio 1", 1, 1, 0.0, 1.0, -kHalfPi, 1 / kRoot2, 1 / kRoot2},
        {"linear_y ratio j/2", 1, 2, 0.0, 0.5 * j, 0.0, 1 / std::sqrt(1.25), 0.5 * j / std::sqrt(1.25)},
        {"TE21 rotated", 2, 3, 0.3, 0.5, 0.3, 1.0, 0.0},
        {"TM01 rotated", 0, 1, 0.3, 0.5, 0.3, 1.0, 0.0},
    };
    for (const ExcitationCase& c : cases) {
        SCOPED_TRACE(c.name);
        double psi = 99;
        cplx a1, a2;
        COR_HORN_MODE_MATCHING_EXCITATION(excitation_run(c.m, c.polarisation, c.rotation, c.ratio), psi, a1, a2);
        EXPECT_NEAR(psi, c.psi, 1e-15);
        EXPECT_NEAR(std::abs(a1 - c.a1), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(a2 - c.a2), 0.0, 1e-15);
    }
}

TEST(Excitation, AmplitudesAreAUnitPairForEveryRatio)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-0.7, 0.7);
    for (int polarisation = 1; polarisation <= 4; ++polarisation)
        for (int trial = 0; trial < 20; ++trial) {
            double psi;
            cplx a1, a2;
            COR_HORN_MODE_MATCHING_EXCITATION(excitation_run(1, polarisation, 0, cplx(u(gen), u(gen))), psi, a1, a2);
            EXPECT_NEAR(std::norm(a1) + std::norm(a2), 1.0, 1e-14) << polarisation;
        }
}

// The on-axis far field of a TE11 horn (P_theta = P_phi there) for each polarisation, built
// through the same steps as the field routine: azimuthal factors, both polarisations, Cartesian.
std::array<cplx, 3> on_axis_te11(int polarisation, cplx ratio = 0.0)
{
    double psi;
    cplx a1, a2;
    COR_HORN_MODE_MATCHING_EXCITATION(excitation_run(1, polarisation, 0, ratio), psi, a1, a2);
    const double phi = 0.4, theta = 1e-6;  // any azimuth: the axis has one field
    const double s = std::sin(phi - psi), c = std::cos(phi - psi), mc = -c;
    std::vector<cplx> p = {1.0, 1.0, 0.0}, f(3);
    COR_HORN_MODE_MATCHING_FF_ADD(1, &s, &c, 2, p.data(), f.data(), a1);
    COR_HORN_MODE_MATCHING_FF_ADD(1, &mc, &s, 2, p.data(), f.data(), a2);
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    COR_HORN_MODE_MATCHING_FF_CARTESIAN(1, &st, &ct, &sp, &cp, f.data());
    return {f[0], f[1], f[2]};
}

TEST(FarFieldPolarisation, OnAxisFieldOfEachPolarisation)
{
    const auto near = [](std::array<cplx, 3> got, cplx x, cplx y) {
        return std::abs(got[0] - x) < 1e-9 && std::abs(got[1] - y) < 1e-9 && std::abs(got[2]) < 1e-5;
    };
    EXPECT_TRUE(near(on_axis_te11(1), 1.0, 0.0));  // linear_x
    EXPECT_TRUE(near(on_axis_te11(2), 0.0, 1.0));  // linear_y
    // Circular with exp(+j omega t): right-hand (IEEE) is x - j y, left-hand x + j y.
    EXPECT_TRUE(near(on_axis_te11(3), 1 / kRoot2, -j / kRoot2));
    EXPECT_TRUE(near(on_axis_te11(4), 1 / kRoot2, j / kRoot2));
    // linear_x with E_y/E_x = 0.5 gives exactly that ratio of the components.
    const std::array<cplx, 3> tilted = on_axis_te11(1, 0.5);
    EXPECT_NEAR(std::abs(tilted[1] / tilted[0] - 0.5), 0.0, 1e-9);
}

// E_theta and E_phi of both mode kinds and both polarisations, as the two terms combine them.
TEST(FarFieldPolarisation, TermsCombineAsTheModeKindsRequire)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int type : {1, 2}) {
        const cplx a1(u(gen), u(gen)), a2(u(gen), u(gen));
        const double s = u(gen), c = u(gen), mc = -c;
        const std::vector<cplx> p = {cplx(u(gen), u(gen)), cplx(u(gen), u(gen)), 7.0};
        std::vector<cplx> f = {0.0, 0.0, 3.0};
        COR_HORN_MODE_MATCHING_FF_ADD(1, &s, &c, type, p.data(), f.data(), a1);
        COR_HORN_MODE_MATCHING_FF_ADD(1, &mc, &s, type, p.data(), f.data(), a2);
        const cplx e_theta = type == 1 ? p[0] * (a1 * c + a2 * s) : p[0] * (a1 * s - a2 * c);
        const cplx e_phi = type == 1 ? p[1] * (a2 * c - a1 * s) : p[1] * (a1 * c + a2 * s);
        EXPECT_NEAR(std::abs(f[0] - e_theta), 0.0, 1e-14) << type;
        EXPECT_NEAR(std::abs(f[1] - e_phi), 0.0, 1e-14) << type;
        EXPECT_EQ(f[2], cplx(3.0)) << "row 2 is left alone";
    }
}

TEST(FarFieldPolarisation, CartesianFieldIsTransverseAndKeepsItsComponents)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 50; ++trial) {
        const double theta = kHalfPi * 2 * u(gen), phi = 4 * kHalfPi * u(gen);
        const cplx e_theta(u(gen), u(gen)), e_phi(u(gen), u(gen));
        std::vector<cplx> f = {e_theta, e_phi, 0.0};
        const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
        COR_HORN_MODE_MATCHING_FF_CARTESIAN(1, &st, &ct, &sp, &cp, f.data());
        const double r[3] = {st * cp, st * sp, ct}, t[3] = {ct * cp, ct * sp, -st}, q[3] = {-sp, cp, 0};
        cplx radial{}, along_t{}, along_p{};
        for (int i = 0; i < 3; ++i) {
            radial += f[i] * r[i];
            along_t += f[i] * t[i];
            along_p += f[i] * q[i];
        }
        EXPECT_NEAR(std::abs(radial), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(along_t - e_theta), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(along_p - e_phi), 0.0, 1e-14);
    }
}

TEST(FarFieldScale, PowerNormalisesToDirectivityAndRefusesMissingPower)
{
    const double w = 2 * 3.141592653589793 / eta0;  // the power that needs no scaling
    const std::optional<cplx> one = far_field_scale(cplx(0, 2), w);
    ASSERT_TRUE(one);
    EXPECT_NEAR(std::abs(*one - cplx(0, 2)), 0.0, 1e-14);
    ASSERT_TRUE(far_field_scale(1.0, 4 * w));
    EXPECT_NEAR(std::abs(*far_field_scale(1.0, 4 * w)), 0.5, 1e-14);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(far_field_scale(1.0, bad)) << bad;
}

TEST(ApertureTest, RimAndPlaneTolerances)
{
    const double a = 0.02;
    struct Case {
        const char* name;
        double x, y, z;
        bool inside;
    };
    const Case cases[] = {
        {"centre", 0, 0, 0, true},
        {"rim", 0, a, 0, true},
        {"rim diagonal", a / std::sqrt(2.0), -a / std::sqrt(2.0), 0, true},
        {"just within the rim tolerance", a * (1 + 0.9e-6), 0, 0, true},
        {"beyond the rim", a * (1 + 2e-6), 0, 0, false},
        {"in front of the plane", 0, 0, 2e-6 * a, false},
        {"behind the plane", 0.5 * a, 0, -2e-6 * a, false},
        {"within the plane tolerance", 0.5 * a, 0, 0.9e-6 * a, true},
    };
    for (const Case& c : cases) {
        const double p[6] = {0.1 * a, 0, 0, c.x, c.y, c.z};
        EXPECT_EQ(points_in_aperture(2, p, a), c.inside) << c.name;
    }
    EXPECT_TRUE(points_in_aperture(0, nullptr, a)) << "no points pass";
}

// A lossless guide of radius a at k, with the eigenvalue table of order m for `modes` roots.
struct Guide {
    double a = 0.01, k = 2 * 3.141592653589793 * 15e9 / c0, wall = 1e30;
    int modes = 3;
    std::vector<cplx> te, tm;
    explicit Guide(int m)
    {
        int status = 0;
        CIRC_WAVEGUIDE_EIGENVALUES(m, modes, status);
        EXPECT_EQ(status, 0);
        te.resize(3 * modes);
        tm.resize(3 * modes);
    }
    ApertureWaves waves(int te_mode, cplx fwd, cplx bwd, bool tm_family = false) const
    {
        ApertureWaves w;
        w.s.assign(2 * modes, 0.0);
        w.r.assign(2 * modes, 0.0);
        const int at = (tm_family ? modes : 0) + te_mode;
        w.s[at] = fwd;
        w.r[at] = bwd;
        return w;
    }
    std::array<cplx, 3> field(const ApertureWaves& w, double rho, double phi, double psi = 0, cplx a1 = 1.0,
                              cplx a2 = 0.0, bool tm0 = false)
    {
        std::array<cplx, 3> out;
        aperture_point_field(modes, a, k, wall, tm0, rho, phi, psi, a1, a2, w, te.data(), tm.data(), out.data());
        return out;
    }
};

// TE11 in the reference orientation: E_rho ∝ J1(x)/x sin(phi), E_phi ∝ J1'(x) cos(phi) with
// x = chi'11 rho/a, both 1/2 on the axis, where the field points along y (the axis itself is
// taken 1e-6 m off, and the root carries its finder's tolerance: agreement to 2e-8).
TEST(ApertureModalSum, Te11FollowsItsBesselShape)
{
    Guide g(1);
    const double chi = 1.8411837813406593;
    const ApertureWaves w = g.waves(0, 1.0, 0.0);
    const std::array<cplx, 3> axis = g.field(w, 0.0, 0.0);
    EXPECT_NEAR(std::abs(axis[0]), 0.0, 1e-9 * std::abs(axis[1]));
    const cplx e0 = axis[1];
    for (double rho_a : {0.1, 0.35, 0.6, 0.85, 1.0})
        for (double phi : {0.0, 0.5, 1.3, 2.9, -2.0}) {
            const double rho = rho_a * g.a, x = chi * rho_a;
            const std::array<cplx, 3> e = g.field(w, rho, phi);
            const cplx e_rho = e[0] * std::cos(phi) + e[1] * std::sin(phi);
            const cplx e_phi = -e[0] * std::sin(phi) + e[1] * std::cos(phi);
            const double want_rho = 2 * std::cyl_bessel_j(1, x) / x * std::sin(phi);
            const double want_phi = (std::cyl_bessel_j(0, x) - std::cyl_bessel_j(2, x)) * std::cos(phi);
            EXPECT_NEAR(std::abs(e_rho / e0 - want_rho), 0.0, 2e-8) << rho_a << " " << phi;
            EXPECT_NEAR(std::abs(e_phi / e0 - want_phi), 0.0, 2e-8) << rho_a << " " << phi;
            EXPECT_NEAR(std::abs(e[2]), 0.0, 1e-12 * std::abs(e0));
        }
}

// A mode of unit amplitude carries |Z| (its wave impedance) in ∫|E_t|^2 dA; the rotation by psi
// and the second polarisation move the pattern without changing that.
TEST(ApertureModalSum, UnitModeCarriesItsImpedanceWhateverThePolarisation)
{
    Guide g(1);
    const double chi = 1.8411837813406593, kc = chi / g.a;
    const double beta = std::sqrt(g.k * g.k - kc * kc);
    const double z_te = c0 * g.k * mu0 / beta;
    const ApertureWaves w = g.waves(0, 1.0, 0.0);
    const auto power = [&](double psi, cplx a1, cplx a2) {
        // Gauss-Legendre in rho (16 points), equal steps in phi (exact for the trigonometric terms).
        const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                             0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
        const double wt[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                              0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};
        double sum = 0;
        const int nphi = 12;
        for (int i = 0; i < 16; ++i) {
            const double t = i < 8 ? -x[7 - i] : x[i - 8], wi = i < 8 ? wt[7 - i] : wt[i - 8];
            const double rho = 0.5 * g.a * (1 + t);
            for (int q = 0; q < nphi; ++q) {
                const std::array<cplx, 3> e = g.field(w, rho, 2 * 3.141592653589793 * q / nphi, psi, a1, a2);
                sum += (std::norm(e[0]) + std::norm(e[1])) * rho * 0.5 * g.a * wi * (2 * 3.141592653589793 / nphi);
            }
        }
        return sum;
    };
    EXPECT_NEAR(power(0.0, 1.0, 0.0), z_te, 1e-6 * z_te);
    EXPECT_NEAR(power(-kHalfPi, 1 / kRoot2, -j / kRoot2), z_te, 1e-6 * z_te);
    EXPECT_NEAR(power(0.4, 0.6, 0.8), z_te, 1e-6 * z_te);
}

// The second polarisation is the first turned by 90 degrees: a2 alone at psi gives the field of
// a1 alone at psi + pi/2.
TEST(ApertureModalSum, SecondPolarisationIsTheModeTurnedAQuarter)
{
    Guide g(1);
    const ApertureWaves w = g.waves(1, cplx(0.3, 0.2), cplx(-0.1, 0.05));
    for (double phi : {0.0, 0.7, 2.2}) {
        const std::array<cplx, 3> second = g.field(w, 0.6 * g.a, phi, 0.25, 0.0, j);
        // a1 = 0 is still a first pass of zero weight; compare with the turned mode alone.
        const std::array<cplx, 3> turned = g.field(w, 0.6 * g.a, phi, 0.25 + kHalfPi, j, 0.0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(std::abs(second[c] - turned[c]), 0.0, 1e-12 * std::abs(turned[0]) + 1e-15) << phi << " " << c;
    }
}

// TM01: equal waves in both directions add their transverse fields and cancel E_z; opposite
// waves do the reverse.
TEST(ApertureModalSum, Tm01WavesAddTransverseAndSubtractLongitudinal)
{
    Guide g(0);
    const double rho = 0.4 * g.a, phi = 0.9;
    const std::array<cplx, 3> forward = g.field(g.waves(0, 1.0, 0.0, true), rho, phi, 0, 1.0, 0.0, true);
    const std::array<cplx, 3> standing = g.field(g.waves(0, 1.0, 1.0, true), rho, phi, 0, 1.0, 0.0, true);
    const std::array<cplx, 3> opposite = g.field(g.waves(0, 1.0, -1.0, true), rho, phi, 0, 1.0, 0.0, true);
    ASSERT_GT(std::abs(forward[2]), 0.0);
    // Radial: the transverse field lies along (cos phi, sin phi).
    EXPECT_NEAR(std::abs(forward[0] * std::sin(phi) - forward[1] * std::cos(phi)), 0.0, 1e-12 * std::abs(forward[0]));
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(std::abs(standing[c] - 2.0 * forward[c]), 0.0, 1e-12 * std::abs(forward[c]) + 1e-15);
        EXPECT_NEAR(std::abs(opposite[c]), 0.0, 1e-12 * std::abs(forward[0]));
    }
    EXPECT_NEAR(std::abs(standing[2]), 0.0, 1e-12 * std::abs(forward[2]));
    EXPECT_NEAR(std::abs(opposite[2] - 2.0 * forward[2]), 0.0, 1e-12 * std::abs(forward[2]));
}

}  // namespace
}  // namespace zoral
