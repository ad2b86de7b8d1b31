// profiles_test.cpp — the radius laws of the section profiles against their closed forms, the
// guarded cases, the clamping setters, and the cubic spline and spline profile.
#include "CubicSpline.h"
#include "GeometryFactory.h"
#include "Marker.h"
#include "SplineProfile.h"
#include "TError.h"
#include "geometry_fixtures.h"
#include "util/splines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

struct RadiusCase {
    const char* type;
    double rin, rout, z;  // mm
    double exponent, weight, ratio;
    double expected;  // m
};
// r_in 10 mm, r_out 20 mm, L 100 mm unless stated: the closed forms of each law.
const RadiusCase kRadii[] = {
    {"linear_profile", 10, 20, 50, 0, 0, 0, 0.015},
    {"hyperbolic_profile", 10, 20, 50, 0, 0, 0, std::sqrt(0.01 * 0.01 + (0.02 * 0.02 - 0.01 * 0.01) * 0.25)},
    {"polynomial_profile", 10, 20, 50, 2, 0, 0, 0.01 + 0.01 * (3 * 0.25 - 2 * 0.125)},  // smoothstep
    {"sinusoidal_profile", 10, 20, 25, 2, 1, 0, 0.0114644661},
    {"tangential_profile", 10, 20, 50, 1, 1, 0, 0.0141421356},
    {"exponential_profile", 10, 40, 50, 0, 0, 0, 0.020},  // the geometric mean
    {"asymmetric_sine_squared_profile", 10, 20, 50, 0, 0, 1, 0.015},
    {"simple_polynomial_profile", 10, 20, 50, 3, 1, 0, 0.01 + 0.01 * 0.125},
};

SectionProfilePtr build(const RadiusCase& c, double length = 100)
{
    zoral::link::ClassBasePtr o = profile(c.type, c.rin, c.rout, length);
    const zoral::mirrors::ClassSpec* spec = zoral::mirrors::findClassSpec(c.type);
    for (const zoral::mirrors::MemberSpec& m : spec->members) {
        if (m.name == "exponent")
            setReal(o, "exponent", c.exponent);
        if (m.name == "weight")
            setReal(o, "weight", c.weight);
        if (m.name == "length_ratio")
            setReal(o, "length_ratio", c.ratio);
    }
    return GeometryFactory::createProfile(o);
}

TEST(SectionProfile, RadiusFollowsItsLaw)
{
    for (const RadiusCase& c : kRadii) {
        SCOPED_TRACE(c.type);
        const SectionProfilePtr p = build(c);
        EXPECT_NEAR(p->radiusAt(mm(c.z)), c.expected, 1e-10);
        EXPECT_NEAR(p->radiusAt(mm(0)), c.rin / 1000, 1e-15);
        EXPECT_NEAR(p->radiusAt(mm(100)), c.rout / 1000, 1e-15);
    }
}

TEST(SectionProfile, WeightZeroIsTheStraightLine)
{
    for (const char* type : {"sinusoidal_profile", "tangential_profile", "simple_polynomial_profile"}) {
        SCOPED_TRACE(type);
        const SectionProfilePtr p = build({type, 10, 20, 0, 2.5, 0, 0, 0});
        for (double z : {0.0, 13.0, 50.0, 77.0})
            EXPECT_NEAR(p->radiusAt(mm(z)), 0.01 + 0.01 * z / 100, 1e-15);
    }
}

TEST(SectionProfile, ZeroLengthGivesZeroRadiusWhereTheLawDivides)
{
    for (const char* type : {"sinusoidal_profile", "asymmetric_sine_squared_profile", "tangential_profile",
                             "hyperbolic_profile", "polynomial_profile", "exponential_profile"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(build({type, 10, 20, 0, 2, 1, 1, 0}, 0)->radiusAt(mm(0)), 0.0);
    }
    // An exponential profile from radius 0 cannot grow: 0 rather than NaN.
    EXPECT_EQ(build({"exponential_profile", 0, 20, 0, 0, 0, 0, 0})->radiusAt(mm(30)), 0.0);
    // The linear and simple-polynomial laws divide by L too: a zero-length section keeps its input radius.
    for (const char* type : {"linear_profile", "simple_polynomial_profile"}) {
        SCOPED_TRACE(type);
        const double r = build({type, 10, 20, 0, 2, 1, 0, 0}, 0)->radiusAt(mm(0));
        EXPECT_EQ(r, 0.01);
    }
}

TEST(SectionProfile, AsymmetricWithRatioOneIsPointSymmetric)
{
    const SectionProfilePtr p = build({"asymmetric_sine_squared_profile", 10, 20, 0, 0, 0, 1, 0});
    for (double dz : {5.0, 17.0, 33.0})
        EXPECT_NEAR(p->radiusAt(mm(50 + dz)) - 0.015, 0.015 - p->radiusAt(mm(50 - dz)), 1e-15);
}

TEST(SectionProfile, HyperbolicNeverNegative)
{
    // Beyond the output of a narrowing profile the radicand turns negative.
    const SectionProfilePtr p = build({"hyperbolic_profile", 20, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(p->radiusAt(mm(200)), 0.0);
}

TEST(SectionProfile, Normals)
{
    const SectionProfilePtr linear = build(kRadii[0]);
    const auto n = linear->normalAt(mm(30));
    EXPECT_NEAR(n.first, -0.0995037190, 1e-10);
    EXPECT_NEAR(n.second, 0.9950371902, 1e-10);
    // Equal radii: every law's normal points straight out.
    for (const char* type : {"linear_profile", "hyperbolic_profile", "polynomial_profile", "exponential_profile"}) {
        SCOPED_TRACE(type);
        const auto flat = build({type, 15, 15, 0, 2, 1, 1, 0})->normalAt(mm(40));
        EXPECT_NEAR(flat.first, 0, 1e-15);
        EXPECT_NEAR(flat.second, 1, 1e-15);
    }
    // A sinusoidal exponent below 1 has an infinite slope at the input: the chord stands in.
    const auto steep = build({"sinusoidal_profile", 10, 20, 0, 0.5, 1, 0, 0})->normalAt(mm(0));
    EXPECT_TRUE(std::isfinite(steep.first) && std::isfinite(steep.second));
    EXPECT_NEAR(std::hypot(steep.first, steep.second), 1, 1e-12);
}

TEST(SectionProfile, SettersClampAndShift)
{
    zoral::link::ClassBasePtr o = profile("sinusoidal_profile", 10, 20, 100);
    const auto p = std::dynamic_pointer_cast<AnalyticProfile>(GeometryFactory::createProfile(o));
    p->setExponent(7);
    EXPECT_EQ(members::realOf(o, "exponent").value(), 5);
    p->setWeight(-3);
    EXPECT_EQ(members::realOf(o, "weight").value(), 0);
    // Equal radii: the output radius, with its own unit, is the largest.
    members::unitOf(o, "input_radius") = kavro::Unit("cm", 2);
    EXPECT_EQ(p->maxEndRadius().unit(), "mm");
    // A shift that would push one radius below its minimum stops it there and still moves the other.
    setMm(o, "input_radius", 1);
    setMm(o, "output_radius", 20);
    p->shiftRadii(mm(-5));
    EXPECT_EQ(p->inputRadius().value(), 0);
    EXPECT_NEAR(p->outputRadius().value(), 0.015, 1e-15);
}

TEST(GeometryFactory, UnknownProfileTypeIsRefused)
{
    try {
        GeometryFactory::createProfile(make("section_step"));
        FAIL();
    } catch (const TUnknownTypeError& e) {
        EXPECT_EQ(e.message, "Failed to create profile of unknown type \"section_step.\"");
    }
    try {
        GeometryFactory::createProfile(nullptr);  // what a profile object that was never made gives
        FAIL();
    } catch (const TUnknownTypeError&) {
        FAIL() << "no object is no unknown type";
    } catch (const TError& e) {
        EXPECT_EQ(e.message, "Trying to update a void object!");
    }
    EXPECT_EQ(GeometryFactory::createModuleForObject(nullptr, make("linear_profile")), nullptr);
    EXPECT_EQ(GeometryFactory::profileTypeNames().front(), "linear_profile");
    EXPECT_EQ(GeometryFactory::profileTypeNames().size(), 9);
}

// ---- cubic spline -------------------------------------------------------------------------------------

TEST(CubicSpline, ReproducesPolynomialsOfItsDegree)
{
    CubicSpline cubic;  // x^3 - 2x + 1 at uneven spacing
    cubic.setPoints({{0, 1}, {1, 0}, {2.5, 11.625}, {4, 57}});
    EXPECT_NEAR(cubic.value(3), 22, 1e-12);
    EXPECT_NEAR(cubic.value(5), 116, 1e-11);  // beyond the data: the last piece continued
    EXPECT_NEAR(cubic.value(-1), 2, 1e-12);
    EXPECT_NEAR(cubic.value(2.5), 11.625, 1e-12);
    CubicSpline parabola;  // 2x^2 - 3x + 1
    parabola.setPoints({{0, 1}, {1, 0}, {3, 10}});
    EXPECT_NEAR(parabola.value(2), 3, 1e-12);
    CubicSpline line;
    line.setPoints({{1, 2}, {3, 8}});
    EXPECT_NEAR(line.value(0), -1, 1e-12);
    EXPECT_NEAR(line.value(5), 14, 1e-12);
    // Many points of a cubic, evaluated out of order to exercise the hinted search both ways.
    CubicSpline many;
    std::vector<std::pair<double, double>> pts;
    auto f = [](double x) { return 0.5 * x * x * x - x * x + 3; };
    for (int i = 0; i < 20; ++i)
        pts.emplace_back(i * 0.7 + 0.01 * i * i, f(i * 0.7 + 0.01 * i * i));
    many.setPoints(pts);
    for (double x : {12.0, 0.3, 9.9, 1.1, 15.0, 2.2, 0.0})
        EXPECT_NEAR(many.value(x), f(x), 1e-9 * std::max(1.0, std::fabs(f(x))));
    // Fewer points after more give what a fresh spline gives.
    many.setPoints({{1, 2}, {3, 8}});
    EXPECT_NEAR(many.value(0), -1, 1e-12);
}

TEST(CubicSpline, Normals)
{
    CubicSpline flat;
    flat.setPoints({{0, 1}, {1, 1}, {2, 1}});
    const auto n = flat.normal(0.5);
    EXPECT_EQ(n.first, 0);
    EXPECT_EQ(n.second, 1);
    CubicSpline ending;
    ending.setPoints({{-2, 1}, {0, 1}});
    EXPECT_EQ(ending.normal(-1), std::make_pair(0.0, 0.0));  // last abscissa 0: no step
    CubicSpline none;
    none.setPoints({{0, 1}});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.value(0.5), 0.0);
}

// ---- spline profile ---------------------------------------------------------------------------------------

zoral::link::ClassBasePtr splineObject(std::vector<std::pair<double, double>> points, const char* zUnit = "mm",
                                       const char* rUnit = "mm")
{
    zoral::link::ClassBasePtr o = make("spline_profile");
    setItem(o, "z_unit", zUnit);
    setItem(o, "rho_unit", rUnit);
    auto& rows = members::rows2Of(o, "data_points");
    for (const auto& [z, r] : points)
        rows.push_back({kavro::Real(z), kavro::Real(r)});
    return o;
}

TEST(SplineProfile, PointsMarkersAndUnits)
{
    const auto two = spline_profileImpl::create(splineObject({{0, 10}, {100, 20}}));
    EXPECT_TRUE(two->markers().empty());
    EXPECT_NEAR(two->radiusAt(mm(50)), 0.015, 1e-15);

    // z in mm and rho in m: each axis with its own factor.
    const auto mixed =
        spline_profileImpl::create(splineObject({{0, 0.01}, {30, 0.02}, {60, 0.03}, {90, 0.04}}, "mm", "m"));
    EXPECT_NEAR(mixed->radiusAt(mm(45)), 0.025, 1e-12);
    EXPECT_NEAR(mixed->profileLength().value(), 0.09, 1e-15);
    EXPECT_EQ(mixed->inputRadius().unit(), "m");
    ASSERT_EQ(mixed->markers().size(), 4u);  // points 2 and 3, upper and lower
    EXPECT_NEAR(mixed->markers()[0]->point().x().value(), 0.03, 1e-15);
    EXPECT_NEAR(mixed->markers()[1]->point().y().value(), -0.02, 1e-15);
    EXPECT_EQ(mixed->outputRadiusName(), "data_points(4,2)");
}

struct SplineThroughCase {
    const char* name;
    std::vector<std::pair<double, double>> points;  // (z, rho) in mm
};
const SplineThroughCase kSplinesThrough[] = {
    {"two points: the chord", {{0, 10}, {100, 20}}},
    {"three points: one parabola", {{0, 5}, {12, 9}, {40, 11}}},
    {"four points: one cubic", {{0, 10}, {30, 20}, {60, 26}, {90, 40}}},
    {"uneven spacing", {{0, 4}, {1, 4.5}, {7, 6}, {7.5, 9}, {30, 9.5}, {31, 12}}},
    {"a bump and back", {{0, 10}, {10, 14}, {20, 10}, {30, 14}, {40, 10}, {50, 14}, {60, 10}}},
};

// The profile's radius is the analysis program's spline through its points, in metres, to the bit:
// inside, at the nodes and beyond both ends, where the end pieces continue.
TEST(SplineProfile, RadiusIsTheSolversSplineThroughItsPoints)
{
    for (const SplineThroughCase& c : kSplinesThrough) {
        SCOPED_TRACE(c.name);
        const auto profile = spline_profileImpl::create(splineObject(c.points));
        const int n = static_cast<int>(c.points.size());
        const double f = members::lengthFactor("mm");  // the profile's own conversion
        std::vector<double> z, coef(static_cast<std::size_t>(n) * zoral::SPLINE_ORDER);
        for (int i = 0; i < n; ++i) {
            z.push_back(c.points[static_cast<std::size_t>(i)].first * f);
            coef[static_cast<std::size_t>(i) * zoral::SPLINE_ORDER] = c.points[static_cast<std::size_t>(i)].second * f;
        }
        zoral::SPLINE_COEFFICIENTS(z, coef.data(), n, 0, 0);
        const double first = c.points.front().first, last = c.points.back().first;
        for (int k = -4; k <= 44; ++k) {
            const double zmm = first + (last - first) * k / 40.0;
            SCOPED_TRACE(zmm);
            EXPECT_EQ(profile->radiusAt(mm(zmm)),
                      zoral::PP_VALUE(z, coef.data(), n - 1, zoral::SPLINE_ORDER, mm(zmm).value(), 0));
        }
        for (const auto& [zn, rn] : c.points)  // through every point
            EXPECT_NEAR(profile->radiusAt(mm(zn)), rn * 1e-3, 1e-15);
    }
}

TEST(SplineProfile, EditsAndDragsKeepAbscissaeApart)
{
    zoral::link::ClassBasePtr o = splineObject({{0, 10}, {30, 20}, {60, 30}, {90, 40}});
    const auto p = spline_profileImpl::create(o);
    auto& rows = members::rows2Of(o, "data_points");
    p->setPointZ(0, 5);  // the first point keeps its z
    EXPECT_EQ(rows[0][0].value(), 0);
    p->setPointZ(1, 60);  // equal to the neighbour: ignored
    EXPECT_EQ(rows[1][0].value(), 30);
    p->setPointZ(1, 45);
    EXPECT_EQ(rows[1][0].value(), 45);
    // A drag of point 2's upper marker far past point 3 stops short of it, never on it.
    Marker& upper = *p->markers()[0];
    upper.move(upper.point(), kavro::UnnnnPoint(mm(500), mm(0)), false);
    EXPECT_LT(rows[1][0].value(), rows[2][0].value());
    EXPECT_GT(rows[1][0].value(), 59.99);
    for (double z : {0.0, 30.0, 59.0, 61.0, 90.0})
        EXPECT_TRUE(std::isfinite(p->radiusAt(mm(z))));
    // Dragging the lower marker away from the axis (down) widens, as the upper one does going up.
    Marker& lower = *p->markers()[1];
    const double before = rows[1][1].value();
    lower.move(lower.point(), kavro::UnnnnPoint(mm(0), mm(-3)), false);
    EXPECT_NEAR(rows[1][1].value(), before + 3, 1e-12);
    // Across the axis the radius stops at 0.
    upper.move(upper.point(), kavro::UnnnnPoint(mm(0), mm(-100)), false);
    EXPECT_EQ(rows[1][1].value(), 0);
}

TEST(SplineProfile, Length)
{
    zoral::link::ClassBasePtr o = splineObject({{0, 10}, {0, 12}, {0, 14}});
    const auto p = spline_profileImpl::create(o);
    p->setProfileLength(mm(0));   // zero changes nothing
    p->setProfileLength(mm(40));  // all at 0: spread evenly
    auto& rows = members::rows2Of(o, "data_points");
    EXPECT_EQ(rows[1][0].value(), 20);
    EXPECT_EQ(rows[2][0].value(), 40);
    p->setProfileLength(mm(80));  // scaled
    EXPECT_EQ(rows[1][0].value(), 40);
    EXPECT_NEAR(p->profileLength().value(), 0.08, 1e-15);
    // A single point is never spread or interpolated.
    const auto one = spline_profileImpl::create(splineObject({{0, 10}}));
    one->setProfileLength(mm(10));
    EXPECT_EQ(one->radiusAt(mm(5)), 0.0);
}

}  // namespace
