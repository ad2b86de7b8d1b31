// FieldGuard.h — a dialog's value field by its name, with its refusals shown in the dialog. The
// field's limits are those of its value (the line edits' own, a spin box's range), checked on
// every entry the user finishes: a refused entry leaves the field as it was and is told with the
// field's name and limits (in the dialog, or in a warning box when the dialog shows none), so that no value is taken
// that the project file's reader or zoral-analysis would refuse later. An entry refused as a button of the field's
// window is pressed holds that button's action once: the guards themselves stand at the door of every button's
// press, so that no dialog has to ask.
#pragma once
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QAbstractButton;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QUndoStack;

namespace zoral::widgets {

class TNumberLineEdit;
class RefusalLine;

class FieldGuard : public QObject {
    Q_OBJECT
public:
    // name: how the refusals call the field ("Longitudinal tolerance"). The guard is a child of
    // the field and lives as long as it. A line edit checks its entries itself and leaves their
    // telling to the guard.
    FieldGuard(TNumberLineEdit* field, const QString& name);
    // A spin box's range is its own (set it to what the value's readers take); the guard tells an
    // entry the box does not hold, which the spin box would put back without a word. A
    // WholeEntrySpinBox keeps the whole typed text for it (Qt's own drops what it does not take)
    // and comes with a guard of its own, which a guard made later for it (with a name) replaces.
    FieldGuard(QSpinBox* field, const QString& name);
    FieldGuard(QDoubleSpinBox* field, const QString& name);
    ~FieldGuard() override;

    // The entry typed but not finished yet is finished as Return would finish it: false when it was
    // refused. The guards call it themselves before any button of the field's window acts (a button
    // pressed by its shortcut, or one that takes no focus, while the field still has it); code that
    // takes a field's value without a button's press calls it first.
    bool confirm();
    // True once after an entry was refused as the focus went to a button whose press no guard has
    // held yet (a press made by code, not by a person): the button's action must not go on with the
    // value the field kept. A person's press of that button is held by the guard itself.
    bool takePendingRefusal();
    // A press over several fields made by code: each finishes what was typed and gives up a refusal
    // held for the button (all of them, so that none keeps one for the next press); false when any
    // refused.
    static bool confirmAll(const std::vector<FieldGuard*>& guards);
    // Shows the refusals in the dialog's refusal line, hidden while the field's last entry was taken.
    void tellIn(RefusalLine* line);
    // For a spin box whose every change is a step on stack as it is typed ("120" is 1, 12, 120):
    // the steps an entry made on the way to a refusal ("1" of "1e300") are undone and taken off the
    // history, so that a refused entry leaves the project as it was, its clean state too.
    void takesBackStepsOfRefusedEntries(QUndoStack* stack);

signals:
    // A finished entry the field did not take: the text that says why, with the field's limits.
    void refused(const QString& text);
    // A finished entry the field takes: what was said of an earlier one no longer holds.
    void taken();
    // The user begins an entry: the field shows and holds what it had.
    void entryBegins();
    // After refused, for what a refusal undoes rather than shows.
    void entryRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldGuard(QWidget* field, QLineEdit* line, TNumberLineEdit* number, const QString& name);
    // The name given, else the text of the label whose buddy the field is; empty: "This field".
    QString fieldName() const;
    // Emits refused(text); told in a warning box when no dialog listens.
    void tell(const QString& text);
    // The refusal of the spin box's text, "" when the box holds it.
    QString spinRefusal() const;
    void noteShownValue();  // what the field shows and holds before the user types
    void restoreSpin();
    // Whether the field (or its line) has the focus.
    bool hasFocus() const;
    friend class ButtonDoor;

    QWidget* m_field;
    QLineEdit* m_line;
    TNumberLineEdit* m_number;  // null for a spin box
    QString m_name;
    QString m_shownText;  // what a spin box showed before the user started typing
    bool m_typed = false;
    bool m_endingQuietly = false;  // a spin box's refused entry ends without editingFinished
    // The button that took the focus as an entry was refused: its next press is held.
    QPointer<QAbstractButton> m_held;
};

// A dialog's refusal line, the one way a dialog tells why an entry or a press was not taken: plain
// text, wrapped, hidden while there is none. It keeps its room while hidden, lines of its font high,
// so that the fields around it stay where they are as a refusal comes and goes: the user's next
// click lands where he aimed it. A field's refusal names the entry, why it is refused and what the
// field takes, three lines in a dialog of ordinary width (the longest, of a number typed with its
// unit): the room of a line unless it is given another. A refusal of more lines than the room
// holds widens the room once, which then stays. A run no line can break inside (a number of three
// hundred digits, a long name) is shortened in its middle, the whole text in the line's tool tip,
// so that the line never widens its dialog past its screen.
class RefusalLine : public QLabel {
    Q_OBJECT
public:
    explicit RefusalLine(QWidget* parent = nullptr, int lines = 3, const char* name = "labelRefusal");
    // Shows text, or hides the line for an empty text.
    void tell(const QString& text);
};

}  // namespace zoral::widgets
