// RegularFile.cpp — see RegularFile.h.
#include "RegularFile.h"

#include "base/platform/text_input.h"

#include <unistd.h>

namespace zoral::values {

zoral::FileFault openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    file.close();
    file.setFileName(path);
    zoral::FileFault fault;
    const int fd = zoral::open_regular_file(QFile::encodeName(path).toStdString(), fault);
    if (fd < 0)
        return fault;
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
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

}  // namespace zoral::values
