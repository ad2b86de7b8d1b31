// ZoralGUI.h — the main-window shell: builds the main window, its side tabs and the page
// controllers that fill them, starts and connects zoral-analysis (and starts it again when it ends
// unasked), owns the current project through new, open, save and quit, hands it to the
// controllers, and keeps the title, the recent projects, the status bar and the tab and action
// states in step with it. Never shown itself; the visible window is its TMainWindow.
#pragma once
#include "AnalysisSetupController.h"
#include "GeometryEditController.h"
#include "GeometryPageController.h"
#include "MainWindowForm.h"
#include "OptimisationPagesController.h"
#include "ProjectFile.h"
#include "ProjectLock.h"
#include "ResultsPageController.h"
#include "base/platform/project_access.h"

#include <QDir>
#include <QDomDocument>
#include <QPointF>
#include <QWidget>

#include <memory>

class QErrorMessage;
class QLabel;
namespace zoral::widgets {
class AnalysisWarningBox;
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::link {
class ChannelCom;
class ZoralConnector;
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::app {

class DebugConsole;
class FancyActionBar;
class FancyTabWidget;
class HelpClient;
class HornProject;
class UndoMenu;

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
    FancyTabWidget* tabWidget() const { return m_tabWidget; }
    std::shared_ptr<HornProject> project() const { return m_project; }
    std::shared_ptr<link::ZoralProxy> proxy() const { return m_proxy; }
    QDomDocument& setupDocument() { return m_setup; }
    QString statusText() const;
    QString positionText() const;
    widgets::TUnitLineEdit* designFrequencyField() const { return m_designFrequency; }
    const QList<QAction*>& recentActions() const { return m_recentActions; }

    // The page controllers, made with the window.
    GeometryPageController& geometry() const { return *m_geometry; }
    AnalysisSetupController& analysisSetup() const { return *m_analysisSetup; }
    OptimisationPagesController& optimisationPages() const { return *m_optimisation; }
    ResultsPageController& results() const { return *m_results; }

    // Project files.
    void openProject(const QString& file);
    // Writes the project to file and its data folder; shownAs (when file is a temporary) is the
    // name its messages give.
    bool writeProjectFile(QString file, QString shownAs = {});
    // A save (copiedFrom null) or a Save As (copiedFrom the data folder copied, empty for none) of
    // the open project to target, the caller holding target's lock alone: staged, written and put
    // in place; each failure told, the project's files left as they were.
    bool writeStagedProject(const QString& target, const QString& copiedFrom = QString());
    // "Failed to write project file <file>." with what the user can do: write permissions for a
    // refused right, the system's reason for any other error.
    static QString projectWriteFailure(const QString& file, int error);
    // Takes target's lock alone for a save or, wholeCopy, a Save As (lockForReplacement) and completes
    // what an earlier save to it left half done, or tells why not and returns false.
    bool lockForSaving(const QString& target, zoral::ProjectAccess& access, bool wholeCopy = false);
    // The quit road without ending the event loop: true when the program may end.
    bool requestQuit();

signals:
    // A project goes: the plot area closes its windows and the plot handler lets go of their files.
    void closeAllAnalysisWindows();
    void closeAllEDIFiles();

public slots:
    // The 2D view's cursor in the status bar, in the preferred length unit.
    void cursorPosition(QPointF metres);
    // The tab and action states of the project's stage, the current tab and the horn; the
    // Variables page follows the horn and the selection.
    void hornChanged();
    void quit();
    // The start dialog: the wizard, a project to open, or a recent one.
    void newProjectDialog();
    void setStatusText(QString text);
    // A warning in a message box whose "show this message again" box lets the user silence it.
    void showWarning(QString title, QString text);
    // The analysis program ended without being asked to: a new one is started and given the
    // project's objects, so that the user can go on.
    void analysisProgramEnded();
    // The preferences dialog; its length unit is the status bar's from then on.
    void preferences();

    // A new project in place of the open one (which is saved first when the user says so); false
    // when the open one stays.
    bool newProject(bool offerStartDialog);
    void closeProject();
    // Asks for a project file and opens it; cancelling the chooser leaves everything as it is.
    void loadProject();
    bool saveProject();
    // After a save: the objects zoral-analysis would refuse a run over, named in a warning; true
    // when there were any.
    bool warnOfIncompleteObjects();
    bool saveProjectAs();
    // The results tree's revert entries: the project's objects are replaced by those of a run's
    // object file (the user is offered a save of unsaved changes first, as nothing brings them
    // back). The reverted project differs from its file, so it counts as modified.
    void revertToDesign(QString objectFile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The analysis program is there: the proxy over its channel, the channel's reports followed,
    // the window enabled.
    void zoralConnected();
    // The actions' connections once the analysis program is there.
    void connectActions();
    void updateWindowTitle();
    // The file goes to the top of the recent projects, in the settings and the File menu.
    void addRecentFile(const QString& file);
    // Hands the project to the undo menu and the page controllers and follows its name, its
    // modified flag, its changes and its design frequency (none: the pages show nothing).
    void connectProject(const std::shared_ptr<HornProject>& project);
    // New (keepName: "Untitled") or Close (no name): the open project, its windows and its
    // analysis program objects go, an empty project takes their place; false when the user keeps
    // the open one.
    bool replaceProject(bool offerStartDialog, bool keepName);
    // What the project file (its bytes as read, when given) and its object file hold now, and the
    // command files beside the object file: what a later save compares with and writes back.
    void rememberProjectFiles(const QString& file, const QByteArray* projectBytes = nullptr);
    // Takes the project's lock for this window; a lock that cannot be taken is told, with what it
    // means for the next save.
    void holdProject(const QString& file);
    // Before a save writes anything: a file of the project that is a link, a folder, a FIFO, a
    // device or a socket is told, and the save does not happen (true: refused).
    bool refuseProjectFiles(const QString& project, const QStringList& files);
    // Before a save replaces the project's files: when something else changed them since this
    // window read or wrote them, the user says whether to overwrite; false keeps them.
    bool confirmOverwrite(const QString& file);
    // Before a save: runs whose folders were removed from outside (with the whole data folder or
    // alone) are named to the user and left out of the project file, with their plot windows; a
    // removed data folder gets the command files back that it held.
    void forgetVanishedRuns(const QString& file);

    std::shared_ptr<HornProject> m_project;
    MainWindowForm m_form;
    widgets::TUnitLineEdit* m_designFrequency = nullptr;
    TMainWindow* m_mainWindow;
    widgets::AnalysisWarningBox* m_warningBox = nullptr;
    QErrorMessage* m_errorBox = nullptr;
    DebugConsole* m_debugConsole = nullptr;
    QList<QAction*> m_recentActions;
    FancyActionBar* m_actionBar = nullptr;
    FancyTabWidget* m_tabWidget = nullptr;
    QString m_defaultLengthUnit;
    QLabel *m_positionLabel = nullptr, *m_statusLabel = nullptr;
    UndoMenu* m_undoMenu = nullptr;
    GeometryPageController* m_geometry = nullptr;
    AnalysisSetupController* m_analysisSetup = nullptr;
    OptimisationPagesController* m_optimisation = nullptr;
    ResultsPageController* m_results = nullptr;
    QDir m_programDirectory;
    std::unique_ptr<link::ZoralConnector> m_connector;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    HelpClient* m_help = nullptr;
    QDomDocument m_setup;  // the project set-up document; the results tree keeps it once it exists
    // The project's files as this window last read or wrote them, and the command files of its data
    // folder by name; the lock beside the project file while this window holds it.
    FileStamp m_projectStamp, m_objectStamp;
    QMap<QString, QByteArray> m_commandFiles;
    ProjectLock m_lock;

    // A new analysis program in place of one that ended: true while it is being started; the
    // channel of the one that ended, which may still be reporting its end further up the stack.
    bool m_restarting = false;
    std::shared_ptr<link::ChannelCom> m_endedChannel;
};

}  // namespace zoral::app
