// InsertCommands.h — the undo command that puts the sections of a combined horn section into a horn
// at a joint, and takes them out again.
#pragma once
#include "Horn.h"

#include <QUndoCommand>

#include <functional>
#include <vector>

namespace zoral::views {

// Makes the command of an insertion the user placed in the 2D view: the sections of `sections` at
// interior index `index` of the horn, fitted to the neighbours' radii when matchRadii is set (the
// insert mode's flag). Null for nothing to do (the user refused, or nothing to insert).
using InsertCommandBuilder = std::function<QUndoCommand*(const zoral::geometry::HornPtr& horn, int index,
                                                         const zoral::link::ClassBasePtr& sections, bool matchRadii)>;
// Makes the whole command of a placed insertion whose objects do not exist before the click (a
// paste): they are made here, at interior index `index` of the horn, or not at all (null).
using InsertPlacement = std::function<QUndoCommand*(const zoral::geometry::HornPtr& horn, int index)>;

class CommandInsertSections : public QUndoCommand {
public:
    // The sections of `sections` ("horn_sections", in order) before module `index` of the horn (its
    // module count: at the aperture). Null when the horn is missing, the index is not a joint or no
    // section makes a module.
    static CommandInsertSections* create(const zoral::geometry::HornPtr& horn, int index,
                                         const zoral::link::ClassBasePtr& sections);
    void redo() override;
    void undo() override;

private:
    CommandInsertSections(zoral::geometry::HornPtr horn, int index,
                          std::vector<zoral::geometry::HornModulePtr> modules);
    zoral::geometry::HornPtr m_horn;
    int m_index;
    std::vector<zoral::geometry::HornModulePtr> m_modules;
};

}  // namespace zoral::views
