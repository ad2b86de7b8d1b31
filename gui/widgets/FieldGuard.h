// FieldGuard.h — a dialog's value field by its name, with its refusals shown in the dialog. The
// field's limits are those of its value (the line edits' own, a spin box's range), checked on
// every entry the user finishes: a refused entry leaves the field as it was and is told with the
// field's name and limits (in the dialog, or in a warning box when the dialog shows none), so that no value is taken
// that the project file's reader or zoral-analysis would refuse later; an entry refused as a button is pressed holds
// that button's action once.
#pragma once
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QUndoStack;

namespace zoral::widgets {

class TNumberLineEdit;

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

    // The entry typed but not finished yet (a button pressed by its shortcut while the field still
    // has the focus) is finished as Return would finish it: false when it was refused.
    bool confirm();
    // True once after an entry was refused because the user left the field for a button: the
    // button's action must not go on with the value the field kept before the user has read why.
    // A second press goes on.
    bool takePendingRefusal() { return std::exchange(m_pending, false); }
    // A button's press over several fields: each finishes what was typed and gives up a refusal
    // held for the button (all of them, so that none keeps one for the next press); false when
    // any refused.
    static bool confirmAll(const std::vector<FieldGuard*>& guards);
    // Shows the refusals in label (plain text, wrapped), hidden while the field's last entry was
    // taken.
    void tellIn(QLabel* label);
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

    QWidget* m_field;
    QLineEdit* m_line;
    TNumberLineEdit* m_number;  // null for a spin box
    QString m_name;
    QString m_shownText;      // what a spin box showed before the user started typing
    double m_shownValue = 0;  // and the value it held then
    bool m_typed = false;
    bool m_pending = false;
};

}  // namespace zoral::widgets
