// The horn_section class module through the object manager: objects read from an object file,
// their echo lines, interior meshes and exported files read back with OpenCASCADE.
#include <gtest/gtest.h>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "class/horn_section/horn_section.h"
#include "class/horn_section/tolerance_limits.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "horn_section_fixture.h"
#include "mesh_builder.h"
#include "util/constants.h"

namespace {

using namespace zoral;
namespace fs = std::filesystem;
using zoral::test::axial_length;

constexpr double kSigma = 5.8e7;
const double pi = std::acos(-1.0);

// Horn sections read from text; their exported files are measured with OpenCASCADE.
class HornSectionModule : public zoral::test::HornSectionTest {
protected:
    HornSectionModule() : HornSectionTest("zoral_horn_section_") {}

    double exported_area(const std::string& name, int mode)
    {
        const fs::path file = dir_ / (name + (mode == 1 ? ".stp" : ".igs"));
        int status = 7;
        last_reports_ =
            captured([&] { horn_section_export_file(number(name), mode, true, file.string(), 1e-5, status); });
        EXPECT_EQ(status, 0) << last_reports_;
        TopoDS_Shape shape;
        if (mode == 1) {
            STEPControl_Reader r;
            EXPECT_EQ(r.ReadFile(file.c_str()), IFSelect_RetDone);
            r.TransferRoots();
            shape = r.OneShape();
        } else {
            IGESControl_Reader r;
            EXPECT_EQ(r.ReadFile(file.c_str()), IFSelect_RetDone);
            r.TransferRoots();
            shape = r.OneShape();
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shape, props);
        return props.Mass();
    }
};

const std::string kWaveguide =
    "cw1 circular_waveguide_section\n(\n radius : 10 mm,\n length : 50 mm,\n"
    " conductivity : 5.8e7 S/m\n)\n";
const std::string kCone =
    "lp linear_profile\n(\n input_radius : 10 mm,\n output_radius : 50 mm,\n length : 200 mm\n)\n";

TEST_F(HornSectionModule, WaveguideEchoesItsValuesAndMeshesIntoOneModule)
{
    read_objects(kWaveguide);
    EXPECT_TRUE(complete("cw1"));
    const std::string out = out_file();
    for (const char* line :
         {" Waveguide radius    :    10.0000     mm\n", "  and in SI units    :   0.100000E-01 meter\n",
          " Waveguide length    :    50.0000     mm\n", "  and in SI units    :   0.500000E-01 meter\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    int status = 7;
    const InteriorMesh m = mesh_of("cw1", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_EQ(m.modules(), 1);
    const double expected[kMeshRows] = {0.01, 0, 0.01, 0, 0.05, 0, 1, 1, 1, kSigma};
    for (int r = 1; r <= kMeshRows; ++r)
        EXPECT_NEAR(m(r, 1), expected[r - 1], 1e-15) << "row " << r;
    int st = 0;
    EXPECT_NEAR(HORN_SECTION_LENGTH(number("cw1"), st), 0.05, 1e-15);
}

TEST_F(HornSectionModule, DeletedSectionLeavesTheTable)
{
    read_objects(kWaveguide);
    ASSERT_GT(number("cw1"), 0);
    captured([] { OM_DELETE_OBJECT("cw1"); });
    EXPECT_EQ(number("cw1"), 0);
    EXPECT_NE(out_file().find("Object deleted"), std::string::npos);
    read_objects(kWaveguide);  // the name and a slot are free again
    EXPECT_TRUE(complete("cw1"));
}

TEST_F(HornSectionModule, RefusedValuesLeaveTheObjectIncomplete)
{
    struct Case {
        const char* name;
        std::string text;
        const char* report;
    };
    const Case cases[] = {
        {"zero radius",
         "a circular_waveguide_section\n(\n radius : 0 mm,\n length : 50 mm,\n conductivity : 1 S/m\n)\n",
         "The waveguide radius must be positive."},
        {"thin dielectric",
         "a circular_waveguide_section\n(\n radius : 1 mm,\n length : 5 mm,\n dielectric_constant : 0.5,\n"
         " conductivity : 1 S/m\n)\n",
         "The dielectric constant must be larger than or equal to one"},
        {"no conductivity", "a circular_waveguide_section\n(\n radius : 1 mm,\n length : 5 mm\n)\n", nullptr},
        {"lossy wall", "a section_step\n(\n input_radius : 1 mm,\n output_radius : 2 mm,\n conductivity : -1 S/m\n)\n",
         "The conductivity must be positive"},
        {"negative l1",
         "a section_step\n(\n input_radius : 1 mm,\n output_radius : 2 mm,\n l1 : -1e-9 m,\n"
         " conductivity : 1 S/m\n)\n",
         "The length must be non-negative."},
        {"list mismatch",
         "a corrugation_list\n(\n length_unit : mm,\n corrugations : table(10 0 12 0 1 2 1 1 1,\n"
         " 12.00024 0 15 0 0 1 1 1 1),\n conductivity : 1 S/m\n)\n",
         "Error in corrugation number 2:\n The input radius of a section must match the output radius of the prev. "
         "section"},
        {"list row of eight",
         "a corrugation_list\n(\n corrugations : table(10 0 12 0 1 2 1 1),\n conductivity : 1 S/m\n)\n",
         "Incorrect number of elements in table!"},
        {"percentage below 40",
         kCone + "a single_depth_mode_converter\n(\n width_to_pitch_ratio : 0.8,\n"
                 " profile : ref(lp),\n design_frequency : 10 GHz,\n output_frequency : 12 GHz,\n"
                 " number_of_slots : 10,\n number_of_slots_mode_converter : 3,\n"
                 " percentage_factor : 39.9,\n conductivity : 1 S/m\n)\n",
         " The percentage factor must be greater than 40 percent."},
        {"ratio above one",
         kCone + "a single_depth_corrugated_section\n(\n width_to_pitch_ratio : 1.2,\n"
                 " profile : ref(lp),\n start_depth : 8 mm,\n end_depth : 4 mm,\n number_of_slots : 10,\n"
                 " conductivity : 1 S/m\n)\n",
         " Width_to_pitch_ratio must be between zero and one."},
        {"dual depth without depth",
         kCone + "a dual_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.8,\n"
                 " profile : ref(lp),\n deep_start_depth : 0 mm,\n deep_end_depth : 4 mm,\n"
                 " shallow_start_depth : 2 mm,\n shallow_end_depth : 1 mm,\n"
                 " number_of_slot_pairs : 3,\n conductivity : 1 S/m\n)\n",
         " Start depth must be positive"},
        {"axial slots round to zero",
         "a simple_axial_corrugated_section\n(\n input_radius : 1 mm,\n slot_width : 1 mm,\n"
         " axial_distance : 1 mm,\n number_of_axial_slots : 0.4,\n conductivity : 1 S/m\n)\n",
         "The number of axial slots must be positive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        om_reset_for_tests();
        const std::string r = read_objects(c.text);
        EXPECT_FALSE(complete("a")) << r;
        if (c.report) {
            EXPECT_NE(r.find(c.report), std::string::npos) << r;
        }
    }
}

TEST_F(HornSectionModule, TenSlotCorrugatedSectionGivesNineteenModules)
{
    read_objects(kCone +
                 "cs single_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.8,\n profile : ref(lp),\n"
                 " start_depth : 8 mm,\n end_depth : 4 mm,\n number_of_slots : 10,\n conductivity : 5.8e7 S/m\n)\n");
    ASSERT_TRUE(complete("cs"));
    int status = 7;
    const InteriorMesh m = mesh_of("cs", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_EQ(m.modules(), 19);
    const double first[kMeshRows] = {0.010, 0, 0.018, 0, 0, 0.016, 1, 1, 1, kSigma};
    const double last[kMeshRows] = {0.046, 0, 0.050, 0, 0, 0.020, 1, 1, 1, kSigma};
    for (int r = 1; r <= kMeshRows; ++r) {
        EXPECT_NEAR(m(r, 1), first[r - 1], 1e-12) << "row " << r;
        EXPECT_NEAR(m(r, 19), last[r - 1], 1e-12) << "row " << r;
    }
    EXPECT_NEAR(axial_length(m), 0.2, 1e-12);
}

TEST_F(HornSectionModule, DualDepthSlotsAlternateInTheGivenOrder)
{
    // Three pairs over 200 mm (pitch 200/6 mm); slot counts are truncated (3.9 pairs are 3).
    read_objects(kCone +
                 "dd dual_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.5,\n profile : ref(lp),\n"
                 " deep_start_depth : 9 mm,\n deep_end_depth : 7 mm,\n shallow_start_depth : 5 mm,\n"
                 " shallow_end_depth : 3 mm,\n slot_sequence : deep_shallow,\n number_of_slot_pairs : 3.9,\n"
                 " conductivity : 5.8e7 S/m\n)\n");
    ASSERT_TRUE(complete("dd"));
    int status = 7;
    const InteriorMesh m = mesh_of("dd", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_EQ(m.modules(), 12);
    const double depths[] = {0.009, 0.005, 0.008, 0.004, 0.007, 0.003};
    for (int k = 1; k <= 6; ++k) {
        const double z = (k - 1) * 0.2 / 6;
        EXPECT_NEAR(m(1, 2 * k - 1), 0.01 + 0.2 * z, 1e-12) << k;  // the profile radius at the slot
        EXPECT_NEAR(m(3, 2 * k - 1) - m(1, 2 * k - 1), depths[k - 1], 1e-12) << k;
        EXPECT_NEAR(m(6, 2 * k - 1), 0.2 / 12, 1e-12) << k;
    }
    EXPECT_NEAR(axial_length(m), 0.2, 1e-12);
}

TEST_F(HornSectionModule, ModeConverterDepthsFollowTheDesignLaw)
{
    read_objects(kCone +
                 "mc single_depth_mode_converter\n(\n width_to_pitch_ratio : 0.8,\n profile : ref(lp),\n"
                 " design_frequency : 10 GHz,\n output_frequency : 12 GHz,\n number_of_slots : 10,\n"
                 " number_of_slots_mode_converter : 3,\n conductivity : 5.8e7 S/m\n)\n");
    ASSERT_TRUE(complete("mc"));
    int status = 7;
    const InteriorMesh m = mesh_of("mc", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_EQ(m.modules(), 20);
    const double published[] = {0.01349066061, 0.011866207992, 0.010046336943, 0.008148251028};
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(m(3, 2 * k - 1) - m(1, 2 * k - 1), published[k - 1], 1e-10 * published[k - 1]) << k;

    om_reset_for_tests();
    const std::string r = read_objects(kCone +
                                       "mc single_depth_mode_converter\n(\n width_to_pitch_ratio : 0.8,\n"
                                       " profile : ref(lp),\n design_frequency : 10 GHz,\n"
                                       " output_frequency : 12 GHz,\n number_of_slots : 10,\n"
                                       " number_of_slots_mode_converter : 3,\n min_ratio : 0.6,\n"
                                       " max_ratio : 0.5,\n conductivity : 5.8e7 S/m\n)\n");
    EXPECT_NE(r.find("Mode converter: There max_ratio must not be smaller than the min_ratio."), std::string::npos)
        << r;
    EXPECT_FALSE(complete("mc"));
}

TEST_F(HornSectionModule, SmoothWallOnAConstantRadiusIsOneModule)
{
    read_objects(
        "g linear_profile\n(\n input_radius : 10 mm,\n output_radius : 10 mm,\n length : 100 mm\n)\n"
        "sw smooth_walled_section\n(\n profile : ref(g),\n conductivity : 5.8e7 S/m\n)\n");
    ASSERT_TRUE(complete("sw"));
    for (const double accuracy : {1.0, 10.0, 50.0}) {
        int status = 7;
        const InteriorMesh m = mesh_of("sw", status, 0.03, accuracy);
        ASSERT_EQ(status, 0) << last_reports_;
        ASSERT_EQ(m.modules(), 1);
        EXPECT_EQ(m(1, 1), 0.01);
        EXPECT_EQ(m(3, 1), 0.01);
        EXPECT_NEAR(m(5, 1) + m(6, 1), 0.1, 1e-12);
    }
    // An accuracy of zero bounds no step, and a negative one would never step forward: refused with
    // the words and the one rule of the set, naming the accuracy, as the user's to mend and not as
    // an internal error of the program.
    for (const auto& [accuracy, told] : {std::pair{0.0, "(it is 0)"}, {-0.0, "(it is 0)"}, {-1.0, "(it is -1)"}}) {
        SCOPED_TRACE(accuracy);
        int status = 0;
        mesh_of("sw", status, 0.03, accuracy);
        EXPECT_EQ(status, 1);
        EXPECT_NE(last_reports_.find(std::string("The segmentation accuracy must be a positive number ") + told),
                  std::string::npos)
            << last_reports_;
        EXPECT_EQ(last_reports_.find("internal error"), std::string::npos) << last_reports_;
    }
}

// A smooth wall cut finer than any memory holds is refused by the mesh itself, before its walk
// starts, for every caller (plots, summaries, studies as much as the analysis), with the module
// count, the attribute that gives it and the estimate; a fine cut the machine holds is made.
TEST_F(HornSectionModule, SmoothWallCutFinerThanMemoryIsRefusedBeforeItsWalk)
{
    read_objects(kCone + "sw smooth_walled_section\n(\n profile : ref(lp),\n conductivity : 5.8e7 S/m\n)\n");
    ASSERT_TRUE(complete("sw"));
    int status = 0;
    // Refused before its walk: in the processor time the test spends, whatever else the machine runs.
    const std::clock_t start = std::clock();
    const InteriorMesh refused = mesh_of("sw", status, 0.03, 1e12);
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(refused.modules(), 0);
    // T = min(0.03 m, 2 x 10 mm) / 1e12, trial step T/4, at least a twentieth of it per point over
    // 200 mm: 8e14 points, two per module.
    std::string joined = last_reports_;  // the report's wrapped lines joined again
    for (std::size_t at = joined.find("\n "); at != std::string::npos; at = joined.find("\n ", at))
        joined.replace(at, 2, " ");
    EXPECT_NE(joined.find("The horn mesh needs about 2.05e+05 TB of memory for 400000000000001 modules "
                          "(segmentation_accuracy 1e+12 of sw), more than the "),
              std::string::npos)
        << last_reports_;
    status = 7;
    const InteriorMesh fine = mesh_of("sw", status, 0.03, 1000.0);
    EXPECT_EQ(status, 0) << last_reports_;
    EXPECT_GT(fine.modules(), 100);
}

TEST_F(HornSectionModule, ActiveToleranceBlockOnlyChangesTheLengthByTheDrawnAmount)
{
    // A guide, and three axial slots whose grooves (coaxial stubs) are drawn too: the length reported
    // is the axial length of the perturbed mesh, which a groove at its junction does not lengthen.
    struct LengthCase {
        const char* name;
        std::string objects;
        double length;  // as designed, metres
        int pieces;     // the lengths drawn: the horn's length moves by less than this many tolerances
    };
    const LengthCase cases[] = {
        {"cw1", kWaveguide, 0.05, 1},
        {"ax",
         "ax simple_axial_corrugated_section\n(\n input_radius : 9.5 mm,\n slot_width : 1 mm,\n slot_depth : 3 mm,\n"
         " ridge_thickness : 1 mm,\n axial_distance : 4 mm,\n number_of_axial_slots : 3,\n"
         " conductivity : 5.8e7 S/m\n)\n",
         0.012, 4},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        read_objects(c.objects);
        const int horn = number(c.name);
        int status = 7;
        HORN_SECTION_SET_TOLERANCE(horn, true, 7.0, 0.001, 0.0, status);
        ASSERT_EQ(status, 0);
        const InteriorMesh m = mesh_of(c.name, status);
        ASSERT_EQ(status, 0) << last_reports_;
        EXPECT_NEAR(HORN_SECTION_LENGTH(horn, status), axial_length(m), 1e-15);
        EXPECT_NE(axial_length(m), c.length);
        EXPECT_LE(std::abs(axial_length(m) - c.length), 0.001 * c.pieces);
        HORN_SECTION_SET_TOLERANCE(horn, false, 7.0, 0.001, 0.0, status);
        EXPECT_NEAR(HORN_SECTION_LENGTH(horn, status), c.length, 1e-15);
    }
}

// A sample of a tolerance study is made by the horn's own mesh routine with the perturbation on, so
// the module checks every horn meets refuse it as they would any horn. The limits of the horn are
// those of its modules: a cone's radii bound the radial tolerance, and none of its pieces bounds a
// length, since no shift of a sample turns negative (a piece that would is joined to a plane). Six
// times its last piece (0.55 mm), more than its first input shift (2.55 mm) can give in some
// samples, is still a horn in every sample; a radial tolerance past the narrowest radius is not.
TEST_F(HornSectionModule, ASampleIsCheckedAsEveryHornIsBelowAndPastTheHornsLimits)
{
    read_objects(kCone + "sw smooth_walled_section\n(\n profile : ref(lp),\n conductivity : 5.8e7 S/m\n)\n");
    const int sw = number("sw");
    int status = 7;
    const InteriorMesh nominal = mesh_of("sw", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ToleranceLimits limits;
    last_reports_ = reports([&] { HORN_SECTION_TOLERANCE_LIMITS(sw, 0.03, 10, 0, 15, limits, status); });
    ASSERT_EQ(status, 0) << last_reports_;
    // A cone has no uniform module to merge: its mesh is its modules.
    const ToleranceLimits of_modules = tolerance_limits(nominal);
    EXPECT_EQ(limits.radial.value, of_modules.radial.value);
    // Nothing but the longest length of a sample the analysis holds.
    EXPECT_GT(limits.longitudinal.value, 1e98);
    EXPECT_GT(of_modules.longitudinal.value, 1e98);
    struct Case {
        double longitudinal, radial;
        bool refused;
    };
    for (const Case& c : {Case{0.9 * 0.55e-3, 0.9 * limits.radial.value, false}, Case{6 * 0.55e-3, 0.0, false},
                          Case{0.0, 3.0 * limits.radial.value, true}}) {
        SCOPED_TRACE(c.longitudinal);
        SCOPED_TRACE(c.radial);
        HORN_SECTION_SET_TOLERANCE(sw, true, 7.0, c.longitudinal, c.radial, status);
        int refused = 0;
        std::string report;
        for (int sample = 0; sample < 30; ++sample) {
            const InteriorMesh drawn = mesh_of("sw", status);
            if (status != 0) {
                ++refused;
                report = last_reports_;
                continue;
            }
            for (int j = 1; j <= drawn.modules(); ++j) {
                EXPECT_GE(drawn(5, j), 0.0);
                EXPECT_GE(drawn(6, j), 0.0);
            }
        }
        if (!c.refused) {
            EXPECT_EQ(refused, 0) << report;
        } else {
            EXPECT_GT(refused, 0);
            // The last one refused: a radius drawn to zero or below.
            EXPECT_NE(report.find("radius of section"), std::string::npos) << report;
        }
    }
    HORN_SECTION_SET_TOLERANCE(sw, false, 0.0, 0.0, 0.0, status);
}

TEST_F(HornSectionModule, ExportedSurfacesHaveTheirClosedFormAreas)
{
    read_objects(kWaveguide + kCone +
                 "sw smooth_walled_section\n(\n profile : ref(lp),\n conductivity : 5.8e7 S/m\n)\n"
                 "st section_step\n(\n input_radius : 10 mm,\n output_radius : 20 mm,\n l1 : 5 mm,\n l2 : 7 mm,\n"
                 " conductivity : 5.8e7 S/m\n)\n");
    // Cylinder 2 pi R L; cone frustum pi (r1 + r2) slant; a step adds the annulus pi (R2^2 - R1^2).
    const double cylinder = 2 * pi * 10 * 50;
    const double cone = pi * 60 * std::sqrt(200.0 * 200.0 + 40.0 * 40.0);
    const double step = 2 * pi * 10 * 5 + pi * (400 - 100) + 2 * pi * 20 * 7;
    EXPECT_NEAR(cylinder, 3141.59, 0.01);
    EXPECT_NEAR(cone, 38445.70, 0.01);
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_NEAR(exported_area("cw1", mode), cylinder, 0.1);
        EXPECT_NEAR(exported_area("sw", mode), cone, 0.1);
        EXPECT_NEAR(exported_area("st", mode), step, 0.1);
    }
    const std::string stp = zoral_test::read_text(dir_ / "cw1.stp");
    EXPECT_NE(stp.find("SI_UNIT(.MILLI.,.METRE.)"), std::string::npos);
    EXPECT_NE(stp.find("SURFACE_OF_REVOLUTION"), std::string::npos);
}

TEST_F(HornSectionModule, CorrugatedWallRevolvesIntoOneSurfaceOfItsOutlineArea)
{
    read_objects(kCone +
                 "cs single_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.8,\n profile : ref(lp),\n"
                 " start_depth : 8 mm,\n end_depth : 4 mm,\n number_of_slots : 10,\n conductivity : 5.8e7 S/m\n)\n");
    // Every wall piece is a cylinder (2 pi rho dz) or an annulus (pi |rho2^2 - rho1^2|), in mm^2.
    const std::vector<double> R = [] {
        std::vector<double> r;
        for (int k = 0; k <= 10; ++k)
            r.push_back(10.0 + 4.0 * k);
        return r;
    }();
    double area = 0;
    for (int k = 0; k < 10; ++k) {
        const double depth = 8.0 - 4.0 * k / 9.0, bottom = R[k] + depth;
        area += pi * (bottom * bottom - R[k] * R[k]) + 2 * pi * bottom * 16.0;  // into and along the slot
        area += pi * std::abs(bottom * bottom - R[k + 1] * R[k + 1]) + 2 * pi * R[k + 1] * 4.0;  // ridge
    }
    EXPECT_NEAR(exported_area("cs", 1), area, 0.5);
}

TEST_F(HornSectionModule, PlanarExportHoldsTheWallLine)
{
    read_objects(kWaveguide);
    const fs::path file = dir_ / "cw2d.stp";
    int status = 7;
    last_reports_ = captured([&] { horn_section_export_file(number("cw1"), 1, false, file.string(), 1e-5, status); });
    ASSERT_EQ(status, 0) << last_reports_;
    const std::string text = zoral_test::read_text(file);
    EXPECT_NE(text.find("GEOMETRIC_CURVE_SET"), std::string::npos);
    EXPECT_NE(text.find("CARTESIAN_POINT('',(-50.,10.,0.))"), std::string::npos) << text;
    EXPECT_NE(text.find("CARTESIAN_POINT('',(0.,10.,0.))"), std::string::npos) << text;
}

TEST_F(HornSectionModule, JoinFailureIsReportedNotWrittenShorter)
{
    // Points of the smooth wall closer than the tolerance: the CAD library refuses the curve.
    read_objects(kCone + "sw smooth_walled_section\n(\n profile : ref(lp),\n conductivity : 5.8e7 S/m\n)\n");
    const fs::path file = dir_ / "refused.stp";
    int status = 0;
    last_reports_ = captured([&] { horn_section_export_file(number("sw"), 1, true, file.string(), 0.5, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(last_reports_.find("Error returned from OCC"), std::string::npos) << last_reports_;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(HornSectionModule, GuiReplyIsTheModuleCountAndTenDoublesPerModule)
{
    read_objects(kCone +
                 "cs single_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.8,\n profile : ref(lp),\n"
                 " start_depth : 8 mm,\n end_depth : 4 mm,\n number_of_slots : 10,\n conductivity : 5.8e7 S/m\n)\n");
    lsi().gui_mode = true;
    std::string reply;
    set_reply_port({[] { return true; },
                    [&](std::string_view bytes) {
                        reply += bytes;
                        return 0;
                    },
                    [] {}});
    object_input_enabled() = false;  // no arguments: radii and lengths in metres
    int status = 7;
    last_reports_ = captured([&] { HORN_SECTION_GET_MESH(number("cs"), status); });
    lsi().gui_mode = false;
    set_reply_port({});
    EXPECT_EQ(status, 0) << last_reports_;
    EXPECT_EQ(reply.size(), 8u + 80u * 19u);
}

}  // namespace
