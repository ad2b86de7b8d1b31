// field_storage_module_test.cpp — field_storage objects through the object table: the records that
// create and set leave, and the EDI description of every cut layout (rank, dimension order, axes,
// classes) and the combinations EDI cannot hold.
#include <gtest/gtest.h>

#include "class/field_storage/field_storage.h"
#include "class/field_storage/field_storage_internal.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"

namespace zoral {
namespace {

// Reads object definitions written as command text, then checks the records they leave and what
// the EDI description and a field run make of them. The fixture clears the field storage state
// after the base set-up, and record() turns an object name into its number and then into its
// record. The layout tests pass such a record to FIELD_STORAGE_EDI_CLASSES and compare the filled
// description and the status. The last test runs a whole chain, from a horn's modes to a grid of
// field points, and listens to the task log through a hook in the shared command context.
class FieldStorageModule : public test::ClassModuleTest {
protected:
    FieldStorageModule() : ClassModuleTest("zoral_field_storage_module_") {}
    void SetUp() override
    {
        ClassModuleTest::SetUp();
        field_storage_reset_for_tests();
    }
    // A missing object fails the expectation but does not end the test, so a reference must still
    // be returned. The empty record is static because a local one would be gone on return; it is
    // shared between calls, so nothing should be written to it.
    FIELD_STORAGE_RECORD& record(const std::string& name)
    {
        FIELD_STORAGE_RECORD* rec = field_storage_record(number(name));
        EXPECT_NE(rec, nullptr) << name;
        static FIELD_STORAGE_RECORD none;
        return rec ? *rec : none;
    }
};

TEST_F(FieldStorageModule, CreateGivesTheDefaultsAndAPlanarCutIsAlwaysNear)
{
    read_objects("c spherical_cut ()\np planar_cut (file_name : \"p.cut\")\n");
    const FIELD_STORAGE_RECORD& c = record("c");
    EXPECT_EQ(c.file_format, 1);
    EXPECT_EQ(c.polarisation_code, 3);
    EXPECT_EQ(c.near_far, 2);
    EXPECT_EQ(c.e_h, 1);
    EXPECT_EQ(c.class_kinds, (std::vector<int>{kCutKind, kSphericalCut}));
    // Without a theta_range the count is -1 rather than 0, which tells a range that was never
    // given from one that was read.
    EXPECT_EQ(c.cut->theta_count, -1);
    // The first 19 characters, up to and including the space after "cuts", are compared; what
    // follows them is left open.
    EXPECT_EQ(c.comment.substr(0, 19), "Field data in cuts ");
    EXPECT_FALSE(complete("c"));
    const FIELD_STORAGE_RECORD& p = record("p");
    // near_far was not given for p, yet it is 1 (near), where the spherical cut above starts at 2
    // (far).
    EXPECT_EQ(p.near_far, 1);
    EXPECT_EQ(p.cut->component_frame, 1);
    EXPECT_EQ(p.class_kinds[1], kPlanarCut);
    EXPECT_FALSE(complete("p")) << "ranges missing";
}

TEST_F(FieldStorageModule, CompletenessNeedsRangesAndAFileNameAndRangesRoundHalfAway)
{
    read_objects(
        "c spherical_cut (theta_range : struct(start : 0, end : 10, np : 0.5),"
        " phi_range : struct(start : 0, end : 0, np : 1))\n");
    // An np of 0.5 becomes 1 because halves round away from zero; rounding halves to even would
    // give 0.
    EXPECT_EQ(record("c").cut->theta_count, 1);
    // Both ranges are present here, so the file name is the one thing that d below adds in kind.
    EXPECT_FALSE(complete("c")) << "no file name";
    read_objects(
        "d spherical_cut (file_name : \"d.edi\", theta_range : struct(start : 0, end : 10, np : 3),"
        " phi_range : struct(start : 0, end : 0, np : 1))\n");
    EXPECT_TRUE(complete("d"));
    // The rho range is given in mm and must come out in metres as well: 10 mm is 0.01 and 100 mm
    // is 0.1.
    read_objects(
        "r planar_cut (file_name : \"r.edi\", rho_range : struct(start : 10, end : 100, np : 11, rho_unit : mm),"
        " phi_range : struct(start : 90, end : 0, np : 2), near_dist : -1 m)\n");
    const CUT_RECORD& r = *record("r").cut;
    EXPECT_DOUBLE_EQ(r.rho_start_m, 0.01);
    EXPECT_DOUBLE_EQ(r.rho_end_m, 0.1);
    // rho_end keeps the number as typed, beside the converted rho_end_m. Code that computes with
    // lengths must take the _m fields, or it would be wrong by a factor of 1000 here.
    EXPECT_DOUBLE_EQ(r.rho_end, 100.0);
    EXPECT_DOUBLE_EQ(r.near_dist, -1.0) << "a plane behind the origin";
    EXPECT_DOUBLE_EQ(r.phi_start, 90.0) << "planar ranges may run backwards";
    EXPECT_TRUE(complete("r"));
}

TEST_F(FieldStorageModule, EdiDescriptionOfEveryCutLayout)
{
    // The five objects differ in a few attributes each, so a changed expectation points at its
    // cause: near adds a distance to far, cone changes the cut type and polarisation, and circle
    // changes the cut type of radial and leaves out near_dist.
    read_objects(
        "far spherical_cut (file_name : \"a.edi\", theta_range : struct(start : 0, end : 180, np : 181),"
        " phi_range : struct(start : 0, end : 90, np : 3))\n"
        "near spherical_cut (file_name : \"b.edi\", near_far : near, near_dist : 2 m,"
        " theta_range : struct(start : 0, end : 180, np : 181), phi_range : struct(start : 0, end : 90, np : 3))\n"
        "cone spherical_cut (file_name : \"c.edi\", cut_type : conical, polarisation : circular,"
        " theta_range : struct(start : 10, end : 30, np : 3), phi_range : struct(start : 0, end : 350, np : 36))\n"
        "radial planar_cut (file_name : \"d.edi\", near_dist : 0.5 m,"
        " rho_range : struct(start : 0, end : 100, np : 11, rho_unit : mm), phi_range : struct(start : 0, end : 90, np "
        ": 2))\n"
        "circle planar_cut (file_name : \"e.edi\", cut_type : circular,"
        " rho_range : struct(start : 0, end : 100, np : 11, rho_unit : mm), phi_range : struct(start : 0, end : 90, np "
        ": 2))\n");
    // map is compared with dim_codes and positions with dim_order. In both, the number of non-zero
    // entries equals the rank and unused slots are 0: rank 4 gives positions {1,2,3,0,0,4}, rank 5
    // gives {1,2,3,4,0,5}.
    struct Case {
        const char* name;
        int rank, scan, projection, quantity;
        std::array<int, 6> map, positions;
        std::array<int, 3> axes, counts;
        std::array<double, 3> starts, ends;
        const char* label;
    };
    // The cut type shows in map and not in the axes: cone swaps the 2 and 3 of far, and circle
    // swaps the 4 and 2 of radial. A fixed distance is an axis of one point whose start equals its
    // end, such as 2 to 2 for near. Planar axes run phi, distance, rho, with rho in metres, so 100
    // mm ends at 0.1.
    const Case cases[] = {
        {"far",
         4,
         28,
         53,
         97,
         {4, 2, 3, 1, 0, 0},
         {1, 2, 3, 0, 0, 4},
         {12, 13, 19},
         {181, 3, 1},
         {0, 0, 0},
         {180, 90, 0},
         "SpherCut"},
        {"near",
         5,
         34,
         53,
         86,
         {5, 2, 3, 4, 1, 0},
         {1, 2, 3, 4, 0, 5},
         {12, 13, 19},
         {181, 3, 1},
         {0, 0, 2},
         {180, 90, 2},
         "SpherCut"},
        {"cone",
         4,
         28,
         56,
         97,
         {4, 3, 2, 1, 0, 0},
         {1, 2, 3, 0, 0, 4},
         {12, 13, 19},
         {3, 36, 1},
         {10, 0, 0},
         {30, 350, 0},
         "SpherCut"},
        {"radial",
         5,
         33,
         50,
         86,
         {5, 4, 2, 3, 1, 0},
         {1, 2, 3, 4, 0, 5},
         {13, 9, 20},
         {2, 1, 11},
         {0, 0.5, 0},
         {90, 0.5, 0.1},
         "PlaneCut"},
        {"circle",
         5,
         33,
         50,
         86,
         {5, 2, 4, 3, 1, 0},
         {1, 2, 3, 4, 0, 5},
         {13, 9, 20},
         {2, 1, 11},
         {0, 0, 0},
         {90, 0, 0.1},
         "PlaneCut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh description for each case keeps values of the previous layout from hiding a
        // field that was not filled.
        EDI_FIELD_DESCRIPTION d;
        int status = 0;
        FIELD_STORAGE_EDI_CLASSES(record(c.name), d, status);
        // A refusal ends the test here, since the description would not be worth comparing.
        ASSERT_EQ(status, 0);
        EXPECT_EQ(d.variable_rank, c.rank);
        EXPECT_EQ(d.scan_range_class, c.scan);
        EXPECT_EQ(d.polarisation_class, c.projection);
        EXPECT_EQ(d.quantity_class, c.quantity);
        EXPECT_EQ(d.dim_codes, c.map);
        EXPECT_EQ(d.dim_order, c.positions);
        EXPECT_EQ(d.axis_codes, c.axes);
        EXPECT_EQ(d.axis_count, c.counts);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(d.axis_start[i], c.starts[i]) << i;
            EXPECT_DOUBLE_EQ(d.axis_end[i], c.ends[i]) << i;
        }
        EXPECT_EQ(d.class_name, c.label);
        EXPECT_FALSE(d.beam_pointing);
    }
    // A name given to the description survives.
    EDI_FIELD_DESCRIPTION d;
    int status = 0;
    // The loop above got "SpherCut" for this same record when no name was passed.
    FIELD_STORAGE_EDI_CLASSES(record("far"), d, status, "Mine");
    EXPECT_EQ(d.class_name, "Mine");
}

TEST_F(FieldStorageModule, EdiRefusesRatiosPowerPlanarSphericalComponentsAndFarMagneticFields)
{
    // None of these objects has a file name or ranges, so both the refusals and the classes are
    // reached without a complete object.
    read_objects(
        "x spherical_cut (polarisation : linear_xpd)\np spherical_cut (polarisation : power)\n"
        "r planar_cut (polarisation : rho_phi)\nh spherical_cut (e_h : h_field)\n"
        "n spherical_cut (e_h : h_field, near_far : near, near_dist : 1 m)\n");
    for (const char* name : {"x", "p", "r"}) {
        EDI_FIELD_DESCRIPTION d;
        int status = 0;
        const std::string said = reports([&] { FIELD_STORAGE_EDI_CLASSES(record(name), d, status); });
        EXPECT_EQ(status, 1) << name;
        // The message is matched in two pieces, which leaves open how the report joins or breaks
        // the line between them.
        EXPECT_NE(said.find("Selected polarization not available for"), std::string::npos) << said;
        EXPECT_NE(said.find("selected type of grid sampling in EDI format"), std::string::npos) << said;
    }
    EDI_FIELD_DESCRIPTION d;
    int status = 0;
    std::string said = reports([&] { FIELD_STORAGE_EDI_CLASSES(record("h"), d, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("A far magnetic field cannot be stored in EDI format"), std::string::npos) << said;
    // status still holds 1 from the refusal of h, so the check below passes only if a successful
    // call sets it back to 0 itself.
    FIELD_STORAGE_EDI_CLASSES(record("n"), d, status);
    EXPECT_EQ(status, 0);
    // The same near layout with an electric field gives 86 in the layout test.
    EXPECT_EQ(d.quantity_class, 87) << "a near magnetic field is FieldComponents:H";
}

}  // namespace
}  // namespace zoral

namespace zoral {
namespace {

// A grid's file_form is the form word it keeps for an input file, in any case; another word is
// refused by the class definition's list.
TEST_F(FieldStorageModule, GridKeepsTheFormOfItsInputFile)
{
    read_objects("g spherical_grid ()\n");
    EXPECT_EQ(record("g").file_form, "formatted");
    read_objects("h spherical_grid (file_form : UNFORMATTED_DOUBLE)\n");
    // The word was given in capitals and is kept in lower case, so later comparisons need one
    // spelling.
    EXPECT_EQ(record("h").file_form, "unformatted_double");
    const std::string refused = read_objects("k spherical_grid (file_form : binary)\n");
    EXPECT_NE(refused.find("Illegal string >binary<"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Attribute  : file_form"), std::string::npos) << refused;
}

// The run tells the task log how many frequencies it sweeps, and per frequency how many beams and
// field points: a guide analysed at two frequencies, sampled on a grid of 3 x 4 directions.
TEST_F(FieldStorageModule, FieldRunReportsItsLoopsToTheTaskLog)
{
    read_objects(
        "f2 frequency (frequency_list : sequence(14 GHz, 15 GHz))\n"
        "wg circular_waveguide_section (conductivity : 5.8e7 S/m, radius : 10 mm, length : 20 mm)\n"
        "h combined_horn_section (horn_sections : sequence(ref(wg)))\n"
        "g1 corrugated_horn_mode_matching (frequency : ref(f2), horn : ref(h), exterior_analysis : off,"
        " output_file_name : \"" +
        (dir_ / "g1.edi").string() + "\", coef_file_name : \"" + (dir_ / "g1.bin").string() +
        "\")\n"
        "grid spherical_grid (file_name : \"" +
        (dir_ / "grid.edi").string() +
        "\", grid_type : theta_phi,"
        " x_range : struct(start : 0, end : 90, np : 3), y_range : struct(start : 0, end : 30, np : 4))\n");
    ASSERT_TRUE(complete("grid"));
    std::vector<std::string> loops;
    // The context is held by reference and outlives this test, so the hook replaced below has to
    // be put back.
    OmCommandContext& context = om_command_context();
    const auto kept = context.task_loop_report;
    // The hook captures the local vector by reference and must not stay installed once the test
    // returns.
    context.task_loop_report = [&](long long count, std::string_view title) {
        loops.push_back(std::string(title) + " " + std::to_string(count));
    };
    std::string reported = reports([&] {
        int status = 0;
        COR_HORN_MODE_MATCHING_GET_MODES(source_instance(number("g1")), status);
        // Inside the lambda this assertion leaves the lambda alone: the field run is skipped, but
        // the hook is still restored below.
        ASSERT_EQ(status, 0);
        GET_FIELD(number("grid"), number("g1"), {1.0, 0.0}, false, status);
        EXPECT_EQ(status, 0);
    });
    context.task_loop_report = kept;
    // The frequency count comes once, then a pair of beams and field points for each of the two
    // frequencies. The 12 points are the 3 x 4 grid.
    EXPECT_EQ(loops,
              (std::vector<std::string>{"$ No. of frequencies: 2", "$ No. of beams: 1", "$ No. of field points: 12",
                                        "$ No. of beams: 1", "$ No. of field points: 12"}))
        << reported;
}

}  // namespace
}  // namespace zoral
