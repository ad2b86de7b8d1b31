// CorrugationListTables.cpp — the two table models of a corrugation list, the cell command, the
// editor dialogs and their starter buttons.
#include "CorrugationListTables.h"

#include "EditingDialogs.h"
#include "EditingProject.h"
#include "KavroDelegate.h"
#include "UserMessage.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;
using namespace zoral::geometry;

using zoral::editing::EditingProject;

namespace zoral::editing {

// Shows a corrugation list in two tables, one for its values and one for the variables bound to
// them, and opens them from buttons that the property delegate creates. Value edits become undo
// commands pushed through the project, which may refuse them. The variables model stores no cells:
// it reads the numbers from the value model and looks up bindings by object name and attribute
// path. The starters build a model and a dialog per click, and registerCorrugationListEditors ties
// them to their data types.
int corrugationListVariablesTableDataType()
{
    static const int id = qRegisterMetaType<CorrugationListVariablesTableData>("CorrugationListVariablesTableData");
    return id;
}

// ---- the values ------------------------------------------------------------------------------------

CorrugationListTablePropertyModel::CorrugationListTablePropertyModel(std::shared_ptr<HornModuleCorrugationList> module,
                                                                     QObject* parent)
    : QAbstractTableModel(parent), m_module(std::move(module)), m_titles{"a1",   "a1s",  "a2",   "d",   "del1",
                                                                         "del2", "esp1", "esp2", "esp3"}
{
}

// rowCount is 0 without a module, so an index that passes here also proves m_module is set; data
// and setData use it unchecked on that ground.
bool CorrugationListTablePropertyModel::inRange(const QModelIndex& index) const
{
    return index.isValid() && index.row() < rowCount() && index.column() < columnCount();
}

int CorrugationListTablePropertyModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would ask for the children of a cell, and a flat table has none.
    return parent.isValid() || !m_module ? 0 : m_module->rowCount();
}

int CorrugationListTablePropertyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 9; }

QVariant CorrugationListTablePropertyModel::data(const QModelIndex& index, int role) const
{
    if (!inRange(index))
        return {};
    const QVariant value = m_module->tableValue(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return value.value<kavro::Real>().toString();
    // Editing gets the whole kavro::Real, not its text, so an editor can hand a complete Real back
    // to setData.
    if (role == Qt::EditRole)
        return value;
    return {};
}

QVariant CorrugationListTablePropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles[section];
    // The row headers come from the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CorrugationListTablePropertyModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return inRange(index) ? base | Qt::ItemIsEditable : base;
}

bool CorrugationListTablePropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!inRange(index) || role != Qt::EditRole)
        return false;
    // Starts from the present value so that a typed number replaces only the number and the rest
    // of the Real is kept; a Real from the editor replaces it entirely.
    kavro::Real real = m_module->tableValue(index.row(), index.column()).value<kavro::Real>();
    if (value.userType() == qMetaTypeId<kavro::Real>())
        real = value.value<kavro::Real>();
    else if (bool ok = false; (real.setValue(value.toDouble(&ok)), !ok))
        return false;
    auto* command = new CorrugationListTablePropertyCommand(index.row(), index.column(), m_module, real);
    bool kept = true;
    if (EditingProject* project = EditingProject::of(*m_module)) {
        // A number typed that zoral-analysis refuses, or after which no run could take the horn, is
        // undone with the reason.
        kept = project->pushGeometryCommand(command, views::OutlineFault::Refused);
        project->notifyChanged();
    } else {  // a list outside any project: the edit cannot be undone, but it is made
        command->redo();
        delete command;
    }
    // Sent for the whole table and also after a refused edit, so the views read the values again
    // as the module now has them.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return kept;
}

CorrugationListTablePropertyCommand::CorrugationListTablePropertyCommand(
    int row, int column, std::shared_ptr<HornModuleCorrugationList> module, const kavro::Real& value)
    : m_module(std::move(module)), m_newValue(value), m_row(row), m_column(column)
{
    // Read at construction, so the command has to be made before the cell is changed, or undo
    // would restore the new value.
    m_oldValue = m_module->tableValue(row, column).value<kavro::Real>();
}

void CorrugationListTablePropertyCommand::redo() { m_module->setTableValue(m_row, m_column, m_newValue); }

void CorrugationListTablePropertyCommand::undo() { m_module->setTableValue(m_row, m_column, m_oldValue); }

// ---- the variables ---------------------------------------------------------------------------------

CorrugationListVariablesTablePropertyModel::CorrugationListVariablesTablePropertyModel(
    VariableBindings* variables, CorrugationListTablePropertyModel* table, QObject* parent)
    : QAbstractTableModel(parent), m_variables(variables), m_table(table)
{
}

// Row 0 holds the value names, so the table row is already the 1-based list row. Row 2, column 10
// gives 10 / 3 + 1 = 4 and so "corrugations(2,4)", the d of the second row.
QString CorrugationListVariablesTablePropertyModel::attributePath(const QModelIndex& index)
{
    return QString("corrugations(%1,%2)").arg(index.row()).arg(index.column() / 3 + 1);
}

QString CorrugationListVariablesTablePropertyModel::objectName() const
{
    const auto module = m_table ? m_table->module() : nullptr;
    return module && module->object() ? QString::fromStdString(module->object()->name()) : QString();
}

// The binding's kind as text; data acts on "Explicit" and "Dependent" and treats anything else as
// no variable. It is empty without m_variables, so a match also proves that pointer is set.
QString CorrugationListVariablesTablePropertyModel::kind(const QModelIndex& index) const
{
    if (!m_variables)
        return {};
    return m_variables->indexOfTarget(objectName(), attributePath(index), 0).data(Qt::DisplayRole).toString();
}

int CorrugationListVariablesTablePropertyModel::rowCount(const QModelIndex&) const
{
    // One row more than the list, for the names; without a table only that row is left.
    return m_table ? m_table->rowCount() + 1 : 1;
}

// Nine values with three columns each: Value, Var and Initial.
int CorrugationListVariablesTablePropertyModel::columnCount(const QModelIndex&) const { return 27; }

QVariant CorrugationListVariablesTablePropertyModel::headerData(int section, Qt::Orientation orientation,
                                                                int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        static const char* const titles[] = {"Value", "Var", "Initial"};
        // The second modulo keeps the subscript within 0 to 2 for a negative section too: -1 gives
        // -1, then 2.
        return QString(titles[((section % 3) + 3) % 3]);
    }
    if (role == Qt::DisplayRole && orientation == Qt::Vertical)
        return section == 0 ? QVariant(QString()) : QVariant(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CorrugationListVariablesTablePropertyModel::flags(const QModelIndex& index) const
{
    // Only the Var column below the name row can be edited; the other cells have no flags at all
    // and so cannot be selected either.
    if (index.row() == 0 || index.column() % 3 != 1)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant CorrugationListVariablesTablePropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // v is the value and c % 3 the column within its group: column 13 gives v = 4, del1, and 13 %
    // 3 = 1, its Var cell.
    const int r = index.row(), c = index.column(), v = c / 3;
    if (r == 0) {
        static const char* const names[] = {"a1", "a1s", "a2", "d", "del1", "del2", "eps1", "eps2", "eps3"};
        if (role == Qt::DisplayRole)
            return QString(names[v]);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::blue, Qt::SolidPattern);
    }
    if (c % 3 == 1) {
        const QString k = kind(index);
        // The role is passed through, so the cell looks as it does in the bindings' own model:
        // column 1 there for an explicit variable, column 2 for a dependent one.
        if (k == "Explicit")
            return m_variables->indexOfTarget(objectName(), attributePath(index), 1).data(role);
        if (k == "Dependent")
            return m_variables->indexOfTarget(objectName(), attributePath(index), 2).data(role);
        return {};
    }
    if (r >= 1 && role == Qt::DisplayRole && m_table) {
        // The value table has no name row, hence r - 1.
        if (c % 3 == 0)
            return m_table->data(m_table->index(r - 1, v), Qt::DisplayRole);
        // What is left is the Initial column, filled only for dependent variables and blank for
        // explicit ones.
        if (kind(index) == "Dependent")
            return m_variables->indexOfTarget(objectName(), attributePath(index), 3).data(Qt::DisplayRole).toDouble();
    }
    return {};
}

bool CorrugationListVariablesTablePropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Stops a debug build on a wrong column; where asserts are compiled out, the test below turns
    // the same call into a plain false.
    Q_ASSERT_X(index.column() % 3 == 1, "corrugationlistvariablestablepropertymodel", "index.column()%3 == 1");
    if (!index.isValid() || index.row() < 1 || index.column() % 3 != 1 || !m_variables || !m_table ||
        !m_table->module())
        return false;
    // Surrounding blanks do not count as a change, and an unchanged text returns false without
    // touching the bindings.
    const QString now = value.toString().trimmed(), before = data(index, role).toString();
    if (now == before)
        return false;
    const QString path = attributePath(index);
    const zoral::link::ClassBasePtr object = m_table->module()->object();
    QString refused;
    // The old and new texts choose the action: empty to "p" creates, "p" to empty deletes, "p" to
    // "q" changes. Both empty cannot get here, as they are equal. Only a change can report a
    // refusal.
    if (before.isEmpty())
        m_variables->createVariable(now, path, object);
    else if (now.isEmpty())
        m_variables->deleteVariable(path, object);
    else
        refused = m_variables->changeVariable(now, path, object);
    emit layoutChanged();  // a refused change may follow one that was made
    if (!refused.isEmpty())
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", refused);
    return refused.isEmpty();
}

// ---- the dialogs and their buttons -----------------------------------------------------------------

CorrugationListTableEditor::CorrugationListTableEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName("DialogTableEditor");
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    m_view = new QTableView(this);
    m_view->setObjectName("tableView");
    layout->addWidget(m_view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(QCoreApplication::translate("DialogTableEditor", "ZORAL - Table Editor"));
    // A view does not own its delegate, so the dialog is made the parent that deletes it.
    m_view->setItemDelegate(new KavroDelegate(this));
}

void CorrugationListTableEditor::setModel(QAbstractItemModel* model) { m_view->setModel(model); }

CorrugationListVariablesTableEditor::CorrugationListVariablesTableEditor(QWidget* parent)
    : CorrugationListTableEditor(parent)
{
    // Takes the place of the KavroDelegate set by the base constructor, as these cells hold text
    // and not kavro::Real; the earlier delegate lives on as a child of the dialog.
    m_view->setItemDelegate(new QStyledItemDelegate(this));
}

void CorrugationListVariablesTableEditor::setModel(QAbstractItemModel* model)
{
    m_view->setModel(model);
    // Merges the three cells of a group in the name row: v = 3 covers columns 9 to 11, with "d"
    // above its Value, Var and Initial.
    for (int v = 0; v < 9; ++v)
        m_view->setSpan(0, 3 * v, 1, 3);
}

CorrugationListTableEditorStarter::CorrugationListTableEditorStarter(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, &CorrugationListTableEditorStarter::onClick);
}

// Edits reach the module as they are made, so closing the dialog neither applies nor discards
// anything. runEditingDialog must not return before the dialog is closed, because dialog and model
// are destroyed right after it.
void CorrugationListTableEditorStarter::onClick()
{
    auto dialog = std::make_unique<CorrugationListTableEditor>(parentWidget());
    auto model = std::make_unique<CorrugationListTablePropertyModel>(m_module);
    dialog->setModel(model.get());
    runEditingDialog(*dialog);
    // Locals are destroyed in reverse order, which would take the model first while the view still
    // points to it.
    dialog.reset();  // the view goes before its model
}

CorrugationListVariablesTableEditorStarter::CorrugationListVariablesTableEditorStarter(const QString& text,
                                                                                       QWidget* parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, &CorrugationListVariablesTableEditorStarter::onClick);
}

void CorrugationListVariablesTableEditorStarter::onClick()
{
    auto dialog = std::make_unique<CorrugationListVariablesTableEditor>(parentWidget());
    // The model takes its rows from m_data.table, which therefore has to exist as long as the
    // dialog is open.
    auto model = std::make_unique<CorrugationListVariablesTablePropertyModel>(m_data.variables, m_data.table);
    dialog->setModel(model.get());
    runEditingDialog(*dialog);
    dialog.reset();
}

void registerCorrugationListEditors()
{
    // Captured by value in the lambdas below, which are kept by the delegate after this function
    // has returned.
    const QString tip = QCoreApplication::translate("KavroDelegate", "Click to edit table data");
    // Registered per data type as a pair: one function creates the button, the other hands it the
    // cell's value. The cast in the second leaves an editor of another class alone.
    KavroDelegate::registerEditor(
        corrugationListTableDataType(),
        [tip](QWidget* parent) {
            auto* starter = new CorrugationListTableEditorStarter("...", parent);
            starter->setToolTip(tip);
            return starter;
        },
        [](QWidget* editor, const QVariant& value) {
            if (auto* starter = qobject_cast<CorrugationListTableEditorStarter*>(editor))
                starter->setModule(value.value<CorrugationListTableData>().module);
        });
    KavroDelegate::registerEditor(
        corrugationListVariablesTableDataType(),
        [tip](QWidget* parent) {
            auto* starter = new CorrugationListVariablesTableEditorStarter("...", parent);
            starter->setToolTip(tip);
            return starter;
        },
        [](QWidget* editor, const QVariant& value) {
            if (auto* starter = qobject_cast<CorrugationListVariablesTableEditorStarter*>(editor))
                starter->setData(value.value<CorrugationListVariablesTableData>());
        });
}

}  // namespace zoral::editing
