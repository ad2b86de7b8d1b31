// file_tree_test.cpp — entry numbering, folders, file lifecycle, formats and error texts.
#include <regex>

#include "edi/io_format.h"
#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;

// Adds nothing to the scratch directory fixture; it only gives these tests their own suite name.
class EdiFileTree : public ScratchDir {};

TEST_F(EdiFileTree, NewFileStamps)
{
    File f(path("a.edi"), modeRead | modeWrite);
    // The file is entry 0 of its own table, so an entry's id is its index there and variables
    // start at 1.
    EXPECT_EQ(f.entryTable, (std::vector<FolderEntry*>{&f}));
    EXPECT_EQ(f.id, 0);
    EXPECT_EQ(f.version, "1.00.00");
    EXPECT_EQ(f.formatName, "XML");
    EXPECT_TRUE(std::regex_match(f.dateTime, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_TRUE(f.writeOnClose);
    // Cleared so that f goes out of scope without a write being asked for; the other tests on the
    // in-memory tree do the same.
    f.writeOnClose = false;
}

TEST_F(EdiFileTree, EntryNumbersAreReusedOnlyFromTheEnd)
{
    File f(path("a.edi"), modeRead | modeWrite);
    Variable* p = f.createVariable("P");
    Variable* q = f.createVariable("Q");
    Variable* r = f.createVariable("R");
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(q->id, 2);
    EXPECT_EQ(r->id, 3);
    EXPECT_EQ(f.createVariable("P"), nullptr);
    // Removing from the middle leaves a null slot, so R keeps its id 3. Removing R then trims the
    // end, including the hole left by Q, and the table shrinks from four slots to two. The next
    // variable gets id 2.
    f.removeEntry(f.entries.find("Q"));
    EXPECT_EQ(f.entryTable, (std::vector<FolderEntry*>{&f, p, nullptr, r}));
    f.removeEntry(f.entries.find("R"));
    EXPECT_EQ(f.entryTable, (std::vector<FolderEntry*>{&f, p}));
    EXPECT_EQ(f.createVariable("S")->id, 2);
    f.writeOnClose = false;
}

TEST_F(EdiFileTree, SetEntryIdMovesEntries)
{
    File f(path("a.edi"), modeRead | modeWrite);
    Variable* a = f.createVariable("A");
    Variable* x = f.createVariable("X");
    Variable* y = f.createVariable("Y");
    // X moves from slot 2 to 5: its old slot becomes null, the table grows to six slots, and the
    // skipped slot 4 is null as well.
    EXPECT_TRUE(f.setEntryId(*x, 5));
    EXPECT_EQ(f.entryTable, (std::vector<FolderEntry*>{&f, a, nullptr, y, nullptr, x}));
    EXPECT_FALSE(f.setEntryId(*a, 3));  // held by Y: refused, nothing moves
    EXPECT_FALSE(f.setEntryId(*a, maxEntryId + 1));
    EXPECT_EQ(a->id, 1);
    f.writeOnClose = false;

    File g(path("b.edi"), modeRead | modeWrite);
    Variable* ga = g.createVariable("A");
    Variable* gx = g.createVariable("X");
    // Here X was the last entry. Its old slot is still kept as null, because the table now reaches
    // beyond it.
    g.setEntryId(*gx, 5);
    EXPECT_EQ(g.entryTable, (std::vector<FolderEntry*>{&g, ga, nullptr, nullptr, nullptr, gx}));
    g.writeOnClose = false;
}

TEST_F(EdiFileTree, RenameAndOrder)
{
    File f(path("a.edi"), modeRead | modeWrite);
    f.createVariable("b");
    f.createVariable("a");
    f.createFolder("B");
    std::vector<std::string> order;
    for (const auto& [name, entry] : f.entries)
        order.push_back(name);
    // Entries are ordered by character code, not by creation: 'B' (66) comes before 'a' (97) and
    // 'b' (98).
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(f.renameEntry("a", "b"), errEntryExists);
    EXPECT_EQ(f.renameEntry("zz", "c"), errNoEntry);
    // The id is noted first to show that a rename changes the key but not the entry's number.
    const int id = f.find("a")->id;
    EXPECT_EQ(f.renameEntry("a", "c"), success);
    EXPECT_EQ(f.find("c")->id, id);
    f.writeOnClose = false;
}

TEST_F(EdiFileTree, ErrorTexts)
{
    File f(path("a.edi"), modeRead | modeWrite);
    EXPECT_EQ(f.errorText(-30), "mismatch beetwen types");
    EXPECT_EQ(f.errorText(-7), "unknown error");
    // Codes in gaps of the text table and codes far outside it give the same fallback text.
    EXPECT_EQ(f.errorText(-15), "unknown error");
    EXPECT_EQ(f.errorText(-2000), "unknown error");
    EXPECT_EQ(f.errorText(-1024), "unknown error");  // no reading yet
    EXPECT_EQ(f.errorText(0), "success");
    f.writeOnClose = false;
}

TEST_F(EdiFileTree, FormatsAndClosing)
{
    {
        File f(path("hdf.edi"), modeRead | modeWrite);
        f.createVariable("V");
        // Format names are case-sensitive: "xml" is refused although "XML" is the current format,
        // and a refusal leaves the format as it was.
        EXPECT_EQ(f.setFormat("xml"), errUnsupportedFormat);
        EXPECT_EQ(f.formatName, "XML");
        EXPECT_EQ(f.setFormat("HDF"), success);
        EXPECT_EQ(f.close(), success);
    }
    EXPECT_EQ(edi_test::slurp(path("hdf.edi")), "");  // HDF stores nothing

    edi_test::spit(path("ro.edi"), "");
    File ro(path("ro.edi"), modeRead);
    // The first close reports that the file cannot be written but still closes it, so the second
    // has nothing left to do and succeeds.
    EXPECT_EQ(ro.close(), errReadOnly);
    EXPECT_EQ(ro.close(), success);
    EXPECT_EQ(ro.read(), errFileNotFound);  // no format object after close
}
