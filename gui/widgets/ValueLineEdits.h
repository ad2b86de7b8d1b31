// ValueLineEdits.h — the input widgets of the value types: a number with a unit chooser, a bounded
// real, a bounded integer and a choice. Each keeps its own copy of the value, parses what is typed
// in the locale the program started with, and signals only when the shown value really changes.
// A typed entry the value cannot take (no number, nothing, outside the limits) is not taken: the
// field shows its value again and the user is told why, with what the field takes, under the
// field's name when one is given.
#pragma once
#include "KavroValues.h"

#include <QModelIndex>
#include <QSizePolicy>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace zoral::widgets {

class TUnitLineEdit : public QWidget {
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

    QLineEdit* lineEdit() const { return m_line; }
    QComboBox* comboBox() const { return m_combo; }
    // The name a refusal calls the field by ("radius"); empty: "This field".
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }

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
    zoral::kavro::Unit m_value = zoral::kavro::Unit::fromMetres(0);
    bool m_edited = false;
    QModelIndex m_index;
    QLineEdit* m_line;
    QComboBox* m_combo;
    QString m_fieldName;
};

class TRealLineEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(zoral::kavro::Real Real READ real WRITE setReal USER true)
public:
    explicit TRealLineEdit(QWidget* parent = nullptr);
    ~TRealLineEdit() override;
    zoral::kavro::Real real();
    void setReal(const zoral::kavro::Real& value);
    QLineEdit* lineEdit() const { return m_line; }
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }

signals:
    void valueChanged(zoral::kavro::Real value);
    void closing(QModelIndex index);

public slots:
    void field_EditingFinished();
    void field_ManuallyEdited(const QString&) { m_edited = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(bool forceExponent, bool forceSignal, double v);
    zoral::kavro::Real m_value;
    bool m_edited = false;
    QModelIndex m_index;
    QLineEdit* m_line;
    QString m_fieldName;
};

class TIntegerLineEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(zoral::kavro::Integer Integer READ integer WRITE setInteger USER true)
public:
    explicit TIntegerLineEdit(QWidget* parent = nullptr);
    ~TIntegerLineEdit() override;
    zoral::kavro::Integer integer();
    void setInteger(const zoral::kavro::Integer& value);
    QLineEdit* lineEdit() const { return m_line; }
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }

signals:
    void valueChanged(int value);
    void closing(QModelIndex index);

public slots:
    void field_EditingFinished();
    void field_ManuallyEdited(const QString&) { m_edited = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(int v, bool forceSignal);
    zoral::kavro::Integer m_value;
    bool m_edited = false;
    QModelIndex m_index;
    QLineEdit* m_line;
    QString m_fieldName;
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
