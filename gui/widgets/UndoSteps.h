// UndoSteps.h — taking steps off an undo stack's history. Qt's stack drops an obsolete step
// without a word to those who watch it: the Edit menu's Undo and Redo would go on offering the
// step, doing nothing when chosen. These tell them.
#pragma once
#include <functional>

class QUndoCommand;
class QUndoStack;

namespace zoral::widgets {

// The undone step at the stack's index (the one Redo would bring back) taken off the history; the
// Undo and Redo of the stack then show what is left.
void dropUndoneStep(QUndoStack* stack);

// The steps that Redo and Undo would reach next taken off the history, without being run, while
// dead says they can do nothing (and the next ones behind them as each goes); the Undo and Redo of
// the stack then show what is left. Nothing happens while a macro is open.
void dropDeadStepsNextToIndex(QUndoStack* stack, const std::function<bool(const QUndoCommand&)>& dead);

// For a step that takes itself off the history (obsolete) while the stack runs it, undoing or
// redoing it: once the event loop runs again, the stack's saved state is where it was (Qt's stack
// forgets it when it deletes a step below its clean index) and its watchers are told its index,
// what it can undo and redo and their texts. The stack's saved state is kept in the same way when
// dropUndoneStep and dropDeadStepsNextToIndex take steps off below it.
void stepLeavesAsItRuns(QUndoStack* stack, bool undoing);

}  // namespace zoral::widgets
