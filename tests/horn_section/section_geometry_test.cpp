// Modules of the section kinds and the wall outline, checked against hand-worked geometry.
#include "class/horn_section/section_geometry.h"
#include "class/horn_section/interior_mesh.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "mesh_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zoral;
using zoral::test::axial_length;
using zoral::test::mesh_of;

// Wall conductivity in S/m, the value expected in row 10 of a module. It differs from the 1e7 used
// elsewhere, so a conductivity taken from the wrong place shows.
constexpr double kSigma = 5.8e7;
const SectionMedium kAir{1.0, kSigma};

// The linear profile 10 -> 50 mm over 200 mm.
double cone(double z) { return 0.010 + 0.040 * z / 0.200; }

// Samples the profile at each position in order. The corrugated meshes below take one radius more
// than there are slots: the last one is the output radius that the final ridge steps to.
std::vector<double> radii_at(const std::vector<double>& z, double (*profile)(double))
{
    std::vector<double> r;
    for (const double zi : z)
        r.push_back(profile(zi));
    return r;
}

// Compares the leading rows of module j, both indices counted from 1. Rows beyond the given list
// are not looked at, so a list of six checks radii and lengths but neither permittivities nor
// conductivity. In order the rows are input, stub inner and output radius, stub length, input and
// output length, three permittivities and the conductivity.
void expect_module(const InteriorMesh& m, int j, std::initializer_list<double> rows, double tol = 1e-12)
{
    int r = 1;
    for (const double v : rows) {
        EXPECT_NEAR(m(r, j), v, tol) << "module " << j << " row " << r;
        ++r;
    }
}

// The slot depths fall from 8 to 4 mm while the radius grows. The tenth slot starts at 46 mm and
// is 4 mm deep, so its bottom lies at 50 mm, exactly the output radius. The ridge after it is then
// a uniform 50 mm guide, which finishing joins to the slot.
TEST(CorrugatedSection, TenSlotsGiveNineteenModulesOnceTheLastRidgeMerges)
{
    const int N = 10;
    const std::vector<double> R = radii_at(slot_positions(0.2, N), cone);
    InteriorMesh m = corrugated_mesh(0.2, 0.8, R, single_depth_depths(N, 0.008, 0.004, {}), kAir);
    ASSERT_EQ(m.modules(), 20);
    EXPECT_NEAR(axial_length(m), 0.2, 1e-12);
    ASSERT_FALSE(finish_interior_mesh(m, nullptr));
    ASSERT_EQ(m.modules(), 19);
    // Pitch 0.2 / 10 = 0.020 m and ratio 0.8 give a 0.016 m slot and a 0.004 m ridge. The slot
    // steps out from 0.010 to 0.010 + 0.008, and the ridge steps in to the profile radius one
    // pitch on, cone(0.02) = 0.014.
    expect_module(m, 1, {0.010, 0, 0.018, 0, 0, 0.016, 1, 1, 1, kSigma});
    expect_module(m, 2, {0.018, 0, 0.014, 0, 0, 0.004, 1, 1, 1, kSigma});
    // The merged module carries both lengths, 0.016 + 0.004 = 0.020, which is why the total length
    // must come out unchanged after finishing.
    expect_module(m, 19, {0.046, 0, 0.050, 0, 0, 0.020, 1, 1, 1, kSigma});
    EXPECT_NEAR(axial_length(m), 0.2, 1e-12);
}

TEST(CorrugatedSection, DepthRules)
{
    // One slot: the start depth alone, plus the distortion at position 0.
    EXPECT_EQ(single_depth_depths(1, 0.005, 0.001, {0.0005, 0.7}), (std::vector<double>{0.0055}));
    EXPECT_EQ(distortion_positions(4), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));

    // Three pairs, deep first: deep0 shallow0 deep1 shallow1 deep2 shallow2, deep2 the deep end.
    const std::vector<double> ds = dual_depth_depths(3, 0.009, 0.007, 0.005, 0.003, true);
    // Each family runs linearly over the pairs by itself: deep falls by (0.009 - 0.007) / 2 =
    // 0.001 per pair and shallow by (0.005 - 0.003) / 2 = 0.001. The intermediate values are
    // computed, hence the small tolerance below.
    const std::vector<double> expected{0.009, 0.005, 0.008, 0.004, 0.007, 0.003};
    ASSERT_EQ(ds.size(), expected.size());
    for (std::size_t i = 0; i < ds.size(); ++i)
        EXPECT_NEAR(ds[i], expected[i], 1e-15) << i;
    // A single pair uses the two start depths and ignores the end depths. With the last argument
    // false the shallow slot comes first.
    EXPECT_EQ(dual_depth_depths(1, 0.009, 0.001, 0.005, 0.001, false), (std::vector<double>{0.005, 0.009}));

    // Width-to-pitch 0 and 1: slots or ridges of zero length, the pitch kept.
    const std::vector<double> R{0.01, 0.01, 0.01};
    // Two slots over 0.02 m make a pitch of 0.01 m. Row 6 holds the length after the junction, so
    // column 1 is the slot and column 2 the ridge, and the whole pitch must pass to whichever has
    // width.
    const InteriorMesh closed = corrugated_mesh(0.02, 0.0, R, {0.003, 0.003}, kAir);
    EXPECT_EQ(closed(6, 1), 0.0);
    EXPECT_EQ(closed(6, 2), 0.01);
    const InteriorMesh open = corrugated_mesh(0.02, 1.0, R, {0.003, 0.003}, kAir);
    EXPECT_EQ(open(6, 1), 0.01);
    EXPECT_EQ(open(6, 2), 0.0);
}

TEST(ModeConverter, DesignDepthIsTheEmpiricalLaw)
{
    // (lambda/4) exp((lambda / (2 pi a))^1.134 / 2.114) tends to a quarter wavelength for large ka.
    EXPECT_NEAR(design_slot_depth(0.03, 1e9), 0.0075, 1e-15);
    const double lambda = 0.03, a = 0.02;
    // The exponent is 1.134 as single precision holds it. Writing 1.134 in double would move this
    // depth by roughly 6e-11 m, far outside the 1e-16 tolerance.
    EXPECT_NEAR(design_slot_depth(lambda, a),
                lambda / 4 * std::exp(std::pow(lambda / (2 * M_PI * a), 1.1339999437332153) / 2.114), 1e-16);
}

TEST(ModeConverter, SlotDepthsFollowTheConverterTypes)
{
    const int N = 10, M = 3;
    const std::vector<double> R = radii_at(slot_positions(0.2, N), cone);
    ModeConverter mc;
    mc.design_frequency = 10e9;
    mc.output_frequency = 12e9;
    mc.slots = N;
    mc.converter_slots = M;
    const double lambda_d = 299792458.0 / 10e9, lambda_o = 299792458.0 / 12e9;
    // Pitch is 0.2 / 10 and w is 0.8 of it, the full slot width. Slot k is module 2k - 1 and its
    // ridge module 2k, so a slot's depth is row 3 minus row 1 of an odd column.
    const double pitch = 0.02, w = 0.016;

    // Variable depth: 45 % of the design wavelength first, then towards the design depth.
    const InteriorMesh v = mode_converter_mesh(0.2, 0.8, R, mc, kAir);
    ASSERT_EQ(v.modules(), 20);
    // The first value is 0.45 times the design wavelength of 0.0299792458 m; the fourth belongs to
    // the first slot after the converter. The tolerance is relative because the digits are
    // rounded.
    const double published[] = {0.01349066061, 0.011866207992, 0.010046336943, 0.008148251028};
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(v(3, 2 * k - 1) - v(1, 2 * k - 1), published[k - 1], 1e-10 * published[k - 1]) << k;
    EXPECT_NEAR(v(3, 19) - v(1, 19), 0.006440641228, 1e-10 * 0.006440641228);
    // Slot 4 is the first normal slot: design depth at its own radius; the slope over the rest
    // spans the design and output depths at the output radius.
    EXPECT_NEAR(v(3, 7) - v(1, 7), design_slot_depth(lambda_d, R[3]), 1e-15);
    // Slots 4 to 10 are N - M - 1 = 6 steps apart. The slope is the drop per step, so slot 10 has
    // the whole difference between the two depths taken off the design depth at its own radius.
    const double s = (design_slot_depth(lambda_d, 0.05) - design_slot_depth(lambda_o, 0.05)) / (N - M - 1);
    EXPECT_NEAR(v(3, 19) - v(1, 19), design_slot_depth(lambda_d, R[9]) - 6 * s, 1e-15);
    EXPECT_NEAR(axial_length(v), 0.2, 1e-12);

    // Ring loaded: a stub of length w - g whose opening g grows from a tenth of the pitch.
    mc.type = ModeConverterType::ring_loaded_slots;
    InteriorMesh r = mode_converter_mesh(0.2, 0.8, R, mc, kAir);
    const double d1 = design_slot_depth(lambda_d, R[0]);
    // The opening is 0.1 * 0.02 = 0.002 m, leaving a stub of 0.016 - 0.002 = 0.014 m. That length
    // appears twice, as the stub itself and as the input length it reaches back beside. The ring's
    // inner radius sits a third of the depth out.
    expect_module(r, 1, {R[0], R[0] + d1 / 3, R[0] + d1, w - 0.1 * pitch, w - 0.1 * pitch, 0.1 * pitch});
    // Stub and opening must share out the slot width exactly, otherwise the changing opening would
    // alter the horn's length.
    for (int k = 1; k <= M; ++k)
        EXPECT_NEAR(r(5, 2 * k - 1) + r(6, 2 * k - 1), w, 1e-15) << k;
    EXPECT_FALSE(interior_mesh_error(r));

    // Variable width: the first slot w_min wide, the last converter slot w_max wide and a quarter
    // wavelength times the growth factor deep.
    mc.type = ModeConverterType::variable_width_to_pitch_slot;
    const InteriorMesh vw = mode_converter_mesh(0.2, 0.8, R, mc, kAir);
    // The slot is 0.15 * 0.016 = 0.0024 m wide and its ridge takes the remaining 0.0176 m, so the
    // pitch stays fixed while the width varies.
    EXPECT_NEAR(vw(6, 1), 0.15 * w, 1e-15);
    EXPECT_NEAR(vw(6, 2), pitch - 0.15 * w, 1e-15);
    EXPECT_NEAR(vw(6, 5), w, 1e-15);
    EXPECT_NEAR(vw(3, 5) - vw(1, 5), design_slot_depth(lambda_d, R[2]), 1e-15);
    // Dividing the design depth by a quarter wavelength leaves just the exponential growth factor
    // at that radius, which then scales the starting depth a0.
    const double a0 = 0.45 * lambda_d / 1.15;
    EXPECT_NEAR(vw(3, 1) - vw(1, 1), a0 * design_slot_depth(lambda_d, R[0]) / (lambda_d / 4), 1e-15);
}

TEST(SimpleSections, OneModuleKindsAndAxialSlots)
{
    // A uniform guide has its whole length before the junction, in row 5, and its one permittivity
    // fills all three permittivity rows.
    expect_module(waveguide_mesh(0.01, 0.05, {2.0, 1e7}), 1, {0.01, 0, 0.01, 0, 0.05, 0, 2, 2, 2, 1e7});
    expect_module(section_step_mesh(0.02, 0.01, 0.003, 0.004, kAir), 1,
                  {0.02, 0, 0.01, 0, 0.003, 0.004, 1, 1, 1, kSigma});

    // Each slot widens by ridge + slot; output radius r + N (t + w), length N a.
    const InteriorMesh ax = axial_corrugation_mesh(0.01, 0.002, 0.005, 0.001, 0.004, 3, kAir);
    ASSERT_EQ(ax.modules(), 3);
    expect_module(ax, 1, {0.010, 0.011, 0.013, 0.005, 0, 0.004});
    expect_module(ax, 3, {0.016, 0.017, 0.019, 0.005, 0, 0.004});
    EXPECT_NEAR(ax(3, 3), 0.01 + 3 * 0.003, 1e-15);
    EXPECT_NEAR(axial_length(ax), 3 * 0.004, 1e-15);
    EXPECT_FALSE(interior_mesh_error(ax));
}

TEST(CorrugationList, RowsAreCheckedInOrder)
{
    const CorrugationRow good{10, 0, 12, 0, 1, 2, 1, 1, 1};
    // A null reason marks a row that must be accepted; its row number 0 is then unused. The second
    // row is tested after a good one whose output radius is 12.
    struct Case {
        const char* name;
        CorrugationRow second;
        int row;
        const char* reason;
    };
    const Case cases[] = {
        {"continuous within 5e-6", {12 * 1.000005, 0, 15, 0, 0, 1, 1, 1, 1}, 0, nullptr},
        {"mismatch of 2e-5",
         {12 * 1.00002, 0, 15, 0, 0, 1, 1, 1, 1},
         2,
         "The input radius of a section must match the output radius of the prev. section"},
        {"stub radius free without stub", {12, 99, 15, 0, 0, 1, 1, 1, 1}, 0, nullptr},
        {"stub radius between", {12, 13, 15, 2, 0, 1, 1, 1, 1}, 0, nullptr},
        {"stub radius outside",
         {12, 16, 15, 2, 0, 1, 1, 1, 1},
         2,
         "The value of the inner radius of the coaxial stub is illegal"},
        {"EPS3 below one without stub", {12, 0, 15, 0, 0, 1, 1, 1, 0.9}, 2, "The dielectric constant is less than 1.0"},
        {"zero output radius", {12, 0, 0, 0, 0, 1, 1, 1, 1}, 2, "The output radius must be positive"},
        {"negative output shift",
         {12, 0, 15, 0, 0, -1, 1, 1, 1},
         2,
         "The shift of the output reference plane is negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CorrugationRowError> error = corrugation_list_error({good, c.second});
        if (!c.reason) {
            // The streamed reason is evaluated only when the expectation fails, and in that case
            // the optional holds an error to read.
            EXPECT_FALSE(error) << error->reason;
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->row, c.row);
        EXPECT_EQ(error->reason, c.reason);
    }
    // A single row need only have a positive output radius.
    EXPECT_FALSE(corrugation_list_error({{0, 0, 5, 0, 0, 0, 1, 1, 1}}));

    // Lengths scale with the list's unit, permittivities do not.
    const std::vector<CorrugationRow> rows{good, {12, 0, 15, 0, 3, 4, 2, 2, 2}};
    // The lengths before and after the junctions add up, (1 + 2) + (3 + 4) = 10, still in the
    // list's own unit.
    EXPECT_EQ(corrugation_list_length(rows), 10.0);
    const InteriorMesh mm = corrugation_list_mesh(rows, 0.001, kSigma);
    expect_module(mm, 2, {0.012, 0, 0.015, 0, 0.003, 0.004, 2, 2, 2, kSigma}, 1e-15);
    const InteriorMesh cm = corrugation_list_mesh(rows, 0.01, kSigma);
    EXPECT_NEAR(cm(3, 2), 0.15, 1e-15);
}

TEST(SmoothWalledSection, ConstantRadiusMeshesIntoOneModule)
{
    const auto guide = [](double) { return 0.01; };
    for (const double accuracy : {1.0, 10.0, 30.0}) {
        SCOPED_TRACE(accuracy);
        const Segmentation seg = smooth_walled_points(guide, 0.1, 0.01, 0.03, accuracy);
        ASSERT_FALSE(seg.error);
        // Segmenting may give many points, and hence several modules of equal radius. Finishing
        // must reduce them to one whatever the accuracy, with the full length kept in rows 5 and 6
        // together.
        InteriorMesh m = smooth_walled_mesh(seg.points, kAir);
        ASSERT_FALSE(finish_interior_mesh(m, nullptr));
        ASSERT_EQ(m.modules(), 1);
        EXPECT_EQ(m(1, 1), 0.01);
        EXPECT_EQ(m(3, 1), 0.01);
        EXPECT_NEAR(m(5, 1) + m(6, 1), 0.1, 1e-12);
    }
}

TEST(SmoothWalledSection, StaircaseStaysWithinTheTolerance)
{
    // An exponential flare 10 -> 50 mm over 200 mm.
    const auto flare = [](double z) { return 0.01 * std::exp(z / 0.2 * std::log(5.0)); };
    const double lambda = 0.03, accuracy = 10;
    const Segmentation seg = smooth_walled_points(flare, 0.2, 0.01, lambda, accuracy);
    ASSERT_FALSE(seg.error);
    // Here T = min(0.03, 0.02) / 10 = 0.002, where 0.02 is twice the smallest radius, and the
    // trial step is s = min(0.001, 0.0005) = 0.0005.
    const double T = std::min(lambda, 0.02) / accuracy, s = std::min(0.2 / 200, T / 4);
    const std::vector<ProfilePoint>& p = seg.points;
    ASSERT_GT(p.size(), 3u);
    EXPECT_EQ(p.back().z, 0.2);
    for (std::size_t i = 1; i < p.size(); ++i) {
        EXPECT_GT(p[i].z, p[i - 1].z);
        EXPECT_EQ(p[i].rho, flare(p[i].z));
        // Axial distance counts a third of radial distance. With the limit T / 2 = 0.001 a step
        // may climb at most 1 mm, or run 3 mm along a wall that does not climb.
        const double d = std::hypot(p[i].rho - p[i - 1].rho, (p[i].z - p[i - 1].z) / 3);
        EXPECT_LE(d, T / 2 * (1 + 1e-12)) << i;
        // Never a step shorter than needed: one trial step further would have left the band.
        if (i + 1 < p.size()) {
            // The last point is left out since the end of the profile may cut its step short. The
            // factor 0.999 allows for rounding in the accumulated positions.
            EXPECT_GT(std::hypot(flare(p[i].z + s) - p[i - 1].rho, (p[i].z + s - p[i - 1].z) / 3), T / 2 * 0.999) << i;
        }
    }
    const InteriorMesh m = smooth_walled_mesh(p, kAir);
    // A module spans two intervals, so 2n + 1 points give n modules. With 2n points the last
    // module has a single interval, and integer division gives n again.
    EXPECT_EQ(m.modules(), static_cast<int>(p.size()) / 2);
    EXPECT_NEAR(axial_length(m), 0.2, 1e-12);
    EXPECT_EQ(m(1, 1), 0.01);
    EXPECT_FALSE(interior_mesh_error(m));
}

// Module 1 runs from the first point to the third with its junction at the second, whose radius
// 0.011 does not appear. The interval left over, 0.02 to 0.03, becomes module 2 with its junction
// halfway, 0.005 on either side.
TEST(SmoothWalledSection, EvenPointCountEndsWithAHalfSplitModule)
{
    const std::vector<ProfilePoint> p{{0, 0.01}, {0.01, 0.011}, {0.02, 0.012}, {0.03, 0.014}};
    const InteriorMesh m = smooth_walled_mesh(p, kAir);
    ASSERT_EQ(m.modules(), 2);
    expect_module(m, 1, {0.01, 0, 0.012, 0, 0.01, 0.01});
    expect_module(m, 2, {0.012, 0, 0.014, 0, 0.005, 0.005});
}

TEST(SmoothWalledSection, RefusesWhatCannotBeSegmented)
{
    const auto guide = [](double) { return 0.01; };
    // An accuracy not above 0 bounds no step, as the set words it, naming the accuracy.
    for (const auto& [accuracy, told] :
         {std::pair{0.0, "0"}, {-0.0, "0"}, {-5.0, "-5"}, {std::nan(""), "nan"}, {HUGE_VAL, "inf"}}) {
        SCOPED_TRACE(accuracy);
        const Segmentation seg = smooth_walled_points(guide, 0.1, 0.01, 0.03, accuracy);
        // An absent error turns into an empty string here, so a wrongly accepted accuracy fails
        // the comparison. Negative zero must be reported as plain 0.
        EXPECT_EQ(seg.error.value_or(""),
                  std::string("The segmentation accuracy must be a positive number (it is ") + told + ")");
    }
    // A closed end (minimum radius 0) leaves no tolerance to step within.
    const auto closed = [](double z) { return 0.1 - z; };
    // Twice a minimum radius of 0 makes the tolerance 0, whatever the wavelength and accuracy.
    EXPECT_TRUE(smooth_walled_points(closed, 0.1, 0.0, 0.03, 10).error);
    // A zero-length profile is one point and so no module.
    const Segmentation none = smooth_walled_points(guide, 0.0, 0.01, 0.03, 10);
    ASSERT_FALSE(none.error);
    EXPECT_EQ(none.points.size(), 1u);
    EXPECT_EQ(smooth_walled_mesh(none.points, kAir).modules(), 0);
}

// The expected wall walk of one mesh, with z and rho the point where it ends.
struct OutlineCase {
    const char* name;
    InteriorMesh mesh;
    std::vector<OutlineSegment> segments;
    double z, rho;
};

// The walk starts at z = -50. With lengths 5 and 7 the junction lies at -45 and the end at -38. A
// stub of 3 reaches back to -48 when the guide widens and forward to -42 when it narrows. Whole
// numbers of this size are exact in double, so the comparisons need no tolerance.
TEST(Outline, WallWalkOfEachModuleShape)
{
    const OutlineCase cases[] = {
        {"uniform guide", waveguide_mesh(10, 50, kAir), {{-50, 10, 0, 10}}, 0, 10},
        {"step",
         section_step_mesh(10, 20, 5, 7, kAir),
         {{-50, 10, -45, 10}, {-45, 10, -45, 20}, {-45, 20, -38, 20}},
         -38,
         20},
        // Widening with a groove reaching back beside the input guide.
        {"widening stub",
         mesh_of({{10, 12, 15, 3, 5, 7}}),
         {{-50, 10, -45, 10}, {-45, 10, -45, 12}, {-45, 12, -48, 12}, {-48, 12, -48, 15}, {-48, 15, -38, 15}},
         -38,
         15},
        // Narrowing with a groove reaching forward beside the output guide.
        {"narrowing stub",
         mesh_of({{15, 12, 10, 3, 5, 7}}),
         {{-50, 15, -45, 15},
          {-45, 15, -42, 15},
          {-42, 15, -42, 12},
          {-42, 12, -45, 12},
          {-45, 12, -45, 10},
          {-45, 10, -38, 10}},
         -38,
         10},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outline o = mesh_outline(c.mesh, -50);
        // Stops the case on a different count, because the loop indexes both lists by the same i.
        ASSERT_EQ(o.segments.size(), c.segments.size());
        for (std::size_t i = 0; i < o.segments.size(); ++i) {
            EXPECT_EQ(o.segments[i].z1, c.segments[i].z1) << i;
            EXPECT_EQ(o.segments[i].rho1, c.segments[i].rho1) << i;
            EXPECT_EQ(o.segments[i].z2, c.segments[i].z2) << i;
            EXPECT_EQ(o.segments[i].rho2, c.segments[i].rho2) << i;
        }
        EXPECT_EQ(o.z, c.z);
        EXPECT_EQ(o.rho, c.rho);
    }
}

// Pins the row order and memory layout shared by the two sides. Nearly all values of the first
// module differ, so swapped rows show up, and the second module's first and last rows catch a
// wrong number of values per column.
TEST(InteriorMeshTable, IsTheTableTheModeMatchingCoreReads)
{
    const InteriorMesh m = mesh_of({{0.01, 0.012, 0.015, 0.002, 0.003, 0.004, 1.5, 2.5, 3.5, 1e7},
                                    {0.015, 0, 0.02, 0, 0.005, 0.006, 2.5, 1, 1, 2e7}});
    const std::vector<HornModule> core = mesh_from_columns(m.data(), m.modules());
    ASSERT_EQ(core.size(), 2u);
    const HornModule& a = core[0];
    EXPECT_EQ(a.input_radius, 0.01);
    EXPECT_EQ(a.stub_inner_radius, 0.012);
    EXPECT_EQ(a.output_radius, 0.015);
    EXPECT_EQ(a.stub_length, 0.002);
    EXPECT_EQ(a.input_shift, 0.003);
    EXPECT_EQ(a.output_shift, 0.004);
    EXPECT_EQ(a.eps_input, 1.5);
    EXPECT_EQ(a.eps_output, 2.5);
    EXPECT_EQ(a.eps_stub, 3.5);
    EXPECT_EQ(a.conductivity, 1e7);
    EXPECT_EQ(core[1].input_radius, 0.015);
    EXPECT_EQ(core[1].conductivity, 2e7);
}

}  // namespace
