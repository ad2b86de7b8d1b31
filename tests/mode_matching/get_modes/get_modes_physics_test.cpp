// get_modes_physics_test.cpp — the whole get_modes road against independent physics: the open end
// of a circular guide against the classical aperture-field solution, and a long corrugated horn at
// its balanced condition (low cross-polar level, equal E- and H-plane beams).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "get_modes_support.h"

#include "util/constants.h"

namespace {

using get_modes_test::EdiReader;
using get_modes_test::run_commands;
using zoral::c0;
using zoral::pi;
constexpr double kChi11 = 1.8411837813406593;  // first zero of J1' (Abramowitz & Stegun 9.5)

// The open end of a circular guide carrying TE11 (Silver, Microwave Antenna Theory, 6.8): the
// aperture field of the mode radiating with the obliquity of a travelling wave,
//   E-plane  F_E = (1 + beta/k cos t) J1(x)/x,  H-plane  F_H = (beta/k + cos t) J1'(x)/(1 - (x/chi)^2),
// x = ka sin t. Both tend to (1 + beta/k)/2 on the axis.
struct OpenGuide {
    double ka, beta_k;
    OpenGuide(double f_hz, double a)
    {
        const double k = 2 * pi * f_hz / c0;
        ka = k * a;
        beta_k = std::sqrt(1.0 - (kChi11 / ka) * (kChi11 / ka));
    }
    double e_plane(double t) const
    {
        const double x = ka * std::sin(t);
        const double j = x < 1e-9 ? 0.5 : std::cyl_bessel_j(1.0, x) / x;
        return (1.0 + beta_k * std::cos(t)) * j;
    }
    double h_plane(double t) const
    {
        const double x = ka * std::sin(t);
        const double dj = 0.5 * (std::cyl_bessel_j(0.0, x) - std::cyl_bessel_j(2.0, x));
        const double q = 1.0 - (x / kChi11) * (x / kChi11);
        // J1'(x) and 1 - (x/chi)^2 vanish together at x = chi: take the limit from both sides.
        if (std::abs(q) < 1e-6)
            return 0.5 * (h_plane_at(t - 1e-5) + h_plane_at(t + 1e-5));
        return (beta_k + std::cos(t)) * dj / q;
    }
    double on_axis() const { return 0.5 * (1.0 + beta_k); }
    // Half-angle (degrees) at which |F| falls to ratio times its axial value, by bisection from
    // the last sample above it on a fine grid.
    double half_width(const std::function<double(double)>& f, double ratio) const
    {
        const double p = on_axis();
        double lo = 0.0, hi = 0.0;
        for (int i = 1; i <= 9000; ++i) {
            hi = i * pi / 18000;
            if (std::abs(f(hi)) < ratio * p)
                break;
            lo = hi;
        }
        for (int it = 0; it < 60; ++it) {
            const double mid = 0.5 * (lo + hi);
            (std::abs(f(mid)) < ratio * p ? hi : lo) = mid;
        }
        return 0.5 * (lo + hi) * 180.0 / pi;
    }
    // Directivity 4 pi |F(0)|^2 / integral of |E|^2 over the sphere; the azimuth (cos^2, sin^2)
    // gives pi for either plane's function.
    double directivity() const
    {
        const int n = 20000;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {  // midpoint rule in theta
            const double t = (i + 0.5) * pi / n;
            sum += (e_plane(t) * e_plane(t) + h_plane(t) * h_plane(t)) * std::sin(t);
        }
        sum *= pi / n;
        return 4.0 * on_axis() * on_axis() / sum;
    }

private:
    double h_plane_at(double t) const
    {
        const double x = ka * std::sin(t);
        const double dj = 0.5 * (std::cyl_bessel_j(0.0, x) - std::cyl_bessel_j(2.0, x));
        return (beta_k + std::cos(t)) * dj / (1.0 - (x / kChi11) * (x / kChi11));
    }
};

// Beam width (plane, level, frequency 1) of a result file with 3 planes and 7 levels.
double width(const std::vector<double>& w, int plane, int level)
{
    return w[static_cast<std::size_t>(plane + 3 * level)];
}

TEST(GetModesPhysics, OpenEndedWaveguideFollowsTheClassicalApertureSolution)
{
    const double f = 13e9, a = 0.011;  // ka = 3.0
    const zoral_test::ScratchDir dir("zoral_get_modes_open_");
    const get_modes_test::Run r =
        run_commands(dir,
                     "command object f1 create frequency\n"
                     "command object f1 set ( frequency_list : sequence(13 GHz) )\n"
                     "command object wg create circular_waveguide_section\n"
                     "command object wg set ( conductivity : 5.8e7 S/m, radius : 11 mm, length : 60 mm )\n"
                     "command object horn1 create corrugated_horn_mode_matching\n"
                     "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
                     "output_file_name : \"open.edi\" )\n"
                     "command object horn1 get_modes\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EdiReader edi((dir.path() / "open.edi").string());
    ASSERT_TRUE(edi.ok());
    const OpenGuide guide(f, a);

    // A matched open end reflects little: a few percent at most (Levine & Schwinger give about
    // 0.05 for ka = 3 with the outside wall; without it only the wall loss remains).
    const std::vector<std::complex<double>> gamma = edi.complexes("horn1_ReflectionCoefficient");
    ASSERT_EQ(gamma.size(), 1u);
    EXPECT_LT(std::abs(gamma[0]), 0.05);

    // Half-angles at -3 dB and -10 dB of the E-plane (phi 0) and H-plane (phi 90) cuts, sampled
    // every 180/(n-1) degrees and interpolated linearly: within 0.3 degrees of the exact angles.
    const std::vector<double> w = edi.doubles("horn1_BeamWidth");
    ASSERT_EQ(w.size(), 21u);
    const auto e = [&](double t) { return guide.e_plane(t); };
    const auto h = [&](double t) { return guide.h_plane(t); };
    EXPECT_NEAR(width(w, 0, 0), guide.half_width(e, 1 / std::sqrt(2.0)), 0.3);
    EXPECT_NEAR(width(w, 0, 2), guide.half_width(e, 1 / std::sqrt(10.0)), 0.3);
    EXPECT_NEAR(width(w, 2, 0), guide.half_width(h, 1 / std::sqrt(2.0)), 0.3);
    EXPECT_NEAR(width(w, 2, 2), guide.half_width(h, 1 / std::sqrt(10.0)), 0.3);
    // The open guide's E-plane beam is the narrower one.
    EXPECT_LT(width(w, 0, 2), width(w, 2, 2));

    // Directivity from the beam parameters (axial level of the normalised pattern) against the
    // pattern integrated over the sphere here; and the efficiency it implies.
    const std::vector<double> d = edi.doubles("horn1_OnAxisDirectivity");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(d[0], 10.0 * std::log10(guide.directivity()), 0.01);
    const std::vector<double> eff = edi.doubles("horn1_Efficiency");
    EXPECT_NEAR(eff[0], guide.directivity() / (guide.ka * guide.ka), 0.002);
    // An x-polarised TE11 aperture has no cross-polar level on the axis; its maximum in the
    // 45-degree plane lies off the axis and below the co-polar peak.
    const std::vector<double> cx = edi.doubles("horn1_LevelCxMax");
    EXPECT_LT(cx[0], -10.0);
    EXPECT_GT(edi.doubles("horn1_DircectionCxMax")[0], 10.0);
}

TEST(GetModesPhysics, OpenEndedWaveguideWithItsOutsideReflectsAFewPercent)
{
    // The same guide with a 0.5 mm wall behind the aperture, solved with the outside: the open end
    // of a thin-walled guide reflects TE11 by a few percent at ka = 2.5 to 3, less as ka grows
    // (Levine & Schwinger, Phys. Rev. 73 (1948); Weinstein, The Theory of Diffraction, ch. 3).
    const zoral_test::ScratchDir dir("zoral_get_modes_outside_");
    const get_modes_test::Run r = run_commands(
        dir,
        "command object f1 create frequency\n"
        "command object f1 set ( frequency_list : sequence(11 GHz, 13 GHz) )\n"
        "command object wg create circular_waveguide_section\n"
        "command object wg set ( conductivity : 5.8e7 S/m, radius : 11 mm, length : 60 mm )\n"
        "command object ext create piecewise_linear_exterior\n"
        "command object ext set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 11.5 -60 11.5) )\n"
        "command object h create combined_horn_section\n"
        "command object h set ( horn_sections : sequence(ref(wg)), horn_exterior : ref(ext) )\n"
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : on, "
        "output_file_name : \"outside.edi\", detailed_analysis_data : off )\n"
        "command object horn1 get_modes\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(get_modes_test::has(r.screen, "Number of exterior segments : ")) << r.screen;
    // Per frequency the line with the outside follows the interior's: the module text "1/1+ext" in
    // 13 columns, the return loss with 3 decimals.
    const std::vector<std::string> out = zoral_test::lines(r.out);
    const auto ext_line = std::find_if(out.begin(), out.end(), [](const std::string& l) {
        return l.rfind(" #2/2     13.000 GHz      1/1+ext     ", 0) == 0;
    });
    ASSERT_NE(ext_line, out.end()) << r.out;
    EXPECT_EQ(ext_line->size(), 1u + 20 + 5 + 13 + 8 + 3);

    EdiReader edi((dir.path() / "outside.edi").string());
    ASSERT_TRUE(edi.ok());
    const std::vector<std::complex<double>> gamma = edi.complexes("horn1_ReflectionCoefficient");
    ASSERT_EQ(gamma.size(), 2u);
    for (const std::complex<double>& g : gamma) {
        EXPECT_GT(std::abs(g), 0.01);
        EXPECT_LT(std::abs(g), 0.15);
    }
    EXPECT_LT(std::abs(gamma[1]), std::abs(gamma[0]));
    // The wall changes the pattern a little: the directivity stays within a dB of the aperture
    // solution.
    const std::vector<double> d = edi.doubles("horn1_OnAxisDirectivity");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[1], 10.0 * std::log10(OpenGuide(13e9, 0.011).directivity()), 1.0);
}

// A corrugated horn at 15 GHz (lambda = 20 mm): an 11.5 mm feed and a corrugated flare to 25 mm
// over 120 mm, 20 slots of three quarters of the pitch, 8 mm deep at the throat (near lambda/2,
// where the wall still looks like the smooth guide's) tapering to 5.2 mm (a little over lambda/4,
// the balanced condition).
std::string corrugated_horn()
{
    return "command object f1 create frequency\n"
           "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 11.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object lp create linear_profile\n"
           "command object lp set ( input_radius : 11.5 mm, output_radius : 25 mm, length : 120 mm )\n"
           "command object flare create single_depth_corrugated_section\n"
           "command object flare set ( profile : ref(lp), start_depth : 8.0 mm, end_depth : 5.2 mm, &\n"
           "                           number_of_slots : 20, width_to_pitch_ratio : 0.75, conductivity : 5.8e7 S/m )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)) )\n";
}

TEST(GetModesPhysics, BalancedCorrugatedHornHasLowCrossPolarAndEqualBeams)
{
    const zoral_test::ScratchDir dir("zoral_get_modes_corrugated_");
    const get_modes_test::Run r = run_commands(
        dir, corrugated_horn() +
                 "command object horn1 create corrugated_horn_mode_matching\n"
                 "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
                 "detailed_analysis_data : off, output_file_name : \"corr.edi\" )\n"
                 "command object horn1 get_modes\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EdiReader edi((dir.path() / "corr.edi").string());
    ASSERT_TRUE(edi.ok());
    // Surface reactance near infinite (slots a quarter wavelength deep): the HE11 hybrid mode has
    // the same E- and H-plane pattern, so the 45-degree plane carries almost no cross-polar field
    // (Clarricoats & Olver, Corrugated Horns for Microwave Antennas, ch. 4).
    const std::vector<double> cx = edi.doubles("horn1_LevelCxMax");
    const std::vector<double> w = edi.doubles("horn1_BeamWidth");
    ASSERT_EQ(cx.size(), 1u);
    ASSERT_EQ(w.size(), 3u * 7);
    EXPECT_LT(cx[0], -30.0);
    for (int level : {0, 2, 4}) {  // -3, -10 and -15 dB: E-plane (phi 0) against H-plane (phi 90)
        SCOPED_TRACE(level);
        EXPECT_NEAR(width(w, 0, level), width(w, 2, level), 0.05 * width(w, 0, level));
    }
    // The return loss of a horn with a gradual throat is good: better than 20 dB.
    for (double rl : edi.doubles("horn1_ReturnLoss"))
        EXPECT_GT(rl, 20.0);
}

// Horns with pieces of guide that have no length, or less than a millionth of their radius: such a
// piece is no guide, and the junctions on either side of it are one junction. Each horn reflects no more than it is fed
// and its analysis reports what that of the same horn without the pieces reports, figure for figure.
TEST(GetModesPhysics, PiecesOfNoLengthAnalyseAsTheHornWithoutThem)
{
    const std::string frequency =
        "command object f1 create frequency\n"
        "command object f1 set ( frequency_list : sequence(15 GHz) )\n";
    const auto guide = [](const std::string& name, const std::string& radius) {
        return "command object " + name + " create circular_waveguide_section\n" + "command object " + name +
               " set ( radius : " + radius + " mm, length : 20 mm, conductivity : 5.8e7 S/m )\n";
    };
    const auto step = [](const std::string& name, const std::string& in, const std::string& out) {
        return "command object " + name + " create section_step\n" + "command object " + name +
               " set ( input_radius : " + in + " mm, output_radius : " + out + " mm, conductivity : 5.8e7 S/m )\n";
    };
    const auto list = [](const std::string& rows) {
        return "command object list create corrugation_list\n"
               "command object list set ( length_unit : mm, conductivity : 5.8e7 S/m, corrugations : table( " +
               rows + " ) )\n";
    };
    const auto flare = [](const std::string& depth, const std::string& ratio) {
        return std::string(
                   "command object flare_profile create linear_profile\n"
                   "command object flare_profile set ( input_radius : 9.5 mm, output_radius : 25 mm, "
                   "length : 100 mm )\n"
                   "command object flare create single_depth_corrugated_section\n"
                   "command object flare set ( profile : ref(flare_profile), start_depth : ") +
               depth + " mm, end_depth : " + depth + " mm, number_of_slots : 30, width_to_pitch_ratio : " + ratio +
               ", conductivity : 5.8e7 S/m )\n";
    };
    const auto horn = [](const std::string& sections) {
        return "command object horn create combined_horn_section\n"
               "command object horn set ( horn_sections : sequence(" +
               sections +
               ") )\n"
               "command object horn1 create corrugated_horn_mode_matching\n"
               "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
               "output_file_name : \"horn1.edi\" )\n"
               "command object horn1 get_modes\n";
    };
    struct Case {
        const char* name;
        std::string with_pieces, without;
    };
    const Case cases[] = {
        {"one piece, between two steps of no length",
         guide("feed", "9.5") + step("out", "9.5", "15") + step("in", "15", "10") + guide("wg", "10") +
             horn("ref(feed), ref(out), ref(in), ref(wg)"),
         guide("feed", "9.5") + step("step", "9.5", "10") + guide("wg", "10") + horn("ref(feed), ref(step), ref(wg)")},
        {"several consecutive pieces of a corrugation list",
         guide("feed", "9.5") +
             list("9.5 0 15 0 0 0 1 1 1 15 0 10 0 0 0 1 1 1 10 0 16 0 0 0 1 1 1 16 0 11 0 0 0 1 1 1") +
             guide("wg", "11") + horn("ref(feed), ref(list), ref(wg)"),
         guide("feed", "9.5") + step("step", "9.5", "11") + guide("wg", "11") + horn("ref(feed), ref(step), ref(wg)")},
        {"at the throat",
         list("9.5 0 15 0 0 0 1 1 1 15 0 10 0 0 0 1 1 1") + guide("wg", "10") + horn("ref(list), ref(wg)"),
         step("step", "9.5", "10") + guide("wg", "10") + horn("ref(step), ref(wg)")},
        {"at the aperture",
         guide("feed", "9.5") + list("9.5 0 15 0 0 0 1 1 1 15 0 12 0 0 0 1 1 1") + horn("ref(feed), ref(list)"),
         guide("feed", "9.5") + step("step", "9.5", "12") + horn("ref(feed), ref(step)")},
        {"corrugations whose slots have no width",
         guide("feed", "9.5") + flare("5.9", "0") + horn("ref(feed), ref(flare)"),
         guide("feed", "9.5") + flare("0", "0") + horn("ref(feed), ref(flare)")},
        // Shorter than a millionth of their radius, pieces are no pieces either, as positions made
        // by sums leave them: the cascade through them would be singular to rounding.
        {"pieces of 1e-15 mm between the steps of a corrugation list",
         guide("feed", "9.5") +
             list("9.5 0 15 0 0 1e-15 1 1 1 15 0 10 0 1e-15 0 1 1 1 10 0 16 0 0 1e-15 1 1 1 16 0 11 0 0 0 1 1 1") +
             guide("wg", "11") + horn("ref(feed), ref(list), ref(wg)"),
         guide("feed", "9.5") + step("step", "9.5", "11") + guide("wg", "11") + horn("ref(feed), ref(step), ref(wg)")},
        {"slots 1e-15 of their pitch wide",
         guide("feed", "9.5") + flare("5.9", "1e-15") + horn("ref(feed), ref(flare)"),
         guide("feed", "9.5") + flare("0", "0") + horn("ref(feed), ref(flare)")},
        {"slots a millionth of their pitch wide, 3.3 nm in guides of 15 to 31 mm",
         guide("feed", "9.5") + flare("5.9", "1e-6") + horn("ref(feed), ref(flare)"),
         guide("feed", "9.5") + flare("0", "0") + horn("ref(feed), ref(flare)")},
    };
    // What the analysis reported: the out file from the message on (the outline of the interior,
    // the return loss, the reflection coefficient and the beam parameters) and the screen from the
    // mode count to the task's time, but for the memory the program holds, which is no result.
    const auto report = [](const get_modes_test::Run& r) {
        const std::size_t from = r.out.find("  *** Message    :  Get_modes message received");
        const std::size_t to = r.out.find(" ----- END OF TASKS");
        const std::size_t screen_from = r.screen.find(" Number of modes");
        const std::size_t screen_to = r.screen.find(" Total task time");
        if (from == std::string::npos || to == std::string::npos || screen_from == std::string::npos ||
            screen_to == std::string::npos)
            return r.screen + r.out;
        static const std::regex memory(" Memory estimate +: [^\n]*\n");
        // Pieces of 1e-18 m keep their length in the horn, which is that much longer: its
        // aperture's z in the outline, -1e-18 m, prints as a zero with a sign.
        static const std::regex signed_zero("-(0\\.0+ )");
        return std::regex_replace(r.out.substr(from, to - from), signed_zero, " $1") +
               std::regex_replace(r.screen.substr(screen_from, screen_to - screen_from), memory, "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir pieces("zoral_get_modes_pieces_"), plain("zoral_get_modes_plain_");
        const get_modes_test::Run with = run_commands(pieces, frequency + c.with_pieces);
        const get_modes_test::Run without = run_commands(plain, frequency + c.without);
        ASSERT_EQ(with.exit_status, 0) << with.screen;
        ASSERT_EQ(without.exit_status, 0) << without.screen;
        EdiReader edi((pieces.path() / "horn1.edi").string());
        ASSERT_TRUE(edi.ok());
        const std::vector<std::complex<double>> gamma = edi.complexes("horn1_ReflectionCoefficient");
        ASSERT_EQ(gamma.size(), 1u);
        EXPECT_LE(std::abs(gamma[0]), 1.0);
        EXPECT_EQ(report(with), report(without));
    }
}

}  // namespace
