// WholeEntrySpinBoxes.h — spin boxes that keep the whole typed text. Qt's own boxes drop every
// character their range or format does not take as it is typed ("1e300" becomes 1300,
// "2147483648" becomes 214748364) and read a group separator as nothing ("1,5" becomes 15), so an
// entry ends as another number than the one typed, without a word. These boxes take a text only
// when it is, whole, a number of the program's locale that the box holds; any other text stays as
// typed until the entry ends, when the box's FieldGuard refuses it with the box's limits and the
// box keeps its earlier value.
#pragma once
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <optional>

namespace zoral::widgets {

class WholeEntrySpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WholeEntrySpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    // Nothing typed is changed into another number: a whole number written otherwise ("1e3") is
    // written in its digits when the entry ends, anything else stays as typed.
    void fixup(QString& text) const override;

protected:
    int valueFromText(const QString& text) const override;
};

class WholeEntryDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit WholeEntryDoubleSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString&) const override {}
    // The minimum as a limit that is itself refused (an accuracy above 0): neither typed nor
    // stepped onto. A value the program sets there is shown as it is.
    void setMinimumExcluded(bool excluded) { m_minimumExcluded = excluded; }
    bool minimumExcluded() const { return m_minimumExcluded; }
    void stepBy(int steps) override;
    // A value the program gives the box to show (a stored one), held whole while the box shows what
    // it showed of it and nothing was typed: one the box shows rounded to its decimals (a stored
    // 30.123 as 30.12) or at an end of its range is what a pass through the field gives back, not
    // the box's own value. An entry taken, or a step that changes what the box shows, gives the
    // box's value; a refused entry, which its guard puts back (forgetTypedEntry), leaves the value
    // held.
    void setHeldValue(double value);
    double heldValue() const;
    void forgetTypedEntry() { m_typed = false; }

protected:
    double valueFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;

private:
    bool m_minimumExcluded = false;
    std::optional<double> m_held;
    QString m_heldText;    // what the box showed of m_held
    bool m_typed = false;  // the user has typed into the box since
};

// The number a spin box's text stands for, without its prefix and suffix, when the box holds it
// exactly as typed: a whole number in its range, or a number of the program's locale in its range
// that needs no more decimals than the box shows. Nothing for any other text.
std::optional<int> heldNumber(const QSpinBox& box, const QString& text);
std::optional<double> heldNumber(const QDoubleSpinBox& box, const QString& text);

// The refusal of what the box's line shows, with the box's name and limits; empty when the box
// holds it.
QString spinEntryRefusal(const QSpinBox& box, const QString& field);
QString spinEntryRefusal(const QDoubleSpinBox& box, const QString& field);

}  // namespace zoral::widgets
