// VariableGuard.h — the question an edit asks before it takes away what optimisation variables point
// at, and the removal of those variables inside the edit's own undo command, so that one undo step
// brings back the geometry and the variables together.
#pragma once
#include "EditingProject.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

namespace zoral::editing {

// The question shown before variables are removed; true goes on. The program shows a box with OK
// and Cancel; tests answer it.
using GuardQuestion = std::function<bool(const QString& text)>;
GuardQuestion setGuardQuestionHandler(GuardQuestion handler);  // returns the previous one

// The opening of the question, followed by the variables it is about.
QString guardQuestionText();

// An edit's composite command: its children are the variable removals, then the edit itself; redo
// runs them in order, undo in reverse.
QUndoCommand* newCompositeCommand(const QString& text);

// Before an edit removes or replaces object: asks about the variables on it and on the objects
// below it and, on consent, adds their removals to composite. False when the user refused.
bool guardObject(EditingProject* project, QUndoCommand* composite, const link::ClassBasePtr& object);
// Before an edit takes over the radius that reference holds (an insertion at a junction).
bool guardAttribute(EditingProject* project, QUndoCommand* composite, const geometry::AttributeReference& reference);

}  // namespace zoral::editing
