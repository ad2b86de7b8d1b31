// get_modes_aperture_plane_test.cpp — zoral-analysis on horns whose last junction lies in the
// aperture plane, the outside solved with the inside: each is the limit of the same horn with a
// guide after that junction shrinking to nothing, its figures settle as the exterior segmentation is
// refined, one thread and eight give the same report, a step widening there (its ring in the plane
// of the front face) is the narrower guide with that face, and a step of no height is the straight
// guide. The neighbours: a narrowing step, a slot opening in the plane, the outside off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "get_modes_support.h"

namespace {

using get_modes_test::run_commands;
using zoral_test::BeamFigures;

// The last section of a horn after its feed: a class and its attributes, "{d}" standing for the
// length in mm of the guide after its junction.
struct Piece {
    const char* kind;
    const char* attributes;
};

constexpr Piece kWidensTo10_2 = {"section_step",
                                 "input_radius : 10 mm, output_radius : 10.2 mm, l1 : 5 mm, l2 : {d} mm"};
constexpr Piece kWidensTo13 = {"section_step", "input_radius : 10 mm, output_radius : 13 mm, l1 : 5 mm, l2 : {d} mm"};
constexpr Piece kNarrowsTo10 = {"section_step",
                                "input_radius : 10.2 mm, output_radius : 10 mm, l1 : 5 mm, l2 : {d} mm"};
// A 10 mm guide whose last row widens to 12 mm over a slot 5 mm deep from 10 to 12 mm: the slot's
// mouth fills the ring of the step.
constexpr Piece kSlotOpens = {"corrugation_list", "length_unit : mm, corrugations : table(10 10 12 5 5 {d} 1 1 1)"};
constexpr Piece kGuide10 = {"circular_waveguide_section", "radius : 10 mm, length : 5 mm"};
constexpr Piece kNoHeight = {"section_step", "input_radius : 10 mm, output_radius : 10 mm, l1 : 5 mm, l2 : {d} mm"};

// 13 and 15 GHz, and the outer wall: a front face in the aperture plane out to 16 mm, then 40 mm back.
const std::string kShared =
    "command object f create frequency\n"
    "command object f set ( frequency_list : sequence(13 GHz, 15 GHz) )\n"
    "command object outside create piecewise_linear_exterior\n"
    "command object outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 16 -40 16) )\n";

// The analysis `name` of a copper horn: a 20 mm feed of feed_mm radius, then the piece with d_mm of
// guide after its junction, with its outside solved or not at the given segmentation accuracy.
std::string analysis(const std::string& name, const std::string& feed_mm, const Piece& piece, const std::string& d_mm,
                     bool outside, const std::string& accuracy = "15")
{
    const std::string attributes = std::regex_replace(piece.attributes, std::regex("\\{d\\}"), d_mm);
    return "command object " + name + "_feed create circular_waveguide_section\n" + "command object " + name +
           "_feed set ( radius : " + feed_mm + " mm, length : 20 mm, conductivity : 5.8e7 S/m )\n" + "command object " +
           name + "_last create " + piece.kind + "\n" + "command object " + name + "_last set ( " + attributes +
           ", conductivity : 5.8e7 S/m )\n" + "command object " + name + "_horn create combined_horn_section\n" +
           "command object " + name + "_horn set ( horn_sections : sequence(ref(" + name + "_feed), ref(" + name +
           "_last)), horn_exterior : ref(outside) )\n" + "command object " + name +
           " create corrugated_horn_mode_matching\n" + "command object " + name +
           " set ( frequency : ref(f), horn : ref(" + name + "_horn), exterior_analysis : " + (outside ? "on" : "off") +
           ", exterior_segmentation_accuracy : " + accuracy + ", detailed_analysis_data : off, output_file_name : \"" +
           name + ".edi\" )\n" + "command object " + name + " get_modes\n";
}

// What the analyses reported, in the out file from the first analysis's message to the end of the
// tasks: outlines, return losses with and without the outside, reflection coefficients, beam
// parameters and beam widths; each task's start is told without its clock.
std::string report(const get_modes_test::Run& r)
{
    const std::size_t from = r.out.find("  *** Message    :  Get_modes message received");
    const std::size_t to = r.out.find(" ----- END OF TASKS");
    if (from == std::string::npos || to == std::string::npos || to < from)
        return r.screen + r.out;
    static const std::regex started("Started at [^\n]*");
    return std::regex_replace(r.out.substr(from, to - from), started, "Started at *");
}

// The analyses of a command file, run on one thread and on eight: the same report on both.
std::vector<std::vector<BeamFigures>> figures_on_one_and_eight_threads(const std::string& commands,
                                                                       std::size_t analyses)
{
    const zoral_test::ScratchDir one("zoral_aperture_plane_1_"), eight("zoral_aperture_plane_8_");
    const get_modes_test::Run r1 = run_commands(one, commands, 1);
    const get_modes_test::Run r8 = run_commands(eight, commands, 8);
    EXPECT_EQ(r1.exit_status, 0) << r1.screen;
    EXPECT_EQ(r8.exit_status, 0) << r8.screen;
    EXPECT_EQ(zoral_test::error_reports(r1.screen), "") << r1.screen;
    EXPECT_EQ(report(r1), report(r8));
    const std::vector<std::vector<BeamFigures>> figures = zoral_test::beam_figures(r1.out);
    EXPECT_EQ(figures.size(), analyses) << r1.out;
    for (const std::vector<BeamFigures>& f : figures)
        EXPECT_EQ(f.size(), 2u) << r1.out;
    return figures;
}

// Printed with three decimals, figures of one horn agree to the last of them.
constexpr double kPrinted = 1.5e-3;

// How far two analyses' figures of each frequency lie apart, figure by figure, the largest over
// the frequencies.
BeamFigures apart(const std::vector<BeamFigures>& a, const std::vector<BeamFigures>& b)
{
    BeamFigures d{0, 0, 0};
    for (std::size_t f = 0; f < std::min(a.size(), b.size()); ++f) {
        d.return_loss = std::max(d.return_loss, std::abs(a[f].return_loss - b[f].return_loss));
        d.directivity = std::max(d.directivity, std::abs(a[f].directivity - b[f].directivity));
        d.cross_polar = std::max(d.cross_polar, std::abs(a[f].cross_polar - b[f].cross_polar));
    }
    return d;
}

struct PlaneRow {
    const char* name;
    const char* feed_mm;
    Piece piece;
    bool outside;
};

constexpr PlaneRow kPlaneRows[] = {
    {"a step widening to 10.2 mm, outside", "10", kWidensTo10_2, true},
    {"a step widening to 13 mm, outside", "10", kWidensTo13, true},
    {"a step narrowing to 10 mm, outside", "10.2", kNarrowsTo10, true},
    {"a slot opening in the aperture plane, outside", "10", kSlotOpens, true},
    {"a step widening to 10.2 mm, outside off", "10", kWidensTo10_2, false},
};

// The guide after the last junction shrinks from 0.1 mm to 0.1 um, its junction nearing the plane
// where the outside is joined: the figures tend to those of the junction in that plane, no farther
// from them as the guide shrinks, and at 0.1 um (a thousandth of the shortest evanescent decay
// length of any mode kept) within a hundredth of a dB.
TEST(GetModesAperturePlane, AJunctionInThePlaneIsTheLimitOfTheGuideAfterItShrinkingToNothing)
{
    const std::vector<std::string> lengths = {"0.1", "0.01", "0.001", "0.0001"};
    for (const PlaneRow& row : kPlaneRows) {
        SCOPED_TRACE(row.name);
        std::string commands = kShared + analysis("plane", row.feed_mm, row.piece, "0", row.outside);
        for (std::size_t i = 0; i < lengths.size(); ++i)
            commands += analysis("after" + std::to_string(i), row.feed_mm, row.piece, lengths[i], row.outside);
        const std::vector<std::vector<BeamFigures>> figures =
            figures_on_one_and_eight_threads(commands, lengths.size() + 1);
        if (figures.size() != lengths.size() + 1)
            continue;
        BeamFigures before = apart(figures[1], figures[0]);
        for (std::size_t i = 1; i < lengths.size(); ++i) {
            SCOPED_TRACE("after " + lengths[i] + " mm");
            const BeamFigures now = apart(figures[i + 1], figures[0]);
            EXPECT_LE(now.return_loss, before.return_loss + kPrinted);
            EXPECT_LE(now.directivity, before.directivity + kPrinted);
            EXPECT_LE(now.cross_polar, before.cross_polar + kPrinted);
            before = now;
        }
        EXPECT_LE(before.return_loss, 0.02);
        EXPECT_LE(before.directivity, 0.002);
        EXPECT_LE(before.cross_polar, 0.01);
    }
}

// The junction in the aperture plane with the exterior segmentation refined from 30 to 60 to 120:
// the figures settle, each step moving them by less than the method of moments' own refinement of
// an open guide does at these accuracies, never by dBs.
TEST(GetModesAperturePlane, FiguresSettleAsTheExteriorSegmentationIsRefined)
{
    const std::vector<std::string> accuracies = {"30", "60", "120"};
    for (const PlaneRow& row : kPlaneRows) {
        if (!row.outside)
            continue;
        SCOPED_TRACE(row.name);
        std::string commands = kShared;
        for (std::size_t i = 0; i < accuracies.size(); ++i)
            commands += analysis("at" + accuracies[i], row.feed_mm, row.piece, "0", true, accuracies[i]);
        const zoral_test::ScratchDir dir("zoral_aperture_plane_accuracy_");
        const get_modes_test::Run r = run_commands(dir, commands);
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(zoral_test::error_reports(r.screen), "") << r.screen;
        const std::vector<std::vector<BeamFigures>> figures = zoral_test::beam_figures(r.out);
        ASSERT_EQ(figures.size(), accuracies.size()) << r.out;
        for (std::size_t i = 1; i < accuracies.size(); ++i) {
            SCOPED_TRACE("from " + accuracies[i - 1] + " to " + accuracies[i]);
            const BeamFigures step = apart(figures[i], figures[i - 1]);
            EXPECT_LT(step.return_loss, 0.5);
            EXPECT_LT(step.directivity, 0.05);
            EXPECT_LT(step.cross_polar, 0.2);
        }
    }
}

// A step widening in the aperture plane, whose front face starts at its rim in the same plane, is
// the narrower guide with a face reaching over the step's ring: the same metal. At a segmentation
// that resolves the ring, the two analyses agree to what their different modes and elements leave.
TEST(GetModesAperturePlane, AStepWideningInThePlaneIsTheNarrowerGuideWithTheWiderFace)
{
    for (const Piece& step : {kWidensTo10_2, kWidensTo13}) {
        SCOPED_TRACE(step.attributes);
        const zoral_test::ScratchDir dir("zoral_aperture_plane_face_");
        const get_modes_test::Run r = run_commands(dir, kShared + analysis("step", "10", step, "0", true, "60") +
                                                            analysis("guide", "10", kGuide10, "0", true, "60"));
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(zoral_test::error_reports(r.screen), "") << r.screen;
        const std::vector<std::vector<BeamFigures>> figures = zoral_test::beam_figures(r.out);
        ASSERT_EQ(figures.size(), 2u) << r.out;
        const BeamFigures d = apart(figures[0], figures[1]);
        EXPECT_LT(d.return_loss, 0.3);
        EXPECT_LT(d.directivity, 0.05);
        EXPECT_LT(d.cross_polar, 0.2);
    }
}

// A step of no height in the aperture plane is no junction: the horn is the straight guide, and its
// report is the guide's, figure for figure, with the outside solved and without.
TEST(GetModesAperturePlane, AStepOfNoHeightInThePlaneIsTheStraightGuide)
{
    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside ? "outside" : "outside off");
        const zoral_test::ScratchDir step_dir("zoral_aperture_plane_flat_"), guide_dir("zoral_aperture_plane_guide_");
        const get_modes_test::Run step = run_commands(step_dir, kShared + analysis("h", "10", kNoHeight, "0", outside));
        const get_modes_test::Run guide =
            run_commands(guide_dir, kShared + analysis("h", "10", kGuide10, "0", outside));
        ASSERT_EQ(step.exit_status, 0) << step.screen;
        ASSERT_EQ(guide.exit_status, 0) << guide.screen;
        EXPECT_EQ(zoral_test::beam_figures(step.out).size(), 1u) << step.out;
        EXPECT_EQ(report(step), report(guide));
    }
}

}  // namespace
