// InsertCommands.cpp — inserting sections into a horn.
#include "InsertCommands.h"

#include "GeometryFactory.h"
#include "MirrorAccess.h"

#include <algorithm>

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::views {

// The modules are made once, here, before any command exists, so a section for which the factory
// gives no module is passed over and a list without modules never reaches the undo stack.
CommandInsertSections* CommandInsertSections::create(const HornPtr& horn, int index,
                                                     const zoral::link::ClassBasePtr& sections)
{
    if (!horn || !sections || index < 0 || index > horn->moduleCount())
        return nullptr;
    std::vector<HornModulePtr> modules;
    for (const zoral::link::ClassBasePtr& s : *zoral::geometry::members::member(sections, "horn_sections").references)
        if (HornModulePtr m = GeometryFactory::createModuleForObject(horn, s))
            modules.push_back(std::move(m));
    if (modules.empty())
        return nullptr;
    return new CommandInsertSections(horn, index, std::move(modules));
}

// The same module objects stay in m_modules for the life of the command, so a redo after an undo
// puts back the very objects that were taken out.
CommandInsertSections::CommandInsertSections(HornPtr horn, int index, std::vector<HornModulePtr> modules)
    : m_horn(std::move(horn)), m_index(index), m_modules(std::move(modules))
{
    setText("insert section(s)");
}

void CommandInsertSections::redo()
{
    // Each next section right after the one before: mismatch modules may sit between them.
    int at = std::min(m_index, m_horn->moduleCount());
    for (const HornModulePtr& m : m_modules) {
        // A refused section ends the loop, so no later one goes in without its predecessor.
        if (!m_horn->insertModule(m, at, true))
            break;
        // The position is asked from the horn again: a section found at 4 puts the next at 5, even
        // if the insertion began at 3.
        at = m_horn->indexOf(m) + 1;
    }
    m_horn->updateMismatches();
    m_horn->notifyParent();
}

void CommandInsertSections::undo()
{
    // Removal goes by object and not by index, last section first, the reverse of the insertion.
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        m_horn->removeModule(*it, true);
    m_horn->updateMismatches();
    m_horn->notifyParent();
}

}  // namespace zoral::views
