// PlotXml.cpp — number, colour, pen, font and axis-name attributes of the plot XML.
#include "PlotXml.h"

#include "NumberText.h"

#include <QStringList>

namespace zoral::plot {

using namespace zoral::values;

namespace plotxml {

QString realText(double value) { return kavro::shortestNumberText(value); }

// The fallback goes through the same parsing. Base 10 is fixed, so "010" reads 10 and not 8; "2.5"
// is no integer and reads 0.
int intAttribute(const QDomElement& e, const QString& name, const QString& fallback)
{
    return e.attribute(name, fallback).trimmed().toInt(nullptr, 10);  // unparsable text gives 0
}

// A decimal comma does not parse, so "1,5" reads 0; realText writes the matching form.
double realAttribute(const QDomElement& e, const QString& name, const QString& fallback)
{
    return e.attribute(name, fallback).trimmed().toDouble();  // QString::toDouble uses "." always
}

void writeColorAttributes(QDomElement& e, const QColor& color)
{
    e.setAttribute("color_r", QString::number(color.red()));
    e.setAttribute("color_g", QString::number(color.green()));
    e.setAttribute("color_b", QString::number(color.blue()));
    e.setAttribute("color_a", QString::number(color.alpha()));
}

QColor readColorAttributes(const QDomElement& e)
{
    // Out-of-range components would make an invalid colour; keep them inside 0..255.
    auto component = [&](const char* name, const char* fallback) {
        // 300 becomes 255 and -5 becomes 0. A missing component takes its fallback, while one that
        // does not parse reads 0.
        return qBound(0, intAttribute(e, name, fallback), 255);
    };
    return QColor(component("color_r", "64"), component("color_g", "64"), component("color_b", "64"),
                  component("color_a", "255"));
}

void writePenAttributes(QDomElement& e, const QPen& pen)
{
    e.setAttribute("width", realText(pen.widthF()));
    e.setAttribute("style", QString::number(static_cast<int>(pen.style())));
    writeColorAttributes(e, pen.color());
}

// Width and style change only when present, but the colour is set each time: without colour
// attributes the pen turns to the default grey.
void readPenAttributes(const QDomElement& e, QPen& pen)
{
    if (e.hasAttribute("width"))
        pen.setWidthF(realAttribute(e, "width", "0"));
    if (e.hasAttribute("style")) {
        // A number outside the Qt pen styles, such as 9, draws solid; text that does not parse
        // reads 0, which is NoPen.
        const int style = intAttribute(e, "style", "1");
        pen.setStyle(style >= Qt::NoPen && style <= Qt::CustomDashLine ? static_cast<Qt::PenStyle>(style)
                                                                       : Qt::SolidLine);
    }
    pen.setColor(readColorAttributes(e));
}

QFont fontFromString(const QString& text)
{
    QFont font;
    // Qt's full font description has at least ten comma-separated fields. fromString would also
    // accept a bare family name, so the count turns such short text away first.
    if (text.split(',').size() < 10 || !font.fromString(text))
        return QFont();
    return font;
}

QDomElement freshScratchRoot(QDomDocument& doc, const QString& tag)
{
    QDomDocument fresh("base");
    fresh.appendChild(fresh.createElement("base"));
    // Assigning swaps the handle rather than emptying the old tree, so nothing from an earlier
    // call lingers under the new root.
    doc = fresh;
    QDomElement root = doc.documentElement();
    root.setTagName(tag);
    return root;
}

QString axisName(int axis)
{
    switch (axis) {
    case 0:
        return "left";
    case 1:
        return "right";
    case 3:
        return "top";
    // Axis 2 has no case of its own and lands here together with unknown ids.
    default:
        return "bottom";
    }
}

int axisFromName(const QString& name)
{
    // The place in this list is the axis id, so the order must match axisName and Qwt's ids. The
    // comparison is case-sensitive.
    static const QStringList names = {"left", "right", "bottom", "top"};
    const int i = names.indexOf(name);
    return i < 0 ? 0 : i;
}

}  // namespace plotxml

}  // namespace zoral::plot
