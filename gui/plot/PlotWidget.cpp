// PlotWidget.cpp — construction, set-up, title, accepted curve types and axis management of a
// curve plot window.
#include "PlotWidget.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_renderer.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "FixedScaleEngine.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "PlotViewer.h"
#include "UnitPlotPicker.h"
#include "UnitScaleDraw.h"

namespace zoral::plot {

namespace {
// For the loops that must reach the widget of each axis, enabled or not.
const int kAxes[] = {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop};
}

// The handler may be null; the plot then has no parent, and printing and dropping do nothing. The
// legend is created here but inserted only by configure().
PlotWidget::PlotWidget(PlotHandler* handler)
    : QwtPlot(handler ? handler->viewer() : nullptr), m_handler(handler), m_legend(new QwtLegend)
{
    initPlotIcons();
    canvas()->setToolTip(tr("Right-click for options."));
    titleLabel()->setToolTip(tr("Double-click for properties."));
    for (int axis : kAxes)
        axisWidget(axis)->setToolTip(tr("Double-click for properties.") + "\n" + tr("Right-click for more options."));
    setFocusPolicy(Qt::StrongFocus);

    // The label's font is written into the text itself, so that the title keeps it when it is
    // copied and set again.
    QwtText t = titleLabel()->text();
    t.setFont(titleLabel()->font());
    titleLabel()->setText(t);
    setTitle(t);
    titleLabel()->setFont(t.font());

    m_legend->setFrameStyle(QFrame::Box | QFrame::Sunken);
    connect(m_legend, &QwtLegend::checked, this, &PlotWidget::legendChecked);
    plotLayout()->setAlignCanvasToScales(true);
    resetScratchDocument();
    setAcceptDrops(true);
    setMinimumSize(400, 300);

    m_picker = new UnitPlotPicker(canvas());
    m_picker->setStateMachine(new QwtPickerClickPointMachine);
    m_picker->setMousePattern(QwtEventPattern::MouseSelect2, Qt::RightButton);
    m_picker->UpdateAxisProperties();

    createActions();
    // Mouse events on these parts go to the child widgets, not to the plot, so the window watches
    // each of them through its event filter.
    canvas()->installEventFilter(this);
    titleLabel()->installEventFilter(this);
    for (int axis : kAxes)
        axisWidget(axis)->installEventFilter(this);
    m_legend->installEventFilter(this);
    // A checkable entry takes the left presses it is given, a double-click's too, so the legend
    // never hears of them: the entries are watched one by one as the legend makes them.
    m_legend->contentsWidget()->installEventFilter(this);
}

// A window destroyed without configure() having run still holds its legend without a parent.
PlotWidget::~PlotWidget()
{
    if (!m_legend->parent())  // never inserted: the plot does not own it
        delete m_legend;
}

// The plot takes over the grid when it is attached. Pens of width 0 are cosmetic: one pixel wide
// at any scale.
QwtPlotGrid* PlotWidget::createGrid()
{
    auto* grid = new QwtPlotGrid;
    grid->enableXMin(true);
    grid->enableYMin(true);
    QPen major(QColor(Qt::lightGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QPen minor(QColor(Qt::gray), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    grid->setMajorPen(major);
    grid->setMinorPen(minor);
    grid->attach(this);
    return grid;
}

// Applies title, legend, grid and axes to a new window. Each call attaches a further grid, and
// axes missing from the setup keep their state.
void PlotWidget::configure(const PlotSetup& setup)
{
    // Held off while the axes are half set up. Turning it on again at the end does not draw by
    // itself.
    setAutoReplot(false);
    setTitleText(setup.title, false);
    setWindowTitle(title().text());
    setCanvasBackground(QBrush(Qt::white));
    m_plotType = setup.type;
    insertLegend(m_legend, QwtPlot::RightLegend, 0.2);
    createGrid();
    for (auto it = setup.axes.cbegin(); it != setup.axes.cend(); ++it) {
        // Created before the title because it also composes the title text with the unit. The plot
        // owns it once it is set, as it does the scale engine below.
        auto* draw = new UnitScaleDraw(it->unit);
        setAxisScaleDraw(it.key(), draw);
        enableAxis(it.key(), true);
        // Starts from the present title so that its font and colour survive; only the text is
        // replaced.
        QwtText axisText = axisTitle(it.key());
        axisText.setText(draw->titleWithUnit(it->title), QwtText::PlainText);  // drawn as typed
        setAxisTitle(it.key(), axisText);
        setAxisScaleEngine(it.key(), new FixedScaleEngine(it->stepMinor, it->stepMajor, 0.0));
    }
    setAutoReplot(true);
    // Called again because the constructor's call saw the axes before their unit scale draws were
    // set.
    m_picker->UpdateAxisProperties();
}

// The signal must go out before the title is replaced, as the old text is read from the plot. Both
// texts pass through shownTitle(), so a remark about unread data stays in the window title.
void PlotWidget::setPlotTitle(const QwtText& newTitle, bool announce)
{
    if (announce)
        emit plotTitleChanging(this, shownTitle(title().text()), shownTitle(newTitle.text()));
    titleLabel()->setText(newTitle);
    setTitle(newTitle);
    titleLabel()->setFont(newTitle.font());
}

void PlotWidget::showTitleInWindow()
{
    const QString old = windowTitle();
    const QString shown = shownTitle(title().text());
    // Set directly as well, so that a window without a connected area still shows the right title.
    setWindowTitle(shown);
    emit plotTitleChanging(this, old, shown);  // the area puts the window's number back
}

// Adds the remark to the window title only; the plot's own title stays as it is. "Gain" with one
// unread curve gives "Gain [data of 1 curve not read]". A count of 0 with elements still kept
// stands for a colour plot.
QString PlotWidget::shownTitle(const QString& plotTitle) const
{
    if (m_unread.isEmpty())
        return plotTitle;
    const int n = unreadCurveCount();
    return plotTitle + " " +
           (n == 0   ? tr("[data not read]")
            : n == 1 ? tr("[data of 1 curve not read]")
                     : tr("[data of %1 curves not read]").arg(n));
}

// The returned elements share their nodes with the kept ones, so a change made through them
// changes what the window keeps.
QList<QDomElement> PlotWidget::unreadElements(const QString& tag) const
{
    QList<QDomElement> elements;
    for (const UnreadElement& u : m_unread)
        if (u.element.tagName() == tag)
            elements.append(u.element);
    return elements;
}

// Keeps copies of the saved elements whose data could not be read, together with their places in
// the saved list. Positions outside that list are skipped. Calls add up: the note and title count
// everything kept so far.
void PlotWidget::keepUnread(const QList<QDomElement>& saved, const QList<int>& positions)
{
    if (positions.isEmpty())
        return;
    if (m_unreadDocument.isNull())
        m_unreadDocument = QDomDocument("unread");
    // The deep import makes the copy independent of the document the element was read from.
    for (int position : positions)
        if (position >= 0 && position < saved.size())
            m_unread.append({position, m_unreadDocument.importNode(saved[position], true).toElement()});
    // Made once and then owned by the plot; later calls only change its text.
    if (!m_unreadNote) {
        m_unreadNote = new QwtPlotTextLabel;
        m_unreadNote->setZ(100);  // over the grid and the curves
        m_unreadNote->attach(this);
    }
    const int n = unreadCurveCount();
    // Short lines: the note stays whole in a small window.
    const QString what = n == 0   ? tr("The data of this saved colour plot could not be read.\n"
                                         "The window keeps it as it was saved;\nit is shown when the project is "
                                         "opened\nagain with its data readable.")
                         : n == 1 ? tr("The data of 1 saved curve could not be read.\n"
                                       "The window keeps it as it was saved;\nit is shown when the project is "
                                       "opened\nagain with its data readable.")
                                  : tr("The data of %1 saved curves could not be read.\n"
                                       "The window keeps them as they were saved;\nthey are shown when the "
                                       "project is opened\nagain with their data readable.")
                                        .arg(n);
    QwtText note(what);
    note.setRenderFlags(Qt::AlignCenter);
    note.setColor(QColor(Qt::darkRed));
    note.setBackgroundBrush(QBrush(QColor(255, 255, 255, 220)));
    m_unreadNote->setText(note);
    // Comes after the elements are stored, because shownTitle() looks at them.
    showTitleInWindow();
}

// Replaces only the string and keeps the label's font and other attributes. With AutoText a title
// containing markup is drawn as rich text, unlike the axis titles in configure().
void PlotWidget::setTitleText(const QString& text, bool announce)
{
    QwtText t = titleLabel()->text();
    t.setFont(titleLabel()->font());
    t.setText(text, QwtText::AutoText);
    setPlotTitle(t, announce);
}

// Not symmetric: a "FieldCut" window takes "Field:RadiationPattern" curves, but a
// "Field:RadiationPattern" window does not take "FieldCut" ones. Equal names always match. Case is
// ignored for the curve type, while the table is searched with the exact spelling of the plot
// type.
bool PlotWidget::acceptsCurveType(const QString& plotType, const QString& curveType)
{
    static const QMap<QString, QStringList> table = {
        {"Field:RadiationPattern", {"PlotCurveFieldCut"}},
        {"FieldCut", {"PlotCurveFieldCut", "Field:RadiationPattern"}},
        {"PeakDirectivity", {"PlotCurvePeak"}},
        {"PeakDirection", {"PlotCurvePeak"}},
        // Like its sister entries, the old peak window takes the old peak curves.
        {"PeakPlot", {"PeakDirectivity", "PeakDirection", "PlotCurvePeak"}},
        {"BeamWidth", {"PlotCurveBeamWidth"}},
        {"BeamWidthPlot", {"PlotCurveBeamWidth", "BeamWidth"}},
        {"PhaseCenter", {"PlotCurvePhaseCenter"}},
        {"PhaseCenterPlot", {"PlotCurvePhaseCenter", "PhaseCenter"}},
    };
    if (plotType.compare(curveType, Qt::CaseInsensitive) == 0)
        return true;
    for (const QString& accepted : table.value(plotType))
        if (accepted.compare(curveType, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The cast leaves out plain Qwt curves that are not of the program's own class.
QList<PlotCurve*> PlotWidget::curves() const
{
    QList<PlotCurve*> list;
    for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotCurve))
        if (auto* c = dynamic_cast<PlotCurve*>(item))
            list.append(c);
    return list;
}

QwtPlotGrid* PlotWidget::grid() const
{
    const QwtPlotItemList grids = itemList(QwtPlotItem::Rtti_PlotGrid);
    return grids.isEmpty() ? nullptr : static_cast<QwtPlotGrid*>(grids.first());
}

// Collects each file once, in order of first appearance. Names differing only in case count as one
// file, and the first spelling met is returned.
QStringList PlotWidget::dataFileNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const QwtPlotItem* item : itemList()) {
        QString name;
        if (const auto* c = dynamic_cast<const PlotCurve*>(item))
            name = c->fileName();
        else if (const auto* s = dynamic_cast<const PlotSpectrogram*>(item))
            name = s->fileName();
        if (!name.isEmpty() && !seen.contains(name.toLower())) {
            seen.insert(name.toLower());
            names.append(name);
        }
    }
    // The files of the curves kept unread are the window's too: deleting their run closes it.
    const QDir* folder = m_handler ? m_handler->dataFolder() : nullptr;
    for (const UnreadElement& u : m_unread) {
        // An absolute path is made relative to the data folder, so that it compares equal to the
        // names the curves use: with the folder /data/run, /data/run/a.edi becomes a.edi.
        QString name = u.element.firstChildElement("EDIFile").attribute("name");
        if (folder && !name.isEmpty())
            name = folder->relativeFilePath(name);
        if (!name.isEmpty() && !seen.contains(name.toLower())) {
            seen.insert(name.toLower());
            names.append(name);
        }
    }
    // Curves taken out of the plot, or held out of it by the handler, are no longer among its
    // items, but their files still count as this window's.
    QStringList others = m_takenOutFiles;
    if (m_handler)
        for (const PlotCurve* c : m_handler->curvesHeldOutOf(this))
            others << c->fileName();
    for (const QString& name : qAsConst(others))
        if (!name.isEmpty() && !seen.contains(name.toLower())) {
            seen.insert(name.toLower());
            names.append(name);
        }
    return names;
}

void PlotWidget::noteFileTakenOut(const QString& name)
{
    if (!name.isEmpty() && !m_takenOutFiles.contains(name, Qt::CaseInsensitive))
        m_takenOutFiles.append(name);
}

// Enables exactly the axes that curves use; spectrograms do not count here. It hides
// QwtPlot::updateAxes(), which is why other methods call that one by its qualified name.
void PlotWidget::updateAxes()
{
    bool used[QwtPlot::axisCnt] = {false, false, false, false};
    for (const PlotCurve* c : curves()) {
        used[c->xAxis()] = true;
        used[c->yAxis()] = true;
    }
    QList<int> newlyEnabled;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        // The old state must be read before enableAxis() changes it. Fitting waits until after the
        // loop, because fitAxis() ignores a disabled axis.
        if (!axisEnabled(axis) && used[axis])
            newlyEnabled.append(axis);
        enableAxis(axis, used[axis]);
    }
    for (int axis : newlyEnabled)
        fitAxis(axis, 0, 0);
    // When its curves have moved to the opposite side, the grid follows them, so that its lines
    // match a scale still shown.
    if (QwtPlotGrid* g = grid()) {
        if (!used[g->xAxis()])
            g->setXAxis(g->xAxis() == QwtPlot::xBottom ? QwtPlot::xTop : QwtPlot::xBottom);
        if (!used[g->yAxis()])
            g->setYAxis(g->yAxis() == QwtPlot::yLeft ? QwtPlot::yRight : QwtPlot::yLeft);
    }
}

// Leaves low greater than high if nothing lies on the axis; callers must test for that before
// using the values.
void PlotWidget::dataRange(int axis, double& low, double& high, bool withSpectrograms) const
{
    // The range starts empty: an old scale that the data no longer reach must not stay in it.
    low = std::numeric_limits<double>::max();
    high = -std::numeric_limits<double>::max();
    for (const PlotCurve* c : curves()) {
        if (c->dataSize() == 0)
            continue;  // Qwt's invalid rectangle of an empty curve is no extent
        const QRectF r = c->boundingRect();
        if (c->xAxis() == axis) {
            low = std::min(low, r.left());
            high = std::max(high, r.right());
        }
        if (c->yAxis() == axis) {
            // The rectangle is in data coordinates, so its top is the smallest y value and top
            // plus height the largest.
            low = std::min(low, r.top());
            high = std::max(high, r.top() + r.height());
        }
    }
    if (!withSpectrograms)
        return;
    for (const QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotSpectrogram)) {
        const auto* s = dynamic_cast<const PlotSpectrogram*>(item);
        if (!s)
            continue;
        if (s->xAxis() == axis) {
            low = s->raster().x.minimum;
            high = s->raster().x.maximum;
        }
        if (s->yAxis() == axis) {
            low = s->raster().y.minimum;
            high = s->raster().y.maximum;
        }
    }
}

// With span 0 the axis follows the data, widened on each side by margin times the range: 0 to 10
// with margin 0.05 gives -0.5 to 10.5. Any other span fixes the length and margin is ignored: a
// positive one is measured down from the top of the data, a negative one up from the bottom.
void PlotWidget::fitAxis(int axis, double margin, double span)
{
    // A window not yet shown is fitted too: only an axis hidden on purpose is left alone.
    if (!axisWidget(axis) || !axisEnabled(axis) || !axisWidget(axis)->isVisibleTo(this))
        return;
    double low, high;
    dataRange(axis, low, high, true);
    if (low > high)
        return;  // nothing on this axis
    bool degenerate = false;
    // A single value has no extent, so it is widened by a tenth: 50 gives 45 to 55, and 0 gives
    // -0.1 to 0.1.
    if (low == high) {
        double h = 0.1 * std::fabs(low);
        if (h == 0)
            h = 0.1;
        low -= h;
        high += h;
        degenerate = true;
    }
    if (span == 0) {
        if (margin != 0) {
            const double w = margin * std::fabs(high - low);
            low -= w;
            high += w;
        }
    } else if (degenerate) {
        // A single value is centred in the span instead of hung from an edge: 50 with span 25
        // gives centre 50 and half 13, so 37 to 63.
        const double c = std::ceil((low + high) / 2), half = std::fabs(std::ceil(span / 2));
        low = c - half;
        high = c + half;
    } else if (span > 0) {
        // The top is rounded up to an even number: a maximum of 13.2 with span 40 gives 14, so the
        // axis runs from -26 to 14.
        const double top = 2 * std::ceil(high / 2);
        low = top - span;
        high = top;
    } else {
        // The bottom is rounded down to an even number, and subtracting the negative span goes
        // upwards: a minimum of 3.5 with span -10 gives 2 to 12.
        const double bottom = 2 * std::floor(low / 2);
        low = bottom;
        high = bottom - span;
    }
    // Step 0 leaves the choice of the step to the axis's scale engine.
    setAxisScale(axis, low, high, 0);
    QwtPlot::updateAxes();  // the division is current at once, not only after the next replot
}

// Gives up the fixed step when the curves' range is too short for it. This method only switches it
// off, never on again.
void PlotWidget::checkFixedStep(int axis)
{
    auto* engine = dynamic_cast<FixedScaleEngine*>(axisScaleEngine(axis));
    if (!engine || !engine->useFixedStep())
        return;
    double low, high;
    dataRange(axis, low, high, false);
    // An axis without curve data counts as span 0, so any positive minor step is then given up.
    const double span = low > high ? 0.0 : std::fabs(high - low);
    const double minor = engine->stepMinor(), major = engine->stepMajor();
    // With minor 1 and major 5 the ratio is 5: a span of 20 gives d = 2 and keeps the fixed step,
    // a span of 8 gives 0.8 and drops it. The limit is thus two major steps. A zero step would
    // make the division meaningless, hence the ratio 2.
    const double r = minor == 0 || major == 0 ? 2.0 : std::max(minor, major) / std::min(minor, major);
    const double d = span / r / 2;
    if (d < minor || (minor >= major && d < major)) {
        engine->setUseFixedStep(false);
        const QwtScaleDiv& div = axisScaleDiv(axis);
        setAxisScale(axis, div.lowerBound(), div.upperBound(), 0);  // divided again by the engine
        QwtPlot::updateAxes();
        axisWidget(axis)->update();
    }
}

void PlotWidget::makeLegendCheckable()
{
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    updateLegend();  // labels made earlier take the new mode only now
}

// Widens the window until a legend at the side fits without being cut off. Legends above or below
// the plot, and one not inserted, are left alone.
void PlotWidget::showLegendWhole()
{
    const QwtPlot::LegendPosition position = plotLayout()->legendPosition();
    if (!legend() || (position != QwtPlot::LeftLegend && position != QwtPlot::RightLegend))
        return;
    constexpr double kLargestShare = 0.5;
    QSize hint = m_legend->sizeHint();
    // A legend taller than the window gets a scroll bar beside its entries.
    if (hint.height() > height())
        hint.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int need = hint.width() + 2;
    // The width the layout grants the legend now: a window 800 wide with ratio 0.2 gives 160. If
    // 250 are needed, the window should grow by 90 to 890.
    const int legendPart = static_cast<int>(plotLayout()->legendRatio() * width());
    if (need <= legendPart)
        return;
    // Wider by what the legend lacks, so that the curves keep the width they had.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const int wanted = frame->width() + need - legendPart;
    int target = wanted;
    // Capped at the visible area, but never narrower than the window already is.
    if (QWidget* area = frame == this ? nullptr : frame->parentWidget())  // the area's viewport
        target = std::min(target, std::max(frame->width(), area->width()));
    frame->resize(target, frame->height());
    // Where the area keeps the window narrower, the curves keep at least half of it.
    const double share = double(need) / std::max(1, width());
    plotLayout()->setLegendRatio(target == wanted ? std::min(share, 1.0) : std::min(share, kLargestShare));
    // Changing the ratio does not arrange the parts again by itself.
    updateLayout();
}

void PlotWidget::action_curves_ShowAll()
{
    const bool checkable = m_legend->defaultItemMode() == QwtLegendData::Checkable;
    for (QwtPlotItem* item : itemList()) {
        item->setVisible(true);
        if (!checkable)
            continue;
        // Making an item visible does not tick its legend entry, so the label is set by hand.
        // Items without an entry give null and are passed over.
        if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(item)))) {
            label->setItemMode(QwtLegendData::Checkable);
            label->setChecked(true);
        }
    }
    replot();
}

// Keeps the legend entry in step with the curve, which matters when the call does not come from a
// click in the legend.
void PlotWidget::showCurve(QwtPlotItem* item, bool on)
{
    item->setVisible(on);
    if (auto* label = qobject_cast<QwtLegendLabel*>(m_legend->legendWidget(itemToInfo(item))))
        label->setChecked(on);
    replot();
}

// The legend passes its item wrapped in a variant; one that leads to no item is ignored.
void PlotWidget::legendChecked(const QVariant& info, bool on, int)
{
    if (QwtPlotItem* item = infoToItem(info))
        showCurve(item, on);
}

void PlotWidget::printTo(QPrinter& printer)
{
    QwtPlotRenderer renderer;
    renderer.renderTo(this, printer);
}

void PlotWidget::printPlot()
{
    if (!m_handler)
        return;
    // The dialog works on the handler's printer, so the chosen settings remain there for the next
    // print.
    QPrintDialog dialog(&m_handler->printer(), this);
    dialog.setWindowTitle(tr("Print Plot"));
    if (dialog.exec() == QDialog::Accepted)
        printTo(m_handler->printer());
}

// Announced first, while the window and its menu entry still exist: the area looks the entry up by
// this window.
void PlotWidget::closeEvent(QCloseEvent* event)
{
    emit removeFromWindowList(this);
    QwtPlot::closeEvent(event);
}

void PlotWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat("Text/xml"))
        event->acceptProposedAction();
}

void PlotWidget::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat("Text/xml") || !m_handler || !m_handler->dropHandler()) {
        // Tells the drag source that nothing was taken.
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The curves are read after the drag has ended: opening their files runs a modal dialog,
    // which must not start inside the drag's own event loop.
    const QByteArray document = event->mimeData()->data("Text/xml");
    // The window or the handler may be gone by the time the timer fires, so both are held by
    // guarded pointers and tested again. The data is copied because the event does not outlive
    // this call.
    const QPointer<PlotWidget> window(this);
    QTimer::singleShot(0, m_handler, [handler = QPointer<PlotHandler>(m_handler), window, document] {
        if (window && handler && handler->dropHandler())
            handler->dropHandler()(window, document);
    });
}

// Draws first, so that the scale divisions are current when fitMajorTicks() measures their labels,
// and draws again only if the tick limit changed. The flag stops recursion, since changing the
// limit may itself trigger a replot, and allows one correction per call.
void PlotWidget::replot()
{
    QwtPlot::replot();
    if (m_fittingTicks)
        return;
    m_fittingTicks = true;
    if (fitMajorTicks())
        QwtPlot::replot();
    m_fittingTicks = false;
}

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    QwtPlot::resizeEvent(event);
    // A new width can change how many labels fit; if the limit stays the same, no extra replot is
    // needed.
    if (!m_fittingTicks && fitMajorTicks())
        replot();
}

// Limits the major steps of the horizontal axes so that neighbouring labels do not run into each
// other, and reports whether a limit changed. It measures the labels of the present division.
bool PlotWidget::fitMajorTicks()
{
    // Qwt's own default: at most 8 major steps, which a wide window keeps.
    constexpr int kMostMajor = 8;
    bool changed = false;
    for (const int axis : {QwtPlot::xBottom, QwtPlot::xTop}) {
        if (!axisEnabled(axis))
            continue;
        const QFontMetrics metrics(axisWidget(axis)->font());
        int widest = 0;
        for (const double v : axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick))
            widest = std::max(widest, metrics.horizontalAdvance(axisScaleDraw(axis)->label(v).text()));
        // Without any label text there is nothing to fit, and the present limit stays.
        if (widest == 0)
            continue;
        // A label and two blanks beside it for each step across the canvas.
        const int each = widest + 2 * metrics.horizontalAdvance(' ');
        // With labels 40 wide and blanks of 4, each step takes 48: a canvas of 200 gives 4 - 1 = 3
        // steps, one of 600 gives 11, cut to 8. At least one step remains however narrow the
        // canvas.
        const int steps = std::clamp(canvas()->width() / each - 1, 1, kMostMajor);
        // Set only when different, so that replot() and resizeEvent() do not draw again for
        // nothing.
        if (axisMaxMajor(axis) != steps) {
            setAxisMaxMajor(axis, steps);
            changed = true;
        }
    }
    return changed;
}

}  // namespace zoral::plot
