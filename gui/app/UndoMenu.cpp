// UndoMenu.cpp — the Edit menu's Undo and Redo: one undo group whose active stack is the one of
// the page or window that has the keyboard focus; and the keys a plot window keeps for itself,
// which the main window's shortcuts must not take from it. Kept apart (and built as C++17) because
// it looks at the plot windows, whose headers build only as C++17.
#include "UndoMenu.h"

#include "MainWindowForm.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ResourceIcon.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>

using namespace zoral::plot;

namespace zoral::app {
namespace {

PlotWidget* enclosingPlotWindow(QObject* object)
{
    for (QWidget* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget())
        if (auto* plot = qobject_cast<PlotWidget*>(w))
            return plot;
    return nullptr;
}

// The keys a plot window acts on itself: Ctrl with Z, Y, X, C or V (it takes them whatever other
// modifiers come with Ctrl, and acts only on Ctrl alone), Delete and Backspace.
bool isPlotWindowKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
        return key.modifiers().testFlag(Qt::ControlModifier);
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

// Before a key becomes a shortcut, the focus widget is asked whether it wants the key itself: for
// a plot window's keys the answer is yes, so they reach the window's own key handling instead of
// the main window's Undo, Copy, Paste or Delete.
class PlotKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && isPlotWindowKey(*static_cast<QKeyEvent*>(event)) &&
            enclosingPlotWindow(watched)) {
            event->accept();
            return true;
        }
        return false;
    }
};

// The platform's keys for a standard action, with the ones users of every platform expect.
QList<QKeySequence> keysOf(QKeySequence::StandardKey standard, std::initializer_list<const char*> extra)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const char* text : extra) {
        const QKeySequence k(text);
        if (!keys.contains(k))
            keys << k;
    }
    return keys;
}

}  // namespace

QWidget* plotWindowAround(QObject* object) { return enclosingPlotWindow(object); }

UndoMenu::UndoMenu(MainWindowForm& form, TMainWindow* mainWindow, QObject* parent)
    : QObject(parent), m_form(form), m_mainWindow(mainWindow)
{
    m_undoGroup = new QUndoGroup(this);
    qApp->installEventFilter(new PlotKeyFilter(this));
    connect(qApp, &QApplication::focusChanged, this, &UndoMenu::followFocusForUndo);
    setProjectStack(nullptr);
}

QUndoStack* UndoMenu::undoStackFor(QWidget* focus) const
{
    if (PlotWidget* plot = enclosingPlotWindow(focus))
        return plot->handler() ? plot->handler()->undoStack() : nullptr;
    // The geometry, analysis, variables, goals and results pages all edit the project.
    return m_projectStack;
}

void UndoMenu::followFocusForUndo(QWidget*, QWidget* now)
{
    // Only the main window's own pages and windows choose; a dialog leaves the choice as it was.
    if (!m_undoGroup || !now || now->window() != m_mainWindow)
        return;
    QUndoStack* stack = undoStackFor(now);
    if (stack && !m_undoGroup->stacks().contains(stack))
        m_undoGroup->addStack(stack);
    m_undoGroup->setActiveStack(stack);
}

void UndoMenu::setProjectStack(QUndoStack* projectStack)
{
    m_projectStack = projectStack;
    QAction* separator = m_form.action(ActionId::MySeparator);
    delete m_undoAction;  // leaves the menu and the toolbar with it
    delete m_redoAction;
    QUndoStack* stack = projectStack;
    if (stack)
        m_undoGroup->addStack(stack);
    m_undoGroup->setActiveStack(stack);
    m_undoAction = m_undoGroup->createUndoAction(m_mainWindow);
    m_undoAction->setObjectName("editUndo");
    m_undoAction->setShortcuts(keysOf(QKeySequence::Undo, {"Ctrl+Z"}));
    m_undoAction->setIcon(resourceIcon(":/icons/Resources/edit-undo.png", "Undo", 24));
    m_redoAction = m_undoGroup->createRedoAction(m_mainWindow);
    m_redoAction->setObjectName("editRedo");
    m_redoAction->setShortcuts(keysOf(QKeySequence::Redo, {"Ctrl+Y", "Ctrl+Shift+Z"}));
    m_redoAction->setIcon(resourceIcon(":/icons/Resources/edit-redo.png", "Redo", 24));
    for (QAction* a : {m_undoAction.data(), m_redoAction.data()}) {
        m_form.menuEdit->insertAction(separator, a);
        m_form.toolBar_Project->insertAction(m_form.action(ActionId::Copy), a);
    }
}

}  // namespace zoral::app
