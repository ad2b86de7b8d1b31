// StagedProject.cpp — the staged project of a Save As: reserved, written, put in place, discarded,
// and a replacement that was cut off completed from its record.
#include "StagedProject.h"

#include "LogCategories.h"
#include "ProjectFile.h"
#include "base/platform/atomic_file.h"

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
// an unfinished replacement is there, which may name one of them.
void removeStaleStagedProjects(const QString& target)
{
    struct stat st {};
    if (::lstat(encoded(replacementRecordOf(target)).constData(), &st) == 0)
        return;
    for (const std::string& staged : zoral::temporaries_of(encoded(cleanAbsolute(target)).toStdString()))
        removeIfStale(decoded(QByteArray::fromStdString(staged)));
}

// Which file or folder a name held (lstat, not followed through a link).
struct Identity {
    bool present = false;
    quint64 device = 0, inode = 0;
};
Identity identityOf(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {true, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}
bool holds(const QByteArray& path, const Identity& what)
{
    const Identity now = identityOf(path);
    return what.present && now.present && now.device == what.device && now.inode == what.inode;
}

constexpr const char* kRecordFirstLine = "ZORAL project replacement";
constexpr qint64 kRecordMaxBytes = 4096;

// The record of a replacement under way: the staged project's six characters (its file is
// ".<target>.zoral-tmp-<suffix>", its data folder that and "_data"), the file's and the data
// folder's identities, the target's earlier data folder's (or none), and the mode the file takes.
struct Record {
    QByteArray suffix;
    Identity file, data, earlier;
    mode_t mode = 0600;
};

QByteArray recordText(const Record& r)
{
    const auto identity = [](const Identity& i) {
        return i.present ? QByteArray::number(i.device) + " " + QByteArray::number(i.inode) : QByteArray("none");
    };
    return QByteArray(kRecordFirstLine) + "\nstaged " + r.suffix + "\nfile " + identity(r.file) + "\ndata " +
           identity(r.data) + "\nearlier " + identity(r.earlier) + "\nmode " + QByteArray::number(r.mode, 8) +
           "\nend\n";
}

// The record read back; nothing when it is not whole (cut off while it was written) or not one.
std::optional<Record> parseRecord(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() != 8 || lines[0] != kRecordFirstLine || lines[6] != "end" || !lines[7].isEmpty())
        return std::nullopt;
    Record r;
    const auto field = [&](int index, const char* key) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(key) + " ";
        if (!lines[index].startsWith(prefix))
            return std::nullopt;
        return lines[index].mid(prefix.size());
    };
    const auto identity = [](const QByteArray& text) -> std::optional<Identity> {
        if (text == "none")
            return Identity{};
        const QList<QByteArray> parts = text.split(' ');
        bool deviceOk = false, inodeOk = false;
        if (parts.size() != 2)
            return std::nullopt;
        const Identity i{true, parts[0].toULongLong(&deviceOk), parts[1].toULongLong(&inodeOk)};
        return deviceOk && inodeOk ? std::optional<Identity>(i) : std::nullopt;
    };
    const auto suffix = field(1, "staged");
    const auto file = field(2, "file"), data = field(3, "data"), earlier = field(4, "earlier"), mode = field(5, "mode");
    if (!suffix || !zoral::is_temporary_suffix(suffix->toStdString()) || !file || !data || !earlier || !mode)
        return std::nullopt;
    const auto f = identity(*file), d = identity(*data), e = identity(*earlier);
    bool modeOk = false;
    const uint m = mode->toUInt(&modeOk, 8);
    if (!f || !f->present || !d || !d->present || !e || !modeOk || m > 07777)
        return std::nullopt;
    r.suffix = *suffix;
    r.file = *f;
    r.data = *d;
    r.earlier = *e;
    r.mode = static_cast<mode_t>(m);
    return r;
}

// The names a replacement of target works with.
struct Names {
    QByteArray target, data, staged, stagedData, aside, record, folder;
};
Names namesOf(const QString& target, const QByteArray& suffix)
{
    Names n;
    const QString absolute = cleanAbsolute(target);
    n.target = encoded(absolute);
    n.data = encoded(dataFolderOf(absolute));
    n.staged = QByteArray::fromStdString(zoral::temporary_stem(n.target.toStdString())) + suffix;
    n.stagedData = encoded(dataFolderOf(decoded(n.staged)));
    // Where the earlier data folder waits when the file system cannot exchange two names in one step.
    n.aside = n.staged + "_earlier";
    n.record = encoded(replacementRecordOf(absolute));
    n.folder = encoded(QFileInfo(absolute).absolutePath());
    return n;
}

// rename(2) that never replaces what is at `to`: 0 or an errno value.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Puts the staged data folder at the target's data folder's name: into a free name, or exchanged in
// one step with the earlier folder there (which then has the staged folder's name), or, where the
// file system cannot exchange, after the earlier one was renamed aside. 0 with the earlier folder's
// name now in earlierNow (empty when there was none), or an errno value with everything as it was.
int putDataInPlace(const Names& n, bool earlierThere, QByteArray& earlierNow)
{
    earlierNow.clear();
    if (!earlierThere)
        return renameNoReplace(n.stagedData, n.data);
    if (::renameat2(AT_FDCWD, n.stagedData.constData(), AT_FDCWD, n.data.constData(), RENAME_EXCHANGE) == 0) {
        earlierNow = n.stagedData;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (const int err = renameNoReplace(n.data, n.aside); err != 0)
        return err;
    if (const int err = renameNoReplace(n.stagedData, n.data); err != 0) {
        renameNoReplace(n.aside, n.data);
        return err;
    }
    earlierNow = n.aside;
    return 0;
}

// Undoes putDataInPlace; false when a rename failed.
bool takeDataBack(const Names& n, const QByteArray& earlierNow)
{
    if (earlierNow == n.stagedData)
        return ::renameat2(AT_FDCWD, n.stagedData.constData(), AT_FDCWD, n.data.constData(), RENAME_EXCHANGE) == 0;
    if (renameNoReplace(n.data, n.stagedData) != 0)
        return false;
    return earlierNow.isEmpty() || renameNoReplace(n.aside, n.data) == 0;
}

// The earlier data folder of a replaced project: a link goes as a link (the folder it names is not
// this project's to delete), a folder with what it holds.
void removeEarlierData(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return;
    const bool removed =
        S_ISLNK(st.st_mode) ? ::unlink(path.constData()) == 0 : QDir(decoded(path)).removeRecursively();
    if (!removed)
        qCDebug(logApp).noquote() << "Could not remove the earlier data folder kept as" << decoded(path);
}

// Takes the staging's mark off what now stands in the target's place, and gives the file its mode.
void settlePlaced(const Names& n, mode_t mode)
{
    if (const int fd = ::open(n.target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        zoral::unmark_temporary(fd);
        ::fchmod(fd, mode);
        ::close(fd);
    }
    if (const int fd = ::open(n.data.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        zoral::unmark_temporary(fd);
        ::close(fd);
    }
}

}  // namespace

QString replacementRecordOf(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + "/." + info.fileName() + ".zoral-journal";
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
    Record record;
    record.suffix = encoded(QFileInfo(key).fileName()).right(6);
    const Names n = namesOf(target, record.suffix);
    record.file = identityOf(n.staged);
    record.data = identityOf(n.stagedData);
    record.earlier = earlierThere ? identityOf(n.data) : Identity{};
    record.mode = held.mode;
    if (!record.file.present || !record.data.present) {
        error = QObject::tr("Cannot replace %1: %2").arg(target, systemReason(ENOENT));
        return false;
    }
    // The record first: from here on a kill at any step leaves what the next open completes.
    int recordFd = -1;
    if (const int err = zoral::create_marked_file(n.record.toStdString(), recordText(record).toStdString(), recordFd);
        err != 0) {
        error =
            QObject::tr("Cannot replace %1: %2")
                .arg(target,
                     err == EEXIST
                         ? QObject::tr("the record %1 of another Save As to it is there").arg(shown(decoded(n.record)))
                         : systemReason(err));
        return false;
    }
    const auto dropRecord = [&] {
        ::unlink(n.record.constData());
        ::close(recordFd);
    };
    // The record covers the staged file and folder: their marks go before they take the target's
    // names, so that neither carries one there, and the file's mode is given once its mark is off.
    if (held.file >= 0) {
        zoral::unmark_temporary(held.file);
        ::fchmod(held.file, held.mode);
    }
    if (held.data >= 0)
        zoral::unmark_temporary(held.data);
    QByteArray earlierNow;
    if (const int err = putDataInPlace(n, earlierThere, earlierNow); err != 0) {
        dropRecord();
        error = QObject::tr("Cannot rename %1 to %2: %3").arg(stagedData, data, systemReason(err));
        return false;
    }
    if (::rename(n.staged.constData(), n.target.constData()) != 0) {
        const int err = errno;
        error = QObject::tr("Cannot rename %1 to %2: %3").arg(staged, target, systemReason(err));
        if (takeDataBack(n, earlierNow)) {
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
    zoral::sync_folder(n.folder.toStdString());
    releaseStagedLocks(staged);
    if (!earlierNow.isEmpty())
        removeEarlierData(earlierNow);
    zoral::sync_folder(n.folder.toStdString());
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
    const QByteArray recordPath = encoded(replacementRecordOf(target));
    struct stat st {};
    if (::lstat(recordPath.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // A Save As still at work holds its record; one that is not the program's bears no mark.
    const int recordFd = zoral::lock_if_unheld(recordPath.toStdString(), st);
    if (recordFd < 0)
        return {};
    const auto done = [&](InterruptedSave result) {
        ::close(recordFd);
        return result;
    };
    if (!zoral::bears_temporary_mark(recordFd, recordPath.toStdString()))
        return done({});
    QByteArray bytes(kRecordMaxBytes + 1, '\0');
    const ssize_t n = ::pread(recordFd, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    bytes.truncate(n > 0 ? static_cast<int>(n) : 0);
    const std::optional<Record> record = parseRecord(bytes);
    if (!record) {
        // Cut off while it was written: no step of the replacement came before it was whole.
        if (zoral::still_names(recordPath.toStdString(), st))
            ::unlink(recordPath.constData());
        return done({});
    }
    const Names names = namesOf(target, record->suffix);
    const QString file = shown(decoded(names.target)), data = shown(decoded(names.data));
    const auto cannot = [&](const QString& why) {
        return done({QObject::tr("A Save As to %1 was cut off before it had put the project in place, and ZORAL "
                                 "cannot complete it: %2. The files are left as they are; the record %3 names "
                                 "the saved project file %4 and its data folder %5.")
                         .arg(file, why, shown(decoded(recordPath)), shown(decoded(names.staged)),
                              shown(decoded(names.stagedData))),
                     true});
    };
    const bool fileStaged = holds(names.staged, record->file), fileInPlace = holds(names.target, record->file);
    const bool dataStaged = holds(names.stagedData, record->data), dataInPlace = holds(names.data, record->data);
    // Nothing of the saved project is left, and nothing was moved: the earlier project is whole.
    if (!fileStaged && !fileInPlace && !dataStaged && !dataInPlace &&
        (record->earlier.present ? holds(names.data, record->earlier) : !identityOf(names.data).present)) {
        if (zoral::still_names(recordPath.toStdString(), st))
            ::unlink(recordPath.constData());
        return done({});
    }
    if (!fileStaged && !fileInPlace)
        return cannot(QObject::tr("the saved project file is gone"));
    if (!dataStaged && !dataInPlace)
        return cannot(QObject::tr("the saved data folder is gone"));
    bool moved = false;
    if (dataStaged) {
        const bool earlierThere = holds(names.data, record->earlier);
        if (!earlierThere && identityOf(names.data).present)
            return cannot(QObject::tr("%1 is there and is not the project's earlier data folder").arg(data));
        QByteArray earlierNow;
        if (const int err = putDataInPlace(names, earlierThere, earlierNow); err != 0)
            return cannot(QObject::tr("the data folder cannot be renamed to %1 (%2)").arg(data, systemReason(err)));
        moved = true;
    }
    if (fileStaged) {
        if (::rename(names.staged.constData(), names.target.constData()) != 0)
            return cannot(QObject::tr("the project file cannot be renamed to %1 (%2)").arg(file, systemReason(errno)));
        moved = true;
    }
    settlePlaced(names, record->mode);
    zoral::sync_folder(names.folder.toStdString());
    for (const QByteArray& place : {names.stagedData, names.aside})
        if (holds(place, record->earlier))
            removeEarlierData(place);
    zoral::sync_folder(names.folder.toStdString());
    if (zoral::still_names(recordPath.toStdString(), st))
        ::unlink(recordPath.constData());
    if (!moved)
        return done({});
    return done({QObject::tr("A Save As to %1 was cut off before it had put the project in place. ZORAL has "
                             "completed it: %1 and its data folder %2 now hold the project that Save As saved.")
                     .arg(file, data),
                 false});
}

}  // namespace zoral::app
