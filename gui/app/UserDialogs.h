// UserDialogs.h — the shell's questions and file dialogs behind replaceable handlers, so that the
// program shows real boxes while tests answer them.
#pragma once
#include <QMap>
#include <QMessageBox>
#include <QString>

#include "UserMessage.h"

#include <functional>

class QWidget;

namespace zoral::app {

struct Question {
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title, text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Texts that replace the platform's own wording of standard buttons (the platform may call
    // Discard "Discard" or "Close without Saving").
    QMap<QMessageBox::StandardButton, QString> buttonTexts = {};
};
// Returns the pressed button; closing the box gives the escape button or NoButton.
using QuestionHandler = std::function<QMessageBox::StandardButton(QWidget* parent, const Question&)>;
QuestionHandler setQuestionHandler(QuestionHandler handler);  // returns the previous one
QMessageBox::StandardButton ask(QWidget* parent, const Question& question);

// The program's own telling of a message: a box with the one button OK, as ask shows it.
zoral::values::UserMessageHandler messageBoxHandler();

// "There are unsaved changes in your project": Save (default), Don't Save, Cancel.
QMessageBox::StandardButton askUnsavedChanges(QWidget* parent);

enum class FileDialogKind { Open, Save };
// Returns the chosen path, empty when cancelled.
using FileDialogHandler = std::function<QString(FileDialogKind, const QString& caption, const QString& start,
                                                const QString& filter, const QString& selectedFilter)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);
QString chooseFile(FileDialogKind kind, const QString& caption, const QString& start, const QString& filter,
                   const QString& selectedFilter = {});

}  // namespace zoral::app
