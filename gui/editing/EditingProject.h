// EditingProject.h — what the editing commands need of the open project: its undo history, design
// frequency and horn, and the optimisation variables that point at the horn's objects. The
// application's project document provides it; tests provide small ones of their own.
#pragma once
#include "Horn.h"

#include <QString>
#include <QStringList>

#include <memory>

class QUndoCommand;
class QUndoStack;

namespace zoral::editing {

// The optimisation variables of the project as the edits see them: which variables an object or an
// attribute carries, and their removal as child commands of an edit's own command.
class OptimisationVariables {
public:
    virtual ~OptimisationVariables() = default;
    // The texts of the variables on the object and on every object below it (a section's profile),
    // the object's own first.
    virtual QStringList variablesReferringTo(const ClassBasePtr& object) const = 0;
    // One removal command per variable of variablesReferringTo, each a child of parent.
    virtual void removeVariablesReferringTo(QUndoCommand* parent, const ClassBasePtr& object) = 0;
    virtual bool hasVariable(const AttributeReference& reference) const = 0;
    virtual QString variableText(const AttributeReference& reference) const = 0;
    // The removal command of the variable on that attribute, as a child of parent.
    virtual void removeVariable(const QString& path, QUndoCommand* parent, const ClassBasePtr& object) = 0;
};

class EditingProject {
public:
    virtual ~EditingProject() = default;
    virtual QUndoStack* undoStack() = 0;
    virtual kavro::Unit designFrequency() const = 0;
    // The combined horn section the project's horn is built over; null without a horn.
    virtual ClassBasePtr hornObject() const = 0;
    virtual std::shared_ptr<Horn> horn() const = 0;
    // Makes horn (built over its own object) the project's horn, or leaves the project without one.
    // The tree itself is kept, so that an undone edit brings back the very modules it took away.
    virtual void setHorn(const std::shared_ptr<Horn>& horn) = 0;
    // The project's optimisation variables; none when the project has no optimisation set-up.
    virtual OptimisationVariables* optimisationVariables() const { return nullptr; }
    // Tells whoever shows the project that it changed.
    virtual void notifyChanged() = 0;
};
using EditingProjectPtr = std::shared_ptr<EditingProject>;
using EditingProjectWeak = std::weak_ptr<EditingProject>;

}  // namespace zoral::editing
