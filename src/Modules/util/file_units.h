// file_units.h — files addressed by I/O unit numbers (7 to 99): picking a free unit, opening with
// an existence check against the requested status, record I/O on a unit, and scratch-file names.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/platform/file_faults.h"

namespace zoral {

constexpr int FIRST_FILE_UNIT = 7;  // units below 7 are never handed out
constexpr int LAST_FILE_UNIT = 99;

// The first unit from 7 to 99 not connected to a file, or -1 when all are in use.
int GET_FREE_UNIT();

// Error codes of the open routines (the caller words the message):
//   0 opened; 1 inquiry failed; 2 file missing (status "OLD" for the writers); 4 no free unit;
//   5 open failed; 6 append asked with a status other than "OLD"; 8 status "NEW" on an existing file.
// A file that is already connected to a unit is closed first. form "unformatted" (any case, leading
// blanks ignored) opens a binary byte stream, anything else formatted text records.
// Only a regular file is read: a folder, a fifo or a device gives error 5 at once, unread.
void OPEN_FILE_READ(std::string_view file_name, std::string_view form, int& unit, int& error);
// Why the last OPEN_FILE_READ that gave error 5 could not open its file ("a FIFO, not a regular
// file", "Is a directory", the system's reason), for the reader's line that names the file; error 0
// after an open that got no such fault.
const FileFault& last_read_fault();
// status_word "OLD" (must exist), "NEW" (must not exist, created exclusively) or any other word
// ("UNKNOWN": created or replaced). A replaced file is written to a temporary beside it and takes
// its place only when finish_unit succeeds; until then the earlier file stays as it was (so is an
// appended file, whose copy takes the new records, unless it is unbuffered: a log written record by
// record stays in place). "STREAM" is a file written as it goes and kept
// open, like a dump: created or emptied at once and written in place. append positions at the end (only with "OLD");
// unbuffered flushes every record.
void OPEN_FILE_WRITE(std::string_view file_name, std::string_view form, std::string_view status_word, int& unit,
                     int& error, bool append = false, bool unbuffered = false);
// As OPEN_FILE_WRITE, for reading and writing; an existing file keeps its contents.
// The system's text for the last open that failed with error 5 on a replaced file, e.g.
// "Cannot open file <name>: <reason>"; empty when the open never got that far.
const std::string& last_open_error();
void OPEN_FILE_READWRITE(std::string_view file_name, std::string_view form, std::string_view status_word, int& unit,
                         int& error, bool append = false);

// delete_files false: a new scratch-file name "tmp_NNNN" in the temporary directory (TMPDIR, else
// the system's), returned as a path. The file is created empty and exclusively as the name is
// handed out, so no other caller or process gets the same name; open it with status "UNKNOWN" or
// "OLD". An empty name when all 10000 names are taken.
// delete_files true: closes and deletes every scratch file handed out so far and forgets them.
void TEMP_FILE_NAME(std::string& name, bool delete_files);
inline void OPEN_TEMP_FILE(std::string& name, bool delete_files) { TEMP_FILE_NAME(name, delete_files); }

// ---- record I/O on a connected unit -----------------------------------------------------------
bool unit_connected(int unit);
// Closes the unit (nothing when it is not connected); delete_file removes its file afterwards. A
// replaced file is put in place if it can be; writers that must report a failure use finish_unit.
void close_unit(int unit, bool delete_file = false);
// Closes the unit without putting a replaced file in place: the earlier file stays as it was.
void drop_unit(int unit);
// Ends writing on the unit: checks every write, flushes and closes it and puts a replaced file in
// place. Returns 0, or an errno value with `error` naming the file and the reason.
[[nodiscard]] int finish_unit(int unit, std::string& error);
void close_all_units();
int unit_of_file(std::string_view file_name);  // the unit the file is connected to, or -1
std::string unit_file_name(int unit);          // the name it was opened with; empty if none
std::FILE* unit_stream(int unit);              // nullptr when the unit is not connected
bool unit_is_binary(int unit);
// One formatted record: the text and a line end; flushed at once on an unbuffered unit.
bool unit_write_line(int unit, std::string_view line);
// The next record without its line end ("\n" or "\r\n"); false at end of file or on an error.
bool unit_read_line(int unit, std::string& line);
bool unit_write_bytes(int unit, const void* bytes, std::size_t count);
bool unit_read_bytes(int unit, void* bytes, std::size_t count);  // false when fewer were read
void unit_flush(int unit);

}  // namespace zoral
