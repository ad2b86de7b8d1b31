// GoalCommands.cpp — the goal groups' and goals' undo commands and their list operations.
#include "GoalCommands.h"

#include "GoalTableModel.h"
#include "LogCategories.h"
#include "TError.h"
#include "ZoralProxy.h"

#include <QDebug>

#include <algorithm>
#include <map>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::optimisation {

// Maps each goal group type to the names of its row lists, and so decides what counts as a goal
// group. An unlisted type yields a shared empty vector, which isGoalGroupType reads as "not a
// group", so GoalAddGoal and GoalRemoveGroup do nothing for it. Both tables are static, so the
// returned reference stays valid after the call.
const std::vector<std::string>& goalLists(const std::string& groupType)
{
    static const std::map<std::string, std::vector<std::string>> lists = {
        {"optimisation_goals_radiation_pattern",
         {"co_polar_template", "cx_polar_template", "goals_cross_polar", "goals_directivity",
          "goals_on_axis_directivity", "goals_phase_centre", "goals_xpd", "goals_ripple", "goals_aperture_efficiency"}},
        {"optimisation_goals_tracking_pattern",
         {"goals_phase_centre", "lobe_direction", "lobe_level", "lobe_template"}},
        {"goals_source_return_loss", {"goal_spec"}}};
    static const std::vector<std::string> none;
    const auto it = lists.find(groupType);
    return it == lists.end() ? none : it->second;
}

bool isGoalGroupType(const std::string& type) { return !goalLists(type).empty(); }

// The row is a position from 0, not an identity: after rows above it are inserted or removed, the
// same GoalRef can still be valid yet mean another goal.
bool GoalRef::valid() const { return group && row >= 0 && row < group->rowCount(list); }

// Property paths count rows from 1, so row 0 of "goal_spec" with member "x" gives
// "goal_spec(1):x". The row is not checked here; value() does that first.
QString GoalRef::path(const QString& member) const
{
    return QString("%1(%2):%3").arg(QString::fromStdString(list)).arg(row + 1).arg(member);
}

QVariant GoalRef::value(const QString& member) const { return valid() ? group->valueByPath(path(member)) : QVariant(); }

// Reads the limits from the list's column specification, not from a row, so a group is enough and
// the row need not exist. An unknown list or member gives a default-constructed result.
kavro::Real GoalRef::takes(const QString& member) const
{
    if (const MemberValue* m = group ? group->member(list) : nullptr; m && m->spec->structure)
        for (const MemberSpec& column : m->spec->structure->members)
            if (QString::fromStdString(column.name) == member)
                return entryLimits(column);
    return {};
}

QList<PropertyDescriptor> GoalRef::properties() const
{
    return group ? group->rowProperties(list) : QList<PropertyDescriptor>();
}

QString GoalRef::title() const
{
    // A Struct member carries a structure too, so the kind is tested to accept lists of rows only.
    if (const MemberValue* m = group ? group->member(list) : nullptr)
        if (m->spec->kind == MemberKind::Rows)
            return QString::fromStdString(m->spec->structure->title);
    return {};
}

namespace {

// The cells of one row (position from 0), in the row's member order.
GoalCells rowCells(GeneratedObject& group, const std::string& list, int position)
{
    // The caller must have checked that the list exists and has a row structure, as both are
    // dereferenced here. Columns without a cell are skipped, so cells are matched by name later,
    // not by index.
    GoalCells cells;
    for (const MemberSpec& field : group.member(list)->spec->structure->members)
        if (const MemberValue* cell = group.rowMember(list, position + 1, field.name))
            cells.push_back(*cell);
    return cells;
}

// Returns the manager's own list, not a copy, so pushing or erasing through the result changes the
// manager. Null means that there is no usable "goals" member.
std::shared_ptr<RefSequence> goalsList(const ClassBasePtr& manager)
{
    auto* m = dynamic_cast<GeneratedObject*>(manager.get());
    MemberValue* goals = m ? m->member("goals") : nullptr;
    return goals && goals->spec->kind == MemberKind::RefSequence ? goals->references : nullptr;
}

// The group's "source" reference, where its class has one.
void setSource(GeneratedObject& group, const ClassBasePtr& source)
{
    if (MemberValue* m = group.member("source"); m && m->spec->kind == MemberKind::Reference)
        m->reference = source;
}

// The goal table's manager, the list every removal and re-insertion of a group works on.
std::shared_ptr<RefSequence> modelGoals(GoalTableModel* model) { return model ? goalsList(model->manager()) : nullptr; }

// Twin work happens inside undo and redo, where no exception may pass (they run from Qt's
// undo stack); a failed channel is reported by the proxy, here only logged.
template <class Work>
void onChannel(const char* what, Work work)
{
    // A TError skips the remaining steps of the same work, but the command carries on after
    // onChannel as if it had succeeded.
    try {
        work();
    } catch (const TError& e) {
        qCWarning(logOptimisation, "%s: %s", what, qPrintable(e.message));
    }
}

}  // namespace

// Positions count from 0 and the group's rows from 1, so position 2 is inserted as row 3. With
// empty cells the row keeps the values insertRow gave it.
bool insertGoalAt(GeneratedObject& group, const std::string& list, int position, const GoalCells& cells)
{
    if (!group.insertRow(list, position + 1))
        return false;
    for (const MemberValue& cell : cells)
        if (MemberValue* target = group.rowMember(list, position + 1, cell.spec->name))
            *target = cell;
    return true;
}

std::optional<GoalCells> eraseGoal(GeneratedObject& group, const std::string& list, int position)
{
    if (position < 0 || position >= group.rowCount(list))
        return std::nullopt;
    // The cells are copied out before the row goes, since they are what undo later puts back.
    GoalCells cells = rowCells(group, list, position);
    group.removeRow(list, position + 1);
    return cells;
}

bool isGoalGroupEmpty(const ClassBasePtr& group)
{
    auto* g = dynamic_cast<GeneratedObject*>(group.get());
    if (!g)
        return true;
    const std::vector<std::string>& lists = goalLists(g->type());
    // A type without goal lists also counts as empty, because all_of is true over an empty range.
    return std::all_of(lists.begin(), lists.end(), [&](const std::string& list) { return g->rowCount(list) <= 0; });
}

// ---- GoalCreateGroup ------------------------------------------------------------------------------

GoalCreateGroup::GoalCreateGroup(const QString& typeName, QUndoCommand* parent, ClassBasePtr source)
    : QUndoCommand(parent), m_typeName(typeName), m_source(std::move(source))
{
    // The name is chosen once, so every redo registers the group under the same name.
    m_objectName = ZoralProxy::instance()->uniqueName(typeName.toStdString(), typeName.toStdString());
}

void GoalCreateGroup::redo()
{
    onChannel("GoalCreateGroup", [&] {
        const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
        // Only the first successful redo creates the object. Later ones revive the twin of the
        // same object, so pointers held by other commands still refer to this group.
        if (!m_group) {
            m_group = std::dynamic_pointer_cast<GeneratedObject>(
                proxy->createMirrorObject(m_typeName.toStdString(), m_objectName));
        } else {
            m_group->recreateTwin();
            proxy->registerObject(m_objectName, m_group);
        }
    });
    if (m_group)
        setSource(*m_group, m_source);
}

void GoalCreateGroup::undo()
{
    if (!m_group)
        return;
    // The group lets go of its source while undone; m_source keeps it for the next redo.
    setSource(*m_group, nullptr);
    onChannel("GoalCreateGroup", [&] { m_group->deleteTwin(); });
}

// ---- GoalAddGroup ---------------------------------------------------------------------------------

GoalAddGroup::GoalAddGroup(ClassBasePtr manager, ClassBasePtr group, QUndoCommand* parent)
    : QUndoCommand(parent), m_manager(std::move(manager)), m_group(std::move(group))
{
}

void GoalAddGroup::redo()
{
    if (const auto goals = goalsList(m_manager); goals && m_group)
        goals->push_back(m_group);
}

void GoalAddGroup::undo()
{
    // The group is looked up by pointer rather than popped from the end, so undo still removes the
    // right one if the order has changed.
    if (const auto goals = goalsList(m_manager); goals && m_group)
        if (const auto it = std::find(goals->begin(), goals->end(), m_group); it != goals->end())
            goals->erase(it);
}

// ---- GoalAddGoal ----------------------------------------------------------------------------------

GoalAddGoal::GoalAddGoal(QUndoCommand* parent, ClassBasePtr group, std::string list)
    : QUndoCommand(parent), m_group(std::dynamic_pointer_cast<GeneratedObject>(group)), m_list(std::move(list))
{
    // A null group gives an empty type, hence no lists, and ends up as a command that does
    // nothing.
    const std::vector<std::string>& lists = goalLists(m_group ? m_group->type() : std::string());
    if (std::find(lists.begin(), lists.end(), m_list) == lists.end())
        m_group.reset();  // a list the goal set-up does not know: the command does nothing
}

void GoalAddGoal::redo()
{
    if (!m_group)
        return;
    // The first redo passes no cells; after an undo, m_cells holds the removed row's values and
    // redo restores them.
    const int end = m_group->rowCount(m_list);
    if (insertGoalAt(*m_group, m_list, end, m_cells))
        m_row = end;
}

void GoalAddGoal::undo()
{
    if (!m_group)
        return;
    // Undo takes the last row, relying on the undo order having removed later additions already.
    // An empty list gives -1, which eraseGoal refuses.
    const int last = m_group->rowCount(m_list) - 1;
    if (std::optional<GoalCells> cells = eraseGoal(*m_group, m_list, last))
        m_cells = std::move(*cells);
    m_row = -1;
}

// ---- GoalSetProperties ----------------------------------------------------------------------------

GoalSetProperties::GoalSetProperties(std::shared_ptr<PropertyObject> target, QMap<QString, QVariant> values,
                                     QUndoCommand* parent)
    : QUndoCommand(parent), m_target(std::move(target)), m_values(std::move(values))
{
}

void GoalSetProperties::redo()
{
    if (!m_target)
        return;
    // Old values are gathered afresh on each redo, each read just before its own write. QMap
    // iterates by key, so paths are set in sorted order, not in the order they were added.
    m_previous.clear();
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        m_previous[it.key()] = m_target->valueByPath(it.key());
        m_target->setValueByPath(it.key(), it.value());
    }
}

void GoalSetProperties::undo()
{
    if (!m_target)
        return;
    for (auto it = m_previous.constBegin(); it != m_previous.constEnd(); ++it)
        m_target->setValueByPath(it.key(), it.value());
}

// ---- GoalRemoveGoal -------------------------------------------------------------------------------

GoalRemoveGoal::GoalRemoveGoal(GoalTableModel* model, QUndoCommand* parent, const QModelIndex& index, GoalRef goal)
    : QUndoCommand(parent),
      m_goal(std::move(goal)),
      m_model(model),
      m_indexRow(index.row()),
      m_indexColumn(index.column())
{
    setText(QObject::tr("remove goal"));
}

void GoalRemoveGoal::redo()
{
    // Cleared first, so that undo does nothing when this redo removed no goal.
    m_position = -1;
    if (!m_goal.group)
        return;
    if (std::optional<GoalCells> cells = eraseGoal(*m_goal.group, m_goal.list, m_goal.row)) {
        m_cells = std::move(*cells);
        m_position = m_goal.row;
    }
}

void GoalRemoveGoal::undo()
{
    if (m_goal.group && m_position != -1)
        insertGoalAt(*m_goal.group, m_goal.list, m_position, m_cells);
}

// ---- GoalRemoveGroup ------------------------------------------------------------------------------

GoalRemoveGroup::GoalRemoveGroup(GoalTableModel* model, QUndoCommand* parent, const QModelIndex& index,
                                 ClassBasePtr group)
    : QUndoCommand(parent),
      m_group(std::move(group)),
      m_model(model),
      m_indexRow(index.row()),
      m_indexColumn(index.column())
{
    // With the group dropped, redo leaves m_position at -1 and undo does nothing either.
    if (m_group && !isGoalGroupType(m_group->type()))
        m_group.reset();
    setText(QObject::tr("remove group"));
}

void GoalRemoveGroup::redo()
{
    m_position = -1;
    const auto goals = modelGoals(m_model);
    if (!goals || !m_group)
        return;
    const auto it = std::find(goals->begin(), goals->end(), m_group);
    if (it == goals->end())
        return;
    // The position must be taken before erase, which invalidates the iterator. It is also set
    // before the twin is deleted, so undo reinserts the group even if the channel fails.
    m_position = static_cast<int>(it - goals->begin());
    goals->erase(it);
    onChannel("GoalRemoveGroup", [&] { m_group->deleteTwin(); });
}

void GoalRemoveGroup::undo()
{
    const auto goals = modelGoals(m_model);
    if (!goals || m_position == -1)
        return;
    // The position is clamped to the list's size: a group removed from position 4 goes to the end,
    // at 2, if only two groups remain.
    goals->insert(goals->begin() + std::min<std::ptrdiff_t>(m_position, goals->size()), m_group);
    onChannel("GoalRemoveGroup", [&] {
        // Same order as in GoalCreateGroup::redo: the twin is recreated first, and the object is
        // registered only if that did not throw.
        m_group->recreateTwin();
        ZoralProxy::instance()->registerObject(m_group->name(), m_group);
    });
}

}  // namespace zoral::optimisation
