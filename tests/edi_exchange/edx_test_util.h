// edx_test_util.h — scratch files, a loaded class registry and short-hand EDI calls for the tests of
// the EDI field exchange.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edi/edi_file.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_scratch.h"

namespace edx_test {

// A fresh directory, the vocabulary loaded and an empty message list; files left open by a test are
// dropped without being written.
class EdxTest : public zoral_test::EdiScratchTest {
protected:
    EdxTest() : EdiScratchTest("zoral_edx_") {}
    void SetUp() override
    {
        // The base set-up runs first, and the registry is emptied before the classes are loaded,
        // so that a test starts from the loaded vocabulary alone, whatever an earlier test in the
        // same process registered.
        EdiScratchTest::SetUp();
        zoral::edx_registry_clear();
        zoral::EDX_LOAD_CLASSES();
        zoral::EDX_CLEAR_MESSAGES();
    }

    // A new EDI file for writing.
    int create(const std::string& name)
    {
        int h = -1;
        const std::string p = path(name), st = "new";
        // Texts go in as a pointer, with their lengths at the end of the call in the same order; 3
        // is the length of "new". EXPECT is used because ASSERT cannot stand in a function that
        // returns a value, so a failed open still hands back h.
        EXPECT_EQ(edi_open_file(&h, p.data(), st.data(), static_cast<int>(p.size()), 3), 0);
        return h;
    }
    static int close(int h) { return edi_close_file(&h); }
    int reopen(const std::string& name)
    {
        int h = -1;
        const std::string p = path(name), st = "old";
        EXPECT_EQ(edi_open_file(&h, p.data(), st.data(), static_cast<int>(p.size()), 3), 0);
        return h;
    }
};

using zoral_test::slurp;

inline std::vector<int> sizes(int h, const std::string& var)
{
    // Goes in as the room in s and comes back as the number of dimensions, to which s is then cut:
    // a 9 by 4 variable gives {9, 4}.
    int rank = 8;
    std::vector<int> s(8, 0);
    if (edi_get_sizes(&h, var.data(), &rank, s.data(), static_cast<int>(var.size())) < 0)
        return {-1};
    s.resize(static_cast<std::size_t>(rank));
    return s;
}

// A variable without dimensions gives an empty list, which differs from {-1} and so counts as
// existing.
inline bool exists(int h, const std::string& var) { return sizes(h, var) != std::vector<int>{-1}; }

inline std::string class_of(int h, const std::string& var)
{
    char buf[200];
    int len = 0;
    if (edi_get_class(&h, var.data(), buf, &len, static_cast<int>(var.size()), 200) < 0)
        return "?";
    // The text is cut by the returned length, not by a terminating zero.
    return std::string(buf, static_cast<std::size_t>(len));
}

inline std::vector<std::string> references(int h, const std::string& var)
{
    // n is the room for rows on the way in and the number of references on the way out.
    int n = 20, longest = 0;
    std::vector<char> rows(20 * 132);
    std::vector<int> lens(20);
    edi_get_component_references(&h, var.data(), &n, rows.data(), lens.data(), &longest, static_cast<int>(var.size()),
                                 132);
    std::vector<std::string> out;
    // Row i starts at i * 132, so the third at 264; the second bound keeps the loop inside the
    // buffers if more than 20 are reported.
    for (int i = 0; i < n && i < 20; ++i)
        out.emplace_back(rows.data() + i * 132, static_cast<std::size_t>(lens[i]));
    return out;
}

inline std::vector<std::string> domains(int h, const std::string& var)
{
    // The call also fills in the rank and sizes, which are dropped here; only the names are
    // returned.
    int rank = 8, count = 8, longest = 0;
    std::vector<int> s(8), lens(8);
    std::vector<char> rows(8 * 132);
    edi_get_domains(&h, var.data(), &rank, s.data(), &count, rows.data(), lens.data(), &longest,
                    static_cast<int>(var.size()), 132);
    std::vector<std::string> out;
    for (int i = 0; i < count && i < 8; ++i)
        out.emplace_back(rows.data() + i * 132, static_cast<std::size_t>(lens[i]));
    return out;
}

inline std::vector<double> doubles(int h, const std::string& var, int n, int component = 1)
{
    // Starts as zeros, so after a failed read, which EXPECT records, the caller still gets n
    // elements.
    std::vector<double> v(static_cast<std::size_t>(n));
    const int rank = 1, first = 1;
    EXPECT_EQ(
        edi_get_double_array(&h, var.c_str(), &component, &rank, &first, &n, v.data(), static_cast<int>(var.size())),
        0);
    return v;
}

inline std::vector<std::string> strings(int h, const std::string& var, int n)
{
    std::vector<char> rows(static_cast<std::size_t>(n) * 40);
    std::vector<int> lens(static_cast<std::size_t>(n));
    int longest = 0;
    // Stands for the component, the rank and the first position alike, in the argument order
    // doubles() uses.
    const int one = 1;
    edi_get_string_array(&h, var.c_str(), &one, &one, &one, &n, rows.data(), lens.data(), &longest,
                         static_cast<int>(var.size()), 40);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(rows.data() + i * 40, static_cast<std::size_t>(lens[static_cast<std::size_t>(i)]));
    return out;
}

inline std::string attribute(int h, const std::string& var, const std::string& name)
{
    char buf[200];
    int len = 0;
    // The lengths follow the order of the texts, var before name, and the room in buf comes last.
    if (edi_get_attribute(&h, var.data(), name.data(), buf, &len, static_cast<int>(var.size()),
                          static_cast<int>(name.size()), 200) < 0)
        return "?";
    return std::string(buf, static_cast<std::size_t>(len));
}

}  // namespace edx_test
