// project_replacement.cpp — the record of a project replacement, its steps, the completion of one
// that was cut off, and the reading of a project through its lock.
#include "base/platform/project_replacement.h"

#include "base/platform/atomic_file.h"
#include "base/platform/file_tree.h"
#include "base/platform/path_parts.h"
#include "base/platform/sha256.h"
#include "base/platform/text_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zoral {
namespace {

constexpr const char* kRecordFirstLine = "ZORAL project replacement 2";
constexpr const char* kEarlierRecordFirstLine = "ZORAL project replacement";
constexpr std::size_t kRecordMaxBytes = 4096;
constexpr std::string_view kRecordSuffix = ".zoral-journal";

std::string reason(int error) { return std::strerror(error); }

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

bool is_digest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

const char* kind_word(ReplacementKind kind) { return kind == ReplacementKind::save ? "save" : "save-as"; }
const char* part_word(ReplacementKind kind) { return kind == ReplacementKind::save ? "object" : "data"; }

// What stands at a name: nothing, or what it holds (an empty digest: it could not be read).
struct Found {
    bool present = false;
    std::string digest;
    int error = 0;
    bool holds(const std::string& want) const { return present && !digest.empty() && digest == want; }
};
Found look(const std::string& path)
{
    const TreeDigest d = tree_digest(path);
    return {d.present, d.digest, d.error};
}

}  // namespace

std::string absolute_project_path(const std::string& given)
{
    std::error_code ec;
    std::string target = std::filesystem::absolute(given, ec).lexically_normal().string();
    if (ec)
        target = given;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    return target;
}

ReplacementNames replacement_names(const std::string& target, const std::string& suffix, ReplacementKind kind)
{
    ReplacementNames n;
    n.target = target;
    n.data = target + "_data";
    n.staged = temporary_stem(target) + suffix;
    // A save's staged object file waits in the data folder itself, so that it is renamed into place
    // on the data folder's own file system, which may be another disk than the project file's.
    n.staged_data = kind == ReplacementKind::save_as
                        ? n.staged + "_data"
                        : n.data + "/." + kProjectObjectFile + std::string(kTemporaryInfix) + suffix + "_data";
    n.folder = folder_of(target);
    if (kind == ReplacementKind::save_as)
        n.parts[0] = {n.staged_data, n.data, n.staged + "_earlier", n.staged + "_removing", true};
    else
        n.parts[0] = {n.staged_data + "/" + kProjectObjectFile, n.data + "/" + kProjectObjectFile,
                      n.staged_data + "/" + kProjectObjectFile + ".earlier", "", false};
    n.parts[1] = {n.staged, n.target, n.staged + ".earlier", "", false};
    return n;
}

std::string replacement_record_text(const ReplacementRecord& r)
{
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(r.mode & 07777));
    const auto digest_or_none = [](const std::string& d) { return d.empty() ? std::string("none") : d; };
    const std::string body = std::string(kRecordFirstLine) + "\nkind " + kind_word(r.kind) + "\ntarget " +
                             r.target_leaf + "\nstaged " + r.suffix + "\nmode " + mode + "\n" + part_word(r.kind) +
                             " " + r.saved[0] + " " + digest_or_none(r.earlier[0]) + "\nfile " + r.saved[1] + " " +
                             digest_or_none(r.earlier[1]) + "\n";
    return body + "sum " + sha256_hex(body) + "\n";
}

std::optional<ReplacementRecord> parse_replacement_record(const std::string& bytes)
{
    const std::vector<std::string> lines = split(bytes, '\n');
    if (lines.size() != 9 || lines[0] != kRecordFirstLine || !lines.back().empty())
        return std::nullopt;
    // The digest of everything before its own line: a file cut off, changed or made by hand is no
    // record.
    const std::size_t sum_at = bytes.rfind("\nsum ");
    if (sum_at == std::string::npos || lines[7].compare(0, 4, "sum ") != 0 ||
        lines[7].substr(4) != sha256_hex(bytes.substr(0, sum_at + 1)))
        return std::nullopt;
    const auto field = [&](std::size_t index, const std::string& key) -> std::optional<std::string> {
        const std::string prefix = key + " ";
        if (lines[index].compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        return lines[index].substr(prefix.size());
    };
    ReplacementRecord r;
    const auto kind = field(1, "kind");
    if (!kind || (*kind != "save" && *kind != "save-as"))
        return std::nullopt;
    r.kind = *kind == "save" ? ReplacementKind::save : ReplacementKind::save_as;
    const auto target = field(2, "target"), suffix = field(3, "staged"), mode = field(4, "mode"),
               part = field(5, part_word(r.kind)), file = field(6, "file");
    if (!target || target->empty() || target->find('/') != std::string::npos || *target == "." || *target == ".." ||
        !suffix || !is_temporary_suffix(*suffix) || !mode || !part || !file)
        return std::nullopt;
    if (mode->empty() || mode->size() > 5 ||
        !std::all_of(mode->begin(), mode->end(), [](char c) { return c >= '0' && c <= '7'; }))
        return std::nullopt;
    r.target_leaf = *target;
    r.suffix = *suffix;
    r.mode = static_cast<mode_t>(std::strtoul(mode->c_str(), nullptr, 8) & 07777);
    const std::string* values[2] = {&*part, &*file};
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> pair = split(*values[i], ' ');
        if (pair.size() != 2 || !is_digest(pair[0]) || (pair[1] != "none" && !is_digest(pair[1])))
            return std::nullopt;
        r.saved[i] = pair[0];
        r.earlier[i] = pair[1] == "none" ? std::string() : pair[1];
    }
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

int rename_no_replace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system that takes no such flag: looked at just before, a name of the user's that came
    // in between is the one risk left, and one the system's rename has everywhere.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

// The steps of one replacement, each offered to the test's hook first.
struct Steps {
    const ReplacementNames& n;
    const StepHook& hook;
    bool stopped = false;

    std::string relative(const std::string& path) const
    {
        const std::string prefix = n.folder == "/" ? "/" : n.folder + "/";
        return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    }
    // kStopDead, an errno the hook gives, or 0 to take the step.
    int ask(const std::string& step)
    {
        if (stopped)
            return kStopDead;
        if (!hook)
            return 0;
        const int answer = hook(step);
        if (answer == kStopDead)
            stopped = true;
        return answer;
    }
    int rename(const std::string& from, const std::string& to)
    {
        if (const int a = ask("rename " + relative(from) + " -> " + relative(to)); a != 0)
            return a;
        return rename_no_replace(from, to);
    }
    int exchange(const std::string& a, const std::string& b)
    {
        if (const int answer = ask("exchange " + relative(a) + " <-> " + relative(b)); answer != 0)
            return answer;
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
    }
    int remove(const std::string& path)
    {
        if (const int a = ask("remove " + relative(path)); a != 0)
            return a;
        return remove_tree(path);
    }
};

bool exchange_refused(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }

// How a part was put in place, so that it can be taken back.
enum class Placed { not_yet, into_free_name, exchanged, after_aside };

// Puts one part in place: into a free name when nothing is at its target, else exchanged with what
// is there, or, where the file system exchanges no two names, after that went aside. 0 or an errno
// (kStopDead), with everything as it was unless the earlier one went aside and could not come
// back (stranded: it waits under the aside's name, which the record's names hold).
int place(Steps& steps, const ReplacementNames::Part& p, bool earlier_there, Placed& placed, bool& stranded)
{
    placed = Placed::not_yet;
    stranded = false;
    if (!earlier_there) {
        const int err = steps.rename(p.staged, p.target);
        if (err == 0)
            placed = Placed::into_free_name;
        return err;
    }
    const int exchanged = steps.exchange(p.staged, p.target);
    if (exchanged == 0) {
        placed = Placed::exchanged;
        return 0;
    }
    if (!exchange_refused(exchanged))
        return exchanged;
    if (const int err = steps.rename(p.target, p.aside); err != 0)
        return err;
    if (const int err = steps.rename(p.staged, p.target); err != 0) {
        if (err == kStopDead || steps.rename(p.aside, p.target) != 0)
            stranded = true;
        return err;
    }
    placed = Placed::after_aside;
    return 0;
}

// Takes a part back to where it stood before place; false when a rename failed.
bool take_back(Steps& steps, const ReplacementNames::Part& p, Placed placed)
{
    switch (placed) {
    case Placed::not_yet:
        return true;
    case Placed::into_free_name:
        return steps.rename(p.target, p.staged) == 0;
    case Placed::exchanged:
        return steps.exchange(p.staged, p.target) == 0;
    case Placed::after_aside:
        return steps.rename(p.target, p.staged) == 0 && steps.rename(p.aside, p.target) == 0;
    }
    return false;
}

// What the record's names hold now, and whether each part is in place.
struct PartState {
    Found target, staged, aside;
    bool in_place = false, to_place = false;
    std::string why;  // neither: what differs
};

std::string a_part(ReplacementKind kind, int i)
{
    return i == 1 ? "the project file" : kind == ReplacementKind::save ? "the object file" : "the data folder";
}

PartState look_at_part(const ReplacementNames::Part& p, const ReplacementRecord& r, int i)
{
    PartState s;
    s.target = look(p.target);
    s.staged = look(p.staged);
    s.aside = look(p.aside);
    const std::string& saved = r.saved[i];
    const std::string& earlier = r.earlier[i];
    const std::string what = a_part(r.kind, i);
    if (s.target.holds(saved)) {
        s.in_place = true;
        return s;
    }
    if (!s.staged.holds(saved)) {
        s.why = s.staged.present ? p.staged + " holds another " + (p.folder ? "folder" : "file") + " than the saved " +
                                       what.substr(4)
                                 : "the saved " + what.substr(4) + " " + p.staged + " is gone";
        return s;
    }
    const bool earlier_at_target = earlier.empty() ? !s.target.present : s.target.holds(earlier);
    const bool earlier_aside = !earlier.empty() && !s.target.present && s.aside.holds(earlier);
    if (earlier_at_target || earlier_aside) {
        s.to_place = true;
        return s;
    }
    if (!s.target.present)
        s.why = p.target + " is gone, and so is " + what + " it replaced";
    else if (earlier.empty())
        s.why = p.target + " is there now, where there was nothing when the save began";
    else
        s.why = p.target + " holds another " + (p.folder ? "folder" : "file") + " than " + what + " the save replaced";
    return s;
}

// Removes what a part replaced, under the staging's names, when it holds what the record names:
// anything else stays and is told in kept.
void remove_replaced(Steps& steps, const ReplacementNames::Part& p, const std::string& earlier,
                     std::vector<std::string>& kept, std::vector<std::string>& failed)
{
    // What a removal cut half way left under the removal's own name.
    if (!p.removing.empty() && look(p.removing).present)
        if (const int err = steps.remove(p.removing); err != 0 && err != kStopDead)
            failed.push_back(p.removing + " (" + reason(err) + ")");
    for (const std::string& place : {p.staged, p.aside}) {
        const Found f = look(place);
        if (!f.present || steps.stopped)
            continue;
        if (earlier.empty() || !f.holds(earlier)) {
            kept.push_back(place);
            continue;
        }
        // A folder goes under the removal's name first: should the removal be cut, what is left
        // there is known for what was verified, not taken for something of the user's.
        std::string gone = place;
        if (!p.removing.empty()) {
            if (const int err = steps.rename(place, p.removing); err != 0) {
                if (err != kStopDead)
                    failed.push_back(place + " (" + reason(err) + ")");
                continue;
            }
            gone = p.removing;
        }
        if (const int err = steps.remove(gone); err != 0 && err != kStopDead)
            failed.push_back(gone + " (" + reason(err) + ")");
    }
}

// A save's staged folder, empty once the object file it replaced went: one that holds anything
// else stays as it is; one that could not be removed is left to the next reader.
void remove_staged_folder(Steps& steps, const ReplacementNames& n, std::vector<std::string>& kept,
                          std::vector<std::string>& failed)
{
    if (!look(n.staged_data).present || steps.ask("remove " + steps.relative(n.staged_data)) != 0)
        return;
    if (::rmdir(n.staged_data.c_str()) == 0 || errno == ENOENT)
        return;
    if (errno == ENOTEMPTY || errno == EEXIST)
        kept.push_back(n.staged_data);
    else
        failed.push_back(n.staged_data + " (" + reason(errno) + ")");
}

std::string listed(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& k : names)
        list += (list.empty() ? "" : ", ") + k;
    return list;
}

// Takes the staging's marks off the staged file and folder, which the record now covers, and gives
// the file its mode. 0 or the errno of the mode.
int settle_staged(Steps& steps, const ReplacementNames& n, mode_t mode)
{
    if (const int a = steps.ask("settle " + steps.relative(n.staged)); a != 0)
        return a;
    int result = 0;
    if (const int fd = ::open(n.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            unmark_temporary(fd);
            if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
                result = errno;
        }
        ::close(fd);
    }
    if (const int fd = ::open(n.staged_data.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        unmark_temporary(fd);
        ::close(fd);
    }
    return result;
}

// A record is made whole before its name appears (an unnamed file linked in, synced), or, where
// the file system makes no unnamed files, under its name; readable by all, so that another user's
// reader finds it and refuses the project rather than read it half replaced.
constexpr mode_t kRecordMode = 0644;

// A file of the record's name form beside the target, and what it is.
struct FoundRecord {
    enum Kind { whole, cut_off, earlier_version, unreadable, another_users } kind = whole;
    std::string path;
    ReplacementRecord record;
    struct stat st {};
    int error = 0;
};

// Every file beside target named as its record is (the usual name, or that, "-" and six characters
// of the temporaries' form) that holds, or may hold, a record of this target: what holds anything
// else is the user's and is not listed. Found by the name's form whatever else stands beside it.
std::vector<FoundRecord> records_of(const std::string& target)
{
    std::vector<FoundRecord> found;
    const std::string folder = folder_of(target), usual = leaf_of(replacement_record_of(target));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name == usual || (name.size() == usual.size() + 7 && name.compare(0, usual.size(), usual) == 0 &&
                              name[usual.size()] == '-' && is_temporary_suffix(name.substr(usual.size() + 1))))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        FoundRecord f;
        f.path = folder + "/" + name;
        if (::lstat(f.path.c_str(), &f.st) != 0 || !S_ISREG(f.st.st_mode))
            continue;
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Unread, it may be a record of another user's: it is not passed over.
            if (f.st.st_uid != ::geteuid()) {
                f.kind = FoundRecord::unreadable;
                f.error = errno;
                found.push_back(f);
            }
            continue;
        }
        std::string bytes(kRecordMaxBytes + 1, '\0');
        const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        const std::string first = bytes.substr(0, bytes.find('\n'));
        if (const auto record = parse_replacement_record(bytes)) {
            if (record->target_leaf != leaf_of(target))
                continue;  // the record of another project (a copy renamed): not this one's
            f.record = *record;
            f.kind = f.st.st_uid == ::geteuid() ? FoundRecord::whole : FoundRecord::another_users;
        } else if (first == kRecordFirstLine) {
            f.kind = FoundRecord::cut_off;
        } else if (first == kEarlierRecordFirstLine && bytes.find("\nstaged ") != std::string::npos) {
            f.kind = FoundRecord::earlier_version;
        } else {
            continue;
        }
        found.push_back(f);
    }
    return found;
}

std::string refused_intro(const std::string& target)
{
    return "A save of " + target + " was cut off before it had put the project in place";
}

std::string intro(ReplacementKind kind, const std::string& target)
{
    return (kind == ReplacementKind::save ? "A save of " : "A Save As to ") + target +
           " was cut off before it had put the project in place";
}

std::string names_of_staged(const ReplacementNames& n, ReplacementKind kind)
{
    return "the saved project file " + n.staged +
           (kind == ReplacementKind::save ? " and its object file " : " and its data folder ") + n.parts[0].staged;
}

}  // namespace

bool has_replacement_record(const std::string& target) { return !records_of(absolute_project_path(target)).empty(); }

ReplacementOutcome put_staged_project_in_place(const std::string& given, const std::string& suffix,
                                               ReplacementKind kind, mode_t mode, const StepHook& hook)
{
    const std::string target = absolute_project_path(given);
    const ReplacementNames n = replacement_names(target, suffix, kind);
    Steps steps{n, hook};
    ReplacementOutcome out;
    const auto fail = [&](int err, const std::string& text) {
        out.error = err == kStopDead ? EINTR : err;
        out.stopped = steps.stopped;
        out.message = text;
        return out;
    };
    // What each part holds, saved and earlier: the record names them by it.
    ReplacementRecord r;
    r.kind = kind;
    r.target_leaf = leaf_of(target);
    r.suffix = suffix;
    r.mode = mode & 07777;
    for (int i = 0; i < 2; ++i) {
        const ReplacementNames::Part& p = n.parts[i];
        const TreeDigest saved = tree_digest(p.staged);
        if (!saved.present || saved.error != 0)
            return fail(saved.present ? saved.error : ENOENT,
                        "Cannot read " + p.staged + ": " + reason(saved.present ? saved.error : ENOENT));
        r.saved[i] = saved.digest;
        const TreeDigest earlier = tree_digest(p.target);
        if (earlier.present && earlier.error != 0)
            return fail(earlier.error, "Cannot read " + p.target + ": " + reason(earlier.error));
        r.earlier[i] = earlier.digest;
    }
    // The record first: from here on a kill at any step leaves what the next reader completes. A
    // file of the user's under the record's usual name is not one: the record takes the other name.
    std::string record = replacement_record_of(target);
    const std::string text = replacement_record_text(r);
    int err = steps.ask("record " + steps.relative(record));
    if (err == 0) {
        err = create_whole_file(record, text, kRecordMode);
        if (err == EEXIST) {
            record = replacement_record_beside(target, suffix);
            err = create_whole_file(record, text, kRecordMode);
        }
    }
    if (err != 0)
        return fail(err, "Cannot write the record " + record + " of the replacement of " + target + ": " + reason(err));
    const auto drop_record = [&] {
        if (steps.ask("remove " + steps.relative(record)) == 0) {
            ::unlink(record.c_str());
            sync_folder(n.folder);
        }
    };
    if (const int mode_error = settle_staged(steps, n, r.mode); mode_error != 0) {
        if (mode_error != kStopDead)
            drop_record();
        char shown[16];
        std::snprintf(shown, sizeof shown, "%04o", static_cast<unsigned>(r.mode));
        return fail(mode_error, "Cannot set the mode of " + target + " (" + shown + "): " + reason(mode_error));
    }
    Placed placed[2] = {Placed::not_yet, Placed::not_yet};
    for (int i = 0; i < 2; ++i) {
        const ReplacementNames::Part& p = n.parts[i];
        bool stranded = false;
        err = place(steps, p, !r.earlier[i].empty(), placed[i], stranded);
        if (err == 0)
            continue;
        if (err == kStopDead)
            return fail(err, "stopped");
        std::string told = "Cannot rename " + p.staged + " to " + p.target + ": " + reason(err) + ".";
        bool back = !stranded;
        for (int j = i - 1; back && j >= 0; --j)
            back = take_back(steps, n.parts[j], placed[j]);
        if (steps.stopped)
            return fail(err, "stopped");
        if (back) {
            drop_record();
            told += " Nothing of the project was replaced: " + target + " and " + n.parts[0].target +
                    " hold the project as it was.";
        } else {
            out.record_kept = true;
            told += " What was renamed could not be renamed back: the record " + record +
                    " was kept, and the next File > Open of " + target +
                    ", or zoral-analysis run on it, completes the "
                    "save from " +
                    n.staged + ".";
        }
        return fail(err, told);
    }
    sync_folder(n.folder);
    std::vector<std::string> kept, failed;
    for (int i = 0; i < 2; ++i)
        remove_replaced(steps, n.parts[i], r.earlier[i], kept, failed);
    // A save's staged folder is empty once the object file it replaced went: anything else keeps it.
    if (kind == ReplacementKind::save && failed.empty())
        remove_staged_folder(steps, n, kept, failed);
    if (steps.stopped)
        return fail(kStopDead, "stopped");
    sync_folder(n.folder);
    if (!failed.empty()) {
        // The project is in place; what it replaced could not all be removed. The record stays, so
        // that the next reader removes it, known by what it holds.
        out.message = "The project " + target +
                      " is saved, but ZORAL could not remove what it replaced: " + listed(failed) + ". The record " +
                      record + " was kept: the next File > Open of " + target +
                      ", or zoral-analysis run on it, removes them.";
        return out;
    }
    drop_record();
    if (steps.stopped)
        return fail(kStopDead, "stopped");
    if (!kept.empty())
        out.message = "The project " + target + " is saved. ZORAL left " + listed(kept) +
                      " as it is: it does not hold what the save replaced, and may be yours.";
    return out;
}

InterruptedSaveOutcome complete_interrupted_save(const std::string& given, const StepHook& hook)
{
    const std::string target = absolute_project_path(given);
    const std::vector<FoundRecord> found = records_of(target);
    if (found.empty())
        return {};
    const auto refuse = [&](const std::string& text) { return InterruptedSaveOutcome{text, true, false}; };
    if (found.size() > 1) {
        std::vector<std::string> paths;
        for (const FoundRecord& f : found)
            paths.push_back(f.path);
        const std::string names = listed(paths);
        return refuse("Beside " + target + " lie " + std::to_string(found.size()) +
                      " records of a replacement that was cut off: " + names +
                      ". ZORAL completes one replacement at a time and leaves the files as they are; keep the record "
                      "of the save to complete and move the others away.");
    }
    const FoundRecord& f = found[0];
    switch (f.kind) {
    case FoundRecord::unreadable:
        return refuse(refused_intro(target) + ", and its record " + f.path + " cannot be read (" + reason(f.error) +
                      "). The files are left as they are; open the project in ZORAL as its owner (uid " +
                      std::to_string(f.st.st_uid) + ") to complete it.");
    case FoundRecord::another_users:
        return refuse(intro(f.record.kind, target) + ", and its record " + f.path + " belongs to another user (uid " +
                      std::to_string(f.st.st_uid) +
                      "). The files are left as they are; open the project in ZORAL as that user to complete it.");
    case FoundRecord::cut_off:
        return refuse(refused_intro(target) + ", and its record " + f.path +
                      " is not whole: it was cut off while it was written, or changed since. The files are left as "
                      "they are; a record cut off while it was written comes before any file was replaced: remove it "
                      "to keep " +
                      target + " as it is.");
    case FoundRecord::earlier_version:
        return refuse(refused_intro(target) + ", and its record " + f.path +
                      " was written by an earlier version of ZORAL, which names the files by a mark a copy loses: this "
                      "version does not complete it. The files are left as they are; complete it with that version, "
                      "or see that " +
                      target + " and its data folder are the project you want and remove the record.");
    case FoundRecord::whole:
        break;
    }
    const ReplacementRecord& r = f.record;
    const ReplacementNames n = replacement_names(target, r.suffix, r.kind);
    Steps steps{n, hook};
    const auto cannot = [&](const std::string& why) {
        return refuse(intro(r.kind, target) + ", and ZORAL cannot complete it: " + why +
                      ". The files are left as they are; the record " + f.path + " names " +
                      names_of_staged(n, r.kind) +
                      ". Put back what it names to have the saved project completed, or remove the record to keep " +
                      target + " as it is.");
    };
    PartState s[2] = {look_at_part(n.parts[0], r, 0), look_at_part(n.parts[1], r, 1)};
    // Nothing of the saved project is left and nothing was moved: the earlier project is whole.
    const auto earlier_whole = [&](int i) {
        return !s[i].staged.present && (r.earlier[i].empty() ? !s[i].target.present : s[i].target.holds(r.earlier[i]));
    };
    if (earlier_whole(0) && earlier_whole(1)) {
        if (steps.ask("remove " + steps.relative(f.path)) == 0 && still_names(f.path, f.st))
            ::unlink(f.path.c_str());
        return {};
    }
    for (int i = 0; i < 2; ++i)
        if (!s[i].in_place && !s[i].to_place)
            return cannot(s[i].why);
    if (s[1].in_place && !s[0].in_place)
        return cannot(n.parts[1].target + " holds the saved project file while " + n.parts[0].target +
                      " does not hold the saved " + a_part(r.kind, 0).substr(4));
    bool moved = false;
    if (s[0].to_place || s[1].to_place) {
        if (const int err = settle_staged(steps, n, r.mode); err != 0 && err != kStopDead) {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%04o", static_cast<unsigned>(r.mode));
            return cannot("the saved project file cannot be given its mode " + std::string(shown) + " (" + reason(err) +
                          ")");
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!s[i].to_place)
            continue;
        const ReplacementNames::Part& p = n.parts[i];
        Placed placed = Placed::not_yet;
        bool stranded = false;
        int err = 0;
        // Where the target is free, the earlier part went aside before the cut, or there was none.
        err = place(steps, p, s[i].target.present, placed, stranded);
        if (err == kStopDead)
            return {"stopped", true, false};
        if (err != 0)
            return cannot(a_part(r.kind, i) + " cannot be renamed to " + p.target + " (" + reason(err) + ")" +
                          (stranded ? "; what it replaces waits as " + p.aside : std::string()));
        moved = true;
    }
    sync_folder(n.folder);
    std::vector<std::string> kept, failed;
    for (int i = 0; i < 2; ++i)
        remove_replaced(steps, n.parts[i], r.earlier[i], kept, failed);
    if (r.kind == ReplacementKind::save && failed.empty())
        remove_staged_folder(steps, n, kept, failed);
    for (const std::string& f : failed)
        kept.push_back(f);
    if (steps.stopped)
        return {"stopped", true, false};
    sync_folder(n.folder);
    if (steps.ask("remove " + steps.relative(f.path)) == 0 && still_names(f.path, f.st))
        ::unlink(f.path.c_str());
    if (steps.stopped)
        return {"stopped", true, false};
    sync_folder(n.folder);
    std::string told;
    if (moved) {
        told = intro(r.kind, target) + ". ZORAL has completed it: " + target +
               (r.kind == ReplacementKind::save ? " and its object file " : " and its data folder ") +
               n.parts[0].target + " now hold the project that " +
               (r.kind == ReplacementKind::save ? "save" : "Save As") + " saved.";
    }
    if (!kept.empty()) {
        told += std::string(told.empty() ? "" : " ") + "ZORAL left " + listed(kept) +
                " as it is: it does not hold what the record " + f.path + " names, and may be yours.";
    }
    return {told, false, false};
}

ProjectOpening open_project_for_reading(const std::string& given)
{
    const std::string target = absolute_project_path(given);
    ProjectOpening out;
    // The lock refused: held by a save, or not to be had at all.
    const auto refused = [&](int err, const std::string& error) {
        out.failed = true;
        out.busy = err == EWOULDBLOCK;
        out.message = out.busy ? "The project " + target + " is being saved by another program now (" + error +
                                     "). Open or run it once that save has ended."
                               : "The project " + target + " cannot be read: " + error + ".";
    };
    // Shared to read; alone, for a moment, to complete a replacement that was cut off. A record that
    // appears while no replacement holds the lock is a leftover of one killed in between: completed
    // the same way.
    for (int round = 0; round < 3; ++round) {
        std::string error;
        if (const int err = out.access.acquire(target, ProjectAccess::Mode::read, kProjectAccessWaitMs, error);
            err != 0) {
            refused(err, error);
            return out;
        }
        if (records_of(target).empty()) {
            out.fd = open_regular_file(target, out.fault);
            return out;
        }
        out.access.release();
        ProjectAccess alone;
        if (const int err = alone.acquire(target, ProjectAccess::Mode::replace, kProjectAccessWaitMs, error);
            err != 0) {
            refused(err, error);
            return out;
        }
        const InterruptedSaveOutcome mended = complete_interrupted_save(target);
        if (mended.failed) {
            out.failed = true;
            out.busy = mended.busy;
            out.message = mended.message;
            return out;
        }
        if (!mended.message.empty())
            out.message += (out.message.empty() ? "" : " ") + mended.message;
    }
    out.failed = true;
    out.message =
        "The project " + target + " keeps being replaced while it is read. Open or run it once its saves have ended.";
    return out;
}

}  // namespace zoral
