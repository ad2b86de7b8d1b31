// horn_tolerance_reports_e2e_test.cpp — zoral-analysis on command files with horn_tolerance
// objects, compared whole: the out-file block of a set, each attribute's echo after a blank line,
// a refusal that ends the set at its attribute, and a study whose source was never defined.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

struct Outcome {
    int exit_status = -1;
    std::string screen, out;
};

Outcome run(const std::string& commands)
{
    const zoral_test::ScratchDir dir("zoral_e2e_tolerance_reports_");
    dir.write("t.kmd", "command object ht create horn_tolerance\n" + commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out")};
}

// The message line of a set's block when the set is taken, and when it is refused.
const std::string kTaken = "  *** Message    :  New values in object";
const std::string kRefused = "  *** Message    :  Values not taken: the command was refused";

// The out-file lines from the set's message block up to the program's closing lines.
std::vector<std::string> set_block(const std::string& out)
{
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : zoral_test::lines(out)) {
        if (line == kTaken || line == kRefused)
            in = true;
        else if (line.rfind(" Total time", 0) == 0 || line.rfind(" ----- ", 0) == 0)
            in = false;
        if (in)
            lines.push_back(line);
    }
    return lines;
}

// The whole echo of a set that gives every attribute but the file name.
const std::vector<std::string> kEcho = {kTaken,
                                        " ",
                                        " ",
                                        "  Mode Matching:         mm1",
                                        " ",
                                        "  Longitudinal tolerance:   0.100000     mm",
                                        "   and in SI units      :   0.100000E-03 meter",
                                        " ",
                                        "  Radial tolerance      :   0.200000     mm",
                                        "   and in SI units    :   0.200000E-03 meter",
                                        " ",
                                        "  No. of estimation samples:              3",
                                        " ",
                                        "  Random seed          :          12345"};

TEST(HornToleranceReports, SetEchoesEachAttributeAfterABlankLine)
{
    const Outcome r =
        run("command object ht set ( source : ref(mm1), longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.2 mm,"
            " no_of_samples : 2.5, random_seed : 12345 )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_EQ(set_block(r.out), kEcho) << r.out;
}

// A refused value ends the set at its attribute: it and what came before are echoed, nothing after,
// under a message that tells the set as refused.
TEST(HornToleranceReports, RefusalEndsTheSetAtItsAttribute)
{
    struct Case {
        const char* attributes;
        std::vector<std::string> last;  // the echo after the longitudinal tolerance's lines (kEcho[0..6])
        const char* text;
    };
    const Case cases[] = {
        {"radial_tolerance : -0.2 mm, no_of_samples : 2.5",
         {" ", "  Radial tolerance      :  -0.200000     mm", "   and in SI units    :  -0.200000E-03 meter"},
         "The tolerance must be positive."},
        {"radial_tolerance : 0.2 mm, no_of_samples : 0.4, random_seed : 12345",
         {" ", "  Radial tolerance      :   0.200000     mm", "   and in SI units    :   0.200000E-03 meter", " ",
          "  No. of estimation samples:              0"},
         "The no. of samples must be positive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const Outcome r =
            run(std::string("command object ht set ( source : ref(mm1), longitudinal_tolerance : 0.1 mm, ") +
                c.attributes + " )\n");
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        std::vector<std::string> wanted(kEcho.begin(), kEcho.begin() + 7);
        wanted.front() = kRefused;
        wanted.insert(wanted.end(), c.last.begin(), c.last.end());
        EXPECT_EQ(set_block(r.out), wanted) << r.out;
        EXPECT_TRUE(zoral_test::has_in_order(
            zoral_test::lines(r.screen),
            {" ERROR: Message from object ht", std::string(" ") + c.text, " Command file t.kmd line 2"}))
            << r.screen;
    }
}

// The sample count and the seed are integers of the study: one beyond the largest is refused with
// its value, never wrapped to another number; the largest itself is taken.
TEST(HornToleranceReports, CountsBeyondTheLargestIntegerAreRefusedWithTheirValue)
{
    struct Case {
        const char* attribute;
        const char* echo;  // the attribute's echo line in the out file
        const char* text;  // the refusal; "" when the value is taken
    };
    const Case cases[] = {
        {"no_of_samples : 3e9", "  No. of estimation samples:     3000000000",
         "The no_of_samples 3000000000 is more than the largest count, 2147483647"},
        {"no_of_samples : 1e30", "  No. of estimation samples: **************",
         "The no_of_samples 1e+30 is more than the largest count, 2147483647"},
        {"no_of_samples : 2147483647", "  No. of estimation samples:     2147483647", ""},
        {"random_seed : 5e9", "  Random seed          :     5000000000",
         "The random_seed 5000000000 is more than the largest seed, 2147483647"},
        {"random_seed : 2147483647", "  Random seed          :     2147483647", ""},
        // Not positive: the clock seeds the study, as for any seed below one.
        {"random_seed : -1e20", "  Random seed          : **************", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const Outcome r = run(std::string("command object ht set ( source : ref(mm1), longitudinal_tolerance : 0.1 mm, "
                                          "radial_tolerance : 0.2 mm, ") +
                              c.attribute + " )\n");
        const std::vector<std::string> block = set_block(r.out);
        ASSERT_FALSE(block.empty()) << r.out;
        EXPECT_EQ(block.back(), c.echo) << r.out;
        if (*c.text == 0) {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_FALSE(zoral_test::has(r.screen, "ERROR")) << r.screen;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const std::vector<std::string> screen = zoral_test::lines(r.screen);
        const std::vector<std::string> wanted = {
            " ERROR: Message from object ht", std::string(" ") + c.text,       " Command file t.kmd line 2", " ",
            " ERROR: Message from object ht", " Not able to execute message.", " Command file t.kmd line 2"};
        EXPECT_NE(std::search(screen.begin(), screen.end(), wanted.begin(), wanted.end()), screen.end()) << r.screen;
    }
}

// A source named but never defined: the study names it, and itself as the object that refers to
// it, as every horn's check names a missing object, and runs nothing.
TEST(HornToleranceReports, StudyOfAnUndefinedSourceNamesIt)
{
    const Outcome r =
        run("command object ht set ( source : ref(mm1), longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.2 mm )\n"
            "command object ht get_influence\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_EQ(zoral_test::error_reports(r.screen),
              " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
              " The missing object is mm1 which is needed by\n the get_influence command in line 3 of the kmd-file\n"
              " It is referenced by object ht.\n \n")
        << r.screen;
}

}  // namespace

namespace {

// The example project's objects: a horn whose narrowest wall radius is the feed's 9.5 mm and whose
// teeth are 0.666667 mm wide.
std::string example_objects()
{
    std::ifstream in(std::string(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Session {
    int exit_status = -1;
    std::string screen;
};

// zoral-analysis on t.kmd in dir, its screen with the error stream.
Session run_commands(const zoral_test::ScratchDir& dir, const std::string& commands)
{
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out};
}

const char* const kNotAble =
    " ERROR: Message from object tol\n"
    " Not able to execute message.\n"
    " Command file t.kmd line ";

}  // namespace

// A tolerance the horn cannot take: a radial draw of up to 20 mm would make the 9.5 mm feed's
// radius negative, one of 9.5 mm could make it zero, a longitudinal one of 140 mm could take every
// tooth away. Whether the horn is known when the tolerances are set or comes later, the set takes
// them (what a horn takes depends on the horn, which may change before the study runs) and the
// study refuses them before any analysis: nothing is analysed and no statistics are written.
TEST(HornToleranceReports, ToleranceTheHornCannotTakeIsRefusedBeforeTheStudy)
{
    struct Case {
        const char* tolerances;
        std::string refusal;  // the screen from the study's first error on, but its line
    };
    const Case cases[] = {
        {"longitudinal_tolerance : 0.1 mm, radial_tolerance : 20 mm",
         " ERROR: The radial_tolerance 20 mm is not below the horn's narrowest wall\n"
         " radius: a perturbed radius could reach zero or less. The largest it takes is\n"
         " 9.49999 mm.\n"},
        // No piece bounds a length, but a sample's lengths stay numbers the analysis holds.
        {"longitudinal_tolerance : 1e308 mm, radial_tolerance : 0.1 mm",
         " ERROR: The longitudinal_tolerance 1e+308 mm is not below the longest tolerance\n"
         " whose samples the analysis holds: a perturbed horn's lengths could reach 1e+100\n"
         " m, more than the analysis holds. The largest it takes is 1.35135e+101 mm.\n"},
        // The largest taken in the unit given.
        {"longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.95 cm",
         " ERROR: The radial_tolerance 0.95 cm is not below the horn's narrowest wall\n"
         " radius: a perturbed radius could reach zero or less. The largest it takes is\n"
         " 0.949999 cm.\n"},
    };
    for (const Case& c : cases) {
        for (const bool horn_known : {true, false}) {
            SCOPED_TRACE(std::string(c.tolerances) + (horn_known ? ", the horn known at the set" : ""));
            const zoral_test::ScratchDir dir("zoral_e2e_tolerance_bound_");
            dir.write("t.kob", example_objects());
            const std::string read = "files read all t.kob\ncommand object horn1 set ( exterior_analysis : off )\n";
            const std::string set =
                "command object tol create horn_tolerance\n"
                "command object tol set ( source : ref(horn1), " +
                std::string(c.tolerances) + ", no_of_samples : 3, random_seed : 7 )\n";
            const Session r =
                run_commands(dir, (horn_known ? read + set : set + read) + "command object tol get_influence\n");
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_EQ(zoral_test::error_reports(r.screen), c.refusal + " \n" + kNotAble + "5\n \n") << r.screen;
            EXPECT_FALSE(zoral_test::has(r.screen, "Return loss")) << r.screen;
            EXPECT_FALSE(dir.exists("Tolerance_stats.txt"));
        }
    }
}

// A session that holds a study writes an object file it reads back whatever became of the study's
// horn: the feed and the converter narrowed below the radial tolerance, a feed wider than the
// converter, a converter's profile that does not exist (a ghost, as a file may have it). Each file
// reads back whole, and written again is the same file; the study, which meets the horn where its
// work is done, refuses at get_influence with the whole report of what it met (a missing object is
// met before: the check every computation passes names it), and no read ends in an internal error.
TEST(HornToleranceReports, AFileWithAStudyReadsBackWhateverItsHornBecame)
{
    struct Case {
        const char* name;
        const char* change;         // the commands that change the horn after the study was set
        std::string refusal;        // the screen of get_influence (line 2), from its first error on
        bool reaches_study = true;  // the study's own failure follows; else the check before it stops it
    };
    const Case cases[] = {
        {"narrowed below the tolerance",
         "command object feed set ( radius : 8 mm )\ncommand object mc_profile set ( input_radius : 8 mm )\n",
         " ERROR: The radial_tolerance 9 mm is not below the horn's narrowest wall radius:\n"
         " a perturbed radius could reach zero or less. The largest it takes is 7.99999\n"
         " mm.\n"
         " \n"},
        {"a feed wider than the converter", "command object feed set ( radius : 9.6 mm )\n",
         " ERROR: Message from object horn\n"
         " The input radius of a horn section must match the output radius of the\n"
         " previous section. The offending objects are:\n"
         " feed                           output radius :   0.960000E-02 meter\n"
         " converter                      input radius  :   0.950000E-02 meter\n"
         " Command file t.kmd line 2\n"
         " \n"},
        {"a ghost profile", "command object converter set ( profile : ref(nosuch) )\n",
         " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
         " The missing object is nosuch which is needed by\n"
         " the get_influence command in line 2 of the kmd-file\n"
         " It is referenced by object converter.\n"
         " \n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_e2e_tolerance_file_");
        dir.write("example.kob", example_objects());
        const Session written =
            run_commands(dir, std::string("files read all example.kob\n"
                                          "command object horn1 set ( exterior_analysis : off )\n"
                                          "command object tol create horn_tolerance\n"
                                          "command object tol set ( source : ref(horn1), "
                                          "longitudinal_tolerance : 0.1 mm, radial_tolerance : 9 mm, "
                                          "no_of_samples : 2, random_seed : 7 )\n") +
                                  c.change + "files write all own.kob\n");
        ASSERT_EQ(written.exit_status, 0) << written.screen;
        const Session read = run_commands(dir,
                                          "files read all own.kob\n"
                                          "files write all again.kob\n"
                                          "browse objects\n");
        EXPECT_EQ(read.exit_status, 0) << read.screen;
        EXPECT_EQ(zoral_test::error_reports(read.screen), "") << read.screen;
        EXPECT_EQ(dir.read("again.kob"), dir.read("own.kob"));
        for (const char* object : {"f15", "feed", "mc_profile", "converter", "flare_profile", "flare", "outside",
                                   "horn", "horn1", "pattern", "pattern_edi", "tol"})
            EXPECT_TRUE(zoral_test::has(read.screen, std::string(" ") + object + " ")) << object << "\n" << read.screen;
        const Session study = run_commands(dir, "files read all own.kob\ncommand object tol get_influence\n");
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        EXPECT_FALSE(zoral_test::has(study.screen, "internal error")) << study.screen;
        EXPECT_EQ(zoral_test::error_reports(study.screen),
                  c.reaches_study ? c.refusal + kNotAble + "2\n \n" : c.refusal)
            << study.screen;
    }
}
