// edi_input.h — the opening of an EDI file for reading: without waiting for anyone, and only when
// it is a regular file. The library sits below the program's platform layer, so it keeps this one
// door of its own; both programs read EDI files through it.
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

}  // namespace EDI
