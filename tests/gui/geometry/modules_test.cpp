// modules_test.cpp — outlines, normals, rectangles, ends and limits of every module kind, checked
// against the staircases worked out by hand from the module's dimensions.
#include "GeometryFactory.h"
#include "HornModuleCorrugationList.h"
#include "Marker.h"
#include "ProfileModules.h"
#include "SimpleModules.h"
#include "TError.h"
#include "geometry_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

constexpr double kC = 299792458.0;

void expectOutline(const Outline& actual, std::initializer_list<QPointF> expectedMm, double tolMm = 1e-9)
{
    ASSERT_EQ(actual.size(), expectedMm.size());
    int i = 0;
    for (const QPointF& e : expectedMm) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[static_cast<std::size_t>(i)].x() * 1000, e.x(), tolMm);
        EXPECT_NEAR(actual[static_cast<std::size_t>(i)].y() * 1000, e.y(), tolMm);
        ++i;
    }
}

void expectRect(const QRectF& r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x(), x, 1e-15);
    EXPECT_NEAR(r.y(), y, 1e-15);
    EXPECT_NEAR(r.width(), w, 1e-15);
    EXPECT_NEAR(r.height(), h, 1e-15);
}

HornModulePtr moduleOf(const zoral::link::ClassBasePtr& section)
{
    return GeometryFactory::createModuleForObject(nullptr, section);
}

TEST(SmoothSection, OutlineSamplesTheProfile)
{
    const HornModulePtr m = moduleOf(section("smooth_walled_section", profile("linear_profile", 10, 20, 100)));
    const Outline points = m->outlinePoints();
    ASSERT_EQ(points.size(), 400u);
    EXPECT_EQ(points[0], QPointF(0, 0.01));
    EXPECT_NEAR(points[399].x(), 0.1, 1e-17);
    EXPECT_NEAR(points[399].y(), 0.02, 1e-17);
    EXPECT_NEAR(points[133].x(), 0.1 * 133 / 399, 1e-17);
    EXPECT_NEAR(points[133].y(), 0.01 + 0.01 * 133 / 399, 1e-17);
    const Outline normals = m->outlineNormals();
    ASSERT_EQ(normals.size(), 399u);
    for (const QPointF& n : normals)
        EXPECT_EQ(n, normals.front());
    // A falling profile: the rectangle spans the larger (input) radius.
    const HornModulePtr falling = moduleOf(section("smooth_walled_section", profile("linear_profile", 30, 20, 100)));
    expectRect(falling->boundingRect(), 0, -0.03, 0.1, 0.06);
}

TEST(SingleDepthSection, StaircaseOfSlotsAndTeeth)
{
    zoral::link::ClassBasePtr s = section("single_depth_corrugated_section", profile("linear_profile", 20, 20, 30));
    setInt(s, "number_of_slots", 3);
    setReal(s, "width_to_pitch_ratio", 0.5);
    setMm(s, "start_depth", 10);
    setMm(s, "end_depth", 6);
    const HornModulePtr m = moduleOf(s);
    expectOutline(m->outlinePoints(), {{0, 20},
                                       {0, 30},
                                       {5, 30},
                                       {5, 20},
                                       {10, 20},
                                       {10, 28},
                                       {15, 28},
                                       {15, 20},
                                       {20, 20},
                                       {20, 26},
                                       {25, 26},
                                       {25, 20},
                                       {30, 20}});
    const Outline normals = m->outlineNormals();
    ASSERT_EQ(normals.size(), 12u);
    for (int i = 0; i < 12; i += 4) {
        EXPECT_EQ(normals[i], QPointF(-1, 0));
        EXPECT_EQ(normals[i + 1], QPointF(0, 1));
        EXPECT_EQ(normals[i + 2], QPointF(1, 0));
        EXPECT_EQ(normals[i + 3], QPointF(0, 1));
    }
    expectRect(m->boundingRect(), 0, -0.03, 0.03, 0.06);  // the slot bottoms, not the wall
    // One slot: the start depth alone.
    setInt(s, "number_of_slots", 1);
    expectOutline(m->outlinePoints(), {{0, 20}, {0, 30}, {15, 30}, {15, 20}, {30, 20}});
}

TEST(DualDepthSection, DeepAndShallowSlotsAlternate)
{
    zoral::link::ClassBasePtr s = section("dual_depth_corrugated_section", profile("linear_profile", 20, 20, 20));
    setInt(s, "number_of_slot_pairs", 1);
    setItem(s, "slot_sequence", "deep_shallow");
    setMm(s, "deep_start_depth", 8);
    setMm(s, "shallow_start_depth", 4);
    setReal(s, "width_to_pitch_ratio", 0.5);
    const HornModulePtr m = moduleOf(s);
    expectOutline(m->outlinePoints(),
                  {{0, 20}, {0, 28}, {5, 28}, {5, 20}, {10, 20}, {10, 24}, {15, 24}, {15, 20}, {20, 20}});
    EXPECT_NEAR(m->boundingRect().height(), 0.056, 1e-15);
    EXPECT_EQ(m->outlineNormals().size(), 8u);
    setItem(s, "slot_sequence", "shallow_deep");
    expectOutline(m->outlinePoints(),
                  {{0, 20}, {0, 24}, {5, 24}, {5, 20}, {10, 20}, {10, 28}, {15, 28}, {15, 20}, {20, 20}});
}

double Z(double lambda, double r) { return lambda / 4 * std::exp(std::pow(lambda / (2 * M_PI * r), 1.134) / 2.114); }

TEST(ModeConverter, SlotDepthsFollowTheDepthLaw)
{
    zoral::link::ClassBasePtr s = section("single_depth_mode_converter", profile("linear_profile", 10, 10, 40));
    setInt(s, "number_of_slots", 4);
    setInt(s, "number_of_slots_mode_converter", 0);
    members::unitOf(s, "design_frequency") = kavro::Unit("GHz", 10);
    members::unitOf(s, "output_frequency") = kavro::Unit("GHz", 12);
    setReal(s, "width_to_pitch_ratio", 0.5);
    const HornModulePtr m = moduleOf(s);
    const Outline points = m->outlinePoints();
    ASSERT_EQ(points.size(), 17u);
    const double expected[] = {9.1945195, 8.5880452, 7.9815709, 7.3750966};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR((points[4 * j + 1].y() - points[4 * j].y()) * 1000, expected[j], 1e-6);
    // The last ordinary slot reaches the depth law at the output frequency and radius.
    EXPECT_NEAR(points[13].y() - points[12].y(), Z(kC / 12e9, 0.01), 1e-9);

    // Variable-depth converter: the first slot is the percentage factor's share of the wavelength.
    setInt(s, "number_of_slots_mode_converter", 2);
    setItem(s, "mode_converter_type", "variable_depth_slots");
    const Outline converter = m->outlinePoints();
    EXPECT_NEAR((converter[1].y() - converter[0].y()) * 1000, 0.45 * kC / 10e9 * 1000, 1e-9);
    EXPECT_NEAR((converter[1].y() - converter[0].y()) * 1000, 13.4906606, 1e-6);

    // Ring-loaded: seven points per converter slot.
    members::referenceOf(s, "profile") = profile("linear_profile", 10, 10, 50);
    const HornModulePtr ring = moduleOf(s);
    setInt(s, "number_of_slots", 5);
    setInt(s, "number_of_slots_mode_converter", 3);
    setItem(s, "mode_converter_type", "ring_loaded_slots");
    const Outline rings = ring->outlinePoints();
    EXPECT_EQ(rings.size(), 30u);
    EXPECT_EQ(ring->outlineNormals().size(), 29u);
    EXPECT_NEAR(rings[0].x() + 0.5 * 0.01 - rings[1].x(), 0.1 * 0.01, 1e-15);  // first opening: a tenth of the pitch

    // A zero design frequency gives flat slots, not NaN.
    members::unitOf(s, "design_frequency") = kavro::Unit("GHz", 0);
    for (const QPointF& p : ring->outlinePoints())
        EXPECT_TRUE(std::isfinite(p.y()));
}

TEST(ModeConverter, EndLimitsKeepTheRadiusRatio)
{
    zoral::link::ClassBasePtr s = section("single_depth_mode_converter", profile("linear_profile", 10, 50, 80));
    const HornModulePtr m = moduleOf(s);
    EXPECT_NEAR(m->inputLimits().third.value(), 0.040, 1e-15);
    EXPECT_NEAR(m->inputLimits().fourth.value(), 0.00995, 1e-15);
    EXPECT_NEAR(m->outputLimits().third.value(), 9.95, 1e-12);
    EXPECT_EQ(m->inputPoint().x().unit(), "mm");
    EXPECT_NEAR(m->outputPoint().x().value(), 0.08, 1e-15);
}

TEST(CorrugationList, ElementOutlines)
{
    zoral::link::ClassBasePtr list = make("corrugation_list");
    setItem(list, "length_unit", "mm");
    auto& rows = members::rows9Of(list, "corrugations");
    rows.push_back({kavro::Real(5), 8, 10, 2, 3, 3, 1, 1, 1});
    const auto m = HornModuleCorrugationList::create(nullptr, list);
    expectOutline(m->outlinePoints(), {{0, 5}, {3, 5}, {3, 8}, {1, 8}, {1, 10}, {6, 10}});
    double z = 0;
    expectOutline(m->rowOutline(0, z), {{0, 5}, {3, 5}, {3, 8}, {1, 8}, {1, 10}, {6, 10}});
    EXPECT_NEAR(z, 0.006, 1e-15);
    rows[0][1].setValue(0);  // no stub: six points always, four in the drawn element
    expectOutline(m->outlinePoints(), {{0, 5}, {3, 5}, {3, 5}, {1, 5}, {1, 10}, {6, 10}});
    z = 0;
    expectOutline(m->rowOutline(0, z), {{0, 5}, {3, 5}, {1, 10}, {6, 10}});
    rows[0][1].setValue(8);
    rows.push_back({kavro::Real(10), 0, 4, 0, 2, 2, 1, 1, 1});  // a step down
    m->updateExtent();
    const Outline points = m->outlinePoints(), normals = m->outlineNormals();
    EXPECT_EQ(points.size(), 12u);
    ASSERT_EQ(normals.size(), 11u);
    EXPECT_EQ(normals[5], QPointF(0, 0));
    const QPointF stepUp[] = {{0, 1}, {-1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (int i = 0; i < 5; ++i)  // the step up
        EXPECT_EQ(normals[i], stepUp[i]);
    EXPECT_EQ(normals[7], QPointF(1, 0));  // the step down faces forward
    EXPECT_NEAR(m->length().value(), 0.010, 1e-15);
    EXPECT_NEAR(m->maxRadius().value(), 0.010, 1e-15);
    EXPECT_NEAR(m->outputPoint().y().value(), 0.004, 1e-15);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_FALSE(m->tableValue(2, 0).isValid());
    EXPECT_FALSE(m->tableValue(0, 9).isValid());
}

TEST(CorrugationList, CellEditsKeepRowsJoinedAndStubsBetweenRadii)
{
    zoral::link::ClassBasePtr list = make("corrugation_list");
    setItem(list, "length_unit", "mm");
    auto& rows = members::rows9Of(list, "corrugations");
    rows.push_back({kavro::Real(3), 0, 5, 0, 1, 1, 1, 1, 1});
    rows.push_back({kavro::Real(5), 8, 10, 2, 1, 1, 1, 1, 1});
    rows.push_back({kavro::Real(10), 0, 12, 0, 1, 1, 1, 1, 1});
    const auto m = HornModuleCorrugationList::create(nullptr, list);
    m->setTableValue(1, 0, 9);  // a1 of row 2 (from 1): row 1's a2 follows, the stub moves with the end
    EXPECT_EQ(rows[0][2].value(), 9);
    EXPECT_EQ(rows[1][0].value(), 9);
    EXPECT_EQ(rows[1][1].value(), 9);
    m->setTableValue(1, 1, 12);  // outside (9, 10): refused
    EXPECT_EQ(rows[1][1].value(), 9);
    m->setTableValue(1, 1, 10);
    EXPECT_EQ(rows[1][1].value(), 10);
    m->setTableValue(1, 7, 0.5);  // a permittivity below 1: refused
    EXPECT_EQ(rows[1][7].value(), 1);
    m->setTableValue(1, 3, -1);  // a negative stub depth: refused
    EXPECT_EQ(rows[1][3].value(), 2);
    m->setTableValue(1, 9, 4);  // no such column
    m->setTableValue(7, 0, 4);  // no such row
    m->setTableValue(1, 4, 3);  // del1: the length follows
    EXPECT_NEAR(m->length().value(), 0.008, 1e-15);
}

TEST(CorrugationList, WideningTheInputMovesTheStub)
{
    for (const auto& [radius, stub, a1] : {std::tuple{9.0, 9.0, 9.0}, std::tuple{12.0, 10.0, 12.0}}) {
        zoral::link::ClassBasePtr list = make("corrugation_list");
        setItem(list, "length_unit", "mm");
        auto& rows = members::rows9Of(list, "corrugations");
        rows.push_back({kavro::Real(5), 8, 10, 2, 1, 1, 1, 1, 1});
        const auto m = HornModuleCorrugationList::create(nullptr, list);
        m->setInputPoint(kavro::UnnnnPoint(mm(0), mm(radius)));
        EXPECT_EQ(rows[0][1].value(), stub);
        EXPECT_EQ(rows[0][0].value(), a1);
    }
    // An empty table has no ends to move and nothing to draw.
    const auto empty = HornModuleCorrugationList::create(nullptr, make("corrugation_list"));
    empty->setInputPoint(kavro::UnnnnPoint(mm(0), mm(3)));
    empty->setOutputPoint(kavro::UnnnnPoint(mm(0), mm(3)));
    EXPECT_TRUE(empty->outlinePoints().empty());
    EXPECT_TRUE(empty->outlineNormals().empty());
    EXPECT_EQ(empty->length().value(), 0);
}

TEST(StepSection, OutlineNormalsAndLengthRules)
{
    zoral::link::ClassBasePtr step = make("section_step");
    setMm(step, "input_radius", 10);
    setMm(step, "output_radius", 20);
    setMm(step, "l1", 5);
    setMm(step, "l2", 5);
    const HornModulePtr m = moduleOf(step);
    expectOutline(m->outlinePoints(), {{0, 10}, {5, 10}, {5, 20}, {10, 20}});
    const Outline normals = m->outlineNormals();
    EXPECT_EQ(normals[0], QPointF(0, 1));
    EXPECT_EQ(normals[1], QPointF(-1, 0));
    EXPECT_EQ(normals[2], QPointF(0, 1));
    expectRect(m->boundingRect(), 0, -0.02, 0.01, 0.04);
    // Moving the input past l1 zeroes l1 and shortens l2; past the output end both are 0.
    m->setInputPoint(kavro::UnnnnPoint(mm(7), mm(10)));
    EXPECT_EQ(members::unitOf(step, "l1").value(), 0);
    EXPECT_NEAR(members::unitOf(step, "l2").value(), 0.003, 1e-15);
    m->setInputPoint(kavro::UnnnnPoint(mm(50), mm(10)));
    EXPECT_EQ(members::unitOf(step, "l2").value(), 0);
    // A narrowing or equal step faces forward.
    setMm(step, "output_radius", 10);
    EXPECT_EQ(m->outlineNormals()[1], QPointF(1, 0));
}

TEST(AxialCorrugations, OutlineSteppingBackAndOut)
{
    const zoral::link::ClassBasePtr a = axialCorrugations();
    const HornModulePtr m = moduleOf(a);
    const Outline points = m->outlinePoints();
    ASSERT_EQ(points.size(), 13u);
    expectOutline(Outline(points.begin(), points.begin() + 5), {{0, 10}, {0, 11}, {-4, 11}, {-4, 13}, {5, 13}});
    EXPECT_NEAR(m->length().value(), 0.015, 1e-15);
    EXPECT_NEAR(m->outputPoint().x().value(), 0.015, 1e-15);
    EXPECT_NEAR(m->outputPoint().y().value(), 0.019, 1e-15);
    EXPECT_EQ(m->outlineNormals().size(), 12u);
}

TEST(ModuleBase, EndsMarkersAndLimits)
{
    zoral::link::ClassBasePtr p = profile("linear_profile", 10, 10, 10);
    const HornModulePtr m = moduleOf(section("smooth_walled_section", p));
    m->setInputPoint(kavro::UnnnnPoint(mm(3), mm(-1)));
    EXPECT_EQ(members::unitOf(p, "input_radius").value(), 0);
    EXPECT_NEAR(members::unitOf(p, "length").value(), 0.007, 1e-15);
    m->setInputPoint(kavro::UnnnnPoint(mm(12), mm(5)));
    EXPECT_EQ(members::unitOf(p, "length").value(), 0);
    // moveBy moves along the axis only; the rectangle follows.
    const double x = m->boundingRect().x();
    m->moveBy(kavro::UnnnnPoint(mm(1), mm(4)));
    EXPECT_NEAR(m->position().x().value(), 0.001, 1e-15);
    EXPECT_EQ(m->position().y().value(), 0);
    EXPECT_NEAR(m->boundingRect().x(), x + 0.001, 1e-15);
    // Markers sit at the ends and their mirror images.
    ASSERT_EQ(m->markers().size(), 4u);
    EXPECT_NEAR(m->markers()[3]->point().y().value(), -0.01, 1e-15);
    const UnitQuad unbounded = UnitQuad::unbounded();
    for (const kavro::Unit* u : {&unbounded.first, &unbounded.second, &unbounded.third, &unbounded.fourth})
        EXPECT_EQ(u->value(), 1.7976931348623156e305);
    const UnitQuad none;
    EXPECT_EQ(none.first.value(), 0);
    EXPECT_EQ(none.first.unit(), "mm");
}

TEST(MismatchModule, StandsStillAndSpansBothRadii)
{
    const auto m = HornModuleMismatch::create(nullptr);
    m->setInputPoint(kavro::UnnnnPoint(mm(0), mm(10)));
    m->setOutputPoint(kavro::UnnnnPoint(mm(0), mm(14)));
    expectRect(m->boundingRect(), 0, -0.014, 0, 0.028);
    // No wall of its own: it adds nothing to the drawing or the solid, the neighbours' walls meet.
    EXPECT_TRUE(m->outlinePoints().empty());
    EXPECT_TRUE(m->outlineNormals().empty());
    EXPECT_EQ(m->length().value(), 0);
    ASSERT_EQ(m->markers().size(), 1u);
    EXPECT_EQ(m->markers()[0]->kind(), kMismatchMarker);
    m->markers()[0]->move(m->markers()[0]->point(), kavro::UnnnnPoint(mm(3), mm(3)), false);
    EXPECT_NEAR(m->inputPoint().y().value(), 0.010, 1e-15);
    EXPECT_EQ(m->inputLimits().first.value(), 0);
    EXPECT_EQ(m->inputLimits().second.value(), 0);
}

}  // namespace
