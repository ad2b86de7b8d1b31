// PlotXml.h — the small XML routines every plot element shares: numbers, flags, colours, pens,
// fonts and axis names.
#pragma once
#include <QColor>
#include <QDomElement>
#include <QFont>
#include <QPen>
#include <QString>

namespace zoral::plot {

namespace plotxml {

// File times in the elements, to the second.
constexpr const char* kTimeFormat = "yyyy-MM-ddTHH:mm:ss";

// Reals in the shortest text that reads back exactly, "." whatever the locale (1234567, 0.1).
QString realText(double value);
// Decimal integers and reals with "."; text that does not parse reads as 0.
int intAttribute(const QDomElement& e, const QString& name, const QString& fallback);
double realAttribute(const QDomElement& e, const QString& name, const QString& fallback);
inline QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// "color_r", "color_g", "color_b", "color_a"; missing components read 64 (alpha 255).
void writeColorAttributes(QDomElement& e, const QColor& color);
QColor readColorAttributes(const QDomElement& e);

// "width", "style" and the colour; a missing width or style keeps the pen's own.
void writePenAttributes(QDomElement& e, const QPen& pen);
void readPenAttributes(const QDomElement& e, QPen& pen);

// The toolkit's font description text; text that does not parse gives the default font.
QFont fontFromString(const QString& text);

// Replaces a scratch document by a new one named "base" holding one root element "base" and
// returns that root renamed to tag: elements returned earlier stay valid in their old document.
QDomElement freshScratchRoot(QDomDocument& doc, const QString& tag);

// Axis ids 0 left, 1 right, 2 bottom, 3 top; other ids write "bottom", other names read 0.
QString axisName(int axis);
int axisFromName(const QString& name);

}  // namespace plotxml

}  // namespace zoral::plot
