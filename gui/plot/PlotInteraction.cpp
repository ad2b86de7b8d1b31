// PlotInteraction.cpp — how a plot window answers the user: presses and double-clicks on canvas,
// title, axes and legend, curve picking and selection, the context menus, the keys and the slots
// behind the menu actions.
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_directpainter.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text_label.h>
#include <QAction>
#include <QChildEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUndoStack>
#include <cmath>

#include "ExportSVG.h"
#include "PlotCommands.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "PropertyPageAxis.h"
#include "PropertyPageCanvas.h"
#include "PropertyPageCurve.h"
#include "PropertyPageLegend.h"
#include "SaveBitmap.h"

namespace zoral::plot {

namespace {
// Turns mouse, key and menu input on a plot window into selection changes, property pages and
// undoable commands. eventFilter routes presses and double-clicks by the widget they hit. Canvas
// presses go through curveAt and closestPoint to the curve under the mouse and change m_selection,
// which the curve actions then work on. The context menus share m_menu, refilled for each popup,
// while m_axisUnderMenu and m_legendHitCurve remember what was clicked for the action that
// follows. Dashed lines mark the selected curves and have to be kept in step with the list.
constexpr double kPickTolerance = 10.0;
// Pixel mapping leaves distances a rounding error off: one that far from the tolerance is on it.
constexpr double kRounding = 1e-9;
}  // namespace

// One function shared by all plot windows, empty until someone assigns to the returned reference.
// It has to be set before createActions runs, which disables the view and export actions when it
// finds it empty.
std::function<void(PlotWidget*, const QList<PlotCurve*>&, bool)>& PlotWidget::dataExporter()
{
    static std::function<void(PlotWidget*, const QList<PlotCurve*>&, bool)> exporter;
    return exporter;
}

void PlotWidget::createActions()
{
    m_menu = new QMenu(this);
    struct Entry {
        const char* text;
        const char* icon;
        void (PlotWidget::*slot)();
    };
    const Entry entries[] = {
        {"Properties", "properties-curve", &PlotWidget::action_curves_Properties},
        {"Hide", "curves-hidethis", &PlotWidget::action_curves_Hide},
        {"Show all", "curves-showall", &PlotWidget::action_curves_ShowAll},
        {"Cut", "edit-cut", &PlotWidget::action_curves_Cut},
        {"Copy", "edit-copy", &PlotWidget::action_curves_Copy},
        {"Paste", "editpaste", &PlotWidget::action_curves_Paste},
        {"Delete", "curve-delete", &PlotWidget::action_curves_Delete},
        {"View and export selected curve(s)...", "curve-export-to-file",
         &PlotWidget::action_curves_ExportSelectedToFile},
        {"Quick view data for curve(s)...", "view-document-1", &PlotWidget::action_curves_PreviewCurveData},
        {"View and export curve data...", "curve-export-to-file", &PlotWidget::action_curves_ExportAllToFile},
        {"Edit properties for...", "properties-curve", &PlotWidget::action_curve_PropertiesFromLegend},
        {"Canvas Properties", "properties-canvas", &PlotWidget::action_canvas_Properties},
        {"Print plot ...", "plot-print", &PlotWidget::action_print_Plot},
        {"Save Bitmap ...", "filesave", &PlotWidget::action_save_Bitmap},
        {"Export SVG ...", "filesave", &PlotWidget::action_export_SVG},
        {"Axis Properties", "properties-axis", &PlotWidget::action_axis_Properties},
        {"Title Properties", "properties-title", &PlotWidget::action_title_Properties},
        {"Legend Properties", "properties-legend", &PlotWidget::action_legend_Properties},
    };
    for (const Entry& e : entries) {
        auto* a = new QAction(QIcon(QString(":/plotIcons/Resources/%1.png").arg(e.icon)), tr(e.text), this);
        connect(a, &QAction::triggered, this, e.slot);
        // The key is the untranslated text, so lookups by English text work in any language and
        // survive a later setText.
        m_actions.insert(e.text, a);
    }
    // The texts must match the table above exactly, since value() gives a null pointer for an
    // unknown key. An action named in several groups is one shared object: enabling Paste for one
    // menu enables it for the other.
    const auto group = [this](std::initializer_list<const char*> texts) {
        QList<QAction*> list;
        for (const char* t : texts)
            list.append(m_actions.value(t));
        return list;
    };
    // The order matters: canvasPress passes separator positions that count into this list and the
    // next.
    m_curveGroup = group({"Properties", "Hide", "Show all", "View and export selected curve(s)...",
                          "Quick view data for curve(s)...", "Cut", "Copy", "Paste", "Delete"});
    m_canvasGroup = group({"Canvas Properties", "Paste", "Show all", "View and export curve data...",
                           "Quick view data for curve(s)...", "Print plot ...", "Save Bitmap ...", "Export SVG ..."});
    m_axisGroup = group({"Axis Properties"});
    m_titleGroup = group({"Title Properties"});
    // eventFilter picks these two by index, the properties first and "Show all" second.
    m_legendGroup = group({"Legend Properties", "Show all"});
    m_legendCurveAction = m_actions.value("Edit properties for...");
    if (!dataExporter())
        for (const char* t : {"View and export selected curve(s)...", "Quick view data for curve(s)...",
                              "View and export curve data..."})
            m_actions.value(t)->setEnabled(false);
}

namespace {
// The property pages are shown beside the window and go when they are closed.
void showPage(QDialog* page)
{
    // show() returns at once, so the page has to end its own life: callers pass a new one and keep
    // no pointer to it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}
}  // namespace

QAction* PlotWidget::action(const QString& text) const { return m_actions.value(text); }

// Works on the shared actions themselves, so the change shows in each menu that lists them. The
// property, print and save actions stay as they are.
void PlotWidget::disableCurveActions()
{
    for (const char* t : {"Hide", "Show all", "Cut", "Copy", "Paste", "Delete", "View and export selected curve(s)...",
                          "Quick view data for curve(s)...", "View and export curve data..."})
        m_actions.value(t)->setEnabled(false);
}

// Presses on canvas, title, axes and legend are consumed by returning true, so those widgets never
// see them. Double-clicks are answered here and passed on with false. Other event types go
// straight to QwtPlot.
bool PlotWidget::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Legend entries come and go with the curves, so each gets the filter as it is added. The
    // child may still be under construction at this moment, so nothing beyond QObject is used.
    if (type == QEvent::ChildAdded && object == m_legend->contentsWidget()) {
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        return QwtPlot::eventFilter(object, event);
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QwtPlot::eventFilter(object, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool press = type == QEvent::MouseButtonPress;
    const bool leftDouble = !press && mouse->button() == Qt::LeftButton;
    if (auto* entry = qobject_cast<QwtLegendLabel*>(object); entry && entry->parent() == m_legend->contentsWidget()) {
        // A legend entry: its right presses go on to the legend, and so does a double-click on a
        // read-only entry. One that takes left presses keeps its double-click: it is answered here
        // and then left to the entry, whose two toggles keep the curve as it was.
        if (leftDouble && entry->itemMode() != QwtLegendData::ReadOnly)
            legendDoubleClick(m_legend->mapFromGlobal(mouse->globalPos()));
        return false;
    }
    if (object == canvas()) {
        if (press) {
            canvasPress(mouse);
            return true;
        }
        // The first press of a double-click has already been through canvasPress, so the selection
        // holds the curve just picked. A double-click on an empty spot without Ctrl finds the
        // selection cleared and opens nothing.
        if (leftDouble && !m_selection.isEmpty())
            openCurvePage(m_selection);
        return false;
    }
    if (object == titleLabel()) {
        if (press) {
            if (mouse->button() == Qt::RightButton)
                popup(m_titleGroup, {});
            return true;
        }
        if (leftDouble)
            action_title_Properties();
        return false;
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (object != axisWidget(axis))
            continue;
        if (press) {
            if (mouse->button() == Qt::RightButton) {
                // A menu action carries no argument, so the axis is remembered here for
                // action_axis_Properties.
                m_axisUnderMenu = axisWidget(axis);
                popup(m_axisGroup, {});
            }
            return true;
        }
        if (leftDouble)
            openAxisPage(axisWidget(axis));
        return false;
    }
    if (object == m_legend) {
        if (press) {
            if (mouse->button() == Qt::RightButton) {
                // Has to come before the menu is filled, because it sets m_legendHitCurve, which
                // decides whether the curve entry is offered.
                hitLegend(mouse->pos());
                m_menu->clear();
                if (m_legendHitCurve) {
                    m_legendCurveAction->setText(tr("Properties for ") + m_legendHitCurve->title().text());
                    m_menu->addAction(m_legendCurveAction);
                    m_menu->addSeparator();
                }
                m_menu->addAction(m_legendGroup.at(0));
                m_menu->addSeparator();
                m_menu->addAction(m_legendGroup.at(1));
                m_menu->popup(QCursor::pos());
            }
            return true;
        }
        if (leftDouble)
            legendDoubleClick(mouse->pos());
        return false;
    }
    return QwtPlot::eventFilter(object, event);
}

// Expects legend coordinates; a position taken on an entry has to be mapped first, as eventFilter
// does. A hit on a curve's entry opens that curve's page, any other spot the legend's page.
void PlotWidget::legendDoubleClick(const QPoint& legendPosition)
{
    hitLegend(legendPosition);
    if (m_legendHitCurve)
        m_legendCurveAction->trigger();
    else
        action_legend_Properties();
}

// The dashes come off before the list is emptied, since the list tells which curves carry them.
// The callers do the replot.
void PlotWidget::clearSelection()
{
    for (PlotCurve* c : m_selection)
        c->setDashed(false);
    m_selection.clear();
}

void PlotWidget::markSelection()
{
    for (PlotCurve* c : m_selection)
        c->setDashed(true);
}

void PlotWidget::canvasPress(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The comparison is exact: Ctrl alone extends the selection, while Ctrl+Shift clears it
        // like a plain click.
        if (event->modifiers() != Qt::ControlModifier)
            clearSelection();
        int index = -1;
        PlotCurve* curve = curveAt(event->pos(), &index);
        if (curve) {
            // Reached only with Ctrl held, as a plain click has just emptied the list. Ctrl+click
            // thus toggles one curve and leaves the others alone.
            if (m_selection.contains(curve)) {
                m_selection.removeAll(curve);
                curve->setDashed(false);
            } else {
                m_selection.append(curve);
                markSelection();
            }
        }
        replot();
        // Has to follow the replot, which would paint over the enlarged symbol. The index is -1
        // when the line was hit away from its points.
        if (curve && index >= 0)
            flashPoint(curve, index);
    } else if (event->button() == Qt::RightButton) {
        PlotCurve* curve = curveAt(event->pos());
        // A right press on a selected curve keeps the whole selection, so the menu acts on all of
        // it. On another curve it selects that one alone, and on an empty spot it clears the
        // selection and shows the canvas menu.
        if (!curve || !m_selection.contains(curve)) {
            clearSelection();
            if (!curve) {
                replot();
                // Asked at each popup, because the clipboard can change at any time.
                m_actions.value("Paste")->setEnabled(PlotHandler::clipboardHasCurves());
                // Separators go before "Paste", "View and export curve data..." and "Print plot
                // ...".
                popup(m_canvasGroup, {1, 3, 5});
                return;
            }
            m_selection.append(curve);
            markSelection();
            replot();
        }
        m_actions.value("Paste")->setEnabled(PlotHandler::clipboardHasCurves());
        // Separators go before "View and export selected curve(s)...", "Cut" and "Delete"; a
        // change to the order of m_curveGroup has to be carried over here.
        popup(m_curveGroup, {3, 5, 8});
    }
}

// Draws one point enlarged and brighter straight onto the canvas: a symbol of 10 by 10 pixels is
// drawn as 12 by 12. The curve gets an equal copy of its old symbol back, so the next replot shows
// it as before.
void PlotWidget::flashPoint(PlotCurve* curve, int index)
{
    const QwtSymbol* own = curve->symbol();
    if (!own)
        return;  // a curve without symbols has no point to enlarge
    auto* big = new QwtSymbol(own->style(), own->brush(), own->pen(), own->size());
    big->setSize(int(std::lround(own->size().width() * 1.2)), int(std::lround(own->size().height() * 1.2)));
    big->setBrush(QBrush(own->brush().color().lighter(150)));
    auto* kept = new QwtSymbol(own->style(), own->brush(), own->pen(), own->size());
    const bool autoReplotWas = autoReplot();
    // setSymbol reports a changed item, and with auto replot on that would redraw the whole plot,
    // wiping out the single enlarged point.
    setAutoReplot(false);
    curve->setSymbol(big);  // frees the curve's own symbol: its copy goes back below
    QwtPlotDirectPainter painter;
    painter.drawSeries(curve, index, index);
    curve->setSymbol(kept);
    setAutoReplot(autoReplotWas);
}

// Gives two separate results: distance is how far the mouse is from the curve's line in pixels,
// and the return value is a sample within the tolerance, or -1. A curve can be close while no
// sample is. An empty curve returns -1 and leaves distance untouched.
int PlotWidget::closestPoint(const PlotCurve& curve, const QPoint& position, double tolerance, double& distance) const
{
    const std::size_t n = curve.dataSize();
    if (n == 0)
        return -1;
    // Distances are measured in pixels, since the two axes may have quite different scales and
    // units.
    const QwtScaleMap xMap = canvasMap(curve.xAxis()), yMap = canvasMap(curve.yAxis());
    QVector<QPointF> p(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF s = curve.sample(i);
        p[int(i)] = QPointF(xMap.transform(s.x()), yMap.transform(s.y()));
    }
    const double px = position.x(), py = position.y();
    double best = 1e10;
    int index = -1;
    const auto near = [&](const QPointF& q) { return std::hypot(q.x() - px, q.y() - py) < tolerance; };
    for (int i = 0; i + 1 < p.size(); ++i) {
        const double x1 = p[i].x(), y1 = p[i].y(), x2 = p[i + 1].x(), y2 = p[i + 1].y();
        // Skipping these also keeps the segment length, the divisor below, above zero.
        if (std::lround(x1) == std::lround(x2) && std::lround(y1) == std::lround(y2))
            continue;  // both ends on one pixel
        // The distance below is to the endless line, so the segment's box, widened by the
        // tolerance, has to hold the mouse first. For a segment from (0,0) to (100,0) and a
        // tolerance of 10, a mouse at (300,0) has line distance 0 but is dropped, as 300 is above
        // 110. At (50,6) it passes, and the distance is 600 / 100 = 6.
        if (px < std::min(x1, x2) - tolerance || px > std::max(x1, x2) + tolerance ||
            py < std::min(y1, y2) - tolerance || py > std::max(y1, y2) + tolerance)
            continue;
        // The distance to the line through both points, taken from the first point so that large
        // pixel coordinates do not cancel.
        const double r = std::fabs((x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)) / std::hypot(x2 - x1, y2 - y1);
        // Of equally close segments the first one wins. Its first end is tried before its second,
        // so a sample is named only if it is itself within the tolerance.
        if (r < best) {
            best = r;
            if (near(p[i]))
                index = i;
            else if (near(p[i + 1]))
                index = i + 1;
        }
    }
    // A single sample forms no segment, so the distance to the point itself counts.
    if (p.size() == 1) {
        const double w = std::hypot(p[0].x() - px, p[0].y() - py);
        if (w < best) {
            best = w;
            if (w < tolerance)
                index = 0;
        }
    }
    // Still 1e10 if no segment was in reach, which curveAt turns down as too far.
    distance = best;
    return index;
}

// Finds the visible curve nearest to the position, or null if none is within kPickTolerance
// pixels. The index is optional for the caller and may be -1 even when a curve is returned.
PlotCurve* PlotWidget::curveAt(const QPoint& position, int* index) const
{
    PlotCurve* candidate = nullptr;
    int candidateIndex = -1;
    double best = 1e11;
    for (PlotCurve* c : curves()) {
        // Reset for each curve, since closestPoint does not write it for an empty one. The value
        // then equals the starting best, and the strict comparison keeps an empty curve from
        // becoming the candidate.
        double d = 1e11;
        const int i = closestPoint(*c, position, kPickTolerance, d);
        if (c->isVisible() && d < best) {
            best = d;
            candidate = c;
            candidateIndex = i;
        }
    }
    // The tolerance itself is a miss: 9.99 pixels is a hit and 10 is not. A distance of 10 -
    // 1e-10, off by rounding alone, counts as 10 and misses too.
    if (!candidate || best >= kPickTolerance - kRounding)
        return nullptr;
    if (index)
        *index = candidateIndex;
    return candidate;
}

// Both members are cleared first, so a spot beside the entries leaves them null and the callers
// treat it as the legend's background.
void PlotWidget::hitLegend(const QPoint& legendPosition)
{
    m_legendHitItem = nullptr;
    m_legendHitCurve = nullptr;
    auto* label = qobject_cast<QwtLegendLabel*>(m_legend->childAt(legendPosition));
    if (!label)
        return;
    m_legendHitItem = label;
    // The curve is found by asking the legend for each curve's widget and comparing it with the
    // label that was hit.
    for (PlotCurve* c : curves())
        if (m_legend->legendWidget(itemToInfo(c)) == label) {
            m_legendHitCurve = c;
            break;
        }
}

void PlotWidget::popup(const QList<QAction*>& group, const QList<int>& separatorsBefore)
{
    // clear() deletes the separators, which the menu owns, but not the actions, which belong to
    // the plot widget and are used again.
    m_menu->clear();
    for (int i = 0; i < group.size(); ++i) {
        if (separatorsBefore.contains(i))
            m_menu->addSeparator();
        m_menu->addAction(group.at(i));
    }
    // popup() returns at once; the chosen action runs later, from the event loop.
    m_menu->popup(QCursor::pos());
}

void PlotWidget::keyPressEvent(QKeyEvent* event)
{
    // Exact again: Ctrl+Shift+Z does nothing. Delete and Backspace ignore the modifiers.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Z:
        if (ctrl)
            action_Undo();
        break;
    case Qt::Key_Y:
        if (ctrl)
            action_Redo();
        break;
    case Qt::Key_X:
        if (ctrl)
            action_curves_Cut();
        break;
    case Qt::Key_V:
        if (ctrl)
            action_curves_Paste();
        break;
    case Qt::Key_C:
        if (ctrl)
            action_curves_Copy();
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        action_curves_Delete();
        break;
    default:
        break;
    }
    event->accept();  // no key goes on to the window area
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// Without a handler or an undo stack, or with nothing to undo, the key does nothing; redo follows
// the same pattern.
void PlotWidget::action_Undo()
{
    if (m_handler && m_handler->undoStack() && m_handler->undoStack()->canUndo())
        m_handler->undoStack()->undo();
}

void PlotWidget::action_Redo()
{
    if (m_handler && m_handler->undoStack() && m_handler->undoStack()->canRedo())
        m_handler->undoStack()->redo();
}

void PlotWidget::openCurvePage(const QList<PlotCurve*>& list) { showPage(new PropertyPageCurve(this, list)); }

void PlotWidget::action_curves_Properties() { openCurvePage(QList<PlotCurve*>(m_selection)); }

// Hides the curves directly, without an undo command.
void PlotWidget::action_curves_Hide()
{
    for (PlotCurve* c : m_selection) {
        c->setVisible(false);
        // The legend entry's check state is set along with the visibility; the cast gives null for
        // a curve without such an entry.
        if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(c))))
            label->setChecked(false);
    }
    // Hidden curves cannot be picked by curveAt, so they do not stay selected.
    clearSelection();
    replot();
}

void PlotWidget::action_curves_Copy()
{
    const QList<PlotCurve*> kept = m_selection;
    // The dashes come off while the command runs and go back on after it, so copying sees the
    // curves in their normal style.
    for (PlotCurve* c : kept)
        c->setDashed(false);
    // Run directly on a temporary and not pushed, so copying leaves no undo step.
    CommandCurveCopy(this, kept).redo();
    markSelection();
    replot();
}

void PlotWidget::action_curves_Paste()
{
    // Without a handler the list is simply empty.
    const QList<QDomElement> elements = m_handler ? m_handler->pastedCurveElements() : QList<QDomElement>();
    auto* command = new CommandCurvePaste(this, elements);
    for (PlotCurve* c : m_selection)
        c->setDashed(false);
    pushPlotCommand(this, command);
}

void PlotWidget::action_curves_Cut()
{
    if (m_selection.isEmpty())
        return;  // no step that could do nothing
    // The command takes the selection first; the dashes then come off before it is pushed.
    auto* command = new CommandCurveCut(this, m_selection);
    for (PlotCurve* c : m_selection)
        c->setDashed(false);
    pushPlotCommand(this, command);
}

void PlotWidget::action_curves_Delete()
{
    if (m_selection.isEmpty())
        return;  // no step that could do nothing
    auto* command = new CommandCurveDelete(this, m_selection);
    for (PlotCurve* c : m_selection)
        c->setDashed(false);
    pushPlotCommand(this, command);
}

void PlotWidget::action_curves_ExportSelectedToFile()
{
    // The last argument tells viewing with export (false) from the quick view (true).
    if (!m_selection.isEmpty() && dataExporter())
        dataExporter()(this, m_selection, false);
}

void PlotWidget::action_curves_PreviewCurveData()
{
    // This action sits in both menus: the canvas menu opens with the selection cleared, and then
    // all curves are shown.
    const QList<PlotCurve*> list = m_selection.isEmpty() ? curves() : m_selection;
    if (!list.isEmpty() && dataExporter())
        dataExporter()(this, list, true);
}

void PlotWidget::action_curves_ExportAllToFile()
{
    const QList<PlotCurve*> list = curves();
    if (!list.isEmpty() && dataExporter())
        dataExporter()(this, list, false);
}

void PlotWidget::action_curve_PropertiesFromLegend()
{
    // Set by the last hitLegend call; null if that hit no curve's entry.
    if (m_legendHitCurve)
        openCurvePage({m_legendHitCurve});
}

void PlotWidget::action_canvas_Properties()
{
    if (!grid())
        return;  // a window without a grid has nothing to edit: the page would close at once
    showPage(new PropertyPageCanvas(this));
}

int PlotWidget::axisIdOf(const QWidget* widget) const
{
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        if (axisWidget(axis) == widget)
            return axis;
    // One past the last axis means the widget is none of this plot's axes.
    return QwtPlot::axisCnt;
}

void PlotWidget::openAxisPage(QwtScaleWidget* widget)
{
    showPage(new PropertyPageAxis(this, widget, axisIdOf(widget)));
}

void PlotWidget::action_axis_Properties()
{
    if (!m_axisUnderMenu)
        return;
    QwtScaleWidget* widget = m_axisUnderMenu;
    // Taken and cleared, so one right press on an axis serves one run of the action.
    m_axisUnderMenu = nullptr;
    openAxisPage(widget);
}

// Brings the label's text and font in line with the plot title when their fonts differ, so the
// title page starts from matching values.
void PlotWidget::prepareTitle()
{
    QwtText t = title();
    if (t.font() != titleLabel()->text().font()) {
        titleLabel()->setText(t);
        setTitle(t);
        titleLabel()->setFont(t.font());
    }
}

void PlotWidget::action_title_Properties()
{
    prepareTitle();
    showPage(new PropertyPageTitle(this));
}

void PlotWidget::action_legend_Properties() { showPage(new PropertyPageLegend(this)); }

void PlotWidget::action_print_Plot() { printPlot(); }

void PlotWidget::action_save_Bitmap()
{
    // exec() blocks until the dialog is closed, so it can live on the stack, unlike the pages
    // given to showPage. The height goes before the width.
    SaveBitmap dialog(this, height(), width());
    dialog.exec();
}

void PlotWidget::action_export_SVG()
{
    ExportSVG dialog(this, height(), width());
    dialog.exec();
}

}  // namespace zoral::plot
