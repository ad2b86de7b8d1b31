// widgets_test.cpp — the value input widgets under the offscreen platform: typing, unit changes,
// limits and what they signal.
#include "FilterInputDialog.h"
#include "KavroDelegate.h"
#include "SummaryTextBrowser.h"
#include "ValueLineEdits.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::widgets;

namespace {

void type(QLineEdit* line, const QString& text)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);  // emits textEdited, as a user's typing does
}

void confirm(QLineEdit* line) { QTest::keyClick(line, Qt::Key_Return); }

}  // namespace

TEST(UnitLineEdit, ShowsTheValueInTheChosenUnit)
{
    TUnitLineEdit w;
    QSignalSpy changed(&w, &TUnitLineEdit::valueChanged);
    w.setUnit(kavro::Unit::fromMetres(0.012));
    EXPECT_EQ(w.lineEdit()->text(), "12.0");
    EXPECT_EQ(w.currentUnit(), "mm");
    w.comboBox()->setCurrentText("cm");
    EXPECT_EQ(w.lineEdit()->text(), "1.2");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(w.unit().value(), 0.012);
}

TEST(UnitLineEdit, TypedNumberIsTakenInTheUnitChosenAfterIt)
{
    TUnitLineEdit w;
    w.setUnit(kavro::Unit::fromMetres(0.012));
    QSignalSpy changed(&w, &TUnitLineEdit::valueChanged);
    type(w.lineEdit(), "5");
    w.comboBox()->setCurrentText("m");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed[0][0].toDouble(), 5);
    EXPECT_EQ(w.unit().unit(), "m");
}

TEST(UnitLineEdit, TypingConfirmsClampsOrRestores)
{
    struct Case {
        const char* typed;
        const char* shown;
        int emitted;
        double value;  // metres
    };
    // A value of 0.5 m limited to [0, 1] m, shown in m. A change below the shown precision is not
    // signalled, and reading the value takes the number as it is shown.
    const Case cases[] = {{"1e-3", "1.0E-03", 1, 0.001},
                          {"abc", "0.5", 0, 0.5},
                          {"2", "1.0", 1, 1},
                          {"0.5", "0.5", 0, 0.5},
                          {"0.500001", "0.5", 0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TUnitLineEdit w;
        kavro::Unit u("m", 0.5);
        u.setLimits(0, 1);
        w.setUnit(u);
        QSignalSpy changed(&w, &TUnitLineEdit::valueChanged);
        type(w.lineEdit(), c.typed);
        confirm(w.lineEdit());
        EXPECT_EQ(w.lineEdit()->text(), c.shown);
        EXPECT_EQ(changed.count(), c.emitted);
        EXPECT_NEAR(w.unit().value(), c.value, 1e-12);
    }
}

TEST(UnitLineEdit, SignificantDigitsAreSharedAndBounded)
{
    TUnitLineEdit w;
    const int before = w.significantDigits();
    w.setSignificantDigits(1);
    w.setSignificantDigits(16);
    EXPECT_EQ(w.significantDigits(), before);
    w.setUnit(kavro::Unit("mm", 12.3456));
    w.setSignificantDigits(3);
    EXPECT_EQ(w.lineEdit()->text(), "12.3");
    EXPECT_EQ(kavro::Unit("mm", 1.23456).toString(), "1.23 mm");  // every unit value follows
    w.setSignificantDigits(before);
}

TEST(UnitLineEdit, UnlistedUnitIsNotOffered)
{
    TUnitLineEdit w;
    w.setUnit(kavro::Unit("um", 3));
    EXPECT_EQ(w.comboBox()->findText("um"), -1);
    EXPECT_EQ(w.lineEdit()->text(), "3.0");
}

TEST(RealLineEdit, IgnoresNumbersOutsideItsLimits)
{
    TRealLineEdit w;
    w.setReal(kavro::Real(2, 0, 10));
    QSignalSpy changed(&w, &TRealLineEdit::valueChanged);
    type(w.lineEdit(), "11");
    confirm(w.lineEdit());
    EXPECT_EQ(w.lineEdit()->text(), "2.0");
    EXPECT_EQ(changed.count(), 0);
    type(w.lineEdit(), "5");
    confirm(w.lineEdit());
    ASSERT_EQ(changed.count(), 1);
    const auto emitted = changed[0][0].value<kavro::Real>();
    EXPECT_EQ(emitted.value(), 5);
    EXPECT_EQ(emitted.maximum(), kavro::kRealMax);  // the signalled real carries no limits
}

TEST(IntegerLineEdit, AcceptsWholeNumbersInRangeOnly)
{
    TIntegerLineEdit w;
    w.setInteger(kavro::Integer(4, 1, 10));
    QSignalSpy changed(&w, &TIntegerLineEdit::valueChanged);
    for (const char* bad : {"3.5", "x", "11"}) {
        type(w.lineEdit(), bad);
        confirm(w.lineEdit());
        EXPECT_EQ(w.lineEdit()->text(), "4") << bad;
    }
    type(w.lineEdit(), "7");
    confirm(w.lineEdit());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 7);
}

TEST(ItemLineEdit, ChoosingEmitsAndSettingDoesNot)
{
    TItemLineEdit w;
    QSignalSpy changed(&w, &TItemLineEdit::valueChanged);
    kavro::Item item;
    item.setItems({"on", "off"});
    item.setCurrent(QString("off"));
    w.setItem(item);
    EXPECT_EQ(w.comboBox()->currentText(), "off");
    EXPECT_EQ(changed.count(), 0);
    w.comboBox()->setCurrentIndex(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "on");
    EXPECT_EQ(w.item().currentQString(), "on");
}

TEST(FilterInputDialog, NamesMustBeIdentifiers)
{
    FilterInputDialog d(nullptr, "New analysis", "Name:", {"my_analysis_1"}, {"fundamental_mode", "tracking_mode"});
    EXPECT_EQ(d.selectedOption(), "fundamental_mode");
    const std::pair<const char*, bool> cases[] = {{"my_analysis_1", true}, {"My_Analysis", true}, {"1abc", false},
                                                  {"a-b", false},          {"a b", false},        {"", false}};
    for (const auto& [text, valid] : cases) {
        d.comboBox()->setEditText(text);
        EXPECT_EQ(d.okButton()->isEnabled(), valid) << text;
        EXPECT_EQ(d.comboBox()->toolTip(), valid ? "" : "Illegal character used in name.") << text;
        EXPECT_EQ(d.comboBox()->styleSheet().contains("200,150,150"), !valid) << text;
    }
    FilterInputDialog none(nullptr, "t", "l", {}, {});
    EXPECT_EQ(none.selectedOption(), "");
}

TEST(KavroDelegate, EditorsFollowTheCellTypeAndOnlyChangesAreWritten)
{
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), QVariant::fromValue(kavro::Unit("mm", 10)), Qt::EditRole);
    model.setData(model.index(0, 1), QString("text"), Qt::EditRole);
    model.setData(model.index(0, 2), true, Qt::EditRole);
    KavroDelegate delegate;
    QWidget parent;
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.createEditor(&parent, option, model.index(0, 1)), nullptr);
    EXPECT_EQ(delegate.createEditor(&parent, option, model.index(0, 2)), nullptr);
    auto* editor = qobject_cast<TUnitLineEdit*>(delegate.createEditor(&parent, option, model.index(0, 0)));
    ASSERT_TRUE(editor);
    delegate.setEditorData(editor, model.index(0, 0));
    QSignalSpy written(&model, &QStandardItemModel::dataChanged);
    editor->comboBox()->setCurrentText("cm");  // the unit alone changes: nothing to write
    delegate.setModelData(editor, &model, model.index(0, 0));
    EXPECT_EQ(written.count(), 0);
    editor->setCurrentUnit("mm");
    type(editor->lineEdit(), "11");
    delegate.setModelData(editor, &model, model.index(0, 0));
    ASSERT_EQ(written.count(), 1);
    const auto stored = model.data(model.index(0, 0), Qt::EditRole).value<kavro::Unit>();
    EXPECT_DOUBLE_EQ(stored.value(), 0.011);
    EXPECT_EQ(stored.unit(), "mm");
}

TEST(SummaryTextBrowser, OffersCopySelectAllAndPrint)
{
    SummaryTextBrowser browser;
    browser.setPlainText("line one\nline two");
    EXPECT_EQ(browser.copyAction()->text(), "Copy");
    EXPECT_EQ(browser.selectAllAction()->text(), "Select All");
    EXPECT_EQ(browser.printAction()->text(), "Print");
    browser.selectAllAction()->trigger();
    EXPECT_EQ(browser.textCursor().selectedText(), QString("line one") + QChar(0x2029) + "line two");
    EXPECT_TRUE(browser.isReadOnly());
}
