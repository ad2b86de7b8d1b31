// XmlText.cpp — xmlText: QDom's layout, attributes in name order, without recursion.
#include "XmlText.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QList>

#include <algorithm>

namespace zoral::values {
namespace {

// XML 1.0's characters: tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and,
// as surrogate pairs, the planes above.
QString xmlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)) {
            out += c;
        } else {
            out += QChar(0xFFFD);
        }
    }
    return out;
}

// Markup escaped, and a carriage return as a reference (a reader would drop it). In an attribute's
// value also its quote, and the line feeds and tabs that a reader would otherwise turn into spaces.
QString escaped(const QString& value, bool inAttribute)
{
    QString out;
    for (const QChar c : xmlCharacters(value)) {
        const ushort u = c.unicode();
        if (u == '&')
            out += "&amp;";
        else if (u == '<')
            out += "&lt;";
        else if (u == '>')
            out += "&gt;";
        else if (u == '\r')
            out += "&#xd;";
        else if (inAttribute && u == '"')
            out += "&quot;";
        else if (inAttribute && u == '\n')
            out += "&#xa;";
        else if (inAttribute && u == '\t')
            out += "&#x9;";
        else
            out += c;
    }
    return out;
}

// A literal in the quotes it does not hold.
QString quoted(const QString& value)
{
    const QChar quote = value.contains('"') ? '\'' : '"';
    return quote + xmlCharacters(value) + quote;
}

QString externalId(const QString& publicId, const QString& systemId)
{
    if (publicId.isNull())
        return "SYSTEM " + quoted(systemId);
    return "PUBLIC " + quoted(publicId) + (systemId.isNull() ? QString() : ' ' + quoted(systemId));
}

// An internal entity's replacement text in its declaration: the characters a declaration would
// read otherwise (its quote, a parameter entity's start, a character reference) as references.
QString entityValue(const QString& value)
{
    QString out;
    const QString text = xmlCharacters(value);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '%')
            out += "&#37;";
        else if (c == '"')
            out += "&#34;";
        else if (c == '&' && i + 1 < text.size() && text.at(i + 1) == '#')
            out += "&#38;";
        else
            out += c;
    }
    return out;
}

QList<QDomNode> byName(const QDomNamedNodeMap& map)
{
    QList<QDomNode> nodes;
    for (int i = 0; i < map.count(); ++i)
        nodes << map.item(i);
    std::sort(nodes.begin(), nodes.end(),
              [](const QDomNode& a, const QDomNode& b) { return a.nodeName() < b.nodeName(); });
    return nodes;
}

bool isText(const QDomNode& node) { return !node.isNull() && (node.isText() || node.isCDATASection()); }

class Writer {
public:
    explicit Writer(int indent) : m_indent(indent) {}
    QString text;

    // Writes node; for an element with children, only its start: the caller walks into them.
    void open(const QDomNode& node, int depth)
    {
        const bool afterText = isText(node.previousSibling()), beforeText = isText(node.nextSibling());
        if (node.isElement()) {
            const QDomElement e = node.toElement();
            startLine(afterText, depth);
            text += '<' + e.tagName();
            for (const QDomNode& a : byName(e.attributes()))
                text += ' ' + a.nodeName() + "=\"" + escaped(a.toAttr().value(), true) + '"';
            if (!node.hasChildNodes()) {
                text += "/>";
                endLine(beforeText);
                return;
            }
            text += '>';
            if (!isText(node.firstChild()) && m_indent != -1)
                text += '\n';
        } else if (node.isCDATASection()) {
            text += "<![CDATA[" + xmlCharacters(node.nodeValue()).replace("]]>", "]]]]><![CDATA[>") + "]]>";
        } else if (node.isText()) {
            text += escaped(node.nodeValue(), false);
        } else if (node.isComment()) {
            const QString value = xmlCharacters(node.nodeValue());
            startLine(afterText, depth);
            text += "<!--" + value + (value.endsWith('-') ? " -->" : "-->");
            endLine(beforeText);
        } else if (node.isProcessingInstruction()) {
            const QDomProcessingInstruction pi = node.toProcessingInstruction();
            text += "<?" + pi.target() + ' ' + xmlCharacters(pi.data()) + "?>\n";
        } else if (node.isEntityReference()) {
            text += '&' + node.nodeName() + ';';
        }
    }
    // The end of an element whose children have been written.
    void close(const QDomElement& e, int depth)
    {
        if (!isText(e.lastChild()))
            startLine(false, depth);
        text += "</" + e.tagName() + '>';
        endLine(isText(e.nextSibling()));
    }
    // The document type with its declarations of notations and entities, each kind in name order.
    void doctype(const QDomDocumentType& type)
    {
        text += "<!DOCTYPE " + type.name();
        if (!type.publicId().isEmpty())
            text += " PUBLIC " + quoted(type.publicId()) + ' ' + quoted(type.systemId());
        else if (!type.systemId().isEmpty())
            text += " SYSTEM " + quoted(type.systemId());
        const QList<QDomNode> notations = byName(type.notations()), entities = byName(type.entities());
        if (!notations.isEmpty() || !entities.isEmpty()) {
            text += " [\n";
            for (const QDomNode& n : notations) {
                const QDomNotation notation = n.toNotation();
                text += "<!NOTATION " + notation.nodeName() + ' ' +
                        externalId(notation.publicId(), notation.systemId()) + ">\n";
            }
            for (const QDomNode& n : entities) {
                const QDomEntity entity = n.toEntity();
                QString name = entity.nodeName();
                if (name.startsWith('%'))
                    name = "% " + name.mid(1);
                text += "<!ENTITY " + name + ' ';
                if (entity.publicId().isNull() && entity.systemId().isNull())
                    text += '"' + entityValue(entity.nodeValue()) + '"';
                else
                    text += externalId(entity.publicId(), entity.systemId()) +
                            (entity.notationName().isNull() ? QString() : " NDATA " + entity.notationName());
                text += ">\n";
            }
            text += ']';
        }
        text += ">\n";
    }

private:
    // No blanks that would become part of a neighbouring text node.
    void startLine(bool afterText, int depth)
    {
        if (!afterText && m_indent > 0)
            text += QString(depth * m_indent, ' ');
    }
    void endLine(bool beforeText)
    {
        if (!beforeText && m_indent != -1)
            text += '\n';
    }
    int m_indent;
};

}  // namespace

QString xmlText(const QDomDocument& document, int indent)
{
    Writer writer(indent);
    bool typeWritten = document.doctype().name().isEmpty();
    for (QDomNode top = document.firstChild(); !top.isNull(); top = top.nextSibling()) {
        // The document type follows the XML declaration.
        if (!typeWritten && !(top.isProcessingInstruction() && top.nodeName() == "xml")) {
            writer.doctype(document.doctype());
            typeWritten = true;
        }
        if (top.isDocumentType())
            continue;
        // Down through first children, along siblings, up through parents, closing each element
        // that is left.
        QDomNode node = top;
        int depth = 0;
        for (;;) {
            writer.open(node, depth);
            if (node.isElement() && node.hasChildNodes()) {
                node = node.firstChild();
                ++depth;
                continue;
            }
            while (node != top && node.nextSibling().isNull()) {
                node = node.parentNode();
                --depth;
                writer.close(node.toElement(), depth);
            }
            if (node == top)
                break;
            node = node.nextSibling();
        }
    }
    return writer.text;  // a document without nodes is no text at all, as QDom writes it
}

}  // namespace zoral::values
