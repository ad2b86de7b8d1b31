// SvgDocument.cpp — horn drawings' SVG text recoloured and measured.
#include "SvgDocument.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <algorithm>

namespace zoral::analysis {

values::BoundedRead readSvgFile(const QString& path, QByteArray& text)
{
    text.clear();
    QByteArray bytes;
    values::BoundedRead read = values::readBoundedFile(path, kSvgMaxBytes, bytes);
    if (!read)
        return read;
    QDomDocument check;
    read = values::readBoundedXml(check, bytes, kSvgMaxBytes);
    if (read)
        text = std::move(bytes);
    return read;
}

QByteArray svgWithPathsRecoloured(const QByteArray& svg, const QColor& colour, double opacity)
{
    QDomDocument doc;
    if (!values::readBoundedXml(doc, svg, kSvgMaxBytes))
        return QDomDocument().toByteArray(1);
    const QDomNodeList roots = doc.elementsByTagName("svg");
    for (int i = 0; i < roots.size(); ++i)
        // Only the outline paths right under the drawing: grouped paths keep their own look.
        for (QDomElement e = roots.at(i).firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() != "path")
                continue;
            e.setAttribute("stroke", colour.name());
            e.setAttribute("stroke-opacity", QString::number(opacity));
        }
    return doc.toByteArray(1);
}

QSizeF svgDocumentSize(const QByteArray& svg)
{
    double width = 0, height = 0;
    QDomDocument doc;
    if (!values::readBoundedXml(doc, svg, kSvgMaxBytes))
        return {0, 0};
    const QDomNodeList roots = doc.elementsByTagName("svg");
    for (int i = 0; i < roots.size(); ++i) {
        const QDomElement e = roots.at(i).toElement();
        // A view box gives the extent in the drawing's own units, which the viewer draws in; a
        // drawing without one is in units of its declared width and height.
        const QStringList box = e.attribute("viewBox").simplified().replace(',', ' ').split(' ', Qt::SkipEmptyParts);
        bool wide = false, high = false;
        const double boxWidth = box.size() == 4 ? box[2].toDouble(&wide) : 0;
        const double boxHeight = box.size() == 4 ? box[3].toDouble(&high) : 0;
        if (wide && high && boxWidth >= 0 && boxHeight >= 0) {
            width = std::max(width, boxWidth);
            height = std::max(height, boxHeight);
            continue;
        }
        width = std::max(width, svgLength(e.attribute("width", QString::number(width))));
        height = std::max(height, svgLength(e.attribute("height", QString::number(height))));
    }
    return {width, height};
}

double svgLength(const QString& text)
{
    // The number with its exponent, then an optional unit of letters (mm, px, pt...).
    static const QRegularExpression length(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*[A-Za-z]*\s*$)");
    const QRegularExpressionMatch m = length.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

}  // namespace zoral::analysis
