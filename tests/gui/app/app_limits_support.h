// app_limits_support.h — what the tests of the fields' limits share: entries typed as a person
// types them, the label that says why one was not taken, the messages told, the progress dialogs
// answered, and a button pressed after a refused entry with what the press did.
#pragma once
#include "ProgressReport.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

#include <string>
#include <vector>

namespace app_test {

inline std::string joined(const QStringList& texts) { return texts.join("\n---\n").toStdString(); }

using gui_test::messageTexts;  // every message box asked for since the last clear

// Types text into the field as a person does: the field's window is the active one, the field takes
// the focus, its text is selected and replaced key by key (a letter beyond ASCII comes as its text,
// as an input method gives it), and the entry ends with the key (Return, or Tab to the next field).
inline void typeInto(QWidget* field, const QString& text, Qt::Key end)
{
    QApplication::setActiveWindow(field->window());
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(field, end);
}

// The text of the window's label that says why an entry was not taken; empty while it is hidden.
inline QString shownRefusal(const QWidget& window, const char* label)
{
    const auto* shown = window.findChild<QLabel*>(label);
    return shown && shown->isVisible() ? shown->text() : QString();
}

// The text a line edit or a spin box shows.
inline QString shownText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(field);
    return spin ? spin->text() : QString();
}

// One entry into a field, what the window says of it ("" when it takes it) and, for a refused
// one, the text the field keeps.
struct Entry {
    QWidget* field;
    QString typed, refusal;
    QString kept = {};
};

// Types each entry (ended by Tab) and collects "typed -> what the label says" (and "; keeps"
// what the field shows after a refused one) for the seen and the expected.
inline void typeEntries(const QWidget& window, const char* label, const std::vector<Entry>& entries, QStringList& seen,
                        QStringList& expected)
{
    for (const Entry& e : entries) {
        typeInto(e.field, e.typed, Qt::Key_Tab);
        const QString keeps = e.kept.isEmpty() ? QString() : "; keeps " + shownText(e.field);
        seen << e.typed + " -> " + shownRefusal(window, label) + keeps;
        expected << e.typed + " -> " + e.refusal + (e.kept.isEmpty() ? QString() : "; keeps " + e.kept);
    }
}

// Answers every progress dialog once: Ok when its run ended well (counted in runs), Cancel when it
// failed (failed set).
inline void finishRuns(ModalAnswers& answers, int* runs, bool* failed)
{
    answers.every<zoral::analysis::ProgressReport>([runs, failed](zoral::analysis::ProgressReport& progress) {
        if (progress.property("answered").toBool())
            return;  // closing: the answer was given
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (progress.failed()) {
            progress.setProperty("answered", true);
            if (failed)
                *failed = true;
            progress.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        } else if (ok->isEnabled()) {
            progress.setProperty("answered", true);
            if (runs)
                ++*runs;
            ok->click();
        }
    });
}

// What a press of a button of window may have done that the user sees: the window shown or gone, the
// file choosers and questions asked, the modal windows that opened (and the closer closed), the
// steps of the undo stack, and the text and value of each number field and line of the window.
inline QString pressEffects(const QWidget* window, const ScriptedUser& user, const ModalCloser& closer,
                            const QUndoStack* stack)
{
    QStringList seen{!window               ? "deleted"
                     : window->isVisible() ? "shown"
                                           : "hidden",
                     QString("%1 file choosers").arg(user.fileCaptions.size()),
                     QString("%1 questions").arg(user.questions.size()), "opened: " + closer.closedTitles().join(", "),
                     stack ? QString("steps %1 of %2").arg(stack->index()).arg(stack->count()) : QString()};
    if (!window)
        return seen.join("; ");
    for (const QAbstractSpinBox* box : window->findChildren<QAbstractSpinBox*>()) {
        QString value;
        if (const auto* whole = qobject_cast<const QSpinBox*>(box))
            value = QString::number(whole->value());
        else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
            value = QString::number(real->value(), 'g', 17);
        seen << box->objectName() + " " + box->text() + " (" + value + ")";
    }
    for (const QLineEdit* line : window->findChildren<QLineEdit*>())
        if (!qobject_cast<const QAbstractSpinBox*>(line->parentWidget()))
            seen << line->objectName() + " " + line->text();
    return seen.join("; ");
}

// Types text into a field as a person does (a click into it, the old text selected and replaced key
// by key) and leaves the entry unfinished.
inline void typeUnfinished(QWidget* field, const QString& text)
{
    QApplication::setActiveWindow(field->window());
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// One entry the field refuses, then two presses of a button of its window: what the user was told
// after the first, and what the window showed and did before the entry, after the first press and
// after the second.
struct TwoPresses {
    QString told, before, afterFirst, afterSecond;
};

// The entry typed into field (unfinished), then the press made twice (a mouse click on the button,
// or its shortcut typed into the field); every modal window the presses open is closed and noted.
inline TwoPresses pressTwiceAfterRefusal(QWidget& window, QWidget* field, const QString& typed,
                                         const std::function<void()>& press, const ScriptedUser& user,
                                         const QUndoStack* stack)
{
    const QPointer<QWidget> shown(&window);
    ModalCloser closer(QStringList{window.windowTitle()});
    TwoPresses seen;
    // A shortcut presses its button a moment later (the button shows itself down first): the press
    // has done its work once no button of the window is down.
    const auto pressed = [&] {
        press();
        settle();
        QTest::qWaitFor(
            [&shown] {
                if (shown)
                    for (const QAbstractButton* b : shown->findChildren<QAbstractButton*>())
                        if (b->isDown())
                            return false;
                return true;
            },
            30000);
        settle();
    };
    seen.before = pressEffects(shown, user, closer, stack);
    gui_test::userMessages().clear();
    typeUnfinished(field, typed);
    pressed();
    QStringList told;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        told << m.text;
    if (shown)
        for (const QLabel* label : shown->findChildren<QLabel*>("labelRefusal"))
            if (label->isVisible())
                told << label->text();
    seen.told = told.join(" | ");
    gui_test::userMessages().clear();
    seen.afterFirst = pressEffects(shown, user, closer, stack);
    pressed();
    seen.afterSecond = pressEffects(shown, user, closer, stack);
    return seen;
}

// Runs body in the window that open brings: the modal dialog of class className from inside its
// modal loop (closed after body when it is still open), else, when shown is given, the window it
// returns once open has returned. True when the window came.
inline bool inOpenedWindow(const std::function<void()>& open, const char* className,
                           const std::function<QWidget*()>& shown, const std::function<void(QWidget&)>& body)
{
    bool ran = false;
    if (shown) {
        open();
        settle();
        if (QWidget* window = shown()) {
            ran = true;
            body(*window);  // which may close and delete the window
        }
        return ran;
    }
    ModalAnswers answers;
    answers.every<QDialog>([&](QDialog& dialog) {
        if (ran || !dialog.inherits(className))
            return;
        ran = true;
        QTimer::singleShot(0, &dialog, [&body, d = QPointer<QDialog>(&dialog)] {
            body(*d);
            if (d && d->isVisible())
                d->reject();
        });
    });
    open();
    settle();
    return ran;
}

}  // namespace app_test
