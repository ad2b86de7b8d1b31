// undo_steps_test.cpp — steps taken off an undo history without being run: what is left, what the
// stack's watchers are told, and the saved (clean) state, which the stack must not lose for a step
// that did nothing, wherever the saved state lies.
#include "UndoSteps.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>

using namespace zoral::widgets;

namespace {

// A step that counts its runs; dead ones take nothing any more. A self-dropping one leaves the
// history as it is run, as a plot step whose curves are gone does.
struct Step : QUndoCommand {
    Step(const QString& name, int& runs, bool& dies) : m_runs(runs), m_dies(dies) { setText(name); }
    void redo() override { run(false); }
    void undo() override { run(true); }
    void run(bool undoing)
    {
        if (m_dies && m_leaves) {
            setObsolete(true);
            stepLeavesAsItRuns(stack, undoing);
            return;
        }
        ++m_runs;
    }
    int& m_runs;
    bool& m_dies;
    bool m_leaves = false;
    QUndoStack* stack = nullptr;
};

struct History {
    QUndoStack stack;
    int runs = 0;
    bool dies[8] = {};
    QList<Step*> steps;

    // Steps named a, b, c ... pushed in order.
    explicit History(int count, bool selfDropping = false)
    {
        for (int i = 0; i < count; ++i) {
            auto* s = new Step(QString(QChar('a' + i)), runs, dies[i]);
            s->m_leaves = selfDropping;
            s->stack = &stack;
            steps << s;
            stack.push(s);
        }
        runs = 0;
    }
    void kill(int i) { dies[i] = true; }
    std::function<bool(const QUndoCommand&)> deadOnes() const
    {
        return [this](const QUndoCommand& c) {
            for (int i = 0; i < steps.size(); ++i)
                if (steps[i] == &c)
                    return dies[i];
            return false;
        };
    }
    QString texts() const
    {
        QString t;
        for (int i = 0; i < stack.count(); ++i)
            t += (i == stack.index() ? "|" : "") + stack.command(i)->text();
        return stack.index() == stack.count() ? t + "|" : t;
    }
};

void settle() { QCoreApplication::processEvents(); }

}  // namespace

// The saved state where the history stands or further up it (steps undone since it was saved), a
// dead step taken off on either side of the index: the stack is clean exactly where it stood at
// the save with the same live steps done, and only there; the dead step is never run.
TEST(UndoSteps, ADeadStepTakenOffKeepsTheSavedStateWhereverItLies)
{
    struct Walk {
        const char* name;
        int saveAt, indexAt, dead;  // with steps a b c d: saved at, then moved to, then this step dead
        const char* left;           // the steps left, the bar at the index
        int cleanAt;                // where the stack is clean afterwards
    };
    const Walk walks[] = {
        {"saved at the index, the dead step just below it", 3, 3, 2, "ab|d", 2},
        {"saved at the index, the dead step just above it", 2, 2, 2, "ab|d", 2},
        {"saved above the index, the dead step just above it", 4, 2, 2, "ab|d", 3},
        {"saved above the index, the dead step just below it", 4, 2, 1, "a|cd", 3},
        {"saved below the index, the dead step just below it", 1, 3, 2, "ab|d", 1},
        {"saved below the dead step, which lies above the index", 1, 1, 1, "a|cd", 1},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        History h(4);
        h.stack.setIndex(w.saveAt);
        h.stack.setClean();
        h.stack.setIndex(w.indexAt);
        h.runs = 0;
        h.kill(w.dead);
        dropDeadStepsNextToIndex(&h.stack, h.deadOnes());
        settle();
        EXPECT_EQ(h.texts().toStdString(), w.left);
        EXPECT_EQ(h.runs, 0) << "a step taken off is not run";
        for (int i = 0; i <= h.stack.count(); ++i) {
            h.stack.setIndex(i);
            settle();
            EXPECT_EQ(h.stack.isClean(), i == w.cleanAt) << "at " << i;
        }
    }
}

// After the dead step is off with the saved state further up the history, a new step (which deletes
// the steps above the index) makes the saved state unreachable: the stack is clean nowhere, and a
// later save is where it is clean.
TEST(UndoSteps, ANewStepForgetsASavedStateItCutsOff)
{
    History h(4);
    h.stack.setClean();  // at d
    h.stack.setIndex(2);
    h.kill(2);
    dropDeadStepsNextToIndex(&h.stack, h.deadOnes());
    settle();
    ASSERT_EQ(h.texts().toStdString(), "ab|d");
    int runs = 0;
    bool alive = false;
    h.stack.push(new Step("e", runs, alive));
    settle();
    ASSERT_EQ(h.texts().toStdString(), "abe|");
    for (int i = 0; i <= h.stack.count(); ++i) {
        h.stack.setIndex(i);
        EXPECT_FALSE(h.stack.isClean()) << "at " << i;
    }
    h.stack.setIndex(1);
    h.stack.setClean();
    h.stack.setIndex(3);
    h.stack.setIndex(1);
    EXPECT_TRUE(h.stack.isClean());
}

// The undone step dropped (a refused edit) and a step that takes itself off as Undo or Redo runs
// it keep the saved state as a dead step taken off does; the Edit menu's watchers learn the texts
// left.
TEST(UndoSteps, AStepDroppedOrLeavingAsItRunsKeepsTheSavedState)
{
    {
        SCOPED_TRACE("the undone step dropped, saved above it");
        History h(3);
        h.stack.setClean();
        h.stack.setIndex(1);
        QSignalSpy redoTexts(&h.stack, &QUndoStack::redoTextChanged);
        dropUndoneStep(&h.stack);
        EXPECT_EQ(h.texts().toStdString(), "a|c");
        ASSERT_FALSE(redoTexts.isEmpty());
        EXPECT_EQ(redoTexts.last().at(0).toString(), "c");
        h.stack.setIndex(2);
        EXPECT_TRUE(h.stack.isClean());
        h.stack.setIndex(1);
        EXPECT_FALSE(h.stack.isClean());
    }
    struct Case {
        const char* name;
        int saveAt, indexAt;
        bool undo;  // the step is reached by Undo, else by Redo
        const char* left;
        int cleanAt;
    };
    const Case cases[] = {
        {"undone, saved at the index", 3, 3, true, "ab|", 2},
        {"undone, saved above the index", 3, 2, true, "a|c", 2},
        {"redone, saved above the index", 3, 1, false, "a|c", 2},
        {"redone, saved at the index", 1, 1, false, "a|c", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History h(3, true);
        h.stack.setIndex(c.saveAt);
        h.stack.setClean();
        h.stack.setIndex(c.indexAt);
        const int reached = c.undo ? c.indexAt - 1 : c.indexAt;
        h.kill(reached);
        QSignalSpy undoTexts(&h.stack, &QUndoStack::undoTextChanged);
        if (c.undo)
            h.stack.undo();
        else
            h.stack.redo();
        settle();
        EXPECT_EQ(h.texts().toStdString(), c.left);
        EXPECT_FALSE(undoTexts.isEmpty()) << "the Edit menu is told";
        for (int i = 0; i <= h.stack.count(); ++i) {
            h.stack.setIndex(i);
            settle();
            EXPECT_EQ(h.stack.isClean(), i == c.cleanAt) << "at " << i;
        }
    }
}
