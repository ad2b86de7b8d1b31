// atomic_file.cpp — temporary file, fsync, rename; see atomic_file.h.
#include "base/platform/atomic_file.h"

#include "base/platform/output_file.h"
#include "base/platform/run_inputs.h"
#include "base/platform/scratch_files.h"
#include "base/strings/control_characters.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <streambuf>

namespace zoral {

// A stream buffer over the stdio file that remembers the first failed write.
class AtomicFile::Buf : public std::streambuf {
public:
    explicit Buf(AtomicFile& owner) : owner_(owner) {}

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return owner_.write(std::string_view(&c, 1)) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        return owner_.write(std::string_view(s, static_cast<size_t>(n))) ? n : 0;
    }

private:
    AtomicFile& owner_;
};

namespace {

std::string reason_text(int err) { return std::strerror(err); }

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

mode_t current_umask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Six characters of [A-Za-z0-9], the alphabet of the temporaries' names.
std::string random_suffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early at boot): the process, a count and the clock still part the names.
        static std::atomic<unsigned long long> count{0};
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long x = ((count.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ULL) ^
                               (static_cast<unsigned long long>(::getpid()) << 32) ^
                               static_cast<unsigned long long>(now.tv_nsec);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(x);
            x = (x >> 8) | (x << 56);
        }
    }
    std::string suffix(6, 'X');
    for (std::size_t i = 0; i < suffix.size(); ++i)
        suffix[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
    return suffix;
}

// Creates the hidden temporary ".<name>.zoral-tmp-XXXXXX" beside target, private to its owner, and
// returns 0 with its name in temp and its descriptor in fd, or an errno value. The name is in the scratch
// table before the file can exist, so that a signal at any moment finds every temporary there is;
// a name already taken is passed over before it is entered, so that the table holds no other's file.
int create_temporary(const std::string& target, std::string& temp, int& fd)
{
    const std::string stem = temporary_stem(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + random_suffix();
        struct stat taken {};
        if (::lstat(temp.c_str(), &taken) == 0)
            continue;
        const bool registered = scratch_register(temp);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return 0;
        const int err = errno;
        if (registered)
            scratch_unregister(temp);
        temp.clear();
        if (err != EEXIST)
            return err;
    }
    temp.clear();
    return EEXIST;
}

}  // namespace

std::string temporary_stem(const std::string& target)
{
    return folder_of(target) + "/." + leaf_of(target) + std::string(kTemporaryInfix);
}

bool is_temporary_suffix(std::string_view s)
{
    if (s.size() != 6)
        return false;
    for (const char ch : s)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    return true;
}

void mark_temporary(int fd, const std::string& path)
{
    // A temporary the file system had no room to mark is left alone should its writer be killed;
    // where it keeps no extended attributes at all, the name's form tells instead.
    const std::string name = leaf_of(path);
    ::fsetxattr(fd, kTemporaryMark, name.data(), name.size(), 0);
}

void unmark_temporary(int fd)
{
    // Should it fail (a file its owner may not change), the value names the temporary, not the file.
    ::fremovexattr(fd, kTemporaryMark);
}

namespace {

// What the mark of the temporary `path` reads from fd, or from path itself (not followed through a
// link) when fd is -1: 1 when it names path, 0 when it does not or is missing, -1 when the file
// system keeps no marks.
int mark_names(int fd, const std::string& path)
{
    const std::string name = leaf_of(path);
    std::string value(name.size() + 1, '\0');  // one more: a longer value is not this name
    const ssize_t n = fd >= 0 ? ::fgetxattr(fd, kTemporaryMark, value.data(), value.size())
                              : ::lgetxattr(path.c_str(), kTemporaryMark, value.data(), value.size());
    if (n < 0)
        return errno == ENOTSUP ? -1 : 0;
    return static_cast<std::size_t>(n) == name.size() && value.compare(0, name.size(), name) == 0 ? 1 : 0;
}

}  // namespace

bool bears_temporary_mark(int fd, const std::string& path)
{
    return mark_names(fd, path) != 0;  // no marks kept there: the program's own name form tells
}

std::vector<std::string> temporaries_of(const std::string& real)
{
    std::vector<std::string> paths;
    const std::string folder = folder_of(real);
    const std::string prefix = "." + leaf_of(real) + std::string(kTemporaryInfix);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return paths;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            is_temporary_suffix(name.substr(prefix.size())))
            paths.push_back(folder + "/" + std::string(name));
    }
    ::closedir(dir);
    return paths;
}

bool may_be_left_over(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           std::time(nullptr) - st.st_mtime >= kTemporaryGraceSeconds;
}

int lock_if_unheld(const std::string& path, const struct stat& st, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino)
        return fd;
    ::close(fd);
    return -1;
}

bool still_names(const std::string& path, const struct stat& st)
{
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

void remove_stale_temporaries(const std::string& real)
{
    for (const std::string& path : temporaries_of(real)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !may_be_left_over(st))
            continue;
        if (const int fd = lock_if_unheld(path, st); fd >= 0) {
            // The mark is looked at on the locked file itself, and the name once more at the end: a
            // writer that has just put its temporary in place took the mark off before its lock.
            if (bears_temporary_mark(fd, path) && still_names(path, st))
                ::unlink(path.c_str());
            ::close(fd);  // releases the lock
        }
    }
}

namespace {

// The name under which a library that opens files by name reaches the open file fd itself;
// fallback where the system has no /proc.
std::string descriptor_path(int fd, const std::string& fallback)
{
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::access(path.c_str(), F_OK) == 0 ? path : fallback;
}

}  // namespace

AtomicFile::AtomicFile() = default;
AtomicFile::~AtomicFile() { abandon(); }

int AtomicFile::open(std::string_view target, std::string& error)
{
    abandon();
    target_.assign(target);
    first_error_ = 0;
    in_place_ = false;
    keeps_mark_ = false;

    if (has_control_character(target_)) {
        error = control_character_file_name_refusal(target_);
        return EINVAL;
    }
    // A link is neither written through nor replaced, a folder, a socket or a block device is refused.
    const OutputLook look = look_at_output(target_);
    if (look.place == OutputPlace::refused) {
        error = output_open_refusal(target_, look.fault);
        return look.fault.error;
    }
    if (look.place != OutputPlace::absent && is_run_input(target_)) {
        error = run_input_refusal(target_);
        return EPERM;
    }
    if (look.place == OutputPlace::in_place) {
        // A device or a FIFO is written where it is: a temporary could never take its place.
        FileFault fault;
        const int fd = open_output_file(target_, O_WRONLY, fault);
        if (fd < 0) {
            error = output_open_refusal(target_, fault);
            return fault.error;
        }
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            const int err = errno;
            ::close(fd);
            error = "Cannot open file " + target_ + ": " + reason_text(err);
            return err;
        }
        in_place_ = true;
        // A library that opens the file by its name opens this one, whatever the name meanwhile names.
        write_path_ = descriptor_path(fd, target_);
        return 0;
    }

    // A staged project file the GUI writes whole stays marked as what it is, should the GUI be killed
    // before it puts it in place.
    keeps_mark_ = look.place == OutputPlace::regular && leaf_of(target_).find(kTemporaryInfix) != std::string::npos &&
                  mark_names(-1, target_) == 1;
    int fd = -1;
    const int err = create_temporary(target_, temp_, fd);
    if (err != 0) {
        error = "Cannot open file " + target_ + ": " + reason_text(err);
        return err;
    }
    // Held while the file is written, through a second descriptor that outlives the stdio file up to
    // the rename: a later run removes only temporaries nobody holds, and only those marked as ours.
    ::flock(fd, LOCK_EX | LOCK_NB);
    mark_temporary(fd, temp_);
    lock_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ::fchmod(fd, look.place == OutputPlace::regular ? (look.mode & 07777) : (0666 & ~current_umask()));
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int fault = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        forget_temp();
        release_lock();
        error = "Cannot open file " + target_ + ": " + reason_text(fault);
        return fault;
    }
    write_path_ = descriptor_path(fd, temp_);
    return 0;
}

std::ostream& AtomicFile::stream()
{
    if (!stream_) {
        buf_ = std::make_unique<Buf>(*this);
        stream_ = std::make_unique<std::ostream>(buf_.get());
    }
    return *stream_;
}

bool AtomicFile::write(std::string_view bytes)
{
    if (file_ == nullptr || first_error_ != 0)
        return false;
    if (bytes.empty())
        return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        first_error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::string AtomicFile::write_error_text() const
{
    return first_error_ == 0 ? std::string() : "Cannot write file " + target_ + ": " + reason_text(first_error_);
}

int AtomicFile::commit(std::string& error)
{
    if (file_ == nullptr) {
        error = "Cannot write file " + target_ + ": " + reason_text(EBADF);
        return EBADF;
    }
    int err = first_error_;
    if (stream_)
        stream_->flush();
    if (err == 0 && std::ferror(file_))
        err = errno != 0 ? errno : EIO;
    if (std::fflush(file_) != 0 && err == 0)
        err = errno;
    if (!in_place_ && ::fsync(::fileno(file_)) != 0 && err == 0)
        err = errno;
    if (std::fclose(file_) != 0 && err == 0)
        err = errno;
    file_ = nullptr;
    if (err == 0 && !in_place_ && std::rename(temp_.c_str(), target_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        if (!in_place_)
            ::unlink(temp_.c_str());
        forget_temp();
        release_lock();
        error = "Cannot write file " + target_ + ": " + reason_text(err);
        return err;
    }
    // Now the target: no longer a temporary, before its lock goes; or, a temporary of the program
    // written whole, the temporary it replaced.
    if (!in_place_ && lock_fd_ >= 0 && keeps_mark_)
        mark_temporary(lock_fd_, target_);
    else if (!in_place_ && lock_fd_ >= 0)
        unmark_temporary(lock_fd_);
    release_lock();
    if (!in_place_)
        remove_stale_temporaries(target_);
    forget_temp();
    return 0;
}

void AtomicFile::forget_temp()
{
    if (!temp_.empty())
        scratch_unregister(temp_);
    temp_.clear();
}

void AtomicFile::release_lock()
{
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
    lock_fd_ = -1;
}

void AtomicFile::abandon()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        forget_temp();
    }
    release_lock();
    write_path_.clear();
    stream_.reset();
    buf_.reset();
}

int check_output_target(std::string_view target, std::string& error)
{
    const std::string name(target);
    if (!has_control_character(name) && look_at_output(name).place == OutputPlace::in_place) {
        if (is_run_input(name)) {
            error = run_input_refusal(name);
            return EPERM;
        }
        return 0;
    }
    AtomicFile trial;
    return trial.open(target, error);  // abandoned: the target stays as it is
}

int write_file_atomically(std::string_view target, std::string_view contents, std::string& error)
{
    AtomicFile f;
    if (const int err = f.open(target, error); err != 0)
        return err;
    f.write(contents);
    return f.commit(error);
}

}  // namespace zoral
