// edi_test_util.h — scratch files and short-hand flat calls for the EDI library tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edi/edi_file.h"
#include "edi/edi_flat.h"
#include "edi_scratch.h"

namespace edi_test {

// A fresh directory per test, the files left open dropped at its end.
class ScratchDir : public zoral_test::EdiScratchTest {
protected:
    ScratchDir() : EdiScratchTest("zoral_edi_") {}
};

using zoral_test::slurp;

inline void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline int open(int& h, const std::string& name, const std::string& status)
{
    return edi_open_file(&h, name.data(), status.data(), static_cast<int>(name.size()),
                         static_cast<int>(status.size()));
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
