// plot_field_test.cpp — the field inside analysed horns against physics: a uniform guide carries
// the TE11 pattern unchanged along its length, and on the example horn the power flowing towards
// the aperture is the same at every junction and equals the input power less the reflected power.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/obj_plot.h"
#include "class/plot/plot_output.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/source.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"

namespace zoral {
namespace {

namespace fs = std::filesystem;

class FieldInHornTest : public test::ClassModuleTest {
protected:
    FieldInHornTest() : ClassModuleTest("zoral_plot_field_") {}
    void SetUp() override
    {
        ClassModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        source_reset_for_tests();
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        if (!previous_.empty())
            fs::current_path(previous_);
        ClassModuleTest::TearDown();
    }
    // Analyses `name` and solves its horn at frequency 1.
    HornFieldSolution solve(const std::string& objects, const std::string& name)
    {
        read_objects(objects);
        const std::string said = reports([&] { OM_OBJECT(name, "get_modes"); });
        EXPECT_FALSE(lsi().error_seen) << said;
        HornFieldSolution s;
        std::string failure;
        int st = 0;
        const std::string solved =
            reports([&] { cor_horn_field_solution(source_instance(number(name)), 1, s, failure, st); });
        EXPECT_EQ(st, 0) << solved;
        return s;
    }
    fs::path previous_;
};

// A lossless 40 mm guide of 10 mm radius at 15 GHz: only TE11 propagates.
const std::string kGuide =
    "f1 frequency (frequency_list : sequence(15 GHz))\n"
    "wg circular_waveguide_section (radius : 10 mm, length : 40 mm, conductivity : 1e15 S/m)\n"
    "g1 corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(wg), exterior_analysis : off)\n";

TEST_F(FieldInHornTest, UniformGuideCarriesTheTE11Pattern)
{
    const HornFieldSolution s = solve(kGuide, "g1");
    ASSERT_FALSE(s.mesh.empty());
    const double a = 0.01, chi = 1.8411837813406593;
    const int last = static_cast<int>(s.mesh.size());
    auto mag = [&](int j, double rho, double phi, double z) {
        const std::array<cplx, 3> e = horn_field_at(s, j, rho, phi, z);
        return std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]));
    };
    const double centre = mag(0, 0.0, pi / 2, 0.0);
    ASSERT_GT(centre, 0.0);
    for (int j : {0, last}) {
        const double z0 = j == 0 ? 0.0 : -s.mesh.back().output_shift;
        for (double rho : {0.0, 0.002, 0.005, 0.008, 0.0095}) {
            SCOPED_TRACE("region " + std::to_string(j) + ", rho " + std::to_string(rho));
            const double x = chi * std::max(rho, 1e-6) / a;
            // x polarised: across the y axis E is azimuthal (J1'), across the x axis radial (J1/x).
            EXPECT_NEAR(mag(j, rho, pi / 2, z0) / centre, 2.0 * std::abs(BESSEL_J_DERIV(1, x)), 1e-6);
            EXPECT_NEAR(mag(j, rho, pi, z0) / centre, 2.0 * std::abs(bessel_j(1, x) / x), 1e-6);
            // Only the forward TE11 travels: the magnitude does not change along the guide.
            for (double dz : {0.001, 0.004})
                EXPECT_NEAR(mag(j, rho, pi / 2, z0 + dz) / centre, mag(j, rho, pi / 2, z0) / centre, 1e-6);
        }
    }
    EXPECT_NEAR(horn_region_power(s, 0), 1.0, 1e-9);
    EXPECT_NEAR(horn_region_power(s, last), 1.0, 1e-6);
}

// The stored results of the run are not touched by a plot of the field.
// A failed field plot is reported by the plot entry with the reason the field routine gave, on
// behalf of the analysis: a frequency index beyond the frequency object's fails in its wavenumber.
// Errors are demoted, as during an optimisation, so that every report of the chain is shown and not
// only the first of the command.
TEST_F(FieldInHornTest, AFailedPlotIsReportedWithTheFieldRoutinesReason)
{
    read_objects(kGuide);
    ASSERT_FALSE(lsi().error_seen);
    const bool ogl = plot_request_flags().ogl;
    plot_request_flags().ogl = true;
    SourcePlotSettings settings;
    int st = 0;
    KAV_LSI_DEMOTE_ON();
    const std::string said = reports([&] { MODE_MATCHING_FIELD_PLOT({number("g1")}, settings, 9, st); });
    KAV_LSI_DEMOTE_OFF();
    plot_request_flags().ogl = ogl;
    EXPECT_EQ(st, 1);
    EXPECT_EQ(said,
              " Calculating the field inside the horn. This may take a while.\n"
              " WARNING: Message from object f1\n"
              " Invalid frequency index.\n"
              " \n"
              " WARNING: Message from object g1\n"
              " Invalid frequency index.\n"
              " \n"
              " WARNING: Message from object g1\n"
              " Invalid frequency index.\n"
              " \n");
}

TEST_F(FieldInHornTest, PlottingLeavesTheStoredRunAsItWas)
{
    solve(kGuide, "g1");
    const COR_HORN_MM_RUN& run = *cor_horn_mm_run(source_instance(number("g1")));
    EXPECT_EQ(run.n_freq_results, 1);
    EXPECT_GT(run.aperture_radius, 0.0);
}

// The geometry of an unchanged analysis is meshed once; a change of its horn meshes again.
TEST_F(FieldInHornTest, GeometryPlotMeshesAnUnchangedAnalysisOnce)
{
    read_objects(kGuide);
    const int before = cor_horn_geometry_mesh_builds();
    int st = 0;
    COR_HORN_MODE_MATCHING_PLOT(number("g1"), true, true, st);
    EXPECT_EQ(st, 0);
    COR_HORN_MODE_MATCHING_PLOT(number("g1"), true, false, st);
    EXPECT_EQ(cor_horn_geometry_mesh_builds(), before + 1);
    reports([&] { OM_OBJECT("wg", "set ( length : 50 mm )"); });
    COR_HORN_MODE_MATCHING_PLOT(number("g1"), true, false, st);
    EXPECT_EQ(cor_horn_geometry_mesh_builds(), before + 2);
    reports([&] { COR_HORN_MODE_MATCHING_PLOT(number("wg"), true, false, st); });
    EXPECT_EQ(st, 1) << "a horn section is no analysis";
}

TEST_F(FieldInHornTest, SubreflectorTestBeforeAndAfterAnAnalysis)
{
    read_objects(kGuide);
    int st = 0;
    EXPECT_EQ(COR_HORN_MODE_MATCHING_SUB_INCLUDED(number("g1"), st), 0);  // no analysis yet
    EXPECT_EQ(st, 0);
    reports([&] { EXPECT_EQ(COR_HORN_MODE_MATCHING_SUB_INCLUDED(number("wg"), st), 0); });
    EXPECT_EQ(st, 1) << "a horn section is no analysis";
    reports([&] { OM_OBJECT("g1", "get_modes"); });
    EXPECT_EQ(COR_HORN_MODE_MATCHING_SUB_INCLUDED(number("g1"), st), 0);  // a guide without subreflector
    EXPECT_EQ(st, 0);
}

std::string example_objects(const std::string& conductivity)
{
    // The example horn's objects, written as an object file would hold them.
    return "f15 frequency (frequency_list : sequence(15 GHz))\n"
           "feed circular_waveguide_section (radius : 9.5 mm, length : 20 mm, conductivity : " +
           conductivity +
           ")\n"
           "mc_profile linear_profile (input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm)\n"
           "converter single_depth_mode_converter (profile : ref(mc_profile), design_frequency : 15 GHz, "
           "output_frequency : 15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6, "
           "mode_converter_type : variable_depth_slots, width_to_pitch_ratio : 0.8, conductivity : " +
           conductivity +
           ")\n"
           "flare_profile linear_profile (input_radius : 10.5 mm, output_radius : 25 mm, length : 100 mm)\n"
           "flare single_depth_corrugated_section (profile : ref(flare_profile), start_depth : 5.9 mm, "
           "end_depth : 5.3 mm, number_of_slots : 30, width_to_pitch_ratio : 0.8, conductivity : " +
           conductivity +
           ")\n"
           "outside piecewise_linear_exterior (length_unit : mm, snap_to_aperture : on, "
           "nodes : table(0 33 -100 21 -145 21))\n"
           "horn combined_horn_section (horn_sections : sequence(ref(feed), ref(converter), ref(flare)), "
           "horn_exterior : ref(outside))\n"
           "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on)\n";
}

TEST_F(FieldInHornTest, ExampleHornConservesPowerAlongItsLength)
{
    const HornFieldSolution s = solve(example_objects("1e15 S/m"), "horn1");  // lossless walls
    const int n = static_cast<int>(s.mesh.size());
    ASSERT_GT(n, 10);
    // Input power 1 less what returns: the feed guide carries TE11 alone, and the get_modes run
    // found the same reflection coefficient on its own.
    const double input = horn_region_power(s, 0);
    const cplx gamma = cor_horn_mm_run(source_instance(number("horn1")))->refl_coef[0];
    EXPECT_NEAR(input, 1.0 - std::norm(s.b[0][0]), 1e-9);
    EXPECT_NEAR(input, 1.0 - std::norm(gamma), 1e-4);
    EXPECT_GT(input, 0.9);
    for (int j = 1; j <= n; ++j) {
        SCOPED_TRACE("region " + std::to_string(j));
        EXPECT_NEAR(horn_region_power(s, j) / input, 1.0, 1e-3);
    }
}

// A lossless 10 mm guide widening to 10.2 mm in its aperture plane, the outside solved: the field
// inside is solved with the modes the analysis joined to the outside, and the power the input takes
// flows through to the aperture.
TEST_F(FieldInHornTest, AJunctionInTheAperturePlaneCarriesThePowerItTakesToTheAperture)
{
    const HornFieldSolution s = solve(
        "f15 frequency (frequency_list : sequence(15 GHz))\n"
        "feed circular_waveguide_section (radius : 10 mm, length : 20 mm, conductivity : 1e15 S/m)\n"
        "step section_step (input_radius : 10 mm, output_radius : 10.2 mm, l1 : 5 mm, l2 : 0 mm, "
        "conductivity : 1e15 S/m)\n"
        "outside piecewise_linear_exterior (length_unit : mm, snap_to_aperture : on, "
        "nodes : table(0 16 -40 16))\n"
        "horn combined_horn_section (horn_sections : sequence(ref(feed), ref(step)), "
        "horn_exterior : ref(outside))\n"
        "horn1 corrugated_horn_mode_matching (frequency : ref(f15), horn : ref(horn), exterior_analysis : on)\n",
        "horn1");
    ASSERT_EQ(s.mesh.size(), 1u);
    const COR_HORN_MM_RUN& run = *cor_horn_mm_run(source_instance(number("horn1")));
    ASSERT_EQ(s.counts.size(), 2u);
    EXPECT_EQ(s.counts[0], run.modes_in[0]);
    EXPECT_EQ(s.counts[0], s.counts[1]);  // every aperture mode reaches the guide before the junction
    EXPECT_EQ(s.counts[1], run.modes_out[0]);
    const double input = horn_region_power(s, 0);
    EXPECT_GT(input, 0.9);
    EXPECT_LE(input, 1.0 + 1e-9);
    EXPECT_NEAR(horn_region_power(s, 1) / input, 1.0, 1e-3);
}

}  // namespace
}  // namespace zoral
