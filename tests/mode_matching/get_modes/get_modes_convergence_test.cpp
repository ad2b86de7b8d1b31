// get_modes_convergence_test.cpp — the example horn's return loss with the exterior as modes are
// added: the exterior's default segmentation resolves the example's own 27 aperture modes but not
// 216; the run then says so with the accuracy that resolves them, and at that accuracy the return
// loss of 216 modes agrees with that of 27.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "get_modes_support.h"

#include "util/constants.h"

namespace {

using get_modes_test::has;

// The example's horn (sections and outer wall), without its export, object file and analysis.
std::string example_horn()
{
    std::ifstream in(std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd");
    std::stringstream text;
    text << in.rdbuf();
    std::string objects;
    for (const std::string& line : zoral_test::lines(text.str())) {
        if (has(line, "browse objects"))
            break;
        if (line.rfind("command object", 0) == 0 || line.rfind(" ", 0) == 0)
            objects += line + "\n";
    }
    return objects;
}

// An analysis of the horn at 16 GHz alone (the example's shortest wavelength, so the same meshes
// and the same 16 GHz figures as the example's sweep) with the exterior on.
std::string analysis(const std::string& name, int additional_modes, const std::string& accuracy)
{
    return "command object " + name + " create corrugated_horn_mode_matching\n" + "command object " + name +
           " set ( frequency : ref(f16), horn : ref(horn), exterior_analysis : on, additional_modes : " +
           std::to_string(additional_modes) +
           (accuracy.empty() ? std::string() : ", exterior_segmentation_accuracy : " + accuracy) + " )\n" +
           "command object " + name + " get_modes\n";
}

// The return losses with the exterior, in the order the analyses ran, from the out file's lines.
std::vector<double> return_losses(const std::string& out)
{
    std::vector<double> losses;
    static const std::regex line(R"(\+ext +([0-9.]+) dB)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        losses.push_back(std::stod((*it)[1].str()));
    return losses;
}

// The accuracy that gives the aperture segment (from the axis to the 25 mm rim) the elements
// 216 modes need: the segment is cut into nint(a / lambda * accuracy) elements, of which all but
// the last, tiny one are equal, and each of those carries at most three radial zeros of the
// highest mode (TM_1,216 has 216 zeros over the aperture): 1 + 216 / 3 = 73 elements.
int accuracy_for_216_modes()
{
    const double lambda = zoral::c0 / 16e9, a = 0.025;
    int accuracy = 1;
    while (std::floor(a / lambda * accuracy + 0.5) < 73)
        ++accuracy;
    return accuracy;
}

TEST(GetModesConvergence, TheExteriorSegmentationThatDoesNotResolveTheApertureModesIsNamedWithItsRemedy)
{
    const zoral_test::ScratchDir dir("zoral_mode_convergence_");
    const std::string accuracy = std::to_string(accuracy_for_216_modes());
    ASSERT_EQ(accuracy, "55");
    const std::string commands = example_horn() +
                                 "command object f16 create frequency\n"
                                 "command object f16 set ( frequency_list : sequence(16 GHz) )\n" +
                                 analysis("modes_27", 0, "") + analysis("modes_216", 189, "") +
                                 analysis("modes_216_fine", 189, accuracy) + analysis("modes_27_fine", 0, accuracy);
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    // Two threads: the results do not depend on the count, and beside a busy suite more only wait.
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=2"};
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_EQ(r.exit_status, 0) << r.out;

    // The one warning of the run, as the analysis starts and again in the summary, on the screen
    // and in the log, naming the command of the 216-mode analysis.
    int command_line = 0;
    {
        const std::vector<std::string> kmd = zoral_test::lines(commands);
        for (std::size_t i = 0; i < kmd.size() && command_line == 0; ++i)
            if (kmd[i] == "command object modes_216 get_modes")
                command_line = static_cast<int>(i) + 1;
    }
    const std::vector<std::string> text = {
        "The exterior segmentation is too coarse for the 216 aperture modes",
        "Its 20 elements across the aperture resolve at most 57 modes",
        "(three radial zeros per element): the results with the exterior may be wrong.",
        "Set exterior_segmentation_accuracy to 55 or more (it is 15).",
        "Command file t.kmd line " + std::to_string(command_line),
    };
    std::vector<std::string> wanted = {"WARNING: Message from object modes_216"};
    wanted.insert(wanted.end(), text.begin(), text.end());
    wanted.insert(wanted.end(),
                  {"Issued by routine: COR_HORN_MODE_MATCHING_GET_MODES", "Message from object modes_216"});
    wanted.insert(wanted.end(), text.begin(), text.end());
    for (const std::string& shown : {r.out, dir.read("t.log")}) {
        std::vector<std::string> got;
        for (const std::string& l : zoral_test::lines(shown))
            got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
        EXPECT_TRUE(zoral_test::has_in_order(got, wanted));
        std::size_t count = 0;
        for (std::size_t at = shown.find("too coarse"); at != std::string::npos; at = shown.find("too coarse", at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << shown;
    }

    // In the out file, which a user keeps, the warning stands once, beside the figures it concerns:
    // after the return loss of the 216-mode analysis, before its beam parameters.
    {
        const std::string out = dir.read("t.out");
        std::vector<std::string> got;
        for (const std::string& l : zoral_test::lines(out))
            got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
        std::vector<std::size_t> figures;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (has(got[i], "+ext "))
                figures.push_back(i);
        ASSERT_EQ(figures.size(), 4u) << out;
        std::vector<std::string> block = {"", "WARNING: " + text[0]};
        block.insert(block.end(), text.begin() + 1, text.end() - 1);
        ASSERT_GE(got.size(), figures[1] + 1 + block.size());
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(figures[1]) + 1,
                                           got.begin() + static_cast<long>(figures[1] + 1 + block.size())),
                  block)
            << out;
        std::size_t count = 0;
        for (std::size_t at = out.find("too coarse"); at != std::string::npos; at = out.find("too coarse", at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << out;
    }

    const std::vector<double> rl = return_losses(dir.read("t.out"));
    ASSERT_EQ(rl.size(), 4u) << dir.read("t.out");
    // The default segmentation resolves the example's 27 modes but not 216: their figures part by
    // far more than the spread of converged figures (about 0.1 dB) ...
    EXPECT_GT(std::abs(rl[1] - rl[0]), 0.5) << rl[0] << " " << rl[1];
    // ... and at the accuracy the warning names, 216 modes give the figure of 27, which is itself
    // the same at both accuracies.
    EXPECT_NEAR(rl[2], rl[0], 0.1);
    EXPECT_NEAR(rl[3], rl[0], 0.1);
    EXPECT_NEAR(rl[2], rl[3], 0.1);
}

}  // namespace

namespace {

// The out file's warning block of analysis `name` (its object message lines, indentation removed),
// from its first line up to the command file line.
std::vector<std::string> warning_block(const std::string& out, const std::string& name)
{
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& l : zoral_test::lines(out)) {
        const std::string line = l.substr(std::min(l.find_first_not_of(' '), l.size()));
        if (line == "WARNING: Message from object " + name)
            in = true;
        else if (in && line.rfind("WARNING:", 0) == 0)
            break;
        if (in)
            block.push_back(line);
        if (in && line.rfind("Command file", 0) == 0)
            break;
    }
    return block;
}

}  // namespace

// Below the default accuracy the example's 27 aperture modes are resolved from 8 on, but resolved
// is not settled: at 8 the return loss at 16 GHz is still some tenths of a dB from the figure of a
// fine segmentation. The warning of a coarse segmentation names the default accuracy, at which the
// figure has settled, a set below it recommends that same accuracy, and a run there warns of nothing.
TEST(GetModesConvergence, TheRemedyOfACoarseSegmentationSettlesTheFigures)
{
    const zoral_test::ScratchDir dir("zoral_mode_remedy_");
    const std::string commands = example_horn() +
                                 "command object f16 create frequency\n"
                                 "command object f16 set ( frequency_list : sequence(16 GHz) )\n" +
                                 analysis("at_4", 0, "4") + analysis("at_6", 0, "6") + analysis("at_8", 0, "8") +
                                 analysis("at_15", 0, "15") + analysis("at_30", 0, "30");
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive", "OMP_NUM_THREADS=2"};
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    const std::vector<std::string> kmd = zoral_test::lines(commands);
    const auto line_of = [&](const std::string& command) {
        for (std::size_t i = 0; i < kmd.size(); ++i)
            if (kmd[i] == command)
                return std::to_string(i + 1);
        return std::string("?");
    };
    struct Case {
        const char* name;
        std::vector<std::string> set_warning, run_warning;
    };
    const Case cases[] = {
        {"at_4",
         {"WARNING: Message from object at_4", "The exterior segmentation accuracy is extremely low (15 or higher is",
          "recommended)"},
         {"WARNING: Message from object at_4", "The exterior segmentation is too coarse for the 27 aperture modes",
          "Its 5 elements across the aperture resolve at most 12 modes",
          "(three radial zeros per element): the results with the exterior may be wrong.",
          "Set exterior_segmentation_accuracy to 15 or more (it is 4)."}},
        {"at_6",
         {"WARNING: Message from object at_6",
          "The exterior segmentation accuracy is lower than the recommended value of 15"},
         {"WARNING: Message from object at_6", "The exterior segmentation is too coarse for the 27 aperture modes",
          "Its 8 elements across the aperture resolve at most 21 modes",
          "(three radial zeros per element): the results with the exterior may be wrong.",
          "Set exterior_segmentation_accuracy to 15 or more (it is 6)."}},
        // Resolved, so the run says nothing; not settled, so the set recommends what the run would.
        {"at_8",
         {"WARNING: Message from object at_8",
          "The exterior segmentation accuracy is lower than the recommended value of 15"},
         {}},
    };
    const std::string out = dir.read("t.out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> set = c.set_warning, run = c.run_warning;
        set.push_back("Command file t.kmd line " + line_of("command object " + std::string(c.name) +
                                                           " set ( frequency : ref(f16), horn : "
                                                           "ref(horn), exterior_analysis : on, "
                                                           "additional_modes : 0, "
                                                           "exterior_segmentation_accuracy : " +
                                                           std::string(c.name + 3) + " )"));
        run.push_back("Command file t.kmd line " + line_of("command object " + std::string(c.name) + " get_modes"));
        const std::vector<std::string> screen = [&] {
            std::vector<std::string> got;
            for (const std::string& l : zoral_test::lines(r.out))
                got.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
            return got;
        }();
        EXPECT_NE(std::search(screen.begin(), screen.end(), set.begin(), set.end()), screen.end()) << r.out;
        if (c.run_warning.empty()) {
            // The set's warning is the analysis's only one: its run warns of nothing.
            EXPECT_EQ(std::count(screen.begin(), screen.end(), c.set_warning.front()), 1) << r.out;
            EXPECT_TRUE(warning_block(out, c.name).empty()) << out;
        } else {
            EXPECT_NE(std::search(screen.begin(), screen.end(), run.begin(), run.end()), screen.end()) << r.out;
        }
    }
    // The remedy's accuracy and the finer one warn of nothing.
    EXPECT_TRUE(warning_block(out, "at_15").empty()) << out;
    EXPECT_TRUE(warning_block(out, "at_30").empty()) << out;
    const std::vector<double> rl = return_losses(out);
    ASSERT_EQ(rl.size(), 5u) << out;
    // Resolved at 8 but not settled; settled at the remedy's 15, as at 30.
    EXPECT_GT(std::abs(rl[2] - rl[4]), 0.1) << rl[2] << " " << rl[4];
    EXPECT_LT(std::abs(rl[3] - rl[4]), 0.1) << rl[3] << " " << rl[4];
}

// One object analyses horns of different module and mode counts in turn, the smaller after the
// larger and the other way round: each with its outside as a fresh object analyses it (a count
// kept from the horn before would leave the outside without its set-up).
TEST(GetModesConvergence, AnObjectAnalysesEachHornAsAFreshOneDoes)
{
    const std::string small =
        "command object sfeed create circular_waveguide_section\n"
        "command object sfeed set ( radius : 8 mm, length : 10 mm, conductivity : 5.8e7 S/m )\n"
        "command object sstep create section_step\n"
        "command object sstep set ( input_radius : 8 mm, output_radius : 14.2 mm, l1 : 3 mm, l2 : 3 mm, "
        "conductivity : 5.8e7 S/m )\n"
        "command object swall create piecewise_linear_exterior\n"
        "command object swall set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 20 -20 20) )\n"
        "command object shorn create combined_horn_section\n"
        "command object shorn set ( horn_sections : sequence(ref(sfeed), ref(sstep)), horn_exterior : ref(swall) )\n";
    const auto object = [](const std::string& name, const std::string& horn) {
        return "command object " + name + " create corrugated_horn_mode_matching\n" + "command object " + name +
               " set ( frequency : ref(f16), horn : ref(" + horn + "), exterior_analysis : on )\n";
    };
    const auto analyse = [](const std::string& name, const std::string& horn) {
        return "command object " + name + " set ( horn : ref(" + horn + ") )\ncommand object " + name + " get_modes\n";
    };
    const zoral_test::ScratchDir dir("zoral_mode_counts_");
    const get_modes_test::Run r = get_modes_test::run_commands(
        dir, example_horn() + small +
                 "command object f16 create frequency\n"
                 "command object f16 set ( frequency_list : sequence(16 GHz) )\n" +
                 object("turns", "horn") + object("fresh_small", "shorn") + object("fresh_large", "horn") +
                 analyse("turns", "horn") + analyse("turns", "shorn") + analyse("turns", "horn") +
                 analyse("fresh_small", "shorn") + analyse("fresh_large", "horn"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(zoral_test::error_reports(r.screen), "") << r.screen;
    const std::vector<double> rl = return_losses(r.out);
    ASSERT_EQ(rl.size(), 5u) << r.out;
    EXPECT_EQ(rl[1], rl[3]);  // the small horn after the large one
    EXPECT_EQ(rl[0], rl[4]);
    EXPECT_EQ(rl[2], rl[4]);  // the large one after the small one
    EXPECT_NE(rl[0], rl[1]);
}
