// PlotViewer.cpp — numbering, Window-menu actions and the saved window list.
#include "PlotViewer.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

#include "PlotWidget.h"
#include "XmlSerializable.h"

// Q_INIT_RESOURCE declares the initialiser it calls in the enclosing namespace, and the generated
// one is global: so this stays outside the library's namespace.
static void registerPlotIcons() { Q_INIT_RESOURCE(plot_icons); }

namespace zoral::plot {

namespace {
// Returns a reference so that the caller's increment changes the stored count itself. The index is
// clamped to the four counters, so a kind above 3 counts together with Undefined.
int& kindCounter(int kind)
{
    static int counters[4] = {0, 0, 0, 0};  // never reset: numbers are not reused within a run
    return counters[qBound(0, kind, 3)];
}

QString kindName(int kind)
{
    switch (kind) {
    case PlotViewer::PlotWindow:
        return "Plot";
    case PlotViewer::TextViewer:
        return "Text viewer";
    case PlotViewer::SvgViewer:
        return "SVG viewer";
    default:
        return "Undefined";
    }
}
}  // namespace

void initPlotIcons()
{
    // The comma expression runs only when the static is first initialised, so later calls from
    // further viewers and plot windows do nothing.
    static const bool done = (registerPlotIcons(), true);
    (void)done;
}

PlotViewer::PlotViewer(QWidget* parent)
    : QMdiArea(parent), m_windowActions(new QActionGroup(this)), m_contextMenu(new QMenu(this))
{
    // Comes before the actions are made, because their icons are looked up under the resource path
    // registered here.
    initPlotIcons();
    // The group serves as an ordered list of menu entries, not as a set of alternatives.
    m_windowActions->setExclusive(false);
    auto make = [this](const QString& text, const char* icon) {
        return new QAction(QIcon(QString(":/plotIcons/Resources/%1.png").arg(icon)), text, this);
    };
    QAction* cascade = make(tr("&Cascade"), "windows-cascade");
    QAction* tile = make(tr("&Tile"), "windows-tile");
    QAction* closeAll = make(tr("Close A&ll"), "windows-delete");
    QAction* minimize = make(tr("Minimize all"), "windows-minimizeAll");
    QAction* maximize = make(tr("Maximize all"), "windows-maximizeAll");
    connect(cascade, &QAction::triggered, this, &PlotViewer::performCascade);
    connect(tile, &QAction::triggered, this, &PlotViewer::performTile);
    connect(closeAll, &QAction::triggered, this, &PlotViewer::queryCloseAll);
    connect(minimize, &QAction::triggered, this, &PlotViewer::minimizeAllSubwindows);
    connect(maximize, &QAction::triggered, this, &PlotViewer::maximizeAllSubwindows);
    m_contextList = {cascade, tile, closeAll};
    // A menu shows the same action only once, so each dividing line needs an action of its own.
    auto separator = [this] {
        auto* s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    // The order here is the menu order. The last separator divides the commands from the window
    // entries that addWindowToList() appends later.
    for (QAction* a : {cascade, tile, separator(), closeAll, separator(), minimize, maximize, separator()})
        m_windowActions->addAction(a);
    // No is the default button, so a hasty Enter leaves the windows open.
    confirm = [this](const QString& title, const QString& text) {
        return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
}

// Numbers the window, puts it into the area and lists it. A third plot window titled "Gain"
// becomes "Plot [3] - Gain". The title must be complete before addWindowToList() runs, which
// copies it into the menu entry.
void PlotViewer::addPlotWindow(QWidget* window, int kind)
{
    const int number = ++kindCounter(kind);
    const QString prefix = kindName(kind) + QString(" [%1] - ").arg(number);
    window->setWindowTitle(prefix + window->windowTitle());
    QMdiSubWindow* sub = addSubWindow(window);
    window->show();
    setActiveSubWindow(sub);
    if (auto* plot = qobject_cast<PlotWidget*>(window)) {
        plot->applySavedSize();  // a window read back from the project opens at its saved size
        connect(plot, &PlotWidget::removeFromWindowList, this, &PlotViewer::removeWindowFromList);
        connect(plot, &PlotWidget::plotTitleChanging, this, &PlotViewer::subWindowTitleChanging);
    } else if (window->metaObject()->indexOfSignal("removeFromWindowList(QWidget*)") >= 0) {
        // Other window classes are connected by signature, found at run time. A window without
        // this signal is listed all the same, and its entry goes when the window, its parent, is
        // destroyed.
        connect(window, SIGNAL(removeFromWindowList(QWidget*)), this, SLOT(removeWindowFromList(QWidget*)));
    }
    addWindowToList(window, prefix);
}

void PlotViewer::addWindowToList(QWidget* window, const QString& prefix)
{
    // The action is a child of the window: actionOf() finds it by that parent, and it cannot
    // outlive the window.
    auto* action = new QAction(window->windowIcon(), window->windowTitle(), window);
    // The prefix is kept with the action so that subWindowTitleChanging() can put it before each
    // new title.
    action->setData(prefix);
    connect(action, &QAction::triggered, window, QOverload<>::of(&QWidget::setFocus));
    m_windowActions->addAction(action);
    emit alterWindowContents(m_windowActions);
    // The sub-window sees every close, whether from its own button, the area or a window action.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        sub->installEventFilter(this);
    }
    if (!m_quiet && dynamic_cast<XmlSerializable*>(window))
        emit savedWindowsChanged();
}

// Only watches and never swallows the event. The signal goes out before the sub-window handles the
// close, so the window is still in the area's list at that moment.
bool PlotViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && !m_quiet)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched))
            if (dynamic_cast<XmlSerializable*>(sub->widget()))
                emit savedWindowsChanged();
    return QMdiArea::eventFilter(watched, event);
}

void PlotViewer::performCloseAll()
{
    // Must stay in scope until the closing is done, because eventFilter() reads the flag as each
    // close event arrives.
    Quiet quiet(*this);
    closeAllSubWindows();
}

// The arrangement commands and separators have the viewer as parent, so they cannot match a listed
// window. Returns null for a window without an entry.
QAction* PlotViewer::actionOf(QWidget* window) const
{
    for (QAction* a : m_windowActions->actions())
        if (a->parent() == window)
            return a;
    return nullptr;
}

void PlotViewer::removeWindowFromList(QWidget* window)
{
    if (QAction* a = actionOf(window)) {
        m_windowActions->removeAction(a);
        a->disconnect(window);
        // Deleted before the signal below, so that listeners see the group without the entry.
        delete a;
    }
    emit alterWindowContents(m_windowActions);
}

// Expects the bare title without a number: "Plot [3] - " and "Directivity" give "Plot [3] -
// Directivity" for both menu entry and window. The old title is not needed, since the prefix comes
// from the action.
void PlotViewer::subWindowTitleChanging(QWidget* window, const QString&, const QString& newTitle)
{
    if (QAction* a = actionOf(window)) {
        const QString text = a->data().toString() + newTitle;
        a->setText(text);
        window->setWindowTitle(text);
    }
}

// Unlike performCloseAll(), this holds no Quiet, so closing windows that are saved with the
// project is announced as a change.
void PlotViewer::queryCloseAll()
{
    if (confirm(tr("Close plot windows"), tr("Do you want to close all the plot windows?")))
        closeAllSubWindows();
}

void PlotViewer::minimizeAllSubwindows()
{
    // All windows return to normal before the first is minimized, because the area by default
    // passes a maximized state on to the next window it activates.
    for (QMdiSubWindow* s : subWindowList())
        s->showNormal();
    for (QMdiSubWindow* s : subWindowList())
        if (!s->isMinimized())
            s->showMinimized();
}

void PlotViewer::maximizeAllSubwindows()
{
    for (QMdiSubWindow* s : subWindowList()) {
        s->showNormal();
        s->showMaximized();
    }
}

void PlotViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    // The menu is filled afresh each time. Clearing it does not delete the commands, as they
    // belong to the viewer.
    m_contextMenu->clear();
    m_contextMenu->addActions(m_contextList);
    m_contextMenu->popup(event->globalPos());
}

// Rewrites the list element in place or creates it, so repeated saving does not pile up windows.
// Windows that are not XmlSerializable are left out.
void PlotViewer::saveWindows(QDomDocument& document)
{
    QDomElement root = document.documentElement();
    QDomElement list = root.elementsByTagName(windowListName()).item(0).toElement();
    if (list.isNull()) {
        list = document.createElement(windowListName());
    } else {
        // Asks for the first child again each time, since removing a node while stepping through
        // its siblings would lose the way.
        while (!list.firstChildElement().isNull())
            list.removeChild(list.firstChildElement());
    }
    for (QMdiSubWindow* s : subWindowList())
        if (auto* xml = dynamic_cast<XmlSerializable*>(s->widget()))
            list.appendChild(document.importNode(xml->toXml(), true));
    root.appendChild(list);  // a list found deeper in the document moves under the root
}

// A plot window without data files still appears, with an empty list.
QList<QPair<QMdiSubWindow*, QStringList>> PlotViewer::plotWindowFiles() const
{
    QList<QPair<QMdiSubWindow*, QStringList>> result;
    for (QMdiSubWindow* s : subWindowList())
        if (auto* plot = qobject_cast<PlotWidget*>(s->widget()))
            result.append({s, plot->dataFileNames()});
    return result;
}

}  // namespace zoral::plot
