// edge_cases_e2e_test.cpp — coordinate systems and frequency sets defined from command files at the
// edges a user meets: axes of zero length or just (not) orthogonal, long chains of bases, ranges
// with too few frequencies and values that are not positive. The reports on the screen are compared
// line by line, and the echo on the out file with what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

struct Shown {
    int exit_status = -1;
    std::vector<std::string> screen;  // what the commands showed, between the banner and the total time
    std::vector<std::string> out;     // the out file's lines after the start stamp, without blank lines
    std::vector<std::string> log;     // the log file
};

Shown run(const std::string& commands, const std::string& objects = "")
{
    const zoral_test::ScratchDir dir("zoral_e2e_general_objects_");
    std::string kmd;
    if (!objects.empty()) {
        dir.write("o.kob", objects);
        kmd = "files read all o.kob\n";
    }
    dir.write("t.kmd", kmd + commands + "quit\n");
    const zoral_test::RunResult r = zoral_test::run_program(dir, {"t.kmd", "t.out", "t.log"});
    EXPECT_TRUE(r.started);
    Shown got;
    got.exit_status = r.exit_status;
    bool started = false;
    for (const std::string& line : zoral_test::lines(r.out)) {
        if (line.rfind(" Total time was", 0) == 0)
            break;
        if (started)
            got.screen.push_back(line);
        if (line.find("CPU cores") != std::string::npos)
            started = true;
    }
    got.log = zoral_test::lines(dir.read("t.log"));
    started = false;
    for (const std::string& line : zoral_test::lines(dir.read("t.out"))) {
        if (line.rfind(" Total time was", 0) == 0)
            break;
        if (started && line.find_first_not_of(' ') != std::string::npos)
            got.out.push_back(line);
        if (line.rfind(" Program started", 0) == 0)
            started = true;
    }
    return got;
}

// The two reports of a failed message: the handler's text, then the router's.
std::vector<std::string> failed(const std::string& object, const std::string& text, const std::string& router, int line)
{
    const std::string where = " Command file t.kmd line " + std::to_string(line);
    return {" ERROR: Message from object " + object, " " + text,   where, " ",
            " ERROR: Message from object " + object, " " + router, where, " "};
}

const std::string kCoorSysFailed = "Error in subroutine called from COOR_SYS_MESSAGE";

std::vector<std::string> block(const std::string& name, const std::string& class_name, const std::string& message)
{
    return {"  *** Object name:  " + name, "  *** Class name :  " + class_name, "  *** Message    :  " + message};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whether want stands in got as consecutive lines; the failure shows all of got.
::testing::AssertionResult has_run(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    if (std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end())
        return ::testing::AssertionSuccess();
    std::string shown;
    for (const std::string& line : got)
        shown += line + "\n";
    return ::testing::AssertionFailure() << "lines not found in:\n" << shown;
}

TEST(CoordinateSystemEdges, AxesOfZeroLengthAreRefused)
{
    struct Case {
        const char* attribute;
        const char* echo;
        const char* text;
    };
    for (const Case& c :
         {Case{"x_axis", "  X_axis :     0.000000    0.000000    0.000000", "x-axis has zero length"},
          Case{"y_axis", "  Y_axis :     0.000000    0.000000    0.000000", "y-axis has zero length"}}) {
        const Shown r = run(std::string("command object z create coor_sys\ncommand object z set (") + c.attribute +
                            " : struct(x : 0, y : 0, z : 0))\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, failed("z", std::string(c.text) + " - object not updated", kCoorSysFailed, 2));
        // The block of a refused set says so; the echo shows the axis it stopped at.
        const std::vector<std::string> echo = {c.echo};
        EXPECT_EQ(r.out, block("z", "coor_sys", "Object created") +
                             block("z", "coor_sys", "Values not taken: the command was refused") + echo);
    }
}

TEST(CoordinateSystemEdges, OrthogonalityIsJudgedAtTheSinglePrecisionLimit)
{
    // Unit x and y with a dot product just under 1e-4 are accepted and made exactly orthogonal,
    // shown by the "New" lines; one of 1e-4 (about, after normalising) is refused.
    const Shown ok =
        run("command object a create coor_sys\n"
            "command object a set (y_axis : struct(x : 0.0000999, y : 1, z : 0))\n");
    EXPECT_EQ(ok.exit_status, 0);
    EXPECT_EQ(ok.screen, std::vector<std::string>{});
    const std::vector<std::string> echo = {
        "  Y_axis :     0.000100    1.000000    0.000000", "  Z_axis :     0.000000    0.000000    1.000000",
        " New Z_axis :     0.000000    0.000000    1.000000", " New Y_axis :     0.000000    1.000000    0.000000"};
    EXPECT_EQ(ok.out, block("a", "coor_sys", "Object created") + block("a", "coor_sys", "New values in object") + echo);

    const Shown refused =
        run("command object b create coor_sys\n"
            "command object b set (y_axis : struct(x : 0.0001, y : 1, z : 0))\n");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(refused.screen, failed("b", "x and y-axes are not orthogonal - object not updated", kCoorSysFailed, 2));
}

TEST(CoordinateSystemEdges, OnlyTheGivenAxisIsCheckedAgainstTheStoredOne)
{
    // The second set gives y alone: it is checked against the x stored by the first.
    const Shown r =
        run("command object a create coor_sys\n"
            "command object a set (x_axis : struct(x : 0, y : 1, z : 0), y_axis : struct(x : -1, y : 0, z : 0))\n"
            "command object a set (y_axis : struct(x : 0, y : 2, z : 0))\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.screen, failed("a", "x and y-axes are not orthogonal - object not updated", kCoorSysFailed, 3));
}

TEST(CoordinateSystemEdges, ReportShowsNegativeComponentsAndZeroInTheirLayout)
{
    // Axes turned by 120 degrees: components from -1 to -0.1 lose the zero before their point
    // rather than their digits; zero and magnitudes below 0.1 are written in exponent form.
    const Shown r =
        run("command object a create coor_sys\n"
            "command object a set (origin : struct(x : -0.5 m, y : 0.05 m, z : 0 m),"
            " x_axis : struct(x : -0.5, y : 0.8660254037844386, z : 0),"
            " y_axis : struct(x : -0.8660254037844386, y : -0.5, z : 0))\n"
            "command object a get_coor_sys ()\n");
    EXPECT_EQ(r.exit_status, 0);
    // The log wraps the origin line, 80 characters long, before its last unit.
    EXPECT_TRUE(has_run(r.log, {"INFO:", "a defined in base: Global_coor_sys",
                                "   Origin : -.500000000000     m    0.500000000000E-01 m    0.000000000000E+00", "m",
                                "   X-axis : -.500000000000          0.866025403784          0.000000000000E+00",
                                "   Y-axis : -.866025403784          -.500000000000          0.000000000000E+00",
                                "   Z-axis : 0.000000000000E+00      0.000000000000E+00       1.00000000000"}));
    EXPECT_TRUE(
        has_run(r.out, {" a defined in base: Global_coor_sys", "  Origin : struct(x: -0.5 m, y: 0.05 m, z: 0 m) ,"}));
}

// A chain of coordinate systems c0 … c<links>, each 1 m along x from its base.
std::string chain(int links)
{
    std::string objects = "c0 coor_sys (origin : struct(x : 1 m, y : 0 m, z : 0 m))\n";
    for (int i = 1; i <= links; ++i)
        objects += "c" + std::to_string(i) + " coor_sys (origin : struct(x : 1 m, y : 0 m, z : 0 m), base : ref(c" +
                   std::to_string(i - 1) + "))\n";
    return objects;
}

TEST(CoordinateSystemEdges, NinetyEightBasesResolveNinetyNineAreTooDeep)
{
    const Shown deep = run("command object c98 get_coor_sys ()\n", chain(98));
    EXPECT_EQ(deep.exit_status, 0);
    const std::vector<std::string> placed = {
        " c98 defined in base: Global_coor_sys", "  Origin : struct(x: 99 m, y: 0 m, z: 0 m) ,",
        "  x_axis : struct(x: 1, y: 0, z: 0) ,", "  y_axis : struct(x: 0, y: 1, z: 0) ,",
        "  z_axis : struct(x: 0, y: 0, z: 1)"};
    EXPECT_TRUE(has_run(deep.out, placed));

    const Shown too_deep = run("command object c99 get_coor_sys ()\n", chain(99));
    EXPECT_EQ(too_deep.exit_status, 1);
    const std::vector<std::string> report = failed("c99", "Too deep nesting of coordinate systems", kCoorSysFailed, 2);
    EXPECT_TRUE(has_run(too_deep.screen, report));
}

TEST(FrequencyEdges, RangesAndListsThatGiveNoPositiveFrequencyAreRefused)
{
    struct Case {
        const char* name;
        const char* cls;
        const char* values;
        const char* text;
        std::vector<std::string> echo;
    };
    const Case cases[] = {
        {"CountRoundsBelowOne",
         "frequency_range",
         "frequency_range : struct(start_frequency : 10 GHz, end_frequency : 20 GHz, number_of_frequencies : -0.5)",
         "Less than one frequency",
         {"  The frequency loop is defined by:", "    Start frequency: 10 GHz", "    End   frequency: 20 GHz",
          "    Number of frequencies: -1"}},
        {"WavelengthCountZero",
         "wavelength_range",
         "wavelength_range : struct(start_wavelength : 30 mm, end_wavelength : 20 mm, number_of_wavelengths : 0)",
         "Less than one wavelength",
         {"  The wavelength range is defined by:", "    Start wavelength: 30 mm", "    End   wavelength: 20 mm",
          "    Number of wavelengths: 0"}},
        {"ZeroFrequency",
         "frequency",
         "frequency_list : sequence(12 GHz, 0 Hz)",
         "One or more frequencies are not positive",
         {"  Frequency No.    1  :   0.120000E+02 GHz", "  Frequency No.    2  :   0.000000E+00 Hz"}},
        {"NegativeWavelength",
         "wavelength",
         "wavelength_list : sequence(-1 mm)",
         "One or more wavelengths are not positive",
         {"  Frequency No.    1  Wavelength :  -0.100000E+01 mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown r =
            run(std::string("command object f create ") + c.cls + "\ncommand object f set (" + c.values + ")\n");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen, failed("f", c.text, "invalid message", 2));
        EXPECT_EQ(r.out, block("f", c.cls, "Object created") +
                             block("f", c.cls, "Values not taken: the command was refused") + c.echo);
    }
}

}  // namespace

// The base named in get_coor_sys or coor_sys_change_base must be a defined coordinate system: a
// ghost, an unknown name, and "Global_coor_sys" when no object has that name are refused with
// "Error in base of coordinate system" on behalf of the object, with the router's line after it, as
// the handler's failures are; an object named Global_coor_sys is an ordinary base, and an omitted
// base means the global system.
TEST(CoordinateSystemEdges, ABaseThatIsNoDefinedObjectIsAnErrorInTheBase)
{
    const std::string made =
        "command object a create coor_sys\ncommand object a set ( origin : struct(x: 1 m, "
        "y: 0 m, z: 0 m) )\ncommand object b create coor_sys\ncommand object b set ( base : "
        "ref(gh) )\n";
    struct Row {
        const char* what;
        std::string command;
        bool refused;
        const char* routine;  // the handler the refusal is made under
    };
    const Row rows[] = {
        {"get_coor_sys, a ghost", "command object a get_coor_sys ( base : ref(gh) )\n", true, "COOR_SYS_GET"},
        {"get_coor_sys, an unknown name", "command object a get_coor_sys ( base : ref(nob) )\n", true, "COOR_SYS_GET"},
        {"get_coor_sys, Global_coor_sys", "command object a get_coor_sys ( base : ref(Global_coor_sys) )\n", true,
         "COOR_SYS_GET"},
        {"coor_sys_change_base, a ghost", "command object a coor_sys_change_base ( base : ref(gh) )\n", true,
         "COOR_SYS_CHANGE_BASE"},
        {"coor_sys_change_base, Global_coor_sys",
         "command object a coor_sys_change_base ( base : ref(Global_coor_sys) )\n", true, "COOR_SYS_CHANGE_BASE"},
        {"get_coor_sys, an object named Global_coor_sys",
         "command object Global_coor_sys create coor_sys\ncommand object a get_coor_sys ( base : "
         "ref(Global_coor_sys) )\n",
         false, ""},
        {"get_coor_sys, no base", "command object a get_coor_sys ()\n", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Shown r = run(made + row.command + "files write all after.kob\n");
        const int line = 5 + static_cast<int>(std::count(row.command.begin(), row.command.end(), '\n')) - 1;
        if (!row.refused) {
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_TRUE(
                has_run(r.out, {" a defined in base: Global_coor_sys", "  Origin : struct(x: 1 m, y: 0 m, z: 0 m) ,"}));
            continue;
        }
        EXPECT_EQ(r.exit_status, 1);
        const std::string where = " Command file t.kmd line " + std::to_string(line);
        EXPECT_EQ(r.screen, (std::vector<std::string>{
                                " ERROR: Message from object a", " Error in base of coordinate system", where, " ",
                                " ERROR: Message from object a", " " + kCoorSysFailed, where, " "}));
    }
}
