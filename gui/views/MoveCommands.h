// MoveCommands.h — the undo commands of moving geometry in the 2D view: a move by a displacement
// (CommandMove), a move to a point while the user drags (CommandMove2), and a group of commands
// that are done and undone as one (CommandGroup). None merges with another.
#pragma once
#include "GeometryNode.h"

#include <QUndoCommand>

#include <memory>
#include <vector>

namespace zoral::views {

// A node that the 2D view lets the user drag: the markers of module ends and control points (not
// the cursor or hidden markers, which only show where something would go).
bool isMovable(const zoral::geometry::TObject& object);
// Where a dragged node is, in horn coordinates: a marker's point, or a node's absolute position.
zoral::kavro::UnnnnPoint dragPosition(const zoral::geometry::TObject& object);
// Drags a movable node so that its drag position becomes target; the owner of a marker decides how
// far it really goes (limits of the joints). Other nodes stay where they are.
void moveObjectTo(zoral::geometry::TObject& object, const zoral::kavro::UnnnnPoint& target);

// Moves a node by a displacement from a reference point and back. Undo takes back the displacement
// that is really in effect (the node may have moved less), and the next redo repeats that one.
class CommandMove : public QUndoCommand {
public:
    CommandMove(const zoral::geometry::TObjectPtr& object, const zoral::kavro::UnnnnPoint& reference,
                const zoral::kavro::UnnnnPoint& displacement);
    void redo() override;
    void undo() override;
    // A one-shot displacement for the next redo instead of the stored one.
    void setPendingDisplacement(const zoral::kavro::UnnnnPoint& d) { m_pendingDisplacement = d; }
    zoral::kavro::UnnnnPoint displacement() const { return m_displacement; }

private:
    zoral::geometry::TObjectPtr m_object;
    zoral::kavro::UnnnnPoint m_objectPosition, m_displacement, m_pendingDisplacement, m_reference;
};

// Moves a node to a target point; built by the 2D view at the first mouse move of a drag, which
// then sets the target and calls redo() on every move and pushes the command on release.
class CommandMove2 : public QUndoCommand {
public:
    // pressPoint is where the drag began: a drag begun below the axis starts from the mirror image.
    CommandMove2(const zoral::geometry::TObjectPtr& object, const zoral::kavro::UnnnnPoint& pressPoint,
                 const zoral::kavro::UnnnnPoint& target);
    void setTarget(const zoral::kavro::UnnnnPoint& target);
    void redo() override;
    void undo() override;
    zoral::geometry::TObjectPtr object() const { return m_object; }
    zoral::kavro::UnnnnPoint start() const { return m_start; }
    zoral::kavro::UnnnnPoint target() const { return m_target; }

private:
    zoral::geometry::TObjectPtr m_object;
    zoral::kavro::UnnnnPoint m_start, m_target;
    // For a node whose drag changes its parent's length in place: that length before the first
    // redo and after the last one.
    double m_lengthBefore = 0, m_lengthAfter = 0;
    bool m_firstRedo = true;
};

// Sub-commands done in order and undone in reverse order; the group owns them.
class CommandGroup : public QUndoCommand {
public:
    CommandGroup() = default;
    ~CommandGroup() override;
    CommandGroup(const CommandGroup&) = delete;
    CommandGroup& operator=(const CommandGroup&) = delete;
    void addCommand(QUndoCommand* command);
    int size() const { return static_cast<int>(m_commands.size()); }
    void redo() override;
    void undo() override;

private:
    std::vector<QUndoCommand*> m_commands;
};

// An empty group with its text; the caller adds the sub-commands and pushes it.
CommandGroup* newCommandGroup(const QString& text);

}  // namespace zoral::views
