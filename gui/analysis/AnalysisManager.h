// AnalysisManager.h — the results tree: a view of the project set-up document (ProjectSetup) with
// the context menu of its rows. The menu's entries and what they do are the table of
// ResultsActions; the result windows they open are ResultsPlots'.
#pragma once
#include "ProjectSetup.h"

#include <QErrorMessage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>

namespace zoral::plot {
class PlotHandler;
class EDIDualRange;
}  // namespace zoral::plot
class QUndoStack;
namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisViewer;
class CommentViewer;
class ResultSelection;
class ResultsActions;
class ResultsPlots;

class AnalysisManager : public QTreeView {
    Q_OBJECT
public:
    explicit AnalysisManager(QWidget* parent = nullptr);
    ~AnalysisManager() override;

    // The document shown: the project's (not owned); until one is set, and after it is gone, a
    // document of the tree's own.
    void setSetup(ProjectSetup* setup);
    ProjectSetup* setup() const;
    void refreshAndExpand();

    // Result windows: the plot handler and window area they open in, the link to zoral-analysis
    // for recalculations, the undo stack that comment edits go on; none of them is owned.
    void setPlotHandler(plot::PlotHandler* handler);
    plot::PlotHandler* plotHandler() const { return m_plotHandler; }
    void setAnalysisViewer(AnalysisViewer* viewer) { m_viewer = viewer; }
    AnalysisViewer* analysisViewer() const { return m_viewer; }
    void setProxy(std::shared_ptr<zoral::link::ZoralProxy> proxy) { m_proxy = std::move(proxy); }
    std::shared_ptr<zoral::link::ZoralProxy> proxy() const { return m_proxy; }
    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    QUndoStack* undoStack() const { return m_undoStack; }
    // The aperture radius of the project's current horn in metres (0 without a horn).
    void setApertureRadius(std::function<double()> radius) { m_apertureRadius = std::move(radius); }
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
    QString contextRunName() const { return m_contextRun; }
    QAction* findAction(const QString& key) const;  // by the entry's key (the name of what it does)
    void performDefaultAction();
    void expandRecursively(const QModelIndex& index);
    QModelIndexList selectedRows() const { return selectedIndexes(); }

    // The entries and the result windows they open.
    ResultsActions* actions() const { return m_actions.get(); }
    ResultsPlots* plots() const { return m_plots.get(); }
    CommentViewer* commentViewer() const { return m_commentViewer; }
    plot::EDIDualRange* spectrogramSelector() const;  // made on first use
    // The box that shows failed registrations and look-ups of results; it offers to stop showing
    // a message again.
    QErrorMessage* errorBox() const { return m_errorBox; }

signals:
    void revertToDesign(QString run);
    void analysisWindowsStatesChanged(bool changed);
    void saveProject();
    void exportSwe(QStringList runPath);
    void analysisCountChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class ResultsActions;
    friend class ResultsPlots;
    void catchClick(const QModelIndex& index);
    void showModel(DomModel* model);
    void showError(const QString& text);

    std::unique_ptr<ProjectSetup> m_ownSetup;
    QPointer<ProjectSetup> m_setup;
    QList<QMetaObject::Connection> m_setupLinks;
    plot::PlotHandler* m_plotHandler = nullptr;
    AnalysisViewer* m_viewer = nullptr;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    QUndoStack* m_undoStack = nullptr;
    QuestionHandler m_ask;
    FileChooser m_chooseFile;
    std::function<double()> m_apertureRadius;
    CommentViewer* m_commentViewer = nullptr;
    QPointer<QErrorMessage> m_errorBox;
    std::unique_ptr<ResultsActions> m_actions;
    std::unique_ptr<ResultsPlots> m_plots;
    QMenu m_menu;
    bool m_uniform = false;
    QString m_kind, m_parentKind, m_contextRun;
    QModelIndex m_clicked;
    bool m_rightClick = false, m_doubleClick = false;
    // The last left press in the viewport, and whether it fell on a row already selected (the
    // rows a drag would carry).
    QPoint m_pressPosition{0, 0};
    bool m_pressOnSelection = false;
};

}  // namespace zoral::analysis
