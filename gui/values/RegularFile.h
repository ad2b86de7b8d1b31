// RegularFile.h — the files that the user, a project or a run names, through the program's doors:
// opened for reading (zoral::open_regular_file) without waiting for anyone, and only when it is a
// regular file (a fifo would hold the window until someone writes to it, a device may never end);
// written whole through the program's one file writer (zoral::AtomicFile), never through a link.
#pragma once
#include "base/platform/file_faults.h"

#include <QByteArray>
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

// Replaces path with bytes through the program's one file writer: a temporary beside it, synced and
// renamed over it, so that a failed write leaves the earlier file as it was; a device and a FIFO
// with a reader are written in place. A symbolic link (neither written through nor replaced), a FIFO
// with no reader, a folder, a socket or a block device is refused. False with the file and the
// reason in error ("Cannot open file <path>: a FIFO with no reader").
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace zoral::values
