// FieldGuard.cpp — a finished entry of a dialog's field checked before the field sees it, its
// refusal told in the dialog, and the door every button's press passes.
#include "FieldGuard.h"

#include "ShortenedRuns.h"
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
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUndoStack>

#include <algorithm>
#include <memory>

using namespace zoral::values;

namespace zoral::widgets {

namespace {

std::vector<FieldGuard*>& liveGuards()
{
    static std::vector<FieldGuard*> guards;
    return guards;
}

// The kinds of event by which a button may be pressed.
bool pressesAnyButton(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// Whether the event sets the button going: a press of the mouse's left button, the keys that press
// a button with the focus, or the button's shortcut.
bool pressesButton(const QAbstractButton& button, const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.isAutoRepeat())
            return false;
        if (key.key() == Qt::Key_Space || key.key() == Qt::Key_Select)
            return true;
        const auto* push = qobject_cast<const QPushButton*>(&button);
        return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && push &&
               (push->autoDefault() || push->isDefault());
    }
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The door of every button's press, one for the program: an application event filter sees the press
// before the button does, and after the focus has moved to the button it presses. A press of the
// button that took the focus as an entry was refused is held (once: a second press goes on); a press
// of another button of a window whose focused field holds a typed entry finishes that entry first,
// and is held when it is refused. So no dialog's action runs with a value its field kept while the
// user has not read why the entry was not taken, whether or not the dialog asks.
class ButtonDoor : public QObject {
public:
    static void open()
    {
        static QPointer<ButtonDoor> door;
        if (!door && qApp) {
            door = new ButtonDoor(qApp);
            qApp->installEventFilter(door);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the program passes here: only a focus leaving a button or a press of one
        // concerns the door.
        if (event->type() != QEvent::FocusOut && !pressesAnyButton(*event))
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        // A hold lasts while the focus stays where the refusal left it.
        if (event->type() == QEvent::FocusOut)
            for (FieldGuard* guard : liveGuards())
                if (guard->m_held == button)
                    guard->m_held = nullptr;
        if (!button->isEnabled() || !pressesButton(*button, *event))
            return false;
        bool held = false;
        for (FieldGuard* guard : liveGuards())
            if (guard->m_held == button) {
                guard->m_held = nullptr;
                held = held || QApplication::focusWidget() == button;
            }
        if (held)
            return true;
        // Copied: finishing an entry may change what is on the screen.
        const std::vector<FieldGuard*> guards = liveGuards();
        for (FieldGuard* guard : guards)
            if (std::find(liveGuards().begin(), liveGuards().end(), guard) != liveGuards().end() && guard->hasFocus() &&
                guard->m_field->window() == button->window() && !guard->confirm())
                return true;
        return false;
    }

private:
    using QObject::QObject;
};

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
    liveGuards().push_back(this);
    ButtonDoor::open();
}

FieldGuard::~FieldGuard()
{
    liveGuards().erase(std::remove(liveGuards().begin(), liveGuards().end(), this), liveGuards().end());
}

bool FieldGuard::hasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_field || focus == m_line || m_field->isAncestorOf(focus));
}

bool FieldGuard::takePendingRefusal() { return std::exchange(m_held, nullptr) != nullptr; }

bool FieldGuard::confirmAll(const std::vector<FieldGuard*>& guards)
{
    bool refused = false;
    for (FieldGuard* guard : guards) {
        const bool typedRefused = !guard->confirm();
        refused = guard->takePendingRefusal() || typedRefused || refused;
    }
    return !refused;
}

void FieldGuard::tellIn(RefusalLine* line)
{
    connect(this, &FieldGuard::refused, line, &RefusalLine::tell);
    connect(this, &FieldGuard::taken, line, [line] { line->tell({}); });
}

RefusalLine::RefusalLine(QWidget* parent, int lines, const char* name) : QLabel(parent)
{
    setObjectName(name);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);  // the first line where a field's line would be
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
    // As high as the line itself makes so many lines of text.
    setText(QString("x\n").repeated(std::max(lines, 1) - 1) + "x");
    setMinimumHeight(heightForWidth(QWIDGETSIZE_MAX));
    setText(QString());
    hide();
}

void RefusalLine::tell(const QString& text)
{
    const QString shown = withLongRunsShortened(text, fontMetrics(), widestRunShown(*window()));
    setText(shown);
    setToolTip(shown == text ? QString() : text);
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // The lines the text takes at the line's width; the room never shrinks again.
    const int needed = heightForWidth(width());
    if (needed > minimumHeight())
        setMinimumHeight(needed);
}

void FieldGuard::tell(const QString& text)
{
    // The button the focus went to as the entry was refused (a press of the mouse, Tab): its next
    // press waits until the user has read why (ButtonDoor).
    QWidget* focus = QApplication::focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(focus);
    m_held = button && !hasFocus() && button->window() == m_field->window() ? button : nullptr;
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
            for (const auto& [r, c] : {std::pair{row, column - 1}, std::pair{row - 1, column}})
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
        // Only the steps the entry pushed go: the steps Redo offered before it began stay while it
        // pushed none (its first step would have replaced them).
        const int pushed = stack->index() - *begun;
        for (int i = 0; i < pushed; ++i)
            stack->undo();
        for (int i = 0; i < pushed && stack->canRedo(); ++i)
            dropUndoneStep(stack);
    });
}

void FieldGuard::noteShownValue()
{
    emit entryBegins();
    m_shownText = m_line->text();
}

void FieldGuard::restoreSpin()
{
    // What the box showed before the typing began, and with it the value it held: a box follows
    // the keys (it took the "1" of "1e300" on the way) and takes the text put back, a text it
    // holds, as it took the keys.
    m_line->setText(m_shownText);
    if (auto* box = qobject_cast<WholeEntryDoubleSpinBox*>(m_field))
        box->forgetTypedEntry();  // what it holds is what it held before the entry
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
        m_held = nullptr;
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
    case QEvent::FocusOut: {
        if (m_endingQuietly)
            break;
        // The widget that takes the focus is known by now: a refusal holds the press of the button
        // it went to (tell).
        const bool taken = confirm();
        m_typed = false;
        if (taken || m_number)
            break;
        // A spin box ends every entry it loses the focus with by editingFinished, which its dialog
        // takes as a finished value (a step "set to 200" for the value the box kept): the box ends a
        // refused one without it.
        m_endingQuietly = true;
        {
            const QSignalBlocker quiet(m_field);
            QCoreApplication::sendEvent(m_field, event);
        }
        m_endingQuietly = false;
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace zoral::widgets
