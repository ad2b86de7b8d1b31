// zoral-analysis on command files with corrugated_horn_mode_matching objects: the echo block of a
// set in its fixed order, the excitation summary, warnings, refused values and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

// Runs the analysis program on a short command file and compares what it leaves behind with
// expected text. run() writes the file from a fixed preamble plus the test's own commands and
// gathers exit status, screen and both files in this struct. The tests build those commands from
// kRoadSet, and the expected lines go through column() so that they carry the leading blank of the
// program's output. No state passes between tests: a call of run() makes its own scratch directory
// and its own horn1.
struct CommandRun {
    int exit_status = -1;
    // The order of the members matters: run() fills the struct by position, so swapping two of
    // these strings would compile and feed the wrong text to the checks.
    std::string screen, out, log;
    std::vector<std::string> out_lines;
};

// The road's frequency object f1 (8-12 GHz, 3 frequencies) and waveguide wg (r = 10 mm), then the
// given commands; "quit" ends the file.
CommandRun run(const std::string& commands)
{
    // Must stay in scope until t.out and t.log have been read below; the result holds their
    // contents as strings and doesn't refer to the directory afterwards.
    const zoral_test::ScratchDir dir("zoral_e2e_mm_objects_");
    dir.write("t.kmd",
              "command object f1 create frequency_range\n"
              "command object f1 set ( frequency_range : struct(start_frequency: 8.0 GHz, end_frequency: 12.0 GHz,"
              " number_of_frequencies: 3) )\n"
              "command object wg create circular_waveguide_section\n"
              "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
              "command object horn1 create corrugated_horn_mode_matching\n" +
                  commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;  // an empty console: the run never waits for input
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value. The test goes on with whatever the run gave.
    EXPECT_TRUE(r.started);
    // Here r.out is the console text and becomes screen, while the struct's own out is the content
    // of t.out. The two are easily mixed up.
    CommandRun result{r.exit_status, r.out, dir.read("t.out"), dir.read("t.log"), {}};
    result.out_lines = zoral_test::lines(result.out);
    return result;
}

using zoral_test::has;

// Left open on purpose: there is no closing parenthesis or newline. A test appends " )\n" to end
// the set as it is, or ", attribute : value )\n" to add to it. No excitation is given, so the
// tests that add none see the default one.
const std::string kRoadSet =
    "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off,"
    " output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\"";

// The out file and the screen write each line after one blank column, trailing blanks removed.
std::string column(const std::string& text)
{
    std::string line = " " + text;
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    // A blank line is expected as a single blank, not as an empty string: " " becomes two blanks,
    // is erased to nothing and comes back as " ". By contrast " Horn : wg" just gains a second
    // leading blank.
    return line.empty() ? " " : line;
}

std::vector<std::string> out_lines(std::initializer_list<const char*> texts)
{
    std::vector<std::string> v;
    for (const char* t : texts)
        v.push_back(column(t));
    return v;
}

// Does for the string lists of the case tables what out_lines does for literals. The refused cases
// use it for screen lines too, as these begin with the same blank column.
std::vector<std::string> columns(const std::vector<std::string>& texts)
{
    std::vector<std::string> v;
    for (const std::string& t : texts)
        v.push_back(column(t));
    return v;
}

// The summary of the default excitation, TE11 with linear_x and a zero ratio. The angle is in
// degrees, so -0.90000000E+02 is the quarter turn that linear_x gets; linear_y gets none.
const std::vector<std::string> kExcitationSummary =
    out_lines({" ", " The excitation mode is : TE11", " The polarisation of the mode is : linear_x",
               " Relatively to the y-axis, the mode is rotated:  -0.90000000E+02",
               " Real part of polarisation ratio:        0.00000000E+00",
               " Imaginary part of polarisation ratio:   0.00000000E+00"});

TEST(ModeMatchingObjectE2E, CreateAndSetEchoInFixedOrder)
{
    const CommandRun r = run(kRoadSet + " )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // This is the program's order, not that of the command: kRoadSet gives exterior_analysis
    // before the two file names, yet its echo, "Interior exterior", comes after them.
    std::vector<std::string> wanted =
        out_lines({" *** Object name:  horn1", " *** Message    :  Object created",
                   " *** Message    :  New values in object", " Frequency : f1", " Horn : wg",
                   " Output file name : horn1.edi", " Coefficients file name : horn1.bin", " Interior exterior : off"});
    // The summary has to follow the last echoed attribute, so it is appended to the same ordered
    // list instead of being checked by itself.
    wanted.insert(wanted.end(), kExcitationSummary.begin(), kExcitationSummary.end());
    EXPECT_TRUE(zoral_test::has_in_order(r.out_lines, wanted));
    // Only the attributes given are echoed.
    EXPECT_FALSE(has(r.out, "Segmentation accuracy")) << r.out;
    EXPECT_FALSE(has(r.out, "Factor amp.")) << r.out;
}

TEST(ModeMatchingObjectE2E, OptionalAttributesTakeTheirPlaceInTheEcho)
{
    // The added attributes stand at the end of the command but are echoed among those of kRoadSet,
    // the accuracy between horn and output file name. The 2.9 additional modes become 2: the
    // fraction is cut off, not rounded.
    const CommandRun r = run(kRoadSet +
                             ", segmentation_accuracy : 30.0, factor : struct(db: 20.0, deg: 90.0),"
                             " additional_modes : 2.9, detailed_analysis_data : off )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        r.out_lines,
        out_lines({" Horn : wg", " Segmentation accuracy  :   30.0", " Output file name : horn1.edi",
                   " Coefficients file name : horn1.bin", " Factor amp. :    20.0000 dB",
                   " Factor phase :    90.0000 deg", " Interior exterior : off", " Additional number of modes  :    2",
                   " Detailed analysis data : off", " The excitation mode is : TE11"})));
    // 30 is the recommended accuracy: no warning.
    EXPECT_FALSE(has(r.screen, "segmentation accuracy")) << r.screen;
}

// Values the set accepts, and the lines and reports they give.
struct AcceptedCase {
    const char* name;
    const char* attributes;
    // May leave out lines between two that it names: the ratio-one case goes from the polarisation
    // straight to the real part, past the rotation line.
    std::vector<std::string> out;  // in this order, without the blank column
    const char* report;            // on the screen; "" for none
};

TEST(ModeMatchingObjectE2E, AcceptedValuesAndTheirWarnings)
{
    // The values sit on the edges of the rules. Accuracy is printed six wide with one decimal, so
    // 10000.0 needs seven places and gives six asterisks. An exterior accuracy of 14.9 warns and
    // 15.0 doesn't. A ratio of magnitude exactly 1 still passes for linear_x. The -1.5 extra modes
    // become -1, which shows cutting toward zero, as rounding down would give -2.
    const AcceptedCase cases[] = {
        {"low accuracy",
         "segmentation_accuracy : 10.0",
         {" Segmentation accuracy  :   10.0"},
         "The segmentation accuracy is lower than the recommended value of 30"},
        {"zero accuracy",
         "segmentation_accuracy : 0.0",
         {" Segmentation accuracy  :    0.0"},
         "The segmentation accuracy is extremely low (30 or higher is recommended)"},
        {"accuracy too wide for its field",
         "segmentation_accuracy : 10000.0",
         {" Segmentation accuracy  : ******"},
         ""},
        {"zero factor",
         "factor : struct(db: 0.0, deg: 0.0)",
         {" Factor amp. :     0.0000 dB", " Factor phase :     0.0000 deg"},
         ""},
        {"negative extra modes", "additional_modes : -1.5", {" Additional number of modes  :   -1"}, ""},
        {"exterior accuracy 6",
         "exterior_segmentation_accuracy : 6.0",
         {" Exterior segmentation accuracy  :    6.0"},
         "The exterior segmentation accuracy is lower than the recommended value of 15"},
        // The recommended accuracy is the default, the least a run's segmentation warning names.
        {"exterior accuracy 14.9",
         "exterior_segmentation_accuracy : 14.9",
         {" Exterior segmentation accuracy  :   14.9"},
         "The exterior segmentation accuracy is lower than the recommended value of 15"},
        {"exterior accuracy 15",
         "exterior_segmentation_accuracy : 15.0",
         {" Exterior segmentation accuracy  :   15.0"},
         ""},
        {"exterior accuracy 0",
         "exterior_segmentation_accuracy : 0.0",
         {" Exterior segmentation accuracy  :    0.0"},
         "The exterior segmentation accuracy is extremely low"},  // the screen wraps the rest
        {"ratio of magnitude one",
         "fundamental_mode : struct(polarisation: linear_x, polarisation_ratio_real: 1.0,"
         " polarisation_ratio_imag: 0.0)",
         {" The polarisation of the mode is : linear_x", " Real part of polarisation ratio:        0.10000000E+01"},
         ""},
        {"linear_y is not rotated",
         "fundamental_mode : struct(polarisation: linear_y, polarisation_ratio_real: 0.0,"
         " polarisation_ratio_imag: 0.5)",
         {" The polarisation of the mode is : linear_y",
          " Relatively to the y-axis, the mode is rotated:   0.00000000E+00",
          " Imaginary part of polarisation ratio:   0.50000000E+00"},
         ""},
        {"tracking mode",
         "excitation : tracking_mode, tracking_mode : struct(mode: te21, rotation: 30.0)",
         {" Excitation : tracking_mode", " The excitation mode is : TE21",
          " Relatively to the y-axis, the mode is rotated:   0.30000000E+02"},
         ""},
        {"higher-order mode",
         "excitation : higher_order_mode, higher_order_mode : struct(mode: TM02, rotation: -45.0)",
         {" The excitation mode is : TM02", " Relatively to the y-axis, the mode is rotated:  -0.45000000E+02"},
         ""},
        // A tracking mode given while the fundamental mode excites stays stored, without effect.
        {"tracking mode kept for later",
         "tracking_mode : struct(mode: TM01, rotation: 10.0)",
         {" The excitation mode is : TE11", " The polarisation of the mode is : linear_x"},
         ""},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's attributes join the same set command as the required ones, so a value is
        // tested on an otherwise complete object.
        const CommandRun r = run(kRoadSet + ", " + c.attributes + " )\n");
        EXPECT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_TRUE(zoral_test::has_in_order(r.out_lines, columns(c.out)));
        // A case with "" makes no statement about the screen; the exit status and the echoed lines
        // are its whole check.
        if (*c.report) {
            EXPECT_TRUE(has(r.screen, c.report)) << r.screen;
        }
    }
}

TEST(ModeMatchingObjectE2E, TrackingModeAppliesOnlyWhereItIsTheExcitation)
{
    // Polarisation and ratio lines belong to the fundamental mode alone.
    const CommandRun r =
        run(kRoadSet + ", excitation : tracking_mode, tracking_mode : struct(mode: TE01, rotation: 0.0) )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        r.out_lines, out_lines({" The excitation mode is : TE01",
                                " Relatively to the y-axis, the mode is rotated:   0.00000000E+00"})));
    EXPECT_FALSE(has(r.out, "The polarisation of the mode is")) << r.out;
    // This fragment occurs in both the real and the imaginary line, so one search rules out the
    // two of them.
    EXPECT_FALSE(has(r.out, "polarisation ratio:")) << r.out;
}

// Values the set refuses: the console run ends with exit status 1 after the innermost report.
struct RefusedCase {
    const char* name;
    const char* attributes;
    std::vector<std::string> report;  // lines on the screen, in order
    // Filled for the factor case alone, where both values are echoed before the amplitude is
    // refused. An empty list asks for no lines.
    std::vector<std::string> out;     // lines in the out file, in order, without the blank column
};

TEST(ModeMatchingObjectE2E, RefusedValues)
{
    // The ratio is judged by its magnitude: 1.0 and 0.01 give sqrt(1.0001) = 1.00005, just past
    // the limit of 1 that the accepted cases reach, and -2.0 on the imaginary part gives 2. A
    // factor of 1e6 dB would be 10^50000, while a double ends near 1.8e308, or about 6165 dB. Its
    // echo needs more than the ten places of the field, hence the asterisks.
    const RefusedCase cases[] = {
        {"negative accuracy",
         "segmentation_accuracy : -0.5",
         {"The segmentation accuracy must be a positive number"},
         {}},
        {"negative exterior accuracy",
         "exterior_segmentation_accuracy : -0.1",
         {"The exterior segmentation accuracy must be a positive number"},
         {}},
        {"ratio above one",
         "fundamental_mode : struct(polarisation: linear_x, polarisation_ratio_real: 1.0,"
         " polarisation_ratio_imag: 0.01)",
         {"The field was specified to be mainly X-polarised, but the",
          "polarisation ratio indicates a mainly Y-polarised field.",
          "The magnitude of P = E-y/E-x was, ABS(P) = 1.00005"},
         {}},
        {"circular ratio above one",
         "fundamental_mode : struct(polarisation: lhc, polarisation_ratio_real: 0.0,"
         " polarisation_ratio_imag: -2.0)",
         {"The field was specified to be mainly LHC-polarised, but the",
          "polarisation ratio indicates a mainly RHC-polarised field.",
          "The magnitude of Q = E-rhc/E-lhc was, ABS(Q) = 2.00000"},
         {}},
        // 10^(dB/20) past the largest double: every field of the source would be infinite.
        {"factor beyond any amplitude",
         "factor : struct(db: 1e6, deg: 0.0)",
         {"ERROR: Message from object horn1",
          "The factor amplitude 1e+06 dB is too large: its linear amplitude exceeds the",
          "largest number the program holds", "Command file t.kmd line 6"},
         {" Factor amp. : ********** dB", " Factor phase :     0.0000 deg"}},
        // The class definition lists the modes each structure takes: others never reach the set.
        {"tracking TE11",
         "tracking_mode : struct(mode: TE11, rotation: 0.0)",
         {"ERROR:", "Illegal string >te11<", "Attribute  : mode", "Attribute  : tracking_mode"},
         {}},
        {"higher-order TE22",
         "higher_order_mode : struct(mode: TE22, rotation: 0.0)",
         {"ERROR:", "Illegal string >te22<", "Attribute  : mode", "Attribute  : higher_order_mode"},
         {}},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun r = run(kRoadSet + ", " + c.attributes + " )\n");
        // A bad value ends the run as failed, whereas the warnings of the accepted cases leave the
        // status at 0.
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), columns(c.report)));
        EXPECT_TRUE(zoral_test::has_in_order(r.out_lines, columns(c.out)));
        // A refused set writes no excitation summary.
        EXPECT_FALSE(has(r.out, "The excitation mode is")) << r.out;
    }
}

TEST(ModeMatchingObjectE2E, UnknownMessageIsIllegal)
{
    // The set is closed and valid before foo is sent, so the failure can come from the unknown
    // message alone.
    const CommandRun r = run(kRoadSet + " )\ncommand object horn1 foo\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_TRUE(has(r.screen, "Illegal message")) << r.screen;
}

TEST(ModeMatchingObjectE2E, DeleteReleasesTheObject)
{
    // The second create reuses the name horn1, which succeeds only if the delete has freed it.
    const CommandRun r = run(kRoadSet +
                             " )\ncommand object horn1 delete\n"
                             "command object horn1 create corrugated_horn_mode_matching\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // The preamble's own "Object created" comes before the set, so the one wanted after "Object
    // deleted" can only be that of the second create.
    EXPECT_TRUE(zoral_test::has_in_order(
        r.out_lines, out_lines({" *** Message    :  New values in object", " *** Message    :  Object deleted",
                                " *** Message    :  Object created"})));
}

// Only a corrugated_horn_mode_matching object can be made: the classes above it are refused in one
// report that names it.
TEST(ModeMatchingObjectE2E, ClassesAboveTheAnalysisAreNotCreated)
{
    const CommandRun level2 = run("command object x create mode_matching\n");
    EXPECT_EQ(level2.exit_status, 1) << level2.screen;
    // The expected lines carry their leading blank themselves and don't pass through columns().
    // The closing " " is the blank line that ends the report.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(level2.screen),
        {" ERROR: Command file t.kmd line 6",
         " Object x not created: no object can be made of the class mode_matching of the",
         " source family; objects are made of the class derived from it,", " corrugated_horn_mode_matching.", " "}))
        << level2.screen;
    const CommandRun root = run("command object y create source\n");
    EXPECT_EQ(root.exit_status, 1) << root.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(root.screen),
        {" ERROR: Command file t.kmd line 6",
         " Object y not created: no object can be made of the class source, the root of",
         " its family; objects are made of the class derived from it,", " corrugated_horn_mode_matching.", " "}))
        << root.screen;
}

TEST(ModeMatchingObjectE2E, GetModesRunsOnTheSetObject)
{
    // The set must come first, as it gives the object the frequency and horn that the analysis
    // works on. Exit status 0 then covers the whole analysis, not just the receipt of the message.
    const CommandRun r = run(kRoadSet + " )\ncommand object horn1 get_modes\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(
        r.out_lines, out_lines({" *** Object name:  horn1", " *** Class name :  corrugated_horn_mode_matching",
                                " *** Message    :  Get_modes message received"})));
}

}  // namespace
