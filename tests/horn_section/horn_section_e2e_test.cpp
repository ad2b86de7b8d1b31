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

// A horn that reaches an object nobody defined (a ghost left by a reference to a name no object
// has) is the user's missing object, named as the object manager names it, with the object that
// refers to it: no analysis, drawing or export starts, and the run stops with exit status 1.
TEST(HornSectionRun, AHornThatReachesAMissingObjectIsRefusedBeforeAnyWork)
{
    const std::string objects =
        "f1 frequency\n(\n frequency_list : sequence(15 GHz)\n)\n"
        "feed circular_waveguide_section\n(\n radius : 9.5 mm,\n length : 20 mm,\n conductivity : 5.8e7 S/m\n)\n"
        "cone linear_profile\n(\n input_radius : 9.5 mm,\n output_radius : 11 mm,\n length : 10 mm\n)\n"
        "flare smooth_walled_section\n(\n profile : ref(cone),\n conductivity : 5.8e7 S/m\n)\n"
        "horn combined_horn_section\n(\n horn_sections : sequence(ref(feed), ref(flare))\n)\n"
        "horn1 corrugated_horn_mode_matching\n(\n frequency : ref(f1),\n horn : ref(horn),\n"
        " exterior_analysis : off,\n output_file_name : \"horn1.edi\"\n)\n";
    const std::string plots =
        "command object hp create horn_section_plot\n"
        "command object mp create corrugated_horn_mode_matching_plot\n"
        "command object ps create plot_settings\n"
        "command object ps set ( file_name : \"p.ogl\" )\n"
        "command object fp create mode_matching_field_plot\n";
    const std::string ghost_profile = "command object flare set ( profile : ref(nosuch) )\n";
    // A message to the horn or its analysis, with arguments or without, is stopped before it reaches
    // them by the object manager's check before computing, in its own words, with the object that
    // names the missing one.
    const auto held = [](const std::string& missing, const std::string& command, const std::string& referrer) {
        return " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
               " The missing object is " +
               missing + " which is needed by\n the " + command + " command in line 8 of the kmd-file\n" +
               " It is referenced by object " + referrer + ".\n \n";
    };
    // A drawing: the horn's own report, then the refused message's, both naming line 8 of t.kmd.
    const auto refused = [](const std::string& missing, const std::string& referrer, const std::string& sender,
                            const std::string& failure) {
        return " ERROR: Message from object horn\n"
               " Object " +
               missing + " does not exist!\n It is referenced by object " + referrer +
               ".\n Command file t.kmd line 8\n \n ERROR: Message from object " + sender + "\n " + failure +
               "\n Command file t.kmd line 8\n \n \n ----- END OF TASKS -----     Completed at *\n \n";
    };
    struct Case {
        const char* name;
        std::string before;          // what runs while the horn is whole (lines 2 to 6 of t.kmd)
        std::string missing;         // the command that leaves a ghost (line 7)
        std::string command;         // line 8
        std::string report;          // the screen from its first error on
        std::string unwritten = {};  // a file the command would have written
    };
    const std::string idle = "browse objects\nbrowse objects\nbrowse objects\nbrowse objects\nbrowse objects\n";
    const Case cases[] = {
        {"the analysis", idle, ghost_profile, "command object horn1 get_modes\n", held("nosuch", "get_modes", "flare"),
         "horn1.edi"},
        {"the analysis of a horn that is missing itself", idle, "command object horn1 set ( horn : ref(nohorn) )\n",
         "command object horn1 get_modes\n", held("nohorn", "get_modes", "horn1"), "horn1.edi"},
        {"a STEP export", idle, ghost_profile,
         "command object horn export_step ( output_file_name : \"h.stp\", tolerance : 0.01 mm )\n",
         held("nosuch", "export_step", "flare"), "h.stp"},
        {"a STEP export of a horn that lists a missing section", idle,
         "command object horn set ( horn_sections : sequence(ref(feed), ref(gone)) )\n",
         "command object horn export_step ( output_file_name : \"h.stp\", tolerance : 0.01 mm )\n",
         held("gone", "export_step", "horn"), "h.stp"},
        {"a section the horn lists", idle,
         "command object horn set ( horn_sections : sequence(ref(feed), ref(gone)) )\n",
         "command object horn1 get_modes\n", held("gone", "get_modes", "horn")},
        {"the drawing of the horn", plots, ghost_profile,
         "command object ps get_ogl_plot ( plot_objects : sequence(ref(hp)) )\n",
         refused("nosuch", "flare", "ps", "invalid message")},
        {"the drawing of the analysis's horn", plots, ghost_profile,
         "command object ps get_ogl_plot ( plot_objects : sequence(ref(mp)) )\n",
         refused("nosuch", "flare", "ps", "invalid message")},
        {"the field inside the horn, after an analysis of the whole horn",
         "command object horn1 get_modes\n" + plots.substr(plots.find("command object mp")), ghost_profile,
         "command object ps get_ogl_plot ( plot_objects : sequence(ref(fp)) )\n",
         refused("nosuch", "flare", "ps", "invalid message")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisRun a("ghost");
        const RunOutput r = a.run(objects, c.before + c.missing + c.command);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(zoral_test::error_reports(r.screen), c.report) << r.screen;
        if (!c.unwritten.empty()) {
            EXPECT_FALSE(fs::exists(a.dir() / c.unwritten));
        }
    }
}

// A coaxial stub at the plane of another junction (no guide between them, or one shorter than a
// millionth of its radius) has no single junction that stands for both: the horn is refused before
// it is analysed, and the report names the section and its modules as the user wrote them.
TEST(HornSectionRun, AStubAtThePlaneOfAnotherJunctionIsNamedBySectionAndModule)
{
    // The stub's guide to the next step, in mm.
    const auto objects = [](const std::string& gap) {
        return "f1 frequency\n(\n frequency_list : sequence(15 GHz)\n)\n"
               "feed circular_waveguide_section\n(\n radius : 10 mm,\n length : 20 mm,\n conductivity : 5.8e7 S/m\n)\n"
               "slots corrugation_list\n(\n length_unit : mm,\n conductivity : 5.8e7 S/m,\n"
               " corrugations : table(10 0 14 0 0 2 1 1 1 14 0 10 0 0 1 1 1 1 10 12 15 3 0 " +
               gap +
               " 1 1 1 15 0 11 0 0 2 1 1 1)\n)\n"
               "horn combined_horn_section\n(\n horn_sections : sequence(ref(feed), ref(slots))\n)\n"
               "horn1 corrugated_horn_mode_matching\n(\n frequency : ref(f1),\n horn : ref(horn),\n"
               " exterior_analysis : off,\n output_file_name : \"horn1.edi\"\n)\n";
    };
    const auto refused = [](const std::string& object, const std::string& sender, const std::string& failure) {
        return " ERROR: Message from object " + object +
               "\n"
               " Two junctions meet at one plane beside a coaxial stub: give the guide\n"
               " between them a length, of a millionth of its radius or more.\n"
               " The junctions are those of:\n"
               " slots                          module 3\n"
               " slots                          module 4\n"
               " Command file t.kmd line 2\n \n ERROR: Message from object " +
               sender + "\n " + failure + "\n Command file t.kmd line 2\n \n \n" +
               " ----- END OF TASKS -----     Completed at *\n \n";
    };
    struct Case {
        const char* name;
        std::string gap, command, report;
    };
    const Case cases[] = {
        {"the analysis of the horn", "0", "command object horn1 get_modes\n",
         refused("horn", "horn1", "Not able to execute message.")},
        {"the section's own staircase", "0", "command object slots get_horn_section_mesh ( unit : mm )\n",
         refused("slots", "slots", "Not able to execute message.")},
        {"a guide of 1e-15 mm, as sums of positions leave", "1e-15", "command object horn1 get_modes\n",
         refused("horn", "horn1", "Not able to execute message.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisRun a("stub_plane");
        const RunOutput r = a.run(objects(c.gap), c.command);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(zoral_test::error_reports(r.screen), c.report) << r.screen;
        EXPECT_FALSE(fs::exists(a.dir() / "horn1.edi"));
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
              " ERROR: Message from object cw1\n Illegal message\n Message not answered: no_such_word\n"
              " Command file t.kmd line 2\n \n")
        << r.screen;
    EXPECT_EQ(r.out.find("Get horn section mesh received"), std::string::npos) << r.out;  // the run ended
}

}  // namespace

// A section of a class that only gathers the section kinds is made with no kind and an empty mesh;
// a horn that names it would join its neighbours as if it were not there, so every work on the horn
// (the analysis, both exports) refuses it, naming it, before anything is written; so does a horn
// that names a combined horn of no sections. The same horn without it is analysed.
TEST(HornSectionRun, AHornRefusesASectionThatAddsNothing)
{
    const std::string objects =
        "f1 frequency ( frequency_list : sequence(15 GHz) )\n"
        "feed circular_waveguide_section ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
        "chs circular_symmetric_horn_section ( conductivity : 5.8e7 S/m )\n"
        "hs horn_section ( )\n"
        "bare combined_horn_section ( horn_sections : sequence(ref(feed), ref(hs), ref(flare)) )\n"
        "cone linear_profile ( input_radius : 9.5 mm, output_radius : 11 mm, length : 10 mm )\n"
        "flare smooth_walled_section ( profile : ref(cone), conductivity : 5.8e7 S/m )\n"
        "none combined_horn_section ( )\n"
        "horn combined_horn_section ( horn_sections : sequence(ref(feed), ref(chs), ref(flare)) )\n"
        "tail combined_horn_section ( horn_sections : sequence(ref(feed), ref(chs)) )\n"
        "nested combined_horn_section ( horn_sections : sequence(ref(feed), ref(none), ref(flare)) )\n"
        "whole combined_horn_section ( horn_sections : sequence(ref(feed), ref(flare)) )\n"
        "horn1 corrugated_horn_mode_matching ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
        "output_file_name : \"horn1.edi\" )\n";
    const std::string gathering = " The horn section chs adds nothing to the horn: its class";
    struct Case {
        const char* name;
        std::string commands;
        std::string horn;                 // the horn that refuses
        std::vector<std::string> reason;  // its report's text lines
        std::string sender;               // the object whose message is refused
        std::string file;                 // what the command would have written
    };
    const std::vector<std::string> kinds = {gathering,
                                            " circular_symmetric_horn_section only gathers the section kinds"};
    const Case cases[] = {
        {"the analysis, the section between two", "command object horn1 get_modes\n", "horn", kinds, "horn1",
         "horn1.edi"},
        {"the analysis, the section last",
         "command object horn1 set ( horn : ref(tail) )\ncommand object horn1 get_modes\n", "tail", kinds, "horn1",
         "horn1.edi"},
        {"the analysis, a combined horn of no sections",
         "command object horn1 set ( horn : ref(nested) )\ncommand object horn1 get_modes\n",
         "nested",
         {" The horn section none adds nothing to the horn: it joins no sections"},
         "horn1",
         "horn1.edi"},
        {"the analysis, a section of the family's own class",
         "command object horn1 set ( horn : ref(bare) )\ncommand object horn1 get_modes\n",
         "bare",
         {" The horn section hs adds nothing to the horn: its class horn_section only", " gathers the section kinds"},
         "horn1",
         "horn1.edi"},
        {"the 3D export", "command object horn export_step ( output_file_name : \"h.stp\", tolerance : 0.01 mm )\n",
         "horn", kinds, "horn", "h.stp"},
        {"the 2D export", "command object horn export_step_2d ( output_file_name : \"h.stp\", tolerance : 0.01 mm )\n",
         "horn", kinds, "horn", "h.stp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisRun run("adds_nothing");
        const RunOutput r = run.run(objects, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const int line = 2 + count_of(c.commands, "\n") - 1;
        const std::string at = " Command file t.kmd line " + std::to_string(line);
        std::vector<std::string> report = {" ERROR: Message from object " + c.horn};
        report.insert(report.end(), c.reason.begin(), c.reason.end());
        for (const std::string l : {at, std::string(" "), " ERROR: Message from object " + c.sender,
                                    std::string(" Not able to execute message."), at, std::string(" ")})
            report.push_back(l);
        EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), report));
        EXPECT_EQ(count_of(r.screen, "ERROR"), 2) << r.screen;
        EXPECT_FALSE(fs::exists(run.dir() / c.file));
    }
    AnalysisRun run("adds_all");
    const RunOutput whole =
        run.run(objects, "command object horn1 set ( horn : ref(whole) )\ncommand object horn1 get_modes\n");
    EXPECT_EQ(whole.exit_status, 0) << whole.screen;
    EXPECT_TRUE(fs::exists(run.dir() / "horn1.edi"));
}
