// legacy_file_fixture.h — a scratch directory per test for the legacy cut and grid file tests, with
// the file's text and the temporary files an add run may have left beside it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace legacy_file_test {

class ScratchTest : public ::testing::Test {
protected:
    explicit ScratchTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string text_of(const std::string& file)
    {
        std::ifstream in(file);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Files named "tmp_..." in the directory.
    int leftovers() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n += e.path().filename().string().rfind("tmp_", 0) == 0;
        return n;
    }

public:  // the refusal tables change the fixture's records
    std::filesystem::path dir;

private:
    std::string prefix_;
};

}  // namespace legacy_file_test
