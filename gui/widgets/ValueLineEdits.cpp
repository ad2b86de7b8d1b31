// ValueLineEdits.cpp — display steps, parsing of typed text and unit changes of the input widgets.
#include "ValueLineEdits.h"

#include "ValueLimits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace zoral::values;

namespace zoral::widgets {

namespace {

QLineEdit* makeLine(QWidget* owner)
{
    auto* line = new QLineEdit(owner);
    line->setObjectName("lineEdit");
    line->setMaxLength(24);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setFocusPolicy(Qt::StrongFocus);
    return line;
}

// The form of the real and integer widgets: one line edit filling a row without margins.
QLineEdit* buildLineForm(QWidget* owner, const char* objectName)
{
    kavro::registerMetaTypes();
    owner->setObjectName(objectName);
    owner->setWindowTitle("TUnitLineEdit");
    owner->resize(514, 29);
    auto* box = new QHBoxLayout(owner);
    box->setObjectName("hboxLayout");
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    QLineEdit* line = makeLine(owner);
    box->addWidget(line);
    owner->setFocusProxy(line);
    line->installEventFilter(owner);
    return line;
}

// A widget being destroyed still has its children: their destruction moves the focus away from a
// focused field, and the focus-out (its filter, its editingFinished) must not reach the half-gone
// owner, whose value and limits are already destroyed.
void detachChildren(QObject* owner, std::initializer_list<QObject*> children)
{
    for (QObject* child : children) {
        child->removeEventFilter(owner);
        QObject::disconnect(child, nullptr, owner, nullptr);
    }
}

void forwardFocusOut(QWidget* self, QObject* watched, QEvent* event, QObject* child)
{
    if (watched == child && event->type() == QEvent::FocusOut)
        QApplication::sendEvent(self, event);
}

}  // namespace

// ---- TNumberLineEdit -----------------------------------------------------------------------------

void TNumberLineEdit::refuse(const QString& text)
{
    emit refused(text);
    if (m_tellsRefusals)
        tellLater(text);
}

void TNumberLineEdit::showText(const QString& text)
{
    m_shown = text;
    m_line->setText(text);
}

bool TNumberLineEdit::holdsEntry() const { return m_pending || m_line->text() != m_shown; }

// ---- TUnitLineEdit -------------------------------------------------------------------------------

TUnitLineEdit::TUnitLineEdit(QWidget* parent) : TNumberLineEdit(parent)
{
    kavro::registerMetaTypes();
    setObjectName("TUnitLineEditClass");
    setWindowTitle("TUnitLineEdit");
    resize(203, 35);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_line = makeLine(this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName("comboBox");
    m_combo->setMaximumWidth(64);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(m_line, 0, 0);
    grid->addWidget(m_combo, 0, 1);
    setTabOrder(m_line, m_combo);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_line);
    connect(m_line, &QLineEdit::editingFinished, this, &TUnitLineEdit::field_EditingFinished);
    connect(m_line, &QLineEdit::textEdited, this, &TUnitLineEdit::field_ManuallyEdited);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TUnitLineEdit::unitChangeDetected);
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(m_value.availableUnits());
        if (m_combo->findText(m_value.unit(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_combo->addItem(m_value.unit());
        m_combo->setCurrentIndex(m_combo->findText(m_value.unit(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        unitChangeDetected(m_combo->currentIndex());
    }
    m_line->clear();  // a new widget shows no number until one is set or typed
    m_combo->installEventFilter(this);
    m_line->installEventFilter(this);
}

TUnitLineEdit::~TUnitLineEdit()
{
    detachChildren(this, {m_line, m_combo});
    emit closing(m_index);
}

kavro::Unit TUnitLineEdit::unit()
{
    if (holdsEntry()) {
        const bool wasBlocked = signalsBlocked();
        blockSignals(true);
        field_EditingFinished();
        unitChangeDetected(m_combo->currentIndex());
        blockSignals(wasBlocked);
    }
    return m_value;
}

void TUnitLineEdit::setDisplayValueInBaseUnit(double base)
{
    kavro::Unit copy = m_value;
    copy.setValue(base);
    setDisplayValue(copy.valueInUnit());
}

void TUnitLineEdit::setMinimumValue(double base)
{
    if (base < m_value.maximum())
        m_value.setMinimum(base);
}

void TUnitLineEdit::setMaximumValue(double base)
{
    if (base > m_value.minimum())
        m_value.setMaximum(base);
}

void TUnitLineEdit::setLimits(double minimum, double maximum, kavro::OpenEnds open)
{
    m_value.setLimits(minimum, maximum, open);
    m_value.setLimitsLocked(true);
}

int TUnitLineEdit::significantDigits() const { return unitFlyweight()->significantDigits(); }

void TUnitLineEdit::setSignificantDigits(int digits)
{
    if (digits < 2 || digits > 15)
        return;
    const bool changed = digits != unitFlyweight()->significantDigits();
    unitFlyweight()->setSignificantDigits(digits);
    // The value is shown again with the new digits; it stays as it is.
    if (changed && !holdsEntry()) {
        const bool wasBlocked = signalsBlocked();
        blockSignals(true);
        display(false, false, m_value.valueInUnit());
        blockSignals(wasBlocked);
    }
}

bool TUnitLineEdit::scientificNotation() const { return unitFlyweight()->engineeringNotation(); }
void TUnitLineEdit::setScientificNotation(bool on) { unitFlyweight()->setEngineeringNotation(on); }
QSizePolicy TUnitLineEdit::lineEditSizePolicy() const { return m_line->sizePolicy(); }
void TUnitLineEdit::setLineEditSizePolicy(const QSizePolicy& policy) { m_line->setSizePolicy(policy); }

QString TUnitLineEdit::currentUnit() const
{
    return m_value.availableUnits().isEmpty() ? QString("N/A") : m_combo->currentText();
}

void TUnitLineEdit::setCurrentUnit(const QString& unit)
{
    if (m_value.availableUnits().contains(unit))
        m_combo->setCurrentIndex(m_combo->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TUnitLineEdit::setUnit(const kavro::Unit& u)
{
    m_value = u;
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(u.availableUnits());
    }
    setCurrentUnit(u.unit());
    setDisplayValue(u.valueInUnit());
}

void TUnitLineEdit::display(bool forceExponent, bool forceSignal, double v)
{
    const char format = (forceExponent || unitFlyweight()->engineeringNotation()) ? 'E' : 'G';
    kavro::Unit candidate = m_value;
    candidate.setValueInUnit(v);
    // A change below the shown precision is no change (a typed one is: it comes forced).
    const bool changed =
        candidate.toKeptString(format, false, m_keptDigits) != m_value.toKeptString(format, false, m_keptDigits);
    // The number the value shows in its unit is the value itself: converting it back would move a
    // value the unit's factor does not divide exactly (15 GHz) by a bit.
    if (v != m_value.valueInUnit())
        m_value.setValueInUnit(v);
    showText(m_value.toKeptString(format, false, m_keptDigits));
    if (changed || forceSignal)
        emit valueChanged(m_value.value());
    m_line->setCursorPosition(0);
}

bool TUnitLineEdit::typedTaken(const QString& text)
{
    const QString refusal = entryRefusal(text, m_value, m_fieldName, m_keptDigits, m_takes);
    if (refusal.isEmpty()) {
        emit taken();
        return true;
    }
    refuse(refusal);
    // The value stays as it was, to the last bit: only its text is shown again.
    const char format = unitFlyweight()->engineeringNotation() ? 'E' : 'G';
    showText(m_value.toKeptString(format, false, m_keptDigits));
    m_line->setCursorPosition(0);
    return false;
}

bool TUnitLineEdit::finishEntry() { return !holdsEntry() || takeText(); }

void TUnitLineEdit::field_EditingFinished() { takeText(); }

bool TUnitLineEdit::takeText()
{
    // Only what the user typed is read: the text the field shows is never taken back as a value
    // (a value computed by the program is shown with fewer digits than it holds).
    if (!holdsEntry())
        return true;
    m_pending = false;  // told or taken once
    const QString text = m_line->text();
    if (!typedTaken(text))
        return false;
    bool ok = false;
    const double v = entryLocale().toDouble(text, &ok);
    // A typed number the value does not hold yet is a change, however few digits differ.
    kavro::Unit typed = m_value;
    typed.setValueInUnit(v);
    const bool differs = ok && v != m_value.valueInUnit() && typed.value() != m_value.value();
    display(text.contains('e', Qt::CaseInsensitive), differs, ok ? v : m_value.valueInUnit());
    return true;
}

void TUnitLineEdit::field_ManuallyEdited(const QString&) { m_edited = m_pending = true; }

void TUnitLineEdit::unitChangeDetected(int)
{
    const QString chosen = m_combo->currentText();
    if (chosen == m_value.unit())
        return;
    m_value.setUnit(chosen);
    if (holdsEntry() && typedTaken(m_line->text())) {
        // A number typed before the unit was chosen is taken in the chosen unit.
        m_pending = false;
        m_shown = m_line->text();  // taken as it stands
        bool ok = false;
        const double v = entryLocale().toDouble(m_line->text(), &ok);
        m_value.setValueInUnit(ok ? v : m_value.valueInUnit());
        emit valueChanged(m_value.value());
        return;
    }
    m_pending = false;  // a refused number was told and is gone
    const bool wasBlocked = signalsBlocked();
    blockSignals(true);
    display(false, false, m_value.valueInUnit());
    blockSignals(wasBlocked);
}

bool TUnitLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_line || watched == m_combo)) {
        QWidget* focus = QApplication::focusWidget();
        const bool focusStays = focus == m_line || focus == m_combo || focus == this;
        const bool popupOpen = watched == m_combo && m_combo->view() && m_combo->view()->isVisible();
        if (!focusStays && !popupOpen) {
            // What was typed is taken (or refused) before the view reads the value: the focus
            // leaves for another row or widget before the line's own editingFinished follows.
            if (holdsEntry())
                field_EditingFinished();
            m_edited = false;
            emit lostFocus();
            QApplication::sendEvent(this, event);
        }
    }
    return false;
}

// ---- TRealLineEdit ---------------------------------------------------------------------------------

TRealLineEdit::TRealLineEdit(QWidget* parent) : TNumberLineEdit(parent)
{
    m_line = buildLineForm(this, "TRealLineEditClass");
    connect(m_line, &QLineEdit::editingFinished, this, &TRealLineEdit::field_EditingFinished);
    connect(m_line, &QLineEdit::textEdited, this, &TRealLineEdit::field_ManuallyEdited);
}

TRealLineEdit::~TRealLineEdit()
{
    detachChildren(this, {m_line});
    emit closing(m_index);
}

kavro::Real TRealLineEdit::real()
{
    if (holdsEntry())
        field_EditingFinished();
    return m_value;
}

void TRealLineEdit::setReal(const kavro::Real& value)
{
    m_value = value;
    const QSignalBlocker block(this);
    display(false, false, m_value.value());
}

void TRealLineEdit::setLimits(double minimum, double maximum, kavro::OpenEnds open)
{
    m_value.setLimits(minimum, maximum, open);
    m_value.setLimitsLocked(true);
}

void TRealLineEdit::display(bool forceExponent, bool forceSignal, double v)
{
    bool changed = false;
    // Out of range: ignored, not clamped. An end that is itself refused is refused only to what a
    // person types (finishEntry): a value the program shows may stand at it, as a clamp leaves it.
    if (m_value.minimum() <= v && v <= m_value.maximum()) {
        changed = v != m_value.value();
        m_value.setValue(v);
    }
    const char format = (forceExponent || realFlyweight()->engineeringNotation()) ? 'E' : 'G';
    showText(m_value.toKeptString(format, m_keptDigits));
    if (changed || forceSignal)
        emit valueChanged(kavro::Real(m_value.value()));
    m_pending = false;
    m_line->setCursorPosition(0);
}

bool TRealLineEdit::finishEntry() { return !holdsEntry() || takeText(); }

void TRealLineEdit::field_EditingFinished() { takeText(); }

bool TRealLineEdit::takeText()
{
    if (!holdsEntry())
        return true;  // as TUnitLineEdit's: the text shown is never read back
    const QString text = m_line->text();
    if (const QString refusal = entryRefusal(text, m_value, m_fieldName, m_keptDigits, m_takes); !refusal.isEmpty()) {
        refuse(refusal);
        display(false, false, m_value.value());
        return false;
    }
    emit taken();
    bool ok = false;
    const double v = entryLocale().toDouble(text, &ok);
    display(text.contains('e', Qt::CaseInsensitive), false, ok ? v : m_value.value());
    return true;
}

bool TRealLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    forwardFocusOut(this, watched, event, m_line);
    return false;
}

// ---- TIntegerLineEdit -------------------------------------------------------------------------------

TIntegerLineEdit::TIntegerLineEdit(QWidget* parent) : TNumberLineEdit(parent)
{
    m_line = buildLineForm(this, "TIntegerLineEditClass");
    setFocusPolicy(Qt::StrongFocus);
    connect(m_line, &QLineEdit::editingFinished, this, &TIntegerLineEdit::field_EditingFinished);
    connect(m_line, &QLineEdit::textEdited, this, &TIntegerLineEdit::field_ManuallyEdited);
}

TIntegerLineEdit::~TIntegerLineEdit()
{
    detachChildren(this, {m_line});
    emit closing(m_index);
}

kavro::Integer TIntegerLineEdit::integer()
{
    if (holdsEntry())
        field_EditingFinished();
    return m_value;
}

void TIntegerLineEdit::setInteger(const kavro::Integer& value)
{
    m_value = value;
    display(m_value.value(), false);
}

void TIntegerLineEdit::setLimits(int minimum, int maximum)
{
    m_value.setLimits(minimum, maximum);
    m_value.setLimitsLocked(true);
}

void TIntegerLineEdit::display(int v, bool forceSignal)
{
    bool changed = false;
    if (m_value.minimum() <= v && v <= m_value.maximum()) {
        changed = v != m_value.value();
        m_value.setValue(v);
    }
    showText(QString("%1").arg(m_value.value()));
    if (changed || forceSignal)
        emit valueChanged(m_value.value());
}

bool TIntegerLineEdit::finishEntry() { return !holdsEntry() || takeText(); }

void TIntegerLineEdit::field_EditingFinished() { takeText(); }

bool TIntegerLineEdit::takeText()
{
    if (!holdsEntry())
        return true;  // as TUnitLineEdit's: the text shown is never read back
    m_pending = false;
    const QString text = m_line->text();
    if (const QString refusal = entryRefusal(text, m_value, m_fieldName); !refusal.isEmpty()) {
        refuse(refusal);
        display(m_value.value(), false);
        return false;
    }
    emit taken();
    display(typedWholeNumber(text).value_or(m_value.value()), false);
    return true;
}

bool TIntegerLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    forwardFocusOut(this, watched, event, m_line);
    return false;
}

// ---- TItemLineEdit -----------------------------------------------------------------------------------

TItemLineEdit::TItemLineEdit(QWidget* parent) : QWidget(parent)
{
    kavro::registerMetaTypes();
    setObjectName("TItemLineEdit");
    setWindowTitle("TItemLineEdit");
    resize(400, 27);
    auto* box = new QHBoxLayout(this);
    box->setObjectName("hboxLayout");
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    m_combo = new QComboBox(this);
    m_combo->setObjectName("comboBox");
    m_combo->setEditable(false);
    box->addWidget(m_combo);
    setFocusProxy(m_combo);
    connect(m_combo, &QComboBox::currentTextChanged, this, &TItemLineEdit::field_EditingFinished);
    m_combo->installEventFilter(this);
}

TItemLineEdit::~TItemLineEdit()
{
    detachChildren(this, {m_combo});
    emit closing(m_index);
}

void TItemLineEdit::setItem(const kavro::Item& value)
{
    m_value = value;
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const QString& c : m_value.choices())
        m_combo->addItem(c, QVariant());
    m_combo->setCurrentIndex(m_combo->findText(m_value.currentQString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TItemLineEdit::field_EditingFinished(const QString& text)
{
    m_value.setCurrent(text.toLocal8Bit());
    emit valueChanged(text);
}

bool TItemLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    forwardFocusOut(this, watched, event, m_combo);
    return false;
}

}  // namespace zoral::widgets
