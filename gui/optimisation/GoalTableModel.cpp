// GoalTableModel.cpp — the goal table's rows and cell texts, the weight edit, the proxy.
#include "GoalTableModel.h"

#include "KavroDelegate.h"
#include "PropertyEditor.h"
#include "ValueLimits.h"

#include <QUndoStack>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::views;
using namespace zoral::geometry;
using namespace zoral::widgets;

namespace zoral::optimisation {

namespace {

// The weight as the cell shows and edits it: the goal's weight with the limits zoral-analysis holds
// it to, shown with the digits a table's cell keeps.
QVariant weightCell(const GoalRef& goal, int role)
{
    // The value is read from the group on each call. When the goal has no such member the value is
    // no Real and goes back as it is, so the cast further down is made on a Real alone.
    const QVariant value = goal.value("weight");
    if (value.userType() != qMetaTypeId<kavro::Real>())
        return value;
    // takes() gives a Real that carries the limits but has the value 0, so the stored number is
    // put into it. The edit role gets this Real, limits included; the display role gets text.
    kavro::Real weight = goal.takes("weight");
    weight.setValue(value.value<kavro::Real>().value());  // a weight zoral-analysis took is within them
    if (role == Qt::DisplayRole)
        return weight.toKeptString(0, kTableRealDigits);
    return QVariant::fromValue(weight);
}

// The text of the current choice at an attribute path. The object is dereferenced without a test,
// so a caller has to rule out null first, as modeText() does.
QString choiceAt(const ClassBasePtr& object, const QString& path)
{
    return object->valueByPath(path).value<kavro::Item>().currentQString();
}

}  // namespace

void GoalTableModel::setGoals(ClassBasePtr manager)
{
    // Changes the manager and announces a reset, but leaves m_rows alone: updateTable() has to run
    // before the new manager's goals appear.
    m_manager = std::move(manager);
    resetModel();
}

void GoalTableModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

// Flattens manager, groups, lists and goals into consecutive rows. With no proxy or no manager it
// returns before clearing, so the old rows stay; with a manager that has no goals list the table
// becomes empty.
void GoalTableModel::updateTable()
{
    if (!m_proxy || !m_manager)
        return;
    // The keys run from 0 without gaps and equal the view's row numbers, which is how data(),
    // flags() and rowAt() find a row from an index.
    m_rows.clear();
    m_nextRow = 0;
    auto* manager = dynamic_cast<GeneratedObject*>(m_manager.get());
    const MemberValue* goals = manager ? manager->member("goals") : nullptr;
    if (!goals || !goals->references)
        return;
    int groupIndex = 0;
    for (const ClassBasePtr& entry : *goals->references) {
        auto group = std::dynamic_pointer_cast<GeneratedObject>(entry);
        if (group) {
            // Stays null unless the group's source refers to a horn analysis. The row is still
            // listed; its analysis and frequency cells are then empty and its mode reads as
            // undefined.
            ClassBasePtr analysis;
            if (const MemberValue* source = group->member("source");
                source && source->spec->kind == MemberKind::Reference && source->reference &&
                source->reference->type() == "corrugated_horn_mode_matching")
                analysis = source->reference;
            // A group with 2 goals in its first list and 1 in its second, followed by a group with
            // 1 goal, gives rows 0 to 3 with group indices 0, 0, 0, 1 and goal indices 0, 1, 0, 0:
            // the goal index starts again in each list. A class that goalLists() does not know
            // adds no rows.
            for (const std::string& list : goalLists(group->type()))
                for (int row = 0; row < group->rowCount(list); ++row)
                    m_rows[m_nextRow++] = GoalRow{group, GoalRef{group, list, row}, analysis, groupIndex, row};
        }
        // Counted for entries that are no GeneratedObject too, so that groupIndex remains the
        // position in the manager's goals list.
        ++groupIndex;
    }
}

void GoalTableModel::rebuild()
{
    // The rows have to change between the two signals: views drop their indexes at the first and
    // read the new row count after the second.
    beginResetModel();
    updateTable();
    endResetModel();
}

int GoalTableModel::columnCount(const QModelIndex&) const { return ColumnCount; }

int GoalTableModel::rowCount(const QModelIndex& parent) const
{
    // Without a manager the table counts as empty even if m_rows still holds earlier rows. A valid
    // parent has no children, as the table is flat.
    return m_manager && !parent.isValid() ? static_cast<int>(m_rows.size()) : 0;
}

QVariant GoalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnGoal:
        return tr("Goal");
    case ColumnDetails:
        return tr("Details");
    case ColumnAnalysis:
        return tr("Analysis");
    case ColumnMode:
        return tr("Mode");
    case ColumnFrequency:
        return tr("Frequency");
    case ColumnWeight:
        return tr("Weight");
    default:
        return {};
    }
}

// Joins the goal's members as "Name: value" pairs. Only the first letter of a name is raised, so
// "theta_min" appears as "Theta_min", unlike the label the goal wizard makes of it.
QString GoalTableModel::detailsText(const GoalRef& goal)
{
    QStringList parts;
    for (const PropertyDescriptor& d : goal.properties()) {
        // The weight has a column of its own, and the frequency index is left out of the text.
        if (d.name == "weight" || d.name == "frequency_index")
            continue;
        QString name = d.name;
        name[0] = name[0].toUpper();
        // A number as the goal's fields show it: with the digits a goal table's cell keeps.
        const QVariant v = goal.value(d.name);
        // Reals are shortened to the table's digits; any other kind of value is put into words by
        // the group itself, addressed by the goal's attribute path.
        const QString shown = v.userType() == qMetaTypeId<kavro::Real>()
                                  ? v.value<kavro::Real>().toKeptString(0, kTableRealDigits)
                                  : goal.group->valueText(parseAttributePath(goal.path(d.name)));
        parts << name + ": " + shown;
    }
    return parts.join(", ");
}

// The excitation decides which branch of the analysis is read: polarisation for the fundamental
// mode, mode and rotation for the tracking mode. A null analysis and any other excitation give the
// same "Undefined mode".
QString GoalTableModel::modeText(const ClassBasePtr& analysis)
{
    if (!analysis)
        return tr("Undefined mode");
    const QString excitation = choiceAt(analysis, "excitation");
    if (excitation == "fundamental_mode")
        return tr("Fundamental mode: ") + choiceAt(analysis, "fundamental_mode:polarisation");
    if (excitation == "tracking_mode")
        return tr("Tracking mode: ") + choiceAt(analysis, "tracking_mode:mode") + tr(", rotation: ") +
               analysis->valueByPath("tracking_mode:rotation").value<kavro::Real>().toString();
    return tr("Undefined mode");
}

// Gives "[start: end; count]" for a range and "[f1, f2]" for a list, where an empty list gives
// "[]". An object of another type is named instead, and a missing analysis or reference leaves the
// cell empty.
QVariant GoalTableModel::frequencyText(const ClassBasePtr& analysis)
{
    auto* a = dynamic_cast<GeneratedObject*>(analysis.get());
    const MemberValue* reference = a ? a->member("frequency") : nullptr;
    if (!reference || !reference->reference)
        return {};
    const ClassBasePtr& frequency = reference->reference;
    if (frequency->type() == "frequency_range")
        return "[" + frequency->valueByPath("frequency_range:start_frequency").value<kavro::Unit>().toString() + ": " +
               frequency->valueByPath("frequency_range:end_frequency").value<kavro::Unit>().toString() + "; " +
               frequency->valueByPath("frequency_range:number_of_frequencies").value<kavro::Integer>().toString() + "]";
    if (frequency->type() == "frequency") {
        QStringList values;
        auto* list = dynamic_cast<GeneratedObject*>(frequency.get());
        if (const MemberValue* m = list ? list->member("frequency_list") : nullptr; m && m->units)
            for (const kavro::Unit& u : *m->units)
                values << u.toString();
        return "[" + values.join(", ") + "]";
    }
    return tr("Unspecified object: %1").arg(QString::fromStdString(frequency->name()));
}

QVariant GoalTableModel::data(const QModelIndex& index, int role) const
{
    // The two delegate roles below are answered from the column alone, before any row is looked
    // up. The order matters, since the role filter after them lets just the display and edit roles
    // through.
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return {};
    // The weight cell is named by its column, and keeps the digits of a goal table's cell.
    if (index.column() == ColumnWeight && role == KavroDelegate::FieldNameRole)
        return headerData(ColumnWeight, Qt::Horizontal, Qt::DisplayRole);
    if (index.column() == ColumnWeight && role == KavroDelegate::KeptDigitsRole)
        return kTableRealDigits;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A lookup that does not insert: an index whose row is gone since the last updateTable() gives
    // an empty value.
    const auto it = m_rows.find(index.row());
    if (it == m_rows.end())
        return {};
    // The row holds references to the goal and its analysis, not their texts, so each call shows
    // the values they have at that moment.
    const GoalRow& row = it->second;
    switch (index.column()) {
    case ColumnGoal:
        return row.goal.title();
    case ColumnDetails:
        return detailsText(row.goal);
    case ColumnAnalysis:
        return row.analysis ? QVariant(QString::fromStdString(row.analysis->name())) : QVariant();
    case ColumnMode:
        return modeText(row.analysis);
    case ColumnFrequency:
        return frequencyText(row.analysis);
    case ColumnWeight:
        return weightCell(row.goal, role);
    default:
        return {};
    }
}

Qt::ItemFlags GoalTableModel::flags(const QModelIndex& index) const
{
    // Editing is offered just where setData() can accept it, in the weight cell of a row that
    // exists.
    if (index.column() == ColumnWeight && m_rows.count(index.row()))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index);
}

bool GoalTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != ColumnWeight)
        return false;
    // A copy, so the goal stays usable here even if the push below leads to the rows being
    // rebuilt. For an unknown row it is a default row, whose goal is not valid.
    const GoalRow row = rowAt(index);
    if (!row.goal.valid() || !row.goal.value("weight").isValid())
        return false;
    // zoral-analysis refuses a negative weight: the cell keeps its value, and the user is told
    // once the view's edit has ended (the cell's editor refuses a typed one itself).
    const bool real = value.userType() == qMetaTypeId<kavro::Real>();
    bool number = real;
    const double weight = real ? value.value<kavro::Real>().value() : value.toDouble(&number);
    if (const kavro::Real takes = row.goal.takes("weight"); !number || !takes.admits(weight)) {
        const QString typed = real ? toldNumber(weight) : value.toString();
        const EntryFault fault = !number                 ? EntryFault::NotANumber
                                 : std::isfinite(weight) ? EntryFault::OutsideLimits
                                                         : EntryFault::TooLarge;
        tellLater(entryRefusal(fault, typed, tr("Weight"), limitsText(takes)));
        return false;
    }
    auto* command = new CommandPropertyPath(row.goal.path("weight"), {}, nullptr, row.goal.group, value);
    if (!m_undoStack) {
        delete command;  // nowhere to apply it undoably
        return true;
    }
    // push() runs the command's redo() at once and takes ownership of it. The macro around it
    // supplies the text of the undo step.
    m_undoStack->beginMacro(tr("Set weight for individual goal"));
    m_undoStack->push(command);
    m_undoStack->endMacro();
    return true;
}

GoalRow GoalTableModel::rowAt(const QModelIndex& index) const
{
    // The default row has a null group and goal position -1, so callers test goal.valid() before
    // using it.
    const auto it = m_rows.find(index.row());
    return it == m_rows.end() ? GoalRow{} : it->second;
}

// ---- GoalProxyModel -------------------------------------------------------------------------------

QModelIndex GoalProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    // Indexes exist only inside the source's current size and at the top level. They are made by
    // the proxy itself, with the same row and column numbers as in the source.
    if (!sourceModel() || parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GoalProxyModel::parent(const QModelIndex&) const { return {}; }

int GoalProxyModel::rowCount(const QModelIndex& parent) const
{
    return sourceModel() && !parent.isValid() ? sourceModel()->rowCount() : 0;
}

int GoalProxyModel::columnCount(const QModelIndex& parent) const
{
    return sourceModel() && !parent.isValid() ? sourceModel()->columnCount() : 0;
}

QVariant GoalProxyModel::data(const QModelIndex& index, int role) const
{
    // Without a source model there is nothing to map to, and the answer is an empty value.
    return sourceModel() ? sourceModel()->data(mapToSource(index), role) : QVariant();
}

QVariant GoalProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

QModelIndex GoalProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // The source model has to make this index, because an index belongs to the model that created
    // it; mapFromSource() makes the proxy's own for the same reason.
    return sourceModel() && proxyIndex.isValid() ? sourceModel()->index(proxyIndex.row(), proxyIndex.column())
                                                 : QModelIndex();
}

QModelIndex GoalProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    return sourceModel() && sourceIndex.isValid() ? createIndex(sourceIndex.row(), sourceIndex.column())
                                                  : QModelIndex();
}

}  // namespace zoral::optimisation
