// project_access.cpp — the project's lock file, taken shared or alone by flock, made whole before
// its name appears and removed by its last holder only.
#include "base/platform/project_access.h"

#include "base/platform/atomic_file.h"
#include "base/platform/path_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

namespace zoral {
namespace {

constexpr std::string_view kLockText = "ZORAL project access lock\n";

std::string reason(int error) { return std::strerror(error); }

std::string kind_of(mode_t mode)
{
    return S_ISLNK(mode)    ? "a symbolic link"
           : S_ISDIR(mode)  ? "a folder"
           : S_ISFIFO(mode) ? "a FIFO"
                            : "a special file";
}

bool holds_lock_text(int fd)
{
    char text[64];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    return n == static_cast<ssize_t>(kLockText.size()) && std::string_view(text, kLockText.size()) == kLockText;
}

}  // namespace

std::string project_lock_of(const std::string& target)
{
    return folder_of(target) + "/." + leaf_of(target) + ".zoral-lock";
}

ProjectAccess::ProjectAccess(ProjectAccess&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    other.fd_ = -1;
}

ProjectAccess& ProjectAccess::operator=(ProjectAccess&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

int ProjectAccess::acquire(const std::string& target, Mode mode, int wait_ms, std::string& error)
{
    release();
    path_ = project_lock_of(target);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    // A lock file its last holder removed while this one opened it is gone from its name: the lock
    // is taken again on the file that is there now.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // Whole before its name appears (EEXIST: another made it first).
            const int made = create_whole_file(path_, kLockText, 0644);
            if (made == EEXIST || made == 0)
                continue;
            if (mode == Mode::read && (made == EROFS || made == EACCES || made == EPERM)) {
                error.clear();
                return 0;  // nobody can replace the project through this folder's names either
            }
            error = "the project's lock " + path_ + " cannot be made: " + reason(made);
            return made;
        }
        if (fd < 0) {
            const int err = errno;
            struct stat st {};
            error = ::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                        ? "the project's lock " + path_ + " is " + kind_of(st.st_mode) + ", not a lock file"
                        : "the project's lock " + path_ + " cannot be opened: " + reason(err);
            return err;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            error = "the project's lock " + path_ + " is " + kind_of(opened.st_mode) + ", not a lock file";
            return EINVAL;
        }
        const int how = mode == Mode::read ? LOCK_SH : LOCK_EX;
        bool locked = false;
        while (!(locked = ::flock(fd, how | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!locked) {
            const int err = errno;
            ::close(fd);
            error = err == EWOULDBLOCK ? "the project's lock " + path_ + " is held by another program"
                                       : "the project's lock " + path_ + " cannot be taken: " + reason(err);
            return err;
        }
        if (still_names(path_, opened)) {
            fd_ = fd;
            error.clear();
            return 0;
        }
        ::close(fd);
    }
    error = "the project's lock " + path_ + " keeps changing";
    return EAGAIN;
}

void ProjectAccess::release()
{
    if (fd_ < 0)
        return;
    // The last holder takes the file away: alone on it, it is still the file of that name, and it
    // holds what the program writes there.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && holds_lock_text(fd_)) {
        struct stat held {};
        if (::fstat(fd_, &held) == 0 && still_names(path_, held))
            ::unlink(path_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace zoral
