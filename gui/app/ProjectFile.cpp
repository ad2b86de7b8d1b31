// ProjectFile.cpp — reading and writing the project file, the version gate, the data folder.
#include "ProjectFile.h"

#include "AppInfo.h"
#include "AppSettings.h"
#include "BoundedXml.h"
#include "NumberText.h"
#include "RegularFile.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ValueLimits.h"
#include "XmlText.h"
#include "base/platform/atomic_file.h"
#include "base/platform/output_file.h"
#include "base/platform/text_input.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zoral::values;

namespace zoral::app {

QMap<QString, QString> splitProjectSections(const QByteArray& bytes)
{
    QMap<QString, QString> sections;
    // The set-up document is read as it was written: runs of blanks and line breaks inside its
    // values (a run's comment) are the user's text. The short sections around it are single words.
    const QString text = QString::fromUtf8(bytes);
    const int length = text.size();
    int n = 0;
    while (n >= 0 && n < length) {
        const int b = text.indexOf('[', n);
        if (b < 0)
            break;
        const int c = text.indexOf(']', b);
        if (c < 0)
            break;
        const QString name = text.mid(b + 1, c - b - 1).simplified().toLower();
        n = name == "project setup" ? length : text.indexOf('[', c);
        const int end = n < 0 ? length : n;
        const QString section = text.mid(c + 1, end - c - 1);
        sections.insert(name, name == "project setup" ? section.trimmed() : section.simplified());
        if (name == "project setup")
            break;
    }
    return sections;
}

QByteArray projectFileBytes(const QString& kobName, const QDomDocument& setup)
{
    const QString head = QString("[Comment]\nProject comment\n") + QString("[KOB file]\n%1\n").arg(kobName) +
                         "[Auxiliary KOB files]\n" + "[KMD file]\n" + "[Default units]MHz m S/m 1\n" +
                         "[Project setup]\n";
    return head.toUtf8() + xmlText(setup, 1).toUtf8();
}

QDomDocument newSetupDocument()
{
    QDomDocument document("Project");
    document.appendChild(document.createElement("Project"));
    return document;
}

QDomDocument readSetupDocument(const QString& text, QString* error)
{
    QDomDocument document("Project");
    const BoundedRead read = readBoundedXml(document, text.toUtf8(), kProjectFileMaxBytes);
    if (!read && error && !text.trimmed().isEmpty())
        *error = read.reason;
    return document;
}

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isProjectRoot(const QDomElement& root)
{
    return !root.isNull() && root.tagName().compare("Project", Qt::CaseInsensitive) == 0;
}

}  // namespace

void writeProjectHeader(QDomDocument& document, const QString& application, const QString& version)
{
    QDomElement root = document.documentElement();
    if (!isProjectRoot(root))
        return;
    root.setAttribute("application", application);
    root.setAttribute("version", version);
}

void readProjectHeader(const QDomDocument& document, QString& application, QString& version)
{
    application.clear();
    version.clear();
    const QDomElement root = document.documentElement();
    if (!isProjectRoot(root))
        return;
    application = root.attribute("application");
    version = root.attribute("version");
}

void writeDesignFrequency(QDomDocument& document, const kavro::Unit& frequency)
{
    QDomElement root = document.documentElement();
    if (root.isNull())
        return;
    QDomElement element = root.firstChildElement("DesignFrequency");
    if (element.isNull())
        element = root.appendChild(document.createElement("DesignFrequency")).toElement();
    element.setAttribute("value", kavro::shortestValueText(frequency));
    element.setAttribute("unit", frequency.unit());
}

kavro::Unit readDesignFrequency(QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return storedDesignFrequency();
    QDomElement element = root.firstChildElement("DesignFrequency");
    if (element.isNull()) {
        writeDesignFrequency(document, storedDesignFrequency());
        element = root.firstChildElement("DesignFrequency");
    }
    return frequencyUnit(element.attribute("unit"), element.attribute("value").toDouble());
}

namespace {

// A value from outside as a message quotes it: at most 40 characters, a longer one cut with its
// length said.
QString quotedValue(const QString& value)
{
    constexpr int kShown = 40;
    if (value.size() <= kShown)
        return "\"" + value + "\"";
    return QObject::tr("\"%1...\" (%2 characters)").arg(value.left(kShown)).arg(value.size());
}

}  // namespace

QString designFrequencyRefusal(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    const QDomElement element = root.isNull() ? QDomElement() : root.firstChildElement("DesignFrequency");
    if (element.isNull())
        return {};
    const QString unit = element.attribute("unit"), text = element.attribute("value");
    // An empty unit reads as GHz; any other must be one of the frequency units.
    bool frequencyUnitText = unit.isEmpty();
    try {
        frequencyUnitText = frequencyUnitText || zoral::values::realFlyweight()->unitBaseType(unit) == "Hz";
    } catch (const kavro::BadUnitError&) {
    }
    if (!frequencyUnitText)
        return QObject::tr("element DesignFrequency has the unit %1, which is no frequency unit")
            .arg(quotedValue(unit));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        // A number too large for any frequency is told apart from text that is no number at all.
        // (from_chars: the same digits whatever the locale).
        const QByteArray latin = text.trimmed().toLatin1();
        double parsed = 0;
        const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), parsed);
        if (!latin.isEmpty() && end == latin.constData() + latin.size() && error == std::errc::result_out_of_range)
            return QObject::tr(
                       "element DesignFrequency has the value %1, which lies beyond the largest number "
                       "the program holds")
                .arg(quotedValue(text));
        return QObject::tr("element DesignFrequency has the value %1, which is not a number").arg(quotedValue(text));
    }
    if (!(value > 0))
        return QObject::tr("element DesignFrequency has the value %1, which is not a frequency above 0")
            .arg(quotedValue(text));
    const kavro::Unit frequency = frequencyUnit(unit, value);
    // The field clamps what it cannot hold to its largest value: such a number would be taken for
    // another one without a word. Its largest is the design frequency's one limit.
    kavro::Unit largest = frequency;
    largest.setValue(zoral::values::kDesignFrequencyMaximumHz);
    if (!(frequency.value() <= largest.value()))
        return QObject::tr(
                   "element DesignFrequency has the value %1, which lies beyond the largest frequency "
                   "the design frequency takes (%2 %3)")
            .arg(quotedValue(text), QString::number(largest.valueInUnit(), 'g', 6), frequency.unit());
    return {};
}

namespace {

qint64 modifiedNs(const struct stat& info) { return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec; }

}  // namespace

FileStamp stampOf(const QString& path, const QByteArray& bytes)
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = bytes.size();
    stamp.modifiedNs = modifiedNs(info);
    stamp.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return stamp;
}

FileStamp stampOf(const QString& path)
{
    QByteArray bytes;
    if (!readBoundedFile(path, kProjectFileMaxBytes * 8, bytes))
        return FileStamp{QFileInfo::exists(path), -1, 0, {}};  // no bytes to compare: any later look differs
    return stampOf(path, bytes);
}

bool changedSince(const QString& path, const FileStamp& stamp)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;  // gone: nothing of anyone's to keep
    if (!stamp.exists)
        return true;
    if (qint64(info.st_size) == stamp.size && modifiedNs(info) == stamp.modifiedNs)
        return false;
    const FileStamp now = stampOf(path);
    return now.size != stamp.size || now.hash != stamp.hash;
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split('.'), pb = b.split('.');
    for (int i = 0; i < std::min(pa.size(), pb.size()); ++i) {
        const int x = pa[i].toInt(), y = pb[i].toInt();  // a part that is not a number reads as 0
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString projectVersionQuestion(const QString& application, const QString& version)
{
    if (application.isEmpty() || version.isEmpty())
        return {};
    if (application.compare(kApplicationName, Qt::CaseInsensitive) != 0)
        return QObject::tr(
                   "The project was generated with another\napplication: %1\nPlease note that there may be "
                   "some changes\nin the resulting data and project files\nthat may not be backwards "
                   "compatible.")
            .arg(application);
    if (compareVersions(kProgramVersion, version) < 0)
        return QObject::tr(
                   "The project was generated with a newer\napplication version: %1\nThe current version "
                   "is: %2\n\nPlease note that there may be new features\nin the project files that cannot "
                   "be used\nin this version. Saving the project after\nopening it now may lead to the loss "
                   "of\nthese features for this project.")
            .arg(version, kProgramVersion);
    return {};
}

QMessageBox::StandardButton checkProjectVersion(QWidget* parent, const QString& application, const QString& version)
{
    const QString question = projectVersionQuestion(application, version);
    if (question.isEmpty())
        return QMessageBox::Open;
    return ask(parent, {QMessageBox::Information, "ZORAL", question, QMessageBox::Open | QMessageBox::Cancel,
                        QMessageBox::Cancel});
}

QString absoluteProjectPath(const QString& file)
{
    if (file.isEmpty() || file == kUntitled)
        return file;
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

QString dataFolderOf(const QString& projectFile) { return projectFile + "_data"; }

bool isSameOrBelow(const QString& folder, const QString& candidate)
{
    const QString a = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    return b.size() >= a.size() && b.startsWith(a, Qt::CaseInsensitive) && (b.size() == a.size() || b[a.size()] == '/');
}

bool isSameProjectFile(const QString& a, const QString& b)
{
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

namespace {

// One file through the program's file writer: a full disk or a cut copy leaves no half file behind,
// and the failure names the file and the system's reason.
bool copyFile(const QString& from, const QString& to, QString& error)
{
    QFile in;  // a fifo or a device put in the folder is refused unread, named with its kind
    if (const zoral::FileFault fault = zoral::values::openRegularFile(in, from); fault.error != 0) {
        error = QObject::tr("Cannot open file %1: %2").arg(from, zoral::values::reasonText(fault));
        return false;
    }
    zoral::AtomicFile out;
    std::string why;
    if (out.open(QFile::encodeName(to).toStdString(), why) != 0) {
        error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    for (QByteArray block = in.read(1 << 20); !block.isEmpty(); block = in.read(1 << 20))
        if (!out.write(std::string_view(block.constData(), static_cast<size_t>(block.size()))))
            break;
    if (in.error() != QFileDevice::NoError) {
        error = QObject::tr("Cannot read file %1: %2").arg(from, in.errorString());
        return false;  // out is abandoned: no half copy
    }
    if (out.commit(why) != 0) {
        error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    // The copy keeps the original's modification time: the saved plot windows name their data files
    // with the times they had, and a copy with new times would fail that check.
    struct stat source {};
    if (::stat(QFile::encodeName(from).constData(), &source) != 0) {
        error = QObject::tr("Cannot read file %1: %2").arg(from, systemReason(errno));
        return false;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) != 0) {
        error = QObject::tr("Cannot set the modification time of %1: %2").arg(to, systemReason(errno));
        return false;
    }
    return true;
}

}  // namespace

bool copyFolder(const QString& source, const QString& destination, QString& error)
{
    QDir to(destination);
    if (!to.exists() && !QDir().mkpath(destination)) {
        error = QObject::tr("Could not create destination directory \"%1\"").arg(to.absolutePath()) + "\n" +
                systemReason(errno);
        return false;
    }
    const QDir from(source);
    for (const QFileInfo& f :
         from.entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::Hidden, QDir::Name))
        if (!copyFile(f.absoluteFilePath(), to.filePath(f.fileName()), error)) {
            // A project copy without its objects or results is no copy: say which file failed.
            error =
                QObject::tr("Could not copy \"%1\" to \"%2\"").arg(f.absoluteFilePath(), to.filePath(f.fileName())) +
                "\n" + error;
            return false;
        }
    for (const QFileInfo& d : from.entryInfoList(
             QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!copyFolder(d.absoluteFilePath(), to.filePath(d.fileName()), error))
            return false;
    return true;
}

bool copyDataFolder(QWidget* parent, const QString& source, const QString& destination)
{
    QString error;
    if (copyFolder(source, destination, error))
        return true;
    ask(parent, {QMessageBox::Warning, QObject::tr("Save as"), error, QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

bool removeDataFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Writable | QDir::Hidden | QDir::System))
        if (!QFile::remove(f.absoluteFilePath()))
            return false;
    for (const QFileInfo& d : dir.entryInfoList(
             QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!removeDataFolder(d.absoluteFilePath()))
            return false;
    const QString name = dir.dirName();
    if (dir.cdUp())
        dir.rmdir(name);
    return true;
}

QString projectFileRefusal(const QString& path)
{
    const std::string name = QFile::encodeName(path).toStdString();
    const zoral::OutputLook look = zoral::look_at_output(name);
    // Only what stands at the name is refused here; a name that cannot be looked at (a folder on
    // its way that is a file, one that cannot be searched) is told by the save, which names it.
    if (look.mode == 0 || look.place == zoral::OutputPlace::regular)
        return {};
    // A FIFO or a device takes the bytes but cannot give the project back when it is opened again.
    const zoral::FileFault fault =
        look.place == zoral::OutputPlace::in_place
            ? zoral::FileFault{EINVAL, zoral::file_kind_text(look.mode) + ", not a regular file"}
            : look.fault;
    return QString::fromLocal8Bit(zoral::output_open_refusal(name, fault).c_str());
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString& error, int* errorCode)
{
    if (errorCode)
        *errorCode = 0;
    // Written by name, a staged project file would be a new file taking its name: the lock and the
    // mark would stay on the one it replaced.
    if (isHeldStagedProject(path))
        return writeStagedProjectFile(path, bytes, error, errorCode);
    return zoral::values::writeWholeFile(path, bytes, error);
}

}  // namespace zoral::app
