// atomic_file.cpp — temporary file, fsync, rename; see atomic_file.h.
#include "base/platform/atomic_file.h"

#include "base/platform/run_inputs.h"
#include "base/platform/scratch_files.h"
#include "base/strings/control_characters.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

mode_t current_umask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The six characters mkostemp puts in place of "XXXXXX".
bool is_temporary_suffix(std::string_view s)
{
    if (s.size() != 6)
        return false;
    for (const char ch : s)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    return true;
}

// A temporary younger than this may belong to a writer that has created it and not yet locked it.
constexpr std::time_t kTemporaryGraceSeconds = 2;

// Removes the temporaries ".<name>.XXXXXX" of the target `real` that a killed run left behind. A
// writer holds an exclusive lock on its temporary for as long as it writes (the system drops it when
// the process ends), so only a file of ours that nobody holds locked, and that is older than the
// moment between its creation and its locking, is removed; anything else is left alone.
void remove_stale_temporaries(const std::string& real)
{
    const std::string folder = folder_of(real);
    const std::string prefix = "." + real.substr(real.rfind('/') + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !is_temporary_suffix(name.substr(prefix.size())))
            continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < kTemporaryGraceSeconds)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev &&
            held.st_ino == st.st_ino)
            ::unlink(path.c_str());
        ::close(fd);  // releases the lock
    }
    ::closedir(dir);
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

    if (has_control_character(target_)) {
        error = control_character_file_name_refusal(target_);
        return EINVAL;
    }
    // A symbolic link is followed so that the file it names is replaced, not the link.
    std::string real = target_;
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target_.c_str(), resolved) != nullptr)
            real = resolved;
    }
    const bool exists = ::stat(real.c_str(), &st) == 0;
    if (exists && is_run_input(real)) {
        error = run_input_refusal(target_);
        return EPERM;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        in_place_ = true;
        file_ = std::fopen(real.c_str(), "wb");
        if (file_ == nullptr) {
            const int err = errno;
            error = "Cannot open file " + target_ + ": " + reason_text(err);
            return err;
        }
        return 0;
    }

    temp_ = folder_of(real) + "/." + real.substr(real.rfind('/') + 1) + ".XXXXXX";
    std::string pattern = temp_;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        temp_.clear();
        error = "Cannot open file " + target_ + ": " + reason_text(err);
        return err;
    }
    temp_ = pattern;
    scratch_register(temp_);  // removed by the abort routine should the program be ended meanwhile
    // Held while the file is written, through a second descriptor that outlives the stdio file up to
    // the rename: a later run removes only temporaries nobody holds.
    ::flock(fd, LOCK_EX | LOCK_NB);
    lock_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~current_umask()));
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        forget_temp();
        release_lock();
        error = "Cannot open file " + target_ + ": " + reason_text(err);
        return err;
    }
    real_target_of_temp_ = real;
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
    if (err == 0 && !in_place_ && std::rename(temp_.c_str(), real_target_of_temp_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        if (!in_place_)
            ::unlink(temp_.c_str());
        forget_temp();
        release_lock();
        error = "Cannot write file " + target_ + ": " + reason_text(err);
        return err;
    }
    release_lock();
    if (!in_place_)
        remove_stale_temporaries(real_target_of_temp_);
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
    stream_.reset();
    buf_.reset();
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
