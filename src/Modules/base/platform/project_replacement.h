// project_replacement.h — a Save As puts a project whole in place of another one beside it: the
// record it keeps of that replacement, its steps, and the completion of one that was cut off, which
// both programs run before they open a project.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zoral {

// Which file or folder a name held (lstat, not followed through a link).
struct FileIdentity {
    bool present = false;
    std::uint64_t device = 0, inode = 0;
};
FileIdentity identity_of(const std::string& path);

// What a file or folder holds, as far as telling the saved project from the earlier one needs: a
// file's bytes; a folder's names, kinds and sizes below it (not through links) and the bytes of the
// files directly in it (the object and command files). 0 when nothing is there. A copy (cp -a)
// holds the same; two saves of one project differ in their object files.
std::uint64_t content_sum(const std::string& path);

// The record of a replacement under way, ".<target name>.zoral-journal" beside the target: the
// staged project's six characters (its file is ".<target>.zoral-tmp-<suffix>", its data folder that
// and "_data"), the identities and contents of the staged file and data folder and of the target's
// earlier data folder (or none), and the mode the file takes.
struct ReplacementRecord {
    std::string suffix;
    FileIdentity file, data, earlier;
    std::uint64_t file_sum = 0, data_sum = 0, earlier_sum = 0;  // 0: not recorded
    mode_t mode = 0600;
};
std::string replacement_record_text(const ReplacementRecord& record);
// The record read back; nothing when it is not whole (cut off while it was written) or not one.
std::optional<ReplacementRecord> parse_replacement_record(const std::string& bytes);

// ".<name>.zoral-journal" beside the project file (target absolute).
std::string replacement_record_of(const std::string& target);
// Where a replacement keeps its record when the user has a file of that name of their own: the
// name followed by "-" and the staged project's six characters.
std::string replacement_record_beside(const std::string& target, const std::string& suffix);
// The record of the program's own (bearing its mark) beside target, its usual name first: empty
// when there is none. A file of the user's that only bears the name is none.
std::string program_replacement_record(const std::string& target);

// The names a replacement of target (absolute, clean) works with.
struct ReplacementNames {
    std::string target, data, staged, staged_data, aside, folder;
};
ReplacementNames replacement_names(const std::string& target, const std::string& suffix);

// rename(2) that never replaces what is at `to`: 0 or an errno value.
int rename_no_replace(const std::string& from, const std::string& to);
// Puts the staged data folder at the target's data folder's name: into a free name, or exchanged in
// one step with the earlier folder there (which then has the staged folder's name), or, where the
// file system cannot exchange, after the earlier one was renamed aside. 0 with the earlier folder's
// name now in earlier_now (empty when there was none); or an errno value, with everything as it
// was unless stranded is set: the earlier folder went aside and could not be renamed back.
int put_data_in_place(const ReplacementNames& n, bool earlier_there, std::string& earlier_now, bool& stranded);
// One rename of put_data_in_place: one that never replaces (rename_no_replace), or the exchange of
// the two names in one step; 0 or an errno value.
using RenameStep = std::function<int(const std::string& from, const std::string& to, bool exchange)>;
// The same with the renames done by rename (a test's refusals).
int put_data_in_place(const ReplacementNames& n, bool earlier_there, std::string& earlier_now, bool& stranded,
                      const RenameStep& rename);
// Undoes put_data_in_place; false when a rename failed.
bool take_data_back(const ReplacementNames& n, const std::string& earlier_now);
// The earlier data folder of a replaced project: a link goes as a link (the folder it names is not
// this project's to delete), a folder with what it holds. False when something stayed.
bool remove_earlier_data(const std::string& path);
// Takes the staging's mark off what stands in the target's place and gives the file its mode: 0 or
// the errno value of the mode that could not be given.
int settle_placed(const ReplacementNames& n, mode_t mode);

// What complete_interrupted_save did.
struct InterruptedSaveOutcome {
    // What to tell the user: what was done, or why nothing could be and what to do; empty when there
    // was nothing to mend (no record of the program's, one of no use) or only the leftovers of a
    // replacement that had already put the project in place went.
    std::string message;
    bool failed = false;  // the target is neither project whole: its files are left as they are
    bool busy = false;    // a Save As to it is at work now (its record is held): failed as well
};
// Completes a Save As over target (absolute) that was cut off while it put its project in place:
// the record it left beside the target names the staged project, which is whole. The staged file
// and data folder are renamed into the target's place where they are not yet, the marks go, the
// earlier data folder goes, and the record last. Files are told by the identities the record keeps,
// or, in a copy of the folder (other inodes), by what they hold. A record cut off while it was
// written is removed, and so is one of whose saved project nothing is left while the earlier project
// is where it was; any other that cannot be completed fails, its message naming the record, what
// it names, what was found and what to do.
InterruptedSaveOutcome complete_interrupted_save(const std::string& target);

}  // namespace zoral
