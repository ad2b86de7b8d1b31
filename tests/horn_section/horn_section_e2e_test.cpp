// zoral-analysis run on command files: horn sections read, meshed and exported as a user does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return zoral_test::read_text(p); }

using RunOutput = zoral_test::CommandRun;

// Runs the program in a fresh directory on the objects and commands given; the out file is returned.
class AnalysisRun {
public:
    explicit AnalysisRun(const std::string& name) : dir_("zoral_sections_e2e_" + name + "_") {}
    const fs::path& dir() const { return dir_.path(); }
    RunOutput run(const std::string& objects, const std::string& commands)
    {
        return zoral_test::run_on_objects(dir_, "horn.tor", objects, commands);
    }

private:
    zoral_test::ScratchDir dir_;
};

const std::string kWaveguide =
    "cw1 circular_waveguide_section\n(\n radius : 10 mm,\n length : 50 mm,\n"
    " conductivity : 5.8e7 S/m\n)\n";

int count_of(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST(HornSectionRun, StaircaseMeshIsPrintedInTheOutputUnit)
{
    AnalysisRun a("mesh");
    const RunOutput r = a.run(kWaveguide,
                              "command object cw1 get_horn_section_mesh ( unit: mm)\n"
                              "command object cw1 get_horn_section_mesh ( unit: m)\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_NE(r.screen.find("    0.10E+02    0.00E+00    0.10E+02    0.00E+00    0.50E+02    0.00E+00"
                            "    0.10E+01    0.10E+01    0.10E+01    0.58E+08"),
              std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find("    0.10E-01    0.00E+00    0.10E-01    0.00E+00    0.50E-01"), std::string::npos)
        << r.screen;
    EXPECT_NE(r.out.find("  *** Message    :  Get horn section mesh received\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Output unit : mm\n"), std::string::npos) << r.out;
}

TEST(HornSectionRun, StepIgesAndPlanarFilesAreWrittenInMillimetres)
{
    AnalysisRun a("export");
    const RunOutput r =
        a.run(kWaveguide,
              "command object cw1 export_step (output_file_name: \"cw.stp\", tolerance: 0.01 mm )\n"
              "command object cw1 export_iges (output_file_name: \"cw.igs\", tolerance: 0.01 mm )\n"
              "command object cw1 export_step_2d (output_file_name: \"cw2d.stp\", tolerance: 0.01 mm )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    for (const char* line : {"  *** Message    :  Export STEP message received\n", " Output file name : cw.stp\n",
                             " Tolerance :   0.100000E-01 mm\n", "  and in SI units      :   0.100000E-04 meter\n",
                             "  *** Message    :  Export IGES message received\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    const std::string stp = slurp(a.dir() / "cw.stp");
    EXPECT_EQ(stp.rfind("ISO-10303-21;", 0), 0u);
    EXPECT_NE(stp.find("END-ISO-10303-21;"), std::string::npos);
    EXPECT_NE(stp.find("SI_UNIT(.MILLI.,.METRE.)"), std::string::npos);
    EXPECT_NE(stp.find("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-02)"), std::string::npos);
    EXPECT_EQ(count_of(stp, "SHELL_BASED_SURFACE_MODEL"), 1);
    EXPECT_NE(stp.find("SURFACE_OF_REVOLUTION"), std::string::npos);
    // The header names the file as the user named it and the horn, not a temporary or a placeholder.
    EXPECT_NE(stp.find("FILE_DESCRIPTION(('horn cw1')"), std::string::npos) << stp.substr(0, 1000);
    EXPECT_NE(stp.find("FILE_NAME('cw.stp'"), std::string::npos) << stp.substr(0, 1000);

    std::ifstream igs(a.dir() / "cw.igs");
    std::string line, global;
    while (std::getline(igs, line)) {
        ASSERT_EQ(line.size(), 80u) << line;
        if (line[72] == 'G')
            global += line.substr(0, 72);
    }
    EXPECT_NE(global.find("2HMM"), std::string::npos) << global;
    EXPECT_NE(global.find(",3Hcw1,6Hcw.igs,"), std::string::npos) << global;
    EXPECT_EQ(global.find("Filename.iges"), std::string::npos) << global;

    const std::string planar = slurp(a.dir() / "cw2d.stp");
    EXPECT_NE(planar.find("GEOMETRIC_CURVE_SET"), std::string::npos);
    EXPECT_NE(planar.find("CARTESIAN_POINT('',(-50.,10.,0.))"), std::string::npos);
    EXPECT_NE(planar.find("CARTESIAN_POINT('',(0.,10.,0.))"), std::string::npos);
}

TEST(HornSectionRun, RefusedExportsWriteNoFile)
{
    AnalysisRun a("refused");
    const RunOutput r =
        a.run(kWaveguide, "command object cw1 export_step (output_file_name: \"zero.stp\", tolerance: 0 mm )\n");
    EXPECT_NE(r.screen.find("tolerance must be greater than zero"), std::string::npos) << r.screen;
    EXPECT_FALSE(fs::exists(a.dir() / "zero.stp"));
}

TEST(HornSectionRun, LongFileNamesAreWrittenWhole)
{
    AnalysisRun a("long_name");
    const std::string name = std::string(180, 'h') + ".stp";
    const RunOutput r =
        a.run(kWaveguide, "command object cw1 export_step (output_file_name: \"" + name + "\", tolerance: 0.01 mm )\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(fs::exists(a.dir() / name)) << r.screen;
}

// Names are bytes: UTF-8 letters, Latin-1 bytes that are no UTF-8 at all (a command file written in
// another encoding) and blanks. The CAD library re-encodes a name that is not UTF-8 when it opens a
// file by its name, so each file must still be the one named, written whole, with no temporary left.
TEST(HornSectionRun, ExportsWriteTheNamedFileWholeWhateverItsBytes)
{
    struct NameCase {
        const char* what;
        std::string name;
    };
    const NameCase cases[] = {
        {"ascii", "plain"}, {"blank", "with blank"}, {"utf8", "h\xc3\xb6rn \xc3\xa9"}, {"latin1", "h\xf6rn \xe9"}};
    for (const NameCase& c : cases)
        for (const char* format : {"export_iges", "export_step", "export_step_2d"}) {
            SCOPED_TRACE(std::string(c.what) + " " + format);
            AnalysisRun a(std::string("bytes_") + c.what);
            const std::string name = c.name + (std::string(format) == "export_iges" ? ".igs" : ".stp");
            const RunOutput r = a.run(kWaveguide, std::string("command object cw1 ") + format +
                                                      " (output_file_name: \"" + name + "\", tolerance: 0.01 mm )\n");
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_EQ(r.screen.find("ERROR"), std::string::npos) << r.screen;
            const std::string written = slurp(a.dir() / name);
            EXPECT_GT(written.size(), 1000u);
            EXPECT_NE(written.find(std::string(format) == "export_iges" ? "2HMM" : "END-ISO-10303-21;"),
                      std::string::npos);
            std::vector<std::string> files;
            for (const fs::directory_entry& e : fs::directory_iterator(a.dir()))
                files.push_back(e.path().filename().string());
            std::vector<std::string> expected = {"horn.tor", name, "t.kmd", "t.log", "t.out"};
            std::sort(files.begin(), files.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(files, expected);
        }
}

// A word no horn section answers is refused, as every class refuses it: the run ends there.
TEST(HornSectionRun, UnknownWordIsRefusedAndEndsTheRun)
{
    AnalysisRun a("unknown");
    const RunOutput r = a.run(kWaveguide,
                              "command object cw1 no_such_word\n"
                              "command object cw1 get_horn_section_mesh ( unit: mm)\n");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_EQ(zoral_test::error_reports(r.screen),
              " ERROR: Message from object cw1\n Illegal message\n Command file t.kmd line 2\n \n")
        << r.screen;
    EXPECT_EQ(r.out.find("Get horn section mesh received"), std::string::npos) << r.out;  // the run ended
}

}  // namespace
