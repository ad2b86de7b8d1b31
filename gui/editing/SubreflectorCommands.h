// SubreflectorCommands.h — putting a subreflector on the project's horn and taking it off, as one
// undo step that keeps the analysis program's objects in step.
#pragma once
#include "EditingProject.h"

#include <QUndoCommand>

namespace zoral::geometry {
class Subreflector;
}  // namespace zoral::geometry

namespace zoral::editing {

class CommandInsertRemoveSubreflector : public QUndoCommand {
public:
    enum Mode { Insert = 0, Remove = 1 };

    // "Import subreflector": attaches the module the import dialog built.
    static CommandInsertRemoveSubreflector* createImport(const EditingProjectPtr& project,
                                                         const std::shared_ptr<geometry::Subreflector>& module);
    // "Add subreflector": a new piecewise-linear default subreflector sized from the horn.
    static CommandInsertRemoveSubreflector* createAdd(const EditingProjectPtr& project);
    // "Add subreflector": a new piecewise-linear subreflector in front of the aperture, its points
    // placeholders for the user to draw over.
    static CommandInsertRemoveSubreflector* createAddAtAperture(const EditingProjectPtr& project);
    // "Remove subreflector"; null when the horn has none (there would be nothing to put back).
    static CommandInsertRemoveSubreflector* createRemove(const EditingProjectPtr& project);

    void redo() override { m_mode == Insert ? attach() : detach(); }
    void undo() override { m_mode == Insert ? detach() : attach(); }

    std::shared_ptr<geometry::Subreflector> module() const { return m_module; }

private:
    CommandInsertRemoveSubreflector(const EditingProjectPtr& project, std::shared_ptr<geometry::Subreflector> module,
                                    Mode mode, const char* text);
    void attach();
    void detach();

    std::weak_ptr<EditingProject> m_project;
    std::shared_ptr<geometry::Subreflector> m_module;
    Mode m_mode;
};

}  // namespace zoral::editing
