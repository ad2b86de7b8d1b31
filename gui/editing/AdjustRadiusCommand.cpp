// AdjustRadiusCommand.cpp — a mismatch removed by matching one radius to the other.
#include "AdjustRadiusCommand.h"

#include "LogCategories.h"
#include "Marker.h"
#include "MoveCommands.h"
#include "SectionCommands.h"
#include "SimpleModules.h"

#include <QObject>

#include <QDebug>

using namespace zoral::values;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::editing {

// Matches one radius at a joint to its neighbour's and takes the mismatch between them out of the
// horn, as an undoable command. create records the mismatch's index, its neighbours and the old
// and new joint points while the mismatch still stands in the horn. The first redo turns the
// radius difference into a marker move, kept in m_move for later redos. undo puts the mismatch
// back, restores the recorded point and then fits the mismatch between the two radii.
CommandAdjustRadius* CommandAdjustRadius::create(const EditingProjectPtr& project, const HornModulePtr& mismatch,
                                                 int direction)
{
    auto* command = new CommandAdjustRadius;
    command->setText(QObject::tr("match radius"));
    command->m_project = project;
    command->m_mismatch = mismatch;
    command->m_direction = direction;
    const std::shared_ptr<Horn> horn = mismatch ? mismatch->horn() : nullptr;
    if (horn) {
        command->m_position = horn->indexOf(mismatch);
        command->m_before = mismatch->previousModule();
        command->m_after = mismatch->nextModule();
    }
    // Without both neighbours the points keep their defaults and redo makes no move.
    if (command->m_before && command->m_after) {
        if (direction == 1) {
            command->m_oldPoint = command->m_after->inputPoint();
            command->m_newPoint = command->m_before->outputPoint();
        } else {
            command->m_oldPoint = command->m_before->outputPoint();
            command->m_newPoint = command->m_after->inputPoint();
        }
    }
    return command;
}

CommandAdjustRadius::CommandAdjustRadius() = default;
CommandAdjustRadius::~CommandAdjustRadius() = default;

void CommandAdjustRadius::redo()
{
    if (!m_mismatch)
        return;
    if (!m_move && m_before && m_after) {
        // A radial drag of the joint's handle, made once and then only redone and undone.
        const double rBefore = m_before->outputPoint().y().value(), rAfter = m_after->inputPoint().y().value();
        const bool inputOfAfter = m_direction == 1;
        const HornModulePtr owner = inputOfAfter ? m_after : m_before;
        // Marker 0 is taken as the input handle and marker 1 as the output handle, so an owner
        // with fewer than two markers is not moved.
        if (owner->markers().size() >= 2) {
            const MarkerPtr handle = owner->markers()[inputOfAfter ? 0 : 1];
            const kavro::UnnnnPoint from = handle->absolutePoint();
            kavro::Unit d = from.y();
            // With radii 10 before and 12 after, direction 1 gives 10 - 12 = -2 and brings the
            // later section's input down to 10; direction 2 gives 12 - 10 = 2 and brings the
            // earlier section's output up to 12.
            d.setValue(inputOfAfter ? rBefore - rAfter : rAfter - rBefore);
            kavro::Unit zero = from.x();
            zero.setValue(0);
            m_move = std::make_unique<CommandMove2>(handle, from, from + kavro::UnnnnPoint(zero, d));
        }
    }
    if (m_move)
        m_move->redo();
    // The horn of the neighbours: the mismatch may already have left it (a waveguide joint tidies
    // its mismatches itself).
    const std::shared_ptr<Horn> horn = m_before ? m_before->horn() : m_mismatch->horn();
    if (horn) {
        // indexOf is negative once the mismatch has left the horn, and there is then nothing to
        // remove.
        if (horn->indexOf(m_mismatch) >= 0)
            horn->removeModule(m_mismatch, false);
        horn->insertMismatches();
        sendHornToAnalysis(horn);
        horn->notifyParent();
    }
}

void CommandAdjustRadius::undo()
{
    const std::shared_ptr<Horn> horn = m_before ? m_before->horn() : nullptr;
    // Put back at the index create noted, unless the horn already holds it.
    if (horn && m_mismatch && horn->indexOf(m_mismatch) < 0)
        horn->insertModule(m_mismatch, m_position, false);
    if (m_before && m_after) {
        if (m_direction == 1) {
            qCDebug(logEditing, "Changing input radius from %s to %s", qPrintable(m_newPoint.toString()),
                    qPrintable(m_oldPoint.toString()));
            m_after->setInputPoint(m_oldPoint);
            m_after->updateMarkers();
            m_after->notifyParent();
        } else {
            qCDebug(logEditing, "Changing output radius from %s to %s", qPrintable(m_newPoint.toString()),
                    qPrintable(m_oldPoint.toString()));
            m_before->setOutputPoint(m_oldPoint);
            m_before->updateMarkers();
            m_before->notifyParent();
        }
    }
    // m_before, and so horn, is set only when create was given a mismatch, so m_mismatch is not
    // null in this block.
    if (horn && m_after) {
        // The mismatch stands between the radii it stood between before.
        m_mismatch->setInputPoint(m_before->outputPoint());
        m_mismatch->setOutputPoint(m_after->inputPoint());
        horn->insertMismatches();
        horn->updateMismatches();
        horn->layoutModules();
        sendHornToAnalysis(horn);
        horn->notifyParent();
    }
}

}  // namespace zoral::editing
