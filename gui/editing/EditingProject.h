// EditingProject.h — what the editing commands need of the open project: its undo history, its
// horn, the exchange of its objects with the analysis program and its change notice; and the way
// from any node of a horn to the project that holds that horn.
#pragma once
#include "Horn.h"

class QUndoCommand;
class QUndoStack;

namespace zoral {
class ZoralProxy;
}

namespace zoral::editing {

class EditingProject {
public:
    EditingProject();
    virtual ~EditingProject();
    EditingProject(const EditingProject&) = delete;
    EditingProject& operator=(const EditingProject&) = delete;

    virtual QUndoStack* undoStack() = 0;
    // Pushes the command (which runs its redo) and refreshes what shows the project's objects.
    virtual void pushCommand(QUndoCommand* command) = 0;
    // Tells the project's listeners that its objects changed.
    virtual void notifyChanged() = 0;
    virtual std::shared_ptr<Horn> horn() const = 0;
    // Sends the project's objects to the analysis program, so that its twins are current.
    virtual void updateAnalysisModule(zoral::ZoralProxy& proxy) = 0;

    // The live project whose horn is the root of node's tree; null when none holds it.
    static EditingProject* of(const TObject& node);
};

}  // namespace zoral::editing
