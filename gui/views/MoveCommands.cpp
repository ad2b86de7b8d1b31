// MoveCommands.cpp — move and group commands.
#include "MoveCommands.h"

#include "Marker.h"

#include <QDebug>

using namespace zoral::values;
using namespace zoral::geometry;

namespace zoral::views {

namespace {

bool isZero(const kavro::UnnnnPoint& p) { return p.x().value() == 0 && p.y().value() == 0; }

// The two coordinates keep their values and show in the units of `like`.
kavro::UnnnnPoint inUnitsOf(kavro::UnnnnPoint p, const kavro::UnnnnPoint& like)
{
    kavro::Unit x = p.x(), y = p.y();
    x.setUnit(like.x().unit());
    y.setUnit(like.y().unit());
    return kavro::UnnnnPoint(x, y);
}

const Marker* asMarker(const TObject& object) { return dynamic_cast<const Marker*>(&object); }

}  // namespace

bool isMovable(const TObject& object)
{
    const Marker* marker = asMarker(object);
    return marker && marker->kind() != kCursorMarker && marker->kind() != kHiddenPointMarker;
}

kavro::UnnnnPoint dragPosition(const TObject& object)
{
    if (const Marker* marker = asMarker(object))
        return marker->absolutePoint();
    return object.absolutePosition();
}

void moveObjectTo(TObject& object, const kavro::UnnnnPoint& target)
{
    if (isMovable(object))  // anything else has no move of its own and stays where it is
        static_cast<Marker&>(object).moveTo(target);
}

// ---- CommandMove ----------------------------------------------------------------------------------

CommandMove::CommandMove(const TObjectPtr& object, const kavro::UnnnnPoint& reference,
                         const kavro::UnnnnPoint& displacement)
    : m_object(object), m_reference(reference)
{
    setText("Move object");
    m_objectPosition = object ? object->position() : kavro::UnnnnPoint("m", 0, 0);
    m_displacement = inUnitsOf(displacement, m_objectPosition);
    m_pendingDisplacement = kavro::UnnnnPoint("m", 0, 0);
}

void CommandMove::redo()
{
    if (!m_object)
        return;
    if (isZero(m_pendingDisplacement)) {
        m_object->move(m_reference, m_displacement, false);
    } else {
        m_object->move(m_reference, m_pendingDisplacement, false);
        m_pendingDisplacement = kavro::UnnnnPoint("m", 0, 0);
    }
}

void CommandMove::undo()
{
    if (!m_object)
        return;
    // What is in effect now, not what was asked for: a clipped move goes back exactly.
    m_displacement = inUnitsOf(m_object->position() - m_reference, m_objectPosition);
    m_object->move(m_reference, -m_displacement, false);
}

// ---- CommandMove2 ---------------------------------------------------------------------------------

CommandMove2::CommandMove2(const TObjectPtr& object, const kavro::UnnnnPoint& pressPoint,
                           const kavro::UnnnnPoint& target)
    : m_object(object)
{
    setText("Move object");
    m_start = object ? dragPosition(*object) : kavro::UnnnnPoint("m", 0, 0);
    m_target = target;
    // A drag begun on the lower, mirrored half of the picture starts from the mirrored position.
    if (pressPoint.y().value() < 0 && m_start.y().value() > 0)
        m_start = mirroredPoint(m_start);
    if (object) {
        const kavro::UnnnnPoint local = object->position();
        m_start = inUnitsOf(m_start, local);
        m_target = inUnitsOf(m_target, local);
    }
}

void CommandMove2::setTarget(const kavro::UnnnnPoint& target) { m_target = inUnitsOf(target, m_start); }

namespace {

double parentLength(const TObject& object)
{
    const TObjectPtr parent = object.parent();
    return parent ? parent->length().value() : 0.0;
}

}  // namespace

void CommandMove2::redo()
{
    if (!m_object)
        return;
    const bool inPlace = m_object->changesParentLength();
    if (inPlace && m_firstRedo) {
        m_lengthBefore = parentLength(*m_object);
        m_firstRedo = false;
    }
    moveObjectTo(*m_object, m_target);
    if (inPlace)
        m_lengthAfter = parentLength(*m_object);
}

void CommandMove2::undo()
{
    if (!m_object)
        return;
    if (m_object->changesParentLength()) {
        // The node stayed where the layout keeps it while its parent grew by delta: taking the
        // growth back means moving it by -delta from where it is now, and redo by +delta.
        const double delta = m_lengthAfter - m_lengthBefore;
        const kavro::UnnnnPoint now = dragPosition(*m_object);
        m_start = inUnitsOf(kavro::UnnnnPoint(kavro::Unit("m", now.x().value() - delta), m_start.y()), m_start);
        m_target = inUnitsOf(kavro::UnnnnPoint(kavro::Unit("m", now.x().value() + delta), m_target.y()), m_target);
    }
    moveObjectTo(*m_object, m_start);
}

// ---- CommandGroup ---------------------------------------------------------------------------------

CommandGroup::~CommandGroup()
{
    for (QUndoCommand* c : m_commands)
        delete c;
}

void CommandGroup::addCommand(QUndoCommand* command)
{
    if (command)
        m_commands.push_back(command);
}

void CommandGroup::redo()
{
    for (QUndoCommand* c : m_commands)
        c->redo();
}

void CommandGroup::undo()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        (*it)->undo();
}

CommandGroup* newCommandGroup(const QString& text)
{
    auto* group = new CommandGroup;
    group->setText(text);
    return group;
}

}  // namespace zoral::views
