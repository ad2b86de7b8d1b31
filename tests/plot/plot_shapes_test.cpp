// plot_shapes_test.cpp — the composite primitives against hand-counted points and faces: curves,
// cones, the conical frustum, the rectangular feed, the mode-aware quadrangles and their DXF
// entities, the frame set from explicit axes, and the replay of a block from the scratch store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "class/plot/plot_shapes.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"
#include "plot_capture.h"

namespace zoral {
namespace {

// The form of the request being collected, restored afterwards.
struct Form {
    // Switches on one output form by letter: 'o' for ogl, 'x' for xyz, 'd' for dxf. The flags are
    // reached through a reference, so the assignment changes the state shared with the plot
    // routines. All flags are cleared first; any other letter therefore leaves every form off.
    explicit Form(char f)
    {
        PLOT_REQUEST_FLAGS& r = plot_request_flags();
        r = {};
        r.ogl = f == 'o';
        r.xyz = f == 'x';
        r.dxf = f == 'd';
    }
    // Puts back default flags, not the ones found on entry. Two Form objects should not overlap in
    // one scope, since the end of the inner one would also clear the form of the outer one. The
    // tests here give each its own block.
    ~Form() { plot_request_flags() = {}; }
};

// A DXF plot file held by the output state while the test draws.
struct DxfFile {
    // Resets the whole output state and then lends it the address of the text member. Settings
    // such as colour_index must therefore be made after this object is built, or they are lost,
    // and the object must stay where it is while drawing goes on.
    DxfFile()
    {
        plot_output_state() = PLOT_OUTPUT_STATE{};
        plot_output_state().file = &text;
        plot_output_state().dxf_mode = true;
    }
    // The state holds a pointer into this object, so it is dropped before the string is destroyed.
    ~DxfFile() { plot_output_state() = PLOT_OUTPUT_STATE{}; }
    // The file as group-code / value pairs, checked to be whole pairs with 3-column codes.
    std::vector<std::pair<std::string, std::string>> pairs()
    {
        // A polyline still being collected has no SEQEND yet, so it is closed before the text is
        // split. Calling pairs() thus ends the drawing of the current entity and may add to the
        // text.
        dxf_close_polyline();
        std::vector<std::string> lines;
        // The split counts on a newline after each line, the last one included, because the next
        // start is one past the newline found.
        for (std::size_t at = 0, next; at < text.size(); at = next + 1) {
            next = text.find('\n', at);
            lines.push_back(text.substr(at, next - at));
        }
        // Group codes stand on even lines and values on odd ones; an odd total would shift the
        // pairing of all that follows.
        EXPECT_EQ(lines.size() % 2, 0u);
        std::vector<std::pair<std::string, std::string>> p;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            EXPECT_EQ(lines[i].size(), 3u) << lines[i];
            p.emplace_back(lines[i], lines[i + 1]);
        }
        return p;
    }
    std::string text;
};

// Counts records with exactly this code. In the checks below 33 opens a face and 32 continues it,
// while 13 and 12 do the same for lines drawn in the ogl form, so counting 33 gives the number of
// faces and counting 13 the number of lines.
int count(const std::vector<PlotRecord>& r, int code)
{
    int n = 0;
    for (const PlotRecord& p : r)
        n += p.code == code ? 1 : 0;
    return n;
}

// The tolerance leaves room for the single-precision coordinates of a record against the
// double-precision expectation.
void expect_at(const PlotRecord& r, Vec3 p, const char* what)
{
    EXPECT_NEAR(r.x, p[0], 1e-6) << what;
    EXPECT_NEAR(r.y, p[1], 1e-6) << what;
    EXPECT_NEAR(r.z, p[2], 1e-6) << what;
}

// Runs each primitive into its own capture and compares the number of records with a count worked
// out by hand, then checks the codes and, for closed curves, the closing point.
TEST(PlotCurves, PointCountsFollowTheAccuracy)
{
    // The text in what is more than a label: the loop below looks for "arc" in it to decide
    // whether the curve has to close. A new open curve needs that word in its name, and a closed
    // one must not contain it.
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::size_t points;
    };
    // One status variable serves all the lambdas, which capture it by reference; it has to outlive
    // the loop that calls them.
    int st = 0;
    const Vec3 c{1, 2, 3}, z{0, 0, 1};
    const Case cases[] = {
        // 1.3 x accuracy: 3 segments per quarter, 4d + 2 points.
        {"small ellipse",
         [&] {
             ELLIPSE_3D_PLOT(c, {0.013, 0, 0}, {0, 0.005, 0});
         },
         14},
        // 7.9 quarter steps are raised to 10, the next divisor of 60.
        {"ellipse 7.9",
         [&] {
             // The semi-axis is chosen backwards: a quarter circle of radius 7.9 * 0.01 * 2 / pi
             // is 7.9 * 0.01 long, thus 7.9 steps of the accuracy 0.01. With 10 segments per
             // quarter the total is 4 * 10 + 2 = 42.
             ELLIPSE_3D_PLOT(c, {7.9 * 0.01 * 2 / std::numbers::pi, 0, 0}, {0, 0.001, 0});
         },
         42},
        {"large circle: 60 per quarter", [&] { CIRCLE_POLYLINE_3D_PLOT(c, z, 10.0); }, 242},
        {"square", [&] { REGULAR_POLYGON_3D_PLOT(c, z, 1.0, 4); }, 6},
        {"polygon of no sides", [&] { REGULAR_POLYGON_3D_PLOT(c, z, 1.0, 0); }, 0},
        {"quarter arc: 157 segments",
         [&] {
             // A quarter of the unit circle is 1.5708 long, which is 157 steps of 0.01. Arcs send
             // two records more than they have segments, hence 159.
             ARC_3D_PLOT("", c, z, {1, 0, 0}, 1.0, 0, std::numbers::pi / 2, 0, st);
         },
         159},
        {"short arc: 12 segments",
         [&] {
             // The arc is 0.001 long, a tenth of the accuracy, so the segment count comes from the
             // lower limit of 12 and not from the length: 12 + 2 = 14.
             ARC_3D_PLOT("", c, z, {1, 0, 0}, 1.0, 0, 0.001, 0, st);
         },
         14},
        {"arc of 5 given segments",
         [&] {
             // A segment count above zero overrides the accuracy, whereas the 0 in the two arcs
             // before asks for it to be derived. Five segments give 5 + 2 = 7 records.
             ARC_3D_PLOT("", c, z, {1, 0, 0}, 1.0, 0, 1, 5, st);
         },
         7},
        {"ring of 4", [&] { RING_3D_PLOT("", c, z, 1.0, 4, st); }, 5},
        {"ring by accuracy: at least 12", [&] { RING_3D_PLOT("", c, z, 0.001, 0, st); }, 13},
        {"ring of radius 0", [&] { RING_3D_PLOT("", c, z, 0.0, 4, st); }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh capture per case keeps the records of one curve out of the count of the next.
        ChannelCapture channel;
        k.draw();
        const std::vector<PlotRecord> r = channel.records();
        ASSERT_EQ(r.size(), k.points);
        // The cases with no sides or no radius send nothing, and front() and back() below need at
        // least one record.
        if (r.empty())
            continue;
        EXPECT_EQ(r.front().code, 3);
        for (std::size_t i = 1; i < r.size(); ++i)
            EXPECT_EQ(r[i].code, 2) << i;  // the last code goes out as a middle code
        // Closed curves end where they began.
        if (std::string(k.what).find("arc") == std::string::npos) {
            EXPECT_NEAR(r.back().x, r.front().x, 1e-6);
            EXPECT_NEAR(r.back().y, r.front().y, 1e-6);
        }
    }
}

TEST(PlotCurves, CirclesStartOnTheirFirstRadius)
{
    // Besides the starting point this fixes the sense of rotation, which the point counts cannot
    // show.
    ChannelCapture channel;
    CIRCLE_POLYLINE_3D_PLOT({0, 0, 5}, {0, 0, 1}, 2.0);  // axis along z: starts at c + (r, 0, 0)
    const std::vector<PlotRecord> r = channel.records();
    ASSERT_FALSE(r.empty());
    expect_at(r[0], {2, 0, 5}, "start");
    // The circle has 60 segments per quarter, so one step is (pi / 2) / 60 = pi / 120. A positive
    // y here means a counter-clockwise turn seen from +z.
    expect_at(r[1], {2 * std::cos(std::numbers::pi / 120), 2 * std::sin(std::numbers::pi / 120), 5}, "turns +z");
    int st = 0;
    ChannelCapture arc;
    // The normal points down, and the arc still runs towards +y: s x n = (1, 0, 0) x (0, 0, -1) =
    // (0, 1, 0).
    ARC_3D_PLOT("", {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, 1.0, 0, std::numbers::pi / 2, 4, st);
    const std::vector<PlotRecord> a = arc.records();
    // Four segments have five points, a[0] to a[4], and one more record follows, so the end of the
    // quarter turn is a[4].
    ASSERT_EQ(a.size(), 6u);
    expect_at(a[0], {1, 0, 0}, "arc start");
    expect_at(a[4], {0, 1, 0}, "arc end: w = s x n");
}

TEST(PlotCurves, DxfCircleAndLinePointLabel)
{
    {
        DxfFile dxf;
        // Three segments are one too few, and the text must stay empty; the next call with four,
        // the smallest accepted count, shows where the limit lies.
        DXF_CIRCLE_PLOT("ring", {0, 0, 0}, {0, 0, 1}, 1.0, 3);
        EXPECT_TRUE(dxf.text.empty()) << "fewer than 4 segments write nothing";
        DXF_CIRCLE_PLOT("ring", {0, 0, 0}, {0, 0, 1}, 1.0, 4);
        std::vector<std::string> vertices;
        const auto p = dxf.pairs();
        // An x value has group code 10 and its y value is in the pair right after it, so the two
        // are joined as "x,y". Four segments give five vertices, the fifth repeating the first.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i].first == " 10")
                vertices.push_back(p[i].second + "," + p[i + 1].second);
        ASSERT_EQ(vertices.size(), 5u);
        EXPECT_EQ(vertices.front(), vertices.back());
        EXPECT_EQ(vertices.front(), "1,0");
        EXPECT_EQ(p[2].second, "ring") << "the name is the layer";
        EXPECT_EQ(p.back(), (std::pair<std::string, std::string>{"  0", "SEQEND"}));
    }
    std::string file;
    // The DXF mode is off after this reset, so the label goes to the file as a data line of 92
    // columns with flag -1, followed by a line holding the name. The name has 41 characters and is
    // cut to 32.
    plot_output_state() = PLOT_OUTPUT_STATE{};
    plot_output_state().file = &file;
    LINE_POINT_3D_PLOT({1, 2, 3}, 3, 12, std::string(40, 'n') + "x");
    // The state must let go of the local string before it goes out of scope.
    plot_output_state() = PLOT_OUTPUT_STATE{};
    EXPECT_EQ(file, "  0.100000E+01  0.200000E+01  0.300000E+01  0.000000E+00  0.000000E+00  0.000000E+00   3  -1\n" +
                        std::string(32, 'n') + "\n");
}

// Counts faces and line pieces by their codes for round, polygonal and elliptic cones, each made
// of two frusta one above the other. The expected numbers are written as sums, one term per kind
// of part.
TEST(PlotCones, FacesAndOutlinesOfTheThreeBodies)
{
    Form ogl('o');
    int st = 0;
    {
        // Pointed top: the upper frustum is N triangles ending at the apex, and no top rim.
        ChannelCapture channel;
        // The coarse accuracy keeps the rims short enough to count by hand: 4 * 3 + 2 = 14 points
        // per rim, one with code 13 and 13 with code 12.
        plot_output_state().plot_accuracy = 0.5;  // circles of 3 segments per quarter: 14 points
        CONE_3D_PLOT("", "", 0.0, 1.0, 1.0, 2.0, 1.0, 3.0, 6, st);
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(count(r, 33), 12);
        // Each of the six triangles has two corners after its first, each of the six quadrangles
        // has three: 12 + 18 = 30.
        EXPECT_EQ(count(r, 32), 6 * 2 + 6 * 3);
        EXPECT_EQ(count(r, 13), 2 + 6) << "two rims, six generator lines";
        // Each rim adds 13 continuing points and each generator line two, as it runs from the top
        // through the middle section to the bottom: 26 + 12 = 38.
        EXPECT_EQ(count(r, 12), 2 * 13 + 6 * 2);
        expect_at(r[2], {0, 0, 3}, "the apex closes the first triangle");
        int lines = 0;
        // The pointed top has no rim, so a line starting at z = 3 can only be a generator line.
        // This lets the loop pick them out by height alone.
        for (const PlotRecord& p : r)
            if (p.code == 13 && std::abs(p.z - 3.0f) < 1e-6f) {
                ++lines;
                expect_at(p, {0, 0, 3}, "generator lines start on the axis");
            }
        EXPECT_EQ(lines, 6);
        EXPECT_EQ(st, 0);
    }
    {
        // Hexagonal sections: each rim a hexagon, the generator lines through its corners.
        ChannelCapture channel;
        MULTIGONAL_CONE_3D_PLOT("hex", "", 1.0, 1.0, 0.5, 1.0, 1.0, 2.0, 6, st);
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(count(r, 33), 12);
        // Three rims and six generator lines. Each rim has 6 + 2 = 8 points, one opening the line
        // and seven continuing it, which gives the 3 * 7 in the next check.
        EXPECT_EQ(count(r, 13), 3 + 6);
        EXPECT_EQ(count(r, 12), 3 * 7 + 6 * 2);
        for (const PlotRecord& p : r)
            if (p.code == 13 || p.code == 12) {
                // Corners lie at multiples of 60 degrees. std::remainder gives the signed distance
                // to the nearest multiple, so an angle just below one counts as well as one just
                // above. The bound 0.49 sits just under the smallest rim radius, 0.5.
                const double phi = std::atan2(p.y, p.x), rho = std::hypot(p.x, p.y);
                if (rho > 0.49 && std::abs(std::remainder(phi, std::numbers::pi / 3)) < 1e-6)
                    continue;  // a corner
                // Points that are not corners may lie on an edge, which runs inside the circle
                // through the corners: the middle of an edge of the unit hexagon has rho = cos(30
                // degrees) = 0.866. A line must not start at such a point.
                EXPECT_TRUE(p.code == 12 && rho < 1.0) << "an edge point between corners " << phi;
            }
    }
    {
        ChannelCapture channel;
        // Two sides enclose no area, so the faces are dropped while the three rims and the two
        // generator lines are still drawn.
        MULTIGONAL_CONE_3D_PLOT("", "", 1.0, 1.0, 0.5, 1.0, 1.0, 2.0, 2, st);
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(count(r, 33), 0) << "N = 2: no faces";
        EXPECT_EQ(count(r, 13), 3 + 2) << "rims and two generator lines";
    }
    {
        // An elliptic top: 2N facets per frustum, N generator lines.
        ChannelCapture channel;
        plot_output_state().plot_accuracy = 0.5;
        ELLIPTIC_CONE_3D_PLOT("", "", 2.0, 1.0, 0.5, 0.5, 1.0, 1.0, 2.0, 8, st);
        const std::vector<PlotRecord> r = channel.records();
        // With N = 8 a frustum has 2 * 8 = 16 facets, and the two frusta together have 32.
        EXPECT_EQ(count(r, 33), 32);
        EXPECT_EQ(count(r, 13), 3 + 8);
        expect_at(r[0], {2, 0, 2}, "the ellipse's polar radius at 0 is a");
    }
    // At 90 degrees the polar radius is the other semi-axis, b = 1.
    EXPECT_NEAR(ellipse_polar_radius(2, 1, std::numbers::pi / 2), 1.0, 1e-15);
}

// The same bodies are one polygon mesh in DXF and bare outlines in the xyz form, so the checks
// read the mesh header and its vertices first and then count line starts.
TEST(PlotCones, DxfMeshesAndOtherForms)
{
    int st = 0;
    {
        Form dxf_form('d');
        DxfFile dxf;
        // The middle radius is 0 and the upper length 0.1, so the middle section shrinks to a
        // point at z = 2.0 - 0.1 = 1.9. It still needs a full row of vertices, because a mesh has
        // the same number of columns in each row.
        ELLIPTIC_CONE_3D_PLOT("cone_layer", "an elliptic cone", 2.0, 1.0, 0.0, 1.0, 0.1, 1.0, 2.0, 8, st);
        const auto p = dxf.pairs();
        ASSERT_GE(p.size(), 10u);
        EXPECT_EQ(p[0], (std::pair<std::string, std::string>{"999", "an elliptic cone"}));
        EXPECT_EQ(p[2].second, "cone_layer");
        // In DXF the flag 16 marks the polyline as a polygon mesh; the two pairs after it hold the
        // row and column counts.
        EXPECT_EQ(p[6], (std::pair<std::string, std::string>{" 70", " 16"}));
        EXPECT_EQ(std::stoi(p[7].second), 3) << "top, middle (r2 = 0 but l1 = 0.1) and bottom rows";
        EXPECT_EQ(std::stoi(p[8].second), 9) << "N + 1 columns";
        int vertices = 0, middle_on_axis = 0;
        // Three rows of nine give 27 vertices. The coordinates are taken by position, in the third
        // to fifth pair after the VERTEX pair, and the flag 64 after them marks a mesh vertex. All
        // nine of the middle row must lie on the axis at z = 1.9.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i].second == "VERTEX") {
                ++vertices;
                const double x = std::stod(p[i + 3].second), y = std::stod(p[i + 4].second),
                             z = std::stod(p[i + 5].second);
                middle_on_axis += std::abs(z - 1.9) < 1e-12 && x == 0 && y == 0 ? 1 : 0;
                EXPECT_EQ(p[i + 6], (std::pair<std::string, std::string>{" 70", " 64"}));
            }
        EXPECT_EQ(vertices, 27);
        EXPECT_EQ(middle_on_axis, 9);
        EXPECT_EQ(p.back().second, "SEQEND");
        // pairs() has already closed the mesh, so after clearing the text anything found in it
        // comes from the next call.
        dxf.text.clear();
        CONE_3D_PLOT("", "", 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 2, st);
        EXPECT_TRUE(dxf.text.empty()) << "no mesh below 3 segments";
    }
    Form xyz('x');
    ChannelCapture channel;
    CONE_3D_PLOT("c1", "", 1.0, 0.5, 0.0, 1.0, 1.0, 0.0, 4, st);
    const std::vector<PlotRecord> r = channel.records();
    EXPECT_EQ(count(r, 33), 0) << "outline only";
    expect_at(r[0], {0, 0, 0}, "the label point");
    // In this form lines start with code 3 instead of 13: one for the label point, one for each of
    // the two rims and one for each of the four generator lines. The lowest radius is 0 and has no
    // rim.
    EXPECT_EQ(count(r, 3), 1 + 2 + 4);
}

TEST(PlotFrustum, FacesCirclesAndGeneratorLines)
{
    int st = 0;
    {
        Form ogl('o');
        ChannelCapture channel;
        CONICAL_FRUSTRUM_3D_PLOT(1.0, 0.5, 0.0, 2.0, 4, st);
        EXPECT_EQ(st, 0);
        const std::vector<PlotRecord> r = channel.records();
        // Four faces of four corners, two rings of five points and four lines of two points, in
        // this order. The offsets 16 and 26 used below are the starts of the rings and of the
        // lines.
        ASSERT_EQ(r.size(), 16u + 10u + 8u);
        // The corners go along the bottom edge and come back along the top one, so the outline of
        // the face does not cross itself.
        const Vec3 first[] = {{1, 0, 0}, {0, 1, 0}, {0, 0.5, 2}, {0.5, 0, 2}};
        for (int k = 0; k < 4; ++k) {
            expect_at(r[static_cast<std::size_t>(k)], first[k], "first face");
            EXPECT_EQ(r[static_cast<std::size_t>(k)].code, k == 0 ? 33 : 32);
        }
        // A ring of four segments has five points, the last closing it, and the pattern of codes
        // starts again at the sixth record.
        const int ring_codes[] = {13, 12, 12, 12, 12};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(r[16 + static_cast<std::size_t>(k)].code, ring_codes[k % 5]);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(r[26 + static_cast<std::size_t>(k)].code, k % 2 == 0 ? 13 : 12);
    }
    {
        Form ogl('o');
        ChannelCapture channel;
        // A radius of 0 turns each quadrangle into a triangle of three records, one with code 33
        // and two with code 32. The apex is the third corner, so it is found at records 2, 5, 8
        // and 11.
        CONICAL_FRUSTRUM_3D_PLOT(0.0, 0.5, 1.0, 2.0, 4, st);  // a cone: apex at the bottom
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(count(r, 33), 4);
        EXPECT_EQ(count(r, 32), 8);
        for (std::size_t i = 2; i < 12; i += 3)
            expect_at(r[i], {0, 0, 1}, "triangles meet at the apex");
        EXPECT_EQ(count(r, 13), 1 + 4) << "only the top circle";
    }
    {
        Form xyz('x');
        ChannelCapture channel;
        // Without faces and rings there remain three lines of two points each.
        CONICAL_FRUSTRUM_3D_PLOT(0.0, 0.0, 0.0, 1.0, 3, st);
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(r.size(), 6u) << "both radii 0: only the generator lines, on the axis";
    }
    {
        Form dxf_form('d');
        DxfFile dxf;
        // Set after DxfFile has been built, because its constructor resets the state.
        plot_output_state().colour_index = 4;
        CONICAL_FRUSTRUM_3D_PLOT(1.0, 0.5, 0.0, 2.0, 4, st);
        const auto p = dxf.pairs();
        EXPECT_EQ(p[0].second, "conical_frustrum");
        EXPECT_EQ(p[2].second, "no_name");
        EXPECT_EQ(p[4].second, "  2") << "colour index 4 is DXF colour 2";
        // The frustum has a single section between two circles, so the mesh has two rows, and 4 +
        // 1 columns since the first point is repeated to close it.
        EXPECT_EQ(std::stoi(p[7].second), 2);
        EXPECT_EQ(std::stoi(p[8].second), 5);
    }
}

// Draws a feed with half sides 2 and 1 at the aperture, z = 10, narrowing to 1 and 0.5 at z = 4,
// with and without the waveguide behind it.
TEST(PlotFeed, FlareWaveguideAndEdges)
{
    int st = 0;
    {
        Form ogl('o');
        ChannelCapture channel;
        RECTANGULAR_FEED_3D_PLOT("feed", "", 2, 1, 10, true, 1, 0.5, 4, st);
        const std::vector<PlotRecord> r = channel.records();
        // Four walls for the flare and four for the waveguide; without the waveguide the next
        // block finds four.
        EXPECT_EQ(count(r, 33), 8);
        const Vec3 first[] = {{2, 1, 10}, {2, -1, 10}, {1, -0.5, 4}, {1, 0.5, 4}};
        for (std::size_t k = 0; k < 4; ++k)
            expect_at(r[k], first[k], "first face");
        int wall = 0;
        for (const PlotRecord& p : r)
            wall += std::abs(p.z - 1.0f) < 1e-6f ? 1 : 0;
        EXPECT_GT(wall, 0) << "the waveguide ends at zw = 1";
    }
    {
        Form ogl('o');
        ChannelCapture channel;
        RECTANGULAR_FEED_3D_PLOT("feed", "", 2, 1, 10, false, 1, 0.5, 4, st);
        const std::vector<PlotRecord> r = channel.records();
        EXPECT_EQ(count(r, 33), 4);
        // Four faces of four corners are followed by the aperture rectangle, whose fifth point
        // repeats the first to close it.
        ASSERT_EQ(r.size(), 16u + 5u);
        const int codes[] = {13, 12, 12, 12, 12};
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(r[16 + k].code, codes[k]) << "only the aperture rectangle";
    }
    {
        Form xyz('x');
        std::string file;
        plot_output_state() = PLOT_OUTPUT_STATE{};
        plot_output_state().file = &file;
        RECTANGULAR_FEED_3D_PLOT("feed", "", 2, 1, 10, false, 1, 0.5, 4, st);
        plot_output_state() = PLOT_OUTPUT_STATE{};
        // Compares the first 92 columns of data, their newline and the five characters of "feed"
        // with its newline. The label point is thus the first thing written in the xyz form.
        EXPECT_EQ(file.substr(0, 92 + 1 + 5),
                  "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   3  -1\n"
                  "feed\n");
    }
    {
        Form dxf_form('d');
        DxfFile dxf;
        RECTANGULAR_FEED_3D_PLOT("feed", "box", 2, 1, 10, true, 1, 0.5, 4, st);
        EXPECT_EQ(st, 0);
        const auto p = dxf.pairs();
        // Rows for the aperture, the throat and the end of the waveguide.
        EXPECT_EQ(std::stoi(p[7].second), 3);
        EXPECT_EQ(std::stoi(p[8].second), 5) << "four corners and the first again";
    }
}

TEST(PlotQuadrangles, EachFormGetsItsOwnShape)
{
    // Starts from a clean state, as this block sets fields one by one and would otherwise inherit
    // the rest.
    plot_output_state() = PLOT_OUTPUT_STATE{};
    const std::vector<Vec3> face{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int st = 0;
    {
        Form ogl('o');
        ChannelCapture channel;
        std::string file;
        // With a file set, the ogl form writes each corner twice, to the channel and as a text
        // line, hence four records and four lines.
        plot_output_state().file = &file;
        plot_output_state().colour_index = -3;
        PLOT_3D_QUADRANGLES(face, st);
        // The channel is still in use, so the file pointer alone is dropped here; a full reset
        // would also touch the other settings.
        plot_output_state().file = nullptr;
        const std::vector<PlotRecord> r = channel.records();
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0].code, 33);
        EXPECT_EQ(r[3].code, 32);
        EXPECT_EQ(r[0].flag, 1) << "a negative index is see-through";
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4);
    }
    {
        Form xyz('x');
        std::string file;
        plot_output_state() = PLOT_OUTPUT_STATE{};
        plot_output_state().file = &file;
        PLOT_3D_QUADRANGLES(face, st);
        plot_output_state() = PLOT_OUTPUT_STATE{};
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5) << "the outline, closed";
        // Six numbers of 14 columns fill the first 84, then code and flag follow with four columns
        // each. Flag 2 is the mark of a line drawn with colour index 0, as the reset state has.
        EXPECT_EQ(file.substr(84, 8), "   3   2");
    }
    Form dxf_form('d');
    DxfFile dxf;
    // The see-through index -5 appears in the face entity as colour 5, without its sign.
    plot_output_state().colour_index = -5;
    PLOT_3D_QUADRANGLES(face, st);
    plot_triangle_by_form({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "tri", "faces");
    const auto p = dxf.pairs();
    // A face takes 17 pairs: the comment, the entity name, layer, colour, edge flag and twelve
    // coordinates. The edge flag 15 = 1 + 2 + 4 + 8 hides all four edges.
    const std::vector<std::pair<std::string, std::string>> head{{"999", ""},    {"  0", "3DFACE"}, {"  8", "no_name"},
                                                                {" 62", "  5"}, {" 70", " 15"},    {" 10", "0"}};
    // Makes sure both entities are complete, 2 * (6 + 11) = 34 pairs, before the fixed positions
    // below are read. The second entity starts at p[17], so its layer is p[19].
    ASSERT_GE(p.size(), 2 * (head.size() + 11));
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(p[i], head[i]);
    EXPECT_EQ(p[14], (std::pair<std::string, std::string>{" 13", "0"}));
    EXPECT_EQ(p[16], (std::pair<std::string, std::string>{" 33", "0"}));
    EXPECT_EQ(p[17].second, "tri");
    EXPECT_EQ(p[19].second, "faces");
    EXPECT_EQ(p.back(), (std::pair<std::string, std::string>{" 33", "0"})) << "fourth corner repeats the third";
}

// Sets a frame, saves it, replaces it by a turned one and restores it, with to_plot showing which
// frame is in force at each stage.
TEST(PlotFrame, ExplicitAxesSaveAndRestore)
{
    ChannelCapture channel;
    D3_PLOT_RECORD plot;
    // The frame calls work on the current plot record. It is a local here, so the state is reset
    // at the end of the test before the record is gone.
    plot_output_state().current = &plot;
    int st = 0;
    // The object system shifted by (0, 0, 1): its origin is emitted at (0, 0, 1).
    COOR_3D_PLOT_SYS({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(to_plot({0, 0, 0}), (Vec3{0, 0, 1}));
    Vec3 o, a1, a2, a3;
    // Keeps a copy of the shifted frame in four vectors; without it the next call would overwrite
    // the only one.
    PLOT_FRAME_GET(o, a1, a2, a3);
    // An object system turned by 90 degrees about z: its x axis is global y.
    PLOT_3D_COOR2({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, st);
    // The object's x axis is (0, 1, 0) in global terms, so its unit point must come out at (0, 1,
    // 0) up to rounding.
    const Vec3 q = to_plot({1, 0, 0});
    EXPECT_NEAR(q[0], 0, 1e-15);
    EXPECT_NEAR(q[1], 1, 1e-15);
    PLOT_FRAME_SET(o, a1, a2, a3);
    EXPECT_EQ(to_plot({0, 0, 0}), (Vec3{0, 0, 1}));
    // Three arms of two points each make six records, with the z arm in r[4] and r[5]. The cross
    // sits at the object origin, which the restored frame puts at z = 1, so the arm begins at 1 -
    // 0.005 = 0.995.
    CROSS_3D_PLOT({0, 0, 0}, st);
    const std::vector<PlotRecord> r = channel.records();
    ASSERT_EQ(r.size(), 6u);
    expect_at(r[4], {0, 0, 1 - 0.005}, "the z arm, half the marker size each way");
    plot_output_state() = PLOT_OUTPUT_STATE{};
}

// Replay needs objects with names: two frequency objects stand for the plotted objects.
class PlotReplayTest : public test::ClassModuleTest {
protected:
    PlotReplayTest() : ClassModuleTest("zoral_plot_replay_") {}
};

// Stores the lines of two objects in the scratch store and replays them one object at a time. A
// result of -1 says that a block was found and sent, 0 that there was none.
TEST_F(PlotReplayTest, OneObjectsBlockIsSentAgain)
{
    read_objects(
        "a frequency (frequency_list : sequence(1 GHz))\n"
        "bb frequency (frequency_list : sequence(2 GHz))\n"
        "c frequency (frequency_list : sequence(3 GHz))\n");
    ASSERT_EQ(plot_scratch_open(), "");
    int st = 0;
    // Asks before any plot has been stored: an empty store is not an error, and the status stays
    // 0.
    EXPECT_EQ(REUSE_OF_PLOT_DATA(number("a"), st), 0) << "nothing stored yet";
    EXPECT_EQ(st, 0);
    {
        ChannelCapture channel;
        PLOT_OUTPUT_STATE& s = plot_output_state();
        // From here on the primitives also write to the scratch store. The label of an object
        // opens its block, and the points up to the next label belong to it.
        s.scratch_active = true;
        LABEL_3D_PLOT({0, 0, 0}, number("a"));
        POINT_3D_PLOT({1, 0, 0}, 3, "", "", st);
        LABEL_3D_PLOT({0, 0, 1}, number("bb"));
        POINT_3D_PLOT({2, 0, 0}, 3, "", "", st);
        POINT_3D_PLOT({3, 0, 0}, 1, "", "", st);
        EXPECT_TRUE(s.scratch_written);
        // Makes the lines just written the ones that replay reads.
        plot_scratch_swap();
    }
    struct Case {
        std::string name;
        int result;
        std::vector<float> x;  // records sent: the marker, then the points
    };
    // The object c exists but was never labelled, so it has no block and nothing may be sent. The
    // marker of bb is at (0, 0, 1), so its x is 0 like that of a, and the x values 1, 2 and 3 tell
    // the points apart.
    for (const Case& k : {Case{"a", -1, {0, 1}}, Case{"bb", -1, {0, 2, 3}}, Case{"c", 0, {}}}) {
        SCOPED_TRACE(k.name);
        ChannelCapture channel;
        std::string file;
        plot_output_state().file = &file;
        EXPECT_EQ(REUSE_OF_PLOT_DATA(number(k.name), st), k.result);
        EXPECT_EQ(st, 0);
        plot_output_state().file = nullptr;
        const std::vector<PlotRecord> r = channel.records();
        ASSERT_EQ(r.size(), k.x.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].x, k.x[i]);
            // Flag -1 distinguishes the marker from the points, which carry flag 2.
            EXPECT_EQ(r[i].flag, i == 0 ? -1 : 2);
        }
        if (!r.empty()) {
            // The flag ends the 92-column line, so its last three characters are at 89 to 91. The
            // newline is at 92 and the name begins at 93.
            EXPECT_EQ(file.substr(89, 3), " -1");
            EXPECT_EQ(file.substr(93, k.name.size() + 1), k.name + "\n") << "the name line follows its marker";
        }
    }
    // A number that belongs to no object is an error, unlike an object without a block: the result
    // is 0 in both cases, but here the status becomes 1 and a message is reported.
    const std::string said = reports([&] { EXPECT_EQ(REUSE_OF_PLOT_DATA(9999, st), 0); });
    EXPECT_EQ(st, 1);
    EXPECT_NE(said.find("Illegal object"), std::string::npos) << said;
    // A plot that stores nothing leaves the stored lines where they were.
    plot_scratch_swap();
    EXPECT_EQ(REUSE_OF_PLOT_DATA(number("a"), st), -1);
    // Stores a new plot with one point and no label. After the swap the block of a can no longer
    // be found, which shows that plots are replaced and not appended.
    ASSERT_EQ(plot_scratch_open(), "");
    plot_output_state().scratch_active = true;
    std::string none;
    plot_output_state().file = &none;
    POINT_3D_PLOT({9, 0, 0}, 3, "", "", st);
    plot_scratch_swap();
    plot_output_state() = PLOT_OUTPUT_STATE{};
    EXPECT_EQ(REUSE_OF_PLOT_DATA(number("a"), st), 0) << "the newest plot's lines replace the older ones";
}

}  // namespace
}  // namespace zoral
