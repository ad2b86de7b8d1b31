// ProjectLock.cpp — the project's lock file: written whole through the program's file writer,
// read within a small bound, stale when its process has ended or now runs another program.
#include "ProjectLock.h"

#include "BoundedXml.h"
#include "ProjectFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QUuid>

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <limits>

using namespace zoral::values;

namespace zoral::app {
namespace {

constexpr const char* kFirstLine = "ZORAL project lock";
constexpr qint64 kLockMaxBytes = 4096;

QString userName()
{
    const QByteArray user = qgetenv("USER");
    return user.isEmpty() ? QString::number(::getuid()) : QString::fromLocal8Bit(user);
}

QString programPath() { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); }

// False when the process is known to have ended, or now runs another program than the one that
// wrote the lock (its number was given again).
bool stillRuns(const ProjectLock::Holder& holder)
{
    if (holder.pid <= 0 || holder.pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString exe = QFileInfo(QString("/proc/%1/exe").arg(holder.pid)).canonicalFilePath();
    return exe.isEmpty() || holder.program.isEmpty() || exe == holder.program;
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

std::optional<ProjectLock::Holder> ProjectLock::readHolder(const QString& lockFile) const
{
    QByteArray bytes;
    if (!QFileInfo::exists(lockFile) || !readBoundedFile(lockFile, kLockMaxBytes, bytes))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    if (lines.value(0) != kFirstLine)
        return std::nullopt;
    Holder holder;
    for (const QString& line : lines.mid(1)) {
        const int blank = line.indexOf(' ');
        const QString key = line.left(blank), value = blank < 0 ? QString() : line.mid(blank + 1);
        if (key == "pid")
            holder.pid = value.toLongLong();
        else if (key == "host")
            holder.host = value;
        else if (key == "user")
            holder.user = value;
        else if (key == "program")
            holder.program = value;
        else if (key == "window")
            holder.window = value;
    }
    return holder;
}

std::optional<ProjectLock::Holder> ProjectLock::otherHolder(const QString& projectFile) const
{
    const std::optional<Holder> holder = readHolder(lockFileOf(projectFile));
    if (!holder || holder->window == m_window)
        return std::nullopt;
    if (holder->host == QHostInfo::localHostName() && !stillRuns(*holder))
        return std::nullopt;
    return holder;
}

QString ProjectLock::acquire(const QString& projectFile)
{
    const QString lockFile = lockFileOf(projectFile);
    if (lockFile == m_lockFile)
        return {};
    release();
    if (otherHolder(projectFile))
        return {};  // the other window keeps it; this one holds nothing
    const QString text = QString("%1\npid %2\nhost %3\nuser %4\nprogram %5\nwindow %6\n")
                             .arg(kFirstLine)
                             .arg(qint64(::getpid()))
                             .arg(QHostInfo::localHostName(), userName(), programPath(), m_window);
    QString reason;
    if (!writeFileAtomically(lockFile, text.toUtf8(), reason))
        return reason;
    m_project = projectFile;
    m_lockFile = lockFile;
    return {};
}

void ProjectLock::release()
{
    if (m_lockFile.isEmpty())
        return;
    const std::optional<Holder> holder = readHolder(m_lockFile);
    if (holder && holder->window == m_window)
        QFile::remove(m_lockFile);
    m_lockFile.clear();
    m_project.clear();
}

}  // namespace zoral::app
