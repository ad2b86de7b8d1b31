// FocusLineEdit.cpp — focus reports of the search field.
#include "FocusLineEdit.h"

#include <QFocusEvent>

void FocusLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);  // keeps the cursor and selection behaviour of a line edit
    emit gotFocus();
    event->accept();
}

void FocusLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
    event->accept();
}
