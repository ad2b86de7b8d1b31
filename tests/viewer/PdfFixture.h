// PdfFixture.h — writes small PDF files for the viewer tests: text, outline, links, page labels.
// Qt's own PDF writer makes neither outlines nor internal links, so the objects are written here.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fixture {

// A destination: page from 0 and the part of the page height above the target line (0 = top).
struct Target {
    int page = 0;
    double top = 0.0;
};

struct Link {
    double x, y, width, height;  // page fractions, y from the top
    Target target;
};

struct OutlineEntry {
    QString title;
    bool hasTarget = true;
    Target target;
    QList<OutlineEntry> children;
};

struct PdfContent {
    int pages = 3;
    double widthPt = 612.0, heightPt = 792.0;  // US letter: 816 px wide at 96 dpi
    QList<QStringList> lines;                  // text lines per page (missing pages: "Page n")
    QList<QList<Link>> links;                  // per page
    QList<OutlineEntry> outline;               // empty: no outline at all
    int decimalLabelsFrom = -1;                // ≥ 0: pages before it get roman labels, then 1, 2, ... from it
};

QByteArray makePdf(const PdfContent& content);
// Writes the file and returns its absolute path.
QString writePdf(const QString& path, const PdfContent& content);

}  // namespace fixture
