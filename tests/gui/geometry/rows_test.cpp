// rows_test.cpp — what the property editor sees: each module's heading and its objects' rows, the
// horn's rows nested under their parts and routed back to them, end radii written as joint moves.
#include "GeometryFactory.h"
#include "HornExteriorLinear.h"
#include "SimpleModules.h"
#include "Subreflectors.h"
#include "geometry_fixtures.h"

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

// Names are kept in row order, so comparing the result with a literal list checks the order and
// the number of rows as well as their wording.
QStringList names(const QList<zoral::link::PropertyDescriptor>& rows)
{
    QStringList n;
    for (const zoral::link::PropertyDescriptor& r : rows)
        n << r.name;
    return n;
}

// Returns the first row of that name. A negative tag accepts it under any part; otherwise the last
// index of the row's path must equal the tag, which tells apart equal names under different parts
// of a horn.
zoral::link::PropertyDescriptor named(const QList<zoral::link::PropertyDescriptor>& rows, const QString& name,
                                      int tag = -1)
{
    for (const zoral::link::PropertyDescriptor& r : rows)
        if (r.name == name && (tag < 0 || r.indexPath.back() == tag))
            return r;
    // The failure is recorded without ending the test, so the caller goes on with an empty
    // descriptor and its later checks may fail as a consequence of this one.
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
}

TEST(ModuleRows, HeadingProfileTypeProfileThenSection)
{
    const HornPtr horn =
        Horn::create(nullptr, combined({section("smooth_walled_section", profile("linear_profile", 10, 50, 100))}));
    const HornModulePtr m = horn->moduleAt(0);
    const auto rows = m->propertyItems();
    // The two leading rows come from the module itself. The profile's rows follow and the
    // section's own come last, so the indices used below depend on this order: rows[3] is
    // output_radius.
    EXPECT_EQ(names(rows), QStringList({"Smooth Section", "Profile Type", "input_radius", "output_radius", "length",
                                        "conductivity", "dielectric_constant"}));
    EXPECT_EQ(m->itemFlags(rows[0]), Qt::ItemIsEnabled);  // headings are not edited
    EXPECT_EQ(m->itemValueText(rows[0]), "");
    EXPECT_EQ(m->itemValueText(rows[1]), "linear_profile");
    EXPECT_EQ(m->itemValue(rows[1]).value<kavro::Item>().currentQString(), "linear_profile");
    // The radius was given as 50 mm and value() answers in metres, hence 0.05.
    EXPECT_NEAR(m->itemValue(rows[3]).value<kavro::Unit>().value(), 0.05, 1e-15);

    const struct {
        const char* type;
        const char* title;
    } headings[] = {{"single_depth_corrugated_section", "Single Depth Section"},
                    {"dual_depth_corrugated_section", "Dual Depth Section"},
                    {"single_depth_mode_converter", "Single Depth Horn with Mode Converter"}};
    for (const auto& h : headings) {
        SCOPED_TRACE(h.type);
        const HornModulePtr c =
            GeometryFactory::createModuleForObject(nullptr, section(h.type, profile("linear_profile", 10, 20, 30)));
        const auto list = c->propertyItems();
        EXPECT_EQ(list[0].name, h.title);
        EXPECT_EQ(list[1].name, "Profile Type");
        // A heading carries an invalid QVariant, not an empty string, so a caller can tell it from
        // a row whose value happens to be blank.
        EXPECT_FALSE(c->itemValue(list[0]).isValid());
    }
}

// The same edit is made twice, first on a module with no horn and then on one inside a horn, and
// both modules work on the same section and profile objects.
TEST(ModuleRows, RadiusRowsMoveTheJoint)
{
    zoral::link::ClassBasePtr p1 = profile("linear_profile", 10, 50, 100), p2 = profile("linear_profile", 50, 60, 100);
    zoral::link::ClassBasePtr s1 = section("smooth_walled_section", p1);
    // Alone, a module has no joint to move: the typed radius changes nothing.
    const HornModulePtr alone = GeometryFactory::createModuleForObject(nullptr, s1);
    // Asks for 40 mm where the profile has 50 mm; the profile must still read 0.05 m afterwards,
    // which is also the starting state the horn below relies on.
    alone->setItemValue(named(alone->propertyItems(), "output_radius"), QVariant::fromValue(mm(40)));
    EXPECT_NEAR(members::unitOf(p1, "output_radius").value(), 0.05, 1e-15);
    // In a horn the neighbour follows, so no mismatch appears.
    const HornPtr horn = Horn::create(nullptr, combined({s1, section("smooth_walled_section", p2)}));
    const HornModulePtr m = horn->moduleAt(0);
    // Both ends of the joint start at 50 mm. Writing 40 mm to the first section's output must also
    // bring the second section's input to 40 mm, although only one row was edited.
    m->setItemValue(named(m->propertyItems(), "output_radius"), QVariant::fromValue(mm(40)));
    EXPECT_NEAR(members::unitOf(p1, "output_radius").value(), 0.04, 1e-15);
    EXPECT_NEAR(members::unitOf(p2, "input_radius").value(), 0.04, 1e-15);
    // The count shows that the horn still consists of the two sections alone, with nothing put
    // between them at the joint.
    EXPECT_EQ(horn->moduleCount(), 2);
    // A length is written to its object and the horn is laid out again.
    m->setItemValue(named(m->propertyItems(), "length"), QVariant::fromValue(mm(150)));
    // The sections now measure 150 mm and 100 mm, together 0.25 m. The horn ends at z = 0, so its
    // first module starts at -0.25 m.
    EXPECT_NEAR(horn->length().value(), 0.25, 1e-15);
    EXPECT_NEAR(horn->moduleAt(0)->position().x().value(), -0.25, 1e-15);
}

TEST(HornRows, NestedUnderTheirPartsAndRoutedBack)
{
    // The step has the waveguide's 20 mm radius at both ends, so the joint matches and the step is
    // module 1, whose rows carry the tag 1001.
    zoral::link::ClassBasePtr step = make("section_step", "step");
    setMm(step, "input_radius", 20);
    setMm(step, "output_radius", 20);
    zoral::link::ClassBasePtr h = combined({waveguide(20, 30, 2, "feed"), step});
    zoral::link::ClassBasePtr exterior = make("piecewise_linear_exterior", "ext");
    setItem(exterior, "length_unit", "mm");
    for (const auto& [z, r] : {std::pair{10.0, 30.0}, {20.0, 35.0}, {30.0, 40.0}})
        members::rows2Of(exterior, "nodes").push_back({kavro::Real(z), kavro::Real(r)});
    members::referenceOf(h, "horn_exterior") = exterior;
    const HornPtr horn = Horn::create(nullptr, h);
    const auto rows = horn->propertyItems();
    ASSERT_FALSE(rows.isEmpty());
    // In order: the feed's rows (1000), the step's (1001), the exterior's (2000).
    int last = 0;
    // Tags may repeat but never fall from one row to the next, which means the rows of one part
    // stay together and the parts follow each other in ascending order.
    for (const zoral::link::PropertyDescriptor& r : rows) {
        EXPECT_GE(r.indexPath.back(), last);
        last = r.indexPath.back();
    }
    EXPECT_EQ(rows.front().indexPath.back(), 1000);
    EXPECT_EQ(rows.back().indexPath.back(), 2000);
    const zoral::link::PropertyDescriptor l2 = named(rows, "l2", 1001);
    // The horn adds its tag as the last index of a module's row. Taking it off gives the path the
    // module itself understands, and both routes must show the same text.
    EXPECT_EQ(horn->itemValueText(l2), horn->moduleAt(1)->itemValueText(rows::withoutLastIndex(l2)));
    EXPECT_EQ(horn->groupTitle(l2), "step");
    EXPECT_EQ(horn->ownerOf(l2), step);
    horn->setItemValue(l2, QVariant::fromValue(mm(12)));
    EXPECT_NEAR(members::unitOf(step, "l2").value(), 0.012, 1e-15);
    // The feed is 30 mm long and the step now adds 12 mm, so the feed's input end lies 42 mm
    // behind the aperture.
    EXPECT_NEAR(horn->moduleAt(0)->position().x().value(), -0.042, 1e-15);  // laid out again

    // The exterior: its heading, then z and r of every node, labelled with the node's path.
    QStringList exteriorRows;
    for (const zoral::link::PropertyDescriptor& r : rows)
        if (r.indexPath.back() == 2000)
            exteriorRows << r.name + "|" + r.label;
    // Labels count node and column from 1, with z in column 1 and r in column 2. The heading has
    // an empty label because it stands for no single value.
    EXPECT_EQ(exteriorRows, QStringList({"Exterior|", "z(1)|nodes(1,1)", "r(1)|nodes(1,2)", "z(2)|nodes(2,1)",
                                         "r(2)|nodes(2,2)", "z(3)|nodes(3,1)", "r(3)|nodes(3,2)"}));
    const zoral::link::PropertyDescriptor r2 = named(rows, "r(2)", 2000);
    // Node values are plain numbers in the exterior's length_unit, here mm, so the row gives 35
    // and not 0.035.
    EXPECT_EQ(horn->itemValue(r2).value<kavro::Real>().value(), 35);
    horn->setItemValue(r2, QVariant::fromValue(kavro::Real(40)));
    // The row r(2) is the second node's second column, index [1][1] here. controlPoint also counts
    // from 1, and its lower marker lies at minus the radius, in metres: 40 mm becomes -0.04.
    EXPECT_EQ(members::rows2Of(exterior, "nodes")[1][1].value(), 40);
    EXPECT_NEAR(horn->exterior()->controlPoint(2).lower->point().y().value(), -0.04, 1e-15);

    // Rows of parts that are not there: no value, no text, no write, no owner.
    for (int tag : {2001, 1007, 42}) {
        SCOPED_TRACE(tag);
        // A real row is copied and only its tag changed, so the tag alone decides that nothing is
        // found.
        zoral::link::PropertyDescriptor stale = rows.front();
        stale.indexPath.back() = tag;
        EXPECT_FALSE(horn->itemValue(stale).isValid());
        EXPECT_EQ(horn->itemValueText(stale), "");
        EXPECT_FALSE(horn->setValueUndoable(stale, QVariant::fromValue(mm(1))));
        EXPECT_EQ(horn->ownerOf(stale), nullptr);
        EXPECT_EQ(horn->groupTitle(stale), "");
        horn->setItemValue(stale, QVariant::fromValue(mm(1)));
    }
}

TEST(ModuleRows, ModulesWithoutProfiles)
{
    zoral::link::ClassBasePtr list = make("corrugation_list");
    const auto cl = GeometryFactory::createModuleForObject(nullptr, list);
    const auto rows = cl->propertyItems();
    EXPECT_EQ(names(rows), QStringList({"Corrugation List Section", "Data", "length_unit", "conductivity"}));
    // The data table has no single value to print, so its row shows dots in place of text.
    EXPECT_EQ(cl->itemValueText(rows[1]), "...");
    EXPECT_EQ(cl->ownerOf(rows[3]), list);
    EXPECT_EQ(GeometryFactory::createModuleForObject(nullptr, waveguide(1, 1))->propertyItems().front().name,
              "Input Wave Guide");
    EXPECT_EQ(GeometryFactory::createModuleForObject(nullptr, axialCorrugations())->propertyItems().front().name,
              "Axial Corrugations");
    // A mismatch offers no rows at all, not even a heading, unlike the modules above.
    EXPECT_TRUE(HornModuleMismatch::create(nullptr)->propertyItems().isEmpty());
}

}  // namespace

// A control point's markers name their rows after the point (the exterior's node number, the
// reflector's pair index plus one), show the same positive radius above and below the axis, and
// write through their owner; other markers have no rows.
TEST(MarkerRows, NamedAfterTheirPointAndWrittenThroughTheOwner)
{
    zoral::link::ClassBasePtr exteriorObject = make("piecewise_linear_exterior", "ext");
    setItem(exteriorObject, "length_unit", "mm");
    for (const auto& [z, r] : {std::pair{10.0, 30.0}, {20.0, 35.0}, {30.0, 40.0}})
        members::rows2Of(exteriorObject, "nodes").push_back({kavro::Real(z), kavro::Real(r)});
    zoral::link::ClassBasePtr h = combined({waveguide(20, 30, 2, "feed")});
    members::referenceOf(h, "horn_exterior") = exteriorObject;
    const HornPtr horn = Horn::create(nullptr, h);
    const auto exterior = horn->exterior();
    ASSERT_TRUE(exterior);
    const zoral::link::ClassBasePtr reflectorObject = make("piecewise_linear_reflector");
    setItem(reflectorObject, "length_unit", "mm");
    for (const auto& [z, r] : {std::pair{2.0, 0.0}, {6.0, 10.0}, {7.0, 12.0}, {8.0, 0.0}})
        members::rows2Of(reflectorObject, "nodes").push_back({kavro::Real(z), kavro::Real(r)});
    const auto reflector = SubreflectorLinear::create(nullptr, reflectorObject);
    ASSERT_TRUE(reflector);
    // This pair is made without an owner, so it has nothing to ask for a point number or to write
    // through; it sits at z = 1 mm, r = 2 mm.
    const MarkerPair loose = MarkerManager::createControlPointMarker(nullptr, kavro::UnnnnPoint(mm(1), mm(2)));

    struct Case {
        const char* what;
        MarkerPtr marker;
        QStringList names;
        double r_mm;
    };
    // Both owners lead to the name z(3) by different routes: the exterior is asked for node 3
    // directly, the reflector for pair 2, which is its third node (7, 12). Without an owner the
    // lower marker shows its raw ordinate, -2.
    const Case cases[] = {
        {"exterior node 3, upper", exterior->controlPoint(3).upper, {"z(3)", "r(3)"}, 40},
        {"exterior node 3, lower", exterior->controlPoint(3).lower, {"z(3)", "r(3)"}, 40},
        {"reflector pair 2, lower", reflector->controlPoint(2).lower, {"z(3)", "r(3)"}, 12},
        {"no owner", loose.upper, {"z", "r"}, 2},
        {"no owner, lower", loose.lower, {"z", "r"}, -2},  // nobody says it is the lower one
        {"end marker", MarkerManager::createEndMarker(horn), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = c.marker->propertyItems();
        EXPECT_EQ(names(rows), c.names);
        // The end marker has no rows, so indexing below would run off an empty list; its names
        // were already compared above and its r_mm is never read.
        if (rows.size() != 2)
            continue;
        EXPECT_EQ(rows[0].group, "Marker");
        EXPECT_EQ(rows[0].label, "");
        // The r row's path is the single index 1, without the part tag that the horn appends to
        // its own rows.
        EXPECT_EQ(rows[1].indexPath, std::vector<int>{1});
        EXPECT_NEAR(c.marker->itemValue(rows[1]).value<kavro::Real>().value(), c.r_mm, 1e-12);
        EXPECT_EQ(c.marker->itemFlags(rows[1]), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    }

    // Writing 25 to r(3) of the lower marker moves the node, both markers follow mirrored.
    const MarkerPtr lower = exterior->controlPoint(3).lower;
    lower->setItemValue(lower->propertyItems()[1], QVariant::fromValue(kavro::Real(25)));
    // The lower marker lies below the axis, but the row takes the positive radius, so 25 is stored
    // as 25 and not as -25.
    EXPECT_EQ(members::rows2Of(exteriorObject, "nodes")[2][1].value(), 25);
    EXPECT_NEAR(exterior->controlPoint(3).upper->point().y().value(), 0.025, 1e-15);
    EXPECT_NEAR(lower->point().y().value(), -0.025, 1e-15);
    // z(3) written as 5 mm further out: the node's axial coordinate follows.
    const double z = lower->itemValue(lower->propertyItems()[0]).value<kavro::Real>().value();
    // The new z is taken relative to the value the row shows, so the expectation rests only on the
    // 5 mm step: the node's 30 becomes 35.
    lower->setItemValue(lower->propertyItems()[0], QVariant::fromValue(kavro::Real(z + 5)));
    EXPECT_NEAR(members::rows2Of(exteriorObject, "nodes")[2][0].value(), 35, 1e-9);
    // Without an owner nothing moves.
    loose.upper->setItemValue(loose.upper->propertyItems()[1], QVariant::fromValue(kavro::Real(9)));
    // The point must stay at its 2 mm radius, 0.002 m, although 9 was written to its r row.
    EXPECT_NEAR(loose.upper->point().y().value(), 0.002, 1e-15);
}
