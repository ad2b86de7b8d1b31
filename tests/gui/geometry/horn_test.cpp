// horn_test.cpp — the horn: layout to the aperture, mismatch modules where radii differ, joint
// search, clamped joint drags through markers, and refusals that go to the message seam.
#include "GeometryFactory.h"
#include "Marker.h"
#include "SimpleModules.h"
#include "TError.h"
#include "geometry_fixtures.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

zoral::link::ClassBasePtr smooth(double rin, double rout, double length)
{
    return section("smooth_walled_section", profile("linear_profile", rin, rout, length));
}

int mismatches(const HornPtr& horn)
{
    int n = 0;
    for (int i = 0; i < horn->moduleCount(); ++i)
        n += dynamic_cast<HornModuleMismatch*>(horn->moduleAt(i).get()) != nullptr;
    return n;
}

TEST(Horn, LayoutEndsAtTheAperture)
{
    const HornPtr horn = Horn::create(nullptr, combined({smooth(10, 10, 500), smooth(10, 10, 250)}));
    ASSERT_EQ(horn->moduleCount(), 2);
    EXPECT_NEAR(horn->moduleAt(0)->position().x().value(), -0.75, 1e-15);
    EXPECT_NEAR(horn->moduleAt(1)->position().x().value(), -0.25, 1e-15);
    EXPECT_NEAR(horn->length().value(), 0.75, 1e-15);
    EXPECT_EQ(Horn::create(nullptr, make("section_step")), nullptr);
}

struct MismatchCase {
    const char* name;
    double first, second;  // m
    int inserted;
};
// The tolerance is relative to the next module's input radius.
const MismatchCase kMismatches[] = {
    {"two parts in a million", 1.0, 1.000002, 1},
    {"one part in a million", 1.0, 1.000001, 0},
    {"zero after non-zero", 0.5, 0.0, 1},
    {"zero and zero", 0.0, 0.0, 0},
};

TEST(Horn, MismatchModulesWhereRadiiDiffer)
{
    for (const MismatchCase& c : kMismatches) {
        SCOPED_TRACE(c.name);
        zoral::link::ClassBasePtr h =
            combined({smooth(1000 * c.first, 1000 * c.first, 500), smooth(1000 * c.second, 1000 * c.second, 250)});
        const HornPtr horn = Horn::create(nullptr, h);
        EXPECT_EQ(mismatches(horn), c.inserted);
        EXPECT_EQ(horn->moduleCount(), 2 + c.inserted);
        if (c.inserted)
            EXPECT_TRUE(dynamic_cast<HornModuleMismatch*>(horn->moduleAt(1).get()));
        EXPECT_EQ(members::member(h, "horn_sections").references->size(), 2u);  // never in the list
    }
}

TEST(Horn, MismatchStaysUntilRadiiAreExactlyEqual)
{
    zoral::link::ClassBasePtr w1 = waveguide(10, 100), w2 = waveguide(12, 100);
    const HornPtr horn = Horn::create(nullptr, combined({w1, w2}));
    ASSERT_EQ(mismatches(horn), 1);
    // Within the insertion tolerance but not equal: the existing mismatch stays.
    setMm(w2, "radius", 10.000001);
    horn->updateMismatches();
    EXPECT_EQ(mismatches(horn), 1);
    setMm(w2, "radius", 10);
    horn->updateMismatches();
    EXPECT_EQ(mismatches(horn), 0);
}

TEST(Horn, JointSearch)
{
    const HornPtr horn = Horn::create(nullptr, combined({smooth(10, 10, 500), smooth(10, 10, 250)}));
    const struct {
        double x;
        int index;
    } cases[] = {{-0.7, 0}, {-0.5, 0}, {-0.0625, 2}, {-0.125, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(horn->nearestJointIndex(kavro::UnnnnPoint("m", c.x, 0)), c.index);
    }
    EXPECT_EQ(horn->nearestJointPosition(kavro::UnnnnPoint("m", -0.0625, 0)).value(), 0);
}

TEST(Horn, ClampDisplacement)
{
    UnitQuad q = UnitQuad::unbounded();
    q.second = mm(3);
    kavro::UnnnnPoint d = Horn::clampDisplacement(q, kavro::UnnnnPoint(mm(5), mm(0)));
    EXPECT_NEAR(d.x().value(), 0.003, 1e-15);
    q.first = mm(1);
    q.third = mm(0);
    d = Horn::clampDisplacement(q, kavro::UnnnnPoint(mm(-2), mm(1)));
    EXPECT_NEAR(d.x().value(), -0.001, 1e-15);
    EXPECT_EQ(d.y().value(), 0);
}

TEST(Horn, JointDragMovesBothNeighbours)
{
    zoral::link::ClassBasePtr p1 = profile("linear_profile", 10, 20, 100), p2 = profile("linear_profile", 20, 30, 100);
    const HornPtr horn =
        Horn::create(nullptr, combined({section("smooth_walled_section", p1), section("smooth_walled_section", p2)}));
    ASSERT_EQ(horn->moduleCount(), 2);
    // Drag the output marker of module 0 by (+5 mm, -4 mm): both sides of the joint follow.
    Marker& joint = *horn->moduleAt(0)->markers()[1];
    joint.move(joint.point(), kavro::UnnnnPoint(mm(5), mm(-4)), false);
    EXPECT_NEAR(members::unitOf(p1, "output_radius").value(), 0.016, 1e-15);
    EXPECT_NEAR(members::unitOf(p2, "input_radius").value(), 0.016, 1e-15);
    EXPECT_NEAR(members::unitOf(p1, "length").value(), 0.105, 1e-15);
    EXPECT_NEAR(members::unitOf(p2, "length").value(), 0.095, 1e-15);
    EXPECT_NEAR(horn->moduleAt(1)->position().x().value(), -0.095, 1e-15);
    // Past the far end of the next module the joint stops at it.
    joint.move(joint.point(), kavro::UnnnnPoint(mm(500), mm(0)), false);
    EXPECT_NEAR(members::unitOf(p2, "length").value(), 0, 1e-15);
    // The mirrored input marker dragged down widens the input radius.
    Marker& mirrored = *horn->moduleAt(0)->markers()[2];
    mirrored.move(mirrored.point(), kavro::UnnnnPoint(mm(0), mm(-2)), false);
    EXPECT_NEAR(members::unitOf(p1, "input_radius").value(), 0.012, 1e-15);
    // The radius cannot be dragged below 0.
    Marker& input = *horn->moduleAt(0)->markers()[0];
    input.move(input.point(), kavro::UnnnnPoint(mm(0), mm(-50)), false);
    EXPECT_EQ(members::unitOf(p1, "input_radius").value(), 0);
    EXPECT_NEAR(horn->moduleAt(1)->position().x().value() + horn->moduleAt(1)->length().value(), 0, 1e-15);
}

TEST(Horn, WaveguideDragKeepsMismatchesInStep)
{
    zoral::link::ClassBasePtr w1 = waveguide(10, 100), w2 = waveguide(10, 100);
    const HornPtr horn = Horn::create(nullptr, combined({w1, w2}));
    ASSERT_EQ(mismatches(horn), 0);
    // Widening the aperture end of the last waveguide widens all of it: a step appears at the joint.
    Marker& aperture = *horn->moduleAt(1)->markers()[1];
    aperture.move(aperture.point(), kavro::UnnnnPoint(mm(0), mm(2)), false);
    EXPECT_NEAR(members::unitOf(w2, "radius").value(), 0.012, 1e-15);
    EXPECT_EQ(mismatches(horn), 1);
    EXPECT_EQ(horn->moduleCount(), 3);
}

TEST(Horn, InsertAndRemoveKeepTheSectionList)
{
    gui_test::userMessages().clear();
    zoral::link::ClassBasePtr h = combined({waveguide(10, 100), waveguide(10, 50)});
    const HornPtr horn = Horn::create(nullptr, h);
    auto& sections = *members::member(h, "horn_sections").references;
    const HornModulePtr extra = GeometryFactory::createModuleForObject(horn, waveguide(10, 20, 2, "extra"));
    ASSERT_TRUE(horn->insertModule(extra, 1, true));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1]->name(), "extra");
    EXPECT_NEAR(horn->length().value(), 0.17, 1e-15);
    EXPECT_TRUE(horn->removeModule(extra, true));
    EXPECT_EQ(sections.size(), 2u);
    EXPECT_FALSE(horn->removeModule(extra, true));
    EXPECT_TRUE(gui_test::userMessages().empty());

    // A place beyond the end: the warning goes to the message seam, and nothing is inserted.
    EXPECT_FALSE(horn->insertModule(extra, horn->moduleCount() + 1, true));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Warning);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "Failed to insert module into horn,\nbecause it should be inserted at a position that does not "
              "exist!\nSome module that you wanted to insert might have been lost!\n\nThis is an internal error in "
              "the software,\nand should never happen!");
    EXPECT_EQ(horn->moduleCount(), 2);
}

TEST(Horn, SectionListOutOfStepIsRefusedNotHidden)
{
    gui_test::userMessages().clear();
    zoral::link::ClassBasePtr h = combined({waveguide(10, 100)});
    const HornPtr horn = Horn::create(nullptr, h);
    auto& sections = *members::member(h, "horn_sections").references;
    sections.clear();  // the list lost its entry behind the horn's back
    const HornModulePtr extra = GeometryFactory::createModuleForObject(horn, waveguide(10, 20, 2, "extra"));
    // Inserting after a module whose object the list no longer holds points past the list's end.
    EXPECT_FALSE(horn->insertModule(extra, 1, true));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text, "Internal error occured.\nPlease report to KAVRO\nError code E701");
    EXPECT_EQ(horn->moduleCount(), 1);  // the module is not left in the horn without its section
    EXPECT_TRUE(sections.empty());
}

TEST(Horn, UnknownSectionTypesAreSkipped)
{
    zoral::link::ClassBasePtr h = combined({waveguide(10, 100), make("linear_profile"), waveguide(10, 50)});
    members::member(h, "horn_sections")
        .references->insert(members::member(h, "horn_sections").references->begin() + 1, nullptr);
    const HornPtr horn = Horn::create(nullptr, h);
    EXPECT_EQ(horn->moduleCount(), 2);
    EXPECT_EQ(members::member(h, "horn_sections").references->size(), 3u);  // the empty entry is dropped
}

TEST(Horn, SharedRadiiNameTheNeighboursAttribute)
{
    zoral::link::ClassBasePtr p1 = profile("linear_profile", 10, 20, 100);
    zoral::link::ClassBasePtr step = make("section_step", "step");
    setMm(step, "input_radius", 20);
    setMm(step, "output_radius", 25);
    zoral::link::ClassBasePtr list = make("corrugation_list", "list");
    setItem(list, "length_unit", "mm");
    for (const auto& [a1, a2] : {std::pair{25.0, 30.0}, {30.0, 28.0}, {28.0, 28.0}})
        members::rows9Of(list, "corrugations").push_back({kavro::Real(a1), 0, a2, 0, 1, 1, 1, 1, 1});
    zoral::link::ClassBasePtr w = waveguide(28, 10, 2, "w");
    zoral::link::ClassBasePtr ax = axialCorrugations(2, "ax");
    setMm(ax, "input_radius", 28);
    const HornPtr horn = Horn::create(nullptr, combined({section("smooth_walled_section", p1), step, list, w, ax}));
    ASSERT_EQ(horn->moduleCount(), 5);
    const struct {
        int module;
        zoral::link::ClassBasePtr object;
        const char* attribute;
        zoral::link::ClassBasePtr linkedObject;  // null: not linked
        const char* linked;
    } cases[] = {
        {0, p1, "output_radius", step, "input_radius"},
        {0, p1, "input_radius", nullptr, ""},  // the horn's input end
        {1, step, "output_radius", list, "corrugations(1,1)"},
        {2, list, "corrugations(1,1)", step, "output_radius"},
        {2, list, "corrugations(2,1)", list, "corrugations(1,3)"},
        {2, list, "corrugations(2,3)", list, "corrugations(3,1)"},
        {2, list, "corrugations(3,3)", w, ""},  // a waveguide has no input radius of its own
        {2, list, "corrugations(2,2)", nullptr, ""},
        {2, step, "corrugations(2,1)", nullptr, ""},
        {3, w, "radius", ax, "input_radius"},
        {4, ax, "input_radius", w, "radius"},
        {4, ax, "slot_width", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " " + c.attribute);
        const HornModulePtr m = horn->moduleAt(c.module);
        EXPECT_EQ(m->isLinked(c.object, c.attribute), c.linkedObject != nullptr);
        if (c.linkedObject) {
            const AttributeReference r = m->linkedAttribute(c.object, c.attribute);
            EXPECT_EQ(r.object, c.linkedObject);
            EXPECT_EQ(r.attribute, c.linked);
        } else {
            try {
                m->linkedAttribute(c.object, c.attribute);
                ADD_FAILURE();
            } catch (const TError& e) {
                EXPECT_EQ(e.message, "No such object or path!");
            }
        }
    }
    EXPECT_EQ(horn->moduleAt(2)->outputAttribute().attribute, "corrugations(3,3)");
    EXPECT_EQ(horn->moduleAt(4)->outputAttribute().attribute, "");
    EXPECT_THROW(TObject().inputAttribute(), TError);
}

// A node's absolute position is its parent's plus its own; the root, having no parent, is the
// origin of the frame below it, whatever its own position.
TEST(TObject, AbsolutePositionIsTheParentsPlusItsOwnAndTheRootIsTheOrigin)
{
    const HornPtr horn = Horn::create(nullptr, combined({waveguide(10, 20), waveguide(10, 30)}));
    ASSERT_EQ(horn->moduleCount(), 2);
    const double first = horn->moduleAt(0)->position().x().value();
    const double second = horn->moduleAt(1)->position().x().value();
    horn->setPosition(kavro::UnnnnPoint(mm(7), mm(3)));
    EXPECT_EQ(horn->absolutePosition().toPointF(), QPointF(0, 0));
    EXPECT_EQ(horn->moduleAt(0)->absolutePosition().toPointF(), QPointF(first, 0));
    EXPECT_EQ(horn->moduleAt(1)->absolutePosition().toPointF(), QPointF(second, 0));
    // A marker of a module sits at the module's absolute position plus its own point.
    const MarkerPtr end = horn->moduleAt(1)->markers().at(1);
    EXPECT_EQ(end->absolutePoint().toPointF(), QPointF(second, 0) + end->point().toPointF());
    // A node below a node below the root adds both positions, and never the root's.
    const auto child = makeNode<TObject>(horn->moduleAt(1));
    child->setPosition(kavro::UnnnnPoint(mm(2), mm(1)));
    EXPECT_NEAR(child->absolutePosition().x().value(), second + 0.002, 1e-15);
    EXPECT_NEAR(child->absolutePosition().y().value(), 0.001, 1e-15);
    EXPECT_EQ(makeNode<TObject>(nullptr)->absolutePosition().toPointF(), QPointF(0, 0));
}

}  // namespace
