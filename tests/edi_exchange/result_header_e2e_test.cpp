// result_header_e2e_test.cpp — the header of a result file that zoral-analysis writes from a command
// file: the program, its version, the user and the project text that the file named on the command
// line gives (its "[Comment]" line, empty without one, the file's own name when it has no sections),
// and the time convention that the mode-matching results state as their first variable.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

using zoral_test::lines;
using zoral_test::ScratchDir;

// A short mode-matching run whose results go to horn1.edi.
const std::string kCommands =
    "command object f1 create frequency_range\n"
    "command object f1 set ( frequency_range : struct(start_frequency: 10.0 GHz, end_frequency: 11.0 GHz, "
    "number_of_frequencies: 2) )\n"
    "command object wg create circular_waveguide_section\n"
    "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 20.0 mm )\n"
    "command object horn1 create corrugated_horn_mode_matching\n"
    "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
    "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
    "command object horn1 get_modes\n"
    "quit\n";

// The log-on name as the system tells it, else USER; what the header must name as the user.
std::string login_name()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// The lines from "<Header>" to "</Header>" of a written file, with the date-time stamp's text
// replaced by STAMP once it was seen to be a UTC stamp of the form 2026-12-28T01:02:03Z.
std::vector<std::string> header_of(const std::string& text)
{
    std::vector<std::string> out;
    bool inside = false;
    static const std::regex stamp(R"(    <DateTime>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ</DateTime>)");
    for (const std::string& line : lines(text)) {
        if (line == "<Header>")
            inside = true;
        if (!inside)
            continue;
        out.push_back(std::regex_match(line, stamp) ? "    <DateTime>STAMP</DateTime>" : line);
        if (line == "</Header>")
            break;
    }
    return out;
}

std::vector<std::string> expected_header(const std::string& project)
{
    return {"<Header>",
            "  <Stamps>",
            "    <Version>EDI Version 1.00.00</Version>",
            "    <Format>XML</Format>",
            "    <DateTime>STAMP</DateTime>",
            "  </Stamps>",
            "  <Origin>",
            "    <Tool><Name>ZORAL</Name><Version>2.1.0</Version></Tool>",
            "    <Project>" + project + "</Project>",
            "    <User>",
            "      <Name>" + login_name() + "</Name>",
            "      <Affiliation></Affiliation>",
            "    </User>",
            "  </Origin>",
            "  <UserText></UserText>",
            "</Header>"};
}

// The declaration of one variable: from its Variable line to its end tag.
std::vector<std::string> declaration_of(const std::string& text, const std::string& name)
{
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines(text)) {
        if (line.rfind("    <Variable Name=\"" + name + "\"", 0) == 0)
            inside = true;
        if (!inside)
            continue;
        out.push_back(line);
        if (line == "    </Variable>")
            break;
    }
    return out;
}

TEST(ResultFileHeader, ProjectTextComesFromTheFileNamedOnTheCommandLine)
{
    // The user name must not need escaping for the comparison below to hold as written.
    const std::string user = login_name();
    ASSERT_EQ(user.find_first_of("<>\"%&"), std::string::npos) << user;
    struct Case {
        const char* name;
        std::string first_file;  // the file named first on the command line
        std::string first_text;  // its content; the commands then stand in run.kmd
        std::string project;     // the Project element's text as written (escaped)
    };
    const Case cases[] = {
        {"plain command file", "t.kmd", kCommands, "t.kmd"},
        {"project file with a comment", "p.zoral", "[Comment]\nSmooth horn & feed <v2> 100%\n[KMD file]\nrun.kmd\n",
         "Smooth horn %26 feed %3Cv2%3E 100%25"},
        {"blank lines before the comment", "p.zoral", "[Comment]\n\n   \nSecond try\n[KMD file]\nrun.kmd\n",
         "Second try"},
        {"project file without a comment", "p.zoral", "[KMD file]\nrun.kmd\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir("zoral_result_header_");
        dir.write(c.first_file, c.first_text);
        if (c.first_text != kCommands)
            dir.write("run.kmd", kCommands);
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;  // an empty console: the run never waits for input
        options.env = {"OMP_WAIT_POLICY=passive"};
        const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {c.first_file, "t.out", "t.log"}, options);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_status, 0) << r.out << dir.read("t.log");
        const std::string edi = dir.read("horn1.edi");
        EXPECT_EQ(header_of(edi), expected_header(c.project)) << edi.substr(0, 2000);
    }
}

TEST(ResultFileHeader, ModeMatchingResultsStateTheTimeConventionFirst)
{
    const ScratchDir dir("zoral_result_header_");
    dir.write("t.kmd", kCommands);
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::string edi = dir.read("horn1.edi");
    // A scalar string variable of its own class, numbered first after the root folder, whose one
    // unnamed component holds the 9 characters +j/omegat inline.
    EXPECT_EQ(
        declaration_of(edi, "TimeDependency"),
        (std::vector<std::string>{"    <Variable Name=\"TimeDependency\" Class=\"TimeDependency\" ID=\"1\">",
                                  "      <Sizes></Sizes>", "      <Component Type=\"string\">",
                                  "        <Value> \"+j/omegat\"</Value>", "      </Component>", "    </Variable>"}))
        << edi.substr(0, 3000);
}

}  // namespace
