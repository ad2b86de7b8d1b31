// core_e2e_test.cpp — the mode-matching core reached through zoral-analysis and command files: the
// junctions a corrugation list can describe (slots, radii that meet within the mesh's tolerance,
// dielectric faces), the wall loss of a uniform guide, and the progress of the exterior's solution
// against closed forms and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <regex>
#include <string>
#include <vector>

#include "../get_modes/get_modes_support.h"

#include "util/constants.h"
#include "util/fortran_format.h"

namespace {

using get_modes_test::EdiReader;
using get_modes_test::run_commands;

// A corrugation list of the given rows, analysed at 11 and 13 GHz without the outside.
std::string list_horn(const std::string& rows)
{
    return "command object f1 create frequency\n"
           "command object f1 set ( frequency_list : sequence(11 GHz, 13 GHz) )\n"
           "command object cl create corrugation_list\n"
           "command object cl set ( conductivity : 5.8e7 S/m, length_unit : mm, corrugations : table(" +
           rows +
           ") )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(cl), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\", detailed_analysis_data : off )\n"
           "command object horn1 get_modes\n";
}

// The out file's lines of the sweep: from the column heads to the last reflection-coefficient line.
std::vector<std::string> sweep_lines(const std::string& out)
{
    const std::vector<std::string> all = zoral_test::lines(out);
    const auto first = std::find(all.begin(), all.end(), " Frequency                Module         Return loss");
    if (first == all.end())
        return {};
    auto last = first;
    for (auto it = first; it != all.end(); ++it)
        if (it->rfind("    REFLECTION COEFFICIENT: ", 0) == 0)
            last = it;
    return {first, last + 1};
}

std::vector<std::complex<double>> reflections(const zoral_test::ScratchDir& dir)
{
    EdiReader edi((dir.path() / "horn1.edi").string());
    EXPECT_TRUE(edi.ok());
    return edi.complexes("horn1_ReflectionCoefficient");
}

struct StubCase {
    const char* name;
    std::string with_stub, without_stub, thin_stub;
};

// A slot whose inner radius reaches the wider radius has a mouth of no width: whatever its length
// it holds no field, and the junction is the plain step. As the gap closes the slot's coupling
// vanishes with it, so a slot of a hundredth of a micrometre differs from the step by little.
TEST(CoreRun, SlotWithoutGapIsThePlainStep)
{
    const std::string feed = "10 0 10 0 10 10 1 1 1 ", wide = " 12 0 12 0 10 10 1 1 1";
    const std::string wide_feed = "13 0 13 0 10 10 1 1 1 ", narrow = " 10 0 10 0 10 10 1 1 1";
    const StubCase cases[] = {
        {"widening step, slot at the output radius", feed + "10 12 12 5 0 2 1 1 1" + wide,
         feed + "10 12 12 0 0 2 1 1 1" + wide, feed + "10 11.99999 12 5 0 2 1 1 1" + wide},
        {"narrowing step, slot at the input radius", wide_feed + "13 13 10 4 2 0 1 1 1" + narrow,
         wide_feed + "13 13 10 0 2 0 1 1 1" + narrow, wide_feed + "13 12.99999 10 4 2 0 1 1 1" + narrow},
    };
    for (const StubCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir with_dir("zoral_core_slot_"), without_dir("zoral_core_step_"),
            thin_dir("zoral_core_thin_");
        const get_modes_test::Run with = run_commands(with_dir, list_horn(c.with_stub));
        const get_modes_test::Run without = run_commands(without_dir, list_horn(c.without_stub));
        const get_modes_test::Run thin = run_commands(thin_dir, list_horn(c.thin_stub));
        ASSERT_EQ(with.exit_status, 0) << with.screen;
        ASSERT_EQ(without.exit_status, 0) << without.screen;
        ASSERT_EQ(thin.exit_status, 0) << thin.screen;
        // Every line of the sweep, return losses and reflection coefficients, as the step's.
        const std::vector<std::string> lines = sweep_lines(with.out);
        ASSERT_EQ(lines.size(), 5u) << with.out;
        EXPECT_EQ(lines, sweep_lines(without.out)) << with.out;
        const std::vector<std::complex<double>> step = reflections(without_dir);
        const std::vector<std::complex<double>> slot = reflections(with_dir);
        const std::vector<std::complex<double>> thin_slot = reflections(thin_dir);
        ASSERT_EQ(step.size(), 2u);
        ASSERT_EQ(slot.size(), 2u);
        ASSERT_EQ(thin_slot.size(), 2u);
        for (std::size_t f = 0; f < 2; ++f) {
            EXPECT_EQ(slot[f], step[f]) << f;
            // A step between guides of these radii reflects by a few percent, never fully.
            EXPECT_GT(std::abs(step[f]), 0.001) << f;
            EXPECT_LT(std::abs(step[f]), 0.5) << f;
            EXPECT_LT(std::abs(thin_slot[f] - step[f]), 1e-3 * std::abs(step[f])) << f;
        }
    }
}

// Radii that agree to the mesh's tolerance meet as one guide. Here they straddle a step of the
// mode count (7.00003 mm carries 7 modes per family of the aperture's 10, 6.99998 mm only 6 by
// its own radius): both sides of the plane still get the same modes, and the horn is analysed as
// the one whose radii agree exactly instead of failing with an internal error.
TEST(CoreRun, RadiiEqualToTheMeshToleranceMeetAsOneGuide)
{
    const auto horn = [](const std::string& out_radius, const std::string& in_radius) {
        return "command object f1 create frequency\n"
               "command object f1 set ( frequency_list : sequence(14.9 GHz) )\n"
               "command object cl create corrugation_list\n"
               "command object cl set ( conductivity : 5.8e7 S/m, length_unit : mm, corrugations : table("
               "10 0 " +
               out_radius + " 0 5 5 1 1 1 " + in_radius +
               " 0 10 0 5 5 1 1 1) )\n"
               "command object horn1 create corrugated_horn_mode_matching\n"
               "command object horn1 set ( frequency : ref(f1), horn : ref(cl), exterior_analysis : off, "
               "output_file_name : \"horn1.edi\", detailed_analysis_data : off )\n"
               "command object horn1 get_modes\n";
    };
    const zoral_test::ScratchDir near_dir("zoral_core_near_"), exact_dir("zoral_core_exact_");
    const get_modes_test::Run near = run_commands(near_dir, horn("7.00003", "6.99998"));
    const get_modes_test::Run exact = run_commands(exact_dir, horn("7", "7"));
    ASSERT_EQ(near.exit_status, 0) << near.screen;
    ASSERT_EQ(exact.exit_status, 0) << exact.screen;
    EXPECT_TRUE(get_modes_test::has(near.screen, "Number of modes             : 10\n")) << near.screen;
    EXPECT_FALSE(get_modes_test::has(near.screen, "ERROR")) << near.screen;
    const std::vector<std::complex<double>> g_near = reflections(near_dir), g_exact = reflections(exact_dir);
    ASSERT_EQ(g_near.size(), 1u);
    ASSERT_EQ(g_exact.size(), 1u);
    // Two steps of 10 to 7 mm reflect by a few percent; radii 5e-6 apart change that by far less.
    EXPECT_GT(std::abs(g_exact[0]), 0.001);
    EXPECT_LT(std::abs(g_near[0] - g_exact[0]), 1e-3 * std::abs(g_exact[0]));
}

struct SlabCase {
    const char* name;
    std::string excitation;
    double chi;  // the mode's eigenvalue in a guide of unit radius
    bool te;
    double length_mm;  // of the dielectric between the two air guides
};

// A dielectric slab filling a 10 mm guide between two air-filled lengths of it: the mode's field
// across the guide is the same on both sides of each face, so nothing but the mode itself is
// excited and the reflection is that of a transmission line with the modes' wave impedances
// (Z = omega mu / beta for TE, beta / (omega eps) for TM): per face r = (Z2 - Z1) / (Z2 + Z1), and
// for the slab r (1 - E) / (1 - r^2 E) with E = exp(-2j beta2 L), seen through 10 mm of air.
TEST(CoreRun, DielectricSlabReflectsAsItsTwoFacesOnALine)
{
    constexpr double eps = 2.25, radius = 0.010, before = 0.010;
    const SlabCase cases[] = {
        {"TE11, 10 mm", "", 1.8411837813406593, true, 10.0},
        {"TE11, 20 mm", "", 1.8411837813406593, true, 20.0},
        {"TM01, 10 mm", ", excitation : tracking_mode, tracking_mode : struct(mode: TM01, rotation: 0.0)",
         2.404825557695773, false, 10.0},
        {"TM01, 25 mm", ", excitation : tracking_mode, tracking_mode : struct(mode: TM01, rotation: 0.0)",
         2.404825557695773, false, 25.0},
    };
    const double freqs[] = {12e9, 14e9};
    for (const SlabCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_core_slab_");
        const std::string slab = std::to_string(c.length_mm);
        const get_modes_test::Run r =
            run_commands(dir,
                         "command object f1 create frequency\n"
                         "command object f1 set ( frequency_list : sequence(12 GHz, 14 GHz) )\n"
                         "command object cl create corrugation_list\n"
                         "command object cl set ( conductivity : 1e15 S/m, length_unit : mm, corrugations : table("
                         "10 0 10 0 10 0 1 2.25 1 10 0 10 0 " +
                             slab +
                             " 0 2.25 1 1 10 0 10 0 10 10 1 1 1) )\n"
                             "command object horn1 create corrugated_horn_mode_matching\n"
                             "command object horn1 set ( frequency : ref(f1), horn : ref(cl), exterior_analysis : off, "
                             "output_file_name : \"horn1.edi\", detailed_analysis_data : off" +
                             c.excitation + " )\n" + "command object horn1 get_modes\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        const std::vector<std::complex<double>> gamma = reflections(dir);
        ASSERT_EQ(gamma.size(), 2u);
        for (std::size_t f = 0; f < 2; ++f) {
            const double k0 = 2 * zoral::pi * freqs[f] / zoral::c0, kc = c.chi / radius;
            const double b1 = std::sqrt(k0 * k0 - kc * kc), b2 = std::sqrt(eps * k0 * k0 - kc * kc);
            // Wave impedances up to the common factor omega mu0 (TE) or 1 / (omega eps0) (TM).
            const double z1 = c.te ? 1 / b1 : b1, z2 = c.te ? 1 / b2 : b2 / eps;
            const double face = (z2 - z1) / (z2 + z1);
            const std::complex<double> e = std::exp(std::complex<double>(0, -2 * b2 * c.length_mm * 1e-3));
            const std::complex<double> expected =
                face * (1.0 - e) / (1.0 - face * face * e) * std::exp(std::complex<double>(0, -2 * b1 * before));
            EXPECT_NEAR(gamma[f].real(), expected.real(), 1e-6) << f << " " << gamma[f] << " " << expected;
            EXPECT_NEAR(gamma[f].imag(), expected.imag(), 1e-6) << f << " " << gamma[f] << " " << expected;
        }
    }
}

struct WallLossCase {
    const char* name;
    std::string excitation;
    double chi;  // the mode's eigenvalue in a guide of unit radius
    // Attenuation over Rs / (a eta0) as a function of r = (fc / f)^2 (the surface-resistance
    // perturbation of the guide's mode: Marcuvitz, Waveguide Handbook, 2.3; Pozar, 3.4).
    double (*shape)(double r, double chi);
};

// A uniform copper guide reflects nothing, so the ohmic loss of the detailed data is the wall
// attenuation of the excited mode over the guide's length, 20 log10(e) alpha L dB.
TEST(CoreRun, UniformGuideLosesTheWallAttenuationOfItsMode)
{
    const WallLossCase cases[] = {
        {"TE11", "", 1.8411837813406593,
         [](double r, double chi) { return (r + 1 / (chi * chi - 1)) / std::sqrt(1 - r); }},
        {"TM01", ", excitation : tracking_mode, tracking_mode : struct(mode: TM01, rotation: 0.0)", 2.404825557695773,
         [](double r, double) { return 1 / std::sqrt(1 - r); }},
        {"TE01", ", excitation : tracking_mode, tracking_mode : struct(mode: TE01, rotation: 0.0)", 3.8317059702075125,
         [](double r, double) { return r / std::sqrt(1 - r); }},
    };
    constexpr double a = 0.010, length = 0.200, sigma = 5.8e7;
    const double freqs[] = {20e9, 24e9, 30e9};
    for (const WallLossCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_core_wall_");
        const get_modes_test::Run r =
            run_commands(dir,
                         "command object f1 create frequency\n"
                         "command object f1 set ( frequency_list : sequence(20 GHz, 24 GHz, 30 GHz) )\n"
                         "command object wg create circular_waveguide_section\n"
                         "command object wg set ( conductivity : 5.8e7 S/m, radius : 10 mm, length : 200 mm )\n"
                         "command object horn1 create corrugated_horn_mode_matching\n"
                         "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
                         "output_file_name : \"horn1.edi\", detailed_analysis_data : on" +
                             c.excitation + " )\n" + "command object horn1 get_modes\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        EdiReader edi((dir.path() / "horn1.edi").string());
        ASSERT_TRUE(edi.ok());
        const std::vector<double> loss = edi.doubles("horn1_OhmicLoss");
        ASSERT_EQ(loss.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f) {
            const double omega = 2 * zoral::pi * freqs[f];
            const double rs = std::sqrt(omega * zoral::mu0 / (2 * sigma));
            const double fc = zoral::c0 * c.chi / (2 * zoral::pi * a);
            const double alpha = rs / (a * zoral::eta0) * c.shape(fc * fc / (freqs[f] * freqs[f]), c.chi);
            EXPECT_NEAR(loss[f], 20 * std::log10(std::exp(1.0)) * alpha * length, 1e-3 * loss[f]) << freqs[f];
        }
    }
}

// The example horn's objects (examples/horn_analysis.kmd, from its frequencies to its combined
// horn), with the frequencies replaced by `frequencies` (a frequency_list's sequence).
std::string example_horn(const std::string& frequencies)
{
    const std::string kmd = zoral_test::read_text(std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd");
    const std::size_t from = kmd.find("command object feed create"), to = kmd.find("browse objects");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    return "command object f1 create frequency\ncommand object f1 set ( frequency_list : sequence(" + frequencies +
           ") )\n" + kmd.substr(from, to - from);
}

// The example's copper horn from just above its feed's TE11 cut-off (9.5 mm: 9.2473 GHz) to twice
// it, with and without the outside and more modes: a passive horn gives back less real power than it
// is fed, and no frequency is refused for more; every frequency has its reflection coefficient.
TEST(CoreRun, TheExampleHornIsAnalysedFromJustAboveItsFeedsCutOff)
{
    const double fc = 1.841183781 * zoral::c0 / (2 * zoral::pi * 0.0095);
    const double above[] = {1.0001, 1.0003, 1.001, 1.0014, 1.0016, 1.003, 1.01, 1.03, 1.1, 1.3, 1.6, 2.0};
    std::string frequencies;
    for (const double a : above)
        frequencies += (frequencies.empty() ? "" : ", ") + std::to_string(a * fc * 1e-9) + " GHz";
    const struct {
        const char* outside;
        int additional_modes;
    } rows[] = {{"off", 0}, {"on", 0}, {"off", 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("outside ") + row.outside + ", additional_modes " +
                     std::to_string(row.additional_modes));
        const zoral_test::ScratchDir dir("zoral_core_cut_off_");
        const get_modes_test::Run r = run_commands(
            dir, example_horn(frequencies) +
                     "command object horn1 create corrugated_horn_mode_matching\n"
                     "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : " +
                     row.outside + ", additional_modes : " + std::to_string(row.additional_modes) +
                     ", output_file_name : \"horn1.edi\", detailed_analysis_data : off )\n"
                     "command object horn1 get_modes\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(r.screen.find("gives back more power"), std::string::npos) << r.screen;
        EXPECT_EQ(reflections(dir).size(), std::size(above)) << r.screen;
    }
}

// The lines of the warning a frequency whose return losses fall below 0 dB gets, after its headline.
const std::vector<std::string> kBelowZeroWhy = {
    "Near the feed's cut-off |S11| is no ratio of powers: below it the feeding mode",
    "carries none, and just above it the loss of the walls turns its wave impedance,",
    "so that |S11| may exceed 1 though the horn gives back no more real power than",
    "it is fed. The return losses shown there, -20 log10 |S11|, are no power ratios.",
};

// The lines of a text without their leading blanks.
std::vector<std::string> stripped_lines(const std::string& text)
{
    std::vector<std::string> got;
    for (const std::string& l : zoral_test::lines(text))
        got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
    return got;
}

// The phasor Z/|Z| of the TE11 wave impedance omega mu0 / beta of an air-filled guide of radius a
// with walls of conductivity sigma: the surface impedance Zs = (1 + j) Rs of the wall perturbs
// beta^2 by (1 - j) 2 beta0 alpha, alpha the mode's wall attenuation (Pozar, Microwave Engineering,
// 3.4: alpha = Rs / (a k eta0 beta0) (kc^2 + k^2 / (p'^2 - 1))), which stays finite at cut-off.
std::complex<double> te11_impedance_phasor(double f, double a, double sigma)
{
    const double p = 1.8411837813406593, k = 2 * zoral::pi * f / zoral::c0, kc = p / a;
    const double rs = std::sqrt(2 * zoral::pi * f * zoral::mu0 / (2 * sigma));
    const double two_beta_alpha = 2 * rs / (a * k * zoral::eta0) * (kc * kc + k * k / (p * p - 1));
    const std::complex<double> beta =
        std::sqrt(std::complex<double>(k * k - kc * kc + two_beta_alpha, -two_beta_alpha));
    return std::conj(beta) / std::abs(beta);
}

// The share of the real power a unit incident wave brings that its reflection s takes back, with
// amplitudes scaled by the root of the wave impedance (phasor w): the power into the guide is
// Re(w (1 + s)(1 - s)*) = Re w (1 - |s|^2) - 2 Im w Im s.
double reflected_real_power(std::complex<double> s, std::complex<double> w)
{
    return std::norm(s) + 2 * w.imag() / w.real() * s.imag();
}

// The example horn at 1.0001, 1.001 and 1.01 times its feed's TE11 cut-off in four metals, with
// and without its outside. Just above cut-off the lossy walls turn the feed's wave impedance and
// |S11| may exceed 1 while the horn stays passive in real power; a return loss shown below 0 dB
// (of any module's line or the frequency's with the outside) comes with the warning that says so,
// after that frequency's lines in the out file, on the screen and in the log, and no other does.
// The figures shown are those of the result file.
TEST(CoreRun, AReturnLossBelowZeroNearTheFeedsCutOffIsWarnedOfWhileTheRealPowerBalances)
{
    constexpr double a = 0.0095;
    const double fc = 1.8411837813406593 * zoral::c0 / (2 * zoral::pi * a);
    const double above[] = {1.0001, 1.001, 1.01};
    std::string frequencies;
    for (const double x : above)
        frequencies += (frequencies.empty() ? "" : ", ") + std::to_string(x * fc * 1e-9) + " GHz";
    const struct {
        const char* metal;
        double sigma;
    } metals[] = {{"copper", 5.8e7}, {"aluminium", 3.5e7}, {"brass", 1.5e7}, {"1e5 S/m", 1e5}};
    const std::regex figure(R"(^#([0-9])/3 +([0-9.]+ GHz) +([0-9]+)/([0-9]+)(\+ext)? +(-?[0-9]+\.[0-9]+) dB$)");
    int warned = 0, quiet = 0;
    for (const auto& metal : metals)
        for (const std::string outside : {"off", "on"}) {
            SCOPED_TRACE(std::string(metal.metal) + ", outside " + outside);
            std::string horn = example_horn(frequencies);
            for (std::size_t at = horn.find("5.8e7 S/m"); at != std::string::npos; at = horn.find("5.8e7 S/m", at + 1))
                horn.replace(at, 5, zoral::fmt::plain(metal.sigma));
            const zoral_test::ScratchDir dir("zoral_core_below_zero_");
            const get_modes_test::Run r =
                run_commands(dir, horn +
                                      "command object horn1 create corrugated_horn_mode_matching\n"
                                      "command object horn1 set ( frequency : ref(f1), horn : ref(horn), "
                                      "exterior_analysis : " +
                                      outside +
                                      ", additional_modes : 0, output_file_name : \"horn1.edi\", "
                                      "detailed_analysis_data : on )\n"
                                      "command object horn1 get_modes\n");
            ASSERT_EQ(r.exit_status, 0) << r.screen;
            EdiReader edi((dir.path() / "horn1.edi").string());
            ASSERT_TRUE(edi.ok());
            const std::vector<std::complex<double>> gamma = edi.complexes("horn1_ReflectionCoefficient");
            const std::vector<std::complex<double>> modules = edi.complexes("horn1_ModulesReflection");
            ASSERT_EQ(gamma.size(), 3u);
            ASSERT_FALSE(modules.empty());
            const std::size_t n_mod = modules.size() / 3;
            const std::vector<std::string> out = stripped_lines(r.out);
            const std::vector<std::string> screen = stripped_lines(r.screen), log = stripped_lines(r.log);
            for (std::size_t f = 0; f < 3; ++f) {
                SCOPED_TRACE(above[f]);
                const std::complex<double> w = te11_impedance_phasor(above[f] * fc, a, metal.sigma);
                // Every reflection shown, each module's and the frequency's: passive in real power,
                // its line the figure of the result file.
                double largest = 0;
                std::string label;
                std::size_t last_line = 0, shown = 0;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    std::smatch m;
                    if (!std::regex_match(out[i], m, figure) || std::stoul(m[1]) != f + 1)
                        continue;
                    label = "#" + m[1].str() + "/3 " + m[2].str();
                    last_line = i;
                    ++shown;
                    const std::size_t module = std::stoul(m[3]);
                    ASSERT_EQ(std::stoul(m[4]), n_mod);
                    const std::complex<double> s = m[5].matched ? gamma[f] : modules[module - 1 + n_mod * f];
                    EXPECT_LE(reflected_real_power(s, w), 1 + 1e-5) << out[i];
                    EXPECT_NEAR(std::stod(m[6]), -20 * std::log10(std::abs(s)), 0.00051) << out[i];
                    largest = std::max(largest, std::abs(s));
                }
                ASSERT_EQ(shown, n_mod + (outside == "on" ? 1 : 0)) << r.out;
                const std::string least = zoral::fmt::f_field(-20 * std::log10(largest), 16, 3);
                const std::string headline = "Return losses below 0 dB at " + label + " (down to " +
                                             least.substr(least.find_first_not_of(' ')) + " dB).";
                const std::size_t after = outside == "off" ? last_line + 2 : last_line + 1;
                std::vector<std::string> block = {"", "WARNING: " + headline};
                block.insert(block.end(), kBelowZeroWhy.begin(), kBelowZeroWhy.end());
                const bool told = after + block.size() <= out.size() &&
                                  std::equal(block.begin(), block.end(), out.begin() + static_cast<long>(after));
                std::vector<std::string> report = {"WARNING: Message from object horn1", headline};
                report.insert(report.end(), kBelowZeroWhy.begin(), kBelowZeroWhy.end());
                if (largest > 1) {
                    ++warned;
                    EXPECT_TRUE(told) << r.out;
                    EXPECT_TRUE(zoral_test::has_in_order(screen, report));
                    EXPECT_TRUE(zoral_test::has_in_order(log, report));
                } else {
                    ++quiet;
                    EXPECT_FALSE(told) << r.out;
                    EXPECT_FALSE(get_modes_test::has(r.screen, "Return losses below 0 dB at " + label)) << r.screen;
                    EXPECT_FALSE(get_modes_test::has(r.out, "Return losses below 0 dB at " + label)) << r.out;
                }
            }
        }
    // The table holds frequencies of both kinds.
    EXPECT_GT(warned, 0);
    EXPECT_GT(quiet, 0);
}

// With the outside each frequency shows, on one screen line that each stage overwrites, the
// interior's return loss, then "Computing exterior MoM" while the outside is solved, then the
// return loss with the outside; the out file keeps the first and the last.
TEST(CoreRun, ExteriorSolutionShowsItsProgressBetweenTheTwoReturnLosses)
{
    const zoral_test::ScratchDir dir("zoral_core_outside_");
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
        "output_file_name : \"horn1.edi\", detailed_analysis_data : off )\n"
        "command object horn1 get_modes\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::complex<double>> gamma = reflections(dir);
    ASSERT_EQ(gamma.size(), 2u);
    const char* labels[] = {" #1/2     11.000 GHz", " #2/2     13.000 GHz"};
    const std::vector<std::string> screen = zoral_test::lines(r.screen);
    const std::vector<std::string> out = zoral_test::lines(r.out);
    const std::regex number(R"(^ *([0-9]+\.[0-9]+) dB$)");
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(labels[f]);
        const std::string label = labels[f];
        const auto line = std::find_if(screen.begin(), screen.end(),
                                       [&](const std::string& l) { return l.rfind("\r" + label, 0) == 0; });
        ASSERT_NE(line, screen.end()) << r.screen;
        std::vector<std::string> stages;
        std::size_t at = 1;
        while (at <= line->size()) {
            const std::size_t next = std::min(line->find('\r', at), line->size());
            std::string stage = line->substr(at, next - at);
            stage.erase(stage.find_last_not_of(' ') + 1);
            stages.push_back(stage);
            at = next + 1;
        }
        ASSERT_EQ(stages.size(), 3u) << *line;
        std::smatch m;
        // A uniform guide has no junction: the interior reflects nothing to machine precision.
        ASSERT_EQ(stages[0].rfind(label + "      1/1   ", 0), 0u) << stages[0];
        const std::string interior = stages[0].substr(label.size() + 6 + 10 + 3);
        ASSERT_TRUE(std::regex_match(interior, m, number)) << stages[0];
        EXPECT_GT(std::stod(m[1]), 250.0) << stages[0];
        EXPECT_EQ(stages[1], label + "      Computing exterior MoM");
        // The joined line carries the reflection with the outside that the result file holds.
        ASSERT_EQ(stages[2].rfind(label + "      1/1+ext   ", 0), 0u) << stages[2];
        const std::string joined = stages[2].substr(label.size() + 6 + 13);
        ASSERT_TRUE(std::regex_match(joined, m, number)) << stages[2];
        EXPECT_NEAR(std::stod(m[1]), -20.0 * std::log10(std::abs(gamma[static_cast<std::size_t>(f)])), 0.006);
        // The out file: the interior's line, its reflection coefficient, then the joined line.
        const auto out_line = std::find_if(out.begin(), out.end(),
                                           [&](const std::string& l) { return l.rfind(label + "      1/1 ", 0) == 0; });
        ASSERT_NE(out_line, out.end()) << r.out;
        ASSERT_LT(out_line + 2, out.end());
        EXPECT_EQ((out_line + 1)->rfind("    REFLECTION COEFFICIENT: ", 0), 0u) << *(out_line + 1);
        EXPECT_EQ((out_line + 2)->rfind(label + "      1/1+ext ", 0), 0u) << *(out_line + 2);
        EXPECT_EQ(
            std::count_if(out.begin(), out.end(),
                          [](const std::string& l) { return l.find("Computing exterior MoM") != std::string::npos; }),
            0);
    }
}

}  // namespace
