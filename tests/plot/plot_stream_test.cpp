// plot_stream_test.cpp — the plot record and its text and DXF forms, the palettes and colour scale,
// the channel batching of the primitives, the wall-current factors and faces against the TE11
// wall current, and the backward cascade of the field inside the horn against pure propagation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/report/reply_port.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/plot_output.h"
#include "framework/name_aliases.h"
#include "plot_capture.h"

namespace zoral {
namespace {

// Prints bytes in memory order, in groups of four, so that each group is one 32-bit field. The
// float 1.0, 3F800000 as a number, appears as 0000803F with the low byte first.
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += digits[(static_cast<unsigned char>(bytes[i]) >> 4) & 15];
        out += digits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return out;
}

// Six numbers of 14 columns and two integers of four give 6 * 14 + 2 * 4 = 92. The second check
// repeats the width with a negative coordinate and a two-digit code, which must use up padding and
// not widen the line.
TEST(PlotRecord, DataLineHasFixedColumns)
{
    EXPECT_EQ(PLOT_DATA_LINE({1, 2, 3}, {1, 0, 0}, 3, 0),
              "  0.100000E+01  0.200000E+01  0.300000E+01  0.100000E+01  0.000000E+00  0.000000E+00   3   0");
    EXPECT_EQ(PLOT_DATA_LINE({-12.5, 0, 0.001}, {0.5f, 0.25f, 1}, 33, 1).size(), 92u);
}

// Pins the binary layout that the reader of the channel depends on: eight fields of four bytes,
// namely position, colour, code and flag, 32 bytes per record.
TEST(PlotRecord, TwoPointPolylineBytesOnTheChannel)
{
    ChannelCapture channel;
    plot_output_state().colour_index = 12;
    int st = 0;
    POINT_3D_PLOT({0, 0, 0}, 3, "", "", st);
    // The caller ends the line with code 1, yet the second record carries 02000000: an end code is
    // sent as a middle code.
    POINT_3D_PLOT({1, 0, 0}, 1, "", "", st);
    EXPECT_EQ(hex(channel.flushed()),
              "00000000 00000000 00000000 0000803F 00000000 00000000 03000000 00000000 "
              "0000803F 00000000 00000000 0000803F 00000000 00000000 02000000 00000000");
}

// The code matters besides the index, since lines (2, 3) and faces (32, 33) take their colours
// from different palettes: index 0 is black for a line and dark grey for a face.
struct ColourCase {
    const char* what;
    int index, code;
    std::array<float, 3> rgb;
    int flag;
};
// Covers both ends of the index range. Past the palette the last entry is used, white for lines
// and grey for faces, and a negative face index keeps its see-through flag even then. Index -100
// is the user colour and not a see-through one.
constexpr ColourCase kColours[] = {
    {"line index 0 is black, drawn as a black line", 0, 2, {0, 0, 0}, 2},
    {"line index 6 is grey", 6, 3, {0.5f, 0.5f, 0.5f}, 0},
    {"negative face index is see-through", -5, 33, {0.5f, 0.2f, 0.5f}, 1},
    {"face index 0 is dark grey", 0, 32, {0.1f, 0.1f, 0.1f}, 0},
    {"user colour", -100, 33, {0, 0, 0}, 0},
    {"an index past the palette takes its last entry", 40, 2, {1, 1, 1}, 0},
    {"a negative index past the palette too", -40, 33, {0.5f, 0.5f, 0.5f}, 1},
};

TEST(PlotRecord, ColourIndexGivesPaletteEntryAndFlag)
{
    for (const ColourCase& c : kColours) {
        SCOPED_TRACE(c.what);
        const PlotColour got = plot_colour(c.index, c.code);
        EXPECT_EQ(got.rgb, c.rgb);
        EXPECT_EQ(got.flag, c.flag);
    }
    // Indices that are negative or beyond the table give 0, and so do some within it, such as 1
    // and 15.
    EXPECT_EQ(dxf_colour_number(1), 0);
    EXPECT_EQ(dxf_colour_number(3), 3);
    EXPECT_EQ(dxf_colour_number(15), 0);
    EXPECT_EQ(dxf_colour_number(-5), 0);
    EXPECT_EQ(dxf_colour_number(99), 0);
}

// The scale has four equal spans between its five colours, and within a span one component changes
// linearly. At 0.125, half way from blue to cyan, green is 0.5; at 0.875, half way from yellow to
// red, it is 0.5 again on its way down.
TEST(PlotColourScale, BlueCyanGreenYellowRed)
{
    struct Case {
        float value;
        std::array<float, 3> rgb;
    };
    // Values outside the range take the colour of the nearer end. NaN compares false with
    // everything and must still give a definite colour, the blue of the lower end.
    const Case cases[] = {{0.0f, {0, 0, 1}},  {0.125f, {0, 0.5f, 1}}, {0.25f, {0, 1, 1}}, {0.5f, {0, 1, 0}},
                          {0.75f, {1, 1, 0}}, {0.875f, {1, 0.5f, 0}}, {1.0f, {1, 0, 0}},  {7.0f, {1, 0, 0}},
                          {-3.0f, {0, 0, 1}}, {-INFINITY, {0, 0, 1}}, {NAN, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(plot_colour_scale(c.value, 0, 1), c.rgb);
    }
    // With equal limits the span is zero and cannot be divided by, so the lower colour is returned
    // whatever the value; the same holds for limits given in the wrong order.
    EXPECT_EQ(plot_colour_scale(5, 2, 2), (std::array<float, 3>{0, 0, 1}));   // constant field
    EXPECT_EQ(plot_colour_scale(5, 3, -1), (std::array<float, 3>{0, 0, 1}));  // not reversed
}

// Tests both sides of each block limit. 781 faces, 4 * 781 = 3124 records, still go out in one
// write and one face more needs a second; for point sets the step lies between 312 and 313
// records.
TEST(PlotPrimitives, FacesAndPointsTravelInBlocks)
{
    struct Case {
        int faces, points;
        long long writes;
    };
    for (const Case c : {Case{781, 0, 1}, Case{782, 0, 2}, Case{0, 312, 1}, Case{0, 313, 2}}) {
        SCOPED_TRACE(std::to_string(c.faces) + " faces, " + std::to_string(c.points) + " points");
        ChannelCapture channel;
        int st = 0;
        if (c.faces > 0) {
            std::vector<Vec3> corners(4 * static_cast<std::size_t>(c.faces), Vec3{1, 2, 3});
            OGL_3DFACES_PLOT(corners, st);
        } else {
            std::vector<Vec3> points(static_cast<std::size_t>(c.points), Vec3{1, 2, 3});
            std::vector<int> codes(points.size(), 2);
            // A line has to open with code 3; the remaining points continue it with code 2.
            codes[0] = 3;
            POINTS_3D_PLOT(points, codes, st);
        }
        EXPECT_EQ(st, 0);
        EXPECT_EQ(plot_counters().channel_writes, c.writes);
        // The split into blocks must neither lose nor repeat a record at the boundary.
        EXPECT_EQ(channel.records().size(), static_cast<std::size_t>(4 * c.faces + c.points));
    }
}

TEST(PlotPrimitives, PointSetCodesAndColours)
{
    ChannelCapture channel;
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    int st = 0;
    plot_output_state().colour_index = 0;
    // The closing code 1 arrives as 2, so the first set reads 3, 2, 2, 2.
    POINTS_3D_PLOT(points, {3, 2, 2, 1}, st);
    PLOT_LINE_CODES_ALT();
    // A reference, so the codes read from it are those in force after the switch to the
    // alternative line codes; they reach the channel as 13 and 12.
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    points = {{0, 0, 0}, {1, 0, 0}};
    POINTS_3D_PLOT(points, {s.first_code, s.last_code}, st);
    const std::vector<PlotRecord> r = channel.records();
    ASSERT_EQ(r.size(), 6u);
    const int codes[] = {3, 2, 2, 2, 13, 12};
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].code, codes[i]);
        EXPECT_EQ(r[i].flag, 2);  // colour index 0 on lines: black, flag 2
        EXPECT_EQ(r[i].red, 0.0f);
    }
}

// The points come in pairs, one from each side of the strip, and a face joins two neighbouring
// pairs. Six points are three pairs and so two faces, 2 * 4 = 8 records.
TEST(PlotPrimitives, StripMakesFacesBetweenPointPairs)
{
    ChannelCapture channel;
    std::vector<Vec3f> points;
    for (int i = 1; i <= 6; ++i)
        points.push_back({static_cast<float>(i), 0, 0});
    std::vector<std::array<float, 3>> colours(6, {0, 1, 0});
    int st = 0;
    OGL_3D_COLOR_STRIP_PLOT(points, colours, st);
    const std::vector<PlotRecord> r = channel.records();
    ASSERT_EQ(r.size(), 8u);
    // The second pair is taken in reverse, 1 2 4 3 and not 1 2 3 4, as the outline would cross
    // itself otherwise. The pair 3, 4 is shared by both faces.
    const float order[] = {1, 2, 4, 3, 3, 4, 6, 5};
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].x, order[i]);
        EXPECT_EQ(r[i].code, i % 4 == 0 ? 33 : 32);
        EXPECT_EQ(r[i].green, 1.0f);
        EXPECT_EQ(r[i].flag, 0);
    }
}

// The record holds the plot system as seen from the object, so to_plot subtracts the origin and
// projects on the axes. The point (0, 1, 0) lies along a1 and becomes (1, 0, 0).
TEST(PlotFrame, PointsGoThroughThePlotSystem)
{
    ChannelCapture channel;
    D3_PLOT_RECORD plot;
    plot.a1 = {0, 1, 0};  // the plot system turned by 90 degrees about z
    plot.a2 = {-1, 0, 0};
    plot_output_state().current = &plot;
    EXPECT_EQ(to_plot({0, 1, 0}), (Vec3{1, 0, 0}));
    // The state points at this record, so changing its fields takes effect at the next to_plot
    // without setting it again.
    plot.a1 = {1, 0, 0};
    plot.a2 = {0, 1, 0};
    // The sign is the reverse of the shift: (0, 0, 0) - (0, 0, -1) = (0, 0, 1).
    plot.origin = {0, 0, -1};  // object system shifted by (0, 0, 1)
    EXPECT_EQ(to_plot({0, 0, 0}), (Vec3{0, 0, 1}));
}

// Draws three polylines, of two, two and one point, and reads the text back as pairs to see that
// each is opened and closed once and that no vertex stands outside one.
TEST(PlotDxf, PolylinesAreCompleteEntities)
{
    std::string file;
    PLOT_OUTPUT_STATE& s = plot_output_state();
    s = PLOT_OUTPUT_STATE{};
    s.file = &file;
    s.dxf_mode = true;
    int st = 0;
    // The comment is cut after 25 characters, and with no layer named so far the entity gets
    // "no_name".
    POINT_3D_PLOT({0, 0, 0}, 3, "", "a comment longer than twenty-five characters", st);
    POINT_3D_PLOT({1, 0, 0}, 1, "", "", st);
    POINT_3D_PLOT({0, 0, 0}, 3, "layer_a", "", st);
    POINT_3D_PLOT({0, 1, 0}, 2, "", "", st);
    POINT_3D_PLOT({0, 2, 0}, 3, "", "", st);  // a new line closes the open one
    // The third line has no successor to close it, so it is closed by hand before the state is
    // reset.
    dxf_close_polyline();
    s = PLOT_OUTPUT_STATE{};
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; at < file.size(); at = next + 1) {
        next = file.find('\n', at);
        lines.push_back(file.substr(at, next - at));
    }
    ASSERT_EQ(lines.size() % 2, 0u);
    EXPECT_EQ(lines[0], "999");
    EXPECT_EQ(lines[1], "a comment longer than twe");
    EXPECT_EQ(lines[5], "no_name");
    int polylines = 0, seqends = 0;
    // Follows the nesting while reading: a POLYLINE may only come while none is open, a VERTEX or
    // SEQEND only while one is.
    bool open = false;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].size(), 3u) << "group code of pair " << i / 2;
        if (lines[i] == "  0" && lines[i + 1] == "POLYLINE") {
            EXPECT_FALSE(open);
            open = true;
            ++polylines;
        }
        if (lines[i] == "  0" && lines[i + 1] == "VERTEX") {
            EXPECT_TRUE(open);
        }
        if (lines[i] == "  0" && lines[i + 1] == "SEQEND") {
            EXPECT_TRUE(open);
            open = false;
            ++seqends;
        }
        // The POLYLINE pair precedes its layer pair, so the counter already includes the entity
        // being read. The third polyline passes no name and keeps "layer_a" from the second.
        if (lines[i] == "  8") {  // before any name "no_name"; a name stays until the next one
            EXPECT_EQ(lines[i + 1], polylines <= 1 ? "no_name" : "layer_a");
        }
    }
    EXPECT_EQ(polylines, 3);
    EXPECT_EQ(seqends, 3);
}

// Samples angles round the whole guide. For linear polarisation the two factors follow the cosine
// and sine; for the circular ones their magnitude is 1 / sqrt(2) at any angle, because two equal
// components a quarter period apart add up to a constant.
TEST(WallCurrents, FactorsOfTheFundamentalMode)
{
    for (double phi = 0; phi < 6.3; phi += 0.4) {
        cplx ft, fphi;
        wall_current_factors(1, 0.0, phi, ft, fphi);  // linear_x
        EXPECT_NEAR(std::abs(ft - cplx(-std::cos(phi))), 0, 1e-15);
        EXPECT_NEAR(std::abs(fphi - cplx(std::sin(phi))), 0, 1e-15);
        for (int circular : {3, 4}) {
            wall_current_factors(circular, 0.0, phi, ft, fphi);
            EXPECT_NEAR(std::abs(ft), 1 / std::numbers::sqrt2, 1e-12);
            EXPECT_NEAR(std::abs(fphi), 1 / std::numbers::sqrt2, 1e-12);
        }
    }
}

// On the wall of a straight guide carrying TE11 (x polarised) the axial current follows H_phi,
// |J_z| = |a| |cos phi|, and the azimuthal current follows H_z, |J_phi| = |b| |sin phi|.
TEST(WallCurrents, StraightGuideGivesTheTE11WallCurrent)
{
    // Three points along the wall with equal radius and amplitudes, so the field does not change
    // along z. The amplitude 0.3 + 0.4i has magnitude 0.5, which makes the expected values simple.
    WallRegion r;
    r.rho = {0.01, 0.01, 0.01};
    r.z = {-0.03, -0.02, -0.01};
    r.a = {cplx(0.3, 0.4), cplx(0.3, 0.4), cplx(0.3, 0.4)};  // |a| = 0.5
    r.b = {cplx(0, 2), cplx(0, 2), cplx(0, 2)};              // |b| = 2
    const int m = 64;
    for (int component : {0, 1, 2, 3}) {
        std::vector<Vec3f> corners;
        std::vector<float> values;
        wall_current_faces(r, 0, m, 1, 0.0, component, corners, values);
        // One segment of the wall gives one ring of m faces, 4 * 64 = 256 corners, with a value
        // for each corner.
        ASSERT_EQ(corners.size(), 4u * m);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // The angle is recovered from the corner itself, so the check does not depend on the
            // order in which the faces are made.
            const double phi = std::atan2(corners[i][1], corners[i][0]);
            const double jz = 0.5 * std::abs(std::cos(phi)), jphi = 2.0 * std::abs(std::sin(phi));
            // Indexed by component: total, x, y and z. The azimuthal direction is (-sin phi, cos
            // phi), which splits J_phi into x and y. At phi = 90 degrees jz is 0 and jphi is 2, so
            // the four values are 2, 2, 0 and 0.
            const double expected[] = {std::hypot(jz, jphi), jphi * std::abs(std::sin(phi)),
                                       jphi * std::abs(std::cos(phi)), jz};
            ASSERT_NEAR(values[i], expected[component], 2e-6) << "component " << component << " phi " << phi;
        }
    }
    // A segment whose two points coincide has no direction: no faces, no NaN.
    r.z[1] = r.z[0];
    // New vectors, so that being empty means this call added nothing.
    std::vector<Vec3f> corners;
    std::vector<float> values;
    wall_current_faces(r, 0, m, 1, 0.0, 0, corners, values);
    EXPECT_TRUE(corners.empty());
}

// Modules that only delay the waves (no reflection, diagonal transmission) leave every forward
// amplitude at the magnitude of the exciting one and no backward wave anywhere.
TEST(FieldInHorn, JunctionAmplitudesOfPurePropagation)
{
    const int q = 3, n = 4;
    // Builds one module of q modes without reflection, s11 and s22 being zero. Mode i is delayed
    // by (i + 1) times the phase with magnitude 1, so no power is lost and no mode couples into
    // another.
    auto module = [&](double phase) {
        GSM_NODE g;
        g.p = g.r = q;
        g.s11.assign(q * q, 0.0);
        g.s22.assign(q * q, 0.0);
        g.s12.assign(q * q, 0.0);
        g.s21.assign(q * q, 0.0);
        for (int i = 0; i < q; ++i)
            g.s12[i + q * i] = g.s21[i + q * i] = std::polar(1.0, -phase * (i + 1));
        return g;
    };
    std::vector<GSM_NODE> modules, nodes;
    GSM_NODE cascade = module(0.0);
    for (int i = 1; i <= n; ++i) {
        modules.push_back(module(0.3 * i));
        // The input-side cascade of modules 1..i: phases add up.
        double total = 0;
        // The phases are 0.3, 0.6, 0.9 and 1.2, so the cascades up to the three inner junctions
        // carry 0.3, 0.9 and 1.8. The last module needs no node, as its far side is the aperture.
        for (int j = 1; j <= i; ++j)
            total += 0.3 * j;
        if (i < n)
            nodes.push_back(module(total));
    }
    HornFieldSolution s;
    // Four modules have five junctions counting both ends, so all three arrays are given n + 1
    // entries beforehand.
    s.counts.assign(n + 1, q);
    s.a.assign(n + 1, {});
    s.b.assign(n + 1, {});
    // The first mode alone is excited, with amplitude 1, and nothing comes back from the aperture.
    const std::vector<cplx> a0{1.0, 0.0, 0.0}, b_ap(q, 0.0);
    ASSERT_TRUE(junction_amplitudes(nodes, modules, s, a0, b_ap));
    // Looks at the inner junctions 1 to 3, those that have a node. Magnitudes are compared because
    // the phase differs from junction to junction.
    for (int j = 1; j < n; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(std::abs(s.a[j][0]), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(s.a[j][1]), 0.0, 1e-12);
        for (cplx b : s.b[j])
            EXPECT_NEAR(std::abs(b), 0.0, 1e-12);
    }
}

}  // namespace
}  // namespace zoral
