// FilterInputDialog.cpp — the name check colours the field and blocks OK while the name is invalid.
#include "FilterInputDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zoral::widgets {

namespace {
// Builds a modal-style form around an editable combo box and a group of radio buttons, then
// answers for what was chosen. Each edit of the combo's text runs the check, which sets the OK
// button, the tool tips and the field's colour together. The caller reads the entered text and the
// selected option straight from the widgets.
const char* kPlain = "QComboBox { background-color: rgb(255,255,255); }";
const char* kInvalid = "QComboBox { background-color: rgb(200,150,150); }";
}  // namespace

FilterInputDialog::FilterInputDialog(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& proposals, const QStringList& options)
    : QDialog(parent)
{
    setWindowTitle(title);
    m_label = new QLabel(label, this);
    m_combo = new QComboBox(this);
    m_combo->setStyleSheet(kPlain);
    m_combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_combo->setFixedWidth(200);
    m_combo->insertItems(0, proposals);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // Connected only once the proposals are in and the combo is editable: the slot uses m_ok,
    // which is made below, so a text change during the filling must not reach it.
    connect(m_combo, &QComboBox::editTextChanged, this, &FilterInputDialog::onTextValueChanged);
    m_ok = new QPushButton(tr("Ok"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFixedWidth(90);
    }
    connect(m_ok, &QPushButton::pressed, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::pressed, this, &QDialog::reject);

    auto* group = new QGroupBox("Excitation", this);
    auto* groupLayout = new QVBoxLayout(group);
    for (const QString& o : options) {
        auto* radio = new QRadioButton(o, group);
        groupLayout->addWidget(radio);
        m_options.append(radio);
    }
    // With one button checked from the start, selectedOption() returns an empty text only when
    // there are no options.
    if (!m_options.isEmpty())
        m_options.first()->setChecked(true);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_label);
    nameRow->addWidget(m_combo, 1);
    auto* main = new QVBoxLayout;
    main->addLayout(nameRow);
    main->addWidget(group, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(main);
    all->addLayout(buttons);
}

QString FilterInputDialog::enteredText() const { return m_combo->currentText(); }

QString FilterInputDialog::selectedOption() const
{
    for (const QRadioButton* r : m_options)
        if (r->isChecked())
            return r->text();
    return {};
}

void FilterInputDialog::onTextValueChanged(const QString& text)
{
    // The match is a search, so a pattern must bring its own ^ and $ to cover the whole text. With
    // the default pattern "Band_2" passes, as case is ignored, while "2band" and an empty text
    // fail. A pattern set later counts from the next edit on.
    const bool valid = QRegularExpression(m_pattern, QRegularExpression::CaseInsensitiveOption).match(text).hasMatch();
    m_ok->setEnabled(valid);
    m_ok->setToolTip(valid ? QString() : m_error);
    m_combo->setToolTip(valid ? QString() : m_error);
    m_combo->setStyleSheet(valid ? kPlain : kInvalid);
}

}  // namespace zoral::widgets
