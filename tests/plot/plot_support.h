// plot_support.h — what the plot tests share: zoral-analysis run on a command file in a scratch
// directory, the horns they draw, and the lines of the plot data files it writes.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace plot_test {

struct CommandRun {
    int exit_status = -1;
    std::string screen, out;
};

// Writes t.kmd (the commands, then quit) into dir and runs "zoral-analysis t.kmd t.out t.log".
inline CommandRun run_commands(const zoral_test::ScratchDir& dir, const std::string& commands)
{
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out")};
}

using zoral_test::has;

// A 60 mm copper guide of 11 mm radius with a thin outer wall: a combined horn h.
inline const std::string kGuideHorn =
    "command object wg create circular_waveguide_section\n"
    "command object wg set ( conductivity : 5.8e7 S/m, radius : 11 mm, length : 60 mm )\n"
    "command object ext create piecewise_linear_exterior\n"
    "command object ext set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 11.5 -60 11.5) )\n"
    "command object h create combined_horn_section\n"
    "command object h set ( horn_sections : sequence(ref(wg)), horn_exterior : ref(ext) )\n";

// The objects of the shipped example horn (examples/horn_analysis.kmd) from its feed to its
// analysis object horn1, analysed at 15 GHz only.
inline std::string example_horn()
{
    std::ifstream in(std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd");
    std::string line, objects;
    bool taking = false;
    while (std::getline(in, line)) {
        if (line.rfind("command object feed create", 0) == 0)
            taking = true;
        if (line.rfind("browse objects", 0) == 0)
            break;
        if (taking)
            objects += line + "\n";
    }
    return "command object f15 create frequency\n"
           "command object f15 set ( frequency_list : sequence(15 GHz) )\n" +
           objects +
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
           "coef_file_name : \"horn1.bin\" )\n";
}

inline std::vector<std::string> file_lines(const zoral_test::ScratchDir& dir, const std::string& name)
{
    return zoral_test::lines(dir.read(name));
}

// The point lines of a plot data file: codes in order (a label's text line is skipped).
struct PlotLine {
    double x, y, z, r, g, b;
    int code, flag;
};
inline std::vector<PlotLine> plot_lines(const std::vector<std::string>& lines)
{
    std::vector<PlotLine> out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        PlotLine p{};
        if (l.size() != 92)
            continue;  // a label's text
        double v[6];
        for (int k = 0; k < 6; ++k)
            v[k] = std::strtod(l.substr(static_cast<std::size_t>(14 * k), 14).c_str(), nullptr);
        p = {
            v[0], v[1], v[2], v[3], v[4], v[5], std::atoi(l.substr(84, 4).c_str()), std::atoi(l.substr(88, 4).c_str())};
        out.push_back(p);
        if (p.flag == -1)
            ++i;  // the label text follows
    }
    return out;
}

inline int count_code(const std::vector<PlotLine>& lines, int code)
{
    int n = 0;
    for (const PlotLine& l : lines)
        n += l.code == code ? 1 : 0;
    return n;
}

// Renders a plot data file with zoral-plot-picture into build/tests/plot/pictures/<name>.png; true
// when the picture was written.
// view: azimuth and elevation in degrees, blank for the tool's default.
inline bool keep_picture(const zoral_test::ScratchDir& dir, const std::string& file, const std::string& name,
                         const std::string& view = "")
{
    const std::string pictures = std::string(ZORAL_PICTURE_DIR);
    std::filesystem::create_directories(pictures);
    const std::string command = std::string(ZORAL_PICTURE_TOOL) + " '" + (dir.path() / file).string() + "' '" +
                                pictures + "/" + name + ".png' " + view;
    return std::system(command.c_str()) == 0 && std::filesystem::exists(pictures + "/" + name + ".png");
}

}  // namespace plot_test
