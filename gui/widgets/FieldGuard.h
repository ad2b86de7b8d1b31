// FieldGuard.h — what a value field takes: its range (each end open or closed, in the value's base
// unit), checked on every entry the user finishes, before the field takes it. A refused entry puts
// the field back to the text it showed and is told with the field's name and limits, so that no
// value is taken that the project file's reader or zoral-analysis would refuse later.
#pragma once
#include "KavroValues.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QAbstractSpinBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace zoral::widgets {

class TIntegerLineEdit;
class TRealLineEdit;
class TUnitLineEdit;

// The numbers a field takes, in its base unit: from lower to upper, each end open (the end itself
// refused) or closed. NaN and infinities are never taken.
struct ValueRange {
    double lower = -kavro::kRealMax, upper = kavro::kRealMax;
    bool lowerOpen = false, upperOpen = false;

    static ValueRange above(double lower) { return {lower, kavro::kRealMax, true, false}; }
    static ValueRange atLeast(double lower) { return {lower, kavro::kRealMax, false, false}; }
    static ValueRange closed(double lower, double upper) { return {lower, upper, false, false}; }
    ValueRange below(double end) const { return {lower, end, lowerOpen, true}; }
    ValueRange atMost(double end) const { return {lower, end, lowerOpen, false}; }
    bool contains(double v) const;
};

// The range in words, its numbers shown by shown (a number in the base unit -> its text with unit):
// "above 0 mm", "from 8 to 64", "above 0 GHz and below 1.79769e+299 GHz".
QString rangeText(const ValueRange& range, const std::function<QString(double)>& shown);

class FieldGuard : public QObject {
    Q_OBJECT
public:
    // name: how the messages call the field ("Longitudinal tolerance"). The guard is a child of
    // the field and lives as long as it.
    FieldGuard(TUnitLineEdit* field, const QString& name, const ValueRange& range);
    FieldGuard(TRealLineEdit* field, const QString& name, const ValueRange& range);
    FieldGuard(TIntegerLineEdit* field, const QString& name, const ValueRange& range);
    // A spin box's range is its own (set it to what the value's readers take); the guard tells an
    // entry beyond it, which the spin box would put back without a word.
    FieldGuard(QSpinBox* field, const QString& name);
    FieldGuard(QDoubleSpinBox* field, const QString& name);

    const ValueRange& range() const { return m_range; }
    void setRange(const ValueRange& range) { m_range = range; }
    // The range in the field's shown unit.
    QString limitsText() const;
    // The entry typed but not finished yet (a button pressed by its shortcut while the field still
    // has the focus) is checked as a finished entry would be: false when it was refused.
    bool confirm();
    // True once after an entry was refused because the user left the field for a button: the
    // button's action must not go on with the value the field kept before the user has read why.
    // A second press goes on.
    bool takePendingRefusal() { return std::exchange(m_pending, false); }

signals:
    // A finished entry the field did not take: the text that says why, with the field's limits.
    void refused(const QString& text);
    // A finished entry the field takes: what was said of an earlier one no longer holds.
    void taken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Unit, Real, Integer, Spin };
    FieldGuard(QWidget* field, QLineEdit* line, Kind kind, const QString& name, const ValueRange& range);
    // The refusal of the text, "" when the field may take it.
    QString refusalOf(const QString& text) const;
    QString unitText() const;
    QString shown(double base) const;
    QString text() const;
    void restore();
    void spinRange();

    QWidget* m_field;
    QLineEdit* m_line;
    Kind m_kind;
    QString m_name;
    ValueRange m_range;
    QString m_shownText;  // what the field showed before the user started typing
    bool m_typed = false;
    bool m_pending = false;
};

}  // namespace zoral::widgets
