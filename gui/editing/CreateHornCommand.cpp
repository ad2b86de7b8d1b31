// CreateHornCommand.cpp — a horn into the project and out again.
#include "CreateHornCommand.h"

#include <QObject>

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

CommandCreateHorn::CommandCreateHorn(const EditingProjectPtr& project, QUndoCommand* parent)
    : QUndoCommand(parent), m_project(project)
{
}

CommandCreateHorn* CommandCreateHorn::createCreate(const EditingProjectPtr& project, const ClassBasePtr& hornObject)
{
    auto* command = new CommandCreateHorn(project);
    command->setText(QObject::tr("Create horn"));
    command->m_hornObject = hornObject;
    command->m_mode = 0;
    return command;
}

CommandCreateHorn* CommandCreateHorn::createDelete(QUndoCommand* parent, const EditingProjectPtr& project)
{
    auto* command = new CommandCreateHorn(project, parent);
    command->setText(QObject::tr("Delete horn"));
    command->m_mode = 1;
    // Taken here, not at the first redo: removeHorn acts only while the project still holds this
    // very horn. With no project or no horn, m_horn stays null and both redo and undo do nothing.
    if (project)
        command->m_horn = project->horn();
    return command;
}

void CommandCreateHorn::redo()
{
    if (m_mode == 0)
        addHorn();
    else
        removeHorn();
}

void CommandCreateHorn::undo()
{
    if (m_mode == 0)
        removeHorn();
    else
        addHorn();
}

void CommandCreateHorn::addHorn()
{
    // The project is held weakly, so a step run after it is gone changes nothing.
    const EditingProjectPtr project = m_project.lock();
    if (!project)
        return;
    if (!m_horn && m_hornObject) {
        // Built once: later redos bring back this very tree.
        m_horn = Horn::create(nullptr, m_hornObject);
    }
    // Going on with the horn already in place would record it in m_replaced as its own
    // predecessor.
    if (!m_horn || project->horn() == m_horn)
        return;
    // Recorded again at each redo of a create, because removeHorn clears it.
    if (m_mode == 0)
        m_replaced = project->horn();
    project->setHorn(m_horn);
    m_horn->layoutModules();
    project->notifyChanged();
}

void CommandCreateHorn::removeHorn()
{
    const EditingProjectPtr project = m_project.lock();
    if (!m_horn || !project || project->horn() != m_horn)
        return;
    // Undoing a create restores what addHorn recorded, possibly null; a delete leaves no horn.
    project->setHorn(m_mode == 0 ? m_replaced : nullptr);
    m_replaced.reset();
    project->notifyChanged();
}

}  // namespace zoral::editing
