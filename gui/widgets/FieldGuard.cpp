// FieldGuard.cpp — a finished entry of a dialog's field checked before the field sees it, and
// its refusal told in the dialog.
#include "FieldGuard.h"

#include "UndoSteps.h"
#include "ValueLimits.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSpinBox>
#include <QUndoStack>

#include <memory>

using namespace zoral::values;

namespace zoral::widgets {

FieldGuard::FieldGuard(TNumberLineEdit* field, const QString& name) : FieldGuard(field, field->lineEdit(), field, name)
{
    field->setFieldName(name);
    field->setTellsRefusals(false);
    connect(field, &TNumberLineEdit::refused, this, &FieldGuard::tell);
    connect(field, &TNumberLineEdit::taken, this, &FieldGuard::taken);
}

FieldGuard::FieldGuard(QSpinBox* field, const QString& name)
    : FieldGuard(field, field->findChild<QLineEdit*>(), nullptr, name)
{
}

FieldGuard::FieldGuard(QDoubleSpinBox* field, const QString& name)
    : FieldGuard(field, field->findChild<QLineEdit*>(), nullptr, name)
{
}

FieldGuard::FieldGuard(QWidget* field, QLineEdit* line, TNumberLineEdit* number, const QString& name)
    : QObject(field), m_field(field), m_line(line), m_number(number), m_name(name)
{
    setObjectName("fieldGuard");
    // One guard a field: a dialog that names the field replaces the one the field came with.
    for (FieldGuard* earlier : field->findChildren<FieldGuard*>(QString(), Qt::FindDirectChildrenOnly))
        if (earlier != this)
            delete earlier;
    // Installed after the field's own filter, so it sees the key and the focus change first. A
    // spin box takes the keys and the focus itself and hands the keys to its line.
    (number ? static_cast<QObject*>(m_line) : field)->installEventFilter(this);
    connect(m_line, &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

bool FieldGuard::confirmAll(const std::vector<FieldGuard*>& guards)
{
    bool refused = false;
    for (FieldGuard* guard : guards) {
        const bool typedRefused = !guard->confirm();
        refused = guard->takePendingRefusal() || typedRefused || refused;
    }
    return !refused;
}

void FieldGuard::tellIn(QLabel* label)
{
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    connect(this, &FieldGuard::refused, label, [label](const QString& text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    });
    connect(this, &FieldGuard::taken, label, &QLabel::hide);
}

void FieldGuard::tell(const QString& text)
{
    // A dialog that shows the refusals listens; a field no dialog speaks for tells it in a box.
    emit refused(text);
    if (!isSignalConnected(QMetaMethod::fromSignal(&FieldGuard::refused)))
        tellLater(text);
    emit entryRefused();
}

namespace {

// A label's text as a name: "&Width:" is Width.
QString nameOf(const QLabel* label)
{
    QString text = label ? label->text().remove('&').trimmed() : QString();
    if (text.endsWith(':'))
        text.chop(1);
    return text;
}

// The label beside the field in the layout that holds it: in a grid the one left of it (else
// above it), in a row the one before it (else after it).
const QLabel* labelBeside(const QWidget* field)
{
    const QWidget* parent = field->parentWidget();
    for (const QLayout* layout : parent ? parent->findChildren<QLayout*>() : QList<QLayout*>()) {
        const int at = layout->indexOf(const_cast<QWidget*>(field));
        if (at < 0)
            continue;
        const auto labelAt = [layout](int index) {
            QLayoutItem* item = index >= 0 && index < layout->count() ? layout->itemAt(index) : nullptr;
            return item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
        };
        if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            for (const auto [r, c] : {std::pair{row, column - 1}, std::pair{row - 1, column}})
                if (QLayoutItem* item = r >= 0 && c >= 0 ? grid->itemAtPosition(r, c) : nullptr)
                    if (const auto* label = qobject_cast<const QLabel*>(item->widget()))
                        return label;
            return nullptr;
        }
        if (const QLabel* before = labelAt(at - 1))
            return before;
        return labelAt(at + 1);
    }
    return nullptr;
}

}  // namespace

QString FieldGuard::fieldName() const
{
    if (!m_name.isEmpty())
        return m_name;
    // A field its dialog did not name is called as its label calls it: the label whose buddy it
    // is, else the label beside it.
    for (const QLabel* label : m_field->window()->findChildren<QLabel*>())
        if (label->buddy() == m_field)
            if (const QString text = nameOf(label); !text.isEmpty())
                return text;
    return nameOf(labelBeside(m_field));
}

QString FieldGuard::spinRefusal() const
{
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        return spinEntryRefusal(*spin, fieldName());
    return spinEntryRefusal(*static_cast<QDoubleSpinBox*>(m_field), fieldName());
}

void FieldGuard::takesBackStepsOfRefusedEntries(QUndoStack* stack)
{
    auto begun = std::make_shared<int>(-1);
    connect(this, &FieldGuard::entryBegins, stack, [stack, begun] { *begun = stack->index(); });
    connect(this, &FieldGuard::entryRefused, stack, [stack, begun] {
        if (*begun < 0 || stack->index() < *begun)
            return;
        while (stack->index() > *begun)
            stack->undo();
        while (stack->canRedo())
            dropUndoneStep(stack);
    });
}

void FieldGuard::noteShownValue()
{
    emit entryBegins();
    m_shownText = m_line->text();
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        m_shownValue = spin->value();
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        m_shownValue = spin->value();
}

void FieldGuard::restoreSpin()
{
    // The value the box had before the typing began: a box that follows the keys took the part of
    // the entry it held ("1" of "1e300") on the way.
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        spin->setValue(static_cast<int>(m_shownValue));
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        spin->setValue(m_shownValue);
    m_line->setText(m_shownText);
}

bool FieldGuard::confirm()
{
    if (m_number)
        return m_number->finishEntry();
    if (!m_typed)
        return true;
    const QString refusal = spinRefusal();
    if (refusal.isEmpty()) {
        emit taken();
        return true;
    }
    restoreSpin();
    m_typed = false;
    tell(refusal);
    return false;
}

bool FieldGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_line && watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Nothing is typed into a field without the focus: what it shows now is its value.
        m_typed = false;
        noteShownValue();
        m_pending = false;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A refused entry ends here: the key does not go on to the dialog's default button.
            if (!confirm())
                return true;
            m_typed = false;
        } else if (!m_typed) {
            noteShownValue();
        }
        break;
    }
    case QEvent::FocusOut:
        // The widget that takes the focus is known by now: a button pressed with the mouse acts
        // once the press ends, with the value the field kept.
        if (!confirm())
            m_pending = qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr;
        m_typed = false;
        break;
    default:
        break;
    }
    return false;
}

}  // namespace zoral::widgets
