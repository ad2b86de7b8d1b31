// bounded_xml_test.cpp — the one reader of XML from outside: documents at and past its depth and
// size bounds, text that is no XML, and files read in bounded steps (a plain file by its size, a
// device that never ends by what it gives).
#include "BoundedXml.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zoral::values;

namespace {

// Feeds documents and files at and just past their bounds to readBoundedXml and readBoundedFile
// and compares status, reason text and what is left in the output. nested builds a chain of
// elements of 7 * levels + 1 bytes, and depthOf measures how much of it reached the document. Both
// tests run through tables of cases, each naming the bound it allows, and a refused input must
// leave nothing of itself behind.
QByteArray nested(int levels) { return QByteArray("<a>").repeated(levels) + "x" + QByteArray("</a>").repeated(levels); }

// Follows the first child element at each level, which is enough for the single chains used here.
// It loops rather than recurses, and an empty document gives 0.
int depthOf(const QDomDocument& document)
{
    int depth = 0;
    for (QDomElement e = document.documentElement(); !e.isNull(); e = e.firstChildElement())
        ++depth;
    return depth;
}

}  // namespace

TEST(BoundedXml, DepthSizeAndFormAreCheckedBeforeTheDocumentIsBuilt)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 maxBytes;
        BoundedRead::Status status;
        QString reason;
        int depth;  // of the document read
    };
    const QByteArray small = "<r><s/></r>";
    // The reported column is the end of the first start tag too many: 257 tags of 3 characters end
    // at 771. On the later line, r is already one level, so the 256th tag there is too deep and
    // ends at 768. The case of 200 000 levels is 1 400 001 bytes long and needs the bound 1 << 22;
    // with 1 << 20 it would be refused for its size instead.
    const Case cases[] = {
        {"at the depth bound", nested(256), 1 << 20, BoundedRead::Read, "", 256},
        {"one level past it", nested(257), 1 << 20, BoundedRead::TooDeep,
         "XML nested deeper than 256 levels (line 1, column 771)", 0},
        {"200 000 levels", nested(200000), 1 << 22, BoundedRead::TooDeep,
         "XML nested deeper than 256 levels (line 1, column 771)", 0},
        {"deep on a later line", "<r>\n\n" + nested(300) + "</r>", 1 << 20, BoundedRead::TooDeep,
         "XML nested deeper than 256 levels (line 3, column 768)", 0},
        {"at the size bound", small, small.size(), BoundedRead::Read, "", 2},
        {"one byte past it", small, small.size() - 1, BoundedRead::TooLarge, "larger than 10 bytes", 0},
        {"deep and too large: the size is told", nested(300), 100, BoundedRead::TooLarge, "larger than 100 bytes", 0},
        {"an element left open", "<r><s>", 100, BoundedRead::NotXml,
         "not readable XML (line 1, column 6: Premature end of document.)", 0},
        {"no XML at all", "not xml", 100, BoundedRead::NotXml,
         "not readable XML (line 1, column 1: Start tag expected.)", 0},
        {"content after the root", "<r/><s/>", 100, BoundedRead::NotXml,
         "not readable XML (line 1, column 8: Extra content at end of document.)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The doctype name marks the document, so a refusal that replaced or cleared it would
        // show.
        QDomDocument document("Project");
        const BoundedRead read = readBoundedXml(document, c.bytes, c.maxBytes);
        EXPECT_EQ(read.status, c.status);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(read.reason.toStdString(), c.reason.toStdString());
        EXPECT_EQ(bool(read), c.status == BoundedRead::Read);
        EXPECT_EQ(depthOf(document), c.depth);
        if (!read)  // a refused document is the empty one it was made as
            EXPECT_EQ(document.doctype().name(), "Project");
    }
}

TEST(BoundedXml, FilesAreReadNoFurtherThanTheBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<r>0123456789</r>");  // 17 bytes
    // Closing flushes the bytes to disk before the reader opens the file by its path.
    f.close();
    struct Case {
        const char* name;
        QString path;
        qint64 maxBytes;
        BoundedRead::Status status;
        QString reason;
        QByteArray bytes;
    };
    // The reasons for the missing file and the folder are the system's own error texts. The
    // endless device reports a size of 0, so a check of the size alone would let it pass.
    const Case cases[] = {
        {"at the bound", path, 17, BoundedRead::Read, "", "<r>0123456789</r>"},
        {"past it", path, 16, BoundedRead::TooLarge, "larger than 16 bytes", ""},
        {"missing", dir.filePath("none.xml"), 100, BoundedRead::Unreadable, "not readable (No such file or directory)",
         ""},
        {"a folder", dir.path(), 100, BoundedRead::Unreadable, "not readable (Is a directory)", ""},
        // A device, which may never end, is not read at all.
        {"a device without end", "/dev/zero", 1 << 20, BoundedRead::Unreadable,
         "not readable (a character device, not a regular file)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that a refusal empties the buffer instead of leaving old bytes
        // in it.
        QByteArray bytes = "earlier";
        const BoundedRead read = readBoundedFile(c.path, c.maxBytes, bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.reason.toStdString(), c.reason.toStdString());
        EXPECT_EQ(bytes, c.bytes);
    }
}
