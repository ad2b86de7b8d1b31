// Junctions that meet at one plane, analysed: a lossless horn whose interior has pieces of guide
// without length, or shorter than a millionth of their radius, reflects no more than it is fed,
// conserves the power it is fed and scatters as the same horn without those pieces; a longer piece
// tends to that plane as it shrinks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/interior_mesh.h"
#include "class/horn_section/section_geometry.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "mesh_builder.h"
#include "util/constants.h"

namespace {

using namespace zoral;
using zoral::test::mesh_of;

// A wall that does not lose: the power the input guide's TE11 carries in leaves by reflection or
// through the aperture guide.
constexpr double kLossless = 1e30;

// The core's lines are not looked at here.
struct QuietShell {
    MmShellLink saved = mm_core().shell;
    QuietShell()
    {
        MmShellLink& s = mm_core().shell;
        s.progress = [](const std::string&) {};
        s.write_out = [](const std::string&) {};
        s.break_requested = [] { return false; };
    }
    ~QuietShell() { mm_core().shell = saved; }
};

// TE11 at 15 GHz through a finished mesh: its reflection coefficient and the power transmitted to
// the aperture guide's propagating modes, or the status of a failed run.
struct Scattering {
    int status = -1;
    std::complex<double> gamma;
    double transmitted = 0;
};

Scattering scatter(const InteriorMesh& finished, int modes = 12)
{
    const QuietShell quiet;
    const HORN_INTERIOR_MESH mesh = mesh_from_columns(finished.data(), finished.modules());
    COR_HORN_MM_RUN run;
    run.mode_m = 1;
    run.mode_type = 2;  // TE
    run.n_modes = modes;
    run.aperture_radius = mesh.back().output_radius;
    Scattering s;
    SCAT_MATRIX_INIT(0, run, 1, static_cast<int>(mesh.size()), mesh, s.status);
    if (s.status != 0)
        return s;
    SCAT_MATRIX(0, run, 1, "15.000 GHz", std::to_string(mesh.size()), 2 * pi * 15e9 / c0, static_cast<int>(mesh.size()),
                mesh, nullptr, s.status, nullptr, true);
    s.gamma = run.refl_coef[0];
    s.transmitted = run.radiated_power[0];
    return s;
}

InteriorMesh finished(InteriorMesh m)
{
    const std::optional<std::string> error = finish_interior_mesh(m, nullptr);
    EXPECT_FALSE(error) << *error;
    return m;
}

// Module rows: input radius, stub radius, output radius, stub length, lengths before and after the
// junction, three fillings, wall.
zoral::test::Module step(double r1, double r3, double before, double after)
{
    return {r1, 0, r3, 0, before, after, 1, 1, 1, kLossless};
}

TEST(JunctionPlanes, PiecesOfNoLengthConservePowerAndScatterAsTheHornWithoutThem)
{
    struct Case {
        const char* name;
        InteriorMesh with_pieces;  // steps meeting at one plane
        InteriorMesh without;      // the same horn, its pieces of no length left out
    };
    const Case cases[] = {
        {"one piece between a step out and a step in",
         mesh_of({step(0.0095, 0.0095, 0.02, 0), step(0.0095, 0.015, 0, 0), step(0.015, 0.010, 0, 0.02)}),
         mesh_of({step(0.0095, 0.0095, 0.02, 0), step(0.0095, 0.010, 0, 0.02)})},
        {"several consecutive pieces",
         mesh_of({step(0.0095, 0.015, 0.02, 0), step(0.015, 0.010, 0, 0), step(0.010, 0.016, 0, 0),
                  step(0.016, 0.011, 0, 0.02)}),
         mesh_of({step(0.0095, 0.011, 0.02, 0.02)})},
        {"at the throat", mesh_of({step(0.0095, 0.015, 0, 0), step(0.015, 0.011, 0, 0.02)}),
         mesh_of({step(0.0095, 0.011, 0, 0.02)})},
        {"at the aperture", mesh_of({step(0.0095, 0.016, 0.02, 0), step(0.016, 0.012, 0, 0)}),
         mesh_of({step(0.0095, 0.012, 0.02, 0)})},
        {"a corrugated wall whose slots have no width",
         mesh_of({step(0.0095, 0.0095, 0.02, 0), step(0.0095, 0.015, 0, 0), step(0.015, 0.010, 0, 0.003),
                  step(0.010, 0.016, 0, 0), step(0.016, 0.011, 0, 0.003)}),
         mesh_of({step(0.0095, 0.010, 0.02, 0.003), step(0.010, 0.011, 0, 0.003)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scattering joined = scatter(finished(c.with_pieces));
        ASSERT_EQ(joined.status, 0);
        EXPECT_LE(std::abs(joined.gamma), 1.0);
        // Only TE11 propagates in the 9.5 mm input guide at 15 GHz.
        EXPECT_NEAR(std::norm(joined.gamma) + joined.transmitted, 1.0, 1e-9);
        const Scattering plain = scatter(finished(c.without));
        ASSERT_EQ(plain.status, 0);
        EXPECT_NEAR(std::abs(joined.gamma - plain.gamma), 0.0, 1e-12);
        EXPECT_NEAR(joined.transmitted, plain.transmitted, 1e-12);
    }
}

// A plane narrower than the guides on both sides is a thin iris, which stays: it is lossless and
// reciprocal as any junction, and the limit of an iris whose thickness goes to zero.
TEST(JunctionPlanes, AThinIrisIsTheLimitOfAThinningRidge)
{
    const Scattering iris = scatter(finished(mesh_of({step(0.012, 0.010, 0.02, 0), step(0.010, 0.013, 0, 0.02)})));
    ASSERT_EQ(iris.status, 0);
    EXPECT_LE(std::abs(iris.gamma), 1.0);
    EXPECT_NEAR(std::norm(iris.gamma) + iris.transmitted, 1.0, 1e-9);
    const Scattering ridge = scatter(finished(mesh_of({step(0.012, 0.010, 0.02, 1e-9), step(0.010, 0.013, 0, 0.02)})));
    ASSERT_EQ(ridge.status, 0);
    EXPECT_NEAR(std::abs(iris.gamma - ridge.gamma), 0.0, 1e-6 * std::abs(iris.gamma));
}

// A piece of guide shorter than a millionth of its radius between a step out and a step in is no
// piece: the horn with it is the joined horn (its length kept in the guide after the plane) to the
// last bit, lossless and passive. Above that floor the piece is analysed, the lossless horn still
// conserves power to rounding, and the reflection tends to the joined plane's as the piece
// shrinks: tenfold per decade of length while the piece's modes still decay across it, then within
// the truncation error of the mode set, which shrinks as the modes grow.
TEST(JunctionPlanes, APieceBelowTheFloorIsThePlaneAndAboveItTendsToIt)
{
    constexpr double b = 0.015;  // the piece's radius
    const auto with_piece = [](double d) {
        return mesh_of({step(0.0095, 0.0095, 0.02, 0), step(0.0095, b, 0, d), step(b, 0.010, 0, 0.02)});
    };
    const auto joined = [](double d) {
        return mesh_of({step(0.0095, 0.0095, 0.02, 0), step(0.0095, 0.010, 0, 0.02 + d)});
    };
    for (const double d : {0.0, 1e-18, 1e-12 * b, 0.99 * kOnePlaneFraction * b}) {
        SCOPED_TRACE(d);
        const InteriorMesh mesh = finished(with_piece(d));
        EXPECT_EQ(mesh, finished(joined(d)));
        const Scattering s = scatter(mesh), plain = scatter(finished(joined(d)));
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.gamma, plain.gamma);
        EXPECT_NEAR(std::norm(s.gamma) + s.transmitted, 1.0, 1e-12);
    }

    // Above the floor: the difference from the joined plane at each length, for a mode set.
    const auto departure = [&](double d, int modes) {
        const Scattering s = scatter(finished(with_piece(d)), modes);
        const Scattering plain = scatter(finished(joined(0)), modes);
        EXPECT_EQ(s.status, 0);
        EXPECT_NEAR(std::norm(s.gamma) + s.transmitted, 1.0, 1e-9) << d / b << " of the radius, " << modes;
        return std::abs(s.gamma - plain.gamma);
    };
    const double above = 1.1 * kOnePlaneFraction * b;
    ASSERT_EQ(finished(with_piece(above)).modules(), 2);  // the step in stays: the piece is analysed
    double previous = departure(1e-2 * b, 100);
    for (const double d : {1e-3 * b, 1e-4 * b}) {
        const double now = departure(d, 100);
        EXPECT_LT(now, previous / 5) << d / b << " of the radius";
        previous = now;
    }
    for (const double d : {1e-5 * b, 3e-6 * b, above})
        EXPECT_LT(departure(d, 100), previous) << d / b << " of the radius";
    const double few = departure(above, 12), more = departure(above, 40), many = departure(above, 100);
    EXPECT_LT(more, few / 2);
    EXPECT_LT(many, more / 2);
}

// The example horn (examples/horn_analysis.kmd) as its kinds make it: a 20 mm feed, a six-slot
// variable-depth converter on a 9.5 to 10.5 mm taper and a 30-slot flare out to 25 mm. Its only
// plane of two modules is the feed's end at the first slot's step, a guide without a junction
// beside one junction: nothing is joined, and the mesh the analysis gets is what merging alone
// makes of it.
TEST(JunctionPlanes, TheExampleHornHasNothingToJoin)
{
    const SectionMedium copper{1.0, 5.8e7};
    const auto linear = [](double from, double to, double length, const std::vector<double>& z) {
        std::vector<double> r;
        for (const double at : z)
            r.push_back(from + (to - from) * at / length);
        return r;
    };
    ModeConverter converter;
    converter.design_frequency = converter.output_frequency = 15e9;
    converter.slots = converter.converter_slots = 6;
    InteriorMesh horn = waveguide_mesh(0.0095, 0.02, copper);
    const InteriorMesh slots =
        mode_converter_mesh(0.02, 0.8, linear(0.0095, 0.0105, 0.02, slot_positions(0.02, 6)), converter, copper);
    const InteriorMesh flare = corrugated_mesh(0.1, 0.8, linear(0.0105, 0.025, 0.1, slot_positions(0.1, 30)),
                                               single_depth_depths(30, 0.0059, 0.0053, {}), copper);
    for (const InteriorMesh* part : {&slots, &flare})
        for (int j = 1; j <= part->modules(); ++j)
            horn.append_column(part->column(j));

    InteriorMesh joined = horn;
    ASSERT_TRUE(MESH_JOIN_COINCIDENT_JUNCTIONS(joined));
    EXPECT_EQ(joined, horn);
    InteriorMesh finished = horn, merged = horn;
    ASSERT_FALSE(finish_interior_mesh(finished, nullptr));
    ASSERT_TRUE(MESH_DIELECTRIC_INTERFACES(merged));
    ASSERT_TRUE(MESH_MERGE_UNIFORM(merged));
    EXPECT_EQ(finished, merged);
    EXPECT_EQ(finished.modules(), 72);  // the feed merged into the first slot: 2 x 6 + 2 x 30 modules
}

}  // namespace
