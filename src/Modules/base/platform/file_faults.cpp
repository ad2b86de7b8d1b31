// file_faults.cpp — see file_faults.h.
#include "base/platform/file_faults.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/platform/text_input.h"
#include "base/strings/control_characters.h"

namespace zoral {

FileFault text_file_fault(const std::string& path)
{
    TextInputFile file;
    const FileFault fault = file.open(path);
    // The content is looked at only once the open has succeeded, and through the same open file,
    // so the path is not resolved twice.
    return fault.error != 0 ? fault : binary_content_fault(file);
}

std::string file_fault_text(std::string_view what, const std::string& path, const FileFault& fault)
{
    return "Cannot read " + std::string(what) + " (" + fault.reason + "): " + shown_with_escapes(path);
}

std::string missing_folder_text(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // A bare "out.txt" or a file directly under the root, "/out.txt", gives no folder to report.
    if (slash == std::string::npos || slash == 0)
        return {};
    std::string folder = path.substr(0, slash);
    // For "a//b.txt" the cut leaves "a/", trimmed to "a" because the message adds its own slash; a
    // lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 || errno != ENOENT)
        return {};
    return "the folder " + shown_with_escapes(folder) + "/ does not exist";
}

std::string missing_file_text(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as an existing entry.
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
        return {};
    return "The file " + path + " does not exist";
}

}  // namespace zoral
