// EditingDialogs.cpp — the modal runner of the editing dialogs.
#include "EditingDialogs.h"

#include <QDialog>

#include <utility>

namespace {
DialogRunner& runner()
{
    static DialogRunner r;
    return r;
}
}  // namespace

int runEditingDialog(QDialog& dialog) { return runner() ? runner()(dialog) : dialog.exec(); }

DialogRunner setEditingDialogRunner(DialogRunner r) { return std::exchange(runner(), std::move(r)); }
