// The combined horn through the object manager: its set, the joined interior mesh and its junction
// check, reference cycles, coordinate systems, the exterior mesh and crossing check, the plot sent
// through a recording sink, and the STEP files read back with OpenCASCADE.
#include <gtest/gtest.h>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/report/kav_lsi.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "horn_objects.h"
#include "horn_section_fixture.h"
#include "util/constants.h"

namespace {

using namespace zoral;
using namespace zoral::combined_horn_test;
namespace fs = std::filesystem;

// Conductivity in S/m that the guides are expected to carry into the last row of their mesh.
constexpr double kSigma = 5.8e7;
const double pi = std::acos(-1.0);

// Combined horns read from text; the plot sink is taken away again after each test.
class CombinedHorn : public zoral::test::HornSectionTest {
protected:
    // The prefix names the scratch directory of the fixture, where the exported files are put.
    CombinedHorn() : HornSectionTest("zoral_combined_horn_") {}
    void TearDown() override
    {
        // The sink is shared state outside the fixture, and its callbacks hold references to a
        // Recording that lived in the test body. That object is gone by now, so the sink is
        // replaced before the base class tears down the rest.
        set_horn_plot_sink(HornPlotSink{});
        HornSectionTest::TearDown();
    }

    // Two handles are in use: number(name) gives the object number taken by the general horn
    // section calls, while the combined horn calls and the record lookups take the instance
    // returned here. Passing one for the other compiles, since both are int.
    int instance(const std::string& name) { return horn_section_instance(number(name)); }
    // The STEP file of a horn read back: its shells in the order of the file.
    std::vector<TopoDS_Shape> exported_shells(const std::string& name, int& status)
    {
        const fs::path file = dir_ / (name + ".stp");
        // The tolerance of 1e-5 is in metres, the 0.01 mm of the export commands. Reports are kept
        // so that a failing caller can show them.
        last_reports_ = reports([&] { horn_section_export_file(number(name), 1, true, file.string(), 1e-5, status); });
        std::vector<TopoDS_Shape> shells;
        // After a refused export there is no file to read, so the list comes back empty; callers
        // check the status before looking at the shells.
        if (status != 0)
            return shells;
        step_text_ = zoral_test::read_text(file);
        STEPControl_Reader r;
        EXPECT_EQ(r.ReadFile(file.c_str()), IFSelect_RetDone);
        // The reader holds no shapes until the roots are transferred, so this has to precede
        // OneShape.
        r.TransferRoots();
        for (TopExp_Explorer e(r.OneShape(), TopAbs_SHELL); e.More(); e.Next())
            shells.push_back(e.Current());
        return shells;
    }

    // Raw text of the last file that was exported successfully, for counting entities by name. A
    // failed export leaves the previous text in place.
    std::string step_text_;
};

// OpenCASCADE returns the area of a surface through Mass when the properties were collected by
// SurfaceProperties. Shapes read from STEP are in millimetres here, so the result is in mm^2.
double area(const TopoDS_Shape& s)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(s, props);
    return props.Mass();
}

TEST_F(CombinedHorn, SetEchoesTheSectionList)
{
    read_objects(kThreeSections);
    EXPECT_TRUE(complete("h"));
    // The echo goes to the output file while the objects are completed, so it can be read without
    // any further command.
    const std::string out = out_file();
    EXPECT_TRUE(has(out,
                    "\n \n  Number of sections :      3\n \n  Definition of sections   :\n   No.  Name\n"
                    "     1  wg\n     2  cs\n     3  fl\n \n"))
        << out;
}

TEST_F(CombinedHorn, JoinedMeshIsTheSectionsMeshesFromThroatToAperture)
{
    read_objects(kThreeSections);
    // The raw join: every section's modules, one after the other, nothing merged.
    InteriorMesh expected;
    // Builds the reference from the individual sections with the same two mesh arguments as the
    // joined call below; other values could divide the sections differently and make the
    // comparison meaningless. Columns count from one.
    for (const char* s : {"wg", "cs", "fl"}) {
        InteriorMesh part;
        int modules = 0, st = 0;
        CIRCULAR_SYM_INTERIOR_MESH(instance(s), 0.03, 10, modules, part, st);
        ASSERT_EQ(st, 0) << s;
        for (int j = 1; j <= part.modules(); ++j)
            expected.append_column(part.column(j));
    }
    InteriorMesh joined;
    // The status starts at 7, a value that is neither success nor refusal, so the check for 0
    // proves that the call sets it. Other tests here use the same start value.
    int modules = 0, status = 7;
    COMBINED_HORN_SECTION_INTERIOR_MESH(instance("h"), 0.03, 10, modules, joined, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(modules, expected.modules());
    // Exact equality is right because the join copies the columns; any tolerance would hide a
    // merge or a correction applied too early.
    EXPECT_EQ(joined, expected);

    // The checked mesh of the horn: one chain from the throat radius to the aperture radius whose
    // pieces add up to the horn's length.
    const InteriorMesh m = mesh_of("h", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_GT(m.modules(), 2);
    // Rows 1 and 3 hold the radius at which a module starts and the one at which it ends. The
    // first must be the throat's 10 mm and the last the aperture's 40 mm.
    EXPECT_DOUBLE_EQ(m(1, 1), 0.01);
    EXPECT_NEAR(m(3, m.modules()), 0.04, 1e-12);
    double length = 0.0;
    for (int j = 1; j <= m.modules(); ++j) {
        // A module has two lengths, in rows 5 and 6, and both belong to the sum.
        length += m(5, j) + m(6, j);
        if (j > 1) {
            // Adjacent modules may differ by the relative 1e-5 that a junction is allowed, so
            // exact continuity would be too strict.
            EXPECT_NEAR(m(1, j), m(3, j - 1), 1e-5 * m(3, j - 1)) << j;
        }
    }
    int st = 0;
    EXPECT_NEAR(HORN_SECTION_LENGTH(number("h"), st), 0.16, 1e-12);
    EXPECT_NEAR(length, 0.16, 1e-12);
}

TEST_F(CombinedHorn, DielectricFillingIsReconciledAcrossTheJunction)
{
    // Two guides of equal radius differ just in their filling: the first is given 2.0 and the
    // second keeps its default.
    read_objects(waveguide("cwA", "10 mm", "20 mm", " dielectric_constant : 2.0,\n") +
                 waveguide("cwB", "10 mm", "30 mm") + combined("h", "ref(cwA), ref(cwB)"));
    int status = 7;
    const InteriorMesh m = mesh_of("h", status);
    ASSERT_EQ(status, 0) << last_reports_;
    ASSERT_EQ(m.modules(), 1);
    // The guides become one module that keeps 20 and 30 mm as separate lengths in rows 5 and 6,
    // with the fillings 2 and 1 in rows 7 and 8. Merging by adding the lengths alone would lose
    // where the filling changes.
    const double expected[kMeshRows] = {0.01, 0, 0.01, 0, 0.02, 0.03, 2, 1, 2, kSigma};
    for (int r = 1; r <= kMeshRows; ++r)
        EXPECT_NEAR(m(r, 1), expected[r - 1], 1e-15) << "row " << r;
    int st = 0;
    // The length of the horn is computed from its sections, independently of how many modules the
    // mesh ends up with: 0.02 + 0.03 m.
    EXPECT_NEAR(HORN_SECTION_LENGTH(number("h"), st), 0.05, 1e-15);
}

TEST_F(CombinedHorn, JunctionRadiiMustMatchWithinTenPartsPerMillion)
{
    struct Case {
        const char* name;
        const char* radius;
        bool joins;
    };
    // The first case is off by 0.00005 mm in 10 mm, or 5e-6, and the second by 0.0002 mm, or 2e-5.
    // They lie on either side of the limit of 1e-5 with a factor of two to spare, so rounding
    // cannot decide the outcome.
    const Case cases[] = {{"5e-6 relative joins", "10.00005 mm", true},
                          {"2e-5 relative is refused", "10.0002 mm", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases define cw1, cw2 and h, so the object manager is emptied between them. The
        // reset also makes it necessary to register the classes again before any object can be
        // read.
        om_reset_for_tests();
        CLASS_MODULES_REGISTER();
        read_objects(waveguide("cw1", "10 mm", "20 mm") + waveguide("cw2", c.radius, "30 mm") +
                     combined("h", "ref(cw1), ref(cw2)"));
        int status = 7;
        // The returned mesh is of no interest here; the call is made for its status and its
        // reports.
        mesh_of("h", status);
        if (c.joins) {
            EXPECT_EQ(status, 0) << last_reports_;
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(has(last_reports_,
                        "The input radius of a horn section must match the output radius of the\n"
                        " previous section. The offending objects are:\n"
                        " cw1                            output radius :   0.100000E-01 meter\n"
                        " cw2                            input radius  :   0.100002E-01 meter\n"))
            << last_reports_;
    }
}

TEST_F(CombinedHorn, EmptyListHasNoLengthAndNoModules)
{
    // An object without attributes is legal to read and gets an instance; what an empty list means
    // is decided by each later call.
    read_objects("h combined_horn_section\n(\n)\n");
    ASSERT_GT(instance("h"), 0);
    int st = 7;
    // An empty sum is a valid length of zero, with success as status.
    EXPECT_EQ(HORN_SECTION_LENGTH(number("h"), st), 0.0);
    EXPECT_EQ(st, 0);
    InteriorMesh joined;
    // Starting from 7 shows that the join writes the zero count itself and does not leave the
    // caller's value.
    int modules = 7;
    COMBINED_HORN_SECTION_INTERIOR_MESH(instance("h"), 0.03, 10, modules, joined, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(modules, 0);
    // The raw join accepts zero modules, but the checked mesh must refuse them: a caller that
    // analyses the horn needs at least one.
    mesh_of("h", st);
    EXPECT_EQ(st, 1);
    // The horn has nothing to analyse: the refusal names it, which a blank header (the GUI's) would not.
    EXPECT_TRUE(has(last_reports_, "The horn h has no modules: none of its sections adds any")) << last_reports_;
}

TEST_F(CombinedHorn, HornListingItselfIsRefusedAndKeepsItsList)
{
    read_objects(waveguide("cw1", "10 mm", "20 mm") + combined("h", "ref(cw1)"));
    ASSERT_TRUE(complete("h"));
    // A second set that names the horn itself.
    const std::string r = reports([] { OM_OBJECT("h", "set ( horn_sections : sequence(ref(cw1), ref(h)) )"); });
    // Either the object manager or the horn's own set may stop the reference, and both texts are
    // accepted. The second half of the test reaches the set's own check directly.
    EXPECT_TRUE(has(r, "SELF-REFERENCE") || has(r, "A combined horn section cannot reference itself")) << r;
    // Whatever refused it, the list the walks see holds no reference to the horn.
    const COMBINED_HORN_RECORD* rec = combined_horn_record(instance("h"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(std::count(rec->sections.begin(), rec->sections.end(), number("h")), 0);
    int st = 7;
    // The length is still that of cw1 alone, 20 mm, which shows that the stored list remains
    // usable after the refusal.
    EXPECT_NEAR(HORN_SECTION_LENGTH(number("h"), st), 0.02, 1e-15);

    // The set's own check, for a list that reaches it past the object manager's: the stored list
    // (cw1) with the horn's own name added, written straight into the attribute tree.
    ATTRIBUTE_TREE& tree = horn_section_record(instance("h"))->tree;
    const int at = tree.find("horn_sections");
    ASSERT_GE(at, 0);
    SEQUENCE_VALUE& list = *tree.entries[static_cast<std::size_t>(at)].sequence;
    ASSERT_EQ(list.count, 1);
    // Copying the existing entry keeps its other members consistent, and just the name is
    // replaced. The count is stored apart from the vector and has to be raised with it.
    list.generics.push_back(list.generics[0]);
    list.generics[1].text = "h";
    list.count = 2;
    // Marks the attribute as newly given, so that the set processes the list as it would after a
    // command.
    tree.read[static_cast<std::size_t>(at)] = true;
    const std::string own = reports([&] { COMBINED_HORN_SECTION_SET(instance("h"), st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(own, "A combined horn section cannot reference itself\n")) << own;
    // The refused list held cw1 and h, yet the record must keep the earlier one: the set may
    // replace its sections only after the check has passed.
    EXPECT_EQ(rec->sections, std::vector<int>{number("cw1")});
}

TEST_F(CombinedHorn, HornsListingEachOtherAreRefusedWhenUsed)
{
    // The cycle runs a, b, c and back to a, so no horn names itself directly. Reading must
    // succeed, because references are followed later, when a value is asked for.
    read_objects(waveguide("cw1", "10 mm", "20 mm") + combined("a", "ref(cw1), ref(b)") + combined("b", "ref(c)") +
                 combined("c", "ref(a)"));
    const std::string cycle = "A combined horn section cannot reference itself through other combined horn";
    int st = 0;
    // Each of the following calls walks the section lists in its own way: length, mesh, coordinate
    // system and export. Each starts from some member of the cycle and must end with a report
    // instead of endless recursion.
    std::string r = reports([&] { HORN_SECTION_LENGTH(number("a"), st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(r, cycle)) << r;
    mesh_of("b", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(last_reports_, cycle)) << last_reports_;
    r = reports([&] { HORN_SECTION_COOR_SYS(number("c"), st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(r, cycle)) << r;
    const fs::path file = dir_ / "a.stp";
    r = reports([&] { horn_section_export_file(number("a"), 1, true, file.string(), 1e-5, st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(r, cycle)) << r;
    // A horn that only lists a cycle member is refused the same way, not recursing either.
    read_objects(combined("outer", "ref(a)"));
    mesh_of("outer", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(last_reports_, cycle)) << last_reports_;
}

TEST_F(CombinedHorn, OnlyTheOutermostHornMayBePlaced)
{
    // The names give the roles: outer is placed and lists the unplaced plain, which is allowed,
    // while bad lists inner, which carries a coordinate system of its own.
    read_objects("cs1 coor_sys\n(\n origin : struct(x : 0 m, y : 0 m, z : 1 m)\n)\n" +
                 waveguide("cw1", "10 mm", "20 mm") + combined("inner", "ref(cw1)", ",\n coor_sys : ref(cs1)") +
                 combined("plain", "ref(cw1)") + combined("outer", "ref(plain)", ",\n coor_sys : ref(cs1)") +
                 combined("bad", "ref(inner)"));
    int st = 7;
    // The result is the object number of the coordinate system. Zero with a success status means
    // that none is given, which also holds for cw1, a section that is no combined horn.
    EXPECT_EQ(HORN_SECTION_COOR_SYS(number("outer"), st), number("cs1"));
    EXPECT_EQ(st, 0);
    EXPECT_EQ(HORN_SECTION_COOR_SYS(number("plain"), st), 0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(HORN_SECTION_COOR_SYS(number("cw1"), st), 0);
    EXPECT_EQ(st, 0);
    // The horn bad has no coordinate system itself; it is refused because of the section it lists,
    // so the walk has to look below the first level even when the top has nothing to return.
    const std::string r = reports([&] { HORN_SECTION_COOR_SYS(number("bad"), st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(r,
                    "A combined horn section referenced by another combined horn section\n"
                    " is not allowed to reference a coordinate system\n"))
        << r;
}

// A 50 mm long waveguide horn of radius 10 mm with a flange out to 30 mm running back 40 mm, and a
// disc of radius 30 mm and thickness 2 mm 20 mm in front of the aperture.
const std::string kFlangedHorn =
    waveguide("cw1", "10 mm", "20 mm") + waveguide("cw2", "10 mm", "30 mm") +
    "ext piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  0 30\n  -40 30\n )\n)\n"
    "disc piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  20 0\n  20 30\n  22 30\n  22 0\n "
    ")\n)\n";

TEST_F(CombinedHorn, ExteriorMeshIsTheWallThenTheReflector)
{
    // The horn h has a wall and a reflector, while bare has the reflector alone, for the refusal
    // further down.
    read_objects(kFlangedHorn +
                 combined("h", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(ext),\n reflector : ref(disc)") +
                 combined("bare", "ref(cw1)", ",\n reflector : ref(disc)"));
    HORN_EXTERIOR_MESH wall, both;
    int st = 7;
    std::string r = reports([&] {
        // The pair {0.0, 0.01} is the aperture rim, z = 0 and rho = 10 mm, where the wall begins.
        // The integer before the mesh selects the parts: 1 the wall, 3 wall and reflector, and 2,
        // used at the end of this test, the reflector by itself.
        HORN_SECTION_EXTERIOR_MESH(number("h"), 0.03, 10, {0.0, 0.01}, false, 1, wall, st);
    });
    ASSERT_EQ(st, 0) << r;
    r = reports([&] { HORN_SECTION_EXTERIOR_MESH(number("h"), 0.03, 10, {0.0, 0.01}, false, 3, both, st); });
    ASSERT_EQ(st, 0) << r;
    ASSERT_GT(wall.n_segments(), 0);
    ASSERT_GT(both.n_segments(), wall.n_segments());
    // The wall comes first, unchanged; after it the connecting segment and the reflector.
    for (int j = 0; j < wall.n_segments(); ++j)
        EXPECT_TRUE(both.types[j] == wall.types[j] && both.z[j] == wall.z[j] && both.rho[j] == wall.rho[j]) << j;
    // The first segment after the wall has type 1, which joins the wall to the disc, and the last
    // has type 2.
    EXPECT_EQ(both.types[wall.n_segments()], 1);
    EXPECT_EQ(both.types.back(), 2);
    // Starts at the first node that the wall does not have. The disc lies between z = 20 and 22
    // mm, so the connecting segment may add no node outside that range; the slack of 1e-12 absorbs
    // rounding.
    for (std::size_t k = wall.z.size(); k < both.z.size(); ++k)
        EXPECT_TRUE(both.z[k] > 0.02 - 1e-12 && both.z[k] < 0.022 + 1e-12) << k;

    // An analysis needs the wall between aperture and reflector; a drawing does not.
    HORN_EXTERIOR_MESH m;
    r = reports([&] { HORN_SECTION_EXTERIOR_MESH(number("bare"), 0.03, 10, {0.0, 0.01}, false, 3, m, st); });
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(has(r, "When analysing a reflector, the horn exterior must also be defined\n")) << r;
    // Asking for the reflector alone, with the flag true, needs no wall. The same horn that was
    // refused above must then give segments.
    r = reports([&] { COMBINED_HORN_SECTION_EXTERIOR_MESH(instance("bare"), 1.0, 10, {0.0, 0.0}, true, 2, m, st); });
    EXPECT_EQ(st, 0) << r;
    EXPECT_GT(m.n_segments(), 0);
}

TEST_F(CombinedHorn, CrossingCheckTellsAWallCuttingTheInteriorFromOneRunningOutside)
{
    // The flange ext runs outwards at z = 0 and back at 30 mm, so it touches the interior at the
    // rim and nowhere else. The wall cut begins at the same rim point but comes back below 10 mm.
    read_objects(kFlangedHorn +
                 "cut piecewise_linear_exterior\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  0 30\n"
                 "  -30 5\n )\n)\n" +
                 combined("good", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(ext)") +
                 combined("bad", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(cut)"));
    for (const char* name : {"good", "bad"}) {
        SCOPED_TRACE(name);
        int modules = 0, st = 0, segments = 0;
        InteriorMesh mesh;
        // The order matters: the outline is derived from the interior mesh, and the crossing check
        // needs both the outline and the exterior mesh. The status is checked after each step so
        // that a failure is attributed to the step that caused it.
        HORN_SECTION_INTERIOR_MESH(number(name), 0.03, 10, modules, mesh, st);
        ASSERT_EQ(st, 0);
        std::vector<WallPoint> outline;
        HORN_SECTION_INTERIOR_ZRHO_MESH(number(name), modules, mesh, segments, outline, false, st);
        ASSERT_EQ(st, 0);
        HORN_EXTERIOR_MESH ext;
        std::string r = reports([&] {
            HORN_SECTION_EXTERIOR_MESH(number(name), 0.03, 10, {0.0, 0.01}, false, 1, ext, st);
        });
        ASSERT_EQ(st, 0) << r;
        r = reports([&] { HORN_SECTION_MESH_INTERSEC(number(name), segments, outline, ext, st); });
        if (std::string(name) == "good") {
            // The shared rim point must not count as a crossing, or no wall that starts at the
            // aperture could pass.
            EXPECT_EQ(st, 0) << r;
            continue;
        }
        EXPECT_EQ(st, 1);
        // The wall from (0, 30) to (-30, 5) mm meets rho = 10 mm at z = -24 mm.
        EXPECT_TRUE(has(r, "The horn mesh crosses itself\n at (z,rho) = (-0.240E-01 m, 0.100E-01 m).\n")) << r;
    }
}

// Records what a drawing sends.
struct Recording {
    int labels = 0, face_buffers = 0, faces = 0, point_buffers = 0, breaks = 0;
    // One entry per pen stroke, so that tests can count lines and look at their end points
    // separately.
    std::vector<std::vector<PlotPoint>> polylines;  // split at code 3
    // Assigns a fresh value in place. The object keeps its address, so a sink that refers to it
    // stays valid.
    void clear() { *this = Recording{}; }
};

// The callbacks capture the recording by reference, so it has to outlive the sink; the surface
// flag is copied. Each callback with a status sets it to 0, telling the drawing to go on.
HornPlotSink recording_sink(Recording& rec, bool surface)
{
    HornPlotSink s;
    s.label = [&rec](const PlotPoint&, int) { ++rec.labels; };
    s.faces = [&rec](const std::vector<PlotPoint>& corners, int& status) {
        status = 0;
        ++rec.face_buffers;
        // A face is sent as four corners, so 256 points count as 64 faces.
        rec.faces += static_cast<int>(corners.size() / 4);
    };
    s.points = [&rec](const std::vector<PlotPoint>& points, const std::vector<int>& codes, int& status) {
        status = 0;
        ++rec.point_buffers;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Code 3 lifts the pen and starts a new line. The test for an empty list covers a
            // buffer that opens with another code, where back() would have no element to refer to.
            if (codes[i] == 3 || rec.polylines.empty())
                rec.polylines.emplace_back();
            rec.polylines.back().push_back(points[i]);
        }
    };
    s.check_break = [&rec](int& status) {
        status = 0;
        ++rec.breaks;
    };
    // Decides between the two drawing styles: false gives outlines and true gives faces with
    // rings.
    s.ogl_mode = [surface] { return surface; };
    return s;
}

TEST_F(CombinedHorn, PlotDrawsOutlinesAndKeepsItsMeshesForAnUnchangedHorn)
{
    read_objects(kFlangedHorn +
                 combined("h", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(ext),\n reflector : ref(disc)"));
    Recording rec;
    set_horn_plot_sink(recording_sink(rec, false));
    int st = 7;
    // The counter runs on through the whole program, so the test compares with its value at the
    // start and not with zero.
    const int builds = combined_horn_plot_mesh_builds();
    // The 4 asks for interior, wall and reflector together. The next argument is the choice of
    // halves: 1 draws the upper half, and the 2 used further down draws both.
    std::string r = reports([&] { HORN_SECTION_PLOT(number("h"), 4, 1, 2, st); });
    ASSERT_EQ(st, 0) << r;
    EXPECT_EQ(combined_horn_plot_mesh_builds(), builds + 1);
    EXPECT_EQ(rec.labels, 1);
    EXPECT_EQ(rec.faces, 0);
    // Upper half only: interior, wall and reflector, each in the half plane x = 0, y >= 0.
    ASSERT_EQ(rec.polylines.size(), 3u);
    for (const auto& line : rec.polylines)
        for (const PlotPoint& p : line)
            EXPECT_TRUE(p[0] == 0.0 && p[1] >= 0.0) << p[0] << " " << p[1];
    // The staircase of one uniform guide: throat to aperture at radius 10 mm.
    const auto& interior = rec.polylines[0];
    // The guides are 20 and 30 mm long and the aperture is at z = 0, which puts the throat at -50
    // mm. A plot point holds x, y and z, so index 2 is the axis and index 1 the radius.
    EXPECT_NEAR(interior.front()[2], -0.05, 1e-12);
    EXPECT_NEAR(interior.back()[2], 0.0, 1e-12);
    EXPECT_NEAR(interior.back()[1], 0.01, 1e-12);
    // A copy is needed because the recording is cleared for the second drawing.
    const Recording first = rec;

    rec.clear();
    r = reports([&] { HORN_SECTION_PLOT(number("h"), 4, 1, 2, st); });
    ASSERT_EQ(st, 0) << r;
    // The second drawing must still send its lines but take them from the kept meshes, which the
    // unchanged counter and the equal polylines show together.
    EXPECT_EQ(combined_horn_plot_mesh_builds(), builds + 1);  // nothing computed again
    EXPECT_EQ(rec.polylines, first.polylines);

    // Both halves in line mode; then surfaces: faces, two rings and four outlines each.
    rec.clear();
    HORN_SECTION_PLOT(number("h"), 4, 2, 2, st);
    // Three parts times two halves.
    EXPECT_EQ(rec.polylines.size(), 6u);
    EXPECT_EQ(combined_horn_plot_mesh_builds(), builds + 1);  // upper_lower does not change the meshes
    rec.clear();
    // The sink is replaced to switch the style; both sinks write into the same recording, which
    // was cleared just before.
    set_horn_plot_sink(recording_sink(rec, true));
    HORN_SECTION_PLOT(number("h"), 4, 1, 2, st);
    ASSERT_EQ(st, 0);
    // Two rings come first, then four outlines for each of the three parts.
    EXPECT_EQ(rec.polylines.size(), 2u + 12u);
    // 64 steps around the axis need 65 points, since the last one closes the ring.
    EXPECT_EQ(rec.polylines[0].size(), 65u);
    EXPECT_GT(rec.faces, 0);
    // Each strip around the axis has 64 faces, so the total must be a multiple of that.
    EXPECT_EQ(rec.faces % 64, 0);

    // A changed section is drawn anew.
    reports([] { OM_OBJECT("cw2", "set ( length : 40 mm )"); });
    rec.clear();
    set_horn_plot_sink(recording_sink(rec, false));
    HORN_SECTION_PLOT(number("h"), 4, 1, 2, st);
    ASSERT_EQ(st, 0);
    // Two builds in all, the first drawing and this one: neither the second half nor the surface
    // style led to another.
    EXPECT_EQ(combined_horn_plot_mesh_builds(), builds + 2);
    ASSERT_FALSE(rec.polylines.empty());
    // The guide cw2 grew from 30 to 40 mm. With the aperture fixed at z = 0 the throat moves from
    // -50 to -60 mm.
    EXPECT_NEAR(rec.polylines[0].front()[2], -0.06, 1e-12);
}

TEST_F(CombinedHorn, PlotOfAHornWithAReflectorAndNoWallDrawsTheReflector)
{
    read_objects(kFlangedHorn + combined("h", "ref(cw1)", ",\n reflector : ref(disc)"));
    Recording rec;
    set_horn_plot_sink(recording_sink(rec, false));
    int st = 7;
    // The 3 leaves the interior out and asks for what lies outside. No wall is defined, so a
    // single line remains, and the refusal that an analysis gives for a missing wall must not
    // appear.
    const std::string r = reports([&] { HORN_SECTION_PLOT(number("h"), 3, 1, 1, st); });
    ASSERT_EQ(st, 0) << r;
    ASSERT_EQ(rec.polylines.size(), 1u);
    // The line must stay within the disc, 20 to 22 mm, so nothing may be drawn from the aperture
    // towards it.
    for (const PlotPoint& p : rec.polylines[0])
        EXPECT_TRUE(p[2] > 0.02 - 1e-12 && p[2] < 0.022 + 1e-12) << p[2];
}

TEST_F(CombinedHorn, StepFileHoldsTheHornAndItsReflectorAsTwoShells)
{
    read_objects(kFlangedHorn +
                 combined("h", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(ext),\n reflector : ref(disc)"));
    int st = 7;
    const std::vector<TopoDS_Shape> shells = exported_shells("h", st);
    ASSERT_EQ(st, 0) << last_reports_;
    // Counted in the text as well as by reading back, so that a reader that splits or joins shells
    // cannot hide a wrong file.
    EXPECT_EQ(count_of(step_text_, "SHELL_BASED_SURFACE_MODEL"), 2);
    ASSERT_EQ(shells.size(), 2u);
    // Millimetres: the guide's wall, the flange annulus and the flange's outer cylinder; then the disc.
    const double horn = 2 * pi * 10 * 50 + pi * (30 * 30 - 10 * 10) + 2 * pi * 30 * 40;
    // Two flat faces of 900 pi each and a rim of 120 pi make 1920 pi, about 6032 mm^2.
    const double disc = 2 * pi * 30 * 30 + 2 * pi * 30 * 2;
    EXPECT_NEAR(area(shells[0]), horn, 1e-3 * horn);
    EXPECT_NEAR(area(shells[1]), disc, 1e-3 * disc);
}

TEST_F(CombinedHorn, StepFileOfAPlacedHornLiesInItsCoordinateSystem)
{
    // The horn frame turned so that its axis runs along global x, and moved 100 mm along global y.
    read_objects(
        "cs1 coor_sys\n(\n origin : struct(x : 0 m, y : 0.1 m, z : 0 m),\n x_axis : struct(x : 0, y : 0, z : -1),\n"
        " y_axis : struct(x : 0, y : 1, z : 0)\n)\n" +
        waveguide("cw1", "10 mm", "20 mm") +
        "lp linear_profile\n(\n input_radius : 10 mm,\n output_radius : 20 mm,\n length : 30 mm\n)\n"
        "sw smooth_walled_section\n(\n profile : ref(lp),\n conductivity : 5.8e7 S/m\n)\n" +
        combined("inner", "ref(cw1)") + combined("h", "ref(inner), ref(sw)", ",\n coor_sys : ref(cs1)"));
    int st = 7;
    const std::vector<TopoDS_Shape> shells = exported_shells("h", st);
    ASSERT_EQ(st, 0) << last_reports_;
    ASSERT_EQ(shells.size(), 1u);
    // A bounding box may come out slightly larger than the shape, hence the margin of 0.5 mm; the
    // area check below is the sharper one.
    Bnd_Box box;
    BRepBndLib::Add(shells[0], box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // z of the horn frame (-50..0 mm) is global x; rho reaches 20 mm about the axis y = 100 mm, z = 0.
    EXPECT_NEAR(x0, -50, 0.5);
    EXPECT_NEAR(x1, 0, 0.5);
    EXPECT_NEAR(y0, 80, 0.5);
    EXPECT_NEAR(y1, 120, 0.5);
    EXPECT_NEAR(z0, -20, 0.5);
    EXPECT_NEAR(z1, 20, 0.5);
    // The smooth section is a cone frustum with wall area pi (r1 + r2) * slant. The slant is
    // sqrt(30^2 + 10^2) = 31.62 mm, so the frustum has about 2980 mm^2 and the guide adds 400 pi,
    // about 1257.
    const double slant = std::hypot(30.0, 10.0);
    const double expected = 2 * pi * 10 * 20 + pi * (10 + 20) * slant;
    EXPECT_NEAR(area(shells[0]), expected, 1e-3 * expected);
}

TEST_F(CombinedHorn, NestedHornMayNotCarryAnExterior)
{
    read_objects(kFlangedHorn + combined("inner", "ref(cw1)", ",\n horn_exterior : ref(ext)") +
                 combined("h", "ref(inner), ref(cw2)"));
    // The 3D and the planar export must both refuse an inner horn with a wall, and with the same
    // text.
    for (const bool three_d : {true, false}) {
        int st = 7;
        const fs::path file = dir_ / "h.stp";
        const std::string r =
            reports([&] { horn_section_export_file(number("h"), 1, three_d, file.string(), 1e-5, st); });
        EXPECT_EQ(st, 1);
        EXPECT_TRUE(has(r, "Combined horn sections are nested - exterior only allowed in top section")) << r;
    }
}

TEST_F(CombinedHorn, PlanarExportWarnsAboutTheCoordinateSystemAndDrawsTheOutline)
{
    // The shift of 1 m is large on purpose: if it were applied, the outline would end near x =
    // 1000 mm instead of 0.
    read_objects("cs1 coor_sys\n(\n origin : struct(x : 0 m, y : 0 m, z : 1 m)\n)\n" + kFlangedHorn +
                 combined("h", "ref(cw1), ref(cw2)", ",\n horn_exterior : ref(ext),\n coor_sys : ref(cs1)"));
    int st = 7;
    const fs::path file = dir_ / "h2d.stp";
    const std::string r = reports([&] { horn_section_export_file(number("h"), 1, false, file.string(), 1e-5, st); });
    // The ignored coordinate system leads to a warning, not a refusal, so the status stays 0 and
    // the file is written.
    ASSERT_EQ(st, 0) << r;
    EXPECT_TRUE(has(r, "Coordinate system of combined horn section will be ignored in 2D STEP export")) << r;
    STEPControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(file.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    Bnd_Box box;
    BRepBndLib::Add(reader.OneShape(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // x = z from the throat at -50 mm to the aperture plane; y = rho up to the flange's 30 mm.
    EXPECT_NEAR(x0, -50, 0.5);
    EXPECT_NEAR(x1, 0, 0.5);
    EXPECT_NEAR(y1, 30, 0.5);
}

}  // namespace
