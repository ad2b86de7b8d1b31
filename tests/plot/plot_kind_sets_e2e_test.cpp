// plot_kind_sets_e2e_test.cpp — zoral-analysis setting plot kinds from command files: each refusal
// of a kind's set routine as the user reads it (the whole report), and the values an accepted set
// stores as its echo in the out file shows them.
#include <gtest/gtest.h>

#include "plot_support.h"

namespace {

using namespace plot_test;
using zoral_test::has_in_order;
using zoral_test::ScratchDir;

// The screen lines of the first report, from its heading to the line naming the command.
std::vector<std::string> first_report(const std::string& screen)
{
    std::vector<std::string> report;
    for (const std::string& l : zoral_test::lines(screen)) {
        if (report.empty() && l.find("ERROR: Message from object") == std::string::npos)
            continue;
        report.push_back(l);
        if (l.find("Command file t.kmd line") != std::string::npos)
            break;
    }
    return report;
}

TEST(PlotKindSets, RefusalsNameTheObjectAndTheRule)
{
    struct Case {
        const char* what;
        const char* commands;
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"a negative dynamic range",
         "command object r create radiation_pattern_3d\ncommand object r set ( dynamic_range : -1 )\n",
         {" ERROR: Message from object r", " The dynamic range must be larger than zero",
          " Command file t.kmd line 2"}},
        {"a beam index below 1 before rounding",
         "command object r create radiation_pattern_3d\ncommand object r set ( beam_index : 0.5 )\n",
         {" ERROR: Message from object r", " The beam index must be an integer larger than zero",
          " Command file t.kmd line 2"}},
        {"a frequency index of the wall currents below 1",
         "command object c create currents_colour_plot\ncommand object c set ( frequency_index : 0.9 )\n",
         {" ERROR: Message from object c", " The frequency index must be one or larger", " Command file t.kmd line 2"}},
        {"a field plot's minimum set above its stored user-defined maximum",
         "command object f create mode_matching_field_plot\n"
         "command object f set ( scaling : user_defined, scale_max : 5 )\n"
         "command object f set ( scale_min : 6 )\n",
         {" ERROR: Message from object f", " The minimum value on the colour scale must be smaller than the maximum",
          " Command file t.kmd line 3"}},
        {"an accuracy index rounding below 1 after an accepted selection",
         "command object h create horn_section_plot\ncommand object h set ( plot_selection : reflector )\n"
         "command object h set ( accuracy_index : -2 )\n",
         {" ERROR: Message from object h", " Illegal value for accuracy index specified",
          " Command file t.kmd line 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const CommandRun r = run_commands(dir, c.commands);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(first_report(r.screen), c.report) << r.screen;
    }
}

TEST(PlotKindSets, AcceptedValuesAreStoredRoundedAndEchoed)
{
    ScratchDir dir;
    const CommandRun r = run_commands(dir,
                                      "command object r create radiation_pattern_3d\n"
                                      "command object r set ( dynamic_range : 0, frequency_index : 1.5, "
                                      "transparency : OFF, max_radius : 100 mm )\n"
                                      "command object c create currents_colour_plot\n"
                                      "command object c set ( beam_index : 2.5, frequency_index : 1 )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(
        has_in_order(zoral_test::lines(r.out),
                     {"  Dynamic range  :        0.0", "  Max radius :  0.100000E+03 mm", "  Frequency index :     2",
                      "  transparency : OFF", "  frequency_index :     1", "  beam_index :     3"}))
        << r.out;
}

}  // namespace
