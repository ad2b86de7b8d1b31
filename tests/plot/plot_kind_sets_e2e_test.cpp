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
    // The report itself serves as the state: while it is empty, lines other than a heading are
    // skipped, and once the heading is in, every line is kept up to and including the one naming
    // the command. A screen without a heading gives an empty result, which matches none of the
    // expected reports.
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
    // The index values sit where the order of checking and rounding matters: 0.5 and 0.9 would
    // both become 1 if rounded to the nearest integer first, and so pass a test for one or larger.
    // The minimum of 6 is refused only because the maximum of 5 was stored by the command before
    // it, so the check has to use stored values as well as those given.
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

// Every kind's names attribute: a list that holds "all" (or "ALL"), wherever it stands, stands for
// every suitable object again, as a fresh plot object does, also after names were given; a list
// without it names its objects as given.
TEST(PlotKindSets, AllAmongTheNamesStandsForEveryObject)
{
    struct Kind {
        const char* kind;
        const char* names;       // its names attribute
        const char* count_line;  // the echo's count line, before the count
    };
    const Kind kinds[] = {
        {"horn_section_plot", "horn_section_names", "  number of horn sections to be plotted : "},
        {"radiation_pattern_3d", "source_names", "  number of sources to be plotted : "},
        {"corrugated_horn_mode_matching_plot", "source_names", "  number of sources to be plotted : "},
        {"currents_colour_plot", "current_objects", "  number of sources to be plotted : "},
        {"mode_matching_field_plot", "source_names", "  number of sources to be plotted : "},
    };
    struct List {
        const char* what;
        // The text ref(a) or ref(b) here is a placeholder, replaced below by the objects that suit
        // the kind.
        const char* given;  // the sequence's references, after the first set's ref(a)
        std::vector<std::string> echo;
    };
    for (const Kind& k : kinds) {
        // A horn drawing names horn sections, the other kinds name analyses, so the two objects in
        // the lists depend on the kind. The section h comes from kGuideHorn; h2, horn1 and horn2
        // are created in the commands below.
        const bool horns = std::string(k.kind) == "horn_section_plot";
        const std::string a = horns ? "h" : "horn1", b = horns ? "h2" : "horn2";
        // The echoed count is the number of references given, not of the objects they stand for: a
        // list of a name and ALL echoes a count of 2, followed by the entry all in lower case.
        const List lists[] = {
            {"ALL after a name", "ref(a), ref(ALL)", {std::string(k.count_line) + "2", "     1   all"}},
            {"all first", "ref(all), ref(b)", {std::string(k.count_line) + "2", "     1   all"}},
            {"names without it", "ref(a), ref(b)", {std::string(k.count_line) + "2", "     1   " + a, "     2   " + b}},
        };
        for (const List& l : lists) {
            SCOPED_TRACE(std::string(k.kind) + ", " + l.what);
            std::string given = l.given;
            // Puts the real names in place of the placeholders, so for a horn drawing "ref(a),
            // ref(b)" becomes "ref(h), ref(h2)". The closing bracket is part of the search text,
            // which keeps ref(all) from being taken for ref(a). A list lacking one of the
            // placeholders is left as it is for that one.
            for (const auto& [from, to] :
                 {std::pair<std::string, std::string>{"ref(a)", "ref(" + a + ")"}, {"ref(b)", "ref(" + b + ")"}})
                if (const std::size_t at = given.find(from); at != std::string::npos)
                    given.replace(at, from.size(), to);
            ScratchDir dir;
            // The opening of both set commands. The first gives the single object a, the second
            // the list under test, so that the second has stored names to replace.
            const std::string set = std::string("command object p set ( ") + k.names + " : sequence(";
            const CommandRun r = run_commands(
                dir, kGuideHorn +
                         "command object h2 create combined_horn_section\n"
                         "command object h2 set ( horn_sections : sequence(ref(wg)) )\n"
                         "command object f1 create frequency\n"
                         "command object f1 set ( frequency_list : sequence(15 GHz) )\n"
                         "command object horn1 create corrugated_horn_mode_matching\n"
                         "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off )\n"
                         "command object horn2 create corrugated_horn_mode_matching\n"
                         "command object horn2 set ( frequency : ref(f1), horn : ref(h2), exterior_analysis : off )\n"
                         "command object p create " +
                         k.kind + "\n" + set + "ref(" + a + ")) )\n" + set + given + ") )\n");
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            // The echo of the first set is expected before that of the second. This shows that the
            // name really was stored before the list under test took its place.
            std::vector<std::string> echo = {std::string(k.count_line) + "1", "     1   " + a};
            echo.insert(echo.end(), l.echo.begin(), l.echo.end());
            EXPECT_TRUE(has_in_order(zoral_test::lines(r.out), echo)) << r.out;
        }
    }
    // A horn drawing given one horn, then ALL, draws both horns again, as before any names.
    const std::string draw =
        "command object ps create plot_settings\ncommand object ps set ( file_name : \"d.xyz\" )\n"
        "command object ps get_xyz_plot ( plot_objects : sequence(ref(p)) )\n";
    const std::string horns = kGuideHorn +
                              "command object h2 create combined_horn_section\n"
                              "command object h2 set ( horn_sections : sequence(ref(wg)) )\n"
                              "command object p create horn_section_plot\n";
    // Three runs that differ only in the names given: none, h followed by a list with ALL, and h
    // alone. Each has its own folder because all of them write d.xyz.
    ScratchDir fresh, again, one;
    // An ASSERT, as the comparisons at the end mean nothing unless each run has written its
    // drawing.
    ASSERT_EQ(run_commands(fresh, horns + draw).exit_status, 0);
    ASSERT_EQ(
        run_commands(again, horns + "command object p set ( horn_section_names : sequence(ref(h)) )\n" +
                                "command object p set ( horn_section_names : sequence(ref(h), ref(ALL)) )\n" + draw)
            .exit_status,
        0);
    ASSERT_EQ(run_commands(one, horns + "command object p set ( horn_section_names : sequence(ref(h)) )\n" + draw)
                  .exit_status,
              0);
    EXPECT_EQ(file_lines(again, "d.xyz"), file_lines(fresh, "d.xyz"));
    // Guards the comparison above: if the names had no effect on the drawing, the two files would
    // be equal whatever ALL did.
    EXPECT_NE(file_lines(one, "d.xyz"), file_lines(fresh, "d.xyz"));
}

// The halves show the direction of rounding: 1.5 is stored as 2 and 2.5 as 3, so a half goes up
// and not to the nearest even number, which would turn 2.5 into 2.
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
    // The echo follows an order of its own, not that of the command: beam_index is set before
    // frequency_index but is expected after it, and max_radius, given last, comes second. The
    // radius is shown in the unit it was given in, 100 mm as 0.100000E+03 mm.
    EXPECT_TRUE(
        has_in_order(zoral_test::lines(r.out),
                     {"  Dynamic range  :        0.0", "  Max radius :  0.100000E+03 mm", "  Frequency index :     2",
                      "  transparency : OFF", "  frequency_index :     1", "  beam_index :     3"}))
        << r.out;
}

}  // namespace
