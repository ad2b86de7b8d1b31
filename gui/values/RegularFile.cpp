// RegularFile.cpp — see RegularFile.h.
#include "RegularFile.h"

#include "base/platform/atomic_file.h"
#include "base/platform/text_input.h"

#include <unistd.h>

namespace zoral::values {

zoral::FileFault openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    // QFile takes a new name only while closed, so a file object left open by an earlier use is
    // closed first.
    file.close();
    file.setFileName(path);
    zoral::FileFault fault;
    const int fd = zoral::open_regular_file(QFile::encodeName(path).toStdString(), fault);
    if (fd < 0)
        return fault;
    // ReadOnly is added so that a caller passing just Text still gets a readable file;
    // AutoCloseHandle hands the descriptor to file, which closes it from then on. When open fails
    // that handover has not happened, so the descriptor is closed here.
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // QFile gives a text but no errno, so EIO serves as the nonzero error that tells callers
        // of a fault.
        return {EIO, file.errorString().toStdString()};
    }
    return {};
}

QString reasonText(const zoral::FileFault& fault) { return QString::fromLocal8Bit(fault.reason.c_str()); }

QString fileFaultText(const QString& what, const QString& path, const zoral::FileFault& fault)
{
    return QString::fromLocal8Bit(
        zoral::file_fault_text(what.toStdString(), QFile::encodeName(path).toStdString(), fault).c_str());
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    std::string reason;
    // The explicit size keeps bytes after an embedded NUL.
    if (zoral::write_file_atomically(QFile::encodeName(path).toStdString(),
                                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                     reason) == 0)
        return true;
    error = QString::fromLocal8Bit(reason.c_str());
    return false;
}

}  // namespace zoral::values
