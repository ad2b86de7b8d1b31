// ZoralGUI.h — the main-window controller: builds the main window and its side tabs, starts and
// connects zoral-analysis, owns the current project and keeps tabs, actions, title and status in
// step with it. Never shown itself; the visible window is its TMainWindow.
#pragma once
#include "AnalysisSetupController.h"
#include "GeometryEditController.h"
#include "GeometryNode.h"
#include "GeometryPageController.h"
#include "MainWindowForm.h"
#include "ResultsPageController.h"

#include <QDir>
#include <QDomDocument>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>

class QActionGroup;
class QErrorMessage;
class QLabel;
class Horn;
class HornDesignerWidget;
class HornModule;
class HornWidgetGL;
class HornWidgetStatic;
class PlotHandler;
class PropertyEditor;
class QSplitter;
class QTableView;
class QUndoGroup;
class QUndoStack;
class TUnitLineEdit;
class ChannelCom;
class ZoralConnector;

namespace Core::Internal {
class FancyActionBar;
class FancyTabWidget;
}  // namespace Core::Internal

namespace zoral {
class ZoralProxy;
}

namespace zoral::analysis {
class AnalysisManager;
class AnalysisTab;
class AnalysisViewer;
}  // namespace zoral::analysis

namespace zoral::optimisation {
class PageOptimGoals;
}

namespace zoral::app {

class DebugConsole;
class HelpClient;
class HornProject;
class LoadProgress;
class View3DDialog;

class ZoralGUI : public QWidget {
    Q_OBJECT
public:
    // Builds the window and connects the analysis program found from programDirectory (beside
    // this program, the configured folder, that directory, PATH).
    explicit ZoralGUI(const QString& programDirectory, QWidget* parent = nullptr);
    ~ZoralGUI() override;

    // False when the analysis program could not be located or connected: the program ends.
    bool isConnected() const { return static_cast<bool>(m_proxy); }
    TMainWindow* mainWindow() const { return m_mainWindow; }
    MainWindowForm& form() { return m_form; }
    Core::Internal::FancyTabWidget* tabWidget() const { return m_tabWidget; }
    std::shared_ptr<HornProject> project() const { return m_project; }
    std::shared_ptr<ZoralProxy> proxy() const { return m_proxy; }
    QDomDocument& setupDocument() { return m_setup; }
    QString statusText() const;
    QString positionText() const;
    TUnitLineEdit* designFrequencyField() const { return m_designFrequency; }
    const QList<QAction*>& recentActions() const { return m_recentActions; }
    HornWidgetStatic* hornPreview() const { return m_hornPreview; }
    QTableView* optimPropertyView() const { return m_optimPropertyView; }
    GeometryPageController& geometry() const { return *m_geometry; }
    AnalysisSetupController& analysisSetup() const { return *m_analysisSetup; }
    ResultsPageController& results() const { return *m_resultsPage; }

    // Project files.
    void openProject(const QString& file);
    // Writes the project to file and its data folder; shownAs (when file is a temporary) is the
    // name its messages give.
    bool writeProjectFile(QString file, QString shownAs = {});
    // The quit road without ending the event loop: true when the program may end.
    bool requestQuit();

signals:
    void closeAllAnalysisWindows();
    void closeAllEDIFiles();

public slots:
    void cursorPosition(QPointF metres);
    void setName(QString);
    void setModified(bool modified);
    void hornChanged();
    void TabChanged(int);
    void quit();
    void recentTriggered();
    void newProjectDialog();
    void checkVersion();
    void zoralConnectionFailure(QString text);
    void zoralConnected();
    void setStatusText(QString text);
    void setDesignFrequency(double);
    void showWarning(QString title, QString text);
    void showError(QString title, QString text);
    // The analysis program ended without being asked to: a new one is started and given the
    // project's objects, so that the user can go on.
    void analysisProgramEnded();
    void openHelp();
    void about();
    void preferences();

    bool newProject(bool offerStartDialog);
    void newProject() { newProject(true); }
    void closeProject();
    void loadProject();
    bool saveProject();
    bool saveProjectAs();

    // ---- optimisation launch (ZoralGUIOptimise.cpp)
    // The optimisation launcher over the current project; the views are refreshed afterwards.
    void onOptimiseHorn();
    // ---- end optimisation launch

    // ---- Edit menu: Undo and Redo (ZoralGUIEdit.cpp)
    // Makes the separator before which Undo and Redo stand a real one, and puts Undo and Redo of the
    // project's undo stack into the Edit menu and the project toolbar (again for each project).
    void updateEditMenu();
    // The undo stack of the page or window that has the focus becomes the one Undo and Redo act on.
    void followFocusForUndo(QWidget* old, QWidget* now);
    // ---- end Edit menu

private:
    void connectEditMenu();
    // The undo stack behind the page or window of a widget: a plot window's handler's, else the
    // project's.
    QUndoStack* undoStackFor(QWidget* focus) const;
    QUndoGroup* m_undoGroup = nullptr;
    QPointer<QAction> m_undoAction, m_redoAction;  // null until updateEditMenu() first runs

    void connectActions();
    void connectOptimisation();  // ZoralGUIOptimise.cpp
    void readWindowSettings();
    void writeWindowSettings();
    void updateWindowTitle();
    void addRecentFile(const QString& file);
    void updateRecentFileActions();
    void connectProject(const std::shared_ptr<HornProject>& project);
    bool replaceProject(bool offerStartDialog, bool keepName);
    void selectGeometryTab();
    // The "Variables" tab's page (ZoralGUIOptimVars.cpp): built once; bound to the current project
    // whenever the horn or the tab changes.
    QWidget* createOptimVarsPage();
    void attachOptimVarsPage();

    std::shared_ptr<HornProject> m_project;
    MainWindowForm m_form;
    TUnitLineEdit* m_designFrequency = nullptr;
    TMainWindow* m_mainWindow;
    QErrorMessage *m_warningBox = nullptr, *m_errorBox = nullptr;
    DebugConsole* m_debugConsole = nullptr;
    QList<QAction*> m_recentActions;
    Core::Internal::FancyActionBar* m_actionBar = nullptr;
    Core::Internal::FancyTabWidget* m_tabWidget = nullptr;
    QString m_defaultLengthUnit;
    QLabel *m_positionLabel = nullptr, *m_statusLabel = nullptr;
    AnalysisSetupController* m_analysisSetup = nullptr;
    GeometryPageController* m_geometry = nullptr;
    ResultsPageController* m_resultsPage = nullptr;
    QDir m_programDirectory;
    std::unique_ptr<ZoralConnector> m_connector;
    std::shared_ptr<ZoralProxy> m_proxy;
    HelpClient* m_help = nullptr;
    QDomDocument m_setup;  // the project set-up document; the results tree keeps it once it exists

    // A new analysis program in place of one that ended: true while it is being started; the
    // channel of the one that ended, which may still be reporting its end further up the stack.
    bool m_restarting = false;
    std::shared_ptr<ChannelCom> m_endedChannel;
    void sendProjectObjects();

    // ---- optimisation goals
public:
    optimisation::PageOptimGoals* goalsPage() const { return m_goalsPage; }

private:
    // The goals page in the Goals tab: made once, bound to each project and to the proxy.
    void createGoalsPage(QWidget* tab);
    void bindGoalsPage();
    optimisation::PageOptimGoals* m_goalsPage = nullptr;
    // ---- end optimisation goals
    // The "Variables" tab: horn preview, variable table, property table.
    HornWidgetStatic* m_hornPreview = nullptr;
    QTableView* m_opatabView = nullptr;
    QTableView* m_optimPropertyView = nullptr;
};

}  // namespace zoral::app
