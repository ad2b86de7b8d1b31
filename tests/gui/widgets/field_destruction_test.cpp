// field_destruction_test.cpp — a value field destroyed while it holds the focus with an edit not
// yet confirmed (a dialog closed with the program, a page torn down): the focus leaving its line
// edit during the destruction must not run the field's confirmation on the half-destroyed field.
#include "ValueLineEdits.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::widgets;

namespace {

// The field in a shown window, focused, with text typed and not confirmed; then the field alone is
// destroyed. Counts what it signalled while it went.
template <typename Field, typename Signal>
int signalsWhileDestroyed(const char* typed, Signal signal)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new Field(&window);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    QLineEdit* line = field->lineEdit();
    line->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(line->hasFocus());
    line->selectAll();
    QTest::keyClicks(line, typed);
    QSignalSpy confirmed(field, signal);
    delete field;
    return confirmed.count();
}

}  // namespace

TEST(FieldDestruction, FocusLeavingADestroyedFieldConfirmsNothing)
{
    EXPECT_EQ(signalsWhileDestroyed<TUnitLineEdit>("7", &TUnitLineEdit::valueChanged), 0);
    EXPECT_EQ(signalsWhileDestroyed<TRealLineEdit>("7", &TRealLineEdit::valueChanged), 0);
    EXPECT_EQ(signalsWhileDestroyed<TIntegerLineEdit>("7", &TIntegerLineEdit::valueChanged), 0);
}
