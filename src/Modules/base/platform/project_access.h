// project_access.h — the one lock on a project that its readers and its replacements take: readers
// (zoral-analysis reading the project file and its data folder, the GUI's Open) share it, a save or
// a Save As holds it alone for the whole replacement, so that no reader meets a project half
// replaced and no replacement starts while a reader is between the project file and its data
// folder.
#pragma once
#include <string>

namespace zoral {

// ".<name>.zoral-lock" beside the project file: a file the program makes to hold the lock by (flock)
// while the project is read or replaced, holding "ZORAL project access lock". The last holder
// removes it, and only when it still holds that line; a file of the user's of that name is used as it
// is and stays.
std::string project_lock_of(const std::string& target);

class ProjectAccess {
public:
    enum class Mode { read, replace };
    ProjectAccess() = default;
    ~ProjectAccess() { release(); }
    ProjectAccess(ProjectAccess&& other) noexcept;
    ProjectAccess& operator=(ProjectAccess&& other) noexcept;
    ProjectAccess(const ProjectAccess&) = delete;
    ProjectAccess& operator=(const ProjectAccess&) = delete;

    // Takes the lock of the project file target (absolute) for mode, waiting up to wait_ms while
    // another holds it in a way that excludes this one. 0 when held; EWOULDBLOCK when it stayed held
    // by another; else the errno of the lock file, with error set: "the project's lock <file> is
    // held by another program" or "the project's lock <file> cannot be made: <reason>" or "... is a
    // symbolic link/folder/..., not a lock file". A reader in a folder that takes no new file (read
    // only) reads unlocked: no replacement can be made there either (0, held() false).
    int acquire(const std::string& target, Mode mode, int wait_ms, std::string& error);
    // Lets the lock go; the lock file goes with the last holder.
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& lock_file() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// How long a reader or a replacement waits for another's hold on the project to end before it is
// refused: a save of a few files or the reading of a project takes well under a second.
constexpr int kProjectAccessWaitMs = 2000;

}  // namespace zoral
