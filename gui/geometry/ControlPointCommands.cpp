// ControlPointCommands.cpp — insertion, deletion and replacement of control points as undo commands.
#include "ControlPointCommands.h"

#include "GeometryNode.h"
#include "MirrorAccess.h"

#include <QSettings>

using namespace zoral::values;

namespace zoral::geometry {

namespace {

// The module that owns the sequence: the new markers' parent, so that they can be dragged at once.
TObjectPtr ownerOf(const ControlPointSequencePtr& sequence)
{
    const auto* node = dynamic_cast<const TObject*>(sequence.get());
    return node ? node->sharedFromThis() : nullptr;
}

QString defaultLengthUnit() { return QSettings().value("Model/defaultlengthunit", "mm").toString(); }

}  // namespace

CommandInsertRemoveControlPoint::CommandInsertRemoveControlPoint(bool insert, int index,
                                                                 ControlPointSequencePtr sequence, QUndoCommand* parent)
    : QUndoCommand(parent), m_insert(insert), m_index(index), m_sequence(std::move(sequence))
{
    setText(insert ? "insert control point" : "delete control point");
}

QUndoCommand* CommandInsertRemoveControlPoint::createInsert(int index, const ControlPointSequencePtr& sequence,
                                                            kavro::UnnnnPoint p)
{
    const TObjectPtr owner = ownerOf(sequence);
    ControlPoint replacement;
    bool replace = false;
    // A subreflector being drawn starts with placeholders; the first click fixes its first point.
    if (index == 1 && sequence->count() > 0 && sequence->controlPoint(0).upper &&
        sequence->controlPoint(0).upper->kind() == kHiddenPointMarker) {
        if (p.y().value() == 0) {
            // On the axis: the click itself becomes the first point, never before z = 0.
            kavro::Unit z = p.x();
            if (z.value() < 0)
                z.setValue(0.0);
            auto* lone = CommandReplaceControlPoint::create(
                0, sequence, MarkerManager::createControlPointMarker(owner, kavro::UnnnnPoint(z, p.y())));
            lone->setText("insert control point");  // what the user did, as the history shows it
            return lone;
        }
        replacement = MarkerManager::createControlPointMarker(owner, sequence->pointPosition(0));
        replace = true;
    }
    QUndoCommand* group = replace ? new QUndoCommand("insert control point") : nullptr;
    if (replace)
        CommandReplaceControlPoint::create(0, sequence, replacement, group);
    auto* insert = new CommandInsertRemoveControlPoint(true, index, sequence, group);
    const QString unit = defaultLengthUnit();
    kavro::Unit z = p.x(), r = p.y();
    z.setUnit(unit);
    r.setUnit(unit);
    insert->m_point = kavro::UnnnnPoint(z, r);
    return group ? group : insert;
}

CommandInsertRemoveControlPoint* CommandInsertRemoveControlPoint::createRemove(int index,
                                                                               const ControlPointSequencePtr& sequence)
{
    auto* remove = new CommandInsertRemoveControlPoint(false, index, sequence, nullptr);
    const kavro::UnnnnPoint p = sequence->pointPosition(index);
    kavro::Unit r = p.y();
    if (r.value() < 0)  // put back on the upper side, as every point is stored
        r.setValue(-r.value());
    remove->m_point = kavro::UnnnnPoint(p.x(), r);
    return remove;
}

void CommandInsertRemoveControlPoint::putIn()
{
    if (!m_markers.upper)
        m_markers = MarkerManager::createControlPointMarker(ownerOf(m_sequence), m_point);
    m_markers = m_sequence->insertPoint(m_index, m_markers);
}

void CommandInsertRemoveControlPoint::takeOut() { m_markers = m_sequence->removePoint(m_index); }

CommandReplaceControlPoint::CommandReplaceControlPoint(int index, ControlPointSequencePtr sequence,
                                                       ControlPoint markers, QUndoCommand* parent)
    : QUndoCommand(parent), m_index(index), m_new(std::move(markers)), m_sequence(std::move(sequence))
{
    // Only ever seen inside another command's step.
    setText("replace control point  -- Error if this shows up in the GUI!");
}

CommandReplaceControlPoint* CommandReplaceControlPoint::create(int index, const ControlPointSequencePtr& sequence,
                                                               const ControlPoint& markers, QUndoCommand* parent)
{
    return new CommandReplaceControlPoint(index, sequence, markers, parent);
}

void CommandReplaceControlPoint::put(const ControlPoint& in)
{
    m_sequence->replacePoint(m_index, in);
    // A replacement leaves the owner's object as it was; moving the point onto itself writes it.
    m_sequence->movePoint(m_index, in.upper->point());
}

void CommandReplaceControlPoint::redo()
{
    m_old = m_sequence->controlPoint(m_index);
    put(m_new);
}

void CommandReplaceControlPoint::undo() { put(m_old); }

QUndoCommand* insertOnNearestSegment(const ControlPointSequencePtr& sequence, kavro::UnnnnPoint p)
{
    if (p.y().value() < 0) {
        kavro::Unit r = p.y();
        r.setValue(-r.value());
        p = kavro::UnnnnPoint(p.x(), r);
    }
    const int segment = sequence ? sequence->nearestSegment(p) : -1;
    if (segment < 0)
        return nullptr;
    return CommandInsertRemoveControlPoint::createInsert(segment + 1, sequence, p);
}

}  // namespace zoral::geometry
