// horn_field_object_test.cpp — the field, aperture field and reflection coefficient of a
// corrugated_horn_mode_matching object through the object table, on open-ended guides analysed by
// hand: refusals before and outside an analysis, the directivity normalisation over the sphere,
// polarisation, coordinate systems, frequency subsets and columns, and the results file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "horn_field_fixture.h"
#include "util/constants.h"
#include "util/work_storage.h"

namespace zoral {
namespace {

using namespace horn_field_test;

TEST_F(HornField, RefusalsBeforeAnyAnalysis)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1"));
    const int inst = instance("horn1");
    ASSERT_GT(inst, 0);
    const int f1 = number("f1");
    struct Case {
        const char* name;
        int near_far, e_h;
        std::array<double, 3> point;
        const char* text;
    };
    const Case cases[] = {
        {"far field", 2, 1, {0, 0, 1}, "Mode-matching must be performed prior to field evaluation"},
        {"aperture field", 1, 1, {0, 0, 0}, "Mode-matching must be performed prior to field evaluation"},
        {"far magnetic field", 2, 2, {0, 0, 1}, "Only electric field can be computed"},
        {"near magnetic field", 1, 2, {0, 0, 0}, "Only electric field can be computed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIELD_BLOCK b = block_of(c.near_far, {c.point}, c.e_h);
        int status = 0;
        const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, b, status); });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(has(said, c.text)) << said;
        EXPECT_TRUE(untouched(b));
    }
    // The aperture routine on its own refuses far blocks.
    FIELD_BLOCK far = block_of(2, {{0, 0, 1}});
    int status = 0;
    std::string said = reports([&] { COR_HORN_MODE_MATCHING_APERTURE_FIELD(inst, f1, 1, 1, 1.0, far, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Far field from horn is currently unsupported")) << said;

    // No coefficients stored: every index fails.
    for (int index : {0, 1, 3}) {
        cplx coef(7, 7);
        said = reports([&] { COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, f1, index, 0, {0, 0}, coef, status); });
        EXPECT_EQ(status, 1) << index;
        EXPECT_TRUE(has(said, "Not able to return reflection coefficient.")) << said;
        EXPECT_EQ(coef, cplx(7, 7)) << "not written on failure";
    }
    // Another frequency object is refused though it holds the same frequencies.
    cplx coef;
    said = reports([&] { COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, number("f2"), 1, 0, {0, 0}, coef, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Frequency mismatch.")) << said;
    EXPECT_TRUE(has(said, "Mode-matching was performed with a different frequency object")) << said;
}

// |E|^2 reads as directivity: over the sphere it integrates to 4 pi, whatever the excited mode
// and polarisation; a factor scales it by |factor|^2.
TEST_F(HornField, FarFieldIntegratesToFourPi)
{
    struct Case {
        const char* name;
        int m, type, polarisation;
        cplx ratio;
    };
    const Case cases[] = {
        {"TE11 linear_x", 1, 2, 1, 0.0}, {"TE11 rhc", 1, 2, 3, 0.0}, {"TE11 linear_y tilted", 1, 2, 2, cplx(0.3, -0.2)},
        {"TM01", 0, 1, 1, 0.0},          {"TE21", 2, 2, 1, 0.0},
    };
    read_objects(kFrequencies + kGuide + horn_object("horn1"));
    const int inst = instance("horn1"), f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(inst);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analyse_by_hand(run, c.m, c.type, c.polarisation, 0.02, wavenumbers(f1), cplx(0.1, 0.05));
        run.run_polarisation_ratio = c.ratio;
        run.run_mode_rotation = 0.3;
        for (int i = 1; i <= 3; i += 2)
            EXPECT_NEAR(sphere_integral(inst, f1, i), 4 * pi, 1e-3 * 4 * pi) << "frequency " << i;
    }
    EXPECT_NEAR(sphere_integral(inst, f1, 2, cplx(0, 2)), 16 * pi, 1e-3 * 16 * pi);
}

// On the axis of a linear_x TE11 horn the field lies along x, the on-axis directivity agrees
// with the aperture efficiency of the open-ended guide, and the horn's coordinate system turns
// and displaces the pattern as a rigid body (with the phase of the moved origin).
TEST_F(HornField, FarFieldPolarisationAndCoordinateSystem)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1") +
                 "cs coor_sys (origin : struct(x : 0 m, y : 0.2 m, z : 0.1 m), x_axis : struct(x : 0, y : 1, z : 0),"
                 " y_axis : struct(x : 0, y : 0, z : 1))\n");
    const int inst = instance("horn1"), f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(inst);
    const std::vector<double> ks = wavenumbers(f1);
    analyse_by_hand(run, 1, 2, 1, 0.02, ks);
    FIELD_BLOCK axis = block_of(2, {{0, 0, 1}});
    int status = 0;
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, axis, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(std::abs(axis.e[1]), 0.0, 1e-9 * std::abs(axis.e[0]));
    // Uniform-phase TE11 aperture: D = e (ka)^2 with e near 0.837 for a large aperture; at ka = 5.9
    // the obliquity and the open-end model leave it within a few percent of that.
    const double ka = ks[0] * 0.02, efficiency = std::norm(axis.e[0]) / (ka * ka);
    EXPECT_GT(efficiency, 0.75);
    EXPECT_LT(efficiency, 0.90);

    // The horn's axes: x along global y, y along global z, so z along global x; origin (0, 0.2, 0.1) m.
    const std::vector<std::array<double, 3>> global = {{0.6, 0.0, 0.8}, {0.0, -0.6, 0.8}, {0.48, 0.36, -0.8}};
    std::vector<std::array<double, 3>> local;
    for (const auto& d : global)
        local.push_back({d[1], d[2], d[0]});  // components along the horn's x, y, z axes
    FIELD_BLOCK in_horn = block_of(2, local);
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 2, 1, 1.0, in_horn, status);
    ASSERT_EQ(status, 0);
    run.horn_coor_sys = number("cs");
    FIELD_BLOCK turned = block_of(2, global);
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 2, 1, 1.0, turned, status);
    ASSERT_EQ(status, 0);
    for (std::size_t i = 0; i < global.size(); ++i) {
        const cplx* e = in_horn.e.data() + 3 * i;
        const cplx phase = std::exp(cplx(0, ks[1] * (global[i][1] * 0.2 + global[i][2] * 0.1)));
        const cplx want[3] = {e[2] * phase, e[0] * phase, e[1] * phase};  // local x, y, z -> global y, z, x
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(std::abs(turned.e[3 * i + c] - want[c]), 0.0, 1e-9 * std::abs(e[0]) + 1e-12) << i << " " << c;
    }
}

// Frequencies outside an active subset add nothing; a frequency without stored power is refused
// instead of being divided by zero; a results file in use ties the field to its frequency object.
TEST_F(HornField, FarFieldSubsetStalePowerAndFrequencyObject)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1"));
    const int inst = instance("horn1"), f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(inst);
    analyse_by_hand(run, 1, 2, 1, 0.02, wavenumbers(f1));
    MODE_MATCHING_RECORD& front = *mode_matching_record(inst);

    run.radiated_power[1] = 0.0;  // as a run that skipped frequency 2 leaves it
    FIELD_BLOCK b = block_of(2, {{0, 0, 1}});
    int status = 0;
    std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 2, 1, 1.0, b, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "No radiated power stored for frequency no. 2")) << said;
    EXPECT_TRUE(untouched(b));

    front.freq_sub_set_active = true;
    front.freq_sub_set = {true, false, true};
    front.freq_sub_set_count = 3;
    said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 2, 1, 1.0, b, status); });
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(untouched(b));
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 3, 1, 1.0, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(untouched(b));

    // Without a results file another frequency object is taken at its word; with one it is refused.
    FIELD_BLOCK other = block_of(2, {{0, 0, 1}});
    COR_HORN_MODE_MATCHING_FIELD(inst, number("f2"), 1, 1, 1.0, other, status);
    EXPECT_EQ(status, 0);
    front.coef_file_present = true;
    FIELD_BLOCK refused = block_of(2, {{0, 0, 1}});
    said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, number("f2"), 1, 1, 1.0, refused, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Frequency mismatch in field computation")) << said;
    EXPECT_TRUE(has(said, "Mode-matching was performed with a different frequency object")) << said;
    EXPECT_TRUE(untouched(refused));

    // An empty block passes the checks and adds nothing.
    FIELD_BLOCK empty = block_of(2, {});
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, empty, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(untouched(empty));
}

// A failure after the work areas were taken gives them back: the next request obtains them.
TEST_F(HornField, WorkAreasAreFreeAfterAFailure)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1"));
    const int inst = instance("horn1"), f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(inst);
    analyse_by_hand(run, 1, 2, 1, 0.02, wavenumbers(f1));
    run.horn_coor_sys = number("wg");  // not a coordinate system
    for (int near_far : {2, 1}) {
        SCOPED_TRACE(near_far == 2 ? "far" : "near");
        FIELD_BLOCK b = block_of(near_far, {{0, 0, near_far == 2 ? 1.0 : 0.0}});
        int status = 0;
        const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, b, status); });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(has(said, "ERROR")) << said;  // the coordinate system's own report comes first
        EXPECT_TRUE(untouched(b));
        for (StorageGroup g : {StorageGroup::real, StorageGroup::real_vector, StorageGroup::complex_vector})
            EXPECT_FALSE(storage_in_use(g));
    }
    run.horn_coor_sys = 0;
    FIELD_BLOCK b = block_of(2, {{0, 0, 1}});
    int status = 0;
    COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(untouched(b));

    // A frequency index the frequency object does not have: its own report is the one shown.
    const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 9, 1, 1.0, b, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Invalid frequency index.")) << said;
}

// The aperture field: the rim is inside, a hair beyond it or off the plane is not; the field is
// the modal sum of the requested frequency's amplitudes scaled by the factor, and an E-and-H
// block gets E only.
TEST_F(HornField, ApertureFieldInsideTheDiscOnly)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1") +
                 "cs coor_sys (origin : struct(x : 0 m, y : 0 m, z : 0.3 m))\n");
    const int inst = instance("horn1"), f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(inst);
    const double a = 0.02;
    analyse_by_hand(run, 1, 2, 2, a, wavenumbers(f1));
    run.aperture_te_fwd(0, 2) = 2.0;  // frequency 3 carries twice the amplitude
    struct Case {
        const char* name;
        std::array<double, 3> point;
        bool inside;
    };
    const Case cases[] = {
        {"rim", {0, a, 0}, true},
        {"beyond the rim", {a * (1 + 2e-6), 0, 0}, false},
        {"off the plane", {0, 0, 2e-6 * a}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIELD_BLOCK b = block_of(1, {{0, 0, 0}, c.point});
        int status = 0;
        const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, b, status); });
        EXPECT_EQ(status, c.inside ? 0 : 1) << said;
        if (!c.inside) {
            EXPECT_TRUE(has(said, "The aperture field is attempted evaluated outside the horn aperture.")) << said;
            EXPECT_TRUE(untouched(b));
        }
    }
    const auto centre = [&](int i, cplx factor, int e_h = 1) {
        FIELD_BLOCK b = block_of(1, {{0, 0, 0}}, e_h);
        for (cplx& h : b.h)
            h = 5.0;
        int status = 0;
        COR_HORN_MODE_MATCHING_FIELD(inst, f1, i, 1, factor, b, status);
        EXPECT_EQ(status, 0);
        for (const cplx& h : b.h)
            EXPECT_EQ(h, cplx(5.0)) << "H is left as supplied";
        return b.e;
    };
    // linear_y: the centre field points along y.
    const std::vector<cplx> e1 = centre(1, 1.0);
    EXPECT_NEAR(std::abs(e1[0]), 0.0, 1e-9 * std::abs(e1[1]));
    EXPECT_GT(std::abs(e1[1]), 0.0);
    const std::vector<cplx> doubled = centre(1, 2.0, 3);
    EXPECT_NEAR(std::abs(doubled[1] - 2.0 * e1[1]), 0.0, 1e-12 * std::abs(e1[1]));
    EXPECT_EQ(centre(1, 0.0)[1], cplx{});
    // Frequency 3 has twice the amplitude; its impedance differs, so compare through the mode's
    // own field: E = (fwd + bwd)·sqrt(Z)·e, with e the same at every frequency.
    const std::vector<cplx> e3 = centre(3, 1.0);
    const double z1 = std::abs(run.aperture_te_z(0, 0)), z3 = std::abs(run.aperture_te_z(0, 2));
    EXPECT_NEAR(std::abs(e3[1]) / std::sqrt(z3), 2.0 * std::abs(e1[1]) / std::sqrt(z1), 1e-9 * std::abs(e1[1]));

    // Settings changed after the run do not change what the run left: the modes stay of its order.
    run.mode_m = 2;
    run.mode_type = 1;
    EXPECT_NEAR(std::abs(centre(1, 1.0)[1] - e1[1]), 0.0, 1e-12 * std::abs(e1[1]));

    // A horn displaced 0.3 m along z: points of the displaced aperture plane pass.
    run.horn_coor_sys = number("cs");
    FIELD_BLOCK shifted = block_of(1, {{0, 0, 0.3}, {0.5 * a, 0, 0.3}});
    int status = 0;
    const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, shifted, status); });
    EXPECT_EQ(status, 0) << said;
    EXPECT_NEAR(std::abs(shifted.e[1] - e1[1]), 0.0, 1e-9 * std::abs(e1[1]));
}

// The far and the aperture field open alike: each refusal of the checks they share gives the same
// whole report for a far and a near block (the first failure's own text, as the screen shows it),
// and leaves the block and the work areas as they were.
TEST_F(HornField, SharedRefusalsReadTheSameForFarAndNearBlocks)
{
    write("bad.bin", "not a results file\n");
    read_objects(kFrequencies + kGuide + horn_object("horn1") + horn_object("horn2", ", coef_file_name : \"bad.bin\""));
    const int f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(instance("horn1"));
    const std::string rerun = " Rerun get_modes command for this frequency\n \n";
    int held = 0;
    struct Case {
        const char* name;
        std::function<void()> arrange, restore;
        const char* horn;
        int e_h, frequency;
        std::string far_report, near_report;  // near_report empty: the same as far_report
    };
    const Case cases[] = {
        {"magnetic field only",
         {},
         {},
         "horn1",
         2,
         1,
         " ERROR: Message from object horn1\n Only electric field can be computed\n \n"},
        {"no analysis",
         [&] { run.aperture_radius = 0; },
         {},
         "horn1",
         1,
         1,
         " ERROR: Message from object horn1\n Mode-matching must be performed prior to field evaluation\n \n"},
        {"results file that cannot be read",
         {},
         {},
         "horn2",
         1,
         1,
         " ERROR: Message from object horn2\n Unexpected format of file\n bad.bin\n"
         " Byte 1 of its title is 0x6E (n) where a results file has 0x5A (Z)\n"
         " A results file starts with \"ZORAL BINARY DATA VERSION\" and blanks to byte 132\n \n"},
        {"frequency the run did not store",
         [&] {
             run.radiated_power.resize(1);
             for (Array2<cplx>* t :
                  {&run.aperture_te_fwd, &run.aperture_tm_fwd, &run.aperture_te_bwd, &run.aperture_tm_bwd})
                 t->assign(run.n_modes, 1);
         },
         {},
         "horn1",
         1,
         2,
         " ERROR: Message from object horn1\n No radiated power stored for frequency no. 2\n" + rerun,
         " ERROR: Message from object horn1\n No mode amplitudes stored for frequency no. 2\n" + rerun},
        {"work areas held by another routine", [&] { STORAGE_ALLOC_REAL(1, held); }, [] { STORAGE_RELEASE_REAL(); },
         "horn1", 1, 1,
         " ERROR: Insufficient memory\n \n An internal error has occured in the program.\n Please report the error "
         "to KAVRO (email: support@kavro.com)\n \n \n"},
        {"coordinate system that does not resolve", [&] { run.horn_coor_sys = number("wg"); },
         [&] { run.horn_coor_sys = 0; }, "horn1", 1, 1,
         " ERROR: Message from object wg\n Object  of class  does not exist\n \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analyse_by_hand(run, 1, 2, 1, 0.02, wavenumbers(f1));
        if (c.arrange)
            c.arrange();
        for (int near_far : {2, 1}) {
            SCOPED_TRACE(near_far == 2 ? "far" : "near");
            FIELD_BLOCK b = block_of(near_far, {{0, 0, near_far == 2 ? 1.0 : 0.0}}, c.e_h);
            int status = 0;
            const std::string said =
                reports([&] { COR_HORN_MODE_MATCHING_FIELD(instance(c.horn), f1, c.frequency, 1, 1.0, b, status); });
            EXPECT_EQ(status, 1);
            EXPECT_EQ(said, near_far == 1 && !c.near_report.empty() ? c.near_report : c.far_report);
            EXPECT_TRUE(untouched(b));
        }
        if (c.restore)
            c.restore();
        for (StorageGroup g : {StorageGroup::real, StorageGroup::real_vector, StorageGroup::complex_vector})
            EXPECT_FALSE(storage_in_use(g));
    }
}

// An object that never ran but names a results file reads it at its first request and answers as
// the object that wrote it; one that names a missing file is still unanalysed.
TEST_F(HornField, ResultsFileIsReadAtTheFirstRequest)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1") + horn_object("horn2", ", coef_file_name : \"h.bin\"") +
                 horn_object("horn3", ", coef_file_name : \"missing.bin\""));
    const int f1 = number("f1");
    COR_HORN_MM_RUN& run = *cor_horn_mm_run(instance("horn1"));
    analyse_by_hand(run, 1, 2, 1, 0.02, wavenumbers(f1), cplx(0.2, -0.1));
    int status = 0;
    COR_HORN_MODE_MATCH_FILE_RW(number("horn1"), (dir_ / "h.bin").string(), 1, run, status);
    ASSERT_EQ(status, 0);

    const std::vector<std::array<double, 3>> dirs = {{0, 0, 1}, {0.6, 0, 0.8}, {0, 0.28, 0.96}};
    FIELD_BLOCK written = block_of(2, dirs), reread = block_of(2, dirs);
    COR_HORN_MODE_MATCHING_FIELD(instance("horn1"), f1, 2, 1, 1.0, written, status);
    ASSERT_EQ(status, 0);
    std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(instance("horn2"), f1, 2, 1, 1.0, reread, status); });
    ASSERT_EQ(status, 0) << said;
    for (std::size_t i = 0; i < written.e.size(); ++i)
        EXPECT_NEAR(std::abs(reread.e[i] - written.e[i]), 0.0, 1e-12 * std::abs(written.e[0]));
    cplx coef;
    COR_HORN_MODE_MATCHING_GET_REFL_COEF(instance("horn2"), f1, 3, 0, {0, 0}, coef, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(coef, cplx(0.2, -0.1));

    FIELD_BLOCK none = block_of(1, {{0, 0, 0}});
    said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(instance("horn3"), f1, 1, 1, 1.0, none, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Mode-matching must be performed prior to field evaluation")) << said;
}

}  // namespace
}  // namespace zoral
