// xml_declared_sizes_test.cpp — the reader refuses sizes that declare more values than the file
// can hold (each stored value takes at least a byte), before it takes memory for them; files as
// the library writes them, large ones included, read as before.
#include "edi_test_util.h"

#include <sstream>

using edi_test::ScratchDir;
using edi_test::slurp;
using edi_test::spit;

namespace {

class EdiDeclaredSizes : public ScratchDir {
protected:
    // A file with one double variable "v" of n values 0, 1, 2...; its text.
    std::string writeValues(const std::string& name, int n)
    {
        int h = 0;
        EXPECT_EQ(edi_test::open(h, path(name), "new"), 0);
        EXPECT_EQ(edi_test::create(h, "v", {n}), 0);
        EXPECT_EQ(edi_test::components(h, "v", {""}, {EDI::typeDouble}), 0);
        std::vector<double> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = i;
        const int comp = 1, rank = 1, first = 1;
        EXPECT_EQ(edi_put_double_array(&h, "v", &comp, &rank, &first, &n, values.data(), 1), 0);
        EXPECT_EQ(edi_test::close(h), 0);
        return slurp(path(name));
    }
    int reopen(const std::string& name, int& size)
    {
        int h = 0;
        const int rc = edi_test::open(h, path(name), "old");
        int rank = 1;
        size = -1;
        if (rc == 0) {
            edi_get_sizes(&h, "v", &rank, &size, 1);
            edi_discard_file(&h);
        }
        return rc;
    }
};

TEST_F(EdiDeclaredSizes, SizesBeyondTheFileAreRefused)
{
    const std::string text = writeValues("a.edi", 2);
    const std::string declared = "<Sizes> 2</Sizes>";
    ASSERT_NE(text.find(declared), std::string::npos);
    const struct {
        const char* sizes;
        int status;
        int size;
    } cases[] = {
        {"<Sizes> 3</Sizes>", 0, 3},  // fewer values than declared: the rest are zero, as before
        {"<Sizes> 65536</Sizes>", 0, 65536},
        {"<Sizes> 100000000</Sizes>", -1024, -1},
        {"<Sizes> 4000000000</Sizes>", -1024, -1},
        {"<Sizes> 65536 65536 65536</Sizes>", -1024, -1},
    };
    for (const auto& c : cases) {
        std::string crafted = text;
        crafted.replace(crafted.find(declared), declared.size(), c.sizes);
        spit(path("b.edi"), crafted);
        int size = 0;
        EXPECT_EQ(reopen("b.edi", size), c.status) << c.sizes;
        EXPECT_EQ(size, c.size) << c.sizes;
    }
}

TEST_F(EdiDeclaredSizes, LargeWrittenFilesReadAsBefore)
{
    writeValues("big.edi", 300000);
    int size = 0;
    EXPECT_EQ(reopen("big.edi", size), 0);
    EXPECT_EQ(size, 300000);
}

}  // namespace
