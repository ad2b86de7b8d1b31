// output_file.h — the one door for the files the program writes: what a name is to a writer, and
// the opening of a file written where it is. A name that is a symbolic link is never written
// through (nor replaced: the link may have been put there to aim the program at someone else's
// file), a FIFO is never waited for, and a folder, a socket or a block device is refused with its
// kind. A regular file is replaced whole through AtomicFile (atomic_file.h); the files the run
// writes as it goes (log, out and iteration log) are written in place through OutputFile.
#pragma once
#include <string>
#include <string_view>

#include "base/platform/file_faults.h"

namespace zoral {

// What a name is to a writer.
enum class OutputPlace {
    refused,   // a symbolic link, a folder, a socket, a block device, or a name that cannot be looked at
    absent,    // nothing there yet: a new file is made
    regular,   // a regular file
    in_place,  // a character device (/dev/null, a terminal) or a FIFO: written where it is, as it is
};

struct OutputLook {
    OutputPlace place = OutputPlace::refused;
    unsigned mode = 0;  // the st_mode of what is there; 0 when nothing is
    FileFault fault;    // why it is refused
};

// Looks at path without following a symbolic link at its last component and without opening it
// (opening a device may act on it). A refusal's reason: "a symbolic link, which the program does not
// write through; name the file it links to, or remove the link", "Is a directory", "a socket, not a
// regular file", "a block device, not a regular file", or the system's reason.
OutputLook look_at_output(const std::string& path);

// Opens path for writing where it is. flags: O_WRONLY or O_RDWR with any of O_CREAT, O_EXCL,
// O_TRUNC, O_APPEND. Never through a symbolic link and never waiting: a FIFO with a reader and a
// character device are opened as they are, a FIFO with none is refused as "a FIFO with no reader",
// and what look_at_output refuses is refused with its reason. The descriptor (close-on-exec,
// blocking writes), or -1 with fault set.
int open_output_file(const std::string& path, int flags, FileFault& fault);

// "Cannot open file <path>: <reason>", the first line of every writer's refusal of a name.
std::string output_open_refusal(std::string_view path, const FileFault& fault);

// A file written where it is, line by line as the run goes: created or emptied at open (a device or
// a FIFO is written as it is), every write checked and handed to the system at once, so that a
// reader of the file (the GUI reading a run's log) sees each line as it is written.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { close(); }

    // Opens path as open_output_file does with O_CREAT | O_TRUNC; error 0 when it is open.
    FileFault open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // All of bytes, or false with error() set; nothing more is written after a failure.
    bool write(std::string_view bytes);
    // text and a line end, handed to the system together: a long line is not copied to gain its end.
    bool write_line(std::string_view text);
    // The errno value of the first write that failed, 0 while every write has succeeded.
    int error() const { return error_; }
    void close();

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace zoral
