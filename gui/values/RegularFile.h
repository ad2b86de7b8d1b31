// RegularFile.h — opening a file that the user, a project or a run names, for reading, through the
// program's one door (zoral::open_regular_file): without waiting for anyone, and only when it is a
// regular file. A fifo would hold the window until someone writes to it, a device may never end.
#pragma once
#include "base/platform/file_faults.h"

#include <QFile>
#include <QString>

namespace zoral::values {

// Opens file on path for reading (mode adds Text where the reader wants it). Error 0 when it is
// open; else file is left closed and the fault says why, as zoral-analysis's readers say it: "a
// FIFO, not a regular file", "Is a directory", the system's reason.
zoral::FileFault openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The fault's reason as the window shows it ("a FIFO, not a regular file").
QString reasonText(const zoral::FileFault& fault);

// "Cannot read <what> (<reason>): <path>", the line that zoral-analysis gives for the same fault.
QString fileFaultText(const QString& what, const QString& path, const zoral::FileFault& fault);

}  // namespace zoral::values
