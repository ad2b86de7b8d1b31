// edi_input.h — the opening of an EDI file for reading: without waiting for anyone, and only when
// it is a regular file; and of one the library writes in place: never through a symbolic link and
// never waiting for a FIFO's reader. The library sits below the program's platform layer, so it
// keeps these doors of its own; both programs read EDI files through the first.
#pragma once
#include <cerrno>
#include <string>

namespace EDI {

// Why a file could not be opened for reading: error 0 when it was; EISDIR for a folder; EINVAL for
// a fifo, a device or a socket, with its kind as the reason ("a FIFO, not a regular file"); else the
// errno of the opening with its text.
struct InputFault {
    int error = 0;
    std::string reason;
    // A folder, a fifo, a device, a socket: a name that is neither read nor written in place.
    bool notRegular() const { return error == EISDIR || error == EINVAL; }
};

// The name is looked at before it is opened (opening a device may act on it) and the open file
// after: a fifo put in its place meanwhile opens at once without a writer and is then refused. The
// descriptor (close-on-exec, blocking reads), or -1 with fault set.
int openRegularFile(const std::string& name, InputFault& fault);

// The opening of a file that the library's own writer (for a program that installs none) writes in
// place: a regular file is created or emptied, a character device (/dev/null) and a FIFO with a
// reader are written as they are. A symbolic link at the name's last component is not followed
// ("a symbolic link, which the program does not write through; name the file it links to, or remove
// the link"), a FIFO with no reader is not waited for ("a FIFO with no reader"), and a folder, a
// socket or a block device is refused with its kind. The descriptor (close-on-exec, blocking
// writes), or -1 with fault set.
int openWritableFile(const std::string& name, InputFault& fault);

}  // namespace EDI
