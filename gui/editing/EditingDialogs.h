// EditingDialogs.h — how the editing code runs its modal dialogs: through one replaceable runner,
// so that tests fill in and close a dialog instead of waiting on exec().
#pragma once
#include <functional>

class QDialog;

using DialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog modally (exec() unless a runner was set); returns its result code.
int runEditingDialog(QDialog& dialog);
// Replaces the runner (an empty one restores exec()); returns the previous one.
DialogRunner setEditingDialogRunner(DialogRunner runner);
