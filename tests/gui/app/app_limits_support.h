// app_limits_support.h — what the tests of the fields' limits share: entries typed as a person
// types them, the label that says why one was not taken, the messages told, the progress dialogs
// answered.
#pragma once
#include "ProgressReport.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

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

}  // namespace app_test
