// PlotExport.h — a plot window as an SVG drawing or a bitmap file, written through the one file
// writer so that a failed write is reported and leaves an earlier file intact.
#pragma once
#include <QColor>
#include <QSize>
#include <QString>

class QwtPlot;

namespace plotexport {

// The SVG generator draws at 72 dpi: a size in pixels is a size in points.
// Both return false with error set to the file and the reason.
bool exportSvg(QwtPlot& plot, const QString& path, const QSize& size, QString& error);
// An ARGB image of the given size on the background colour, in the format of the file's suffix.
bool exportBitmap(QwtPlot& plot, const QString& path, const QSize& size, const QColor& background, QString& error);

}  // namespace plotexport
