// The statistics file of a tolerance study: exact lines, number fields, row labels from a
// frequency range or list, zero spread never NaN, and a two-sample study of a small horn.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"
#include "util/constants.h"

namespace zoral {
namespace {

// A file that cannot be opened gives an empty vector, so the callers assert the line count before
// they index into the result.
std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The field is 13 characters wide. Zero and magnitudes from 0.1 up to six integer digits print six
// significant digits, then four blanks where an exponent would stand; the rest take the exponent
// form with seven digits. The choice is made on the rounded value: 999999.6 would round to 1000000
// at six digits, so it already prints as 9.999996E+05.
TEST(ToleranceStatistics, NumberFields)
{
    struct Case {
        double v;
        const char* text;
    };
    for (const Case& c :
         {Case{0.1, " 0.100000    "}, Case{-25.3, " -25.3000    "}, Case{0.0, "  0.00000    "},
          Case{123456.0, "  123456.    "}, Case{999999.6, " 9.999996E+05"}, Case{12345678.0, " 1.234568E+07"},
          Case{0.0999999, " 9.999990E-02"}, Case{-3.5e-5, "-3.500000E-05"}})
        EXPECT_EQ(statistics_number(c.v), c.text) << c.v;
}

TEST(ToleranceStatistics, RowLabels)
{
    // The third entry of a range is a count that includes both ends: 3 values from 10 to 12 GHz
    // lie (12 - 10) / (3 - 1) = 1 GHz apart.
    EXPECT_EQ(frequency_labels(" start_frequency: 10 GHz, 12 GHz, 3"),
              (std::vector<std::string>{"10.0000 GHz", "11.0000 GHz", "12.0000 GHz"}));
    // The number field holds seven characters and cuts the digits instead of rounding them:
    // 11.123456789 gives 11.1234, where rounding would give 11.1235.
    EXPECT_EQ(frequency_labels(" 9.5 GHz, 11.123456789 GHz,"),
              (std::vector<std::string>{"9.5     GHz", "11.1234 GHz"}));
    // A million or more in the text's unit does not fit the frequency field.
    EXPECT_EQ(frequency_labels(" start_frequency: 1000000 Hz, 2000000 Hz, 2")[0], "******* Hz");
}

TEST(ToleranceStatistics, FileLinesAndZeroSpread)
{
    HornToleranceRecord rec;
    // The two tolerance lines of the header print these values as the user gave them, so the
    // tolerances in metres can stay unset here.
    rec.longitudinal_user = 0.1;
    rec.radial_user = 0.2;
    rec.longitudinal_unit = rec.radial_unit = "mm";
    rec.random_seed = 12345;
    rec.samples = 1;
    rec.statistics_file = ::testing::TempDir() + "zoral_stats.txt";
    ToleranceSums sums;
    // One sample equal to the nominal value: mean = sample, spread exactly 0 (not NaN).
    const std::vector<double> v = {-25.3, -24.1, -30.7, -31.2, -32.0, -33.3, 21.1, 21.2, 21.3};
    // With one sample, the sum and the worst value are the sample itself. The spread then comes
    // from the difference of two equal squares, which rounding could push just below zero, and a
    // square root of that would be NaN.
    sums.nominal = sums.sum = sums.worst = v;
    for (double x : v)
        sums.sum_sq.push_back(x * x);
    for (int k = 0; k < 3; ++k) {
        // The nine values lie one figure after the other, with both bounds included: 0 to 2 return
        // loss, 3 to 5 cross-polar level, 6 to 8 directivity.
        sums.first[k] = 3 * k;
        sums.last[k] = 3 * k + 2;
    }
    int status = -1;
    HORN_TOLERANCE_STATISTICS(rec, " start_frequency: 10 GHz, 12 GHz, 3", sums, status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> l = lines_of(rec.statistics_file);
    ASSERT_EQ(l.size(), 7u + 3 * (4 + 3));
    EXPECT_EQ(l[0], "Influence of tolerances - statistic analysis");
    EXPECT_EQ(l[1], std::string(44, '='));
    EXPECT_EQ(l[2], " ");
    EXPECT_EQ(l[3], "Longitudinal tolerance: 0.100000     mm");
    EXPECT_EQ(l[4], "Radial tolerance:       0.200000     mm");
    EXPECT_EQ(l[5], "Initial random seed:              12345");
    EXPECT_EQ(l[6], "Number of samplings:                  1");
    EXPECT_EQ(l[8], "Return loss performance");
    EXPECT_EQ(l[10], "Frequency#    Nominal         Mean           Std.Dev.         Worst");
    EXPECT_EQ(l[11], "10.0000 GHz   25.3000        25.3000        0.00000          25.3000    ");
    EXPECT_EQ(l[15], "CX polar performance");
    EXPECT_EQ(l[16], std::string(21, '-'));
    EXPECT_EQ(l[18].substr(0, 21), "10.0000 GHz  -31.2000");  // only return loss turns positive
    EXPECT_EQ(l[22], "On Axis Directivity");
    EXPECT_EQ(l[27].substr(0, 11), "12.0000 GHz");
    for (const std::string& line : l)
        EXPECT_EQ(line.find("nan"), std::string::npos);
    HornToleranceRecord nowhere = rec;
    nowhere.statistics_file = "/nonexistent_dir_zoral/x.txt";
    // The status enters as 0 from the successful write above, so the 1 can only come from this
    // call.
    HORN_TOLERANCE_STATISTICS(nowhere, " 10 GHz,", sums, status);
    EXPECT_EQ(status, 1);
}

// A small smooth horn: a 10 mm guide flaring to 20 mm in five steps, analysed at two
// frequencies by the mode-matching core; return loss from the reflection, directivity and
// cross-polar level from the aperture far field.
int analyse_horn(const InteriorMesh& m, HornFigures& figures)
{
    const HORN_INTERIOR_MESH mesh = mesh_from_columns(m.data(), m.modules());
    COR_HORN_MM_RUN run;
    run.n_modes = 8;
    run.aperture_radius = mesh.back().output_radius;
    run.run_mode_m = 1;
    run.run_mode_type = 2;
    int status = 0;
    SCAT_MATRIX_INIT(0, run, 2, m.modules(), mesh, status);
    if (status != 0)
        return status;
    // The figures are appended to below, so a reused object must start empty or it would hold more
    // than one entry per frequency.
    figures = {};
    const int points = 361;
    std::vector<double> s(points), c(points);
    for (int i = 0; i < points; ++i) {
        // The angles run in half-degree steps but stop 1e-6 short of 0 and pi, which keeps the
        // sine above zero at both ends.
        const double t = 1e-6 + (pi - 2e-6) * i / (points - 1);
        s[i] = std::sin(t);
        c[i] = std::cos(t);
    }
    for (int f = 1; f <= 2; ++f) {
        // The two frequencies are 12 and 13 GHz and must match the text given to the study, from
        // which the row labels are made.
        const double k = 2 * pi * (11e9 + 1e9 * f) / 299792458.0;
        SCAT_MATRIX(0, run, f, "f", "m", k, m.modules(), mesh, nullptr, status, nullptr, true);
        if (status != 0)
            return status;
        std::vector<cplx> p(3 * points);
        INTERIOR_MM_FF(run, f, k, points, s.data(), c.data(), p.data(), status);
        if (status != 0)
            return status;
        double power = 0, xp = 0;
        const double h = pi / (points - 1);
        for (int i = 0; i < points; ++i) {
            // The pattern is integrated over the polar angle alone; the azimuth of a field that
            // varies as its cosine and sine is accounted for by the factor 4 in the directivity.
            // Check: two components of 1 at every angle give a power of 4, and 4 * 1 / 4 is 0 dBi.
            power += (std::norm(p[3 * i]) + std::norm(p[3 * i + 1])) * s[i] * h;
            // Half the difference of the two transverse components is the cross-polar amplitude,
            // so a pattern with equal components has none.
            xp = std::max(xp, std::abs(p[3 * i] - p[3 * i + 1]) / 2);
        }
        const double on_axis = std::norm(p[0]);
        // The frequency index passed to the core counts from 1, the stored reflection coefficients
        // from 0.
        figures.return_loss.push_back(-20 * std::log10(std::abs(run.refl_coef[f - 1])));
        figures.directivity.push_back(10 * std::log10(4 * on_axis / power));
        figures.cross_polar.push_back(20 * std::log10(xp / std::sqrt(on_axis)));
    }
    return 0;
}

TEST(ToleranceStudy, TwoSamplesOfASmallHorn)
{
    InteriorMesh mesh(5);
    for (int j = 1; j <= 5; ++j) {
        // Each module's output radius is the next one's input radius (12 mm between modules 1 and
        // 2), so the wall steps only inside a module.
        mesh(1, j) = 0.010 + 0.002 * (j - 1);
        mesh(3, j) = 0.010 + 0.002 * j;
        mesh(5, j) = 0.004;
        mesh(6, j) = 0.004;
        mesh(7, j) = mesh(8, j) = mesh(9, j) = 1.0;
        mesh(10, j) = 5.8e7;
    }
    HornToleranceRecord rec;
    rec.longitudinal = rec.radial = 1e-4;
    rec.longitudinal_user = rec.radial_user = 0.1;
    rec.longitudinal_unit = rec.radial_unit = "mm";
    rec.random_seed = 777;
    rec.samples = 2;
    rec.statistics_file = ::testing::TempDir() + "zoral_study.txt";
    int calls = 0;
    std::vector<InteriorMesh> seen;
    auto analyse = [&](const InteriorMesh& m, HornFigures& f) {
        ++calls;
        seen.push_back(m);
        return analyse_horn(m, f);
    };
    // The samples come from the mesh routine's own steps with the study's perturbation.
    const HornSampler sampler = [&mesh](SECTION_TOLERANCE* perturbation, InteriorMesh& m) {
        // Each sample starts again from the designed mesh; otherwise the perturbations would add
        // up from one sample to the next.
        m = mesh;
        return finish_interior_mesh(m, perturbation) ? 1 : 0;
    };
    int status = -1;
    HORN_TOLERANCE_STUDY(rec, tolerance_limits(mesh), sampler, analyse, " start_frequency: 12 GHz, 13 GHz, 2", status);
    ASSERT_EQ(status, 0);
    // One analysis of the nominal horn and one for each of the two samples.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen[0], mesh);  // the nominal horn first
    EXPECT_FALSE(seen[1] == mesh);
    EXPECT_FALSE(seen[1] == seen[2]);  // two different draws of one sequence
    const std::vector<std::string> l = lines_of(rec.statistics_file);
    ASSERT_EQ(l.size(), 7u + 3 * (4 + 2));
    EXPECT_EQ(l[6], "Number of samplings:                  2");
    // With two rows a block takes six lines, so the first rows stand at 11, 17 and 23.
    for (int block : {11, 17, 23}) {
        EXPECT_EQ(l[block].substr(0, 11), "12.0000 GHz");
        EXPECT_EQ(l[block + 1].substr(0, 11), "13.0000 GHz");
    }
    // The designed horn's directivity is that of a ~4 cm aperture: well above 10 dBi.
    EXPECT_GT(std::stod(l[23].substr(12, 13)), 10.0);
}

}  // namespace
}  // namespace zoral
