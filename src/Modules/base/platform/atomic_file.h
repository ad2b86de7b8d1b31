// atomic_file.h — the one way the program writes a file. The text goes to a temporary file in the
// target's folder, is flushed to disk, checked and renamed over the target, so a full disk, a size
// limit or a crash leaves the earlier file as it was and every failure is reported with the file's
// name and the system's reason. A character device (/dev/null) and a FIFO with a reader are written
// in place, still with every write checked; a symbolic link, a FIFO with no reader, a folder, a
// socket and a block device are refused with their kind (output_file.h).
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

class AtomicFile {
public:
    AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // abandons an uncommitted file: the target is untouched

    // Starts writing `target`. Returns 0, or an errno value with `error` set to
    // "Cannot open file <target>: <reason>" (the reasons of look_at_output and open_output_file: "a
    // symbolic link, which the program does not write through; …", "a FIFO with no reader"); a target
    // that is one of the run's inputs (run_inputs.h) is refused with EPERM and the refusal text, and a
    // file the user may not write (its mode, for the real user: root may) with EACCES, "Permission
    // denied", as an open for writing would refuse it, however the folder's rights stand. The new file
    // gets the mode, owner and group of the one it replaces, where the writer may give them (root
    // may; a user, a group of their own); one that becomes the writer's instead has its owner's bits
    // take what the writer had through the earlier file's group or others bits, so that the writer
    // may write it again. A new file is the writer's, 0666 less the umask. A mode the system refuses
    // to give fails the write here, the target untouched.
    int open(std::string_view target, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    const std::string& target() const { return target_; }

    // For writers built on stdio; failures are picked up again by commit.
    std::FILE* file() { return file_; }
    // For a writer that opens a file by its name itself (a library): a name of the file already
    // opened, /proc/self/fd/<n> (the temporary beside the target, or a device or a FIFO), so that
    // the library reaches that very file whatever it makes of the bytes of a name (OpenCASCADE
    // re-encodes one that is not UTF-8 and would write another file); the temporary's own name
    // where /proc is not there. commit then puts what was written there in place.
    const std::string& path_to_write() const { return write_path_; }
    // For writers built on streams.
    std::ostream& stream();
    bool write(std::string_view bytes);

    // The errno value of the first write that failed, 0 while every write has succeeded, and its text
    // "Cannot write file <target>: <reason>" (empty while there is none).
    int write_error() const { return first_error_; }
    std::string write_error_text() const;

    // Flushes, syncs and closes the file and renames it over the target. Returns 0, or an errno
    // value with `error` set to "Cannot write file <target>: <reason>"; the target is then as it was
    // (a target the user may no longer write is refused again just before the rename). The one
    // exception: a mode without its owner's write permission that the system refuses once the file
    // is in place (given last on a marked temporary) leaves the new file with that permission.
    // The file in place bears no mark of a temporary.
    int commit(std::string& error);
    // Drops what was written; the target stays as it was.
    void abandon();

private:
    class Buf;
    void release_lock();
    void forget_temp();     // the temporary is renamed or removed: out of the scratch table
    void forget_witness();  // the witness goes: removed, out of the scratch table, its lock let go
    std::string target_, temp_, write_path_, witness_;
    int witness_fd_ = -1;
    std::FILE* file_ = nullptr;
    int lock_fd_ = -1;  // keeps the temporary's lock from its creation until it is renamed or removed
    bool in_place_ = false;
    int late_mode_ = -1;  // a mode without the owner's write permission, given once the mark is off
    int first_error_ = 0;
    std::unique_ptr<Buf> buf_;
    std::unique_ptr<std::ostream> stream_;
};

// Whether `target` can be written, tried before a long run that writes it at its end: 0, or an errno
// value with `error` set as AtomicFile::open does. A device or a FIFO is only looked at: opening a
// FIFO and closing it again would end its reader's input before the file is written.
int check_output_target(std::string_view target, std::string& error);

// The program's temporaries of a target are the hidden ".<name>.zoral-tmp-XXXXXX" beside it,
// XXXXXX six characters of [A-Za-z0-9]: a name form no other tool makes. A name can still be typed,
// so each also bears a mark from its creation: the extended attribute kTemporaryMark, whose value is
// the temporary's own name (a copy or a renamed file keeps a value that is not its name). Their
// writer holds an exclusive lock (flock) on each from its creation until it is renamed or removed,
// and the system drops the lock when the writer's process ends. Where the file system makes unnamed
// files (O_TMPFILE), a temporary is locked before its name appears, and the temporary AtomicFile
// writes bears no mark itself, so that the file it puts in place never does: its witness, a second
// temporary of the same target, empty, locked, made and marked before either name appears, holds a
// mark whose value names the witness, then the temporary and its device and inode
// ("<witness>/<temporary>/<device>/<inode>"); the cleaning takes the two together, and the witness
// goes once the temporary is in place. Elsewhere the temporary itself is marked, and unmarked once
// in place.
inline constexpr std::string_view kTemporaryInfix = ".zoral-tmp-";
inline constexpr const char* kTemporaryMark = "user.zoral.temporary";
// "<folder>/.<name>.zoral-tmp-": a temporary of target is this and six characters.
std::string temporary_stem(const std::string& target);
bool is_temporary_suffix(std::string_view suffix);
// Makes a temporary of target (".<name>.zoral-tmp-XXXXXX" beside it), empty, private to its owner
// (0600), locked and marked as AtomicFile makes its own: 0 with its name in temp and its descriptor
// (open for writing, close-on-exec; closing it lets the lock go) in fd, or an errno value.
int create_marked_temporary(const std::string& target, std::string& temp, int& fd);
// Makes the file `path`, which must not be there (EEXIST otherwise), holding contents, synced,
// private to its owner, bearing the program's mark with its own name and locked, its name handed to
// the disk: where the file system makes unnamed files, the name appears only then, so that a kill
// leaves either nothing or the whole marked file. 0 with its descriptor (open for reading and
// writing; closing it lets the lock go) in fd, or an errno value.
int create_marked_file(const std::string& path, std::string_view contents, int& fd);
// Makes the file `path`, which must not be there (EEXIST otherwise), holding contents, synced, with
// the given mode whatever the umask, whole before its name appears: an unnamed file of its folder
// linked in, or, where the file system makes no unnamed files, made under its name at once (never
// through a link) and removed again if it cannot be written. before_named, when given, runs on the
// descriptor before the name is there where the file system allows it (a lock, a mark). 0 with the
// descriptor (open for reading and writing) in fd, or an errno value with nothing left at path.
int create_whole_file(const std::string& path, std::string_view contents, mode_t mode, int& fd,
                      const std::function<void(int)>& before_named = {});
// The same, for a file that is only made: its descriptor closed again. 0 or an errno value.
int create_whole_file(const std::string& path, std::string_view contents, mode_t mode);
// Hands the folder's entries (names made, renamed or removed there) to the disk.
void sync_folder(const std::string& folder);
// Sets the mark on the temporary `path` just made, open as fd (locked already, so that a marked
// temporary is never one its live writer does not hold, and before a mode that could keep its owner
// from changing it). A file system that keeps no extended attributes gets none.
void mark_temporary(int fd, const std::string& path);
// Takes the mark off what was a temporary and is now in place, open as fd.
void unmark_temporary(int fd);
// Whether the file or folder open as fd, found under `path`, bears the mark of the temporary of that
// name; on a file system that keeps no extended attributes the name's form alone tells.
bool bears_temporary_mark(int fd, const std::string& path);
// A temporary younger than this may belong to a writer that has created it and not yet locked it.
constexpr std::time_t kTemporaryGraceSeconds = 2;
// The paths of the temporaries beside the target `real` (".<name>.zoral-tmp-XXXXXX"), whatever they are.
std::vector<std::string> temporaries_of(const std::string& real);
// Whether what lstat found (st) may be a temporary a killed writer left: a regular file of ours
// (the process's user) older than the moment between its creation and its locking.
bool may_be_left_over(const struct stat& st);
// An open descriptor of path holding an exclusive lock nobody else held, when path (not followed
// through a link, never waited on) is still the object lstat found (st); -1 otherwise. A file another
// process holds by flock (the program's own kind) or by a POSIX lock (fcntl, lockf) on any part is
// held. flags: more open flags (O_DIRECTORY for a folder). Closing it releases the locks.
int lock_if_unheld(const std::string& path, const struct stat& st, int flags = 0);
// Whether path still names the object lstat found (st): checked again just before it is removed.
bool still_names(const std::string& path, const struct stat& st);
// Removes the temporaries of the target `real` that a killed writer left behind: only one that may
// be left over, that nobody holds locked (neither by flock, the program's own kind, nor by a POSIX
// lock) and that bears the program's mark, and the temporary a witness of that kind answers for
// when it is still that file, ours and held by nobody; anything else is left alone.
void remove_stale_temporaries(const std::string& real);

// Writes `contents` as the whole of `target` through an AtomicFile. Returns 0 or an errno value with
// `error` set as AtomicFile does.
int write_file_atomically(std::string_view target, std::string_view contents, std::string& error);

}  // namespace zoral
