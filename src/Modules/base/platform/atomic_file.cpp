// atomic_file.cpp — temporary file, fsync, rename; see atomic_file.h.
#include "base/platform/atomic_file.h"

#include "base/platform/output_file.h"
#include "base/platform/path_parts.h"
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
#include <optional>
#include <streambuf>
#include <vector>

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

// Whether the user may replace the regular file `path`: 0, or the errno value (EACCES) of a file the
// user may not open for writing. The folder's rights alone would let a rename put a new file over
// one its mode keeps from the user, and the new file would be the user's: the file's own mode
// decides, for the real user, as an open for writing would (root keeps the rights root has). A name
// that is not there, or is no regular file by now, is left to the rename.
int replace_refusal(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return ::access(path.c_str(), W_OK) == 0 ? 0 : (errno == ENOENT ? 0 : errno);
}

// Gives the file open as fd the mode `mode`: 0, or the errno value of a change the system refused.
// A file that has the mode already (a file system that keeps one mode for all) is as wanted.
int give_mode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode) == 0)
        return 0;
    const int err = errno;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode ? 0 : err;
}

// Whether the process's user is a member of group `gid` (its own group or one of the others).
bool in_group(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

// The replacement of the regular file `path`, open as fd, takes the earlier file's owner and group
// where its writer may give them (root may; a user, a group of their own); it then keeps the
// earlier mode. A replacement another user's file could not give back its owner is its writer's:
// its owner's bits then take what its writer had on the earlier file through the group's or the
// others' bits, so that the same user's next write is not refused by the mode the file kept. The
// mode the replacement is to get; the earlier mode when the earlier file cannot be looked at.
mode_t replacement_mode(int fd, const std::string& path, mode_t earlier)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return earlier;
    const uid_t writer = ::geteuid();
    bool owner_kept = st.st_uid == writer;
    if (::fchown(fd, owner_kept ? static_cast<uid_t>(-1) : st.st_uid, st.st_gid) == 0)
        owner_kept = true;
    else if (!owner_kept && st.st_gid != ::getegid())
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);  // the group at least, where it is the writer's
    if (owner_kept || writer == 0)
        return earlier;
    const mode_t had = in_group(st.st_gid) ? (earlier >> 3) & 07 : earlier & 07;
    return (earlier & ~static_cast<mode_t>(S_IRWXU)) | (had << 6);
}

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

// Gives the unnamed file fd (O_TMPFILE) the name `name`, which must be free: 0 or an errno value.
int name_unnamed_file(int fd, const std::string& name)
{
    if (::access("/proc/self/fd", F_OK) == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    // Without /proc, by the descriptor itself (allowed to a privileged process only).
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Creates the hidden temporary ".<name>.zoral-tmp-XXXXXX" beside target, private to its owner, and
// returns 0 with its name in temp and its descriptor in fd, or an errno value. It is locked and bears
// the mark before its name appears: made unnamed in the folder (O_TMPFILE), locked and marked, then
// linked under its name, so that a kill at any moment leaves either nothing or a marked temporary
// the cleaning takes. A file system that makes no unnamed files gets the temporary made under its
// name, then locked and marked at once. With scratch, the name is in the scratch table before the
// file can exist, so that a signal at any moment finds every temporary there is; a name already
// taken is passed over before it is entered, so that the table holds no other's file.
int create_temporary(const std::string& target, std::string& temp, int& fd, bool scratch = true)
{
    const std::string stem = temporary_stem(target);
    const int unnamed = ::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::flock(unnamed, LOCK_EX | LOCK_NB);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = stem + random_suffix();
            struct stat taken {};
            if (::lstat(temp.c_str(), &taken) == 0)
                continue;
            mark_temporary(unnamed, temp);
            const bool registered = scratch && scratch_register(temp);
            const int err = name_unnamed_file(unnamed, temp);
            if (err == 0) {
                fd = unnamed;
                return 0;
            }
            if (registered)
                scratch_unregister(temp);
            temp.clear();
            if (err != EEXIST)
                break;  // no link to an unnamed file here: made under its name below
        }
        ::close(unnamed);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + random_suffix();
        struct stat taken {};
        if (::lstat(temp.c_str(), &taken) == 0)
            continue;
        const bool registered = scratch && scratch_register(temp);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Held, then marked: a marked temporary is never one its live writer does not hold.
            ::flock(fd, LOCK_EX | LOCK_NB);
            mark_temporary(fd, temp);
            return 0;
        }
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

// A free name of a temporary of target, entered in the scratch table (registered tells whether it
// is); empty when none was found.
std::string free_temporary_name(const std::string& stem, bool& registered)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + random_suffix();
        struct stat taken {};
        if (::lstat(name.c_str(), &taken) == 0)
            continue;
        registered = scratch_register(name);
        return name;
    }
    registered = false;
    return {};
}

std::string witness_value(const std::string& witness, const std::string& temp, const struct stat& st)
{
    return leaf_of(witness) + "/" + leaf_of(temp) + "/" + std::to_string(st.st_dev) + "/" + std::to_string(st.st_ino);
}

// Creates the temporary of target that is never marked itself, so that the file put in place never
// bears the mark: the temporary is made unnamed (O_TMPFILE) and locked, then its witness, a second
// temporary of target, empty, locked and marked with a value that names itself, the temporary and
// the temporary's device and inode, is linked under its name, and only then the temporary under its
// own. A kill at any moment leaves nothing, the witness alone, or the witness and the temporary,
// which the cleaning takes together; once the temporary is renamed into place the witness goes.
// 0 with the names and the descriptors; -1 where the file system makes no unnamed files or no link
// to one (the caller makes a marked temporary instead); an errno value otherwise.
int create_witnessed_temporary(const std::string& target, std::string& temp, int& fd, std::string& witness,
                               int& witness_fd)
{
    const std::string folder = folder_of(target), stem = temporary_stem(target);
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed < 0)
        return -1;
    const int wfd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    struct stat st {};
    if (wfd < 0 || ::fstat(unnamed, &st) != 0) {
        ::close(unnamed);
        if (wfd >= 0)
            ::close(wfd);
        return -1;
    }
    ::flock(unnamed, LOCK_EX | LOCK_NB);
    ::flock(wfd, LOCK_EX | LOCK_NB);
    const auto give_up = [&](int result) {
        if (!witness.empty()) {
            ::unlink(witness.c_str());
            scratch_unregister(witness);
        }
        if (!temp.empty())
            scratch_unregister(temp);
        witness.clear();
        temp.clear();
        ::close(unnamed);
        ::close(wfd);
        return result;
    };
    bool witness_registered = false, temp_registered = false;
    temp = free_temporary_name(stem, temp_registered);
    if (temp.empty())
        return give_up(EEXIST);
    for (int attempt = 0; witness.empty(); ++attempt) {
        std::string name = free_temporary_name(stem, witness_registered);
        if (name.empty() || name == temp || attempt == 100) {
            if (witness_registered)
                scratch_unregister(name);
            return give_up(EEXIST);
        }
        const std::string value = witness_value(name, temp, st);
        if (::fsetxattr(wfd, kTemporaryMark, value.data(), value.size(), 0) != 0 && errno != ENOTSUP)
            return give_up(-1);  // no room for the mark: a marked temporary is made instead
        const int err = name_unnamed_file(wfd, name);
        if (err == 0) {
            witness = name;
        } else {
            if (witness_registered)
                scratch_unregister(name);
            if (err != EEXIST)
                return give_up(-1);
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int err = name_unnamed_file(unnamed, temp);
        if (err == 0) {
            fd = unnamed;
            witness_fd = wfd;
            return 0;
        }
        if (err != EEXIST)
            return give_up(-1);
        // Taken meanwhile: the witness names the next free name before it is linked.
        if (temp_registered)
            scratch_unregister(temp);
        temp = free_temporary_name(stem, temp_registered);
        const std::string value = witness_value(witness, temp, st);
        if (temp.empty() || (::fsetxattr(wfd, kTemporaryMark, value.data(), value.size(), 0) != 0 && errno != ENOTSUP))
            return give_up(EEXIST);
    }
    return give_up(EEXIST);
}

}  // namespace

std::string temporary_stem(const std::string& target)
{
    return folder_of(target) + "/." + leaf_of(target) + std::string(kTemporaryInfix);
}

int create_marked_temporary(const std::string& target, std::string& temp, int& fd)
{
    return create_temporary(target, temp, fd, false);
}

namespace {

int write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

int create_whole_file(const std::string& path, std::string_view contents, mode_t mode, int& fd,
                      const std::function<void(int)>& before_named)
{
    fd = -1;
    const auto fill = [&](int d) {
        int err = write_all(d, contents);
        if (err == 0 && ::fchmod(d, mode) != 0)
            err = errno;
        if (err == 0 && ::fsync(d) != 0)
            err = errno;
        return err;
    };
    const int unnamed = ::open(folder_of(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        int err = fill(unnamed);
        if (err == 0) {
            if (before_named)
                before_named(unnamed);
            err = name_unnamed_file(unnamed, path);
            if (err == 0) {
                fd = unnamed;
                sync_folder(folder_of(path));
                return 0;
            }
        }
        ::close(unnamed);
        // Only a link the system cannot make is tried again the other way; a full disk or a name
        // already taken is the answer.
        if (err == EEXIST || err == ENOSPC || err == EDQUOT || err == EIO || err == EROFS)
            return err;
    }
    // Made under its name: what before_named sets is set at once, then it is written. A reader
    // tells it from a whole one by what it holds.
    const int named = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named < 0)
        return errno;
    if (before_named)
        before_named(named);
    if (const int err = fill(named); err != 0) {
        ::unlink(path.c_str());
        ::close(named);
        return err;
    }
    fd = named;
    sync_folder(folder_of(path));
    return 0;
}

int create_whole_file(const std::string& path, std::string_view contents, mode_t mode)
{
    int fd = -1;
    const int err = create_whole_file(path, contents, mode, fd);
    if (fd >= 0)
        ::close(fd);
    return err;
}

int create_marked_file(const std::string& path, std::string_view contents, int& fd)
{
    return create_whole_file(path, contents, 0600, fd, [&path](int d) {
        ::flock(d, LOCK_EX | LOCK_NB);
        mark_temporary(d, path);
    });
}

void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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

// What the mark of the temporary `path` reads from fd: 1 when it names path, 0 when it does not or
// is missing, -1 when the file system keeps no marks.
int mark_names(int fd, const std::string& path)
{
    const std::string name = leaf_of(path);
    std::string value(name.size() + 1, '\0');  // one more: a longer value is not this name
    const ssize_t n = ::fgetxattr(fd, kTemporaryMark, value.data(), value.size());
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

namespace {

// Whether another holds a POSIX lock (fcntl, lockf) on any part of the file open as fd, which
// flock does not see. A read lock of the open file description on the whole file is taken here:
// refused while another holds a write lock, and keeping any new one out until fd is closed; a read
// lock of another's is then asked for. A file system that keeps no such locks has none held.
bool held_by_posix_lock(int fd)
{
    struct flock whole {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0)
        return errno == EAGAIN || errno == EACCES;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

int lock_if_unheld(const std::string& path, const struct stat& st, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !held_by_posix_lock(fd) && ::fstat(fd, &held) == 0 &&
        held.st_dev == st.st_dev && held.st_ino == st.st_ino)
        return fd;
    ::close(fd);
    return -1;
}

bool still_names(const std::string& path, const struct stat& st)
{
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

namespace {

// The temporary the witness open as fd (found under `path`, a temporary of real) answers for: its
// path and its device and inode, when the witness's mark says so.
struct Witnessed {
    std::string path;
    unsigned long long device = 0, inode = 0;
};
std::optional<Witnessed> witnessed_by(int fd, const std::string& path, const std::string& real)
{
    char value[1024];
    const ssize_t n = ::fgetxattr(fd, kTemporaryMark, value, sizeof value);
    if (n <= 0)
        return std::nullopt;
    const std::string text(value, static_cast<std::size_t>(n)), own = leaf_of(path);
    // "<witness>/<temporary>/<device>/<inode>"
    if (text.compare(0, own.size() + 1, own + "/") != 0)
        return std::nullopt;
    const std::size_t name_end = text.find('/', own.size() + 1);
    const std::size_t device_end = name_end == std::string::npos ? name_end : text.find('/', name_end + 1);
    if (device_end == std::string::npos)
        return std::nullopt;
    const std::string name = text.substr(own.size() + 1, name_end - own.size() - 1);
    const std::string prefix = "." + leaf_of(real) + std::string(kTemporaryInfix);
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
        !is_temporary_suffix(std::string_view(name).substr(prefix.size())) || name == own)
        return std::nullopt;
    Witnessed w;
    w.path = folder_of(path) + "/" + name;
    char* end = nullptr;
    const std::string device = text.substr(name_end + 1, device_end - name_end - 1),
                      inode = text.substr(device_end + 1);
    errno = 0;
    w.device = std::strtoull(device.c_str(), &end, 10);
    if (device.empty() || *end != '\0' || errno != 0)
        return std::nullopt;
    w.inode = std::strtoull(inode.c_str(), &end, 10);
    if (inode.empty() || *end != '\0' || errno != 0)
        return std::nullopt;
    return w;
}

// Removes the temporary a stale witness answers for: still that file, a regular file of ours that
// nobody holds.
void remove_witnessed(const Witnessed& w)
{
    struct stat st {};
    if (::lstat(w.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<unsigned long long>(st.st_dev) != w.device || static_cast<unsigned long long>(st.st_ino) != w.inode)
        return;
    if (const int fd = lock_if_unheld(w.path, st); fd >= 0) {
        if (still_names(w.path, st))
            ::unlink(w.path.c_str());
        ::close(fd);
    }
}

}  // namespace

void remove_stale_temporaries(const std::string& real)
{
    for (const std::string& path : temporaries_of(real)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !may_be_left_over(st))
            continue;
        if (const int fd = lock_if_unheld(path, st); fd >= 0) {
            // The mark is looked at on the locked file itself, and the name once more at the end.
            // A witness takes the temporary it answers for along (that one bears no mark itself).
            if (bears_temporary_mark(fd, path)) {
                if (still_names(path, st))
                    ::unlink(path.c_str());
            } else if (const std::optional<Witnessed> w = witnessed_by(fd, path, real)) {
                remove_witnessed(*w);
                if (still_names(path, st))
                    ::unlink(path.c_str());
            }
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
    late_mode_ = -1;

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
    if (std::optional<std::string> refusal =
            look.place != OutputPlace::absent ? run_file_refusal(target_) : std::nullopt) {
        error = std::move(*refusal);
        return EPERM;
    }
    if (look.place == OutputPlace::regular) {
        if (const int err = replace_refusal(target_); err != 0) {
            error = "Cannot open file " + target_ + ": " + reason_text(err);
            return err;
        }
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

    int fd = -1;
    int err = create_witnessed_temporary(target_, temp_, fd, witness_, witness_fd_);
    if (err < 0)
        err = create_temporary(target_, temp_, fd);
    if (err != 0) {
        error = "Cannot open file " + target_ + ": " + reason_text(err);
        return err;
    }
    // Held while the file is written, through a second descriptor that outlives the stdio file up to
    // the rename: a later run removes only temporaries nobody holds, and only those marked as ours
    // (or answered for by a marked witness).
    lock_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // The file gets the owner, group and mode of the one it replaces, as far as its writer may give
    // them (replacement_mode). A mode that keeps its owner from changing the
    // file would keep a mark on it: on a marked temporary such a mode is given once the mark is off,
    // and the mode with the owner's write permission now, so that a system that refuses the change
    // refuses it before anything is in place. A refused change is the write's failure: the file
    // would be put in place private to its owner, and stay so on every later write.
    const mode_t mode = look.place == OutputPlace::regular ? replacement_mode(fd, target_, look.mode & 07777)
                                                           : (0666 & ~current_umask());
    const bool late = witness_.empty() && (mode & S_IWUSR) == 0 && ::geteuid() != 0;
    int fault = give_mode(fd, late ? (mode | S_IWUSR) : mode);
    if (late)
        late_mode_ = static_cast<int>(mode);
    file_ = fault == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
        if (fault == 0)
            fault = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        forget_temp();
        forget_witness();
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
    // A witnessed temporary bears no mark: renamed into place, it is the finished file, and its
    // witness goes after it. A marked one (where the file system makes no unnamed files) is renamed
    // first and unmarked after, on the file still held: no call does both, and the other order would
    // leave, when killed in between, a whole temporary without the mark that no cleaning may take;
    // this one leaves the finished file with a mark that names another file, which no cleaning takes
    // for a temporary and the next write replaces.
    // The target's mode is looked at again just before it is replaced: it may have changed since.
    if (err == 0 && !in_place_)
        err = replace_refusal(target_);
    if (err == 0 && !in_place_ && std::rename(temp_.c_str(), target_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        if (!in_place_)
            ::unlink(temp_.c_str());
        forget_temp();
        forget_witness();
        release_lock();
        error = "Cannot write file " + target_ + ": " + reason_text(err);
        return err;
    }
    forget_temp();
    if (!in_place_ && !witness_.empty()) {
        forget_witness();
    } else if (!in_place_ && lock_fd_ >= 0) {
        unmark_temporary(lock_fd_);
        if (late_mode_ >= 0)
            err = give_mode(lock_fd_, static_cast<mode_t>(late_mode_));
    }
    release_lock();
    if (!in_place_)
        remove_stale_temporaries(target_);
    if (err != 0) {
        // In place already, with the owner's write permission the earlier file did not give.
        error = "Cannot write file " + target_ + ": " + reason_text(err);
        return err;
    }
    return 0;
}

void AtomicFile::forget_temp()
{
    if (!temp_.empty())
        scratch_unregister(temp_);
    temp_.clear();
}

void AtomicFile::forget_witness()
{
    if (!witness_.empty()) {
        ::unlink(witness_.c_str());
        scratch_unregister(witness_);
    }
    witness_.clear();
    if (witness_fd_ >= 0)
        ::close(witness_fd_);
    witness_fd_ = -1;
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
    forget_witness();
    release_lock();
    write_path_.clear();
    stream_.reset();
    buf_.reset();
}

int check_output_target(std::string_view target, std::string& error)
{
    const std::string name(target);
    if (!has_control_character(name) && look_at_output(name).place == OutputPlace::in_place) {
        if (std::optional<std::string> refusal = run_file_refusal(name)) {
            error = std::move(*refusal);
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
