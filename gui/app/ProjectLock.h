// ProjectLock.h — the lock file beside an open project file: it names the window that holds the
// project open (process, host, user, program), so that a second window opening the same project
// can warn before two saves overwrite each other. A lock whose process has ended is stale and
// taken over.
#pragma once
#include <QString>

#include <optional>

namespace zoral::app {

class ProjectLock {
public:
    struct Holder {
        qint64 pid = 0;
        QString host, user, program, window;
    };

    ProjectLock();
    ~ProjectLock();  // releases the lock held
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // ".<name>.lock" beside the project file.
    static QString lockFileOf(const QString& projectFile);
    // The holder named by the project's lock file when that is another window whose process still
    // runs (on another host: always taken to run). Nothing when there is no lock, when it is this
    // window's own, when it names an ended process or when it cannot be read as a lock.
    std::optional<Holder> otherHolder(const QString& projectFile) const;
    // Holds projectFile (letting go of any other project first), unless another live window holds
    // it. A lock that cannot be written (a read-only folder) leaves the project unlocked; the
    // reason is returned and nothing else depends on it.
    QString acquire(const QString& projectFile);
    // Removes the lock file when it is still this window's.
    void release();
    QString heldProject() const { return m_project; }
    // "process 1234 of user on host": a holder as messages name it.
    static QString describe(const Holder& holder);

private:
    std::optional<Holder> readHolder(const QString& lockFile) const;
    QString m_project, m_lockFile;
    QString m_window;  // unique to this window: two windows of one process are told apart
};

}  // namespace zoral::app
