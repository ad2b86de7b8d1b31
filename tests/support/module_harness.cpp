// module_harness.cpp — object manager, class definitions, scratch files and message capture for the
// in-process class-module tests.
#include "module_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/report/kav_lsi.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"

namespace zoral::test {
namespace {

// The class definitions are read once per process: each test then starts from an empty object
// table over the same definitions. A failed read fails every test that needs them.
int idl_status()
{
    // The status starts at -1, so a load that never sets it counts as a failure. The result, good
    // or bad, is kept for the rest of the process, and a failed load is not tried again.
    static const int status = [] {
        int s = -1;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", s);
        return s;
    }();
    return status;
}

// Any status but 0 gives a null tree, whatever the call left in the pointer. The put methods
// assert on that before they dereference it.
ATTRIBUTE_TREE* tree_of(int number)
{
    ATTRIBUTE_TREE* tree = nullptr;
    int status = 0;
    OM_GET_OBJECT_DATA(number, tree, status);
    return status == 0 ? tree : nullptr;
}

}  // namespace

// The file names must be set before KAV_LSI_OPEN_FILES, and scratch_ has made the directory path
// by then. The object table is emptied after the definitions are read and before the class modules
// register.
ClassModuleSession::ClassModuleSession(const std::string& prefix) : scratch_(prefix, zoral_test::ScratchName::per_test)
{
    KAV_LSI_RESET_STATE();
    status_ = idl_status();
    om_reset_for_tests();
    CLASS_MODULES_REGISTER();
    lsi().out_file_name = (dir() / "t.out").string();
    lsi().log_file_name = (dir() / "t.log").string();
    int status = 0;
    KAV_LSI_OPEN_FILES(status);
    // The first failure wins: a bad definitions status is kept even when the files open, and the
    // file status counts only after a good load.
    if (status_ == 0)
        status_ = status;
}

// The body runs before scratch_ is destroyed, so the files are closed before their directory is
// removed.
ClassModuleSession::~ClassModuleSession() { KAV_LSI_CLOSE_FILES(); }

void fresh_command()
{
    lsi().fatal_state = false;
    KAV_LSI_ERROR_RESET();
}

int object_number(const std::string& name)
{
    int n = 0, status = 0;
    OM_FIND(name, n, status);
    return status == 0 ? n : 0;
}

// A missing name goes in as number 0 and the status is not looked at; the answer is then whatever
// c holds, which starts as false.
bool object_complete(const std::string& name)
{
    bool c = false;
    int status = 0;
    OM_GET_COMPLETE(object_number(name), c, status);
    return c;
}

void ClassModuleTest::SetUp()
{
    // dir_ is copied before the assertion so that the failure message can name it. A fatal failure
    // here makes GoogleTest skip the test body.
    session_.emplace(prefix_);
    dir_ = session_->dir();
    ASSERT_EQ(session_->status(), 0) << "class definitions or the out and log files in " << dir_;
}

void ClassModuleTest::TearDown() { session_.reset(); }

std::string ClassModuleTest::read_objects(const std::string& text)
{
    const std::filesystem::path file = dir_ / "objects.tor";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before OM_READALL opens the file. Each call overwrites the previous objects.tor.
    std::ofstream(file) << text;
    return reports([&] { OM_READALL(file.string()); });
}

std::string ClassModuleTest::out_file()
{
    // Closing first puts buffered lines on disk for the read. The counter then names the next
    // file: the first call returns t.out and goes on in t1.out, the second returns t1.out and goes
    // on in t2.out.
    KAV_LSI_CLOSE_FILES();
    std::string text = zoral_test::read_text(*lsi().out_file_name);
    lsi().out_file_name = (dir_ / ("t" + std::to_string(++outs_) + ".out")).string();
    int status = 0;
    KAV_LSI_OPEN_FILES(status);
    return text;
}

void ClassModuleTest::write(const std::string& name, const std::string& text) const
{
    std::ofstream(dir_ / name) << text;
}

// session_ is declared before out_path_ and so is built first, which the path needs. The check is
// an EXPECT because a fatal assertion returns from its function, which a constructor does not
// allow.
ModuleHarness::ModuleHarness() : session_("zoral_module_"), out_path_((session_.dir() / "t.out").string())
{
    EXPECT_EQ(session_.status(), 0);
}

// Reports go to standard output: caught around each call, so test failures still show.
void ModuleHarness::capture(const std::function<void()>& fn)
{
    ::testing::internal::CaptureStdout();
    // GoogleTest holds one standard-output capture at a time, so fn must not call capture, create
    // or send itself.
    fn();
    captured_ += ::testing::internal::GetCapturedStdout();
}

int ModuleHarness::create(const std::string& name, const std::string& cls)
{
    int status = 0;
    capture([&] { OM_CREATE_OBJECT(name, cls, status); });
    return status == 0 ? number(name) : 0;
}

void ModuleHarness::put(const std::string& name, const std::string& attribute, const std::vector<double>& values,
                        const std::vector<std::string>& units)
{
    ATTRIBUTE_TREE* tree = tree_of(number(name));
    ASSERT_NE(tree, nullptr) << name;
    std::vector<std::string> texts = units;
    // Each value needs a unit text: three values with the one unit "mm" become "mm", " ", " ", and
    // surplus units are dropped.
    texts.resize(values.size(), " ");
    int status = 0;
    // A single value takes the scalar overload, except for the two list attributes, which are
    // sequences even with one element: one frequency_list value goes in with a count of 1.
    if (values.size() == 1 && attribute != "frequency_list" && attribute != "wavelength_list")
        ATT_SET_FROM_TEXT(name, *tree, attribute, values[0], texts[0], status);
    else
        ATT_SET_FROM_TEXT(name, *tree, attribute, values, texts, static_cast<int>(values.size()), status);
    ASSERT_EQ(status, 0) << attribute;
}

void ModuleHarness::put_reference(const std::string& name, const std::string& attribute, const std::string& target)
{
    ATTRIBUTE_TREE* tree = tree_of(number(name));
    ASSERT_NE(tree, nullptr) << name;
    int status = 0;
    // The target's name travels in the argument that holds the unit for a plain number; the 0.0
    // only fills the value's place.
    ATT_SET_FROM_TEXT(name, *tree, attribute, 0.0, target, status);
    ASSERT_EQ(status, 0) << attribute;
}

// Rows count from 1, and the two flags mark the first and the last, both true for a one-row table.
// Three rows of four values pass a size of 12 with each row.
void ModuleHarness::put_row(const std::string& name, const std::string& attribute, int row, int rows,
                            const std::vector<double>& values)
{
    ATTRIBUTE_TREE* tree = tree_of(number(name));
    ASSERT_NE(tree, nullptr) << name;
    int status = 0;
    // The data-mode codec takes a table's size as its cell count (rows times columns).
    ATT_SET_FROM_TEXT(name, *tree, attribute, values, std::vector<std::string>(values.size(), " "), row == 1,
                      row == rows, rows * static_cast<int>(values.size()), status);
    ASSERT_EQ(status, 0) << attribute << " row " << row;
}

int ModuleHarness::send(const std::string& name, const std::string& word)
{
    const int n = number(name);
    std::string cls;
    int status = 0;
    OM_GET_CLASS(n, cls, status);
    lsi().fatal_state = false;  // a new command: its first failure is reported again
    if (word == "set")
        object_input_enabled() = false;  // the values are in the tree already
    capture([&] { OM_CLASS_MESSAGE(n, name, cls, word, 'O', status); });
    // Input is switched back on after every word, not just "set", so the next message finds it
    // enabled.
    object_input_enabled() = true;
    return status;
}

// The whole file is read again and only the part past out_seen_ is returned: with 100 characters
// seen and 140 now there, the last 40. A file shorter than the mark gives an empty text and moves
// the mark back to its size.
std::string ModuleHarness::out()
{
    const std::string all = zoral_test::read_text(out_path_);
    const std::string fresh = all.size() > out_seen_ ? all.substr(out_seen_) : std::string();
    out_seen_ = all.size();
    return fresh;
}

std::string ModuleHarness::reports()
{
    std::string r = captured_;
    captured_.clear();
    return r;
}

}  // namespace zoral::test
