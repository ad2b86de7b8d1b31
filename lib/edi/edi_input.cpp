// edi_input.cpp — see edi_input.h.
#include "edi_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

std::string kindText(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// EISDIR and EINVAL are the two codes InputFault::notRegular() tests, so a folder and a special
// file both count as not regular. A named pipe yields EINVAL with "a FIFO, not a regular file".
int refuseKind(mode_t mode, EDI::InputFault& fault)
{
    fault = S_ISDIR(mode) ? EDI::InputFault{EISDIR, std::strerror(EISDIR)}
                          : EDI::InputFault{EINVAL, kindText(mode) + ", not a regular file"};
    return -1;
}

EDI::InputFault linkFault()
{
    return {ELOOP,
            "a symbolic link, which the program does not write through; name the file it links to, or "
            "remove the link"};
}

int refuseErrno(EDI::InputFault& fault)
{
    // Copied before the string is built, since later library calls may change errno.
    const int e = errno;
    fault = {e, std::strerror(e)};
    return -1;
}

}  // namespace

int EDI::openRegularFile(const std::string& name, InputFault& fault)
{
    fault = {};
    struct stat st {};
    // A failing stat is not reported here: the open below meets the name again and supplies the
    // errno.
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuseKind(st.st_mode, fault);
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuseErrno(fault);
    if (::fstat(fd, &st) != 0) {
        // The fault is taken before close(), which may overwrite errno.
        refuseErrno(fault);
        ::close(fd);
        return -1;
    }
    // The name may have come to mean another file since stat(), so the descriptor itself is
    // checked.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuseKind(st.st_mode, fault);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int EDI::openWritableFile(const std::string& name, InputFault& fault)
{
    fault = {};
    struct stat st {};
    // Looked at without opening: opening a device may act on it.
    if (::lstat(name.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            fault = linkFault();
            return -1;
        }
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
            return refuseKind(st.st_mode, fault);
    }
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of waiting, and O_NOFOLLOW
    // catches a link made after the lstat above.
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved first, because the lstat on the next line may replace errno.
        const int e = errno;
        const bool seen = ::lstat(name.c_str(), &st) == 0;
        // ELOOP can also come from links among the parent directories, so the link text is given
        // only when the last component is one.
        if (e == ELOOP && seen && S_ISLNK(st.st_mode))
            fault = linkFault();
        else if (e == ENXIO && seen && S_ISFIFO(st.st_mode))
            fault = {ENXIO, "a FIFO with no reader"};
        else
            fault = {e, std::strerror(e)};
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        refuseErrno(fault);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        return refuseKind(st.st_mode, fault);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
