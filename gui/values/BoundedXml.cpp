// BoundedXml.cpp — the scan before the DOM: QXmlStreamReader reads tokens in a loop, so a document
// of any depth costs it no stack.
#include "BoundedXml.h"
#include "RegularFile.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

namespace zoral::values {

QString byteCountText(qint64 bytes) { return QString("%1 bytes").arg(bytes); }

namespace {

BoundedRead tooLarge(qint64 maxBytes)
{
    return {BoundedRead::TooLarge, QString("larger than %1").arg(byteCountText(maxBytes))};
}

QString where(qint64 line, qint64 column) { return QString("line %1, column %2").arg(line).arg(column); }

// Read when the text is well-formed and within maxDepth, otherwise why not.
BoundedRead scan(const QByteArray& bytes, int maxDepth)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth)
                return {BoundedRead::TooDeep, QString("XML nested deeper than %1 levels (%2)")
                                                  .arg(maxDepth)
                                                  .arg(where(reader.lineNumber(), reader.columnNumber()))};
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        return {BoundedRead::NotXml, QString("not readable XML (%1: %2)")
                                         .arg(where(reader.lineNumber(), reader.columnNumber()), reader.errorString())};
    return {};
}

}  // namespace

BoundedRead readBoundedXml(QDomDocument& document, const QByteArray& bytes, qint64 maxBytes, int maxDepth)
{
    const QString type = document.doctype().name();
    BoundedRead read = static_cast<qint64>(bytes.size()) > maxBytes ? tooLarge(maxBytes) : scan(bytes, maxDepth);
    if (read) {
        QString message;
        int line = 0, column = 0;
        if (!document.setContent(bytes, &message, &line, &column))
            read = {BoundedRead::NotXml, QString("not readable XML (%1: %2)").arg(where(line, column), message)};
    }
    if (!read)
        document = QDomDocument(type);
    return read;
}

BoundedRead readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    // A fifo, a device or a folder is refused unread, with its kind: a fifo would hold the window
    // until someone writes to it.
    QFile file;
    if (const zoral::FileFault fault = openRegularFile(file, path); fault.error != 0)
        return {BoundedRead::Unreadable, QString("not readable (%1)").arg(reasonText(fault))};
    return readBoundedFrom(file, maxBytes, bytes);
}

BoundedRead readBoundedFrom(QFile& file, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    if (file.size() > maxBytes)
        return tooLarge(maxBytes);
    // A file that grows while it is read is read in steps and refused as soon as it passes the
    // bound.
    QByteArray read;
    for (;;) {
        const QByteArray part = file.read(qMin<qint64>(maxBytes + 1 - read.size(), qint64(1) << 20));
        if (part.isEmpty())
            break;
        read += part;
        if (static_cast<qint64>(read.size()) > maxBytes)
            return tooLarge(maxBytes);
    }
    if (file.error() != QFileDevice::NoError)
        return {BoundedRead::Unreadable, QString("not readable (%1)").arg(file.errorString())};
    bytes = read;
    return {};
}

}  // namespace zoral::values
