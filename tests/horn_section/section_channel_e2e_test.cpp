// zoral-analysis in background mode, its sections set and meshed by the GUI's end of the channel: the
// staircase of a smooth wall against the walk worked out by hand for a straight wall, and sets that
// change one value of a complete section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui_peer.h"

using namespace zoral_test;

namespace {

// The modules of a get_horn_section_mesh reply: the count, then ten doubles per module.
std::vector<std::vector<double>> modules_of(const std::string& reply)
{
    std::vector<double> v(reply.size() / sizeof(double));
    std::memcpy(v.data(), reply.data(), v.size() * sizeof(double));
    std::vector<std::vector<double>> out;
    if (v.empty() || v[0] != std::floor(v[0]) || v.size() != 1 + 10 * static_cast<std::size_t>(v[0]))
        return out;
    for (std::size_t j = 0; j < static_cast<std::size_t>(v[0]); ++j)
        out.emplace_back(v.begin() + 1 + 10 * j, v.begin() + 11 + 10 * j);
    return out;
}

// The staircase the walk makes on a straight wall rho = a + b z of length L (mm) when every
// trial runs to the tolerance: the deviation grows as c = sqrt(b^2 + 1/9) per unit of z, so the
// walk goes k trial steps s until k s c >= T' and backs off in s/20 until it is within T' again:
// every point but the last lies (s/20) floor(20 T' / (c s)) after the one before; the last is at L.
std::vector<double> straight_wall_points(double b, double L, double T)
{
    const double s = std::min(L / 200.0, T / 4.0), tol = T / 2.0;
    const double c = std::sqrt(b * b + 1.0 / 9.0);
    const double step = s / 20.0 * std::floor(20.0 * tol / (c * s));
    std::vector<double> z{0.0};
    // A trial that reaches L ends the walk there when it is still within the tolerance.
    while (z.back() + std::ceil(tol / (c * s)) * s < L)
        z.push_back(z.back() + step);
    z.push_back(L);
    return z;
}

::testing::AssertionResult started(GuiPeer& gui, const ScratchDir& dir)
{
    gui.start(dir.path());
    if (!gui.accept())
        return ::testing::AssertionFailure() << "no connection";
    if (gui.ask(ZORAL_BIN_DIR) != record("ok"))
        return ::testing::AssertionFailure() << "definition files refused";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SmoothWallStaircase, StraightWallIsWalkedInEqualStepsAndEndsAtItsLength)
{
    struct Case {
        const char* what;
        double a, b_end, L;   // radius at the input and at the output, length (mm)
        std::size_t modules;  // by hand: 7 points 29.65 mm apart and the end (8 points), 135 points 2.975 mm
                              // apart and the end (136), 6 points 29.64 mm apart (trial step 0.8 mm) and the
                              // end (7: the last module takes three points like the others)
    };
    // The trial step is L/200 in the first and third (T/4 = 5 mm), T/4 in the second (L/200 = 2 mm).
    for (const Case& c : {Case{"trial step L/200", 10.0, 20.0, 200.0, 4}, Case{"trial step T/4", 1.0, 2.0, 400.0, 68},
                          Case{"odd point count", 10.0, 18.0, 160.0, 3}}) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        GuiPeer gui;
        ASSERT_TRUE(started(gui, dir));
        char profile[256];
        std::snprintf(profile, sizeof profile,
                      "command object lp set (input_radius : %g mm, output_radius : %g mm, length : %g mm)", c.a,
                      c.b_end, c.L);
        EXPECT_EQ(gui.ask("command object lp create linear_profile"), record("ok"));
        EXPECT_EQ(gui.ask(profile), record("ok"));
        EXPECT_EQ(gui.ask("command object sw create smooth_walled_section"), record("ok"));
        EXPECT_EQ(gui.ask("command object sw set (profile : ref(lp), conductivity : 5.8e7 S/m)"), record("ok"));
        const std::optional<std::string> reply = gui.ask("command object sw get_horn_section_mesh ( unit: mm)");
        ASSERT_TRUE(reply.has_value());
        const std::vector<std::vector<double>> got = modules_of(*reply);

        // The largest wavelength: the tolerance T is the smallest diameter, 2a.
        const double b = (c.b_end - c.a) / c.L;
        const std::vector<double> z = straight_wall_points(b, c.L, 2.0 * c.a);
        const std::size_t np = z.size(), n = np / 2;
        EXPECT_EQ(n, c.modules);
        ASSERT_EQ(got.size(), n) << reply->size();
        auto rho = [&](std::size_t i) { return c.a + b * z[i]; };
        double length = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(k + 1);
            std::vector<double> want(10, 0.0);
            want[0] = rho(2 * k);
            if (2 * k + 2 < np) {
                want[2] = rho(2 * k + 2);
                want[4] = z[2 * k + 1] - z[2 * k];
                want[5] = z[2 * k + 2] - z[2 * k + 1];
            } else {  // an even point count: the last module spans the last two points
                want[2] = rho(2 * k + 1);
                want[4] = want[5] = (z[2 * k + 1] - z[2 * k]) / 2.0;
            }
            want[6] = want[7] = want[8] = 1.0;
            want[9] = 5.8e7;
            for (std::size_t r = 0; r < 10; ++r)
                EXPECT_NEAR(got[k][r], want[r], 1e-9 * std::max(1.0, std::abs(want[r]))) << "row " << r + 1;
            length += got[k][4] + got[k][5];
        }
        EXPECT_NEAR(length, c.L, 1e-9);
        gui.send("quit");
        while (gui.receive(2000)) {
        }
        EXPECT_EQ(gui.wait_exit(), 0);
    }
}

// The one module of a section, as the channel hands it over; empty when the reply is no mesh.
std::vector<double> one_module(GuiPeer& gui, const std::string& name)
{
    const std::optional<std::string> reply = gui.ask("command object " + name + " get_horn_section_mesh ( unit: mm)");
    const std::vector<std::vector<double>> m = reply ? modules_of(*reply) : std::vector<std::vector<double>>{};
    return m.size() == 1 ? m[0] : std::vector<double>{};
}

TEST(SectionSets, OneValueSetAgainKeepsTheOthersAndTheSectionComplete)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    const std::vector<double> copper{1, 1, 1, 5.8e7};
    auto with_medium = [&](std::vector<double> rows) {
        rows.insert(rows.end(), copper.begin(), copper.end());
        return rows;
    };
    gui.ask("command object st create section_step");
    gui.ask("command object st set (input_radius : 10 mm, output_radius : 15 mm, l1 : 2 mm, conductivity : 5.8e7 S/m)");
    EXPECT_EQ(one_module(gui, "st"), with_medium({10, 0, 15, 0, 2, 0}));
    gui.ask("command object st set (input_radius : 12 mm)");
    EXPECT_EQ(one_module(gui, "st"), with_medium({12, 0, 15, 0, 2, 0}));

    // A list in millimetres read again in centimetres: every length ten times, the table untouched.
    gui.ask("command object cl create corrugation_list");
    gui.ask(
        "command object cl set (length_unit : mm, corrugations : table(10 0 12 0 1 2 1 1 1),"
        " conductivity : 5.8e7 S/m)");
    EXPECT_EQ(one_module(gui, "cl"), with_medium({10, 0, 12, 0, 1, 2}));
    gui.ask("command object cl set (length_unit : cm)");
    const std::vector<double> cm = one_module(gui, "cl");
    ASSERT_EQ(cm.size(), 10u);
    for (const auto& [row, want] : std::vector<std::pair<int, double>>{{0, 100}, {2, 120}, {4, 10}, {5, 20}})
        EXPECT_NEAR(cm[static_cast<std::size_t>(row)], want, 1e-9) << "row " << row + 1;

    // A refused value leaves the step as it was: complete, with its earlier l1.
    gui.ask("command object st set (l1 : -1 mm)");
    EXPECT_EQ(one_module(gui, "st"), with_medium({12, 0, 15, 0, 2, 0}));
    gui.ask("command object st set (l1 : 0 mm)");
    EXPECT_EQ(one_module(gui, "st"), with_medium({12, 0, 15, 0, 0, 0}));
    gui.send("quit");
    while (gui.receive(2000)) {
    }
    EXPECT_EQ(gui.wait_exit(), 1);  // the session met a refusal
}

// A horn that reaches a missing object, asked by the GUI for its staircase or a CAD file: the reply
// is the refusal naming the missing object, the message that needs it and the object that refers to
// it, and nothing is written.
TEST(SectionSets, AHornThatReachesAMissingObjectIsRefusedWithBothNamed)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    for (const char* command : {"command object feed create circular_waveguide_section",
                                "command object feed set (radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m)",
                                "command object sw create smooth_walled_section",
                                "command object sw set (profile : ref(nosuch), conductivity : 5.8e7 S/m)",
                                "command object h create combined_horn_section",
                                "command object h set (horn_sections : sequence(ref(feed), ref(sw)))"})
        ASSERT_EQ(gui.ask(command), record("ok")) << command;
    const auto text = [](const std::string& line) { return dbl(static_cast<double>(line.size())) + line; };
    // Stopped before the horn is asked, by the check every computation passes, with the message's
    // word and the object it is sent to.
    const auto refusal = [&](const std::string& word) {
        return record("error") + text("ERROR: No calculations - one of the objects needed is missing (ghost)!") +
               text("The missing object is nosuch which is needed by") + text("the " + word + " command to h") +
               text("It is referenced by object sw.") + text("");
    };
    const std::pair<const char*, const char*> commands[] = {
        {"command object h get_horn_section_mesh ( unit: mm)", "get_horn_section_mesh"},
        {"command object h export_step (output_file_name : \"h.stp\", tolerance : 0.01 mm)", "export_step"},
        {"command object h export_iges (output_file_name : \"h.igs\", tolerance : 0.01 mm)", "export_iges"},
        {"command object h export_step_2d (output_file_name : \"h2.stp\", tolerance : 0.01 mm)", "export_step_2d"}};
    for (const auto& [command, word] : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(gui.ask(command), refusal(word));
    }
    for (const char* file : {"h.stp", "h.igs", "h2.stp"})
        EXPECT_FALSE(dir.exists(file)) << file;
    gui.send("quit");
    while (gui.receive(2000)) {
    }
    EXPECT_EQ(gui.wait_exit(), 1);  // the session met a refusal
}
