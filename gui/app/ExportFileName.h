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

// Which folder a file chooser tries first: the one last used for that kind of file, or the
// project's own (a Save As copy usually goes beside the original).
enum class StartFolder { LastUsed, Project };
// The folder a file chooser opens in: the folder last used for that kind of file (the settings value
// under key) and the project's folder once it has been saved, in the order `first` says, the first
// that exists; the home folder when neither does.
QString chooserFolder(const QSettings& settings, const QString& key, const QString& projectFile,
                      StartFolder first = StartFolder::LastUsed);
using plot::plotexport::firstExistingFolder;
// The folder of a saved project file; empty for none or one never saved ("Untitled").
QString projectFolderOf(const QString& projectFile);

}  // namespace zoral::app
