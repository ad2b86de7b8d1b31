// file_faults.h — why a file the user names cannot be read as text, in the system's own words, and
// texts from such files shown in a message without their control bytes.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// What stands in the way of reading a file as text: error 0 when nothing does; else the errno of
// the open or the first read (ENOENT, ELOOP, ENAMETOOLONG, EISDIR, EACCES ...) with its strerror
// text; for a file that is not a regular file (a fifo, a device) EINVAL with its kind, as
// TextInputFile refuses it (text_input.h), without waiting for a fifo's writer; or, for a file whose
// first 64 KiB hold a NUL byte (a program, an image, random bytes), error EILSEQ with the reason
// "not a text file, a NUL byte in line <n>". A reader that goes on to read the file opens it once
// with TextInputFile instead.
struct FileFault {
    int error = 0;
    std::string reason;
};
FileFault text_file_fault(const std::string& path);

// "Cannot read <what> (<reason>): <path>", control bytes of the path shown as \xNN (`shown_with_escapes`). The reason
// comes before the path: a message holds a few hundred characters, and a long path would push it out.
std::string file_fault_text(std::string_view what, const std::string& path, const FileFault& fault);

// For a file to be made whose folder is not there: "the folder <folder>/ does not exist", the folder
// as the path names it (control bytes shown as \xNN); empty when the folder exists, when the path
// names no folder, or when the folder cannot be looked at for another reason (the writer's own
// failure then says why).
std::string missing_folder_text(const std::string& path);

// For a file a command adds to or reads from, which must be there: "The file <path> does not exist"
// when no file (nor link, folder or other entry) has that name; empty when one has, or when the
// name cannot be looked at for another reason (the reader's own failure then says why).
std::string missing_file_text(const std::string& path);

}  // namespace zoral
