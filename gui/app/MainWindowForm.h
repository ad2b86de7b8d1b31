// MainWindowForm.h — the main window's fixed form: its actions, eight menus with three sub-menus,
// three toolbars and a placeholder central widget; and TMainWindow, the visible window.
#pragma once
#include <QMainWindow>
#include <QMap>
#include <QString>

class QAction;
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

    QAction* action(const QString& objectName) const;  // fatal for a name the form does not have
    const QList<QAction*>& actions() const { return m_actions; }

    QWidget* centralwidget = nullptr;
    QMenu *menuFile = nullptr, *menuEdit = nullptr, *menuView = nullptr, *menuProject = nullptr, *menuTools = nullptr,
          *menuAnalysis = nullptr, *menuWindow = nullptr, *menu_Help = nullptr, *menuRecent_Projects = nullptr,
          *menuImport = nullptr, *menuExport = nullptr;
    QToolBar *toolBar_Project = nullptr, *toolBar_Tools = nullptr, *toolBar_Analysis = nullptr;

private:
    QList<QAction*> m_actions;
    QMap<QString, QAction*> m_byName;
    QMap<QObject*, const char*> m_texts;  // menu -> title, for retranslate()
};

// Enables or disables every action of the list, in order.
void setActionsEnabled(const QList<QAction*>& actions, bool enabled);

}  // namespace zoral::app
