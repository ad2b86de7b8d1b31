// UndoSteps.cpp — steps taken off the history, and the stack's watchers told.
#include "UndoSteps.h"

#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

namespace zoral::widgets {

namespace {

void tellStackState(QUndoStack& stack)
{
    emit stack.indexChanged(stack.index());
    emit stack.canUndoChanged(stack.canUndo());
    emit stack.undoTextChanged(stack.undoText());
    emit stack.canRedoChanged(stack.canRedo());
    emit stack.redoTextChanged(stack.redoText());
}

QUndoCommand* stepAt(QUndoStack& stack, int index) { return const_cast<QUndoCommand*>(stack.command(index)); }

}  // namespace

void dropUndoneStep(QUndoStack* stack)
{
    if (!stack)
        return;
    QUndoCommand* command = stepAt(*stack, stack->index());
    if (!command)
        return;
    // An obsolete step is deleted by the stack instead of being redone.
    command->setObsolete(true);
    stack->redo();
    tellStackState(*stack);
}

void dropDeadStepsNextToIndex(QUndoStack* stack, const std::function<bool(const QUndoCommand&)>& dead)
{
    if (!stack)
        return;
    // While a macro is open the stack can neither undo nor redo, whatever lies at its index.
    const auto inMacro = [stack] {
        return (stack->index() > 0 && !stack->canUndo()) || (stack->index() < stack->count() && !stack->canRedo());
    };
    if (inMacro())
        return;
    bool dropped = false, stuck = false;
    // The stack deletes an obsolete step in place of running it, in either direction; a step it
    // did not take off ends the walk.
    const auto drop = [&](QUndoCommand& step, void (QUndoStack::*run)()) {
        const int count = stack->count();
        step.setObsolete(true);
        (stack->*run)();
        stuck = stack->count() == count;
        dropped = true;
    };
    while (QUndoCommand* next = stuck ? nullptr : stepAt(*stack, stack->index())) {
        if (!dead(*next))
            break;
        drop(*next, &QUndoStack::redo);
    }
    while (!stuck && stack->index() > 0) {
        QUndoCommand* last = stepAt(*stack, stack->index() - 1);
        if (!last || !dead(*last))
            break;
        drop(*last, &QUndoStack::undo);
    }
    if (dropped)
        tellStackState(*stack);
}

void tellStackStateLater(QUndoStack* stack)
{
    if (!stack)
        return;
    QTimer::singleShot(0, stack, [stack] { tellStackState(*stack); });
}

}  // namespace zoral::widgets
