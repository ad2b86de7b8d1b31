// AnalysisManager.cpp — the results tree: the view of the project set-up document, what the
// selected rows are, their context menu from the entry table, clicks and double clicks.
#include "AnalysisManager.h"

#include "CommentViewer.h"
#include "ResultsActions.h"
#include "ResultsPlots.h"
#include "TError.h"
#include "UserMessage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QErrorMessage>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>

using namespace zoral::values;
using namespace zoral::plot;

namespace zoral::analysis {

// Shows a project set-up document as a tree and turns clicks on its rows into menus, default
// actions and drags. Signals of the document shown replace the model, open the first row or report
// errors; when the project's document is gone, the tree falls back to its own. Mouse handlers
// record which button was used, then catchClick() has analyseSelection() classify the selected
// rows, and buildContextMenu() fills the menu from that result. The same menu supplies the action
// of a double click.
AnalysisManager::AnalysisManager(QWidget* parent) : QTreeView(parent), m_ownSetup(std::make_unique<ProjectSetup>())
{
    setWindowIcon(QIcon(":/icons/Resources/zoral-icon.png"));
    setItemsExpandable(true);
    // A double click performs the row's default action instead.
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The default way to ask is a message box over the tree; setQuestionHandler() replaces it.
    m_ask = [this](const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) {
        return QMessageBox::question(this, title, text, buttons, defaultButton);
    };
    // The box belongs to the window around the tree, as a dialog of the Results page.
    m_errorBox = new QErrorMessage(parent);
    m_commentViewer = new CommentViewer(this);
    m_actions = std::make_unique<ResultsActions>(this);
    m_plots = std::make_unique<ResultsPlots>(this);
    // Comes last because it connects signals to handlers that use the members made above;
    // showError(), for one, uses m_errorBox without a test.
    setSetup(nullptr);
}

AnalysisManager::~AnalysisManager()
{
    // The links are cut first, so that no document signal calls into the tree while its members
    // are being destroyed.
    for (const QMetaObject::Connection& link : std::as_const(m_setupLinks))
        disconnect(link);
    setModel(nullptr);
    // With a parent, the box is deleted by that parent. The QPointer is null if that has already
    // happened.
    if (m_errorBox && !m_errorBox->parent())
        delete m_errorBox;
    m_actions.reset();  // its actions are children of the tree; the table object goes first
}

// m_setup is a QPointer, so it turns null by itself when the project's document is destroyed, and
// the tree's own document takes over.
ProjectSetup* AnalysisManager::setup() const { return m_setup ? m_setup.data() : m_ownSetup.get(); }

void AnalysisManager::setSetup(ProjectSetup* setup)
{
    // Without this the earlier document would go on driving the tree, and setting the same
    // document twice would run each handler twice.
    for (const QMetaObject::Connection& link : std::as_const(m_setupLinks))
        disconnect(link);
    m_setupLinks.clear();
    m_setup = setup;
    ProjectSetup* shown = this->setup();
    m_setupLinks << connect(shown, &ProjectSetup::modelReplaced, this, &AnalysisManager::showModel)
                 << connect(shown, &ProjectSetup::resultsAdded, this,
                            [this] {
                                // the model is refreshed already: the first run is opened
                                const QModelIndex first = model() ? model()->index(0, 0) : QModelIndex();
                                if (first.isValid())
                                    expand(first);
                            })
                 << connect(shown, &ProjectSetup::saveProject, this, &AnalysisManager::saveProject)
                 << connect(shown, &ProjectSetup::errorReported, this, &AnalysisManager::showError)
                 << connect(shown, &ProjectSetup::analysisCountChanged, this, &AnalysisManager::analysisCountChanged);
    // modelReplaced only tells of later changes, so the present model is shown directly.
    showModel(shown->domModel());
}

// A null model leads back to setSetup(nullptr), which calls this method again with the model of
// the tree's own document. That document must therefore have a model, or the two would call each
// other without end.
void AnalysisManager::showModel(DomModel* model)
{
    if (model)
        setModel(model);
    else  // the project's document goes with the project: the tree's own is shown meanwhile
        setSetup(nullptr);
}

void AnalysisManager::showError(const QString& text)
{
    m_errorBox->setWindowTitle("ZORAL Error");
    m_errorBox->showMessage(text);
}

void AnalysisManager::refreshAndExpand()
{
    DomModel* model = setup()->domModel();
    model->refresh();
    // Taken after the refresh, since an index from before it may no longer be valid.
    const QModelIndex first = model->index(0, 0);
    if (first.isValid())
        expand(first);
}

void AnalysisManager::setPlotHandler(PlotHandler* handler)
{
    m_plotHandler = handler;
    m_plots->setPlotHandler(handler);
    if (handler)
        m_actions->enablePlotEntries();
}

EDIDualRange* AnalysisManager::spectrogramSelector() const { return m_plots->spectrogramSelector(); }

QAction* AnalysisManager::findAction(const QString& key) const { return m_actions->find(key); }

// Reduces the selection to one kind and parent kind for the menu. Rows are uniform only if both
// agree with the first row: two rows of equal kind under parents of different kinds are not. An
// empty selection is not uniform either.
void AnalysisManager::analyseSelection(const QModelIndexList& selected)
{
    m_uniform = false;
    m_kind.clear();
    m_parentKind.clear();
    if (selected.isEmpty())
        return;
    const SetupRow first = ProjectSetup::row(selected.first());
    m_uniform = true;
    for (int i = 1; i < selected.size() && m_uniform; ++i) {
        const SetupRow row = ProjectSetup::row(selected[i]);
        if (row.kind != first.kind || row.parentKind != first.parentKind)
            m_uniform = false;
    }
    m_kind = first.kind;
    m_parentKind = first.parentKind;
    if (selected.size() == 1) {
        const SetupRow current = ProjectSetup::row(currentIndex());
        if (current.hasRun)
            m_contextRun = current.run;
    } else {
        m_contextRun.clear();
    }
}

void AnalysisManager::buildContextMenu()
{
    if (!m_uniform)
        return;
    m_menu.clear();
    // Clears the default left by the previous selection, so that a double click cannot trigger an
    // entry meant for other rows.
    m_menu.setDefaultAction(nullptr);
    const QModelIndexList selected = selectedIndexes();
    const bool expanded = !selected.isEmpty() && isExpanded(selected.first());
    // The table has the last word: if it returns false, catchClick() does not pop up the menu.
    m_uniform = m_actions->build(m_menu, m_kind, m_parentKind, selected.size() == 1, expanded);
}

void AnalysisManager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->pos();
        const QModelIndex index = indexAt(event->pos());
        // Must be read before the base class handles the press, which may change the selection.
        m_pressOnSelection = index.isValid() && selectionModel() && selectionModel()->isSelected(index);
    }
    QTreeView::mousePressEvent(event);
}

void AnalysisManager::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // The distance is the sum of both axes: with a drag distance of 10, a move by (4, 5) is still
    // short and one by (6, 4) starts the drag.
    if ((event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        // Short of a drag the tree would select the rows the mouse sweeps, which would leave only
        // the pressed one of several selected rows to drag: a press on the selection keeps it.
        if (!m_pressOnSelection)
            QTreeView::mouseMoveEvent(event);
        return;
    }
    const QModelIndexList selected = selectedIndexes();
    analyseSelection(selected);
    // An empty document means that the selected rows offer nothing to drag.
    const QByteArray document = m_plots->dragDocument(selected);
    if (document.isEmpty())
        return;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, and Qt deletes the drag itself after exec().
    auto* data = new QMimeData;
    data->setData("Text/xml", document);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void AnalysisManager::mouseReleaseEvent(QMouseEvent* event)
{
    m_rightClick = event->button() == Qt::RightButton;
    QTreeView::mouseReleaseEvent(event);
    // A right click selects nothing new and emits no clicked(): the menu is asked for here.
    if (m_rightClick) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            catchClick(index);
    }
}

void AnalysisManager::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Set only while this event is handled, so that catchClick() can tell a double click from
    // other calls.
    m_doubleClick = event->button() == Qt::LeftButton;
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (m_doubleClick && index.isValid())
        catchClick(index);
    m_doubleClick = false;
}

void AnalysisManager::catchClick(const QModelIndex& index)
{
    m_clicked = index;
    const QModelIndexList selected = selectedIndexes();
    if (m_rightClick) {
        analyseSelection(selected);
        buildContextMenu();
        if (m_uniform)
            m_menu.popup(QCursor::pos());
    } else if (m_doubleClick) {
        analyseSelection(selected);
        performDefaultAction();
    }
    // Both flags are cleared here, so that one click is not handled again as part of the next.
    m_rightClick = m_doubleClick = false;
}

void AnalysisManager::performDefaultAction()
{
    if (!m_uniform)
        return;
    try {
        buildContextMenu();
        const QList<QAction*> entries = m_menu.actions();
        if (entries.isEmpty())
            return;
        // A lone entry is triggered even if it is not marked as default; among several, only the
        // marked one runs, and without a mark nothing happens.
        if (entries.size() > 1) {
            if (QAction* d = m_menu.defaultAction())
                d->trigger();
        } else {
            entries.first()->trigger();
        }
    } catch (const TError& e) {
        // A TError thrown by the triggered entry ends here as a message instead of leaving the
        // mouse event handler.
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, tr("An error occurred."), e.message);
    }
}

// Opens the row and then its children, depth first, until a row has none. An invalid index stands
// for the root, so passing one opens the whole tree.
void AnalysisManager::expandRecursively(const QModelIndex& index)
{
    if (!model())
        return;
    expand(index);
    for (int r = 0; r < model()->rowCount(index); ++r)
        expandRecursively(model()->index(r, 0, index));
}

}  // namespace zoral::analysis
