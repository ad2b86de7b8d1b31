// EditingProject.h — what the editing commands need of the open project: its horn, its undo
// history and design frequency, its listeners, its analyses, the exchange of its objects with the
// analysis program, and the optimisation variables that point at the horn's objects; and the way
// from any node of a horn to the project that holds that horn. The application's project document
// provides it; tests provide small ones of their own.
#pragma once
#include "EditAcceptance.h"
#include "Horn.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QUndoCommand;
class QUndoStack;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::editing {

// The optimisation variables of the project as the edits see them: which variables an object or an
// attribute carries, and their removal as child commands of an edit's own command.
class OptimisationVariables {
public:
    virtual ~OptimisationVariables() = default;
    // The texts of the variables on the object and on every object below it (a section's profile),
    // the object's own first.
    virtual QStringList variablesReferringTo(const link::ClassBasePtr& object) const = 0;
    // One removal command per variable of variablesReferringTo, each a child of parent.
    virtual void removeVariablesReferringTo(QUndoCommand* parent, const link::ClassBasePtr& object) = 0;
    virtual bool hasVariable(const geometry::AttributeReference& reference) const = 0;
    virtual QString variableText(const geometry::AttributeReference& reference) const = 0;
    // The removal command of the variable on that attribute, as a child of parent.
    virtual void removeVariable(const QString& path, QUndoCommand* parent, const link::ClassBasePtr& object) = 0;
};

class EditingProject {
public:
    EditingProject();
    virtual ~EditingProject();
    EditingProject(const EditingProject&) = delete;
    EditingProject& operator=(const EditingProject&) = delete;

    virtual QUndoStack* undoStack() = 0;
    virtual kavro::Unit designFrequency() const = 0;
    // The editable horn; null without a horn.
    virtual std::shared_ptr<geometry::Horn> horn() const = 0;
    // The combined horn section the project's horn is built over; null without a horn.
    virtual link::ClassBasePtr hornObject() const;
    // Makes horn (built over its own object) the project's horn, or leaves the project without one.
    // The tree itself is kept, so that an undone edit brings back the very modules it took away.
    virtual void setHorn(const std::shared_ptr<geometry::Horn>& horn) = 0;
    // The project's optimisation variables; none when the project has no optimisation set-up.
    virtual OptimisationVariables* optimisationVariables() const { return nullptr; }
    // Tells the project's listeners that its objects changed.
    virtual void notifyChanged() = 0;
    // The project's analyses, in the order of the analysis set-up; none by default.
    virtual std::vector<link::ClassBasePtr> analysisObjects() const { return {}; }
    // Sends the horn and the analyses (with everything they refer to) to the analysis program.
    virtual void updateAnalysisModule(link::ZoralProxy& proxy);
    // Pushes command, one step of the horn's build, kept only as a GeometryStep keeps it; true when
    // kept. A null command pushes nothing.
    bool pushGeometryCommand(QUndoCommand* command, views::OutlineFault fault);

    // The live project whose horn is the root of node's tree; null when none holds it.
    static EditingProject* of(const geometry::TObject& node);
};

// One step of the horn's build (its sections, its wall, its subreflector, a horn made or taken out)
// made of what the project's history takes from the step's start to its finish, checked as every
// edit of the horn is (views::CheckedEdit) on the horn the project holds after it: refused or kept
// and told as fault says. Several pushes become one step once `open` named it; a step begun inside
// another is part of it and checked with it. The analysis program's objects are written by the
// check, so the commands leave that to it (views::CheckedEdit::active).
class GeometryStep {
public:
    GeometryStep(EditingProject& project, views::OutlineFault fault);
    // Finishes the step; while an exception passes, only the history is closed and nothing checked.
    ~GeometryStep();
    GeometryStep(const GeometryStep&) = delete;
    GeometryStep& operator=(const GeometryStep&) = delete;
    // The pushes that follow make one step of that text until the finish; a later call changes nothing.
    void open(const QString& text);
    // Ends the step and checks it: true when kept, or when nothing was pushed.
    bool finish();

private:
    void closeMacro();
    QUndoStack* m_stack;
    std::optional<views::CheckedEdit> m_check;
    int m_exceptions = std::uncaught_exceptions();
    bool m_open = false;
    bool m_finished = false;
};

using EditingProjectPtr = std::shared_ptr<EditingProject>;
using EditingProjectWeak = std::weak_ptr<EditingProject>;

// Sends the project's objects to the analysis program when it is connected; a command calls it
// after it changed the objects, so that the analysis program's twins follow every step.
void sendProjectToAnalysis(EditingProject& project);

// The twins of an object that leaves the horn go, with those of the objects only it referred to;
// the twins of one that comes back are made again (and known to the link by name again). Both do
// nothing before the analysis program is connected; the link's failures are logged.
void dropTwins(const link::ClassBasePtr& object);
void bringBackTwins(const link::ClassBasePtr& object);

}  // namespace zoral::editing
