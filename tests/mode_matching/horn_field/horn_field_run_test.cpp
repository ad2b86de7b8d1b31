// horn_field_run_test.cpp — the field and reflection coefficient of horns after a real get_modes
// run: the far field integrates to 4 pi over the sphere, the aperture field of an open guide has
// the TE11 shape, and the reflection coefficient asked for is the one the run reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "horn_field_fixture.h"

#include "util/constants.h"

namespace zoral {
namespace {

using namespace horn_field_test;

class HornFieldRun : public HornField {
protected:
    // Reads the objects and analyses `name`; the reports of the run when it failed.
    void analyse(const std::string& objects, const std::string& name)
    {
        read_objects(objects);
        const std::string said = get_modes(name);
        ASSERT_FALSE(lsi().error_seen) << said;
    }
};

// The numbers the run wrote after `label` on the out-file lines that hold it, in order.
std::vector<double> numbers_after(const std::string& out, const std::string& label)
{
    std::vector<double> values;
    for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
        values.push_back(std::strtod(out.c_str() + at + label.size(), nullptr));
    return values;
}

// The largest deviation of the aperture field of frequency i from the TE11 shape relative to the
// centre field: E_rho ∝ 2 J1(x)/x sin(phi - psi), E_phi ∝ (J0(x) - J2(x)) cos(phi - psi),
// x = chi'11 rho/a, with psi = -90 degrees for the default linear_x excitation.
double te11_shape_deviation(int inst, int frequency_object, int i, double a)
{
    const double chi = 1.8411837813406593, psi = -pi / 2;
    std::vector<std::array<double, 3>> points = {{0, 0, 0}};
    for (double rho_a : {0.2, 0.5, 0.8, 1.0})
        for (double phi : {0.0, 0.6, 1.5707963267948966, 2.4})
            points.push_back({rho_a * a * std::cos(phi), rho_a * a * std::sin(phi), 0});
    FIELD_BLOCK b = block_of(1, points);
    int status = 0;
    COR_HORN_MODE_MATCHING_FIELD(inst, frequency_object, i, 1, 1.0, b, status);
    EXPECT_EQ(status, 0);
    const cplx e0 = b.e[0];  // along x
    if (status != 0 || std::abs(e0) == 0.0)
        return 1e300;
    double worst = std::abs(b.e[1] / e0);
    for (std::size_t p = 1; p < points.size(); ++p) {
        const double rho = std::hypot(points[p][0], points[p][1]), phi = std::atan2(points[p][1], points[p][0]);
        const double x = chi * rho / a;
        const cplx* e = b.e.data() + 3 * p;
        const cplx e_rho = e[0] * std::cos(phi) + e[1] * std::sin(phi);
        const cplx e_phi = -e[0] * std::sin(phi) + e[1] * std::cos(phi);
        const double want_rho = 2 * std::cyl_bessel_j(1, x) / x * std::sin(phi - psi);
        const double want_phi = (std::cyl_bessel_j(0, x) - std::cyl_bessel_j(2, x)) * std::cos(phi - psi);
        worst = std::max({worst, std::abs(e_rho / e0 - want_rho), std::abs(e_phi / e0 - want_phi)});
    }
    return worst;
}

// Interior alone: the guide ends in a matched aperture, so the aperture holds the TE11 mode only.
TEST_F(HornFieldRun, OpenGuideInteriorOnly)
{
    analyse(kFrequencies + kGuide + horn_object("horn1"), "horn1");
    const int inst = instance("horn1"), f1 = number("f1");
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(sphere_integral(inst, f1, i), 4 * pi, 0.01 * 4 * pi) << "frequency " << i;
    EXPECT_LT(te11_shape_deviation(inst, f1, 2, 0.01), 1e-6);

    // linear_x: the plane phi = 0 holds E_theta alone, the plane phi = 90 degrees E_phi alone.
    std::vector<std::array<double, 3>> dirs;
    for (double t : {0.3, 0.9, 1.5, 2.4}) {
        dirs.push_back({std::sin(t), 0, std::cos(t)});
        dirs.push_back({0, std::sin(t), std::cos(t)});
    }
    FIELD_BLOCK planes = block_of(2, dirs);
    int st = 0;
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 2, 1, 1.0, planes, st);
    ASSERT_EQ(st, 0);
    for (std::size_t d = 0; d < dirs.size(); d += 2) {
        const cplx* e_plane = planes.e.data() + 3 * d;  // theta-hat = (cos t, 0, -sin t), phi-hat = y
        const cplx* h_plane = e_plane + 3;              // theta-hat = (0, cos t, -sin t), phi-hat = -x
        EXPECT_LT(std::abs(e_plane[1]), 1e-10 * std::abs(e_plane[0]) + 1e-14) << d;
        EXPECT_LT(std::abs(h_plane[1]) + std::abs(h_plane[2]), 1e-10 * std::abs(h_plane[0]) + 1e-14) << d;
    }

    const std::vector<double> printed = numbers_after(out_file(), "REFLECTION COEFFICIENT:");
    ASSERT_EQ(printed.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        cplx coef;
        int status = 1;
        COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, f1, i, 0, {0, 0}, coef, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(std::abs(coef), printed[i - 1], 1e-5 * printed[i - 1]) << i;  // E14.6
    }
    for (int index : {0, 4}) {
        cplx coef;
        int status = 0;
        const std::string said = reports([&] {
            COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, f1, index, 0, {0, 0}, coef, status);
        });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(has(said, "Not able to return reflection coefficient.")) << said;
    }
}

// With the outside solved (a thin wall running back from the rim): the pattern from the exterior
// currents is normalised the same way, and the reflection asked for is the one behind the
// "+ext" return loss, a few percent for an unflanged guide at ka near 3 and falling with frequency.
TEST_F(HornFieldRun, OpenGuideWithExterior)
{
    analyse(kFrequencies + kGuide +
                "ext piecewise_linear_exterior (length_unit : mm, nodes : table(0 10 0 11 -40 11))\n"
                "ch combined_horn_section (horn_sections : sequence(ref(wg)), horn_exterior : ref(ext))\n"
                "horn1 corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(ch), exterior_analysis : on)\n",
            "horn1");
    const int inst = instance("horn1"), f1 = number("f1");
    ASSERT_GT(cor_horn_mm_run(inst)->exterior_size, 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(sphere_integral(inst, f1, i), 4 * pi, 0.01 * 4 * pi) << "frequency " << i;
    EXPECT_LT(te11_shape_deviation(inst, f1, 2, 0.01), 0.02);

    const std::vector<double> loss_db = numbers_after(out_file(), "1/1+ext");
    ASSERT_EQ(loss_db.size(), 3u);
    double previous = 1.0;
    for (int i = 1; i <= 3; ++i) {
        cplx coef;
        int status = 1;
        COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, f1, i, 0, {0, 0}, coef, status);
        ASSERT_EQ(status, 0);
        const double printed = std::pow(10.0, -loss_db[i - 1] / 20);
        EXPECT_NEAR(std::abs(coef), printed, 2e-4 * printed) << i;  // F8.3 dB
        EXPECT_GT(std::abs(coef), 0.005) << i;
        EXPECT_LT(std::abs(coef), 0.15) << i;
        EXPECT_LT(std::abs(coef), previous) << i;
        previous = std::abs(coef);
    }
}

}  // namespace
}  // namespace zoral
