// typed_entries_test.cpp — what every kind of number field does with what is typed into it: a
// unit, real and whole-number line field, a value cell of a table and the two spin boxes each take
// a number as it is typed, to the digits the analysis program keeps, or refuse it whole with the
// field's name and limits; nothing shown is ever taken back as a value.
#include "FieldGuard.h"
#include "KavroDelegate.h"
#include "NumberText.h"
#include "ShortenedRuns.h"
#include "ValueLimits.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zoral::values;
using namespace zoral::widgets;

namespace {

// The texts told since the last call: a field tells a refusal once the event loop runs.
QString told()
{
    QApplication::processEvents();
    QStringList texts;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        texts << m.text;
    gui_test::userMessages().clear();
    return texts.join(" | ");
}

// Types text as a person does: the line takes the focus, its text is selected and replaced key by
// key (an empty text deletes it), and Return ends the entry.
void typeInto(QLineEdit* line, const QString& text)
{
    QApplication::setActiveWindow(line->window());
    line->setFocus(Qt::TabFocusReason);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// One field in a window of its own: the line a person types into, the value it holds and what it
// holds when made.
struct Field {
    virtual ~Field() = default;
    virtual QLineEdit* line() = 0;
    virtual double held() = 0;
    QDialog window;
};

// A frequency above 0 Hz and not above 1e18 Hz, holding 15 GHz: the toolbar's design frequency.
struct UnitField : Field {
    UnitField()
    {
        field = new TUnitLineEdit(&window);
        field->setFieldName("Design frequency");
        field->setLimits(0, 1e18, zoral::kavro::OpenEnds::Minimum);
        field->setUnit(zoral::kavro::Unit("GHz", 15));
        new QVBoxLayout(&window);
        window.layout()->addWidget(field);
        window.show();
    }
    QLineEdit* line() override { return field->lineEdit(); }
    // The number in the unit that gives the value held in hertz: 15, not 15 GHz scaled to 15.000000000000002.
    double held() override { return zoral::kavro::shortestValueText(field->unit()).toDouble(); }
    TUnitLineEdit* field;
};

// A real above 0 and below 1, holding 0.5: the derivative accuracy.
struct RealField : Field {
    RealField()
    {
        field = new TRealLineEdit(&window);
        field->setFieldName("Derivative accuracy");
        field->setLimits(0, 1, zoral::kavro::OpenEnds::Both);
        field->setReal(zoral::kavro::Real(0.5));
        new QVBoxLayout(&window);
        window.layout()->addWidget(field);
        window.show();
    }
    QLineEdit* line() override { return field->lineEdit(); }
    double held() override { return field->real().value(); }
    TRealLineEdit* field;
};

// A whole number from 1 to 10000, holding 50: the population size.
struct WholeField : Field {
    WholeField()
    {
        field = new TIntegerLineEdit(&window);
        field->setFieldName("Population size");
        field->setInteger(zoral::kavro::Integer(50, 1, 10000));
        new QVBoxLayout(&window);
        window.layout()->addWidget(field);
        window.show();
    }
    QLineEdit* line() override { return field->lineEdit(); }
    double held() override { return field->integer().value(); }
    TIntegerLineEdit* field;
};

// The weight cell of a goal's row: a real not below 0 holding 1, in the second column of a table
// whose first names the goal, the model naming the cell by its column and keeping the digits of a
// table's cell.
struct CellField : Field {
    CellField()
    {
        model.setHorizontalHeaderLabels({"Goal", "Weight"});
        model.setItem(0, 0, new QStandardItem("Return Loss Goal"));
        auto* weight = new QStandardItem;
        weight->setData(QVariant::fromValue(zoral::kavro::Real(1, 0, zoral::kavro::kRealMax)), Qt::EditRole);
        weight->setData("Weight", KavroDelegate::FieldNameRole);
        weight->setData(zoral::kTableRealDigits, KavroDelegate::KeptDigitsRole);
        model.setItem(0, 1, weight);
        view = new QTableView(&window);
        view->setModel(&model);
        view->setItemDelegate(new KavroDelegate(view));
        new QVBoxLayout(&window);
        window.layout()->addWidget(view);
        window.show();
    }
    QLineEdit* line() override
    {
        const QModelIndex cell = model.index(0, 1);
        view->setCurrentIndex(cell);
        view->edit(cell);
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        return editor ? (qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)
                                                          : editor->findChild<QLineEdit*>())
                      : nullptr;
    }
    double held() override { return model.index(0, 1).data(Qt::EditRole).value<zoral::kavro::Real>().value(); }
    QStandardItemModel model;
    QTableView* view;
};

// An angle of any size with the two decimals a spin box shows, holding 0: Recalculate cuts' Start θ.
struct AngleBox : Field {
    AngleBox()
    {
        box = new WholeEntryDoubleSpinBox(&window);
        box->setRange(-zoral::kavro::kRealMax, zoral::kavro::kRealMax);
        new FieldGuard(box, "Start angle");
        new QVBoxLayout(&window);
        window.layout()->addWidget(box);
        window.show();
    }
    QLineEdit* line() override { return box->findChild<QLineEdit*>(); }
    double held() override { return box->value(); }
    WholeEntryDoubleSpinBox* box;
};

// A count from 1 to 10000 in a spin box, holding 50: the GA's population size.
struct CountBox : Field {
    CountBox()
    {
        box = new WholeEntrySpinBox(&window);
        box->setRange(1, 10000);
        box->setValue(50);
        new FieldGuard(box, "Population size");
        new QVBoxLayout(&window);
        window.layout()->addWidget(box);
        window.show();
    }
    QLineEdit* line() override { return box->findChild<QLineEdit*>(); }
    double held() override { return box->value(); }
    WholeEntrySpinBox* box;
};

// An offset from -9999.99 to 9999.99 with the two decimals a spin box shows, holding 0: the
// subreflector import's Z-Offset, whose limits need more digits than the display's own five.
struct OffsetBox : Field {
    OffsetBox()
    {
        box = new WholeEntryDoubleSpinBox(&window);
        box->setRange(-9999.99, 9999.99);
        new FieldGuard(box, "Z-Offset");
        new QVBoxLayout(&window);
        window.layout()->addWidget(box);
        window.show();
    }
    QLineEdit* line() override { return box->findChild<QLineEdit*>(); }
    double held() override { return box->value(); }
    WholeEntryDoubleSpinBox* box;
};

struct Entry {
    const char* row;  // what the row checks
    std::function<std::unique_ptr<Field>()> field;
    QString typed;
    QString refusal;  // empty: taken
    double held;      // the value the field holds afterwards
};

template <class F>
std::function<std::unique_ptr<Field>()> make()
{
    return [] { return std::make_unique<F>(); };
}

const QString kFrequency =
    ": Design frequency keeps 10 significant digits and takes a number above 0.0 GHz and not "
    "above 1.0E+09 GHz.";
const QString kFrequencyTakes = ": Design frequency takes a number above 0.0 GHz and not above 1.0E+09 GHz.";
const QString kDelta = ": Derivative accuracy takes a number above 0.0 and below 1.0.";
const QString kWhole = ": Population size takes a whole number from 1 to 10000.";
const QString kWeight = ": Weight takes a number not below 0.0.";

const Entry kEntries[] = {
    // The digits an object file keeps, and one more.
    {"ten digits are kept", make<UnitField>(), "16.12345678", "", 16.12345678},
    {"eleven digits are not", make<UnitField>(), "16.123456789",
     "16.123456789 GHz needs more digits than the field keeps" + kFrequency, 15},
    {"ten digits below a bound", make<RealField>(), "0.9999999999", "", 0.9999999999},
    {"eleven digits below a bound", make<RealField>(), "0.99999999999",
     "0.99999999999 needs more digits than the field keeps: Derivative accuracy keeps 10 significant digits and "
     "takes a number above 0.0 and below 1.0.",
     0.5},
    {"a table's cell keeps eleven digits", make<CellField>(), "1.2345678901", "", 1.2345678901},
    {"a table's cell refuses twelve", make<CellField>(), "1.23456789012",
     "1.23456789012 needs more digits than the field keeps: Weight keeps 11 significant digits and takes a number "
     "not below 0.0.",
     1},
    // Emptied: refused, the value kept.
    {"an emptied unit field", make<UnitField>(), "", "An empty entry is not a number" + kFrequencyTakes, 15},
    {"an emptied real field", make<RealField>(), "", "An empty entry is not a number" + kDelta, 0.5},
    {"an emptied whole-number field", make<WholeField>(), "", "An empty entry is not a number" + kWhole, 50},
    {"an emptied cell", make<CellField>(), "", "An empty entry is not a number" + kWeight, 1},
    {"an emptied count box", make<CountBox>(), "", "An empty entry is not a number" + kWhole, 50},
    // Exponent forms: a number, and a whole one where a whole number is wanted.
    {"an exponent", make<RealField>(), "2.5e-3", "", 0.0025},
    {"a whole number with an exponent", make<WholeField>(), "1e3", "", 1000},
    {"a whole number with an exponent in a box", make<CountBox>(), "1e3", "", 1000},
    {"a whole number with a point", make<CountBox>(), "20.0", "", 20},
    {"a fraction is no whole number", make<CountBox>(), "2.5e-1", "\"2.5e-1\" is not a whole number" + kWhole, 50},
    {"a whole number past the limit", make<WholeField>(), "1e5", "1e5 is outside the limits" + kWhole, 50},
    // A comma decimal of another locale.
    {"a comma decimal in a unit field", make<UnitField>(), "15,5", "\"15,5\" is not a number" + kFrequencyTakes, 15},
    {"a comma decimal in a cell", make<CellField>(), "1,5", "\"1,5\" is not a number" + kWeight, 1},
    {"a comma decimal in a count box", make<CountBox>(), "1,5", "\"1,5\" is not a number" + kWhole, 50},
    // Denormals: held with lost digits.
    {"a denormal", make<RealField>(), "1e-320", "1e-320 is too small a number to be held" + kDelta, 0.5},
    {"a denormal in a cell", make<CellField>(), "1e-320", "1e-320 is too small a number to be held" + kWeight, 1},
    // Just below and at a bound.
    {"at an excluded bound", make<RealField>(), "1", "1 is outside the limits" + kDelta, 0.5},
    {"at an excluded lower bound", make<UnitField>(), "0", "0 GHz is outside the limits" + kFrequencyTakes, 15},
    {"at a bound taken", make<CellField>(), "0", "", 0},
    {"just below a bound taken", make<CellField>(), "-1e-300", "-1e-300 is outside the limits" + kWeight, 1},
    // A box of two decimals holds no number it shows with more digits than kept.
    {"an angle of two decimals", make<AngleBox>(), "12345678.25", "", 12345678.25},
    {"an angle past the digits kept", make<AngleBox>(), "1e300",
     "1e300 needs more digits than the field keeps: Start angle keeps 10 significant digits and takes any number "
     "with at most 2 decimals.",
     0},
    {"limits of more digits than shown", make<OffsetBox>(), "10000",
     "10000 is outside the limits: Z-Offset takes a number from -9,999.99 to 9,999.99.", 0},
    {"an angle of more decimals", make<AngleBox>(), "0.125",
     "0.125 has more decimals than the field keeps: Start angle takes any number with at most 2 decimals.", 0},
};

}  // namespace

// Each entry is taken as typed, to the digits kept, or refused whole with the field's name and
// limits while the field keeps its value to the last bit.
TEST(TypedEntries, AreTakenAsTypedOrRefusedWithTheFieldsNameAndLimits)
{
    told();
    QStringList seen, expected;
    for (const Entry& e : kEntries) {
        const std::unique_ptr<Field> field = e.field();
        QLineEdit* line = field->line();
        ASSERT_TRUE(line) << e.row;
        typeInto(line, e.typed);
        seen << QString("%1: %2 -> %3; holds %4").arg(e.row, e.typed, told()).arg(field->held(), 0, 'g', 17);
        expected << QString("%1: %2 -> %3; holds %4").arg(e.row, e.typed, e.refusal).arg(e.held, 0, 'g', 17);
    }
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
}

// A number typed with no more digits than kept is shown as typed, where the display's own digits
// (five) would round it: what the field shows is what it holds, and so what a person types back.
TEST(TypedEntries, AreShownWithTheDigitsTheyWereTypedWith)
{
    const std::pair<std::function<std::unique_ptr<Field>()>, QString> rows[] = {
        {make<UnitField>(), "16.12345678"},
        {make<RealField>(), "0.99999999"},
        {make<RealField>(), "1.234567E-05"},
    };
    for (const auto& [maker, typed] : rows) {
        const std::unique_ptr<Field> field = maker();
        typeInto(field->line(), typed);
        EXPECT_EQ(field->line()->text(), typed);
        EXPECT_EQ(told(), "");
    }
}

// Passing through a field, Return in it without typing or a change of significant digits leaves
// a value the program set (with more digits than the field shows) as it is, and signals nothing.
TEST(TypedEntries, NothingShownIsTakenBackAsAValue)
{
    const double computed = 0.1 + 0.2;  // 0.30000000000000004
    RealField real;
    real.field->setReal(zoral::kavro::Real(computed));
    UnitField unit;
    unit.field->setUnit(zoral::kavro::Unit("GHz", 0.99999999999999));
    QSignalSpy realChanged(real.field, &TRealLineEdit::valueChanged);
    QSignalSpy unitChanged(unit.field, &TUnitLineEdit::valueChanged);
    for (QLineEdit* line : {real.line(), unit.line()}) {
        QApplication::setActiveWindow(line->window());
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_Return);
        QTest::keyClick(line, Qt::Key_Tab);
        line->setFocus(Qt::TabFocusReason);
        line->clearFocus();
    }
    const int digits = unit.field->significantDigits();
    unit.field->setSignificantDigits(3);
    unit.field->setSignificantDigits(digits);
    EXPECT_EQ(real.held(), computed);
    EXPECT_EQ(unit.held(), 0.99999999999999);
    EXPECT_EQ(realChanged.count(), 0);
    EXPECT_EQ(unitChanged.count(), 0);
    EXPECT_EQ(told(), "");
}

// A spin box given a value it shows rounded to its decimals or at an end of its range holds it
// whole while it shows what it showed of it and nothing was typed: a pass through the box, Return
// without typing, a refused entry or a step there and back give the value back as it was given; an
// entry taken (the shown text typed again too) or a step to another text gives the box's own value.
TEST(TypedEntries, ASpinBoxHoldsTheValueItWasGivenWhileItShowsIt)
{
    struct Row {
        const char* what;
        double given;
        std::function<void(WholeEntryDoubleSpinBox*, QLineEdit*)> act;
        double held;
        QString shows;
    };
    const auto typed = [](const char* text) {
        return [text](WholeEntryDoubleSpinBox*, QLineEdit* line) { typeInto(line, text); };
    };
    const auto passed = [](WholeEntryDoubleSpinBox* box, QLineEdit*) {
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::TabFocusReason);
        box->clearFocus();
    };
    const auto keys = [](std::vector<Qt::Key> pressed) {
        return [pressed](WholeEntryDoubleSpinBox* box, QLineEdit*) {
            QApplication::setActiveWindow(box->window());
            box->setFocus(Qt::TabFocusReason);
            for (const Qt::Key key : pressed)
                QTest::keyClick(box, key);
            box->clearFocus();
        };
    };
    const Row rows[] = {
        {"more decimals, passed through", 30.123, passed, 30.123, "30.12"},
        {"more decimals, Return", 30.123, keys({Qt::Key_Return}), 30.123, "30.12"},
        {"more decimals, a refused entry", 30.123, typed("x"), 30.123, "30.12"},
        {"more decimals, a step there and back", 30.123, keys({Qt::Key_Up, Qt::Key_Down}), 30.123, "30.12"},
        {"more decimals, the shown text typed", 30.123, typed("30.12"), 30.12, "30.12"},
        {"more decimals, a step", 30.123, keys({Qt::Key_Up}), 31.12, "31.12"},
        {"more decimals, an entry", 30.123, typed("31"), 31, "31.00"},
        {"past the range, passed through", 150, passed, 150, "99.99"},
        {"past the range, an entry", 150, typed("99.99"), 99.99, "99.99"},
        {"past the range, a refused entry", 150, typed("100"), 150, "99.99"},
        {"past the range, a step", 150, keys({Qt::Key_Down}), 98.99, "98.99"},
        {"in the range and its decimals", 12.5, typed("13"), 13, "13.00"},
    };
    QStringList seen, expected;
    for (const Row& row : rows) {
        QDialog window;
        auto* box = new WholeEntryDoubleSpinBox(&window);
        new FieldGuard(box, "Accuracy");
        new QVBoxLayout(&window);
        window.layout()->addWidget(box);
        window.show();
        box->setHeldValue(row.given);
        row.act(box, box->findChild<QLineEdit*>());
        told();
        seen << QString("%1: holds %2, shows %3").arg(row.what).arg(box->heldValue(), 0, 'g', 17).arg(box->text());
        expected << QString("%1: holds %2, shows %3").arg(row.what).arg(row.held, 0, 'g', 17).arg(row.shows);
    }
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
}

// A number in a message the program writes is never a long fixed form: the shortest that reads
// back, as typed numbers are told.
TEST(TypedEntries, NumbersInMessagesAreTheirShortestForm)
{
    EXPECT_EQ(toldNumber(1e300), "1e+300");
    EXPECT_EQ(toldNumber(50), "50");
    EXPECT_EQ(toldNumber(-0.0), "0");
    EXPECT_EQ(toldNumber(0.1 + 0.2), "0.30000000000000004");
}

// A run no line can break inside (a number of three hundred digits, a long name) is shown shortened
// in its middle to the widest a box or a dialog's line shows, the rest of the text as it is.
TEST(TypedEntries, ARunWiderThanABoxShowsIsShortenedInItsMiddle)
{
    QDialog dialog;
    const QFontMetrics metrics(dialog.font());
    const int widest = widestRunShown(dialog);
    const QString run(300, QChar('1'));
    const QString shown = withLongRunsShortened("Start " + run + " is refused.", metrics, widest);
    EXPECT_TRUE(shown.startsWith("Start 1")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("1 is refused.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown.section(' ', 1, 1)), widest);
    EXPECT_EQ(withLongRunsShortened("End 180 is less than Start 200.5.", metrics, widest),
              "End 180 is less than Start 200.5.");
}
