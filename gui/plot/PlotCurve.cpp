// PlotCurve.cpp — the curve record, its title composition, selection highlight and XML element.
#include "PlotCurve.h"

#include <qwt_symbol.h>

#include "PlotXml.h"

namespace zoral::plot {

using namespace plotxml;

// Keeps a curve's look, title and source file, and moves them to and from a PlotCurve element.
// toXml builds its tree in one scratch document shared by the process, and a subclass fetches that
// same document to append its own children, so curves must be written one at a time. fromXml
// applies the children it finds in document order. Apart from that, each curve shares a small cell
// holding its address with its CurveRefs, and the destructor sets it to null.
QDomDocument& curveScratchDocument()
{
    static QDomDocument doc("base");
    return doc;
}

void resetCurveScratchDocument() { freshScratchRoot(curveScratchDocument(), "base"); }

CurveRef::CurveRef(PlotCurve* curve) : m_cell(curve ? curve->m_cell : nullptr) {}

PlotCurve::PlotCurve()
{
    // A virtual call in a constructor stops at this class, so a subclass with its own
    // setDefaultStyle has to apply it itself.
    PlotCurve::setDefaultStyle();
    resetCurveScratchDocument();
}

// Only the content of the cell is cleared; the cell itself lives on as long as a CurveRef shares
// it, which is why get() can still read it after the curve is gone.
PlotCurve::~PlotCurve() { *m_cell = nullptr; }

void PlotCurve::setDefaultStyle()
{
    QPen p = pen();
    p.setWidthF(2.0);
    setPen(p);
    setPlainSymbol(-1, 5);
    m_fileTime = QDateTime::currentDateTime();
    setPaintAttribute(QwtPlotCurve::FilterPoints, false);
    setPaintAttribute(QwtPlotCurve::ClipPolygons, false);
    setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
}

// With the default title "Default", the texts A and B give "Default A @ B"; with an empty one they
// give "A @ B", without a leading space.
QString PlotCurve::composeTitle(const QStringList& texts) const
{
    QString title = m_defaultTitle;
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            title += " @";
        if (i == 0 && m_defaultTitle.isEmpty())
            title += texts[i];
        else
            title += " " + texts[i];
    }
    return title;
}

void PlotCurve::setTitleText(const QString& text)
{
    QwtText t = title();
    t.setText(text);
    setTitle(t);
}

void PlotCurve::setCurveColor(const QColor& color)
{
    QPen p = pen();
    p.setColor(color);
    setPen(p);
}

void PlotCurve::setDashed(bool on)
{
    static const QVector<qreal> pattern = {1, 3, 2, 3, 3, 3, 2, 3};
    QPen p = pen();
    // The pen style is remembered only on the change from off to on. A second call with on would
    // otherwise remember the highlight's own dash as the style to go back to.
    if (on && !m_dashed) {
        m_rememberedStyle = p.style();
        p.setDashPattern(pattern);
        setPen(p);
    } else if (!on) {
        // A custom dash of our own cannot be told from the user's: both come back solid.
        p.setStyle(m_rememberedStyle == Qt::CustomDashLine ? Qt::SolidLine : m_rememberedStyle);
        setPen(p);
    }
    m_dashed = on;
}

int PlotCurve::symbolStyle() const { return symbol() ? static_cast<int>(symbol()->style()) : -1; }

int PlotCurve::symbolSize() const { return symbol() ? symbol()->size().width() : 5; }

void PlotCurve::setPlainSymbol(int style, int size)
{
    // Numbers above Hexagon would name Qwt styles that need a path, pixmap or other drawing of
    // their own, so they fall back to no symbol.
    if (style < -1 || style > QwtSymbol::Hexagon)
        style = -1;
    // The curve takes ownership of the symbol and deletes the one it had, so a pointer from
    // symbol() must not be kept across this call.
    setSymbol(
        new QwtSymbol(static_cast<QwtSymbol::Style>(style), QBrush(Qt::gray), QPen(Qt::black), QSize(size, size)));
}

QwtPlotCurve::CurveStyle PlotCurve::styleFromNumber(int number)
{
    // Stored 1 becomes Lines (0 in Qwt) and 4 becomes Dots (3); a number outside 0 to 4, such as
    // 7, is read as 0, no curve.
    if (number < 0 || number > 4)
        number = 0;
    return static_cast<QwtPlotCurve::CurveStyle>(number - 1);
}

QString PlotCurve::normalizedType(const QString& name)
{
    if (name == "PlotCurveFieldCut" || name == "FieldCut")
        return "Field:RadiationPattern";
    if (name == "BeamWidthPlot" || name == "PlotCurveBeamWidth")
        return "BeamWidth";
    if (name == "PlotCurvePhaseCenter")
        return "PhaseCenter";
    // Other names pass through unchanged, the normalized ones included, so normalizing twice does
    // no harm.
    return name;
}

QStringList PlotCurve::curveStyleNames()
{
    static const QStringList names = {"No Curve", "Lines", "Sticks", "Steps", "Dots"};
    return names;
}

QStringList PlotCurve::symbolStyleNames()
{
    // The position in this list is the symbol style plus one: "None" at 0 stands for -1, "Hexagon"
    // at 15 for 14. A changed order would show the wrong names.
    static const QStringList names = {"None",           "Circle",        "Square",      "Diamond",
                                      "Triangle",       "Triangle Down", "Triangle Up", "Triangle Left",
                                      "Triangle Right", "Cross",         "X Cross",     "Horizontal Line",
                                      "Vertical Line",  "Star 1",        "Star 2",      "Hexagon"};
    return names;
}

QDomElement PlotCurve::toXml(bool /*full*/, const QDir* base) const
{
    QDomDocument& doc = curveScratchDocument();
    QDomElement root = freshScratchRoot(doc, "PlotCurve");
    root.setAttribute("type", m_type);

    QDomElement file = doc.createElement("EDIFile");
    // With base /proj/plots, the name ../res/a.edi is written as /proj/res/a.edi, and fromXml with
    // the same base turns it back.
    file.setAttribute("name", base ? QDir::cleanPath(base->absoluteFilePath(m_fileName)) : m_fileName);
    file.setAttribute("time", m_fileTime.toString(kTimeFormat));
    root.appendChild(file);

    QDomElement line = doc.createElement("Line");
    line.setAttribute("width", realText(pen().widthF()));
    writeColorAttributes(line, pen().color());
    root.appendChild(line);

    QDomElement sym = doc.createElement("Symbol");
    sym.setAttribute("style", QString::number(symbolStyle()));
    sym.setAttribute("size", QString::number(symbolSize()));
    root.appendChild(sym);

    QDomElement curve = doc.createElement("Curve");
    curve.setAttribute("inverted", flagText(testCurveAttribute(QwtPlotCurve::Inverted)));
    curve.setAttribute("fitted", flagText(testCurveAttribute(QwtPlotCurve::Fitted)));
    curve.setAttribute("style", QString::number(styleNumber(style())));
    root.appendChild(curve);

    QDomElement font = doc.createElement("Font");
    font.setAttribute("data", title().font().toString());
    root.appendChild(font);

    QDomElement legend = doc.createElement("Legend");
    legend.setAttribute("text", title().text());
    root.appendChild(legend);

    QDomElement axis = doc.createElement("Axis");
    axis.setAttribute("x-axis", axisName(xAxis()));
    axis.setAttribute("y-axis", axisName(yAxis()));
    root.appendChild(axis);
    return root;
}

bool PlotCurve::fromXml(const QDomNode& node, const QDir* base)
{
    bool result = true;
    // One text is carried through the whole loop, so that a Font and a Legend child add up in
    // either order instead of the later one undoing the earlier.
    QwtText text = title();
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == "EDIFile") {
            const QString name = e.attribute("name", m_fileName);
            // Reached when neither the element nor the curve has a name; the file time is then
            // left alone too, and the loop goes on with the other children.
            if (name.isEmpty()) {
                result = false;
                continue;
            }
            m_fileName = base ? base->relativeFilePath(name) : name;
            m_fileTime = QDateTime::fromString(e.attribute("time", m_fileTime.toString(kTimeFormat)), kTimeFormat);
        } else if (tag == "Line") {
            QPen p = pen();
            // A missing width gives 2.0, not the pen's present width, unlike the symbol and curve
            // attributes below, which default to what the curve has.
            p.setWidthF(realAttribute(e, "width", "2.0"));
            p.setColor(readColorAttributes(e));
            setPen(p);
        } else if (tag == "Symbol") {
            const int style = intAttribute(e, "style", QString::number(symbolStyle()));
            const int size = intAttribute(e, "size", QString::number(symbolSize()));
            setPlainSymbol(style, size);
        } else if (tag == "Curve") {
            setCurveAttribute(QwtPlotCurve::Inverted,
                              intAttribute(e, "inverted", flagText(testCurveAttribute(Inverted))) != 0);
            setCurveAttribute(QwtPlotCurve::Fitted,
                              intAttribute(e, "fitted", flagText(testCurveAttribute(Fitted))) != 0);
            setStyle(styleFromNumber(intAttribute(e, "style", QString::number(styleNumber(style())))));
        } else if (tag == "Font") {
            text.setFont(e.hasAttribute("data") ? fontFromString(e.attribute("data")) : text.font());
            setTitle(text);
        } else if (tag == "Legend") {
            text.setText(e.attribute("text", text.text()));
            setTitle(text);
        } else if (tag == "Axis") {
            setXAxis(axisFromName(e.attribute("x-axis", "bottom")));
            setYAxis(axisFromName(e.attribute("y-axis", "left")));
        }
    }
    return result;
}

}  // namespace zoral::plot
