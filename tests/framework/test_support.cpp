// test_support.cpp — temporary files and report capture for the framework tests.
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/report/kav_lsi.h"
#include "framework/idl/idl.h"

namespace zoral::test {
namespace {

// The process id keeps test programs running at the same time out of each other's files.
std::filesystem::path run_dir()
{
    return std::filesystem::temp_directory_path() / ("zoral_fw_" + std::to_string(::getpid()));
}

// Removes this run's scratch files (copies of the program included) when the tests end.
class ScratchCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(run_dir(), ec);
    }
};

// Registered during static initialization, before the tests run; GoogleTest owns and deletes the
// object.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string temp_dir()
{
    // Null outside a running test; such callers share the directory "none".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "none";
    // Parameterized tests have slashes in their names, which would otherwise make nested
    // directories.
    for (char& c : name)
        if (c == '/')
            c = '_';
    const auto dir = run_dir() / name;
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string write_temp_file(const std::string& name, const std::string& text)
{
    const std::string path = temp_dir() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the text is on file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void reset_messages() { KAV_LSI_RESET_STATE(); }

std::string reports_of(const std::function<void()>& fn)
{
    reset_messages();
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

int load_idl_text(const std::string& text, std::string* reports)
{
    const std::string path = write_temp_file("t.idl", text);
    // Starts nonzero so that a load that never sets the status cannot pass for success.
    int status = -1;
    const std::string r = reports_of([&] { IDL_LOAD(path, status); });
    if (reports)
        *reports = r;
    return status;
}

int load_fixture_idl()
{
    int status = -1;
    reports_of([&] { IDL_LOAD(std::string(FRAMEWORK_FIXTURES) + "/test.idl", status); });
    return status;
}

}  // namespace zoral::test
