// FocusLineEdit.h — the search field: a line edit that reports gaining and losing focus.
#pragma once
#include <QLineEdit>

class FocusLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FocusLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

signals:
    void gotFocus();
    void lostFocus();

public slots:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
