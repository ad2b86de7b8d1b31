// ImageFile.h — a picture written as one file through the program's one file writer, in the format
// its name's suffix names: never through a link, never waiting for a FIFO's reader.
#pragma once
#include <QImage>
#include <QString>

namespace zoral::widgets {

// Encodes image in the format of path's suffix (PNG when it has none) and writes it whole as
// values::writeWholeFile does. False with the file and the reason in error: "Cannot write file
// <path>: the image format "<suffix>" is not supported", "Cannot open file <path>: <reason>".
bool saveImageFile(const QImage& image, const QString& path, QString& error);

}  // namespace zoral::widgets
