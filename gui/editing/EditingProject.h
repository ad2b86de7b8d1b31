// EditingProject.h — what the editing commands need of the open project: its horn, its undo
// history, its listeners, its analyses and the exchange of its objects with the analysis program;
// and the way from any node of a horn to the project that holds that horn. The application's
// project document provides it; tests provide small ones of their own.
#pragma once
#include "MirrorBase.h"

#include <memory>
#include <vector>

class Horn;
class TObject;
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

    // The editable horn; null without a horn.
    virtual std::shared_ptr<Horn> horn() const = 0;
    virtual QUndoStack* undoStack() = 0;
    // Tells the project's listeners that its objects changed.
    virtual void notifyChanged() = 0;
    // The project's analyses, in the order of the analysis set-up.
    virtual std::vector<ClassBasePtr> analysisObjects() const = 0;
    // Sends the horn and the analyses (with everything they refer to) to the analysis program.
    virtual void updateAnalysisModule(ZoralProxy& proxy) = 0;

    // The live project whose horn is the root of node's tree; null when none holds it.
    static EditingProject* of(const TObject& node);
};

using EditingProjectPtr = std::shared_ptr<EditingProject>;

// Sends the project's objects to the analysis program when it is connected; a command calls it
// after it changed the objects, so that the analysis program's twins follow every step.
void sendProjectToAnalysis(EditingProject& project);

// The twins of an object that leaves the horn go, with those of the objects only it referred to;
// the twins of one that comes back are made again (and known to the link by name again). Both do
// nothing before the analysis program is connected; the link's failures are logged.
void dropTwins(const ClassBasePtr& object);
void bringBackTwins(const ClassBasePtr& object);

}  // namespace zoral::editing
