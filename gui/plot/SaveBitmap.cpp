// SaveBitmap.cpp — preview and saving of the bitmap export.
#include "SaveBitmap.h"

#include <QGridLayout>
#include <QImageWriter>
#include <QSettings>
#include <QSpinBox>

#include "PlotWidget.h"
#include "PrintPreview.h"
#include "UserMessage.h"

namespace zoral::plot {

SaveBitmap::SaveBitmap(PlotWidget* plot, int height, int width, const QString& applicationName)
    : ExportSizeDialog(plot, height, width, false, "SaveBitmap")
{
    m_preview = new PrintPreview(this);
    grid()->addWidget(m_preview, 0, 0, 2, 1);
    m_preview->view()->setGeometry(plot->rect());
    m_preview->show();
    // The stored colour is read, but every export starts on white.
    (void)QSettings("KAVRO", "ZORAL").value("bitmap_background_color", QColor(Qt::white));
    finish(applicationName + " - Save Bitmap");
}

void SaveBitmap::updatePreview()
{
    if (!m_preview)
        return;  // still being built
    const QImage image =
        plotexport::renderImage(*m_plot, QSize(widthBox()->value(), heightBox()->value()), background());
    m_preview->setPicture(QPixmap::fromImage(image));
}

bool SaveBitmap::selectAndSaveToFile()
{
    QStringList formats;
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        formats << QString::fromLatin1(f);
    QSettings settings("KAVRO", "ZORAL");
    const QString name =
        plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format",
                                         plotexport::exportBaseOf(m_plot->title().text(), "plot"), QString(), askName);
    if (name.isEmpty())
        return false;
    QString error;
    if (plotexport::writeImage(m_preview->pixmapItem()->pixmap().toImage(), name, error))
        return true;
    // The dialog stays open, so that another file can be chosen.
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", error);
    return false;
}

}  // namespace zoral::plot
