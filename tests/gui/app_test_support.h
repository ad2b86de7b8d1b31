// app_test_support.h — answering the shell's questions and file dialogs in tests, and closing
// modal windows the code under test opens.
#pragma once
#include "UserDialogs.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace app_test {

// The example project (examples/horn.zoral with its data folder) copied into folder, so that its
// own folder stays as shipped; returns the copy's project file.
QString copyExampleProject(const QString& folder);

// Installs handlers for the lifetime of the object: questions are recorded and answered from the
// queue (the default button when it is empty); file dialogs answer from their own queue.
class ScriptedUser {
public:
    ScriptedUser();
    ~ScriptedUser();
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> files;
    std::vector<zoral::app::Question> questions;
    std::vector<QString> fileCaptions;
    QStringList texts() const;

private:
    zoral::app::QuestionHandler m_oldQuestion;
    zoral::app::FileDialogHandler m_oldFiles;
};

// Rejects every modal dialog that appears until the object goes (start dialog, message boxes),
// except those whose window titles are kept.
class ModalCloser {
public:
    explicit ModalCloser(QStringList keep = {});
    ~ModalCloser();
    QStringList closedTitles() const;

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace app_test
