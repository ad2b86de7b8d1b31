// file_tree.cpp — digests of files and folder trees, and their removal, through open folders.
#include "base/platform/file_tree.h"

#include "base/platform/path_parts.h"
#include "base/platform/sha256.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace zoral {
namespace {

// The names in the open folder fd (not "." and ".."), sorted byte for byte; the folder stays open.
// False when it cannot be listed.
bool names_in(int fd, std::vector<std::string>& names)
{
    const int listed = ::dup(fd);
    if (listed < 0)
        return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

// The bytes of the regular file name in folder at, into sum; 0 or an errno.
int add_file(Sha256& sum, int at, const char* name)
{
    const int fd = ::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EINVAL;
    }
    char buffer[1 << 16];
    int err = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        sum.add(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return err;
}

std::string link_text(int at, const char* name)
{
    std::string text(4096, '\0');
    const ssize_t n = ::readlinkat(at, name, text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::string kind_word(mode_t mode)
{
    return S_ISFIFO(mode)   ? "fifo"
           : S_ISCHR(mode)  ? "char"
           : S_ISBLK(mode)  ? "block"
           : S_ISSOCK(mode) ? "socket"
                            : "other";
}

// One entry of a folder: its kind and name (shown: the name it counts under), then what it holds.
// A name's length goes first, so that no name can run into what follows it.
int add_entry(Sha256& sum, int at, const std::string& name, const std::string& shown, int depth);

int add_folder(Sha256& sum, int fd, int depth)
{
    if (depth > 256)
        return ELOOP;  // deeper than any project's folders: a tree made to exhaust the walk
    std::vector<std::string> names;
    if (!names_in(fd, names))
        return errno != 0 ? errno : EIO;
    for (const std::string& name : names)
        if (const int err = add_entry(sum, fd, name, name, depth + 1); err != 0)
            return err;
    return 0;
}

int add_entry(Sha256& sum, int at, const std::string& name, const std::string& shown, int depth)
{
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const auto head = [&](std::string_view kind) {
        sum.add(kind);
        sum.add(" " + std::to_string(shown.size()) + " ");
        sum.add(shown);
        sum.add("\n");
    };
    if (S_ISREG(st.st_mode)) {
        head("file");
        Sha256 bytes;
        if (const int err = add_file(bytes, at, name.c_str()); err != 0)
            return err;
        sum.add(bytes.hex());
    } else if (S_ISDIR(st.st_mode)) {
        head("folder");
        const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int err = add_folder(sum, fd, depth);
        ::close(fd);
        if (err != 0)
            return err;
        sum.add("end\n");
    } else if (S_ISLNK(st.st_mode)) {
        head("link");
        const std::string text = link_text(at, name.c_str());
        sum.add(std::to_string(text.size()) + " ");
        sum.add(text);
    } else {
        head(kind_word(st.st_mode));
    }
    sum.add("\n");
    return 0;
}

// Removes everything in the open folder fd; 0 or the errno of the first entry that stayed.
int remove_contents(int fd, int depth)
{
    if (depth > 256)
        return ELOOP;
    std::vector<std::string> names;
    if (!names_in(fd, names))
        return errno != 0 ? errno : EIO;
    int first = 0;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && first == 0)
                first = errno;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                // Swapped for a link (or a file) since it was looked at: that goes, as a name.
                if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(fd, name.c_str(), 0) == 0)
                    continue;
                if (first == 0)
                    first = errno;
                continue;
            }
            int err = remove_contents(child, depth + 1);
            ::close(child);
            if (err == 0 && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                err = errno;
            if (err != 0 && first == 0)
                first = err;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
            // A folder put in its place since: an empty one goes, one that holds anything stays.
            if (errno == EISDIR && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0)
                continue;
            if (errno != ENOENT && first == 0)
                first = errno;
        }
    }
    return first;
}

}  // namespace

TreeDigest tree_digest(const std::string& path)
{
    TreeDigest result;
    const int at = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        result.present = errno != ENOENT && errno != ENOTDIR;
        result.error = result.present ? errno : 0;
        return result;
    }
    struct stat st {};
    const std::string name = leaf_of(path);
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        result.present = errno != ENOENT && errno != ENOTDIR;
        result.error = result.present ? errno : 0;
        ::close(at);
        return result;
    }
    result.present = true;
    Sha256 sum;
    // The top's own name does not count: the staged copy and the one in place hold the same.
    result.error = add_entry(sum, at, name.empty() ? std::string(".") : name, std::string(), 0);
    ::close(at);
    if (result.error == 0)
        result.digest = sum.hex();
    return result;
}

int remove_tree(const std::string& path)
{
    const int at = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return errno == ENOENT ? 0 : errno;
    const std::string name = leaf_of(path);
    int err = 0;
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno == ENOENT ? 0 : errno;
    } else if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(at, name.c_str(), 0) != 0 && errno != ENOENT)
            err = errno;
    } else {
        const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            if ((err == ELOOP || err == ENOTDIR) && ::unlinkat(at, name.c_str(), 0) == 0)
                err = 0;
        } else {
            err = remove_contents(fd, 0);
            ::close(fd);
            if (err == 0 && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                err = errno;
        }
    }
    ::close(at);
    return err;
}

}  // namespace zoral
