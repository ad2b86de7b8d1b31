// ResultPlotServices.cpp — the 3D result windows' export chooser and help filter.
#include "ResultPlotServices.h"

#include "CurrentPlotDialog.h"
#include "ExportFileName.h"

#include <QImageWriter>
#include <QSettings>
#include <QWidget>

namespace zoral::app {

void installResultPlotServices(QObject* helpFilter)
{
    analysis::CurrentPlotDialog::setHelpFilter(helpFilter);
    analysis::CurrentPlotDialog::setExportFileChooser([](QWidget* window) {
        QSettings settings;
        return getExportFileName(settings, QImageWriter::supportedImageFormats(), "png", "FileFormats/bitmap_format",
                                 plot::plotexport::exportBaseOf(window ? window->windowTitle() : QString(), "result"));
    });
}

}  // namespace zoral::app
