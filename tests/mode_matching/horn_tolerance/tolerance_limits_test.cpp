// tolerance_limits_test.cpp — the tolerances a horn takes: each bound is the one its horn's checks
// set, every perturbed mesh of a study passes the mesh checks and keeps its pieces or the study is
// refused before its first analysis, and a drawn staircase takes the limits of its mesh.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/tolerance_limits.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"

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
    InteriorMesh modules;  // as the sections make them, before the tolerance step
    double radial_mm, longitudinal_mm;
    const char* radial_refusal;        // of a radial tolerance equal to the bound
    const char* longitudinal_refusal;  // of a longitudinal one equal to its bound
};

const std::vector<Horn>& horns()
{
    static const std::vector<Horn> h = {
        // A 20 mm feed, then two corrugations: slots 2.5 mm and teeth 0.5 mm wide, the pieces
        // being the output shifts alone.
        {"corrugated",
         mesh_of({{9.5, 9.5, 20, 0},
                  {9.5, 18.5, 0, 2.5},
                  {18.5, 9.75, 0, 0.5},
                  {9.75, 18.25, 0, 2.5},
                  {18.25, 10, 0, 0.5}}),
         9.5, 0.5,
         "The radial_tolerance 9.5 mm is not below the horn's narrowest wall radius, 9.5 mm: a perturbed radius could "
         "reach zero or less.",
         "The longitudinal_tolerance 0.5 mm is not below the shortest piece of the horn's inside, 0.5 mm: a perturbed "
         "piece could vanish or turn negative."},
        // A smooth wall cut at the middle of each piece: a piece is an output shift and the next
        // input shift (1.0, 0.8 + 0.7, 0.9 + 0.6, then 0.5 mm).
        {"smooth wall", mesh_of({{10, 10.2, 1.0, 0.8}, {10.2, 10.4, 0.7, 0.9}, {10.4, 10.6, 0.6, 0.5}}), 10, 0.5,
         "The radial_tolerance 10 mm is not below the horn's narrowest wall radius, 10 mm: a perturbed radius could "
         "reach zero or less.",
         "The longitudinal_tolerance 0.5 mm is not below the shortest piece of the horn's inside, 0.5 mm: a perturbed "
         "piece could vanish or turn negative."},
        // A guide, then a narrowing module with a 5 mm stub whose inner radius lies 2 mm from both
        // radii beside it: the stub bounds both tolerances.
        {"stub", mesh_of({{10, 10, 20, 0}, {10, 6, 10, 15, 5, 8}}), 1, 5,
         "The radial_tolerance 1 mm is not below half the room of the coaxial stub's inner radius in module 2, 1 mm: "
         "perturbed, it could leave the radii it lies between.",
         "The longitudinal_tolerance 5 mm is not below the shortest coaxial stub of the horn's inside, 5 mm: a "
         "perturbed stub could vanish or turn negative."},
        // Radii meeting at module 2 that differ by half the mesh's match (1e-5): they stay matched
        // while the radius they are measured against keeps above half its value.
        {"matched radii", mesh_of({{10, 10, 5, 0}, {10.00005, 20, 0, 5}}), 5, 5,
         "The radial_tolerance 5 mm is not below what the radii meeting at module 2 take, 5 mm: perturbed, they "
         "could differ by more than the mesh joins.",
         "The longitudinal_tolerance 5 mm is not below the shortest piece of the horn's inside, 5 mm: a perturbed "
         "piece could vanish or turn negative."},
    };
    return h;
}

ToleranceEntry in_mm(double v) { return {v * 1e-3, v, "mm"}; }

TEST(ToleranceLimits, EachBoundIsTheOneItsHornsChecksSet)
{
    for (const Horn& h : horns()) {
        SCOPED_TRACE(h.name);
        const ToleranceLimits limits = tolerance_limits(h.modules);
        EXPECT_NEAR(limits.radial.value, h.radial_mm * 1e-3, 1e-12);
        EXPECT_NEAR(limits.longitudinal.value, h.longitudinal_mm * 1e-3, 1e-12);
        // A tolerance equal to its bound is refused with the bound's text.
        const ToleranceEntry small = in_mm(1e-3);
        const ToleranceEntry radial{limits.radial.value, limits.radial.value * 1e3, "mm"};
        const ToleranceEntry longitudinal{limits.longitudinal.value, limits.longitudinal.value * 1e3, "mm"};
        EXPECT_EQ(tolerance_refusal(limits, small, radial).value_or(""), h.radial_refusal);
        EXPECT_EQ(tolerance_refusal(limits, longitudinal, small).value_or(""), h.longitudinal_refusal);
        EXPECT_FALSE(tolerance_refusal(limits, in_mm(h.longitudinal_mm * 0.999), in_mm(h.radial_mm * 0.999)));
    }
    // The bound in the unit the user gave the tolerance in.
    const ToleranceLimits corrugated = tolerance_limits(horns()[0].modules);
    EXPECT_EQ(tolerance_refusal(corrugated, in_mm(0.1), {0.02, 2, "cm"}).value_or(""),
              "The radial_tolerance 2 cm is not below the horn's narrowest wall radius, 0.95 cm: a perturbed radius "
              "could reach zero or less.");
    // No horn: nothing bounds either tolerance.
    const ToleranceLimits none = tolerance_limits(InteriorMesh());
    EXPECT_FALSE(none.radial.bounded());
    EXPECT_FALSE(none.longitudinal.bounded());
}

// The pieces (between two junctions) and stubs that the modules had and a drawn sample has no more.
double piece(const InteriorMesh& m, int j)
{
    const int n = m.modules();
    return (j >= 1 ? m(6, j) : 0.0) + (j < n ? m(5, j + 1) : 0.0);
}
bool piece_lost(const InteriorMesh& nominal, const InteriorMesh& drawn)
{
    for (int j = 0; j <= nominal.modules(); ++j)
        if (piece(nominal, j) > 0 && !(piece(drawn, j) > 0))
            return true;
    for (int j = 1; j <= nominal.modules(); ++j)
        if (nominal(4, j) > 0 && !(drawn(4, j) > 0))
            return true;
    return false;
}

// What 400 perturbations of one random sequence make of the modules: how many the mesh checks
// refuse and how many lose a piece.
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
    Draws d;
    for (int i = 0; i < 400; ++i) {
        InteriorMesh drawn = modules;
        SECTION_TOLERANCE copy = block;
        MESH_ADD_TOLERANCES(drawn, copy);
        d.lost += piece_lost(modules, drawn) ? 1 : 0;
        InteriorMesh finished = modules;
        d.refused += finish_interior_mesh(finished, &block) ? 1 : 0;
    }
    return d;
}

// A study samples its horn through the mesh routine's own steps (finish_interior_mesh with the
// study's perturbation): below the limits every sample passes the checks and keeps every piece, and
// the study writes its statistics; at or past them the study is refused before it meshes or
// analyses anything. Past them by a fifth, some draws of the sequence do refuse or lose a piece:
// the limits are those the checks set, not merely safe ones.
TEST(ToleranceLimits, EveryPerturbedMeshOfAStudyPassesTheChecksOrTheStudyIsRefused)
{
    for (const Horn& h : horns()) {
        const ToleranceLimits limits = tolerance_limits(h.modules);
        for (const bool radial : {true, false}) {
            for (const double factor : {0.5, 0.99, 1.0, 1.2, 3.0}) {
                const double bound = radial ? limits.radial.value : limits.longitudinal.value;
                const double t = factor * bound,
                             other = 1e-3 * (radial ? limits.longitudinal.value : limits.radial.value);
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
                        SECTION_TOLERANCE copy = *perturbation;
                        MESH_ADD_TOLERANCES(drawn, copy);
                        lost += piece_lost(h.modules, drawn) ? 1 : 0;
                    }
                    m = h.modules;
                    const bool fault = finish_interior_mesh(m, perturbation).has_value();
                    refused += fault ? 1 : 0;
                    return fault ? 1 : 0;
                };
                const HornAnalysis analyse = [&](const InteriorMesh& m, HornFigures& f) {
                    ++analyses;
                    unchecked += interior_mesh_error(m) ? 1 : 0;
                    f.return_loss = {30};
                    f.cross_polar = {-40};
                    f.directivity = {20};
                    return 0;
                };
                int status = -1;
                HORN_TOLERANCE_STUDY(record, limits, sampler, analyse, " 15 GHz,", status);
                if (factor < 1.0) {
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

// The GUI's dialog takes its limits from the horn it draws: a staircase outline gives the limits of
// the mesh it is the outline of; a sloping wall bounds the radius alone.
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
    EXPECT_NEAR(drawn.longitudinal.value, meshed.longitudinal.value, 1e-12);
    EXPECT_EQ(drawn.longitudinal.what, meshed.longitudinal.what);

    HornExtent cone;
    cone.add(-0.1, 0.0095);
    cone.add(0.0, 0.025);
    const ToleranceLimits sloping = tolerance_limits(cone);
    EXPECT_NEAR(sloping.radial.value, 0.0095, 1e-12);
    EXPECT_FALSE(sloping.longitudinal.bounded());
    HornExtent guide;
    guide.add(-0.07, 0.01);
    guide.add(0.0, 0.01);
    EXPECT_NEAR(tolerance_limits(guide).longitudinal.value, 0.07, 1e-12);
}

}  // namespace
}  // namespace zoral
