// file_units.cpp — the unit table (units 7 to 99), opening files on free units, record I/O and
// scratch-file names.
#include "util/file_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/platform/output_file.h"
#include "base/platform/run_inputs.h"
#include "base/platform/scratch_files.h"
#include "base/platform/text_input.h"
#include "base/strings/vstr.h"

namespace zoral {
namespace {

struct Connection {
    std::FILE* stream = nullptr;
    std::string name;
    dev_t device = 0;  // the file's identity, so that another spelling of its name finds it
    ino_t inode = 0;
    bool binary = false;
    bool unbuffered = false;
    // A file written whole: the stream is the temporary's, renamed over the name by finish_unit.
    std::unique_ptr<AtomicFile> replacement;
};

struct FileUnits {
    std::array<Connection, LAST_FILE_UNIT + 1> units;
    std::vector<std::string> scratch_names;  // handed out by TEMP_FILE_NAME, in order
    std::string last_open_error;
    FileFault last_read_fault;
};

FileUnits& table()
{
    static FileUnits t;
    return t;
}

Connection* connection(int unit)
{
    if (unit < FIRST_FILE_UNIT || unit > LAST_FILE_UNIT)
        return nullptr;
    Connection& c = table().units[static_cast<std::size_t>(unit)];
    return c.stream != nullptr ? &c : nullptr;
}

// What an inquiry by name learns: whether the file exists and which unit it is connected to.
struct Inquiry {
    bool ok = true;
    bool exists = false;
    bool is_directory = false;
    int unit = -1;
};

Inquiry inquire(const std::string& name)
{
    Inquiry q;
    // A file being replaced is still written under another name: it is found by the name it was
    // opened with.
    for (int u = FIRST_FILE_UNIT; u <= LAST_FILE_UNIT && q.unit < 0; ++u)
        if (const Connection* c = connection(u); c != nullptr && c->replacement && c->name == name)
            q.unit = u;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        q.ok = (errno == ENOENT || errno == ENOTDIR);
        return q;
    }
    q.exists = true;
    q.is_directory = S_ISDIR(st.st_mode);
    for (int u = FIRST_FILE_UNIT; u <= LAST_FILE_UNIT && q.unit < 0; ++u) {
        const Connection* c = connection(u);
        if (c != nullptr && !c->replacement && c->device == st.st_dev && c->inode == st.st_ino) {
            q.unit = u;
            break;
        }
    }
    return q;
}

bool is_unformatted(std::string_view form)
{
    const auto first = form.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    form.remove_prefix(first);
    std::string word;
    for (char c : form.substr(0, 20))
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!word.empty() && word.back() == ' ')
        word.pop_back();
    return word == "unformatted";
}

// Connects an open descriptor to the unit; closes the descriptor when that fails.
bool connect(int unit, int fd, const char* mode, const std::string& name, bool binary, bool unbuffered)
{
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    ::fstat(fd, &st);
    Connection& c = table().units[static_cast<std::size_t>(unit)];
    c = Connection{stream, name, st.st_dev, st.st_ino, binary, unbuffered, nullptr};
    return true;
}

enum class Access { write, read_write };

// The whole of the file `name` as the start of `to`; false with `error` set when it cannot be read.
bool copy_into(const std::string& name, AtomicFile& to, std::string& error)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return true;  // a device or pipe is written in place: there is nothing to keep
    // Read through the one door: a fifo put in the file's place meanwhile is refused, not waited for.
    FileFault fault;
    const int fd = open_regular_file(name, fault);
    std::FILE* in = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (in == nullptr) {
        if (fd >= 0) {
            fault = {errno, std::strerror(errno)};
            ::close(fd);
        }
        error = "Cannot open file " + name + ": " + fault.reason;
        return false;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        to.write(std::string_view(buffer, n));
    const bool read_ok = !std::ferror(in);
    std::fclose(in);
    if (!read_ok)
        error = "Cannot read file " + name + ": " + std::strerror(EIO);
    return read_ok;
}

void open_for_writing(Access access, std::string_view file_name, std::string_view form, std::string_view status_word,
                      int& unit, int& error, bool append, bool unbuffered)
{
    error = 0;
    unit = -1;
    const std::string name(trim(file_name));
    table().last_open_error.clear();
    const Inquiry q = inquire(name);
    if (!q.ok) {
        error = 1;
        return;
    }
    if (q.unit >= 0)
        close_unit(q.unit);
    const std::string status = trim(status_word);
    if (status == "OLD") {
        if (!q.exists) {
            error = 2;
            table().last_open_error = "Cannot open file " + name + ": " + std::strerror(ENOENT);
            return;
        }
    } else if (status == "NEW" && q.exists) {
        error = 8;
        return;
    } else if (append) {
        error = 6;  // appending only makes sense to a file that must exist
        return;
    }
    const int free_unit = GET_FREE_UNIT();
    if (free_unit < 0) {
        error = 4;
        return;
    }
    if (q.is_directory) {
        error = 5;
        table().last_open_error = "Cannot open file " + name + ": " + std::strerror(EISDIR);
        return;
    }
    // A file appended to record by record as it is made (unbuffered) is a log: it stays in place.
    const bool in_place = status == "STREAM" || (append && unbuffered) || (!append && status == "NEW");
    if (access == Access::write && !in_place) {
        // Written whole, or appended to a copy: the earlier file stays until the new one is complete.
        auto replacement = std::make_unique<AtomicFile>();
        if (replacement->open(name, table().last_open_error) != 0) {
            error = 5;
            return;
        }
        if (append && !copy_into(name, *replacement, table().last_open_error)) {
            error = 5;
            return;
        }
        Connection& c = table().units[static_cast<std::size_t>(free_unit)];
        c = Connection{replacement->file(), name, 0, 0, is_unformatted(form), unbuffered, std::move(replacement)};
        unit = free_unit;
        return;
    }
    // Written where it is, an input of the run of that name (its command file) would be emptied or
    // overwritten; AtomicFile refuses it for the files written whole.
    if (std::optional<std::string> refusal = q.exists ? run_file_refusal(name) : std::nullopt) {
        table().last_open_error = std::move(*refusal);
        error = 5;
        return;
    }
    int flags = access == Access::write ? O_WRONLY : O_RDWR;
    if (status == "NEW")
        flags |= O_CREAT | O_EXCL;  // exclusive: a file that appeared meanwhile is not overwritten
    else if (status != "OLD")
        flags |= O_CREAT;
    if (append)
        flags |= O_APPEND;
    else if (access == Access::write)
        flags |= O_TRUNC | O_CREAT;  // written again from its start
    // Never through a link, never waiting for a FIFO's reader (output_file.h).
    FileFault fault;
    const int fd = open_output_file(name, flags, fault);
    if (fd < 0) {
        table().last_open_error = output_open_refusal(name, fault);
        error = 5;
        return;
    }
    const char* mode = access == Access::write ? (append ? "ab" : "wb") : (append ? "a+b" : "r+b");
    if (!connect(free_unit, fd, mode, name, is_unformatted(form), unbuffered)) {
        table().last_open_error = "Cannot open file " + name + ": " + std::strerror(errno);
        error = 5;
        return;
    }
    unit = free_unit;
}

}  // namespace

int GET_FREE_UNIT()
{
    for (int u = FIRST_FILE_UNIT; u <= LAST_FILE_UNIT; ++u)
        if (connection(u) == nullptr)
            return u;
    return -1;
}

void OPEN_FILE_READ(std::string_view file_name, std::string_view form, int& unit, int& error)
{
    error = 0;
    unit = -1;
    const std::string name(trim(file_name));
    table().last_read_fault = {};
    const Inquiry q = inquire(name);
    if (!q.ok) {
        error = 1;
        return;
    }
    if (!q.exists) {
        error = 2;
        return;
    }
    if (q.unit >= 0)
        close_unit(q.unit);
    const int free_unit = GET_FREE_UNIT();
    if (free_unit < 0) {
        error = 4;
        return;
    }
    // A folder, a fifo or a device is refused unread (a fifo would wait for its writer, a device
    // may never end), and the file that is read is the one that was looked at.
    const int fd = open_regular_file(name, table().last_read_fault);
    if (fd < 0) {
        error = 5;
        return;
    }
    if (!connect(free_unit, fd, "rb", name, is_unformatted(form), false)) {
        table().last_read_fault = {errno, std::strerror(errno)};
        error = 5;
        return;
    }
    unit = free_unit;
}

const FileFault& last_read_fault() { return table().last_read_fault; }

const std::string& last_open_error() { return table().last_open_error; }

void OPEN_FILE_WRITE(std::string_view file_name, std::string_view form, std::string_view status_word, int& unit,
                     int& error, bool append, bool unbuffered)
{
    open_for_writing(Access::write, file_name, form, status_word, unit, error, append, unbuffered);
}

void OPEN_FILE_READWRITE(std::string_view file_name, std::string_view form, std::string_view status_word, int& unit,
                         int& error, bool append)
{
    open_for_writing(Access::read_write, file_name, form, status_word, unit, error, append, false);
}

void TEMP_FILE_NAME(std::string& name, bool delete_files)
{
    std::vector<std::string>& list = table().scratch_names;
    if (delete_files) {
        for (const std::string& scratch : list) {
            const Inquiry q = inquire(scratch);
            if (q.unit >= 0)
                close_unit(q.unit);
            if (q.exists)
                ::unlink(scratch.c_str());
            scratch_unregister(scratch);
        }
        list.clear();
        return;
    }
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = ".";
    name.clear();
    for (int i = 0; i <= 9999; ++i) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "tmp_%04d", i);
        const std::string candidate = (dir / leaf).string();
        // Created exclusively as it is handed out: no other caller or process can get it too. Its
        // name is in the abort routine's table before the file can exist; a name already taken is
        // passed over unregistered, so that the routine never removes another's file.
        struct stat taken {};
        if (::lstat(candidate.c_str(), &taken) == 0)
            continue;
        const bool registered = scratch_register(candidate);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            list.push_back(candidate);
            name = candidate;
            return;
        }
        const int err = errno;
        if (registered)
            scratch_unregister(candidate);
        if (err != EEXIST)
            return;  // the directory cannot take files: no name
    }
}

bool unit_connected(int unit) { return connection(unit) != nullptr; }

void close_unit(int unit, bool delete_file)
{
    Connection* c = connection(unit);
    if (c == nullptr)
        return;
    if (c->replacement) {
        std::string ignored;  // a writer that must know uses finish_unit
        c->replacement->commit(ignored);
    } else {
        std::fclose(c->stream);
    }
    if (delete_file)
        ::unlink(c->name.c_str());
    *c = Connection{};
}

void drop_unit(int unit)
{
    Connection* c = connection(unit);
    if (c == nullptr)
        return;
    if (c->replacement)
        c->replacement->abandon();
    else
        std::fclose(c->stream);
    *c = Connection{};
}

int finish_unit(int unit, std::string& error)
{
    Connection* c = connection(unit);
    if (c == nullptr)
        return 0;
    int err = 0;
    if (c->replacement) {
        err = c->replacement->commit(error);
    } else {
        if (std::ferror(c->stream) || std::fflush(c->stream) != 0)
            err = errno != 0 ? errno : EIO;
        if (std::fclose(c->stream) != 0 && err == 0)
            err = errno;
        if (err != 0)
            error = "Cannot write file " + c->name + ": " + std::strerror(err);
    }
    *c = Connection{};
    return err;
}

void close_all_units()
{
    for (int u = FIRST_FILE_UNIT; u <= LAST_FILE_UNIT; ++u)
        close_unit(u);
}

int unit_of_file(std::string_view file_name)
{
    const Inquiry q = inquire(trim(file_name));
    return q.unit;
}

std::string unit_file_name(int unit)
{
    const Connection* c = connection(unit);
    return c != nullptr ? c->name : std::string();
}

std::FILE* unit_stream(int unit)
{
    const Connection* c = connection(unit);
    return c != nullptr ? c->stream : nullptr;
}

bool unit_is_binary(int unit)
{
    const Connection* c = connection(unit);
    return c != nullptr && c->binary;
}

namespace {

// Writes through the replacement when there is one, so that it keeps the first failure's reason.
bool put(Connection& c, std::string_view bytes)
{
    if (c.replacement)
        return c.replacement->write(bytes);
    return std::fwrite(bytes.data(), 1, bytes.size(), c.stream) == bytes.size();
}

}  // namespace

bool unit_write_line(int unit, std::string_view line)
{
    Connection* c = connection(unit);
    if (c == nullptr)
        return false;
    bool ok = put(*c, line);
    ok = put(*c, "\n") && ok;
    if (c->unbuffered)
        ok = std::fflush(c->stream) == 0 && ok;
    return ok;
}

bool unit_read_line(int unit, std::string& line)
{
    Connection* c = connection(unit);
    line.clear();
    if (c == nullptr)
        return false;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = ::getline(&buffer, &capacity, c->stream);
    if (n < 0) {
        std::free(buffer);
        return false;
    }
    line.assign(buffer, static_cast<std::size_t>(n));
    std::free(buffer);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool unit_write_bytes(int unit, const void* bytes, std::size_t count)
{
    Connection* c = connection(unit);
    if (c == nullptr)
        return false;
    bool ok = put(*c, std::string_view(static_cast<const char*>(bytes), count));
    if (c->unbuffered)
        ok = std::fflush(c->stream) == 0 && ok;
    return ok;
}

bool unit_read_bytes(int unit, void* bytes, std::size_t count)
{
    Connection* c = connection(unit);
    return c != nullptr && std::fread(bytes, 1, count, c->stream) == count;
}

void unit_flush(int unit)
{
    if (Connection* c = connection(unit))
        std::fflush(c->stream);
}

}  // namespace zoral
