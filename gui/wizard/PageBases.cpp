// PageBases.cpp — the page bases and the wizard's settings.
#include "PageBases.h"

#include "Wizard.h"

#include <QFile>
#include <QLocale>
#include <QSettings>

using namespace zoral::values;

namespace zoral::wizard {

TPageBase::TPageBase(QWidget* parent) : QWidget(parent), m_wizard(parent) {}

// Uses the pointer from construction because a layout may give the page another parent later; the
// cast yields null when that widget is no Wizard.
Wizard* TPageBase::wizard() const { return qobject_cast<Wizard*>(m_wizard); }

// Falls back to the "What's this" text when no file is named or the file is missing or cannot be
// opened.
QString TPageBase::description()
{
    if (!descriptionFile.isEmpty()) {
        QFile file(descriptionFile);
        if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString::fromUtf8(file.readAll());
    }
    return whatsThis();
}

void TPageBase::reportPage()
{
    emit titleHasChanged(title());
    emit illustrationHasChanged(illustration());
    emit descriptionHasChanged(description());
}

TPageGeometry::TPageGeometry(QWidget* parent) : TPageBase(parent) {}

namespace {
QString setting(const char* key, const char* fallback) { return QSettings().value(key, fallback).toString(); }

// A unit from the settings, or the fallback when the stored text names no unit of the series.
QString unitSetting(const char* key, const char* fallback)
{
    const QString unit = setting(key, fallback);
    try {
        // A valid unit of another kind is refused too: "GHz" stored as the length unit has no "mm"
        // among its available units, so "mm" is returned.
        if (kavro::Unit(unit, 0).availableUnits().contains(fallback))
            return unit;
    } catch (const kavro::BadUnitError&) {
    }
    return fallback;
}
}  // namespace

QString defaultLengthUnit()
{
    // The first call fixes the unit, so it must come after the application has set the names
    // QSettings finds its store by.
    static const QString unit = unitSetting("Model/defaultlengthunit", "mm");
    return unit;
}

QString defaultFrequencyUnit()
{
    static const QString unit = unitSetting("Model/defaultfrequencyunit", "GHz");
    return unit;
}

int significantDigits()
{
    static const int digits = [] {
        bool ok = false;
        const int n = setting("Model/wizardSignificantDigits", "5").toInt(&ok);
        // Accepts 3 to 16: a stored "16" is kept, while "17", "2" or a text that is no integer
        // gives 5.
        return ok && n > 2 && n < 17 ? n : 5;
    }();
    return digits;
}

QString unitText(const kavro::Unit& value) { return value.toStringWithDigits(0, true); }

kavro::Unit lengthValue(double metres, const QString& unit)
{
    kavro::Unit u(unit, 0);
    u.setValue(metres);
    return u;
}

}  // namespace zoral::wizard
