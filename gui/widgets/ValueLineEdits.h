// ValueLineEdits.h — the input widgets of the value types: a number with a unit chooser, a bounded
// real, a bounded integer and a choice. Each keeps its own copy of the value, parses what is typed
// in the locale the program started with, and signals only when the shown value really changes.
// A typed entry the value cannot take (no number, nothing, outside the limits) is not taken: the
// field shows its value again and the user is told why, with what the field takes, under the
// field's name when one is given. The limits a field takes are those of the value it holds.
#pragma once
#include "KavroValues.h"

#include <QModelIndex>
#include <QSizePolicy>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace zoral::widgets {

// What the number fields share: the line the number is typed into, the check of a finished entry
// against the limits of the value the field holds, and the telling of a refused one.
class TNumberLineEdit : public QWidget {
    Q_OBJECT
public:
    QLineEdit* lineEdit() const { return m_line; }
    // The name a refusal calls the field by ("radius"); empty: "This field".
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }
    // Whether the field tells a refused entry itself, in a warning box once the event loop runs
    // again (the default); a FieldGuard shows it in the field's window instead.
    void setTellsRefusals(bool tells) { m_tellsRefusals = tells; }
    // The significant digits the field keeps of a typed number, those the analysis program keeps
    // of the value it edits (kRealDigits, the default; kTableRealDigits for a table's cell): a
    // number typed with more is refused naming them, one with no more is taken and shown as typed.
    void setKeptDigits(int digits) { m_keptDigits = digits; }
    int keptDigits() const { return m_keptDigits; }
    // What a refusal says the field takes, where that depends on another value and the field's
    // owner checks it itself (a variable's bound: "a number below the Upper Bound 30.0"); empty,
    // the default: the limits of the value the field holds.
    void setTakesText(const QString& takes) { m_takes = takes; }
    // Finishes what was typed, as Return or leaving the field does: false when it was refused
    // (told, and the field shows its value again), true when it was taken or nothing was typed.
    virtual bool finishEntry() = 0;

signals:
    // A finished entry the field did not take: the sentence that says why, with what it takes.
    void refused(const QString& text);
    // A finished entry the field took: what was said of an earlier one no longer holds.
    void taken();

protected:
    explicit TNumberLineEdit(QWidget* parent) : QWidget(parent) {}
    // Emits refused(text) and, unless a guard shows it, tells it.
    void refuse(const QString& text);
    // Shows text in the line as the field's own text of its value.
    void showText(const QString& text);
    // Whether the line holds an entry to finish: text typed (even the very text shown), or any text
    // other than the field's own (put in by a paste, a drop or a program). The field's own text is
    // never read back as a value: it may show fewer digits than the value holds.
    bool holdsEntry() const;

    QLineEdit* m_line = nullptr;
    bool m_pending = false;  // the line holds text the user typed that is neither taken nor refused yet
    QString m_shown;         // the text the field last showed of its value
    QString m_fieldName;
    bool m_tellsRefusals = true;
    int m_keptDigits = zoral::kRealDigits;
    QString m_takes;
};

class TUnitLineEdit : public TNumberLineEdit {
    Q_OBJECT
    Q_PROPERTY(double DisplayValue READ displayValue WRITE setDisplayValue)
    Q_PROPERTY(double MinimumValue READ minimumValue WRITE setMinimumValue)
    Q_PROPERTY(double MaximumValue READ maximumValue WRITE setMaximumValue)
    Q_PROPERTY(int SignificantDigits READ significantDigits WRITE setSignificantDigits)
    Q_PROPERTY(bool ManuallyEdited READ manuallyEdited WRITE setManuallyEdited)
    Q_PROPERTY(bool ScientificNotation READ scientificNotation WRITE setScientificNotation)
    Q_PROPERTY(QSizePolicy LineEditSizePolicy READ lineEditSizePolicy WRITE setLineEditSizePolicy)
    Q_PROPERTY(QString CurrentUnit READ currentUnit WRITE setCurrentUnit)
    Q_PROPERTY(zoral::kavro::Unit Unit READ unit WRITE setUnit USER true)
public:
    explicit TUnitLineEdit(QWidget* parent = nullptr);
    ~TUnitLineEdit() override;

    zoral::kavro::Unit unit();
    double displayValue() const { return m_value.valueInUnit(); }
    void setDisplayValue(double valueInUnit) { display(false, false, valueInUnit); }
    void setDisplayValueInBaseUnit(double base);
    double minimumValue() const { return m_value.minimum(); }
    void setMinimumValue(double base);
    double maximumValue() const { return m_value.maximum(); }
    void setMaximumValue(double base);
    // The limits the field takes (in the base unit), kept whatever value is set into it later.
    void setLimits(double minimum, double maximum, zoral::kavro::OpenEnds open = zoral::kavro::OpenEnds::None);
    int significantDigits() const;
    void setSignificantDigits(int digits);
    bool manuallyEdited() const { return m_edited; }
    void setManuallyEdited(bool on) { m_edited = on; }
    bool scientificNotation() const;
    void setScientificNotation(bool on);
    QSizePolicy lineEditSizePolicy() const;
    void setLineEditSizePolicy(const QSizePolicy& policy);
    QString currentUnit() const;
    void setCurrentUnit(const QString& unit);

    QComboBox* comboBox() const { return m_combo; }
    bool finishEntry() override;

signals:
    void valueChanged(double baseValue);
    void closing(QModelIndex index);
    void lostFocus();

public slots:
    void setUnit(const zoral::kavro::Unit& unit);
    void unitChangeDetected(int index);
    void field_EditingFinished();
    void field_ManuallyEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(bool forceExponent, bool forceSignal, double valueInUnit);
    // Whether the typed text is a number in the display unit that the value admits; a refusal is
    // told and the value shown again.
    bool typedTaken(const QString& text);
    // The line's text taken as the value (a typed one checked first): false when it was refused.
    bool takeText();
    zoral::kavro::Unit m_value = zoral::kavro::Unit::fromMetres(0);
    QModelIndex m_index;
    QComboBox* m_combo;
    bool m_edited = false;  // the user edited the text (ManuallyEdited, cleared when it loses the focus)
};

class TRealLineEdit : public TNumberLineEdit {
    Q_OBJECT
    Q_PROPERTY(zoral::kavro::Real Real READ real WRITE setReal USER true)
public:
    explicit TRealLineEdit(QWidget* parent = nullptr);
    ~TRealLineEdit() override;
    zoral::kavro::Real real();
    void setReal(const zoral::kavro::Real& value);
    // The limits the field takes, kept whatever value is set into it later.
    void setLimits(double minimum, double maximum, zoral::kavro::OpenEnds open = zoral::kavro::OpenEnds::None);
    bool finishEntry() override;

signals:
    void valueChanged(zoral::kavro::Real value);
    void closing(QModelIndex index);

public slots:
    void field_EditingFinished();
    void field_ManuallyEdited(const QString&) { m_pending = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(bool forceExponent, bool forceSignal, double v);
    bool takeText();  // as TUnitLineEdit's
    zoral::kavro::Real m_value;
    QModelIndex m_index;
};

class TIntegerLineEdit : public TNumberLineEdit {
    Q_OBJECT
    Q_PROPERTY(zoral::kavro::Integer Integer READ integer WRITE setInteger USER true)
public:
    explicit TIntegerLineEdit(QWidget* parent = nullptr);
    ~TIntegerLineEdit() override;
    zoral::kavro::Integer integer();
    void setInteger(const zoral::kavro::Integer& value);
    // The limits the field takes, kept whatever value is set into it later.
    void setLimits(int minimum, int maximum);
    bool finishEntry() override;

signals:
    void valueChanged(int value);
    void closing(QModelIndex index);

public slots:
    void field_EditingFinished();
    void field_ManuallyEdited(const QString&) { m_pending = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(int v, bool forceSignal);
    bool takeText();  // as TUnitLineEdit's
    zoral::kavro::Integer m_value;
    QModelIndex m_index;
};

class TItemLineEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(zoral::kavro::Item Item READ item WRITE setItem USER true)
public:
    explicit TItemLineEdit(QWidget* parent = nullptr);
    ~TItemLineEdit() override;
    zoral::kavro::Item item() const { return m_value; }
    void setItem(const zoral::kavro::Item& value);
    QComboBox* comboBox() const { return m_combo; }

signals:
    void valueChanged(QString text);
    void closing(QModelIndex index);

public slots:
    void field_EditingFinished(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    zoral::kavro::Item m_value;
    QModelIndex m_index;
    QComboBox* m_combo;
};

}  // namespace zoral::widgets
