// PropertyEditor.cpp — the property table, its model and the property commands.
#include "PropertyEditor.h"

#include "EditAcceptance.h"
#include "Horn.h"
#include "HornModuleCorrugationList.h"
#include "KavroDelegate.h"
#include "KavroValues.h"
#include "ValueLimits.h"

#include <QBrush>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;
using namespace zoral::geometry;

namespace zoral::views {

namespace {

// The table of a property editor: keys edit only the row the user chose. The item view's keyboard
// search would move to another row whose text starts with what is typed (a "0" to the next value
// starting with 0), whose editor then opens and takes the rest of the typing.
class PropertyTable : public QTableView {
public:
    using QTableView::QTableView;
    void keyboardSearch(const QString&) override {}

protected:
    // A click on the value cell that is already current opens its editor again, as the move to it
    // did (its editor closes after a refused entry, Return or Escape, and the cell stays current).
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressedCurrent = event->button() == Qt::LeftButton && indexAt(event->pos()) == currentIndex();
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTableView::mouseReleaseEvent(event);
        const QModelIndex index = indexAt(event->pos());
        if (std::exchange(m_pressedCurrent, false) && index.isValid() && index == currentIndex() &&
            state() != EditingState && event->button() == Qt::LeftButton)
            edit(index);
    }

private:
    bool m_pressedCurrent = false;
};

// Why value is not a value of the row whose current value is current: outside the limits current
// carries (a path that bypasses the editors, or limits that changed since the editor opened).
std::optional<QString> outsideLimits(const QString& name, const QVariant& current, const QVariant& value)
{
    const int type = current.userType();
    if (type == qMetaTypeId<kavro::Unit>() && value.canConvert<kavro::Unit>()) {
        const kavro::Unit limits = current.value<kavro::Unit>(), typed = value.value<kavro::Unit>();
        if (!limits.admits(typed.value()))
            return entryRefusal(EntryFault::OutsideLimits, typed.toString(), name, limitsText(limits));
    } else if (type == qMetaTypeId<kavro::Real>() && value.canConvert<kavro::Real>()) {
        const kavro::Real limits = current.value<kavro::Real>(), typed = value.value<kavro::Real>();
        if (!limits.admits(typed.value()))
            return entryRefusal(EntryFault::OutsideLimits, typed.toString(), name, limitsText(limits));
    } else if (type == qMetaTypeId<kavro::Integer>() && value.canConvert<kavro::Integer>()) {
        const kavro::Integer limits = current.value<kavro::Integer>(), typed = value.value<kavro::Integer>();
        if (!limits.admits(typed.value()))
            return entryRefusal(EntryFault::OutsideLimits, typed.toString(), name, limitsText(limits));
    }
    return std::nullopt;
}

}  // namespace

// ---- model ----------------------------------------------------------------------------------------

void DataModel::setObject(std::shared_ptr<zoral::link::PropertyObject> object)
{
    beginResetModel();
    m_object = std::move(object);
    m_valueToolTip = tr("Double-click below to change the field value");
    endResetModel();
}

void DataModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

zoral::link::PropertyDescriptor DataModel::rowItem(int row) const
{
    return m_object ? m_object->propertyItems().value(row) : zoral::link::PropertyDescriptor();
}

int DataModel::rowCount(const QModelIndex&) const { return m_object ? m_object->propertyItems().size() : 0; }

int DataModel::columnCount(const QModelIndex&) const { return 2; }

QVariant DataModel::data(const QModelIndex& index, int role) const
{
    if (!m_object || index.row() < 0 || index.row() >= rowCount())
        return {};
    const zoral::link::PropertyDescriptor item = rowItem(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The name is what a person reads (a section title, "Profile Type", "z(1)"); the label is
        // the attribute path behind it and may be empty.
        if (column == 0)
            return item.name;
        return column == 1 ? QVariant(m_object->itemValueText(item)) : QVariant();
    case Qt::EditRole:
        return column == 1 ? m_object->itemValue(item) : QVariant();
    case Qt::ToolTipRole:
        // Row 0 is the title row: no tool tip.
        return index.row() == 0 ? QString() : item.toolTip;
    case Qt::BackgroundRole:
        return item.firstLock ? QVariant(QBrush(Qt::darkGray, Qt::SolidPattern)) : QVariant();
    default:
        return {};
    }
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && (section == 0 || section == 1))
        return section == 0 ? tr("Property") : tr("Value");
    if (role == Qt::ToolTipRole && section == 1)
        return m_valueToolTip;
    return {};
}

Qt::ItemFlags DataModel::flags(const QModelIndex& index) const
{
    if (index.column() != 1 || !m_object)
        return Qt::ItemIsEnabled;
    return m_object->itemFlags(rowItem(index.row()));
}

namespace {

// The name of the analysis object a row edits, for the undo step's text: the row's own owner, else
// the object of the node the editor shows or of the node it belongs to (a marker's section); empty
// when none has one.
QString rowObjectName(const PropertyObject& shown, const PropertyDescriptor& item)
{
    const std::shared_ptr<PropertyObject> owner = shown.ownerOf(item);
    if (const auto* object = dynamic_cast<const ClassBase*>(owner ? owner.get() : &shown))
        return QString::fromStdString(object->name());
    const auto* node = dynamic_cast<const TObject*>(&shown);
    for (TObjectPtr up; node; up = node->parent(), node = up.get())
        if (node->object())
            return QString::fromStdString(node->object()->name());
    return {};
}

}  // namespace

bool DataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 1 || !m_object || !m_project.undoStack)
        return false;
    const int row = index.row();
    const zoral::link::PropertyDescriptor item = rowItem(row);
    // A value the row cannot hold is told, not stopped at a limit or dropped without a word.
    if (const std::optional<QString> refusal = outsideLimits(item.name, m_object->itemValue(item), value)) {
        tellLater(*refusal);
        return false;
    }
    if (const QString refusal = m_object->itemValueRefusal(item, value); !refusal.isEmpty()) {
        tellLater(refusal);
        return false;
    }
    QUndoStack* stack = m_project.undoStack;
    struct Writing {
        bool& flag;
        ~Writing() { flag = false; }
    } writing{m_writing = true};
    const TObjectPtr root = m_project.root.lock();
    // The edit stays only if zoral-analysis takes the horn and the horn can still be run.
    CheckedEdit check(stack, std::dynamic_pointer_cast<Horn>(root));
    stack->beginMacro(tr("Changed %1").arg(QStringList{rowObjectName(*m_object, item), item.name}.join(' ').trimmed()));
    if (!m_object->setValueUndoable(item, value)) {
        stack->push(new CommandProperty(row, m_object, value, m_object->itemValue(item)));
        if (root)
            root->notifyListeners(root);
    }
    stack->endMacro();
    const bool kept = check.finish();
    if (!kept && root)
        root->notifyListeners(root);
    return kept;
}

bool DataModel::isNumericProperty(int row) const
{
    if (row < 0 || !m_object)
        return false;
    const QVariant v = m_object->itemValue(rowItem(row));
    return v.canConvert<kavro::Real>() || v.canConvert<kavro::Unit>();
}

QString DataModel::propertyName(const QModelIndex& index) const
{
    // The label is the attribute path where the shown name is another ("z(3)" of the spline's
    // "data_points(3,1)"); most rows show their path itself and leave the label as the name.
    const zoral::link::PropertyDescriptor item = rowItem(index.row());
    return item.label.isEmpty() ? item.name : item.label;
}

bool DataModel::isCorrugationTable(int row) const
{
    if (row < 0 || row >= rowCount() || !m_object)
        return false;
    return m_object->itemValue(rowItem(row)).userType() == corrugationListTableDataType();
}

std::shared_ptr<zoral::link::PropertyObject> DataModel::propertyObject(const QModelIndex& index) const
{
    if (!m_object || index.row() < 0 || index.row() >= rowCount())
        return nullptr;
    return m_object->ownerOf(rowItem(index.row()));
}

QString DataModel::ownerName(const QModelIndex& index) const
{
    const auto owner = std::dynamic_pointer_cast<zoral::link::ClassBase>(propertyObject(index));
    return owner ? QString::fromStdString(owner->name()) : QString();
}

// ---- editor ---------------------------------------------------------------------------------------

PropertyEditor::PropertyEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName("PropertyEditor");
    setWindowTitle("Form");
    resize(155, 608);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("vboxLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new PropertyTable(this);
    m_table->setObjectName("table");
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setDropIndicatorShown(false);
    layout->addWidget(m_table);
    m_delegate = new KavroDelegate(this);
    m_model = new DataModel;
    m_table->setItemDelegate(m_delegate);
    // Moving to a value cell opens its editor; on the current cell a click, a double-click or F2
    // opens it again (the value header says to double-click), so that what is typed next reaches the
    // editor rather than the main window's shortcuts.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setModel(m_model);
}

PropertyEditor::~PropertyEditor()
{
    m_table->setModel(nullptr);
    delete m_model;
}

bool PropertyEditor::deferWhileEditing()
{
    if (m_applyingDeferred || !m_model || !m_model->isWriting())
        return false;
    if (!std::exchange(m_deferred, true))
        QTimer::singleShot(0, this, [this] {
            // Back in the event loop the view is done with the edit that wrote the value; the
            // editor it may have opened in the next cell since is replaced as on any other change.
            m_deferred = false;
            m_applyingDeferred = true;
            if (auto object = std::exchange(m_deferredObject, std::nullopt))
                setObject(*object);
            else
                update();
            m_applyingDeferred = false;
        });
    return true;
}

void PropertyEditor::setObject(std::shared_ptr<zoral::link::PropertyObject> object)
{
    if (deferWhileEditing()) {
        m_deferredObject = std::move(object);
        return;
    }
    m_deferredObject.reset();  // set now: an object asked for during an edit is spent
    auto* model = new DataModel;
    model->setObject(std::move(object));
    model->setProject(m_project);
    const int labelWidth = m_table->columnWidth(0);
    m_table->setModel(model);
    delete m_model;
    m_model = model;
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, labelWidth);
}

void PropertyEditor::update()
{
    if (deferWhileEditing())
        return;
    m_model->resetModel();
    emit m_model->layoutChanged();
    m_table->setModel(m_model);
}

// ---- commands -------------------------------------------------------------------------------------

CommandProperty::CommandProperty(int row, std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue,
                                 QVariant oldValue)
    : m_newValue(std::move(newValue)), m_oldValue(std::move(oldValue)), m_row(row), m_object(std::move(object))
{
    setText(QString("Changed %1").arg(m_object ? m_object->propertyItems().value(row).name : QString()));
}

CommandProperty::CommandProperty(int row, std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue)
    : CommandProperty(row, object, std::move(newValue),
                      object ? object->itemValue(object->propertyItems().value(row)) : QVariant())
{
}

void CommandProperty::set(const QVariant& value)
{
    if (!m_object)
        return;
    const QList<zoral::link::PropertyDescriptor> items = m_object->propertyItems();
    if (m_row >= 0 && m_row < items.size())
        m_object->setItemValueAndNotify(items[m_row], value);
}

void CommandProperty::redo() { set(m_newValue); }

void CommandProperty::undo() { set(m_oldValue); }

CommandPropertyPath::CommandPropertyPath(const QString& path, const QString& text, QUndoCommand* parent,
                                         std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue)
    : QUndoCommand(parent), m_object(std::move(object)), m_path(path), m_newValue(std::move(newValue))
{
    setText(QString("Changed %1").arg(text.isEmpty() ? path : text));
    m_oldValue = m_object->valueByPath(path);
}

void CommandPropertyPath::redo()
{
    m_object->setValueByPath(m_path, m_newValue);
    emit m_object->propertyChanged(m_path);
}

void CommandPropertyPath::undo()
{
    m_object->setValueByPath(m_path, m_oldValue);
    emit m_object->propertyChanged(m_path);
}

}  // namespace zoral::views
