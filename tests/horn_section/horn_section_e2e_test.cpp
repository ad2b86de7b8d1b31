// zoral-analysis run on command files: horn sections read, meshed and exported as a user does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

namespace {

// The objects of a horn h of the sections given, with its analysis, a drawing of it and the parts
// they name: the feed and a flare that widens it, the gathering classes' objects, a combined horn of
// no sections and one nested in another.
std::string horn_of(const std::string& sections)
{
    return "f1 frequency ( frequency_list : sequence(15 GHz) )\n"
           "feed circular_waveguide_section ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "cone linear_profile ( input_radius : 9.5 mm, output_radius : 11 mm, length : 10 mm )\n"
           "flare smooth_walled_section ( profile : ref(cone), conductivity : 5.8e7 S/m )\n"
           "chs circular_symmetric_horn_section ( conductivity : 5.8e7 S/m )\n"
           "hs horn_section ( )\n"
           "none combined_horn_section ( )\n"
           "h combined_horn_section ( horn_sections : sequence(" +
           sections +
           ") )\n"
           "horn1 corrugated_horn_mode_matching ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\" )\n"
           "hp horn_section_plot ( horn_section_names : sequence(ref(h)) )\n"
           "ps plot_settings ( file_name : \"h.xyz\" )\n";
}

// What a door made of the horn, with what names the run or its time masked: the analysis's result
// lines of the out file, the staircase lines of the screen, a file it wrote.
struct Door {
    const char* name;
    std::string command;
    std::string file;  // the file it writes; empty: its lines of the out file or the screen
};

std::string made_by(const Door& door, const RunOutput& r, const fs::path& dir)
{
    std::string kept;
    if (door.file.empty()) {
        const bool staircase = door.command.find("get_horn_section_mesh") != std::string::npos;
        for (const std::string& line : zoral_test::lines(staircase ? r.screen : r.out))
            if (staircase ? line.find("E+") != std::string::npos || line.find("E-") != std::string::npos
                          : line.find(" dB") != std::string::npos)
                kept += line + "\n";
        return kept;
    }
    // STEP: FILE_NAME holds the time, and the planar outline's edges come in no fixed order, so its
    // lines are compared as a set, without their entity numbers; IGES: the global section (lines
    // ending in G and a number) holds the time.
    const bool step = door.file.ends_with(".stp");
    std::vector<std::string> lines;
    for (std::string line : zoral_test::lines(slurp(dir / door.file))) {
        if (line.find("FILE_NAME(") != std::string::npos ||
            (line.size() == 80 && line[72] == 'G' && std::isdigit(static_cast<unsigned char>(line[79]))))
            continue;
        if (step) {
            std::string plain;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '#') {
                    while (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))
                        ++i;
                    continue;
                }
                plain += line[i];
            }
            line = plain;
        }
        lines.push_back(line);
    }
    if (step)
        std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        kept += line + "\n";
    return kept;
}

const Door kDoors[] = {
    {"the analysis", "command object horn1 get_modes", ""},
    {"the staircase", "command object h get_horn_section_mesh ( unit : mm )", ""},
    {"the drawing", "command object ps get_xyz_plot ( plot_objects : sequence(ref(hp)) )", "h.xyz"},
    {"the STEP export", "command object h export_step ( output_file_name : \"h.stp\", tolerance : 0.01 mm )", "h.stp"},
    {"the IGES export", "command object h export_iges ( output_file_name : \"h.igs\", tolerance : 0.01 mm )", "h.igs"},
    {"the 2D export", "command object h export_step_2d ( output_file_name : \"h2.stp\", tolerance : 0.01 mm )",
     "h2.stp"},
};

}  // namespace

// A section of a class that only gathers the section kinds is made with no kind, length 0 and an
// empty mesh, and a combined horn of no sections adds nothing either: a horn that names one is its
// other sections joined, at every door (the analysis, the staircase, the drawing, the three
// exports), and says so once, in one warning that names the section. What each door makes of it is
// what it makes of the horn without that section.
TEST(HornSectionRun, AHornIsItsOtherSectionsAndNamesTheOneThatAddsNothing)
{
    struct Gathering {
        const char* name;
        std::string sections;              // h's list
        std::vector<std::string> warning;  // the warning's text lines
    };
    const Gathering gatherings[] = {
        {"the section kinds' class, between two",
         "ref(feed), ref(chs), ref(flare)",
         {" The horn section chs adds nothing to the horn: its class",
          " circular_symmetric_horn_section only gathers the section kinds"}},
        {"the family's own class",
         "ref(feed), ref(hs), ref(flare)",
         {" The horn section hs adds nothing to the horn: its class horn_section only", " gathers the section kinds"}},
        {"the section kinds' class, last",
         "ref(feed), ref(flare), ref(chs)",
         {" The horn section chs adds nothing to the horn: its class",
          " circular_symmetric_horn_section only gathers the section kinds"}},
        {"a combined horn of no sections",
         "ref(feed), ref(none), ref(flare)",
         {" The horn section none adds nothing to the horn: it joins no sections"}},
    };
    for (const Door& door : kDoors) {
        SCOPED_TRACE(door.name);
        AnalysisRun without("adds_all");
        const RunOutput whole = without.run(horn_of("ref(feed), ref(flare)"), door.command + "\n");
        ASSERT_EQ(whole.exit_status, 0) << whole.screen;
        EXPECT_EQ(count_of(whole.screen, "WARNING"), 0) << whole.screen;
        const std::string expected = made_by(door, whole, without.dir());
        ASSERT_FALSE(expected.empty()) << whole.out;
        for (const Gathering& g : gatherings) {
            SCOPED_TRACE(g.name);
            AnalysisRun with("adds_nothing");
            const RunOutput r = with.run(horn_of(g.sections), door.command + "\n");
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            std::vector<std::string> report = {" WARNING: Message from object h"};
            report.insert(report.end(), g.warning.begin(), g.warning.end());
            report.push_back(" Command file t.kmd line 2");
            EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), report));
            EXPECT_NE(r.screen.find(" INFO: 1 WARNING ENCOUNTERED."), std::string::npos) << r.screen;
            EXPECT_EQ(count_of(r.screen, "ERROR"), 0) << r.screen;
            EXPECT_EQ(made_by(door, r, with.dir()), expected);
        }
    }
}

// A horn none of whose sections adds a module has nothing to analyse or export: the analysis, the
// staircase and the exports refuse it, naming it, and write nothing; a gathering class's object is
// refused so as the horn itself. Its drawing shows the horn's name and no wall.
TEST(HornSectionRun, AHornWithoutModulesIsRefusedNamingIt)
{
    struct Case {
        const char* name;
        std::string sections;  // h's list
        std::string set;       // a change before the door
        std::vector<std::string> refusal;
        const char* object;  // the object named in the refusal's header
    };
    const Case cases[] = {
        {"a combined horn of gathering sections",
         "ref(chs), ref(hs), ref(none)",
         "",
         {" The horn h has no modules: none of its sections adds any"},
         "h"},
        {"a circular-symmetric section of no kind as the horn",
         "ref(feed)",
         "command object horn1 set ( horn : ref(chs) )\n",
         {" The horn section chs has no modules: its class circular_symmetric_horn_section",
          " only gathers the section kinds"},
         "chs"},
    };
    for (const Case& c : cases) {
        for (const Door& door : kDoors) {
            SCOPED_TRACE(std::string(c.name) + ", " + door.name);
            std::string command = door.command;
            if (!c.set.empty() && command.find("object h ") != std::string::npos)
                command.replace(command.find("object h "), 9, "object chs ");
            AnalysisRun run("no_modules");
            const RunOutput r = run.run(horn_of(c.sections), c.set + command + "\n");
            const bool drawing = door.file == "h.xyz";
            if (drawing) {
                EXPECT_EQ(count_of(r.screen, "ERROR"), 0) << r.screen;
                continue;
            }
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            std::vector<std::string> report = {std::string(" ERROR: Message from object ") + c.object};
            report.insert(report.end(), c.refusal.begin(), c.refusal.end());
            EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.screen), report)) << r.screen;
            if (!door.file.empty()) {
                EXPECT_FALSE(fs::exists(run.dir() / door.file));
            }
            EXPECT_FALSE(fs::exists(run.dir() / "horn1.edi"));
        }
    }
}
