// SvgDocument.h — the SVG text of a horn drawing as a document: its outline paths recoloured and
// its size read, for the drawing windows.
#pragma once
#include "BoundedXml.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

namespace zoral::analysis {

// The largest horn drawing read from an analysis folder. A project folder may come from someone
// else: its drawings are read bounded, as the project file is.
constexpr qint64 kSvgMaxBytes = qint64(64) << 20;

// Reads a drawing's text from path when it is at most kSvgMaxBytes long, nested within
// values::kXmlMaxDepth and well-formed; why not otherwise (text left empty).
values::BoundedRead readSvgFile(const QString& path, QByteArray& text);

// The text with the stroke and stroke opacity of every path directly under an "svg" element
// replaced; the text of an empty document when it is no XML or beyond the bounds above.
QByteArray svgWithPathsRecoloured(const QByteArray& svg, const QColor& colour, double opacity);
// The largest width and height over the text's "svg" elements, in the drawing's own units: an
// element's view box where it has one, else its width and height; (0, 0) when it is no XML or
// beyond the bounds above.
QSizeF svgDocumentSize(const QByteArray& svg);
// The number of a length ("210mm" 210, "1e3" 1000); relative ("%") and unreadable lengths 0.
double svgLength(const QString& text);

}  // namespace zoral::analysis
