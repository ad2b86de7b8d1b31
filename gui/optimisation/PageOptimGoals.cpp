// PageOptimGoals.cpp — the goals page: its form, buttons, context menu, keys and the removal of goals.
#include "PageOptimGoals.h"

#include "AnalysisProject.h"
#include "GoalTableModel.h"
#include "KavroDelegate.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;

namespace zoral::optimisation {

namespace {
// Number of the column whose cells are edited in place. A double click, Return, Space or Delete
// there belongs to the cell, so the handlers below compare with it before they edit, remove or
// open a menu.
constexpr int kWeightColumn = GoalTableModel::ColumnWeight;
const char* const kAddIcon = ":/icons/Resources/goal-add-goal.png";
const char* const kEditIcon = ":/icons/Resources/goal-edit.png";
const char* const kRemoveIcon = ":/icons/Resources/goal-remove.png";
}  // namespace

// Builds the widgets and layouts under host but connects no signal; setupInterface does that
// afterwards through the member pointers filled here. Edit and Remove start disabled because no
// row is current yet.
void PageOptimGoalsForm::setupUi(QWidget* host)
{
    // A name the host already carries is kept, so a page embedded under its own object name can
    // still be found by it.
    if (host->objectName().isEmpty())
        host->setObjectName("PageOptimGoalsClass");
    host->resize(587, 444);
    gridLayout = new QGridLayout(host);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setObjectName("gridLayout");
    groupBox_Goals = new QGroupBox(host);
    groupBox_Goals->setObjectName("groupBox_Goals");
    horizontalLayout = new QHBoxLayout(groupBox_Goals);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    horizontalLayout->setObjectName("horizontalLayout");
    verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(6);
    verticalLayout->setObjectName("verticalLayout");
    goalTableView = new QTableView(groupBox_Goals);
    goalTableView->setObjectName("goalTableView");
    goalTableView->setAlternatingRowColors(true);
    goalTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    goalTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With sorting on, a row number in the view need not be the row number in the goal model,
    // which is why the slots go through currentSourceIndex before they read a row.
    goalTableView->setSortingEnabled(true);
    verticalLayout->addWidget(goalTableView);
    horizontalLayout->addLayout(verticalLayout);
    vboxLayout = new QVBoxLayout();
    vboxLayout->setSpacing(6);
    vboxLayout->setObjectName("vboxLayout");
    // The group box is the parent of each button and deletes it, so the form's pointers must not
    // be deleted by hand.
    auto button = [&](const char* name, const char* icon) {
        auto* b = new QToolButton(groupBox_Goals);
        b->setObjectName(name);
        b->setIcon(QIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    toolButton_AddGoal = button("toolButton_AddGoal", kAddIcon);
    vboxLayout->addWidget(toolButton_AddGoal);
    toolButton_EditGoal = button("toolButton_EditGoal", kEditIcon);
    toolButton_EditGoal->setEnabled(false);
    vboxLayout->addWidget(toolButton_EditGoal);
    line_3 = new QFrame(groupBox_Goals);
    line_3->setObjectName("line_3");
    line_3->setFrameShape(QFrame::HLine);
    line_3->setFrameShadow(QFrame::Sunken);
    vboxLayout->addWidget(line_3);
    toolButton_Remove = button("toolButton_Remove", kRemoveIcon);
    toolButton_Remove->setEnabled(false);
    vboxLayout->addWidget(toolButton_Remove);
    // The expanding spacer takes up the spare height and keeps the buttons at the top; the layout
    // takes ownership of it.
    vboxLayout->addItem(new QSpacerItem(20, 321, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(vboxLayout);
    gridLayout->addWidget(groupBox_Goals, 0, 0);
    // Must stay last: retranslateUi dereferences the group box and the three buttons.
    retranslateUi(host);
}

// Sets the visible texts and can be called again once setupUi has created the widgets. A window
// title that is already set is left alone.
void PageOptimGoalsForm::retranslateUi(QWidget* host)
{
    if (host->windowTitle().isEmpty())
        host->setWindowTitle(QApplication::translate("PageOptimGoalsClass", "PageOptimGoals"));
    groupBox_Goals->setTitle(QApplication::translate("PageOptimGoalsClass", "Goals"));
    toolButton_AddGoal->setText(QApplication::translate("PageOptimGoalsClass", "Add Goal..."));
    toolButton_EditGoal->setText(QApplication::translate("PageOptimGoalsClass", "Edit Goal..."));
    toolButton_Remove->setText(QApplication::translate("PageOptimGoalsClass", "Remove"));
}

PageOptimGoals::PageOptimGoals(QWidget* parent) : QWidget(parent), m_wizard(this)
{
    // Rows are sorted again when the goal model's data changes, so a goal can move in the view
    // after an edit.
    m_sortModel.setDynamicSortFilter(true);
    m_addAction = new QAction(QIcon(kAddIcon), tr("Add goal..."), this);
    m_editAction = new QAction(QIcon(kEditIcon), tr("Edit goal..."), this);
    m_removeAction = new QAction(QIcon(kRemoveIcon), tr("Remove..."), this);
    connect(m_addAction, &QAction::triggered, this, &PageOptimGoals::actionAddGoal);
    connect(m_editAction, &QAction::triggered, this, &PageOptimGoals::actionEditGoal);
    connect(m_removeAction, &QAction::triggered, this, &PageOptimGoals::actionRemoveGoal);
    m_wizard.setModal(true);
    connect(&m_wizard, &QDialog::accepted, this, &PageOptimGoals::wizardAccepted);
    connect(&m_wizard, &QDialog::rejected, this, &PageOptimGoals::wizardRejected);
    setupInterface(this);
}

PageOptimGoals::~PageOptimGoals() = default;

// Fills the form into host and wires it to the slots. The model pointer is cleared before
// updateButtons runs, since that call reaches currentIsValid, which reads it.
void PageOptimGoals::setupInterface(QWidget* host)
{
    m_host = host;
    m_rightPressed = m_doubleClicked = false;
    m_model = nullptr;
    m_form.setupUi(host);
    QTableView* view = m_form.goalTableView;
    view->setItemDelegate(new KavroDelegate(view));
    // Two filters are needed because key events arrive at the table view itself, while mouse
    // events arrive at its viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, &PageOptimGoals::catchClick);
    connect(view, &QAbstractItemView::doubleClicked, this, &PageOptimGoals::catchDoubleClick);
    connect(m_form.toolButton_AddGoal, &QToolButton::clicked, this, &PageOptimGoals::actionAddGoal);
    connect(m_form.toolButton_EditGoal, &QToolButton::clicked, this, &PageOptimGoals::actionEditGoal);
    connect(m_form.toolButton_Remove, &QToolButton::clicked, this, &PageOptimGoals::actionRemoveGoal);
    updateButtons();
}

// A null proxy is ignored and the earlier one stays. The goal model receives the proxy only in
// setProject, so this must be called before it.
void PageOptimGoals::setProxy(std::shared_ptr<ZoralProxy> proxy)
{
    if (!proxy)
        return;
    m_proxy = std::move(proxy);
    m_wizard.setProxy(m_proxy);
}

// Connects the page to a project. Without a project the undo stack becomes null and adding is
// disabled; without a model the table keeps the one it showed before.
void PageOptimGoals::setProject(const std::shared_ptr<analysis::AnalysisProject>& project, GoalTableModel* model)
{
    m_project = project;
    m_undoStack = project ? project->undoStack() : nullptr;
    m_wizard.setUndoStack(m_undoStack);
    if (model) {
        m_model = model;
        // The model gets its proxy and undo stack before it is attached to the view and refilled.
        m_model->setProxy(m_proxy);
        m_model->setUndoStack(m_undoStack);
        m_sortModel.setSourceModel(m_model);
        m_form.goalTableView->setModel(&m_sortModel);
        m_model->resetModel();
        m_model->updateTable();
        m_model->resetModel();
        // Widths are measured from the current contents, so this follows the refill.
        m_form.goalTableView->resizeColumnsToContents();
    }
    m_wizard.setProject(project);
    updateButtons();
}

// Translates the view's current cell to the goal model: if sorting shows source row 2 at the top,
// view row 0 gives row 2 here. Before a model is set the current index belongs to no model, and
// the result is an invalid index instead of a mapping of a foreign one.
QModelIndex PageOptimGoals::currentSourceIndex() const
{
    const QModelIndex current = m_form.goalTableView->currentIndex();
    return current.model() == &m_sortModel ? m_sortModel.mapToSource(current) : QModelIndex();
}

bool PageOptimGoals::currentIsValid() const
{
    const QModelIndex index = currentSourceIndex();
    return m_model && index.isValid() && index.row() >= 0 && index.column() >= 0;
}

void PageOptimGoals::updateButtons()
{
    // Adding needs only a project with an optimisation manager, whereas editing and removing need
    // a current row.
    m_form.toolButton_AddGoal->setEnabled(m_project && m_project->optimisationManager());
    const bool valid = currentIsValid();
    m_form.toolButton_EditGoal->setEnabled(valid);
    m_form.toolButton_Remove->setEnabled(valid);
}

// Refills the one shared menu. The three actions have the page as parent, so clear() takes them
// out without deleting them. Edit appears only for a valid index; Remove is listed in every case,
// because actionRemoveGoal checks the current row itself.
void PageOptimGoals::buildMenu(const QModelIndex& index)
{
    m_menu.clear();
    if (m_model) {
        if (index.isValid())
            m_menu.addAction(m_editAction);
        m_menu.addAction(m_addAction);
    }
    m_menu.addSeparator();
    m_menu.addAction(m_removeAction);
}

// Acts on the flags noted earlier: a right press takes precedence over a double click, and both
// are cleared at the end so that neither carries over to the next click.
void PageOptimGoals::catchClick(QModelIndex index)
{
    updateButtons();
    if (m_rightPressed) {
        buildMenu(index);
        m_menu.popup(QCursor::pos());
    } else if (m_doubleClicked) {
        performSelectedDefault();
    }
    m_rightPressed = m_doubleClicked = false;
}

// The event filter sees the double click first and sets the flag; this slot then takes it back for
// the weight column, where the cell's own editor is wanted.
void PageOptimGoals::catchDoubleClick(QModelIndex index) { m_doubleClicked = index.column() != kWeightColumn; }

// The point must be in global screen coordinates, as QMenu::popup expects. The empty index leaves
// Edit out of the menu.
void PageOptimGoals::catchContextMenuRequested(QPoint point)
{
    buildMenu({});
    m_menu.popup(point);
}

void PageOptimGoals::performHeaderClicked()
{
    if (m_rightPressed) {
        buildMenu({});
        m_menu.popup(QCursor::pos());
    }
    m_rightPressed = m_doubleClicked = false;
}

// Goes through the button's click(), which does nothing while the button is disabled, so the
// button's state also governs Return and double clicks.
void PageOptimGoals::performSelectedDefault()
{
    if (currentIsValid() && currentSourceIndex().column() != kWeightColumn)
        m_form.toolButton_EditGoal->click();
}

// Turns keys on the table and mouse presses on its viewport into page actions. It observes only:
// the result is false on every path, so the view still handles the event itself.
bool PageOptimGoals::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* view = m_form.goalTableView;
    // The keys of a weight being typed reach the view too, from its editor: they are the editor's
    // (a Backspace there removes nothing and rebinds nothing, which would close the editor and drop
    // the typed weight).
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != view && view->isAncestorOf(focus);
    if (watched == view && !editing) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // With no current cell the column is -1, not the weight column, so the menu still
            // opens, without Edit.
            if (key == Qt::Key_Space && view->currentIndex().column() != kWeightColumn) {
                buildMenu(currentIsValid() ? currentSourceIndex() : QModelIndex());
                const QRect cell = view->visualRect(view->currentIndex());
                m_menu.popup(view->viewport()->mapToGlobal(cell.bottomLeft()));
            } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                performSelectedDefault();
            }
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
                actionRemoveGoal();
            // Arrow keys move the current cell on the press, so by the release the buttons can be
            // set for the new row.
            updateButtons();
        }
    } else if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
               watched == view->viewport()) {
        // Only mouse events ask for the viewport: the viewport's own destruction sends events while the
        // table view around it is already half destroyed.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            m_rightPressed = true;
        else if (event->type() == QEvent::MouseButtonDblClick &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_doubleClicked = true;
    }
    return false;
}

void PageOptimGoals::actionAddGoal() { m_wizard.addGoal(nullptr); }

void PageOptimGoals::actionEditGoal()
{
    if (!currentIsValid())
        return;
    // rowAt expects an index of the goal model, not of the sorted view. A row that carries no
    // valid goal opens no wizard.
    const GoalRow row = m_model->rowAt(currentSourceIndex());
    if (row.goal.valid())
        m_wizard.editGoal(row.goal);
}

// Needs a non-null project, which both callers check first. A TError is reported and not passed
// on, so the caller still goes on to emit changed.
void PageOptimGoals::sendProject(ZoralProxy& proxy)
{
    // The objects go to the analysis program from a slot: a channel failure ends here, shown.
    try {
        m_project->updateAnalysisModule(proxy);
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
}

// Removes the current goal as one undoable step, together with its group when that is left empty.
// Without an undo stack nothing is removed. The changed signal is emitted in any case, even when
// no row qualified.
void PageOptimGoals::actionRemoveGoal()
{
    const QModelIndex index = currentSourceIndex();
    if (currentIsValid() && index.column() != kWeightColumn) {
        const GoalRow row = m_model->rowAt(index);
        bool macro = false;
        if (row.goal.valid() && row.group) {
            auto* removeGoal = new GoalRemoveGoal(m_model, nullptr, index, row.goal);
            if (m_undoStack) {
                // The text is read before push, which hands the command over to the stack. On the
                // other branch nobody takes it, so it is deleted there.
                m_undoStack->beginMacro(removeGoal->text());
                macro = true;
                m_undoStack->push(removeGoal);
            } else {
                delete removeGoal;
            }
        }
        // push runs the command at once, so the group is tested with the goal already gone. If it
        // is empty, the macro holds two commands and a single undo brings back both goal and
        // group; otherwise it holds one.
        if (macro && isGoalGroupEmpty(row.group))
            m_undoStack->push(new GoalRemoveGroup(m_model, nullptr, index, row.group));
        // Closes the macro only if one was opened, as beginMacro and endMacro must pair up.
        if (macro)
            m_undoStack->endMacro();
        if (m_project && m_proxy)
            sendProject(*m_proxy);
    }
    emit changed();
}

// Sends the objects after the wizard's changes. With no project or no proxy the sending is
// skipped, but the columns are still fitted and changed is emitted.
void PageOptimGoals::wizardAccepted()
{
    if (m_project && ZoralProxy::exists())
        sendProject(*ZoralProxy::instance());
    m_form.goalTableView->resizeColumnsToContents();
    emit changed();
}

// A cancelled wizard sends nothing to the analysis program and emits no changed.
void PageOptimGoals::wizardRejected() {}

}  // namespace zoral::optimisation
