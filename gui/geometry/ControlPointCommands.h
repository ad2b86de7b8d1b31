// ControlPointCommands.h — the undoable edits of one control point of a piecewise-linear outline
// (the exterior wall, a subreflector): inserting a point, deleting one, and giving the first point
// ordinary markers in place of the placeholders of a subreflector being drawn.
#pragma once
#include "ControlPointSequence.h"

#include <QUndoCommand>

#include <memory>

namespace zoral::geometry {

using ControlPointSequencePtr = std::shared_ptr<ControlPointSequence>;

// Inserts or deletes the control point at one index. The command keeps the very marker pair it put
// in or took out, so that undo and redo move the same markers; it relies on the undo stack to replay
// edits in order, so the sequence holds the same points at undo time as when the command was built.
class CommandInsertRemoveControlPoint : public QUndoCommand {
public:
    // The command for a new point p at index i (0 to count): a plain insertion "insert control point";
    // when i is 1 and the first point still has placeholder markers, either the insertion grouped
    // behind a command that gives the first point ordinary markers where it stands, or (p on the axis)
    // that replacement alone, the first point taking p's place (z never below 0). p is shown in the
    // setting "Model/defaultlengthunit". Never null.
    static QUndoCommand* createInsert(int index, const ControlPointSequencePtr& sequence, zoral::kavro::UnnnnPoint p);
    // Deletes the point at index i (0 to count - 1), "delete control point"; it is put back at the
    // upper side of the axis.
    static CommandInsertRemoveControlPoint* createRemove(int index, const ControlPointSequencePtr& sequence);

    void redo() override { m_insert ? putIn() : takeOut(); }
    void undo() override { m_insert ? takeOut() : putIn(); }

    bool isInsertion() const { return m_insert; }
    int index() const { return m_index; }
    zoral::kavro::UnnnnPoint point() const { return m_point; }
    const ControlPoint& markers() const { return m_markers; }

private:
    CommandInsertRemoveControlPoint(bool insert, int index, ControlPointSequencePtr sequence, QUndoCommand* parent);
    void putIn();
    void takeOut();

    bool m_insert;
    zoral::kavro::UnnnnPoint m_point{zoral::kavro::Unit("mm", 0), zoral::kavro::Unit("mm", 0)};
    int m_index;
    ControlPointSequencePtr m_sequence;
    ControlPoint m_markers;  // empty until the first redo put a pair in or took one out
};

// Puts another marker pair in place of the control point at an index and writes that point to the
// owner's object; undo puts the former pair back.
class CommandReplaceControlPoint : public QUndoCommand {
public:
    static CommandReplaceControlPoint* create(int index, const ControlPointSequencePtr& sequence,
                                              const ControlPoint& markers, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    CommandReplaceControlPoint(int index, ControlPointSequencePtr sequence, ControlPoint markers, QUndoCommand* parent);
    void put(const ControlPoint& in);

    int m_index;
    ControlPoint m_old, m_new;
    ControlPointSequencePtr m_sequence;
};

// The insertion that splits the segment nearest to p among those p projects onto, r taken as |r|
// (a click on the mirror image means the same place); null when p projects onto no segment.
QUndoCommand* insertOnNearestSegment(const ControlPointSequencePtr& sequence, zoral::kavro::UnnnnPoint p);

}  // namespace zoral::geometry
