// AnalysisProject.h — what the analysis set-up and the launcher need of the open project: its list
// of analyses, its undo history, its design frequency and horn, and the exchange of its objects with
// the analysis program. The application's project document provides it.
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <memory>

namespace zoral::geometry {
class Horn;
}  // namespace zoral::geometry
class QUndoCommand;
class QUndoStack;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisListModel;

class AnalysisProject {
public:
    virtual ~AnalysisProject() = default;

    virtual AnalysisListModel* analysisList() const = 0;
    virtual QUndoStack* undoStack() = 0;
    // Pushes command and refreshes what shows the project's objects.
    virtual void pushCommand(QUndoCommand* command) = 0;
    // Tells the project's listeners that its objects changed.
    virtual void notifyChanged() = 0;

    virtual kavro::Unit designFrequency() const = 0;
    // The combined horn section the analyses use; null without one.
    virtual link::ClassBasePtr hornObject() const = 0;
    // The editable horn over it; null without a horn.
    virtual std::shared_ptr<geometry::Horn> horn() const = 0;
    virtual link::ClassBasePtr optimisationManager() const = 0;
    // A horn whose interior holds at least one section module and no mismatch module.
    virtual bool hasValidGeometry() const = 0;

    // Sends the horn, the optimisation manager and the analyses to the analysis program.
    virtual void updateAnalysisModule(link::ZoralProxy& proxy) = 0;
};

}  // namespace zoral::analysis
