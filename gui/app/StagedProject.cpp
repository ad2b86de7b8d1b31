// StagedProject.cpp — the staged project of a Save As: reserved, written, put in place, discarded,
// and a replacement that was cut off completed from its record.
#include "StagedProject.h"

#include "LogCategories.h"
#include "ProjectFile.h"
#include "base/platform/atomic_file.h"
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
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// What a Save As holds of its staged project from its reservation until it is in place or
// discarded: the staged project file (written through this descriptor) and its data folder, each
// locked, and the mode the file takes once in place. The locks tell a staged project being written
// (by this window or another) from one a killed Save As left, whose locks the system dropped.
struct Held {
    int file = -1, data = -1;
    mode_t mode = 0600;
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
void removeIfStale(const QString& staged)
{
    const QByteArray file = encoded(staged), data = encoded(dataFolderOf(staged));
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
        if (hasData)  // nothing but this user's files and folders, no link: as a discard removes it
            QDir(dataFolderOf(staged)).removeRecursively();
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
    if (!zoral::program_replacement_record(encoded(cleanAbsolute(target)).toStdString()).empty())
        return;
    for (const std::string& staged : zoral::temporaries_of(encoded(cleanAbsolute(target)).toStdString()))
        removeIfStale(decoded(QByteArray::fromStdString(staged)));
}

}  // namespace

QString replacementRecordOf(const QString& target)
{
    return decoded(
        QByteArray::fromStdString(zoral::replacement_record_of(encoded(cleanAbsolute(target)).toStdString())));
}

bool reserveStagedProject(const QString& target, QString& staged, QString& error)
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
    // The new one is made here, and locked, before anything is copied into it.
    const QByteArray data = encoded(dataFolderOf(staged));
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
    stagedLocks()[cleanAbsolute(staged)] = {fd, dataFd, mode};
    return true;
}

bool isHeldStagedProject(const QString& staged) { return stagedLocks().count(cleanAbsolute(staged)) != 0; }

bool writeStagedProjectFile(const QString& staged, const QByteArray& bytes, QString& error)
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
    return err == 0;
}

bool putStagedProjectInPlace(const QString& staged, const QString& target, QString& error)
{
    const QString data = dataFolderOf(target), stagedData = dataFolderOf(staged);
    const QFileInfo dataInfo(data);
    const bool earlierThere = dataInfo.exists() || dataInfo.isSymLink();
    if (earlierThere && !dataInfo.isDir()) {
        error = QObject::tr("Cannot replace %1: %2").arg(data, systemReason(ENOTDIR));
        return false;
    }
    const QString key = cleanAbsolute(staged);
    const auto found = stagedLocks().find(key);
    const Held held = found != stagedLocks().end() ? found->second : Held{};
    zoral::ReplacementRecord record;
    record.suffix = encoded(QFileInfo(key).fileName()).right(6).toStdString();
    const std::string absolute = encoded(cleanAbsolute(target)).toStdString();
    const zoral::ReplacementNames n = zoral::replacement_names(absolute, record.suffix);
    record.file = zoral::identity_of(n.staged);
    record.data = zoral::identity_of(n.staged_data);
    record.earlier = earlierThere ? zoral::identity_of(n.data) : zoral::FileIdentity{};
    // What they hold, too: a copy of the folder made while the record is there finds them by it.
    record.file_sum = zoral::content_sum(n.staged);
    record.data_sum = zoral::content_sum(n.staged_data);
    record.earlier_sum = earlierThere ? zoral::content_sum(n.data) : 0;
    record.mode = held.mode;
    if (!record.file.present || !record.data.present) {
        error = QObject::tr("Cannot replace %1: %2").arg(target, systemReason(ENOENT));
        return false;
    }
    // The record first: from here on a kill at any step leaves what the next open completes. A file
    // of the user's under the record's name is not one: the record then takes the other name.
    std::string recordPath = zoral::replacement_record_of(absolute);
    int recordFd = -1;
    int err = zoral::create_marked_file(recordPath, zoral::replacement_record_text(record), recordFd);
    if (err == EEXIST && zoral::program_replacement_record(absolute) != recordPath) {
        recordPath = zoral::replacement_record_beside(absolute, record.suffix);
        err = zoral::create_marked_file(recordPath, zoral::replacement_record_text(record), recordFd);
    }
    if (err != 0) {
        const QString shownRecord = shown(decoded(QByteArray::fromStdString(recordPath)));
        error = QObject::tr("Cannot replace %1: %2")
                    .arg(target, err == EEXIST
                                     ? QObject::tr("the record %1 of another Save As to it is there").arg(shownRecord)
                                     : systemReason(err));
        return false;
    }
    const auto dropRecord = [&] {
        ::unlink(recordPath.c_str());
        ::close(recordFd);
    };
    // The record covers the staged file and folder: their marks go before they take the target's
    // names, so that neither carries one there, and the file's mode is given once its mark is off. A
    // mode that cannot be given would stay on every later save of the project: the save stops here.
    if (held.file >= 0) {
        zoral::unmark_temporary(held.file);
        if (::fchmod(held.file, held.mode) != 0) {
            const int modeErr = errno;
            dropRecord();
            error = QObject::tr("Cannot set the mode of %1: %2").arg(target, systemReason(modeErr));
            return false;
        }
    }
    if (held.data >= 0)
        zoral::unmark_temporary(held.data);
    std::string earlierNow;
    bool stranded = false;
    if (const int err = zoral::put_data_in_place(n, earlierThere, earlierNow, stranded); err != 0) {
        error = QObject::tr("Cannot rename %1 to %2: %3").arg(stagedData, data, systemReason(err));
        if (stranded) {
            // The earlier data folder waits under the aside's name: the record names it, and the
            // next open puts the project together from it.
            ::close(recordFd);
            keptForMending().insert(key);
            releaseStagedLocks(staged);
        } else {
            dropRecord();
        }
        return false;
    }
    if (::rename(n.staged.c_str(), n.target.c_str()) != 0) {
        const int err = errno;
        error = QObject::tr("Cannot rename %1 to %2: %3").arg(staged, target, systemReason(err));
        if (zoral::take_data_back(n, earlierNow)) {
            dropRecord();
        } else {
            // The record stays, and the next open completes the replacement; nothing here may be
            // discarded before then.
            ::close(recordFd);
            keptForMending().insert(key);
            releaseStagedLocks(staged);
        }
        return false;
    }
    zoral::sync_folder(n.folder);
    releaseStagedLocks(staged);
    if (!earlierNow.empty() && !zoral::remove_earlier_data(earlierNow))
        qCDebug(logApp).noquote() << "Could not remove the earlier data folder kept as"
                                  << decoded(QByteArray::fromStdString(earlierNow));
    zoral::sync_folder(n.folder);
    dropRecord();
    return true;
}

void discardStagedProject(const QString& staged)
{
    if (keptForMending().count(cleanAbsolute(staged)))
        return;
    QDir(dataFolderOf(staged)).removeRecursively();
    QFile::remove(staged);
    releaseStagedLocks(staged);
}

InterruptedSave completeInterruptedSave(const QString& target)
{
    const zoral::InterruptedSaveOutcome outcome =
        zoral::complete_interrupted_save(encoded(cleanAbsolute(target)).toStdString());
    return {QString::fromLocal8Bit(outcome.message.c_str()), outcome.failed};
}

}  // namespace zoral::app
