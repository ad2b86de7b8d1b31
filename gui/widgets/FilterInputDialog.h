// FilterInputDialog.h — asks for a name that must be an identifier, with proposals and an optional
// choice among radio buttons.
#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zoral::widgets {

class FilterInputDialog : public QDialog {
    Q_OBJECT
public:
    FilterInputDialog(QWidget* parent, const QString& title, const QString& label, const QStringList& proposals,
                      const QStringList& options);
    QString enteredText() const;
    QString selectedOption() const;
    QComboBox* comboBox() const { return m_combo; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void onTextValueChanged(const QString& text);
    void setRegExpString(const QString& pattern) { m_pattern = pattern; }

private:
    QString m_pattern = "^[a-z_][a-z_0-9]*$";
    QString m_error = "Illegal character used in name.";
    QLabel* m_label;
    QComboBox* m_combo;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QList<QRadioButton*> m_options;
};

}  // namespace zoral::widgets
