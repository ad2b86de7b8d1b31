// edi_scratch.h — a scratch directory per test for the tests that write EDI files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edi/edi_file.h"

namespace zoral_test {

// A fresh directory per test named after it; every file the test left open is dropped without being
// written, so that the process-wide file table starts empty for the next test.
class EdiScratchTest : public ::testing::Test {
protected:
    explicit EdiScratchTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        for (EDI::File* f : std::vector<EDI::File*>(EDI::fileTable()))
            if (f) {
                f->writeOnClose = false;
                delete f;
            }
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;

private:
    std::string prefix_;
};

// The bytes of a file; empty when it is missing.
inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zoral_test
