// om_channel_test.cpp — the object manager's answers to the GUI: listing records, data-mode requests
// on objects, comments and function-instance replies, through a loopback connection.
#include "gui_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zoral_test;

namespace {

std::string text(const std::string& t) { return dbl(static_cast<double>(t.size())) + t; }

// The program started in dir, connected, and told where its definition files are.
::testing::AssertionResult started(GuiPeer& gui, const ScratchDir& dir)
{
    gui.start(dir.path());
    if (!gui.accept())
        return ::testing::AssertionFailure() << "no connection";
    if (gui.ask(ZORAL_BIN_DIR) != record("ok"))
        return ::testing::AssertionFailure() << "definition files refused";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(GuiChannel, ListingRecordsAndSavedMarks)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    for (const char* name : {"cs1", "cs2", "cs3"})
        EXPECT_EQ(gui.ask(std::string("command object ") + name + " create coor_sys"), record("ok"));
    std::string expected = record("objects") + dbl(3.0);
    for (const char* name : {"cs1", "cs2", "cs3"})
        expected += record(name) + record("coor_sys") + dbl(0.0);
    EXPECT_EQ(expected.size(), 956u);
    EXPECT_EQ(gui.ask("browse real objects"), expected);
    EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
    std::string saved = record("objects") + dbl(3.0);
    for (const char* name : {"cs1", "cs2", "cs3"})
        saved += record(name) + record("coor_sys") + dbl(1.0);
    EXPECT_EQ(gui.ask("browse objects"), saved);
    EXPECT_EQ(gui.ask("browse ghosts"), record("ghost") + dbl(0.0));
    EXPECT_EQ(gui.ask("browse number 2"), "info \"cs2\" ");
    EXPECT_EQ(gui.ask("browse number 2 x"), "error Illegal format (must be positive integer)!");
    EXPECT_EQ(gui.ask("browse changed"),
              record("changed_objects") + dbl(3.0) + record("cs1") + record("cs2") + record("cs3"));
    EXPECT_EQ(gui.ask("browse changed"), record("changed_objects") + dbl(0.0));
}

// A kept object of a class the program does not know is in the records the GUI lists objects by,
// with its class, and among the referrers of the object its kept attribute names.
TEST(GuiChannel, AKeptObjectIsListedAndReferredFrom)
{
    ScratchDir dir;
    dir.write("k.kob",
              "x1 frobnicator ( st : struct( a : 1, b : ref(feedx) ) )\ncs1 coor_sys ( )\n"
              "feedx circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n");
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    EXPECT_EQ(gui.ask("files read all k.kob").value_or("").substr(0, 132), record("warning"));
    EXPECT_EQ(gui.ask("browse real objects"), record("objects") + dbl(3.0) + record("x1") + record("frobnicator") +
                                                  dbl(1.0) + record("cs1") + record("coor_sys") + dbl(1.0) +
                                                  record("feedx") + record("circular_waveguide_section") + dbl(1.0));
    EXPECT_EQ(gui.ask("browse class frobnicator"), record("frobnicator") + dbl(1.0) + record("x1"));
    EXPECT_EQ(gui.ask("browse incomplete"), record("incomplete") + dbl(0.0));
    EXPECT_EQ(gui.ask("browse references to feedx"),
              record("object_refs") + dbl(1.0) + record("x1") + record("frobnicator"));
    EXPECT_EQ(gui.ask("quit"), record("ok"));
    gui.wait_exit();
}

TEST(GuiChannel, DataModeAndCommentsOfObjectsAndFunctionReplies)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    EXPECT_EQ(gui.ask("command object cs1 create coor_sys"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 set (origin: struct(x: 12.5 mm, y: 0 mm, z: 0 mm))"), record("ok"));
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    const std::string origin =
        record("answer") + dbl(12.5) + text("mm") + dbl(0.0) + text("mm") + dbl(0.0) + text("mm");
    EXPECT_EQ(gui.ask(record("get_object") + record("cs1") + record("origin")), origin);
    // A new value through "set_object", read back with "get_object".
    const std::string value = dbl(7.0) + text("mm") + dbl(1.0) + text("mm") + dbl(2.0) + text("mm");
    EXPECT_EQ(gui.ask(record("set_object") + record("cs1") + record("origin") + value), record("ok"));
    EXPECT_EQ(gui.ask(record("get_object") + record("cs1") + record("origin")), record("answer") + value);
    EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 set_comment hello"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 get_comment"), record("answer") + "hello%&%");
    // The same once the object is written and read back, and a comment the file itself holds.
    dir.write("c.kob", "/* from the file */\ncs9  coor_sys\n(\n)\n");
    EXPECT_EQ(gui.ask("files write object cs1 c1.kob"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 delete"), record("ok"));
    EXPECT_EQ(gui.ask("files read all c1.kob"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 get_comment"), record("answer") + "hello%&%");
    EXPECT_EQ(gui.ask("files read all c.kob"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs9 get_comment"), record("answer") + " from the file %&%");
    EXPECT_EQ(gui.ask("command function f1 create get_coor_sys cs1"), record("ok"));
    EXPECT_EQ(gui.ask("command function f1 activate"), record("ok"));
    EXPECT_EQ(gui.ask("command function f1 get_active"), record("fnc_active_status") + "active  ");
    EXPECT_EQ(gui.ask("command function f1 get_target"), record("function instance target") + record("cs1"));
    EXPECT_EQ(gui.ask("command function f1 get_comment"), record("no_comm"));
    EXPECT_EQ(gui.ask("command function f1 set_c first%&%second"), record("ok"));
    EXPECT_EQ(gui.ask("command function f1 get_comment"), record("fnc_comm"));
    EXPECT_EQ(gui.receive(), "first%&%second");
    EXPECT_EQ(gui.ask("browse references to cs1"),
              record("object_refs") + dbl(1.0) + record("f1") + record("get_coor_sys"));
    EXPECT_EQ(gui.ask("browse functions all"), record("functions") + dbl(1.0) + record("f1") + record("get_coor_sys"));
}

// Values the GUI sets in data mode are held to what an object file may hold: a length in degrees, a
// number that is not finite, an item not in its list and a reference name with a control byte are each
// answered with an error and leave the object as it was; the project written afterwards reads back.
TEST(GuiChannel, DataModeRefusesValuesAnObjectFileCannotHold)
{
    ScratchDir dir;
    {
        GuiPeer gui;
        ASSERT_TRUE(started(gui, dir));
        for (const char* line :
             {"command object f1 create frequency_range",
              "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
              "number_of_frequencies: 3) )",
              "command object wg create circular_waveguide_section",
              "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )",
              "command object horn1 create corrugated_horn_mode_matching",
              "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
              "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )"})
            EXPECT_EQ(gui.ask(line), record("ok")) << line;
        EXPECT_EQ(gui.ask("data_mode"), record("ok"));
        const std::string radius = record("wg") + record("radius");
        const std::string kept_radius = record("answer") + dbl(10.0) + text("mm");
        ASSERT_EQ(gui.ask(record("get_object") + radius), kept_radius);
        const std::string kept_item = *gui.ask(record("get_object") + record("horn1") + record("exterior_analysis"));
        const std::string kept_horn = *gui.ask(record("get_object") + record("horn1") + record("horn"));
        struct Bad {
            const char* kind;
            std::string request;
        };
        const Bad bad[] = {
            {"unit of another class", record("set_object") + radius + dbl(3.0) + text("deg")},
            {"not a number", record("set_object") + radius + dbl(std::nan("")) + text("mm")},
            {"infinite", record("set_object") + radius + dbl(HUGE_VAL) + text("mm")},
            {"item not in its list",
             record("set_object") + record("horn1") + record("exterior_analysis") + text("maybe")},
            {"control byte in a reference", record("set_object") + record("horn1") + record("horn") + text("wg\x01")},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.kind);
            const std::optional<std::string> reply = gui.ask(b.request);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
            EXPECT_EQ(gui.ask(record("get_object") + radius), kept_radius);
            EXPECT_EQ(gui.ask(record("get_object") + record("horn1") + record("exterior_analysis")), kept_item);
            EXPECT_EQ(gui.ask(record("get_object") + record("horn1") + record("horn")), kept_horn);
        }
        EXPECT_EQ(gui.ask(record("set_object") + radius + dbl(12.0) + text("mm")), record("ok"));
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
        EXPECT_EQ(gui.ask("quit"), record("ok"));
        gui.wait_exit();
    }
    dir.write("r.kmd", "files read all g.kob\nbrowse objects\nquit\n");
    const RunResult r = run_program(dir, {"r.kmd", "r.out", "r.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_NE(dir.read("g.kob").find("12"), std::string::npos) << dir.read("g.kob");
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// A project the GUI saves onto a full device: the answer is an error naming the device, not "ok", and
// no object is marked saved, so the GUI keeps the project unsaved.
TEST(GuiChannel, AFailedSaveIsAnErrorAndMarksNothingSaved)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    EXPECT_EQ(gui.ask("command object cs1 create coor_sys"), record("ok"));
    const std::optional<std::string> reply = gui.ask("files write all /dev/full");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
    EXPECT_NE(reply->find("Cannot write file /dev/full: No space left on device"), std::string::npos) << *reply;
    EXPECT_EQ(gui.ask("browse objects"), record("objects") + dbl(1.0) + record("cs1") + record("coor_sys") + dbl(0.0));
    EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
    EXPECT_EQ(gui.ask("browse objects"), record("objects") + dbl(1.0) + record("cs1") + record("coor_sys") + dbl(1.0));
}

// A value set in data mode meets the checks of its class's own "set", the ones an object file's
// objects meet when the file is read: zero and negative lengths, radii and conductivities, a
// negative profile length, text with control characters and counts no machine holds are each
// answered with the class's error and leave the object as it was; the project written afterwards
// reads back whole, every object in it.
TEST(GuiChannel, DataModeAnswersWithTheClassChecks)
{
    ScratchDir dir;
    const char* objects[] = {
        "command object f1 create frequency_range",
        "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
        "number_of_frequencies: 3) )",
        "command object wg create circular_waveguide_section",
        "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )",
        "command object lp create linear_profile",
        "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 40 mm )",
        "command object sd create single_depth_corrugated_section",
        "command object sd set ( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, profile : ref(lp), "
        "start_depth : 5 mm, end_depth : 5 mm, number_of_slots : 10 )",
        "command object horn1 create corrugated_horn_mode_matching",
        "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
        "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )",
    };
    {
        GuiPeer gui;
        ASSERT_TRUE(started(gui, dir));
        for (const char* line : objects)
            ASSERT_EQ(gui.ask(line), record("ok")) << line;
        EXPECT_EQ(gui.ask("data_mode"), record("ok"));
        struct Row {
            const char* kind;
            std::string object, attribute, value, message;
        };
        const Row rows[] = {
            {"zero length", "wg", "length", dbl(0.0) + text("mm"), "The waveguide length must be positive."},
            {"negative radius", "wg", "radius", dbl(-5.0) + text("mm"), "The waveguide radius must be positive."},
            {"zero radius", "wg", "radius", dbl(0.0) + text("mm"), "The waveguide radius must be positive."},
            {"negative conductivity", "wg", "conductivity", dbl(-1.0) + text("S/m"),
             "The conductivity must be positive"},
            {"negative profile length", "lp", "length", dbl(-20.0) + text("mm"), "The length must be positive."},
            {"NUL in a file name", "horn1", "output_file_name", text(std::string("horn1\0.edi", 10)),
             "holds a control character"},
            {"line end in a file name", "horn1", "output_file_name", text("horn1\n.edi"), "holds a control character"},
            {"escape in a file name", "horn1", "output_file_name", text("horn1\x1b.edi"), "holds a control character"},
            {"a frequency count no machine holds", "f1", "frequency_range",
             dbl(8.0) + text("GHz") + dbl(12.0) + text("GHz") + dbl(1e9) + text(" "), "number_of_frequencies"},
            {"a slot count no machine holds", "sd", "number_of_slots", dbl(1e18),
             "The horn section needs about 1.02e+09 TB of memory for 2000000000000000000 modules (number_of_slots "
             "1000000000000000000), more than the "},
            {"a slot count beyond an int", "sd", "number_of_slots", dbl(3e9),
             "for 6000000000 modules (number_of_slots 3000000000)"},
            {"no slots", "sd", "number_of_slots", dbl(0.5), "Number of slots must be at least one"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.kind);
            const std::string where = record(row.object) + record(row.attribute);
            const std::optional<std::string> before = gui.ask(record("get_object") + where);
            ASSERT_TRUE(before);
            const std::optional<std::string> reply = gui.ask(record("set_object") + where + row.value);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
            EXPECT_NE(reply->find(row.message), std::string::npos) << *reply;
            EXPECT_EQ(gui.ask(record("get_object") + where), before);
        }
        // A sound value is still taken.
        EXPECT_EQ(gui.ask(record("set_object") + record("wg") + record("length") + dbl(60.0) + text("mm")),
                  record("ok"));
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
        EXPECT_EQ(gui.ask("quit"), record("ok"));
        gui.wait_exit();
    }
    const std::string written = dir.read("g.kob");
    EXPECT_EQ(written.find('\0'), std::string::npos);
    dir.write("r.kmd", "files read all g.kob\nbrowse objects\nquit\n");
    const RunResult r = run_program(dir, {"r.kmd", "r.out", "r.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    for (const char* name : {"f1", "wg", "lp", "sd", "horn1"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
    EXPECT_NE(written.find("60"), std::string::npos) << written;
}

// A value the GUI sets in data mode that the class refuses leaves the session as it was, references
// and marks too: a struct of a reference to a new name and a refused frequency index leaves no
// ghost, and the objects keep their references, values and saved marks; the file written
// afterwards holds what it held before.
TEST(GuiChannel, ARefusedDataModeValueLeavesReferencesGhostsAndMarksAsTheyWere)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    for (const char* line :
         {"command object f1 create frequency_range",
          "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
          "number_of_frequencies: 3) )",
          "command object wg create circular_waveguide_section",
          "command object wg set ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )",
          "command object h create corrugated_horn_mode_matching",
          "command object h set ( frequency : ref(f1), horn : ref(wg), output_file_name : h.edi, "
          "coef_file_name : h.bin )",
          "command object g create optimisation_goals_tracking_pattern",
          "command object g set ( source : ref(h), ref_beam_source : struct(source: ref(h), frequency_index: 2), "
          "lobe_direction : table(-1 30 0 1 target) )"})
        ASSERT_EQ(gui.ask(line), record("ok")) << line;
    ASSERT_EQ(gui.ask("files write all before.kob"), record("ok"));
    const auto state = [&] {
        return *gui.ask("browse objects") + *gui.ask("browse ghosts") + *gui.ask("browse references from g") +
               *gui.ask("browse references to h");
    };
    const std::string before = state();
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    const std::string beam = record("g") + record("ref_beam_source");
    const std::optional<std::string> kept = gui.ask(record("get_object") + beam);
    ASSERT_EQ(kept, record("answer") + text("h") + dbl(2.0));
    const std::optional<std::string> reply = gui.ask(record("set_object") + beam + text("src") + dbl(0.0));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
    EXPECT_NE(reply->find("The frequency index must be positive in the attribute ref_beam_source."), std::string::npos)
        << *reply;
    EXPECT_EQ(gui.ask(record("get_object") + beam), kept);
    EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(gui.ask("files write all after.kob"), record("ok"));
    EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));
}

// A data-mode value the class refuses after its set stored it leaves the class's own record as it
// was: a mode converter's min_ratio refused against its max_ratio is not held against the values
// the GUI sets next, and the object file holds what the object took.
TEST(GuiChannel, ARefusedDataModeValueLeavesTheClassRecordAsItWas)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    for (const char* line :
         {"command object mc_profile create linear_profile",
          "command object mc_profile set ( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )",
          "command object converter create single_depth_mode_converter",
          "command object converter set ( profile : ref(mc_profile), design_frequency : 15 GHz, output_frequency : "
          "15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6, mode_converter_type : "
          "variable_depth_slots, width_to_pitch_ratio : 0.8, conductivity : 5.8e7 S/m, max_ratio : 0.5 )"})
        ASSERT_EQ(gui.ask(line), record("ok")) << line;
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    const std::string converter = record("set_object") + record("converter");
    const std::optional<std::string> refused = gui.ask(converter + record("min_ratio") + dbl(0.9) + text(" "));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->substr(0, 5), "error") << *refused;
    EXPECT_NE(refused->find("max_ratio must not be smaller than the min_ratio"), std::string::npos) << *refused;
    // The GUI ends each object's write with its update: the write whose member stayed refused is
    // taken back whole, and the writes after it are checked against what the object holds.
    const std::string update = record("update_object") + record("converter");
    const std::optional<std::string> ended = gui.ask(update);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->substr(0, 5), "error") << *ended;
    for (const std::string& member :
         {record("output_frequency") + dbl(16.0) + text("GHz"), record("max_ratio") + dbl(1.0) + text(" "),
          record("max_ratio") + dbl(0.8) + text(" ")}) {
        EXPECT_EQ(gui.ask(converter + member), record("ok"));
        EXPECT_EQ(gui.ask(update), record("ok"));
    }
    EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
    EXPECT_EQ(gui.ask("files write all o.kob"), record("ok"));
    const std::string written = dir.read("o.kob");
    EXPECT_NE(written.find("max_ratio        : 0.8"), std::string::npos) << written;
    EXPECT_EQ(written.find("min_ratio"), std::string::npos) << written;
    EXPECT_EQ(gui.ask("quit"), record("ok"));
    gui.wait_exit();
}

// The GUI writes one attribute at a time: the attributes of the object file that the class does
// not know stay with the object and are written back with it.
TEST(GuiChannel, DataModeKeepsTheAttributesAClassDoesNotKnow)
{
    ScratchDir dir;
    dir.write("k.kob", "cs1  coor_sys\n(\n  origin : struct(x: 1.5 mm, y: 0 m, z: 0 m),\n  future_attr : 3.5 mm\n)\n");
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    // The reading warns of the attribute the class does not know.
    EXPECT_EQ(gui.ask("files read all k.kob").value_or("").substr(0, 132), record("warning"));
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    const std::string value = dbl(7.0) + text("mm") + dbl(1.0) + text("mm") + dbl(2.0) + text("mm");
    EXPECT_EQ(gui.ask(record("set_object") + record("cs1") + record("origin") + value), record("ok"));
    EXPECT_EQ(gui.ask(record("update_object") + record("cs1")), record("ok"));
    EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
    EXPECT_EQ(gui.ask("files write all o.kob"), record("ok"));
    EXPECT_EQ(dir.read("o.kob"),
              "cs1  coor_sys  \n(\n  origin           : struct(x: 7.0 mm, y: 1.0 mm, z: 2.0 mm),\n"
              "  future_attr      : 3.5 mm\n)\n \n");
}

namespace {

// The classes of the class-definition file the program reads: every line "class <name> <parent>".
std::vector<std::string> defined_classes()
{
    std::ifstream in(std::string(ZORAL_BIN_DIR) + "/zoral.idl");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, name, parent, more;
        if (words >> keyword >> name >> parent && keyword == "class" && !(words >> more))
            names.push_back(name);
    }
    return names;
}

// The classes no object is made of, and why: those that only gather the classes derived from them
// (empty), and one with no work behind it here.
const std::map<std::string, std::string> kNotMade = {
    {"source", ""},        {"mode_matching", ""},
    {"field_storage", ""}, {"cut", ""},
    {"grid", ""},          {"corrugated_circ_sym_section", ""},
    {"obj_plot", ""},      {"mom_plot", "this program has no drawing for it"},
};

}  // namespace

// A class the program would write but could not read back makes no object: a cut or a grid is
// made as one of its kinds, and "create" of the class itself is refused, naming them, before any
// class module has entered it; so is every class no object is made of, and an object is made of
// every other class of the definitions. The project written afterwards reads back.
TEST(GuiChannel, ACreateThatIsRefusedLeavesNoObject)
{
    ScratchDir dir;
    const std::vector<std::string> classes = defined_classes();
    ASSERT_FALSE(classes.empty()) << "no classes read from " << ZORAL_BIN_DIR << "/zoral.idl";
    std::set<std::string> refused;
    {
        GuiPeer gui;
        ASSERT_TRUE(started(gui, dir));
        for (const std::string& cls : classes) {
            SCOPED_TRACE(cls);
            const std::optional<std::string> reply = gui.ask("command object x1 create " + cls);
            ASSERT_TRUE(reply);
            const auto not_made = kNotMade.find(cls);
            if (not_made == kNotMade.end()) {
                // Made, and listed; deleted again, so that the next class's create makes a new x1.
                EXPECT_EQ(*reply, record("ok"));
                EXPECT_EQ(gui.ask("browse objects"),
                          record("objects") + dbl(1.0) + record("x1") + record(cls) + dbl(0.0));
                EXPECT_EQ(gui.ask("command object x1 delete"), record("ok"));
                continue;
            }
            refused.insert(cls);
            EXPECT_EQ(reply->substr(0, 5), "error") << *reply;
            EXPECT_NE(reply->find("Object x1 not created: no object can be made of the class " + cls),
                      std::string::npos)
                << *reply;
            if (!not_made->second.empty())
                EXPECT_NE(reply->find(": " + not_made->second + "."), std::string::npos) << *reply;
            else
                EXPECT_NE(reply->find("derived from it"), std::string::npos) << *reply;
            EXPECT_EQ(gui.ask("browse objects"), record("objects") + dbl(0.0));
        }
        EXPECT_EQ(gui.ask("command object c2 create spherical_cut"), record("ok"));
        EXPECT_EQ(gui.ask("browse objects"),
                  record("objects") + dbl(1.0) + record("c2") + record("spherical_cut") + dbl(0.0));
        EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
        EXPECT_EQ(gui.ask("quit"), record("ok"));
        gui.wait_exit();
    }
    // Each class the test knows no object is made of is one of the definitions.
    for (const auto& [cls, reason] : kNotMade)
        EXPECT_TRUE(refused.count(cls)) << cls << " is not a class of the definitions";
    EXPECT_EQ(dir.read("g.kob"), "c2  spherical_cut  \n(\n)\n \n");
    dir.write("r.kmd", "files read all g.kob\nquit\n");
    const RunResult r = run_program(dir, {"r.kmd", "r.out", "r.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// The defaults a new object shows the GUI are values an object file holds as they are: a blank
// text is blank, not a double quote, and a file name carries no quotes of its own.
TEST(GuiChannel, DefaultTextsAreTheirValuesWithoutQuotes)
{
    ScratchDir dir;
    GuiPeer gui;
    ASSERT_TRUE(started(gui, dir));
    EXPECT_EQ(gui.ask("command object c1 create spherical_cut"), record("ok"));
    EXPECT_EQ(gui.ask("command object om1 create optimisation_manager"), record("ok"));
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    for (const char* attribute : {"comment", "file_name"}) {
        SCOPED_TRACE(attribute);
        EXPECT_EQ(gui.ask(record("get_object") + record("c1") + record(attribute)), record("answer") + text(" "));
    }
    EXPECT_EQ(gui.ask(record("get_object") + record("om1") + record("summary")),
              record("answer") + text("on") + text("optim_summary.osm"));
}
