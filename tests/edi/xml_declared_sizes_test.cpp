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
    const std::string values = "        <Value> 0 1</Value>\n";
    ASSERT_NE(text.find(declared), std::string::npos);
    ASSERT_NE(text.find(values), std::string::npos);
    const struct {
        const char* sizes;
        bool holdsValues;  // false: the component is of type void, without values
        int status;
        int size;
        const char* reason;  // of a refused file, after its place; BYTES: the file's length
    } cases[] = {
        // Fewer values than declared: refused (they read as zeros before).
        {"<Sizes> 3</Sizes>", true, -1024, -1, "variable v: 2 values where its sizes (3) declare 3"},
        // A small file may declare more than its bytes where the values take none.
        {"<Sizes> 65536</Sizes>", false, 0, 65536, ""},
        {"<Sizes> 65537</Sizes>", false, -1024, -1,
         "variable v: its sizes (65537) declare 65537 values, more than a file of BYTES bytes can hold"},
        {"<Sizes> 100000000</Sizes>", true, -1024, -1,
         "variable v: its sizes (100000000) declare 100000000 values, more than a file of BYTES bytes can hold"},
        {"<Sizes> 4000000000</Sizes>", true, -1024, -1,
         "variable v: its sizes (4000000000) declare 4000000000 values, more than a file of BYTES bytes can hold"},
        {"<Sizes> 65536 65536 65536</Sizes>", true, -1024, -1,
         "variable v: its sizes (65536 65536 65536) declare 281474976710656 values, more than a file of BYTES bytes "
         "can hold"},
        {"<Sizes> 4294967295 4294967295 4294967295</Sizes>", true, -1024, -1,
         "variable v: its sizes (4294967295 4294967295 4294967295) declare more than 18446744073709551615 values, "
         "more than a file of BYTES bytes can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes);
        std::string crafted = text;
        crafted.replace(crafted.find(declared), declared.size(), c.sizes);
        if (!c.holdsValues) {
            crafted.replace(crafted.find(values), values.size(), "");
            crafted.replace(crafted.find("Type=\"double\""), 13, "Type=\"void\"");
        }
        spit(path("b.edi"), crafted);
        int size = 0;
        EXPECT_EQ(reopen("b.edi", size), c.status);
        EXPECT_EQ(size, c.size);
        if (c.status == 0)
            continue;
        const std::string message = edi_open_error_string();
        const std::size_t reason = message.find(": ");
        ASSERT_NE(reason, std::string::npos) << message;
        std::string expected = c.reason;
        if (const std::size_t at = expected.find("BYTES"); at != std::string::npos)
            expected.replace(at, 5, std::to_string(crafted.size()));
        EXPECT_EQ(message.substr(reason + 2), expected) << message;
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
