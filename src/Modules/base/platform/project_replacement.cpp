// project_replacement.cpp — the record of a project replacement, its steps, and the completion of
// one that was cut off.
#include "base/platform/project_replacement.h"

#include "base/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace zoral {
namespace {

constexpr const char* kRecordFirstLine = "ZORAL project replacement";
constexpr std::size_t kRecordMaxBytes = 4096;
constexpr std::string_view kRecordSuffix = ".zoral-journal";

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string leaf_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string reason(int error) { return std::strerror(error); }

bool holds(const std::string& path, const FileIdentity& what)
{
    const FileIdentity now = identity_of(path);
    return what.present && now.present && now.device == what.device && now.inode == what.inode;
}
bool same(const FileIdentity& a, const FileIdentity& b)
{
    return a.present && b.present && a.device == b.device && a.inode == b.inode;
}

// FNV-1a, 64 bits: enough to tell two saves of a project apart, not a guard against anyone.
struct Sum {
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    void add(std::string_view text) { add(text.data(), text.size()); }
    void add_number(std::uint64_t v) { add(&v, sizeof v); }
};

bool add_file_bytes(Sum& sum, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        sum.add(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

std::vector<std::string> sorted_entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void add_folder(Sum& sum, const std::string& folder, const std::string& relative, bool top)
{
    for (const std::string& name : sorted_entries(folder)) {
        const std::string path = folder + "/" + name, shown = relative + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        sum.add(shown);
        sum.add_number(static_cast<std::uint64_t>(st.st_mode & S_IFMT));
        if (S_ISREG(st.st_mode)) {
            sum.add_number(static_cast<std::uint64_t>(st.st_size));
            if (top)
                add_file_bytes(sum, path);
        } else if (S_ISDIR(st.st_mode)) {
            add_folder(sum, path, shown + "/", false);
        }
    }
}

// A folder with everything below it; links below it go as links.
bool remove_tree(const std::string& folder)
{
    bool all = true;
    for (const std::string& name : sorted_entries(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        all = (S_ISDIR(st.st_mode) ? remove_tree(path) : ::unlink(path.c_str()) == 0) && all;
    }
    return ::rmdir(folder.c_str()) == 0 && all;
}

std::string identity_text(const FileIdentity& i)
{
    return i.present ? std::to_string(i.device) + " " + std::to_string(i.inode) : std::string("none");
}

std::vector<std::string> split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t next = text.find(at, from);
        parts.push_back(text.substr(from, next == std::string::npos ? std::string::npos : next - from));
        if (next == std::string::npos)
            return parts;
        from = next + 1;
    }
}

std::optional<std::uint64_t> number(const std::string& text, int base)
{
    if (text.empty() || text.size() > 24 || !std::all_of(text.begin(), text.end(), [&](char c) {
            return (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f')));
        }))
        return std::nullopt;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, base);
    if (errno != 0)
        return std::nullopt;
    return v;
}

std::optional<FileIdentity> parse_identity(const std::string& text)
{
    if (text == "none")
        return FileIdentity{};
    const std::vector<std::string> parts = split(text, ' ');
    if (parts.size() != 2)
        return std::nullopt;
    const auto device = number(parts[0], 10), inode = number(parts[1], 10);
    if (!device || !inode)
        return std::nullopt;
    return FileIdentity{true, *device, *inode};
}

std::string hex(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Whether the open file fd, found as path, bears the program's mark and is a regular file.
bool marked_regular(int fd, const std::string& path)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && bears_temporary_mark(fd, path);
}

bool is_program_record(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ours = marked_regular(fd, path);
    ::close(fd);
    return ours;
}

}  // namespace

FileIdentity identity_of(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint64_t content_sum(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    Sum sum;
    if (S_ISREG(st.st_mode)) {
        sum.add("file");
        if (!add_file_bytes(sum, path))
            return 0;
    } else if (S_ISDIR(st.st_mode)) {
        sum.add("folder");
        add_folder(sum, path, "", true);
    } else {
        return 0;
    }
    return sum.h == 0 ? 1 : sum.h;
}

std::string replacement_record_text(const ReplacementRecord& r)
{
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(r.mode));
    return std::string(kRecordFirstLine) + "\nstaged " + r.suffix + "\nfile " + identity_text(r.file) + "\ndata " +
           identity_text(r.data) + "\nearlier " + identity_text(r.earlier) + "\nmode " + mode + "\nsums " +
           hex(r.file_sum) + " " + hex(r.data_sum) + " " + hex(r.earlier_sum) + "\nend\n";
}

std::optional<ReplacementRecord> parse_replacement_record(const std::string& bytes)
{
    const std::vector<std::string> lines = split(bytes, '\n');
    // Records of earlier versions hold no sums: their files are told by their identities alone.
    const bool sums = lines.size() == 9;
    if ((lines.size() != 8 && !sums) || lines[0] != kRecordFirstLine || lines[lines.size() - 2] != "end" ||
        !lines.back().empty())
        return std::nullopt;
    const auto field = [&](std::size_t index, const std::string& key) -> std::optional<std::string> {
        const std::string prefix = key + " ";
        if (lines[index].compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        return lines[index].substr(prefix.size());
    };
    const auto suffix = field(1, "staged"), file = field(2, "file"), data = field(3, "data"),
               earlier = field(4, "earlier"), mode = field(5, "mode");
    if (!suffix || !is_temporary_suffix(*suffix) || !file || !data || !earlier || !mode)
        return std::nullopt;
    const auto f = parse_identity(*file), d = parse_identity(*data), e = parse_identity(*earlier);
    const auto m = number(*mode, 8);
    if (!f || !f->present || !d || !d->present || !e || !m || *m > 07777)
        return std::nullopt;
    ReplacementRecord r;
    if (sums) {
        const auto text = field(6, "sums");
        const std::vector<std::string> parts = text ? split(*text, ' ') : std::vector<std::string>{};
        if (parts.size() != 3)
            return std::nullopt;
        const auto a = number(parts[0], 16), b = number(parts[1], 16), c = number(parts[2], 16);
        if (!a || !b || !c)
            return std::nullopt;
        r.file_sum = *a;
        r.data_sum = *b;
        r.earlier_sum = *c;
    }
    r.suffix = *suffix;
    r.file = *f;
    r.data = *d;
    r.earlier = *e;
    r.mode = static_cast<mode_t>(*m);
    return r;
}

std::string replacement_record_of(const std::string& target)
{
    return folder_of(target) + "/." + leaf_of(target) + std::string(kRecordSuffix);
}

std::string replacement_record_beside(const std::string& target, const std::string& suffix)
{
    return replacement_record_of(target) + "-" + suffix;
}

std::string program_replacement_record(const std::string& target)
{
    const std::string usual = replacement_record_of(target);
    if (is_program_record(usual))
        return usual;
    struct stat st {};
    if (::lstat(usual.c_str(), &st) != 0)
        return {};  // the other name is taken only while the usual one is the user's
    const std::string folder = folder_of(usual), prefix = leaf_of(usual) + "-";
    for (const std::string& name : sorted_entries(folder))
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            is_temporary_suffix(std::string_view(name).substr(prefix.size())) && is_program_record(folder + "/" + name))
            return folder + "/" + name;
    return {};
}

ReplacementNames replacement_names(const std::string& target, const std::string& suffix)
{
    ReplacementNames n;
    n.target = target;
    n.data = target + "_data";
    n.staged = temporary_stem(target) + suffix;
    n.staged_data = n.staged + "_data";
    // Where the earlier data folder waits when the file system cannot exchange two names in one step.
    n.aside = n.staged + "_earlier";
    n.folder = folder_of(target);
    return n;
}

int rename_no_replace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int put_data_in_place(const ReplacementNames& n, bool earlier_there, std::string& earlier_now, bool& stranded)
{
    return put_data_in_place(
        n, earlier_there, earlier_now, stranded, [](const std::string& from, const std::string& to, bool exchange) {
            if (!exchange)
                return rename_no_replace(from, to);
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
        });
}

int put_data_in_place(const ReplacementNames& n, bool earlier_there, std::string& earlier_now, bool& stranded,
                      const RenameStep& rename)
{
    earlier_now.clear();
    stranded = false;
    if (!earlier_there)
        return rename(n.staged_data, n.data, false);
    const int exchanged = rename(n.staged_data, n.data, true);
    if (exchanged == 0) {
        earlier_now = n.staged_data;
        return 0;
    }
    if (exchanged != EINVAL && exchanged != ENOSYS && exchanged != ENOTSUP)
        return exchanged;
    if (const int err = rename(n.data, n.aside, false); err != 0)
        return err;
    if (const int err = rename(n.staged_data, n.data, false); err != 0) {
        // The earlier folder must not stay under a name that no record points to.
        if (rename(n.aside, n.data, false) != 0) {
            stranded = true;
            earlier_now = n.aside;
        }
        return err;
    }
    earlier_now = n.aside;
    return 0;
}

bool take_data_back(const ReplacementNames& n, const std::string& earlier_now)
{
    if (earlier_now == n.staged_data)
        return ::renameat2(AT_FDCWD, n.staged_data.c_str(), AT_FDCWD, n.data.c_str(), RENAME_EXCHANGE) == 0;
    if (rename_no_replace(n.data, n.staged_data) != 0)
        return false;
    return earlier_now.empty() || rename_no_replace(n.aside, n.data) == 0;
}

bool remove_earlier_data(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    return remove_tree(path);
}

int settle_placed(const ReplacementNames& n, mode_t mode)
{
    int result = 0;
    if (const int fd = ::open(n.target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        unmark_temporary(fd);
        if (::fchmod(fd, mode) != 0)
            result = errno;
        ::close(fd);
    }
    if (const int fd = ::open(n.data.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        unmark_temporary(fd);
        ::close(fd);
    }
    return result;
}

InterruptedSaveOutcome complete_interrupted_save(const std::string& given)
{
    std::error_code ec;
    std::string target = std::filesystem::absolute(given, ec).lexically_normal().string();
    if (ec)
        target = given;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const std::string record_path = program_replacement_record(target);
    if (record_path.empty())
        return {};
    struct stat st {};
    if (::lstat(record_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (st.st_uid != ::geteuid())
        return {"A Save As to " + target + " was cut off before it had put the project in place, and its record " +
                    record_path + " belongs to another user (uid " + std::to_string(st.st_uid) +
                    "). The files are left as they are; open the project in ZORAL as that user to complete it.",
                true, false};
    const int record_fd = lock_if_unheld(record_path, st);
    if (record_fd < 0) {
        if (!still_names(record_path, st))
            return {};
        return {"A Save As to " + target + " is at work now (its record " + record_path +
                    " is held): the project is being replaced. Open or run it once that Save As has ended.",
                true, true};
    }
    const auto done = [&](InterruptedSaveOutcome result) {
        ::close(record_fd);
        return result;
    };
    if (!marked_regular(record_fd, record_path))
        return done({});
    std::string bytes(kRecordMaxBytes + 1, '\0');
    const ssize_t n = ::pread(record_fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::optional<ReplacementRecord> record = parse_replacement_record(bytes);
    if (!record) {
        // Cut off while it was written: no step of the replacement came before it was whole.
        if (still_names(record_path, st))
            ::unlink(record_path.c_str());
        return done({});
    }
    const ReplacementNames names = replacement_names(target, record->suffix);
    const std::string& file = names.target;
    const std::string& data = names.data;
    // A copy of the folder (cp -a) holds the same files under other inodes: when neither the saved
    // file nor the saved data folder is where the record's steps can have put it, what the record
    // names is found by what it holds. (The earlier folder's identity tells nothing here: once it is
    // removed, its inode may be given to anything made after, a copy's files too.)
    const bool by_content = !holds(names.staged, record->file) && !holds(names.target, record->file) &&
                            !holds(names.staged_data, record->data) && !holds(names.data, record->data);
    const auto is = [&](const std::string& path, const FileIdentity& want, const FileIdentity&, std::uint64_t sum) {
        if (!by_content)
            return holds(path, want);
        return sum != 0 && identity_of(path).present && content_sum(path) == sum;
    };
    const FileIdentity none;
    const bool file_staged = is(names.staged, record->file, none, record->file_sum);
    const bool file_in_place = is(names.target, record->file, none, record->file_sum);
    const bool data_staged = is(names.staged_data, record->data, record->earlier, record->data_sum);
    const bool data_in_place = !data_staged && is(names.data, record->data, record->earlier, record->data_sum);
    const bool earlier_at_data = record->earlier.present
                                     ? is(names.data, record->earlier, record->data, record->earlier_sum)
                                     : !identity_of(names.data).present;
    const auto cannot = [&](const std::string& why) {
        return done({"A Save As to " + file +
                         " was cut off before it had put the project in place, and ZORAL "
                         "cannot complete it: " +
                         why + ". The files are left as they are; the record " + record_path +
                         " names the saved project file " + names.staged + " and its data folder " + names.staged_data +
                         ". Put back what it names to have the saved project completed, or remove the record to "
                         "keep " +
                         file + " as it is.",
                     true, false});
    };
    // Nothing of the saved project is left, and nothing was moved: the earlier project is whole.
    if (!file_staged && !file_in_place && !data_staged && !data_in_place && earlier_at_data) {
        if (still_names(record_path, st))
            ::unlink(record_path.c_str());
        return done({});
    }
    if (!file_staged && !file_in_place)
        return cannot(identity_of(names.staged).present
                          ? names.staged + " holds another file than the saved project file"
                          : "the saved project file is gone");
    if (!data_staged && !data_in_place)
        return cannot(identity_of(names.staged_data).present
                          ? names.staged_data + " holds another folder than the saved data folder"
                          : "the saved data folder is gone");
    bool moved = false;
    if (data_staged) {
        const bool earlier_there = identity_of(names.data).present && earlier_at_data;
        if (!earlier_there && identity_of(names.data).present)
            return cannot(data + " is there and is not the project's earlier data folder");
        std::string earlier_now;
        bool stranded = false;
        if (const int err = put_data_in_place(names, earlier_there, earlier_now, stranded); err != 0)
            return cannot("the data folder cannot be renamed to " + data + " (" + reason(err) + ")" +
                          (stranded ? "; the earlier data folder waits as " + earlier_now : std::string()));
        moved = true;
    }
    if (file_staged) {
        if (::rename(names.staged.c_str(), names.target.c_str()) != 0)
            return cannot("the project file cannot be renamed to " + file + " (" + reason(errno) + ")");
        moved = true;
    }
    const int mode_error = settle_placed(names, record->mode);
    sync_folder(names.folder);
    // The staged folder's and the aside's names are the record's own: what stands there now is the
    // earlier data folder, or what is left of it.
    const FileIdentity placed = identity_of(names.data);
    for (const std::string& place : {names.staged_data, names.aside})
        if (identity_of(place).present && !same(identity_of(place), placed))
            remove_earlier_data(place);
    sync_folder(names.folder);
    if (still_names(record_path, st))
        ::unlink(record_path.c_str());
    if (!moved)
        return done({});
    std::string told = "A Save As to " + file +
                       " was cut off before it had put the project in place. ZORAL has completed it: " + file +
                       " and its data folder " + data + " now hold the project that Save As saved.";
    if (by_content)
        told += " The record " + record_path +
                " named other copies of these files (the folder was copied): they were found by what they hold.";
    if (mode_error != 0) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(record->mode));
        told += " The project file could not be given the mode " + std::string(mode) + ": " + reason(mode_error) + ".";
    }
    return done({told, false, false});
}

}  // namespace zoral
