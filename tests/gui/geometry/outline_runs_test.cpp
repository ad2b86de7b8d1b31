// outline_runs_test.cpp — the outline checks of every run made with the runs the project's analyses
// make: the wavelengths of their frequency objects, their exterior segmentation accuracy and what
// of the outside they mesh; a spline subreflector's dish walked as zoral-analysis walks it.
#include "HornExteriorLinear.h"
#include "MeshCheck.h"
#include "Sequences.h"
#include "Subreflectors.h"
#include "geometry_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace zoral::link;
using namespace geometry_test;
using namespace zoral::geometry;

namespace {

constexpr double kLightSpeed = 299792458.0;  // m/s

ClassBasePtr frequencyRange(double startGHz, double endGHz, int count)
{
    ClassBasePtr f = make("frequency_range", "f");
    auto& range = members::member(f, "frequency_range").children;
    range.at(0).unit = zoral::kavro::Unit("GHz", startGHz);
    range.at(1).unit = zoral::kavro::Unit("GHz", endGHz);
    range.at(2).integer.setValue(count);
    return f;
}

ClassBasePtr frequencyList(std::initializer_list<double> valuesGHz)
{
    ClassBasePtr f = make("frequency", "f");
    auto list = std::make_shared<UnitSequence>();
    for (double v : valuesGHz)
        list->push_back(zoral::kavro::Unit("GHz", v));
    members::member(f, "frequency_list").units = list;
    return f;
}

ClassBasePtr wavelengthRange(double startMm, double endMm, int count)
{
    ClassBasePtr f = make("wavelength_range", "f");
    auto& range = members::member(f, "wavelength_range").children;
    range.at(0).unit = mm(startMm);
    range.at(1).unit = mm(endMm);
    range.at(2).integer.setValue(count);
    return f;
}

ClassBasePtr modeMatching(const ClassBasePtr& horn, const ClassBasePtr& frequency, const char* exterior = "on",
                          double accuracy = 15)
{
    ClassBasePtr a = make("corrugated_horn_mode_matching", "mm");
    members::referenceOf(a, "horn") = horn;
    members::referenceOf(a, "frequency") = frequency;
    setItem(a, "exterior_analysis", exterior);
    setReal(a, "exterior_segmentation_accuracy", accuracy);
    return a;
}

// A waveguide of 20 mm radius from z = -100 mm to the aperture, its wall through nodes in mm, and a
// reflector when one is given.
struct WallHorn {
    ClassBasePtr object = combined({waveguide(20, 100)});
    ClassBasePtr wall = make("piecewise_linear_exterior", "ext");
    WallHorn(const std::vector<std::pair<double, double>>& nodes, const char* snap, ClassBasePtr reflector = nullptr)
    {
        setItem(wall, "length_unit", "mm");
        setItem(wall, "snap_to_aperture", snap);
        for (const auto& [z, r] : nodes)
            members::rows2Of(wall, "nodes").push_back({zoral::kavro::Real(z), zoral::kavro::Real(r)});
        members::referenceOf(object, "horn_exterior") = wall;
        if (reflector)
            members::referenceOf(object, "reflector") = reflector;
    }
    HornPtr horn() const { return Horn::create(nullptr, object); }
};

// A spline subreflector in mm through (rho, z) nodes, 3 mm thick, 5 mm in front of the aperture.
ClassBasePtr splineDish(const std::vector<std::pair<double, double>>& nodes)
{
    ClassBasePtr d = make("spline_circ_sym_reflector", "dish");
    setItem(d, "length_unit", "mm");
    setItem(d, "coor_order", "rho_z");
    setMm(d, "thickness", 3);
    setMm(d, "z_offset", 5);
    for (const auto& [rho, z] : nodes)
        members::rows2Of(d, "nodes").push_back({zoral::kavro::Real(rho), zoral::kavro::Real(z)});
    return d;
}

}  // namespace

// Each mode-matching analysis of the horn is a run: the shortest wavelength of its frequencies
// (c over the highest frequency, or the shortest wavelength given), its accuracy and what of the
// outside it meshes. Another horn's analysis is none; one without frequencies runs with the
// assumed wavelength; two alike are one.
TEST(RunMeshes, AreTheModeMatchingAnalysesOfTheHorn)
{
    const ClassBasePtr horn = combined({waveguide(20, 100)});
    const ClassBasePtr other = combined({waveguide(20, 100)}, 2, "other");
    const std::vector<ClassBasePtr> analyses = {
        modeMatching(horn, frequencyRange(14, 16, 3)),
        modeMatching(horn, frequencyRange(14, 16, 3)),  // the same run again
        modeMatching(horn, frequencyList({10, 30}), "exclude_sub_reflector", 20),
        modeMatching(horn, wavelengthRange(30, 5, 2), "off"),
        modeMatching(horn, frequencyRange(14, 16, 1)),  // one frequency: the start alone
        modeMatching(horn, nullptr),
        modeMatching(other, frequencyRange(100, 200, 2)),
        frequencyRange(100, 200, 2),  // no analysis
    };
    const double assumed = assumedRunMesh().shortestWavelength;
    EXPECT_DOUBLE_EQ(assumed, 1e-3);
    const std::vector<RunMesh> expected = {
        {kLightSpeed / 16e9, 15, true, true},
        {kLightSpeed / 30e9, 20, true, false},
        {0.005, 15, false, false},
        {kLightSpeed / 14e9, 15, true, true},
        {assumed, 15, true, true},
    };
    const std::vector<RunMesh> runs = runMeshes(analyses, horn);
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(runs[i].shortestWavelength, expected[i].shortestWavelength, 1e-15);
        EXPECT_EQ(runs[i].accuracy, expected[i].accuracy);
        EXPECT_EQ(runs[i].wall, expected[i].wall);
        EXPECT_EQ(runs[i].reflector, expected[i].reflector);
    }
    EXPECT_TRUE(runMeshes(analyses, nullptr).empty());
}

// Without snapping, the wall's first node must lie on the rim within 1e-5 of the run's shortest
// wavelength: 0.187 um at 16 GHz, 0.01 um for the assumed 300 GHz, 0.006 um at 500 GHz.
TEST(HornOutline, TheRimIsMetWithinTheShortestWavelengthOfTheRun)
{
    const char* const offRim =
        "Exterior horn structure does not begin at horn aperture Use snap_to_aperture or redefine the exterior "
        "structure";
    const RunMesh at16GHz{kLightSpeed / 16e9, 15}, at500GHz{kLightSpeed / 500e9, 15};
    struct Case {
        const char* name;
        double offMm;  // the first node's distance from the rim
        std::vector<RunMesh> runs;
        bool refused;
    };
    const Case cases[] = {
        {"0.1 um, assumed", 1e-4, {}, true},
        {"0.1 um at 16 GHz", 1e-4, {at16GHz}, false},
        {"0.1 um at 16 GHz and at 500 GHz", 1e-4, {at16GHz, at500GHz}, true},
        {"1 um at 16 GHz", 1e-3, {at16GHz}, true},
        {"0.008 um, assumed", 8e-6, {}, false},
        {"0.008 um at 500 GHz", 8e-6, {at500GHz}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WallHorn h({{0, 20 + c.offMm}, {0, 30}, {-150, 30}}, "off");
        EXPECT_EQ(hornMeshFault(*h.horn(), c.runs).value_or(QString()).toStdString(), c.refused ? offRim : "");
    }
}

// A wall that comes down onto the 20 mm guide at one of its nodes and runs on inside it crosses no
// segment of the outline there, yet the guide lies beyond it behind that node: the drawing is
// refused as every run refuses it, at that node. A wall that only touches the guide at a node, from
// outside, is taken.
TEST(HornOutline, AWallPassingTheOutlineAtOneOfItsNodesIsRefusedThere)
{
    const RunMesh run{kLightSpeed / 16e9, 15};
    const WallHorn through({{0, 30}, {-40, 30}, {-50, 20}, {-60, 10}, {-90, 10}}, "on");
    EXPECT_EQ(hornMeshFault(*through.horn(), {run}).value_or(QString()).toStdString(),
              "The horn mesh crosses itself at (z,rho) = (-0.500E-01 m, 0.200E-01 m).");
    const WallHorn touching({{0, 30}, {-50, 20}, {-150, 30}}, "on");
    EXPECT_FALSE(hornMeshFault(*touching.horn(), {run}));
}

// A spline subreflector is part of the outline every run meshes when its exterior analysis takes
// the subreflector in: a wall through the dish crosses it where the wall meets the spline's front
// or rear surface; a run that leaves the subreflector out, or the outside altogether, does not
// mind. Nodes the analysis program's spline refuses are told in its words, and a subreflector
// wants a wall beside it.
TEST(HornOutline, ASplineSubreflectorsDishIsWalkedAsTheRunWalksIt)
{
    // z = 60 + rho^2 / 200 (mm) through its three nodes, from the axis out to 40 mm.
    const std::vector<std::pair<double, double>> dish = {{0, 60}, {20, 62}, {40, 68}};
    const std::vector<std::pair<double, double>> around = {{0, 45}, {90, 45}, {90, 50}, {-150, 50}};
    const std::vector<std::pair<double, double>> through = {{0, 45}, {90, 30}, {90, 50}, {-150, 50}};
    const RunMesh on{kLightSpeed / 16e9, 15, true, true}, without{kLightSpeed / 16e9, 15, true, false},
        off{kLightSpeed / 16e9, 15, false, false};
    EXPECT_FALSE(hornMeshFault(*WallHorn(around, "on", splineDish(dish)).horn(), {on}));
    EXPECT_FALSE(hornMeshFault(*WallHorn(through, "on", splineDish(dish)).horn(), {without}));
    EXPECT_FALSE(hornMeshFault(*WallHorn(through, "on", splineDish(dish)).horn(), {off}));

    const std::optional<QString> crossing = hornMeshFault(*WallHorn(through, "on", splineDish(dish)).horn(), {on});
    ASSERT_TRUE(crossing);
    const QRegularExpressionMatch at =
        QRegularExpression(R"(^The horn mesh crosses itself at \(z,rho\) = \((\S+) m, (\S+) m\)\.$)").match(*crossing);
    ASSERT_TRUE(at.hasMatch()) << crossing->toStdString();
    // On the wall from (0, 45) to (90, 30) mm, and on the dish's front or rear surface, both to the
    // three digits of the report.
    const double z = at.captured(1).toDouble() * 1000, rho = at.captured(2).toDouble() * 1000;
    EXPECT_NEAR(rho, 45 - z / 6, 0.3) << crossing->toStdString();
    const double front = 5 + 60 + rho * rho / 200;
    EXPECT_LT(std::min(std::fabs(z - front), std::fabs(z - front - 3)), 0.3) << crossing->toStdString();

    EXPECT_EQ(hornMeshFault(*WallHorn(around, "on", splineDish({{0, 60}, {20, 62}, {15, 68}})).horn(), {on})
                  .value_or(QString())
                  .toStdString(),
              "The nodes of the spline reflector curve must have increasing rho-values");
    WallHorn bare(around, "on", splineDish(dish));
    members::referenceOf(bare.object, "horn_exterior") = nullptr;
    EXPECT_EQ(hornMeshFault(*bare.horn(), {without}).value_or(QString()).toStdString(),
              "When analysing a reflector, the horn exterior must also be defined.");
    EXPECT_FALSE(hornMeshFault(*bare.horn(), {off}));
}

// Slots or ridges of no width (width_to_pitch_ratio 0 or 1), or of a width far below the floor at
// which the analysis takes their junctions as one plane, make the outline go out and back along
// one line: that crosses nothing, so the runs that analyse such a horn (one step where a slot has
// no width, a thin iris where a fin has none) are not refused it here either, with the outside
// meshed or not.
TEST(HornOutline, SlotsAndFinsOfNoWidthCrossNothing)
{
    const RunMesh on{kLightSpeed / 16e9, 15, true, true}, off{kLightSpeed / 16e9, 15, false, false};
    for (const double ratio : {0.0, 1e-15, 1.0, 1.0 - 1e-15, 0.5}) {
        SCOPED_TRACE(ratio);
        ClassBasePtr flare = section("single_depth_corrugated_section", profile("linear_profile", 10, 20, 30));
        setInt(flare, "number_of_slots", 6);
        setReal(flare, "width_to_pitch_ratio", ratio);
        setMm(flare, "start_depth", 5);
        setMm(flare, "end_depth", 5);
        const ClassBasePtr object = combined({waveguide(10, 20), flare});
        ClassBasePtr wall = make("piecewise_linear_exterior", "ext");
        setItem(wall, "length_unit", "mm");
        setItem(wall, "snap_to_aperture", "on");
        for (const auto& [z, r] : std::vector<std::pair<double, double>>{{0, 30}, {-60, 30}})
            members::rows2Of(wall, "nodes").push_back({zoral::kavro::Real(z), zoral::kavro::Real(r)});
        members::referenceOf(object, "horn_exterior") = wall;
        const HornPtr horn = Horn::create(nullptr, object);
        EXPECT_EQ(hornMeshFault(*horn, {on}).value_or(QString()).toStdString(), "");
        EXPECT_EQ(hornMeshFault(*horn, {off}).value_or(QString()).toStdString(), "");
    }
}
