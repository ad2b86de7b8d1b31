// FieldGuard.cpp — the check of a finished entry against the field's range, before the field sees it.
#include "FieldGuard.h"

#include "ValueLineEdits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

using namespace zoral::values;

namespace zoral::widgets {

bool ValueRange::contains(double v) const
{
    if (!std::isfinite(v))
        return false;
    const bool aboveLower = lowerOpen ? v > lower : v >= lower;
    const bool belowUpper = upperOpen ? v < upper : v <= upper;
    return aboveLower && belowUpper;
}

QString rangeText(const ValueRange& range, const std::function<QString(double)>& shown)
{
    const bool lowerBound = range.lower > -kavro::kRealMax || range.lowerOpen;
    const bool upperBound = range.upper < kavro::kRealMax || range.upperOpen;
    const QString low = shown(range.lower), high = shown(range.upper);
    if (lowerBound && upperBound) {
        if (!range.lowerOpen && !range.upperOpen)
            return QObject::tr("from %1 to %2").arg(low, high);
        return QObject::tr("%1 and %2")
            .arg(range.lowerOpen ? QObject::tr("above %1").arg(low) : QObject::tr("at least %1").arg(low),
                 range.upperOpen ? QObject::tr("below %1").arg(high) : QObject::tr("at most %1").arg(high));
    }
    if (lowerBound)
        return range.lowerOpen ? QObject::tr("above %1").arg(low) : QObject::tr("at least %1").arg(low);
    if (upperBound)
        return range.upperOpen ? QObject::tr("below %1").arg(high) : QObject::tr("at most %1").arg(high);
    return QObject::tr("a number");
}

FieldGuard::FieldGuard(TUnitLineEdit* field, const QString& name, const ValueRange& range)
    : FieldGuard(field, field->lineEdit(), Kind::Unit, name, range)
{
}

FieldGuard::FieldGuard(TRealLineEdit* field, const QString& name, const ValueRange& range)
    : FieldGuard(field, field->lineEdit(), Kind::Real, name, range)
{
}

FieldGuard::FieldGuard(TIntegerLineEdit* field, const QString& name, const ValueRange& range)
    : FieldGuard(field, field->lineEdit(), Kind::Integer, name, range)
{
}

FieldGuard::FieldGuard(QSpinBox* field, const QString& name)
    : FieldGuard(field, field->findChild<QLineEdit*>(), Kind::Spin, name, {})
{
}

FieldGuard::FieldGuard(QDoubleSpinBox* field, const QString& name)
    : FieldGuard(field, field->findChild<QLineEdit*>(), Kind::Spin, name, {})
{
}

FieldGuard::FieldGuard(QWidget* field, QLineEdit* line, Kind kind, const QString& name, const ValueRange& range)
    : QObject(field), m_field(field), m_line(line), m_kind(kind), m_name(name), m_range(range)
{
    setObjectName("fieldGuard");
    // Installed after the field's own filter, so it sees the key and the focus change first. A
    // spin box takes the keys and the focus itself and hands the keys to its line.
    (kind == Kind::Spin ? static_cast<QObject*>(field) : m_line)->installEventFilter(this);
    connect(m_line, &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

void FieldGuard::spinRange()
{
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        m_range = ValueRange::closed(spin->minimum(), spin->maximum());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        m_range = ValueRange::closed(spin->minimum(), spin->maximum());
}

QString FieldGuard::text() const
{
    // A spin box's prefix and suffix are no part of the number.
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        return spin->cleanText();
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        return spin->cleanText();
    return m_line->text();
}

void FieldGuard::restore()
{
    if (auto* spin = qobject_cast<QSpinBox*>(m_field))
        spin->setValue(spin->value());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        spin->setValue(spin->value());
    m_line->setText(m_shownText);
}

QString FieldGuard::unitText() const
{
    return m_kind == Kind::Unit ? static_cast<TUnitLineEdit*>(m_field)->comboBox()->currentText() : QString();
}

QString FieldGuard::shown(double base) const
{
    // Whole numbers as whole numbers, in full.
    if (m_kind == Kind::Integer || qobject_cast<QSpinBox*>(m_field))
        return QString::number(static_cast<long long>(base));
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_field))
        return QLocale::system().toString(base, 'f', spin->decimals()) + spin->suffix();
    const QString unit = unitText();
    const double v = unit.isEmpty() ? base : unitFlyweight()->convertValueToUnit(base, unit);
    const QString number = QLocale::system().toString(v, 'g', 6);
    return unit.isEmpty() ? number : number + " " + unit;
}

QString FieldGuard::limitsText() const
{
    return rangeText(m_range, [this](double base) { return shown(base); });
}

QString FieldGuard::refusalOf(const QString& typed) const
{
    const QString text = typed.trimmed();
    const QString unit = unitText();
    const QString keptText = m_shownText.trimmed();
    const QString kept = keptText.isEmpty() ? QObject::tr("no value")
                         : unit.isEmpty()   ? keptText
                                            : keptText + " " + unit;
    const QString tail = QObject::tr("It must be %1; the field keeps %2.").arg(limitsText(), kept);
    bool ok = false;
    double v = 0;
    if (m_kind == Kind::Integer || qobject_cast<QSpinBox*>(m_field)) {
        v = text.toInt(&ok, 10);
        if (!ok) {
            if (text.isEmpty())
                return QObject::tr("%1: an empty entry is not a number. %2").arg(m_name, tail);
            return QObject::tr("%1: \"%2\" is not a whole number. %3").arg(m_name, typed, tail);
        }
    } else {
        v = QLocale::system().toDouble(text, &ok);
        if (!ok) {
            if (text.isEmpty())
                return QObject::tr("%1: an empty entry is not a number. %2").arg(m_name, tail);
            return QObject::tr("%1: \"%2\" is not a number. %3").arg(m_name, typed, tail);
        }
    }
    const double base = unit.isEmpty() ? v : unitFlyweight()->convertValueFromUnit(v, unit);
    if (m_range.contains(base))
        return {};
    const QString asked = unit.isEmpty() ? text : text + " " + unit;
    return QObject::tr("%1: %2 is not taken. %3").arg(m_name, asked, tail);
}

bool FieldGuard::confirm()
{
    if (!m_typed)
        return true;
    if (m_kind == Kind::Spin)
        spinRange();
    const QString refusal = refusalOf(text());
    if (refusal.isEmpty()) {
        emit taken();
        return true;
    }
    // The spin box puts its own value back; its text then shows what it kept.
    restore();
    m_typed = false;
    emit refused(refusal);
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
        m_shownText = m_line->text();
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
            m_shownText = m_line->text();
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
