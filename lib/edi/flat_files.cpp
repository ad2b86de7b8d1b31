// flat_files.cpp — flat interface: handles, opening and closing files, header texts.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "edi_flat.h"
#include "flat_common.h"

using namespace EDI;

EDI::FolderEntry* EDI::entryFromHandle(int handle)
{
    const int index = handle >> 20;  // arithmetic shift: a negative handle gives no file
    const int entry = handle & 0xFFFFF;
    File* f = fileAt(index);
    return f ? f->entryAt(entry) : nullptr;
}

EDI::File* EDI::fileFromHandle(int handle) { return dynamic_cast<File*>(entryFromHandle(handle)); }

EDI::Folder* EDI::folderFromHandle(int handle) { return dynamic_cast<Folder*>(entryFromHandle(handle)); }

int EDI::flat::findVariable(int handle, const std::string& name, Variable*& variable)
{
    variable = nullptr;
    Folder* folder = folderFromHandle(handle);
    if (!folder)
        return errInvalidDescriptor;
    variable = folder->findVariable(name);
    return variable ? success : errNoEntry;
}

namespace {

std::string& last_open_error()
{
    static std::string text;
    return text;
}

}  // namespace

int edi_open_file(int* handle, const char* name, const char* status, int name_len, int status_len)
{
    const std::string word = flat::text(status, status_len);
    if (word != "new" && word != "old" && word != "unknown")
        return errUnknownOption;
    const std::string fileName = flat::text(name, name_len);
    // "unknown" reads a file that exists and starts empty otherwise.
    struct stat info {};
    const bool exists = ::stat(fileName.c_str(), &info) == 0;
    if (word == "old" && !exists) {
        // A file to read that is not there is "file not found": nothing is opened or created.
        last_open_error() = "cannot open " + fileName + ": " + std::strerror(errno);
        return errFileNotFound;
    }
    errno = 0;
    File* f = new File(fileName, modeRead | modeWrite);
    if (!f->format) {
        const int reason = errno;
        last_open_error() = "cannot open " + fileName + (reason != 0 ? ": " + std::string(std::strerror(reason)) : "");
        // The path can be neither opened nor created: a handle would only collect data that
        // closing could never write, so the caller learns it now.
        f->writeOnClose = false;
        delete f;
        return errFileNotFound;
    }
    if (word == "old" || (word == "unknown" && exists)) {
        // A folder, a fifo or a device named as the file to read is refused with its kind, unread.
        if (!f->openFault.empty()) {
            last_open_error() = "cannot open " + fileName + ": " + f->openFault;
            f->writeOnClose = false;
            delete f;
            return errFileNotFound;
        }
        const int rc = f->read();
        if (rc != success && !(word == "unknown" && rc == errFileNotFound)) {
            last_open_error() = f->errorText(rc);
            f->writeOnClose = false;  // nothing half-read is written back
            delete f;
            return rc;
        }
    }
    *handle = (f->fileIndex << 20) | f->id;
    return success;
}

int edi_close_file(const int* handle)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    const int rc = f->close();
    if (rc == success)
        delete f;  // else it stays open under its handle
    return rc;
}

int edi_discard_file(const int* handle)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    f->writeOnClose = false;
    f->close();
    delete f;
    return success;
}

int edi_error_text(const int* handle, const int* code, char* text, int* text_len, int width)
{
    return flat::putText(edi_error_string(*handle, *code), text, width, text_len) ? 1 : 0;
}

std::string edi_error_string(int handle, int code)
{
    const File* f = flat::fileFromHandle(handle);
    return f ? f->errorText(code) : "invalid file type";
}

std::string edi_open_error_string() { return last_open_error(); }

int edi_set_format(const int* handle, const char* format, int format_len)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    return f->setFormat(flat::text(format, format_len));
}

int edi_set_tool(const int* handle, const char* tool, const char* version, int tool_len, int version_len)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    f->toolName = flat::text(tool, tool_len);
    f->toolVersion = flat::text(version, version_len);
    return success;
}

int edi_set_user(const int* handle, const char* project, const char* user, const char* affiliation, int project_len,
                 int user_len, int affiliation_len)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    f->project = flat::text(project, project_len);
    f->userName = flat::text(user, user_len);
    f->affiliation = flat::text(affiliation, affiliation_len);
    return success;
}

int edi_set_user_text(const int* handle, const int* count, const char* rows, const int* lengths, const int* flags,
                      int width)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    for (int i = 0; i < *count; ++i)
        f->userText.push_back({flat::listText(rows, lengths, i, width), flags[i] != 0});
    return success;
}

int edi_delete_user_text(const int* handle, const int* first, const int* last)
{
    File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    const int count = static_cast<int>(f->userText.size());
    const int to = (*last < 0 || *last > count) ? count : *last;
    if (*first <= 0 || *first > count + 1 || to < *first - 1)
        return errInvalidInteger;
    f->removeUserText(static_cast<std::size_t>(*first - 1), static_cast<std::size_t>(to));
    return success;
}

int edi_get_stamps(const int* handle, char* version, int* version_len, char* format, int* format_len, char* date_time,
                   int* date_time_len, int version_width, int format_width, int date_time_width)
{
    const File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    bool cut = flat::putText(f->version, version, version_width, version_len);
    cut = flat::putText(f->formatName, format, format_width, format_len) || cut;
    cut = flat::putText(f->dateTime, date_time, date_time_width, date_time_len) || cut;
    return cut ? 1 : 0;
}

int edi_get_tool(const int* handle, char* tool, int* tool_len, char* version, int* version_len, int tool_width,
                 int version_width)
{
    const File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    bool cut = flat::putText(f->toolName, tool, tool_width, tool_len);
    cut = flat::putText(f->toolVersion, version, version_width, version_len) || cut;
    return cut ? 1 : 0;
}

int edi_get_user(const int* handle, char* project, int* project_len, char* user, int* user_len, char* affiliation,
                 int* affiliation_len, int project_width, int user_width, int affiliation_width)
{
    const File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    bool cut = flat::putText(f->project, project, project_width, project_len);
    cut = flat::putText(f->userName, user, user_width, user_len) || cut;
    cut = flat::putText(f->affiliation, affiliation, affiliation_width, affiliation_len) || cut;
    return cut ? 1 : 0;
}

int edi_get_user_text(const int* handle, int* count, char* rows, int* lengths, int* longest, int width)
{
    const File* f = flat::fileFromHandle(*handle);
    if (!f)
        return errInvalidDescriptor;
    const int capacity = *count;
    int longestCut = 0;
    const int lines = static_cast<int>(f->userText.size());
    for (int i = 0; i < lines; ++i) {
        const std::string& line = f->userText[i].text;
        if (i < capacity)
            flat::putListText(line, rows, lengths, i, width, longestCut);
        else if (static_cast<int>(line.size()) > width)
            longestCut = std::max(longestCut, static_cast<int>(line.size()));
    }
    *longest = longestCut;
    *count = lines;
    return (longestCut != 0 || capacity < lines) ? 1 : 0;
}
