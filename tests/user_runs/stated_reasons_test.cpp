// stated_reasons_test.cpp — refusals as a user meets them in command files: each states the reason
// that holds for the value given, with the attribute, the value and the bound, or the choices a
// word has; reports and the log show the bytes of a binary or damaged file escaped; and what an
// object holds already is not asked for again. Whole screens and logs are compared.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis_run.h"

using namespace zoral_test;

namespace {

// The screen from after the core count to before the total time: every report of the run.
std::vector<std::string> screen_body(const std::string& text) { return lines_after(text, " ZORAL found "); }

// The log from after the start of the program to before the total time.
std::vector<std::string> log_body(const std::string& text) { return lines_after(text, " Program started at "); }

struct Outcome {
    int exit_status = -1;
    std::vector<std::string> screen, log;
};

// Writes the files, then the command file t.kmd as given (no "quit" added), and runs it.
Outcome run_files(const ScratchDir& dir, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::string& command_file)
{
    for (const auto& [name, text] : files)
        dir.write(name, text);
    dir.write("t.kmd", command_file);
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, screen_body(r.out), log_body(dir.read("t.log"))};
}

// The two reports of a refused set of the manager om, from the second line of the command file.
std::vector<std::string> manager_refusal(const std::vector<std::string>& text)
{
    std::vector<std::string> screen = {" ERROR: Message from object om"};
    for (const std::string& line : text)
        screen.push_back(" " + line);
    const std::vector<std::string> rest = {" Command file t.kmd line 2",     " ",
                                           " ERROR: Message from object om", " Not able to execute message.",
                                           " Command file t.kmd line 2",     " "};
    screen.insert(screen.end(), rest.begin(), rest.end());
    return screen;
}

struct Row {
    const char* what;
    std::string commands;  // "quit" follows
    std::vector<std::string> screen;
};

// Each value of the optimisation manager that it refuses: the reason that holds for that value,
// then the attribute, the value as given (and as rounded) and the bound.
TEST(StatedReasons, TheManagersRefusalsNameTheAttributeTheValueAndTheBound)
{
    const Row rows[] = {
        {"a count of iterations past 32 bits is too large, not below one", "max_iterations : 3e9",
         manager_refusal(
             {"The max_iterations 3000000000 is more than the largest number of iterations,", "2147483647"})},
        {"a count of iterations past 64 bits as well", "max_iterations : 1e300",
         manager_refusal({"The max_iterations 1e+300 is more than the largest number of iterations,", "2147483647"})},
        {"a count of iterations that rounds to zero", "max_iterations : 0.3",
         manager_refusal(
             {"The number of iterations must be larger than zero", "max_iterations 0.3 (rounded 0) is less than 1"})},
        {"more generations than the algorithm counts", "ga_generations : 2e9",
         manager_refusal(
             {"The ga_generations 2000000000 is more than the largest number of generations,", "1000000000"})},
        {"no generation", "ga_generations : 0",
         manager_refusal({"Number of GA generations must be positive", "ga_generations 0 is less than 1"})},
        {"a population that rounds to zero", "ga_population_size : 0.4",
         manager_refusal(
             {"The GA population size must be positive", "ga_population_size 0.4 (rounded 0) is less than 1"})},
        {"bits below the range", "ga_number_bits : 7.4",
         manager_refusal({"Unrealistic no. of bits for GA - best between 8 and 64",
                          "ga_number_bits 7.4 (rounded 7) is less than 8"})},
        {"bits above the range", "ga_number_bits : 64.5",
         manager_refusal({"Unrealistic no. of bits for GA - best between 8 and 64",
                          "ga_number_bits 64.5 (rounded 65) is more than 64"})},
        {"a mutation probability of one", "ga_mutation_probability : 1",
         manager_refusal({"GA mutation probability must be in [0,1[", "ga_mutation_probability 1 is not less than 1"})},
        {"a negative accuracy", "accuracy : -1",
         manager_refusal({"Illegal negative required accuracy!", "accuracy -1 is less than 0"})},
        {"a negative difference step", "deriv_approx_delta : -1e-7",
         manager_refusal({"Illegal step for forward difference derivative approximations!",
                          "deriv_approx_delta -1e-07 is not larger than 0"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(dir, {},
                                    "command object om create optimisation_manager\n"
                                    "command object om set ( " +
                                        row.commands + " )\nquit\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, row.screen);
    }
}

// A cut or grid whose count of points rounds to zero: the text of the kind, then the attribute and
// the count as given.
TEST(StatedReasons, ARangeWithoutPointsNamesTheAttributeAndTheCount)
{
    const std::string cut = "command object c1 create spherical_cut\ncommand object c1 set ( ";
    const std::string grid = "command object g1 create spherical_grid\ncommand object g1 set ( ";
    // The kind's text keeps its own leading blank.
    auto refusal = [](const char* object, const char* text, const char* line) {
        return std::vector<std::string>{" ERROR: Message from object " + std::string(object),
                                        "  " + std::string(text),
                                        " " + std::string(line),
                                        " Command file t.kmd line 2",
                                        " ",
                                        " ERROR: Message from object " + std::string(object),
                                        " Error in subroutine called from FIELD_STORAGE_MESSAGE",
                                        " Command file t.kmd line 2",
                                        " "};
    };
    const Row rows[] = {
        {"theta of a spherical cut", cut + "theta_range : struct(start: 0, end: 90, np: 1e-300) )",
         refusal("c1", "Invalid theta range", "The number of points of theta_range (np 1e-300) is less than 1")},
        {"phi of a spherical cut", cut + "phi_range : struct(start: 0, end: 90, np: 0.2) )",
         refusal("c1", "Invalid phi range", "The number of points of phi_range (np 0.2) is less than 1")},
        {"rho of a planar cut",
         "command object c1 create planar_cut\ncommand object c1 set ( rho_range : struct(start: 0, end: 1, np: 0, "
         "rho_unit: m) )",
         refusal("c1", "Invalid rho range", "The number of points of rho_range (np 0) is less than 1")},
        {"x of a spherical grid", grid + "x_range : struct(start: -0.1, end: 0.1, np: 0.4) )",
         refusal("g1", "Too few points in x_range", "The number of points of x_range (np 0.4) is less than 1")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(dir, {}, row.commands + "\nquit\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, row.screen);
    }
}

// Words outside an item list name the choices; a command's arguments are named by the function
// and its class, not by the instance the program makes for them.
TEST(StatedReasons, CheckedValuesNameTheChoicesAndTheCommand)
{
    const Row rows[] = {
        {"a word outside an attribute's choices",
         "command object om create optimisation_manager\n"
         "command object om set ( optimisation_algorithm : foo )\n",
         {" ERROR:", " Illegal string >foo<", " Attribute  : optimisation_algorithm",
          " Choices    : minmax, least_squares, nm_simplex, genetic_algorithm", " In object  : om",
          " Of class   : optimisation_manager", " "}},
        {"a word outside the choices of a struct member",
         "command object om create optimisation_manager\n"
         "command object om set ( summary : struct(status : maybe) )\n",
         {" ERROR:", " Illegal string >maybe<", " Attribute  : status", " Choices    : on, off",
          " Error in struct member", " Attribute  : summary", " In object  : om", " Of class   : optimisation_manager",
          " "}},
        {"a NaN argument to a command without a name",
         "command object p create linear_profile\ncommand object s create spline_profile\n"
         "command object s reshape_spline_profile ( fit_to_profile : ref(p), number_of_points : nan )\n",
         {" ERROR:", " Attribute must be a REAL without unit!", " Attribute  : number_of_points",
          " In arguments to function: reshape_spline_profile", " Of class : spline_profile", " "}},
        {"a control character in an argument of a command without a name",
         "command object h create circular_waveguide_section\n"
         "command object h export_step ( output_file_name : \"h\x1b.stp\", tolerance : 0.1 mm )\n",
         {" ERROR: The attribute output_file_name of the export_step command to h holds a",
          " control character: an object file cannot hold it", " "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(dir, {}, row.commands + "quit\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, row.screen);
    }
}

// A set that gives some attributes of an object asks for none that an earlier set gave, in the
// object or in one of its structs; a range read without a bound warns of it and leaves the object
// incomplete, with no error of its own, until a set gives the bound.
TEST(StatedReasons, ValuesAnObjectHoldsAreNotAskedForAgain)
{
    const std::string incomplete_f = " 1    f                          wavelength_range         incomplete  (saved)";
    const Row rows[] = {
        {"a second set of a section",
         "command object wg create circular_waveguide_section\n"
         "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
         "command object wg set ( length : 40.0 mm )\n",
         {}},
        {"a second set of one member of a range",
         "command object f create wavelength_range\n"
         "command object f set ( wavelength_range : struct(start_wavelength : 1 cm, end_wavelength : 3 cm, "
         "number_of_wavelengths : 3) )\n"
         "command object f set ( wavelength_range : struct(end_wavelength : 2 cm) )\n"
         "browse incomplete\n",
         {" INFO: No such objects found.", " "}},
        {"a range read without its start, then given it",
         "files read all r.kob\nbrowse incomplete\n"
         "command object f set ( wavelength_range : struct(start_wavelength : 1 cm) )\nbrowse incomplete\n",
         {" WARNING:",
          " Value required for attribute (no default)",
          " Attribute  : start_wavelength",
          " In struct  : wavelength_range",
          " In object  : f",
          " Of class   : wavelength_range",
          " ",
          " MESSAGE: The objects are:",
          " No.  Name                       Class                    Status",
          " ------------------------------------------------------------------------------",
          incomplete_f,
          " End of list.",
          " ",
          " ",
          " INFO: No such objects found.",
          " ",
          " INFO: 1 WARNING ENCOUNTERED.",
          " ",
          " WARNING NO. 1",
          " Issued by routine: OSCHECK_ATTR_ERROR",
          " Value required for attribute (no default)",
          " Attribute  : start_wavelength",
          " In struct  : wavelength_range",
          " In object  : f",
          " Of class   : wavelength_range",
          " ",
          " ",
          " "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(
            dir, {{"r.kob", "f  wavelength_range\n(\n  wavelength_range : struct(end_wavelength: 2.0 cm)\n)\n"}},
            row.commands + "quit\n");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.screen, row.screen);
    }
}

// A beam grid file whose beam lacks a coordinate cannot be read: the error of reading it, then the
// line, the beam and what it lacks, and the file.
TEST(StatedReasons, ABeamWithoutItsCentreIsAReadErrorOfItsLine)
{
    const std::string grid =
        "command object g1 create spherical_grid\n"
        "command object g1 set ( beam_grid_file : \"b.bgf\" )\n";
    struct BeamRow {
        const char* what;
        std::string file;
        std::vector<std::string> lines;  // the report's first lines
    };
    const BeamRow rows[] = {
        {"no y",
         "beams\n++++\nuv\nb1 0.1 0.2\nb2 0.1\n",
         {"Error in reading beam grid file", "Line 5: beam b2 needs the y of its centre"}},
        {"no coordinate",
         "beams\n++++\nuv\nb1\n",
         {"Error in reading beam grid file", "Line 4: beam b1 needs the x and y of its centre"}},
        {"a blank line",
         "beams\n++++\nuv\nb1 0.1 0.2\n\n",
         {"Invalid data in beam grid file", "Line 5: the line holds no beam"}},
        {"no separator line", "beams\nuv\n", {"Error in reading beam grid file", "No line begins with ++++"}},
        {"a grid type no grid has",
         "++++\nplane\nb1 0 0\n",
         {"Invalid grid type in beam grid file", "Line 2: plane names no grid type"}},
    };
    for (const BeamRow& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(dir, {{"b.bgf", row.file}}, grid + "quit\n");
        std::vector<std::string> screen = {" ERROR: Message from object g1"};
        for (const std::string& line : row.lines)
            screen.push_back(" " + line);
        const std::vector<std::string> rest = {" Beam grid file: b.bgf",
                                               " Command file t.kmd line 2",
                                               " ",
                                               " ERROR: Message from object g1",
                                               " Error in subroutine called from FIELD_STORAGE_MESSAGE",
                                               " Command file t.kmd line 2",
                                               " "};
        screen.insert(screen.end(), rest.begin(), rest.end());
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, screen);
    }
}

// Bytes of a binary or damaged file reach no screen and no log raw: control characters and bytes of
// no UTF-8 character are shown as \xNN in the reports and in the echo of the command; UTF-8 text
// stays as written. A file whose lines end in CR alone is refused where it starts.
TEST(StatedReasons, ReportsAndTheEchoShowTheBytesOfAFileEscaped)
{
    struct EchoRow {
        const char* what;
        std::string command_file;
        std::vector<std::string> screen, log;
    };
    const EchoRow rows[] = {
        {"escape, bell, a tab and bytes of no character in a command word",
         "xyz\x1b]0;title\x07\xc3\xa9\xe9\xff\trest\nquit\n",
         {" ERROR: Command error >XYZ\\x1b]0;TITLE\\x07\xc3\xa9\\xe9\\xff<", " ",
          " ERROR:", " Line 1 in Kmd-file caused fatal error.", " Remaining commands in file not processed!", " "},
         {"ZORAL>xyz\\x1b]0;title\\x07\xc3\xa9\\xe9\\xff\trest",
          "ERROR: Command error >XYZ\\x1b]0;TITLE\\x07\xc3\xa9\\xe9\\xff<", "", "ERROR:",
          "Line 1 in Kmd-file caused fatal error.", "Remaining commands in file not processed!", "", "ZORAL>QUIT"}},
        {"a NUL and a cut UTF-8 character in an object name",
         std::string("command object a") + '\0' + "b\xc3 create coor_sys\nquit\n",
         {" ERROR: Command file t.kmd line 1", " Illegal object name: a\\x00b\\xc3", " "},
         {"ZORAL>command object a\\x00b\\xc3 create coor_sys", "ERROR: Command file t.kmd line 1",
          "Illegal object name: a\\x00b\\xc3", ""}},
        {"lines ended by CR alone",
         "prg_config show program_version\rcalculate 1+2\rquit\r",
         {" ERROR: Command file t.kmd line 1 holds a carriage return (CR) inside the line:",
          " a file whose lines end in CR alone is not read; save it with LF or CR LF line", " ends", " ",
          " ERROR:", " Line 1 in Kmd-file caused fatal error.", " Remaining commands in file not processed!", " "},
         {"ERROR: Command file t.kmd line 1 holds a carriage return (CR) inside the line:",
          "a file whose lines end in CR alone is not read; save it with LF or CR LF line", "ends", "", "ERROR:",
          "Line 1 in Kmd-file caused fatal error.", "Remaining commands in file not processed!", "", "ZORAL>QUIT"}},
    };
    for (const EchoRow& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_stated_reasons_");
        const Outcome r = run_files(dir, {}, row.command_file);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, row.screen);
        EXPECT_EQ(r.log, row.log);
    }
}

// A command file named with an escape sequence: the lines that name the run's files show it escaped.
TEST(StatedReasons, TheCommandFilesNameIsShownEscaped)
{
    const ScratchDir dir("zoral_stated_reasons_");
    const std::string name = "k\x1b[31m.kmd";
    dir.write(name, "quit\n");
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    const RunResult r = run_in(dir.path(), {name, "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 0);
    const std::vector<std::string> screen = lines(r.out);
    ASSERT_GE(screen.size(), 3u) << r.out;
    EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 3),
              (std::vector<std::string>{" Kmd file: k\\x1b[31m.kmd", " Out file: t.out", " Log file: t.log"}));
}

// An object file of bytes 0x80 to 0xFF: the parser's "Illegal name was" shows each byte escaped.
TEST(StatedReasons, AnIllegalNameOfAnObjectFileIsShownEscaped)
{
    const ScratchDir dir("zoral_stated_reasons_");
    const Outcome r = run_files(dir, {{"b.kob", "\x80\x9b\xfe\xff coor_sys\n(\n)\n"}}, "files read all b.kob\nquit\n");
    EXPECT_EQ(r.exit_status, 1);
    ASSERT_FALSE(r.screen.empty());
    EXPECT_EQ(r.screen, (std::vector<std::string>{" ERROR: Illegal object name in or preceding line    1",
                                                  " Illegal name was: \\x80\\x9b\\xfe\\xff", " in file b.kob", " ",
                                                  " ERROR: The kob-file has not been read!", " "}));
}

}  // namespace

// A class listing names a class the program does not know as such and fails the run there, in a
// table with objects and in an empty one, plain and real; a class it knows lists its objects, or says
// that there are none of it (or none at all), and the run goes on, as it does for the class of an
// object kept from a file that the program does not know, whose objects it lists.
TEST(StatedReasons, AListingOfAClassThatDoesNotExistNamesItAndFailsTheRun)
{
    struct BrowseRow {
        const char* what;
        std::string kob;       // the objects read first; empty: none
        std::string commands;  // after them
        int exit_status;
        std::vector<std::string> screen;
    };
    const std::string known = "c1 coor_sys ( )\n";
    const std::string kept = known + "x1 future_class ( a : 1 )\n";
    const BrowseRow rows[] = {
        {"an unknown class among objects",
         known,
         "browse class coor_sy\nbrowse objects\n",
         1,
         {" ERROR: Unknown class >coor_sy<", " "}},
        {"an unknown class, real",
         known,
         "browse real class no_such_class\n",
         1,
         {" ERROR: Unknown class >no_such_class<", " "}},
        {"an unknown class in capitals, no objects at all",
         "",
         "browse class No_Such_Class\n",
         1,
         {" ERROR: Unknown class >no_such_class<", " "}},
        {"a known class without objects", known, "browse class frequency\n", 0, {" INFO: No such objects found.", " "}},
        {"a known class, no objects at all", "", "browse class frequency\n", 0, {" INFO: No objects found.", " "}},
        {"a known class with an object",
         known,
         "browse class coor_sys\n",
         0,
         {" MESSAGE: The objects are:", " No.  Name                       Class                    Status",
          " ------------------------------------------------------------------------------",
          " 1    c1                         coor_sys                 complete    (saved)", " End of list.", " ", " "}},
        {"the class of a kept object the program does not know",
         kept,
         "browse class future_class\n",
         0,
         {" WARNING: Foreign objects/attributes found in kob file -",
          " check log file for details",
          " ",
          " MESSAGE: The objects are:",
          " No.  Name                       Class                    Status",
          " ------------------------------------------------------------------------------",
          " 2    x1                         future_class             complete    (saved)",
          " End of list.",
          " ",
          " ",
          " INFO: 2 WARNINGS ENCOUNTERED.",
          " ",
          " WARNING NO. 1",
          " Issued by routine: OM_CREATE_OBJECT",
          " Foreign objects/attributes found in kob file -",
          " check log file for details",
          " ",
          " ",
          " WARNING NO. 2",
          " Issued by routine: OM_CREATE_OBJECT",
          " Foreign object >x1<",
          " ",
          " ",
          " "}},
    };
    for (const BrowseRow& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_browse_class_");
        const bool read = !row.kob.empty();
        const Outcome r =
            run_files(dir, {{"o.kob", row.kob}}, (read ? "files read all o.kob\n" : "") + row.commands + "quit\n");
        EXPECT_EQ(r.exit_status, row.exit_status);
        EXPECT_EQ(r.screen, row.screen);
        // The log says where the run failed, after the last report.
        const std::string failed =
            " The run failed at line " + std::to_string(read ? 2 : 1) + " of t.kmd; the lines after it were not run.";
        EXPECT_EQ(dir.read("t.log").find(failed) != std::string::npos, row.exit_status == 1);
    }
}
