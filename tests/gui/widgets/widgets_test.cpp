// widgets_test.cpp — the value input widgets under the offscreen platform: typing, unit changes,
// limits and what they signal.
#include "FieldGuard.h"
#include "FilterInputDialog.h"
#include "KavroDelegate.h"
#include "SummaryTextBrowser.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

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

// The texts the user was told since the last call: a refusal is told once the event loop runs.
QStringList toldTexts()
{
    QApplication::processEvents();
    QStringList texts;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        texts << m.text;
    gui_test::userMessages().clear();
    return texts;
}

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

// A typed number the value cannot take is not taken, nor stopped at a limit: the field shows its
// value again and tells why, with what it takes, under the field's name.
TEST(UnitLineEdit, TypingConfirmsOrRefusesAndTellsWhy)
{
    struct Case {
        const char* typed;
        const char* shown;
        int emitted;
        double value;  // metres
        const char* told;
    };
    // A value of 0.5 m limited to [0, 1] m, shown in m. A number is taken as it is typed, however
    // few digits it differs by, and shown with them.
    const QString takes = ": radius takes a number from 0.0 m to 1.0 m.";
    const Case cases[] = {{"1e-3", "1.0E-03", 1, 0.001, ""},
                          {"abc", "0.5", 0, 0.5, "\"abc\" is not a number"},
                          {"2", "0.5", 0, 0.5, "2 m is outside the limits"},
                          {"-0.1", "0.5", 0, 0.5, "-0.1 m is outside the limits"},
                          {"1", "1.0", 1, 1, ""},
                          {"1e400", "0.5", 0, 0.5, "1e400 m is too large a number"},
                          {"0.5", "0.5", 0, 0.5, ""},
                          {"0.500001", "0.500001", 1, 0.500001, ""}};
    toldTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TUnitLineEdit w;
        w.setFieldName("radius");
        kavro::Unit u("m", 0.5);
        u.setLimits(0, 1);
        w.setUnit(u);
        QSignalSpy changed(&w, &TUnitLineEdit::valueChanged);
        type(w.lineEdit(), c.typed);
        confirm(w.lineEdit());
        EXPECT_EQ(w.lineEdit()->text(), c.shown);
        EXPECT_EQ(changed.count(), c.emitted);
        EXPECT_NEAR(w.unit().value(), c.value, 1e-12);
        const QStringList expected = QString(c.told).isEmpty() ? QStringList() : QStringList{c.told + takes};
        EXPECT_EQ(toldTexts(), expected);
    }
}

// The limits a refusal names: each side as it is, a limit that is itself refused, no side beyond
// what a double holds, and a number the unit takes past the largest double.
TEST(UnitLineEdit, ARefusalNamesTheLimitsInTheShownUnit)
{
    struct Case {
        const char* name;
        kavro::Unit value;
        double minimum, maximum;
        bool minimumExcluded;
        const char* typed;
        const char* told;
    };
    const double none = kavro::kRealMax;
    const Case cases[] = {
        {"an excluded minimum", kavro::Unit("S/m", 5.8e7), 0, none, true, "0",
         "0 S/m is outside the limits: conductivity takes a number above 0.0 S/m."},
        {"a number past the largest double", kavro::Unit("GHz", 15), 0, none, true, "1e308",
         "1e308 GHz is too large a number: conductivity takes a number above 0.0 GHz."},
        {"both limits in the shown unit", kavro::Unit("mm", 9.5), 1.05e-5, 0.0105, false, "0",
         "0 mm is outside the limits: conductivity takes a number from 0.0105 mm to 10.5 mm."},
        {"an upper limit alone", kavro::Unit("mm", 9.5), -none, 0.0105, false, "11",
         "11 mm is outside the limits: conductivity takes a number not above 10.5 mm."},
        {"nothing typed", kavro::Unit("mm", 9.5), 0, none, false, "",
         "An empty entry is not a number: conductivity takes a number not below 0.0 mm."},
        // A unit typed after the number: the unit is the box's, beside the field.
        {"a unit the series does not know", kavro::Unit("mm", 9.5), 0, none, false, "25 in",
         "\"25 in\" is not a number: type the number alone and choose its unit in the box beside the field. "
         "conductivity takes a number not below 0.0 mm."},
        {"another unit of the series", kavro::Unit("GHz", 15), 0, none, true, "100 MHz",
         "\"100 MHz\" is not a number: type the number alone and choose its unit in the box beside the field. "
         "conductivity takes a number above 0.0 GHz."},
        {"the shown unit itself, without a blank", kavro::Unit("GHz", 15), 0, none, true, "0.1GHz",
         "\"0.1GHz\" is not a number: type the number alone and choose its unit in the box beside the field. "
         "conductivity takes a number above 0.0 GHz."},
        {"an exponent without digits is no unit", kavro::Unit("mm", 9.5), 0, none, false, "1e",
         "\"1e\" is not a number: conductivity takes a number not below 0.0 mm."},
        {"letters alone are no number with a unit", kavro::Unit("mm", 9.5), 0, none, false, "mm",
         "\"mm\" is not a number: conductivity takes a number not below 0.0 mm."},
    };
    toldTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUnitLineEdit w;
        w.setFieldName("conductivity");
        kavro::Unit u = c.value;
        u.setLimits(c.minimum, c.maximum);
        u.setMinimumExcluded(c.minimumExcluded);
        w.setUnit(u);
        QSignalSpy changed(&w, &TUnitLineEdit::valueChanged);
        type(w.lineEdit(), c.typed);
        if (QString(c.typed).isEmpty())
            QTest::keyClick(w.lineEdit(), Qt::Key_Backspace);  // selected and deleted, as a person empties it
        confirm(w.lineEdit());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(w.unit().value(), c.value.value());  // to the last bit
        EXPECT_EQ(toldTexts(), QStringList{c.told});
    }
}

TEST(UnitLineEdit, SignificantDigitsAreSharedAndBounded)
{
    TUnitLineEdit w;
    const int before = w.significantDigits();
    w.setSignificantDigits(1);
    w.setSignificantDigits(16);
    EXPECT_EQ(w.significantDigits(), before);
    // A value the program computed, more digits than a field keeps, is shown at the digits set.
    w.setUnit(kavro::Unit("mm", 12.345678901234));
    w.setSignificantDigits(3);
    EXPECT_EQ(w.lineEdit()->text(), "12.3");
    EXPECT_EQ(w.unit().valueInUnit(), 12.345678901234);           // shown again, not taken from what it shows
    EXPECT_EQ(kavro::Unit("mm", 1.23456).toString(), "1.23 mm");  // every unit value follows
    // A number of no more digits than a field keeps is shown whole: it is what the field holds.
    w.setUnit(kavro::Unit("mm", 12.3456));
    EXPECT_EQ(w.lineEdit()->text(), "12.3456");
    w.setSignificantDigits(before);
}

TEST(UnitLineEdit, UnlistedUnitIsNotOffered)
{
    TUnitLineEdit w;
    w.setUnit(kavro::Unit("um", 3));
    EXPECT_EQ(w.comboBox()->findText("um"), -1);
    EXPECT_EQ(w.lineEdit()->text(), "3.0");
}

TEST(RealLineEdit, RefusesNumbersOutsideItsLimitsAndTellsWhy)
{
    toldTexts();
    TRealLineEdit w;
    w.setFieldName("ratio");
    w.setReal(kavro::Real(2, 0, 10));
    QSignalSpy changed(&w, &TRealLineEdit::valueChanged);
    type(w.lineEdit(), "11");
    confirm(w.lineEdit());
    EXPECT_EQ(w.lineEdit()->text(), "2.0");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(toldTexts(), QStringList{"11 is outside the limits: ratio takes a number from 0.0 to 10.0."});
    type(w.lineEdit(), "5");
    confirm(w.lineEdit());
    ASSERT_EQ(changed.count(), 1);
    const auto emitted = changed[0][0].value<kavro::Real>();
    EXPECT_EQ(emitted.value(), 5);
    EXPECT_EQ(emitted.maximum(), kavro::kRealMax);  // the signalled real carries no limits
}

TEST(IntegerLineEdit, AcceptsWholeNumbersInRangeOnlyAndTellsWhy)
{
    toldTexts();
    TIntegerLineEdit w;
    w.setFieldName("number_of_slots");
    w.setInteger(kavro::Integer(4, 1, 10));
    QSignalSpy changed(&w, &TIntegerLineEdit::valueChanged);
    const QString takes = ": number_of_slots takes a whole number from 1 to 10.";
    const std::pair<const char*, QString> bad[] = {{"3.5", "\"3.5\" is not a whole number" + takes},
                                                   {"x", "\"x\" is not a number" + takes},
                                                   {"11", "11 is outside the limits" + takes},
                                                   {"0", "0 is outside the limits" + takes},
                                                   {"99999999999", "99999999999 is outside the limits" + takes}};
    for (const auto& [typed, told] : bad) {
        type(w.lineEdit(), typed);
        confirm(w.lineEdit());
        EXPECT_EQ(w.lineEdit()->text(), "4") << typed;
        EXPECT_EQ(toldTexts(), QStringList{told}) << typed;
    }
    type(w.lineEdit(), "7");
    confirm(w.lineEdit());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 7);
}

// A spin box keeps every character typed: a text it cannot hold is refused whole at Return with the
// box's limits and the box keeps its value (no 1300 of "1e300", no 15 of "1,5", no 21474 of
// "2147483648"); a double box refuses what it would round to another number; a box its dialog did
// not name is called as the label that names it (its buddy, else the label beside it).
TEST(WholeEntrySpinBox, RefusesWhatItCannotHoldWholeUnderItsLabelsName)
{
    toldTexts();
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    auto* count = new WholeEntrySpinBox;
    count->setRange(1, 99999);
    count->setValue(3);
    grid->addWidget(new QLabel("Number of frequencies"), 0, 0);
    grid->addWidget(count, 0, 1);
    auto* row = new QHBoxLayout;
    auto* width = new WholeEntryDoubleSpinBox;
    width->setRange(0, 50);
    width->setValue(1);
    row->addWidget(width);
    row->addWidget(new QLabel("Width (pixels)"));
    grid->addLayout(row, 1, 0, 1, 2);
    auto* form = new QFormLayout;
    auto* dpi = new WholeEntrySpinBox;
    dpi->setRange(1, 999999);
    dpi->setValue(72);
    form->addRow("&Resolution (DPI):", dpi);
    grid->addLayout(form, 2, 0, 1, 2);
    auto* nameless = new WholeEntrySpinBox(&dialog);
    nameless->setRange(0, 10);
    grid->addWidget(nameless, 3, 1);
    dialog.show();
    QApplication::setActiveWindow(&dialog);

    struct Row {
        QAbstractSpinBox* box;
        const char* typed;
        QString told;
    };
    const QString n = ": Number of frequencies takes a whole number from 1 to 99999.";
    const QString w = ": Width (pixels) takes a number from 0.0 to 50.0";
    const Row rows[] = {
        {count, "1,5", "\"1,5\" is not a number" + n},
        {count, "1e300", "1e300 is outside the limits" + n},
        {count, "1e-320", "\"1e-320\" is not a whole number" + n},
        {count, "2147483648", "2147483648 is outside the limits" + n},
        {count, "12abc", "\"12abc\" is not a number" + n},
        {count, "", "An empty entry is not a number" + n},
        {count, "-0", "-0 is outside the limits" + n},
        {count, " 12 ", ""},
        {width, "1,5", "\"1,5\" is not a number" + w + "."},
        {width, "1e-320", "1e-320 is too small a number to be held" + w + "."},
        {width, "1e400", "1e400 is too large a number" + w + "."},
        {width, "0.125", "0.125 has more decimals than the field keeps" + w + " with at most 2 decimals."},
        {width, "-0", ""},
        {width, "2.5", ""},
        {dpi, "2147483648",
         "2147483648 is outside the limits: Resolution (DPI) takes a whole number from 1 to 999999."},
        {nameless, "11", "11 is outside the limits: This field takes a whole number from 0 to 10."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        const QString before = r.box->text();
        r.box->setFocus();
        r.box->selectAll();
        QTest::keyClick(r.box, Qt::Key_Backspace);
        QTest::keyClicks(r.box, r.typed);
        EXPECT_EQ(r.box->findChild<QLineEdit*>()->text(), QString(r.typed)) << "a character was dropped";
        QTest::keyClick(r.box, Qt::Key_Return);
        EXPECT_EQ(toldTexts().join("\n").toStdString(), r.told.toStdString());
        if (!r.told.isEmpty())
            EXPECT_EQ(r.box->text(), before);
    }
    EXPECT_EQ(count->value(), 12);
    EXPECT_EQ(width->value(), 2.5);
    EXPECT_EQ(dpi->value(), 72);
}

// The guard holds the press that comes with a refused entry, whichever way the press comes: a mouse
// press that takes the focus from the field, Space on a button the focus went to by Tab, a press of
// a button that takes no focus (the entry still typed), the button's shortcut; the next press acts.
// A hold ends with the focus leaving its button: a later press of it acts at once.
TEST(FieldGuard, HoldsThePressThatComesWithARefusedEntry)
{
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    auto* box = new WholeEntrySpinBox;
    box->setRange(1, 10);
    box->setValue(3);
    grid->addWidget(new QLabel("Count"), 0, 0);
    grid->addWidget(box, 0, 1);
    auto* told = new RefusalLine;
    grid->addWidget(told, 1, 0, 1, 2);
    auto* ok = new QPushButton("&Go");
    auto* other = new QPushButton("Other");
    auto* tool = new QToolButton;  // takes no focus
    tool->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(ok, 2, 0);
    grid->addWidget(other, 2, 1);
    grid->addWidget(tool, 3, 0);
    (new FieldGuard(box, "Count"))->tellIn(told);
    int pressed = 0;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ok), static_cast<QAbstractButton*>(tool)})
        QObject::connect(b, &QAbstractButton::clicked, [&pressed] { ++pressed; });
    dialog.setTabOrder(box, ok);
    dialog.setTabOrder(ok, other);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const auto typeRefused = [box] {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, "99");
    };
    const auto waitForButtons = [&] { QTest::qWaitFor([&] { return !ok->isDown() && !tool->isDown(); }, 30000); };
    struct Way {
        const char* what;
        std::function<void()> press;
        std::function<void()> between;  // what the user does after the refusal, before pressing
    };
    const auto click = [](QAbstractButton* b) { return [b] { QTest::mouseClick(b, Qt::LeftButton); }; };
    const Way ways[] = {
        {"a mouse press", click(ok), [] {}},
        {"Space after Tab", [ok] { QTest::keyClick(ok, Qt::Key_Space); }, [box] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"a button that takes no focus", click(tool), [] {}},
        {"the shortcut", [box] { QTest::keyClick(box, Qt::Key_G, Qt::AltModifier); }, [] {}},
    };
    QStringList seen, expected;
    for (const Way& way : ways) {
        pressed = 0;
        typeRefused();
        way.between();
        way.press();
        waitForButtons();
        const int first = pressed;
        const QString refusal = told->isVisible() ? told->text() : QString();
        way.press();
        waitForButtons();
        seen << QString("%1: %2 then %3; %4; box %5")
                    .arg(way.what)
                    .arg(first)
                    .arg(pressed - first)
                    .arg(refusal.section(':', 0, 0))
                    .arg(box->value());
        expected << QString("%1: 0 then 1; 99 is outside the limits; box 3").arg(way.what);
    }
    // Tab to Go and on to Other: Go's hold has ended when it is clicked.
    pressed = 0;
    typeRefused();
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), other);
    QTest::mouseClick(ok, Qt::LeftButton);
    seen << QString("Tab on past Go, then Go: %1").arg(pressed);
    expected << "Tab on past Go, then Go: 1";
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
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
