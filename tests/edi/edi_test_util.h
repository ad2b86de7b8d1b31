// edi_test_util.h — scratch files and short-hand flat calls for the EDI library tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edi_file.h"
#include "edi_flat.h"

namespace edi_test {

// A fresh directory per test; every file the test left open is closed at the end, so that the
// process-wide file table starts empty for the next test.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("zoral_edi_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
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
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline int open(int& h, const std::string& name, const std::string& status)
{
    return edi_open_file(&h, name.data(), status.data(), static_cast<int>(name.size()), static_cast<int>(status.size()));
}

inline int close(int h) { return edi_close_file(&h); }

inline int create(int h, const std::string& name, std::vector<int> sizes)
{
    const int rank = static_cast<int>(sizes.size());
    return edi_create_variable(&h, name.data(), &rank, sizes.data(), static_cast<int>(name.size()));
}

// Declares the top-level components of a variable: names and registry type indices.
inline int components(int h, const std::string& var, const std::vector<std::string>& names, std::vector<int> types)
{
    constexpr int width = 32;
    std::string rows(names.size() * width, ' ');
    std::vector<int> lens;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rows.replace(i * width, names[i].size(), names[i]);
        lens.push_back(static_cast<int>(names[i].size()));
    }
    const int count = static_cast<int>(names.size());
    return edi_set_components(&h, var.data(), &count, rows.data(), lens.data(), types.data(),
                              static_cast<int>(var.size()), width);
}

// A fixed-width list of texts with their lengths.
struct TextList {
    TextList(const std::vector<std::string>& items, int w) : width(w), rows(items.size() * w, ' ')
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            rows.replace(i * w, items[i].size(), items[i]);
            lens.push_back(static_cast<int>(items[i].size()));
        }
    }
    int width;
    std::string rows;
    std::vector<int> lens;
};

// Item i of a returned fixed-width list.
inline std::string cell(const char* rows, int i, int width, int len)
{
    return std::string(rows + static_cast<std::size_t>(i) * width, static_cast<std::size_t>(std::min(len, width)));
}

}  // namespace edi_test
