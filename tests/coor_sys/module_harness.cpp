// module_harness.cpp — object manager, class definitions and message capture for module tests.
#include "module_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attribute_tree.h"
#include "class_module.h"
#include "getters.h"
#include "idl.h"
#include "kav_lsi.h"
#include "object_input.h"
#include "object_manager.h"

namespace zoral::test {
namespace {

// The flag lives as long as the process, so the class definitions are loaded by the first harness
// only, whereas the object table is emptied for each one.
bool& idl_loaded()
{
    static bool loaded = false;
    return loaded;
}

// Gives null when the object manager reports a failure, which the callers turn into a test failure
// that names the object.
ATTRIBUTE_TREE* tree_of(int number)
{
    ATTRIBUTE_TREE* tree = nullptr;
    int status = 0;
    OM_GET_OBJECT_DATA(number, tree, status);
    return status == 0 ? tree : nullptr;
}

}  // namespace

ModuleHarness::ModuleHarness()
{
    KAV_LSI_RESET_STATE();
    if (!idl_loaded()) {
        // Starting from -1 means that a load which never sets the status also counts as failed.
        int status = -1;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
        EXPECT_EQ(status, 0);
        idl_loaded() = true;
    }
    om_reset_for_tests();
    CLASS_MODULES_REGISTER();
    // The running test's name is part of the directory name, so a harness has to be constructed
    // inside a test: outside one, current_test_info() is null.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zoral_module_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    out_path_ = (dir / "t.out").string();
    // Both file names are set before the open call, which is handed nothing but a status.
    lsi().out_file_name = out_path_;
    lsi().log_file_name = (dir / "t.log").string();
    int status = 0;
    KAV_LSI_OPEN_FILES(status);
    EXPECT_EQ(status, 0);
}

ModuleHarness::~ModuleHarness() { KAV_LSI_CLOSE_FILES(); }

// Reports go to standard output: caught around each call, so test failures still show.
void ModuleHarness::capture(const std::function<void()>& fn)
{
    ::testing::internal::CaptureStdout();
    // GoogleTest allows one stdout capture at a time, so fn must not call create or send, which
    // capture themselves. The text is appended, so several calls add up until reports() takes it.
    fn();
    captured_ += ::testing::internal::GetCapturedStdout();
}

int ModuleHarness::number(const std::string& name)
{
    int n = 0, status = 0;
    OM_FIND(name, n, status);
    return status == 0 ? n : 0;
}

int ModuleHarness::create(const std::string& name, const std::string& cls)
{
    int status = 0;
    capture([&] { OM_CREATE_OBJECT(name, cls, status); });
    // Creation hands back only a status, so the number is looked up by name afterwards.
    return status == 0 ? number(name) : 0;
}

void ModuleHarness::put(const std::string& name, const std::string& attribute, const std::vector<double>& values,
                        const std::vector<std::string>& units)
{
    ATTRIBUTE_TREE* tree = tree_of(number(name));
    // A failed ASSERT leaves only this function; the calling test runs on unless it checks for
    // fatal failures.
    ASSERT_NE(tree, nullptr) << name;
    std::vector<std::string> texts = units;
    // Values without a unit get a blank and surplus units are dropped: three values with {"m"}
    // give "m", " ", " ".
    texts.resize(values.size(), " ");
    int status = 0;
    // A single value goes through the scalar call. The two list attributes are the exception and
    // use the array call even for one value.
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
    // A reference has no number of its own: the target's name travels in the units argument,
    // beside a dummy 0.0.
    ATT_SET_FROM_TEXT(name, *tree, attribute, 0.0, target, status);
    ASSERT_EQ(status, 0) << attribute;
}

// Rows count from 1, and the flags for the first and last row are derived from `row`, so a caller
// sends rows 1 to `rows` in order. With 3 rows of 4 values each call passes a size of 12.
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
    // Switched back on after every message, whatever the word, so that a "set" does not affect
    // later commands.
    object_input_enabled() = true;
    return status;
}

std::string ModuleHarness::out()
{
    std::ifstream in(out_path_);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    // The file is read whole each time and only the part past the last seen length is returned:
    // with 120 characters seen and 150 present, the last 30. No growth gives an empty string.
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

bool ModuleHarness::complete(const std::string& name)
{
    bool c = false;
    int status = 0;
    OM_GET_COMPLETE(number(name), c, status);
    return c;
}

}  // namespace zoral::test
