// SubreflectorCommands.cpp — the subreflector attached to the horn and taken off it.
#include "SubreflectorCommands.h"

#include "Horn.h"
#include "Subreflectors.h"

using namespace zoral::geometry;

namespace zoral::editing {

// Attaches a subreflector to the project's horn or takes it off, with one command class for both
// directions. The mode decides which of attach and detach is redo, and the other is undo. The
// module moves between horn and command: detach stores what the horn held in m_module, and attach
// puts that back. Each direction also notifies the project, sends it to the analysis program and
// keeps the twins in step.
CommandInsertRemoveSubreflector::CommandInsertRemoveSubreflector(const EditingProjectPtr& project,
                                                                 std::shared_ptr<Subreflector> module, Mode mode,
                                                                 const char* text)
    : m_project(project), m_module(std::move(module)), m_mode(mode)
{
    setText(text);
}

CommandInsertRemoveSubreflector* CommandInsertRemoveSubreflector::createImport(
    const EditingProjectPtr& project, const std::shared_ptr<Subreflector>& module)
{
    return new CommandInsertRemoveSubreflector(project, module, Insert, "Import subreflector");
}

// Without a horn the command is still returned, with a null module, and its redo does nothing.
CommandInsertRemoveSubreflector* CommandInsertRemoveSubreflector::createAdd(const EditingProjectPtr& project)
{
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    return new CommandInsertRemoveSubreflector(project, horn ? SubreflectorLinear::createDefault(horn) : nullptr,
                                               Insert, "Add subreflector");
}

CommandInsertRemoveSubreflector* CommandInsertRemoveSubreflector::createAddAtAperture(const EditingProjectPtr& project)
{
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    return new CommandInsertRemoveSubreflector(project, horn ? SubreflectorLinear::createForDrawing(horn) : nullptr,
                                               Insert, "Add subreflector");
}

CommandInsertRemoveSubreflector* CommandInsertRemoveSubreflector::createRemove(const EditingProjectPtr& project)
{
    // Without a subreflector the first redo would keep an empty module, which a later undo could
    // not attach: there is no command then.
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    if (!horn || !horn->subreflector())
        return nullptr;
    // The module is null on purpose: the first redo fills it from the horn.
    return new CommandInsertRemoveSubreflector(project, nullptr, Remove, "Remove subreflector");
}

void CommandInsertRemoveSubreflector::attach()
{
    const EditingProjectPtr project = m_project.lock();
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    if (!horn || !m_module)
        return;
    // The twins come back before the project is sent, because from then on the horn refers to the
    // reflector.
    bringBackTwins(m_module->object());
    horn->setSubreflector(m_module);
    project->notifyChanged();
    sendProjectToAnalysis(*project);
}

void CommandInsertRemoveSubreflector::detach()
{
    const EditingProjectPtr project = m_project.lock();
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    if (!horn || !horn->subreflector())
        return;
    // Taken before the horn lets go of it, since this pointer is what keeps the reflector for a
    // later attach. It is read again at each detach, so the command follows whatever the horn
    // holds then.
    m_module = horn->subreflector();
    horn->setSubreflector(nullptr);
    project->notifyChanged();
    sendProjectToAnalysis(*project);
    // The horn no longer refers to the reflector: its twin goes until the module comes back.
    dropTwins(m_module->object());
}

}  // namespace zoral::editing
