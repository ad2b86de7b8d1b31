// ProjectLock.h — the lock file beside an open project file: it names every window that holds the
// project open (process, host, user, program), so that a window opening the same project can warn
// before two saves overwrite each other. A holder whose process has ended is stale and dropped.
//
// The lock is only ever replaced whole (a new file made beside it, then renamed over it) and never
// followed: a lock path that is a symbolic link, a folder, a pipe or a file that is no lock of this
// program is left as it is, and the window is told it holds no lock.
#pragma once
#include <QList>
#include <QString>

namespace zoral::app {

class ProjectLock {
public:
    struct Holder {
        qint64 pid = 0;
        QString host, user, program, window;
    };
    // Why the lock could not be taken.
    struct Failure {
        enum Kind {
            None,
            FolderRefuses,  // the folder takes no new file (read-only, full, no permission)
            NotALock,       // the lock path is something else: a link, a folder, a pipe, a foreign file
        };
        Kind kind = None;
        QString reason;  // "the folder /p takes no new file (Permission denied)"; empty for None
        explicit operator bool() const { return kind != None; }
    };

    ProjectLock();
    ~ProjectLock();  // releases the lock held
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // ".<name>.lock" beside the project file.
    static QString lockFileOf(const QString& projectFile);
    // The other windows that hold projectFile and whose processes still run (on another host:
    // always taken to run), in the order they took it. Empty when there is no lock, when it names
    // only this window or ended processes, or when the lock path is not a lock file.
    QList<Holder> otherHolders(const QString& projectFile) const;
    // Holds projectFile, letting go of any other project first: this window joins the holders the
    // lock names (other windows that hold it keep their places), so that a further window is warned
    // while any holder still has the project open.
    Failure acquire(const QString& projectFile);
    // Takes this window out of the lock when it is still named there; the lock file goes with the
    // last holder. Whatever else stands at the lock path is left alone.
    void release();
    QString heldProject() const { return m_project; }
    // "process 1234 of alice on host": a holder as messages name it.
    static QString describe(const Holder& holder);

private:
    QString m_project, m_lockFile;
    QString m_window;  // unique to this window: two windows of one process are told apart
};

}  // namespace zoral::app
