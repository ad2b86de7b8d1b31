// AppSettings.cpp — normalisation at start, recent projects, default design frequency.
#include "AppSettings.h"

#include "AppInfo.h"
#include "ProjectFile.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace zoral::values;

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

namespace {

// The store says only that it could not write. A probe beside the file, as large as the file and
// synced, gets the system's reason (a full disk, a read-only folder) without touching the file.
QString writeFailureReason(const QString& file)
{
    const QFileInfo info(file);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const std::string block(static_cast<size_t>(std::max<qint64>(info.size(), 1) + 4096), '\n');
    int failure = 0;
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0)
        failure = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(pattern.constData());
    return failure != 0 ? QString::fromLocal8Bit(std::strerror(failure)) : QObject::tr("access denied");
}

}  // namespace

bool syncSettings(QString& error)
{
    QSettings s;
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    error = QObject::tr("Cannot write file %1: %2").arg(s.fileName(), writeFailureReason(s.fileName()));
    return false;
}

bool saveSettings(QWidget* parent)
{
    static bool told = false;
    QString error;
    if (syncSettings(error)) {
        told = false;
        return true;
    }
    if (!told)
        ask(parent, {QMessageBox::Warning, "ZORAL", QObject::tr("The settings could not be saved.") + "\n" + error,
                     QMessageBox::Ok, QMessageBox::Ok});
    told = true;
    return false;
}

QStringList addRecentFile(const QString& given)
{
    // The list is used from any working folder: a relative name would name another file there.
    const QString file = absoluteProjectPath(given);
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

QString recentEntryText(int index, const QString& path, const QStringList& entries)
{
    // An ampersand of the name is shown, not taken for the entry's shortcut letter.
    const auto shown = [](QString text) { return text.replace('&', "&&"); };
    const QString name = QFileInfo(path).fileName();
    const bool shared = std::any_of(entries.begin(), entries.end(), [&](const QString& other) {
        return other != path && QFileInfo(other).fileName() == name;
    });
    const QString text = QObject::tr("&%1 %2").arg(index + 1).arg(shown(name));
    // Projects of the same name in different folders are told apart by their folder.
    return shared ? text + " (" + shown(QDir::toNativeSeparators(QFileInfo(path).absolutePath())) + ")" : text;
}

QString recentEntryToolTip(const QString& path) { return QDir::toNativeSeparators(path); }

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
