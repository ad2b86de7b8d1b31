// OptimPropertyModel.cpp — the optimisation property table and its delegate.
#include "OptimPropertyModel.h"

#include "CorrugationListTables.h"
#include "HornModuleCorrugationList.h"
#include "PropertyEditor.h"
#include "TError.h"
#include "TransformGrammar.h"
#include "UserMessage.h"
#include "VariableModel.h"

#include <QLocale>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::editing;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::optimisation {

namespace {

// The one column that can be edited: flags() grants editing nowhere else, data() answers the edit
// role nowhere else, and setData() asserts it.
constexpr int kBindingColumn = 2;

void warn(const QString& text) { zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text); }

// The corrugation-list variables editor reads and edits bindings through this view of the table.
class ModelBindings : public VariableBindings {
public:
    // Holds the variable table by plain pointer without owning it, so the table must outlive this
    // object and any editor working through it.
    explicit ModelBindings(VariableModel* model) : m_model(model) {}
    QModelIndex indexOfTarget(const QString& objectName, const QString& path, int column) const override
    {
        return m_model->indexOfTarget(objectName, path, column);
    }
    void createVariable(const QString& text, const QString& path, const ClassBasePtr& object) override
    {
        m_model->createVariable(text, path, object);
    }
    void deleteVariable(const QString& path, const ClassBasePtr& object) override
    {
        m_model->deleteVariable(path, object);
    }
    QString changeVariable(const QString& text, const QString& path, const ClassBasePtr& object) override
    {
        return m_model->changeVariable(text, path, object);
    }

private:
    VariableModel* m_model;
};

}  // namespace

OptimPropertyModel::OptimPropertyModel(VariableModel* variables, DataModel* properties)
    : m_variables(variables), m_properties(properties), m_bindings(std::make_unique<ModelBindings>(variables))
{
    // A change to one variable can alter the binding text or the initial value of any row here, so
    // each of these signals refreshes the whole table instead of mapping single cells.
    connect(m_variables, &QAbstractItemModel::dataChanged, this, &OptimPropertyModel::updateTables);
    connect(m_variables, &QAbstractItemModel::modelReset, this, &OptimPropertyModel::updateTables);
    connect(m_variables, &QAbstractItemModel::layoutChanged, this, &OptimPropertyModel::updateTables);
    connect(m_properties, &QAbstractItemModel::modelReset, this, &OptimPropertyModel::updateTables);
}

OptimPropertyModel::~OptimPropertyModel() = default;

// Rows match the property table one to one, headers included. That is why a row number from this
// model is used unchanged in every call to m_properties.
int OptimPropertyModel::rowCount(const QModelIndex&) const { return m_properties->rowCount(); }

int OptimPropertyModel::columnCount(const QModelIndex&) const { return 4; }

QVariant OptimPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Property");
    case 1:
        return tr("Value");
    case 2:
        return tr("Optim Variable");
    case 3:
        return tr("Initial Value");
    default:
        return {};
    }
}

// Header rows are enabled only. Numeric and corrugation-table rows are enabled in every column but
// selectable and editable in the binding column alone; rows of other types get no flags and appear
// disabled.
Qt::ItemFlags OptimPropertyModel::flags(const QModelIndex& index) const
{
    const int row = index.row();
    if (m_properties->isHeaderRow(row))
        return Qt::ItemIsEnabled;
    if (m_properties->isNumericProperty(row) || m_properties->isCorrugationTable(row))
        return index.column() == kBindingColumn ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                                                : Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

// Null when the row has no property object or when that object is not a ClassBase; setData() then
// refuses the edit.
zoral::link::ClassBasePtr OptimPropertyModel::ownerObject(int row) const
{
    return std::dynamic_pointer_cast<zoral::link::ClassBase>(m_properties->propertyObject(m_properties->index(row, 0)));
}

// Finds the variable bound to this property by the pair of owner name and property name, then
// reads its kind from column 0. No matching row, a text that is no kind, and a kind other than
// Explicit or Dependent all give None, so the row counts as unbound.
OptimPropertyModel::Kind OptimPropertyModel::kindOf(int row) const
{
    const QModelIndex cell = m_properties->index(row, 0);
    const QModelIndex kind =
        m_variables->indexOfTarget(m_properties->ownerName(cell), m_properties->propertyName(cell), 0);
    const std::optional<VariableKind> bound =
        kind.isValid() ? variableKindFromText(kind.data(Qt::DisplayRole).toString()) : std::nullopt;
    if (bound == VariableKind::Explicit)
        return Kind::Explicit;
    if (bound == VariableKind::Dependent)
        return Kind::Dependent;
    return Kind::None;
}

// The text that binds the row, taken from column 1 of the variable table for an explicit variable
// and from column 2 for a dependent one; empty when unbound. It is not localised here: data() puts
// in the local decimal point, while setData() compares the text as it stands.
QString OptimPropertyModel::bindingText(int row, int role) const
{
    const Kind kind = kindOf(row);
    if (kind == Kind::None)
        return {};
    const QModelIndex cell = m_properties->index(row, 0);
    const QModelIndex text = m_variables->indexOfTarget(m_properties->ownerName(cell), m_properties->propertyName(cell),
                                                        kind == Kind::Explicit ? 1 : 2);
    return text.data(role).toString();
}

CorrugationListTablePropertyModel* OptimPropertyModel::tableModelFor(
    const std::shared_ptr<HornModuleCorrugationList>& module) const
{
    // The reference points into the map, so the assignment below also stores the new model. The
    // key is a bare address, which a later module can reuse once the first is gone; the module
    // comparison keeps such an entry from being served for the wrong list.
    CorrugationListTablePropertyModel*& table = m_tables[module.get()];
    if (!table || table->module() != module)
        table = new CorrugationListTablePropertyModel(module, const_cast<OptimPropertyModel*>(this));
    return table;
}

QVariant OptimPropertyModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    // Also catches an invalid index, whose row is -1.
    if (row < 0 || row >= rowCount())
        return {};
    const bool table = m_properties->isCorrugationTable(row);
    const bool numeric = m_properties->isNumericProperty(row);
    const QString decimalPoint = QLocale().decimalPoint();

    if (role == Qt::DisplayRole) {
        switch (column) {
        case 0:
        case 1:
            if (table && column == 1)
                return {};
            return m_properties->data(m_properties->index(row, column), role);
        case 2:
            if (table)
                return tr("...");
            // With a decimal comma in the locale, a stored a*0.5 is shown as a*0,5; setData()
            // turns it back.
            if (numeric)
                return bindingText(row, Qt::DisplayRole).replace(".", decimalPoint);
            return {};
        case 3:
            if (table)
                return QVariant::fromValue(CorrugationListVariablesTableData());
            // Only a dependent binding shows a start value here; explicit and unbound rows stay
            // blank.
            if (numeric && kindOf(row) == Kind::Dependent) {
                const QModelIndex cell = m_properties->index(row, 0);
                const QModelIndex initial =
                    m_variables->indexOfTarget(m_properties->ownerName(cell), m_properties->propertyName(cell), 3);
                return initial.data(Qt::DisplayRole).toDouble();
            }
            return {};
        default:
            return {};
        }
    }
    if (role == Qt::EditRole) {
        if (column != kBindingColumn)
            return {};
        if (numeric)
            return bindingText(row, Qt::EditRole).replace(".", decimalPoint);
        // Rows that are not numeric get this type instead of text, and the delegate chooses its
        // editor by it. The value carries plain pointers to objects this model keeps, and its
        // table is set only if the property's value holds a module.
        CorrugationListVariablesTableData value;
        value.variables = m_bindings.get();
        const QVariant list = m_properties->data(m_properties->index(row, 1), Qt::EditRole);
        if (const auto module = list.value<CorrugationListTableData>().module)
            value.table = tableModelFor(module);
        return QVariant::fromValue(value);
    }
    return m_properties->data(m_properties->index(row, column), role);
}

bool OptimPropertyModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    Q_ASSERT(index.column() == kBindingColumn);
    const int row = index.row();
    // Brings the entry into the stored notation: under a decimal comma, " a*0,5 " becomes a*0.5.
    // The validity check and the comparison with the current binding both rely on this form.
    const QString text = value.toString().trimmed().replace(QLocale().decimalPoint(), ".");
    const zoral::link::ClassBasePtr owner = ownerObject(row);
    if (!owner) {
        warn(tr("Failed to create variable. Internal error in ZORAL"));
        return false;
    }
    // An expression must name at least one variable, so a bare 3.5 is refused although it is a
    // number. Empty text passes, because it means removing the binding.
    if (!text.isEmpty() && (!isValidExpression(text) || namesInExpression(text).isEmpty())) {
        warn(tr("The entered expression is not valid!"));
        return false;
    }
    const QString current = bindingText(row, Qt::DisplayRole);
    // Unchanged text ends here without touching the variable table. This also covers empty text on
    // an unbound row, so in the branches below an empty current text implies a new one that is not
    // empty.
    if (current == text)
        return false;
    const QString path = m_properties->propertyName(m_properties->index(row, 0));
    // The variable operations report a broken variable table by throwing; that must not cross the
    // view's event handling, so it is shown here and the edit counts as not made.
    QString refused;
    try {
        // From unbound to a creates, from a to empty deletes, and from a to 2*a changes. Only the
        // change reports a refusal by its returned text, where empty means accepted; failures of
        // the other two arrive as exceptions.
        if (current.isEmpty())
            m_variables->createVariable(text, path, owner);
        else if (text.isEmpty())
            m_variables->deleteVariable(path, owner);
        else
            refused = m_variables->changeVariable(text, path, owner);
    } catch (const TError& e) {
        warn(e.message);
        return false;
    } catch (const QString& e) {
        warn(e);
        return false;
    } catch (const std::exception& e) {
        warn(QString::fromLocal8Bit(e.what()));
        return false;
    }
    emit layoutAboutToBeChanged();  // a refused change may follow one that was made
    emit layoutChanged();
    if (!refused.isEmpty())
        warn(refused);
    return refused.isEmpty();
}

void OptimPropertyModel::updateTables()
{
    // Nothing needs doing between the two calls, since bindings are looked up afresh in data().
    // The reset makes views read everything again, and they lose their selection and current index
    // with it.
    beginResetModel();
    endResetModel();
}

// The variable table walks the references (each object once, also where they meet or come round).
QStringList OptimPropertyModel::variablesReferringTo(const zoral::link::ClassBasePtr& root) const
{
    return m_variables->variablesReferringTo(root);
}

void OptimPropertyModel::removeVariablesReferringTo(const zoral::link::ClassBasePtr& root, QUndoCommand* parent)
{
    // Rows here stand for properties, so removing variables takes no row away; the affected rows
    // merely lose their binding.
    m_variables->removeVariablesReferringTo(parent, root);
}

// ---- OptimPropertyDelegate ----------------------------------------------------------------------

QWidget* OptimPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    // The type of the edit value decides, not the row: expression text gets the standard editor,
    // corrugation table data the starter widget.
    const QVariant value = index.model()->data(index, Qt::EditRole);
    if (value.userType() != corrugationListVariablesTableDataType())
        return QItemDelegate::createEditor(parent, option, index);
    auto* starter = new CorrugationListVariablesTableEditorStarter("...", parent);
    starter->setToolTip(tr("Click to edit table data"));
    return starter;
}

void OptimPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.model()->data(index, Qt::EditRole);
    if (value.userType() != corrugationListVariablesTableDataType())
        return QItemDelegate::setEditorData(editor, index);
    // An editor of another class is left untouched.
    if (auto* starter = qobject_cast<CorrugationListVariablesTableEditorStarter*>(editor))
        starter->setData(value.value<CorrugationListVariablesTableData>());
}

void OptimPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The variables editor writes its own changes.
    if (model->data(index, Qt::EditRole).userType() == corrugationListVariablesTableDataType())
        return;
    // Expression text goes on to setData() of the model. Table rows must not get this far, or the
    // starter's own user property would be taken for an expression.
    QItemDelegate::setModelData(editor, model, index);
}

}  // namespace zoral::optimisation
