// ImageFile.cpp — see ImageFile.h.
#include "ImageFile.h"

#include "RegularFile.h"

#include <QBuffer>
#include <QFileInfo>

namespace zoral::widgets {

// Encodes the picture in memory first, so that a format that cannot be encoded returns before the
// path is written to; only a finished encoding reaches values::writeWholeFile, whose result is
// passed on.
bool saveImageFile(const QImage& image, const QString& path, QString& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!image.save(&buffer, format.isEmpty() ? "PNG" : format.constData())) {
        error = "Cannot write file " + path + ": the image format \"" + format + "\" is not supported";
        return false;
    }
    return values::writeWholeFile(path, buffer.data(), error);
}

}  // namespace zoral::widgets
