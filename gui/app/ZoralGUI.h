// ZoralGUI.h — the main-window controller: builds the main window and its side tabs, starts and
// connects zoral-analysis, owns the current project and keeps tabs, actions, title and status in
// step with it. Never shown itself; the visible window is its TMainWindow.
#pragma once
#include "AnalysisSetupController.h"
#include "GeometryNode.h"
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

// Lengths of a new step or waveguide in metres for a design frequency: a = the wavelength,
// b = 3a/(2 pi) the step's input radius, c = 2a tan(10 degrees) + b its output radius and the
// waveguide's radius.
struct StepSizes {
    double a, b, c;
};
StepSizes stepSizes(const kavro::Unit& designFrequency);
// A new section_step or circular_waveguide_section of that name (none for an empty name), its walls
// of 3.3e7 S/m.
ClassBasePtr newSectionStep(const QString& name);
ClassBasePtr newCircularWaveguideSection(const QString& name);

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
    bool grid() const { return m_grid; }
    HornWidgetGL* hornView() const { return m_hornView; }
    HornDesignerWidget* designer() const { return m_designer; }
    PropertyEditor* propertyEditor() const { return m_propertyEditor; }
    View3DDialog* view3DDialog() const { return m_view3D; }
    HornWidgetStatic* hornPreview() const { return m_hornPreview; }
    QTableView* optimPropertyView() const { return m_optimPropertyView; }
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
    void setGrid(bool on);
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

    void exportCad();
    void exportSVG();
    // Writes the 2D drawing of the horn as SVG; false, with a warning, when the file was not written.
    bool exportSVG(const QString& file);
    bool exportBitmap();
    // A picture of the geometry page at its current size; false when the file was not written.
    bool exportBitmap(const QString& file);
    void view3D();
    void zoomRegion();
    void pan();
    void selectHorn();
    // Hands the project's horn to the views after the project or its horn was replaced.
    void showHorn();
    // The project's geometry changed (an edit, an undo): the views draw it again.
    void geometryChanged();
    // The 2D view's selection: one object goes to the property editor, anything else is none.
    void selectionChanged(TObjectList selection);
    void selectionChanged(TObjectPtr object);
    void selectionNone();
    // Runs the horn wizard; its horn becomes the project's horn, or goes where the user clicks.
    void startWizard();
    // A step or a waveguide sized from the design frequency (see stepSizes), inserted as above.
    void createStepSection();
    void createWaveGuideSection();
    // The section dialogs; their sections are inserted as below, fitted to their neighbours (the
    // mode converter keeps its own radii).
    void createSmoothSection();
    void createSingleDepthSection();
    void createDualDepthSection();
    void createSingleDepthModeConverter();
    void createAxialCorrugationsSection();
    // Sections (a combined horn section) become the project's horn when it has none; otherwise the
    // 2D view's insert mode takes the click that says where they go.
    void insertGeometry(ClassBasePtr sections, bool insertFlag);
    // The 2D view's context actions of a picked section or mismatch (or one of its markers).
    void addSectionContextActions(const TObjectPtr& picked, QActionGroup* group);
    // Insert mode ended: back to selecting.
    void setTriggerSelectMode();

    // Geometry import and corrugation lists.
    // Asks for a project or object file and imports a horn or a section of it.
    void importGeometry();
    // Asks for a legacy horn input file (.inp) and inserts its corrugation list as for new sections.
    void importZoral();
    // Reads a legacy horn input file into a corrugation list and inserts it; a file that cannot be
    // read is reported and changes nothing.
    void insertLegacyGeometry(const QString& file);
    // Puts a corrugation list of the section's mesh in its place, as one undo step.
    void convertToCorrugationList(const std::shared_ptr<HornModule>& section);
    // The context action "Convert to corrugation list" of a section the analysis program can mesh.
    void addCorrugationListActions(const TObjectPtr& node, QActionGroup* group);

    // The exterior and the subreflector (ZoralGUIExterior.cpp): the default wall, a wall or a
    // subreflector drawn in the 2D view point by point, their removal, and a subreflector read from
    // a surface file.
    void addExterior();
    void createExterior();
    void removeExterior();
    void addSubreflector();
    void createSubreflector();
    void removeSubreflector();
    void importSubreflector();

    // Copy, paste and delete of the 2D view's selection (ZoralGUIClipboard.cpp). With the keyboard
    // focus in a plot window of the results area they act on that window's curves instead.
    // Copy puts the selected objects, with everything they refer to, on the clipboard as XML.
    void editCopy();
    // Recreates the copied objects under free names: sections are inserted as new sections are (a
    // copied horn brings its sections), an outer wall replaces the horn's.
    void editPaste();
    // Removes the selected sections, exterior or subreflector in one undo step.
    void editDelete();
    // Makes the outer wall object the horn's exterior, the old one taken away in the same step.
    void addExteriorObject(const ClassBasePtr& exterior);

    // ---- optimisation launch (ZoralGUIOptimise.cpp)
    // The optimisation launcher over the current project; the views are refreshed afterwards.
    void onOptimiseHorn();
    // ---- end optimisation launch
    // Groups of the 2D view (ZoralGUIGroups.cpp): the Edit actions "open" and "close" act on the
    // group of the object worked on, and are enabled only when it can be opened or closed.
    void groupOpen();
    void groupClose();
    void updateGroupActions();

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

    void connectGroupActions();
    void connectActions();
    void connectOptimisation();  // ZoralGUIOptimise.cpp
    // Selection, select all/none and zoom to the selection between the 2D view and the window.
    void connectEditingView();
    void connectGeometryImport();
    // Copy, Paste and Delete, whose keys belong to the 2D view only.
    void connectClipboardActions();
    // The exterior and subreflector actions, the 2D view's drawing modes and the context actions of
    // outlines drawn through points and of profiled sections.
    void connectExteriorActions();
    // The closed horn's context menu: align its input or output to the origin, create or remove
    // its exterior (each one undo step).
    void addHornContextActions(const std::shared_ptr<Horn>& horn, QActionGroup* group);
    void createSizedSection(bool step);
    // The section actions, the insert mode's command and the 2D view's context actions.
    void connectSectionActions();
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
    HornDesignerWidget* m_designer = nullptr;
    HornWidgetGL* m_hornView = nullptr;
    PropertyEditor* m_propertyEditor = nullptr;
    QWidget* m_geometryPage = nullptr;
    View3DDialog* m_view3D = nullptr;
    AnalysisSetupController* m_analysisSetup = nullptr;
    QAction* m_insertSection = nullptr;
    QActionGroup* m_modeGroup = nullptr;
    ResultsPageController* m_resultsPage = nullptr;
    QDir m_programDirectory;
    std::unique_ptr<ZoralConnector> m_connector;
    std::shared_ptr<ZoralProxy> m_proxy;
    HelpClient* m_help = nullptr;
    QDomDocument m_setup;  // the project set-up document; the results tree keeps it once it exists
    bool m_grid = true;    // the 2D view's grid flag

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
