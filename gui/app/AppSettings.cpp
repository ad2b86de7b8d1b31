// AppSettings.cpp — normalisation at start, recent projects, default design frequency.
#include "AppSettings.h"

#include "AppInfo.h"

#include <QFileInfo>
#include <QSettings>

namespace zoral::app {

QString key::automaticVersionCheck(const QString& application, const QString& version)
{
    return application + "/automaticVersionCheck_" + version;
}

QString key::latestVersionCheck() { return kApplicationName + "/latestVersionCheck_" + kProgramVersion; }

void normaliseSettings()
{
    QSettings s;
    s.setValue(key::markerSize, s.value(key::markerSize, 4.0).toDouble());
    s.setValue(key::snapDistance, s.value(key::snapDistance, 4.0).toDouble());
    s.setValue(key::lengthUnit, s.value(key::lengthUnit, "mm").toString());
    s.setValue(key::frequencyUnit, s.value(key::frequencyUnit, "GHz").toString());
    double low = s.value(key::freqLow, "10.0").toDouble();
    if (low <= 0)
        low = 0.1;
    s.setValue(key::freqLow, low);
}

QStringList addRecentFile(const QString& file)
{
    QSettings s;
    QStringList files = s.value(key::recentFileList).toStringList();
    const int size = s.value(key::recentSize, 5).toInt();
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > std::max(size, 0))
        files.removeLast();
    s.setValue(key::recentFileList, files);
    return files;
}

QStringList recentFiles(int limit)
{
    QSettings s;
    QStringList files = s.value(key::recentFileList).toStringList();
    const int n = std::max(0, std::min({static_cast<int>(files.size()), s.value(key::recentSize, 5).toInt(), limit}));
    return files.mid(0, n);
}

QString recentEntryText(int index, const QString& path)
{
    return QObject::tr("&%1 %2").arg(index + 1).arg(QFileInfo(path).fileName());
}

kavro::Unit frequencyUnit(const QString& unit, double valueInUnit)
{
    try {
        return kavro::Unit(unit, valueInUnit);
    } catch (const kavro::BadUnitError&) {
        return kavro::Unit("GHz", valueInUnit);
    }
}

kavro::Unit storedDesignFrequency()
{
    QSettings s;
    return frequencyUnit(s.value(key::frequencyUnit).toString(), s.value(key::freqLow).toDouble());
}

}  // namespace zoral::app
