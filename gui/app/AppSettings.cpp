// AppSettings.cpp — normalisation at start, recent projects, default design frequency.
#include "AppSettings.h"

#include "AppInfo.h"
#include "ProjectFile.h"
#include "UserDialogs.h"

#include "BoundedXml.h"
#include "RegularFile.h"
#include "ValueLimits.h"
#include "base/platform/output_file.h"
#include "base/platform/text_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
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

namespace {

// The design frequency of the settings, in its unit, as the toolbar and the project file take it:
// the settings are text anyone may edit. A value not above 0 is a tenth of the unit; one past the
// design frequency's limit, or no number, is the default design frequency, 10 GHz. A value taken
// is the stored number itself, so that writing it back changes no digit.
double takenStoredFrequency(const QSettings& s)
{
    const double stored = s.value(key::freqLow).toDouble();
    kavro::Unit frequency = frequencyUnit(s.value(key::frequencyUnit).toString(), stored > 0 ? stored : 0.1);
    if (!std::isnan(stored) && frequency.value() <= values::kDesignFrequencyMaximumHz)
        return stored > 0 ? stored : 0.1;
    frequency.setValue(10e9);
    return frequency.valueInUnit();
}

}  // namespace

void normaliseSettings()
{
    QSettings s;
    s.setValue(key::markerSize, s.value(key::markerSize, 4.0).toDouble());
    s.setValue(key::snapDistance, s.value(key::snapDistance, 4.0).toDouble());
    s.setValue(key::lengthUnit, s.value(key::lengthUnit, "mm").toString());
    s.setValue(key::frequencyUnit, s.value(key::frequencyUnit, "GHz").toString());
    if (!s.contains(key::freqLow))
        s.setValue(key::freqLow, 10.0);
    s.setValue(key::freqLow, takenStoredFrequency(s));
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

QString guardSettingsFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString leaf = QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + ".conf";
    const QString file = config + "/" + leaf;
    const zoral::OutputLook look = zoral::look_at_output(QFile::encodeName(file).toStdString());
    if (look.place == zoral::OutputPlace::absent || look.place == zoral::OutputPlace::regular)
        return {};
    static QTemporaryDir session;  // for the rest of the run
    if (!session.isValid())
        return QObject::tr(
                   "The settings file %1 is no regular file, and no folder for this session's settings "
                   "could be made: the settings are neither read nor kept.")
            .arg(QDir::toNativeSeparators(file));
    QDir().mkpath(QFileInfo(session.filePath(leaf)).absolutePath());
    // What a link names is read (reading follows it safely); a FIFO or a device is never read.
    QByteArray bytes;
    const bool copied = S_ISLNK(look.mode) && readBoundedFile(file, kProjectFileMaxBytes, bytes);
    QString ignored;
    if (copied)
        zoral::values::writeWholeFile(session.filePath(leaf), bytes, ignored);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, session.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, session.path());
    const QString what = S_ISLNK(look.mode) ? QObject::tr("a symbolic link, which ZORAL does not write through")
                                            : QString::fromStdString(zoral::file_kind_text(look.mode));
    return QObject::tr(
               "The settings file %1 is %2. This session %3 and keeps its changes only until it ends; "
               "the file is left as it is.\nTo keep the settings, put a regular file in its place (%4).")
        .arg(
            QDir::toNativeSeparators(file), what,
            copied ? QObject::tr("starts from the settings it names") : QObject::tr("starts from the default settings"),
            S_ISLNK(look.mode) ? QObject::tr("the file it links to, or remove the link")
                               : QObject::tr("remove what stands there"));
}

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
    return frequencyUnit(s.value(key::frequencyUnit).toString(), takenStoredFrequency(s));
}

}  // namespace zoral::app
