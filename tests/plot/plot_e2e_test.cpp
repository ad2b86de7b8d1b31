// plot_e2e_test.cpp — zoral-analysis drawing plots from command files: plot_settings objects and
// "create_plot_objects", the plot data file in its xyz and ogl forms, the DXF file (read back by a
// DXF parser when one is installed), the refusals of the plot kinds, and every plot kind of the
// example horn with the record counts its geometry fixes and a picture of each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>

#include "plot_support.h"

namespace {

using namespace plot_test;
using zoral_test::has_in_order;
using zoral_test::ScratchDir;

TEST(PlotSettings, SetEchoAndStandardObject)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir,
                                      "command create_plot_objects\n"  // an empty model: nothing, no report
                                      "command object ps create plot_settings\n"
                                      "command object ps set ( plot_accuracy : 5 mm )\n"
                                      "command object ps set ( file_name : \"  p.xyz\" )\n"
                                      "command create_plot_objects\n"
                                      "command object D3_PLOT set ( plot_accuracy : 3 mm )\n"
                                      "command create_plot_objects\n"
                                      "files write all all.kob\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has_in_order(
        zoral_test::lines(r.out),
        {"  Accuracy of plot         :       5.000000 mm", "   and in SI units         :       0.005000 meter",
         "  File name : p.xyz", "  Accuracy of plot         :       3.000000 mm"}))
        << r.out;
    EXPECT_FALSE(has(r.screen, "Can't create or update plot objects!"));
    // The standard object was made once: the user's later accuracy stays.
    const std::string kob = dir.read("all.kob");
    EXPECT_TRUE(std::regex_search(kob, std::regex("D3_PLOT[^)]*plot_accuracy *: *3(\\.0*)? *mm"))) << kob;
}

TEST(PlotSettings, NegativeAccuracyIsRefused)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir,
                                      "command object ps create plot_settings\n"
                                      "command object ps set ( plot_accuracy : -1 mm, file_name : \"x.xyz\" )\n");
    EXPECT_NE(r.exit_status, 0);
    EXPECT_TRUE(has(r.screen, " Accuracy must not be lesser than zero in object: ps")) << r.screen;
    EXPECT_FALSE(has(r.out, "File name")) << "the accuracy is read first";
}

TEST(PlotFiles, XyzOglAndAppendedPlotDataFiles)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir, kGuideHorn +
                                               "command object hp create horn_section_plot\n"
                                               "command object ps create plot_settings\n"
                                               "command object ps set ( file_name : \"p.xyz\" )\n"
                                               "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )\n"
                                               "command object ps set ( file_name : \"p.ogl\" )\n"
                                               "command object ps get_ogl_plot ( plot_objects : sequence(ref(hp)) )\n"
                                               "command object ps set ( file_name : \"q.xyz\" )\n"
                                               "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )\n"
                                               "command object ps add_xyz_plot ( plot_objects : sequence(ref(hp)) )\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    EXPECT_TRUE(has_in_order(zoral_test::lines(r.out), {"    No.  Plot objects", "     1   hp"})) << r.out;

    const std::vector<std::string> xyz = file_lines(dir, "p.xyz");
    ASSERT_GT(xyz.size(), 2u);
    EXPECT_EQ(xyz[0], "KAVRO-XYZ_PLOT-V2.0");
    for (std::size_t i = 1; i < xyz.size(); ++i) {
        ASSERT_EQ(xyz[i].size(), 92u) << "line " << i + 1 << ": " << xyz[i];
        if (xyz[i].substr(88) == "  -1") {
            EXPECT_EQ(xyz[++i], "h");  // the horn's label
        }
    }
    const std::vector<PlotLine> xyz_points = plot_lines(xyz);
    EXPECT_EQ(count_code(xyz_points, 50), 0);
    EXPECT_EQ(count_code(xyz_points, 33), 0) << "the xyz form draws outlines only";
    EXPECT_GT(count_code(xyz_points, 3), 0);

    const std::vector<std::string> ogl = file_lines(dir, "p.ogl");
    ASSERT_GT(ogl.size(), 2u);
    EXPECT_EQ(ogl.back(),
              "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  50   0");
    const std::vector<PlotLine> ogl_points = plot_lines(ogl);
    EXPECT_EQ(count_code(ogl_points, 33) % 64, 0) << "bands of 64 faces";
    EXPECT_EQ(count_code(ogl_points, 32), 3 * count_code(ogl_points, 33));

    // The appended file holds the first plot twice under one header.
    const std::vector<std::string> twice = file_lines(dir, "q.xyz");
    EXPECT_EQ(twice.size(), 2 * xyz.size() - 1);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), "KAVRO-XYZ_PLOT-V2.0"), 1);
}

// The strict form of a DXF file: line pairs of a right-aligned 3-column group code and a value,
// opening and closing sections, every POLYLINE closed by a SEQEND before the next entity.
::testing::AssertionResult strict_dxf(const std::vector<std::string>& l, int& polylines)
{
    const std::vector<std::string> opening{"  0",    "SECTION", "  2",    "HEADER", "  9",     "$ACADVER", "  1",
                                           "AC1009", "  0",     "ENDSEC", "  0",    "SECTION", "  2",      "ENTITIES"};
    const std::vector<std::string> closing{"  0", "ENDSEC", "  0", "EOF"};
    if (l.size() < 18 || l.size() % 2 != 0)
        return ::testing::AssertionFailure() << "odd or short file: " << l.size() << " lines";
    if (!std::equal(opening.begin(), opening.end(), l.begin()) ||
        !std::equal(closing.begin(), closing.end(), l.end() - 4))
        return ::testing::AssertionFailure() << "opening or closing lines";
    bool open = false;
    polylines = 0;
    for (std::size_t i = 14; i + 4 < l.size(); i += 2) {
        if (!std::regex_match(l[i], std::regex("[ 0-9]{2}[0-9]")))
            return ::testing::AssertionFailure() << "line " << i + 1 << " is no group code: '" << l[i] << "'";
        const int group = std::stoi(l[i]);
        if ((group == 10 || group == 20 || group == 30 || group == 39) &&
            !std::regex_match(l[i + 1], std::regex("-?[0-9.e+-]+")))
            return ::testing::AssertionFailure() << "line " << i + 2 << " is no number";
        if (group != 0)
            continue;
        if (l[i + 1] == "POLYLINE") {
            if (open)
                return ::testing::AssertionFailure() << "POLYLINE inside a polyline at line " << i + 2;
            open = true;
            ++polylines;
        } else if (l[i + 1] == "VERTEX") {
            if (!open)
                return ::testing::AssertionFailure() << "VERTEX outside a polyline at line " << i + 2;
        } else if (l[i + 1] == "SEQEND") {
            if (!open)
                return ::testing::AssertionFailure() << "SEQEND without POLYLINE at line " << i + 2;
            open = false;
        } else {
            return ::testing::AssertionFailure() << "unexpected entity " << l[i + 1];
        }
    }
    return open ? ::testing::AssertionFailure() << "last polyline not closed" : ::testing::AssertionSuccess();
}

TEST(PlotFiles, DxfFileIsWellFormedAndExtends)
{
    ScratchDir dir;
    const CommandRun r =
        run_commands(dir, kGuideHorn +
                              "command object hp create horn_section_plot\n"
                              "command object ps create plot_settings\n"
                              "command object ps set ( file_name : \"p.dxf\" )\n"
                              "command object ps obsolete_get_dxf_plot ( plot_objects : sequence(ref(hp)) )\n"
                              "command object ps set ( file_name : \"q.dxf\" )\n"
                              "command object ps obsolete_get_dxf_plot ( plot_objects : sequence(ref(hp)) )\n"
                              "command object ps obsolete_add_dxf_plot ( plot_objects : sequence(ref(hp)) )\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    int once = 0, twice = 0;
    EXPECT_TRUE(strict_dxf(file_lines(dir, "p.dxf"), once));
    EXPECT_TRUE(strict_dxf(file_lines(dir, "q.dxf"), twice));
    EXPECT_GT(once, 1);
    EXPECT_EQ(twice, 2 * once);
#ifdef ZORAL_DXF_PYTHON
    // A DXF reader of its own: ezdxf recovers nothing and counts the same polylines.
    const std::string script =
        "import ezdxf,sys\n"
        "doc=ezdxf.readfile(sys.argv[1])\n"
        "print(len(doc.modelspace().query('POLYLINE')))\n";
    dir.write("count.py", script);
    zoral_test::RunOptions options;
    options.program = ZORAL_DXF_PYTHON;
    options.err = zoral_test::Stderr::merge;
    const zoral_test::RunResult py = zoral_test::run_in(dir.path(), {"count.py", "q.dxf"}, options);
    EXPECT_EQ(py.exit_status, 0) << py.out;
    EXPECT_EQ(std::atoi(py.out.c_str()), twice) << py.out;
#endif
}

TEST(PlotFiles, RefusedRequestsLeaveFilesAsTheyWere)
{
    struct Case {
        const char* what;
        const char* request;
        const char* report;
    };
    const Case cases[] = {
        {"a plot word the class does not know", "command object ps get_dxf_plot\n", "invalid message"},
        {"adding DXF entities to a plot data file",
         "command object ps obsolete_add_dxf_plot ( plot_objects : sequence(ref(hp)) )\n",
         "The file is not a dxf formatted 3d plot file"},
        {"a plot object that does not exist",
         "command object ps get_ogl_plot ( plot_objects : sequence(ref(nosuch)) )\n", "Object nosuch does not exist!"},
        {"adding to a file that is not there",
         "command object ps set ( file_name : \"none.xyz\" )\n"
         "command object ps add_xyz_plot ( plot_objects : sequence(ref(hp)) )\n",
         "file does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("keep.xyz", "KAVRO-XYZ_PLOT-V2.0\n");
        const CommandRun r = run_commands(dir, kGuideHorn +
                                                   "command object hp create horn_section_plot\n"
                                                   "command object ps create plot_settings\n"
                                                   "command object ps set ( file_name : \"keep.xyz\" )\n" +
                                                   c.request);
        EXPECT_NE(r.exit_status, 0);
        EXPECT_TRUE(has(r.screen, c.report)) << r.screen;
        EXPECT_EQ(dir.read("keep.xyz"), "KAVRO-XYZ_PLOT-V2.0\n");
        EXPECT_FALSE(dir.exists("none.xyz"));
    }
}

struct Refusal {
    const char* what;
    const char* commands;
    std::vector<std::string> reports;
};

TEST(PlotKinds, SetRefusalsAndAcceptedForms)
{
    const Refusal cases[] = {
        {"accuracy index rounding below 1",
         "command object a create horn_section_plot\ncommand object a set ( accuracy_index : 0.4 )\n",
         {"Illegal value for accuracy index specified"}},
        {"resolution whose integer part is 0",
         "command object a create currents_colour_plot\ncommand object a set ( resolution : 0.7 )\n",
         {"The resolution must be non-negative"}},
        {"equal user-defined colour limits",
         "command object a create currents_colour_plot\n"
         "command object a set ( scaling : user_defined, scale_min : 1, scale_max : 1 )\n",
         {"The minimum value on the colour scale must be smaller than the maximum"}},
        {"a negative minimum on a linear scale",
         "command object a create currents_colour_plot\n"
         "command object a set ( scaling : user_defined, scale_type : linear, scale_min : -1, scale_max : 2 )\n",
         {"The minimum value on the colour scale must be larger than 0", "when linear scale is selected"}},
        {"autoscaling a selected component in the field plot",
         "command object a create mode_matching_field_plot\n"
         "command object a set ( scaling : autoscale_selected_component )\n",
         {"Invalid scaling specification"}},
        {"a radiation pattern without size",
         "command object a create radiation_pattern_3d\ncommand object a set ( max_radius : 0 m )\n",
         {"The maximum radius of the 3D radiation pattern must larger than zero"}},
        {"mom_plot has no drawing",
         "command object a create mom_plot\n",
         {"Object a not created: no object can be made of the class mom_plot of the",
          "obj_plot family: this program has no drawing for it."}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const CommandRun r = run_commands(dir, c.commands);
        std::vector<std::string> wanted;
        for (const std::string& line : c.reports)
            wanted.push_back(" " + line);  // screen lines carry one leading blank
        EXPECT_TRUE(has_in_order(zoral_test::lines(r.screen), wanted)) << r.screen;
    }
    // Accepted: capitals in keywords, db with a negative minimum, plot_status off, rounding.
    ScratchDir dir;
    const CommandRun r = run_commands(dir, kGuideHorn +
                                               "command object a create horn_section_plot\n"
                                               "command object a set ( plot_selection : Reflector, plot_status : OFF, "
                                               "accuracy_index : 2.5 )\n"
                                               "command object c create currents_colour_plot\n"
                                               "command object c set ( scaling : user_defined, scale_type : db, "
                                               "scale_min : -40, scale_max : 0, resolution : 1.5 )\n"
                                               "command object ps create plot_settings\n"
                                               "command object ps set ( file_name : \"off.xyz\" )\n"
                                               "command object ps get_xyz_plot ( plot_objects : sequence(ref(a)) )\n");
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    EXPECT_TRUE(has_in_order(zoral_test::lines(r.out), {"  plot_selection : Reflector", "  Accuracy index : 3"}))
        << r.out;
    EXPECT_TRUE(has(r.out, " resolution :     2"));
    EXPECT_EQ(file_lines(dir, "off.xyz"), std::vector<std::string>{"KAVRO-XYZ_PLOT-V2.0"});  // listed, drew nothing
}

// The horn geometry of an analysis of a plain guide: per half one polyline of the profile, the
// mirrored half starting again at the input radius below the axis.
TEST(PlotKinds, GuideProfileOfAnAnalysis)
{
    ScratchDir dir;
    const CommandRun r =
        run_commands(dir,
                     "command object f1 create frequency\n"
                     "command object f1 set ( frequency_list : sequence(13 GHz) )\n" +
                         kGuideHorn +
                         "command object g1 create corrugated_horn_mode_matching\n"
                         "command object g1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off )\n"
                         "command object mp create corrugated_horn_mode_matching_plot\n"
                         "command object ps create plot_settings\n"
                         "command object ps set ( file_name : \"g.xyz\" )\n"
                         "command object ps get_xyz_plot ( plot_objects : sequence(ref(mp)) )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<PlotLine> p = plot_lines(file_lines(dir, "g.xyz"));
    ASSERT_GE(p.size(), 7u);
    EXPECT_EQ(p[0].flag, -1);  // the label of the analysis
    std::vector<std::size_t> starts;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].code == 3)
            starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u) << "the upper half and its mirror";
    const PlotLine& up = p[starts[0]];
    const PlotLine& down = p[starts[1]];
    EXPECT_EQ(up.x, 0.0);
    EXPECT_NEAR(up.y, 0.011, 1e-9);
    EXPECT_NEAR(up.z, -0.06, 1e-9);
    EXPECT_NEAR(down.y, -0.011, 1e-9);
    EXPECT_NEAR(down.z, -0.06, 1e-9);
    EXPECT_NEAR(p[starts[1] - 1].z, 0.0, 1e-9) << "the upper profile ends in the aperture plane";
    EXPECT_NEAR(p.back().z, 0.0, 1e-9);
}

// A guide analysed without its exterior stores no wall currents: the colour plot of it draws
// nothing, and its autoscale range stays at its start values, the largest single-precision number
// and its negative, whichever component is asked for.
TEST(PlotKinds, AnalysisWithoutStoredCurrentsDrawsNoFace)
{
    ScratchDir dir;
    const std::string guide =
        "command object f1 create frequency\n"
        "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
        "command object wg create circular_waveguide_section\n"
        "command object wg set ( conductivity : 1e15 S/m, radius : 10 mm, length : 40 mm )\n"
        "command object h create combined_horn_section\n"
        "command object h set ( horn_sections : sequence(ref(wg)) )\n"
        "command object g1 create corrugated_horn_mode_matching\n"
        "command object g1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off )\n"
        "command object g1 get_modes\n"
        "command object cp create currents_colour_plot\n"
        "command object ps create plot_settings\n";
    std::string plots;
    for (const char* component : {"total_current", "z_component"})
        plots += std::string("command object cp set ( current_objects : sequence(ref(g1)), component : ") + component +
                 " )\n"
                 "command object ps set ( file_name : \"" +
                 component +
                 ".ogl\" )\n"
                 "command object ps get_ogl_plot ( plot_objects : sequence(ref(cp)) )\n";
    const CommandRun r = run_commands(dir, guide + plots);
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "FATAL")) << r.screen;
    std::vector<std::string> scale_lines;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        if (const std::size_t at = line.find("colour plot"); at != std::string::npos)
            scale_lines.push_back(line.substr(at));
    ASSERT_EQ(scale_lines.size(), 2u) << r.out;
    for (const std::string& line : scale_lines)
        EXPECT_EQ(line, "colour plot autoscale values:   Min:  0.3403E+39   Max: -0.3403E+39");
    for (const char* file : {"total_current.ogl", "z_component.ogl"}) {
        const std::vector<PlotLine> lines = plot_lines(file_lines(dir, file));
        EXPECT_EQ(count_code(lines, 33) + count_code(lines, 32), 0) << file << ": no face";
        EXPECT_EQ(count_code(lines, 2) + count_code(lines, 3), 0) << file << ": no ring, no line";
    }
}

// The example horn, analysed at 15 GHz with its outside, drawn by every plot kind; the record
// counts follow from its geometry, and each picture is kept under the build tree.
TEST(ExampleHorn, EveryPlotKind)
{
    ScratchDir dir;
    const std::string plots =
        "command object ps create plot_settings\n"
        "command object hp create horn_section_plot\n"
        "command object mp create corrugated_horn_mode_matching_plot\n"
        "command object cp create currents_colour_plot\n"
        "command object cp set ( scale_type : db )\n"
        "command object fp create mode_matching_field_plot\n"
        "command object fp set ( scale_type : db )\n"
        "command object rp create radiation_pattern_3d\n"
        "command object rp set ( max_radius : 0.1 m, dynamic_range : 40 )\n"
        "command object ps set ( file_name : \"horn_section_plot.ogl\" )\n"
        "command object ps get_ogl_plot ( plot_objects : sequence(ref(hp)) )\n"
        "command object ps set ( file_name : \"corrugated_horn_mode_matching_plot.ogl\" )\n"
        "command object ps get_ogl_plot ( plot_objects : sequence(ref(mp)) )\n"
        "command object ps set ( file_name : \"currents_colour_plot.ogl\" )\n"
        "command object ps get_ogl_plot ( plot_objects : sequence(ref(cp)) )\n"
        "command object ps set ( file_name : \"mode_matching_field_plot.ogl\" )\n"
        "command object ps get_ogl_plot ( plot_objects : sequence(ref(fp)) )\n"
        "command object ps set ( file_name : \"radiation_pattern_3d.ogl\" )\n"
        "command object ps get_ogl_plot ( plot_objects : sequence(ref(rp)) )\n";
    const CommandRun r = run_commands(dir, example_horn() + "command object horn1 get_modes\n" + plots);
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_FALSE(has(r.screen, "FATAL")) << r.screen;

    // Horn geometry of the analysis: the alternate line set (not drawn by the 3D view) after a label.
    const std::vector<PlotLine> mp = plot_lines(file_lines(dir, "corrugated_horn_mode_matching_plot.ogl"));
    ASSERT_FALSE(mp.empty());
    EXPECT_EQ(mp[0].code, 3);
    EXPECT_EQ(mp[0].flag, -1);
    EXPECT_EQ(count_code(mp, 13), 4) << "interior, wall and subreflector... in both halves";
    EXPECT_EQ(count_code(mp, 2) + count_code(mp, 3), 1) << "only the label uses the normal set";

    // Wall currents: 64 faces per outline segment, four corners each; rings of 65 points.
    const std::vector<PlotLine> cp = plot_lines(file_lines(dir, "currents_colour_plot.ogl"));
    int ring_points = 0;  // the first polyline is the ring at the first wall point
    for (std::size_t i = 0; i < cp.size() && (ring_points == 0 || cp[i].code == 2); ++i)
        ring_points += cp[i].code == 3 || ring_points > 0 ? 1 : 0;
    EXPECT_EQ(ring_points, 65);
    const int faces = count_code(cp, 33);
    EXPECT_GT(faces, 0);
    EXPECT_EQ(faces % 64, 0);
    EXPECT_EQ(count_code(cp, 32), 3 * faces);
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex("        colour plot autoscale values:   Min: "
                                            " *-?0\\.[0-9]{4}E[-+][0-9]{2}   Max: *-?0\\.[0-9]{4}E[-+][0-9]{2}")))
        << r.out;

    // The field inside the horn: 2*9*24 faces per region, 2*90*24 on the end faces, 90 per wall
    // segment (black).
    const std::vector<PlotLine> fp = plot_lines(file_lines(dir, "mode_matching_field_plot.ogl"));
    int black = 0, coloured = 0;
    for (const PlotLine& l : fp)
        if (l.code == 33)
            (l.r == 0 && l.g == 0 && l.b == 0 ? black : coloured) += 1;
    std::smatch modules;
    ASSERT_TRUE(std::regex_search(r.screen, modules, std::regex("Number of segments +: ([0-9]+)"))) << r.screen;
    const int n = std::stoi(modules[1]);  // the plot meshes for the same shortest wavelength
    EXPECT_EQ(coloured, 2 * 9 * 24 * (n + 1) + 2 * 90 * 24);
    EXPECT_EQ(black % 90, 0);
    EXPECT_GT(black, 0);
    EXPECT_TRUE(has(r.out, "    Calculated field values:          Min:"));
    EXPECT_TRUE(has(r.out, "    Autoscale used in colour plot:    Min:"));

    // The radiation pattern: 90 x 180 faces at resolution 1.
    EXPECT_EQ(count_code(plot_lines(file_lines(dir, "radiation_pattern_3d.ogl")), 33), 16200);

    // The field plot is a cut-away view: seen from the open quadrant (x < 0, y > 0).
    const std::pair<const char*, const char*> pictures[] = {{"horn_section_plot", ""},
                                                            {"corrugated_horn_mode_matching_plot", ""},
                                                            {"currents_colour_plot", "215 35"},
                                                            {"mode_matching_field_plot", "150 30"},
                                                            {"radiation_pattern_3d", ""}};
    for (const auto& [kind, view] : pictures) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(keep_picture(dir, std::string(kind) + ".ogl", kind, view));
    }
}

}  // namespace
