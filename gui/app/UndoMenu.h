// UndoMenu.h — the Edit menu's Undo and Redo: one undo group whose active stack is the one of the
// page or window that has the keyboard focus (a plot window's handler's, else the project's), and
// the keys a plot window keeps for itself, which the main window's shortcuts must not take from it.
#pragma once
#include <QObject>
#include <QPointer>

class QAction;
class QUndoGroup;
class QUndoStack;
class QWidget;

namespace zoral::app {

class MainWindowForm;
class TMainWindow;

class UndoMenu : public QObject {
    Q_OBJECT
public:
    // Follows the focus among the widgets of mainWindow; form holds the Edit menu and the toolbar.
    UndoMenu(MainWindowForm& form, TMainWindow* mainWindow, QObject* parent);

    // Puts Undo and Redo of the undo group, the project's stack active, into the Edit menu before
    // the form's separator for them and into the project toolbar (again for each project; none:
    // nothing to undo).
    void setProjectStack(QUndoStack* projectStack);

public slots:
    // The undo stack of the page or window that has the focus becomes the one Undo and Redo act on.
    void followFocusForUndo(QWidget* old, QWidget* now);

private:
    // The undo stack behind the page or window of a widget: a plot window's handler's, else the
    // project's.
    QUndoStack* undoStackFor(QWidget* focus) const;

    MainWindowForm& m_form;
    TMainWindow* m_mainWindow;
    QUndoGroup* m_undoGroup = nullptr;
    QPointer<QUndoStack> m_projectStack;           // the project's, gone with it
    QPointer<QAction> m_undoAction, m_redoAction;  // null until setProjectStack() first runs
};

// The plot window that object lies in (the object itself or one of its parents), if any. Found by
// type, so that it does not hang on how the plot window's class is spelled.
QWidget* plotWindowAround(QObject* object);

}  // namespace zoral::app
