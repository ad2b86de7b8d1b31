// PlotWidgetXml.cpp — the "PlotWidget" element: title, axes, canvas, grid, curves and legend.
#include <qwt_legend.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include <QMdiSubWindow>

#include <limits>

#include "FixedScaleEngine.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "PlotXml.h"
#include "UnitPlotPicker.h"
#include "UnitScaleDraw.h"

namespace zoral::plot {

using namespace plotxml;

namespace {
// One document serves every window's toXml. Each call swaps in a new tree, so an element returned
// by toXml is not part of the tree that the next call builds.
QDomDocument& scratch()
{
    static QDomDocument doc("base");
    return doc;
}
}  // namespace

// Leaves the shared document holding only an empty "base" root, so the tree of the last saved
// window is no longer reached through it.
void PlotWidget::resetScratchDocument() { freshScratchRoot(scratch(), "base"); }

// Writes the axis as the plot holds it now. The unit and step attributes appear only when the axis
// has the matching scale draw or engine; readAxis takes their absence as a sign to leave draw or
// engine as they are.
QDomElement PlotWidget::writeAxis(QDomDocument& doc, int axis) const
{
    QDomElement e = doc.createElement("Axis");
    e.setAttribute("id", QString::number(axis));
    e.setAttribute("fontLabel", axisTitle(axis).font().toString());
    e.setAttribute("fontNumeral", axisFont(axis).toString());
    // The bounds come from the computed scale division, not from the last setAxisScale call, which
    // is why toXml brings the axes up to date before it calls this.
    const QwtScaleDiv& div = axisScaleDiv(axis);
    e.setAttribute("minimum", realText(div.lowerBound()));
    e.setAttribute("maximum", realText(div.upperBound()));
    e.setAttribute("enabled", flagText(axisEnabled(axis)));
    if (const auto* draw = dynamic_cast<const UnitScaleDraw*>(axisScaleDraw(axis))) {
        const QString text = axisTitle(axis).text();
        // With appendUnit on, the shown title carries the unit. It is stored without it because
        // readAxis adds it again through titleWithUnit.
        e.setAttribute("text", draw->appendUnit() ? draw->stripUnit(text) : text);
        e.setAttribute("unit", draw->unit());
        e.setAttribute("tickUnit", flagText(draw->tickUnit()));
        e.setAttribute("appendUnit", flagText(draw->appendUnit()));
    }
    const QwtScaleEngine* engine = axisScaleEngine(axis);
    if (const auto* fixed = dynamic_cast<const FixedScaleEngine*>(engine)) {
        e.setAttribute("useFixedStep", flagText(fixed->useFixedStep()));
        e.setAttribute("stepMinor", realText(fixed->stepMinor()));
        e.setAttribute("stepMajor", realText(fixed->stepMajor()));
        e.setAttribute("startAt", realText(fixed->startAt()));
    }
    e.setAttribute("inverted", flagText(engine->testAttribute(QwtScaleEngine::Inverted)));
    return e;
}

// Each direction's two switches become one number, which readGrid takes apart again; both
// directions share the same two pens.
QDomElement PlotWidget::writeGrid(QDomDocument& doc, const QwtPlotGrid& grid) const
{
    QDomElement e = doc.createElement("Grid");
    auto component = [&](int direction, bool major, bool minor) {
        QDomElement c = doc.createElement("Component");
        c.setAttribute("direction", QString::number(direction));
        // Major counts 2 and minor 1: 0 is no lines, 1 minor only, 2 major only, 3 both. Major on
        // with minor off gives 2 * 1 + 0 = 2.
        c.setAttribute("active", QString::number(2 * int(major) + int(minor)));
        e.appendChild(c);
    };
    // Direction 0 stands for the y switches and 1 for the x switches; readGrid must keep the same
    // pairing.
    component(0, grid.yEnabled(), grid.yMinEnabled());
    component(1, grid.xEnabled(), grid.xMinEnabled());
    QDomElement minor = doc.createElement("PenMinor");
    writePenAttributes(minor, grid.minorPen());
    e.appendChild(minor);
    QDomElement major = doc.createElement("PenMajor");
    writePenAttributes(major, grid.majorPen());
    e.appendChild(major);
    return e;
}

QDomElement PlotWidget::toXml()
{
    QwtPlot::updateAxes();  // bounds set since the last replot are written as set
    QDomDocument& doc = scratch();
    QDomElement root = freshScratchRoot(doc, "PlotWidget");
    root.setAttribute("type", m_plotType);

    QDomElement t = doc.createElement("Title");
    t.setAttribute("text", title().text());
    t.setAttribute("font", title().font().toString());
    root.appendChild(t);
    // Each element carries its axis id, so readAxis does not depend on this order.
    for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
        root.appendChild(writeAxis(doc, axis));
    QDomElement canvasElement = doc.createElement("Canvas");
    writeColorAttributes(canvasElement, canvasBackground().color());
    root.appendChild(canvasElement);
    // The curves kept unread go back to their places among the saved curves, as they were read.
    QList<UnreadElement> unread;
    // A kept element's position counts only among elements of its own tag, so other tags must stay
    // out of the curve count below.
    for (const UnreadElement& u : m_unread)
        if (u.element.tagName() == "PlotCurve")
            unread.append(u);
    int curveCount = 0, kept = 0;
    const auto writeKeptUpTo = [&](int position) {
        for (; kept < unread.size() && unread[kept].position <= position; ++kept, ++curveCount)
            root.appendChild(doc.importNode(unread[kept].element, true));
    };
    // Qwt lists the items by ascending z, and those of equal z in the order they were attached, so
    // the curves are saved in drawing order.
    for (QwtPlotItem* item : itemList()) {
        if (item->rtti() == QwtPlotItem::Rtti_PlotGrid) {
            root.appendChild(writeGrid(doc, *static_cast<QwtPlotGrid*>(item)));
        } else if (auto* c = dynamic_cast<PlotCurve*>(item)) {
            writeKeptUpTo(curveCount);
            // The import makes a deep copy that belongs to doc. Appending the curve's own element
            // instead would take it out of the tree it came from.
            root.appendChild(doc.importNode(c->toXml(false, nullptr), true));
            ++curveCount;
        }
    }
    // The open bound writes whatever is still kept, for instance when an unread curve was the last
    // one saved or when fewer live curves remain than before.
    writeKeptUpTo(std::numeric_limits<int>::max());
    for (const QString& name : m_takenOutFiles) {
        QDomElement taken = doc.createElement("TakenOutFile");
        taken.setAttribute("name", name);
        root.appendChild(taken);
    }
    QDomElement legendElement = doc.createElement("Legend");
    legendElement.setAttribute("position", QString::number(static_cast<int>(plotLayout()->legendPosition())));
    legendElement.setAttribute("ratio", realText(plotLayout()->legendRatio()));
    root.appendChild(legendElement);
    // The window's size in the window area, so that it opens again as the user left it (a pattern's
    // axis numbers need the room the user gave them).
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget())) {
        // The size is that of the frame around the plot, the same widget applySavedSize resizes. A
        // plot outside a window area writes no "Window" element.
        QDomElement window = doc.createElement("Window");
        window.setAttribute("width", QString::number(sub->width()));
        window.setAttribute("height", QString::number(sub->height()));
        root.appendChild(window);
    }
    return root;
}

// The order matters: readElements sets the plot type by which readCurves sorts the saved curves.
// The result is true even when curves were refused or kept unread.
bool PlotWidget::fromXml(const QDomElement& element)
{
    readElements(element);
    readCurves(element, true);
    return true;
}

// Splits the saved curves by whether the plot type accepts them, reports the refused ones one by
// one, and hands the rest to the handler. Without a handler nothing is reported or plotted.
void PlotWidget::readCurves(const QDomElement& element, bool keepUnreadCurves)
{
    QList<QDomElement> accepted, refused;
    for (QDomElement e = element.firstChildElement("PlotCurve"); !e.isNull(); e = e.nextSiblingElement("PlotCurve"))
        (acceptsCurveType(m_plotType, e.attribute("type", "")) ? accepted : refused).append(e);
    // A saved curve the window cannot show is told, never dropped without a word.
    if (m_handler)
        for (const QDomElement& e : refused)
            m_handler->reportCurvesOfOtherTypes(title().text(), m_plotType, {e});
    if (accepted.isEmpty() || !m_handler)
        return;
    // The positions count within accepted, not among all children. With three saved curves of
    // which the first is refused and the last cannot be read, the kept position is 1, not 2.
    if (keepUnreadCurves)
        keepUnread(accepted, m_handler->restoreCurves(accepted, this));
    else
        m_handler->plotCurves(nullptr, accepted, this, false);
    setAutoReplot(true);
    showTitleInWindow();
}

// Applies the children in document order; a missing element leaves that part of the window as it
// is. Curves are passed over here, since readCurves handles them.
void PlotWidget::readElements(const QDomElement& element)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == "Canvas") {
            setCanvasBackground(QBrush(readColorAttributes(e)));
        } else if (tag == "Axis") {
            readAxis(e);
        } else if (tag == "Grid") {
            readGrid(e);
        } else if (tag == "Title") {
            // Starts from the current title, so a missing text or font attribute keeps the present
            // one.
            QwtText t = title();
            t.setText(e.attribute("text", t.text()));
            if (e.hasAttribute("font"))
                t.setFont(fontFromString(e.attribute("font")));
            setPlotTitle(t, true);
            showTitleInWindow();
        } else if (tag == "Legend") {
            // The fallback is parsed like an attribute, hence the number as text. Text that does
            // not parse reads 0, which is Qwt's left position and so passes the range check.
            int position = intAttribute(e, "position", QString::number(int(plotLayout()->legendPosition())));
            // Qwt 6 has no external legend (4): such a legend goes to the right.
            if (position < QwtPlot::LeftLegend || position > QwtPlot::TopLegend)
                position = QwtPlot::RightLegend;
            const double ratio = realAttribute(e, "ratio", realText(plotLayout()->legendRatio()));
            // Inserting the legend the plot already has only moves it. For a ratio of 0 or below
            // Qwt picks its own default share.
            insertLegend(m_legend, static_cast<QwtPlot::LegendPosition>(position), ratio);
        } else if (tag == "TakenOutFile") {
            noteFileTakenOut(e.attribute("name"));
        } else if (tag == "Window") {
            // A size no screen shows (a damaged or hostile file) is passed over.
            const QSize size(intAttribute(e, "width", "0"), intAttribute(e, "height", "0"));
            // Both limits are inclusive: 50 and 16384 pass, 49 does not. A missing or unparsable
            // side reads 0 and fails here.
            if (size.width() >= kSavedSizeMinimum && size.height() >= kSavedSizeMinimum &&
                size.width() <= kSavedSizeMaximum && size.height() <= kSavedSizeMaximum) {
                // The size is remembered even if the window has no frame yet; applySavedSize then
                // does nothing and can be called again later.
                m_savedSize = size;
                applySavedSize();
            }
        }
    }
    // Set after the children, so they are all applied under the previous type. Without a type
    // attribute the current type is normalized and kept.
    m_plotType = PlotCurve::normalizedType(element.attribute("type", m_plotType));
}

void PlotWidget::applySavedSize()
{
    // The remembered size is not cleared, so each later call brings the frame back to it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && m_savedSize.isValid())
        sub->resize(m_savedSize);
}

// Restores one axis. Each missing attribute falls back to the axis's present value, which is read
// before the new range is applied.
void PlotWidget::readAxis(const QDomElement& e)
{
    // A missing or unparsable id reads 0 and therefore means the left axis.
    const int id = intAttribute(e, "id", "0");
    if (id < 0 || id >= QwtPlot::axisCnt)
        return;  // no such axis: nothing to apply it to
    const QString unit = e.attribute("unit", "");
    UnitScaleDraw* draw = nullptr;
    if (!unit.isEmpty()) {
        // The plot takes ownership of the new draw and deletes the one it replaces, so no pointer
        // to the old draw may be kept across this call.
        draw = new UnitScaleDraw(unit);
        draw->setAppendUnit(intAttribute(e, "appendUnit", "1") != 0);
        draw->setTickUnit(intAttribute(e, "tickUnit", "0") != 0);
        setAxisScaleDraw(id, draw);
        m_picker->UpdateAxisProperties();
    }
    QwtText axisText = axisTitle(id);
    // A font attribute that is present but malformed gives the default font, not the axis's
    // current one.
    const QFont titleFont = e.hasAttribute("fontLabel") ? fontFromString(e.attribute("fontLabel")) : axisText.font();
    const QFont numeralFont = e.hasAttribute("fontNumeral") ? fontFromString(e.attribute("fontNumeral")) : axisFont(id);
    // This refers to the plot's live division, so the fallback bounds are taken here, before
    // setAxisScale and updateAxes below change it.
    const QwtScaleDiv& div = axisScaleDiv(id);
    const double minimum = realAttribute(e, "minimum", realText(div.lowerBound()));
    const double maximum = realAttribute(e, "maximum", realText(div.upperBound()));
    QString text = e.attribute("text", axisText.text());
    if (draw && draw->appendUnit())
        text = draw->titleWithUnit(text);
    axisText.setText(text, QwtText::PlainText);  // a title is drawn as typed, "<b>" and all
    axisText.setFont(titleFont);

    auto* engine = dynamic_cast<FixedScaleEngine*>(axisScaleEngine(id));
    // Only an axis saved with a fixed-step engine carries "useFixedStep"; for it the engine is
    // created if the axis has another kind. The plot owns the new engine and deletes the old.
    if (!engine && e.hasAttribute("useFixedStep")) {
        engine = new FixedScaleEngine;
        setAxisScaleEngine(id, engine);
    }
    if (engine) {
        // The flag is taken as saved first and checked once the steps are known: stepMinor 0.5
        // with stepMajor 0 ends with fixed steps off, as both must be above 0.
        engine->setUseFixedStep(intAttribute(e, "useFixedStep", flagText(engine->useFixedStep())) != 0);
        engine->setSteps(realAttribute(e, "stepMinor", realText(engine->stepMinor())),
                         realAttribute(e, "stepMajor", realText(engine->stepMajor())),
                         realAttribute(e, "startAt", realText(engine->startAt())));
        // A step of 0 or below (or no number) numbers no tick: such an axis keeps its own division.
        if (!(engine->stepMinor() > 0 && engine->stepMajor() > 0))
            engine->setUseFixedStep(false);
        engine->setAttribute(
            QwtScaleEngine::Inverted,
            intAttribute(e, "inverted", flagText(engine->testAttribute(QwtScaleEngine::Inverted))) != 0);
    }
    setAxisTitle(id, axisText);
    setAxisFont(id, numeralFont);
    // A fixed range switches off autoscaling for this axis; the step of 0 leaves the choice of
    // step to the engine.
    setAxisScale(id, minimum, maximum, 0);
    // setAxisScale only notes the range; this call computes the division from it. The qualifier is
    // needed because PlotWidget declares an updateAxes of its own.
    QwtPlot::updateAxes();
    if (!unit.isEmpty())
        enableAxis(id, intAttribute(e, "enabled", "1") != 0);
}

// Changes the existing grid, or creates one if the plot has none. Directions and pens that the
// element does not mention stay as they are.
void PlotWidget::readGrid(const QDomElement& e)
{
    QwtPlotGrid* g = grid();
    if (!g)
        g = createGrid();
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == "Component") {
            const int direction = intAttribute(c, "direction", "1");
            const int active = intAttribute(c, "active", "3");
            // Undoes the sum made in writeGrid: 2 gives major without minor, 1 the reverse, 0
            // neither. A missing value reads 3, and that or any other number switches both on.
            const bool major = active != 0 && active != 1, minor = active != 0 && active != 2;
            if (direction == 0) {
                g->enableY(major);
                g->enableYMin(minor);
            } else {
                g->enableX(major);
                g->enableXMin(minor);
            }
        } else if (c.tagName() == "PenMajor") {
            // Works on a copy of the current pen, so a width or style missing from the element
            // survives.
            QPen p = g->majorPen();
            readPenAttributes(c, p);
            g->setMajorPen(p);
        } else if (c.tagName() == "PenMinor") {
            QPen p = g->minorPen();
            readPenAttributes(c, p);
            g->setMinorPen(p);
        }
    }
}

}  // namespace zoral::plot
