// Array-excitation genetic algorithm: phase grid, phase encoding round trip, the pattern file of a
// known array, the "STOP" file, and the amplitude-phase layout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "optim/genetic_excitations.h"
#include "util/constants.h"

namespace {

using zoral::two_pi;

// Runs inside a fresh temporary directory, so "STOP" and "pattern.cut" stay out of the way.
struct InTempDir {
    // Taken before the constructor body changes the directory, so the destructor knows where to
    // return.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    explicit InTempDir(const char* name) : dir(std::filesystem::temp_directory_path() / name)
    {
        // Clears whatever an aborted run left under the same name; a stale "STOP" there would cut
        // a later optimisation short.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~InTempDir()
    {
        // Leave the directory before deleting it, since some platforms refuse to remove the
        // current one. The destructor also runs when an ASSERT returns early from a test.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

TEST(GeneticExcitations, PhaseOnlyResultLiesOnTheGridAndReportsEachGeneration)
{
    InTempDir tmp("zoral_ga_exc_grid");
    int calls = 0;
    // Residues: distance of each element phase from pi/2 (on the unit circle).
    zoral::ExcitationResidual residual = [&](int count, int p, const double* e, double*, double* r, int&) {
        ++calls;
        EXPECT_EQ(count, 8);
        for (int i = 0; i < p; ++i)
            r[i] = std::hypot(e[2 * i], e[2 * i + 1] - 1.0);
    };
    // Four (cos, sin) pairs. The start value 9 has modulus 12.7, so the unit-modulus check below
    // passes only if the routine overwrites each pair.
    std::vector<double> exc(8, 9.0);
    int status = -1;
    testing::internal::CaptureStdout();
    zoral::GA_OPTIMISE_EXCITATIONS(0.02, 10, 20, 8, 4, exc.data(), 1, 4, residual, 1, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // The first 10 chromosomes are evaluated once, then 6 in each of the 20 generations: 130
    // calls.
    EXPECT_EQ(calls, 10 + 20 * 6);
    EXPECT_NE(out.find(" Generation #     1 New max. residue :"), std::string::npos);
    for (int e = 0; e < 4; ++e) {
        const double phi = std::atan2(exc[2 * e + 1], exc[2 * e]);
        // Eight bits give 256 levels per turn. atan2 may return a negative phase, which shifts the
        // level by 256 and so leaves it a whole number.
        const double level = phi / two_pi * 256.0;
        EXPECT_NEAR(level, std::round(level), 1e-9);
        EXPECT_NEAR(std::hypot(exc[2 * e], exc[2 * e + 1]), 1.0, 1e-15);
    }
}

TEST(GeneticExcitations, EncodingRoundsToTheNearestLevel)
{
    const int b = 8;
    const double step = two_pi / 256.0;
    // In steps these are 0, -0.5, 255.75, 3.4, 3.6 and -3. The tie at -0.5 goes up to 0, not down
    // to 255; 255.75 rounds to 256 and wraps to 0; -3 wraps to 253.
    const std::vector<double> phases{
        0.0, -step / 2, two_pi - step / 4, 3 * step + 0.4 * step, 3 * step + 0.6 * step, -3 * step};
    const int expected[] = {0, 0, 0, 3, 4, 253};
    std::vector<int> chromosome(phases.size() * b);
    zoral::GA_ENCODE_PHASES(chromosome.data(), phases.data(), static_cast<int>(phases.size()), b);
    std::vector<double> exc(2 * phases.size());
    // Mode 1 writes a (cos, sin) pair per phase, hence two values for each encoded phase.
    zoral::GA_DECODE_EXCITATIONS(chromosome.data(), exc.data(), static_cast<int>(phases.size()), b, 1);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(exc[2 * i], std::cos(expected[i] * step), 1e-15);
        EXPECT_NEAR(exc[2 * i + 1], std::sin(expected[i] * step), 1e-15);
    }
}

// Two in-phase elements half a wavelength apart: |F| = 2 broadside (6.0206 dB), 0 at endfire.
TEST(GeneticExcitations, PatternFileOfTwoInPhaseElements)
{
    InTempDir tmp("zoral_ga_exc_pattern");
    const int b = 4;
    // All-zero bits decode to phase 0, which puts the elements in phase.
    std::vector<int> population(2 * 2 * b, 0);
    int status = -1;
    zoral::GA_WRITE_ARRAY_PATTERN(2, population.data(), 2 * b, 7, 2, b, status);
    ASSERT_EQ(status, 0);
    std::ifstream in("pattern.cut");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Two header lines, then 181 angles from -90 to 90 degrees in steps of one; index 2 + 90 is
    // therefore broadside.
    ASSERT_EQ(lines.size(), 183u);
    EXPECT_EQ(lines[0], " p= 7, m=0.1, dx=0.5, nch= 2 ch= 4");
    EXPECT_EQ(lines[1], " -90.  1.  181  0.  3  1  3");
    double re = 0, im = 0, db = 0;
    ASSERT_EQ(std::sscanf(lines[2 + 90].c_str(), "%lf %lf %lf", &re, &im, &db), 3);
    EXPECT_NEAR(re, 2.0, 1e-10);
    EXPECT_NEAR(db, 10 * std::log10(4.0), 1e-9);
    EXPECT_EQ(lines[2 + 90].substr(lines[2 + 90].size() - 4), "  0.");
    // Here the half-wave spacing puts the elements half a turn apart, so 1 + (-1) cancels. The dB
    // value is left unchecked because the logarithm of a near-zero field is dominated by rounding.
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "%lf %lf %lf", &re, &im, &db), 3);  // -90 degrees
    EXPECT_NEAR(std::hypot(re, im), 0.0, 1e-9);
}

TEST(GeneticExcitations, StopFileEndsAfterTheFirstGeneration)
{
    InTempDir tmp("zoral_ga_exc_stop");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // optimiser starts.
    std::ofstream("STOP").put('\n');
    int calls = 0;
    zoral::ExcitationResidual residual = [&](int, int p, const double* e, double*, double* r, int&) {
        ++calls;
        for (int i = 0; i < p; ++i)
            r[i] = e[0];
    };
    std::vector<double> exc(4);
    int status = -1;
    testing::internal::CaptureStdout();
    zoral::GA_OPTIMISE_EXCITATIONS(0.01, 8, 50, 6, 2, exc.data(), 1, 1, residual, 3, status);
    testing::internal::GetCapturedStdout();
    // 8 initial evaluations plus 6 for one generation; all 50 generations would take 308.
    EXPECT_EQ(calls, 8 + 6);
}

TEST(GeneticExcitations, AmplitudePhaseLayoutAndRefusals)
{
    // q = 3 genes: one element (amplitude gene 1, phase gene 2); gene 3 and value 3 stay unused.
    const int b = 4;
    // The bits run from most to least significant: 1000 is 8, amplitude 0.5, and 0100 is 4, a
    // quarter turn. The decoded pair is 0.5 (cos 90, sin 90) = (0, 0.5).
    std::vector<int> chromosome{1, 0, 0, 0, /* 8/16 */ 0, 1, 0, 0, /* 4/16 of a turn */ 1, 1, 1, 1};
    std::vector<double> exc{7, 7, 7};
    zoral::GA_DECODE_EXCITATIONS(chromosome.data(), exc.data(), 3, b, 0);
    EXPECT_NEAR(exc[0], 0.0, 1e-15);
    EXPECT_NEAR(exc[1], 0.5, 1e-15);
    EXPECT_EQ(exc[2], 7.0);

    // Fails the test if called at all: bad arguments must be refused before the first evaluation.
    zoral::ExcitationResidual none = [](int, int, const double*, double*, double*, int&) { ADD_FAILURE(); };
    for (int mode : {2, -1}) {
        int status = 0;
        zoral::GA_OPTIMISE_EXCITATIONS(0.01, 8, 5, 6, 2, exc.data(), mode, 1, none, 1, status);
        EXPECT_EQ(status, 1);
    }
    int status = 0;
    // Mode 1 is valid here, so the refusal comes from the population of 3.
    zoral::GA_OPTIMISE_EXCITATIONS(0.01, 3, 5, 6, 2, exc.data(), 1, 1, none, 1, status);
    EXPECT_EQ(status, 1);
}

}  // namespace
