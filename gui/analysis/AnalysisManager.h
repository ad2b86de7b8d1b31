// AnalysisManager.h — the results tree: the project set-up document (every run of the project, the
// result files each run produced, the user's comments), its registrations after a run and the
// deletion of runs with their known files.
#pragma once
#include "DomModel.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>

class EDIQuadSelector;
class PlotHandler;
class PlotWidget;
class QMdiSubWindow;
class QUndoStack;
struct PlotSelectionParameter;

class EDIDualRange;
namespace zoral {
class ZoralProxy;
}

namespace zoral::analysis {

class AnalysisViewer;
class CommentViewer;
class ResultSelection;

// The selected "frequency" rows of one result file: the run and sub-analysis names, the file's
// modification time and the rows' "i" values in selection order.
struct FrequencySelection {
    QStringList names;
    QDateTime modified;
    QList<int> indices;
};

class AnalysisManager : public QTreeView {
    Q_OBJECT
public:
    explicit AnalysisManager(QWidget* parent = nullptr);
    ~AnalysisManager() override;

    // The document as a whole.
    void newDocument();
    void setDocument(QDomDocument document);
    QDomDocument document() const { return m_document; }
    DomModel* domModel() const { return m_model; }
    void setProjectDirectory(const QDir& folder);
    QDir projectDirectory() const { return m_projectDir; }
    QDir projectSubDir(const QString& name) const;
    QDir projectSubDir(const QStringList& names) const;

    // Runs. A run name must be a single folder name; an unfit name throws TError.
    void addAnalysis(const QString& name);
    void addOptimisation(const QString& name);
    void addTolerance(const QString& name);
    void addSubAnalysis(const QString& run, const QString& sub);
    QString makeUniqueName(const QString& base, QStringList* used) const;
    QString uniqueName(const QString& base) const { return makeUniqueName(base, nullptr); }
    void setComment(const QString& run, const QString& text);
    QString comment(const QString& run) const;
    void setToleranceStatistics(const QString& run, const QString& file);

    // Looking up.
    QDomElement findElement(const QString& name) const;  // throws TError
    QDomElement findElement(const QStringList& runPath) const;
    QString childPath(const QString& run, const QString& child) const;
    QString cutPath(const QStringList& runPath);
    QStringList analysisNames() const;
    QStringList subAnalysisNames(const QString& run) const;
    QStringList analysisAndOptimisationNames() const;
    static QDomElement enclosingRun(const QDomElement& e);
    static QDomElement enclosingSubAnalysis(const QDomElement& e);
    static QFileInfo relativePath(const QFileInfo& file, const QDir& folder);

    // Registering a run's results (files by their full paths).
    void registerGeometry(const QString& run, const QString& objectFile, const QString& svgFile);
    void registerReturnLoss(const QStringList& runPath, const QString& file);
    void registerAdditionalData(const QStringList& runPath, const QString& file);
    void registerBeamParameters(const QStringList& runPath, const QString& file, bool beam, bool additional);
    void registerCuts(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerGrid(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerOhmicLoss(const QStringList& runPath);
    void registerS11EH(const QStringList& runPath);
    void registerThroatReflection(const QStringList& runPath, const QStringList& frequencies);
    void registerTransmissionCoefficients(const QStringList& runPath, const QStringList& frequencies);
    void registerApertureModalSpectra(const QStringList& runPath, const QStringList& frequencies);
    void registerApertureFields(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerSurfaceCurrents(const QStringList& runPath, const QStringList& frequencies);
    void registerFieldInsideHorn(const QStringList& runPath, const QStringList& frequencies);
    void registerRadiationPattern3D(const QStringList& runPath, double maxRadius, const QStringList& frequencies);
    void registerOptimisationResults(const QString& run, const QString& origObjectFile, const QString& optimObjectFile,
                                     const QString& origSvg, const QString& optimSvg, const QString& summaryFile,
                                     const QString& iterationFile);
    void setResultAttribute(const QStringList& runPath, const QStringList& chain, const QString& attribute,
                            const QStringList* frequencies, const QStringList* before, const QVariant& value);

    // Deleting runs.
    void deleteAnalysisFiles(QDomElement run);
    void removeAnalysisByName(const QString& name);  // throws TError for an unknown run

    // Who may hold a result file open (the plot windows): asked, with the file's path relative to
    // the project data folder, before an EDI file is removed; false keeps the file.
    void setFileReleaser(std::function<bool(const QString&)> releaser) { m_releaseFile = std::move(releaser); }

    void refreshAndExpand();

    // Result windows: the plot handler and window area they open in, the link to zoral-analysis
    // for recalculations, the undo stack that comment edits go on; none of them is owned.
    void setPlotHandler(PlotHandler* handler);
    PlotHandler* plotHandler() const { return m_plotHandler; }
    void setAnalysisViewer(AnalysisViewer* viewer) { m_viewer = viewer; }
    AnalysisViewer* analysisViewer() const { return m_viewer; }
    void setProxy(std::shared_ptr<zoral::ZoralProxy> proxy) { m_proxy = std::move(proxy); }
    std::shared_ptr<zoral::ZoralProxy> proxy() const { return m_proxy; }
    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    // The aperture radius of the project's current horn in metres (0 without a horn).
    void setApertureRadius(std::function<double()> radius) { m_apertureRadius = std::move(radius); }
    QUndoStack* undoStack() const { return m_undoStack; }
    // Questions put to the user (deleting runs); tests answer in place of the box.
    using QuestionHandler = std::function<QMessageBox::StandardButton(const QString& title, const QString& text,
                                                                      QMessageBox::StandardButtons buttons,
                                                                      QMessageBox::StandardButton defaultButton)>;
    void setQuestionHandler(QuestionHandler handler) { m_ask = std::move(handler); }
    // The file dialog that asks for a result file to plot (caption, start folder, filter); returns
    // the chosen path or "" when cancelled. Without one, the standard open dialog.
    using FileChooser = std::function<QString(const QString& caption, const QString& start, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The context menu and the selection it was built for.
    void analyseSelection(const QModelIndexList& selected);
    void buildContextMenu();
    QMenu& contextMenu() { return m_menu; }
    bool selectionIsUniform() const { return m_uniform; }
    QString selectionKind() const { return m_kind; }
    QString contextRunName() const { return m_contextRun; }
    QAction* findAction(const QString& slot) const;  // by the name of the slot it triggers
    void expandRecursively(const QModelIndex& index);

    // The two plot roads and the descriptions of the selection.
    void plotSelected(const QList<PlotSelectionParameter>& setup, const QList<QMap<QString, int>>& presets,
                      bool amplitude, bool phase, PlotWidget* window);
    void plotSelectedCombinations(const QList<PlotSelectionParameter>& setup, QStringList presetNames, bool amplitude,
                                  bool phase, PlotWidget* window);
    static QList<QList<int>> indexCombinations(const QList<int>& counts);
    QList<QPair<QString, QString>> selectedResultFiles() const;
    QMap<QString, FrequencySelection> selectedFrequencyFiles() const;
    QMultiMap<QString, QPair<QString, QString>> selectedPeakFiles() const;
    static QList<QPair<QMdiSubWindow*, QStringList>> windowsUsingRunFiles(
        const QList<QPair<QMdiSubWindow*, QStringList>>& windows, const QList<QDomElement>& runs);
    static QString inheritedAttribute(const QDomElement& element, const QString& name);
    static QString outermostAttribute(const QDomElement& element, const QString& name);
    QDomElement elementOf(const QModelIndex& index) const;
    ResultSelection& resultSelection() { return *m_selection; }
    EDIDualRange* spectrogramSelector() const { return m_spectrogramSelector; }  // made on first use
    CommentViewer* commentViewer() const { return m_commentViewer; }

public slots:
    bool deleteProjectFilesDir(const QDir& folder, const QDir& projectDir);

    void catchClick(const QModelIndex& index);
    void expandBelowSelected();
    void collapseBelowSelected();
    void performDefaultAction();
    void performPlotGeometry();
    void performViewAllComments();
    void performEditAnalysisComment();
    void performPlotOriginalGeometry();
    void performPlotOptimisedGeometry();
    void performPlotGeometryComparison();
    void actionPerformPlotGenericSelected();
    void toggleReflectionCoefficientAmplitude();
    void toggleReflectionCoefficientPhase();
    void performPlotReflectionCoefficientSelected();
    void performPlotRadiationPatternSelected();
    void performPlotPeakDirectivitySelected();
    void performPlotPeakDirectionSelected();
    void performPlotTE11toTM11RflctCoeff();
    void performPlotRflctCoeffAtThroatSelected();
    void performPlotTransmissionCoefficientSelectedSlot();
    void togglePlotOnSameWidget();

    // Maintenance of finished runs.
    void toggleRadiationPatternAmplitude();
    void toggleRadiationPatternPhase();
    void toggleGenericAmplitude();
    void toggleGenericPhase();
    void exportSweSlot();
    void revertToDesign();
    void revertToDesignBeforeOptim();
    void revertToDesignAfterOptim();
    void deleteAnalysis();
    void showOptimisationSummary();
    void showSummaryAndComparison();
    void showToleranceAnalysisSummary();
    void showOptimisationIterationPlots();
    void recalculatePlots();
    // "Recalculate Cuts" of the pattern dialog: the cuts of the run it shows, then the dialog again
    // when reopen is set.
    void recalculateAndAnalysePlots(bool reopen);
    void performPlotApertureModalSpectraSelected();
    void performPlotApertureFields();
    void performPlotApertureFieldsSelected();
    void performPlotRadiationPatternSpectrogram();
    void performPlotUVGridSpectrogram();
    void performPlotUVGridSpectrogramSelected();

    // Plotting a result file the user picks, outside the tree (needs a saved project).
    void plotReturnLossFromFile();
    void plotRadiationPatternFromFile();

    // Results computed afterwards from a run's stored analysis, when their file is missing: file is
    // the run name, "/" and the file's path inside the run folder.
    void calculateApertureFields(const QString& run, const QString& sub, const QString& file);
    void calculateUVGrid(const QString& run, const QString& sub, const QString& file);

    // The 3D result windows, one per selected "frequency" row (AnalysisManager3DPlots.cpp).
    void performPlotSurfaceCurrents();
    void performPlotFieldInsideHorn();
    void performPlotRadiationPatterns3D();

signals:
    void revertToDesign(QString run);
    void analysisWindowsStatesChanged(bool changed);
    void saveProject();
    void exportSwe(QStringList runPath);
    void analysisCountChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void createActions();
    void connect3DPlotActions();
    void open3DPlots(int kind, const QString& titleStart);
    QAction* makeAction(const QString& text, const QString& key, const char* member, bool checkable = false,
                        bool checked = false, const QString& icon = QString());
    void addEntries(const QList<QAction*>& entries);
    void showGeometries(const QString& defaultRun, const QString& title);
    void calculateField(const QString& run, const QString& sub, const QString& file, bool grid);
    EDIDualRange* makeSpectrogramSelector();
    // Asks for an EDI file to plot; "" when there is no saved project, the user cancelled or the
    // file is gone. The answer is relative to the project data folder.
    QString chooseResultFile(const QString& caption, const QString& messageTitle);
    void openSummary(const QString& title, const QString& file);
    QString runFile(const QModelIndex& index, const QString& defaultName) const;
    void plotPreset(const QList<PlotSelectionParameter>& setup, bool amplitude, bool phase);
    void installModel();
    QDomElement addRun(const QString& tag, const QString& name);
    QString storedPath(const QStringList& runPath, const QString& file) const;
    void reportError(const QString& text, const QString& what);

    QDomDocument m_document;
    QDomElement m_root;
    QDir m_projectDir;
    DomModel* m_model = nullptr;
    std::function<bool(const QString&)> m_releaseFile;

    PlotHandler* m_plotHandler = nullptr;
    AnalysisViewer* m_viewer = nullptr;
    std::shared_ptr<zoral::ZoralProxy> m_proxy;
    QUndoStack* m_undoStack = nullptr;
    QuestionHandler m_ask;
    FileChooser m_chooseFile;
    std::function<double()> m_apertureRadius;
    std::unique_ptr<ResultSelection> m_selection;
    EDIDualRange* m_spectrogramSelector = nullptr;  // a child dialog, kept between uses
    CommentViewer* m_commentViewer = nullptr;
    QMap<QString, QAction*> m_actions;  // by slot name
    QMenu m_menu;
    bool m_uniform = false;
    QString m_kind, m_parentKind, m_contextRun;
    QModelIndex m_clicked;
    bool m_rightClick = false, m_doubleClick = false;
    QList<PlotSelectionParameter> m_genericSetup;
    QString m_genericSelectedText, m_genericSpecifyText;

    // The plot data selection dialogs behind the "Specify ..." entries: one for field cuts (with
    // "Recalculate Cuts"), one for every other result kind. Made with the plot handler.
    void createSelectionDialogs();
    void specifyPlot(const QList<PlotSelectionParameter>& setup, bool fieldCut, bool amplitude, bool phase);
    EDIQuadSelector* m_fieldCutSelector = nullptr;
    EDIQuadSelector* m_generalSelector = nullptr;
};

}  // namespace zoral::analysis
