// file_faults.cpp — see file_faults.h.
#include "base/platform/file_faults.h"

#include "base/strings/control_characters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zoral {

FileFault text_file_fault(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return {e, std::strerror(e)};
    }
    FileFault fault;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        fault = {EISDIR, std::strerror(EISDIR)};
    } else if (S_ISREG(st.st_mode)) {
        // Only a plain file is looked into: a fifo or a terminal would be consumed by the look.
        std::vector<char> head(64 * 1024);
        ssize_t got = 0;
        do
            got = ::read(fd, head.data(), head.size());
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            const int e = errno;
            fault = {e, std::strerror(e)};
        } else {
            const auto end = head.begin() + got;
            const auto nul = std::find(head.begin(), end, '\0');
            if (nul != end)
                fault = {EILSEQ, "not a text file, a NUL byte in line " +
                                     std::to_string(std::count(head.begin(), nul, '\n') + 1)};
        }
    }
    ::close(fd);
    return fault;
}

std::string file_fault_text(std::string_view what, const std::string& path, const FileFault& fault)
{
    return "Cannot read " + std::string(what) + " (" + fault.reason + "): " + shown_with_escapes(path);
}

}  // namespace zoral
