// UndoSteps.cpp — steps taken off the history, and the stack's watchers told.
#include "UndoSteps.h"

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <optional>
#include <vector>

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

// The saved state of a stack kept across the steps taken off below it. Qt's stack forgets its clean
// state when it deletes an obsolete step below the clean index, though the step did nothing: the
// project would then show as modified where it is not. When the saved state is where the stack
// stands, it is set again at once; when it lies further up the history (steps undone since the
// save), this keeper sets it as the stack reaches it with the same steps below, and lets go once
// anything else changes the history (a new step, a save).
class CleanKeeper : public QObject {
public:
    static constexpr const char* kName = "zoral_clean_keeper";

    static CleanKeeper& of(QUndoStack& stack)
    {
        if (auto* keeper = stack.findChild<CleanKeeper*>(kName, Qt::FindDirectChildrenOnly))
            return *keeper;
        return *new CleanKeeper(stack);
    }

    // Before a step at index is taken off: the clean index the stack will forget, if any.
    void aboutToDrop(int index)
    {
        QUndoStack& stack = *m_stack;
        int clean = stack.cleanIndex();
        if (clean < 0 && pending())
            clean = m_clean;
        m_dropping = clean > index ? std::optional<int>(clean - 1) : std::nullopt;
    }

    // The step stayed (the stack ran nothing): its saved state is as it was.
    void notDropped() { m_dropping.reset(); }

    // After the step is off: the saved state set again, now or once the stack reaches it.
    void dropped()
    {
        QUndoStack& stack = *m_stack;
        const std::optional<int> clean = m_dropping;
        m_dropping.reset();
        forget();
        if (!clean)
            return;
        if (*clean == stack.index()) {
            stack.setClean();
            return;
        }
        m_clean = *clean;
        for (int i = 0; i < std::min(*clean, stack.count()); ++i)
            m_below.push_back(stack.command(i));
        m_count = stack.count();
    }

private:
    explicit CleanKeeper(QUndoStack& stack) : QObject(&stack), m_stack(&stack)
    {
        setObjectName(kName);
        connect(&stack, &QUndoStack::indexChanged, this, &CleanKeeper::reached);
    }

    bool pending() const { return m_clean >= 0; }
    void forget()
    {
        m_clean = -1;
        m_below.clear();
        m_count = 0;
    }

    void reached(int index)
    {
        QUndoStack& stack = *m_stack;
        if (!pending() || m_dropping)
            return;
        // A new step (which deletes the steps above the index), a macro begun or a save: the history
        // is not the one whose saved state was kept.
        if (stack.cleanIndex() >= 0 || stack.count() != m_count || stack.count() < m_clean) {
            forget();
            return;
        }
        if (index != m_clean)
            return;
        for (int i = 0; i < m_clean; ++i)
            if (stack.command(i) != m_below[static_cast<std::size_t>(i)]) {
                forget();
                return;
            }
        forget();
        stack.setClean();
    }

    QPointer<QUndoStack> m_stack;
    int m_clean = -1;                          // the index at which the stack is clean again
    std::vector<const QUndoCommand*> m_below;  // the steps below it, as they were then
    int m_count = 0;                           // the stack's count then
    std::optional<int> m_dropping;
};

// The step at index (the stack's index for the redo side, the one below for the undo side) taken
// off without being run; true when the stack took it off.
bool dropStep(QUndoStack& stack, QUndoCommand& step, bool undoSide)
{
    CleanKeeper& keeper = CleanKeeper::of(stack);
    const int count = stack.count();
    keeper.aboutToDrop(undoSide ? stack.index() - 1 : stack.index());
    // The stack deletes an obsolete step in place of running it, in either direction.
    step.setObsolete(true);
    if (undoSide)
        stack.undo();
    else
        stack.redo();
    const bool off = stack.count() != count;
    if (off)
        keeper.dropped();
    else
        keeper.notDropped();
    return off;
}

}  // namespace

void dropUndoneStep(QUndoStack* stack)
{
    if (!stack)
        return;
    QUndoCommand* command = stepAt(*stack, stack->index());
    if (!command)
        return;
    dropStep(*stack, *command, false);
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
    // A step the stack did not take off ends the walk.
    while (QUndoCommand* next = stuck ? nullptr : stepAt(*stack, stack->index())) {
        if (!dead(*next))
            break;
        stuck = !dropStep(*stack, *next, false);
        dropped = true;
    }
    while (!stuck && stack->index() > 0) {
        QUndoCommand* last = stepAt(*stack, stack->index() - 1);
        if (!last || !dead(*last))
            break;
        stuck = !dropStep(*stack, *last, true);
        dropped = true;
    }
    if (dropped)
        tellStackState(*stack);
}

void stepLeavesAsItRuns(QUndoStack* stack, bool undoing)
{
    if (!stack)
        return;
    // The stack has not yet moved its index: an undone step lies just below it, a redone one at it.
    CleanKeeper& keeper = CleanKeeper::of(*stack);
    keeper.aboutToDrop(undoing ? stack->index() - 1 : stack->index());
    // Queued as the stack's own queued watchers are, so that it runs before those the stack's
    // move will call (the plot windows' walk over the dead steps).
    QMetaObject::invokeMethod(
        stack,
        [stack] {
            CleanKeeper::of(*stack).dropped();
            tellStackState(*stack);
        },
        Qt::QueuedConnection);
}

}  // namespace zoral::widgets
