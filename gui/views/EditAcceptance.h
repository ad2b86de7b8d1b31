// EditAcceptance.h — an edit of the horn is kept only when the horn can still be run: zoral-analysis
// takes every object of the horn as it now is, and the horn's outline passes the checks every run
// makes (MeshCheck.h). A refused edit is undone, leaves no step in the history, and the user is
// told why, in the analysis program's words.
#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QUndoCommand;
class QUndoStack;

namespace zoral::geometry {
class Horn;
}  // namespace zoral::geometry

namespace zoral::views {

// Writes the horn's object and everything it refers to into zoral-analysis; why the program
// refuses one of them (the object's name and the program's first reason), or nothing. Nothing is
// written, and nothing refused, while no analysis program is connected.
std::optional<QString> analysisRefusal(const geometry::Horn& horn);

// What an edit after which no run could take the horn's outline comes to: refused like any value
// the horn cannot take (a number typed), or kept and told (a point dragged where the user wanted
// it, sections put in or taken out), after which the exterior wall or a mismatch is the user's to
// mend, one checked edit at a time.
enum class OutlineFault { Refused, Told };

// The horn an edit is checked on, asked at each stage of the check: an edit may give the project
// another horn (a first horn made, the last section taken out with its horn).
using HornNow = std::function<std::shared_ptr<geometry::Horn>()>;

// One edit of the horn, from just before it is pushed onto the stack as one step to just after.
class CheckedEdit {
public:
    CheckedEdit(QUndoStack* stack, std::shared_ptr<geometry::Horn> horn, OutlineFault fault = OutlineFault::Refused);
    CheckedEdit(QUndoStack* stack, HornNow horn, OutlineFault fault);
    ~CheckedEdit();
    CheckedEdit(const CheckedEdit&) = delete;
    CheckedEdit& operator=(const CheckedEdit&) = delete;
    // After the push: keeps the step when the horn can still be run, else undoes it, takes it off
    // the history and tells why. A horn that was refused before the edit already keeps the edit:
    // an edit is refused for what it breaks, not for what was broken. True when kept (or when
    // nothing was pushed). A check begun while another is under way (a part of a larger step)
    // leaves the decision to that one, which checks the whole step.
    bool finish();
    // For an edit already made when the check begins (a drag, shown while the mouse moved): whether
    // the horn's outline passed its checks before it.
    void setMeshSoundBefore(bool sound) { m_meshSound = sound; }
    // True while an edit waits for its check: whoever else would tell of the same refusal (a
    // command that sends its objects itself) leaves the telling to the check.
    static bool active();

private:
    QUndoStack* m_stack;
    HornNow m_horn;
    OutlineFault m_fault;
    int m_index;
    bool m_meshSound;
    bool m_nested;
    bool m_finished = false;
};

// Pushes command as one step of the stack, checked as CheckedEdit does; true when kept. A null
// command pushes nothing.
bool pushChecked(QUndoStack* stack, QUndoCommand* command, const std::shared_ptr<geometry::Horn>& horn,
                 OutlineFault fault = OutlineFault::Refused);

}  // namespace zoral::views
