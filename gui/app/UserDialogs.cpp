// UserDialogs.cpp — the default handlers open real message boxes and file dialogs.
#include "UserDialogs.h"

#include "ShortenedRuns.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace zoral::app {
namespace {

QMessageBox::StandardButton showBox(QWidget* parent, const Question& q)
{
    QMessageBox box(q.icon, q.title, q.text, q.buttons, parent);
    // A box breaks a line only where the text allows it (a blank, after a slash or a hyphen), so a
    // run without such a place (a long analysis name) wider than the box would run past it: it is
    // shown shortened in its middle, and the whole text stands under Show Details, where it is read
    // and copied as it is.
    if (const auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        const QString shown = zoral::widgets::withLongRunsShortened(q.text, QFontMetrics(label->font()),
                                                                    zoral::widgets::widestRunShown(box));
        if (shown != q.text) {
            box.setText(shown);
            box.setDetailedText(q.text);
        }
    }
    if (q.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(q.defaultButton);
    for (auto t = q.buttonTexts.cbegin(); t != q.buttonTexts.cend(); ++t)
        if (QAbstractButton* button = box.button(t.key()))
            button->setText(t.value());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString showFileDialog(FileDialogKind kind, const QString& caption, const QString& start, const QString& filter,
                       const QString& selectedFilter)
{
    QString selected = selectedFilter;
    if (kind == FileDialogKind::Open)
        return QFileDialog::getOpenFileName(nullptr, caption, start, filter, &selected);
    QFileDialog dialog(nullptr, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!selected.isEmpty())
        dialog.selectNameFilter(selected);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Qt's own dialog reads a quoted part of a typed name as a file name of its own (`sa "q" x`
    // gives q in the folder shown): a name with a double quote is what was typed, beside the folder
    // the dialog shows, for the caller to take or refuse as it stands.
    if (const auto* typed = dialog.findChild<QLineEdit*>("fileNameEdit"); typed && typed->text().contains('"')) {
        const QString name = typed->text().trimmed();
        return QFileInfo(name).isAbsolute() ? name : dialog.directory().absoluteFilePath(name);
    }
    return dialog.selectedFiles().value(0);
}

QuestionHandler& questionHandler()
{
    static QuestionHandler h = showBox;
    return h;
}

FileDialogHandler& fileDialogHandler()
{
    static FileDialogHandler h = showFileDialog;
    return h;
}

}  // namespace

QuestionHandler setQuestionHandler(QuestionHandler handler)
{
    QuestionHandler old = std::move(questionHandler());
    questionHandler() = handler ? std::move(handler) : QuestionHandler(showBox);
    return old;
}

QMessageBox::StandardButton ask(QWidget* parent, const Question& question)
{
    return questionHandler()(parent, question);
}

QMessageBox::StandardButton askUnsavedChanges(QWidget* parent)
{
    return ask(parent, {QMessageBox::Warning,
                        QObject::tr("ZORAL designer"),
                        QObject::tr("There are unsaved changes in your project"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                        QMessageBox::Save,
                        {{QMessageBox::Save, QObject::tr("Save")},
                         {QMessageBox::Discard, QObject::tr("Don't Save")},
                         {QMessageBox::Cancel, QObject::tr("Cancel")}}});
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler old = std::move(fileDialogHandler());
    fileDialogHandler() = handler ? std::move(handler) : FileDialogHandler(showFileDialog);
    return old;
}

QString chooseFile(FileDialogKind kind, const QString& caption, const QString& start, const QString& filter,
                   const QString& selectedFilter)
{
    return fileDialogHandler()(kind, caption, start, filter, selectedFilter);
}

zoral::values::UserMessageHandler messageBoxHandler()
{
    return [](zoral::values::MessageKind kind, const QString& title, const QString& text) {
        const QMessageBox::Icon icon = kind == zoral::values::MessageKind::Information ? QMessageBox::Information
                                       : kind == zoral::values::MessageKind::Warning   ? QMessageBox::Warning
                                                                                       : QMessageBox::Critical;
        showBox(nullptr, {icon, title, text, QMessageBox::Ok, QMessageBox::Ok});
    };
}

}  // namespace zoral::app
