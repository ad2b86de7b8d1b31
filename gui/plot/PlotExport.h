// PlotExport.h — a plot window as an SVG drawing or a bitmap file, written through the one file
// writer so that a failed write is reported and leaves an earlier file intact.
#pragma once
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QSettings;

class QwtPlot;

namespace zoral::plot {

namespace plotexport {

// The SVG generator draws at 72 dpi: a size in pixels is a size in points.
// Both return false with error set to the file and the reason.
bool exportSvg(QwtPlot& plot, const QString& path, const QSize& size, QString& error);
// The plot drawn on an ARGB image of the given size filled with the background colour.
QImage renderImage(QwtPlot& plot, const QSize& size, const QColor& background);
// An ARGB image of the given size on the background colour, in the format of the file's suffix.
bool exportBitmap(QwtPlot& plot, const QString& path, const QSize& size, const QColor& background, QString& error);

// The image in the format of the file's suffix (PNG without one).
bool writeImage(const QImage& image, const QString& path, QString& error);

// The save dialog as the name chooser sees it: caption, proposed absolute name, filter text and
// selected filter in; the chosen name, or empty for Cancel, out.
using SaveNameAsker = std::function<QString(const QString& caption, const QString& proposed, const QString& filter,
                                            const QString& selectedFilter)>;
SaveNameAsker fileDialogAsker();  // the toolkit's save dialog

// "base.format" in the folder, or "base_1.format", "base_2.format"... when that name is taken.
QString proposedExportName(const QString& folder, const QString& base, const QString& format);

// The base of an export's proposed file name made from what the window shows (its title): the
// text with each character no file name on the common systems takes (a separator, a wildcard, a
// control character) turned into "_"; fallback for an empty text or one too long for a name.
QString exportBaseOf(const QString& text, const QString& fallback);

// The first of the folders that exists (an empty one is none), absolute; the home folder when
// none does.
QString firstExistingFolder(const QStringList& folders);
// The folder of the open project's file, or empty while it has none (never saved); the program
// installs it. The exports of the plot windows start there while no export folder is remembered.
std::function<QString()>& projectFolder();

// Asks for an export file name starting from startDirectory or, when that is empty, from the
// remembered export folder, else the project's folder (projectFolder), else the home folder, and
// from the remembered format; remembers the folder ("currentExportPath") and, under formatKey when
// given, the suffix chosen. A bare name gets the format's suffix. Empty when the user cancelled.
QString chooseExportFileName(QSettings& settings, const QStringList& formats, const QString& defaultFormat,
                             const QString& formatKey, const QString& baseName, const QString& startDirectory,
                             const SaveNameAsker& ask);

}  // namespace plotexport

}  // namespace zoral::plot
