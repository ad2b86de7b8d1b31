// ExportFileName.h — the one save dialog of every export: proposed name, remembered folder and format.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include "PlotExport.h"

class QSettings;

namespace zoral::app {

// The chosen file (a missing suffix gets format); empty when cancelled. A non-empty key
// remembers the chosen suffix as the next default format; folder empty: the remembered one. The
// question goes through the program's file dialogs (chooseFile), which tests answer.
QString getExportFileName(QSettings& settings, const QList<QByteArray>& formats, QString format, const QString& key,
                          const QString& baseName, const QString& folder = {});
// "base.fmt", or "base_1.fmt", "base_2.fmt"... for the first name not yet in folder.
using plot::plotexport::proposedExportName;
// The project file's name up to its first dot ("horn.v2.zoral" gives "horn").
QString exportBaseName(const QString& projectFile);

}  // namespace zoral::app
