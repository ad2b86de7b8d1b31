// ProjectLock.cpp — the project's lock file: read without following a link or blocking on a pipe,
// replaced whole through the program's file writer, changed by one window at a time (each change holds
// the folder's advisory lock), a holder stale when its process has ended or now runs another program.
#include "ProjectLock.h"

#include "base/platform/atomic_file.h"
#include "base/platform/output_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <vector>

namespace zoral::app {
namespace {

constexpr const char* kFirstLine = "ZORAL project lock";
constexpr qint64 kLockMaxBytes = 64 * 1024;
constexpr int kMaxHolders = 64;
constexpr int kMaxFieldLength = 255;  // a lock's texts reach a message box: one line each, bounded
constexpr int kFolderWaitMs = 2000;   // another window's change of the lock takes a few milliseconds

using Holder = ProjectLock::Holder;
using Failure = ProjectLock::Failure;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The login name of the user this program runs as; the number only when the system knows no name.
QString userName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    const QByteArray user = qgetenv("USER");
    return user.isEmpty() ? QString::number(::geteuid()) : QString::fromLocal8Bit(user);
}

QString programPath() { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); }

// False when the process is known to have ended, or now runs another program than the one that
// wrote the lock (its number was given again).
bool stillRuns(const Holder& holder)
{
    if (holder.pid <= 0 || holder.pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString exe = QFileInfo(QString("/proc/%1/exe").arg(holder.pid)).canonicalFilePath();
    return exe.isEmpty() || holder.program.isEmpty() || exe == holder.program;
}

bool isLive(const Holder& holder) { return holder.host != QHostInfo::localHostName() || stillRuns(holder); }

// While a window changes the lock, no other window does: an advisory lock on the project's folder,
// waited for a little. A folder that takes no such lock (some network file systems) goes without.
class FolderGuard {
public:
    explicit FolderGuard(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && waited.elapsed() < kFolderWaitMs)
            QThread::msleep(5);
    }
    ~FolderGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // lets the lock go
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    int m_fd;
};

// The lock file as it was read: whether there is one, and which file it was (so that only that
// file is ever removed).
struct LockRead {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QList<Holder> holders;
};

QString kindOfEntry(mode_t mode)
{
    if (S_ISLNK(mode))
        return QObject::tr("a symbolic link");
    if (S_ISDIR(mode))
        return QObject::tr("a folder");
    if (S_ISFIFO(mode))
        return QObject::tr("a named pipe");
    return QObject::tr("no regular file");
}

Failure notALock(const QString& lockFile, const QString& what)
{
    return {Failure::NotALock, QObject::tr("its lock file %1 is %2").arg(lockFile, what)};
}

QList<Holder> parseHolders(const QString& text)
{
    QList<Holder> holders;
    for (const QString& line : text.split('\n').mid(1)) {
        const int blank = line.indexOf(' ');
        const QString key = line.left(blank);
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).left(kMaxFieldLength);
        if (key == "pid") {
            if (holders.size() == kMaxHolders)
                break;
            holders.append(Holder{});
            holders.last().pid = value.toLongLong();
        } else if (holders.isEmpty()) {
            continue;
        } else if (key == "host") {
            holders.last().host = value;
        } else if (key == "user") {
            holders.last().user = value;
        } else if (key == "program") {
            holders.last().program = value;
        } else if (key == "window") {
            holders.last().window = value;
        }
    }
    return holders;
}

// Reads the lock at lockFile without following a link and without opening anything that is not a
// regular file (a pipe would block the window). Missing: no failure, read.exists false.
Failure readLock(const QString& lockFile, LockRead& read)
{
    read = {};
    const QByteArray path = QFile::encodeName(lockFile);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0) {
        if (errno == ENOENT)
            return {};
        return {Failure::FolderRefuses,
                QObject::tr("its lock file %1 cannot be looked at (%2)").arg(lockFile, systemReason(errno))};
    }
    if (!S_ISREG(entry.st_mode))
        return notALock(lockFile, kindOfEntry(entry.st_mode));
    read.exists = true;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return notALock(lockFile, QObject::tr("a file this window cannot read (%1)").arg(systemReason(errno)));
    struct stat opened {};
    QByteArray bytes;
    bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == entry.st_dev &&
                opened.st_ino == entry.st_ino;
    if (same && opened.st_size <= kLockMaxBytes) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || bytes.size() + n > kLockMaxBytes) {
                same = n == 0;
                break;
            }
            bytes.append(buffer, static_cast<int>(n));
        }
    }
    ::close(fd);
    if (!same || opened.st_size > kLockMaxBytes)
        return notALock(lockFile, QObject::tr("no lock file of ZORAL"));
    const QString text = QString::fromUtf8(bytes);
    if (text.section('\n', 0, 0) != kFirstLine)
        return notALock(lockFile, QObject::tr("no lock file of ZORAL"));
    read.device = opened.st_dev;
    read.inode = opened.st_ino;
    read.holders = parseHolders(text);
    return {};
}

QByteArray lockText(const QList<Holder>& holders)
{
    QString text = QString(kFirstLine) + "\n";
    for (const Holder& h : holders)
        text += QString("pid %1\nhost %2\nuser %3\nprogram %4\nwindow %5\n")
                    .arg(h.pid)
                    .arg(h.host, h.user, h.program, h.window);
    return text.toUtf8();
}

// Replaces the lock with one naming holders through the program's one file writer: a new file, made
// beside it as the program's marked temporary, written whole and synced, then renamed over the lock,
// which replaces a link itself, never the file it names; what a window killed half way left is
// cleared by the next change of the lock. Something that came where the lock goes is left as it is.
Failure writeLock(const QString& lockFile, const QList<Holder>& holders)
{
    const QString folder = QFileInfo(lockFile).absolutePath();
    const std::string path = QFile::encodeName(lockFile).toStdString();
    const zoral::OutputLook look = zoral::look_at_output(path);
    if (look.mode != 0 && !S_ISREG(look.mode))
        return notALock(lockFile, kindOfEntry(look.mode));
    zoral::AtomicFile file;
    std::string why;
    if (const int error = file.open(path, why); error != 0)
        return {Failure::FolderRefuses,
                QObject::tr("the folder %1 takes no new file (%2)").arg(folder, systemReason(error))};
    const QByteArray text = lockText(holders);
    file.write(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (const int error = file.commit(why); error != 0) {
        if (error == EISDIR || error == ENOTEMPTY || error == EEXIST)
            return notALock(lockFile, QObject::tr("a folder"));
        return {
            Failure::FolderRefuses,
            QObject::tr("its lock file %1 cannot be written in the folder (%2)").arg(lockFile, systemReason(error))};
    }
    return {};
}

// Removes the lock file when it is still the file that was read.
void removeLock(const QString& lockFile, const LockRead& read)
{
    const QByteArray path = QFile::encodeName(lockFile);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_dev == read.device &&
        entry.st_ino == read.inode)
        ::unlink(path.constData());
}

}  // namespace

ProjectLock::ProjectLock() : m_window(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

ProjectLock::~ProjectLock() { release(); }

QString ProjectLock::lockFileOf(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + "/." + info.fileName() + ".lock";
}

QString ProjectLock::describe(const Holder& holder)
{
    return QObject::tr("process %1 of %2 on %3").arg(holder.pid).arg(holder.user, holder.host);
}

QList<ProjectLock::Holder> ProjectLock::otherHolders(const QString& projectFile) const
{
    LockRead read;
    if (readLock(lockFileOf(projectFile), read))
        return {};
    QList<Holder> others;
    for (const Holder& h : read.holders)
        if (h.window != m_window && isLive(h))
            others.append(h);
    return others;
}

ProjectLock::Failure ProjectLock::acquire(const QString& projectFile)
{
    const QString lockFile = lockFileOf(projectFile);
    if (lockFile == m_lockFile)
        return {};
    release();
    const FolderGuard guard(QFileInfo(lockFile).absolutePath());
    LockRead read;
    if (const Failure failure = readLock(lockFile, read))
        return failure;
    QList<Holder> holders;
    for (const Holder& h : read.holders)
        if (h.window != m_window && isLive(h))
            holders.append(h);
    holders.append({qint64(::getpid()), QHostInfo::localHostName(), userName(), programPath(), m_window});
    if (const Failure failure = writeLock(lockFile, holders))
        return failure;
    m_project = projectFile;
    m_lockFile = lockFile;
    return {};
}

void ProjectLock::release()
{
    if (m_lockFile.isEmpty())
        return;
    {
        const FolderGuard guard(QFileInfo(m_lockFile).absolutePath());
        LockRead read;
        if (!readLock(m_lockFile, read) && read.exists) {
            QList<Holder> rest;
            bool named = false;
            for (const Holder& h : read.holders) {
                if (h.window == m_window)
                    named = true;
                else if (isLive(h))
                    rest.append(h);
            }
            if (named && rest.isEmpty())
                removeLock(m_lockFile, read);
            else if (named)
                writeLock(m_lockFile, rest);  // a failure leaves this window named: a stale entry, dropped later
        }
    }
    m_lockFile.clear();
    m_project.clear();
}

}  // namespace zoral::app
