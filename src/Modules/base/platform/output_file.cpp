// output_file.cpp — see output_file.h.
#include "base/platform/output_file.h"

#include "base/platform/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zoral {
namespace {

FileFault system_fault(int err) { return {err, std::strerror(err)}; }

// The refusal of what is there, by its kind.
FileFault kind_fault(unsigned mode)
{
    // Only a mode from lstat can be a link. One from fstat, as in the last check of
    // open_output_file, describes what the descriptor has open.
    if (S_ISLNK(mode))
        return {ELOOP,
                "a symbolic link, which the program does not write through; name the file it links to, or "
                "remove the link"};
    if (S_ISDIR(mode))
        return system_fault(EISDIR);
    return {EINVAL, file_kind_text(mode) + ", not a regular file"};
}

}  // namespace

OutputLook look_at_output(const std::string& path)
{
    OutputLook look;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT)
            look.place = OutputPlace::absent;
        else
            look.fault = system_fault(err);
        // An absent name leaves mode at 0; any other lstat failure keeps the default place,
        // refused, and carries its reason.
        return look;
    }
    look.mode = st.st_mode;
    if (S_ISREG(st.st_mode))
        look.place = OutputPlace::regular;
    else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))
        look.place = OutputPlace::in_place;
    else
        look.fault = kind_fault(st.st_mode);
    return look;
}

int open_output_file(const std::string& path, int flags, FileFault& fault)
{
    fault = {};
    // Looking comes before opening because open with O_TRUNC would already have emptied a file,
    // and opening a device may act on it.
    const OutputLook look = look_at_output(path);
    if (look.place == OutputPlace::refused) {
        fault = look.fault;
        return -1;
    }
    // O_NOFOLLOW: a link put in the file's place meanwhile is not followed either. O_NONBLOCK: a FIFO
    // with no reader refuses at once (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved first, since the lstat below can overwrite errno.
        const int err = errno;
        struct stat now {};
        const bool seen = ::lstat(path.c_str(), &now) == 0;
        // ELOOP also arises from a loop of links among the folders of the path, so the link is
        // blamed only when the last name is one now.
        if (err == ELOOP && seen && S_ISLNK(now.st_mode))
            fault = kind_fault(now.st_mode);
        else if (err == ENXIO && seen && S_ISFIFO(now.st_mode))
            fault = {ENXIO, "a FIFO with no reader"};
        else
            fault = system_fault(err);
        return -1;
    }
    // The name may have changed since the look, so the kind is checked again on the descriptor
    // itself.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fault = system_fault(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        fault = kind_fault(st.st_mode);
        return -1;
    }
    // Written as any file is from here on: a write waits for a slow reader instead of failing.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string output_open_refusal(std::string_view path, const FileFault& fault)
{
    return "Cannot open file " + std::string(path) + ": " + fault.reason;
}

FileFault OutputFile::open(const std::string& path)
{
    // Closing first releases an earlier file and clears its error, which would otherwise block
    // every write to the new one.
    close();
    FileFault fault;
    fd_ = open_output_file(path, O_WRONLY | O_CREAT | O_TRUNC, fault);
    return fault;
}

bool OutputFile::write(std::string_view bytes)
{
    // On a file that is not open this returns false while error() stays 0.
    if (fd_ < 0 || error_ != 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is recorded as EIO; retrying it could loop forever.
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        // A write may take only part: of 10 bytes with 4 taken, the last 6 go round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::write_line(std::string_view text)
{
    if (fd_ < 0 || error_ != 0)
        return false;
    static const char kLineEnd = '\n';
    std::string_view end(&kLineEnd, 1);
    while (!text.empty()) {
        iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>(end.data()), 1}};
        const ssize_t n = ::writev(fd_, parts, 2);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        const auto written = static_cast<std::size_t>(n);
        // For a text of 5 bytes, 6 written means the line end went too; 5 empties the text and
        // leaves the end to write() below; 3 leaves 2 bytes for another writev.
        if (written > text.size())
            return true;
        text.remove_prefix(written);
    }
    return write(end);
}

void OutputFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // The error is forgotten here, so a caller must read error() before closing.
    error_ = 0;
}

}  // namespace zoral
