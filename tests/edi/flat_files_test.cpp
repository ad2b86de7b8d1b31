// flat_files_test.cpp — handles, opening and closing, error texts and header texts.
#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;

class EdiFlatFiles : public ScratchDir {};

TEST_F(EdiFlatFiles, HandleNumbering)
{
    int a = -1, b = -1, c = -1, d = -1;
    ASSERT_EQ(edi_test::open(a, path("a.edi"), "new"), 0);
    ASSERT_EQ(edi_test::open(b, path("b.edi"), "new"), 0);
    ASSERT_EQ(edi_test::open(c, path("c.edi"), "new"), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1048576);
    EXPECT_EQ(c, 2097152);
    EXPECT_EQ(edi_test::close(b), 0);
    EXPECT_EQ(edi_test::close(c), 0);
    EXPECT_EQ(edi_test::close(c), -6);  // no longer resolves
    ASSERT_EQ(edi_test::open(d, path("d.edi"), "new"), 0);
    EXPECT_EQ(d, 1048576);
    ASSERT_EQ(edi_test::open(c, path("c.edi"), "new"), 0);
    EXPECT_EQ(edi_test::close(a), 0);
    ASSERT_EQ(edi_test::open(a, path("e.edi"), "new"), 0);
    EXPECT_EQ(a, 3 * 1048576);  // a gap is not reused while a later file is open
    EXPECT_EQ(edi_test::close(-1), -6);
    EXPECT_EQ(edi_test::close(5), -6);
}

TEST_F(EdiFlatFiles, OpenStatusWords)
{
    int h = -1;
    for (const char* word : {"OLD", "unknown ", "", "news"})
        EXPECT_EQ(edi_test::open(h, path("x.edi"), word), -34) << word;
    EXPECT_FALSE(std::filesystem::exists(path("x.edi")));
    // "old" on a missing name is "file not found": no handle and nothing left behind. A link to
    // nowhere is as missing as no name at all.
    std::filesystem::create_symlink(path("nowhere.edi"), path("dangling.edi"));
    for (const char* name : {"missing.edi", "dangling.edi"}) {
        h = 12345;
        EXPECT_EQ(edi_test::open(h, path(name), "old"), -2) << name;
        EXPECT_EQ(h, 12345) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing.edi")));
    EXPECT_FALSE(std::filesystem::exists(path("nowhere.edi")));
    EXPECT_TRUE(fileTable().empty());
    // An empty file that is there is read and refused by the reader, not taken for a missing one.
    edi_test::spit(path("empty.edi"), "");
    EXPECT_EQ(edi_test::open(h, path("empty.edi"), "old"), -1024);
    EXPECT_TRUE(fileTable().empty());
    // A path that can be neither opened nor created gives no handle, whatever the status.
    for (const char* word : {"new", "old", "unknown"}) {
        h = 12345;
        EXPECT_EQ(edi_test::open(h, path("no/such/dir/x.edi"), word), -2) << word;
        EXPECT_EQ(h, 12345);
    }
    EXPECT_TRUE(fileTable().empty());
    // "unknown" starts a missing file empty and reads an existing one.
    ASSERT_EQ(edi_test::open(h, path("u.edi"), "unknown"), 0);
    ASSERT_EQ(edi_test::create(h, "V", {2}), 0);
    ASSERT_EQ(edi_test::close(h), 0);
    ASSERT_EQ(edi_test::open(h, path("u.edi"), "unknown"), 0);
    EXPECT_NE(fileAt(0)->findVariable("V"), nullptr);
    ASSERT_EQ(edi_test::close(h), 0);
    // "new" on an existing file neither reads nor truncates it until close.
    edi_test::spit(path("keep.edi"), "old content");
    ASSERT_EQ(edi_test::open(h, path("keep.edi"), "new"), 0);
    EXPECT_EQ(edi_test::slurp(path("keep.edi")), "old content");
    EXPECT_EQ(edi_test::close(h), 0);
    EXPECT_EQ(edi_test::slurp(path("keep.edi")).substr(0, 5), "<?xml");
}

TEST_F(EdiFlatFiles, ErrorText)
{
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    int len = 0;
    const int notFound = -2, mismatch = -30, bad = -6;
    EXPECT_EQ(edi_error_text(&h, &notFound, buf, &len, 5), 1);
    EXPECT_EQ(std::string(buf, 6), "file #");
    EXPECT_EQ(len, 14);
    EXPECT_EQ(edi_error_text(&h, &mismatch, buf, &len, 40), 0);
    EXPECT_EQ(std::string(buf, len), "mismatch beetwen types");
    const int nothing = 77 << 20;
    EXPECT_EQ(edi_error_text(&nothing, &bad, buf, &len, 40), 0);
    EXPECT_EQ(std::string(buf, len), "invalid file type");
}

TEST_F(EdiFlatFiles, HeaderTexts)
{
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    EXPECT_EQ(edi_set_tool(&h, "ZORAL", "2.1.0", 5, 5), 0);
    EXPECT_EQ(edi_set_user(&h, "project  ", "bob", "lab", 9, 3, 3), 0);
    const edi_test::TextList lines({"one", "two", "three"}, 8);
    const int three = 3, flags[] = {1, 0, 1};
    EXPECT_EQ(edi_set_user_text(&h, &three, lines.rows.data(), lines.lens.data(), flags, 8), 0);
    ASSERT_EQ(edi_test::close(h), 0);
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "old"), 0);

    char a[16], b[16], c[16];
    int la = 0, lb = 0, lc = 0;
    EXPECT_EQ(edi_get_tool(&h, a, &la, b, &lb, 16, 3), 1);
    EXPECT_EQ(std::string(a, la), "ZORAL");
    EXPECT_EQ(lb, 5);
    EXPECT_EQ(edi_get_user(&h, a, &la, b, &lb, c, &lc, 16, 16, 16), 0);
    EXPECT_EQ(std::string(a, la), "project  ");  // trailing blanks are part of the text
    EXPECT_EQ(std::string(c, lc), "lab");
    EXPECT_EQ(edi_get_stamps(&h, a, &la, b, &lb, c, &lc, 16, 16, 16), 1);  // the stamp has 20 characters
    EXPECT_EQ(std::string(a, la), "1.00.00");
    EXPECT_EQ(std::string(b, lb), "XML");
    EXPECT_EQ(lc, 20);

    char rows[3 * 4];
    int lens[3], longest = 0, count = 3;
    EXPECT_EQ(edi_get_user_text(&h, &count, rows, lens, &longest, 4), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(longest, 5);
    EXPECT_EQ(edi_test::cell(rows, 2, 4, lens[2]), "thre");
    count = 0;
    EXPECT_EQ(edi_get_user_text(&h, &count, rows, lens, &longest, 4), 1);
    EXPECT_EQ(count, 3);

    struct Del {
        int first, last, result;
        std::size_t left;
    };
    const Del cases[] = {{4, 3, 0, 3}, {0, 1, -32, 3}, {5, 5, -32, 3}, {3, 1, -32, 3}, {2, 2, 0, 2}, {1, -1, 0, 0}};
    for (const Del& d : cases) {
        SCOPED_TRACE(std::to_string(d.first) + "," + std::to_string(d.last));
        EXPECT_EQ(edi_delete_user_text(&h, &d.first, &d.last), d.result);
        EXPECT_EQ(fileAt(0)->userText.size(), d.left);
    }
}

TEST_F(EdiFlatFiles, SetFormat)
{
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    EXPECT_EQ(edi_set_format(&h, "xml", 3), -33);
    EXPECT_EQ(edi_set_format(&h, "HDF", 3), 0);
    EXPECT_EQ(edi_test::close(h), 0);
    EXPECT_EQ(edi_test::slurp(path("a.edi")), "");
}

TEST_F(EdiFlatFiles, DiscardClosesWithoutWriting)
{
    // A file read back and changed, then discarded: the file on disk keeps its bytes, the handle is gone.
    int h = 0;
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    ASSERT_EQ(edi_test::create(h, "kept", {2}), 0);
    ASSERT_EQ(edi_test::close(h), 0);
    const std::string before = edi_test::slurp(path("a.edi"));
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "unknown"), 0);
    ASSERT_EQ(edi_test::create(h, "dropped", {3}), 0);
    EXPECT_EQ(edi_discard_file(&h), 0);
    EXPECT_EQ(edi_test::slurp(path("a.edi")), before);
    EXPECT_LT(edi_close_file(&h), 0) << "the handle no longer names a file";
    EXPECT_LT(edi_discard_file(&h), 0);
}
