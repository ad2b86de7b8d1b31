// GoalCommands.h — the undo commands that change the optimisation goals of a project: goal groups
// (goal objects in the optimisation manager's goals list, each judging the results of one analysis)
// and their goals (rows of a group's goal lists), and the list operations they share.
#pragma once
#include "GeneratedObject.h"

#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zoral::optimisation {

class GoalTableModel;

using GroupPtr = std::shared_ptr<mirrors::GeneratedObject>;

// The goal group classes the goal set-up knows, and each one's goal lists in the order the goal
// table lists them; an empty list for any other class.
const std::vector<std::string>& goalLists(const std::string& groupType);
bool isGoalGroupType(const std::string& type);

// One goal: a row of one goal list of a group. Rows are values inside their group, so a goal is
// addressed by its list and its position (from 0); `cells` carries the values of a goal that is
// out of its list (taken out by an undo or a removal) until it goes back.
struct GoalRef {
    GroupPtr group;
    std::string list;
    int row = -1;
    bool valid() const;
    // The attribute path of one of the goal's members, e.g. "goal_spec(1):weight".
    QString path(const QString& member) const;
    QVariant value(const QString& member) const;
    // What the goal's member takes, the limits zoral-analysis holds it to (a real with them, its
    // value 0); unlimited for a member without limits or no such member.
    kavro::Real takes(const QString& member) const;
    // The goal's editable members in order (the row's shown members).
    QList<link::PropertyDescriptor> properties() const;
    QString title() const;  // the goal structure's title, e.g. "On-Axis Directivity"
};
using GoalCells = std::vector<mirrors::MemberValue>;

// Puts a goal with the given cells (the list's initial values when empty) into the list before
// position (at the end when position equals the list's size); false when position is outside.
bool insertGoalAt(mirrors::GeneratedObject& group, const std::string& list, int position, const GoalCells& cells);
// Takes the goal at position out of its list: its cells, or nothing when there is no such goal.
std::optional<GoalCells> eraseGoal(mirrors::GeneratedObject& group, const std::string& list, int position);
// True when no goal list of the group holds a goal; a group of another class counts as empty.
bool isGoalGroupEmpty(const link::ClassBasePtr& group);

// Creates a goal group of a class under a new unique name, with its twin in the analysis
// program, and sets its source. Undone, the twin goes; redone, the same object gets it back.
class GoalCreateGroup : public QUndoCommand {
public:
    GoalCreateGroup(const QString& typeName, QUndoCommand* parent, link::ClassBasePtr source);
    void redo() override;
    void undo() override;
    GroupPtr group() const { return m_group; }  // null before the first redo
    const std::string& objectName() const { return m_objectName; }

private:
    std::string m_objectName;
    QString m_typeName;
    link::ClassBasePtr m_source;
    GroupPtr m_group;
};

// Appends a goal group to the manager's goals list.
class GoalAddGroup : public QUndoCommand {
public:
    GoalAddGroup(link::ClassBasePtr manager, link::ClassBasePtr group, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    link::ClassBasePtr m_manager, m_group;
};

// Appends a new goal to the group's list of its kind; undone, the goal (with the values it had
// then) is kept for the next redo.
class GoalAddGoal : public QUndoCommand {
public:
    GoalAddGoal(QUndoCommand* parent, link::ClassBasePtr group, std::string list);
    void redo() override;
    void undo() override;
    // The goal the last redo appended.
    GoalRef goal() const { return {m_group, m_list, m_row}; }

private:
    GroupPtr m_group;
    std::string m_list;
    GoalCells m_cells;
    int m_row = -1;
};

// Sets several attributes of an object by attribute path; undo restores the values the latest
// redo found.
class GoalSetProperties : public QUndoCommand {
public:
    GoalSetProperties(std::shared_ptr<link::PropertyObject> target, QMap<QString, QVariant> values,
                      QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    std::shared_ptr<link::PropertyObject> m_target;
    QMap<QString, QVariant> m_previous, m_values;
};

// "remove goal": takes a goal out of its list; undo puts it back at its old position.
class GoalRemoveGoal : public QUndoCommand {
public:
    GoalRemoveGoal(GoalTableModel* model, QUndoCommand* parent, const QModelIndex& index, GoalRef goal);
    void redo() override;
    void undo() override;

private:
    GoalRef m_goal;
    GoalCells m_cells;
    int m_position = 0;  // -1 when the last redo did not find the goal
    GoalTableModel* m_model;
    int m_indexRow, m_indexColumn;
};

// "remove group": takes a goal group out of the goals list and deletes its twin; undo puts it
// back at its old position, goals and all, with a new twin.
class GoalRemoveGroup : public QUndoCommand {
public:
    GoalRemoveGroup(GoalTableModel* model, QUndoCommand* parent, const QModelIndex& index, link::ClassBasePtr group);
    void redo() override;
    void undo() override;

private:
    link::ClassBasePtr m_group;
    int m_position = -1;
    GoalTableModel* m_model;
    int m_indexRow, m_indexColumn;
};

}  // namespace zoral::optimisation
