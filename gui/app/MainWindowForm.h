// MainWindowForm.h — the main window's fixed form: its actions, eight menus with three sub-menus,
// three toolbars and a placeholder central widget; and TMainWindow, the visible window.
#pragma once
#include "ActionTable.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

class QMenu;
class QToolBar;

namespace zoral::app {

// The visible main window: closing it asks the controller to quit instead of closing.
class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    QString outFile, logFile;  // the analysis program's out and log files, filled when it starts

signals:
    void quit();

protected:
    void closeEvent(QCloseEvent* event) override;
};

class MainWindowForm {
public:
    // Creates every action, menu and toolbar as children of window; texts via retranslate().
    void setupUi(QMainWindow* window);
    void retranslate();

    // The action of a row of the table; valid from setupUi() on.
    QAction* action(ActionId id) const { return m_actions[static_cast<int>(id)]; }
    const QList<QAction*>& actions() const { return m_actions; }  // in the table's order

    // The action's triggered signal to a receiver's member function (or a functor run in the
    // receiver's context), checked by the compiler.
    // The receiver is the controller that owns the action (its row's owner column), which
    // connectedBy() reports.
    template <class Receiver, class Slot>
    QMetaObject::Connection connectAction(ActionId id, const Receiver* receiver, Slot slot) const
    {
        m_connectedBy[id].append(receiver);
        return QObject::connect(action(id), &QAction::triggered, receiver, slot);
    }
    // The same for a checkable action's toggled(bool).
    template <class Receiver, class Slot>
    QMetaObject::Connection connectToggled(ActionId id, const Receiver* receiver, Slot slot) const
    {
        m_connectedBy[id].append(receiver);
        return QObject::connect(action(id), &QAction::toggled, receiver, slot);
    }
    // The receivers of the action's connections made above, in the order they were made.
    QList<const QObject*> connectedBy(ActionId id) const { return m_connectedBy.value(id); }

    QWidget* centralwidget = nullptr;
    QMenu *menuFile = nullptr, *menuEdit = nullptr, *menuView = nullptr, *menuProject = nullptr, *menuTools = nullptr,
          *menuAnalysis = nullptr, *menuWindow = nullptr, *menu_Help = nullptr, *menuRecent_Projects = nullptr,
          *menuImport = nullptr, *menuExport = nullptr;
    QToolBar *toolBar_Project = nullptr, *toolBar_Tools = nullptr, *toolBar_Analysis = nullptr;

private:
    QList<QAction*> m_actions;            // indexed by ActionId
    QMap<QObject*, const char*> m_texts;  // menu -> title, for retranslate()
    mutable QHash<ActionId, QList<const QObject*>> m_connectedBy;
};

// Enables or disables every action of the list, in order.
void setActionsEnabled(const QList<QAction*>& actions, bool enabled);

}  // namespace zoral::app
