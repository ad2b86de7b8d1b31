// BoundedXml.h — XML documents from outside the program (project files, replies of a server, the
// clipboard, result files) read into a DOM only after a scan without recursion has found them
// within a stated depth and size: the DOM's parser, and the copying and freeing of its nodes,
// recurse once per level of nesting, so a deep enough document would end the program.
#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QDomDocument;

class QFile;

namespace zoral::values {

// The deepest nesting of elements a document from outside may have (the root is level 1). The
// program's own documents stay within a few dozen levels.
constexpr int kXmlMaxDepth = 256;

// The largest copy of the program's own (a horn's objects, plot curves) read back from the
// clipboard.
constexpr qint64 kClipboardXmlMaxBytes = qint64(16) << 20;

// The outcome of a bounded read: why it was refused, as a phrase that follows "is" and names no
// source (the caller says which file or source it was):
//   TooLarge    "larger than 65536 bytes"
//   TooDeep     "XML nested deeper than 256 levels (line 3, column 7)"
//   NotXml      "not readable XML (line 3, column 7: ...)"
//   Unreadable  "not readable (<the system's reason>)"
struct BoundedRead {
    enum Status { Read, TooLarge, TooDeep, NotXml, Unreadable } status = Read;
    QString reason;
    explicit operator bool() const { return status == Read; }
};

// Fills document from bytes when they are at most maxBytes long, nested at most maxDepth levels
// deep and well-formed XML; document keeps its document type name. Nothing is handed to the DOM
// before the scan has passed the whole text; a refused document is left empty.
BoundedRead readBoundedXml(QDomDocument& document, const QByteArray& bytes, qint64 maxBytes,
                           int maxDepth = kXmlMaxDepth);

// Reads the whole file at path into bytes when it is at most maxBytes long (TooLarge otherwise,
// Unreadable when it cannot be opened or read, or is no regular file: "not readable (a FIFO, not a
// regular file)"); the file's size is checked before anything is read, and it is read in steps that
// stop past the bound.
BoundedRead readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
// The same for a file already open for reading (a regular file opened through the program's door).
BoundedRead readBoundedFrom(QFile& file, qint64 maxBytes, QByteArray& bytes);

// "65536 bytes" and the like, as the refusals write a size.
QString byteCountText(qint64 bytes);

}  // namespace zoral::values
