// PdfFixture.cpp — a minimal PDF writer: catalog, pages, Helvetica text, GoTo links, outline.
#include "PdfFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <functional>

namespace fixture {
namespace {

// Builds a complete PDF in memory as numbered text objects and can save it to disk. makePdf
// reserves object numbers first and fills in the bodies later, because pages, links and outline
// entries refer to one another in both directions. The finishing step then joins the objects and
// writes the table of their byte offsets, which readers use to find them. Positions given as
// fractions from the top of a page are turned into points measured from the bottom, as PDF counts
// them.
QByteArray num(double v) { return QByteArray::number(v, 'f', 3); }

// Parentheses delimit a PDF string and the backslash escapes, so these three get a backslash: a(b)
// becomes a\(b\). The text has to fit into Latin-1.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Collects object bodies; an object's number is its place in the list plus one, because number 0
// is kept for the head of the free list.
class Writer {
public:
    // Hands out the next number with an empty body. Each reserved number should be given its body
    // through set before finish.
    int reserve()
    {
        m_objects.append(QByteArray());
        return m_objects.size();
    }
    void set(int id, const QByteArray& body) { m_objects[id - 1] = body; }
    // Each offset is taken just before its object is appended, so it is the exact byte position.
    // The first one is 9, the length of the header line.
    QByteArray finish(int root) const
    {
        QByteArray out = "%PDF-1.4\n";
        QList<int> offsets;
        for (int i = 0; i < m_objects.size(); ++i) {
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
        }
        const int xref = out.size();
        // One entry more than there are objects, for entry 0. Each entry must be exactly 20 bytes
        // long, which is why there is a blank before the line end and the offsets are padded to
        // ten digits.
        out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (int offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root " + QByteArray::number(root) +
               " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> m_objects;
};

}  // namespace

QByteArray makePdf(const PdfContent& content)
{
    Writer w;
    const int catalog = w.reserve();
    const int pagesId = w.reserve();
    const int font = w.reserve();
    w.set(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QList<int> pageIds;
    // All pages get their numbers before any page is written, so a link on the first page can lead
    // to the last.
    for (int i = 0; i < content.pages; ++i)
        pageIds.append(w.reserve());

    // Turns the fraction above the target into a height from the bottom: top 0.25 on a 792 pt page
    // gives 594. The null leaves the zoom unchanged. The page must be one of the reserved ones.
    const auto destination = [&](const Target& t) {
        return "[" + QByteArray::number(pageIds.value(t.page)) + " 0 R /XYZ 0 " +
               num(content.heightPt * (1.0 - t.top)) + " null]";
    };

    for (int i = 0; i < content.pages; ++i) {
        // A page with its own entry gets just those lines, even if there are none; the default
        // text is for pages beyond the end of the list.
        const QStringList lines =
            i < content.lines.size() ? content.lines[i] : QStringList{"Page " + QString::number(i + 1)};
        // The first baseline lies 72 pt from the left and top edges, and each T* moves 18 pt down.
        QByteArray stream = "BT /F1 14 Tf 72 " + num(content.heightPt - 72) + " Td 18 TL\n";
        for (const QString& line : lines)
            stream += "(" + escaped(line) + ") Tj T*\n";
        stream += "ET";
        const int contentId = w.reserve();
        // The length counts the stream alone; the line break before endstream is not part of it.
        w.set(contentId, "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
        QByteArray annots;
        if (i < content.links.size() && !content.links[i].isEmpty()) {
            annots = " /Annots [";
            for (const Link& link : content.links[i]) {
                const int id = w.reserve();
                const double x0 = link.x * content.widthPt, x1 = (link.x + link.width) * content.widthPt;
                // The upper edge comes from y and the lower one from y + height: y 0.1 and height
                // 0.05 on 792 pt give 712.8 and 673.2.
                const double y1 = content.heightPt * (1.0 - link.y);
                const double y0 = content.heightPt * (1.0 - link.y - link.height);
                w.set(id, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + num(x0) + " " + num(y0) + " " +
                              num(x1) + " " + num(y1) + "] /Dest " + destination(link.target) + " >>");
                annots += QByteArray::number(id) + " 0 R ";
            }
            annots += "]";
        }
        w.set(pageIds[i], "<< /Type /Page /Parent " + QByteArray::number(pagesId) + " 0 R /MediaBox [0 0 " +
                              num(content.widthPt) + " " + num(content.heightPt) + "] /Resources << /Font << /F1 " +
                              QByteArray::number(font) + " 0 R >> >> /Contents " + QByteArray::number(contentId) +
                              " 0 R" + annots + " >>");
    }
    QByteArray kids;
    for (int id : pageIds)
        kids += QByteArray::number(id) + " 0 R ";
    w.set(pagesId, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(content.pages) + " >>");

    QByteArray extra;
    if (!content.outline.isEmpty()) {
        const int outlines = w.reserve();
        // Writes one level; returns the first and last ids.
        std::function<QPair<int, int>(const QList<OutlineEntry>&, int)> level = [&](const QList<OutlineEntry>& entries,
                                                                                    int parent) {
            // Siblings are numbered before any body is written, since /Next names an entry still
            // to come. The list must not be empty, because its first and last ids are returned;
            // both callers check this.
            QList<int> ids;
            for (int k = 0; k < entries.size(); ++k)
                ids.append(w.reserve());
            for (int k = 0; k < entries.size(); ++k) {
                const OutlineEntry& e = entries[k];
                QByteArray body = "<< /Title (" + escaped(e.title) + ") /Parent " + QByteArray::number(parent) + " 0 R";
                if (k > 0)
                    body += " /Prev " + QByteArray::number(ids[k - 1]) + " 0 R";
                if (k + 1 < ids.size())
                    body += " /Next " + QByteArray::number(ids[k + 1]) + " 0 R";
                if (e.hasTarget)
                    body += " /Dest " + destination(e.target);
                if (!e.children.isEmpty()) {
                    // The children are written first, as their first and last ids go into this
                    // entry's body.
                    const QPair<int, int> span = level(e.children, ids[k]);
                    body += " /First " + QByteArray::number(span.first) + " 0 R /Last " +
                            QByteArray::number(span.second) + " 0 R /Count " + QByteArray::number(e.children.size());
                }
                w.set(ids[k], body + " >>");
            }
            return qMakePair(ids.first(), ids.last());
        };
        const QPair<int, int> top = level(content.outline, outlines);
        w.set(outlines, "<< /Type /Outlines /First " + QByteArray::number(top.first) + " 0 R /Last " +
                            QByteArray::number(top.second) + " 0 R /Count " +
                            QByteArray::number(content.outline.size()) + " >>");
        extra += " /Outlines " + QByteArray::number(outlines) + " 0 R";
    }
    // Labels are given as ranges: lower-case roman from page index 0, then decimal numbers
    // starting again at 1. With 10, the page at index 10 is labelled 1.
    if (content.decimalLabelsFrom >= 0) {
        extra += " /PageLabels << /Nums [0 << /S /r >> " + QByteArray::number(content.decimalLabelsFrom) +
                 " << /S /D >>] >>";
    }
    // The catalog has the first number but is filled last, when it is known whether it refers to
    // an outline and labels.
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pagesId) + " 0 R" + extra + " >>");
    return w.finish(catalog);
}

QString writePdf(const QString& path, const PdfContent& content)
{
    QFile file(path);
    // Truncating lets a test write the same scratch name again without remains of a longer earlier
    // file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(makePdf(content));
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace fixture
