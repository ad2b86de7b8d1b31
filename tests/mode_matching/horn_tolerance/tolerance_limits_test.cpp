// tolerance_limits_test.cpp — the tolerances a horn takes: each bound is the one its horn's checks
// set, every perturbed mesh of a study passes the mesh checks and keeps its pieces or the study is
// refused before its first analysis, and a drawn staircase takes the limits of its mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/tolerance_limits.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"
#include "util/random.h"

namespace zoral {
namespace {

// One module in millimetres: input and output radius, input and output shift, and a coaxial stub
// (its axial length and inner radius) where given.
struct Module {
    double r1, r3, shift_in, shift_out, stub = 0, stub_radius = 0;
};

InteriorMesh mesh_of(std::initializer_list<Module> modules)
{
    InteriorMesh m(static_cast<int>(modules.size()));
    int j = 0;
    for (const Module& x : modules) {
        ++j;
        m(1, j) = x.r1 * 1e-3;
        m(2, j) = x.stub_radius * 1e-3;
        m(3, j) = x.r3 * 1e-3;
        m(4, j) = x.stub * 1e-3;
        m(5, j) = x.shift_in * 1e-3;
        m(6, j) = x.shift_out * 1e-3;
        m(7, j) = m(8, j) = m(9, j) = 1.0;
        m(10, j) = 5.8e7;
    }
    return m;
}

struct Horn {
    const char* name;
    InteriorMesh modules;               // as the sections make them, before the tolerance step
    double radial_mm, longitudinal_mm;  // the bounds; 0: nothing bounds the tolerance
    const char* radial_refusal;         // of a radial tolerance equal to the bound
    const char* longitudinal_refusal;   // of a longitudinal one equal to its bound
};

const std::vector<Horn>& horns()
{
    static const std::vector<Horn> h = {
        // A 20 mm feed, then two corrugations: slots 2.5 mm and teeth 0.5 mm wide, the pieces
        // being the output shifts alone. A tooth drawn away is two slots in one: no length bound.
        {"corrugated",
         mesh_of({{9.5, 9.5, 20, 0},
                  {9.5, 18.5, 0, 2.5},
                  {18.5, 9.75, 0, 0.5},
                  {9.75, 18.25, 0, 2.5},
                  {18.25, 10, 0, 0.5}}),
         9.5, 0,
         "The radial_tolerance 9.5 mm is not below the horn's narrowest wall radius: a perturbed radius could reach "
         "zero or less. The largest it takes is 9.49999 mm.",
         nullptr},
        // A smooth wall cut at the middle of each piece: a piece is an output shift and the next
        // input shift (1.0, 0.8 + 0.7, 0.9 + 0.6, then 0.5 mm). None bounds a length.
        {"smooth wall", mesh_of({{10, 10.2, 1.0, 0.8}, {10.2, 10.4, 0.7, 0.9}, {10.4, 10.6, 0.6, 0.5}}), 10, 0,
         "The radial_tolerance 10 mm is not below the horn's narrowest wall radius: a perturbed radius could reach "
         "zero or less. The largest it takes is 9.99999 mm.",
         nullptr},
        // A guide, then a narrowing module with a 5 mm stub whose inner radius lies 2 mm from both
        // radii beside it: the stub bounds both tolerances. The guide, which has no junction, is
        // merged into the stub's module before the draw (module 1 of the mesh drawn on).
        {"stub", mesh_of({{10, 10, 20, 0}, {10, 6, 10, 15, 5, 8}}), 1, 5,
         "The radial_tolerance 1 mm is not below half the room of the coaxial stub's inner radius in module 1: "
         "perturbed, it could leave the radii it lies between. The largest it takes is 0.999999 mm.",
         "The longitudinal_tolerance 5 mm is not below the shortest coaxial stub of the horn's inside: a perturbed "
         "stub could vanish or turn negative. The largest it takes is 4.99999 mm."},
        // The same stub 0.3 mm after a step: the junctions may not meet (the floor of one plane is
        // 1e-6 of the radius, here held at twice 12 mm).
        {"stub after a short guide", mesh_of({{10, 12, 20, 0.3}, {12, 8, 0, 15, 5, 10}}), 1, 0.3 - 2.4e-5,
         "The radial_tolerance 1 mm is not below half the room of the coaxial stub's inner radius in module 2: "
         "perturbed, it could leave the radii it lies between. The largest it takes is 0.999999 mm.",
         "The longitudinal_tolerance 0.299976 mm is not below the room between the junctions of modules 1 and 2 "
         "beside a coaxial stub: perturbed, they could meet in one plane. The largest it takes is 0.299975 mm."},
        // A stub after two pieces of 0.1 mm, each an output shift and the next input shift, and one of
        // 0.4 mm before it: drawn longer than 0.1 mm short, the two give up what they have and pass
        // the rest on, so that the three share the stub's room of 0.6 mm (its floor held at twice
        // 13 mm): each takes a third of it.
        {"a stub the pieces before it share",
         mesh_of(
             {{10, 11, 5, 0.05}, {11, 12, 0.05, 0.05}, {12, 13, 0.05, 0.2}, {13, 15, 0.2, 3, 2, 14}, {15, 13, 3, 5}}),
         0.5, (0.6 - 2.6e-5) / 3,
         "The radial_tolerance 0.5 mm is not below half the room of the coaxial stub's inner radius in module 4: "
         "perturbed, it could leave the radii it lies between. The largest it takes is 0.499999 mm.",
         "The longitudinal_tolerance 0.199991 mm is not below the room between the junctions of modules 3 and 4 "
         "beside a coaxial stub, which 3 pieces of the horn's inside share: what a perturbed piece cannot give up "
         "moves on to the next, and the junctions could meet in one plane. The largest it takes is 0.199991 mm."},
        // The same with a stub of 0.1 mm: the stub itself bounds the tolerance below the room the
        // three pieces share, and the bound it sets is no piece's.
        {"a short stub below the room the pieces share",
         mesh_of(
             {{10, 11, 5, 0.05}, {11, 12, 0.05, 0.05}, {12, 13, 0.05, 0.2}, {13, 15, 0.2, 3, 0.1, 14}, {15, 13, 3, 5}}),
         0.5, 0.1,
         "The radial_tolerance 0.5 mm is not below half the room of the coaxial stub's inner radius in module 4: "
         "perturbed, it could leave the radii it lies between. The largest it takes is 0.499999 mm.",
         "The longitudinal_tolerance 0.1 mm is not below the shortest coaxial stub of the horn's inside: a perturbed "
         "stub could vanish or turn negative. The largest it takes is 0.0999999 mm."},
        // Radii meeting at module 2 that differ by half the mesh's match (1e-5, 0.06 um): one radius
        // to the perturbation, which the narrowest radius alone bounds (and not their difference,
        // which would bound it at 6 mm were they drawn apart).
        {"matched radii", mesh_of({{10, 12, 5, 0}, {12.00006, 20, 0, 5}}), 10, 0,
         "The radial_tolerance 10 mm is not below the horn's narrowest wall radius: a perturbed radius could reach "
         "zero or less. The largest it takes is 9.99999 mm.",
         nullptr},
        // A slot 1e-6 mm wide at 14 mm: below the floor of one plane, no slot to the analysis, nor to
        // the tolerances.
        {"a slot below the floor", mesh_of({{14, 14, 20, 0}, {14, 17, 0, 1e-6}, {17, 14, 0, 5}}), 14, 0,
         "The radial_tolerance 14 mm is not below the horn's narrowest wall radius: a perturbed radius could reach "
         "zero or less. The largest it takes is 13.9999 mm.",
         nullptr},
    };
    return h;
}

ToleranceEntry in_mm(double v) { return {v * 1e-3, v, "mm"}; }

// A bound set by the horn, not by the longest length of a sample the analysis holds.
bool set_by_the_horn(const ToleranceBound& b) { return b.bounded() && b.value < 1.0; }

// The limits as the study takes them: of the mesh the perturbation is drawn on.
ToleranceLimits limits_of(const InteriorMesh& modules)
{
    InteriorMesh base = modules;
    EXPECT_FALSE(MESH_TOLERANCE_BASE(base));
    return tolerance_limits(base);
}

TEST(ToleranceLimits, EachBoundIsTheOneItsHornsChecksSet)
{
    for (const Horn& h : horns()) {
        SCOPED_TRACE(h.name);
        const ToleranceLimits limits = limits_of(h.modules);
        EXPECT_NEAR(limits.radial.value, h.radial_mm * 1e-3, 1e-12);
        EXPECT_EQ(set_by_the_horn(limits.longitudinal), h.longitudinal_mm > 0);
        if (h.longitudinal_mm > 0) {
            EXPECT_NEAR(limits.longitudinal.value, h.longitudinal_mm * 1e-3, 1e-12);
        } else {
            // The sum of all draws of a sample stays below the longest length the analysis holds.
            EXPECT_EQ(limits.longitudinal.what, "the longest tolerance whose samples the analysis holds");
            EXPECT_GT(limits.longitudinal.value, 1e98);
            EXPECT_LT(limits.longitudinal.value, kLongestSampleLength / 2);
        }
        // A tolerance equal to its bound is refused with the bound's text.
        const ToleranceEntry small = in_mm(1e-3);
        const ToleranceEntry radial{limits.radial.value, limits.radial.value * 1e3, "mm"};
        EXPECT_EQ(tolerance_refusal(limits, small, radial).value_or(""), h.radial_refusal);
        if (h.longitudinal_refusal) {
            const ToleranceEntry longitudinal{limits.longitudinal.value, limits.longitudinal.value * 1e3, "mm"};
            EXPECT_EQ(tolerance_refusal(limits, longitudinal, small).value_or(""), h.longitudinal_refusal);
        } else {
            EXPECT_FALSE(tolerance_refusal(limits, in_mm(1e3), small));
        }
        const double below = h.longitudinal_mm > 0 ? h.longitudinal_mm * 0.999 : 1.0;
        EXPECT_FALSE(tolerance_refusal(limits, in_mm(below), in_mm(h.radial_mm * 0.999)));
    }
    // The largest tolerance taken in the unit the user gave the tolerance in.
    const ToleranceLimits corrugated = limits_of(horns()[0].modules);
    EXPECT_EQ(tolerance_refusal(corrugated, in_mm(0.1), {0.02, 2, "cm"}).value_or(""),
              "The radial_tolerance 2 cm is not below the horn's narrowest wall radius: a perturbed radius could reach "
              "zero or less. The largest it takes is 0.949999 cm.");
    // No horn: nothing bounds either tolerance.
    const ToleranceLimits none = tolerance_limits(InteriorMesh());
    EXPECT_FALSE(none.radial.bounded());
    EXPECT_FALSE(none.longitudinal.bounded());
}

// The largest tolerance the refusal offers is taken when typed back, and the next six-digit value
// above it is not: bounds that six digits write exactly, that they round up and that they round
// down, in three units.
TEST(ToleranceLimits, TheLargestTakenIsTakenTypedBack)
{
    struct Case {
        double bound;  // metres
        const char* unit;
        double per_unit;  // metres
        double expected;  // in the unit
    };
    for (const Case& c : std::vector<Case>{{0.5e-3, "mm", 1e-3, 0.499999},
                                           {2.506446e-3, "mm", 1e-3, 2.50644},
                                           {2.5064449e-3, "mm", 1e-3, 2.50644},
                                           {0.0766e-3, "mm", 1e-3, 0.0765999},
                                           {9.5e-3, "cm", 1e-2, 0.949999},
                                           {1.23456789e-6, "m", 1.0, 1.23456e-6},
                                           {0.25, "m", 1.0, 0.249999}}) {
        SCOPED_TRACE(c.bound);
        const double p = largest_taken(c.bound, {c.per_unit, 1.0, c.unit});
        EXPECT_NEAR(p, c.expected, c.expected * 1e-12);
        EXPECT_LT(p * c.per_unit, c.bound);
        const double step = std::pow(10.0, std::floor(std::log10(p)) - 5.0);
        EXPECT_GE((p + step) * c.per_unit, c.bound * (1 - 1e-12));
        ToleranceLimits limits;
        limits.radial.narrow(c.bound, "a bound", "a reason");
        EXPECT_FALSE(tolerance_refusal(limits, {1e-6, 1e-6 / c.per_unit, c.unit}, {p * c.per_unit, p, c.unit}));
    }
}

// The stubs that the modules had and a drawn sample has no more.
bool stub_lost(const InteriorMesh& nominal, const InteriorMesh& drawn)
{
    for (int j = 1; j <= nominal.modules() && j <= drawn.modules(); ++j)
        if (nominal(4, j) > 0 && !(drawn(4, j) > 0))
            return true;
    return false;
}

// What 400 perturbations of one random sequence make of the modules: how many the mesh checks
// refuse and how many lose a stub.
struct Draws {
    int refused = 0, lost = 0;
};
Draws draw(const InteriorMesh& modules, double radial, double longitudinal)
{
    SECTION_TOLERANCE block;
    block.active = true;
    block.random_state = 7;
    block.radial = radial;
    block.longitudinal = longitudinal;
    InteriorMesh base = modules;
    EXPECT_FALSE(MESH_TOLERANCE_BASE(base));
    Draws d;
    for (int i = 0; i < 400; ++i) {
        InteriorMesh drawn = base;
        SECTION_TOLERANCE copy = block;
        MESH_ADD_TOLERANCES(drawn, copy);
        d.lost += stub_lost(base, drawn) ? 1 : 0;
        InteriorMesh finished = modules;
        d.refused += finish_interior_mesh(finished, &block) ? 1 : 0;
    }
    return d;
}

// A study samples its horn through the mesh routine's own steps (finish_interior_mesh with the
// study's perturbation): below the limits every sample passes the checks and keeps its stubs, and
// the study writes its statistics; at or past them the study is refused before it meshes or
// analyses anything. Past them by a fifth, some draws of the sequence do refuse or lose a stub:
// the limits are those the checks set, not merely safe ones. A tolerance nothing bounds is taken
// at any size: a hundred times the longest length of the horn.
TEST(ToleranceLimits, EveryPerturbedMeshOfAStudyPassesTheChecksOrTheStudyIsRefused)
{
    for (const Horn& h : horns()) {
        const ToleranceLimits limits = limits_of(h.modules);
        for (const bool radial : {true, false}) {
            const ToleranceBound& of_kind = radial ? limits.radial : limits.longitudinal;
            const bool bounded = set_by_the_horn(of_kind);
            const std::vector<double> factors =
                bounded ? std::vector<double>{0.5, 0.99, 1.0, 1.2, 3.0} : std::vector<double>{0.5, 100.0};
            for (const double factor : factors) {
                const double bound = bounded ? of_kind.value : 0.02;  // unbounded: of the longest length
                const double t = factor * bound;
                const double other =
                    1e-3 * (radial ? (set_by_the_horn(limits.longitudinal) ? limits.longitudinal.value : 1e-3)
                                   : limits.radial.value);
                SCOPED_TRACE(std::string(h.name) + (radial ? ", radial " : ", longitudinal ") + std::to_string(factor));
                HornToleranceRecord record;
                record.radial = radial ? t : other;
                record.longitudinal = radial ? other : t;
                record.radial_user = record.radial * 1e3;
                record.longitudinal_user = record.longitudinal * 1e3;
                record.radial_unit = record.longitudinal_unit = "mm";
                record.samples = 20;
                record.random_seed = 7;
                record.statistics_file = ::testing::TempDir() + "zoral_tolerance_limits_stats.txt";
                int meshed = 0, refused = 0, lost = 0, analyses = 0, unchecked = 0;
                const HornSampler sampler = [&](SECTION_TOLERANCE* perturbation, InteriorMesh& m) {
                    ++meshed;
                    if (perturbation) {
                        InteriorMesh drawn = h.modules;
                        EXPECT_FALSE(MESH_TOLERANCE_BASE(drawn));
                        const InteriorMesh base = drawn;
                        SECTION_TOLERANCE copy = *perturbation;
                        MESH_ADD_TOLERANCES(drawn, copy);
                        lost += stub_lost(base, drawn) ? 1 : 0;
                    }
                    m = h.modules;
                    const bool fault = finish_interior_mesh(m, perturbation).has_value();
                    refused += fault ? 1 : 0;
                    return fault ? 1 : 0;
                };
                const HornAnalysis analyse = [&](const InteriorMesh& m, HornFigures& f) {
                    ++analyses;
                    unchecked += interior_mesh_error(m) || coincident_stub_junctions(m) ? 1 : 0;
                    f.return_loss = {30};
                    f.cross_polar = {-40};
                    f.directivity = {20};
                    return 0;
                };
                int status = -1;
                HORN_TOLERANCE_STUDY(record, limits, sampler, analyse, " 15 GHz,", status);
                if (factor < 1.0 || !bounded) {
                    EXPECT_EQ(status, 0);
                    EXPECT_EQ(analyses, record.samples + 1);
                    EXPECT_EQ(refused, 0);
                    EXPECT_EQ(lost, 0);
                    EXPECT_EQ(unchecked, 0);
                    const Draws d = draw(h.modules, record.radial, record.longitudinal);
                    EXPECT_EQ(d.refused + d.lost, 0);
                } else {
                    EXPECT_EQ(status, 1);
                    EXPECT_EQ(meshed, 0);
                    EXPECT_EQ(analyses, 0);
                }
                if (factor == 1.2) {
                    const Draws d = draw(h.modules, record.radial, record.longitudinal);
                    EXPECT_GT(d.refused + d.lost, 0);
                }
            }
        }
    }
}

// The lengths of a sample: none turns negative, whatever the draws; the length change is what the
// axial length changed by (a stub's groove adds none); and each junction keeps its drawn place, or
// meets the one before it where it would pass behind it.
TEST(ToleranceLimits, NoLengthOfASampleTurnsNegative)
{
    const InteriorMesh smooth = horns()[1].modules, stub = horns()[2].modules;
    double state = 7;
    for (const InteriorMesh& modules : {smooth, stub}) {
        for (const double t : {1e-5, 1e-3, 5e-3}) {
            for (int i = 0; i < 200; ++i) {
                SCOPED_TRACE(t);
                std::vector<double> draws;
                InteriorMesh m = modules;
                const double change = MESH_PERTURB_LENGTHS(m, [&] {
                    draws.push_back((2.0 * RANDOM_UNIFORM(state) - 1.0) * t);
                    return draws.back();
                });
                double before = 0, after = 0;
                for (int j = 1; j <= m.modules(); ++j) {
                    EXPECT_GE(m(5, j), 0.0);
                    EXPECT_GE(m(6, j), 0.0);
                    before += modules(5, j) + modules(6, j);
                    after += m(5, j) + m(6, j);
                }
                EXPECT_NEAR(change, after - before, 1e-15);
                // The junction planes as drawn: the first from the input plane by the first input
                // shift and the first draw, each next from the one before by the guide between
                // them and the draw of that guide's output shift. A plane behind the one before it
                // meets it, and the first meets the input plane.
                double drawn = modules(5, 1) + draws[0], kept_drawn = std::max(drawn, 0.0), plane = 0;
                std::size_t k = 0;
                for (int j = 1; j <= m.modules(); ++j) {
                    plane += m(5, j);
                    EXPECT_NEAR(plane, kept_drawn, 1e-15) << "junction " << j;
                    plane += m(6, j);
                    k += modules(4, j) > 0 ? 2 : 1;
                    if (j < m.modules()) {
                        drawn += modules(6, j) + modules(5, j + 1) + draws[k];
                        kept_drawn = std::max(kept_drawn, drawn);
                    }
                }
            }
        }
    }
}

// The GUI's dialog takes its limits from the horn it draws: a staircase outline gives the limits of
// the mesh it is the outline of; neither it nor a sloping wall nor a guide bounds a length.
TEST(ToleranceLimits, ADrawnStaircaseTakesTheLimitsOfItsMesh)
{
    HornExtent staircase;
    for (const auto& [z, rho] : std::vector<std::pair<double, double>>{{-26, 9.5},
                                                                       {-6, 9.5},
                                                                       {-6, 18.5},
                                                                       {-3.5, 18.5},
                                                                       {-3.5, 9.75},
                                                                       {-3, 9.75},
                                                                       {-3, 18.25},
                                                                       {-0.5, 18.25},
                                                                       {-0.5, 10},
                                                                       {0, 10}})
        staircase.add(z * 1e-3, rho * 1e-3);
    const ToleranceLimits drawn = tolerance_limits(staircase);
    const ToleranceLimits meshed = tolerance_limits(horns()[0].modules);
    EXPECT_NEAR(drawn.radial.value, meshed.radial.value, 1e-12);
    EXPECT_EQ(drawn.radial.what, meshed.radial.what);
    EXPECT_FALSE(set_by_the_horn(drawn.longitudinal));
    EXPECT_FALSE(set_by_the_horn(meshed.longitudinal));

    HornExtent cone;
    cone.add(-0.1, 0.0095);
    cone.add(0.0, 0.025);
    const ToleranceLimits sloping = tolerance_limits(cone);
    EXPECT_NEAR(sloping.radial.value, 0.0095, 1e-12);
    EXPECT_FALSE(set_by_the_horn(sloping.longitudinal));
    HornExtent guide;
    guide.add(-0.07, 0.01);
    guide.add(0.0, 0.01);
    EXPECT_FALSE(set_by_the_horn(tolerance_limits(guide).longitudinal));
}

}  // namespace
}  // namespace zoral
