// project_replacement.h — a save or a Save As puts a project whole in place of the one there by one
// transaction that both programs complete: the staged project written under hidden names beside
// its target, a record naming every file and folder it will rename or remove by what it holds
// (SHA-256), the renames, the removal of what was replaced, and the completion of one that was cut
// off, which every reader runs before it reads a project (open_project_for_reading).
#pragma once
#include "base/platform/file_faults.h"
#include "base/platform/project_access.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace zoral {

// A Save As puts a whole copy in place: the data folder, then the project file. A save replaces only
// what it writes: the object file geometry.kob in the data folder, then the project file; the runs'
// folders stay where they are.
enum class ReplacementKind { save_as, save };

// The names a replacement of target (absolute, clean) works with: the staged project file
// ".<name>.zoral-tmp-<suffix>" beside it and its data folder (that and "_data" for a Save As; for a
// save ".geometry.kob.zoral-tmp-<suffix>_data" in the target's data folder), and the two parts it
// puts in place in their order, each from its staged name to its target's, the earlier one going
// aside under a name of the staging's own where the file system cannot exchange two names in one
// step. A record names no path: every name is made from the target and the suffix.
struct ReplacementNames {
    struct Part {
        std::string staged, target, aside;
        // Where a folder that was replaced, found to hold what the record names, is renamed before it
        // is removed: what a removal cut half way leaves there is the program's own and goes.
        std::string removing;
        bool folder = false;
    };
    std::string target, data, staged, staged_data, folder;
    Part parts[2];  // the data folder (Save As) or the object file (save), then the project file
};
ReplacementNames replacement_names(const std::string& target, const std::string& suffix, ReplacementKind kind);
// The object file a save writes and replaces, in the data folder.
inline constexpr const char* kProjectObjectFile = "geometry.kob";

// The record of a replacement under way, ".<target name>.zoral-journal" beside the target (or that
// and "-<suffix>" where a file of the user's holds that name). It holds a first line no other file
// begins with, the target's name, the suffix, the mode the project file takes, the digests of the
// two parts saved and of what they replace ("none" where nothing was there), and last the digest of
// all of that: a file is the program's record by what it holds, wherever it was copied.
struct ReplacementRecord {
    ReplacementKind kind = ReplacementKind::save_as;
    std::string target_leaf, suffix;
    mode_t mode = 0644;
    std::string saved[2], earlier[2];  // tree_digest of each part; earlier empty: none was there
};
std::string replacement_record_text(const ReplacementRecord& record);
// The record read back; nothing when the bytes are not one whole record.
std::optional<ReplacementRecord> parse_replacement_record(const std::string& bytes);
// ".<name>.zoral-journal" beside the project file (target absolute).
std::string replacement_record_of(const std::string& target);
std::string replacement_record_beside(const std::string& target, const std::string& suffix);

// Whether a file of the record's name form beside target holds, or may hold, a record of target's
// replacement (one of another user's that cannot be read counts): while one is there, nothing of the
// staging's names is cleared.
bool has_replacement_record(const std::string& target);

// rename(2) that never replaces what is at `to`: 0 or an errno value.
int rename_no_replace(const std::string& from, const std::string& to);

// A test's hand on each step a replacement takes on the files (the record made, the staged file's
// mark and mode, each rename or exchange, each removal, the record removed), named as "rename
// <from> -> <to>" with the names relative to the target's folder: 0 lets it be taken, an errno makes
// it fail so, kStopDead ends the replacement there as a kill would, nothing undone.
inline constexpr int kStopDead = -1;
using StepHook = std::function<int(const std::string& step)>;

// What a replacement or its completion did.
struct ReplacementOutcome {
    int error = 0;  // 0: the project is in place; else the errno of the step that failed
    // On a failure: the step, the file and the reason, and what was left. In place: what of the
    // replaced files could not be removed (the record then stays for the next reader to remove
    // them) or was left as not holding what the record names; empty when everything went.
    std::string message;
    bool record_kept = false;  // a failure whose renames could not be undone: the record completes it
    bool stopped = false;      // a test's hook ended it dead
};
// Puts the staged project of suffix (whole, written) in place of target's files, the caller holding
// the project's lock alone (ProjectAccess replace): the record first (made whole before its name
// appears, synced), then the marks off the staged file and folder and the file's mode given, then
// each part exchanged with the one it replaces (or, where exchanging is refused, that one renamed
// aside first, or renamed into a free name), then what was replaced removed when it still holds
// what the record names, then the record. A step that fails undoes the renames made; when that
// fails too the record stays and the next reader completes the replacement.
ReplacementOutcome put_staged_project_in_place(const std::string& target, const std::string& suffix,
                                               ReplacementKind kind, mode_t mode, const StepHook& hook = {});

// What complete_interrupted_save did.
struct InterruptedSaveOutcome {
    // What to tell the user: what was done, or why nothing could be and what to do; empty when
    // there was nothing to mend.
    std::string message;
    bool failed = false;  // the project is refused: its files are left as they are
    bool busy = false;    // a replacement is at work now (its lock is held): failed as well
};
// Completes a replacement over target (absolute) that was cut off, the caller holding the project's
// lock alone. Every file of the record's name form beside the target is looked at; one that does not
// hold a whole record of this target is the user's and stays. The parts are found by what they
// hold, in the folder itself or any copy of it: each part that is not yet in place is put there when
// its target still holds what the record says it replaces (or nothing, where nothing was there), the
// project file last; what was replaced goes when it holds what the record names; the record last.
// A record whose files hold anything else, two records, a record of another user's or of an earlier
// version are refused, naming the record, what differs and what to do.
InterruptedSaveOutcome complete_interrupted_save(const std::string& target, const StepHook& hook = {});

// The one way a project file is opened for reading, by either program: the project's lock taken
// shared (held in access until the caller has read the data folder too, or given up), a replacement
// that was cut off completed first (the lock then taken alone for it), and the project file opened
// through open_regular_file. fd is the open project file (the caller owns it), or -1: failed with
// message (the project refused, or busy: another holds the lock beyond the wait), or fault (the
// file cannot be opened). message may also tell what a completion did.
struct ProjectOpening {
    ProjectAccess access;
    int fd = -1;
    FileFault fault;
    std::string message;
    bool failed = false, busy = false;
};
ProjectOpening open_project_for_reading(const std::string& target);

// The absolute, clean form of a project file's name, as every routine here takes it.
std::string absolute_project_path(const std::string& given);

}  // namespace zoral
