// user_runs_test.cpp — zoral-analysis run as a new user runs it, with command files, object files
// and the GUI's channel: whole reports, out files and the files a run leaves behind.
#include <gtest/gtest.h>

#include <expat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"

#include "base/strings/vstr.h"
#include "text_checks.h"

namespace {

using zoral_test::dbl;
using zoral_test::has_in_order;
using zoral_test::lines;
using zoral_test::record;
using zoral_test::ScratchDir;

// What one finished run leaves to be checked. The screen text holds standard output and standard
// error together, out holds the contents of t.out, and the two vectors are those same texts split
// into lines.
struct UserRun {
    int exit_status = -1;
    std::string screen, out;
    std::vector<std::string> screen_lines, out_lines;
};

// Writes the commands (then "quit") to t.kmd in dir and runs "zoral-analysis t.kmd t.out t.log".
UserRun run(const ScratchDir& dir, const std::string& commands, const std::vector<std::string>& env = {})
{
    // quit is glued straight onto the commands, so they have to end in a newline; "idl
    // all_classes" without one would reach the program as "idl all_classesquit".
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    // Error reports have to land in the same text as normal output, since the tests look for "
    // ERROR:" lines in the screen text and check their order against other lines.
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;  // an empty console: the run never waits for input
    // Passive waiting asks the OpenMP runtime to let idle threads sleep instead of spin, which
    // matters when several tests share the processors. Variables from the caller, such as
    // OMP_NUM_THREADS, are appended after it.
    options.env = {"OMP_WAIT_POLICY=passive"};
    options.env.insert(options.env.end(), env.begin(), env.end());
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed start is
    // recorded here and the function still returns a result.
    EXPECT_TRUE(r.started);
    // The initialiser is positional: exit status, screen, out, then the two line vectors. Screen
    // and out have the same type, so swapping those fields in the struct would compile and
    // silently exchange the texts.
    UserRun result{r.exit_status, r.out, dir.read("t.out"), {}, {}};
    result.screen_lines = lines(result.screen);
    result.out_lines = lines(result.out);
    return result;
}

// Compares whole lines, leading blanks included: " coef.dat" and "     coef.dat (file)" are
// different lines and are counted apart.
long count_lines(const std::vector<std::string>& all, const std::string& line)
{
    return std::count(all.begin(), all.end(), line);
}

using zoral_test::has;

// The GUI's end of the channel on a fresh program in dir, its start-up exchange done.
struct Gui {
    zoral_test::GuiPeer peer;
    // The order is fixed: the program is started, its connection accepted, and the binary
    // directory sent as the answer to its first exchange, which it confirms with ok. The checks
    // are non-fatal because ASSERT cannot be used in a constructor.
    explicit Gui(const ScratchDir& dir)
    {
        peer.start(dir.path());
        EXPECT_TRUE(peer.accept());
        EXPECT_EQ(peer.ask(ZORAL_BIN_DIR), record("ok"));
    }
    // Ends the program in an orderly way: quit is sent, replies still under way are read and
    // dropped until none arrives, then the exit is awaited. The program must be in command mode by
    // then. The tests declare the ScratchDir before the Gui, so this runs while the directory
    // object still exists.
    ~Gui()
    {
        peer.send("quit");
        while (peer.receive(2000)) {
        }
        peer.wait_exit(5000);
    }
};

// Sets nothing but the file name, so the object stays incomplete, as the navigator's tree is
// expected to show. Both commands end in a newline, so further commands can be appended directly.
const char* const kCoefFile =
    "command object m create corrugated_horn_mode_matching\n"
    "command object m set ( coef_file_name : coef.dat )\n";

// ---- the files a project uses -----------------------------------------------------------------

// A class's member list already holds what it inherits: the file of a mode-matching object is one
// data file, in the navigator's tree as in both file-usage reports.
TEST(ProjectFiles, EachDataFileIsListedOnceByItsName)
{
    const ScratchDir dir;
    dir.write("NAV_CLS_TAB.DAT", "  0\n");  // no categories: the objects come under "Other objects"
    const UserRun r = run(dir, std::string(kCoefFile) +
                                   "navigate project\n"
                                   "show file_access object m\n"
                                   "show file_access all_objects\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    const std::vector<std::string> tree = {" Other objects (fixed)", "   m (incomplete)", " Files (fixed)",
                                           "   Data files (fixed)", "     coef.dat (file)"};
    // The search wants the five lines directly after one another, so an extra entry between the
    // object, the headings and the file makes it fail.
    const auto at = std::search(r.out_lines.begin(), r.out_lines.end(), tree.begin(), tree.end());
    EXPECT_NE(at, r.out_lines.end()) << r.out;
    // The search above stops at its first match and would not notice a second entry for the file;
    // the count does.
    EXPECT_EQ(count_lines(r.out_lines, "     coef.dat (file)"), 1) << r.out;
    EXPECT_TRUE(has_in_order(r.screen_lines, {" INFO: Files accessed by object m -", " coef.dat", " "}));
    // The bare name on its own line belongs to the report on object m. The report on all objects
    // gives the file in a row that starts with the owner, so it does not add to this count.
    EXPECT_EQ(count_lines(r.screen_lines, " coef.dat"), 1) << r.screen;
    EXPECT_TRUE(has_in_order(r.screen_lines,
                             {" INFO: Files accessed in current session -", " Files used by objects or commands:"}));
    long usage_rows = 0;
    // rfind with position 0 tests for a prefix. A row that starts with " m " and contains coef.dat
    // adds 1, while the plain line " coef.dat" adds 0.
    for (const std::string& line : r.screen_lines)
        usage_rows += line.rfind(" m ", 0) == 0 && has(line, "coef.dat");
    EXPECT_EQ(usage_rows, 1) << r.screen;
}

// The GUI's file-usage records: one record of owner, attribute and file per file.
TEST(ProjectFiles, GuiUsageRecordsCarryEachFileOnce)
{
    const ScratchDir dir;
    Gui gui(dir);
    EXPECT_EQ(gui.peer.ask("command object m create corrugated_horn_mode_matching"), record("ok"));
    gui.peer.ask("command object m set ( coef_file_name : coef.dat )");  // warns: no frequency yet
    // The whole reply is compared, so a second copy of owner, attribute and file would make it
    // longer and fail. The texts are fixed-width fields of 132, 132 and 200, and a changed width
    // in the program has to be followed here.
    EXPECT_EQ(gui.peer.ask("show file_access all_objects"),
              record("show_object_file_usage") + dbl(1.0) + zoral::fixed_text("m", 132) +
                  zoral::fixed_text("coef_file_name", 132) + zoral::fixed_text("coef.dat", 200));
}

// ---- defaults of the class definitions --------------------------------------------------------

// A blank default is no file, and a default file name is the name itself, without quotes.
TEST(ClassDefaults, FreshObjectsUseNoFilesAndTheirDefaultsAreThePlainTexts)
{
    const ScratchDir dir;
    // Neither object gets a set command, so whatever is reported comes from the class defaults
    // alone.
    const UserRun r = run(dir,
                          "command object m create corrugated_horn_mode_matching\n"
                          "show file_access object m\n"
                          "command object ht create horn_tolerance\n"
                          "command object ht getpath statistics_file\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has_in_order(
        r.screen_lines, {" INFO: Files accessed by object m -", " No files found!", " INFO: 0.0 Tolerance_stats.txt"}));
    // No command above contains a double quote, so a quote on the screen could not be an echo of
    // the input; it would have to come from a default or a message.
    EXPECT_FALSE(has(r.screen, "\"")) << r.screen;
}

// Parses a whole document with Expat; the error names the line when it is not well-formed XML.
std::string xml_error(const std::string& text)
{
    // A null encoding leaves Expat to use the one the document declares, or its own default.
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string error;
    // The final argument 1 marks this as the last piece of input. Without it Expat would wait for
    // more, and a document that stops before its closing tag would pass. The check covers
    // well-formedness, not whether elements and attributes fit a schema.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    // An empty string means the document was accepted.
    return error;
}

// Each class_structure command writes a file named after its class with the extension XML, while
// all_classes writes zoral.xml in lower case; the difference counts on a case-sensitive file
// system.
TEST(ClassDefaults, ExportedClassDefinitionsAreWellFormedXml)
{
    const ScratchDir dir;
    const UserRun r = run(dir,
                          "idl class_structure corrugated_horn_mode_matching\n"
                          "idl class_structure horn_tolerance\n"
                          "idl class_structure tabulated_circ_sym_reflector\n"
                          "idl all_classes\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    for (const char* file :
         {"corrugated_horn_mode_matching.XML", "horn_tolerance.XML", "tabulated_circ_sym_reflector.XML", "zoral.xml"}) {
        SCOPED_TRACE(file);
        const std::string text = dir.read(file);
        // Tells a missing or empty export apart from a malformed one. Being fatal, it ends the
        // test at the first such file.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(xml_error(text), "");
    }
    const std::string tolerance = dir.read("horn_tolerance.XML");
    // Line breaks and indentation are part of the expected text, so a change in the exporter's
    // layout fails here even if the XML means the same. This attribute has a default extension,
    // whereas coef_file_name below has an empty FileSpec.
    EXPECT_TRUE(has(tolerance,
                    "<Attribute Name=\"statistics_file\" Type=\"String\">\n      <FileSpec>\n"
                    "         <Extension Value=\"txt\"/>\n"))
        << tolerance;
    EXPECT_TRUE(has(dir.read("corrugated_horn_mode_matching.XML"),
                    "<Attribute Name=\"coef_file_name\" Type=\"String\">\n      <FileSpec/>\n"));
}

// ---- a failed command reports its cause and its outcome ---------------------------------------

struct ReadCase {
    // Shown by SCOPED_TRACE to tell which case failed.
    const char* name;
    const char* before;   // commands before the read
    const char* objects;  // the object file
    // The lines expected on the screen before the closing summary, in this order.
    std::vector<std::string> cause;
};

TEST(FollowUpReports, AFailedObjectFileReadEndsWithItsSummary)
{
    const ReadCase cases[] = {
        {"duplicate name",
         "command object a create coor_sys\n",
         "a coor_sys ( )\n",
         {" ERROR: Illegal new object name >a<", " - object already exists!"}},
        {"failed check",
         "",
         "a coor_sys ( base : 3 )\n",
         {" ERROR:", " Incorrect reference specification", " Attribute  : base", " In object  : a"}},
        {"cut-short file",
         "",
         "a coor_sys ( origin : struct( x : 1 mm\n",
         {" ERROR: Unexpected End Of file encountered in or preceding line    2"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        dir.write("ab.kob", c.objects);
        const UserRun r = run(dir, std::string(c.before) + "files read all ab.kob\n");
        EXPECT_EQ(r.exit_status, 1);
        // The cause is copied because the case is const. The summary is appended last, so it has
        // to come after the cause on the screen.
        std::vector<std::string> wanted = c.cause;
        wanted.push_back(" ERROR: The kob-file has not been read!");
        EXPECT_TRUE(has_in_order(r.screen_lines, wanted));
    }
}

// A value cut short in a data-mode request: the reader's report, then the attribute's failure.
TEST(FollowUpReports, ACutShortDataModeValueNamesTheAttributeFailure)
{
    const ScratchDir dir;
    Gui gui(dir);
    EXPECT_EQ(gui.peer.ask("command object cs1 create coor_sys"), record("ok"));
    // From here on requests are sent as records and binary values instead of command lines.
    EXPECT_EQ(gui.peer.ask("data_mode"), record("ok"));
    // x is complete with 7.0 and its unit mm; y has its number 1.0 and nothing after it.
    const std::string cut = dbl(7.0) + dbl(2.0) + "mm" + dbl(1.0);  // y's unit and z are missing
    const std::optional<std::string> reply =
        gui.peer.ask(record("set_object") + record("cs1") + record("origin") + cut);
    // Fatal, because the reply is dereferenced in the checks that follow.
    ASSERT_TRUE(reply);
    // The reply has to begin with the error record, not merely contain it.
    EXPECT_EQ(reply->rfind(record("error"), 0), 0u) << *reply;
    EXPECT_TRUE(has(*reply, "Attribute data end before their values")) << *reply;
    EXPECT_TRUE(has(*reply, " Invalid attribute data")) << *reply;
    EXPECT_EQ(gui.peer.ask("cui_mode"), record("ok"));  // back to commands, where "quit" is understood
}

// ---- horn_tolerance ---------------------------------------------------------------------------

// A later set that gives only the sample count keeps the seed and the statistics file given before.
TEST(HornTolerance, ALaterSetKeepsTheSeedAndFileGivenEarlier)
{
    const ScratchDir dir;
    // The first set on ht gives 2 samples, seed 7 and a.txt; the second changes the samples to 1.
    // The horn is a single waveguide section at one frequency with the exterior analysis off,
    // which keeps the computation small.
    const UserRun r = run(dir,
                          "command object f1 create frequency_range\n"
                          "command object f1 set ( frequency_range : struct(start_frequency: 10 GHz, "
                          "end_frequency: 10 GHz, number_of_frequencies: 1) )\n"
                          "command object wg create circular_waveguide_section\n"
                          "command object wg set ( conductivity : 5.8e7 S/m, radius : 10.0 mm, length : 20.0 mm )\n"
                          "command object h create combined_horn_section\n"
                          "command object h set ( horn_sections : sequence(ref(wg)) )\n"
                          "command object horn1 create corrugated_horn_mode_matching\n"
                          "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off )\n"
                          "command object ht create horn_tolerance\n"
                          "command object ht set ( source : ref(horn1), longitudinal_tolerance : 0.1 mm, "
                          "radial_tolerance : 0.1 mm, no_of_samples : 2, random_seed : 7, statistics_file : a.txt )\n"
                          "command object ht set ( no_of_samples : 1 )\n"
                          "command object ht get_influence ()\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // This is the class's default name. Had the second set put the attribute back to its default,
    // the statistics would have gone there instead of to a.txt.
    EXPECT_FALSE(dir.exists("Tolerance_stats.txt"));
    const std::vector<std::string> stats = lines(dir.read("a.txt"));
    // Seed 7 shows that the earlier value survived, and 1 sampling shows that the later set took
    // effect.
    EXPECT_TRUE(
        has_in_order(stats, {"Initial random seed:                  7", "Number of samplings:                  1"}))
        << dir.read("a.txt");
}

// ---- tabulated reflector ----------------------------------------------------------------------

TEST(TabulatedReflector, FactorsAndPointCountAreOptionalAndHugeCountsAreRefused)
{
    const ScratchDir dir;
    dir.write("arc.txt", "0 0\n10 1\n20 4\n");
    // Neither n_points nor any factor is given, and the run must succeed without even a warning.
    UserRun r = run(dir,
                    "command object r create tabulated_circ_sym_reflector\n"
                    "command object r set ( z_offset : 50 mm, thickness : 2 mm, file_name : arc.txt, "
                    "r_unit : mm, z_unit : mm )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_FALSE(has(r.screen, "WARNING")) << r.screen;

    // The same input with n_points added: 2e6 is 2000000, twice the limit of 1000000. The out file
    // still reports the redefinition with the count written as a plain integer.
    r = run(dir,
            "command object r create tabulated_circ_sym_reflector\n"
            "command object r set ( z_offset : 50 mm, thickness : 2 mm, file_name : arc.txt, "
            "r_unit : mm, z_unit : mm, n_points : 2e6 )\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_in_order(
        r.screen_lines, {" ERROR: Message from object r", " Number of radial points must not be larger than 1000000"}));
    EXPECT_TRUE(has_in_order(r.out_lines, {"  The arc is redefined in 2000000 equidistant points"}));
}

// A reflector placed absurdly far away is refused before the CAD kernel is asked to build it (which
// would not come back), while the same reflector at a sane place exports.
TEST(TabulatedReflector, ExportRefusesCoordinatesBeyondTenKilometres)
{
    const ScratchDir dir;
    // The points are deliberately usable in any order here: the radii run 0.3, 0.1, 0.2, 0.25, and
    // the second number is a tenth of the first throughout.
    dir.write("arc.txt", "tilted ring\n4 1 1\n0.3 0.03\n0.1 0.01\n0.2 0.02\n0.25 0.025\n");
    // Stops right after "z_offset : " so that each run can append its own value and the closing
    // parenthesis.
    const std::string reflector =
        "command object r create tabulated_circ_sym_reflector\n"
        "command object r set ( thickness : 2 mm, file_name : arc.txt, n_points : 5, "
        "z_offset : ";
    const std::string export_step = "command object r export_step (output_file_name: \"r.stp\", tolerance: 0.01 mm )\n";
    // 1e308 is still a finite double, the largest being about 1.8e308, so it can be read as a
    // number and has to be stopped by the coordinate limit. The refused run comes first: both
    // share a directory, and a file from the good run would spoil the check that r.stp is absent.
    UserRun r = run(dir, reflector + "-1e308 mm )\n" + export_step);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has(r.screen, "Coordinates beyond 10 km cannot be exported")) << r.screen;
    EXPECT_FALSE(dir.exists("r.stp"));
    r = run(dir, reflector + "50 mm )\n" + export_step);
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(dir.exists("r.stp"));
}

// ---- the task log -----------------------------------------------------------------------------

struct TaskCase {
    const char* name;
    // Commands that prepare the objects, each ending in a newline because the tested command is
    // appended directly.
    const char* setup;
    const char* command;  // the line after "command object "; the task log names the task by it
};

// A complete section with radius 10 mm. The CAD test relies on that radius when it adds a cone of
// another size.
const char* const kWaveguide =
    "command object wg create circular_waveguide_section\n"
    "command object wg set ( conductivity : 5.8e7 S/m, radius : 10.0 mm, length : 20.0 mm )\n";

// The line of the task's name, right after the header on the screen (blank lines between) and in
// the out file.
::testing::AssertionResult opens_task(const std::vector<std::string>& all, const std::string& name, int gap)
{
    const auto at = std::find(all.begin(), all.end(), " " + name);
    // The header stands gap + 1 lines above the name, so there must be that many lines before it.
    // With gap 1 a name at index 5 has its header at index 3, while a name at index 1 is refused
    // because the step back would leave the vector.
    if (at - all.begin() < gap + 1)
        return ::testing::AssertionFailure() << "no line [ " << name << "] after a header";
    const std::string& header = *(at - gap - 1);
    // The task number and the start time differ between runs, so just the fixed parts of the
    // header are compared.
    if (header.rfind(" ----- TASK No. ", 0) != 0 || !has(header, " -----     Started at "))
        return ::testing::AssertionFailure() << "[" << header << "] is no task header";
    return ::testing::AssertionSuccess();
}

TEST(TaskLog, ClassCommandsOutsideAComputeRunOpenTheirTask)
{
    // The spline's points run from 10 at 0 to 20 at 60, the same ends as the linear profile it is
    // to be fitted to.
    const std::string spline = std::string(
        "command object lp create linear_profile\n"
        "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, "
        "length : 60 mm )\n"
        "command object sp create spline_profile\n"
        "command object sp set ( z_unit : mm, rho_unit : mm, "
        "data_points : table(0 10 20 13 40 17 60 20) )\n");
    const std::string analysed =
        std::string(
            "command object f1 create frequency_range\n"
            "command object f1 set ( frequency_range : struct(start_frequency: 10 GHz, end_frequency: 10 GHz, "
            "number_of_frequencies: 1) )\n") +
        kWaveguide +
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off )\n";
    // The modes are computed before the cut is set up, so this case has an earlier task in its
    // output. The check looks for the tested command's own name and is not misled by that first
    // header.
    const std::string cut =
        analysed +
        "command object horn1 get_modes\n"
        "command object cut1 create spherical_cut\n"
        "command object cut1 set ( file_name : cut1.cut, file_format : kavro, polarisation : linear, "
        "near_far : far, e_h : e_field, theta_range : struct(start: 0.0, end: 90.0, np: 10), "
        "phi_range : struct(start: 0.0, end: 90.0, np: 2), cut_type : polar )\n";
    // The setup pointers come from c_str() of the strings above, which therefore have to outlive
    // this array and stay unmodified.
    const TaskCase cases[] = {
        {"get_coor_sys", "command object c create coor_sys\n", "c get_coor_sys ( )"},
        {"reshape_spline_profile", spline.c_str(),
         "sp reshape_spline_profile ( fit_to_profile : ref(lp), number_of_points : 5 )"},
        {"get_horn_section_mesh", kWaveguide, "wg get_horn_section_mesh ( unit : mm )"},
        {"export_step", kWaveguide, "wg export_step ( output_file_name : w.stp, tolerance : 0.01 mm )"},
        {"export_iges", kWaveguide, "wg export_iges ( output_file_name : w.igs, tolerance : 0.01 mm )"},
        {"export_step_2d", kWaveguide, "wg export_step_2d ( output_file_name : w2.stp, tolerance : 0.01 mm )"},
        {"get_modes", analysed.c_str(), "horn1 get_modes"},
        {"get_field", cut.c_str(), "cut1 get_field ( source : ref(horn1) )"},
    };
    for (const TaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        const UserRun r = run(dir, std::string(c.setup) + "command object " + c.command + "\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        // The screen has one blank line between header and name, the out file none, hence gap 1
        // here and 0 below.
        EXPECT_TRUE(opens_task(r.screen_lines, c.command, 1)) << r.screen;
        EXPECT_TRUE(opens_task(r.out_lines, c.command, 0)) << r.out;
    }
}

// ---- CAD export -------------------------------------------------------------------------------

// A cone that starts wider than the waveguide before it leaves a gap in the wall: the user's
// geometry, reported on behalf of the section, not an internal error.
TEST(CadExport, AWallThatDoesNotJoinIsReportedAsTheUsersGeometry)
{
    for (const char* format : {"export_step", "export_iges"}) {
        SCOPED_TRACE(format);
        const ScratchDir dir;
        // The waveguide ends at radius 10 mm and the cone starts at 15 mm, which leaves a step of
        // 5 mm in the wall. The order in the sequence decides which section is reported: the cone,
        // as the later one.
        const UserRun r = run(dir, std::string(kWaveguide) +
                                       "command object lp create linear_profile\n"
                                       "command object lp set ( input_radius : 15 mm, output_radius : 20 mm, "
                                       "length : 60 mm )\n"
                                       "command object cone create smooth_walled_section\n"
                                       "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
                                       "command object h create combined_horn_section\n"
                                       "command object h set ( horn_sections : sequence(ref(wg), ref(cone)) )\n"
                                       "command object h " +
                                       format + " ( output_file_name : h.cad, tolerance : 0.01 mm )\n");
        EXPECT_EQ(r.exit_status, 1);
        // The export is called on h, yet the message must name cone, the section the user has to
        // change.
        EXPECT_TRUE(has_in_order(r.screen_lines, {" ERROR: Message from object cone",
                                                  " The wall of cone does not start where the wall before it ends"}));
        EXPECT_FALSE(has(r.screen, "internal error")) << r.screen;
        // The directory is new for each format, so a file found here would have been left by the
        // failed export itself.
        EXPECT_FALSE(dir.exists("h.cad"));
    }
}

// ---- results and the thread count -------------------------------------------------------------

// The result file without its time stamp: everything else must match byte for byte.
std::string without_time_stamp(const std::string& text)
{
    std::string kept;
    // Drops every line that holds the DateTime element and ends each kept line with a newline, so
    // a difference in the last newline alone is not seen.
    for (const std::string& line : lines(text))
        if (!has(line, "<DateTime>"))
            kept += line + "\n";
    return kept;
}

TEST(ThreadCount, TheResultFileIsTheSameForAnyNumberOfThreads)
{
    // The exterior analysis is on here, with an exterior and two frequencies, so that the
    // comparison covers this part of the computation as well.
    const std::string horn =
        std::string(
            "command object f1 create frequency_range\n"
            "command object f1 set ( frequency_range : struct(start_frequency: 10 GHz, end_frequency: 12 GHz, "
            "number_of_frequencies: 2) )\n"
            "command object wg create circular_waveguide_section\n"
            "command object wg set ( conductivity : 5.8e7 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
            "command object lp create linear_profile\n"
            "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 60 mm )\n"
            "command object cone create smooth_walled_section\n"
            "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )\n"
            "command object outside create piecewise_linear_exterior\n"
            "command object outside set ( length_unit : mm, snap_to_aperture : on, "
            "nodes : table(0 24 -100 14 -120 14) )\n"
            "command object h create combined_horn_section\n"
            "command object h set ( horn_sections : sequence(ref(wg), ref(cone)), horn_exterior : ref(outside) )\n"
            "command object horn1 create corrugated_horn_mode_matching\n"
            "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : ") +
        "on, output_file_name : horn1.edi )\n"
        "command object horn1 get_modes\n";
    // Holds the result of the run with one thread, which comes first in the list; the runs with 2
    // and 4 threads are compared with it.
    std::string first;
    for (const char* threads : {"1", "2", "4"}) {
        SCOPED_TRACE(threads);
        const ScratchDir dir;
        const UserRun r = run(dir, horn, {std::string("OMP_NUM_THREADS=") + threads});
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        // Confirms that the exterior was really part of the run; otherwise equal files would say
        // nothing about it.
        EXPECT_TRUE(has(r.screen, "Number of exterior segments : ")) << r.screen;
        const std::string edi = without_time_stamp(dir.read("horn1.edi"));
        // Also guarantees that the text is not empty, so the test for an empty first is true in
        // the first round alone.
        ASSERT_TRUE(has(edi, "<Variable Name=\"horn1_ReturnLoss\"")) << edi;
        // The comparison uses EXPECT_TRUE on == because EXPECT_EQ would print both result files in
        // full on a mismatch.
        if (first.empty())
            first = edi;
        else
            EXPECT_TRUE(edi == first) << "the result file differs from the one of a single thread";
    }
}

}  // namespace
