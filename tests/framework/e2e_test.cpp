// e2e_test.cpp — zoral-analysis run as users run it: the class-definition file at start, the XML
// export, and the GUI channel answers of the export and the navigator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A directory holding a copy of the program beside its vocabulary and a class-definition file.
struct Installation {
    fs::path bin, work;
    explicit Installation(const std::string& idl_text)
    {
        const fs::path root = zoral::test::temp_dir();
        bin = root / "bin";
        work = root / "work";
        fs::create_directories(bin);
        fs::create_directories(work);
        fs::copy_file(fs::path(ZORAL_BIN_DIR) / "zoral-analysis", bin / "zoral-analysis",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(ZORAL_BIN_DIR) / "zoral.cmd", bin / "zoral.cmd", fs::copy_options::overwrite_existing);
        std::ofstream(bin / "zoral.idl") << idl_text;
    }
    std::string program() const { return (bin / "zoral-analysis").string(); }
};

// Runs the installed program in dir with args; standard output is collected.
zoral_test::RunResult run(const std::string& program, const fs::path& dir, const std::vector<std::string>& args)
{
    zoral_test::RunOptions options;
    options.program = program;
    return zoral_test::run_in(dir, args, options);
}

std::string fixture_idl() { return zoral::test::read_file(std::string(FRAMEWORK_FIXTURES) + "/test.idl"); }

TEST(AnalysisProgram, IdlSyntaxErrorStopsTheProgram)
{
    Installation inst("class test_obj\n3\n");
    std::ofstream(inst.work / "t.kmd") << "prg_config show program_version\nquit\n";
    const zoral_test::RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find(" ERROR: IDL File -Illegal or missing parent identifier in or before line    2\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("INFO: 2.1.0"), std::string::npos);  // nothing is executed
}

TEST(AnalysisProgram, MissingParentClassIsNamed)
{
    Installation inst("class a nosuch\n0\n");
    std::ofstream(inst.work / "t.kmd") << "prg_config show program_version\nquit\n";
    const zoral_test::RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    // Two reports: the class without its parent, then the parent it names.
    EXPECT_TRUE(
        zoral_test::has_in_order(zoral_test::lines(r.out), {" ERROR: IDL File -Can't find parent of class a", " ",
                                                            " ERROR: IDL File -Parent class specified nosuch", " "}));
    EXPECT_EQ(r.out.find("INFO: 2.1.0"), std::string::npos);
}

TEST(AnalysisProgram, ProjectClassDefinitionsLoad)
{
    Installation inst(zoral::test::read_file(std::string(ZORAL_BIN_DIR) + "/zoral.idl"));
    std::ofstream(inst.work / "t.kmd") << "idl class_structure coor_sys\nquit\n";
    const zoral_test::RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.find("IDL File -"), std::string::npos) << r.out;
    const std::string xml = zoral::test::read_file((inst.work / "coor_sys.XML").string());
    EXPECT_EQ(xml.rfind("<Class Name=\"coor_sys\" Parent=\"root\">\n", 0), 0u) << xml;
    EXPECT_NE(xml.find("   <Function Name=\"get_coor_sys\">\n"), std::string::npos) << xml;
}

TEST(AnalysisProgram, XmlExportToFiles)
{
    Installation inst(fixture_idl());
    std::ofstream(inst.work / "t.kmd") << "idl class_structure TOBJ\nidl all_classes\nquit\n";
    zoral_test::RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_NE(r.out.find(" INFO: Definition of 3 classes and 0 pseudo classes saved in file zoral.xml\n"),
              std::string::npos)
        << r.out;
    const std::string tobj = zoral::test::read_file((inst.work / "tobj.XML").string());
    EXPECT_EQ(tobj.rfind("<Class Name=\"test_obj\" Parent=\"root\">\n   <Synonym Name=\"tobj\"/>\n", 0), 0u) << tobj;
    const std::string all = zoral::test::read_file((inst.work / "zoral.xml").string());
    EXPECT_EQ(all.rfind("<Kavro_IDL>\n", 0), 0u);
    EXPECT_NE(all.find("<Class Name=\"root\" Parent=\"root\">\n</Class>\n</Kavro_IDL>\n"), std::string::npos) << all;

    std::ofstream(inst.work / "t.kmd") << "idl class_structure nosuch\nquit\n";
    r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find(" ERROR: Class not found!\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(inst.work / "nosuch.XML"));
}

// The GUI's end of the channel against the installed program, with the peer's wait for a reply
// (a program under the sanitizers on a busy machine may take seconds over one).
zoral_test::GuiPeerOptions gui_options(const Installation& inst)
{
    zoral_test::GuiPeerOptions options;
    options.program = inst.program();
    options.quiet_stdout = true;
    return options;
}

using zoral_test::dbl;
using zoral_test::has_line;
using zoral_test::record;

// Sends a command and returns the replies that arrive until one satisfies done (or time runs out).
std::vector<std::string> exchange(zoral_test::GuiPeer& gui, const std::string& command,
                                  const std::function<bool(const std::string&)>& done)
{
    gui.send(command);
    std::vector<std::string> replies;
    while (auto reply = gui.receive()) {
        replies.push_back(*reply);
        if (done(*reply))
            break;
    }
    return replies;
}

TEST(AnalysisProgram, GuiRepliesOfExportAndNavigator)
{
    Installation inst(fixture_idl());
    zoral_test::GuiPeer gui(gui_options(inst));
    gui.start(inst.work);
    ASSERT_TRUE(gui.accept());
    // Every request waits for its reply: the program refuses a message that arrives before that.
    gui.send(inst.bin.string());
    EXPECT_EQ(gui.receive(), record("ok"));
    const std::string xml =
        "<Class Name=\"sub_obj\" Parent=\"test_obj\"><Attribute Name=\"target\" Type=\"Reference\">"
        "<TargetClass Name=\"test_obj\"/><Default/></Attribute></Class>";
    auto replies = exchange(gui, "idl class_structure sub_obj", [&](const std::string& r) { return r == xml; });
    EXPECT_TRUE(has_line(replies, xml));

    replies = exchange(gui, "data_mode", [](const std::string& r) { return r == record("ok"); });
    EXPECT_TRUE(has_line(replies, record("ok")));
    replies = exchange(gui, record("set_navigator") + dbl(1) + dbl(9) + "Geom.Obj." + dbl(0) + dbl(0),
                       [](const std::string& r) { return r == record("ok"); });
    EXPECT_TRUE(has_line(replies, record("ok")));
    gui.send("cui_mode");
    EXPECT_EQ(gui.receive(), record("ok"));
    const std::string tree = dbl(1) + dbl(14) + "Empty project!" + dbl(5) + "fixed" + dbl(0);
    replies = exchange(gui, "navigate project", [&](const std::string& r) { return r == tree; });
    EXPECT_TRUE(has_line(replies, tree));
    replies = exchange(gui, "navigate oc_status_get", [&](const std::string& r) { return r == dbl(1) + record("ok"); });
    EXPECT_TRUE(has_line(replies, dbl(1) + record("ok")));
    gui.send("quit");
    while (gui.receive(2000)) {
    }
    EXPECT_EQ(gui.wait_exit(), 0);
}

}  // namespace

// A list without rows is written as an empty table; the object file reads back as written.
TEST(AnalysisProgram, EmptyTablesReadBackFromTheObjectFile)
{
    const fs::path dir = zoral::test::temp_dir();
    std::ofstream(dir / "t.kmd")
        << "command object p create linear_profile\n"
           "command object p set ( input_radius : 1 mm, output_radius : 2 mm, length : 3 mm )\n"
           "command object v create optimisation_variables\n"
           "command object v set ( explicit_variables : table(\"a\" \"p\" \"length\" 1 2), &\n"
           "                       independent_variables : table() )\n"
           "files write all t.kob\n"
           "command object v delete\n"
           "command object p delete\n"
           "files read all t.kob\n"
           "files write all again.kob\n"
           "quit\n";
    zoral_test::RunOptions options;
    const zoral_test::RunResult r = zoral_test::run_in(dir, {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.find(" ERROR:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" WARNING"), std::string::npos) << r.out;
    const std::string written = zoral::test::read_file((dir / "t.kob").string());
    EXPECT_NE(written.find("independent_variables : table"), std::string::npos) << written;
    EXPECT_EQ(zoral::test::read_file((dir / "again.kob").string()), written);
}
