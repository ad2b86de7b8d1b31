// get_modes_output_test.cpp — the pieces of a get_modes run that need no objects: frequency texts,
// phi planes, co/cross-polar cuts, the filing of beam parameters and the output blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"

namespace {

using zoral::COR_HORN_MM_RUN;
using zoral::cplx;

// Degrees to radians (pi / 180): a run's rotation and the phi of a cut go in as radians, while
// PHI_PLANE_ANGLES answers in degrees.
constexpr double kRad = 0.017453292519943295;

struct FrequencyTextCase {
    double hertz;
    const char* text;
};
constexpr FrequencyTextCase kFrequencyTexts[] = {
    {12.5e9, "12.500 GHz"},
    {750e6, "750.00 MHz"},
    {2.5e3, "2.5000 KHz"},
    {8e9, "8.0000 GHz"},
    {1e9, "1000.0 MHz"},  // exactly 1 GHz is not above 1: shown in MHz
    {299792458.0 * 1.8411837813 / (2 * 3.141592653589793 * 0.01), "8.7849 GHz"},  // TE11 cut-off of r = 10 mm
};

// Five significant digits are kept, trailing zeros included, so the number of decimals follows the
// size of the value: 12.5e9 Hz gives 12.500, 8e9 Hz gives 8.0000.
TEST(GetModesText, FrequencyInGeneralNotationWithFiveDigits)
{
    for (const FrequencyTextCase& c : kFrequencyTexts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zoral::get_modes_frequency_text(c.hertz), c.text);
    }
    // The optional second argument is appended directly after the unit and leaves the number as it
    // was.
    EXPECT_EQ(zoral::get_modes_frequency_text(8e9, "."), "8.0000 GHz.");
}

// The return loss is -20 log10 of the magnitude, so 0.1 gives 20 dB. A zero would give infinity
// and 1e-30 would give 600 dB; both stop at 400 dB, the value of a magnitude of 1e-20. The last
// argument sets the decimals, and the number is right-aligned, so 400.00 gets one more leading
// space than 400.000.
TEST(GetModesText, ExteriorLineFloorsAVanishingReflection)
{
    const std::string label = "#2/3     10.000 GHz ";
    EXPECT_EQ(zoral::get_modes_exterior_line(label, "12", 0.1, 3), label + "     12/12+ext      20.000 dB");
    EXPECT_EQ(zoral::get_modes_exterior_line(label, "12", 0.0, 3), label + "     12/12+ext     400.000 dB");
    EXPECT_EQ(zoral::get_modes_exterior_line(label, "12", cplx(0.0, 1e-30), 2),
              label + "     12/12+ext      400.00 dB");
}

// Builds a run with just its excitation set. Type 1 is TM and 2 is TE; polarisation 1 to 4 is
// linear x, linear y, right-hand and left-hand circular. The defaults suit TE11 linear_x: a
// rotation of -90 degrees and a zero ratio, which adds no second linear component.
COR_HORN_MM_RUN excitation(int m, int n, int type, int polarisation, double rotation_deg = -90.0, cplx ratio = {})
{
    COR_HORN_MM_RUN run;
    run.mode_m = m;
    run.mode_n = n;
    run.mode_type = type;
    run.polarisation = polarisation;
    run.mode_rotation = rotation_deg * kRad;
    run.polarisation_ratio = ratio;
    return run;
}

struct PlaneCase {
    const char* mode;
    COR_HORN_MM_RUN run;
    std::vector<double> planes;
};

// Linear TE11 gets 0, 45 and 90 degrees whatever its rotation, and circular TE11 or a mode with m
// = 0 gets plane 0 alone. The other modes get their rotation and a second plane 90/m degrees
// further on: TE21 at 30 gives 30 + 45 = 75, TM11 at 10 gives 100.
TEST(GetModesPlanes, PlanesFollowTheExcitingMode)
{
    const PlaneCase cases[] = {
        {"TE11 linear_x", excitation(1, 1, 2, 1), {0, 45, 90}},
        {"TE11 linear_y", excitation(1, 1, 2, 2, 0.0), {0, 45, 90}},
        {"TE11 rhc", excitation(1, 1, 2, 3), {0}},
        {"TE11 lhc", excitation(1, 1, 2, 4), {0}},
        {"TE21 rotated 30", excitation(2, 1, 2, 1, 30.0), {30, 75}},
        {"TM01 rotated 30", excitation(0, 1, 1, 1, 30.0), {0}},
        {"TE01", excitation(0, 1, 2, 1, 0.0), {0}},
        {"TM11 rotated 10", excitation(1, 1, 1, 1, 10.0), {10, 100}},
        {"TE31", excitation(3, 1, 2, 1, 0.0), {0, 30}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::vector<double> got = zoral::PHI_PLANE_ANGLES(c.run);
        // The count and the list come from separate functions and must agree. Both size checks are
        // fatal because the loop below indexes the expected planes by the length of the result.
        ASSERT_EQ(zoral::PHI_PLANE_COUNT(c.run), static_cast<int>(c.planes.size()));
        ASSERT_EQ(got.size(), c.planes.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.planes[i], 1e-9);
    }
}

// One theta point with pattern functions e1, e2: the cut's (co, cross) at plane phi (degrees).
std::pair<cplx, cplx> cut_of(const COR_HORN_MM_RUN& run, cplx e1, cplx e2, double phi_deg)
{
    // Sine and cosine of theta = 30 degrees. The expected cuts do not depend on theta.
    const double s = 0.5, c = std::sqrt(0.75);
    const cplx e[3] = {e1, e2, cplx(7.0, 7.0)};  // the third row must not leak into the cut
    // Filled with nines so that an element the call fails to write shows up; the third must come
    // back as zero.
    cplx p[3] = {cplx(9.0), cplx(9.0), cplx(9.0)};
    zoral::CO_CROSS_CUT(run, 1, &s, &c, phi_deg * kRad, e, p);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(p[2], cplx{});
    return {p[0], p[1]};
}

struct CutCase {
    const char* name;
    COR_HORN_MM_RUN run;
    cplx e1, e2;
    double phi;
    cplx co, cross;
};

// For linear_x without a ratio, co is e1 cos^2(phi) + e2 sin^2(phi) and cross is (e1 - e2)
// sin(phi) cos(phi), which leaves e1 at 0, e2 at 90 and the half sum and half difference at 45
// degrees. With m = 0 the plane does not matter: TM passes e1 and TE passes e2.
TEST(GetModesCut, CoAndCrossPolarComponents)
{
    // Share of each linear component when the ratio is 1: dividing by sqrt(1 + 1) keeps the total
    // power at one.
    const double r2 = 1.0 / std::sqrt(2.0);
    const cplx e1(0.8, 0.1), e2(0.3, -0.4);
    const CutCase cases[] = {
        {"rhc unit pattern", excitation(1, 1, 2, 3), 1.0, 1.0, 0.0, 1.0, 0.0},
        {"lhc unit pattern", excitation(1, 1, 2, 4), 1.0, 1.0, 0.0, 1.0, 0.0},
        {"linear_x at phi 0 is the E-plane", excitation(1, 1, 2, 1), e1, e2, 0.0, e1, 0.0},
        {"linear_x at phi 90 is the H-plane", excitation(1, 1, 2, 1), e1, e2, 90.0, e2, 0.0},
        {"linear_x, ratio 1, mixes x and y", excitation(1, 1, 2, 1, -90.0, 1.0), e1, e2, 0.0, e1 * r2, e2 * r2},
        {"linear_y at phi 90 is the E-plane", excitation(1, 1, 2, 2, 0.0), e1, e2, 90.0, e1, 0.0},
        // Ludwig's third definition: the cross-polar level at 45 degrees is (E - H)/2.
        {"linear_x at 45 degrees", excitation(1, 1, 2, 1), e1, e2, 45.0, (e1 + e2) * 0.5, (e1 - e2) * 0.5},
        {"balanced pattern has no cross-polar", excitation(1, 1, 2, 1), e1, e1, 45.0, e1, 0.0},
        {"TM01 any plane", excitation(0, 1, 1, 1, 30.0), e1, e2, 77.0, e1, 0.0},
        {"TE01 any plane", excitation(0, 1, 2, 1, 0.0), e1, e2, 12.0, e2, 0.0},
        {"TE21 in its principal plane", excitation(2, 1, 2, 1, 30.0), e1, e2, 30.0, e2, 0.0},
        {"TE21 halfway between planes", excitation(2, 1, 2, 1, 30.0), e1, e2, 75.0, e1, 0.0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [co, cross] = cut_of(c.run, c.e1, c.e2, c.phi);
        // The magnitude of the complex difference checks real and imaginary parts together, so a
        // wrong phase fails too.
        EXPECT_NEAR(std::abs(co - c.co), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(cross - c.cross), 0.0, 1e-12);
    }
}

TEST(GetModesCut, CircularPolarisationKeepsPowerOfTheTwoLinearComponents)
{
    // Any plane: |co|^2 + |cross|^2 equals |E_theta|^2 + |E_phi|^2 of the plane.
    const cplx e1(0.8, 0.1), e2(0.3, -0.4);
    for (int pol : {3, 4})
        for (double phi : {0.0, 30.0, 45.0, 90.0, 135.0}) {
            const auto [co, cross] = cut_of(excitation(1, 1, 2, pol), e1, e2, phi);
            // With these values the norms are 0.65 and 0.25, so the sum has to be 0.45 in each
            // plane and for both hands.
            EXPECT_NEAR(std::norm(co) + std::norm(cross), 0.5 * (std::norm(e1) + std::norm(e2)), 1e-12);
        }
}

TEST(GetModesBeam, FundamentalModeFilesTheMiddlePlane)
{
    COR_HORN_MM_RUN run = excitation(1, 1, 2, 1);
    run.aperture_radius = 0.02;
    run.n_modes = 5;
    zoral::GetModesOutput out;
    // Starts at -1 so that the zero checked below must have been written by the call.
    int status = -1;
    // Two frequencies and three planes, matching the plane count of linear TE11.
    zoral::OUTPUT_STORAGE_ALLOC(run, 2, 3, 4, true, out, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out.detail.mode_conversion.size(), 3u * 4 * 2);
    EXPECT_EQ(out.detail.aperture_amplitudes.size(), 5u * 2 * 2);
    const double k = 300.0;
    for (int p = 0; p < 3; ++p) {
        zoral::BeamCut cut;
        // An amplitude, not decibels: its square enters the efficiency and 20 log10 of it the
        // directivity.
        cut.on_axis = 10.0 * (p + 1);  // directivity 20, 26.02, 29.54 dB: only plane 2 counts
        cut.level[0] = 1.0;
        // Slot 1 holds the cross-polar peak. It is filed relative to the axial directivity: -5 -
        // 26.02 = -31.02 dB.
        cut.level[1] = -5.0;
        cut.direction[1] = 40.0 + p;
        for (int l = 0; l < zoral::kBeamLevels; ++l) {
            // Each plane and level gets its own number, so a mixed-up index is noticed: plane 2,
            // level 6 must read back as 26.
            cut.width[l] = 10.0 * p + l;
            cut.centre[l] = -0.001 * l;
        }
        zoral::STORE_BEAM_PARAMETERS(run, p, 1, k, cut, out.beam, status);
        ASSERT_EQ(status, 0);
    }
    EXPECT_NEAR(out.beam.on_axis_directivity[1], 20.0 * std::log10(20.0), 1e-12);
    // 400 / 36 is about 11.1; the made-up input exceeds one and is filed without clamping.
    EXPECT_NEAR(out.beam.efficiency[1], 400.0 / (6.0 * 6.0), 1e-12);  // e^2 / (ka)^2, ka = 6
    EXPECT_NEAR(out.beam.cx_max_level[1], -5.0 - 20.0 * std::log10(20.0), 1e-12);
    EXPECT_EQ(out.beam.cx_max_direction[1], 41.0);
    EXPECT_EQ(out.beam.on_axis_directivity[0], 0.0);  // frequency 1 not filed
    EXPECT_EQ(out.beam.beam_width[out.beam.at(2, 6, 1)], 26.0);
    EXPECT_EQ(out.beam.phase_centre[out.beam.at(0, 3, 1)], -0.003);
    // The track arrays belong to the other modes and stay unallocated for TE11.
    EXPECT_TRUE(out.beam.track_level.empty());
}

TEST(GetModesBeam, OtherModesFileTrackLobesPerPlane)
{
    COR_HORN_MM_RUN run = excitation(2, 1, 2, 1, 30.0);
    run.n_modes = 3;
    zoral::GetModesOutput out;
    int status = -1;
    zoral::OUTPUT_STORAGE_ALLOC(run, 3, 2, 5, true, out, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(out.beam.efficiency.empty());
    EXPECT_TRUE(out.detail.mode_conversion.empty());  // module transmissions are TE11's only
    zoral::BeamCut cut;
    // Here slot 0, the co-polar peak, is what gets filed, and its level is stored unchanged.
    cut.level[0] = -1.5;
    cut.direction[0] = 22.0;
    zoral::STORE_BEAM_PARAMETERS(run, 1, 2, 100.0, cut, out.beam, status);
    // The plane runs fastest: plane 1 of 2 at frequency 2 is element 5, the last of the 2 x 3
    // entries.
    EXPECT_EQ(out.beam.track_level[1 + 2 * 2], -1.5);
    EXPECT_EQ(out.beam.track_direction[1 + 2 * 2], 22.0);

    // Allocating again into the same output with detail off must leave the detail block disabled
    // and empty, whatever the earlier call put there.
    zoral::OUTPUT_STORAGE_ALLOC(run, 3, 2, 5, false, out, status);
    EXPECT_FALSE(out.detail.enabled);
    EXPECT_TRUE(out.detail.module_reflection.empty());
}

}  // namespace

namespace {

// Powers are zeroed in place rather than erased, so the list keeps its length and each remaining
// power stays at its frequency's index.
TEST(GetModesPower, FrequenciesOutsideTheSubsetLoseTheirOldPower)
{
    COR_HORN_MM_RUN run;
    run.radiated_power = {1.0, 2.0, 3.0, 4.0};
    zoral::GetModesRequest request;
    zoral::get_modes_forget_unanalysed_power(request, run);  // no subset: every frequency is analysed
    EXPECT_EQ(run.radiated_power, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    request.freq_sub_set_active = true;
    request.freq_sub_set = {false, true, false};  // shorter than the frequency count: 4 is out too
    zoral::get_modes_forget_unanalysed_power(request, run);
    EXPECT_EQ(run.radiated_power, (std::vector<double>{0.0, 2.0, 0.0, 0.0}));
}

}  // namespace
