// interior_scattering_test.cpp — the cascade's limiting cases, and whole horns: unitarity and
// reciprocity of a lossless corrugated horn, a uniform guide's phase delay, mirror symmetry,
// convergence of a step's reflection, power balance, the driver's lines and failures.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <new>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cascade.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "mm_test_support.h"
#include "util/constants.h"

namespace zoral {
namespace {

using test::Dense;
const double k12 = 2 * pi * 12e9 / c0;

// Captures the driver's lines and answers the break poll; restores the links afterwards.
struct ShellCapture {
    MmShellLink saved = mm_core().shell;
    std::vector<std::string> progress, out;
    int polls = 0, break_at_poll = 0;  // 0 = never
    ShellCapture()
    {
        MmShellLink& s = mm_core().shell;
        s.progress = [this](const std::string& t) { progress.push_back(t); };
        s.write_out = [this](const std::string& t) { out.push_back(t); };
        s.break_requested = [this] { return ++polls == break_at_poll; };
    }
    ~ShellCapture() { mm_core().shell = saved; }
};

struct Horn {
    COR_HORN_MM_RUN run;
    HORN_INTERIOR_MESH mesh;
    DETAILED_ANALYSIS_DATA detail;
    int status = -1;

    Horn(int n, int family, HORN_INTERIOR_MESH m, int n_ref)
    {
        run.mode_m = n;
        run.mode_type = family;
        run.n_modes = n_ref;
        run.aperture_radius = m.back().output_radius;
        mesh = std::move(m);
        SCAT_MATRIX_INIT(0, run, 1, static_cast<int>(mesh.size()), mesh, status);
        detail.enabled = true;
        detail.allocate(static_cast<int>(mesh.size()), run.n_modes_max, 1);
    }
    int solve(double k0 = k12, std::vector<GSM_NODE>* nodes = nullptr, bool quiet = false)
    {
        SCAT_MATRIX(0, run, 1, "12.000 GHz", std::to_string(mesh.size()), k0, static_cast<int>(mesh.size()), mesh,
                    &detail, status, nodes, quiet);
        return status;
    }
};

// The whole interior as a two-port [[S11, S12], [S21, S22]] of sizes p and r.
Dense total_two_port(int p, int r)
{
    MM_CORE_MODULE& c = mm_core();
    Dense s(p + r, p + r);
    for (int j = 0; j < p + r; ++j)
        for (int i = 0; i < p + r; ++i) {
            if (i < p && j < p) {
                s(i, j) = c.TOTAL_S11(i, j);
            } else if (i < p) {
                s(i, j) = c.TOTAL_S12(i, j - p);
            } else if (j < p) {
                s(i, j) = c.TOTAL_S21(i - p, j);
            } else {
                s(i, j) = c.TOTAL_S22(i - p, j - p);
            }
        }
    return s;
}

// Propagating order-n modes (doubled port layout, TE then TM) of a guide of radius r.
std::vector<int> propagating(const COR_HORN_MM_RUN& run, int count, double r, double k, int offset)
{
    std::vector<int> idx;
    for (int i = 0; i < count; ++i)
        if (run.mode_te_roots[i] / r < k)
            idx.push_back(offset + i);
    for (int i = 0; i < count; ++i)
        if (run.mode_tm_roots[i] / r < k)
            idx.push_back(offset + count + i);
    return idx;
}

// A corrugated section flaring from r0 to r1: each corrugation is a step out by 3 mm whose
// annulus opens into a shorted coaxial slot about a quarter wave deep, then a step back in.
HORN_INTERIOR_MESH corrugated(int slots, double r0, double r1, double sigma = 1e30)
{
    HORN_INTERIOR_MESH mesh;
    for (int s = 0; s < slots; ++s) {
        const double r = r0 + (r1 - r0) * s / slots, r_next = r0 + (r1 - r0) * (s + 1) / slots;
        HornModule slot = test::module(r, r + 0.003, r, 0.0062, sigma);
        slot.output_shift = 0.0015;
        HornModule tooth = test::module(r + 0.003, r_next, 0, 0, sigma);
        tooth.output_shift = 0.001;
        mesh.push_back(slot);
        mesh.push_back(tooth);
    }
    return mesh;
}

TEST(InteriorScattering, LosslessCorrugatedHornIsUnitaryAndReciprocal)
{
    for (int n : {1, 0, 2}) {
        SCOPED_TRACE(n);
        Horn horn(n, 2, corrugated(6, 0.010, 0.016), 14);
        ASSERT_EQ(horn.status, 0);
        ASSERT_EQ(horn.solve(), 0);
        const int nin = horn.run.modes_in[0], nout = horn.run.modes_out.back();
        const int p = n == 0 ? nin : 2 * nin, r = n == 0 ? nout : 2 * nout;
        const Dense s = total_two_port(p, r);
        EXPECT_LT(test::symmetry_error(s), 1e-12);
        std::vector<int> keep;
        if (n == 0) {  // the TE family alone
            for (int i = 0; i < nin; ++i)
                if (horn.run.mode_te_roots[i] / 0.010 < k12)
                    keep.push_back(i);
            for (int i = 0; i < nout; ++i)
                if (horn.run.mode_te_roots[i] / horn.run.aperture_radius < k12)
                    keep.push_back(p + i);
        } else {
            keep = propagating(horn.run, nin, 0.010, k12, 0);
            for (int i : propagating(horn.run, nout, horn.run.aperture_radius, k12, p))
                keep.push_back(i);
        }
        EXPECT_LT(test::unitarity_error(s, keep), 1e-9);
        if (n == 1) {  // only TE11 propagates at the input, so the power balance is one number
            EXPECT_NEAR(std::norm(horn.run.refl_coef[0]) + horn.run.radiated_power[0], 1.0, 1e-10);
        }
    }
}

// A TM11 excitation in an overmoded input guide: reflection, conversion and transmission
// account for the incident power.
TEST(InteriorScattering, TmExcitationPowerBalance)
{
    HORN_INTERIOR_MESH mesh = corrugated(3, 0.020, 0.024);
    Horn horn(1, 1, mesh, 14);
    ASSERT_EQ(horn.solve(), 0);
    MM_CORE_MODULE& c = mm_core();
    const int nin = horn.run.modes_in[0];
    EXPECT_EQ(horn.run.refl_coef[0], c.TOTAL_S11(nin, nin));
    double reflected = 0;
    for (int i : propagating(horn.run, nin, 0.020, k12, 0))
        reflected += std::norm(c.TOTAL_S11(i, nin));
    EXPECT_GT(reflected, std::norm(horn.run.refl_coef[0]));  // TE11 takes part of the reflection
    EXPECT_NEAR(reflected + horn.run.radiated_power[0], 1.0, 1e-10);
}

TEST(InteriorScattering, UniformGuideDelaysEveryModeWithoutReflection)
{
    HORN_INTERIOR_MESH mesh;
    for (int i = 0; i < 3; ++i) {
        HornModule m = test::module(0.010, 0.010);
        m.output_shift = 0.005;
        mesh.push_back(m);
    }
    Horn horn(1, 2, mesh, 6);
    ASSERT_EQ(horn.solve(), 0);
    MM_CORE_MODULE& c = mm_core();
    const double length = 0.015;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        for (bool te : {true, false}) {
            const double kc = (te ? horn.run.mode_te_roots[k] : horn.run.mode_tm_roots[k]) / 0.010;
            const cplx beta = std::conj(std::sqrt(cplx(k12 * k12 - kc * kc, 0)));
            const int row = te ? k : 6 + k;
            const cplx want = std::exp(cplx(0, -1) * beta * length);
            EXPECT_NEAR(std::abs(c.TOTAL_S21(row, row) - want), 0.0, 1e-9 + 1e-9 * std::abs(want));
            EXPECT_NEAR(std::abs(c.TOTAL_S11(row, row)), 0.0, 1e-9);
        }
    }
}

TEST(InteriorScattering, StepFollowedByItsMirrorIsSymmetric)
{
    HornModule up = test::module(0.010, 0.015);
    up.output_shift = 0.008;
    const HornModule down = test::module(0.015, 0.010);
    Horn horn(1, 2, {up, down}, 15);
    ASSERT_EQ(horn.solve(), 0);
    MM_CORE_MODULE& c = mm_core();
    const int p = 2 * horn.run.modes_in[0];
    double worst = 0;
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < p; ++i) {
            worst = std::max(worst, std::abs(c.TOTAL_S11(i, j) - c.TOTAL_S22(i, j)));
            worst = std::max(worst, std::abs(c.TOTAL_S12(i, j) - c.TOTAL_S21(i, j)));
        }
    EXPECT_LT(worst, 1e-10);
}

// As the wide section between a step and its mirror shrinks, the pair disappears: no reflection
// and full transmission of the propagating mode, the reflection falling in proportion to the
// length. (Exactly zero length makes the junction singular and is not a case.)
TEST(InteriorScattering, StepAndMirrorVanishAsTheSectionShrinks)
{
    std::vector<double> reflection;
    for (double length : {1e-4, 1e-5}) {
        HornModule up = test::module(0.010, 0.015);
        up.output_shift = length;
        Horn horn(1, 2, {up, test::module(0.015, 0.010)}, 15);
        ASSERT_EQ(horn.solve(), 0);
        reflection.push_back(std::abs(mm_core().TOTAL_S11(0, 0)));
        EXPECT_NEAR(std::abs(mm_core().TOTAL_S21(0, 0)), 1.0, 2e-4 * length / 1e-5);
    }
    EXPECT_LT(reflection[1], 1e-3);
    EXPECT_NEAR(reflection[0] / reflection[1], 10.0, 1.0);
}

TEST(InteriorScattering, StepReflectionConvergesAsModesIncrease)
{
    std::vector<double> gamma;
    for (int n_ref : {15, 30, 45, 60}) {  // keeps the count ratio at exactly 10/15
        Horn horn(1, 2, {test::module(0.010, 0.015)}, n_ref);
        ASSERT_EQ(horn.solve(), 0);
        gamma.push_back(std::abs(horn.run.refl_coef[0]));
    }
    EXPECT_NEAR(gamma[0], 0.28547, 1e-4);  // an independent prototype's 10/15-mode value
    const double d1 = std::abs(gamma[1] - gamma[0]), d2 = std::abs(gamma[2] - gamma[1]);
    const double d3 = std::abs(gamma[3] - gamma[2]);
    EXPECT_LT(d2, d1);
    EXPECT_LT(d3, d2);
    EXPECT_LT(d3, 2e-4);
}

TEST(InteriorScattering, OneModuleHornIsTheOrientedModuleAndKeepsNoNode)
{
    for (bool narrowing : {false, true}) {
        SCOPED_TRACE(narrowing);
        const HornModule m = narrowing ? test::module(0.015, 0.010) : test::module(0.010, 0.015);
        Horn horn(1, 2, {m}, 13);
        std::vector<GSM_NODE> nodes;
        ASSERT_EQ(horn.solve(k12, &nodes), 0);
        EXPECT_TRUE(nodes.empty());
        // After the last module the N-side blocks are the horn input, whatever the orientation.
        MM_CORE_MODULE& c = mm_core();
        const int p = 2 * horn.run.modes_in[0];
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i)
                EXPECT_EQ(c.GSM_NN(i, j), c.TOTAL_S11(i, j));
        EXPECT_EQ(horn.run.refl_coef[0], c.TOTAL_S11(0, 0));
    }
}

TEST(InteriorScattering, NodesHoldTheCascadeAfterEveryModuleButTheLast)
{
    Horn horn(1, 2, corrugated(2, 0.010, 0.012), 12);
    std::vector<GSM_NODE> nodes;
    ASSERT_EQ(horn.solve(k12, &nodes), 0);
    ASSERT_EQ(nodes.size(), horn.mesh.size() - 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].module, static_cast<int>(i) + 1);
        EXPECT_EQ(nodes[i].r, 2 * horn.run.modes_out[i]);
    }
}

// Independent prototype values for a 10 -> 15 mm step at 12 GHz with 8 and 13 modes per family.
TEST(InteriorScattering, StepReflectionAndDriverLines)
{
    ShellCapture shell;
    Horn horn(1, 2, {test::module(0.010, 0.015)}, 13);
    ASSERT_EQ(horn.run.modes_in[0], 8);
    ASSERT_EQ(horn.solve(), 0);
    EXPECT_NEAR(std::abs(horn.run.refl_coef[0]), 0.287138, 1e-4);
    EXPECT_NEAR(horn.run.radiated_power[0], 1.0 - std::norm(horn.run.refl_coef[0]), 1e-10);
    ASSERT_EQ(shell.progress.size(), 1u);
    const std::string head = "12.000 GHz" + std::string(15, ' ') + "1/1" + std::string(10, ' ');
    EXPECT_EQ(shell.progress[0], head + "   10.84 dB");
    ASSERT_EQ(shell.out.size(), 2u);
    EXPECT_EQ(shell.out[0], head + "  10.838 dB");
    EXPECT_EQ(shell.out[1].size(), 107u);
    EXPECT_EQ(shell.out[1].substr(0, 41), "   REFLECTION COEFFICIENT:   0.287138E+00");

    // Copper walls lose a little: |Γ|^2 + T falls below 1.
    Horn copper(1, 2, {test::module(0.010, 0.015, 0, 0, 5.8e7)}, 13);
    ASSERT_EQ(copper.solve(), 0);
    EXPECT_NEAR(std::abs(copper.run.refl_coef[0]), 0.287187, 1e-4);
    const double balance = std::norm(copper.run.refl_coef[0]) + copper.run.radiated_power[0];
    EXPECT_LT(balance, 1.0);
    EXPECT_NEAR(balance, 0.999791, 2e-5);

    shell.progress.clear();
    shell.out.clear();
    ASSERT_EQ(copper.solve(k12, nullptr, true), 0);  // quiet: only the reflection line
    EXPECT_TRUE(shell.progress.empty());
    EXPECT_EQ(shell.out.size(), 1u);
}

TEST(InteriorScattering, FailuresEndTheFrequencyWithTheirText)
{
    {
        ShellCapture shell;
        shell.break_at_poll = 2;  // the user breaks during module 1
        Horn horn(1, 2, corrugated(2, 0.010, 0.012), 12);
        EXPECT_EQ(horn.solve(), 1);
        EXPECT_EQ(mm_core().MM_MESSAGE, "Breaked by user");
        EXPECT_EQ(shell.progress.size(), 1u);
    }
    {
        // Radii that disagree across the junction give different mode counts on its two sides.
        Horn horn(1, 2, {test::module(0.010, 0.012), test::module(0.011, 0.015)}, 13);
        ASSERT_EQ(horn.run.modes_out[0], 10);
        ASSERT_EQ(horn.run.modes_in[1], 9);
        EXPECT_EQ(horn.solve(), 1);
        EXPECT_EQ(mm_core().MM_MESSAGE, "Inconsistency between N1(I) and N2(I-1) for module no. 2");
    }
    {
        Horn horn(1, 2, {test::module(0.010, 0.015)}, 13);
        int status = 0;
        SCAT_MATRIX(0, horn.run, 1, "f", "0", k12, 0, horn.mesh, nullptr, status);
        EXPECT_EQ(status, 1);
    }
}

// A guide of radius r, `length` long, as a module without a junction.
HornModule guide(double r, double length, double sigma)
{
    HornModule m = test::module(r, r, 0, 0, sigma);
    m.output_shift = length;
    return m;
}

// A step from r_in to r_out with `after` of guide behind it.
HornModule step(double r_in, double r_out, double after, double sigma)
{
    HornModule m = test::module(r_in, r_out, 0, 0, sigma);
    m.output_shift = after;
    return m;
}

// Interiors as they were before pieces shorter than the mesh's floor were joined: a cascade that
// passes through such a piece is lost, gives back more power than the horn is fed, and is refused
// at the module where it does so, before that module's line, the reflection coefficient line or
// any figure of the frequency is written; the report names the power and the piece. An excited mode
// below cut-off feeds no power and holds no balance, so nothing is refused for it.
TEST(InteriorScattering, ACascadeThatGivesBackMorePowerThanItIsFedIsRefused)
{
    const double copper = 5.8e7, k15 = 2 * pi * 15e9 / c0;
    // 30 slots 5.9 mm deep on a flare from 9.5 to 25 mm over 100 mm, each a `ratio` of its pitch.
    const auto flare = [copper](double ratio) {
        HORN_INTERIOR_MESH mesh{guide(0.0095, 0.02, copper)};
        const double pitch = 0.1 / 30;
        for (int s = 0; s < 30; ++s) {
            const double r = 0.0095 + 0.0155 * s / 30, r_next = 0.0095 + 0.0155 * (s + 1) / 30;
            mesh.push_back(step(r, r + 0.0059, ratio * pitch, copper));
            mesh.push_back(step(r + 0.0059, r_next, (1 - ratio) * pitch, copper));
        }
        return mesh;
    };
    const std::string power = "[0-9]\\.[0-9]{2}E[+-][0-9]{2}";
    struct Row {
        const char* name;
        int order;
        HORN_INTERIOR_MESH mesh;
        double k0;
        int modes;  // at the aperture
        int threads;
        int refused_at;    // 0: the frequency stands
        std::string text;  // the report's lines after its text, as a pattern
    };
    const Row rows[] = {
        {"a guide of 1e-18 m between a step out and a step in",
         1,
         {guide(0.0095, 0.02, copper), step(0.0095, 0.015, 1e-18, copper), step(0.015, 0.010, 0.02, copper)},
         k15,
         12,
         1,
         3,
         "Reflected and transmitted: (" + power +
             ") times the power fed\\.\n"
             "The guide between the junctions of modules 2 and 3, 20\\.000 mm from the\n"
             "input, is 1\\.00E-18 m long \\(6\\.67E-17 of its radius\\): too short to be analysed\\.\n"},
        // The fin between the two slots has no width either, but a narrow piece passes the
        // slots' modes on: the report names a slot.
        {"slots of 1e-18 m on either side of a fin of no width",
         1,
         {step(0.0095, 0.015, 1e-18, copper), step(0.015, 0.010, 0, copper), step(0.010, 0.016, 1e-18, copper),
          step(0.016, 0.011, 0.02, copper)},
         k15,
         12,
         1,
         -1,
         "Reflected (?:after module ([0-9]) of 4|and transmitted): (" + power +
             ") times the power fed\\.\n"
             "The guide between the junctions of modules (?:1 and 2, 0|3 and 4, 0)\\.000 mm from the\n"
             "input, is 1\\.00E-18 m long \\((?:6\\.67E-17|6\\.25E-17) of its radius\\): too short to be "
             "analysed\\.\n"},
        {"slots 1e-15 of their pitch wide, side by side on four threads", 1, flare(1e-15), k15, 68, 4, -1,
         "Reflected after module ([0-9]+) of 61: (" + power +
             ") times the power fed\\.\n"
             "The guide between the junctions of modules 2 and 3, 20\\.000 mm from the\n"
             "input, is 3\\.33E-18 m long \\(2\\.16E-16 of its radius\\): too short to be analysed\\.\n"},
        {"a guide a millionth of its radius long",
         1,
         {guide(0.0095, 0.02, copper), step(0.0095, 0.015, 1.5e-8, copper), step(0.015, 0.010, 0.02, copper)},
         k15,
         12,
         1,
         0,
         ""},
        // Fed 1% below its cut-off right at a step, the mode's reactive power turns into more than
        // its unit in the outgoing modes: no balance holds, and none is asked.
        {"TE21 below its cut-off in the input guide",
         2,
         {step(0.0095, 0.025, 0.02, copper)},
         2 * pi * 15.2e9 / c0,
         26,
         1,
         0,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShellCapture shell;
        const int saved = omp_get_max_threads();
        omp_set_num_threads(row.threads);
        MM_CORE_MODULE& core = mm_core();
        core.defer_reports = true;  // the report is kept whole instead of written
        core.deferred.clear();
        Horn horn(row.order, 2, row.mesh, row.modes);
        ASSERT_EQ(horn.status, 0);
        int status = -1;
        SCAT_MATRIX(0, horn.run, 1, "#1/1     15.000 GHz", std::to_string(horn.mesh.size()), row.k0,
                    static_cast<int>(horn.mesh.size()), horn.mesh, &horn.detail, status);
        core.defer_reports = false;
        omp_set_num_threads(saved);
        std::vector<MmDeferredReport> reports = std::move(core.deferred);
        core.deferred.clear();
        if (row.refused_at == 0) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(reports.empty());
            // Only the excited mode's own reflection and the transmission are in the run record: for
            // the fed mode they are part of what balances, for the one below cut-off they exceed it.
            const double seen = std::norm(horn.run.refl_coef[0]) + horn.run.radiated_power[0];
            if (row.order == 1) {
                EXPECT_LT(seen, 1.0);
            } else {
                EXPECT_GT(seen, 1.0 + kPassiveExcess);
            }
            continue;
        }
        EXPECT_EQ(status, 1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].routine, "SCAT_MATRIX");
        EXPECT_EQ(reports[0].text, "The analysis at #1/1 15.000 GHz gives back more power than the horn is fed.");
        std::string lines;
        for (const std::string& line : reports[0].lines) {
            EXPECT_LE(line.size(), 80u) << line;
            lines += line + "\n";
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines, m, std::regex(row.text))) << lines;
        const int at = row.refused_at > 0 ? row.refused_at
                       : m[1].matched     ? std::stoi(m[1].str())
                                          : static_cast<int>(horn.mesh.size());
        EXPECT_GT(std::stod(m[m.size() - 1].str()), 1.0 + kPassiveExcess);
        // The lines of the modules before it, none of it or after it, and no reflection line; every
        // return loss shown is one of a passive horn.
        EXPECT_EQ(shell.progress.size(), static_cast<std::size_t>(at - 1));
        for (const std::string& line : shell.out) {
            EXPECT_EQ(line.find("REFLECTION COEFFICIENT"), std::string::npos) << line;
            EXPECT_GE(std::stod(line.substr(line.size() - 11, 8)), 0.0) << line;
        }
        EXPECT_EQ(horn.run.refl_coef[0], cplx{});
    }
}

// A copper feed of 9.5 mm fed from just above its TE11 cut-off to twice it, into 30 sound slots on
// a flare to 25 mm, or into a smooth flare of 30 steps: the horn is passive, so the real power it
// gives back (reflected and carried to the aperture) is below what the feed brings in, by what the
// walls absorb. That loss falls as
// the walls' surface resistance, the root of 1/sigma: four times the conductivity halves it away
// from cut-off and just above it alike, and perfect walls lose nothing. None of these frequencies is
// refused.
TEST(InteriorScattering, ALossyHornAboveItsFeedsCutOffGivesBackLessThanItIsFed)
{
    const double copper = 5.8e7, kc = 1.841183781 / 0.0095;
    const auto horn_of = [](bool slots, double sigma) {
        HORN_INTERIOR_MESH mesh{guide(0.0095, 0.02, sigma)};
        const double pitch = 0.1 / 30;
        for (int s = 0; s < 30; ++s) {
            const double r = 0.0095 + 0.0155 * s / 30, r_next = 0.0095 + 0.0155 * (s + 1) / 30;
            if (slots) {
                mesh.push_back(step(r, r + 0.0059, 0.8 * pitch, sigma));
                mesh.push_back(step(r + 0.0059, r_next, 0.2 * pitch, sigma));
            } else {
                mesh.push_back(step(r, r_next, pitch, sigma));
            }
        }
        return mesh;
    };
    // The real power given back per unit fed.
    struct Balance {
        int status = -1;
        double real = 0;
    };
    const auto balance = [&](bool slots, double sigma, double k0) {
        ShellCapture shell;
        MM_CORE_MODULE& core = mm_core();
        core.defer_reports = true;
        core.deferred.clear();
        Horn horn(1, 2, horn_of(slots, sigma), 24);
        Balance b;
        b.status = horn.solve(k0);
        core.defer_reports = false;
        core.deferred.clear();
        if (b.status != 0)
            return b;
        const int n_in = horn.run.modes_in[0], n_out = horn.run.modes_out.back();
        const auto s11 = [&](bool te, int k) { return core.TOTAL_S11(te ? k : n_in + k, 0); };
        const auto s21 = [&](bool te, int k) { return core.TOTAL_S21(te ? k : n_out + k, 0); };
        b.real =
            (outgoing_real_power(core.input_phasors, n_in, core.N_PROP_INPUT_TE, core.N_PROP_INPUT_TM, s11, 0) +
             outgoing_real_power(core.output_phasors, n_out, core.N_PROP_APERTURE_TE, core.N_PROP_APERTURE_TM, s21)) /
            core.input_phasors[0].real();
        return b;
    };
    for (const bool slots : {true, false})
        for (const double above : {1.0001, 1.0003, 1.001, 1.0014, 1.003, 1.01, 1.03, 1.1, 1.3, 1.6, 2.0}) {
            SCOPED_TRACE(std::string(slots ? "slots" : "smooth") + " at " + std::to_string(above) +
                         " times the cut-off");
            const double k0 = above * kc;
            const Balance lossless = balance(slots, 1e30, k0), lossy = balance(slots, copper, k0),
                          better = balance(slots, 4 * copper, k0);
            ASSERT_EQ(lossless.status, 0);
            ASSERT_EQ(lossy.status, 0);
            ASSERT_EQ(better.status, 0);
            EXPECT_NEAR(lossless.real, 1.0, 1e-9);
            const double loss = 1.0 - lossy.real, less = 1.0 - better.real;
            EXPECT_GT(less, 0.0);
            EXPECT_LT(less, loss);
            EXPECT_NEAR(loss / less, 2.0, 0.25);
        }
}

TEST(InteriorScattering, SetUpCountsModesPerRegion)
{
    COR_HORN_MM_RUN run;
    run.n_modes = 13;
    run.aperture_radius = 0.015;
    HORN_INTERIOR_MESH mesh = {test::module(0.010, 0.015), test::module(0.015, 0.015, 0.014, 0.004),
                               test::module(0.015, 0.0001), test::module(0.0001, 0.015, 0.02, 0.003)};
    int status = -1;
    SCAT_MATRIX_INIT(0, run, 2, 4, mesh, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.modes_in, (std::vector<int>{8, 13, 13, 1}));
    EXPECT_EQ(run.modes_out, (std::vector<int>{13, 13, 1, 13}));
    EXPECT_EQ(run.modes_stub, (std::vector<int>{0, 1, 0, 1}));  // a gap of 1 mm, a negative gap
    EXPECT_EQ(run.n_modes_max, 13);
    EXPECT_EQ(mode_count(0.015 * (7 - 1e-6) / 13, 0.015, 13), 7);  // just below an integer
    const int n_max = mm_core().N_MAX;
    // A smaller horn keeps the capacity; a new frequency count re-creates the result arrays.
    run.refl_coef.assign(2, cplx(1, 1));
    SCAT_MATRIX_INIT(0, run, 3, 1, {test::module(0.005, 0.006)}, status);
    EXPECT_EQ(mm_core().N_MAX, n_max);
    EXPECT_EQ(run.n_freq_results, 3);
    EXPECT_EQ(run.refl_coef, std::vector<cplx>(3));
    run.mode_m = -1;
    SCAT_MATRIX_INIT(0, run, 3, 1, {test::module(0.005, 0.006)}, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(mm_core().MM_MESSAGE, "Error in finding eigenvalues of circular waveguide");
}

// Zeros of J1' and J1 (Abramowitz & Stegun, table 9.5): the eigenvalues of order 1 of the unit guide.
const std::vector<double> kTe1 = {1.841184,  5.331443,  8.536316,  11.706005, 14.863589, 18.015528, 21.164370,
                                  24.311327, 27.457054, 30.601922, 33.746820, 36.891218, 40.035344};
const std::vector<double> kTm1 = {3.831706,  7.015587,  10.173468, 13.323692, 16.470630, 19.615859, 22.760084,
                                  25.903672, 29.046829, 32.189680, 35.332308, 38.474766, 41.617094};

struct JoinCase {
    const char* name;
    HornModule last;  // radii and the guide after the junction (output shift), metres
    int n_in, n_out, n_stub;
    int narrow;  // what the narrow side carries with the outside joined
};

HornModule with_guide_after(HornModule m, double d)
{
    m.output_shift = d;
    return m;
}

// Joined to the outside, the last junction widening into the aperture guide carries on its narrow
// side, with its slot, every wide mode that comes back to the aperture plane with more than 1e-4 of
// its amplitude, exp(-2 chi d / b) with chi the lesser of the mode's TE and TM eigenvalue (TE for
// order 1): mode j comes back above that while d < ln(1e4) / 2 b / chi_j. Over a 10.2 mm guide the
// 9th, 10th and 11th modes (27.457054, 30.601922, 33.746820) do so below 1.7108, 1.5350 and 1.3920 mm.
TEST(InteriorScattering, JoinedToTheOutsideTheLastJunctionCarriesEveryModeComingBackToTheAperture)
{
    const JoinCase cases[] = {
        {"widening in the aperture plane", test::module(0.010, 0.0102), 10, 11, 0, 11},
        {"widening, 1.39 mm of guide after it", with_guide_after(test::module(0.010, 0.0102), 0.00139), 10, 11, 0, 11},
        {"widening, 1.40 mm of guide after it", with_guide_after(test::module(0.010, 0.0102), 0.00140), 10, 11, 0, 10},
        {"widening from 8 mm, 1.6 mm of guide: the 9th mode comes back, the 10th not",
         with_guide_after(test::module(0.008, 0.0102), 0.0016), 8, 11, 0, 9},
        {"widening, 20 mm of guide after it", with_guide_after(test::module(0.010, 0.0102), 0.020), 10, 11, 0, 10},
        {"narrowing in the aperture plane", test::module(0.0102, 0.010), 11, 10, 0, 11},
        {"equal radii", test::module(0.010, 0.010), 10, 10, 0, 10},
        {"a slot opening in the plane", test::module(0.010, 0.013, 0.010, 0.005), 10, 13, 2, 11},
        {"a slot whose modes cover the wide side's", test::module(0.010, 0.012, 0.010, 0.005), 10, 12, 2, 10},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aperture_join_narrow_count(c.last, c.n_in, c.n_out, c.n_stub, kTe1, kTm1), c.narrow);
    }
}

// SCAT_MATRIX_INIT gives the last module's narrow side that count only where the run joins the
// outside, and the guide before it, one guide with it, the same; nothing needs more capacity.
TEST(InteriorScattering, SetUpGivesTheJoinItsCountsOnlyWhereTheOutsideIsJoined)
{
    COR_HORN_MM_RUN run;
    run.n_modes = 11;
    run.aperture_radius = 0.0102;
    const HORN_INTERIOR_MESH mesh = {with_guide_after(test::module(0.008, 0.010), 0.005), test::module(0.010, 0.0102)};
    int status = -1;
    SCAT_MATRIX_INIT(0, run, 1, 2, mesh, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.modes_in, (std::vector<int>{8, 10}));
    EXPECT_EQ(run.modes_out, (std::vector<int>{10, 11}));
    SCAT_MATRIX_INIT(0, run, 1, 2, mesh, status, true);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.modes_in, (std::vector<int>{8, 11}));
    EXPECT_EQ(run.modes_out, (std::vector<int>{11, 11}));
    EXPECT_EQ(run.n_modes_max, 11);
}

// ---- the star product on its own -----------------------------------------------------------

struct CascadeFixture : test::CascadeCore {
    CascadeFixture() : CascadeCore(6, 7) {}
};

TEST(Cascade, LimitingModules)
{
    CascadeFixture fx;
    MM_CORE_MODULE& c = mm_core();
    const int p = 3, q = 4, r = 4;
    CMatrix b11, b12, b21, b22;
    for (CMatrix* m : {&b11, &b12, &b21, &b22})
        m->resize(2 * fx.n_max, 2 * fx.n_max);
    const auto identity = [](CMatrix& m, int n) {
        for (int i = 0; i < n; ++i)
            m(i, i) = 1.0;
    };
    const auto start = [&] {
        fx.fill(c.TOTAL_S11, p, p);
        fx.fill(c.TOTAL_S12, p, q);
        fx.fill(c.TOTAL_S21, q, p);
        fx.fill(c.TOTAL_S22, q, q);
    };
    // A matched through-connection leaves the cascade as it was.
    start();
    const CMatrix a11 = c.TOTAL_S11, a12 = c.TOTAL_S12, a21 = c.TOTAL_S21, a22 = c.TOTAL_S22;
    identity(b12, q);
    identity(b21, q);
    int status = -1;
    GSM_CASCADE(p, q, r, b11.ref(q, q), b12.ref(q, r), b21.ref(r, q), b22.ref(r, r), status);
    ASSERT_EQ(status, 0);
    double worst = 0;
    for (int j = 0; j < q; ++j)
        for (int i = 0; i < q; ++i) {
            if (i < p && j < p)
                worst = std::max(worst, std::abs(c.TOTAL_S11(i, j) - a11(i, j)));
            if (i < p)
                worst = std::max(worst, std::abs(c.TOTAL_S12(i, j) - a12(i, j)));
            if (j < p)
                worst = std::max(worst, std::abs(c.TOTAL_S21(i, j) - a21(i, j)));
            worst = std::max(worst, std::abs(c.TOTAL_S22(i, j) - a22(i, j)));
        }
    EXPECT_LT(worst, 1e-15);

    // A reflection-free module: S21 = B21·A21, S22 = B21·A22·B12, S11 unchanged.
    start();
    const CMatrix r21 = c.TOTAL_S21, r22 = c.TOTAL_S22, r11 = c.TOTAL_S11;
    fx.fill(b12, q, r);
    fx.fill(b21, r, q);
    GSM_CASCADE(p, q, r, b11.ref(q, q), b12.ref(q, r), b21.ref(r, q), b22.ref(r, r), status);
    worst = 0;
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < r; ++i) {
            cplx want{};
            for (int k = 0; k < q; ++k)
                want += b21(i, k) * r21(k, j);
            worst = std::max(worst, std::abs(c.TOTAL_S21(i, j) - want));
        }
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < r; ++i) {
            cplx want{};
            for (int k = 0; k < q; ++k)
                for (int l = 0; l < q; ++l)
                    want += b21(i, k) * r22(k, l) * b12(l, j);
            worst = std::max(worst, std::abs(c.TOTAL_S22(i, j) - want));
        }
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < p; ++i)
            worst = std::max(worst, std::abs(c.TOTAL_S11(i, j) - r11(i, j)));
    EXPECT_LT(worst, 1e-14);

    // No modes at the junction: nothing passes, S22 = B22.
    start();
    fx.fill(b22, r, r);
    const CMatrix z11 = c.TOTAL_S11;
    GSM_CASCADE(p, 0, r, b11.ref(0, 0), b12.ref(0, r), b21.ref(r, 0), b22.ref(r, r), status);
    ASSERT_EQ(status, 0);
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < r; ++i) {
            EXPECT_EQ(c.TOTAL_S22(i, j), b22(i, j));
            if (i < p) {
                EXPECT_EQ(c.TOTAL_S12(i, j), cplx{});
            }
            if (j < p) {
                EXPECT_EQ(c.TOTAL_S21(i, j), cplx{});
            }
        }
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < p; ++i)
            EXPECT_EQ(c.TOTAL_S11(i, j), z11(i, j));
}

TEST(Cascade, FacingTotalReflectorsAreASingularJunction)
{
    CascadeFixture fx;
    MM_CORE_MODULE& c = mm_core();
    const int q = 3;
    CMatrix b;
    b.resize(2 * fx.n_max, 2 * fx.n_max);
    fx.fill(c.TOTAL_S22, q, q);
    for (int j = 0; j < q; ++j)
        for (int i = 0; i < q; ++i)
            c.TOTAL_S22(i, j) = i == j ? 1.0 : 0.0;
    CMatrix b11 = b;
    for (int i = 0; i < q; ++i)
        b11(i, i) = 1.0;  // I - A22·B11 = 0
    int status = 0;
    GSM_CASCADE(2, q, q, b11.ref(q, q), b.ref(q, q), b.ref(q, q), b.ref(q, q), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(mm_core().MM_MESSAGE, "Singular junction matrix in the cascade");
}

}  // namespace
}  // namespace zoral

namespace zoral {
namespace {

// The module stage runs side by side when the caller has a team, or, when the caller is one thread
// of a sweep's team, with the team's idle threads making modules ahead of its cascade on cores of
// their own; the cascade keeps its order: one thread, four and the helped frequency give the same
// matrices, details and lines bit for bit.
TEST(InteriorScattering, ModulesSideBySideGiveTheSameResultAsOneThread)
{
    struct Outcome {
        std::vector<cplx> s11, s21, detail;
        std::vector<std::string> progress, out;
        int prop_in = 0, prop_out = 0;
    };
    const auto solve_with = [](int threads) {
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        ShellCapture shell;
        Horn horn(1, 2, corrugated(9, 0.010, 0.016, 5.8e7), 12);
        EXPECT_EQ(horn.solve(), 0);
        omp_set_num_threads(saved);
        Outcome o;
        MM_CORE_MODULE& c = mm_core();
        const int p = 2 * horn.run.modes_in[0];
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) {
                o.s11.push_back(c.TOTAL_S11(i, j));
                o.s21.push_back(c.TOTAL_S21(i, j));
            }
        o.detail = horn.detail.module_reflection.data;
        o.progress = shell.progress;
        o.out = shell.out;
        o.prop_in = c.N_PROP_INPUT_TE + c.N_PROP_INPUT_TM;
        o.prop_out = c.N_PROP_APERTURE_TE + c.N_PROP_APERTURE_TM;
        return o;
    };
    const Outcome one = solve_with(1);
    // Inside a sweep's team the caller's thread cascades while three threads that have no
    // frequency left make modules ahead of it, each on its copy of the set-up core. Who makes a
    // module is the threads' race: the frequency is solved again until helpers made some.
    Outcome helped;
    int made_by_helpers = 0;
    for (int attempt = 0; attempt < 5 && made_by_helpers == 0; ++attempt) {
        ShellCapture shell;
        Horn horn(1, 2, corrugated(9, 0.010, 0.016, 5.8e7), 12);
        std::vector<MM_CORE_MODULE> helpers(3, mm_core());
        ModuleHelp help(1);
#pragma omp parallel num_threads(4)
        {
            if (omp_get_thread_num() == 0) {
                mm_core().help = &help;
                EXPECT_EQ(horn.solve(), 0);
                mm_core().help = nullptr;
                help.frequency_ended();
            } else {
                MM_CORE_MODULE& mine = helpers[static_cast<std::size_t>(omp_get_thread_num() - 1)];
                mine.defer_reports = true;
                const MmCoreThreadScope scope(mine);
                help.help(mine);
            }
        }
        made_by_helpers = help.made_by_helpers();
        MM_CORE_MODULE& c = mm_core();
        const int p = 2 * horn.run.modes_in[0];
        helped = Outcome{};
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) {
                helped.s11.push_back(c.TOTAL_S11(i, j));
                helped.s21.push_back(c.TOTAL_S21(i, j));
            }
        helped.detail = horn.detail.module_reflection.data;
        helped.progress = shell.progress;
        helped.out = shell.out;
        helped.prop_in = c.N_PROP_INPUT_TE + c.N_PROP_INPUT_TM;
        helped.prop_out = c.N_PROP_APERTURE_TE + c.N_PROP_APERTURE_TM;
        EXPECT_EQ(helped.s11, one.s11);
    }
    EXPECT_GT(made_by_helpers, 0);
    ASSERT_EQ(one.progress.size(), 18u);
    const std::pair<const char*, Outcome> others[] = {{"four threads", solve_with(4)}, {"helped", helped}};
    for (const auto& [name, o] : others) {
        SCOPED_TRACE(name);
        EXPECT_EQ(o.s11, one.s11);
        EXPECT_EQ(o.s21, one.s21);
        EXPECT_EQ(o.detail, one.detail);
        EXPECT_EQ(o.progress, one.progress);
        EXPECT_EQ(o.out, one.out);
        EXPECT_EQ(o.prop_in, one.prop_in);
        EXPECT_EQ(o.prop_out, one.prop_out);
    }
}

}  // namespace
}  // namespace zoral

namespace zoral {
namespace {

// A module's work that throws, on any thread of the module stage, ends the frequency as its
// failure with the exception's text, or the memory message for std::bad_alloc: the program neither
// ends through std::terminate nor waits for ever for the module. Each way a module is made: on the
// frequency's own thread, side by side on a team of four, and by a thread of a sweep that helps.
TEST(InteriorScattering, AnExceptionInAModuleIsTheFrequencysFailure)
{
    struct Row {
        const char* name;
        int threads;  // the team the frequency has; 0: it is helped by three threads of a sweep
        int module;   // the module whose work throws; 0: every module a helper makes
        bool memory;  // std::bad_alloc, else std::runtime_error("injected")
        std::string message;
    };
    const Row rows[] = {
        {"its own thread", 1, 3, false, "The analysis of module no. 3 failed: injected"},
        {"its own thread, out of memory", 1, 3, true, "Could not allocate memory"},
        {"side by side", 4, 5, false, "The analysis of module no. 5 failed: injected"},
        {"side by side, out of memory", 4, 5, true, "Could not allocate memory"},
        {"a helper", 0, 0, false, "The analysis of module no. <n> failed: injected"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int saved = omp_get_max_threads();
        std::atomic<int> thrown{0};
        scat_module_fault_hook() = [&](int module) {
            const bool helper = row.threads == 0 && omp_get_thread_num() != 0;
            if (row.threads == 0 ? !helper : module != row.module)
                return;
            ++thrown;
            if (row.memory)
                throw std::bad_alloc();
            throw std::runtime_error("injected");
        };
        ShellCapture shell;
        Horn horn(1, 2, corrugated(9, 0.010, 0.016, 5.8e7), 12);
        int status = -1;
        std::string message;
        if (row.threads > 0) {
            omp_set_num_threads(row.threads);
            status = horn.solve();
            message = mm_core().MM_MESSAGE;
            omp_set_num_threads(saved);
        } else {
            // Who makes a module is the threads' race: the frequency is solved again until a helper
            // made one.
            for (int attempt = 0; attempt < 20 && thrown == 0; ++attempt) {
                std::vector<MM_CORE_MODULE> helpers(3, mm_core());
                ModuleHelp help(1);
#pragma omp parallel num_threads(4)
                {
                    if (omp_get_thread_num() == 0) {
                        mm_core().help = &help;
                        status = horn.solve();
                        message = mm_core().MM_MESSAGE;
                        mm_core().help = nullptr;
                        help.frequency_ended();
                    } else {
                        MM_CORE_MODULE& mine = helpers[static_cast<std::size_t>(omp_get_thread_num() - 1)];
                        mine.defer_reports = true;
                        const MmCoreThreadScope scope(mine);
                        help.help(mine);
                    }
                }
            }
            ASSERT_GT(thrown.load(), 0) << "no helper made a module";
            message = std::regex_replace(message, std::regex("module no\\. [0-9]+ "), "module no. <n> ");
        }
        scat_module_fault_hook() = nullptr;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(message, row.message);
        // The frequency stopped at the module: no line for it or after it.
        if (row.module > 0) {
            EXPECT_LT(shell.progress.size(), static_cast<std::size_t>(row.module)) << row.name;
        }
    }
}

// A board whose make throws: the helper that took the module goes on, the module counts as made
// (the frequency's thread does not wait for ever) and the board names the module and the text.
TEST(ModuleHelpBoard, AMakeThatThrowsLeavesItsFailureOnTheBoard)
{
    ModuleHelp help(1);
    ModuleHelp::Board board;
    board.modules = 3;
    board.slots = ModuleHelp::kSlots;
    board.ready.assign(ModuleHelp::kSlots, 0);
    board.make = [](int module, MM_CORE_MODULE&) {
        if (module == 1)
            throw std::runtime_error("injected");
    };
    MM_CORE_MODULE helper_core;
    help.post(board);
#pragma omp parallel num_threads(2)
    {
        if (omp_get_thread_num() == 1) {
            help.help(helper_core);
        } else {
            // The helper takes the first module: the frequency's thread waits for it.
            help.wait_made(board, 1);
            help.cascaded(board, 1, false);
            help.withdraw(board);
            help.frequency_ended();
        }
    }
    EXPECT_EQ(board.failed_module, 1);
    EXPECT_EQ(board.failed_status, -2);
    EXPECT_EQ(board.failure, "The analysis of module no. 1 failed: injected");
}

}  // namespace
}  // namespace zoral
