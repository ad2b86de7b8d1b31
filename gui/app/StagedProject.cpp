// StagedProject.cpp — the staged project of a save or a Save As: reserved, written, put in place,
// discarded; a replacement that was cut off completed from its record; a project file read under
// the project's lock.
#include "StagedProject.h"

#include "BoundedXml.h"
#include "LogCategories.h"
#include "ProjectFile.h"
#include "RegularFile.h"
#include "base/platform/atomic_file.h"
#include "base/platform/file_tree.h"
#include "base/platform/project_replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QtDebug>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zoral::app {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
QString decoded(const QByteArray& path) { return QFile::decodeName(path); }
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// What a Save As holds of its staged project from its reservation until it is in place or
// discarded: the staged project file (written through this descriptor) and its data folder, each
// locked, and the mode the file takes once in place. The locks tell a staged project being written
// (by this window or another) from one a killed Save As left, whose locks the system dropped.
struct Held {
    int file = -1, data = -1;
    mode_t mode = 0600;
    QString dataFolder;  // the staged data folder: beside the file (a Save As), in the data folder (a save)
};
std::map<QString, Held>& stagedLocks()
{
    static std::map<QString, Held> held;
    return held;
}
// Staged projects that a failed replacement could not rename back: their record names them, and
// only the mending at the next open may touch them.
std::set<QString>& keptForMending()
{
    static std::set<QString> kept;
    return kept;
}

void releaseStagedLocks(const QString& staged)
{
    const auto held = stagedLocks().find(cleanAbsolute(staged));
    if (held == stagedLocks().end())
        return;
    for (const int fd : {held->second.file, held->second.data})
        if (fd >= 0)
            ::close(fd);  // the locks go with the descriptors
    stagedLocks().erase(held);
}

// Calls visit with the path of each entry of the folder (not "." and "..") and what lstat says of
// it (false: it could not be looked at), until visit returns false; false when the folder cannot be
// read or visit stopped.
bool eachEntry(const QByteArray& folder, const std::function<bool(const QByteArray&, const struct stat*)>& visit)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    bool all = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + "/" + name;
        struct stat st {};
        if (!visit(path, ::lstat(path.constData(), &st) == 0 ? &st : nullptr)) {
            all = false;
            break;
        }
    }
    ::closedir(dir);
    return all;
}

// Whether everything below the folder (not followed through links) belongs to this process's user:
// what a staged data folder holds was copied there by the Save As that made it.
bool allOurs(const QByteArray& folder)
{
    return eachEntry(folder, [](const QByteArray& path, const struct stat* st) {
        return st && st->st_uid == ::geteuid() && (S_ISREG(st->st_mode) || (S_ISDIR(st->st_mode) && allOurs(path)));
    });
}

bool isEmptyFolder(const QByteArray& folder)
{
    return eachEntry(folder, [](const QByteArray&, const struct stat*) { return false; });
}

// Removes a staged project that a Save As killed half way left: the hidden file and its data
// folder, as the program's writers remove their own stale temporaries. Only what is provably such a
// leftover goes: a regular file of this user bearing the staging's mark, older than the moment
// between its making and its locking, that nobody holds locked, whose data folder (when there is
// one) is a folder of this user that nobody holds locked, holds nothing of anyone else's and bears
// the mark, or is empty (a Save As killed between making it and marking it). Anything else stays.
void removeIfStale(const QString& staged, const QString& stagedData)
{
    const QByteArray file = encoded(staged), data = encoded(stagedData);
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0 || !zoral::may_be_left_over(st))
        return;
    const int fileLock = zoral::lock_if_unheld(file.toStdString(), st);
    if (fileLock < 0)
        return;
    if (!zoral::bears_temporary_mark(fileLock, file.toStdString())) {
        ::close(fileLock);
        return;
    }
    int dataLock = -1;
    struct stat ds {};
    const bool hasData = ::lstat(data.constData(), &ds) == 0;
    const bool dataStale =
        !hasData ||
        (S_ISDIR(ds.st_mode) && ds.st_uid == ::geteuid() &&
         (dataLock = zoral::lock_if_unheld(data.toStdString(), ds, O_DIRECTORY)) >= 0 &&
         (zoral::bears_temporary_mark(dataLock, data.toStdString()) || isEmptyFolder(data)) && allOurs(data));
    if (dataStale) {
        if (hasData)  // nothing but this user's files and folders: removed level by level, no link followed
            zoral::remove_tree(data.toStdString());
        // The writer's own temporaries of the staged file, left by versions that wrote it by name.
        zoral::remove_stale_temporaries(file.toStdString());
        if ((!hasData || ::lstat(data.constData(), &ds) != 0) && zoral::still_names(file.toStdString(), st))
            ::unlink(file.constData());
    }
    if (dataLock >= 0)
        ::close(dataLock);
    ::close(fileLock);
}

// The staged projects of earlier Save As to target that were killed half way; none while a record of
// an unfinished replacement is there, which may name one of them (a file of the user's that only
// bears a record's name is none).
void removeStaleStagedProjects(const QString& target)
{
    if (zoral::has_replacement_record(encoded(cleanAbsolute(target)).toStdString()))
        return;
    for (const std::string& staged : zoral::temporaries_of(encoded(cleanAbsolute(target)).toStdString())) {
        const QString file = decoded(QByteArray::fromStdString(staged));
        // A save's staged object file waits in the data folder, a Save As's copy beside the file.
        const QString inData = stagedDataOf(target, file, false);
        removeIfStale(file, QFileInfo::exists(inData) ? inData : dataFolderOf(file));
    }
}

}  // namespace

QString stagedDataOf(const QString& target, const QString& staged, bool wholeCopy)
{
    const std::string suffix = encoded(QFileInfo(staged).fileName()).right(6).toStdString();
    return decoded(QByteArray::fromStdString(
        zoral::replacement_names(encoded(cleanAbsolute(target)).toStdString(), suffix,
                                 wholeCopy ? zoral::ReplacementKind::save_as : zoral::ReplacementKind::save)
            .staged_data));
}

namespace {

// The data folder of a staged project: the one its staging made, or the one beside its name.
QString stagedDataFolder(const QString& staged)
{
    const auto held = stagedLocks().find(cleanAbsolute(staged));
    return held != stagedLocks().end() ? held->second.dataFolder : dataFolderOf(staged);
}

}  // namespace

QString stagedObjectFile(const QString& staged) { return stagedDataFolder(staged) + "/" + zoral::kProjectObjectFile; }

QString replacementRecordOf(const QString& target)
{
    return decoded(
        QByteArray::fromStdString(zoral::replacement_record_of(encoded(cleanAbsolute(target)).toStdString())));
}

bool reserveStagedProject(const QString& target, QString& staged, QString& error, bool wholeCopy)
{
    removeStaleStagedProjects(target);
    std::string temporary;
    int fd = -1;
    // Made locked and marked as the program's own: a later Save As to the same name leaves a staged
    // project being written alone, and one that is not the staging's at all.
    if (const int err = zoral::create_marked_temporary(encoded(cleanAbsolute(target)).toStdString(), temporary, fd);
        err != 0) {
        error = systemReason(err);
        return false;
    }
    staged = decoded(QByteArray::fromStdString(temporary));
    // The project file gets the mode the file it replaces has, else the mode a new file gets; it is
    // given once the file is in place and its mark off (a mode without the owner's write permission
    // would keep the mark on).
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(encoded(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    // A data folder of that name would be a leftover of a save that was cut off: never ours to use.
    // The new one is made here, and locked, before anything is copied into it. A save's lies in the
    // project's data folder, so that its object file is renamed into place on the data folder's
    // own file system (which may be another disk than the project file's).
    const QString dataFolder = stagedDataOf(target, staged, wholeCopy);
    const QByteArray data = encoded(dataFolder);
    if (!wholeCopy)
        QDir().mkpath(dataFolderOf(cleanAbsolute(target)));
    if (::mkdir(data.constData(), 0777) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        error = systemReason(err);
        return false;
    }
    const int dataFd = ::open(data.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dataFd >= 0) {
        ::flock(dataFd, LOCK_EX | LOCK_NB);
        zoral::mark_temporary(dataFd, data.toStdString());
    }
    stagedLocks()[cleanAbsolute(staged)] = {fd, dataFd, mode, dataFolder};
    return true;
}

bool isHeldStagedProject(const QString& staged) { return stagedLocks().count(cleanAbsolute(staged)) != 0; }

bool writeStagedProjectFile(const QString& staged, const QByteArray& bytes, QString& error, int* errorCode)
{
    const auto held = stagedLocks().find(cleanAbsolute(staged));
    int err = held == stagedLocks().end() || held->second.file < 0 ? EBADF : 0;
    if (err == 0) {
        const int fd = held->second.file;
        if (::ftruncate(fd, 0) != 0)
            err = errno;
        for (qint64 done = 0; err == 0 && done < bytes.size();) {
            const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                       static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                err = n < 0 ? errno : EIO;
            else
                done += n;
        }
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
    }
    if (err != 0)
        error = QObject::tr("Cannot write file %1: %2").arg(staged, systemReason(err));
    if (errorCode)
        *errorCode = err;
    return err == 0;
}

bool putStagedProjectInPlace(const QString& staged, const QString& target, bool wholeCopy, QString& error)
{
    const QString key = cleanAbsolute(staged);
    const auto found = stagedLocks().find(key);
    const Held held = found != stagedLocks().end() ? found->second : Held{};
    const std::string suffix = encoded(QFileInfo(key).fileName()).right(6).toStdString();
    const zoral::ReplacementOutcome outcome = zoral::put_staged_project_in_place(
        encoded(cleanAbsolute(target)).toStdString(), suffix,
        wholeCopy ? zoral::ReplacementKind::save_as : zoral::ReplacementKind::save, held.mode);
    if (outcome.error == 0) {
        error = QString::fromLocal8Bit(outcome.message.c_str());  // what stayed, told beside the success
        releaseStagedLocks(staged);
        return true;
    }
    error = QString::fromLocal8Bit(outcome.message.c_str());
    if (outcome.record_kept) {
        // The record names the staged project: only the completion at the next open may touch it.
        keptForMending().insert(key);
        releaseStagedLocks(staged);
    }
    return false;
}

void discardStagedProject(const QString& staged)
{
    if (keptForMending().count(cleanAbsolute(staged)))
        return;
    // What the staging made and wrote: removed level by level without following a link.
    zoral::remove_tree(encoded(stagedDataFolder(staged)).toStdString());
    if (isHeldStagedProject(staged))
        ::unlink(encoded(staged).constData());
    releaseStagedLocks(staged);
}

InterruptedSave completeInterruptedSave(const QString& target)
{
    const zoral::InterruptedSaveOutcome outcome =
        zoral::complete_interrupted_save(encoded(cleanAbsolute(target)).toStdString());
    return {QString::fromLocal8Bit(outcome.message.c_str()), outcome.failed};
}

namespace {

int lockAs(const QString& target, zoral::ProjectAccess::Mode mode, zoral::ProjectAccess& access, QString& error)
{
    std::string why;
    const int err =
        access.acquire(encoded(cleanAbsolute(target)).toStdString(), mode, zoral::kProjectAccessWaitMs, why);
    error = QString::fromLocal8Bit(why.c_str());
    return err;
}

}  // namespace

int lockForReplacement(const QString& target, zoral::ProjectAccess& access, QString& error)
{
    return lockAs(target, zoral::ProjectAccess::Mode::replace, access, error);
}

int lockForReading(const QString& target, zoral::ProjectAccess& access, QString& error)
{
    return lockAs(target, zoral::ProjectAccess::Mode::read, access, error);
}

ProjectReading readProjectFile(const QString& file, qint64 maxBytes)
{
    ProjectReading reading;
    zoral::ProjectOpening opening = zoral::open_project_for_reading(encoded(cleanAbsolute(file)).toStdString());
    reading.message = QString::fromLocal8Bit(opening.message.c_str());
    reading.failed = opening.failed;
    reading.access = std::move(opening.access);
    if (opening.failed)
        return reading;
    if (opening.fd < 0) {
        reading.missing = opening.fault.error == ENOENT;
        if (!reading.missing)
            reading.reason = QString("not readable (%1)").arg(zoral::values::reasonText(opening.fault));
        return reading;
    }
    QFile in;
    if (!in.open(opening.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opening.fd);
        reading.reason = QString("not readable (%1)").arg(in.errorString());
        return reading;
    }
    if (const zoral::values::BoundedRead read = zoral::values::readBoundedFrom(in, maxBytes, reading.bytes); !read)
        reading.reason = read.reason;
    return reading;
}

}  // namespace zoral::app
