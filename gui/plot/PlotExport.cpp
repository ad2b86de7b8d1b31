// PlotExport.cpp — rendering a plot into memory and writing it as one file.
#include "PlotExport.h"

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSettings>
#include <QSvgGenerator>

#include "ImageFile.h"
#include "RegularFile.h"

namespace zoral::plot {

namespace plotexport {

// Renders a Qwt plot as SVG or as a bitmap and works out where an export is to be saved. A drawing
// is finished in memory before it goes to the writing call, so a half-drawn plot doesn't reach the
// target. chooseExportFileName ties the naming helpers together: it picks a start folder, proposes
// a free name, asks through a replaceable function and stores the answer in the settings for the
// next export.
bool exportSvg(QwtPlot& plot, const QString& path, const QSize& size, QString& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // The view box has the same extent as the size, so one drawing unit is one unit of the
    // requested size and the render rectangle below fills the picture exactly.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(plot.title().text());
    {
        // The block ends the painter before the buffer is read. QSvgGenerator writes out its
        // document when painting ends, so reading earlier would give an incomplete file.
        QPainter painter(&generator);
        QwtPlotRenderer().render(&plot, &painter, QRectF(QPointF(0, 0), size));
    }
    return values::writeWholeFile(path, buffer.data(), error);
}

QImage renderImage(QwtPlot& plot, const QSize& size, const QColor& background)
{
    QImage image(size, QImage::Format_ARGB32);
    // A QImage created from a size holds undefined pixels, so it is filled before the plot is
    // drawn over it.
    image.fill(background);
    QPainter painter(&image);
    QwtPlotRenderer().render(&plot, &painter, QRectF(QPointF(0, 0), size));
    return image;
}

bool exportBitmap(QwtPlot& plot, const QString& path, const QSize& size, const QColor& background, QString& error)
{
    return writeImage(renderImage(plot, size, background), path, error);
}

bool writeImage(const QImage& image, const QString& path, QString& error)
{
    return widgets::saveImageFile(image, path, error);
}

SaveNameAsker fileDialogAsker()
{
    return [](const QString& caption, const QString& proposed, const QString& filter, const QString& selectedFilter) {
        // The toolkit writes the filter the user ended on into this variable, which therefore has
        // to be a modifiable copy. That choice is dropped afterwards; the suffix of the returned
        // name is what counts.
        QString selected = selectedFilter;
        return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter, &selected);
    };
}

QString proposedExportName(const QString& folder, const QString& base, const QString& format)
{
    const QDir dir(folder);
    QString name = base + "." + format;
    // With "cut.dat" and "cut_1.dat" in the folder, the loop stops at counter 2 and proposes
    // "cut_2.dat".
    for (int counter = 1; dir.exists(name); ++counter)
        name = base + QString("_%1.").arg(counter) + format;
    return name;
}

QString exportBaseOf(const QString& text, const QString& fallback)
{
    // simplified() has already trimmed the text and turned tabs and line breaks into single
    // spaces, so these don't become underscores. "Cut: E/H" gives "Cut_ E_H".
    QString base = text.simplified();
    for (QChar& c : base)
        if (c.unicode() < 32 || QString("/\\:*?\"<>|").contains(c))
            c = '_';
    return base.isEmpty() || base.size() > 100 ? fallback : base;
}

QString firstExistingFolder(const QStringList& folders)
{
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QFileInfo(folder).absoluteFilePath();
    return QDir::homePath();
}

std::function<QString()>& projectFolder()
{
    // The function is empty until the program assigns one through the returned reference, so a
    // caller has to test it before the call.
    static std::function<QString()> folder;
    return folder;
}

QString chooseExportFileName(QSettings& settings, const QStringList& formats, const QString& defaultFormat,
                             const QString& formatKey, const QString& baseName, const QString& startDirectory,
                             const SaveNameAsker& ask)
{
    QString format = defaultFormat;
    if (!formatKey.isEmpty())
        format = settings.value(formatKey, defaultFormat).toString();
    if (format.isEmpty())
        format = "*";
    QString filter;
    for (const QString& f : formats)
        filter += QString("%1 (*.%1);;").arg(f);
    filter += "*.* (*.*)";
    // The folder of the last export, else beside the project, as every export of the program starts.
    const QString folder = !startDirectory.isEmpty()
                               ? startDirectory
                               : firstExistingFolder({settings.value("currentExportPath").toString(),
                                                      projectFolder() ? projectFolder()() : QString()});
    const QString proposed = QDir(folder).absoluteFilePath(proposedExportName(folder, baseName, format));
    QString chosen = ask("Save File", proposed, filter, QString("%1 (*.%1)").arg(format));
    if (chosen.isEmpty())
        return chosen;
    QFileInfo info(chosen);
    // "plot" becomes "plot.dat" when the format is dat, while "plot.v2" already has a suffix and
    // stays as typed.
    if (info.suffix().isEmpty()) {
        chosen += "." + format;
        info = QFileInfo(chosen);
    }
    // The folder is stored as soon as a name is chosen, before anything has been written there.
    settings.setValue("currentExportPath", info.absolutePath());
    if (!formatKey.isEmpty() && !info.suffix().isEmpty())
        settings.setValue(formatKey, info.suffix());
    return chosen;
}

}  // namespace plotexport

}  // namespace zoral::plot
