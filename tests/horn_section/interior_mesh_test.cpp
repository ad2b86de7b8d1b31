// Post-processing of the interior mesh: checks, dielectric interfaces, merging and tolerances.
#include "class/horn_section/interior_mesh.h"
#include "mesh_builder.h"
#include "util/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace zoral;
using zoral::test::axial_length;
using zoral::test::mesh_of;
using zoral::test::Module;

// One row of a table of meshes, shared by the rule checks and the stub refusals below. The error
// is compared as the whole message, so the section or module number in it is tested along with the
// wording.
struct CheckCase {
    const char* name;
    InteriorMesh mesh;
    const char* error;  // nullptr: accepted
};

// interior_mesh_error only inspects the mesh. Each faulty mesh breaks a single rule, so the
// message expected does not depend on how two faults in one mesh would be ranked.
TEST(InteriorMesh, ChecksNameTheFirstBrokenRule)
{
    // The mesh columns are input radius, stub radius, output radius, stub length, input shift,
    // output shift, then EPS1 to EPS3 and the conductivity; lengths are in metres. Continuity is
    // relative: at 10 mm a mismatch of 0.05 um passes and one of 0.2 um is refused. A stub radius
    // must lie between the two radii only when the stub has length, so 0.5 m passes with length 0,
    // but a negative radius is refused even then.
    const CheckCase cases[] = {
        {"empty", InteriorMesh{}, "Illegal mesh with no modules."},
        {"continuous within 5e-6", mesh_of({{0.01, 0, 0.01, 0, 0.02, 0}, {0.01 * 1.000005, 0, 0.02, 0, 0, 0.01}}),
         nullptr},
        {"mismatch of 2e-5", mesh_of({{0.01, 0, 0.01, 0, 0.02, 0}, {0.01 * 1.00002, 0, 0.02, 0, 0, 0.01}}),
         "The input radius of a section must match the output radius of the prev. section"},
        {"negative input radius", mesh_of({{-0.01, 0, 0.01, 0, 0, 0.01}}), "The input radius of section 1 is negative"},
        {"negative stub radius", mesh_of({{0.01, -1, 0.01, 0, 0, 0.01}}),
         "The inner radius of the coaxial stub in section 1 is negative"},
        {"zero output radius", mesh_of({{0.01, 0, 0.01, 0, 0, 0.01}, {0.01, 0, 0, 0, 0, 0.01}}),
         "The output radius of section 2 must be positive"},
        {"negative stub length", mesh_of({{0.01, 0, 0.02, -0.001, 0, 0.01}}),
         "The axial length of the coaxial stub in section 1 is negative"},
        {"negative input shift", mesh_of({{0.01, 0, 0.02, 0, -0.001, 0.01}}),
         "The shift of the input reference plane in section 1 is negative"},
        {"negative output shift", mesh_of({{0.01, 0, 0.02, 0, 0, -0.001}}),
         "The shift of the output reference plane in section 1 is negative"},
        {"stub between the radii", mesh_of({{0.01, 0.015, 0.02, 0.005, 0, 0.01}}), nullptr},
        {"stub outside the radii", mesh_of({{0.01, 0.025, 0.02, 0.005, 0, 0.01}}),
         "The value of the inner radius of the coaxial stub in section 1 is illegal"},
        {"stub radius unchecked without stub", mesh_of({{0.01, 0.5, 0.02, 0, 0, 0.01}}), nullptr},
        {"EPS1 below one", mesh_of({{0.01, 0, 0.02, 0, 0, 0.01, 0.5}}),
         "The relative permittivity, EPS1, in module no. 1 must be >= 1."},
        {"EPS2 below one", mesh_of({{0.01, 0, 0.02, 0, 0, 0.01, 1, 0.5}}),
         "The relative permittivity, EPS2, in module no. 1 must be >= 1."},
        {"EPS3 below one with stub", mesh_of({{0.01, 0.015, 0.02, 0.005, 0, 0.01, 1, 1, 0.5}}),
         "The relative permittivity, EPS3, in module no. 1 must be >= 1."},
        {"EPS3 unchecked without stub", mesh_of({{0.01, 0, 0.02, 0, 0, 0.01, 1, 1, 0.5}}), nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> error = interior_mesh_error(c.mesh);
        // value_or turns a missing error into the word "accepted", so a mesh wrongly let through
        // fails the comparison with a readable text instead of reading an empty optional.
        if (c.error)
            EXPECT_EQ(error.value_or("accepted"), c.error);
        else
            EXPECT_FALSE(error) << *error;
    }
}

// The aperture is treated as a junction to a filling of permittivity 1. How the change is made
// depends on row 6 of the last module, the length of guide after its junction.
TEST(InteriorMesh, LastModuleOpensIntoFreeSpace)
{
    // No guide after the last junction: the filling simply ends there.
    InteriorMesh ends = mesh_of({{0.01, 0, 0.02, 0, 0.01, 0, 2, 2, 2}});
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(ends));
    ASSERT_EQ(ends.modules(), 1);
    // With row 6 zero no filled guide is left on the output side, so EPS2 drops from 2 to 1 in
    // place and no module is added.
    EXPECT_EQ(ends(8, 1), 1.0);

    // A filled output guide: a zero-length interface module is appended at the aperture.
    InteriorMesh filled = mesh_of({{0.01, 0, 0.02, 0, 0.01, 0.01, 2, 2, 2, 3e7}});
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(filled));
    ASSERT_EQ(filled.modules(), 2);
    // The appended module has no step and no length: both radii are the 20 mm output radius. EPS1
    // is the filling of the guide before it, EPS2 is free space, and the conductivity is carried
    // over from the last module.
    const double expected[kMeshRows] = {0.02, 0, 0.02, 0, 0, 0, 2, 1, 1, 3e7};
    for (int r = 1; r <= kMeshRows; ++r)
        EXPECT_EQ(filled(r, 2), expected[r - 1]) << "row " << r;
    // The module before the interface keeps its own filling, since its 10 mm output guide is still
    // filled; the change happens only in the new module.
    EXPECT_EQ(filled(8, 1), 2.0);
}

// The guide between two junctions is row 6 of the left module plus row 5 of the right one. If both
// parts have length and differ in filling, the change needs a junction of its own; otherwise it
// can be moved onto a junction that already exists.
TEST(InteriorMesh, PermittivityChangesOnlyAtJunctionPlanes)
{
    // Guide on both sides of the plane: an interface module between, with the right-hand wall.
    InteriorMesh both = mesh_of({{0.01, 0, 0.01, 0, 0, 0.02, 2, 2, 2, 1e7}, {0.01, 0, 0.01, 0, 0.03, 0, 1, 1, 1, 5e7}});
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(both));
    ASSERT_EQ(both.modules(), 3);
    // The two 10 mm walls differ, 1e7 on the left and 5e7 on the right, so the last row shows
    // which side the interface takes its wall from.
    const double interface[kMeshRows] = {0.01, 0, 0.01, 0, 0, 0, 2, 1, 1, 5e7};
    for (int r = 1; r <= kMeshRows; ++r)
        EXPECT_EQ(both(r, 2), interface[r - 1]) << "row " << r;

    // Only the left side has guide: the right module's EPS1 takes the left filling.
    InteriorMesh left = mesh_of({{0.01, 0, 0.01, 0, 0, 0.02, 2, 2, 2}, {0.01, 0, 0.02, 0, 0, 0.03, 1, 1, 1}});
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(left));
    EXPECT_EQ(left.modules(), 2);
    // Row 5 of the right module is zero, so its own junction already lies where the filling ends.
    // Setting its EPS1 to 2 puts the change there and the count stays at two.
    EXPECT_EQ(left(7, 2), 2.0);

    // Neither side has length: the larger step carries the change.
    InteriorMesh steps = mesh_of({{0.01, 0, 0.012, 0, 0.01, 0, 2, 2, 2}, {0.012, 0, 0.02, 0, 0, 0.01, 1, 1, 1}});
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(steps));
    // The radius grows by 2 mm in the first module and by 8 mm in the second. The second is the
    // larger step, so its EPS1 becomes 2, while EPS2 of the first keeps its 2.
    EXPECT_EQ(steps(7, 2), 2.0);
    EXPECT_EQ(steps(8, 1), 2.0);
}

TEST(InteriorMesh, FilledGuideBesideAnEmptyOneBecomesOneModule)
{
    // A 20 mm guide filled with eps 2, then a 30 mm empty one of the same radius.
    InteriorMesh m = mesh_of({{0.01, 0, 0.01, 0, 0.02, 0, 2, 2, 2}, {0.01, 0, 0.01, 0, 0.03, 0, 1, 1, 1}});
    // finish_interior_mesh returns an optional error text, so false here means the mesh was
    // accepted; the MESH_ steps asserted with ASSERT_TRUE return true on success.
    ASSERT_FALSE(finish_interior_mesh(m, nullptr));
    ASSERT_EQ(m.modules(), 1);
    // Only the right-hand guide has length at the plane (row 6 of the left module is 0, row 5 of
    // the right one is 30 mm). The single column left therefore changes from EPS1 2 to EPS2 1 at
    // its junction, with 20 mm before it and 30 mm after it.
    const double expected[kMeshRows] = {0.01, 0, 0.01, 0, 0.02, 0.03, 2, 1, 2, 5.8e7};
    for (int r = 1; r <= kMeshRows; ++r)
        EXPECT_NEAR(m(r, 1), expected[r - 1], 1e-15) << "row " << r;
}

// A uniform module has equal radii and so no step; its whole length, rows 5 and 6 together, can be
// given to a neighbour of the same wall and filling without moving any real junction.
TEST(InteriorMesh, UniformModulesMergeIntoTheirNeighbours)
{
    // Two leading guides of 10 and 20 mm in front of a step: their length moves before the step.
    InteriorMesh lead = mesh_of({{0.01, 0, 0.01, 0, 0.004, 0.006},
                                 {0.01, 0, 0.01, 0, 0.02, 0},
                                 {0.01, 0, 0.02, 0, 0.001, 0.002},
                                 {0.02, 0, 0.03, 0, 0, 0.001}});
    ASSERT_TRUE(MESH_MERGE_UNIFORM(lead));
    ASSERT_EQ(lead.modules(), 2);
    // 4 + 6 + 20 mm of leading guide plus the step's own 1 mm gives 31 mm in front of the step.
    EXPECT_NEAR(lead(5, 1), 0.031, 1e-15);
    // An output radius of 20 mm shows that the module now in first place is the step and not one
    // of the leading guides.
    EXPECT_EQ(lead(3, 1), 0.02);

    // A uniform guide after a step lengthens the step's output guide.
    InteriorMesh tail = mesh_of({{0.01, 0, 0.02, 0, 0, 0.002}, {0.02, 0, 0.02, 0, 0.004, 0.001}});
    ASSERT_TRUE(MESH_MERGE_UNIFORM(tail));
    ASSERT_EQ(tail.modules(), 1);
    // 2 mm already behind the step plus the 4 + 1 mm of the uniform guide.
    EXPECT_NEAR(tail(6, 1), 0.007, 1e-15);

    // Different walls or fillings keep their modules; a single module is never merged.
    InteriorMesh walls = mesh_of({{0.01, 0, 0.02, 0, 0, 0.002}, {0.02, 0, 0.02, 0, 0.004, 0, 1, 1, 1, 1e7}});
    ASSERT_TRUE(MESH_MERGE_UNIFORM(walls));
    EXPECT_EQ(walls.modules(), 2);
    // A conductivity of zero is compared like any other value: two walls of zero are equal, so the
    // guide merges.
    InteriorMesh lossless =
        mesh_of({{0.01, 0, 0.02, 0, 0, 0.002, 1, 1, 1, 0}, {0.02, 0, 0.02, 0, 0.004, 0, 1, 1, 1, 0}});
    ASSERT_TRUE(MESH_MERGE_UNIFORM(lossless));
    EXPECT_EQ(lossless.modules(), 1);
    InteriorMesh one = mesh_of({{0.01, 0, 0.01, 0, 0.004, 0.006}});
    ASSERT_TRUE(MESH_MERGE_UNIFORM(one));
    EXPECT_EQ(one.modules(), 1);
}

// Junctions with no guide between them lie in one plane, which is one junction: the cross-section
// open from the guide before the plane to the guide after it is the narrowest of them all.
TEST(InteriorMesh, JunctionsAtOnePlaneBecomeOne)
{
    // A mesh as a section would give it and the same mesh after finish_interior_mesh. Where the
    // two are equal, the case shows that nothing may be joined.
    struct Case {
        const char* name;
        InteriorMesh mesh;
        InteriorMesh finished;
    };
    // A piece is the guide between two junctions, row 6 of one module plus row 5 of the next, and
    // it is judged against its own radius. At 15 mm the floor is 15 nm: 4 + 6 nm is dropped, 8 + 8
    // nm stays. Several pieces are judged one by one, so three of 5 nm go although they add up to
    // 15 nm. If the narrowest radius belongs to a guide at either end, one step remains; if a
    // piece between is narrower than both, it stays as an iris with two steps, as in 12 to 9 to 13
    // mm.
    const Case cases[] = {
        {"a zero-length piece between a step out and a step in",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 0}, {0.015, 0, 0.010, 0, 0, 0.003}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0.002, 0.003}})},
        {"several in a row",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 0},
                  {0.015, 0, 0.010, 0, 0, 0},
                  {0.010, 0, 0.016, 0, 0, 0},
                  {0.016, 0, 0.011, 0, 0, 0.003}}),
         mesh_of({{0.0095, 0, 0.011, 0, 0.002, 0.003}})},
        {"at the throat, between guides",
         mesh_of({{0.0095, 0, 0.015, 0, 0, 0}, {0.015, 0, 0.010, 0, 0, 0}, {0.010, 0, 0.010, 0, 0.004, 0}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0, 0.004}})},
        {"at the aperture",
         mesh_of({{0.010, 0, 0.010, 0, 0.02, 0}, {0.010, 0, 0.015, 0, 0, 0}, {0.015, 0, 0.012, 0, 0, 0}}),
         mesh_of({{0.010, 0, 0.012, 0, 0.02, 0}})},
        {"through a zero-length guide of another wall",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 0},
                  {0.015, 0, 0.015, 0, 0, 0, 1, 1, 1, 1e7},
                  {0.015, 0, 0.010, 0, 0, 0.003}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0.002, 0.003}})},
        {"slots of no width leave the ridges",
         mesh_of({{0.010, 0, 0.014, 0, 0, 0},
                  {0.014, 0, 0.011, 0, 0, 0.002},
                  {0.011, 0, 0.015, 0, 0, 0},
                  {0.015, 0, 0.012, 0, 0, 0.002}}),
         mesh_of({{0.010, 0, 0.011, 0, 0, 0.002}, {0.011, 0, 0.012, 0, 0, 0.002}})},
        {"the fillings before and after the plane stay",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 0, 2, 2, 2}, {0.015, 0, 0.010, 0, 0, 0.003, 1, 1, 1}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0.002, 0.003, 2, 1, 2}})},
        {"a thin iris narrower than both guides stays",
         mesh_of({{0.012, 0, 0.010, 0, 0.002, 0}, {0.010, 0, 0.013, 0, 0, 0.003}}),
         mesh_of({{0.012, 0, 0.010, 0, 0.002, 0}, {0.010, 0, 0.013, 0, 0, 0.003}})},
        {"the narrowest piece is the iris",
         mesh_of({{0.012, 0, 0.010, 0, 0.002, 0},
                  {0.010, 0, 0.011, 0, 0, 0},
                  {0.011, 0, 0.009, 0, 0, 0},
                  {0.009, 0, 0.013, 0, 0, 0.003}}),
         mesh_of({{0.012, 0, 0.009, 0, 0.002, 0}, {0.009, 0, 0.013, 0, 0, 0.003}})},
        {"a step beside a guide without a junction stays",
         mesh_of({{0.0095, 0, 0.0095, 0, 0.02, 0, 1, 1, 1, 1e7}, {0.0095, 0, 0.012, 0, 0, 0.003}}),
         mesh_of({{0.0095, 0, 0.0095, 0, 0.02, 0, 1, 1, 1, 1e7}, {0.0095, 0, 0.012, 0, 0, 0.003}})},
        // Below a millionth of its radius a piece is no piece; its length goes to the guide after
        // the plane, so that the next junction stays where it was.
        {"a piece of 1e-18 m, as sums of positions leave",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 1e-18}, {0.015, 0, 0.010, 0, 0, 0.003}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0.002, 0.003}})},
        {"a piece of 10 nm in a 15 mm guide",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 4e-9}, {0.015, 0, 0.010, 0, 6e-9, 0.003}}),
         mesh_of({{0.0095, 0, 0.010, 0, 0.002, 0.003 + 1e-8}})},
        {"several pieces each below the floor",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 5e-9},
                  {0.015, 0, 0.010, 0, 0, 0},
                  {0.010, 0, 0.016, 0, 5e-9, 0},
                  {0.016, 0, 0.011, 0, 5e-9, 0.003}}),
         mesh_of({{0.0095, 0, 0.011, 0, 0.002, 0.003 + 1.5e-8}})},
        {"a thin iris below the floor", mesh_of({{0.012, 0, 0.010, 0, 0.002, 3e-9}, {0.010, 0, 0.013, 0, 0, 0.003}}),
         mesh_of({{0.012, 0, 0.010, 0, 0.002, 0}, {0.010, 0, 0.013, 0, 0, 0.003 + 3e-9}})},
        {"a piece just above the floor stays",
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 8e-9}, {0.015, 0, 0.010, 0, 8e-9, 0.003}}),
         mesh_of({{0.0095, 0, 0.015, 0, 0.002, 8e-9}, {0.015, 0, 0.010, 0, 8e-9, 0.003}})},
        {"the floor is a millionth of the piece's own radius: 10 nm in a 5 mm guide stays",
         mesh_of({{0.002, 0, 0.005, 0, 0.002, 1e-8}, {0.005, 0, 0.003, 0, 0, 0.003}}),
         mesh_of({{0.002, 0, 0.005, 0, 0.002, 1e-8}, {0.005, 0, 0.003, 0, 0, 0.003}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteriorMesh m = c.mesh;
        // The full finishing is run and not the join alone, so the result must also pass the
        // checks, the dielectric step and the merging.
        ASSERT_FALSE(finish_interior_mesh(m, nullptr));
        ASSERT_EQ(m.modules(), c.finished.modules());
        for (int j = 1; j <= m.modules(); ++j)
            for (int r = 1; r <= kMeshRows; ++r)
                EXPECT_NEAR(m(r, j), c.finished(r, j), 1e-15) << "module " << j << " row " << r;
        // Dropped pieces must not shorten the horn: their nanometres have to reappear in the guide
        // after the plane, or every later junction would shift.
        EXPECT_NEAR(axial_length(m), axial_length(c.mesh), 1e-15);
        // Joined once, the mesh has nothing more to join.
        InteriorMesh again = m;
        // Comparing for exact equality catches a join that needs more than one pass, or one that
        // keeps altering an iris whose two junctions share a plane by design.
        ASSERT_TRUE(MESH_JOIN_COINCIDENT_JUNCTIONS(again));
        EXPECT_EQ(again, m);
    }
}

// Joining replaces the steps at one plane by their radii alone, which leaves no place for a
// coaxial stub; such a mesh is therefore reported instead of joined.
TEST(InteriorMesh, AStubAtAPlaneWithAnotherJunctionIsRefused)
{
    // The numbers in the message count the modules of the mesh as given and name those with a
    // junction: with a zero-length guide between, modules 1 and 3 are named and 2 is passed over.
    // One nanometre at 15 mm is below the 15 nm floor and counts as one plane; 1e-6 m is above it
    // and is accepted.
    const CheckCase cases[] = {
        {"a slot's stub at the plane of the next step",
         mesh_of(
             {{0.010, 0, 0.010, 0, 0.02, 0.001}, {0.010, 0.012, 0.015, 0.003, 0, 0}, {0.015, 0, 0.010, 0, 0, 0.002}}),
         "The junctions of modules 2 and 3 meet at one plane beside a coaxial stub"},
        {"the stub after a zero-length guide of another wall",
         mesh_of({{0.015, 0, 0.010, 0, 0.002, 0},
                  {0.010, 0, 0.010, 0, 0, 0, 1, 1, 1, 1e7},
                  {0.010, 0.012, 0.015, 0.003, 0, 0.002}}),
         "The junctions of modules 1 and 3 meet at one plane beside a coaxial stub"},
        {"a slot's stub 1 nm from the next step",
         mesh_of({{0.010, 0, 0.010, 0, 0.02, 0.001},
                  {0.010, 0.012, 0.015, 0.003, 0, 1e-9},
                  {0.015, 0, 0.010, 0, 0, 0.002}}),
         "The junctions of modules 2 and 3 meet at one plane beside a coaxial stub"},
        {"a stub beside a guide without a junction",
         mesh_of({{0.010, 0, 0.010, 0, 0.02, 0, 1, 1, 1, 1e7}, {0.010, 0.012, 0.015, 0.003, 0, 0.002}}), nullptr},
        {"a stub with guide beside it",
         mesh_of({{0.010, 0.012, 0.015, 0.003, 0, 1e-6}, {0.015, 0, 0.010, 0, 0, 0.002}}), nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        InteriorMesh m = c.mesh;
        const std::optional<std::string> error = finish_interior_mesh(m, nullptr);
        if (c.error) {
            EXPECT_EQ(error.value_or("accepted"), c.error);
            // Finishing works in several steps on the mesh it is handed, so a refusal must not
            // leave it half changed; the numbers in the message would then no longer match the
            // caller's modules.
            EXPECT_EQ(m, c.mesh) << "a refused mesh is left as the kind made it";
        } else {
            EXPECT_FALSE(error) << *error;
        }
    }
}

// The number of draws depends on the modules and stubs and not on the size of the tolerances, so
// switching one tolerance to zero does not shift the random sequence of whatever is drawn next.
TEST(InteriorMesh, ZeroTolerancesChangeNothingButAdvanceTheGenerator)
{
    const InteriorMesh original = mesh_of(
        {{0.01, 0, 0.02, 0, 0.001, 0.002}, {0.02, 0.025, 0.03, 0.004, 0, 0.003}, {0.03, 0, 0.025, 0, 0.002, 0.001}});
    InteriorMesh m = original;
    // The fields are the switch, the generator state, the longitudinal tolerance, the radial
    // tolerance and the length change. The 99 is a stale value that the call must overwrite with
    // 0, not add to.
    SECTION_TOLERANCE block{true, 12345.0, 0.0, 0.0, 99.0};
    MESH_ADD_TOLERANCES(m, block);
    EXPECT_EQ(m, original);
    EXPECT_EQ(block.length_change, 0.0);
    double seed = 12345.0;
    // Two draws for the mesh, two for each of the three modules and two more for the one stub make
    // ten. A draw added or dropped in MESH_ADD_TOLERANCES changes the state compared below.
    for (int i = 0; i < 2 + 2 * 3 + 2 * 1; ++i)
        RANDOM_UNIFORM(seed);
    EXPECT_EQ(block.random_state, seed);
}

TEST(InteriorMesh, TolerancesKeepTheChainContinuousAndAccountTheLength)
{
    // The third module's output shift of 0.1 mm is smaller than the 0.5 mm longitudinal tolerance,
    // so a draw can exceed it; the check of row 6 below covers that a shift still never turns
    // negative. The second module carries a stub.
    const InteriorMesh original = mesh_of({{0.01, 0, 0.02, 0, 0.001, 0.002},
                                           {0.02, 0.025, 0.03, 0.004, 0, 0.003},
                                           {0.03, 0, 0.025, 0, 0.002, 0.0001},
                                           {0.025, 0, 0.025, 0, 0.002, 0.004}});
    InteriorMesh m = original;
    SECTION_TOLERANCE block{true, 1.0, 0.0005, 0.0002, 0.0};
    MESH_ADD_TOLERANCES(m, block);
    // Exact equality is required: a junction radius is drawn once and shared by both modules,
    // since two separate draws would break the continuity rule.
    for (int j = 2; j <= m.modules(); ++j)
        EXPECT_EQ(m(1, j), m(3, j - 1)) << "junction " << j;
    for (int j = 1; j <= m.modules(); ++j) {
        // The radii are bounded one by one by the radial tolerance, so deviations must not add up
        // along the horn.
        EXPECT_LE(std::abs(m(1, j) - original(1, j)), 0.0002);
        EXPECT_LE(std::abs(m(3, j) - original(3, j)), 0.0002);
        EXPECT_GE(m(6, j), 0.0);
        for (int r = 7; r <= 10; ++r)
            EXPECT_EQ(m(r, j), original(r, j));
    }
    // The length change is what the horn's axial length gained; a stub's groove, drawn too, adds
    // none.
    EXPECT_NEAR(block.length_change, axial_length(m) - axial_length(original), 1e-15);
    // Without a real change in length the comparison above would hold trivially; the stub length
    // is checked next for the same reason.
    EXPECT_NE(block.length_change, 0.0);
    EXPECT_NE(m(4, 2), original(4, 2));

    // The same state draws the same horn.
    InteriorMesh again = original;
    // A fresh block is needed because the first call advanced the state of its own block; reusing
    // that one would draw another sample.
    SECTION_TOLERANCE same{true, 1.0, 0.0005, 0.0002, 0.0};
    MESH_ADD_TOLERANCES(again, same);
    EXPECT_EQ(again, m);
}

// A straight guide is one radius in every sample: the base a study draws on gives a guide without a
// junction (alone, or kept beside a guide of another wall) one radius, and the draw moves both its
// ends by the draw of its input; a step keeps its two. The draws stay as many, so that the modules
// after a guide draw as they would beside a step.
TEST(InteriorMesh, AStraightGuideKeepsOneRadiusInEverySample)
{
    // The flags are given per module of the base and not per module of the input, because building
    // the base can merge modules.
    struct StraightCase {
        const char* name;
        InteriorMesh modules;
        std::vector<bool> straight;  // per module of the base
    };
    // Two copper sections merge, so two modules give one flag, and a guide before a step of the
    // same wall becomes part of that step. Brass beside copper keeps its module; its output
    // radius, 0.05 um wider and within the continuity limit, must be levelled to the input radius,
    // or it would count as a step.
    const StraightCase cases[] = {
        {"one guide", mesh_of({{0.01, 0, 0.01, 0, 0.02, 0}}), {true}},
        {"a guide as two sections", mesh_of({{0.01, 0, 0.01, 0, 0.012, 0}, {0.01, 0, 0.01, 0, 0.008, 0}}), {true}},
        {"copper, then brass 0.05 um wider",
         mesh_of({{0.01, 0, 0.01, 0, 0.012, 0}, {0.01, 0, 0.01 * 1.000005, 0, 0.008, 0, 1, 1, 1, 1.5e7}}),
         {true, true}},
        {"a guide and a step", mesh_of({{0.01, 0, 0.01, 0, 0.02, 0}, {0.01, 0, 0.011, 0, 0.001, 0.004}}), {false}},
        {"a step and a guide of brass",
         mesh_of({{0.01, 0, 0.011, 0, 0.02, 0.001}, {0.011, 0, 0.011, 0, 0.004, 0, 1, 1, 1, 1.5e7}}),
         {false, true}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(c.name);
        InteriorMesh base = c.modules;
        // As with finish_interior_mesh, false means no error. The base is made once and copied for
        // each seed, so the samples do not build on one another.
        ASSERT_FALSE(MESH_TOLERANCE_BASE(base));
        ASSERT_EQ(base.modules(), static_cast<int>(c.straight.size()));
        for (int j = 1; j <= base.modules(); ++j)
            if (c.straight[static_cast<std::size_t>(j - 1)])
                EXPECT_EQ(base(3, j), base(1, j)) << "module " << j;
        for (const double seed : {1.0, 7.0, 12345.0}) {
            InteriorMesh m = base;
            SECTION_TOLERANCE block{true, seed, 1e-5, 1e-4, 0.0};
            MESH_ADD_TOLERANCES(m, block);
            for (int j = 1; j <= m.modules(); ++j) {
                // Together with the equal ends of a straight guide this gives two neighbouring
                // guides a single radius: the draw of the first one's input carries through to the
                // end of the second.
                if (j >= 2)
                    EXPECT_EQ(m(1, j), m(3, j - 1)) << "junction " << j;
                // A step must change its difference in radius, which shows that its output is
                // drawn apart from its input and that the rule for guides has not reached it.
                if (c.straight[static_cast<std::size_t>(j - 1)])
                    EXPECT_EQ(m(3, j), m(1, j)) << "module " << j;
                else
                    EXPECT_NE(m(3, j) - m(1, j), base(3, j) - base(1, j)) << "module " << j;
            }
            double advanced = seed;
            // None of these meshes has a stub, so the count is two plus two per module: six for
            // two modules, whether they are straight or not.
            for (int i = 0; i < 2 + 2 * base.modules(); ++i)
                RANDOM_UNIFORM(advanced);
            EXPECT_EQ(block.random_state, advanced);
        }
    }
}

// The second argument of interior_mesh_param comes back unchanged as the first figure. With both
// slots alike, the paired figures for width, depth and tooth are equal.
TEST(InteriorMesh, SummaryFiguresOfTwoSlots)
{
    // 10 mm guide, two slots 2 mm wide and 5 mm deep separated by a 1 mm tooth.
    const InteriorMesh m = mesh_of({{0.010, 0, 0.015, 0, 0.001, 0.002},
                                    {0.015, 0, 0.010, 0, 0, 0.001},
                                    {0.010, 0, 0.015, 0, 0, 0.002},
                                    {0.015, 0, 0.010, 0, 0, 0.001}});
    const std::array<double, 15> p = interior_mesh_param(m, 0.007);
    // Worked from the mesh: slot width 2 mm, depth 15 - 10 = 5 mm, tooth 1 mm; the 0.4 equals 2 mm
    // / 5 mm.
    const double expected[15] = {0.007, 0.010, 0.010, 0.010, 0.015, 0.002, 0.002, 0.005,
                                 0.005, 0.001, 0.001, 0.4,   0.4,   0.25,  0.25};
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(p[static_cast<std::size_t>(i)], expected[i], 1e-12) << "figure " << i + 1;

    // A plain guide has no slot to measure, so the leading figure of each pair tested here must
    // come out as 0 and not as a leftover of a search for the smallest value.
    const std::array<double, 15> flat = interior_mesh_param(mesh_of({{0.01, 0, 0.01, 0, 0.01, 0}}), 0.01);
    EXPECT_EQ(flat[5], 0.0);  // no slot: smallest width reported as 0
    EXPECT_EQ(flat[11], 0.0);
    EXPECT_EQ(flat[13], 0.0);
}

}  // namespace
